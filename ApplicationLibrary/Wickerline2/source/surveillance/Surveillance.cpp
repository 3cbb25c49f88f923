/*
 * Turns platform notifications and the polled sign-in state into posted events and stored flags,
 * and looks up the current user's index, id and name. The surveillance thread runs Update, which
 * first handles waiting notifications and then compares the sign-in state with the last reported
 * one. Session work is nudged directly through the session manager, while other listeners learn of
 * changes through the event manager. Waits on the platform share one clock and one limit, so a
 * test can replace both. StartSurveillance must get the network before the thread starts, and
 * StopSurveillance undoes these steps in reverse.
 */
#include "ApplicationLibrary/Wickerline2/source/surveillance/Surveillance.h"

#include <cstdint>
#include <cstring>

#include "ApplicationLibrary/Wickerline2/source/matching/EventManager.h"
#include "ApplicationLibrary/Wickerline2/source/matching/SessionManager.h"
#include "ClassLibrary/Core/System/TLTrace.h"
#include "ClassLibrary/Extended/Network/Source/TLNetworkService.h"
#include "ClassLibrary/Extended/UserPreference/TLRegistry.h"
#include "ClassLibrary/Extended/UserPreference/TLUserPreferenceNotifyService.h"
#include "ClassLibrary/Extended/UserPreference/TLUserPreferenceService.h"
#include "Platform/Live/XLive.h"
#include "Platform/Live/XLiveNet.h"

namespace {

constexpr ULONGLONG kNotifyAreas = 130;
constexpr DWORD kIgnoredNotification = 0x0E040002;
// Pause between two attempts of a platform wait, about 16.7 ms, so the default limit of 10000 ms
// allows roughly 600 attempts.
constexpr tl_int32 kRetryMicroseconds = 16666;

// These globals are read without a lock, also from the surveillance thread, hence the atomics. A
// null clock or registry selects the default source.
std::atomic<TLWLD::Xbox360Surveillance::Clock> g_clock{nullptr};
std::atomic<tl_uint64> g_waitLimit{10000};
std::atomic<TLUP::TLRegistry*> g_registry{nullptr};
std::atomic<bool> g_networkTaken{false};

// A listener that was not made is null or all ones.
bool IsNoListener(void* handle) { return handle == nullptr || reinterpret_cast<std::intptr_t>(handle) == -1; }

// A text of the confirmation box, wide with encoding byte 1.
TLString Wide(const char16_t* text) { return TLString(text, tl_uint8(1)); }

}  // namespace

// ---- base ----

void TLWLD::SurveillanceBase::OnLinkUp() {
  // The event is posted with the lock still held, so events 3 and 2 are queued in the order in
  // which the flag changed. The flag starts clear, so a first OnLinkDown posts nothing.
  TLScopedLock lock(baseLock_);
  if (link_) return;
  link_ = true;
  GetEventManager()->Post(TLWL::WLEvent(3));
}

void TLWLD::SurveillanceBase::OnLinkDown() {
  TLScopedLock lock(baseLock_);
  if (!link_) return;
  link_ = false;
  GetEventManager()->Post(TLWL::WLEvent(2));
  // Reached only when the link goes from up to down. Either pointer may be null, and then event 2
  // alone reports the loss.
  if (IsRankingHoldActive()) {
    SessionManager* manager = PeekSessionManager();
    RankingManager* ranking = manager ? manager->GetRankingManager() : nullptr;
    if (ranking) ranking->SetAbort(true);
  }
}

bool TLWLD::SurveillanceBase::IsLinkUp() {
  TLScopedLock lock(baseLock_);
  return link_;
}

bool TLWLD::SurveillanceBase::IsInvitationAcceptanceEnabled() {
  TLScopedLock lock(baseLock_);
  return invitationAcceptance_;
}

// ---- surveillance ----

TLWLD::Xbox360Surveillance::Xbox360Surveillance()
    : SurveillanceBase("Wickerline Surveillance", 8192, kPeriod) {
  first_.title = Wide(u"招待の確認");
  first_.message = Wide(u"招待を実行すると保存していないデータはなくなります。\n招待を実行しますか？");
  first_.accept = Wide(u"は\u3000い");
  first_.decline = Wide(u"いいえ");
}

