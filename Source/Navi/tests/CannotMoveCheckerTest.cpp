#include <gtest/gtest.h>

#include "Source/Navi/CannotMoveChecker.h"

namespace NS_ZARN {
namespace {

constexpr tl_float32 kFrame = 1.0f / 30.0f;

// The first frame whose summed frame times (in single precision) exceed the span.
int FirstFrameOver(tl_float32 span) {
  tl_float32 t = 0.0f;
  for (int f = 1;; ++f) {
    t += kFrame;
    if (t > span) return f;
  }
}

// Frames until the checker flags, at most `limit`; -1 when it never does.
int FramesToStuck(CannotMoveChecker& c, const Vec4& steering, tl_float32 stepPerFrame, int limit) {
  Vec4 p = {0.0f, 0.0f, 0.0f, 1.0f};
  for (int f = 1; f <= limit; ++f) {
    p.x += stepPerFrame;
    c.Update(steering, p, kFrame);
    if (c.IsStuck()) return f;
  }
  return -1;
}

TEST(CannotMoveCheckerTest, TheShortCheckerFlagsJustOverASecondOfTooLittleMovement) {
  const Vec4 far = {10.0f, 0.0f, 0.0f, 1.0f};
  struct Case {
    tl_float32 step;  // metres a frame
    int frames;       // the frame that flags, -1 none
  };
  // Just over 1 s (30 or 31 frames): 0.19 m in them flags, 0.25 m does not.
  const int over = FirstFrameOver(1.0f);
  ASSERT_TRUE(over == 30 || over == 31);
  const Case cases[] = {{0.0f, over}, {0.19f / 31.0f, over}, {0.25f / 30.0f, -1}};
  for (const Case& k : cases) {
    CannotMoveChecker c;
    EXPECT_EQ(FramesToStuck(c, far, k.step, 70), k.frames) << k.step;
  }
  // The flag lasts one update; the sums start again.
  CannotMoveChecker c;
  ASSERT_EQ(FramesToStuck(c, far, 0.0f, 40), over);
  c.Update(far, {0.0f, 0.0f, 0.0f, 1.0f}, kFrame);
  EXPECT_FALSE(c.IsStuck());
  EXPECT_FLOAT_EQ(c.GetElapsed(), kFrame);
}

TEST(CannotMoveCheckerTest, StandingAtTheSteeringPointNeverFlags) {
  CannotMoveChecker c;
  EXPECT_EQ(FramesToStuck(c, {0.05f, 0.0f, 0.0f, 1.0f}, 0.0f, 200), -1);
  EXPECT_FLOAT_EQ(c.GetElapsed(), 0.0f);
}

TEST(CannotMoveCheckerTest, TheLongCheckerSamplesThreeSecondsAgainstTwoMetres) {
  CannotMoveChecker c(true);
  EXPECT_EQ(FramesToStuck(c, {50.0f, 0.0f, 0.0f, 1.0f}, 1.5f / 91.0f, 200), FirstFrameOver(3.0f));
  CannotMoveChecker moving(true);
  EXPECT_EQ(FramesToStuck(moving, {50.0f, 0.0f, 0.0f, 1.0f}, 2.5f / 90.0f, 200), -1);
}

}  // namespace
}  // namespace NS_ZARN
