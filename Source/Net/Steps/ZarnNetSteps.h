// The network steps on task line 4.
//
// ZarnNetSysStep brings the middleware's peer-to-peer system up and down: it waits until
// the online manager asks for online play and the user is signed in, takes the local
// address and online name, starts the connection-management step (and, while its lobby
// test switch is on, the lobby step), and when online play is no longer wanted, the user
// signs out or the step is told to end, ends them, stops the peer-to-peer system and
// starts over. The online manager makes it once and steers it through its control block.
//
// ZarnNetConnectManStep keeps a pool of 32 connection slots (ZarnNetConnectStep), up to
// 26 of them in use, gives spare ones a passive target, takes sign, node and lobby
// requests under slowly refilling connection tickets and, every 1.2 s while more than
// the base count are in use, drops one connection by a fixed preference.
//
// ZarnNetConnectStep is one slot: it waits for a target, connects to that peer (or waits
// for any peer), runs the peer link of the fourteen databases over channel 100 while the
// connection lasts and comes back idle when it ends, fails or is dropped.
//
// ZarnNetLobbyStep finds peers through a lobby of the middleware: it joins with a profile
// naming up to three peers it wants, searches the lobby for candidates and for members
// that named this player, and asks the connection manager for a lobby connection to each
// member that named it. The system step runs it while its lobby test switch is on.
//
// All run on the main thread; the middleware's event thread only appends to the system
// and lobby steps' event queues under their locks. Random choices draw from the online manager's
// generator.
#pragma once

#include "ApplicationLibrary/Wickerline2/source/WLSession.h"
#include "ClassLibrary/Core/Kernel/Sync/TLLightMutex.h"
#include "ClassLibrary/Core/Util/TLLifecycleAdapter.h"
#include "Source/Net/Steps/ZarnNetStepServices.h"
#include "Source/Net/ZarnNetLobbyProfile.h"
#include "Source/Net/ZarnNetManImp.h"
#include "Source/Net/ZarnNetNodeDb.h"
#include "Source/Net/ZarnNetSosDb.h"
#include "Source/Task/Step.h"

namespace NS_ZARN {

class DbgMenuNode;
class ZarnNetConnectManStep;
class ZarnNetManImp;

class ZarnNetConnectStep : public Step<ZarnNetConnectStep> {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  enum Kind : tl_int32 { kNone = 0, kPassive = 1, kLobby = 2, kNode = 3, kSos = 4 };
  static constexpr tl_int32 kTableSize = 17;
  static constexpr tl_float32 kReadySeconds = 5.0f;
  static constexpr tl_float32 kKeepAliveSeconds = 30.0f;

  explicit ZarnNetConnectStep(ZarnNetConnectManStep* owner);
  ~ZarnNetConnectStep() override;
  void Execute(float dt, TaskItem* item) override;

  bool RequestPassive();
  bool RequestLobby(const tl_uint8 id[16]);
  bool RequestNode(const tl_uint8 id[16]);
  bool RequestSos(const tl_uint8 id[16]);
  void ArmKeepAlive();
  void UpdateKeepAlive(tl_float32 dt);
  // Ends the peer link and the connection now and ends the step: its owner goes while the
  // slot may still be held elsewhere, and the link must not outlive the databases.
  void Abandon();

  tl_int32 GetConnectionState() const;
  tl_int32 GetKind() const { return kind_; }
  bool IsIdle() const { return idle_; }
  bool IsKeepAlive() const { return keepAlive_; }
  tl_float32 GetKeepAliveTimer() const { return keepAliveTimer_; }
  const tl_uint8* GetPeerId() const { return peerId_; }
  ZarnNetDbIfMan* GetLink() const { return link_; }
  tl_int32 GetConnectionNumber() const { return number_; }
  ZarnNetPeerConnection* GetConnection() const { return connection_; }
  // The step's debug page (null while the online manager has no page).
  DbgMenuNode* GetDebugPage() const { return debugPage_; }

  bool endRequest = false;
  bool resetRequest = false;

 private:
  void Idle(float dt, TaskItem* item);
  void WaitTarget(float dt, TaskItem* item);
  void Listen(float dt, TaskItem* item);
  void WaitIncoming(float dt, TaskItem* item);
  void Connect(float dt, TaskItem* item);
  void WaitOutgoing(float dt, TaskItem* item);
  void Connected(float dt, TaskItem* item);
  void OpenDatabases(float dt, TaskItem* item);
  void StartAll(float dt, TaskItem* item);
  void Exchange(float dt, TaskItem* item);
  void Disconnect(float dt, TaskItem* item);
  void End(float dt, TaskItem* item);
  bool RequestActive(Kind kind, const tl_uint8 id[16]);
  void Go(tl_int32 state, bool now);
  // The checks at the end of a state: the reset request to 0, the end request to 15 (or
  // both to 14 from the states with a link).
  void CommonChecks(bool viaDisconnect);
  void DestroyRequest();
  void DestroyLink();
  void Teardown();
  // The slot's node hangs under its connection manager's page.
  void BuildDebugPage(DbgMenuNode* parent);
  void RemoveDebugPage();

