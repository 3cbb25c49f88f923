// Not in a unity build: its file-local helpers share names with those of the session files.
#include "ApplicationLibrary/Wickerline2/source/session/FullSession.h"

#include "ApplicationLibrary/Wickerline2/source/matching/EventManager.h"
#include "ApplicationLibrary/Wickerline2/source/playerdata/PlayerDataManager.h"

namespace {

// The request-queue kinds the full session uses.
constexpr tl_int32 kQueueCreate = 0;
constexpr tl_int32 kQueueJoin = 1;
constexpr tl_int32 kQueueSearchAndJoin = 2;
constexpr tl_int32 kQueueLeave = 5;

// The handle stays default-constructed unless the player data manager is running, so Update tests
// it with IsValid before comparing it with a new host.
TLWL::WLRefHandle OwnPlayer() {
  TLWL::WLRefHandle own;
  if (TLWLD::IsPlayerDataManagerStarted()) TLWLD::GetPlayerDataManager()->GetLocalPlayerData(own);
  return own;
}

}  // namespace

TLWLD::FullSession::FullSession(tl_int32 sessionId, MatchingSystem* system, MatchingSessionSource* source,
                                MatchingSessionBase* session, SocketManager* sockets)
    : sessionId_(sessionId),
      topologies_(sockets),
      system_(system),
      source_(source),
      session_(session),
      target_(this) {
  // A null matching session is accepted: the object still counts as open, but the request methods
  // return false and the queries give empty results.
  if (session_) {
    session_->SetUserIndex(sessionId_);
    // The matching session now refers to a member of this object. ClearLocked therefore hands the
    // session back to its source when the full session closes, at the latest in the destructor.
    session_->SetUserSocketController(&topologies_);
  }
  topologies_.AddTopology(WLTopologySet::kFullMesh);
  topologies_.SelectTopology(0);
}

TLWLD::FullSession::~FullSession() {
  // Close does nothing on a session that was closed before, so the topologies are deleted here in
  // either case. On a session still open, ClearLocked deletes them a second time.
  topologies_.DeleteAll();
  Close();
}

tl_int32 TLWLD::FullSession::GetCount() {
  // The base count is read before the lock is taken. With a base count of 1, a session that is
  // open and joined reports 2, and it drops back to 1 when it leaves or closes.
  const tl_int32 count = ReferenceCounter::GetCount();
  TLScopedLock lock(lock_);
  return open_ && inSession_ ? count + 1 : count;
}

void TLWLD::FullSession::Post(const TLWL::WLEvent& event) { GetEventManager()->Post(event); }

TLWL::WLEvent TLWLD::FullSession::MemberEvent(tl_int32 kind, const TLWL::WLRefHandle& member) {
  // The id goes through an unsigned 32-bit type first, so a negative id is not sign-extended where
  // pointers have 64 bits: -1 becomes 0xFFFFFFFF.
  return TLWL::WLEvent(kind, static_cast<uintptr_t>(static_cast<tl_uint32>(sessionId_)), member);
}

// Checks the state under the lock and releases it before calling the queue; Join, SearchAndJoin
// and Kick work the same way. The state may change between the check and the start of the request,
// so Target asks for the matching session again when the queue starts it. A true result means
// queued, not created.
bool TLWLD::FullSession::Create(const TLWL::WLVector<TLWL::WLValue>& values) {
  {
    TLScopedLock lock(lock_);
    if (!open_ || inSession_ || !session_) return false;
  }
  return QueueHost(this, values);
}

bool TLWLD::FullSession::Join(const TLWL::WLSessionInfo& target) {
  {
    TLScopedLock lock(lock_);
    if (!open_ || inSession_ || !session_) return false;
  }
  return QueueJoin(this, target);
}

bool TLWLD::FullSession::SearchAndJoin(const TLWL::WLVector<TLWL::WLValue>& search,
                                       const TLWL::WLVector<TLWL::WLValue>& values) {
  {
    TLScopedLock lock(lock_);
    if (!open_ || inSession_ || !session_) return false;
  }
  return QueueMatchAndJoin(this, search, values);
}

