// Lobby profiles and session entries as middleware attribute lists: the writers used to
// build a profile or a search and the readers used on what peers send. A list from a peer
// is read only while it holds at most kMaxProfileValues entries (a longer one reads as
// empty, with a trace); a key present with another kind reads as missing; of repeated
// keys the first counts.
#pragma once

#include "ApplicationLibrary/Wickerline2/source/WLTypes.h"
#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace NS_ZARN {

typedef TLWL::WLVector<TLWL::WLValue> ZarnNetProfile;

// Attribute lists longer than this are refused by the readers.
constexpr tl_size kMaxProfileValues = 64;
// The session id of a search entry, the online name of a member.
constexpr tl_uint32 kProfileSessionIdKey = 0x8000000Au;
constexpr tl_uint32 kProfileOnlineNameKey = 0x40008109u;
// The fixed pair every search starts with.
constexpr tl_uint32 kProfileGameModeKey = 0x800Bu;
constexpr tl_uint32 kProfileGameTypeKey = 0x800Au;

// Replace the value of the first entry with the key, else append; false when the list
// cannot grow.
bool SetProfileInt32(ZarnNetProfile& profile, tl_uint32 key, tl_int32 value);
bool SetProfileInt64(ZarnNetProfile& profile, tl_uint32 key, tl_int64 value);
// The 16 bytes as two little-endian int64 values: bytes 0-7 under the first key, 8-15
// under the second.
bool SetProfileBytes16(ZarnNetProfile& profile, tl_uint32 firstKey, tl_uint32 secondKey, const tl_uint8 bytes[16]);
// Appends 0x800B = 0 and 0x800A = 1.
bool AddProfileMatchPair(ZarnNetProfile& profile);

tl_int32 GetProfileInt32(const ZarnNetProfile& profile, tl_uint32 key, tl_int32 fallback);
// Zero bytes unless both int64 keys are present.
void GetProfileBytes16(const ZarnNetProfile& profile, tl_uint32 firstKey, tl_uint32 secondKey, tl_uint8 out[16]);
// The int64 under 0x8000000A; 0 when missing.
tl_int64 GetProfileSessionId(const ZarnNetProfile& profile);
// The text under 0x40008109 as a 16-byte online id: the low byte of each of its first 16
// characters, zero-padded; zero bytes when missing.
void GetProfileOnlineId(const ZarnNetProfile& profile, tl_uint8 out[16]);

}  // namespace NS_ZARN
