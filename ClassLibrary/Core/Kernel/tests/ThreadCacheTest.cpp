// The per-thread block caches in front of the multi-threaded heaps and the small-object
// allocator: reports, walks and pool counts stay exact while caches hold blocks, a
// nearly full heap serves what it served without caches, a thread's cache goes back
// when the thread ends, and a second free still meets the heap's check.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <set>
#include <thread>
#include <vector>

#include "ClassLibrary/Core/Kernel/Heap/TLHeapStrategy.h"
#include "ClassLibrary/Core/Kernel/Heap/TLRegularHeap.h"
#include "ClassLibrary/Core/Kernel/Heap/TLRobustHeap.h"
#include "ClassLibrary/Core/Kernel/Heap/TLSmallObjectAllocator.h"
#include "ClassLibrary/Core/Kernel/Memory/TLSystemHeap.h"
#include "ClassLibrary/Core/Kernel/Sync/TLLightMutex.h"
#include "ClassLibrary/Core/tests/TestSupport.h"
#include "HeapFixtures.h"
#include "TestParentAllocator.h"

namespace {

// The buffer starts on 256 bytes, so that every heap of one size has the same capacity
// wherever its storage lands (the robust heap puts its bin table on 128 bytes and loses
// what lies below it).
template <class Heap, class Policy = TLKR::TLMultiThreadingPolicy>
struct CachedHeap {
  typedef TLKR::TLDefaultHeapStrategy<Heap, Policy> Strategy;
  explicit CachedHeap(tl_uint32 size) : storage(size + 256) {
    strategy.CreateLock();
    void* buffer =
        reinterpret_cast<void*>((reinterpret_cast<std::uintptr_t>(storage.data()) + 255) & ~std::uintptr_t(255));
    ok = strategy.SetupHeap(buffer, size, 0);
  }
  ~CachedHeap() {
    strategy.TerminateHeap();
    strategy.DestroyLock();
  }
  std::vector<unsigned char> storage;
  Strategy strategy;
  bool ok = false;
};

template <class Heap>
class ThreadCacheHeapTest : public ::testing::Test {};
typedef ::testing::Types<TLKR::TLRegularHeap, TLKR::TLRobustHeap> CacheableHeaps;
TYPED_TEST_SUITE(ThreadCacheHeapTest, CacheableHeaps);

// Each in-use block a walk of the heap finds.
template <class Strategy, class Visit>
void ForEachInUse(Strategy& strategy, Visit visit) {
  TLKR::TLHeapBlockInfo info;
  while (strategy.WalkBlocks(&info)) {
    if (!info.isFree) visit(info);
  }
}

// The in-use blocks a walk of the heap finds.
template <class Strategy>
std::set<void*> InUseByWalk(Strategy& strategy) {
  std::set<void*> found;
  ForEachInUse(strategy, [&](const TLKR::TLHeapBlockInfo& info) { found.insert(info.dataAddress); });
  return found;
}

// Two threads allocate and free blocks of many sizes, each keeping every third block;
// the other thread stays alive holding its cache while the reports run.
TYPED_TEST(ThreadCacheHeapTest, ReportsAndWalksAreExactWhileCachesHoldBlocks) {
  CachedHeap<TypeParam> heap(1 << 20);
  ASSERT_TRUE(heap.ok);
  auto& strategy = heap.strategy;
  const tl_uint32 initialFree = strategy.GetFreeBytes();
  const tl_uint32 initialLargest = strategy.GetLargestFreeBlock();

  auto work = [&](unsigned seed, std::vector<void*>& kept) {
    std::mt19937 rng(seed);
    for (int i = 0; i < 300; ++i) {
      void* block = strategy.Allocate(1 + rng() % 700);
      ASSERT_NE(nullptr, block);
      if (i % 3 == 0) {
        kept.push_back(block);
      } else {
        strategy.Free(block);
      }
    }
  };
  std::vector<void*> mine, theirs;
  std::atomic<bool> done{false}, release{false};
  std::thread other([&] {
    work(7, theirs);
    done = true;
    while (!release) std::this_thread::yield();
  });
  work(3, mine);
  while (!done) std::this_thread::yield();

  std::set<void*> live(mine.begin(), mine.end());
  live.insert(theirs.begin(), theirs.end());
  EXPECT_EQ(live.size(), strategy.CountBlocksInUse());
  EXPECT_EQ(live, InUseByWalk(strategy));
  EXPECT_TRUE(strategy.CheckHeap());
  for (void* block : live) EXPECT_TRUE(strategy.IsValidBlock(block));

  for (void* block : live) strategy.Free(block);
  EXPECT_EQ(0u, strategy.CountBlocksInUse());
  EXPECT_EQ(initialFree, strategy.GetFreeBytes());
  EXPECT_EQ(initialLargest, strategy.GetLargestFreeBlock());
  release = true;
  other.join();
}

TYPED_TEST(ThreadCacheHeapTest, AThreadsCacheGoesBackWhenItEnds) {
  CachedHeap<TypeParam> heap(1 << 16);
  ASSERT_TRUE(heap.ok);
  auto& strategy = heap.strategy;
  std::thread([&] {
    for (int i = 0; i < 40; ++i) strategy.Free(strategy.Allocate(24 + i));
  }).join();
  // The heap itself, without the strategy's reports that empty the caches first.
  EXPECT_EQ(0u, strategy.GetHeap().CountBlocksInUse());
}

// A heap filled to refusal; another thread frees everything into its cache and stays
// alive. The blocks it holds serve this thread's requests again, down to the heap's
// largest block.
TYPED_TEST(ThreadCacheHeapTest, ANearlyFullHeapServesWhatOtherThreadsCache) {
  CachedHeap<TypeParam> heap(8192);
  ASSERT_TRUE(heap.ok);
  auto& strategy = heap.strategy;
  const tl_uint32 largest = strategy.GetLargestFreeBlock();
  std::vector<void*> blocks;
  for (void* block; (block = strategy.Allocate(40)) != nullptr;) blocks.push_back(block);
  const size_t fill = blocks.size();
  ASSERT_GT(fill, 40u);

  std::atomic<bool> freed{false}, release{false};
  std::thread other([&] {
    for (void* block : blocks) strategy.Free(block);
    freed = true;
    while (!release) std::this_thread::yield();
  });
  while (!freed) std::this_thread::yield();

  void* whole = strategy.Allocate(largest);
  EXPECT_NE(nullptr, whole);
  strategy.Free(whole);
  blocks.clear();
  for (void* block; (block = strategy.Allocate(40)) != nullptr;) blocks.push_back(block);
  EXPECT_EQ(fill, blocks.size());
  for (void* block : blocks) strategy.Free(block);
  release = true;
  other.join();
  EXPECT_EQ(0u, strategy.CountBlocksInUse());
}

// A block freed twice reaches the heap's own check, whether both frees wait in the
// thread's batch, the first already sits in a bin, or both have been sorted.
TYPED_TEST(ThreadCacheHeapTest, ASecondFreeStillPanics) {
  const struct {
    int between, after;
  } cases[] = {{0, 0}, {40, 0}, {40, 40}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.between * 100 + c.after);
    CachedHeap<TypeParam> heap(1 << 16);
    ASSERT_TRUE(heap.ok);
    auto& strategy = heap.strategy;
    void* twice = strategy.Allocate(64);
    std::vector<void*> others;
    for (int i = 0; i < c.between + c.after; ++i) others.push_back(strategy.Allocate(64));
    const std::string text = gwtest::PanicText([&] {
      strategy.Free(twice);
      for (int i = 0; i < c.between; ++i) strategy.Free(others[i]);
      strategy.Free(twice);
      for (int i = c.between; i < c.between + c.after; ++i) strategy.Free(others[i]);
      strategy.CountBlocksInUse();
    });
    EXPECT_NE(gwtest::kNoPanic, text);
  }
}

