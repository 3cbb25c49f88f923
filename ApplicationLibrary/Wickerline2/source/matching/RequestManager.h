// The middleware's request queue. Operations that take time on the platform are queued as
// requests; "Wickerline Main" examines the head once per cycle: it starts the request's
// operation on its target, keeps the request while a target reports itself busy and
// removes it when they are idle. An operation that cannot be started posts at once the
// event it would have posted on completion, with result false.
//
// The queue is open while it has holders: the main thread and the ranking hold.
#pragma once

#include "ApplicationLibrary/Wickerline2/source/WLSession.h"

class TLSystemProperties;

namespace TLWL {
class WLRankingListener;
}

namespace TLWLD {

struct WLSocketDescriptor;

// The operations of a session's implementation that requests start: each answers 0 when
// started and an error code otherwise.
class SessionTarget {
 public:
  virtual ~SessionTarget() {}
  virtual tl_int32 Host(const TLWL::WLVector<TLWL::WLValue>& attributes) = 0;
  virtual tl_int32 Join(const TLWL::WLSessionInfo& info) = 0;
  virtual tl_int32 MatchAndJoin(const TLWL::WLVector<TLWL::WLValue>& criteria,
                                const TLWL::WLVector<TLWL::WLValue>& keys) = 0;
  virtual tl_int32 Leave(tl_uint8 reason) = 0;
  virtual tl_int32 RemoveMembers(const TLWL::WLVector<TLWL::WLRefHandle>& members) = 0;
  virtual bool HasPendingOperation() = 0;
};

// The matching system: the operations that requests start (true when started) and what
// the session manager asks of it. The lifetime operations answer neutrally by default.
class MatchingSystem {
 public:
  virtual ~MatchingSystem() {}
  virtual bool Start() { return true; }
  virtual void Update() {}
  virtual void Shutdown() {}
  // Re-reads the local player (strict 1 after a profile-settings notice); true when the
  // sign-in state changed.
  virtual bool RefreshSignIn(tl_int32 strict) {
    (void)strict;
    return false;
  }
  // A new light session with one reference for the caller, or null. Each form answers
  // this, the yes/no query and the state query itself (the session manager passes them on).
  virtual SessionLight* CreateLightSession() = 0;
  virtual bool QueryMatching(tl_int32 value) = 0;
  // The result of the system's last operation (0 while none failed).
  virtual tl_int32 GetMatchingState() = 0;
  // The engine protocol of a middleware socket kind (4096 stream, 4097 datagram, 8192
  // voice/data); 0 when the system has no transport for the kind.
  virtual tl_uint32 TranslateSocketKind(tl_int32 kind) {
    (void)kind;
    return 4097;
  }
  virtual bool IsBusy() = 0;
  // Whether an operation of the system's own worker (a search, a measurement) still runs:
  // the request queue starts the next such request only once it has ended.
  virtual bool IsOperationRunning() { return false; }
  // The session search and the server request go to the server of the endpoint (three
  // zero words: none chosen).
  virtual bool SearchSessions(const TLWL::WLVector<TLWL::WLValue>& criteria,
                              const TLWL::WLVector<TLWL::WLValue>& values, tl_int32 count, tl_uint32 tag,
                              const TLWL::WLServerEndpoint& server) = 0;
  virtual bool ServerRequest(tl_uint32 tag, const TLWL::WLServerEndpoint& server, tl_int32 first,
                             tl_int32 second) = 0;
  virtual bool QuerySessions(const TLWL::WLVector<TLWL::WLSessionInfo>& sessions, tl_uint32 tag) = 0;
  virtual bool RequestServerList(tl_int32 count, tl_uint32 tag) = 0;
  virtual bool RequestServerEndpoints(tl_int32 server, tl_uint32 tag) = 0;
  virtual bool SearchLobbies(const TLWL::WLVector<TLWL::WLValue>& values, tl_int32 count, tl_uint32 tag) = 0;

  // Numbers the ports of the descriptions: a port seen before gets the number it got then,
  // a new one the next number (10, 20, ... below 1000); once the next number is 1000 no
  // description changes any more. False when a new pair could not be stored.
  bool AssignPorts(TLWL::WLVector<WLSocketDescriptor>& descriptions);

 private:
  TLWL::WLVector<std::pair<tl_uint16, tl_uint16>> portMap_;
  tl_uint16 nextPort_ = 10;
};

// The ranking manager's operations that requests start: true when started.
class RankingManager {
 public:
  virtual ~RankingManager() {}
  virtual bool IsBusy() = 0;
  virtual void SetAbort(bool abort) = 0;
  virtual void Update() = 0;
  // Replaces the board definitions by a copy of the game's.
  virtual void SetBoardProperties(const TLSystemProperties& properties) = 0;
  // The listener fills the scores of the players with the context before they are sent.
  virtual bool Write(const TLString& board, const TLWL::WLVector<TLWL::WLRefHandle>& handles,
                     const TLWL::WLVector<tl_int32>& numbers, TLWL::WLRankingListener* listener,
                     void* context) = 0;
  virtual bool ReadMember(const TLString& board, const TLWL::WLVector<TLWL::WLRefHandle>& handles,
                          const TLWL::WLVector<tl_int32>& numbers) = 0;
  virtual bool ReadRange(const TLString& board, tl_uint64 ranks) = 0;
};

// One queued request. Copying adds a reference to the session object.
struct RequestInfo {
  RequestInfo();
  RequestInfo(const RequestInfo& source);
  RequestInfo& operator=(const RequestInfo& source);
  ~RequestInfo();
  void SetSession(Session* object);
  tl_uint32 GetTag() const { return static_cast<tl_uint32>(valueA >> 32); }

