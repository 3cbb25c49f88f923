/*
 * Runs registered services at their requested rates on a limited set of threads. Registration
 * finds or creates a record by service name, picks a dispatcher that fits its options and puts the
 * record on that dispatcher's pending list. The dispatcher's thread moves it to its active list,
 * calls the service when it is due and offers records to other dispatchers when it falls behind.
 * The record's dispatcher pointer decides ownership: a dispatcher drops from its active list
 * whatever no longer points to it. Threads must be stopped and joined before dispatchers and
 * records are freed.
 */
#include "ClassLibrary/Core/System/TLRealtimeServiceManagerImpl.h"

#include <new>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/Kernel/Sync/TLScopedLock.h"
#include "ClassLibrary/Core/Kernel/Memory/TLSystemHeap.h"
#include "ClassLibrary/Core/System/TLPanic.h"
#include "ClassLibrary/Core/System/TLRuntime.h"
#include "ClassLibrary/Core/System/TLSystemProperties.h"
#include "ClassLibrary/Core/System/TLTimer.h"

namespace {

const char kTaskSource[] = "ClassLibrary/Core/System/Source/RealtimeService/RealtimeTask";
const char kDispatcherSource[] = "ClassLibrary/Core/System/Source/RealtimeService/RealtimeTaskDispatcher";
const char kManagerSource[] = "ClassLibrary/Core/System/Source/RealtimeService/TLRealtimeServiceManagerImpl";

// Message id that ends a dispatcher's thread; Run finishes and ignores messages with other ids.
constexpr tl_int32 kStopMessage = 4096;

// Set by the manager's constructor and cleared by its destructor; a second manager while one
// exists is a panic.
TLSY::TLRealtimeServiceManagerImpl* g_instance = nullptr;

class RecordLock {
 public:
  explicit RecordLock(TLKR::TLPlainLightMutex& lock) : lock_(lock) { lock_.Lock(TLKR::kTLInfinite); }
  ~RecordLock() { lock_.Unlock(); }
  RecordLock(const RecordLock&) = delete;
  RecordLock& operator=(const RecordLock&) = delete;

 private:
  TLKR::TLPlainLightMutex& lock_;
};

}  // namespace

// ---- records ----

TLSY::RealtimeTask::RealtimeTask(TLKR::TLAllocator* heap) : name_(TLTX::TLString::allocator_type(heap)) {}

TLSY::TLRealtimeService* TLSY::RealtimeTask::GetService() {
  RecordLock guard(lock_);
  return service_;
}
void TLSY::RealtimeTask::SetService(TLRealtimeService* service) {
  RecordLock guard(lock_);
  service_ = service;
}
bool TLSY::RealtimeTask::HasService() {
  RecordLock guard(lock_);
  return service_ != nullptr;
}
TLSY::RealtimeTaskDispatcher* TLSY::RealtimeTask::GetDispatcher() {
  RecordLock guard(lock_);
  return dispatcher_;
}
void TLSY::RealtimeTask::SetDispatcher(RealtimeTaskDispatcher* dispatcher) {
  RecordLock guard(lock_);
  dispatcher_ = dispatcher;
}
tl_int64 TLSY::RealtimeTask::GetLastRun() {
  RecordLock guard(lock_);
  return lastRun_;
}
tl_int64 TLSY::RealtimeTask::GetLastDuration() {
  RecordLock guard(lock_);
  return lastDuration_;
}
TLSY::TLRealtimeTaskOptions TLSY::RealtimeTask::GetOptions() {
  RecordLock guard(lock_);
  return options_;
}
void TLSY::RealtimeTask::SetOptions(const TLRealtimeTaskOptions& options) {
  RecordLock guard(lock_);
  options_ = options;
}

// Naming happens in FindTask, right after the record is built and under the manager's lock. That
// is why name_ and named_ are used without the record's own lock.
void TLSY::RealtimeTask::SetName(const tl_wchar* name) {
  if (named_) TLPanic(kTaskSource, 156, "Task cannot be renamed.");
  name_.assign(name);
  named_ = true;
}

