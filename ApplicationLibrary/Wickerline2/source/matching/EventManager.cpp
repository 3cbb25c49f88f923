#include "ApplicationLibrary/Wickerline2/source/matching/EventManager.h"

namespace {
std::atomic<bool> g_eventThreadStarted{false};
}

TLWLD::EventManager::EventManager()
    : Thread("Wickerline Event", GetConfiguration()->GetEventThreadStackSize(), kPeriod) {}

TLWLD::EventManager::~EventManager() {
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
  TLKR::TLAllocationTransaction::Run([&] { listeners_.insert(listeners_.begin(), Listener{callback, user}); });
}

void TLWLD::EventManager::RemoveListener(TLWL::WLEventCallback callback, void* user) {
  if (!callback) return;
  TLScopedLock lock(lock_);
  for (auto it = listeners_.begin(); it != listeners_.end(); ++it) {
    if (it->callback == callback && it->user == user) {
      listeners_.erase(it);
      return;
    }
  }
}

void TLWLD::EventManager::RemoveAllListeners() {
  TLScopedLock lock(lock_);
  listeners_.clear();
}

void TLWLD::EventManager::Post(const TLWL::WLEvent& event) {
  if (!IsStarted()) return;
  TLScopedLock lock(lock_);
  TLWL::WLVectorAppend(queue_, event);
}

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
  }
  for (const TLWL::WLEvent& event : events) {
    for (const Listener& listener : listeners) {
      if (listener.callback && listener.callback(&event, listener.user)) break;
    }
  }
}

TLWLD::EventManager* TLWLD::GetEventManager() { return Singleton<EventManager>::Get(); }

void TLWLD::DestroyEventManager() { Singleton<EventManager>::Destroy(); }

bool TLWLD::IsEventThreadStarted() { return g_eventThreadStarted.load(std::memory_order_acquire); }

bool TLWLD::StartEventThread() {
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
