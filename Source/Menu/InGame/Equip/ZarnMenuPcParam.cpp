/*
 * Computes the player values an equip menu compares before and after a change of equipment.
 * FillPrev takes one snapshot of the current state and then does nothing until Reset reopens it.
 * ComputeProtectorBlock serves that snapshot and can also work out the same block with one
 * protector exchanged, while ComputeAfterEquipWeight derives the new weight from the snapshot's.
 * GetMenuPcParam hands out one shared record.
 */
#include "Source/Menu/InGame/Equip/ZarnMenuPcParam.h"

#include <cmath>

#include "Source/Game/Rule/DamageRules.h"
#include "Source/Game/Rule/GameRule.h"
#include "Source/Game/Rule/SpecialEffect.h"
#include "Source/Game/Rule/StatusRules.h"
#include "Source/GameData/EquipInventoryData.h"
#include "Source/GameData/PlayerGameData.h"

namespace NS_ZARN {

ZarnMenuPcParam::ZarnMenuPcParam() { Reset(); }

void ZarnMenuPcParam::Reset() {
  ++resetCount;
  // -1 marks a value as not filled in yet.
  for (tl_float32& v : prevF) v = -1.0f;
  for (tl_float32& v : afterF) v = -1.0f;
  for (tl_int32& v : prevI) v = -1;
  for (tl_int32& v : afterI) v = -1;
  soul = 0;
  isUpdateRefParam = 0;
  isUpdateCompareParam = 0;
  isPrevEquipOverLap = 0;
  isNotAbleEquip = 0;
  prevWeight = 0.0f;
}

void ZarnMenuPcParam::FillPrev(const PlayerGameData* player, tl_float32 equipWeightOverride) {
  // A null player leaves the flag at 0, so a later call can still fill the record.
  if (isUpdateRefParam != 0 || !player) return;
  ++fillCount;
  const PlayerParamRecord& p = player->param;
  const EquipGameData& equip = player->equipGameData;
  prevF[kHp] = static_cast<tl_float32>(p.Hp);
  prevF[kMaxHp] = static_cast<tl_float32>(p.MaxHp);
  prevF[kMp] = static_cast<tl_float32>(p.Mp);
  prevF[kMaxMp] = static_cast<tl_float32>(p.MaxMp);
  prevF[kMaxSp] = static_cast<tl_float32>(p.MaxSp);
  // Any negative override means the weight is taken from the equipment; 0 counts as a real
  // override.
  prevF[kEquipWeightF] = equipWeightOverride >= 0.0f ? equipWeightOverride : equip.GetEquipWeight();
  prevF[kInvenWeight] = equip.SumInventoryItemValues();
  prevF[kSkill0] = static_cast<tl_float32>(equip.GetRingId(0));
  prevF[kSkill1] = static_cast<tl_float32>(equip.GetRingId(1));
  soul = p.Soul;
  prevI[kSoul] = p.Soul;
  // Slot -1 matches none of the protector slots, so the block describes what is worn now, without
  // special effects.
  ComputeProtectorBlock(prevI, *player, -1, -1, 0, nullptr);
  // The defences the player would have wearing no protector.
  const tl_int32 none[4] = {-1, -1, -1, -1};
  const tl_float32 full[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  const ElementValues bare = CalcProtectorDefenseTotals(&p, none, full, 4, nullptr);
  defBaseDefault = static_cast<tl_int32>(bare.v[0]);
  defMagicDefault = static_cast<tl_int32>(bare.v[1]);
  defFireDefault = static_cast<tl_int32>(bare.v[2]);
  defThunderDefault = static_cast<tl_int32>(bare.v[3]);
  isUpdateRefParam = 1;
}

namespace {

// The durability factor of an item: full above the wear threshold of its maximum, the
// medium rate above none left, the large rate at none; full without a maximum.
tl_float32 MenuDurabilityFactor(tl_int32 itemId, tl_int32 durability) {
  const tl_int32 max = GetItemMaxDurability(itemId, kItemProtector);
  // Also keeps the division below from dividing by zero.
  if (max <= 0) return 1.0f;
  const tl_float32 r = static_cast<tl_float32>(durability) / static_cast<tl_float32>(max);
  // The comparison is strict: a ratio exactly at the threshold already gets the medium rate.
  if (r > GameRule::DurabilityWearThreshold) return GameRule::DurabilityAtkRateSmall;
  return r > 0.0f ? GameRule::DurabilityAtkRateMedium : GameRule::DurabilityAtkRateLarge;
}

// Cuts toward zero rather than rounding: 57.9 becomes 57.
tl_int32 Trunc(tl_float32 v) { return static_cast<tl_int32>(v); }

}  // namespace

// Works on the worn protectors in slots 8 to 11, with the item in the given slot replaced by
// itemId and its durability. Slot 9, for example, changes ids[1] and factors[1] alone, and a slot
// outside 8 to 11 replaces nothing. The player is only read, so a trial change leaves the
// equipment as it is.
void ZarnMenuPcParam::ComputeProtectorBlock(tl_int32 (&block)[kIntCount], const PlayerGameData& player,
                                            tl_int32 slot, tl_int32 itemId, tl_int32 durability,
                                            const SpecialEffect* effects) const {
  const EquipGameData& equip = player.equipGameData;
  tl_int32 ids[4];
  tl_float32 factors[4];
  for (tl_int32 k = 0; k < 4; ++k) {
    const tl_int32 s = 8 + k;
    tl_int32 id = equip.GetSlotItemId(s);
    tl_int32 d = equip.GetSlotItemDurability(s);
    if (s == slot) {
      id = itemId;
      d = durability;
    }
    ids[k] = id;
    factors[k] = MenuDurabilityFactor(id, d);
  }
  const PlayerParamRecord* record = &player.param;
  // Selector 4 yields four element values in one call; selectors 1 to 3 below are each read from
  // element 0 alone, hence the separate calls.
  const ElementValues byElement = CalcProtectorDefenseTotals(record, ids, factors, 4, effects);
  block[kDefBase] = Trunc(byElement.v[0]);
  block[kDefMagic] = Trunc(byElement.v[1]);
  block[kDefFire] = Trunc(byElement.v[2]);
  block[kDefThunder] = Trunc(byElement.v[3]);
  block[kDefSlash] = Trunc(CalcProtectorDefenseTotals(record, ids, factors, 1, effects).v[0]);
  block[kDefBlow] = Trunc(CalcProtectorDefenseTotals(record, ids, factors, 2, effects).v[0]);
  block[kDefThrust] = Trunc(CalcProtectorDefenseTotals(record, ids, factors, 3, effects).v[0]);
  block[kPoisonTolerance] = Trunc(CalcStatCorrectedValues(0, record, ids, factors, effects));
  block[kEpidemicTolerance] = Trunc(CalcStatCorrectedValues(1, record, ids, factors, effects));
  block[kHemorrhageTolerance] = Trunc(CalcStatCorrectedValues(2, record, ids, factors, effects));
  block[kCurseTolerance] = Trunc(CalcStatCorrectedValues(3, record, ids, factors, effects));
  const tl_float32 sa = CalcProtectorSaToughnessTotal(ids, factors) +
                        static_cast<tl_float32>(effects ? effects->SumState155Value() : 0);
  block[kSaTolerance] = Trunc(sa);
  block[kLuck] = GetItemDiscoveryPercent(effects, static_cast<tl_float32>(player.param.humanity));
  block[kConsumeMagicQuantity] = MenuConsumeMagicQuantity(effects && effects->HasActiveState(kEffectStateCheapMagic),
                                                          effects && effects->HasActiveState(kEffectStateDearMagic));
  block[kMagicSlotSize] = GetMagicSlotCount(record, effects);
}

// Swaps the weight of one item inside the total, so prevWeight and the snapshot weight must be set
// before. With a total of 40, an old item of 5 and a new one of 8, the result is 40 + 3 = 43. If
// either flag is set the new item counts as 0, giving 35.
void ZarnMenuPcParam::ComputeAfterEquipWeight(tl_float32 newWeight) {
  const tl_float32 w = (isPrevEquipOverLap != 0 || isNotAbleEquip != 0) ? 0.0f : newWeight;
  const tl_float32 d = w - prevWeight;
  const tl_float32 prev = prevF[kEquipWeightF];
  // A difference below the epsilon returns the old total exactly, so rounding noise does not show
  // up as a change.
  afterF[kEquipWeightF] = std::fabs(d) < kWeightEpsilon ? prev : prev + d;
}

tl_int32 MenuConsumeMagicQuantity(bool cheapState, bool dearState) {
  // Both states together cancel out and cost the same as neither.
  if (cheapState == dearState) return 3;
  return cheapState ? 2 : 6;
}

ZarnMenuPcParam& GetMenuPcParam() {
  // Built on the first call and never deleted, so references to it stay valid until the program
  // ends.
  static ZarnMenuPcParam* const record = new ZarnMenuPcParam();
  return *record;
}

}  // namespace NS_ZARN
