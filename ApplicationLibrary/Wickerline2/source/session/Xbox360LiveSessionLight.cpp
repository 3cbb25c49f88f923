/*
 * Runs an Xbox 360 session and its members as chains of short steps, where one step starts a
 * platform call and a following wait step polls for its outcome. A session task at the front of
 * the queue carries the id of its pending call, and the members walk their own chain beside it:
 * sockets, slot, platform join. Host and joiner meet through messages: a join request earns a
 * slot, the host answers with the session state, and the joiner then adjusts its platform session
 * before its players join it. Voice is registered once the members are ready. The session info is
 * guarded by peerLock_, apart from the session's main lock, so it can be read with that lock not
 * held.
 */
#include "ApplicationLibrary/Wickerline2/source/session/Xbox360LiveSessionLight.h"

#include <cstring>
#include <mutex>

#include "ApplicationLibrary/Wickerline2/source/playerdata/PlayerDataBlocks.h"
#include "ApplicationLibrary/Wickerline2/source/matching/SessionManager.h"
#include "ApplicationLibrary/Wickerline2/source/playerdata/PlayerDataManager.h"
#include "ApplicationLibrary/Wickerline2/source/session/SessionMessages.h"
#include "ApplicationLibrary/Wickerline2/source/session/VoiceChat.h"
#include "ApplicationLibrary/Wickerline2/source/surveillance/Surveillance.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"

namespace {

// Guards g_calls, which a session copies once in its constructor. A table set later therefore
// affects only sessions made after it.
std::mutex g_callsLock;
TLWLD::LiveSessionCalls g_calls;

// Returned when a call has started but not finished: the overlapped and the buffers given to it
// stay in use until overlappedResult says otherwise.
constexpr DWORD kPending = 997;
// The answer of overlappedResult while the call is still running; the wait steps then return and
// ask again on the next run.
constexpr DWORD kIncomplete = 996;
// DeleteWaitStep takes this result and the next one as success, so that a session the platform no
// longer has can still be left. EndTaskWaitStep accepts this one too.
constexpr tl_uint32 kDeleteGone = 0x80155206u;
constexpr tl_uint32 kDeleteNoSession = 0x8015520Eu;

// The top four bits of a key give its kind, and kind 0 is a context. For example 0x00000005 is a
// context and 0x10000005 is a property of kind 1. A negative key has its top bit set and so is
// never a context.
bool IsContextKey(tl_int32 key) { return (static_cast<tl_uint32>(key) >> 28) == 0; }

tl_uint64 ArbitrationStage() { return TLWLD::Xbox360LiveSessionLight::kArbitrationStageMs; }

// The cast is unchecked: it relies on the members of this session being made by NewMember.
TLWLD::Xbox360LiveSessionMemberLight* AsLive(TLWLD::SessionMemberLight* member) {
  return static_cast<TLWLD::Xbox360LiveSessionMemberLight*>(member);
}

}  // namespace

// Null puts the default calls back. Sessions that exist already keep the table they copied.
void TLWLD::SetLiveSessionCalls(const LiveSessionCalls* calls) {
  std::lock_guard<std::mutex> guard(g_callsLock);
  g_calls = calls ? *calls : LiveSessionCalls();
}

// Returns the local player's handle, making the player from the sign-in data the first time. When
// nobody is signed in, the user id is 0 or no online id can be made, the handle comes back
// invalid, and callers must test it with IsValid.
TLWL::WLRefHandle TLWLD::EnsureOwnLivePlayer() {
  TLWL::WLRefHandle own;
  GetPlayerDataManager()->GetLocalPlayerData(own);
  if (own.IsValid()) return own;
  XUSER_SIGNIN_INFO info{};
  const tl_uint32 index = static_cast<tl_uint32>(GetUserIndex());
  if (XUserGetSigninInfo(index, 0, &info) != 0 || info.xuid == 0) return own;
  // One byte more than is copied, so the name stays terminated even when all 16 characters are
  // used.
  char name[17] = {};
  std::memcpy(name, info.szUserName, 16);
  tl_uint8 raw[8];
  std::memcpy(raw, &info.xuid, 8);
  TLWL::WLOnlineIdDataRef id;
  GetPlayerDataManager()->GetOrCreateOnlineId(id, raw, 8, name);
  if (id.IsNull()) return own;
  Xbox360LivePlayerData data(id);
  XNADDR title{};
  // A result of 0 means the platform has no title address yet; the player is then made without
  // one.
  if (XNetGetTitleXnAddr(&title) != 0) data.SetXnAddr(&title);
  // The mark is set before the data goes to the manager, and the handle is read back afterwards so
  // that the caller gets the one the manager gives out.
  data.MarkLocal();
  GetPlayerDataManager()->SetLocalPlayer(data);
  GetPlayerDataManager()->GetLocalPlayerData(own);
  return own;
}

// ---- members ----

TLWLD::Xbox360LiveSessionMemberLight::Xbox360LiveSessionMemberLight(const TLWL::WLRefHandle& memberHandle,
                                                                    Xbox360LiveSessionLight* owner)
    : SessionMemberLight(memberHandle, owner), live(owner) {
  ReadUserId();
}

// Caches the player's platform user id in the member; 0 stands for not known yet. The cache does
// not follow the player data by itself, so AssignSlot and ReadSenderBlock call this again once a
// peer may have told who it is.
void TLWLD::Xbox360LiveSessionMemberLight::ReadUserId() {
  PlayerData* data = handle.GetReferent();
  userId = data ? data->GetPlatformUserId() : 0;
}

// Having no voice chat is no failure: the result is true then as well, because RegisterVoice would
// otherwise fail the whole create or join.
bool TLWLD::Xbox360LiveSessionMemberLight::AddToVoice() {
  // A member made while the session's no-voice property was set stays out of voice.
  if (noVoice) return true;
  if (Xbox360VoiceChat* voice = live->GetVoiceChat()) voice->AddTalker(live, handle);
  return true;
}

bool TLWLD::Xbox360LiveSessionMemberLight::RemoveFromVoice() {
  if (Xbox360VoiceChat* voice = live->GetVoiceChat()) voice->RemoveTalker(live, handle);
  return true;
}

// Sets the flag that AdmissionWaitStep waits for. The user id is read again first, since the
// platform join that follows for a remote member uses it.
void TLWLD::Xbox360LiveSessionMemberLight::AssignSlot(bool privateSlot) {
  slotKind = privateSlot ? kSlotPrivate : kSlotPublic;
  ReadUserId();
  platformFlags |= kSlotAssigned;
}

// Chooses the member's route. The own member of an internal session is joined at once, the own
// member of a public session waits for its slot, and a remote member has to connect its sockets
// first and comes back through AfterConnect.
void TLWLD::Xbox360LiveSessionMemberLight::BeginPlatformJoin() {
  if (IsLocal() && live->IsInternal()) {
    SetStep(&SessionMemberLight::JoinedStep);  // joined at once: no platform join
    return;
  }
  if (IsLocal()) {
    SetStep(&Xbox360LiveSessionMemberLight::AdmissionWaitStep);
    return;
  }
  // The peer's address: the platform's IPv4 form of its address record.
  Xbox360LivePlayerDataHelper peer(handle);
  // An address that is already set is kept; resolving is needed only for a peer known so far by
  // its platform address record.
  if (peer.IsValid() && peer.Get()->GetAddress() == 0) peer.ResolveAddress();
  SetStep(&SessionMemberLight::ConnectSocketsStep);
}

// Runs once the peer's sockets are connected. On a public session with option 0 the peer is the
// one that asks, so this side just waits for its request. Otherwise this side sends the join
// request with its own player block. On an internal session both sides send one, and each gives
// the other its slot in OnJoinRequest.
void TLWLD::Xbox360LiveSessionMemberLight::AfterConnect() {
  SessionMemberTaskInfo* task = Front();
  if (!live->IsInternal() && task->option == 0) {
    SetStep(&Xbox360LiveSessionMemberLight::AdmissionWaitStep);
    return;
  }
  MessageBuilder b(SessionLightImpl::kCapacityOne);
  b.Begin(SessionLightImpl::kMsgJoinRequest);
  b.U8(live->wantsPrivateSlot_ ? 1 : 0);
  TLWL::WLRefHandle own;
  GetPlayerDataManager()->GetLocalPlayerData(own);
  // A request that was not sent would never earn a slot, so the join fails here and does not sit
  // in the wait until the time-out.
  if (!own.IsValid() || !own.WriteForLightSession(&b, live) || !b.IsGood() ||
      live->SendToMember(this, b.GetData(), b.GetSize()) != SessionLightImpl::kSent) {
    SetStep(&SessionMemberLight::JoinFailedStep);
    return;
  }
  SetStep(&Xbox360LiveSessionMemberLight::AdmissionWaitStep);
}

// Holds the member until it may join. With option 0, or on an internal session, a slot is enough.
// A member with another option on a public session also needs the session-registered flag, which
// JoinModifyWaitStep sets once the platform session has the host's flags and slot counts.
void TLWLD::Xbox360LiveSessionMemberLight::AdmissionWaitStep() {
  SessionMemberTaskInfo* task = Front();
  bool admitted;
  if (live->IsInternal()) {
    admitted = IsSlotAssigned();
  } else if (task->option == 0) {
    admitted = IsSlotAssigned();
  } else {
    admitted = IsSlotAssigned() && (platformFlags & kSessionRegistered);
  }
  if (admitted) {
    // Internal members take no part in the platform's session, so they skip the platform join.
    if (live->IsInternal()) {
      SetStep(&SessionMemberLight::JoinedStep);
    } else {
      SetStep(&Xbox360LiveSessionMemberLight::PlatformJoinStep);
    }
    return;
  }
  // Admission is tested first: a member that got its slot in the same run as a time-out still goes
  // on. A lost connection counts only for a remote member.
  if ((!IsLocal() && IsConnectionLost()) || IsLeavingOrTimedOut()) SetStep(&SessionMemberLight::JoinFailedStep);
}

void TLWLD::Xbox360LiveSessionMemberLight::PlatformJoinStep() {
  SessionMemberTaskInfo* task = Front();
  XSessionAPIManager& api = live->GetApi();
  if (IsLocal()) {
    task->pendingApiTask = api.QueueJoinLocal(live->GetUserIndex(), slotKind == kSlotPrivate ? 1 : 0);
  } else {
    // The platform knows remote players by user id, so a second member with an id already in the
    // list is refused here, before anything is queued for it.
    if (live->HasDuplicateUserId(this)) {
      SetStep(&SessionMemberLight::JoinFailedStep);
      return;
    }
    task->pendingApiTask = api.QueueJoinRemote(userId, slotKind == kSlotPrivate ? 1 : 0);
  }
  if (task->pendingApiTask == 0) {
    SetStep(&SessionMemberLight::JoinFailedStep);
    return;
  }
  SetStep(&Xbox360LiveSessionMemberLight::PlatformJoinWaitStep);
}

