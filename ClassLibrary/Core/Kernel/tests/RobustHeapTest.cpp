#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "ClassLibrary/Core/Kernel/Memory/TLAllocator.h"
#include "ClassLibrary/Core/Kernel/Heap/TLRobustHeap.h"
#include "ClassLibrary/Core/Kernel/tests/RbTreeCheck.h"
#include "ClassLibrary/Core/System/TLPanic.h"
#include "ClassLibrary/Core/tests/TestSupport.h"

using TLKR::TLHeapBlockInfo;
using TLKR::TLRobustHeap;

namespace {

struct RobustBuffer {
  explicit RobustBuffer(size_t size, size_t skew = 0) : storage(size + 256 + skew) {
    std::uintptr_t a = reinterpret_cast<std::uintptr_t>(storage.data());
    data = reinterpret_cast<unsigned char*>(((a + 127) & ~std::uintptr_t(127)) + skew);
    this->size = size;
  }
  std::vector<unsigned char> storage;
  unsigned char* data;
  size_t size;
};

std::uintptr_t RobustAddr(const void* p) { return reinterpret_cast<std::uintptr_t>(p); }

struct RobustBlock {
  const unsigned char* header;
  unsigned size;
  bool free;
};

std::vector<RobustBlock> Walk(const TLRobustHeap& heap) {
  std::vector<RobustBlock> blocks;
  TLHeapBlockInfo info;
  while (heap.WalkBlocks(&info)) {
    blocks.push_back({static_cast<const unsigned char*>(info.blockAddress), info.size, info.isFree != 0});
  }
  return blocks;
}

// Everything a heap must satisfy between two operations: its own check; blocks tile
// the heap; no two free blocks touch; each free block is filed exactly once (bins by
// exact span, larger ones in a sound tree keyed by usable size); byte accounting.
std::string FullCheck(const TLRobustHeap& heap) {
  if (!heap.CheckHeap()) return "CheckHeap failed";
  std::vector<RobustBlock> blocks = Walk(heap);
  unsigned spans = 0, freeSpans = 0, used = 0;
  std::map<unsigned, unsigned> binSpans;  // span -> free blocks of it
  std::set<std::uintptr_t> treeBlocks;
  for (size_t i = 0; i < blocks.size(); ++i) {
    const RobustBlock& b = blocks[i];
    if (b.size < 16 || b.size % 16 != 0) return "bad span";
    if (RobustAddr(b.header) % 16 != 8) return "misaligned header";
    if (i + 1 < blocks.size() && blocks[i + 1].header != b.header + b.size) return "blocks do not tile";
    if (i + 1 < blocks.size() && b.free && blocks[i + 1].free) return "adjacent free blocks";
    spans += b.size;
    if (b.free) {
      freeSpans += b.size;
      if (b.size <= 512) {
        ++binSpans[b.size];
      } else {
        treeBlocks.insert(RobustAddr(b.header) + 8);
      }
    } else {
      ++used;
    }
  }
  if (!blocks.empty() && blocks.back().header + blocks.back().size != heap.TerminatorHeader()) return "last block misses the terminator";
  if (spans != heap.GetCapacity()) return "spans do not add up to the capacity";
  if (freeSpans != heap.GetFreeBytes()) return "free bytes do not match the free spans";
  if (used != heap.CountBlocksInUse()) return "in-use count is wrong";
  for (unsigned bin = 0; bin < 32; ++bin) {
    unsigned span = (bin + 1) * 16;
    if (heap.CountBinEntries(bin) != binSpans[span]) return "bin " + std::to_string(bin) + " does not hold its free blocks";
  }
  TLRobustHeap::TreeTraits t = heap.GetTreeTraits();
  std::vector<unsigned> order;
  std::string error = CheckRbTree(t, heap.TreeRoot(), &order);
  if (!error.empty()) return "tree: " + error;
  if (order.size() != treeBlocks.size()) return "tree does not hold the large free blocks";
  for (unsigned n : order) {
    std::uintptr_t node = RobustAddr(heap.Base()) + n;
    if (!treeBlocks.count(node)) return "tree node is not a large free block";
    const unsigned char* header = reinterpret_cast<const unsigned char*>(node - 8);
    for (const RobustBlock& b : blocks) {
      if (b.header == header && t.KeyOf(n) != b.size - 4) return "tree key is not the usable size";
    }
  }
  return "";
}

unsigned SpanOf(const TLRobustHeap& heap, const void* p) { return heap.GetBlockSize(p) + 4; }

using gwtest::PanicText;

TEST(RobustHeap, InitializeChecksTheBuffer) {
  RobustBuffer b(4096);
  TLRobustHeap heap;
  EXPECT_FALSE(heap.Initialize(nullptr, 4096));
  EXPECT_FALSE(heap.Initialize(b.data, 508));
  // The table sits at the next 128 boundary, 120 bytes in.
  RobustBuffer skewed(4096, 8);
  ASSERT_TRUE(heap.Initialize(skewed.data, 509));
  EXPECT_EQ(skewed.data + 120 + 264, heap.FirstBlockHeader());
  EXPECT_EQ("", FullCheck(heap));

  ASSERT_TRUE(heap.Reinitialize(b.data, 4096));
  // Table at the buffer start (already 128-aligned), first header at +264,
  // terminator header at the end rounded down to 16, minus 8.
  EXPECT_EQ(b.data + 264, heap.FirstBlockHeader());
  EXPECT_EQ(b.data + 4096 - 8, heap.TerminatorHeader());
  EXPECT_EQ(4096u - 8 - 264, heap.GetCapacity());
  EXPECT_EQ(heap.GetCapacity(), heap.GetFreeBytes());
  EXPECT_EQ(heap.GetCapacity() - 4, heap.GetLargestFreeBlock());
  EXPECT_EQ("", FullCheck(heap));
  EXPECT_TRUE(heap.Terminate());
  EXPECT_EQ(0u, heap.GetCapacity());
  EXPECT_EQ(0u, heap.GetFreeBytes());
  EXPECT_EQ(nullptr, heap.Allocate(0));  // a terminated heap serves nothing
  EXPECT_EQ(nullptr, heap.BackAllocate(0));
  EXPECT_EQ(0u, heap.GetLargestFreeBlock());
}

TEST(RobustHeap, RequestsRoundToSpans) {
  struct Case {
    size_t request;
    unsigned span;
  } cases[] = {{0, 16}, {1, 16}, {12, 16}, {13, 32}, {28, 32}, {29, 48}, {508, 512}, {509, 528}, {1000, 1008}};
  RobustBuffer b(65536);
  for (const Case& c : cases) {
    TLRobustHeap heap;
    ASSERT_TRUE(heap.Initialize(b.data, b.size));
    unsigned before = heap.GetFreeBytes();
    void* p = heap.Allocate(c.request);
    ASSERT_NE(nullptr, p);
    EXPECT_EQ(0u, RobustAddr(p) % 16);
    EXPECT_EQ(c.span, before - heap.GetFreeBytes()) << c.request;
    EXPECT_EQ(c.span - 4, heap.GetBlockSize(p)) << c.request;
    EXPECT_EQ(1u, heap.CountBlocksInUse());
  }
}

// 508 is the largest request that the bins serve; 509 needs a tree block.
TEST(RobustHeap, BinsServeUpTo508AndTheTreeAbove) {
  RobustBuffer b(65536);
  TLRobustHeap heap;
  ASSERT_TRUE(heap.Initialize(b.data, b.size));
  void* a = heap.Allocate(508);   // span 512
  void* g1 = heap.Allocate(16);
  void* c = heap.Allocate(524);   // span 528
  void* g2 = heap.Allocate(16);
  ASSERT_TRUE(a && g1 && c && g2);
  heap.Free(a);
  heap.Free(c);
  EXPECT_EQ(1u, heap.CountBinEntries(31));  // a's 512 bytes sit in the last bin
  EXPECT_EQ("", FullCheck(heap));

  EXPECT_EQ(a, heap.Allocate(508));
  EXPECT_EQ(0u, heap.CountBinEntries(31));
  EXPECT_EQ(c, heap.Allocate(509));  // best fit: the 528-byte tree block
  EXPECT_EQ(528u, SpanOf(heap, c));
  EXPECT_EQ("", FullCheck(heap));
}

TEST(RobustHeap, SmallRequestsSplitTheBinsAboveBeforeTheTree) {
  RobustBuffer b(65536);
  TLRobustHeap heap;
  ASSERT_TRUE(heap.Initialize(b.data, b.size));
  void* a = heap.Allocate(200);  // span 208
  void* guard = heap.Allocate(16);
  ASSERT_TRUE(a && guard);
  heap.Free(a);
  void* p = heap.Allocate(12);  // bin 0 empty: the 208-byte entry is split
  EXPECT_EQ(a, p);
  EXPECT_EQ(1u, heap.CountBinEntries(192 / 16 - 1));
  EXPECT_EQ("", FullCheck(heap));
}

TEST(RobustHeap, BackAllocationTakesTheTopOfTheBuffer) {
  RobustBuffer b(65536);
  TLRobustHeap heap;
  ASSERT_TRUE(heap.Initialize(b.data, b.size));
  unsigned char* p = static_cast<unsigned char*>(heap.BackAllocate(100));
  ASSERT_NE(nullptr, p);
  EXPECT_EQ(112u, SpanOf(heap, p));
  EXPECT_EQ(heap.TerminatorHeader(), p - 8 + 112);  // just below the terminator
  void* q = heap.Allocate(100);
  EXPECT_EQ(heap.FirstBlockHeader() + 8, q);  // the front comes from the bottom
  EXPECT_EQ("", FullCheck(heap));

  unsigned char* r = static_cast<unsigned char*>(heap.BackAllocateAligned(100, 256));
  ASSERT_NE(nullptr, r);
  EXPECT_EQ(0u, RobustAddr(r) % 256);
  EXPECT_LT(r, p);
  EXPECT_GE(r + 112 - 8 + 256, p - 8);  // as high as the alignment allows
  EXPECT_EQ("", FullCheck(heap));
}

TEST(RobustHeap, AlignedAllocationKeepsTheGapAsAFreeBlock) {
  RobustBuffer b(65536);
  TLRobustHeap heap;
  ASSERT_TRUE(heap.Initialize(b.data, b.size));
  EXPECT_EQ(nullptr, heap.AllocateAligned(32, 48));
  EXPECT_EQ(nullptr, heap.BackAllocateAligned(32, 0));
  for (size_t alignment : {32u, 64u, 128u, 1024u}) {
    for (size_t size : {8u, 100u, 600u}) {
      unsigned char* p = static_cast<unsigned char*>(heap.AllocateAligned(size, alignment));
      ASSERT_NE(nullptr, p);
      EXPECT_EQ(0u, RobustAddr(p) % alignment);
      EXPECT_GE(heap.GetBlockSize(p), size);
      // Whatever lies below the block and above its in-use neighbour is a free block
      // of at least 16 bytes.
      std::vector<RobustBlock> blocks = Walk(heap);
      for (size_t i = 1; i < blocks.size(); ++i) {
        if (blocks[i].header == p - 8 && blocks[i - 1].free) {
          EXPECT_GE(blocks[i - 1].size, 16u);
        }
      }
      EXPECT_EQ("", FullCheck(heap)) << alignment << " " << size;
    }
  }
}

TEST(RobustHeap, FreeingEverythingLeavesOneBlockOfTheCapacity) {
  RobustBuffer b(65536);
  TLRobustHeap heap;
  ASSERT_TRUE(heap.Initialize(b.data, b.size));
  std::vector<void*> blocks;
  for (int i = 0; i < 40; ++i) {
    blocks.push_back(i % 3 == 0 ? heap.BackAllocate(24 * i + 1) : heap.Allocate(40 * i + 3));
    ASSERT_NE(nullptr, blocks.back());
  }
  // Freeing neighbours in either order merges them.
  for (size_t i = 0; i < blocks.size(); i += 2) heap.Free(blocks[i]);
  for (size_t i = blocks.size(); i-- > 1;) {
    if (i % 2 == 1) heap.Free(blocks[i]);
  }
  EXPECT_EQ(0u, heap.CountBlocksInUse());
  std::vector<RobustBlock> walk = Walk(heap);
  ASSERT_EQ(1u, walk.size());
  EXPECT_TRUE(walk[0].free);
  EXPECT_EQ(heap.GetCapacity(), walk[0].size);
  EXPECT_EQ(heap.GetCapacity(), heap.GetFreeBytes());
  EXPECT_EQ(heap.GetCapacity() - 4, heap.GetLargestFreeBlock());
  EXPECT_EQ("", FullCheck(heap));
}

// The lock-free size read a cached heap's free makes: a block in use answers its usable
// size, from the heap and from a kept copy of its set-up range alike, whatever its
// successor's header says; anything else answers 0 (and so goes to Free's own checks).
TEST(RobustHeap, TheHeldSizeReadsOnlyTheBlocksOwnHeader) {
  RobustBuffer b(8192);
  TLRobustHeap heap;
  ASSERT_TRUE(heap.Initialize(b.data, b.size));
  const TLRobustHeap::HeldRange range = heap.GetHeldRange();
  unsigned char* low = static_cast<unsigned char*>(heap.Allocate(40));
  unsigned char* middle = static_cast<unsigned char*>(heap.Allocate(100));
  unsigned char* high = static_cast<unsigned char*>(heap.Allocate(300));
  unsigned char* last = static_cast<unsigned char*>(heap.Allocate(20));
  ASSERT_TRUE(low && middle && high && last);
  std::memset(high, 0, 300);
  // The block after middle is being rewritten (its header's previous-in-use bit
  // cleared, as a free of middle would leave it): middle's own answer stays.
  unsigned char* highHeader = high - 8;
  std::uint32_t highWord;
  std::memcpy(&highWord, highHeader + 4, 4);
  const std::uint32_t damaged = highWord & ~std::uint32_t(TLRobustHeap::kPrevInUse);
  std::memcpy(highHeader + 4, &damaged, 4);
  EXPECT_EQ(heap.GetBlockSize(middle), heap.GetHeldBlockSize(middle));
  EXPECT_EQ(heap.GetBlockSize(middle), TLRobustHeap::HeldBlockSize(range, middle));
  std::memcpy(highHeader + 4, &highWord, 4);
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
      {"off 16 bytes", high + 8, 0},
      {"below the blocks", b.data, 0},
      {"past the terminator", heap.TerminatorHeader() + 24, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.expected, heap.GetHeldBlockSize(c.pointer));
    EXPECT_EQ(c.expected, TLRobustHeap::HeldBlockSize(range, c.pointer));
    EXPECT_EQ(0u, TLRobustHeap::HeldBlockSize(TLRobustHeap::HeldRange{}, c.pointer));
  }
  EXPECT_EQ("", FullCheck(heap));
}

