// Long randomized sequences of allocations, releases and reallocations at both ends,
// with fixed seeds. Every live block carries a byte pattern of its own, checked
// before it is released or moved.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <thread>
#include <vector>

#include "ClassLibrary/Core/Kernel/Heap/TLBiHeap.h"
#include "ClassLibrary/Core/Kernel/Heap/TLRegularHeap.h"
#include "ClassLibrary/Core/Kernel/tests/HeapFixtures.h"

namespace {

typedef testheap::Holder<TLKR::TLDefaultHeapStrategy<TLKR::TLRegularHeap, TLKR::TLMultiThreadingPolicy>> RegularHolder;
typedef testheap::Holder<TLKR::TLBiHeapStrategy<TLKR::TLBiHeap, TLKR::TLMultiThreadingPolicy>> BiHolder;

struct Live {
  unsigned char* p;
  tl_size size;
  tl_size alignment;
  unsigned char tag;
  bool back;
};

bool Intact(const Live& b) {
  for (tl_size i = 0; i < b.size; ++i)
    if (b.p[i] != static_cast<unsigned char>(b.tag + i)) return false;
  return true;
}
void Stamp(Live& b, unsigned char tag) {
  b.tag = tag;
  for (tl_size i = 0; i < b.size; ++i) b.p[i] = static_cast<unsigned char>(tag + i);
}

template <class Holder>
void Exercise(Holder& h, unsigned seed, int steps) {
  TLKR::TLAllocator& a = h.allocator;
  auto& heap = h.strategy.GetHeap();
  std::mt19937 rng(seed);
  std::vector<Live> live;
  const tl_size alignments[] = {0, 16, 16, 32, 64, 128, 512, 1024, 4096};
  auto check = [&](int step) {
    ASSERT_TRUE(heap.CheckStructure()) << "seed " << seed << " step " << step;
    tl_uint64 freeSpans = 0, usedSpans = 0, usedBlocks = 0;
    TLKR::TLHeapBlockInfo info;
    while (a.WalkBlocks(&info)) {
      (info.isFree ? freeSpans : usedSpans) += info.size;
      usedBlocks += info.isFree ? 0 : 1;
    }
    ASSERT_EQ(freeSpans, a.GetFreeBytes()) << "seed " << seed << " step " << step;
    ASSERT_EQ(freeSpans + usedSpans, a.GetSize());
    ASSERT_EQ(live.size(), usedBlocks);
    ASSERT_EQ(live.size(), a.CountBlocksInUse());
    for (const Live& b : live) {
      ASSERT_TRUE(Intact(b)) << "seed " << seed << " step " << step;
      ASSERT_EQ(nullptr, a.VerifyBlock(b.p));
      ASSERT_TRUE(a.IsValidBlock(b.p));
    }
  };
  for (int step = 0; step < steps; ++step) {
    const int op = rng() % 10;
    if (op < 5 || live.empty()) {
      Live b{};
      b.size = (rng() % 4 == 0) ? 1 + rng() % 4096 : 1 + rng() % 256;
      b.alignment = alignments[rng() % 9];
      b.back = rng() % 2;
      void* p = b.back ? (b.alignment ? a.BackAllocateAligned(b.size, b.alignment) : a.BackAllocate(b.size))
                       : (b.alignment ? a.AllocateAligned(b.size, b.alignment) : a.Allocate(b.size));
      if (!p) continue;
      b.p = static_cast<unsigned char*>(p);
      if (b.alignment) {
        ASSERT_EQ(0u, reinterpret_cast<std::uintptr_t>(p) % b.alignment);
      }
      ASSERT_GE(a.GetBlockSize(p), b.size);
      Stamp(b, static_cast<unsigned char>(rng()));
      live.push_back(b);
    } else if (op < 8) {
      const size_t i = rng() % live.size();
      ASSERT_TRUE(Intact(live[i]));
      (live[i].back ? a.BackFree(live[i].p) : a.Free(live[i].p));
      live[i] = live.back();
      live.pop_back();
    } else {
      Live& b = live[rng() % live.size()];
      const tl_size size = 1 + rng() % 1024;
      void* p = b.back ? a.BackReallocate(b.p, size) : a.Reallocate(b.p, size);
      if (!p) {
        ASSERT_TRUE(Intact(b)) << "a failed reallocation keeps the old block";
        continue;
      }
      const tl_size kept = size < b.size ? size : b.size;
      for (tl_size k = 0; k < kept; ++k) ASSERT_EQ(static_cast<unsigned char>(b.tag + k), static_cast<unsigned char*>(p)[k]);
      b.p = static_cast<unsigned char*>(p);
      b.size = size;
      Stamp(b, static_cast<unsigned char>(rng()));
    }
    if (step % 97 == 0) check(step);
  }
  check(steps);
  for (const Live& b : live) a.Free(b.p);
  live.clear();
  check(steps + 1);
  ASSERT_EQ(1u, [&] {
    TLKR::TLHeapBlockInfo info;
    unsigned n = 0;
    while (a.WalkBlocks(&info)) ++n;
    return n;
  }()) << "everything merges back into one free block";
}

}  // namespace

TEST(HeapRandomized, RegularHeapKeepsItsStructure) {
  for (unsigned seed : {1u, 2u, 3u, 20260u}) {
    RegularHolder h(1 << 18, 4700);
    ASSERT_TRUE(h.ok);
    Exercise(h, seed, 6000);
  }
}

TEST(HeapRandomized, BiHeapKeepsItsStructure) {
  for (unsigned seed : {1u, 2u, 3u, 20260u}) {
    BiHolder h(1 << 18, 4701);
    ASSERT_TRUE(h.ok);
    Exercise(h, seed, 6000);
  }
}

TEST(HeapRandomized, ThreadsShareAMultiThreadedHeap) {
  RegularHolder h(1 << 20, 4702);
  ASSERT_TRUE(h.ok);
  auto worker = [&](unsigned seed) {
    std::mt19937 rng(seed);
    std::vector<unsigned char*> mine;
    for (int i = 0; i < 4000; ++i) {
      if (mine.empty() || rng() % 3) {
        const tl_size size = 1 + rng() % 300;
        unsigned char* p = static_cast<unsigned char*>(h.allocator.Allocate(size));
        if (!p) continue;
        p[0] = static_cast<unsigned char>(seed);
        mine.push_back(p);
      } else {
        const size_t k = rng() % mine.size();
        EXPECT_EQ(static_cast<unsigned char>(seed), mine[k][0]);
        h.allocator.Free(mine[k]);
        mine[k] = mine.back();
        mine.pop_back();
      }
    }
    for (unsigned char* p : mine) h.allocator.Free(p);
  };
  std::vector<std::thread> threads;
  for (unsigned t = 0; t < 4; ++t) threads.emplace_back(worker, 100 + t);
  for (std::thread& t : threads) t.join();
  EXPECT_TRUE(h.strategy.GetHeap().CheckStructure());
  EXPECT_EQ(0u, h.allocator.CountBlocksInUse());
  EXPECT_EQ(h.allocator.GetSize(), h.allocator.GetFreeBytes());
}
