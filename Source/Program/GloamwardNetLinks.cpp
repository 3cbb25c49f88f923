// The program's links of the online step to the game session manager: the step's session
// block (state, members by index, packets, joins and leaves) and the session gate of the
// characters, objects and items (GameSessionGate.h) go to the one ZarnSessionManagerImp, made when the online step first updates the session and destroyed
// at exit. The session reaches the world through SessionWorldLinks here: the event-flag
// visit record, the world object and character state of the join snapshot, the cutscene
// flag and the local player's chr type. The event scripts' network hooks are recorded and
// printed ("gloamward: session hook NAME") until the event scripting offers them.
//
// On the local online service (GLOAMWARD_LIVE_BROKER set) GLOAMWARD_SESSION=host makes the
// visit host a session once signed in, and GLOAMWARD_SESSION=join joins the first session
// the service's search finds;
// one multiplay a run; a guest whose host's world data arrived enters the world at once (the world rebuild of
// a real join belongs to the game flow) and sends its player data. State changes are
// printed ("gloamward: session ...").
//
// What the links keep for the report ("session": the updates, the hooks called, the ghosts
// seen) is read through Source/Harness/ProgramFigures.h; the report's part is the harness's
// (Source/Harness/GloamwardSessionReport.cpp).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "ApplicationLibrary/Wickerline2/source/session/XSessionAPIManager.h"
#include "ClassLibrary/Core/System/TLDateTime.h"
#include "Source/Harness/ProgramFigures.h"
#include "Source/Event/EventLuaHooks.h"
#include "Source/Event/EventServices.h"
#include "Source/Event/ZarnEventFlagManImp.h"
#include "Source/Event/ZarnEventMan.h"
#include "Source/Chr/ChrCtrl.h"
#include "Source/Chr/ChrLinks.h"
#include "Source/Chr/NetManipulators.h"
#include "Source/Chr/WorldChrManImp.h"
#include "Source/Field/WorldObjMan.h"
#include "Source/GameRule/SpecialEffect.h"
#include "Source/GameData/GameDataMan.h"
#include "Source/GameData/PlayerGameData.h"
#include "Source/Net/BloodStainMan.h"
#include "Source/Net/NetCodes.h"
#include "Source/EventWorld/EventOnlineWorldLinks.h"
#include "Source/Net/WanderGhostMan.h"
#include "Source/Net/ZarnNetWanderingGhostDb.h"
#include "Source/Chr/ReplayManipulator.h"
#include "Source/Chr/ReplayRecorder.h"
#include "Source/Net/GwPlayerDataMan.h"
#include "Source/Net/PartyMemberInfo.h"
#include "Source/Program/ProgramLinks.h"
#include "Source/Sys/GameMan/GameMan.h"
#include "Source/Net/SessionLinks.h"
#include "Source/Net/ZarnNetBloodStainDb.h"
#include "Source/Net/ZarnNetManImp.h"
#include "Source/Net/ZarnSessionManagerImp.h"
#include "Source/Chr/PlayerIns.h"
#include "Source/Chr/WorldChrSync.h"
#include "Source/Sys/GameMan/GameSessionGate.h"
#include "Source/Program/GloamwardPartyLinks.h"
#include "Source/Program/GloamwardSignLinks.h"
#include "Source/Program/GloamwardNetLinks.h"
#include "Source/Net/SosSignMan.h"
#include "Source/Program/ZarnSystem.h"
#include "Source/Task/WorldSteps/RemoManStep.h"
#include "Source/Task/WorldSteps/WorldStepLinks.h"
#include "Source/Program/ProgramConsole.h"