  static const StateFunction kStates[kTableSize];

  ZarnNetConnectManStep* owner_;
  DbgMenuNode* debugPage_ = nullptr;
  ZarnNetManImp* pageManager_ = nullptr;
  ZarnNetPeerConnection* connection_ = nullptr;
  tl_int32 number_ = -1;
  bool idle_ = true;
  tl_int32 kind_ = kNone;
  tl_uint8 peerId_[16] = {};
  ZarnNetConnectRequest* request_ = nullptr;
  ZarnNetDbIfMan* link_ = nullptr;
  tl_float32 readyTimer_ = 0.0f;
  bool keepAlive_ = false;
  tl_float32 keepAliveTimer_ = 0.0f;
};

class ZarnNetConnectManStep : public Step<ZarnNetConnectManStep>,
                              public ZarnNetNodeConnector,
                              public ZarnNetSosConnector {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  static constexpr tl_int32 kTableSize = 3;
  static constexpr tl_int32 kLine = 4;
  static constexpr tl_int32 kSlotKey = 3;
  static constexpr tl_float32 kEvaluationSeconds = 1.2f;
  static constexpr tl_float32 kRatioSeconds = 600.0f;

  // Shared by every instance; only the debug menu changes them.
  struct Settings {
    tl_int32 maxTickets = 5;
    tl_float32 refillStart = 18.0f;
    tl_float32 refillEnd = 36.0f;
  };
  static Settings& GetSettings();

  explicit ZarnNetConnectManStep(ZarnNetManImp& manager);
  ~ZarnNetConnectManStep() override;

  // ZarnNetSosConnector
  bool RequestSosConnection(const tl_uint8 id[16]) override;
  bool RequestNodeConnectionById(const tl_uint8 id[16]);
  bool RequestLobbyConnection(const tl_uint8 id[16]);
  void ConsumeTicket();

  // ZarnNetNodeConnector
  bool RequestNodeConnection(const ZarnNetNodeRecord& node) override;
  tl_int32 GetConnectionTickets() override { return tickets; }

  bool IsAccepting() const { return accepting_; }
  tl_int32 GetActiveCount() const { return active_.count; }
  tl_int32 GetFreeCount() const { return free_.count; }
  tl_int32 GetSlotCount() const { return all_.count; }
  // The slots in the active list's order.
  ZarnNetConnectStep* GetActiveSlot(tl_int32 index) const;
  ZarnNetConnectStep* GetSlot(tl_int32 index) const;
  ZarnNetManImp& GetManager() const { return manager_; }
  // The step's debug page (null while the online manager has no page).
  DbgMenuNode* GetDebugPage() const { return debugPage_; }

  bool endRequest = false;
  tl_int32 tickets = 0;
  tl_float32 refillTimer = 0.0f;
  tl_float32 intervalRatio = 0.0f;
  tl_float32 ratioTimer = kRatioSeconds;
  tl_int32 maxSlots = 32;
  tl_int32 baseCount = 20;
  tl_int32 spareCount = 6;
  tl_float32 evaluationTimer = 0.0f;
  tl_int32 resultInUse = 0;
  tl_int32 resultActive = 0;
  tl_int32 resultAmbassadors = 0;
  tl_int32 resultWantedMaps = 0;
  tl_int32 resultSkipCount = 0;

 private:
  // A fixed list of task items (at most 32), kept in order.
  struct ItemList {
    static constexpr tl_int32 kCapacity = 32;
    TaskItem* items[kCapacity] = {};
    tl_int32 count = 0;
    bool Append(TaskItem* item);
    void RemoveAt(tl_int32 index);
    bool Remove(TaskItem* item);
    tl_int32 Find(const TaskItem* item) const;
  };
  void CreatePool(float dt, TaskItem* item);
  void Run(float dt, TaskItem* item);
  void Shutdown(float dt, TaskItem* item);
  void Evaluate();
  bool Request(ZarnNetConnectStep::Kind kind, const tl_uint8 id[16]);
  tl_uint32 Random(tl_uint32 n);
  static ZarnNetConnectStep* SlotOf(const TaskItem* item);
  void BuildDebugPage();
  void RemoveDebugPage();

  static const StateFunction kStates[kTableSize];

  ZarnNetManImp& manager_;
  DbgMenuNode* debugPage_ = nullptr;
  bool accepting_ = false;
  ItemList all_;
  ItemList active_;
  ItemList free_;
};


// What a lobby member publishes: the values it reads back from a search result.
struct ZarnNetLobbyMemberProfile {
  tl_int32 a = -1;
  tl_int16 b = 0;
  tl_int16 c = 0;
  tl_int16 d = 0;
  // Bits 0-5 the tag 44, bits 6-9 the channel's low four bits.
  tl_uint16 tagChannel = 0;
  tl_uint8 reserved[4] = {};
  tl_uint8 targets[3][16] = {};
};

class ZarnNetLobbyStep : public Step<ZarnNetLobbyStep> {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  static constexpr tl_int32 kTableSize = 15;
  static constexpr tl_int32 kMaxCandidates = 3;
  // Members kept as choosers: every member three full searches can list.
  static constexpr tl_size kMaxChoosers = 150;
  static constexpr tl_int32 kSearchMaximum = 50;
  static constexpr tl_int32 kSearchCount = 4;
  static constexpr tl_int32 kProfileTag = 44;
  static constexpr tl_uint32 kInLobbyKey = 0x10000010u;
  // The members' search keys: the query kind, the tag, the channel and the two halves of
  // the id asked for.
  static constexpr tl_uint32 kQueryKindKey = 0x80000008u;
  static constexpr tl_uint32 kQueryTagKey = 0x10000023u;
  static constexpr tl_uint32 kQueryChannelKey = 0x10000024u;
  static constexpr tl_uint32 kQueryIdKeys[2] = {0x2000001Du, 0x2000001Eu};
  static constexpr tl_uint32 kTargetKeys[3][2] = {
      {0x20000015u, 0x20000017u}, {0x20000018u, 0x20000019u}, {0x2000001Au, 0x2000001Bu}};

