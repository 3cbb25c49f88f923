#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "Platform/Win32/Win32Sync.h"

namespace {

// Runs f on a thread of its own and waits for it.
template <class F>
void OnOtherThread(F f) {
  std::thread t(f);
  t.join();
}

struct Handle {
  explicit Handle(HANDLE h) : h(h) {}
  Handle(const Handle&) = delete;
  Handle(Handle&& other) noexcept : h(other.h) { other.h = nullptr; }
  ~Handle() {
    if (h) CloseHandle(h);
  }
  HANDLE h;
};

TEST(Win32CriticalSection, IsRecursiveForItsHolderAndExcludesOthers) {
  CRITICAL_SECTION section;
  InitializeCriticalSection(&section);
  EnterCriticalSection(&section);
  EXPECT_TRUE(TryEnterCriticalSection(&section));
  OnOtherThread([&] { EXPECT_FALSE(TryEnterCriticalSection(&section)); });
  LeaveCriticalSection(&section);
  OnOtherThread([&] { EXPECT_FALSE(TryEnterCriticalSection(&section)); });
  LeaveCriticalSection(&section);
  OnOtherThread([&] {
    EXPECT_TRUE(TryEnterCriticalSection(&section));
    LeaveCriticalSection(&section);
  });
  DeleteCriticalSection(&section);
}

TEST(Win32CriticalSection, ALeaveByANonHolderChangesNothing) {
  CRITICAL_SECTION section;
  InitializeCriticalSection(&section);
  EnterCriticalSection(&section);
  OnOtherThread([&] {
    LeaveCriticalSection(&section);
    EXPECT_FALSE(TryEnterCriticalSection(&section));
  });
  LeaveCriticalSection(&section);
  LeaveCriticalSection(&section);  // not held any more: ignored
  OnOtherThread([&] {
    EXPECT_TRUE(TryEnterCriticalSection(&section));
    LeaveCriticalSection(&section);
  });
  DeleteCriticalSection(&section);
}

// A thread whose first call into the layer is an entry or a leave (it has no thread id
// yet) gets the same meanings as any other.
TEST(Win32CriticalSection, AThreadsFirstCallActsAsAnyOther) {
  CRITICAL_SECTION section;
  InitializeCriticalSection(&section);
  auto othersCanEnter = [&] {
    bool entered = false;
    OnOtherThread([&] {
      entered = TryEnterCriticalSection(&section) != FALSE;
      if (entered) LeaveCriticalSection(&section);
    });
    return entered;
  };
  // A leave of a free section first: ignored, the section stays free and whole.
  OnOtherThread([&] { LeaveCriticalSection(&section); });
  EXPECT_TRUE(othersCanEnter());
  // An entry first: held by that thread, recursively, until its last leave.
  OnOtherThread([&] {
    EnterCriticalSection(&section);
    EXPECT_FALSE(othersCanEnter());
    EnterCriticalSection(&section);
    LeaveCriticalSection(&section);
    EXPECT_FALSE(othersCanEnter());
    LeaveCriticalSection(&section);
    EXPECT_TRUE(othersCanEnter());
  });
  EXPECT_TRUE(othersCanEnter());
  DeleteCriticalSection(&section);
}

// Threads that enter (sometimes twice) and leave many times, some holding the section
// long enough that others must sleep, must never be inside together and never lose a
// wake-up (a lost one hangs the test).
TEST(Win32CriticalSection, ExcludesUnderContentionWithSleepersAndRecursion) {
  CRITICAL_SECTION section;
  InitializeCriticalSection(&section);
  constexpr int kThreads = 4, kRounds = 20000;
  long counter = 0;  // guarded by the section only
  std::atomic<int> inside{0};
  std::atomic<bool> overlapped{false};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < kRounds; ++i) {
        EnterCriticalSection(&section);
        if (inside.fetch_add(1) != 0) overlapped = true;
        if (i % 2 == 0) EnterCriticalSection(&section);
        ++counter;
        if ((i + t) % 4000 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        if (i % 2 == 0) LeaveCriticalSection(&section);
        inside.fetch_sub(1);
        LeaveCriticalSection(&section);
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_FALSE(overlapped);
  EXPECT_EQ(long(kThreads) * kRounds, counter);
  EXPECT_TRUE(TryEnterCriticalSection(&section));
  LeaveCriticalSection(&section);
  DeleteCriticalSection(&section);
}

// Waiters that outlast their spin all sleep; one leave wakes one of them, and each
// of them, leaving in turn, wakes the next, so every waiter gets in.
TEST(Win32CriticalSection, EveryWaiterGetsInAfterALongHold) {
  CRITICAL_SECTION section;
  InitializeCriticalSection(&section);
  constexpr int kWaiters = 3;
  int entered = 0;  // guarded by the section only
  std::atomic<int> started{0};
  EnterCriticalSection(&section);
  std::vector<std::thread> waiters;
  for (int t = 0; t < kWaiters; ++t) {
    waiters.emplace_back([&] {
      started.fetch_add(1);
      EnterCriticalSection(&section);
      ++entered;
      LeaveCriticalSection(&section);
    });
  }
  while (started.load() < kWaiters) std::this_thread::yield();
  std::this_thread::sleep_for(std::chrono::milliseconds(30));  // well past the spin
  EXPECT_EQ(0, entered);
  LeaveCriticalSection(&section);
  for (auto& thread : waiters) thread.join();
  EXPECT_EQ(kWaiters, entered);
  EXPECT_TRUE(TryEnterCriticalSection(&section));
  LeaveCriticalSection(&section);
  DeleteCriticalSection(&section);
}

TEST(Win32Mutex, OwnerMayWaitAgainAndOnlyTheOwnerReleases) {
  Handle mutex(CreateMutexW(nullptr, FALSE, nullptr));
  ASSERT_NE(nullptr, mutex.h);
  EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(mutex.h, 0));
  EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(mutex.h, INFINITE));
  OnOtherThread([&] {
    EXPECT_EQ(WAIT_TIMEOUT, WaitForSingleObject(mutex.h, 0));
    EXPECT_EQ(WAIT_TIMEOUT, WaitForSingleObject(mutex.h, 20));
    SetLastError(ERROR_SUCCESS);
    EXPECT_FALSE(ReleaseMutex(mutex.h));
    EXPECT_EQ(ERROR_NOT_OWNER, GetLastError());
  });
  EXPECT_TRUE(ReleaseMutex(mutex.h));
  OnOtherThread([&] { EXPECT_EQ(WAIT_TIMEOUT, WaitForSingleObject(mutex.h, 0)); });  // still held once
  EXPECT_TRUE(ReleaseMutex(mutex.h));
  EXPECT_FALSE(ReleaseMutex(mutex.h));
  EXPECT_EQ(ERROR_NOT_OWNER, GetLastError());
  OnOtherThread([&] {
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(mutex.h, 0));
    EXPECT_TRUE(ReleaseMutex(mutex.h));
  });
}

