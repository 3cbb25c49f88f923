// The program's attach links: the characters' attach slots over the program's services.
// The lantern's light is a lerp-bank light of the point-light manager.
// The resonance level the resonance slot works out goes to the menu manager for the HUD;
// a corpse holding a shining item glows through its character's shine slot; the objects'
// treasures are laid out for the world's objects and the local player's character type;
// items are looked for around the local player, picked-up items go to its inventory,
// and the item rules read its equipment. The items' glows and the bullets' stage and hit
// effects go through the attach slots' effect backend (the program's is the effects
// manager).
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "Source/Game/Chr/ChrAttachLinks.h"
#include "Source/Game/Chr/ChrAttachSlots.h"
#include "Source/DrawParam/PointLightManImp.h"
#include "Source/Game/Chr/ChrIns.h"
#include "Source/Game/Chr/EnemyIns.h"
#include "Source/Game/Chr/WorldChrEntry.h"
#include "Source/Game/Chr/PlayerIns.h"
#include "Source/Game/Chr/WorldChrManImp.h"
#include "Source/Game/Combat/BulletIns.h"
#include "Source/Game/Combat/BulletLinks.h"
#include "Source/Game/Field/AttachFx.h"
#include "Source/Game/Field/ItemLot.h"
#include "Source/Game/Field/MapItemMan.h"
#include "Source/Game/Field/MapItemDebug.h"
#include "Source/Game/Field/MapItemLinks.h"
#include "Source/Game/Field/WorldHitMan.h"
#include "Source/Game/Field/WorldObjMan.h"
#include "Source/GameData/PlayerGameData.h"
#include "Source/Menu/Hud/HudItemGet.h"
#include "Source/Menu/MenuMan.h"
#include "Source/Net/ZarnNetItemVagrantDb.h"
#include "Source/Net/ZarnNetManImp.h"
#include "Source/Net/ZarnNetResonanceMagicDb.h"
#include "Source/Net/PacketStorage.h"
#include "Source/Net/ZarnSessionManagerImp.h"
#include "Source/Res/Param/Solo/SoloParamMan.h"
#include "Source/Sys/ProgramConsole.h"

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

class ProgramAttachLinks : public ChrAttachLinks {
  template <typename T>
  static T* OnlineDb(tl_int32 index) {
    ZarnNetManImp* man = ZarnNetManImp::GetInstance();
    return man ? dynamic_cast<T*>(man->GetDbAt(index)) : nullptr;
  }

 public:
  // The character model's dummy polygons of the ids lo..hi, id by id (each id's in the
  // model's order), as world placements.
  tl_int32 CollectDmyPolys(const ChrIns& chr, tl_int32 lo, tl_int32 hi, ChrDmyPoly* out, tl_int32 max) override {
    static constexpr tl_int32 kPerId = 16;
    tl_int32 total = 0;
    // The query is the character's own (the player answers from its assembled model); it
    // changes nothing.
    ChrIns& model = const_cast<ChrIns&>(chr);
    for (tl_int32 id = lo; id <= hi; ++id) {
      tl_float32 m[12 * kPerId];
      const tl_int32 n = model.GetDummyPolyMatrices(m, id, kPerId);
      for (tl_int32 i = 0; i < n && i < kPerId; ++i, ++total) {
        if (!out || total >= max) continue;
        out[total].world = AttachMatrix::FromRows34(m + 12 * i);
        out[total].refId = static_cast<tl_int16>(id);
        out[total].value = 0.0f;
      }
    }
    return total;
  }

  void SetMenuResonanceLevel(tl_int32 level) override {
    if (MenuMan* menu = MenuMan::GetInstance()) menu->SetResonanceLevel(level);
  }
  // The resonance database's level: its debug level (when set) and the counted one.
  void GetResonance(tl_int32& current, tl_int32& base) override {
    const ZarnNetResonanceMagicDb* db = OnlineDb<ZarnNetResonanceMagicDb>(10);
    current = db ? db->debugLevel : -1;
    base = db ? db->level : 0;
  }
  // The arena entrant's post: the player's place goes to the arena-entrant database (and
  // to the log, which the two-instance checks read).
  void PostColiseumEntrant(const tl_float32 position[3], tl_uint32 mapId, tl_float32 yaw) override {
    ZarnNetColiseumEntrantDb* db = OnlineDb<ZarnNetColiseumEntrantDb>(13);
    if (!db) return;
    const tl_int32 before = db->GetItemCount();
    db->RegisterEntrant(position, static_cast<tl_int32>(mapId), yaw);
    ProgramSay("gloamward: arena entrant posted at (%.2f, %.2f, %.2f) for map 0x%08X, %s\n", position[0],
                position[1], position[2], mapId, db->GetItemCount() > before ? "held" : "not held");
    ProgramSayFlush();
  }

