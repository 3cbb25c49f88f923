// The matching session: the middleware's session object for matchmaking without the
// platform's session service. TLWLD::MatchingSession is the interface; the base
// MatchingSessionBase keeps the member lists, the event queues, the session flags and the
// timers, and runs every long operation once on its own worker "Wickerline Matching",
// reporting the result as a middleware event. The network work itself (sockets,
// messages, host and client roles) is the derived session's.
//
// Locks: the session lock (re-entrant) guards every field. A derived session's own locks
// are taken before the session lock; CheckTimers therefore calls OnHostLost only with the
// session lock released.
#pragma once

#include <atomic>
#include <utility>

#include "ApplicationLibrary/Wickerline2/source/WLSession.h"
#include "ApplicationLibrary/Wickerline2/source/session/SocketManager.h"

namespace TLWLD {

// What a matching session asks of the game's user sockets: four questions per member over
// the user socket descriptions (the answer of a set is the AND of all its connectors), and
// the stream provider that opens one output stream to a list of members.
class UserSocketController {
 public:
  virtual ~UserSocketController() {}
  virtual bool ConnectMember(const WLSocketDescriptorList& descriptions, const TLWL::WLRefHandle& member) = 0;
  virtual bool DisconnectMember(const WLSocketDescriptorList& descriptions, const TLWL::WLRefHandle& member) = 0;
  virtual bool IsMemberConnected(const WLSocketDescriptorList& descriptions, const TLWL::WLRefHandle& member) = 0;
  virtual bool IsMemberDisconnected(const WLSocketDescriptorList& descriptions,
                                    const TLWL::WLRefHandle& member) = 0;
  // One output stream to all the members (null when there is none); it goes back through
  // CloseMultiOutputStream.
  virtual TLIO::TLOutputStream* OpenMultiOutputStream(const WLSocketDescriptor& description,
                                                      const TLWL::WLVector<TLWL::WLRefHandle>& members,
                                                      bool flag) = 0;
  virtual bool CloseMultiOutputStream(const WLSocketDescriptor& description, TLIO::TLOutputStream* stream) = 0;
};

// A text and its flag, the arguments of the reserved request 4.
struct MatchingTextFlag {
  TLString text;
  tl_uint8 flag = 1;
};

// The result codes of the requests (in the result events).
enum : tl_uint32 {
  kMatchingOk = 0,
  kMatchingNoPlayerOrHost = 0xff000001u,
  kMatchingReserved = 0xff000002u,
  kMatchingHostSetupFailed = 0xff000004u,
  kMatchingSocketsFailed = 0xff000005u,
  kMatchingUnknownMessage = 0xff000007u,
  kMatchingNoReply = 0xff000008u,
  kMatchingVersionMismatch = 0xff00000eu,
};

// The answers of the request operations.
enum : tl_int32 {
  kRequestAccepted = 0,
  kRequestBusy = 1,
  kRequestFailed = 2,
};

class MatchingSession {
 public:
  virtual ~MatchingSession() {}
  virtual void SetUserIndex(tl_int32 index) = 0;
  virtual void SetUserSocketController(UserSocketController* controller) = 0;
  virtual void SetUserSocketDescriptions(const WLSocketDescriptorList& descriptions) = 0;
  virtual void AddPlatformSocketDescriptions(WLSocketDescriptorList& descriptions) = 0;
  virtual bool ReservedQuery5() = 0;
  virtual bool ReservedQuery6() = 0;
  virtual tl_int32 ReservedQuery7() = 0;
  virtual bool IsIdle() = 0;
  virtual void ReservedHook9() = 0;
  virtual tl_int32 GetPendingRequest() = 0;
  virtual tl_int32 GetRequestDetail() = 0;
  virtual tl_int32 RequestCreate(const TLWL::WLVector<TLWL::WLValue>& properties) = 0;
  virtual tl_int32 RequestJoin(const TLWL::WLSessionInfo& session) = 0;
  virtual tl_int32 RequestSearchAndJoin(const TLWL::WLVector<TLWL::WLValue>& search,
                                        const TLWL::WLVector<TLWL::WLValue>& properties) = 0;
  virtual tl_int32 RequestReserved5(const TLWL::WLVector<TLWL::WLValue>& properties) = 0;
  virtual tl_int32 RequestLeave(tl_uint8 reason) = 0;
  virtual tl_int32 RequestKick(const TLWL::WLRefHandle& member) = 0;
  virtual tl_int32 RequestHandOverHost(const TLWL::WLRefHandle& member) = 0;
  virtual tl_int32 RequestOpen() = 0;
  virtual tl_int32 RequestClose() = 0;
  virtual tl_int32 RequestNoOp12() = 0;
  virtual tl_int32 RequestNoOp13() = 0;
  virtual tl_int32 SendEventCode(tl_int32 code) = 0;
  virtual tl_int32 SendMemberEventCode(tl_int32 code) = 0;
  virtual tl_int32 RequestReserved4(tl_uint8 value, const MatchingTextFlag& first, const MatchingTextFlag& second) = 0;
  virtual bool TakeRemovedFlag() = 0;
  virtual bool IsInactive() = 0;
  virtual bool HasHostLeft() = 0;
  virtual tl_uint8 GetLeaveReason() = 0;
  virtual void ClearHostLeft() = 0;
  virtual void ClearLeaveReason() = 0;
  virtual void GetProperties(TLWL::WLVector<TLWL::WLValue>& out) = 0;
  virtual tl_int32 RequestNoOp16() = 0;
  virtual tl_int32 RequestPropertyBroadcast(const TLWL::WLVector<TLWL::WLValue>& properties) = 0;
  virtual void GetMembers(TLWL::WLVector<TLWL::WLRefHandle>& out) = 0;
  virtual void ClearCurrentHost() = 0;
  virtual TLWL::WLRefHandle GetCurrentHost() = 0;
  virtual TLWL::WLRefHandle PeekJoiningMember() = 0;
  virtual void AcceptJoiningMember() = 0;
  virtual TLWL::WLRefHandle PeekLeftMember() = 0;
  virtual void PopLeftMember() = 0;
  virtual TLWL::WLRefHandle PeekHostChange() = 0;
  virtual void AcceptHostChange() = 0;
  virtual tl_int32 GetConnectingUserCount() = 0;
  virtual void GetConnectingUsers(TLWL::WLVector<TLWL::WLRefHandle>& out) = 0;
  virtual tl_int32 PeekEventCode() = 0;
  virtual void PopEventCode() = 0;
  virtual void PeekMemberEvent(TLWL::WLRefHandle& member, tl_int32& code) = 0;
  virtual void PopMemberEvent() = 0;
  virtual void GetSessionInfo(TLWL::WLSessionInfo& info, bool withProperties) = 0;
  virtual void EnableVoice() = 0;
  virtual void DisableVoice() = 0;
  virtual bool IsMemberTalking(const TLWL::WLRefHandle& member) = 0;
  virtual bool IsVoiceTalkerRegistered(tl_int32 index) = 0;
  virtual bool ReservedVoiceQuery2(tl_int32 a, tl_int32 b) = 0;
  virtual bool GetReservedFlag() = 0;
  virtual void ReservedHook57() = 0;
  virtual void ReservedHook58() = 0;
  virtual void Unregister() = 0;
};

// The member lists of a matching session (guarded by the session's lock).
class MatchingMemberLists {
 public:
  // Skips a handle already in members or joining.
  bool AddJoining(const TLWL::WLRefHandle& member);
  void AcceptJoining();
  // Appends to left when it was a member, then removes every equal handle from members,
  // joining and host changes, and clears the current host when equal.
  void Remove(const TLWL::WLRefHandle& member);
  // Skips an invalid handle, the current host and one already queued.
  bool AddHostChange(const TLWL::WLRefHandle& member);
  void AcceptHostChange();
  void Clear();
  // Members followed by joining.
  void GetAll(TLWL::WLVector<TLWL::WLRefHandle>& out) const;
  bool IsMember(const TLWL::WLRefHandle& member) const;
  bool IsJoining(const TLWL::WLRefHandle& member) const;

