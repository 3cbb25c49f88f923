// What the loader threads and the post-processor need of a transfer task: its step
// (which runs its state handlers) and its state number. The task manager's tasks
// derive from it.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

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
  virtual ~TransferTask() {}
  // Runs the handler of the current state; called from the manager's thread and, at
  // the end of a read or a post-processed file, from a worker thread.
  virtual bool Step() = 0;
  tl_int32 GetState() const { return state_; }

 protected:
  volatile tl_int32 state_ = 0;
};

}  // namespace TLRSD
