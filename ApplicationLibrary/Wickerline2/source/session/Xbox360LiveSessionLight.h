// The platform form of the light session and its members: every session task becomes
// platform session calls queued on the session's own call queue (XSessionAPIManager),
// the context and property uploads, the session-creation flags, admission of members by
// slot kind, the ranked start's arbitration, and host migration (election by the highest
// platform user id, the new host's announce, the others following it).
#pragma once

#include "ApplicationLibrary/Wickerline2/source/session/SessionLightImpl.h"
#include "ApplicationLibrary/Wickerline2/source/session/XSessionAPIManager.h"

namespace TLWLD {

class Xbox360LiveSessionLight;

// The platform calls beside the call queue's (the platform's own by default).
struct LiveSessionCalls {
  decltype(&XUserSetContextEx) setContext = &XUserSetContextEx;
  decltype(&XUserSetPropertyEx) setProperty = &XUserSetPropertyEx;
  decltype(&XNetQosListen) qosListen = &XNetQosListen;
  decltype(&XGetOverlappedResult) overlappedResult = &XGetOverlappedResult;
  decltype(&XCancelOverlapped) cancel = &XCancelOverlapped;
};
void SetLiveSessionCalls(const LiveSessionCalls* calls);

class Xbox360LiveSessionMemberLight : public SessionMemberLight {
 public:
  enum SlotKind : tl_int32 { kSlotNone = 0, kSlotPrivate = 1, kSlotPublic = 2 };
  static constexpr tl_uint32 kSlotAssigned = 0x1;
  static constexpr tl_uint32 kSessionRegistered = 0x2;

  Xbox360LiveSessionMemberLight(const TLWL::WLRefHandle& handle, Xbox360LiveSessionLight* session);

  bool AddToVoice() override;
  bool RemoveFromVoice() override;
  void BeginPlatformJoin() override;
  void AfterConnect() override;
  void BeginPlatformLeave() override;

  void AssignSlot(bool privateSlot);
  void MarkSessionRegistered() { platformFlags |= kSessionRegistered; }
  bool IsSlotAssigned() const { return (platformFlags & kSlotAssigned) != 0; }
  // The platform user id of the player data, read again.
  void ReadUserId();

  void AdmissionWaitStep();
  void PlatformJoinStep();
  void PlatformJoinWaitStep();
  void PlatformLeaveWaitStep();
  void ReleasePeerStep();

  tl_uint64 userId = 0;
  tl_uint32 platformFlags = 0;
  tl_int32 slotKind = kSlotNone;
  tl_int32 arbitrationStage = 0;
  Xbox360LiveSessionLight* live;
};

class Xbox360LiveSessionLight : public SessionLightImpl {
 public:
  static constexpr tl_uint32 kFlagHost = 0x1;
  static constexpr tl_uint32 kFlagPresence = 0x2;
  static constexpr tl_uint32 kFlagNoPresenceJoin = 0x200;
  static constexpr tl_uint32 kFlagNoJoinInProgress = 0x400;
  // Every flag a session-state message may carry.
  static constexpr tl_uint32 kKnownFlags = 0x63F;
  static constexpr tl_uint32 kMaxSlots = 32;
  static constexpr tl_uint64 kArbitrationStageMs = 10000;

  // A migration, an arbitration registration of a member: the named member and the
  // session information.
  class MigrationTaskInfo : public SessionTaskInfo {
   public:
    tl_uint32 memberId = 0;
    XSESSION_INFO info{};
  };

  Xbox360LiveSessionLight(const WLSocketDescriptorList& extra, SessionLightListener* listener, bool internal,
                          tl_uint32 eventId);
  ~Xbox360LiveSessionLight() override;

  // SessionLight
  TLWL::WLRefHandle GetHostMember() override;
  void FillSessionInfo(TLWL::WLSessionInfo& info, tl_int32 flag) override;

  XSessionAPIManager& GetApi() { return api_; }
  tl_uint32 GetUserIndex() const { return userIndex_; }
  tl_uint32 GetCreateFlags() const { return createFlags_; }
  tl_uint32 GetPublicSlots() const { return publicSlots_; }
  tl_uint32 GetPrivateSlots() const { return privateSlots_; }
  bool IsRanked() const { return ranked_; }
  void CopySessionInfo(XSESSION_INFO* out);
  // The platform's handle of the session (null while there is none).
  HANDLE GetPlatformSessionHandle();
  // The voice chat's answers for a member of this session: registered as a talker, and
  // talking now (false without a voice chat).
  bool CheckMemberVoice(const TLWL::WLRefHandle& member);
  bool CheckVoice(const TLWL::WLRefHandle& member);
  // The socket description the session's voice goes over (id 0x80000000 while none).
  WLSocketDescriptor GetVoiceSocket();
  Xbox360VoiceChat* GetVoiceChat() const { return voice_; }
  void SetSocketSettings(const WLSocketDescriptorList& list) override;
  // The session-creation flags of the current settings.
  tl_uint32 BuildCreateFlags();
  // The member the election rule chooses: the highest platform user id (unsigned; on
  // equal ids the earlier member), among members joining or joined that do not hold the
  // host mark; null when none.
  SessionMemberLight* ElectedMember();
  // Whether another member of the session has the same platform user id.
  bool HasDuplicateUserId(Xbox360LiveSessionMemberLight* member);
  // The session-state message (32) to the member; false when not sent.
  bool SendSessionState(SessionMemberLight* member);
  SessionMemberLight* FindMember(const TLWL::WLRefHandle& handle) override;
  // Polls a call-queue task: false while it runs; true with its result once it ended
  // (1460 when the queue no longer has it). The task is forgotten.
  bool PollApi(tl_uint32 id, tl_uint32* result, XSessionAPIManager::XSessionTaskInfo** kept = nullptr);
  // Keeps a queued platform call on the front task and goes on to the step that waits for
  // it; a call that could not be queued (id 0) fails the task.
  void AwaitApi(tl_uint32 id, void (Xbox360LiveSessionLight::*wait)());

