// A transfer task carries one request from queued to delivered or failed. The base
// holds the file handle and stream, the status words that the loader threads and the
// post-processor write, the range to read and the state number, and supplies the state
// handlers that file and stream transfers share (opening, closing, error). A task never
// blocks: it queues open, read and close requests to a file loader and polls the
// status words, one handler per state.
//
// Tasks are stepped by the transfer task manager's thread and, at the end of a read,
// by a loader thread; each task's mutex makes the two exclusive.
#pragma once

#include "ClassLibrary/Core/Kernel/Sync/TLLightMutex.h"
#include "ClassLibrary/Core/Kernel/Sync/TLScopedLock.h"
#include "ClassLibrary/Core/IO/TLFileHandle.h"
#include "ClassLibrary/Core/IO/TLFileStream.h"
#include "ClassLibrary/Core/Util/TLLifecycleAdapter.h"

class TLResourceInfo;
class TLResourceInterpreter;
class TLResourceRequest;

namespace TLRSD {

class TransferTaskManager;
class FileLoader;
class CacheableFileLoader;
class PostProcessor;
struct CacheIndexEntry;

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

// State numbers.
enum TransferState : tl_int32 {
  kStateNone = 0,
  kStatePatchOpen = 1,
  kStateCacheOpen = 2,
  kStateFileOpen = 3,
  kStateWaitClose = 4,
  kStatePrepare = 5,
  kStateLoading = 6,
  kStateLoopEnd = 8,
  kStateSuspend = 9,
  kStateError = 10,
  kStateForceTerminate = 11,
  kStateWaitFirstBuffer = 12,
  kStateWaitNextBuffer = 13,
  kStateWaitUnlockBuffer = 14,
  kStateChallengeSetup = 15,
};

// The state of a task that waits for its destination buffer.
constexpr tl_int32 kTransferStateWaitingForBuffer = kStateChallengeSetup;

class TransferTask {
 public:
  // Control word.
  enum : tl_int32 { kControlCancel = 0x01, kControlHardCancel = 0x02, kControlLoaded = 0x04 };
  enum : tl_int32 { kControlSoftCancel = kControlCancel };
  // Status flags.
  enum : tl_uint32 {
    kOpened = 0x1,
    kClosed = 0x2,
    kDone = 0x4,
    kMediumChanged = 0x8,
    kFailed = 0x10,
    kForced = 0x20,
    kReportedWithoutEvent = 0x40,
    kSuspendRequested = 0x80,
    kAlreadyCached = 0x100,
    kLoadAnnounced = 0x200,
    kContainer = 0x400,
    kBufferAllocated = 0x800,
    kHeaderRefused = 0x1000,
    kAborted = 0x2000,
    kStartedAnnounced = 0x4000,
  };
  // Inspection flags.
  enum : tl_uint16 { kHeaderRead = 0x4, kHeaderPending = 0x8, kSecondPass = 0x20 };
  // Error reasons.
  enum : tl_int32 { kReasonOpen = 4, kReasonInterpreter = 6, kReasonRange = 7, kReasonEmpty = 10 };
  enum : tl_uint8 { kCacheOnly = 0x01 };

  TransferTask();
  virtual void NotifyStarted() = 0;
  virtual void Report() = 0;
  virtual void PostNotice() = 0;
  virtual ~TransferTask();
  virtual bool Initialize(const tl_wchar* path, TransferTaskManager* manager, TLResourceInfo* info,
                          TLKR::TLAllocator* dataAllocator);
  virtual bool Recycle(TLKR::TLAllocator* heap);
  // Runs the handler of the current state; called from the manager's thread and, at
  // the end of a read or a post-processed file, from a worker thread.
  virtual bool Step() = 0;
  virtual bool Begin() = 0;
  virtual bool Reset() = 0;
  virtual bool BypassesLimit() = 0;
  virtual void NotifyLoaded() = 0;

