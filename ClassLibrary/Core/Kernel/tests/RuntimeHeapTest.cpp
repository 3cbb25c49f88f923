#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

#include "ClassLibrary/Core/Kernel/Heap/TLRuntimeHeap.h"
#include "ClassLibrary/Core/Kernel/Heap/TLThreadBlockCache.h"

namespace {

bool IsAligned(void* p, std::uintptr_t alignment) { return reinterpret_cast<std::uintptr_t>(p) % alignment == 0; }

TEST(RuntimeHeap, IdentityAndQueries) {
  TLKR::TLAllocator* heap = TLGetRuntimeHeap();
  ASSERT_NE(nullptr, heap);
  EXPECT_EQ(heap, TLGetRuntimeHeap());
  EXPECT_EQ(1025, heap->GetHeapId());
  EXPECT_EQ(-1, heap->GetReservedId());
  EXPECT_EQ(0x3Bu, heap->GetCapabilities(0));
  EXPECT_EQ(0x3Bu, heap->GetCapabilities(1));
  EXPECT_EQ(0xFFFFFFFFu, heap->GetSize());
  EXPECT_EQ(0xFFFFFFFFu, heap->GetFreeBytes());
  EXPECT_EQ(0xFFFFFFFFu, heap->GetLargestFreeBlock());
  EXPECT_EQ(0u, heap->CountBlocksInUse());
  void* block = heap->Allocate(10);
  EXPECT_EQ(0u, heap->GetBlockSize(block));
  EXPECT_TRUE(heap->CheckHeap());
  EXPECT_TRUE(heap->IsValidBlock(block));
  TLKR::TLHeapBlockInfo info;
  EXPECT_FALSE(heap->WalkBlocks(&info));
  EXPECT_EQ(nullptr, heap->VerifyBlock(block));
  heap->Free(block);
}

TEST(RuntimeHeap, AlignmentsOfBothEnds) {
  TLKR::TLAllocator* heap = TLGetRuntimeHeap();
  void* plain = heap->Allocate(3);
  void* back = heap->BackAllocate(3);
  EXPECT_TRUE(IsAligned(plain, 16));
  EXPECT_TRUE(IsAligned(back, 16));
  for (tl_size alignment : {1u, 8u, 64u, 4096u}) {
    void* front = heap->AllocateAligned(100, alignment);
    void* rear = heap->BackAllocateAligned(100, alignment);
    ASSERT_NE(nullptr, front);
    ASSERT_NE(nullptr, rear);
    EXPECT_TRUE(IsAligned(front, alignment)) << alignment;
    EXPECT_TRUE(IsAligned(rear, alignment)) << alignment;
    heap->Free(front);
    heap->BackFree(rear);
  }
  EXPECT_EQ(nullptr, heap->AllocateAligned(8, 3));  // not a power of two
  EXPECT_EQ(nullptr, heap->Allocate(tl_size(0x100000000ull)));  // requests are 32-bit
  heap->Free(plain);
  heap->BackFree(back);
  heap->Free(nullptr);
}

TEST(RuntimeHeap, ReallocationContract) {
  TLKR::TLAllocator* heap = TLGetRuntimeHeap();
  EXPECT_EQ(nullptr, heap->Reallocate(nullptr, 0));
  char* block = static_cast<char*>(heap->Reallocate(nullptr, 8));
  ASSERT_NE(nullptr, block);
  std::memcpy(block, "abcdefgh", 8);
  char* grown = static_cast<char*>(heap->ReallocateAligned(block, 4000, 256));
  ASSERT_NE(nullptr, grown);
  EXPECT_TRUE(IsAligned(grown, 256));
  EXPECT_EQ(0, std::memcmp(grown, "abcdefgh", 8));
  char* shrunk = static_cast<char*>(heap->BackReallocate(grown, 3));
  ASSERT_NE(nullptr, shrunk);
  EXPECT_EQ(0, std::memcmp(shrunk, "abc", 3));
  // A request that cannot be met keeps the old block as it was.
  EXPECT_EQ(nullptr, heap->Reallocate(shrunk, tl_size(0x100000000ull)));
  EXPECT_EQ(0, std::memcmp(shrunk, "abc", 3));
  EXPECT_EQ(nullptr, heap->Reallocate(shrunk, 0));  // releases the block
}

TEST(RuntimeHeap, EntryPointsAndLockingFromManyThreads) {
  TLKR::TLAllocator* heap = TLGetRuntimeHeap();
  heap->Lock();
  heap->Lock();  // re-entrant
  heap->Unlock();
  heap->Unlock();
  // Each thread checks every block it gets: present, aligned, and still holding its
  // own pattern after the other threads' traffic and a reallocation.
  std::atomic<int> faults{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([t, &faults] {
      const unsigned char mark = static_cast<unsigned char>(0x40 + t);
      for (int i = 0; i < 200; ++i) {
        auto* p = static_cast<unsigned char*>(TLRuntimeHeapAllocate(32));
        auto* q = static_cast<unsigned char*>(TLRuntimeHeapAllocateAligned(16, 64));
        if (!p || !q || !IsAligned(q, 64)) {
          ++faults;
          TLRuntimeHeapFree(p);
          TLRuntimeHeapFree(q);
          continue;
        }
        std::memset(p, mark, 32);
        std::memset(q, mark, 16);
        p = static_cast<unsigned char*>(TLRuntimeHeapReallocate(p, 64));
        q = static_cast<unsigned char*>(TLRuntimeHeapReallocateAligned(q, 128, 64));
        if (!p || !q || !IsAligned(q, 64) || p[31] != mark || q[15] != mark || p[0] != mark || q[0] != mark) ++faults;
        TLRuntimeHeapFree(p);
        TLRuntimeHeapFree(q);
      }
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(0, faults.load());
}

TEST(RuntimeHeap, SmallBlocksComeBackThroughTheThreadsCache) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the run-time heap keeps no thread cache under AddressSanitizer";
#endif
  TLKR::TLAllocator* heap = TLGetRuntimeHeap();
  // A small block released is the one the same request gets next, whatever alignment
  // up to 16 either asked for; a request for a wider alignment never gets it unaligned.
  void* first = heap->AllocateAligned(100, 2);
  ASSERT_NE(nullptr, first);
  EXPECT_TRUE(IsAligned(first, 16));
  heap->Free(first);
  void* again = heap->Allocate(97);
  EXPECT_EQ(first, again);
  std::memset(again, 0x5A, 97);
  heap->Free(again);
  void* wide = heap->AllocateAligned(100, 64);
  ASSERT_NE(nullptr, wide);
  EXPECT_TRUE(IsAligned(wide, 64));
  heap->Free(wide);
  // A cached block keeps what a reallocation needs: it moves with its contents.
  auto* taken = static_cast<unsigned char*>(heap->Allocate(100));
  ASSERT_NE(nullptr, taken);
  std::memset(taken, 0x33, 100);
  auto* grown = static_cast<unsigned char*>(heap->Reallocate(taken, 3000));
  ASSERT_NE(nullptr, grown);
  EXPECT_EQ(0x33, grown[0]);
  EXPECT_EQ(0x33, grown[99]);
  heap->Free(grown);

  // Blocks another thread released serve that thread, and go back when it ends.
  std::vector<void*> blocks;
  for (int i = 0; i < 64; ++i) blocks.push_back(heap->Allocate(40 + i));
  std::atomic<int> reused{0};
  std::thread other([&] {
    for (void* block : blocks) heap->Free(block);
    for (int i = 0; i < 64; ++i) {
      void* block = heap->Allocate(40 + i);
      for (void* mine : blocks) reused += mine == block ? 1 : 0;
      heap->Free(block);
    }
  });
  other.join();
  EXPECT_EQ(64, reused.load());
}

TEST(RuntimeHeap, ALiveBlockWhoseContentsLookCachedIsReleasedOnce) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the run-time heap keeps no thread cache under AddressSanitizer";
#endif
  TLKR::TLAllocator* heap = TLGetRuntimeHeap();
  // The bytes a cached block carries, written by the block's own user: one release, and
  // the block serves the next request of its size as any released block does.
  auto* block = static_cast<std::uintptr_t*>(heap->Allocate(64));
  ASSERT_NE(nullptr, block);
  block[1] = TLKR::detail::ThreadBlockCache::MarkOf(block);
  heap->Free(block);
  void* again = heap->Allocate(64);
  EXPECT_EQ(static_cast<void*>(block), again);
  void* other = heap->Allocate(64);
  EXPECT_NE(again, other);
  heap->Free(other);
  heap->Free(again);
}

#if defined(__SANITIZE_ADDRESS__)
TEST(RuntimeHeapDeathTest, AUseOfAReleasedBlockIsStillReported) {
  TLKR::TLAllocator* heap = TLGetRuntimeHeap();
  EXPECT_DEATH(
      {
        auto* block = static_cast<volatile char*>(heap->Allocate(64));
        heap->Free(const_cast<char*>(block));
        block[40] = 1;
      },
      "heap-use-after-free");
}
#endif

}  // namespace
