/*
 * Forwards the reflection layer's memory and lock needs to the kernel: registry storage and method
 * records use the system heap, while instances use the heap the caller names or, without one, the
 * default heap.
 */
#include "ClassLibrary/Core/Reflection/TLReflectionServices.h"

#include "ClassLibrary/Core/Kernel/Memory/TLAllocator.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/Kernel/Sync/TLSingletonLock.h"
#include "ClassLibrary/Core/Kernel/Memory/TLSystemHeap.h"

namespace TLRF {
namespace detail {

void* SystemHeapAllocate(tl_size size, tl_size alignment) { return TLAllocate(size, alignment, TLGetSystemHeap()); }

void SystemHeapFree(void* block) { TLDeallocateToHeap(block, TLGetSystemHeap()); }

TLKR::TLAllocator* SystemHeapTraits::GetAllocator() { return TLGetSystemHeap(); }

void* AllocateInstance(tl_size size, tl_size alignment, TLKR::TLAllocator* heap) {
  return TLAllocate(size, alignment, heap ? heap : TLGetDefaultHeap());
}

void ReleaseInstanceMemory(void* block, TLKR::TLAllocator* heap) {
  // A named heap must be the one the block was allocated from.
  if (heap) {
    TLDeallocateToHeap(block, heap);
  } else {
    TLDeallocate(block);
  }
}

void EnsureSingletonLock() { TLGetSingletonLock(); }

}  // namespace detail
}  // namespace TLRF