bool TLSY::RealtimeTask::HasName(const tl_wchar* name) const { return named_ && name_ == name; }

bool TLSY::RealtimeTask::RunStep(TLTimer* timer) {
  // The service runs without the record's lock: it may call the manager (options by
  // name or index), whose lock is always taken before a record's, never after.
  TLRealtimeService* service;
  tl_int64 now;
  tl_int64 elapsed;
  {
    // The due test and the service pointer are taken under one lock, so both belong to the same
    // state of the record.
    RecordLock guard(lock_);
    if (!service_) return false;
    now = timer->GetCounter();
    elapsed = now - lastRun_;
    // The interval is the timer frequency divided by the rate. At 1000000 ticks per second and a
    // rate of 50 the service is due once 20000 ticks have passed. lastRun_ starts at 0, so for the
    // first run elapsed is the whole counter value. A rate of 0 gives an infinite interval, and
    // the service is not run.
    if (static_cast<tl_float32>(elapsed) < static_cast<tl_float32>(timer->GetFrequency()) / options_.rate) return true;
    service = service_;
  }
  // Only this dispatcher's thread runs or clears the record's service.
  const tl_int32 result = service->Execute(elapsed);
  RecordLock guard(lock_);
  // The start time is stored, not the end, so intervals count from start to start and the run's
  // own length does not delay the next one.
  lastRun_ = now;
  lastDuration_ = timer->GetCounter() - now;
  // A result of 1 means the service has finished. Clearing service_ lets its name be registered
  // again, and clearing dispatcher_ makes the dispatcher drop the record in its next round.
  if (result == 1) {
    service_ = nullptr;
    dispatcher_ = nullptr;
    return false;
  }
  return true;
}

// ---- dispatchers ----

TLSY::RealtimeTaskDispatcher::RealtimeTaskDispatcher(TLKR::TLAllocator* heap, const TLRealtimeTaskOptions& options,
                                                     tl_int32 workgroupBit, TLRealtimeServiceManagerImpl* manager,
                                                     TLTimer* timer, bool startThread)
    : active_(TLKR::TLStdAllocator<RealtimeTask*>(heap)),
      pending_(TLKR::TLStdAllocator<RealtimeTask*>(heap)),
      rate_(options.rate),
      stackSizeId_(options.stackSizeId),
      workgroupBit_(workgroupBit),
      exclusive_(options.exclusive != 0),
      startThread_(startThread),
      manager_(manager),
      timer_(timer) {}

// The stop message has to be posted before the wait, or the thread would go on with its rounds and
// the wait would not end. After ShutdownDispatchers thread_ is null and both calls return at once.
TLSY::RealtimeTaskDispatcher::~RealtimeTaskDispatcher() {
  StopThread();
  JoinThread();
}

void TLSY::RealtimeTaskDispatcher::Dispatch(RealtimeTask* task) {
  // The lock guards pending_, which callers on other threads fill while this dispatcher's thread
  // empties it at the end of a round.
  TLScopedLock guard(lock_);
  task->SetDispatcher(this);
  pending_.push_back(task);
  if (startThread_) StartThread();
}

// Does nothing once a thread exists, so Dispatch can call it for each record. If the allocation
// fails thread_ stays null and the next Dispatch tries again.
void TLSY::RealtimeTaskDispatcher::StartThread() {
  if (thread_) return;
  if (stackSizeId_ > 3 || stackSizeId_ < 0)
    TLPanic(kDispatcherSource, 93, "Logical error. Given stacksize identifier is unknown.");
  tl_int32 workgroup = -1;
  // Turns the single workgroup bit back into its index: bit value 4 gives index 2. A value that is
  // not exactly one of the six lowest bits leaves -1 and panics below.
  for (tl_int32 g = 0; g < 6; ++g) {
    if (workgroupBit_ == (1 << g)) workgroup = g;
  }
  if (workgroup < 0) TLPanic(kDispatcherSource, 106, "Logical error. Selected workgroup is");
  void* block = TLAllocate(sizeof(TLKR::TLThread), alignof(TLKR::TLThread), TLGetSystemHeap());
  if (!block) return;
  thread_ = new (block) TLKR::TLThread(this, workgroup, "Core.System.RTService", 0);
  thread_->Start();
}

