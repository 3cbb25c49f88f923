// The online manager: owns the fourteen online databases (by table index 0-13, each with
// its kind 0, 1, 2, 5-15), keeps the snapshot of the local player the databases compare
// against, latches the frame's network and sign-in events, controls the network system
// step, and writes and reads the databases' section of the save data. One instance,
// reached through GetInstance; main thread only.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "ClassLibrary/Core/Text/TLString.h"

namespace TLIO {
class TLInputStream;
class TLOutputStream;
}  // namespace TLIO
namespace TLKR {
class TLAllocator;
}
namespace TLNW {
struct NetworkInitParams;
}

namespace NS_ZARN {

class ZarnNetDb;
class ZarnNetConnectDb;
class TaskItem;
class DbgMenuNode;
class DbgMenuItem;

// The middleware's surveillance as the manager reads it each frame.
class ZarnNetSurveillance {
 public:
  virtual ~ZarnNetSurveillance() {}
  // 0 and 1 are the connected states.
  virtual tl_int32 GetLinkState();
  virtual bool IsCableConnected();
  virtual bool IsSignedIn();
  virtual bool GetOnlineFlag();
  // The user manager's signed-in state.
  virtual bool IsUserSignedIn();
};

// What the manager and the network system step tell each other.
struct ZarnNetSysStepControl {
  bool enableRequest = false;
  bool disableRequest = false;
  tl_uint8 enableChannel = 0;
  bool isConnected = false;
};

// How the manager makes its network system step on task line 4 and lets it go: make
// answers the step's task item (the manager keeps that reference) and its control block;
// release drops the reference and ends task line 4 with every network step on it.
struct ZarnNetSysStepHooks {
  TaskItem* (*make)(ZarnNetSysStepControl** control);
  void (*release)(TaskItem* item);
};

struct ZarnNetPlayerState {
  tl_int32 mapUid = -1;
  tl_int32 regionId = -1;
  tl_float32 position[3] = {0.0f, 0.0f, 0.0f};
  tl_float32 angle = 0.0f;
  tl_int32 chrType = -1;
  tl_int32 vowType = -1;
  tl_int32 level = -1;
  tl_int32 nearMapUidCount = 0;
  tl_int32 nearMapUids[16] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
};

// The standard 32-bit Mersenne Twister.
class ZarnNetRandom {
 public:
  explicit ZarnNetRandom(tl_uint32 seed) { Seed(seed); }
  // 0 seeds with 5489.
  void Seed(tl_uint32 seed);
  tl_uint32 Next();

 private:
  tl_uint32 state_[624];
  tl_int32 index_ = 624;
};

class ZarnNetManImp {
 public:
  static constexpr tl_int32 kDbCount = 14;
  static constexpr tl_uint32 kSaveBlockSize = 131072;

  // Makes and initialises the one manager (when none exists); the random generator takes
  // the seed (0: 5489) and the surveillance is the middleware's unless one is given.
  static ZarnNetManImp* Create(tl_uint32 seed, ZarnNetSurveillance* surveillance = nullptr);
  static void Destroy();
  static ZarnNetManImp* GetInstance();

  virtual ~ZarnNetManImp();
  ZarnNetManImp(const ZarnNetManImp&) = delete;
  ZarnNetManImp& operator=(const ZarnNetManImp&) = delete;

  void Initialize();
  void CreateDatabases();
  void DeleteDatabases();
  void Finalize();
  void Update(tl_float32 dt);

  ZarnNetDb* GetDb(tl_uint32 kind) const;
  // By table index (null past 13).
  ZarnNetDb* GetDbAt(tl_int32 index) const { return index >= 0 && index < kDbCount ? dbs_[index] : nullptr; }
  static tl_uint16 GetDbKind(tl_uint32 index);
  static tl_int32 GetDbCount() { return kDbCount; }
  ZarnNetConnectDb* GetConnectDb() const;
  // Puts a database at a table index (the manager owns it from then on) and answers the
  // one it replaces, which the caller then owns; for the databases that grow out of the
  // base and for tests.
  ZarnNetDb* ReplaceDbAt(tl_int32 index, ZarnNetDb* db);

  void NotifyTitle();
  void ResetDatabases();
  void NotifyReload();

  bool WriteSaveSection(TLIO::TLOutputStream& stream);
  bool ReadSaveSection(TLIO::TLInputStream& stream, tl_int32 saveVersion);

