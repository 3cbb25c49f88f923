#include "Source/SaveLoad/SLSystem.h"

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/Kernel/Sync/TLScopedLock.h"
#include "ClassLibrary/Core/Kernel/Sync/TLSingletonLock.h"
#include "ClassLibrary/Core/System/TLTrace.h"
#include "ClassLibrary/Extended/UserPreference/TLUserPreferenceNotifyService.h"
#include "ClassLibrary/Extended/UserPreference/TLUserPreferenceService.h"
#include "Source/SaveLoad/SLCommon.h"
#include "Source/SaveLoad/SLContentFormat.h"
#include "Source/SaveLoad/SLStorage.h"

namespace SaveLoad2 {

namespace {

std::atomic<bool> g_protectionOffTraced{false};

// What the end of a system left to a session thread that a write the system holds still
// kept: reachable here, never freed under the thread, and taken back (with the title info
// the thread read) by a later start once the thread has ended. Main thread only.
struct LeftBehind {
  SLSessionManager* manager = nullptr;
  SLStorageTable* table = nullptr;
};
LeftBehind g_leftBehind[4];

void LeaveBehind(SLSessionManager* manager, SLStorageTable* table) {
  for (LeftBehind& left : g_leftBehind) {
    if (left.manager) continue;
    left.manager = manager;
    left.table = table;
    return;
  }
  // More ends with held threads than places: these stay for the process's life.
}

// True when nothing is left behind any more (every such thread has ended).
bool TakeBackLeftBehind() {
  bool all = true;
  for (LeftBehind& left : g_leftBehind) {
    if (!left.manager) continue;
    if (!left.manager->Shutdown(0)) {
      all = false;
      continue;
    }
    TLDelete(left.manager);
    TLDelete(left.table);
    left = LeftBehind{};
  }
  return all;
}

TLUP::TLUserPreferenceNotifyService* NotifyService() {
  return TLUP::TLUserPreferenceService::GetInstance()->GetNotifyService();
}

}  // namespace

SLSystemImpl::~SLSystemImpl() {
  // The end of the system never waits without a bound: a session thread that a write the
  // system holds keeps past a stop is left as it is (with everything it uses, never
  // freed), and a running one gets the stop's last wait.
  if (!ReclaimLeftRunning(0)) {
    LeaveBehind(leftManager_, leftTable_);
    return;
  }
  Finalize(kEndWaitMs);
  if (leftManager_) LeaveBehind(leftManager_, leftTable_);
}

bool SLSystemImpl::ReclaimLeftRunning(tl_int32 waitMs) {
  if (!leftManager_) return true;
  if (!leftManager_->Shutdown(waitMs)) return false;
  TLDelete(leftManager_);
  TLDelete(leftTable_);
  leftManager_ = nullptr;
  leftTable_ = nullptr;
  // The title info is the library's again once no thread of an earlier start reads it.
  if (!initialized_) SLFreeTitleInfo();
  return true;
}

bool SLSystemImpl::Initialize(TLKR::TLAllocator* heap) {
  if (initialized_) return true;
  if (!TLUP::TLUserPreferenceService::GetInstance()->GetRegisteredUserAt(0).IsValid()) return false;
  // An earlier system's end left a thread: its title info is the library's again once the
  // thread has ended; while it runs, the library does not start again.
  bool leftBefore = false;
  for (const LeftBehind& left : g_leftBehind) leftBefore = leftBefore || left.manager;
  if (leftBefore) {
    if (!TakeBackLeftBehind()) return false;
    SLFreeTitleInfo();
  }
  SLSetHeap(heap);
  if (!SLLoadTitleInfo()) return false;
  if (!SLIsProtectionOn() && !g_protectionOffTraced.exchange(true)) {
    TLTrace("SaveLoad2: \"SaveLoad2.Title.EncryptionKey\" is empty or malformed; save data is not protected");
  }
  manager_ = new (SLGetHeap()) SLSessionManager();
  table_ = new (SLGetHeap()) SLStorageTable();
  if (!manager_ || !table_ || (!threadless_ && !manager_->Start())) {
    TLDelete(manager_);
    TLDelete(table_);
    manager_ = nullptr;
    table_ = nullptr;
    SLFreeTitleInfo();
    return false;
  }
  if (TLUP::TLUserPreferenceNotifyService* notify = NotifyService()) listening_ = notify->AddListener(this);
  suspended_ = false;
  initialized_ = true;
  return true;
}

bool SLSystemImpl::Finalize(tl_int32 waitMs) {
  if (!initialized_) return ReclaimLeftRunning(waitMs);
  if (listening_) {
    if (TLUP::TLUserPreferenceNotifyService* notify = NotifyService()) notify->RemoveListener(this);
    listening_ = false;
  }
  if (!manager_->Shutdown(waitMs)) {
    // The thread still runs a session: what it uses is never freed under it.
    TLScopedLock hold(lock_);
    leftManager_ = manager_;
    leftTable_ = table_;
    manager_ = nullptr;
    table_ = nullptr;
    initialized_ = false;
    return false;
  }
  TLDelete(manager_);
  TLDelete(table_);
  manager_ = nullptr;
  {
    TLScopedLock hold(lock_);
    table_ = nullptr;
  }
  SLFreeTitleInfo();
  initialized_ = false;
  return true;
}

bool SLSystemImpl::Usable(TLUP::TLUserKey user) {
  return initialized_ && !suspended_ && TLUP::TLUserPreferenceService::GetInstance()->IsUserListed(user);
}

SLSessionHandle SLSystemImpl::Queue(SLSession* session) {
  if (!session) return SLSessionHandle();
  return manager_->AddSession(session);
}

SLSessionHandle SLSystemImpl::SelectStorage(TLUP::TLUserKey user) {
  TLScopedLock hold(lock_);
  if (!Usable(user)) return SLSessionHandle();
  return Queue(new (SLGetHeap()) SLSelectStorageSession(table_->GetSelectedStorage(user)));
}

SLSessionHandle SLSystemImpl::SaveContent(TLUP::TLUserKey user, tl_uint32 number, SLSaveContent& content, tl_int32 mode) {
  TLScopedLock hold(lock_);
  if (!Usable(user)) return SLSessionHandle();
  SLStorage* storage = table_->GetStorageFor(user, content.GetFormat());
  return Queue(new (SLGetHeap()) SLSaveSession(&content, storage, number, mode));
}

SLSessionHandle SLSystemImpl::LoadContent(TLUP::TLUserKey user, tl_uint32 number, SLLoadContent& content, tl_int32 mode) {
  TLScopedLock hold(lock_);
  if (!Usable(user)) return SLSessionHandle();
  SLStorage* storage = table_->GetStorageFor(user, content.GetFormat());
  return Queue(new (SLGetHeap()) SLLoadSession(&content, storage, number, mode));
}

bool SLSystemImpl::CancelSessions(bool cancelRunning) {
  if (!manager_) return true;
  return manager_->CancelSessions(cancelRunning);
}

void SLSystemImpl::ResetStorages() {
  TLScopedLock hold(lock_);
  if (table_) table_->Clear();
  suspended_ = false;
}

bool SLSystemImpl::BindSelectedStorage(TLUP::TLUserKey user, const tl_wchar* folder) {
  TLScopedLock hold(lock_);
  if (!initialized_ || !table_) return false;
  SLStorage* storage = table_->GetSelectedStorage(user);
  if (!storage) return false;
  storage->SetFolder(folder);
  return true;
}

void SLSystemImpl::ClearStorageLostBytes() {
  storageLost_ = 0;
  secondStorageLost_ = 0;
}

void SLSystemImpl::OnSigninStateChanged(TLUP::TLUserKey key, tl_uint32) {
  TLScopedLock hold(lock_);
  if (!table_ || TLUP::TLUserPreferenceService::GetInstance()->IsUserListed(key)) return;
  const tl_int32 index = SLStorageTable::GetUserIndex(key);
  if (index < 0 || index >= SLStorageTable::kUsers) return;
  if (table_->HasStorages(index)) storageLost_ = 1;
  table_->ForgetIndex(index);
}

void SLSystemImpl::OnProfileSettingsChanged(TLUP::TLUserKey) {}

void SLSystemImpl::OnSigninStateTransition(tl_uint32, tl_uint32) {
  TLScopedLock hold(lock_);
  if (!manager_) return;
  manager_->Suspend();
  suspended_ = true;
  secondStorageLost_ = 1;
}

// ---- the free functions

SLSystemImpl* GetSystem() {
  static SLSystemImpl* system = nullptr;
  TLScopedLock hold(TLGetSingletonLock());
  if (!system) {
    static SLSystemImpl instance;
    system = &instance;
  }
  return system;
}

bool Initialize(TLKR::TLAllocator* heap) { return GetSystem()->Initialize(heap); }
bool Finalize(tl_int32 waitMs) { return GetSystem()->Finalize(waitMs); }
bool IsSessionWorking() {
  SLSystemImpl* system = GetSystem();
  SLSessionManager* manager = system->IsInitialized() ? system->GetSessionManager() : nullptr;
  return manager && manager->IsWorking();
}
bool CancelSessions(bool cancelRunning) { return GetSystem()->CancelSessions(cancelRunning); }
SLSessionHandle SelectStorage(TLUP::TLUserKey user) { return GetSystem()->SelectStorage(user); }
SLSessionHandle SaveContent(TLUP::TLUserKey user, tl_uint32 number, SLSaveContent& content, tl_int32 mode) {
  return GetSystem()->SaveContent(user, number, content, mode);
}
SLSessionHandle LoadContent(TLUP::TLUserKey user, tl_uint32 number, SLLoadContent& content, tl_int32 mode) {
  return GetSystem()->LoadContent(user, number, content, mode);
}
void ResetStorages() { GetSystem()->ResetStorages(); }

}  // namespace SaveLoad2
