/*
 * Runs the middleware's main thread and owns what it drives: the matching system, the peer-to-peer
 * system, the ranking manager and the repository of sessions. Searches and server requests from
 * the game are only queued, and the thread's Update starts them and then updates the systems and
 * sessions. The manager's lock guards the pointers to the systems, while the repository has its
 * own lock for the session list. Sessions are reference counted, and a list copied from the
 * repository holds references that must be released. Starting opens the queue before the thread
 * runs; stopping drains it while the thread still runs, then takes everything down.
 */
#include "ApplicationLibrary/Wickerline2/source/matching/SessionManager.h"

#include <atomic>

#include "ApplicationLibrary/Wickerline2/source/matching/EventManager.h"
#include "ApplicationLibrary/Wickerline2/source/playerdata/PlayerDataBlocks.h"
#include "ApplicationLibrary/Wickerline2/source/playerdata/PlayerDataManager.h"
#include "ApplicationLibrary/Wickerline2/source/ranking/Xbox360LiveRankingManager.h"
#include "ApplicationLibrary/Wickerline2/source/session/SocketManager.h"
#include "ApplicationLibrary/Wickerline2/source/session/VoiceChat.h"
#include "ApplicationLibrary/Wickerline2/source/matching/xbox360/Xbox360LiveMatchingSystem.h"
#include "ApplicationLibrary/Wickerline2/source/matching/xbox360/Xbox360SystemLinkMatchingSystem.h"
#include "ApplicationLibrary/Wickerline2/source/session/Xbox360LiveP2PSystem.h"
#include "ApplicationLibrary/Wickerline2/source/surveillance/Surveillance.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/System/TLPanic.h"
#include "ClassLibrary/Core/System/TLTrace.h"

namespace {

// Set before anything else is started, so that a failed start can be undone through
// StopMainThread, which does nothing while this is false.
std::atomic<bool> g_mainStarted{false};
// In milliseconds and for each wait separately: a stop that runs into the limit in both of its
// waits sleeps for 60 seconds in all.
std::atomic<tl_uint64> g_stopWaitLimit{30000};
constexpr tl_int32 kStopPollMicroseconds = 100000;

// The factories are read when a system is created, so replacing one does not affect systems that
// already exist. Passing null to a setter brings the default back.
std::atomic<TLWLD::MatchingSystemFactory> g_matchingFactory{&TLWLD::CreateLiveMatchingSystem};
std::atomic<TLWLD::P2PSystemFactory> g_p2pFactory{&TLWLD::CreateLiveP2PSystem};
std::atomic<TLWLD::RankingManagerFactory> g_rankingFactory{&TLWLD::CreateLiveRankingManager};

// Takes the pointer by reference and clears it, so a second call on the same member does nothing.
template <class T>
void DeleteOnHeap(T*& object) {
  if (!object) return;
  TLDelete(object);
  object = nullptr;
}

// Polls the condition every 100 ms until it holds; false (traced) after the stop wait limit.
template <class Condition>
bool WaitUntil(Condition condition, const char* what) {
  // Only the sleeps are counted, not the time the condition takes. With the default limit the
  // condition is tested 301 times around 300 sleeps; with a limit of 0 it is tested once and
  // nothing sleeps.
  const tl_uint64 limit = g_stopWaitLimit.load();
  tl_uint64 waited = 0;
  while (!condition()) {
    if (waited >= limit) {
      TLTraceUnchecked("Wickerline2: stopping the main thread without waiting longer for %s.\n", what);
      return false;
    }
    TLSleepMicroseconds(kStopPollMicroseconds);
    waited += kStopPollMicroseconds / 1000;
  }
  return true;
}

}  // namespace

TLWLD::MatchingSystem* TLWLD::CreateLiveMatchingSystem() {
  return new (alignof(Xbox360LiveMatchingSystem), GetMiddlewareHeap()) Xbox360LiveMatchingSystem();
}

TLWLD::MatchingSystem* TLWLD::CreateSystemLinkMatchingSystem() {
  return new (alignof(Xbox360SystemLinkMatchingSystem), GetMiddlewareHeap()) Xbox360SystemLinkMatchingSystem();
}

