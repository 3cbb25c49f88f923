/*
 * Runs a light session as queued tasks made of small steps: one queue for the session and one for
 * each member, advanced by Update. Requests such as Create, Join or Leave take the lock, fill in a
 * task and queue it, and the outcome is posted later as an event. Update takes over peers queued
 * by the socket side, runs the session's step, then each member's step and incoming messages, then
 * the host watch. CreateDone, StartDone, LeaveStep and LeaveDone move the state to in-session,
 * started, leaving and idle, and most steps check that state before they act.
 */
#include "ApplicationLibrary/Wickerline2/source/session/SessionLightImpl.h"

#include <atomic>
#include <cstring>
#include <mutex>

#include "ApplicationLibrary/Wickerline2/source/matching/EventManager.h"
#include "ApplicationLibrary/Wickerline2/source/matching/SessionManager.h"
#include "ApplicationLibrary/Wickerline2/source/playerdata/PlayerDataBlocks.h"
#include "ApplicationLibrary/Wickerline2/source/session/OutputMultiStream.h"
#include "ApplicationLibrary/Wickerline2/source/session/SessionMessages.h"
#include "ClassLibrary/Core/Kernel/Heap/TLTemporaryHeap.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/System/TLTrace.h"

namespace {

// Guards g_services, which is replaced and copied as a whole, so a reader cannot see half of a new
// set.
std::mutex g_servicesLock;
TLWLD::SessionLightServices g_services;
// Starts at 1 because 0 stands for "no member" in rememberedHost_ and in the trace of DropMessage.
std::atomic<tl_uint32> g_memberNumbers{1};

tl_uint64 MiddlewareClock() { return TLWLD::GetConfiguration()->GetNowMilliseconds(); }

void PostToEventManager(const TLWL::WLEvent& event) { TLWLD::GetEventManager()->Post(event); }

template <class T>
void DeleteOnHeap(T* object) {
  if (object) TLDelete(object);
}

// Turns configured seconds into the milliseconds the clock counts in: 2.5 gives 2500. The argument
// must not be negative, since the result is unsigned.
tl_uint64 Seconds(tl_float32 seconds) { return static_cast<tl_uint64>(seconds * 1000.0f); }

}  // namespace

// Null puts the empty set back, which makes GetSessionLightServices fall back to the defaults. A
// session takes its services when it is constructed, so call this before creating the sessions it
// is meant for.
void TLWLD::SetSessionLightServices(const SessionLightServices* services) {
  std::lock_guard<std::mutex> guard(g_servicesLock);
  g_services = services ? *services : SessionLightServices();
}

TLWLD::SessionLightServices TLWLD::GetSessionLightServices() {
  SessionLightServices s;
  {
    std::lock_guard<std::mutex> guard(g_servicesLock);
    s = g_services;
  }
  // The gaps are filled in the copy and not in g_services, so the defaults are looked up afresh on
  // each call, and outside the lock.
  if (!s.clock) s.clock = &MiddlewareClock;
  if (!s.post) s.post = &PostToEventManager;
  if (!s.sockets) s.sockets = SocketManager::GetInstance();
  return s;
}

// ---- message helpers ----

tl_int32 TLWLD::MessageInput::Read(void* buffer, tl_int32 count) {
  if (count <= 0) return 0;
  // offset_ never passes size_, so the subtraction cannot wrap. With size 10 and offset 8, a
  // request for 4 bytes yields 2.
  const tl_uint32 n = static_cast<tl_uint32>(count) < size_ - offset_ ? static_cast<tl_uint32>(count) : size_ - offset_;
  // Without a buffer the bytes are still consumed, as in Skip.
  if (buffer && n) std::memcpy(buffer, data_ + offset_, n);
  offset_ += n;
  return static_cast<tl_int32>(n);
}

tl_int64 TLWLD::MessageInput::Skip(tl_int64 count) {
  if (count <= 0) return 0;
  const tl_uint32 left = size_ - offset_;
  // The comparison is made in 64 bits before narrowing: a count of 4294967297 cast first would
  // become 1 and skip a single byte instead of all that is left.
  const tl_uint32 n = static_cast<tl_uint64>(count) < left ? static_cast<tl_uint32>(count) : left;
  offset_ += n;
  return n;
}

TLWLD::MessageBuilder::MessageBuilder(tl_uint32 capacity) : capacity_(capacity) {
  data_ = static_cast<tl_uint8*>(TLAllocate(capacity, 16, GetMiddlewareHeap()));
  // With no memory the capacity becomes 0, so the first Write is refused and marks the message
  // bad; callers need no separate check of the allocation.
  if (!data_) capacity_ = 0;
}

TLWLD::MessageBuilder::~MessageBuilder() {
  if (data_) TLDeallocateToHeap(data_, GetMiddlewareHeap());
}

tl_int32 TLWLD::MessageBuilder::Write(const void* buffer, tl_int32 count) {
  if (count <= 0) return 0;
  // Comparing with the free space, rather than adding count to size_, cannot overflow. A piece
  // that does not fit is refused whole, and good_ stays false from then on, so a caller may chain
  // many writes and check once at the end.
  if (!data_ || static_cast<tl_uint32>(count) > capacity_ - size_) {
    good_ = false;
    return 0;
  }
  std::memcpy(data_ + size_, buffer, static_cast<tl_uint32>(count));
  size_ += static_cast<tl_uint32>(count);
  return count;
}

// Header first, then kind: DispatchMessages checks and reads them in this order before it hands
// the rest to a handler.
bool TLWLD::MessageBuilder::Begin(tl_uint8 kind) {
  if (!WriteSessionHeader(this) || !WriteMessageKind(this, kind)) good_ = false;
  return good_;
}

// Keeps the low eight bits only, so 256 would be written as 0; callers bound their counts first.
bool TLWLD::MessageBuilder::U8(tl_uint32 value) {
  const tl_uint8 b = static_cast<tl_uint8>(value);
  return Bytes(&b, 1);
}

// Most significant byte first, whatever the byte order of the machine: 0x01020304 goes out as 01
// 02 03 04. ReadU32 puts it together in the same order, so the two must change together.
bool TLWLD::MessageBuilder::U32(tl_uint32 value) {
  const tl_uint8 b[4] = {static_cast<tl_uint8>(value >> 24), static_cast<tl_uint8>(value >> 16),
                         static_cast<tl_uint8>(value >> 8), static_cast<tl_uint8>(value)};
  return Bytes(b, 4);
}

bool TLWLD::MessageBuilder::U64(tl_uint64 value) {
  return U32(static_cast<tl_uint32>(value >> 32)) && U32(static_cast<tl_uint32>(value));
}

bool TLWLD::MessageBuilder::Bytes(const void* data, tl_uint32 size) {
  // An empty piece adds nothing and leaves data unread, so data may be null then.
  if (size == 0) return good_;
  if (Write(data, static_cast<tl_int32>(size)) != static_cast<tl_int32>(size)) good_ = false;
  return good_;
}

bool TLWLD::ReadBytes(TLIO::TLInputStream* stream, void* out, tl_uint32 size) {
  // Checking the remaining size first means that a message that is too short fails without losing
  // any bytes to this read.
  if (!stream || stream->GetRemaining() < size) return false;
  return size == 0 || stream->Read(out, static_cast<tl_int32>(size)) == static_cast<tl_int32>(size);
}

bool TLWLD::ReadU8(TLIO::TLInputStream* stream, tl_uint8* out) { return ReadBytes(stream, out, 1); }

bool TLWLD::ReadU32(TLIO::TLInputStream* stream, tl_uint32* out) {
  tl_uint8 b[4];
  if (!ReadBytes(stream, b, 4)) return false;
  *out = (tl_uint32(b[0]) << 24) | (tl_uint32(b[1]) << 16) | (tl_uint32(b[2]) << 8) | b[3];
  return true;
}

bool TLWLD::ReadU64(TLIO::TLInputStream* stream, tl_uint64* out) {
  tl_uint32 high, low;
  // The high half comes first, as U64 writes it. With only 6 bytes left the high half is consumed
  // and the low one fails, but the caller's value stays untouched.
  if (!ReadU32(stream, &high) || !ReadU32(stream, &low)) return false;
  *out = (static_cast<tl_uint64>(high) << 32) | low;
  return true;
}

