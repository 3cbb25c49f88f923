// The program's online manager: made in the start-up's network step, updated in the
// frame's network step, destroyed before the network shutdown. It answers the game flow,
// the world and the save slots through the online gate (GameOnlineGate.h): the status
// bytes, the database resets, the player's situation published each world frame and the
// online section of every save slot.
//
// Until the network steps run the peer connections, GLOAMWARD_PEER (on the local online
// service, GLOAMWARD_LIVE_BROKER set) opens one: "listen" waits for a peer on this
// player's lobby session, "connect:NAME" finds the lobby session of the user NAME and
// connects to it. Once the connection is up a peer link runs over its channel 100: the
// connect interface first, the other thirteen once the peer's channel answer was
// accepted, and then one probe packet on every interface. The link is dropped, with a
// trace, when the connection ends or the link stalls ("gloamward: peer link ...").
//
// The end-of-run report gains "online": the manager's events and databases, the save
// sections written and read, a save section's round trip, and the peer link's figures.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "ApplicationLibrary/Wickerline2/source/WLMiddleware.h"
#include "ApplicationLibrary/Wickerline2/source/WLSessionLayer.h"
#include "ApplicationLibrary/Wickerline2/source/matching/SessionManager.h"
#include "ApplicationLibrary/Wickerline2/source/playerdata/PlayerDataManager.h"
#include "ApplicationLibrary/Wickerline2/source/session/XSessionAPIManager.h"
#include "ApplicationLibrary/Wickerline2/source/session/Xbox360LiveP2PSystem.h"
#include "ClassLibrary/Core/IO/TLMemoryStream.h"
#include "ClassLibrary/Core/System/TLRuntime.h"
#include "ClassLibrary/Core/System/TLTimer.h"
#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/Net/ZarnNetDbIfMan.h"
#include "Source/Net/ZarnNetManImp.h"
#include "Source/Net/ZarnSessionManagerImp.h"
#include "Source/Sys/GameMan/GameOnlineGate.h"
#include "Source/Sys/ProgramReport.h"
#include "Source/Sys/ZarnSystem.h"

namespace NS_ZARN {

namespace {

ZarnNetManImp* Man() { return ZarnNetManImp::GetInstance(); }

long g_updates = 0;
long g_published = 0;
long g_saveWrites = 0;
long g_saveReads = 0;
long g_saveReadFailures = 0;
bool g_worldAttached = false;

class ProgramOnlineGate : public GameOnlineGate {
 public:
  bool IsLinkLost() override { return Man() && Man()->IsLinkLostStatus(); }
  bool IsSignInChanged() override { return Man() && Man()->IsSignInChangedStatus(); }
  void ResetStatus() override {
    if (Man()) Man()->ResetStatus();
  }
  void SetTitleByte(tl_uint8 value) override {
    if (Man()) Man()->titleByte = value;
  }
  void ResetDatabasesForTitle() override {
    if (Man()) Man()->NotifyTitle();
  }
  void ResetDatabasesForCharacter() override {
    if (Man()) Man()->ResetDatabases();
  }
  tl_int32 GetServiceStatus() override { return Man() && Man()->sawOnline && !Man()->sawOffline ? 0 : 5; }
  tl_uint8 GetStatusDetail() override { return 0; }
  void GetErrors(bool* lanCut, bool* signOut, bool* partyChat) override {
    *lanCut = Man() && Man()->IsLinkLostStatus();
    *signOut = Man() && Man()->IsSignInChangedStatus();
    *partyChat = false;
  }
  void PublishPlayerStatus(const OnlinePlayerStatus& s) override {
    if (!Man()) return;
    Man()->SetPlayerState(s.position, s.nearMapUidCount, s.nearMapUids, s.mapUid, s.regionId, s.angle, s.chrType,
                          s.vowType, s.level);
    ++g_published;
  }
  // The online step attaches every frame it runs.
  void AttachWorld() override { g_worldAttached = true; }
  void DetachWorld() override { g_worldAttached = false; }
  bool WriteSaveSection(TLIO::TLOutputStream& stream) override {
    ++g_saveWrites;
    return Man() && Man()->WriteSaveSection(stream);
  }
  bool ReadSaveSection(tl_int32 saveVersion, TLIO::TLInputStream& stream) override {
    ++g_saveReads;
    const bool ok = Man() && Man()->ReadSaveSection(stream, saveVersion);
    if (!ok) ++g_saveReadFailures;
    return ok;
  }
};

ProgramOnlineGate g_gate;

// ---- the peer connection that stands in for the network steps

void Say(const std::string& text) {
  std::printf("gloamward: %s\n", text.c_str());
  std::fflush(stdout);
}

std::string Narrow(const TLString& text) {
  std::string out;
  for (tl_wchar c : text) out.push_back(c >= 0x20 && c <= 0x7E ? static_cast<char>(c) : '?');
  return out;
}

class ConnectionChannel : public ZarnNetPeerChannel {
 public:
  explicit ConnectionChannel(TLWLD::Xbox360LiveP2PConnection* c) : c_(c) {}
  TLIO::TLInputStream* OpenInputStream(tl_int32 channel) override { return c_->OpenInputStream(channel); }
  void ReleaseInputStream(tl_int32, TLIO::TLInputStream* s) override { c_->CloseInputStream(s); }
  TLIO::TLOutputStream* OpenOutputStream(tl_int32 channel) override { return c_->OpenOutputStream(channel); }
  void ReleaseOutputStream(tl_int32, TLIO::TLOutputStream* s) override { c_->CloseOutputStream(s); }