  TLWL::WLVector<TLWL::WLRefHandle> members;
  TLWL::WLRefHandle currentHost;
  TLWL::WLVector<TLWL::WLRefHandle> joining;
  TLWL::WLVector<TLWL::WLRefHandle> left;
  TLWL::WLVector<TLWL::WLRefHandle> hostChanges;
};

class MatchingSessionBase : public MatchingSession {
 public:
  // Request codes (the pending request).
  enum : tl_int32 {
    kNoRequest = 0,
    kCreate = 1,
    kJoin = 2,
    kSearchAndJoin = 3,
    kReserved4 = 4,
    kReserved5 = 5,
    kLeave = 6,
    kKick = 8,
    kHandOverHost = 9,
    kOpen = 10,
    kClose = 11,
    kNoOp12 = 12,
    kNoOp13 = 13,
    kNoOp16 = 16,
    kPropertyBroadcast = 17,
  };
  // Message kinds of the event codes.
  static constexpr tl_uint8 kEventCodeMessage = 8;
  static constexpr tl_uint8 kMemberEventMessage = 9;
  // The most codes each event queue keeps (a peer cannot grow them without bound).
  static constexpr tl_size kEventQueueLimit = 64;

  MatchingSessionBase();
  ~MatchingSessionBase() override;

  // The result event kind of a request code (0: none is posted).
  static tl_int32 GetResultEventKind(tl_int32 request);

