// The timed blend between two bank entries: new, reversed, repeated and immediate
// requests, and the advance that ends a transition exactly.
#include <gtest/gtest.h>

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

}  // namespace
