// The item lot lottery over ItemLotParam tables written with paramgen, with the event flag
// store holding taken flags and pity counters, and a seeded generator.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

#include "Source/Event/ZarnEventFlagManImp.h"
#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/Field/ItemLot.h"
#include "Source/Field/MapItemDebug.h"
#include "Source/Res/Param/ParamTable.h"
#include "Source/Res/Param/Solo/SoloParamMan.h"
#include "tools/paramgen/ParamWriter.h"
#include "tools/paramgen/RuleParamRows.h"

namespace {

using namespace NS_ZARN;
using paramgen::RuleRow;

// The lottery is run against small tables that each test builds, and after that through the debug
// simulation that repeats it. The fixture makes the parameter managers, the flag store and a
// generator with a fixed seed for each test. A test loads rows, sets flags or the counter, draws,
// and then looks at the groups, the candidate weights and the counter. Weights are chances times
// 100, so a baseChance of 50 is expected as 5000. Flags and counter stay in the store between
// draws, which makes the order of draws within a test matter.
constexpr tl_int32 kCounter = 6000;  // pity counter flags 6000-6007

class ItemLotTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(CreateParamManagers());
    flags_ = ZarnEventFlagManImp::Create();
    ASSERT_NE(nullptr, flags_);
    ASSERT_TRUE(flags_->Build());
    // The fixed seed gives the same draws on every run, so the tests that count wins cannot fail
    // now and then by chance.
    random_.Seed(1234);
  }
  void TearDown() override {
    ResNameHashTable& t = const_cast<ResNameHashTable&>(ParamMan::GetInstance()->GetTable());
    // Tables are taken out before they are deleted, so the manager never holds a freed one, and
    // this happens while the managers still exist. ForEach has to tolerate the removal of the
    // entry it is visiting.
    t.ForEach([&t](ResCap* c) {
      t.Remove(c);
      TLDelete(c);
    });
    DestroyParamManagers();
    ZarnEventFlagManImp::Destroy();
  }
  static RuleRow Row() { return RuleRow(paramgen::ItemLotParamType()); }
  // An entry n giving item `id` (goods) once.
  static RuleRow& Entry(RuleRow& row, int n, int id, int base, int full = 0, int taken = 0) {
    const std::string i = std::to_string(n);
    // Entry numbers start at 0, so n = 1 sets itemId1 and its companions. A taken flag left at 0
    // means none, and a drawn group reports it as -1.
    return row.Set("itemId" + i, id)
        .Set("category" + i, 0x40000000)
        .Set("baseChance" + i, base)
        .Set("fullChance" + i, full)
        .Set("takenFlag" + i, taken)
        .Set("count" + i, 1);
  }
  void Load(const std::map<std::uint32_t, RuleRow>& rows, std::uint16_t version = 2) {
    const paramgen::Bytes bytes =
        paramgen::WriteParamTable(paramgen::RuleParamTable(paramgen::ItemLotParamType(version), rows));
    ASSERT_NE(nullptr, ParamMan::GetInstance()->LoadParam(u"ItemLotParam", bytes.data(),
                                                          static_cast<tl_uint32>(bytes.size())));
  }
  void SetCounter(tl_int32 value) {
    // Writes the value as eight bits, lowest first: 5 sets flags 6000 and 6002 and clears the
    // other six, so nothing of an earlier value remains.
    for (int k = 0; k < 8; ++k) ZarnEventFlagManImp::SetEventFlagOfStore(kCounter + k, ((value >> k) & 1) != 0);
  }
  void Draw(ItemLotDraw& draw, ItemLotCandidateList* candidates = nullptr) {
    EvaluateItemLot(draw, candidates, random_);
  }

  ZarnEventFlagManImp* flags_ = nullptr;
  MersenneTwister random_;
};

