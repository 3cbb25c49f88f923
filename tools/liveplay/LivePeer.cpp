// gw_live_peer host|join|light-host|light-join|light-forge [SECONDS]: a headless
// middleware peer on the local online service (GLOAMWARD_LIVE_BROKER, GLOAMWARD_LIVE_USER
// and GLOAMWARD_LIVE_ADDRESS from the environment), for the program tests of the session
// calls and of the light sessions.
//   host: creates a session with two public slots through the platform call queue, takes
//         a slot itself, then reports its filled public slots whenever they change.
//   join: searches the sessions, reports each host's name, joins the first session found
//         and reports its filled public slots.
//   light-host: hosts a light session made by the live matching system (four public
//         slots, host hand-over on) and reports its events and its members.
//   light-join: searches, joins the first session found as a light session and reports
//         the same.
//   light-forge: joins like light-join, then sends every member a kick and a hand-over
//         as if it were the host.
//   p2p-listen: starts the peer-to-peer system and, once it is ready, waits for a peer.
//   p2p-connect (GLOAMWARD_PEER_NAME = NAME): starts the peer-to-peer system, finds the lobby session of the user
//         NAME by a search and connects to it.
// Each reports the system's events and the connection's state.
// All then stay until SECONDS (default 60) have passed or a signal ends them.
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "ApplicationLibrary/Wickerline2/source/playerdata/PlayerDataBlocks.h"
#include "ApplicationLibrary/Wickerline2/source/playerdata/PlayerDataManager.h"
#include "ApplicationLibrary/Wickerline2/source/matching/SessionManager.h"
#include "ApplicationLibrary/Wickerline2/source/session/Xbox360LiveP2PSystem.h"
#include "ApplicationLibrary/Wickerline2/source/session/Xbox360LiveSessionLight.h"
#include "ApplicationLibrary/Wickerline2/source/session/XSessionAPIManager.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Extended/Network/Source/TLNetworkService.h"