TLWLD::Xbox360Surveillance::~Xbox360Surveillance() {
  // The thread has to end before the handle is closed, because Update polls a copy of the handle
  // after releasing lock_.
  Stop();
  TLScopedLock lock(lock_);
  if (!IsNoListener(listener_)) XCloseHandle(listener_);
  listener_ = nullptr;
}

void TLWLD::Xbox360Surveillance::SetClock(Clock clock) { g_clock.store(clock); }

tl_uint64 TLWLD::Xbox360Surveillance::Now() {
  // Loaded once into a local, so a SetClock(nullptr) between the test and the call cannot lead to
  // a call through null.
  Clock clock = g_clock.load();
  return clock ? clock() : GetConfiguration()->GetNowMilliseconds();
}

void TLWLD::Xbox360Surveillance::SetWaitLimit(tl_uint64 milliseconds) { g_waitLimit.store(milliseconds); }
tl_uint64 TLWLD::Xbox360Surveillance::GetWaitLimit() { return g_waitLimit.load(); }

void* TLWLD::Xbox360Surveillance::CreateListener() { return XNotifyCreateListener(kNotifyAreas); }

bool TLWLD::Xbox360Surveillance::Start() {
  {
    TLScopedLock lock(lock_);
    // A listener from an earlier start is kept. If creation fails here, Update tries again in each
    // cycle.
    if (IsNoListener(listener_)) listener_ = CreateListener();
  }
  // Sets the link flag from the present state, so that it need not wait for the first change
  // notification.
  if (XNetGetEthernetLinkStatus() & XNET_ETHERNET_LINK_ACTIVE) {
    OnLinkUp();
  } else {
    OnLinkDown();
  }
  TLUP::TLUserPreferenceNotifyService* notify = TLUP::TLUserPreferenceService::GetInstance()->GetNotifyService();
  if (notify) notify->AddListener(this);
  SetTempHeapSize(GetConfiguration()->GetSurveillanceThreadTempHeapSize());
  Thread::Start();
  return true;
}

// Takes at most one notification of each kind per call; further ones of the same kind wait for
// later cycles. An accepted invitation is handled right here, so the confirmation box holds up
// link and sign-in polling until it is answered or given up.
void TLWLD::Xbox360Surveillance::PollNotifications(void* listener) {
  DWORD id = 0;
  ULONG_PTR parameter = 0;
  if (IsInvitationAcceptanceEnabled() && XNotifyGetNext(listener, XN_LIVE_INVITE_ACCEPTED, &id, &parameter)) {
    AcceptInvitation(static_cast<tl_int32>(parameter));
  }
  if (XNotifyGetNext(listener, XN_LIVE_LINK_STATE_CHANGED, &id, &parameter)) {
    if (parameter != 0) {
      OnLinkUp();
    } else {
      OnLinkDown();
    }
  }
  if (XNotifyGetNext(listener, XN_LIVE_CONNECTIONCHANGED, &id, &parameter)) {
    SetConnectionState(static_cast<tl_uint32>(parameter));
  }
  // The result is unused: this takes one such notification off the listener and drops it.
  XNotifyGetNext(listener, kIgnoredNotification, &id, &parameter);
}

void TLWLD::Xbox360Surveillance::Update() {
  void* listener;
  {
    TLScopedLock lock(lock_);
    if (IsNoListener(listener_)) listener_ = CreateListener();
    listener = listener_;
  }
  if (listener) PollNotifications(listener);

  const bool signedIn =
      XUserGetSigninState(static_cast<DWORD>(GetUserIndex())) == eXUserSigninState_SignedInToLive;
  // One signed-in reading cancels a sign-out that is still being timed, so the next one gets the
  // full delay again.
  if (signedIn) {
    signOutPending_ = false;
    signOutDeadline_ = 0;
  }
  if (signedIn == IsSignedIn()) return;
  if (!signedIn) {
    // The first signed-out reading only sets the deadline. Seen at 5000 ms, the deadline is 6000;
    // a cycle at 6000 still waits, and one at 6001 reports the sign-out.
    if (!signOutPending_) {
      signOutPending_ = true;
      signOutDeadline_ = Now() + kSignOutDelay;
      return;
    }
    if (Now() <= signOutDeadline_) return;
    signOutPending_ = false;
    signOutDeadline_ = 0;
  }
  // Stored before the refresh and the event, so whoever reacts to either already reads the new
  // state from IsSignedIn.
  signedIn_.store(signedIn, std::memory_order_release);
  if (IsMainThreadStarted()) {
    SessionManager* manager = PeekSessionManager();
    if (manager && manager->HasCompletedFirstCycle()) manager->RefreshSignIn(0);
  }
  GetEventManager()->Post(TLWL::WLEvent(signedIn ? 5 : 6));
}

