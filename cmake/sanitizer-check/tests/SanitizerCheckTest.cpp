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

// GCC's undefined group leaves this one out: the tree asks for it by name.
volatile float gHuge = 5.5e28f;
TEST(SanitizerCheckDeathTest, EngineFloatToIntOverflowIsStopped) {
  EXPECT_DEATH(GWProbe::Truncate(gHuge), "outside the range of representable values");
}

TEST(SanitizerCheck, SoundCallsPass) {
  EXPECT_EQ(GWProbe::AddOne(gCount), 5);
  EXPECT_EQ(GWProbe::Truncate(41.7f), 41);
}

}  // namespace
