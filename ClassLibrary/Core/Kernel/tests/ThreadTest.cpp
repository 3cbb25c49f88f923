/*
 * Tests engine threads from construction to exit: message delivery and order, removal by id, what
 * the entry procedure cleans up, sleep rounding and priority mapping. The runnables defined here
 * read the thread's queue in different ways and record what they saw, which the tests read once
 * the thread has ended or a sent message has come back. Counted messages share one global counter,
 * and a test that uses them expects it back at zero, so each must leave no message alive.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "ClassLibrary/Core/Kernel/Heap/TLTemporaryHeap.h"
#include "ClassLibrary/Core/Kernel/Thread/TLThread.h"
#include "ClassLibrary/Core/Kernel/Thread/TLTls.h"
#include "ClassLibrary/Core/tests/TestSupport.h"
#include "Platform/Win32/Win32Thread.h"
#include "Platform/Win32/Win32Timer.h"

namespace {

// Atomic because messages may be created on one thread and destroyed on another. A leak leaves it
// above zero and a double destruction takes it below.
std::atomic<int> g_messagesAlive{0};

struct CountedMessage : TLKR::TLThreadMessage {
  explicit CountedMessage(tl_int32 id) : TLThreadMessage(id) { ++g_messagesAlive; }
  ~CountedMessage() override { --g_messagesAlive; }
};

// Receives until it gets id 0, recording every id; finishes each message.
struct ThreadRecorder : TLKR::TLRunnable {
  std::vector<tl_int32> ids;
  int runs = 0;
  std::string name;
  bool engineThread = false;
  void Run(TLKR::TLThreadMessageQueue* queue) override {
    ++runs;
    engineThread = !TLThreadMarkerIsClear();
    for (;;) {
      TLKR::TLThreadMessage* m = queue->Receive(true);
      // The id is copied first because the message may be freed as soon as it is finished, and the
      // loop still needs the id to decide whether to stop.
      const tl_int32 id = m->GetId();
      if (id != 0) ids.push_back(id);  // before Finish: a sender reads ids once released
      queue->Finish(m);
      if (id == 0) return;
    }
  }
};

// Drains what is queued without waiting, then returns.
struct Drainer : TLKR::TLRunnable {
  std::vector<tl_int32> ids;
  int runs = 0;
  void Run(TLKR::TLThreadMessageQueue* queue) override {
    ++runs;
    while (TLKR::TLThreadMessage* m = queue->Receive(false)) {
      ids.push_back(m->GetId());
      queue->Finish(m);
    }
  }
};

void Post(TLKR::TLThread& thread, tl_int32 id) { thread.PostMessage(TLKR::TLNewThreadMessage<CountedMessage>(id)); }

}  // namespace

TEST(Thread, NamesAndTheUnstartedThreadsSingleRun) {
  // Declared before the threads so that it outlives them; a thread's destructor may still run it,
  // as the block below shows.
  Drainer body;
  {
    TLKR::TLThread thread(&body, 0, nullptr, 0);
    EXPECT_STREQ("unnamed", thread.GetName());
    EXPECT_FALSE(thread.IsStarted());
    EXPECT_NE(0u, thread.GetThreadId());
    EXPECT_FALSE(thread.Wait(20));  // suspended: nothing runs before the start
    EXPECT_EQ(0, body.runs);
    Post(thread, 4);  // the constructing thread may post before the start
  }
  EXPECT_EQ(1, body.runs);  // the destructor ran the body to its end
  EXPECT_EQ(std::vector<tl_int32>{4}, body.ids);
  EXPECT_EQ(0, g_messagesAlive.load());

  TLKR::TLThread named(&body, 0x2000, 3, "Core.Logging.BackgroundStrategy", 0x400);
  EXPECT_STREQ("Core.Logging.BackgroundStrategy", named.GetName());
  EXPECT_EQ(0x400, named.GetTemporaryHeapSize());
  named.Start();
  EXPECT_TRUE(named.IsStarted());
  EXPECT_TRUE(named.Wait(-1));
  EXPECT_EQ(2, body.runs);
}

// The queue keeps its order, so when the send of 3 returns, 1 and 2 have been recorded as well and
// ids can be read while the thread still runs. Id 0 then ends the loop without being recorded.
TEST(Thread, PostedAndSentMessagesReachTheRunnableInOrder) {
  ThreadRecorder body;
  TLKR::TLThread thread(&body, 0, "recorder", 0);
  thread.Start();
  Post(thread, 1);
  Post(thread, 2);
  thread.SendMessage(TLKR::TLNewThreadMessage<CountedMessage>(3));  // returns once the runnable finished it; the sender freed it
  EXPECT_EQ((std::vector<tl_int32>{1, 2, 3}), body.ids);
  Post(thread, 0);
  EXPECT_TRUE(thread.Wait(-1));
  EXPECT_TRUE(body.engineThread);
  EXPECT_EQ(0, g_messagesAlive.load());
}

// The second argument is a number of ids, not an upper bound. From 5, 2, 1, 3, 7 the call (1, 3)
// takes 2; then (3, 1) covers just id 3 and passes over the older 1. (5, 0) covers nothing,
// although 5 is queued.
TEST(Thread, TakeByIdRemovesTheOldestMessageInTheRange) {
  Drainer body;
  {
    TLKR::TLThread thread(&body, 0, "taker", 0);
    for (tl_int32 id : {5, 2, 1, 3, 7}) Post(thread, id);
    TLKR::TLThreadMessageQueue* queue = thread.GetQueue();
    TLKR::TLThreadMessage* m = queue->TakeById(1, 3);  // 1, 2 or 3: the oldest is 2
    ASSERT_NE(nullptr, m);
    EXPECT_EQ(2, m->GetId());
    // A message taken this way belongs to the caller, who has to destroy it.
    m->DestroyAndFree();
    m = queue->TakeById(3, 1);
    ASSERT_NE(nullptr, m);
    EXPECT_EQ(3, m->GetId());
    m->DestroyAndFree();
    EXPECT_EQ(nullptr, queue->TakeById(9, 1));
    EXPECT_EQ(nullptr, queue->TakeById(5, 0));
    // Peek leaves the message in the queue, so the drainer still gets 5 first.
    EXPECT_EQ(5, queue->Peek(false)->GetId());
    thread.Start();
    EXPECT_TRUE(thread.Wait(-1));
  }
  EXPECT_EQ((std::vector<tl_int32>{5, 1, 7}), body.ids);
  EXPECT_EQ(0, g_messagesAlive.load());
}

namespace {

// Waits for a message to arrive and returns without taking it.
struct Quitter : TLKR::TLRunnable {
  void Run(TLKR::TLThreadMessageQueue* queue) override {
    queue->Peek(true);
  }
};

}  // namespace

// The runnable returns with the message still queued and unfinished, so the release has to come
// from the thread's exit; otherwise SendMessage would wait forever.
TEST(Thread, ASentMessageToAThreadThatEndsIsReleased) {
  Quitter body;
  TLKR::TLThread thread(&body, 0, "quitter", 0);
  thread.Start();
  CountedMessage* sent = TLKR::TLNewThreadMessage<CountedMessage>(42);
  thread.SendMessage(sent);  // the thread's exit flush releases us
  EXPECT_TRUE(thread.Wait(-1));
  EXPECT_EQ(0, g_messagesAlive.load());
}

TEST(Thread, TheEntryProcedureMarksTheThreadAndFreesItsThreadLocalBlocks) {
  EXPECT_EQ("Thread Execution failure", gwtest::PanicText([] { TLKR::TLWin32ThreadHandle::ThreadEntry(nullptr); }));

  // Run the entry procedure on this thread to see what it leaves behind.
  static TLTls::Slot<tl_uint64> slot;
  *slot.Get() = 99;
  void* scratch = TLKR::TLTemporaryHeap::Allocate(64);
  ASSERT_TRUE(TLKR::TLTemporaryHeap::IsInThreadHeap(scratch));
  ASSERT_NE(nullptr, TLTls::GetThreadBlocks());
  Drainer body;
  TLKR::TLThread thread(&body, 0, "entry", 0);
  Post(thread, 8);
  EXPECT_EQ(0u, TLKR::TLWin32ThreadHandle::ThreadEntry(&thread));
  EXPECT_EQ(std::vector<tl_int32>{8}, body.ids);
  EXPECT_EQ(nullptr, TLTls::GetThreadBlocks());  // every block freed, the marker's too
  EXPECT_FALSE(TLKR::TLTemporaryHeap::IsInThreadHeap(scratch));  // the temporary heap is gone
  EXPECT_TRUE(TLThreadMarkerIsClear());
  // Reads 0 instead of 99 because the slot gets a fresh block. This has to follow the check for
  // null blocks, since the access creates one again.
  EXPECT_EQ(0u, *slot.Get());

  // Calls the exit cleanup directly, without a thread object, and expects the same result.
  TLThreadMarkerSet();
  EXPECT_FALSE(TLThreadMarkerIsClear());
  scratch = TLKR::TLTemporaryHeap::Allocate(64);
  ASSERT_TRUE(TLKR::TLTemporaryHeap::IsInThreadHeap(scratch));
  TLThreadExitCleanup();
  EXPECT_FALSE(TLKR::TLTemporaryHeap::IsInThreadHeap(scratch));
  EXPECT_TRUE(TLThreadMarkerIsClear());
  EXPECT_EQ(nullptr, TLTls::GetThreadBlocks());
}

TEST(Thread, SleepRoundsUpToWholeMillisecondsAndRefusesNonPositiveTimes) {
  EXPECT_EQ(1u, TLKR::TLThreadTraits::SleepMilliseconds(1));
  EXPECT_EQ(1u, TLKR::TLThreadTraits::SleepMilliseconds(1000));
  EXPECT_EQ(2u, TLKR::TLThreadTraits::SleepMilliseconds(1001));
  LARGE_INTEGER before, after, frequency;
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&before);
  TLSleepMicroseconds(1001);
  QueryPerformanceCounter(&after);
  // Cross-multiplied to stay in integers: ticks / frequency >= 2 / 1000 seconds, the 2 ms that
  // 1001 microseconds round up to.
  EXPECT_GE((after.QuadPart - before.QuadPart) * 1000, 2 * frequency.QuadPart);
  EXPECT_EQ("invalid parameter", gwtest::PanicText([] { TLKR::TLThreadTraits::Sleep(0); }));
  EXPECT_EQ("invalid parameter", gwtest::PanicText([] { TLSleepMicroseconds(-5); }));
}

TEST(Thread, PriorityLevelsMapToTheWin32Table) {
  TLKR::TLWin32ThreadHandle handle;
  // Created suspended, so the thread still exists while its priority is read; the procedure would
  // otherwise return at once. IsRunning is true even before Resume.
  ASSERT_NE(0u, handle.Create(0, [](void*) -> unsigned { return 0; }, nullptr, true));
  // Indexed by level: 3 is normal priority, and the two ends jump to the Win32 idle and
  // time-critical values.
  const int expected[7] = {-15, -2, -1, 0, 1, 2, 15};
  for (int level = 0; level < 7; ++level) {
    handle.SetPriority(level);
    EXPECT_EQ(expected[level], GetThreadPriority(handle.GetHandle())) << level;
  }
  EXPECT_TRUE(handle.IsRunning());
  handle.Resume();
  EXPECT_TRUE(handle.Wait(-1));
  EXPECT_FALSE(handle.IsRunning());
  handle.Close();
  EXPECT_FALSE(handle.IsValid());
}
