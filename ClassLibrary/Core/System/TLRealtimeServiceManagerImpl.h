// The realtime service manager, its per-service records and its dispatchers.
//
// Lock order: manager, then dispatcher, then record. A record's fields are read and
// written under its own lock; a dispatcher's active list belongs to its thread.
// A dispatcher's round (RunRound) is callable on its own, so that rounds can be
// driven with a stand-in timer; the thread runs rounds until message 4096 arrives.
#pragma once

#include <atomic>

#include "ClassLibrary/Core/Kernel/Sync/TLLightMutex.h"
#include "ClassLibrary/Core/Kernel/Memory/TLStdAllocator.h"
#include "ClassLibrary/Core/Kernel/Thread/TLThread.h"
#include "ClassLibrary/Core/System/TLRealtimeService.h"
#include "ClassLibrary/Core/Text/TLString.h"
#include "ClassLibrary/Core/Util/TLLifecycleAdapter.h"
#include "ClassLibrary/Core/Util/TLXVector.h"

class TLSystemProperties;

namespace TLSY {

class TLTimer;
class RealtimeTaskDispatcher;
class TLRealtimeServiceManagerImpl;

class RealtimeTask {
 public:
  RealtimeTask(TLKR::TLAllocator* heap);
  RealtimeTask(const RealtimeTask&) = delete;
  RealtimeTask& operator=(const RealtimeTask&) = delete;

  TLRealtimeService* GetService();
  void SetService(TLRealtimeService* service);
  bool HasService();
  RealtimeTaskDispatcher* GetDispatcher();
  void SetDispatcher(RealtimeTaskDispatcher* dispatcher);
  tl_int64 GetLastRun();
  tl_int64 GetLastDuration();
  TLRealtimeTaskOptions GetOptions();
  void SetOptions(const TLRealtimeTaskOptions& options);
  // The name is set once; a second naming stops the program.
  void SetName(const tl_wchar* name);
  bool HasName(const tl_wchar* name) const;
  // Runs the service when it is due; false when the record has no service (any
  // more), true when it stays.
  bool RunStep(TLTimer* timer);

 private:
  TLRealtimeService* service_ = nullptr;
  RealtimeTaskDispatcher* dispatcher_ = nullptr;
  tl_int64 lastRun_ = 0;
  tl_int64 lastDuration_ = 0;
  TLUT::TLLifecycleAdapter<TLKR::TLPlainLightMutex> lock_;
  TLTX::TLString name_;
  bool named_ = false;
  TLRealtimeTaskOptions options_;
};

class RealtimeTaskDispatcher : public TLKR::TLRunnable {
 public:
  typedef tessaline2::stdx::xvector<RealtimeTask*, TLKR::TLStdAllocator<RealtimeTask*>> TaskList;

  RealtimeTaskDispatcher(TLKR::TLAllocator* heap, const TLRealtimeTaskOptions& options, tl_int32 workgroupBit,
                         TLRealtimeServiceManagerImpl* manager, TLTimer* timer, bool startThread);
  ~RealtimeTaskDispatcher() override;

  // Hands the record over (through the pending list) and starts the thread.
  void Dispatch(RealtimeTask* task);
  void Run(TLKR::TLThreadMessageQueue* queue) override;
  void StartThread();
  void StopThread();
  void JoinThread();

  // One round without its message and sleep steps; returns the microseconds the
  // thread would sleep. BeginRounds sets the round state up (Run does it first).
  void BeginRounds();
  tl_int64 RunRound();

  tl_float32 GetLoad() const { return load_.load(std::memory_order_relaxed); }
  tl_float32 GetRate() const { return rate_; }
  tl_int32 GetStackSizeId() const { return stackSizeId_; }
  tl_int32 GetWorkgroupBit() const { return workgroupBit_; }
  bool IsExclusive() const { return exclusive_; }
  bool HasThread() const { return thread_ != nullptr; }
  const TaskList& GetActiveList() const { return active_; }

