// The session manager behind TLWL::WLSessionManager and its thread "Wickerline Main".
// Once per cycle the thread refreshes the sign-in on its first cycle, starts the head of
// the request queue, prunes the player data, updates the matching and peer-to-peer
// systems, runs every light session and drops those nobody holds any more, then updates
// the ranking manager. StartMainThread and StopMainThread bring up and tear down the
// thread with its companions: the request queue, the player-data manager and the ranking
// hold.
#pragma once

#include "ApplicationLibrary/Wickerline2/source/matching/RequestManager.h"

namespace TLWLD {
class Xbox360LiveLobby;
class Xbox360LiveP2PConnection;
}  // namespace TLWLD

namespace TLWL {

// The game's interface to sessions and matching. Asynchronous operations answer whether
// the request was queued; the outcome arrives as an event carrying the tag.
class WLSessionManager {
 public:
  virtual ~WLSessionManager() {}
  virtual bool AreAllSessionsIdle() = 0;
  virtual bool IsP2PReady() = 0;
  virtual WLSessionHandle CreateSession() = 0;
  virtual bool SetP2PChannels(const WLVector<WLChannelConfig>& channels) = 0;
  // A new peer-to-peer connection with one reference for the caller; null unless the
  // peer-to-peer system is ready.
  virtual TLWLD::Xbox360LiveP2PConnection* CreateP2PConnection() = 0;
  virtual tl_int32 GetP2PSessionInfo(void* buffer, tl_uint32 size) = 0;
  // A new lobby over the peer-to-peer system's lobby session with one reference for the
  // caller; null unless that system is ready.
  virtual TLWLD::Xbox360LiveLobby* CreateLobby() = 0;
  // Queues a search for lobby records (event 45 with the records, carrying the tag).
  virtual bool SearchLobbies(const WLVector<WLValue>& values, tl_int32 count, tl_uint32 tag) = 0;
  virtual bool QueueServerRequest(const WLServerEndpoint& endpoint, tl_int32 first, tl_int32 second,
                                  tl_uint32 tag) = 0;
  virtual bool QueueServerRequest(tl_int32 first, tl_int32 second, tl_uint32 tag) = 0;
  virtual WLSessionHandle FindSession(tl_uint32 number) = 0;
  virtual bool SearchSessions(const WLServerEndpoint& endpoint, const WLVector<WLValue>& criteria,
                              const WLVector<WLValue>& values, tl_int32 count, tl_uint32 tag) = 0;
  virtual bool SearchSessions(const WLVector<WLValue>& criteria, const WLVector<WLValue>& values, tl_int32 count,
                              tl_uint32 tag) = 0;
  virtual bool QuerySessions(const WLVector<WLSessionInfo>& sessions, tl_uint32 tag) = 0;
  virtual bool RequestServerList(tl_int32 count, tl_uint32 tag) = 0;
  virtual bool RequestServerEndpoints(tl_int32 server, tl_uint32 tag) = 0;
  virtual void Reserved() = 0;
  virtual void SetServerEndpoint(const WLServerEndpoint& endpoint) = 0;
  virtual bool QueryMatching(tl_int32 value) = 0;
  virtual tl_int32 GetMatchingState() = 0;
  virtual bool InitP2PSystem(tl_uint32 mode, const WLVector<WLChannelConfig>& channels) = 0;
  virtual bool ShutdownP2PSystem() = 0;
};

}  // namespace TLWL

namespace TLWLD {

class Xbox360VoiceChat;

// The peer-to-peer system of the session layer, as far as the session manager uses it.
class P2PSystem {
 public:
  // The size of the platform's session information record.
  static constexpr tl_uint32 kSessionInfoSize = 60;
  virtual ~P2PSystem() {}
  virtual bool Start(tl_uint32 mode, const TLWL::WLVector<TLWL::WLChannelConfig>& channels) = 0;
  // Leaves its light sessions.
  virtual void Stop() = 0;
  virtual void Update() = 0;
  virtual bool IsReady() = 0;
  virtual bool SetSocketSettings(const TLWL::WLVector<TLWL::WLChannelConfig>& channels) = 0;
  // Writes the platform session information of its light session (kSessionInfoSize
  // bytes) and answers its size, or -1.
  virtual tl_int32 GetSessionInfo(void* buffer, tl_uint32 size) = 0;
};

// Makers of the session layer's live systems on the middleware heap (null on failure).
// The matching system and the peer-to-peer system are the platform's live ones.
typedef MatchingSystem* (*MatchingSystemFactory)();
typedef P2PSystem* (*P2PSystemFactory)();
typedef RankingManager* (*RankingManagerFactory)();
void SetMatchingSystemFactory(MatchingSystemFactory factory);
void SetP2PSystemFactory(P2PSystemFactory factory);
// The next session manager's ranking manager (null: the platform's live one,
// CreateLiveRankingManager).
void SetRankingManagerFactory(RankingManagerFactory factory);
// The platform's live matching system (Xbox360LiveMatchingSystem): server list (servers 1
// to count, event 40) and endpoints (one endpoint (1, 0, 0), event 41), server requests
// accepted, searches and quality measurements on its worker, platform light sessions.
MatchingSystem* CreateLiveMatchingSystem();
// The local network's matching system (Xbox360SystemLinkMatchingSystem): local-network
// sessions and searches, no light sessions; its searches broadcast.
MatchingSystem* CreateSystemLinkMatchingSystem();

// The light sessions of live mode, with the session and member counters and the server
// endpoint.
class SessionManagerRepository {
 public:
  SessionManagerRepository() {}
  SessionManagerRepository(const SessionManagerRepository&) = delete;
  SessionManagerRepository& operator=(const SessionManagerRepository&) = delete;
  virtual ~SessionManagerRepository();
  tl_uint32 NextSessionNumber();
  tl_uint32 NextMemberNumber();
  // Replaces the vector by the list, with one reference per element for the caller.
  void CopySessions(TLWL::WLVector<SessionLight*>& out);
  bool AddSession(SessionLight* session);
  void RemoveSession(SessionLight* session);
  void SetServerInfo(const TLWL::WLServerEndpoint& endpoint);
  TLWL::WLServerEndpoint GetServerInfo();
  tl_size GetSessionCount();
  // The platform's voice chat the light sessions register with; none in the base.
  Xbox360VoiceChat* GetVoiceChat() { return voice_; }