  struct Member {
    tl_uint8 id[16] = {};
    ZarnNetLobbyMemberProfile profile;
  };
  // A member search: request 0 lists candidates, requests 1-3 the members that chose
  // this player as their first, second or third target.
  struct Search {
    tl_uint32 tag = 0;
    bool candidate = false;
    bool chooser = false;
    bool pending = false;
  };

  // Takes a reference on the connection manager's task for the step's life.
  ZarnNetLobbyStep(ZarnNetConnectManStep* owner, tl_uint8 channel);
  ~ZarnNetLobbyStep() override;

  // The middleware's event thread: events 40-44 addressed to the step and 45 addressed
  // to one of its searches are queued, others ignored. Always false.
  static bool OnEvent(const TLWL::WLEvent* event, void* self);

  // The published attribute list of a profile (inLobby is the value of 0x10000010).
  static bool BuildAttributes(const ZarnNetLobbyMemberProfile& profile, const tl_uint8 ownId[16], tl_uint8 channel,
                              bool inLobby, ZarnNetProfile& out);
  // The query of a search kind (1 candidates, 2-4 the members whose target 1-3 is the id).
  static bool BuildQuery(tl_int32 kind, const tl_uint8 ownId[16], tl_uint8 channel, ZarnNetProfile& out);
  // A member's profile read back (the tag and channel are the reader's own).
  static void ReadProfile(const ZarnNetProfile& values, tl_uint16 tagChannel, ZarnNetLobbyMemberProfile& out);

  tl_uint32 GetTag() const { return tag_; }
  const Search& GetSearch(tl_int32 i) const { return searches_[i]; }
  const ZarnNetLobbyMemberProfile& GetOwnProfile() const { return own_; }
  tl_size GetCandidateCount() const { return candidates_.size(); }
  const Member& GetCandidate(tl_size i) const { return candidates_[i]; }
  tl_size GetChooserCount() const { return choosers_.size(); }
  const Member& GetChooser(tl_size i) const { return choosers_[i]; }
  bool IsJoinPending() const { return joinPending_; }
  bool IsLeavePending() const { return leavePending_; }
  ZarnNetLobby* GetLobby() const { return lobby_; }
  ZarnNetConnectManStep* GetOwner() const { return owner_; }
  // The step's debug page (null while the online manager has no page).
  DbgMenuNode* GetDebugPage() const { return debugPage_; }

  bool endRequest = false;
  bool noCandidates = false;
  tl_int32 accessesLeft = 0;
  tl_int32 maxAccesses = 5;
  tl_float32 accessTimer = 0.0f;
  tl_float32 restTime = 1.0f;

 private:
  void Register(float dt, TaskItem* item);
  void Pass(float dt, TaskItem* item);
  void Join(float dt, TaskItem* item);
  void WaitJoin(float dt, TaskItem* item);
  void StartVisit(float dt, TaskItem* item);
  void Round(float dt, TaskItem* item);
  void WaitRound(float dt, TaskItem* item);
  void Leave(float dt, TaskItem* item);
  void WaitLeave(float dt, TaskItem* item);
  void End(float dt, TaskItem* item);
  void ProcessEvents();
  void HandleResult(const Search& search, const TLWL::WLEvent& event);
  bool Publish(bool inLobby);
  void ResetOwnProfile();
  void ReleaseLobby();
  const tl_uint8* OwnId() const;
  void BuildDebugPage();
  void RemoveDebugPage();

