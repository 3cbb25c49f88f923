// The stream transfer task: delivers a file range chunk by chunk into the fixed-size
// buffers of its stream queue, appending each filled buffer to the info's output
// buffers (event 3), looping over the range when asked (for ever, or a number of
// further passes) and holding at the end of the range while paused. A stream that
// outruns its client waits for a returned buffer instead of allocating.
#pragma once

#include "ClassLibrary/Core/Resource/TLResource.h"
#include "ClassLibrary/Core/Resource/TransferTask.h"

class TLResourceManagerImpl;
class TLResourceStreamLoadEventQueue;

namespace TLRSD {

class StreamTransferTask : public TransferTask {
 public:
  enum : tl_int32 { kEndless = 2147483647 };

  StreamTransferTask();
  ~StreamTransferTask() override;

  void NotifyStarted() override;
  void Report() override;
  void PostNotice() override;
  bool Recycle(TLKR::TLAllocator* heap) override;
  bool Step() override;
  bool Begin() override;
  bool Reset() override;
  bool BypassesLimit() override { return true; }
  void NotifyLoaded() override {}

  virtual bool Setup(TLResourceStreamLoadEventQueue* queue, TLResourceManagerImpl* manager,
                     TransferTaskManager* taskManager, TLResourceInfo* info, const TLResourceStreamRequest& request);
  // Pause holds the stream at the end of its range; resume lets it go on.
  void RequestPause() { SetStatus(kSuspendRequested); }
  void RequestResume() { ClearStatus(kSuspendRequested); }
  bool IsPauseRequested() const { return HasStatus(kSuspendRequested); }
  tl_int32 GetPassesLeft() const { return passesLeft_; }

 private:
  void RunHandler(tl_int32 state);
  void Prepare();
  void HandleLoading();
  void HandleEnd(tl_int32 state);
  bool TakeBuffer();
  void IssueRead();
  void NextChunk();
  void ReturnCurrentBuffer();
  void Fail(tl_int32 reason);

  TLResourceStreamLoadEventQueue* owner_ = nullptr;
  TLResourceManagerImpl* resourceManager_ = nullptr;
  tl_uint8 loop_ = 0;
  tl_uint8 succeeded_ = 0;
  tl_int32 passesLeft_ = 0;
  tl_uint8* current_ = nullptr;
  tl_uint32 bufferSize_ = 0;
  tl_uint32 freeSpace_ = 0;
  TLResourceStreamRequest request_;
};

}  // namespace TLRSD