TEST_F(ItemLotTest, TwoEqualChancesWeighTheSameAndSplitTheDraws) {
  RuleRow row = Row();
  Entry(row, 0, 100, 50);
  Entry(row, 1, 200, 50);
  Load({{1000, row}});
  std::map<tl_int32, int> wins;
  for (int i = 0; i < 10000; ++i) {
    ItemLotDraw draw(1000, 1.0f, false);
    ItemLotCandidateList candidates;
    Draw(draw, &candidates);
    ASSERT_EQ(1, draw.groupCount);
    ASSERT_EQ(1u, candidates.size());
    EXPECT_EQ(5000, candidates[0].entries[0].weight);
    EXPECT_EQ(5000, candidates[0].entries[1].weight);
    EXPECT_EQ(-1, draw.groups[0].takenFlag);
    ++wins[draw.groups[0].members[0].itemId];
  }
  // With 10000 draws at one half the standard deviation is 50, so 250 allows five of them.
  EXPECT_NEAR(5000, wins[100], 250);
  EXPECT_NEAR(5000, wins[200], 250);
}

TEST_F(ItemLotTest, ThePityCounterRaisesTheChanceAndAdvancesOnlyWhenTheRowCanDraw) {
  RuleRow row = Row();
  // The chance is 0 at counter 0 and 30 once the counter reaches counterMax, so the counter alone
  // decides whether this row can draw.
  Entry(row, 0, 100, 0, 30);
  row.Set("counterFlag", kCounter).Set("counterMax", 10);
  Load({{1000, row}});
  {
    // Counter 0: weight 0, the row draws nothing and its counter stays.
    ItemLotDraw draw(1000, 1.0f, true);
    ItemLotCandidateList candidates;
    Draw(draw, &candidates);
    EXPECT_EQ(0, draw.groupCount);
    EXPECT_EQ(0, candidates[0].entries[0].weight);
    EXPECT_EQ(0, ItemLotCounter::Get(kCounter));
  }
  SetCounter(5);
  ItemLotDraw draw(1000, 1.0f, true);
  ItemLotCandidateList candidates;
  Draw(draw, &candidates);
  // Counter 5 of 10 is a factor of 0.5; half of 30 is 15, times 100 is 1500. The weight uses the
  // counter before this draw advances it to 6, which would have given 1800.
  EXPECT_EQ(1500, candidates[0].entries[0].weight);
  EXPECT_EQ(1, draw.groupCount);
  EXPECT_EQ(6, ItemLotCounter::Get(kCounter));
}

TEST_F(ItemLotTest, CountersLiveInEightFlagsAndSaturate) {
  SetCounter(5);
  EXPECT_TRUE(ZarnEventFlagManImp::GetEventFlagOfStore(kCounter));
  EXPECT_FALSE(ZarnEventFlagManImp::GetEventFlagOfStore(kCounter + 1));
  EXPECT_TRUE(ZarnEventFlagManImp::GetEventFlagOfStore(kCounter + 2));
  EXPECT_FLOAT_EQ(0.5f, ItemLotCounter::GetFactor(10, kCounter));
  // 5 / 4 would be 1.25; the factor stops at 1.
  EXPECT_FLOAT_EQ(1.0f, ItemLotCounter::GetFactor(4, kCounter));
  // A maximum of 0 gives 0 instead of a division by zero, and a negative flag id counts as having
  // no counter.
  EXPECT_EQ(0.0f, ItemLotCounter::GetFactor(0, kCounter));
  EXPECT_EQ(0.0f, ItemLotCounter::GetFactor(10, -1));
  EXPECT_EQ(0, ItemLotCounter::Increment(-1));
  SetCounter(255);
  // 255 is the most that eight flags can hold, so the counter stays there instead of wrapping to
  // 0.
  EXPECT_EQ(255, ItemLotCounter::Increment(kCounter));
  EXPECT_EQ(255, ItemLotCounter::Get(kCounter));
  ItemLotCounter::Reset(kCounter);
  EXPECT_EQ(0, ItemLotCounter::Get(kCounter));
}

