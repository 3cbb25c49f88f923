// A container allocator that embeds its storage: one buffer of N elements inside
// the allocator object, handed out whole, once. The fixed-capacity strings use it;
// they claim the whole buffer when they are built and never reallocate.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "ClassLibrary/Core/System/TLPanic.h"

namespace TLKR {

template <class T, tl_size N>
class TLFixedStdAllocator {
 public:
  typedef T value_type;
  // Tells the engine containers that the storage cannot move to another allocator.
  static constexpr bool kEmbedsStorage = true;

  TLFixedStdAllocator() : flags_(0) {}
  // A copy has a buffer of its own but is marked as a copy: it hands out single
  // elements only.
  TLFixedStdAllocator(const TLFixedStdAllocator&) : flags_(kCopied) {}
  TLFixedStdAllocator& operator=(const TLFixedStdAllocator&) { return *this; }
  // A container copied from one on this allocator gets a fresh allocator.
  TLFixedStdAllocator select_on_container_copy_construction() const { return TLFixedStdAllocator(); }

  T* allocate(tl_size n) {
    if (n > N) TLPanic("TLFixedStdAllocator", 185, "Expected buffer size too large");
    if ((flags_ & kCopied) && n != 1) {
      TLPanic("TLFixedStdAllocator", 186, "Tried to allocate too large memory block from copied TLFixedStdAllocator.");
    }
    if (flags_ & kHandedOut) TLPanic("TLFixedStdAllocator", 48, "Memory already allocated.");
    flags_ |= kHandedOut;
    return reinterpret_cast<T*>(buffer_);
  }
  void deallocate(T*, tl_size n) {
    if (n > N) TLPanic("TLFixedStdAllocator", 288, "Invalid item number.");
    flags_ &= static_cast<tl_uint8>(~kHandedOut);
  }
  tl_size max_size() const { return N; }
  bool IsCopy() const { return (flags_ & kCopied) != 0; }
  bool IsHandedOut() const { return (flags_ & kHandedOut) != 0; }

  // Two fixed allocators are the same only when they are one object.
  bool operator==(const TLFixedStdAllocator& other) const { return this == &other; }

 private:
  enum : tl_uint8 { kCopied = 1, kHandedOut = 2 };
  alignas(T) unsigned char buffer_[N * sizeof(T)];
  tl_uint8 flags_;
};

}  // namespace TLKR