  void SetUserIndex(tl_int32 index) override;
  void SetUserSocketController(UserSocketController* controller) override;
  void SetUserSocketDescriptions(const WLSocketDescriptorList& descriptions) override;
  void AddPlatformSocketDescriptions(WLSocketDescriptorList& descriptions) override { (void)descriptions; }
  bool ReservedQuery5() override { return true; }
  tl_int32 ReservedQuery7() override { return 0; }
  bool IsIdle() override;
  void ReservedHook9() override {}
  tl_int32 GetPendingRequest() override;
  tl_int32 GetRequestDetail() override;
  tl_int32 RequestCreate(const TLWL::WLVector<TLWL::WLValue>& properties) override;
  tl_int32 RequestJoin(const TLWL::WLSessionInfo& session) override;
  tl_int32 RequestSearchAndJoin(const TLWL::WLVector<TLWL::WLValue>& search,
                                const TLWL::WLVector<TLWL::WLValue>& properties) override;
  tl_int32 RequestReserved5(const TLWL::WLVector<TLWL::WLValue>& properties) override;
  tl_int32 RequestLeave(tl_uint8 reason) override;
  tl_int32 RequestKick(const TLWL::WLRefHandle& member) override;
  tl_int32 RequestHandOverHost(const TLWL::WLRefHandle& member) override;
  tl_int32 RequestOpen() override;
  tl_int32 RequestClose() override;
  tl_int32 RequestNoOp12() override;
  tl_int32 RequestNoOp13() override;
  tl_int32 SendEventCode(tl_int32 code) override;
  tl_int32 SendMemberEventCode(tl_int32 code) override;
  tl_int32 RequestReserved4(tl_uint8 value, const MatchingTextFlag& first, const MatchingTextFlag& second) override;
  bool TakeRemovedFlag() override;
  bool IsInactive() override;
  bool HasHostLeft() override;
  tl_uint8 GetLeaveReason() override;
  void ClearHostLeft() override;
  void ClearLeaveReason() override;
  void GetProperties(TLWL::WLVector<TLWL::WLValue>& out) override;
  tl_int32 RequestNoOp16() override;
  tl_int32 RequestPropertyBroadcast(const TLWL::WLVector<TLWL::WLValue>& properties) override;
  void GetMembers(TLWL::WLVector<TLWL::WLRefHandle>& out) override;
  void ClearCurrentHost() override;
  TLWL::WLRefHandle GetCurrentHost() override;
  TLWL::WLRefHandle PeekJoiningMember() override;
  void AcceptJoiningMember() override;
  TLWL::WLRefHandle PeekLeftMember() override;
  void PopLeftMember() override;
  TLWL::WLRefHandle PeekHostChange() override;
  void AcceptHostChange() override;
  tl_int32 PeekEventCode() override;
  void PopEventCode() override;
  void PeekMemberEvent(TLWL::WLRefHandle& member, tl_int32& code) override;
  void PopMemberEvent() override;
  void EnableVoice() override;
  void DisableVoice() override;
  bool IsMemberTalking(const TLWL::WLRefHandle& member) override {
    (void)member;
    return false;
  }
  bool IsVoiceTalkerRegistered(tl_int32 index) override {
    (void)index;
    return false;
  }
  bool ReservedVoiceQuery2(tl_int32 a, tl_int32 b) override {
    (void)a;
    (void)b;
    return true;
  }
  bool GetReservedFlag() override;
  void ReservedHook57() override {}
  void ReservedHook58() override {}
  void Unregister() override;

  virtual void GetSessionSocketDescription(WLSocketDescriptor& out) = 0;
  virtual void OnHostLost() {}
  virtual tl_float32 GetSyncMatchTimeout() { return 1.0f; }
  virtual tl_float32 GetSyncMessageTimeout() { return 1.0f; }
  virtual tl_float32 GetSyncInterval() { return 1.0f; }
  // One update on the thread that updates the matching system.
  virtual void Update() { CheckTimers(); }
  virtual void CheckTimers();
  virtual bool IsHosting() = 0;

  // Queues a received event code (kind 8) or member event (kind 9); false when the queue
  // is full (the code is dropped).
  bool QueueEventCode(tl_int32 code);
  bool QueueMemberEvent(const TLWL::WLRefHandle& sender, tl_int32 code);
  bool IsVoiceEnabled();
  bool IsActive();
  bool IsMemberSyncCheckOn();
  // Whether the worker thread object exists (started and not yet joined).
  bool HasWorker() const { return worker_.IsStarted(); }

