/*
 * Queues session, matching and ranking operations and runs them one at a time in the order they
 * were queued. The Queue... functions pack their arguments into a RequestInfo and push a copy, and
 * ProcessRequests(), which has to be called repeatedly, starts or polls the request at the head. A
 * request that cannot start is reported as a failure event; one that starts stays at the head
 * until the objects it uses are no longer busy. AcquireRequestManager() must come first, because
 * g_queueOpen gates queuing, polling and queries alike. The requests are guarded by the manager's
 * lock_, and the manager lives as long as its reference count.
 */
#include "ApplicationLibrary/Wickerline2/source/matching/RequestManager.h"

#include "ApplicationLibrary/Wickerline2/source/session/SocketManager.h"

#include "ApplicationLibrary/Wickerline2/source/matching/EventManager.h"
#include "ApplicationLibrary/Wickerline2/source/ranking/WLRanking.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"

namespace {

// Set once a reference has been taken, cleared when the last one goes or the manager is destroyed.
// The free functions test it before they touch the singleton, so a closed queue answers without
// reaching for a manager.
std::atomic<bool> g_queueOpen{false};
// Records that the ranking side holds a manager reference, which lets DropRankingHold() release it
// once however often it is called.
std::atomic<bool> g_rankingHold{false};

enum RequestKind : tl_int32 {
  kHost = 0,
  kJoin = 1,
  kMatchAndJoin = 2,
  kLeave = 5,
  kSessionSearch = 6,
  kRemoveMember = 7,
  kRankingWrite = 17,
  kRankingReadMember = 18,
  kRankingReadRange = 19,
  kSessionQuery = 20,
  kServerList = 21,
  kServerEndpoints = 22,
  kServerRequest = 23,
  kLobbySearch = 24,
};

// These kinds carry a tag that their failure event must report. The test accepts 6 and 20 to 24,
// so the ranking kinds 17 to 19 fall outside it.
bool IsMatchingKind(tl_int32 kind) { return kind == kSessionSearch || (kind >= kSessionQuery && kind <= kLobbySearch); }

// The requests that run as the matching system's one worker operation.
bool IsWorkerKind(tl_int32 kind) { return kind == kSessionSearch || kind == kSessionQuery || kind == kLobbySearch; }

bool Queue(TLWLD::RequestInfo& request) {
  if (!g_queueOpen.load(std::memory_order_acquire)) return false;
  return TLWLD::GetRequestManager()->Push(request);
}

}  // namespace

// ---- request record ----

TLWLD::RequestInfo::RequestInfo() : boardName(TLWL::WLEmptyText()) {}

// The session pointer is copied as it stands, so the body must add a reference for this copy.
// Without it, the destructors of the two records would release one reference twice.
TLWLD::RequestInfo::RequestInfo(const RequestInfo& source)
    : kind(source.kind),
      started(source.started),
      busy(source.busy),
      matching(source.matching),
      target(source.target),
      session(source.session),
      sessions(source.sessions),
      valuesA(source.valuesA),
      valuesB(source.valuesB),
      handles(source.handles),
      numbers(source.numbers),
      flag(source.flag),
      count(source.count),
      secondValue(source.secondValue),
      ranking(source.ranking),
      boardName(source.boardName),
      listener(source.listener),
      listenerContext(source.listenerContext),
      valueA(source.valueA),
      valueB(source.valueB),
      firstNumber(source.firstNumber),
      secondNumber(source.secondNumber),
      server(source.server) {
  if (session) session->AddRef();
}

// SetSession() does the reference counting, so session must not be assigned directly like the
// other fields.
TLWLD::RequestInfo& TLWLD::RequestInfo::operator=(const RequestInfo& source) {
  if (this == &source) return *this;
  SetSession(source.session);
  kind = source.kind;
  started = source.started;
  busy = source.busy;
  matching = source.matching;
  target = source.target;
  sessions = source.sessions;
  valuesA = source.valuesA;
  valuesB = source.valuesB;
  handles = source.handles;
  numbers = source.numbers;
  flag = source.flag;
  count = source.count;
  secondValue = source.secondValue;
  ranking = source.ranking;
  boardName = source.boardName;
  listener = source.listener;
  listenerContext = source.listenerContext;
  valueA = source.valueA;
  valueB = source.valueB;
  firstNumber = source.firstNumber;
  secondNumber = source.secondNumber;
  server = source.server;
  return *this;
}

