// The frame-pacing strategies on synthetic counts and times: a counter of 3000 ticks a
// second makes one 30th of a second 100 ticks.
#include <gtest/gtest.h>

#include <vector>

#include "Source/Gfx/ZarnFlipper.h"

namespace zarn_flipper_test {

using namespace NS_ZARN;

constexpr tl_int64 kFrequency = 3000;  // one period P = 100 ticks

TLHG::HGFrameEndStats EndAt(tl_int64 time, tl_uint32 count, tl_int32 result = 0) {
  return TLHG::HGFrameEndStats{0, 0, time, count, 0, result};
}

// One frame of the graphics thread as the strategy sees it: draw?, then frame end.
struct Gw1Frame {
  tl_int64 endTime;
  tl_uint32 count;
};

TEST(ZarnFlipper30FpsGw1, OnTimeFramesTargetTheCountPlusTwo) {
  ZarnFlipper_30FPS_GW1 flipper(kFrequency);
  EXPECT_FALSE(flipper.PresentImmediately());
  tl_int64 time = 0;
  for (tl_uint32 count = 2; count < 20; count += 2) {
    time += 100;
    EXPECT_TRUE(flipper.ShouldDraw());
    flipper.OnFrameEnd(EndAt(time, count));
    EXPECT_EQ(flipper.GetEntry(0).target, count + 2);
    EXPECT_EQ(flipper.GetEntry(0).late, 0);
    // The newest entry keeps this frame's time and its copy moved down the history.
    EXPECT_EQ(flipper.GetEntry(0).time, static_cast<tl_uint64>(time));
    EXPECT_EQ(flipper.GetEntry(1).time, static_cast<tl_uint64>(time));
    if (count > 2) {
      EXPECT_EQ(flipper.GetEntry(2).time, static_cast<tl_uint64>(time - 100));
    }
  }
}

TEST(ZarnFlipper30FpsGw1, ALateFrameSkipsTheNextDrawOnlyAndKeepsItsTarget) {
  ZarnFlipper_30FPS_GW1 flipper(kFrequency);
  flipper.OnFrameEnd(EndAt(100, 2));  // target 4
  flipper.OnFrameEnd(EndAt(200, 4));  // target 6
  // 1.2 periods: late; the target goes on from the old one instead of the count.
  flipper.OnFrameEnd(EndAt(320, 7));
  EXPECT_EQ(flipper.GetEntry(0).late, 1);
  EXPECT_EQ(flipper.GetEntry(0).target, 8u);
  EXPECT_FALSE(flipper.ShouldDraw());  // the next draw is skipped
  EXPECT_EQ(flipper.GetEntry(0).skipped, 1);
  // Judged over the last two frames (220 of 211 allowed): still late, resynchronised.
  flipper.OnFrameEnd(EndAt(420, 9));
  EXPECT_EQ(flipper.GetEntry(0).late, 1);
  EXPECT_EQ(flipper.GetEntry(0).target, 11u);
  EXPECT_EQ(flipper.GetEntry(1).skipped, 1);
  EXPECT_TRUE(flipper.ShouldDraw());  // never two skipped draws in a row
  EXPECT_EQ(flipper.GetEntry(0).skipped, 0);
}

TEST(ZarnFlipper30FpsGw1, AfterASkipLatenessIsJudgedOverTwoFramesAgainst211) {
  struct Case {
    tl_int64 secondEnd;  // end of the frame after the skipped draw, 2 frames after 200
    tl_uint8 late;
    tl_uint32 target;
  };
  for (const Case c : {Case{411, 0, 10}, Case{412, 1, 11}}) {
    SCOPED_TRACE(c.secondEnd);
    ZarnFlipper_30FPS_GW1 flipper(kFrequency);
    flipper.OnFrameEnd(EndAt(100, 2));
    flipper.OnFrameEnd(EndAt(200, 4));  // target 6
    flipper.OnFrameEnd(EndAt(311, 7));  // late: target 8
    ASSERT_FALSE(flipper.ShouldDraw());
    // (end - 200) * 100 / 100 against 211: on time keeps the target (8 + 2), late
    // takes the count (9 + 2).
    flipper.OnFrameEnd(EndAt(c.secondEnd, 9));
    EXPECT_EQ(flipper.GetEntry(0).late, c.late);
    EXPECT_EQ(flipper.GetEntry(0).target, c.target);
  }
}

TEST(ZarnFlipper30FpsGw1, ATargetThatDriftedSixCountsIsReset) {
  struct Case {
    tl_uint32 count;  // the count at the late frame's end; the kept target becomes 8
    tl_uint32 target;
  };
  // 8 - 14 = -6 and 8 - 2 = 6 reset; 8 - 13 = -5 and 8 - 3 = 5 stay.
  for (const Case c : {Case{14, 16}, Case{13, 8}, Case{3, 8}, Case{2, 4}}) {
    SCOPED_TRACE(c.count);
    ZarnFlipper_30FPS_GW1 flipper(kFrequency);
    flipper.OnFrameEnd(EndAt(100, 2));
    flipper.OnFrameEnd(EndAt(200, 4));  // target 6
    flipper.OnFrameEnd(EndAt(320, c.count));
    EXPECT_EQ(flipper.GetEntry(0).late, 1);
    EXPECT_EQ(flipper.GetEntry(0).target, c.target);
  }
}

TEST(ZarnFlipper30FpsGw1, FilterTargetCountWaitsOnlyForATargetAtMostFiveAhead) {
  ZarnFlipper_30FPS_GW1 flipper(kFrequency);
  flipper.OnFrameEnd(EndAt(100, 10));  // target 12
  ASSERT_EQ(flipper.GetEntry(0).target, 12u);
  struct Case {
    tl_uint32 count;
    tl_uint32 expected;
  };
  for (const Case c : {Case{10, 12}, Case{7, 12}, Case{12, 12}, Case{6, 6}, Case{13, 13}, Case{0xFFFFFFF0u, 0xFFFFFFF0u}}) {
    SCOPED_TRACE(c.count);
    EXPECT_EQ(flipper.FilterTargetCount(c.count), c.expected);
  }
}

TEST(ZarnFlipper30Fps, PacedPresentRatesAndOneSkipAfterALatePresent) {
  ZarnFlipper_30FPS flipper;
  EXPECT_EQ(flipper.GetPresentMode(), 1u);
  TLHG::HGPresentParameters parameters = {};
  parameters.right = 5;
  ASSERT_TRUE(flipper.GetPacingRates(&parameters));
  EXPECT_EQ(parameters.slowFrameTolerance, 0.9166667f);
  EXPECT_EQ(parameters.twoFrameTolerance, 0.95f);
  EXPECT_EQ(parameters.right, 5);  // the rest of the record stays
  // Results 2 on two frames skip one draw; 1 skips too; 0 never.
  const std::vector<tl_int32> results = {2, 2, 0, 1, 0, 0};
  const std::vector<bool> draws = {false, true, true, false, true, true};
  for (size_t i = 0; i < results.size(); ++i) {
    SCOPED_TRACE(i);
    flipper.OnFrameEnd(EndAt(0, 0, results[i]));
    EXPECT_EQ(flipper.ShouldDraw(), draws[i]);
  }
}

TEST(ZarnFlipper, EachModeMakesItsStrategy) {
  struct Case {
    tl_int32 mode;
    bool (*is)(ZarnFlipper*);
  };
  const Case cases[] = {
      {0, [](ZarnFlipper* f) { return dynamic_cast<ZarnFlipper_30FPS*>(f) != nullptr; }},
      {1, [](ZarnFlipper* f) { return dynamic_cast<ZarnFlipper_30FPS_GW1*>(f) != nullptr; }},
      {2, [](ZarnFlipper* f) { return dynamic_cast<ZarnFlipper_30FPS_NoSkip*>(f) != nullptr; }},
      {3, [](ZarnFlipper* f) { return dynamic_cast<ZarnFlipper_60FPS_NoSkip*>(f) != nullptr; }},
      {4, [](ZarnFlipper* f) { return dynamic_cast<ZarnFlipper_30FPS*>(f) != nullptr; }},
      {-1, [](ZarnFlipper* f) { return dynamic_cast<ZarnFlipper_30FPS*>(f) != nullptr; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    ZarnFlipper* flipper = MakeZarnFlipper(c.mode);
    ASSERT_NE(flipper, nullptr);
    EXPECT_TRUE(c.is(flipper));
    TLDelete(flipper);
  }
  // The no-skip strategies give every base answer.
  ZarnFlipper_60FPS_NoSkip none;
  TLHG::HGPresentParameters parameters = {};
  EXPECT_EQ(none.FilterDrawPlan(9), 9u);
  EXPECT_TRUE(none.ShouldDraw());
  EXPECT_EQ(none.GetPresentMode(), 0u);
  EXPECT_TRUE(none.PresentImmediately());
  EXPECT_EQ(none.FilterTargetCount(4), 4u);
  EXPECT_TRUE(none.AfterPresent());
  EXPECT_FALSE(none.GetPacingRates(&parameters));
}

}  // namespace zarn_flipper_test
