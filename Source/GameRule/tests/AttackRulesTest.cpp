/*
 * Drives the attack rules through small tables built in memory, from a stat graph up to the damage
 * of a finished hit. A weapon test loads its rows, lets BuildAttackContext turn a behaviour id and
 * the fighter's state into an AttackContext, and hands that context on to CalcWeaponAttackPower;
 * the end-to-end test feeds the resulting power into CalcTotalDamage. The context is a snapshot,
 * so a change to the fighter shows only after it is built again. The character link and the
 * deflect test switch are global, and the tests that set them put them back before they end.
 */
#include "Source/GameRule/AttackRules.h"

#include <gtest/gtest.h>

#include <limits>

#include "Source/GameRule/DamageRules.h"
#include "Source/GameRule/GameRule.h"
#include "Source/GameRule/tests/RuleTestSupport.h"
#include "Source/GameData/PlayerGameData.h"

using namespace NS_ZARN;
using paramgen::RuleRow;

namespace attackrulestest {

// A character that makes attacks: its weapon, tables, holding state and stats.
class Fighter : public ruletest::FakeOwner {
 public:
  // Has to agree with GetWeaponIdInSlot below, which answers -1 for other slots; the end-to-end
  // test expects the same 1 in context.weaponSlot.
  tl_int32 GetCurrentAttackSlot() const override { return 1; }
  tl_int32 GetBehaviorKind() const override { return 1; }
  tl_int32 GetAttackTableKind() const override { return 1; }
  tl_int32 GetWeaponIdInSlot(tl_int32 slot) const override { return slot == 1 ? weaponId : -1; }
  tl_int32 GetHoldingState() const override { return holding; }
  // The getter is const but hands out a writable pointer, hence the cast. The fighters in these
  // tests are not const objects, so writing through it is well defined.
  PlayerGameData* GetPlayerGameData() const override { return const_cast<PlayerGameData*>(&data); }
  // The answer is made from the offset, so an expected value shows which field was asked for:
  // offset 88 gives 88.5. With overrides off it returns false and leaves value alone, and the
  // attack row is used.
  bool OverrideAttackValue(tl_int32 offset, tl_int32, tl_int32, tl_float32& value) const override {
    if (!overrides) return false;
    value = static_cast<tl_float32>(offset) + 0.5f;
    return true;
  }
  // Index 3 gives 5.0, which cannot be mistaken for the 1.0 expected when no character is found.
  tl_float32 GetAttackRate(tl_int32 which) const override { return 2.0f + static_cast<tl_float32>(which); }

  // The id is the weapon row plus the level: 100003 is row 100000 with reinforcement row 3.
  tl_int32 weaponId = 100003;
  // 2 makes BuildAttackContext report a two-handed hold; the starting 0 counts as one-handed.
  tl_int32 holding = 0;
  bool overrides = false;
  PlayerGameData data;
};

class AttackRulesTest : public ruletest::RuleTest {
 protected:
  // Graph 1: stages (0, 10, 20, 30, 40) to (0, 50, 80, 90, 100), exponents 1.
  static RuleRow Graph() {
    // The first three stages rise by 5, 3 and 1 per point, so reading the wrong one of them gives
    // a visibly wrong number. The row is returned by value, which lets a test change single points
    // before loading it.
    RuleRow g(paramgen::CalcCorrectGraphType());
    const double stages[5] = {0, 10, 20, 30, 40};
    const double outs[5] = {0, 50, 80, 90, 100};
    for (int i = 0; i < 5; ++i) {
      g.Set("stageStat" + std::to_string(i), stages[i]).Set("stageOut" + std::to_string(i), outs[i]);
    }
    return g;
  }
  void LoadGraphs(const RuleRow& graph) { LoadTable(paramgen::CalcCorrectGraphType(), {{1, graph}}); }

