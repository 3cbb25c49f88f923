// The timed blend between two bank entries: new, reversed, repeated and immediate
// requests, and the advance that ends a transition exactly.
#include <gtest/gtest.h>

#include <vector>

#include "Source/DrawParam/ParamBlend.h"

namespace {

using NS_ZARN::ParamBlend;

TEST(ParamBlend, ARequestForTheSourceTurnsTheTransitionRound) {
  ParamBlend b;
  b.RequestTarget(5, -1.0f);  // immediate
  EXPECT_EQ(5, b.fromId);
  EXPECT_EQ(5, b.toId);
  b.RequestTarget(7, 0.5f);
  EXPECT_EQ(5, b.fromId);
  EXPECT_EQ(7, b.toId);
  b.Advance(0.2f);
  EXPECT_FLOAT_EQ(0.4f, b.factor);
  b.RequestTarget(5, 0.5f);
  EXPECT_EQ(7, b.fromId);
  EXPECT_EQ(5, b.toId);
  EXPECT_FLOAT_EQ(0.3f, b.elapsed);
  EXPECT_FLOAT_EQ(0.6f, b.factor);
  const ParamBlend before = b;
  b.RequestTarget(5, 0.5f);  // the running target again: nothing
  EXPECT_EQ(before.fromId, b.fromId);
  EXPECT_EQ(before.elapsed, b.elapsed);
  EXPECT_EQ(before.factor, b.factor);
  b.Advance(1.0f);
  EXPECT_EQ(5, b.fromId);
  EXPECT_EQ(5, b.toId);
  EXPECT_EQ(-1.0f, b.duration);
  EXPECT_EQ(0.0f, b.factor);
  EXPECT_EQ(0.0f, b.elapsed);
}

TEST(ParamBlend, OtherRequests) {
  ParamBlend b;
  b.RequestTarget(3, 1.0f);  // no target yet: immediate, duration -1
  EXPECT_EQ(3, b.fromId);
  EXPECT_EQ(3, b.toId);
  EXPECT_EQ(-1.0f, b.duration);
  b.RequestTarget(4, 1.0f);
  b.Advance(0.5f);
  b.RequestTarget(6, 1.0f);  // not the source: a new transition from the source
  EXPECT_EQ(3, b.fromId);
  EXPECT_EQ(6, b.toId);
  EXPECT_EQ(0.0f, b.elapsed);
  b.RequestTarget(3, 2.0f);  // the source with another duration: new transition too
  EXPECT_EQ(3, b.toId);
  EXPECT_EQ(2.0f, b.duration);
  b.RequestTarget(-1, 1.0f);  // a negative id: immediate
  EXPECT_EQ(-1, b.fromId);
  EXPECT_EQ(-1.0f, b.duration);
  b.RequestTarget(8, -2.0f);  // a negative duration jumps and keeps it
  EXPECT_EQ(8, b.fromId);
  EXPECT_EQ(-2.0f, b.duration);
  b.Advance(5.0f);  // nothing running
  EXPECT_EQ(0.0f, b.elapsed);
}

// The cross-fade tracker's cases, each from a tracker settled at 3 (or 5 where said).
TEST(ParamBlend, CrossFadeTrackerCases) {
  using NS_ZARN::DrawParamLerpState;
  struct Step {
    bool target;  // SetTarget(id, value) or Step(value)
    tl_int16 id;
    tl_float32 value;
    tl_int16 from, to;
    tl_float32 factor, duration, elapsed;
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
  } const cases[] = {
      {"a fade over four steps",
       {{true, 5, 2.0f, 3, 5, 0.0f, 2.0f, 0.0f},
        {false, 0, 0.5f, 3, 5, 0.25f, 2.0f, 0.5f},
        {false, 0, 0.5f, 3, 5, 0.5f, 2.0f, 1.0f},
        {false, 0, 0.5f, 3, 5, 0.75f, 2.0f, 1.5f},
        {false, 0, 0.5f, 5, 5, 0.0f, -1.0f, 0.0f}}},
      {"turned back with the same duration",
       {{true, 5, 2.0f, 3, 5, 0.0f, 2.0f, 0.0f},
        {false, 0, 0.5f, 3, 5, 0.25f, 2.0f, 0.5f},
        {true, 3, 2.0f, 5, 3, 0.75f, 2.0f, 1.5f}}},
      {"turned back with another duration rests at 3",
       {{true, 5, 2.0f, 3, 5, 0.0f, 2.0f, 0.0f},
        {false, 0, 0.5f, 3, 5, 0.25f, 2.0f, 0.5f},
        {true, 3, 1.0f, 3, 3, 0.0f, 1.0f, 0.0f}}},
      {"a none id settles at once", {{true, -1, 1.0f, -1, -1, 0.0f, -1.0f, 0.0f}}},
      {"a negative duration settles at once", {{true, 4, -1.0f, 4, 4, 0.0f, -1.0f, 0.0f}}},
      {"the current target with a new duration",
       {{true, 5, 2.0f, 3, 5, 0.0f, 2.0f, 0.0f},
        {false, 0, 0.5f, 3, 5, 0.25f, 2.0f, 0.5f},
        {true, 5, 4.0f, 3, 5, 0.25f, 2.0f, 0.5f}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DrawParamLerpState s;
    s.InitWith(3);
    for (const Step& st : c.steps) {
      if (st.target) {
        s.SetTarget(st.id, st.value);
      } else {
        s.Step(st.value);
      }
      EXPECT_EQ(st.from, s.fromId);
      EXPECT_EQ(st.to, s.toId);
      EXPECT_FLOAT_EQ(st.factor, s.factor);
      EXPECT_FLOAT_EQ(st.duration, s.duration);
      EXPECT_FLOAT_EQ(st.elapsed, s.elapsed);
    }
  }
  // Init: both ids none.
  NS_ZARN::DrawParamLerpState init;
  init.Init();
  EXPECT_EQ(-1, init.fromId);
  EXPECT_EQ(-1, init.toId);
}

}  // namespace
