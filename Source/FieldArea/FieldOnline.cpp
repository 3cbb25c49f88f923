#include "Source/FieldArea/FieldOnline.h"

#include <cmath>
#include <cstring>

#include "Math/Matrix.h"

#include "Source/Event/ZarnEventActManImp.h"
#include "Source/Chr/ChrRules.h"
#include "Source/Chr/PlayerIns.h"
#include "Source/Chr/WorldChrManImp.h"
#include "Source/FieldArea/FieldArea.h"
#include "Source/Field/WorldFeatureSeams.h"
#include "Source/Field/WorldHooks.h"
#include "Source/Field/WorldInfo.h"
#include "Source/Field/WorldObjMan.h"
#include "Source/Field/WorldObjects.h"
#include "Source/Field/WorldRes.h"
#include "Source/GameRule/SpecialEffect.h"
#include "Source/Menu/GenDlgCtrl.h"
#include "Source/Menu/MenuMan.h"
#include "Source/Net/NetWorldLinks.h"
#include "Source/Net/ZarnNetBloodMessageDb.h"
#include "Source/Net/ZarnNetItemVagrantDb.h"
#include "Source/Net/ZarnNetManImp.h"
#include "Source/Net/ZarnNetResonanceMagicDb.h"
#include "Source/Net/ZarnNetSpiritualStatueDb.h"

namespace NS_ZARN {

namespace {

// The world database of the given slot, of its own class; null without the online manager.
template <class Db>
Db* DbAt(tl_int32 slot) {
  ZarnNetManImp* man = ZarnNetManImp::GetInstance();
  return man ? dynamic_cast<Db*>(man->GetDbAt(slot)) : nullptr;
}
ZarnNetBloodMessageDb* Messages() { return DbAt<ZarnNetBloodMessageDb>(4); }
ZarnNetResonanceMagicDb* Resonance() { return DbAt<ZarnNetResonanceMagicDb>(10); }
ZarnNetColiseumEntrantDb* Entrants() { return DbAt<ZarnNetColiseumEntrantDb>(13); }
ZarnNetItemVagrantDb* Vagrants() { return DbAt<ZarnNetItemVagrantDb>(9); }
ZarnNetSpiritualStatueDb* Statues() { return DbAt<ZarnNetSpiritualStatueDb>(7); }

PlayerIns* LocalPlayer() {
  WorldChrManImp* chr = WorldChrManImp::GetInstance();
  return chr ? chr->localPlayer : nullptr;
}

// The own message's prompt text, which the erase question asks over.
constexpr tl_int32 kEraseQuestionText = 50000500;

// The reading window of written messages is the online menus'; until they show it, the
// menu manager keeps the shown message and the window counts as open until closed.
class FieldNetWorldLinks : public NetWorldLinks {
 public:
  bool GetLocalPlayerPosition(tl_float32 out[3]) override {
    PlayerIns* player = LocalPlayer();
    if (!player) return false;
    tl_float32 at[4];
    player->GetPosition(at);
    out[0] = at[0], out[1] = at[1], out[2] = at[2];
    return true;
  }
  // The signs', stains' and messages' effects go through the field's effects backend,
  // outside any block's effect scene.
  tl_uint32 PlayEffect(tl_int32 effectId, const tl_float32 position[3], tl_float32 angle) override {
    WorldSfxBackend* fx = GetWorldSfxBackend();
    if (!fx || !position) return 0;
    WorldSfxPlacement at;
    for (int i = 0; i < 3; ++i) at.position[i] = position[i];
    at.rotation = {0.0f, std::sin(angle * 0.5f), 0.0f, std::cos(angle * 0.5f)};
    return fx->CreateEffect(effectId, at, nullptr);
  }
  void StopEffect(tl_uint32 handle) override {
    WorldSfxBackend* fx = GetWorldSfxBackend();
    if (fx && handle) fx->DeleteInstance(handle);
  }
  bool HasHintState() override {
    PlayerIns* player = LocalPlayer();
    const SpecialEffect* effects = player ? player->GetSpecialEffect() : nullptr;
    return effects && effects->HasActiveState(133);
  }
  bool IsBlockLoaded(tl_int32 mapBlockId) override {
    FieldArea* field = FieldArea::GetInstance();
    WorldRes* world = field ? field->GetWorld() : nullptr;
    const WorldBlockInfo* block =
        world ? world->GetBlockInfo(world->FindBlockIndexByMapId(static_cast<tl_uint32>(mapBlockId))) : nullptr;
    return block && block->IsLocked();
  }
  bool OfferPrompt(tl_int32 kind, tl_int32 textId) override {
    ZarnEventActManImp* prompts = ZarnEventActManImp::GetInstance();
    return prompts && prompts->RequestActionButton(255, kind, -1, textId, 1, 0, false, false);
  }
  // The reading window of another player's message (mode 0) is the menus' message display:
  // menu state 31 at 1 opens it, the display takes it on (2 shown, 3 closing, 0 shut down)
  // and 3 asks it to close. The own message's window (mode 1) goes with the erase question.
  bool IsMessageWindowOpen() override {
    if (windowOpen_ && windowMode_ == 0) {
      const MenuMan* menu = MenuMan::GetInstance();
      if (menu && menu->GetState(kMessageDisplayState) == 0) windowOpen_ = false;
    }
    return windowOpen_;
  }
  void CloseMessageWindow() override {
    if (windowOpen_ && windowMode_ == 0) {
      MenuMan* menu = MenuMan::GetInstance();
      const tl_int32 state = menu ? menu->GetState(kMessageDisplayState) : 0;
      if (state == 1 || state == 2) menu->SetState(kMessageDisplayState, 3);
    }
    windowOpen_ = false;
  }
  void OpenMessageWindow(const NetMessageWindowRequest& request, tl_int32 mode) override {
    windowOpen_ = true;
    windowMode_ = mode;
    if (MenuMan* menu = MenuMan::GetInstance()) {
      MenuMan::BloodMessageRecord record;
      record.serialId = 0;
      record.mainId = request.bodyId;
      record.insertId = request.insertId;
      menu->SetBloodMessageInfo(record);
      if (mode == 0) menu->SetState(kMessageDisplayState, 1);
    }
  }
  // The erase question over the own message: the general dialog of the type asking with
  // the own message's prompt text and the yes and no buttons (3, 4); its answer resets to
  // -1 as it is asked and is read once the dialog gives one (1 erase, 0 and 2 keep).
  void RequestQuestion(tl_int32 type) override {
    if (!MenuMan::GetInstance()) return;
    GenDlgCtrl& dialog = GenDlgCtrl::Get();
    dialog.SetMessage(kEraseQuestionText, 3, 4);
    dialog.RequestDialog(type);
  }
  tl_int32 GetQuestionAnswer() override {
    if (!MenuMan::GetInstance()) return -1;
    const tl_int32 answer = GenDlgCtrl::Get().Result_ButtonID;
    return answer >= 0 && answer <= 2 ? answer : -1;
  }

