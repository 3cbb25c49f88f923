/*
 * Takes one online request at a time and carries it out on a worker thread. A Begin call stores
 * the parameters under lock_ and claims operation_; the worker's next RunOperation copies them,
 * calls the platform without the lock, posts the outcome as events and ends in Finish, which makes
 * the system idle again. Start has to succeed before a request is served, because it starts the
 * worker. The lobby list shares the same lock, and Update removes lobbies whose reference count
 * has dropped to zero. Sign-in changes are turned into local player data on the caller's thread.
 */
#include "ApplicationLibrary/Wickerline2/source/matching/xbox360/Xbox360LiveMatchingSystem.h"

#include <cstring>
#include <mutex>

#include "ApplicationLibrary/Wickerline2/source/matching/EventManager.h"
#include "ApplicationLibrary/Wickerline2/source/matching/SessionManager.h"
#include "ApplicationLibrary/Wickerline2/source/playerdata/OnlineIDData.h"
#include "ApplicationLibrary/Wickerline2/source/playerdata/PlayerDataBlocks.h"
#include "ApplicationLibrary/Wickerline2/source/playerdata/PlayerDataManager.h"
#include "ApplicationLibrary/Wickerline2/source/session/Xbox360LiveP2PSystem.h"
#include "ApplicationLibrary/Wickerline2/source/session/VoiceChat.h"
#include "ApplicationLibrary/Wickerline2/source/session/Xbox360LiveSessionLight.h"
#include "ApplicationLibrary/Wickerline2/source/session/XSessionAPIManager.h"
#include "ApplicationLibrary/Wickerline2/source/surveillance/Surveillance.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/System/TLPanic.h"
#include "ClassLibrary/Extended/Network/Source/TLNetworkService.h"

namespace {

// Guards g_qos, which is copied as a whole so that lookup and release come from the same set.
std::mutex g_qosLock;
TLWLD::QosCalls g_qos;

void PostEvent(const TLWL::WLEvent& event) { TLWLD::GetEventManager()->Post(event); }

}  // namespace

// Null puts the platform's own calls back. A matching system copies the set in its constructor, so
// a change here reaches only systems made afterwards.
void TLWLD::SetQosCalls(const QosCalls* calls) {
  std::lock_guard<std::mutex> guard(g_qosLock);
  g_qos = calls ? *calls : QosCalls();
}

TLWLD::Xbox360LiveMatchingSystem::Xbox360LiveMatchingSystem() : worker_(this) {
  std::lock_guard<std::mutex> guard(g_qosLock);
  qosCalls_ = g_qos;
}

// The worker stops first because its pass uses qos_, qosCalls_ and the lock. networkStarted_ is
// already false after a Shutdown, so the network is not finalized twice for one start.
TLWLD::Xbox360LiveMatchingSystem::~Xbox360LiveMatchingSystem() {
  worker_.Stop();
  for (Xbox360LiveLobby* lobby : lobbies_) TLDelete(lobby);
  if (qos_) qosCalls_.release(qos_);
  if (networkStarted_) TLNW::FinalizeNetwork(false);
}

// Can be called repeatedly: the network and the worker are each started only when not yet running.
// When the network fails, the worker is left alone and a later call tries again.
bool TLWLD::Xbox360LiveMatchingSystem::Start() {
  TLScopedLock lock(lock_);
  if (!networkStarted_) {
    if (!TLNW::InitializeNetwork(nullptr)) return false;
    networkStarted_ = true;
  }
  if (!worker_.IsStarted()) worker_.Start();
  return true;
}

void TLWLD::Xbox360LiveMatchingSystem::Shutdown() {
  // Set before the stop so that a measurement in progress leaves its polling loop at the next
  // check instead of running on to its deadline.
  CancelOperation();
  // Stopped without holding lock_, since a pass that is still ending needs that lock in Finish.
  worker_.Stop();
  TLScopedLock lock(lock_);
  if (networkStarted_) {
    TLNW::FinalizeNetwork(false);
    networkStarted_ = false;
  }
}

