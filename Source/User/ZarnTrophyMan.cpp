/*
 * Unlocks achievements on a worker thread, writing them to the XUser records and, when allowed,
 * mirroring them into Steam. The game side lists each request as an UnlockEntry and posts a
 * message pointing at it; Run on the worker handles import, unlock, refresh and quit messages one
 * at a time. The worker marks an entry processed under the lock, and Update later removes and
 * frees it. The worker must be started before an unlock is requested, and Update must keep being
 * called to advance the status and empty the list. The details behind the debug page are made by
 * Update and filled by the worker.
 */
#include "Source/User/ZarnTrophyMan.h"

#include <cstdio>
#include <new>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/Kernel/Memory/TLSystemHeap.h"
#include "ClassLibrary/Core/Kernel/Sync/TLScopedLock.h"
#include "ClassLibrary/Core/System/TLTrace.h"
#include "ClassLibrary/Extended/UserPreference/TLRegistry.h"
#include "ClassLibrary/Extended/UserPreference/TLUserPreferenceService.h"
#include "Platform/Live/XLive.h"
#include "Platform/Stats/SteamStats.h"
#include "Source/DbgMenu/DbgMenuDraw.h"
#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/User/UserManImp.h"

namespace NS_ZARN {

// Both flags are atomic because the worker tests them in SteamMirrors while other threads may set
// them.
std::atomic<bool> g_trophySteamUp{false};
std::atomic<bool> g_trophyImportAllowed{false};

namespace {

constexpr tl_uint32 kStackSize = 16384;
ZarnTrophyManImp* g_trophyInstance = nullptr;

TLUP::TLRegistry* FirstUserRegistry() {
  TLUP::TLUserPreferenceService* service = TLUP::TLUserPreferenceService::GetInstance();
  return service->FindRegistry(service->GetUserAt(0));
}

// A missing registry or a failed read gives the fallback, whatever GetInt left in value.
tl_int32 FirstUserInt(const char* key, tl_int32 fallback) {
  tl_int32 value = fallback;
  TLUP::TLRegistry* registry = FirstUserRegistry();
  if (!registry || !registry->GetInt(key, &value)) return fallback;
  return value;
}

// Asked again before each use, since the import permission can be withdrawn while the worker runs.
bool SteamMirrors() { return g_trophySteamUp.load() && g_trophyImportAllowed.load() && SteamUserStats(); }

// The index of a platform id, -1 when none has it.
tl_int32 IndexOfPlatformId(tl_uint32 id) {
  // Searches through AchievementPlatformId so that the mapping is defined in one place: id 1 gives
  // index 0. The -1 for an unknown id is refused by AchievementStatName.
  for (tl_int32 i = 0; i < kAchievementCount; ++i) {
    if (static_cast<tl_uint32>(AchievementPlatformId(i)) == id) return i;
  }
  return -1;
}

// Indexed directly by the status value, so the order must follow AchievementStatus, and the length
// must match the 7 used in CycleStatus.
const tl_wchar* const kStatusNames[7] = {u"Initialize",  u"GetNeedHddSize", u"InstallRequestWait", u"Install",
                                         u"Success",     u"FailUnknown",    u"FailHdd"};

void UpdateStatusLine(ZarnTrophyMan_forWIN32* man, const DbgMenuInput& input, tl_int32) {
  if (input.flags & DbgMenuInput::kIncrease) man->CycleStatus(1);
  if (input.flags & DbgMenuInput::kDecrease) man->CycleStatus(-1);
}
void DrawStatusLine(ZarnTrophyMan_forWIN32* man, DbgMenuDraw& draw, tl_int32) {
  draw.PrintLineF(u"【%s】<MenuState", kStatusNames[man->GetStatus()]);
}
void DrawUnlockNum(ZarnTrophyMan_forWIN32* man, DbgMenuDraw& draw, tl_int32) {
  draw.PrintLineF(u"UnlockNum %0d", static_cast<int>(man->CountAchievedDetails()));
}
void DrawUnlockRate(ZarnTrophyMan_forWIN32* man, DbgMenuDraw& draw, tl_int32) {
  draw.PrintLineF(u"UnlockNumRate %0.3f％", 100.0 * man->CountAchievedDetails() / kAchievementCount);
}
void UpdateAchievementLine(ZarnTrophyMan_forWIN32* man, const DbgMenuInput& input, tl_int32 index) {
  if (input.flags & DbgMenuInput::kDecide) man->RequestUnlock(index);
}
void DrawAchievementLine(ZarnTrophyMan_forWIN32* man, DbgMenuDraw& draw, tl_int32 index) {
  ZarnTrophyMan_forWIN32::Detail d;
  if (!man->GetDetail(index, d)) return;
  // The platform's records carry no label text here.
  draw.PrintLineF(u"%s%02d[%d]:%s", d.achieved ? u"●" : u"○", static_cast<int>(d.index), static_cast<int>(d.type),
                  u"???");
}

}  // namespace

tl_int32 AchievementPlatformId(tl_int32 index) { return index >= 0 && index < kAchievementCount ? index + 1 : -1; }

// Stat names count from 0 while platform ids count from 1: index 5 is "ACH_05" with platform id 6.
// Four letters, two digits and the terminator take 7 of the 8 bytes.
bool AchievementStatName(tl_int32 index, char (&out)[8]) {
  if (index < 0 || index >= kAchievementCount) return false;
  std::snprintf(out, sizeof out, "ACH_%02d", static_cast<int>(index));
  return true;
}

// Ignores the case of ASCII letters: "ab" and "AB" both give 65 * 31 + 66 = 2081. Longer names
// wrap modulo 2^32. A null or empty name gives 0, and 0xFFFFFFFF is folded into 0 as well;
// AllowImportFor refuses 0 as no name.
tl_uint32 OnlineNameHash(const tl_uint16* name) {
  tl_uint32 h = 0;
  for (const tl_uint16* c = name; c && *c; ++c) {
    const tl_uint16 upper = (*c >= u'a' && *c <= u'z') ? static_cast<tl_uint16>(*c - 32) : *c;
    h = h * 31u + upper;
  }
  return h == 0xFFFFFFFFu ? 0 : h;
}

ZarnTrophyMan_forWIN32::ZarnTrophyMan_forWIN32(DbgMenuItemNode* debugRoot) {
  lock_.Create();
  if (g_trophySteamUp.load() && SteamUserStats()) SteamUserStats()->RequestCurrentStats();
  BuildDebugPage(debugRoot);
}

void ZarnTrophyMan_forWIN32::BuildDebugPage(DbgMenuItemNode* root) {
  if (!root) return;
  DbgMenuItemNode* page = AddDbgMenuStaticLabelNode(root, u"TROPHY MAN");
  if (!page) return;
  // Update also tests this pointer: without a page the details are never made, and GetDetail and
  // CountAchievedDetails answer false and 0.
  debugPage_ = page;
  using Line = DbgMenuEzCbItem<ZarnTrophyMan_forWIN32>;
  DbgMenuAddOwned(page, new Line(this, &UpdateStatusLine, &DrawStatusLine, 0));
  DbgMenuAddOwned(page, new Line(this, nullptr, &DrawUnlockNum, 0));
  DbgMenuAddOwned(page, new Line(this, nullptr, &DrawUnlockRate, 0));
}

void ZarnTrophyMan_forWIN32::CycleStatus(tl_int32 step) {
  // The second modulo keeps a step below zero in range: from 0 with step -1, -1 % 7 is -1, plus 7
  // is 6, the last status.
  status_ = static_cast<AchievementStatus>(((status_ + step) % 7 + 7) % 7);
}

bool ZarnTrophyMan_forWIN32::GetDetail(tl_int32 index, Detail& out) {
  if (index < 0 || index >= kAchievementCount) return false;
  // The worker rewrites the details in DoRefresh, so they are copied out under the lock.
  TLScopedLock hold(lock_);
  if (!detailsMade_) return false;
  out = details_[index];
  return true;
}

tl_int32 ZarnTrophyMan_forWIN32::CountAchievedDetails() {
  TLScopedLock hold(lock_);
  tl_int32 n = 0;
  for (tl_int32 i = 0; detailsMade_ && i < kAchievementCount; ++i) n += details_[i].achieved ? 1 : 0;
  return n;
}

// The order matters: the stop flag makes the worker skip queued work, the quit message ends its
// loop, and only once the thread is gone are the entries freed, because a message being handled
// still points at one.
ZarnTrophyMan_forWIN32::~ZarnTrophyMan_forWIN32() {
  {
    TLScopedLock hold(lock_);
    stop_ = 1;
  }
  if (thread_) {
    // Messages queued before the quit are skipped by the stop flag; the wait ends with
    // the loop.
    if (Post(TLKR::TLNewThreadMessage<TLKR::TLThreadMessage>(kQuit))) thread_->Wait(-1);
    else thread_->Terminate();
    TLDelete(thread_);
    thread_ = nullptr;
  }
  while (head_) {
    UnlockEntry* next = head_->next;
    TLDelete(head_);
    head_ = next;
  }
  // The page's lines hold a pointer to this manager, so they must go with it.
  DbgMenuRemoveOwned(debugPage_);
}

// Takes over the message in every case: it is handed to the thread, or destroyed when there is
// none. True means posted, not handled.
bool ZarnTrophyMan_forWIN32::Post(TLKR::TLThreadMessage* message) {
  if (!message || !thread_) {
    if (message) message->DestroyAndFree();
    return false;
  }
  thread_->PostMessage(message);
  return true;
}

bool ZarnTrophyMan_forWIN32::Stopped() {
  TLScopedLock hold(lock_);
  return stop_ != 0;
}

// True means the request was queued, not that the achievement is unlocked. The links of the list
// are walked and changed here, in Update and in CountQueued without the lock, so these must all be
// called from one thread; the worker only touches the entry its message carries.
bool ZarnTrophyMan_forWIN32::RequestUnlock(tl_int32 index) {
  if (!thread_) {
    TLTrace("ZarnTrophyMan: achievement %d requested before the worker runs; dropped\n", index);
    return false;
  }
  if (SignInStatus == 0 || GetUserLinks().HasSignedOutThisRun()) {
    TLTrace("ZarnTrophyMan: achievement %d requested without a signed-in user; dropped\n", index);
    return false;
  }
  // Points at the link to fill, so an empty list needs no special case: it starts at head_ and
  // ends at the last entry's next. The same walk refuses an index that is still waiting.
  UnlockEntry** tail = &head_;
  for (UnlockEntry* e = head_; e; e = e->next) {
    if (e->index == index && !e->done) return false;
    tail = &e->next;
  }
  UnlockEntry* entry = new (16, TLGetDefaultHeap()) UnlockEntry;
  if (!entry) return false;
  entry->index = index;
  entry->platformId = AchievementPlatformId(index);
  // The message is made before the entry is linked, so a failure here frees the entry and leaves
  // the list as it was.
  auto* message = TLKR::TLNewThreadMessage<TLThreadMessage_For_Exec_UnlockTrophy>(static_cast<tl_int32>(kUnlock), entry);
  if (!message) {
    TLDelete(entry);
    return false;
  }
  *tail = entry;
  return Post(message);
}

// Calling it again is harmless: a running worker is kept and no second import is posted. The
// import is the first message queued, so it comes ahead of any unlock. It does nothing unless
// mirroring is allowed by the time it is handled.
bool ZarnTrophyMan_forWIN32::StartAsyncUpdateThread() {
  if (thread_) return true;
  thread_ = new (16, TLGetDefaultHeap())
      TLKR::TLThread(this, kStackSize, 3, "ZarnTrophyMan_forWIN32::AsyncUpdateThread", 0);
  if (!thread_) return false;
  thread_->Start();
  Post(TLKR::TLNewThreadMessage<TLKR::TLThreadMessage>(kImport));
  return true;
}

void ZarnTrophyMan_forWIN32::RequestImport() {
  if (thread_) Post(TLKR::TLNewThreadMessage<TLKR::TLThreadMessage>(kImport));
}

// Needs no manager. The permission is withdrawn first, so a refused name leaves mirroring off even
// if an earlier name had allowed it.
bool ZarnTrophyMan_forWIN32::AllowImportFor(const tl_uint16* name) {
  g_trophyImportAllowed.store(false);
  const tl_uint32 hash = OnlineNameHash(name);
  if (hash == 0 || !g_trophySteamUp.load() || !SteamUserStats()) return false;
  // The stat is a signed integer, so a hash of 0x80000000 or more is stored as a negative number
  // with the same bits. Setting it is local; a later StoreStats, such as the one ending DoImport,
  // sends it.
  SteamUserStats()->SetStat("importedGfWL", static_cast<int32>(hash));
  g_trophyImportAllowed.store(true);
  return true;
}

bool ZarnTrophyMan_forWIN32::ImportOnlineName(const tl_uint16* name) {
  if (!AllowImportFor(name)) return false;
  RequestImport();
  return true;
}

// Each of the first three calls performs one setup step and returns, so finished entries are
// removed from the fourth call on.
void ZarnTrophyMan_forWIN32::Update() {
  switch (step_) {
    case 0:
      status_ = kAchievementInstall;
      step_ = 1;
      return;
    case 1:
      // Decided once: the worker must have been started before the second Update for the status to
      // become success.
      status_ = thread_ ? kAchievementSuccess : kAchievementFailUnknown;
      step_ = 2;
      return;
    case 2:
      total_ = static_cast<tl_float32>(kAchievementCount);
      if (debugPage_) {
        {
          // The flag is set in the same locked block as the records, so the worker never sees
          // details that are only partly reset.
          TLScopedLock hold(lock_);
          for (tl_int32 i = 0; i < kAchievementCount; ++i) {
            details_[i] = Detail{};
            details_[i].index = i;
            details_[i].platformId = AchievementPlatformId(i);
          }
          detailsMade_ = true;
        }
        for (tl_int32 i = 0; i < kAchievementCount; ++i) {
          DbgMenuAddOwned(debugPage_,
                          new DbgMenuEzCbItem<ZarnTrophyMan_forWIN32>(this, &UpdateAchievementLine, &DrawAchievementLine, i));
        }
        // Must follow detailsMade_, since DoRefresh returns at once while it is false.
        Post(TLKR::TLNewThreadMessage<TLKR::TLThreadMessage>(kRefresh));
      }
      step_ = 3;
      return;
    default:
      break;
  }
  {
    // Copying processed into done under the lock lets the removal below run without it. An entry
    // the worker finishes after this block waits for the next Update.
    TLScopedLock hold(lock_);
    for (UnlockEntry* e = head_; e; e = e->next) {
      if (e->processed) e->done = 1;
    }
  }
  // Holding the address of the link rather than the previous entry removes the first entry and a
  // middle one the same way. After a removal the link already points at the next entry, so it does
  // not advance.
  UnlockEntry** link = &head_;
  while (*link) {
    UnlockEntry* e = *link;
    if (e->done) {
      *link = e->next;
      TLDelete(e);
    } else {
      link = &e->next;
    }
  }
}

// Relies on the order of the statuses: those before install give 0, those after it give 1. The
// failure statuses therefore also read 1, which means ended, not succeeded.
tl_float32 ZarnTrophyMan_forWIN32::GetProgress() const {
  if (status_ < kAchievementInstall) return 0.0f;
  if (status_ == kAchievementInstall) return progress_;
  return 1.0f;
}

tl_int32 ZarnTrophyMan_forWIN32::CountQueued() const {
  tl_int32 n = 0;
  for (const UnlockEntry* e = head_; e; e = e->next) ++n;
  return n;
}

// Clears the Steam side only and does not ask for the import permission; the XUser records stay as
// they are.
void ZarnTrophyMan_forWIN32::ResetAllAchievements() {
  ISteamUserStats* stats = SteamUserStats();
  if (!stats) return;
  for (tl_int32 i = 0; i < kAchievementCount; ++i) {
    char name[8];
    if (AchievementStatName(i, name)) stats->ClearAchievement(name);
  }
}

// Receive waits for a message, so the thread sleeps while idle. After a stop, queued messages are
// still taken and finished but their work is skipped, until the quit message ends the loop.
void ZarnTrophyMan_forWIN32::Run(TLKR::TLThreadMessageQueue* queue) {
  bool running = true;
  while (running) {
    TLKR::TLThreadMessage* message = queue->Receive(true);
    if (!message) continue;
    const tl_int32 id = message->GetId();
    const bool stopped = Stopped();
    if (id == kQuit) {
      running = false;
    } else if (!stopped && id == kImport) {
      DoImport();
    } else if (!stopped && id == kUnlock) {
      // The cast holds because RequestUnlock is the one place that posts kUnlock, and it does so
      // with this message type.
      DoUnlock(static_cast<TLThreadMessage_For_Exec_UnlockTrophy*>(message)->entry);
    } else if (!stopped && id == kRefresh) {
      DoRefresh();
    }
    queue->Finish(message);
  }
}

// Copies the XUser state over the Steam state in both directions: an achievement not achieved
// there is cleared in Steam. Records are read one by one so that a stop can end the loop between
// two reads.
void ZarnTrophyMan_forWIN32::DoImport() {
  if (!SteamMirrors()) return;
  const tl_int32 user = FirstUserInt("User.UserIndex", 0);
  ISteamUserStats* stats = SteamUserStats();
  for (tl_int32 i = 0; i < kAchievementCount && !Stopped(); ++i) {
    XACHIEVEMENT_DETAILS record{};
    DWORD returned = 0;
    // A record that cannot be read is skipped, which leaves its Steam achievement unchanged rather
    // than cleared.
    if (XUserEnumerateAchievements(static_cast<DWORD>(user), static_cast<DWORD>(i), 1, &record, &returned) != 0 ||
        returned != 1) {
      continue;
    }
    char name[8];
    // The name comes from the record's own id, not from its position in the enumeration: id 7
    // gives index 6 and "ACH_06".
    if (!AchievementStatName(IndexOfPlatformId(record.dwId), name)) continue;
    if (record.dwFlags & XACHIEVEMENT_DETAILS_ACHIEVED) stats->SetAchievement(name);
    else stats->ClearAchievement(name);
  }
  stats->StoreStats();
}

void ZarnTrophyMan_forWIN32::DoUnlock(UnlockEntry* entry) {
  char name[8];
  if (SteamMirrors() && AchievementStatName(entry->index, name)) {
    SteamUserStats()->SetAchievement(name);
    SteamUserStats()->StoreStats();
  }
  const tl_int32 user = FirstUserInt("User.UserIndex", 0);
  const XUSER_ACHIEVEMENT write = {static_cast<DWORD>(user), static_cast<DWORD>(entry->platformId)};
  XUserWriteAchievements(1, &write, nullptr);
  XACHIEVEMENT_DETAILS all[kAchievementCount] = {};
  DWORD returned = 0;
  if (XUserEnumerateAchievements(static_cast<DWORD>(user), 0, kAchievementCount, all, &returned) == 0) {
    // Index 0 is the achievement for having all the others. It is written only when the full list
    // came back, each other one is achieved and it is not yet achieved itself. A shorter list
    // proves nothing about the records left out, so it never triggers the write.
    bool othersDone = true;
    bool firstDone = false;
    for (DWORD k = 0; k < returned; ++k) {
      const tl_int32 index = IndexOfPlatformId(all[k].dwId);
      const bool achieved = (all[k].dwFlags & XACHIEVEMENT_DETAILS_ACHIEVED) != 0;
      if (index == 0) firstDone = achieved;
      else if (index > 0 && !achieved) othersDone = false;
    }
    if (returned == static_cast<DWORD>(kAchievementCount) && othersDone && !firstDone) {
      const XUSER_ACHIEVEMENT first = {static_cast<DWORD>(user), static_cast<DWORD>(AchievementPlatformId(0))};
      XUserWriteAchievements(1, &first, nullptr);
      if (SteamMirrors()) {
        SteamUserStats()->SetAchievement("ACH_00");
        SteamUserStats()->StoreStats();
      }
    }
  }
  {
    TLScopedLock hold(lock_);
    // This must be the worker's last use of the entry, because from here on Update may free it.
    entry->processed = 1;
  }
  DoRefresh();
}

void ZarnTrophyMan_forWIN32::DoRefresh() {
  {
    TLScopedLock hold(lock_);
    if (!detailsMade_) return;
  }
  const tl_int32 user = FirstUserInt("User.UserIndex", 0);
  for (tl_int32 i = 0; i < kAchievementCount; ++i) {
    XACHIEVEMENT_DETAILS record{};
    DWORD returned = 0;
    const bool read = XUserEnumerateAchievements(static_cast<DWORD>(user), static_cast<DWORD>(i), 1, &record, &returned) == 0 &&
                      returned == 1;
    // Taken per record and after the read, so the debug page is not held up while the platform
    // answers. The stop flag is read directly because the lock is already held; a failed read
    // keeps the record's old values.
    TLScopedLock hold(lock_);
    if (stop_) return;
    if (!read) continue;
    details_[i].achieved = (record.dwFlags & XACHIEVEMENT_DETAILS_ACHIEVED) ? 1 : 0;
    details_[i].type = static_cast<tl_uint8>(record.dwFlags & 7u);
  }
}

ZarnTrophyManImp* ZarnTrophyManImp::GetInstance() { return g_trophyInstance; }

bool ZarnTrophyManImp::ImportOnlineName(const tl_uint16* name) {
  ZarnTrophyMan_forWIN32* platform = g_trophyInstance ? g_trophyInstance->platform_ : nullptr;
  // Without a platform object there is no worker to post to, so only the name is stored and
  // mirroring allowed. The import posted when a worker starts later then picks it up.
  return platform ? platform->ImportOnlineName(name) : ZarnTrophyMan_forWIN32::AllowImportFor(name);
}

ZarnTrophyManImp::ZarnTrophyManImp(bool withPlatform, DbgMenuItemNode* debugRoot) {
  if (withPlatform) platform_ = new (16, TLGetDefaultHeap()) ZarnTrophyMan_forWIN32(debugRoot);
  if (!g_trophyInstance) g_trophyInstance = this;
}

// Deleting the platform object waits for its worker, so this can block until the message in hand
// is finished.
ZarnTrophyManImp::~ZarnTrophyManImp() {
  TLDelete(platform_);
  platform_ = nullptr;
  if (g_trophyInstance == this) g_trophyInstance = nullptr;
}

}  // namespace NS_ZARN
