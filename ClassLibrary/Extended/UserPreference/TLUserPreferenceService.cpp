/*
 * Keeps one lazily built service in static storage and, inside it, a map from user key to registry
 * beside a separate list of the users in play. CreateUser fills the map and subscribes the new
 * registry to the notify service; AddUser then lists a key that the map already knows. The
 * singleton lock covers creation and destruction, while listLock_ covers the list, which the
 * notify thread also reads. SetHeap has to come before the first GetInstance to affect that
 * instance.
 */
#include "ClassLibrary/Extended/UserPreference/TLUserPreferenceService.h"

#include <new>

#include "ClassLibrary/Core/Kernel/Memory/TLAllocator.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/Kernel/Sync/TLScopedLock.h"
#include "ClassLibrary/Core/Kernel/Sync/TLSingletonLock.h"
#include "ClassLibrary/Core/System/TLPanic.h"
#include "ClassLibrary/Core/System/TLRuntime.h"
#include "ClassLibrary/Extended/UserPreference/TLRegistryImpl.h"
#include "ClassLibrary/Extended/UserPreference/TLUserPreferenceNotifyService.h"

namespace TLUP {

namespace {

TLKR::TLAllocator* serviceHeap = nullptr;
TLUserPreferenceService* instance = nullptr;
bool destroyed = false;
// The runtime start-up in which the service was destroyed: only within it is a later use a
// dead reference.
tl_uint32 destroyedInStart = 0;
alignas(TLUserPreferenceService) unsigned char storage[sizeof(TLUserPreferenceService)];

TLKR::TLAllocator* ServiceHeap() {
  if (!serviceHeap) serviceHeap = TLGetDefaultHeap();
  return serviceHeap;
}

void RegisterServiceExit() { TLSY::TLGetRuntime()->RegisterExitFunction(&TLUserPreferenceService::DestroyInstance, 1); }

}  // namespace

TLUserPreferenceService* TLUserPreferenceService::GetInstance() {
  if (!instance) {
    TLScopedLock guard(TLGetSingletonLock());
    // Looked at again under the lock, since another thread may have built the service while this
    // one waited.
    if (!instance) {
      if (destroyed) {
        // Cleared before the panic, so that if the panic returns, this call goes on to build the
        // service and later calls do not panic again.
        destroyed = false;
        if (destroyedInStart == TLSY::TLGetRuntimeStartCount()) TL_PANIC("Dead Reference Detected.");
      }
      instance = new (storage) TLUserPreferenceService(ServiceHeap());
      RegisterServiceExit();
    }
  }
  return instance;
}

void TLUserPreferenceService::SetHeap(TLKR::TLAllocator* heap) { serviceHeap = heap; }

void TLUserPreferenceService::ReviveForTesting() {
  TLScopedLock guard(TLGetSingletonLock());
  if (!instance) destroyed = false;
}

void TLUserPreferenceService::DestroyInstance() {
  TLScopedLock guard(TLGetSingletonLock());
  if (!instance) return;
  // The object lives in static storage, so a direct destructor call ends it and its own bytes are
  // not freed; GetInstance can build in them again.
  instance->~TLUserPreferenceService();
  instance = nullptr;
  destroyed = true;
  destroyedInStart = TLSY::TLGetRuntimeStartCount();
}

TLUserPreferenceService::TLUserPreferenceService(TLKR::TLAllocator* heap)
    : heap_(heap), users_(MapAlloc(heap)), listed_(TLKR::TLStdAllocator<TLUserKey>(heap)) {
  void* memory = heap_->AllocateAligned(sizeof(TLUserPreferenceNotifyServiceImpl), alignof(TLUserPreferenceNotifyServiceImpl));
  if (!memory) {
    TLPanic("ClassLibrary/Extended/UserPreference/Source/TLUserPreferenceService", __LINE__,
            "Cannot create notify service...");
  }
  // The constructor starts the thread, which may call IsListedCallback before notify_ is assigned;
  // that path reads just listed_ and listLock_, both built by now.
  notify_ = new (memory) TLUserPreferenceNotifyServiceImpl(heap_, &IsListedCallback, this);
}

TLUserPreferenceService::~TLUserPreferenceService() {
  // The thread stops first, so no listener is called while the registries go.
  TLUserPreferenceNotifyService* notify = notify_;
  notify_ = nullptr;
  notify->~TLUserPreferenceNotifyService();
  heap_->Free(notify);
  for (auto& [key, registry] : users_) {
    TLDestroyRegistry(static_cast<TLRegistryImpl*>(registry));
  }
  ClearUsers();
  users_.clear();
}

bool TLUserPreferenceService::IsListedCallback(void* self, TLUserKey key) {
  return static_cast<TLUserPreferenceService*>(self)->IsUserListed(key);
}

TLUserKey TLUserPreferenceService::CreateUser(TLUserKey* key) {
  const TLUserKey fresh = TLUserKey::Generate();
  TLRegistryImpl* registry = TLCreateRegistry(heap_, fresh);
  if (registry) notify_->AddListener(registry);
  // When no registry could be made, the key is stored with null: GetRegisteredUserAt still counts
  // it, but AddUser refuses it.
  users_[fresh] = registry;
  if (key) *key = fresh;
  return fresh;
}

TLRegistry* TLUserPreferenceService::FindRegistry(TLUserKey key) {
  auto it = users_.find(key);
  return it == users_.end() ? nullptr : it->second;
}

// Walks the map in key order, so index 0 is the lowest key, whatever the order in the list of
// users in play.
TLUserKey TLUserPreferenceService::GetRegisteredUserAt(tl_uint32 index) {
  if (index >= users_.size()) return TLUserKey::Invalid();
  auto it = users_.begin();
  std::advance(it, index);
  return it->first;
}

bool TLUserPreferenceService::AddUser(TLUserKey key) {
  TLScopedLock guard(listLock_);
  if (IsUserListed(key) || !FindRegistry(key)) return false;
  listed_.push_back(key);
  return true;
}

bool TLUserPreferenceService::IsUserListed(TLUserKey key) {
  TLScopedLock guard(listLock_);
  for (const TLUserKey& k : listed_) {
    if (k == key) return true;
  }
  return false;
}

TLUserKey TLUserPreferenceService::GetUserAt(tl_uint32 index) {
  TLScopedLock guard(listLock_);
  if (index >= listed_.size()) return TLUserKey::Invalid();
  auto it = listed_.begin();
  std::advance(it, index);
  return *it;
}

void TLUserPreferenceService::ClearUsers() {
  TLScopedLock guard(listLock_);
  listed_.clear();
}

}  // namespace TLUP
