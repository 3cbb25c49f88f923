// The light session of the session layer and its members. A light session is a task
// queue: every operation the game asks for (create, join, search and join, leave, kick,
// start, joinability, property update) is queued as a task and carried out step by step
// on the middleware main thread. The session owns its members, opens its sockets through
// the socket manager, dispatches the control messages its members send on the main
// socket, watches the host (host-loss delay, host answers, election), keeps the members
// in step (member-list broadcast and the sync kick) and posts its results as middleware
// events. The platform form (Xbox360LiveSessionLight.h) fills the platform steps.
//
// Every message from a peer is untrusted: its frame, kind, length and the sender's role
// are checked before it is acted on; a message that fails is dropped with a trace that
// names the kind and the sender's member id only.
//
// Locks: the session lock guards the public operations and the whole of Update; the peer
// lock guards the peer queues filled from the socket manager's callbacks. Order: session
// lock, then peer lock; the callbacks take only the peer lock.
#pragma once

#include "ApplicationLibrary/Wickerline2/source/WLSession.h"
#include "ApplicationLibrary/Wickerline2/source/session/SocketManager.h"
#include "ApplicationLibrary/Wickerline2/source/session/TaskManager.h"

namespace TLWLD {

class SessionLightImpl;
class OutputMultiStream;
class Xbox360VoiceChat;

// Leave and kick reasons.
constexpr tl_uint32 kLeaveOwnMemberMissing = 0xFF000001u;
constexpr tl_uint32 kLeaveKickedByHost = 0xFF000017u;
constexpr tl_uint32 kLeaveSyncKick = 0xFF000018u;
constexpr tl_uint32 kLeaveHostGone = 0xFF000019u;
constexpr tl_uint32 kLeaveByGame = 0xFF000021u;
constexpr tl_uint32 kLeaveBadSessionState = 0xFF000022u;

// Session property keys the light sessions read.
constexpr tl_int32 kKeyTotalSlots = static_cast<tl_int32>(0x80000001u);
constexpr tl_int32 kKeyPrivateSlots = static_cast<tl_int32>(0x80000002u);
constexpr tl_int32 kKeyHostHandOver = static_cast<tl_int32>(0x80000006u);
constexpr tl_int32 kKeyJoinInProgress = static_cast<tl_int32>(0x80000009u);
constexpr tl_int32 kKeyNoVoice = static_cast<tl_int32>(0x8000000Cu);
constexpr tl_int32 kKeyPresenceJoin = static_cast<tl_int32>(0x8000000Du);
constexpr tl_int32 kKeyGameType = 32778;

// What the owner of an internal session learns instead of events.
class SessionLightListener {
 public:
  virtual ~SessionLightListener() {}
  // Whether an incoming peer is accepted (host: this machine is the session's host).
  virtual bool AcceptPeer(const TLWL::WLRefHandle& member, bool host) = 0;
  // The peer's connection on the port ended; the bytes it sent that nobody read (none
  // when null) are valid during the call only.
  virtual void OnPeerDisconnected(const TLWL::WLRefHandle& member, tl_uint16 port, const void* bytes,
                                  tl_uint32 count) = 0;
};

// What the light sessions take from their surroundings; tests replace them.
struct SessionLightServices {
  TaskManager::Clock clock = nullptr;             // null: the middleware clock
  void (*post)(const TLWL::WLEvent& event) = nullptr;  // null: the middleware event manager
  SocketManager* sockets = nullptr;               // null: the process-wide manager
  // The member numbers (null: a counter of the light sessions).
  tl_uint32 (*nextMemberNumber)() = nullptr;
  // The voice chat sessions register with (null: the session manager repository's).
  Xbox360VoiceChat* voice = nullptr;
};
// Replaces the services of sessions made from now on (null: the defaults).
void SetSessionLightServices(const SessionLightServices* services);
SessionLightServices GetSessionLightServices();

class SessionMemberLight : public TaskManager {
 public:
  enum Stage : tl_int32 { kStageNone = 0, kStageJoining = 1, kStageJoined = 2, kStageLeaving = 3 };