// Finishes the platform join. On the host this is also the moment when a new peer gets the session
// state, so the message goes out after the peer has its slot and the platform has accepted it.
void TLWLD::Xbox360LiveSessionMemberLight::PlatformJoinWaitStep() {
  SessionMemberTaskInfo* task = Front();
  tl_uint32 result = 0;
  if (!live->PollApi(task->pendingApiTask, &result)) return;
  // PollApi has already deleted the finished record, so the id is spent and must not be polled or
  // left behind in the task.
  task->pendingApiTask = 0;
  if (result != 0) {
    SetStep(&SessionMemberLight::JoinFailedStep);
    return;
  }
  // The joining peer waits in JoinStateWaitStep for exactly this message. If it cannot be sent,
  // the peer could not complete its join, so the member fails here too.
  if (live->IsHost() && !IsLocal() && !live->SendSessionState(this)) {
    SetStep(&SessionMemberLight::JoinFailedStep);
    return;
  }
  SetStep(&SessionMemberLight::JoinedStep);
}

// Mirrors the platform join. Internal members have nothing to leave on the platform, and a leave
// that cannot be queued does not hold the member back: both go straight to releasing the peer.
void TLWLD::Xbox360LiveSessionMemberLight::BeginPlatformLeave() {
  SessionMemberTaskInfo* task = Front();
  if (live->IsInternal()) {
    SetStep(&Xbox360LiveSessionMemberLight::ReleasePeerStep);
    return;
  }
  XSessionAPIManager& api = live->GetApi();
  task->pendingApiTask = IsLocal() ? api.QueueLeaveLocal(live->GetUserIndex()) : api.QueueLeaveRemote(userId);
  if (task->pendingApiTask == 0) {
    SetStep(&Xbox360LiveSessionMemberLight::ReleasePeerStep);
    return;
  }
  SetStep(&Xbox360LiveSessionMemberLight::PlatformLeaveWaitStep);
}

void TLWLD::Xbox360LiveSessionMemberLight::PlatformLeaveWaitStep() {
  SessionMemberTaskInfo* task = Front();
  tl_uint32 result = 0;
  // The result itself is not looked at. A failed platform leave and a time-out both let the member
  // go, since it must not stay in the list because the platform did not answer.
  if (!live->PollApi(task->pendingApiTask, &result) && !IsTaskTimedOut()) return;
  task->pendingApiTask = 0;
  SetStep(&Xbox360LiveSessionMemberLight::ReleasePeerStep);
}

// The last step before the member counts as left. Only a remote member has an address to
// unregister; the own address serves the player beyond this session.
void TLWLD::Xbox360LiveSessionMemberLight::ReleasePeerStep() {
  if (!IsLocal()) {
    Xbox360LivePlayerDataHelper peer(handle);
    peer.UnregisterAddress();
  }
  SetStep(&SessionMemberLight::LeftStep);
}

// ---- the session ----

TLWLD::Xbox360LiveSessionLight::Xbox360LiveSessionLight(const WLSocketDescriptorList& extra,
                                                        SessionLightListener* listener, bool internal,
                                                        tl_uint32 eventId)
    : SessionLightImpl(extra, listener, internal, eventId), api_(GetSessionLightServices().clock) {
  {
    // The lock covers only the copy. From here on the session uses its own table without it.
    std::lock_guard<std::mutex> guard(g_callsLock);
    calls_ = g_calls;
  }
  // The configuration gives seconds and the session counts in milliseconds: 1.5 becomes 1500.
  hostLossDelay_ = static_cast<tl_uint64>(GetConfiguration()->GetLightSessionTime() * 1000.0f);
  SetSessionIdSource(&Xbox360LiveSessionLight::SessionIdOf);
  voice_ = GetSessionLightServices().voice;
  // Remembered because the destructor treats the two sources differently: an injected voice chat
  // is used as it is, while the repository's is first compared with the one the repository has at
  // that time.
  voiceInjected_ = voice_ != nullptr;
  if (!voice_) voice_ = RepositoryVoiceChat();
}

TLWLD::Xbox360LiveSessionLight::~Xbox360LiveSessionLight() {
  TLScopedLock lock(lock_);
  // The members hold a plain pointer back to this session, so they are deleted while it is still
  // whole.
  DeleteAllMembers();
  // A session that never left still has its record (and its talkers' handles) there;
  // a repository already gone took its voice chat with it.
  if (voiceRegistered_ && (voiceInjected_ || RepositoryVoiceChat() == voice_)) voice_->UnregisterSession(this);
}

// Looks the voice chat up anew on each call and gives null when there is no session manager or no
// repository. The destructor relies on this to notice that the one it remembers is gone.
TLWLD::Xbox360VoiceChat* TLWLD::Xbox360LiveSessionLight::RepositoryVoiceChat() {
  SessionManager* manager = PeekSessionManager();
  SessionManagerRepository* repository = manager ? manager->GetRepository() : nullptr;
  return repository ? repository->GetVoiceChat() : nullptr;
}

// ---- voice ----

void TLWLD::Xbox360LiveSessionLight::SetSocketSettings(const WLSocketDescriptorList& list) {
  TLScopedLock lock(lock_);
  SessionLightImpl::SetSocketSettings(list);
  if (!voice_ || !voice_->IsEnabled() || !voiceWanted_) return;
  // Voice goes unreliably: a voice/data description without the reliable protocol, else
  // such a datagram description made the voice one, else the built-in one on port 10004.
  const tl_uint32 reliable = WLSocketDescriptor::kFlagQvdp | WLSocketDescriptor::kFlagQvdpUnordered;
  // This pass changes nothing in the list: a description that already fits is taken as it is, and
  // the first one wins.
  for (const WLSocketDescriptor& d : extra_) {
    if (d.kind == WLSocketDescriptor::kKindVoiceData && (d.flags & reliable) == 0) {
      voiceSocket_ = d;
      return;
    }
  }
  // Unlike the pass above, this one changes the entry in extra_ itself, so the socket is opened as
  // a voice/data socket and no longer as a plain datagram one.
  for (WLSocketDescriptor& d : extra_) {
    if (d.kind == WLSocketDescriptor::kKindDatagram && (d.flags & reliable) == 0) {
      d.kind = WLSocketDescriptor::kKindVoiceData;
      voiceSocket_ = d;
      return;
    }
  }
  WLSocketDescriptor builtIn;
  builtIn.id = 0;
  builtIn.kind = WLSocketDescriptor::kKindVoiceData;
  builtIn.port = 10004;
  // The voice socket is set only if the description really went into the list. After a failed
  // append it keeps its earlier value and does not name a socket that will not be opened.
  if (TLWL::WLVectorAppend(extra_, builtIn)) voiceSocket_ = builtIn;
}

HANDLE TLWLD::Xbox360LiveSessionLight::GetPlatformSessionHandle() {
  TLScopedLock lock(lock_);
  return api_.GetSessionHandle();
}

TLWLD::WLSocketDescriptor TLWLD::Xbox360LiveSessionLight::GetVoiceSocket() {
  TLScopedLock lock(lock_);
  return voiceSocket_;
}

// Switched-off voice is success, so sessions without voice still get through create and join. The
// session is registered before its members, because a talker is added under its session.
bool TLWLD::Xbox360LiveSessionLight::RegisterVoice() {
  if (!voice_ || !voice_->IsEnabled() || !voiceWanted_) return true;
  if (!voice_->RegisterSession(this, voiceSocket_)) return false;
  // Set before the talkers are added: if one of them fails, the destructor still knows that there
  // is a record to remove.
  voiceRegistered_ = true;
  for (SessionMemberLight* m : members_) {
    if (m->stage == SessionMemberLight::kStageJoined && !m->AddToVoice()) return false;
  }
  return true;
}

bool TLWLD::Xbox360LiveSessionLight::UnregisterVoice() {
  if (voice_ && voice_->IsEnabled()) {
    voice_->UnregisterSession(this);
    voiceRegistered_ = false;
  }
  return true;
}

bool TLWLD::Xbox360LiveSessionLight::CheckMemberVoice(const TLWL::WLRefHandle& member) {
  TLScopedLock lock(lock_);
  return voice_ && voice_->IsTalkerRegistered(this, member);
}

bool TLWLD::Xbox360LiveSessionLight::CheckVoice(const TLWL::WLRefHandle& member) {
  TLScopedLock lock(lock_);
  return voice_ && voice_->IsTalking(this, member);
}

// The source of the 8-byte session id for code that has just a SessionLight. It answers false for
// a session of another class. It takes peerLock_ alone, which is enough for sessionInfo_.
bool TLWLD::Xbox360LiveSessionLight::SessionIdOf(SessionLight* session, tl_uint8 out[8]) {
  auto* live = dynamic_cast<Xbox360LiveSessionLight*>(session);
  if (!live) return false;
  TLScopedLock peer(live->peerLock_);
  std::memcpy(out, live->sessionInfo_.sessionID, 8);
  return true;
}

// Callers work on a copy, so a create or a host migration that replaces the info cannot change the
// id in the middle of their comparison.
void TLWLD::Xbox360LiveSessionLight::CopySessionInfo(XSESSION_INFO* out) {
  TLScopedLock peer(peerLock_);
  *out = sessionInfo_;
}

TLWL::WLRefHandle TLWLD::Xbox360LiveSessionLight::GetHostMember() {
  TLScopedLock lock(lock_);
  SessionMemberLight* m = FindHostMember();
  return m ? m->handle : TLWL::WLRefHandle();
}

// Gives a filled description only while the session is in state kInSession or kStarted and has a
// host member; otherwise the caller's object is reset, so old contents never remain. The
// properties are included only when the flag is not 0.
void TLWLD::Xbox360LiveSessionLight::FillSessionInfo(TLWL::WLSessionInfo& info, tl_int32 flag) {
  TLScopedLock lock(lock_);
  SessionMemberLight* hostMember = FindHostMember();
  if ((state_ != kInSession && state_ != kStarted) || !hostMember) {
    info = TLWL::WLSessionInfo();
    return;
  }
  XSESSION_INFO copy;
  CopySessionInfo(&copy);
  TLWL::WLVector<TLWL::WLValue> values;
  if (flag) values = properties_;
  info = TLWL::WLSessionInfo(values, hostMember->handle.GetDisplayName(), hostMember->handle.GetOnlineIdData(), &copy,
                             sizeof copy);
}

