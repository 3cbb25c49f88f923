// A TLAllocator over a robust heap in a vector, for pools that need a parent. It keeps
// the set of blocks it handed out, so tests see exactly what a pool holds.
#pragma once

#include <cstdint>
#include <set>
#include <vector>

#include "ClassLibrary/Core/Kernel/Memory/TLAllocator.h"
#include "ClassLibrary/Core/Kernel/Heap/TLRobustHeap.h"

// Locking does nothing and the set of live blocks is unguarded, so use it from one thread at a
// time.
class TestParentAllocator : public TLKR::TLAllocator {
 public:
  explicit TestParentAllocator(size_t size = 1 << 20) : buffer_(size) { heap_.Initialize(buffer_.data(), size); }

  std::set<void*> live;
  // With 2, the next two requests go to the heap and later ones give null until the field is set
  // again. A request the heap itself refuses still uses up one.
  int failAfter = -1;  // number of further allocations that succeed; -1: all

  tl_int32 GetHeapId() override { return 4096; }
  TLKR::TLAllocatorCapabilities GetCapabilities(tl_uint32) override { return 0x73; }
  tl_uint32 GetSize() override { return heap_.GetCapacity(); }
  tl_uint32 GetFreeBytes() override { return heap_.GetFreeBytes(); }
  tl_uint32 GetLargestFreeBlock() override { return heap_.GetLargestFreeBlock(); }
  tl_uint32 CountBlocksInUse() override { return heap_.CountBlocksInUse(); }
  tl_uint32 GetBlockSize(void* block) override { return heap_.GetBlockSize(block); }
  // Goes through AllocateAligned, so each request is counted against failAfter and recorded in
  // live exactly once.
  void* Allocate(tl_size size) override { return AllocateAligned(size, 16); }
  void* AllocateAligned(tl_size size, tl_size alignment) override {
    if (failAfter == 0) return nullptr;
    if (failAfter > 0) --failAfter;
    void* p = heap_.AllocateAligned(size, alignment);
    if (p) live.insert(p);
    return p;
  }
  // Resizing is not supported: the result is null and the block stays allocated and in live.
  void* Reallocate(void*, tl_size) override { return nullptr; }
  void* ReallocateAligned(void*, tl_size, tl_size) override { return nullptr; }
  // Null is ignored. Erasing an address that live doesn't hold has no effect, so the heap still
  // receives it.
  void Free(void* block) override {
    if (!block) return;
    live.erase(block);
    heap_.Free(block);
  }
  // Releases nothing, so blocks stay in live until they are freed one by one.
  void FreeAll() override {}
  // The back calls share the front path, so failAfter and live cover both.
  void* BackAllocate(tl_size size) override { return Allocate(size); }
  void* BackAllocateAligned(tl_size size, tl_size alignment) override { return AllocateAligned(size, alignment); }
  void* BackReallocate(void*, tl_size) override { return nullptr; }
  void* BackReallocateAligned(void*, tl_size, tl_size) override { return nullptr; }
  void BackFree(void* block) override { Free(block); }
  bool CheckHeap() override { return heap_.CheckHeap(); }
  bool IsValidBlock(void* address) override { return heap_.IsValidBlock(address); }
  bool WalkBlocks(TLKR::TLHeapBlockInfo* info) override { return heap_.WalkBlocks(info); }
  void Lock() override {}
  void Unlock() override {}
  void* VerifyBlock(void* block) override { return heap_.VerifyBlock(block); }
  void FillBlock(void* block, const void* pattern, tl_uint32 size) override { heap_.FillBlock(block, pattern, size); }

 private:
  // Declared before heap_, so the storage exists before the heap is set up in it and outlives it.
  // It must not be resized, since the heap works inside its memory.
  std::vector<unsigned char> buffer_;
  TLKR::TLRobustHeap heap_;
};
