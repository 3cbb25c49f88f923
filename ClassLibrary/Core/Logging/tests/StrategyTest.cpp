/*
 * Checks when, in what order and on which thread each logging strategy delivers its events. Most
 * tests build a strategy directly, attach a RecordingRepository in place of the real one, log
 * numbered events and compare the recorded deliveries; the repository can block a strategy's
 * thread to make a race repeatable. Strategies dispatch into the repository until they are
 * destroyed, so it has to outlive them. Thread counts taken against a baseline from SetUp show
 * that no strategy leaves a thread behind.
 */
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <set>
#include <string>
#include <thread>

#include "ClassLibrary/Core/Logging/TLLogger.h"
#include "ClassLibrary/Core/Logging/TLLoggingStrategy.h"
#include "ClassLibrary/Core/Logging/tests/LoggingTestSupport.h"
#include "ClassLibrary/Core/tests/TestSupport.h"
#include "Platform/Win32/Win32Sync.h"

using namespace TLLG;
using logtest::LoggingTest;
using logtest::U;

namespace {

// A repository that records the events dispatched to it (message and delivering
// thread) and can hold the first delivery of a chosen thread until released.
class RecordingRepository final : public TLCategoryRepository {
 public:
  struct Delivery {
    std::u16string message;
    tl_uint32 thread;
  };

  // Runs on whichever thread the strategy delivers from. The hold comes before the recording, so a
  // held event is missing from the list until Release, and events delivered meanwhile by the
  // holder thread are listed ahead of it.
  void DispatchEvent(const TLLoggingEvent& event) override {
    const tl_uint32 self = GetCurrentThreadId();
    {
      std::unique_lock<std::mutex> lock(mutex);
      // The held flag is not reset, so a repository blocks one delivery at most; later ones pass
      // straight through.
      if (holdOthers && self != holder && !held) {
        held = true;
        heldChanged.notify_all();
        // Waiting gives up the mutex, which lets the holder thread deliver events and take
        // snapshots while this one is blocked.
        heldChanged.wait(lock, [this] { return released; });
      }
    }
    // Called with the mutex free, because a callback may log again or take a snapshot and
    // std::mutex cannot be locked twice by one thread. It also runs before the current event is
    // recorded.
    if (onDispatch) onDispatch(event);
    std::lock_guard<std::mutex> lock(mutex);
    deliveries.push_back(Delivery{U(event.message), self});
  }
  void WaitUntilHeld() {
    std::unique_lock<std::mutex> lock(mutex);
    // The predicate is tested before sleeping, so a hold that happened before this call is not
    // missed.
    heldChanged.wait(lock, [this] { return held; });
  }
  void Release() {
    std::lock_guard<std::mutex> lock(mutex);
    released = true;
    heldChanged.notify_all();
  }
  // Returns a copy made under the lock, as a strategy's thread may still be appending to the list.
  std::vector<Delivery> Snapshot() {
    std::lock_guard<std::mutex> lock(mutex);
    return deliveries;
  }

  std::mutex mutex;
  std::condition_variable heldChanged;
  // Tests set this and holder without taking the mutex, so both must be written before
  // SetCategoryRepository hands the repository to a strategy.
  bool holdOthers = false;  // hold the first delivery made by another thread than holder
  tl_uint32 holder = 0;
  bool held = false;
  bool released = false;
  std::vector<Delivery> deliveries;
  void (*onDispatch)(const TLLoggingEvent&) = nullptr;