// ---- members ----

TLWLD::SessionMemberLight::SessionMemberLight(const TLWL::WLRefHandle& memberHandle, SessionLightImpl* owner)
    : TaskManager(false, GetSessionLightServices().clock), session(owner), handle(memberHandle) {
  // The owner is asked for the number and the voice setting while the member is being built, so it
  // must already hold its services and properties. The voice setting is the one in force at this
  // moment.
  memberId = owner->GetMemberNumber();
  noVoice = owner->IsVoiceDisabled();
  SetTaskTimeout(Seconds(GetConfiguration()->GetRequestTimeout()));
}

TLWLD::SessionMemberLight::~SessionMemberLight() { handle.Reset(); }

// True only says that the task was taken; how the join ends shows in stage, which JoinedStep or
// LeftStep sets.
bool TLWLD::SessionMemberLight::StartJoin(tl_int32 option) {
  auto* task = new (alignof(SessionMemberTaskInfo), GetMiddlewareHeap()) SessionMemberTaskInfo();
  if (!task) return false;
  task->option = option;
  task->step = static_cast<Step>(&SessionMemberLight::JoinStep);
  return AddTask(task);
}

bool TLWLD::SessionMemberLight::StartLeave() {
  auto* task = new (alignof(SessionMemberTaskInfo), GetMiddlewareHeap()) SessionMemberTaskInfo();
  if (!task) return false;
  task->step = static_cast<Step>(&SessionMemberLight::LeaveStep);
  // Set at once, not when the leave task gets its turn: a join still in WaitConnectedStep sees it
  // and gives up, which lets the queued leave follow. When there was no memory for the task, the
  // flag stays as it was.
  leaveRequested = true;
  return QueueTask(task) != 0;
}

// One missing connection is enough, on the main socket or on the extra ones. A session without a
// valid main socket counts as lost here, although the join steps pass over such a socket.
bool TLWLD::SessionMemberLight::IsConnectionLost() {
  SocketManager* sockets = session->GetSockets();
  const WLSocketDescriptor& main = session->GetMainSocket();
  if (!main.IsValid() || !sockets->IsConnected(main, handle)) return true;
  return !sockets->IsConnectedOnAll(session->GetExtraSockets(), handle);
}

bool TLWLD::SessionMemberLight::IsLeavingOrTimedOut() { return leaveRequested || IsTaskTimedOut(); }

// JoinStep gives its task kind 14 and LeaveStep gives its own kind 15, each only after accepting
// it, so a task whose first step has not run yet is not recognised by those kinds.
bool TLWLD::SessionMemberLight::IsFrontTaskKind(tl_int32 kind) {
  SessionMemberTaskInfo* task = Front();
  return task && task->kind == kind;
}

// The join event goes out before the host events, so a receiver knows the member by the time it
// hears that this member is the host. Event 18 is added when that host is the local member.
void TLWLD::SessionMemberLight::AnnounceJoined() {
  if (session->IsInternal() || stage != kStageJoined) return;
  session->PostMember(14, handle);
  if (hostMark) {
    session->PostMember(17, handle);
    if (IsLocal()) session->PostMember(18, handle);
  }
}

void TLWLD::SessionMemberLight::AfterConnect() { SetStep(&SessionMemberLight::JoinedStep); }

void TLWLD::SessionMemberLight::BeginPlatformLeave() { SetStep(&SessionMemberLight::LeftStep); }

void TLWLD::SessionMemberLight::JoinStep() {
  SessionMemberTaskInfo* task = Front();
  // A member that is already joining or joined is left as it is; the surplus task just ends
  // without an event.
  if (stage != kStageNone || IsTaskTimedOut()) {
    FinishTask();
    return;
  }
  // Must be set in this first step: Update removes any member that is still at kStageNone after
  // its Run.
  stage = kStageJoining;
  task->kind = 14;
  BeginPlatformJoin();
}

void TLWLD::SessionMemberLight::ConnectSocketsStep() {
  SocketManager* sockets = session->GetSockets();
  const WLSocketDescriptor& main = session->GetMainSocket();
  // A session without a valid main socket has nothing to connect there and counts as up. If the
  // main connection cannot be started, the extra sockets are not tried.
  const bool mainUp = !main.IsValid() || sockets->Connect(main, handle);
  if (mainUp && sockets->ConnectAll(session->GetExtraSockets(), handle)) {
    SetStep(&SessionMemberLight::WaitConnectedStep);
  } else {
    SetStep(&SessionMemberLight::JoinFailedStep);
  }
}

void TLWLD::SessionMemberLight::WaitConnectedStep() {
  SocketManager* sockets = session->GetSockets();
  const WLSocketDescriptor& main = session->GetMainSocket();
  const WLSocketDescriptorList& extra = session->GetExtraSockets();
  if ((!main.IsValid() || sockets->IsConnected(main, handle)) && sockets->IsConnectedOnAll(extra, handle)) {
    AfterConnect();
    return;
  }
  // An empty list of extra sockets reports no disconnection: only the main socket counts.
  const bool extraLost = !extra.empty() && sockets->IsDisconnectedOnAll(extra, handle);
  const bool mainLost = main.IsValid() && sockets->IsDisconnected(main, handle);
  // While none of these holds, the step stays in place and checks again on the next pass.
  if (extraLost || mainLost || leaveRequested || IsTaskTimedOut()) SetStep(&SessionMemberLight::JoinFailedStep);
}

void TLWLD::SessionMemberLight::JoinedStep() {
  const tl_int32 state = session->GetState();
  // In a session that already runs, a new member goes to voice here; during creation this is
  // passed over.
  if (!session->IsInternal() && (state == SessionLightImpl::kInSession || state == SessionLightImpl::kStarted)) {
    AddToVoice();
  }
  stage = kStageJoined;
  // Update compares this time when two members report equally many unknown members, and then picks
  // the later joiner.
  joinTime = session->ReadNow();
  FinishTask();
  // While the session is being created the announcement is held back: CreateDone makes it for all
  // joined members after posting the session's own result, so receivers hear of the session first.
  if (state != SessionLightImpl::kCreating) AnnounceJoined();
}

// Undoes a join halfway. The task keeps kind 14, so LeftStep posts no leave event for a member
// that was never announced. The local member has no connection to itself and skips the socket
// steps.
void TLWLD::SessionMemberLight::JoinFailedStep() {
  stage = kStageLeaving;
  if (IsLocal()) {
    BeginPlatformLeave();
  } else {
    SetStep(&SessionMemberLight::CloseSocketsStep);
  }
}

void TLWLD::SessionMemberLight::LeaveStep() {
  SessionMemberTaskInfo* task = Front();
  // A leave that arrives after a failed join, or a second leave, finds the member no longer joined
  // and ends without an event.
  if (stage != kStageJoined || IsTaskTimedOut()) {
    FinishTask();
    return;
  }
  stage = kStageLeaving;
  // LeftStep looks for this kind to tell a real departure from a join that was undone.
  task->kind = 15;
  if (IsLocal()) {
    BeginPlatformLeave();
  } else {
    SetStep(&SessionMemberLight::CloseSocketsStep);
  }
}

void TLWLD::SessionMemberLight::CloseSocketsStep() {
  SocketManager* sockets = session->GetSockets();
  const WLSocketDescriptor& main = session->GetMainSocket();
  if (main.IsValid()) sockets->Disconnect(main, handle);
  sockets->DisconnectAll(session->GetExtraSockets(), handle);
  SetStep(&SessionMemberLight::WaitDisconnectedStep);
}

void TLWLD::SessionMemberLight::WaitDisconnectedStep() {
  SocketManager* sockets = session->GetSockets();
  const WLSocketDescriptor& main = session->GetMainSocket();
  const bool mainDown = !main.IsValid() || sockets->IsDisconnected(main, handle);
  // The timeout also leads on, so a peer that never confirms the disconnection cannot hold the
  // member in the list.
  if ((mainDown && sockets->IsDisconnectedOnAll(session->GetExtraSockets(), handle)) || IsTaskTimedOut()) {
    BeginPlatformLeave();
  }
}

