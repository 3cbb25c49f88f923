// The allocator of the engine's standard containers: binds a container to one
// TLAllocator, chosen at construction by the traits (or passed explicitly). The heap
// must be container-compatible (capability 0x20 of its front end). A failed
// allocation follows the allocation transaction (TLAllocationTransaction.h).
#pragma once

#include <cstddef>

#include "ClassLibrary/Core/Kernel/Memory/TLAllocationTransaction.h"
#include "ClassLibrary/Core/Kernel/Memory/TLAllocator.h"
#include "ClassLibrary/Core/System/TLPanic.h"

namespace TLKR {

// The engine's default heap (the run-time heap), fetched once.
struct TLDefaultMemoryAllocTraits {
  static TLAllocator* GetAllocator();
};

namespace detail {
inline void CheckContainerHeap(TLAllocator* heap) {
  if (!heap || (heap->GetCapabilities(0) & kContainerCompatible) == 0)
    TLPanic(nullptr, 62, "Tried to create container with incompatible heap.");
}
}  // namespace detail

template <class T, class Traits = TLDefaultMemoryAllocTraits>
class TLStdAllocator {
 public:
  typedef T value_type;
  typedef std::size_t size_type;
  typedef std::ptrdiff_t difference_type;
  template <class U>
  struct rebind {
    typedef TLStdAllocator<U, Traits> other;
  };

  TLStdAllocator() : heap_(Traits::GetAllocator()) { detail::CheckContainerHeap(heap_); }
  explicit TLStdAllocator(TLAllocator* heap) : heap_(heap) { detail::CheckContainerHeap(heap_); }
  TLStdAllocator(const TLStdAllocator&) noexcept = default;
  template <class U>
  TLStdAllocator(const TLStdAllocator<U, Traits>& other) noexcept : heap_(other.GetHeap()) {}
  TLStdAllocator& operator=(const TLStdAllocator&) noexcept = default;

  TLAllocator* GetHeap() const { return heap_; }

  T* allocate(std::size_t n) {
    void* p = nullptr;
    if (n <= static_cast<std::size_t>(-1) / sizeof(T)) p = heap_->AllocateAligned(n * sizeof(T), alignof(T));
    if (!p) TLAllocationTransaction::Fail();
    return static_cast<T*>(p);
  }
  void deallocate(T* p, std::size_t) { heap_->Free(p); }

  // Equal when both heaps report the same id (the temporary heaps of all threads compare equal).
  template <class U>
  bool operator==(const TLStdAllocator<U, Traits>& other) const {
    return heap_->GetHeapId() == other.GetHeap()->GetHeapId();
  }

 private:
  TLAllocator* heap_;
};

}  // namespace TLKR
