// The shared read buffers of the loaders: one block (aligned to 128) holds the buffers
// followed by one slot record per buffer. A counting semaphore bounds the buffers in
// flight: Acquire waits while every buffer is in use, and the last Unref of a buffer
// gives it back.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace TLKR {
class TLAllocator;
class TLPlainSemaphore;
}  // namespace TLKR

namespace TLRSD {

struct TransferWorkBufferSlot {
  volatile tl_int32 useCount;
  TLKR::TLPlainSemaphore* semaphore;
};

class TransferWorkBufferPool {
 public:
  TransferWorkBufferPool() {}
  ~TransferWorkBufferPool() { Release(); }
  TransferWorkBufferPool(const TransferWorkBufferPool&) = delete;
  TransferWorkBufferPool& operator=(const TransferWorkBufferPool&) = delete;

  bool Setup(TLKR::TLAllocator* heap, tl_uint32 size, tl_uint32 count);
  // Waits for a free buffer (no time limit) and claims it with the use count.
  tl_uint8* Acquire(tl_int32 useCount, TransferWorkBufferSlot** slot);
  // One more use of a claimed buffer (nothing for null).
  static void AddRef(TransferWorkBufferSlot* slot);
  // One use less; the last returns the buffer to the pool. Null does nothing.
  static void Unref(TransferWorkBufferSlot* slot);
  void Release();

  bool IsConstructed() const { return constructed_; }
  tl_uint32 GetBufferSize() const { return size_; }
  tl_uint32 GetBufferCount() const { return count_; }

 private:
  tl_uint8* base_ = nullptr;
  TransferWorkBufferSlot* slots_ = nullptr;
  tl_uint32 count_ = 0;
  tl_uint32 size_ = 0;
  TLKR::TLPlainSemaphore* semaphore_ = nullptr;
  bool constructed_ = false;
};

}  // namespace TLRSD
