/*
 * Forwards the public calls to the session, player data, surveillance and event managers, and asks
 * the platform directly about the user, friends and privileges. The managers are fetched on each
 * call, so no state is kept here. Calls about another player first turn the handle into a 64-bit
 * online id, where 0 stands for no id and ends the call early. Functions with an output parameter
 * leave it untouched when they fail.
 */
#include "ApplicationLibrary/Wickerline2/source/WLMiddleware.h"

#include <cstring>

#include "ApplicationLibrary/Wickerline2/source/playerdata/PlayerDataManager.h"
#include "ApplicationLibrary/Wickerline2/source/surveillance/Surveillance.h"
#include "ClassLibrary/Core/System/TLDateTime.h"
#include "ClassLibrary/Core/System/TLTrace.h"
#include "ClassLibrary/Extended/UserPreference/TLRegistry.h"
#include "Platform/Live/XLive.h"
#include "Platform/Win32/Win32Time.h"

namespace {

// The member's 64-bit online id; 0 when it has none.
tl_uint64 OnlineIdOf(const TLWL::WLRefHandle& member) {
  // The eight raw bytes are copied in memory order with no byte swap, to match the in-memory id
  // that the platform calls take. A null id and a failed WriteRaw both give 0.
  TLWL::WLOnlineIdDataRef id = member.GetOnlineIdData();
  tl_uint8 raw[8] = {};
  if (id.IsNull() || !id.WriteRaw(raw, sizeof raw)) return 0;
  tl_uint64 value = 0;
  std::memcpy(&value, raw, sizeof value);
  return value;
}

DWORD SignedInUser() { return static_cast<DWORD>(TLWLD::GetUserIndex()); }

}  // namespace

bool TLWL::WLStartMainThread(bool live, bool ignored) { return TLWLD::StartMainThread(live, ignored); }
void TLWL::WLStopMainThread() { TLWLD::StopMainThread(); }
TLWL::WLSessionManager* TLWL::WLGetSessionManager() { return TLWLD::GetSessionManager(); }

TLWL::WLRefHandle& TLWL::WLGetLocalPlayer(WLRefHandle& out) {
  TLWLD::GetPlayerDataManager()->GetLocalPlayerData(out);
  return out;
}

bool TLWL::WLStartSurveillance() { return TLWLD::StartSurveillance(); }
void TLWL::WLStopSurveillance() { TLWLD::StopSurveillance(); }
void TLWL::WLSetInviteTitle(const TLString& text) { TLWLD::GetSurveillance()->SetInviteTitle(text); }
void TLWL::WLSetInviteText(const TLString& text) { TLWLD::GetSurveillance()->SetInviteText(text); }
void TLWL::WLSetInviteButtons(const TLString& accept, const TLString& decline) {
  TLWLD::GetSurveillance()->SetInviteButtons(accept, decline);
}
bool TLWL::WLIsLinkUp() { return TLWLD::GetSurveillance()->IsLinkUp(); }

bool TLWL::WLShowSignInPanel(bool show) {
  if (show) return TLWLD::GetSurveillance()->ShowSignInPanel();
  // Hiding makes no platform call: it just posts the answer event with result true and tag 0.
  TLWLD::GetEventManager()->Post(WLEvent(4, true, tl_uint32(0)));
  return true;
}

bool TLWL::WLIsSignedIn() { return TLWLD::GetSurveillance()->IsSignedIn(); }
bool TLWL::WLGetSecondSignInFlag() { return TLWLD::GetSurveillance()->GetSecondSignInFlag(); }
tl_int32 TLWL::WLGetConnectionState() { return TLWLD::GetSurveillance()->GetConnectionState(); }

// ---- platform calls ----

bool TLWL::WLShowPlayerInfo(const WLRefHandle& member) {
  const tl_uint64 id = OnlineIdOf(member);
  // The platform functions used here return 0 for success, hence the comparison.
  return id != 0 && XShowGamerCardUI(SignedInUser(), id) == 0;
}

