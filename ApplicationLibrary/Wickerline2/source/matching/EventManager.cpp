/*
 * Queues events from any thread and hands them to registered callbacks on one periodic thread.
 * Post fills queue_; a cycle of Update takes the whole queue and a copy of the listeners under
 * lock_, then makes the calls with the lock released. Removal and delivery meet in calling_, the
 * serial of the running callback: Update sets it before a call, and a removing thread waits until
 * it changes. Post keeps events only after StartEventThread has started the manager.
 */
#include "ApplicationLibrary/Wickerline2/source/matching/EventManager.h"

namespace {
std::atomic<bool> g_eventThreadStarted{false};
}

TLWLD::EventManager::EventManager()
    : Thread("Wickerline Event", GetConfiguration()->GetEventThreadStackSize(), kPeriod) {}

TLWLD::EventManager::~EventManager() {
  // The thread has to end first, because a running cycle still uses the two vectors cleared below.
  Stop();
  {
    TLScopedLock lock(lock_);
    listeners_.clear();
    queue_.clear();
  }
  g_eventThreadStarted.store(false, std::memory_order_release);
}

void TLWLD::EventManager::AddListener(TLWL::WLEventCallback callback, void* user) {
  if (!callback) return;
  TLScopedLock lock(lock_);
  tl_uint32 serial = nextSerial_;
  if (TLKR::TLAllocationTransaction::Run(
          [&] { listeners_.insert(listeners_.begin(), Listener{callback, user, serial}); })) {
    // The serial moves on only after a successful insert, and skips 0 because calling_ uses 0 for
    // "none": after 0xffffffff comes 1.
    if (++nextSerial_ == 0) nextSerial_ = 1;
  }
}

bool TLWLD::EventManager::IsListedLocked(tl_uint32 serial) const {
  for (const Listener& listener : listeners_)
    if (listener.serial == serial) return true;
  return false;
}

void TLWLD::EventManager::WaitForCallLocked(tl_uint32 serial) {
  auto busy = [&] { return calling_ != 0 && (serial == 0 || calling_ == serial); };
  // On the delivering thread the call in progress is further up this very stack, so waiting would
  // never end.
  if (!busy() || (delivering_ && deliverer_ == TLGetCurrentThreadId())) return;
  // Update needs the lock to clear calling_, so it is released around each sleep. The caller must
  // hold it exactly once, as one Unlock has to free it.
  while (busy()) {
    lock_.Unlock();
    TLSleepMicroseconds(500);
    lock_.Lock(TLKR::kTLInfinite);
  }
}

void TLWLD::EventManager::RemoveListener(TLWL::WLEventCallback callback, void* user) {
  if (!callback) return;
  TLScopedLock lock(lock_);
  for (auto it = listeners_.begin(); it != listeners_.end(); ++it) {
    if (it->callback == callback && it->user == user) {
      tl_uint32 serial = it->serial;
      // Erased before the wait, so Update cannot pick the entry again for its next event. The wait
      // lets other threads change the list, hence the saved serial and the return straight after.
      listeners_.erase(it);
      WaitForCallLocked(serial);
      return;
    }
  }
}

void TLWLD::EventManager::RemoveAllListeners() {
  TLScopedLock lock(lock_);
  listeners_.clear();
  WaitForCallLocked(0);
}

void TLWLD::EventManager::Post(const TLWL::WLEvent& event) {
  if (!IsStarted()) return;
  TLScopedLock lock(lock_);
  TLWL::WLVectorAppend(queue_, event);
}

// Holds nest: after two calls, delivery resumes at the second Resume. Events posted meanwhile stay
// queued, and a cycle already past its check is not interrupted.
void TLWLD::EventManager::Hold() {
  TLScopedLock lock(lock_);
  ++holdCount_;
}

void TLWLD::EventManager::Resume() {
  TLScopedLock lock(lock_);
  --holdCount_;
}

tl_size TLWLD::EventManager::GetQueuedCount() {
  TLScopedLock lock(lock_);
  return queue_.size();
}

void TLWLD::EventManager::Update() {
  {
    TLScopedLock lock(lock_);
    if (queue_.empty() || holdCount_ >= 1) return;
  }
  TLWL::WLVector<Listener> listeners;
  TLWL::WLVector<TLWL::WLEvent> events;
  {
    TLScopedLock lock(lock_);
    bool copied = TLKR::TLAllocationTransaction::Run([&] {
      listeners.assign(listeners_.begin(), listeners_.end());
      events.reserve(queue_.size() + 1);
      events.assign(queue_.begin(), queue_.end());
    });
    if (!copied) return;  // everything stays queued for the next cycle
    queue_.clear();
    delivering_ = true;
    deliverer_ = TLGetCurrentThreadId();
  }
  for (const TLWL::WLEvent& event : events) {
    for (const Listener& listener : listeners) {
      if (!listener.callback) continue;
      {
        TLScopedLock lock(lock_);
        // The check and the store to calling_ share one lock hold, so a remover either gets in
        // first and the call is skipped, or sees the serial and waits.
        if (!IsListedLocked(listener.serial)) continue;  // removed since the copy was taken
        calling_ = listener.serial;
      }
      const bool consumed = listener.callback(&event, listener.user);
      {
        TLScopedLock lock(lock_);
        calling_ = 0;
      }
      if (consumed) break;
    }
  }
  TLScopedLock lock(lock_);
  delivering_ = false;
}

TLWLD::EventManager* TLWLD::GetEventManager() { return Singleton<EventManager>::Get(); }

void TLWLD::DestroyEventManager() { Singleton<EventManager>::Destroy(); }

bool TLWLD::IsEventThreadStarted() { return g_eventThreadStarted.load(std::memory_order_acquire); }

bool TLWLD::StartEventThread() {
  // The flag is set whatever Start returns, so WLStopEventThread also cleans up after a failed
  // start.
  g_eventThreadStarted.store(true, std::memory_order_release);
  RegisterExitEvent();
  EventManager* manager = GetEventManager();
  manager->SetTempHeapSize(GetConfiguration()->GetEventThreadTempHeapSize());
  return manager->Start();
}

bool TLWL::WLStartEventThread() {
  TLWLD::StartEventThread();
  return true;
}

void TLWL::WLStopEventThread() {
  if (!g_eventThreadStarted.exchange(false, std::memory_order_acq_rel)) return;
  if (TLWLD::EventManager* manager = TLWLD::Singleton<TLWLD::EventManager>::Peek()) manager->Stop();
  TLWLD::DestroyEventManager();
}

TLWL::WLEventManager* TLWL::WLGetEventManager() { return TLWLD::GetEventManager(); }

void TLWLD::EventManager::AddActiveSession() {
  TLScopedLock lock(lock_);
  ++activeSessions_;
}

void TLWLD::EventManager::RemoveActiveSession() {
  TLScopedLock lock(lock_);
  if (activeSessions_ > 0) --activeSessions_;
}

tl_int32 TLWLD::EventManager::GetActiveSessionCount() {
  TLScopedLock lock(lock_);
  return activeSessions_;
}
