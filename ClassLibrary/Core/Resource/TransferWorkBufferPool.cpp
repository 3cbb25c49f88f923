/*
 * Hands out fixed-size buffers under two guards: a semaphore permit says that some buffer is free,
 * and the use count in its slot record says which one. Setup must have succeeded before Acquire. A
 * claimed slot then travels with its buffer, and Unref needs nothing but that slot, since each
 * record carries the semaphore pointer.
 */
#include "ClassLibrary/Core/Resource/TransferWorkBufferPool.h"

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/Kernel/Sync/TLInterlocked.h"
#include "ClassLibrary/Core/Kernel/Sync/TLSemaphore.h"
#include "ClassLibrary/Core/Util/TLLifecycleAdapter.h"

namespace TLRSD {

typedef TLUT::TLLifecycleAdapter<TLKR::TLPlainSemaphore> PoolSemaphore;

bool TransferWorkBufferPool::Setup(TLKR::TLAllocator* heap, tl_uint32 size, tl_uint32 count) {
  // The old pool goes first, so a failed Setup leaves an empty pool; no buffer may still be in use
  // here.
  Release();
  if (!heap || count == 0) return false;
  // The slot records follow the buffers at their own alignment (a buffer size need not
  // be a multiple of it).
  const tl_uint64 slotsAt = (static_cast<tl_uint64>(size) * count + alignof(TransferWorkBufferSlot) - 1) /
                            alignof(TransferWorkBufferSlot) * alignof(TransferWorkBufferSlot);
  // With size 100, count 3 and 8-byte alignment the buffers take 300 bytes, and the records start
  // at 304.
  const tl_uint64 bytes = slotsAt + sizeof(TransferWorkBufferSlot) * count;
  if (bytes > 0xFFFFFFFFull) return false;
  void* block = TLAllocate(static_cast<tl_size>(bytes), 128, heap);
  if (!block) return false;
  semaphore_ = new (8, heap) PoolSemaphore(static_cast<tl_int32>(count), static_cast<tl_int32>(count));
  if (!semaphore_) {
    TLDeallocateToHeap(block, heap);
    return false;
  }
  base_ = static_cast<tl_uint8*>(block);
  slots_ = reinterpret_cast<TransferWorkBufferSlot*>(base_ + static_cast<tl_size>(slotsAt));
  for (tl_uint32 i = 0; i < count; ++i) {
    slots_[i].useCount = 0;
    slots_[i].semaphore = semaphore_;
  }
  count_ = count;
  size_ = size;
  constructed_ = true;
  return true;
}

// The use count must not be 0, or the claimed slot would still look free to others.
tl_uint8* TransferWorkBufferPool::Acquire(tl_int32 useCount, TransferWorkBufferSlot** slot) {
  semaphore_->Lock(TLKR::kTLInfinite);
  // One sweep can miss: a slot behind the index may be freed while another thread takes the one
  // ahead.
  for (;;) {
    for (tl_uint32 i = 0; i < count_; ++i) {
      if (TLInterlockedCompareExchange(&slots_[i].useCount, useCount, 0) == 0) {
        *slot = &slots_[i];
        return base_ + static_cast<tl_size>(size_) * i;
      }
    }
  }
}

void TransferWorkBufferPool::AddRef(TransferWorkBufferSlot* slot) {
  if (slot) TLInterlockedIncrement(&slot->useCount);
}

void TransferWorkBufferPool::Unref(TransferWorkBufferSlot* slot) {
  if (!slot) return;
  // The count drops before Unlock, so a woken waiter can find the slot at 0.
  if (TLInterlockedDecrement(&slot->useCount) == 1) slot->semaphore->Unlock();
}

void TransferWorkBufferPool::Release() {
  if (!constructed_) return;
  TLDeallocate(base_);
  // The slot records point to this semaphore, so no Unref may follow.
  TLDelete(static_cast<PoolSemaphore*>(semaphore_));
  base_ = nullptr;
  slots_ = nullptr;
  semaphore_ = nullptr;
  count_ = 0;
  size_ = 0;
  constructed_ = false;
}

}  // namespace TLRSD