  class SessionMemberTaskInfo : public TaskInfo {
   public:
    tl_int32 kind = 0;    // 14 joined, 15 left
    tl_int32 option = 0;  // 1: the member asks for admission
    tl_uint32 pendingApiTask = 0;
  };

  SessionMemberLight(const TLWL::WLRefHandle& handle, SessionLightImpl* session);
  ~SessionMemberLight() override;

  bool StartJoin(tl_int32 option);
  bool StartLeave();
  // False only while the member is connected on the main socket and every extra one.
  bool IsConnectionLost();
  bool IsLeavingOrTimedOut();
  void AnnounceJoined();
  bool IsLocal() const { return handle.GetPlayerDataFlag(); }
  bool IsFrontTaskKind(tl_int32 kind);

  // The platform's operations.
  virtual bool AddToVoice() = 0;
  virtual bool RemoveFromVoice() = 0;
  virtual void BeginPlatformJoin() = 0;
  virtual void AfterConnect();
  virtual void BeginPlatformLeave();
  virtual bool IsTaskTimedOut() { return IsFrontTaskTimedOut(); }

  // The steps of the join and leave tasks.
  void JoinStep();
  void ConnectSocketsStep();
  void WaitConnectedStep();
  void JoinedStep();
  void JoinFailedStep();
  void LeaveStep();
  void CloseSocketsStep();
  void WaitDisconnectedStep();
  void LeftStep();

  tl_int32 stage = kStageNone;
  SessionLightImpl* session;
  TLWL::WLRefHandle handle;
  tl_uint32 memberId;
  bool noVoice = false;
  bool hostMark = false;
  bool awaited = false;
  bool leaveRequested = false;
  bool departureMark = false;
  tl_uint32 unknownCount = 0;
  tl_uint64 syncTimer = 0;
  tl_uint64 joinTime = 0;

 protected:
  SessionMemberTaskInfo* Front() { return static_cast<SessionMemberTaskInfo*>(GetFrontTask()); }
};

// The task queue is the first base: the steps stored as the queue's member functions
// then need no adjustment of the object.
class SessionLightImpl : public TaskManager, public SessionLight {
 public:
  enum State : tl_int32 { kIdle = 0, kCreating = 1, kInSession = 2, kStarted = 3, kLeaving = 4 };
  enum MonitorStage : tl_int32 { kHostPresent = 0, kHostMissing = 1, kAwaitingAnswers = 2, kMonitorLeaving = 3 };
  // Control message kinds.
  enum : tl_uint8 {
    kMsgAskProperties = 4, kMsgArbitrationRequest = 6, kMsgMemberList = 7, kMsgMemberState = 10,
    kMsgWhoIsHost = 11, kMsgProperties = 24, kMsgArbitrationOk = 26, kMsgArbitrationFailed = 27,
    kMsgStartAck = 28, kMsgStart = 29, kMsgJoinable = 30, kMsgNotJoinable = 31, kMsgSessionState = 32,
    kMsgJoinRequest = 33, kMsgUnknownCount = 34, kMsgHostAnswer = 35, kMsgDeparture = 42,
    kMsgHandOver = 43, kMsgMigration = 44, kMsgKick = 46, kMsgPlayerData = 47,
  };
  // The capacity each control message is built in.
  static constexpr tl_uint32 kCapacityMemberState = 2016;
  static constexpr tl_uint32 kCapacitySmall = 128;
  static constexpr tl_uint32 kCapacityOne = 256;
  static constexpr tl_uint32 kCapacityList = 512;
  static constexpr tl_uint32 kCapacityMigration = 1216;
  // SendToMember's results.
  enum SendResult : tl_int32 { kSent = 0, kNoStream = 1, kNotAccepted = 2 };

