/*
 * Runs the back-read of world parts against a fake navigation and checks which parts are pending,
 * reading or ending, which block masks they fill and when a new search is made. Each test lays out
 * parts, gives them distances and drives frames of one Update and one Step, then reads the states
 * back from the default or the hit settings. Both settings work from the same search, so a part
 * can be dropped by one and still be read by the other. Standing still makes no new search, so
 * tests that change distances midway force one through Update's second argument.
 */
#include <gtest/gtest.h>

#include "Source/Field/BackRead/WorldBackRead.h"
#include "Source/FieldArea/tests/FakeNavi.h"

namespace {

using namespace NS_ZARN;
using fieldtest::Bit;
using fieldtest::FakeNavi;

class BackReadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    here = navi.AddPart(0, 0, 1);
    navi.at = here;
  }
  // One frame: the position, then the step.
  void Frame(tl_float32 dt, Vec4 p = Vec4{0, 0, 0, 1}) {
    br.Update(p, false);
    br.Step(dt);
  }
  // No node gives 0, so a part that was never taken up and one that was dropped look alike here.
  tl_uint8 StateOf(const NaviPart* p, bool hit = false) {
    const auto* n = (hit ? br.GetHitSettings() : br.GetDefaultSettings()).FindNode(p->blockIndex, p->partIndex);
    return n ? n->state : 0;
  }

  FakeNavi navi;
  NaviPart* here = nullptr;
  // Declared after navi because it is given its address: members are destroyed in reverse order,
  // so the fake outlives the back-read.
  WorldBackRead br{nullptr, &navi};
};

// The distances and frame times of the tests below depend on these values, so a changed default
// shifts their outcomes too.
TEST_F(BackReadTest, DefaultsOfBothSettings) {
  WorldBackReadSettings& d = br.GetDefaultSettings();
  WorldBackReadSettings& h = br.GetHitSettings();
  EXPECT_EQ(20.0f, d.startRange);
  EXPECT_EQ(25.0f, d.endRange);
  EXPECT_EQ(80.0f, h.startRange);
  EXPECT_EQ(90.0f, h.endRange);
  for (WorldBackReadSettings* s : {&d, &h}) {
    EXPECT_EQ(0.2f, s->startDelay);
    EXPECT_EQ(1.3f, s->endDelay);
  }
}

TEST_F(BackReadTest, PartAtTheStartRangeWaitsTheStartDelayAndJoinsItsBlockMask) {
  NaviPart* far = navi.AddPart(3, 7, 40);
  // Both limits are inclusive: 20.0 m equals the start range and counts as inside, and two frames
  // of 0.1 s reach the 0.2 s delay.
  navi.SetDistances({{here, 0.0f}, {far, 20.0f}});
  Frame(0.1f);
  EXPECT_EQ(WorldBackReadSettings::kReading, StateOf(here));  // 0 m: reads at once
  EXPECT_EQ(WorldBackReadSettings::kPending, StateOf(far));
  EXPECT_FALSE(DrawGroupMask::IsNonZero(br.GetDefaultMasks()[3]));
  Frame(0.1f);
  EXPECT_EQ(WorldBackReadSettings::kReading, StateOf(far));
  EXPECT_EQ(Bit(40).words[1], br.GetDefaultMasks()[3].words[1]);
  EXPECT_EQ(Bit(1).words[0], br.GetDefaultMasks()[0].words[0]);
  // The far settings read it by now too.
  EXPECT_EQ(WorldBackReadSettings::kReading, StateOf(far, true));
  // One search in two frames serves both settings. It reaches to the hit settings' end range,
  // since 25 m would miss parts that only those settings read.
  EXPECT_EQ(1, navi.searches);
  EXPECT_EQ(90.0f, navi.lastRange);
  EXPECT_EQ(here, navi.lastStart);
}

