/*
 * Decides when, and on which thread, a logged event reaches the category repository. The
 * foreground strategy delivers on a logging thread, the polling one collects events until its
 * queue is full or flushed, the asynchronous one hands full queues to a short-lived thread, and
 * the background one keeps a thread of its own. Log takes ownership of the event, and delivery
 * ends in Deliver, which destroys it, so an event must leave its queue without being delivered
 * again.
 */
#include "ClassLibrary/Core/Logging/TLLoggingStrategy.h"

#include <new>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/Kernel/Sync/TLScopedLock.h"
#include "ClassLibrary/Core/Kernel/Memory/TLSystemHeap.h"
#include "ClassLibrary/Core/Logging/TLCategory.h"
#include "ClassLibrary/Core/Logging/TLLogManager.h"
#include "ClassLibrary/Core/Logging/TLLogObjects.h"
#include "ClassLibrary/Core/Logging/TLLoggingEvent.h"
#include "ClassLibrary/Core/Logging/TLLoggingServices.h"
#include "ClassLibrary/Core/System/TLPanic.h"

namespace TLLG {

TL_IMPLEMENT_RUNTIME_CLASS(TLLoggingStrategy, "TLLoggingStrategy");

namespace Strategy {
TL_IMPLEMENT_RUNTIME_CLASS(TLForegroundStrategy, "TLForegroundStrategy");
TL_RUNTIME_BASE_CLASS(TLForegroundStrategy, TLLoggingStrategy);
TL_RUNTIME_CONSTRUCTOR(TLForegroundStrategy, "TLForegroundStrategy");
TL_RUNTIME_CONSTRUCTOR(TLForegroundStrategy, "TLForegroundStrategy", tl_uint32);
TL_IMPLEMENT_RUNTIME_CLASS(TLPollingStrategy, "TLPollingStrategy");
TL_RUNTIME_BASE_CLASS(TLPollingStrategy, TLLoggingStrategy);
TL_RUNTIME_CONSTRUCTOR(TLPollingStrategy, "TLPollingStrategy");
TL_IMPLEMENT_RUNTIME_CLASS(TLAsyncPollingStrategy, "TLAsyncPollingStrategy");
TL_RUNTIME_BASE_CLASS(TLAsyncPollingStrategy, TLLoggingStrategy);
TL_RUNTIME_CONSTRUCTOR(TLAsyncPollingStrategy, "TLAsyncPollingStrategy");
TL_IMPLEMENT_RUNTIME_CLASS(TLBackgroundStrategy, "TLBackgroundStrategy");
TL_RUNTIME_BASE_CLASS(TLBackgroundStrategy, TLLoggingStrategy);
TL_RUNTIME_CONSTRUCTOR(TLBackgroundStrategy, "TLBackgroundStrategy");
}  // namespace Strategy

// Dispatches and then destroys the event, so the pointer is dead on return. Without a repository
// the event is dropped but still freed.
void TLLoggingStrategy::Deliver(TLCategoryRepository* repository, TLLoggingEvent* event) {
  if (repository) repository->DispatchEvent(*event);
  TLDestroyLoggingEvent(event);
}

namespace Strategy {

namespace {

constexpr tl_uint32 kThreadStack = 8192;

// Answers null when there is no memory, so callers test the result before starting it. The thread
// is created but not started.
TLKR::TLThread* NewThread(TLKR::TLRunnable* runnable, const char* name, tl_int32 temporaryHeapSize) {
  void* memory = TLAllocate(sizeof(TLKR::TLThread), alignof(TLKR::TLThread), TLGetSystemHeap());
  if (!memory) return nullptr;
  return new (memory) TLKR::TLThread(runnable, kThreadStack, 0, name, temporaryHeapSize);
}

TLKR::TLStdAllocator<TLLoggingEvent*> LogObjectAllocator() {
  return TLKR::TLStdAllocator<TLLoggingEvent*>(TLLogObjectHeap());
}

}  // namespace

// ---- foreground

TLForegroundStrategy::TLForegroundStrategy(tl_uint32) : pending_(LogObjectAllocator()) {}

TLForegroundStrategy::~TLForegroundStrategy() {
  // Nothing stays pending outside a delivery; free whatever a failed delivery left.
  for (TLLoggingEvent* event : pending_) TLDestroyLoggingEvent(event);
}

void TLForegroundStrategy::SetCategoryRepository(TLCategoryRepository* repository) {
  // Log holds this lock during a delivery, so a change made from another thread waits until the
  // running delivery is over.
  TLScopedLock lock(repositoryLock_);
  repository_ = repository;
}

void TLForegroundStrategy::Log(TLLoggingEvent* event) {
  while (event) {
    {
      TLScopedLock lock(stateLock_);
      // Only one delivery runs at a time. If event B arrives while A is being delivered, from
      // another thread or from an appender that logs itself, B is queued and its Log returns; the
      // thread delivering A takes B in its next round.
      if (busy_) {
        pending_.push_back(event);
        return;
      }
      busy_ = true;
    }
    {
      // The state lock is free during delivery, otherwise an event logged meanwhile could not be
      // queued.
      TLScopedLock lock(repositoryLock_);
      Deliver(repository_, event);
    }
    TLScopedLock lock(stateLock_);
    // The flag is cleared and the next event taken under one hold of the lock. If another thread
    // becomes busy before the loop comes round, the event taken here goes back to the end of the
    // pending queue.
    busy_ = false;
    event = nullptr;
    if (!pending_.empty()) {
      event = pending_.front();
      pending_.pop_front();
    }
  }
}

// ---- polling

TLPollingStrategy::TLPollingStrategy() : queue_(LogObjectAllocator()) {}

TLPollingStrategy::~TLPollingStrategy() { Flush(); }

void TLPollingStrategy::SetCategoryRepository(TLCategoryRepository* repository) {
  TLScopedLock lock(repositoryLock_);
  repository_ = repository;
}

// The caller must hold queueLock_; the repository lock is taken inside it, for one event at a
// time. Erasing leaves the vector's capacity as it was, which matters because Log uses the
// capacity as its limit.
void TLPollingStrategy::FlushLocked() {
  while (!queue_.empty()) {
    TLLoggingEvent* event = queue_.front();
    {
      TLScopedLock lock(repositoryLock_);
      Deliver(repository_, event);
    }
    queue_.erase(queue_.begin());
  }
}

void TLPollingStrategy::Flush() {
  TLScopedLock lock(queueLock_);
  FlushLocked();
}

void TLPollingStrategy::Log(TLLoggingEvent* event) {
  TLScopedLock lock(queueLock_);
  // The vector's own capacity is the limit. With a capacity of 3, the fourth event first delivers
  // the three waiting ones on this thread and is then queued alone. With a capacity of 0, the
  // first push makes the vector grow.
  if (queue_.size() >= queue_.capacity()) FlushLocked();
  queue_.push_back(event);
}

tl_uint32 TLPollingStrategy::SetQueueCapacity(tl_uint32 capacity) {
  TLScopedLock lock(queueLock_);
  if (capacity > queue_.capacity()) {
    queue_.reserve(capacity);
  } else if (capacity < queue_.size()) {
    // reserve cannot shrink a vector, so the events are delivered and an empty vector of the
    // wanted size is swapped in. A capacity between the queued count and the present one changes
    // nothing: with 10 events in a capacity of 100, asking for 50 still answers 100.
    FlushLocked();
    TLLogEventVector fresh(queue_.get_allocator());
    fresh.reserve(capacity);
    queue_.swap(fresh);
  }
  return static_cast<tl_uint32>(queue_.capacity());
}

tl_uint32 TLPollingStrategy::GetQueueCapacity() {
  TLScopedLock lock(queueLock_);
  return static_cast<tl_uint32>(queue_.capacity());
}

// ---- asynchronous polling

TLAsyncPollingStrategy::LogTask::LogTask() : a(LogObjectAllocator()), b(LogObjectAllocator()) {}

void TLAsyncPollingStrategy::LogTask::Run(TLKR::TLThreadMessageQueue*) {
  // Held for the whole run, so two runs cannot overlap. The front lock is held just for the swap,
  // which lets other threads go on logging into the other queue during delivery.
  TLScopedLock backHeld(backLock);
  {
    TLScopedLock frontHeld(frontLock);
    TLLogEventVector* t = front;
    front = back;
    back = t;
  }
  while (!back->empty()) {
    TLLoggingEvent* event = back->front();
    {
      TLScopedLock lock(repositoryLock);
      Deliver(repository, event);
    }
    back->erase(back->begin());
  }
}

TLAsyncPollingStrategy::TLAsyncPollingStrategy() {}

TLAsyncPollingStrategy::~TLAsyncPollingStrategy() {
  {
    TLScopedLock lock(threadLock_);
    // The manager check is left out here, so destruction can still deliver when the manager is
    // disabled.
    StartBatch(false);
    JoinBatch();
  }
  // A batch delivers only the queue it swapped out: events logged while it ran wait
  // in the other queue, so run once more on this thread.
  task_.Run(nullptr);
}

// The caller must hold threadLock_. The thread is waited for before it is deleted, because it
// still runs on task_.
void TLAsyncPollingStrategy::JoinBatch() {
  if (!thread_) return;
  thread_->Wait(-1);
  TLDelete(thread_);
  thread_ = nullptr;
}

void TLAsyncPollingStrategy::StartBatch(bool checkManager) {
  // Joining the earlier batch first keeps it to one batch thread at a time.
  JoinBatch();
  if (checkManager && !TLLogManager::GetInstance()->GetHeap()) {
    TLPanic(nullptr, 0, "TLAsyncPollingStrategy tried to startup when TLLogManager is disabled.");
  }
  thread_ = NewThread(&task_, "Core.Logging.AsyncStrategy", 0);
  if (thread_) thread_->Start();
}

void TLAsyncPollingStrategy::Flush() {
  TLScopedLock lock(threadLock_);
  // Returns once the new batch has started; it waits for the batch before it, not for this one.
  StartBatch(true);
}

void TLAsyncPollingStrategy::Log(TLLoggingEvent* event) {
  bool full;
  {
    TLScopedLock lock(task_.frontLock);
    // The front lock is released before Flush, which may wait for a running batch, and that batch
    // needs the same lock to swap the queues. Holding it across the call could block both threads.
    full = task_.front->size() >= task_.front->capacity();
  }
  if (full) Flush();
  TLScopedLock lock(task_.frontLock);
  task_.front->push_back(event);
}

tl_uint32 TLAsyncPollingStrategy::SetQueueCapacity(tl_uint32 capacity) {
  if (capacity > task_.a.capacity()) {
    {
      // The two locks are taken one after the other. Run takes the front lock while holding the
      // back lock, so nesting them here in the opposite order could deadlock.
      TLScopedLock lock(task_.frontLock);
      task_.front->reserve(capacity);
    }
    TLScopedLock lock(task_.backLock);
    task_.back->reserve(capacity);
  } else if (capacity < task_.a.size()) {
    {
      TLScopedLock lock(threadLock_);
      JoinBatch();
    }
    task_.Run(nullptr);
    {
      TLScopedLock lock(task_.frontLock);
      TLLogEventVector fresh(task_.front->get_allocator());
      fresh.reserve(capacity);
      task_.front->swap(fresh);
    }
    TLScopedLock lock(task_.backLock);
    TLLogEventVector fresh(task_.back->get_allocator());
    fresh.reserve(capacity);
    task_.back->swap(fresh);
  }
  return static_cast<tl_uint32>(task_.a.capacity());
}

tl_uint32 TLAsyncPollingStrategy::GetQueueCapacity() { return static_cast<tl_uint32>(task_.a.capacity()); }

void TLAsyncPollingStrategy::SetCategoryRepository(TLCategoryRepository* repository) {
  TLScopedLock lock(task_.repositoryLock);
  task_.repository = repository;
}

// ---- background

TLBackgroundStrategy::LogTask::LogTask() : queue(TLKR::TLStdAllocator<TLLoggingEvent*>(TLGetDefaultHeap())) {}

// The caller must hold queueLock. Each event leaves the queue before it is delivered.
void TLBackgroundStrategy::LogTask::DeliverAllLocked() {
  while (!queue.empty()) {
    TLLoggingEvent* event = queue.front();
    queue.pop_front();
    Deliver(repository, event);
  }
}

void TLBackgroundStrategy::LogTask::Run(TLKR::TLThreadMessageQueue*) {
  while (!stop) {
    bool empty;
    {
      TLScopedLock lock(queueLock);
      empty = queue.empty();
    }
    // Waits with queueLock released, since Log needs that lock to add an event and signal.
    if (empty) wakeUp.Lock(-1);
    TLLoggingEvent* event = nullptr;
    TLCategoryRepository* target = nullptr;
    {
      TLScopedLock lock(queueLock);
      // Looked at again because a wake-up does not promise an event: Flush or a full Log may have
      // emptied the queue, or the destructor may have signalled.
      if (!queue.empty()) {
        event = queue.front();
        queue.pop_front();
        target = repository;
      }
    }
    // Delivered outside the lock with the repository read under it, so other threads can go on
    // logging during a slow delivery.
    if (event) Deliver(target, event);
  }
  // Events still queued when stop was seen are delivered before the thread ends.
  TLScopedLock lock(queueLock);
  DeliverAllLocked();
}

TLBackgroundStrategy::TLBackgroundStrategy() {
  if (!TLLogManager::GetInstance()->GetHeap()) {
    TLPanic(nullptr, 0, "TLBackgroundStrategy tried to startup when TLLogManager is disabled.");
  }
  // Read once, when the strategy is made; a later change of the setting does not affect this
  // thread.
  const tl_int32 temporaryHeapSize = TLGetLoggingServices().backgroundTempHeapSize();
  thread_ = NewThread(&task_, "Core.Logging.BackgroundStrategy", temporaryHeapSize);
  if (thread_) thread_->Start();
}

TLBackgroundStrategy::~TLBackgroundStrategy() {
  // Set before the signal, so that the woken thread finds it and leaves its loop.
  task_.stop = true;
  task_.wakeUp.Signal();
  if (thread_) {
    thread_->Wait(-1);
    TLDelete(thread_);
    thread_ = nullptr;
  }
  // Without a thread (it could not be created) the queue is delivered here.
  TLScopedLock lock(task_.queueLock);
  task_.DeliverAllLocked();
}

void TLBackgroundStrategy::Log(TLLoggingEvent* event) {
  TLScopedLock lock(task_.queueLock);
  // When the limit is reached, the logging thread delivers the whole backlog itself while holding
  // the lock, and other logging threads wait meanwhile.
  if (task_.queue.size() >= task_.limit) task_.DeliverAllLocked();
  task_.queue.push_back(event);
  task_.wakeUp.Signal();
}

void TLBackgroundStrategy::Flush() {
  TLScopedLock lock(task_.queueLock);
  task_.DeliverAllLocked();
}

tl_uint32 TLBackgroundStrategy::SetQueueCapacity(tl_uint32 capacity) {
  TLScopedLock lock(task_.queueLock);
  // The limit is a plain number here, not the capacity of a container, so the requested value
  // always takes effect and is returned as given. Delivery is forced only when more events wait
  // than the new limit allows.
  if (capacity < task_.queue.size()) task_.DeliverAllLocked();
  task_.limit = capacity;
  return capacity;
}

tl_uint32 TLBackgroundStrategy::GetQueueCapacity() {
  TLScopedLock lock(task_.queueLock);
  return task_.limit;
}

void TLBackgroundStrategy::SetCategoryRepository(TLCategoryRepository* repository) {
  TLScopedLock lock(task_.queueLock);
  task_.repository = repository;
}

}  // namespace Strategy
}  // namespace TLLG