 protected:
  // Made by the platform form; deleted after the sessions were released, so that no
  // session outlives it through the repository.
  Xbox360VoiceChat* voice_ = nullptr;

 private:
  LightMutex lock_;
  TLWL::WLVector<SessionLight*> sessions_;
  tl_uint32 nextSession_ = 1;
  tl_uint32 nextMember_ = 1;
  TLWL::WLServerEndpoint server_;
};

// Releases every reference of a copied session list and empties it.
void ReleaseSessions(TLWL::WLVector<SessionLight*>& sessions);

class SessionManager : public Thread, public TLWL::WLSessionManager {
 public:
  static constexpr tl_int32 kPeriod = 8333;
  static constexpr tl_uint32 kStackSize = 32768;

  SessionManager();
  ~SessionManager() override;

  bool AreAllSessionsIdle() override;
  bool IsP2PReady() override;
  TLWL::WLSessionHandle CreateSession() override;
  bool SetP2PChannels(const TLWL::WLVector<TLWL::WLChannelConfig>& channels) override;
  // From the platform's peer-to-peer system and live matching system (null with others).
  Xbox360LiveP2PConnection* CreateP2PConnection() override;
  tl_int32 GetP2PSessionInfo(void* buffer, tl_uint32 size) override;
  Xbox360LiveLobby* CreateLobby() override;
  bool SearchLobbies(const TLWL::WLVector<TLWL::WLValue>& values, tl_int32 count, tl_uint32 tag) override;
  bool QueueServerRequest(const TLWL::WLServerEndpoint& endpoint, tl_int32 first, tl_int32 second,
                          tl_uint32 tag) override;
  bool QueueServerRequest(tl_int32 first, tl_int32 second, tl_uint32 tag) override;
  TLWL::WLSessionHandle FindSession(tl_uint32 number) override;
  bool SearchSessions(const TLWL::WLServerEndpoint& endpoint, const TLWL::WLVector<TLWL::WLValue>& criteria,
                      const TLWL::WLVector<TLWL::WLValue>& values, tl_int32 count, tl_uint32 tag) override;
  bool SearchSessions(const TLWL::WLVector<TLWL::WLValue>& criteria, const TLWL::WLVector<TLWL::WLValue>& values,
                      tl_int32 count, tl_uint32 tag) override;
  bool QuerySessions(const TLWL::WLVector<TLWL::WLSessionInfo>& sessions, tl_uint32 tag) override;
  bool RequestServerList(tl_int32 count, tl_uint32 tag) override;
  bool RequestServerEndpoints(tl_int32 server, tl_uint32 tag) override;
  void Reserved() override {}
  void SetServerEndpoint(const TLWL::WLServerEndpoint& endpoint) override;
  bool QueryMatching(tl_int32 value) override;
  tl_int32 GetMatchingState() override;
  // True when the new system accepted the arguments; false when it could not be made.
  bool InitP2PSystem(tl_uint32 mode, const TLWL::WLVector<TLWL::WLChannelConfig>& channels) override;
  bool ShutdownP2PSystem() override;

  // Live mode only: live false is a fatal error (system link is not supported).
  bool Start(bool live, bool ignored);
  void Update() override;
  void RefreshSignIn(tl_int32 strict);
  void ReleaseP2PSystem();
  // The peer-to-peer system made by InitP2PSystem, null before; it stays until the next
  // InitP2PSystem or ReleaseP2PSystem, which the caller's thread must not race.
  P2PSystem* GetP2PSystem();
  // Drops the socket manager's start count taken by Start (once).
  void ReleaseSockets();
  // The installed matching system's engine protocol for a socket kind (4097 without one).
  tl_uint32 TranslateSocketKind(tl_int32 kind);
  bool HasCompletedFirstCycle() const { return firstCycle_.load(std::memory_order_acquire); }
  RankingManager* GetRankingManager() { return ranking_; }
  SessionManagerRepository* GetRepository() { return repository_; }

 private:
  MatchingSystem* matching_ = nullptr;
  P2PSystem* p2p_ = nullptr;
  RankingManager* ranking_ = nullptr;
  bool live_ = true;
  std::atomic<bool> firstCycle_{false};
  bool refresh_ = false;
  bool socketsAcquired_ = false;
  SessionManagerRepository* repository_ = nullptr;
  LightMutex lock_;
};

SessionManager* GetSessionManager();
// The instance when it exists (builds nothing).
SessionManager* PeekSessionManager();
void DestroySessionManager();
bool IsMainThreadStarted();
bool StartMainThread(bool live, bool ignored);
void StopMainThread();
// How long StopMainThread waits for the queue and then the sessions before it gives up
// with a trace (milliseconds).
void SetStopWaitLimit(tl_uint64 milliseconds);

}  // namespace TLWLD
