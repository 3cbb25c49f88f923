// The game's one network session manager. It asks the middleware to host, join and leave
// a session of up to four players, keeps the members, binds each remote member to one of
// the three remote-player slots of the game data and to a player number, carries the game
// packets (PacketStorage.h) and runs the player-data exchange (GwPlayerDataMan.h).
//
// Threads: the middleware calls the listener on its event thread. The listener only copies
// the event into the pending queue under the event lock; the state word, the flags and the
// server and lobby lists change in Update on the main thread, which drains that queue.
// Everything else is main-thread only.
#pragma once

#include <deque>
#include <memory>
#include <vector>

#include "ApplicationLibrary/Wickerline2/source/WLSession.h"
#include "Source/Net/PacketStorage.h"

namespace NS_ZARN {

class DbgMenuNode;
struct PlayerInputStatus;
class GwPlayerDataMan;
class ZarnBlockPlayerList;

// Evaluations received from and given to the other players.
struct PlayerAssessRecord {
  tl_int32 received[3] = {};
  tl_int32 sentCount = 0;
  tl_int32 reserved = 0;
  tl_wchar evaluatedNames[3][17] = {};
};

class ZarnSessionManagerImp {
 public:
  // A framed outgoing packet kept for a retry.
  class Packet {
   public:
    Packet(const tl_uint8* framed, tl_int32 size);
    virtual ~Packet() {}
    tl_int32 size;
    std::vector<tl_uint8> bytes;
  };
  struct SlotBinding {
    TLWL::WLRefHandle member;
    tl_int32 slot = 3;
    tl_int32 playerNumber = 0;
  };

  static constexpr tl_int32 kMaxMembers = 4;
  static constexpr tl_int32 kRetryLimit = 1000;
  static constexpr tl_int32 kNetworkStatusUnread = 5;
  static constexpr tl_uint32 kHeapGuardBytes = 65536;
  static constexpr tl_float32 kForceJoinSeconds = 55.0f;
  static constexpr tl_int32 kNoChrType = 14;

  // The one manager: made at start-up, destroyed at shutdown.
  static ZarnSessionManagerImp* Create();
  static void Destroy();
  static ZarnSessionManagerImp* GetInstance();

  ZarnSessionManagerImp();
  virtual ~ZarnSessionManagerImp();
  ZarnSessionManagerImp(const ZarnSessionManagerImp&) = delete;
  ZarnSessionManagerImp& operator=(const ZarnSessionManagerImp&) = delete;

