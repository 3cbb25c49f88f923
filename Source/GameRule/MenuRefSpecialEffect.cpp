/*
 * Keeps an effect list for what-if questions by turning equipment ids into effect ids and adding
 * or removing the matching entries. The lookups combine an equipment row with its reinforcement
 * row, and the Add and Remove methods share them, so a removal looks for the same id an addition
 * used. Additions go through AddReferenceEffect, which places the entry and then activates it
 * against referenceHpRatio. Set that ratio and referenceChr before adding, since they are read at
 * that moment.
 */
#include "Source/GameRule/MenuRefSpecialEffect.h"

#include "Source/GameRule/RuleLinks.h"

namespace NS_ZARN {

tl_int32 GetWeaponEffectIdAt(tl_int32 weaponId, tl_int32 position) {
  if (position < 0 || position > 2) return -1;
  WeaponParamRef ref;
  ref.Set(weaponId);
  if (!ref.row) return -1;
  const tl_uint32 p = static_cast<tl_uint32>(position);
  // Position 1 reads the id at 80 and the byte at 84, so 1000 with a byte of 3 names effect 1003.
  return ref.row.S32(76 + 4 * p, -1) + ref.reinforce.row.U8(83 + p, 0);
}

tl_int32 GetProtectorEffectIdAt(tl_int32 protectorId, tl_int32 position) {
  if (position < 0 || position > 2) return -1;
  ProtectorParamRef ref;
  ref.Set(protectorId);
  if (!ref.row) return -1;
  const tl_uint32 p = static_cast<tl_uint32>(position);
  return ref.row.S32(36 + 4 * p, -1) + ref.reinforce.row.U8(44 + p, 0);
}

tl_int32 GetAccessoryEffectId(tl_int32 accessoryId) {
  EquipParamAccessoryRef ref(accessoryId);
  if (!ref.row || ref.row.U8(45, 0) != 2) return -1;
  return ref.row.S32(0, -1);
}

void MenuRefSpecialEffect::Assign(const SpecialEffect& other) {
  CopyFrom(other);
  // The reset undoes an earlier ratio, so a caller who wants HP conditions judged must set it
  // after Assign, not before.
  referenceHpRatio = -1.0f;
}

bool MenuRefSpecialEffect::AddReferenceEffect(tl_int32 effectId) {
  const tl_int32 index =
      CanApply(nullptr, effectId, nullptr) ? AddEffect(effectId, 1.0f, 1.0f, -1, false, 1.0f, false) : -1;
  // The type test only decides when referenceChr is set; without a character its result is
  // ignored.
  const bool typeOk = effectId > 0 && OwnerTypeAllows(effectId, referenceChr);
  if (index < 0 || (!typeOk && referenceChr)) return false;
  ActivateAtIndexIfBelow(index, referenceHpRatio);
  return true;
}

void MenuRefSpecialEffect::AddWeaponEffect(tl_int32 weaponId) {
  // Only position 0 is used for weapons, here and in RemoveWeaponEffect; the two must stay alike
  // or removals would miss what was added.
  const tl_int32 id = GetWeaponEffectIdAt(weaponId, 0);
  if (id >= 0) AddReferenceEffect(id);
}

void MenuRefSpecialEffect::AddProtectorEffects(tl_int32 protectorId) {
  for (tl_int32 i = 0; i < 3; ++i) {
    const tl_int32 id = GetProtectorEffectIdAt(protectorId, i);
    if (id >= 0) AddReferenceEffect(id);
  }
}

void MenuRefSpecialEffect::AddAccessoryEffect(tl_int32 accessoryId) {
  const tl_int32 id = GetAccessoryEffectId(accessoryId);
  if (id >= 0) AddReferenceEffect(id);
}

void MenuRefSpecialEffect::RemoveWeaponEffect(tl_int32 weaponId) {
  const tl_int32 id = GetWeaponEffectIdAt(weaponId, 0);
  if (id >= 0) RemoveEntryWithId(id);
}

void MenuRefSpecialEffect::RemoveProtectorEffects(tl_int32 protectorId) {
  // One removal is made per position, so an id named by two positions is removed twice.
  for (tl_int32 i = 0; i < 3; ++i) {
    const tl_int32 id = GetProtectorEffectIdAt(protectorId, i);
    if (id >= 0) RemoveEntryWithId(id);
  }
}

void MenuRefSpecialEffect::RemoveAccessoryEffect(tl_int32 accessoryId) {
  const tl_int32 id = GetAccessoryEffectId(accessoryId);
  if (id >= 0) RemoveEntryWithId(id);
}

bool MenuRefSpecialEffect::AllowsProtectorChange(tl_int32 slotKind) const {
  if (slotKind == 0) {
    return !HasActiveState(96) && !HasActiveState(167) && !HasActiveState(114) && !HasActiveState(192);
  }
  if (slotKind >= 1 && slotKind <= 3) return !HasActiveState(167);
  return true;
}

tl_float32 MenuRefSpecialEffect::ProductOfRateA(const SpecialEffect* list) {
  // The first argument picks the rate, 0 for the one at 16 and 1 for the one at 20. A null list
  // gives the neutral factor 1.0.
  return list ? list->ProductOfRates16And20(0, false) : 1.0f;
}

tl_float32 MenuRefSpecialEffect::ProductOfRateB(const SpecialEffect* list) {
  return list ? list->ProductOfRates16And20(1, false) : 1.0f;
}

tl_float32 MenuRefSpecialEffect::GainRateProductA(const SpecialEffect* list) {
  return list ? list->ProductOfRates16And20(0, true) : 1.0f;
}

tl_float32 MenuRefSpecialEffect::GainRateProductB(const SpecialEffect* list) {
  return list ? list->ProductOfRates16And20(1, true) : 1.0f;
}

}  // namespace NS_ZARN
