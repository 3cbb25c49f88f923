/*
 * Checks the two-ended heap: where blocks land at either end, how alignment is met, which misuse
 * panics, and how freed neighbours merge. Each test puts a heap on a page-aligned arena, so
 * addresses can be worked out from its base. The recurring proof of correct merging is that, once
 * everything has been freed, the walk finds exactly one block.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "ClassLibrary/Core/Kernel/Heap/TLBiHeap.h"
#include "ClassLibrary/Core/System/TLPanic.h"
#include "ClassLibrary/Core/tests/TestSupport.h"

using TLKR::TLBiHeap;

namespace {

std::uintptr_t BiAddr(const void* p) { return reinterpret_cast<std::uintptr_t>(p); }

struct Arena {
  explicit Arena(tl_uint32 bytes) : storage(bytes + 4096) {
    // Rounds up to a multiple of 4096: storage at 0x12345 gives a base of 0x13000. The shift is at
    // most 4095, which the 4096 extra bytes cover. A copied Arena would keep the base of the first
    // one.
    base = reinterpret_cast<unsigned char*>((BiAddr(storage.data()) + 4095) & ~std::uintptr_t(4095));
  }
  std::vector<unsigned char> storage;
  unsigned char* base;
};

using gwtest::PanicText;

std::vector<TLKR::TLHeapBlockInfo> Blocks(TLBiHeap& heap) {
  std::vector<TLKR::TLHeapBlockInfo> out;
  // The same info is passed to each call and carries the position of the walk, so it must not be
  // reset inside the loop.
  TLKR::TLHeapBlockInfo info;
  while (heap.WalkBlocks(&info)) out.push_back(info);
  return out;
}

}  // namespace

TEST(BiHeap, FrontAndBackAllocationsOnAFreshHeap) {
  Arena arena(4096);
  TLBiHeap heap;
  ASSERT_TRUE(heap.Setup(arena.base, 4096));
  // Span 4096 - 16 (room for the terminator's 16 bytes); terminator at base + 4080.
  EXPECT_EQ(4080u, heap.GetSize());
  // The 4080-byte span less the 16-byte header of its single free block.
  EXPECT_EQ(4064u, heap.GetLargestFreeBlock());
  void* front = heap.Allocate(100);
  EXPECT_EQ(arena.base + 16, front) << "the first block's user pointer";
  void* back = heap.BackAllocate(100);
  ASSERT_TRUE(back);
  EXPECT_EQ(arena.base + 4080, static_cast<unsigned char*>(back) + 112) << "ends at the terminator";
  EXPECT_EQ(112u, heap.GetBlockSize(back));
  EXPECT_EQ(2u, heap.CountBlocksInUse());
  // Each request for 100 is rounded to 112 and gets a 16-byte header, 128 in all, which leaves
  // 3824.
  EXPECT_EQ(4080u - 128 - 128, heap.GetFreeBytes());
  EXPECT_TRUE(heap.CheckStructure());
  EXPECT_EQ("Heap already initialized", PanicText([&] { heap.Setup(arena.base, 4096); }));
  EXPECT_EQ("Heap already initialized", PanicText([&] { heap.SetupAligned(arena.base, 4096, 32); }));
  heap.Free(back);
  heap.Free(front);
  EXPECT_EQ(1u, Blocks(heap).size());
  EXPECT_EQ(4080u, heap.GetFreeBytes());
}

TEST(BiHeap, SetupChecksAndTooSmallBuffers) {
  Arena arena(256);
  TLBiHeap a;
  EXPECT_EQ("Alignment size must be 2^n", PanicText([&] { a.SetupAligned(arena.base, 256, 24); }));
  EXPECT_EQ("Align size must be 2^n", PanicText([&] { a.Initialize(arena.base, 256, 24); }));
  EXPECT_FALSE(a.Setup(arena.base + 1, 30)) << "one alignment unit after rounding leaves no room";
  EXPECT_FALSE(a.IsSetUp());
  // The refused attempts above left the heap unset, so the same object can still be set up.
  EXPECT_TRUE(a.SetupAligned(arena.base, 256, 4)) << "alignment raised to 16";
  EXPECT_EQ(16u, a.GetAlignment());
  EXPECT_TRUE(a.Terminate());
  EXPECT_FALSE(a.IsSetUp());
  EXPECT_EQ(nullptr, a.Allocate(16));
}

TEST(BiHeap, AlignedRequestsAtBothEnds) {
  Arena arena(8192);
  TLBiHeap heap;
  ASSERT_TRUE(heap.Setup(arena.base, 8192));
  void* f = heap.AllocateAligned(40, 256);
  void* b = heap.BackAllocateAligned(40, 256);
  ASSERT_TRUE(f && b);
  EXPECT_EQ(0u, BiAddr(f) % 256);
  EXPECT_EQ(0u, BiAddr(b) % 256);
  EXPECT_TRUE(heap.CheckStructure());
  // The front lead stays a free block in front of the aligned block.
  auto blocks = Blocks(heap);
  // The lowest possible data address is base + 16, which is no multiple of 256, so a free lead
  // comes first; then f, the free middle and b.
  ASSERT_GE(blocks.size(), 4u);
  EXPECT_EQ(1u, blocks[0].isFree);
  EXPECT_EQ(f, blocks[1].dataAddress);
  // 100 is no power of two. A request answers that with null, while the set-up functions panic.
  EXPECT_EQ(nullptr, heap.AllocateAligned(40, 100));
  heap.Free(f);
  heap.Free(b);
  EXPECT_EQ(1u, Blocks(heap).size());
  EXPECT_TRUE(heap.CheckStructure());
}

TEST(BiHeap, FreeInsertsInAddressOrderAndChecksTheBlock) {
  Arena arena(4096);
  TLBiHeap heap;
  ASSERT_TRUE(heap.Setup(arena.base, 4096));
  std::vector<void*> p;
  for (int i = 0; i < 6; ++i) p.push_back(heap.Allocate(32));
  // Free 1 and 4 (neighbours in use), then 3 between them: the list stays in address order.
  heap.Free(p[1]);
  heap.Free(p[4]);
  // Block 4 is free and directly above, so the two become one block that starts at 3.
  heap.Free(p[3]);
  EXPECT_TRUE(heap.CheckStructure());
  EXPECT_EQ("Given Memory block is incorrect or freeed already.", PanicText([&] { heap.Free(p[1]); }));
  EXPECT_EQ("Invalid memory block specified", PanicText([&] { heap.Free(p[4]); }))
      << "merged into its lower neighbour: the chain no longer points at it";
  int outside = 0;
  EXPECT_EQ("given memory block does not seem to belong here.", PanicText([&] { heap.Free(&outside); }));
  // This address lies inside the heap, within block 2, but no block starts there.
  EXPECT_EQ("Invalid memory block specified",
            PanicText([&] { heap.Free(static_cast<unsigned char*>(p[2]) + 16); }));
  // Freeing 0 joins it to 1, freeing 2 bridges the two free ranges, and freeing 5 joins the rest
  // to the free space behind it.
  for (int i : {0, 2, 5}) heap.Free(p[i]);
  EXPECT_EQ(1u, Blocks(heap).size());
  EXPECT_TRUE(heap.CheckStructure());
}

TEST(BiHeap, FillingFromBothEndsAndFreeingInAnyOrderRestoresOneBlock) {
  Arena arena(16384);
  TLBiHeap heap;
  ASSERT_TRUE(heap.Setup(arena.base, 16384));
  const tl_uint32 initial = heap.GetFreeBytes();
  std::vector<void*> p;
  for (int i = 0;; ++i) {
    // Front requests run from 32 to 128 bytes and back ones from 48 to 112. The first null ends
    // the loop, when the gap in the middle is too small for the next request.
    void* q = (i % 2) ? heap.BackAllocate(48 + i % 5 * 16) : heap.Allocate(32 + i % 7 * 16);
    if (!q) break;
    p.push_back(q);
  }
  EXPECT_GT(p.size(), 100u);
  EXPECT_LT(heap.GetFreeBytes(), 128u);
  // The fixed seed gives the same order on each run, so a failure can be repeated.
  std::shuffle(p.begin(), p.end(), std::mt19937(7));
  for (void* q : p) heap.Free(q);
  EXPECT_EQ(initial, heap.GetFreeBytes());
  EXPECT_EQ(1u, Blocks(heap).size());
  EXPECT_TRUE(heap.CheckStructure());
}
