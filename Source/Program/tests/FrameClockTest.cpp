#include "Source/Program/FrameClock.h"

#include <gtest/gtest.h>

#include <time.h>

#include "ClassLibrary/Core/System/TLTimer.h"

namespace NS_ZARN {
namespace {

void SleepMs(long ms) {
  timespec wait{0, ms * 1000000L};
  nanosleep(&wait, nullptr);
}

// A probe busy for its first `g_busyPolls` asks.
int g_busyPolls = 0;
int g_polls = 0;
bool CountedBusy() { return ++g_polls <= g_busyPolls; }
bool AlwaysBusy() { return true; }
bool NeverBusy() { return false; }
bool g_stop = false;
bool Stopping() { return g_stop; }

struct FrameClockTest : ::testing::Test {
  void TearDown() override { FrameClock::Stop(); }
};

TEST_F(FrameClockTest, EveryFrameIsOneStepOfTheClockWhateverTheWallClockDid) {
  EXPECT_FALSE(FrameClock::IsOn());
  EXPECT_EQ(nullptr, TLSY::TLGetFixedStepTimer());
  ASSERT_TRUE(FrameClock::Start(1.0 / 30.0));
  EXPECT_FALSE(FrameClock::Start(1.0 / 60.0));  // on already
  EXPECT_TRUE(FrameClock::IsOn());
  EXPECT_DOUBLE_EQ(1.0 / 30.0, FrameClock::GetStep());
  TLSY::TLFixedStepTimer* clock = TLSY::TLGetFixedStepTimer();
  ASSERT_NE(nullptr, clock);
  const tl_int64 start = clock->GetCounter();
  EXPECT_GT(start, 0);  // a stamp of 0 reads as "none" to some of the clock's readers
  // A slow frame and a quick one move the game's clock alike.
  FrameClock::BeginFrame();
  SleepMs(25);
  const tl_int64 afterSlow = clock->GetCounter();
  FrameClock::BeginFrame();
  const tl_int64 afterQuick = clock->GetCounter();
  EXPECT_EQ(clock->GetStepCounts(), afterSlow - start);
  EXPECT_EQ(clock->GetStepCounts(), afterQuick - afterSlow);
  EXPECT_NEAR(static_cast<double>(clock->GetFrequency()) / 30.0, static_cast<double>(clock->GetStepCounts()), 1.0);
  FrameClock::Stop();
  EXPECT_FALSE(FrameClock::IsOn());
  EXPECT_EQ(nullptr, TLSY::TLGetFixedStepTimer());
  EXPECT_EQ(0.0, FrameClock::GetStep());
  // Off, a frame's start moves nothing.
  FrameClock::BeginFrame();
  EXPECT_EQ(afterQuick, clock->GetCounter());
}

TEST_F(FrameClockTest, TheSettleWaitsUntilNothingIsBusyAndEndsWhenTheProgramStopsOrAtTheLimit) {
  ASSERT_TRUE(FrameClock::Start(0.0));
  EXPECT_DOUBLE_EQ(1.0 / 30.0, FrameClock::GetStep());
  g_stop = false;
  // Nothing busy: no wait counted.
  const FrameClock::Probe idle[] = {{"idle", &NeverBusy}};
  EXPECT_EQ(FrameClock::Settled::kIdle, FrameClock::Settle(idle, 1, &Stopping, 60.0));
  EXPECT_EQ(0, FrameClock::GetFramesWaited());
  // The second probe is busy for three asks: the settle asks until it is idle.
  g_polls = 0;
  g_busyPolls = 3;
  const FrameClock::Probe some[] = {{"idle", &NeverBusy}, {"counted", &CountedBusy}};
  EXPECT_EQ(FrameClock::Settled::kIdle, FrameClock::Settle(some, 2, &Stopping, 60.0));
  EXPECT_EQ(4, g_polls);
  EXPECT_EQ(1, FrameClock::GetFramesWaited());
  EXPECT_GT(FrameClock::GetWaitedSeconds(), 0.0);
  EXPECT_GE(FrameClock::GetWaitedSeconds(), FrameClock::GetLongestWaitSeconds());
  // Busy for ever: the program's stop ends the wait ...
  const FrameClock::Probe stuck[] = {{"stuck", &AlwaysBusy}};
  g_stop = true;
  EXPECT_EQ(FrameClock::Settled::kStopping, FrameClock::Settle(stuck, 1, &Stopping, 60.0));
  g_stop = false;
  EXPECT_EQ(0, FrameClock::GetTimeOuts());
  // ... and so does the limit, counted.
  EXPECT_EQ(FrameClock::Settled::kTimedOut, FrameClock::Settle(stuck, 1, &Stopping, 0.01));
  EXPECT_EQ(1, FrameClock::GetTimeOuts());
  EXPECT_EQ(FrameClock::Settled::kTimedOut, FrameClock::Settle(stuck, 1, nullptr, 0.01));
  EXPECT_EQ(2, FrameClock::GetTimeOuts());
}

}  // namespace
}  // namespace NS_ZARN
