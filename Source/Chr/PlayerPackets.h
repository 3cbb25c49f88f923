// The session packets of the player characters, field by field and little-endian: the
// kinds, the selection summary of kind 11, the selection payload of kind 17, the 108-byte
// hit packet of kind 18 and the remote special-effect entries of kind 59.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace NS_ZARN {

class ChrAsm;
class PlayerIns;
struct ChrHitRecord;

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

// The packet fields of a hit record: the attack row, its table, the attack kind and type
// (0..15); the four percentage rates with their factors; the stamina damage base with its
// factor (24); the behaviour (28); the hit-effect kind (32; the record keeps no override
// of it) and variant (36); the eight carried special effects (40); the body part (72);
// the throw id (76); the three effect factors (80); the direction (92); the strength index
// (96) and the damage level (100); bit 0 of the flag byte.
void ReadHitSource(const ChrHitRecord& hit, PlayerHitSource& out);
// Builds the packet fields from a hit record's.
PlayerHitPacket MakeHitPacket(const PlayerHitSource& source);
// Writes the 108 bytes (bytes 105-107 zero).
void EncodeHitPacket(const PlayerHitPacket& packet, tl_uint8 (&out)[kPlayerHitPacketSize]);
// Reads a packet; false (out untouched) for any size but 108.
bool DecodeHitPacket(const tl_uint8* bytes, tl_int32 size, PlayerHitPacket& out);

// What the receiver makes of a hit packet from a peer. The peer is not trusted: the packet
// must name a behaviour of the sender's own table whose attack row (or, for a bullet
// behaviour, an attack row of the sender's attack table) is the packet's; its rates and
// stamina damage stay within kPeerHitSlack times what the sender's rows give here; its
// carried special effects are the attack's own; its factors, direction and selectors lie
// in their ranges; and the sender stands within reach of the victim (kPeerMeleeReach, a
// bullet kPeerBulletReach; a throw's grip point within kPeerMeleeReach). Any other packet
// is refused and changes nothing.
enum class PeerHitCheck : tl_int32 {
  kAccepted = 0,
  kNoBehavior,         // no such behaviour in the sender's table
  kOtherAttack,        // the attack row or table is not the behaviour's
  kRateOutOfRange,     // a percentage rate, the stamina damage or a factor out of range
  kEffectNotCarried,   // a special effect the attack does not carry
  kSelectorOutOfRange, // the attack kind or type, the hit-effect selectors, the body part, the level
  kOutOfReach,         // the sender (or the throw's grip point) too far from the victim
};
constexpr tl_float32 kPeerHitSlack = 4.0f;
constexpr tl_float32 kPeerMeleeReach = 8.0f;
constexpr tl_float32 kPeerBulletReach = 64.0f;
const char* PeerHitCheckName(PeerHitCheck check);
// Rebuilds the hit record of a received packet with the sender as attacker, through the
// combat layer's attack-record builder and the sender's behaviour row; `out` is written
// only when the packet is accepted.
PeerHitCheck RebuildPeerHit(PlayerIns& victim, PlayerIns& sender, const PlayerHitPacket& packet, ChrHitRecord& out);
// What this process's players sent and received of hit packets (for the program's report).
struct PeerHitCounts {
  tl_int32 sent = 0;
  tl_int32 received = 0;
  tl_int32 applied = 0;
  tl_int32 refused = 0;
  PeerHitCheck lastRefusal = PeerHitCheck::kAccepted;
  tl_int32 lastBehaviorId = -1;
  tl_int32 lastHpDamage = 0;
  tl_int32 hpTaken = 0;  // the HP the applied hits took off the local player
  tl_int32 lastReactionKind = 0;  // the damage kind the last applied hit asked of the action control
  tl_int32 lastDamageLevel = 0;   // the damage level the action control took from it (0: no hit reaction)
};
PeerHitCounts& GetPeerHitCounts();
// The share of the victim's capsule height at which a received hit lands (a tuning value, 0.5).
tl_float32& GetPeerHitHeightScale();

}  // namespace NS_ZARN
