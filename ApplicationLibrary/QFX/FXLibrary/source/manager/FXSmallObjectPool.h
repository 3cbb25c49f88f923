// The effects library's small-object pool holders. The base part owns one engine
// small-object allocator (pools of 84 down to 4 bytes in steps of 4, 21 pools) drawn
// from a parent heap; FXAllocatorHolder adds the allocation interface the library uses.
#pragma once

#include "ClassLibrary/Core/Kernel/Heap/TLSmallObjectAllocator.h"

namespace QFX {

template <class ThreadingPolicy>
class FXSmallObjectPool {
 public:
  typedef TLKR::TLSmallObjectAllocator<ThreadingPolicy> Allocator;

  // Allocates the allocator object from the heap (alignment 4) and builds it with
  // (heap, chunk size, 84, 4, 4); a failed allocation leaves the allocator null.
  FXSmallObjectPool(TLKR::TLAllocator* heap, tl_uint32 chunkSize);
  virtual ~FXSmallObjectPool();
  FXSmallObjectPool(const FXSmallObjectPool&) = delete;
  FXSmallObjectPool& operator=(const FXSmallObjectPool&) = delete;

  // Gives every chunk whose blocks are all free back to the parent heap.
  void Trim();

  Allocator* GetAllocator() const { return allocator_; }
  TLKR::TLAllocator* GetHeap() const { return heap_; }
  tl_uint32 GetChunkSize() const { return chunkSize_; }

 private:
  Allocator* allocator_ = nullptr;
  TLKR::TLAllocator* heap_;
  tl_uint32 chunkSize_;
};

typedef FXSmallObjectPool<TLKR::TLSingleThreadingPolicy> FXSmallObjectPoolSingle;
typedef FXSmallObjectPool<TLKR::TLMultiThreadingPolicy> FXSmallObjectPoolMulti;

// A pool holder with the allocation interface: blocks of a size and alignment from the
// pools (sizes above 84 from the parent heap), returned with the same size.
template <class ThreadingPolicy>
class FXAllocatorHolder : public FXSmallObjectPool<ThreadingPolicy> {
 public:
  FXAllocatorHolder(TLKR::TLAllocator* heap, tl_uint32 chunkSize)
      : FXSmallObjectPool<ThreadingPolicy>(heap, chunkSize) {}
  // Null when the holder has no allocator or the pools and the heap have no block.
  void* Allocate(tl_size size, tl_size alignment);
  void Free(void* block, tl_size size, tl_size alignment);
};

extern template class FXSmallObjectPool<TLKR::TLSingleThreadingPolicy>;
extern template class FXSmallObjectPool<TLKR::TLMultiThreadingPolicy>;
extern template class FXAllocatorHolder<TLKR::TLSingleThreadingPolicy>;
extern template class FXAllocatorHolder<TLKR::TLMultiThreadingPolicy>;

typedef FXAllocatorHolder<TLKR::TLMultiThreadingPolicy> FXSystemHeap;
typedef FXAllocatorHolder<TLKR::TLMultiThreadingPolicy> FXInstanceHeap;
typedef FXAllocatorHolder<TLKR::TLSingleThreadingPolicy> FXSingleThreadHeap;

}  // namespace QFX