TEST(RobustHeap, FailedRequestsLeaveTheCountersAlone) {
  RobustBuffer b(4096);
  TLRobustHeap heap;
  ASSERT_TRUE(heap.Initialize(b.data, b.size));
  void* p = heap.Allocate(1000);
  ASSERT_NE(nullptr, p);
  unsigned freeBytes = heap.GetFreeBytes();
  EXPECT_EQ(nullptr, heap.Allocate(freeBytes + 1));          // larger than the free bytes
  EXPECT_EQ(nullptr, heap.Allocate(freeBytes - 2));          // fits the count, not a block
  EXPECT_EQ(nullptr, heap.BackAllocate(freeBytes - 2));
  EXPECT_EQ(nullptr, heap.AllocateAligned(freeBytes - 2, 64));
  EXPECT_EQ(nullptr, heap.Allocate(size_t(1) << 33));
  EXPECT_EQ(freeBytes, heap.GetFreeBytes());
  EXPECT_EQ(1u, heap.CountBlocksInUse());
  EXPECT_EQ("", FullCheck(heap));
}

TEST(RobustHeap, BadFreesPanicWithTheirTexts) {
  RobustBuffer b(65536);
  TLRobustHeap heap;
  ASSERT_TRUE(heap.Initialize(b.data, b.size));
  void* a = heap.Allocate(64);
  void* c = heap.Allocate(64);
  ASSERT_TRUE(a && c);
  heap.Free(a);
  heap.Free(c);  // merges into a's free block
  char expected[256];
  for (void* p : {a, c}) {
    std::snprintf(expected, sizeof expected, "使用中ではないブロックがFreeに渡されました。２重解放の可能性があります。(%08llX)",
                  static_cast<unsigned long long>(RobustAddr(p)));
    EXPECT_EQ(expected, PanicText([&] { heap.Free(p); }));
  }
  void* outside = b.data + b.size + 64;
  std::snprintf(expected, sizeof expected, "ヒープの範囲外のポインタ(0x%08llX)がFreeに渡されました",
                static_cast<unsigned long long>(RobustAddr(outside)));
  EXPECT_EQ(expected, PanicText([&] { heap.Free(outside); }));
  EXPECT_EQ("", FullCheck(heap));
  heap.Free(nullptr);
}