  // "Tried to shift into lower priority." when a closing state (4, 8, 10, 11) would be
  // left without force.
  void SetState(tl_int32 state, bool force);
  tl_int32 GetState() const { return __atomic_load_n(&state_, __ATOMIC_SEQ_CST); }
  // Unless loaded: the cancel bit, and the hard bit too when asked.
  void RequestCancel(bool hard);
  void RequestSoftCancel() { RequestCancel(false); }
  // Runs the action under the task's step lock when the task still serves that transfer
  // (a pooled task found through its info may have moved on to another); false if not.
  template <class Action>
  bool WithTransfer(tl_uint64 transfer, Action action) {
    TLScopedLock lock(stepLock_);
    if (transfer == 0 || GetTransferId() != transfer) return false;
    action();
    return true;
  }
  void ForceTerminate();
  void Finish();
  void SubmitClose();
  bool IsReadDone();
  static const tl_wchar* GetStateName(tl_int32 state, tl_int32 openStatus);
  const tl_wchar* GetStateName() const;

  // The info may be read from any thread.
  TLResourceInfo* GetInfo() const { return __atomic_load_n(&info_, __ATOMIC_SEQ_CST); }
  void SetInfo(TLResourceInfo* info) { __atomic_store_n(&info_, info, __ATOMIC_SEQ_CST); }
  tl_int32 GetControl() const { return __atomic_load_n(&control_, __ATOMIC_SEQ_CST); }
  bool IsCancelRequested() const { return (GetControl() & kControlCancel) != 0; }
  bool IsLoaded() const { return (GetControl() & kControlLoaded) != 0; }
  tl_uint32 GetStatusFlags() const { return __atomic_load_n(&statusFlags_, __ATOMIC_SEQ_CST); }
  bool HasStatus(tl_uint32 bits) const { return (GetStatusFlags() & bits) != 0; }
  bool IsDone() const { return HasStatus(kDone); }
  bool IsFinished() const { return IsDone(); }
  bool IsCacheOnly() const { return (flags_ & kCacheOnly) != 0; }
  bool IsBufferAllocated() const { return HasStatus(kBufferAllocated); }
  bool IsLoadAnnounced() const { return HasStatus(kLoadAnnounced); }
  void SetMayAllocate(bool may) { __atomic_store_n(&mayAllocate_, may ? 1 : 0, __ATOMIC_SEQ_CST); }
  bool MayAllocate() const { return __atomic_load_n(&mayAllocate_, __ATOMIC_SEQ_CST) != 0; }
  void SetNextTask(TransferTask* next) { __atomic_store_n(&nextTask_, next, __ATOMIC_SEQ_CST); }
  TransferTask* GetNextTask() const { return __atomic_load_n(&nextTask_, __ATOMIC_SEQ_CST); }
  tl_int32 GetErrorReason() const { return errorReason_; }
  tl_int32 GetOpenKind() const { return openKind_; }
  FileLoader* GetCurrentLoader() const { return currentLoader_; }
  // The number of this transfer, new for every Initialize: what the post-processor keys
  // its work by (a pooled task serves many transfers).
  tl_uint64 GetTransferId() const { return __atomic_load_n(&transferId_, __ATOMIC_SEQ_CST); }
  // Chunks of this task that a loader has handed to another worker (the post-processor,
  // the cache writer) and that it has not dropped yet. A task never retires while one is
  // out: the worker may still read or write its destination and step it.
  void AddHeldChunk() { __atomic_fetch_add(&heldChunks_, 1, __ATOMIC_SEQ_CST); }
  void DropHeldChunk() { __atomic_fetch_sub(&heldChunks_, 1, __ATOMIC_SEQ_CST); }
  tl_int32 GetHeldChunks() const { return __atomic_load_n(&heldChunks_, __ATOMIC_SEQ_CST); }
  // Set while the task stands in one of its queue's active lists, where the manager
  // steps it on every pass: only then does the end of its open give the manager work at
  // once (a waiting task is stepped only after its admission, which looks at it anyway).
  void SetScheduled(bool scheduled) { __atomic_store_n(&scheduled_, scheduled ? 1 : 0, __ATOMIC_SEQ_CST); }
  bool IsScheduled() const { return __atomic_load_n(&scheduled_, __ATOMIC_SEQ_CST) != 0; }
  // True while the task waits for a request that a worker still holds: a read in flight
  // (loading) or a close. The worker that ends it reports its progress then.
  bool WaitsOnWorker() const {
    const tl_int32 state = GetState();
    return state == kStateLoading || state == kStateWaitClose;
  }