// The lobby leaves the list under the lock but is deleted after the lock is released, so its
// destructor never runs with lock_ held by this method. With three abandoned lobbies, three passes
// are needed.
void TLWLD::Xbox360LiveMatchingSystem::Update() {
  // At most one lobby nobody holds any more is deleted per pass.
  Xbox360LiveLobby* gone = nullptr;
  {
    TLScopedLock lock(lock_);
    for (tl_size i = 0; i < lobbies_.size(); ++i) {
      if (lobbies_[i]->GetCount() > 0) continue;
      gone = lobbies_[i];
      lobbies_.erase(lobbies_.begin() + static_cast<std::ptrdiff_t>(i));
      break;
    }
  }
  if (gone) TLDelete(gone);
  // Either the manager or its repository may be absent, in which case there is no voice chat to
  // run.
  SessionManager* manager = PeekSessionManager();
  SessionManagerRepository* repository = manager ? manager->GetRepository() : nullptr;
  if (Xbox360VoiceChat* voice = repository ? repository->GetVoiceChat() : nullptr) voice->UpdateVoice();
}

TLWLD::Xbox360SessionManagerRepository::Xbox360SessionManagerRepository() {
  voice_ = new (alignof(Xbox360VoiceChat), GetMiddlewareHeap()) Xbox360VoiceChat();
}

// Creation, listing and the caller's AddRef happen under one hold of lock_; otherwise Update could
// find the new lobby with no references and delete it. The id advances only after the lobby is in
// the list, so a failed attempt uses up no number.
TLWLD::Xbox360LiveLobby* TLWLD::Xbox360LiveMatchingSystem::CreateLobby(Xbox360LiveP2PSystem* system) {
  if (!system || !system->IsReady()) return nullptr;
  TLScopedLock lock(lock_);
  auto* lobby = new (alignof(Xbox360LiveLobby), GetMiddlewareHeap())
      Xbox360LiveLobby(nextLobbyId_, system->GetLobbySession(), this);
  if (!lobby) return nullptr;
  if (!TLWL::WLVectorAppend(lobbies_, lobby)) {
    TLDelete(lobby);
    return nullptr;
  }
  ++nextLobbyId_;
  lobby->AddRef();
  return lobby;
}

tl_size TLWLD::Xbox360LiveMatchingSystem::GetLobbyCount() {
  TLScopedLock lock(lock_);
  return lobbies_.size();
}

tl_uint32 TLWLD::Xbox360LiveMatchingSystem::MapProtocol(tl_int32 kind) {
  // Tested first because the mapping below would otherwise give 0x1000 the same 0x4000 as any
  // other kind.
  if (kind == 0x1000) {
    TLPanic("ApplicationLibrary/Wickerline2/source/matching/xbox360/Xbox360LiveMatchingSystem", 535,
            "G4WL版はTCP未対応。");
  }
  return kind == 0x2000 ? 0x4001u : 0x4000u;
}

// An unknown user counts as id 0, so signing out is a change too. Going from 0 to 5 returns true
// and updates the local player; 5 to 0 returns true and leaves the player data as it is; a repeat
// with the same id returns false.
bool TLWLD::Xbox360LiveMatchingSystem::RefreshSignIn(tl_int32 strict) {
  tl_uint64 id = 0;
  TLString name;
  const bool known = GetUserXuidAndName(&id, &name, strict != 0);
  const tl_uint64 now = known ? id : 0;
  const bool changed = now != userId_;
  userId_ = now;
  if (changed && now != 0) UpdateLocalPlayer(static_cast<tl_uint32>(GetUserIndex()));
  return changed;
}

// The index is not used: id and name are read again here, with the strict form of the query.
bool TLWLD::Xbox360LiveMatchingSystem::UpdateLocalPlayer(tl_uint32) {
  tl_uint64 id = 0;
  TLString name;
  if (!GetUserXuidAndName(&id, &name, true) || id == 0) return false;
  XNADDR title{};
  XNetGetTitleXnAddr(&title);
  TLWL::WLOnlineIdDataRef onlineId;
  MakeLocalOnlineId(onlineId, id, name);
  if (onlineId.IsNull()) return false;
  TLWL::WLRefHandle own;
  GetPlayerDataManager()->GetLocalPlayerData(own);
  // Existing local player data is changed in place, so the player keeps the same entry; a new one
  // is built and registered only when there is none.
  Xbox360LivePlayerDataHelper existing(own);
  if (existing.IsValid()) {
    existing.SetOnlineId(onlineId);
    existing.SetXnAddr(&title);
    return true;
  }
  Xbox360LivePlayerData data(onlineId);
  data.SetXnAddr(&title);
  data.MarkLocal();
  GetPlayerDataManager()->SetLocalPlayer(data);
  return true;
}