  // The remaining overrides do nothing or answer null, false or 0; the tests observe DispatchEvent
  // alone.
  void SetAllocator(TLKR::TLAllocator*) override {}
  TLKR::TLAllocator* GetAllocator() override { return nullptr; }
  bool HasCategory(const tl_wchar*) override { return false; }
  bool HasLayout(const tl_wchar*) override { return false; }
  bool HasAppender(const tl_wchar*) override { return false; }
  TLCategory* GetCategory(const tl_wchar*) override { return nullptr; }
  TLCategory* LookupCategory(const tl_wchar*) override { return nullptr; }
  TLCategory* GetCategoryCached(const tl_wchar*) override { return nullptr; }
  TLAppender* GetAppender(const tl_wchar*) override { return nullptr; }
  bool AddAppender(TLAppender*) override { return false; }
  TLAppender* CreateAppender(const char*, const tl_wchar*) override { return nullptr; }
  TLLayout* GetLayout(const tl_wchar*) override { return nullptr; }
  bool AddLayout(TLLayout*) override { return false; }
  TLLayout* CreateLayout(const char*, const tl_wchar*) override { return nullptr; }
  void RemoveCategory(const tl_wchar*) override {}
  TLCategory* CreateCategory(const tl_wchar*) override { return nullptr; }
  TLCategory* GetRootCategory() override { return nullptr; }
  tl_int32 GetUserValue() override { return 0; }
  void SetUserValue(tl_int32) override {}
  void ActivateAppenders() override {}
  void CloseAppenders() override {}
};

// 7 gives "e7". Widening char by char is correct here because the text is plain ASCII.
std::u16string Numbered(int i) {
  std::string s = "e" + std::to_string(i);
  return std::u16string(s.begin(), s.end());
}

// Both ends are included: 1 to 64 logs 64 events, and 5 to 5 logs one.
void LogNumbered(TLLoggingStrategy& strategy, int from, int to) {
  for (int i = from; i <= to; ++i) {
    strategy.Log(logtest::NewEvent(kTLLogLevelInfo, u"T", Numbered(i).c_str()));
  }
}

std::vector<std::u16string> Messages(const std::vector<RecordingRepository::Delivery>& d) {
  std::vector<std::u16string> out;
  for (const auto& x : d) out.push_back(x.message);
  return out;
}

std::vector<std::u16string> Range(int from, int to) {
  std::vector<std::u16string> out;
  for (int i = from; i <= to; ++i) out.push_back(Numbered(i));
  return out;
}

// The object lives on the engine's default heap, so the tests end it with TLDelete, not with a
// plain delete.
template <class T>
T* Make() {
  void* memory = TLAllocate(sizeof(T), alignof(T), TLGetDefaultHeap());
  return new (memory) T();
}

}  // namespace

class StrategyTest : public LoggingTest {
 protected:
  void SetUp() override {
    // The process's own threads: the main thread, and a sanitizer's helper thread when
    // one runs.
    threadsBefore = logtest::ThreadIds();
    LoggingTest::SetUp();
    // The threaded strategies need an enabled manager with a heap; its own strategy
    // starts no thread.
    ASSERT_NE(nullptr, ForegroundRepository());
    // A leftover thread would distort the later counts against threadsBefore. A fatal failure in
    // SetUp keeps the test body from running.
    ASSERT_EQ(0, logtest::SettledNewThreadCount(threadsBefore, 0));
  }
  std::set<long> threadsBefore;
};

TEST_F(StrategyTest, ForegroundDeliversAtOnceAndQueuesReentrantEvents) {
  auto* s = Make<Strategy::TLForegroundStrategy>();
  RecordingRepository repo;
  s->SetCategoryRepository(&repo);
  // onDispatch is a plain function pointer, so its lambda cannot capture; a static local is
  // reachable without capturing.
  static Strategy::TLForegroundStrategy* strategy;
  strategy = s;
  // The first delivery logs another event from inside: it follows the current one.
  repo.onDispatch = [](const TLLoggingEvent& e) {
    if (U(e.message) == u"outer") strategy->Log(logtest::NewEvent(kTLLogLevelInfo, u"T", u"inner"));
  };
  s->Log(logtest::NewEvent(kTLLogLevelInfo, u"T", u"outer"));
  s->Log(logtest::NewEvent(kTLLogLevelInfo, u"T", u"after"));
  // The callback logs "inner" before "outer" is recorded. Had the strategy delivered it
  // recursively, "inner" would come first in the list.
  EXPECT_EQ((std::vector<std::u16string>{u"outer", u"inner", u"after"}), Messages(repo.Snapshot()));
  // This strategy has no adjustable queue: the answer is 0 whatever is asked for.
  EXPECT_EQ(0u, s->SetQueueCapacity(100));
  EXPECT_EQ(0u, s->GetQueueCapacity());
  TLDelete(s);
}

