// The two character worker threads: idle on their queues, the proxy worker's work
// message and request list, the update worker's run protocol, ignored ids and the end.
#include <gtest/gtest.h>

#include <atomic>

#include "Source/Chr/ChrThreads.h"
#include "Source/Chr/tests/ChrTestSupport.h"

namespace chrtest {

// A manager whose character update only counts, with the frame time it was given.
class CountingMan : public WorldChrManImp {
 public:
  explicit CountingMan(WorldInfo* world) : WorldChrManImp(world) {}
  void UpdateCharacters(tl_float32 dt) override {
    lastDt.store(dt);
    ownerSeen.store(GetWorldLock().GetOwner());
    runs.fetch_add(1);
    if (external) external->fetch_add(1);
  }
  std::atomic<int> runs{0};
  std::atomic<int>* external = nullptr;
  std::atomic<tl_float32> lastDt{0.0f};
  std::atomic<tl_uint32> ownerSeen{0};
};

class ChrThreadsTest : public ::testing::Test {
 protected:
  void SetUp() override { SetChrCtrlLinks(&ctrl); }
  void TearDown() override { SetChrCtrlLinks(nullptr); }
  FakeCtrlLinks ctrl;
  WorldInfo world;
};

TEST_F(ChrThreadsTest, BothWorkersStartIdle) {
  ChrProxyThreadMan proxy;
  CountingMan man(&world);
  ChrInsManThread update(&man);
  EXPECT_FALSE(proxy.IsIdle());  // reset until a work message was handled
  EXPECT_FALSE(proxy.IsStepDone());
  EXPECT_FALSE(update.IsDone());
  EXPECT_FALSE(update.IsDoneSignalled());
  EXPECT_EQ(ctrl.steps.load(), 0);
  EXPECT_EQ(man.runs.load(), 0);
}

TEST_F(ChrThreadsTest, AnEmptyWorkMessageSetsTheIdleSignal) {
  ChrProxyThreadMan proxy;
  ASSERT_TRUE(proxy.PostWork());
  proxy.WaitIdle();
  EXPECT_TRUE(proxy.IsIdle());
  EXPECT_FALSE(proxy.IsStepDone());
  EXPECT_EQ(proxy.CountDone(), 0);
  EXPECT_EQ(ctrl.steps.load(), 0);
}

TEST_F(ChrThreadsTest, TwoRequestsForOneCharacterRunTwoSteps) {
  WorldChrEntry entry;
  EnemyIns chr(&entry, nullptr, 0x10000000, u"c2300", 0, nullptr, -1, -1);
  ChrProxyThreadMan proxy;
  ASSERT_TRUE(proxy.AddRequest(&chr));
  ASSERT_TRUE(proxy.AddRequest(&chr));
  ASSERT_TRUE(proxy.AddRequest(nullptr));  // no character: skipped, stays pending
  proxy.SetWaitedChr(&chr);
  ASSERT_TRUE(proxy.PostWork());
  proxy.WaitStepDone();
  EXPECT_EQ(proxy.GetWaitedChr(), nullptr);  // cleared by the first step
  proxy.WaitIdle();
  EXPECT_EQ(ctrl.steps.load(), 2);
  EXPECT_EQ(proxy.CountDone(), 2);
}

TEST_F(ChrThreadsTest, TheUpdateWorkerRunsOneUpdatePerRequestUnderTheWorldLock) {
  CountingMan man(&world);
  ChrInsManThread& update = *man.GetUpdateThread();
  ASSERT_TRUE(update.PostMessage(7));  // finished and ignored
  ASSERT_TRUE(update.RequestRun(0.25f));
  update.WaitDone();
  EXPECT_TRUE(update.IsDone());
  EXPECT_EQ(man.runs.load(), 1);
  EXPECT_FLOAT_EQ(man.lastDt.load(), 0.25f);
  EXPECT_EQ(man.ownerSeen.load(), update.GetThread()->GetThreadId());
  EXPECT_EQ(GetWorldLock().GetOwner(), 0u);  // released after the run
  ASSERT_TRUE(update.RequestRun(0.5f));
  update.WaitDone();
  EXPECT_EQ(man.runs.load(), 2);
}

TEST_F(ChrThreadsTest, ARunRequestWhileDoneRunsNothing) {
  std::atomic<int> runs{0};
  CountingMan* man = new CountingMan(&world);
  man->external = &runs;
  ChrInsManThread& update = *man->GetUpdateThread();
  ASSERT_TRUE(update.RequestRun(0.1f));
  update.WaitDone();
  ASSERT_TRUE(update.PostMessage(ChrInsManThread::kMessageRun));  // done still set
  ASSERT_TRUE(update.PostMessage(7));
  delete man;  // the quit message follows the two; the thread is waited for
  EXPECT_EQ(runs.load(), 1);
}

TEST_F(ChrThreadsTest, TheWorldLockIsRecursive) {
  WorldLock& lock = GetWorldLock();
  lock.Lock();
  lock.Lock();
  EXPECT_EQ(lock.GetOwner(), TLGetCurrentThreadId());
  lock.Unlock();
  EXPECT_EQ(lock.GetOwner(), TLGetCurrentThreadId());
  lock.Unlock();
  EXPECT_EQ(lock.GetOwner(), 0u);
}

}  // namespace chrtest
