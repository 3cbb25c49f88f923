/*
 * Links registered monitor entries into one list and calls them in turn on a broadcast. The list
 * head, the disabled switch and the lock live in a registry built in static storage. Registration
 * appends at the tail, and the entry's destructor takes it out again, so the list owns nothing.
 * Disabling flags the entries present and is remembered for later ones.
 */
#include "ClassLibrary/Core/Kernel/Debug/TLMonitorRegistry.h"

#include <new>

#include "ClassLibrary/Core/Kernel/Sync/TLLightMutex.h"
#include "ClassLibrary/Core/Kernel/Sync/TLScopedLock.h"
#include "ClassLibrary/Core/Util/TLLifecycleAdapter.h"

namespace {

struct Registry {
  TLUT::TLLifecycleAdapter<TLKR::TLPlainLightMutex> lock;
  TLKR::TLMonitorEntry* head = nullptr;
  bool disabled = false;
};

// Built on first use and never destroyed: entries may unregister while the process ends.
Registry& TheRegistry() {
  alignas(Registry) static unsigned char storage[sizeof(Registry)];
  static Registry* registry = new (storage) Registry();
  return *registry;
}

}  // namespace

TLKR::TLMonitorEntry::~TLMonitorEntry() { TLMonitorRegistry::Unregister(this); }

void TLKR::TLMonitorRegistry::Register(TLMonitorEntry* entry) {
  if (!entry) return;
  Registry& r = TheRegistry();
  TLScopedLock guard(r.lock);
  if (entry->registered_) return;
  entry->next_ = nullptr;
  entry->registered_ = 1;
  // The switch is copied at registration, so an entry registered after DisableAll stays silent
  // although that loop never saw it.
  entry->disabled_ = r.disabled ? 1 : 0;
  TLMonitorEntry** link = &r.head;
  while (*link) link = &(*link)->next_;
  *link = entry;
}

void TLKR::TLMonitorRegistry::Unregister(TLMonitorEntry* entry) {
  if (!entry) return;
  Registry& r = TheRegistry();
  TLScopedLock guard(r.lock);
  // Makes a second call harmless: an entry unregistered by hand comes here again from its
  // destructor.
  if (!entry->registered_) return;
  for (TLMonitorEntry** link = &r.head; *link; link = &(*link)->next_) {
    if (*link == entry) {
      *link = entry->next_;
      break;
    }
  }
  entry->next_ = nullptr;
  entry->registered_ = 0;
}

void TLKR::TLMonitorRegistry::Broadcast(tl_int32 first, tl_int32 second) {
  Registry& r = TheRegistry();
  TLScopedLock guard(r.lock);
  TLMonitorEntry* entry = r.head;
  while (entry) {
    // The callback may unregister itself: take the next one first.
    TLMonitorEntry* next = entry->next_;
    // The lock is held during the callback, so registrations from other threads wait until the
    // round ends.
    if (!entry->disabled_) entry->OnBroadcast(first, second);
    entry = next;
  }
}

void TLKR::TLMonitorRegistry::DisableAll() {
  Registry& r = TheRegistry();
  TLScopedLock guard(r.lock);
  r.disabled = true;
  for (TLMonitorEntry* entry = r.head; entry; entry = entry->next_) entry->disabled_ = 1;
}

bool TLKR::TLMonitorRegistry::IsDisabled() {
  Registry& r = TheRegistry();
  TLScopedLock guard(r.lock);
  return r.disabled;
}
