/*
 * Translates session data between the platform's C records and the middleware's tagged values:
 * search results become values, and values fill context and property arrays that the caller owns.
 * On the way out the key decides where a value goes: keys from 0 to 0x0FFFFFFF become contexts,
 * larger positive keys become properties, and negative keys, which the slot counts use, go to
 * neither. The player helpers read the user id and session record that live player data keeps. The
 * host lookup checks the whole result set before it allocates and hands its answer block to the
 * caller. No state is kept between calls.
 */
#include "ApplicationLibrary/Wickerline2/source/matching/SessionDataConversion.h"

#include <cstring>
#include <new>

#include "ApplicationLibrary/Wickerline2/source/surveillance/Surveillance.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/System/TLTrace.h"
#include "Platform/Live/XLive.h"

namespace {

// Builds the value in place from whatever constructor arguments are given, so one helper serves
// the integer, double and text forms. The caller is not told of a dropped value:
// SearchResultToValues still returns true, with a shorter list.
template <class... Args>
void Append(TLWL::WLVector<TLWL::WLValue>& values, Args... args) {
  try {
    values.emplace_back(args...);
  } catch (const std::bad_alloc&) {
    // A value that cannot be appended is left out.
  }
}

// The text of a text property: its UTF-16 units up to the first zero or its byte length.
TLString PropertyText(const XUSER_PROPERTY& property) {
  const WCHAR* text = property.value.string.pwszData;
  // cbData counts bytes, so 12 bytes allow at most 6 units. A null pointer gives length 0 and an
  // empty string.
  const tl_uint32 length = text ? property.value.string.cbData / sizeof(WCHAR) : 0;
  TLString copy;
  for (tl_uint32 c = 0; c < length && text[c] != 0; ++c) copy.push_back(text[c]);
  return copy;
}

// A null list is accepted only with a count of zero. The loops over contexts and properties index
// the lists without further checks, so a record must pass here first.
bool HasLists(const XSESSION_SEARCHRESULT& result) {
  return (result.cContexts == 0 || result.pContexts) && (result.cProperties == 0 || result.pProperties);
}

const XUSER_PROPERTY* FindProperty(const XSESSION_SEARCHRESULT& result, DWORD id) {
  for (DWORD i = 0; i < result.cProperties; ++i) {
    if (result.pProperties[i].dwPropertyId == id) return &result.pProperties[i];
  }
  return nullptr;
}

}  // namespace

bool TLWLD::SearchResultToValues(const XSESSION_SEARCHRESULT* result, tl_uint32 size,
                                 TLWL::WLVector<TLWL::WLValue>& values) {
  values.clear();
  if (!result || size != sizeof(XSESSION_SEARCHRESULT)) {
    TLTraceUnchecked("Wickerline2: a session search result of %u bytes is refused.\n", static_cast<unsigned>(size));
    return false;
  }
  if (!HasLists(*result)) {
    TLTraceUnchecked("Wickerline2: a session search result without its lists is refused.\n");
    return false;
  }
  const tl_int32 openPublic = static_cast<tl_int32>(result->dwOpenPublicSlots);
  const tl_int32 openPrivate = static_cast<tl_int32>(result->dwOpenPrivateSlots);
  const tl_int32 filledPublic = static_cast<tl_int32>(result->dwFilledPublicSlots);
  const tl_int32 filledPrivate = static_cast<tl_int32>(result->dwFilledPrivateSlots);
  // With 3 open public, 1 open private, 4 filled public and 0 filled private slots, the five
  // values are 8, 1, 4, 4 and 0.
  Append(values, kValueTotalSlots, openPublic + openPrivate + filledPublic + filledPrivate, 0);
  Append(values, kValuePrivateSlots, openPrivate + filledPrivate, 0);
  Append(values, kValueFilledSlots, filledPublic + filledPrivate, 0);
  Append(values, kValueFilledPublicSlots, filledPublic, 0);
  Append(values, kValueFilledPrivateSlots, filledPrivate, 0);
  for (DWORD i = 0; i < result->cContexts; ++i) {
    const XUSER_CONTEXT& context = result->pContexts[i];
    tl_int32 value = static_cast<tl_int32>(context.dwValue);
    // A game type of 2 becomes 1, while a game mode of 2 stays 2.
    if (context.dwContextId == kContextGameType) value = value != 0 ? 1 : 0;
    Append(values, static_cast<tl_int32>(context.dwContextId), value, 0);
  }
  for (DWORD i = 0; i < result->cProperties; ++i) {
    const XUSER_PROPERTY& property = result->pProperties[i];
    // This bound also keeps property keys positive, so they cannot collide with the slot keys,
    // which have the top bit set.
    if (property.dwPropertyId >= 0x50000000u) continue;
    const tl_int32 key = static_cast<tl_int32>(property.dwPropertyId);
    switch (property.value.type) {
      case XUSER_DATA_TYPE_INT64:
        // The host's user id moves to a negative key. ValuesToProperties skips negative keys, so
        // the id is not written back as a property.
        Append(values, property.dwPropertyId == kPropertyHostUserId ? kValueHostUserId : key,
               static_cast<tl_int64>(property.value.i64Data), 0);
        break;
      case XUSER_DATA_TYPE_DOUBLE:
        Append(values, key, static_cast<tl_float64>(property.value.dblData));
        break;
      case XUSER_DATA_TYPE_UNICODE:
        Append(values, key, PropertyText(property));
        break;
      // A type of 0 is read as a 32-bit integer too. Types without a case, such as binary data,
      // leave no value.
      case 0:
      case XUSER_DATA_TYPE_INT32:
        Append(values, key, static_cast<tl_int32>(property.value.nData), 0);
        break;
      default:
        break;
    }
  }
  return true;
}

