// The program's vagrant links: the world the vagrant-item store reaches.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "Source/DrawParam/PointLightManImp.h"
#include "Source/Chr/ChrIns.h"
#include "Source/Chr/EnemyIns.h"
#include "Source/Chr/WorldChrEntry.h"
#include "Source/Chr/PlayerIns.h"
#include "Source/Chr/WorldChrManImp.h"
#include "Source/Combat/BulletIns.h"
#include "Source/Combat/BulletLinks.h"
#include "Source/Field/AttachFx.h"
#include "Source/Field/ItemLot.h"
#include "Source/Field/MapItemMan.h"
#include "Source/Field/MapItemDebug.h"
#include "Source/Field/MapItemLinks.h"
#include "Source/Field/WorldHitMan.h"
#include "Source/Field/WorldObjMan.h"
#include "Source/GameData/PlayerGameData.h"
#include "Source/Menu/Hud/HudItemGet.h"
#include "Source/Menu/MenuMan.h"
#include "Source/Net/ZarnNetItemVagrantDb.h"
#include "Source/Net/ZarnNetManImp.h"
#include "Source/Net/ZarnNetResonanceMagicDb.h"
#include "Source/Net/PacketStorage.h"
#include "Source/Net/ZarnSessionManagerImp.h"
#include "Source/Program/ProgramLinks.h"
#include "Source/Res/Param/Solo/SoloParamMan.h"
#include "Source/Program/ProgramConsole.h"

namespace NS_ZARN {

namespace {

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

}  // namespace

namespace programlinks {

void InstallVagrantWorldLinks() { SetVagrantWorldLinks(&g_programVagrantLinks); }
bool VagrantWorldLinksInstalled() { return &GetVagrantWorldLinks() == &g_programVagrantLinks; }

}  // namespace programlinks

}  // namespace NS_ZARN