// The caller receives one reference. Without a session manager or repository the session gets
// number 0, and a failed allocation returns null.
TLWLD::SessionLight* TLWLD::Xbox360LiveMatchingSystem::CreateLightSession() {
  SessionManager* manager = PeekSessionManager();
  SessionManagerRepository* repository = manager ? manager->GetRepository() : nullptr;
  const tl_uint32 number = repository ? repository->NextSessionNumber() : 0;
  auto* session = new (alignof(Xbox360LiveSessionLight), GetMiddlewareHeap())
      Xbox360LiveSessionLight(WLSocketDescriptorList(), nullptr, false, number);
  if (session) session->AddRef();
  return session;
}

// No server is asked: the list is made up here with numbers 1 to count, and event 40 is posted
// before the method returns. A count of 3 gives servers 1, 2 and 3; zero or less posts an empty
// list.
bool TLWLD::Xbox360LiveMatchingSystem::RequestServerList(tl_int32 count, tl_uint32 tag) {
  TLWL::WLVector<TLWL::WLServerInfo> servers;
  for (tl_int32 number = 1; number <= count; ++number) {
    if (!TLWL::WLVectorAppend(servers, TLWL::WLServerInfo(number, 0))) return false;
  }
  PostEvent(TLWL::WLEvent(40, servers, tag));
  return true;
}

// Answers at once with a single endpoint whose first field is 1, whichever server was named.
bool TLWLD::Xbox360LiveMatchingSystem::RequestServerEndpoints(tl_int32, tl_uint32 tag) {
  TLWL::WLVector<TLWL::WLServerEndpoint> endpoints(1);
  endpoints[0].first = 1;
  PostEvent(TLWL::WLEvent(41, endpoints, tag));
  return true;
}

// Callers hold lock_. The worker may see the claimed operation at once, but it takes the same lock
// before reading requestId_, so it cannot pick up the id of an earlier request.
bool TLWLD::Xbox360LiveMatchingSystem::Begin(Operation operation, tl_uint32 requestId) {
  tl_int32 idle = kIdle;
  if (!operation_.compare_exchange_strong(idle, operation)) return false;  // one at a time
  requestId_ = requestId;
  return true;
}

bool TLWLD::Xbox360LiveMatchingSystem::BeginSearch(const TLWL::WLVector<TLWL::WLValue>& properties,
                                                   tl_uint32 maxResults, tl_uint32 requestId) {
  if (properties.empty()) return false;
  TLScopedLock lock(lock_);
  // Checked before the parameters are stored, since a claimed operation may not have been copied
  // by the worker yet and would then run with the wrong ones.
  if (operation_.load() != kIdle) return false;
  searchProperties_ = properties;
  maxResults_ = maxResults;
  return Begin(kSearch, requestId);
}

bool TLWLD::Xbox360LiveMatchingSystem::BeginSearchRecords(const TLWL::WLVector<TLWL::WLValue>& properties,
                                                          tl_uint32 maxResults, tl_uint32 requestId) {
  if (properties.empty()) return false;
  TLScopedLock lock(lock_);
  if (operation_.load() != kIdle) return false;
  searchProperties_ = properties;
  maxResults_ = maxResults;
  return Begin(kSearchRecords, requestId);
}

// All or nothing: one session without platform data of the expected size refuses the whole
// request. The conversion is done before locking, and the swap keeps the locked part short.
bool TLWLD::Xbox360LiveMatchingSystem::BeginQosMeasurement(const TLWL::WLVector<TLWL::WLSessionInfo>& sessions,
                                                           tl_uint32 requestId) {
  if (sessions.empty()) return false;
  TLWL::WLVector<XSESSION_INFO> targets;
  for (const TLWL::WLSessionInfo& s : sessions) {
    XSESSION_INFO info{};
    if (!s.CopyPlatformData(&info, sizeof info) || !TLWL::WLVectorAppend(targets, info)) return false;
  }
  TLScopedLock lock(lock_);
  if (operation_.load() != kIdle) return false;
  targets_.swap(targets);
  return Begin(kQos, requestId);
}