void TLWLD::SessionMemberLight::LeftStep() {
  SessionMemberTaskInfo* task = Front();
  // Worked out before FinishTask, which ends the task this pointer belongs to.
  const bool left = task && task->kind == 15 && !session->IsInternal();
  if (left) RemoveFromVoice();
  // This is what releases the member: in the same pass, Update finds kStageNone after Run and
  // takes it out of the list.
  stage = kStageNone;
  joinTime = 0;
  FinishTask();
  if (left) session->PostMember(15, handle);
}

// ---- the session ----

TLWLD::SessionLightImpl::SessionLightImpl(const WLSocketDescriptorList& extra, SessionLightListener* listener,
                                          bool internal, tl_uint32 eventId)
    : TaskManager(false, GetSessionLightServices().clock),
      SessionLight(),
      extra_(extra),
      listener_(listener),
      internal_(internal),
      voiceWanted_(!internal),
      noPresence_(internal),
      socketListener_(this),
      eventId_(eventId),
      services_(GetSessionLightServices()) {
  sockets_ = services_.sockets;
  main_.id = WLSocketDescriptor::kLightSessionId;
  main_.kind = WLSocketDescriptor::kKindDatagram;
  // An internal session listens on 10011 and a normal one on 10010, so the two kinds do not meet
  // on the main port unless SetSocketSettings gives a normal session another one.
  main_.port = internal ? 10011 : 10010;
  main_.flags = WLSocketDescriptor::kFlagQvdp | WLSocketDescriptor::kFlagMessageStreams;
  main_.bufferSizeA = internal ? 256 : 2048;
  main_.bufferSizeB = internal ? 256 : 2048;
  main_.receiveBuffer = 4096;
  SetTaskTimeout(Seconds(GetConfiguration()->GetRequestTimeout()));
}

// The scoped lock ends with this body, before lock_ itself is destroyed. The listener is a part of
// this object, so it has to be taken off every socket here, or a later socket event would call
// into freed memory.
TLWLD::SessionLightImpl::~SessionLightImpl() {
  TLScopedLock lock(lock_);
  if (multi_) {
    // Drops the session's own reference only; a caller that still holds the stream keeps it alive.
    multi_->ReleaseReference();
    multi_ = nullptr;
  }
  DeleteAllMembers();
  for (const WLSocketDescriptor& d : extra_) sockets_->RemoveListener(d, &socketListener_);
  sockets_->RemoveListenerEverywhere(&socketListener_);
}

void TLWLD::SessionLightImpl::DestroySelf() { TLDelete(this); }

// Asks the injected source first, then the session manager's repository, and only then the
// process-wide counter, which is atomic because all sessions share it.
tl_uint32 TLWLD::SessionLightImpl::GetMemberNumber() {
  if (services_.nextMemberNumber) return services_.nextMemberNumber();
  if (SessionManager* manager = PeekSessionManager()) {
    if (SessionManagerRepository* repository = manager->GetRepository()) return repository->NextMemberNumber();
  }
  return g_memberNumbers.fetch_add(1);
}

void TLWLD::SessionLightImpl::Post(const TLWL::WLEvent& event) { services_.post(event); }

void TLWLD::SessionLightImpl::PostResult(tl_int32 kind, bool success, tl_int32 value) {
  // Kind 0 marks a task that reports nothing, such as a start ordered by the host. An internal
  // session lets only event 30 through.
  if (kind == 0 || (internal_ && kind != 30)) return;
  Post(TLWL::WLEvent(kind, success, value, eventId_));
}

void TLWLD::SessionLightImpl::PostMember(tl_int32 kind, const TLWL::WLRefHandle& member) {
  if (internal_) return;
  Post(TLWL::WLEvent(kind, static_cast<uintptr_t>(eventId_), member));
}

TLWLD::SessionLightImpl::SessionTaskInfo* TLWLD::SessionLightImpl::NewTask(tl_int32 kind) {
  auto* task = new (alignof(SessionTaskInfo), GetMiddlewareHeap()) SessionTaskInfo();
  if (task) task->kind = kind;
  return task;
}

// Accepts the null that NewTask returns when there is no memory and reports it as a request that
// was not taken.
bool TLWLD::SessionLightImpl::AddSessionTask(SessionTaskInfo* task) { return task && QueueTask(task) != 0; }

// True means the request was queued, not that a session exists. The state and the timeout are
// checked when the step runs, since earlier tasks in the queue may change both; the same holds for
// the other requests below.
bool TLWLD::SessionLightImpl::Create(const TLWL::WLVector<TLWL::WLValue>& values) {
  TLScopedLock lock(lock_);
  SessionTaskInfo* task = NewTask(7);
  if (!task) return false;
  task->values = values;
  task->step = static_cast<Step>(&SessionLightImpl::BeginCreate);
  return AddSessionTask(task);
}

bool TLWLD::SessionLightImpl::Join(const TLWL::WLSessionInfo& target) {
  TLScopedLock lock(lock_);
  SessionTaskInfo* task = NewTask(8);
  if (!task) return false;
  task->target = target;
  task->step = static_cast<Step>(&SessionLightImpl::BeginJoin);
  return AddSessionTask(task);
}

bool TLWLD::SessionLightImpl::SearchAndJoin(const TLWL::WLVector<TLWL::WLValue>& searchValues,
                                            const TLWL::WLVector<TLWL::WLValue>& values) {
  TLScopedLock lock(lock_);
  SessionTaskInfo* task = NewTask(9);
  if (!task) return false;
  task->searchValues = searchValues;
  task->values = values;
  task->step = static_cast<Step>(&SessionLightImpl::SearchJoinStep);
  return AddSessionTask(task);
}

bool TLWLD::SessionLightImpl::Leave(tl_uint32 reason) {
  // Update and the message handlers come here with lock_ already held, so lock_ must let the same
  // thread in again.
  TLScopedLock lock(lock_);
  SessionTaskInfo* task = NewTask(12);
  if (!task) return false;
  task->reason = reason;
  task->step = static_cast<Step>(&SessionLightImpl::LeaveStep);
  // Neither the missing-host branch nor the answer branch of Update matches this stage, so a leave
  // waiting behind another task is not joined by a new one on each pass.
  monitorStage_ = kMonitorLeaving;
  return AddSessionTask(task);
}

bool TLWLD::SessionLightImpl::Kick(const TLWL::WLRefHandle& member, tl_uint32 reason) {
  TLScopedLock lock(lock_);
  if (member.GetPlayerDataFlag()) return false;
  SessionTaskInfo* task = NewTask(19);
  if (!task) return false;
  task->member = member;
  task->reason = reason;
  task->step = static_cast<Step>(&SessionLightImpl::BeginKickMember);
  return AddSessionTask(task);
}

bool TLWLD::SessionLightImpl::UpdateProperties(const TLWL::WLVector<TLWL::WLValue>& values) {
  TLScopedLock lock(lock_);
  SessionTaskInfo* task = NewTask(29);
  if (!task) return false;
  task->values = values;
  task->step = static_cast<Step>(&SessionLightImpl::BeginUpdateProperties);
  return AddSessionTask(task);
}

bool TLWLD::SessionLightImpl::RequestStart(bool byHost) {
  TLScopedLock lock(lock_);
  // A start ordered by the host's message gets kind 0 and stays silent; one requested locally
  // reports its result as event 26.
  SessionTaskInfo* task = NewTask(byHost ? 0 : 26);
  if (!task) return false;
  task->step = static_cast<Step>(&SessionLightImpl::StartStep);
  return AddSessionTask(task);
}

bool TLWLD::SessionLightImpl::RequestEnd() {
  TLScopedLock lock(lock_);
  SessionTaskInfo* task = NewTask(27);
  if (!task) return false;
  task->step = static_cast<Step>(&SessionLightImpl::EndStep);
  return AddSessionTask(task);
}

