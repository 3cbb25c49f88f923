/*
 * Pins down the result codes and panics of the synchronization classes: mutexes, signals,
 * semaphore, read-write lock, scoped lock, atomic value and the singleton lock. TLLifecycleAdapter
 * supplies objects that are already created, while the bare classes need Create before use. Since
 * a mutex lets its holder lock again, contention is tested from a second thread, mostly one that
 * is joined before the test goes on.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>

#include "ClassLibrary/Core/Kernel/Sync/TLAtomicValue.h"
#include "ClassLibrary/Core/Kernel/Sync/TLConditionSignal.h"
#include "ClassLibrary/Core/Kernel/Sync/TLLightMutex.h"
#include "ClassLibrary/Core/Kernel/Sync/TLMutex.h"
#include "ClassLibrary/Core/Kernel/Sync/TLReadWriteLock.h"
#include "ClassLibrary/Core/Kernel/Sync/TLScopedLock.h"
#include "ClassLibrary/Core/Kernel/Sync/TLSemaphore.h"
#include "ClassLibrary/Core/Kernel/Sync/TLSingleSignal.h"
#include "ClassLibrary/Core/Kernel/Sync/TLSingletonLock.h"
#include "ClassLibrary/Core/System/TLPanic.h"
#include "ClassLibrary/Core/tests/TestSupport.h"
#include "ClassLibrary/Core/Util/TLLifecycleAdapter.h"
#include "Platform/Win32/Win32Timer.h"

namespace {

using namespace TLKR;
using TLUT::TLLifecycleAdapter;

using gwtest::PanicText;

// The join makes the call synchronous: f has finished on return, so it may capture locals by
// reference, and its checks run at a known point between the caller's own steps.
template <class F>
void OnOtherThread(F f) {
  std::thread(f).join();
}

TEST(SyncObject, MutexResultCodes) {
  TLLifecycleAdapter<TLPlainMutex> mutex;
  ASSERT_TRUE(mutex.IsCreated());
  EXPECT_EQ(kTLSyncSuccess, mutex.Lock(kTLInfinite));
  EXPECT_EQ(kTLSyncSuccess, mutex.Lock(100));  // the holder may lock again
  OnOtherThread([&] {
    // The two refusals differ: TryLock reports busy at once, while a timed Lock reports a time-out
    // after waiting.
    EXPECT_EQ(kTLSyncBusy, mutex.TryLock());
    EXPECT_EQ(kTLSyncTimedOut, mutex.Lock(20));
    EXPECT_EQ(kTLSyncFailed, mutex.Unlock());  // not the owner
  });
  // Two successful locks need two unlocks. The third finds nothing held and fails without a panic.
  EXPECT_EQ(kTLSyncSuccess, mutex.Unlock());
  EXPECT_EQ(kTLSyncSuccess, mutex.Unlock());
  EXPECT_EQ(kTLSyncFailed, mutex.Unlock());
  OnOtherThread([&] {
    EXPECT_EQ(kTLSyncSuccess, mutex.TryLock());
    EXPECT_EQ(kTLSyncSuccess, mutex.Unlock());
  });
}

TEST(SyncObject, MutexAbandonedByItsOwnerReportsFailure) {
  TLLifecycleAdapter<TLPlainMutex> mutex;
  // The thread ends while it still holds the mutex, which leaves the mutex abandoned.
  OnOtherThread([&] { EXPECT_EQ(kTLSyncSuccess, mutex.Lock(kTLInfinite)); });
  // Failure here does not mean that the lock was not taken. The caller owns it now and must unlock
  // it, or other threads stay shut out.
  EXPECT_EQ(kTLSyncFailed, mutex.Lock(kTLInfinite));
  EXPECT_EQ(kTLSyncSuccess, mutex.Unlock());  // the abandoned wait still took it
}

TEST(SyncObject, LightMutexTakesOnlyTheInfiniteTimeOut) {
  TLLifecycleAdapter<TLPlainLightMutex> mutex;
  // A finite wait is refused even when the mutex is free; TryLock is the only way to avoid
  // blocking.
  EXPECT_EQ("Illegal timeout value", PanicText([&] { mutex.Lock(1000); }));
  EXPECT_EQ("Illegal timeout value", PanicText([&] { mutex.Lock(0); }));
  EXPECT_EQ(kTLSyncSuccess, mutex.Lock(kTLInfinite));
  EXPECT_EQ(kTLSyncSuccess, mutex.TryLock());
  OnOtherThread([&] { EXPECT_EQ(kTLSyncBusy, mutex.TryLock()); });
  EXPECT_EQ(kTLSyncSuccess, mutex.Unlock());
  EXPECT_EQ(kTLSyncSuccess, mutex.Unlock());
  OnOtherThread([&] {
    EXPECT_EQ(kTLSyncSuccess, mutex.TryLock());
    mutex.Unlock();
  });
}

TEST(SyncObject, TimeOutZeroAndUncreatedObjectsPanic) {
  TLLifecycleAdapter<TLPlainMutex> mutex;
  TLLifecycleAdapter<TLPlainConditionSignal> condition;
  TLLifecycleAdapter<TLPlainSingleSignal> single;
  TLLifecycleAdapter<TLPlainSemaphore> semaphore(1, 1);
  TLLifecycleAdapter<TLPlainReadWriteLock> rw;
  // The texts are compared exactly, so the spelling must match the panic. The mutex says "time
  // out" where the others say "timeout".
  EXPECT_EQ("Illigual time out value", PanicText([&] { mutex.Lock(0); }));
  EXPECT_EQ("Illigual timeout value", PanicText([&] { condition.Lock(0); }));
  EXPECT_EQ("Illigual timeout value", PanicText([&] { single.Lock(0); }));
  EXPECT_EQ("Illigual timeout value", PanicText([&] { semaphore.Lock(0); }));
  EXPECT_EQ("Illigual timeout value", PanicText([&] { rw.WriteLock(0); }));
  EXPECT_EQ("Illigual timeout value", PanicText([&] { rw.ReadLock(0); }));
  // TryLock is the way to test without waiting.
  EXPECT_EQ(kTLSyncSuccess, mutex.TryLock());
  mutex.Unlock();
  // A new condition signal is not set, so there is nothing to pass.
  EXPECT_EQ(kTLSyncBusy, condition.TryLock());
  // The count starts at 1: the first try takes it, the second finds 0.
  EXPECT_EQ(kTLSyncSuccess, semaphore.TryLock());
  EXPECT_EQ(kTLSyncBusy, semaphore.TryLock());

  // These are constructed but never created. The semaphore's counts are valid, so its constructor
  // does not panic.
  TLPlainMutex plainMutex;
  TLPlainConditionSignal plainCondition;
  TLPlainSingleSignal plainSingle;
  TLPlainSemaphore plainSemaphore(0, 1);
  TLPlainReadWriteLock plainRw;
  EXPECT_FALSE(plainMutex.IsCreated());
  const std::function<void()> notCreated[] = {
      [&] { plainMutex.Lock(-1); },        [&] { plainMutex.TryLock(); },
      [&] { plainMutex.Unlock(); },        [&] { plainCondition.Lock(-1); },
      [&] { plainCondition.Set(true); },   [&] { plainCondition.Unlock(); },
      [&] { plainSingle.TryLock(); },      [&] { plainSingle.Signal(); },
      [&] { plainSemaphore.Lock(10); },    [&] { plainSemaphore.Release(1); },
  };
  for (const auto& f : notCreated) EXPECT_EQ("Sync object not created", PanicText(f));
  // The read-write lock words its message differently from the others, so it is checked apart from
  // the list.
  EXPECT_EQ("Sync object isn't created", PanicText([&] { plainRw.ReadLock(-1); }));
  EXPECT_EQ("Sync object isn't created", PanicText([&] { plainRw.TryWriteLock(); }));
  EXPECT_EQ("Sync object isn't created", PanicText([&] { plainRw.ReadUnlock(); }));
}

TEST(SyncObject, SemaphoreCountsAreCheckedAtConstruction) {
  struct Case {
    // In order: a negative start, a maximum of 0, a negative maximum, and a start above the
    // maximum.
    tl_int32 initial, maximum;
  } bad[] = {{-1, 1}, {0, 0}, {1, -1}, {2, 1}};
  for (const Case& c : bad) {
    EXPECT_EQ("invalid parameter", PanicText([&] { TLPlainSemaphore s(c.initial, c.maximum); }))
        << c.initial << "/" << c.maximum;
  }
  // The smallest valid pair passes, which shows that the start may equal the maximum.
  EXPECT_EQ(gwtest::kNoPanic, PanicText([] { TLPlainSemaphore s(1, 1); }));
}

TEST(SyncObject, SemaphoreReleaseAboveTheMaximumFails) {
  TLLifecycleAdapter<TLPlainSemaphore> semaphore(1, 2);
  // The count goes from 1 to its maximum of 2, so the next Unlock has no room and fails.
  EXPECT_EQ(kTLSyncSuccess, semaphore.Unlock());
  EXPECT_EQ(kTLSyncFailed, semaphore.Unlock());
  EXPECT_EQ(kTLSyncSuccess, semaphore.Lock(kTLInfinite));
  EXPECT_EQ(kTLSyncSuccess, semaphore.Lock(10));
  EXPECT_EQ(kTLSyncTimedOut, semaphore.Lock(10));
  // The count is 0 and 3 exceeds the maximum of 2. The failed call adds nothing, not even a part,
  // because releasing 2 right after it still fits.
  EXPECT_EQ(kTLSyncFailed, semaphore.Release(3));
  EXPECT_EQ(kTLSyncSuccess, semaphore.Release(2));
  // Releasing nothing counts as a failure, not as a harmless call.
  EXPECT_EQ(kTLSyncFailed, semaphore.Release(0));
}

TEST(SyncObject, ConditionSignalPassesEveryoneSingleSignalOne) {
  TLLifecycleAdapter<TLPlainConditionSignal> condition;
  EXPECT_EQ(kTLSyncTimedOut, condition.Lock(10));
  condition.Set(true);
  // Passing does not clear a condition signal; it lets callers through until Set(false).
  EXPECT_EQ(kTLSyncSuccess, condition.Lock(kTLInfinite));
  EXPECT_EQ(kTLSyncSuccess, condition.Lock(10));
  OnOtherThread([&] { EXPECT_EQ(kTLSyncSuccess, condition.TryLock()); });
  EXPECT_EQ(kTLSyncSuccess, condition.Unlock());
  EXPECT_EQ(kTLSyncSuccess, condition.TryLock());  // Unlock changed nothing
  condition.Set(false);
  EXPECT_EQ(kTLSyncBusy, condition.TryLock());

  TLPlainConditionSignal initiallySet;
  initiallySet.Create(true);
  EXPECT_EQ(kTLSyncSuccess, initiallySet.TryLock());

  TLLifecycleAdapter<TLPlainSingleSignal> single;
  EXPECT_EQ(kTLSyncBusy, single.TryLock());
  single.Signal();
  // Passing a single signal uses it up, so the next wait times out.
  EXPECT_EQ(kTLSyncSuccess, single.Lock(10));
  EXPECT_EQ(kTLSyncTimedOut, single.Lock(10));
  TLLifecycleAdapter<TLPlainSingleSignal> startsSet(1);
  EXPECT_EQ(kTLSyncSuccess, startsSet.TryLock());
  EXPECT_EQ(kTLSyncBusy, startsSet.TryLock());
}

TEST(SyncObject, SingleSignalReleasesOneWaiterPerSignal) {
  TLLifecycleAdapter<TLPlainSingleSignal> single;
  std::atomic<int> passed{0};
  std::thread waiters[2];
  // It does not matter whether a waiter is already waiting when Signal comes: the signal stays set
  // until one thread takes it.
  for (auto& t : waiters) t = std::thread([&] {
      if (single.Lock(kTLInfinite) == kTLSyncSuccess) ++passed;
    });
  single.Signal();
  while (passed < 1) std::this_thread::yield();
  // Gives the second waiter time to slip through by mistake. Without the pause, the check for 1
  // could pass too early.
  Sleep(20);
  EXPECT_EQ(1, passed);
  single.Signal();
  for (auto& t : waiters) t.join();
  EXPECT_EQ(2, passed);
}

TEST(SyncObject, CreateAndDestroyAreIdempotent) {
  TLPlainMutex mutex;
  EXPECT_EQ(kTLSyncSuccess, mutex.Create());
  EXPECT_EQ(kTLSyncSuccess, mutex.Lock(kTLInfinite));
  // A second Create must not replace the mutex, or the lock held here would be lost; the busy
  // result on the other thread proves that it is kept.
  EXPECT_EQ(kTLSyncSuccess, mutex.Create());  // the same object: still held by us
  OnOtherThread([&] { EXPECT_EQ(kTLSyncBusy, mutex.TryLock()); });
  mutex.Unlock();
  EXPECT_EQ(kTLSyncSuccess, mutex.Destroy());
  EXPECT_FALSE(mutex.IsCreated());
  EXPECT_EQ(kTLSyncSuccess, mutex.Destroy());

  TLPlainLightMutex light;
  EXPECT_FALSE(light.IsCreated());
  light.Create();
  EXPECT_TRUE(light.IsCreated());
  light.Destroy();
  EXPECT_FALSE(light.IsCreated());

  // The dummy needs no Create, never blocks, and accepts the time-out of 0 that makes the real
  // mutex panic.
  TLDummySyncObject dummy;
  EXPECT_TRUE(dummy.IsCreated());
  EXPECT_EQ(kTLSyncSuccess, dummy.Lock(0));
  EXPECT_EQ(kTLSyncSuccess, dummy.TryLock());
  EXPECT_EQ(kTLSyncSuccess, dummy.Unlock());
}

TEST(ReadWriteLock, ReadersShareAndKeepWritersOut) {
  TLLifecycleAdapter<TLPlainReadWriteLock> rw;
  EXPECT_EQ(kTLSyncSuccess, rw.ReadLock(kTLInfinite));
  OnOtherThread([&] {
    EXPECT_EQ(kTLSyncSuccess, rw.ReadLock(50));
    EXPECT_EQ(kTLSyncSuccess, rw.TryReadLock());
    EXPECT_EQ(kTLSyncBusy, rw.TryWriteLock());
    // One unlock for ReadLock and one for TryReadLock: each successful read lock is counted, even
    // on the same thread.
    rw.ReadUnlock();
    rw.ReadUnlock();
  });
  std::atomic<bool> written{false};
  std::thread writer([&] {
    EXPECT_EQ(kTLSyncSuccess, rw.WriteLock(kTLInfinite));
    written = true;
    rw.WriteUnlock();
  });
  // Gives the writer time to reach its wait, so that the check below means something. The read
  // lock taken at the top is still held.
  Sleep(20);
  EXPECT_FALSE(written);
  rw.ReadUnlock();  // the last reader lets the writer in
  writer.join();
  EXPECT_TRUE(written);
}

TEST(ReadWriteLock, WriterExcludesReadersAndOtherWriters) {
  TLLifecycleAdapter<TLPlainReadWriteLock> rw;
  // Lock, TryLock and Unlock without a prefix act as the write side: readers and writers are both
  // refused while it is held.
  EXPECT_EQ(kTLSyncSuccess, rw.Lock(kTLInfinite));
  OnOtherThread([&] {
    EXPECT_EQ(kTLSyncBusy, rw.TryReadLock());
    EXPECT_EQ(kTLSyncTimedOut, rw.ReadLock(10));
    EXPECT_EQ(kTLSyncBusy, rw.TryLock());
    EXPECT_EQ(kTLSyncTimedOut, rw.WriteLock(10));
  });
  EXPECT_EQ(kTLSyncSuccess, rw.Unlock());
  OnOtherThread([&] {
    EXPECT_EQ(kTLSyncSuccess, rw.TryReadLock());
    rw.ReadUnlock();
  });
}

TEST(ReadWriteLock, TimedWriterThatMissesTheEventLeavesTheWriterMutexFree) {
  TLLifecycleAdapter<TLPlainReadWriteLock> rw;
  EXPECT_EQ(kTLSyncSuccess, rw.ReadLock(kTLInfinite));
  // The reader never leaves during this wait, so the writer has to give up.
  OnOtherThread([&] { EXPECT_EQ(kTLSyncTimedOut, rw.WriteLock(20)); });
  rw.ReadUnlock();
  // Had the timed writer kept the writer mutex, no other thread could write now.
  OnOtherThread([&] {
    EXPECT_EQ(kTLSyncSuccess, rw.TryWriteLock());
    rw.WriteUnlock();
  });
}

TEST(ScopedLock, UnlocksOnEveryWayOut) {
  TLLifecycleAdapter<TLPlainMutex> mutex;
  {
    // Takes the mutex by reference; the block further down passes a pointer, and both forms must
    // release it.
    TLScopedLock lock(mutex);
    OnOtherThread([&] { EXPECT_EQ(kTLSyncBusy, mutex.TryLock()); });
  }
  OnOtherThread([&] {
    EXPECT_EQ(kTLSyncSuccess, mutex.TryLock());
    mutex.Unlock();
  });
  try {
    TLScopedLock lock(&mutex);
    // Unwinding destroys the lock object before the handler runs, so the mutex is free when the
    // other thread tries it.
    throw 1;
  } catch (int) {
  }
  OnOtherThread([&] {
    EXPECT_EQ(kTLSyncSuccess, mutex.TryLock());
    mutex.Unlock();
  });
}

TEST(AtomicValue, OperationsAndTheirResults) {
  TLAtomicValue<tl_int32> value;
  EXPECT_EQ(0, value.Get());
  EXPECT_EQ(0, value.Set(5));
  // The result is not the value: Add returns 0 although the old value is 5 and the new one is 8.
  EXPECT_EQ(0, value.Add(3));
  EXPECT_EQ(8, value.Get());
  value.Subtract(10);
  EXPECT_EQ(-2, value.Get());
  value.Increment();
  value.Increment();
  value.Decrement();
  // From -2, two steps up and one down give -1.
  EXPECT_EQ(-1, value.Get());
  value.DecrementIfPositive();  // -1 read as unsigned is not zero
  EXPECT_EQ(-2, value.Get());
  value.Set(0x0F);
  value.And(0x3C);
  // 0x0F and 0x3C share only bits 2 and 3, which leaves 0x0C; adding 0x30 then gives 0x3C.
  EXPECT_EQ(0x0C, value.Get());
  value.Or(0x30);
  EXPECT_EQ(0x3C, value.Get());

  TLAtomicValue<tl_uint32> count(1);
  EXPECT_EQ(0, count.DecrementIfPositive());
  EXPECT_EQ(0u, count.Get());
  // At zero the call does nothing, so an unsigned count does not wrap round to its largest value.
  count.DecrementIfPositive();
  EXPECT_EQ(0u, count.Get());
}

TEST(AtomicValue, ConcurrentIncrementsAreNotLost) {
  TLAtomicValue<tl_uint32> value;
  std::thread threads[4];
  for (auto& t : threads) t = std::thread([&] {
      for (int i = 0; i < 2000; ++i) value.Increment();
    });
  for (auto& t : threads) t.join();
  // 4 threads times 2000 steps; a lost update would leave the total lower.
  EXPECT_EQ(8000u, value.Get());
}

// The test and the change of DecrementIfPositive, and the reads and writes of the other
// operations, are one step each under contention: a reference count taken and dropped
// from several threads comes back to where it started, and one counted down from more
// threads than it holds stops at zero instead of wrapping.
TEST(AtomicValue, MixedOperationsFromManyThreadsKeepTheirCount) {
  struct Case {
    const char* name;
    tl_uint32 start;
    // Eight threads run these rounds. Counting down makes 8 * 1500 = 12000 attempts on a start of
    // 8000, so 4000 of them must find zero and leave it alone.
    int rounds;  // per thread
    // A plain function pointer is enough because the lambdas below capture nothing.
    void (*step)(TLAtomicValue<tl_uint32>&);
    tl_uint32 expected;
  };
  const Case cases[] = {
      {"take and drop", 3, 3000,
       [](TLAtomicValue<tl_uint32>& v) {
         // The steps add up to 1 + 2 - 1 - 1 - 1 = 0. With a start of 3 the value is always
         // positive at the last step, so that one is never skipped and the end value is exactly 3.
         v.Increment();
         v.Add(2);
         v.Subtract(1);
         v.Decrement();
         v.DecrementIfPositive();
       },
       3},
      {"count down past zero", 8 * 1000, 1500, [](TLAtomicValue<tl_uint32>& v) { v.DecrementIfPositive(); }, 0},
      {"bits set and cleared", 0, 2000,
       [](TLAtomicValue<tl_uint32>& v) {
         // Each thread clears the top bit after setting it, so it ends up clear. The 16000
         // additions stay far below that bit, and the mask never removes any of them.
         v.Or(0x80000000u);
         v.Add(1);
         v.And(0x7FFFFFFFu);
       },
       8 * 2000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TLAtomicValue<tl_uint32> value(c.start);
    std::thread threads[8];
    for (auto& t : threads) t = std::thread([&] {
        for (int i = 0; i < c.rounds; ++i) c.step(value);
      });
    // Both value and threads belong to this pass of the loop, so the threads have to finish before
    // it ends.
    for (auto& t : threads) t.join();
    EXPECT_EQ(c.expected, value.Get());
  }
}

TEST(SingletonLock, IsOneObjectAndComesBackAfterDestruction) {
  auto& lock = TLGetSingletonLock();
  EXPECT_EQ(&lock, &TLGetSingletonLock());
  EXPECT_TRUE(lock.IsCreated());
  lock.Destroy();
  // Asked through the kept reference, because calling TLGetSingletonLock would create the lock
  // again.
  EXPECT_FALSE(lock.IsCreated());
  EXPECT_TRUE(TLGetSingletonLock().IsCreated());
  // The old reference is still good: the same object was created again in place.
  EXPECT_EQ(kTLSyncSuccess, lock.Lock(kTLInfinite));
  lock.Unlock();
}

}  // namespace