// Walks the values twice: the first pass finds the game type and mode wherever they stand, the
// second appends the rest. If either key is repeated, its last value wins; other repeated keys
// take an entry each.
tl_uint32 TLWLD::ValuesToContexts(const TLWL::WLVector<TLWL::WLValue>& values, XUSER_CONTEXT* contexts,
                                  tl_uint32 capacity) {
  if (!contexts || capacity < 2) return 0;
  std::memset(contexts, 0, sizeof(XUSER_CONTEXT) * capacity);
  tl_int32 gameType = 1;
  tl_int32 gameMode = 0;
  for (const TLWL::WLValue& value : values) {
    if (value.GetKey() == static_cast<tl_int32>(kContextGameType)) gameType = value.ToInt32();
    if (value.GetKey() == static_cast<tl_int32>(kContextGameMode)) gameMode = value.ToInt32();
  }
  contexts[0] = {kContextGameType, static_cast<DWORD>(gameType)};
  contexts[1] = {kContextGameMode, static_cast<DWORD>(gameMode)};
  tl_uint32 written = 2;
  for (const TLWL::WLValue& value : values) {
    if (written >= capacity) break;
    const tl_int32 key = value.GetKey();
    // With capacity 4 and the keys 5, 0x800A, 0x10000001 and 7, the entries are game type, game
    // mode, 5 and 7, and the result is 4.
    if (key < 0 || key >= 0x10000000) continue;
    if (key == static_cast<tl_int32>(kContextGameType) || key == static_cast<tl_int32>(kContextGameMode)) continue;
    contexts[written++] = {static_cast<DWORD>(key), static_cast<DWORD>(value.ToInt32())};
  }
  return written;
}

tl_uint32 TLWLD::ValuesToProperties(const TLWL::WLVector<TLWL::WLValue>& values, XUSER_PROPERTY* properties,
                                    tl_uint32 capacity) {
  if (!properties) return 0;
  std::memset(static_cast<void*>(properties), 0, sizeof(XUSER_PROPERTY) * capacity);
  tl_uint32 written = 0;
  for (const TLWL::WLValue& value : values) {
    if (written >= capacity) break;
    const tl_int32 key = value.GetKey();
    // The top four bits are the type bits: 0x20008107 gives 2 and is kept, 0x800A gives 0 and is
    // left to ValuesToContexts.
    if (key < 0 || (static_cast<tl_uint32>(key) >> 28) == 0) continue;
    XUSER_PROPERTY& property = properties[written];
    // The stored type follows the kind of the value, not the type bits of its key.
    switch (value.GetKind()) {
      case TLWL::WLValue::kInt32:
        property.value.type = XUSER_DATA_TYPE_INT32;
        property.value.nData = value.ToInt32();
        break;
      case TLWL::WLValue::kInt64:
        property.value.type = XUSER_DATA_TYPE_INT64;
        property.value.i64Data = value.ToInt64();
        break;
      case TLWL::WLValue::kDouble:
        property.value.type = XUSER_DATA_TYPE_DOUBLE;
        property.value.dblData = value.ToDouble();
        break;
      default:
        // Continues the loop without counting the entry, which is still all zero, so the next
        // value reuses it.
        continue;
    }
    property.dwPropertyId = static_cast<DWORD>(key);
    ++written;
  }
  return written;
}

void TLWLD::CopyUserSearchName(const TLString& name, char (&out)[kUserSearchNameSize]) {
  std::memset(out, 0, sizeof out);
  // The entry's name is not necessarily terminated: all 16 characters may be used.
  TLTX::TLBasicStringA narrow(name.c_str(), kTLTextEncodingNative);
  // The limit applies after narrowing. A name of 3 bytes leaves 13 zero bytes behind it; one of 20
  // bytes is cut to 16 and has no terminator.
  const tl_size length = narrow.size() < kUserSearchNameSize ? narrow.size() : kUserSearchNameSize;
  std::memcpy(out, narrow.c_str(), length);
}

