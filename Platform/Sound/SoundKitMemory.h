// The kit's own memory: every block through the installed memory callbacks, with the
// 16-byte header the callbacks rely on; standard containers over it.
#pragma once

#include <cstddef>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "Platform/Sound/SoundKit.h"

namespace soundkit {

constexpr unsigned int kBlockHeader = 16;

// A payload of size bytes (its header in front), or null.
void* Allocate(size_t size, FMOD_MEMORY_TYPE type);
// Gives back a payload of Allocate (null does nothing).
void Free(void* payload);

template <class T, FMOD_MEMORY_TYPE Type = FMOD_MEMORY_NORMAL>
struct KitAllocator {
  typedef T value_type;
  template <class U>
  struct rebind {
    typedef KitAllocator<U, Type> other;
  };
  KitAllocator() = default;
  template <class U>
  KitAllocator(const KitAllocator<U, Type>&) {}
  T* allocate(size_t n) {
    if (n > (0xFFFFFFF0u - kBlockHeader) / sizeof(T)) throw std::bad_alloc();
    void* p = Allocate(n * sizeof(T), Type);
    if (!p) throw std::bad_alloc();
    return static_cast<T*>(p);
  }
  void deallocate(T* p, size_t) { Free(p); }
  template <class U>
  bool operator==(const KitAllocator<U, Type>&) const {
    return true;
  }
  template <class U>
  bool operator!=(const KitAllocator<U, Type>&) const {
    return false;
  }
};

template <class T>
using KVec = std::vector<T, KitAllocator<T>>;
using KString = std::basic_string<char, std::char_traits<char>, KitAllocator<char>>;
// Loaded images (projects, sample banks) are long-lived.
using KBytes = std::vector<unsigned char, KitAllocator<unsigned char, FMOD_MEMORY_PERSISTENT>>;

// An object in kit memory; throws std::bad_alloc when there is none.
template <class T, class... Args>
T* New(Args&&... args) {
  void* p = Allocate(sizeof(T), FMOD_MEMORY_NORMAL);
  if (!p) throw std::bad_alloc();
  try {
    return ::new (p) T(std::forward<Args>(args)...);
  } catch (...) {
    Free(p);
    throw;
  }
}
template <class T>
void Delete(T* object) {
  if (!object) return;
  object->~T();
  Free(object);
}

}  // namespace soundkit
