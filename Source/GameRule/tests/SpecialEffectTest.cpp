/*
 * Checks the life of an effect entry from adding to removal: bucket counts, stacking, timing,
 * follow-up effects, admission rules, suspension, HP conditions and copying. Adding places or
 * refuses an entry, Update moves time on and drops ended entries, and UpdateApplicability and
 * UpdateConditions decide which entries may run. An entry whose time is up stays listed for one
 * more step, so many tests call Update twice and look at the state in between. Some tests build
 * extra lists on the same owner to get a fresh state, and therefore put changed owner fields back.
 */
#include <gtest/gtest.h>

#include "Source/GameRule/SpecialEffect.h"
#include "Source/GameRule/tests/RuleTestSupport.h"

using namespace NS_ZARN;
using namespace ruletest;

namespace specialeffecttest {

constexpr float kDt = 1.0f / 30.0f;

class SpecialEffectTest : public RuleTest {
 protected:
  // The suspend flag adds the entry in a suspended state; it is listed but does not tick.
  tl_int32 Add(SpecialEffect& list, tl_int32 id, tl_int32 source = -1, bool suspend = false) {
    return list.AddEffect(id, 1.0f, 1.0f, source, suspend, 1.0f, false);
  }
  FakeOwner owner;
};

TEST_F(SpecialEffectTest, BucketsCountPerKindAndSaturate) {
  std::map<std::uint32_t, SpEffectRow> rows = {{510, SpEffectRow().Kind(1).Duration(-1.0f)},
                                               {520, SpEffectRow().Kind(10).Duration(-1.0f)},
                                               {530, SpEffectRow().Kind(9).Duration(-1.0f)}};
  for (std::uint32_t i = 0; i < 8; ++i) rows[600 + i] = SpEffectRow().Kind(1).Duration(-1.0f);
  LoadRows(rows);
  SpecialEffect& list = owner.list;
  EXPECT_EQ(0, Add(list, 510));
  // The counts are packed into three-bit fields. Kinds 1 and 10 share the field at bit 6, so its
  // value goes from 1 (0x40) to 2 (0x80); kind 9 adds 1 in the field at bit 3 (0x08).
  EXPECT_EQ(0x40u, list.GetKindCounts());
  EXPECT_EQ(1, Add(list, 520));
  EXPECT_EQ(0x80u, list.GetKindCounts());
  EXPECT_EQ(2, Add(list, 530));
  EXPECT_EQ(0x88u, list.GetKindCounts());
  // Buckets answer for kinds they hold, without an active entry behind them.
  EXPECT_FALSE(list.HasActiveState(1));
  EXPECT_FALSE(list.HasActiveState(19));

  SpecialEffect eight(&owner);
  for (std::uint32_t i = 0; i < 8; ++i) ASSERT_EQ(static_cast<tl_int32>(i), Add(eight, 600 + i));
  // Eight entries do not fit into three bits, so the count stops at 7.
  EXPECT_EQ(7u, eight.GetBucketCount(1));
  ASSERT_TRUE(eight.RemoveEntryWithId(600));
  // Seven entries remain, and the count still reads 7. Taking 1 off the saturated value would give
  // 6 and be wrong from then on, so the field has to be counted anew from the entries.
  EXPECT_EQ(7u, eight.GetBucketCount(1));
  ASSERT_TRUE(eight.RemoveEntryAt(0));
  EXPECT_EQ(6u, eight.GetBucketCount(1));
  EXPECT_EQ(6, eight.GetCount());
}

TEST_F(SpecialEffectTest, StackingFollowsTheCategory) {
  LoadRows({{700, SpEffectRow().Category(20).Duration(10.0f)},
            {710, SpEffectRow().Category(10).Duration(10.0f)},
            {720, SpEffectRow().Category(0).Duration(10.0f)},
            {730, SpEffectRow().Category(100).Duration(5.0f)},
            {740, SpEffectRow().Category(100).Duration(8.0f)},
            {750, SpEffectRow().Kind(7).Duration(10.0f)},
            {760, SpEffectRow().U8(345, 7).F32(284, 0.5f).Duration(-1.0f)}});
  SpecialEffect& list = owner.list;
  ASSERT_EQ(0, Add(list, 700));
  list.Update(3.0f, false);
  EXPECT_FLOAT_EQ(7.0f, list.GetHead()->remaining);
  // Category 20 gives back the index of the running entry and refills its time instead of adding
  // another.
  EXPECT_EQ(0, Add(list, 700));  // restarted in place
  EXPECT_FLOAT_EQ(10.0f, list.GetHead()->remaining);
  EXPECT_EQ(1, list.GetCount());

  EXPECT_EQ(1, Add(list, 710));
  EXPECT_EQ(2, Add(list, 710));  // category 10 stacks
  EXPECT_EQ(3, Add(list, 720));
  list.Update(2.0f, false);
  // Category 0 refuses a repeat with -2 and does not refill the time, so 10 - 2 = 8 is left.
  EXPECT_EQ(-2, Add(list, 720));  // blocked; the first runs on
  EXPECT_FLOAT_EQ(8.0f, list.EntryAt(3)->remaining);
  EXPECT_EQ(4, list.GetCount());

  ASSERT_EQ(4, Add(list, 730));
  // The replacement goes by category and not by id: 740 takes over the slot of 730 together with
  // its own duration of 8, so the indices of the other entries stay valid.
  EXPECT_EQ(4, Add(list, 740));  // category 100 replaces in place
  EXPECT_EQ(740, list.EntryAt(4)->effectId);
  EXPECT_FLOAT_EQ(8.0f, list.EntryAt(4)->duration);
  EXPECT_EQ(5, list.GetCount());

  // A listed row with the duration rate for kind 7 halves new kind-7 effects.
  ASSERT_EQ(5, Add(list, 760));
  ASSERT_EQ(6, Add(list, 750));
  EXPECT_FLOAT_EQ(5.0f, list.EntryAt(6)->duration);
  EXPECT_FLOAT_EQ(5.0f, list.EntryAt(6)->remaining);
}

// A missing id is refused by both ways of adding, and the refusal leaves neither an entry nor a
// bucket count behind.
TEST_F(SpecialEffectTest, AnIdWithoutARowIsNeverKept) {
  LoadRows({{800, SpEffectRow()}});
  SpecialEffect& list = owner.list;
  EXPECT_EQ(-1, Add(list, 801));
  EXPECT_EQ(-1, Add(list, -5));
  EXPECT_EQ(0, list.GetCount());
  EXPECT_EQ(0u, list.GetKindCounts());
  EXPECT_EQ(-1, list.AddEffectIfAllowed(&owner, 801, &owner, 1.0f, 1.0f, false));
}

TEST_F(SpecialEffectTest, AShortRowReadsItsMissingFieldsAsNeutral) {
  // Only the icon, the condition and the duration: kind 0, no condition (the field says
  // 5 %, read), interval 0 (missing), not applicable (mask missing).
  paramgen::ParamTable t;
  t.typeName = "SP_EFFECT_PARAM_ST";
  t.version = 3;
  paramgen::RowBuilder shortRow;
  // Three four-byte fields make a row of 12 bytes, so all later offsets lie past its end. The
  // table is written by hand here because LoadRows writes rows through SpEffectRow.
  shortRow.S32(0).F32(-1.0f).F32(2.0f);
  t.rows.push_back({900, "short", shortRow.Get()});
  const paramgen::Bytes bytes = paramgen::WriteParamTable(t);
  ParamMan::GetInstance()->LoadParam(u"SpEffectParam", bytes.data(), static_cast<tl_uint32>(bytes.size()));
  SpecialEffect list(&owner);
  ASSERT_EQ(0, Add(list, 900));
  EXPECT_TRUE(list.Update(kDt, false));
  // A missing rate counts as 1 and a missing amount as 0, so the short row does not disturb the
  // results.
  EXPECT_FLOAT_EQ(1.0f, list.ProductRow224());
  EXPECT_EQ(0, list.SumRow240());
  list.UpdateApplicability(0);
  EXPECT_NE(0u, list.GetHead()->flags & SpecialEffectEntry::kSuspended);
}

TEST_F(SpecialEffectTest, TimingAtThirtyStepsASecond) {
  LoadRows({{1000, SpEffectRow().Kind(0).Duration(0.0f)},
            {1010, SpEffectRow().Kind(50).Duration(-1.0f).Interval(2.0f)},
            {1020, SpEffectRow().Kind(0).Duration(-1.0f).Interval(2.0f)},
            {1030, SpEffectRow().Kind(33).Duration(-1.0f)},
            {1040, SpEffectRow().Kind(34).Duration(-1.0f)}});
  {
    SpecialEffect list(&owner);
    ASSERT_EQ(0, Add(list, 1000));
    // A zero duration is marked as ended right when it is added, yet the entry gets one step
    // before it goes. Update returns false once the list is empty.
    EXPECT_TRUE(list.GetHead()->ended);
    EXPECT_TRUE(list.Update(kDt, false));
    EXPECT_EQ(1, list.GetCount());
    EXPECT_FALSE(list.Update(kDt, false));
    EXPECT_EQ(0, list.GetCount());
  }
  {
    // The interval kinds wait one interval; the others tick at their first running step.
    SpecialEffect list(&owner);
    ASSERT_EQ(0, Add(list, 1010));
    ASSERT_EQ(1, Add(list, 1020));
    std::vector<int> ticks50, ticks0;
    // 130 steps are a little over four seconds. With an interval of 2 s, or 60 steps, kind 50
    // ticks near steps 61 and 121 and kind 0 at 1, 61 and 121; the next ticks would fall outside
    // the loop.
    for (int step = 1; step <= 130; ++step) {
      list.Update(kDt, false);
      if (list.EntryAt(0)->IsTicking()) ticks50.push_back(step);
      if (list.EntryAt(1)->IsTicking()) ticks0.push_back(step);
    }
    ASSERT_EQ(2u, ticks50.size());
    // Adding up 1/30 in floats can move a tick by one step, hence the tolerance.
    EXPECT_NEAR(61, ticks50[0], 1);
    EXPECT_NEAR(ticks50[0] + 60, ticks50[1], 1);
    ASSERT_EQ(3u, ticks0.size());
    EXPECT_EQ(1, ticks0[0]);
    EXPECT_NEAR(61, ticks0[1], 1);
  }
  {
    SpecialEffect list(&owner);
    ASSERT_EQ(0, Add(list, 1030));
    // Added suspended, so it must not tick in any of the 100 steps.
    ASSERT_EQ(1, Add(list, 1040, -1, true));
    for (int i = 0; i < 100; ++i) {
      list.Update(kDt, false);
      EXPECT_FALSE(list.EntryAt(1)->IsTicking());
    }
    EXPECT_FALSE(list.GetHead()->ended);
    EXPECT_FLOAT_EQ(-1.0f, list.GetStateRemaining(33));
    // Cancelling works on a permanent entry too, but takes effect over two steps: the first Update
    // marks it as ended, the second removes it.
    list.CancelStateKind(33);
    list.Update(kDt, false);
    EXPECT_TRUE(list.GetHead()->ended);
    EXPECT_EQ(2, list.GetCount());
    list.Update(kDt, false);
    EXPECT_EQ(1, list.GetCount());
    EXPECT_EQ(1040, list.GetHead()->effectId);
    EXPECT_TRUE(list.HasSuspendedEntryWithId(1040));
  }
}

// Offset 296 names the effect started by a tick and offset 292 the one started at the end. The
// zero duration brings them on in two successive steps: 1120 first, without a source, then 1110
// with the owner as its source.
TEST_F(SpecialEffectTest, EndingAndTickingStartTheirFollowUpEffects) {
  LoadRows({{1100, SpEffectRow().Duration(0.0f).S32(292, 1110).S32(296, 1120)},
            {1110, SpEffectRow().Kind(20).Duration(-1.0f)},
            {1120, SpEffectRow().Kind(21).Duration(-1.0f).U8(349, 0x7B)}});  // also without a source
  // The follow-ups come back through the owner's ApplySpecialEffect into this same list, so the
  // list grows while its own Update is running.
  ASSERT_EQ(0, Add(owner.list, 1100));
  EXPECT_TRUE(owner.list.Update(kDt, false));
  ASSERT_EQ(1u, owner.applied.size());
  EXPECT_EQ(1120, owner.applied[0].id);
  EXPECT_EQ(nullptr, owner.applied[0].source);
  owner.list.Update(kDt, false);
  ASSERT_EQ(2u, owner.applied.size());
  EXPECT_EQ(1110, owner.applied[1].id);
  EXPECT_EQ(&owner, owner.applied[1].source);
  EXPECT_FALSE(owner.list.HasEntryWithId(1100));
  EXPECT_TRUE(owner.list.HasEntryWithId(1110));
  EXPECT_TRUE(owner.list.HasEntryWithId(1120));
}

TEST_F(SpecialEffectTest, StateRulesDecideThroughAddEffectIfAllowed) {
  LoadRows({{1200, SpEffectRow().Kind(43).Duration(-1.0f)}, {1210, SpEffectRow().Kind(44).Duration(-1.0f)}});
  SpecialEffect& list = owner.list;
  // Kind 44 needs an active kind 43: it is refused when 43 is absent and also while 43 is listed
  // but has not been stepped.
  EXPECT_EQ(-1, list.AddEffectIfAllowed(&owner, 1210, &owner, 1.0f, 1.0f, false));
  ASSERT_EQ(0, list.AddEffectIfAllowed(&owner, 1200, &owner, 1.0f, 1.0f, false));
  EXPECT_EQ(-1, list.AddEffectIfAllowed(&owner, 1210, &owner, 1.0f, 1.0f, false));  // 43 not yet active
  list.Update(kDt, false);
  EXPECT_EQ(1, list.AddEffectIfAllowed(&owner, 1210, &owner, 1.0f, 1.0f, false));
  // Accepting kind 44 uses up the kind 43 entry by setting its time to 0. It is then marked as
  // ended at the next Update and removed at the one after.
  EXPECT_FLOAT_EQ(0.0f, list.GetHead()->remaining);
  list.Update(kDt, false);
  EXPECT_TRUE(list.GetHead()->ended);
  list.Update(kDt, false);
  EXPECT_FALSE(list.HasEntryWithId(1200));
  EXPECT_TRUE(list.HasActiveState(44));
}

TEST_F(SpecialEffectTest, TargetRulesTestRelationPlayerAndType) {
  LoadRows({{1300, SpEffectRow().U8(349, 0x04 | 0x08 | 0x40)},   // enemies, players, of the type set
            {1310, SpEffectRow().U8(349, 0x02 | 0x10 | 0x80)}}); // friends, not failing players, type 1
  // The owner is on team 1, so team 3 makes an enemy and team 1 a friend; the handles 2 and 3
  // differ from the owner's 100.
  FakeOwner enemy(2, 3), friendly(3, 1);
  owner.chrType = 1;
  owner.player = true;
  EXPECT_TRUE(owner.list.CanApply(&owner, 1300, &enemy));
  EXPECT_FALSE(owner.list.CanApply(&owner, 1300, &friendly));
  // The owner as its own source is no enemy of itself, so a row for enemies refuses it.
  EXPECT_FALSE(owner.list.CanApply(&owner, 1300, &owner));
  EXPECT_FALSE(owner.list.CanApply(&owner, 1310, &friendly));  // a player whose id test fails
  owner.reserved = true;
  EXPECT_TRUE(owner.list.CanApply(&owner, 1310, &friendly));
  EXPECT_FALSE(owner.list.CanApply(&owner, 1310, &enemy));
  // The same friend was accepted just before, so the changed character type alone causes the
  // refusal.
  owner.chrType = 2;
  EXPECT_FALSE(owner.list.CanApply(&owner, 1310, &friendly));
  owner.player = false;
  owner.chrType = 1;
  EXPECT_FALSE(owner.list.CanApply(&owner, 1300, &enemy));     // not a player
  // Without a source either relation holds; the source's handle is kept when it is
  // another character.
  owner.player = true;
  EXPECT_TRUE(owner.list.CanApply(&owner, 1310, nullptr));
  ASSERT_EQ(0, owner.list.AddEffectIfAllowed(&owner, 1300, &enemy, 1.0f, 1.0f, false));
  // The stored handle is that of the enemy passed as source, not the owner's 100.
  EXPECT_EQ(2, owner.list.GetHead()->sourceHandle);
}

TEST_F(SpecialEffectTest, ApplicabilityPrioritiesAndGround) {
  LoadRows({{1400, SpEffectRow().Category(1000).U8(320, 5).Duration(-1.0f)},
            {1410, SpEffectRow().Category(1000).U8(320, 3).Duration(-1.0f)},
            {1420, SpEffectRow().Category(1000).Duration(-1.0f)},
            {1430, SpEffectRow().Category(1000).Duration(-1.0f).U8(355, 0xFE)},
            {1440, SpEffectRow().Kind(122).Duration(-1.0f)}});
  {
    SpecialEffect list(&owner);
    Add(list, 1400);
    Add(list, 1410);
    list.UpdateApplicability(0);
    // Within category 1000 the lower value at offset 320 has priority: 3 stays and 5 is suspended,
    // though 5 was added first.
    EXPECT_TRUE(list.EntryAt(0)->flags & SpecialEffectEntry::kSuspended);
    EXPECT_FALSE(list.EntryAt(1)->flags & SpecialEffectEntry::kSuspended);
  }
  {
    SpecialEffect list(&owner);
    Add(list, 1420);
    Add(list, 1430);
    list.UpdateApplicability(0);
    EXPECT_FALSE(list.EntryAt(0)->flags & SpecialEffectEntry::kSuspended);
    // The byte at offset 355 is a mask with one bit per target index. 0xFE lacks bit 0, so index 0
    // suspends the entry, and index 1 lets it run again.
    EXPECT_TRUE(list.EntryAt(1)->flags & SpecialEffectEntry::kSuspended);
    owner.targetIndex = 1;
    list.UpdateApplicability(0);
    EXPECT_FALSE(list.EntryAt(1)->flags & SpecialEffectEntry::kSuspended);
    // The owner is shared with the next block, which expects target index 0.
    owner.targetIndex = 0;
  }
  {
    SpecialEffect list(&owner);
    Add(list, 1440);
    list.Update(kDt, false);
    // Kind 122 runs on ground values 19 to 23 inclusive; 18 and 24 test the values just outside.
    // The result changes without another Update.
    for (int ground : {0, 18, 19, 21, 23, 24}) {
      list.UpdateApplicability(ground);
      EXPECT_EQ(ground >= 19 && ground <= 23, list.HasActiveState(122)) << ground;
    }
  }
}

TEST_F(SpecialEffectTest, ConditionsFollowTheHpRatio) {
  LoadRows({{1500, SpEffectRow().Condition(50.0f).Duration(-1.0f).Kind(30)},
            {1510, SpEffectRow().Condition(0.0f).Duration(-1.0f).Kind(31)}});
  SpecialEffect& list = owner.list;
  Add(list, 1500);
  Add(list, 1510);
  EXPECT_EQ(SpecialEffectEntry::kWaiting, list.GetHead()->GetPhase());
  // The condition is in percent and the argument is a ratio: 0.8 is above 50 % and 0.4 is below
  // it. Going back up to 0.6 stops the entry again, so the condition is not a one-time trigger.
  list.UpdateConditions(0.8f);
  list.Update(kDt, false);
  EXPECT_FALSE(list.HasActiveState(30));
  list.UpdateConditions(0.4f);
  list.Update(kDt, false);
  EXPECT_TRUE(list.HasActiveState(30));
  list.UpdateConditions(0.6f);
  list.Update(kDt, false);
  EXPECT_FALSE(list.HasActiveState(30));
  // A condition of 0 did not start at any of the ratios above; that entry waits for its own call,
  // and the following Update makes it active.
  EXPECT_FALSE(list.HasActiveState(31));
  EXPECT_TRUE(list.ActivateZeroConditionEntry());
  list.Update(kDt, false);
  EXPECT_TRUE(list.HasActiveState(31));
  EXPECT_EQ(1, list.EntryAt(1)->previousLatch);
}

// The copy goes slot by slot. Slot 0 existed, so it takes id 1600 but keeps its own source 21;
// slot 1 is new and gets -1, not the 12 of the original.
TEST_F(SpecialEffectTest, CopyFromKeepsOwnSourcesAndRecounts) {
  LoadRows({{1600, SpEffectRow().Kind(1).Duration(4.0f)}, {1610, SpEffectRow().Kind(2).Duration(6.0f)},
            {1620, SpEffectRow().Kind(3).Duration(-1.0f)}});
  SpecialEffect from(nullptr);
  Add(from, 1600, 11);
  Add(from, 1610, 12);
  SpecialEffect to(nullptr);
  Add(to, 1620, 21);
  to.CopyFrom(from);
  ASSERT_EQ(2, to.GetCount());
  EXPECT_EQ(1600, to.EntryAt(0)->effectId);
  EXPECT_EQ(21, to.EntryAt(0)->sourceHandle);
  EXPECT_EQ(-1, to.EntryAt(1)->sourceHandle);
  EXPECT_FLOAT_EQ(6.0f, to.EntryAt(1)->remaining);
  // The bucket counts have to match the copied entries, or the old kind 3 would still be counted.
  EXPECT_EQ(from.GetKindCounts(), to.GetKindCounts());
  SpecialEffect empty(nullptr);
  // Copying an empty list removes the surplus entries and clears the counts as well.
  to.CopyFrom(empty);
  EXPECT_EQ(0, to.GetCount());
  EXPECT_EQ(0u, to.GetKindCounts());
}

}  // namespace specialeffecttest
