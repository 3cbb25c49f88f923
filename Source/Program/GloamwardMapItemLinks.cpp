// The program's map-item links: the objects' treasures are laid out for the world's objects
// and the local player's character type; items are looked for around the local player,
// picked-up items go to its inventory, and the item rules read its equipment. The items'
// glows go through the attach slots' effect backend (the program's is the effects manager).
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "Source/Chr/ChrAttachLinks.h"
#include "Source/Chr/ChrAttachSlots.h"
#include "Source/DrawParam/PointLightManImp.h"
#include "Source/Chr/ChrIns.h"
#include "Source/Chr/PlayerIns.h"
#include "Source/Chr/WorldChrManImp.h"
#include "Source/Combat/BulletIns.h"
#include "Source/Combat/BulletLinks.h"
#include "Source/Field/AttachFx.h"
#include "Source/Field/MapItemMan.h"
#include "Source/Field/MapItemLinks.h"
#include "Source/Field/WorldHitMan.h"
#include "Source/Field/WorldObjMan.h"
#include "Source/Event/InfomationBuffer.h"
#include "Source/GameData/PlayerGameData.h"
#include "Source/GameRule/StatusRules.h"
#include "Source/Menu/Hud/HudItemGet.h"
#include "Source/Menu/MenuMan.h"
#include "Source/Net/ZarnNetItemVagrantDb.h"
#include "Source/Net/ZarnNetManImp.h"
#include "Source/Net/ZarnNetResonanceMagicDb.h"
#include "Source/Net/ZarnSessionManagerImp.h"
#include "Source/Program/ProgramLinks.h"
#include "Source/Res/Param/Solo/SoloParamMan.h"
#include "Source/Program/ProgramConsole.h"

namespace NS_ZARN {

namespace {

// A placement at a position turned by an angle about the vertical axis.
AttachMatrix TurnedAbout(const tl_float32 (&position)[4]) {
  AttachMatrix m = AttachMatrix::Translation(position[0], position[1], position[2]);
  const tl_float32 c = std::cos(position[3]), s = std::sin(position[3]);
  m.m[0] = c;
  m.m[2] = s;
  m.m[8] = -s;
  m.m[10] = c;
  return m;
}

class ProgramMapItemLinks : public MapItemLinks {
  static const PlayerIns* LocalPlayer() {
    const WorldChrManImp* chrs = WorldChrManImp::GetInstance();
    return chrs ? chrs->localPlayer : nullptr;
  }

 public:
  // An item leaving this world goes to the vagrant-item store (which keeps it only in the
  // player's own world, and only when its parameter row lets it wander).
  // The ground vagrants of a loaded block come from the store's received items of that
  // block.
  bool TakeVagrantRecord(tl_int32 block, VagrantRecord& taken) override {
    ZarnNetManImp* man = ZarnNetManImp::GetInstance();
    auto* store = man ? dynamic_cast<ZarnNetItemVagrantDb*>(man->GetDbAt(9)) : nullptr;
    NS_ZARN::VagrantRecord record;
    if (!store || !store->TakeGroundVagrant(block, &record)) return false;
    for (int c = 0; c < 3; ++c) taken.position[c] = record.position[c];
    taken.position[3] = record.angle;
    taken.ground = record.hitId;
    taken.packedId = record.itemId;
    taken.reserved = record.sourceItemId;
    taken.packed = record.bits & 0x3FFFFFFFu;
    return true;
  }
  // The collision part the local player stands on: its handle names its block.
  tl_int32 GetGroundUnderPlayer() override {
    const PlayerIns* player = LocalPlayer();
    WorldHitManImp* hits = WorldHitManImp::GetInstance();
    if (!player || !player->floorHit || !hits) return -1;
    // Only a part the map's collision manager holds under that handle.
    const tl_int32 handle = static_cast<const HitIns*>(player->floorHit)->GetHandle();
    return hits->GetInsByHandle(handle) == player->floorHit ? handle : -1;
  }
  void OfferVagrantRecord(const VagrantRecord& leaving) override {
    ZarnNetManImp* man = ZarnNetManImp::GetInstance();
    auto* store = man ? dynamic_cast<ZarnNetItemVagrantDb*>(man->GetDbAt(9)) : nullptr;
    if (!store) return;
    NS_ZARN::VagrantRecord record;
    for (int c = 0; c < 3; ++c) record.position[c] = leaving.position[c];
    record.angle = leaving.position[3];
    record.hitId = leaving.ground;
    record.itemId = leaving.packedId;
    record.sourceItemId = leaving.reserved;
    record.bits = leaving.packed & 0x3FFFFFFFu;
    store->AddLocalDrop(record);
  }
  // Online: the network manager's online state (active, and no sign-out or lost link
  // seen); a vagrant map item leaving the world then marks the store changed.
  bool IsOnline() override {
    const ZarnNetManImp* man = ZarnNetManImp::GetInstance();
    return man && man->IsOnline();
  }
  void MarkVagrantStoreChanged() override {
    ZarnNetManImp* man = ZarnNetManImp::GetInstance();
    if (auto* store = man ? dynamic_cast<ZarnNetItemVagrantDb*>(man->GetDbAt(9)) : nullptr) store->MarkChanged();
  }
  // The local player's floor-material height override: its floor's surface height when
  // the floor's material asks for it (none otherwise).
  bool GetFloorHeightOverride(tl_float32& height) override {
    const PlayerIns* player = LocalPlayer();
    if (!player) return false;
    const tl_float32 h = player->GetFloorMaterialOverride(std::nanf(""));
    if (std::isnan(h)) return false;
    height = h;
    return true;
  }
  void NoteVagrantPickedUp() override {
    ZarnNetManImp* man = ZarnNetManImp::GetInstance();
    if (auto* store = man ? dynamic_cast<ZarnNetItemVagrantDb*>(man->GetDbAt(9)) : nullptr)
      store->RequestRestrictionRaise();
  }
  bool SetCorpseShine(tl_int32 owner, tl_int32 effectId, bool on) override {
    return SwitchChrShineTreasure(owner, effectId, on);
  }

