/*
 * Checks the rules that change an effect list: how entries are allocated, removed, held, slowed,
 * suppressed and started by HP conditions, followed by the reduction and cut-rate queries. Most
 * tests work on the fixture's list and add entries through a helper that does not step time, so
 * each test decides when Update makes them active. That order matters, because several removals
 * and conflicts treat an active entry differently from a waiting one. Entry indices follow the
 * order of adding, and the assertions rely on it.
 */
#include <gtest/gtest.h>

#include "ClassLibrary/Core/Kernel/Heap/TLDynamicHeap.h"
#include "ClassLibrary/Core/Kernel/Heap/TLHeapStrategy.h"
#include "ClassLibrary/Core/Kernel/Heap/TLRegularHeap.h"
#include "ClassLibrary/Core/Kernel/Memory/TLHeapManager.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Source/GameRule/SpecialEffect.h"
#include "Source/GameRule/tests/RuleTestSupport.h"

using namespace NS_ZARN;
using namespace ruletest;

namespace specialeffectrulestest {

constexpr float kDt = 1.0f / 30.0f;
typedef TLKR::TLDynamicHeap<TLKR::TLDefaultHeapStrategy<TLKR::TLRegularHeap, TLKR::TLMultiThreadingPolicy>> TestHeap;

class EffectRulesTest : public RuleTest {
 protected:
  // Returns the raw result, so a test can tell an index from a refusal. Both factors are 1.0,
  // which leaves the row's own amounts unscaled.
  tl_int32 Add(tl_int32 id, tl_int32 source = -1) {
    return owner.list.AddEffect(id, 1.0f, 1.0f, source, false, 1.0f, false);
  }
  FakeOwner owner;
};

// Category 10 stacks, so adding one id three times gives three separate entries, each in a block
// of its own.
TEST_F(EffectRulesTest, EntriesLiveOnTheListsHeapAndGoBackToIt) {
  LoadRows({{3000, SpEffectRow().Category(10).Duration(-1.0f)}});
  TestHeap heap;
  // The heap has to be set up before its allocator is used, and it is declared outside the inner
  // block so that it outlives the list.
  ASSERT_TRUE(heap.Setup(TLGetDefaultHeap(), 1 << 16));
  TLKR::TLAllocator* allocator = heap.GetAllocator();
  // Compared against a starting count, so blocks the heap may hold for itself do not matter.
  const tl_uint32 before = allocator->CountBlocksInUse();
  {
    SpecialEffect list(&owner, allocator);
    for (int i = 0; i < 3; ++i) ASSERT_GE(list.AddEffect(3000, 1.0f, 1.0f, -1, false, 1.0f, false), 0);
    EXPECT_EQ(allocator, TLFindHeapOfBuffer(list.GetHead()));
    EXPECT_EQ(before + 3, allocator->CountBlocksInUse());
    // Removing from the middle frees that entry at once; the other two blocks go back when the
    // list is destroyed at the end of the block.
    ASSERT_TRUE(list.RemoveEntryAt(1));
    EXPECT_EQ(before + 2, allocator->CountBlocksInUse());
  }
  EXPECT_EQ(before, allocator->CountBlocksInUse());
}

// The byte at offset 343 is the class that the removals go by. Rows 3120 and 3130 have a
// condition, so after the Update they are still waiting while 3100 and 3110 are active.
TEST_F(EffectRulesTest, RemovalsPickTheirEntries) {
  LoadRows({{3100, SpEffectRow().U8(343, 1).Duration(-1.0f)},
            {3110, SpEffectRow().U8(343, 2).Duration(-1.0f)},
            {3120, SpEffectRow().U8(343, 2).Duration(-1.0f).Condition(10.0f)},  // waits: not active
            {3130, SpEffectRow().U8(343, 1).Duration(-1.0f).Condition(10.0f)},
            {3140, SpEffectRow().Category(10).Duration(5.0f)},
            {3150, SpEffectRow().Duration(5.0f).U8(321, 3)},
            {3160, SpEffectRow().Duration(5.0f)}});
  for (tl_int32 id : {3100, 3110, 3120, 3130}) ASSERT_GE(Add(id), 0);
  owner.list.Update(kDt, false);
  // The combined removal takes class 1 entries in either state, but class 2 entries just when they
  // are active, so the waiting 3120 stays.
  owner.list.RemoveEntriesOfClass1Or2();
  ASSERT_EQ(1, owner.list.GetCount());
  EXPECT_EQ(3120, owner.list.GetHead()->effectId);
  owner.list.RemoveAll();
  for (tl_int32 id : {3100, 3110, 3130}) ASSERT_GE(Add(id), 0);
  owner.list.Update(kDt, false);
  // The single-class removal is stricter: it takes the active 3100 and leaves the waiting 3130,
  // which the combined removal took.
  owner.list.RemoveEntriesOfClass1();
  EXPECT_FALSE(owner.list.HasEntryWithId(3100));
  EXPECT_TRUE(owner.list.HasEntryWithId(3130));
  owner.list.RemoveEntriesOfClass2();
  EXPECT_FALSE(owner.list.HasEntryWithId(3110));
  owner.list.RemoveAll();
  EXPECT_EQ(0u, owner.list.GetKindCounts());

  for (tl_int32 id : {3160, 3140, 3140, 3150}) ASSERT_GE(Add(id), 0);
  // The id is in the list but its category is not 10, so nothing happens. The next call removes
  // one of the two 3140 entries, which leaves 3 of 4.
  EXPECT_FALSE(owner.list.RemoveCategory10EntryWithId(3160));
  EXPECT_TRUE(owner.list.RemoveCategory10EntryWithId(3140));
  EXPECT_EQ(3, owner.list.GetCount());
  // Takes 3160 and the remaining 3140; 3150 stays because of its 3 at offset 321.
  owner.list.RemoveTimedUnlisted();  // timed without an icon slot
  ASSERT_EQ(1, owner.list.GetCount());
  EXPECT_EQ(3150, owner.list.GetHead()->effectId);
  // One entry is left, so index 1 is past the end; a bad index or an absent id returns false and
  // changes nothing.
  EXPECT_FALSE(owner.list.RemoveEntryAt(1));
  EXPECT_FALSE(owner.list.RemoveEntryWithId(3160));
}

// Covers the ways an entry can outlast or lose its time. A zero-duration entry survives one Update
// and goes at the second, so both hold cases act between those two steps.
TEST_F(EffectRulesTest, HoldingAdvancingAndEndingByFlag) {
  LoadRows({{3200, SpEffectRow().Duration(0.0f)},
            {3210, SpEffectRow().Duration(2.0f).U8(354, 0x02)},
            {3230, SpEffectRow().Duration(0.0f).U8(353, 0x80)},
            {3023, SpEffectRow()},
            {3027, SpEffectRow()},
            {3031, SpEffectRow()}});
  ASSERT_EQ(0, Add(3200));
  owner.list.Update(kDt, false);
  owner.list.HoldEntriesWithId(3200);
  owner.list.Update(kDt, false);  // kept once
  EXPECT_TRUE(owner.list.HasEntryWithId(3200));
  owner.list.Update(kDt, false);
  EXPECT_FALSE(owner.list.HasEntryWithId(3200));

  ASSERT_EQ(0, Add(3230));
  owner.list.Update(kDt, false);
  // The flag 0x80 at offset 353 makes this entry stay while the second argument of Update is true;
  // it goes at the first step without it.
  owner.list.Update(kDt, true);  // held while the owner holds ended effects
  EXPECT_TRUE(owner.list.HasEntryWithId(3230));
  owner.list.Update(kDt, false);
  EXPECT_FALSE(owner.list.HasEntryWithId(3230));

  ASSERT_EQ(0, Add(3210));
  owner.list.Update(kDt, false);
  owner.list.AdvanceEntriesWithId(3210, 0.5f);
  // 2 seconds less one step and less the 0.5 advanced.
  EXPECT_NEAR(1.5f - kDt, owner.list.GetHead()->remaining, 1e-5f);
  // The row has 0x02 at offset 354. A selector of 1 does not match it, and an amount of 0 changes
  // nothing, so the time runs on until the call with 2 and 5.0.
  owner.list.EndFlaggedEntries(1, 5.0f);
  owner.list.EndFlaggedEntries(2, 0.0f);
  EXPECT_GT(owner.list.GetHead()->remaining, 0.0f);
  owner.list.EndFlaggedEntries(2, 5.0f);
  EXPECT_FLOAT_EQ(0.0f, owner.list.GetHead()->remaining);
  owner.list.AdvanceEntriesWithId(3210, 9.0f);  // nothing left to advance
  // Reaching zero does not mark the entry as ended by itself; neither EndFlaggedEntries nor a
  // further advance sets that mark.
  EXPECT_FALSE(owner.list.GetHead()->ended);

  EXPECT_FALSE(owner.list.HasIdIn3030Range());
  for (tl_int32 id : {3027, 3023, 3031}) ASSERT_GE(Add(id), 0);
  EXPECT_TRUE(owner.list.HasIdIn3030Range());
  // The result is none of the ids added: it lies ten above 3027, the highest of the 3020s here,
  // while 3031 is present as well.
  EXPECT_EQ(3037, owner.list.GetHighestIdIn3020Range());
}

// The flag 0x04 at offset 354 makes a timer run at 0.66 of its speed while kind 193 is active. The
// slowing entry is added last and becomes active during the first Update, so just the second step
// is slowed: 10 - 1 - 0.66 = 8.34 against 8 without the flag.
TEST_F(EffectRulesTest, State193SlowsFlaggedTimers) {
  LoadRows({{3300, SpEffectRow().Kind(193).Duration(-1.0f)},
            {3310, SpEffectRow().Duration(10.0f).U8(354, 0x04)},
            {3320, SpEffectRow().Duration(10.0f)}});
  ASSERT_EQ(0, Add(3310));
  ASSERT_EQ(1, Add(3320));
  ASSERT_EQ(2, Add(3300));
  owner.list.Update(1.0f, false);  // 193 not active yet: full speed
  owner.list.Update(1.0f, false);
  EXPECT_FLOAT_EQ(10.0f - 1.0f - 0.66f, owner.list.EntryAt(0)->remaining);
  EXPECT_FLOAT_EQ(8.0f, owner.list.EntryAt(1)->remaining);
  // Kind 193 itself is permanent; the two 10-second entries are the timed ones.
  EXPECT_TRUE(owner.list.HasTimed());
}

TEST_F(EffectRulesTest, CategoryAndTierConflicts) {
  LoadRows({{3400, SpEffectRow().Kind(2).Duration(-1.0f)},
            {3410, SpEffectRow().Kind(2).Duration(-1.0f)},
            {3420, SpEffectRow().Category(10005).Duration(-1.0f)},
            {3430, SpEffectRow().Category(10005).Duration(-1.0f)},
            {3440, SpEffectRow().Category(10002).Duration(-1.0f)},
            {3450, SpEffectRow().Category(1).Duration(-1.0f)},
            {3460, SpEffectRow().Kind(112).Duration(-1.0f)},
            {3470, SpEffectRow().Kind(111).Duration(-1.0f)}});
  ASSERT_EQ(0, Add(3400));
  // -2 says that an entry already in the list blocks the new one, where -1 below is a refusal by
  // the rules.
  EXPECT_EQ(-2, Add(3410));  // one entry of kind 2 at a time
  // The first category 10005 effect goes in and a second one with another id is refused, so the
  // category, not the id, is what conflicts.
  ASSERT_EQ(1, owner.list.AddEffectIfAllowed(&owner, 3420, &owner, 1.0f, 1.0f, false));
  EXPECT_EQ(-1, owner.list.AddEffectIfAllowed(&owner, 3430, &owner, 1.0f, 1.0f, false));
  // A category-1 effect suppresses category 10002 until the last category-1 entry goes.
  ASSERT_EQ(2, Add(3440));
  ASSERT_EQ(3, Add(3450));
  // Suppression keeps the entry in the list, at its index and with its time, instead of removing
  // it.
  EXPECT_TRUE(owner.list.HasSuspendedEntryWithId(3440));
  owner.list.Update(kDt, false);
  EXPECT_EQ(-1, owner.list.AddEffectIfAllowed(&owner, 3440, &owner, 1.0f, 1.0f, false));
  owner.list.UpdateApplicability(0);
  EXPECT_TRUE(owner.list.HasSuspendedEntryWithId(3440));  // suppression is left alone
  // The removal lifts the suppression at once; no Update is needed in between.
  ASSERT_TRUE(owner.list.RemoveEntryWithId(3450));
  EXPECT_FALSE(owner.list.HasSuspendedEntryWithId(3440));
  // Kind 111 is refused while 112 is active.
  ASSERT_GE(Add(3460), 0);
  owner.list.Update(kDt, false);
  EXPECT_EQ(-1, owner.list.AddEffectIfAllowed(&owner, 3470, &owner, 1.0f, 1.0f, false));
}

// The two ways to start an entry differ at the limit itself. At exactly 30 %,
// ActivateAtIndexIfBelow starts it, while UpdateConditions sends it back to waiting and needs
// 0.29.
TEST_F(EffectRulesTest, ActivateAtIndexIfBelow) {
  LoadRows({{3500, SpEffectRow().Condition(30.0f).Duration(-1.0f)}});
  ASSERT_EQ(0, Add(3500));
  // Index 1 is past the end, so the answer is null even though 0.1 is under the limit. A valid
  // index returns its entry whether or not it was started.
  EXPECT_EQ(nullptr, owner.list.ActivateAtIndexIfBelow(1, 0.1f));
  EXPECT_EQ(SpecialEffectEntry::kWaiting, owner.list.ActivateAtIndexIfBelow(0, 0.5f)->GetPhase());
  EXPECT_EQ(SpecialEffectEntry::kTicking, owner.list.ActivateAtIndexIfBelow(0, 0.3f)->GetPhase());  // 30 % reached
  owner.list.UpdateConditions(0.3f);
  EXPECT_EQ(SpecialEffectEntry::kWaiting, owner.list.GetHead()->GetPhase());  // not below 30 %
  owner.list.UpdateConditions(0.29f);
  EXPECT_EQ(SpecialEffectEntry::kReleased, owner.list.GetHead()->GetPhase());
}

TEST_F(EffectRulesTest, ReductionsClampsCutRatesAndCollections) {
  LoadRows({{3600, SpEffectRow().Duration(-1.0f).S32(256, 40).U8(326, 30).F32(28, 0.5f).F32(44, 0.8f)},
            {3610, SpEffectRow().Kind(7).Duration(-1.0f).S32(256, 70)},
            {3620, SpEffectRow().Kind(110).Duration(-1.0f).F32(32, 0.25f)},
            {3630, SpEffectRow().Kind(158).Duration(-1.0f).F32(28, 0.1f).F32(304, 3.0f)},
            {3640, SpEffectRow().Kind(69).Duration(-1.0f).U8(347, 4).U8(348, 9)},
            {3650, SpEffectRow().Kind(155).Duration(-1.0f).S16(314, 12)},
            {3660, SpEffectRow().Kind(26).Duration(-1.0f).S32(192, 3)}});
  for (tl_int32 id : {3600, 3610, 3620, 3630, 3640, 3650, 3660}) ASSERT_GE(Add(id), 0);
  owner.list.Update(kDt, false);
  const SpecialEffect& list = owner.list;
  // 40 percent off leaves 0.6. With the flag the kind 7 row counts as well, and the larger
  // reduction decides: 1 - 0.7 = 0.3, not the product 0.6 x 0.3 = 0.18.
  EXPECT_FLOAT_EQ(0.6f, list.GetReductionComplement256(false));
  EXPECT_NEAR(0.3f, list.GetReductionComplement256(true), 1e-6f);
  // No row sets offset 252, so nothing is taken off.
  EXPECT_FLOAT_EQ(1.0f, list.GetReductionComplement252(true));
  // The 30 at offset 326 lowers the upper bound to 0.7 and the lower bound is 0: 0.5 passes, 0.9
  // becomes 0.7 and -2 becomes 0.
  EXPECT_FLOAT_EQ(0.5f, list.ClampByRow326(0.5f));
  EXPECT_FLOAT_EQ(0.7f, list.ClampByRow326(0.9f));
  EXPECT_FLOAT_EQ(0.0f, list.ClampByRow326(-2.0f));
  SpecialEffectCutRates first, second;
  // The flag lets the kind 158 row in, so the first rate goes from 0.5 to 0.5 x 0.1 = 0.05. The
  // 0.25 of the kind 110 row shows up in the second set for attack kind 2, but not for kind 1.
  list.GetDamageCutRates(1, false, first, second);
  EXPECT_FLOAT_EQ(0.5f, first.rate);
  EXPECT_FLOAT_EQ(0.8f, first.r44);
  EXPECT_FLOAT_EQ(1.0f, second.rate);
  list.GetDamageCutRates(1, true, first, second);
  EXPECT_FLOAT_EQ(0.05f, first.rate);
  list.GetDamageCutRates(2, true, first, second);
  EXPECT_FLOAT_EQ(0.25f, second.rate);
  EXPECT_FLOAT_EQ(3.0f, list.ProductRow304Kinds158And204());
  EXPECT_FLOAT_EQ(1.0f, list.ProductRow308Kinds158And204());
  EXPECT_EQ(1, list.GetMotionKind(false));
  EXPECT_EQ(0, list.GetMotionKind(true));
  SpecialEffectByteList a, b;
  // The two lists run in parallel: entry i of one belongs to entry i of the other, here 4 and 9
  // from the same row.
  EXPECT_TRUE(list.CollectPairs(a, b));
  ASSERT_EQ(1, a.count);
  EXPECT_EQ(4, a.values[0]);
  EXPECT_EQ(9, b.values[0]);
  EXPECT_TRUE(list.HasPairByte());
  EXPECT_EQ(12, list.SumState155Value());
  tl_int32 k26 = 0, k146 = 0, k4 = 0;
  list.SumTickingAmounts192(k26, k146, k4);
  // The sign is turned around: a row amount of 3 is reported as -3.
  EXPECT_EQ(-3, k26);
  EXPECT_EQ(0, k146);
}

}  // namespace specialeffectrulestest
