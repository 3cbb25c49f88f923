// The scheduler of background loading, embedded in the resource manager. Its thread,
// "Core.Res.TaskManager", asks every registered load-event queue to turn its commands
// into transfer tasks, moves each queue's tasks through its registry's lists (incoming,
// waiting, active, finished; cache-only tasks through the background pair), steps the
// active ones in request order, announces completions in request order and retires
// finished tasks into their pool. File queues are served one at a time, the highest
// priority first; every stream queue gets a pass each time. The manager owns the two
// file loaders, the post-processor and the work-buffer pool that they share.
#pragma once

#include <vector>

#include "ClassLibrary/Core/Kernel/Memory/TLStdAllocator.h"
#include "ClassLibrary/Core/Kernel/Sync/TLConditionSignal.h"
#include "ClassLibrary/Core/Kernel/Sync/TLLightMutex.h"
#include "ClassLibrary/Core/Kernel/Thread/TLThread.h"
#include "ClassLibrary/Core/Resource/CacheableFileLoader.h"
#include "ClassLibrary/Core/Resource/FileLoader.h"
#include "ClassLibrary/Core/Resource/ProgressSignal.h"
#include "ClassLibrary/Core/Resource/PostProcessor.h"
#include "ClassLibrary/Core/Resource/TransferWorkBufferPool.h"
#include "ClassLibrary/Core/Util/TLLifecycleAdapter.h"

class TLResourceInfo;
class TLResourceManagerImpl;
struct TLTransferTaskRegistry;
class TLResourceFileLoadEventQueue;
class TLResourceStreamLoadEventQueue;

namespace TLRSD {

class CacheSystem;

class TransferTask;

class TransferTaskManager : public TLKR::TLRunnable {
 public:
  enum : tl_uint32 { kLoaderCount = 2 };

  TransferTaskManager();
  ~TransferTaskManager() override;
  TransferTaskManager(const TransferTaskManager&) = delete;
  TransferTaskManager& operator=(const TransferTaskManager&) = delete;

  // False when already set up or without owner or heap. A file-queue capacity of 0
  // becomes 64.
  bool Setup(TLResourceManagerImpl* owner, TLKR::TLAllocator* heap, tl_uint32 fileCapacity,
             tl_uint32 streamCapacity, CacheSystem* cache);
  void Run(TLKR::TLThreadMessageQueue* queue) override;
  void StopThread();
  bool Shutdown();
  void Terminate();
  bool IsSetUp() const { return owner_ != nullptr; }
  bool IsActive() const { return __atomic_load_n(&running_, __ATOMIC_SEQ_CST) != 0; }

  bool RegisterFileQueue(TLResourceFileLoadEventQueue* queue);
  bool RegisterStreamQueue(TLResourceStreamLoadEventQueue* queue);
  // Cancels every task of the queue (cache-only ones too), waits until each has closed
  // its file and gone back to its pool, and drops the queue; false when not listed.
  bool UnregisterFileQueue(TLResourceFileLoadEventQueue* queue);
  bool UnregisterStreamQueue(TLResourceStreamLoadEventQueue* queue);
  void CancelTransfer(TLResourceInfo* info);
  void Pause();
  void Resume();
  bool IsPaused() const { return __atomic_load_n(&paused_, __ATOMIC_SEQ_CST) != 0; }
  bool HasFileTasks();
  bool HasStreamTasks();
  bool IsBusy() { return HasFileTasks() || HasStreamTasks(); }
  void SuspendLoaders(bool suspend);
  void SetLoaderThrottle(bool enable, tl_int32 value);
  void SetThreadPriority(tl_int32 level, tl_int32 sleep);
  void SetStrings(const tl_wchar* textA, const tl_wchar* textB, tl_int32 value);
  void ForwardToCacheManager(const tl_wchar* path, bool kind, TLIO::TLWString& out);
  // Sets the work signal.
  void WakeUp();
  // The cacheable loader for paths on the fixed disk, the file loader for the rest.
  FileLoader* SelectLoader(const tl_wchar* path, bool query);
  PostProcessor* GetPostProcessor() { return &postProcessor_; }
  TransferWorkBufferPool* GetWorkBufferPool() { return &pool_; }
  // True while the thread sleeps on its signal (no pass is running or due).
  bool IsIdle();
  // The number of passes the thread has run (it advances only while there is work).
  tl_uint32 GetPassCount() const { return __atomic_load_n(&passes_, __ATOMIC_SEQ_CST); }

