/*
 * Reads and writes a profile, a list of values each marked by a key. The setters go through Set,
 * which replaces the value of a known key or appends a new one, and answer whether it was stored.
 * The getters go through Find, which checks the list's length, the key and the value's kind; when
 * it finds nothing they answer a fallback, zero or zeroed bytes. Sixteen bytes travel as two
 * 64-bit values under two keys.
 */
#include "Source/Net/ZarnNetLobbyProfile.h"

#include <cstdio>
#include <cstring>

namespace NS_ZARN {

namespace {

tl_int32 Key(tl_uint32 key) { return static_cast<tl_int32>(key); }

bool Readable(const ZarnNetProfile& profile) {
  if (profile.size() <= kMaxProfileValues) return true;
  std::fprintf(stderr, "lobby profile: a list of %zu attributes is refused (at most %zu)\n",
               static_cast<size_t>(profile.size()), static_cast<size_t>(kMaxProfileValues));
  return false;
}

const TLWL::WLValue* Find(const ZarnNetProfile& profile, tl_uint32 key, tl_int32 kind) {
  if (!Readable(profile)) return nullptr;
  for (const TLWL::WLValue& v : profile) {
    // The first value with the key decides: if its kind differs the answer is null, even when a
    // later duplicate has the right kind.
    if (v.GetKey() == Key(key)) return v.GetKind() == kind ? &v : nullptr;
  }
  return nullptr;
}

bool Set(ZarnNetProfile& profile, const TLWL::WLValue& value) {
  for (TLWL::WLValue& v : profile) {
    if (v.GetKey() == value.GetKey()) {
      v = value;
      return true;
    }
  }
  return TLWL::WLVectorAppend(profile, value);
}

tl_int64 Int64Of(const tl_uint8* bytes) {
  tl_uint64 v = 0;
  // Byte 0 is the lowest: bytes 01 02 and six zeros give 0x0201. BytesOf writes them back in the
  // same order.
  for (int i = 7; i >= 0; --i) v = v << 8 | bytes[i];
  return static_cast<tl_int64>(v);
}

void BytesOf(tl_int64 value, tl_uint8* out) {
  tl_uint64 v = static_cast<tl_uint64>(value);
  for (int i = 0; i < 8; ++i, v >>= 8) out[i] = static_cast<tl_uint8>(v);
}

}  // namespace

bool SetProfileInt32(ZarnNetProfile& profile, tl_uint32 key, tl_int32 value) {
  return Set(profile, TLWL::WLValue(Key(key), value, 0));
}

bool SetProfileInt64(ZarnNetProfile& profile, tl_uint32 key, tl_int64 value) {
  return Set(profile, TLWL::WLValue(Key(key), value, 0));
}

bool SetProfileBytes16(ZarnNetProfile& profile, tl_uint32 firstKey, tl_uint32 secondKey, const tl_uint8 bytes[16]) {
  return SetProfileInt64(profile, firstKey, Int64Of(bytes)) && SetProfileInt64(profile, secondKey, Int64Of(bytes + 8));
}

bool AddProfileMatchPair(ZarnNetProfile& profile) {
  // Both are appended without a search for their keys, so a second call on the same list adds
  // duplicates.
  return TLWL::WLVectorAppend(profile, TLWL::WLValue(Key(kProfileGameModeKey), tl_int32{0}, 0)) &&
         TLWL::WLVectorAppend(profile, TLWL::WLValue(Key(kProfileGameTypeKey), tl_int32{1}, 0));
}

tl_int32 GetProfileInt32(const ZarnNetProfile& profile, tl_uint32 key, tl_int32 fallback) {
  const TLWL::WLValue* v = Find(profile, key, TLWL::WLValue::kInt32);
  return v ? v->ToInt32() : fallback;
}

void GetProfileBytes16(const ZarnNetProfile& profile, tl_uint32 firstKey, tl_uint32 secondKey, tl_uint8 out[16]) {
  std::memset(out, 0, 16);
  const TLWL::WLValue* first = Find(profile, firstKey, TLWL::WLValue::kInt64);
  const TLWL::WLValue* second = Find(profile, secondKey, TLWL::WLValue::kInt64);
  // Both halves are needed; with one missing, out stays zero rather than half filled.
  if (!first || !second) return;
  BytesOf(first->ToInt64(), out);
  BytesOf(second->ToInt64(), out + 8);
}

tl_int64 GetProfileSessionId(const ZarnNetProfile& profile) {
  const TLWL::WLValue* v = Find(profile, kProfileSessionIdKey, TLWL::WLValue::kInt64);
  return v ? v->ToInt64() : 0;
}

void GetProfileOnlineId(const ZarnNetProfile& profile, tl_uint8 out[16]) {
  std::memset(out, 0, 16);
  const TLWL::WLValue* v = Find(profile, kProfileOnlineNameKey, TLWL::WLValue::kText);
  const TLString* text = v ? v->GetText() : nullptr;
  if (!text) return;
  // Keeps the low byte of each unit; a text of 16 units or more leaves no terminator.
  for (tl_size i = 0; i < text->size() && i < 16; ++i) out[i] = static_cast<tl_uint8>((*text)[i] & 0xFF);
}

}  // namespace NS_ZARN
