/*
 * Works out the numbers of an attack from parameter rows: attack power, deflect and guard values,
 * durability loss, cost and poise. For an attacking character BuildAttackContext comes first; it
 * picks the attack row, the weapon and the effect modifiers, and the calculators that take a
 * context rely on those choices. Weapon attacks scale a weapon value by its reinforcement rate and
 * by a percentage of the attack row, while magic attacks take their values from the attack row
 * itself. The getters that take an owner reference first let the answering character override the
 * row.
 */
#include "Source/GameRule/AttackRules.h"

#include <cmath>

#include "Source/GameRule/GameRule.h"
#include "Source/GameRule/RuleLinks.h"
#include "Source/GameRule/RuleMath.h"

namespace NS_ZARN {


namespace {

// EquipParamWeapon offsets.
constexpr tl_uint32 kWeaponExtraBase = 192;    // u16
// The element index e used below follows this order, both here and in the reinforcement floats and
// the attack percentages, so the four must stay aligned.
constexpr tl_uint32 kWeaponAttack = 196;       // four u16: physical, magic, fire, lightning
constexpr tl_uint32 kWeaponDeflect = 204;      // u16
constexpr tl_uint32 kWeaponPoise = 206;        // u16
constexpr tl_uint32 kWeaponCostValue = 212;    // u16
constexpr tl_uint32 kWeaponBonusPercent = 220;  // s16
constexpr tl_uint32 kWeaponCategory = 226;
constexpr tl_uint32 kWeaponGuardClass = 227;
constexpr tl_uint32 kWeaponGraph = 232;
constexpr tl_uint32 kWeaponRequired = 237;  // four bytes: Strength, Dexterity, Magic, Faith
constexpr tl_uint32 kWeaponStrengthReference = 241;
constexpr tl_uint32 kWeaponGuardValueA = 242;
constexpr tl_uint32 kWeaponGuardValueB = 243;
constexpr tl_uint32 kWeaponGuardDeflectLoss = 244;
constexpr tl_uint32 kWeaponAttackDeflectLoss = 245;
constexpr tl_uint32 kWeaponHumanityFlags = 258;

// ReinforceParamWeapon offsets.
constexpr tl_uint32 kReinforceAttack = 0;  // four floats
constexpr tl_uint32 kReinforceDeflect = 16;
constexpr tl_uint32 kReinforcePoise = 20;
constexpr tl_uint32 kReinforceCostValue = 76;

// AtkParam offsets.
constexpr tl_uint32 kAtkRates = 62;  // four u16 percentages
constexpr tl_uint32 kAtkDeflectPercent = 70;
constexpr tl_uint32 kAtkDeflectLossPercent = 74;
constexpr tl_uint32 kAtkExtraPercent = 76;
constexpr tl_uint32 kAtkPoisePercent = 78;
// These offsets, 80 to 86, are also the value numbers that GetAttackBases hands to
// OverrideAttackValue.
constexpr tl_uint32 kAtkMagicBases = 80;  // four u16
constexpr tl_uint32 kAtkValue88 = 88;
constexpr tl_uint32 kAtkValue90 = 90;
constexpr tl_uint32 kAtkValue94 = 94;
constexpr tl_uint32 kAtkValue96 = 96;
constexpr tl_uint32 kAtkCostPercent = 100;
constexpr tl_uint32 kAtkMagicFlag = 124;

// A percentage of the attack row as a rate: a missing row is a unit rate.
double AtkPercent(const AtkParamRef& atk, tl_uint32 at) { return atk.row.U16(at, 100) * 0.01; }

// Index i is 0 Strength, 1 Dexterity, 2 Magic, 3 Faith. A result of 0 means that the stat is not
// required.
tl_int32 Required(const WeaponParamRef& w, tl_int32 i) {
  return w.row.U8(kWeaponRequired + static_cast<tl_uint32>(i), 0);
}

// The raised strength is cut to a whole number before it is compared or looked up: with a rate of
// 1.5, a strength of 15 counts as 22.
tl_int32 StrengthFor(const PlayerParamRecord& stats, bool twoHanded) {
  return twoHanded ? rule::TruncToInt(static_cast<double>(stats.strength) * GameRule::TwoHandStrengthRate)
                   : stats.strength;
}

// The four stat corrections of a weapon row: Strength, Dexterity, Magic, Faith.
void StatCorrections(const WeaponParamRef& w, const PlayerParamRecord& stats, tl_int32 strength,
                     tl_float32 (&out)[4]) {
  // The order must match the one used by Required and GetScaledValue, since one index serves all
  // three.
  const tl_int32 values[4] = {strength, stats.dexterity, stats.magic, stats.faith};
  const tl_int32 graph = w.row.U8(kWeaponGraph, 0);
  for (tl_int32 i = 0; i < 4; ++i) {
    out[i] = CalcRequirementCorrection(Required(w, i), values[i], w.GetScaledValue(i), graph);
  }
}

// The base attack of element e of a weapon: the row's value times its reinforcement rate.
double WeaponBase(const WeaponParamRef& w, tl_int32 e) {
  // A missing row adds nothing to a sum of bases instead of failing the attack.
  if (!w.row) return 0.0;
  const tl_uint32 i = static_cast<tl_uint32>(e);
  return rule::F(w.row.U16(kWeaponAttack + 2 * i, 0) * rule::ReinforceRate(w, kReinforceAttack + 4 * i));
}

bool RequirementsHold(const PlayerParamRecord* record, tl_int32 weaponId, bool ignoreTwoHanding, bool twoHanded) {
  return CheckWeaponRequirements(record, weaponId, ignoreTwoHanding, twoHanded);
}

// The character that answers for an attack's owner, or null.
SpecialEffectOwner* AnsweringCharacter(const AttackValueRef& ref) {
  // A character given directly wins over the handle. A handle of -1 names no shooter, and without
  // a registered link a real handle also ends in null, so callers must handle null.
  if (ref.character) return ref.character;
  if (ref.shooterHandle == -1) return nullptr;
  RuleCharacterLink* link = GetRuleCharacterLink();
  return link ? link->FindCharacter(ref.shooterHandle) : nullptr;
}

// The deflect-break level: the test value when one is set.
tl_int32 BreakPenalty(tl_int32 level, tl_int8 testLevel) {
  // A nonzero test level replaces the real one, even a higher one. Level 1 takes off 5, level 2
  // takes off 10 and other levels nothing.
  if (testLevel != 0) level = testLevel;
  return level == 1 ? 5 : (level == 2 ? 10 : 0);
}

tl_float32 SpecialEffectProduct200(const SpecialEffectOwner* character) {
  const SpecialEffect* list = character ? character->GetSpecialEffect() : nullptr;
  // Without a character or an effect list the factor is 1, which leaves the product unchanged.
  return list ? list->ProductRow200() : 1.0f;
}

}  // namespace

// ---- correction graphs

tl_float32 CalcCorrectGraph::Evaluate(tl_int32 graphId, tl_float32 stat) {
  ParamRowRef ref;
  SoloSetRowRef(ref, kSoloCalcCorrectGraph, graphId);
  if (!ref.row) return 0.0f;
  // A row holds five stat points, then five values, then the exponents of the four segments
  // between them, from byte 40.
  double s[5];
  double g[5];
  for (tl_uint32 i = 0; i < 5; ++i) {
    s[i] = ref.row.F32(4 * i, 0.0f);
    g[i] = ref.row.F32(20 + 4 * i, 0.0f);
  }
  double x = stat;
  // Above the last point the graph stays flat, and at zero or below it gives its first value.
  if (x > s[4]) x = s[4];
  if (x <= 0.0) return rule::F(g[0]);
  // Finds the segment that ends at or after x. With points 0, 10, 20, 40 and 99, a stat of 15
  // gives i = 1. The search stops at 3, so i + 1 stays inside the arrays.
  tl_int32 i = 0;
  while (i < 3 && !(x <= s[i + 1])) ++i;
  const double span = s[i + 1] - s[i];
  // Two equal points would divide by zero; t = 1 takes the value at the end of the segment
  // instead.
  const double t = span != 0.0 ? (x - s[i]) / span : 1.0;
  const double e = ref.row.F32(40 + 4 * static_cast<tl_uint32>(i), 0.0f);
  const double rise = g[i + 1] - g[i];
  // The sign of the exponent picks the shape. Halfway along a rise of 100, an exponent of 2 gives
  // 25 (slow start) and -2 gives 75 (fast start).
  double v = e >= 0.0 ? g[i] + rise * std::pow(t, e) : g[i] + rise * (1.0 - std::pow(1.0 - t, -e));
  // Holds the result between the two end values, which are taken to rise; on a falling segment
  // these two lines give g[i + 1].
  if (v < g[i]) v = g[i];
  if (v > g[i + 1]) v = g[i + 1];
  return rule::F(v);
}

tl_int32 EvaluateGraph100(tl_int32 stat) {
  return rule::TruncToInt(CalcCorrectGraph::Evaluate(100, static_cast<tl_float32>(stat)));
}

tl_int32 EvaluateGraph101(tl_int32 stat) {
  return rule::TruncToInt(CalcCorrectGraph::Evaluate(101, static_cast<tl_float32>(stat)));
}

tl_float32 CombineCorrections(tl_float32 a, tl_float32 b) {
  // A factor below 1 is a penalty and cancels the other's bonus: 0.8 and 1.3 give 0.8. Otherwise
  // the bonuses add up, so 1.2 and 1.3 give 1.5, not 1.56.
  if (a < 1.0f || b < 1.0f) return a < b ? a : b;
  return rule::F(static_cast<double>(a) + b - 1.0);
}

tl_float32 CalcRequirementCorrection(tl_int32 required, tl_int32 stat, tl_float32 scaling, tl_int32 graphId) {
  // Requirement met, or none set: the stat can only add. Scaling 50 with a graph value of 80 gives
  // 1 + 0.5 * 0.8 = 1.4.
  if (required - stat <= 0 || required <= 0) {
    if (scaling <= 0.0f) return 1.0f;
    return rule::F(1.0 + (scaling / 100.0) * (CalcCorrectGraph::Evaluate(graphId, static_cast<tl_float32>(stat)) / 100.0));
  }
  // The shortfall in per cent of the requirement: 15 of 20 gives 25. Required is above zero here,
  // so the division holds.
  const double h = (1.0 - static_cast<double>(stat) / required) * 100.0;
  const double t1 = GameRule::AtkPenaltyShortfallThreshold;
  const double t2 = GameRule::AtkPenaltyDamageThreshold;
  // The curve's constant as the rule states it; with the default thresholds it is
  // positive, so the penalty falls to its floor at a shortfall of T1 per cent.
  double a = (t2 - 100.0) / (1.0 - t1 * t1);
  if (GameRule::AtkPenaltyAlpha1Negative) a = -a;
  // A positive constant puts the lowest point of the parabola at T1, so the penalty bites at once
  // and then levels off; otherwise the curve starts flat at zero shortfall and steepens.
  const double l = a > 0.0 ? t1 : 0.0;
  // Beyond T1 the result stays at the floor; without this cap a positive constant would make the
  // parabola climb again.
  const double d = h < t1 ? h : t1;
  // With T1 = 10 and T2 = 1 the constant is 1: a shortfall of 5 gives (25 + 100 - 100) / 100 =
  // 0.25, and 10 or more gives 0.
  return rule::F((a * (d - l) * (d - l) + 100.0 - a * l * l) / 100.0);
}

// ---- weapon attack

void CalcWeaponAttackPower(WeaponAttackPower& out, tl_float32& extraOut, const PlayerParamRecord* record,
                           tl_int32 weaponId, tl_int32 altWeaponId, tl_float32 multiplier,
                           const AttackContext& context) {
  const PlayerParamRecord stats = rule::StatsOf(record);
  const AtkParamRef atk(context.atkKind, context.atkId);
  const tl_float32* A = context.modifiers.multipliers;
  const tl_float32* B = context.modifiers.addends;
  const WeaponParamRef w = rule::WeaponRef(weaponId);
  // The second weapon, when given, supplies requirements, scaling and graph, while the first still
  // supplies the base attack. A negative id means there is none, and v is then the same weapon as
  // w.
  const WeaponParamRef v = altWeaponId >= 0 ? rule::WeaponRef(altWeaponId) : w;
  tl_float32* const outs[4] = {&out.physical, &out.magic, &out.fire, &out.lightning};

  // Magic takes its bases from the attack row and leaves early, so the percentage bonus, the
  // humanity bonus and the two-handed strength do not apply to it.
  if (context.magic) {
    tl_float32 c[4];
    StatCorrections(v, stats, stats.strength, c);
    // Physical follows Strength and Dexterity; the other three elements follow Magic and Faith.
    const tl_float32 pairs[4] = {CombineCorrections(c[0], c[1]), CombineCorrections(c[2], c[3]),
                                 CombineCorrections(c[2], c[3]), CombineCorrections(c[2], c[3])};
    for (tl_int32 e = 0; e < 4; ++e) {
      const double base = atk.row.U16(kAtkMagicBases + 2 * static_cast<tl_uint32>(e), 0);
      *outs[e] = rule::F(pairs[e] * base * multiplier * A[e] + B[e]);
    }
    extraOut = atk.row.U16(kAtkValue96, 0);
    return;
  }

  tl_float32 c[4];
  StatCorrections(v, stats, StrengthFor(stats, context.twoHanded), c);
  const tl_float32 strDex = CombineCorrections(c[0], c[1]);
  const tl_float32 intFth = CombineCorrections(c[2], c[3]);
  // The row stores the bonus as a difference from 100 per cent: 20 becomes 1.2, and -10 becomes
  // 0.9.
  const double pb = context.percentBonus && w.row ? (w.row.S16(kWeaponBonusPercent, 0) + 100) * 0.01 : 1.0;
  // For category 13 the humanity flag is read from the second weapon, when there is one, not from
  // the first.
  const tl_float32 hb = CalcHumanityAttackBonus(w.row && w.row.U8(kWeaponCategory, 0) == 13 ? v : w, record);
  // Without the id test a weapon passed as its own second weapon would count its base twice.
  const bool addAlt = altWeaponId >= 0 && altWeaponId != weaponId && v.row;
  for (tl_int32 e = 0; e < 4; ++e) {
    const double base = rule::F(WeaponBase(w, e) + (addAlt ? WeaponBase(v, e) : 0.0));
    // With a base of 100, an attack row at 110 per cent, a correction of 1.2 and the other factors
    // at 1, the result is 132. The addend comes last, so no factor scales it.
    const double correction = e == 0 ? strDex : intFth;
    *outs[e] = rule::F(base * AtkPercent(atk, kAtkRates + 2 * static_cast<tl_uint32>(e)) * correction * multiplier * A[e] *
                     pb * hb +
                 B[e]);
  }
  // The extra value gets the row percentage but no stat correction, multiplier or addend.
  extraOut = rule::F(w.row.U16(kWeaponExtraBase, 0) * AtkPercent(atk, kAtkExtraPercent));
}

namespace {

tl_float32 CatalystAdjust(tl_int32 weaponId, const PlayerParamRecord* record, tl_int32 stat) {
  const WeaponParamRef w = rule::WeaponRef(weaponId);
  // A missing row or record gives the neutral 1. This differs from the attack power path, which
  // has no early exit for a null record.
  if (!w.row || !record) return 1.0f;
  return CalcRequirementCorrection(Required(w, stat), stat == 2 ? record->magic : record->faith, w.GetScaledValue(stat),
                                   w.row.U8(kWeaponGraph, 0));
}

}  // namespace

tl_float32 CalcWeaponMagicAdjust(tl_int32 weaponId, const PlayerParamRecord* record) {
  return CatalystAdjust(weaponId, record, 2);
}

tl_float32 CalcWeaponMiracleAdjust(tl_int32 weaponId, const PlayerParamRecord* record) {
  return CatalystAdjust(weaponId, record, 3);
}

bool CheckWeaponRequirements(const PlayerParamRecord* record, tl_int32 weaponId, bool ignoreTwoHanding,
                             bool twoHanded) {
  const WeaponParamRef w = rule::WeaponRef(weaponId);
  // An id without a row has nothing to demand, so the check passes; callers for which a missing
  // weapon matters test the row themselves.
  if (!w.row) return true;
  const PlayerParamRecord stats = rule::StatsOf(record);
  // With ignoreTwoHanding set the twoHanded argument has no effect, and the plain strength must
  // reach the requirement.
  const tl_int32 strength = ignoreTwoHanding ? stats.strength : StrengthFor(stats, twoHanded);
  return strength >= Required(w, 0) && stats.dexterity >= Required(w, 1) && stats.magic >= Required(w, 2) &&
         stats.faith >= Required(w, 3);
}

tl_float32 HumanityAttackBonusAt(tl_float32 humanity) {
  const double x = humanity;
  if (x <= 0.0) return 1.0f;
  // The pieces join up: 1 gives 1.05, 2 gives 1.075, 3 gives 1.1, and the next slope reaches 1.21
  // at 10. Values between 0 and 1 fall through to 1.
  if (x >= 1.0 && x < 3.0) return rule::F(1.0 + 0.05 + (x - 1.0) * 0.025);
  if (x >= 3.0 && x < 10.0) return rule::F(1.0 + 0.1 + (x - 3.0) * static_cast<double>(0.015714284f));
  if (x >= 10.0 && x <= 99.0) return 1.21f;
  return 1.0f;
}

tl_float32 CalcHumanityAttackBonus(const WeaponParamRef& weapon, const PlayerParamRecord* record) {
  // The low bit of the weapon's flag byte turns the bonus on; other bits are ignored.
  if ((weapon.row.U8(kWeaponHumanityFlags, 0) & 1) == 0) return 1.0f;
  return HumanityAttackBonusAt(static_cast<tl_float32>(rule::StatsOf(record).humanity));
}

// ---- durability

tl_int32 GetDurabilityClass(tl_float32* ratioOut, tl_int32 maximum, tl_int32 current) {
  // The ratio is written out even when the class is 0. A maximum of zero or less gives ratio 0 but
  // class 0, so an item without durability does not count as broken.
  const tl_float32 r = maximum > 0 ? rule::F(static_cast<double>(current) / maximum) : 0.0f;
  if (ratioOut) *ratioOut = r;
  if (maximum <= 0 || r > GameRule::DurabilityWearThreshold) return 0;
  // Above zero but not over the threshold is class 1, worn; at zero or below it is class 2.
  return r > 0.0f ? 1 : 2;
}

tl_float32 GetDurabilityAttackRate(tl_int32 maximum, tl_int32 current) {
  switch (GetDurabilityClass(nullptr, maximum, current)) {
    case 0:
      return GameRule::DurabilityAtkRateSmall;
    case 1:
      return GameRule::DurabilityAtkRateMedium;
    default:
      return GameRule::DurabilityAtkRateLarge;
  }
}

// ---- the attack context

bool BuildAttackContext(SpecialEffectOwner* character, AttackContext& context, tl_int32 behaviorId,
                        tl_int32 flags) {
  // The character is used without a test and must not be null.
  context.weaponSlot = character->GetCurrentAttackSlot();
  KindedParamRowRef behavior;
  GetBehaviorParamRow(behavior, behaviorId, character->GetBehaviorKind());
  // Byte 9 of the behavior row must be 0 for its id to be taken as an attack row; otherwise atkId
  // is -1.
  context.atkId = behavior.row && behavior.row.U8(9, 0) == 0 ? rule::BehaviorAttackId(behavior) : -1;
  context.modifiers.attackKind = behavior.row.U8(28, 0);
  context.atkKind = character->GetAttackTableKind();
  context.character = character;
  context.modifiers.attackMask = flags;
  // Either of the bits 0x20 and 0x40 swaps the held weapon for the fixed id 900000.
  context.weaponId = (flags & 0x60) != 0 ? 900000 : character->GetWeaponIdInSlot(context.weaponSlot);
  const tl_int32 holding = character->GetHoldingState();
  context.twoHanded = holding == 2 || holding == 3;
  if (const SpecialEffect* list = character->GetSpecialEffect()) {
    // attackKind and attackMask are set above because the effect list receives this same struct
    // and fills in the rest.
    list->GetAttackModifiers(context.modifiers);
  } else {
    // Without a list the fields would keep whatever the caller had in them; 0 and 1 leave the
    // results unchanged.
    for (tl_int32 i = 0; i < 4; ++i) {
      context.modifiers.addends[i] = 0.0f;
      context.modifiers.multipliers[i] = 1.0f;
      context.modifiers.extraMultipliers[i] = 1.0f;
    }
  }
  const AtkParamRef atk(context.atkKind, context.atkId);
  // The mask is 0x60 plus 0x08, so bit 0x08 rules out magic while the character's own weapon stays
  // chosen.
  context.magic = atk.row && atk.row.U8(kAtkMagicFlag, 0) != 0 && (flags & 0x68) == 0;
  // The result tells whether the attack is magic, not whether building the context succeeded.
  return context.magic;
}

// ---- attack values by owner

tl_int32 GetAttackValue90(const AttackValueRef& ref) {
  tl_float32 value = 0.0f;
  if (SpecialEffectOwner* c = AnsweringCharacter(ref)) {
    // The character's own answer comes before the row and is cut to a whole number. The row value
    // is signed here, which is why the shared float getter is not used.
    if (c->OverrideAttackValue(90, ref.atkId, ref.atkKind, value)) return rule::TruncToInt(value);
  }
  return AtkParamRef(ref.atkKind, ref.atkId).row.S16(kAtkValue90, 0);
}

namespace {

tl_float32 AttackValueAsFloat(const AttackValueRef& ref, tl_uint32 at) {
  tl_float32 value = 0.0f;
  if (SpecialEffectOwner* c = AnsweringCharacter(ref)) {
    // The row offset doubles as the number of the value asked for, so the two must not drift
    // apart.
    if (c->OverrideAttackValue(static_cast<tl_int32>(at), ref.atkId, ref.atkKind, value)) return value;
  }
  return AtkParamRef(ref.atkKind, ref.atkId).row.U16(at, 0);
}

}  // namespace

tl_float32 GetAttackValue88(const AttackValueRef& ref) { return AttackValueAsFloat(ref, kAtkValue88); }

tl_float32 GetAttackValue94(const AttackValueRef& ref) { return AttackValueAsFloat(ref, kAtkValue94); }

void GetAttackBases(const AttackValueRef& ref, const AttackContext& context, WeaponAttackPower& bases,
                    tl_float32& value96) {
  const AtkParamRef atk(ref.atkKind, ref.atkId);
  SpecialEffectOwner* c = AnsweringCharacter(ref);
  tl_float32* const outs[4] = {&bases.physical, &bases.magic, &bases.fire, &bases.lightning};
  for (tl_int32 e = 0; e < 4; ++e) {
    const tl_uint32 at = kAtkMagicBases + 2 * static_cast<tl_uint32>(e);
    // An overridden base is final: it skips the context's multiplier and addend. A row value of
    // 100 with multiplier 1.2 and addend 10 would give 130.
    if (c && c->OverrideAttackValue(static_cast<tl_int32>(at), ref.atkId, ref.atkKind, *outs[e])) continue;
    *outs[e] = rule::F(static_cast<double>(atk.row.U16(at, 0)) * context.modifiers.multipliers[e] +
                 context.modifiers.addends[e]);
  }
  value96 = AttackValueAsFloat(ref, kAtkValue96);
}

tl_float32 GetOwnerAttackRate(const AttackValueRef& ref, tl_int32 which) {
  SpecialEffectOwner* c = AnsweringCharacter(ref);
  return c ? c->GetAttackRate(which) : 1.0f;
}

// ---- guards, deflects, costs

bool CalcGuardClassLimit(const PlayerParamRecord* record, tl_int32 weaponId, tl_int32 kind, tl_float32 value,
                         bool twoHanded) {
  // Unmet requirements give true whatever the value is.
  if (!RequirementsHold(record, weaponId, false, twoHanded)) return true;
  const tl_int32 guardClass = rule::WeaponRef(weaponId).row.U8(kWeaponGuardClass, 0);
  tl_int32 limit;
  if (kind == 4) {
    limit = guardClass == 47 ? 130 : (guardClass == 48 ? 140 : 200);
  } else if (kind == 6 || kind == 7) {
    limit = guardClass == 47 ? 115 : (guardClass == 48 ? 125 : 155);
  } else {
    // Other kinds get a limit so low that ordinary values do not fall under it, so the answer is
    // false.
    limit = -1000;
  }
  // Class 47 with kind 4 has a limit of 130, or 110 when two-handed: 109 is under it, and exactly
  // 110 is not.
  if (twoHanded) limit -= 20;
  return value < static_cast<tl_float32>(limit);
}

tl_float32 GetWeaponGuardValue(const PlayerParamRecord* record, tl_int32 weaponId) {
  // Guarding is judged on plain strength, so two-handing does not help here, unlike in
  // GetAttackGuardValue, which follows the context.
  if (!RequirementsHold(record, weaponId, true, false)) return 0.0f;
  return rule::WeaponRef(weaponId).row.U8(kWeaponGuardValueB, 0);
}

tl_float32 GetAttackGuardValue(const AttackContext& context, const PlayerParamRecord* record) {
  if (!RequirementsHold(record, context.weaponId, false, context.twoHanded)) return 0.0f;
  return rule::WeaponRef(context.weaponId).row.U8(kWeaponGuardValueA, 0);
}

tl_int32 CalcDeflectDurabilityLoss(const PlayerParamRecord* record, tl_int32 weaponId, tl_int32 behaviorId,
                                   tl_float32 scale, tl_int32 breakLevel, bool /*twoHanded*/) {
  const WeaponParamRef w = rule::WeaponRef(weaponId);
  if (!w.row || !RequirementsHold(record, weaponId, true, false)) return 0;
  const AtkParamRef atk = rule::AttackRowOfBehavior(behaviorId, 1);
  const tl_int32 s =
      static_cast<tl_int32>(rule::Clamp(rule::StatsOf(record).strength - w.row.U8(kWeaponStrengthReference, 0), 0, 10));
  // The sum is taken in 64 bits because a very large product plus the strength part could overflow
  // 32. With 100 per cent, a row loss of 20, scale 1 and 4 points of extra strength it is 24;
  // break level 1 lowers it to 19.
  tl_int64 loss = s + static_cast<tl_int64>(rule::TruncToInt(
                          rule::F(AtkPercent(atk, kAtkDeflectLossPercent) * w.row.U8(kWeaponGuardDeflectLoss, 0) * scale)));
  loss -= BreakPenalty(breakLevel, GameRule::TestGuardDeflectBreakLevel);
  // Keeps the loss from turning negative when the break penalty is larger than it.
  return static_cast<tl_int32>(rule::Clamp(static_cast<double>(loss), 0.0, 2147483647.0));
}

tl_int32 CalcDeflectDurabilityLoss(const AttackContext& context, const PlayerParamRecord* record,
                                   tl_int32 referenceWeaponId, tl_int32 breakLevel) {
  if (!RequirementsHold(record, context.weaponId, false, context.twoHanded)) return 0;
  const AtkParamRef atk(context.atkKind, context.atkId);
  // A magic attack takes its loss straight from the attack row; strength and the break level play
  // no part.
  if (context.magic) return atk.row.S16(kAtkValue90, 0);
  const tl_int32 reference = rule::WeaponRef(referenceWeaponId).row.U8(kWeaponStrengthReference, 0);
  // Strength above the reference weapon's value adds up to 10 points, and strength below it adds
  // none.
  const tl_int32 s = static_cast<tl_int32>(rule::Clamp(rule::StatsOf(record).strength - reference, 0, 10));
  const tl_int32 rate = rule::WeaponRef(context.weaponId).row.U8(kWeaponAttackDeflectLoss, 0);
  return rule::TruncToInt(rule::F(AtkPercent(atk, kAtkDeflectLossPercent) * rate)) + s -
         BreakPenalty(breakLevel, GameRule::TestAtkDeflectBreakLevel);
}

tl_float32 CalcDeflectValue(const AttackContext& context, const PlayerParamRecord* record) {
  if (!RequirementsHold(record, context.weaponId, false, context.twoHanded)) return 0.0f;
  const AtkParamRef atk(context.atkKind, context.atkId);
  const double product = SpecialEffectProduct200(context.character);
  // Magic replaces the weapon's deflect with the row's value 88, but the effect product still
  // applies.
  if (context.magic) return rule::F(atk.row.U16(kAtkValue88, 0) * product);
  const WeaponParamRef w = rule::WeaponRef(context.weaponId);
  const double deflect = rule::F(w.row.U16(kWeaponDeflect, 0) * rule::ReinforceRate(w, kReinforceDeflect));
  return rule::F(AtkPercent(atk, kAtkDeflectPercent) * deflect * product);
}

namespace {

tl_float32 AttackCost(const AtkParamRef& atk, double flat, double value, tl_float32 base, tl_float32 rate,
                      bool requirementsHold) {
  // This is a reduction in per cent: cost percent 0, value 39 and rate 1 give 40, so a base of 50
  // becomes 30. A cost percent of -100 removes the reduction.
  double g = (atk.row.S16(kAtkCostPercent, 0) * 0.01 + 1.0) * (value + 1.0) * rate;
  g = rule::Clamp(g, 0.0, 100.0);
  // Unmet requirements lose the whole reduction, so the full base is charged. The flat part is
  // added afterwards and is not reduced in either case.
  if (!requirementsHold) g = 0.0;
  return rule::F((1.0 - g * 0.01) * base + flat);
}

}  // namespace

tl_float32 CalcAttackCost(const PlayerParamRecord* record, tl_int32 weaponId, tl_int32 behaviorId,
                          tl_float32 base, tl_float32 rate, bool trailing) {
  KindedParamRowRef behavior;
  GetBehaviorParamRow(behavior, behaviorId, 1);
  const AtkParamRef atk(1, rule::BehaviorAttackId(behavior));
  const WeaponParamRef w = rule::WeaponRef(weaponId);
  const double value = rule::F(w.row.U16(kWeaponCostValue, 0) * rule::ReinforceRate(w, kReinforceCostValue));
  tl_float32 cost = AttackCost(atk, behavior.row.S32(20, 0), value, base, rate,
                               RequirementsHold(record, weaponId, true, false));
  // The factor applies to the finished cost, flat part included: 40 becomes 28 for category 12 and
  // 36 for the others.
  if (trailing) cost = rule::F(cost * (w.row.U8(kWeaponCategory, 0) == 12 ? 0.7 : 0.9));
  return cost;
}

tl_float32 CalcNpcAttackCost(const ParamRowRef& npc, tl_int32 behaviorId, tl_float32 base, tl_float32 rate) {
  KindedParamRowRef behavior;
  GetBehaviorParamRow(behavior, behaviorId, 0);
  const AtkParamRef atk(0, rule::BehaviorAttackId(behavior));
  // The character row's byte stands where a weapon's cost value would, and the requirements count
  // as met, since no weapon is involved.
  return AttackCost(atk, behavior.row.S32(20, 0), npc.row.U8(289, 0), base, rate, true);
}

tl_float32 GetBehaviorFlatCost(tl_int32 behaviorId, tl_int32 kind) {
  // A negative id means no behavior and costs nothing, so the lookup is skipped.
  if (behaviorId < 0) return 0.0f;
  KindedParamRowRef behavior;
  GetBehaviorParamRow(behavior, behaviorId, kind);
  return static_cast<tl_float32>(behavior.row.S32(20, 0));
}

tl_float32 CalcWeaponValue212(tl_int32 weaponId) {
  const WeaponParamRef w = rule::WeaponRef(weaponId);
  if (!w.row) return 0.0f;
  // The same product that CalcAttackCost uses as its value, so a change to one belongs in both.
  return rule::F(w.row.U16(kWeaponCostValue, 0) * rule::ReinforceRate(w, kReinforceCostValue));
}

tl_float32 CalcAttackPoiseValue(const AttackContext& context, tl_int32 weaponId, tl_float32 scale) {
  const AtkParamRef atk(context.atkKind, context.atkId);
  // Magic ignores both the weapon and the scale.
  if (context.magic) return atk.row.U16(kAtkValue94, 0);
  const WeaponParamRef w = rule::WeaponRef(weaponId);
  // A missing attack row gives 0 here, not the unit rate that AtkPercent would supply.
  if (!w.row || !atk.row) return 0.0f;
  // A weapon value of 20 at rate 1 and scale 1 with 150 per cent gives 30.
  return rule::F(w.row.U16(kWeaponPoise, 0) * rule::ReinforceRate(w, kReinforcePoise) * scale *
           atk.row.U16(kAtkPoisePercent, 0) * 0.01);
}

}  // namespace NS_ZARN