// Pushes the request itself instead of using a Queue helper, and carries the reason in the
// request's flag. Besides the game, Update calls it when the host has left or the local member was
// removed.
bool TLWLD::FullSession::Leave(tl_uint8 reason) {
  {
    TLScopedLock lock(lock_);
    if (!open_ || !session_) return false;
    // A create or join still waiting in the queue may be left before it ran.
    if (!inSession_ && !IsRequestKindQueued(kQueueCreate) && !IsRequestKindQueued(kQueueJoin) &&
        !IsRequestKindQueued(kQueueSearchAndJoin)) {
      return false;
    }
  }
  if (!IsRequestQueueOpen()) return false;
  RequestInfo request;
  request.kind = kQueueLeave;
  request.SetSession(this);
  request.flag = reason;
  return GetRequestManager()->Push(request);
}

bool TLWLD::FullSession::Kick(const TLWL::WLRefHandle& member) {
  {
    TLScopedLock lock(lock_);
    if (!open_ || !inSession_ || !session_) return false;
  }
  TLWL::WLVector<TLWL::WLRefHandle> members;
  // The queue takes a list, but only one member is put in it, which matches Target::RemoveMembers:
  // that passes just the first entry on.
  if (!TLWL::WLVectorAppend(members, member)) return false;
  return QueueRemoveMember(this, members);
}

TLWL::WLRefHandle TLWLD::FullSession::GetHost() {
  TLScopedLock lock(lock_);
  if (!open_ || !inSession_ || !session_) return TLWL::WLRefHandle();
  return session_->GetCurrentHost();
}

void TLWLD::FullSession::GetMembers(TLWL::WLVector<TLWL::WLRefHandle>& members) {
  TLScopedLock lock(lock_);
  if (!open_ || !inSession_ || !session_) {
    // The caller's list is emptied so that members from an earlier call are not taken for current
    // ones.
    members.clear();
    return;
  }
  session_->GetMembers(members);
}

void TLWLD::FullSession::GetSessionInfo(TLWL::WLSessionInfo& out, bool withProperties) {
  TLScopedLock lock(lock_);
  if (!open_ || !inSession_ || !session_) {
    out.Assign(TLWL::WLSessionInfo());
    return;
  }
  session_->GetSessionInfo(out, withProperties);
}

// Searches the working list, not the settings as given, so it also finds descriptions the platform
// added and sees the assigned ports. The first match wins, and out is untouched when there is
// none. The stream getters call this while they already hold lock_, so the mutex must allow the
// same thread to lock it again.
bool TLWLD::FullSession::FindSocketDescription(tl_int32 socketId, WLSocketDescriptor& out) {
  TLScopedLock lock(lock_);
  for (const WLSocketDescriptor& description : working_) {
    if (description.id == socketId) {
      out = description;
      return true;
    }
  }
  return false;
}

TLIO::TLInputStream* TLWLD::FullSession::GetInputStream(tl_int32 socketId, const TLWL::WLRefHandle& member,
                                                        bool withReference) {
  TLScopedLock lock(lock_);
  WLSocketDescriptor description;
  if (!open_ || !inSession_ || !FindSocketDescription(socketId, description)) return nullptr;
  return topologies_.OpenInputStream(description, member, withReference);
}

TLIO::TLOutputStream* TLWLD::FullSession::GetOutputStream(tl_int32 socketId, const TLWL::WLRefHandle& member,
                                                          bool withReference) {
  TLScopedLock lock(lock_);
  WLSocketDescriptor description;
  if (!open_ || !inSession_ || !FindSocketDescription(socketId, description)) return nullptr;
  return topologies_.OpenOutputStream(description, member, withReference);
}

TLIO::TLOutputStream* TLWLD::FullSession::GetMultiOutputStream(tl_int32 socketId, bool flag) {
  TLScopedLock lock(lock_);
  WLSocketDescriptor description;
  if (!open_ || !inSession_ || !session_ || !FindSocketDescription(socketId, description)) return nullptr;
  TLWL::WLVector<TLWL::WLRefHandle> members;
  // The members are taken at this moment; the code here does not update the stream's targets when
  // somebody joins or leaves later.
  session_->GetMembers(members);
  return topologies_.OpenMultiOutputStream(description, members, flag);
}