// Four threads allocate, pass blocks to each other through a shared table and free
// what they find there; afterwards the heap is whole again.
TYPED_TEST(ThreadCacheHeapTest, ThreadsFreeEachOthersBlocks) {
  CachedHeap<TypeParam> heap(4 << 20);
  ASSERT_TRUE(heap.ok);
  auto& strategy = heap.strategy;
  const tl_uint32 initialFree = strategy.GetFreeBytes();
  constexpr int kSlots = 256;
  std::atomic<void*> slots[kSlots] = {};
  std::atomic<bool> failed{false};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      std::mt19937 rng(t);
      for (int i = 0; i < 20000; ++i) {
        void* block = strategy.Allocate(8 + rng() % 600);
        if (block == nullptr) {
          failed = true;
          return;
        }
        static_cast<unsigned char*>(block)[0] = 1;
        if (void* old = slots[rng() % kSlots].exchange(block)) strategy.Free(old);
        if (i % 1000 == 0) strategy.CountBlocksInUse();
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_FALSE(failed);
  tl_uint32 live = 0;
  for (auto& slot : slots) live += slot.load() != nullptr;
  EXPECT_EQ(live, strategy.CountBlocksInUse());
  for (auto& slot : slots) strategy.Free(slot.load());
  EXPECT_EQ(initialFree, strategy.GetFreeBytes());
}

// What each heap's own checks say about a pointer that is no block in use, and the
// fill that makes a pointer into a block look like a header the heap refuses.
template <class Heap>
struct HeapTexts;
template <>
struct HeapTexts<TLKR::TLRegularHeap> {
  static constexpr unsigned char kInsideFill = 0xFF;  // a non-zero free link
  static std::string NotInUse(const void*) { return "given memory block seems to be improper or freed already."; }
  static std::string Outside(const void*) { return "given memory block does not seem to belong here."; }
};
template <>
struct HeapTexts<TLKR::TLRobustHeap> {
  static constexpr unsigned char kInsideFill = 0x00;  // a clear in-use bit
  static std::string NotInUse(const void* p) {
    char text[160];
    std::snprintf(text, sizeof text, "使用中ではないブロックがFreeに渡されました。２重解放の可能性があります。(%08llX)",
                  static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(p)));
    return text;
  }
  static std::string Outside(const void* p) {
    char text[160];
    std::snprintf(text, sizeof text, "ヒープの範囲外のポインタ(0x%08llX)がFreeに渡されました",
                  static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(p)));
    return text;
  }
};

