/*
 * Runs each operation on the 32-bit value between a Lock and an Unlock of the value's own mutex.
 * Increment and Decrement take the lock through Add and Subtract. Two calls in a row are not
 * atomic together, so a Get after an Increment may already see another thread's change.
 */
#include "ClassLibrary/Core/Kernel/Sync/TLAtomicValue.h"

template <class T>
T TLAtomicValue<T>::Get() {
  mutex_.Lock(TLKR::kTLInfinite);
  T value = value_;
  mutex_.Unlock();
  return value;
}

template <class T>
tl_int32 TLAtomicValue<T>::Set(T value) {
  mutex_.Lock(TLKR::kTLInfinite);
  value_ = value;
  return mutex_.Unlock();
}

// Arithmetic wraps as on 32-bit words (done unsigned, so a signed overflow is defined).
template <class T>
tl_int32 TLAtomicValue<T>::Add(T value) {
  mutex_.Lock(TLKR::kTLInfinite);
  value_ = static_cast<T>(static_cast<tl_uint32>(value_) + static_cast<tl_uint32>(value));
  return mutex_.Unlock();
}

template <class T>
tl_int32 TLAtomicValue<T>::Subtract(T value) {
  mutex_.Lock(TLKR::kTLInfinite);
  value_ = static_cast<T>(static_cast<tl_uint32>(value_) - static_cast<tl_uint32>(value));
  return mutex_.Unlock();
}

template <class T>
tl_int32 TLAtomicValue<T>::And(T mask) {
  mutex_.Lock(TLKR::kTLInfinite);
  value_ &= mask;
  return mutex_.Unlock();
}

template <class T>
tl_int32 TLAtomicValue<T>::Or(T mask) {
  mutex_.Lock(TLKR::kTLInfinite);
  value_ |= mask;
  return mutex_.Unlock();
}

template <class T>
tl_int32 TLAtomicValue<T>::Increment() {
  return Add(1);
}

template <class T>
tl_int32 TLAtomicValue<T>::Decrement() {
  return Subtract(1);
}

template <class T>
tl_int32 TLAtomicValue<T>::DecrementIfPositive() {
  mutex_.Lock(TLKR::kTLInfinite);
  // Test and decrement share one lock, so two threads cannot both take the last 1. Only zero stays
  // put: a signed -1 reads as 0xFFFFFFFF and becomes -2.
  if (static_cast<tl_uint32>(value_) != 0) value_ = static_cast<T>(static_cast<tl_uint32>(value_) - 1u);
  return mutex_.Unlock();
}

template class TLAtomicValue<tl_int32>;
template class TLAtomicValue<tl_uint32>;
