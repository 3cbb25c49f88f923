#include "Source/EventWorld/EventOnlineWorldLinks.h"

#include "ApplicationLibrary/Wickerline2/source/WLMiddleware.h"
#include "Source/Event/EventConditionLinks.h"
#include "Source/Event/EventOnlineLinks.h"
#include "Source/Chr/PlayerIns.h"
#include "Source/Chr/WorldChrManImp.h"
#include "Source/Field/WorldObjMan.h"
#include "Source/GameData/GameDataMan.h"
#include "Source/GameData/PlayerGameData.h"
#include "Source/Net/BloodStainMan.h"
#include "Source/Net/ZarnNetBloodMessageDb.h"
#include "Source/Net/PartyMemberInfo.h"
#include "Source/Net/SosSignMan.h"
#include "Source/Net/ZarnNetBloodStainDb.h"
#include "Source/Net/ZarnNetBonfireDb.h"
#include "Source/Net/ZarnNetInvitationDbs.h"
#include "Source/Net/ZarnNetManImp.h"
#include "Source/Net/ZarnNetRankingDb.h"
#include "Source/Net/ZarnNetSosDb.h"
#include "Source/Net/ZarnNetSpiritualStatueDb.h"
#include "Source/Net/ZarnSessionManagerImp.h"
#include "Source/Res/MsgTag/MsgTagMan.h"
#include "Source/Sys/GameMan/GameMan.h"

