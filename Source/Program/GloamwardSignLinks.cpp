// The program's summon signs. The sign manager (SosSignMan) that the in-world online step
// updates reaches the game through SosSignLinks here: the local player as the online
// manager's snapshot has it, the event manager's presence, the party record, the session
// manager (hosting for a used sign, its description as the summon data, joining the
// session of a summon that reached an own sign), the effects at the signs and the notice
// of an ended summon (printed until the event side's messages offer it). The invitation
// database places its signs through the same manager (GloamwardInvitationLinks.cpp).
//
// The event side's summon-sign condition reaches the manager through its online links (a
// player touches a sign at its prompt). A player puts a sign down with a sign item: its
// use's special effect sets the sign trigger, which asks for the sign menu (the player's
// sign request), and the event side's menu condition puts the sign down where the player
// stands. The program tells what happens ("gloamward: summon ...", "gloamward: own summon
// sign prompt ...").
//
// What the links saw of the signs is read through Source/Harness/ProgramFigures.h; the report's
// "summon_signs" is the harness's (Source/Harness/GloamwardSignsReport.cpp).
#include "Source/Harness/ProgramFigures.h"
#include "Source/Program/GloamwardSignLinks.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "ApplicationLibrary/Wickerline2/source/WLSession.h"
#include "ClassLibrary/Core/IO/TLMemoryStream.h"
#include "Source/EventWorld/EventEntityLookups.h"
#include "Source/EventWorld/EventOnlineWorldLinks.h"
#include "Source/Event/ZarnEventActManImp.h"
#include "Source/Event/ZarnEventConditionSos.h"
#include "Source/Event/ZarnEventFlagManImp.h"
#include "Source/Event/ZarnEventMan.h"
#include "Source/Chr/PlayerIns.h"
#include "Source/Chr/WorldChrManImp.h"
#include "Source/GameRule/SpecialEffect.h"
#include "Source/GameData/GameDataMan.h"
#include "Source/Net/GwPlayerDataMan.h"
#include "Source/Net/NetWorldLinks.h"
#include "Source/Net/PacketStorage.h"
#include "Source/Net/PartyMemberInfo.h"
#include "Source/Net/SosSignMan.h"
#include "Source/Net/ZarnNetInvitationDbs.h"
#include "Source/Net/ZarnNetManImp.h"
#include "Source/Net/ZarnNetSosDb.h"
#include "Source/Net/ZarnSessionManagerImp.h"
#include "Source/Program/ProgramLinks.h"
#include "Source/Sys/GameMan/GameMan.h"
#include "Source/Program/ZarnSystem.h"
#include "Source/Task/WorldChrFlowHooks.h"
#include "Source/Program/ProgramConsole.h"

