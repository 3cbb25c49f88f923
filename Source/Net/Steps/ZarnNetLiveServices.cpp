// The network steps' services over the middleware: the peer-to-peer system of its session
// manager, its event manager, the local player, the platform's title address, the
// peer-to-peer connections, and the game session's members.
//
// Finding a peer by its online id: the peer connection request searches for the lobby
// session that the peer's peer-to-peer system hosts under the peer's name and hands the
// session found to the connection, which then connects.
#include <cstring>
#include <string>
#include <new>

#include "ApplicationLibrary/Wickerline2/source/WLMiddleware.h"
#include "ApplicationLibrary/Wickerline2/source/WLSessionLayer.h"
#include "ApplicationLibrary/Wickerline2/source/matching/SessionManager.h"
#include "ApplicationLibrary/Wickerline2/source/matching/EventManager.h"
#include "ApplicationLibrary/Wickerline2/source/playerdata/OnlineIDData.h"
#include "ApplicationLibrary/Wickerline2/source/playerdata/PlayerDataManager.h"
#include "ApplicationLibrary/Wickerline2/source/session/Xbox360LiveP2PSystem.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Platform/Live/XLive.h"
#include "Source/Net/NetHeap.h"
#include "ClassLibrary/Core/System/TLTrace.h"
#include "Platform/Live/XLiveSession.h"
#include "Source/Net/Steps/ZarnNetSteps.h"
#include "Source/Net/Steps/ZarnNetStepServices.h"
#include "Source/Net/ZarnNetPeerConnectRequest.h"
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

// A matching object of the middleware: opening answers at once (event 43); the search is
// a lobby record search of the session manager's request queue (event 45 with the
// records, the tag given).
class LiveMatching : public ZarnNetMatching {
 public:
  bool IsAlive() override { return TLWLD::PeekSessionManager() != nullptr; }
  bool Open(const ZarnNetProfile&, tl_uint32 tag) override {
    TLWLD::GetEventManager()->Post(TLWL::WLEvent(ZarnNetPeerConnectRequest::kOpened, true, tag));
    return true;
  }
  bool Search(const ZarnNetProfile& criteria, tl_int32 count, tl_uint32 tag) override {
    TLWLD::SessionManager* sessions = TLWLD::PeekSessionManager();
    return sessions && sessions->SearchLobbies(criteria, count, tag);
  }
  void Release() override { TLDelete(this); }
};

class LiveMatchingServices : public ZarnNetMatchingServices {
 public:
  ZarnNetMatching* CreateMatching() override { return new (alignof(LiveMatching), GetNetHeap()) LiveMatching(); }
  void AddListener(TLWL::WLEventCallback callback, void* user) override {
    if (TLWL::WLEventManager* events = TLWL::WLGetEventManager()) events->AddListener(callback, user);
  }
  void RemoveListener(TLWL::WLEventCallback callback, void* user) override {
    if (TLWL::WLEventManager* events = TLWL::WLGetEventManager()) events->RemoveListener(callback, user);
  }
};

LiveMatchingServices& MatchingServices() {
  static LiveMatchingServices services;
  return services;
}

// Finds the peer's lobby session through the peer connection request (the title's query
// 6: the session its peer-to-peer system hosts under the peer's name) and connects to the
// session found: its entry's id is the host's user id, its data the host's 60-byte
// session information.
class LiveConnectRequest : public ZarnNetConnectRequest, public ZarnNetSessionConnector {
 public:
  LiveConnectRequest(LiveConnection* connection, tl_uint8 channel)
      : connection_(connection), request_(this, &MatchingServices(), channel) {}
  bool Start(const tl_uint8 peerId[16]) override {
    std::memcpy(name_, peerId, 16);
    handed_ = said_ = false;
    return request_.Start(peerId);
  }
  bool IsPending() override {
    if (request_.IsPending()) return true;
    if (!handed_ && !said_) TLTrace("ZarnNetConnectStep: no session of %s was found\n", Name().c_str());
    said_ = true;
    return false;
  }
  bool ConnectToSession(tl_int64 sessionId, const void* data, tl_uint32 size) override {
    if (sessionId == 0 || !data || size != sizeof(XSESSION_INFO)) {
      TLTrace("ZarnNetConnectStep: a session entry of %u bytes is no session description\n", size);
      return false;
    }
    XSESSION_INFO info{};
    std::memcpy(&info, data, sizeof info);
    char narrow[17] = {};
    for (tl_size k = 0; k < 16 && name_[k]; ++k) {
      narrow[k] = name_[k] >= 0x20 && name_[k] <= 0x7E ? static_cast<char>(name_[k]) : '?';
    }
    const tl_uint64 host = static_cast<tl_uint64>(sessionId);
    TLWL::WLOnlineIdDataRef onlineId;
    TLWLD::GetPlayerDataManager()->GetOrCreateOnlineId(onlineId, &host, 8, narrow);
    if (!onlineId.Get()) return false;
    if (auto* id = dynamic_cast<TLWLD::Xbox360OnlineIDData*>(onlineId.Get())) id->StoreNameIfEmpty(narrow, 16);
    TLWLD::LivePlayerDataDescription description(onlineId.Get(), &info);
    TLWL::WLRefHandle peer;
    TLWLD::GetPlayerDataManager()->FindOrCreate(peer, description);
    handed_ = peer.IsValid() && connection_->Get()->Connect(peer);
    TLTrace("ZarnNetConnectStep: the session of %s was found, %s\n", Name().c_str(),
            handed_ ? "connecting" : "the connection did not take it");
    return handed_;
  }

