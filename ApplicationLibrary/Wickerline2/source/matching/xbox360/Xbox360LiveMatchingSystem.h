// The matching system of the platform's online service: it makes the platform light
// sessions, maps socket kinds to the platform's transports, keeps the local player's
// platform identity current and runs the platform searches and quality-of-service
// measurements on its worker thread "Wickerline SessionSearch", one operation at a time.
//
// Events: a search posts 16 with the sessions found; a measurement posts one 36 per
// measured session (context: the session's index, value: its quality 0-4, result: false
// when it was not measured) and then 35; a search for records posts 45 with them. Every
// event carries the request's tag.
#pragma once

#include <atomic>

#include "ApplicationLibrary/Wickerline2/source/matching/RequestManager.h"
#include "ApplicationLibrary/Wickerline2/source/matching/SessionManager.h"
#include "Platform/Live/XLiveSession.h"

namespace TLWLD {

class Xbox360LiveLobby;
class Xbox360LiveP2PSystem;

// The platform's quality-of-service calls (the platform's own by default; tests replace them).
struct QosCalls {
  decltype(&XNetQosLookup) lookup = &XNetQosLookup;
  decltype(&XNetQosRelease) release = &XNetQosRelease;
};
void SetQosCalls(const QosCalls* calls);

class Xbox360LiveMatchingSystem : public MatchingSystem {
 public:
  enum Operation : tl_int32 { kIdle = 0, kSearch = 7, kQos = 21, kSearchRecords = 25 };
  static constexpr tl_uint32 kDefaultMaxResults = 50;
  static constexpr tl_int32 kQosPollMicroseconds = 66666;
  // Probes per target.
  static constexpr DWORD kQosProbes = 8;

  Xbox360LiveMatchingSystem();
  ~Xbox360LiveMatchingSystem() override;

  // MatchingSystem
  bool Start() override;
  void Shutdown() override;
  void Update() override;
  bool RefreshSignIn(tl_int32 strict) override;
  SessionLight* CreateLightSession() override;
  // No yes/no query is answered by this form.
  bool QueryMatching(tl_int32) override { return false; }
  tl_int32 GetMatchingState() override { return GetResult(); }
  tl_uint32 TranslateSocketKind(tl_int32 kind) override { return MapProtocol(kind); }
  bool IsBusy() override { return false; }
  bool IsOperationRunning() override { return !IsIdle(); }
  bool SearchSessions(const TLWL::WLVector<TLWL::WLValue>& criteria, const TLWL::WLVector<TLWL::WLValue>& values,
                      tl_int32 count, tl_uint32 tag, const TLWL::WLServerEndpoint& server) override;
  bool ServerRequest(tl_uint32, const TLWL::WLServerEndpoint&, tl_int32, tl_int32) override { return true; }
  bool QuerySessions(const TLWL::WLVector<TLWL::WLSessionInfo>& sessions, tl_uint32 tag) override;
  bool RequestServerList(tl_int32 count, tl_uint32 tag) override;
  bool RequestServerEndpoints(tl_int32 server, tl_uint32 tag) override;
  bool SearchLobbies(const TLWL::WLVector<TLWL::WLValue>& values, tl_int32 count, tl_uint32 tag) override;

  // The platform transport of a middleware socket kind: 0x4001 for voice/data (0x2000),
  // 0x4000 for the others; stream sockets (0x1000) are not supported (a panic).
  tl_uint32 MapProtocol(tl_int32 kind);
  // Each false while another operation runs or with nothing to do.
  bool BeginSearch(const TLWL::WLVector<TLWL::WLValue>& properties, tl_uint32 maxResults, tl_uint32 requestId);
  bool BeginSearchRecords(const TLWL::WLVector<TLWL::WLValue>& properties, tl_uint32 maxResults,
                          tl_uint32 requestId);
  // The sessions by their 60-byte platform session information.
  bool BeginQosMeasurement(const TLWL::WLVector<TLWL::WLSessionInfo>& sessions, tl_uint32 requestId);
  void CancelOperation();
  bool IsIdle();
  tl_int32 GetOperation();
  // This form keeps no operation result: its operations report through their events.
  tl_int32 GetResult() const { return 0; }
  // The user's platform id and name (user preferences) and the title address become the
  // local player's; false without an id.
  bool UpdateLocalPlayer(tl_uint32 userIndex);
  // When the peer-to-peer system is ready: a new lobby over its lobby session, kept in the
  // list (one reference for the caller); null otherwise.
  Xbox360LiveLobby* CreateLobby(Xbox360LiveP2PSystem* system);
  tl_size GetLobbyCount();
  // The quality of one measured answer.
  static tl_int32 QualityOf(const XNQOSINFO& answer);

  // The worker's pass: runs the pending operation, if any, and posts its events.
  void RunOperation();
  // Whether the worker thread runs (it starts with the system).
  bool IsWorkerStarted() const { return worker_.IsStarted(); }

 private:
  class SearchWorker : public Thread {
   public:
    explicit SearchWorker(Xbox360LiveMatchingSystem* owner)
        : Thread("Wickerline SessionSearch", 8192, 16666), owner_(owner) {}
    void Update() override { owner_->RunOperation(); }

   private:
    Xbox360LiveMatchingSystem* owner_;
  };

  bool Begin(Operation operation, tl_uint32 requestId);
  bool MeasureQos(bool* cancelled);
  void Finish();

  LightMutex lock_;
  std::atomic<bool> cancelRequested_{false};
  std::atomic<tl_int32> operation_{kIdle};
  TLWL::WLVector<TLWL::WLValue> searchProperties_;
  tl_uint32 maxResults_ = kDefaultMaxResults;
  TLWL::WLVector<XSESSION_INFO> targets_;
  XNQOS* qos_ = nullptr;
  tl_uint32 requestId_ = 0;
  tl_uint64 userId_ = 0;
  bool networkStarted_ = false;
  QosCalls qosCalls_;
  TLWL::WLVector<Xbox360LiveLobby*> lobbies_;
  tl_uint32 nextLobbyId_ = 0;
  SearchWorker worker_;
};

// The session manager's repository on the platform's online service: it owns the
// platform's voice chat (made with it, switched by the configuration's voice flag) and
// hands it to the light sessions; the matching system's update runs the voice chat's.
class Xbox360SessionManagerRepository : public SessionManagerRepository {
 public:
  Xbox360SessionManagerRepository();
};

}  // namespace TLWLD
