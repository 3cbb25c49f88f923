// The HUD over the world: characters by handle from the world character manager, the
// local player character's type, team, arm style and special-effect states, its game
// data. Its part of the report is the harness's (Source/Harness/GloamwardHudReport.cpp).

#include "Source/Event/EventConditionLinks.h"
#include "Source/Event/InfomationBuffer.h"
#include "Source/EventWorld/InfomationWorldLinks.h"
#include "Source/Event/ZarnEventActManImp.h"
#include "Source/Chr/ChrAttachLinks.h"
#include "Source/Chr/ChrDamageRules.h"
#include "Source/Chr/ChrIns.h"
#include "Source/Chr/ChrUsability.h"
#include "Source/Chr/PlayerIns.h"
#include "Source/Chr/WorldChrManImp.h"
#include "Source/Combat/LockTgtManImp.h"
#include "Source/GameRule/SpecialEffect.h"
#include "Source/GameRule/UsabilityRules.h"
#include "Source/GameData/EquipAsm.h"
#include "Source/GameData/GameDataMan.h"
#include "Source/GameData/PlayerGameData.h"
#include "Source/Gfx/HgManImp.h"
#include "Source/Havok/ZarnHavokManImp.h"
#include "Source/Havok/ZarnPhysWorld.h"
#include "Source/Menu/Hud/HudDamageDir.h"
#include "Source/Menu/Hud/HudFeed.h"
#include "Source/Menu/Hud/HudItemGet.h"
#include "Source/Menu/Hud/HudNotices.h"
#include "Source/Menu/Hud/HudLinks.h"
#include "Source/Menu/Hud/ZarnMenuDlgHud.h"
#include "Source/Menu/Frames/MenuListHelpers.h"
#include "Source/Menu/MenuMan.h"
#include "Source/Menu/MenuManLinks.h"
#include "Source/Program/ProgramLinks.h"
#include "Source/Res/Param/Solo/SoloParamMan.h"
#include "Source/Harness/ProgramFigures.h"
#include "Source/Task/PlayerCameraHooks.h"

