// The general-purpose heap algorithm: one caller-supplied buffer, an 8-byte header in
// front of every block, 32 exact-size free lists for blocks of up to 512 bytes and a
// red-black tree of the larger free blocks ordered by usable size. Front allocation
// is best fit; back allocation takes the highest-addressed free block that fits and
// carves the block from its top end.
//
// All bookkeeping lives inside the buffer as 32-bit offsets from the heap's base (the
// start of the bin table), so the layout is the same on every machine: headers are
// 8 bytes, spans are multiples of 16 and a block's usable size is its span minus 4.
//
// The heap is a plain record without a lock; a strategy serialises it.
#pragma once

#include <atomic>
#include <cstdint>

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace TLKR {

struct TLHeapBlockInfo;

class TLRobustHeap {
 public:
  // A multi-threaded default strategy may cache freed blocks per thread.
  static constexpr bool kThreadCacheable = true;

  enum : tl_uint32 {
    kHeaderSize = 8,
    kBinCount = 32,
    kMaxSmallSize = 508,     // largest request served from the bins
    kMaxBinSpan = 512,       // largest span kept in a bin
    kInUse = 1,              // word 1, bit 0: this block is in use
    kPrevInUse = 2,          // word 1, bit 1: the previous block is in use
    kFlagMask = 3,
    kBlack = 1,              // tree parent word, bit 0: the node is black
  };

  TLRobustHeap() = default;
  TLRobustHeap(const TLRobustHeap&) = delete;
  TLRobustHeap& operator=(const TLRobustHeap&) = delete;

  bool Initialize(void* buffer, tl_size size);
  // Forgets the heap's state, then initialises it over a new buffer.
  bool Reinitialize(void* buffer, tl_size size);
  bool Terminate();

  void* Allocate(tl_size size);
  void* AllocateAligned(tl_size size, tl_size alignment);
  void* BackAllocate(tl_size size);
  void* BackAllocateAligned(tl_size size, tl_size alignment);
  void Free(void* pointer);

  tl_uint32 GetCapacity() const { return capacity_; }
  tl_uint32 GetFreeBytes() const { return freeBytes_; }
  tl_uint32 CountBlocksInUse() const { return blocksInUse_; }
  // Usable bytes of an in-use block: next header minus the pointer plus 4.
  tl_uint32 GetBlockSize(const void* pointer) const;
  // The usable size of a block in use, for its holder, who may ask without the heap's
  // lock: its own header must say so (in use, a next link above it inside the heap, a
  // span of whole 16 bytes); 0 otherwise. Only the block's own header is read: its
  // successor's lies on the line of the next block, which another thread may hold and
  // write. (A released block's header, absorbed or not, has its in-use bit cleared, so a
  // second release still reads 0 here and meets Free's check.)
  tl_uint32 GetHeldBlockSize(const void* pointer) const { return HeldBlockSize(GetHeldRange(), pointer); }
  // The part of the heap's state that the lock-free read needs; it changes only when
  // the heap is set up or terminated, so a holder of the heap may keep a copy of it away
  // from the counters that every locked operation writes.
  struct HeldRange {
    const tl_uint8* base = nullptr;
    tl_uint32 firstBlock = 0;
    tl_uint32 terminator = 0;
  };
  HeldRange GetHeldRange() const { return HeldRange{base_, firstBlock_, terminator_}; }
  static tl_uint32 HeldBlockSize(const HeldRange& range, const void* pointer);
  tl_uint32 GetLargestFreeBlock() const;
  bool IsInitialized() const { return base_ != nullptr && capacity_ != 0; }

  bool CheckHeap() const;
  bool IsValidBlock(const void* pointer) const;
  bool WalkBlocks(TLHeapBlockInfo* info) const;
  void* VerifyBlock(const void* pointer) const;
  void FillBlock(void* pointer, const void* pattern, tl_uint32 patternSize);

  // Address range of the blocks: first block header to terminator header.
  const tl_uint8* FirstBlockHeader() const { return base_ ? base_ + firstBlock_ : nullptr; }
  const tl_uint8* TerminatorHeader() const { return base_ ? base_ + terminator_ : nullptr; }

  // Read access to the free-block tree, for checks: nodes are offsets from Base().
  struct TreeTraits {
    typedef tl_uint32 Node;
    tl_uint8* base;
    Node Null() const { return 0; }
    tl_uint32* Words(Node n) const { return reinterpret_cast<tl_uint32*>(base + n); }
    Node Left(Node n) const { return Words(n)[0]; }
    Node Right(Node n) const { return Words(n)[1]; }
    Node Parent(Node n) const { return Words(n)[2] & ~tl_uint32(3); }
    bool IsBlack(Node n) const { return (Words(n)[2] & kBlack) != 0; }
    tl_uint32 KeyOf(Node n) const { return Words(n)[3]; }
    void SetLeft(Node n, Node v) const { Words(n)[0] = v; }
    void SetRight(Node n, Node v) const { Words(n)[1] = v; }
    void SetParent(Node n, Node v) const { Words(n)[2] = v | (Words(n)[2] & kBlack); }
    void SetBlack(Node n, bool black) const {
      Words(n)[2] = (Words(n)[2] & ~tl_uint32(kBlack)) | (black ? tl_uint32(kBlack) : 0);
    }
  };
  tl_uint8* Base() const { return base_; }
  tl_uint32 TreeRoot() const { return treeRoot_; }
  TreeTraits GetTreeTraits() const { return TreeTraits{base_}; }
  // Number of entries in bin i (0..31), for checks.
  tl_uint32 CountBinEntries(tl_uint32 bin) const;

 private:
  typedef tl_uint32 Off;  // offset from base_ of a header, list node or tree node

  tl_uint32* W(Off o) const { return reinterpret_cast<tl_uint32*>(base_ + o); }
  Off NextOf(Off h) const { return W(h)[1] & ~tl_uint32(kFlagMask); }
  Off PrevOf(Off h) const { return W(h)[0]; }
  bool InUse(Off h) const { return (W(h)[1] & kInUse) != 0; }
  bool PrevInUse(Off h) const { return (W(h)[1] & kPrevInUse) != 0; }
  tl_uint32 SpanOf(Off h) const { return NextOf(h) - h; }
  // Every store to a header's word 1 (next link and flags) is atomic: a block's holder
  // reads its own header's word without the lock (GetHeldBlockSize), while the heap,
  // under the lock, rewrites the words of free blocks and the previous-in-use bit of
  // the blocks after them.
  void SetWord1(Off h, tl_uint32 value) const;
  tl_uint32 LoadWord1(Off h) const { return std::atomic_ref<tl_uint32>(W(h)[1]).load(std::memory_order_relaxed); }
  Off HeaderOf(const void* p) const {
    return static_cast<Off>(static_cast<const tl_uint8*>(p) - base_) - kHeaderSize;
  }
  void* UserOf(Off h) const { return base_ + h + kHeaderSize; }

  static tl_uint32 BinOfSpan(tl_uint32 span) { return span / 16 - 1; }
  Off BinHead(tl_uint32 bin) const { return bin * 8; }
  bool BinEmpty(tl_uint32 bin) const { return W(BinHead(bin))[0] == BinHead(bin); }

  // Free-block filing.
  void ListAppend(tl_uint32 bin, Off h);
  void ListUnlink(Off h);
  void TreeInsert(Off h);
  void TreeErase(Off h);
  void TreeReplace(Off oldHeader, Off newHeader, tl_uint32 newSpan);
  void File(Off h);
  void Unfile(Off h);

  // Splitting helpers; every one leaves the chosen block marked in use.
  Off MakeFreeBlock(Off h, Off next);
  void MarkWhole(Off h);
  void SplitLow(Off h, tl_uint32 span);

  bool Reserve(tl_size size, tl_uint32& span);
  void Unreserve(tl_uint32 span);
  Off SmallAllocate(tl_uint32 span);
  Off LargeAllocate(tl_uint32 span);
  Off TakeAligned(Off h, tl_uint32 span, tl_uint32 alignment, bool exactOnly);
  Off AlignedAllocate(tl_uint32 span, tl_uint32 alignment);
  Off BackCarve(Off h, tl_uint32 span);
  Off BackCarveAligned(Off h, tl_uint32 span, Off userTop);

  tl_uint32 capacity_ = 0;
  tl_uint32 freeBytes_ = 0;
  tl_uint32 blocksInUse_ = 0;
  tl_uint8* base_ = nullptr;  // the bin table
  Off treeRoot_ = 0;
  Off firstBlock_ = 0;
  Off terminator_ = 0;
};

// Inline: a cached heap's every free reads it.
inline tl_uint32 TLRobustHeap::HeldBlockSize(const HeldRange& range, const void* pointer) {
  const tl_uint8* p = static_cast<const tl_uint8*>(pointer);
  const tl_uint8* base = range.base;
  if (base == nullptr || (reinterpret_cast<std::uintptr_t>(p) & 15) != 0 || p < base + range.firstBlock + kHeaderSize ||
      p >= base + range.terminator + kHeaderSize)
    return 0;
  const Off h = static_cast<Off>(p - base) - kHeaderSize;
  const tl_uint32 word =
      std::atomic_ref<tl_uint32>(const_cast<tl_uint32*>(reinterpret_cast<const tl_uint32*>(base + h))[1])
          .load(std::memory_order_relaxed);
  const Off next = word & ~tl_uint32(kFlagMask);
  if ((word & kInUse) == 0 || next <= h || next > range.terminator || ((next - h) & 15) != 0) return 0;
  return next - h - 4;
}

}  // namespace TLKR