TEST(Win32Mutex, InitialOwnerHoldsIt) {
  Handle mutex(CreateMutexW(nullptr, TRUE, nullptr));
  OnOtherThread([&] { EXPECT_EQ(WAIT_TIMEOUT, WaitForSingleObject(mutex.h, 0)); });
  EXPECT_TRUE(ReleaseMutex(mutex.h));
  OnOtherThread([&] {
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(mutex.h, 0));
    EXPECT_TRUE(ReleaseMutex(mutex.h));
  });
}

TEST(Win32Mutex, OwnerEndingWithoutReleaseAbandonsIt) {
  Handle mutex(CreateMutexW(nullptr, FALSE, nullptr));
  OnOtherThread([&] { EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(mutex.h, 0)); });
  EXPECT_EQ(WAIT_ABANDONED, WaitForSingleObject(mutex.h, 0));
  // The abandoned wait acquired it; the next one is an ordinary recursive wait.
  EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(mutex.h, 0));
  EXPECT_TRUE(ReleaseMutex(mutex.h));
  EXPECT_TRUE(ReleaseMutex(mutex.h));
}

TEST(Win32Mutex, WaiterIsWokenByTheRelease) {
  Handle mutex(CreateMutexW(nullptr, TRUE, nullptr));
  std::atomic<bool> acquired{false};
  std::thread waiter([&] {
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(mutex.h, INFINITE));
    acquired = true;
    ReleaseMutex(mutex.h);
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_FALSE(acquired);
  ReleaseMutex(mutex.h);
  waiter.join();
  EXPECT_TRUE(acquired);
}

TEST(Win32Event, ManualResetStaysSetAutoResetPassesOne) {
  Handle manual(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  Handle automatic(CreateEventW(nullptr, FALSE, TRUE, nullptr));
  EXPECT_EQ(WAIT_TIMEOUT, WaitForSingleObject(manual.h, 0));
  EXPECT_TRUE(SetEvent(manual.h));
  EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(manual.h, 0));
  EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(manual.h, 10));
  EXPECT_TRUE(ResetEvent(manual.h));
  EXPECT_EQ(WAIT_TIMEOUT, WaitForSingleObject(manual.h, 0));

  EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(automatic.h, 0));  // created set
  EXPECT_EQ(WAIT_TIMEOUT, WaitForSingleObject(automatic.h, 0));
  EXPECT_TRUE(SetEvent(automatic.h));
  EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(automatic.h, 0));
  EXPECT_EQ(WAIT_TIMEOUT, WaitForSingleObject(automatic.h, 0));
}

