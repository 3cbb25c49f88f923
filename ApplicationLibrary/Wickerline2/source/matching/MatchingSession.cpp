// Not in a unity build: its file-local helpers share names with those of the session files.
#include "ApplicationLibrary/Wickerline2/source/matching/MatchingSession.h"

#include <limits>

#include "ApplicationLibrary/Wickerline2/source/matching/EventManager.h"
#include "ApplicationLibrary/Wickerline2/source/session/SessionMessages.h"

namespace {

bool Contains(const TLWL::WLVector<TLWL::WLRefHandle>& list, const TLWL::WLRefHandle& member) {
  for (const TLWL::WLRefHandle& entry : list) {
    if (entry.Equals(member)) return true;
  }
  return false;
}

// Runs from the back so that an erase shifts only entries already compared: removing A from [A, B,
// A] erases index 2, then index 0, and leaves [B]. For an empty list the test 0 > 0 fails before
// the unsigned index is used.
void EraseEqual(TLWL::WLVector<TLWL::WLRefHandle>& list, const TLWL::WLRefHandle& member) {
  for (tl_size i = list.size(); i-- > 0;) {
    if (list[i].Equals(member)) list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
  }
}

// Copies a list into the target inside the allocation transaction: the target keeps its
// contents when the copy cannot be made.
template <class T>
bool CopyList(TLWL::WLVector<T>& target, const TLWL::WLVector<T>& source) {
  TLWL::WLVector<T> copy;
  if (!TLWL::WLVectorReserve(copy, source.size())) return false;
  for (const T& item : source) {
    if (!TLWL::WLVectorAppend(copy, item)) return false;
  }
  // The swap is the last step and comes after every append has succeeded, so a failure above
  // returns with the target untouched. The old contents are freed with the local vector.
  target.swap(copy);
  return true;
}

}  // namespace

// ---- member lists

bool TLWLD::MatchingMemberLists::AddJoining(const TLWL::WLRefHandle& member) {
  if (!member.IsValid() || Contains(members, member) || Contains(joining, member)) return false;
  return TLWL::WLVectorAppend(joining, member);
}

void TLWLD::MatchingMemberLists::AcceptJoining() {
  if (joining.empty()) return;
  // The front leaves joining only once it is in members. When the append fails it stays first in
  // line and the next call tries again.
  if (!TLWL::WLVectorAppend(members, joining.front())) return;
  joining.erase(joining.begin());
}

// The test against members comes before the erasures, since it decides whether the departure is
// reported in left. A handle that was only joining disappears without an entry there. Pass a
// handle that is not itself an element of these lists, because the erasures move elements.
void TLWLD::MatchingMemberLists::Remove(const TLWL::WLRefHandle& member) {
  if (Contains(members, member)) TLWL::WLVectorAppend(left, member);
  EraseEqual(members, member);
  EraseEqual(joining, member);
  EraseEqual(hostChanges, member);
  if (currentHost.IsValid() && currentHost.Equals(member)) currentHost.Reset();
}

bool TLWLD::MatchingMemberLists::AddHostChange(const TLWL::WLRefHandle& member) {
  if (!member.IsValid()) return false;
  if (currentHost.IsValid() && currentHost.Equals(member)) return false;
  if (Contains(hostChanges, member)) return false;
  return TLWL::WLVectorAppend(hostChanges, member);
}

// With nothing queued the current host stays as it is. Otherwise the oldest change wins: with [B,
// C] queued, B becomes host and C waits for the next call.
void TLWLD::MatchingMemberLists::AcceptHostChange() {
  if (hostChanges.empty()) return;
  currentHost = hostChanges.front();
  hostChanges.erase(hostChanges.begin());
}

void TLWLD::MatchingMemberLists::Clear() {
  currentHost.Reset();
  members.clear();
  joining.clear();
  left.clear();
  hostChanges.clear();
}

// Replaces the contents of out. If an append fails the result is a shorter list, cut off at that
// point, and the caller gets no sign of it.
void TLWLD::MatchingMemberLists::GetAll(TLWL::WLVector<TLWL::WLRefHandle>& out) const {
  out.clear();
  for (const TLWL::WLRefHandle& member : members) {
    if (!TLWL::WLVectorAppend(out, member)) return;
  }
  for (const TLWL::WLRefHandle& member : joining) {
    if (!TLWL::WLVectorAppend(out, member)) return;
  }
}