namespace NS_ZARN {

namespace {

// The online databases' slot of the bloodstain database.
constexpr tl_int32 kEventBloodStainDbSlot = 5;
BloodStainMan* g_stains = nullptr;
SosSignMan* g_signs = nullptr;
SignDialogRecordSink g_signRecordSink = nullptr;

// The menu's state values of the sign dialogs.
constexpr tl_int32 kSignDialogState = 32;
constexpr tl_int32 kSignAnswerState = 153;
// The sign types the player puts down.
constexpr tl_int32 kLastSignType = 18;

EventOnlineLinks::Sign SignOf(const SosSignMan::LocalSign& s) {
  EventOnlineLinks::Sign out;
  out.id = s.info.handle;
  out.kind = s.info.signType;
  out.position = {s.info.position[0], s.info.position[1], s.info.position[2], 1.0f};
  return out;
}

bool OwnSignPosted(tl_int32 kind) {
  const ZarnNetSosDb* db = ZarnNetSosManImp::GetDb();
  if (!db) return false;
  for (tl_int32 i = 0; i < db->GetOwnRequestCount(); ++i) {
    const MySosRequest* r = db->GetOwnRequestAt(i);
    if (r && r->values.signType == kind) return true;
  }
  return false;
}

// The game manager's party record (null before it has one).
PartyMemberInfo* Party() {
  GameMan* game = GameMan::GetInstance();
  return game ? game->partyMemberInfo : nullptr;
}

ZarnNetBonfireDb* BonfireDb() { return ZarnNetBonfireDb::Find(); }

// The network manager's ranking database's place.
constexpr tl_int32 kRankingDbIndex = 11;
constexpr tl_int32 kStatueDbIndex = 7;
constexpr tl_int32 kMessageDbIndex = 4;

class OnlineWorldLinks : public EventOnlineLinks {
 public:
  bool FindBonfire(tl_int32 entityId, BonfireItem* out) override {
    ZarnNetBonfireDb* db = BonfireDb();
    const ZarnNetBonfireDbItem* item = db ? db->FindItem(entityId) : nullptr;
    if (!item) return false;
    out->levelPoints = item->basePoints;
    out->pendingRests = item->additionalPoints;
    out->registered = item->parent;
    out->usable = item->enabled;
    out->level = item->level;
    return true;
  }
  bool CreateBonfire(tl_int32 entityId) override {
    ZarnNetBonfireDb* db = BonfireDb();
    if (!db) return false;
    // Getting the points makes the item when it is missing.
    tl_int32 base = 0, additional = 0;
    db->GetSpotPoints(entityId, &base, &additional);
    return db->FindItem(entityId) != nullptr;
  }
  void SetBonfireRegistered(tl_int32 entityId, tl_int32 flag) override {
    if (ZarnNetBonfireDb* db = BonfireDb()) db->SetParent(entityId, flag);
  }
  void AddBonfireCounts(tl_int32 entityId, tl_int32 points, tl_int32 pending, tl_int32 reportCount) override {
    if (ZarnNetBonfireDb* db = BonfireDb()) db->AddPoints(entityId, points, pending, reportCount);
  }
  tl_int32 GetBonfireLevel(tl_int32 entityId) override {
    ZarnNetBonfireDb* db = BonfireDb();
    return db ? db->LookupLevelIndex(entityId) : 0;
  }
  tl_int32 GetBonfireReplenishCount(tl_int32 entityId) override {
    ZarnNetBonfireDb* db = BonfireDb();
    return db ? db->LookupLevelValue(entityId) : 0;
  }
  void PublishBonfire(tl_int32 entityId, tl_uint8 usable, tl_uint8 level) override {
    if (ZarnNetBonfireDb* db = BonfireDb()) db->SetEnabledAndLevel(entityId, usable, level);
  }
  tl_int32 GetBonfireRequest(BonfireRequest which) override {
    const ZarnNetBonfireDb* db = BonfireDb();
    if (!db || which < kLevelUpFirst || which > kRespawn) return -1;
    return db->GetPreviousRequest(static_cast<ZarnNetBonfireDb::Request>(which));
  }
  // The middleware's sign-in, as the online manager's surveillance reads it.
  bool IsSignedIn() override { return TLWL::WLIsSignedIn(); }
  // ---- bloodstains: the stain manager measures from the local player itself.
  bool FindNearestStain(const Vec4&, tl_float32 radius, Stain* out) override {
    const BloodStainMan::Stain* s = g_stains ? g_stains->FindStainNear(radius) : nullptr;
    if (!s) return false;
    out->id = s->stainId;
    out->position = {s->position[0], s->position[1], s->position[2], 1.0f};
    return true;
  }
  // The own stain as the manager marks it: dropped marks are not found.
  bool FindOwnStain(const Vec4& from, tl_float32 radius, Vec4* out) override {
    const BloodStainMan::OwnStain* own = g_stains ? g_stains->GetOwnStain() : nullptr;
    if (!own) return false;
    const Vec4 at = {own->position[0], own->position[1], own->position[2], 1.0f};
    const tl_float32 dx = at.x - from.x, dy = at.y - from.y, dz = at.z - from.z;
    if (!(dx * dx + dy * dy + dz * dz < radius * radius)) return false;
    *out = at;
    return true;
  }
  // A hero stain keeps no hero points of its own: it gives none.
  bool FindNearestStainRecord(const Vec4&, tl_float32 radius, Stain* out) override {
    const BloodStainMan::HeroStain* h = g_stains ? g_stains->FindHeroStainNear(radius) : nullptr;
    if (!h) return false;
    out->id = h->heroId;
    out->position = {h->position[0], h->position[1], h->position[2], 1.0f};
    out->heroPoints = 0;
    return true;
  }
  void RemoveStain(tl_int32 id) override {
    if (g_stains) g_stains->RemoveHeroStain(id);
  }
  void RefreshOwnStain(bool show) override {
    if (g_stains) g_stains->RefreshOwnStain(show);
  }
  void PlayStain(tl_int32 id) override {
    ZarnNetManImp* net = ZarnNetManImp::GetInstance();
    auto* db = net ? dynamic_cast<ZarnNetBloodStainDb*>(net->GetDbAt(kEventBloodStainDbSlot)) : nullptr;
    if (g_stains && db) g_stains->RequestStainReplay(db, id);
  }