// Only posts the message and does not wait, so several dispatchers can be told to stop before the
// first one is joined.
void TLSY::RealtimeTaskDispatcher::StopThread() {
  if (!thread_) return;
  if (TLKR::TLThreadMessage* message = TLKR::TLNewThreadMessage<TLKR::TLThreadMessage>(kStopMessage)) {
    thread_->PostMessage(message);
  }
}

void TLSY::RealtimeTaskDispatcher::JoinThread() {
  if (!thread_) return;
  thread_->Wait(TLKR::kTLInfinite);
  TLDeleteToHeap(thread_, TLGetSystemHeap());
  thread_ = nullptr;
}

// RunRound depends on the values set here, so this has to come first, also when a caller drives
// the rounds itself. At a frequency of 1000000 the shortest round is 16666 ticks, a sixtieth of a
// second.
void TLSY::RealtimeTaskDispatcher::BeginRounds() {
  frequency_ = timer_->GetFrequency();
  period_ = static_cast<tl_float64>(frequency_) / rate_;
  minimumRound_ = frequency_ / 60;
  busy_ = 0;
  windowStart_ = timer_->GetCounter();
}

void TLSY::RealtimeTaskDispatcher::Run(TLKR::TLThreadMessageQueue* queue) {
  BeginRounds();
  for (;;) {
    if (TLKR::TLThreadMessage* message = queue->Receive(false)) {
      // The id is copied out first, because the message is not to be touched after Finish.
      const tl_int32 id = message->GetId();
      queue->Finish(message);
      if (id == kStopMessage) return;
    }
    const tl_int64 sleep = RunRound();
    if (sleep > 0) TLSleepMicroseconds(static_cast<tl_int32>(sleep));
  }
}

tl_int64 TLSY::RealtimeTaskDispatcher::RunRound() {
  const tl_int64 roundStart = timer_->GetCounter();
  for (tl_size i = 0; i < active_.size();) {
    RealtimeTask* task = active_[i];
    const TLRealtimeTaskOptions o = task->GetOptions();
    // This dispatcher's stack is too small for the record's current options, or its workgroup is
    // not allowed by them; both can happen after SetServiceOptions. If a better place is found,
    // the ownership test below drops the record here; if not, it keeps running on this dispatcher.
    if (stackSizeId_ < o.stackSizeId || (workgroupBit_ & o.workgroupMask) == 0) manager_->AddTask(task);
    // The rate only rises, so the period follows the fastest record met so far and does not grow
    // again when that record leaves.
    if (o.rate > rate_) {
      rate_ = o.rate;
      period_ = static_cast<tl_float64>(frequency_) / rate_;
    }
    // Another dispatcher, or null after a finished service, means the record is no longer this
    // one's to run. The test comes after AddTask so that a record just handed over is not run by
    // two threads.
    if (task->GetDispatcher() == this) {
      const bool stays = task->RunStep(timer_);
      // A record whose last run took at least a full interval of its own rate is offered to
      // another dispatcher, unless it is alone here. With 1000000 ticks and a rate of 50 that
      // means 20000 ticks or more.
      if (stays && !exclusive_ && active_.size() >= 2 &&
          task->GetLastDuration() >= static_cast<tl_int64>(static_cast<tl_float64>(frequency_) / o.rate)) {
        manager_->AddTask(task);
      }
      // A record that was moved or finished in this step still stays listed; the next round finds
      // the changed dispatcher pointer and erases it.
      ++i;
    } else {
      active_.erase(active_.begin() + i);
    }
  }

  tl_int64 elapsed = timer_->GetCounter() - roundStart;
  // The round took longer than the period, so records are given away until their last durations
  // add up to half the round. After a round of 30000 ticks that is 15000. At least one record is
  // kept, since moving the last one would only shift the load.
  if (static_cast<tl_float64>(elapsed) > period_ && active_.size() >= 2) {
    tl_int64 moved = 0;
    tl_size movedCount = 0;
    for (tl_size i = 0; i < active_.size() && moved < elapsed / 2 && movedCount + 1 < active_.size(); ++i) {
      RealtimeTask* task = active_[i];
      if (manager_->AddTask(task)) {
        moved += task->GetLastDuration();
        ++movedCount;
      }
    }
  }

  {
    TLScopedLock guard(lock_);
    // Pending records join after the active ones have run, so a new record gets its first step in
    // the next round. They are taken from the back, newest first.
    while (!pending_.empty()) {
      active_.push_back(pending_.back());
      pending_.pop_back();
    }
  }

  const tl_int64 now = timer_->GetCounter();
  elapsed = now - roundStart;
  // Busy time is summed over a window of one second and published as a fraction: 250000 busy ticks
  // at a frequency of 1000000 give a load of 0.25. Until the first window ends the load reads 0,
  // which makes a new dispatcher attractive to ChooseDispatcher.
  if (now - windowStart_ < frequency_) {
    busy_ += elapsed;
  } else {
    load_.store(static_cast<tl_float32>(static_cast<tl_float64>(busy_ + elapsed) / static_cast<tl_float64>(frequency_)),
                std::memory_order_relaxed);
    busy_ = 0;
    windowStart_ = now;
  }
  if (elapsed < minimumRound_) {
    // Ticks per microsecond, kept at 1 or more so that a slow timer does not cause a division by
    // zero. With 10000000 ticks per second, 100000 ticks left over give 10000 microseconds.
    const tl_int64 perMicrosecond = frequency_ / 1000000 > 0 ? frequency_ / 1000000 : 1;
    return (minimumRound_ - elapsed) / perMicrosecond;
  }
  return 0;
}