  // Weapon 100000 (physical 100, Strength scaling 50 needing 20, graph 1) at level 3,
  // whose reinforcement raises physical attack by 1.2; behaviour 7 names attack 500.
  void LoadWeaponTables() {
    LoadGraphs(Graph());
    LoadTable(paramgen::EquipParamWeaponType(),
              {{100000, RuleRow(paramgen::EquipParamWeaponType())
                            .Set("attackPhysical", 100)
                            .Set("scalingStrength", 50)
                            .Set("requiredStrength", 20)
                            .Set("correctGraph", 1)
                            .Set("guardClass", 47)
                            .Set("strengthReference", 12)
                            .Set("guardDeflectLoss", 30)
                            .Set("attackDeflectLoss", 40)
                            .Set("costValue", 10)
                            .Set("category", 12)}});
    // Only level 3 has a row, so id 100000 finds no reinforcement and keeps its plain values.
    LoadTable(paramgen::ReinforceParamWeaponType(),
              {{3, RuleRow(paramgen::ReinforceParamWeaponType()).Set("physicalRate", 1.2).Set("costRate", 2.0)}});
    // Attack 500 is an ordinary weapon attack; 501 carries the magicAttack byte, which makes
    // BuildAttackContext answer true.
    LoadTable(paramgen::AtkParamType(true),
              {{500, RuleRow(paramgen::AtkParamType(true)).Set("deflectLossPercent", 50).Set("costPercent", 100)},
               {501, RuleRow(paramgen::AtkParamType(true))
                         .Set("magicAttack", 1)
                         .Set("magicMagic", 200)
                         .Set("value90", -7)
                         .Set("value88", 12)
                         .Set("value96", 33)}});
    // Behaviour 9 points at the same attack as 7, so the noAttack byte alone accounts for its
    // naming none.
    LoadTable(paramgen::BehaviorParamType(true),
              {{7, RuleRow(paramgen::BehaviorParamType(true)).Set("refId", 500).Set("category", 2).Set("flatCost", 4)},
               {8, RuleRow(paramgen::BehaviorParamType(true)).Set("refId", 501)},
               {9, RuleRow(paramgen::BehaviorParamType(true)).Set("refId", 500).Set("noAttack", 1)}});
  }
};

TEST(AttackCorrections, CombiningTakesTheSmallerBelowOneAndAddsAboveIt) {
  struct Case {
    float a, b, expected;
  };
  // Above one the bonuses are added, not the factors multiplied: 1.2 and 1.3 give 1 + 0.2 + 0.3 =
  // 1.5, not 1.56. The first two cases swap the arguments to show that their order does not
  // matter.
  const Case cases[] = {{0.8f, 1.3f, 0.8f}, {1.3f, 0.8f, 0.8f}, {1.2f, 1.3f, 1.5f}, {1.0f, 1.0f, 1.0f}};
  for (const Case& c : cases) EXPECT_FLOAT_EQ(c.expected, CombineCorrections(c.a, c.b)) << c.a << " " << c.b;
}

TEST_F(AttackRulesTest, TheGraphInterpolatesItsStagesWithTheirExponents) {
  LoadGraphs(Graph());
  // 15 lies halfway between the points 10 and 20, so the result is 50 + 0.5 x 30 = 65. Past the
  // last point the curve holds its last output, and at or below the first point its first.
  EXPECT_FLOAT_EQ(65.0f, CalcCorrectGraph::Evaluate(1, 15.0f));
  EXPECT_FLOAT_EQ(100.0f, CalcCorrectGraph::Evaluate(1, 50.0f));
  EXPECT_FLOAT_EQ(0.0f, CalcCorrectGraph::Evaluate(1, 0.0f));
  EXPECT_FLOAT_EQ(0.0f, CalcCorrectGraph::Evaluate(1, -3.0f));
  EXPECT_FLOAT_EQ(0.0f, CalcCorrectGraph::Evaluate(2, 15.0f));  // no row
}

TEST_F(AttackRulesTest, ExponentsCurveTheFirstStageBothWays) {
  LoadTable(paramgen::CalcCorrectGraphType(),
            {{1, Graph().Set("exponent0", 2.0)}, {2, Graph().Set("exponent0", -2.0)}});
  // Halfway through the stage an exponent of 2 gives 0.5^2 = 0.25 of the rise to 50. A negative
  // exponent bends the other way: 1 - (1 - 0.5)^2 = 0.75 of it.
  EXPECT_FLOAT_EQ(12.5f, CalcCorrectGraph::Evaluate(1, 5.0f));
  EXPECT_FLOAT_EQ(37.5f, CalcCorrectGraph::Evaluate(2, 5.0f));
}

TEST_F(AttackRulesTest, TwoEqualStagePointsTakeTheUpperOutput) {
  // A stat short of a first stage that starts at 10 and ends at 10.
  LoadGraphs(Graph().Set("stageStat0", 10));
  // Interpolating here would divide by the stage's width, 10 - 10 = 0. The rule is to answer the
  // upper output, 50, although 5 lies below both points.
  EXPECT_FLOAT_EQ(50.0f, CalcCorrectGraph::Evaluate(1, 5.0f));
  EXPECT_FLOAT_EQ(65.0f, CalcCorrectGraph::Evaluate(1, 15.0f));
}

// Graph floats from a table may be anything: integer results saturate, NaN gives 0.
TEST_F(AttackRulesTest, IntegerGraphResultsSaturate) {
  RuleRow huge = Graph();
  RuleRow nan = Graph();
  // Starts at 1 so that output 0 stays 0, which is why stat 0 still evaluates to 0 below. 3e38
  // still fits a float but lies far beyond a 32-bit integer, and converting such a value or a NaN
  // directly would be undefined behaviour.
  for (int i = 1; i < 5; ++i) {
    huge.Set("stageOut" + std::to_string(i), 3e38);
    nan.Set("stageOut" + std::to_string(i), std::numeric_limits<double>::quiet_NaN());
  }
  LoadTable(paramgen::CalcCorrectGraphType(), {{100, huge}, {101, nan}});
  EXPECT_EQ(2147483647, EvaluateGraph100(35));
  EXPECT_EQ(0, EvaluateGraph101(35));
  EXPECT_EQ(0, EvaluateGraph100(0));
}

TEST_F(AttackRulesTest, RequirementMetScalesAndShortfallPenalises) {
  LoadGraphs(Graph());
  // Met exactly: the scaling branch, 1 + 50 % of the graph at 20 (80).
  EXPECT_FLOAT_EQ(1.4f, CalcRequirementCorrection(20, 20, 50.0f, 1));
  // With scaling 0 the correction is exactly 1 although the stat is 10 over. A stat of 0 against a
  // requirement of 0 counts as met, not as a shortfall.
  EXPECT_FLOAT_EQ(1.0f, CalcRequirementCorrection(20, 30, 0.0f, 1));
  EXPECT_FLOAT_EQ(1.0f, CalcRequirementCorrection(0, 0, 0.0f, 1));
  // Short by 20 % and by 40 %: the same floor of about 0.198.
  const float at20 = CalcRequirementCorrection(20, 16, 50.0f, 1);
  EXPECT_NEAR(0.198, at20, 1e-3);
  EXPECT_FLOAT_EQ(at20, CalcRequirementCorrection(20, 12, 50.0f, 1));
  // Short by 10 %: between the floor and 1.
  const float at10 = CalcRequirementCorrection(20, 18, 50.0f, 1);
  // Only the order is checked: a 10 % shortfall costs something, but less than a 20 % one.
  EXPECT_GT(at10, at20);
  EXPECT_LT(at10, 1.0f);
}

TEST(AttackHumanity, TheBonusCurve) {
  struct Case {
    float humanity, expected;
  };
  // The cases sit at the edges of the curve: half a point earns nothing, 10 and 99 give the same
  // 1.21, and 100 falls outside the range and drops back to no bonus.
  const Case cases[] = {{0.0f, 1.0f}, {0.5f, 1.0f}, {1.0f, 1.05f}, {2.0f, 1.075f},
                        {10.0f, 1.21f}, {99.0f, 1.21f}, {100.0f, 1.0f}};
  for (const Case& c : cases) EXPECT_FLOAT_EQ(c.expected, HumanityAttackBonusAt(c.humanity)) << c.humanity;
}

TEST_F(AttackRulesTest, OnlyFlaggedWeaponsTakeTheHumanityBonus) {
  // The plain weapon has 2 and not 0, which shows that a particular bit decides and not merely a
  // nonzero byte.
  LoadTable(paramgen::EquipParamWeaponType(),
            {{1000, RuleRow(paramgen::EquipParamWeaponType()).Set("humanityFlags", 1)},
             {2000, RuleRow(paramgen::EquipParamWeaponType()).Set("humanityFlags", 2)}});
  PlayerParamRecord stats;
  stats.humanity = 10;
  WeaponParamRef flagged, plain;
  flagged.Set(1000);
  plain.Set(2000);
  EXPECT_FLOAT_EQ(1.21f, CalcHumanityAttackBonus(flagged, &stats));
  EXPECT_FLOAT_EQ(1.0f, CalcHumanityAttackBonus(plain, &stats));
  EXPECT_FLOAT_EQ(1.0f, CalcHumanityAttackBonus(flagged, nullptr));
}

TEST(AttackDurability, ClassesAndRatesByWear) {
  struct Case {
    int maximum, current, cls;
    float ratio, rate;
  };
  // Exactly 30 % still belongs to the worn class 1, 31 % no longer does. A maximum of 0 reports
  // ratio 0 without a division, yet counts as class 0 with the full rate, unlike a weapon worn
  // down to 0.
  const Case cases[] = {{100, 0, 2, 0.0f, 0.5f},
                        {100, 30, 1, 0.3f, 0.7f},
                        {100, 31, 0, 0.31f, 1.0f},
                        {0, 5, 0, 0.0f, 1.0f}};
  for (const Case& c : cases) {
    // Starts at a value no case expects, so a ratio of 0 proves that the call wrote it.
    float ratio = -1.0f;
    EXPECT_EQ(c.cls, GetDurabilityClass(&ratio, c.maximum, c.current)) << c.current;
    EXPECT_FLOAT_EQ(c.ratio, ratio);
    EXPECT_FLOAT_EQ(c.rate, GetDurabilityAttackRate(c.maximum, c.current));
  }
  // The ratio pointer is optional; the class is still worked out without it.
  EXPECT_EQ(2, GetDurabilityClass(nullptr, 100, 0));
}

TEST_F(AttackRulesTest, EndToEndAWeakFighterAgainstDefenceOneHundred) {
  LoadWeaponTables();
  Fighter fighter;
  fighter.data.param.strength = 16;
  AttackContext context;
  // False means that this is no magic attack, not that the call failed: the context is filled all
  // the same.
  EXPECT_FALSE(BuildAttackContext(&fighter, context, 7, 0));
  EXPECT_EQ(500, context.atkId);
  EXPECT_EQ(1, context.atkKind);
  EXPECT_EQ(2, context.GetCategory());
  EXPECT_EQ(1, context.weaponSlot);
  EXPECT_EQ(100003, context.weaponId);
  EXPECT_FALSE(context.twoHanded);
  EXPECT_EQ(&fighter, context.character);

  // Base 100 x 1.2 = 120; Strength 16 of 20 is a 20 % shortfall: correction
  // (100 - a x 20^2) / 100 with a = (20 - 100) / (1 - 20^2), 0.19799499; Dexterity has no
  // requirement and no scaling (1.0), so the pair combines to 0.19799499.
  WeaponAttackPower power;
  float extra = -1.0f;
  CalcWeaponAttackPower(power, extra, &fighter.data.param, context.weaponId, context.altWeaponId, 1.0f, context);
  EXPECT_FLOAT_EQ(23.759401f, power.physical);
  EXPECT_FLOAT_EQ(0.0f, power.magic);
  EXPECT_FLOAT_EQ(0.0f, extra);

  // Against defence 100 the ratio 0.2375940 lies in the first curve: cut
  // 90 + (60 - 90) / 0.88^2 x (0.2375940 - 0.12)^2 = 89.464294 %, so 2.5032206 passes.
  const ElementValues attack = {{power.physical, power.magic, power.fire, power.lightning}};
  const ElementValues defense = {{100.0f, 100.0f, 100.0f, 100.0f}};
  const ElementValues ones = {{1.0f, 1.0f, 1.0f, 1.0f}};
  // With all multipliers at 1, no hit kind, no extra flag and a rate override of -1, the total is
  // what the defence cut lets through and nothing else.
  const ElementValues multipliers[4] = {ones, ones, ones, ones};
  float fire = -1.0f;
  EXPECT_NEAR(2.5032206, CalcTotalDamage(false, false, fire, attack, defense, multipliers, false, -1.0f), 1e-5);
  EXPECT_FLOAT_EQ(0.0f, fire);

  // Two-handed the Strength used is 16 x 1.5 = 24: the requirement is met and scales by
  // 1 + 50 % x graph(24) = 1.42, so the attack is 120 x 1.42.
  fighter.holding = 2;
  // The holding state is read while the context is built, so it has to be rebuilt after the
  // change; the earlier one would still say one-handed.
  EXPECT_FALSE(BuildAttackContext(&fighter, context, 7, 0));
  EXPECT_TRUE(context.twoHanded);
  CalcWeaponAttackPower(power, extra, &fighter.data.param, context.weaponId, context.altWeaponId, 1.0f, context);
  EXPECT_FLOAT_EQ(170.4f, power.physical);
  // Strength 16 reaches 20 only through the two-handed factor. The two calls differ in the third
  // argument alone, and setting it takes that help away.
  EXPECT_TRUE(CheckWeaponRequirements(&fighter.data.param, context.weaponId, false, true));
  EXPECT_FALSE(CheckWeaponRequirements(&fighter.data.param, context.weaponId, true, true));
}

TEST_F(AttackRulesTest, EffectsAndTheMultiplierScaleTheWeaponAttack) {
  LoadWeaponTables();
  // The float at offset 72 comes back as multiplier 0 and the integer at 88 as addend 0, the pair
  // that acts on the physical attack.
  LoadRows({{40, ruletest::SpEffectRow().Duration(-1.0f).F32(72, 2.0f).S32(88, 5)}});
  Fighter fighter;
  fighter.data.param.strength = 20;
  // The effect must be in the list before BuildAttackContext runs, because that call gathers the
  // modifiers which CalcWeaponAttackPower later uses. A negative result means the effect was
  // refused, and the rest would then test nothing.
  ASSERT_GE(fighter.list.AddEffect(40, 1.0f, 1.0f, -1, false, 1.0f, false), 0);
  fighter.list.Update(1.0f / 30.0f, false);
  AttackContext context;
  BuildAttackContext(&fighter, context, 7, 0);
  EXPECT_FLOAT_EQ(2.0f, context.modifiers.multipliers[0]);
  EXPECT_FLOAT_EQ(5.0f, context.modifiers.addends[0]);
  WeaponAttackPower power;
  float extra = 0.0f;
  // 120 x 1.4 (met at 20) x 0.5 (multiplier) x 2 (effect) + 5.
  CalcWeaponAttackPower(power, extra, &fighter.data.param, context.weaponId, -1, 0.5f, context);
  // The addend comes after all factors: 168 + 5 = 173. Added before the halving it would give (336
  // + 5) x 0.5 = 170.5.
  EXPECT_FLOAT_EQ(173.0f, power.physical);
}

TEST_F(AttackRulesTest, MagicAttacksAreFlaggedByTheAttackRowUnlessTheFlagsForbid) {
  LoadWeaponTables();
  Fighter fighter;
  AttackContext context;
  EXPECT_TRUE(BuildAttackContext(&fighter, context, 8, 0));
  EXPECT_EQ(501, context.atkId);
  WeaponAttackPower power;
  float extra = 0.0f;
  // The magic bases of the attack row with the catalyst's corrections (no scaling: 1.0).
  CalcWeaponAttackPower(power, extra, &fighter.data.param, context.weaponId, -1, 1.0f, context);
  // The weapon's own physical 100 plays no part in a magic attack: the 200 and the extra 33 both
  // come from attack row 501.
  EXPECT_FLOAT_EQ(200.0f, power.magic);
  EXPECT_FLOAT_EQ(0.0f, power.physical);
  EXPECT_FLOAT_EQ(33.0f, extra);
  // Each of these bits is enough by itself to turn the answer to false, although the attack row
  // still says magic.
  for (tl_int32 flags : {0x08, 0x20, 0x40}) {
    EXPECT_FALSE(BuildAttackContext(&fighter, context, 8, flags)) << flags;
  }
  // Flag 0x40 also replaces the weapon: the context names 900000 instead of the fighter's 100003.
  BuildAttackContext(&fighter, context, 8, 0x40);
  EXPECT_EQ(900000, context.weaponId);
  // A behaviour row whose attack byte is set names no attack; a missing row neither.
  EXPECT_FALSE(BuildAttackContext(&fighter, context, 9, 0));
  // The context has been through several calls by now, so -1 shows that a behaviour without an
  // attack resets the id.
  EXPECT_EQ(-1, context.atkId);
  EXPECT_FALSE(BuildAttackContext(&fighter, context, 77, 0));
  EXPECT_EQ(-1, context.atkId);
  EXPECT_EQ(0, context.GetCategory());
}

class Characters : public RuleCharacterLink {
 public:
  SpecialEffectOwner* shooter = nullptr;
  // Any handle but the shooter's finds nobody, which stands for a shooter that no longer exists.
  SpecialEffectOwner* FindCharacter(tl_int32 handle) override {
    return shooter && handle == shooter->GetHandle() ? shooter : nullptr;
  }
};

TEST_F(AttackRulesTest, AttackValuesComeFromTheCharacterItsShooterOrTheRow) {
  LoadWeaponTables();
  Fighter fighter;
  fighter.overrides = true;
  Characters characters;
  characters.shooter = &fighter;
  // The link points at a local object, so the reset at the end has to be reached; an ASSERT that
  // returned early would leave the pointer dangling for later tests.
  SetRuleCharacterLink(&characters);

  AttackValueRef row;
  row.atkId = 501;
  row.atkKind = 1;
  EXPECT_EQ(-7, GetAttackValue90(row));
  EXPECT_FLOAT_EQ(12.0f, GetAttackValue88(row));
  EXPECT_FLOAT_EQ(1.0f, GetOwnerAttackRate(row, 3));
  AttackContext context;
  // Index 1 is the magic element: 200 x 0.5 + 1 = 101.
  context.modifiers.multipliers[1] = 0.5f;
  context.modifiers.addends[1] = 1.0f;
  WeaponAttackPower bases;
  float value96 = 0.0f;
  GetAttackBases(row, context, bases, value96);
  EXPECT_FLOAT_EQ(101.0f, bases.magic);
  EXPECT_FLOAT_EQ(33.0f, value96);

  AttackValueRef own = row;
  own.character = &fighter;
  // A character that overrides the value wins over the row's 12.
  EXPECT_FLOAT_EQ(88.5f, GetAttackValue88(own));
  EXPECT_FLOAT_EQ(5.0f, GetOwnerAttackRate(own, 3));

  AttackValueRef bullet = row;
  bullet.shooterHandle = fighter.GetHandle();
  // The bullet has no character of its own, so its shooter is looked up by handle through the link
  // and asked instead.
  EXPECT_FLOAT_EQ(94.5f, GetAttackValue94(bullet));
  GetAttackBases(bullet, context, bases, value96);
  // This is offset 82 plus a half, unmodified: a value supplied by the shooter skips the context's
  // multiplier and addend, which would have made it 42.25.
  EXPECT_FLOAT_EQ(82.5f, bases.magic);
  // An unknown handle is no error: the value falls back to the attack row and the rate to 1.
  bullet.shooterHandle = fighter.GetHandle() + 1;  // the shooter is gone
  EXPECT_EQ(-7, GetAttackValue90(bullet));
  EXPECT_FLOAT_EQ(1.0f, GetOwnerAttackRate(bullet, 0));
  SetRuleCharacterLink(nullptr);
}

TEST_F(AttackRulesTest, GuardLimitsDeflectLossAndAttackCost) {
  LoadWeaponTables();
  // Strength 16 misses the weapon's 20 and 25 meets it, which separates the two branches in the
  // checks below.
  PlayerParamRecord weak;
  weak.strength = 16;
  PlayerParamRecord strong;
  strong.strength = 25;
  // The requirement fails: the guard limit answers true whatever the value.
  EXPECT_TRUE(CalcGuardClassLimit(&weak, 100003, 4, 1000.0f, false));
  // Guard class 47 of kind 4: 130, two-handed 110.
  EXPECT_TRUE(CalcGuardClassLimit(&strong, 100003, 4, 129.0f, false));
  // The limit itself is already out: 129 passes and 130 does not. 115 would pass one-handed but
  // exceeds the two-handed 110. Under kind 5 this guard class fails even at -999.
  EXPECT_FALSE(CalcGuardClassLimit(&strong, 100003, 4, 130.0f, false));
  EXPECT_FALSE(CalcGuardClassLimit(&strong, 100003, 4, 115.0f, true));
  EXPECT_FALSE(CalcGuardClassLimit(&strong, 100003, 5, -999.0f, false));

  // Guard side: Strength 25 - 12 clamped to 10, + trunc(50 % x 30 x 2) = 30 makes 40, minus 5.
  EXPECT_EQ(35, CalcDeflectDurabilityLoss(&strong, 100003, 7, 2.0f, 1, false));
  EXPECT_EQ(0, CalcDeflectDurabilityLoss(&weak, 100003, 7, 2.0f, 0, false));
  EXPECT_EQ(0, CalcDeflectDurabilityLoss(&strong, 100003, 7, 0.0f, 2, false));  // never negative
  // The switch wins over the level 1 passed in: 40 - 2 x 5 = 30 instead of 35. It is global and
  // has to go back to 0 for the checks that follow.
  GameRule::TestGuardDeflectBreakLevel = 2;
  EXPECT_EQ(30, CalcDeflectDurabilityLoss(&strong, 100003, 7, 2.0f, 1, false));
  GameRule::TestGuardDeflectBreakLevel = 0;
  // Attack side: trunc(50 % x 40) + 10 - 10, not clamped.
  AttackContext context;
  context.atkId = 500;
  context.atkKind = 1;
  context.weaponId = 100003;
  // The added 10 is again the Strength part, 25 - 12 limited to 10, and the subtracted 10 is level
  // 2 at 5 a step.
  EXPECT_EQ(20, CalcDeflectDurabilityLoss(context, &strong, 100003, 2));

  // Cost: g = (100 % + 1) x (10 x 2 + 1) x 3 = 126, clamped to 100; (1 - 1) x 50 + 4 flat.
  EXPECT_FLOAT_EQ(4.0f, CalcAttackCost(&strong, 100003, 7, 50.0f, 3.0f, false));
  // g = 2 x 21 x 0.5 = 21: 0.79 x 50 + 4 = 43.5; trailing with category 12: x 0.7.
  EXPECT_FLOAT_EQ(43.5f, CalcAttackCost(&strong, 100003, 7, 50.0f, 0.5f, false));
  // The 0.7 covers the flat part as well: (39.5 + 4) x 0.7. On the 39.5 alone it would give 31.65.
  EXPECT_FLOAT_EQ(30.45f, CalcAttackCost(&strong, 100003, 7, 50.0f, 0.5f, true));
  // Requirements failing: no reduction.
  EXPECT_FLOAT_EQ(54.0f, CalcAttackCost(&weak, 100003, 7, 50.0f, 0.5f, false));
  // Reads the row's flat cost without any weapon; an id with no behaviour row costs 0.
  EXPECT_FLOAT_EQ(4.0f, GetBehaviorFlatCost(7));
  EXPECT_FLOAT_EQ(0.0f, GetBehaviorFlatCost(-7));
  // The weapon's 10 times the level 3 costRate of 2. An id whose weapon has no row gives 0.
  EXPECT_FLOAT_EQ(20.0f, CalcWeaponValue212(100003));
  EXPECT_FLOAT_EQ(10.0f, CalcWeaponValue212(100000));  // level 0 has no reinforcement row
  EXPECT_FLOAT_EQ(0.0f, CalcWeaponValue212(555500));
}

}  // namespace attackrulestest
