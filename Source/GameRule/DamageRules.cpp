/*
 * Turns attack and defence values into damage, and builds the defences and guard rates that go
 * into it. Values travel as four elements in the order physical, magic, fire, lightning, and only
 * the physical one is adjusted by the hit's physical kind. Defences start from stats, protector
 * rows or an NPC row, and the special-effect list's rates and addends come last. CalcTotalDamage
 * then cuts each element by its own defence before summing. Nothing is kept between calls, and
 * intermediate results are rounded to float at fixed places, so regrouping a formula can change
 * its result.
 */
#include "Source/GameRule/DamageRules.h"

#include "Source/GameRule/AttackRules.h"
#include "Source/GameRule/GameRule.h"
#include "Source/GameRule/RuleLinks.h"
#include "Source/GameRule/RuleMath.h"
#include "Source/GameRule/SpecialEffect.h"

namespace NS_ZARN {


namespace {

// The list's defence rates and addends by element (1.0 and 0 without a list).
struct DefenseModifiers {
  // These neutral values make rate * x + addend return x, so callers apply the formula without
  // testing for a list.
  double rate[4] = {1.0, 1.0, 1.0, 1.0};
  double addend[4] = {};
};

DefenseModifiers DefenseModifiersOf(const SpecialEffect* list) {
  DefenseModifiers m;
  if (!list) return m;
  SpecialEffectPair pairs[4];
  list->GetDefenseModifiers(pairs);
  // The first two pairs hold the rates and the last two the addends, each unpacked in element
  // order.
  const tl_float32 rates[4] = {pairs[0].first, pairs[0].second, pairs[1].first, pairs[1].second};
  const tl_float32 addends[4] = {pairs[2].first, pairs[2].second, pairs[3].first, pairs[3].second};
  for (tl_int32 e = 0; e < 4; ++e) {
    m.rate[e] = rates[e];
    m.addend[e] = addends[e];
  }
  return m;
}

// The graph's value at a stat, rounded half up to an integer.
tl_int32 GraphRounded(tl_int32 graphId, tl_float32 stat) {
  return rule::TruncToInt(static_cast<double>(CalcCorrectGraph::Evaluate(graphId, stat)) + 0.5);
}

// The percentage adjustment of physical kinds 1..3 at three consecutive fields of a
// width (1 for other kinds or without a row).
double KindAdjustS16(const SoloRow& row, tl_uint32 first, tl_int32 kind) {
  if (!row || kind < 1 || kind > 3) return 1.0;
  // The field is a signed percentage: -10 gives 0.9 and 20 gives 1.2. Kind 3 reads the field 4
  // bytes after the first.
  return (row.S16(first + 2 * static_cast<tl_uint32>(kind - 1), 0) + 100) * 0.01;
}

}  // namespace

// The first half of the curve holds four cut percentages, the second half the attack/defence
// ratios where they apply. Between ratios the cut follows parabolas that meet at the inner points.
// Were c0 90, c1 70, r0 0 and r1 1, a ratio of 0.5 would give 90 - 20 * 0.25 = 85, so 15% of the
// attack remains.
tl_float32 CalcDefenseCutDamage(tl_float32 attack, tl_float32 defense) {
  const tl_float32* curve = GameRule::DefenseCutCurve;
  const double c0 = curve[0], c1 = curve[1], c2 = curve[2], c3 = curve[3];
  const double r0 = curve[4], r1 = curve[5], r2 = curve[6], r3 = curve[7];
  auto k = [](double cutA, double cutB, double ratioA, double ratioB) {
    // Scales a parabola with its vertex at B so that it passes through A. Equal ratios would
    // divide by zero; 0 leaves the vertex's cut.
    return ratioA == ratioB ? 0.0 : (cutA - cutB) / ((ratioA - ratioB) * (ratioA - ratioB));
  };
  // Without positive defence there is no ratio to form, so the last threshold stands in for it.
  const double f = defense <= 0.0f ? r3 : static_cast<double>(rule::F(static_cast<double>(attack) / defense));
  double v;
  if (f <= r0) {
    v = c0;
  } else if (f < r1) {
    v = c0 + k(c1, c0, r1, r0) * (f - r0) * (f - r0);
  } else if (f <= r2) {
    // This segment has its vertex at r2 and the one before at r0, so both reach c1 at r1 and the
    // cut does not jump there.
    v = c2 + k(c1, c2, r1, r2) * (f - r2) * (f - r2);
  } else if (f < r3) {
    v = c3 + k(c2, c3, r2, r3) * (f - r3) * (f - r3);
  } else {
    v = c3;
  }
  return rule::F(attack * (1.0 - rule::F(v) / 100.0));
}

tl_float32 CalcTotalDamage(bool firstKind, bool secondKind, tl_float32& fireOut, const ElementValues& attack,
                           const ElementValues& defense, const ElementValues (&multipliers)[4], bool extra,
                           tl_float32 rateOverride) {
  double d[4];
  for (tl_int32 e = 0; e < 4; ++e) {
    double v = CalcDefenseCutDamage(attack.v[e], defense.v[e]);
    for (const ElementValues& group : multipliers) v *= group.v[e];
    // Clamping per element keeps a negative one from reducing the others in the sum.
    d[e] = v < 0.0 ? 0.0 : rule::F(v);
  }
  const double m = extra ? GameRule::ExtraDamageRate : 1.0;
  double n = 1.0;
  if (firstKind || secondKind) {
    // An override counts only when a kind is set, and 0 is a valid one; a negative value selects
    // the default, where firstKind wins over secondKind.
    n = rateOverride >= 0.0f ? rateOverride : (firstKind ? GameRule::HitKindRateA : 0.8);
  }
  // Fire's share of the total, under the same rates. Element damages 50, 0, 20, 0 with m 1 and n
  // 0.8 give 16 here and a total of 56.
  fireOut = rule::F(d[2] * m * n);
  const double total = (d[0] + d[1] + d[2] + d[3]) * m * n;
  return total < 0.0 ? 0.0f : rule::F(total);
}

ElementValues CalcGrowthDefensePoints(const PlayerParamRecord* record) {
  const PlayerParamRecord s = rule::StatsOf(record);
  // Weight slots 0..7 and 9; slot 7 weighs humanity, Luck has no slot.
  const tl_int32 stats[9] = {s.vitality, s.willpower, s.endurance, s.strength, s.dexterity,
                             s.magic,    s.faith,     s.humanity,  s.durability};
  const tl_int32 slots[9] = {0, 1, 2, 3, 4, 5, 6, 7, 9};
  ElementValues out;
  for (tl_int32 e = 0; e < 4; ++e) {
    tl_float32 sum = 0.0f;
    for (tl_int32 i = 0; i < 9; ++i) {
      // Each product and each partial sum is rounded to float, so the order of the slots can
      // affect the last bits.
      sum = rule::F(static_cast<double>(sum) + rule::F(static_cast<double>(GameRule::GrowthDefenseWeights[e][slots[i]]) * stats[i]));
    }
    out.v[e] = sum;
  }
  return out;
}

ElementValues CalcGrowthDefense(const PlayerParamRecord* record) {
  const ElementValues points = CalcGrowthDefensePoints(record);
  ElementValues out;
  // The weighted points are not defence yet; graph 102 maps them, and an output of 37.5 becomes
  // 38.
  for (tl_int32 e = 0; e < 4; ++e) out.v[e] = static_cast<tl_float32>(GraphRounded(102, points.v[e]));
  return out;
}

ElementValues CalcGrowthDefenseWithEffects(const PlayerParamRecord* record, const SpecialEffect* list) {
  const ElementValues base = CalcGrowthDefense(record);
  const DefenseModifiers m = DefenseModifiersOf(list);
  ElementValues out;
  // The addend is not scaled by the rate: base 38, rate 1.5 and addend 5 give 62.
  for (tl_int32 e = 0; e < 4; ++e) out.v[e] = rule::F(base.v[e] * m.rate[e] + m.addend[e]);
  return out;
}

ElementValues CalcProtectorDefense(tl_int32 protectorId, tl_float32 factor, tl_int32 kind) {
  const ProtectorParamRef p = rule::ProtectorRef(protectorId);
  ElementValues out;
  if (!p.row) return out;
  for (tl_int32 e = 0; e < 4; ++e) {
    const tl_uint32 i = static_cast<tl_uint32>(e);
    // The reinforcement rate is chosen per element, 4 bytes apart, and applied before the kind
    // adjustment and the caller's factor.
    const double scaled = rule::F(p.row.U16(178 + 2 * i, 0) * rule::ReinforceRate(p, 4 * i));
    const double j = e == 0 ? KindAdjustS16(p.row, 186, kind) : 1.0;
    out.v[e] = rule::F(j * scaled * factor);
  }
  return out;
}

ElementValues CalcProtectorDefenseTotals(const PlayerParamRecord* record, const tl_int32 (&protectorIds)[4],
                                         const tl_float32 (&factors)[4], tl_int32 kind, const SpecialEffect* list) {
  const ElementValues growth = CalcGrowthDefense(record);
  const DefenseModifiers m = DefenseModifiersOf(list);
  // Starts from the growth defence without effects, because the list acts once on the whole sum
  // below; starting from CalcGrowthDefenseWithEffects would apply it twice.
  ElementValues sum = growth;
  for (tl_int32 piece = 0; piece < 4; ++piece) {
    const ElementValues d = CalcProtectorDefense(protectorIds[piece], factors[piece], kind);
    for (tl_int32 e = 0; e < 4; ++e) sum.v[e] = rule::F(static_cast<double>(sum.v[e]) + d.v[e]);
  }
  ElementValues out;
  for (tl_int32 e = 0; e < 4; ++e) out.v[e] = rule::F(sum.v[e] * m.rate[e] + m.addend[e]);
  return out;
}

tl_float32 CalcProtectorSaToughnessTotal(const tl_int32 (&protectorIds)[4], const tl_float32 (&factors)[4]) {
  tl_float32 total = 0.0f;
  for (tl_int32 piece = 0; piece < 4; ++piece) {
    const ProtectorParamRef p = rule::ProtectorRef(protectorIds[piece]);
    total = rule::F(static_cast<double>(total) + rule::F(static_cast<double>(p.row.S16(174, 0)) * factors[piece]));
  }
  return total;
}

tl_float32 CalcStatCorrectedValues(tl_int32 kind, const PlayerParamRecord* record, const tl_int32 (&protectorIds)[4],
                                   const tl_float32 (&factors)[4], const SpecialEffect* list) {
  if (kind < 0 || kind > 3) return 0.0f;
  const tl_uint32 k = static_cast<tl_uint32>(kind);
  double pieces = 0.0;
  for (tl_int32 piece = 0; piece < 4; ++piece) {
    const ProtectorParamRef p = rule::ProtectorRef(protectorIds[piece]);
    // Unlike the stat part, the pieces are scaled by their reinforcement and the caller's factor.
    pieces = rule::F(pieces + rule::F(p.row.U16(192 + 2 * k, 0) * rule::ReinforceRate(p, 28 + 4 * k) * factors[piece]));
  }
  const PlayerParamRecord s = rule::StatsOf(record);
  // Kinds 0 and 1 share a stat but differ in their graphs, 110 and 111.
  const tl_int32 stat = kind <= 1 ? s.durability : (kind == 2 ? s.endurance : s.humanity);
  const tl_int32 base = GraphRounded(110 + kind, static_cast<tl_float32>(stat));
  const double rate = list ? list->ProductRow264To276(kind) : 1.0;
  // The list's rate covers only the stat part: rate 2, base 30 and pieces 12 give 72, not 84.
  return rule::F(rate * base + pieces);
}

namespace {

// The guard-break factor of the attack row a behaviour names.
double GuardBreakFactor(tl_int32 behaviorId, tl_int32 kind) {
  // A percentage on top of 1: 50 gives 1.5, and -100 gives 0, which cancels the guard in the
  // formulas below.
  return rule::AttackRowOfBehavior(behaviorId, kind).row.S16(102, 0) * 0.01 + 1.0;
}

}  // namespace

// Each output is the fraction of damage left after the guard. With a guard value of 80, a kind
// adjustment of 10 and all other rates 1, physical gives (100 - 88) * 0.01 = 0.12. Without a
// weapon row each output is 1.0, and the returned row lets the caller test for that.
SoloRow CalcGuardDamageRates(tl_int32 behaviorId, ElementValues& out, tl_int32 kind, tl_float32 rateB,
                             tl_int32 weaponId, tl_float32 rateD) {
  // The 1 goes to the behaviour lookup; the kind parameter only picks the physical adjustment
  // byte.
  const double m = GuardBreakFactor(behaviorId, 1);
  WeaponParamRef w;
  w.Set(weaponId);
  const double h = w.row && kind >= 1 && kind <= 3 ? w.row.S8(248 + static_cast<tl_uint32>(kind - 1), 0) : 0;
  for (tl_int32 e = 0; e < 4; ++e) {
    const tl_uint32 i = static_cast<tl_uint32>(e);
    const double g = w.row ? rule::F(w.row.F32(48 + 4 * i, 0.0f) * rule::ReinforceRate(w, 44 + 4 * i)) : 0.0;
    const double adjust = e == 0 ? h * 0.01 + 1.0 : 1.0;
    out.v[e] = rule::F((100.0 - adjust * g * rateB * m * rateD) * 0.01);
  }
  return w.row;
}

void CalcNpcGuardDamageRates(tl_int32 behaviorId, ElementValues& out, const ParamRowRef& npc, tl_int32 kind,
                             tl_float32 rate) {
  const double m = GuardBreakFactor(behaviorId, 0);
  const double h = kind >= 1 && kind <= 3 ? npc.row.S16(274 + 2 * static_cast<tl_uint32>(kind - 1), 0) : 0;
  for (tl_int32 e = 0; e < 4; ++e) {
    const double g = npc.row.F32(108 + 4 * static_cast<tl_uint32>(e), 0.0f);
    const double adjust = e == 0 ? h * 0.01 + 1.0 : 1.0;
    // Same formula as for weapons, but the guard values come straight from the NPC row, with no
    // reinforcement and a single caller rate.
    out.v[e] = rule::F((100.0 - adjust * g * rate * m) * 0.01);
  }
}

ElementValues CalcNpcDefense(const SpecialEffect* list, const ParamRowRef& npc, tl_int32 kind) {
  const DefenseModifiers m = DefenseModifiersOf(list);
  // Only physical has a kind adjustment: 120 with a field of -25 gives 90 before the list's
  // modifiers.
  const double defenses[4] = {rule::F(npc.row.U16(244, 0) * KindAdjustS16(npc.row, 246, kind)),
                              static_cast<double>(npc.row.U16(252, 0)), static_cast<double>(npc.row.U16(254, 0)),
                              static_cast<double>(npc.row.U16(256, 0))};
  ElementValues out;
  for (tl_int32 e = 0; e < 4; ++e) out.v[e] = rule::F(defenses[e] * m.rate[e] + m.addend[e]);
  return out;
}

tl_float32 CalcHitEffectRate(tl_int32 key, const SpecialEffectOwner* character, bool useKey, tl_int32 threshold,
                             bool& markerOut) {
  if (!character) return 1.0f;
  const tl_int32 v = character->GetHitEffectValue(useKey, key);
  const SpecialEffect* list = character->GetSpecialEffect();
  // With a list, its maximum replaces the character's own value. A threshold equal to the value
  // still passes.
  if (threshold > (list ? list->MaxRowByte325(v) : v)) return 1.0f;
  const tl_float32 t = useKey ? GameRule::LightLoadRatio : character->GetHitEffectRate();
  // Set only on success and never cleared here, so the caller must initialise it.
  markerOut = true;
  if (list) return list->ClampByRow326(t);
  return t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
}

tl_int32 MakeHitEffectId(tl_int32 a, tl_int32 b, tl_int32 c, tl_int32 d, tl_int32 e) {
  // Packs the inputs into decimal digits: 12, 3, 4, 5, 67 give 112345067, the hundreds digit
  // staying 0. Larger inputs wrap, so an a of 112 yields the same id as 12.
  return 100000000 + (a % 100) * 1000000 + (b % 10) * 100000 + (c % 10) * 10000 + (d % 10) * 1000 + (e % 100);
}

}  // namespace NS_ZARN