  // ---- summon signs: the sign manager of the in-world online step (the manager measures
  // from the local player itself).
  bool FindNearestSign(const Vec4&, tl_float32 radius, Sign* out) override {
    const SosSignMan::LocalSign* s = g_signs ? g_signs->FindNearestSign(radius) : nullptr;
    if (!s) return false;
    *out = SignOf(*s);
    return true;
  }
  bool FindSign(tl_int32 id, Sign* out) override {
    const SosSignMan::LocalSign* s = g_signs ? g_signs->FindSign(id) : nullptr;
    if (!s) return false;
    *out = SignOf(*s);
    return true;
  }
  bool IsNearSign(tl_int32 id, const Vec4& from, tl_float32 radius) override {
    const tl_float32 at[3] = {from.x, from.y, from.z};
    return g_signs && g_signs->IsNearSign(id, at, radius);
  }
  void ShowSign(tl_int32 id) override {
    if (g_signs) g_signs->ShowSign(id);
  }
  void ClearShownSign() override {
    if (g_signs) g_signs->ClearShownSign();
  }
  bool BeginSummon(tl_int32 id) override { return g_signs && g_signs->BeginSummon(id); }
  tl_int32 GetSummonResult() override { return g_signs ? g_signs->GetNormalResult() : -1; }
  bool IsSessionEstablished() override {
    const ZarnSessionManagerImp* session = ZarnSessionManagerImp::GetInstance();
    return g_signs && session && (session->GetState() == kSessionHost || session->GetState() == kSessionClient);
  }
  // The own signs: the kind the player put down last, or every kind still posted.
  void WithdrawOwnSign() override {
    const tl_int32 kind = ZarnNetSosManImp::GetOwnSignKind();
    if (kind >= 0) ZarnNetSosManImp::RemoveSign(kind);
  }
  void WithdrawAllOwnSigns() override {
    for (tl_int32 kind = 0; kind <= kLastSignType; ++kind) {
      if (OwnSignPosted(kind)) ZarnNetSosManImp::RemoveSign(kind);
    }
  }
  bool IsOwnSignPosted(tl_int32 kind) override { return OwnSignPosted(kind); }
  void SendEventMeddle(tl_int32 id) override { BroadcastEventMeddle(id); }
  void SetMessagesEnabled(tl_int32 entityId, bool on) override {
    ZarnNetManImp* net = ZarnNetManImp::GetInstance();
    auto* messages = net ? dynamic_cast<ZarnNetBloodMessageDb*>(net->GetDbAt(kMessageDbIndex)) : nullptr;
    if (messages) messages->SetEnabledByEntityId(on, entityId);
  }
  // The statue database takes the object (it refuses an entity id it already holds).
  void RegisterMapRecord(tl_int32 value, tl_int32 id, tl_uint32 mapKey) override {
    ZarnNetManImp* net = ZarnNetManImp::GetInstance();
    auto* statues = net ? dynamic_cast<ZarnNetSpiritualStatueDb*>(net->GetDbAt(kStatueDbIndex)) : nullptr;
    if (statues) statues->RegisterObject(id, static_cast<tl_int32>(mapKey), static_cast<tl_uint32>(value));
  }
  // The local player's game data (its name and soul level) as the arena's ranking source;
  // nothing without game data or the ranking database.
  void UploadArenaRecord(tl_int32 category) override {
    GameDataMan* data = GameDataMan::GetInstance();
    const PlayerGameData* local = data ? data->GetLocalPlayerGameData() : nullptr;
    ZarnNetManImp* net = ZarnNetManImp::GetInstance();
    ZarnNetRankingDb* db = net ? dynamic_cast<ZarnNetRankingDb*>(net->GetDbAt(kRankingDbIndex)) : nullptr;
    if (!local || !db) return;
    RankingPlayerSource player;
    for (int i = 0; i < 16 && local->param.Name[i]; ++i) player.name[i] = static_cast<tl_wchar>(local->param.Name[i]);
    player.soulLevel = local->param.SoulLv;
    db->UploadArenaScore(category, player);
  }
  // The local player's bounty detail record with the points, queued as the record kind on
  // the ranking boards; false without game data or the ranking database.
  bool SendPlayerRecord(tl_int32 kind, tl_int32 points) override {
    GameDataMan* data = GameDataMan::GetInstance();
    const PlayerGameData* local = data ? data->GetLocalPlayerGameData() : nullptr;
    ZarnNetManImp* net = ZarnNetManImp::GetInstance();
    ZarnNetRankingDb* db = net ? dynamic_cast<ZarnNetRankingDb*>(net->GetDbAt(kRankingDbIndex)) : nullptr;
    if (!local || !db) return false;
    RankingPlayerSource player;
    for (int i = 0; i < 16 && local->param.Name[i]; ++i) player.name[i] = static_cast<tl_wchar>(local->param.Name[i]);
    player.soulLevel = local->param.SoulLv;
    player.bountyPoints = points;
    tl_uint8 detail[kRankingDetailBytes];
    if (ReadRevengeDetail(player, detail) != kRankingDetailBytes) return false;
    return db->Boards().QueueUpload(kind, points, detail, kRankingDetailBytes);
  }
  // The session manager's assessment record: ready once every human remote player has
  // given its evaluation; taking it clears the received values and answers the count of
  // evaluations sent (then 0).
  bool IsAssessmentReady() override {
    const ZarnSessionManagerImp* session = ZarnSessionManagerImp::GetInstance();
    return session && session->IsAllEvaluated();
  }
  tl_int32 TakeAssessmentSoul() override {
    ZarnSessionManagerImp* session = ZarnSessionManagerImp::GetInstance();
    if (!session) return 0;
    session->ClearReceivedAssessments();
    return session->TakeSentAssessmentCount();
  }
  // The player-list entry's player, its peer's session member, that member's remote slot
  // and the slot's game data.
  bool GetRemotePlayerId(tl_int32 playerIndex, tl_int32* playerId) override {
    const WorldChrManImp* chrs = WorldChrManImp::GetInstance();
    const ZarnSessionManagerImp* session = ZarnSessionManagerImp::GetInstance();
    GameDataMan* data = GameDataMan::GetInstance();
    if (!chrs || !session || !data || !playerId || !chrs->players.entries || playerIndex < 0) return false;
    const PlayerIns* player = nullptr;
    for (tl_int32 i = 0, n = playerIndex; i < chrs->players.count && !player; ++i) {
      ChrIns* chr = chrs->players.entries[i].chr;
      if (chr && n-- == 0) player = dynamic_cast<PlayerIns*>(chr);
    }
    if (!player || !player->peerHandle) return false;
    for (tl_int32 m = 0; m < session->GetMemberCount(); ++m) {
      const TLWL::WLRefHandle& member = session->GetMember(m);
      if (static_cast<const void*>(member.GetReferent()) != player->peerHandle) continue;
      const PlayerGameData* remote = data->GetRemotePlayerGameData(session->GetRemotePlayerSlot(member));
      if (!remote) return false;
      *playerId = remote->playerId;
      return true;
    }
    return false;
  }
  void ResetSignRange() override {
    if (ZarnSessionManagerImp* session = ZarnSessionManagerImp::GetInstance()) session->ResetSignRange();
  }
  // ---- the sign dialogs: until the menus have their own, a dialog is the menu's state
  // values (up while 32 is not 0; "yes" when it closed with 153 at 0), answered once.
  void OpenSignDialog(tl_int32 id) override {
    dialogSign_ = id;
    dialogUp_ = true;
    // The sign display shows the record of the sign the player touched.
    const SosSignMan::LocalSign* sign = g_signs ? g_signs->FindSign(id) : nullptr;
    if (sign && g_signRecordSink) g_signRecordSink(sign->info);
  }
  void OpenOwnSignDialog(tl_int32) override {
    dialogSign_ = -1;
    dialogUp_ = true;
  }
  void CloseSignDialog() override {
    if (!dialogUp_) return;
    EventConditionLinks& menu = EventConditionLinks::Get();
    menu.SetMenuStateValue(kSignAnswerState, 1);
    menu.SetMenuStateValue(kSignDialogState, 0);
  }
  tl_int32 GetSignDialogAnswer() override {
    if (!dialogUp_) return kDialogOpen;
    EventConditionLinks& menu = EventConditionLinks::Get();
    if (menu.GetMenuStateValue(kSignDialogState) != 0) return kDialogOpen;
    dialogUp_ = false;
    return menu.GetMenuStateValue(kSignAnswerState) == 0 ? kDialogAccepted : kDialogRefused;
  }