namespace NS_ZARN {

namespace {

long g_sessionUpdates = 0;
std::vector<std::string> g_hooks;

class ProgramSessionWorld : public SessionWorldLinks {
 public:
  bool HasEventManager() override { return true; }
  // The session's hooks reach the event scripts; each is told on the output too.
  void CallEventHook(const char* name) override {
    SayHook(name);
    EventLuaHook_ByName(name);
  }
  static void SayHook(const char* name) {
    g_hooks.push_back(name);
    ProgramSay("gloamward: session hook %s\n", name);
    ProgramSayFlush();
  }
  bool IsCutscenePlaying() override { return RemoManStep::IsInRemo(); }
  void MarkSummonArrived(const tl_wchar* name) override {
    if (SosSignMan* signs = ProgramSigns()) signs->MarkPendingByName(name);
  }
  void RemoveSummonsOf(const tl_wchar* name) override {
    if (SosSignMan* signs = ProgramSigns()) signs->RemovePendingByName(name);
  }
  bool HasPendingSummons() override { return ProgramSigns() && ProgramSigns()->GetPendingCount() > 0; }
  tl_int32 GetInvitationTendency() override { return ProgramInvitationTendency(); }
  void SetHostTendency(tl_int32 value) override { SetProgramHostTendency(value); }
  // The local player's display list: the effects the others' copies of it take over.
  tl_int32 CollectLocalEffects(tl_int32* ids, tl_float32* fractions, tl_int32 capacity) override {
    const PlayerIns* player = WorldChrManImp::FindLocalPlayer();
    const SpecialEffect* list = player ? player->GetSpecialEffect() : nullptr;
    if (!list) return -1;
    SpecialEffectDisplayList shown;
    list->CollectDisplayList(shown);
    tl_int32 n = 0;
    for (; n < shown.count && n < capacity; ++n) {
      ids[n] = shown.records[n].effectId;
      fractions[n] = shown.records[n].fraction;
    }
    return n;
  }
  tl_int32 GetLocalChrType() override {
    GameDataMan* gd = GameDataMan::GetInstance();
    PlayerGameData* local = gd ? gd->GetLocalPlayerGameData() : nullptr;
    return local ? local->param.ChrType : 14;
  }
  tl_int32 ExportEventFlags(tl_uint8* buffer, tl_int32 capacity) override {
    ZarnEventFlagManImp* flags = ZarnEventFlagManImp::GetInstance();
    if (!flags) return 0;
    const tl_uint32 size = flags->BuildVisitRecord(nullptr);
    if (size == 0 || size > static_cast<tl_uint32>(capacity)) return static_cast<tl_int32>(size);
    return static_cast<tl_int32>(flags->BuildVisitRecord(buffer));
  }
  bool ImportEventFlags(const tl_uint8* bytes, tl_int32 size) override {
    ZarnEventFlagManImp* flags = ZarnEventFlagManImp::GetInstance();
    return flags && size > 0 && flags->ApplyVisitRecord(bytes, static_cast<tl_uint32>(size)) != 0;
  }
  void SetLocalPeer(const TLWL::WLRefHandle& member, tl_int32 playerNumber) override {
    WorldChrManImp* chrs = WorldChrManImp::GetInstance();
    if (!chrs || !chrs->localPlayer) return;
    chrs->localPlayer->SetPeerHandle(member.GetReferent());
    chrs->localPlayer->playerNo = playerNumber;
  }
  // The local player takes the game data's character type, and with it the team type the
  // type gives (a red phantom stands against its host, as the host sees it).
  bool RefreshLocalChrType() override {
    WorldChrManImp* chrs = WorldChrManImp::GetInstance();
    const tl_int32 type = GetLocalChrType();
    if (!chrs || !chrs->localPlayer || type == 14) return false;
    if (!chrs->ChangeChrType(chrs->localPlayer->GetHandle(), type, 0)) chrs->localPlayer->chrType = type;
    return true;
  }
  void SetLocalPeerHandle(const TLWL::WLRefHandle& member) override {
    WorldChrManImp* chrs = WorldChrManImp::GetInstance();
    if (chrs && chrs->localPlayer) chrs->localPlayer->SetPeerHandle(member.GetReferent());
  }
  void ApplyChrType(const TLWL::WLRefHandle& member, tl_int32 chrType) override {
    WorldChrManImp* chrs = WorldChrManImp::GetInstance();
    PlayerIns* player = chrs && member.IsValid() ? chrs->FindPlayerByPeerHandle(member.GetReferent()) : nullptr;
    if (player) player->chrType = chrType;
  }
  bool DescribePlayer(const void* player, const void** peer, tl_int32* playerNumber) override {
    WorldChrManImp* chrs = WorldChrManImp::GetInstance();
    if (!chrs || !player) return false;
    // The player characters a dismissal names are remote players, which the world finds
    // by their peer handle.
    const PlayerIns* p = static_cast<const PlayerIns*>(player);
    const void* handle = nullptr;
    p->GetPeerHandle(handle);
    if (!handle || chrs->FindPlayerByPeerHandle(handle) != p) return false;
    *peer = handle;
    *playerNumber = p->playerNo;
    return true;
  }
  void NotifyPlayerRemoval(tl_int32 playerNumber, tl_int32 variant) override {
    char line[64];
    std::snprintf(line, sizeof line, "PlayerRemoval %d %d", playerNumber, variant);
    SayHook(line);
  }
  // A force join of any of its three kinds that timed out is also the event manager's
  // lost-host report (message 140055, the summon signs cleared).
  void OnForceJoinTimeOut(tl_int32 kind) override {
    char line[32];
    std::snprintf(line, sizeof line, "ForceJoinTimeOut %d", kind);
    SayHook(line);
    if (kind >= 1 && kind <= 3) SessionHostLost(ZarnEventMan::GetInstance());
  }
  // A leaving member's character leaves the party and the world.
  void RemovePlayerCharacter(const TLWL::WLRefHandle& member) override;
  bool HasPlayerCharacter(const TLWL::WLRefHandle& member) override {
    WorldChrManImp* chrs = WorldChrManImp::GetInstance();
    return chrs && member.IsValid() && chrs->FindPlayerByPeerHandle(member.GetReferent()) != nullptr;
  }
  tl_int32 WriteWorldObjState(tl_uint8* buffer, tl_int32 capacity) override {
    const WorldObjManImp* objects = WorldObjManImp::GetInstance();
    if (!objects) return -1;
    const tl_int32 size = objects->GetSaveDataSize();
    if (size < 0 || size > capacity) return size;
    return objects->WriteSaveData(buffer);
  }
  tl_int32 WriteWorldChrState(tl_uint8* buffer, tl_int32 capacity) override {
    WorldChrManImp* chrs = WorldChrManImp::GetInstance();
    if (!chrs) return -1;
    const tl_int32 size = chrs->GetChrStateSize();
    if (size < 0 || size > capacity) return size;
    return chrs->SerializeChrState(buffer);
  }
};

ProgramSessionWorld g_sessionWorld;

PartyMemberInfo* Party();

void ProgramSessionWorld::RemovePlayerCharacter(const TLWL::WLRefHandle& member) {
  WorldChrManImp* chrs = WorldChrManImp::GetInstance();
  PlayerIns* player = chrs && member.IsValid() ? chrs->FindPlayerByPeerHandle(member.GetReferent()) : nullptr;
  if (!player || player == chrs->localPlayer) return;
  if (Party()) Party()->RemoveMember(player->GetHandle());
  ProgramSay("gloamward: session player %d removed\n", player->playerNo);
  ProgramSayFlush();
  chrs->RemoveChr(player);
}

// The characters', objects' and items' view of the session: members by index, peers by
// their player data.
void DriveSession(ZarnSessionManagerImp& s, tl_float32 dt);
PartyMemberInfo* Party();

// The other players' status records (packet kind 1, the pad manipulator's record every
// five frames): each remote player character that a network manipulator drives takes the
// records its member sent since the last frame into that manipulator, in the order they
// arrived, which checks them and moves the character in its next update.
NetStatusSample StatusFromWire(const PlayerInputStatus& status) {
  NetStatusSample s;
  s.position = Vec4{status.position[0], status.position[1], status.position[2], 0.0f};
  s.angles = Vec4{status.angles[0], status.angles[1], 0.0f, 0.0f};
  s.passiveState = static_cast<tl_int32>(status.machineStates[0]);
  s.activeState = static_cast<tl_int32>(status.machineStates[1]);
  s.hp = status.hp;
  s.hpRatio = status.hpRatio;
  s.hasTarget = status.hasTarget;
  if (status.hasTarget) s.targetPoint = Vec4{status.targetPoint[0], status.targetPoint[1], status.targetPoint[2], 1.0f};
  return s;
}
void QueueStatus(const PlayerInputStatus& status, void* manipulator) {
  static_cast<NetworkManipulator*>(manipulator)->QueueSample(StatusFromWire(status));
}
void TakeRemotePlayerStatus(ZarnSessionManagerImp& s) {
  WorldChrManImp* chrs = WorldChrManImp::GetInstance();
  if (!chrs || !s.IsSessionActive()) return;
  for (tl_int32 i = 0; i < chrs->players.count; ++i) {
    ChrIns* chr = chrs->players.entries[i].chr;
    if (!chr || chr == chrs->localPlayer || !chr->IsPlayerIns()) continue;
    auto* player = static_cast<PlayerIns*>(chr);
    ChrManipulator* m = player->GetOwnManipulator();
    if (!m || m->GetKind() != ChrManipulator::kKindNetwork) continue;
    const void* peer = nullptr;
    player->GetPeerHandle(peer);
    for (tl_int32 k = 0; peer && k < s.GetMemberCount(); ++k) {
      if (s.GetMember(k).GetReferent() != peer) continue;
      s.TakePlayerInputRecords(s.GetMember(k), &QueueStatus, static_cast<NetworkManipulator*>(m));
      break;
    }
  }
}

// One frame of the session: the manager (made on the first, with its debug page under the
// debug menu's root), the other players' status records and the test session's driver.
void StepSession(tl_float32 dt) {
  ZarnSessionManagerImp* s = ZarnSessionManagerImp::Create();
  if (!s->GetDebugPage()) {
    if (ZarnSystem* system = ZarnSystem::GetInstance()) s->BuildDebugPage(system->GetDebugMenuRoot());
  }
  s->Update(dt);
  TakeRemotePlayerStatus(*s);
  DriveSession(*s, dt);
  if (Party()) Party()->Update(dt, s->GetMemberCount());
  ++g_sessionUpdates;
}

class ProgramSessionGate : public GameSessionGate {
 public:
  tl_int32 GetState() override { return S() ? S()->GetState() : 0; }
  bool IsActive() override { return S() && S()->IsSessionActive(); }
  bool IsInMultiplay() override { return S() && S()->IsInMultiplay(); }
  bool IsMultiplayClient() override { return S() && S()->IsMultiplayClient(); }
  bool IsMultiplayHost() override { return S() && S()->IsMultiplayHost(); }
  tl_int32 GetMemberCount() override { return S() ? S()->GetMemberCount() : 0; }
  tl_int32 GetHostMember() override { return S() ? FindMember(S()->GetHostHandle().GetReferent()) : -1; }
  const void* GetMemberPeer(tl_int32 index) override {
    return S() && index >= 0 && index < S()->GetMemberCount() ? S()->GetMember(index).GetReferent() : nullptr;
  }
  tl_int32 FindMember(const void* peer) override {
    if (!S() || !peer) return -1;
    for (tl_int32 i = 0; i < S()->GetMemberCount(); ++i) {
      if (S()->GetMember(i).GetReferent() == peer) return i;
    }
    return -1;
  }
  bool IsLocalMember(tl_int32 index) override { return Member(index) && Member(index)->GetPlayerDataFlag(); }
  tl_int32 GetRemoteSlot(tl_int32 index) override { return Member(index) ? S()->GetRemotePlayerSlot(*Member(index)) : -1; }
  bool SendToAll(tl_int32 kind, const void* data, tl_uint32 size) override {
    return S() && size <= static_cast<tl_uint32>(kPacketMaxPayload) &&
           S()->SendPacketToAll(kind, data, static_cast<tl_int32>(size));
  }
  bool SendToMember(tl_int32 index, tl_int32 kind, const void* data, tl_uint32 size) override {
    return Member(index) && size <= static_cast<tl_uint32>(kPacketMaxPayload) &&
           S()->SendPacketToMember(*Member(index), kind, data, static_cast<tl_int32>(size));
  }
  tl_int32 Take(tl_int32 index, tl_int32 kind, void* buffer, tl_uint32 capacity) override {
    if (!Member(index)) return -1;
    tl_uint8 whole[kPacketMaxSize];
    const tl_int32 size = S()->ReceivePacket(*Member(index), kind, whole, kPacketMaxPayload);
    if (size <= 0) return -1;
    const tl_uint32 copied = static_cast<tl_uint32>(size) < capacity ? static_cast<tl_uint32>(size) : capacity;
    if (buffer && copied) std::memcpy(buffer, whole, copied);
    return size;
  }
  void Tick(tl_float32 dt) override { StepSession(dt); }
  void BeginLeave() override {
    if (S()) S()->BeginLeaveSession();
  }
  void SendPlayerData() override {
    if (S() && S()->GetPlayerDataMan()) S()->GetPlayerDataMan()->SendAllPlayerDataToAll();
  }
  tl_int32 GetPhase() override { return S() ? S()->GetPhase() : 0; }
  void SetPhase(tl_int32 phase) override {
    if (!S()) return;
    if (phase == kPhaseInWorld) {
      S()->EnterInWorldPhase();
    } else {
      S()->SetPhase(phase);
    }
  }
  void SetInPlay(bool on) override {
    if (S()) S()->SetSessionInPlay(on);
  }
  void OnPlayStart() override {
    if (S()) S()->OnPlayStart();
  }
  void EndMap() override {
    if (S()) S()->EndSessionMap();
  }
  void NotifyArrival() override {
    if (S()) S()->NotifyArrival();
  }
  void RegisterLocalPlayer() override {
    if (S()) S()->RegisterLocalPlayer();
  }
  void DropMemberRecords() override {
    if (S()) S()->DropMemberRecords();
  }
  void ClearPendingEvents() override {
    if (S()) S()->ClearPendingEvents();
  }
  void PartyPlayerEnters(const void* player) override {
    const ChrIns* chr = static_cast<const ChrIns*>(player);
    if (Party() && chr) Party()->EnterPlayer(chr->GetHandle(), chr->chrType, S() ? S()->GetMemberLimit() : 4);
  }
  void PartyResetForNextMap() override {
    if (Party()) Party()->ResetForNextMap();
  }
  void PartyPlayerDeparts(const void* player) override {
    if (Party() && player) Party()->LeavePlayer(static_cast<const ChrIns*>(player)->GetHandle());
  }
  bool PartyHoldsGuestRole() override { return Party() && Party()->HoldsGuestRole(); }

