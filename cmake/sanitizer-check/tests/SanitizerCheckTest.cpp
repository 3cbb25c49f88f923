#include <gtest/gtest.h>

#include <climits>

#include "cmake/sanitizer-check/SanitizerProbe.h"

namespace {

// The values pass through a volatile so the compiler cannot see the faults coming.
volatile int gCount = 4;
volatile int gMax = INT_MAX;

TEST(SanitizerCheckDeathTest, EngineHeapOverflowIsStopped) {
  EXPECT_DEATH(GWProbe::WritePastHeapBlock(gCount), "heap-buffer-overflow");
}

TEST(SanitizerCheckDeathTest, EngineSignedOverflowIsStopped) {
  EXPECT_DEATH(GWProbe::AddOne(gMax), "signed integer overflow");
}

TEST(SanitizerCheck, SoundCallsPass) { EXPECT_EQ(GWProbe::AddOne(gCount), 5); }

}  // namespace