bool TLWLD::SessionLightImpl::HandOverHost(const TLWL::WLRefHandle& member) {
  TLScopedLock lock(lock_);
  if (member.GetPlayerDataFlag()) return false;
  SessionTaskInfo* task = NewTask(20);
  if (!task) return false;
  task->member = member;
  task->step = static_cast<Step>(&SessionLightImpl::BeginHandOverHost);
  return AddSessionTask(task);
}

bool TLWLD::SessionLightImpl::RequestJoinable(bool allowed) {
  TLScopedLock lock(lock_);
  SessionTaskInfo* task = NewTask(allowed ? 24 : 25);
  if (!task) return false;
  task->joiningAllowed = allowed;
  task->step = static_cast<Step>(&SessionLightImpl::JoinableStep);
  return AddSessionTask(task);
}

// CloseSessionSockets works from the list stored here, so change it only while the session's
// sockets are closed.
void TLWLD::SessionLightImpl::SetSocketSettings(const WLSocketDescriptorList& list) {
  TLScopedLock lock(lock_);
  if (internal_) return;
  extra_.clear();
  for (const WLSocketDescriptor& d : list) {
    // The entry for the session's own socket is not an extra one: just its port is taken over,
    // while flags and buffer sizes stay as the constructor set them.
    if (d.id == WLSocketDescriptor::kLightSessionId) {
      main_.port = d.port;
    } else {
      TLWL::WLVectorAppend(extra_, d);
    }
  }
}

// Translates the public channel settings and passes them to SetSocketSettings, so its rules apply:
// a channel with the session socket's id only moves the main port, and an internal session ignores
// the call.
void TLWLD::SessionLightImpl::ConfigureChannels(const TLWL::WLVector<TLWL::WLChannelConfig>& channels) {
  WLSocketDescriptorList list;
  for (const TLWL::WLChannelConfig& c : channels) {
    WLSocketDescriptor d;
    d.id = c.channel;
    d.kind = c.protocol;
    d.port = static_cast<tl_uint16>(c.port);
    d.flags = static_cast<tl_uint32>(c.flags);
    d.bufferSizeA = c.sizeA;
    d.bufferSizeB = c.sizeB;
    d.receiveBuffer = c.sizeC;
    TLWL::WLVectorAppend(list, d);
  }
  SetSocketSettings(list);
}

tl_int32 TLWLD::SessionLightImpl::GetState() {
  TLScopedLock lock(lock_);
  return state_;
}

bool TLWLD::SessionLightImpl::IsInSession() {
  TLScopedLock lock(lock_);
  return state_ == kInSession || state_ == kStarted;
}

tl_int32 TLWLD::SessionLightImpl::GetMemberStage(const TLWL::WLRefHandle& member) {
  TLScopedLock lock(lock_);
  SessionMemberLight* m = FindMember(member);
  return m ? m->stage : 0;
}

// Idle means that no task is queued for the session or any member; it says nothing of state_. A
// running session with nothing to do is idle too.
bool TLWLD::SessionLightImpl::IsIdle() {
  TLScopedLock lock(lock_);
  if (GetQueuedCount() != 0) return false;
  for (SessionMemberLight* m : members_) {
    if (m->GetQueuedCount() != 0) return false;
  }
  return true;
}

void TLWLD::SessionLightImpl::GetMembers(TLWL::WLVector<TLWL::WLRefHandle>& out) {
  TLScopedLock lock(lock_);
  out.clear();
  for (SessionMemberLight* m : members_) {
    if (m->stage == SessionMemberLight::kStageJoined) TLWL::WLVectorAppend(out, m->handle);
  }
}

// Includes members that are still joining, unlike GetMembers. It takes no lock, so the caller must
// hold lock_.
void TLWLD::SessionLightImpl::CollectMemberHandles(TLWL::WLVector<TLWL::WLRefHandle>& out) {
  for (SessionMemberLight* m : members_) {
    if (m->stage == SessionMemberLight::kStageJoining || m->stage == SessionMemberLight::kStageJoined) {
      TLWL::WLVectorAppend(out, m->handle);
    }
  }
}

// Searches the extra sockets and not main_, which carries the session's own messages. A null out
// just asks whether the socket exists. The caller holds lock_.
bool TLWLD::SessionLightImpl::FindSocketDescription(tl_int32 id, WLSocketDescriptor* out) {
  for (const WLSocketDescriptor& d : extra_) {
    if (d.id == id) {
      if (out) *out = d;
      return true;
    }
  }
  return false;
}

TLWLD::OutputMultiStream* TLWLD::SessionLightImpl::GetMultiOutputStream(tl_int32 socketId) {
  TLScopedLock lock(lock_);
  if (!multi_) {
    multi_ = new (alignof(OutputMultiStream), GetMiddlewareHeap()) OutputMultiStream();
    if (!multi_) return nullptr;
    // This is the session's own reference, which the destructor gives back.
    multi_->AddReference();
  }
  WLSocketDescriptor d;
  if (!FindSocketDescription(socketId, &d)) return nullptr;
  TLWL::WLVector<TLWL::WLRefHandle> targets;
  for (SessionMemberLight* m : members_) {
    if (m->stage == SessionMemberLight::kStageJoined) TLWL::WLVectorAppend(targets, m->handle);
  }
  // This one belongs to the caller and goes back through CloseMultiOutputStream. There is one
  // stream object per session, and each call points it at the members joined right now, so asking
  // for a second channel moves the same stream there.
  multi_->AddReference();
  multi_->SetTargets(sockets_, d, targets, true);
  return multi_;
}

bool TLWLD::SessionLightImpl::CloseMultiOutputStream(tl_int32 socketId, OutputMultiStream* stream) {
  TLScopedLock lock(lock_);
  // A foreign stream or an unknown channel changes nothing, so no reference is dropped that this
  // session did not hand out.
  if (!multi_ || stream != multi_ || !FindSocketDescription(socketId, nullptr)) return false;
  multi_->ReleaseTargets(sockets_);
  multi_->ReleaseReference();
  return true;
}

TLIO::TLInputStream* TLWLD::SessionLightImpl::GetMemberInputStream(const TLWL::WLRefHandle& member,
                                                                 tl_int32 channel) {
  TLScopedLock lock(lock_);
  WLSocketDescriptor d;
  if (!FindSocketDescription(channel, &d)) return nullptr;
  SessionMemberLight* m = FindMember(member);
  // The local member has no connection to itself, and a member that is still joining or already
  // leaving has none that can be relied on.
  if (!m || m->IsLocal() || m->stage != SessionMemberLight::kStageJoined) return nullptr;
  return sockets_->GetInputStream(d, member, true, false);
}

void TLWLD::SessionLightImpl::ReleaseMemberInputStream(TLIO::TLInputStream* stream) {
  sockets_->ReleaseInputStreamReference(stream);
}

TLIO::TLOutputStream* TLWLD::SessionLightImpl::GetMemberOutputStream(const TLWL::WLRefHandle& member,
                                                                   tl_int32 channel) {
  TLScopedLock lock(lock_);
  WLSocketDescriptor d;
  if (!FindSocketDescription(channel, &d)) return nullptr;
  SessionMemberLight* m = FindMember(member);
  if (!m || m->IsLocal() || m->stage != SessionMemberLight::kStageJoined) return nullptr;
  return sockets_->GetOutputStream(d, member, true, false);
}

void TLWLD::SessionLightImpl::ReleaseMemberOutputStream(TLIO::TLOutputStream* stream) {
  sockets_->ReleaseOutputStreamReference(stream);
}

TLIO::TLOutputStream* TLWLD::SessionLightImpl::GetAllMembersOutputStream(tl_int32 channel) {
  return GetMultiOutputStream(channel);
}

void TLWLD::SessionLightImpl::ReleaseAllMembersOutputStream(tl_int32 channel, TLIO::TLOutputStream* stream) {
  // For a stream of another type the cast gives null, which never equals the session's existing
  // stream, so the call has no effect.
  CloseMultiOutputStream(channel, dynamic_cast<OutputMultiStream*>(stream));
}

bool TLWLD::SessionLightImpl::IsVoiceDisabled() {
  bool present = false;
  // The read must stay left of &&, because it is what sets present. A missing property counts as
  // voice enabled.
  return ReadInt32Property(kKeyNoVoice, &present) != 0 && present;
}