bool TLWLD::FullSession::CloseMultiOutputStream(tl_int32 socketId, TLIO::TLOutputStream* stream) {
  TLScopedLock lock(lock_);
  WLSocketDescriptor description;
  // The result of the search is not checked. For an unknown id the topology set gets a
  // default-constructed description along with the stream.
  FindSocketDescription(socketId, description);
  return topologies_.CloseMultiOutputStream(description, stream);
}

// Keeps two lists: settings_ holds what the caller gave, while working_ holds a copy that port
// assignment and the platform may change. The stream getters use the second.
void TLWLD::FullSession::SetSocketSettings(const WLSocketDescriptorList& settings) {
  WLSocketDescriptorList working;
  MatchingSessionBase* session;
  {
    TLScopedLock lock(lock_);
    if (!open_) return;
    WLSocketDescriptorList given;
    // Both lists get their room up front, so the push_back calls below need no further memory. If
    // either reservation fails, settings_ stays as it was and the previous working list is
    // processed again.
    if (TLWL::WLVectorReserve(given, settings.size() + 1) && TLWL::WLVectorReserve(working, settings.size() + 1)) {
      for (const WLSocketDescriptor& description : settings) {
        given.push_back(description);
        working.push_back(description);
      }
      settings_.swap(given);
    } else {
      working = working_;
    }
    // Ports are assigned before the platform adds its own descriptions, so the added ones do not
    // pass through AssignPorts in this call.
    if (system_) system_->AssignPorts(working);
    session = session_;
    if (session) session->AddPlatformSocketDescriptions(working);
    working_ = working;
  }
  if (session) session->SetUserSocketDescriptions(working);
}

bool TLWLD::FullSession::IsIdle() {
  TLScopedLock lock(lock_);
  // Without a matching session nothing can be running, so a closed session counts as idle.
  return !session_ || session_->IsIdle();
}

tl_int32 TLWLD::FullSession::GetSessionId() {
  TLScopedLock lock(lock_);
  return open_ ? sessionId_ : 0;
}

TLWLD::MatchingSessionBase* TLWLD::FullSession::GetMatchingSession() {
  TLScopedLock lock(lock_);
  return open_ ? session_ : nullptr;
}

bool TLWLD::FullSession::IsClosed() {
  TLScopedLock lock(lock_);
  return !open_;
}

bool TLWLD::FullSession::IsInSession() {
  TLScopedLock lock(lock_);
  return inSession_;
}

tl_size TLWLD::FullSession::GetMemberRecordCount() {
  TLScopedLock lock(lock_);
  return records_.size();
}

tl_int32 TLWLD::FullSession::GetLastEventCode() {
  TLScopedLock lock(lock_);
  return lastEventCode_;
}

// Expects lock_ to be held. The topologies go before the matching session that uses them as its
// controller, and DestroySession runs while source_ is still set. Clearing session_ is also what
// lets Update notice a close that happened between two of its locked sections.
void TLWLD::FullSession::ClearLocked() {
  records_.clear();
  settings_.clear();
  working_.clear();
  topologies_.DeleteAll();
  if (session_ && source_) source_->DestroySession(session_);
  session_ = nullptr;
  source_ = nullptr;
  system_ = nullptr;
  inSession_ = false;
}

void TLWLD::FullSession::Close() {
  TLScopedLock lock(lock_);
  if (!open_) return;
  ClearLocked();
  open_ = false;
}