TEST(RobustHeap, ChecksFindDamagedHeaders) {
  RobustBuffer b(65536);
  TLRobustHeap heap;
  ASSERT_TRUE(heap.Initialize(b.data, b.size));
  unsigned char* a = static_cast<unsigned char*>(heap.Allocate(64));
  unsigned char* c = static_cast<unsigned char*>(heap.Allocate(64));
  EXPECT_TRUE(heap.IsValidBlock(a));
  EXPECT_FALSE(heap.IsValidBlock(a + 4));
  EXPECT_FALSE(heap.IsValidBlock(b.data + b.size + 16));
  EXPECT_FALSE(heap.IsValidBlock(heap.TerminatorHeader() + 8));  // past the terminator header
  EXPECT_EQ(nullptr, heap.VerifyBlock(a));
  EXPECT_EQ(nullptr, heap.VerifyBlock(c));

  std::uint32_t saved;
  std::memcpy(&saved, c - 4, 4);
  std::uint32_t broken = saved & ~std::uint32_t(1);  // c's in-use bit
  std::memcpy(c - 4, &broken, 4);
  EXPECT_EQ(c - 4, heap.VerifyBlock(c));
  std::memcpy(c - 4, &saved, 4);

  broken = saved + 0x100 * 16;  // c's next link now points into the free block
  std::memcpy(c - 4, &broken, 4);
  EXPECT_FALSE(heap.CheckHeap());
  std::memcpy(c - 4, &saved, 4);
  EXPECT_TRUE(heap.CheckHeap());

  const unsigned char pattern[3] = {1, 2, 3};
  heap.FillBlock(a, pattern, 3);
  for (unsigned i = 0; i < heap.GetBlockSize(a); ++i) EXPECT_EQ(pattern[i % 3], a[i]);
  EXPECT_EQ(nullptr, heap.VerifyBlock(c));
}