TEST_F(ItemLotTest, TakenFlagsLeaveEntriesOutAndAllTakenDrawsNothing) {
  RuleRow row = Row();
  Entry(row, 0, 100, 50, 0, 5001);
  Entry(row, 1, 200, 50, 0, 5002);
  // The same entries in a row with a counter, drawn only once everything is taken.
  RuleRow counted = row;
  counted.Set("counterFlag", kCounter).Set("counterMax", 10);
  Load({{1000, row}, {2000, counted}});
  // With the first entry taken, item 200 is the only one left and has to win each of the 20 draws.
  ZarnEventFlagManImp::SetEventFlagOfStore(5001, true);
  for (int i = 0; i < 20; ++i) {
    ItemLotDraw draw(1000, 1.0f, true);
    Draw(draw);
    ASSERT_EQ(1, draw.groupCount);
    EXPECT_EQ(200, draw.groups[0].members[0].itemId);
    EXPECT_EQ(5002, draw.groups[0].takenFlag);
  }
  // Without the test the flag is ignored and the group reports no flag.
  ItemLotDraw unchecked(1000, 1.0f, false);
  bool sawFirst = false;
  for (int i = 0; i < 50; ++i) {
    // The same draw object is evaluated again and again. groupCount must stay 1, so each
    // evaluation has to start afresh instead of adding a group.
    Draw(unchecked);
    ASSERT_EQ(1, unchecked.groupCount);
    EXPECT_EQ(-1, unchecked.groups[0].takenFlag);
    sawFirst |= unchecked.groups[0].members[0].itemId == 100;
  }
  // Both entries weigh the same, so the chance of 50 draws without item 100 is 1 in 2 to the power
  // of 50.
  EXPECT_TRUE(sawFirst);
  ZarnEventFlagManImp::SetEventFlagOfStore(5002, true);
  // Both flags are set now, so row 2000 has no entry left; its counter has to stay at 0 although
  // the row exists and was evaluated.
  ItemLotDraw none(2000, 1.0f, true);
  Draw(none);
  EXPECT_EQ(0, none.groupCount);
  EXPECT_EQ(0, ItemLotCounter::Get(kCounter));
}

TEST_F(ItemLotTest, RowsGroupByTakenFlagInKeyOrderWithSixMembersAtMost) {
  std::map<std::uint32_t, RuleRow> rows;
  // Rows 1000-1006 each give one item under flag 5100; 1007 under none (-1 by default);
  // 1008 under flag 5050.
  for (int i = 0; i < 7; ++i) {
    RuleRow row = Row();
    Entry(row, 0, 100 + i, 10, 0, 5100);
    row.Set("rarity", i);
    rows.emplace(1000 + i, row);
  }
  RuleRow unflagged = Row();
  Entry(unflagged, 0, 300, 10);
  rows.emplace(1007, unflagged);
  RuleRow other = Row();
  Entry(other, 0, 400, 10, 0, 5050);
  rows.emplace(1008, other);
  Load(rows);
  // The draw starts at row 1000 and goes on through the consecutive ids up to 1008. Each row has a
  // single entry, so the result does not depend on the generator.
  ItemLotDraw draw(1000, 1.0f, true);
  Draw(draw);
  ASSERT_EQ(3, draw.groupCount);
  // Groups are ordered by flag value and not by row: -1 from row 1007, then 5050 from row 1008,
  // then 5100 from the first seven rows.
  EXPECT_EQ(-1, draw.groups[0].takenFlag);
  EXPECT_EQ(300, draw.groups[0].members[0].itemId);
  EXPECT_EQ(5050, draw.groups[1].takenFlag);
  EXPECT_EQ(5100, draw.groups[2].takenFlag);
  EXPECT_EQ(6, draw.groups[2].memberCount);
  EXPECT_EQ(6, draw.groups[2].rarity);  // the seventh row's rarity still counts
  // Items 100 to 105 fill the six places in row order, and item 106 of the seventh row is dropped.
  EXPECT_EQ(105, draw.groups[2].members[5].itemId);
  EXPECT_EQ(0x40000000u | 105u, GetPackedItemId(2, 5, draw));
  // A member or group index past the end gives all bits set instead of reading beyond the filled
  // places.
  EXPECT_EQ(0xFFFFFFFFu, GetPackedItemId(2, 6, draw));
  EXPECT_EQ(0xFFFFFFFFu, GetPackedItemId(3, 0, draw));
  // A lot id past the rows, or a negative one, has nothing.
  ItemLotDraw past(1009, 1.0f, true);
  Draw(past);
  EXPECT_EQ(0, past.groupCount);
  ItemLotDraw negative(-1, 1.0f, true);
  Draw(negative);
  EXPECT_EQ(0, negative.groupCount);
}