// Works in two stages. The first drains the matching session's queues of joins, departures, host
// changes and codes into local lists and posts them as events. The second runs only when the
// matching session is idle; it moves inSession_ and reacts to a lost host or a removal. The lock
// is released before each Post, so no event is posted while lock_ is held.
void TLWLD::FullSession::Update() {
  MatchingSessionBase* session;
  bool idle = false;
  TLWL::WLVector<TLWL::WLRefHandle> joined;
  TLWL::WLVector<TLWL::WLRefHandle> left;
  TLWL::WLVector<TLWL::WLRefHandle> hosts;
  lock_.Lock(TLKR::kTLInfinite);
  session = session_;
  if (session) {
    idle = session->IsIdle();
    // The queues are drained while an operation runs only if the reserved flag is set; otherwise
    // the changes wait in the matching session until it is idle.
    if (idle || session->GetReservedFlag()) {
      // Each drain stops when the head does not move (an accept that could not store it).
      for (TLWL::WLRefHandle member = session->PeekJoiningMember(); member.IsValid();) {
        session->AcceptJoiningMember();
        if (!TLWL::WLVectorAppend(joined, member)) break;
        TLWL::WLRefHandle next = session->PeekJoiningMember();
        if (next.IsValid() && next.Equals(member)) break;
        member = next;
      }
      for (TLWL::WLRefHandle member = session->PeekLeftMember(); member.IsValid();
           member = session->PeekLeftMember()) {
        session->PopLeftMember();
        TLWL::WLVectorAppend(left, member);
      }
      for (TLWL::WLRefHandle member = session->PeekHostChange(); member.IsValid();
           member = session->PeekHostChange()) {
        session->AcceptHostChange();
        TLWL::WLVectorAppend(hosts, member);
      }
      lock_.Unlock();
      // The local player is looked up once, outside the lock. When the new host is this player,
      // kEventHostIsLocal follows directly after kEventHost.
      const TLWL::WLRefHandle own = OwnPlayer();
      for (const TLWL::WLRefHandle& member : joined) Post(MemberEvent(kEventMemberJoined, member));
      for (const TLWL::WLRefHandle& member : left) Post(MemberEvent(kEventMemberLeft, member));
      for (const TLWL::WLRefHandle& member : hosts) {
        Post(MemberEvent(kEventHost, member));
        if (own.IsValid() && own.Equals(member)) Post(MemberEvent(kEventHostIsLocal, member));
      }
      lock_.Lock(TLKR::kTLInfinite);
      TLWL::WLVector<tl_int32> codes;
      // A code of 0 means the queue is empty. Each code is kept for its own event, while
      // lastEventCode_ ends up as the newest, which is the one members are measured against.
      for (tl_int32 code = session->PeekEventCode(); code != 0; code = session->PeekEventCode()) {
        session->PopEventCode();
        lastEventCode_ = code;
        TLWL::WLVectorAppend(codes, code);
      }
      // Taken after the new codes but before the members' reports, this records whether anyone
      // still had to catch up. Without it the confirmation would be posted again on each pass in
      // which all records match. Example: records 3 and 3 with a last code of 4 give true; once
      // both report 4 the event goes out, and the next pass starts with false.
      bool differed = false;
      for (const WLSessionMemberRecord& record : records_) differed = differed || record.code != lastEventCode_;
      for (;;) {
        TLWL::WLRefHandle member;
        tl_int32 code = 0;
        session->PeekMemberEvent(member, code);
        if (!member.IsValid() || code == 0) break;
        session->PopMemberEvent();
        for (WLSessionMemberRecord& record : records_) {
          if (record.member.Equals(member)) record.code = code;
        }
      }
      // A new record starts with code 0, so a newcomer holds back the confirmation of a nonzero
      // code until it reports that code itself.
      for (const TLWL::WLRefHandle& member : joined) {
        WLSessionMemberRecord record;
        record.member = member;
        TLWL::WLVectorAppend(records_, record);
      }
      // Departed members go before the check below, so they cannot block it. With a last code of 4
      // and records 4 and 3, the departure of the second member completes the confirmation. A
      // member that joined and left in the same pass ends up without a record.
      for (const TLWL::WLRefHandle& member : left) {
        for (tl_size i = 0; i < records_.size(); ++i) {
          if (records_[i].member.Equals(member)) {
            records_.erase(records_.begin() + static_cast<std::ptrdiff_t>(i));
            break;
          }
        }
      }
      // Needs both a difference earlier in this pass and agreement now. With no records at the
      // start of the pass, differed is false and nothing is confirmed.
      bool confirmed = differed;
      for (const WLSessionMemberRecord& record : records_) confirmed = confirmed && record.code == lastEventCode_;
      const tl_int32 last = lastEventCode_;
      lock_.Unlock();
      const uintptr_t id = static_cast<uintptr_t>(static_cast<tl_uint32>(sessionId_));
      // The codes are posted in the order they were taken from the queue, and the confirmation
      // comes after them.
      for (tl_int32 code : codes) Post(TLWL::WLEvent(kEventCode, true, id, code));
      if (confirmed) Post(TLWL::WLEvent(kEventCodeConfirmed, true, id, last));
    } else {
      lock_.Unlock();
    }
  } else {
    lock_.Unlock();
  }
  // While an operation is running, the state of the matching session is not final, so inSession_
  // is left alone until a later pass.
  if (!session || !idle) return;
  const uintptr_t id = static_cast<uintptr_t>(static_cast<tl_uint32>(sessionId_));
  bool hostLeft = false;
  bool inSession;
  {
    TLScopedLock lock(lock_);
    if (session_ != session) return;  // closed meanwhile
    if (inSession_) {
      if (session->IsInactive()) {
        inSession_ = false;
      } else if (session->HasHostLeft()) {
        hostLeft = true;
      }
    } else {
      // Not in session yet. An active matching session means the create or join succeeded. An
      // inactive one may carry a host-left mark, which is cleared unless the pending request is a
      // join, a search-and-join or a leave.
      const tl_int32 pending = session->GetPendingRequest();
      if (session->IsInactive()) {
        if (session->HasHostLeft() && pending != MatchingSessionBase::kJoin &&
            pending != MatchingSessionBase::kSearchAndJoin && pending != MatchingSessionBase::kLeave) {
          session->ClearHostLeft();
        }
      } else {
        inSession_ = true;
      }
      session->Unregister();
    }
    inSession = inSession_;
  }
  if (hostLeft) {
    // Leave takes the lock itself and passes its check because inSession_ is still true; that flag
    // falls only in a later pass, when the matching session has become inactive. The mark is
    // cleared so that the next pass does not queue another leave and post the event again.
    Leave(1);
    session->ClearHostLeft();
    Post(TLWL::WLEvent(kEventHostLeft, true, id, 0));
  }
  if (inSession) {
    bool removed;
    {
      TLScopedLock lock(lock_);
      // The lock was free since the last check, so the session is compared again before its flag
      // is taken.
      removed = session_ == session && session->TakeRemovedFlag();
    }
    if (removed) {
      Leave(0);
      Post(TLWL::WLEvent(kEventRemoved, true, id, 0));
    }
  }
}