TEST_F(StrategyTest, PollingDeliversWhenFullAndOnFlush) {
  auto* s = Make<Strategy::TLPollingStrategy>();
  RecordingRepository repo;
  s->SetCategoryRepository(&repo);
  EXPECT_EQ(64u, s->SetQueueCapacity(64));
  LogNumbered(*s, 1, 64);
  EXPECT_TRUE(repo.Snapshot().empty());
  // Event 65 finds 64 queued, so those are delivered first and 65 itself stays in the queue until
  // the flush.
  LogNumbered(*s, 65, 65);
  EXPECT_EQ(Range(1, 64), Messages(repo.Snapshot()));
  s->Flush();
  EXPECT_EQ(Range(1, 65), Messages(repo.Snapshot()));

  LogNumbered(*s, 66, 75);
  EXPECT_EQ(64u, s->SetQueueCapacity(32));  // 10 queued: nothing changes
  EXPECT_EQ(65u, repo.Snapshot().size());
  // SetQueueCapacity returns the capacity in force afterwards. The 10 queued events do not fit
  // into 5, so they are delivered before the queue shrinks.
  EXPECT_EQ(5u, s->SetQueueCapacity(5));  // delivers the 10
  EXPECT_EQ(Range(1, 75), Messages(repo.Snapshot()));
  LogNumbered(*s, 76, 77);
  TLDelete(s);  // the destructor delivers what is queued
  EXPECT_EQ(Range(1, 77), Messages(repo.Snapshot()));
}

TEST_F(StrategyTest, AsyncPollingDeliversBatchesOnAThreadWhileLoggingGoesOn) {
  auto* s = Make<Strategy::TLAsyncPollingStrategy>();
  RecordingRepository repo;
  repo.holdOthers = true;
  repo.holder = GetCurrentThreadId();
  s->SetCategoryRepository(&repo);
  EXPECT_EQ(4u, s->SetQueueCapacity(4));
  LogNumbered(*s, 1, 4);
  EXPECT_TRUE(repo.Snapshot().empty());
  LogNumbered(*s, 5, 5);  // full: a batch thread takes 1 to 4
  repo.WaitUntilHeld();
  // With event 5 already there, these three bring the other queue to exactly 4, its capacity, so
  // logging need not wait for the held batch.
  LogNumbered(*s, 6, 8);  // the batch is held; these go to the other queue
  EXPECT_TRUE(repo.Snapshot().empty());
  // The blocked thread wakes only through Release, so this must precede TLDelete, after which no
  // thread may remain.
  repo.Release();
  TLDelete(s);  // a last batch delivers 5 to 8
  const auto deliveries = repo.Snapshot();
  EXPECT_EQ(Range(1, 8), Messages(deliveries));
  // The last batch is covered too: even during destruction nothing is delivered on the thread that
  // calls TLDelete.
  for (const auto& d : deliveries) EXPECT_NE(repo.holder, d.thread);
  EXPECT_EQ(0, logtest::SettledNewThreadCount(threadsBefore, 0));
}

TEST_F(StrategyTest, BackgroundAtItsLimitDeliversTheQueueOnTheLoggingThreadFirst) {
  auto* s = Make<Strategy::TLBackgroundStrategy>();
  // The thread is started by the constructor, before the strategy has a repository.
  EXPECT_EQ(1, logtest::SettledNewThreadCount(threadsBefore, 1));
  RecordingRepository repo;
  repo.holdOthers = true;
  repo.holder = GetCurrentThreadId();
  s->SetCategoryRepository(&repo);
  EXPECT_EQ(64u, s->SetQueueCapacity(64));
  LogNumbered(*s, 0, 0);
  // Without this wait event 0 could still be in the queue and count towards the limit, so the
  // queue would be full one event early.
  repo.WaitUntilHeld();  // the background thread holds event 0
  LogNumbered(*s, 1, 64);  // 64 queued
  EXPECT_TRUE(repo.Snapshot().empty());
  LogNumbered(*s, 65, 65);  // delivers 1 to 64 here, then queues 65
  auto deliveries = repo.Snapshot();
  ASSERT_EQ(64u, deliveries.size());
  EXPECT_EQ(Range(1, 64), Messages(deliveries));
  for (const auto& d : deliveries) EXPECT_EQ(repo.holder, d.thread);
  repo.Release();
  TLDelete(s);  // stops the thread; whatever is queued is delivered
  deliveries = repo.Snapshot();
  ASSERT_EQ(66u, deliveries.size());
  // Event 0 was taken off the queue first but recorded only after Release, so it follows the 64
  // events delivered here and lands at index 64.
  EXPECT_EQ(u"e0", deliveries[64].message);
  EXPECT_EQ(u"e65", deliveries[65].message);
  EXPECT_NE(repo.holder, deliveries[64].thread);
  EXPECT_EQ(0, logtest::SettledNewThreadCount(threadsBefore, 0));
}