  // ---- queries
  bool IsMultiplayClient() const;
  bool IsMultiplayHost() const;
  bool IsInMultiplay() const;
  tl_int32 GetRemotePlayerSlot(const TLWL::WLRefHandle& member) const;
  TLWL::WLRefHandle FindMemberBySlot(tl_int32 slot) const;
  tl_int32 GetPeerIndexOnHost(const TLWL::WLRefHandle& member) const;
  tl_int32 GetPlayerNumber(const TLWL::WLRefHandle& member) const;
  // A guest takes the number a member's own summary states, when it is 1..32766 and no
  // other player's; false otherwise.
  bool AdoptPlayerNumber(const TLWL::WLRefHandle& member, tl_int32 number);
  tl_int32 GetState() const { return state_; }
  tl_int32 GetPhase() const { return phase_; }
  void SetPhase(tl_int32 phase) { phase_ = phase; }
  bool IsSessionActive() const { return holder_.IsActive(); }
  tl_int32 GetMemberCount() const { return static_cast<tl_int32>(members_.size()); }
  const TLWL::WLRefHandle& GetMember(tl_int32 index) const;
  const TLWL::WLRefHandle& GetHostHandle() const { return host_; }
  tl_int32 GetStorageCount() const { return static_cast<tl_int32>(storages_.size()); }
  tl_int32 GetWaitingCount() const { return static_cast<tl_int32>(waiting_.size()); }
  tl_int32 GetQueuedPacketCount() const;
  tl_int32 GetMemberLimit() const { return memberLimit_; }
  tl_float32 GetRoomTimeout() const { return roomTimeout_; }
  // A hosted room waits at least this long for its first guest (never shortened).
  void RaiseRoomTimeout(tl_float32 atLeast) {
    if (atLeast > roomTimeout_) roomTimeout_ = atLeast;
  }
  // The network status word (0 online, 1 to 4 failure reasons, 5 not read yet) and the
  // no-servers byte (the server list came back empty).
  tl_int32 GetNetworkStatus() const { return networkStatus_; }
  tl_uint8 GetNoServers() const { return noServers_; }
  tl_float32 GetRoomVanishTimer() const { return roomVanishTimer_; }
  bool IsLocked() const { return lock_ != 0; }
  // The sign-range record of the force-join signs: two bytes and the seconds; the reset
  // clears both and sets 55 s.
  struct SignRange {
    tl_uint8 first = 0;
    tl_uint8 second = 0;
    tl_float32 seconds = 55.0f;
  };
  SignRange& GetSignRange() { return signRange_; }
  void ResetSignRange() { signRange_ = SignRange(); }
  // The reload request of the next map (3: a summoned player's reload; 0 none).
  void SetReloadRequest(tl_int32 request) { reloadRequest_ = request; }
  tl_int32 GetReloadRequest() const { return reloadRequest_; }
  void SetLock(bool on) { lock_ = on ? 1 : 0; }
  tl_int32 GetSentLastSecond() const { return sentLastSecond_; }
  tl_int32 GetReceivedLastSecond() const { return receivedLastSecond_; }
  const TLWL::WLRefHandle& GetLocalMember() const { return local_; }
  GwPlayerDataMan* GetPlayerDataMan() const { return playerData_.get(); }
  ZarnBlockPlayerList* GetBlockList() const { return blockList_.get(); }
  PlayerAssessRecord& GetAssessRecord() { return assess_; }
  PacketStorage* FindStorage(const TLWL::WLRefHandle& member) const;
  const std::vector<SlotBinding>& GetBindings() const { return bindings_; }
  bool IsConnectionLostRaised() const { return connectionLostRaised_ != 0; }
  bool IsEndPending() const { return endPending_ != 0; }
  void SetEndHold(bool on) { endHold_ = on ? 1 : 0; }
  // The not-evaluated players' names (at most two).
  tl_int32 GetNotEvaluatedCount() const { return static_cast<tl_int32>(notEvaluated_.size()); }
  // The name by index (null outside the list), and the list emptied.
  const tl_wchar* GetNotEvaluatedName(tl_int32 index) const;
  void ClearNotEvaluated() { notEvaluated_.clear(); }
  // The revenge list: the invaders' 16-byte online ids with the player's decision (0 not
  // chosen, 1 chosen without a request, 2 revenge requested). A known id takes the new
  // value; a value outside 0..2 or an all-zero id is refused. At most kRevengeEntries ids
  // are kept (the oldest goes).
  struct RevengeEntry {
    tl_uint8 onlineId[16] = {};
    tl_int32 value = 0;
  };
  static constexpr tl_size kRevengeEntries = 8;
  bool RecordRevenge(const tl_uint8 (&onlineId)[16], tl_int32 value);
  const std::vector<RevengeEntry>& GetRevengeList() const { return revenge_; }
  // The count of assessments sent, zeroed by the take.
  tl_int32 TakeSentAssessmentCount();
  // The three values received from the players of the remote slots cleared.
  void ClearReceivedAssessments();
  // True unless a remote slot taken by a human player (chr type 0 or 1, player number not
  // -1) has no value received from that player.
  bool IsAllEvaluated() const;
  bool IsForceJoinArmed() const { return forceJoinArmed_ != 0; }
  tl_int32 GetForceJoinKind() const { return forceJoinKind_; }
  tl_float32 GetForceJoinTimer() const { return forceJoinTimer_; }
  // The local member's online id text; empty without a valid local member.
  void GetLocalOnlineIdText(TLString& out) const;