// Builds the platform's creation flags from the session's kind and properties. An internal session
// has a fixed set and ignores the properties. For a public one the ranked set is 0x3E and the
// other 0x2E, which differ in the bit 0x10 alone. The host flag is added last, for both kinds.
tl_uint32 TLWLD::Xbox360LiveSessionLight::BuildCreateFlags() {
  tl_uint32 flags;
  if (internal_) {
    flags = 0x28;
  } else {
    flags = ranked_ ? 0x3E : 0x2E;
    if (!IsJoinInProgressAllowed()) flags |= kFlagNoJoinInProgress;
    // Without presence there is nothing to join through it, so the presence-join property is read
    // only in the other branch.
    if (noPresence_) {
      flags &= ~kFlagPresence;
    } else {
      bool present = false;
      if (ReadInt32Property(kKeyPresenceJoin, &present) == 0) flags |= kFlagNoPresenceJoin;
    }
  }
  if (host_) flags |= kFlagHost;
  return flags;
}

// A public ranked session refuses joins after its start whatever its properties say; internal and
// unranked ones follow the base class.
bool TLWLD::Xbox360LiveSessionLight::IsJoinInProgressAllowed() {
  if (ranked_ && !internal_) return false;
  return SessionLightImpl::IsJoinInProgressAllowed();
}

// Answers whether the platform call is settled. True with the call's result when it has finished;
// true with kTimedOut when the id is 0 or the manager no longer knows it; false while it is still
// queued. Without `kept` the finished record is deleted here, so an id may be polled to the end
// just once.
bool TLWLD::Xbox360LiveSessionLight::PollApi(tl_uint32 id, tl_uint32* result,
                                             XSessionAPIManager::XSessionTaskInfo** kept) {
  if (id == 0) {
    *result = XSessionAPIManager::kTimedOut;
    return true;
  }
  if (XSessionAPIManager::XSessionTaskInfo* task = api_.FindResult(id)) {
    *result = task->result;
    // `kept` is written only on this path. Callers start it at null and test it as well as the
    // result, because a timed-out call leaves no record.
    if (kept) {
      *kept = task;  // the caller deletes it
    } else {
      api_.DeleteFinishedTask(id);
    }
    return true;
  }
  // The finished list is searched before the queue: an id in neither can no longer produce a
  // result, and waiting for it would not end.
  if (api_.IsTaskQueued(id)) return false;
  *result = XSessionAPIManager::kTimedOut;
  return true;
}

// Ties a queued call to the task at the front and moves to the step that polls it. An id of 0
// means that nothing was queued, and the task fails at once.
void TLWLD::Xbox360LiveSessionLight::AwaitApi(tl_uint32 id, void (Xbox360LiveSessionLight::*wait)()) {
  Front()->pendingApiTask = id;
  if (id == 0) {
    FailTask();
    return;
  }
  SetStep(wait);
}

namespace {

// Whether nothing was issued on the overlapped (it is all zero). A call in flight is
// completed on the service's own thread, which writes the overlapped's other words and then
// publishes its status word: that word is read first, and the rest only once it holds no
// pending status, when nothing writes them any more.
bool OverlappedIdle(const XOVERLAPPED& overlapped) {
  if (__atomic_load_n(&overlapped.InternalLow, __ATOMIC_ACQUIRE) != 0) return false;
  static const XOVERLAPPED kIdle{};
  return std::memcmp(&overlapped, &kIdle, sizeof kIdle) == 0;
}

}  // namespace

// Tells whether the task may be given up. While a call is in flight the platform can still write
// to overlapped_, so a task past its time counts as timed out only after the call was cancelled.
// If the cancel is refused the answer is false, and the wait step keeps polling.
bool TLWLD::Xbox360LiveSessionLight::IsTaskTimedOut() {
  if (!IsFrontTaskTimedOut()) return false;
  if (OverlappedIdle(overlapped_)) return true;
  if (calls_.cancel(&overlapped_) != 0) return false;
  overlapped_ = XOVERLAPPED{};
  return true;
}

// Turns the answers to quality-of-service probes on or off. It does nothing unless this machine
// hosts a public session, and it names the session by its id, so it has to run while sessionInfo_
// is filled.
void TLWLD::Xbox360LiveSessionLight::SetQos(bool enable) {
  if (internal_ || !host_) return;
  calls_.qosListen(sessionInfo_.sessionID, nullptr, 0, 0, enable ? XNET_QOS_LISTEN_ENABLE : XNET_QOS_LISTEN_DISABLE);
}

TLWLD::SessionMemberLight* TLWLD::Xbox360LiveSessionLight::FindMember(const TLWL::WLRefHandle& handle) {
  PlayerData* data = handle.GetReferent();
  const tl_uint64 id = data ? data->GetPlatformUserId() : 0;
  // The member's own handle first: two members may claim one user id (the second never
  // joins), and the departure of the one must not be taken for the other's.
  for (SessionMemberLight* m : members_) {
    if (m->handle.GetReferent() == data && data) return m;
  }
  // Second pass, for a different handle of the same player. User ids decide when both are known: a
  // handle with id 7 finds the member with id 7. If either id is 0, the handles themselves are
  // compared.
  for (SessionMemberLight* m : members_) {
    Xbox360LiveSessionMemberLight* live = AsLive(m);
    if (id != 0 && live->userId != 0) {
      if (live->userId == id) return m;
    } else if (m->handle.Equals(handle)) {
      return m;
    }
  }
  return nullptr;
}

// Gives null when there is no memory, and callers test for that. The member is the caller's until
// AppendMember takes it, which is why JoinPlatformWaitStep deletes one it does not append.
TLWLD::Xbox360LiveSessionMemberLight* TLWLD::Xbox360LiveSessionLight::NewMember(const TLWL::WLRefHandle& handle) {
  return new (alignof(Xbox360LiveSessionMemberLight), GetMiddlewareHeap()) Xbox360LiveSessionMemberLight(handle, this);
}

bool TLWLD::Xbox360LiveSessionLight::HasDuplicateUserId(Xbox360LiveSessionMemberLight* member) {
  // An unknown id matches nobody; otherwise two peers that have not yet told who they are would
  // count as one player.
  if (member->userId == 0) return false;
  for (SessionMemberLight* m : members_) {
    if (m != member && AsLive(m)->userId == member->userId) return true;
  }
  return false;
}

// Picks the next host: the highest user id among the joining and joined members without the host
// mark. With ids 7 and 12 beside a marked host 20 the choice is 12. Machines with the same member
// list reach the same choice without asking one another, and OnMigrationAnnounce relies on that.
TLWLD::SessionMemberLight* TLWLD::Xbox360LiveSessionLight::ElectedMember() {
  SessionMemberLight* chosen = nullptr;
  for (SessionMemberLight* m : members_) {
    if (m->hostMark || (m->stage != SessionMemberLight::kStageJoining && m->stage != SessionMemberLight::kStageJoined)) {
      continue;
    }
    if (!chosen || AsLive(m)->userId > AsLive(chosen)->userId) chosen = m;
  }
  return chosen;
}

// Writes the flags, slot counts, properties and member list for a peer that has just joined.
// OnSessionState reads them in the same order, so the two must change together. False means the
// peer did not get the message.
bool TLWLD::Xbox360LiveSessionLight::SendSessionState(SessionMemberLight* member) {
  MessageBuilder b(kSessionMessageCapacity);
  b.Begin(kMsgSessionState);
  WriteSessionStateHead(&b, createFlags_, static_cast<tl_uint8>(publicSlots_), static_cast<tl_uint8>(privateSlots_));
  if (!WriteValueList(&b, properties_)) return false;
  // The members joining or joined; a peer that has not told who it is yet (no user id)
  // is not listed.
  auto listed = [](SessionMemberLight* m) {
    return (m->stage == SessionMemberLight::kStageJoining || m->stage == SessionMemberLight::kStageJoined) &&
           (m->IsLocal() || AsLive(m)->userId != 0);
  };
  // The count stands before the entries in the message, so the members are counted first with the
  // same test that selects them below.
  tl_uint32 count = 0;
  for (SessionMemberLight* m : members_) {
    if (listed(m)) ++count;
  }
  if (count > kMessageListLimit) return false;
  b.U8(count);
  for (SessionMemberLight* m : members_) {
    if (!listed(m)) continue;
    if (!m->handle.WriteForLightSession(&b, this)) return false;
    b.U8(AsLive(m)->slotKind == Xbox360LiveSessionMemberLight::kSlotPrivate ? 1 : 0);
  }
  return b.IsGood() && SendToMember(member, b.GetData(), b.GetSize()) == kSent;
}

// ---- upload of contexts and properties ----

void TLWLD::Xbox360LiveSessionLight::StartUpload(Step next) {
  // The step is remembered in the task because the upload may take many runs; UploadStep goes to
  // it when no value is left to send.
  Front()->afterUpload = next;
  SetStep(&Xbox360LiveSessionLight::UploadStep);
}

// Sends at most one context or property per run and takes it out of the task, so the next run goes
// on with what remains. Values with negative keys are skipped and stay in the list. A caller that
// needs the values afterwards has to keep its own copy.
void TLWLD::Xbox360LiveSessionLight::UploadStep() {
  SessionTaskInfo* task = Front();
  if (IsTaskTimedOut()) {
    FailTask();
    return;
  }
  for (tl_size i = 0; i < task->values.size(); ++i) {
    const TLWL::WLValue& v = task->values[i];
    if (v.GetKey() < 0) continue;  // the middleware's own keys
    const DWORD key = static_cast<DWORD>(v.GetKey());
    DWORD result;
    overlapped_ = XOVERLAPPED{};
    if (IsContextKey(v.GetKey())) {
      result = calls_.setContext(userIndex_, key, static_cast<DWORD>(v.ToInt32()), &overlapped_);
    } else {
      // The kind selects the size sent: kind 1 as 4 bytes, kind 3 as an 8-byte floating-point
      // number, the others as 8-byte integers. The key 0x10000005, for example, gives 1.
      const tl_uint32 kind = static_cast<tl_uint32>(v.GetKey()) >> 28;
      if (kind == 1) {
        // Held in the session and not on the stack, because the platform may read the buffer after
        // this function has returned with the call still pending.
        propertyValue32_ = static_cast<tl_uint32>(v.ToInt32());
        result = calls_.setProperty(userIndex_, key, 4, &propertyValue32_, &overlapped_);
      } else if (kind == 3) {
        const tl_float64 d = v.ToDouble();
        // Copies the bits of the number unchanged into the integer storage; an assignment would
        // convert 1.5 to 1.
        std::memcpy(&propertyValue64_, &d, 8);
        result = calls_.setProperty(userIndex_, key, 8, &propertyValue64_, &overlapped_);
      } else {
        propertyValue64_ = static_cast<tl_uint64>(v.ToInt64());
        result = calls_.setProperty(userIndex_, key, 8, &propertyValue64_, &overlapped_);
      }
    }
    // Removes the value by moving the last one into its place: A, B, C becomes C, B. It happens
    // before the result is examined, so a pending value is not sent twice. `v` refers to this
    // place and must not be used from here on.
    task->values[i] = task->values.back();
    task->values.pop_back();
    // The call finished at once. Its overlapped is cleared so that IsTaskTimedOut sees nothing in
    // flight on the next run.
    if (result == 0) {
      overlapped_ = XOVERLAPPED{};
      return;  // the next value on the next run
    }
    if (result == kPending) {
      SetStep(&Xbox360LiveSessionLight::UploadWaitStep);
      return;
    }
    overlapped_ = XOVERLAPPED{};
    FailTask();
    return;
  }
  SetStepTo(task->afterUpload);
}