namespace NS_ZARN {
namespace {

// The collision filter of the floating names' line of sight (layer 40).
constexpr tl_uint32 kNameSightFilter = 40;

class WorldHudLinks : public HudLinks {
 public:
  PlayerGameData* GetLocalPlayerGameData() override {
    const WorldChrManImp* chrs = WorldChrManImp::GetInstance();
    if (chrs && chrs->localPlayer && chrs->localPlayer->GetPlayerGameData()) return chrs->localPlayer->GetPlayerGameData();
    return HudLinks::GetLocalPlayerGameData();
  }
  bool GetChrHp(tl_int32 handle, tl_int32& hp, tl_int32& maxHp) override {
    const WorldChrManImp* chrs = WorldChrManImp::GetInstance();
    const ChrIns* chr = chrs && handle != -1 ? chrs->GetChrInsByHandle(handle) : nullptr;
    if (!chr) return false;
    hp = chr->hp;
    maxHp = chr->maxHp;
    return true;
  }
  // The gauge point: the character's dummy polygon 210, else its position with the
  // upright character's up axis.
  bool GetEnemyGaugeAnchor(tl_int32 handle, HudEnemyAnchor& out) override {
    const WorldChrManImp* chrs = WorldChrManImp::GetInstance();
    ChrIns* chr = chrs && handle != -1 ? chrs->GetChrInsByHandle(handle) : nullptr;
    if (!chr) return false;
    tl_float32 m[12];
    out.dummyPoly = chr->FindDummyPoly(210, m);
    if (out.dummyPoly) {
      out.position[0] = m[3], out.position[1] = m[7], out.position[2] = m[11];
      return true;
    }
    tl_float32 p[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    chr->GetPhysicsPosition(p);
    for (int k = 0; k < 3; ++k) out.position[k] = p[k];
    out.up[0] = 0.0f, out.up[1] = 1.0f, out.up[2] = 0.0f;
    return true;
  }
  bool GetLocalPlayerChr(HudPlayerChr& out) override {
    const WorldChrManImp* chrs = WorldChrManImp::GetInstance();
    PlayerIns* player = chrs ? chrs->localPlayer : nullptr;
    if (!player) return false;
    out.chrType = player->GetChrType();
    out.teamType = player->GetTeamType();
    const ChrAsm* assembly = static_cast<const ChrAsm*>(player->GetChrAsmConst());
    out.armStyle = assembly ? assembly->armStyle : 1;
    return true;
  }
  bool HasLocalSpecialState(tl_int32 kind) override {
    const WorldChrManImp* chrs = WorldChrManImp::GetInstance();
    const PlayerIns* player = chrs ? chrs->localPlayer : nullptr;
    const SpecialEffect* effects = player ? player->GetSpecialEffect() : nullptr;
    return effects && effects->HasActiveState(kind);
  }
  tl_uint32 GetLocalPlayerActionStateFlags() override {
    const WorldChrManImp* chrs = WorldChrManImp::GetInstance();
    const PlayerIns* player = chrs ? chrs->localPlayer : nullptr;
    return player ? GetChrAttachLinks().GetActionStateFlags(*player) : 0;
  }
  // The prompt manager's offer of kind 19 in every situation, no event flag, no text.
  bool RequestItemGetPrompt() override {
    ZarnEventActManImp* prompts = ZarnEventActManImp::GetInstance();
    return prompts && prompts->RequestActionButton(255, 19, -1, -1, 1, 0, false, false);
  }
  PromptState GetPromptState() override {
    PromptState out;
    if (const ZarnEventActManImp* prompts = ZarnEventActManImp::GetInstance()) {
      out.enabled = prompts->IsEnabled();
      if (prompts->GetOutputState(ZarnEventActManImp::kShowState) == 1) {
        out.eventId = prompts->GetOutputState(ZarnEventActManImp::kMessageState);
      }
      out.gray = prompts->IsGray();
      out.usable = prompts->CountShownCandidates();
    }
    return out;
  }
  // An event's gift: the item notice's two words (menu state words 507 and 508, beyond
  // the menu manager's own 500 and kept by the event links' table) while it runs.
  GiftRecord GetGiftRecord() override {
    GiftRecord out;
    if (GetItemNotice::IsActive()) {
      EventConditionLinks& words = EventConditionLinks::Get();
      out.itemId = words.GetMenuStateValue(GetItemNotice::kValue1State);
      out.category = words.GetMenuStateValue(GetItemNotice::kValue2State);
    }
    return out;
  }
  void EndGiftDisplay() override {
    GetItemNotice::Release();
    EventConditionLinks& words = EventConditionLinks::Get();
    words.SetMenuStateValue(GetItemNotice::kValue1State, -1);
    words.SetMenuStateValue(GetItemNotice::kValue2State, 0);
  }
  void ResetPromptTalkSlots() override {
    if (ZarnEventActManImp* prompts = ZarnEventActManImp::GetInstance()) prompts->ClearTalkSlots();
  }

  // ---- the network players: the world character manager's player table, whose
  // remote players (player characters other than the local one) get floating gauges.
  tl_int32 GetNetworkPlayerCount() override {
    const WorldChrManImp* chrs = WorldChrManImp::GetInstance();
    return chrs ? chrs->players.count : 0;
  }
  bool GetNetworkPlayer(tl_int32 i, HudNetworkPlayer& out) override {
    const WorldChrManImp* chrs = WorldChrManImp::GetInstance();
    ChrIns* chr = chrs ? chrs->players.GetChr(i) : nullptr;
    if (!chr || !chr->IsPlayerIns() || chr->IsLocalPlayer() || i < 0 || i >= kNames) return false;
    out.hp = chr->hp;
    out.maxHp = chr->maxHp;
    out.displayed = true;
    out.chrType = chr->chrType;
    out.teamType = chr->teamType;
    const SpecialEffect* effects = chr->GetSpecialEffect();
    out.hasState132 = effects && effects->HasActiveState(132);
    tl_wchar* name = names_[i];
    name[0] = 0;
    if (const PlayerGameData* data = static_cast<PlayerIns*>(chr)->GetPlayerGameData()) {
      for (tl_int32 k = 0; k < PlayerGameData::kNameLength && data->param.Name[k]; ++k) {
        name[k] = static_cast<tl_wchar>(data->param.Name[k]);
        name[k + 1] = 0;
      }
    }
    out.name = name;
    tl_float32 p[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    chr->GetPhysicsPosition(p);
    const tl_float32 height = chr->GetPhysicsHeightA();
    out.anchor[0] = p[0];
    out.anchor[1] = p[1] + height;
    out.anchor[2] = p[2];
    return true;
  }
  // A floating name shows when the physics world's layer-40 ray from the eye to it meets
  // nothing (clear without a world).
  bool HasLineOfSight(const float (&from)[3], const float (&to)[3]) override {
    const ZarnHavokManImp* man = ZarnHavokManImp::GetInstance();
    const ZarnPhysWorld* world = man ? man->GetWorld() : nullptr;
    return !world || !world->RayCastAnyHit(hkVector4(from[0], from[1], from[2], 0.0f),
                                           hkVector4(to[0] - from[0], to[1] - from[1], to[2] - from[2], 0.0f),
                                           kNameSightFilter);
  }

  // ---- the shortcut boxes' usability through the game rules, asked for the local
  // player character (nothing is usable without one)
  bool IsCatalystForMagic(tl_int32 magicId, tl_int32 weaponId) override {
    const MagicParamRef magic(magicId);
    WeaponParamRef weapon;
    weapon.Set(weaponId);
    return CatalystMatchesMagic(magic, weapon);
  }
  bool CanCastMagic(tl_int32 magicId, tl_int32 rightWeaponId, tl_int32 leftWeaponId) override {
    const PlayerIns* player = LocalPlayer();
    return player && IsMagicUsableByChr(*player, magicId, rightWeaponId, leftWeaponId);
  }
  bool IsItemUsable(tl_int32 goodsId, tl_int32 rightWeaponId) override {
    const PlayerIns* player = LocalPlayer();
    return player && IsGoodsUsableByChr(*player, goodsId, rightWeaponId);
  }
  // The hand's weapon is a bow or a crossbow whose ammunition of that side is held and
  // suits it.
  bool CanUseHandAmmo(bool right) override {
    const PlayerIns* player = LocalPlayer();
    return player && player->HasUsableAmmo(right ? ChrAsm::kPseudoRightWeapon : ChrAsm::kPseudoLeftWeapon);
  }

 private:
  // The names the floating gauges show, one per table entry, kept until the entry is
  // read again.
  static constexpr tl_int32 kNames = 8;
  tl_wchar names_[kNames][PlayerGameData::kNameLength + 1] = {};

  static const PlayerIns* LocalPlayer() {
    const WorldChrManImp* chrs = WorldChrManImp::GetInstance();
    return chrs ? chrs->localPlayer : nullptr;
  }
};

WorldHudLinks g_hudLinks;

// The locked target's point: the first listed node carrying the current flag, while the
// manager is locked on (it also marks its best candidate so when it is not).
bool LockedTargetPoint(float (&out)[3]) {
  const LockTgtManImp* lock = LockTgtManImp::GetInstance();
  if (!lock || !lock->IsLockMode) return false;
  for (const LockTgtNode* n = lock->GetHead(); n; n = n->next) {
    if ((n->flags & LockTgtNode::kCurrent) == 0) continue;
    out[0] = n->position.x;
    out[1] = n->position.y;
    out[2] = n->position.z;
    return true;
  }
  return false;
}

// The screen feed after the frame's camera, in its order: the floating player records,
// the lock-on sight, the enemy gauges' points and the condition notices.
void FeedHud(ChrCam* camera) {
  HudFeedCamera feed;
  Mtx44 view, projection, world;
  LockTgtCamLinks& cam = GetLockTgtCamLinks();
  const bool matrices = camera && cam.GetCamMatrices(camera, &view, &projection, &feed.nearDistance) &&
                        cam.GetCamWorldMatrix(camera, &world);
  if (matrices) {
    for (int r = 0; r < 4; ++r) {
      for (int c = 0; c < 4; ++c) {
        feed.view[r][c] = view.m[r][c];
        feed.projection[r][c] = projection.m[r][c];
        feed.world[r][c] = world.m[r][c];
      }
    }
  }
  FeedFloatingPlayerRecords(matrices ? &feed : nullptr);
  float target[3];
  FeedLockOnSight(LockedTargetPoint(target) ? &target : nullptr, matrices ? &feed : nullptr);
  FeedEnemyGaugeRecords(matrices ? &feed : nullptr);
  FeedConditionNotices();
}

// The damage ring about the camera's forward axis (the third row of its world matrix),
// drawn on the graphics manager's screen drawer (its second EzDraw drawer, on the
// 1280 x 720 layer). The character code's damage-direction cue adds its hits.
// The listener told of the ring's dots and hits (SetDamageRingListener).
void (*g_ringDotListener)(tl_float32 radius) = nullptr;
void (*g_ringHitListener)(tl_float32 x, tl_float32 z) = nullptr;

// The screen drawer, telling the listener of what it draws.
class CountedDamageDirDrawer : public EzDrawDamageDirDrawer {
 public:
  using EzDrawDamageDirDrawer::EzDrawDamageDirDrawer;
  void Dot(tl_float32 x, tl_float32 y, tl_float32 radius) override {
    if (g_ringDotListener) g_ringDotListener(radius);
    EzDrawDamageDirDrawer::Dot(x, y, radius);
  }
};

void UpdateDamageDir(ChrCam* camera, tl_float32 dt) {
  DamageDirIndicatorImp* ring = DamageDirIndicatorImp::GetInstance();
  if (!ring) return;
  HgManImp* graphics = HgManImp::GetInstance();
  CountedDamageDirDrawer drawer(graphics ? graphics->GetEzDraw(1) : nullptr);
  Mtx44 world;
  tl_float32 forward[3] = {0.0f, 0.0f, 1.0f};
  if (camera && GetLockTgtCamLinks().GetCamWorldMatrix(camera, &world)) {
    forward[0] = world.m[2][0];
    forward[1] = world.m[2][1];
    forward[2] = world.m[2][2];
  }
  ring->Update(forward, dt, &drawer);
}

void AddDamageDirHit(const tl_float32 (&toward)[3], tl_float32 strength) {
  DamageDirIndicatorImp* ring = DamageDirIndicatorImp::GetInstance();
  if (!ring) return;
  ring->AddHit(toward, strength);
  if (g_ringHitListener) g_ringHitListener(toward[0], toward[2]);
}

const WorldHudHooks g_worldHudHooks = {&CreateHudSingletons, &DestroyHudSingletons, &CreateDamageDirIndicator,
                                       &DestroyDamageDirIndicator, &UpdateDamageDir};

// The menu manager's update and end reach the HUD's managers (the in-world step makes them).
// While a menu is open (the start menu's phase set) the status tags the menus print
// (item discovery, attunement slots, spell uses) follow the local player.
void UpdateMenuStatusTags() {
  const MenuMan* menu = MenuMan::GetInstance();
  GameDataMan* data = GameDataMan::GetInstance();
  PlayerGameData* player = data ? data->GetLocalPlayerGameData() : nullptr;
  if (menu && player && menu->GetState(8) != 0) UpdatePlayerStatusTags(*player);
}
void UpdateHudManagers(tl_float32) {
  UpdateHudCompanions();
  UpdateMenuStatusTags();
}
// A talk's gift goes to the item-get display while the in-world step keeps one.
bool PushItemGetToHud(tl_int32 category, tl_int32 id, tl_int32 count) {
  ItemGetMenuManImpl* man = ItemGetMenuManImpl::Find();
  if (!man) return false;
  man->Add(category, id, count);
  return true;
}
const MenuCompanionHooks g_menuCompanionHooks = {nullptr, &UpdateHudManagers, &DestroyHudSingletons, &PushItemGetToHud};

}  // namespace

void SetDamageRingListener(void (*dot)(tl_float32 radius), void (*hit)(tl_float32 x, tl_float32 z)) {
  g_ringDotListener = dot;
  g_ringHitListener = hit;
}

namespace programlinks {

void InstallHudLinks() { SetHudLinks(&g_hudLinks); }
bool HudLinksInstalled() { return &GetHudLinks() == &g_hudLinks; }
// The event scripts' information item lines show the icon the item-get plate shows; the
// player camera's step feeds the HUD; the damage rules' directions reach the damage ring.
void InstallHudWorldFeeds() {
  SetInfomationItemIconLookup(&ItemGetIconId);
  SetHudFeedHook(&FeedHud);
  SetDamageDirectionSink(&AddDamageDirHit);
}
bool HudWorldFeedsInstalled() {
  return GetInfomationItemIconLookup() == &ItemGetIconId && GetHudFeedHook() == &FeedHud &&
         GetDamageDirectionSink() == &AddDamageDirHit;
}
void InstallWorldHudHooks() { SetWorldHudHooks(&g_worldHudHooks); }
bool WorldHudHooksInstalled() { return GetWorldHudHooks() == &g_worldHudHooks; }
void InstallMenuCompanionHooks() { SetMenuCompanionHooks(&g_menuCompanionHooks); }
bool MenuCompanionHooksInstalled() { return GetMenuCompanionHooks() == &g_menuCompanionHooks; }

}  // namespace programlinks

}  // namespace NS_ZARN
