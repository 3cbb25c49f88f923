// The kernel services the reflection layer relies on, each behind one small
// function: the system heap for the registry and the method records, the default
// heap and the release by address for instances, and the singleton lock.
#pragma once

#include <cstddef>
#include <new>

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace TLKR {
class TLAllocator;
}

namespace TLRF {
namespace detail {

// Registry storage and method records.
void* SystemHeapAllocate(tl_size size, tl_size alignment);
void SystemHeapFree(void* block);

// Instances created without a heap.
void* DefaultHeapAllocate(tl_size size, tl_size alignment);
// An instance's memory: from heap when given, else from the default heap.
void* AllocateInstance(tl_size size, tl_size alignment, TLKR::TLAllocator* heap);
// Returns an instance's memory: to heap when given, else to the heap that owns it.
void ReleaseInstanceMemory(void* block, TLKR::TLAllocator* heap);

// Makes sure the process-wide singleton lock exists (it is not taken).
void EnsureSingletonLock();

// Container allocator of the registry's growable arrays (system heap).
template <class T>
struct SystemHeapStdAllocator {
  typedef T value_type;
  SystemHeapStdAllocator() noexcept = default;
  template <class U>
  SystemHeapStdAllocator(const SystemHeapStdAllocator<U>&) noexcept {}
  T* allocate(std::size_t n) {
    void* p = SystemHeapAllocate(n * sizeof(T), alignof(T));
    if (!p) throw std::bad_alloc();
    return static_cast<T*>(p);
  }
  void deallocate(T* p, std::size_t) noexcept { SystemHeapFree(p); }
  template <class U>
  bool operator==(const SystemHeapStdAllocator<U>&) const noexcept {
    return true;
  }
};

}  // namespace detail
}  // namespace TLRF
