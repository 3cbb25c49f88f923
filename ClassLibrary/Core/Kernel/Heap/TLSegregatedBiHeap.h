// A two-ended heap whose bookkeeping lives entirely outside the memory it manages:
// every block, free or in use, is described by a descriptor taken from a fixed-size
// pool whose chunks come from a separate parent allocator. The managed range carries
// no headers and is never written, so it may be read-only or device memory. A block
// spans from its address to the next descriptor's address; zero-length blocks exist.
// Front allocation is first fit from the low end; back allocation is first fit from
// the high end with the block placed at the top.
//
// Descriptors link to each other across pool chunks that may lie anywhere in memory,
// so they hold pointers; the pool keeps 204 descriptors to a chunk.
//
// Not thread-safe: a strategy serialises it.
#pragma once

#include "ClassLibrary/Core/Kernel/Heap/TLFixedAllocator.h"
#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace TLKR {

class TLAllocator;
struct TLHeapBlockInfo;

class TLSegregatedBiHeap {
 public:
  struct Descriptor {
    tl_uint8* address;
    Descriptor* previous;      // block just below in address order
    Descriptor* next;          // block just above
    Descriptor* freePrevious;  // previous in the free ring; null while in use
    Descriptor* freeNext;      // next in the free ring; for an in-use block, next on its allocated list
  };
  enum : tl_uint32 { kDescriptorsPerChunk = 204 };

  TLSegregatedBiHeap();
  // Sets up at once; panics when that fails.
  TLSegregatedBiHeap(TLAllocator* parent, void* start, tl_size size, tl_size alignment);
  ~TLSegregatedBiHeap();
  TLSegregatedBiHeap(const TLSegregatedBiHeap&) = delete;
  TLSegregatedBiHeap& operator=(const TLSegregatedBiHeap&) = delete;

  bool Setup(TLAllocator* parent, void* start, tl_size size, tl_size alignment);
  bool Terminate();
  bool IsSetUp() const { return poolLive_; }

  void* Allocate(tl_size size) { return FrontAllocate(size, defaultAlignment_); }
  void* AllocateAligned(tl_size size, tl_size alignment);
  void* BackAllocate(tl_size size) { return BackAllocateImpl(size, defaultAlignment_); }
  void* BackAllocateAligned(tl_size size, tl_size alignment);
  void Free(void* address) { Release(address, false); }
  void BackFree(void* address) { Release(address, true); }

  tl_uint32 GetFreeBytes() const;
  tl_uint32 GetLargestFreeBlock() const;
  tl_uint32 CountBlocksInUse() const;
  tl_uint32 GetBlockSize(const void* address) const;
  tl_uint32 GetSize() const { return static_cast<tl_uint32>(rangeEnd_ - rangeStart_); }
  bool IsValidBlock(const void* address) const;
  bool WalkBlocks(TLHeapBlockInfo* info) const;
  void* VerifyBlock(const void*) const { return nullptr; }
  void FillBlock(void* address, const void* pattern, tl_uint32 patternSize);
  bool CheckHeap() const;

  tl_size GetDefaultAlignment() const { return defaultAlignment_; }
  // The descriptor pool, for checks (valid while set up).
  const TLFixedAllocator& GetDescriptorPool() const { return *Pool(); }

 private:
  TLFixedAllocator* Pool() { return reinterpret_cast<TLFixedAllocator*>(poolStorage_); }
  const TLFixedAllocator* Pool() const { return reinterpret_cast<const TLFixedAllocator*>(poolStorage_); }
  Descriptor* NewDescriptor();
  void DeleteDescriptor(Descriptor* d);
  void DestroyPool();

  Descriptor* NextOf(const Descriptor* d) const;
  static void InsertAfter(Descriptor* d, Descriptor* below);
  static void InsertBefore(Descriptor* d, Descriptor* above);
  static void UnlinkAddress(Descriptor* d);
  static void InsertFreeBefore(Descriptor* d, Descriptor* above);
  static void InsertFreeAfter(Descriptor* d, Descriptor* below);
  static void UnlinkFree(Descriptor* d);
  void TakeFromFreeRing(Descriptor* d);
  Descriptor* FindAllocated(const void* address, bool back, Descriptor** before) const;

  void* FrontAllocate(tl_size size, tl_size alignment);
  void* BackAllocateImpl(tl_size size, tl_size alignment);
  void Release(void* address, bool back);

  alignas(TLFixedAllocator) unsigned char poolStorage_[sizeof(TLFixedAllocator)];
  bool poolLive_ = false;
  Descriptor terminator_;
  Descriptor* frontList_ = nullptr;
  Descriptor* backList_ = nullptr;
  tl_size defaultAlignment_ = 1;
  tl_uint8* rangeStart_ = nullptr;
  tl_uint8* rangeEnd_ = nullptr;
};

}  // namespace TLKR
