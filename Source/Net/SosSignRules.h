// The rules of summon signs: the fixed table of the nineteen sign types, the level rules,
// the thirteen multiplayer places that the player's situation opens and that summons take,
// the visibility of a type and the type mask handed to the summon-sign database, and the
// per-type rate limits that completed summons raise. Pure values: the summon-sign manager
// supplies the situation and keeps the limits.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace NS_ZARN {

struct SosSignType {
  const char* label;
  tl_int32 mode;       // 0 ordinary, 1 never from the database, 2 forced intrusion only, 3 none, 4 arena
  tl_int32 flags;      // bit 0 effect, bit 1 refusal flag rule, bit 2 summons at once, bit 3 invitation
  tl_int32 chrType;    // the character type the summoned character takes
  tl_int32 summonKey;  // reported by the session side for a completed summon of the type
  tl_int32 subKind;    // the covenant and state rule
  tl_int32 levelRule;  // 0-6
  tl_int32 joinValue;  // handed to the party member list
  tl_int32 effect;     // effect id at the sign, -1 none
};

constexpr tl_int32 kSosSignTypeCount = 19;
constexpr tl_int32 kSosSlotCount = 13;

// Null past type 18.
const SosSignType* GetSosSignType(tl_int32 type);
// The effect of a sign of the type and covenant (-1 none).
tl_int32 SosSignEffect(tl_int32 type, tl_int32 vowType);
// The level rule of the type; rule 6 and unknown types answer the default.
bool SosCheckLevel(tl_int32 type, tl_int32 myLevel, tl_int32 signLevel, bool byDefault);

// The special-effect states the slot table reads.
enum SosState : tl_int32 {
  kSosState185 = 0, kSosState189, kSosState191, kSosState209, kSosState211, kSosState215, kSosState222,
  kSosState224, kSosState228, kSosStateCount
};

// What the slot table is built from.
struct SosSituation {
  bool available = false;     // a local player and an event manager exist
  bool regionClosed = false;  // the player's region is closed for multiplayer
  bool guest = false;         // a guest in another world
  bool inMultiplay = false;
  bool states[kSosStateCount] = {};
  // Pending summons and party members per sign type (a member named by a pending summon
  // is counted once).
  tl_int32 typeCount[kSosSignTypeCount] = {};
};

enum SosSlotState : tl_int32 { kSosSlotOpen = 0, kSosSlotTaken = 2, kSosSlotClosed = 3 };

struct SosSlotTable {
  tl_int32 state[kSosSlotCount];
  // The sign type whose summon took a slot (-1 while it is not taken).
  tl_int32 takenBy[kSosSlotCount] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
  bool guest = false;
  bool inMultiplay = false;
  bool IsOpen(tl_int32 slot) const { return state[slot] == kSosSlotOpen; }
};

SosSlotTable BuildSosSlotTable(const SosSituation& situation);
bool IsSosKindVisible(const SosSlotTable& slots, tl_int32 type);
// Bit t: signs of type t may come from the database.
tl_uint32 SosKindMask(const SosSlotTable& slots);

// The rate limits of the keyed types (1, 7 and 11).
class SosRateLimits {
 public:
  static constexpr tl_int32 kMaxLevel = 10;
  static bool IsKeyed(tl_int32 type) { return type == 1 || type == 7 || type == 11; }
  // Raises every keyed type with the key.
  void Raise(tl_int32 summonKey);
  void RaiseType(tl_int32 type);
  void Clear();
  void ClearType(tl_int32 type);
  // Per frame: `present` says per type whether a party member or pending summon of it exists.
  void Update(tl_float32 dt, const bool present[kSosSignTypeCount]);
  // A database sign of the type is refused.
  bool Refuses(tl_int32 type) const;
  tl_int32 Level(tl_int32 type) const { return Valid(type) ? level_[type] : 0; }
  tl_float32 LimitTimer(tl_int32 type) const { return Valid(type) ? limit_[type] : 0.0f; }
  tl_float32 CoolDownTimer(tl_int32 type) const { return Valid(type) ? coolDown_[type] : 0.0f; }
  // Seconds per minute of the table (debug-tunable).
  tl_float32 coefficient = 60.0f;

 private:
  static bool Valid(tl_int32 type) { return type >= 0 && type < kSosSignTypeCount; }
  tl_int32 level_[kSosSignTypeCount] = {};
  tl_float32 limit_[kSosSignTypeCount] = {};
  tl_float32 coolDown_[kSosSignTypeCount] = {};
};

}  // namespace NS_ZARN