  // The pool's free-list link; meaningful only while the task is free.
  TransferTask* GetPoolNext() const { return poolNext_; }
  void SetPoolNext(TransferTask* next) { poolNext_ = next; }

 protected:
  void SetStatus(tl_uint32 bits) { __atomic_fetch_or(&statusFlags_, bits, __ATOMIC_SEQ_CST); }
  void ClearStatus(tl_uint32 bits) { __atomic_fetch_and(&statusFlags_, ~bits, __ATOMIC_SEQ_CST); }
  void SetControlBits(tl_int32 bits) { __atomic_fetch_or(&control_, bits, __ATOMIC_SEQ_CST); }
  static tl_int32 Read(const volatile tl_int32& word) { return __atomic_load_n(&word, __ATOMIC_SEQ_CST); }
  static void Write(volatile tl_int32& word, tl_int32 value) { __atomic_store_n(&word, value, __ATOMIC_SEQ_CST); }
  bool IsTerminating() const;
  // The kind byte with the bit set (0xFF counts as no bits).
  static bool KindHas(tl_uint8 kind, tl_uint8 bit) { return kind != 0xFF && (kind & bit) != 0; }
  // The error check of the open and read states: 18, 16 and 17 go to state 11 with
  // their flag; true when it moved the task.
  bool CheckError();
  // Queues an open of the path with the task's open kind and patch word.
  void SubmitOpen(FileLoader* loader);
  // Clears every common counter, offset and flag for a new transfer.
  void ClearCommon();
  void DestroyInterpreter();
  // The common handlers.
  void HandlePatchOpen();
  void HandleCacheOpen();
  void HandleFileOpen();
  void HandleWaitClose();
  // The cache entry, stored by the cacheable loader's thread when it opens a cached copy.
  const CacheIndexEntry* GetCacheEntry() const { return __atomic_load_n(&cacheEntry_, __ATOMIC_SEQ_CST); }
  // The size of the open file (or of its cached copy).
  tl_int64 SourceSize();

  TLKR::TLAllocator* dataAllocator_ = nullptr;
  TLResourceInfo* info_ = nullptr;
  TransferTaskManager* manager_ = nullptr;
  FileLoader* pathLoader_ = nullptr;
  CacheableFileLoader* cacheableLoader_ = nullptr;
  FileLoader* currentLoader_ = nullptr;
  PostProcessor* postProcessor_ = nullptr;
  tl_uint8 flags_ = 0;
  volatile tl_int32 state_ = kStateNone;
  tl_int32 errorReason_ = 0;
  volatile tl_int32 readStatus_ = 0;
  volatile tl_int32 cacheWriteStatus_ = 0;
  volatile tl_int32 openStatus_ = 0;
  volatile tl_int32 errorStatus_ = kTransferNoError;
  tl_int32 openKind_ = 0;
  tl_int32 savedOpenKind_ = 0;
  tl_int32 patch_ = 0;
  TransferTask* nextTask_ = nullptr;
  TLIO::TLFileHandle file_;
  TLIO::TLFileInputStream stream_;
  TLIO::TLWString path_;
  TLResourceInterpreter* interpreter_ = nullptr;
  tl_int64 begin_ = 0;
  tl_int64 end_ = 0;
  tl_int64 seek_ = -1;
  tl_uint32 totalSize_ = 0;
  tl_uint16 inspection_ = 0;
  tl_uint32 remaining_ = 0;
  tl_uint32 inFlight_ = 0;
  void (*callback_)(void*) = nullptr;
  void* callbackData_ = nullptr;
  const CacheIndexEntry* cacheEntry_ = nullptr;
  tl_uint32 statusFlags_ = 0;
  tl_int32 mayAllocate_ = 0;
  tl_int32 control_ = 0;
  tl_uint64 transferId_ = 0;
  tl_int32 heldChunks_ = 0;
  tl_int32 scheduled_ = 0;
  TLUT::TLLifecycleAdapter<TLKR::TLPlainLightMutex> stepLock_;

 private:
  TransferTask* poolNext_ = nullptr;
};

}  // namespace TLRSD