bool TLWLD::MatchingMemberLists::IsMember(const TLWL::WLRefHandle& member) const { return Contains(members, member); }

bool TLWLD::MatchingMemberLists::IsJoining(const TLWL::WLRefHandle& member) const {
  return Contains(joining, member);
}

// ---- session

TLWLD::MatchingSessionBase::MatchingSessionBase()
    : hostSeenTime_(std::numeric_limits<tl_float32>::max()), worker_(this) {}

TLWLD::MatchingSessionBase::~MatchingSessionBase() {
  // Stopped before the lock is taken: the worker's pass locks the session itself, so joining it
  // with the lock held could wait for ever.
  StopWorker();
  TLScopedLock lock(lock_);
  eventCodes_.clear();
  memberEvents_.clear();
  // Gives back the one count that Activate took, unless Unregister has already done so.
  if (registered_) {
    GetEventManager()->RemoveActiveSession();
    registered_ = false;
  }
}

void TLWLD::MatchingSessionBase::StopWorker() { worker_.Stop(); }

// The two numberings do not differ by a fixed offset (kLeave 6 gives 12, but kKick 8 gives 19), so
// a new request code needs its own case here. Without one its result event would be posted with
// kind 0.
tl_int32 TLWLD::MatchingSessionBase::GetResultEventKind(tl_int32 request) {
  switch (request) {
    case kCreate: return 7;
    case kJoin: return 8;
    case kSearchAndJoin: return 9;
    case kReserved4: return 10;
    case kReserved5: return 11;
    case kLeave: return 12;
    case kKick: return 19;
    case kHandOverHost: return 20;
    case kOpen: return 24;
    case kClose: return 25;
    case kNoOp12: return 26;
    case kNoOp13: return 27;
    case kNoOp16: return 28;
    case kPropertyBroadcast: return 29;
    default: return 0;
  }
}

// Converts to float before dividing, so 1500 ms gives 1.5 and not 1. The timeouts and intervals
// compared in CheckTimers are therefore in seconds.
tl_float32 TLWLD::MatchingSessionBase::Now() {
  return static_cast<tl_float32>(GetConfiguration()->GetNowMilliseconds()) / 1000.0f;
}

void TLWLD::MatchingSessionBase::SetUserIndex(tl_int32 index) {
  TLScopedLock lock(lock_);
  userIndex_ = index;
}

// The pointer is borrowed and is not deleted here. SendCode goes on using it after releasing the
// session lock, so the controller has to outlive any send in progress, even when another one is
// set meanwhile.
void TLWLD::MatchingSessionBase::SetUserSocketController(UserSocketController* controller) {
  TLScopedLock lock(lock_);
  controller_ = controller;
}

// When memory runs out the previous descriptions stay in force.
void TLWLD::MatchingSessionBase::SetUserSocketDescriptions(const WLSocketDescriptorList& descriptions) {
  TLScopedLock lock(lock_);
  CopyList(userSockets_, descriptions);
}

// Both tests are needed. The worker clears pendingRequest_ itself at the end of its pass, but its
// thread remains until CheckTimers joins it, so a new request is accepted only after a later
// update.
bool TLWLD::MatchingSessionBase::IsIdleLocked() { return pendingRequest_ == kNoRequest && !worker_.IsStarted(); }

bool TLWLD::MatchingSessionBase::IsIdle() {
  TLScopedLock lock(lock_);
  return IsIdleLocked();
}

tl_int32 TLWLD::MatchingSessionBase::GetPendingRequest() {
  TLScopedLock lock(lock_);
  return pendingRequest_;
}

tl_int32 TLWLD::MatchingSessionBase::GetRequestDetail() {
  TLScopedLock lock(lock_);
  return requestDetail_;
}

// Used by the requests that begin a new session; leave, kick, open and the like act on the current
// one and keep its state. The member lists and the registration with the event manager are not
// touched.
void TLWLD::MatchingSessionBase::ResetRequestStateLocked() {
  reservedByte_ = 0;
  removed_ = false;
  active_ = false;
  hostLeft_ = false;
  leaveReason_ = 0;
  pendingRequest_ = kNoRequest;
  requestDetail_ = 0;
  // The largest float means "no host seen yet": now minus it is hugely negative, so the host-lost
  // test in CheckTimers cannot fire until a host has been listed once.
  hostSeenTime_ = std::numeric_limits<tl_float32>::max();
  eventCodes_.clear();
  memberEvents_.clear();
  // Read from the configuration once per new session, so a later change of the setting takes
  // effect at the next reset.
  memberSyncCheck_ = GetConfiguration()->IsMemberSyncCheckEnabled();
}

