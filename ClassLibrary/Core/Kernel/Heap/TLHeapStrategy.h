// Heap strategies: one heap algorithm and one sync object of a threading policy.
// A strategy maps every operation of TLAllocator onto the heap under its lock;
// HeapAllocator (TLHeapAllocator.h) gives it the TLAllocator face.
//   TLDefaultHeapStrategy: a one-ended heap; back-end operations are the front ones;
//     reallocation always moves the block.
//   TLBiHeapStrategy: a two-ended heap; back-end operations reach the heap's back
//     end; reallocation keeps a block that is already large enough.
//   TLSegregatedBiHeapStrategy: the segregated two-ended heap, whose bookkeeping
//     lives outside the range it manages; front allocations are raised to the
//     heap's default alignment and each end has its own release.
// Requests are size_t and fail above 0xFFFFFFFF bytes.
#pragma once

#include <cstring>

#include "ClassLibrary/Core/Kernel/Memory/TLAllocator.h"
#include "ClassLibrary/Core/Kernel/Sync/TLScopedLock.h"
#include "ClassLibrary/Core/Kernel/Heap/TLSegregatedBiHeap.h"
#include "ClassLibrary/Core/Kernel/Sync/TLSyncObject.h"
#include "ClassLibrary/Core/System/TLPanic.h"

namespace TLKR {
namespace detail {

inline bool FitsHeapRequest(tl_size size) { return size <= 0xFFFFFFFFull; }

// The heaps name their set-up and size queries a little differently; these give the
// holders one form. A heap alignment of 0 means the heap's default.
template <class Heap>
bool HeapSetUp(Heap& heap, void* buffer, tl_size size, tl_uint32 alignment) {
  if constexpr (requires { heap.SetupAligned(buffer, tl_uint32(), tl_uint32()); }) {
    if (size > 0xFFFFFFFFull) return false;
    if (alignment != 0) return heap.SetupAligned(buffer, static_cast<tl_uint32>(size), alignment);
    return heap.Setup(buffer, static_cast<tl_uint32>(size));
  } else {
    return heap.Initialize(buffer, size);
  }
}
template <class Heap>
bool HeapIsSetUp(const Heap& heap) {
  if constexpr (requires { heap.IsSetUp(); }) {
    return heap.IsSetUp();
  } else {
    return heap.IsInitialized();
  }
}
template <class Heap>
tl_uint32 HeapSize(const Heap& heap) {
  if constexpr (requires { heap.GetSize(); }) {
    return heap.GetSize();
  } else {
    return heap.GetCapacity();
  }
}

// The parts both strategy families share: the heap, the lock, the locked queries.
template <class Heap, class ThreadingPolicy>
class HeapStrategyBase {
 public:
  typedef Heap HeapType;
  typedef typename ThreadingPolicy::SyncObject SyncObjectType;

  HeapStrategyBase() {}
  HeapStrategyBase(const HeapStrategyBase&) = delete;
  HeapStrategyBase& operator=(const HeapStrategyBase&) = delete;

  Heap& GetHeap() { return heap_; }
  SyncObjectType& GetSyncObject() { return lock_; }
  bool CreateLock() { return lock_.Create() == kTLSyncSuccess; }
  bool DestroyLock() { return lock_.Destroy() == kTLSyncSuccess; }

  bool SetupHeap(void* buffer, tl_size size, tl_uint32 alignment) { return HeapSetUp(heap_, buffer, size, alignment); }
  bool TerminateHeap() { return heap_.Terminate(); }
  bool IsSetUp() const { return HeapIsSetUp(heap_); }

  tl_uint32 GetSize() { return HeapSize(heap_); }
  tl_uint32 GetFreeBytes() {
    TLScopedLock guard(lock_);
    return heap_.GetFreeBytes();
  }
  tl_uint32 GetLargestFreeBlock() {
    TLScopedLock guard(lock_);
    return heap_.GetLargestFreeBlock();
  }
  tl_uint32 CountBlocksInUse() {
    TLScopedLock guard(lock_);
    return heap_.CountBlocksInUse();
  }
  tl_uint32 GetBlockSize(void* block) {
    TLScopedLock guard(lock_);
    return heap_.GetBlockSize(block);
  }
  void Free(void* block) {
    TLScopedLock guard(lock_);
    heap_.Free(block);
  }
  bool CheckHeap() {
    TLScopedLock guard(lock_);
    return heap_.CheckHeap();
  }
  bool IsValidBlock(void* block) {
    TLScopedLock guard(lock_);
    return heap_.IsValidBlock(block);
  }
  bool WalkBlocks(TLHeapBlockInfo* info) {
    TLScopedLock guard(lock_);
    return heap_.WalkBlocks(info);
  }
  void* VerifyBlock(void* block) {
    TLScopedLock guard(lock_);
    return heap_.VerifyBlock(block);
  }
  void FillBlock(void* block, const void* pattern, tl_uint32 patternSize) {
    TLScopedLock guard(lock_);
    heap_.FillBlock(block, pattern, patternSize);
  }
  void Lock() { lock_.Lock(kTLInfinite); }
  void Unlock() { lock_.Unlock(); }