// The first value with the key wins. present is written on both ways out and must not be null.
tl_int32 TLWLD::SessionLightImpl::ReadInt32Property(tl_int32 key, bool* present) {
  for (const TLWL::WLValue& v : properties_) {
    if (v.GetKey() == key) {
      *present = true;
      return v.ToInt32();
    }
  }
  *present = false;
  return 0;
}

bool TLWLD::SessionLightImpl::IsHostHandOverEnabled() {
  if (internal_) return false;
  bool present = false;
  return ReadInt32Property(kKeyHostHandOver, &present) != 0 && present;
}

// An internal session always lets members in; a normal one needs the property to be there and not
// zero.
bool TLWLD::SessionLightImpl::IsJoinInProgressAllowed() {
  if (internal_) return true;
  bool present = false;
  return ReadInt32Property(kKeyJoinInProgress, &present) != 0 && present;
}

TLWLD::SessionMemberLight* TLWLD::SessionLightImpl::FindMemberById(tl_uint32 memberId) {
  for (SessionMemberLight* m : members_) {
    if (m->memberId == memberId) return m;
  }
  return nullptr;
}

TLWLD::SessionMemberLight* TLWLD::SessionLightImpl::FindLocalMember() {
  for (SessionMemberLight* m : members_) {
    if (m->IsLocal()) return m;
  }
  return nullptr;
}

TLWLD::SessionMemberLight* TLWLD::SessionLightImpl::FindHostMember() {
  for (SessionMemberLight* m : members_) {
    if (m->hostMark) return m;
  }
  return nullptr;
}

// Takes over the member. If the list cannot grow, the member is deleted here, so a caller must not
// use its pointer afterwards without looking the member up again.
void TLWLD::SessionLightImpl::AppendMember(SessionMemberLight* member) {
  if (!TLWL::WLVectorAppend(members_, member)) DeleteOnHeap(member);
}

bool TLWLD::SessionLightImpl::AreAllMembersReady() {
  // An empty list is not ready; otherwise a session would count as complete before its first
  // member was added.
  if (members_.empty()) return false;
  for (SessionMemberLight* m : members_) {
    if (m->stage != SessionMemberLight::kStageJoined) return false;
  }
  return true;
}

void TLWLD::SessionLightImpl::DropMessage(tl_uint8 kind, SessionMemberLight* sender, const char* why) {
  TLTraceUnchecked("Wickerline2: light session %u drops message %u from member %u: %s.\n", eventId_,
                   static_cast<tl_uint32>(kind), sender ? sender->memberId : 0u, why);
}

bool TLWLD::SessionLightImpl::IsFromHost(SessionMemberLight* sender) {
  if (!sender) return false;
  if (sender->hostMark) return true;
  // During creation the host's member may not carry its mark yet, so the remembered member number
  // stands in for it. Zero means that none is remembered.
  return state_ == kCreating && rememberedHost_ != 0 && sender->memberId == rememberedHost_;
}

// ---- update ----

void TLWLD::SessionLightImpl::Update() {
  TLScopedLock lock(lock_);
  const tl_uint64 now = ReadClock();
  if (peerChange_) {
    TLWL::WLVector<TLWL::WLRefHandle> added, removed;
    {
      TLScopedLock peer(peerLock_);
      // Swapping empties the shared lists quickly, so peerLock_ is free again before any work on
      // members begins.
      added.swap(added_);
      removed.swap(removed_);
      peerChange_ = false;
    }
    // Added peers come first: one that connected and vanished between two passes is then in the
    // list when its removal is handled. In the other order the removal would find nobody and the
    // member would stay.
    for (const TLWL::WLRefHandle& h : added) AddRemoteMember(h);
    for (const TLWL::WLRefHandle& h : removed) {
      if (SessionMemberLight* m = FindMember(h)) m->StartLeave();
    }
  }
  // The session's step runs before the loop over the members. It may delete them all, and a leave
  // it starts for them can begin in this same pass.
  Run(now);

  const bool syncHost = host_ && !internal_;
  SessionMemberLight* candidate = nullptr;
  for (tl_size i = 0; i < members_.size();) {
    SessionMemberLight* m = members_[i];
    m->Run(now);
    // From here on, lastHostSeen_ equal to now means that a host mark was met in this pass.
    if (m->hostMark) lastHostSeen_ = now;
    if (m->stage != SessionMemberLight::kStageNone) {
      DispatchMessages(m);
      // A message may have removed nothing but changed marks; the member stays.
      if (syncHost) {
        // Picks the member that reports the most unknown members, and the latest joiner among
        // equals: counts 2, 3 and 3 with join times 100, 200 and 300 give the third. A member that
        // reports 0 is in step again and loses its timer.
        if (m->unknownCount == 0) {
          m->syncTimer = 0;
        } else if (!candidate || m->unknownCount > candidate->unknownCount ||
                   (m->unknownCount == candidate->unknownCount && m->joinTime > candidate->joinTime)) {
          candidate = m;
        }
      } else {
        m->unknownCount = 0;
        m->syncTimer = 0;
      }
      ++i;
      continue;
    }
    // The host itself has left and nobody may take over, so the whole session is left.
    if (m->hostMark && (state_ == kInSession || state_ == kStarted) && !IsHostHandOverEnabled()) {
      Leave(kLeaveHostGone);
    }
    if (host_ && !internal_) SendToMembers(m);
    // The last member fills the gap, so i stays where it is and the moved member gets its turn
    // next. The order of members_ is therefore not kept.
    members_[i] = members_.back();
    members_.pop_back();
    // During creation an awaited member that dropped out without a departure notice is set aside
    // in pending_, which then owns it. If the append fails, it is deleted like the others.
    if (state_ == kCreating && m->awaited && !m->departureMark && TLWL::WLVectorAppend(pending_, m)) continue;
    DeleteOnHeap(m);
  }

  if (syncHost && candidate) {
    // Zero means that no timer runs. Only the current candidate is timed; the timers of the others
    // are cleared, so a member that becomes the candidate later gets the full time.
    if (candidate->syncTimer == 0) {
      candidate->syncTimer = now;
      for (SessionMemberLight* m : members_) {
        if (m != candidate) m->syncTimer = 0;
      }
    } else if (now > candidate->syncTimer + Seconds(GetConfiguration()->GetMemberTimeout())) {
      // With a member timeout of 10 seconds and a timer started at 5000, this is reached on the
      // first pass after 15000. KickDone posts no event for this reason.
      Kick(candidate->handle, kLeaveSyncKick);
      for (SessionMemberLight* m : members_) m->syncTimer = 0;
    }
  }

  if (state_ == kInSession || state_ == kStarted) {
    if (lastHostSeen_ == now) {
      monitorStage_ = kHostPresent;
    } else if (monitorStage_ == kHostPresent) {
      // The first pass without a host mark only changes the stage; action follows once
      // hostLossDelay_ has passed since the host was last seen.
      monitorStage_ = kHostMissing;
    } else if (monitorStage_ == kHostMissing && now > lastHostSeen_ + hostLossDelay_) {
      if (!members_.empty()) {
        if (IsHostHandOverEnabled()) {
          // Old answers are cleared before the others are asked, so the later verdict counts this
          // round alone.
          answersKnown_ = answersUnknown_ = 0;
          BroadcastMemberState();
        } else {
          Leave(kLeaveHostGone);
        }
      }
      // Starts the delay anew. One less than now, because another pass within the same millisecond
      // would otherwise find the two equal and take the host for present.
      lastHostSeen_ = now - 1;
    } else if (monitorStage_ == kAwaitingAnswers &&
               now > lastHostSeen_ + Seconds(GetConfiguration()->GetSessionStateTimeout())) {
      if (!members_.empty()) {
        if (IsHostHandOverEnabled()) {
          // The time for answers is up, so the counts gathered by OnHostAnswer are judged now.
          EndHostAnswerWait();
        } else {
          Leave(kLeaveHostGone);
        }
      }
      lastHostSeen_ = now - 1;
    }
    if (host_ && !internal_ && now > nextBroadcast_) {
      BroadcastMemberList();
      nextBroadcast_ = now + Seconds(GetConfiguration()->GetMemberCheckInterval());
    }
  }
  // Runs in every state, also while no session exists.
  RunPlatformTasks(now);
}