  // The ghost of the replay record in the first free slot of the ghost list, looking
  // like the recorded player and placed at the first sample.
  bool CreateReplayGhost(tl_int32 type, const tl_uint8* record, tl_int32 size) override {
    WorldChrManImp* chrs = WorldChrManImp::GetInstance();
    if (!chrs || !record || size <= 0) return false;
    ReplayData data;
    if (!data.LoadRecord(record, static_cast<tl_size>(size))) return false;
    PlayerIns* made = chrs->CreateReplayGhost(type);
    auto* ghost = made && made->IsReplayGhost() ? static_cast<ReplayGhostIns*>(made) : nullptr;
    if (!ghost) return false;
    if (!ghost->SetReplay(data)) {
      chrs->RemoveChr(ghost);
      return false;
    }
    if (const ReplaySample* first = data.GetSample(0)) {
      tl_float32 at[4] = {0.0f, 0.0f, 0.0f, 0.0f};
      ReplayData::UnpackPosition(first->position, at);
      ghost->WarpToPosition(at);
      const tl_float32 angles[4] = {0.0f, ReplayData::UnpackHeading(first->position), 0.0f, 0.0f};
      ghost->SetRotationAngles(angles);
      ghost->SyncPhysicsToModel();
    }
    ghost->EnterWorld();
    return true;
  }
  tl_int32 GetReplayGhostCount() override {
    WorldChrManImp* chrs = WorldChrManImp::GetInstance();
    if (!chrs) return -1;
    RemoveFinishedGhosts(*chrs);
    return chrs->CountReplayGhosts();
  }
  tl_int32 WriteOwnReplay(tl_uint8* buffer, tl_int32 capacity) override {
    PlayerIns* player = LocalPlayer();
    return player && buffer && capacity > 0 ? player->WriteOwnReplayRecord(buffer, static_cast<tl_uint32>(capacity)) : 0;
  }

 private:
  // A ghost whose replay has been played leaves the ghost list.
  static void RemoveFinishedGhosts(WorldChrManImp& chrs) {
    for (tl_int32 i = 0; i < chrs.replayGhosts.count; ++i) {
      ChrIns* chr = chrs.replayGhosts.entries[i].chr;
      auto* player = chr && chr->IsPlayerIns() ? static_cast<PlayerIns*>(chr) : nullptr;
      if (player && player->IsReplayGhost() && static_cast<ReplayGhostIns*>(player)->IsReplayFinished())
        chrs.RemoveChr(chr);
    }
  }

