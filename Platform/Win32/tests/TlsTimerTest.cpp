/*
 * Checks thread-local slots, interlocked arithmetic and the timer calls against the results Win32
 * callers rely on. The slot tests follow an index from TlsAlloc through per-thread values to
 * TlsFree and reuse. Tests that start threads join them before their locals go out of scope, since
 * the threads work on those locals by reference.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "Platform/Win32/Win32Interlocked.h"
#include "Platform/Win32/Win32Timer.h"
#include "Platform/Win32/Win32Tls.h"

namespace {

TEST(Win32Tls, SlotsArePerThreadAndStartNull) {
  DWORD index = TlsAlloc();
  ASSERT_NE(TLS_OUT_OF_INDEXES, index);
  EXPECT_NE(0u, index);
  int mine = 1, theirs = 2;
  EXPECT_EQ(nullptr, TlsGetValue(index));
  // Null is also a valid stored value, so the last error tells an empty slot (ERROR_SUCCESS) from
  // a bad index (ERROR_INVALID_PARAMETER).
  EXPECT_EQ(ERROR_SUCCESS, GetLastError());
  EXPECT_TRUE(TlsSetValue(index, &mine));
  std::thread([&] {
    EXPECT_EQ(nullptr, TlsGetValue(index));
    EXPECT_TRUE(TlsSetValue(index, &theirs));
    EXPECT_EQ(&theirs, TlsGetValue(index));
  }).join();
  EXPECT_EQ(&mine, TlsGetValue(index));
  EXPECT_TRUE(TlsFree(index));
}

TEST(Win32Tls, FreedIndexLosesItsValuesAndRejectsUse) {
  DWORD index = TlsAlloc();
  int value = 1;
  ASSERT_TRUE(TlsSetValue(index, &value));
  ASSERT_TRUE(TlsFree(index));
  EXPECT_EQ(nullptr, TlsGetValue(index));
  EXPECT_EQ(ERROR_INVALID_PARAMETER, GetLastError());
  EXPECT_FALSE(TlsSetValue(index, &value));
  EXPECT_FALSE(TlsFree(index));
  // Allocated again, the index reads null: the old value belongs to the freed slot.
  DWORD again = TlsAlloc();
  // The null check below proves something only if the same index comes back, hence the assertion.
  ASSERT_EQ(index, again);
  EXPECT_EQ(nullptr, TlsGetValue(again));
  TlsFree(again);
  EXPECT_EQ(nullptr, TlsGetValue(0));
  EXPECT_EQ(ERROR_INVALID_PARAMETER, GetLastError());
}

// A thread's table of values grows when it first stores under a higher index; values
// stored before, and reads of indices it has not reached, must come through each growth.
TEST(Win32Tls, ValuesSurviveTheThreadsTableGrowing) {
  std::thread([] {
    constexpr int kCount = 200;
    DWORD indices[kCount];
    int values[kCount];
    for (int i = 0; i < kCount; ++i) {
      indices[i] = TlsAlloc();
      ASSERT_NE(TLS_OUT_OF_INDEXES, indices[i]);
    }
    // All indices exist before the first store, so after round i = 0 one slot holds a value and
    // the other 199 must read null. Only addresses are compared, so the values need no
    // initialising.
    for (int i = 0; i < kCount; ++i) {
      ASSERT_TRUE(TlsSetValue(indices[i], &values[i]));
      for (int j = 0; j <= i; ++j) ASSERT_EQ(&values[j], TlsGetValue(indices[j])) << i << " " << j;
      for (int j = i + 1; j < kCount; ++j) ASSERT_EQ(nullptr, TlsGetValue(indices[j])) << i << " " << j;
    }
    for (DWORD index : indices) TlsFree(index);
  }).join();
}

TEST(Win32Interlocked, ResultsFollowThePlatform) {
  volatile LONG word = 0;
  EXPECT_EQ(1, InterlockedIncrement(&word));
  EXPECT_EQ(0, InterlockedDecrement(&word));
  EXPECT_EQ(-1, InterlockedDecrement(&word));
  EXPECT_EQ(-1, InterlockedExchange(&word, 7));
  // Both exchanges return the old value 7, whether or not they store, so the word itself is
  // checked after each: still 7 with comparand 3, then 9 with comparand 7.
  EXPECT_EQ(7, InterlockedCompareExchange(&word, 9, 3));  // comparand differs
  EXPECT_EQ(7, word);
  EXPECT_EQ(7, InterlockedCompareExchange(&word, 9, 7));
  EXPECT_EQ(9, word);
}

TEST(Win32Interlocked, IncrementsFromManyThreadsAreNotLost) {
  volatile LONG word = 0;
  std::thread threads[4];
  for (auto& t : threads) t = std::thread([&] {
      for (int i = 0; i < 10000; ++i) InterlockedIncrement(&word);
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(40000, word);
}

TEST(Win32Timer, CounterIsMonotonicNanosecondsAndSleepWaits) {
  LARGE_INTEGER frequency, before, after;
  ASSERT_TRUE(QueryPerformanceFrequency(&frequency));
  EXPECT_EQ(1000000000, frequency.QuadPart);
  ASSERT_TRUE(QueryPerformanceCounter(&before));
  Sleep(15);
  ASSERT_TRUE(QueryPerformanceCounter(&after));
  // At one tick a nanosecond, 15 ms is 15,000,000 ticks. There is no upper bound, as a sleep may
  // overrun.
  EXPECT_GE(after.QuadPart - before.QuadPart, 15 * 1000000LL);
  Sleep(0);
  EXPECT_FALSE(QueryPerformanceCounter(nullptr));
}

}  // namespace