TLWLD::RequestInfo::~RequestInfo() { SetSession(nullptr); }

// Swaps the counted session and refreshes target from it. The new session gains its reference
// before the old one loses its own: setting the same session again takes a count of 1 to 2 and
// back to 1, where the reverse order would reach 0 and destroy it.
void TLWLD::RequestInfo::SetSession(Session* object) {
  if (object) object->AddRef();
  Session* old = session;
  session = object;
  target = object ? object->GetTarget() : nullptr;
  // A session whose holders all closed while the request waited ends with it.
  if (old && old->Release() == 0) {
    TLKR::TLAllocator* heap = GetMiddlewareHeap();
    // The cast to void* yields the start of the complete object, which can differ from the Session
    // pointer. It relies on the live object's type, so it has to happen before the destructor
    // call.
    void* block = dynamic_cast<void*>(old);
    old->~Session();
    TLDeallocateToHeap(block, heap);
  }
}

// ---- queue ----

TLWLD::RequestManager::RequestManager() {}

namespace {

// A write's listener owns its context from the moment the write was queued: a write that
// is dropped without being sent gives the context back through a fill with no scores.
void ReturnWriteContext(TLWLD::RequestInfo& request) {
  // Acts on a write that has not started and still has its listener. Once a write has started, the
  // context is no longer this queue's to return.
  if (request.kind != kRankingWrite || request.started || !request.listener) return;
  TLWL::WLRankingListener* listener = request.listener;
  // Clearing the listener first makes a second call for the same record do nothing, so the context
  // is given back once.
  request.listener = nullptr;
  listener->FillScores(request.boardName, request.listenerContext, TLWL::WLVector<TLWL::WLScoreOutput*>());
  request.listenerContext = nullptr;
}

}  // namespace

// Closes the queue before taking the lock, then returns the contexts of writes still waiting. The
// listeners are called while lock_ is held.
TLWLD::RequestManager::~RequestManager() {
  g_queueOpen.store(false, std::memory_order_release);
  TLScopedLock lock(lock_);
  for (RequestInfo& request : requests_) ReturnWriteContext(request);
  requests_.clear();
}

// Maps a request kind to the event kind posted when it fails to start, for example 20 to 35. The
// numbers follow no formula: member reads (18) give 23 while range reads (19) give 22. A new kind
// needs an entry here as well as a case in Execute().
tl_int32 TLWLD::RequestManager::GetFailureEventKind(tl_int32 kind) {
  switch (kind) {
    case kHost: return 7;
    case kJoin: return 8;
    case kMatchAndJoin: return 9;
    case kLeave: return 12;
    case kSessionSearch: return 16;
    case kRemoveMember: return 19;
    case kRankingWrite: return 21;
    case kRankingReadMember: return 23;
    case kRankingReadRange: return 22;
    case kSessionQuery: return 35;
    case kServerList: return 40;
    case kServerEndpoints: return 41;
    case kServerRequest: return 42;
    case kLobbySearch: return 45;
    default: return 0;
  }
}

bool TLWLD::RequestManager::Push(const RequestInfo& request) {
  TLScopedLock lock(lock_);
  return TLWL::WLVectorAppend(requests_, request);
}