// Works for whichever user changed, as the key is ignored. It neither touches the signed-in flag
// nor posts an event; it only asks the session manager to refresh, with 1 where Update passes 0.
void TLWLD::Xbox360Surveillance::OnProfileSettingsChanged(TLUP::TLUserKey) {
  if (!IsMainThreadStarted()) return;
  SessionManager* manager = PeekSessionManager();
  if (manager && manager->HasCompletedFirstCycle()) manager->RefreshSignIn(1);
}

// The state is the position in the table, so reordering or inserting entries changes the numbers
// callers see. For example 0x80151000 gives 2, and a status not listed gives 10.
tl_int32 TLWLD::Xbox360Surveillance::ConnectionStateOf(tl_uint32 status) {
  static const tl_uint32 kStatus[] = {0x001510F0, 0x001510F1, 0x80151000, 0x80151001, 0x80151002,
                                      0x80151003, 0x80151004, 0x80151005, 0x80151006, 0x8015100C};
  for (tl_int32 i = 0; i < 10; ++i) {
    if (kStatus[i] == status) return i;
  }
  return 10;
}

void TLWLD::Xbox360Surveillance::SetConnectionState(tl_uint32 status) {
  TLScopedLock lock(lock_);
  connectionState_ = ConnectionStateOf(status);
}

tl_int32 TLWLD::Xbox360Surveillance::GetConnectionState() {
  TLScopedLock lock(lock_);
  return connectionState_;
}

bool TLWLD::Xbox360Surveillance::ShowSignInPanel() {
  DWORD code = 0;
  // While signed in the code stays 0, so event 4 reports success without a panel. True means that
  // the request was accepted, not that the user has signed in.
  if (!IsSignedIn()) code = XShowSigninUI(1, 2);
  GetEventManager()->Post(TLWL::WLEvent(4, code == 0, static_cast<tl_int32>(code), tl_uint32(0)));
  return code == 0;
}

void TLWLD::Xbox360Surveillance::SetInviteTitle(const TLString& text) {
  TLScopedLock lock(lock_);
  first_.title = text;
}

void TLWLD::Xbox360Surveillance::SetInviteText(const TLString& text) {
  TLScopedLock lock(lock_);
  first_.message = text;
}

void TLWLD::Xbox360Surveillance::SetInviteButtons(const TLString& accept, const TLString& decline) {
  TLScopedLock lock(lock_);
  first_.accept = accept;
  first_.decline = decline;
}

bool TLWLD::Xbox360Surveillance::HasPendingInvitation() {
  TLScopedLock lock(lock_);
  return pendingUser_ != -1;
}

// Copies without clearing, so HasPendingInvitation stays true until AcceptInvitation starts on
// another invitation. The record must have room for kInvitationRecordSize bytes; null skips it.
void TLWLD::Xbox360Surveillance::TakePendingInvitation(void* record, TLWL::WLVector<TLWL::WLValue>& values) {
  TLScopedLock lock(lock_);
  if (record) std::memcpy(record, pendingRecord_, kInvitationRecordSize);
  values = values_;
}

void TLWLD::Xbox360Surveillance::AcceptInvitation(tl_int32 userIndex) {
  {
    // The earlier invitation is forgotten first, so a failed query or a refusal leaves none
    // pending. The lock is taken in short stretches because ConfirmInvitation locks it too and may
    // wait for long.
    TLScopedLock lock(lock_);
    std::memset(pendingRecord_, 0, sizeof pendingRecord_);
    pendingUser_ = -1;
  }
  XINVITE_INFO info;
  std::memset(&info, 0, sizeof info);
  static_assert(sizeof info == kInvitationRecordSize);
  if (XInviteGetAcceptedInfo(static_cast<DWORD>(userIndex), &info) != 0) return;
  {
    TLScopedLock lock(lock_);
    values_.clear();
  }
  if (!ConfirmInvitation(userIndex, info.fFromGameInvite)) return;
  {
    // Stored before event 13 is posted, so its receiver finds the record in place.
    TLScopedLock lock(lock_);
    pendingUser_ = userIndex;
    std::memcpy(pendingRecord_, &info, kInvitationRecordSize);
  }
  GetEventManager()->Post(TLWL::WLEvent(13, true, userIndex, tl_uint32(0)));
}

