// Iterators over the user-input system's vectors: vectors of mapping-context pointers
// (one iterator class per context kind) and vectors of ints (the player's lists).
#pragma once

#include "ClassLibrary/Core/Util/TLVector.h"

namespace TLUID {

template <class T, class Iterator>
class BaseIterator {
 public:
  virtual ~BaseIterator() {}
};

// Walks a vector from its first element to its end (at the end at once when the
// vector is empty). Current gives the element itself: the pointer of a pointer
// vector, the number of an int vector. The vector must not change while it is walked.
template <class Vector, class T>
class SentineledIterator : public BaseIterator<T, SentineledIterator<Vector, T>> {
 public:
  typedef typename Vector::value_type Element;

  explicit SentineledIterator(const Vector& vector)
      : current_(vector.data() + (vector.empty() ? vector.size() : 0)), end_(vector.data() + vector.size()) {}

  bool HasCurrent() const { return current_ != end_; }
  Element Current() const { return *current_; }
  void Next() { ++current_; }

 private:
  const Element* current_;
  const Element* end_;
};

}  // namespace TLUID