// ---- the manager ----

TLSY::TLRealtimeServiceManagerImpl::TLRealtimeServiceManagerImpl(TLKR::TLAllocator* heap,
                                                                 TLSystemProperties* properties, TLTimer* timer,
                                                                 bool startThreads)
    : dispatchers_(TLKR::TLStdAllocator<RealtimeTaskDispatcher*>(heap)),
      tasks_(nullptr),
      heap_(heap),
      timer_(timer ? timer : TLSY::TLGetWallTimer()),
      startThreads_(startThreads) {
  // Stored in eight bits, so a larger setting keeps only its low byte: 256 becomes 0.
  maxDispatchers_ = static_cast<tl_uint8>(properties->GetInt(u"Core.System.RealtimeService.MaxThread", 4));
  tl_int32 capacity = properties->GetInt(u"Core.System.RealtimeService.MaxService", 16);
  if (capacity < 0) capacity = 0;
  if (capacity > 0) {
    // Raw memory for all records at once; FindTask constructs them one by one. The block does not
    // grow, so record pointers and indices stay valid until the manager is destroyed.
    void* block = TLAllocate(sizeof(RealtimeTask) * static_cast<tl_size>(capacity), alignof(RealtimeTask), heap);
    if (!block) TLKR::TLAllocationTransaction::Fail();
    tasks_ = static_cast<RealtimeTask*>(block);
  }
  taskCapacity_ = capacity;
  if (g_instance) TLPanic(kManagerSource, 386, "RealtimeTaskDispatcher static service instance is not NULL.");
  g_instance = this;
}

TLSY::TLRealtimeServiceManagerImpl::~TLRealtimeServiceManagerImpl() {
  if (!g_instance) TLPanic(kManagerSource, 390, "RealtimeTaskDispatcher static service instance is NULL.");
  g_instance = nullptr;
  // The dispatchers' threads read the records: end them before the records go.
  ShutdownDispatchers();
  // Only the first taskCount_ slots were constructed, so only those are destroyed before the block
  // is released.
  for (tl_int32 i = taskCount_; i-- > 0;) tasks_[i].~RealtimeTask();
  if (tasks_) TLDeallocateToHeap(tasks_, heap_);
}

