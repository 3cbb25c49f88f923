/*
 * Tests the wall-clock and fixed-step timers, then the adapters that carry narrow and wide text to
 * and from standard streams. Timer cases compare counter differences with the reported frequency,
 * so they hold whatever unit the counter uses. Stream cases run on string streams: an adapter
 * comes from Acquire and goes back through Release before the next one is taken. The fixed-step
 * clock is installed globally, so the case that sets it also removes it.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <sstream>
#include <string>
#include <thread>

#include "ClassLibrary/Core/System/TLRuntime.h"
#include "ClassLibrary/Core/System/TLRuntimeImpl.h"
#include "ClassLibrary/Core/System/TLStdStreams.h"
#include "ClassLibrary/Core/System/TLTimer.h"
#include "Platform/Win32/Win32Timer.h"

namespace {

TEST(Timer, CounterIsMonotonicAndFrequencyMatchesItsUnits) {
  TLSY::QPFTimer timer;
  const tl_int64 f = timer.GetFrequency();
  ASSERT_GT(f, 0);
  tl_int64 last = timer.GetCounter();
  for (int i = 0; i < 1000; ++i) {
    const tl_int64 now = timer.GetCounter();
    // Equality is allowed because two quick reads can fall within the same count.
    EXPECT_GE(now, last);
    last = now;
  }
  // Sleep(20) waits at least 20 ms: at least f / 50 counts pass.
  const tl_int64 before = timer.GetCounter();
  Sleep(20);
  EXPECT_GE(timer.GetCounter() - before, f / 50);
  EXPECT_NEAR(static_cast<double>(timer.GetCounter()) / static_cast<double>(f), timer.GetSeconds(), 1.0);
}

TEST(Timer, FixedStepClockMovesOnlyByItsStepsWhateverTheWallClockDoes) {
  struct Case {
    double step;
    tl_int64 base;
  };
  for (const Case& c : {Case{1.0 / 30.0, 0}, Case{1.0 / 60.0, 123456789}, Case{0.0, 5}, Case{-1.0, 5}}) {
    TLSY::TLFixedStepTimer clock(c.step, c.base);
    const tl_int64 f = clock.GetFrequency();
    ASSERT_EQ(TLSY::QPFTimer().GetFrequency(), f);
    const double step = c.step > 0.0 ? c.step : 1.0 / 30.0;  // 1/30 s when no step is given
    // The step is a whole number of counts, so it may be off by a fraction: with f = 10000000,
    // 1/30 s is 333333.33 counts and 333333 passes.
    EXPECT_NEAR(step * static_cast<double>(f), static_cast<double>(clock.GetStepCounts()), 1.0) << c.step;
    EXPECT_EQ(c.base, clock.GetCounter());
    // 20 ms pass on the wall clock: the fixed clock has not moved.
    Sleep(20);
    EXPECT_EQ(c.base, clock.GetCounter());
    EXPECT_EQ(0, clock.GetSteps());
    for (int i = 1; i <= 90; ++i) {
      clock.Advance();
      ASSERT_EQ(c.base + i * clock.GetStepCounts(), clock.GetCounter());
    }
    EXPECT_EQ(90, clock.GetSteps());
    // 90 steps of 1/30 s are 3 s of game time, whatever little wall time they took.
    EXPECT_NEAR(static_cast<double>(c.base) / static_cast<double>(f) + 90 * step, clock.GetSeconds(), 1e-3);
  }
}

TEST(Timer, TheRuntimesTimerAnswersTheFixedStepClockWhileOneIsSetAndTheWallTimerNever) {
  TLSY::TLRuntimeImpl runtime;
  TLSY::TLTimer* wall = TLSY::TLGetWallTimer();
  ASSERT_NE(nullptr, wall);
  EXPECT_EQ(nullptr, TLSY::TLGetFixedStepTimer());
  TLSY::TLTimer* own = runtime.GetTimer();
  EXPECT_NE(nullptr, own);
  TLSY::TLFixedStepTimer clock(1.0 / 30.0, 1000);
  // The checks from here on are EXPECT, which continue after a failure, so the reset to nullptr is
  // reached before the local clock is destroyed.
  TLSY::TLSetFixedStepTimer(&clock);
  EXPECT_EQ(&clock, TLSY::TLGetFixedStepTimer());
  EXPECT_EQ(static_cast<TLSY::TLTimer*>(&clock), runtime.GetTimer());
  EXPECT_EQ(1000, runtime.GetTimer()->GetCounter());
  // The wall timer still follows the wall clock.
  const tl_int64 before = wall->GetCounter();
  Sleep(20);
  EXPECT_GE(wall->GetCounter() - before, wall->GetFrequency() / 50);
  EXPECT_EQ(1000, runtime.GetTimer()->GetCounter());
  TLSY::TLSetFixedStepTimer(nullptr);
  EXPECT_EQ(own, runtime.GetTimer());
}

TEST(StdStreams, OutputReachesTheStreamAsUtf8) {
  std::ostringstream out;
  TLSY::TLStdOutputStreamImpl holder(&out);
  TLSY::StdOStreamAdapter* narrow = holder.Acquire(-1, false);
  ASSERT_NE(nullptr, narrow);
  const char sjis[] = "A日本";  // Shift-JIS bytes
  EXPECT_EQ(5, narrow->Write(sjis, 5));
  // A lead byte at the end of one write joins the next one.
  EXPECT_EQ(1, narrow->Write("\x93", 1));
  // 0x93 0xFA together encode the second 日 of the expected text; each write still reports its own
  // byte as taken.
  EXPECT_EQ(1, narrow->Write("\xFA", 1));
  holder.Release();
  TLSY::StdOStreamAdapter* wide = holder.Acquire(0, true);
  ASSERT_NE(nullptr, wide);
  const char16_t text[] = u"xy\u00E9\U0001F600";
  // The count is in bytes: x, y and é take one unit each and the emoji a surrogate pair, so 5
  // units of 2 bytes.
  EXPECT_EQ(10, wide->Write(text, 10));  // 5 units
  EXPECT_EQ(0xFFFFFFFFu, wide->GetWritableSize());
  EXPECT_FALSE(wide->WriteAsync(text, 2));
  EXPECT_EQ(-2, wide->GetLastError());
  holder.Release();
  EXPECT_EQ(reinterpret_cast<const char*>(u8"A日本日xy\u00E9\U0001F600"), out.str());
}

TEST(StdStreams, AcquireWaitsOrFailsAtOnce) {
  std::ostringstream out;
  TLSY::TLStdOutputStreamImpl holder(&out);
  ASSERT_NE(nullptr, holder.Acquire(-1, true));
  std::atomic<int> state{0};
  std::thread other([&] {
    // A wait of 0 gives up at once while the holder is taken, and -1 blocks until it is released.
    // State 1 means refused as expected, 2 wrongly granted, 3 granted after the wait.
    state = holder.Acquire(0, true) == nullptr ? 1 : 2;
    if (holder.Acquire(-1, true)) {
      state = 3;
      holder.Release();
    }
  });
  while (state.load() == 0) std::this_thread::yield();
  // State cannot pass 1 before the Release below, since the other thread is held in its second
  // Acquire.
  EXPECT_EQ(1, state.load());
  holder.Release();
  other.join();
  EXPECT_EQ(3, state.load());
}

TEST(StdStreams, InputAdapters) {
  std::istringstream in(reinterpret_cast<const char*>(u8"ab\u00E9\U0001F600"));
  TLSY::TLStdInputStreamImpl holder(&in);
  TLSY::StdIStreamAdapter* narrow = holder.Acquire(-1, false);
  char two[2];
  EXPECT_EQ(2, narrow->Read(two, 2));
  EXPECT_EQ('a', two[0]);
  EXPECT_EQ('b', two[1]);
  holder.Release();
  TLSY::StdIStreamAdapter* wide = holder.Acquire(-1, true);
  char16_t units[4] = {};
  // 8 bytes ask for 4 units, but the stream holds only é and the emoji, 3 units. The return value
  // does not reveal the short read.
  EXPECT_EQ(8, wide->Read(units, 8));  // the count asked for, though 3 units were there
  EXPECT_EQ(u'\u00E9', units[0]);
  // U+1F600 less 0x10000 is 0xF600: its upper bits 0x3D give 0xD83D, its low ten bits 0x200 give
  // 0xDE00.
  EXPECT_EQ(u'\xD83D', units[1]);
  EXPECT_EQ(u'\xDE00', units[2]);
  EXPECT_EQ(0xFFFFFFFFu, wide->GetRemaining());
  holder.Release();
}

}  // namespace