// Waits for the one value in flight and then returns to UploadStep for the next. While the call is
// incomplete the task fails only when it is past its time and the call could be cancelled.
void TLWLD::Xbox360LiveSessionLight::UploadWaitStep() {
  DWORD result = 0;
  const DWORD status = calls_.overlappedResult(&overlapped_, &result, FALSE);
  if (status == kIncomplete) {
    if (IsTaskTimedOut()) FailTask();
    return;
  }
  overlapped_ = XOVERLAPPED{};
  if (status != 0) {
    FailTask();
    return;
  }
  SetStep(&Xbox360LiveSessionLight::UploadStep);
}

// ---- create ----

void TLWLD::Xbox360LiveSessionLight::BeginCreate() {
  // Creating is possible only from the idle state. The values are copied to properties_ before the
  // upload, which empties the task's list, and the later steps read the slot counts from
  // properties_.
  SessionTaskInfo* task = Front();
  if (state_ != kIdle || IsTaskTimedOut()) {
    FailTask();
    return;
  }
  properties_ = task->values;
  state_ = kCreating;
  userIndex_ = static_cast<tl_uint32>(GetUserIndex());
  bool present = false;
  // Ranked needs the game type to be present and 0; a session without that property is unranked.
  ranked_ = ReadInt32Property(kKeyGameType, &present) == 0 && present;
  host_ = true;
  wantsPrivateSlot_ = false;
  StartUpload(static_cast<Step>(&Xbox360LiveSessionLight::CreateSocketsStep));
}

bool TLWLD::Xbox360LiveSessionLight::OpenSocketsOrFail() {
  if (OpenSessionSockets()) return true;
  FailTask();
  return false;
}

// Opens the sockets, then works out the slots. Without a total there are 2. With a total of 8 and
// 3 private there are 5 public ones; a private count of 9 is more than the total, so all 8 become
// public.
void TLWLD::Xbox360LiveSessionLight::CreateSocketsStep() {
  if (!OpenSocketsOrFail()) return;
  bool present = false;
  const tl_int32 total = ReadInt32Property(kKeyTotalSlots, &present);
  const tl_uint32 totalSlots = present ? static_cast<tl_uint32>(total) : 2;
  const tl_uint32 privateSlots = static_cast<tl_uint32>(ReadInt32Property(kKeyPrivateSlots, &present));
  privateSlots_ = present && privateSlots <= totalSlots ? privateSlots : 0;
  publicSlots_ = totalSlots - privateSlots_;
  createFlags_ = BuildCreateFlags();
  {
    TLScopedLock peer(peerLock_);
    // Cleared until the platform reports the new session, so that no peer is compared with the id
    // of an earlier one.
    sessionInfo_ = XSESSION_INFO{};
  }
  AwaitApi(api_.QueueCreate(createFlags_, userIndex_, publicSlots_, privateSlots_, nullptr),
           &Xbox360LiveSessionLight::CreatePlatformWaitStep);
}

// Shared by create and join. It keeps the finished record, because the session info and the nonce
// have to be read from it before it is deleted.
void TLWLD::Xbox360LiveSessionLight::CreatePlatformWaitStep() {
  SessionTaskInfo* task = Front();
  tl_uint32 result = 0;
  XSessionAPIManager::XSessionTaskInfo* done = nullptr;
  if (!PollApi(task->pendingApiTask, &result, &done)) return;
  const tl_uint32 id = task->pendingApiTask;
  task->pendingApiTask = 0;
  if (result != 0 || !done) {
    if (done) api_.DeleteFinishedTask(id);
    FailTask();
    return;
  }
  auto* create = static_cast<XSessionAPIManager::XSessionCreateTaskInfo*>(done);
  {
    TLScopedLock peer(peerLock_);
    sessionInfo_ = create->info;
  }
  nonce_ = create->nonce;
  api_.DeleteFinishedTask(id);
  if (host_ && !internal_) SetQos(true);
  // Tasks of any kind but 7 are joins here and continue in the join's own step within the same
  // run.
  if (task->kind != 7) {
    JoinPlatformWaitStep();
    return;
  }
  TLWL::WLRefHandle own = EnsureOwnLivePlayer();
  Xbox360LiveSessionMemberLight* local = own.IsValid() ? NewMember(own) : nullptr;
  if (!local) {
    FailTask();
    return;
  }
  local->hostMark = true;
  local->awaited = true;
  // The host takes a public slot itself unless the session has private ones only.
  local->AssignSlot(publicSlots_ == 0);
  local->StartJoin(0);
  // AppendMember reports nothing, so an unchanged size is how a failed append is noticed.
  const tl_size before = members_.size();
  AppendMember(local);
  if (members_.size() == before) {
    FailTask();
    return;
  }
  SetStep(&Xbox360LiveSessionLight::CreateMembersWaitStep);
}

void TLWLD::Xbox360LiveSessionLight::CreateMembersWaitStep() {
  // An empty list means that even the own member is gone, so nobody is left who could become
  // ready.
  if (members_.empty() || IsTaskTimedOut()) {
    FailTask();
    return;
  }
  if (!AreAllMembersReady()) return;
  // Voice comes after the members are ready, because RegisterVoice adds only members that are
  // already joined.
  if (!RegisterVoice()) {
    FailTask();
    return;
  }
  CreateDone(Front()->kind);
}

// ---- join ----

void TLWLD::Xbox360LiveSessionLight::BeginJoin() {
  // Prepares a join from the target's description: the host's player is found or made from the
  // platform data, and the properties start as those of the target. Nothing has been opened yet,
  // so a target without platform data or a valid host fails cheaply.
  SessionTaskInfo* task = Front();
  if (state_ != kIdle || IsTaskTimedOut() || task->fourthOption) {
    FailTask();
    return;
  }
  state_ = kCreating;
  userIndex_ = static_cast<tl_uint32>(GetUserIndex());
  XSESSION_INFO target{};
  TLWL::WLRefHandle hostHandle;
  if (task->target.CopyPlatformData(&target, sizeof target)) {
    TLWL::WLOnlineIdDataRef id = task->target.GetOnlineId();
    LivePlayerDataDescription description(id.Get(), &target);
    GetPlayerDataManager()->FindOrCreate(hostHandle, description);
  }
  if (!hostHandle.IsValid() || hostHandle.GetPlayerDataFlag()) {
    FailTask();
    return;
  }
  task->member = hostHandle;
  task->values = task->target.GetValues();
  properties_ = task->values;
  bool present = false;
  ranked_ = ReadInt32Property(kKeyGameType, &present) == 0 && present;
  host_ = false;
  wantsPrivateSlot_ = false;
  {
    TLScopedLock peer(peerLock_);
    // Set before the sockets open, because peers are matched by this session id, and
    // JoinContextWaitStep later hands the same info to the platform.
    sessionInfo_ = target;
  }
  SetStep(&Xbox360LiveSessionLight::JoinSocketsStep);
}

void TLWLD::Xbox360LiveSessionLight::JoinSocketsStep() {
  if (!OpenSocketsOrFail()) return;
  overlapped_ = XOVERLAPPED{};
  // Before joining, the user's game type context is set to that of the target: 0 for ranked, 1
  // otherwise.
  const DWORD result = calls_.setContext(userIndex_, static_cast<DWORD>(kKeyGameType), ranked_ ? 0 : 1, &overlapped_);
  if (result == 0) {
    // A cleared overlapped tells JoinContextWaitStep that the context is already set and there is
    // nothing to wait for.
    overlapped_ = XOVERLAPPED{};
  } else if (result != kPending) {
    overlapped_ = XOVERLAPPED{};
    FailTask();
    return;
  }
  SetStep(&Xbox360LiveSessionLight::JoinContextWaitStep);
}

// Passes straight through when the context was set at once and otherwise waits for the call. After
// that the platform session is created from the target's info.
void TLWLD::Xbox360LiveSessionLight::JoinContextWaitStep() {
  if (!OverlappedIdle(overlapped_)) {
    DWORD result = 0;
    const DWORD status = calls_.overlappedResult(&overlapped_, &result, FALSE);
    if (status == kIncomplete) {
      if (IsTaskTimedOut()) FailTask();
      return;
    }
    overlapped_ = XOVERLAPPED{};
    if (status != 0) {
      FailTask();
      return;
    }
  }
  // The slot counts used here are not the host's yet. Those come with the session state, and
  // JoinStateWaitStep passes them to the platform with a modify call.
  createFlags_ = BuildCreateFlags();
  XSESSION_INFO target;
  CopySessionInfo(&target);
  AwaitApi(api_.QueueCreate(createFlags_, userIndex_, publicSlots_, privateSlots_, &target),
           &Xbox360LiveSessionLight::CreatePlatformWaitStep);
}

// Adds the own member and the host's member, both with option 1, since this side asks for
// admission. An internal session goes on to the upload at once; a public one first needs the
// host's session state.
void TLWLD::Xbox360LiveSessionLight::JoinPlatformWaitStep() {
  SessionTaskInfo* task = Front();
  TLWL::WLRefHandle own = EnsureOwnLivePlayer();
  Xbox360LiveSessionMemberLight* local = own.IsValid() ? NewMember(own) : nullptr;
  if (!local) {
    FailTask();
    return;
  }
  local->awaited = true;
  local->StartJoin(1);
  AppendMember(local);
  Xbox360LiveSessionMemberLight* hostMember = NewMember(task->member);
  if (!hostMember || task->fourthOption) {
    if (hostMember) TLDelete(hostMember);
    FailTask();
    return;
  }
  hostMember->hostMark = true;
  hostMember->awaited = true;
  hostMember->StartJoin(1);
  // Taken before the append: whether the host's member got into the list is checked by looking for
  // this id, not through the pointer.
  const tl_uint32 hostId = hostMember->memberId;
  AppendMember(hostMember);
  if (!FindMemberById(hostId)) {
    FailTask();
    return;
  }
  if (internal_) {
    StartUpload(static_cast<Step>(&Xbox360LiveSessionLight::JoinReadyStep));
    return;
  }
  // This bit stands for a session state still awaited; OnSessionState clears it.
  waitingBits_ |= 2u;
  rememberedHost_ = hostId;
  SetStep(&Xbox360LiveSessionLight::JoinStateWaitStep);
}