 private:
  static ZarnSessionManagerImp* S() { return ZarnSessionManagerImp::GetInstance(); }
  static const TLWL::WLRefHandle* Member(tl_int32 index) {
    return S() && index >= 0 && index < S()->GetMemberCount() ? &S()->GetMember(index) : nullptr;
  }
};

ProgramSessionGate g_sessionGate;

// What GLOAMWARD_SESSION asks for (read by the harness): 0 nothing, 1 host, 2 join.
int SessionWish() { return GetCheckWishes().session; }

// The local player's character type in its game data (14 without one), and that of the
// player bound to remote slot 0 (-1 without one).
int LocalChrType() { return g_sessionWorld.GetLocalChrType(); }
int Slot0ChrType() {
  GameDataMan* gd = GameDataMan::GetInstance();
  const PlayerGameData* data = gd ? gd->GetRemotePlayerGameData(0) : nullptr;
  return data && gd->GetRemoteState(0) != 0 ? data->param.ChrType : -1;
}

// Drives the wished-for session and prints its changes.
void DriveSession(ZarnSessionManagerImp& s, tl_float32 dt) {
  static tl_float32 retry = 0.0f;
  static int reported[7] = {-1, -1, -1, -1, -1, -1, -1};
  // One multiplay per run: once in a session, the wish is spent.
  static bool spent = false;
  if (s.GetState() == kSessionHost || s.GetState() == kSessionClient) spent = true;
  const int wish = SessionWish();
  // The visit's play has begun by then (its start sends the player data to members
  // already there; a join stands in for the world rebuild and sends it itself).
  constexpr long kSettleUpdates = 150;
  if (wish != 0 && !spent && g_sessionUpdates >= kSettleUpdates && GetSessionMiddleware().IsSignedIn() &&
      s.GetState() == kSessionNone) {
    retry -= dt;
    if (retry <= 0.0f) {
      retry = 2.0f;
      if (wish == 1) {
        s.RequestHostSession(0x0A000000, 120.0f);
      } else {
        // The sessions the service knows (search procedure 0); the first game session is
        // joined. The peer-to-peer systems' lobby sessions (32 slots) are for the network
        // steps' connections, not for play; a game session hosted after the host's lobby
        // session carries that session's game mode 1, so both modes are searched.
        bool joined = false;
        for (tl_int32 mode = 0; mode < 2 && !joined; ++mode) {
          TLWL::WLVector<TLWL::WLValue> values;
          TLWL::WLVectorAppend(values, TLWL::WLValue(static_cast<tl_int32>(0x80000008u), 0, 0));
          TLWL::WLVectorAppend(values, TLWL::WLValue(32779, mode, 0));
          TLWL::WLVector<TLWL::WLSessionInfo> found;
          if (!TLWLD::XSessionAPIManager::SearchSessions(values, 8, found)) continue;
          for (const TLWL::WLSessionInfo& info : found) {
            bool lobby = false;
            for (const TLWL::WLValue& v : info.GetValues()) {
              lobby = lobby || (v.GetKey() == static_cast<tl_int32>(0x80000001u) && v.Equals(32));
            }
            if (lobby) continue;
            s.JoinSession(info);
            joined = true;
            break;
          }
        }
      }
    }
  }
  if (s.GetState() == kSessionClient && s.GetPhase() == kPhaseJoinStart) {
    s.EnterInWorldPhase();
    if (GwPlayerDataMan* data = s.GetPlayerDataMan()) data->SendAllPlayerDataToAll();
  }
  const int summaries = s.GetPlayerDataMan() ? s.GetPlayerDataMan()->GetSummaryCount() : 0;
  GameDataMan* gd = GameDataMan::GetInstance();
  const int ready = gd ? gd->GetRemoteState(0) : 0;
  const int now[7] = {s.GetState(), s.GetPhase(), s.GetMemberCount(), summaries, ready, LocalChrType(),
                      Party() ? Party()->GetCount() : 0};
  // Printed for a test session, whenever a session exists, and once when a session that
  // was told of has gone (back to no session).
  const bool told = reported[0] != -1 && reported[0] != kSessionNone;
  if ((wish != 0 || now[0] != kSessionNone || told) && std::memcmp(now, reported, sizeof now) != 0) {
    std::memcpy(reported, now, sizeof now);
    ProgramSay("gloamward: session state %d phase %d members %d summaries %d multiplay %d slot0 %d party %d chr %d\n",
                now[0], now[1], now[2], now[3], s.IsInMultiplay() ? 1 : 0, now[4], now[6], now[5]);
    ProgramSayFlush();
  }
  // The game manager's multiplayer byte (the in-world step's network watch copies the
  // session's answer into it) and the world's remote-players flag that follows it.
  static int multiplayerSaid = 0;
  const GameMan* game = GameMan::GetInstance();
  const WorldChrManImp* chrs = WorldChrManImp::GetInstance();
  const int multiplayer = (game && game->multiplayer ? 2 : 0) + (chrs && chrs->remotePlayersActive ? 1 : 0);
  if (multiplayer != multiplayerSaid) {
    multiplayerSaid = multiplayer;
    ProgramSay("gloamward: session multiplayer byte %d remote players %d\n", multiplayer >> 1, multiplayer & 1);
    ProgramSayFlush();
  }
  // The members' chr-type announcements (kind 9) taken.
  static tl_int32 chrTypePacketsSaid = 0;
  if (s.GetReceivedKindCount(9) != chrTypePacketsSaid) {
    chrTypePacketsSaid = s.GetReceivedKindCount(9);
    ProgramSay("gloamward: session chr type packets %d\n", chrTypePacketsSaid);
    ProgramSayFlush();
  }
}

ZarnSessionManagerImp* Session() { return ZarnSessionManagerImp::GetInstance(); }

tl_int32 IndexOf(const TLWL::WLRefHandle& member) {
  ZarnSessionManagerImp* s = Session();
  if (!s || !member.IsValid()) return -1;
  for (tl_int32 i = 0; i < s->GetMemberCount(); ++i) {
    if (s->GetMember(i).Equals(member)) return i;
  }
  return -1;
}

// The game manager's party record, made with the session manager.
PartyMemberInfo* g_party = nullptr;

PartyMemberInfo* Party() {
  GameMan* game = GameMan::GetInstance();
  if (!game) return nullptr;
  if (!game->partyMemberInfo) {
    if (!g_party) g_party = new PartyMemberInfo();
    game->partyMemberInfo = g_party;
  }
  // Its page under the debug menu's root, once the root exists.
  if (game->partyMemberInfo == g_party && !g_party->GetDebugPage()) {
    if (ZarnSystem* system = ZarnSystem::GetInstance()) g_party->BuildDebugPage(system->GetDebugMenuRoot());
  }
  return game->partyMemberInfo;
}

class NetStepSessionLinks : public WorldStepLinks {
 public:
  // The in-world step's bloodstains: the manager lives while the step updates it and goes
  // with the step's online managers.
  void UpdateBloodStains(GameRend*) override {
    ZarnNetManImp* man = ZarnNetManImp::GetInstance();
    auto* db = man ? dynamic_cast<ZarnNetBloodStainDb*>(man->GetDbAt(5)) : nullptr;
    if (!db) return;
    if (!bloodStains_) {
      // A fresh manager shows the player's own stain again and hangs its debug page
      // under the game's online debug parent.
      bloodStains_ = std::make_unique<BloodStainMan>();
      SetEventBloodStainMan(bloodStains_.get());
      GameMan* game = GameMan::GetInstance();
      bloodStains_->BuildDebugPage(game ? game->GetDebugParent(0) : nullptr);
      bloodStains_->RefreshOwnStain(true);
    }
    bloodStains_->Update(db, man->IsOnline());
    const bool own = bloodStains_->GetOwnStain() != nullptr;
    if (own && !ownStainSaid_) {
      ProgramSay("gloamward: own bloodstain shown with effect %d\n", bloodStains_->lastEffectId);
      ProgramSayFlush();
    }
    ownStainSaid_ = own;
  }
  // The summon signs: the manager goes with the step's online managers.
  void UpdateSosSigns(GameRend*, tl_float32 dt) override { UpdateProgramSigns(dt); }
  void RemoveAllSosSigns() override { ClearProgramSigns(); }
  void ReleaseWorldManagers() override {
    SetEventBloodStainMan(nullptr);
    bloodStains_.reset();
    wanderGhosts_.reset();
    ReleaseProgramSigns();
  }
  // The wandering ghosts: the manager lives while the step updates it. Every ghost that
  // appears in the world's ghost list is told once ("gloamward: replay ghost ...").
  void UpdateWanderGhosts(GameRend*, tl_float32 dt) override {
    ZarnNetManImp* man = ZarnNetManImp::GetInstance();
    auto* db = man ? dynamic_cast<ZarnNetWanderingGhostDb*>(man->GetDbAt(3)) : nullptr;
    if (db) {
      if (!wanderGhosts_) wanderGhosts_ = std::make_unique<WanderGhostMan>();
      wanderGhosts_->Update(db, dt);
    }
    WatchGhosts();
  }
  // The debug ghost of "replay:/record%02d.rcd": made only when the file can be read.
  bool CreateReplayGhost(tl_int32 recordNumber, GameRend*) override {
    WorldChrManImp* chrs = WorldChrManImp::GetInstance();
    if (!chrs || recordNumber < 0) return false;
    char name[64];
    std::snprintf(name, sizeof name, "replay:/record%02d.rcd", recordNumber);
    std::vector<tl_uint8> bytes;
    if (!GetReplayManipulatorLinks().ReadRecordFile(name, &bytes)) return false;
    PlayerIns* made = chrs->CreateReplayGhost(ReplayGhostIns::kWanderingGhost);
    if (!made || !made->IsReplayGhost()) return false;
    // A file that is no replay leaves no ghost behind.
    if (!static_cast<ReplayGhostIns*>(made)->LoadReplayFile(recordNumber)) {
      chrs->RemoveChr(made);
      return false;
    }
    made->EnterWorld();
    return true;
  }
  // The remote player of a ready slot's game data, bound to the member by its peer: its
  // number and character type from the game data, in the world's first free player entry.
  // None for a member that has a character already.
  tl_int32 CreateRemotePlayer(tl_int32 slot, tl_int32 member, GameRend*) override {
    WorldChrManImp* chrs = WorldChrManImp::GetInstance();
    GameDataMan* gd = GameDataMan::GetInstance();
    ZarnSessionManagerImp* s = Session();
    if (!chrs || !gd || !s || slot < 0 || slot > 2 || member < 0 || member >= s->GetMemberCount()) return -1;
    PlayerGameData* data = gd->GetRemotePlayerGameData(slot);
    const void* peer = s->GetMember(member).GetReferent();
    if (!data || gd->GetRemoteState(slot) == 0 || !peer || chrs->FindPlayerByPeerHandle(peer)) return -1;
    PlayerIns* made = chrs->CreateRemotePlayer(data->param.PlayerNo, data->param.ChrType, peer);
    if (!made) return -1;
    made->EnterWorld();
    ProgramSay("gloamward: session player %d made (chr %d)\n", made->playerNo, made->chrType);
    ProgramSayFlush();
    return made->GetHandle();
  }
  tl_int32 GetChrType(tl_int32 handle) override {
    WorldChrManImp* chrs = WorldChrManImp::GetInstance();
    ChrIns* chr = chrs && handle != -1 ? chrs->GetChrInsByHandle(handle) : nullptr;
    return chr ? chr->chrType : -1;
  }
  const BloodStainMan* GetBloodStains() const { return bloodStains_.get(); }
  const WanderGhostMan* GetWanderGhosts() const { return wanderGhosts_.get(); }
  tl_int32 ghostsSeen = 0;
  tl_int32 bloodstainGhostsSeen = 0;
  tl_int32 wanderingGhostsSeen = 0;
  tl_int32 fileGhostsSeen = 0;
  tl_int32 mostGhostFramesPlayed = 0;
  std::vector<tl_uint32> recordedFormWords;
  std::vector<tl_uint32> recordedAnimWords;
  std::vector<tl_uint32> playedFormWords;
  std::vector<tl_uint32> ghostEventAnims;
  bool ownStainSaid_ = false;
  tl_int32 GetPartyCount() override { return Party() ? Party()->GetCount() : 0; }
  bool PartyHasMember(tl_int32 handle) override { return Party() && Party()->HasMember(handle); }
  void PartyEnterPlayer(tl_int32 handle, tl_int32 chrType, tl_int32 type, tl_int32 initFlag, tl_int32 endFlag,
                        tl_int32 npcJoin) override {
    GameMan* game = GameMan::GetInstance();
    if (Party() && Session()) {
      Party()->AddMember(handle, chrType, type, initFlag, endFlag, npcJoin, Session()->GetMemberLimit(),
                         game && game->onlineMode != 0);
    }
  }
  void PartyRemoveMember(tl_int32 handle, tl_int32) override {
    if (Party()) Party()->RemoveMember(handle);
  }
  tl_int32 GetSessionState() override { return Session() ? Session()->GetState() : 0; }
  tl_int32 GetSessionMode() override { return 0; }
  bool IsMultiplayHost() override { return Session() && Session()->IsMultiplayHost(); }
  bool IsMultiplayClient() override { return Session() && Session()->IsMultiplayClient(); }
  bool IsSessionActive() override { return Session() && Session()->IsSessionActive(); }
  void UpdateSession(tl_float32 dt) override { StepSession(dt); }
  tl_int32 GetMemberCount() override { return Session() ? Session()->GetMemberCount() : 0; }
  tl_int32 GetHostMember() override { return Session() ? IndexOf(Session()->GetHostHandle()) : -1; }
  tl_int32 GetMaxPlayers() override { return Session() ? Session()->GetMemberLimit() : 4; }
  bool IsAnnounceFlagSet() override { return Session() && Session()->GetPlayerDataMan() != nullptr; }
  bool SendPacketToAll(tl_uint32 size, tl_int32 kind, const void* payload) override {
    return Session() && size <= static_cast<tl_uint32>(kPacketMaxPayload) &&
           Session()->SendPacketToAll(kind, payload, static_cast<tl_int32>(size));
  }
  tl_int32 TakePacket(tl_int32 member, tl_int32 kind, void* buffer, tl_uint32 capacity) override {
    ZarnSessionManagerImp* s = Session();
    if (!s || member < 0 || member >= s->GetMemberCount()) return -1;
    tl_uint8 whole[kPacketMaxSize];
    const tl_int32 size = s->ReceivePacket(s->GetMember(member), kind, whole, kPacketMaxPayload);
    if (size <= 0) return -1;
    const tl_uint32 copied = static_cast<tl_uint32>(size) < capacity ? static_cast<tl_uint32>(size) : capacity;
    if (buffer && copied) std::memcpy(buffer, whole, copied);
    return size;
  }
  bool PopJoinedMember(tl_int32* member) override {
    if (!Session() || !member) return false;
    const TLWL::WLRefHandle ready = Session()->TakeReadyWaitingMember();
    *member = IndexOf(ready);
    return *member >= 0;
  }
  tl_int32 GetRemotePlayerSlot(tl_int32 member) override {
    ZarnSessionManagerImp* s = Session();
    if (!s || member < 0 || member >= s->GetMemberCount()) return -1;
    return s->GetRemotePlayerSlot(s->GetMember(member));
  }
  void BeginLeaveSession() override {
    if (Session()) Session()->BeginLeaveSession();
  }
  void RequestHostSession(tl_int32 mapId, tl_float32 roomTimeout) override {
    ZarnSessionManagerImp::Create()->RequestHostSession(mapId, roomTimeout);
  }
  void RequestJoinSession() override { ZarnSessionManagerImp::Create()->JoinByMatching(); }