  class SessionTaskInfo : public TaskInfo {
   public:
    tl_int32 kind = 0;
    TLWL::WLVector<TLWL::WLValue> values;
    TLWL::WLVector<TLWL::WLValue> searchValues;
    TLWL::WLRefHandle member;
    TLWL::WLSessionInfo target;
    bool publicSlotWanted = true;
    bool joiningAllowed = false;
    bool thirdOption = false;
    bool fourthOption = false;
    tl_uint32 reason = 0;
    tl_uint32 pendingApiTask = 0;
    Step afterUpload = nullptr;  // where the context and property upload goes on
    tl_uint64 stageDeadline = 0;
  };

  SessionLightImpl(const WLSocketDescriptorList& extra, SessionLightListener* listener, bool internal,
                   tl_uint32 eventId);
  ~SessionLightImpl() override;

  // The operations the game and the matching systems call; false when nothing was queued.
  bool Create(const TLWL::WLVector<TLWL::WLValue>& values);
  bool Join(const TLWL::WLSessionInfo& target) override;
  bool SearchAndJoin(const TLWL::WLVector<TLWL::WLValue>& searchValues, const TLWL::WLVector<TLWL::WLValue>& values);
  bool Leave(tl_uint32 reason) override;
  bool Kick(const TLWL::WLRefHandle& member, tl_uint32 reason);
  bool UpdateProperties(const TLWL::WLVector<TLWL::WLValue>& values);
  bool RequestStart(bool byHost);
  bool RequestJoinable(bool allowed);
  // Ends a started session (task kind 27): it is in the session again, not started.
  bool RequestEnd();
  // The host hands its role to a remote member (task kind 20); refused (false) for the
  // local player's own member.
  bool HandOverHost(const TLWL::WLRefHandle& member);
  virtual void SetSocketSettings(const WLSocketDescriptorList& list);

  // SessionLight
  tl_uint32 GetSessionNumber() override { return eventId_; }
  bool HasPendingOperation() override { return !IsIdle(); }
  bool Host(const TLWL::WLVector<TLWL::WLValue>& attributes) override { return Create(attributes); }
  bool MatchAndJoin(const TLWL::WLVector<TLWL::WLValue>& criteria, const TLWL::WLVector<TLWL::WLValue>& keys) override {
    return SearchAndJoin(criteria, keys);
  }
  bool RemoveMember(const TLWL::WLRefHandle& member, tl_uint32 reason) override { return Kick(member, reason); }
  void ConfigureChannels(const TLWL::WLVector<TLWL::WLChannelConfig>& channels) override;
  void GetMembers(TLWL::WLVector<TLWL::WLRefHandle>& members) override;
  void Update() override;
  tl_int32 GetState() override;
  void OnSignInChanged() override { BroadcastPlayerData(); }
  // A joined remote member's streams of an extra socket (its id is the channel), and the
  // send-to-all stream of one.
  TLIO::TLInputStream* GetMemberInputStream(const TLWL::WLRefHandle& member, tl_int32 channel) override;
  void ReleaseMemberInputStream(TLIO::TLInputStream* stream) override;
  TLIO::TLOutputStream* GetMemberOutputStream(const TLWL::WLRefHandle& member, tl_int32 channel) override;
  void ReleaseMemberOutputStream(TLIO::TLOutputStream* stream) override;
  TLIO::TLOutputStream* GetAllMembersOutputStream(tl_int32 channel) override;
  void ReleaseAllMembersOutputStream(tl_int32 channel, TLIO::TLOutputStream* stream) override;