TLSY::TLRealtimeServiceManagerImpl* TLSY::TLRealtimeServiceManagerImpl::GetInstance() { return g_instance; }

void TLSY::TLRealtimeServiceManagerImpl::ShutdownDispatchers() {
  // Dispatcher threads that are still running hand records on (AddTask) and may
  // create dispatchers: from here on they find none, so the list stays as it is
  // while it is walked without the lock.
  {
    TLScopedLock guard(lock_);
    shuttingDown_ = true;
  }
  for (RealtimeTaskDispatcher* d : dispatchers_) d->StopThread();
  // Joining is done without the manager's lock: a thread still in its round may be waiting for
  // that lock in AddTask, and holding it here would block both.
  for (RealtimeTaskDispatcher* d : dispatchers_) d->JoinThread();
  TLScopedLock guard(lock_);
  for (RealtimeTaskDispatcher* d : dispatchers_) TLDeleteToHeap(d, heap_);
  dispatchers_.clear();
  workgroupCounts_ = 0;
  shuttingDown_ = false;
}

// The caller must hold the manager's lock. With create set, an unknown name takes a new slot,
// which is kept even if the registration then fails. The result is -1 when the name is unknown and
// may not be created, or when all slots are used.
tl_int32 TLSY::TLRealtimeServiceManagerImpl::FindTask(const tl_wchar* name, bool create) {
  for (tl_int32 i = 0; i < taskCount_; ++i) {
    if (tasks_[i].HasName(name)) return i;
  }
  if (!create || taskCount_ >= taskCapacity_) return -1;
  RealtimeTask* task = new (&tasks_[taskCount_]) RealtimeTask(heap_);
  ++taskCount_;
  task->SetName(name);
  return taskCount_ - 1;
}

// Called with the manager's lock held. A non-exclusive request reuses the least loaded shared
// dispatcher that fits and has a load below 1, the earlier one on a tie. Otherwise, and for each
// exclusive request, a new dispatcher is made while the limit allows it.
TLSY::RealtimeTaskDispatcher* TLSY::TLRealtimeServiceManagerImpl::ChooseDispatcher(const TLRealtimeTaskOptions& o) {
  if (shuttingDown_) return nullptr;
  if (!o.exclusive) {
    RealtimeTaskDispatcher* best = nullptr;
    tl_float32 bestLoad = 0.0f;
    for (RealtimeTaskDispatcher* d : dispatchers_) {
      if (!d) TLPanic(kManagerSource, 168, "Logical error. TLRealtimeServiceManager dispatcher NULL.");
      if (d->IsExclusive()) continue;
      if ((d->GetWorkgroupBit() & o.workgroupMask) == 0 || d->GetStackSizeId() < o.stackSizeId) continue;
      const tl_float32 load = d->GetLoad();
      if (load >= 1.0f) continue;
      if (!best || load < bestLoad) best = d, bestLoad = load;
    }
    if (best) return best;
  }
  const tl_uint32 candidates = o.workgroupMask & enabledWorkgroups_ & 0x3F;
  if (candidates == 0) return nullptr;
  tl_int32 group = -1;
  tl_uint32 fewest = 0;
  for (tl_int32 g = 0; g < 6; ++g) {
    if ((candidates & (1u << g)) == 0) continue;
    // Six counters of five bits each are packed into one word. Group 2 uses bits 10 to 14, so one
    // dispatcher there adds 1024. The allowed group with the fewest dispatchers wins, and the
    // lowest index on a tie.
    const tl_uint32 count = (workgroupCounts_ >> (5 * g)) & 31;
    if (group < 0 || count < fewest) group = g, fewest = count;
  }
  if (dispatchers_.size() >= maxDispatchers_) return nullptr;
  const tl_uint32 shift = 5 * static_cast<tl_uint32>(group);
  workgroupCounts_ = (workgroupCounts_ & ~(31u << shift)) | (((fewest + 1) & 31) << shift);
  void* block = TLAllocate(sizeof(RealtimeTaskDispatcher), alignof(RealtimeTaskDispatcher), heap_);
  if (!block) return nullptr;
  RealtimeTaskDispatcher* d = new (block) RealtimeTaskDispatcher(heap_, o, 1 << group, this, timer_, startThreads_);
  dispatchers_.push_back(d);
  return d;
}