// Mixed front, back and aligned requests with frees in random order, fixed seed. After
// every step the heap is checked whole, and every live block still holds its own bytes.
TEST(RobustHeap, RandomizedRunKeepsTheHeapSound) {
  for (unsigned seed : {1u, 77u, 4242u}) {
    RobustBuffer b(1 << 18);
    TLRobustHeap heap;
    ASSERT_TRUE(heap.Initialize(b.data, b.size));
    std::mt19937 rng(seed);
    struct Live {
      unsigned char* p;
      size_t size;
      unsigned char fill;
    };
    std::vector<Live> live;
    for (int step = 0; step < 3000; ++step) {
      unsigned action = rng() % 100;
      if (action < 55 || live.empty()) {
        size_t size = rng() % 4 == 0 ? rng() % 5000 : rng() % 600;
        size_t alignment = size_t(32) << (rng() % 5);
        unsigned kind = rng() % 4;
        void* p = kind == 0   ? heap.Allocate(size)
                  : kind == 1 ? heap.BackAllocate(size)
                  : kind == 2 ? heap.AllocateAligned(size, alignment)
                              : heap.BackAllocateAligned(size, alignment);
        if (p) {
          if (kind >= 2) {
            ASSERT_EQ(0u, RobustAddr(p) % alignment);
          }
          ASSERT_GE(heap.GetBlockSize(p), size);
          unsigned char fill = static_cast<unsigned char>(rng());
          std::memset(p, fill, heap.GetBlockSize(p));
          live.push_back({static_cast<unsigned char*>(p), size, fill});
        }
      } else {
        size_t i = rng() % live.size();
        for (size_t k = 0; k < heap.GetBlockSize(live[i].p); ++k) {
          ASSERT_EQ(live[i].fill, live[i].p[k]) << "block overwritten, step " << step;
        }
        heap.Free(live[i].p);
        live.erase(live.begin() + static_cast<long>(i));
      }
      ASSERT_EQ("", FullCheck(heap)) << "seed " << seed << " step " << step;
      ASSERT_EQ(live.size(), heap.CountBlocksInUse());
    }
    for (const Live& l : live) heap.Free(l.p);
    ASSERT_EQ(heap.GetCapacity(), heap.GetFreeBytes());
    ASSERT_EQ(1u, Walk(heap).size());
  }
}

}  // namespace
