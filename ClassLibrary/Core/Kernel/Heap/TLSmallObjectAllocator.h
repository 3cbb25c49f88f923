// Pools of fixed-size blocks, one per size step between a minimum and a maximum object
// size, over a parent allocator. A request picks the smallest pool whose blocks hold
// its size rounded up to its alignment; anything larger goes to the parent. The
// caller frees with the same size and alignment it allocated with: the pool is found
// from them, not from the block.
//
// ThreadingPolicy::SyncObject guards every pool operation (a light mutex for the
// multi-threading policy, nothing for the single-threading one); requests passed to
// the parent are not under it.
//
// The engine's global instance (TLGetGlobalSmallObjectAllocator) is multi-threaded,
// with chunks of 4096 bytes and pools of 16 to 128 bytes in steps of 16.
#pragma once

#include <new>

#include "ClassLibrary/Core/Kernel/Memory/TLAllocator.h"
#include "ClassLibrary/Core/Kernel/Heap/TLFixedAllocator.h"
#include "ClassLibrary/Core/Kernel/Sync/TLLightMutex.h"
#include "ClassLibrary/Core/Kernel/Sync/TLScopedLock.h"
#include "ClassLibrary/Core/Kernel/Sync/TLSyncObject.h"
#include "ClassLibrary/Core/System/TLPanic.h"
#include "ClassLibrary/Core/Util/TLLifecycleAdapter.h"

namespace TLKR {

template <class ThreadingPolicy>
class TLSmallObjectAllocator {
 public:
  typedef typename ThreadingPolicy::SyncObject SyncObject;

  TLSmallObjectAllocator(TLAllocator* parent, tl_uint32 chunkBytes, tl_uint32 maxObjectSize, tl_uint32 minObjectSize,
                         tl_uint32 step)
      : chunkBytes_(chunkBytes), maxObjectSize_(maxObjectSize), step_(step), parent_(parent) {
    minObjectSize_ = minObjectSize < 4 ? 4 : minObjectSize;
    if (step == 0) {
      step = 1;
    } else if ((step & (step - 1)) != 0) {
      step = 16;
    }
    tl_uint32 effective = (step < 4 ? 4 : step) & ~tl_uint32(1);
    stepShift_ = 0;
    while ((tl_uint32(1) << stepShift_) < effective) ++stepShift_;
    poolCount_ = ((maxObjectSize_ - minObjectSize_) >> stepShift_) + 1;
    void* memory = parent_ ? parent_->AllocateAligned(sizeof(TLFixedAllocator) * poolCount_, alignof(TLFixedAllocator))
                           : nullptr;
    if (memory == nullptr) {
      TLPanic("ClassLibrary/Core/Kernel/Source/TLSmallObjectAllocator", __LINE__,
              "failed to allocate the pools of a small-object allocator.");
    }
    pools_ = static_cast<TLFixedAllocator*>(memory);
    for (tl_uint32 i = 0; i < poolCount_; ++i) {
      tl_uint32 blockSize = maxObjectSize_ - (i << stepShift_);
      new (&pools_[i]) TLFixedAllocator(parent_, blockSize, chunkBytes_, blockSize & (~blockSize + 1));
    }
  }

  virtual ~TLSmallObjectAllocator() {
    for (tl_uint32 i = 0; i < poolCount_; ++i) {
      pools_[i].Destroy();
      pools_[i].~TLFixedAllocator();
    }
    parent_->Free(pools_);
  }

  TLSmallObjectAllocator(const TLSmallObjectAllocator&) = delete;
  TLSmallObjectAllocator& operator=(const TLSmallObjectAllocator&) = delete;

  void* AllocateAligned(tl_size size, tl_size alignment) {
    if (alignment == 0 || (alignment & (alignment - 1)) != 0)
      TLPanic("ClassLibrary/Core/Kernel/Source/TLSmallObjectAllocator", __LINE__, "align size is invalid.");
    if (size == 0)
      TLPanic("ClassLibrary/Core/Kernel/Source/TLSmallObjectAllocator", __LINE__, "Block size must be bigger than 0.");
    TLFixedAllocator* pool = FindPool(size, alignment);
    if (pool == nullptr) return parent_->AllocateAligned(size, alignment);
    TLScopedLock hold(lock_);
    return pool->Allocate();
  }
  void* Allocate(tl_size size) { return AllocateAligned(size, 4); }
  void* AllocateDefaultAlign(tl_size size) { return AllocateAligned(size, 4); }

  void Free(void* block, tl_size size, tl_size alignment) {
    if (block == nullptr) return;
    TLFixedAllocator* pool = FindPool(size, alignment);
    if (pool == nullptr) {
      parent_->Free(block);
      return;
    }
    TLScopedLock hold(lock_);  // a panic on a lost block leaves the lock free
    pool->Free(block);
  }
  void Free(void* block, tl_size size) { Free(block, size, 4); }
  void FreeSized(void* block, tl_size size) { Free(block, size, 4); }
  void FreeSizedAligned(void* block, tl_size size, tl_size alignment) { Free(block, size, alignment); }

  void ReleaseFreeChunks() {
    TLScopedLock hold(lock_);
    for (tl_uint32 i = 0; i < poolCount_; ++i) pools_[i].ReleaseFreeChunks();
  }

  TLAllocator* GetFallbackHeap() const { return parent_; }

  tl_uint32 GetPoolCount() const { return poolCount_; }
  TLFixedAllocator& GetPool(tl_uint32 index) { return pools_[index]; }
  // The pool that serves a request, or null when the parent serves it.
  TLFixedAllocator* FindPool(tl_size size, tl_size alignment) {
    if (alignment == 0) alignment = 1;
    tl_size rounded = (size + alignment - 1) & ~(alignment - 1);
    if (rounded > maxObjectSize_) return nullptr;
    tl_size index = (maxObjectSize_ - rounded) >> stepShift_;
    if (index > poolCount_ - 1) index = poolCount_ - 1;
    return &pools_[index];
  }

 private:
  TLFixedAllocator* pools_ = nullptr;
  TLUT::TLLifecycleAdapter<SyncObject> lock_;
  tl_uint32 chunkBytes_;
  tl_uint32 maxObjectSize_;
  tl_uint32 minObjectSize_;
  tl_uint32 step_;
  tl_uint32 poolCount_;
  tl_uint32 stepShift_;
  TLAllocator* parent_;
};

typedef TLSmallObjectAllocator<TLMultiThreadingPolicy> TLGlobalSmallObjectAllocator;

}  // namespace TLKR

// The global small-object allocator, built by a static initialiser before the program
// entry (or by the first call, whichever comes first) and destroyed at exit.
TLKR::TLGlobalSmallObjectAllocator* TLGetGlobalSmallObjectAllocator();