// The spans of the in-use blocks a walk finds.
template <class Strategy>
tl_uint64 InUseSpans(Strategy& strategy) {
  tl_uint64 spans = 0;
  ForEachInUse(strategy, [&](const TLKR::TLHeapBlockInfo& info) { spans += info.size; });
  return spans;
}

// Another thread allocates blocks of several sizes (each first request of a size
// brings more of it into that thread's cache) and stays alive; every report and the
// walk count only the blocks it handed out. This thread then frees them into its own
// cache, and the reports show the heap whole again.
TYPED_TEST(ThreadCacheHeapTest, ReportsAreExactWhileRefilledBlocksWaitInACache) {
  CachedHeap<TypeParam> heap(1 << 20);
  ASSERT_TRUE(heap.ok);
  auto& strategy = heap.strategy;
  const tl_uint32 initialFree = strategy.GetFreeBytes();
  const tl_uint32 initialLargest = strategy.GetLargestFreeBlock();
  std::vector<void*> theirs;
  std::atomic<bool> done{false}, release{false};
  std::thread other([&] {
    for (tl_uint32 size : {24u, 100u, 300u, 700u, 1000u}) {
      for (int i = 0; i < 3; ++i) theirs.push_back(strategy.Allocate(size));
    }
    done = true;
    while (!release) std::this_thread::yield();
  });
  while (!done) std::this_thread::yield();
  for (void* block : theirs) ASSERT_NE(nullptr, block);
  // The heap underneath counts the cached blocks as in use: the caches hold some.
  ASSERT_GT(strategy.GetHeap().CountBlocksInUse(), theirs.size());

  const std::set<void*> live(theirs.begin(), theirs.end());
  EXPECT_EQ(live.size(), strategy.CountBlocksInUse());
  EXPECT_EQ(live, InUseByWalk(strategy));
  EXPECT_EQ(initialFree - strategy.GetFreeBytes(), InUseSpans(strategy));
  EXPECT_TRUE(strategy.CheckHeap());

  for (void* block : theirs) strategy.Free(block);
  EXPECT_GT(strategy.GetHeap().CountBlocksInUse(), 0u);
  EXPECT_EQ(0u, strategy.CountBlocksInUse());
  EXPECT_EQ(initialFree, strategy.GetFreeBytes());
  EXPECT_EQ(initialLargest, strategy.GetLargestFreeBlock());
  release = true;
  other.join();
}

// Filled to refusal with blocks of one size, a small heap serves as many through the
// caches as it does alone, also while another thread holds cached blocks of that size.
TYPED_TEST(ThreadCacheHeapTest, AFillToRefusalServesAsManyBlocksAsTheHeapAlone) {
  constexpr tl_uint32 kHeapBytes = 16384;
  for (tl_uint32 size : {16u, 40u, 300u, 700u}) {
    SCOPED_TRACE(size);
    CachedHeap<TypeParam, TLKR::TLSingleThreadingPolicy> alone(kHeapBytes);
    ASSERT_TRUE(alone.ok);
    size_t expected = 0;
    while (alone.strategy.Allocate(size) != nullptr) ++expected;
    ASSERT_GT(expected, 10u);

    CachedHeap<TypeParam> heap(kHeapBytes);
    ASSERT_TRUE(heap.ok);
    auto& strategy = heap.strategy;
    ASSERT_EQ(alone.strategy.GetSize(), strategy.GetSize());
    std::atomic<bool> warm{false}, release{false};
    std::thread other([&] {
      std::vector<void*> blocks;
      for (int i = 0; i < 8; ++i) blocks.push_back(strategy.Allocate(size));
      for (void* block : blocks) strategy.Free(block);
      warm = true;
      while (!release) std::this_thread::yield();
    });
    while (!warm) std::this_thread::yield();
    ASSERT_GT(strategy.GetHeap().CountBlocksInUse(), 0u);
    std::vector<void*> blocks;
    for (void* block; (block = strategy.Allocate(size)) != nullptr;) blocks.push_back(block);
    EXPECT_EQ(expected, blocks.size());
    EXPECT_EQ(blocks.size(), strategy.CountBlocksInUse());
    for (void* block : blocks) strategy.Free(block);
    release = true;
    other.join();
    EXPECT_EQ(0u, strategy.CountBlocksInUse());
  }
}

