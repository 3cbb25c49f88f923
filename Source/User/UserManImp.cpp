/*
 * Keeps the preference service's user list, the global sign-in status and the "User.Presence"
 * value in step with one active user. SetActiveUser reads the status once when the user changes;
 * later changes arrive through the listener, which passes them to OnSignInNotice on the registered
 * manager. UpdatePresence counts down two timers and writes the presence from the flag that
 * SetPlaying raises. The network side is reached through replaceable links, with a base object
 * standing in while none are set.
 */
#include "Source/User/UserManImp.h"

#include "ClassLibrary/Extended/UserPreference/TLRegistry.h"
#include "ClassLibrary/Extended/UserPreference/TLUserPreferenceService.h"
#include "Source/DbgMenu/DbgMenuDraw.h"
#include "Source/DbgMenu/DbgMenuItem.h"

namespace NS_ZARN {

tl_int32 SignInStatus = 0;
tl_uint8 SignInChangedFlag = 0;

namespace {
UserLinks g_baseLinks;
UserLinks* g_links = nullptr;
UserManImp* g_userInstance = nullptr;

void DrawActiveUser(UserManImp* users, DbgMenuDraw& draw, tl_int32) {
  draw.PrintLineF(u"ActiveUser:%d", static_cast<int>(users->activeUserIndex));
}
void DrawPlaying(UserManImp* users, DbgMenuDraw& draw, tl_int32) {
  draw.PrintLineF(u"isPlaying:%d update:%0.2f reset:%0.2f<リッチプレゼンス", static_cast<int>(users->playing),
                  static_cast<double>(users->updateTimer), static_cast<double>(users->playingTimer));
}
}  // namespace

UserLinks& GetUserLinks() { return g_links ? *g_links : g_baseLinks; }
void SetUserLinks(UserLinks* links) { g_links = links; }

UserManImp* UserManImp::GetInstance() { return g_userInstance; }

// The keys must be created before SetActiveUser(0), which reads the first of them. The index
// starts at -1, so 0 counts as a change and is not skipped.
UserManImp::UserManImp(DbgMenuItemNode* debugRoot) {
  TLUP::TLUserPreferenceService* service = TLUP::TLUserPreferenceService::GetInstance();
  for (TLUP::TLUserKey& key : userKeys) service->CreateUser(&key);
  SetActiveUser(0);
  // Only the first manager registers itself. A later one works on its own but does not receive the
  // listener's notices, and its destructor leaves the registration alone.
  if (!g_userInstance) g_userInstance = this;
  if ((debugPage = AddDbgMenuStaticLabelNode(debugRoot, u"USER MAN"))) {
    DbgMenuAddOwned(debugPage, new DbgMenuEzCbItem<UserManImp>(this, nullptr, &DrawActiveUser, 0));
    DbgMenuAddOwned(debugPage, new DbgMenuEzCbItem<UserManImp>(this, nullptr, &DrawPlaying, 0));
  }
}

UserManImp::~UserManImp() {
  DbgMenuRemoveOwned(debugPage);
  if (g_userInstance == this) g_userInstance = nullptr;
}

void UserManImp::SetActiveUser(tl_int32 index) {
  if (index == activeUserIndex) return;
  activeUserIndex = index;
  TLUP::TLUserPreferenceService* service = TLUP::TLUserPreferenceService::GetInstance();
  service->ClearUsers();
  // An index outside the slots gives the invalid key, so the service's list stays empty after
  // ClearUsers.
  const TLUP::TLUserKey key = index >= 0 && index < TLUP::kUserSlotCount ? userKeys[index] : TLUP::TLUserKey::Invalid();
  if (!key.IsValid()) return;
  service->AddUser(key);
  if (TLUP::TLRegistry* registry = service->FindRegistry(key)) {
    tl_int32 status = 0;
    if (!registry->GetInt("User.SigninStatus", &status)) status = 0;
    SignInStatus = status;
  }
}

void UserManImp::UpdatePresence(tl_float32 dt) {
  // SetPlaying reloads this timer to 5 seconds, so the flag drops only after more than 5 seconds
  // without such a call. This runs before the write below, so a flag that expires this frame is
  // already written as 0.
  playingTimer -= dt;
  if (playingTimer < 0.0f) {
    playingTimer = 0.0f;
    playing = 0;
  }
  updateTimer -= dt;
  if (updateTimer >= 0.0f) return;
  // The timer restarts from the full interval and drops the overshoot: at 0.01 with a dt of 0.03
  // it reaches -0.02, writes, and goes back to 5.0, not 4.98.
  updateTimer = updateInterval;
  TLUP::TLUserKey key;
  GetActiveUserKey(key);
  if (TLUP::TLRegistry* registry = TLUP::TLUserPreferenceService::GetInstance()->FindRegistry(key)) {
    const tl_int32 presence = playing ? 1 : 0;
    registry->Set("User.Presence", TLUP::kRegistryInt32, &presence, sizeof presence);
  }
}

void UserManImp::OnSignInNotice(TLUP::TLUserKey key, tl_int32 status) {
  // The range test must come first, because the index is -1 while no user is active and would read
  // outside userKeys.
  if (activeUserIndex < 0 || activeUserIndex >= TLUP::kUserSlotCount || key != userKeys[activeUserIndex]) return;
  if (status == SignInStatus) return;
  SignInStatus = status;
  SignInChangedFlag = 1;
  // Only status 1 counts as signed in; a change from 1 to 2 tells the links false.
  GetUserLinks().SetNetworkSignedIn(status == 1);
}

TLUP::TLUserKey& UserManImp::GetActiveUserKey(TLUP::TLUserKey& out) const {
  // The active index is one this manager set (-1 or a slot); a negative one reads user 0.
  const tl_int32 index = activeUserIndex < 0 ? 0 : activeUserIndex;
  out = index < TLUP::kUserSlotCount ? userKeys[index] : TLUP::TLUserKey::Invalid();
  return out;
}

ZarnSignInOutNotifyListener* ZarnSignInOutNotifyListener::GetInstance() {
  static ZarnSignInOutNotifyListener listener;
  return &listener;
}

void ZarnSignInOutNotifyListener::OnSigninStateChanged(TLUP::TLUserKey key, tl_uint32 state) {
  if (UserManImp* manager = UserManImp::GetInstance()) manager->OnSignInNotice(key, static_cast<tl_int32>(state));
}

}  // namespace NS_ZARN