// Starts a request that is not busy, then works out busy afresh. When called again for a busy
// request it skips the start and just polls, so an operation in progress is not issued twice. The
// caller holds lock_.
void TLWLD::RequestManager::Execute(RequestInfo& request) {
  if (!request.busy) {
    bool started = false;
    bool attempted = true;
    switch (request.kind) {
      // The session target's calls report success as 0, while the matching and ranking calls below
      // return true. A null target counts as a failed start and leads to a failure event.
      case kHost: started = request.target && request.target->Host(request.valuesA) == 0; break;
      case kJoin:
        started = request.target && !request.sessions.empty() && request.target->Join(request.sessions[0]) == 0;
        break;
      case kMatchAndJoin:
        started = request.target && request.target->MatchAndJoin(request.valuesB, request.valuesA) == 0;
        break;
      case kLeave: started = request.target && request.target->Leave(request.flag) == 0; break;
      case kRemoveMember:
        if (request.handles.empty()) {
          attempted = false;  // nothing to remove: no operation, no event
        } else {
          started = request.target && request.target->RemoveMembers(request.handles) == 0;
        }
        break;
      case kSessionSearch:
        started = request.matching &&
                  request.matching->SearchSessions(request.valuesB, request.valuesA, request.count, request.GetTag(),
                                                                  request.server);
        break;
      case kServerRequest:
        started = request.matching &&
                  request.matching->ServerRequest(request.GetTag(), request.server, request.secondValue,
                                                                 request.count);
        break;
      case kSessionQuery:
        started = request.matching && request.matching->QuerySessions(request.sessions, request.GetTag());
        break;
      case kServerList:
        started = request.matching && request.matching->RequestServerList(request.firstNumber, request.GetTag());
        break;
      case kServerEndpoints:
        started = request.matching && request.matching->RequestServerEndpoints(request.secondNumber, request.GetTag());
        break;
      case kLobbySearch:
        started = request.matching && request.matching->SearchLobbies(request.valuesB, request.count, request.GetTag());
        break;
      case kRankingWrite:
      case kRankingReadMember:
      case kRankingReadRange:
        if (request.ranking) {
          // Turns off any abort setting left from earlier ranking work before this request starts.
          request.ranking->SetAbort(false);
          if (request.kind == kRankingWrite) {
            started = request.ranking->Write(request.boardName, request.handles, request.numbers, request.listener,
                                             request.listenerContext);
          } else if (request.kind == kRankingReadMember) {
            started = request.ranking->ReadMember(request.boardName, request.handles, request.numbers);
          } else {
            started = request.ranking->ReadRange(request.boardName, request.valueB);
          }
        }
        break;
      // An unknown kind posts no event, so the 0 from GetFailureEventKind() is never sent from
      // here.
      default: attempted = false; break;
    }
    // Must be stored before ReturnWriteContext(), which reads it to tell a failed write from one
    // that was sent.
    request.started = started;
    ReturnWriteContext(request);
    if (attempted && !started) {
      // A failed lobby search with tag 7 posts event 45 carrying 7 in both value fields; a failed
      // join posts event 8 with 0 in both.
      bool matchingKind = IsMatchingKind(request.kind);
      tl_uint32 tag = matchingKind ? request.GetTag() : 0;
      GetEventManager()->Post(TLWL::WLEvent(GetFailureEventKind(request.kind), false,
                                            static_cast<tl_int32>(tag), tag));
    }
  }
  // Busy reflects the state of the objects used, not of this request alone: a request that failed
  // to start still stays at the head while its target has another operation pending. A request
  // with none of the three pointers finishes at once.
  request.busy = (request.matching && request.matching->IsBusy()) ||
                 (request.target && request.target->HasPendingOperation()) ||
                 (request.ranking && request.ranking->IsBusy());
}

// Advances the queue by one step per call. Later requests wait until the head is finished, even if
// they use other objects.
void TLWLD::RequestManager::ProcessHead() {
  TLScopedLock lock(lock_);
  if (requests_.empty()) return;
  // A search or measurement waits at the head while the previous one still runs: started
  // now it would be refused and reported as failed.
  RequestInfo& head = requests_.front();
  // A head that is already busy must pass this test, since its own operation may be the one
  // running and Execute() has to poll it. Server kinds 21 to 23 do not wait here.
  if (!head.busy && IsWorkerKind(head.kind) && head.matching && head.matching->IsOperationRunning()) return;
  Execute(requests_.front());
  // A request that ends or fails within this call is removed now, and the next one gets its turn
  // on the next call.
  if (!requests_.front().busy) requests_.erase(requests_.begin());
}