// A thread that ends with blocks in its cache, brought in by its requests and freed by
// it, gives them back: the heap underneath holds only the blocks it handed on.
TYPED_TEST(ThreadCacheHeapTest, AThreadEndingWithCachedBlocksGivesThemBack) {
  CachedHeap<TypeParam> heap(1 << 20);
  ASSERT_TRUE(heap.ok);
  auto& strategy = heap.strategy;
  std::vector<void*> kept;
  std::thread([&] {
    std::mt19937 rng(5);
    for (int i = 0; i < 400; ++i) {
      kept.push_back(strategy.Allocate(8 + rng() % 750));
      if (rng() % 2 == 0) {
        const size_t at = rng() % kept.size();
        strategy.Free(kept[at]);
        kept[at] = kept.back();
        kept.pop_back();
      }
    }
    ASSERT_GT(strategy.GetHeap().CountBlocksInUse(), kept.size());
  }).join();
  EXPECT_EQ(kept.size(), strategy.GetHeap().CountBlocksInUse());
  for (void* block : kept) strategy.Free(block);
  EXPECT_EQ(0u, strategy.CountBlocksInUse());
}

// A cache stays within its bounds: blocks of one size beyond the most it keeps of that
// size, and bytes beyond the most it keeps in all, go back to the heap as they are freed.
TYPED_TEST(ThreadCacheHeapTest, ACacheKeepsWithinItsBounds) {
  typedef typename CachedHeap<TypeParam>::Strategy Strategy;
  CachedHeap<TypeParam> heap(4 << 20);
  ASSERT_TRUE(heap.ok);
  auto& strategy = heap.strategy;
  std::vector<void*> blocks;
  for (int i = 0; i < 300; ++i) blocks.push_back(strategy.Allocate(60));
  const tl_uint32 usable = strategy.GetBlockSize(blocks[0]);
  for (void* block : blocks) strategy.Free(block);
  EXPECT_GT(strategy.GetHeap().CountBlocksInUse(), 0u);
  EXPECT_LE(strategy.GetHeap().CountBlocksInUse(), Strategy::MaxCachedBlocks(usable));
  EXPECT_EQ(0u, strategy.CountBlocksInUse());

  const tl_uint32 initialFree = strategy.GetHeap().GetFreeBytes();
  blocks.clear();
  for (int i = 0; i < 4000; ++i) blocks.push_back(strategy.Allocate(16 + (i * 4) % 740));
  for (void* block : blocks) strategy.Free(block);
  EXPECT_GT(initialFree - strategy.GetHeap().GetFreeBytes(), 0u);
  // The cached blocks' spans: their usable bytes and a header each.
  EXPECT_LE(initialFree - strategy.GetHeap().GetFreeBytes(),
            Strategy::kCacheBytes + 16 * strategy.GetHeap().CountBlocksInUse());
  EXPECT_EQ(0u, strategy.CountBlocksInUse());
}

