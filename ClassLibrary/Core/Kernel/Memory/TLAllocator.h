// The engine's allocator interface. Every heap is reached through a TLAllocator;
// code never calls a heap algorithm directly. Sizes, alignments and the values of
// the size queries are 32-bit; a request above 0xFFFFFFFF bytes fails.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace TLKR {

// Capability bits of one end of an allocator. Only kContainerCompatible is tested.
typedef tl_uint32 TLAllocatorCapabilities;
constexpr TLAllocatorCapabilities kContainerCompatible = 0x20;

// Heap identity numbers.
enum : tl_int32 {
  kRuntimeHeapId = 1025,
  kTemporaryHeapId = 1026,
  kMemoryDebuggerHeapId = 1027,
  kThreadDebuggerHeapId = 1028,
  kSystemHeapId = 2048,
  kFirstDynamicHeapId = 4096,
  kLastDynamicHeapId = 65535,
};

// The record filled by WalkBlocks. The caller sets cursor to null before the first call.
struct TLHeapBlockInfo {
  void* cursor = nullptr;
  void* blockAddress = nullptr;
  void* dataAddress = nullptr;
  tl_uint32 size = 0;
  tl_uint32 isFree = 0;
};

class TLAllocator {
 public:
  virtual ~TLAllocator() {}
  virtual tl_int32 GetHeapId() = 0;
  virtual tl_int32 GetReservedId() { return -1; }
  virtual TLAllocatorCapabilities GetCapabilities(tl_uint32 backEnd) = 0;
  virtual tl_uint32 GetSize() = 0;
  virtual tl_uint32 GetFreeBytes() = 0;
  virtual tl_uint32 GetLargestFreeBlock() = 0;
  virtual tl_uint32 CountBlocksInUse() = 0;
  virtual tl_uint32 GetBlockSize(void* block) = 0;
  virtual void* Allocate(tl_size size) = 0;
  virtual void* AllocateAligned(tl_size size, tl_size alignment) = 0;
  virtual void* Reallocate(void* block, tl_size size) = 0;
  virtual void* ReallocateAligned(void* block, tl_size size, tl_size alignment) = 0;
  virtual void Free(void* block) = 0;
  virtual void FreeAll() = 0;
  virtual void* BackAllocate(tl_size size) = 0;
  virtual void* BackAllocateAligned(tl_size size, tl_size alignment) = 0;
  virtual void* BackReallocate(void* block, tl_size size) = 0;
  virtual void* BackReallocateAligned(void* block, tl_size size, tl_size alignment) = 0;
  virtual void BackFree(void* block) = 0;
  virtual bool CheckHeap() = 0;
  virtual bool IsValidBlock(void* address) = 0;
  virtual bool WalkBlocks(TLHeapBlockInfo* info) = 0;
  virtual void Lock() = 0;
  virtual void Unlock() = 0;
  virtual void* VerifyBlock(void* block) = 0;
  virtual void FillBlock(void* block, const void* pattern, tl_uint32 patternSize) = 0;
};

}  // namespace TLKR
