// The scheduler of background loading, embedded in the resource manager. This is its
// outer face: set-up and shut-down, the registration of load-event queues, cancel,
// pause and resume, the busy tests, and the broadcasts to the two file loaders it
// owns (throttle, suspend, terminate). The thread that turns queued commands into
// transfer tasks and steps them is not run yet: a registered queue keeps its tasks
// until it is unregistered, which recycles them.
#pragma once

#include <vector>

#include "ClassLibrary/Core/Kernel/Memory/TLStdAllocator.h"
#include "ClassLibrary/Core/Kernel/Sync/TLLightMutex.h"
#include "ClassLibrary/Core/Resource/CacheableFileLoader.h"
#include "ClassLibrary/Core/Resource/FileLoader.h"
#include "ClassLibrary/Core/Util/TLLifecycleAdapter.h"

class TLResourceInfo;
class TLResourceManagerImpl;
struct TLTransferTaskRegistry;
class TLResourceFileLoadEventQueue;
class TLResourceStreamLoadEventQueue;

namespace TLRSD {

class CacheSystem;

class TransferTaskManager {
 public:
  enum : tl_uint32 { kLoaderCount = 2 };

  TransferTaskManager();
  ~TransferTaskManager();
  TransferTaskManager(const TransferTaskManager&) = delete;
  TransferTaskManager& operator=(const TransferTaskManager&) = delete;

  // False when already set up or without owner or heap. A file-queue capacity of 0
  // becomes 64.
  bool Setup(TLResourceManagerImpl* owner, TLKR::TLAllocator* heap, tl_uint32 fileCapacity,
             tl_uint32 streamCapacity, CacheSystem* cache);
  void StopThread();
  bool Shutdown();
  void Terminate();
  bool IsSetUp() const { return owner_ != nullptr; }
  bool IsActive() const { return owner_ != nullptr; }

  bool RegisterFileQueue(TLResourceFileLoadEventQueue* queue);
  bool RegisterStreamQueue(TLResourceStreamLoadEventQueue* queue);
  // Cancels every task of the queue, puts it back into its pool with its info marked
  // transfer-finished, and drops the queue; false when it is not listed.
  bool UnregisterFileQueue(TLResourceFileLoadEventQueue* queue);
  bool UnregisterStreamQueue(TLResourceStreamLoadEventQueue* queue);
  void CancelTransfer(TLResourceInfo* info);
  void Pause();
  void Resume();
  bool IsPaused() const { return paused_ != 0; }
  bool HasFileTasks();
  bool HasStreamTasks();
  bool IsBusy() { return HasFileTasks() || HasStreamTasks(); }
  void SuspendLoaders(bool suspend);
  void SetLoaderThrottle(bool enable, tl_int32 value);
  void SetThreadPriority(tl_int32 level, tl_int32 sleep);
  void SetStrings(const tl_wchar* textA, const tl_wchar* textB, tl_int32 value);
  void ForwardToCacheManager(const tl_wchar* path, bool kind, TLIO::TLWString& out);
  void WakeUp() {}

  tl_int32 GetMaxFileLoadNum() const { return maxFileLoadNum_; }
  tl_uint8 GetTerminateCacheRequest() const { return terminateCacheRequest_; }
  tl_int32 GetTerminateWord() const { return __atomic_load_n(&terminateWord_, __ATOMIC_SEQ_CST); }
  tl_int32 GetThrottleSleep() const { return throttleSleep_; }
  FileLoader* GetLoader(tl_uint32 index) const { return index < kLoaderCount ? loaders_[index] : nullptr; }
  CacheableFileLoader* GetCacheableFileLoader() { return &cacheableLoader_; }
  const TLIO::TLWString& GetTextA() const { return textA_; }
  const TLIO::TLWString& GetTextB() const { return textB_; }
  tl_int32 GetTextValue() const { return textValue_; }

  // The answer of the next shut-downs (true unless a caller arranges otherwise): the
  // owner's shut-down must stay repeatable after a refusal.
  void SetShutdownAnswer(bool answer) { shutdownAnswer_ = answer; }

 private:
  struct FileQueueEntry {
    TLResourceFileLoadEventQueue* queue;
    TLTransferTaskRegistry* registry;
    tl_int32 priority;
  };
  struct StreamQueueEntry {
    TLResourceStreamLoadEventQueue* queue;
    TLTransferTaskRegistry* registry;
  };
  typedef std::vector<FileQueueEntry, TLKR::TLStdAllocator<FileQueueEntry>> FileQueueList;
  typedef std::vector<StreamQueueEntry, TLKR::TLStdAllocator<StreamQueueEntry>> StreamQueueList;

  static void RecycleAll(TLTransferTaskRegistry* registry);

  TLResourceManagerImpl* owner_ = nullptr;
  TLKR::TLAllocator* heap_ = nullptr;
  TLUT::TLLifecycleAdapter<TLKR::TLPlainLightMutex> fileQueueLock_;
  TLUT::TLLifecycleAdapter<TLKR::TLPlainLightMutex> streamQueueLock_;
  tl_int32 throttleSleep_ = 1000;
  tl_int32 maxFileLoadNum_ = 0;
  volatile tl_int32 paused_ = 0;
  tl_uint8 terminateCacheRequest_ = 0;
  FileQueueList* fileQueues_ = nullptr;
  StreamQueueList* streamQueues_ = nullptr;
  CacheableFileLoader cacheableLoader_;
  FileLoader fileLoader_;
  FileLoader* loaders_[kLoaderCount] = {};
  TLIO::TLWString textA_;
  TLIO::TLWString textB_;
  tl_int32 textValue_ = 0;
  tl_int32 terminateWord_ = 0;
  bool shutdownAnswer_ = true;
};

}  // namespace TLRSD