namespace NS_ZARN {

ZarnSessionManagerImp* SignSession() { return ZarnSessionManagerImp::GetInstance(); }

PlayerIns* SignLocalPlayer() {
  WorldChrManImp* chrs = WorldChrManImp::GetInstance();
  return chrs ? chrs->localPlayer : nullptr;
}

// The play region of the floor part the player stands on: the one it keeps, else the one
// under its character proxy.
tl_int32 SignPlayRegion(PlayerIns* player) {
  const WorldChrFlowHooks* hooks = GetWorldChrFlowHooks();
  return hooks && hooks->getGroundValue ? hooks->getGroundValue(player) : player->playRegionId;
}

namespace {

void SignSay(const std::string& text) {
  ProgramSay("gloamward: %s\n", text.c_str());
  ProgramSayFlush();
}

std::string NarrowName(const tl_wchar* name) {
  std::string out;
  for (int i = 0; i < 16 && name[i]; ++i) out.push_back(name[i] < 0x80 ? static_cast<char>(name[i]) : '?');
  return out;
}

std::unique_ptr<SosSignMan> g_signs;
// The sign-preview ghost's handle (-1 none) and the translucency it was last shown with.
tl_int32 g_previewHandle = -1;
tl_float32 g_previewFade = 0.0f;
bool g_previewMade = false;
class ProgramSignLinks : public SosSignLinks {
 public:
  bool GetPlayer(SosPlayerFacts& out) override {
    ZarnNetManImp* man = ZarnNetManImp::GetInstance();
    PlayerIns* player = SignLocalPlayer();
    if (!man || man->current.mapUid == -1 || !player) return false;
    const ZarnNetPlayerState& at = man->current;
    out.level = at.level;
    out.chrType = at.chrType;
    out.vowType = at.vowType;
    out.regionId = SignPlayRegion(player);
    out.mapUid = at.mapUid;
    for (int i = 0; i < 3; ++i) out.position[i] = at.position[i];
    GameDataMan* gd = GameDataMan::GetInstance();
    out.hasGameData = gd && gd->GetLocalPlayerGameData();
    return true;
  }
  bool HasEventManager() override { return ZarnEventMan::GetInstance() != nullptr; }
  void GetParty(SosPartyView& out) override {
    out.count = 0;
    GameMan* game = GameMan::GetInstance();
    const PartyMemberInfo* party = game ? game->partyMemberInfo : nullptr;
    if (!party) return;
    // The record counts its phantoms; the manager reads them by character type.
    for (tl_int32 i = 0; i < party->GetWhiteCount() && out.count < 4; ++i) out.members[out.count++].chrType = 1;
    for (tl_int32 i = 0; i < party->GetBlackCount() && out.count < 4; ++i) out.members[out.count++].chrType = 2;
  }
  bool HasSession() override { return SignSession() != nullptr; }
  tl_int32 GetSessionState() override { return SignSession() ? SignSession()->GetState() : kSessionNone; }
  bool IsGuest() override { return SignSession() && SignSession()->IsMultiplayClient(); }
  bool IsInMultiplay() override { return SignSession() && SignSession()->IsInMultiplay(); }
  bool GetOnlineFlag() override { return GameMan::GetInstance() && GameMan::GetInstance()->onlineMode != 0; }
  tl_int32 GetMemberLimit() override { return SignSession() ? SignSession()->GetMemberLimit() : 4; }
  // The session manager's auto-matching switch (the debug menu's) summons every new sign.
  bool IsAutoSummon() override { return SignSession() && SignSession()->IsDebugAutoMatching(); }
  // An answered summon of an own sign: the host's map the in-game step enters for the
  // visit, and the place and facing the player arrives at there.
  void SetArrival(tl_int32 mapUid, const tl_float32 position[3], tl_float32 angle) override {
    GameMan* game = GameMan::GetInstance();
    if (!game) return;
    game->sosSignRefId = mapUid;
    game->visitStartPos = Vec4{position[0], position[1], position[2], 1.0f};
    game->visitStartDir = Vec4{0.0f, angle, 0.0f, 0.0f};
    SignSay("summon answered: arrival in block " + std::to_string(mapUid));
  }
  bool RequestHostSession(tl_int32 mapUid, tl_float32 roomTimeout) override {
    const bool ok = ZarnSessionManagerImp::Create()->RequestHostSession(mapUid, roomTimeout);
    SignSay(std::string("summon host request for block ") + std::to_string(mapUid) + (ok ? " taken" : " refused"));
    return ok;
  }
  void RaiseRoomTimeout(tl_float32 atLeast) override {
    if (ZarnSessionManagerImp* s = SignSession()) s->RaiseRoomTimeout(atLeast);
  }
  tl_int32 WriteSessionDescription(tl_uint8* out, tl_int32 capacity) override {
    ZarnSessionManagerImp* s = SignSession();
    if (!s || capacity <= 0) return -1;
    TLIO::TLMemoryOutputStream stream(out, static_cast<tl_uint32>(capacity));
    if (!s->GetSessionInfo().Write(&stream)) return -1;
    return static_cast<tl_int32>(stream.Tell());
  }
  bool JoinSession(const tl_uint8* description, tl_int32 size, tl_int32 joinCode, tl_uint8 joinKey) override {
    if (size <= 0) return false;
    TLIO::TLMemoryInputStream stream(description, static_cast<tl_uint32>(size));
    TLWL::WLSessionInfo info;
    if (!info.Read(&stream)) {
      SignSay("summon answer: the host's session does not read");
      return false;
    }
    if (GameMan* game = GameMan::GetInstance()) {
      game->joinCode = joinCode;
      game->summonByte = joinKey;
    }
    const bool ok = ZarnSessionManagerImp::Create()->JoinSession(info);
    SignSay(std::string("summon answered: joining the host's session") + (ok ? "" : " refused"));
    return ok;
  }
  void PutOwnSign(tl_int32 signType) override {
    if (PlayerIns* player = SignLocalPlayer()) player->SendSummonSign(signType);
  }
  tl_uint32 PlayEffect(tl_int32 effectId, const tl_float32 position[3], tl_float32 yaw) override {
    return GetNetWorldLinks().PlayEffect(effectId, position, yaw);
  }
  // Signs stand still: their effect stays where it was made.
  void MoveEffect(tl_uint32, const tl_float32*, tl_float32) override {}
  void StopEffect(tl_uint32 handle) override { GetNetWorldLinks().StopEffect(handle); }
  void ShowNotice(const tl_wchar* name, tl_int32 messageId) override {
    SignSay("summon notice " + std::to_string(messageId) + " for " + NarrowName(name));
  }
  // ---- characters of this world that own signs: the local player for 10000, else a
  // player character of the map by its event entity id; alive and with game data.
  bool GetSignCharacter(tl_int32 entityId, SosNpcFacts& out) override {
    PlayerIns* chr = SignCharacter(entityId);
    const PlayerGameData* data = chr ? chr->GetPlayerGameData() : nullptr;
    if (!data || chr->hp <= 0) return false;
    out.regionId = SignPlayRegion(chr);
    out.level = data->param.SoulLv;
    out.vowType = chr->GetVowType();
    for (int i = 0; i < 17; ++i) out.name[i] = i < 16 ? static_cast<tl_wchar>(data->param.Name[i]) : 0;
    chr->FillAppearance(out.appearance);
    return true;
  }
  bool GetMapPoint(tl_int32 pointId, tl_float32 position[3], tl_float32& yaw) override {
    return FindMapPointStanding(pointId, position, yaw);
  }
  // The character arrives as the phantom its sign makes it: it takes the type, joins the
  // party record as an AI member with the sign's flags and join value, and stands at the
  // arrival point.
  tl_uint32 ArriveCharacter(tl_int32 entityId, tl_int32 chrType, tl_int32, tl_int32 initFlag, tl_int32 endFlag,
                            tl_int32 joinValue, const tl_float32 position[3], tl_float32 yaw) override {
    PlayerIns* chr = SignCharacter(entityId);
    GameMan* game = GameMan::GetInstance();
    PartyMemberInfo* party = game ? game->partyMemberInfo : nullptr;
    if (!chr || entityId == 10000 || chr->GetHandle() == -1 || !party) return 0;
    if (!party->AddMember(chr->GetHandle(), chrType, PartyMemberInfo::kAi, initFlag, endFlag, joinValue,
                          GetMemberLimit(), game->onlineMode != 0)) {
      return 0;
    }
    chr->chrType = chrType;
    const tl_float32 at[4] = {position[0], position[1], position[2], 1.0f};
    chr->WarpToPosition(at);
    const tl_float32 angles[4] = {0.0f, yaw, 0.0f, 0.0f};
    chr->SetRotationAngles(angles);
    SignSay("summoned character " + std::to_string(entityId) + " arrived as chr type " + std::to_string(chrType));
    return static_cast<tl_uint32>(chr->GetHandle());
  }
  void SendToAll(tl_int32 kind, const tl_uint8* data, tl_int32 size) override {
    if (ZarnSessionManagerImp* s = SignSession()) s->SendPacketToAll(kind, data, size);
  }
  // ---- the preview ghost: a sign-preview ghost of the world's ghost list, known by its
  // handle (the world may take it away).
  bool PreparePreviewGhost() override {
    WorldChrManImp* chrs = WorldChrManImp::GetInstance();
    if (!chrs) return false;
    ReplayGhostIns* ghost = PreviewGhost();
    if (!ghost) {
      PlayerIns* made = chrs->CreateReplayGhost(ReplayGhostIns::kSignPreview);
      if (!made) return false;
      if (!made->IsReplayGhost()) {
        chrs->RemoveChr(made);
        return false;
      }
      made->EnterWorld();
      g_previewHandle = made->GetHandle();
      ghost = static_cast<ReplayGhostIns*>(made);
      g_previewMade = true;
      SignSay("summon sign preview ghost made");
    }
    return ghost->IsResourceReady();
  }
  void ShowPreviewGhost(const SosPreviewLook& look, tl_float32 fade) override {
    ReplayGhostIns* ghost = PreviewGhost();
    if (!ghost) return;
    ghost->SetSignLook(look.equipIds, static_cast<tl_uint32>(look.colour), look.gender, look.bodyScale);
    const tl_float32 at[4] = {look.position[0], look.position[1], look.position[2], 1.0f};
    ghost->WarpToPosition(at);
    const tl_float32 angles[4] = {0.0f, look.yaw, 0.0f, 0.0f};
    ghost->SetRotationAngles(angles);
    ghost->alpha = fade;
    g_previewFade = fade;
  }
  void HidePreviewGhost() override {
    if (ReplayGhostIns* ghost = PreviewGhost()) ghost->alpha = 0.0f;
    g_previewFade = 0.0f;
  }
  void DeletePreviewGhost() override {
    WorldChrManImp* chrs = WorldChrManImp::GetInstance();
    if (ReplayGhostIns* ghost = PreviewGhost()) chrs->RemoveChr(ghost);
    g_previewHandle = -1;
    g_previewFade = 0.0f;
  }