// Called with the session lock held. A worker that starts at once waits for that lock in
// DispatchPendingRequest, so it sees the code together with the arguments the request method
// stored.
tl_int32 TLWLD::MatchingSessionBase::StartRequestLocked(tl_int32 code) {
  pendingRequest_ = code;
  if (StartWorker()) return kRequestAccepted;
  // A worker that cannot start would leave the session busy for ever.
  pendingRequest_ = kNoRequest;
  return kRequestFailed;
}

tl_int32 TLWLD::MatchingSessionBase::RequestCreate(const TLWL::WLVector<TLWL::WLValue>& properties) {
  TLScopedLock lock(lock_);
  if (!IsIdleLocked()) return kRequestBusy;
  ResetRequestStateLocked();
  // The reset has already happened here, so a failed copy leaves the session inactive with empty
  // event queues and no worker started.
  if (!CopyList(properties_, properties)) return kRequestFailed;
  return StartRequestLocked(kCreate);
}

tl_int32 TLWLD::MatchingSessionBase::RequestJoin(const TLWL::WLSessionInfo& session) {
  TLScopedLock lock(lock_);
  if (!IsIdleLocked()) return kRequestBusy;
  ResetRequestStateLocked();
  targetSession_.Assign(session);
  return StartRequestLocked(kJoin);
}

tl_int32 TLWLD::MatchingSessionBase::RequestSearchAndJoin(const TLWL::WLVector<TLWL::WLValue>& search,
                                                          const TLWL::WLVector<TLWL::WLValue>& properties) {
  TLScopedLock lock(lock_);
  if (!IsIdleLocked()) return kRequestBusy;
  ResetRequestStateLocked();
  if (!CopyList(searchProperties_, search) || !CopyList(properties_, properties)) return kRequestFailed;
  return StartRequestLocked(kSearchAndJoin);
}

tl_int32 TLWLD::MatchingSessionBase::RequestReserved5(const TLWL::WLVector<TLWL::WLValue>& properties) {
  TLScopedLock lock(lock_);
  if (!IsIdleLocked()) return kRequestBusy;
  ResetRequestStateLocked();
  if (!CopyList(properties_, properties)) return kRequestFailed;
  return StartRequestLocked(kReserved5);
}

tl_int32 TLWLD::MatchingSessionBase::RequestLeave(tl_uint8 reason) {
  TLScopedLock lock(lock_);
  if (!IsIdleLocked()) return kRequestBusy;
  // Kept until ClearLeaveReason or the next reset. Both set it to 0, so a leave with reason 0,
  // such as the one from CheckTimers, reads the same as no reason.
  leaveReason_ = reason;
  return StartRequestLocked(kLeave);
}

tl_int32 TLWLD::MatchingSessionBase::RequestKick(const TLWL::WLRefHandle& member) {
  TLScopedLock lock(lock_);
  if (!IsIdleLocked()) return kRequestBusy;
  // Shared with RequestHandOverHost. One field is enough because only one request can be pending,
  // and the worker reads it back through GetTargetMember.
  targetMember_ = member;
  return StartRequestLocked(kKick);
}

tl_int32 TLWLD::MatchingSessionBase::RequestHandOverHost(const TLWL::WLRefHandle& member) {
  TLScopedLock lock(lock_);
  if (!IsIdleLocked()) return kRequestBusy;
  targetMember_ = member;
  return StartRequestLocked(kHandOverHost);
}

tl_int32 TLWLD::MatchingSessionBase::SimpleRequest(tl_int32 code) {
  TLScopedLock lock(lock_);
  if (!IsIdleLocked()) return kRequestBusy;
  return StartRequestLocked(code);
}

tl_int32 TLWLD::MatchingSessionBase::RequestOpen() { return SimpleRequest(kOpen); }
tl_int32 TLWLD::MatchingSessionBase::RequestClose() { return SimpleRequest(kClose); }
tl_int32 TLWLD::MatchingSessionBase::RequestNoOp12() { return SimpleRequest(kNoOp12); }
tl_int32 TLWLD::MatchingSessionBase::RequestNoOp13() { return SimpleRequest(kNoOp13); }
tl_int32 TLWLD::MatchingSessionBase::RequestNoOp16() { return SimpleRequest(kNoOp16); }

