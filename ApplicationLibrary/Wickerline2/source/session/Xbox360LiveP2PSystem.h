// The peer-to-peer system of the platform's online service: once the user is signed in
// (and 2000 ms later) it hosts its lobby session, an internal light session of 32 slots
// that peers join, and reports itself ready with event 46 when that session has started;
// it ends with event 47 once its sessions are gone. Peer connections are not made yet:
// the lobby session accepts no incoming peer.
//
// Locks: the connection lock covers Start, Stop, Update and the settings; the lobby
// session's own lock is taken inside it, never the other way round.
#pragma once

#include "ApplicationLibrary/Wickerline2/source/matching/SessionManager.h"
#include "ApplicationLibrary/Wickerline2/source/session/SessionLightImpl.h"

namespace TLWLD {

class Xbox360LiveSessionLight;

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
  bool Initialize(tl_uint32 mode, const TLWL::WLVector<TLWL::WLChannelConfig>& channels) override;
  void Shutdown() override;
  void Update() override;
  bool IsReady() override;
  bool SetChannels(const TLWL::WLVector<TLWL::WLChannelConfig>& channels) override;
  tl_int32 GetSessionInfo(void* buffer, tl_uint32 size) override;

  // SessionLightListener: no peer connection waits for anyone yet.
  bool AcceptPeer(const TLWL::WLRefHandle& member, bool host) override;
  void OnPeerDisconnected(const TLWL::WLRefHandle&) override {}

  tl_int32 GetState();
  Xbox360LiveSessionLight* GetLobbySession() { return lobby_; }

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
};

// Makes the platform's peer-to-peer system on the middleware heap.
P2PSystem* CreateLiveP2PSystem();

}  // namespace TLWLD