  static constexpr tl_int32 kMessageDisplayState = 31;
  bool windowOpen_ = false;
  tl_int32 windowMode_ = 0;
};

FieldNetWorldLinks* g_netWorldLinks = nullptr;

tl_uint32 BlockMapId(const WorldHookCall& call) {
  const WorldBlockInfo* info = call.block ? call.block->GetInfo() : nullptr;
  return info ? info->GetMapId() : 0xFFFFFFFFu;
}

bool OnlineBlockHook(void*, const WorldHookCall& call) {
  const tl_uint32 mapId = BlockMapId(call);
  if (mapId == 0xFFFFFFFFu) return true;
  // The vagrants go by the block's slot in the world, as the ground handles name it.
  const tl_int32 slot = call.block->GetInfo()->GetWorldBlockIndex();
  if (call.hook == kHookBlockOnlineActivate) {
    if (ZarnNetBloodMessageDb* messages = Messages()) messages->PlaceBlockMessages(mapId);
    if (ZarnNetItemVagrantDb* vagrants = Vagrants(); vagrants && slot >= 0) vagrants->PlaceBlockEnemies(slot);
  } else if (call.hook == kHookBlockOnlineRemoveEntries) {
    if (ZarnNetBloodMessageDb* messages = Messages()) messages->RemoveBlockMessages(mapId);
    if (ZarnNetItemVagrantDb* vagrants = Vagrants(); vagrants && slot >= 0) vagrants->ClearBlockEnemies(false, slot);
  } else if (call.hook == kHookBlockOnlineForget) {
    if (ZarnNetResonanceMagicDb* resonance = Resonance()) resonance->RemoveInsOfBlock(static_cast<tl_int32>(mapId));
    if (ZarnNetColiseumEntrantDb* entrants = Entrants()) entrants->RemoveInsOfBlock(static_cast<tl_int32>(mapId));
  }
  return true;
}

}  // namespace

void CreateFieldOnline() {
  if (!g_netWorldLinks) {
    g_netWorldLinks = new FieldNetWorldLinks();
    SetNetWorldLinks(g_netWorldLinks);
  }
  if (ZarnNetBloodMessageDb* messages = Messages()) messages->CreateInstanceManagers();
  if (ZarnNetResonanceMagicDb* resonance = Resonance()) resonance->CreateInsMan();
  if (ZarnNetColiseumEntrantDb* entrants = Entrants()) entrants->CreateInsMan();
}

void DropFieldOnline() {
  // The statue objects the event files registered belong to the field's map.
  if (ZarnNetSpiritualStatueDb* statues = Statues()) statues->UnregisterAllObjects();
  if (ZarnNetBloodMessageDb* messages = Messages()) messages->DestroyInstanceManagers();
  if (ZarnNetResonanceMagicDb* resonance = Resonance()) resonance->DestroyInsMan();
  if (ZarnNetColiseumEntrantDb* entrants = Entrants()) entrants->DestroyInsMan();
  if (g_netWorldLinks && &GetNetWorldLinks() == g_netWorldLinks) SetNetWorldLinks(nullptr);
  delete g_netWorldLinks;
  g_netWorldLinks = nullptr;
}

void UpdateSpiritualStatueObjects() {
  ZarnNetSpiritualStatueDb* statues = Statues();
  WorldObjManImp* objects = WorldObjManImp::GetInstance();
  if (!statues || !objects) return;
  constexpr tl_int32 kCapacity = 64;
  ZarnNetSpiritualStatueDb::ObjectView views[kCapacity];
  const tl_int32 count = statues->ListObjects(views, kCapacity);
  for (tl_int32 i = 0; i < count; ++i) {
    const ZarnNetSpiritualStatueDb::ObjectView& view = views[i];
    ObjIns* obj = objects->GetObjInsByHandle(objects->FindObjHandleByEntityId(view.entityId));
    if (!obj) continue;
    const bool shows = (view.flags & 1u) != 0;
    if (((obj->VisibleBits() & 1u) != 0) != shows) obj->SetVisibility(0, shows);
    if (!shows) continue;
    const Point3 at = {view.position[0], view.position[1], view.position[2]};
    const Point3 turn = {0.0f, view.angle, 0.0f};
    Mtx34 placement;
    Mtx34Compose(&placement, &at, &turn, 1.0f, 1.0f, 1.0f);
    if (std::memcmp(&placement, &obj->GetPosRot(), sizeof placement) != 0) obj->SetPosRot(placement);
  }
}

void InstallWorldOnlineHooks(WorldHooks& hooks) {
  hooks.fn[kHookBlockOnlineActivate] = &OnlineBlockHook;
  hooks.fn[kHookBlockOnlineRemoveEntries] = &OnlineBlockHook;
  hooks.fn[kHookBlockOnlineForget] = &OnlineBlockHook;
}

}  // namespace NS_ZARN