  tl_int32 GetMaxFileLoadNum() const { return maxFileLoadNum_; }
  tl_uint8 GetTerminateCacheRequest() const { return terminateCacheRequest_; }
  tl_int32 GetTerminateWord() const { return __atomic_load_n(&terminateWord_, __ATOMIC_SEQ_CST); }
  tl_int32 GetThrottleSleep() const { return __atomic_load_n(&throttleSleep_, __ATOMIC_SEQ_CST); }
  FileLoader* GetLoader(tl_uint32 index) const { return index < kLoaderCount ? loaders_[index] : nullptr; }
  CacheableFileLoader* GetCacheableFileLoader() { return &cacheableLoader_; }
  const TLIO::TLWString& GetTextA() const { return textA_; }
  const TLIO::TLWString& GetTextB() const { return textB_; }
  tl_int32 GetTextValue() const { return textValue_; }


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

  bool HasWork();
  void PollCommands();
  void ProcessTasks();
  // One pass over a registry; false when all six lists are empty afterwards.
  bool RunRegistryPass(TLTransferTaskRegistry* registry);
  void StepActive(TLTransferTaskRegistry* registry, tl_uint32 list);
  void Announce(TLTransferTaskRegistry* registry, tl_uint32 list);
  void Retire(TLTransferTaskRegistry* registry, tl_uint32 list);
  void Admit(TLTransferTaskRegistry* registry, tl_uint32 from, tl_uint32 to, bool limitOnly);
  // Cancels every task of the registry and drains it into its pool.
  static void CancelRegistry(TLTransferTaskRegistry* registry);
  static void RecycleTask(TLTransferTaskRegistry* registry, TransferTask* task);
  void CancelAll();

  TLResourceManagerImpl* owner_ = nullptr;
  TLKR::TLThread* thread_ = nullptr;
  TLKR::TLAllocator* heap_ = nullptr;
  TLUT::TLLifecycleAdapter<TLKR::TLPlainConditionSignal> workSignal_;
  // Set by the loaders and the post-processor whenever they move a task on; the throttle
  // wait before a pass ends there, so a pass follows the work it waits for.
  ProgressSignal progressSignal_;
  TLUT::TLLifecycleAdapter<TLKR::TLPlainLightMutex> fileQueueLock_;
  TLUT::TLLifecycleAdapter<TLKR::TLPlainLightMutex> streamQueueLock_;
  volatile tl_int32 running_ = 0;
  volatile tl_int32 idle_ = 0;
  volatile tl_uint32 passes_ = 0;
  volatile tl_int32 throttleSleep_ = 1000;
  tl_int32 maxFileLoadNum_ = 0;
  volatile tl_int32 paused_ = 0;
  tl_uint8 terminateCacheRequest_ = 0;
  FileQueueList* fileQueues_ = nullptr;
  StreamQueueList* streamQueues_ = nullptr;
  CacheableFileLoader cacheableLoader_;
  FileLoader fileLoader_;
  FileLoader* loaders_[kLoaderCount] = {};
  PostProcessor postProcessor_;
  TransferWorkBufferPool pool_;
  TLIO::TLWString textA_;
  TLIO::TLWString textB_;
  tl_int32 textValue_ = 0;
  tl_uint8 useSystemCache_ = 0;
  tl_uint8 forceHddFileCache_ = 0;
  tl_int32 terminateWord_ = 0;
};

}  // namespace TLRSD