  void SetPlayerState(const tl_float32 position[3], tl_int32 nearMapUidCount, const tl_int32* nearMapUids,
                      tl_int32 mapUid, tl_int32 regionId, tl_float32 angle, tl_int32 chrType, tl_int32 vowType,
                      tl_int32 level);
  bool IsNearMap(tl_int32 mapUid) const;
  bool IsConnectMap(tl_int32 mapUid) const;
  bool IsOnline() const { return isActive && !sawSignOut && !sawLanDisconnected; }
  bool IsOffline() const { return !IsOnline(); }
  bool IsCooperativeVow() const { return current.vowType >= 1 && current.vowType <= 3; }
  tl_int32 GetMapUid() const { return current.mapUid; }
  bool SetLocalSignIn(tl_int32 state);
  // The game flow's status: the LAN was lost, or the user signed out, in a frame since the
  // last ResetStatus (the latched events above stay as they are).
  bool IsLinkLostStatus() const { return statusLinkLost; }
  bool IsSignInChangedStatus() const { return statusSignOut; }
  void ResetStatus() {
    statusLinkLost = false;
    statusSignOut = false;
  }
  tl_int32 CompareLevel(tl_int32 otherLevel, tl_int32 otherChrType) const;
  static TLKR::TLAllocator* GetHeap();
  // The network layer's settings when it is started without any: the online heap and the
  // engine's defaults, with a 40 KiB receive buffer (engine 16) and 18 datagram sockets
  // (engine 8). Create installs it as the network service's no-settings maker, Destroy
  // takes it back; the heap is read at each start.
  static void DefaultServiceSettings(TLNW::NetworkInitParams* record);

  // The maker of the network system step (the network steps install theirs); Initialize
  // makes the step through it, Finalize lets it go.
  static void SetSysStepHooks(const ZarnNetSysStepHooks* hooks);
  TaskItem* GetSysStepItem() const { return sysStepItem_; }
  // The network system step's control block (the step keeps it; null: no step).
  void SetSysStep(ZarnNetSysStepControl* step) { sysStep_ = step; }
  ZarnNetSysStepControl* GetSysStep() const { return sysStep_; }
  ZarnNetRandom& GetRandom() { return random; }
  // A fresh 64-bit serial for the records the local player publishes (high word, then
  // low word): the counter is seeded from the random generator on first use and counts
  // up from there, so serials stay unique for this player.
  void NextSerial(tl_int32* high, tl_int32* low);

  // The manager's debug page under the root (nothing for null): the title line with the
  // enabled state, the channel, the version and the sign-out, the latched events, the
  // four switches, the link state and the connection figures. Finalize removes it.
  void BuildDebugPage(DbgMenuNode* root);
  DbgMenuNode* GetDebugPage() const { return debugPage_; }

  static void NetIdFromWide(tl_uint8 dst[16], const tl_wchar* src);
  static void NetIdToWide(const tl_uint8 src[16], tl_wchar* dst);
  static TLString NetIdToString(const tl_uint8 id[16]);

  bool isActive = false;
  bool isEnabled = true;
  bool isAllowed = true;
  tl_uint8 activeChannel = 0;
  ZarnNetRandom random{0};
  bool sawLanConnected = false;
  bool sawLanDisconnected = false;
  bool sawSignIn = false;
  bool sawSignOut = false;
  bool sawOnline = false;
  bool sawOffline = false;
  bool localSignIn = false;
  bool sawUserSignIn = false;
  bool sawUserSignOut = false;
  tl_int32 lastLinkState = 0;
  bool linkStateReset = false;
  tl_uint8 ownAddress[16] = {};
  tl_uint8 ownNetId[16] = {};
  ZarnNetPlayerState current;
  ZarnNetPlayerState pending;
  tl_int32 activeConnectionCount = 0;
  tl_int32 ambassadorConnectionCount = 0;
  tl_int32 connectMapUidCount = 0;
  tl_int32 connectMapUids[16] = {};
  tl_int32 nodeConnectSkipCount = 0;
  bool enableProperty = true;
  tl_uint8 selectedChannel = 7;
  bool forceLanDisconnect = false;
  bool forceSignOut = false;
  bool overrideLinkState = false;
  tl_int32 linkState = 0;
  bool statusLinkLost = false;
  bool statusSignOut = false;
  tl_uint8 titleByte = 0;

 private:
  ZarnNetManImp(tl_uint32 seed, ZarnNetSurveillance* surveillance);
  void UpdateNetworkEvents();
  void ControlSysStep();

  ZarnNetSurveillance* surveillance_;
  DbgMenuNode* debugPage_ = nullptr;
  ZarnNetSysStepControl* sysStep_ = nullptr;
  TaskItem* sysStepItem_ = nullptr;
  ZarnNetDb* dbs_[kDbCount] = {};
  tl_uint64 serial_ = 0;
  bool serialSeeded_ = false;
};

}  // namespace NS_ZARN
