// Provisional forms of the kernel services used by the reflection layer, until the
// kernel's heaps and sync objects are in the tree: the system heap and the default
// heap are the C library's heap (the run-time heap the kernel puts there serves
// the same memory), the release by address returns to it, and one process-wide
// mutex guards descriptor building.
#include "ClassLibrary/Core/Reflection/TLReflectionServices.h"

#include <cstdlib>
#include <mutex>

#include "ClassLibrary/Core/Kernel/TLAllocator.h"

namespace TLRF {
namespace detail {

namespace {

void* AlignedAllocate(tl_size size, tl_size alignment) {
  if (alignment < sizeof(void*)) alignment = sizeof(void*);
  if (size == 0) size = 1;
  void* block = nullptr;
  if (posix_memalign(&block, alignment, size) != 0) return nullptr;
  return block;
}

std::mutex& DescriptorMutex() {
  static std::mutex mutex;
  return mutex;
}

}  // namespace

void* SystemHeapAllocate(tl_size size, tl_size alignment) { return AlignedAllocate(size, alignment); }

void SystemHeapFree(void* block) { std::free(block); }

void* DefaultHeapAllocate(tl_size size, tl_size alignment) { return AlignedAllocate(size, alignment); }

void* AllocateInstance(tl_size size, tl_size alignment, TLKR::TLAllocator* heap) {
  return heap ? heap->AllocateAligned(size, alignment) : DefaultHeapAllocate(size, alignment);
}

void ReleaseInstanceMemory(void* block, TLKR::TLAllocator* heap) {
  if (!block) return;
  if (heap) {
    heap->Free(block);
  } else {
    std::free(block);
  }
}

void EnsureSingletonLock() {}

void LockDescriptorTable(const void*) { DescriptorMutex().lock(); }

void UnlockDescriptorTable(const void*) { DescriptorMutex().unlock(); }

}  // namespace detail
}  // namespace TLRF
