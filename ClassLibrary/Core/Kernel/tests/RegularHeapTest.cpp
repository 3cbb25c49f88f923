#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "ClassLibrary/Core/Kernel/Heap/TLRegularHeap.h"
#include "ClassLibrary/Core/System/TLPanic.h"
#include "ClassLibrary/Core/tests/TestSupport.h"

using TLKR::TLRegularHeap;

namespace {

std::uintptr_t RegularAddr(const void* p) { return reinterpret_cast<std::uintptr_t>(p); }

// A buffer aligned to 4096 so that tests can reason about absolute alignments.
struct RegularArena {
  explicit RegularArena(tl_uint32 bytes) : storage(bytes + 4096) {
    std::uintptr_t a = (RegularAddr(storage.data()) + 4095) & ~std::uintptr_t(4095);
    base = reinterpret_cast<unsigned char*>(a);
  }
  std::vector<unsigned char> storage;
  unsigned char* base;
};

using gwtest::PanicText;

// Free spans found by walking the blocks.
struct HeapWalk {
  tl_uint32 freeSpans = 0, usedSpans = 0, freeBlocks = 0, usedBlocks = 0;
  std::vector<TLKR::TLHeapBlockInfo> blocks;
};
template <class Heap>
HeapWalk WalkAll(Heap& heap) {
  HeapWalk w;
  TLKR::TLHeapBlockInfo info;
  while (heap.WalkBlocks(&info)) {
    w.blocks.push_back(info);
    (info.isFree ? w.freeSpans : w.usedSpans) += info.size;
    ++(info.isFree ? w.freeBlocks : w.usedBlocks);
  }
  return w;
}

}  // namespace

TEST(RegularHeap, SetupLaysOutTableFirstBlockAndTerminator) {
  RegularArena arena(4096);
  TLRegularHeap heap;
  EXPECT_FALSE(heap.IsSetUp());
  ASSERT_TRUE(heap.Setup(arena.base, 4096));
  EXPECT_TRUE(heap.IsSetUp());
  EXPECT_FALSE(heap.Setup(arena.base, 4096)) << "a heap that is set up refuses a second set-up";
  // 4096 bytes: bitlength 13 - 5 + 1 = 9 lists (72 bytes), first block at 80,
  // area (4096 - 72 - 8) rounded down to 16 = 4016, terminator 16 bytes before its end.
  HeapWalk w = WalkAll(heap);
  ASSERT_EQ(1u, w.blocks.size());
  EXPECT_EQ(arena.base + 80, w.blocks[0].blockAddress);
  EXPECT_EQ(4000u, heap.GetSize());
  EXPECT_EQ(4000u, heap.GetFreeBytes());
  EXPECT_EQ(4000u - 16, heap.GetLargestFreeBlock());
  EXPECT_EQ(0u, heap.CountBlocksInUse());
  EXPECT_TRUE(heap.CheckStructure());
  EXPECT_TRUE(heap.Terminate());
  EXPECT_FALSE(heap.IsSetUp());
  EXPECT_EQ(nullptr, heap.Allocate(16));
}

TEST(RegularHeap, InitializeRefusesOrPanicsOnTooSmallBuffers) {
  RegularArena arena(256);
  struct Case {
    std::uintptr_t offset;
    tl_uint32 size;
    const char* panic;  // null: Initialize returns false
  };
  const Case cases[] = {
      {1, 3, "Heap size (3bytes) is too small."},  // no byte left after the 4-byte padding
      {0, 40, nullptr},                            // 32 usable bytes or fewer: refused
      {0, 100, nullptr},                           // table 16, first block at 16, area 80: fits
  };
  for (const Case& c : cases) {
    TLRegularHeap heap;
    void* buffer = arena.base + c.offset;
    if (c.panic) {
      EXPECT_EQ(c.panic, PanicText([&] { heap.Initialize(buffer, c.size, 16); })) << c.size;
    } else {
      EXPECT_EQ(c.size >= 100, heap.Initialize(buffer, c.size, 16)) << c.size;
    }
  }
  TLRegularHeap heap;
  EXPECT_EQ("Align must be 2^n size", PanicText([&] { heap.Initialize(arena.base, 256, 48); }));
  EXPECT_FALSE(heap.SetupAligned(arena.base, 256, 48));
  EXPECT_EQ("Initialize() failed inside of constructor.", PanicText([&] { TLRegularHeap tiny(arena.base, 40); }));
}

