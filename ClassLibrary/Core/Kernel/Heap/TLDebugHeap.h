// The private heap of the kernel's debugging facilities. A debug heap either manages
// a memory block handed to it (a regular heap on the block, "block mode") or, when no
// block is supplied, passes its allocations to the run-time heap ("run-time mode").
// The memory debugger owns heap 1027, the thread debugger heap 1028.
#pragma once

#include <iosfwd>

#include "ClassLibrary/Core/Kernel/Memory/TLHeapAllocator.h"
#include "ClassLibrary/Core/Kernel/Heap/TLHeapStrategy.h"
#include "ClassLibrary/Core/Kernel/Sync/TLLightMutex.h"
#include "ClassLibrary/Core/Kernel/Heap/TLRegularHeap.h"
#include "ClassLibrary/Core/Util/TLLifecycleAdapter.h"

namespace TLIO {
class TLOutputStream;
}

namespace TLKR {

// The inner heap of a debug heap: a regular heap on the handed block whose own lock
// does nothing (the debug heap's lock serialises it).
class DebugDynamicHeap : public TLDefaultHeapStrategy<TLRegularHeap, TLSingleThreadingPolicy> {
 public:
  bool Initialize(void* block, tl_uint32 size) { return GetHeap().Setup(block, size); }
  // The block came from the program's configuration, which takes it back itself.
  bool Finalize() { return GetHeap().Terminate(); }
  bool IsSetUp() { return GetHeap().IsSetUp(); }
};

class TLDebugHeap {
 public:
  static constexpr TLAllocatorCapabilities kCapabilities = 0x63;

  explicit TLDebugHeap(tl_int32 heapId) : heapId_(heapId) {}
  TLDebugHeap(const TLDebugHeap&) = delete;
  TLDebugHeap& operator=(const TLDebugHeap&) = delete;

  // Block and size: block mode. No block and size 0: run-time mode. Anything else,
  // or a second set-up without Finalize, panics.
  void Initialize(void* block, tl_uint32 size);
  void Finalize();
  bool UsesRuntimeHeap() const { return usesRuntimeHeap_; }
  bool IsInitialized();

  tl_int32 GetHeapId() const { return heapId_; }

  // Locked operations, served by the run-time heap in run-time mode.
  tl_uint32 GetSize();
  void* Allocate(tl_size size);
  void* AllocateAligned(tl_size size, tl_size alignment);
  void Free(void* block);
  bool CheckHeap();
  void Lock();
  void Unlock();

  DebugDynamicHeap& GetInnerHeap() { return inner_; }

  // Dumps to an engine output stream: one line per entry, each ended by "\r\n".
  void DumpUsedBlocks(TLIO::TLOutputStream& out);
  // kind 5: every block with its range and overhead; kind 6: comma-separated values.
  void DumpBlocks(TLIO::TLOutputStream& out, tl_int32 kind);
  // The same to a standard output stream: each line ended by a line feed and flushed.
  void DumpUsedBlocks(std::ostream& out);
  void DumpBlocks(std::ostream& out, tl_int32 kind);

 private:
  template <class Sink>
  void DumpUsed(Sink& sink);
  template <class Sink>
  void Dump(Sink& sink, tl_int32 kind);

  tl_int32 heapId_;
  DebugDynamicHeap inner_;
  TLUT::TLLifecycleAdapter<TLPlainLightMutex> lock_;
  bool usesRuntimeHeap_ = false;
};

}  // namespace TLKR

namespace TLKRD {

// The TLAllocator face of a debug heap, which it holds.
template <>
class HeapAllocator<TLKR::TLDebugHeap> : public TLKR::TLAllocator {
 public:
  explicit HeapAllocator(tl_int32 heapId) : heap_(heapId) {}

  TLKR::TLDebugHeap& GetDebugHeap() { return heap_; }

  tl_int32 GetHeapId() override { return heap_.GetHeapId(); }
  TLKR::TLAllocatorCapabilities GetCapabilities(tl_uint32) override { return TLKR::TLDebugHeap::kCapabilities; }
  tl_uint32 GetSize() override { return heap_.GetSize(); }
  tl_uint32 GetFreeBytes() override { return Inner().GetFreeBytes(); }
  tl_uint32 GetLargestFreeBlock() override { return Inner().GetLargestFreeBlock(); }
  tl_uint32 CountBlocksInUse() override { return Inner().CountBlocksInUse(); }
  tl_uint32 GetBlockSize(void* block) override { return Inner().GetBlockSize(block); }
  void* Allocate(tl_size size) override { return heap_.Allocate(size); }
  void* AllocateAligned(tl_size size, tl_size alignment) override { return heap_.AllocateAligned(size, alignment); }
  void* Reallocate(void* block, tl_size size) override { return Inner().Reallocate(block, size); }
  void* ReallocateAligned(void* block, tl_size size, tl_size alignment) override {
    return Inner().ReallocateAligned(block, size, alignment);
  }
  void Free(void* block) override { heap_.Free(block); }
  [[noreturn]] void FreeAll() override;
  void* BackAllocate(tl_size size) override { return Inner().BackAllocate(size); }
  void* BackAllocateAligned(tl_size size, tl_size alignment) override {
    return Inner().BackAllocateAligned(size, alignment);
  }
  void* BackReallocate(void* block, tl_size size) override { return Inner().BackReallocate(block, size); }
  void* BackReallocateAligned(void* block, tl_size size, tl_size alignment) override {
    return Inner().BackReallocateAligned(block, size, alignment);
  }
  void BackFree(void* block) override { Inner().BackFree(block); }
  bool CheckHeap() override { return heap_.CheckHeap(); }
  bool IsValidBlock(void* address) override { return Inner().IsValidBlock(address); }
  bool WalkBlocks(TLKR::TLHeapBlockInfo* info) override { return Inner().WalkBlocks(info); }
  void Lock() override { heap_.Lock(); }
  void Unlock() override { heap_.Unlock(); }
  void* VerifyBlock(void* block) override { return Inner().VerifyBlock(block); }
  void FillBlock(void* block, const void* pattern, tl_uint32 patternSize) override {
    Inner().FillBlock(block, pattern, patternSize);
  }

 private:
  TLKR::DebugDynamicHeap& Inner() { return heap_.GetInnerHeap(); }

  TLKR::TLDebugHeap heap_;
};

}  // namespace TLKRD
