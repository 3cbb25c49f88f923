/*
 * Tests a wrapper that serves requests up to 128 bytes from pages split into equal blocks and
 * passes larger ones to a TLRobustHeap. The pages are themselves blocks of that robust heap, so
 * its counters show when a page is taken and when it is given back. The tests check page layout,
 * the choice between page and robust heap, the combined queries and walk, and finally a random run
 * that accounts for all bytes.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "ClassLibrary/Core/Kernel/Memory/TLAllocator.h"
#include "ClassLibrary/Core/Kernel/Heap/TLRobustHeap.h"
#include "ClassLibrary/Core/Kernel/Heap/TLSmallObjectHeapWrapper.h"

using TLKR::TLHeapBlockInfo;
using TLKR::TLRobustHeap;

namespace {

// The tests show the second argument choosing the end pages come from: 1 the top, 0 the bottom.
// The others are the page size, the largest size served from pages, and the step between size
// classes.
typedef TLKR::TLSmallObjectHeapWrapper<TLRobustHeap, 1, 4096, 128, 16> BackPaged;
typedef TLKR::TLSmallObjectHeapWrapper<TLRobustHeap, 0, 2048, 128, 16> FrontPaged;

std::uintptr_t WrapperAddr(const void* p) { return reinterpret_cast<std::uintptr_t>(p); }

// data lies 40 bytes past a 4096 boundary, so the alignment of pages has to come from the wrapper
// and not from the buffer.
struct WrapperBuffer {
  explicit WrapperBuffer(size_t size) : storage(size + 4096) {
    data = reinterpret_cast<unsigned char*>((WrapperAddr(storage.data()) + 4095) & ~std::uintptr_t(4095)) + 40;
    this->size = size;
  }
  std::vector<unsigned char> storage;
  unsigned char* data;
  size_t size;
};

TEST(SmallObjectHeapWrapper, SizeClassesAndBlocksPerPage) {
  // A page cannot be filled completely: 254 * 16 = 4064 leaves 32 of 4096 bytes, and 126 * 16 =
  // 2016 leaves 32 of 2048. Larger classes may lose more, as 31 * 128 = 3968 does.
  const unsigned perPage4096[8] = {254, 127, 84, 63, 50, 42, 36, 31};
  const unsigned perPage2048[8] = {126, 63, 42, 31, 25, 21, 18, 15};
  BackPaged back;
  FrontPaged front;
  for (unsigned i = 0; i < 8; ++i) {
    EXPECT_EQ(16 * (i + 1), back.GetClass(i).blockSize);
    EXPECT_EQ(perPage4096[i], back.GetClass(i).blocksPerPage);
    EXPECT_EQ(perPage2048[i], front.GetClass(i).blocksPerPage);
  }
}

TEST(SmallObjectHeapWrapper, PagesComeFromTheTopAndFillUp) {
  WrapperBuffer b(1 << 20);
  BackPaged heap;
  ASSERT_TRUE(heap.Initialize(b.data, b.size));
  const TLRobustHeap& robust = heap.GetHeap();
  unsigned char* first = static_cast<unsigned char*>(heap.Allocate(24));
  ASSERT_NE(nullptr, first);
  EXPECT_EQ(0u, WrapperAddr(first) % 4096);  // the page's first block
  EXPECT_TRUE(heap.IsPage(first));
  // The page's robust block starts 8 bytes before first and is 4096 long, so it ends at first +
  // 4088. Less than one page remains between there and the terminator.
  EXPECT_LT(robust.TerminatorHeader() - (first + 4088), 4096);  // at the top of the buffer
  // 24 rounds up to the next step of 16, so the request lands in the 32-byte class.
  EXPECT_EQ(32u, heap.GetBlockSize(first));
  EXPECT_EQ(1u, robust.CountBlocksInUse());

  std::vector<void*> blocks{first};
  // With first already taken, 126 more make 127, which is exactly one page of this class. They are
  // handed out in rising address order.
  for (int i = 0; i < 126; ++i) {
    unsigned char* p = static_cast<unsigned char*>(heap.Allocate(32));
    EXPECT_EQ(first + 32 * (i + 1), p);
    blocks.push_back(p);
  }
  EXPECT_EQ(1u, robust.CountBlocksInUse());
  unsigned char* second = static_cast<unsigned char*>(heap.Allocate(17));  // the 128th starts a second page
  EXPECT_EQ(0u, WrapperAddr(second) % 4096);
  EXPECT_NE(first, second);
  EXPECT_EQ(2u, robust.CountBlocksInUse());
  blocks.push_back(second);

  // Freeing every block of a page gives the page back and clears its bit.
  unsigned freeBefore = robust.GetFreeBytes();
  // Indexes 0 to 126 are the first page; index 127 is second, which stays allocated and keeps its
  // own page alive.
  for (int i = 0; i < 127; ++i) heap.Free(blocks[i]);
  EXPECT_FALSE(heap.IsPage(first));
  EXPECT_EQ(1u, robust.CountBlocksInUse());
  // The page returns its full 4096 bytes, header included.
  EXPECT_EQ(freeBefore + 4096, robust.GetFreeBytes());
  heap.Free(second);
  EXPECT_EQ(robust.GetCapacity(), robust.GetFreeBytes());
  EXPECT_TRUE(heap.CheckHeap());
  EXPECT_TRUE(heap.IsInitialized());
  EXPECT_TRUE(heap.Terminate());
  EXPECT_FALSE(heap.IsInitialized());
}

TEST(SmallObjectHeapWrapper, LargeAndAlignedRequestsGoWhereTheyBelong) {
  WrapperBuffer b(1 << 20);
  BackPaged heap;
  ASSERT_TRUE(heap.Initialize(b.data, b.size));
  const TLRobustHeap& robust = heap.GetHeap();
  void* big = heap.Allocate(129);
  // Rounding down gives the start of the page the block would lie in, if it were in one.
  EXPECT_FALSE(heap.IsPage(reinterpret_cast<void*>(WrapperAddr(big) & ~std::uintptr_t(4095))));
  // 140 plus the 4 bytes that the random run counts for each robust block make 144, a multiple of
  // 16.
  EXPECT_EQ(140u, heap.GetBlockSize(big));  // the robust heap's usable size
  EXPECT_EQ(1u, robust.CountBlocksInUse());

  void* a16 = heap.AllocateAligned(16, 64);  // 16 is not 64-aligned in a page: robust heap
  EXPECT_EQ(0u, WrapperAddr(a16) % 64);
  EXPECT_EQ(2u, robust.CountBlocksInUse());
  EXPECT_EQ(28u, heap.GetBlockSize(a16));

  // 64 / 16 - 1 = 3. Pages start on a 4096 boundary and the blocks lie at multiples of 64, so a
  // page can meet this alignment.
  void* a64 = heap.AllocateAligned(64, 64);  // class 3
  EXPECT_EQ(0u, WrapperAddr(a64) % 64);
  EXPECT_EQ(64u, heap.GetBlockSize(a64));
  EXPECT_EQ(3u, robust.CountBlocksInUse());
  EXPECT_EQ(0u, (WrapperAddr(a64) % 4096) % 64);
  // Class 3 has one page with room, so both ends of its list name the same entry, and that entry
  // is not 0.
  EXPECT_EQ(heap.GetClass(3).freeFirst, heap.GetClass(3).freeLast);
  EXPECT_NE(0u, heap.GetClass(3).freeFirst);

  void* zero = heap.Allocate(0);  // counts as 1: class 0
  EXPECT_EQ(16u, heap.GetBlockSize(zero));

  heap.Free(big);
  heap.Free(a16);
  heap.Free(a64);
  heap.Free(zero);
  heap.Free(nullptr);
  EXPECT_EQ(0u, robust.CountBlocksInUse());
}

TEST(SmallObjectHeapWrapper, FrontPagedWrapperTakesPagesFromTheBottom) {
  WrapperBuffer b(1 << 18);
  FrontPaged heap;
  ASSERT_TRUE(heap.Initialize(b.data, b.size));
  unsigned char* p = static_cast<unsigned char*>(heap.Allocate(100));
  ASSERT_NE(nullptr, p);
  EXPECT_EQ(0u, WrapperAddr(p) % 2048);
  // The page needs an 8-byte header in front of it, so it starts at the first multiple of 2048
  // that is at least 8 above the first header. That is less than 2048 + 8 away.
  EXPECT_LT(p, heap.GetHeap().FirstBlockHeader() + 2048 + 8);
  void* q = heap.BackAllocate(100);  // the back end never uses pages
  EXPECT_FALSE(heap.IsPage(reinterpret_cast<void*>(WrapperAddr(q) & ~std::uintptr_t(2047))));
  // The header lies 8 bytes before q and the block spans 112 bytes, so it ends right at the
  // terminator.
  EXPECT_EQ(heap.GetHeap().TerminatorHeader(), static_cast<unsigned char*>(q) - 8 + 112);
}

TEST(SmallObjectHeapWrapper, QueriesCountPageBlocks) {
  WrapperBuffer b(1 << 18);
  BackPaged heap;
  ASSERT_TRUE(heap.Initialize(b.data, b.size));
  unsigned robustFree = heap.GetHeap().GetFreeBytes();
  EXPECT_EQ(robustFree, heap.GetFreeBytes());
  void* p = heap.Allocate(48);
  // Both blocks come from one page. Free bytes drop by 4096 and regain 82 * 48 = 3936, a net loss
  // of 160: 96 bytes in use and 64 in the page outside its blocks.
  void* q = heap.Allocate(48);
  // One page of 84 blocks of 48 bytes, two in use.
  EXPECT_EQ(robustFree - 4096 + 82 * 48, heap.GetFreeBytes());

  // A walk reports the page block by block and everything else as robust blocks.
  TLHeapBlockInfo info;
  unsigned pageBlocks = 0, used = 0, otherUsed = 0;
  while (heap.WalkBlocks(&info)) {
    // The size test keeps out robust blocks, whose rounded-down address might happen to be a page.
    if (heap.IsPage(reinterpret_cast<void*>(WrapperAddr(info.dataAddress) & ~std::uintptr_t(4095))) &&
        info.size == 48) {
      ++pageBlocks;
      if (!info.isFree) ++used;
    } else if (!info.isFree) {
      ++otherUsed;
    }
  }
  EXPECT_EQ(84u, pageBlocks);
  EXPECT_EQ(2u, used);
  EXPECT_EQ(0u, otherUsed);  // the page is never reported whole

  const unsigned char pattern[2] = {0xAB, 0xCD};
  heap.FillBlock(p, pattern, 2);
  // The two-byte pattern repeats over the whole 48-byte block.
  for (unsigned i = 0; i < 48; ++i) EXPECT_EQ(pattern[i % 2], static_cast<unsigned char*>(p)[i]);
  EXPECT_EQ(nullptr, heap.VerifyBlock(q));
  EXPECT_TRUE(heap.IsValidBlock(q));
  // Free blocks inside pages do not affect this value; it is the robust heap's own answer.
  EXPECT_EQ(heap.GetHeap().GetLargestFreeBlock(), heap.GetLargestFreeBlock());
}

// Random small and large requests, fixed seed: the robust heap stays sound, blocks keep
// their bytes, and freeing everything gives every page back.
TEST(SmallObjectHeapWrapper, RandomizedRunKeepsItsAccounting) {
  WrapperBuffer b(1 << 19);
  BackPaged heap;
  ASSERT_TRUE(heap.Initialize(b.data, b.size));
  std::mt19937 rng(31337);
  struct Live {
    unsigned char* p;
    unsigned char fill;
  };
  std::vector<Live> live;
  for (int step = 0; step < 20000; ++step) {
    if (rng() % 100 < 55 || live.empty()) {
      // One request in eight is large, 129 to 2128 bytes; the others are 0 to 128 and fit a page
      // class.
      size_t size = rng() % 8 == 0 ? 129 + rng() % 2000 : rng() % 129;
      void* p = rng() % 4 == 0 ? heap.AllocateAligned(size, size_t(16) << (rng() % 4)) : heap.Allocate(size);
      if (!p) continue;
      unsigned char fill = static_cast<unsigned char>(rng());
      ASSERT_GE(heap.GetBlockSize(p), size);
      // The whole usable size is filled, not just the requested part, so an overlap with another
      // block shows up when the bytes are compared before the release.
      std::memset(p, fill, heap.GetBlockSize(p));
      live.push_back({static_cast<unsigned char*>(p), fill});
    } else {
      size_t i = rng() % live.size();
      for (unsigned k = 0; k < heap.GetBlockSize(live[i].p); ++k) ASSERT_EQ(live[i].fill, live[i].p[k]);
      heap.Free(live[i].p);
      live.erase(live.begin() + static_cast<long>(i));
    }
    if (step % 50 == 0) {
      ASSERT_TRUE(heap.CheckHeap()) << step;
      // Free bytes: everything not handed out, counting free page blocks.
      unsigned used = 0;
      // A page block costs its own size; a robust block costs 4 bytes more than its usable size.
      for (const Live& l : live) {
        used += heap.IsPage(reinterpret_cast<void*>(WrapperAddr(l.p) & ~std::uintptr_t(4095))) ? heap.GetBlockSize(l.p)
                                                                                           : heap.GetBlockSize(l.p) + 4;
      }
      // Each page's bytes beyond its blocks (the trailer area) are neither free nor used.
      unsigned pageOverhead = 0;
      TLHeapBlockInfo w;
      while (heap.WalkBlocks(&w)) {
        // Page blocks have no header, so both addresses agree. The IsPage test holds at the page's
        // first block, so each page is counted once.
        if (w.blockAddress == w.dataAddress && heap.IsPage(w.dataAddress)) {
          const auto& cls = heap.GetClass(w.size / 16 - 1);
          // For the 48-byte class this is 4096 - 84 * 48 = 64.
          pageOverhead += 4096 - cls.blocksPerPage * cls.blockSize;
        }
      }
      ASSERT_EQ(heap.GetCapacity(), heap.GetFreeBytes() + used + pageOverhead) << step;
    }
  }
  for (const Live& l : live) heap.Free(l.p);
  // Full capacity is free again only if the last release in each page returned that page.
  EXPECT_EQ(heap.GetCapacity(), heap.GetFreeBytes());
  EXPECT_EQ(0u, heap.CountBlocksInUse());
}

}  // namespace
