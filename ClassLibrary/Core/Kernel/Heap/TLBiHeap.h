// Two-ended heap over one caller-supplied buffer with a single free list kept in
// address order. Front allocations take the first fitting block from the low end;
// back allocations take the first fitting block from the high end and sit at its
// top. Not thread-safe: a heap strategy adds the lock.
#pragma once

#include "ClassLibrary/Core/Kernel/Memory/TLAllocator.h"
#include "ClassLibrary/Core/Kernel/Heap/TLHeapWords.h"

namespace TLKR {

class TLBiHeap {
 public:
  TLBiHeap();
  // Checks the alignment (raised to 16), then initialises.
  TLBiHeap(void* buffer, tl_uint32 size, tl_uint32 alignment);
  TLBiHeap(const TLBiHeap&) = delete;
  TLBiHeap& operator=(const TLBiHeap&) = delete;

  bool Initialize(void* buffer, tl_uint32 size, tl_uint32 alignment);
  bool Setup(void* buffer, tl_uint32 size);
  bool SetupAligned(void* buffer, tl_uint32 size, tl_uint32 alignment);
  bool Terminate();
  bool IsSetUp() const { return w_.Field(kFirst) != 0; }

  void* Allocate(tl_uint32 size) { return AllocateAligned(size, w_.Field(kAlignment)); }
  void* AllocateAligned(tl_uint32 size, tl_uint32 alignment);
  void* BackAllocate(tl_uint32 size) { return BackAllocateAligned(size, w_.Field(kAlignment)); }
  void* BackAllocateAligned(tl_uint32 size, tl_uint32 alignment);
  void Free(void* block);

  tl_uint32 GetSize() const { return w_.Field(kTerminator) - w_.Field(kFirst); }
  tl_uint32 GetFreeBytes() const { return w_.Field(kFreeBytes); }
  tl_uint32 GetLargestFreeBlock();
  tl_uint32 CountBlocksInUse() const;
  tl_uint32 GetBlockSize(void* block) const;
  tl_uint32 GetAlignment() const { return w_.Field(kAlignment); }
  bool CheckHeap() const { return true; }
  bool IsValidBlock(void* block) const;
  bool WalkBlocks(TLHeapBlockInfo* info) const;
  void* VerifyBlock(void* block);
  void FillBlock(void* block, const void* pattern, tl_uint32 patternSize);

  // Diagnostic walk of the block chain and the free list; used by the tests.
  bool CheckStructure() const;

 private:
  enum : tl_uint32 {
    kSentinelPrev = 0, kFirst = 1, kSentinelFree = 2, kReserved = 3,
    kHeadWord0 = 4, kHeadWord1 = 5, kHeadPrev = 6, kHeadNext = 7,
    kTerminator = 8, kAlignment = 9, kBufferStart = 10, kBufferEnd = 11,
    kLargest = 12, kFreeBytes = 13,
  };
  // The free-list head is laid out like a block header at this offset.
  static constexpr tl_uint32 kHead = kHeadWord0 * 4;

  tl_uint32& Prev(tl_uint32 b) { return w_.At(b); }
  tl_uint32& Next(tl_uint32 b) { return w_.At(b + 4); }
  tl_uint32& FreePrev(tl_uint32 b) { return w_.At(b + 8); }
  tl_uint32& FreeNext(tl_uint32 b) { return w_.At(b + 12); }
  tl_uint32 Prev(tl_uint32 b) const { return w_.At(b); }
  tl_uint32 Next(tl_uint32 b) const { return w_.At(b + 4); }
  tl_uint32 FreePrev(tl_uint32 b) const { return w_.At(b + 8); }
  tl_uint32 FreeNext(tl_uint32 b) const { return w_.At(b + 12); }
  bool IsFree(tl_uint32 b) const { return w_.At(b + 8) != 0; }
  tl_uint32 Usable(tl_uint32 b) const { return Next(b) - b - w_.Field(kAlignment); }
  tl_uint32 HeaderOf(const void* block) const { return w_.Offset(block) - w_.Field(kAlignment); }
  detail::BlockChain Chain() const { return {w_, w_.Field(kFirst), w_.Field(kTerminator), w_.Field(kAlignment)}; }
  bool InBuffer(const void* block) const;
  bool IsLinkValue(tl_uint32 off) const;
  void LinkAfter(tl_uint32 b, tl_uint32 fresh);
  void InsertFreeAfter(tl_uint32 pos, tl_uint32 b);
  void UnlinkFree(tl_uint32 b);
  void* Finish(tl_uint32 b);
  void ResetList();

  detail::HeapWords w_;
};

}  // namespace TLKR