bool TLWLD::Xbox360Surveillance::ConfirmInvitation(tl_int32 userIndex, tl_uint32 useFirstSet) {
  // A private copy keeps the strings alive and unchanged while the box uses pointers into them,
  // even if a setter runs meanwhile.
  Texts texts;
  {
    TLScopedLock lock(lock_);
    texts = useFirstSet != 0 ? first_ : second_;
  }
  const WCHAR* buttons[2] = {reinterpret_cast<const WCHAR*>(texts.accept.c_str()),
                             reinterpret_cast<const WCHAR*>(texts.decline.c_str())};
  MESSAGEBOX_RESULT result;
  std::memset(&result, 0, sizeof result);
  XOVERLAPPED overlapped;
  std::memset(&overlapped, 0, sizeof overlapped);
  // One deadline covers both loops: with a limit of 10000 ms, a box that appears after 4000 ms
  // leaves 6000 ms for the answer.
  const tl_uint64 deadline = Now() + GetWaitLimit();
  auto show = [&]() {
    return XShowMessageBoxUI(static_cast<DWORD>(userIndex), reinterpret_cast<const WCHAR*>(texts.title.c_str()),
                             reinterpret_cast<const WCHAR*>(texts.message.c_str()), 2, buttons, 0, 3, &result,
                             &overlapped);
  };
  DWORD status = show();
  while (status == 5) {
    // A started thread that has been told to end leaves the wait early, so stopping it need not
    // sit out the limit. Without a started thread only the deadline counts.
    if (Now() > deadline || (IsStarted() && !IsRunning())) {
      TLTraceUnchecked("Wickerline2: the invitation box could not be shown; the invitation is dropped.\n");
      return false;
    }
    TLSleepMicroseconds(kRetryMicroseconds);
    status = show();
  }
  while (status == ERROR_IO_PENDING || status == ERROR_IO_INCOMPLETE) {
    if (Now() > deadline || (IsStarted() && !IsRunning())) {
      TLTraceUnchecked("Wickerline2: the invitation box was not answered; the invitation is dropped.\n");
      return false;
    }
    // The result is fetched only once the operation is no longer pending, since the TRUE argument
    // would otherwise block past the deadline and a stop.
    if (overlapped.InternalLow == ERROR_IO_PENDING) {
      TLSleepMicroseconds(kRetryMicroseconds);
    } else {
      status = XGetOverlappedResult(&overlapped, nullptr, TRUE);
    }
  }
  // Button 0 is the accept text. A failed or cancelled box counts as a refusal.
  return status == 0 && result.dwButtonPressed == 0;
}

// ---- singleton and entry points ----

TLWLD::Xbox360Surveillance* TLWLD::GetSurveillance() { return Singleton<Xbox360Surveillance>::Get(); }
void TLWLD::DestroySurveillance() { Singleton<Xbox360Surveillance>::Destroy(); }

bool TLWLD::StartSurveillance() {
  // The network service counts its starts: one start per running surveillance, so that the
  // stop releases exactly what this start took.
  if (g_networkTaken.load()) return true;
  if (!TLNW::InitializeNetwork(nullptr)) return false;
  g_networkTaken.store(true);
  GetSurveillance()->Start();
  return true;
}

void TLWLD::StopSurveillance() {
  // Peek may give null, and then only the network is released. The listener is removed first so
  // that no preference callback reaches an object being destroyed, and the thread ends before the
  // destruction.
  Xbox360Surveillance* surveillance = Singleton<Xbox360Surveillance>::Peek();
  if (surveillance) {
    TLUP::TLUserPreferenceNotifyService* notify = TLUP::TLUserPreferenceService::GetInstance()->GetNotifyService();
    if (notify) notify->RemoveListener(surveillance);
    surveillance->RequestStop();
    surveillance->Stop();
    DestroySurveillance();
  }
  // The exchange lets a repeated stop release the network only once.
  if (g_networkTaken.exchange(false)) TLNW::FinalizeNetwork(false, false);
}

