// A program of its own: nothing in it touches the engine heaps before the test, so the
// threads below make the very first use of the heap manager together.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "ClassLibrary/Core/Kernel/Memory/TLHeapManager.h"
#include "ClassLibrary/Core/Kernel/Memory/TLSystemHeap.h"

TEST(HeapManagerFirstUse, ThreadsStartingTogetherShareOneReadyManager) {
  ASSERT_FALSE(TLKR::TLHeapManager::Exists()) << "something used the heaps before the test";
  constexpr int kThreads = 8;
  std::atomic<bool> go{false};
  std::vector<TLKR::TLHeapManager*> managers(kThreads);
  std::vector<char> allocated(kThreads);  // one byte per thread: no shared words
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) {
    threads.emplace_back([&, i] {
      while (!go.load()) std::this_thread::yield();
      managers[i] = TLKR::TLHeapManager::GetInstance();
      void* block = TLGetSystemHeap()->Allocate(64);
      allocated[i] = block != nullptr;
      TLGetSystemHeap()->Free(block);
    });
  }
  go = true;
  for (auto& t : threads) t.join();
  for (int i = 0; i < kThreads; ++i) {
    EXPECT_EQ(managers[i], managers[0]);
    EXPECT_TRUE(allocated[i]) << "thread " << i;
  }
  EXPECT_TRUE(TLKR::TLHeapManager::Exists());
}