  bool IsInSession();
  tl_int32 GetMemberStage(const TLWL::WLRefHandle& member);
  bool IsIdle();
  void CollectMemberHandles(TLWL::WLVector<TLWL::WLRefHandle>& out);
  // The send-to-all stream of an extra socket (a new reference for the caller), or null.
  OutputMultiStream* GetMultiOutputStream(tl_int32 socketId);
  bool CloseMultiOutputStream(tl_int32 socketId, OutputMultiStream* stream);
  bool IsInternal() const { return internal_; }
  bool IsHost() const { return host_; }
  bool IsVoiceDisabled();
  bool IsVoiceWanted() const { return voiceWanted_; }
  tl_uint64 ReadNow() { return ReadClock(); }
  SocketManager* GetSockets() { return sockets_; }
  const WLSocketDescriptor& GetMainSocket() const { return main_; }
  const WLSocketDescriptorList& GetExtraSockets() const { return extra_; }
  // Another session listens on one of this session's sockets.
  bool SharesAPort();
  tl_size GetMemberCount() const { return members_.size(); }
  SessionMemberLight* GetMember(tl_size index) { return index < members_.size() ? members_[index] : nullptr; }
  tl_size GetPendingCount() const { return pending_.size(); }
  tl_int32 GetMonitorStage() const { return monitorStage_; }
  tl_uint32 GetMemberNumber();
  void Post(const TLWL::WLEvent& event);
  void PostResult(tl_int32 kind, bool success, tl_int32 value);
  void PostMember(tl_int32 kind, const TLWL::WLRefHandle& member);
  // Sends a built message to the member: whole or nothing.
  SendResult SendToMember(SessionMemberLight* member, const void* bytes, tl_uint32 size);
  SendResult SendEmpty(SessionMemberLight* member, tl_uint8 kind);
  bool AreAllMembersReady();

  // The socket manager's listener of the session's ports.
  class SessionSocketListener : public SocketManager::ManagerListener {
   public:
    explicit SessionSocketListener(SessionLightImpl* owner) : owner_(owner) {}
    TLWL::WLRefHandle ResolveMember(const TLNW::TLSocketEvent& event) override;
    void OnMemberConnected(const TLWL::WLRefHandle& member) override;
    void OnMemberDisconnected(const TLWL::WLRefHandle& member, tl_uint16 port, const void* bytes,
                              tl_uint32 count) override;
    bool AcceptConnection(const TLNW::TLSocketEvent& event) override;
    void OnMemberNotice(const TLWL::WLRefHandle&) override {}

   private:
    SessionLightImpl* owner_;
  };

 protected:
  void DestroySelf() override;
  // The platform's operations.
  virtual void BroadcastPlayerData() {}
  virtual void BeginCreate() = 0;
  virtual void BeginJoin() = 0;
  virtual void BeginSearchJoin() = 0;
  virtual void EndBeforeLeave() = 0;
  virtual void BeginLeave() = 0;
  virtual void DeleteSession() = 0;
  virtual void BeginUpdateProperties() = 0;
  virtual void BeginKickMember() = 0;
  virtual void BeginModify() = 0;
  virtual void BeginStart() = 0;
  virtual void BeginHandOverHost() = 0;
  virtual void BeginEnd() = 0;
  virtual void RunPlatformTasks(tl_uint64 now) { (void)now; }
  virtual void BroadcastMemberState() {}
  virtual void ElectNewHost() {}
  virtual bool RegisterVoice() = 0;
  virtual bool UnregisterVoice() = 0;
  virtual bool IsReadyForLeave(tl_uint64 deadline) = 0;
  virtual bool IsTaskTimedOut() { return IsFrontTaskTimedOut(); }
  virtual void AddRemoteMember(const TLWL::WLRefHandle& handle) { (void)handle; }
  virtual bool IsHostHandOverEnabled();
  virtual bool IsJoinInProgressAllowed();
  virtual void SendToMembers(SessionMemberLight* gone) { (void)gone; }
  // The platform's message handlers (the message's bytes after the kind byte).
  virtual void OnJoinRequest(SessionMemberLight*, TLIO::TLInputStream*) {}
  virtual void OnSessionState(SessionMemberLight*, TLIO::TLInputStream*) {}
  virtual void OnHostHandOver(SessionMemberLight*, TLIO::TLInputStream*) {}
  virtual void OnMigrationAnnounce(SessionMemberLight*, TLIO::TLInputStream*) {}
  virtual void OnArbitrationRequest(SessionMemberLight*, TLIO::TLInputStream*) {}
  virtual void OnArbitrationReply(SessionMemberLight*, bool registered) { (void)registered; }
  virtual void OnMemberList(SessionMemberLight*, TLIO::TLInputStream*) {}
  virtual void OnStartAck(SessionMemberLight*) {}
  virtual void OnPlayerData(SessionMemberLight*, TLIO::TLInputStream*) {}
  virtual TLWL::WLRefHandle ResolvePeerMember(const TLNW::TLSocketEvent& event) = 0;
  virtual void OnPeerConnected(const TLWL::WLRefHandle& member) = 0;
  virtual void OnPeerDisconnected(const TLWL::WLRefHandle& member, tl_uint16 port, const void* bytes,
                                  tl_uint32 count) = 0;