 private:
  TaskList active_;
  TaskList pending_;
  TLUT::TLLifecycleAdapter<TLKR::TLPlainLightMutex> lock_;
  tl_float32 rate_;
  std::atomic<tl_float32> load_{0.0f};
  TLKR::TLThread* thread_ = nullptr;
  tl_int32 stackSizeId_;
  tl_int32 workgroupBit_;
  bool exclusive_;
  bool startThread_;
  TLRealtimeServiceManagerImpl* manager_;
  TLTimer* timer_;
  // Round state.
  tl_int64 frequency_ = 0;
  tl_float64 period_ = 0;
  tl_int64 minimumRound_ = 0;
  tl_int64 busy_ = 0;
  tl_int64 windowStart_ = 0;
};

class TLRealtimeServiceManagerImpl : public TLRealtimeServiceManager {
 public:
  // Reads "Core.System.RealtimeService.MaxThread" (4) and
  // "Core.System.RealtimeService.MaxService" (16). The timer is the runtime's unless
  // one is given; startThreads false keeps dispatchers without threads (their rounds
  // are then run by the caller).
  TLRealtimeServiceManagerImpl(TLKR::TLAllocator* heap, TLSystemProperties* properties, TLTimer* timer = nullptr,
                               bool startThreads = true);
  TLRealtimeServiceManagerImpl(const TLRealtimeServiceManagerImpl&) = delete;
  TLRealtimeServiceManagerImpl& operator=(const TLRealtimeServiceManagerImpl&) = delete;
  ~TLRealtimeServiceManagerImpl() override;

  tl_int32 RegisterService(TLRealtimeService* service, const TLRealtimeTaskOptions& options) override;
  tl_int32 RegisterService(TLRealtimeService* service) override;
  TLRealtimeTaskOptions GetServiceOptions(tl_int32 index) override;
  TLRealtimeTaskOptions GetServiceOptionsByName(const tl_wchar* name) override;
  bool SetServiceOptions(tl_int32 index, const TLRealtimeTaskOptions& options) override;
  bool SetServiceOptionsByName(const tl_wchar* name, const TLRealtimeTaskOptions& options) override;

  // Gives the record to the best dispatcher; false when there is none or it is the
  // record's own.
  bool AddTask(RealtimeTask* task);
  // Stops and joins every dispatcher's thread and frees the dispatchers (the
  // runtime does this at finalisation, before the manager goes).
  void ShutdownDispatchers();

  static TLRealtimeServiceManagerImpl* GetInstance();
  tl_size GetDispatcherCount() const { return dispatchers_.size(); }
  RealtimeTaskDispatcher* GetDispatcher(tl_size index) const { return dispatchers_[index]; }
  RealtimeTask* GetTask(tl_int32 index) const { return index >= 0 && index < taskCount_ ? &tasks_[index] : nullptr; }
  tl_int32 GetMaxDispatchers() const { return maxDispatchers_; }
  tl_int32 GetTaskCapacity() const { return taskCapacity_; }

 private:
  typedef tessaline2::stdx::xvector<RealtimeTaskDispatcher*, TLKR::TLStdAllocator<RealtimeTaskDispatcher*>>
      DispatcherList;
  tl_int32 RegisterLocked(TLRealtimeService* service, const TLRealtimeTaskOptions* options);
  tl_int32 FindTask(const tl_wchar* name, bool create);
  RealtimeTaskDispatcher* ChooseDispatcher(const TLRealtimeTaskOptions& options);

  TLUT::TLLifecycleAdapter<TLKR::TLPlainLightMutex> lock_;
  DispatcherList dispatchers_;
  RealtimeTask* tasks_;
  tl_int32 taskCount_ = 0;
  tl_int32 taskCapacity_ = 0;
  tl_uint8 maxDispatchers_;
  tl_uint8 enabledWorkgroups_ = 255;
  tl_uint32 workgroupCounts_ = 0;
  TLKR::TLAllocator* heap_;
  TLTimer* timer_;
  bool startThreads_;
  bool shuttingDown_ = false;  // set while ShutdownDispatchers runs
};

}  // namespace TLSY