 protected:
  // Front allocation with the heap's default alignment, or with an alignment.
  void* FrontAllocate(tl_size size) {
    if (!FitsHeapRequest(size)) return nullptr;
    return heap_.Allocate(static_cast<tl_uint32>(size));
  }
  void* FrontAllocateAligned(tl_size size, tl_size alignment) {
    if (!FitsHeapRequest(size) || !FitsHeapRequest(alignment)) return nullptr;
    return heap_.AllocateAligned(static_cast<tl_uint32>(size), static_cast<tl_uint32>(alignment));
  }
  // Copies what the old block holds (at most size bytes) into the new one and frees the old.
  void MoveContents(void* from, void* to, tl_size size) {
    tl_size old = heap_.GetBlockSize(from);
    std::memcpy(to, from, old < size ? old : size);
    heap_.Free(from);
  }

  Heap heap_;
  SyncObjectType lock_;
};

}  // namespace detail

template <class Heap, class ThreadingPolicy>
class TLDefaultHeapStrategy : public detail::HeapStrategyBase<Heap, ThreadingPolicy> {
  typedef detail::HeapStrategyBase<Heap, ThreadingPolicy> Base;

 public:
  void* Allocate(tl_size size) {
    TLScopedLock guard(this->lock_);
    return this->FrontAllocate(size);
  }
  void* AllocateAligned(tl_size size, tl_size alignment) {
    TLScopedLock guard(this->lock_);
    return this->FrontAllocateAligned(size, alignment);
  }
  void* Reallocate(void* block, tl_size size) {
    TLScopedLock guard(this->lock_);
    return Move(block, size, 0);
  }
  void* ReallocateAligned(void* block, tl_size size, tl_size alignment) {
    TLScopedLock guard(this->lock_);
    return Move(block, size, alignment);
  }
  void* BackAllocate(tl_size size) { return Allocate(size); }
  void* BackAllocateAligned(tl_size size, tl_size alignment) { return AllocateAligned(size, alignment); }
  void* BackReallocate(void* block, tl_size size) { return Reallocate(block, size); }
  void* BackReallocateAligned(void* block, tl_size size, tl_size alignment) {
    return ReallocateAligned(block, size, alignment);
  }
  void BackFree(void* block) { Base::Free(block); }
  [[noreturn]] void FreeAll() {
    TLPanic("ClassLibrary/Core/Kernel/Include/tessaline2/Core/Kernel/TLDefaultHeapStrategy", 458,
            "Operation unsupported");
  }

 private:
  // Move-always reallocation; alignment 0 means the heap's default.
  void* Move(void* block, tl_size size, tl_size alignment) {
    if (!block && size == 0) return nullptr;
    if (size == 0) {
      this->heap_.Free(block);
      return nullptr;
    }
    void* fresh = alignment ? this->FrontAllocateAligned(size, alignment) : this->FrontAllocate(size);
    if (!fresh || !block) return fresh;
    this->MoveContents(block, fresh, size);
    return fresh;
  }
};

namespace detail {

// The two-ended strategies: every allocating slot under the lock, and
// keep-when-large-enough reallocation at either end. Derived supplies FrontPlain
// (the heap's default alignment), FrontWith (an alignment), Back (alignment 0
// for the default) and Release (the release of a block of one end).
template <class Derived, class Heap, class ThreadingPolicy>
class TwoEndedHeapStrategy : public HeapStrategyBase<Heap, ThreadingPolicy> {
 public:
  void* Allocate(tl_size size) {
    TLScopedLock guard(this->lock_);
    return Self().FrontPlain(size);
  }
  void* AllocateAligned(tl_size size, tl_size alignment) {
    TLScopedLock guard(this->lock_);
    return Self().FrontWith(size, alignment);
  }
  void* Reallocate(void* block, tl_size size) {
    TLScopedLock guard(this->lock_);
    return Keep(block, size, 0, false);
  }
  void* ReallocateAligned(void* block, tl_size size, tl_size alignment) {
    TLScopedLock guard(this->lock_);
    return Keep(block, size, alignment, false);
  }
  void* BackAllocate(tl_size size) {
    TLScopedLock guard(this->lock_);
    return Self().Back(size, 0);
  }
  void* BackAllocateAligned(tl_size size, tl_size alignment) {
    TLScopedLock guard(this->lock_);
    return Self().Back(size, alignment);
  }
  void* BackReallocate(void* block, tl_size size) {
    TLScopedLock guard(this->lock_);
    return Keep(block, size, 0, true);
  }
  void* BackReallocateAligned(void* block, tl_size size, tl_size alignment) {
    TLScopedLock guard(this->lock_);
    return Keep(block, size, alignment, true);
  }