void TLWLD::SetMatchingSystemFactory(MatchingSystemFactory factory) {
  g_matchingFactory.store(factory ? factory : &CreateLiveMatchingSystem);
}

void TLWLD::SetP2PSystemFactory(P2PSystemFactory factory) {
  g_p2pFactory.store(factory ? factory : &CreateLiveP2PSystem);
}

void TLWLD::SetRankingManagerFactory(RankingManagerFactory factory) {
  g_rankingFactory.store(factory ? factory : &CreateLiveRankingManager);
}

// ---- repository ----

void TLWLD::ReleaseSessions(TLWL::WLVector<SessionLight*>& sessions) {
  for (SessionLight* session : sessions) session->Release();
  sessions.clear();
}

TLWLD::SessionManagerRepository::~SessionManagerRepository() {
  TLScopedLock lock(lock_);
  // Drops only the repository's own references; a session that is still referenced elsewhere
  // outlives it.
  ReleaseSessions(sessions_);
  DeleteOnHeap(voice_);
}

tl_uint32 TLWLD::SessionManagerRepository::NextSessionNumber() {
  TLScopedLock lock(lock_);
  return nextSession_++;
}

tl_uint32 TLWLD::SessionManagerRepository::NextMemberNumber() {
  TLScopedLock lock(lock_);
  return nextMember_++;
}

// References already in the list are released first, so a list can be reused. The new ones are
// added under the lock, so no session can be removed and destroyed between the copy and its
// AddRef. The caller ends with ReleaseSessions.
void TLWLD::SessionManagerRepository::CopySessions(TLWL::WLVector<SessionLight*>& out) {
  ReleaseSessions(out);
  TLScopedLock lock(lock_);
  out = sessions_;
  for (SessionLight* session : out) session->AddRef();
}

bool TLWLD::SessionManagerRepository::AddSession(SessionLight* session) {
  if (!session) return false;
  TLScopedLock lock(lock_);
  try {
    sessions_.push_back(session);
  } catch (const std::bad_alloc&) {
    return false;
  }
  // The reference is taken only after the list has grown, so a failure leaves the session's count
  // as it was. Adding the same session twice is not detected.
  session->AddRef();
  return true;
}

void TLWLD::SessionManagerRepository::RemoveSession(SessionLight* session) {
  // The reference is dropped after the lock is released, because the last one runs the session's
  // destructor.
  SessionLight* removed = nullptr;
  {
    TLScopedLock lock(lock_);
    for (tl_size i = 0; i < sessions_.size(); ++i) {
      if (sessions_[i] != session) continue;
      removed = sessions_[i];
      // The last entry fills the gap, so the order of the sessions is not kept. Only the first
      // match is removed.
      sessions_[i] = sessions_.back();
      sessions_.pop_back();
      break;
    }
  }
  if (removed) removed->Release();
}

void TLWLD::SessionManagerRepository::SetServerInfo(const TLWL::WLServerEndpoint& endpoint) {
  TLScopedLock lock(lock_);
  server_ = endpoint;
}

TLWL::WLServerEndpoint TLWLD::SessionManagerRepository::GetServerInfo() {
  TLScopedLock lock(lock_);
  return server_;
}

tl_size TLWLD::SessionManagerRepository::GetSessionCount() {
  TLScopedLock lock(lock_);
  return sessions_.size();
}

// ---- session manager ----

TLWLD::SessionManager::SessionManager() : Thread("Wickerline Main", kStackSize, kPeriod) {
  TLKR::TLAllocator* heap = GetMiddlewareHeap();
  // Start refuses to run when either of these two objects could not be created.
  ranking_ = g_rankingFactory.load()();
  repository_ = new (alignof(Xbox360SessionManagerRepository), heap) Xbox360SessionManagerRepository();
}

TLWLD::SessionManager::~SessionManager() {
  // The thread has to end first, because Update uses the objects destroyed below.
  Stop();
  {
    TLScopedLock lock(lock_);
    if (matching_) matching_->Shutdown();
    DeleteOnHeap(matching_);
    DeleteOnHeap(p2p_);
    DeleteOnHeap(ranking_);
    DeleteOnHeap(repository_);
  }
  // The sessions the systems and the repository still held took their socket listeners
  // away as they went: the sockets go after them.
  ReleaseSockets();
  g_mainStarted.store(false);
}