TEST(RegularHeap, AllocationSplitsAndFreeMergesBothNeighbours) {
  RegularArena arena(4096);
  TLRegularHeap heap(arena.base, 4096);
  const tl_uint32 initialFree = heap.GetFreeBytes();
  void* a = heap.Allocate(20);
  void* b = heap.Allocate(100);
  void* c = heap.Allocate(1);
  ASSERT_TRUE(a && b && c);
  EXPECT_EQ(0u, RegularAddr(a) % 16);
  EXPECT_EQ(32u, heap.GetBlockSize(a));
  EXPECT_EQ(112u, heap.GetBlockSize(b));
  EXPECT_EQ(16u, heap.GetBlockSize(c));
  EXPECT_EQ(3u, heap.CountBlocksInUse());
  EXPECT_EQ(initialFree - (48 + 128 + 32), heap.GetFreeBytes());
  EXPECT_TRUE(heap.IsValidBlock(b));
  EXPECT_EQ(nullptr, heap.VerifyBlock(b));
  const unsigned char pattern[3] = {1, 2, 3};
  heap.FillBlock(b, pattern, 3);
  EXPECT_EQ(3, static_cast<unsigned char*>(b)[110]);
  EXPECT_EQ(1, static_cast<unsigned char*>(b)[111]);

  heap.Free(a);
  heap.Free(c);
  EXPECT_FALSE(heap.IsValidBlock(a)) << "a free block is not a valid block";
  heap.Free(b);  // between two free blocks: all three merge with the rest of the heap
  HeapWalk w = WalkAll(heap);
  EXPECT_EQ(1u, w.blocks.size());
  EXPECT_EQ(initialFree, heap.GetFreeBytes());
  EXPECT_TRUE(heap.CheckStructure());
}

// The lock-free size read a cached heap's free makes: a block in use answers its usable
// size, from the heap and from a kept copy of its set-up range alike, whatever its
// successor's header says; anything else answers 0 (and so goes to Free's own checks).
TEST(RegularHeap, TheHeldSizeReadsOnlyTheBlocksOwnHeader) {
  RegularArena arena(8192);
  TLRegularHeap heap;
  EXPECT_EQ(0u, TLRegularHeap::HeldBlockSize(heap.GetHeldRange(), arena.base + 256)) << "a heap not set up";
  ASSERT_TRUE(heap.Setup(arena.base, 8192));
  const TLRegularHeap::HeldRange range = heap.GetHeldRange();
  unsigned char* low = static_cast<unsigned char*>(heap.Allocate(40));
  unsigned char* middle = static_cast<unsigned char*>(heap.Allocate(100));
  unsigned char* high = static_cast<unsigned char*>(heap.Allocate(300));
  unsigned char* last = static_cast<unsigned char*>(heap.Allocate(20));
  ASSERT_TRUE(low && middle && high && last);
  std::memset(high, 0xFF, 300);
  // The header of the block after middle is being rewritten (its link back to middle
  // changed, as a neighbour's merge would leave it): middle's own answer stays.
  const tl_uint32 align = heap.GetAlignment();
  unsigned char* highHeader = high - align;
  std::uint32_t back;
  std::memcpy(&back, highHeader, 4);
  const std::uint32_t damaged = back + 16;
  std::memcpy(highHeader, &damaged, 4);
  EXPECT_EQ(heap.GetBlockSize(middle), heap.GetHeldBlockSize(middle));
  EXPECT_EQ(heap.GetBlockSize(middle), TLRegularHeap::HeldBlockSize(range, middle));
  std::memcpy(highHeader, &back, 4);
  // Released: low on its own, middle absorbed into low's free block.
  heap.Free(low);
  heap.Free(middle);
  const struct {
    const char* name;
    const void* pointer;
    tl_uint32 expected;
  } cases[] = {
      {"in use", high, heap.GetBlockSize(high)},
      {"the last block", last, heap.GetBlockSize(last)},
      {"released", low, 0},
      {"released into the block below", middle, 0},
      {"inside a block", high + 64, 0},
      {"below the blocks", arena.base, 0},
      {"past the heap", arena.base + 8192 + 64, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.expected, heap.GetHeldBlockSize(c.pointer));
    EXPECT_EQ(c.expected, TLRegularHeap::HeldBlockSize(range, c.pointer));
    EXPECT_EQ(0u, TLRegularHeap::HeldBlockSize(TLRegularHeap::HeldRange{}, c.pointer));
  }
  heap.Free(high);
  heap.Free(last);
  EXPECT_EQ(0u, heap.CountBlocksInUse());
}

TEST(RegularHeap, ReleaseErrorsPanicWithTheirTexts) {
  RegularArena arena(4096);
  static TLRegularHeap heap;
  heap.Terminate();
  ASSERT_TRUE(heap.Setup(arena.base, 4096));
  static void* block;
  block = heap.Allocate(64);
  void* keep = heap.Allocate(64);  // keeps the block from merging with the rest
  (void)keep;
  heap.Free(block);
  EXPECT_EQ("given memory block seems to be improper or freed already.",
            PanicText([] { heap.Free(block); }));
  static int outside;
  EXPECT_EQ("given memory block does not seem to belong here.",
            PanicText([] { heap.Free(&outside); }));
  EXPECT_EQ("given memory block does not seem to belong here.",
            PanicText([] { heap.Free(static_cast<unsigned char*>(block) - 4096); }));
  heap.Free(nullptr);
  EXPECT_TRUE(heap.CheckStructure());
}