 private:
  Derived& Self() { return static_cast<Derived&>(*this); }
  void* AllocateAt(tl_size size, tl_size alignment, bool back) {
    if (back) return Self().Back(size, alignment);
    return alignment ? Self().FrontWith(size, alignment) : Self().FrontPlain(size);
  }
  // Keep-when-large-enough reallocation at one end; alignment 0 means the default.
  void* Keep(void* block, tl_size size, tl_size alignment, bool back) {
    if (!block) return size == 0 ? nullptr : AllocateAt(size, alignment, back);
    if (size == 0) {
      Self().Release(block, back);
      return nullptr;
    }
    const tl_size old = this->heap_.GetBlockSize(block);
    if (old >= size) return block;
    void* fresh = AllocateAt(size, alignment, back);
    if (!fresh) return nullptr;
    std::memcpy(fresh, block, old);
    Self().Release(block, back);
    return fresh;
  }
};

}  // namespace detail

template <class Heap, class ThreadingPolicy>
class TLBiHeapStrategy
    : public detail::TwoEndedHeapStrategy<TLBiHeapStrategy<Heap, ThreadingPolicy>, Heap, ThreadingPolicy> {
  typedef detail::HeapStrategyBase<Heap, ThreadingPolicy> Base;
  friend class detail::TwoEndedHeapStrategy<TLBiHeapStrategy, Heap, ThreadingPolicy>;

 public:
  // The heap tells the ends apart by itself.
  void BackFree(void* block) { Base::Free(block); }
  [[noreturn]] void FreeAll() {
    TLPanic("ClassLibrary/Core/Kernel/Include/tessaline2/Core/Kernel/TLBiHeapStrategy", 463, "Operation unsupported");
  }

 private:
  void* FrontPlain(tl_size size) { return this->FrontAllocate(size); }
  void* FrontWith(tl_size size, tl_size alignment) { return this->FrontAllocateAligned(size, alignment); }
  void* Back(tl_size size, tl_size alignment) {
    if (!detail::FitsHeapRequest(size) || !detail::FitsHeapRequest(alignment)) return nullptr;
    if (alignment == 0) return this->heap_.BackAllocate(static_cast<tl_uint32>(size));
    return this->heap_.BackAllocateAligned(static_cast<tl_uint32>(size), static_cast<tl_uint32>(alignment));
  }
  void Release(void* block, bool) { this->heap_.Free(block); }
};

template <class ThreadingPolicy>
class TLSegregatedBiHeapStrategy
    : public detail::TwoEndedHeapStrategy<TLSegregatedBiHeapStrategy<ThreadingPolicy>, TLSegregatedBiHeap,
                                          ThreadingPolicy> {
  friend class detail::TwoEndedHeapStrategy<TLSegregatedBiHeapStrategy, TLSegregatedBiHeap, ThreadingPolicy>;

 public:
  // Describes the range [start, start + size); descriptors come from parent.
  bool SetupHeap(TLAllocator* parent, void* start, tl_size size, tl_size alignment) {
    return this->heap_.Setup(parent, start, size, alignment);
  }
  void BackFree(void* block) {
    TLScopedLock guard(this->lock_);
    this->heap_.BackFree(block);
  }
  [[noreturn]] void FreeAll() {
    TLPanic("ClassLibrary/Core/Kernel/Include/tessaline2/Core/Kernel/TLSegregatedBiHeapStrategy", 461,
            "Operation unsupported");
  }

 private:
  // Front allocations are raised to the heap's default alignment.
  void* FrontWith(tl_size size, tl_size alignment) {
    const tl_size lowest = this->heap_.GetDefaultAlignment();
    return this->heap_.AllocateAligned(size, alignment > lowest ? alignment : lowest);
  }
  void* FrontPlain(tl_size size) { return FrontWith(size, 0); }
  void* Back(tl_size size, tl_size alignment) {
    if (alignment == 0) return this->heap_.BackAllocate(size);
    return this->heap_.BackAllocateAligned(size, alignment);
  }
  void Release(void* block, bool back) {
    if (back)
      this->heap_.BackFree(block);
    else
      this->heap_.Free(block);
  }
};

}  // namespace TLKR
