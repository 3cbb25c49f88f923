// The online platform's user, profile and notification calls, served locally.
//
// Four user slots. At start slot 0 holds the user of the process, signed in locally
// under the operating system's user name, with no online privileges; the other slots
// are empty. Profile settings are kept in a file per user under the local application
// data folder ($XDG_DATA_HOME, else ~/.local/share), in "Gloamward/Live". Sign-in
// changes and profile writes are queued as notifications (ids 10 and 14, parameter:
// the mask of the slots concerned) for every listener of the system area.
#pragma once

#include "Platform/Win32/Win32Base.h"
#include "Platform/Win32/Win32File.h"  // ERROR_IO_PENDING, ERROR_IO_INCOMPLETE

typedef std::uint64_t XUID;
typedef std::uint64_t ULONGLONG;
typedef std::uintptr_t ULONG_PTR;

constexpr DWORD XUSER_MAX_COUNT = 4;
constexpr DWORD XUSER_NAME_SIZE = 16;
constexpr DWORD ERROR_NO_SUCH_USER = 1317;
constexpr DWORD ERROR_NOT_LOGGED_ON = 1245;
constexpr DWORD ERROR_FUNCTION_FAILED = 1627;

enum XUSER_SIGNIN_STATE : DWORD {
  eXUserSigninState_NotSignedIn = 0,
  eXUserSigninState_SignedInLocally = 1,
  eXUserSigninState_SignedInToLive = 2,
};

// XUserGetSigninInfo flag: only the online id (0 for a user who is not online).
constexpr DWORD XUSER_GET_SIGNIN_INFO_ONLINE_XUID_ONLY = 1;

struct XUSER_SIGNIN_INFO {
  XUID xuid;
  DWORD dwInfoFlags;
  XUSER_SIGNIN_STATE UserSigninState;
  DWORD dwGuestNumber;
  DWORD dwSponsorUserIndex;
  char szUserName[XUSER_NAME_SIZE];
};

// Notification areas and ids. Bits 25-30 of an id give its area: a listener hears the
// ids of the areas in its mask.
constexpr ULONGLONG XNOTIFY_SYSTEM = 1;
constexpr ULONGLONG XNOTIFY_LIVE = 2;
constexpr ULONGLONG XNotifyAreaOf(DWORD id) { return ULONGLONG(1) << ((id >> 25) & 0x3F); }
constexpr DWORD XN_SYS_SIGNINCHANGED = 10;
constexpr DWORD XN_SYS_PROFILESETTINGCHANGED = 14;
// Online area: connection status (parameter: the status code), an accepted invitation
// (parameter: the user index) and the link state (parameter non-zero: up).
constexpr DWORD XN_LIVE_CONNECTIONCHANGED = 0x02000001;
constexpr DWORD XN_LIVE_INVITE_ACCEPTED = 0x02000002;
constexpr DWORD XN_LIVE_LINK_STATE_CHANGED = 0x02000003;

// Profile setting ids carry their data type in bits 28-31 and their largest size in
// bits 16-27.
enum XUSER_DATA_TYPE_CODE : std::uint8_t {
  XUSER_DATA_TYPE_CONTEXT = 0,
  XUSER_DATA_TYPE_INT32 = 1,
  XUSER_DATA_TYPE_INT64 = 2,
  XUSER_DATA_TYPE_DOUBLE = 3,
  XUSER_DATA_TYPE_UNICODE = 4,
  XUSER_DATA_TYPE_FLOAT = 5,
  XUSER_DATA_TYPE_BINARY = 6,
  XUSER_DATA_TYPE_DATETIME = 7,
  XUSER_DATA_TYPE_NULL = 0xFF,
};
constexpr std::uint8_t XPROFILE_SETTING_TYPE(DWORD id) { return static_cast<std::uint8_t>(id >> 28); }
constexpr DWORD XPROFILE_SETTING_MAX_SIZE(DWORD id) { return (id >> 16) & 0xFFF; }

// Where a setting's value came from.
enum XUSER_PROFILE_SOURCE : DWORD {
  XSOURCE_NO_VALUE = 0,
  XSOURCE_DEFAULT = 1,
  XSOURCE_TITLE = 2,
  XSOURCE_PERMISSION_DENIED = 3,
};