void TLWLD::RequestManager::RemoveFinished() {
  TLScopedLock lock(lock_);
  // Going from the back keeps the indexes still to be visited valid after an erase. The test
  // compares before it decrements, so the unsigned index ends the loop at 0 and an empty queue is
  // skipped.
  for (tl_size i = requests_.size(); i-- > 0;) {
    if (!requests_[i].busy) requests_.erase(requests_.begin() + static_cast<std::ptrdiff_t>(i));
  }
}

// Counts the request in progress at the head as well as those waiting.
bool TLWLD::RequestManager::HasRequestOfKind(tl_int32 kind) {
  TLScopedLock lock(lock_);
  for (const RequestInfo& request : requests_) {
    if (request.kind == kind) return true;
  }
  return false;
}

bool TLWLD::RequestManager::IsEmpty() {
  TLScopedLock lock(lock_);
  return requests_.empty();
}

tl_size TLWLD::RequestManager::GetRequestCount() {
  TLScopedLock lock(lock_);
  return requests_.size();
}

// ---- holders ----

TLWLD::RequestManager* TLWLD::GetRequestManager() { return Singleton<RequestManager>::Get(); }

// Takes the reference before opening the queue, so callers that see it open find a manager already
// held. Each call needs a matching ReleaseRequestManager().
void TLWLD::AcquireRequestManager() {
  GetRequestManager()->AddRef();
  g_queueOpen.store(true, std::memory_order_release);
}

// Does nothing when the queue is closed. The last release destroys the manager, and requests still
// waiting are dropped with it.
void TLWLD::ReleaseRequestManager() {
  if (!g_queueOpen.load(std::memory_order_acquire)) return;
  if (GetRequestManager()->Release() == 0) {
    Singleton<RequestManager>::Destroy();
    g_queueOpen.store(false, std::memory_order_release);
  }
}

bool TLWLD::IsRequestQueueOpen() { return g_queueOpen.load(std::memory_order_acquire); }

void TLWLD::TakeRankingHold() {
  AcquireRequestManager();
  g_rankingHold.store(true, std::memory_order_release);
}

void TLWLD::DropRankingHold() {
  // The atomic exchange lets one caller see true, so two drops at the same moment release one
  // reference between them.
  if (g_rankingHold.exchange(false, std::memory_order_acq_rel)) ReleaseRequestManager();
}

bool TLWLD::IsRankingHoldActive() { return g_rankingHold.load(std::memory_order_acquire); }

void TLWLD::UpdateRanking(RankingManager* ranking) {
  if (ranking && g_rankingHold.load(std::memory_order_acquire)) ranking->Update();
}

bool TLWLD::IsRequestKindQueued(tl_int32 kind) {
  if (!g_queueOpen.load(std::memory_order_acquire)) return false;
  return GetRequestManager()->HasRequestOfKind(kind);
}

bool TLWLD::IsRequestQueueEmpty() {
  // A closed queue counts as empty, so code waiting for the queue to drain does not wait on a
  // manager that is gone.
  if (!g_queueOpen.load(std::memory_order_acquire)) return true;
  return GetRequestManager()->IsEmpty();
}

void TLWLD::ProcessRequests() {
  if (g_queueOpen.load(std::memory_order_acquire)) GetRequestManager()->ProcessHead();
}

// ---- builders ----

namespace {

// The returned record holds its own session reference, which keeps the session alive while the
// request waits.
TLWLD::RequestInfo SessionRequest(tl_int32 kind, TLWLD::Session* session) {
  TLWLD::RequestInfo request;
  request.kind = kind;
  request.SetSession(session);
  return request;
}

TLWLD::RequestInfo MatchingRequest(tl_int32 kind, TLWLD::MatchingSystem* matching, tl_uint32 tag) {
  TLWLD::RequestInfo request;
  request.kind = kind;
  request.matching = matching;
  // The tag sits in the upper 32 bits and Execute() reads it back through GetTag(). Tag 5 is
  // stored as 21474836480. The cast must come before the shift, as shifting a 32-bit value by 32
  // is undefined.
  request.valueA = static_cast<tl_uint64>(tag) << 32;
  return request;
}

}  // namespace

