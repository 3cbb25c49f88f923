/*
 * Derives character and item figures, such as load class, stamina, fall damage, soul cost and
 * stack limits, from stats, parameter rows and the tunable GameRule values. The functions are
 * free-standing, and several build on one another: the fall functions share one weight rate, and
 * both soul-cost functions read the same coefficients. The analog rules share the NoAnalogRules
 * switch, which makes them return a fixed neutral value before doing any work. A null
 * special-effect list counts as one without effects. Much of the arithmetic runs in double and is
 * narrowed by rule::F at the end, so moving a conversion can change results.
 */
#include "Source/GameRule/StatusRules.h"

#include <cmath>

#include "Source/GameRule/GameRule.h"
#include "Source/GameRule/MenuRefSpecialEffect.h"
#include "Source/GameRule/RuleLinks.h"
#include "Source/GameRule/RuleMath.h"
#include "Source/GameRule/SpecialEffect.h"
#include "Source/GameData/PlayerGameData.h"
#include "Source/Sys/GameMan/GameMan.h"

namespace NS_ZARN {


namespace {

constexpr tl_int32 kSoulLevelLimit = 792;
constexpr tl_int32 kCategoryProtector = 0x10000000;
constexpr tl_int32 kCategoryAccessory = 0x20000000;
constexpr tl_int32 kCategoryGoods = 0x40000000;

// Linear interpolation along five points and rates; the first band that holds x and
// spans a width answers. False when none does.
template <class P>
bool BandRate(const P (&points)[5], const tl_float32 (&rates)[5], double x, double& out) {
  for (tl_int32 i = 0; i < 4; ++i) {
    const double lo = points[i];
    const double hi = points[i + 1];
    // The width test skips bands of equal end points, which would divide by zero. A point shared
    // by two bands is answered by the lower one. Between points 10 and 20 with rates 0.2 and 0.6,
    // x = 15 gives 0.4.
    if (lo <= x && x <= hi && hi != lo) {
      out = rates[i] + (x - lo) * (static_cast<double>(rates[i + 1]) - rates[i]) / (hi - lo);
      return true;
    }
  }
  return false;
}

bool HasState(const SpecialEffect* list, tl_int32 kind) { return list && list->HasActiveState(kind); }

bool IsKind13Or14(const WeaponParamRef& w) {
  const tl_int32 kind = w.row.U8(226, 0);
  return w.row && (kind == 13 || kind == 14);
}

}  // namespace

// ---- equip load

tl_float32 CalcMaxEquipWeight(const PlayerParamRecord* record) {
  if (IsDbgMaxBaseEquipWeight()) GameRule::MinEquipWeight = 100000000.0f;
  // Without a record endurance counts as 0, which leaves MinEquipWeight as the whole allowance.
  const double endurance = record ? record->endurance : 0;
  return rule::F(endurance * GameRule::EquipWeightCorrectRate + GameRule::MinEquipWeight);
}

// Sorts the load from heaviest to lightest, so the order of the tests matters. The comparisons are
// strict: a ratio exactly on a limit stays in the lighter class, and a load equal to the maximum
// is not yet class 4. lightAsZero only changes the number given to the lightest class.
tl_int32 GetEquipLoadClass(tl_float32 weight, tl_float32 maxWeight, bool lightAsZero, bool forceOverload) {
  if (forceOverload) return 4;
  const tl_float32 r = rule::F(static_cast<double>(weight) / maxWeight);
  if (r > 1.0f) return 4;
  if (r > GameRule::HeavyLoadRatio) return 3;
  if (r > GameRule::LightLoadRatio) return 2;
  return lightAsZero ? 0 : 1;
}

// Tells how far the load has moved through its current band, from 0 to 1, starting again at each
// band. An overloaded character gets 0.
tl_float32 GetEquipLoadBandFraction(tl_float32 weight, tl_float32 maxWeight) {
  if (GameRule::NoAnalogRules) return 0.0f;
  const double r = rule::F(static_cast<double>(weight) / maxWeight);
  const double h = GameRule::HeavyLoadRatio;
  double f;
  if (r > 1.0) {
    f = 0.0;
  } else if (r > h) {
    // Stretches the span from HeavyLoadRatio to 1.0 over 0 to 1. With a ratio limit of 0.5, a load
    // of 0.75 gives 0.5.
    f = (r - h) / (1.0 - h);
  } else if (r > GameRule::LightLoadRatio) {
    const double k = 1.0 - (h + 0.25);
    f = (r - k) / k;
  } else {
    f = r * 4.0;
  }
  return rule::F(rule::Clamp(f, 0.0, 1.0));
}

// ---- the analog rules

tl_float32 CalcAnalogLoadSpeedRate(tl_float32 weightScale, tl_float32 weight) {
  if (GameRule::NoAnalogRules) return 1.0f;
  // A scale of 0 or below means no scaling, not a base weight of zero.
  const double b = weightScale > 0.0f ? static_cast<double>(GameRule::BaseEquipWeight) * weightScale
                                      : static_cast<double>(GameRule::BaseEquipWeight);
  double u = b > 0.0 ? weight / b : 0.0;
  if (u > 1.0) u = 1.0;
  // Loads under a tenth of the base count as nothing and keep full speed. Above that the rate
  // falls in a straight line to MinEquipWeightSpeedRate at the full base weight; with a minimum of
  // 0.6, half the base gives 0.8.
  if (u < 0.1) u = 0.0;
  return rule::F(rule::Clamp(1.0 - (1.0 - GameRule::MinEquipWeightSpeedRate) * u, 0.0, 1.0));
}

tl_float32 GetStepLoadSpeedRate(tl_float32 value, tl_float32 reference) {
  if (GameRule::NoAnalogRules) return 1.0f;
  const tl_float32 x = rule::F(static_cast<double>(value) / reference);
  if (x > 1.0f) return 0.6f;
  if (x == 0.5f) return 0.75f;
  if (x > 0.5f) return 0.85f;
  return 0.9f;
}

// Measures how far value exceeds reference: 150 against 100 gives 0.5, and double the reference or
// more gives 1. A reference of 0 or below returns early, ahead of the division.
tl_float32 CalcExcessRatio(tl_float32 reference, tl_float32 value) {
  if (GameRule::NoAnalogRules || reference <= 0.0f) return 0.0f;
  return rule::F(rule::Clamp(static_cast<double>(value) / reference - 1.0, 0.0, 1.0));
}

tl_float32 CalcAnalogStatDifference(tl_int32 a, tl_int32 b) {
  if (GameRule::NoAnalogRules) return 0.0f;
  // Only a lead of a over b counts; a deficit becomes 0. The lead is capped at AnalogStatSpan
  // before it is divided by 40, so 30 against 10 gives 0.5 if the span is at least 20.
  const double d = rule::Clamp(static_cast<double>(a) - b, 0.0, GameRule::AnalogStatSpan);
  return rule::F(rule::Clamp(d / 40.0, 0.0, 1.0));
}

tl_float32 DrawHeadshotBlendRate(SimpleRandom& random) {
  if (GameRule::NoAnalogRules) return 0.0f;
  const double minimum = GameRule::MinHeadshotBlendRate;
  // The number of hundredths from the minimum up to 1.0, both ends included. A minimum of 0.5
  // gives 51, so the remainder runs from 0 to 50 and the blend from 0.5 to 1.0.
  const tl_int32 m = rule::TruncToInt(101.0 - minimum * 100.0);
  // Drawn before m is tested, so the generator advances even when the draw adds nothing. Moving
  // this would shift the later numbers of the sequence.
  const tl_uint32 v = random.Next();
  // A minimum edited above 1.0 leaves no span to draw in: the draw adds nothing.
  const double step = m > 0 ? static_cast<double>(v % static_cast<tl_uint32>(m)) / 100.0 : 0.0;
  double blend = minimum + step;
  if (blend < minimum) blend = minimum;
  if (blend > 1.0) blend = 1.0;
  return rule::F(blend);
}

tl_float32 DrawHeadshotBlendRate() {
  GameMan* man = GameMan::GetInstance();
  // Without a GameMan there is no generator to draw from, so the minimum stands in for the result.
  if (!man) return GameRule::NoAnalogRules ? 0.0f : GameRule::MinHeadshotBlendRate;
  return DrawHeadshotBlendRate(man->simpleRandom);
}

tl_float32 CalcDamageRatioBlend(tl_float32 damageRatio, tl_uint8 chainCount) {
  if (GameRule::NoAnalogRules) return 0.0f;
  // Each further hit in the chain multiplies the blend by HitChainRate again: a rate of 0.5 and a
  // count of 2 leave a quarter.
  const double g = chainCount == 0 ? 1.0 : std::pow(static_cast<double>(GameRule::HitChainRate), chainCount);
  double e = static_cast<double>(damageRatio) / GameRule::AnimBlendMaxDamageRate;
  if (g > 0.0) e *= g;
  e = rule::Clamp(e, 0.0, 1.0);
  // Blends too small to matter are dropped to 0, so a nonzero result is at least MinCutBlendRate.
  if (e < GameRule::MinCutBlendRate) return 0.0f;
  return rule::F(e);
}

// ---- stamina and MP

tl_int32 CalcStatCurveInt(tl_int32 endurance) {
  const tl_int32 low = rule::TruncToInt(GameRule::MaxSpMin);
  const tl_int32 high = rule::TruncToInt(GameRule::MaxSpLimit);
  // Returns before the power below, which has no real result for a negative base and a fractional
  // exponent.
  if (endurance <= 0) return low;
  // A power curve from MaxSpMin at endurance 0 to MaxSpLimit at MaxSpLimitEndurance. With 80, 160,
  // a limit endurance of 40 and exponent 1, endurance 20 gives 120. The added 0.5 rounds to the
  // nearest whole, and the clamps hold higher endurance at the limit.
  const double v = std::pow(static_cast<double>(endurance) / GameRule::MaxSpLimitEndurance,
                            static_cast<double>(GameRule::MaxSpCurveExponent)) *
                       (static_cast<double>(GameRule::MaxSpLimit) - GameRule::MaxSpMin) +
                   GameRule::MaxSpMin;
  tl_int32 n = rule::TruncToInt(v + 0.5);
  if (n < low) n = low;
  if (n > high) n = high;
  return n;
}

tl_float32 CalcMpRecoverAmount(tl_int32 current, tl_int32 maximum, tl_float32 rate) {
  const double r = rule::Clamp(rate, 0.0, 100.0);
  const double init = GameRule::InitMpRecoverRate;
  // Besides meaning no recovery, these cases would divide by zero below: maximum, r and init are
  // all divisors.
  if (maximum <= 0 || r == 0.0 || init == 0.0) return 0.0f;
  const double p = static_cast<double>(current) / maximum * 100.0;
  if (p >= 100.0) return 0.0f;
  const double q = rule::Clamp(p, 0.0, 100.0);
  // Blends the recovered percentage between two rates as MP fills up. With a positive
  // MpRecoverAlpha1, k * r equals MpRecoverAlpha2 at empty, lies midway between that and r when q
  // equals init, and nears r beyond it. So with MpRecoverAlpha2 at 30 and a maximum of 200, an
  // empty bar recovers 60.
  const double k = 1.0 + (GameRule::MpRecoverAlpha2 / r - 1.0) /
                             (1.0 + std::pow(q / init, static_cast<double>(GameRule::MpRecoverAlpha1)));
  return rule::F((k * r + q) / 100.0 * maximum - current);
}

tl_float32 CalcStatBandRate(const PlayerParamRecord* record) {
  const tl_int32 dexterity = rule::StatsOf(record).dexterity;
  if (dexterity < 0 || dexterity > 99) return 0.0f;
  double rate = 0.0;
  if (!BandRate(GameRule::StatBands.stats, GameRule::StatBands.rates, dexterity, rate)) return 0.0f;
  return rule::F(rate);
}

// ---- falling

tl_float32 CalcFallWeightRate(const PlayerGameData* data) {
  if (!data) return 0.0f;
  const double w = GetRuleGameDataLink().GetEquipWeight(data);
  const double reference = GameRule::FallReferenceWeight;
  // The percentage of the reference weight still free, held to 1 at least: 30 carried against 120
  // gives 75. Too much weight or an unusable reference gives 1.
  const double u = w > reference || reference <= 0.0 ? 1.0 : rule::Clamp((1.0 - w / reference) * 100.0, 1.0, 100.0);
  double rate = 0.0;
  if (!BandRate(GameRule::FallWeightBands.weights, GameRule::FallWeightBands.rates, u, rate)) return 0.0f;
  return rule::F(rate);
}

tl_float32 CalcFallDamageCutPercent(const PlayerGameData* data, const SpecialEffect* list) {
  // State 47 replaces the weight rate with 0, which makes the cut a full 100 percent. A rate of
  // 0.3 would give 70.
  const double rate = HasState(list, 47) ? 0.0 : CalcFallWeightRate(data);
  return rule::F((1.0 - rate) * 100.0);
}

// Falls under 5 do nothing and falls from 20 up return 1.0 whatever the weight. Between them the
// ratio grows with the square of the height, so a fall of 10 gives a quarter of the weight rate.
tl_float32 CalcFallDamageRatio(const PlayerGameData* data, tl_float32 height) {
  if (height < 5.0f) return 0.0f;
  if (height >= 20.0f) return 1.0f;
  const double h = height / 20.0;
  return rule::F(h * h * CalcFallWeightRate(data));
}

tl_float32 CalcNpcFallDamageRatio(const ParamRowRef& npc, tl_float32 height) {
  if (height < 5.0f) return 0.0f;
  if (height >= 20.0f) return 1.0f;
  const double cut = npc.row.U8(288, 0);
  // The row's cut is a percentage taken off the result: at height 15 the power is 1, so a cut of
  // 20 gives 0.8. From 20 up the cut no longer counts.
  return rule::F((100.0 - cut) * 0.01 * std::pow(height / 15.0, 1.8));
}

// ---- item discovery, magic slots, levels

tl_float32 CalcItemDiscoveryRate(const SpecialEffect* list, tl_float32 discovery) {
  const double b = HasState(list, 66) ? static_cast<double>(GameRule::SpEffectDiscoveryBonus) : 0.0;
  const double x = discovery;
  if (x < 1.0) return rule::F(1.0 + b);
  // The pieces meet at 1.8 for discovery 5 and 2.1 for 10, but the rate jumps from 1.0 to 1.5 at
  // 1. Discovery 3 gives 1.65. The float constants are widened on purpose of matching precision;
  // double literals would change the last digits.
  if (x < 5.0) return rule::F(1.5 + (x - 1.0) * static_cast<double>(0.075f) + b);
  if (x < 10.0) return rule::F(1.8 + (x - 5.0) * static_cast<double>(0.06f) + b);
  return rule::F(static_cast<double>(2.1f) + b);
}

tl_int32 GetItemDiscoveryPercent(const SpecialEffect* list, tl_float32 discovery) {
  const double rate = CalcItemDiscoveryRate(list, discovery);
  // Truncating to tenths of a percent before rounding up absorbs float noise. Discovery 3 without
  // a bonus is stored slightly under 1.65, becomes 1649, then 164.9, and is shown as 165.
  return rule::TruncToInt(std::ceil(rule::TruncToInt(rate * 1000.0) / 10.0));
}

tl_int32 GetMagicSlotCount(const PlayerParamRecord* record, const SpecialEffect* list) {
  static const tl_int32 kLimits[10] = {9, 11, 13, 15, 18, 22, 27, 33, 40, 49};
  const tl_int32 willpower = rule::StatsOf(record).willpower;
  tl_int32 slots = 10;
  for (tl_int32 i = 0; i < 10; ++i) {
    // The index of the first limit not exceeded is the slot count: willpower 9 gives 0, 20 gives
    // 5, and 50 or more passes all limits and keeps 10.
    if (willpower <= kLimits[i]) {
      slots = i;
      break;
    }
  }
  return list ? slots + list->SumRow322() : slots;
}

tl_int32 CalcSoulLevel(tl_int32 classIndex, tl_int32 statSum) {
  CharaInitParamRef ref;
  ref.Set(2000 + classIndex);
  // Without a class row there is nothing to subtract, so the stat sum is returned as it came,
  // without the clamps below.
  if (!ref.row) return statSum;
  static const tl_uint32 kBaseStats[8] = {194, 195, 196, 197, 198, 199, 200, 203};
  const tl_int64 base = ref.row.S16(192, 0);
  tl_int64 level = base + statSum;
  // Each point above the class's starting stats is worth one level. A class starting at level 5
  // with stats totalling 80 reaches level 15 at a sum of 90. The result never falls below the
  // starting level unless the cap itself is lower.
  for (tl_uint32 at : kBaseStats) level -= ref.row.U8(at, 0);
  if (level < base) level = base;
  if (level > kSoulLevelLimit) level = kSoulLevelLimit;
  return static_cast<tl_int32>(level);
}

namespace {

// The four soul-cost coefficients of correction graph 200 (bytes 60, 64, 68, 72), all 0
// without the table or the row.
struct LevelCostCoefficients {
  tl_float32 square = 0.0f, base = 0.0f, slope = 0.0f, knee = 0.0f;
};

LevelCostCoefficients ReadLevelCostCoefficients() {
  ParamRowRef ref;
  SoloSetRowRef(ref, kSoloCalcCorrectGraph, 200);
  // The values fill the struct by position, so this order must follow the order of its fields.
  return {ref.row.F32(60, 0.0f), ref.row.F32(64, 0.0f), ref.row.F32(68, 0.0f), ref.row.F32(72, 0.0f)};
}

}  // namespace

tl_int32 CalcLevelUpCost(tl_int32 soulLevel) {
  const LevelCostCoefficients k = ReadLevelCostCoefficients();
  const double square = k.square;
  const double base = k.base;
  const double slope = k.slope;
  const double knee = k.knee;
  const double t = static_cast<double>(soulLevel) + 80.0;
  // The slope only acts on the part of t above the knee. At level 20, t is 100; with a knee of 92,
  // square 0.1, slope 0.02 and base 1, d is 8 and the cost is 1 + 10000 * 0.26 = 2601.
  const double d = t - knee > 0.0 ? t - knee : 0.0;
  return rule::TruncToInt(std::floor(base + t * t * (square + slope * d) + 0.5));
}

// The formula of CalcLevelUpCost worked in float throughout. Large costs can round differently
// between the two, so they are not interchangeable.
tl_int32 CalcSoulCostForLevel(tl_int32 level) {
  const LevelCostCoefficients coefficients = ReadLevelCostCoefficients();
  const tl_float32 a = coefficients.square;
  const tl_float32 b = coefficients.base;
  const tl_float32 c = coefficients.slope;
  const tl_float32 knee = coefficients.knee;
  const tl_float32 x = static_cast<tl_float32>(level) + 80.0f;
  const tl_float32 d = x - knee > 0.0f ? x - knee : 0.0f;
  const tl_float32 k = c * d + a;
  const tl_float32 cost = b + k * (x * x) + 0.5f;
  return rule::TruncToInt(cost);
}

// ---- special-effect rate products

tl_float32 ScaleByRateProduct(const SpecialEffect* list, tl_int32 value, RateProduct which) {
  // A null list leaves the product at 1.0, which returns the value unscaled.
  double product = 1.0;
  if (list) {
    switch (which) {
      case RateProduct::kRateA:
        product = MenuRefSpecialEffect::ProductOfRateA(list);
        break;
      case RateProduct::kRateB:
        product = MenuRefSpecialEffect::ProductOfRateB(list);
        break;
      case RateProduct::kCycleScaled:
        product = list->GetCycleScaledRateProduct();
        break;
    }
  }
  return rule::F(value * product);
}

// ---- item ids

tl_int32 ApplyItemLevelToId(tl_uint8 level, tl_int32 itemId, tl_int32 idKind, tl_int32 level2) {
  // The division clears the last two digits to make room for the level: item 12345 at level 7
  // becomes 12307. Kind 9 does the same with the second level.
  if (idKind == 8) return itemId / 100 * 100 + level;
  if (idKind == 9) return itemId / 100 * 100 + level2;
  return itemId;
}

tl_int32 MapKindByIndexTable(tl_int32 idKind, tl_int32 index) {
  static const tl_uint8 kTable[15] = {0, 1, 1, 1, 1, 0, 0, 0, 0, 0, 1, 1, 1, 0, 0};
  if (idKind == 8 || idKind == 9) idKind = 1;
  if (idKind != 1) return idKind;
  const tl_uint32 i = static_cast<tl_uint32>(index);
  // The unsigned cast turns a negative index into a huge one, so it lands on the last cell along
  // with those past the end and yields 1. Indices 1 to 4 and 10 to 12 yield 10.
  return kTable[i < 14u ? i : 14u] != 0 ? 10 : 1;
}

bool ItemHasCategoryFlag(tl_int32 itemId, tl_int32 category) {
  switch (category) {
    case 0:
      return rule::WeaponRef(itemId).row.Bit(259, 7, false);
    case kCategoryProtector:
      return rule::ProtectorRef(itemId).row.Bit(216, 0, false);
    case kCategoryAccessory:
      return EquipParamAccessoryRef(itemId).row.Bit(60, 0, false);
    case kCategoryGoods:
      return GoodsParamRef(itemId).row.Bit(69, 4, false);
    default:
      return false;
  }
}

tl_int32 GetItemMaxCount(tl_int32 itemId, tl_int32 category) {
  switch (category) {
    case 0:
      return IsKind13Or14(rule::WeaponRef(itemId)) ? 999 : 1;
    case kCategoryProtector:
    case kCategoryAccessory:
      return 1;
    case kCategoryGoods: {
      const tl_int32 count = GoodsParamRef(itemId).row.S16(54, 0);
      // A count of 0 or below, including the default for a missing value, falls back to 99.
      return count > 0 ? count : 99;
    }
    default:
      return 0;
  }
}

bool IsGoodsOrKind13Or14WeaponId(tl_int32 itemId, tl_int32 weaponId) {
  // Compared as unsigned so that a negative id such as -1 falls in the high range and is rejected
  // by the second test.
  const tl_uint32 id = static_cast<tl_uint32>(itemId);
  if (id >= 0x40000000u && id <= 0x4FFFFFFFu) return true;
  if (id >= 0x10000000u) return false;
  // itemId only decides the range; the row that is tested comes from weaponId.
  return IsKind13Or14(rule::WeaponRef(weaponId));
}

tl_float32 CalcWeaponRangeRate(tl_int32 weaponId, tl_float32 base, tl_float32 addend) {
  if (weaponId <= 0) return base;
  const WeaponParamRef w = rule::WeaponRef(weaponId);
  // The row holds a percentage offset from normal: -20 gives 0.8, and with an addend of 0.1 a base
  // of 10 becomes 9. An id of 0 or below skips the addend as well, while a missing row still gets
  // it.
  const double rate = w.row ? (w.row.S16(222, 0) + 100) * 0.01 : 1.0;
  return rule::F((rate + addend) * base);
}

// Each category keeps its sort id at its own row offset; an unknown category gives -1.
tl_int32 GetItemSortId(tl_int32 itemId, tl_int32 category) {
  switch (category) {
    case 0:
      return rule::WeaponRef(itemId).row.S32(28, -1);
    case kCategoryProtector:
      return rule::ProtectorRef(itemId).row.S32(28, -1);
    case kCategoryAccessory:
      return EquipParamAccessoryRef(itemId).row.S32(20, -1);
    case kCategoryGoods:
      return GoodsParamRef(itemId).row.S32(16, -1);
    default:
      return -1;
  }
}

}  // namespace NS_ZARN