// A busy matching system answers at once; otherwise each session is asked. The repository's lock
// is taken inside the manager's here, so repository code must not call back into the manager while
// it holds its own lock.
bool TLWLD::SessionManager::AreAllSessionsIdle() {
  TLScopedLock lock(lock_);
  if (matching_ && matching_->IsBusy()) return false;
  TLWL::WLVector<SessionLight*> sessions;
  repository_->CopySessions(sessions);
  bool idle = true;
  for (SessionLight* session : sessions) {
    if (session->HasPendingOperation()) idle = false;
  }
  ReleaseSessions(sessions);
  return idle;
}

bool TLWLD::SessionManager::IsP2PReady() {
  TLScopedLock lock(lock_);
  return p2p_ && p2p_->IsReady();
}

TLWL::WLSessionHandle TLWLD::SessionManager::CreateSession() {
  TLScopedLock lock(lock_);
  if (!matching_) return TLWL::WLSessionHandle();
  SessionLight* session = matching_->CreateLightSession();
  if (!session) return TLWL::WLSessionHandle();
  TLWL::WLSessionHandle holder;
  // If the repository cannot store the session, no handle is made, the Release below drops the
  // creation's reference, and the caller gets an empty handle.
  if (repository_->AddSession(session)) holder = TLWL::WLSessionHandle::ConstructFromLightSession(session);
  session->Release();  // the reference of the creation
  return holder;
}

bool TLWLD::SessionManager::SetP2PChannels(const TLWL::WLVector<TLWL::WLChannelConfig>& channels) {
  TLScopedLock lock(lock_);
  return p2p_ && p2p_->SetSocketSettings(channels);
}

// The systems are called outside the lock, as the main thread's update calls them: their
// own locks are taken before this one (a socket kind is translated under it), never after.
TLWLD::Xbox360LiveP2PConnection* TLWLD::SessionManager::CreateP2PConnection() {
  P2PSystem* p2p;
  {
    TLScopedLock lock(lock_);
    p2p = p2p_;
  }
  // The cast gives null both when there is no system and when a factory has installed one of
  // another type, so both cases answer null.
  Xbox360LiveP2PSystem* system = dynamic_cast<Xbox360LiveP2PSystem*>(p2p);
  return system ? system->CreateConnection() : nullptr;
}

tl_int32 TLWLD::SessionManager::GetP2PSessionInfo(void* buffer, tl_uint32 size) {
  P2PSystem* p2p;
  {
    TLScopedLock lock(lock_);
    p2p = p2p_;
  }
  if (!p2p || !buffer || size < P2PSystem::kSessionInfoSize) return -1;
  return p2p->GetSessionInfo(buffer, size);
}

TLWLD::Xbox360LiveLobby* TLWLD::SessionManager::CreateLobby() {
  MatchingSystem* matching;
  P2PSystem* p2p;
  {
    TLScopedLock lock(lock_);
    // Both pointers are read under one lock so that they belong together. A lobby needs the live
    // form of both systems; with either missing the answer is null.
    matching = matching_;
    p2p = p2p_;
  }
  Xbox360LiveP2PSystem* system = dynamic_cast<Xbox360LiveP2PSystem*>(p2p);
  Xbox360LiveMatchingSystem* live = dynamic_cast<Xbox360LiveMatchingSystem*>(matching);
  return system && live ? live->CreateLobby(system) : nullptr;
}

bool TLWLD::SessionManager::SearchLobbies(const TLWL::WLVector<TLWL::WLValue>& values, tl_int32 count,
                                          tl_uint32 tag) {
  TLScopedLock lock(lock_);
  // True means that the request was queued, not that the search succeeded. Holding the lock keeps
  // the matching system in place between the null check and the storing of its pointer in the
  // request. The other queueing methods follow the same pattern.
  return matching_ && QueueLobbySearch(matching_, values, count, tag);
}