tl_uint64 TLWLD::GetUserIdOfPlayer(const TLWL::WLRefHandle& player) {
  TLWLD::PlayerData* data = player.GetReferent();
  if (data) {
    // The referent stays alive while the handle holds it; its own lock guards the read.
    const tl_uint64 kept = data->GetPlatformUserId();
    if (kept != 0) return kept;
  }
  TLWL::WLOnlineIdDataRef id = player.GetOnlineIdData();
  tl_uint8 raw[8] = {};
  if (id.IsNull() || !id.WriteRaw(raw, sizeof raw)) return 0;
  tl_uint64 value = 0;
  // The eight raw bytes are copied as they lie, without swapping, so the number depends on the
  // byte order of the machine.
  std::memcpy(&value, raw, sizeof value);
  return value;
}

void TLWLD::MakePlayerSessionDescription(TLWL::WLSessionInfo& info, const TLWL::WLRefHandle& player,
                                         const TLWL::WLVector<TLWL::WLValue>& values) {
  XSESSION_INFO record;
  std::memset(&record, 0, sizeof record);
  TLWLD::PlayerData* data = player.GetReferent();
  // When there is no player data or it yields no record, pointer and size are passed as null and
  // 0, so the zeroed record is not mistaken for real session information.
  const bool hasRecord = data && data->GetSessionInformation(&record, sizeof record);
  info.Assign(TLWL::WLSessionInfo(values, TLWL::WLEmptyText(), player.GetOnlineIdData(), hasRecord ? &record : nullptr,
                                  hasRecord ? static_cast<tl_uint32>(sizeof record) : 0));
}

// *resultSlot is written only when the platform has answered. The early true returns leave it
// untouched, so a caller that must tell the two cases apart has to set it to null beforehand.
bool TLWLD::FindHostUsers(const XSESSION_SEARCHRESULT_HEADER* results, TLKR::TLAllocator* heap, void** resultSlot) {
  if (!results || results->dwSearchResults == 0) return true;
  const DWORD count = results->dwSearchResults;
  // The division keeps the response size, a header plus one FIND_USER_INFO per result, within 32
  // bits.
  if (!results->pResults || !resultSlot || count > (0xFFFFFFFFu - sizeof(FIND_USERS_RESPONSE)) / sizeof(FIND_USER_INFO)) {
    TLTraceUnchecked("Wickerline2: a session search of %u results without its records is refused.\n",
                     static_cast<unsigned>(count));
    return false;
  }
  for (DWORD i = 0; i < count; ++i) {
    if (!HasLists(results->pResults[i])) {
      TLTraceUnchecked("Wickerline2: a session search result without its lists is refused.\n");
      return false;
    }
  }
  // Only the first result is examined: if it carries the host id, the others are taken to carry
  // theirs.
  if (FindProperty(results->pResults[0], kPropertyHostUserId)) return true;

  const DWORD bufferSize = XUserFindUsersResponseSize(count);
  void* buffer = TLAllocate(bufferSize, 16, heap);
  auto* requests = static_cast<FIND_USER_INFO*>(TLAllocate(sizeof(FIND_USER_INFO) * count, 16, heap));
  // The request array is scratch memory and is freed on each path after this point; the answer
  // buffer survives only when it passes to the caller.
  auto release = [&](bool keepBuffer) {
    if (buffer && !keepBuffer) TLDeallocateToHeap(buffer, heap);
    if (requests) TLDeallocateToHeap(requests, heap);
  };
  if (!buffer || !requests) {
    release(false);
    return false;
  }
  std::memset(static_cast<void*>(requests), 0, sizeof(FIND_USER_INFO) * count);

  XUSER_SIGNIN_INFO signIn;
  const DWORD user = static_cast<DWORD>(GetUserIndex());
  if (XUserGetSigninInfo(user, XUSER_GET_SIGNIN_INFO_ONLINE_XUID_ONLY, &signIn) != 0 || signIn.xuid == 0) {
    release(false);
    return false;
  }
  // A result without a text host name leaves its entry zeroed but in place, so entry i still
  // belongs to result i.
  for (DWORD i = 0; i < count; ++i) {
    const XUSER_PROPERTY* name = FindProperty(results->pResults[i], kPropertyHostName);
    if (name && name->value.type == XUSER_DATA_TYPE_UNICODE) CopyUserSearchName(PropertyText(*name), requests[i].szGamerTag);
  }
  // The null last argument makes the call synchronous: it blocks this thread until the platform
  // answers, and the request array can be freed right after it.
  if (XUserFindUsers(signIn.xuid, count, requests, bufferSize, buffer, nullptr) != 0) {
    release(false);
    return false;
  }
  *resultSlot = buffer;
  release(true);
  return true;
}

TLWLD::AlignedBufferHolder::AlignedBufferHolder(tl_uint32 size) {
  // A size of 0 still allocates one byte, so the block is then non-null although GetSize returns
  // 0. Test the block, not the size, to detect a failed allocation.
  block_ = TLAllocate(size ? size : 1, 16, GetMiddlewareHeap());
  size_ = block_ ? size : 0;
}

TLWLD::AlignedBufferHolder::~AlignedBufferHolder() {
  if (block_) TLDeallocateToHeap(block_, GetMiddlewareHeap());
}
