// The peer-to-peer system of the platform's online service: once the user is signed in
// (and 2000 ms later) it hosts its lobby session, an internal light session of 32 slots
// that peers join, and reports itself ready with event 46 when that session has started;
// it ends with event 47 once its sessions are gone. A connection to a peer either joins
// the peer's lobby session with an internal light session of its own (Connect) or waits
// for a peer to join this system's lobby session (Listen); it is connected (state 4) once
// the session's member for the peer has joined, and falls back to 0 when the peer goes or
// does not answer within the session time-out plus 3 s.
//
// Locks: the connection lock covers Start, Stop, Update and the settings; the lobby
// session's own lock is taken inside it, never the other way round.
#pragma once

#include <atomic>

#include "ApplicationLibrary/Wickerline2/source/matching/SessionManager.h"
#include "ApplicationLibrary/Wickerline2/source/session/SessionLightImpl.h"

namespace TLWLD {

class Xbox360LiveSessionLight;
class Xbox360LiveP2PSystem;

class Xbox360LiveP2PConnection {
 public:
  enum State : tl_int32 { kIdle = 0, kConnecting = 1, kListening = 2, kDisconnecting = 3, kConnected = 4 };
  // The extra wait beyond the session time-out.
  static constexpr tl_uint64 kGraceMs = 3000;

  Xbox360LiveP2PConnection(Xbox360LiveP2PSystem* system, tl_uint32 id);
  ~Xbox360LiveP2PConnection();
  Xbox360LiveP2PConnection(const Xbox360LiveP2PConnection&) = delete;
  Xbox360LiveP2PConnection& operator=(const Xbox360LiveP2PConnection&) = delete;

  tl_int32 AddRef();
  // At 0 the connection is deleted; below two references (only the system's left) it is
  // marked released.
  tl_int32 Release();
  tl_int32 GetState();
  tl_uint32 GetId() const { return id_; }
  TLWL::WLRefHandle GetPeer();
  // The peer's online id while connected; empty otherwise.
  TLWL::WLOnlineIdDataRef GetPeerOnlineId();
  // While connected: the socket manager's statistics of the peer's connection on the
  // description with the id; false otherwise or without such a description.
  bool GetStatistics(tl_int32 channel, TLNW::TLChannelStatistics* out);
  // Only in state 0: connects to the peer's lobby session.
  bool Connect(const TLWL::WLRefHandle& peer);
  // Only in state 0: waits for a peer that joins our lobby session.
  bool Listen();
  bool Disconnect();
  // The socket manager's stream of the connected peer on the description with the id.
  TLIO::TLOutputStream* OpenOutputStream(tl_int32 channel);
  TLIO::TLInputStream* OpenInputStream(tl_int32 channel);
  void CloseOutputStream(TLIO::TLOutputStream* stream);
  void CloseInputStream(TLIO::TLInputStream* stream);

  // The system's side (main thread, under the system's connection lock).
  void Update(tl_uint64 now);
  bool AcceptIncoming(const TLWL::WLRefHandle& peer, Xbox360LiveSessionLight* lobby, tl_uint64 now);
  bool IsReleased() const { return released_.load(); }
  void Detach();
  // Takes the bytes the peer left on the port (replacing an earlier entry of the port).
  void Retain(tl_uint16 port, TLWL::WLVector<tl_uint8>& bytes);

 private:
  SessionMemberLight* PeerMember();
  void DropSession();
  bool FindDescription(tl_int32 channel, WLSocketDescriptor* out);

  Xbox360LiveP2PSystem* system_;
  tl_uint32 id_;
  tl_int32 state_ = kIdle;
  TLWL::WLRefHandle peer_;
  Xbox360LiveSessionLight* session_ = nullptr;  // one reference
  bool ownSession_ = false;                     // false: the system's lobby session
  tl_uint64 deadline_ = 0;
  std::atomic<tl_int32> count_{0};
  std::atomic<bool> released_{false};
  LightMutex lock_;
  struct Retained {
    tl_uint16 port = 0;
    TLWL::WLVector<tl_uint8> bytes;
    MessageInput* stream = nullptr;  // over bytes, made on the first open
  };
  TLWL::WLVector<Retained*> retained_;
};

class Xbox360LiveP2PSystem : public P2PSystem, public SessionLightListener {
 public:
  enum State : tl_int32 { kStopped = 0, kStarted = 1, kSignedIn = 2, kCreatingLobby = 3, kReady = 4, kStopping = 5 };
  static constexpr tl_uint64 kSignInDelayMs = 2000;
  static constexpr tl_int32 kLobbySlots = 32;
  static constexpr tl_uint32 kLeaveStopped = 0xFF000023u;
  static constexpr tl_uint32 kLeaveLobbyLost = 0xFF000024u;

  // Whether the user is signed in (the middleware's sign-in by default; tests replace it).
  typedef bool (*SignInQuery)();
  static void SetSignInQuery(SignInQuery query);

  Xbox360LiveP2PSystem();
  ~Xbox360LiveP2PSystem() override;