void TLWLD::SessionLightImpl::EndHostAnswerWait() {
  // Answers that named only members nobody here knows say the host is gone for good;
  // one answer naming a known member is enough to go on, and so is silence.
  if (answersUnknown_ != 0 && answersKnown_ == 0) {
    Leave(kLeaveHostGone);
  } else if (!FindHostMember()) {
    // OnHostAnswer has already marked the member named by the first known answer, so an election
    // normally follows silence: 0 known and 0 unknown answers.
    ElectNewHost();
  }
  answersKnown_ = answersUnknown_ = 0;
}

// ---- messages ----

void TLWLD::SessionLightImpl::DispatchMessages(SessionMemberLight* member) {
  if (!main_.IsValid()) return;
  TLIO::TLInputStream* stream = sockets_->GetInputStream(main_, member->handle, true, false);
  if (!stream) return;
  TLKR::TLAllocator* temp = TLGetTemporaryHeap();
  for (;;) {
    // The message stream reports the unread bytes of one whole message, so each turn of the loop
    // takes exactly one message.
    const tl_uint32 n = stream->GetRemaining();
    if (n == 0) break;
    void* bytes = TLAllocate(n, 8, temp);
    // The message has not been touched yet and stays in the stream for a later pass.
    if (!bytes) break;
    const tl_int32 got = stream->Read(bytes, static_cast<tl_int32>(n));
    if (got != static_cast<tl_int32>(n)) {
      TLDeallocateToHeap(bytes, temp);
      break;
    }
    // Handlers parse this bounded copy and not the stream, so a wrong length inside a message
    // cannot make them read into the next one.
    MessageInput message(bytes, n);
    if (CheckSessionHeader(&message)) {
      tl_uint8 kind = 0;
      if (ReadU8(&message, &kind)) {
        Dispatch(member, &message, kind);
      } else {
        DropMessage(0, member, "no kind");
      }
    } else {
      DropMessage(0, member, "bad frame header");
    }
    TLDeallocateToHeap(bytes, temp);
    // A handler may have ended the member's connection.
    if (member->stage == SessionMemberLight::kStageNone) break;
  }
  // Each way out of the loop has to come through here to give the stream reference back, so leave
  // the loop with break, not return.
  sockets_->ReleaseInputStreamReference(stream);
}

void TLWLD::SessionLightImpl::Dispatch(SessionMemberLight* sender, TLIO::TLInputStream* message, tl_uint8 kind) {
  // The first switch decides who may send a kind, the second handles it. A new kind that only the
  // host may send has to be entered in both.
  switch (kind) {
    case kMsgArbitrationRequest: case kMsgMemberList: case kMsgStart: case kMsgJoinable: case kMsgNotJoinable:
    case kMsgSessionState: case kMsgDeparture: case kMsgHandOver: case kMsgKick:
      if (!IsFromHost(sender)) {
        DropMessage(kind, sender, "host-only message from a member that is not the host");
        return;
      }
      break;
    case kMsgMemberState:
      if (!IsFromHost(sender)) {
        DropMessage(kind, sender, "member list from a member that is not the host");
        return;
      }
      break;
    default:
      break;
  }
  switch (kind) {
    case kMsgAskProperties:
      if (SendProperties(sender) == kNoStream) DropMessage(kind, sender, "no stream for the answer");
      return;
    case kMsgMemberState: OnMemberStateList(sender, message); return;
    case kMsgWhoIsHost: SendHostAnswer(sender); return;
    case kMsgProperties: ReadProperties(sender, message); return;
    // Handlers like this one only queue a task; the state changes when its step runs.
    case kMsgStart: RequestStart(true); return;
    case kMsgJoinable: RequestJoinable(true); return;
    case kMsgNotJoinable: RequestJoinable(false); return;
    case kMsgUnknownCount: OnUnknownMemberCount(sender, message); return;
    case kMsgHostAnswer: OnHostAnswer(sender, message); return;
    case kMsgDeparture: OnDepartureNotice(sender, message); return;
    case kMsgKick: OnKicked(sender, message); return;
    case kMsgArbitrationRequest: OnArbitrationRequest(sender, message); return;
    case kMsgMemberList: OnMemberList(sender, message); return;
    case kMsgArbitrationOk: OnArbitrationReply(sender, true); return;
    case kMsgArbitrationFailed: OnArbitrationReply(sender, false); return;
    case kMsgStartAck: OnStartAck(sender); return;
    case kMsgSessionState: OnSessionState(sender, message); return;
    case kMsgJoinRequest: OnJoinRequest(sender, message); return;
    case kMsgHandOver: OnHostHandOver(sender, message); return;
    case kMsgMigration: OnMigrationAnnounce(sender, message); return;
    case kMsgPlayerData: OnPlayerData(sender, message); return;
    default: DropMessage(kind, sender, "unknown kind"); return;
  }
}

TLWLD::SessionLightImpl::SendResult TLWLD::SessionLightImpl::SendToMember(SessionMemberLight* member,
                                                                          const void* bytes, tl_uint32 size) {
  // kNoStream means the member cannot be reached at all, kNotAccepted that a stream exists but
  // took nothing now. Loops over the members stop at the first and go on after the second.
  if (!member || !main_.IsValid()) return kNoStream;
  TLIO::TLOutputStream* stream = sockets_->GetOutputStream(main_, member->handle, true, false);
  if (!stream) return kNoStream;
  // Whole or nothing: a stream without room for all of it gets none of it.
  SendResult result = kNotAccepted;
  if (stream->GetWritableSize() >= size &&
      stream->Write(bytes, static_cast<tl_int32>(size)) == static_cast<tl_int32>(size)) {
    result = kSent;
  }
  // The reference goes back whether or not the message was taken.
  sockets_->ReleaseOutputStreamReference(stream);
  return result;
}

TLWLD::SessionLightImpl::SendResult TLWLD::SessionLightImpl::SendEmpty(SessionMemberLight* member, tl_uint8 kind) {
  MessageBuilder b(kCapacitySmall);
  if (!b.Begin(kind)) return kNotAccepted;
  return SendToMember(member, b.GetData(), b.GetSize());
}

void TLWLD::SessionLightImpl::BroadcastMemberList() {
  MessageBuilder b(kCapacityMemberState);
  tl_uint32 count = 0;
  // The count is written before the members, so this loop and the writing loop must use the same
  // test; a receiver reads exactly as many blocks as the count says.
  for (SessionMemberLight* m : members_) {
    if (m->stage == SessionMemberLight::kStageJoined) ++count;
  }
  if (count > kMessageListLimit) return;
  b.Begin(kMsgMemberState);
  b.U8(count);
  for (SessionMemberLight* m : members_) {
    if (m->stage == SessionMemberLight::kStageJoined && !m->handle.WriteForLightSession(&b, this)) return;
  }
  // Begin and U8 went unchecked above, because any failed write shows here. An incomplete list is
  // sent to nobody.
  if (!b.IsGood()) return;
  for (SessionMemberLight* m : members_) {
    if (m->stage != SessionMemberLight::kStageJoined || m->IsLocal()) continue;
    if (SendToMember(m, b.GetData(), b.GetSize()) == kNoStream) break;
  }
}

void TLWLD::SessionLightImpl::OnMemberStateList(SessionMemberLight* sender, TLIO::TLInputStream* message) {
  // The host's list is the reference, so the host does not compare itself with one.
  if (host_) return;
  tl_uint8 count = 0;
  if (!ReadU8(message, &count)) {
    DropMessage(kMsgMemberState, sender, "no count");
    return;
  }
  tl_uint32 unknown = 0;
  for (tl_uint32 i = 0; i < count; ++i) {
    TLWL::WLRefHandle h = ReadPlayerDataBlock(message);
    // Blocks follow each other without an index, so after an unreadable one the next cannot be
    // found and no answer is sent.
    if (!h.IsValid()) {
      DropMessage(kMsgMemberState, sender, "unreadable member");
      return;
    }
    if (!FindMember(h)) ++unknown;
  }
  MessageBuilder b(kCapacityList);
  b.Begin(kMsgUnknownCount);
  // The count read above fits one byte, so unknown stays within 255 too; the bound matters because
  // U8 drops the higher bits. A list of 4 members with one not known here is answered with 1.
  b.U8(unknown > 255 ? 255 : unknown);
  if (b.IsGood()) SendToMember(sender, b.GetData(), b.GetSize());
}