TEST(RegularHeap, AlignedAllocationKeepsTheGapAsAFreeBlock) {
  RegularArena arena(8192);
  TLRegularHeap heap(arena.base, 8192);
  // Table of 10 lists (80 bytes); a 32-byte block leaves the rest at 128, whose user
  // pointer (144) is not 64-aligned.
  void* first = heap.Allocate(32);
  ASSERT_EQ(arena.base + 96, first);
  void* p = heap.AllocateWithAlignment(100, 64);
  ASSERT_TRUE(p);
  EXPECT_EQ(0u, RegularAddr(p) % 64);
  HeapWalk w = WalkAll(heap);
  // first block, the kept gap, the aligned block, the rest
  ASSERT_EQ(4u, w.blocks.size());
  EXPECT_EQ(0u, w.blocks[0].isFree);
  EXPECT_EQ(1u, w.blocks[1].isFree);
  EXPECT_EQ(w.blocks[2].dataAddress, p);
  EXPECT_EQ(48u, w.blocks[1].size);
  EXPECT_EQ(RegularAddr(p) - 16, RegularAddr(w.blocks[1].blockAddress) + w.blocks[1].size);
  EXPECT_TRUE(heap.CheckStructure());
  // The gap is found again by a small request that fits it.
  void* small = heap.Allocate(w.blocks[1].size - 16);
  EXPECT_EQ(w.blocks[1].dataAddress, small);
  EXPECT_TRUE(heap.CheckStructure());
}

TEST(RegularHeap, LargeAlignmentsTakeTheirOwnSearch) {
  RegularArena arena(65536);
  TLRegularHeap heap(arena.base, 65536);
  void* small = heap.Allocate(16);
  ASSERT_TRUE(small);
  for (tl_uint32 alignment : {1024u, 4096u, 8192u}) {
    void* p = heap.AllocateAligned(100, alignment);
    ASSERT_TRUE(p) << alignment;
    EXPECT_EQ(0u, RegularAddr(p) % alignment);
    EXPECT_EQ(112u, heap.GetBlockSize(p));
    EXPECT_TRUE(heap.CheckStructure()) << alignment;
  }
  EXPECT_EQ(nullptr, heap.AllocateAligned(100, 3000)) << "not a power of two";
  EXPECT_EQ(nullptr, heap.AllocateAligned(100, 65536)) << "no block can hold the aligned pointer";
  EXPECT_EQ(WalkAll(heap).freeSpans, heap.GetFreeBytes());
}

TEST(RegularHeap, SizeClassSearchPrefersHigherListsThenFirstFitBelow) {
  RegularArena arena(8192);
  TLRegularHeap heap(arena.base, 8192);
  // Carve blocks of usable 32 (list 1) and 64 (list 2) separated by used blocks.
  void* a32 = heap.Allocate(32);
  void* s1 = heap.Allocate(16);
  void* a48 = heap.Allocate(48);
  void* s2 = heap.Allocate(16);
  void* rest = heap.Allocate(heap.GetLargestFreeBlock() - 16);  // uses up everything but a small tail
  ASSERT_TRUE(a32 && s1 && a48 && s2 && rest);
  heap.Free(a32);  // list 1 (usable 32)
  heap.Free(a48);  // list 1 (usable 48)
  (void)s1;
  (void)s2;
  // 48 bytes: lists 2 and up are empty, so list 1 is searched first-fit from its tail.
  EXPECT_EQ(a48, heap.Allocate(48));
  // No list-1 block reaches 48 any more: the request fails although list 1 holds 32.
  EXPECT_EQ(nullptr, heap.Allocate(48));
  EXPECT_EQ(a32, heap.Allocate(32));
  EXPECT_TRUE(heap.CheckStructure());
}

TEST(RegularHeap, LargerHeaderAlignmentNeverHandsOutTooSmallBlocks) {
  RegularArena arena(4096);
  TLRegularHeap heap(arena.base, 4096, 64);
  std::vector<void*> blocks;
  while (void* p = heap.Allocate(64)) {
    EXPECT_EQ(0u, RegularAddr(p) % 64);
    EXPECT_GE(heap.GetBlockSize(p), 64u);
    blocks.push_back(p);
  }
  EXPECT_FALSE(blocks.empty());
  for (void* p : blocks) heap.Free(p);
  EXPECT_TRUE(heap.CheckStructure());
  EXPECT_EQ(1u, WalkAll(heap).blocks.size());
}

TEST(RegularHeap, VerifyBlockReportsTheDamagedWord) {
  RegularArena arena(4096);
  TLRegularHeap heap(arena.base, 4096);
  void* a = heap.Allocate(32);
  void* b = heap.Allocate(32);
  ASSERT_TRUE(a && b);
  tl_uint32* header = reinterpret_cast<tl_uint32*>(static_cast<unsigned char*>(b) - 16);
  const tl_uint32 saved = header[1];
  header[1] = 0x7FFFFFF0;  // next link far outside the heap
  EXPECT_EQ(&header[1], heap.VerifyBlock(b));
  header[1] = saved;
  EXPECT_EQ(nullptr, heap.VerifyBlock(b));
  heap.Free(a);
  tl_uint32* freed = reinterpret_cast<tl_uint32*>(static_cast<unsigned char*>(a) - 16);
  EXPECT_EQ(&freed[2], heap.VerifyBlock(a)) << "a free block reports its free link";
}