  static const StateFunction kStates[kTableSize];

  ZarnNetConnectManStep* owner_;
  DbgMenuNode* debugPage_ = nullptr;
  ZarnNetManImp* pageManager_ = nullptr;
  TLWLD::LightMutex lock_;
  TLWL::WLVector<TLWL::WLEvent> incoming_;
  TLWL::WLVector<TLWL::WLEvent> working_;
  // The server, world and lobby list answers: kept only while asked for (the step never
  // asks; the middleware's answers of these kinds are dropped).
  struct ListResult {
    bool requested = false;
    TLWL::WLEvent result;
  };
  ListResult lists_[3];
  ZarnNetLobby* lobby_ = nullptr;
  tl_uint8 channel_;
  tl_uint32 tag_;
  bool joinPending_ = false;
  bool leavePending_ = false;
  bool listening_ = false;
  Search searches_[kSearchCount];
  ZarnNetLobbyMemberProfile own_;
  TLWL::WLVector<Member> candidates_;
  TLWL::WLVector<Member> choosers_;
  tl_uint8 noId_[16] = {};
};

class ZarnNetSysStep : public Step<ZarnNetSysStep>, public ZarnNetNodeLobby {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  static constexpr tl_int32 kTableSize = 11;
  static constexpr tl_int32 kLine = 4;
  static constexpr tl_int32 kConnectManKey = 2;
  static constexpr tl_int32 kLobbyKey = 1;
  static constexpr tl_int32 kEventStart = 46;
  static constexpr tl_int32 kEventStop = 47;
  static constexpr tl_uint32 kP2PConfig[7] = {100, 12288, 6004, 1073741828, 65536, 65536, 262144};

  ZarnNetSysStep();
  ~ZarnNetSysStep() override;
  void Execute(float dt, TaskItem* item) override;

  // The middleware's event thread: events 46 and 47 are queued, others ignored.
  static bool OnEvent(const TLWL::WLEvent* event, void* self);

  ZarnNetConnectManStep* GetConnectMan() const;
  ZarnNetLobbyStep* GetLobbyStep() const;
  // ZarnNetNodeLobby: the node database's lobby bomb went off; a running lobby step is
  // asked to end (it leaves the lobby first).
  void RequestExit() override;
  TaskItem* GetConnectManItem() const { return connectManItem_; }
  TaskItem* GetLobbyItem() const { return lobbyItem_; }
  bool IsInitRequested() const { return initRequested_; }
  bool IsTermRequested() const { return termRequested_; }
  // The step's debug page (null while the online manager has no page).
  DbgMenuNode* GetDebugPage() const { return debugPage_; }

  // The online manager's control block (enableRequest, disableRequest, enableChannel,
  // isConnected).
  ZarnNetSysStepControl control;
  bool endRequest = false;
  bool lobbyTest = false;

 private:
  void Register(float dt, TaskItem* item);
  void StartP2P(float dt, TaskItem* item);
  void WaitStart(float dt, TaskItem* item);
  void WaitEnable(float dt, TaskItem* item);
  void StartConnectMan(float dt, TaskItem* item);
  void WaitAccepting(float dt, TaskItem* item);
  void Connected(float dt, TaskItem* item);
  void EndSteps(float dt, TaskItem* item);
  void StopP2P(float dt, TaskItem* item);
  void WaitStop(float dt, TaskItem* item);
  void HandleEvents();
  void BuildDebugPage();
  void RemoveDebugPage();

  static const StateFunction kStates[kTableSize];
  static constexpr tl_int32 kQueueCapacity = 32;

  DbgMenuNode* debugPage_ = nullptr;
  ZarnNetManImp* pageManager_ = nullptr;
  TaskItem* connectManItem_ = nullptr;
  TaskItem* lobbyItem_ = nullptr;
  TLUT::TLLifecycleAdapter<TLKR::TLPlainLightMutex> eventLock_;
  tl_int32 pending_[kQueueCapacity] = {};
  tl_int32 pendingCount_ = 0;
  bool listening_ = false;
  bool initRequested_ = false;
  bool termRequested_ = false;
};

// Makes the system step on task line 4 for the online manager (installed as the
// manager's system-step maker): the line is created when missing, the step is made by
// its registered name "Step<ZarnNetSysStep>"'s class and added with key 0. Null when the
// task manager, the line or the step cannot be had; no item is added without a task.
TaskItem* MakeNetSysStep(ZarnNetSysStepControl** control);

}  // namespace NS_ZARN