  // ---- requests
  bool RequestHostSession(tl_int32 mapId, tl_float32 roomTimeout);
  bool JoinSession(const TLWL::WLSessionInfo& target);
  bool JoinByMatching();
  void BeginLeaveSession();
  void Update(tl_float32 dt);
  void EnterInWorldPhase();
  // Play on a map: the in-play byte; its start raises the block list's value by 13; its end
  // clears the force-join record (timer back to 55 s).
  void SetSessionInPlay(bool on) { inPlay_ = on ? 1 : 0; }
  bool IsSessionInPlay() const { return inPlay_ != 0; }
  void OnPlayStart();
  void EndSessionMap();
  TLWL::WLRefHandle TakeReadyWaitingMember();
  void KickWaitingMembers();
  bool SendToHost(tl_int32 kind, const void* data, tl_int32 size);
  // Called by the player character: kinds 1, 6 and 11 arm the force-join timer (force-join
  // kind 1, 2, 3); any other kind cancels it unless the join-kind table keeps it.
  void SetForceJoinKind(tl_int32 kind);
  // The local player character takes the local game data's chr type and the local member
  // handle (only while the session has members).
  void RefreshLocalPlayer();
  // The in-world step registers its new local player character: the refresh above.
  void RegisterLocalPlayer() { RefreshLocalPlayer(); }
  // A guest has arrived in the host's world: the local player's data (chr type,
  // appearance, values, summary and look) goes to every member and the party record's
  // connected count follows the session's members.
  void NotifyArrival();
  // A saved game was loaded: the records kept of earlier members (the not-evaluated
  // players and the assessment record with its names, values and count) belong to the
  // character that played before and are dropped.
  void DropMemberRecords();
  // The host sends a guest away (kind 37, the guest leaves) or has the middleware remove
  // it; `player` is the guest's player character as the world links know it. Both tell
  // the event system of the removal first; false when not hosting or without the player.
  bool DismissPlayer(const void* player);
  bool KickPlayer(const void* player);
  bool BroadcastChrType();
  void SendAssessment(tl_int32 value, tl_int32 slot);
  TLWL::WLSessionInfo& GetSessionInfo();

  // ---- packets
  bool SendPacketToAll(tl_int32 kind, const void* data, tl_int32 size);
  bool SendPacketToMember(const TLWL::WLRefHandle& member, tl_int32 kind, const void* data, tl_int32 size);
  tl_int32 ReceivePacket(const TLWL::WLRefHandle& member, tl_int32 kind, void* buffer, tl_int32 capacity);
  tl_int32 ReceiveFromHost(tl_int32 kind, void* buffer, tl_int32 capacity);
  // The member's status records (kind 1) in the order they arrived: one take each whatever
  // its size, so that a long record queued before a short one is handed over first. Each of
  // the two forms (28 and 36 bytes) goes to `apply`; a record of another size is taken and
  // dropped. Answers the records handed over.
  tl_int32 TakePlayerInputRecords(const TLWL::WLRefHandle& member,
                                  void (*apply)(const PlayerInputStatus& status, void* context), void* context);

  // ---- the listener (event thread); public for the tests' direct delivery
  static bool OnMiddlewareEvent(const TLWL::WLEvent* event, void* context);
  tl_int32 GetPendingEventCount();
  // The title's menu set-up empties the queue of middleware events not handled yet.
  void ClearPendingEvents();

  // The lobby index of a map id's area and block (AA*100+BB).
  static tl_int32 LobbyIndexForMap(tl_int32 mapId);
  // The hosted session's eleven attributes.
  void BuildHostAttributes(TLWL::WLVector<TLWL::WLValue>& out) const;

  // ---- the debug page: a node "Network" under the root (nothing without one, or when
  // the page exists); it goes with the manager.
  void BuildDebugPage(DbgMenuNode* root);
  DbgMenuNode* GetDebugPage() const { return debugPage_; }
  bool IsDebugAutoMatching() const { return debugAutoMatching_ != 0; }
  void SetDebugAutoMatching(bool on) { debugAutoMatching_ = on ? 1 : 0; }
  // The packets of a kind (0..59) taken from the members' storages since the start and
  // their bytes (header and payload); 0 for another kind.
  tl_int32 GetReceivedKindCount(tl_int32 kind) const;
  tl_int32 GetReceivedKindBytes(tl_int32 kind) const;

 private:
  friend struct SessionManagerDebugPage;
  struct MemberQueue {
    TLWL::WLRefHandle member;
    std::deque<std::unique_ptr<Packet>> packets;
  };
  struct Storage {
    TLWL::WLRefHandle member;
    std::unique_ptr<PacketStorage> storage;
  };

