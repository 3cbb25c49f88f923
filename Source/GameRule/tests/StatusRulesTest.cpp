/*
 * Pins the numbers of the status rules at their edges: equipment load, stamina, fall damage,
 * discovery, levels and item ids. The plain tests pass their values straight in, while the
 * StatusRulesTest ones first load parameter rows or set the data link that the rules read from.
 * GameRule holds process-wide values, so a test that changes one puts it back, or later tests
 * would see other results. Effects are stepped once with Update before a rule reads them.
 */
#include "Source/GameRule/StatusRules.h"

#include <gtest/gtest.h>

#include "ClassLibrary/Core/System/TLRuntime.h"
#include "ClassLibrary/Core/System/TLSystemProperties.h"
#include "Source/GameRule/GameRule.h"
#include "Source/GameRule/tests/RuleTestSupport.h"
#include "Source/GameData/PlayerGameData.h"
#include "Source/Sys/GameMan/GameMan.h"

using namespace NS_ZARN;
using paramgen::RuleRow;

namespace statusrulestest {

TEST(StatusLoad, MaxEquipWeightFromEndurance) {
  PlayerParamRecord stats;
  stats.endurance = 10;
  EXPECT_FLOAT_EQ(50.0f, CalcMaxEquipWeight(&stats));
  EXPECT_FLOAT_EQ(40.0f, CalcMaxEquipWeight(nullptr));
}

// Kept as the rule has it: the debug property raises the minimum for good.
TEST(StatusLoad, TheDebugPropertyRaisesTheMinimumForGood) {
  TLSystemProperties* properties = TLSY::TLGetRuntime()->GetSystemProperties();
  // The call itself writes the raised minimum to this static, so the old value must be saved
  // before it. The expected weight is 100000000 + 10.
  const float saved = GameRule::MinEquipWeight;
  PlayerParamRecord stats;
  stats.endurance = 10;
  properties->Set(u"GameRule.IsDbgMaxBaseEquipWeight", u"true");
  EXPECT_FLOAT_EQ(100000010.0f, CalcMaxEquipWeight(&stats));
  properties->Set(u"GameRule.IsDbgMaxBaseEquipWeight", u"false");
  EXPECT_FLOAT_EQ(100000000.0f, GameRule::MinEquipWeight);
  GameRule::MinEquipWeight = saved;
}

TEST(StatusLoad, LoadClassesAndSpeedSteps) {
  struct Case {
    float weight, maximum;
    bool lightAsZero, forced;
    int expected;
  };
  // Upper bounds belong to the lower class: 50 of 100 is class 2 and 50.01 is class 3. At 25 the
  // load is class 1, or 0 with lightAsZero. Above the maximum it is 4, and forced gives 4 even at
  // a hundredth of the maximum.
  const Case cases[] = {{50.0f, 100.0f, false, false, 2},  {50.01f, 100.0f, false, false, 3},
                        {25.0f, 100.0f, false, false, 1},  {25.0f, 100.0f, true, false, 0},
                        {101.0f, 100.0f, false, false, 4}, {1.0f, 100.0f, false, true, 4}};
  for (const Case& c : cases) {
    EXPECT_EQ(c.expected, GetEquipLoadClass(c.weight, c.maximum, c.lightAsZero, c.forced)) << c.weight;
  }
  struct Step {
    float value, expected;
  };
  // Exactly 0.5 has a rate of its own, 0.75, lower than the rates just below and just above it, so
  // the steps do not simply fall as the value grows.
  for (const Step& s : {Step{0.5f, 0.75f}, Step{0.49f, 0.9f}, Step{0.51f, 0.85f}, Step{1.2f, 0.6f}}) {
    EXPECT_FLOAT_EQ(s.expected, GetStepLoadSpeedRate(s.value, 1.0f)) << s.value;
  }
}

TEST(StatusLoad, BandFractionAndTheAnalogSwitch) {
  // Each fraction is the position inside its own band: 10 / 25, (40 - 25) / 25 and (75 - 50) / 50.
  // Over the maximum there is no band left and the result is 0.
  EXPECT_FLOAT_EQ(0.4f, GetEquipLoadBandFraction(10.0f, 100.0f));
  EXPECT_FLOAT_EQ(0.6f, GetEquipLoadBandFraction(40.0f, 100.0f));
  EXPECT_FLOAT_EQ(0.5f, GetEquipLoadBandFraction(75.0f, 100.0f));
  EXPECT_FLOAT_EQ(0.0f, GetEquipLoadBandFraction(120.0f, 100.0f));
  EXPECT_FLOAT_EQ(0.875f, CalcAnalogLoadSpeedRate(1.0f, 40.0f));  // 1 - 0.25 x 40 / 80
  EXPECT_FLOAT_EQ(1.0f, CalcAnalogLoadSpeedRate(1.0f, 7.0f));     // below a tenth
  EXPECT_FLOAT_EQ(0.5f, CalcExcessRatio(100.0f, 150.0f));
  EXPECT_FLOAT_EQ(0.5f, CalcAnalogStatDifference(30, 10));
  EXPECT_FLOAT_EQ(1.0f, CalcAnalogStatDifference(90, 10));
  EXPECT_FLOAT_EQ(0.75f, CalcDamageRatioBlend(0.2f, 1));  // 0.2 / 0.4 x 1.5
  EXPECT_FLOAT_EQ(0.0f, CalcDamageRatioBlend(0.02f, 0));  // below the minimum blend
  // With the switch on, each rule falls back to its neutral value: 1 for the speed rates, 0 for
  // the fractions, ratios and differences. It must be off again at the end, as other tests expect
  // the analog results.
  GameRule::NoAnalogRules = true;
  EXPECT_FLOAT_EQ(0.0f, GetEquipLoadBandFraction(10.0f, 100.0f));
  EXPECT_FLOAT_EQ(1.0f, CalcAnalogLoadSpeedRate(1.0f, 40.0f));
  EXPECT_FLOAT_EQ(1.0f, GetStepLoadSpeedRate(2.0f, 1.0f));
  EXPECT_FLOAT_EQ(0.0f, CalcExcessRatio(100.0f, 150.0f));
  EXPECT_FLOAT_EQ(0.0f, CalcAnalogStatDifference(30, 10));
  EXPECT_FLOAT_EQ(0.0f, CalcDamageRatioBlend(0.2f, 1));
  GameRule::NoAnalogRules = false;
}

TEST(StatusRandom, HeadshotBlendDrawsFromTheGameGenerator) {
  // A fixed state makes the draw repeatable: the remainder 13 adds 13 hundredths to the minimum of
  // 0.7.
  SimpleRandom random;
  random.a = 1;
  random.b = 0;
  // (1, 0) steps to (133, 665) and yields 133 ^ 665 = 540; 540 mod 31 = 13.
  EXPECT_FLOAT_EQ(0.83f, DrawHeadshotBlendRate(random));
  EXPECT_EQ(133u, random.a);
  EXPECT_EQ(665u, random.b);

  GameMan::Create();
  GameMan* man = GameMan::GetInstance();
  ASSERT_NE(nullptr, man);
  // The overload without an argument draws from the GameMan's generator and moves it on. Once
  // GameMan is destroyed there is nothing to draw from, and the rate is the minimum 0.7.
  man->simpleRandom.a = 1;
  man->simpleRandom.b = 0;
  EXPECT_FLOAT_EQ(0.83f, DrawHeadshotBlendRate());
  EXPECT_EQ(133u, man->simpleRandom.a);
  GameMan::Destroy();
  EXPECT_FLOAT_EQ(0.7f, DrawHeadshotBlendRate());
}

// An edited minimum above 1 leaves no span (m <= 0): the draw still steps the generator
// and the rate is 1.
TEST(StatusRandom, AMinimumAboveOneDrawsNoSpan) {
  const float saved = GameRule::MinHeadshotBlendRate;
  GameRule::MinHeadshotBlendRate = 1.5f;
  SimpleRandom random;
  EXPECT_FLOAT_EQ(1.0f, DrawHeadshotBlendRate(random));
  GameRule::MinHeadshotBlendRate = saved;
  GameRule::NoAnalogRules = true;
  SimpleRandom untouched;
  EXPECT_FLOAT_EQ(0.0f, DrawHeadshotBlendRate(untouched));
  GameRule::NoAnalogRules = false;
}

TEST(StatusStamina, CurveMpAndDexterityBands) {
  struct Case {
    int endurance, expected;
  };
  for (const Case& c : {Case{0, 80}, Case{-5, 80}, Case{20, 110}, Case{40, 160}, Case{99, 160}}) {
    EXPECT_EQ(c.expected, CalcStatCurveInt(c.endurance)) << c.endurance;
  }
  EXPECT_FLOAT_EQ(0.0f, CalcMpRecoverAmount(100, 100, 10.0f));  // full
  EXPECT_FLOAT_EQ(0.0f, CalcMpRecoverAmount(10, 100, 0.0f));    // no rate
  EXPECT_FLOAT_EQ(0.0f, CalcMpRecoverAmount(0, 0, 10.0f));
  EXPECT_FLOAT_EQ(1.0f, CalcMpRecoverAmount(0, 100, 10.0f));  // 1 % of an empty pool
  const float later = CalcMpRecoverAmount(90, 100, 10.0f);
  EXPECT_GT(later, 1.0f);
  EXPECT_LT(later, 10.0f);
  PlayerParamRecord stats;
  struct Band {
    int dexterity;
    float expected;
  };
  for (const Band& b : {Band{5, 1.0f}, Band{14, 0.925f}, Band{99, 0.5f}, Band{100, 0.0f}, Band{-1, 0.0f}}) {
    stats.dexterity = b.dexterity;
    EXPECT_FLOAT_EQ(b.expected, CalcStatBandRate(&stats)) << b.dexterity;
  }
}

class Weights : public RuleGameDataLink {
 public:
  float weight = 0.0f;
  tl_float32 GetEquipWeight(const PlayerGameData*) override { return weight; }
};

class StatusRulesTest : public ruletest::RuleTest {};

TEST_F(StatusRulesTest, FallDamageByHeightWeightAndEffects) {
  Weights weights;
  SetRuleGameDataLink(&weights);
  PlayerGameData data;
  weights.weight = 0.0f;  // u = 100: rate 0.7
  EXPECT_FLOAT_EQ(0.7f, CalcFallWeightRate(&data));
  weights.weight = 150.0f;  // over the reference: u = 1, rate 1.0
  EXPECT_FLOAT_EQ(1.0f, CalcFallWeightRate(&data));
  EXPECT_FLOAT_EQ(0.0f, CalcFallWeightRate(nullptr));
  struct Case {
    float height, expected;
  };
  // The weight is still 150 here, so the weight rate is 1.0. A height of 4.99 does nothing, and 80
  // gives no more than 20 does.
  for (const Case& c : {Case{0.0f, 0.0f}, Case{4.99f, 0.0f}, Case{10.0f, 0.25f}, Case{20.0f, 1.0f},
                        Case{80.0f, 1.0f}}) {
    EXPECT_FLOAT_EQ(c.expected, CalcFallDamageRatio(&data, c.height)) << c.height;
  }
  EXPECT_FLOAT_EQ(0.0f, CalcFallDamageCutPercent(&data, nullptr));
  LoadRows({{47, ruletest::SpEffectRow().Duration(-1.0f).Kind(47)}});
  ruletest::FakeOwner owner;
  ASSERT_GE(owner.list.AddEffect(47, 1.0f, 1.0f, -1, false, 1.0f, false), 0);
  owner.list.Update(1.0f / 30.0f, false);
  EXPECT_FLOAT_EQ(100.0f, CalcFallDamageCutPercent(&data, &owner.list));

  LoadTable(paramgen::NpcParamType(), {{1, RuleRow(paramgen::NpcParamType()).Set("fallCut", 50)}});
  NpcParamRef npc;
  npc.Set(1);
  // The row's cut of 50 gives 0.5 at 15, but at 20 the ratio is 1 in spite of it, and at 4 there
  // is no damage to cut.
  EXPECT_FLOAT_EQ(0.5f, CalcNpcFallDamageRatio(npc, 15.0f));
  EXPECT_FLOAT_EQ(0.0f, CalcNpcFallDamageRatio(npc, 4.0f));
  EXPECT_FLOAT_EQ(1.0f, CalcNpcFallDamageRatio(npc, 20.0f));
}

TEST_F(StatusRulesTest, DiscoveryAndMagicSlots) {
  EXPECT_EQ(158, GetItemDiscoveryPercent(nullptr, 2.0f));  // rate 1.575
  // The rate jumps from 1.0 to 1.5 at a value of 1, whereas the pieces on either side of 5 and of
  // 10 must join without a step.
  EXPECT_FLOAT_EQ(1.0f, CalcItemDiscoveryRate(nullptr, 0.99f));
  EXPECT_FLOAT_EQ(1.5f, CalcItemDiscoveryRate(nullptr, 1.0f));
  EXPECT_NEAR(CalcItemDiscoveryRate(nullptr, 4.9999f), CalcItemDiscoveryRate(nullptr, 5.0f), 1e-4);
  EXPECT_NEAR(CalcItemDiscoveryRate(nullptr, 9.9999f), CalcItemDiscoveryRate(nullptr, 10.0f), 1e-4);
  EXPECT_FLOAT_EQ(2.1f, CalcItemDiscoveryRate(nullptr, 50.0f));

  LoadRows({{66, ruletest::SpEffectRow().Duration(-1.0f).Kind(66).U8(322, 2)}});
  ruletest::FakeOwner owner;
  ASSERT_GE(owner.list.AddEffect(66, 1.0f, 1.0f, -1, false, 1.0f, false), 0);
  owner.list.Update(1.0f / 30.0f, false);
  EXPECT_FLOAT_EQ(4.1f, CalcItemDiscoveryRate(&owner.list, 50.0f));

  PlayerParamRecord stats;
  struct Case {
    int willpower, slots;
  };
  // Slots start at willpower 10 and stop at ten. The loop leaves 99 in stats, so the check after
  // it gives 10 + 2 with the effect's two extra slots.
  for (const Case& c : {Case{9, 0}, Case{10, 1}, Case{49, 9}, Case{50, 10}, Case{99, 10}}) {
    stats.willpower = c.willpower;
    EXPECT_EQ(c.slots, GetMagicSlotCount(&stats, nullptr)) << c.willpower;
  }
  EXPECT_EQ(12, GetMagicSlotCount(&stats, &owner.list));
}

TEST_F(StatusRulesTest, SoulLevelStaysBetweenTheClassBaseAnd792AndLevelCosts) {
  LoadTable(paramgen::CharaInitParamType(), {{2003, RuleRow(paramgen::CharaInitParamType())
                                                        .Set("baseLevel", 10)
                                                        .Set("baseVitality", 10)
                                                        .Set("baseLuck", 50)  // not counted
                                                        .Set("baseDurability", 20)}});
  // The row for class 3 has id 2003. Its counted base stats are 10 + 20 = 30, so a sum of 35 is 5
  // above them and gives 10 + 5 = 15. A sum of 5 would give -15 and is raised to the base level
  // 10.
  EXPECT_EQ(15, CalcSoulLevel(3, 35));
  EXPECT_EQ(10, CalcSoulLevel(3, 5));
  EXPECT_EQ(792, CalcSoulLevel(3, 5000));
  EXPECT_EQ(5000, CalcSoulLevel(4, 5000));  // no row: the sum as given

  LoadTable(paramgen::CalcCorrectGraphType(), {{200, RuleRow(paramgen::CalcCorrectGraphType())
                                                         .Set("costSquare", 0.02)
                                                         .Set("costBase", 3)
                                                         .Set("costSlope", 0.01)
                                                         .Set("costKnee", 90)}});
  // t = 81: 3 + 6561 x 0.02 = 134.22; t = 100: 3 + 10000 x (0.02 + 0.01 x 10) = 1203.
  EXPECT_EQ(134, CalcLevelUpCost(1));
  EXPECT_EQ(1203, CalcLevelUpCost(20));
}

TEST_F(StatusRulesTest, ItemIdRules) {
  // The third argument picks the case: 8 writes the level 5 over the last two digits, 9 gives 09
  // there, and 3 leaves the id alone.
  EXPECT_EQ(1234505, ApplyItemLevelToId(5, 1234567, 8, 9));
  EXPECT_EQ(1234509, ApplyItemLevelToId(5, 1234567, 9, 9));
  EXPECT_EQ(1234567, ApplyItemLevelToId(5, 1234567, 3, 9));
  EXPECT_EQ(10, MapKindByIndexTable(1, 2));
  EXPECT_EQ(1, MapKindByIndexTable(8, 0));
  EXPECT_EQ(1, MapKindByIndexTable(9, 40));  // past the table: entry 14
  EXPECT_EQ(1, MapKindByIndexTable(1, -1));  // taken unsigned
  EXPECT_EQ(5, MapKindByIndexTable(5, 2));

  LoadTable(paramgen::EquipParamWeaponType(),
            {{100000, RuleRow(paramgen::EquipParamWeaponType()).Set("category", 13).Set("categoryFlags", 0x80)
                          .Set("sortId", 77).Set("rangeBonus", 50)},
             {200000, RuleRow(paramgen::EquipParamWeaponType())}});
  LoadTable(paramgen::EquipParamGoodsType(), {{10, RuleRow(paramgen::EquipParamGoodsType()).Set("maxCount", 20)
                                                      .Set("flags", 0x10)},
                                             {11, RuleRow(paramgen::EquipParamGoodsType())}});
  // 100005 has no row of its own and is answered from row 100000. The second argument is the item
  // category: 0 for weapons, 0x40000000 for goods. 0x30000000 matches neither and yields false, 0
  // or -1 in the checks below.
  EXPECT_TRUE(ItemHasCategoryFlag(100005, 0));
  EXPECT_FALSE(ItemHasCategoryFlag(200000, 0));
  EXPECT_TRUE(ItemHasCategoryFlag(10, 0x40000000));
  EXPECT_FALSE(ItemHasCategoryFlag(10, 0x30000000));
  EXPECT_EQ(999, GetItemMaxCount(100000, 0));
  EXPECT_EQ(1, GetItemMaxCount(200000, 0));
  EXPECT_EQ(1, GetItemMaxCount(5, 0x20000000));
  EXPECT_EQ(20, GetItemMaxCount(10, 0x40000000));
  EXPECT_EQ(99, GetItemMaxCount(11, 0x40000000));
  EXPECT_EQ(0, GetItemMaxCount(10, 0x30000000));
  // Here the category sits in the id's own upper bits, and it decides first: a goods id passes
  // without a weapon id, while 0x10000010 and -1 fail although the second argument names a weapon
  // of category 13.
  EXPECT_TRUE(IsGoodsOrKind13Or14WeaponId(0x40000010, -1));
  EXPECT_FALSE(IsGoodsOrKind13Or14WeaponId(0x10000010, 100000));
  EXPECT_FALSE(IsGoodsOrKind13Or14WeaponId(-1, 100000));
  EXPECT_TRUE(IsGoodsOrKind13Or14WeaponId(100000, 100000));
  EXPECT_FALSE(IsGoodsOrKind13Or14WeaponId(200000, 200000));
  // A rangeBonus of 50 means 1 + 50 / 100. Id 0 returns the range untouched, without the extra 0.1
  // that an id lacking a row still gets.
  EXPECT_FLOAT_EQ(16.0f, CalcWeaponRangeRate(100000, 10.0f, 0.1f));  // (1.5 + 0.1) x 10
  EXPECT_FLOAT_EQ(10.0f, CalcWeaponRangeRate(0, 10.0f, 0.1f));
  EXPECT_FLOAT_EQ(11.0f, CalcWeaponRangeRate(300000, 10.0f, 0.1f));  // no row: rate 1
  EXPECT_EQ(77, GetItemSortId(100000, 0));
  EXPECT_EQ(-1, GetItemSortId(300000, 0));
  EXPECT_EQ(-1, GetItemSortId(10, 0x30000000));
}

TEST_F(StatusRulesTest, RateProductsScaleAValue) {
  // Three different factors, so reading a neighbouring field would show in the result. A null list
  // counts as factor 1.
  LoadRows({{80, ruletest::SpEffectRow().Duration(-1.0f).F32(16, 2.0f).F32(20, 0.5f).F32(24, 3.0f)}});
  ruletest::FakeOwner owner;
  ASSERT_GE(owner.list.AddEffect(80, 1.0f, 1.0f, -1, false, 1.0f, false), 0);
  owner.list.Update(1.0f / 30.0f, false);
  EXPECT_FLOAT_EQ(20.0f, ScaleByRateProduct(&owner.list, 10, RateProduct::kRateA));
  EXPECT_FLOAT_EQ(5.0f, ScaleByRateProduct(&owner.list, 10, RateProduct::kRateB));
  EXPECT_FLOAT_EQ(30.0f, ScaleByRateProduct(&owner.list, 10, RateProduct::kCycleScaled));
  EXPECT_FLOAT_EQ(10.0f, ScaleByRateProduct(nullptr, 10, RateProduct::kRateA));
}

}  // namespace statusrulestest
