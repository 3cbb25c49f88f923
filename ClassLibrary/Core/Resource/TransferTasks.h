// The tasks the resource manager's pools hold: one file transfer task per whole-file
// request, one stream transfer task per stream request. Set up from a queued command,
// a task serves one resource info until the task manager retires it into its pool.
// Their state machines are not run yet: a set-up task records its info and waits.
#pragma once

#include "ClassLibrary/Core/Resource/TransferTask.h"

class TLResourceManagerImpl;
class TLResourceFileLoadEventQueue;
class TLResourceStreamLoadEventQueue;
class TLResourceFileRequest;
class TLResourceStreamRequest;

namespace TLRSD {

class TransferTaskManager;

class FileTransferTask : public TransferTask {
 public:
  FileTransferTask() {}
  ~FileTransferTask() override {}
  bool Step() override { return false; }
  // False when the task cannot serve the request.
  virtual bool Setup(TLResourceFileLoadEventQueue* queue, TLResourceManagerImpl* manager,
                     TransferTaskManager* taskManager, TLResourceInfo* info, const TLResourceFileRequest& request,
                     bool cacheOnly);
};

class StreamTransferTask : public TransferTask {
 public:
  StreamTransferTask() {}
  ~StreamTransferTask() override {}
  bool Step() override { return false; }
  virtual bool Setup(TLResourceStreamLoadEventQueue* queue, TLResourceManagerImpl* manager,
                     TransferTaskManager* taskManager, TLResourceInfo* info, const TLResourceStreamRequest& request);
  // Cancel, pause and resume of the stream; a paused stream holds at the end of its range.
  virtual void RequestCancel() { RequestSoftCancel(); }
  virtual void RequestPause() { __atomic_store_n(&paused_, 1, __ATOMIC_SEQ_CST); }
  virtual void RequestResume() { __atomic_store_n(&paused_, 0, __ATOMIC_SEQ_CST); }
  bool IsPauseRequested() const { return __atomic_load_n(&paused_, __ATOMIC_SEQ_CST) != 0; }

 private:
  tl_int32 paused_ = 0;
};

}  // namespace TLRSD
