// A buffer managed from both ends with almost no bookkeeping. Front blocks carry no
// header and are released together, by returning the top to an earlier mark; back
// blocks carry an 8-byte header {link to the header above, in-use flag} and are freed
// one by one, their space reclaimed as soon as they are the lowest. Positions are
// 32-bit offsets from the buffer start. Not thread-safe.
#pragma once

#include <cstdint>

#include "ClassLibrary/Core/Kernel/Memory/TLAllocator.h"

namespace TLKR {

class TLLinearHeap {
 public:
  TLLinearHeap() { Clear(); }
  TLLinearHeap(const TLLinearHeap&) = delete;
  TLLinearHeap& operator=(const TLLinearHeap&) = delete;

  void Attach(void* buffer, tl_uint32 size);
  void AttachIfEmpty(void* buffer, tl_uint32 size) {
    if (!IsAttached()) Attach(buffer, size);
  }
  void Clear();
  bool Terminate() {
    Clear();
    return true;
  }
  bool IsAttached() const { return start_ != nullptr; }

  tl_uint32 GetCapacity() const { return end_; }
  tl_uint32 GetFreeBytes() const { return bottom_ - top_; }
  tl_uint32 GetLargestFreeBlock() const { return bottom_ - top_; }

  void* Allocate(tl_uint32 size);
  void* AllocateAligned(tl_uint32 size, tl_uint32 alignment);
  void* BackAllocate(tl_uint32 size) { return BackAllocateAligned(size, 4); }
  void* BackAllocateAligned(tl_uint32 size, tl_uint32 alignment);
  void BackFree(void* block);
  // Usable bytes of a back block (header to link, less the header); 0 for others.
  tl_uint32 GetBackBlockSize(void* block) const;

  void FreeAll() { top_ = 0; }
  void* GetMark() const { return start_ + top_; }
  void FreeUntil(void* mark);
  void CheckOwnership(const void* block) const;
  bool Contains(const void* block) const;

  bool WalkBlocks(TLHeapBlockInfo* info) const;
  void* VerifyBlock(void* block);
  void FillBlock(void* block, const void* pattern, tl_uint32 patternSize);

 private:
  tl_uint32& Link(tl_uint32 header) { return *reinterpret_cast<tl_uint32*>(start_ + header); }
  tl_uint32& Flag(tl_uint32 header) { return *reinterpret_cast<tl_uint32*>(start_ + header + 4); }
  tl_uint32 Link(tl_uint32 header) const { return *reinterpret_cast<const tl_uint32*>(start_ + header); }
  tl_uint32 Flag(tl_uint32 header) const { return *reinterpret_cast<const tl_uint32*>(start_ + header + 4); }
  tl_uint32 OffsetOf(const void* p) const {
    return static_cast<tl_uint32>(static_cast<const unsigned char*>(p) - start_);
  }

  unsigned char* start_;
  tl_uint32 end_;     // offsets from start_
  tl_uint32 top_;
  tl_uint32 bottom_;
};

}  // namespace TLKR