  // ---- the items' glows: placed at the item (turned by its angle); a glow follows its
  // item when it moves and stops emitting when it is released, ending once its
  // particles have.
  tl_int32 SpawnEffect(tl_int32 effectId, const tl_float32 (&position)[4], tl_int32) override {
    AttachFxBackend* fx = GetAttachFxBackend();
    return fx && effectId >= 0 ? fx->SpawnEffect(effectId, TurnedAbout(position)) : -1;
  }
  void MoveEffect(tl_int32 handle, const tl_float32 (&position)[4]) override {
    AttachFxBackend* fx = GetAttachFxBackend();
    if (fx && handle >= 0 && fx->ResolveEffect(handle) >= 0) fx->SetEffectTransform(handle, TurnedAbout(position));
  }
  void ReleaseEffect(tl_int32 handle) override {
    AttachFxBackend* fx = GetAttachFxBackend();
    if (fx && handle >= 0 && fx->ResolveEffect(handle) >= 0) fx->StopEmission(handle);
  }

  // ---- the local player of the world's characters: where it stands is where the
  // items near it are looked for (the observer's pick-up offers the nearest).
  bool GetLocalPlayerPosition(tl_float32 (&position)[4]) override {
    const PlayerIns* player = LocalPlayer();
    if (!player) return false;
    player->GetPhysicsPosition(position);
    return true;
  }
  bool HasWorldChrMan() override { return WorldChrManImp::GetInstance() != nullptr; }
  tl_int32 GetLocalPlayerHandle() override {
    const PlayerIns* player = LocalPlayer();
    return player ? player->GetHandle() : -1;
  }
  tl_float32 GetLocalPlayerHeading() override {
    const PlayerIns* player = LocalPlayer();
    if (!player) return 0.0f;
    tl_float32 angles[4] = {};
    player->GetPhysicsAngles(angles);
    return angles[1];
  }

  // ---- character owners: a corpse's items are laid out where the character stands (its
  // position record, the fourth component with it) while the world's characters hold it.
  bool ChrExists(tl_int32 handle) override {
    const WorldChrManImp* chrs = WorldChrManImp::GetInstance();
    return chrs && handle != -1 && chrs->GetChrInsByHandle(handle) != nullptr;
  }
  bool GetChrPosition(tl_int32 owner, tl_float32 (&position)[4]) override {
    const WorldChrManImp* chrs = WorldChrManImp::GetInstance();
    const ChrIns* chr = chrs && owner != -1 ? chrs->GetChrInsByHandle(owner) : nullptr;
    if (!chr) return false;
    chr->GetPosition(position);
    return true;
  }
  // The lots' draws weigh their chances by the local player's item discovery: the rate of
  // its hero points under its special effects (1.0 without player game data).
  tl_float32 GetPlayerItemDiscovery() override {
    const PlayerGameData* data = FindLocalPlayerGameData();
    if (!data) return 1.0f;
    const PlayerIns* player = LocalPlayer();
    return CalcItemDiscoveryRate(player ? player->specialEffect : nullptr, static_cast<tl_float32>(data->param.humanity));
  }
  // The player's hero points as the game data keeps them, changed within 0 to 99.
  tl_int32 GetHeroPoint() override {
    const PlayerGameData* data = FindLocalPlayerGameData();
    return data ? data->param.humanity : 0;
  }
  // A change is the local player's own (its gain reaction on a positive amount, the game
  // data's value kept within 0 to 99).
  void AddHeroPoint(tl_int32 amount) override {
    WorldChrManImp* chrs = WorldChrManImp::GetInstance();
    if (PlayerIns* player = chrs ? chrs->localPlayer : nullptr) player->AddHeroPoint(amount);
  }
  // An event's drop on a map collision part: the handle the map's collision manager gives
  // that part's entity id.
  tl_int32 FindHitHandleByEntityId(tl_int32 entityId) override {
    WorldHitManImp* hits = WorldHitManImp::GetInstance();
    return hits ? hits->FindHandleByEntityId(entityId) : -1;
  }
  // A refused pick-up's system message (8001 to 8003) is a message line of the information
  // box: of the one being filled, or of a box of its own.
  void ShowSystemMessage(tl_int32 code) override {
    if (code < 8001 || code > 8003) return;
    if (!InfomationBuffer::GetPending()) InfomationBuffer::Begin(1, -1, 30, 0, 1);
    InfomationBuffer::ReportAddItemFailure(8000 - code);
  }