struct XUSER_DATA {
  std::uint8_t type;
  union {
    LONG nData;
    LONGLONG i64Data;
    double dblData;
    float fData;
    struct {
      DWORD cbData;
      std::uint8_t* pbData;
    } binary;
    struct {
      DWORD cbData;
      WCHAR* pwszData;
    } string;
  };
};

struct XUSER_PROFILE_SETTING {
  XUSER_PROFILE_SOURCE source;
  DWORD dwUserIndex;
  DWORD dwSettingId;
  XUSER_DATA data;
};

// A read fills this header, then the settings and their text and binary bytes behind it.
struct XUSER_READ_PROFILE_SETTING_RESULT {
  DWORD dwSettingsLen;
  XUSER_PROFILE_SETTING* pSettings;
};

struct XUSER_ACHIEVEMENT {
  DWORD dwUserIndex;
  DWORD dwAchievementId;
};

// Privileges are numbers (multiplayer sessions 254, communications 252 ...).
typedef DWORD XPRIVILEGE_TYPE;

XUSER_SIGNIN_STATE XUserGetSigninState(DWORD userIndex);
DWORD XUserGetSigninInfo(DWORD userIndex, DWORD flags, XUSER_SIGNIN_INFO* info);
DWORD XUserGetXUID(DWORD userIndex, XUID* xuid);
// The user name in the narrow native encoding (Shift-JIS), cut to fit with its zero.
DWORD XUserGetName(DWORD userIndex, char* name, DWORD size);
DWORD XUserCheckPrivilege(DWORD userIndex, XPRIVILEGE_TYPE privilege, BOOL* result);
DWORD XUserSetContext(DWORD userIndex, DWORD contextId, DWORD value);
// Records the achievements for the signed-in profiles (ids 1 to 41 are the title's).
DWORD XUserWriteAchievements(DWORD count, const XUSER_ACHIEVEMENT* achievements, void* overlapped);

// One achievement record of a user: its id and its flags (bit 17 achieved).
constexpr DWORD XACHIEVEMENT_DETAILS_ACHIEVED = 0x00020000;
constexpr DWORD XLIVE_LOCAL_ACHIEVEMENT_COUNT = 41;
struct XACHIEVEMENT_DETAILS {
  DWORD dwId;
  DWORD dwFlags;
};
// Up to count records from position start (ids start + 1 ...); *returned the number filled.
DWORD XUserEnumerateAchievements(DWORD userIndex, DWORD start, DWORD count, XACHIEVEMENT_DETAILS* details,
                                 DWORD* returned);
// With results null (or *resultsSize too small): *resultsSize becomes the bytes
// needed and the result is ERROR_INSUFFICIENT_BUFFER. A setting with no stored value
// comes back with source XSOURCE_NO_VALUE.
DWORD XUserReadProfileSettings(DWORD titleId, DWORD userIndex, DWORD settingCount, const DWORD* settingIds,
                               DWORD* resultsSize, XUSER_READ_PROFILE_SETTING_RESULT* results, void* overlapped);
// Stores the settings in the user's file and notifies XN_SYS_PROFILESETTINGCHANGED.
DWORD XUserWriteProfileSettings(DWORD userIndex, DWORD settingCount, const XUSER_PROFILE_SETTING* settings,
                                void* overlapped);

// The sign-in panel for the given number of panes. The local service has no panel to
// show: the request is counted and accepted (ERROR_SUCCESS for 1 to 4 panes), nothing
// opens and no sign-in changes.
DWORD XShowSigninUI(DWORD panes, DWORD flags);

HANDLE XNotifyCreateListener(ULONGLONG areas);
// Takes the listener's next notification (messageFilter 0: any id).
BOOL XNotifyGetNext(HANDLE listener, DWORD messageFilter, DWORD* id, ULONG_PTR* parameter);
BOOL XCloseHandle(HANDLE listener);
// A call of the library by ordinal that the local service does not offer: traced to the
// debug output and counted; nothing else happens (ERROR_SUCCESS).
DWORD XLiveCallOrdinal(DWORD ordinal, DWORD argument);