bool TLWLD::SessionManager::QueueServerRequest(const TLWL::WLServerEndpoint& endpoint, tl_int32 first,
                                              tl_int32 second, tl_uint32 tag) {
  TLScopedLock lock(lock_);
  // The qualified name selects the free request builder; without it the lookup would stop at the
  // member functions of the same name.
  return matching_ && TLWLD::QueueServerRequest(matching_, endpoint, first, second, tag);
}

bool TLWLD::SessionManager::QueueServerRequest(tl_int32 first, tl_int32 second, tl_uint32 tag) {
  // A default endpoint stands for no chosen server.
  return QueueServerRequest(TLWL::WLServerEndpoint(), first, second, tag);
}

TLWL::WLSessionHandle TLWLD::SessionManager::FindSession(tl_uint32 number) {
  TLWL::WLVector<SessionLight*> sessions;
  repository_->CopySessions(sessions);
  TLWL::WLSessionHandle holder;
  for (SessionLight* session : sessions) {
    if (session->GetSessionNumber() == number) {
      // The handle is made while the copied list still holds its reference, so the session cannot
      // vanish in between. An unknown number gives an empty handle.
      holder = TLWL::WLSessionHandle::ConstructFromLightSession(session);
      break;
    }
  }
  ReleaseSessions(sessions);
  return holder;
}

bool TLWLD::SessionManager::SearchSessions(const TLWL::WLServerEndpoint& endpoint,
                                          const TLWL::WLVector<TLWL::WLValue>& criteria,
                                          const TLWL::WLVector<TLWL::WLValue>& values, tl_int32 count,
                                          tl_uint32 tag) {
  TLScopedLock lock(lock_);
  return matching_ && QueueSessionSearch(matching_, endpoint, criteria, values, count, tag);
}

bool TLWLD::SessionManager::SearchSessions(const TLWL::WLVector<TLWL::WLValue>& criteria,
                                          const TLWL::WLVector<TLWL::WLValue>& values, tl_int32 count,
                                          tl_uint32 tag) {
  return SearchSessions(TLWL::WLServerEndpoint(), criteria, values, count, tag);
}

bool TLWLD::SessionManager::QuerySessions(const TLWL::WLVector<TLWL::WLSessionInfo>& sessions, tl_uint32 tag) {
  TLScopedLock lock(lock_);
  return matching_ && QueueSessionQuery(matching_, sessions, tag);
}

bool TLWLD::SessionManager::RequestServerList(tl_int32 count, tl_uint32 tag) {
  TLScopedLock lock(lock_);
  return matching_ && QueueServerList(matching_, count, tag);
}

bool TLWLD::SessionManager::RequestServerEndpoints(tl_int32 server, tl_uint32 tag) {
  TLScopedLock lock(lock_);
  return matching_ && QueueServerEndpoints(matching_, server, tag);
}

void TLWLD::SessionManager::SetServerEndpoint(const TLWL::WLServerEndpoint& endpoint) {
  repository_->SetServerInfo(endpoint);
}

bool TLWLD::SessionManager::QueryMatching(tl_int32 value) {
  TLScopedLock lock(lock_);
  return matching_ && matching_->QueryMatching(value);
}

tl_int32 TLWLD::SessionManager::GetMatchingState() {
  TLScopedLock lock(lock_);
  // Without a matching system the answer is 5, which differs from the 0 a system gives while none
  // of its operations has failed.
  return matching_ ? matching_->GetMatchingState() : 5;
}

bool TLWLD::SessionManager::InitP2PSystem(tl_uint32 mode, const TLWL::WLVector<TLWL::WLChannelConfig>& channels) {
  if (!live_) {
    TLScopedLock lock(lock_);
    p2p_ = nullptr;
    return false;
  }
  P2PSystem* system = g_p2pFactory.load()();
  // A factory that gives nothing leaves the current system in place.
  if (!system) return false;
  P2PSystem* previous;
  {
    // Only the pointers are swapped under the lock. The old system is stopped outside it, because
    // the systems take their own locks before this one.
    TLScopedLock lock(lock_);
    previous = p2p_;
    p2p_ = system;
  }
  // A replaced system is shut down and destroyed at once rather than leaked.
  if (previous) {
    previous->Stop();
    TLDelete(previous);
  }
  // If the new system does not start, it stays installed although the answer is false; a later
  // call or ReleaseP2PSystem removes it.
  return system->Start(mode, channels);
}

