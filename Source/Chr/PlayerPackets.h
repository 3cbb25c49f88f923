// The session packets of the player characters, field by field and little-endian: the
// kinds, the selection summary of kind 11, the selection payload of kind 17, the 108-byte
// hit packet of kind 18 and the remote special-effect entries of kind 59.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace NS_ZARN {

class ChrAsm;

enum PlayerPacketKind : tl_int32 {
  kPlayerPacketStatus = 10,
  kPlayerPacketEquip = 11,
  kPlayerPacketSelection = 17,
  kPlayerPacketHit = 18,
  kPlayerPacketEffect = 35,
  kPlayerPacketSoul = 36,
  kPlayerPacketEffectCount = 58,
  kPlayerPacketEffectList = 59,
};

constexpr tl_uint32 kPlayerHitPacketSize = 108;
constexpr tl_int32 kRemoteEffectsPerPacket = 510;
// The most remote special-effect entries a joining player's list is taken with.
constexpr tl_int32 kMaxRemoteEffects = 2048;

// Bits 0-7 the arm style, bits 9-14 bit 0 of the six selection words.
tl_uint16 PackSelectionSummary(const ChrAsm& assembly);

// A remote special-effect entry: the id in bits 15-31, the remaining-time fraction x
// 32767 in bits 0-14.
inline tl_int32 RemoteEffectId(tl_uint32 word) { return static_cast<tl_int32>(word >> 15); }
inline tl_float32 RemoteEffectFraction(tl_uint32 word) {
  return static_cast<tl_float32>(word & 0x7FFFu) / 32767.0f;
}

// What the hit packet carries of a hit record.
struct PlayerHitPacket {
  tl_int32 attackIds[4] = {};
  tl_int16 damage[4] = {};        // already multiplied by their factors and truncated
  tl_float32 value = 0.0f;        // already multiplied by its factor
  tl_int32 behaviorId = 0;        // offset 28
  tl_int32 word32 = 0;            // the override word when it was used, else the base word
  tl_int32 word36 = 0;
  tl_int32 words40[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
  tl_int32 word72 = -1;
  tl_int32 word76 = -1;
  tl_float32 floats80[3] = {1.0f, 1.0f, 1.0f};
  tl_float32 yaw = 0.0f;          // atan2 of the direction's x and z
  tl_int32 word96 = 0;
  tl_int32 word100 = 0;
  tl_uint8 flags = 0;             // bit 0 the record's flag, bit 1 the override used
};

// What the sender fills from its hit record before encoding.
struct PlayerHitSource {
  tl_int32 attackIds[4] = {};
  tl_int16 damage[4] = {};
  tl_float32 damageFactors[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  tl_float32 value = 0.0f;
  tl_float32 valueFactor = 1.0f;
  tl_int32 behaviorId = 0;
  tl_int32 overrideWord = -1;
  tl_int32 baseWord = 0;
  tl_int32 word36 = 0;
  tl_int32 words40[8] = {};
  tl_int32 word72 = 0;
  tl_int32 word76 = 0;
  tl_float32 floats80[3] = {};
  tl_float32 direction[4] = {};
  tl_int32 word96 = 0;
  tl_int32 word100 = 0;
  tl_uint8 flagByte = 0;
};

// Builds the packet fields from a hit record's.
PlayerHitPacket MakeHitPacket(const PlayerHitSource& source);
// Writes the 108 bytes (bytes 105-107 zero).
void EncodeHitPacket(const PlayerHitPacket& packet, tl_uint8 (&out)[kPlayerHitPacketSize]);
// Reads a packet; false (out untouched) for any size but 108.
bool DecodeHitPacket(const tl_uint8* bytes, tl_int32 size, PlayerHitPacket& out);

}  // namespace NS_ZARN
