// Small objects from a row of fast fixed-size pools, one per size step from the top
// object size down; larger requests (or alignments no pool keeps) go to the parent.
// The policy's lock surrounds each pool call.
#pragma once

#include <new>

#include "ClassLibrary/Core/Kernel/Heap/TLFastFixedAllocator.h"
#include "ClassLibrary/Core/Kernel/Heap/TLHeapWords.h"
#include "ClassLibrary/Core/Kernel/Sync/TLScopedLock.h"
#include "ClassLibrary/Core/Kernel/Sync/TLSyncObject.h"
#include "ClassLibrary/Core/System/TLPanic.h"

namespace TLKR {

// No size is stored with a block: Free finds the pool again from size and alignment, so they must
// select the same pool as in Allocate. One lock serves all pools.
template <class ThreadingPolicy>
class TLFastSmallObjectAllocator {
 public:
  TLFastSmallObjectAllocator(TLAllocator* parent, tl_uint32 chunkSize, tl_uint32 maxObjectSize,
                             tl_uint32 minObjectSize, tl_uint32 step, tl_uint32 maxAlignment, tl_uint32 chunkAlignment)
      : parent_(parent) {
    if (minObjectSize > maxObjectSize)
      TLPanic("ClassLibrary/Core/Kernel/Source/TLFastSmallObjectAllocator", __LINE__,
              "min obj size(%d) > max obj size(%d)", static_cast<tl_int32>(minObjectSize),
              static_cast<tl_int32>(maxObjectSize));
    if (!detail::IsPowerOfTwo(step))
      TLPanic("ClassLibrary/Core/Kernel/Source/TLFastSmallObjectAllocator", __LINE__,
              "objStepSize(%d)が２の累乗ではありません。", static_cast<tl_int32>(step));
    if (!detail::IsPowerOfTwo(maxAlignment))
      TLPanic("ClassLibrary/Core/Kernel/Source/TLFastSmallObjectAllocator", __LINE__,
              "maxAlign(%d)が２の累乗ではありません。", static_cast<tl_int32>(maxAlignment));
    step_ = step < 4 ? 4 : step;
    // Shifting by shift_ stands in for dividing by step_, hence the power-of-two check above.
    shift_ = detail::BitLength(step_) - 1;
    const tl_uint32 unit = maxAlignment > 4 ? maxAlignment : 4;
    // Example with sizes 10 to 100, step 8 and maxAlignment 16: top_ is 112, low is 8, and count_
    // is (104 >> 3) + 1 = 14, for pools of 112, 104 and so on down to 8.
    top_ = (maxObjectSize + unit - 1) & ~(unit - 1);
    tl_uint32 low = minObjectSize & ~3u;
    if (low < 4) low = 4;
    count_ = ((top_ - low) >> shift_) + 1;
    const tl_size bytes = tl_size(count_) * sizeof(TLFastFixedAllocator);
    pools_ = static_cast<TLFastFixedAllocator*>(parent_->AllocateAligned(bytes, alignof(TLFastFixedAllocator)));
    if (!pools_)
      TLPanic("ClassLibrary/Core/Kernel/Source/TLFastSmallObjectAllocator", __LINE__,
              "固定サイズアロケータ用のバッファ(%d[byte])の確保に失敗しました。　heap id = %d free size = %d ",
              static_cast<tl_int32>(bytes), parent_->GetHeapId(), static_cast<tl_int32>(parent_->GetFreeBytes()));
    for (tl_uint32 i = 0; i < count_; ++i) {
      const tl_uint32 size = top_ - i * step_;
      // The lowest set bit of size is the largest alignment its multiples keep: 112 gives 16, 104
      // gives 8.
      new (&pools_[i]) TLFastFixedAllocator(parent_, size, chunkSize, size & (~size + 1), chunkAlignment);
    }
    lock_.Create();
  }
  virtual ~TLFastSmallObjectAllocator() {
    // The pools were built by placement new, so they are destroyed by hand; each returns its
    // chunks to the parent before the array itself goes.
    for (tl_uint32 i = 0; i < count_; ++i) pools_[i].~TLFastFixedAllocator();
    parent_->Free(pools_);
    lock_.Destroy();
  }
  TLFastSmallObjectAllocator(const TLFastSmallObjectAllocator&) = delete;
  TLFastSmallObjectAllocator& operator=(const TLFastSmallObjectAllocator&) = delete;

  void* Allocate(tl_size size, tl_size alignment) {
    TLFastFixedAllocator* pool = PoolFor(size, alignment);
    // Runs outside the lock, whereas a pool asks the parent for chunks while holding it.
    if (!pool) return parent_->AllocateAligned(size, alignment);
    TLScopedLock guard(lock_);
    return pool->Allocate();
  }

  void Free(void* block, tl_size size, tl_size alignment) {
    if (!detail::IsPowerOfTwo(alignment))
      TLPanic("ClassLibrary/Core/Kernel/Source/TLFastSmallObjectAllocator", __LINE__, "align size is invalid.");
    // Null is accepted, but only after the alignment has been checked.
    if (!block) return;
    TLFastFixedAllocator* pool = PoolFor(size, alignment);
    if (!pool) {
      parent_->Free(block);
      return;
    }
    TLScopedLock guard(lock_);
    pool->Free(block);
  }

  tl_uint32 GetPoolCount() const { return count_; }
  // Requires index below GetPoolCount(). Calls made through the reference do not take the lock.
  TLFastFixedAllocator& GetPool(tl_uint32 index) { return pools_[index]; }

 private:
  // The pool serving a request, or null when the parent serves it.
  TLFastFixedAllocator* PoolFor(tl_size size, tl_size alignment) {
    if (alignment == 0) alignment = 1;
    if (!detail::IsPowerOfTwo(alignment)) return nullptr;
    const tl_size rounded = (size + alignment - 1) & ~(alignment - 1);
    if (rounded > top_) return nullptr;
    // The shift rounds down, so the pool is never smaller than the request: with top_ 112 and
    // step_ 8, 52 bytes give 60 >> 3 = 7, the 56-byte pool.
    tl_uint32 index = static_cast<tl_uint32>((top_ - rounded) >> shift_);
    // Requests below the smallest pool size use the last pool.
    if (index > count_ - 1) index = count_ - 1;
    TLFastFixedAllocator* pool = &pools_[index];
    // With top_ 112 and step_ 32, 64 bytes aligned to 32 select the 80-byte pool, which keeps only
    // 16, so the parent serves them.
    if (pool->GetBlockAlignment() < alignment) return nullptr;
    return pool;
  }

  TLFastFixedAllocator* pools_ = nullptr;
  tl_uint32 count_ = 0;
  tl_uint32 shift_ = 0;
  tl_uint32 step_ = 0;
  tl_uint32 top_ = 0;
  // Supplies the pool array, the chunks and the large requests, so it must outlive this object.
  TLAllocator* parent_;
  typename ThreadingPolicy::SyncObject lock_;
};

}  // namespace TLKR