 private:
  std::string Name() const {
    char text[17] = {};
    for (tl_size k = 0; k < 16 && name_[k]; ++k) text[k] = name_[k] >= 0x20 && name_[k] <= 0x7E ? name_[k] : '?';
    return text;
  }

  LiveConnection* connection_;
  ZarnNetPeerConnectRequest request_;
  tl_uint8 name_[16] = {};
  bool handed_ = false;
  bool said_ = false;
};

// The title's search queries as the local online service applies them: 6 finds the
// lobby session a peer-to-peer system hosts under its user's name; 1 lists the members of
// the lobby with the tag and channel, 2 to 4 those whose first, second or third target is
// the id asked for.
void RegisterSearchQueries() {
  const XLIVE_SEARCH_RULE lobby{XLIVE_RULE_SLOTS, 0, 0, 0, TLWLD::Xbox360LiveP2PSystem::kLobbySlots};
  const XLIVE_SEARCH_RULE byName{XLIVE_RULE_HOST_NAME, 0, 0x2000001Du, 0x2000001Eu, 0};
  const XLIVE_SEARCH_RULE peer[] = {lobby, byName};
  XLiveLocalSetSearchQuery(6, 2, peer);
  const XLIVE_SEARCH_RULE members[] = {lobby,
                                       {XLIVE_RULE_VALUE, ZarnNetLobbyStep::kInLobbyKey, 0, 0, 1},
                                       {XLIVE_RULE_PROPERTY, 0x1000000Cu, ZarnNetLobbyStep::kQueryTagKey, 0, 0},
                                       {XLIVE_RULE_PROPERTY, 0x1000000Du, ZarnNetLobbyStep::kQueryChannelKey, 0, 0}};
  XLiveLocalSetSearchQuery(1, 4, members);
  for (DWORD target = 0; target < 3; ++target) {
    XLIVE_SEARCH_RULE chose[6] = {members[0], members[1], members[2], members[3]};
    for (int half = 0; half < 2; ++half) {
      chose[4 + half] = {XLIVE_RULE_PROPERTY, ZarnNetLobbyStep::kTargetKeys[target][half],
                         ZarnNetLobbyStep::kQueryIdKeys[half], 0, 0};
    }
    XLiveLocalSetSearchQuery(2 + target, 6, chose);
  }
}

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
  LiveServices() { RegisterSearchQueries(); }
  bool StartP2PSystem(const tl_uint32 config[7]) override {
    TLWLD::SessionManager* sessions = TLWLD::PeekSessionManager();
    if (!sessions) return false;
    TLWL::WLVector<TLWL::WLChannelConfig> channels;
    TLWL::WLVectorAppend(channels, TLWL::WLChannelConfig(static_cast<tl_int32>(config[0]), config[1], config[2],
                                                         config[3], config[4], config[5], config[6]));
    // Game mode 0: the mode the peer and member searches ask for.
    return sessions->InitP2PSystem(0, channels);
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
  ZarnNetConnectRequest* CreateConnectRequest(ZarnNetPeerConnection* connection, tl_uint8 channel) override {
    LiveConnection* live = dynamic_cast<LiveConnection*>(connection);
    return live ? new (alignof(LiveConnectRequest), GetNetHeap()) LiveConnectRequest(live, channel) : nullptr;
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