TEST_F(ItemLotTest, DiscoveryScalesAllowedEntriesAndASmallWeightCountsAsOne) {
  RuleRow row = Row();
  Entry(row, 0, 100, 1);
  Entry(row, 1, 200, 1);
  // Bits count entries from 0: the value 2 sets bit 1, which belongs to the entry of item 200.
  row.Set("noDiscoveryBits", 2);  // entry 2 keeps its chance
  Load({{1000, row}});
  ItemLotDraw draw(1000, 0.004f, true);
  ItemLotCandidateList candidates;
  Draw(draw, &candidates);
  // Cut to a whole number, 0.4 would be 0 and the entry could never win; it is kept at 1 instead.
  EXPECT_EQ(1, candidates[0].entries[0].weight);  // 100 x 0.004 = 0.4
  EXPECT_EQ(100, candidates[0].entries[1].weight);
  EXPECT_EQ(ItemLotCandidate::kValid, candidates[0].entries[0].flags & ItemLotCandidate::kValid);
  EXPECT_EQ(0, candidates[0].entries[2].flags);  // not considered: zero
}

TEST_F(ItemLotTest, AResetBeatsTheAdvanceOfTheSameDraw) {
  RuleRow row = Row();
  Entry(row, 0, 100, 50);
  // Bit 0 of resetsCounterBits belongs to entry 0, the only entry of this row, so drawing the row
  // always asks for a reset.
  row.Set("counterFlag", kCounter).Set("counterMax", 10).Set("resetsCounterBits", 1);
  RuleRow second = Row();  // shares the counter; advancing twice still counts once
  Entry(second, 0, 200, 50);
  second.Set("counterFlag", kCounter).Set("counterMax", 10);
  Load({{1000, row}, {1001, second}});
  SetCounter(7);
  // Starting at 1000 evaluates both rows. The second would take the counter from 7 to 8, but the
  // reset of the first must win and leave 0.
  ItemLotDraw draw(1000, 1.0f, true);
  Draw(draw);
  EXPECT_EQ(0, ItemLotCounter::Get(kCounter));
  // Starting at 1001 leaves out the resetting row, so the counter goes from 0 to 1.
  ItemLotDraw onlySecond(1001, 1.0f, true);
  Draw(onlySecond);
  EXPECT_EQ(1, ItemLotCounter::Get(kCounter));
}

TEST_F(ItemLotTest, AMissStillAdvancesTheCounterAndAddsNoGroup) {
  RuleRow row = Row();
  // This entry has a weight but no item, so winning it is the miss. Unlike a row whose weights are
  // all 0, the row can draw, and therefore its counter advances.
  row.Set("baseChance0", 50).Set("itemId0", -1).Set("category0", -1);
  row.Set("counterFlag", kCounter).Set("counterMax", 10);
  Load({{1000, row}});
  ItemLotDraw draw(1000, 1.0f, true);
  Draw(draw);
  EXPECT_EQ(0, draw.groupCount);
  EXPECT_EQ(1, ItemLotCounter::Get(kCounter));
}

TEST_F(ItemLotTest, ATableOfAnOlderVersionHasNoLots) {
  RuleRow row = Row();
  Entry(row, 0, 100, 50);
  // The table itself loads, as Load asserts; it is the lottery that finds nothing in a version 1
  // table.
  Load({{1000, row}}, 1);
  ItemLotDraw draw(1000, 1.0f, true);
  Draw(draw);
  EXPECT_EQ(0, draw.groupCount);
}

