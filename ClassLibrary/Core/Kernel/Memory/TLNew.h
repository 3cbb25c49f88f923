// Allocation entry points. Engine code allocates from a heap it names and releases
// either to that heap or by address (the heap manager finds the owner). The default
// operator new and delete of the program stay those of the C library.
#pragma once

#include <new>
#include <type_traits>

#include "ClassLibrary/Core/Kernel/Memory/TLAllocator.h"

// The heap's AllocateAligned (size, alignment); null on failure (or for a null heap).
void* TLAllocate(tl_size size, tl_size alignment, TLKR::TLAllocator* heap);
// The heap's Allocate (size).
void* TLAllocateUnaligned(tl_size size, TLKR::TLAllocator* heap);
// Releases to a known heap; a null block does nothing, a null heap panics
// "Heap not found for releasing buffer.". The alignment has no effect.
void TLDeallocateToHeap(void* block, tl_size alignment, TLKR::TLAllocator* heap);
void TLDeallocateToHeap(void* block, TLKR::TLAllocator* heap);
// Releases to the heap that owns the address (TLFindHeapOfBuffer); null does nothing.
void TLDeallocate(void* block);

// The engine's default heap: the run-time heap.
TLKR::TLAllocator* TLGetDefaultHeap();
// Replaces the heap that containers with the default traits bind to from now on
// (TLKR::TLDefaultMemoryAllocTraits); null returns to the default heap.
void TLSetDefaultContainerHeap(TLKR::TLAllocator* heap);

// Object and array forms: new (alignment, heap) T(...), new (heap) T[n]. A failed
// allocation yields null and constructs nothing.
void* operator new(std::size_t size, tl_size alignment, TLKR::TLAllocator* heap) noexcept;
void* operator new[](std::size_t size, tl_size alignment, TLKR::TLAllocator* heap) noexcept;
void* operator new(std::size_t size, TLKR::TLAllocator* heap) noexcept;
void* operator new[](std::size_t size, TLKR::TLAllocator* heap) noexcept;
void operator delete(void* block, tl_size alignment, TLKR::TLAllocator* heap) noexcept;
void operator delete[](void* block, tl_size alignment, TLKR::TLAllocator* heap) noexcept;
void operator delete(void* block, TLKR::TLAllocator* heap) noexcept;
void operator delete[](void* block, TLKR::TLAllocator* heap) noexcept;

// Deleting an engine object: the destructor runs, then the memory goes back to the
// heap that owns it (found from the address, or the one given).
template <class T>
void TLDelete(T* object) {
  if (!object) return;
  void* start = object;
  if constexpr (std::is_polymorphic_v<T>) start = dynamic_cast<void*>(object);
  object->~T();
  TLDeallocate(start);
}

template <class T>
void TLDeleteToHeap(T* object, TLKR::TLAllocator* heap) {
  if (!object) return;
  void* start = object;
  if constexpr (std::is_polymorphic_v<T>) start = dynamic_cast<void*>(object);
  object->~T();
  TLDeallocateToHeap(start, heap);
}
