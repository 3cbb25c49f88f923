// The network steps' services over the middleware: the peer-to-peer system of its session
// manager, its event manager, the local player, the platform's title address, the
// peer-to-peer connections, and the game session's members.
//
// Finding a peer by its online id: the request looks for the lobby session that the
// peer's peer-to-peer system hosts under the peer's name (the platform's session search)
// and hands the peer met there to the connection, which then connects; it is pending for
// no longer than that one search.
#include <cstring>
#include <new>

#include "ApplicationLibrary/Wickerline2/source/WLMiddleware.h"
#include "ApplicationLibrary/Wickerline2/source/WLSessionLayer.h"
#include "ApplicationLibrary/Wickerline2/source/matching/SessionManager.h"
#include "ApplicationLibrary/Wickerline2/source/playerdata/PlayerDataManager.h"
#include "ApplicationLibrary/Wickerline2/source/session/XSessionAPIManager.h"
#include "ApplicationLibrary/Wickerline2/source/session/Xbox360LiveP2PSystem.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Platform/Live/XLive.h"
#include "Source/Net/NetHeap.h"
#include "Source/Net/Steps/ZarnNetStepServices.h"
#include "Source/Net/ZarnNetManImp.h"
#include "Source/Net/ZarnSessionManagerImp.h"

namespace NS_ZARN {

namespace {

ZarnNetStepServices* g_installed = nullptr;

TLWLD::Xbox360LiveP2PSystem* P2P() {
  TLWLD::SessionManager* sessions = TLWLD::PeekSessionManager();
  return sessions ? dynamic_cast<TLWLD::Xbox360LiveP2PSystem*>(sessions->GetP2PSystem()) : nullptr;
}

void IdOf(const TLWL::WLRefHandle& player, tl_uint8 out[16]) {
  const TLString name = player.IsValid() ? player.GetDisplayName() : TLString();
  ZarnNetManImp::NetIdFromWide(out, name.c_str());
}

class LiveConnection : public ZarnNetPeerConnection {
 public:
  explicit LiveConnection(TLWLD::Xbox360LiveP2PConnection* c) : c_(c) {}
  tl_int32 GetState() override { return c_->GetState(); }
  tl_int32 GetNumber() override { return static_cast<tl_int32>(c_->GetId()); }
  bool Listen() override { return c_->Listen(); }
  bool Disconnect() override { return c_->Disconnect(); }
  bool GetPeerId(tl_uint8 out[16]) override {
    TLWL::WLRefHandle peer = c_->GetPeer();
    if (!peer.IsValid()) return false;
    IdOf(peer, out);
    return true;
  }
  void Release() override {
    c_->Disconnect();
    c_->Release();
    TLDelete(this);
  }
  TLIO::TLInputStream* OpenInputStream(tl_int32 channel) override { return c_->OpenInputStream(channel); }
  void ReleaseInputStream(tl_int32, TLIO::TLInputStream* s) override { c_->CloseInputStream(s); }
  TLIO::TLOutputStream* OpenOutputStream(tl_int32 channel) override { return c_->OpenOutputStream(channel); }
  void ReleaseOutputStream(tl_int32, TLIO::TLOutputStream* s) override { c_->CloseOutputStream(s); }
  TLWLD::Xbox360LiveP2PConnection* Get() const { return c_; }

 private:
  TLWLD::Xbox360LiveP2PConnection* c_;
};

class LiveConnectRequest : public ZarnNetConnectRequest {
 public:
  explicit LiveConnectRequest(LiveConnection* connection) : connection_(connection) {}
  bool Start(const tl_uint8 peerId[16]) override {
    TLWL::WLRefHandle peer = FindPeer(ZarnNetManImp::NetIdToString(peerId));
    return peer.IsValid() && connection_->Get()->Connect(peer);
  }
  bool IsPending() override { return false; }

 private:
  // A peer-to-peer system's lobby session: its 32 slots (a game session of the same
  // player may carry the same game type and mode).
  static bool IsLobbySession(const TLWL::WLSessionInfo& s) {
    for (const TLWL::WLValue& v : s.GetValues()) {
      if (v.GetKey() == static_cast<tl_int32>(0x80000001u) && v.Equals(TLWLD::Xbox360LiveP2PSystem::kLobbySlots)) {
        return true;
      }
    }
    return false;
  }
  // The host of the first lobby session the user of that name hosts.
  static TLWL::WLRefHandle FindPeer(const TLString& name) {
    TLWL::WLVector<TLWL::WLSessionInfo> found;
    TLWL::WLVector<TLWL::WLValue> values;
    TLWL::WLVectorAppend(values, TLWL::WLValue(32779, 1, 0));
    TLWL::WLVectorAppend(values, TLWL::WLValue(32778, 1, 0));
    TLWL::WLVectorAppend(values, TLWL::WLValue(static_cast<tl_int32>(0x80000008u), 0, 0));
    if (name.empty() || !TLWLD::XSessionAPIManager::SearchSessions(values, 8, found)) return TLWL::WLRefHandle();
    for (const TLWL::WLSessionInfo& s : found) {
      XSESSION_INFO info{};
      if (s.GetName() != name || !IsLobbySession(s) || !s.CopyPlatformData(&info, sizeof info)) continue;
      TLWL::WLOnlineIdDataRef id = s.GetOnlineId();
      TLWLD::LivePlayerDataDescription description(id.Get(), &info);
      TLWL::WLRefHandle peer;
      TLWLD::GetPlayerDataManager()->FindOrCreate(peer, description);
      return peer;
    }
    return TLWL::WLRefHandle();
  }

