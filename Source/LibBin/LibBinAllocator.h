// The chunk library's allocator. Every object and buffer of the library comes from a
// pair of replaceable hooks (allocate a byte count, free a pointer), by default the
// global array new and delete. Buffers carry a prefix holding their capacity in
// elements: 32 bits, padded so that the elements behind it stay 8-byte aligned.
#pragma once

#include <new>
#include <type_traits>
#include <utility>

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace QVLibBin {

using AllocateHook = void* (*)(tl_size bytes);
using FreeHook = void (*)(void* pointer);

// Null restores the default of either hook. Set them before anything is allocated.
void SetAllocatorHooks(AllocateHook allocate, FreeHook release);

// Raw memory from the hooks; null when the hook fails or the size is above 0x7FFFFFFF.
void* Allocate(tl_size bytes);
void Free(void* pointer);

// A buffer of capacity elements of elementSize bytes behind its capacity prefix; null
// on failure. FreeBlock takes the pointer AllocateBlock gave (null is ignored).
void* AllocateBlock(tl_int64 capacity, tl_size elementSize);
void FreeBlock(void* block);
tl_uint32 BlockCapacity(const void* block);

template <class T>
T* AllocateArray(tl_int64 capacity) {
  return static_cast<T*>(AllocateBlock(capacity, sizeof(T)));
}

// Objects: constructed in memory from the hooks (null on failure) and destroyed
// through their (virtual) destructor before the memory returns to the hooks.
template <class T, class... Args>
T* New(Args&&... args) {
  void* memory = Allocate(sizeof(T));
  if (memory == nullptr) return nullptr;
  return ::new (memory) T(std::forward<Args>(args)...);
}

template <class T>
void Delete(T* object) {
  if (object == nullptr) return;
  void* memory;
  if constexpr (std::is_polymorphic_v<T>) {
    memory = dynamic_cast<void*>(object);
  } else {
    memory = object;
  }
  object->~T();
  Free(memory);
}

}  // namespace QVLibBin
