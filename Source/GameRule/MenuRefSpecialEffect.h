// A special-effect list without an owner for what-if evaluations: the menus copy a
// character's list into it, take out the effects of the equipment a candidate replaces,
// add the candidate's, and query it. Its entries are never stepped: an added effect
// counts in the queries only once it has been activated here, which happens when it
// passes the target tests and its HP condition holds at the reference HP ratio.
//
// The effect ids that equipment names are worked out here too, for the menus and for
// the equipment effect controllers alike.
#pragma once

#include "Source/GameRule/SpecialEffect.h"

namespace NS_ZARN {

// The effect a weapon names at a position 0..2: the row's 32-bit id at 76 + 4p plus the
// reinforcement row's byte at 83 + p (0 without one); -1 without a row or above 2. A
// negative sum names no effect.
tl_int32 GetWeaponEffectIdAt(tl_int32 weaponId, tl_int32 position);
// The effect a protector names at a position 0..2: 36 + 4p plus reinforcement 44 + p.
tl_int32 GetProtectorEffectIdAt(tl_int32 protectorId, tl_int32 position);
// The 32-bit id at 0 of an accessory row whose byte 45 is 2; else -1.
tl_int32 GetAccessoryEffectId(tl_int32 accessoryId);

class MenuRefSpecialEffect : public SpecialEffect {
 public:
  explicit MenuRefSpecialEffect(TLKR::TLAllocator* heap = nullptr) : SpecialEffect(nullptr, heap) {}

  // Copies the other list; the reference ratio returns to -1.0.
  void Assign(const SpecialEffect& other);

  // Adds an effect as a reference entry; false when the list or the target tests refuse
  // it. A refused entry that AddEffect placed stays in its first phase.
  bool AddReferenceEffect(tl_int32 effectId);
  void AddWeaponEffect(tl_int32 weaponId);
  void AddProtectorEffects(tl_int32 protectorId);
  void AddAccessoryEffect(tl_int32 accessoryId);
  // Removes the first entry (any phase) of each effect id the equipment names.
  void RemoveWeaponEffect(tl_int32 weaponId);
  void RemoveProtectorEffects(tl_int32 protectorId);
  void RemoveAccessoryEffect(tl_int32 accessoryId);

  bool IsState133Active() const { return HasActiveState(133); }
  // The protector row's slot byte: kind 0 is refused under states 96, 167, 114 or 192,
  // kinds 1..3 under state 167; other kinds are allowed.
  bool AllowsProtectorChange(tl_int32 slotKind) const;

  // The products of the rates at 16 (A) and 20 (B) over the active entries of a list:
  // 1.0 for an empty list or none; an entry without a row counts -1, flagged entries
  // are scaled by the clear-count factor, and only positive values multiply.
  static tl_float32 ProductOfRateA(const SpecialEffect* list);
  static tl_float32 ProductOfRateB(const SpecialEffect* list);
  // The same products as the maximum-raising bonuses of current HP (A) and MP (B) see
  // them: an effect marked by bit 1 of its row's byte 352 counts 1.0.
  static tl_float32 GainRateProductA(const SpecialEffect* list);
  static tl_float32 GainRateProductB(const SpecialEffect* list);

  // HP ratio at which conditions are judged; -1.0 activates whatever the condition.
  tl_float32 referenceHpRatio = -1.0f;
  // The character whose type the target tests use; null for none.
  SpecialEffectOwner* referenceChr = nullptr;
};

}  // namespace NS_ZARN
