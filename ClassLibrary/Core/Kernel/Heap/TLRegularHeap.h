// Segregated-fit heap over one caller-supplied buffer. Every block carries a header
// as large as the heap's alignment (at least 16 bytes); free blocks sit in circular
// lists whose size classes double from one list to the next. Not thread-safe: a
// heap strategy adds the lock.
#pragma once

#include <cstdint>

#include "ClassLibrary/Core/Kernel/Memory/TLAllocator.h"
#include "ClassLibrary/Core/Kernel/Heap/TLHeapWords.h"

namespace TLKR {

class TLRegularHeap {
 public:
  // A multi-threaded default strategy may cache freed blocks per thread.
  static constexpr bool kThreadCacheable = true;

  TLRegularHeap();
  // As Setup / SetupAligned; panics when the set-up fails.
  TLRegularHeap(void* buffer, tl_uint32 size);
  TLRegularHeap(void* buffer, tl_uint32 size, tl_uint32 alignment);
  TLRegularHeap(const TLRegularHeap&) = delete;
  TLRegularHeap& operator=(const TLRegularHeap&) = delete;

  bool Initialize(void* buffer, tl_uint32 size, tl_uint32 alignment);
  bool Setup(void* buffer, tl_uint32 size);
  bool SetupAligned(void* buffer, tl_uint32 size, tl_uint32 alignment);
  bool Terminate();
  bool IsSetUp() const { return w_.Field(kFirst) != 0; }

  void* Allocate(tl_uint32 size);
  void* AllocateWithAlignment(tl_uint32 size, tl_uint32 alignment);
  void* AllocateAligned(tl_uint32 size, tl_uint32 alignment);
  void Free(void* block);

  tl_uint32 GetSize() const { return w_.Field(kTerminator) - w_.Field(kFirst); }
  tl_uint32 GetFreeBytes() const { return w_.Field(kFreeBytes); }
  tl_uint32 GetLargestFreeBlock();
  tl_uint32 CountBlocksInUse() const;
  tl_uint32 GetBlockSize(void* block) const;
  // The usable size of a block in use, read only from words that no other block's
  // allocation or release writes while the block is in use (its own next and free
  // links), so that the block's holder may ask without the heap's lock; 0 when the
  // pointer is no block in use (a zero free link, a next link above it inside the heap
  // on whole alignments). Only the block's own header is read: its successor's lies on
  // the line of the next block, which another thread may hold and write. (Free sets the
  // free link of every header it releases, absorbed ones included, so a second release
  // still reads 0 here and meets Free's check.)
  tl_uint32 GetHeldBlockSize(const void* block) const { return HeldBlockSize(GetHeldRange(), block); }
  // The part of the heap's state that the lock-free read needs; it changes only when
  // the heap is set up or terminated, so a holder of the heap may keep a copy of it away
  // from the counters that every locked operation writes (they share the heap's words).
  struct HeldRange {
    std::uintptr_t base = 0;  // the address of offset 0
    tl_uint32 heapStart = 0, heapEnd = 0, first = 0, terminator = 0, alignment = 0;
  };
  HeldRange GetHeldRange() const;
  static tl_uint32 HeldBlockSize(const HeldRange& range, const void* block);
  tl_uint32 GetAlignment() const { return w_.Field(kAlignment); }
  bool CheckHeap() const { return true; }
  bool IsValidBlock(void* block) const;
  bool WalkBlocks(TLHeapBlockInfo* info) const;
  void* VerifyBlock(void* block);
  void FillBlock(void* block, const void* pattern, tl_uint32 patternSize);

  // Diagnostic walk of the whole structure (block chain, lists, size classes,
  // counters); used by the tests. CheckHeap stays the cheap answer above.
  bool CheckStructure() const;

 private:
  // Fields of the heap object, in order (word indices).
  enum : tl_uint32 {
    kSentinelPrev = 0, kFirst = 1, kSentinelFree = 2, kSentinelSpare = 3,
    kZeroListNext = 4, kZeroListPrev = 5, kTerminator = 6, kListStart = 7,
    kListEnd = 8, kHint = 9, kAlignment = 10, kAlignmentBits = 11,
    kHeapStart = 12, kHeapEnd = 13, kLargest = 14, kFreeBytes = 15,
  };
  static constexpr tl_uint32 kZeroList = kZeroListNext * 4;

  tl_uint32& Prev(tl_uint32 b) { return w_.At(b); }
  tl_uint32& Next(tl_uint32 b) { return w_.At(b + 4); }
  tl_uint32& Link(tl_uint32 b) { return w_.At(b + 8); }
  tl_uint32 Prev(tl_uint32 b) const { return w_.At(b); }
  tl_uint32 Next(tl_uint32 b) const { return w_.At(b + 4); }
  tl_uint32 Link(tl_uint32 b) const { return w_.At(b + 8); }
  bool IsFree(tl_uint32 b) const { return w_.At(b + 8) != 0; }
  tl_uint32 Usable(tl_uint32 b) const { return Next(b) - b - w_.Field(kAlignment); }
  tl_uint32 ListCount() const { return (w_.Field(kListEnd) - w_.Field(kListStart)) / 8; }
  tl_uint32 ListHead(tl_uint32 index) const { return w_.Field(kListStart) + 8 * index; }
  tl_uint32 ListIndex(tl_uint32 usable) const { return detail::BitLength(usable >> w_.Field(kAlignmentBits)); }
  bool ListEmpty(tl_uint32 head) const { return w_.At(head) == head; }
  tl_uint32 HeadOf(tl_uint32 b) const;
  tl_uint32 HeaderOf(const void* block) const { return w_.Offset(block) - w_.Field(kAlignment); }
  detail::BlockChain Chain() const { return {w_, w_.Field(kFirst), w_.Field(kTerminator), w_.Field(kAlignment)}; }
  bool InBlockRange(const void* block) const;
  void File(tl_uint32 b);
  void Unlink(tl_uint32 b);
  void LinkAfter(tl_uint32 b, tl_uint32 fresh);
  tl_uint32 FirstFit(tl_uint32 head, tl_uint64 need) const;
  // The lowest non-empty list at or above index; the list count when there is none.
  tl_uint32 NextOccupied(tl_uint32 index) const;
  void* Finish(tl_uint32 b);

  detail::HeapWords w_;
  // One bit per size-class list that holds a block: a cache beside the heap's words
  // (kept by File and Unlink) so that finding the next non-empty list is one bit scan
  // instead of a walk over the list heads.
  tl_uint64 occupied_ = 0;
};

// Inline: a cached heap's every free reads it. Every header lies in the buffer, past the
// heap object's own words.
inline tl_uint32 TLRegularHeap::HeldBlockSize(const HeldRange& range, const void* block) {
  const std::uintptr_t a = reinterpret_cast<std::uintptr_t>(block);
  const tl_uint32 align = range.alignment;
  if (align == 0 || a < range.base + range.heapStart || a >= range.base + range.heapEnd) return 0;
  const tl_uint32 offset = static_cast<tl_uint32>(a - range.base);
  if (offset < align) return 0;
  const tl_uint32 b = offset - align;
  if (b < range.first || b >= range.terminator) return 0;
  const tl_uint32* header = reinterpret_cast<const tl_uint32*>(range.base + b);
  if (header[2] != 0) return 0;
  const tl_uint32 n = header[1];
  if (n <= b || n - b < align || n > range.terminator || ((n - b) & (align - 1)) != 0) return 0;
  return n - b - align;
}

}  // namespace TLKR
