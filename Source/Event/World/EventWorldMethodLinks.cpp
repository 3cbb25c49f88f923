/*
 * Carries out the event scripts' commands on characters, objects, items, menus, movies, trophies
 * and bonfire requests. Each method resolves its target when called, through the entity lookups or
 * a manager's singleton, and passes the work on. A target that is not there makes the call do
 * nothing, and methods with a bool result then answer false. The object itself holds no state, so
 * one global instance serves all callers.
 */
#include "Source/Event/World/EventWorldMethodLinks.h"

#include "Source/Event/EventWorldLinks.h"
#include "Source/Event/World/EventEntityLookups.h"
#include "Source/Game/Chr/ChrIns.h"
#include "Source/Game/Field/ItemLot.h"
#include "Source/Game/Field/MapItemMan.h"
#include "Source/Game/Field/WorldObjUtil.h"
#include "Source/Game/Field/WorldObjects.h"
#include "Source/Menu/MenuMan.h"
#include "Source/Net/ZarnNetBonfireDb.h"
#include "Source/Net/ZarnNetManImp.h"
#include "Source/Task/GameFlowLinks.h"
#include "Source/User/ZarnTrophyMan.h"

namespace NS_ZARN {

namespace {

// A character's drawn bit of its flag byte.
constexpr tl_uint8 kChrDrawn = 0x80;
// The online databases' slot of the bonfire database.
constexpr tl_int32 kBonfireDbSlot = 6;

class WorldMethodLinks : public EventWorldLinks {
 public:
  bool FindStartPoint(tl_int32 entityId, Vec4* position, Vec4* rotation) override {
    return FindEventStartPoint(entityId, position, rotation);
  }
  bool PlaceChr(tl_int32 entityId, const Vec4& position, const Vec4& rotation) override {
    ChrIns* chr = FindChrInsByEntityId(entityId);
    if (!chr) return false;
    // The fourth component is 1 for a position and 0 for angles; whatever the caller left in w is
    // ignored.
    const tl_float32 at[4] = {position.x, position.y, position.z, 1.0f};
    const tl_float32 angles[4] = {rotation.x, rotation.y, rotation.z, 0.0f};
    chr->WarpToPosition(at);
    chr->SetRotationAngles(angles);
    // The physics record alone does not move the character: its controller takes the warp
    // in its next update.
    chr->SetPositionAndAngles(at, angles, false);
    return true;
  }
  // Revives the character at the place, whereas PlaceChr only moves it.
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
    // Zeroed first, so the angles are defined values whatever the call below writes.
    tl_float32 angles[4] = {};
    chr->GetPhysicsAngles(angles);
    *rotation = {angles[0], angles[1], angles[2], 0.0f};
    return true;
  }
  // A cue of the event scripts at the position (the world's sound backend; 0 without it).
  tl_uint32 PlaySoundAt(tl_int32 soundType, tl_int32 soundId, const Vec4& position) override {
    return PlaySoundById(soundType, soundId, position, nullptr).cue;
  }
  // ---- items: the map items' lots and gifts
  void GiveItemLot(tl_int32 lotId, bool ignoreMultiplay) override {
    // The flag is inverted on the way: the script says to ignore multiplay, while the award call
    // takes the opposite sense.
    if (MapItemManImpl* items = MapItemManImpl::GetInstance()) items->AwardItemLot(lotId, !ignoreMultiplay);
  }
  // The item goes to the player with its notice; what does not fit is recorded for the
  // menu (category, id, no durability, count) and dropped beside the player.
  bool GiveItem(tl_uint32 category, tl_int32 itemId, tl_int32 count) override {
    MapItemManImpl* items = MapItemManImpl::GetInstance();
    const tl_int32 packed = MapItemManImpl::PackedCategoryOf(static_cast<tl_int32>(category));
    // An unknown category or a count of zero or less is refused before anything is given, so this
    // false leaves the inventory and the menu untouched.
    if (!items || packed == -1 || count <= 0) return false;
    // Room is measured before Give, because giving changes what the player holds and a later check
    // would answer for the new state.
    const MapItemManImpl::TakeRoom room = MapItemManImpl::CanTake(packed, itemId, count);
    MapItemContents contents;
    contents.lineCount = 1;
    // Category and id travel packed in one number here, while the menu's drop data below takes
    // them separately.
    contents.lines[0] = MapItemLine{static_cast<tl_int32>(PackItemId(packed, itemId)), -1, count, -1};
    items->Give(contents);
    // Status 0 means the whole count fits. False is therefore returned both for a refused gift and
    // for one that was given but did not fully fit; only the latter sets the drop data.
    if (room.status == 0) return true;
    if (MenuMan* menu = MenuMan::GetInstance()) menu->SetDropData({packed, itemId, -1, count});
    return false;
  }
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
    return state;
  }
  // The drawn switch works both ways, but destruction only one: switching it off does nothing
  // here, and RestoreObj is the separate call for restoring. The broken check keeps an already
  // destroyed object from being broken again.
  void SetObjSwitch(tl_int32 entityId, ObjSwitch which, bool on) override {
    ObjIns* obj = FindObjInsByEntityId(entityId);
    if (!obj) return;
    if (which == ObjSwitch::kDrawn) obj->SetVisibility(0, on);
    if (which == ObjSwitch::kDestroyed && on && !obj->IsBroken()) obj->BreakQuietly(-1);
  }
  void RestoreObj(tl_int32 entityId) override {
    if (ObjIns* obj = FindObjInsByEntityId(entityId)) obj->Restore();
  }
  bool SetChrDrawn(tl_int32 entityId, bool on) override {
    ChrIns* chr = FindChrInsByEntityId(entityId);
    if (!chr) return false;
    // Only the drawn bit changes: 0x01 becomes 0x81 when on, and 0x81 goes back to 0x01 when off.
    // The casts are there because the bit operations yield int.
    chr->stateFlags2 = on ? static_cast<tl_uint8>(chr->stateFlags2 | kChrDrawn)
                          : static_cast<tl_uint8>(chr->stateFlags2 & ~kChrDrawn);
    return true;
  }
  // The namespace must be spelled out: this member hides the free function of the same name, and
  // an unqualified call would recurse without end.
  tl_int32 SetMapHitsEnabled(tl_int32 entityId, bool on) override { return NS_ZARN::SetMapHitsEnabled(entityId, on); }

  // ---- the menu manager
  void SetBossGauge(tl_int32 slot, tl_int32 chrHandle, tl_int32 nameId) override {
    MenuMan* menu = MenuMan::GetInstance();
    // A slot without a gauge is treated like a missing menu manager, and the write is dropped.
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
  bool IsMenuBlockingPlay() override {
    MenuMan* menu = MenuMan::GetInstance();
    return menu && menu->IsMenuBlockingPlay();
  }
  void RequestUnlockTrophy(tl_int32 index) override {
    if (ZarnTrophyManImp* trophies = ZarnTrophyManImp::GetInstance()) trophies->RequestUnlock(index);
  }

  void SetBonfireRequest(tl_int32 which, tl_int32 value) override {
    ZarnNetManImp* net = ZarnNetManImp::GetInstance();
    auto* db = net ? dynamic_cast<ZarnNetBonfireDb*>(net->GetDbAt(kBonfireDbSlot)) : nullptr;
    if (!db) return;
    // The numbers 0 to 3 are the script's request codes; any other value is ignored, so a new
    // request needs its own case here.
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
