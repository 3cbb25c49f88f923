/*
 * Runs a TLSegregatedBiHeap over memory mapped without write permission, so a store by the heap
 * into its own range would crash the test. The heap therefore has to keep its records elsewhere,
 * in descriptors taken in chunks from a parent allocator. The tests allocate from the low end and
 * the high end, then compare a walk of the blocks with the addresses, sizes and descriptor counts
 * worked out by hand. In each test the parent and the range are declared before the heap, so they
 * outlive it.
 */
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "ClassLibrary/Core/Kernel/Memory/TLAllocator.h"
#include "ClassLibrary/Core/Kernel/Heap/TLSegregatedBiHeap.h"
#include "ClassLibrary/Core/Kernel/tests/TestParentAllocator.h"
#include "ClassLibrary/Core/System/TLPanic.h"
#include "ClassLibrary/Core/tests/TestSupport.h"

using TLKR::TLHeapBlockInfo;
using TLKR::TLSegregatedBiHeap;

namespace {

std::uintptr_t SegAddr(const void* p) { return reinterpret_cast<std::uintptr_t>(p); }

using gwtest::PanicText;

// A range the heap may read but never write: any store faults.
struct ReadOnlyRange {
  // The mapping starts on a page boundary, and the tests count on that: range.data is a multiple
  // of 16 and of 256, so expected offsets can be written as plain numbers.
  explicit ReadOnlyRange(size_t size) : size(size) {
    data = static_cast<unsigned char*>(mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
  }
  ~ReadOnlyRange() { munmap(data, size); }
  unsigned char* data;
  size_t size;
};

struct SegBlock {
  unsigned char* address;
  unsigned size;
  bool free;
};

// A fresh info starts the walk and each call moves it to the next block. Blocks come in address
// order, so the tests can index the result from the bottom of the range.
std::vector<SegBlock> Walk(const TLSegregatedBiHeap& heap) {
  std::vector<SegBlock> blocks;
  TLHeapBlockInfo info;
  while (heap.WalkBlocks(&info)) {
    blocks.push_back({static_cast<unsigned char*>(info.dataAddress), info.size, info.isFree != 0});
  }
  return blocks;
}

TEST(SegregatedBiHeap, SetupDescribesTheWholeRange) {
  TestParentAllocator parent;
  ReadOnlyRange range(1 << 16);
  TLSegregatedBiHeap heap;
  EXPECT_FALSE(heap.IsSetUp());
  EXPECT_TRUE(heap.CheckHeap());
  // 24 is not a power of two. The refused call leaves the heap unset, so the next Setup on the
  // same object can succeed.
  EXPECT_EQ("Align must be 2^n size", PanicText([&] { heap.Setup(&parent, range.data, range.size, 24); }));
  ASSERT_TRUE(heap.Setup(&parent, range.data + 3, range.size - 3, 0));  // alignment 0 is 1
  EXPECT_EQ(1u, heap.GetDefaultAlignment());
  // With alignment 1 the odd start costs nothing: 65536 - 3 = 65533 bytes are free.
  EXPECT_EQ(range.size - 3, heap.GetFreeBytes());
  EXPECT_EQ(range.size - 3, heap.GetLargestFreeBlock());
  EXPECT_EQ(0u, heap.CountBlocksInUse());
  std::vector<SegBlock> blocks = Walk(heap);
  ASSERT_EQ(1u, blocks.size());
  EXPECT_EQ(range.data + 3, blocks[0].address);
  EXPECT_TRUE(blocks[0].free);
  EXPECT_TRUE(heap.CheckHeap());

  // A parent without memory makes the set-up fail and leaves nothing behind.
  TestParentAllocator empty;
  empty.failAfter = 0;
  TLSegregatedBiHeap other;
  EXPECT_FALSE(other.Setup(&empty, range.data, range.size, 16));
  EXPECT_FALSE(other.IsSetUp());
  // The constructor has no result to return, so the failure that Setup reports as false becomes a
  // panic here.
  EXPECT_EQ("TLSegregatedBiHeap initialization failed inside constructor.",
            PanicText([&] { TLSegregatedBiHeap h(&empty, range.data, range.size, 16); }));
}

TEST(SegregatedBiHeap, FrontAndBackPlacement) {
  TestParentAllocator parent;
  ReadOnlyRange range(1 << 16);
  TLSegregatedBiHeap heap(&parent, range.data, range.size, 16);
  unsigned char* end = range.data + range.size;
  unsigned char* a = static_cast<unsigned char*>(heap.Allocate(100));
  EXPECT_EQ(range.data, a);
  unsigned char* b = static_cast<unsigned char*>(heap.Allocate(100));
  EXPECT_EQ(range.data + 112, b);  // the default alignment of 16 rounds the start up
  EXPECT_EQ(100u, heap.GetBlockSize(a));  // the 12 bytes between stay a free block
  unsigned char* top = static_cast<unsigned char*>(heap.BackAllocate(100));
  // At the top: the 16-aligned address below end - 100, the gap above it a free block.
  EXPECT_EQ(end - 112, top);
  // The size is the 100 bytes asked for; the padding is not added to the block.
  EXPECT_EQ(100u, heap.GetBlockSize(top));
  std::vector<SegBlock> blocks = Walk(heap);
  ASSERT_EQ(6u, blocks.size());  // a, 12 free bytes, b, the free middle, top, the gap above it
  EXPECT_TRUE(blocks[1].free);
  EXPECT_EQ(12u, blocks[1].size);
  EXPECT_TRUE(blocks[5].free);
  EXPECT_EQ(12u, blocks[5].size);
  // Only a, b and top count. The two 12-byte gaps and the middle are free blocks.
  EXPECT_EQ(3u, heap.CountBlocksInUse());
  EXPECT_TRUE(heap.IsValidBlock(top));
  // An address inside a block is not enough; it must be the exact start.
  EXPECT_FALSE(heap.IsValidBlock(top + 16));
  // An address outside the range gives size 0 here, whereas Free panics on one.
  EXPECT_EQ(0u, heap.GetBlockSize(end + 16));
  EXPECT_EQ(nullptr, heap.VerifyBlock(a));
  EXPECT_EQ(nullptr, heap.Allocate(range.size));
  // 48 is not a power of two. An allocation answers that with null, where Setup panics.
  EXPECT_EQ(nullptr, heap.AllocateAligned(16, 48));
  EXPECT_TRUE(heap.CheckHeap());
}

TEST(SegregatedBiHeap, AlignedFrontAllocationLeavesAFreeLeadBlock) {
  TestParentAllocator parent;
  ReadOnlyRange range(1 << 16);
  TLSegregatedBiHeap heap(&parent, range.data + 1, range.size - 1, 1);  // starts at an odd address
  unsigned char* p = static_cast<unsigned char*>(heap.AllocateAligned(64, 256));
  ASSERT_NE(nullptr, p);
  EXPECT_EQ(0u, SegAddr(p) % 256);
  std::vector<SegBlock> blocks = Walk(heap);
  ASSERT_EQ(3u, blocks.size());
  EXPECT_EQ(range.data + 1, blocks[0].address);
  EXPECT_TRUE(blocks[0].free);
  // The first multiple of 256 above range.data + 1 is range.data + 256, which leaves 255 bytes
  // below the block.
  EXPECT_EQ(255u, blocks[0].size);
  EXPECT_FALSE(blocks[1].free);
  EXPECT_EQ(64u, blocks[1].size);
  heap.Free(p);
  // The freed block joins both the 255-byte lead and the free rest, so a single block remains.
  EXPECT_EQ(1u, Walk(heap).size());
}

TEST(SegregatedBiHeap, FreeingMergesNeighboursAndReturnsDescriptors) {
  TestParentAllocator parent;
  ReadOnlyRange range(1 << 16);
  TLSegregatedBiHeap heap(&parent, range.data, range.size, 16);
  void* a = heap.Allocate(64);
  void* b = heap.Allocate(64);
  void* c = heap.Allocate(64);
  // 64 is a multiple of 16, so no gaps arise: a, b, c and the free rest.
  ASSERT_EQ(4u, Walk(heap).size());
  unsigned freeDescriptors = heap.GetDescriptorPool().CountFreeBlocks();
  // The block above is still in use and nothing lies below, so this release merges nothing and
  // returns no descriptor.
  heap.Free(a);
  heap.Free(c);  // merges with the free rest above
  EXPECT_EQ(3u, Walk(heap).size());
  unsigned before = heap.GetDescriptorPool().CountFreeBlocks();
  heap.Free(b);  // the middle one: one free block, two descriptors back
  std::vector<SegBlock> blocks = Walk(heap);
  ASSERT_EQ(1u, blocks.size());
  EXPECT_EQ(range.size, blocks[0].size);
  EXPECT_EQ(before + 2, heap.GetDescriptorPool().CountFreeBlocks());
  // Freeing a gave back 0 descriptors, c gave 1 and b gave 2, which takes four blocks down to one.
  EXPECT_EQ(freeDescriptors + 3, heap.GetDescriptorPool().CountFreeBlocks());
  EXPECT_TRUE(heap.CheckHeap());
}

// A block remembers which end it came from, and only the matching release accepts it. A refused
// release changes nothing: both blocks are still freed properly further down.
TEST(SegregatedBiHeap, ReleasesAreCheckedAgainstTheirEnd) {
  TestParentAllocator parent;
  ReadOnlyRange range(1 << 16);
  TLSegregatedBiHeap heap(&parent, range.data, range.size, 16);
  void* front = heap.Allocate(32);
  void* back = heap.BackAllocate(32);
  EXPECT_EQ(
      "Requested block not marked as allocated. Check and see if you called Free() twice, or called against "
      "BackAlloc()ed block.",
      PanicText([&] { heap.Free(back); }));
  EXPECT_EQ(
      "Requested block not marked as allocated. Check and see if you called BackFree() twice, or called against "
      "Alloc()ed block.",
      PanicText([&] { heap.BackFree(front); }));
  // One past the end is the first address refused as foreign, because the end itself can be the
  // address of a zero-byte block.
  EXPECT_EQ("Tried to free block where not taken from this heap.",
            PanicText([&] { heap.Free(range.data + range.size + 1); }));
  EXPECT_EQ("Tried to free block where not taken from this heap.", PanicText([&] { heap.BackFree(range.data - 1); }));
  heap.Free(nullptr);
  heap.Free(front);
  heap.BackFree(back);
  EXPECT_EQ(
      "Requested block not marked as allocated. Check and see if you called Free() twice, or called against "
      "BackAlloc()ed block.",
      PanicText([&] { heap.Free(front); }));
  EXPECT_EQ(range.size, heap.GetFreeBytes());
}

TEST(SegregatedBiHeap, TerminateGivesEveryDescriptorChunkBack) {
  TestParentAllocator parent;
  ReadOnlyRange range(1 << 20);
  TLSegregatedBiHeap heap(&parent, range.data, range.size, 16);
  for (int i = 0; i < 600; ++i) ASSERT_NE(nullptr, i % 2 ? heap.Allocate(16) : heap.BackAllocate(24));
  // Each 24-byte back block also leaves an 8-byte gap that needs its own descriptor, so the number
  // of chunks is checked as a lower bound.
  EXPECT_GE(parent.live.size(), 3u);  // 600 descriptors need three chunks of 204
  EXPECT_EQ(TLSegregatedBiHeap::kDescriptorsPerChunk, heap.GetDescriptorPool().GetBlocksPerChunk());
  // Terminate succeeds although 600 blocks are still allocated; they do not have to be freed
  // first.
  EXPECT_TRUE(heap.Terminate());
  EXPECT_TRUE(parent.live.empty());
  EXPECT_FALSE(heap.IsSetUp());
  EXPECT_EQ(0u, heap.GetDefaultAlignment());
  EXPECT_TRUE(heap.CheckHeap());
  EXPECT_EQ(nullptr, heap.Allocate(16));
}

// A zero-byte block can sit at the very end of the range; it is still released.
TEST(SegregatedBiHeap, AZeroByteBlockAtTheEndCanBeFreed) {
  TestParentAllocator parent;
  ReadOnlyRange range(4096);
  TLSegregatedBiHeap heap(&parent, range.data, range.size, 1);
  void* low = heap.Allocate(8);
  // From an unaligned free block of exactly the size: a free lead below, and a
  // zero-byte free tail at the end of the range.
  void* all = heap.AllocateAligned(4096 - 16, 16);
  // The 8 bytes of low end at offset 8, which rounds up to 16, and 16 + 4080 = 4096 reaches the
  // end exactly.
  ASSERT_EQ(range.data + 16, all);
  void* empty = heap.BackAllocate(0);
  // The address is one past the last byte of the range, yet both IsValidBlock and BackFree have to
  // accept it.
  ASSERT_EQ(range.data + range.size, empty);
  EXPECT_EQ(0u, heap.GetBlockSize(empty));
  EXPECT_TRUE(heap.IsValidBlock(empty));
  heap.BackFree(empty);
  heap.Free(all);
  heap.Free(low);
  // The zero-byte pieces must merge away too, or the walk would show more than one block.
  EXPECT_EQ(1u, Walk(heap).size());
  EXPECT_TRUE(heap.CheckHeap());
}

// Splitting a free block needs a descriptor for the remainder. When none can be had, the
// allocation still succeeds by handing out the free block unsplit.
TEST(SegregatedBiHeap, WithoutDescriptorsBlocksAreTakenWhole) {
  TestParentAllocator parent;
  ReadOnlyRange range(1 << 16);
  TLSegregatedBiHeap heap(&parent, range.data, range.size, 16);
  // Use up the first descriptor chunk, then let the parent refuse more.
  std::vector<void*> blocks;
  while (heap.GetDescriptorPool().CountFreeBlocks() > 0 || blocks.empty()) blocks.push_back(heap.Allocate(16));
  // The pool is empty at this point, so the next split would need a new chunk, which the parent
  // now refuses.
  parent.failAfter = 0;
  unsigned freeBytes = heap.GetFreeBytes();
  void* whole = heap.Allocate(16);
  ASSERT_NE(nullptr, whole);
  // The caller asked for 16 bytes and owns all that was left.
  EXPECT_EQ(freeBytes, heap.GetBlockSize(whole));
  EXPECT_EQ(0u, heap.GetFreeBytes());
  EXPECT_TRUE(heap.CheckHeap());
}

// Random front and back requests with random alignments, freed at their own end in
// random order (fixed seeds), over a read-only range: the check holds after every
// step, blocks never overlap, and free bytes plus allocated sizes cover the range.
TEST(SegregatedBiHeap, RandomizedRunKeepsItsAccounting) {
  for (unsigned seed : {5u, 6u}) {
    TestParentAllocator parent(1 << 22);
    ReadOnlyRange range(1 << 20);
    TLSegregatedBiHeap heap(&parent, range.data, range.size, 8);
    std::mt19937 rng(seed);
    struct Live {
      unsigned char* p;
      size_t size;
      bool back;
    };
    std::vector<Live> live;
    for (int step = 0; step < 4000; ++step) {
      if (rng() % 100 < 55 || live.empty()) {
        // Sizes run from 0 to 2999, so zero-byte blocks are part of the run; alignments run from 1
        // to 512.
        size_t size = rng() % 3000;
        size_t alignment = size_t(1) << (rng() % 10);
        bool back = rng() % 2;
        void* p = back ? heap.BackAllocateAligned(size, alignment) : heap.AllocateAligned(size, alignment);
        // A full range may refuse a request. That is no failure, and the step ends without the
        // checks below.
        if (!p) continue;
        // The heap's default alignment of 8 is a floor: a request for 2 still gets 8.
        ASSERT_EQ(0u, SegAddr(p) % (alignment < 8 ? 8 : alignment));
        ASSERT_GE(heap.GetBlockSize(p), size);
        live.push_back({static_cast<unsigned char*>(p), size, back});
      } else {
        size_t i = rng() % live.size();
        // The end has to be remembered for each block, because a release at the wrong end panics.
        if (live[i].back) {
          heap.BackFree(live[i].p);
        } else {
          heap.Free(live[i].p);
        }
        // The last entry fills the hole, which is cheap and harmless since the order of live does
        // not matter.
        live[i] = live.back();
        live.pop_back();
      }
      ASSERT_TRUE(heap.CheckHeap()) << "seed " << seed << " step " << step;
      ASSERT_EQ(live.size(), heap.CountBlocksInUse());
      // Blocks tile the range; free bytes plus the blocks in use cover it exactly.
      std::vector<SegBlock> blocks = Walk(heap);
      size_t used = 0, usedBlocks = 0;
      for (const SegBlock& blk : blocks) {
        if (!blk.free) {
          used += blk.size;
          ++usedBlocks;
        }
      }
      ASSERT_EQ(live.size(), usedBlocks);
      // The sum is exact because no headers lie inside the range: gaps count as free and blocks
      // count at their own size.
      ASSERT_EQ(range.size, heap.GetFreeBytes() + used) << "seed " << seed << " step " << step;
      ASSERT_EQ(range.data, blocks.front().address);
      ASSERT_EQ(range.data + range.size, blocks.back().address + blocks.back().size);
      for (size_t k = 1; k < blocks.size(); ++k) {
        ASSERT_EQ(blocks[k - 1].address + blocks[k - 1].size, blocks[k].address);
        // Two free neighbours should have been merged. Pairs with a zero-byte block are let
        // through, since such a block can remain beside another free one.
        ASSERT_FALSE(blocks[k - 1].free && blocks[k].free && blocks[k - 1].size && blocks[k].size)
            << "two free blocks side by side";
      }
    }
    for (const Live& l : live) {
      if (l.back) {
        heap.BackFree(l.p);
      } else {
        heap.Free(l.p);
      }
    }
    EXPECT_EQ(1u, Walk(heap).size());
    // Called by hand so that the parent can be checked while it still exists.
    heap.Terminate();
    EXPECT_TRUE(parent.live.empty());
  }
}

}  // namespace