TEST_F(BackReadTest, OnlyTheNearestPendingPartBeyondFiveMetresStartsInAFrame) {
  NaviPart* a = navi.AddPart(1, 0, 2);
  NaviPart* b = navi.AddPart(2, 0, 3);
  // The farther part is listed first, so the order of the search result must not decide which one
  // starts.
  navi.SetDistances({{b, 12.0f}, {a, 10.0f}});
  Frame(0.25f);  // both timers run out in this frame
  EXPECT_EQ(WorldBackReadSettings::kReading, StateOf(a));
  EXPECT_EQ(WorldBackReadSettings::kPending, StateOf(b));
  EXPECT_TRUE(DrawGroupMask::IsNonZero(br.GetDefaultMasks()[1]));
  EXPECT_FALSE(DrawGroupMask::IsNonZero(br.GetDefaultMasks()[2]));
  Frame(0.25f);
  EXPECT_EQ(WorldBackReadSettings::kReading, StateOf(b));
}

TEST_F(BackReadTest, EqualDistancesStartInBlockThenPartOrder) {
  NaviPart* late = navi.AddPart(4, 1, 5);
  NaviPart* early = navi.AddPart(4, 0, 6);
  // Same block and same distance: part index 0 goes before 1, although the other part was added
  // and listed first.
  navi.SetDistances({{late, 10.0f}, {early, 10.0f}});
  Frame(0.25f);
  EXPECT_EQ(WorldBackReadSettings::kReading, StateOf(early));
  EXPECT_EQ(WorldBackReadSettings::kPending, StateOf(late));
}

TEST_F(BackReadTest, ReadingPartLeavingTheEndRangeEndsThenDropsUnlessItComesBack) {
  navi.SetDistances({{here, 0.0f}});
  Frame(0.5f);
  ASSERT_EQ(WorldBackReadSettings::kReading, StateOf(here));
  navi.SetDistances({{here, 30.0f}});
  br.Update(Vec4{0, 0, 0, 1}, true);  // a new search
  br.Step(0.5f);
  EXPECT_EQ(WorldBackReadSettings::kEnding, StateOf(here));
  EXPECT_FALSE(DrawGroupMask::IsNonZero(br.GetDefaultMasks()[0]));  // unseen: no part, no groups
  // The step that turned the part to ending adds nothing to its timer: these two frames make 1.0
  // s, short of the 1.3 s end delay, and the third makes 1.5 s.
  Frame(0.5f);
  Frame(0.5f);
  EXPECT_EQ(WorldBackReadSettings::kEnding, StateOf(here));  // 1.0 s
  Frame(0.5f);
  EXPECT_EQ(0, StateOf(here));  // 1.5 s: dropped
  EXPECT_EQ(WorldBackReadSettings::kReading, StateOf(here, true));  // still within 90 m

  // Back within the start range while ending: reading again.
  navi.SetDistances({{here, 0.0f}});
  br.Update(Vec4{0, 0, 0, 1}, true);
  br.Step(0.5f);
  ASSERT_EQ(WorldBackReadSettings::kReading, StateOf(here));
  navi.SetDistances({{here, 30.0f}});
  br.Update(Vec4{0, 0, 0, 1}, true);
  br.Step(0.5f);
  ASSERT_EQ(WorldBackReadSettings::kEnding, StateOf(here));
  // 15 m is inside the 20 m start range, so the ending is called off before its delay runs out.
  navi.SetDistances({{here, 15.0f}});
  br.Update(Vec4{0, 0, 0, 1}, true);
  br.Step(0.5f);
  EXPECT_EQ(WorldBackReadSettings::kReading, StateOf(here));
}

// A start range at or above the end range is pulled to one metre below it during the frame: 25
// against 25 gives 24, 200 against 90 gives 89.
TEST_F(BackReadTest, StartRangeIsKeptBelowTheEndRange) {
  br.GetDefaultSettings().startRange = 25.0f;
  Frame(0.1f);
  EXPECT_EQ(24.0f, br.GetDefaultSettings().startRange);
  br.GetHitSettings().startRange = 200.0f;
  Frame(0.1f);
  EXPECT_EQ(89.0f, br.GetHitSettings().startRange);
}

