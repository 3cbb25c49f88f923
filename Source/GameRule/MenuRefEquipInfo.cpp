/*
 * Works out the numbers menus show for one item by reading its parameter rows and running the
 * game's attack, defence and resistance rules on it. The constructor sorts a weapon by its
 * category byte, and the flags it sets steer the ammunition search and the attack preview.
 * CalcMenuWeaponAttack pairs weapon with ammunition and builds an attack context from the record's
 * public fields; GetStatBonus subtracts the reinforced base from its result. Fields such as
 * handMode, rate and effects must be set before a query, because nothing is cached between calls.
 */
#include "Source/GameRule/MenuRefEquipInfo.h"

#include <cmath>
#include <initializer_list>

#include "Source/GameRule/AttackRules.h"
#include "Source/GameRule/DamageRules.h"
#include "Source/GameRule/GameRule.h"
#include "Source/GameRule/RuleLinks.h"
#include "Source/GameRule/RuleMath.h"
#include "Source/GameData/PlayerGameData.h"

namespace NS_ZARN {

namespace menuref {

const PlayerParamRecord* RecordOf(const PlayerGameData* owner) { return owner ? &owner->param : nullptr; }

// Null can come from a null owner or from a link that knows no equipment, so callers test the
// result in both cases.
const RuleEquipAssembly* EquipmentOf(const PlayerGameData* owner) {
  return owner ? GetRuleGameDataLink().GetEquipAssembly(owner) : nullptr;
}

tl_int32 WeaponCategoryOf(tl_int32 weaponId) { return rule::WeaponRef(weaponId).row.U8(226, 0); }

tl_int32 RoundHalfUp(double v) { return rule::TruncToInt(std::floor(v + 0.5)); }

}  // namespace menuref


MenuRefEquipInfo::MenuRefEquipInfo(PlayerGameData* owner, tl_int32 category, tl_int32 itemId,
                                   tl_int32 preferredAmmoSlot)
    : owner(owner), category(category), itemId(itemId), preferredAmmoSlot(preferredAmmoSlot) {
  // Other items stop here with all three flags false and handMode 1, so an item id of another
  // category is not looked up in the weapon table.
  if (category != kWeapon) return;
  weaponCategory_ = menuref::WeaponCategoryOf(itemId);
  bow = weaponCategory_ == 13;
  crossbow = weaponCategory_ == 14;
  ammunition = weaponCategory_ == 10 || weaponCategory_ == 11;
  if (weaponCategory_ == 10) handMode = 3;
}

tl_int32 MenuRefEquipInfo::GetMaxDurability() const {
  if (IsWeapon()) return rule::WeaponRef(itemId).row.U16(190, 0);
  if (IsProtector()) return rule::ProtectorRef(itemId).row.U16(172, 0);
  return 0;
}

tl_int32 MenuRefEquipInfo::GetBaseDurability() const {
  if (IsWeapon()) return rule::WeaponRef(itemId).row.U16(188, 0);
  if (IsProtector()) return rule::ProtectorRef(itemId).row.U16(170, 0);
  return 0;
}

bool MenuRefEquipInfo::IsRepairable() const {
  // Bit 3 of byte 258 rules out repair for a weapon; a protector counts as repairable without a
  // row lookup.
  if (IsWeapon()) return (rule::WeaponRef(itemId).row.U8(258, 0) & 0x08) == 0;
  return IsProtector();
}

tl_int32 MenuRefEquipInfo::GetParamFlags() const {
  if (IsWeapon()) return rule::WeaponRef(itemId).row.S32(20, -1);
  if (IsProtector()) return rule::ProtectorRef(itemId).row.S32(20, -1);
  return 0;
}

tl_float32 MenuRefEquipInfo::GetReinforcedValue(tl_int32 element) const {
  // The -1 says the question does not apply to the item, while a weapon id without a row gives 0
  // below.
  if (!IsWeapon() || element < 0 || element > 3) return -1.0f;
  const WeaponParamRef w = rule::WeaponRef(itemId);
  if (!w.row) return 0.0f;
  const tl_uint32 e = static_cast<tl_uint32>(element);
  // Base values are 16-bit and rates 32-bit, hence the two strides: element 2 multiplies the base
  // at 200 by the rate at 8, so 120 at a rate of 1.5 gives 180.
  return rule::F(w.row.U16(196 + 2 * e, 0) * rule::ReinforceRate(w, 4 * e));
}

tl_float32 MenuRefEquipInfo::GetStatBonus(tl_int32 element) const {
  if (!IsWeapon() || element < 0 || element > 3) return 0.0f;
  WeaponAttackPower power;
  // The whole preview runs on each call, so asking for all four elements computes it four times.
  CalcMenuWeaponAttack(power);
  const tl_float32 values[4] = {power.physical, power.magic, power.fire, power.lightning};
  return rule::F(static_cast<double>(values[element]) - GetReinforcedValue(element));
}

tl_float32 MenuRefEquipInfo::GetMenuGuardCutPhysical() const {
  if (!IsWeapon()) return -1.0f;
  const WeaponParamRef w = rule::WeaponRef(itemId);
  return rule::F(w.row.F32(48, 0.0f) * rule::ReinforceRate(w, 44));
}

tl_float32 MenuRefEquipInfo::GetMenuBowRange() const {
  if (!IsWeapon()) return -1.0f;
  const WeaponParamRef w = rule::WeaponRef(itemId);
  // The row holds a percentage offset from normal range: 20 gives a factor of 1.2, -10 gives 0.9,
  // and a missing row keeps 1.0.
  const double factor = w.row ? (w.row.S16(222, 0) + 100) * 0.01 : 1.0;
  return rule::F(GameRule::BowRangeDisplayRate * factor);
}

tl_float32 MenuRefEquipInfo::GetMenuProtectorDefense(tl_int32 element) const {
  if (!IsProtector() || element < 0 || element > 3) return 0.0f;
  return CalcProtectorDefense(itemId, 1.0f, 0).v[element];
}

tl_float32 MenuRefEquipInfo::GetMenuProtectorDefenseScaled(tl_int32 form, tl_float32 factor) const {
  static const tl_int32 kKinds[4] = {3, 1, 2, 0};
  if (!IsProtector() || form < 0 || form > 3) return -1.0f;
  return CalcProtectorDefense(itemId, factor, kKinds[form]).v[0];
}

tl_float32 MenuRefEquipInfo::GetMenuResistanceGain(tl_int32 kind, tl_int32 slot, tl_float32 factor) const {
  if (!IsProtector() || slot < 0 || slot > 3) return -1.0f;
  const PlayerParamRecord* record = menuref::RecordOf(owner);
  tl_int32 ids[4] = {-1, -1, -1, -1};
  tl_float32 factors[4] = {};
  // The rule runs first with four empty slots and then with only this piece filled in, so the
  // owner's stat share cancels out of the difference. Other armour the owner wears is not
  // considered.
  const tl_float32 without = CalcStatCorrectedValues(kind, record, ids, factors, nullptr);
  ids[slot] = itemId;
  factors[slot] = factor;
  const tl_float32 with = CalcStatCorrectedValues(kind, record, ids, factors, nullptr);
  return rule::F(static_cast<double>(with) - without);
}

bool MenuRefEquipInfo::IsCatalyst() const {
  if (!IsWeapon()) return false;
  const WeaponParamRef w = rule::WeaponRef(itemId);
  return (w.row.U8(256, 0) & 0x80) != 0 || (w.row.U8(257, 0) & 0x07) != 0;
}

tl_float32 MenuRefEquipInfo::GetMenuSpellAdjust() const {
  if (!IsWeapon()) return -1.0f;
  if (!IsCatalyst()) return 100.0f;
  const PlayerParamRecord* record = menuref::RecordOf(owner);
  const double miracle = CalcWeaponMiracleAdjust(itemId, record);
  const double magic = CalcWeaponMagicAdjust(itemId, record);
  // Both adjusts are factors around 1.0, so one of the two neutral shares is taken off before
  // scaling: 1.2 and 1.0 give 120, and two neutral factors give 100.
  return rule::F((miracle + magic - 1.0) * 100.0);
}

tl_float32 MenuRefEquipInfo::GetMenuMagicAdjust() const {
  if (!IsWeapon()) return -1.0f;
  if (!IsCatalyst()) return 0.0f;
  return rule::F(static_cast<double>(CalcWeaponMagicAdjust(itemId, menuref::RecordOf(owner))) * 100.0);
}

tl_int32 MenuRefEquipInfo::FindMatchingAmmunition() const {
  if (!IsWeapon() || (!bow && !crossbow)) return -1;
  const tl_int32 sought = bow ? 10 : 11;
  const RuleEquipAssembly* equipment = menuref::EquipmentOf(owner);
  if (!equipment) return -1;
  const auto matches = [&](tl_int32 slot) {
    const tl_int32 id = equipment->GetAmmunitionId(slot);
    // The sign test comes first so that an empty slot's -1 never reaches the weapon table.
    return id >= 0 && menuref::WeaponCategoryOf(id) == sought ? id : -1;
  };
  // An explicit slot is final: if it is empty or holds the wrong kind, the answer is -1 and the
  // other slots are not tried.
  if (preferredAmmoSlot != -1) return matches(preferredAmmoSlot);
  for (tl_int32 slot : {1, 0, 3, 2}) {
    const tl_int32 id = matches(slot);
    if (id >= 0) return id;
  }
  return -1;
}

void MenuRefEquipInfo::CalcWeaponEffectStats(tl_int32 (&out)[4]) const {
  double e1 = 0.0;
  double e2 = 0.0;
  const WeaponParamRef w = rule::WeaponRef(itemId);
  if (IsWeapon() && w.row) {
    for (tl_uint32 i = 0; i < 3; ++i) {
      const tl_int32 id = w.row.S32(64 + 4 * i, -1) + w.reinforce.row.U8(80 + i, 0);
      if (id < 0) continue;
      SpEffectParamRef effect(id);
      if (!effect.row) continue;
      const double d = effect.row.F32(12, 0.0f);
      const double e = effect.row.S32(160, 0);
      const double f = effect.row.F32(156, 0.0f);
      const bool flagged = (effect.row.U8(350, 0) & 0x02) != 0;
      const bool buildUp = effect.row.S32(204, 0) > 0 || effect.row.S32(208, 0) > 0;
      // An effect counts as build-up when the value at 204 or 208 is positive and the one at 212
      // is not. Bit 1 of byte 350 keeps an effect out of both sums.
      if (effect.row.S32(212, 0) <= 0 && buildUp && !flagged) {
        // Scales the amount per interval to 60 units of time: 3 every 2 gives 90. The test on d
        // avoids dividing by zero.
        e2 += d > 0.0 ? 60.0 / d * e : 0.0;
      } else if (!flagged) {
        e1 += f > 0.0 ? f * 10.0 : e;
      }
    }
  }
  out[0] = menuref::RoundHalfUp(e1);
  out[1] = menuref::RoundHalfUp(e2);
  // The rates are fractions shown as whole percentages; 0.35 is stored slightly low as a float,
  // and the rounding still yields 35.
  out[2] = menuref::RoundHalfUp(static_cast<double>(w.row.F32(160, 0.0f)) * 100.0);
  out[3] = menuref::RoundHalfUp(static_cast<double>(w.row.F32(164, 0.0f)) * 100.0);
}

void MenuRefEquipInfo::CalcMenuWeaponAttack(WeaponAttackPower& out) const {
  // Clearing first gives callers a default result when the item is no weapon.
  out = WeaponAttackPower();
  if (!IsWeapon()) return;
  tl_int32 weapon = itemId;
  tl_int32 alternative = -1;
  if (ammunition) {
    const RuleEquipAssembly* equipment = menuref::EquipmentOf(owner);
    // Ammunition is previewed in a weapon already held: slots 0 and 2 go with pseudo slot -2, any
    // other value, including the default -1, with pseudo slot -1.
    const tl_int32 pseudo = preferredAmmoSlot == 0 || preferredAmmoSlot == 2 ? -2 : -1;
    const tl_int32 held = equipment ? equipment->GetEquipId(equipment->ResolveEquipSlot(pseudo)) : -1;
    // With nothing held, a fixed weapon id per ammunition category stands in, so the preview still
    // has a weapon to calculate with.
    weapon = held >= 0 ? held : (weaponCategory_ == 10 ? 2099000 : 2199000);
    alternative = itemId;
  } else if (bow || crossbow) {
    alternative = FindMatchingAmmunition();
  }
  AttackContext context;
  context.atkId = 101;
  context.atkKind = 1;
  context.modifiers.attackMask = 1;
  context.modifiers.attackKind = attackCategoryFlag ? 1 : 2;
  context.twoHanded = handMode != 1;
  context.weaponId = weapon;
  context.altWeaponId = alternative;
  // The mask and kind are filled in before the modifiers are handed to the effect list.
  effects.GetAttackModifiers(context.modifiers);
  tl_float32 extra = 0.0f;
  CalcWeaponAttackPower(out, extra, menuref::RecordOf(owner), weapon, alternative, rate, context);
}

}  // namespace NS_ZARN