// The local service's own controls.
// Signs the profile of this name (UTF-16) into the slot locally; its id follows from
// the name. A profile already in the slot gives the slot up to it at once.
DWORD XLiveLocalSignIn(DWORD userIndex, const WCHAR* name);
DWORD XLiveLocalSignOut(DWORD userIndex);
// Reads a context value set by XUserSetContext.
BOOL XLiveLocalGetContext(DWORD userIndex, DWORD contextId, DWORD* value);
// Queues a notification of the system area for every listener.
void XLiveLocalNotify(DWORD id, ULONG_PTR parameter);
// The sign-in panel requests accepted since the last reset.
DWORD XLiveLocalCountSignInPanelRequests();
// The ordinal calls traced since the last reset.
DWORD XLiveLocalCountOrdinalCalls();
// Back to the start state: the process user in slot 0, no contexts, nothing queued for
// the listeners (which stay).
void XLiveLocalReset();

// ---- the middleware's calls ----

// The state of an asynchronous platform call: InternalLow is its status.
struct XOVERLAPPED {
  ULONG_PTR InternalLow;
  ULONG_PTR InternalHigh;
  ULONG_PTR InternalContext;
  HANDLE hEvent;
  void* pCompletionRoutine;
  std::uintptr_t dwCompletionContext;
  DWORD dwExtendedError;
};

struct MESSAGEBOX_RESULT {
  DWORD dwButtonPressed;
  std::uint16_t rgwPasscode[4];
};

// The title's network address: the local address, the online address and port, the
// network card address and the online key (36 bytes).
struct XNADDR {
  std::uint8_t ina[4];
  std::uint8_t inaOnline[4];
  std::uint16_t wPortOnline;
  std::uint8_t abEnet[6];
  std::uint8_t abOnline[20];
};
static_assert(sizeof(XNADDR) == 36);
constexpr DWORD XNET_GET_XNADDR_PENDING = 0;
constexpr DWORD XNET_GET_XNADDR_ETHERNET = 0x02;
constexpr DWORD XNET_GET_XNADDR_STATIC = 0x04;

// An accepted invitation (84 bytes); its last word tells whether it came from a game
// invitation.
struct XINVITE_INFO {
  std::uint8_t data[80];
  DWORD fFromGameInvite;
};
static_assert(sizeof(XINVITE_INFO) == 84);

// The message-box answers of the local service (a setting; decline at start): the first
// button, the second, "cannot show now" (every call), or a box never answered.
constexpr DWORD XLIVE_LOCAL_MESSAGEBOX_ACCEPT = 0;
constexpr DWORD XLIVE_LOCAL_MESSAGEBOX_DECLINE = 1;
constexpr DWORD XLIVE_LOCAL_MESSAGEBOX_BUSY = 5;
constexpr DWORD XLIVE_LOCAL_MESSAGEBOX_PENDING = ERROR_IO_PENDING;

// Whether every listed id is a friend of the user; synchronous only (overlapped null).
DWORD XUserAreUsersFriends(DWORD userIndex, const XUID* ids, DWORD count, BOOL* result, void* overlapped);
// Whether the user muted the id (the local service keeps no mute list: never).
DWORD XUserMuteListQuery(DWORD userIndex, XUID id, BOOL* muted);
// The player-information panel; locally counted and accepted for a signed-in user.
DWORD XShowGamerCardUI(DWORD userIndex, XUID id);
// ERROR_SUCCESS with the chosen button, 5 (cannot show now) or ERROR_IO_PENDING with
// the overlapped record's status pending.
DWORD XShowMessageBoxUI(DWORD userIndex, const WCHAR* title, const WCHAR* text, DWORD buttonCount,
                        const WCHAR** buttons, DWORD focusButton, DWORD style, MESSAGEBOX_RESULT* result,
                        XOVERLAPPED* overlapped);
