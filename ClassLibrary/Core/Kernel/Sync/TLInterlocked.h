// Atomic operations on 32-bit words, each a full barrier. Unlike the platform's
// functions, increment and decrement return the value before the change.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "Platform/Win32/Win32Interlocked.h"

// Returns the previous value.
inline tl_int32 TLInterlockedExchange(volatile tl_int32* target, tl_int32 value) {
  return InterlockedExchange(target, value);
}

// The current value (a compare-exchange of the value with itself).
inline tl_int32 TLInterlockedRead(volatile tl_int32* target) { return InterlockedCompareExchange(target, 0, 0); }

// The target takes exchange only when it equals comparand; returns the previous value.
inline tl_int32 TLInterlockedCompareExchange(volatile tl_int32* target, tl_int32 exchange, tl_int32 comparand) {
  return InterlockedCompareExchange(target, exchange, comparand);
}

inline tl_int32 TLInterlockedIncrement(volatile tl_int32* target) {
  return static_cast<tl_int32>(static_cast<tl_uint32>(InterlockedIncrement(target)) - 1u);
}

inline tl_int32 TLInterlockedDecrement(volatile tl_int32* target) {
  return static_cast<tl_int32>(static_cast<tl_uint32>(InterlockedDecrement(target)) + 1u);
}

// Returns the value before the operation; retries until no other thread interfered.
inline tl_int32 TLInterlockedOr(volatile tl_int32* target, tl_int32 mask) {
  for (;;) {
    const tl_int32 old = __atomic_load_n(target, __ATOMIC_RELAXED);  // an atomic read, checked by the exchange
    if (InterlockedCompareExchange(target, old | mask, old) == old) return old;
  }
}