void TLWLD::SetCurrentUserRegistry(TLUP::TLRegistry* registry) { g_registry.store(registry); }

TLUP::TLRegistry* TLWLD::GetCurrentUserRegistry() {
  if (TLUP::TLRegistry* registry = g_registry.load()) return registry;
  TLUP::TLUserPreferenceService* service = TLUP::TLUserPreferenceService::GetInstance();
  TLUP::TLUserKey key = service->GetRegisteredUserAt(0);
  return key.IsValid() ? service->FindRegistry(key) : nullptr;
}

tl_int32 TLWLD::GetUserIndex() {
  TLUP::TLRegistry* registry = GetCurrentUserRegistry();
  tl_int32 index = 0;
  // A missing value and a real index of 0 look the same to the caller.
  if (!registry || !registry->GetInt("User.UserIndex", &index)) return 0;
  return index;
}

// Puts the 48-bit card address above a 16-bit word whose low byte is ina[2]. Card 02 00 00 00 00
// 05 with ina bytes 127, 0, 0, 5 gives the word 0x0500 and the id 0x0200000000050500.
tl_uint64 TLWLD::UserIdFromTitleAddress(const XNADDR& record) {
  tl_uint64 card = 0;
  for (tl_uint8 byte : record.abEnet) card = (card << 8) | byte;
  const tl_uint16 word = static_cast<tl_uint16>(record.ina[2] | (record.ina[3] << 8));
  return card * 65536u + word;
}

bool TLWLD::WaitForTitleAddress(XNADDR* record) {
  std::memset(record, 0, sizeof *record);
  const tl_uint64 deadline = Xbox360Surveillance::Now() + Xbox360Surveillance::GetWaitLimit();
  // Only the pending answer is retried; any other ends the wait with true. The platform is asked
  // at least once, however small the limit.
  while (XNetGetTitleXnAddr(record) == XNET_GET_XNADDR_PENDING) {
    if (Xbox360Surveillance::Now() > deadline) {
      TLTraceUnchecked("Wickerline2: the title address is not known yet; giving up.\n");
      return false;
    }
    TLSleepMicroseconds(kRetryMicroseconds);
  }
  return true;
}

bool TLWLD::GetUserXuidAndName(tl_uint64* userId, TLString* name, bool strict) {
  return GetUserXuidAndNameFrom(GetCurrentUserRegistry(), userId, name, strict);
}

// The id is written before the name is looked up, so after a false result *userId may already have
// changed. Outputs count only when the result is true.
bool TLWLD::GetUserXuidAndNameFrom(TLUP::TLRegistry* registry, tl_uint64* userId, TLString* name, bool strict) {
  if (!registry || !userId || !name) return false;
  XNADDR address;
  bool haveAddress = false;
  tl_uint32 size = 8;
  tl_uint64 id = 0;
  if (registry->Get("User.Xbox360.XUID", TLUP::kRegistryEight, &id, &size) && size == 8) {
    *userId = id;
  } else {
    if (strict) return false;
    if (!WaitForTitleAddress(&address)) return false;
    // Remembers that the address is known, so the name fallback below does not wait a second time.
    haveAddress = true;
    *userId = UserIdFromTitleAddress(address);
  }
  char16_t text[16] = {};
  size = sizeof text - sizeof(char16_t);  // at most 15 characters, the zero kept
  if (registry->Get("User.OnlineName", TLUP::kRegistryText, text, &size)) {
    text[15] = 0;
    *name = TLString(text);
    return true;
  }
  if (strict) return false;
  if (!haveAddress && !WaitForTitleAddress(&address)) return false;
  // The first byte becomes the highest: 10, 0, 0, 5 gives 0x0A000005.
  const tl_uint32 online = (tl_uint32(address.inaOnline[0]) << 24) | (tl_uint32(address.inaOnline[1]) << 16) |
                           (tl_uint32(address.inaOnline[2]) << 8) | address.inaOnline[3];
  TLTX::TLBasicStringA dotted;
  if (!TLNW::FormatIPv4Address(online, &dotted)) return false;
  TLString wide;
  // Digits and dots are ASCII, so widening each character by itself is enough.
  for (const char* p = dotted.c_str(); *p; ++p) wide.push_back(static_cast<char16_t>(*p));
  *name = wide;
  return true;
}