 private:
  static void Note(std::vector<tl_uint32>& words, tl_uint32 word) {
    for (tl_uint32 w : words)
      if (w == word) return;
    if (words.size() < 16) words.push_back(word);
  }
  static bool FormWord(tl_uint32 up) { return IsReplayFormWord(up); }
  void WatchGhosts() {
    WorldChrManImp* chrs = WorldChrManImp::GetInstance();
    if (!chrs) return;
    // The throw and event forms the local player's recorder took.
    const PlayerIns* local = chrs->localPlayer;
    if (const ReplayRecorder* recorder = local ? local->replayRecorder : nullptr) {
      for (tl_int32 k = 0; k < recorder->GetSampleCount(); ++k) {
        if (FormWord(recorder->GetSample(k)->upWord)) Note(recordedFormWords, recorder->GetSample(k)->upWord);
        Note(recordedAnimWords, recorder->GetAnimWord(k));
      }
    }
    std::vector<WatchedGhost> present;
    for (tl_int32 i = 0; i < chrs->replayGhosts.count; ++i) {
      ChrIns* chr = chrs->replayGhosts.entries[i].chr;
      auto* player = chr && chr->IsPlayerIns() ? static_cast<PlayerIns*>(chr) : nullptr;
      if (!player || !player->IsReplayGhost()) continue;
      auto* ghost = static_cast<ReplayGhostIns*>(player);
      ChrManipulator* m = ghost->GetOwnManipulator();
      auto* replay = m && m->GetKind() == ChrManipulator::kKindReplay ? static_cast<ReplayManipulator*>(m) : nullptr;
      if (replay && replay->frameIndex > mostGhostFramesPlayed) mostGhostFramesPlayed = replay->frameIndex;
      // The form words a ghost has played and the event animations it started from them.
      if (replay && replay->lastEventAnimWord != -1) Note(playedFormWords, static_cast<tl_uint32>(replay->lastEventAnimWord));
      if (ghost->backup && ghost->backup->eventAnimId >= 0) Note(ghostEventAnims, static_cast<tl_uint32>(ghost->backup->eventAnimId));
      // A ghost is new when it was not in the list at the last watch, or when the one there
      // at its address has started its playback over: a finished ghost's memory is soon
      // handed to the next one, so an address alone does not tell two ghosts apart.
      const tl_int32 played = replay ? replay->frameIndex : 0;
      bool known = false;
      for (const WatchedGhost& w : watched_) known = known || (w.chr == chr && w.played <= played);
      present.push_back({chr, played});
      if (known) continue;
      ++ghostsSeen;
      const tl_int32 type = ghost->GetChrType();
      if (type == ReplayGhostIns::kBloodstainGhost) ++bloodstainGhostsSeen;
      if (type == ReplayGhostIns::kWanderingGhost) ++wanderingGhostsSeen;
      // The debug ghost of a replay file is the type-3 ghost that never fades.
      if (type == ReplayGhostIns::kWanderingGhost && !ghost->IsFadeEnabled()) ++fileGhostsSeen;
      const ReplayData* data = ghost->GetReplay();
      ProgramSay("gloamward: replay ghost of type %d made playing %d samples of player %d, player-state word %08X\n",
                  type, data ? data->GetSampleCount() : 0, data ? data->playerNo : -1, data ? data->stateWord : 0u);
      ProgramSayFlush();
    }
    watched_.swap(present);
  }