// Pointers that are no block in use meet the heap's own checks with its own texts,
// whether they lie outside the heap, inside a block, or name a block freed twice
// while a cache holds it or after the cache gave it back.
TYPED_TEST(ThreadCacheHeapTest, PointersThatAreNoBlockInUseMeetTheHeapsTexts) {
  typedef HeapTexts<TypeParam> Texts;
  alignas(16) static unsigned char outside[64];
  const struct {
    const char* name;
    bool inside, twice, flushFirst;
  } cases[] = {
      {"outside the heap", false, false, false},
      {"inside a block", true, false, false},
      {"freed twice, cached", false, true, false},
      {"freed twice, given back", false, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CachedHeap<TypeParam> heap(1 << 16);
    ASSERT_TRUE(heap.ok);
    auto& strategy = heap.strategy;
    void* block = strategy.Allocate(200);
    ASSERT_NE(nullptr, block);
    std::memset(block, Texts::kInsideFill, 200);
    void* bad = outside;
    std::string expected = Texts::Outside(bad);
    if (c.inside) {
      bad = static_cast<unsigned char*>(block) + 64;
      expected = Texts::NotInUse(bad);
    } else if (c.twice) {
      bad = block;
      expected = Texts::NotInUse(bad);
      strategy.Free(block);
      if (c.flushFirst) strategy.FlushCaches();
    }
    EXPECT_EQ(expected, gwtest::PanicText([&] { strategy.Free(bad); }));
    if (!c.twice) strategy.Free(block);
    EXPECT_EQ(0u, strategy.CountBlocksInUse());
    EXPECT_TRUE(strategy.CheckHeap());
  }
}

// A block in use whose contents happen to match the cached mark is freed as any other.
TYPED_TEST(ThreadCacheHeapTest, ALiveBlockCarryingTheCachedMarkIsFreedOnce) {
  CachedHeap<TypeParam> heap(1 << 16);
  ASSERT_TRUE(heap.ok);
  auto& strategy = heap.strategy;
  const tl_uint32 initialFree = strategy.GetFreeBytes();
  void* block = strategy.Allocate(64);
  ASSERT_NE(nullptr, block);
  const std::uintptr_t mark = TLKR::detail::ThreadBlockCache::MarkOf(block);
  std::memcpy(static_cast<unsigned char*>(block) + 8, &mark, sizeof mark);
  EXPECT_EQ(gwtest::kNoPanic, gwtest::PanicText([&] { strategy.Free(block); }));
  EXPECT_EQ(0u, strategy.CountBlocksInUse());
  EXPECT_EQ(initialFree, strategy.GetFreeBytes());
}

// A block a cache keeps between two uses of the heap sits where it was taken: a large
// request made while it waits there is placed as in a heap without caches, so that
// what fits after it fits as it would without caches (the cache given back first).
TYPED_TEST(ThreadCacheHeapTest, ALargeRequestIsPlacedAsWithoutCaches) {
  const struct {
    tl_uint32 small;
    bool givenBack;
  } cases[] = {{40, true}, {40, false}, {200, true}, {200, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.small * 10 + c.givenBack);
    CachedHeap<TypeParam> heap(1 << 16);
    ASSERT_TRUE(heap.ok);
    auto& strategy = heap.strategy;
    const tl_uint32 largest = strategy.GetLargestFreeBlock();
    // Small blocks taken while a large one is held, the large one given back: the
    // small ones wait in this thread's cache, in the middle of the heap.
    void* held = strategy.Allocate(largest / 3);
    ASSERT_NE(nullptr, held);
    void* cached = strategy.Allocate(c.small);
    ASSERT_NE(nullptr, cached);
    strategy.Free(held);
    strategy.Free(cached);
    if (c.givenBack) strategy.FlushCaches();
    // A copy of a third of the heap, then a copy half as large again beside it.
    void* first = strategy.Allocate(largest / 3 + 64);
    ASSERT_NE(nullptr, first);
    void* grown = strategy.Allocate(largest / 2);
    EXPECT_NE(nullptr, grown);
    strategy.Free(grown);
    strategy.Free(first);
    EXPECT_EQ(0u, strategy.CountBlocksInUse());
  }
}

// The small-object allocator's pools count cached blocks as free once asked, and hand
// their chunks back when everything is freed.
// The system heap is one of the cached regular heaps: a block it took back serves the
// next request, and its reports count the blocks its users hold.
TEST(ThreadCacheSystemHeap, ServesFromTheCacheAndReportsExactly) {
  TLKR::TLAllocator* heap = TLGetSystemHeap();
  const tl_uint32 inUse = heap->CountBlocksInUse();
  const tl_uint32 freeBytes = heap->GetFreeBytes();
  void* block = heap->Allocate(40);
  ASSERT_NE(nullptr, block);
  EXPECT_EQ(inUse + 1, heap->CountBlocksInUse());
  heap->Free(block);
  EXPECT_EQ(inUse, heap->CountBlocksInUse());
  EXPECT_EQ(freeBytes, heap->GetFreeBytes());
  // Freed again into this thread's cache: the same request takes it back.
  void* first = heap->Allocate(40);
  heap->Free(first);
  void* second = heap->Allocate(40);
  EXPECT_EQ(first, second);
  heap->Free(second);
  EXPECT_EQ(inUse, heap->CountBlocksInUse());
}

TEST(ThreadCacheSmallObjects, PoolCountsAreExactWhileCachesHoldBlocks) {
  testheap::Holder<TLKR::TLDefaultHeapStrategy<TLKR::TLRegularHeap, TLKR::TLMultiThreadingPolicy>> parent(1 << 20, 9);
  ASSERT_TRUE(parent.ok);
  {
    TLKR::TLSmallObjectAllocator<TLKR::TLMultiThreadingPolicy> allocator(&parent.allocator, 4096, 128, 16, 16);
    const tl_uint32 index = static_cast<tl_uint32>(allocator.FindPool(32, 4) - &allocator.GetPool(0));
    std::vector<void*> kept;
    std::thread other([&] {
      for (int i = 0; i < 300; ++i) {
        void* block = allocator.Allocate(32);
        if (i % 2 == 0) {
          kept.push_back(block);
        } else {
          allocator.Free(block, 32);
        }
      }
      for (int i = 0; i < 300; ++i) allocator.Free(allocator.Allocate(32), 32);
    });
    other.join();
    for (int i = 0; i < 100; ++i) allocator.Free(allocator.Allocate(32), 32);
    void* held = allocator.Allocate(32);
    for (int i = 0; i < 20; ++i) allocator.Free(allocator.Allocate(32), 32);

    TLKR::TLFixedAllocator& pool = allocator.GetPool(index);
    EXPECT_EQ(pool.CountChunks() * pool.GetBlocksPerChunk() - kept.size() - 1, pool.CountFreeBlocks());
    allocator.Free(held, 32);
    for (void* block : kept) allocator.Free(block, 32);
    allocator.ReleaseFreeChunks();
    EXPECT_EQ(0u, allocator.GetPool(index).CountChunks());
  }
  EXPECT_EQ(0u, parent.strategy.CountBlocksInUse());
}

// Each thread's blocks come from chunks of its own, however the threads' requests
// interleave: two threads taking turns, one request each, never get blocks of one chunk.
// Freed by a third thread, every block returns to its chunk: the counts are exact, and
// with everything freed the chunks go back.
TEST(ThreadCacheSmallObjects, ThreadsTakeBlocksFromChunksOfTheirOwn) {
  testheap::Holder<TLKR::TLDefaultHeapStrategy<TLKR::TLRegularHeap, TLKR::TLMultiThreadingPolicy>> parent(1 << 20, 9);
  ASSERT_TRUE(parent.ok);
  {
    typedef TLKR::TLSmallObjectAllocator<TLKR::TLMultiThreadingPolicy> Allocator;
    Allocator allocator(&parent.allocator, 4096, 128, 16, 16);
    const tl_uint32 index = static_cast<tl_uint32>(allocator.FindPool(32, 4) - &allocator.GetPool(0));
    constexpr int kEach = 300;  // more than two chunks' worth of 32-byte blocks per thread
    std::vector<void*> blocks[2];
    std::atomic<int> turn{0};
    auto run = [&](int me) {
      for (int i = 0; i < kEach; ++i) {
        while (turn.load(std::memory_order_acquire) % 2 != me) std::this_thread::yield();
        blocks[me].push_back(allocator.Allocate(32));
        turn.fetch_add(1, std::memory_order_release);
      }
    };
    std::thread first(run, 0), second(run, 1);
    first.join();
    second.join();
    TLKR::TLFixedAllocator& pool = allocator.GetPool(index);
    std::set<const void*> chunks[2];
    for (int t = 0; t < 2; ++t) {
      for (void* block : blocks[t]) {
        ASSERT_NE(nullptr, block);
        const void* start = nullptr;
        const void* end = nullptr;
        ASSERT_TRUE(pool.FindChunk(block, &start, &end));
        chunks[t].insert(start);
      }
    }
    for (const void* chunk : chunks[0]) EXPECT_EQ(0u, chunks[1].count(chunk)) << "a chunk serves both threads";
    EXPECT_EQ(chunks[0].size() + chunks[1].size(), pool.CountChunks());
    EXPECT_EQ(pool.CountChunks() * pool.GetBlocksPerChunk() - 2 * kEach, pool.CountFreeBlocks());

    std::thread other([&] {
      for (int t = 0; t < 2; ++t) {
        for (void* block : blocks[t]) allocator.Free(block, 32);
      }
    });
    other.join();
    TLKR::TLFixedAllocator& after = allocator.GetPool(index);
    EXPECT_EQ(after.CountChunks() * after.GetBlocksPerChunk(), after.CountFreeBlocks());
    allocator.ReleaseFreeChunks();
    EXPECT_EQ(0u, allocator.GetPool(index).CountChunks());
  }
  EXPECT_EQ(0u, parent.strategy.CountBlocksInUse());
}

// Blocks one thread frees while the thread that allocated them goes on allocating: both
// threads' later requests are served without handing out a block twice, the contents of
// live blocks stay as written, and the pool's counts are exact at every report.
TEST(ThreadCacheSmallObjects, CrossThreadFreesComeBackSafely) {
  testheap::Holder<TLKR::TLDefaultHeapStrategy<TLKR::TLRegularHeap, TLKR::TLMultiThreadingPolicy>> parent(1 << 21, 9);
  ASSERT_TRUE(parent.ok);
  {
    typedef TLKR::TLSmallObjectAllocator<TLKR::TLMultiThreadingPolicy> Allocator;
    Allocator allocator(&parent.allocator, 4096, 128, 16, 16);
    const tl_uint32 index = static_cast<tl_uint32>(allocator.FindPool(48, 4) - &allocator.GetPool(0));
    constexpr int kBlocks = 400;
    std::vector<void*> handed;  // from the producer to the freeing thread
    std::atomic<int> published{0};
    std::vector<void*> kept[2];
    auto fill = [](void* block, int tag) { std::memset(block, tag, 48); };
    std::thread producer([&] {
      handed.resize(kBlocks);
      for (int i = 0; i < kBlocks; ++i) {
        handed[i] = allocator.Allocate(48);
        fill(handed[i], 0x11);
        published.store(i + 1, std::memory_order_release);
        void* mine = allocator.Allocate(48);  // interleaved with the other thread's frees
        fill(mine, 0x22);
        kept[0].push_back(mine);
      }
    });
    std::thread consumer([&] {
      for (int i = 0; i < kBlocks; ++i) {
        while (published.load(std::memory_order_acquire) <= i) std::this_thread::yield();
        allocator.Free(handed[i], 48);
        void* mine = allocator.Allocate(48);
        fill(mine, 0x33);
        kept[1].push_back(mine);
      }
    });
    producer.join();
    consumer.join();
    std::set<void*> live;
    for (int t = 0; t < 2; ++t) {
      for (void* block : kept[t]) {
        ASSERT_NE(nullptr, block);
        EXPECT_TRUE(live.insert(block).second) << "a block handed out twice";
        const unsigned char tag = t == 0 ? 0x22 : 0x33;
        const unsigned char* bytes = static_cast<const unsigned char*>(block);
        for (int b = 0; b < 48; ++b) ASSERT_EQ(tag, bytes[b]);
      }
    }
    TLKR::TLFixedAllocator& pool = allocator.GetPool(index);
    EXPECT_EQ(pool.CountChunks() * pool.GetBlocksPerChunk() - live.size(), pool.CountFreeBlocks());
    for (int t = 0; t < 2; ++t) {
      for (void* block : kept[t]) allocator.Free(block, 48);
    }
    allocator.ReleaseFreeChunks();
    EXPECT_EQ(0u, allocator.GetPool(index).CountChunks());
  }
  EXPECT_EQ(0u, parent.strategy.CountBlocksInUse());
}

// A thread that ends gives its chunks up: the next thread's request is served from the
// chunk it left, not from a new one.
TEST(ThreadCacheSmallObjects, AnEndedThreadsChunkServesTheNext) {
  testheap::Holder<TLKR::TLDefaultHeapStrategy<TLKR::TLRegularHeap, TLKR::TLMultiThreadingPolicy>> parent(1 << 20, 9);
  ASSERT_TRUE(parent.ok);
  {
    typedef TLKR::TLSmallObjectAllocator<TLKR::TLMultiThreadingPolicy> Allocator;
    Allocator allocator(&parent.allocator, 4096, 128, 16, 16);
    TLKR::TLFixedAllocator* pool = allocator.FindPool(64, 4);
    void* held = nullptr;
    std::thread([&] { held = allocator.Allocate(64); }).join();
    ASSERT_NE(nullptr, held);
    void* next = nullptr;
    std::thread([&] { next = allocator.Allocate(64); }).join();
    ASSERT_NE(nullptr, next);
    const void* heldStart = nullptr;
    const void* nextStart = nullptr;
    const void* end = nullptr;
    TLKR::TLFixedAllocator& counted = allocator.GetPool(static_cast<tl_uint32>(pool - &allocator.GetPool(0)));
    EXPECT_EQ(1u, counted.CountChunks());
    ASSERT_TRUE(counted.FindChunk(held, &heldStart, &end));
    ASSERT_TRUE(counted.FindChunk(next, &nextStart, &end));
    EXPECT_EQ(heldStart, nextStart);
    allocator.Free(next, 64);
    allocator.Free(held, 64);
    allocator.ReleaseFreeChunks();
    EXPECT_EQ(0u, pool->CountChunks());
  }
  EXPECT_EQ(0u, parent.strategy.CountBlocksInUse());
}

// The pool is found from the size a free names: a block freed with another size than it
// was asked with meets that pool's check, with the cache as without it, and never enters
// the cache of the other size (where the next request of that size would get a block
// too small for it). Cases: a thread that never freed into the named pool's chunks, one
// that did, and one whose chunk of the block's own size went back to the parent and
// came back as a chunk of the named size.
// A page's slot keeps two ranges, the newer first: the first range that holds an address
// answers for it, and only with its own bin at its own epoch.
TEST(ThreadCacheSmallObjects, KnownRangesAnswerByTheFirstThatHoldsTheAddress) {
  auto cache = std::make_unique<TLKR::detail::ThreadBlockCache>();
  const std::uintptr_t page = 0x40000000;
  // The end of one chunk (bin 3) and the start of the next (bin 5) share the page.
  cache->Learn(page + 0x10, page - 0x3000, page + 0x800, 3, 7);
  cache->Learn(page + 0x900, page + 0x800, page + 0x1800, 5, 9);
  struct Case {
    std::uintptr_t address;
    tl_uint32 bin;
    tl_uint64 epoch;
    bool known;
  };
  const Case cases[] = {
      {page + 0x10, 3, 7, true},    // the older range, second in the slot
      {page + 0x7FF, 3, 7, true},   // its last byte
      {page + 0x800, 3, 7, false},  // past it: the newer range holds it, for bin 5
      {page + 0x800, 5, 9, true},
      {page + 0xFFF, 5, 9, true},
      {page + 0x10, 5, 9, false},   // another bin's range
      {page + 0x10, 3, 8, false},   // its bin's epoch has moved on
      {page + 0x900, 5, 8, false},
      {page + 64 * 0x1000 + 0x10, 5, 9, false},  // same slot, no range holds it
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.address << " bin " << c.bin << " epoch " << c.epoch);
    EXPECT_EQ(c.known, cache->Knows(c.address, c.bin, c.epoch));
  }
  // A chunk given back and found again as another bin's: the newer range answers even
  // where the older one, still in the slot, holds the address too.
  auto reused = std::make_unique<TLKR::detail::ThreadBlockCache>();
  reused->Learn(page + 0x10, page, page + 0x1000, 3, 7);
  reused->Learn(page + 0x10, page, page + 0x1010, 5, 9);
  EXPECT_FALSE(reused->Knows(page + 0x10, 3, 7));
  EXPECT_TRUE(reused->Knows(page + 0x10, 5, 9));
  // An empty cache knows nothing, address 0 included.
  auto empty = std::make_unique<TLKR::detail::ThreadBlockCache>();
  EXPECT_FALSE(empty->Knows(0, 0, 0));
  EXPECT_FALSE(empty->Knows(page, 0, 0));
}

