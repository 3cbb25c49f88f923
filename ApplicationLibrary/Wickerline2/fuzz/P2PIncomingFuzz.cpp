// Fuzz harness: arbitrary datagrams through the peer-to-peer system's incoming-data
// pairing. A ready system over memory sockets and the in-process session service holds a
// listening connection and one connecting to a known peer; each record of the input
// (an operation byte, a peer pick, a port, a length and the bytes) is a peer's leftover
// data at its disconnect or a peer offered to the lobby session, then the system runs.
// What a connection gives back to read is never more than was handed to it, and nothing
// crashes.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "ApplicationLibrary/Wickerline2/source/playerdata/PlayerDataBlocks.h"
#include "ApplicationLibrary/Wickerline2/source/playerdata/PlayerDataManager.h"
#include "ApplicationLibrary/Wickerline2/source/session/Xbox360LiveP2PSystem.h"
#include "ApplicationLibrary/Wickerline2/source/session/Xbox360LiveSessionLight.h"
#include "ApplicationLibrary/Wickerline2/tests/SessionTestSupport.h"
#include "Platform/Live/XLiveSession.h"

namespace {

tl_uint64 g_now = 1000;
tl_uint64 Clock() { return g_now; }
void Ignore(const TLWL::WLEvent&) {}
bool SignedIn() { return true; }
int NoQos(const std::uint8_t*, const std::uint8_t*, DWORD, DWORD, DWORD) { return 0; }
tl_uint32 DatagramKind(tl_int32) { return 4097; }

TLWL::WLRefHandle PeerAt(tl_uint64 user, tl_uint8 sessionId) {
  XSESSION_INFO target{};
  target.sessionID[0] = sessionId;
  target.hostAddress.ina[0] = 127;
  target.hostAddress.ina[3] = 9;
  TLWL::WLOnlineIdDataRef onlineId;
  TLWLD::GetPlayerDataManager()->GetOrCreateOnlineId(onlineId, &user, 8, "Peer");
  TLWLD::LivePlayerDataDescription description(onlineId.Get(), &target);
  TLWL::WLRefHandle peer;
  TLWLD::GetPlayerDataManager()->FindOrCreate(peer, description);
  return peer;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static bool started = [] {
    TLWLD::InstallLivePlayerData();
    TLWLD::StartPlayerDataManager();
    return true;
  }();
  (void)started;
  XLiveLocalReset();
  XLiveLocalResetSessions();
  XLiveLocalSetOnline(0, TRUE);
  g_now = 1000;
  TLWLD::SocketManager sockets;
  sockets.SetEngineSocketFactory({&sessiontest::CreateMemorySocket, &sessiontest::DestroyMemorySocket});
  sockets.SetKindTranslator(&DatagramKind);
  TLWLD::SessionLightServices services;
  services.clock = &Clock;
  services.post = &Ignore;
  services.sockets = &sockets;
  TLWLD::SetSessionLightServices(&services);
  TLWLD::LiveSessionCalls calls;
  calls.qosListen = &NoQos;
  TLWLD::SetLiveSessionCalls(&calls);
  TLWLD::Xbox360LiveP2PSystem::SetSignInQuery(&SignedIn);
  {
    TLWLD::Xbox360LiveP2PSystem system;
    system.Start(1, TLWL::WLVector<TLWL::WLChannelConfig>());
    for (int i = 0; i < 300 && !system.IsReady(); ++i) {
      g_now += 20;
      system.Update();
    }
    if (!system.IsReady()) std::abort();
    TLWL::WLRefHandle peers[3] = {PeerAt(0x9001, 0x10), PeerAt(0x9002, 0x20), TLWL::WLRefHandle()};
    TLWLD::Xbox360LiveP2PConnection* listening = system.CreateConnection();
    TLWLD::Xbox360LiveP2PConnection* connecting = system.CreateConnection();
    if (!listening || !connecting) std::abort();
    listening->Listen();
    connecting->Connect(peers[0]);
    std::size_t handed = 0;
    std::size_t at = 0;
    while (at + 5 <= size) {
      const std::uint8_t op = data[at];
      const TLWL::WLRefHandle& peer = peers[data[at + 1] % 3];
      const tl_uint16 port = static_cast<tl_uint16>(data[at + 2] | data[at + 3] << 8);
      std::size_t n = data[at + 4];
      at += 5;
      if (n > size - at) n = size - at;
      if (op & 1) {
        system.AcceptPeer(peer, (op & 2) != 0);
      } else {
        system.OnPeerDisconnected(peer, port, n ? data + at : nullptr, static_cast<tl_uint32>(n));
        handed += n;
      }
      at += n;
      g_now += 20 + (op >> 2) * 100;
      system.Update();
    }
    for (TLWLD::Xbox360LiveP2PConnection* c : {listening, connecting}) {
      if (TLIO::TLInputStream* in = c->OpenInputStream(static_cast<tl_int32>(TLWLD::WLSocketDescriptor::kLightSessionId))) {
        if (in->GetRemaining() > handed) std::abort();
        c->CloseInputStream(in);
      }
      c->Release();
    }
    system.Stop();
    for (int i = 0; i < 200 && system.GetState() != TLWLD::Xbox360LiveP2PSystem::kStopped; ++i) {
      g_now += 20;
      system.Update();
    }
  }
  TLWLD::Xbox360LiveP2PSystem::SetSignInQuery(nullptr);
  TLWLD::SetSessionLightServices(nullptr);
  TLWLD::SetLiveSessionCalls(nullptr);
  return 0;
}