// Stops the system but keeps the object, so P2P calls still find it; ReleaseP2PSystem is the one
// that destroys it.
bool TLWLD::SessionManager::ShutdownP2PSystem() {
  P2PSystem* system;
  {
    TLScopedLock lock(lock_);
    system = p2p_;
  }
  if (system) system->Stop();
  return true;
}

TLWLD::P2PSystem* TLWLD::SessionManager::GetP2PSystem() {
  TLScopedLock lock(lock_);
  return p2p_;
}

void TLWLD::SessionManager::ReleaseP2PSystem() {
  TLScopedLock lock(lock_);
  if (!p2p_) return;
  p2p_->Stop();
  DeleteOnHeap(p2p_);
}

bool TLWLD::SessionManager::Start(bool live, bool) {
  if (!repository_ || !ranking_) return false;
  if (!live) {
    TLPanic("ApplicationLibrary\\Wickerline2\\source\\matching\\SessionManager", 104,
            "G4WL版はシステムリンク未対応。");
  }
  // Past the panic (which does not return) local-network play would run on the
  // local-network matching system.
  MatchingSystem* matching = live ? g_matchingFactory.load()() : CreateSystemLinkMatchingSystem();
  if (!matching) return false;
  {
    TLScopedLock lock(lock_);
    matching_ = matching;
    live_ = live;
    // On failure the matching system stays in the member, and the destructor shuts it down and
    // deletes it.
    if (!matching_->Start()) return false;
  }
  SetTempHeapSize(GetConfiguration()->GetMainThreadTempHeapSize());
  // The sockets are acquired before the thread runs, because its first cycle already updates them.
  // The flag keeps this to one hold, which ReleaseSockets gives back.
  if (!socketsAcquired_) {
    SocketManager::GetInstance()->Acquire();
    socketsAcquired_ = true;
  }
  return Thread::Start();
}

void TLWLD::SessionManager::RefreshSignIn(tl_int32 strict) {
  TLScopedLock lock(lock_);
  // The flag is only set here and cleared in Update, so several changes between two cycles reach
  // the sessions as one.
  if (matching_ && matching_->RefreshSignIn(strict)) refresh_ = true;
}

void TLWLD::SessionManager::Update() {
  // The first cycle reads the sign-in state before any request is processed, so a change found
  // then reaches the sessions in that same cycle.
  if (!firstCycle_.load(std::memory_order_acquire)) {
    firstCycle_.store(true, std::memory_order_release);
    RefreshSignIn(0);
  }
  // Requests come before the systems' updates, so an operation started here gets its first update
  // in the same cycle.
  ProcessRequests();
  PrunePlayerData();
  MatchingSystem* matching;
  P2PSystem* p2p;
  {
    TLScopedLock lock(lock_);
    matching = matching_;
    p2p = p2p_;
  }
  if (SocketManager* sockets = SocketManager::Peek()) sockets->UpdateIfAcquired();
  if (matching) matching->Update();
  if (p2p) p2p->Update();
  if (live_) {
    TLWL::WLVector<SessionLight*> sessions;
    repository_->CopySessions(sessions);
    bool refreshed;
    {
      // The flag is read and cleared under one lock: a change that arrives later is not lost but
      // handled in the next cycle.
      TLScopedLock lock(lock_);
      refreshed = refresh_;
      refresh_ = false;
    }
    for (SessionLight* session : sessions) {
      if (refreshed) session->OnSignInChanged();
      session->Update();
      // Two references are the repository's and that of the list copied above, so nobody else
      // holds the session. In state 0 it is then dropped: RemoveSession releases one reference and
      // ReleaseSessions below the last. A count of 3 means someone still uses it.
      if (session->GetCount() <= 2 && session->GetState() == 0) repository_->RemoveSession(session);
    }
    ReleaseSessions(sessions);
  }
  if (GetConfiguration()->IsRankingEnabled()) UpdateRanking(ranking_);
}