TEST(Win32Event, SetWakesEveryWaiterOfAManualEvent) {
  Handle event(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  std::atomic<int> passed{0};
  std::thread waiters[3];
  for (auto& t : waiters) t = std::thread([&] {
      if (WaitForSingleObject(event.h, INFINITE) == WAIT_OBJECT_0) ++passed;
    });
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(0, passed);
  SetEvent(event.h);
  for (auto& t : waiters) t.join();
  EXPECT_EQ(3, passed);
}

TEST(Win32Semaphore, CreationChecksItsCounts) {
  struct Case {
    LONG initial, maximum;
    bool valid;
  } cases[] = {{0, 1, true}, {3, 3, true}, {-1, 1, false}, {0, 0, false}, {2, 1, false}};
  for (const Case& c : cases) {
    SetLastError(ERROR_SUCCESS);
    Handle semaphore(CreateSemaphoreW(nullptr, c.initial, c.maximum, nullptr));
    EXPECT_EQ(c.valid, semaphore.h != nullptr) << c.initial << "/" << c.maximum;
    if (!c.valid) {
      EXPECT_EQ(ERROR_INVALID_PARAMETER, GetLastError());
    }
  }
}

TEST(Win32Semaphore, WaitsTakeUnitsAndReleaseStopsAtTheMaximum) {
  Handle semaphore(CreateSemaphoreW(nullptr, 1, 2, nullptr));
  LONG previous = -1;
  EXPECT_TRUE(ReleaseSemaphore(semaphore.h, 1, &previous));
  EXPECT_EQ(1, previous);
  EXPECT_FALSE(ReleaseSemaphore(semaphore.h, 1, &previous));
  EXPECT_EQ(ERROR_TOO_MANY_POSTS, GetLastError());
  EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(semaphore.h, 0));
  EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(semaphore.h, 0));
  EXPECT_EQ(WAIT_TIMEOUT, WaitForSingleObject(semaphore.h, 0));
  EXPECT_FALSE(ReleaseSemaphore(semaphore.h, 3, nullptr));  // would pass the maximum
  EXPECT_FALSE(ReleaseSemaphore(semaphore.h, 0, nullptr));
  EXPECT_EQ(ERROR_INVALID_PARAMETER, GetLastError());
  EXPECT_TRUE(ReleaseSemaphore(semaphore.h, 2, &previous));
  EXPECT_EQ(0, previous);
}