  // P2PSystem
  bool Start(tl_uint32 mode, const TLWL::WLVector<TLWL::WLChannelConfig>& channels) override;
  void Stop() override;
  void Update() override;
  bool IsReady() override;
  bool SetSocketSettings(const TLWL::WLVector<TLWL::WLChannelConfig>& channels) override;
  tl_int32 GetSessionInfo(void* buffer, tl_uint32 size) override;

  // SessionLightListener: no peer connection waits for anyone yet.
  bool AcceptPeer(const TLWL::WLRefHandle& member, bool host) override;
  // Keeps what the peer sent and nobody read, for its connection to read after the end.
  void OnPeerDisconnected(const TLWL::WLRefHandle& member, tl_uint16 port, const void* bytes,
                          tl_uint32 count) override;

  tl_int32 GetState();
  Xbox360LiveSessionLight* GetLobbySession() { return lobby_; }
  // When ready: a new connection with one reference for the caller; null otherwise.
  Xbox360LiveP2PConnection* CreateConnection();
  tl_size GetConnectionCount();
  // A new internal session for a connection (one reference for the caller), registered
  // with the session manager's repository when there is one.
  Xbox360LiveSessionLight* MakeConnectionSession();
  tl_uint64 ReadNow() { return services_.clock(); }
  // The duplicate-connection tie-break (under the connection lock, with the asking
  // connection's own lock held): true when `self`, about to connect to or take `peer`,
  // yields to another connection whose peer has the same 36-byte platform address: that
  // one is connected, or its peer's 8-byte session id is not less than this peer's. When
  // this one wins, the other is told to disconnect. Peers without an address never match.
  bool YieldsToDuplicate(Xbox360LiveP2PConnection* self, const TLWL::WLRefHandle& peer);

 private:
  bool CreateLobby();
  void ReleaseLobby(tl_uint32 reason);
  void Post(tl_int32 kind, bool success);
  static bool ToDescriptions(const TLWL::WLVector<TLWL::WLChannelConfig>& channels, WLSocketDescriptorList& out);

  LightMutex connectionLock_;
  tl_int32 state_ = kStopped;
  tl_uint32 gameMode_ = 0;
  WLSocketDescriptorList socketSettings_;
  Xbox360LiveSessionLight* lobby_ = nullptr;  // one reference
  bool lobbyRegistered_ = false;
  tl_uint64 readyAt_ = 0;
  SessionLightServices services_;
  TLWL::WLVector<Xbox360LiveP2PConnection*> connections_;  // one reference each
  struct Pending {
    Xbox360LiveP2PConnection* connection;
    TLWL::WLRefHandle peer;
  };
  TLWL::WLVector<Pending> pending_;
  TLWL::WLVector<Xbox360LiveSessionLight*> sessions_;  // connection sessions, one reference each
  bool incomingChanged_ = false;
  struct Incoming {
    TLWL::WLRefHandle peer;
    tl_uint16 port;
    TLWL::WLVector<tl_uint8> bytes;
  };
  TLWL::WLVector<Incoming> incoming_;
  tl_uint32 nextConnectionId_ = 0;
  LightMutex pendingLock_;
};

// A handle on the peer-to-peer system's lobby session that the matching system hands
// out: entering publishes the player's properties on the lobby session (event 43),
// leaving ends that (event 44). Counted; the matching system deletes it once the last
// outside reference went.
class Xbox360LiveLobby {
 public:
  // Advertising goes through the request queue to the matching system.
  Xbox360LiveLobby(tl_uint32 id, Xbox360LiveSessionLight* lobbySession, MatchingSystem* matching);
  ~Xbox360LiveLobby();
  Xbox360LiveLobby(const Xbox360LiveLobby&) = delete;
  Xbox360LiveLobby& operator=(const Xbox360LiveLobby&) = delete;
  tl_int32 AddRef() { return ++count_; }
  tl_int32 Release() { return --count_; }
  tl_int32 GetCount() const { return count_.load(); }
  tl_uint32 GetId() const { return id_; }
  // False unless the lobby session is in the session (state 2 or 3).
  bool Enter(const TLWL::WLVector<TLWL::WLValue>& properties, tl_uint32 requestId);
  bool Leave(tl_uint32 requestId);
  bool SetProperties(const TLWL::WLVector<TLWL::WLValue>& properties);
  // Queues a lobby search of the matching system with the properties, the count and the
  // tag; false when the queue is closed or there is no matching system.
  bool Advertise(const TLWL::WLVector<TLWL::WLValue>& properties, tl_int32 count, tl_uint32 tag);
  bool IsEntered() const { return entered_; }

 private:
  tl_uint32 id_;
  Xbox360LiveSessionLight* session_;  // one reference
  MatchingSystem* matching_;
  bool entered_ = false;
  std::atomic<tl_int32> count_{0};
  SessionLightServices services_;
};

// Makes the platform's peer-to-peer system on the middleware heap.
P2PSystem* CreateLiveP2PSystem();

}  // namespace TLWLD