 protected:
  // The runtime clock in seconds.
  virtual tl_float32 Now();
  // Starts the worker thread; false when it cannot be made.
  virtual bool StartWorker() { return worker_.Start(); }
  // One pass of the worker thread; the derived session runs DispatchPendingRequest in it.
  virtual void WorkerPass() = 0;
  // Runs the pending request, posts its result event, stops the worker after this pass
  // and clears the request.
  void DispatchPendingRequest();
  // The work of the requests (the derived session's); each returns its result code.
  virtual tl_uint32 DoCreate() = 0;
  virtual tl_uint32 DoJoin() = 0;
  virtual tl_uint32 DoSearchAndJoin() = 0;
  virtual tl_uint32 DoLeave() = 0;
  virtual tl_uint32 DoKick() = 0;
  virtual tl_uint32 DoHandOverHost() = 0;
  virtual tl_uint32 DoOpen() = 0;
  virtual tl_uint32 DoClose() = 0;
  virtual tl_uint32 DoPropertyBroadcast() = 0;
  // The synchronisation send CheckTimers asks for (outside the session lock).
  virtual void SendSynchronisation() {}
  // Sets the three sync times to now, the session active, and registers it.
  void Activate();
  void SetInactive();
  // The sync times the derived session's messages move.
  void TouchSyncMessage();
  void TouchSyncMatch();
  void TouchSyncTimes();
  void SetRemovedFlag();
  void SetHostLeft();

  TLKR::TLSyncObject& SessionLock() { return lock_; }
  MatchingMemberLists& Lists() { return lists_; }
  UserSocketController* GetController();
  void CopyUserSocketDescriptions(WLSocketDescriptorList& out);
  void CopySessionProperties(TLWL::WLVector<TLWL::WLValue>& out);
  void ReplaceSessionProperties(const TLWL::WLVector<TLWL::WLValue>& properties);
  void CopySearchProperties(TLWL::WLVector<TLWL::WLValue>& out);
  void CopyTargetSession(TLWL::WLSessionInfo& out);
  void SetTargetSession(const TLWL::WLSessionInfo& session);
  TLWL::WLRefHandle GetTargetMember();
  tl_int32 GetUserIndex();
  void ClearRemovedAndDetail();
  // Stops and joins the worker (destructor of the derived session: before its fields go).
  void StopWorker();

 private:
  class Worker : public Thread {
   public:
    explicit Worker(MatchingSessionBase* owner) : Thread("Wickerline Matching", 0x8000, 1), owner_(owner) {}
    ~Worker() override { Stop(); }
    void Update() override { owner_->WorkerPass(); }

   private:
    MatchingSessionBase* owner_;
  };

  bool IsIdleLocked();
  void ResetRequestStateLocked();
  // Stores the code and starts the worker; on failure clears the code (2).
  tl_int32 StartRequestLocked(tl_int32 code);
  // Request operations without arguments.
  tl_int32 SimpleRequest(tl_int32 code);
  tl_int32 SendCode(tl_uint8 kind, tl_int32 code);

  LightMutex lock_;
  tl_int32 userIndex_ = 0;
  UserSocketController* controller_ = nullptr;
  WLSocketDescriptorList userSockets_;
  TLWL::WLRefHandle targetMember_;
  TLWL::WLVector<TLWL::WLValue> properties_;
  TLWL::WLVector<TLWL::WLValue> searchProperties_;
  TLWL::WLSessionInfo targetSession_;
  tl_uint8 reservedByte_ = 0;
  MatchingTextFlag reservedTexts_[2];
  bool removed_ = false;
  bool active_ = false;
  bool hostLeft_ = false;
  tl_uint8 leaveReason_ = 0;
  TLWL::WLVector<TLWL::WLValue> stagedProperties_;
  tl_int32 pendingRequest_ = kNoRequest;
  tl_int32 requestDetail_ = 0;
  MatchingMemberLists lists_;
  TLWL::WLVector<tl_int32> eventCodes_;
  TLWL::WLVector<std::pair<TLWL::WLRefHandle, tl_int32>> memberEvents_;
  tl_float32 hostSeenTime_;
  tl_float32 syncSendTime_ = 0.0f;
  tl_float32 syncMatchTime_ = 0.0f;
  tl_float32 syncMessageTime_ = 0.0f;
  bool voice_ = true;
  bool reservedFlag_ = false;
  bool registered_ = false;
  bool memberSyncCheck_ = true;
  Worker worker_;
};

}  // namespace TLWLD
