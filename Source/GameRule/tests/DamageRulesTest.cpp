/*
 * Tests the defending side of a hit: how much of an attack a defence lets through, how the four
 * elements add up, and what defence a character gets from stats, effects, armour, guards or an NPC
 * row. The curve and sum tests work on plain numbers, while those built on DefenseTest load rows
 * first. Their graphs return the stat unchanged, so the weights can be read straight off the
 * results. ElementValues holds physical, magic, fire and lightning in that order.
 */
#include "Source/GameRule/DamageRules.h"

#include <gtest/gtest.h>

#include "Source/GameRule/GameRule.h"
#include "Source/GameRule/tests/RuleTestSupport.h"
#include "Source/GameData/PlayerGameData.h"

using namespace NS_ZARN;
using paramgen::RuleRow;

namespace damagerulestest {

TEST(DamageDefenseCut, TheCurveThroughItsPoints) {
  struct Case {
    float attack, defense, expected;
  };
  // The ratio is attack over defence and the cut is the percentage taken off: 250 against 100 is
  // 2.5, cut 30, so 70 % of 250 = 175 passes. The cut ends at 90 for weak attacks and at 10 for
  // strong ones, and a defence of 0 is given ratio 8 instead of a division by zero.
  const Case cases[] = {{100.0f, 100.0f, 40.0f},   // ratio 1.0: cut 60
                        {100.0f, 0.0f, 90.0f},     // no defence: ratio 8, cut 10
                        {250.0f, 100.0f, 175.0f},  // ratio 2.5: cut 30
                        {0.0f, 50.0f, 0.0f},       {100.0f, 1000.0f, 10.0f},  // ratio 0.1: cut 90
                        {900.0f, 100.0f, 810.0f}};  // ratio 9: cut 10
  for (const Case& c : cases) {
    EXPECT_FLOAT_EQ(c.expected, CalcDefenseCutDamage(c.attack, c.defense)) << c.attack << " / " << c.defense;
  }
  // Continuous where the pieces meet.
  EXPECT_NEAR(CalcDefenseCutDamage(99.999f, 100.0f), CalcDefenseCutDamage(100.0f, 100.0f), 5e-3);
  // Ratios 1, 2.5 and 0.12 are where two pieces of the curve join; a jump there would make a tiny
  // change of attack shift the damage abruptly.
  EXPECT_NEAR(CalcDefenseCutDamage(250.001f, 100.0f), CalcDefenseCutDamage(250.0f, 100.0f), 5e-3);
  EXPECT_NEAR(CalcDefenseCutDamage(12.0001f, 100.0f), 12.0f * 0.1f, 1e-3);
}

TEST(DamageDefenseCut, TheCurvePointsAreRead) {
  const float saved = GameRule::DefenseCutCurve[1];
  // Entry 1 is the cut at ratio 1, so 50 lets half of the 100 pass. The curve is global, and later
  // tests rely on the saved value being put back.
  GameRule::DefenseCutCurve[1] = 50.0f;
  EXPECT_FLOAT_EQ(50.0f, CalcDefenseCutDamage(100.0f, 100.0f));
  GameRule::DefenseCutCurve[1] = saved;
}

class TotalDamage : public ::testing::Test {
 protected:
  // Physical and magic each meet an equal defence, so 40 of each passes; this is the 80 that the
  // scales below are applied to.
  const ElementValues attack = {{100.0f, 100.0f, 0.0f, 0.0f}};
  const ElementValues defense = {{100.0f, 100.0f, 100.0f, 100.0f}};
  const ElementValues ones = {{1.0f, 1.0f, 1.0f, 1.0f}};
};

TEST_F(TotalDamage, HitKindsAndTheExtraFlagScaleTheSum) {
  const ElementValues multipliers[4] = {ones, ones, ones, ones};
  struct Case {
    bool first, second, extra;
    float rateOverride, scale;
  };
  // The first hit kind gives 1.125 and wins when both are set; the second alone gives 0.8. An
  // override replaces that factor only if a hit kind is set, so 0.3 without one changes nothing,
  // and -1 means no override. The extra flag multiplies on top: 0.8 x 1.4 = 1.12.
  const Case cases[] = {{false, false, false, -1.0f, 1.0f}, {false, false, false, 0.3f, 1.0f},
                        {true, false, false, -1.0f, 1.125f}, {true, true, false, -1.0f, 1.125f},
                        {false, true, false, -1.0f, 0.8f},  {true, false, false, 0.5f, 0.5f},
                        {false, false, true, -1.0f, 1.4f},  {false, true, true, -1.0f, 1.12f}};
  for (const Case& c : cases) {
    float fire = -1.0f;
    EXPECT_FLOAT_EQ(80.0f * c.scale,
                    CalcTotalDamage(c.first, c.second, fire, attack, defense, multipliers, c.extra, c.rateOverride))
        << c.first << c.second << c.extra << c.rateOverride;
    EXPECT_FLOAT_EQ(0.0f, fire);
  }
}

TEST_F(TotalDamage, EachElementTakesItsFourMultipliersAndNeverCountsBelowZero) {
  ElementValues first = ones;
  first.v[0] = 2.0f;
  ElementValues second = ones;
  // Magic becomes 40 x -3 = -120. Each element is raised to 0 before the sum, otherwise this one
  // would cancel the 80 physical and 40 fire.
  second.v[1] = -3.0f;  // the magic part turns negative
  const ElementValues multipliers[4] = {first, second, ones, ones};
  const ElementValues withFire = {{100.0f, 100.0f, 100.0f, 0.0f}};
  float fire = -1.0f;
  // Physical 40 x 2, magic raised to 0, fire 40.
  EXPECT_FLOAT_EQ(120.0f, CalcTotalDamage(false, false, fire, withFire, defense, multipliers, false, -1.0f));
  EXPECT_FLOAT_EQ(40.0f, fire);
  // The override 0.5 replaces the second kind's 0.8 and the extra flag adds 1.4: 120 x 0.7 = 84.
  // The separate fire result is scaled in the same way, 40 x 0.7 = 28.
  EXPECT_FLOAT_EQ(84.0f, CalcTotalDamage(false, true, fire, withFire, defense, multipliers, true, 0.5f));
  EXPECT_FLOAT_EQ(28.0f, fire);
}

TEST(DamageHitEffectId, DigitsFromTheFiveInputs) {
  // The digits are a leading 1, two for the first input, one each for the next three, a 0 and two
  // for the last. Larger inputs lose their upper digits, as 167 becomes 67, and so cannot spill
  // into a neighbour's place.
  EXPECT_EQ(112345067, MakeHitEffectId(12, 3, 4, 5, 67));
  EXPECT_EQ(112345067, MakeHitEffectId(112, 13, 24, 35, 167));
  EXPECT_EQ(100000000, MakeHitEffectId(0, 0, 0, 0, 0));
}

class DefenseTest : public ruletest::RuleTest {
 protected:
  // Graph 102 passes its stat through (0..1000 to 0..1000), graphs 110..113 likewise.
  void LoadIdentityGraphs() {
    auto identity = [] {
      RuleRow g(paramgen::CalcCorrectGraphType());
      for (int i = 0; i < 5; ++i) {
        g.Set("stageStat" + std::to_string(i), 250.0 * i).Set("stageOut" + std::to_string(i), 250.0 * i);
      }
      return g;
    };
    LoadTable(paramgen::CalcCorrectGraphType(),
              {{102, identity()}, {110, identity()}, {111, identity()}, {112, identity()}, {113, identity()}});
  }
};

TEST_F(DefenseTest, GrowthDefenceWeighsTheStatsButNotLuck) {
  LoadIdentityGraphs();
  PlayerParamRecord stats;
  stats.vitality = 10;
  stats.durability = 5;
  stats.humanity = 2;
  // These are the weighted stats before the graph; CalcGrowthDefense sends them through graph 102
  // and rounds.
  const ElementValues points = CalcGrowthDefensePoints(&stats);
  // Physical: 0.9 x 10 + 0.9 x 2 (humanity) + 1.8 x 5.
  EXPECT_NEAR(19.8, points.v[0], 1e-4);
  // Magic takes 0.85 of each of the three stats. Fire does the same for vitality and humanity but
  // takes 2.2 x 5 = 11 from durability, and lightning is the plain sum 10 + 2 + 5.
  EXPECT_NEAR(8.5 + 1.7 + 4.25, points.v[1], 1e-4);
  EXPECT_NEAR(8.5 + 1.7 + 11.0, points.v[2], 1e-4);
  EXPECT_NEAR(17.0, points.v[3], 1e-4);
  const ElementValues before = CalcGrowthDefense(&stats);
  EXPECT_FLOAT_EQ(20.0f, before.v[0]);  // 19.8 rounded half up
  EXPECT_FLOAT_EQ(14.0f, before.v[1]);  // 14.45
  stats.luck = 99;
  const ElementValues after = CalcGrowthDefense(&stats);
  for (int e = 0; e < 4; ++e) EXPECT_FLOAT_EQ(before.v[e], after.v[e]) << e;
  // Missing stats give a defence of 0.
  EXPECT_FLOAT_EQ(0.0f, CalcGrowthDefense(nullptr).v[0]);
}

TEST_F(DefenseTest, EffectsRateAndAddToDefence) {
  LoadIdentityGraphs();
  // The rate at offset 104 acts on physical and the addend at 132 on lightning, so each is seen by
  // itself in the results.
  LoadRows({{50, ruletest::SpEffectRow().Duration(-1.0f).F32(104, 2.0f).S32(132, 7)}});
  ruletest::FakeOwner owner;
  ASSERT_GE(owner.list.AddEffect(50, 1.0f, 1.0f, -1, false, 1.0f, false), 0);
  owner.list.Update(1.0f / 30.0f, false);
  PlayerParamRecord stats;
  stats.vitality = 10;
  const ElementValues d = CalcGrowthDefenseWithEffects(&stats, &owner.list);
  EXPECT_FLOAT_EQ(18.0f, d.v[0]);  // 9 x 2
  EXPECT_FLOAT_EQ(10.0f + 7.0f, d.v[3]);
  EXPECT_FLOAT_EQ(9.0f, CalcGrowthDefenseWithEffects(&stats, nullptr).v[0]);
}

TEST_F(DefenseTest, ArmourPiecesAddReinforcedDefenceToughnessAndResistance) {
  LoadIdentityGraphs();
  LoadTable(paramgen::EquipParamProtectorType(),
            {{200000, RuleRow(paramgen::EquipParamProtectorType())
                          .Set("defensePhysical", 40)
                          .Set("defenseMagic", 10)
                          .Set("kind2Percent", 50)
                          .Set("saToughness", 12)
                          .Set("resist1", 30)}});
  LoadTable(paramgen::ReinforceParamProtectorType(),
            {{2, RuleRow(paramgen::ReinforceParamProtectorType()).Set("physicalRate", 1.5).Set("resist1Rate", 2)}});
  // Level 2 of the piece: physical 40 x 1.5 x factor 0.5, kind 2 adds 50 %.
  const ElementValues piece = CalcProtectorDefense(200002, 0.5f, 2);
  EXPECT_FLOAT_EQ(45.0f, piece.v[0]);
  // The kind's 50 % raises only the physical part: magic is 10 x 0.5 = 5, not 7.5.
  EXPECT_FLOAT_EQ(5.0f, piece.v[1]);
  EXPECT_FLOAT_EQ(30.0f, CalcProtectorDefense(200002, 0.5f, 4).v[0]);
  const ElementValues none = CalcProtectorDefense(777000, 1.0f, 2);
  for (float v : none.v) EXPECT_FLOAT_EQ(0.0f, v);

  PlayerParamRecord stats;
  stats.vitality = 10;  // growth physical 9
  stats.durability = 20;
  // The four slots cover a level 2 piece, an id without a row, the same piece at level 0 and an
  // empty slot. Level 0 has no reinforcement row and counts with its plain 40.
  const tl_int32 ids[4] = {200002, 777000, 200000, -1};
  const tl_float32 factors[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  const ElementValues totals = CalcProtectorDefenseTotals(&stats, ids, factors, 0, nullptr);
  EXPECT_FLOAT_EQ(CalcGrowthDefense(&stats).v[0] + 60.0f + 40.0f, totals.v[0]);
  // Toughness is not reinforced: both real pieces give 12, whatever their level.
  EXPECT_FLOAT_EQ(24.0f, CalcProtectorSaToughnessTotal(ids, factors));
  // Resistance 1: Durability 20 through graph 111, plus 30 x 2 and 30 x 1.
  EXPECT_FLOAT_EQ(20.0f + 60.0f + 30.0f, CalcStatCorrectedValues(1, &stats, ids, factors, nullptr));
  EXPECT_FLOAT_EQ(0.0f, CalcStatCorrectedValues(4, &stats, ids, factors, nullptr));
}

TEST_F(DefenseTest, GuardsLetTheirShareThrough) {
  LoadTable(paramgen::EquipParamWeaponType(),
            {{300000, RuleRow(paramgen::EquipParamWeaponType())
                          .Set("guardCutPhysical", 80)
                          .Set("guardCutFire", 50)
                          .Set("guardKind1", 10)}});
  LoadTable(paramgen::AtkParamType(true), {{600, RuleRow(paramgen::AtkParamType(true)).Set("guardBreakPercent", 25)}});
  LoadTable(paramgen::BehaviorParamType(true), {{60, RuleRow(paramgen::BehaviorParamType(true)).Set("refId", 600)}});
  ElementValues out;
  // The 1.1 below comes from guardKind1 for kind 1 and touches physical only, the 1.25 from attack
  // 600's guardBreakPercent, reached through behaviour 60, and the 0.5 is the last argument.
  EXPECT_TRUE(static_cast<bool>(CalcGuardDamageRates(60, out, 1, 1.0f, 300000, 0.5f)));
  // Physical: 100 - 1.1 x 80 x 1.25 x 0.5 = 45 %; fire: 100 - 50 x 0.625 = 68.75 %.
  EXPECT_FLOAT_EQ(0.45f, out.v[0]);
  EXPECT_FLOAT_EQ(1.0f, out.v[1]);
  EXPECT_FLOAT_EQ(0.6875f, out.v[2]);
  // A weapon without a row answers false but still writes the rates: everything passes, and the
  // 0.45 from the call before is gone.
  EXPECT_FALSE(static_cast<bool>(CalcGuardDamageRates(60, out, 1, 1.0f, 999900, 1.0f)));
  EXPECT_FLOAT_EQ(1.0f, out.v[0]);
}

TEST_F(DefenseTest, NpcDefenceAndGuards) {
  LoadTable(paramgen::NpcParamType(), {{10, RuleRow(paramgen::NpcParamType())
                                                .Set("defensePhysical", 200)
                                                .Set("kind3Percent", -50)
                                                .Set("defenseLightning", 30)
                                                .Set("guardMagic", 40)}});
  NpcParamRef npc;
  npc.Set(10);
  const ElementValues d = CalcNpcDefense(nullptr, npc, 3);
  // Kind 3 carries -50 %, which halves the physical 200 and leaves lightning alone; kind 0 has no
  // percentage and gets the full 200.
  EXPECT_FLOAT_EQ(100.0f, d.v[0]);
  EXPECT_FLOAT_EQ(30.0f, d.v[3]);
  EXPECT_FLOAT_EQ(200.0f, CalcNpcDefense(nullptr, npc, 0).v[0]);
  ElementValues out;
  // Behaviour -1 brings no guard break, so the row's 40 % comes off magic unchanged.
  CalcNpcGuardDamageRates(-1, out, npc, 0, 1.0f);
  EXPECT_FLOAT_EQ(1.0f, out.v[0]);
  EXPECT_FLOAT_EQ(0.6f, out.v[1]);
  NpcParamRef missing;
  missing.Set(11);
  EXPECT_FLOAT_EQ(0.0f, CalcNpcDefense(nullptr, missing, 1).v[0]);
}

class HitEffectOwner : public ruletest::FakeOwner {
 public:
  // With useKey the caller's key comes back as the value, which lets the test place it on either
  // side of the threshold.
  tl_int32 GetHitEffectValue(bool useKey, tl_int32 key) const override { return useKey ? key : 3; }
  tl_float32 GetHitEffectRate() const override { return 0.9f; }
};

TEST_F(DefenseTest, HitEffectRateAgainstTheThreshold) {
  bool marker = false;
  EXPECT_FLOAT_EQ(1.0f, CalcHitEffectRate(5, nullptr, true, 0, marker));
  HitEffectOwner owner;
  // The threshold includes its own value: 6 against 5 changes nothing, while 5 against 5 lowers
  // the rate and sets the marker.
  EXPECT_FLOAT_EQ(1.0f, CalcHitEffectRate(5, &owner, true, 6, marker));
  EXPECT_FALSE(marker);
  EXPECT_FLOAT_EQ(0.25f, CalcHitEffectRate(5, &owner, true, 5, marker));
  EXPECT_TRUE(marker);
  // Cleared because the last call left it set; otherwise the next check would prove nothing.
  marker = false;
  EXPECT_FLOAT_EQ(0.9f, CalcHitEffectRate(5, &owner, false, 3, marker));
  EXPECT_TRUE(marker);
  // An effect caps the rate at 1 - 30 %.
  LoadRows({{70, ruletest::SpEffectRow().Duration(-1.0f).U8(326, 30)}});
  ASSERT_GE(owner.list.AddEffect(70, 1.0f, 1.0f, -1, false, 1.0f, false), 0);
  owner.list.Update(1.0f / 30.0f, false);
  // The cap is a minimum, not another factor: the owner's 0.9 drops to 0.7, where a product would
  // be 0.63.
  EXPECT_FLOAT_EQ(0.7f, CalcHitEffectRate(5, &owner, false, 3, marker));
}

}  // namespace damagerulestest