  // ---- the world's objects: a treasure is laid out only for an object the manager holds
  bool ObjectExists(tl_int32 handle) override {
    WorldObjManImp* objects = WorldObjManImp::GetInstance();
    return objects && objects->GetObjInsByHandle(handle) != nullptr;
  }

  // ---- the local player's game data (once its owner has registered it)
  bool HasPlayerGameData() override { return FindLocalPlayerGameData() != nullptr; }
  tl_int32 GetPlayerChrType() override {
    const PlayerGameData* data = FindLocalPlayerGameData();
    return data ? data->param.ChrType : 0;
  }
  tl_int32 GetOwnedQuantity(tl_int32 category, tl_int32 itemId) override {
    const PlayerGameData* data = FindLocalPlayerGameData();
    return data ? data->equipGameData.GetItemCount(category, itemId) : 0;
  }
  bool AddInventoryItem(tl_int32 category, tl_int32 itemId, tl_int32 count, tl_int32 durability,
                        tl_int32& error) override {
    error = 0;
    PlayerGameData* data = FindLocalPlayerGameData();
    if (!data) return false;
    EquipGameData& equipment = data->equipGameData;
    const tl_int32 index = equipment.AddItem(category, itemId, count, true, false);
    if (index < 0) {
      error = equipment.m_lastError;
      return false;
    }
    if (durability >= 0) equipment.GetInventory().SetDurability(index, durability);
    return true;
  }
  tl_int32 GetEquippedWeaponId(tl_int32 slot) override {
    const PlayerGameData* data = FindLocalPlayerGameData();
    return data && slot >= 0 && slot < 4 ? data->equipGameData.GetSlotItemId(slot) : -1;
  }
  tl_int32 GetEquippedWeaponDurability(tl_int32 slot) override {
    const PlayerGameData* data = FindLocalPlayerGameData();
    return data && slot >= 0 && slot < 4 ? data->equipGameData.GetSlotItemDurability(slot) : -1;
  }
  void SetEquippedWeaponDurability(tl_int32 slot, tl_int32 value) override {
    PlayerGameData* data = FindLocalPlayerGameData();
    if (!data || slot < 0 || slot >= 4) return;
    data->equipGameData.GetInventory().SetDurability(data->equipGameData.GetSlotInventoryIndex(slot), value);
  }
  tl_int32 GetEquippedAmmunitionId(tl_int32 slot) override {
    const PlayerGameData* data = FindLocalPlayerGameData();
    return data && slot >= 0 && slot < 4 ? data->equipGameData.GetSlotItemId(4 + slot) : -1;
  }
  // The HUD's item-get display while the in-world step has made it.
  void AnnounceItemGet(tl_int32 category, tl_int32 itemId, tl_int32 count) override {
    if (ItemGetMenuManImpl* items = ItemGetMenuManImpl::Find()) items->Add(category, itemId, count);
  }
  // The menus' drop record (a discard's or a talk's overflow), taken once: a record with
  // an id and a quantity of at least 1 becomes one line of category | id.
  bool GetPendingItemDrop(MapItemLine& line) override {
    MenuMan* menu = MenuMan::GetInstance();
    if (!menu) return false;
    const MenuMan::DropData d = menu->GetDropData();
    if (d.id < 0 || d.quantity < 1 || (static_cast<tl_uint32>(d.type) & 0x0FFFFFFFu) != 0) return false;
    line = MapItemLine{static_cast<tl_int32>(static_cast<tl_uint32>(d.type) | (static_cast<tl_uint32>(d.id) & 0x0FFFFFFFu)),
                       0, d.quantity, d.durability};
    menu->SetDropData({d.type, d.id, d.durability, 0});
    return true;
  }
  const PlayerParamRecord* GetPlayerParamRecord() override {
    const PlayerGameData* data = FindLocalPlayerGameData();
    return data ? &data->param : nullptr;
  }
};

ProgramMapItemLinks g_programMapItemLinks;

}  // namespace

namespace programlinks {

void InstallMapItemLinks() { SetMapItemLinks(&g_programMapItemLinks); }
bool MapItemLinksInstalled() { return &GetMapItemLinks() == &g_programMapItemLinks; }

}  // namespace programlinks

}  // namespace NS_ZARN