  // ---- the player-type, session, summon and bloodstain methods
  tl_int32 GetWhiteGhostCount() override {
    const GameMan* game = GameMan::GetInstance();
    return game && game->partyMemberInfo ? game->partyMemberInfo->GetWhiteCount() : 0;
  }
  void BeginLeaveSession() override {
    if (ZarnSessionManagerImp* session = ZarnSessionManagerImp::GetInstance()) session->BeginLeaveSession();
  }
  // The party record leaves the session itself before it releases its AI members.
  void LeaveSessionAndReleaseMembers() override {
    if (PartyMemberInfo* party = Party()) {
      party->RemoveAllAiMembers(true);
      return;
    }
    BeginLeaveSession();
  }
  tl_int32 CountPartyMembersOfVow(tl_int32 vowType, bool skipLocal) override {
    const PartyMemberInfo* party = Party();
    return party ? party->CountMembersOfCategory(vowType, skipLocal) : 0;
  }
  // The guest role is the invaded NPC's entity id while an NPC invasion is under way.
  tl_int32 GetGuestRole() override {
    const PartyMemberInfo* party = Party();
    return party ? party->GetInvadedNpc() : -1;
  }
  void SetSessionLock(bool on) override {
    if (ZarnSessionManagerImp* session = ZarnSessionManagerImp::GetInstance()) session->SetLock(on);
  }
  void LockSessionMembers() override {
    if (ZarnSessionManagerImp* session = ZarnSessionManagerImp::GetInstance()) session->KickWaitingMembers();
  }
  void RequestSessionReload(tl_int32 request) override {
    if (ZarnSessionManagerImp* session = ZarnSessionManagerImp::GetInstance()) session->SetReloadRequest(request);
  }
  bool HasSignManager() override { return g_signs != nullptr; }
  bool RemoveSignsOfOwner(const tl_uint16* name) override {
    return g_signs && g_signs->RemoveSignsOfOwner(reinterpret_cast<const tl_wchar*>(name)) > 0;
  }
  void ClearSigns() override {
    if (g_signs) g_signs->ClearSigns();
  }
  bool PlaceNpcSignAtPoint(tl_int32 signType, tl_int32 entityId, tl_int32 pointId, tl_int32 initFlag,
                           tl_int32 endFlag, tl_int32 mapUid) override {
    return g_signs && g_signs->PlaceNpcSignAtPoint(signType, entityId, pointId, initFlag, endFlag, mapUid);
  }
  bool HasStainManager() override { return g_stains != nullptr; }
  void PlaceHeroStain(const Vec4& at, const tl_float32 angles[3]) override {
    const tl_float32 point[3] = {at.x, at.y, at.z};
    if (g_stains) g_stains->PlaceHeroStain(point, angles);
  }
  void DropOwnMark() override {
    if (g_stains) g_stains->RefreshOwnStain(false);
  }
  void RebuildOwnMark() override {
    if (g_stains) g_stains->RefreshOwnStain(true);
  }
  // The snapshots: the size asked first, then written into a buffer that holds it.
  tl_int32 WriteChrState(tl_uint8* out, tl_int32 capacity) override {
    WorldChrManImp* chrs = WorldChrManImp::GetInstance();
    if (!chrs) return 0;
    const tl_int32 size = chrs->GetChrStateSize();
    if (!out) return size;
    return size > 0 && size <= capacity ? chrs->SerializeChrState(out) : 0;
  }
  tl_int32 WriteObjState(tl_uint8* out, tl_int32 capacity) override {
    const WorldObjManImp* objs = WorldObjManImp::GetInstance();
    if (!objs) return 0;
    const tl_int32 size = objs->GetSaveDataSize();
    if (!out) return size;
    return size > 0 && size <= capacity ? objs->WriteSaveData(out) : 0;
  }
  void SetMessageTagText(tl_int32 row, const tl_uint16* text) override {
    if (MsgTagManImp* tags = MsgTagManImp::GetInstance()) tags->SetTagText(row, reinterpret_cast<const tl_wchar*>(text));
  }

  bool IsInMultiplay() override {
    const ZarnSessionManagerImp* session = ZarnSessionManagerImp::GetInstance();
    return session && session->IsInMultiplay();
  }
 private:
  tl_int32 dialogSign_ = -1;
  bool dialogUp_ = false;
};

OnlineWorldLinks g_onlineLinks;

}  // namespace

EventOnlineLinks& GetEventOnlineWorldLinks() { return g_onlineLinks; }
void SetEventBloodStainMan(BloodStainMan* man) { g_stains = man; }
void SetEventSosSignMan(SosSignMan* man) { g_signs = man; }
void SetSignDialogRecordSink(SignDialogRecordSink sink) { g_signRecordSink = sink; }
SignDialogRecordSink GetSignDialogRecordSink() { return g_signRecordSink; }

}  // namespace NS_ZARN
