// The engine's own vector template: contiguous elements in storage from an engine
// allocator, with the behaviour of a standard vector. Its growth error is the
// standard length error "xvector<T> too long"; at() reports "invalid xvector<T>
// subscript" as the standard out-of-range error.
//
// Allocator requirements: allocate(n) (never null: a failing engine allocator panics
// or leaves its transaction), deallocate(p, n), equality; optionally max_size() and
// select_on_container_copy_construction(). Storage is allocated before anything
// changes, so a failed growth leaves the vector as it was.
#pragma once

#include <new>

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace tessaline2 {
namespace stdx {

[[noreturn]] void XVectorThrowLength();     // std::length_error "xvector<T> too long"
[[noreturn]] void XVectorThrowSubscript();  // std::out_of_range "invalid xvector<T> subscript"

// Holds the allocator and the storage bounds: live elements lie in [first_, last_), raw storage in
// [last_, end_), and all three pointers are null while no storage is held.
template <class T, class Alloc>
class _Vector_val {
 protected:
  _Vector_val() : alloc_() {}
  explicit _Vector_val(const Alloc& alloc) : alloc_(alloc) {}

  // Storage must go back through an allocator equal to the one that supplied it, so move
  // assignment and swap compare allocators before they hand pointers over.
  Alloc alloc_;
  T* first_ = nullptr;
  T* last_ = nullptr;
  T* end_ = nullptr;
};

template <class T, class Alloc>
class xvector : public _Vector_val<T, Alloc> {
  typedef _Vector_val<T, Alloc> Val;

 public:
  typedef T value_type;
  typedef T& reference;
  typedef const T& const_reference;
  typedef T* pointer;
  typedef const T* const_pointer;
  // Iterators are plain pointers, so growth past the capacity leaves earlier ones dangling.
  typedef T* iterator;
  typedef const T* const_iterator;
  typedef tl_size size_type;
  typedef tl_int64 difference_type;
  typedef Alloc allocator_type;

  xvector() {}
  explicit xvector(const Alloc& alloc) : Val(alloc) {}
  xvector(size_type n, const T& value, const Alloc& alloc = Alloc()) : Val(alloc) { assign(n, value); }
  explicit xvector(size_type n, const Alloc& alloc = Alloc()) : Val(alloc) { resize(n); }
  xvector(const xvector& other) : Val(CopyAllocator(other.alloc_)) { AppendCopies(other.first_, other.last_); }
  // Takes the allocator along with the pointers, so the stolen storage is later freed through a
  // copy of its own allocator.
  xvector(xvector&& other) : Val(other.alloc_) { Steal(other); }
  ~xvector() { Destroy(); }

  // Keeps this vector's allocator, and its storage if that is large enough. Without the self test,
  // clear would destroy the elements about to be copied.
  xvector& operator=(const xvector& other) {
    if (this != &other) {
      clear();
      AppendCopies(other.first_, other.last_);
    }
    return *this;
  }
  // With equal allocators the buffer changes hands and no element moves. Otherwise the elements
  // are moved one by one into storage from this vector's allocator, and other keeps its emptied
  // storage. The allocators stay where they are in both cases.
  xvector& operator=(xvector&& other) {
    if (this != &other) {
      if (this->alloc_ == other.alloc_) {
        Destroy();
        Steal(other);
      } else {
        clear();
        reserve(other.size());
        for (T* p = other.first_; p != other.last_; ++p) emplace_back(static_cast<T&&>(*p));
        other.clear();
      }
    }
    return *this;
  }

  // Capacity.
  size_type size() const { return static_cast<size_type>(this->last_ - this->first_); }
  size_type capacity() const { return static_cast<size_type>(this->end_ - this->first_); }
  bool empty() const { return this->first_ == this->last_; }
  size_type max_size() const {
    if constexpr (requires(const Alloc& a) { a.max_size(); }) {
      return this->alloc_.max_size();
    } else {
      // Halved so that the distance between two elements still fits a signed pointer difference.
      return static_cast<size_type>(-1) / sizeof(T) / 2;
    }
  }
  // Allocates exactly n, without the extra half that GrowTo adds, and never shrinks.
  void reserve(size_type n) {
    if (n > max_size()) XVectorThrowLength();
    if (n > capacity()) Reallocate(n);
  }
  // Drops elements from the back or appends value-initialised ones, so new ints are 0. Reserving
  // first keeps the append loop from reallocating.
  void resize(size_type n) {
    while (size() > n) pop_back();
    if (n > size()) {
      reserve(n);
      while (size() < n) emplace_back();
    }
  }
  void resize(size_type n, const T& value) {
    while (size() > n) pop_back();
    if (n > size()) {
      reserve(n);
      while (size() < n) emplace_back(value);
    }
  }
  // The storage stays allocated for reuse; Destroy is what gives it back.
  void clear() {
    for (T* p = this->first_; p != this->last_; ++p) p->~T();
    this->last_ = this->first_;
  }
  allocator_type get_allocator() const { return this->alloc_; }

  // Access.
  T& operator[](size_type i) { return this->first_[i]; }
  const T& operator[](size_type i) const { return this->first_[i]; }
  T& at(size_type i) {
    if (i >= size()) XVectorThrowSubscript();
    return this->first_[i];
  }
  const T& at(size_type i) const {
    if (i >= size()) XVectorThrowSubscript();
    return this->first_[i];
  }
  // Neither front, back nor pop_back tests for an empty vector; the caller must know there is an
  // element.
  T& front() { return *this->first_; }
  const T& front() const { return *this->first_; }
  T& back() { return this->last_[-1]; }
  const T& back() const { return this->last_[-1]; }
  T* data() { return this->first_; }
  const T* data() const { return this->first_; }
  iterator begin() { return this->first_; }
  iterator end() { return this->last_; }
  const_iterator begin() const { return this->first_; }
  const_iterator end() const { return this->last_; }
  const_iterator cbegin() const { return this->first_; }
  const_iterator cend() const { return this->last_; }

  // Modifiers.
  template <class... Args>
  T& emplace_back(Args&&... args) {
    if (this->last_ == this->end_) {
      // Build the new element in the new storage first: an argument may refer to
      // an element of this vector.
      const size_type n = size();
      T* buffer = Allocate(GrowTo(n + 1));
      ::new (static_cast<void*>(buffer + n)) T(static_cast<Args&&>(args)...);
      MoveInto(buffer);
      // MoveInto left last_ after the n old elements; this takes in the one already built at
      // buffer[n].
      this->last_ = buffer + n + 1;
      return buffer[n];
    }
    ::new (static_cast<void*>(this->last_)) T(static_cast<Args&&>(args)...);
    return *this->last_++;
  }
  void push_back(const T& value) { emplace_back(value); }
  void push_back(T&& value) { emplace_back(static_cast<T&&>(value)); }
  void pop_back() { (--this->last_)->~T(); }

  iterator insert(const_iterator where, const T& value) { return insert(where, 1, value); }
  iterator insert(const_iterator where, size_type count, const T& value) {
    // Kept as an index, because OpenGap may replace the storage and leave where dangling.
    const size_type pos = static_cast<size_type>(where - this->first_);
    if (count == 0) return this->first_ + pos;
    const T copy(value);  // the value may be an element of this vector
    OpenGap(pos, count);
    for (size_type i = 0; i < count; ++i) ::new (static_cast<void*>(this->first_ + pos + i)) T(copy);
    // Raised after the gap is filled, since last_ must not cover raw storage.
    this->last_ += count;
    return this->first_ + pos;
  }
  // The constraint rejects types that cannot be dereferenced. Without it, insert(where, 2, 7) on a
  // vector of int would match this template better than the count overload.
  template <class It>
  iterator insert(const_iterator where, It from, It to)
    requires requires(It it) {
      *it;
      ++it;
    }
  {
    const size_type pos = static_cast<size_type>(where - this->first_);
    xvector copies(CopyAllocator(this->alloc_));  // the range may lie in this vector
    // Collecting first also yields the count, so the range is walked once and single-pass
    // iterators will do.
    for (; from != to; ++from) copies.emplace_back(*from);
    const size_type count = copies.size();
    if (count == 0) return this->first_ + pos;
    OpenGap(pos, count);
    for (size_type i = 0; i < count; ++i) {
      ::new (static_cast<void*>(this->first_ + pos + i)) T(static_cast<T&&>(copies.first_[i]));
    }
    this->last_ += count;
    return this->first_ + pos;
  }
  iterator erase(const_iterator where) { return erase(where, where + 1); }
  // Move-assigns the tail down over the erased range, then destroys the leftovers at the end.
  // Erasing [1, 3) from 5 elements moves 3 and 4 to 1 and 2, destroys slots 3 and 4, and leaves 3
  // elements.
  iterator erase(const_iterator from, const_iterator to) {
    T* dst = this->first_ + (from - this->first_);
    T* src = this->first_ + (to - this->first_);
    // An empty range would otherwise move-assign each later element to itself.
    if (dst == src) return dst;
    T* out = dst;
    for (; src != this->last_; ++src, ++out) *out = static_cast<T&&>(*src);
    for (T* p = out; p != this->last_; ++p) p->~T();
    this->last_ = out;
    return dst;
  }
  void assign(size_type n, const T& value) {
    // The value may be an element of this vector, which clear is about to destroy.
    const T copy(value);
    clear();
    reserve(n);
    for (size_type i = 0; i < n; ++i) emplace_back(copy);
  }
  void swap(xvector& other) {
    if (this->alloc_ == other.alloc_) {
      T* f = this->first_;
      T* l = this->last_;
      T* e = this->end_;
      this->first_ = other.first_, this->last_ = other.last_, this->end_ = other.end_;
      other.first_ = f, other.last_ = l, other.end_ = e;
    } else {
      // Buffers cannot cross between unequal allocators, so the elements travel through tmp, which
      // carries other's allocator, and each vector keeps its own.
      xvector tmp(static_cast<xvector&&>(other));
      other = static_cast<xvector&&>(*this);
      *this = static_cast<xvector&&>(tmp);
    }
  }

  // Compares sizes and elements; capacity and allocator play no part.
  friend bool operator==(const xvector& a, const xvector& b) {
    if (a.size() != b.size()) return false;
    for (size_type i = 0; i < a.size(); ++i) {
      if (!(a.first_[i] == b.first_[i])) return false;
    }
    return true;
  }

 protected:
  // Lets an allocator choose what a copied vector uses, if it offers the standard hook; otherwise
  // the copy shares an equal allocator.
  static Alloc CopyAllocator(const Alloc& a) {
    if constexpr (requires { a.select_on_container_copy_construction(); }) {
      return a.select_on_container_copy_construction();
    } else {
      return a;
    }
  }

 private:
  // Grows by half, or to needed if that is more: capacity 4 becomes 6, while 0 becomes 1 and 1
  // becomes 2, since half of 1 rounds to 0.
  size_type GrowTo(size_type needed) {
    if (needed > max_size()) XVectorThrowLength();
    const size_type cap = capacity();
    // Compared by subtraction, so that cap + cap / 2 is not computed when it would pass the
    // maximum.
    size_type n = cap > max_size() - cap / 2 ? max_size() : cap + cap / 2;
    return n < needed ? needed : n;
  }
  T* Allocate(size_type n) { return this->alloc_.allocate(n); }
  // Moves the elements into a new buffer of capacity GrowTo(...) already allocated,
  // frees the old storage and adopts the buffer (end of storage set by the caller's
  // capacity choice through Adopt).
  void MoveInto(T* buffer) {
    const size_type n = size();
    // Must match the size emplace_back allocated. It does because the capacity has not changed
    // since, so GrowTo gives the same answer.
    const size_type cap = GrowTo(n + 1);
    for (size_type i = 0; i < n; ++i) {
      ::new (static_cast<void*>(buffer + i)) T(static_cast<T&&>(this->first_[i]));
      this->first_[i].~T();
    }
    // capacity() still describes the old storage here, so this has to precede the pointer updates.
    if (this->first_) this->alloc_.deallocate(this->first_, capacity());
    this->first_ = buffer;
    this->last_ = buffer + n;
    this->end_ = buffer + cap;
  }
  void Reallocate(size_type cap) {
    const size_type n = size();
    T* buffer = Allocate(cap);
    for (size_type i = 0; i < n; ++i) {
      ::new (static_cast<void*>(buffer + i)) T(static_cast<T&&>(this->first_[i]));
      this->first_[i].~T();
    }
    if (this->first_) this->alloc_.deallocate(this->first_, capacity());
    this->first_ = buffer;
    this->last_ = buffer + n;
    this->end_ = buffer + cap;
  }
  // Makes room for count elements at pos: afterwards [pos, pos + count) is raw
  // storage and last_ still counts only the old elements (the caller adds count).
  void OpenGap(size_type pos, size_type count) {
    const size_type n = size();
    // Written as a subtraction so that a huge count cannot wrap n + count round to a small number.
    if (count > max_size() - n) XVectorThrowLength();
    if (n + count > capacity()) {
      size_type cap = GrowTo(n + count);
      T* buffer = Allocate(cap);
      // Moves straight to the final places, leaving the gap open: with n 3, pos 1 and count 2,
      // element 0 stays at 0 while 1 and 2 go to 3 and 4.
      for (size_type i = 0; i < n; ++i) {
        ::new (static_cast<void*>(buffer + (i < pos ? i : i + count))) T(static_cast<T&&>(this->first_[i]));
        this->first_[i].~T();
      }
      if (this->first_) this->alloc_.deallocate(this->first_, capacity());
      this->first_ = buffer;
      this->last_ = buffer + n;
      this->end_ = buffer + cap;
      return;
    }
    // Runs from the back so that each target slot is already raw: with n 3, pos 1 and count 1,
    // slot 2 moves to 3 before slot 1 moves to 2. Testing before the decrement takes effect lets
    // the loop end correctly at pos 0.
    for (size_type i = n; i-- > pos;) {
      ::new (static_cast<void*>(this->first_ + i + count)) T(static_cast<T&&>(this->first_[i]));
      this->first_[i].~T();
    }
  }
  // The source must lie outside this vector, as reserve may free the storage it points into.
  void AppendCopies(const T* from, const T* to) {
    reserve(size() + static_cast<size_type>(to - from));
    for (; from != to; ++from) emplace_back(*from);
  }
  // Overwrites the pointers without freeing anything, so this vector must hold no storage; move
  // assignment calls Destroy first.
  void Steal(xvector& other) {
    this->first_ = other.first_;
    this->last_ = other.last_;
    this->end_ = other.end_;
    other.first_ = other.last_ = other.end_ = nullptr;
  }
  void Destroy() {
    clear();
    if (this->first_) this->alloc_.deallocate(this->first_, capacity());
    this->first_ = this->last_ = this->end_ = nullptr;
  }
};

}  // namespace stdx
}  // namespace tessaline2