  // ---- the lantern's light: a lerp-bank light of the point-light manager
  tl_int32 AllocPointLight(const tl_float32 position[3], tl_int32 bankId) override {
    PointLightManImp* lights = PointLightManImp::GetInstance();
    const Vec4 at = {position[0], position[1], position[2], 0.0f};
    return lights ? lights->AllocLerpBankPointLight(at, static_cast<tl_int16>(bankId)) : -1;
  }
  void SetLightPosition(tl_int32 index, const tl_float32 position[3]) override {
    if (PointLightManImp* lights = PointLightManImp::GetInstance())
      lights->SetPointLightPosition(index, Vec4{position[0], position[1], position[2], 0.0f});
  }
  void FreePointLight(tl_int32 index) override {
    if (PointLightManImp* lights = PointLightManImp::GetInstance()) lights->FreePointLight(index);
  }
  // The frame's bank (turned to over 0.5 s) and time.
  void AdvanceLight(tl_int32 index, tl_int32 bankId, tl_float32 dt) override {
    PointLightManImp* lights = PointLightManImp::GetInstance();
    if (!lights) return;
    lights->SetPointLightBank(index, bankId, 0.5f);
    lights->StepPointLight(index, dt);
  }
};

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

// The bullets' stage effects follow the bullet's frame (axes in the columns, as the
// backend's placements hold them); a one-shot hit effect runs until it ends.
class ProgramBulletLinks : public BulletLinks {
  static AttachMatrix FromFrame(const Mtx34& frame) { return AttachMatrix::FromRows34(&frame.m[0][0]); }

 public:
  tl_int32 SpawnStageEffect(BulletIns& bullet, tl_int32 effectId, FieldInsBase*) override {
    AttachFxBackend* fx = GetAttachFxBackend();
    if (!fx || effectId < 0) return kNoEffect;
    Mtx34 frame;
    bullet.GetTransform(&frame);
    const tl_int32 handle = fx->SpawnEffect(effectId, FromFrame(frame));
    return handle < 0 ? kNoEffect : handle;
  }
  bool IsEffectLive(tl_int32 effect) override {
    AttachFxBackend* fx = GetAttachFxBackend();
    return fx && effect >= 0 && fx->ResolveEffect(effect) >= 0;
  }
  void DeleteEffect(tl_int32 effect) override {
    if (IsEffectLive(effect)) GetAttachFxBackend()->DeleteInstance(effect);
  }
  void MoveEffect(tl_int32 effect, const Mtx34& frame) override {
    if (IsEffectLive(effect)) GetAttachFxBackend()->SetEffectTransform(effect, FromFrame(frame));
  }
  void SpawnHitEffect(tl_int32 effectId, const Vec4& position) override {
    AttachFxBackend* fx = GetAttachFxBackend();
    if (fx && effectId >= 0) fx->SpawnEffect(effectId, AttachMatrix::Translation(position.x, position.y, position.z));
  }
};

// What the vagrant-item store asks of the world: the items' parameter rows (the
// wandering lot, the vagrant enemies' drop lots, durability, goods kind and the most one
// holds), one draw of an item lot, the session (a client visits another's world) and the
// map items (a block's items released, its ground vagrants laid), the block's vagrant
// enemies (the characters its collision parts name), hidden, shown and given their
// variant.
class ProgramVagrantLinks : public VagrantWorldLinks {
 public:
  // The map items' texts: "GDS:0000270" and the item's name.
  std::u16string ItemIdText(tl_int32 itemId) override {
    const std::string text = ::NS_ZARN::ItemIdText(static_cast<tl_uint32>(itemId));
    return std::u16string(text.begin(), text.end());
  }
  std::u16string ItemName(tl_int32 itemId) override { return ItemDebugName(itemId); }

 private:
  static ChrIns* FindEnemy(tl_int32 entityId) {
    WorldChrManImp* chrs = WorldChrManImp::GetInstance();
    if (!chrs || entityId < 0) return nullptr;
    const tl_int32 handle = chrs->FindChrHandleByEventEntityId(entityId);
    return handle == -1 ? nullptr : chrs->GetChrInsByHandle(handle);
  }