 private:
  struct WatchedGhost {
    const ChrIns* chr;
    tl_int32 played;
  };

  std::unique_ptr<BloodStainMan> bloodStains_;
  std::unique_ptr<WanderGhostMan> wanderGhosts_;
  // The ghosts in the world's list at the last watch, with the frames each had played.
  std::vector<WatchedGhost> watched_;
};

NetStepSessionLinks g_netStepLinks;

// The session's part of the network shutdown.
void ShutDownSession() {
  // The world managers' pages hang under the game manager's debug parents, which go
  // after the network.
  g_netStepLinks.ReleaseWorldManagers();
  SetStepSessionLinks(nullptr);
  SetGameSessionGate(nullptr);
  // The characters' session links (GloamwardChrSessionLinks.cpp) go with the session.
  SetChrSessionLinks(nullptr);
  SetChrOnlineLinks(nullptr);
  ZarnSessionManagerImp::Destroy();
  if (GameMan* game = GameMan::GetInstance(); game && game->partyMemberInfo == g_party) {
    game->partyMemberInfo = nullptr;
  }
  delete g_party;
  g_party = nullptr;
}

}  // namespace

SessionLinkFigures GetSessionLinkFigures() {
  SessionLinkFigures f;
  f.updates = g_sessionUpdates;
  f.hooks = &g_hooks;
  f.localChrType = LocalChrType();
  f.slot0ChrType = Slot0ChrType();
  f.stains = g_netStepLinks.GetBloodStains();
  f.wander = g_netStepLinks.GetWanderGhosts();
  f.ghostsSeen = g_netStepLinks.ghostsSeen;
  f.bloodstainGhostsSeen = g_netStepLinks.bloodstainGhostsSeen;
  f.wanderingGhostsSeen = g_netStepLinks.wanderingGhostsSeen;
  f.mostGhostFramesPlayed = g_netStepLinks.mostGhostFramesPlayed;
  f.fileGhostsSeen = g_netStepLinks.fileGhostsSeen;
  f.recordedFormWords = &g_netStepLinks.recordedFormWords;
  f.recordedAnimWords = &g_netStepLinks.recordedAnimWords;
  f.playedFormWords = &g_netStepLinks.playedFormWords;
  f.ghostEventAnims = &g_netStepLinks.ghostEventAnims;
  return f;
}

PartyMemberInfo* ProgramSessionParty() { return Party(); }

namespace programlinks {

void InstallStepSessionLinks() { SetStepSessionLinks(&g_netStepLinks); }
bool StepSessionLinksInstalled() { return GetStepSessionLinks() == &g_netStepLinks; }
void InstallSessionWorldLinks() { SetSessionWorldLinks(&g_sessionWorld); }
bool SessionWorldLinksInstalled() { return &GetSessionWorldLinks() == &g_sessionWorld; }
void InstallGameSessionGate() { SetGameSessionGate(&g_sessionGate); }
bool GameSessionGateInstalled() { return GetGameSessionGate() == &g_sessionGate; }
void InstallNetworkShutdown() { ZarnSystem::SetNetworkShutdownHook(&ShutDownSession); }
bool NetworkShutdownInstalled() { return ZarnSystem::GetNetworkShutdownHook() == &ShutDownSession; }

}  // namespace programlinks

}  // namespace NS_ZARN