TEST(Win32Wait, TimedWaitWaitsItsTimeOut) {
  Handle event(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(WAIT_TIMEOUT, WaitForSingleObject(event.h, 30));
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(30));
}

TEST(Win32Wait, AnyReportsTheFirstSignalledIndex) {
  Handle a(CreateEventW(nullptr, FALSE, FALSE, nullptr));
  Handle b(CreateEventW(nullptr, FALSE, FALSE, nullptr));
  HANDLE both[] = {a.h, b.h};
  EXPECT_EQ(WAIT_TIMEOUT, WaitForMultipleObjects(2, both, FALSE, 0));
  SetEvent(b.h);
  EXPECT_EQ(WAIT_OBJECT_0 + 1, WaitForMultipleObjects(2, both, FALSE, 0));
  std::thread setter([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    SetEvent(a.h);
  });
  EXPECT_EQ(WAIT_OBJECT_0, WaitForMultipleObjects(2, both, FALSE, INFINITE));
  setter.join();
}

TEST(Win32Wait, AllTakesNothingUntilEveryObjectIsSignalled) {
  Handle event(CreateEventW(nullptr, FALSE, TRUE, nullptr));
  Handle semaphore(CreateSemaphoreW(nullptr, 0, 1, nullptr));
  HANDLE both[] = {event.h, semaphore.h};
  EXPECT_EQ(WAIT_TIMEOUT, WaitForMultipleObjects(2, both, TRUE, 10));
  EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(event.h, 0));  // the event was not consumed
  SetEvent(event.h);
  ReleaseSemaphore(semaphore.h, 1, nullptr);
  EXPECT_EQ(WAIT_OBJECT_0, WaitForMultipleObjects(2, both, TRUE, 0));
  EXPECT_EQ(WAIT_TIMEOUT, WaitForSingleObject(event.h, 0));
  EXPECT_EQ(WAIT_TIMEOUT, WaitForSingleObject(semaphore.h, 0));
  HANDLE twice[] = {event.h, event.h};
  EXPECT_EQ(WAIT_FAILED, WaitForMultipleObjects(2, twice, TRUE, 0));
  EXPECT_EQ(ERROR_INVALID_PARAMETER, GetLastError());
}

TEST(Win32Wait, BadHandlesAndCountsFail) {
  HANDLE event = CreateEventW(nullptr, TRUE, TRUE, nullptr);
  EXPECT_TRUE(CloseHandle(event));
  EXPECT_EQ(WAIT_FAILED, WaitForSingleObject(event, 0));
  EXPECT_EQ(ERROR_INVALID_HANDLE, GetLastError());
  EXPECT_FALSE(CloseHandle(event));
  EXPECT_FALSE(SetEvent(event));
  EXPECT_EQ(WAIT_FAILED, WaitForSingleObject(nullptr, 0));
  HANDLE none[1] = {nullptr};
  EXPECT_EQ(WAIT_FAILED, WaitForMultipleObjects(0, none, FALSE, 0));
  EXPECT_EQ(ERROR_INVALID_PARAMETER, GetLastError());
  // A handle of one kind is not accepted as another.
  Handle semaphore(CreateSemaphoreW(nullptr, 0, 1, nullptr));
  EXPECT_FALSE(SetEvent(semaphore.h));
  EXPECT_FALSE(ReleaseMutex(semaphore.h));
  EXPECT_EQ(ERROR_INVALID_HANDLE, GetLastError());
  EXPECT_EQ(nullptr, CreateEventW(nullptr, TRUE, TRUE, u"named"));
  EXPECT_EQ(ERROR_NOT_SUPPORTED, GetLastError());
}

