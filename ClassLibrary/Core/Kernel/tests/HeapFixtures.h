// Small heap holders built in code for the kernel's allocator tests.
#pragma once

#include <cstdint>
#include <vector>

#include "ClassLibrary/Core/Kernel/Memory/TLHeapAllocator.h"
#include "ClassLibrary/Core/Kernel/Heap/TLHeapStrategy.h"
#include "ClassLibrary/Core/Kernel/Sync/TLLightMutex.h"

namespace testheap {

// A heap over its own buffer with a fixed id and capabilities.
template <class Strategy_, TLKR::TLAllocatorCapabilities kCaps = 0x73>
struct Holder {
  typedef Strategy_ Strategy;
  static Holder* Resolve(Holder* self) { return self; }
  static tl_int32 IdOf(Holder* self) { return self->id; }
  static TLKR::TLAllocatorCapabilities CapabilitiesOf(tl_uint32) { return kCaps; }
  Strategy& GetStrategy() { return strategy; }

  // Over a caller's buffer.
  Holder(void* buffer, tl_uint32 size, tl_int32 heapId) : id(heapId), allocator(this) {
    strategy.CreateLock();
    ok = strategy.GetHeap().Setup(buffer, size);
  }
  // Over a buffer of its own, aligned to 64.
  Holder(tl_uint32 size, tl_int32 heapId) : storage(size + 64), id(heapId), allocator(this) {
    strategy.CreateLock();
    ok = strategy.GetHeap().Setup(Buffer(), size);
  }
  void* Buffer() {
    return reinterpret_cast<void*>((reinterpret_cast<std::uintptr_t>(storage.data()) + 63) & ~std::uintptr_t(63));
  }
  ~Holder() { strategy.DestroyLock(); }

  std::vector<unsigned char> storage;
  Strategy strategy;
  tl_int32 id;
  bool ok = false;
  TLKRD::HeapAllocator<Holder> allocator;
};

}  // namespace testheap