TEST(ThreadCacheSmallObjects, AFreeWithAnotherSizeMeetsThePoolsCheck) {
  testheap::Holder<TLKR::TLDefaultHeapStrategy<TLKR::TLRegularHeap, TLKR::TLMultiThreadingPolicy>> parent(1 << 20, 9);
  ASSERT_TRUE(parent.ok);
  typedef TLKR::TLSmallObjectAllocator<TLKR::TLMultiThreadingPolicy> Allocator;
  {
    Allocator allocator(&parent.allocator, 4096, 128, 16, 16);
    // Blocks of 16 freed as 32, the 32-byte pool untouched so far and then in use.
    for (bool warm : {false, true}) {
      SCOPED_TRACE(warm ? "the named pool's chunks known" : "the named pool never freed into");
      std::vector<void*> thirtyTwo;
      if (warm) {
        for (int i = 0; i < 4; ++i) thirtyTwo.push_back(allocator.Allocate(32));
        allocator.Free(thirtyTwo.back(), 32);
        thirtyTwo.pop_back();
      }
      void* small = allocator.Allocate(16);
      ASSERT_NE(nullptr, small);
      EXPECT_EQ("failed to find chunk to deallocate.", gwtest::PanicText([&] { allocator.Free(small, 32); }));
      void* next = allocator.Allocate(32);
      EXPECT_NE(small, next);
      allocator.Free(next, 32);
      allocator.Free(small, 16);
      EXPECT_EQ(small, allocator.Allocate(16));  // the right size still goes through the cache
      allocator.Free(small, 16);
      for (void* block : thirtyTwo) allocator.Free(block, 32);
    }
    allocator.ReleaseFreeChunks();
  }
  {
    // A chunk of 16-byte blocks that this thread freed into goes back to the parent; the
    // 48-byte pool's first chunk (of the same alignment) takes its place.
    TestParentAllocator chunks;
    Allocator allocator(&chunks, 4096, 128, 16, 16);
    void* small = allocator.Allocate(16);
    allocator.Free(small, 16);
    allocator.ReleaseFreeChunks();
    ASSERT_EQ(0u, allocator.FindPool(16, 4)->CountChunks());
    void* big = allocator.Allocate(48);
    ASSERT_NE(nullptr, big);
    ASSERT_EQ(small, big);
    EXPECT_EQ("failed to find chunk to deallocate.", gwtest::PanicText([&] { allocator.Free(big, 16); }));
    void* again = allocator.Allocate(16);
    EXPECT_NE(big, again);
    allocator.Free(again, 16);
    allocator.Free(big, 48);
  }
  EXPECT_EQ(0u, parent.strategy.CountBlocksInUse());
}

}  // namespace
