/*
 * Drives the thread monitor by calling its hooks directly, so no real lock is taken and no thread
 * really blocks. The fixture builds a monitor on its own debug heap and collects the monitor's
 * reports as strings, which the tests compare with exact text or a prefix. Helper threads register
 * themselves, make their calls and then stay alive, and the test thread waits for each step, so
 * the order of events is fixed. The last two tests stand apart: one checks how an overlong report
 * is cut, the other the static debugger interface in its disabled form.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "ClassLibrary/Core/Kernel/Heap/TLDebugHeap.h"
#include "ClassLibrary/Core/Kernel/Thread/TLThread.h"
#include "ClassLibrary/Core/Kernel/Debug/TLThreadDebugger.h"
#include "ClassLibrary/Core/System/TLPanic.h"
#include "ClassLibrary/Core/tests/TestSupport.h"
#include "ClassLibrary/Core/Text/TLFormat.h"
#include "ClassLibrary/Core/Kernel/tests/TestParentAllocator.h"

namespace {

// Report sink handed to the monitor through userValue. The vector has no lock: the tests let one
// thread at a time make monitor calls and pass the turn through an atomic, which also makes the
// strings visible to the reader.
struct Reports {
  std::vector<std::string> texts;
  static void Take(void* user, const char* text) { static_cast<Reports*>(user)->texts.push_back(text); }
  // Matches at the start of a report only, since rfind with position 0 can't find anything further
  // in. Thread ids and addresses that vary from run to run come later in the text and are left out
  // of the prefix.
  bool Has(const std::string& start) const {
    for (const auto& t : texts) {
      if (t.rfind(start, 0) == 0) return true;
    }
    return false;
  }
};

class ThreadMonitorTest : public ::testing::Test {
 protected:
  ThreadMonitorTest() : heap_(TLKR::kThreadDebuggerHeapId) {}
  void SetUp() override {
    // The heap has to be ready before the monitor is built on it, and TearDown goes the other way
    // round: monitor first, then the heap.
    heap_.GetDebugHeap().Initialize(nullptr, 0);
    TLThreadDebuggerConfiguration configuration;
    configuration.reportCallback = Reports::Take;
    configuration.userValue = &reports_;
    monitor_ = new TLKR::TLThreadMonitor(configuration, &heap_);
  }
  void TearDown() override {
    delete monitor_;
    heap_.GetDebugHeap().Finalize();
  }

  // Runs f on a thread of its own registered under name, which stays alive (so its
  // id is not reused) until the test ends.
  template <class F>
  void OnThread(const char* name, F f) {
    // A local is enough here: the thread's last access to done is the store, and OnThread doesn't
    // return before it has seen it. That wait also keeps alive whatever f captured by reference.
    std::atomic<bool> done{false};
    threads_.emplace_back([this, name, f, &done] {
      monitor_->RegisterThread(TLGetCurrentThreadId(), name);
      f(TLGetCurrentThreadId());
      done = true;
      while (!release_) std::this_thread::yield();
    });
    while (!done) std::this_thread::yield();
  }
  void JoinThreads() {
    release_ = true;
    for (auto& t : threads_) t.join();
    threads_.clear();
  }
  // Runs after TearDown, when the monitor is already gone. That works because a helper thread
  // touches nothing but release_ once f has returned. Without the join, destroying a joinable
  // std::thread would terminate the process.
  ~ThreadMonitorTest() override {
    release_ = true;
    for (auto& t : threads_) t.join();
  }

  TLKRD::HeapAllocator<TLKR::TLDebugHeap> heap_;
  Reports reports_;
  TLKR::TLThreadMonitor* monitor_ = nullptr;
  std::vector<std::thread> threads_;
  std::atomic<bool> release_{false};
};

// Stand in for sync objects; their addresses are the identity the monitor sees, and their values
// aren't used.
int m1, m2;

// A pointer as the engine formatter prints it.
std::string P(const void* p) {
  char text[32];
  TLFormatA(text, sizeof text, "%p", p);
  return text;
}

// The cycle is built in two halves. A holds m1 and waits for m2; B holds m2 and then asks for m1,
// so the chain B, m1, A, m2 leads back to B. The request that closes it makes the report, which
// names B and m1.
TEST_F(ThreadMonitorTest, RecordsHoldsAndDetectsTheDeadlockThatClosesACycle) {
  monitor_->OnSyncObjectCreated(&m1, kTLSyncKindExclusive, "a.cpp", 1);
  monitor_->OnSyncObjectCreated(&m2, kTLSyncKindExclusive, "a.cpp", 2);
  tl_uint32 a = 0, b = 0;
  OnThread("A", [&](tl_uint32 id) {
    a = id;
    // A request followed by a successful result counts as a hold. The request for m2 gets no
    // result, so A has one hold and remains waiting.
    monitor_->OnLockRequest(&m1, -1, "a.cpp", 10);
    monitor_->OnLockResult(&m1, true, "a.cpp", 10);
    monitor_->OnLockRequest(&m2, -1, "a.cpp", 11);  // blocks: B will hold m2
  });
  EXPECT_EQ(monitor_->CountHolds(a), 1u);
  EXPECT_TRUE(monitor_->IsWaiting(a));
  EXPECT_TRUE(reports_.texts.empty());

  std::vector<std::string> expected;
  OnThread("B", [&](tl_uint32 id) {
    b = id;
    monitor_->OnLockRequest(&m2, -1, "b.cpp", 20);
    monitor_->OnLockResult(&m2, true, "b.cpp", 20);
    // A time-out records no wait and runs no check.
    monitor_->OnLockRequest(&m1, 100, "b.cpp", 21);
    EXPECT_FALSE(monitor_->IsWaiting(id));
    EXPECT_TRUE(reports_.texts.empty());
    // Same request as before, but with -1 for an unlimited wait, so now it is recorded and
    // checked.
    monitor_->OnLockRequest(&m1, -1, "b.cpp", 22);
  });
  EXPECT_EQ(monitor_->CountHolders(&m2), 1u);
  ASSERT_EQ(reports_.texts.size(), 1u);
  EXPECT_EQ(reports_.texts[0],
            "Dead lock detected\nThread   : " + std::to_string(b) + " <B>\nSync-obj : " + P(&m1) + "\n");
  (void)a;
}

// B waits for m1, whose holder A waits for nothing, so the chain ends at A and there is nothing to
// report.
TEST_F(ThreadMonitorTest, NoDeadlockWithoutACycle) {
  monitor_->OnSyncObjectCreated(&m1, kTLSyncKindExclusive, nullptr, 0);
  monitor_->OnSyncObjectCreated(&m2, kTLSyncKindExclusive, nullptr, 0);
  OnThread("A", [&](tl_uint32) {
    monitor_->OnLockRequest(&m1, -1, nullptr, 0);
    monitor_->OnLockResult(&m1, true, nullptr, 0);
  });
  OnThread("B", [&](tl_uint32) {
    monitor_->OnLockRequest(&m2, -1, nullptr, 0);
    monitor_->OnLockResult(&m2, true, nullptr, 0);
    monitor_->OnLockRequest(&m1, -1, nullptr, 0);
  });
  EXPECT_TRUE(reports_.texts.empty());
}

// Works on the test's own thread, which the fixture doesn't register. The monitor knows it all the
// same: its report says Main Thread, and registering it again near the end is a conflict.
TEST_F(ThreadMonitorTest, MisuseIsReported) {
  monitor_->OnSyncObjectCreated(&m1, kTLSyncKindExclusive, "x.cpp", 5);
  monitor_->OnLockRequest(&m1, -1, "x.cpp", 6);
  monitor_->OnLockResult(&m1, true, "x.cpp", 6);
  const tl_uint32 self = TLGetCurrentThreadId();
  EXPECT_EQ(monitor_->CountHolds(self), 1u);

  // Asking again for an exclusive object this thread already holds is reported and then dropped:
  // the count stays at 1 and no wait is recorded.
  monitor_->OnLockRequest(&m1, -1, "x.cpp", 7);
  EXPECT_TRUE(reports_.Has("Tried tolock same sync-obj multiply\nThread   : "));
  EXPECT_NE(reports_.texts.back().find("<Main Thread>"), std::string::npos);
  EXPECT_EQ(monitor_->CountHolds(self), 1u);
  EXPECT_FALSE(monitor_->IsWaiting(self));

  // m2 was not created in this test, and each test has a fresh monitor, so all four hooks must
  // treat it as unknown.
  monitor_->OnLockRequest(&m2, -1, nullptr, 0);
  EXPECT_TRUE(reports_.Has("Tried tolock nonexistent sync object\n"));
  monitor_->OnUnlock(&m2);
  EXPECT_TRUE(reports_.Has("Tried tounlock nonexistent sync object\n"));
  monitor_->OnSignalChange(&m2);
  EXPECT_TRUE(reports_.Has("Tried tomanupulate nonexistent sync obj\n"));
  monitor_->OnSemaphoreRelease(&m2, 1);
  EXPECT_TRUE(reports_.Has("Tried torelease nonexistent semaphore\n"));

  // The report pairs the place of destruction, y.cpp 9, with the place where the lock was
  // obtained, x.cpp 6, not the creation at 5 or the refused request at 7. The hold goes away with
  // the object.
  monitor_->OnSyncObjectDestroyed(&m1, "y.cpp", 9);
  EXPECT_EQ(reports_.texts.back(), "Tried todestroy sync obj locked yet\nObject      : " + P(&m1) +
                                       "\nFile        : y.cpp\nLine        : 9\nLocked File : x.cpp\nLocked Line : 6\n");
  EXPECT_EQ(monitor_->CountHolds(self), 0u);

  // The address can be used again after the destroy. The new object starts without a holder, so
  // unlocking it is an error.
  monitor_->OnSyncObjectCreated(&m1, kTLSyncKindExclusive, nullptr, 0);
  monitor_->OnUnlock(&m1);
  EXPECT_TRUE(reports_.Has("Tried tounlock sync-obj isn't locked\n"));
  monitor_->RegisterThread(self, "again");
  EXPECT_TRUE(reports_.Has("Detected thread ID confliction\nThread ID : "));
  monitor_->UnregisterThread(123456789);
  EXPECT_EQ(reports_.texts.back(), "Tried todestroy nonexistent thread\nThread : 123456789\n");
}

// Two locks are left behind but they give one report, and the message gives the second, hence the
// size of 2. Unregistering also drops the holds, so m1 ends with no holder.
TEST_F(ThreadMonitorTest, AThreadEndingWithALockOrAMessageIsReported) {
  monitor_->OnSyncObjectCreated(&m1, kTLSyncKindExclusive, nullptr, 0);
  monitor_->OnSyncObjectCreated(&m2, kTLSyncKindShared, nullptr, 0);
  int message = 0;
  OnThread("Leaver", [&](tl_uint32 id) {
    // A result without a request before it is enough to record a hold.
    monitor_->OnLockResult(&m1, true, nullptr, 0);
    monitor_->OnLockResult(&m2, true, nullptr, 0);
    monitor_->OnMessageCreated(&message, "msg.cpp", 33);
    monitor_->UnregisterThread(id);
  });
  ASSERT_EQ(reports_.texts.size(), 2u);
  // The first lock it took is named.
  const std::string tail = " <Leaver>\nSync Object : " + P(&m1) + "\n";
  EXPECT_EQ(reports_.texts[0].rfind("Thread terminated leaving lock\nThread      : ", 0), 0u);
  EXPECT_NE(reports_.texts[0].find(tail), std::string::npos);
  EXPECT_NE(reports_.texts[1].find("Thread terminated holding message yet\n"), std::string::npos);
  EXPECT_NE(reports_.texts[1].find("Message created : msg.cpp\n           line : 33\n"), std::string::npos);
  EXPECT_EQ(monitor_->CountHolders(&m1), 0u);
}

// The two threads take turns through step: 1 the worker is registered, 2 the message has been sent
// to it, 3 it has received and detached, 4 it may end. Checks before the join are EXPECT, because
// an ASSERT would return with t still joinable and terminate the process.
TEST_F(ThreadMonitorTest, MessagesMoveBetweenOwners) {
  int message = 0;
  tl_uint32 worker = 0;
  std::atomic<int> step{0};
  std::thread t([&] {
    worker = TLGetCurrentThreadId();
    monitor_->RegisterThread(worker, "");
    step = 1;
    while (step != 2) std::this_thread::yield();
    monitor_->OnMessageReceived(&message);
    monitor_->OnMessageDetached(&message);
    monitor_->OnMessageDetached(&message);
    step = 3;
    while (step != 4) std::this_thread::yield();
  });
  while (step != 1) std::this_thread::yield();
  monitor_->OnMessageCreated(&message, "m.cpp", 1);
  monitor_->OnMessageCreated(&message, "m.cpp", 1);
  EXPECT_TRUE(reports_.Has("Detected message object confliction\n"));
  monitor_->OnMessageReceived(&message);  // owned by this thread: no report
  monitor_->OnMessageDetached(&message);
  // The conflict report is already in the list, so a quiet send shows as an unchanged count rather
  // than an empty list.
  const size_t before = reports_.texts.size();
  monitor_->OnMessageSent(worker, &message);
  EXPECT_EQ(reports_.texts.size(), before);
  step = 2;
  while (step != 3) std::this_thread::yield();
  // The second detach found no current message; the worker has no name.
  EXPECT_TRUE(reports_.Has("Tried to detach non-current message\n"));
  EXPECT_NE(reports_.texts.back().find("<No name>"), std::string::npos);

  std::ostringstream dump;
  // Detaching didn't end the ownership: the worker still owns one message, although it has no
  // current one.
  monitor_->Dump(dump, 1);
  EXPECT_NE(dump.str().find("<No name>\n\tLocking objects : 0\tOwning messages : 1\n"), std::string::npos);
  EXPECT_NE(dump.str().find("<Main Thread>\n"), std::string::npos);

  monitor_->OnMessageSent(999999, &message);
  EXPECT_NE(reports_.texts.back().find("Recipient thread : 999999 (nonexistent)\n"), std::string::npos);
  monitor_->OnMessageDeleted(&message);
  monitor_->OnMessageDeleted(&message);
  EXPECT_TRUE(reports_.Has("Tried todelete nonexistent message\n"));
  monitor_->OnMessageReceived(&message);
  EXPECT_TRUE(reports_.Has("Nonexistent message received\n"));
  step = 4;
  t.join();
}

// A heap whose blocks are exactly the size asked for (so AddressSanitizer sees one byte
// past them), refusing blocks of refuseSize to send the report to its stack buffer.
class ExactHeap : public TestParentAllocator {
 public:
  // Matches one exact size, so 0 refuses nothing but empty requests.
  tl_size refuseSize = 0;
  void* Allocate(tl_size size) override { return AllocateAligned(size, 16); }
  void* AllocateAligned(tl_size size, tl_size) override { return size == refuseSize ? nullptr : std::malloc(size); }
  void Free(void* block) override { std::free(block); }
};

// The 2000-character name can't fit in 1024 bytes. The first pass lets the heap supply the block,
// the second refuses that size; both must cut the text to at most 1023 characters plus terminator.
// The lower bound of 1000 shows that the space is used rather than the name dropped.
TEST(ThreadMonitorReport, AReportLongerThanItsBlockIsCutInsideIt) {
  const std::string name(2000, 'n');
  for (tl_size refuse : {tl_size{0}, tl_size{1024}}) {
    SCOPED_TRACE(refuse ? "stack buffer" : "heap block");
    ExactHeap heap;
    heap.refuseSize = refuse;
    Reports reports;
    TLThreadDebuggerConfiguration configuration;
    configuration.reportCallback = Reports::Take;
    configuration.userValue = &reports;
    {
      // The inner scope destroys the monitor before the checks, so a report from its destructor
      // would be counted too. Of the three calls, the second registration is the one that reports.
      TLKR::TLThreadMonitor monitor(configuration, &heap);
      monitor.RegisterThread(77, name.c_str());
      monitor.RegisterThread(77, name.c_str());
      monitor.UnregisterThread(77);
    }
    ASSERT_EQ(reports.texts.size(), 1u);
    EXPECT_LE(reports.texts[0].size(), 1023u);  // inside the block, terminator included
    EXPECT_GT(reports.texts[0].size(), 1000u);
    EXPECT_EQ(reports.texts[0].rfind("Detected thread ID confliction\nThread ID : ", 0), 0u);
  }
}

// Names come back as a fixed text and the name argument has no effect on the id, while asking for
// the default configuration panics. The heap can still be obtained.
TEST(ThreadDebugger, TheDisabledFormAnswersAsSwitchedOff) {
  EXPECT_STREQ(TLThreadDebugger::GetThreadName(0), "<ThreadDebugger disabled>");
  EXPECT_STREQ(TLThreadDebugger::GetThreadName(TLGetCurrentThreadId()), "<ThreadDebugger disabled>");
  EXPECT_EQ(TLThreadDebugger::GetCurrentThread("ignored"), TLGetCurrentThreadId());
  TLThreadDebuggerConfiguration configuration;
  EXPECT_EQ("Logical error. Default thread debugger configuration called while it is disabled.",
            gwtest::PanicText([&] { TLThreadDebugger::GetDefaultConfiguration(&configuration); }));
  EXPECT_EQ(TLThreadDebugger::GetHeap()->GetHeapId(), 1028);
  // The hooks do nothing and do not stop.
  int object = 0;
  TLThreadDebugger::OnSyncObjectCreated(&object, 0, nullptr, 0);
  TLThreadDebugger::OnLockRequest(&object, -1, nullptr, 0);
  TLThreadDebugger::OnUnlock(&object);
  TLThreadDebugger::Shutdown();
  EXPECT_TRUE(TLThreadDebugger::IsShutDown());
}

}  // namespace