// The final status of an overlapped call; a local call still pending reports
// ERROR_IO_INCOMPLETE.
DWORD XGetOverlappedResult(XOVERLAPPED* overlapped, DWORD* result, BOOL wait);
DWORD XInviteGetAcceptedInfo(DWORD userIndex, XINVITE_INFO* info);
// XNET_GET_XNADDR_PENDING (record untouched) or the flags of a valid record.
DWORD XNetGetTitleXnAddr(XNADDR* address);

// The local service's controls for the calls above.
// Signs a locally signed-in user in to (or out of) the online service.
DWORD XLiveLocalSetOnline(DWORD userIndex, BOOL online);
DWORD XLiveLocalSetFriends(DWORD userIndex, const XUID* ids, DWORD count);
DWORD XLiveLocalCountGamerCardRequests();
void XLiveLocalSetMessageBoxAnswer(DWORD answer);
// The record and status XNetGetTitleXnAddr answers (address null keeps the record).
void XLiveLocalSetTitleAddress(const XNADDR* address, DWORD status);
// The record the local service gives a title at the loopback address 127.0.0.N: its
// address twice and, from N = 2 on (GLOAMWARD_LIVE_ADDRESS), the card address
// 02-00-00-00-00-N; 127.0.0.1 has a zero card address.
XNADDR XLiveLocalTitleAddressAt(std::uint8_t n);

// ---- session records ----

// One entry of a user search by name: the id the search fills in and the name asked for
// (not necessarily terminated).
struct FIND_USER_INFO {
  XUID qwUserId;
  char szGamerTag[XUSER_NAME_SIZE];
};
static_assert(sizeof(FIND_USER_INFO) == 24);

// The answer of a user search: the count, then the entries in the same buffer.
struct FIND_USERS_RESPONSE {
  DWORD dwResults;
  FIND_USER_INFO* pUsers;
};

// The bytes a user search of count entries answers into.
constexpr DWORD XUserFindUsersResponseSize(DWORD count) {
  return static_cast<DWORD>(sizeof(FIND_USERS_RESPONSE) + sizeof(FIND_USER_INFO) * count);
}

// Looks users up for the issuer (an online id), answering in request order: an entry with
// an id gets that user's name (the id stays; an unknown id answers an empty name), an
// entry with id 0 gets the id of the user of that name (in the narrow encoding; an
// unknown name answers id 0). ERROR_INSUFFICIENT_BUFFER when the buffer is smaller than
// XUserFindUsersResponseSize(count). With an overlapped record (an XOVERLAPPED) the call
// is asynchronous (XLiveSession.h); the buffers must stay alive until it completes.
DWORD XUserFindUsers(XUID issuer, DWORD count, const FIND_USER_INFO* users, DWORD bufferSize, void* buffer,
                     void* overlapped);
// The in-process part of a lookup: the signed-in profiles and the known names. Fills the
// entry as XUserFindUsers does; false when the service does not know it.
BOOL XLiveLocalFindUser(FIND_USER_INFO* entry);
// The names the local service knows besides its signed-in profiles.
void XLiveLocalSetKnownUsers(const WCHAR* const* names, DWORD count);

// The platform's session information: session id, host address and key (60 bytes).
struct XSESSION_INFO {
  std::uint8_t sessionID[8];
  XNADDR hostAddress;
  std::uint8_t keyExchangeKey[16];
};
static_assert(sizeof(XSESSION_INFO) == 60);

struct XUSER_CONTEXT {
  DWORD dwContextId;
  DWORD dwValue;
};

struct XUSER_PROPERTY {
  DWORD dwPropertyId;
  XUSER_DATA value;
};

// One session found by a search: its information, the four slot counts and its
// properties and contexts.
struct XSESSION_SEARCHRESULT {
  XSESSION_INFO info;
  DWORD dwOpenPublicSlots;
  DWORD dwOpenPrivateSlots;
  DWORD dwFilledPublicSlots;
  DWORD dwFilledPrivateSlots;
  DWORD cProperties;
  DWORD cContexts;
  XUSER_PROPERTY* pProperties;
  XUSER_CONTEXT* pContexts;
};

// The results of a session search: their count and the array.
struct XSESSION_SEARCHRESULT_HEADER {
  DWORD dwSearchResults;
  XSESSION_SEARCHRESULT* pResults;
};