 public:
  virtual SessionMemberLight* FindMember(const TLWL::WLRefHandle& handle) = 0;
  // The member with the id, or null.
  SessionMemberLight* FindMemberById(tl_uint32 memberId);
  SessionMemberLight* FindLocalMember();
  SessionMemberLight* FindHostMember();
  void AppendMember(SessionMemberLight* member);
  // Drops a message with a trace (the kind and the sender's member id, nothing else).
  void DropMessage(tl_uint8 kind, SessionMemberLight* sender, const char* why);
  // Whether the sender may send host-only messages now.
  bool IsFromHost(SessionMemberLight* sender);

 protected:
  // The base's steps.
  void FailTask();
  void AbortTask();
  void SearchJoinStep();
  void LeaveStep();
  void JoinableStep();
  void StartStep();
  void EndStep();
  void FailCleanupStep();
  void AfterPlatformLeaveStep();
  void WaitReadyStep();
  void LeaveMembersStep();
  void WaitMembersGoneStep();
  void LeaveDone();
  void CreateDone(tl_int32 kind);
  void SucceedTask();
  void StartDone();
  void KickDone();
  void MergeTaskProperties();
  void DistributeProperties();
  void DeleteAllMembers();
  bool OpenSessionSockets();
  void CloseSessionSockets();
  void Dispatch(SessionMemberLight* sender, TLIO::TLInputStream* message, tl_uint8 kind);
  void DispatchMessages(SessionMemberLight* member);
  void BroadcastMemberList();
  void OnMemberStateList(SessionMemberLight* sender, TLIO::TLInputStream* message);
  void OnUnknownMemberCount(SessionMemberLight* sender, TLIO::TLInputStream* message);
  void OnHostAnswer(SessionMemberLight* sender, TLIO::TLInputStream* message);
  void OnDepartureNotice(SessionMemberLight* sender, TLIO::TLInputStream* message);
  void OnKicked(SessionMemberLight* sender, TLIO::TLInputStream* message);
  void ReadProperties(SessionMemberLight* sender, TLIO::TLInputStream* message);
  SendResult SendProperties(SessionMemberLight* member);
  void SendHostAnswer(SessionMemberLight* asker);
  void EndHostAnswerWait();
  bool AcceptPeer(const TLNW::TLSocketEvent& event);
  void QueuePeer(const TLWL::WLRefHandle& member, bool added);
  bool FindSocketDescription(tl_int32 id, WLSocketDescriptor* out);
  tl_int32 ReadInt32Property(tl_int32 key, bool* present);
  SessionTaskInfo* Front() { return static_cast<SessionTaskInfo*>(GetFrontTask()); }
  bool AddSessionTask(SessionTaskInfo* task);
  SessionTaskInfo* NewTask(tl_int32 kind);