tl_int32 TLWLD::MatchingSessionBase::RequestReserved4(tl_uint8 value, const MatchingTextFlag& first,
                                                      const MatchingTextFlag& second) {
  TLScopedLock lock(lock_);
  if (!IsIdleLocked()) return kRequestBusy;
  reservedByte_ = value;
  reservedTexts_[0] = first;
  reservedTexts_[1] = second;
  return StartRequestLocked(kReserved4);
}

tl_int32 TLWLD::MatchingSessionBase::RequestPropertyBroadcast(const TLWL::WLVector<TLWL::WLValue>& properties) {
  TLScopedLock lock(lock_);
  if (!IsIdleLocked()) return kRequestBusy;
  if (!CopyList(stagedProperties_, properties)) return kRequestFailed;
  return StartRequestLocked(kPropertyBroadcast);
}

// Sends on the calling thread, without the worker and without a result event; the return value is
// the whole answer. It still demands an idle session, so it is refused while a request runs or its
// worker is not yet joined.
tl_int32 TLWLD::MatchingSessionBase::SendCode(tl_uint8 kind, tl_int32 code) {
  UserSocketController* controller;
  TLWL::WLVector<TLWL::WLRefHandle> members;
  {
    TLScopedLock lock(lock_);
    if (!IsIdleLocked()) return kRequestBusy;
    controller = controller_;
    if (!controller) return kRequestFailed;
    // The members are copied so that the stream can be opened and written with the session lock
    // released.
    if (!CopyList(members, lists_.members)) return kRequestFailed;
  }
  // The description is the derived session's (its own lock comes before the session lock).
  WLSocketDescriptor description;
  GetSessionSocketDescription(description);
  TLIO::TLOutputStream* stream = controller->OpenMultiOutputStream(description, members, false);
  if (!stream) return kRequestFailed;
  const bool sent = SendNumberMessage(stream, kind, static_cast<tl_uint32>(code));
  // The stream goes back whether or not the send succeeded; only the returned code depends on
  // sent.
  controller->CloseMultiOutputStream(description, stream);
  return sent ? kRequestAccepted : kRequestFailed;
}

tl_int32 TLWLD::MatchingSessionBase::SendEventCode(tl_int32 code) { return SendCode(kEventCodeMessage, code); }

tl_int32 TLWLD::MatchingSessionBase::SendMemberEventCode(tl_int32 code) {
  return SendCode(kMemberEventMessage, code);
}

// Reads and clears under one lock hold, so a removal flagged by another thread is reported by one
// call and cannot be wiped unseen between the two steps.
bool TLWLD::MatchingSessionBase::TakeRemovedFlag() {
  TLScopedLock lock(lock_);
  const bool removed = removed_;
  removed_ = false;
  return removed;
}

bool TLWLD::MatchingSessionBase::IsInactive() {
  TLScopedLock lock(lock_);
  return !active_;
}

bool TLWLD::MatchingSessionBase::IsActive() {
  TLScopedLock lock(lock_);
  return active_;
}

bool TLWLD::MatchingSessionBase::HasHostLeft() {
  TLScopedLock lock(lock_);
  return hostLeft_;
}

tl_uint8 TLWLD::MatchingSessionBase::GetLeaveReason() {
  TLScopedLock lock(lock_);
  return leaveReason_;
}

void TLWLD::MatchingSessionBase::ClearHostLeft() {
  TLScopedLock lock(lock_);
  hostLeft_ = false;
}

void TLWLD::MatchingSessionBase::ClearLeaveReason() {
  TLScopedLock lock(lock_);
  leaveReason_ = 0;
}

// If the copy fails, out keeps whatever the caller had in it.
void TLWLD::MatchingSessionBase::GetProperties(TLWL::WLVector<TLWL::WLValue>& out) {
  TLScopedLock lock(lock_);
  CopyList(out, properties_);
}

void TLWLD::MatchingSessionBase::GetMembers(TLWL::WLVector<TLWL::WLRefHandle>& out) {
  TLScopedLock lock(lock_);
  CopyList(out, lists_.members);
}

