#include "Source/Program/FrameClock.h"

#include <gtest/gtest.h>

#include <time.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "ApplicationLibrary/ViviDizorera/HGSystem.h"
#include "ClassLibrary/Core/Kernel/Thread/TLThread.h"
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

double WallSeconds() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + now.tv_nsec / 1e9;
}

// A graphics thread whose sync work is held shut until the test opens it: the message the
// settle queued stays in its hands as long as the test likes.
class HeldDispatcher : public TLHG::HGCommandDispatcher {
 public:
  explicit HeldDispatcher(TLKR::TLThread* thread) : HGCommandDispatcher(nullptr, nullptr, thread) {}
  void OnSync() override {
    std::unique_lock<std::mutex> lock(mutex_);
    ++entered_;
    changed_.notify_all();
    changed_.wait(lock, [&] { return open_; });
    ++passed_;
  }
  void ThreadEnd() override {}
  void Open() {
    std::lock_guard<std::mutex> lock(mutex_);
    open_ = true;
    changed_.notify_all();
  }
  bool WaitEntered() {
    for (int i = 0; i < 30000; ++i) {
      {
        std::lock_guard<std::mutex> lock(mutex_);
        if (entered_ > 0) return true;
      }
      SleepMs(1);
    }
    return false;
  }
  int Passed() {
    std::lock_guard<std::mutex> lock(mutex_);
    return passed_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool open_ = false;
  int entered_ = 0;
  int passed_ = 0;
};

// The graphics thread's part of the settle never waits past its bound for a frame the
// thread does not finish, ends when the program stops, and waits again for the same
// mark (not a second one behind it) once the thread goes on.
TEST_F(FrameClockTest, TheGraphicsThreadsFrameIsWaitedForWithinTheBoundAndTheStop) {
  ASSERT_TRUE(FrameClock::Start(0.0));
  g_stop = false;
  TLKR::TLThread thread(nullptr, 0, "held graphics", 0);
  HeldDispatcher dispatcher(&thread);
  thread.SetRunnable(&dispatcher);
  thread.Start();

  // The thread holds the settle's message past the bound: the settle ends at the bound.
  double start = WallSeconds();
  EXPECT_EQ(FrameClock::Settled::kTimedOut, FrameClock::SettleGraphics(&dispatcher, &Stopping, 0.2));
  double took = WallSeconds() - start;
  EXPECT_GE(took, 0.2);
  EXPECT_LT(took, 10.0);
  EXPECT_EQ(1, FrameClock::GetTimeOuts());
  EXPECT_TRUE(dispatcher.WaitEntered());
  EXPECT_EQ(1u, dispatcher.GetSyncMarksPosted());
  EXPECT_FALSE(dispatcher.HasPassedSyncMark(1));

  // Still held: a quit signal ends the next settle at once, and no second mark was queued.
  g_stop = true;
  start = WallSeconds();
  EXPECT_EQ(FrameClock::Settled::kStopping, FrameClock::SettleGraphics(&dispatcher, &Stopping, 60.0));
  EXPECT_LT(WallSeconds() - start, 10.0);
  EXPECT_EQ(1u, dispatcher.GetSyncMarksPosted());
  g_stop = false;

  // Let go while a settle waits: it waits for the same mark, then each settle waits for a
  // new one of its own. (The thread is let go a while after the settle has begun; on a
  // machine so loaded that the settle had not looked at the mark by then, the thread has
  // passed it already and the settle rightly waits for a mark of its own behind it.)
  std::atomic<bool> opened{false};
  std::thread opener([&] {
    SleepMs(100);
    dispatcher.Open();
    opened = true;
  });
  const bool openedBefore = opened.load();
  EXPECT_EQ(FrameClock::Settled::kIdle, FrameClock::SettleGraphics(&dispatcher, &Stopping, 60.0));
  opener.join();
  EXPECT_TRUE(dispatcher.HasPassedSyncMark(1));
  const unsigned posted = dispatcher.GetSyncMarksPosted();
  if (!openedBefore) {
    EXPECT_EQ(1u, posted) << "a second mark behind the one in flight";
  }
  EXPECT_LE(posted, 2u);
  EXPECT_EQ(static_cast<int>(posted), dispatcher.Passed()) << "every mark posted is waited for";
  EXPECT_EQ(FrameClock::Settled::kIdle, FrameClock::SettleGraphics(&dispatcher, &Stopping, 60.0));
  EXPECT_EQ(posted + 1, dispatcher.GetSyncMarksPosted());
  EXPECT_EQ(static_cast<int>(posted + 1), dispatcher.Passed());
  EXPECT_EQ(1, FrameClock::GetTimeOuts());

  dispatcher.RequestThreadEnd();
  EXPECT_TRUE(thread.Wait(30000));

  // Without a thread the work is done at once; without a dispatcher nothing is waited for.
  HeldDispatcher inline_(nullptr);
  inline_.Open();
  EXPECT_EQ(FrameClock::Settled::kIdle, FrameClock::SettleGraphics(&inline_, &Stopping, 0.2));
  EXPECT_EQ(1, inline_.Passed());
  EXPECT_EQ(FrameClock::Settled::kIdle, FrameClock::SettleGraphics(nullptr, &Stopping, 0.2));
}

}  // namespace
}  // namespace NS_ZARN
