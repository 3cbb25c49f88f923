// A vector whose capacity N is fixed at compile time: the elements live inside the
// object. Access out of range, growth beyond N and erasure through an iterator of
// another range stop the program.
#pragma once

#include <new>

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "ClassLibrary/Core/System/TLPanic.h"

namespace TLUT {

// Slots 0 to size_ - 1 hold constructed elements and the rest is raw storage; each method keeps
// that split, constructing in a raw slot and destroying when one is given up. Iterators are plain
// pointers into the object, so they do not carry over to a copy.
template <class T, tl_size N>
class TLFixedVector {
 public:
  typedef T value_type;
  typedef T* iterator;
  typedef const T* const_iterator;
  typedef tl_size size_type;

  TLFixedVector() {}
  TLFixedVector(const TLFixedVector& other) {
    for (const T& v : other) push_back(v);
  }
  TLFixedVector& operator=(const TLFixedVector& other) {
    // Without this test, self-assignment would destroy the elements before copying them.
    if (this != &other) {
      clear();
      for (const T& v : other) push_back(v);
    }
    return *this;
  }
  ~TLFixedVector() { clear(); }

  size_type size() const { return size_; }
  static constexpr size_type capacity() { return N; }
  static constexpr size_type max_size() { return N; }
  bool empty() const { return size_ == 0; }
  bool full() const { return size_ == N; }

  T& operator[](size_type i) {
    if (i >= size_) TLPanic("TLFixedVector", 39, "access to an out of range.");
    return data()[i];
  }
  const T& operator[](size_type i) const {
    if (i >= size_) TLPanic("TLFixedVector", 61, "access to an out of range.");
    return data()[i];
  }
  T& front() { return (*this)[0]; }
  // On an empty vector size_ - 1 wraps to the largest value, so the range check in operator[]
  // still catches it.
  T& back() { return (*this)[size_ - 1]; }
  T* data() { return reinterpret_cast<T*>(storage_); }
  const T* data() const { return reinterpret_cast<const T*>(storage_); }
  iterator begin() { return data(); }
  iterator end() { return data() + size_; }
  const_iterator begin() const { return data(); }
  const_iterator end() const { return data() + size_; }

  template <class... Args>
  T& emplace_back(Args&&... args) {
    if (size_ >= N) TLPanic("TLFixedVector", 105, "out of memory.");
    T* p = ::new (static_cast<void*>(data() + size_)) T(static_cast<Args&&>(args)...);
    // Raised only after construction, so a constructor that throws leaves the size unchanged.
    ++size_;
    return *p;
  }
  void push_back(const T& value) { emplace_back(value); }
  void pop_back() {
    if (size_ == 0) TLPanic("TLFixedVector", 61, "access to an out of range.");
    data()[--size_].~T();
  }
  iterator insert(const_iterator where, const T& value) {
    CheckIterator(where, true);
    if (size_ >= N) TLPanic("TLFixedVector", 268, "out of memory.");
    const size_type pos = static_cast<size_type>(where - data());
    // value may refer to an element of this vector, which the shift would overwrite.
    const T copy(value);
    T* p = data();
    if (pos == size_) {
      ::new (static_cast<void*>(p + size_)) T(copy);
    } else {
      ::new (static_cast<void*>(p + size_)) T(static_cast<T&&>(p[size_ - 1]));
      // The last element was move-constructed into the raw slot above; the others can be assigned,
      // from the back down. Inserting x at 1 in a, b, c moves c to slot 3, b to slot 2, then
      // writes x to slot 1.
      for (size_type i = size_ - 1; i > pos; --i) p[i] = static_cast<T&&>(p[i - 1]);
      p[pos] = copy;
    }
    ++size_;
    return p + pos;
  }
  iterator erase(const_iterator where) {
    CheckIterator(where, false);
    const size_type pos = static_cast<size_type>(where - data());
    T* p = data();
    for (size_type i = pos; i + 1 < size_; ++i) p[i] = static_cast<T&&>(p[i + 1]);
    // After the shift the last slot is surplus. The returned position names the following element,
    // or end() if the last one was erased.
    p[--size_].~T();
    return p + pos;
  }
  void resize(size_type n, const T& value = T()) {
    // Checked before the loops, so an excessive size is refused before any element is added.
    if (n > N) TLPanic("TLFixedVector", 592, "out of memory.");
    while (size_ > n) pop_back();
    while (size_ < n) emplace_back(value);
  }
  void clear() {
    while (size_) data()[--size_].~T();
  }

 private:
  // end allowed: an insertion point; otherwise the iterator must name an element.
  void CheckIterator(const_iterator it, bool endAllowed) const {
    if (it < data() || it > data() + size_ || (!endAllowed && it == data() + size_)) {
      TLPanic("TLFixedVector", 1131, "Not a valid iterator.");
    }
  }

  // Raw aligned bytes, so creating the vector constructs no T and T needs no default constructor
  // for it.
  alignas(T) unsigned char storage_[N * sizeof(T)];
  size_type size_ = 0;
};

}  // namespace TLUT
