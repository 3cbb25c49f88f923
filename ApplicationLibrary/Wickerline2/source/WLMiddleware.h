// The middleware's public entry points: starting and stopping its threads, the session
// and event manager interfaces, the sign-in and link state, and the calls that ask the
// online platform directly about the user and other players.
#pragma once

#include "ApplicationLibrary/Wickerline2/source/matching/EventManager.h"
#include "ApplicationLibrary/Wickerline2/source/matching/SessionManager.h"

class TLDateTime;

namespace TLWL {

// Starts "Wickerline Main" in live mode (live false is a fatal error: system link is not
// supported); false when it could not start, with everything undone.
bool WLStartMainThread(bool live, bool ignored);
// Lets queued requests finish, waits for idle sessions, stops the main thread and posts
// event 1; nothing when it is not running.
void WLStopMainThread();
WLSessionManager* WLGetSessionManager();
WLRefHandle& WLGetLocalPlayer(WLRefHandle& out);
bool WLStartSurveillance();
void WLStopSurveillance();
void WLSetInviteTitle(const TLString& text);
void WLSetInviteText(const TLString& text);
void WLSetInviteButtons(const TLString& accept, const TLString& decline);
bool WLIsLinkUp();
// True: the platform's sign-in panel (event 4 with its answer); false: event 4 (true, 0).
bool WLShowSignInPanel(bool show);
bool WLIsSignedIn();
bool WLGetSecondSignInFlag();
tl_int32 WLGetConnectionState();

// Platform calls on the calling thread.
bool WLShowPlayerInfo(const WLRefHandle& member);
// userIndex below 0: the signed-in user.
bool WLIsFriend(tl_int32 userIndex, const WLRefHandle& member);
// The current UTC time; false (the output untouched) while not signed in.
bool WLGetNow(TLDateTime* now);
bool WLGetUserXuid(tl_uint64* id);
// The listed player data of a player met through the platform: its 8-byte online id and
// the 60-byte session information of the session it was met in (equal player data is
// shared). An empty handle for a missing or wrongly sized record, or while the session
// layer has registered no live player data.
WLRefHandle WLMakePlayerHandle(const void* onlineId, const void* sessionInformation, tl_uint32 size);
// Privileges 0 (user content), 1 (trading) and 2 (communication) from the preferences of
// the first registered user; true unless stored false. Any other number: false.
bool WLHasPrivilege(tl_int32 privilege, const WLRefHandle& member);
bool WLIsCommunicationBlocked(const WLRefHandle& member);

}  // namespace TLWL