TEST_F(StrategyTest, BackgroundFlushAndShutdownLoseNothing) {
  auto* s = Make<Strategy::TLBackgroundStrategy>();
  RecordingRepository repo;
  s->SetCategoryRepository(&repo);
  LogNumbered(*s, 1, 20);
  s->Flush();
  LogNumbered(*s, 21, 40);
  TLDelete(s);
  // The background thread delivers the event it took off the queue outside the queue
  // lock, so a flush on this thread may overtake it: every event arrives exactly once,
  // and those this thread delivered arrive in order.
  const auto deliveries = repo.Snapshot();
  // Drops the leading letter: "e12" gives 12.
  auto number = [](const std::u16string& m) { return std::stoi(std::string(m.begin() + 1, m.end())); };
  std::vector<int> all, flushed;
  for (const auto& d : deliveries) {
    all.push_back(number(d.message));
    if (d.thread == GetCurrentThreadId()) flushed.push_back(number(d.message));
  }
  std::vector<int> sorted = all;
  std::sort(sorted.begin(), sorted.end());
  std::vector<int> expected(40);
  for (int i = 0; i < 40; ++i) expected[i] = i + 1;
  // Comparing the sorted list with 1 to 40 catches lost and duplicated events alike, since either
  // would change the vector.
  EXPECT_EQ(expected, sorted);
  // How many events this thread delivered depends on timing. With none the list is empty, which
  // counts as sorted.
  EXPECT_TRUE(std::is_sorted(flushed.begin(), flushed.end()));
  EXPECT_EQ(0, logtest::SettledNewThreadCount(threadsBefore, 0));
}

TEST_F(StrategyTest, ManagerShutdownWithEachStrategyDeliversAndLeavesNoThread) {
  for (const char* name : {"TLForegroundStrategy", "TLPollingStrategy", "TLAsyncPollingStrategy", "TLBackgroundStrategy"}) {
    TLLogManagerConfig record;
    record.strategyClass = name;
    TLLogManagerImpl* manager = TLLogManager::GetInstance();
    // On the first pass the manager is already initialised by SetUp, on later ones it was shut
    // down by the pass before; Initialize must succeed from both states.
    ASSERT_TRUE(manager->Initialize(&record)) << name;
    TLLogManagerConfig out;
    manager->GetConfig(out);
    // An unknown name would silently fall back to the default strategy, so the name is read back
    // to be sure the intended one is tested.
    EXPECT_STREQ(name, out.strategyClass);
    logtest::RecordingAppender sink;
    manager->GetCategoryRepository()->GetRootCategory()->ClearAppenders();
    manager->GetCategoryRepository()->GetRootCategory()->AddAppender(&sink);
    TLLogger logger = {u"Game", nullptr, 0, 0};
    for (int i = 1; i <= 100; ++i) ASSERT_NE(nullptr, logger.Info(u"%d", i)) << name;
    manager->Shutdown();
    ASSERT_EQ(100u, sink.entries.size()) << name;
    // Here the order matters as well as the count: entry i - 1 must hold the number i, whichever
    // thread delivered it.
    for (int i = 1; i <= 100; ++i) EXPECT_EQ(Numbered(i).substr(1), sink.entries[i - 1].message) << name;
    EXPECT_EQ(0, logtest::SettledNewThreadCount(threadsBefore, 0)) << name;
  }
}

TEST_F(StrategyTest, BackgroundStrategyWithoutAManagerPanics) {
  // The strategy's constructor itself panics when the manager is disabled, so merely declaring one
  // in the lambda is enough.
  TLLogManager::SetEnabled(false);
  EXPECT_EQ("TLBackgroundStrategy tried to startup when TLLogManager is disabled.",
            gwtest::PanicText([] { Strategy::TLBackgroundStrategy strategy; }));
}
