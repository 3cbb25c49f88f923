// The file transfer task: loads one file request into one memory buffer and delivers
// it to the request's resource info. A container (DCX or bare DCP) is read in two
// passes: its 44-byte header into the task's own area, then the range its interpreter
// gives, inflated by the post-processor into a buffer of the uncompressed size.
// Destination buffers are claimed strictly in request order (the manager hands the
// right on through the next-task link).
#pragma once

#include "ClassLibrary/Core/Resource/TLResource.h"
#include "ClassLibrary/Core/Resource/TransferTask.h"

class TLResourceManagerImpl;
class TLResourceFileLoadEventQueue;

namespace TLRSD {

class FileTransferTask : public TransferTask {
 public:
  enum : tl_uint32 { kHeaderAreaSize = 44 };

  FileTransferTask();
  ~FileTransferTask() override;

  void NotifyStarted() override;
  void Report() override;
  void PostNotice() override;
  bool Recycle(TLKR::TLAllocator* heap) override;
  bool Step() override;
  bool Begin() override;
  bool Reset() override;
  bool BypassesLimit() override { return false; }
  void NotifyLoaded() override;

  // False when the task cannot serve the request (an empty path).
  virtual bool Setup(TLResourceFileLoadEventQueue* queue, TLResourceManagerImpl* manager,
                     TransferTaskManager* taskManager, TLResourceInfo* info, const TLResourceFileRequest& request,
                     bool cacheOnly);
  const TLResourceFileRequest* GetRequest() const { return &request_; }

 private:
  void RunHandler(tl_int32 state);
  void Prepare();
  void HandleLoading();
  void HandleLoopEnd();
  void HandleForceTerminate();
  void HandleChallengeSetup();
  bool AcquireBuffer();
  void SubmitRead(tl_uint32 count, bool urgent);
  void DropBuffer();
  // True when the header pass reads into the task's own area (a container with an
  // interpreter whose header has not been read).
  bool ReadsHeaderArea() const;
  // The payload pass of a container whose header was read: the header travels in front
  // of the first chunk, so the read starts after it.
  bool IsContainerPayload() const;
  // Starts the read of the range once the buffer is there (state 6).
  void StartRead(bool urgent);
  // A destination larger than the data heap could ever hand out.
  bool BufferCanNeverFit() const;
  // The container's declared sizes against the bytes of the file from its header on.
  bool ContainerFits();

  TLResourceFileLoadEventQueue* parent_ = nullptr;
  TLResourceManagerImpl* resourceManager_ = nullptr;
  tl_uint8* buffer_ = nullptr;
  tl_uint32 bufferSize_ = 0;
  tl_uint32 unfilled_ = 0;
  TLKR::TLAllocator* bufferAllocator_ = nullptr;
  tl_uint8 owned_ = 0;
  TLResourceFileRequest request_;
  tl_uint8 header_[kHeaderAreaSize] = {};
};

}  // namespace TLRSD
