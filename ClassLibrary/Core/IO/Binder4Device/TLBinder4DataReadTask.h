// The background reader of a BND4 device: one thread per device performs the queued
// asynchronous reads of its operators, in chunks of 0x8000 bytes, one chunk per
// millisecond at most. Sixteen task records are made at Init; Submit takes the first
// free one and queues it.
//
// A record belongs to its submitter from Submit until the submitter collects the
// result (Release): a finished or failed task stays finished, so another Submit cannot
// take the record before its submitter has seen the final progress. A chunk that reads
// nothing or fails ends its task as failed.
#pragma once

#include "ClassLibrary/Core/Kernel/Sync/TLConditionSignal.h"
#include "ClassLibrary/Core/Kernel/Sync/TLLightMutex.h"
#include "ClassLibrary/Core/Kernel/Sync/TLReadWriteLock.h"
#include "ClassLibrary/Core/Kernel/Thread/TLThread.h"
#include "ClassLibrary/Core/Stream/TLStream.h"
#include "ClassLibrary/Core/Util/TLLifecycleAdapter.h"
#include "ClassLibrary/Core/Util/TLVector.h"

namespace TLIO {

class TLBinder4DataReadTask {
 public:
  enum : tl_uint8 { kInProgress = 0, kFree = 1, kFinished = 2 };
  static constexpr tl_uint32 kChunkSize = 0x8000;

  TLBinder4DataReadTask() {}
  TLBinder4DataReadTask(const TLBinder4DataReadTask&) = delete;
  TLBinder4DataReadTask& operator=(const TLBinder4DataReadTask&) = delete;

  // One chunk: the bytes read, or a negative status; -1 for a task not in progress.
  tl_int32 Step();
  // Under the task's lock, one snapshot; any output may be null. failed: the task ended
  // early; state: the task's state at that moment (kFinished exactly when nothing more
  // will change).
  void GetProgress(tl_uint32* remaining, tl_uint32* done, bool* failed = nullptr, tl_uint8* state = nullptr);
  tl_uint8 GetState();

 private:
  friend class TLBinder4DataReadTaskManager;

  TLInputStream* stream_ = nullptr;
  tl_uint8* buffer_ = nullptr;
  tl_uint32 total_ = 0;
  tl_uint32 chunk_ = kChunkSize;
  tl_uint32 done_ = 0;
  tl_uint8 state_ = kFree;
  bool failed_ = false;
  TLUT::TLLifecycleAdapter<TLKR::TLPlainReadWriteLock> lock_;
};

struct TLBinder4DataReadRequest {
  TLInputStream* stream;
  void* buffer;
  tl_uint32 size;
};

class TLBinder4DataReadTaskManager : public TLKR::TLRunnable {
 public:
  static constexpr tl_uint32 kTaskCount = 16;
  static constexpr tl_int32 kPaceMicroseconds = 1000;

  TLBinder4DataReadTaskManager();
  ~TLBinder4DataReadTaskManager() override;

  bool Init(TLKR::TLAllocator* heap);
  // False, queuing nothing, when stopped or when every record is taken. A request of
  // size 0 finishes at once without reading.
  bool Submit(const TLBinder4DataReadRequest& request, TLBinder4DataReadTask** task);
  // Hands a finished record back. A task still queued is dropped; one being read is
  // waited for first.
  void Release(TLBinder4DataReadTask* task);
  void Stop();
  void Run(TLKR::TLThreadMessageQueue* queue) override;
  // A synchronous manager has no thread: Submit reads each task to its end itself.
  void SetSynchronous(bool synchronous) { synchronous_ = synchronous; }

  bool IsRunning();
  tl_uint32 GetQueuedCount();

 private:
  bool TakeNext();
  // Submit's part under the lock: takes a free record for the request, and queues it,
  // or (synchronous) hands it back in now to be read by the caller.
  bool Take(const TLBinder4DataReadRequest& request, TLBinder4DataReadTask** task, TLBinder4DataReadTask** now);

  TLKR::TLAllocator* heap_ = nullptr;
  TLBinder4DataReadTask* current_ = nullptr;
  // The table: its records stay in place for the manager's life, so a submitter's
  // pointer never dangles; tableSize_ records are in use (16 from Init until Run ends).
  TLBinder4DataReadTask tasks_[kTaskCount];
  tl_uint32 tableSize_ = 0;
  TLUT::TLVector<TLBinder4DataReadTask*> queue_;
  bool running_ = false;
  tl_int32 pace_ = kPaceMicroseconds;
  bool synchronous_ = false;
  TLUT::TLLifecycleAdapter<TLKR::TLPlainLightMutex> mutex_;
  TLUT::TLLifecycleAdapter<TLKR::TLPlainConditionSignal> signal_;
};

}  // namespace TLIO
