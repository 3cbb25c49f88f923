// A heap for tests: the C library's heap behind the allocator interface, counting
// what it hands out and takes back.
#pragma once

#include <cstdlib>

#include "ClassLibrary/Core/Kernel/Memory/TLAllocator.h"

// The other allocating calls end in AllocateAligned and BackFree ends in Free, so counting in
// those two places is enough, and allocations minus frees is the number of blocks in use.
class CountingHeap : public TLKR::TLAllocator {
 public:
  int allocations = 0;
  int frees = 0;
  // Kept for comparing addresses only: the block is already released when a test reads this.
  void* lastFreed = nullptr;
  void* lastAllocated = nullptr;

  tl_int32 GetHeapId() override { return 4096; }
  TLKR::TLAllocatorCapabilities GetCapabilities(tl_uint32) override { return 0x73; }
  tl_uint32 GetSize() override { return 0; }
  tl_uint32 GetFreeBytes() override { return 0; }
  tl_uint32 GetLargestFreeBlock() override { return 0; }
  tl_uint32 CountBlocksInUse() override { return static_cast<tl_uint32>(allocations - frees); }
  tl_uint32 GetBlockSize(void*) override { return 0; }
  void* Allocate(tl_size size) override { return AllocateAligned(size, 16); }
  void* AllocateAligned(tl_size size, tl_size alignment) override {
    void* p = nullptr;
    // posix_memalign wants an alignment of at least a pointer's size, and a request for 0 bytes
    // asks for 1, so that success gives a real block. With 8-byte pointers, size 0 at alignment 4
    // becomes 1 byte at 8.
    if (posix_memalign(&p, alignment < sizeof(void*) ? sizeof(void*) : alignment, size ? size : 1) != 0) return nullptr;
    ++allocations;
    lastAllocated = p;
    return p;
  }
  // Resizing is refused: the old block stays allocated and no counter moves.
  void* Reallocate(void*, tl_size) override { return nullptr; }
  void* ReallocateAligned(void*, tl_size, tl_size) override { return nullptr; }
  void Free(void* block) override {
    // Null is not counted, so frees stays comparable with allocations.
    if (!block) return;
    ++frees;
    lastFreed = block;
    std::free(block);
  }
  void FreeAll() override {}
  void* BackAllocate(tl_size size) override { return Allocate(size); }
  void* BackAllocateAligned(tl_size size, tl_size alignment) override { return AllocateAligned(size, alignment); }
  void* BackReallocate(void*, tl_size) override { return nullptr; }
  void* BackReallocateAligned(void*, tl_size, tl_size) override { return nullptr; }
  void BackFree(void* block) override { Free(block); }
  bool CheckHeap() override { return true; }
  bool IsValidBlock(void*) override { return true; }
  bool WalkBlocks(TLKR::TLHeapBlockInfo*) override { return false; }
  void Lock() override {}
  void Unlock() override {}
  void* VerifyBlock(void*) override { return nullptr; }
  void FillBlock(void*, const void*, tl_uint32) override {}
};
