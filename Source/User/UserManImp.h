// The user manager: which of the four local users the game belongs to, that user's
// sign-in status where the rest of the program reads it, and whether the user is playing
// ("User.Presence", written every 5 seconds). The active index also picks the pad menus
// read (index modulo 4).
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "ClassLibrary/Extended/UserPreference/TLUserPreferenceTypes.h"

namespace NS_ZARN {

class DbgMenuItemNode;

// What the user manager tells and asks the network manager; the base stands for a game
// without one.
class UserLinks {
 public:
  virtual ~UserLinks() {}
  virtual void SetNetworkSignedIn(bool signedIn) { (void)signedIn; }
  // Whether the network manager saw the user sign out during this run.
  virtual bool HasSignedOutThisRun() { return false; }
};
UserLinks& GetUserLinks();
void SetUserLinks(UserLinks* links);

// The active user's sign-in status (0 until one was read) and the flag raised by a
// change of it.
extern tl_int32 SignInStatus;
extern tl_uint8 SignInChangedFlag;

class UserManImp {
 public:
  static constexpr tl_float32 kInterval = 5.0f;

  // Creates the four users of the preference service, then makes user 0 active; with a
  // debug root the "USER MAN" page (the active user, playing and both timers) is built
  // under it and goes with the manager.
  explicit UserManImp(DbgMenuItemNode* debugRoot = nullptr);
  ~UserManImp();
  UserManImp(const UserManImp&) = delete;
  UserManImp& operator=(const UserManImp&) = delete;

  // A new index becomes the only listed user of the preference service; its
  // "User.SigninStatus" (0 when absent) becomes SignInStatus. The current index does
  // nothing.
  void SetActiveUser(tl_int32 index);
  tl_int32 GetActiveUser() const { return activeUserIndex; }
  // Once per frame: the playing timer runs out into not playing; every 5 seconds the
  // active user's "User.Presence" is written (1 playing, else 0).
  void UpdatePresence(tl_float32 dt);
  // The in-world step, every frame it runs.
  void SetPlaying() {
    playing = 1;
    playingTimer = kInterval;
  }
  // The sign-in listener's notice: a changed status of the active user is stored,
  // raises SignInChangedFlag and tells the network manager (signed in when 1).
  void OnSignInNotice(TLUP::TLUserKey key, tl_int32 status);

  // Copies into out the key of the active user, of user 0 while no user is active;
  // returns out.
  TLUP::TLUserKey& GetActiveUserKey(TLUP::TLUserKey& out) const;

  static UserManImp* GetInstance();

  tl_int32 activeUserIndex = -1;
  TLUP::TLUserKey userKeys[TLUP::kUserSlotCount];
  tl_uint8 playing = 0;
  tl_float32 playingTimer = kInterval;
  tl_float32 updateInterval = kInterval;
  tl_float32 updateTimer = kInterval;
  DbgMenuItemNode* debugPage = nullptr;
};

// The one listener through which the game hears of sign-in changes; it passes them to
// the user manager's instance.
class ZarnSignInOutNotifyListener : public TLUP::TLUserPreferenceNotifyListener {
 public:
  static ZarnSignInOutNotifyListener* GetInstance();
  void OnSigninStateChanged(TLUP::TLUserKey key, tl_uint32 state) override;
  void OnProfileSettingsChanged(TLUP::TLUserKey) override {}
  void OnSigninStateTransition(tl_uint32, tl_uint32) override {}
};

}  // namespace NS_ZARN
