// The engine vector: the engine's vector template on a container allocator whose heap
// is passed by the vector's owner (or the default heap). Indexing checks its bound.
#pragma once

#include "ClassLibrary/Core/Kernel/Memory/TLStdAllocator.h"
#include "ClassLibrary/Core/System/TLPanic.h"
#include "ClassLibrary/Core/Util/TLXVector.h"

namespace TLUT {

template <class T>
struct TLConsecutiveMemoryContainerTraits {
  // The heap comes from the vector's owner; a vector built without one uses the
  // engine's default heap.
  struct MemoryTraits {
    static TLKR::TLAllocator* GetAllocator() { return TLKR::TLDefaultMemoryAllocTraits::GetAllocator(); }
  };
};

template <class T, template <class> class Traits = TLConsecutiveMemoryContainerTraits>
class TLVector
    : public tessaline2::stdx::xvector<T, TLKR::TLStdAllocator<T, typename Traits<T>::MemoryTraits>> {
 public:
  typedef TLKR::TLStdAllocator<T, typename Traits<T>::MemoryTraits> allocator_type;
  typedef tessaline2::stdx::xvector<T, allocator_type> Base;
  typedef typename Base::size_type size_type;

  TLVector() {}
  explicit TLVector(const allocator_type& alloc) : Base(alloc) {}
  explicit TLVector(TLKR::TLAllocator* heap) : Base(allocator_type(heap)) {}

  T& operator[](size_type i) {
    if (i >= this->size()) TLPanic("TLVector", 454, "Access to out of range.");
    return Base::operator[](i);
  }
  const T& operator[](size_type i) const {
    if (i >= this->size()) TLPanic("TLVector", 454, "Access to out of range.");
    return Base::operator[](i);
  }
};

// Empties a vector of pointers to objects made on `heap`: each object is destroyed
// through its virtual destructor and its memory returned to the heap; the vector
// keeps its storage.
template <class T, template <class> class Traits>
void TLDestroyOwnedObjects(TLVector<T*, Traits>& objects, TLKR::TLAllocator* heap) {
  for (T* object : objects) {
    if (!object) continue;
    object->~T();
    heap->Free(object);
  }
  objects.clear();
}

}  // namespace TLUT
