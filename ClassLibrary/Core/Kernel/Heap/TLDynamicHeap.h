// A heap object any subsystem can embed: a strategy with its heap, an id of its own
// from the heap manager (assigned at construction) and the TLAllocator face. Its
// memory comes from a parent allocator (Setup, given back at Shutdown) or from its
// owner (SetupInBuffer, never given back). Set up, its buffer is a registered heap area.
#pragma once

#include "ClassLibrary/Core/Kernel/Memory/TLAllocator.h"
#include "ClassLibrary/Core/Kernel/Memory/TLHeapAllocator.h"
#include "ClassLibrary/Core/Kernel/Memory/TLHeapManager.h"
#include "ClassLibrary/Core/Kernel/Heap/TLHeapStrategy.h"

namespace TLKR {

// Capabilities a dynamic heap reports for both ends, by strategy: 0x73, and 0x63 for
// the single-threaded one-ended heaps.
template <class Strategy>
struct TLDynamicHeapCapabilities {
  static constexpr TLAllocatorCapabilities value = 0x73;
};
template <class Heap>
struct TLDynamicHeapCapabilities<TLDefaultHeapStrategy<Heap, TLSingleThreadingPolicy>> {
  static constexpr TLAllocatorCapabilities value = 0x63;
};

template <class ThreadingPolicy>
struct TLDynamicHeapCapabilities<TLSegregatedBiHeapStrategy<ThreadingPolicy>> {
  static constexpr TLAllocatorCapabilities value = 0x33;
};

template <class Strategy_>
class TLDynamicHeap {
 public:
  typedef Strategy_ Strategy;

  TLDynamicHeap() : heapId_(TLHeapManager::AllocateHeapId()) { allocator_.SetHolder(this); }
  ~TLDynamicHeap() {
    if (IsSetUp()) Shutdown();
    allocator_.SetHolder(nullptr);
  }
  TLDynamicHeap(const TLDynamicHeap&) = delete;
  TLDynamicHeap& operator=(const TLDynamicHeap&) = delete;

  // Takes size bytes from the parent; false (nothing held) when anything fails.
  bool Setup(TLAllocator* parent, tl_size size, tl_uint32 areaValue = 0, tl_uint32 heapAlignment = 0) {
    if (!parent) return false;
    void* buffer = parent->Allocate(size);
    if (!buffer) return false;
    parent_ = parent;
    if (!strategy_.CreateLock() || !strategy_.SetupHeap(buffer, size, heapAlignment)) {
      parent->Free(buffer);
      parent_ = nullptr;
      return false;
    }
    Finish(buffer, size, areaValue);
    return true;
  }

  // Manages memory its owner supplies and keeps.
  bool SetupInBuffer(void* buffer, tl_size size, tl_uint32 areaValue = 0, tl_uint32 heapAlignment = 0) {
    if (!buffer || !strategy_.CreateLock() || !strategy_.SetupHeap(buffer, size, heapAlignment)) return false;
    Finish(buffer, size, areaValue);
    return true;
  }

  // A segregated two-ended heap over a range it describes and never writes; its
  // descriptors come from descriptorParent. The range is registered as the area.
  bool SetupRange(TLAllocator* descriptorParent, void* start, tl_size size, tl_size alignment,
                  tl_uint32 areaValue = 0) {
    if (!start || !strategy_.CreateLock()) return false;
    if (!strategy_.SetupHeap(descriptorParent, start, size, alignment)) {
      strategy_.DestroyLock();
      return false;
    }
    Finish(start, size, areaValue);
    return true;
  }

  bool Shutdown() {
    TLHeapManager::UnregisterHeapArea(&allocator_);
    if (!strategy_.TerminateHeap() || !strategy_.DestroyLock()) return false;
    if (parent_) {
      parent_->Free(buffer_);
      parent_ = nullptr;
    }
    buffer_ = nullptr;
    return true;
  }

  bool IsSetUp() const { return strategy_.IsSetUp(); }
  TLAllocator* GetAllocator() { return &allocator_; }
  tl_int32 GetHeapId() const { return heapId_; }
  void* GetBuffer() const { return buffer_; }
  tl_uint32 GetAreaValue() const { return areaValue_; }
  Strategy& GetStrategy() { return strategy_; }

  static TLDynamicHeap* Resolve(TLDynamicHeap* self) { return self; }
  static tl_int32 IdOf(TLDynamicHeap* self) { return self->heapId_; }
  static TLAllocatorCapabilities CapabilitiesOf(tl_uint32) { return TLDynamicHeapCapabilities<Strategy>::value; }

 private:
  void Finish(void* buffer, tl_size size, tl_uint32 areaValue) {
    buffer_ = buffer;
    areaValue_ = areaValue;
    allocator_.SetHolder(this);
    TLHeapManager::RegisterHeapArea(&allocator_, buffer, size);
  }

  TLAllocator* parent_ = nullptr;
  tl_int32 heapId_;
  void* buffer_ = nullptr;
  TLKRD::HeapAllocator<TLDynamicHeap> allocator_;
  Strategy strategy_;
  tl_uint32 areaValue_ = 0;
};

}  // namespace TLKR