 public:
  tl_int32 ListVagrantEnemies(tl_int32 block, tl_int32* entityIds, tl_int32 capacity) override {
    WorldHitManImp* hits = WorldHitManImp::GetInstance();
    if (!hits) return 0;
    std::vector<tl_int32> ids;
    hits->CollectVagrantEntityIds(block, ids);
    tl_int32 n = 0;
    for (tl_int32 id : ids) {
      if (n >= capacity) break;
      entityIds[n++] = id;
    }
    return n;
  }
  tl_int32 GetHitVagrantEnemy(tl_int32 hitId, tl_int32 kind) override {
    WorldHitManImp* hits = WorldHitManImp::GetInstance();
    HitIns* hit = hits ? hits->GetInsByHandle(hitId) : nullptr;
    return hit ? hit->GetInfo().GetVagrantEntityId(kind) : -1;
  }
  bool EnemyExists(tl_int32 entityId) override { return FindEnemy(entityId) != nullptr; }
  // The character's death status: the dead flag of its action controller's state block.
  bool IsEnemyDead(tl_int32 entityId) override {
    const ChrIns* chr = FindEnemy(entityId);
    return chr && chr->GetEntry() && chr->GetEntry()->IsSuspended();
  }
  // A change of the character's state goes to the log (the two-instance checks read it).
  void ShowEnemy(tl_int32 entityId, bool shown) override {
    ChrIns* chr = FindEnemy(entityId);
    if (!chr) return;
    const bool was = !chr->IsVagrantHidden();
    chr->SetVagrantHidden(!shown);
    if (was != shown) {
      ProgramSay("gloamward: vagrant enemy %d %s\n", entityId, shown ? "shown" : "hidden");
      ProgramSayFlush();
    }
  }
  void SetEnemyVariant(tl_int32 entityId, bool variantA) override {
    if (auto* enemy = dynamic_cast<EnemyIns*>(FindEnemy(entityId))) enemy->SetVagrantVariant(variantA);
  }
  // The lot laid where the killed enemy stands.
  void SpawnItemLotAt(tl_int32 entityId, tl_int32 lotId) override {
    const ChrIns* chr = FindEnemy(entityId);
    MapItemManImpl* items = MapItemManImpl::GetInstance();
    if (!chr || !items) return;
    tl_float32 at[4];
    chr->GetPosition(at);
    at[3] = 0.0f;
    items->SpawnLotAtPosition(lotId, at, 0.0f, 0, -1);
  }
  // The block of the floor the local player stands on (a player has no map part, so its
  // part's block index stays -1).
  tl_int32 GetLocalPlayerBlock() override {
    const WorldChrManImp* chrs = WorldChrManImp::GetInstance();
    return chrs && chrs->localPlayer ? chrs->localPlayer->GetFloorBlockIndex() : -1;
  }
  bool GetItemRow(tl_int32 itemId, ItemRow* row) override {
    const tl_int32 category = static_cast<tl_int32>(static_cast<tl_uint32>(itemId) >> 28);
    const tl_int32 id = itemId & 0x0FFFFFFF;
    struct Place {
      SoloParamSlot slot;
      tl_uint32 wander, lotA, durability;  // lot B follows lot A
    };
    Place place;
    if (category == 0) {
      place = {kSoloEquipParamWeapon, 172, 176, 190};
    } else if (category == 1) {
      place = {kSoloEquipParamProtector, 124, 128, 172};
    } else if (category == 2) {
      place = {kSoloEquipParamAccessory, 28, 12, 0};
    } else if (category == 4) {
      place = {kSoloEquipParamGoods, 32, 40, 0};
    } else {
      return false;
    }
    const SoloRow found = SoloFindRow(place.slot, id);
    if (!found || !row) return false;
    row->wanderLot = found.S32(place.wander, -1);
    row->enemyLotA = found.S32(place.lotA, -1);
    row->enemyLotB = found.S32(place.lotA + 4, -1);
    row->durability = place.durability ? found.U16(place.durability, 0) : 0;
    row->goodsKind = category == 4 ? found.U8(58, 0) : 0;
    row->maxQuantity = category == 4 ? found.S16(54, 0) : 1;
    return true;
  }
  // The lot's first winner.
  bool DrawItemLot(tl_int32 lotId, tl_int32* itemId, tl_int32* count) override {
    ItemLotDraw draw(lotId, 1.0f, false);
    EvaluateItemLot(draw, nullptr);
    for (tl_int32 g = 0; g < draw.groupCount; ++g) {
      if (draw.groups[g].memberCount == 0) continue;
      const tl_uint32 packed = GetPackedItemId(g, 0, draw);
      if (packed == 0xFFFFFFFFu) continue;
      *itemId = static_cast<tl_int32>(packed);
      *count = draw.groups[g].members[0].count;
      return true;
    }
    return false;
  }
  bool IsSessionClient() override {
    const ZarnSessionManagerImp* session = ZarnSessionManagerImp::GetInstance();
    return session && session->GetState() == kSessionClient;
  }
  bool IsOwnWorld() override { return !IsSessionClient(); }
  void ReleaseBlockMapItems(tl_int32 block, bool vagrantOnly) override {
    if (MapItemManImpl* items = MapItemManImpl::GetInstance()) items->RemoveBlockItems(block, vagrantOnly);
  }
  void LayGroundVagrants(tl_int32 block) override {
    if (MapItemManImpl* items = MapItemManImpl::GetInstance()) items->SpawnVagrantItems(block);
  }