 protected:
  void BroadcastPlayerData() override;
  void BeginCreate() override;
  void BeginJoin() override;
  void BeginSearchJoin() override;
  void EndBeforeLeave() override;
  void BeginLeave() override;
  void DeleteSession() override;
  void BeginUpdateProperties() override;
  void BeginKickMember() override;
  void BeginModify() override;
  void BeginStart() override;
  void BeginHandOverHost() override;
  void BeginEnd() override;
  void RunPlatformTasks(tl_uint64 now) override;
  void BroadcastMemberState() override;
  void ElectNewHost() override;
  bool RegisterVoice() override;
  bool UnregisterVoice() override;
  bool IsReadyForLeave(tl_uint64) override { return true; }
  bool IsTaskTimedOut() override;
  void AddRemoteMember(const TLWL::WLRefHandle& handle) override;
  bool IsJoinInProgressAllowed() override;
  void SendToMembers(SessionMemberLight* gone) override;
  void OnJoinRequest(SessionMemberLight* sender, TLIO::TLInputStream* message) override;
  void OnSessionState(SessionMemberLight* sender, TLIO::TLInputStream* message) override;
  void OnHostHandOver(SessionMemberLight* sender, TLIO::TLInputStream* message) override;
  void OnMigrationAnnounce(SessionMemberLight* sender, TLIO::TLInputStream* message) override;
  void OnArbitrationRequest(SessionMemberLight* sender, TLIO::TLInputStream* message) override;
  void OnArbitrationReply(SessionMemberLight* sender, bool registered) override;
  void OnMemberList(SessionMemberLight* sender, TLIO::TLInputStream* message) override;
  void OnStartAck(SessionMemberLight* sender) override;
  void OnPlayerData(SessionMemberLight* sender, TLIO::TLInputStream* message) override;
  TLWL::WLRefHandle ResolvePeerMember(const TLNW::TLSocketEvent& event) override;
  void OnPeerConnected(const TLWL::WLRefHandle& member) override;
  void OnPeerDisconnected(const TLWL::WLRefHandle& member, tl_uint16 port, const void* bytes,
                          tl_uint32 count) override;

 private:
  void UploadStep();
  void UploadWaitStep();
  void CreateSocketsStep();
  void CreatePlatformWaitStep();
  void CreateMembersWaitStep();
  void JoinSocketsStep();
  void JoinContextWaitStep();
  void JoinPlatformWaitStep();
  void JoinStateWaitStep();
  void JoinModifyWaitStep();
  void JoinReadyStep();
  void SearchWaitStep();
  void EndWaitStep();
  void EndTaskWaitStep();
  void DeleteWaitStep();
  void PropertiesUploadedStep();
  void ModifyWaitStep();
  void ArbitrationWaitRepliesStep();
  void ArbitrationRegisterWaitStep();
  void ArbitrationWaitAcksStep();
  void PlatformStartStep();
  void StartWaitStep();
  void MigrateToHostStep();
  void MigrateWaitStep();
  void AcceptNewHostStep();
  void AcceptWaitStep();
  void MemberArbitrationStep();
  void MemberArbitrationWaitStep();
  // Starts the upload of the front task's contexts and properties; goes on at next.
  void StartUpload(Step next);
  bool OpenSocketsOrFail();
  void SetQos(bool enable);
  void TakeNewInformation(const XSESSION_INFO& info, tl_uint32 hostMemberId);
  bool QueueMigration(Step first, tl_uint32 memberId, const XSESSION_INFO* info);
  Xbox360LiveSessionMemberLight* NewMember(const TLWL::WLRefHandle& handle);
  // Reads a type-2 player-data block into the sender's player data: fills its online id
  // and address record when it has none, never changes them; false (nothing changed) when
  // the block is malformed, names another user or another session.
  bool ReadSenderBlock(SessionMemberLight* sender, TLIO::TLInputStream* message, bool nameOnly);
  static bool SessionIdOf(SessionLight* session, tl_uint8 out[8]);
  bool IsPeerOfThisSession(const TLWL::WLRefHandle& member);

  XSessionAPIManager api_;
  XOVERLAPPED overlapped_{};
  tl_uint32 userIndex_ = 0;
  XSESSION_INFO sessionInfo_{};
  tl_uint64 nonce_ = 0;
  tl_uint32 createFlags_ = 0;
  tl_uint32 publicSlots_ = 0;
  tl_uint32 privateSlots_ = 0;
  bool wantsPrivateSlot_ = false;
  bool ranked_ = false;
  tl_uint32 propertyValue32_ = 0;
  tl_uint64 propertyValue64_ = 0;
  tl_uint64 arbitrationDeadline_ = 0;
  LiveSessionCalls calls_;
  // The voice chat (the repository's unless the services name one), its switch, the
  // chosen voice socket and whether the session is registered with it.
  static Xbox360VoiceChat* RepositoryVoiceChat();
  Xbox360VoiceChat* voice_ = nullptr;
  WLSocketDescriptor voiceSocket_;
  bool voiceInjected_ = false;
  bool voiceRegistered_ = false;

  friend class Xbox360LiveSessionMemberLight;
};

// The local player's player data for the live sessions: registered from the signed-in
// user's id, name and title address when none is; the handle (empty without a user).
TLWL::WLRefHandle EnsureOwnLivePlayer();

}  // namespace TLWLD