TEST_F(BackReadTest, PartsWithoutGroupsOrBeyondTheEndRangeGetNoNode) {
  NaviPart* bare = navi.AddPart(1, 0, -1);
  NaviPart* far = navi.AddPart(1, 1, 2);
  navi.SetDistances({{bare, 0.0f}, {far, 95.0f}});
  Frame(0.1f);
  EXPECT_EQ(0, StateOf(bare));
  EXPECT_EQ(0, StateOf(far, true));
}

TEST_F(BackReadTest, SearchesRunOnJumpsOfFiveMetresPartChangesMeshChangesAndResets) {
  Frame(0.1f, Vec4{0, 0, 0, 1});
  EXPECT_EQ(1, navi.searches);  // the construction's reset
  // 4.9 m out and 4.9 m back both stay under the limit; 5.0 m reaches it, and standing still there
  // afterwards makes no further search.
  Frame(0.1f, Vec4{0, 0, 4.9f, 1});
  Frame(0.1f, Vec4{0, 0, 0, 1});
  EXPECT_EQ(1, navi.searches);
  Frame(0.1f, Vec4{0, 0, 5.0f, 1});
  EXPECT_EQ(2, navi.searches);
  Frame(0.1f, Vec4{0, 0, 5.0f, 1});
  EXPECT_EQ(2, navi.searches);

  NaviPart* next = navi.AddPart(0, 1, 1);
  next->neighbours.push_back(here);
  navi.located = next;  // the locator moved on to the next part
  Frame(0.1f, Vec4{0, 0, 5.0f, 1});
  EXPECT_EQ(3, navi.searches);
  EXPECT_EQ(next, br.GetCurrentPart());
  EXPECT_EQ(here, br.GetPreviousPart());  // a neighbour: kept as previous
  navi.at = next;
  navi.located = nullptr;

  navi.meshChanged = true;
  Frame(0.1f, Vec4{0, 0, 5.0f, 1});
  EXPECT_EQ(4, navi.searches);
  br.Update(Vec4{0, 0, 5.0f, 1}, true);
  br.Step(0.1f);
  EXPECT_EQ(5, navi.searches);
  EXPECT_EQ(next, br.GetPreviousPart());  // reset: previous forgotten, then the current
}

TEST_F(BackReadTest, WithoutNavigationDataNoPartAndNoMasks) {
  navi.ready = false;
  navi.at = nullptr;
  navi.SetDistances({{here, 0.0f}});
  Frame(0.1f);
  EXPECT_EQ(nullptr, br.GetCurrentPart());
  EXPECT_EQ(0, navi.searches);
  for (int b = 0; b < kWorldMaxBlocks; ++b) EXPECT_FALSE(DrawGroupMask::IsNonZero(br.GetDefaultMasks()[b]));
}

TEST_F(BackReadTest, ResetOnNodeForgetsAGoingPartEverywhere) {
  NaviPart* other = navi.AddPart(1, 0, 2);
  // At 3 m the part is not held to the one start per frame that applies beyond five metres, and
  // two frames cover its start delay.
  navi.SetDistances({{here, 0.0f}, {other, 3.0f}});
  Frame(0.1f);
  Frame(0.1f);
  ASSERT_EQ(WorldBackReadSettings::kReading, StateOf(other));
  br.ResetOnNode(other);  // not the current part: only forgotten
  EXPECT_EQ(1u, br.GetSearchResult().size());
  EXPECT_EQ(here, br.GetCurrentPart());
  // With no part at the position any more, the reset of the current part finds no replacement.
  navi.at = nullptr;
  br.ResetOnNode(here);
  EXPECT_EQ(nullptr, br.GetCurrentPart());
  EXPECT_TRUE(br.GetSearchResult().empty());
}

}  // namespace