// Waits for the host's session state. The host is looked up by id on each run, so its departure or
// the loss of its mark ends the join at once and not at the time-out.
void TLWLD::Xbox360LiveSessionLight::JoinStateWaitStep() {
  SessionTaskInfo* task = Front();
  SessionMemberLight* hostMember = FindMemberById(rememberedHost_);
  if (!hostMember || !hostMember->hostMark || IsTaskTimedOut()) {
    FailTask();
    return;
  }
  if (waitingBits_ & 2u) return;
  // By now properties_ holds what the host sent, and these are the values that JoinReadyStep's
  // upload has to publish.
  task->values = properties_;
  AwaitApi(api_.QueueModify(createFlags_, publicSlots_, privateSlots_), &Xbox360LiveSessionLight::JoinModifyWaitStep);
}

void TLWLD::Xbox360LiveSessionLight::JoinModifyWaitStep() {
  SessionTaskInfo* task = Front();
  tl_uint32 result = 0;
  if (!PollApi(task->pendingApiTask, &result)) return;
  task->pendingApiTask = 0;
  if (result != 0) {
    FailTask();
    return;
  }
  // Opens the gate in AdmissionWaitStep. It comes after the modify call, because the players may
  // join the platform session only when it has the host's slots and flags.
  for (SessionMemberLight* m : members_) AsLive(m)->MarkSessionRegistered();
  StartUpload(static_cast<Step>(&Xbox360LiveSessionLight::JoinReadyStep));
}

void TLWLD::Xbox360LiveSessionLight::JoinReadyStep() {
  SessionMemberLight* hostMember = FindHostMember();
  if (!hostMember || IsTaskTimedOut()) {
    FailTask();
    return;
  }
  // The host is tested by its stage as well: the join is not complete while the host's own member
  // is still joining, whatever the others do.
  if (hostMember->stage != SessionMemberLight::kStageJoined || !AreAllMembersReady()) return;
  if (!RegisterVoice()) {
    FailTask();
    return;
  }
  rememberedHost_ = 0;
  CreateDone(Front()->kind);
}

// ---- search and join ----

void TLWLD::Xbox360LiveSessionLight::BeginSearchJoin() {
  // Asks for a single result, because SearchWaitStep joins the first one without choosing.
  SessionTaskInfo* task = Front();
  AwaitApi(api_.QueueSearch(task->searchValues, 1), &Xbox360LiveSessionLight::SearchWaitStep);
}

void TLWLD::Xbox360LiveSessionLight::SearchWaitStep() {
  SessionTaskInfo* task = Front();
  tl_uint32 result = 0;
  XSessionAPIManager::XSessionTaskInfo* done = nullptr;
  if (!PollApi(task->pendingApiTask, &result, &done)) return;
  const tl_uint32 id = task->pendingApiTask;
  task->pendingApiTask = 0;
  auto* search = static_cast<XSessionAPIManager::XSessionSearchTaskInfo*>(done);
  if (result != 0 || !search || search->results.empty()) {
    if (done) api_.DeleteFinishedTask(id);
    FailTask();
    return;
  }
  // Copied before the record that holds it is deleted. BeginJoin is then called directly and makes
  // the checks of an ordinary join, so the state is examined there.
  task->target = search->results[0];
  api_.DeleteFinishedTask(id);
  BeginJoin();
}

// ---- leave ----

void TLWLD::Xbox360LiveSessionLight::EndBeforeLeave() {
  // The id is not tested: PollApi treats 0 as settled, so the leave goes on even if the end could
  // not be queued.
  Front()->pendingApiTask = api_.QueueEnd();
  SetStep(&Xbox360LiveSessionLight::EndWaitStep);
}

void TLWLD::Xbox360LiveSessionLight::EndWaitStep() {
  SessionTaskInfo* task = Front();
  tl_uint32 result = 0;
  // Whether the end succeeded makes no difference here; the session is being left either way.
  if (!PollApi(task->pendingApiTask, &result) && !IsTaskTimedOut()) return;
  task->pendingApiTask = 0;
  BeginLeave();
}

// A host that leaves with hand-over enabled first names an heir. The message carries a list of one
// player, the receiver itself, which is how OnHostHandOver knows that it is meant. The leave does
// not depend on the message getting through.
void TLWLD::Xbox360LiveSessionLight::BeginLeave() {
  if (host_ && !internal_ && IsHostHandOverEnabled()) {
    SessionMemberLight* heir = nullptr;
    for (SessionMemberLight* m : members_) {
      // The loop does not stop at the first match, so the last suitable member in the list becomes
      // the heir: of joined peers A and B it is B.
      if (!m->IsLocal() && m->handle.GetOnlineIdData().Get() && m->stage == SessionMemberLight::kStageJoined) heir = m;
    }
    if (heir) {
      MessageBuilder b(kCapacityOne);
      b.Begin(kMsgHandOver);
      b.U8(1);
      if (heir->handle.WriteForLightSession(&b, this) && b.IsGood()) SendToMember(heir, b.GetData(), b.GetSize());
    }
  }
  AfterPlatformLeaveStep();
}

// The sockets are closed before the platform session is deleted. If the deletion cannot be queued,
// DeleteWaitStep sees a time-out and aborts the task.
void TLWLD::Xbox360LiveSessionLight::DeleteSession() {
  CloseSessionSockets();
  Front()->pendingApiTask = api_.QueueDelete();
  SetStep(&Xbox360LiveSessionLight::DeleteWaitStep);
}

void TLWLD::Xbox360LiveSessionLight::DeleteWaitStep() {
  SessionTaskInfo* task = Front();
  tl_uint32 result = 0;
  if (!PollApi(task->pendingApiTask, &result)) return;
  task->pendingApiTask = 0;
  if (result == 0 || result == kDeleteGone || result == kDeleteNoSession) {
    // Has to come before the info is cleared below, because the call names the session by its id.
    if (host_) SetQos(false);
    userIndex_ = 0;
    nonce_ = 0;
    createFlags_ = publicSlots_ = privateSlots_ = 0;
    {
      TLScopedLock peer(peerLock_);
      sessionInfo_ = XSESSION_INFO{};
    }
    LeaveDone();
  } else {
    state_ = kIdle;
    AbortTask();
  }
}

// ---- property update, kick, modify ----

void TLWLD::Xbox360LiveSessionLight::BeginUpdateProperties() {
  if (!host_ || (state_ != kInSession && state_ != kStarted) || IsTaskTimedOut()) {
    FailTask();
    return;
  }
  // The upload takes the values out of the task: the merge uses a copy.
  Front()->searchValues = Front()->values;
  StartUpload(static_cast<Step>(&Xbox360LiveSessionLight::PropertiesUploadedStep));
}

void TLWLD::Xbox360LiveSessionLight::PropertiesUploadedStep() {
  // Brings back the full list that BeginUpdateProperties set aside; merging what the upload left
  // over would lose the values just published.
  Front()->values.swap(Front()->searchValues);
  MergeTaskProperties();
  DistributeProperties();
}

void TLWLD::Xbox360LiveSessionLight::BeginKickMember() {
  SessionTaskInfo* task = Front();
  if (!host_ || (state_ != kInSession && state_ != kStarted) || IsTaskTimedOut()) {
    FailTask();
    return;
  }
  SessionMemberLight* member = FindMember(task->member);
  MessageBuilder b(kCapacitySmall);
  b.Begin(kMsgKick);
  b.U32(task->reason);
  // Any send result but kNoStream counts as told, which is looser than the join request, where
  // only kSent will do.
  if (!member || !b.IsGood() || SendToMember(member, b.GetData(), b.GetSize()) == kNoStream) {
    FailTask();
    return;
  }
  KickDone();
}

void TLWLD::Xbox360LiveSessionLight::BeginHandOverHost() {
  SessionTaskInfo* task = Front();
  if (!host_ || (state_ != kInSession && state_ != kStarted) || IsTaskTimedOut()) {
    FailTask();
    return;
  }
  SessionMemberLight* member = FindMember(task->member);
  // The new host has to be a remote member that has finished joining.
  if (!member || member->IsLocal() || member->stage != SessionMemberLight::kStageJoined) {
    FailTask();
    return;
  }
  MessageBuilder b(kCapacityOne);
  b.Begin(kMsgHandOver);
  b.U8(1);
  if (!member->handle.WriteForLightSession(&b, this) || !b.IsGood() ||
      SendToMember(member, b.GetData(), b.GetSize()) == kNoStream) {
    FailTask();
    return;
  }
  // Success means that the message went out; the migration itself is carried out on the other
  // machine.
  SucceedTask();
}

// ---- end ----

void TLWLD::Xbox360LiveSessionLight::BeginEnd() {
  AwaitApi(api_.QueueEnd(), &Xbox360LiveSessionLight::EndTaskWaitStep);
}

void TLWLD::Xbox360LiveSessionLight::EndTaskWaitStep() {
  SessionTaskInfo* task = Front();
  tl_uint32 result = 0;
  if (!PollApi(task->pendingApiTask, &result)) return;
  task->pendingApiTask = 0;
  // A session that the platform no longer has counts as ended.
  if (result != 0 && result != kDeleteGone) {
    FailTask();
    return;
  }
  // StartWaitStep may have turned the probe answers off for a game that could not be joined. Back
  // in the lobby state, newcomers must be able to find the host again.
  SetQos(true);
  state_ = kInSession;
  SucceedTask();
}

void TLWLD::Xbox360LiveSessionLight::BeginModify() {
  SessionTaskInfo* task = Front();
  // Both bits of 0x600 are switched together: 0x2E becomes 0x62E when joining is closed and 0x2E
  // again when it is reopened.
  if (task->joiningAllowed) {
    createFlags_ &= ~0x600u;
  } else {
    createFlags_ |= 0x600u;
  }
  bool present = false;
  // Applied after the mask above, so a presence-join property of 0 holds even while joining is
  // allowed. The line below comes last because a session without presence does not carry this
  // flag.
  if (ReadInt32Property(kKeyPresenceJoin, &present) == 0) createFlags_ |= kFlagNoPresenceJoin;
  if (noPresence_) createFlags_ &= ~kFlagNoPresenceJoin;
  AwaitApi(api_.QueueModify(createFlags_, publicSlots_, privateSlots_), &Xbox360LiveSessionLight::ModifyWaitStep);
}