  LiveConnection* connection_;
};

// The middleware's lobby over the peer-to-peer system's lobby session; member searches go
// through the session manager's request queue as lobby record searches.
class LiveLobby : public ZarnNetLobby {
 public:
  explicit LiveLobby(TLWLD::Xbox360LiveLobby* lobby) : lobby_(lobby) {}
  bool Join(const TLWL::WLVector<TLWL::WLValue>& attributes, tl_uint32 tag) override {
    return lobby_->Enter(attributes, tag);
  }
  bool Leave(tl_uint32 tag) override { return lobby_->Leave(tag); }
  bool SetAttributes(const TLWL::WLVector<TLWL::WLValue>& attributes) override {
    return lobby_->SetProperties(attributes);
  }
  bool SearchMembers(const TLWL::WLVector<TLWL::WLValue>& query, tl_int32 maximum, tl_uint32 tag) override {
    TLWLD::SessionManager* sessions = TLWLD::PeekSessionManager();
    return sessions && sessions->SearchLobbies(query, maximum, tag);
  }
  bool IsJoined() override { return lobby_->IsEntered(); }
  // The matching system deletes the lobby once its last reference went.
  void Release() override {
    lobby_->Release();
    TLDelete(this);
  }

 private:
  TLWLD::Xbox360LiveLobby* lobby_;
};

class LiveServices : public ZarnNetStepServices {
 public:
  bool StartP2PSystem(const tl_uint32 config[7]) override {
    TLWLD::SessionManager* sessions = TLWLD::PeekSessionManager();
    if (!sessions) return false;
    TLWL::WLVector<TLWL::WLChannelConfig> channels;
    TLWL::WLVectorAppend(channels, TLWL::WLChannelConfig(static_cast<tl_int32>(config[0]), config[1], config[2],
                                                         config[3], config[4], config[5], config[6]));
    return sessions->InitP2PSystem(1, channels);
  }
  // A system that is not running ends with no event: the stop is not taken.
  bool StopP2PSystem() override {
    TLWLD::SessionManager* sessions = TLWLD::PeekSessionManager();
    TLWLD::Xbox360LiveP2PSystem* system = P2P();
    if (!sessions || !system || system->GetState() == TLWLD::Xbox360LiveP2PSystem::kStopped) return false;
    return sessions->ShutdownP2PSystem();
  }
  void AddListener(ZarnNetEventCallback callback, void* user) override {
    if (TLWL::WLEventManager* events = TLWL::WLGetEventManager()) events->AddListener(callback, user);
  }
  void RemoveListener(ZarnNetEventCallback callback, void* user) override {
    if (TLWL::WLEventManager* events = TLWL::WLGetEventManager()) events->RemoveListener(callback, user);
  }
  bool IsSignedIn() override { return TLWL::WLIsSignedIn(); }
  bool GetLocalAddress(tl_uint8 out[16]) override {
    XNADDR address{};
    if (XNetGetTitleXnAddr(&address) == XNET_GET_XNADDR_PENDING) return false;
    tl_uint8 bytes[sizeof address];
    std::memcpy(bytes, &address, sizeof address);
    std::memcpy(out, bytes, 16);
    return true;
  }
  bool GetOnlineName(tl_uint8 out[16]) override {
    TLWL::WLRefHandle own;
    TLWL::WLGetLocalPlayer(own);
    if (!own.IsValid()) return false;
    IdOf(own, out);
    return out[0] != 0;
  }
  ZarnNetPeerConnection* CreateConnection() override {
    TLWLD::SessionManager* sessions = TLWLD::PeekSessionManager();
    TLWLD::Xbox360LiveP2PConnection* c = sessions ? sessions->CreateP2PConnection() : nullptr;
    if (!c) return nullptr;
    LiveConnection* wrapped = new (alignof(LiveConnection), GetNetHeap()) LiveConnection(c);
    if (!wrapped) c->Release();
    return wrapped;
  }
  ZarnNetConnectRequest* CreateConnectRequest(ZarnNetPeerConnection* connection, tl_uint8) override {
    LiveConnection* live = dynamic_cast<LiveConnection*>(connection);
    return live ? new (alignof(LiveConnectRequest), GetNetHeap()) LiveConnectRequest(live) : nullptr;
  }
  ZarnNetLobby* CreateLobby() override {
    TLWLD::SessionManager* sessions = TLWLD::PeekSessionManager();
    TLWLD::Xbox360LiveLobby* lobby = sessions ? sessions->CreateLobby() : nullptr;
    if (!lobby) return nullptr;
    LiveLobby* wrapped = new (alignof(LiveLobby), GetNetHeap()) LiveLobby(lobby);
    if (!wrapped) lobby->Release();
    return wrapped;
  }
  bool IsSessionMember(const tl_uint8 id[16]) override {
    ZarnSessionManagerImp* session = ZarnSessionManagerImp::GetInstance();
    if (!session) return false;
    for (tl_int32 i = 0; i < session->GetMemberCount(); ++i) {
      tl_uint8 other[16];
      IdOf(session->GetMember(i), other);
      if (std::memcmp(other, id, 16) == 0) return true;
    }
    return false;
  }
};

}  // namespace

ZarnNetStepServices& GetLiveStepServices() {
  static LiveServices services;
  return services;
}

ZarnNetStepServices& ZarnNetStepServices::Get() { return g_installed ? *g_installed : GetLiveStepServices(); }
void ZarnNetStepServices::Set(ZarnNetStepServices* services) { g_installed = services; }

}  // namespace NS_ZARN