// The second value list and the server are ignored. A count of zero or less becomes
// kDefaultMaxResults, so 0 asks for 50 sessions and 10 asks for 10.
bool TLWLD::Xbox360LiveMatchingSystem::SearchSessions(const TLWL::WLVector<TLWL::WLValue>& criteria,
                                                      const TLWL::WLVector<TLWL::WLValue>&, tl_int32 count,
                                                      tl_uint32 tag, const TLWL::WLServerEndpoint&) {
  return BeginSearch(criteria, count > 0 ? static_cast<tl_uint32>(count) : kDefaultMaxResults, tag);
}

bool TLWLD::Xbox360LiveMatchingSystem::QuerySessions(const TLWL::WLVector<TLWL::WLSessionInfo>& sessions,
                                                     tl_uint32 tag) {
  return BeginQosMeasurement(sessions, tag);
}

bool TLWLD::Xbox360LiveMatchingSystem::SearchLobbies(const TLWL::WLVector<TLWL::WLValue>& values, tl_int32 count,
                                                     tl_uint32 tag) {
  return BeginSearchRecords(values, count > 0 ? static_cast<tl_uint32>(count) : kDefaultMaxResults, tag);
}

// Only raises a flag; the operation stays claimed until the worker finishes it. MeasureQos is the
// one that reads the flag, so a search runs to its end and still posts its result.
void TLWLD::Xbox360LiveMatchingSystem::CancelOperation() {
  if (operation_.load() != kIdle) cancelRequested_ = true;
}

bool TLWLD::Xbox360LiveMatchingSystem::IsIdle() { return operation_.load() == kIdle; }

tl_int32 TLWLD::Xbox360LiveMatchingSystem::GetOperation() { return operation_.load(); }

// An answer that is incomplete, or whose target was not contacted, rates 0. Otherwise the
// configuration grades the median round trip time.
tl_int32 TLWLD::Xbox360LiveMatchingSystem::QualityOf(const XNQOSINFO& answer) {
  const tl_uint8 wanted = XNET_XNQOSINFO_COMPLETE | XNET_XNQOSINFO_TARGET_CONTACTED;
  // Bit 0x04: the target is disabled.
  if ((answer.bFlags & wanted) != wanted || (answer.bFlags & 0x04)) return 0;
  return GetConfiguration()->GetConnectionQuality(answer.wRttMedInMsecs);
}

void TLWLD::Xbox360LiveMatchingSystem::RunOperation() {
  // Read once without the lock: a claimed operation cannot be replaced, because Begin needs idle
  // and only Finish restores it.
  const tl_int32 operation = operation_.load();
  if (operation == kIdle) return;
  TLWL::WLVector<TLWL::WLValue> properties;
  tl_uint32 maxResults, requestId;
  {
    // Copies are taken so that the platform calls below can run without blocking Update,
    // CreateLobby or the Begin methods.
    TLScopedLock lock(lock_);
    properties = searchProperties_;
    maxResults = maxResults_;
    requestId = requestId_;
  }
  if (operation == kSearch) {
    TLWL::WLVector<TLWL::WLSessionInfo> found;
    if (XSessionAPIManager::SearchSessions(properties, maxResults, found)) {
      PostEvent(TLWL::WLEvent(16, found, requestId));
    } else {
      PostEvent(TLWL::WLEvent(16, false, 0, requestId));
    }
  } else if (operation == kSearchRecords) {
    TLWL::WLVector<WLSessionSearchRecord> records;
    if (XSessionAPIManager::SearchSessionRecords(properties, maxResults, records)) {
      TLWL::WLVector<TLWL::WLLobbyEntry> entries;
      for (const WLSessionSearchRecord& r : records) {
        TLWL::WLVectorAppend(entries, TLWL::WLLobbyEntry(r.values, r.sessionInformation, sizeof r.sessionInformation));
      }
      PostEvent(TLWL::WLEvent(45, entries, requestId));
    } else {
      PostEvent(TLWL::WLEvent(45, false, 0, requestId));
    }
  } else if (operation == kQos) {
    bool cancelled = false;
    const bool ok = MeasureQos(&cancelled);
    // Result and value together tell the outcome: true with 0 ran to its end, true with 1 was
    // cancelled or timed out, false with 0 could not be started.
    PostEvent(TLWL::WLEvent(35, ok, static_cast<tl_int32>(cancelled ? 1 : 0), requestId));
  }
  // Comes after the events, so a request made between an event and this call is still refused.
  Finish();
}