void TLWLD::Xbox360LiveSessionLight::ModifyWaitStep() {
  SessionTaskInfo* task = Front();
  tl_uint32 result = 0;
  if (!PollApi(task->pendingApiTask, &result)) return;
  task->pendingApiTask = 0;
  if (result != 0) {
    FailTask();
    return;
  }
  // The peers are told only after the platform has accepted the change, and only by the host.
  if (host_) {
    for (SessionMemberLight* m : members_) {
      if (m->IsLocal()) continue;
      if (SendEmpty(m, task->joiningAllowed ? kMsgJoinable : kMsgNotJoinable) == kNoStream) {
        FailTask();
        return;
      }
    }
  }
  SucceedTask();
}

// ---- start ----

void TLWLD::Xbox360LiveSessionLight::BeginStart() {
  // Only the host of a public ranked session arbitrates; the others go straight to the platform's
  // start. In arbitrationStage a peer goes 1 asked, 2 registered or 3 refused, 4 confirmed by the
  // platform, 5 member list sent, 6 acknowledged. The own member goes from 2 to 4 to 6, as it
  // needs no messages.
  if (!(ranked_ && host_ && !internal_)) {
    PlatformStartStep();
    return;
  }
  MessageBuilder b(kCapacitySmall);
  b.Begin(kMsgArbitrationRequest);
  b.U64(nonce_);
  for (SessionMemberLight* m : members_) {
    Xbox360LiveSessionMemberLight* live = AsLive(m);
    if (m->IsLocal()) {
      live->arbitrationStage = 2;
    } else {
      live->arbitrationStage = 1;
      if (b.IsGood()) SendToMember(m, b.GetData(), b.GetSize());
    }
  }
  arbitrationDeadline_ = GetNow() + ArbitrationStage();
  SetStep(&Xbox360LiveSessionLight::ArbitrationWaitRepliesStep);
}

// Waits until no member is at stage 1 or the stage's time is over. A refusal does not hold things
// up, since it has moved the member to 3. Peers still silent at the deadline are sent away, and
// the host then registers itself.
void TLWLD::Xbox360LiveSessionLight::ArbitrationWaitRepliesStep() {
  bool waiting = false;
  for (SessionMemberLight* m : members_) {
    if (AsLive(m)->arbitrationStage == 1) waiting = true;
  }
  if (waiting && GetNow() <= arbitrationDeadline_) return;
  if (waiting) {
    for (SessionMemberLight* m : members_) {
      if (AsLive(m)->arbitrationStage == 1) m->StartLeave();
    }
    arbitrationDeadline_ = GetNow() + ArbitrationStage();
  }
  AwaitApi(api_.QueueArbitrationRegister(nonce_), &Xbox360LiveSessionLight::ArbitrationRegisterWaitStep);
}

// Compares the members with the platform's list of registrants. Joined members on it move to stage
// 4, and the other joined or joining ones have to leave, so the game starts only with registered
// players.
void TLWLD::Xbox360LiveSessionLight::ArbitrationRegisterWaitStep() {
  SessionTaskInfo* task = Front();
  tl_uint32 result = 0;
  XSessionAPIManager::XSessionTaskInfo* done = nullptr;
  if (!PollApi(task->pendingApiTask, &result, &done)) return;
  const tl_uint32 id = task->pendingApiTask;
  task->pendingApiTask = 0;
  auto* reg = static_cast<XSessionAPIManager::XSessionArbitrationRegisterTaskInfo*>(done);
  const auto* results = reg ? static_cast<const XSESSION_REGISTRATION_RESULTS*>(reg->results) : nullptr;
  if (result != 0 || !results || results->wNumRegistrants == 0) {
    if (done) api_.DeleteFinishedTask(id);
    FailTask();
    return;
  }
  for (SessionMemberLight* m : members_) {
    Xbox360LiveSessionMemberLight* live = AsLive(m);
    bool registered = false;
    for (DWORD r = 0; r < results->wNumRegistrants && !registered; ++r) {
      // A registrant can hold several users, so its whole user list is searched for the member's
      // id.
      const XSESSION_REGISTRANT& who = results->rgRegistrants[r];
      for (DWORD u = 0; u < who.bNumUsers; ++u) {
        if (who.rgUsers[u] == live->userId) registered = true;
      }
    }
    if (registered && m->stage == SessionMemberLight::kStageJoined) {
      live->arbitrationStage = 4;
    } else if (m->stage == SessionMemberLight::kStageJoined || m->stage == SessionMemberLight::kStageJoining) {
      m->StartLeave();
    }
  }
  // The results belong to this record, so it is deleted only after the last look at them.
  api_.DeleteFinishedTask(id);
  TLWL::WLVector<TLWL::WLRefHandle> listed;
  for (SessionMemberLight* m : members_) {
    Xbox360LiveSessionMemberLight* live = AsLive(m);
    if (live->arbitrationStage != 4) continue;
    // The own member needs no acknowledgement and goes straight to 6; the peers wait at 5 for
    // their answer to the list sent below.
    live->arbitrationStage = m->IsLocal() ? 6 : 5;
    TLWL::WLVectorAppend(listed, m->handle);
  }
  MessageBuilder b(kSessionMessageCapacity);
  b.Begin(kMsgMemberList);
  WritePlayerList(&b, listed, 0);
  for (SessionMemberLight* m : members_) {
    if (AsLive(m)->arbitrationStage != 5) continue;
    if (!b.IsGood() || SendToMember(m, b.GetData(), b.GetSize()) == kNoStream) {
      FailTask();
      return;
    }
  }
  SetStep(&Xbox360LiveSessionLight::ArbitrationWaitAcksStep);
}

// One member at stage 5 is enough to wait. A peer that has left members_ in the meantime is no
// longer looked at, so its departure does not block the start.
void TLWLD::Xbox360LiveSessionLight::ArbitrationWaitAcksStep() {
  for (SessionMemberLight* m : members_) {
    if (AsLive(m)->arbitrationStage == 5) {
      if (IsTaskTimedOut()) FailTask();
      return;
    }
  }
  PlatformStartStep();
}

void TLWLD::Xbox360LiveSessionLight::PlatformStartStep() {
  AwaitApi(api_.QueueStart(), &Xbox360LiveSessionLight::StartWaitStep);
}

void TLWLD::Xbox360LiveSessionLight::StartWaitStep() {
  SessionTaskInfo* task = Front();
  tl_uint32 result = 0;
  if (!PollApi(task->pendingApiTask, &result)) return;
  task->pendingApiTask = 0;
  if (result != 0) {
    FailTask();
    return;
  }
  // Probes are answered during the game only if it can still be joined, so a ranked session falls
  // silent here.
  if (host_ && !internal_) SetQos(IsJoinInProgressAllowed());
  // The peers hear of the start only after the host's own platform session has started.
  if (host_) {
    for (SessionMemberLight* m : members_) {
      if (m->IsLocal()) continue;
      if (SendEmpty(m, kMsgStart) == kNoStream) {
        FailTask();
        return;
      }
    }
  }
  StartDone();
}

// ---- members arriving and going ----

TLWL::WLRefHandle TLWLD::Xbox360LiveSessionLight::ResolvePeerMember(const TLNW::TLSocketEvent& event) {
  // A member we know already (we connected to it, or it was named to us).
  for (SessionMemberLight* m : members_) {
    // A known address is answered from the member list first, so a peer already here is not
    // measured by its session id again.
    if (!m->IsLocal() && m->handle.GetAddress() == event.remoteAddress) return m->handle;
  }
  // For an unknown address a candidate is built from what the platform can tell about it.
  Xbox360LivePlayerData candidate;
  candidate.SetAddress(event.remoteAddress);
  candidate.ResolveXnAddr();
  if (candidate.HasXnAddr()) {
    tl_uint8 theirs[8];
    candidate.GetSessionId(theirs);
    XSESSION_INFO ours;
    CopySessionInfo(&ours);
    static const tl_uint8 kNone[8] = {};
    // The peer is turned away only if three things hold together: it carries a session id, the id
    // is not ours, and another session shares a port with this one. Without a shared port it can
    // only have meant this session.
    if (std::memcmp(theirs, kNone, 8) != 0 && std::memcmp(theirs, ours.sessionID, 8) != 0 && SharesAPort()) {
      return TLWL::WLRefHandle();
    }
  }
  TLWL::WLRefHandle handle;
  // The manager either finds the player or adds the candidate, so one peer does not end up with
  // two entries.
  GetPlayerDataManager()->FindOrAddPlayerData(handle, candidate);
  if (handle.GetPlayerDataFlag()) return TLWL::WLRefHandle();
  return handle;
}

bool TLWLD::Xbox360LiveSessionLight::IsPeerOfThisSession(const TLWL::WLRefHandle& member) {
  // Several sessions may share a port: a peer belongs to the session whose id its player
  // data carries. A peer not known by any session id yet (it has not said who it is) is
  // taken by a public session, and among the internal ones only by a host. A peer's data
  // names one session however many it is in (one address per peer on this platform, so
  // one player data), so the id tells sessions apart only where they share a port: a peer
  // that reaches ports no other session listens on is this session's.
  Xbox360LivePlayerDataHelper data(member);
  if (!data.IsValid()) return false;
  tl_uint8 theirs[8];
  data.GetSessionId(theirs);
  static const tl_uint8 kNone[8] = {};
  if (std::memcmp(theirs, kNone, 8) == 0) return host_ || !internal_;
  XSESSION_INFO ours;
  CopySessionInfo(&ours);
  return std::memcmp(theirs, ours.sessionID, 8) == 0 || !SharesAPort();
}

void TLWLD::Xbox360LiveSessionLight::OnPeerConnected(const TLWL::WLRefHandle& member) {
  if (member.IsValid() && !member.GetPlayerDataFlag() && IsPeerOfThisSession(member)) QueuePeer(member, true);
}

void TLWLD::Xbox360LiveSessionLight::OnPeerDisconnected(const TLWL::WLRefHandle& member, tl_uint16 port,
                                                        const void* bytes, tl_uint32 count) {
  // The same ownership test as on arrival: with a shared port, another session's peer must neither
  // be removed here nor reported to this listener.
  if (!member.IsValid() || !IsPeerOfThisSession(member)) return;
  QueuePeer(member, false);
  if (listener_) listener_->OnPeerDisconnected(member, port, bytes, count);
}

// Adds a peer that came to this session by itself. It gets option 0, so on a public session it
// must send a join request before it has a slot. A peer that is already a member, or one that
// arrives while the session is idle or leaving, is ignored.
void TLWLD::Xbox360LiveSessionLight::AddRemoteMember(const TLWL::WLRefHandle& handle) {
  if (state_ == kIdle || state_ == kLeaving || FindMember(handle)) return;
  Xbox360LiveSessionMemberLight* member = NewMember(handle);
  if (!member) return;
  member->StartJoin(0);
  AppendMember(member);
}