void TLWLD::MatchingSessionBase::ClearCurrentHost() {
  TLScopedLock lock(lock_);
  lists_.currentHost.Reset();
}

TLWL::WLRefHandle TLWLD::MatchingSessionBase::GetCurrentHost() {
  TLScopedLock lock(lock_);
  return lists_.currentHost;
}

// Returns a copy, or a default handle when nobody is waiting. Looking does not consume: the same
// member is returned until AcceptJoiningMember moves it on or it is removed.
TLWL::WLRefHandle TLWLD::MatchingSessionBase::PeekJoiningMember() {
  TLScopedLock lock(lock_);
  return lists_.joining.empty() ? TLWL::WLRefHandle() : lists_.joining.front();
}

// Works on whichever member is first at the time of the call, not on a handle the caller names.
void TLWLD::MatchingSessionBase::AcceptJoiningMember() {
  TLScopedLock lock(lock_);
  lists_.AcceptJoining();
}

TLWL::WLRefHandle TLWLD::MatchingSessionBase::PeekLeftMember() {
  TLScopedLock lock(lock_);
  return lists_.left.empty() ? TLWL::WLRefHandle() : lists_.left.front();
}

void TLWLD::MatchingSessionBase::PopLeftMember() {
  TLScopedLock lock(lock_);
  if (!lists_.left.empty()) lists_.left.erase(lists_.left.begin());
}

TLWL::WLRefHandle TLWLD::MatchingSessionBase::PeekHostChange() {
  TLScopedLock lock(lock_);
  return lists_.hostChanges.empty() ? TLWL::WLRefHandle() : lists_.hostChanges.front();
}

void TLWLD::MatchingSessionBase::AcceptHostChange() {
  TLScopedLock lock(lock_);
  lists_.AcceptHostChange();
}

// 0 stands for an empty queue, so a sender's codes have to be non-zero to be told apart from it.
// PopEventCode then drops the code that was read.
tl_int32 TLWLD::MatchingSessionBase::PeekEventCode() {
  TLScopedLock lock(lock_);
  return eventCodes_.empty() ? 0 : eventCodes_.front();
}

void TLWLD::MatchingSessionBase::PopEventCode() {
  TLScopedLock lock(lock_);
  if (!eventCodes_.empty()) eventCodes_.erase(eventCodes_.begin());
}

void TLWLD::MatchingSessionBase::PeekMemberEvent(TLWL::WLRefHandle& member, tl_int32& code) {
  TLScopedLock lock(lock_);
  if (memberEvents_.empty()) {
    member.Reset();
    code = 0;
    return;
  }
  member = memberEvents_.front().first;
  code = memberEvents_.front().second;
}

void TLWLD::MatchingSessionBase::PopMemberEvent() {
  TLScopedLock lock(lock_);
  if (!memberEvents_.empty()) memberEvents_.erase(memberEvents_.begin());
}

bool TLWLD::MatchingSessionBase::QueueEventCode(tl_int32 code) {
  TLScopedLock lock(lock_);
  // With 63 codes waiting one more is taken; with 64 the new one is refused and the older ones
  // stay. False can also mean that the append found no memory.
  if (eventCodes_.size() >= kEventQueueLimit) return false;
  return TLWL::WLVectorAppend(eventCodes_, code);
}

bool TLWLD::MatchingSessionBase::QueueMemberEvent(const TLWL::WLRefHandle& sender, tl_int32 code) {
  TLScopedLock lock(lock_);
  if (memberEvents_.size() >= kEventQueueLimit) return false;
  return TLWL::WLVectorAppend(memberEvents_, std::make_pair(sender, code));
}

void TLWLD::MatchingSessionBase::EnableVoice() {
  TLScopedLock lock(lock_);
  voice_ = true;
}

void TLWLD::MatchingSessionBase::DisableVoice() {
  TLScopedLock lock(lock_);
  voice_ = false;
}

bool TLWLD::MatchingSessionBase::IsVoiceEnabled() {
  TLScopedLock lock(lock_);
  return voice_;
}

bool TLWLD::MatchingSessionBase::IsMemberSyncCheckOn() {
  TLScopedLock lock(lock_);
  return memberSyncCheck_;
}

bool TLWLD::MatchingSessionBase::GetReservedFlag() {
  TLScopedLock lock(lock_);
  return reservedFlag_;
}