bool TLWLD::Xbox360LiveMatchingSystem::MeasureQos(bool* cancelled) {
  // A lookup still held has to be released before another starts; if that fails, no measurement is
  // made.
  if (qos_) {
    if (qosCalls_.release(qos_) != 0) return false;
    qos_ = nullptr;
  }
  TLWL::WLVector<XSESSION_INFO> targets;
  tl_uint32 requestId;
  {
    TLScopedLock lock(lock_);
    targets = targets_;
    requestId = requestId_;
  }
  if (targets.empty()) return false;
  const DWORD count = static_cast<DWORD>(targets.size());
  // Three parallel arrays, entry i of each describing target i. They point into the local copy of
  // the targets, which therefore must not be resized or destroyed while the lookup is in use.
  TLWL::WLVector<const XNADDR*> addresses;
  TLWL::WLVector<const std::uint8_t*> ids, keys;
  for (const XSESSION_INFO& t : targets) {
    if (!TLWL::WLVectorAppend(addresses, &t.hostAddress) || !TLWL::WLVectorAppend(ids, &t.sessionID[0]) ||
        !TLWL::WLVectorAppend(keys, &t.keyExchangeKey[0])) {
      return false;
    }
  }
  // Asks for sessions only, with no service addresses, and passes no event handle, which is why
  // completion is polled below.
  XNQOS* qos = nullptr;
  if (qosCalls_.lookup(count, addresses.data(), ids.data(), keys.data(), 0, nullptr, nullptr, kQosProbes, 0, 0,
                       nullptr, &qos) != 0 ||
      !qos) {
    return false;
  }
  // Kept in the member so that the destructor can release it.
  qos_ = qos;
  TLWL::WLVector<bool> reported(count, false);
  // The same deadline as the other platform waits: a platform that never completes ends
  // the measurement as a cancel would.
  const tl_uint64 deadline = GetConfiguration()->GetNowMilliseconds() +
                             static_cast<tl_uint64>(GetConfiguration()->GetRequestTimeout() * 1000.0f);
  // Each pass reports the targets that have newly completed and counts the rest. With three
  // targets of which 0 and 2 are complete, events 36 go out for 0 and 2 and left is 1; a later
  // pass reports 1 and ends the loop.
  for (;;) {
    tl_uint32 left = 0;
    const DWORD answered = qos->cxnqos < count ? qos->cxnqos : count;
    for (DWORD i = 0; i < count; ++i) {
      if (reported[i]) continue;
      if (i < answered && (qos->axnqosinfo[i].bFlags & XNET_XNQOSINFO_COMPLETE)) {
        PostEvent(TLWL::WLEvent(36, true, static_cast<uintptr_t>(i), QualityOf(qos->axnqosinfo[i]), requestId));
        reported[i] = true;
      } else {
        ++left;
      }
    }
    if (left == 0 || qos->cxnqosPending == 0) break;
    // Tested after the reporting, so answers that have already arrived go out as measured and only
    // the remaining targets are posted as failed.
    if (cancelRequested_.load() || GetConfiguration()->GetNowMilliseconds() > deadline) {
      *cancelled = true;
      for (DWORD i = 0; i < count; ++i) {
        if (!reported[i]) PostEvent(TLWL::WLEvent(36, false, static_cast<uintptr_t>(i), 0, requestId));
      }
      break;
    }
    TLSleepMicroseconds(kQosPollMicroseconds);
  }
  // The answers belong to the lookup, so qos must not be read after this.
  qosCalls_.release(qos_);
  qos_ = nullptr;
  return true;
}

// Idle is stored last: IsIdle reads it without the lock, and by then the old parameters are gone.
// Clearing the cancel flag keeps it from ending the next measurement.
void TLWLD::Xbox360LiveMatchingSystem::Finish() {
  TLScopedLock lock(lock_);
  cancelRequested_ = false;
  searchProperties_.clear();
  targets_.clear();
  requestId_ = 0;
  operation_.store(kIdle);
}
