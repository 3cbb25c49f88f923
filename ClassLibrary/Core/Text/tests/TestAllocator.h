// A malloc-backed container allocator that counts what it hands out, for testing
// the string templates apart from the engine heaps.
#pragma once

#include <cstdlib>

#include "ClassLibrary/Core/Kernel/TLTypes.h"

struct TestHeap {
  int allocations = 0;
  int live = 0;
};

template <class T>
struct TestAllocator {
  typedef T value_type;
  TestHeap* heap;
  TestAllocator() : heap(&Default()) {}
  explicit TestAllocator(TestHeap* h) : heap(h) {}
  template <class U>
  TestAllocator(const TestAllocator<U>& other) : heap(other.heap) {}
  T* allocate(tl_size n) {
    ++heap->allocations;
    ++heap->live;
    return static_cast<T*>(std::malloc(n * sizeof(T)));
  }
  void deallocate(T* p, tl_size) {
    --heap->live;
    std::free(p);
  }
  bool operator==(const TestAllocator& other) const { return heap == other.heap; }
  static TestHeap& Default() {
    static TestHeap heap;
    return heap;
  }
};

struct TestStringTraits {
  template <class C>
  using Allocator = TestAllocator<C>;
};
