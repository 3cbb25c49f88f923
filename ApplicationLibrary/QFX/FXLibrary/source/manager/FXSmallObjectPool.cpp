/*
 * Implements the pool holders: construction makes one small-object allocator on the parent heap,
 * and allocating, freeing and trimming pass through to it or do nothing without it. The template
 * bodies are kept here, so the explicit instantiations at the end supply the code for both
 * threading policies.
 */
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXSmallObjectPool.h"

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"

namespace QFX {

template <class P>
FXSmallObjectPool<P>::FXSmallObjectPool(TLKR::TLAllocator* heap, tl_uint32 chunkSize)
    : heap_(heap), chunkSize_(chunkSize) {
  // A null allocator_ is the only sign of a failed allocation, so whoever builds a holder has to
  // test GetAllocator.
  void* memory = TLAllocate(sizeof(Allocator), 4, heap);
  if (memory) allocator_ = new (memory) Allocator(heap, chunkSize, 84, 4, 4);
}

template <class P>
FXSmallObjectPool<P>::~FXSmallObjectPool() {
  if (allocator_) {
    TLDeleteToHeap(allocator_, heap_);
    allocator_ = nullptr;
  }
}

template <class P>
void FXSmallObjectPool<P>::Trim() {
  if (allocator_) allocator_->ReleaseFreeChunks();
}

template <class P>
void* FXAllocatorHolder<P>::Allocate(tl_size size, tl_size alignment) {
  // The base class depends on P, so its member is found only through this.
  typename FXSmallObjectPool<P>::Allocator* allocator = this->GetAllocator();
  return allocator ? allocator->AllocateAligned(size, alignment) : nullptr;
}

template <class P>
void FXAllocatorHolder<P>::Free(void* block, tl_size size, tl_size alignment) {
  typename FXSmallObjectPool<P>::Allocator* allocator = this->GetAllocator();
  if (block && allocator) allocator->FreeSizedAligned(block, size, alignment);
}

template class FXSmallObjectPool<TLKR::TLSingleThreadingPolicy>;
template class FXSmallObjectPool<TLKR::TLMultiThreadingPolicy>;
template class FXAllocatorHolder<TLKR::TLSingleThreadingPolicy>;
template class FXAllocatorHolder<TLKR::TLMultiThreadingPolicy>;

}  // namespace QFX
