// A 32-bit value whose every operation runs under its own lock. The modifying
// operations return the result of the final Unlock (0), not the new value.
//
// The lock is the engine's light one (a critical section) rather than a kernel mutex:
// these values count references on the loading path, where a kernel mutex costs a
// handle look-up and an entry in the owner's list of held mutexes for every operation.
// Both are recursive and wait without limit, and nothing outside the value reaches the
// lock, so what the operations do and return is the same.
#pragma once

#include "ClassLibrary/Core/Kernel/Sync/TLLightMutex.h"
#include "ClassLibrary/Core/Util/TLLifecycleAdapter.h"

template <class T>
class TLAtomicValue {
  static_assert(sizeof(T) == 4, "a 32-bit value");

 public:
  TLAtomicValue() : value_(0) {}
  explicit TLAtomicValue(T initial) : value_(initial) {}

  T Get();
  tl_int32 Set(T value);
  tl_int32 Add(T value);
  tl_int32 Subtract(T value);
  tl_int32 And(T mask);
  tl_int32 Or(T mask);
  tl_int32 Increment();
  tl_int32 Decrement();
  // Decrements only when the value, read as unsigned, is not zero.
  tl_int32 DecrementIfPositive();

 private:
  TLUT::TLLifecycleAdapter<TLKR::TLPlainLightMutex> mutex_;
  T value_;
};

extern template class TLAtomicValue<tl_int32>;
extern template class TLAtomicValue<tl_uint32>;