bool TLWLD::QueueHost(Session* session, const TLWL::WLVector<TLWL::WLValue>& attributes) {
  // Checking here avoids copying the arguments for a closed queue. Queue() checks again, because
  // the queue can close in between. True means the request was queued, not that the operation
  // succeeded.
  if (!IsRequestQueueOpen()) return false;
  RequestInfo request = SessionRequest(kHost, session);
  request.valuesA = attributes;
  return Queue(request);
}

bool TLWLD::QueueJoin(Session* session, const TLWL::WLSessionInfo& info) {
  if (!IsRequestQueueOpen()) return false;
  RequestInfo request = SessionRequest(kJoin, session);
  // Execute() joins sessions[0], so a join carries exactly one entry.
  request.sessions.push_back(info);
  return Queue(request);
}

bool TLWLD::QueueMatchAndJoin(Session* session, const TLWL::WLVector<TLWL::WLValue>& criteria,
                              const TLWL::WLVector<TLWL::WLValue>& keys) {
  if (!IsRequestQueueOpen()) return false;
  RequestInfo request = SessionRequest(kMatchAndJoin, session);
  // Criteria go in valuesB and keys in valuesA, matching the order in which Execute() passes them
  // on.
  request.valuesB = criteria;
  request.valuesA = keys;
  return Queue(request);
}

bool TLWLD::QueueLeave(Session* session) {
  if (!IsRequestQueueOpen()) return false;
  RequestInfo request = SessionRequest(kLeave, session);
  request.flag = 0;
  return Queue(request);
}

bool TLWLD::QueueRemoveMember(Session* session, const TLWL::WLVector<TLWL::WLRefHandle>& members) {
  if (!IsRequestQueueOpen()) return false;
  RequestInfo request = SessionRequest(kRemoveMember, session);
  // An empty list is accepted and returns true, but the request is later dropped with no operation
  // and no event.
  request.handles = members;
  return Queue(request);
}

bool TLWLD::QueueSessionSearch(MatchingSystem* matching, const TLWL::WLServerEndpoint& server,
                               const TLWL::WLVector<TLWL::WLValue>& criteria,
                               const TLWL::WLVector<TLWL::WLValue>& values, tl_int32 count, tl_uint32 tag) {
  if (!IsRequestQueueOpen()) return false;
  RequestInfo request = MatchingRequest(kSessionSearch, matching, tag);
  request.server = server;
  request.valuesB = criteria;
  request.valuesA = values;
  request.count = count;
  return Queue(request);
}

bool TLWLD::QueueServerRequest(MatchingSystem* matching, const TLWL::WLServerEndpoint& server, tl_int32 first,
                               tl_int32 second, tl_uint32 tag) {
  if (!IsRequestQueueOpen()) return false;
  RequestInfo request = MatchingRequest(kServerRequest, matching, tag);
  request.server = server;
  // The first value travels in secondValue and the second in count; Execute() hands them over in
  // that same order.
  request.secondValue = first;
  request.count = second;
  return Queue(request);
}

bool TLWLD::QueueSessionQuery(MatchingSystem* matching, const TLWL::WLVector<TLWL::WLSessionInfo>& sessions,
                              tl_uint32 tag) {
  if (!IsRequestQueueOpen()) return false;
  RequestInfo request = MatchingRequest(kSessionQuery, matching, tag);
  request.sessions = sessions;
  return Queue(request);
}

bool TLWLD::QueueServerList(MatchingSystem* matching, tl_int32 count, tl_uint32 tag) {
  if (!IsRequestQueueOpen()) return false;
  RequestInfo request = MatchingRequest(kServerList, matching, tag);
  request.firstNumber = count;
  return Queue(request);
}