// Handles a thread used just before their close (on this thread or another) fail
// after it, for every kind of call.
TEST(Win32Wait, HandlesUsedBeforeTheirCloseFailAfterIt) {
  HANDLE mutex = CreateMutexW(nullptr, FALSE, nullptr);
  HANDLE event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  HANDLE semaphore = CreateSemaphoreW(nullptr, 0, 2, nullptr);
  auto use = [&] {
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(mutex, 0));
    EXPECT_TRUE(ReleaseMutex(mutex));
    EXPECT_TRUE(SetEvent(event));
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(event, 0));
    EXPECT_TRUE(ReleaseSemaphore(semaphore, 1, nullptr));
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(semaphore, 0));
  };
  auto fails = [&] {
    for (HANDLE h : {mutex, event, semaphore}) {
      SetLastError(ERROR_SUCCESS);
      EXPECT_EQ(WAIT_FAILED, WaitForSingleObject(h, 0));
      EXPECT_EQ(ERROR_INVALID_HANDLE, GetLastError());
    }
    EXPECT_FALSE(ReleaseMutex(mutex));
    EXPECT_FALSE(SetEvent(event));
    EXPECT_FALSE(ResetEvent(event));
    EXPECT_FALSE(ReleaseSemaphore(semaphore, 1, nullptr));
    EXPECT_EQ(ERROR_INVALID_HANDLE, GetLastError());
  };
  use();
  std::thread other;
  std::atomic<int> step{0};
  other = std::thread([&] {
    use();
    step = 1;
    while (step != 2) std::this_thread::yield();
    fails();
  });
  while (step != 1) std::this_thread::yield();
  EXPECT_TRUE(CloseHandle(mutex));
  EXPECT_TRUE(CloseHandle(event));
  EXPECT_TRUE(CloseHandle(semaphore));
  fails();
  step = 2;
  other.join();
}

// Each object keeps its own lock. Tokens passed around a ring of threads, each waiting
// on any of an auto-reset event and a semaphore (the next thread sets one or the other),
// must all arrive: a lost wake-up hangs the test.
TEST(Win32Wait, ARingOfWaitersOnAnyOfTwoObjectsLosesNoWakeUp) {
  constexpr int kThreads = 4;
  constexpr int kRounds = 2000;
  std::vector<Handle> events, semaphores;
  for (int i = 0; i < kThreads; ++i) {
    events.emplace_back(CreateEventW(nullptr, FALSE, FALSE, nullptr));
    semaphores.emplace_back(CreateSemaphoreW(nullptr, 0, 1, nullptr));
  }
  std::atomic<int> received{0};
  std::vector<std::thread> ring;
  for (int i = 0; i < kThreads; ++i) {
    ring.emplace_back([&, i] {
      HANDLE mine[] = {events[i].h, semaphores[i].h};
      const int next = (i + 1) % kThreads;
      for (int round = 0; round < kRounds; ++round) {
        const DWORD got = WaitForMultipleObjects(2, mine, FALSE, INFINITE);
        if (got != WAIT_OBJECT_0 && got != WAIT_OBJECT_0 + 1) return;
        ++received;
        if (round % 2 == 0) {
          SetEvent(events[next].h);
        } else {
          ReleaseSemaphore(semaphores[next].h, 1, nullptr);
        }
      }
    });
  }
  SetEvent(events[0].h);
  for (auto& t : ring) t.join();
  EXPECT_EQ(kThreads * kRounds, received);
}

