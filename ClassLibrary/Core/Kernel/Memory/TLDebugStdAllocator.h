// A container allocator over a debug heap for the kernel's debuggers: a node that
// cannot be allocated panics "out of memory".
#pragma once

#include <cstddef>

#include "ClassLibrary/Core/Kernel/Memory/TLAllocator.h"
#include "ClassLibrary/Core/System/TLPanic.h"

namespace TLKR {

template <class T>
class TLDebugStdAllocator {
 public:
  typedef T value_type;

  explicit TLDebugStdAllocator(TLAllocator* heap) : heap_(heap) {}
  template <class U>
  TLDebugStdAllocator(const TLDebugStdAllocator<U>& other) noexcept : heap_(other.GetHeap()) {}

  TLAllocator* GetHeap() const { return heap_; }

  T* allocate(std::size_t n) {
    void* p = nullptr;
    if (n <= static_cast<std::size_t>(-1) / sizeof(T)) p = heap_->AllocateAligned(n * sizeof(T), alignof(T));
    if (!p) TL_PANIC("out of memory");
    return static_cast<T*>(p);
  }
  void deallocate(T* p, std::size_t) { heap_->Free(p); }

  template <class U>
  bool operator==(const TLDebugStdAllocator<U>& other) const {
    return heap_ == other.GetHeap();
  }

 private:
  TLAllocator* heap_;
};

}  // namespace TLKR
