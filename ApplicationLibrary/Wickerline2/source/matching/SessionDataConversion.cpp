#include "ApplicationLibrary/Wickerline2/source/matching/SessionDataConversion.h"

#include <cstring>
#include <new>

#include "ClassLibrary/Core/System/TLTrace.h"
#include "Platform/Live/XLive.h"

namespace {

template <class... Args>
void Append(TLWL::WLVector<TLWL::WLValue>& values, Args... args) {
  try {
    values.emplace_back(args...);
  } catch (const std::bad_alloc&) {
    // A value that cannot be appended is left out.
  }
}

}  // namespace

bool TLWLD::SearchResultToValues(const XSESSION_SEARCHRESULT* result, tl_uint32 size,
                                 TLWL::WLVector<TLWL::WLValue>& values) {
  values.clear();
  if (!result || size != sizeof(XSESSION_SEARCHRESULT)) {
    TLTraceUnchecked("Wickerline2: a session search result of %u bytes is refused.\n", static_cast<unsigned>(size));
    return false;
  }
  if ((result->cContexts != 0 && !result->pContexts) || (result->cProperties != 0 && !result->pProperties)) {
    TLTraceUnchecked("Wickerline2: a session search result without its lists is refused.\n");
    return false;
  }
  const tl_int32 openPublic = static_cast<tl_int32>(result->dwOpenPublicSlots);
  const tl_int32 openPrivate = static_cast<tl_int32>(result->dwOpenPrivateSlots);
  const tl_int32 filledPublic = static_cast<tl_int32>(result->dwFilledPublicSlots);
  const tl_int32 filledPrivate = static_cast<tl_int32>(result->dwFilledPrivateSlots);
  Append(values, kValueTotalSlots, openPublic + openPrivate + filledPublic + filledPrivate, 0);
  Append(values, kValuePrivateSlots, openPrivate + filledPrivate, 0);
  Append(values, kValueFilledSlots, filledPublic + filledPrivate, 0);
  Append(values, kValueFilledPublicSlots, filledPublic, 0);
  Append(values, kValueFilledPrivateSlots, filledPrivate, 0);
  for (DWORD i = 0; i < result->cContexts; ++i) {
    const XUSER_CONTEXT& context = result->pContexts[i];
    tl_int32 value = static_cast<tl_int32>(context.dwValue);
    if (context.dwContextId == kContextGameType) value = value != 0 ? 1 : 0;
    Append(values, static_cast<tl_int32>(context.dwContextId), value, 0);
  }
  for (DWORD i = 0; i < result->cProperties; ++i) {
    const XUSER_PROPERTY& property = result->pProperties[i];
    if (property.dwPropertyId >= 0x50000000u) continue;
    const tl_int32 key = static_cast<tl_int32>(property.dwPropertyId);
    switch (property.value.type) {
      case XUSER_DATA_TYPE_INT64:
        Append(values, property.dwPropertyId == kPropertyHostUserId ? kValueHostUserId : key,
               static_cast<tl_int64>(property.value.i64Data), 0);
        break;
      case XUSER_DATA_TYPE_DOUBLE:
        Append(values, key, static_cast<tl_float64>(property.value.dblData));
        break;
      case XUSER_DATA_TYPE_UNICODE: {
        const WCHAR* text = property.value.string.pwszData;
        const tl_uint32 length = text ? property.value.string.cbData / sizeof(WCHAR) : 0;
        TLString copy;
        for (tl_uint32 c = 0; c < length && text[c] != 0; ++c) copy.push_back(text[c]);
        Append(values, key, copy);
        break;
      }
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
    if (key < 0 || (static_cast<tl_uint32>(key) >> 28) == 0) continue;
    XUSER_PROPERTY& property = properties[written];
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
  const tl_size length = narrow.size() < kUserSearchNameSize ? narrow.size() : kUserSearchNameSize;
  std::memcpy(out, narrow.c_str(), length);
}
