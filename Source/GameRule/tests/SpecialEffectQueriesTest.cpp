/*
 * Checks the read side of an effect list: the sums, products, priorities and remaps that other
 * rules ask it for. Each test writes parameter rows by byte offset, adds entries, runs Update so
 * that they become active, and compares the query results with hand-computed numbers. The queries
 * read the list as the last step left it, so a missing Update leaves new entries out of the
 * results. Rows mostly use duration -1, which keeps entries running through any number of steps.
 * Some tests also install a game data or damage link, which the base fixture clears again.
 */
#include <gtest/gtest.h>

#include "Source/GameRule/GameRule.h"
#include "Source/GameRule/MenuRefSpecialEffect.h"
#include "Source/GameRule/SpecialEffect.h"
#include "Source/GameRule/TeamRelation.h"
#include "Source/GameRule/tests/RuleTestSupport.h"

using namespace NS_ZARN;
using namespace ruletest;

namespace specialeffectqueriestest {

// One step at thirty steps a second, short enough that timers of a second or more do not run out
// within a test.
constexpr float kDt = 1.0f / 30.0f;

class QueriesTest : public RuleTest {
 protected:
  // Adds the ids and steps once, so that every entry without a condition is active and
  // ticks.
  void AddAndStep(std::initializer_list<tl_int32> ids, tl_int32 source = -1) {
    // A negative result means the entry was refused; the helper then returns before the Update,
    // and the message names the id. A second call to the helper also steps the entries added by
    // the first.
    for (tl_int32 id : ids) ASSERT_GE(owner.list.AddEffect(id, 1.0f, 1.0f, source, false, 1.0f, false), 0) << id;
    owner.list.Update(kDt, false);
  }
  FakeOwner owner;
};

// Sums start at 0 and products at 1, so a caller can use the results without asking whether the
// list is empty. The exceptions are the 10 of SumTickingRow196 and the -1 of the products over
// offsets 140 and 144, where -1 says that no entry supplies a rate.
TEST_F(QueriesTest, AnEmptyListGivesNeutralResults) {
  const SpecialEffect& list = owner.list;
  EXPECT_EQ(0, list.SumRow240());
  EXPECT_FLOAT_EQ(0.0f, list.SumRow248());
  EXPECT_FLOAT_EQ(0.0f, list.SumPercent316());
  EXPECT_EQ(10, list.SumTickingRow196());
  EXPECT_FLOAT_EQ(1.0f, list.GetRateProductA());
  EXPECT_FLOAT_EQ(1.0f, list.ProductRow224());
  EXPECT_FLOAT_EQ(1.0f, list.ProductRow244());
  EXPECT_FLOAT_EQ(1.0f, list.ProductRow260Clamped());
  EXPECT_FLOAT_EQ(1.0f, list.ProductRow264To276(2));
  EXPECT_FLOAT_EQ(-1.0f, list.ProductRow140());
  EXPECT_FLOAT_EQ(-1.0f, list.ProductRow144());
  SpecialEffectAttackModifiers record;
  // The attack kind is an input of the query and has to be set before the call.
  record.attackKind = 1;
  list.GetAttackModifiers(record);
  for (int i = 0; i < 4; ++i) {
    EXPECT_FLOAT_EQ(0.0f, record.addends[i]);
    EXPECT_FLOAT_EQ(1.0f, record.multipliers[i]);
    EXPECT_FLOAT_EQ(1.0f, record.extraMultipliers[i]);
  }
  tl_int32 source = -1;
  tl_uint8 byte = 0;
  EXPECT_EQ(0, list.GetTickHpChange(1000, source, byte));
  // With nobody to credit, the caller's source value is left as it was.
  EXPECT_EQ(-1, source);
  EXPECT_EQ(-1, list.GetHighestIdIn3020Range());
}

// Offset 156 is a percentage of the HP passed in and offset 160 a flat amount; positive values are
// damage, so the result is negative. One percent of 1000 is 10 from source 7, and the flat 20
// comes from source 8, giving -30 in all.
TEST_F(QueriesTest, TickHpChangeCreditsTheLargerSide) {
  LoadRows({{2000, SpEffectRow().Duration(-1.0f).F32(156, 1.0f)},
            {2010, SpEffectRow().Duration(-1.0f).S32(160, 20)},
            {2020, SpEffectRow().Duration(-1.0f).F32(156, 3.0f)}});
  ASSERT_EQ(0, owner.list.AddEffect(2000, 1.0f, 1.0f, 7, false, 1.0f, false));
  ASSERT_EQ(1, owner.list.AddEffect(2010, 1.0f, 1.0f, 8, false, 1.0f, false));
  owner.list.Update(kDt, false);
  tl_int32 source = -1;
  tl_uint8 byte = 0;
  EXPECT_EQ(-30, owner.list.GetTickHpChange(1000, source, byte));
  EXPECT_EQ(8, source);  // 10 is not above 20
  ASSERT_EQ(2, owner.list.AddEffect(2020, 1.0f, 1.0f, 9, false, 1.0f, false));
  // Entries without an interval tick at each step, so the two older ones count again beside the
  // new one: 10 + 30 + 20 = 60.
  owner.list.Update(kDt, false);
  // Reset so that the value checked below comes from the second call.
  source = -1;
  EXPECT_EQ(-60, owner.list.GetTickHpChange(1000, source, byte));
  EXPECT_EQ(9, source);  // 40 is above 20
}

// Two percent of 1000 is 20 damage, and the negative flat amount heals 50. The heal is the larger
// amount, yet the credit goes to source 5, who did the damage.
TEST_F(QueriesTest, ASourceOnOneSideOnlyIsCredited) {
  LoadRows({{2100, SpEffectRow().Duration(-1.0f).F32(156, 2.0f)},
            {2110, SpEffectRow().Duration(-1.0f).S32(160, -50)}});
  ASSERT_EQ(0, owner.list.AddEffect(2100, 1.0f, 1.0f, 5, false, 1.0f, false));
  ASSERT_EQ(1, owner.list.AddEffect(2110, 1.0f, 1.0f, 6, false, 1.0f, false));  // a heal credits nobody
  owner.list.Update(kDt, false);
  tl_int32 source = -1;
  tl_uint8 byte = 0;
  EXPECT_EQ(30, owner.list.GetTickHpChange(1000, source, byte));  // -20 + 50
  EXPECT_EQ(5, source);
}

// Starts with the kind 6 entry alone, where the flat 40 passes unchanged, then brings in a 50 at
// offset 327 and a 0.5 at offset 288. Each amount is halved just once: were both rates used on the
// 40, it would shrink to 10 and the result would be -5.
TEST_F(QueriesTest, Kind6AmountsFollowThePercentageProduct) {
  LoadRows({{2200, SpEffectRow().Kind(6).Duration(-1.0f).S32(160, 40)},
            {2210, SpEffectRow().Duration(-1.0f).U8(327, 50)},
            {2220, SpEffectRow().Duration(-1.0f).F32(288, 0.5f).S32(160, -10)}});
  AddAndStep({2200});
  tl_int32 source = -1;
  tl_uint8 byte = 0;
  EXPECT_EQ(-40, owner.list.GetTickHpChange(1000, source, byte));
  AddAndStep({2210, 2220});
  // 40 x 0.5 = 20 for kind 6; the heal -10 x 0.5 = -5: -(20 - 5).
  EXPECT_EQ(-15, owner.list.GetTickHpChange(1000, source, byte));
}

// Offset 316 is summed in percent and clamped: 750 + 750 is 15.0, held at 9.99, and -250 is -2.5,
// held at -1.0. The product over offset 260 is 4 x 5 = 20, held at 10.
TEST_F(QueriesTest, SumsAndClampedProducts) {
  LoadRows({{2300, SpEffectRow().Duration(-1.0f).S16(316, 750)},
            {2310, SpEffectRow().Duration(-1.0f).S16(316, 750)},
            {2320, SpEffectRow().Duration(-1.0f).S16(316, -250)},
            {2330, SpEffectRow().Duration(-1.0f).F32(260, 4.0f)},
            {2340, SpEffectRow().Duration(-1.0f).F32(260, 5.0f)},
            {2350, SpEffectRow().Duration(-1.0f).F32(140, 0.5f)},
            {2360, SpEffectRow().Duration(-1.0f).F32(140, 0.0f)}});
  {
    // A separate owner for each case keeps the positive and the negative rows out of one sum.
    FakeOwner o;
    for (tl_int32 id : {2300, 2310}) o.list.AddEffect(id, 1.0f, 1.0f, -1, false, 1.0f, false);
    o.list.Update(kDt, false);
    EXPECT_FLOAT_EQ(9.99f, o.list.SumPercent316());
  }
  {
    FakeOwner o;
    o.list.AddEffect(2320, 1.0f, 1.0f, -1, false, 1.0f, false);
    o.list.Update(kDt, false);
    EXPECT_FLOAT_EQ(-1.0f, o.list.SumPercent316());
  }
  AddAndStep({2330, 2340});
  EXPECT_FLOAT_EQ(10.0f, owner.list.ProductRow260Clamped());
  // Two entries are active here, but neither sets offset 140, so the answer is still the -1 for no
  // rate.
  EXPECT_FLOAT_EQ(-1.0f, owner.list.ProductRow140());
  AddAndStep({2350});
  EXPECT_FLOAT_EQ(0.5f, owner.list.ProductRow140());
  AddAndStep({2360});
  // 0.5 x 0 is a real rate of zero, which callers have to keep apart from -1.
  EXPECT_FLOAT_EQ(0.0f, owner.list.ProductRow140());
}

TEST_F(QueriesTest, LoadClassFromRatioOverrideAndTheRuleValues) {
  LoadRows({{2400, SpEffectRow().Duration(-1.0f).U8(344, 4)}});
  const SpecialEffect& list = owner.list;
  // Weight over capacity picks the class, and the limits belong to the lower class: 50 of 100 is
  // still class 2, while 50.01 is class 3. At 25 of 100 the lightAsZero flag turns class 1 into 0,
  // and force gives 4 whatever the weight.
  const struct {
    float weight;
    float capacity;
    bool lightAsZero;
    bool force;
    int loadClass;
  } cases[] = {{50.0f, 100.0f, false, false, 2}, {50.01f, 100.0f, false, false, 3}, {25.0f, 100.0f, false, false, 1},
               {25.0f, 100.0f, true, false, 0},  {100.5f, 100.0f, false, false, 4}, {10.0f, 100.0f, false, true, 4}};
  for (const auto& c : cases) {
    EXPECT_EQ(c.loadClass, list.GetLoadClass(c.weight, c.capacity, c.lightAsZero, c.force)) << c.weight;
  }
  // An edit of the rule value is seen by the next call.
  GameRule::HeavyLoadRatio = 0.4f;
  EXPECT_EQ(3, list.GetLoadClass(45.0f, 100.0f, false, false));
  // The rule value is shared by the whole program, so it has to go back to 0.5 or later tests
  // would see the changed limit.
  GameRule::HeavyLoadRatio = 0.5f;
  EXPECT_EQ(2, list.GetLoadClass(45.0f, 100.0f, false, false));
  AddAndStep({2400});
  // An entry with 4 at offset 344 decides the class by itself; a load of 10 of 100 gives 6, which
  // no ratio in the table above yields.
  EXPECT_EQ(6, list.GetLoadClass(10.0f, 100.0f, false, false));
}

// Row 2500 carries the flag 0x40 at offset 350 and rates of 2; row 2510 has no flag and rates of
// 3. At clear count 0 the products are 3, at 1 they are 3 x 2 = 6, and at 2 the flagged rate grows
// further: 3 x 2 x 1.07 = 6.42.
TEST_F(QueriesTest, ClearCountZeroLeavesFlaggedRowsOutOfEveryProduct) {
  LoadRows({{2500, SpEffectRow().Duration(-1.0f).U8(350, 0x40).F32(24, 2.0f).F32(244, 2.0f).F32(200, 2.0f)
                       .F32(264, 2.0f).F32(16, 2.0f).F32(72, 2.0f).F32(56, 2.0f).F32(104, 2.0f)},
            {2510, SpEffectRow().Duration(-1.0f).F32(24, 3.0f).F32(244, 3.0f).F32(200, 3.0f).F32(264, 3.0f)
                       .F32(16, 3.0f).F32(72, 3.0f).F32(56, 3.0f).F32(104, 3.0f)}});
  ClearCountLink data;
  SetRuleGameDataLink(&data);
  AddAndStep({2500, 2510});
  // Runs the eight queries that cover the eight offsets set in both rows. No Update comes between
  // the checks, so the clear count has to be read when a query runs and not when an entry is
  // added.
  const auto check = [this](float factor) {
    const SpecialEffect& list = owner.list;
    SpecialEffectAttackModifiers record;
    record.attackKind = 1;
    list.GetAttackModifiers(record);
    SpecialEffectPair defence[4];
    list.GetDefenseModifiers(defence);
    for (float v : {list.GetCycleScaledRateProduct(), list.ProductRow244(), list.ProductRow200(),
                    list.ProductRow264To276(0), MenuRefSpecialEffect::ProductOfRateA(&list), record.multipliers[0],
                    record.extraMultipliers[0], defence[0].first}) {
      EXPECT_FLOAT_EQ(3.0f * factor, v);
    }
  };
  data.clearCount = 0;
  check(1.0f);
  data.clearCount = 1;
  check(2.0f);
  data.clearCount = 2;
  check(2.0f * 1.07f);
  data.clearCount = 9;
  check(2.0f * 1.25f);
}

// Class 0 rows count for both attack kinds used here, the class 2 row just for kind 2. The 100 at
// offset 88 of the kind 197 row stays out of the addends, which is why the first one is 10 and not
// 110.
TEST_F(QueriesTest, AttackModifiersFilterByAttackKindAndMask) {
  LoadRows({{2600, SpEffectRow().Duration(-1.0f).S32(88, 10).F32(72, 1.5f)},                     // class 0
            {2610, SpEffectRow().Duration(-1.0f).U8(343, 2).S32(88, 5).F32(76, 2.0f)},           // class 2
            {2620, SpEffectRow().Kind(125).Duration(-1.0f).S32(92, 7)},                          // masked
            {2630, SpEffectRow().Kind(197).Duration(-1.0f).F32(56, 0.5f).S32(88, 100)},
            {2640, SpEffectRow().Duration(-1.0f).U8(350, 0x10 | 0x20).S32(96, 4)}});
  // Added directly because the helper passes 1.0 for both factors; the helper's Update below then
  // activates this entry too.
  owner.list.AddEffect(2640, 2.0f, 3.0f, -1, false, 1.0f, false);
  AddAndStep({2600, 2610, 2620, 2630});
  SpecialEffectAttackModifiers r;
  r.attackKind = 1;
  owner.list.GetAttackModifiers(r);
  EXPECT_FLOAT_EQ(10.0f, r.addends[0]);
  EXPECT_FLOAT_EQ(1.5f, r.multipliers[0]);
  EXPECT_FLOAT_EQ(1.0f, r.multipliers[1]);
  EXPECT_FLOAT_EQ(0.0f, r.addends[1]);  // kind 125 needs the mask
  EXPECT_FLOAT_EQ(24.0f, r.addends[2]);  // 4 x 2 x 3
  // The record is used again on purpose: an addend of 10 + 5 = 15, and not 25, shows that the
  // query resets its outputs at each call.
  r.attackKind = 2;
  r.attackMask = 0x10;
  owner.list.GetAttackModifiers(r);
  EXPECT_FLOAT_EQ(15.0f, r.addends[0]);
  EXPECT_FLOAT_EQ(2.0f, r.multipliers[1]);
  EXPECT_FLOAT_EQ(7.0f, r.addends[1]);
  // Kind 197 rates work on the caller's array in place: 2 x 0.5 = 1.
  float values[4] = {2.0f, 2.0f, 2.0f, 2.0f};
  owner.list.ApplyKind197Rates(values);
  EXPECT_FLOAT_EQ(1.0f, values[0]);
  EXPECT_FLOAT_EQ(2.0f, values[1]);  // the row's neutral 1.0 at offset 60
}

// The kind 10 cure takes out the kind 2 entry and leaves kind 5 alone. The cure itself was
// permanent, with -1 remaining, and reads 0 afterwards.
TEST_F(QueriesTest, CuresRemoveTheCuredKindsAndEndTheCure) {
  LoadRows({{2700, SpEffectRow().Kind(2).Duration(-1.0f)},
            {2710, SpEffectRow().Kind(5).Duration(-1.0f)},
            {2720, SpEffectRow().Kind(10).Duration(-1.0f)}});
  AddAndStep({2700, 2710});
  AddAndStep({2720});
  owner.list.ResolveCures();
  EXPECT_FALSE(owner.list.HasEntryWithId(2700));
  EXPECT_TRUE(owner.list.HasEntryWithId(2710));
  EXPECT_FLOAT_EQ(0.0f, owner.list.GetStateRemaining(10));
}

// Stands in for the damage side: keeps the behavior ids in call order, but just the last target,
// and ignores the three floats.
class RecordingDamage : public RuleDamageLink {
 public:
  std::vector<tl_int32> behaviors;
  SpecialEffectOwner* target = nullptr;
  void ApplyOwnerlessAttack(tl_int32 behaviorId, SpecialEffectOwner* t, tl_float32, tl_float32, tl_float32) override {
    behaviors.push_back(behaviorId);
    target = t;
  }
};

TEST_F(QueriesTest, TickAttacksStartOnTheOwner) {
  LoadRows({{2800, SpEffectRow().Kind(142).Duration(-1.0f).Interval(1.0f).S32(152, 123)}});
  RecordingDamage damage;
  SetRuleDamageLink(&damage);
  AddAndStep({2800});
  // The entry ticks at its first step, so the first call starts the attack. The next step is 1/30
  // s into an interval of one second, so the second call must add nothing to the recorded ids.
  owner.list.StartTickAttacks();
  owner.list.Update(kDt, false);
  owner.list.StartTickAttacks();  // running between ticks
  EXPECT_EQ(std::vector<tl_int32>{123}, damage.behaviors);
  EXPECT_EQ(&owner, damage.target);
}

// The lower value at offset 320 wins, so row 2910 with 1 beats row 2900 with 2. Row 2910 is of
// kind 120, though, and GetCategory1001Byte skips that kind when its flag is false, which leaves
// the byte to 2900.
TEST_F(QueriesTest, TheBestCategory1001EntryRemapsTheSlotValue) {
  SpEffectRow best = SpEffectRow().Category(1001).U8(320, 2).Duration(-1.0f);
  // The slot number is added to offset 328, so this is the byte for slot 3.
  best.S8(328 + 3, 7);
  LoadRows({{2900, best},
            {2910, SpEffectRow().Category(1001).U8(320, 1).Kind(120).Duration(-1.0f).S8(328 + 3, 12)}});
  AddAndStep({2900, 2910});
  EXPECT_EQ(7, owner.list.GetCategory1001Byte(3, false));
  EXPECT_EQ(12, owner.list.GetCategory1001Byte(3, true));
  // Valid indices are 0 to 11; index 12 is past the twelve bytes and reads as 0.
  EXPECT_EQ(0, owner.list.GetCategory1001Byte(12, true));
  // The flag has the opposite sense here: true leaves kind 120 out, so the byte is 7.
  EXPECT_EQ(4, RemapByEffectOverride(&owner, 3, true, false));   // index 7 -> 4
  EXPECT_EQ(11, RemapByEffectOverride(&owner, 3, false, false)); // kind 120 counts: index 12 -> 11
  // With the lock set, kind 120 is left out even though the flag is false, so the result goes back
  // from 11 to 4.
  owner.overrideLock = 1;
  EXPECT_EQ(4, RemapByEffectOverride(&owner, 3, false, false));
  EXPECT_EQ(13, RemapByEffectOverride(&owner, 13, false, false));  // outside the twelve bytes: unchanged
  EXPECT_EQ(0, RemapByEffectOverride(&owner, 0, false, false));  // byte 328 is 0: unchanged
}

}  // namespace specialeffectqueriestest
