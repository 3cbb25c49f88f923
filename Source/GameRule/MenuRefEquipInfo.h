// The numbers the equipment, shop, repair and inventory dialogs show for an item that is
// not necessarily equipped: attack values and stat bonuses, defences, resistances,
// durability, guard cut, bow range and spell adjusts. The item is fed into the same
// rules the game uses, with the local player's current stats and the effects held in
// the record's own reference list. A value of -1 does not apply to the item.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "Source/GameRule/MenuRefSpecialEffect.h"

namespace NS_ZARN {

class PlayerGameData;
struct WeaponAttackPower;

class MenuRefEquipInfo {
 public:
  static constexpr tl_int32 kWeapon = 0;
  static constexpr tl_int32 kProtector = 0x10000000;
  static constexpr tl_int32 kAccessory = 0x20000000;
  static constexpr tl_int32 kGoods = 0x40000000;

  // A weapon's category byte sets the bow (13), crossbow (14) and ammunition (10, 11)
  // flags; category-10 ammunition is previewed two-handed.
  MenuRefEquipInfo(PlayerGameData* owner, tl_int32 category, tl_int32 itemId, tl_int32 preferredAmmoSlot = -1);

  tl_int32 GetMaxDurability() const;
  tl_int32 GetBaseDurability() const;
  bool IsRepairable() const;
  tl_int32 GetParamFlags() const;
  // Base attack of an element (0 physical .. 3 lightning) times its reinforcement rate.
  tl_float32 GetReinforcedValue(tl_int32 element) const;
  tl_float32 GetReinforcedValueA() const { return GetReinforcedValue(0); }
  tl_float32 GetReinforcedValueB() const { return GetReinforcedValue(1); }
  tl_float32 GetReinforcedValueC() const { return GetReinforcedValue(2); }
  tl_float32 GetReinforcedValueD() const { return GetReinforcedValue(3); }
  // The previewed attack of an element minus its reinforced value.
  tl_float32 GetStatBonus(tl_int32 element) const;
  tl_float32 GetStatBonusA() const { return GetStatBonus(0); }
  tl_float32 GetStatBonusB() const { return GetStatBonus(1); }
  tl_float32 GetStatBonusC() const { return GetStatBonus(2); }
  tl_float32 GetStatBonusD() const { return GetStatBonus(3); }

  tl_float32 GetMenuGuardCutPhysical() const;
  tl_float32 GetMenuBowRange() const;
  // A protector's defence of an element times its reinforcement rate.
  tl_float32 GetMenuProtectorDefense(tl_int32 element) const;
  // The physical defence times the factor in four forms: 0 with the kind-3 adjustment,
  // 1 and 2 with the kind-1 and kind-2 adjustments, 3 without adjustment.
  tl_float32 GetMenuProtectorDefenseScaled(tl_int32 form, tl_float32 factor) const;
  // The resistance of a kind the piece adds in its slot with the factor, against no
  // pieces at all.
  tl_float32 GetMenuResistanceGain(tl_int32 kind, tl_int32 slot, tl_float32 factor) const;
  tl_float32 GetMenuSpellAdjust() const;
  tl_float32 GetMenuMagicAdjust() const;
  // The ammunition that a bow (10) or crossbow (11) would shoot: the preferred slot's,
  // or with -1 the first match of slots 1, 0, 3, 2; -1 when none matches.
  tl_int32 FindMatchingAmmunition() const;
  // Four whole values from the weapon's special effects and its two rates.
  void CalcWeaponEffectStats(tl_int32 (&out)[4]) const;
  // The attack preview of the item in the owner's hands.
  void CalcMenuWeaponAttack(WeaponAttackPower& out) const;

  bool IsWeapon() const { return category == kWeapon; }
  bool IsProtector() const { return category == kProtector; }
  bool IsCatalyst() const;

  PlayerGameData* owner;
  tl_int32 category;
  tl_int32 itemId;
  bool bow = false;
  bool crossbow = false;
  bool ammunition = false;
  tl_int32 preferredAmmoSlot;
  tl_int32 handMode = 1;
  MenuRefSpecialEffect effects;
  tl_float32 rate = 1.0f;
  tl_float32 unusedValue = -1.0f;
  // Set: the preview uses attack category 1, else 2.
  tl_uint8 attackCategoryFlag = 1;

 private:
  tl_int32 weaponCategory_ = 0;
};

}  // namespace NS_ZARN
