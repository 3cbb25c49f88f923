// What the loader threads, the post-processor, the task pools and the load-event
// queues need of a transfer task: its step (which runs its state handlers), its state
// number, the resource info it serves, its soft-cancel request and the link that
// chains it into its pool's free list. The task manager's tasks derive from it.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

class TLResourceInfo;

namespace TLRSD {

// Status words that the loaders and the post-processor write into a task.
enum TransferStatus : tl_int32 {
  kTransferOpenQueued = 1,
  kTransferCloseQueued = 2,
  kTransferReadQueued = 3,
  kTransferCacheWriteQueued = 4,
  kTransferDecryptQueued = 5,
  kTransferDecompressQueued = 6,
  kTransferReadPartDone = 7,
  kTransferDecrypting = 9,
  kTransferDecompressing = 10,
  kTransferDone = 11,
  kTransferOpened = 12,
  kTransferClosed = 13,
  kTransferNoError = 14,
  kTransferNotFound = 15,
  kTransferMediumChanged = 16,
  kTransferFailed = 17,
  kTransferAborted = 18,
};

// The state of a task that waits for its destination buffer.
constexpr tl_int32 kTransferStateWaitingForBuffer = 15;

class TransferTask {
 public:
  enum : tl_int32 { kControlSoftCancel = 0x01 };

  virtual ~TransferTask() {}
  // Runs the handler of the current state; called from the manager's thread and, at
  // the end of a read or a post-processed file, from a worker thread.
  virtual bool Step() = 0;
  tl_int32 GetState() const { return state_; }

  // The info may be read from any thread.
  TLResourceInfo* GetInfo() const { return __atomic_load_n(&info_, __ATOMIC_SEQ_CST); }
  void SetInfo(TLResourceInfo* info) { __atomic_store_n(&info_, info, __ATOMIC_SEQ_CST); }
  // Sets the soft-cancel bit of the control word unless the task has finished.
  void RequestSoftCancel() {
    if (!IsFinished()) __atomic_fetch_or(&control_, kControlSoftCancel, __ATOMIC_SEQ_CST);
  }
  tl_int32 GetControl() const { return __atomic_load_n(&control_, __ATOMIC_SEQ_CST); }
  bool IsFinished() const { return __atomic_load_n(&finished_, __ATOMIC_SEQ_CST) != 0; }
  void SetFinished(bool finished) { __atomic_store_n(&finished_, finished ? 1 : 0, __ATOMIC_SEQ_CST); }

  // The pool's free-list link; meaningful only while the task is free.
  TransferTask* GetPoolNext() const { return poolNext_; }
  void SetPoolNext(TransferTask* next) { poolNext_ = next; }

 protected:
  volatile tl_int32 state_ = 0;
  TLResourceInfo* info_ = nullptr;
  tl_int32 control_ = 0;
  tl_int32 finished_ = 0;

 private:
  TransferTask* poolNext_ = nullptr;
};

}  // namespace TLRSD
