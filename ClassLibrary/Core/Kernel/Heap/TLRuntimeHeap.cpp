#include "ClassLibrary/Core/Kernel/Heap/TLRuntimeHeap.h"

#include "ClassLibrary/Core/Kernel/Sync/TLScopedLock.h"
#include "ClassLibrary/Core/Util/TLSingleton.h"
#include "Platform/Win32/Win32AlignedMemory.h"

namespace TLKR {

namespace {
// Heap requests are 32-bit: anything larger fails.
constexpr tl_size kLargestRequest = 0xFFFFFFFFu;
}  // namespace

void* HeapAllocator<Win32RuntimeHeapImpl>::AllocateAligned(tl_size size, tl_size alignment) {
  if (size > kLargestRequest) return nullptr;
  TLScopedLock lock(mutex_);
  return _aligned_malloc(size, alignment);
}

void* HeapAllocator<Win32RuntimeHeapImpl>::ReallocateAligned(void* block, tl_size size, tl_size alignment) {
  if (size > kLargestRequest) return nullptr;
  if (block == nullptr && size == 0) return nullptr;  // the reallocation contract
  TLScopedLock lock(mutex_);
  return _aligned_realloc(block, size, alignment);
}

void HeapAllocator<Win32RuntimeHeapImpl>::Free(void* block) {
  TLScopedLock lock(mutex_);
  _aligned_free(block);
}

void* HeapAllocator<Win32RuntimeHeapImpl>::BackAllocate(tl_size size) {
  TLScopedLock lock(mutex_);
  return impl_->Allocate(size);
}

void* HeapAllocator<Win32RuntimeHeapImpl>::BackAllocateAligned(tl_size size, tl_size alignment) {
  TLScopedLock lock(mutex_);
  return impl_->AllocateAligned(size, alignment);
}

void* HeapAllocator<Win32RuntimeHeapImpl>::BackReallocate(void* block, tl_size size) {
  TLScopedLock lock(mutex_);
  return impl_->Reallocate(block, size);
}

void* HeapAllocator<Win32RuntimeHeapImpl>::BackReallocateAligned(void* block, tl_size size, tl_size alignment) {
  TLScopedLock lock(mutex_);
  return impl_->ReallocateAligned(block, size, alignment);
}

void HeapAllocator<Win32RuntimeHeapImpl>::BackFree(void* block) {
  TLScopedLock lock(mutex_);
  impl_->Free(block);
}

}  // namespace TLKR

TLKR::TLAllocator* TLGetRuntimeHeap() { return TLUT::TLSingleton<TLKR::TLRuntimeHeap>::GetInstance(); }

void* TLRuntimeHeapAllocate(tl_size size) { return TLGetRuntimeHeap()->Allocate(size); }
void* TLRuntimeHeapAllocateAligned(tl_size size, tl_size alignment) {
  return TLGetRuntimeHeap()->AllocateAligned(size, alignment);
}
void* TLRuntimeHeapReallocate(void* block, tl_size size) { return TLGetRuntimeHeap()->Reallocate(block, size); }
void* TLRuntimeHeapReallocateAligned(void* block, tl_size size, tl_size alignment) {
  return TLGetRuntimeHeap()->ReallocateAligned(block, size, alignment);
}
void TLRuntimeHeapFree(void* block) { TLGetRuntimeHeap()->Free(block); }