 private:
  TLWLD::Xbox360LiveP2PConnection* c_;
};

constexpr tl_uint8 kProbeType = 7;

struct PeerDriver {
  enum Phase { kWaiting, kStarting, kConnecting, kConnected, kEnded };
  Phase phase = kWaiting;
  bool listen = false;
  std::string peerName;
  tl_float32 retry = 0.0f;
  long settle = 0;
  TLWLD::Xbox360LiveP2PConnection* connection = nullptr;
  ConnectionChannel* channel = nullptr;
  ZarnNetDbIfMan* link = nullptr;
  bool startedAll = false;
  int probesSent = 0;
  int probeArrived[ZarnNetDbIfMan::kInterfaceCount] = {};
  int probeMismatched = 0;
  bool allArrivedSaid = false;
  std::string ended;
  int linksMade = 0;
} g_peer;

bool PeerWished() {
  static const int wish = [] {
    const char* v = std::getenv("GLOAMWARD_PEER");
    if (!v || !std::getenv("GLOAMWARD_LIVE_BROKER")) return 0;
    if (std::strcmp(v, "listen") == 0) return 1;
    if (std::strncmp(v, "connect:", 8) == 0) {
      g_peer.peerName = v + 8;
      return 2;
    }
    return 0;
  }();
  g_peer.listen = wish == 1;
  return wish != 0;
}

TLWLD::Xbox360LiveP2PSystem* P2P() {
  TLWLD::SessionManager* sessions = TLWLD::PeekSessionManager();
  return sessions ? dynamic_cast<TLWLD::Xbox360LiveP2PSystem*>(sessions->GetP2PSystem()) : nullptr;
}

// The player data of the host of the first lobby session the user NAME hosts.
TLWL::WLRefHandle FindPeer(const std::string& name) {
  TLWL::WLVector<TLWL::WLSessionInfo> found;
  TLWL::WLVector<TLWL::WLValue> values;
  TLWL::WLVectorAppend(values, TLWL::WLValue(32779, 1, 0));
  TLWL::WLVectorAppend(values, TLWL::WLValue(32778, 1, 0));
  TLWL::WLVectorAppend(values, TLWL::WLValue(static_cast<tl_int32>(0x80000008u), 0, 0));
  if (!TLWLD::XSessionAPIManager::SearchSessions(values, 8, found)) return TLWL::WLRefHandle();
  for (const TLWL::WLSessionInfo& s : found) {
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

void EndLink(const std::string& why) {
  PeerDriver& p = g_peer;
  if (p.link) {
    Say("peer link " + why);
    p.ended = why;
    delete p.link;
    p.link = nullptr;
  }
  delete p.channel;
  p.channel = nullptr;
  if (p.connection) {
    p.connection->Disconnect();
    p.connection->Release();
    p.connection = nullptr;
  }
  p.phase = PeerDriver::kEnded;
}

void SendProbes() {
  PeerDriver& p = g_peer;
  for (tl_int32 i = 0; i < ZarnNetDbIfMan::kInterfaceCount; ++i) {
    ZarnNetDbIf* face = p.link->GetInterface(i);
    if (!face) continue;
    const tl_uint8 payload[4] = {'P', static_cast<tl_uint8>(i), 0, 0};
    face->Send(MakeDbPacket(kProbeType, payload, 4));
    ++p.probesSent;
  }
}

// The probes waiting on the interfaces (the databases take them in their update).
void CountProbes() {
  PeerDriver& p = g_peer;
  for (tl_int32 i = 0; i < ZarnNetDbIfMan::kInterfaceCount; ++i) {
    ZarnNetDbIf* face = p.link->GetInterface(i);
    if (!face) continue;
    for (ZarnNetPtrList::Node* n = face->receiveQueue.First(); n; n = n->next) {
      const ZarnNetDbPacket* packet = static_cast<const ZarnNetDbPacket*>(n->value);
      if (packet->type != kProbeType || packet->size != 4 || packet->data[0] != 'P') continue;
      if (packet->data[1] == i) {
        ++p.probeArrived[i];
      } else {
        ++p.probeMismatched;
      }
    }
  }
  if (!p.allArrivedSaid) {
    bool all = true;
    for (int n : p.probeArrived) all = all && n > 0;
    if (all) {
      p.allArrivedSaid = true;
      Say("peer link probes arrived on all 14 interfaces");
    }
  }
}

void DrivePeer(tl_float32 dt) {
  PeerDriver& p = g_peer;
  ZarnNetManImp* man = Man();
  if (!man || !PeerWished() || p.phase == PeerDriver::kEnded) return;
  TLWLD::SessionManager* sessions = TLWLD::PeekSessionManager();
  switch (p.phase) {
    case PeerDriver::kWaiting:
      // The session manager starts the middleware; the wait lets the sign-in settle.
      if (!sessions || !ZarnSessionManagerImp::GetInstance() || !TLWL::WLIsSignedIn() || ++p.settle < 60) return;
      {
        TLWL::WLVector<TLWL::WLChannelConfig> channels;
        TLWL::WLVectorAppend(channels, TLWL::WLChannelConfig(ZarnNetDbIfMan::kChannel, 12288, 6004, 1073741828, 65536,
                                                             65536, 262144));
        if (!sessions->InitP2PSystem(1, channels)) return;
      }
      {
        TLWL::WLRefHandle own;
        TLWL::WLGetLocalPlayer(own);
        const TLString name = own.IsValid() ? own.GetDisplayName() : TLString();
        ZarnNetManImp::NetIdFromWide(man->ownNetId, name.c_str());
      }
      man->activeChannel = man->selectedChannel;
      Say("peer-to-peer system starting");
      p.phase = PeerDriver::kStarting;
      return;
    case PeerDriver::kStarting: {
      TLWLD::Xbox360LiveP2PSystem* system = P2P();
      if (!system || !system->IsReady()) return;
      p.retry -= dt;
      if (p.retry > 0.0f) return;
      p.retry = 2.0f;
      if (!p.connection) p.connection = system->CreateConnection();
      if (!p.connection) return;
      if (p.listen) {
        if (!p.connection->Listen()) return;
        Say("peer connection listening");
      } else {
        TLWL::WLRefHandle peer = FindPeer(p.peerName);
        if (!peer.IsValid() || !p.connection->Connect(peer)) return;
        Say("peer connection connecting to " + p.peerName);
      }
      p.phase = PeerDriver::kConnecting;
      return;
    }
    case PeerDriver::kConnecting: {
      const tl_int32 state = p.connection->GetState();
      if (state == TLWLD::Xbox360LiveP2PConnection::kIdle) {
        // Not answered: try again.
        p.phase = PeerDriver::kStarting;
        return;
      }
      if (state != TLWLD::Xbox360LiveP2PConnection::kConnected) return;
      TLWL::WLRefHandle peer = p.connection->GetPeer();
      tl_uint8 name[16];
      const TLString text = peer.IsValid() ? peer.GetDisplayName() : TLString();
      ZarnNetManImp::NetIdFromWide(name, text.c_str());
      p.channel = new ConnectionChannel(p.connection);
      p.link = new ZarnNetDbIfMan(*man, name);
      p.link->StartFirst();
      ++p.linksMade;
      Say("peer link up with " + Narrow(text));
      p.phase = PeerDriver::kConnected;
      return;
    }
    case PeerDriver::kConnected:
      if (p.connection->GetState() != TLWLD::Xbox360LiveP2PConnection::kConnected) {
        EndLink("ended: the connection closed");
        return;
      }
      p.link->Update(dt, *p.channel);
      if (p.link->IsDropped()) {
        EndLink(std::string("dropped: ") + p.link->GetDropReason());
        return;
      }
      if (!p.startedAll && p.link->IsChannelAnswered()) {
        if (!p.link->IsChannelAccepted()) {
          EndLink("dropped: the peer is on another channel");
          return;
        }
        p.link->StartAll();
        p.startedAll = true;
        Say("peer link accepted on channel " + std::to_string(man->activeChannel));
        SendProbes();
      }
      CountProbes();
      return;
    default:
      return;
  }
}

// ---- the hooks

// The engine timer in milliseconds: a peer's stall is measured in real time, whatever
// this machine's frame rate.
tl_uint64 EngineMillis() {
  TLSY::TLRuntime* runtime = TLSY::TLGetRuntime();
  TLSY::TLTimer* timer = runtime ? runtime->GetTimer() : nullptr;
  const tl_int64 frequency = timer ? timer->GetFrequency() : 0;
  return frequency > 0 ? static_cast<tl_uint64>(timer->GetCounter() / (frequency / 1000 ? frequency / 1000 : 1)) : 0;
}

void CreateOnline(DbgMenuItemNode* debugRoot) {
  ZarnNetDbIfMan::SetClock(&EngineMillis);
  TLSY::TLRuntime* runtime = TLSY::TLGetRuntime();
  TLSY::TLTimer* timer = runtime ? runtime->GetTimer() : nullptr;
  const tl_uint32 seed = timer ? static_cast<tl_uint32>(timer->GetCounter()) : 0u;
  if (ZarnNetManImp* man = ZarnNetManImp::Create(seed)) {
    man->BuildDebugPage(debugRoot);
    SetGameOnlineGate(&g_gate);
  }
}

void UpdateOnline(float dt) {
  // The peer link runs before the databases, as the network steps do on task line 4.
  DrivePeer(dt);
  if (ZarnNetManImp* man = Man()) {
    man->Update(dt);
    ++g_updates;
  }
}

void ShutdownOnline() {
  if (g_peer.link || g_peer.connection) EndLink("ended: the program stops");
  SetGameOnlineGate(nullptr);
  ZarnNetManImp::Destroy();
}

const ZarnSystem::OnlineHooks kOnlineHooks = {&CreateOnline, &UpdateOnline, &ShutdownOnline};

// A section written now, read back and written again: the two must be the same bytes.
bool SaveRoundTrip(tl_uint32* bytes) {
  ZarnNetManImp* man = Man();
  *bytes = 0;
  if (!man) return false;
  std::vector<tl_uint8> first(4 + ZarnNetManImp::kSaveBlockSize), second(first.size());
  TLIO::TLMemoryOutputStream a(first.data(), static_cast<tl_uint32>(first.size()));
  if (!man->WriteSaveSection(a)) return false;
  TLIO::TLMemoryInputStream in(first.data(), static_cast<tl_uint32>(first.size()));
  if (!man->ReadSaveSection(in, 0)) return false;
  TLIO::TLMemoryOutputStream b(second.data(), static_cast<tl_uint32>(second.size()));
  if (!man->WriteSaveSection(b)) return false;
  *bytes = static_cast<tl_uint32>(a.Tell());
  return first == second;
}

void ReportOnline(ReportWriter& out) {
  ZarnNetManImp* man = Man();
  out.BeginObject("online");
  out.Boolean("made", man != nullptr);
  out.Integer("updates", g_updates);
  out.Integer("databases", man ? [&] {
    int n = 0;
    for (tl_int32 i = 0; i < ZarnNetManImp::kDbCount; ++i) n += man->GetDbAt(i) ? 1 : 0;
    return n;
  }() : 0);
  out.Boolean("online", man && man->IsOnline());
  out.Boolean("saw_sign_in", man && man->sawSignIn);
  out.Boolean("saw_sign_out", man && man->sawSignOut);
  out.Boolean("saw_lan_connected", man && man->sawLanConnected);
  out.Integer("link_state", man ? man->linkState : 0);
  out.Integer("map_uid", man ? man->current.mapUid : -1);
  out.Integer("published", g_published);
  out.Boolean("world_attached", g_worldAttached);
  out.Integer("save_writes", g_saveWrites);
  out.Integer("save_reads", g_saveReads);
  out.Integer("save_read_failures", g_saveReadFailures);
  tl_uint32 bytes = 0;
  out.Boolean("save_round_trip", SaveRoundTrip(&bytes));
  out.Integer("save_section_bytes", bytes);
  const PeerDriver& p = g_peer;
  out.BeginObject("peer");
  out.Integer("links", p.linksMade);
  out.Boolean("up", p.link != nullptr);
  out.Boolean("accepted", p.startedAll);
  out.Text("ended", p.ended);
  out.Integer("probes_sent", p.probesSent);
  out.BeginArray("probes_arrived");
  for (int n : p.probeArrived) out.Integer("", n);
  out.EndArray();
  out.Integer("probes_mismatched", p.probeMismatched);
  out.EndObject();
  out.EndObject();
}

struct OnlineLinksInstaller {
  OnlineLinksInstaller() {
    ZarnSystem::SetOnlineHooks(&kOnlineHooks);
    AddReportContributor(61, &ReportOnline);
  }
} g_onlineLinksInstaller;

}  // namespace

}  // namespace NS_ZARN