  // ---- the vagrant enemies' session packets (kind 57, 8 bytes)
  // Only once the visitor is in the host's world with the host among its members: before
  // that the session refuses the kind, and the one request would be spent for nothing. A
  // packet the stream cannot take at once waits in the session's retry queue.
  bool SendToHost(const tl_uint8 (&packet)[8]) override {
    ZarnSessionManagerImp* s = ZarnSessionManagerImp::GetInstance();
    if (!s || s->GetState() != kSessionClient || s->GetPhase() != kPhaseInWorld || s->GetMemberCount() < 2 ||
        !s->GetHostHandle().IsValid())
      return false;
    s->SendToHost(kVagrantKind, packet, 8);
    ProgramSay("gloamward: vagrant enemy list asked of the host\n");
    ProgramSayFlush();
    return true;
  }
  void SendToMember(tl_int32 member, const tl_uint8 (&packet)[8]) override {
    ZarnSessionManagerImp* s = ZarnSessionManagerImp::GetInstance();
    if (s && member >= 0 && member < s->GetMemberCount()) s->SendPacketToMember(s->GetMember(member), kVagrantKind, packet, 8);
  }
  void SendToAll(const tl_uint8 (&packet)[8]) override {
    if (ZarnSessionManagerImp* s = ZarnSessionManagerImp::GetInstance()) s->SendPacketToAll(kVagrantKind, packet, 8);
  }
  // Member by member; a packet of another size than the kind's is dropped.
  bool Receive(tl_uint8 (&packet)[8], tl_int32* member, bool* fromHost) override {
    ZarnSessionManagerImp* s = ZarnSessionManagerImp::GetInstance();
    if (!s) return false;
    for (tl_int32 m = 0; m < s->GetMemberCount(); ++m) {
      const TLWL::WLRefHandle& handle = s->GetMember(m);
      tl_uint8 whole[kPacketMaxSize];
      for (tl_int32 size; (size = s->ReceivePacket(handle, kVagrantKind, whole, kPacketMaxPayload)) > 0;) {
        if (size != 8) continue;
        std::memcpy(packet, whole, 8);
        *member = m;
        *fromHost = handle.Equals(s->GetHostHandle());
        ProgramSay("gloamward: vagrant enemy message %d for entity %d from %s %d\n", packet[0],
                    static_cast<tl_int32>(packet[4] | packet[5] << 8 | packet[6] << 16 | static_cast<tl_uint32>(packet[7]) << 24),
                    *fromHost ? "the host, member" : "member", m);
        ProgramSayFlush();
        return true;
      }
    }
    return false;
  }

 private:
  static constexpr tl_int32 kVagrantKind = 57;
};

ProgramVagrantLinks g_programVagrantLinks;
ProgramAttachLinks g_programAttachLinks;
ProgramBulletLinks g_programBulletLinks;
ProgramMapItemLinks g_programMapItemLinks;

struct AttachLinksInstaller {
  AttachLinksInstaller() {
    SetChrAttachLinks(&g_programAttachLinks);
    SetMapItemLinks(&g_programMapItemLinks);
    SetBulletLinks(&g_programBulletLinks);
    SetVagrantWorldLinks(&g_programVagrantLinks);
  }
} g_attachLinksInstaller;

}  // namespace

}  // namespace NS_ZARN