// Threads waiting for all of two semaphores, named in either order, while others take
// one of them at a time: nobody deadlocks, and the units balance at the end.
TEST(Win32Wait, WaitsForAllInEitherOrderBesideSingleWaitsNeverDeadlock) {
  Handle a(CreateSemaphoreW(nullptr, 1, 1, nullptr));
  Handle b(CreateSemaphoreW(nullptr, 1, 1, nullptr));
  HANDLE ab[] = {a.h, b.h};
  HANDLE ba[] = {b.h, a.h};
  std::atomic<int> done{0};
  std::vector<std::thread> threads;
  for (int i = 0; i < 4; ++i) {
    threads.emplace_back([&, i] {
      for (int round = 0; round < 1000; ++round) {
        if (i < 2) {
          if (WaitForMultipleObjects(2, i == 0 ? ab : ba, TRUE, INFINITE) != WAIT_OBJECT_0) return;
          ReleaseSemaphore(a.h, 1, nullptr);
          ReleaseSemaphore(b.h, 1, nullptr);
        } else {
          HANDLE one = i == 2 ? a.h : b.h;
          if (WaitForSingleObject(one, INFINITE) != WAIT_OBJECT_0) return;
          ReleaseSemaphore(one, 1, nullptr);
        }
      }
      ++done;
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(4, done);
  LONG previous = -1;
  EXPECT_FALSE(ReleaseSemaphore(a.h, 1, &previous));  // both back at their maximum
  EXPECT_EQ(WAIT_OBJECT_0, WaitForMultipleObjects(2, ab, TRUE, 0));
}

// Closing a handle while other threads call on it: every call either works or fails
// with ERROR_INVALID_HANDLE, and none touches the object after it is gone.
TEST(Win32Wait, CloseWhileOtherThreadsCallOnTheHandle) {
  for (int trial = 0; trial < 20; ++trial) {
    HANDLE event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    HANDLE mutex = CreateMutexW(nullptr, FALSE, nullptr);
    std::atomic<bool> start{false};
    std::atomic<int> odd{0};
    std::vector<std::thread> callers;
    for (int i = 0; i < 3; ++i) {
      callers.emplace_back([&] {
        while (!start) std::this_thread::yield();
        for (int n = 0; n < 200; ++n) {
          HANDLE both[] = {event, mutex};
          const DWORD got = WaitForMultipleObjects(2, both, FALSE, 0);
          if (got == WAIT_OBJECT_0 + 1) ReleaseMutex(mutex);
          if (got == WAIT_FAILED && GetLastError() != ERROR_INVALID_HANDLE) ++odd;
          if (!SetEvent(event) && GetLastError() != ERROR_INVALID_HANDLE) ++odd;
        }
      });
    }
    start = true;
    std::this_thread::yield();
    EXPECT_TRUE(CloseHandle(event));
    EXPECT_TRUE(CloseHandle(mutex));
    for (auto& t : callers) t.join();
    EXPECT_EQ(0, odd);
  }
}

// A timed wait ends at its time-out while unrelated objects change all the time, and
// a wait on several objects ends at the time-out when none of them is signalled.
TEST(Win32Wait, TimedWaitsEndBesideBusyUnrelatedObjects) {
  Handle quiet(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  Handle quiet2(CreateSemaphoreW(nullptr, 0, 4, nullptr));
  Handle busy(CreateEventW(nullptr, FALSE, FALSE, nullptr));
  std::atomic<bool> stop{false};
  std::thread churn([&] {
    while (!stop) {
      SetEvent(busy.h);
      WaitForSingleObject(busy.h, 0);
    }
  });
  HANDLE both[] = {quiet.h, quiet2.h};
  for (BOOL all : {FALSE, TRUE}) {
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(WAIT_TIMEOUT, WaitForMultipleObjects(2, both, all, 30));
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(30));
  }
  stop = true;
  churn.join();
}

TEST(Win32Thread, IdsAreNonZeroStableAndDistinct) {
  DWORD mine = GetCurrentThreadId();
  EXPECT_NE(0u, mine);
  EXPECT_EQ(mine, GetCurrentThreadId());
  DWORD other = 0;
  OnOtherThread([&] { other = GetCurrentThreadId(); });
  EXPECT_NE(0u, other);
  EXPECT_NE(mine, other);
}

}  // namespace