void TLWLD::SessionLightImpl::OnUnknownMemberCount(SessionMemberLight* sender, TLIO::TLInputStream* message) {
  tl_uint8 count = 0;
  if (!ReadU8(message, &count)) {
    DropMessage(kMsgUnknownCount, sender, "no count");
    return;
  }
  // Feeds the candidate choice in Update, which is made on the host only.
  if (host_) sender->unknownCount = count;
}

void TLWLD::SessionLightImpl::SendHostAnswer(SessionMemberLight* asker) {
  SessionMemberLight* hostMember = FindHostMember();
  // Without a known host there is no answer; the asker counts answers and treats silence as a case
  // of its own.
  if (!hostMember) return;
  MessageBuilder b(kCapacityOne);
  b.Begin(kMsgHostAnswer);
  if (!hostMember->handle.WriteForLightSession(&b, this) || !b.IsGood()) return;
  SendToMember(asker, b.GetData(), b.GetSize());
}

void TLWLD::SessionLightImpl::OnHostAnswer(SessionMemberLight* sender, TLIO::TLInputStream* message) {
  TLWL::WLRefHandle named = ReadPlayerDataBlock(message);
  if (!named.IsValid()) {
    DropMessage(kMsgHostAnswer, sender, "unreadable member");
    return;
  }
  // Checked after parsing, so an unreadable answer is traced even when nobody waits for one.
  if (monitorStage_ != kAwaitingAnswers) return;
  SessionMemberLight* known = FindMember(named);
  if (!known || known->stage == SessionMemberLight::kStageNone) {
    ++answersUnknown_;
    return;
  }
  ++answersKnown_;
  // The first known answer settles the host; later answers that name someone else are counted but
  // do not move the mark.
  if (!FindHostMember()) known->hostMark = true;
}

void TLWLD::SessionLightImpl::OnDepartureNotice(SessionMemberLight* sender, TLIO::TLInputStream* message) {
  TLWL::WLRefHandle gone = ReadPlayerDataBlock(message);
  if (!gone.IsValid()) {
    DropMessage(kMsgDeparture, sender, "unreadable member");
    return;
  }
  if (SessionMemberLight* m = FindMember(gone)) {
    // Tells Update that this departure is final, so the member is deleted when it drops out
    // instead of being set aside in pending_.
    m->departureMark = true;
    return;
  }
  for (tl_size i = 0; i < pending_.size(); ++i) {
    if (pending_[i]->handle.Equals(gone)) {
      DeleteOnHeap(pending_[i]);
      // The gap is filled from the end, which is fine for the index because the search stops here.
      pending_[i] = pending_.back();
      pending_.pop_back();
      return;
    }
  }
}

void TLWLD::SessionLightImpl::OnKicked(SessionMemberLight* sender, TLIO::TLInputStream* message) {
  tl_uint32 reason = 0;
  if (!ReadU32(message, &reason)) {
    DropMessage(kMsgKick, sender, "no reason");
    return;
  }
  Leave(reason);
  // Posted as soon as the leave is requested, so it can arrive before event 12, which reports the
  // finished leave. It is the one result an internal session also posts.
  if (reason == kLeaveKickedByHost) PostResult(30, true, 0);
}

void TLWLD::SessionLightImpl::ReadProperties(SessionMemberLight* sender, TLIO::TLInputStream* message) {
  TLWL::WLVector<TLWL::WLValue> values;
  // Reads into a local list, so an unreadable message leaves the session's properties as they
  // were.
  if (!ReadValueList(message, values)) {
    DropMessage(kMsgProperties, sender, "unreadable properties");
    return;
  }
  // Only the host's properties are the session's.
  if (!IsFromHost(sender)) {
    DropMessage(kMsgProperties, sender, "properties from a member that is not the host");
    return;
  }
  // Replaces the whole list: a property the host did not send is gone afterwards. That is why
  // SendProperties sends the full list.
  properties_.swap(values);
  // Clears the lowest bit, the wait for the properties, and keeps the other waits: 3 becomes 2.
  waitingBits_ &= ~1u;
}

TLWLD::SessionLightImpl::SendResult TLWLD::SessionLightImpl::SendProperties(SessionMemberLight* member) {
  MessageBuilder b(kCapacityList);
  b.Begin(kMsgProperties);
  if (!WriteValueList(&b, properties_) || !b.IsGood()) return kNotAccepted;
  return SendToMember(member, b.GetData(), b.GetSize());
}

// ---- peers ----

bool TLWLD::SessionLightImpl::AcceptPeer(const TLNW::TLSocketEvent& event) {
  // Called from the socket manager's update: the session lock may be held by another
  // thread, so this reads only words that change on the main thread.
  const tl_int32 state = state_;
  // Without a session, or while leaving one, nobody is let in.
  if (state == kIdle || state == kLeaving) return false;
  TLWL::WLRefHandle member = ResolvePeerMember(event);
  if (!member.IsValid()) return false;
  // The listener has the last word; without one, any peer that resolves to a member is accepted.
  if (listener_) return listener_->AcceptPeer(member, host_);
  return true;
}

void TLWLD::SessionLightImpl::QueuePeer(const TLWL::WLRefHandle& member, bool added) {
  // Takes peerLock_ and not lock_, so a caller does not have to wait while Update holds the
  // session. Update collects the entries on its next pass.
  TLScopedLock peer(peerLock_);
  if (TLWL::WLVectorAppend(added ? added_ : removed_, member)) peerChange_ = true;
}

// This and the callbacks below only pass on to the owning session, which removes the listener from
// the sockets before it goes away.
TLWL::WLRefHandle TLWLD::SessionLightImpl::SessionSocketListener::ResolveMember(const TLNW::TLSocketEvent& event) {
  return owner_->ResolvePeerMember(event);
}

void TLWLD::SessionLightImpl::SessionSocketListener::OnMemberConnected(const TLWL::WLRefHandle& member) {
  owner_->OnPeerConnected(member);
}

void TLWLD::SessionLightImpl::SessionSocketListener::OnMemberDisconnected(const TLWL::WLRefHandle& member,
                                                                          tl_uint16 port, const void* bytes,
                                                                          tl_uint32 count) {
  owner_->OnPeerDisconnected(member, port, bytes, count);
}

bool TLWLD::SessionLightImpl::SessionSocketListener::AcceptConnection(const TLNW::TLSocketEvent& event) {
  return owner_->AcceptPeer(event);
}

bool TLWLD::SessionLightImpl::SharesAPort() {
  // The session's own listener counts as one, so only a second one shows that the port is shared.
  if (main_.IsValid() && sockets_->CountListenersOf(main_.port) > 1) return true;
  for (const WLSocketDescriptor& d : extra_) {
    if (sockets_->CountListenersOf(d.port) > 1) return true;
  }
  return false;
}

bool TLWLD::SessionLightImpl::OpenSessionSockets() {
  if (main_.IsValid()) {
    if (!sockets_->OpenSocket(main_)) return false;
    sockets_->AddListener(main_, &socketListener_);
  }
  if (sockets_->OpenSockets(extra_)) {
    for (const WLSocketDescriptor& d : extra_) sockets_->AddListener(d, &socketListener_);
    return true;
  }
  // The extra sockets did not open, so what was done for the main socket is taken back, listener
  // first.
  sockets_->RemoveListenerEverywhere(&socketListener_);
  if (main_.IsValid()) sockets_->CloseSocket(main_);
  return false;
}

