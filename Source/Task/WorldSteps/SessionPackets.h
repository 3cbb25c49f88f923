// The session packets the cutscene and online steps read and write: payloads of
// little-endian 32-bit fields, each kind read only at its own length.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace NS_ZARN {

class WorldStepLinks;

// Kinds and their payload lengths.
constexpr tl_int32 kPacketTestMessage = 0;  // UTF-16 text with its terminator
constexpr tl_int32 kPacketChrType = 9;      // 4 bytes
constexpr tl_int32 kPacketPartyJoin = 48;   // 20 bytes
constexpr tl_int32 kPacketPartyLeave = 49;  // 8 bytes
constexpr tl_int32 kPacketWatching = 55;    // 4 bytes
constexpr tl_uint32 kTestMessageCapacity = 256;

inline void StoreLe32(tl_uint8* out, tl_int32 value) {
  const tl_uint32 v = static_cast<tl_uint32>(value);
  out[0] = static_cast<tl_uint8>(v);
  out[1] = static_cast<tl_uint8>(v >> 8);
  out[2] = static_cast<tl_uint8>(v >> 16);
  out[3] = static_cast<tl_uint8>(v >> 24);
}

inline tl_int32 LoadLe32(const tl_uint8* in) {
  return static_cast<tl_int32>(static_cast<tl_uint32>(in[0]) | static_cast<tl_uint32>(in[1]) << 8 |
                               static_cast<tl_uint32>(in[2]) << 16 | static_cast<tl_uint32>(in[3]) << 24);
}

// Takes the member's packets of the kind until one of exactly `size` bytes arrives (true,
// its payload in `buffer`) or none is left (false). A packet of any other length is
// taken off the queue and dropped with a trace, so a damaged packet never blocks the
// ones behind it.
bool TakeExactPacket(WorldStepLinks& links, tl_int32 member, tl_int32 kind, tl_uint8* buffer, tl_uint32 size);

}  // namespace NS_ZARN