void TLWLD::SessionManager::ReleaseSockets() {
  if (!socketsAcquired_) return;
  socketsAcquired_ = false;
  if (SocketManager* sockets = SocketManager::Peek()) sockets->Release();
}

tl_uint32 TLWLD::TranslateSocketKind(tl_int32 kind) {
  // Peeking can give null, before the manager exists or after it is destroyed; each kind is then
  // translated to the datagram protocol.
  SessionManager* manager = PeekSessionManager();
  return manager ? manager->TranslateSocketKind(kind) : static_cast<tl_uint32>(WLSocketDescriptor::kKindDatagram);
}

tl_uint32 TLWLD::SessionManager::TranslateSocketKind(tl_int32 kind) {
  TLScopedLock lock(lock_);
  return matching_ ? matching_->TranslateSocketKind(kind) : static_cast<tl_uint32>(WLSocketDescriptor::kKindDatagram);
}

// ---- singleton, start and stop ----

TLWLD::SessionManager* TLWLD::GetSessionManager() { return Singleton<SessionManager>::Get(); }
TLWLD::SessionManager* TLWLD::PeekSessionManager() { return Singleton<SessionManager>::Peek(); }
void TLWLD::DestroySessionManager() { Singleton<SessionManager>::Destroy(); }
bool TLWLD::IsMainThreadStarted() { return g_mainStarted.load(std::memory_order_acquire); }
void TLWLD::SetStopWaitLimit(tl_uint64 milliseconds) { g_stopWaitLimit.store(milliseconds); }

namespace {
// Remembers that the live player data was installed, so that a stop takes it away only when a
// start had put it there.
std::atomic<bool> g_liveInstalled{false};
}  // namespace

bool TLWLD::StartMainThread(bool live, bool ignored) {
  g_mainStarted.store(true, std::memory_order_release);
  RegisterExitEvent();
  AcquireRequestManager();
  // On the platform service, players are the platform's live players with online ids
  // (until the middleware stops).
  if (live) {
    InstallLivePlayerData();
    g_liveInstalled.store(true, std::memory_order_release);
  }
  StartPlayerDataManager();
  // The ranking needs both the configuration's consent and the platform service, so local-network
  // play takes no ranking hold.
  const bool ranking = GetConfiguration()->IsRankingEnabled() && live;
  if (ranking) TakeRankingHold();
  if (!GetSessionManager()->Start(live, ignored)) {
    // The normal stop undoes the holds and player data set up above. It also posts its closing
    // event, so that event follows a failed start too.
    StopMainThread();
    return false;
  }
  return true;
}

void TLWLD::StopMainThread() {
  // The exchange lets one caller through; a second or concurrent stop returns at once.
  if (!g_mainStarted.exchange(false, std::memory_order_acq_rel)) return;
  if (IsRequestQueueOpen()) {
    // Finished requests are removed here, but the rest need the main thread's cycles to complete.
    // The thread must therefore not be stopped before this wait ends.
    GetRequestManager()->RemoveFinished();
    WaitUntil([] { return IsRequestQueueEmpty(); }, "the request queue");
  }
  SessionManager* manager = PeekSessionManager();
  if (manager) {
    // Sessions and matching also finish their operations through Update, so this wait too comes
    // before the thread's stop. After the limit the stop goes on even if something is still busy.
    WaitUntil([manager] { return manager->AreAllSessionsIdle(); }, "busy sessions");
    manager->Stop();
  }
  // The queue goes with its last holder: here without a ranking hold, otherwise at DropRankingHold
  // below. Both come before DestroySessionManager, because queued requests keep plain pointers to
  // the matching system and the ranking manager, which it deletes.
  ReleaseRequestManager();
  if (manager) manager->ReleaseP2PSystem();
  StopPlayerDataManager();
  if (g_liveInstalled.exchange(false, std::memory_order_acq_rel)) {
    SetOnlineIDDataManagerFactory(nullptr);
    SetLivePlayerDataClass(nullptr);
  }
  if (IsRankingHoldActive()) DropRankingHold();
  DestroySessionManager();
  // Posted last, when the manager is already gone, so whoever receives it can take the stop as
  // complete.
  GetEventManager()->Post(TLWL::WLEvent(1));
}
