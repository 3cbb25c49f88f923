#include "Source/EventWorld/EventWorldMethodLinks.h"

#include <vector>

#include "Source/Event/EventWorldLinks.h"
#include "Source/DrawParam/DrawParamManImp.h"
#include "Source/EventWorld/EventEntityLookups.h"
#include "Source/Chr/ChrIns.h"
#include "Source/Chr/ChrManipulator.h"
#include "Source/Chr/PlayerInsLinks.h"
#include "Source/Chr/PlayerIns.h"
#include "Source/Chr/WorldChrManImp.h"
#include "Source/Field/ItemLot.h"
#include "Source/Field/MapItemMan.h"
#include "Source/Field/ObjActInfo.h"
#include "Source/Field/WorldHitMan.h"
#include "Source/Field/WorldMapMan.h"
#include "Source/Field/WorldMapPointLightMan.h"
#include "Source/Field/WorldSfxMan.h"
#include "Source/Field/WorldSoundMan.h"
#include "Source/Field/WorldObjUtil.h"
#include "Source/Field/WorldObjects.h"
#include "Source/Menu/MenuMan.h"
#include "Source/Net/ZarnNetBonfireDb.h"
#include "Source/Net/PartyMemberInfo.h"
#include "Source/Net/ZarnNetManImp.h"
#include "Source/Net/ZarnSessionManagerImp.h"
#include "Source/Res/Param/Solo/SoloParamMan.h"
#include "Source/GameRule/AttackRules.h"
#include "Source/Sys/GameMan/GameMan.h"
#include "Source/Navi/WorldNvmMan.h"
#include "Source/Task/GameFlowLinks.h"
#include "Source/Task/PrefetchFileStep.h"
#include "Source/User/ZarnTrophyMan.h"

namespace NS_ZARN {

namespace {

// A character's drawn bit of its flag byte.
constexpr tl_uint8 kChrDrawn = 0x80;
// The event-generate bit of a character's third flag byte.
constexpr tl_uint8 kChrEventGenerate = 0x10;
// The menu manager's movie words (the ones its movie start writes): playing, index, no-skip.
constexpr tl_int32 kMenuMoviePlaying = 41;
constexpr tl_int32 kMenuMovieIndex = 218;
constexpr tl_int32 kMenuMovieNoSkip = 217;
// The multiplay bonus curve's row of the correction graphs.
constexpr tl_int32 kMultiBonusGraph = 200;
// The shine-treasure glow's scale when an event switches it on.
constexpr tl_float32 kTreasureGlow = 1.0f;

// A 3x4 placement (three rows of four, translation in the last column) of a row-vector
// 4x4 frame (axes in rows 0-2, translation in row 3).
void RowsOfFrame(const Mtx44& m, tl_float32 rows[12]) {
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) rows[4 * r + c] = m.m[c][r];
    rows[4 * r + 3] = m.m[3][r];
  }
}

void IdentityRows(tl_float32 rows[12]) {
  for (int i = 0; i < 12; ++i) rows[i] = i % 5 == 0 ? 1.0f : 0.0f;
}

PlayerIns* LocalPlayer() {
  WorldChrManImp* chrs = WorldChrManImp::GetInstance();
  return chrs ? chrs->localPlayer : nullptr;
}