 private:
  static PlayerIns* SignCharacter(tl_int32 entityId) {
    if (entityId == 10000) return SignLocalPlayer();
    ChrIns* chr = FindChrInsByEntityId(entityId);
    return chr && chr->IsPlayerIns() ? static_cast<PlayerIns*>(chr) : nullptr;
  }
  static ReplayGhostIns* PreviewGhost() {
    WorldChrManImp* chrs = WorldChrManImp::GetInstance();
    ChrIns* chr = chrs && g_previewHandle != -1 ? chrs->GetChrInsByHandle(g_previewHandle) : nullptr;
    return chr && chr->IsPlayerIns() && static_cast<PlayerIns*>(chr)->IsReplayGhost() &&
                   chr->chrType == ReplayGhostIns::kSignPreview
               ? static_cast<ReplayGhostIns*>(chr)
               : nullptr;
  }
};
ProgramSignLinks g_signLinks;

// ---- what the player does with the signs
struct SignWatch {
  bool put = false;
  bool asked = false;
  tl_int32 ownPromptSaid = -1;
  int shownSaid = 0;
  int pendingSaid = 0;
  int requestedSaid = 0;
  int candidatesSaid = 0;
  int mostMembers = 0;
  bool previewAsked = false;
  bool previewShownSaid = false;
  tl_float32 previewFade = 0.0f;
} g_signWatch;

ZarnNetSosDb* SignDb() { return ZarnNetSosManImp::GetDb(); }

bool IsPromptOffered(tl_int32 messageId) {
  const ZarnEventActManImp* prompts = ZarnEventActManImp::GetInstance();
  if (!prompts) return false;
  for (const ActionCandidate* head : {prompts->GetActiveHead(), prompts->GetHeldHead(), prompts->GetNewHead()}) {
    for (const ActionCandidate* c = head; c; c = c->next) {
      if (c->messageId == messageId) return true;
    }
  }
  return false;
}

void WatchSigns() {
  SignWatch& w = g_signWatch;
  ZarnNetSosDb* db = SignDb();
  ZarnNetManImp* man = ZarnNetManImp::GetInstance();
  if (!db || !man || !g_signs) return;
  // The sign menu asked for (the player's sign request stands), and the sign it puts down
  // (the own request in the summon-sign database).
  if (PlayerIns* player = SignLocalPlayer(); player && !w.asked && (player->playerFlags & 0x02)) {
    w.asked = true;
    SignSay("summon sign menu asked for");
  }
  if (w.asked && !w.put && db->GetOwnRequestCount() > 0) {
    w.put = true;
    SignSay("summon sign put down in block " + std::to_string(man->GetMapUid()));
  }
  // The own sign's marker and its prompt among the prompt manager's candidates where the
  // player stands (another prompt there may be the one shown).
  if (const ZarnEventMan* events = ZarnEventMan::GetInstance()) {
    const tl_int32 own = ZarnEventConditionSelfSos::PromptOf(events->ownSignKind);
    const tl_int32 offered = events->ownSignActive && IsPromptOffered(own) ? own : -1;
    if (offered > 0 && w.ownPromptSaid != offered) {
      w.ownPromptSaid = offered;
      SignSay("own summon sign prompt " + std::to_string(offered) + " offered");
    }
  }
  if (db->GetCandidateCount() > w.candidatesSaid) {
    w.candidatesSaid = db->GetCandidateCount();
    // What the manager makes of the newest: the type mask of the player's situation and the
    // accept filter.
    const ZarnNetSosCandidate* c = db->GetCandidateAt(w.candidatesSaid - 1);
    char mask[16];
    std::snprintf(mask, sizeof mask, "%05X", g_signs->KindMask() & 0x7FFFFu);
    const bool accepted = c && c->info && g_signs->AcceptSign(*c->info, false);
    SosPlayerFacts me;
    const bool hasMe = g_signLinks.GetPlayer(me);
    SignSay("summon sign candidates: " + std::to_string(w.candidatesSaid) + " (type mask " + mask +
            (accepted ? ", accepted" : ", refused") + "; online flag " + (g_signLinks.GetOnlineFlag() ? "1" : "0") +
            ", guest " + (g_signLinks.IsGuest() ? "1" : "0") + ", player " + (hasMe ? "1" : "0") + " level " +
            std::to_string(me.level) + " chr " + std::to_string(me.chrType) + ", sign level " +
            std::to_string(c && c->info ? c->info->level : -1) + ")");
  }
  const int shown = g_signs->GetVisibleCount();
  if (shown != w.shownSaid) {
    w.shownSaid = shown;
    std::string owner;
    if (const SosSignMan::LocalSign* s = g_signs->GetSignAt(0)) owner = NarrowName(s->info.ownerName);
    SignSay("summon signs shown: " + std::to_string(shown) + (owner.empty() ? "" : " from " + owner));
  }
  if (ZarnSessionManagerImp* session = SignSession()) {
    if (session->GetMemberCount() > w.mostMembers) w.mostMembers = session->GetMemberCount();
  }
  if (g_previewFade > w.previewFade) w.previewFade = g_previewFade;
  // The figure of the sign the player stands at (the sign's event condition shows it):
  // told once when it is asked for and once when it has faded in.
  if (g_signs->IsPreviewShown() && !w.previewAsked) {
    w.previewAsked = true;
    SignSay("summon sign preview asked for: " + NarrowName(g_signs->GetShownSign().ownerName));
  }
  if (g_previewFade > 0.0f && !w.previewShownSaid) {
    w.previewShownSaid = true;
    SignSay("summon sign preview shown");
  }
  if (g_signs->GetRequestedCount() > w.requestedSaid) {
    w.requestedSaid = g_signs->GetRequestedCount();
    SignSay("summon data sent: " + std::to_string(w.requestedSaid));
  }
  if (g_signs->GetPendingCount() != w.pendingSaid) {
    w.pendingSaid = g_signs->GetPendingCount();
    SignSay("pending summons: " + std::to_string(w.pendingSaid));
  }
}

}  // namespace

void UpdateProgramSigns(tl_float32 dt) {
  if (!g_signs) {
    // The event manager's conditions reach the step's manager while it lives.
    g_signs = std::make_unique<SosSignMan>();
    SetEventSosSignMan(g_signs.get());
  }
  if (!g_signs->GetDebugPage()) {
    if (ZarnSystem* system = ZarnSystem::GetInstance()) g_signs->BuildDebugPage(system->GetDebugMenuRoot());
  }
  g_signs->Update(dt);
  WatchSigns();
}

void ClearProgramSigns() {
  if (g_signs) g_signs->ClearSigns();
}

void ReleaseProgramSigns() {
  SetEventSosSignMan(nullptr);
  g_signs.reset();
}

SosSignMan* ProgramSigns() { return g_signs.get(); }

SignLinkFigures GetSignLinkFigures() {
  SignLinkFigures f;
  f.put = g_signWatch.put;
  f.menuAsked = g_signWatch.asked;
  f.ownPromptSaid = g_signWatch.ownPromptSaid;
  f.mostMembers = g_signWatch.mostMembers;
  f.previewAsked = g_signWatch.previewAsked;
  f.previewMade = g_previewMade;
  f.previewFade = g_signWatch.previewFade;
  return f;
}

namespace programlinks {

void InstallSosSignLinks() { SetSosSignLinks(&g_signLinks); }
bool SosSignLinksInstalled() { return &GetSosSignLinks() == &g_signLinks; }

}  // namespace programlinks

}  // namespace NS_ZARN