void TLWLD::SessionLightImpl::CloseSessionSockets() {
  // The listener goes first, so closing the sockets does not call back into this session.
  sockets_->RemoveListenerEverywhere(&socketListener_);
  if (main_.IsValid()) sockets_->CloseSocket(main_);
  sockets_->CloseSockets(extra_);
}

// ---- base steps ----

void TLWLD::SessionLightImpl::FailTask() {
  SessionTaskInfo* task = Front();
  waitingBits_ = 0;
  rememberedHost_ = 0;
  if (!task) return;
  // These tasks may fail with a session half set up, so they go on through the leave steps;
  // LeaveDone then reports their failure. The other kinds have nothing to take down and finish
  // here.
  if (task->kind == 7 || task->kind == 8 || task->kind == 9 || task->kind == 11) {
    SetStep(&SessionLightImpl::FailCleanupStep);
    return;
  }
  const tl_int32 kind = task->kind;
  FinishTask();
  PostResult(kind, false, 0);
}

// Ends the task at once, whatever its kind. AfterPlatformLeaveStep uses it because FailTask would
// send a failed create or join back into the cleanup it is already in.
void TLWLD::SessionLightImpl::AbortTask() {
  SessionTaskInfo* task = Front();
  waitingBits_ = 0;
  rememberedHost_ = 0;
  if (!task) return;
  const tl_int32 kind = task->kind;
  FinishTask();
  PostResult(kind, false, 0);
}

void TLWLD::SessionLightImpl::SearchJoinStep() {
  if (state_ != kIdle || IsTaskTimedOut()) {
    FailTask();
    return;
  }
  host_ = false;
  BeginSearchJoin();
}

void TLWLD::SessionLightImpl::LeaveStep() {
  if ((state_ != kInSession && state_ != kStarted) || IsTaskTimedOut()) {
    FailTask();
    return;
  }
  // Remembered before state_ is overwritten: a started session has to be ended before it can be
  // left.
  const bool started = state_ == kStarted;
  state_ = kLeaving;
  if (started) {
    EndBeforeLeave();
  } else {
    BeginLeave();
  }
}

void TLWLD::SessionLightImpl::JoinableStep() {
  if ((state_ != kInSession && state_ != kStarted) || IsTaskTimedOut()) {
    FailTask();
    return;
  }
  BeginModify();
}

void TLWLD::SessionLightImpl::StartStep() {
  if ((state_ != kInSession && state_ != kStarted) || IsTaskTimedOut()) {
    FailTask();
    return;
  }
  BeginStart();
}

void TLWLD::SessionLightImpl::EndStep() {
  if (state_ != kStarted || IsTaskTimedOut()) {
    FailTask();
    return;
  }
  BeginEnd();
}

void TLWLD::SessionLightImpl::FailCleanupStep() {
  SessionTaskInfo* task = Front();
  // The cleanup steps watch the same deadline, so a task that came here by timing out gets half a
  // timeout more. With a timeout of 10000 at time 50000 the new deadline is 55000.
  if (IsTaskTimedOut()) task->deadline = GetNow() + GetTaskTimeout() / 2;
  const bool started = state_ == kStarted;
  state_ = kLeaving;
  if (started) {
    EndBeforeLeave();
  } else {
    BeginLeave();
  }
}

void TLWLD::SessionLightImpl::AfterPlatformLeaveStep() {
  if (internal_) {
    SetStep(&SessionLightImpl::LeaveMembersStep);
  } else if (UnregisterVoice()) {
    SetStep(&SessionLightImpl::WaitReadyStep);
  } else {
    AbortTask();
  }
}

void TLWLD::SessionLightImpl::WaitReadyStep() {
  SessionTaskInfo* task = Front();
  // Asked again on each pass until the answer is yes; the deadline is handed along so that the
  // wait can end.
  if (!IsReadyForLeave(task->deadline)) return;
  if (IsTaskTimedOut()) task->deadline = GetNow() + GetTaskTimeout() / 2;
  SetStep(&SessionLightImpl::LeaveMembersStep);
}

void TLWLD::SessionLightImpl::LeaveMembersStep() {
  // Only queues the departures. The members go through their own steps, and Update takes them out
  // of the list one by one.
  for (SessionMemberLight* m : members_) m->StartLeave();
  SetStep(&SessionLightImpl::WaitMembersGoneStep);
}

void TLWLD::SessionLightImpl::WaitMembersGoneStep() {
  SessionTaskInfo* task = Front();
  if (!members_.empty() && !IsTaskTimedOut()) return;
  // Members that did not get out in time are deleted without a leave event, and the task gets half
  // a timeout for deleting the session itself.
  if (IsTaskTimedOut()) {
    DeleteAllMembers();
    task->deadline = GetNow() + GetTaskTimeout() / 2;
  }
  // Needed on the normal way too: members_ is empty by then, but pending_ may still hold members
  // set aside during creation.
  DeleteAllMembers();
  DeleteSession();
}

void TLWLD::SessionLightImpl::LeaveDone() {
  SessionTaskInfo* task = Front();
  state_ = kIdle;
  host_ = false;
  if (task) {
    const tl_int32 kind = task->kind;
    const tl_uint32 reason = task->reason;
    FinishTask();
    // Only a real leave succeeds here, with its reason as the value. Any other kind came through
    // FailCleanupStep, so its create or join is reported as failed.
    if (kind == 12) {
      PostResult(12, true, static_cast<tl_int32>(reason));
    } else {
      PostResult(kind, false, 0);
    }
  }
}

void TLWLD::SessionLightImpl::CreateDone(tl_int32 kind) {
  state_ = kInSession;
  // Starts the host watch as if the host had just been seen, so the new session gets the full
  // delay before anyone counts as missing.
  lastHostSeen_ = GetNow();
  monitorStage_ = kHostPresent;
  FinishTask();
  PostResult(kind, true, 0);
  // Makes up for the announcements that JoinedStep held back during creation, after the result
  // above.
  for (SessionMemberLight* m : members_) m->AnnounceJoined();
}

void TLWLD::SessionLightImpl::SucceedTask() {
  SessionTaskInfo* task = Front();
  if (!task) return;
  const tl_int32 kind = task->kind;
  FinishTask();
  PostResult(kind, true, 0);
}

void TLWLD::SessionLightImpl::StartDone() {
  SessionTaskInfo* task = Front();
  const tl_int32 kind = task ? task->kind : 0;
  FinishTask();
  state_ = kStarted;
  // A start ordered by the host has kind 0 and changes the state without an event.
  if (kind == 26) PostResult(26, true, 0);
}

void TLWLD::SessionLightImpl::KickDone() {
  SessionTaskInfo* task = Front();
  const tl_uint32 reason = task ? task->reason : 0;
  FinishTask();
  // A kick that Update decided on for a member out of step is internal business and is not
  // reported.
  if (reason != kLeaveSyncKick) PostResult(19, true, 0);
}

// Merges by key: with 1=5 and 2=7 stored, an update of 2=9 and 3=1 gives 1=5, 2=9, 3=1. Needs a
// task at the front of the queue.
void TLWLD::SessionLightImpl::MergeTaskProperties() {
  SessionTaskInfo* task = Front();
  for (const TLWL::WLValue& v : task->values) {
    bool replaced = false;
    for (TLWL::WLValue& p : properties_) {
      if (p.GetKey() == v.GetKey()) {
        p = v;
        replaced = true;
        break;
      }
    }
    if (!replaced) TLWL::WLVectorAppend(properties_, v);
  }
}

void TLWLD::SessionLightImpl::DistributeProperties() {
  if (main_.IsValid() && !internal_) {
    for (SessionMemberLight* m : members_) {
      if (m->IsLocal()) continue;
      const SendResult r = SendProperties(m);
      // Without a stream the round ends, but the task below still succeeds: the new properties
      // already hold here.
      if (r == kNoStream) break;
    }
  }
  SucceedTask();
}

// Frees the members of both lists at once, without leave steps or events. Do not call it from
// inside a loop over either list.
void TLWLD::SessionLightImpl::DeleteAllMembers() {
  for (SessionMemberLight* m : members_) DeleteOnHeap(m);
  members_.clear();
  for (SessionMemberLight* m : pending_) DeleteOnHeap(m);
  pending_.clear();
}
