#include "Source/Menu/InGame/Equip/ZarnMenuPcParam.h"

#include <cmath>

#include "Source/GameData/PlayerGameData.h"

namespace NS_ZARN {

ZarnMenuPcParam::ZarnMenuPcParam() { Reset(); }

void ZarnMenuPcParam::Reset() {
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
  if (isUpdateRefParam != 0 || !player) return;
  ++fillCount;
  const PlayerParamRecord& p = player->param;
  const EquipGameData& equip = player->equipGameData;
  prevF[kHp] = static_cast<tl_float32>(p.Hp);
  prevF[kMaxHp] = static_cast<tl_float32>(p.MaxHp);
  prevF[kMp] = static_cast<tl_float32>(p.Mp);
  prevF[kMaxMp] = static_cast<tl_float32>(p.MaxMp);
  prevF[kMaxSp] = static_cast<tl_float32>(p.MaxSp);
  prevF[kEquipWeightF] = equipWeightOverride >= 0.0f ? equipWeightOverride : equip.GetEquipWeight();
  prevF[kInvenWeight] = equip.SumInventoryItemValues();
  prevF[kSkill0] = static_cast<tl_float32>(equip.GetRingId(0));
  prevF[kSkill1] = static_cast<tl_float32>(equip.GetRingId(1));
  soul = p.Soul;
  prevI[kSoul] = p.Soul;
  isUpdateRefParam = 1;
}

void ZarnMenuPcParam::ComputeAfterEquipWeight(tl_float32 newWeight) {
  const tl_float32 w = (isPrevEquipOverLap != 0 || isNotAbleEquip != 0) ? 0.0f : newWeight;
  const tl_float32 d = w - prevWeight;
  const tl_float32 prev = prevF[kEquipWeightF];
  afterF[kEquipWeightF] = std::fabs(d) < kWeightEpsilon ? prev : prev + d;
}

tl_float32 MenuDiscoveryRate(tl_float32 heroic, bool bonusState) {
  const tl_float64 h = heroic;
  tl_float64 rate = 1.0;
  if (h >= 10.0) {
    rate = 2.1;
  } else if (h >= 5.0) {
    rate = 1.8 + (h - 5.0) * 0.06;
  } else if (h >= 1.0) {
    rate = 1.5 + (h - 1.0) * 0.075;
  }
  if (bonusState) rate += 2.0;
  return static_cast<tl_float32>(rate);
}

tl_int32 MenuDiscoveryPercent(tl_float32 rate) {
  const tl_float64 permille = std::trunc(static_cast<tl_float64>(rate) * 1000.0);
  return static_cast<tl_int32>(std::ceil(permille / 10.0));
}

tl_int32 MenuConsumeMagicQuantity(bool cheapState, bool dearState) {
  if (cheapState == dearState) return 3;
  return cheapState ? 2 : 6;
}

ZarnMenuPcParam& GetMenuPcParam() {
  static ZarnMenuPcParam* const record = new ZarnMenuPcParam();
  return *record;
}

}  // namespace NS_ZARN
