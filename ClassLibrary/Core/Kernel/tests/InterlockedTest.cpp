#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "ClassLibrary/Core/Kernel/Memory/TLAllocator.h"
#include "ClassLibrary/Core/Kernel/Memory/TLGlobalAllocatorSlots.h"
#include "ClassLibrary/Core/Kernel/Sync/TLInterlocked.h"
#include "ClassLibrary/Core/Kernel/Heap/TLRuntimeHeap.h"

namespace {

TEST(Interlocked, OperationsReturnThePreviousValue) {
  volatile tl_int32 word = 0;
  EXPECT_EQ(0, TLInterlockedIncrement(&word));
  EXPECT_EQ(1, word);
  EXPECT_EQ(1, TLInterlockedDecrement(&word));
  EXPECT_EQ(0, TLInterlockedDecrement(&word));
  EXPECT_EQ(-1, word);
  EXPECT_EQ(-1, TLInterlockedExchange(&word, 9));
  EXPECT_EQ(9, TLInterlockedRead(&word));
  EXPECT_EQ(9, TLInterlockedCompareExchange(&word, 4, 8));  // comparand differs
  EXPECT_EQ(9, word);
  EXPECT_EQ(9, TLInterlockedCompareExchange(&word, 4, 9));
  EXPECT_EQ(4, word);
  word = 0x1;
  EXPECT_EQ(0x1, TLInterlockedOr(&word, 0x4));
  EXPECT_EQ(0x5, word);
}

TEST(Interlocked, ConcurrentOrAndIncrementLoseNothing) {
  volatile tl_int32 bits = 0;
  volatile tl_int32 count = 0;
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&, t] {
      TLInterlockedOr(&bits, 1 << t);
      for (int i = 0; i < 1000; ++i) TLInterlockedIncrement(&count);
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(0xFF, bits);
  EXPECT_EQ(8000, count);
}

TEST(GlobalAllocatorSlots, OneZeroedRecordForEveryThread) {
  std::vector<TLGlobalAllocatorSlots*> seen(6, nullptr);
  std::vector<std::thread> threads;
  for (int t = 0; t < 6; ++t) threads.emplace_back([&, t] { seen[t] = TLGlobalAllocatorSlots::GetInstance(); });
  for (auto& t : threads) t.join();
  for (auto* s : seen) EXPECT_EQ(seen[0], s);
  EXPECT_EQ(nullptr, TLGlobalAllocatorSlots::GetAllocator());
  EXPECT_EQ(0u, TLGlobalAllocatorSlots::GetSecond());
  EXPECT_EQ(0u, TLGlobalAllocatorSlots::GetThird());
  EXPECT_EQ(nullptr, TLGlobalAllocatorSlots::GetFourth());

  int fourth = 0;
  EXPECT_EQ(seen[0], TLGlobalAllocatorSlots::SetAllocator(TLGetRuntimeHeap()));
  EXPECT_EQ(seen[0], TLGlobalAllocatorSlots::SetSecond(2));
  EXPECT_EQ(seen[0], TLGlobalAllocatorSlots::SetThird(3));
  EXPECT_EQ(seen[0], TLGlobalAllocatorSlots::SetFourth(&fourth));
  EXPECT_EQ(TLGetRuntimeHeap(), TLGlobalAllocatorSlots::GetAllocator());
  EXPECT_EQ(2u, TLGlobalAllocatorSlots::GetSecond());
  EXPECT_EQ(3u, TLGlobalAllocatorSlots::GetThird());
  EXPECT_EQ(&fourth, TLGlobalAllocatorSlots::GetFourth());
  TLGlobalAllocatorSlots::SetAllocator(nullptr);
  TLGlobalAllocatorSlots::SetFourth(nullptr);
}

}  // namespace