TEST(ItemLotPacking, CategoryTopBitsAndIdBits) {
  EXPECT_EQ(0x10000123u, PackItemId(0x10000000, 0x123));
  // The category gives the top 4 bits and the id the lower 28. With -1 for both the result is
  // 0xFFFFFFFF, the same value GetPackedItemId returns for a missing member.
  EXPECT_EQ(0xF0000000u | 0x0FFFFFFFu, PackItemId(-1, -1));
  EXPECT_EQ(0x00000005u, PackItemId(0, 5));
}

}  // namespace

namespace {

using namespace NS_ZARN;

class ItemLotSimTest : public ItemLotTest {};

TEST_F(ItemLotSimTest, DigitsChooseTheLotAndARunDrawsAHundredPerUpdate) {
  RuleRow row = Row();
  Entry(row, 0, 100, 25);
  Entry(row, 1, 200, 75);
  Load({{10000, row}});
  DbgMenuStaticLabelNode root(u"root");
  ItemLotSim sim(&root);
  // The constructor hooks the simulation into the menu as a child of the given node.
  ASSERT_EQ(1u, root.GetChildCount());
  // Digit 0 is the leftmost of eight, so digit 3 counts ten thousands and setting it to 1 gives
  // 00010000.
  sim.SetDigit(3, 1);
  EXPECT_EQ(10000, sim.GetDigitsValue());
  sim.MoveCursor(3);
  EXPECT_EQ(u"アイテム抽選ID :【000[1]0000】", sim.LotIdLabel());
  sim.AddToDigit(9);  // the "down" input: + 9 modulo 10
  EXPECT_EQ(0, sim.GetDigitsValue());
  sim.AddToDigit(1);
  // From position 3 the cursor stops at 0; wrapping round eight digits would have put it at 2.
  sim.MoveCursor(-9);
  EXPECT_EQ(0, sim.GetCursor());
  sim.target = 1000;
  EXPECT_EQ(u"○ボタンで開始", sim.StartStopLabel());
  // Confirm toggles the run. Starting takes the lot id from the digits, which read 10000 again
  // after the last AddToDigit.
  sim.Confirm();
  EXPECT_EQ(10000, sim.GetLotId());
  EXPECT_EQ(u"○ボタンで終了", sim.StartStopLabel());
  sim.Update();
  EXPECT_EQ(100, sim.GetDrawsDone());
  // Ten updates finish the run; more draw nothing.
  for (int i = 0; i < 50; ++i) sim.Update();
  EXPECT_EQ(1000, sim.GetDrawsDone());
  ASSERT_EQ(1u, sim.GetRows().size());
  // Every draw wins one of the two entries, so their hits add up to the number of draws however
  // they are split.
  EXPECT_EQ(1000, sim.GetRows()[0].hits[0] + sim.GetRows()[0].hits[1]);
  EXPECT_EQ(u"--- 抽選ID:10000 ---", sim.RowLabel(0));
}

TEST_F(ItemLotSimTest, AStoppedRunKeepsItsDrawsAsItsTotal) {
  RuleRow row = Row();
  Entry(row, 0, 100, 50);
  Load({{7, row}});
  // A null parent is accepted: the simulation then runs without a menu around it.
  ItemLotSim stopped(nullptr);
  // Digit 7 is the units digit, which selects lot 7.
  stopped.SetDigit(7, 7);
  stopped.target = 1000;
  stopped.Confirm();
  for (int i = 0; i < 3; ++i) stopped.Update();
  stopped.Confirm();  // stopped at 300
  EXPECT_FALSE(stopped.IsRunning());
  // The total falls from the target of 1000 to the 300 draws made, so the count label reads as
  // complete.
  EXPECT_EQ(300, stopped.GetTotal());
  EXPECT_EQ(u"抽選回数:   300/   300", stopped.CountLabel());
  // Once stopped, a further update must not draw.
  stopped.Update();
  EXPECT_EQ(300, stopped.GetDrawsDone());
  // The only entry wins every draw: 100.00 %.
  EXPECT_EQ(u" 0>100.00％(  300) <   100:x1", stopped.EntryLabel(0, 0));
}

}  // namespace
