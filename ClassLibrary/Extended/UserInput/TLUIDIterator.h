// Iterators over the user-input system's vectors of object pointers.
#pragma once

#include "ClassLibrary/Core/Util/TLVector.h"

namespace TLUID {

class BaseIterator {};

// Walks a TLVector of pointers from its first element to its end (at the end at once
// when the vector is empty).
template <class Vector, class T>
class SentineledIterator : public BaseIterator {
 public:
  explicit SentineledIterator(Vector& vector) : position_(vector.data()), end_(vector.data() + vector.size()) {}

  bool IsEnd() const { return position_ == end_; }
  T* Get() const { return *position_; }
  void Next() { ++position_; }

 private:
  T** position_;
  T** end_;
};

}  // namespace TLUID
