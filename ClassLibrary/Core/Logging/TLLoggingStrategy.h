// Logging strategies: when, and on which thread, an event handed to the log manager
// reaches the repository's DispatchEvent. Each strategy owns the events it receives
// and destroys them after delivery.
#pragma once

#include "ClassLibrary/Core/Kernel/Sync/TLLightMutex.h"
#include "ClassLibrary/Core/Kernel/Sync/TLSingleSignal.h"
#include "ClassLibrary/Core/Kernel/Memory/TLStdAllocator.h"
#include "ClassLibrary/Core/Kernel/Thread/TLThread.h"
#include "ClassLibrary/Core/Reflection/TLReflection.h"
#include "ClassLibrary/Core/Util/TLLifecycleAdapter.h"
#include "ClassLibrary/Core/Util/TLXVector.h"

#include <atomic>
#include <deque>

namespace TLLG {

struct TLLoggingEvent;
class TLCategoryRepository;

typedef TLUT::TLLifecycleAdapter<TLKR::TLPlainLightMutex> TLLogLock;
// Both containers hold bare pointers. Clearing or destroying one frees its own storage and leaves
// the events alive, so an event has to be delivered or destroyed before its pointer is dropped.
typedef std::deque<TLLoggingEvent*, TLKR::TLStdAllocator<TLLoggingEvent*>> TLLogEventDeque;
typedef tessaline2::stdx::xvector<TLLoggingEvent*, TLKR::TLStdAllocator<TLLoggingEvent*>> TLLogEventVector;

class TLLoggingStrategy {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  virtual void Log(TLLoggingEvent* event) = 0;
  virtual void Flush() = 0;
  // The result need not match the request: the foreground strategy ignores the argument and
  // returns 0 here and from GetQueueCapacity, so callers must be able to take 0.
  virtual tl_uint32 SetQueueCapacity(tl_uint32 capacity) = 0;
  virtual tl_uint32 GetQueueCapacity() = 0;
  virtual void SetCategoryRepository(TLCategoryRepository* repository) = 0;
  virtual ~TLLoggingStrategy() {}

 protected:
  // DispatchEvent, then destroy and free the event.
  static void Deliver(TLCategoryRepository* repository, TLLoggingEvent* event);
};

namespace Strategy {

class TLForegroundStrategy final : public TLLoggingStrategy {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  // The default of 32 is visible only here: GetQueueCapacity returns 0 for this strategy whatever
  // was passed. explicit keeps a bare number from turning into a strategy.
  explicit TLForegroundStrategy(tl_uint32 capacity = 32);
  ~TLForegroundStrategy() override;
  void Log(TLLoggingEvent* event) override;
  void Flush() override {}
  tl_uint32 SetQueueCapacity(tl_uint32) override { return 0; }
  tl_uint32 GetQueueCapacity() override { return 0; }
  void SetCategoryRepository(TLCategoryRepository* repository) override;

 private:
  TLCategoryRepository* repository_ = nullptr;
  TLLogEventDeque pending_;
  TLLogLock stateLock_;
  TLLogLock repositoryLock_;
  bool busy_ = false;
};

class TLPollingStrategy final : public TLLoggingStrategy {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  TLPollingStrategy();
  ~TLPollingStrategy() override;
  void Log(TLLoggingEvent* event) override;
  void Flush() override;
  tl_uint32 SetQueueCapacity(tl_uint32 capacity) override;
  tl_uint32 GetQueueCapacity() override;
  void SetCategoryRepository(TLCategoryRepository* repository) override;

 private:
  void FlushLocked();
  TLCategoryRepository* repository_ = nullptr;
  TLLogEventVector queue_;
  TLLogLock queueLock_;
  TLLogLock repositoryLock_;
};

class TLAsyncPollingStrategy final : public TLLoggingStrategy {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  // What the logging thread works on sits in the task, not in the strategy, because Run is called
  // on the task and receives only a message queue.
  class LogTask final : public TLKR::TLRunnable {
   public:
    LogTask();
    void Run(TLKR::TLThreadMessageQueue* queue) override;
    TLCategoryRepository* repository = nullptr;
    TLLogEventVector a;
    TLLogEventVector b;
    // front and back point at vectors inside this same object. Exchanging the two pointers swaps
    // the roles of a and b without moving an event, but a memberwise copy of a task would still
    // point into its source.
    TLLogEventVector* front = &a;
    TLLogEventVector* back = &b;
    TLLogLock frontLock;
    TLLogLock backLock;
    TLLogLock repositoryLock;
  };

  TLAsyncPollingStrategy();
  ~TLAsyncPollingStrategy() override;
  void Log(TLLoggingEvent* event) override;
  void Flush() override;
  tl_uint32 SetQueueCapacity(tl_uint32 capacity) override;
  tl_uint32 GetQueueCapacity() override;
  void SetCategoryRepository(TLCategoryRepository* repository) override;

 private:
  void StartBatch(bool checkManager);
  void JoinBatch();
  TLKR::TLThread* thread_ = nullptr;
  // Held by value, so the task ends with the strategy. A thread still inside Run at that moment
  // would use destroyed locks and vectors.
  LogTask task_;
  TLLogLock threadLock_;
};

class TLBackgroundStrategy final : public TLLoggingStrategy {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  class LogTask final : public TLKR::TLRunnable {
   public:
    LogTask();
    void Run(TLKR::TLThreadMessageQueue* queue) override;
    void DeliverAllLocked();
    TLCategoryRepository* repository = nullptr;
    TLLogEventDeque queue;
    tl_uint32 limit = 32;
    // A plain bool written by one thread and read by another without a common lock would be a data
    // race.
    std::atomic<bool> stop{false};  // set by the owner, read by the logging thread
    TLLogLock queueLock;
    TLUT::TLLifecycleAdapter<TLKR::TLPlainSingleSignal> wakeUp;
  };

  TLBackgroundStrategy();
  ~TLBackgroundStrategy() override;
  void Log(TLLoggingEvent* event) override;
  void Flush() override;
  tl_uint32 SetQueueCapacity(tl_uint32 capacity) override;
  tl_uint32 GetQueueCapacity() override;
  void SetCategoryRepository(TLCategoryRepository* repository) override;

 private:
  LogTask task_;
  // A raw pointer: destroying the members neither stops nor frees the thread. task_ goes away with
  // the strategy, so the thread must be done with it before the destructor body ends.
  TLKR::TLThread* thread_ = nullptr;
};

}  // namespace Strategy
}  // namespace TLLG