// The registered_ flag makes repeated calls harmless to the manager's count, which several
// sessions share. The manager's lock is taken inside the session lock here; it calls its listeners
// with its own lock released, so a listener may call into a session.
void TLWLD::MatchingSessionBase::Unregister() {
  TLScopedLock lock(lock_);
  if (!registered_) return;
  GetEventManager()->RemoveActiveSession();
  registered_ = false;
}

// Runs on the worker thread. The request is copied out first so that the long work below runs
// without the session lock, leaving the getters usable and letting the derived session take its
// own locks first.
void TLWLD::MatchingSessionBase::DispatchPendingRequest() {
  tl_int32 request;
  tl_int32 userIndex;
  {
    TLScopedLock lock(lock_);
    request = pendingRequest_;
    userIndex = userIndex_;
  }
  bool post = true;
  tl_uint32 code = kMatchingOk;
  switch (request) {
    case kCreate: code = DoCreate(); break;
    case kJoin: code = DoJoin(); break;
    case kSearchAndJoin: code = DoSearchAndJoin(); break;
    case kReserved4:
    // The reserved requests do no work but still go through the worker, and report failure by
    // event. The no-op requests below also do nothing, but report kMatchingOk.
    case kReserved5: code = kMatchingReserved; break;
    case kLeave: code = DoLeave(); break;
    case kKick: code = DoKick(); break;
    case kHandOverHost: code = DoHandOverHost(); break;
    case kOpen: code = DoOpen(); break;
    case kClose: code = DoClose(); break;
    case kNoOp12:
    case kNoOp13:
    case kNoOp16: break;
    case kPropertyBroadcast: code = DoPropertyBroadcast(); break;
    default: post = false; break;
  }
  if (post) {
    const tl_int32 value = static_cast<tl_int32>(code);
    // Success is the sign of the code: kMatchingOk is 0 and passes, while kMatchingNoReply,
    // 0xff000008, becomes -16777208 and counts as failed. The user index goes through tl_uint32 so
    // that a negative one is not sign-extended to pointer width.
    GetEventManager()->Post(TLWL::WLEvent(GetResultEventKind(request), value >= 0,
                                          static_cast<uintptr_t>(static_cast<tl_uint32>(userIndex)), value));
  }
  // Only asks the thread to end, as it cannot join itself; CheckTimers does that. The request is
  // cleared last, so GetPendingRequest shows it until the result event has been posted.
  worker_.RequestStop();
  TLScopedLock lock(lock_);
  pendingRequest_ = kNoRequest;
}

void TLWLD::MatchingSessionBase::CheckTimers() {
  const tl_float32 now = Now();
  const tl_float32 hostLostTime = GetConfiguration()->GetSessionStateTimeout();
  bool pending;
  bool hostLost = false;
  {
    TLScopedLock lock(lock_);
    // Sampled once at the start. If the worker finishes during this call, it is joined by the next
    // update.
    pending = pendingRequest_ != kNoRequest;
    // A queued host change counts as a host, so the timer does not run out between the
    // announcement of a new host and its acceptance.
    if (lists_.currentHost.IsValid() || (!lists_.hostChanges.empty() && lists_.hostChanges.front().IsValid())) {
      hostSeenTime_ = now;
    }
    // Firing does not move hostSeenTime_, so OnHostLost is called on every update until a host or
    // a host change is listed or the session turns inactive.
    hostLost = active_ && now - hostSeenTime_ >= hostLostTime;
  }
  // The election takes the derived session's lock, which comes before the session lock.
  if (hostLost) OnHostLost();
  // Decided under the lock and carried out after it is released, so the send does not run with the
  // session locked.
  bool synchronise = false;
  {
    TLScopedLock lock(lock_);
    if (active_ && memberSyncCheck_) {
      // Out of step with the host for too long: leave; a refused leave goes on as if
      // nothing had fired.
      if (now - syncMatchTime_ >= GetSyncMatchTimeout() || now - syncMessageTime_ >= GetSyncMessageTimeout()) {
        // Takes the session lock a second time on this thread, which works because it is
        // re-entrant. It is refused while another request runs or its worker is not joined.
        if (RequestLeave(0) == kRequestAccepted) {
          syncMatchTime_ = now;
          syncMessageTime_ = now;
          // Has to return here: pending was sampled before the leave was accepted and is still
          // false, so going on would stop the worker that has just been started.
          return;
        }
      }
      if (now - syncSendTime_ >= GetSyncInterval()) {
        syncSendTime_ = now;
        synchronise = true;
      }
    }
  }
  if (synchronise) SendSynchronisation();
  // Done without the session lock, which the worker may still need on its way out.
  if (!pending) {
    // The worker has finished its one pass (or never ran): join it.
    if (worker_.IsStarted()) worker_.Stop();
  }
}

