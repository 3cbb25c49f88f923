// The achievements: 41 of them, indexed 0 to 40. Game code asks for an unlock by index;
// the manager queues it and a worker thread writes it to the sign-in platform's
// achievement record (platform id index + 1) and mirrors it into the statistics
// platform ("ACH_00" to "ACH_40"). Index 0 unlocks itself once 1 to 40 are all recorded.
// When the user's online name is known, the platform record is mirrored into the
// statistics platform as a whole (the import).
#pragma once

#include <atomic>

#include "ClassLibrary/Core/Kernel/Sync/TLLightMutex.h"
#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "ClassLibrary/Core/Kernel/Thread/TLThread.h"

namespace NS_ZARN {

class DbgMenuItemNode;

enum AchievementStatus : tl_int32 {
  kAchievementInitialize = 0,
  kAchievementGetNeedHddSize = 1,
  kAchievementInstallRequestWait = 2,
  kAchievementInstall = 3,
  kAchievementSuccess = 4,
  kAchievementFailUnknown = 5,
  kAchievementFailHdd = 6,
};

constexpr tl_int32 kAchievementCount = 41;
// The platform id of an index (index + 1), -1 outside 0..40.
tl_int32 AchievementPlatformId(tl_int32 index);
// The statistics name of an index ("ACH_nn") into out (at least 7 bytes); false above 40.
bool AchievementStatName(tl_int32 index, char (&out)[8]);
// h = h * 31 + the upper-cased character, wrapping; a final 0xFFFFFFFF becomes 0.
tl_uint32 OnlineNameHash(const tl_uint16* name);

// Set by the platform start-up when the statistics interface initialised, and when the
// signed-in user's online name is known.
extern std::atomic<bool> g_trophySteamUp;
extern std::atomic<bool> g_trophyImportAllowed;

class ZarnTrophyMan_forWIN32 : public TLKR::TLRunnable {
 public:
  enum Message : tl_int32 { kImport = 0, kUnlock = 1, kQuit = 2, kRefresh = 3 };
  struct UnlockEntry {
    UnlockEntry* next = nullptr;
    tl_int32 index = 0;
    tl_int32 platformId = -1;
    tl_uint8 done = 0;       // main thread
    tl_uint8 processed = 0;  // worker, under the lock
  };
  // The unlock message: carries its entry.
  class TLThreadMessage_For_Exec_UnlockTrophy : public TLKR::TLThreadMessage {
   public:
    TLThreadMessage_For_Exec_UnlockTrophy(tl_int32 id, UnlockEntry* e) : TLKR::TLThreadMessage(id), entry(e) {}
    UnlockEntry* entry;
  };

  // One achievement of the detail table: index, platform id, the achieved byte and the
  // type (the low three bits of the platform record's flags).
  struct Detail {
    tl_int32 index = 0;
    tl_int32 platformId = -1;
    tl_uint8 achieved = 0;
    tl_uint8 type = 0;
  };

  // With a debug root the "TROPHY MAN" page is built under it, and the start-up makes the
  // detail table the page shows.
  explicit ZarnTrophyMan_forWIN32(DbgMenuItemNode* debugRoot = nullptr);
  ~ZarnTrophyMan_forWIN32() override;
  ZarnTrophyMan_forWIN32(const ZarnTrophyMan_forWIN32&) = delete;
  ZarnTrophyMan_forWIN32& operator=(const ZarnTrophyMan_forWIN32&) = delete;

  // Queues one entry per index; traced and dropped without the worker, while nobody is
  // signed in or after a sign-out. True when a message was posted.
  bool RequestUnlock(tl_int32 index);
  // Creates and starts the worker once and posts the import; false when it could not.
  bool StartAsyncUpdateThread();
  void RequestImport();
  // Per frame: the start-up steps, then the sweep of processed entries.
  void Update();
  tl_float32 GetProgress() const;
  AchievementStatus GetStatus() const { return status_; }
  tl_float32 GetTotal() const { return total_; }
  bool HasThread() const { return thread_ != nullptr; }
  tl_int32 CountQueued() const;
  // Clears "ACH_00" to "ACH_40" when the statistics interface is there.
  static void ResetAllAchievements();
  // Reads the online name: import-allowed cleared; a non-zero hash with the statistics
  // platform up sets "importedGfWL", allows the import and posts it.
  bool ImportOnlineName(const tl_uint16* name);
  // The same without a manager to post to: the flag and the statistic only.
  static bool AllowImportFor(const tl_uint16* name);

  // The detail table's entry (false before the table exists or outside 0..40) and the
  // count of achieved entries; read under the lock.
  bool GetDetail(tl_int32 index, Detail& out);
  tl_int32 CountAchievedDetails();
  bool HasDebugPage() const { return debugPage_ != nullptr; }
  // The debug page's status line: the status moved by the step through the seven.
  void CycleStatus(tl_int32 step);

  void Run(TLKR::TLThreadMessageQueue* queue) override;

 private:
  void BuildDebugPage(DbgMenuItemNode* root);
  void DoRefresh();
  bool Stopped();
  bool Post(TLKR::TLThreadMessage* message);
  void DoImport();
  void DoUnlock(UnlockEntry* entry);

  tl_uint8 stop_ = 0;
  TLKR::TLPlainLightMutex lock_;
  tl_int32 step_ = 0;
  UnlockEntry* head_ = nullptr;
  TLKR::TLThread* thread_ = nullptr;
  AchievementStatus status_ = kAchievementInitialize;
  tl_float32 progress_ = 0.0f;
  tl_float32 total_ = 0.0f;
  DbgMenuItemNode* debugPage_ = nullptr;
  // The detail table, made by the start-up when the page exists; under the lock.
  bool detailsMade_ = false;
  Detail details_[kAchievementCount];
};

// The front the game holds: a no-op without a platform part.
class ZarnTrophyManImp {
 public:
  explicit ZarnTrophyManImp(bool withPlatform = true, DbgMenuItemNode* debugRoot = nullptr);
  ~ZarnTrophyManImp();
  void RequestUnlock(tl_int32 index) {
    if (platform_) platform_->RequestUnlock(index);
  }
  tl_int32 GetStatus() const { return platform_ ? platform_->GetStatus() : 0; }
  tl_float32 GetProgress() const { return platform_ ? platform_->GetProgress() : 0.0f; }
  bool StartAsyncUpdateThread() { return platform_ && platform_->StartAsyncUpdateThread(); }
  void Update() {
    if (platform_) platform_->Update();
  }
  ZarnTrophyMan_forWIN32* GetPlatform() { return platform_; }
  static ZarnTrophyManImp* GetInstance();
  // The title's online name read: the import of the global manager's platform part, or
  // without one the flag and the statistic alone. True when the import is allowed.
  static bool ImportOnlineName(const tl_uint16* name);

 private:
  ZarnTrophyMan_forWIN32* platform_ = nullptr;
};

}  // namespace NS_ZARN