  bool StartPlatformServices();
  void ConfigureChannels();
  void SelectLobbyForMap(tl_int32 mapId);
  void SyncMembers();
  void ProcessEvents();
  bool HandleEvent(const TLWL::WLEvent& event);
  void BecomeHost();
  void BecomeClient();
  void OnMemberJoined(const TLWL::WLRefHandle& member);
  void OnMemberLeft(const TLWL::WLRefHandle& member);
  void EndSession();
  void ResetRemoteSlots();
  void ResetForceJoin();
  void ReceivePump();
  void FlushRetries();
  bool QueueRetry(MemberQueue* queue, const tl_uint8* framed, tl_int32 size);
  void ClearRetryQueues();
  void DeleteStorage(const TLWL::WLRefHandle& member);
  void DeleteMemberQueue(const TLWL::WLRefHandle& member);
  void DropMemberStream(const TLWL::WLRefHandle& member);
  tl_int32 NextPlayerNumber();
  void AddNotEvaluated(const tl_wchar* name);
  void ReceiveAssessments();
  // The member a player character stands for, after the removal notice; empty when the
  // local player is not the host, or the character is unknown.
  TLWL::WLRefHandle RemovalTarget(const void* player, tl_int32 variant);

  TLWL::WLSessionHandle holder_;
  TLWL::WLSessionInfo joinTarget_;
  tl_uint8 servicesStarted_ = 0;
  tl_uint8 listsRequested_ = 0;
  tl_uint8 noServers_ = 0;
  tl_int32 memberLimit_ = kMaxMembers;
  tl_int32 state_ = kSessionNone;
  std::unique_ptr<GwPlayerDataMan> playerData_;
  tl_int32 nextPlayerNumber_ = 0;
  std::vector<Storage> storages_;
  std::vector<std::unique_ptr<MemberQueue>> memberQueues_;
  std::deque<std::unique_ptr<Packet>> broadcastQueue_;
  TLWL::WLRefHandle host_;
  // The host a guest joined (the one whose loss ends the guest's multiplay).
  TLWL::WLRefHandle joinedHost_;
  TLWL::WLRefHandle local_;
  TLWL::WLVector<TLWL::WLRefHandle> members_;
  std::vector<TLWL::WLRefHandle> waiting_;
  std::vector<SlotBinding> bindings_;
  TLWL::WLVector<TLWL::WLEvent> pending_;
  TLWLD::LightMutex eventLock_;
  TLWL::WLVector<TLWL::WLServerInfo> servers_;
  TLWL::WLVector<TLWL::WLLobbyEntry> lobbies_;
  tl_int32 networkStatus_ = kNetworkStatusUnread;
  tl_uint8 signInRequested_ = 0;
  // A join request was accepted: the join hook is due at the next update.
  tl_uint8 joinHookPending_ = 0;
  tl_int32 phase_ = kPhaseNone;
  tl_int32 bytesSent_ = 0;
  tl_int32 bytesReceived_ = 0;
  tl_int32 sentLastSecond_ = 0;
  tl_int32 receivedLastSecond_ = 0;
  tl_float32 trafficTimer_ = 0.0f;
  PlayerAssessRecord assess_;
  std::unique_ptr<ZarnBlockPlayerList> blockList_;
  tl_float32 roomTimeout_ = -1.0f;
  tl_uint8 connectionLostPending_ = 0;
  tl_uint8 signedOut_ = 0;
  tl_uint8 lock_ = 0;
  SignRange signRange_;
  tl_int32 reloadRequest_ = 0;
  tl_uint8 connectionLostRaised_ = 0;
  tl_uint8 signOutRaised_ = 0;
  tl_uint8 signInChangeRaised_ = 0;
  tl_uint8 endPending_ = 0;
  tl_uint8 endHold_ = 0;
  std::vector<std::vector<tl_wchar>> notEvaluated_;
  std::vector<RevengeEntry> revenge_;
  tl_uint8 forceJoinArmed_ = 0;
  tl_uint8 forceJoinKind_ = 0;
  tl_float32 forceJoinTimer_ = kForceJoinSeconds;
  tl_int32 chrTypeAtLeave_ = kNoChrType;
  tl_float32 roomVanishTimer_ = -1.0f;
  tl_int32 networkErrorLevel_ = 0;
  // EnterInWorldPhase gave the guest its phantom's character type.
  tl_uint8 joinKindApplied_ = 0;
  tl_uint8 inPlay_ = 0;
  DbgMenuNode* debugPage_ = nullptr;
  tl_uint8 debugAutoMatching_ = 0;
  tl_int32 receivedKindCount_[kPacketKinds] = {};
  tl_int32 receivedKindBytes_[kPacketKinds] = {};
};

}  // namespace NS_ZARN