namespace {

volatile std::sig_atomic_t g_stop = 0;
void OnSignal(int) { g_stop = 1; }

using TLWLD::XSessionAPIManager;

// Runs the queue until the task ends (at most 15 s); its result, 0xFFFFFFFF when it did not end.
tl_uint32 Wait(XSessionAPIManager& queue, tl_uint32 id) {
  for (int i = 0; i < 1500 && !g_stop; ++i) {
    queue.RunQueue();
    if (XSessionAPIManager::XSessionTaskInfo* task = queue.FindResult(id)) return task->result;
    usleep(10000);
  }
  return 0xFFFFFFFFu;
}

std::string Narrow(const TLString& text) {
  std::string out;
  for (tl_wchar c : text) out.push_back(c >= 0x20 && c <= 0x7E ? static_cast<char>(c) : '?');
  return out;
}

tl_int32 ValueOf(const TLWL::WLSessionInfo& info, tl_uint32 key) {
  for (const TLWL::WLValue& v : info.GetValues()) {
    if (static_cast<tl_uint32>(v.GetKey()) == key) return v.ToInt32();
  }
  return -1;
}

// The sessions the service knows (procedure 0).
bool Search(TLWL::WLVector<TLWL::WLSessionInfo>& found) {
  TLWL::WLVector<TLWL::WLValue> values;
  values.push_back(TLWL::WLValue(static_cast<tl_int32>(0x80000008u), 0, 0));
  found.clear();
  return XSessionAPIManager::SearchSessions(values, 8, found);
}

// The filled public slots of the session with this information; -1 when it is gone.
tl_int32 FilledPublic(const XSESSION_INFO& info) {
  TLWL::WLVector<TLWL::WLSessionInfo> found;
  if (!Search(found)) return -1;
  for (const TLWL::WLSessionInfo& s : found) {
    XSESSION_INFO other;
    if (s.CopyPlatformData(&other, sizeof other) && std::memcmp(other.sessionID, info.sessionID, 8) == 0) {
      return ValueOf(s, 0x80000004u);
    }
  }
  return -1;
}


// ---- light sessions ----

std::string NameOf(const TLWL::WLRefHandle& member) { return member.IsValid() ? Narrow(member.GetDisplayName()) : "-"; }

void PrintEvent(const TLWL::WLEvent& event) {
  const tl_int32 kind = event.GetKind();
  switch (kind) {
    case 7: std::printf("gw_live_peer: light session created (%s)\n", event.GetResult() ? "ok" : "failed"); break;
    case 8: std::printf("gw_live_peer: light session joined (%s)\n", event.GetResult() ? "ok" : "failed"); break;
    case 12:
      std::printf("gw_live_peer: left the light session (%s, reason 0x%08X)\n", event.GetResult() ? "ok" : "failed",
                  static_cast<unsigned>(event.GetValue()));
      break;
    case 14: std::printf("gw_live_peer: member joined %s\n", NameOf(event.GetMember()).c_str()); break;
    case 15: std::printf("gw_live_peer: member left %s\n", NameOf(event.GetMember()).c_str()); break;
    case 17: std::printf("gw_live_peer: host is %s\n", NameOf(event.GetMember()).c_str()); break;
    case 18: std::printf("gw_live_peer: this machine is host\n"); break;
    case 30: std::printf("gw_live_peer: kicked by the host\n"); break;
    default: std::printf("gw_live_peer: event %d (%s)\n", kind, event.GetResult() ? "ok" : "failed"); break;
  }
}

tl_uint32 LiveSocketKind(tl_int32 kind) {
  if (kind == 8192) return TLNW::kProtocolWinLiveVDP;
  return TLNW::kProtocolWinLiveUDP;
}

// Sends the message to every member as it is, bypassing the session's own rules.
void Forge(TLWLD::Xbox360LiveSessionLight& session, const std::vector<tl_uint8>& bytes) {
  TLWL::WLVector<TLWL::WLRefHandle> members;
  session.GetMembers(members);
  TLWLD::SocketManager* sockets = TLWLD::SocketManager::GetInstance();
  for (const TLWL::WLRefHandle& m : members) {
    if (m.GetPlayerDataFlag()) continue;
    TLIO::TLOutputStream* out = sockets->GetOutputStream(session.GetMainSocket(), m, true, false);
    if (!out) continue;
    out->Write(bytes.data(), static_cast<tl_int32>(bytes.size()));
    sockets->ReleaseOutputStreamReference(out);
  }
}

std::vector<tl_uint8> Header(tl_uint8 kind) { return {'W', 'K', 'L', 'N', 0x05, 0x84, kind}; }

int RunLight(const char* mode, long seconds) {
  const bool host = std::strcmp(mode, "light-host") == 0;
  const bool forge = std::strcmp(mode, "light-forge") == 0;
  if (!TLNW::InitializeNetwork(nullptr)) {
    std::printf("gw_live_peer: the network did not start\n");
    return 1;
  }
  TLWLD::SocketManager* sockets = TLWLD::SocketManager::GetInstance();
  sockets->Acquire();
  sockets->SetKindTranslator(&LiveSocketKind);
  TLWLD::SessionLightServices services;
  services.post = &PrintEvent;
  TLWLD::SetSessionLightServices(&services);
  TLWLD::EnsureOwnLivePlayer();
  int status = 0;
  TLWLD::MatchingSystem* matching = TLWLD::CreateLiveMatchingSystem();
  TLWLD::SessionLight* made = matching->CreateLightSession();
  auto* session = dynamic_cast<TLWLD::Xbox360LiveSessionLight*>(made);
  if (!session) {
    std::printf("gw_live_peer: no light session\n");
    status = 1;
  } else if (host) {
    TLWL::WLVector<TLWL::WLValue> values;
    values.push_back(TLWL::WLValue(static_cast<tl_int32>(0x80000001u), 4, 0));
    values.push_back(TLWL::WLValue(static_cast<tl_int32>(0x80000006u), 1, 0));
    values.push_back(TLWL::WLValue(static_cast<tl_int32>(0x80000009u), 1, 0));
    values.push_back(TLWL::WLValue(static_cast<tl_int32>(0x8000000Du), 1, 0));
    if (!session->Create(values)) status = 1;
  } else {
    TLWL::WLVector<TLWL::WLSessionInfo> found;
    if (!Search(found) || found.empty()) {
      std::printf("gw_live_peer: no session to join\n");
      status = 1;
    } else if (!session->Join(found[0])) {
      status = 1;
    }
  }
  bool forged = false;
  std::string reported;
  for (long tick = 0; status == 0 && !g_stop && tick < seconds * 100; ++tick) {
    session->Update();
    sockets->Update();
    if (forge && !forged && session->IsInSession()) {
      std::vector<tl_uint8> kick = Header(46);
      for (int shift = 24; shift >= 0; shift -= 8) kick.push_back(static_cast<tl_uint8>(0xFF000017u >> shift));
      Forge(*session, kick);
      std::vector<tl_uint8> handOver = Header(43);
      handOver.push_back(1);
      TLWL::WLRefHandle own;
      TLWLD::GetPlayerDataManager()->GetLocalPlayerData(own);
      TLWLD::MessageBuilder b(128);
      if (own.WriteForLightSession(&b, session)) handOver.insert(handOver.end(), b.GetData(), b.GetData() + b.GetSize());
      Forge(*session, handOver);
      forged = true;
      std::printf("gw_live_peer: forged a kick and a hand-over\n");
    }
    if (tick % 50 == 0) {
      TLWL::WLVector<TLWL::WLRefHandle> members;
      session->GetMembers(members);
      // Appended piece by piece: g++ 12 at -O3 takes a text put before a temporary string
      // for an overlapping copy (-Wrestrict).
      std::string line = "members ";
      line += std::to_string(members.size());
      line += " host ";
      line += NameOf(session->GetHostMember());
      line += " (";
      for (tl_size i = 0; i < session->GetMemberCount(); ++i) {
        TLWLD::SessionMemberLight* m = session->GetMember(i);
        if (i) line += ' ';
        line += NameOf(m->handle);
        line += ':';
        line += std::to_string(m->stage);
        if (m->hostMark) line += 'h';
      }
      line += ")";
      if (line != reported) {
        std::printf("gw_live_peer: %s\n", line.c_str());
        reported = line;
      }
    }
    usleep(10000);
  }
  if (session) session->Release();
  TLDelete(matching);
  TLWLD::SetSessionLightServices(nullptr);
  sockets->Release();
  TLNW::FinalizeNetwork(false);
  return status;
}

// ---- peer-to-peer ----

bool SignedInToLive() { return XUserGetSigninState(0) == eXUserSigninState_SignedInToLive; }

// The player data of the host of the first lobby session found that NAME hosts (the
// lobby sessions' contexts: game type 1, game mode 1).
TLWL::WLRefHandle FindPeer(const std::string& name) {
  TLWL::WLVector<TLWL::WLSessionInfo> found;
  TLWL::WLVector<TLWL::WLValue> values;
  values.push_back(TLWL::WLValue(32779, 1, 0));
  values.push_back(TLWL::WLValue(32778, 1, 0));
  values.push_back(TLWL::WLValue(static_cast<tl_int32>(0x80000008u), 0, 0));
  if (!XSessionAPIManager::SearchSessions(values, 8, found)) return TLWL::WLRefHandle();
  std::printf("gw_live_peer: search found %zu session(s)\n", found.size());
  for (const TLWL::WLSessionInfo& s : found) {
    std::printf("gw_live_peer: session hosted by %s\n", Narrow(s.GetName()).c_str());
    XSESSION_INFO info{};
    if (Narrow(s.GetName()) != name || !s.CopyPlatformData(&info, sizeof info)) continue;
    TLWL::WLOnlineIdDataRef id = s.GetOnlineId();
    TLWLD::LivePlayerDataDescription description(id.Get(), &info);
    TLWL::WLRefHandle peer;
    TLWLD::GetPlayerDataManager()->FindOrCreate(peer, description);
    return peer;
  }
  return TLWL::WLRefHandle();
}

int RunP2P(bool listen, const std::string& name, long seconds) {
  if (!TLNW::InitializeNetwork(nullptr)) {
    std::printf("gw_live_peer: the network did not start\n");
    return 1;
  }
  TLWLD::SocketManager* sockets = TLWLD::SocketManager::GetInstance();
  sockets->Acquire();
  sockets->SetKindTranslator(&LiveSocketKind);
  TLWLD::SessionLightServices services;
  services.post = &PrintEvent;
  TLWLD::SetSessionLightServices(&services);
  TLWLD::Xbox360LiveP2PSystem::SetSignInQuery(&SignedInToLive);
  TLWLD::EnsureOwnLivePlayer();
  int status = 0;
  {
    TLWLD::Xbox360LiveP2PSystem system;
    system.Start(1, TLWL::WLVector<TLWL::WLChannelConfig>());
    TLWLD::Xbox360LiveP2PConnection* connection = nullptr;
    tl_int32 reported = -1;
    for (long tick = 0; !g_stop && tick < seconds * 100; ++tick) {
      system.Update();
      sockets->Update();
      if (!connection && system.IsReady()) {
        connection = system.CreateConnection();
        if (connection && listen) {
          connection->Listen();
        } else if (connection) {
          TLWL::WLRefHandle peer = FindPeer(name);
          if (!peer.IsValid() || !connection->Connect(peer)) {
            std::printf("gw_live_peer: no lobby session of %s\n", name.c_str());
            status = 1;
            break;
          }
        }
      }
      if (connection && connection->GetState() != reported) {
        reported = connection->GetState();
        std::printf("gw_live_peer: connection state %d\n", reported);
      }
      usleep(10000);
    }
    if (connection) connection->Release();
    system.Stop();
    for (int i = 0; i < 100 && system.GetState() != TLWLD::Xbox360LiveP2PSystem::kStopped; ++i) {
      system.Update();
      sockets->Update();
      usleep(10000);
    }
  }
  TLWLD::Xbox360LiveP2PSystem::SetSignInQuery(nullptr);
  TLWLD::SetSessionLightServices(nullptr);
  sockets->Release();
  TLNW::FinalizeNetwork(false);
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  const bool light = argc >= 2 && std::strncmp(argv[1], "light-", 6) == 0 &&
                     (std::strcmp(argv[1], "light-host") == 0 || std::strcmp(argv[1], "light-join") == 0 ||
                      std::strcmp(argv[1], "light-forge") == 0);
  const bool p2p = argc >= 2 && (std::strcmp(argv[1], "p2p-listen") == 0 || std::strcmp(argv[1], "p2p-connect") == 0);
  if (argc < 2 || argc > 3 ||
      (!light && !p2p && std::strcmp(argv[1], "host") != 0 && std::strcmp(argv[1], "join") != 0)) {
    std::fprintf(stderr, "usage: gw_live_peer host|join|light-host|light-join|light-forge|p2p-listen|p2p-connect [SECONDS]\n");
    return 2;
  }
  const bool host = std::strcmp(argv[1], "host") == 0;
  const long seconds = argc == 3 ? std::strtol(argv[2], nullptr, 10) : 60;
  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);
  setvbuf(stdout, nullptr, _IOLBF, 0);
  if (!XLiveLocalUsesBroker()) std::printf("gw_live_peer: no broker configured; the in-process service answers\n");
  TLWLD::InstallLivePlayerData();
  TLWLD::StartPlayerDataManager();
  if (std::strcmp(argv[1], "p2p-listen") == 0 || std::strcmp(argv[1], "p2p-connect") == 0) {
    const bool listen = std::strcmp(argv[1], "p2p-listen") == 0;
    const char* name = std::getenv("GLOAMWARD_PEER_NAME");
    const int result = RunP2P(listen, name ? name : "", seconds);
    TLWLD::StopPlayerDataManager();
    return result;
  }
  if (light) {
    const int result = RunLight(argv[1], seconds);
    TLWLD::StopPlayerDataManager();
    return result;
  }
  int status = 0;
  {
    XSessionAPIManager queue;
    XSESSION_INFO info{};
    if (host) {
      const tl_uint32 id = queue.QueueCreate(XSESSION_CREATE_HOST | XSESSION_CREATE_USES_MATCHMAKING, 0, 2, 0, nullptr);
      const tl_uint32 result = Wait(queue, id);
      if (result != 0) {
        std::printf("gw_live_peer: create failed with %u\n", result);
        status = 1;
      } else {
        info = static_cast<XSessionAPIManager::XSessionCreateTaskInfo*>(queue.FindResult(id))->info;
        std::printf("gw_live_peer: session created with 2 public slots\n");
        const tl_uint32 joined = Wait(queue, queue.QueueJoinLocal(0, 0));
        if (joined != 0) std::printf("gw_live_peer: own join failed with %u\n", joined);
      }
    } else {
      TLWL::WLVector<TLWL::WLSessionInfo> found;
      if (!Search(found)) {
        std::printf("gw_live_peer: search failed\n");
        status = 1;
      } else {
        std::printf("gw_live_peer: search found %zu session(s)\n", found.size());
        for (const TLWL::WLSessionInfo& s : found) {
          std::printf("gw_live_peer: session hosted by %s, filled public slots %d\n", Narrow(s.GetName()).c_str(),
                      ValueOf(s, 0x80000004u));
        }
        if (!found.empty() && found[0].CopyPlatformData(&info, sizeof info)) {
          const tl_uint32 view = queue.QueueCreate(XSESSION_CREATE_USES_MATCHMAKING, 0, 0, 0, &info);
          const tl_uint32 viewResult = Wait(queue, view);
          const tl_uint32 joined = viewResult == 0 ? Wait(queue, queue.QueueJoinLocal(0, 0)) : viewResult;
          if (joined == 0) {
            std::printf("gw_live_peer: joined the session of %s\n", Narrow(found[0].GetName()).c_str());
          } else {
            std::printf("gw_live_peer: join failed with %u\n", joined);
            status = 1;
          }
        }
      }
    }
    tl_int32 reported = -2;
    for (long tick = 0; status == 0 && !g_stop && tick < seconds * 10; ++tick) {
      const tl_int32 filled = FilledPublic(info);
      if (filled != reported) {
        std::printf("gw_live_peer: filled public slots %d\n", filled);
        reported = filled;
      }
      queue.RunQueue();
      usleep(100000);
    }
  }
  TLWLD::StopPlayerDataManager();
  return status;
}