bool TLWLD::QueueServerEndpoints(MatchingSystem* matching, tl_int32 server, tl_uint32 tag) {
  if (!IsRequestQueueOpen()) return false;
  RequestInfo request = MatchingRequest(kServerEndpoints, matching, tag);
  request.secondNumber = server;
  return Queue(request);
}

bool TLWLD::QueueLobbySearch(MatchingSystem* matching, const TLWL::WLVector<TLWL::WLValue>& values, tl_int32 count,
                             tl_uint32 tag) {
  if (!IsRequestQueueOpen()) return false;
  RequestInfo request = MatchingRequest(kLobbySearch, matching, tag);
  // Lobby search values go in valuesB, the field Execute() reads for this kind, although session
  // searches keep their values in valuesA.
  request.valuesB = values;
  request.count = count;
  return Queue(request);
}

// On true the queue takes charge of returning the context if the write is never sent. On false the
// listener has not been called and the context remains with the caller.
bool TLWLD::QueueRankingWrite(RankingManager* ranking, const TLString& board, const TLWL::WLRefHandle& target,
                              tl_int32 targetValue, TLWL::WLRankingListener* listener, void* context) {
  if (!IsRequestQueueOpen()) return false;
  RequestInfo request;
  request.kind = kRankingWrite;
  request.ranking = ranking;
  request.boardName = board;
  request.handles.push_back(target);
  request.numbers.push_back(targetValue);
  request.listener = listener;
  request.listenerContext = context;
  return Queue(request);
}

bool TLWLD::QueueRankingReadMember(RankingManager* ranking, const TLString& board, const TLWL::WLRefHandle& target,
                                   tl_int32 targetValue) {
  if (!IsRequestQueueOpen()) return false;
  RequestInfo request;
  request.kind = kRankingReadMember;
  request.ranking = ranking;
  request.boardName = board;
  request.handles.push_back(target);
  request.numbers.push_back(targetValue);
  return Queue(request);
}

bool TLWLD::QueueRankingReadRange(RankingManager* ranking, const TLString& board, tl_uint32 firstRank,
                                  tl_uint32 lastRank) {
  if (!IsRequestQueueOpen()) return false;
  RequestInfo request;
  request.kind = kRankingReadRange;
  request.ranking = ranking;
  request.boardName = board;
  // Packs the first rank into the low 32 bits and the last into the high 32 bits. Ranks 1 to 10
  // become 42949672961, which is 10 * 4294967296 + 1.
  request.valueB = static_cast<tl_uint64>(firstRank) | (static_cast<tl_uint64>(lastRank) << 32);
  return Queue(request);
}

// Replaces each descriptor's port with a small number that stays the same for that port across
// calls. If nextPort_ is 20, ports 5000, 5001, 5000 become 20, 30, 20 and nextPort_ ends at 40.
// The ports are overwritten in place, so passing the same descriptors again would map the new
// numbers instead.
bool TLWLD::MatchingSystem::AssignPorts(TLWL::WLVector<WLSocketDescriptor>& descriptions) {
  for (WLSocketDescriptor& d : descriptions) {
    // At 1000 the loop stops: this descriptor and those after it keep their ports, even ones
    // already in the map, and the result is still true.
    if (nextPort_ >= 1000) break;
    tl_uint16 number = 0;
    for (const auto& pair : portMap_) {
      if (pair.first == d.port) number = pair.second;
    }
    // Zero means the port is not in the map yet, so 0 cannot serve as an assigned number.
    if (number == 0) {
      // If the append fails, nextPort_ has not moved, but descriptors handled earlier in this call
      // already have their new numbers.
      if (!TLWL::WLVectorAppend(portMap_, std::make_pair(d.port, nextPort_))) return false;
      number = nextPort_;
      nextPort_ = static_cast<tl_uint16>(nextPort_ + 10);
    }
    d.port = number;
  }
  return true;
}