bool TLWL::WLIsFriend(tl_int32 userIndex, const WLRefHandle& member) {
  const XUID id = OnlineIdOf(member);
  if (id == 0) return false;
  // A negative index must be replaced before the cast, since -1 would become 4294967295 as a
  // DWORD.
  const DWORD user = userIndex < 0 ? SignedInUser() : static_cast<DWORD>(userIndex);
  BOOL isFriend = FALSE;
  // Passing no overlapped structure makes the call finish before it returns, so isFriend is valid
  // when the second operand reads it.
  return XUserAreUsersFriends(user, &id, 1, &isFriend, nullptr) == 0 && isFriend;
}

bool TLWL::WLGetNow(TLDateTime* now) {
  if (!now || !WLIsSignedIn()) return false;
  SYSTEMTIME time;
  GetSystemTime(&time);
  FILETIME file;
  // The converted FILETIME is not used afterwards; the conversion serves as a check on the time
  // fields.
  if (!SystemTimeToFileTime(&time, &file)) return false;
  TLDateTime value;
  value.Set(time.wYear, time.wMonth, time.wDay, time.wDayOfWeek, time.wHour, time.wMinute, time.wSecond,
            time.wMilliseconds, true, false);
  *now = value;
  return true;
}

bool TLWL::WLGetUserXuid(tl_uint64* id) {
  if (!id) return false;
  XUSER_SIGNIN_INFO info;
  // Asks for the online id only. A user without one may still give a successful call with id 0, so
  // zero is refused as well.
  if (XUserGetSigninInfo(SignedInUser(), XUSER_GET_SIGNIN_INFO_ONLINE_XUID_ONLY, &info) != 0 || info.xuid == 0) {
    return false;
  }
  *id = info.xuid;
  return true;
}

TLWL::WLRefHandle TLWL::WLMakePlayerHandle(const void* onlineId, const void* sessionInformation, tl_uint32 size) {
  WLRefHandle handle;
  if (!onlineId || !sessionInformation) return handle;
  if (size != TLWLD::LivePlayerDataDescription::kSessionInformationSize) {
    TLTraceUnchecked("Wickerline2: a session information record of %u bytes is refused.\n",
                     static_cast<unsigned>(size));
    return handle;
  }
  // Checked before anything is created, so this early return has nothing to release.
  if (!TLWLD::GetLivePlayerDataClass()) return handle;
  TLWLD::PlayerDataManager* manager = TLWLD::GetPlayerDataManager();
  TLWLD::OnlineIDData* id = manager->CreateOnlineIdData(static_cast<const tl_uint8*>(onlineId), 8);
  if (!id) return handle;
  {
    // The description is built on the raw id pointer, so its scope closes before the id is
    // released below.
    const TLWLD::LivePlayerDataDescription description(id, sessionInformation);
    manager->FindOrCreate(handle, description);
  }
  // Pairs with CreateOnlineIdData and runs whether or not the lookup filled the handle.
  manager->ReleaseOnlineIdData(id);
  return handle;
}

bool TLWL::WLHasPrivilege(tl_int32 privilege, const WLRefHandle& member) {
  const char* key;
  switch (privilege) {
    case 0:
      // The stored values are keyed by this spelling.
      key = WLIsFriend(-1, member) ? "User.Privilege.UserCreatedContentFriendsOny" : "User.Privilege.UserCreatedContent";
      break;
    case 1:
      key = "User.Privilege.TradeContents";
      break;
    case 2:
      key = WLIsFriend(-1, member) ? "User.Privilege.CommunicationsFriendsOnly" : "User.Privilege.Communications";
      break;
    default:
      return false;
  }
  TLUP::TLRegistry* registry = TLWLD::GetCurrentUserRegistry();
  // Starts as true, so a missing registry, or a key for which GetBool writes nothing, counts as
  // held.
  bool held = true;
  if (registry) registry->GetBool(key, &held);
  return held;
}

bool TLWL::WLIsCommunicationBlocked(const WLRefHandle& member) {
  const XUID id = OnlineIdOf(member);
  if (id == 0) return false;
  BOOL muted = FALSE;
  if (XUserMuteListQuery(0, id, &muted) == 0 && muted) return true;
  // Reached when the player is not muted or the mute query failed; the communication privilege
  // then decides. A member without an online id has already been answered with false.
  return !WLHasPrivilege(2, member);
}
