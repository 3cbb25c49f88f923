// The registry that tells which heap owns an address. Every heap that manages a
// buffer registers the buffer's range (a heap area) with its allocator; a release by
// address (TLDeallocate) goes to the heap whose area holds it, the innermost of
// nested areas winning, and addresses outside every area belong to the run-time
// heap. The manager also owns the system heap and hands out the ids of dynamic heaps
// (4097 first; after 65535 the sequence goes on at 4096, skipping ids in use).
//
// One process-wide manager lives in static storage, created on first use and never
// destroyed; its first use sets the system heap up over the game's buffer
// (TLHeapHooks.h). Tests may build managers of their own over their own buffers.
#pragma once

#include <cstdint>

#include "ClassLibrary/Core/Kernel/Memory/TLAllocator.h"
#include "ClassLibrary/Core/Kernel/Sync/TLAtomicValue.h"
#include "ClassLibrary/Core/Kernel/Memory/TLHeapAllocator.h"
#include "ClassLibrary/Core/Kernel/Sync/TLReadWriteLock.h"
#include "ClassLibrary/Core/Kernel/Memory/TLSystemHeap.h"
#include "ClassLibrary/Core/Util/TLLifecycleAdapter.h"

namespace TLKR {

class TLHeapManager {
 public:
  struct AreaEntry {
    TLAllocator* allocator;
    std::uintptr_t start;
    std::uintptr_t end;  // exclusive
  };
  class AreaTable;

  // An empty manager: no system heap, no table, the id counter at 0.
  TLHeapManager();
  ~TLHeapManager();
  TLHeapManager(const TLHeapManager&) = delete;
  TLHeapManager& operator=(const TLHeapManager&) = delete;

  // The process-wide manager, created and initialised on first use.
  static TLHeapManager* GetInstance();
  // Whether the manager has been set up (by a first GetInstance).
  static bool Exists();

  // Sets the system heap up over the buffer, resets the id counter, creates the area
  // table on the system heap and registers the system heap's own buffer.
  bool Initialize(void* buffer, tl_uint32 size);

  TLAllocator* FindOwner(const void* address);
  bool RegisterArea(TLAllocator* allocator, void* start, tl_size size);
  void UnregisterArea(TLAllocator* allocator);
  tl_int32 NextHeapId();
  TLAllocator* GetSystemHeapAllocator() { return &systemAllocator_; }
  TLSystemHeapImpl* GetSystemHeapImpl() { return &systemHeap_; }

  // The same on the process-wide manager.
  static bool RegisterHeapArea(TLAllocator* allocator, void* start, tl_size size);
  static void UnregisterHeapArea(TLAllocator* allocator);
  static tl_int32 AllocateHeapId();

  // Queries of the process-wide system heap.
  static TLAllocatorCapabilities GetSystemHeapCapabilities() { return 0x73; }
  static tl_int32 GetSystemHeapId() { return kSystemHeapId; }
  static tl_uint32 GetSystemHeapSize();
  static tl_uint32 GetSystemHeapFreeBytes();
  static tl_uint32 GetSystemHeapLargestFreeBlock();
  static tl_uint32 CountSystemHeapBlocksInUse();
  static tl_uint32 GetSystemHeapBlockSize(void* block);
  static bool CheckSystemHeap();
  static bool IsValidSystemHeapBlock(void* block);

 private:
  TLSystemHeapImpl systemHeap_;
  TLKRD::HeapAllocator<TLSystemHeapImpl> systemAllocator_;
  AreaTable* areas_ = nullptr;
  TLUT::TLLifecycleAdapter<TLPlainReadWriteLock> areaLock_;
  TLAtomicValue<tl_int32> heapIdCounter_;
};

}  // namespace TLKR

// The owner of an address: never null (the run-time heap owns what no area holds).
TLKR::TLAllocator* TLFindHeapOfBuffer(const void* address);
