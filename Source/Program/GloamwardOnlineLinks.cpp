// The program's online manager: made in the start-up's network step, updated in the
// frame's network step, destroyed before the network shutdown. It answers the game flow,
// the world and the save slots through the online gate (GameOnlineGate.h): the status
// bytes, the database resets, the player's situation published each world frame and the
// online section of every save slot.
//
// The manager runs the network steps on task line 4 (their peer connections are watched in
// GloamwardPeerLinks.cpp); what the online databases bring into the world is told in
// GloamwardOnlineWorldWatch.cpp. The parts share GloamwardOnlineLinkParts.h.
//
// What the links saw for the report ("online": the updates, the save sections written and
// read, the peer link's figures ...) is read through Source/Harness/ProgramFigures.h; the report's
// part is the harness's (Source/Harness/GloamwardOnlineReport.cpp).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "ClassLibrary/Core/IO/TLMemoryStream.h"
#include "ClassLibrary/Core/System/TLRuntime.h"
#include "ClassLibrary/Core/System/TLTimer.h"
#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/Event/ZarnEventActManImp.h"
#include "Source/Event/ZarnEventConditionBlood.h"
#include "Source/Event/ZarnEventFlagManImp.h"
#include "Source/Chr/PlayerIns.h"
#include "Source/Chr/PlayerInsLinks.h"
#include "Source/Chr/EnemyIns.h"
#include "Source/Chr/WorldChrManImp.h"
#include "Source/Field/MapItemMan.h"
#include "Source/Field/WorldObjMan.h"
#include "Source/Field/WorldObjects.h"
#include "Source/Menu/MenuMan.h"
#include "Platform/Live/XLive.h"
#include "Source/Net/SessionLinks.h"
#include "Source/Net/Steps/ZarnNetSteps.h"
#include "Source/Net/ZarnNetBloodMessageDb.h"
#include "Source/Net/ZarnNetBloodStainDb.h"
#include "Source/Net/ZarnNetInvitationDbs.h"
#include "Source/Net/ZarnNetItemVagrantDb.h"
#include "Source/Net/ZarnNetWanderingGhostDb.h"
#include "Source/Net/ZarnNetDbIfMan.h"
#include "Source/Net/ZarnNetManImp.h"
#include "Source/Net/ZarnNetRankingDb.h"
#include "Source/Net/ZarnNetResonanceMagicDb.h"
#include "Source/Net/ZarnNetSpiritualStatueDb.h"
#include "Source/Net/ZarnSessionManagerImp.h"
#include "Source/Program/ProgramLinks.h"
#include "Source/Sys/GameMan/GameOnlineGate.h"
#include "Source/Harness/ProgramReport.h"
#include "Source/Harness/ProgramFigures.h"
#include "Source/Program/ZarnSystem.h"
#include "Source/Task/Task.h"
#include "Source/Program/ProgramConsole.h"
#include "Source/Program/GloamwardOnlineLinkParts.h"