// ---- what the request queue starts

tl_int32 TLWLD::FullSession::Target::Host(const TLWL::WLVector<TLWL::WLValue>& attributes) {
  // The matching session is fetched when the queue starts the request, not when it was queued.
  // After a Close in between it is null, and the request ends with kRequestFailed. The other
  // Target methods rely on the same look-up.
  MatchingSessionBase* session = owner_->GetMatchingSession();
  return session ? session->RequestCreate(attributes) : kRequestFailed;
}

tl_int32 TLWLD::FullSession::Target::Join(const TLWL::WLSessionInfo& info) {
  MatchingSessionBase* session = owner_->GetMatchingSession();
  return session ? session->RequestJoin(info) : kRequestFailed;
}

tl_int32 TLWLD::FullSession::Target::MatchAndJoin(const TLWL::WLVector<TLWL::WLValue>& criteria,
                                                  const TLWL::WLVector<TLWL::WLValue>& keys) {
  MatchingSessionBase* session = owner_->GetMatchingSession();
  return session ? session->RequestSearchAndJoin(criteria, keys) : kRequestFailed;
}

tl_int32 TLWLD::FullSession::Target::Leave(tl_uint8 reason) {
  MatchingSessionBase* session = owner_->GetMatchingSession();
  return session ? session->RequestLeave(reason) : kRequestFailed;
}

tl_int32 TLWLD::FullSession::Target::RemoveMembers(const TLWL::WLVector<TLWL::WLRefHandle>& members) {
  MatchingSessionBase* session = owner_->GetMatchingSession();
  if (!session || members.empty()) return kRequestFailed;
  return session->RequestKick(members.front());
}

bool TLWLD::FullSession::Target::HasPendingOperation() {
  MatchingSessionBase* session = owner_->GetMatchingSession();
  // A closed full session reports no pending operation.
  return session && !session->IsIdle();
}
