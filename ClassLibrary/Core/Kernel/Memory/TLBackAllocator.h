// Presents the back end of another allocator as an ordinary allocator: the front
// operations call the underlying back-end ones. Adds no locking of its own.
#pragma once

#include "ClassLibrary/Core/Kernel/Memory/TLAllocator.h"

namespace TLKR {

// Allocate(64) here becomes BackAllocate(64) on the underlying allocator, and Free becomes
// BackFree, so allocation and release stay on the same end. GetReservedId is not overridden and
// gives -1 whatever the underlying allocator reports.
class TLBackAllocator : public TLAllocator {
 public:
  // Leaves the underlying pointer null. SetAllocator must run before any forwarding call, because
  // those dereference the pointer without a check.
  TLBackAllocator() {}
  explicit TLBackAllocator(TLAllocator* underlying) : underlying_(underlying) {}
  TLBackAllocator(const TLBackAllocator&) = delete;
  TLBackAllocator& operator=(const TLBackAllocator&) = delete;

  // Blocks are not tracked per allocator: after a switch, Free hands even older blocks to the new
  // one, so release them first.
  void SetAllocator(TLAllocator* underlying) { underlying_ = underlying; }
  TLAllocator* GetAllocator() const { return underlying_; }

  tl_int32 GetHeapId() override { return underlying_->GetHeapId(); }
  // The caller's argument is ignored: 1 selects the back end, the only end this object allocates
  // from.
  TLAllocatorCapabilities GetCapabilities(tl_uint32) override { return underlying_->GetCapabilities(1); }
  tl_uint32 GetSize() override { return underlying_->GetSize(); }
  // The interface has no back-end form of the size queries, so the underlying answer is passed on
  // unchanged.
  tl_uint32 GetFreeBytes() override { return underlying_->GetFreeBytes(); }
  tl_uint32 GetLargestFreeBlock() override { return underlying_->GetLargestFreeBlock(); }
  tl_uint32 CountBlocksInUse() override { return underlying_->CountBlocksInUse(); }
  tl_uint32 GetBlockSize(void* block) override { return underlying_->GetBlockSize(block); }
  void* Allocate(tl_size size) override { return underlying_->BackAllocate(size); }
  void* AllocateAligned(tl_size size, tl_size alignment) override {
    return underlying_->BackAllocateAligned(size, alignment);
  }
  void* Reallocate(void* block, tl_size size) override { return underlying_->BackReallocate(block, size); }
  void* ReallocateAligned(void* block, tl_size size, tl_size alignment) override {
    return underlying_->BackReallocateAligned(block, size, alignment);
  }
  void Free(void* block) override { underlying_->BackFree(block); }
  void FreeAll() override;
  void* BackAllocate(tl_size size) override;
  void* BackAllocateAligned(tl_size size, tl_size alignment) override;
  void* BackReallocate(void* block, tl_size size) override;
  void* BackReallocateAligned(void* block, tl_size size, tl_size alignment) override;
  void BackFree(void* block) override;
  bool CheckHeap() override { return underlying_->CheckHeap(); }
  bool IsValidBlock(void* address) override { return underlying_->IsValidBlock(address); }
  bool WalkBlocks(TLHeapBlockInfo* info) override { return underlying_->WalkBlocks(info); }
  void Lock() override { underlying_->Lock(); }
  void Unlock() override { underlying_->Unlock(); }
  void* VerifyBlock(void* block) override { return underlying_->VerifyBlock(block); }
  void FillBlock(void* block, const void* pattern, tl_uint32 patternSize) override {
    underlying_->FillBlock(block, pattern, patternSize);
  }

 private:
  // Not owned: nothing here deletes it, so it must outlive its use through this object.
  TLAllocator* underlying_ = nullptr;
};

}  // namespace TLKR