// Takes the manager's lock itself. Without options the record's stored ones apply, so options set
// by name before registration take effect. A name whose service is still running is refused with
// -1.
tl_int32 TLSY::TLRealtimeServiceManagerImpl::RegisterLocked(TLRealtimeService* service,
                                                            const TLRealtimeTaskOptions* options) {
  if (!service) return -1;
  TLScopedLock guard(lock_);
  const tl_int32 index = FindTask(service->GetServiceName(), true);
  if (index < 0) return -1;
  RealtimeTask* task = &tasks_[index];
  if (task->HasService()) return -1;
  RealtimeTaskDispatcher* d = ChooseDispatcher(options ? *options : task->GetOptions());
  if (!d) return -1;  // nothing is kept: the name can be registered again later
  // Service and options are stored before Dispatch, because from then on the dispatcher's thread
  // may read them.
  task->SetService(service);
  if (options) task->SetOptions(*options);
  d->Dispatch(task);
  return index;
}

tl_int32 TLSY::TLRealtimeServiceManagerImpl::RegisterService(TLRealtimeService* service,
                                                             const TLRealtimeTaskOptions& options) {
  return RegisterLocked(service, &options);
}

tl_int32 TLSY::TLRealtimeServiceManagerImpl::RegisterService(TLRealtimeService* service) {
  return RegisterLocked(service, nullptr);
}

TLSY::TLRealtimeTaskOptions TLSY::TLRealtimeServiceManagerImpl::GetServiceOptions(tl_int32 index) {
  TLScopedLock guard(lock_);
  if (index < 0 || index >= taskCount_) {
    // A rate of 0 marks the answer for an index that has no record.
    TLRealtimeTaskOptions none;
    none.rate = 0.0f;
    return none;
  }
  return tasks_[index].GetOptions();
}

TLSY::TLRealtimeTaskOptions TLSY::TLRealtimeServiceManagerImpl::GetServiceOptionsByName(const tl_wchar* name) {
  TLScopedLock guard(lock_);
  // Asking for an unknown name creates its record and so uses a slot; the failure answer comes
  // only when the slots are used up.
  const tl_int32 index = FindTask(name, true);
  if (index < 0) {
    TLRealtimeTaskOptions none;
    none.rate = 0.0f;
    return none;
  }
  return tasks_[index].GetOptions();
}

bool TLSY::TLRealtimeServiceManagerImpl::SetServiceOptions(tl_int32 index, const TLRealtimeTaskOptions& options) {
  TLScopedLock guard(lock_);
  if (index < 0 || index >= taskCount_) return false;
  tasks_[index].SetOptions(options);
  return true;
}

bool TLSY::TLRealtimeServiceManagerImpl::SetServiceOptionsByName(const tl_wchar* name,
                                                                 const TLRealtimeTaskOptions& options) {
  TLScopedLock guard(lock_);
  const tl_int32 index = FindTask(name, true);
  if (index < 0) return false;
  tasks_[index].SetOptions(options);
  return true;
}

bool TLSY::TLRealtimeServiceManagerImpl::AddTask(RealtimeTask* task) {
  if (!task) TLPanic(kManagerSource, 321, "given task is null.");
  TLScopedLock guard(lock_);
  RealtimeTaskDispatcher* d = ChooseDispatcher(task->GetOptions());
  // The record's own dispatcher can turn out to be the best choice, and then nothing moves. On
  // success the former dispatcher is not told; it notices the changed pointer in its round.
  if (!d || d == task->GetDispatcher()) return false;
  d->Dispatch(task);
  return true;
}
