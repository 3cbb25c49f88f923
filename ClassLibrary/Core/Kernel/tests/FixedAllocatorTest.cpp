#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <cstdint>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "ClassLibrary/Core/Kernel/Heap/TLFixedAllocator.h"
#include "ClassLibrary/Core/Kernel/Memory/TLHeapManager.h"
#include "ClassLibrary/Core/Kernel/Heap/TLStaticHeap.h"
#include "ClassLibrary/Core/Kernel/Heap/TLSmallObjectAllocator.h"
#include "ClassLibrary/Core/Kernel/tests/RbTreeCheck.h"
#include "ClassLibrary/Core/Kernel/tests/TestParentAllocator.h"
#include "ClassLibrary/Core/System/TLPanic.h"
#include "ClassLibrary/Core/tests/TestSupport.h"

using TLKR::TLFixedAllocator;

namespace {

std::uintptr_t FixedAddr(const void* p) { return reinterpret_cast<std::uintptr_t>(p); }

using gwtest::PanicText;

typedef TLKR::TLSmallObjectAllocator<TLKR::TLSingleThreadingPolicy> SmallObjects;

TEST(FixedAllocator, ConfigurationIsCheckedAndRounded) {
  TestParentAllocator parent;
  EXPECT_EQ("align must be 2^n.(align = 12)", PanicText([&] { TLFixedAllocator a(&parent, 16, 256, 12); }));
  EXPECT_EQ("chunk size is too small. ( chunk 60 block 32)", PanicText([&] { TLFixedAllocator a(&parent, 20, 60, 32); }));
  struct Case {
    tl_uint32 size, chunk, align, block, perChunk;
  } cases[] = {{1, 64, 1, 4, 16}, {5, 100, 8, 8, 12}, {20, 4096, 32, 32, 128}, {136, 4096, 8, 136, 30}, {4, 8, 4, 4, 2}};
  for (const Case& c : cases) {
    TLFixedAllocator a(&parent, c.size, c.chunk, c.align);
    EXPECT_EQ(c.block, a.GetBlockSize());
    EXPECT_EQ(c.perChunk, a.GetBlocksPerChunk());
    EXPECT_EQ(0u, a.CountChunks());
  }
}

TEST(FixedAllocator, ChunksServeBlocksInAddressOrder) {
  TestParentAllocator parent;
  TLFixedAllocator a(&parent, 24, 240, 8);  // 10 blocks per chunk
  unsigned char* first = static_cast<unsigned char*>(a.Allocate());
  ASSERT_NE(nullptr, first);
  EXPECT_EQ(1u, parent.live.count(first));  // block 0 is the chunk start
  EXPECT_EQ(9u, a.CountFreeBlocks());
  for (int i = 1; i < 10; ++i) EXPECT_EQ(first + 24 * i, a.Allocate());
  EXPECT_EQ(0u, a.CountFreeBlocks());
  // The last freed block of a chunk is the next one handed out.
  a.Free(first + 48);
  a.Free(first + 24);
  EXPECT_EQ(first + 24, a.Allocate());
  EXPECT_EQ(first + 48, a.Allocate());
  void* next = a.Allocate();  // full again: a second chunk
  EXPECT_EQ(2u, a.CountChunks());
  EXPECT_EQ(2u, parent.live.size());
  EXPECT_EQ(1u, parent.live.count(next));
  // The current chunk serves before a chunk that regained a free block.
  a.Free(first);
  EXPECT_EQ(static_cast<char*>(next) + 24, a.Allocate());
  a.Destroy();
  EXPECT_TRUE(parent.live.empty());
}

// An owned chunk serves its owner alone until it is full, stays with the pool while
// owned (however free it gets), and goes back by the usual rule once disowned.
TEST(FixedAllocator, OwnedChunksServeTheirOwnerAlone) {
  TestParentAllocator parent;
  TLFixedAllocator a(&parent, 16, 64, 16);  // 4 blocks per chunk
  TLFixedAllocator::ChunkTrailer* mine = nullptr;
  TLFixedAllocator::ChunkTrailer* yours = nullptr;
  unsigned char* m0 = static_cast<unsigned char*>(a.AllocateOwned(mine));
  ASSERT_NE(nullptr, mine);
  EXPECT_EQ(1u, parent.live.count(m0));  // a new chunk, block 0 first
  unsigned char* y0 = static_cast<unsigned char*>(a.AllocateOwned(yours));
  ASSERT_NE(nullptr, yours);
  EXPECT_NE(mine, yours);
  EXPECT_EQ(1u, parent.live.count(y0));  // not a block of the owned chunk: a chunk of its own
  // An unowned request takes neither owned chunk.
  unsigned char* shared = static_cast<unsigned char*>(a.Allocate());
  EXPECT_EQ(1u, parent.live.count(shared));
  EXPECT_EQ(3u, a.CountChunks());
  // The owner's blocks come from its chunk in address order; the last one makes it full.
  EXPECT_EQ(m0 + 16, a.AllocateOwned(mine));
  EXPECT_EQ(m0 + 32, a.AllocateOwned(mine));
  EXPECT_EQ(m0 + 48, a.AllocateOwned(mine));
  EXPECT_EQ(nullptr, mine);
  // Blocks freed into an owned chunk (by anyone) go back to it and to its owner.
  a.Free(y0);
  EXPECT_EQ(y0, a.AllocateOwned(yours));
  // Emptied, the owned chunk stays though two chunks' worth of blocks are free; an
  // unowned chunk emptied then goes back.
  for (unsigned char* p : {m0, m0 + 16, m0 + 32}) a.Free(p);
  a.Free(y0);
  EXPECT_EQ(10u, a.CountFreeBlocks());
  EXPECT_EQ(3u, a.CountChunks());
  a.Free(shared);
  EXPECT_EQ(2u, a.CountChunks());
  EXPECT_EQ(0u, parent.live.count(shared));
  EXPECT_EQ(1u, parent.live.count(y0));
  // A chunk with free blocks that nobody owns is the next owner's first.
  TLFixedAllocator::ChunkTrailer* third = nullptr;
  EXPECT_EQ(m0 + 32, a.AllocateOwned(third));  // its last freed block
  EXPECT_EQ(static_cast<void*>(m0 + 64), static_cast<void*>(third));  // the trailer follows the blocks
  a.Free(m0 + 32);
  a.Free(m0 + 48);
  EXPECT_EQ(2u, a.CountChunks());  // both entirely free, both owned
  // Disowned, an entirely free chunk goes back by the release rule.
  a.Disown(yours);
  EXPECT_EQ(0u, parent.live.count(y0));
  EXPECT_EQ(1u, a.CountChunks());
  // ReleaseFreeChunks leaves an owned chunk; disowned, it goes too.
  a.ReleaseFreeChunks();
  EXPECT_EQ(1u, a.CountChunks());
  EXPECT_EQ(1u, parent.live.count(m0));
  a.Disown(third);
  EXPECT_EQ(1u, a.CountChunks());  // the only free chunk: kept
  a.ReleaseFreeChunks();
  EXPECT_EQ(0u, a.CountChunks());
  EXPECT_TRUE(parent.live.empty());
  // A refused chunk leaves the caller without one.
  parent.failAfter = 0;
  TLFixedAllocator::ChunkTrailer* none = nullptr;
  EXPECT_EQ(nullptr, a.AllocateOwned(none));
  EXPECT_EQ(nullptr, none);
  a.Destroy();
}

TEST(FixedAllocator, AChunkGoesBackOnlyWithAnotherChunksWorthFree) {
  TestParentAllocator parent;
  TLFixedAllocator a(&parent, 16, 64, 16);  // 4 blocks per chunk
  std::vector<void*> one, two;
  for (int i = 0; i < 4; ++i) one.push_back(a.Allocate());
  for (int i = 0; i < 4; ++i) two.push_back(a.Allocate());
  ASSERT_EQ(2u, a.CountChunks());

  // The only entirely free chunk stays while no other free blocks exist.
  for (void* p : two) a.Free(p);
  EXPECT_EQ(2u, a.CountChunks());
  EXPECT_EQ(4u, a.CountFreeBlocks());

  // Emptying the first chunk too: with the second chunk's four free blocks elsewhere
  // the first chunk goes back to the parent.
  for (void* p : one) a.Free(p);
  EXPECT_EQ(1u, a.CountChunks());
  EXPECT_EQ(4u, a.CountFreeBlocks());
  EXPECT_EQ(0u, parent.live.count(one[0]));
  EXPECT_EQ(1u, parent.live.count(two[0]));

  // ReleaseFreeChunks gives back every entirely free chunk.
  a.ReleaseFreeChunks();
  EXPECT_EQ(0u, a.CountChunks());
  EXPECT_EQ(0u, a.CountFreeBlocks());
  EXPECT_TRUE(parent.live.empty());
  EXPECT_NE(nullptr, a.Allocate());  // and it still serves afterwards
  a.Destroy();
  EXPECT_TRUE(parent.live.empty());
}

TEST(FixedAllocator, ReleasingAForeignBlockPanics) {
  TestParentAllocator parent;
  TLFixedAllocator a(&parent, 16, 64, 16);
  void* p = a.Allocate();
  int outside = 0;
  EXPECT_EQ("failed to find chunk to deallocate.", PanicText([&] { a.Free(&outside); }));
  EXPECT_EQ("failed to find chunk to deallocate.", PanicText([&] { a.Free(static_cast<char*>(p) + 64); }));
  a.Free(nullptr);
  a.Free(p);
  a.Destroy();
}

TEST(FixedAllocator, ParentFailureGivesNull) {
  TestParentAllocator parent;
  parent.failAfter = 0;
  TLFixedAllocator a(&parent, 16, 64, 16);
  EXPECT_EQ(nullptr, a.Allocate());
  EXPECT_EQ(0u, a.CountChunks());
}

TEST(FixedAllocator, SwapExchangesEverything) {
  TestParentAllocator parent;
  TLFixedAllocator a(&parent, 16, 64, 16);
  TLFixedAllocator b(&parent, 40, 400, 8);
  void* pa = a.Allocate();
  a.Swap(b);
  EXPECT_EQ(40u, a.GetBlockSize());
  EXPECT_EQ(0u, a.CountChunks());
  EXPECT_EQ(16u, b.GetBlockSize());
  EXPECT_EQ(1u, b.CountChunks());
  void* pb = b.Allocate();
  EXPECT_EQ(static_cast<char*>(pa) + 16, pb);
  void* pa2 = a.Allocate();
  EXPECT_NE(nullptr, pa2);
  b.Free(pa);
  b.Free(pb);
  a.Free(pa2);
  a.Destroy();
  b.Destroy();
  EXPECT_TRUE(parent.live.empty());
}

// Random allocations and frees, fixed seed: blocks are distinct and aligned, the chunk
// tree stays sound, and the free count matches chunks times blocks minus live blocks.
TEST(FixedAllocator, RandomizedRunKeepsItsAccounting) {
  for (tl_uint32 alignment : {4u, 64u}) {
    TestParentAllocator parent(1 << 22);
    TLFixedAllocator a(&parent, 20, 512, alignment);
    std::mt19937 rng(alignment);
    std::vector<void*> live;
    std::set<void*> seen;
    for (int step = 0; step < 20000; ++step) {
      if (rng() % 100 < 52 || live.empty()) {
        void* p = a.Allocate();
        ASSERT_NE(nullptr, p);
        ASSERT_EQ(0u, FixedAddr(p) % alignment);
        ASSERT_TRUE(seen.insert(p).second) << "block handed out twice";
        live.push_back(p);
      } else {
        size_t i = rng() % live.size();
        a.Free(live[i]);
        seen.erase(live[i]);
        live[i] = live.back();
        live.pop_back();
      }
      if (step % 97 == 0) {
        ASSERT_EQ(a.CountChunks() * a.GetBlocksPerChunk() - live.size(), a.CountFreeBlocks());
        ASSERT_EQ(a.CountChunks(), parent.live.size());
        std::vector<TLFixedAllocator::ChunkTrailer*> chunks;
        ASSERT_EQ("", CheckRbTree(TLFixedAllocator::TreeTraits(), a.TreeRoot(), &chunks));
        ASSERT_EQ(a.CountChunks(), chunks.size());
      }
    }
    for (void* p : live) a.Free(p);
    EXPECT_LE(a.CountChunks(), 1u);  // at most the last entirely free chunk stays
    a.Destroy();
    EXPECT_TRUE(parent.live.empty());
  }
}

TEST(SmallObjectAllocator, GlobalConfigurationPools) {
  TestParentAllocator parent;
  SmallObjects a(&parent, 4096, 128, 8, 16);
  ASSERT_EQ(8u, a.GetPoolCount());
  const tl_uint32 sizes[8] = {128, 112, 96, 80, 64, 48, 32, 16};
  const tl_uint32 aligns[8] = {128, 16, 32, 16, 64, 16, 32, 16};
  for (tl_uint32 i = 0; i < 8; ++i) {
    EXPECT_EQ(sizes[i], a.GetPool(i).GetBlockSize());
    EXPECT_EQ(aligns[i], a.GetPool(i).GetAlignment());
  }
  for (tl_size size = 1; size <= 16; ++size) EXPECT_EQ(&a.GetPool(7), a.FindPool(size, 4)) << size;
  EXPECT_EQ(&a.GetPool(6), a.FindPool(17, 4));
  EXPECT_EQ(&a.GetPool(0), a.FindPool(113, 4));
  EXPECT_EQ(nullptr, a.FindPool(129, 4));
  EXPECT_EQ(&a.GetPool(4), a.FindPool(40, 64));
}

TEST(SmallObjectAllocator, RequestsGoToTheirPoolsOrTheParent) {
  TestParentAllocator parent;
  size_t before = parent.live.size();
  {
    SmallObjects a(&parent, 4096, 128, 8, 16);
    EXPECT_EQ(before + 1, parent.live.size());  // the pool array
    void* p1 = a.Allocate(1);
    void* p16 = a.Allocate(16);
    EXPECT_EQ(1u, a.GetPool(7).CountChunks());
    EXPECT_EQ(static_cast<char*>(p1) + 16, p16);
    void* p17 = a.Allocate(17);
    EXPECT_EQ(1u, a.GetPool(6).CountChunks());
    EXPECT_EQ(0u, FixedAddr(p17) % 32);
    void* p40 = a.AllocateAligned(40, 64);
    EXPECT_EQ(1u, a.GetPool(4).CountChunks());
    EXPECT_EQ(0u, FixedAddr(p40) % 64);
    size_t chunks = parent.live.size();
    void* big = a.Allocate(129);
    EXPECT_EQ(chunks + 1, parent.live.size());
    EXPECT_EQ(1u, parent.live.count(big));
    EXPECT_EQ(a.GetFallbackHeap(), &parent);

    EXPECT_EQ("align size is invalid.", PanicText([&] { a.AllocateAligned(8, 3); }));
    EXPECT_EQ("Block size must be bigger than 0.", PanicText([&] { a.Allocate(0); }));
    EXPECT_EQ("failed to find chunk to deallocate.", PanicText([&] { a.Free(big, 16); }));

    a.Free(big, 129);
    EXPECT_EQ(0u, parent.live.count(big));
    a.Free(p1, 1);
    a.Free(p16, 16);
    a.Free(p17, 17);
    a.Free(p40, 40, 64);
    a.Free(nullptr, 8);
    a.ReleaseFreeChunks();
    EXPECT_EQ(before + 1, parent.live.size());
    a.Allocate(100);  // left for the destructor to give back
  }
  EXPECT_EQ(before, parent.live.size());
}

// Through the (4096, 128, 8, 16) configuration: 16-byte blocks, 256 to a chunk. An
// emptied chunk stays until another chunk's worth of free blocks exists elsewhere.
// A size near the top of tl_size wraps around when rounded up to its alignment; such a
// request is the parent's (which refuses it), never a small pool's.
struct RecordingParent : TestParentAllocator {
  tl_size lastRequest = 0;
  void* AllocateAligned(tl_size size, tl_size alignment) override {
    lastRequest = size;
    return TestParentAllocator::AllocateAligned(size, alignment);
  }
};
template <class Allocator>
void ExpectHugeRequestsGoToTheParent() {
  const struct {
    tl_size size, alignment;
  } cases[] = {{~tl_size(0), 4}, {~tl_size(0) - 1, 4}, {~tl_size(0) - 62, 64}, {~tl_size(0) - 14, 16}};
  RecordingParent parent;
  Allocator a(&parent, 4096, 128, 8, 16);
  for (const auto& c : cases) {
    EXPECT_EQ(nullptr, a.FindPool(c.size, c.alignment)) << c.size << " " << c.alignment;
    parent.lastRequest = 0;
    EXPECT_EQ(nullptr, a.AllocateAligned(c.size, c.alignment)) << c.size << " " << c.alignment;
    EXPECT_EQ(c.size, parent.lastRequest) << c.size << " " << c.alignment;
  }
  for (tl_uint32 i = 0; i < a.GetPoolCount(); ++i) EXPECT_EQ(0u, a.GetPool(i).CountChunks()) << i;
}
TEST(SmallObjectAllocator, SizesThatWrapWhenRoundedGoToTheParent) {
  ExpectHugeRequestsGoToTheParent<SmallObjects>();
  ExpectHugeRequestsGoToTheParent<TLKR::TLSmallObjectAllocator<TLKR::TLMultiThreadingPolicy>>();
}

TEST(SmallObjectAllocator, ChunksGoBackByTheReleaseRule) {
  TestParentAllocator parent;
  SmallObjects a(&parent, 4096, 128, 8, 16);
  TLFixedAllocator& pool = a.GetPool(7);
  ASSERT_EQ(256u, pool.GetBlocksPerChunk());
  std::vector<void*> blocks;
  for (int i = 0; i < 512; ++i) blocks.push_back(a.Allocate(16));
  ASSERT_EQ(2u, pool.CountChunks());
  size_t held = parent.live.size();
  for (int i = 0; i < 256; ++i) a.Free(blocks[i], 16);
  EXPECT_EQ(2u, pool.CountChunks());  // 256 free blocks: not yet two chunks' worth
  EXPECT_EQ(held, parent.live.size());
  for (int i = 256; i < 512; ++i) a.Free(blocks[i], 16);
  EXPECT_EQ(1u, pool.CountChunks());  // the second emptied chunk went back
  EXPECT_EQ(held - 1, parent.live.size());
  EXPECT_EQ(256u, pool.CountFreeBlocks());
}

TEST(SmallObjectAllocator, StepRules) {
  TestParentAllocator parent;
  struct Case {
    tl_uint32 max, min, step, pools;
  } cases[] = {{64, 64, 0, 1}, {84, 4, 4, 21}, {128, 8, 24, 8}, {128, 1, 2, 32}, {136, 136, 1, 1}};
  for (const Case& c : cases) {
    SmallObjects a(&parent, 8192, c.max, c.min, c.step);
    EXPECT_EQ(c.pools, a.GetPoolCount()) << c.max << " " << c.min << " " << c.step;
    EXPECT_EQ(c.max, a.GetPool(0).GetBlockSize());
  }
}

// The global instance: built before main, on static heap 14, with the pools of the
// (4096, 128, 8, 16) configuration.
TEST(SmallObjectAllocator, GlobalInstance) {
  TLKR::TLGlobalSmallObjectAllocator* g = TLGetGlobalSmallObjectAllocator();
  ASSERT_NE(nullptr, g);
  EXPECT_EQ(g, TLGetGlobalSmallObjectAllocator());
  EXPECT_EQ(TLKR::TLGameHeap14::GetAllocator(), g->GetFallbackHeap());
  EXPECT_EQ(14, g->GetFallbackHeap()->GetHeapId());
  EXPECT_TRUE(TLKR::TLGameHeap14::Exists());
  ASSERT_EQ(8u, g->GetPoolCount());
  EXPECT_EQ(16u, g->GetPool(7).GetBlockSize());
  EXPECT_EQ(128u, g->GetPool(0).GetBlockSize());
  void* p = g->Allocate(12);
  EXPECT_NE(nullptr, p);
  void* big = g->Allocate(129);  // from the parent
  EXPECT_EQ(TLKR::TLGameHeap14::GetAllocator(), TLFindHeapOfBuffer(big));
  EXPECT_EQ("failed to find chunk to deallocate.", PanicText([&] {
              int local;
              g->Free(&local, 12);
            }));
  g->Free(p, 12);
  g->Free(big, 129);
}

// Several threads allocate and free through the global instance at once; every block
// keeps the bytes its thread wrote.
TEST(SmallObjectAllocator, GlobalInstanceServesManyThreads) {
  TLKR::TLGlobalSmallObjectAllocator* g = TLGetGlobalSmallObjectAllocator();
  std::vector<int> errors(4, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([g, t, &errors] {
      std::mt19937 rng(100 + t);
      struct Live {
        unsigned char* p;
        size_t size;
      };
      std::vector<Live> live;
      for (int step = 0; step < 20000; ++step) {
        if (rng() % 2 == 0 || live.empty()) {
          size_t size = 1 + rng() % 160;
          unsigned char* p = static_cast<unsigned char*>(g->Allocate(size));
          if (!p) {
            ++errors[t];
            continue;
          }
          std::memset(p, t + 1, size);
          live.push_back({p, size});
        } else {
          size_t i = rng() % live.size();
          for (size_t k = 0; k < live[i].size; ++k) {
            if (live[i].p[k] != t + 1) ++errors[t];
          }
          g->Free(live[i].p, live[i].size);
          live[i] = live.back();
          live.pop_back();
        }
      }
      for (const Live& l : live) g->Free(l.p, l.size);
    });
  }
  for (auto& th : threads) th.join();
  for (int t = 0; t < 4; ++t) EXPECT_EQ(0, errors[t]) << "thread " << t;
}

}  // namespace
