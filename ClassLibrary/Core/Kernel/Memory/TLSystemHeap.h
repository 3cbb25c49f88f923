// The system heap: a regular heap with its light mutex, heap id 2048, capabilities
// 0x73. The heap manager owns it, supplies its buffer and registers its range; the
// engine takes its own bookkeeping from it (thread-local blocks, thread messages,
// the heap manager's area table). Reached through TLGetSystemHeap.
#pragma once

#include "ClassLibrary/Core/Kernel/Memory/TLAllocator.h"
#include "ClassLibrary/Core/Kernel/Heap/TLHeapStrategy.h"
#include "ClassLibrary/Core/Kernel/Sync/TLLightMutex.h"
#include "ClassLibrary/Core/Kernel/Heap/TLRegularHeap.h"

namespace TLKR {

class TLSystemHeapImpl {
 public:
  typedef TLDefaultHeapStrategy<TLRegularHeap, TLMultiThreadingPolicy> Strategy;

  TLSystemHeapImpl() {}
  TLSystemHeapImpl(const TLSystemHeapImpl&) = delete;
  TLSystemHeapImpl& operator=(const TLSystemHeapImpl&) = delete;

  // False for a null buffer or when the regular heap refuses the buffer.
  bool Setup(void* buffer, tl_uint32 size, tl_uint32 alignment);
  bool Shutdown();
  bool IsSetUp() { return strategy_.GetHeap().IsSetUp(); }

  Strategy& GetStrategy() { return strategy_; }
  static TLSystemHeapImpl* Resolve(TLSystemHeapImpl* self) { return self; }
  static tl_int32 IdOf(TLSystemHeapImpl*) { return kSystemHeapId; }
  static TLAllocatorCapabilities CapabilitiesOf(tl_uint32) { return 0x73; }

 private:
  Strategy strategy_;
};

}  // namespace TLKR

// The system heap's allocator (never null).
TLKR::TLAllocator* TLGetSystemHeap();