// Tells the remaining peers that `gone` has left. The member concerned, the own one, and those not
// yet started or already leaving are passed over. Send failures are not acted upon.
void TLWLD::Xbox360LiveSessionLight::SendToMembers(SessionMemberLight* gone) {
  MessageBuilder b(kCapacityOne);
  b.Begin(kMsgDeparture);
  if (!gone->handle.WriteForLightSession(&b, this) || !b.IsGood()) return;
  for (SessionMemberLight* m : members_) {
    if (m == gone || m->IsLocal() || m->stage == SessionMemberLight::kStageNone ||
        m->stage == SessionMemberLight::kStageLeaving) {
      continue;
    }
    SendToMember(m, b.GetData(), b.GetSize());
  }
}

// Asks the joined peers who the host is and notes that answers are awaited. TakeNewInformation
// sets the monitor back once a host is settled.
void TLWLD::Xbox360LiveSessionLight::BroadcastMemberState() {
  for (SessionMemberLight* m : members_) {
    if (!m->IsLocal() && m->stage == SessionMemberLight::kStageJoined) SendEmpty(m, kMsgWhoIsHost);
  }
  monitorStage_ = kAwaitingAnswers;
}

// Sends the own player block again to the joined peers, which read it in OnPlayerData without
// touching address or session id.
void TLWLD::Xbox360LiveSessionLight::BroadcastPlayerData() {
  TLWL::WLRefHandle own;
  GetPlayerDataManager()->GetLocalPlayerData(own);
  if (!own.IsValid()) return;
  MessageBuilder b(kCapacityOne);
  b.Begin(kMsgPlayerData);
  if (!own.WriteForLightSession(&b, this) || !b.IsGood()) return;
  for (SessionMemberLight* m : members_) {
    if (!m->IsLocal() && m->stage == SessionMemberLight::kStageJoined) SendToMember(m, b.GetData(), b.GetSize());
  }
}

// Reads a peer's player block and ties it to the member. By offset it holds the type at 0, the
// user id at 1, the 36-byte address at 9, the 16-byte name at 45 and the 8-byte session id at 61.
// With nameOnly the session id and the address are left alone.
bool TLWLD::Xbox360LiveSessionLight::ReadSenderBlock(SessionMemberLight* sender, TLIO::TLInputStream* message,
                                                     bool nameOnly) {
  tl_uint8 block[Xbox360LivePlayerData::kBlockSize];
  if (!ReadBytes(message, block, sizeof block) || block[0] != Xbox360LivePlayerData::kBlockType) return false;
  tl_uint64 userId;
  std::memcpy(&userId, block + 1, 8);
  const tl_uint8* xnAddr = block + 9;
  char name[17] = {};
  for (int i = 0; i < 16; ++i) {
    const char c = static_cast<char>(block[45 + i]);
    if (c == 0) break;
    // Printable ASCII only: a peer's name is shown and traced.
    name[i] = c >= 0x20 && c <= 0x7E ? c : '?';
  }
  const tl_uint8* sessionId = block + 61;
  Xbox360LivePlayerDataHelper data(sender->handle);
  if (!data.IsValid() || userId == 0) return false;
  const tl_uint64 known = data.GetUserId();
  // An id once known is fixed: a later block with another id is refused, so a member cannot turn
  // into a different player.
  if (known != 0 && known != userId) return false;
  if (!nameOnly) {
    XSESSION_INFO ours;
    CopySessionInfo(&ours);
    if (std::memcmp(sessionId, ours.sessionID, 8) != 0) return false;
  }
  if (known == 0) {
    // A peer's identity is first set by a join request, where the session id has been compared
    // with ours. A plain player data message cannot introduce one.
    if (nameOnly) return false;
    TLWL::WLOnlineIdDataRef id;
    GetPlayerDataManager()->GetOrCreateOnlineId(id, &userId, 8, name);
    if (id.IsNull()) return false;
    data.SetOnlineId(id);
  }
  if (!nameOnly) {
    tl_uint8 have[36];
    data.GetXnAddr(have);
    static const tl_uint8 kNone[36] = {};
    // The address is taken only where none is known; 36 zero bytes mean none. One obtained earlier
    // is not overwritten by what the peer says.
    if (std::memcmp(have, kNone, 36) == 0) data.SetXnAddr(xnAddr);
    data.SetSessionId(sessionId);
  }
  // The member caches the user id, and the duplicate check, the election and the session state all
  // use that cached value.
  AsLive(sender)->ReadUserId();
  return true;
}

// Gives the asking member its slot or sends it away. An unreadable request ends the member, while
// a repeated one is dropped and the slot stays as it was.
void TLWLD::Xbox360LiveSessionLight::OnJoinRequest(SessionMemberLight* sender, TLIO::TLInputStream* message) {
  Xbox360LiveSessionMemberLight* member = AsLive(sender);
  tl_uint8 wantsPrivate = 0;
  if (!ReadU8(message, &wantsPrivate) || !ReadSenderBlock(sender, message, false)) {
    DropMessage(kMsgJoinRequest, sender, "unreadable slot request");
    sender->StartLeave();
    return;
  }
  if (member->IsSlotAssigned()) {
    DropMessage(kMsgJoinRequest, sender, "repeated slot request");
    return;
  }
  // A machine that is not the host does no counting: it accepts the slot kind the peer names.
  if (!host_) {
    member->AssignSlot(wantsPrivate != 0);
    return;
  }
  // New members are taken while the session waits, and after the start only if joining in progress
  // is allowed.
  if (!(state_ == kInSession || (state_ == kStarted && IsJoinInProgressAllowed()))) {
    sender->StartLeave();
    return;
  }
  tl_uint32 privateUsed = 0, publicUsed = 0;
  for (SessionMemberLight* m : members_) {
    // The sender has no slot yet and is left out of the count.
    if (m == sender) continue;
    if (AsLive(m)->slotKind == Xbox360LiveSessionMemberLight::kSlotPrivate) ++privateUsed;
    if (AsLive(m)->slotKind == Xbox360LiveSessionMemberLight::kSlotPublic) ++publicUsed;
  }
  // A request for a private slot falls back to a public one. With 2 private slots both used and 5
  // of 6 public ones used, the peer gets the last public slot; the next to ask has to leave.
  if (wantsPrivate && privateUsed < privateSlots_) {
    member->AssignSlot(true);
  } else if (publicUsed < publicSlots_) {
    member->AssignSlot(false);
  } else {
    sender->StartLeave();
  }
}

// Takes over the host's view of the session. Everything is read into local variables first, so a
// message cut short changes nothing in the session; it makes this machine leave instead. At least
// two members must be listed, the host and this machine.
void TLWLD::Xbox360LiveSessionLight::OnSessionState(SessionMemberLight* sender, TLIO::TLInputStream* message) {
  tl_uint32 flags = 0;
  tl_uint8 publicSlots = 0, privateSlots = 0, count = 0;
  TLWL::WLVector<TLWL::WLValue> values;
  TLWL::WLVector<TLWL::WLRefHandle> listed;
  TLWL::WLVector<tl_uint8> privates;
  bool good = ReadSessionStateHead(message, &flags, &publicSlots, &privateSlots) && ReadValueList(message, values) &&
              ReadU8(message, &count) && count >= 2;
  for (tl_uint32 i = 0; good && i < count; ++i) {
    TLWL::WLRefHandle h = ReadPlayerDataBlock(message);
    tl_uint8 priv = 0;
    good = h.IsValid() && ReadU8(message, &priv) && TLWL::WLVectorAppend(listed, h) &&
           TLWL::WLVectorAppend(privates, priv);
  }
  if (!good) {
    DropMessage(kMsgSessionState, sender, "unreadable session state");
    Leave(kLeaveBadSessionState);
    return;
  }
  // Values from the network are limited before use: unknown flag bits are dropped and the slot
  // counts are capped at kMaxSlots.
  createFlags_ = flags & kKnownFlags;
  publicSlots_ = publicSlots > kMaxSlots ? kMaxSlots : publicSlots;
  privateSlots_ = privateSlots > kMaxSlots ? kMaxSlots : privateSlots;
  properties_.swap(values);
  for (tl_size i = 0; i < listed.size(); ++i) {
    if (SessionMemberLight* known = FindMember(listed[i])) {
      // For the own member and the host this is the slot that AdmissionWaitStep waits for.
      AsLive(known)->AssignSlot(privates[i] != 0);
      continue;
    }
    if (listed[i].GetPlayerDataFlag()) continue;
    Xbox360LiveSessionMemberLight* added = NewMember(listed[i]);
    if (!added) continue;
    // Members not met before are contacted from this side, hence option 1. They are awaited only
    // while the session is still being joined, so a later state message does not hold up a session
    // that is already running.
    added->AssignSlot(privates[i] != 0);
    added->awaited = state_ == kCreating;
    added->StartJoin(1);
    AppendMember(added);
  }
  // The flags are those of the host's machine, so its host flag must not be taken over here.
  createFlags_ &= ~kFlagHost;
  createFlags_ |= kFlagPresence;
  if (noPresence_) {
    createFlags_ &= ~0x202u;
  } else {
    bool present = false;
    if (ReadInt32Property(kKeyPresenceJoin, &present) == 0) createFlags_ |= kFlagNoPresenceJoin;
  }
  // Cleared last: JoinStateWaitStep goes on when this bit is gone and uses the flags, slots and
  // properties set above.
  waitingBits_ &= ~2u;
}

// Queues a task that carries a member id instead of a pointer, because the member may be gone by
// the time the task runs. The info is copied for the same reason. Member arbitration uses it too,
// without an info.
bool TLWLD::Xbox360LiveSessionLight::QueueMigration(Step first, tl_uint32 memberId, const XSESSION_INFO* info) {
  auto* task = new (alignof(MigrationTaskInfo), GetMiddlewareHeap()) MigrationTaskInfo();
  if (!task) return false;
  task->memberId = memberId;
  if (info) task->info = *info;
  task->step = first;
  return QueueTask(task) != 0;
}

void TLWLD::Xbox360LiveSessionLight::OnHostHandOver(SessionMemberLight* sender, TLIO::TLInputStream* message) {
  TLWL::WLVector<TLWL::WLRefHandle> listed;
  if (!ReadPlayerList(message, listed) || listed.empty()) {
    DropMessage(kMsgHandOver, sender, "unreadable hand-over");
    return;
  }
  // Only the machine named first in the message acts. The migration is queued, not run here,
  // because another task may be at the front.
  if (listed[0].GetPlayerDataFlag()) {
    QueueMigration(static_cast<Step>(&Xbox360LiveSessionLight::MigrateToHostStep), 0, nullptr);
  }
}