 public:
  // What the members and the platform form share.
  TLWL::WLVector<SessionMemberLight*> members_;
  TLWL::WLVector<SessionMemberLight*> pending_;
  TLWL::WLVector<TLWL::WLValue> properties_;
  tl_int32 state_ = kIdle;
  WLSocketDescriptor main_;
  WLSocketDescriptorList extra_;
  SessionLightListener* listener_;
  bool host_ = false;
  bool internal_;
  bool voiceWanted_;
  bool noPresence_;
  tl_uint32 waitingBits_ = 0;
  tl_uint32 rememberedHost_ = 0;
  tl_uint64 lastHostSeen_ = 0;
  tl_uint64 nextBroadcast_ = 0;
  tl_uint64 hostLossDelay_ = 0;
  tl_int32 monitorStage_ = kHostPresent;
  // Host answers (message 35) of the current wait: known and unknown candidates named.
  tl_uint32 answersKnown_ = 0;
  tl_uint32 answersUnknown_ = 0;
  LightMutex lock_;
  LightMutex peerLock_;

 private:
  bool peerChange_ = false;
  TLWL::WLVector<TLWL::WLRefHandle> added_;
  TLWL::WLVector<TLWL::WLRefHandle> removed_;
  SessionSocketListener socketListener_;
  tl_uint32 eventId_;
  OutputMultiStream* multi_ = nullptr;
  SessionLightServices services_;
  SocketManager* sockets_;
};

// Wraps bytes in an input stream (no copy).
class MessageInput : public TLIO::TLPseudoAsyncInputStream {
 public:
  MessageInput(const void* data, tl_uint32 size) : data_(static_cast<const tl_uint8*>(data)), size_(size) {}
  void SetLastError(tl_int32 status) override { status_ = status; }
  tl_int32 GetLastError() override { return status_; }
  tl_int32 Read(void* buffer, tl_int32 count) override;
  bool IsReadable() override { return offset_ < size_; }
  tl_uint32 GetRemaining() override { return size_ - offset_; }
  tl_int64 Skip(tl_int64 count) override;
  void Close() override {}
  bool IsOpen() override { return true; }

 private:
  const tl_uint8* data_;
  tl_uint32 size_;
  tl_uint32 offset_ = 0;
  tl_int32 status_ = 0;
};

// A message built whole in a buffer of fixed capacity; a write that does not fit fails
// the message.
class MessageBuilder : public TLIO::TLPseudoAsyncOutputStream {
 public:
  explicit MessageBuilder(tl_uint32 capacity);
  ~MessageBuilder() override;
  MessageBuilder(const MessageBuilder&) = delete;
  MessageBuilder& operator=(const MessageBuilder&) = delete;
  void SetLastError(tl_int32 status) override { status_ = status; }
  tl_int32 GetLastError() override { return status_; }
  tl_int32 Write(const void* buffer, tl_int32 count) override;
  tl_uint32 GetWritableSize() override { return capacity_ - size_; }
  void Close() override {}
  void Flush() override {}
  bool IsOpen() override { return data_ != nullptr; }
  // Header and kind.
  bool Begin(tl_uint8 kind);
  bool U8(tl_uint32 value);
  bool U32(tl_uint32 value);
  bool U64(tl_uint64 value);
  bool Bytes(const void* data, tl_uint32 size);
  // False once any write failed.
  bool IsGood() const { return good_ && data_ != nullptr; }
  const tl_uint8* GetData() const { return data_; }
  tl_uint32 GetSize() const { return size_; }

 private:
  tl_uint8* data_;
  tl_uint32 capacity_;
  tl_uint32 size_ = 0;
  bool good_ = true;
  tl_int32 status_ = 0;
};

bool ReadU8(TLIO::TLInputStream* stream, tl_uint8* out);
bool ReadU32(TLIO::TLInputStream* stream, tl_uint32* out);
bool ReadU64(TLIO::TLInputStream* stream, tl_uint64* out);
bool ReadBytes(TLIO::TLInputStream* stream, void* out, tl_uint32 size);

}  // namespace TLWLD
