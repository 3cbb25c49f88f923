// Fuzz harness: one message from a peer, read by a joined light session over memory
// sockets and the in-process session service. The first byte chooses the receiver: this
// machine hosting with the peer as a member (even), or this machine as a member with the
// peer holding the host mark (odd); the second byte's low bit puts the proper message head
// ("WKLN", version, then the kind that follows) in front of the rest. Whatever a member
// sends, the host stays host and in its session; in both roles the session's state and
// its members stay consistent and nothing crashes.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "ApplicationLibrary/Wickerline2/source/playerdata/PlayerDataBlocks.h"
#include "ApplicationLibrary/Wickerline2/source/playerdata/PlayerDataManager.h"
#include "ApplicationLibrary/Wickerline2/source/session/Xbox360LiveSessionLight.h"
#include "ApplicationLibrary/Wickerline2/tests/BlockBuilder.h"
#include "ApplicationLibrary/Wickerline2/tests/SessionTestSupport.h"
#include "Platform/Live/XLiveSession.h"

namespace {

tl_uint64 g_now = 1000;
tl_uint64 Clock() { return g_now; }
void Ignore(const TLWL::WLEvent&) {}
int NoQos(const std::uint8_t*, const std::uint8_t*, DWORD, DWORD, DWORD) { return 0; }
tl_uint32 DatagramKind(tl_int32) { return 4097; }

void Start() {
  static bool started = [] {
    TLWLD::InstallLivePlayerData();
    TLWLD::StartPlayerDataManager();
    return true;
  }();
  (void)started;
}

class Rig {
 public:
  Rig() {
    XLiveLocalReset();
    XLiveLocalResetSessions();
    XLiveLocalSetOnline(0, TRUE);
    g_now = 1000;
    manager_.SetEngineSocketFactory({&sessiontest::CreateMemorySocket, &sessiontest::DestroyMemorySocket});
    manager_.SetKindTranslator(&DatagramKind);
    TLWLD::SessionLightServices services;
    services.clock = &Clock;
    services.post = &Ignore;
    services.sockets = &manager_;
    TLWLD::SetSessionLightServices(&services);
    TLWLD::LiveSessionCalls calls;
    calls.qosListen = &NoQos;
    TLWLD::SetLiveSessionCalls(&calls);
    session_ = new (alignof(TLWLD::Xbox360LiveSessionLight), TLWLD::GetMiddlewareHeap())
        TLWLD::Xbox360LiveSessionLight(TLWLD::WLSocketDescriptorList(), nullptr, false, 1);
    session_->AddRef();
  }
  ~Rig() {
    session_->Release();
    TLWLD::SetSessionLightServices(nullptr);
    TLWLD::SetLiveSessionCalls(nullptr);
  }
  void Pump(int passes, tl_uint64 step = 20) {
    for (int i = 0; i < passes; ++i) {
      g_now += step;
      session_->Update();
      manager_.Update();
    }
  }
  sessiontest::MemorySocket* Main() {
    TLWLD::Socket* socket = manager_.FindSocket(session_->GetMainSocket().port);
    return socket ? static_cast<sessiontest::MemorySocket*>(socket->GetEngineSocket()) : nullptr;
  }
  // Hosts with four slots and hand-over on, and admits one peer at 127.0.0.5.
  bool Stand() {
    TLWL::WLVector<TLWL::WLValue> values;
    values.push_back(TLWL::WLValue(static_cast<tl_int32>(0x80000001u), 4, 0));
    values.push_back(TLWL::WLValue(static_cast<tl_int32>(0x80000006u), 1, 0));
    if (!session_->Create(values)) return false;
    for (int i = 0; i < 50 && session_->GetState() != TLWLD::SessionLightImpl::kInSession; ++i) Pump(1);
    sessiontest::MemorySocket* s = Main();
    if (!s) return false;
    channel_ = s->AddIncoming(0x7F000005u, 10010);
    s->Raise(TLNW::SOCKET_EVENT_UNKNOWN_PEER, channel_, 0x7F000005u, 10010);
    s->Raise(TLNW::SOCKET_EVENT_OPEN, channel_, 0x7F000005u, 10010);
    Pump(3);
    XSESSION_INFO info;
    session_->CopySessionInfo(&info);
    tl_uint64 id;
    std::memcpy(&id, info.sessionID, 8);
    Feed(blocktest::Header(33).U8(0).Append(blocktest::LiveBlock(0x5151, 5, "Peer", id)).data);
    Pump(10);
    peer_ = Peer();
    return peer_ && peer_->stage == TLWLD::SessionMemberLight::kStageJoined;
  }
  TLWLD::SessionMemberLight* Peer() {
    for (tl_size i = 0; i < session_->GetMemberCount(); ++i) {
      TLWLD::SessionMemberLight* m = session_->GetMember(i);
      if (!m->IsLocal()) return m;
    }
    return nullptr;
  }
  void Feed(const std::vector<tl_uint8>& message) {
    if (sessiontest::MemorySocket* s = Main()) {
      if (sessiontest::MemorySocket::Connection* c = s->Find(channel_)) c->input.Feed(sessiontest::Frame(message));
    }
  }
  TLWLD::Xbox360LiveSessionLight* session_ = nullptr;
  TLWLD::SocketManager manager_;
  tl_int32 channel_ = -1;
  TLWLD::SessionMemberLight* peer_ = nullptr;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2 || size > 4096) return 0;
  Start();
  {
    Rig rig;
    if (!rig.Stand()) std::abort();
    const bool asHost = (data[0] & 1) == 0;
    if (!asHost) {
      rig.session_->FindLocalMember()->hostMark = false;
      rig.session_->host_ = false;
      rig.peer_->hostMark = true;
    }
    std::vector<tl_uint8> message;
    if (data[1] & 1) {
      message = blocktest::Header(0).data;
      message.pop_back();  // the kind comes from the input
    }
    message.insert(message.end(), data + 2, data + size);
    if (message.size() > 0xFFFF) return 0;
    rig.Feed(message);
    rig.Pump(4);
    rig.Pump(3, 6000);  // the timers of the sync check and the host monitor
    const tl_int32 state = rig.session_->GetState();
    if (state < 0 || state > 4) std::abort();
    for (tl_size i = 0; i < rig.session_->GetMemberCount(); ++i) {
      const tl_int32 stage = rig.session_->GetMember(i)->stage;
      if (stage < 0 || stage > 3) std::abort();
    }
    if (rig.session_->IsHost() && rig.session_->FindLocalMember() && !rig.session_->FindLocalMember()->hostMark) {
      std::abort();
    }
    // A member cannot end, kick or re-host the host's session.
    if (asHost && (state != TLWLD::SessionLightImpl::kInSession || !rig.session_->IsHost())) std::abort();
  }
  TLWLD::PrunePlayerData();
  XLiveLocalResetSessions();
  return 0;
}
