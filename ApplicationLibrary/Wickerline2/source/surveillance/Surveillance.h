// The sign-in and link surveillance: "Wickerline Surveillance" polls the online
// platform's notifications and the user's sign-in state, keeps the link flag, the
// signed-in flag and the connection state, posts their changes as events and tells the
// session manager when the sign-in may have changed. A sign-out is reported only after it
// has lasted more than a second; a sign-in during that second cancels it silently.
//
// It also owns the sign-in panel request and the accepted-invitation path with its
// confirmation box. Nothing enables invitation acceptance yet, so that path never runs.
#pragma once

#include <atomic>

#include "ApplicationLibrary/Wickerline2/source/WLSession.h"
#include "ClassLibrary/Extended/UserPreference/TLUserPreferenceTypes.h"

struct XNADDR;

namespace TLUP {
class TLRegistry;
}

namespace TLWLD {

class SurveillanceBase : public Thread {
 public:
  SurveillanceBase(const char* name, tl_uint32 stackSize, tl_int32 period) : Thread(name, stackSize, period) {}
  // Sets the link flag and posts event 3 when it was clear.
  void OnLinkUp();
  // Clears the link flag and posts event 2 when it was set; an active ranking hold makes
  // the ranking manager abort its work.
  void OnLinkDown();
  bool IsLinkUp();
  bool IsInvitationAcceptanceEnabled();

 private:
  bool invitationAcceptance_ = false;  // nothing sets it
  bool link_ = false;
  LightMutex baseLock_;
};

class Xbox360Surveillance : public SurveillanceBase, public TLUP::TLUserPreferenceNotifyListener {
 public:
  static constexpr tl_int32 kPeriod = 16666;
  static constexpr tl_uint64 kSignOutDelay = 1000;  // milliseconds
  // The size of the platform's accepted-invitation record.
  static constexpr tl_uint32 kInvitationRecordSize = 84;

  // The millisecond clock of the sign-out delay and the platform waits (the
  // configuration's by default).
  typedef tl_uint64 (*Clock)();

  Xbox360Surveillance();
  ~Xbox360Surveillance() override;

  // Creates the notification listener, reads the link state, listens to the user
  // preferences and starts the thread; true.
  bool Start();
  void Update() override;

  void OnSigninStateChanged(TLUP::TLUserKey, tl_uint32) override {}
  void OnProfileSettingsChanged(TLUP::TLUserKey key) override;
  void OnSigninStateTransition(tl_uint32, tl_uint32) override {}

  // The connection state (0-10) of a platform connection status.
  static tl_int32 ConnectionStateOf(tl_uint32 status);
  void SetConnectionState(tl_uint32 status);
  tl_int32 GetConnectionState();
  // Posts event 4 (shown, code); the platform is not asked while signed in.
  bool ShowSignInPanel();
  bool IsSignedIn() const { return signedIn_.load(std::memory_order_acquire); }
  bool GetSecondSignInFlag() const { return secondFlag_.load(std::memory_order_acquire); }

  void SetInviteTitle(const TLString& text);
  void SetInviteText(const TLString& text);
  void SetInviteButtons(const TLString& accept, const TLString& decline);
  bool HasPendingInvitation();
  // Copies the pending record (kInvitationRecordSize bytes) and the value list.
  void TakePendingInvitation(void* record, TLWL::WLVector<TLWL::WLValue>& values);
  void AcceptInvitation(tl_int32 userIndex);
  // Shows the confirmation box; true when the first button was chosen. Gives up (false,
  // with a trace) when the platform has not answered within the wait limit.
  bool ConfirmInvitation(tl_int32 userIndex, tl_uint32 useFirstSet);

  static void SetClock(Clock clock);
  static tl_uint64 Now();
  // How long a platform wait may take before it is given up (milliseconds).
  static void SetWaitLimit(tl_uint64 milliseconds);
  static tl_uint64 GetWaitLimit();

 private:
  struct Texts {
    TLString title, message, accept, decline;
  };
  void* CreateListener();
  void PollNotifications(void* listener);

  LightMutex lock_;
  void* listener_ = nullptr;
  tl_int32 pendingUser_ = -1;
  tl_uint8 pendingRecord_[kInvitationRecordSize] = {};
  TLWL::WLVector<TLWL::WLValue> values_;
  Texts first_;
  Texts second_;
  std::atomic<bool> signedIn_{false};
  std::atomic<bool> secondFlag_{false};
  bool signOutPending_ = false;
  tl_int32 connectionState_ = 1;
  tl_uint64 signOutDeadline_ = 0;
};

Xbox360Surveillance* GetSurveillance();
void DestroySurveillance();
// Starts the network service, then the surveillance; false when the network cannot start.
bool StartSurveillance();
// Stops the surveillance thread, destroys it and releases the network service.
void StopSurveillance();

// "User.UserIndex" of the current user's preferences; 0 when missing.
tl_int32 GetUserIndex();
// The registry of the current user (the first registered one), or null.
TLUP::TLRegistry* GetCurrentUserRegistry();
// Puts a registry in place of the current user's (null: the user preferences' again).
void SetCurrentUserRegistry(TLUP::TLRegistry* registry);
// The user's platform id and online name. Without "User.Xbox360.XUID" (or
// "User.OnlineName") the answer is false when strict; otherwise the id comes from the
// title's address (card address x 65536 + the address word at bytes 2-3) and the name is
// the dotted online address.
bool GetUserXuidAndName(tl_uint64* userId, TLString* name, bool strict);
bool GetUserXuidAndNameFrom(TLUP::TLRegistry* registry, tl_uint64* userId, TLString* name, bool strict);
// The title's address record, retried every 16666 microseconds; false (traced) when the
// platform gave none within the wait limit.
bool WaitForTitleAddress(XNADDR* record);
// The user id made from a title address record.
tl_uint64 UserIdFromTitleAddress(const XNADDR& record);

}  // namespace TLWLD