class WorldMethodLinks : public EventWorldLinks {
 public:
  bool FindStartPoint(tl_int32 entityId, Vec4* position, Vec4* rotation) override {
    return FindEventStartPoint(entityId, position, rotation);
  }
  bool PlaceChr(tl_int32 entityId, const Vec4& position, const Vec4& rotation) override {
    ChrIns* chr = FindChrInsByEntityId(entityId);
    if (!chr) return false;
    const tl_float32 at[4] = {position.x, position.y, position.z, 1.0f};
    const tl_float32 angles[4] = {rotation.x, rotation.y, rotation.z, 0.0f};
    chr->WarpToPosition(at);
    chr->SetRotationAngles(angles);
    // The physics record alone does not move the character: its controller takes the warp
    // in its next update.
    chr->SetPositionAndAngles(at, angles, false);
    return true;
  }
  bool RestartChr(tl_int32 entityId, const Vec4& position, const Vec4& rotation) override {
    ChrIns* chr = FindChrInsByEntityId(entityId);
    if (!chr) return false;
    const tl_float32 at[4] = {position.x, position.y, position.z, 1.0f};
    const tl_float32 angles[4] = {rotation.x, rotation.y, rotation.z, 0.0f};
    chr->ReviveAt(at, angles, true);
    return true;
  }
  bool GetChrRotation(tl_int32 entityId, Vec4* rotation) override {
    const ChrIns* chr = FindChrInsByEntityId(entityId);
    if (!chr) return false;
    tl_float32 angles[4] = {};
    chr->GetPhysicsAngles(angles);
    *rotation = {angles[0], angles[1], angles[2], 0.0f};
    return true;
  }
  // The local player's revive: CHR_TYPE 0 with its team, the game data's type and
  // appearance, the equipment effects applied again, HP and MP at their maxima. The plain
  // form without `refill` keeps the HP and MP it had.
  bool RestorePlainPlayer(bool refill) override {
    PlayerIns* player = LocalPlayer();
    if (!player) return false;
    const tl_int32 hp = player->hp;
    const tl_int32 mp = player->mp;
    player->Revive();
    if (!refill) {
      player->SetHp(hp);
      player->SetMp(mp);
    }
    return true;
  }
  void ReviveLocalPlayer() override {
    if (PlayerIns* player = LocalPlayer()) player->Revive();
  }
  // The camera angles of the local player's active manipulator (the override one when
  // present) zeroed.
  void ResetLocalCameraAngles() override {
    PlayerIns* player = LocalPlayer();
    if (ChrManipulator* manipulator = player ? player->GetActiveManipulator() : nullptr) {
      manipulator->cameraAngles = Vec4{0.0f, 0.0f, 0.0f, 0.0f};
    }
  }
  // The character's soul rate of its special effects, as the player's kill reward reads it.
  tl_float32 GetChrSoulRate(tl_int32 entityId) override {
    const ChrIns* chr = FindChrInsByEntityId(entityId);
    return chr ? GetPlayerInsLinks().GetSoulRate(chr) : 1.0f;
  }
  // A cue of the event scripts at the position (the world's sound backend; 0 without it).
  tl_uint32 PlaySoundAt(tl_int32 soundType, tl_int32 soundId, const Vec4& position) override {
    return PlaySoundById(soundType, soundId, position, nullptr).cue;
  }
  // ---- items: the map items' lots and gifts
  void GiveItemLot(tl_int32 lotId, bool ignoreMultiplay) override {
    if (MapItemManImpl* items = MapItemManImpl::GetInstance()) items->AwardItemLot(lotId, !ignoreMultiplay);
  }
  // The item goes to the player with its notice; what does not fit is recorded for the
  // menu (category, id, no durability, count) and dropped beside the player.
  bool GiveItem(tl_uint32 category, tl_int32 itemId, tl_int32 count) override {
    MapItemManImpl* items = MapItemManImpl::GetInstance();
    const tl_int32 packed = MapItemManImpl::PackedCategoryOf(static_cast<tl_int32>(category));
    if (!items || packed == -1 || count <= 0) return false;
    const MapItemManImpl::TakeRoom room = MapItemManImpl::CanTake(packed, itemId, count);
    MapItemContents contents;
    contents.lineCount = 1;
    contents.lines[0] = MapItemLine{static_cast<tl_int32>(PackItemId(packed, itemId)), -1, count, -1};
    items->Give(contents);
    if (room.status == 0) return true;
    if (MenuMan* menu = MenuMan::GetInstance()) menu->SetDropData({packed, itemId, -1, count});
    return false;
  }
  // The tutorial's sign message: the player-notice defaults (message 10010, kind 2, second
  // message 30030) and a sign of this world in the sign display under layout 2 (its
  // question mode), which opens on its request unless it is already asked for.
  void OpenTutorialSignMessage() override {
    MenuMan* menu = MenuMan::GetInstance();
    if (!menu) return;
    menu->SetPlayerNoticeDefaults();
    if (menu->GetState(kSignState) != 0) return;
    if (SignRecordReset reset = TutorialSignRecordResetSlot()) reset();
    menu->SetState(kSignQuestionModeState, kTutorialSignLayout);
    menu->SetState(kSignAnswerState, 1);
    menu->SetState(kSignState, 1);
  }
  // The sign display's menu states: its request and shown value, its answer (0 yes) and
  // its question mode.
  static constexpr tl_int32 kSignState = 32;
  static constexpr tl_int32 kSignAnswerState = 153;
  static constexpr tl_int32 kSignQuestionModeState = 212;
  static constexpr tl_int32 kTutorialSignLayout = 2;
  void CloseMenus(tl_int32 closeMode) override {
    if (MenuMan* menu = MenuMan::GetInstance()) menu->CloseMenusForMode(closeMode);
  }
  void SetTalkMessage(tl_int32 messageId, bool flag) override {
    if (MenuMan* menu = MenuMan::GetInstance()) menu->SetTalkMessage(messageId, flag ? 1 : 0);
  }
  // ---- objects
  ObjState GetObjState(tl_int32 entityId) override {
    ObjState state;
    const ObjIns* obj = FindObjInsByEntityId(entityId);
    if (!obj) return state;
    state.exists = true;
    state.destroyed = obj->IsBroken();
    state.noBreak = (obj->GetByteB() & ObjIns::kDamageIgnored) != 0;
    state.hasModel = obj->GetInstances().model != nullptr;
    // Its object part's resource has loaded (its state 6), as the action button reads it.
    state.ready = obj->GetRes() && obj->GetRes()->IsReady();
    return state;
  }
  void SetObjSwitch(tl_int32 entityId, ObjSwitch which, bool on) override {
    ObjIns* obj = FindObjInsByEntityId(entityId);
    if (!obj) return;
    if (which == ObjSwitch::kDrawn) obj->SetVisibility(0, on);
    if (which == ObjSwitch::kDestroyed && on && !obj->IsBroken()) obj->BreakQuietly(-1);
    if (which == ObjSwitch::kNoBreak) obj->SetDamageIgnored(on);
  }
  void RestoreObj(tl_int32 entityId) override {
    if (ObjIns* obj = FindObjInsByEntityId(entityId)) obj->Restore();
  }
  void SetObjPlacement(tl_int32 entityId, const tl_float32 rows[12]) override {
    ObjIns* obj = FindObjInsByEntityId(entityId);
    if (!obj) return;
    Mtx34 placement;
    for (int r = 0; r < 3; ++r) {
      for (int c = 0; c < 4; ++c) placement.m[r][c] = rows[4 * r + c];
    }
    obj->SetPosRot(placement);
  }
  // The object's dummy polygon while its model holds one (-1: its own placement); the
  // identity without a model or such a polygon.
  void GetObjDummyPolyMatrix(tl_int32 entityId, tl_int32 dummyPoly, tl_float32 rows[12]) override {
    IdentityRows(rows);
    const ObjIns* obj = FindObjInsByEntityId(entityId);
    if (!obj || !obj->GetInstances().model) return;
    if (dummyPoly == -1) {
      const Mtx34& own = obj->GetPosRot();
      for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 4; ++c) rows[4 * r + c] = own.m[r][c];
      }
      return;
    }
    Mtx44 frame;
    GetObjActDmyPoly(*obj, dummyPoly, nullptr, &frame);
    RowsOfFrame(frame, rows);
  }
  // The character's dummy polygon (-1: its own placement, its model's or controller's).
  void GetChrPlacementMatrix(tl_int32 entityId, tl_int32 dummyPoly, tl_float32 rows[12]) override {
    IdentityRows(rows);
    ChrIns* chr = FindChrInsByEntityId(entityId);
    if (!chr) return;
    if (dummyPoly == -1) {
      chr->GetRotationMatrix(rows);
    } else {
      chr->GetDummyPolyMatrix(dummyPoly, rows);
    }
  }
  // On: the shine slot (made when absent) switched on with the effect and a fresh glow;
  // off: an existing one switched off.
  void SetObjTreasureShine(tl_int32 entityId, bool on, tl_int32 effect) override {
    ObjIns* obj = FindObjInsByEntityId(entityId);
    if (!obj) return;
    if (on) {
      obj->GetAttachSys().RequestShineTreasure(effect, kTreasureGlow);
    } else {
      obj->GetAttachSys().StopShineTreasure();
    }
  }
  // The item lot the map items hold for the object (its treasure): switched on or off;
  // nothing when the object holds none.
  void EnableObjTreasure(tl_int32 entityId, bool on) override {
    const ObjIns* obj = FindObjInsByEntityId(entityId);
    MapItemManImpl* items = MapItemManImpl::GetInstance();
    if (!obj || !items) return;
    const tl_int32 key = items->FindKeyByOwner(obj->GetHandle());
    if (key != 0) items->SetActive(key, on);
  }
  bool SetChrDrawn(tl_int32 entityId, bool on) override {
    ChrIns* chr = FindChrInsByEntityId(entityId);
    if (!chr) return false;
    chr->stateFlags2 = on ? static_cast<tl_uint8>(chr->stateFlags2 | kChrDrawn)
                          : static_cast<tl_uint8>(chr->stateFlags2 & ~kChrDrawn);
    return true;
  }
  tl_int32 SetMapHitsEnabled(tl_int32 entityId, bool on) override { return NS_ZARN::SetMapHitsEnabled(entityId, on); }
  // Every map part with the id: its event show bit (the part marked changed); how many.
  tl_int32 SetMapPartsDrawn(tl_int32 entityId, bool on) override {
    WorldMapManImp* parts = WorldMapManImp::GetInstance();
    if (!parts || entityId < 0) return 0;
    std::vector<tl_int32> handles;
    const tl_int32 n = parts->CollectHandlesByEntityId(entityId, handles);
    if (n > 0) parts->SetShownByEvent(entityId, on);
    return n;
  }
  // A group of map parts is the list of part handles the map-parts manager keeps for the
  // group's id; every part of it takes the event show bit (the part marked changed).
  void SetMapPartGroupDrawn(tl_int32 group, bool on) override {
    if (group != -1) SetMapPartsDrawn(group, on);
  }
  // The same for the collision manager's group: every map collision of it takes the
  // enabled bit.
  void SetMapHitGroupEnabled(tl_int32 group, bool on) override {
    if (group != -1) NS_ZARN::SetMapHitsEnabled(group, on);
  }
  // The dropped map item's lot is the event id the scripts give it (refused for a shared
  // item while the local player is a session client or a guest; false when it is gone).
  bool RelotMapItem(tl_int32 mapItemId, tl_int32 lotId) override {
    MapItemManImpl* items = MapItemManImpl::GetInstance();
    return items && mapItemId != 0 && items->SetEventId(lotId, mapItemId);
  }
  // The placed effect's enable bit; clearing it deletes a spawned effect at once (the
  // instance alone, its successor keeping the handle, or its whole tree).
  bool SetMapSfxValid(tl_int32 entityId, bool valid, bool instanceOnly) override {
    WorldSfxManImp* effects = WorldSfxManImp::GetInstance();
    if (!effects || entityId < 0) return false;
    const tl_int32 handle = effects->FindHandleByEntityId(entityId);
    if (handle == kNoFeatureHandle) return false;
    return valid ? effects->EnableByHandle(handle) : effects->DisableByHandle(handle, instanceOnly);
  }
  // The placed point light's enable bit (the light manager gives its light back while off).
  bool SetPointLightEnabled(tl_int32 entityId, bool on) override {
    WorldMapPointLightManImp* lights = WorldMapPointLightManImp::GetInstance();
    if (!lights || entityId < 0) return false;
    const tl_int32 handle = lights->FindHandleByEntityId(entityId);
    if (handle == kNoFeatureHandle) return false;
    return on ? lights->EnableByHandle(handle) : lights->DisableByHandle(handle);
  }

  // ---- the event files' rows
  void RequestPrefetch(tl_int32 number) override { PrefetchFileStep::RequestPrefetch(number); }
  bool SetNavNodeFlags(tl_uint32 mapId, tl_int32 entityId, tl_uint32 mask, tl_int32 mode) override {
    WorldNvmManImpl* navigation = WorldNvmManImpl::GetInstance();
    return navigation && navigation->SetNodeFlagsByEntityId(mapId, entityId, mask, mode);
  }
  bool SetPlayerNameTag(tl_int32 entityId, tl_int32 tagRow) override {
    return NS_ZARN::SetPlayerNameTag(entityId, tagRow);
  }
  tl_int32 SetSoundPointsEnabled(tl_int32 entityId, bool on) override {
    WorldSoundManImp* sounds = WorldSoundManImp::GetInstance();
    if (!sounds || entityId < 0) return 0;
    const tl_int32 handle = sounds->FindHandleByEntityId(entityId);
    if (handle == kNoFeatureHandle) return 0;
    return (on ? sounds->EnableByHandle(handle) : sounds->DisableByHandle(handle)) ? 1 : 0;
  }
  tl_int32 SetMapHitsSecondSwitch(tl_int32 entityId, bool on) override {
    WorldHitManImp* hits = WorldHitManImp::GetInstance();
    if (!hits || entityId < 0) return 0;
    std::vector<tl_int32> handles;
    hits->CollectHandlesByEntityId(entityId, handles);
    tl_int32 n = 0;
    for (tl_int32 handle : handles) {
      if (HitIns* hit = hits->GetInsByHandle(handle)) {
        hit->SetDispSource(on);
        ++n;
      }
    }
    return n;
  }
  void DropLotAt(tl_int32 lotId, const Vec4& position, tl_float32 yaw, tl_int32 markerFlag,
                 tl_int32 groundEntityId) override {
    MapItemManImpl* items = MapItemManImpl::GetInstance();
    if (!items) return;
    const tl_float32 at[4] = {position.x, position.y, position.z, 1.0f};
    items->SpawnLotAtPosition(lotId, at, yaw, markerFlag, groundEntityId);
  }
  // The bonfire's item of the online bonfire database, made when absent (its spot points'
  // read makes it).
  void PutOnlineBonfire(tl_int32 entityId) override {
    ZarnNetBonfireDb* bonfires = ZarnNetBonfireDb::Find();
    if (!bonfires || entityId < 0) return;
    tl_int32 base = 0, additional = 0;
    bonfires->GetSpotPoints(entityId, &base, &additional);
  }
  void SelectDrawParamSet(tl_int32 areaNo, tl_int32 set) override {
    if (DrawParamManImp* banks = DrawParamManImp::GetInstance()) banks->SelectBankSet(set, areaNo);
  }
  bool SetBlockLockCamSlot(tl_uint32 mapId, tl_int32 value) override {
    WorldHitManImp* hits = WorldHitManImp::GetInstance();
    return hits && hits->SetLockCamSlot(hits->FindLoadedBlockSlot(mapId), value);
  }
  // The first map hit of the block with the map id.
  const void* FindBlockHit(tl_uint32 mapId) override {
    WorldHitManImp* hits = WorldHitManImp::GetInstance();
    if (!hits) return nullptr;
    for (tl_int32 slot = 0; slot < hits->GetBlockCount(); ++slot) {
      WorldBlockHit* block = hits->GetBlockPart(slot);
      const WorldBlockInfo* info = block ? block->GetBlockInfo() : nullptr;
      if (info && info->GetMapId() == mapId && block->GetInsCount() > 0) return block->GetIns(0);
    }
    return nullptr;
  }
  // The map hit the character stands on.
  const void* GetChrFloorHit(tl_int32 entityId) override {
    const ChrIns* chr = FindChrInsByEntityId(entityId);
    return chr ? chr->floorHit : nullptr;
  }

  // ---- generators, the session and the bonus rows
  // The event-generate bit of the character's third flag byte.
  void SetChrEventGenerate(tl_int32 entityId, bool on) override {
    ChrIns* chr = FindChrInsByEntityId(entityId);
    if (!chr) return;
    chr->stateFlags3 = on ? static_cast<tl_uint8>(chr->stateFlags3 | kChrEventGenerate)
                          : static_cast<tl_uint8>(chr->stateFlags3 & ~kChrEventGenerate);
  }
  // The recovery's regeneration (mode 0): where its body stands, turned as it is, its
  // controller kept.
  bool RegenerateChr(tl_int32 entityId) override {
    ChrIns* chr = FindChrInsByEntityId(entityId);
    if (!chr) return false;
    tl_float32 at[4] = {}, angles[4] = {};
    chr->GetPhysicsPosition(at);
    chr->GetPhysicsAngles(angles);
    at[3] = 1.0f;
    angles[3] = 0.0f;
    chr->ReviveAt(at, angles, false);
    return true;
  }
  // A generate request regenerates the character where its body stands, turned as it is,
  // while its event-generate bit is set.
  void RequestChrGenerate(tl_int32 entityId) override {
    ChrIns* chr = FindChrInsByEntityId(entityId);
    if (!chr || !(chr->stateFlags3 & kChrEventGenerate)) return;
    tl_float32 at[4] = {}, angles[4] = {};
    chr->GetPhysicsPosition(at);
    chr->GetPhysicsAngles(angles);
    at[3] = 1.0f;
    angles[3] = 0.0f;
    chr->ReviveAt(at, angles, true);
  }
  void EnableGenerators(tl_int32 entityId, bool on) override {
    if (WorldChrManImp* chrs = WorldChrManImp::GetInstance()) chrs->SetGeneratorsEnabled(entityId, on);
  }
  // The map change leaves the session (nothing without one) and empties the party record.
  void LeaveSessionForMapChange() override {
    if (ZarnSessionManagerImp* session = ZarnSessionManagerImp::GetInstance()) session->BeginLeaveSession();
    GameMan* game = GameMan::GetInstance();
    if (game && game->partyMemberInfo) game->partyMemberInfo->ResetMembers();
  }
  bool IsInMultiplay() override {
    const ZarnSessionManagerImp* session = ZarnSessionManagerImp::GetInstance();
    return session && session->IsInMultiplay();
  }
  // The GameAreaParam row's first word.
  bool GetAreaClearSoul(tl_int32 rowId, tl_int32* soul) override {
    ParamRowRef ref;
    if (!SoloSetRowRef(ref, kSoloGameAreaParam, rowId) || !ref.row) return false;
    *soul = ref.row.S32(0, 0);
    return true;
  }
  tl_float32 MultiBonusAt(tl_int32 soulLevel) override {
    return CalcCorrectGraph::Evaluate(kMultiBonusGraph, static_cast<tl_float32>(soulLevel));
  }

  // ---- the menu manager
  void SetBossGauge(tl_int32 slot, tl_int32 chrHandle, tl_int32 nameId) override {
    MenuMan* menu = MenuMan::GetInstance();
    MenuMan::BossGauge* gauge = menu ? menu->GetBossGauge(slot) : nullptr;
    if (!gauge) return;
    gauge->chrHandle = chrHandle;
    gauge->nameId = nameId;
  }
  void ClearBossGauges() override {
    if (MenuMan* menu = MenuMan::GetInstance()) menu->ResetBossGauges();
  }
  bool PushMenuRequest(tl_int32 code) override {
    MenuMan* menu = MenuMan::GetInstance();
    return menu && menu->PushMenuRequest(code);
  }
  void CloseBriefing() override {
    if (MenuMan* menu = MenuMan::GetInstance()) menu->CloseBriefing(false);
  }
  // The movie by id through the game flow's movie hooks (other sound muted, flag 1).
  bool PlayMovie(tl_int32 movieId, tl_float32 width, tl_float32 height) override {
    const MovieFlowHooks* movies = GetMovieFlowHooks();
    if (!movies || !movies->play) return false;
    movies->play(movieId, width, height, true, 1);
    return true;
  }
  // The menu manager's movie words: playing, the table index and the no-skip flag (its
  // blocking test clears the playing flag once the movie has ended).
  void SetMovieRequest(tl_int32 index, bool noSkip) override {
    MenuMan* menu = MenuMan::GetInstance();
    if (!menu) return;
    menu->SetState(kMenuMoviePlaying, 1);
    menu->SetState(kMenuMovieIndex, index);
    menu->SetState(kMenuMovieNoSkip, noSkip ? 1 : 0);
  }
  bool IsMenuBlockingPlay() override {
    MenuMan* menu = MenuMan::GetInstance();
    return menu && menu->IsMenuBlockingPlay();
  }
  void RequestUnlockTrophy(tl_int32 index) override {
    if (ZarnTrophyManImp* trophies = ZarnTrophyManImp::GetInstance()) trophies->RequestUnlock(index);
  }

  void SetBonfireRequest(tl_int32 which, tl_int32 value) override {
    ZarnNetBonfireDb* db = ZarnNetBonfireDb::Find();
    if (!db) return;
    switch (which) {
      case 0: db->RequestLevelUpFirst(value); break;
      case 1: db->RequestLevelUp(value); break;
      case 2: db->RequestRegene(value); break;
      case 3: db->RequestRespawn(value); break;
      default: break;
    }
  }
};

WorldMethodLinks g_worldMethodLinks;

}  // namespace

EventWorldLinks& GetEventWorldMethodLinks() { return g_worldMethodLinks; }

}  // namespace NS_ZARN
