/*
 * Checks the building blocks the middleware shares: the worker thread, the configuration, the
 * singleton and the reference counter. The thread tests drive a worker whose cycle can be held, so
 * that a stop request can be observed while a cycle is still running. The configuration tests feed
 * in title values and a fixed timer, which makes the results plain arithmetic. Heartbeat also
 * depends on a system property of the runtime, which is shared with the rest of the process.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <functional>

#include "ApplicationLibrary/Wickerline2/source/WLCommon.h"
#include "ClassLibrary/Core/System/TLSystemProperties.h"
#include "ClassLibrary/Core/System/TLTimer.h"

namespace wl_common_test {

// A worker whose cycle can be held at a gate, counting its cycles.
class GatedThread : public TLWLD::Thread {
 public:
  GatedThread() : Thread("Gated", 8192, 1000) {}
  // Stopping here, and not only in the base class, ends the loop while Update and the two atomics
  // still exist; once this destructor is done they are gone.
  ~GatedThread() override { Stop(); }
  void Update() override {
    ++cycles;
    while (hold.load()) TLSleepMicroseconds(1000);
  }
  std::atomic<int> cycles{0};
  std::atomic<bool> hold{false};
};

// Polls up to 5000 times with a 1 ms sleep, about 5 s, and asks once more at the end so that a
// change during the last sleep still counts.
bool WaitFor(const std::function<bool()>& done) {
  for (int i = 0; i < 5000 && !done(); ++i) TLSleepMicroseconds(1000);
  return done();
}

TEST(WLThreadTest, StartTwiceIsRefusedAndStopEndsTheLoop) {
  GatedThread thread;
  EXPECT_FALSE(thread.IsStarted());
  thread.Stop();  // idle: returns at once
  ASSERT_TRUE(thread.Start());
  EXPECT_TRUE(thread.IsStarted());
  EXPECT_FALSE(thread.Start());
  EXPECT_TRUE(WaitFor([&] { return thread.cycles.load() >= 2; }));
  thread.Stop();
  EXPECT_FALSE(thread.IsStarted());
  int cycles = thread.cycles.load();
  // 5 ms covers several periods of 1000 microseconds, so a loop still alive would have raised the
  // count.
  TLSleepMicroseconds(5000);
  EXPECT_EQ(cycles, thread.cycles.load());
  // A stopped worker starts again.
  ASSERT_TRUE(thread.Start());
  EXPECT_TRUE(WaitFor([&] { return thread.cycles.load() > cycles; }));
}

TEST(WLThreadTest, StartAfterRequestStopBeforeTheLoopEndedIsRefused) {
  GatedThread thread;
  thread.hold = true;
  ASSERT_TRUE(thread.Start());
  // A count of 1 means the worker is inside Update and held there, so the stop request below falls
  // in the middle of a cycle.
  ASSERT_TRUE(WaitFor([&] { return thread.cycles.load() == 1; }));
  thread.RequestStop();
  EXPECT_FALSE(thread.IsRunning());
  EXPECT_FALSE(thread.Start());  // the engine thread still exists
  // The gate opens before Stop, which needs the held cycle to return.
  thread.hold = false;
  thread.Stop();
  // The request made during the first cycle kept a second one from starting.
  EXPECT_EQ(1, thread.cycles.load());
  EXPECT_TRUE(thread.Start());
}

// Periods are microseconds and are rounded up: 8333 gives 9, while an exact 1000 stays 1.
TEST(WLThreadTest, PeriodsSleepWholeMilliseconds) {
  struct Worker : TLWLD::Thread {
    explicit Worker(tl_int32 period) : Thread("Worker", 0, period) {}
    void Update() override {}
  };
  const struct {
    tl_int32 period;
    tl_uint32 milliseconds;
  } kCases[] = {{8333, 9}, {66666, 67}, {16666, 17}, {1000, 1}};
  for (const auto& c : kCases) EXPECT_EQ(c.milliseconds, Worker(c.period).GetSleepMilliseconds()) << c.period;
}

// A clock that stands still: both readings are given by the test, so no result depends on real
// time.
class FixedTimer : public TLSY::TLTimer {
 public:
  FixedTimer(tl_int64 frequency, tl_int64 counter) : frequency_(frequency), counter_(counter) {}
  tl_int64 GetFrequency() override { return frequency_; }
  tl_int64 GetCounter() override { return counter_; }
  tl_float32 GetSeconds() override { return 0; }

 private:
  tl_int64 frequency_, counter_;
};

TEST(WLConfigurationTest, MillisecondClockDividesByTheTicksPerMillisecond) {
  // 3000000 ticks a second are 3000 a millisecond, and 9002999 / 3000 is cut down to 3000, one
  // tick short of 3001.
  FixedTimer timer(3000000, 9002999);
  TLWLD::Configuration configuration(TLWLD::TitleValues(), &timer);
  EXPECT_EQ(3000u, configuration.GetTicksPerMillisecond());
  EXPECT_EQ(3000u, configuration.GetNowMilliseconds());
  // A clock under a kilohertz counts its ticks instead of dividing by zero.
  FixedTimer slow(500, 42);
  // 500 / 1000 is 0 in whole numbers; the counter of 42 then comes back unchanged.
  TLWLD::Configuration slowConfiguration(TLWLD::TitleValues(), &slow);
  EXPECT_EQ(42u, slowConfiguration.GetNowMilliseconds());
}

TEST(WLConfigurationTest, HeartBeatFollowsTheTitleFlagAndTheProperty) {
  TLSystemProperties* properties = TLSY::TLGetRuntime()->GetSystemProperties();
  ASSERT_NE(nullptr, properties);
  TLWLD::TitleValues title;
  TLWLD::Configuration configuration(title);
  // The next check is about the default, so the property must not have been set before.
  ASSERT_FALSE(properties->Contains(properties->MakeString(u"Wickerline2.Socket.HeartBeat")));
  EXPECT_TRUE(configuration.IsHeartBeatEnabled());
  properties->Set(u"Wickerline2.Socket.HeartBeat", u"no");
  EXPECT_FALSE(configuration.IsHeartBeatEnabled());
  properties->Set(u"Wickerline2.Socket.HeartBeat", u"YES");
  EXPECT_TRUE(configuration.IsHeartBeatEnabled());
  // The title's flag wins: the property still says YES, yet the heartbeat is off.
  title.heartBeat = false;
  TLWLD::Configuration silent(title);
  EXPECT_FALSE(silent.IsHeartBeatEnabled());
  properties->Set(u"Wickerline2.Socket.HeartBeat", u"true");
}

TEST(WLConfigurationTest, RankingNeedsATitleSignature) {
  TLWLD::TitleValues title;
  title.titleSignature = "";
  EXPECT_FALSE(TLWLD::Configuration(title).IsRankingEnabled());
  title.titleSignature = "0123abcd";
  // The trailing underscore is needed because signed is a keyword.
  TLWLD::Configuration signed_(title);
  EXPECT_TRUE(signed_.IsRankingEnabled());
  EXPECT_TRUE(signed_.HasTitleSignature());
  EXPECT_EQ(1412, signed_.GetDataPort());
  EXPECT_EQ(8192u, signed_.GetEventThreadStackSize());
}

TEST(WLConfigurationTest, ConnectionQualityThresholds) {
  // The extra parentheses keep this from being parsed as the declaration of a function.
  TLWLD::Configuration configuration((TLWLD::TitleValues()));
  const tl_int32 kMeasured[] = {0, 49, 50, 99, 100, 149, 150, 199, 200, 5000};
  // Each step of 50 costs one grade and the lower bound belongs to the worse grade: 49 gives 4, 50
  // gives 3, and from 200 on it stays 0.
  const tl_int32 kQuality[] = {4, 4, 3, 3, 2, 2, 1, 1, 0, 0};
  for (int i = 0; i < 10; ++i) EXPECT_EQ(kQuality[i], configuration.GetConnectionQuality(kMeasured[i])) << kMeasured[i];
}

struct Counted {
  static inline int constructed = 0;
  static inline int destroyed = 0;
  Counted() { ++constructed; }
  ~Counted() { ++destroyed; }
};

TEST(WLSingletonTest, AnAccessorAfterDestroyBuildsANewInstance) {
  Counted* first = TLWLD::Singleton<Counted>::Get();
  EXPECT_EQ(first, TLWLD::Singleton<Counted>::Get());
  EXPECT_EQ(1, Counted::constructed);
  TLWLD::Singleton<Counted>::Destroy();
  TLWLD::Singleton<Counted>::Destroy();  // a second destroy does nothing
  EXPECT_EQ(1, Counted::destroyed);
  // Peek reports the instance without building one, unlike Get below.
  EXPECT_EQ(nullptr, TLWLD::Singleton<Counted>::Peek());
  TLWLD::Singleton<Counted>::Get();
  EXPECT_EQ(2, Counted::constructed);
  TLWLD::Singleton<Counted>::Destroy();
  EXPECT_EQ(2, Counted::destroyed);
}

// A surplus release does not drive the count below zero, so the next AddRef yields 1 and not 0.
TEST(WLReferenceCounterTest, ReleaseAtZeroStaysZero) {
  TLWLD::ReferenceCounter counter;
  EXPECT_EQ(0, counter.Release());
  EXPECT_EQ(0, counter.GetCount());
  EXPECT_EQ(1, counter.AddRef());
  EXPECT_EQ(2, counter.AddRef());
  EXPECT_EQ(1, counter.Release());
  counter.ResetCount();
  EXPECT_EQ(0, counter.GetCount());
}

}  // namespace wl_common_test
