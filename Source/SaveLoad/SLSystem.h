// The save library's public face (namespace SaveLoad2): start and stop, the select, save
// and load sessions, the cancel of the queue and the reset of the remembered storages;
// and the system behind them, a listener of the user-preference notifications.
#pragma once

#include <atomic>

#include "ClassLibrary/Core/Kernel/Sync/TLLightMutex.h"
#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "ClassLibrary/Core/Util/TLLifecycleAdapter.h"
#include "ClassLibrary/Extended/UserPreference/TLUserPreferenceTypes.h"
#include "Source/SaveLoad/SLSession.h"

namespace TLKR {
class TLAllocator;
}

namespace SaveLoad2 {

class SLSaveContent;
class SLLoadContent;
class SLStorageTable;

class SLSystemImpl : public TLUP::TLUserPreferenceNotifyListener {
 public:
  SLSystemImpl() {}
  // Waits at most kEndWaitMs for the session thread, and not at all for one a bounded
  // Finalize left running: such a thread is left with what it uses (the process's end
  // must then run nothing it uses; the program ends without its exit-time destructors),
  // which a later Initialize takes back once the thread has ended (and fails while it runs).
  ~SLSystemImpl() override;
  static constexpr tl_int32 kEndWaitMs = 3000;

  bool Initialize(TLKR::TLAllocator* heap);
  // Stops the session thread, waiting at most waitMs (-1: no bound); false when it was
  // left running: its manager, storages and title info then stay until a later Finalize
  // finds the thread ended (the destructor looks without waiting; what is still held at
  // the process's end is never freed under the thread).
  bool Finalize(tl_int32 waitMs = -1);
  bool HasThreadLeftRunning() const { return leftManager_ != nullptr; }
  bool IsInitialized() const { return initialized_; }
  bool IsSuspended() const { return suspended_.load(); }

  SLSessionHandle SelectStorage(TLUP::TLUserKey user);
  SLSessionHandle SaveContent(TLUP::TLUserKey user, tl_uint32 number, SLSaveContent& content, tl_int32 mode);
  SLSessionHandle LoadContent(TLUP::TLUserKey user, tl_uint32 number, SLLoadContent& content, tl_int32 mode);
  bool CancelSessions(bool cancelRunning);
  void ResetStorages();

  // The game flow's binding of the signed-in user's selected storage to a folder; false
  // without a storage for the user.
  bool BindSelectedStorage(TLUP::TLUserKey user, const tl_wchar* folder);
  // 1 once a user whose storages were remembered left the preference service's users;
  // the second byte 1 once the title's signed-in state changed. Both cleared together.
  tl_uint8 GetStorageLostByte() const { return storageLost_.load(); }
  tl_uint8 GetSecondStorageLostByte() const { return secondStorageLost_.load(); }
  void ClearStorageLostBytes();

  // The manager, for tests that run sessions inline (no thread when started so).
  SLSessionManager* GetSessionManager() { return manager_; }
  // For tests: Initialize without the session thread; sessions then run through
  // GetSessionManager()->RunOne().
  void SetThreadless(bool threadless) { threadless_ = threadless; }

  void OnSigninStateChanged(TLUP::TLUserKey key, tl_uint32 state) override;
  void OnProfileSettingsChanged(TLUP::TLUserKey key) override;
  void OnSigninStateTransition(tl_uint32 oldState, tl_uint32 newState) override;

 private:
  bool Usable(TLUP::TLUserKey user);
  SLSessionHandle Queue(SLSession* session);

  TLUT::TLLifecycleAdapter<TLKR::TLPlainLightMutex> lock_;
  SLSessionManager* manager_ = nullptr;
  SLStorageTable* table_ = nullptr;
  // A session thread left running by a bounded Finalize, with what it uses.
  bool ReclaimLeftRunning(tl_int32 waitMs);
  SLSessionManager* leftManager_ = nullptr;
  SLStorageTable* leftTable_ = nullptr;
  bool initialized_ = false;
  bool threadless_ = false;
  bool listening_ = false;
  std::atomic<bool> suspended_{false};
  std::atomic<tl_uint8> storageLost_{0};
  std::atomic<tl_uint8> secondStorageLost_{0};
};

// The one system, made on first use.
SLSystemImpl* GetSystem();

bool Initialize(TLKR::TLAllocator* heap);
bool Finalize(tl_int32 waitMs = -1);
bool CancelSessions(bool cancelRunning);
SLSessionHandle SelectStorage(TLUP::TLUserKey user);
SLSessionHandle SaveContent(TLUP::TLUserKey user, tl_uint32 number, SLSaveContent& content, tl_int32 mode);
SLSessionHandle LoadContent(TLUP::TLUserKey user, tl_uint32 number, SLLoadContent& content, tl_int32 mode);
void ResetStorages();
// Whether the session thread has work in hand (SLSessionManager::IsWorking); false before
// the library is initialised.
bool IsSessionWorking();

}  // namespace SaveLoad2
