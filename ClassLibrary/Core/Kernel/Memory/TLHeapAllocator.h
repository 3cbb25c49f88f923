// The TLAllocator face of a heap holder. The adapter is embedded in the holder it
// serves and reaches the holder's strategy through Holder::Resolve, so a holder may
// find (or create) itself another way. A holder provides:
//   typedef ... Strategy;
//   static Holder* Resolve(Holder* self);          the holder to work on
//   static tl_int32 IdOf(Holder* self);            the heap id, never creating anything
//   static TLKR::TLAllocatorCapabilities CapabilitiesOf(tl_uint32 backEnd);
//   Strategy& GetStrategy();
#pragma once

#include "ClassLibrary/Core/Kernel/Memory/TLAllocator.h"

namespace TLKRD {

template <class Holder>
class HeapAllocator : public TLKR::TLAllocator {
 public:
  HeapAllocator() {}
  explicit HeapAllocator(Holder* holder) : holder_(holder) {}
  HeapAllocator(const HeapAllocator&) = delete;
  HeapAllocator& operator=(const HeapAllocator&) = delete;

  void SetHolder(Holder* holder) { holder_ = holder; }
  Holder* GetHolder() const { return holder_; }

  tl_int32 GetHeapId() override { return Holder::IdOf(holder_); }
  TLKR::TLAllocatorCapabilities GetCapabilities(tl_uint32 backEnd) override {
    Holder::Resolve(holder_);  // a static heap comes into being here as in every other slot
    return Holder::CapabilitiesOf(backEnd);
  }
  tl_uint32 GetSize() override { return S().GetSize(); }
  tl_uint32 GetFreeBytes() override { return S().GetFreeBytes(); }
  tl_uint32 GetLargestFreeBlock() override { return S().GetLargestFreeBlock(); }
  tl_uint32 CountBlocksInUse() override { return S().CountBlocksInUse(); }
  tl_uint32 GetBlockSize(void* block) override { return S().GetBlockSize(block); }
  void* Allocate(tl_size size) override { return S().Allocate(size); }
  void* AllocateAligned(tl_size size, tl_size alignment) override { return S().AllocateAligned(size, alignment); }
  void* Reallocate(void* block, tl_size size) override { return S().Reallocate(block, size); }
  void* ReallocateAligned(void* block, tl_size size, tl_size alignment) override {
    return S().ReallocateAligned(block, size, alignment);
  }
  void Free(void* block) override { S().Free(block); }
  void FreeAll() override { S().FreeAll(); }
  void* BackAllocate(tl_size size) override { return S().BackAllocate(size); }
  void* BackAllocateAligned(tl_size size, tl_size alignment) override {
    return S().BackAllocateAligned(size, alignment);
  }
  void* BackReallocate(void* block, tl_size size) override { return S().BackReallocate(block, size); }
  void* BackReallocateAligned(void* block, tl_size size, tl_size alignment) override {
    return S().BackReallocateAligned(block, size, alignment);
  }
  void BackFree(void* block) override { S().BackFree(block); }
  bool CheckHeap() override { return S().CheckHeap(); }
  bool IsValidBlock(void* address) override { return S().IsValidBlock(address); }
  bool WalkBlocks(TLKR::TLHeapBlockInfo* info) override { return S().WalkBlocks(info); }
  void Lock() override { S().Lock(); }
  void Unlock() override { S().Unlock(); }
  void* VerifyBlock(void* block) override { return S().VerifyBlock(block); }
  void FillBlock(void* block, const void* pattern, tl_uint32 patternSize) override {
    S().FillBlock(block, pattern, patternSize);
  }

 private:
  typename Holder::Strategy& S() { return Holder::Resolve(holder_)->GetStrategy(); }

  Holder* holder_ = nullptr;
};

}  // namespace TLKRD
