#include "ClassLibrary/Core/Reflection/TLReflectionServices.h"

#include <cstdlib>

#include "ClassLibrary/Core/Kernel/TLAllocator.h"
#include "ClassLibrary/Core/Kernel/TLRuntimeHeap.h"
#include "ClassLibrary/Core/Kernel/TLSingletonLock.h"

namespace TLRF {
namespace detail {

// Until the system heap is in the tree, its blocks come from the C library's heap.
void* SystemHeapAllocate(tl_size size, tl_size alignment) {
  if (alignment < sizeof(void*)) alignment = sizeof(void*);
  void* block = nullptr;
  if (posix_memalign(&block, alignment, size ? size : 1) != 0) return nullptr;
  return block;
}

void SystemHeapFree(void* block) { std::free(block); }

// The default heap is the run-time heap.
void* DefaultHeapAllocate(tl_size size, tl_size alignment) { return TLGetRuntimeHeap()->AllocateAligned(size, alignment); }

void* AllocateInstance(tl_size size, tl_size alignment, TLKR::TLAllocator* heap) {
  return heap ? heap->AllocateAligned(size, alignment) : DefaultHeapAllocate(size, alignment);
}

void ReleaseInstanceMemory(void* block, TLKR::TLAllocator* heap) {
  if (!block) return;
  if (heap) {
    heap->Free(block);
  } else {
    // Until the heap manager can tell the owner of an address, every instance
    // released without a heap goes to the run-time heap, the owner of every
    // address outside the heap areas.
    TLGetRuntimeHeap()->Free(block);
  }
}

void EnsureSingletonLock() { TLGetSingletonLock(); }

}  // namespace detail
}  // namespace TLRF