// The times are set under the same lock hold as active_. Otherwise CheckTimers could see an active
// session with old times: with a match time of 0 and a clock of 300 it would ask to leave at once.
void TLWLD::MatchingSessionBase::Activate() {
  const tl_float32 now = Now();
  TLScopedLock lock(lock_);
  syncSendTime_ = now;
  syncMatchTime_ = now;
  syncMessageTime_ = now;
  active_ = true;
  // A session activated twice is counted once.
  if (!registered_) {
    GetEventManager()->AddActiveSession();
    registered_ = true;
  }
}

// Stops the timers but keeps the registration; the manager's count drops only through Unregister
// or the destructor.
void TLWLD::MatchingSessionBase::SetInactive() {
  TLScopedLock lock(lock_);
  active_ = false;
}

void TLWLD::MatchingSessionBase::TouchSyncMessage() {
  const tl_float32 now = Now();
  TLScopedLock lock(lock_);
  syncMessageTime_ = now;
}

void TLWLD::MatchingSessionBase::TouchSyncMatch() {
  const tl_float32 now = Now();
  TLScopedLock lock(lock_);
  syncMatchTime_ = now;
}

// Moves both times in one step and leaves syncSendTime_ alone, so incoming traffic does not put
// off this side's own synchronisation.
void TLWLD::MatchingSessionBase::TouchSyncTimes() {
  const tl_float32 now = Now();
  TLScopedLock lock(lock_);
  syncMatchTime_ = now;
  syncMessageTime_ = now;
}

void TLWLD::MatchingSessionBase::SetRemovedFlag() {
  TLScopedLock lock(lock_);
  removed_ = true;
}

void TLWLD::MatchingSessionBase::SetHostLeft() {
  TLScopedLock lock(lock_);
  hostLeft_ = true;
}

TLWLD::UserSocketController* TLWLD::MatchingSessionBase::GetController() {
  TLScopedLock lock(lock_);
  return controller_;
}

void TLWLD::MatchingSessionBase::CopyUserSocketDescriptions(WLSocketDescriptorList& out) {
  TLScopedLock lock(lock_);
  CopyList(out, userSockets_);
}

void TLWLD::MatchingSessionBase::CopySessionProperties(TLWL::WLVector<TLWL::WLValue>& out) {
  TLScopedLock lock(lock_);
  CopyList(out, properties_);
}

// When the copy fails the session keeps its previous properties.
void TLWLD::MatchingSessionBase::ReplaceSessionProperties(const TLWL::WLVector<TLWL::WLValue>& properties) {
  TLScopedLock lock(lock_);
  CopyList(properties_, properties);
}

void TLWLD::MatchingSessionBase::CopySearchProperties(TLWL::WLVector<TLWL::WLValue>& out) {
  TLScopedLock lock(lock_);
  CopyList(out, searchProperties_);
}

void TLWLD::MatchingSessionBase::CopyTargetSession(TLWL::WLSessionInfo& out) {
  TLScopedLock lock(lock_);
  out.Assign(targetSession_);
}

// Overwrites the session that RequestJoin stored, so CopyTargetSession returns whichever was set
// last.
void TLWLD::MatchingSessionBase::SetTargetSession(const TLWL::WLSessionInfo& session) {
  TLScopedLock lock(lock_);
  targetSession_.Assign(session);
}

TLWL::WLRefHandle TLWLD::MatchingSessionBase::GetTargetMember() {
  TLScopedLock lock(lock_);
  return targetMember_;
}

tl_int32 TLWLD::MatchingSessionBase::GetUserIndex() {
  TLScopedLock lock(lock_);
  return userIndex_;
}

void TLWLD::MatchingSessionBase::ClearRemovedAndDetail() {
  TLScopedLock lock(lock_);
  removed_ = false;
  requestDetail_ = 0;
}