  tl_int32 kind = -1;
  bool started = false;
  bool busy = false;
  MatchingSystem* matching = nullptr;
  SessionTarget* target = nullptr;
  Session* session = nullptr;  // one reference held
  TLWL::WLVector<TLWL::WLSessionInfo> sessions;
  TLWL::WLVector<TLWL::WLValue> valuesA;
  TLWL::WLVector<TLWL::WLValue> valuesB;
  TLWL::WLVector<TLWL::WLRefHandle> handles;
  TLWL::WLVector<tl_int32> numbers;
  tl_uint8 flag = 0;
  tl_int32 count = 25;
  tl_int32 secondValue = 0;
  RankingManager* ranking = nullptr;
  TLString boardName;
  // A ranking write's listener and its context (pointers do not fit the halves of value A).
  TLWL::WLRankingListener* listener = nullptr;
  void* listenerContext = nullptr;
  tl_uint64 valueA = 0;  // its high half is the tag
  tl_uint64 valueB = 0;
  tl_int32 firstNumber = 0;
  tl_int32 secondNumber = 0;
  TLWL::WLServerEndpoint server;
};

class RequestManager : public ReferenceCounter {
 public:
  RequestManager();
  ~RequestManager() override;

  // Appends a copy; false when the list could not grow.
  bool Push(const RequestInfo& request);
  // One cycle: executes the head and removes it when no target is busy.
  void ProcessHead();
  void RemoveFinished();
  bool HasRequestOfKind(tl_int32 kind);
  bool IsEmpty();
  tl_size GetRequestCount();

  // The failure event of a request kind (0 for kinds this queue does not build).
  static tl_int32 GetFailureEventKind(tl_int32 kind);

 private:
  void Execute(RequestInfo& request);

  TLWL::WLVector<RequestInfo> requests_;
  LightMutex lock_;
};

RequestManager* GetRequestManager();
// Adds a holder and opens the queue.
void AcquireRequestManager();
// Drops a holder; the last one destroys the queue (and every request in it) and closes it.
void ReleaseRequestManager();
bool IsRequestQueueOpen();
void TakeRankingHold();
void DropRankingHold();
bool IsRankingHoldActive();
// Runs the ranking manager's update while the ranking hold is active.
void UpdateRanking(RankingManager* ranking);
bool IsRequestKindQueued(tl_int32 kind);
bool IsRequestQueueEmpty();
// The main thread's cycle: the head request while the queue is open.
void ProcessRequests();

// Request builders: false at once when the queue is closed, otherwise whether the
// request was queued.
bool QueueHost(Session* session, const TLWL::WLVector<TLWL::WLValue>& attributes);
bool QueueJoin(Session* session, const TLWL::WLSessionInfo& info);
bool QueueMatchAndJoin(Session* session, const TLWL::WLVector<TLWL::WLValue>& criteria,
                       const TLWL::WLVector<TLWL::WLValue>& keys);
bool QueueLeave(Session* session);
bool QueueRemoveMember(Session* session, const TLWL::WLVector<TLWL::WLRefHandle>& members);
bool QueueSessionSearch(MatchingSystem* matching, const TLWL::WLServerEndpoint& server,
                        const TLWL::WLVector<TLWL::WLValue>& criteria, const TLWL::WLVector<TLWL::WLValue>& values,
                        tl_int32 count, tl_uint32 tag);
bool QueueServerRequest(MatchingSystem* matching, const TLWL::WLServerEndpoint& server, tl_int32 first,
                        tl_int32 second, tl_uint32 tag);
bool QueueSessionQuery(MatchingSystem* matching, const TLWL::WLVector<TLWL::WLSessionInfo>& sessions, tl_uint32 tag);
bool QueueServerList(MatchingSystem* matching, tl_int32 count, tl_uint32 tag);
bool QueueServerEndpoints(MatchingSystem* matching, tl_int32 server, tl_uint32 tag);
bool QueueLobbySearch(MatchingSystem* matching, const TLWL::WLVector<TLWL::WLValue>& values, tl_int32 count,
                      tl_uint32 tag);
bool QueueRankingWrite(RankingManager* ranking, const TLString& board, const TLWL::WLRefHandle& target,
                       tl_int32 targetValue, TLWL::WLRankingListener* listener, void* context);
bool QueueRankingReadMember(RankingManager* ranking, const TLString& board, const TLWL::WLRefHandle& target,
                            tl_int32 targetValue);
bool QueueRankingReadRange(RankingManager* ranking, const TLString& board, tl_uint32 firstRank, tl_uint32 lastRank);

}  // namespace TLWLD
