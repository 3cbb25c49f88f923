// The kernel services the reflection layer relies on: the system heap for the
// registry and the method records, the default heap and the release by address for
// instances, and the singleton lock.
#pragma once

#include "ClassLibrary/Core/Kernel/Memory/TLStdAllocator.h"
#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "ClassLibrary/Core/Util/TLXVector.h"

namespace TLKR {
class TLAllocator;
}

namespace TLRF {
namespace detail {

// Registry storage and method records.
void* SystemHeapAllocate(tl_size size, tl_size alignment);
void SystemHeapFree(void* block);

// An instance's memory: from heap when given, else from the default heap.
void* AllocateInstance(tl_size size, tl_size alignment, TLKR::TLAllocator* heap);
// Returns an instance's memory: to heap when given, else to the heap that owns it.
void ReleaseInstanceMemory(void* block, TLKR::TLAllocator* heap);

// Makes sure the process-wide singleton lock exists (it is not taken).
void EnsureSingletonLock();

// Container traits of the registry's growable arrays: the system heap.
struct SystemHeapTraits {
  static TLKR::TLAllocator* GetAllocator();
};

template <class T>
using SystemHeapArray = tessaline2::stdx::xvector<T, TLKR::TLStdAllocator<T, SystemHeapTraits>>;

}  // namespace detail
}  // namespace TLRF