namespace NS_ZARN {
namespace onlinelinks {

ZarnNetManImp* Man() { return ZarnNetManImp::GetInstance(); }

void Say(const std::string& text) {
  ProgramSay("gloamward: %s\n", text.c_str());
  ProgramSayFlush();
}

std::string Narrow(const tl_uint8* id) {
  std::string out;
  for (int i = 0; i < 16 && id[i]; ++i) out.push_back(id[i] >= 0x20 && id[i] <= 0x7E ? static_cast<char>(id[i]) : '?');
  return out;
}

// The frame the report's frame observers were last told, for the lines that say when.
long g_frame = 0;

long OnlineFrame() { return g_frame; }

namespace {

long g_updates = 0;
long g_published = 0;
long g_saveWrites = 0;
long g_saveReads = 0;
long g_saveReadFailures = 0;
bool g_worldAttached = false;
// The stand-in peers' vagrants have been received since the databases' last reset
// (GLOAMWARD_VAGRANTS, below).
bool g_standInVagrantsDone = false;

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
    g_standInVagrantsDone = false;
  }
  void ResetDatabasesForCharacter() override {
    if (Man()) Man()->ResetDatabases();
    g_standInVagrantsDone = false;
  }
  // The session manager's network status word and its no-servers byte.
  tl_int32 GetServiceStatus() override {
    ZarnSessionManagerImp* s = ZarnSessionManagerImp::GetInstance();
    return s ? s->GetNetworkStatus() : ZarnSessionManagerImp::kNetworkStatusUnread;
  }
  tl_uint8 GetStatusDetail() override {
    ZarnSessionManagerImp* s = ZarnSessionManagerImp::GetInstance();
    return s ? s->GetNoServers() : 0;
  }
  bool IsNetworkConnected() override { return GetSessionMiddleware().IsLinkUp(); }
  bool IsSignedInOnline() override { return GetSessionMiddleware().IsSignedIn(); }
  bool GetSecondSignInFlag() override { return GetSessionMiddleware().IsOnline(); }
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

// ---- the hooks

// The engine timer in milliseconds: a peer's stall is measured in real time, whatever
// this machine's frame rate.
tl_uint64 EngineMillis() {
  TLSY::TLTimer* timer = TLSY::TLGetWallTimer();
  const tl_int64 frequency = timer ? timer->GetFrequency() : 0;
  return frequency > 0 ? static_cast<tl_uint64>(timer->GetCounter() / (frequency / 1000 ? frequency / 1000 : 1)) : 0;
}

// The arena uploads' scores: numbers in the game's event flags (none while the flag
// store is not set up).
bool ReadRankingFlags(tl_int32 flag, tl_uint32 width, tl_uint32* value) {
  ZarnEventFlagManImp* flags = ZarnEventFlagManImp::GetInstance();
  if (!flags || !flags->IsReady()) return false;
  *value = flags->GetEventFlagBits(flag, false, width);
  return true;
}

// ---- vagrants from peers
//
// No peer of a test has wandered an item often enough to be carried by a vagrant enemy;
// GLOAMWARD_VAGRANTS=W[,W...] stands in for such peers: once the item parameters are
// read (the database checks a received item against its row), one goods 270 (the
// sample's wandering goods) for each wander count W arrives at the vagrant-item database
// as a peer's vagrant packet, lying 2 m ahead of the sample start on the first collision
// part of world block 0 (ground handle 0). The block's load then settles each as the
// database decides. Every reset of the databases (a new character, the title) sends
// them again.

void ReceiveStandInVagrants(ZarnNetManImp* man) {
  if (g_standInVagrantsDone) return;
  const CheckWishes& wishes = GetCheckWishes();
  const char* wish = wishes.vagrantsAsked ? wishes.vagrants.c_str() : nullptr;
  auto* db = man && wish ? dynamic_cast<ZarnNetItemVagrantDb*>(man->GetDbAt(9)) : nullptr;
  VagrantWorldLinks::ItemRow row;
  if (!wish) g_standInVagrantsDone = true;
  if (!db || !GetVagrantWorldLinks().GetItemRow(0x40000000 | 270, &row)) return;
  g_standInVagrantsDone = true;
  Say("stand-in vagrants received: " + std::string(wish));
  for (const char* at = wish; *at;) {
    char* end = nullptr;
    const long wander = std::strtol(at, &end, 10);
    if (end == at || wander < 0 || wander > ZarnNetItemVagrantDb::kMaxWanderCount) {
      Say("GLOAMWARD_VAGRANTS takes wander counts 0 to 999 separated by commas, not \"" + std::string(wish) + "\"");
      return;
    }
    VagrantRecord record;
    record.position[0] = -2.5f;
    record.position[1] = 0.0f;
    record.position[2] = 4.3f;
    record.hitId = 0;
    record.itemId = record.sourceItemId = 0x40000000 | 270;
    record.SetQuantity(1);
    record.SetWanderCount(static_cast<tl_int32>(wander));
    tl_uint8 payload[VagrantRecord::kSize];
    record.Write(payload);
    if (ZarnNetDbPacket* packet = MakeDbPacket(ZarnNetItemVagrantDb::kVagrantPacket, payload, sizeof payload))
      DeleteDbPacket(db->HandlePacket(nullptr, packet));
    at = *end == ',' ? end + 1 : end;
  }
}

void CreateOnline(DbgMenuItemNode* debugRoot) {
  ZarnNetDbIfMan::SetClock(&EngineMillis);
  SetRankingFlagReader(&ReadRankingFlags);
  TLSY::TLRuntime* runtime = TLSY::TLGetRuntime();
  TLSY::TLTimer* timer = runtime ? runtime->GetTimer() : nullptr;
  const tl_uint32 seed = timer ? static_cast<tl_uint32>(timer->GetCounter()) : 0u;
  if (ZarnNetManImp* man = ZarnNetManImp::Create(seed)) {
    man->BuildDebugPage(debugRoot);
    SetGameOnlineGate(&g_gate);
  }
}

void UpdateOnline(float dt) {
  WatchPeers(dt);
  if (ZarnNetManImp* man = Man()) {
    ReceiveStandInVagrants(man);
    man->Update(dt);
    ++g_updates;
    WatchMessages();
    WatchStatues(man);
    WatchResonance(man);
    WatchEntrants(man);
    WatchStains();
    WatchRanking(dt);
  }
}

void ShutdownOnline() {
  ForgetOnlineWorldWatch();
  SetGameOnlineGate(nullptr);
  SetRankingFlagReader(nullptr);
  ZarnNetManImp::Destroy();
}

const ZarnSystem::OnlineHooks kOnlineHooks = {&CreateOnline, &UpdateOnline, &ShutdownOnline};

}  // namespace

}  // namespace onlinelinks

OnlineLinkFigures GetOnlineLinkFigures() {
  using namespace onlinelinks;
  OnlineLinkFigures f;
  f.updates = g_updates;
  f.published = g_published;
  f.worldAttached = g_worldAttached;
  f.saveWrites = g_saveWrites;
  f.saveReads = g_saveReads;
  f.saveReadFailures = g_saveReadFailures;
  FillOnlineWorldWatchFigures(f);
  FillPeerFigures(f.peer);
  return f;
}

namespace programlinks {

void InstallOnlineHooks() { ZarnSystem::SetOnlineHooks(&onlinelinks::kOnlineHooks); }
bool OnlineHooksInstalled() { return ZarnSystem::GetOnlineHooks() == &onlinelinks::kOnlineHooks; }
// The frame number for the lines that say when (the report's frame observers are told it
// first thing in every frame).
void InstallOnlineFrameObserver() {
  AddReportFrameObserver([](long frame) { onlinelinks::g_frame = frame; });
}

}  // namespace programlinks

}  // namespace NS_ZARN