void TLWLD::Xbox360LiveSessionLight::OnMigrationAnnounce(SessionMemberLight* sender, TLIO::TLInputStream* message) {
  XSESSION_INFO info{};
  TLWL::WLVector<TLWL::WLRefHandle> listed;
  if (!ReadBytes(message, &info, sizeof info) || !ReadPlayerList(message, listed) || listed.empty()) {
    DropMessage(kMsgMigration, sender, "unreadable migration announce");
    return;
  }
  // A peer can announce only itself as the new host.
  SessionMemberLight* named = FindMember(listed[0]);
  if (!named || named != sender) {
    DropMessage(kMsgMigration, sender, "announce names another member");
    return;
  }
  // Only a missing host is replaced: while a joined member holds the host mark (or this
  // machine is the host) nobody else can re-host the session.
  SessionMemberLight* current = FindHostMember();
  if (host_ || (current && current != sender && current->stage == SessionMemberLight::kStageJoined)) {
    DropMessage(kMsgMigration, sender, "announce while the host is present");
    return;
  }
  // Checked against this machine's own election: with ids 7 and 12 left, an announcement from 7 is
  // dropped.
  if (ElectedMember() != sender) {
    DropMessage(kMsgMigration, sender, "announce from a member the election does not choose");
    return;
  }
  QueueMigration(static_cast<Step>(&Xbox360LiveSessionLight::AcceptNewHostStep), sender->memberId, &info);
}

// The election runs on each machine, but only the one whose own member is chosen goes on; the
// others wait for its announcement.
void TLWLD::Xbox360LiveSessionLight::ElectNewHost() {
  SessionMemberLight* chosen = ElectedMember();
  if (!chosen || !chosen->IsLocal() || host_) return;
  QueueMigration(static_cast<Step>(&Xbox360LiveSessionLight::MigrateToHostStep), 0, nullptr);
}

void TLWLD::Xbox360LiveSessionLight::MigrateToHostStep() {
  // Tested again because time has passed in the queue. If two migrations were queued, the second
  // finds host_ already set and fails without calling the platform.
  if ((state_ != kInSession && state_ != kStarted) || IsTaskTimedOut() || host_) {
    FailTask();
    return;
  }
  AwaitApi(api_.QueueBecomeHost(userIndex_), &Xbox360LiveSessionLight::MigrateWaitStep);
}

void TLWLD::Xbox360LiveSessionLight::MigrateWaitStep() {
  SessionTaskInfo* task = Front();
  tl_uint32 result = 0;
  XSessionAPIManager::XSessionTaskInfo* done = nullptr;
  if (!PollApi(task->pendingApiTask, &result, &done)) return;
  const tl_uint32 id = task->pendingApiTask;
  task->pendingApiTask = 0;
  if (result != 0 || !done) {
    if (done) api_.DeleteFinishedTask(id);
    FailTask();
    return;
  }
  // Copied out because the record is deleted on the next line, while the info is still needed for
  // the announcement.
  const XSESSION_INFO info = static_cast<XSessionAPIManager::XSessionMigrateHostTaskInfo*>(done)->info;
  api_.DeleteFinishedTask(id);
  SessionMemberLight* own = FindLocalMember();
  if (!own) {
    FailTask();
    Leave(kLeaveOwnMemberMissing);
    return;
  }
  // Sets host_ and the new session id, both of which SetQos needs two lines further down; called
  // earlier, it would do nothing or name the old session.
  TakeNewInformation(info, own->memberId);
  createFlags_ |= kFlagHost;
  // Answers probes unless the game has started and can no longer be joined.
  SetQos(!(state_ == kStarted && !IsJoinInProgressAllowed()));
  MessageBuilder b(kCapacityMigration);
  b.Begin(kMsgMigration);
  b.Bytes(&info, sizeof info);
  TLWL::WLVector<TLWL::WLRefHandle> self;
  TLWL::WLVectorAppend(self, own->handle);
  if (WritePlayerList(&b, self, 0) && b.IsGood()) {
    for (SessionMemberLight* m : members_) {
      if (!m->IsLocal() && m->stage == SessionMemberLight::kStageJoined) SendToMember(m, b.GetData(), b.GetSize());
    }
  }
  FinishTask();
  // This machine posts 17 and 18 for its own member; the peers post only 17 for the new host, in
  // AcceptWaitStep.
  if (own->stage == SessionMemberLight::kStageJoined) {
    PostMember(17, own->handle);
    PostMember(18, own->handle);
  }
}

void TLWLD::Xbox360LiveSessionLight::AcceptNewHostStep() {
  if ((state_ != kInSession && state_ != kStarted) || IsTaskTimedOut()) {
    FailTask();
    return;
  }
  // The cast holds because this step is queued only through QueueMigration, which makes tasks of
  // this type.
  auto* task = static_cast<MigrationTaskInfo*>(Front());
  AwaitApi(api_.QueueFollowHost(&task->info), &Xbox360LiveSessionLight::AcceptWaitStep);
}

void TLWLD::Xbox360LiveSessionLight::AcceptWaitStep() {
  auto* task = static_cast<MigrationTaskInfo*>(Front());
  tl_uint32 result = 0;
  if (!PollApi(task->pendingApiTask, &result)) return;
  task->pendingApiTask = 0;
  if (result != 0) {
    FailTask();
    return;
  }
  TakeNewInformation(task->info, task->memberId);
  // Looked up before FinishTask, because the id is stored in the task.
  SessionMemberLight* newHost = FindMemberById(task->memberId);
  FinishTask();
  if (newHost && newHost->stage == SessionMemberLight::kStageJoined) PostMember(17, newHost->handle);
}

// Switches the session to a new host and its session info, on the new host as well as on its
// peers.
void TLWLD::Xbox360LiveSessionLight::TakeNewInformation(const XSESSION_INFO& info, tl_uint32 hostMemberId) {
  {
    TLScopedLock peer(peerLock_);
    sessionInfo_ = info;
  }
  for (SessionMemberLight* m : members_) {
    if (!m->IsLocal()) {
      Xbox360LivePlayerDataHelper data(m->handle);
      // The peers' player data has to carry the new id as well. IsPeerOfThisSession compares it,
      // and with the old one the members would look like strangers on a shared port.
      data.SetSessionId(info.sessionID);
    }
    // Assigned for each member, so the old host loses the mark in the same pass in which the new
    // one gets it.
    m->hostMark = m->memberId == hostMemberId;
    if (m->hostMark && m->IsLocal()) host_ = true;
  }
  // Restarts the watch on the host, so the time without one is not counted against the new host.
  lastHostSeen_ = GetNow();
  monitorStage_ = kHostPresent;
}

// ---- arbitration of a member ----

void TLWLD::Xbox360LiveSessionLight::OnArbitrationRequest(SessionMemberLight* sender, TLIO::TLInputStream* message) {
  tl_uint64 nonce = 0;
  if (!ReadU64(message, &nonce)) {
    DropMessage(kMsgArbitrationRequest, sender, "no nonce");
    return;
  }
  nonce_ = nonce;
  // The id of the sender goes along, because the answer has to reach the host that asked.
  QueueMigration(static_cast<Step>(&Xbox360LiveSessionLight::MemberArbitrationStep), sender->memberId, nullptr);
}

void TLWLD::Xbox360LiveSessionLight::MemberArbitrationStep() {
  auto* task = static_cast<MigrationTaskInfo*>(Front());
  SessionMemberLight* hostMember = FindMemberById(task->memberId);
  // The registration is queued inside the condition, so it is attempted only when the tests before
  // it pass. Each way of failing tells the host, which would otherwise wait for this member until
  // its deadline.
  if ((state_ != kInSession && state_ != kStarted) || IsTaskTimedOut() || host_ || nonce_ == 0 ||
      (task->pendingApiTask = api_.QueueArbitrationRegister(nonce_)) == 0) {
    if (hostMember) SendEmpty(hostMember, kMsgArbitrationFailed);
    FailTask();
    return;
  }
  SetStep(&Xbox360LiveSessionLight::MemberArbitrationWaitStep);
}

void TLWLD::Xbox360LiveSessionLight::MemberArbitrationWaitStep() {
  auto* task = static_cast<MigrationTaskInfo*>(Front());
  tl_uint32 result = 0;
  if (!PollApi(task->pendingApiTask, &result)) return;
  task->pendingApiTask = 0;
  // Looked up again because the host may have left during the wait; then there is simply nobody to
  // answer.
  SessionMemberLight* hostMember = FindMemberById(task->memberId);
  if (result != 0) {
    if (hostMember) SendEmpty(hostMember, kMsgArbitrationFailed);
    FailTask();
    return;
  }
  if (hostMember) SendEmpty(hostMember, kMsgArbitrationOk);
  FinishTask();
}

void TLWLD::Xbox360LiveSessionLight::OnArbitrationReply(SessionMemberLight* sender, bool registered) {
  Xbox360LiveSessionMemberLight* member = AsLive(sender);
  // Only an answer to an open question counts: a member already at 2 or 3 keeps its stage, and a
  // machine that is not the host ignores replies.
  if (host_ && member->arbitrationStage == 1) member->arbitrationStage = registered ? 2 : 3;
}

// Brings this machine's members in line with the host's list of registered players: whoever is not
// on it, by user id, starts to leave. An unreadable list removes nobody and is not acknowledged.
void TLWLD::Xbox360LiveSessionLight::OnMemberList(SessionMemberLight* sender, TLIO::TLInputStream* message) {
  TLWL::WLVector<TLWL::WLRefHandle> listed;
  if (!ReadPlayerList(message, listed)) {
    DropMessage(kMsgMemberList, sender, "unreadable member list");
    return;
  }
  for (SessionMemberLight* m : members_) {
    bool present = false;
    for (const TLWL::WLRefHandle& h : listed) {
      PlayerData* data = h.GetReferent();
      if (data && data->GetPlatformUserId() == AsLive(m)->userId) present = true;
    }
    if (!present) m->StartLeave();
  }
  // Sent after the clean-up. On the host it moves this machine from stage 5 to 6, which
  // ArbitrationWaitAcksStep waits for.
  SendEmpty(sender, kMsgStartAck);
}

void TLWLD::Xbox360LiveSessionLight::OnStartAck(SessionMemberLight* sender) {
  Xbox360LiveSessionMemberLight* member = AsLive(sender);
  if (member->arbitrationStage == 5) member->arbitrationStage = 6;
}

void TLWLD::Xbox360LiveSessionLight::OnPlayerData(SessionMemberLight* sender, TLIO::TLInputStream* message) {
  // A refused block is only logged; the member stays with the data it had.
  if (!ReadSenderBlock(sender, message, true)) DropMessage(kMsgPlayerData, sender, "refused player data");
}

// Gives the time to the API manager, whose queued calls the wait steps poll through PollApi.
void TLWLD::Xbox360LiveSessionLight::RunPlatformTasks(tl_uint64 now) { api_.Run(now); }
