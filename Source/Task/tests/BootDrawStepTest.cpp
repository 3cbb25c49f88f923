/*
 * Steps the boot indicator one frame at a time and checks its sprite cell, its alpha and the draws
 * that reach the links. State 0 passes without drawing, state 1 fades in and holds until the title
 * has started, and state 2 shows the indicator only on request. Each test runs that order from the
 * start, because requests count only once state 2 is reached.
 */
#include <gtest/gtest.h>

#include "Source/Task/BootDrawStep.h"
#include "Source/Task/GameFlowLinks.h"
#include "Source/Task/tests/FlowFakes.h"

namespace NS_ZARN {
namespace testing {
namespace {

TEST(BootIndicatorFrame, CellsOfTheSheetAdvanceEveryThreeFrames) {
  struct Case {
    tl_int32 counter;
    tl_float32 u, v;
  };
  // The cell is counter / 3, eight cells to a row: 24 gives cell 8, so column 0 of row 1 (v 0.25),
  // and 95 gives cell 31, so column 7 of row 3, the last one before the counter wraps at 96.
  for (const Case& c : {Case{0, 0.0f, 0.0f}, Case{2, 0.0f, 0.0f}, Case{3, 0.125f, 0.0f}, Case{24, 0.0f, 0.25f},
                        Case{95, 0.875f, 0.75f}}) {
    SCOPED_TRACE(c.counter);
    const BootIndicatorFrame frame = BootDrawStep::MakeFrame(c.counter, 0.5f);
    EXPECT_EQ(c.u, frame.u);
    EXPECT_EQ(c.v, frame.v);
    EXPECT_EQ(0.125f, frame.du);
    EXPECT_EQ(0.25f, frame.dv);
    EXPECT_EQ(96.0f, frame.x);
    EXPECT_EQ(484.0f, frame.y);
    EXPECT_EQ(128.0f, frame.width);
    EXPECT_EQ(182.0f, frame.height);
    EXPECT_EQ(126, frame.primitiveKind);
    EXPECT_EQ(0.5f, frame.intensity);
  }
}

class BootDrawStepTest : public FlowFixture {
 protected:
  void SetUp() override {
    FlowFixture::SetUp();
    step_ = Start(new (TLGetDefaultHeap()) BootDrawStep(), 1);
  }
  BootDrawStep* step_ = nullptr;
};

TEST_F(BootDrawStepTest, FadesInBySteps_DrawsAtAlphaSquared_AndFadesOutOnceTheTitleStarted) {
  Frame();  // state 0 -> 1
  EXPECT_EQ(1, step_->GetState());
  EXPECT_TRUE(links_.drawn.empty());
  for (int i = 1; i <= 25; ++i) {
    Frame();
    const tl_float32 alpha = step_->GetAlpha();
    EXPECT_LE(alpha, 1.0f);
    EXPECT_EQ(alpha * alpha, links_.drawn.back().intensity);
    EXPECT_EQ(i % 96, step_->GetCounter());
  }
  EXPECT_EQ(1.0f, step_->GetAlpha());  // 20 steps of 0.05, then held
  EXPECT_EQ(25u, links_.drawn.size());

  BootDrawStep::SetTitleStarted();
  int frames = 0;
  // The cap of 40 ends the loop if the fade never finishes, and the count checks below then fail
  // instead of the test hanging.
  while (step_->GetState() == 1 && frames < 40) {
    Frame();
    ++frames;
  }
  // 1.0 / 0.05 is 20 frames; one either way is allowed for rounding in the repeated subtraction.
  EXPECT_GE(frames, 19);
  EXPECT_LE(frames, 21);
  EXPECT_EQ(2, step_->GetState());
  EXPECT_EQ(0.0f, step_->GetAlpha());
}

TEST_F(BootDrawStepTest, WithTheTitleStartedAndAlphaZeroTheFirstBootFrameMovesOn) {
  Frame();  // state 0 -> 1
  BootDrawStep::SetTitleStarted();
  Frame();
  EXPECT_EQ(2, step_->GetState());
  EXPECT_EQ(0.0f, step_->GetAlpha());
}

TEST_F(BootDrawStepTest, RequestsShowTheIndicator_ShortWaitsNeverAddUp) {
  Frame();
  BootDrawStep::SetTitleStarted();
  Frame();
  ASSERT_EQ(2, step_->GetState());
  // Emptied so that the later check sees only draws made in state 2.
  links_.drawn.clear();

  // A long-wait or screen-covered request in every other frame resets its timer in the
  // frames between: 20 seconds of them never show the indicator.
  for (int i = 0; i < 600; ++i) {
    if (i % 2 == 0) {
      BootDrawStep::SetFirstLongWait();
      BootDrawStep::SetScreenCovered();
    }
    Frame();
    ASSERT_LT(step_->GetFirstTimer(), 0.1f);
  }
  EXPECT_EQ(0.0f, step_->GetAlpha());
  EXPECT_TRUE(links_.drawn.empty());

  // Five seconds of consecutive frames show it.
  int frames = 0;
  while (step_->GetAlpha() == 0.0f && frames < 200) {
    BootDrawStep::SetFirstLongWait();
    Frame();
    ++frames;
  }
  // Five seconds at 30 frames a second is 150 frames, with one either way for rounding in the
  // summed timer.
  EXPECT_GE(frames, 149);
  EXPECT_LE(frames, 151);
  EXPECT_FALSE(links_.drawn.empty());

  // The saving indicator shows it at once, for its frame only.
  for (int i = 0; i < 30; ++i) Frame();
  EXPECT_EQ(0.0f, step_->GetAlpha());
  BootDrawStep::SetSavingIndicator();
  Frame();
  EXPECT_EQ(0.05f, step_->GetAlpha());
  Frame();
  EXPECT_EQ(0.0f, step_->GetAlpha());
}

}  // namespace
}  // namespace testing
}  // namespace NS_ZARN
