/*
 * Passes dropped items from world to world. A drop made in the player's own world joins a bounded
 * list, oldest first, and leaves it for a peer once an interface has a credit to spend; what peers
 * send joins the same list, marked as received. When a block is placed, received items move out of
 * the list onto hidden enemies, held in slots, or onto the ground, depending on how often they
 * have wandered. Killing such an enemy raises a restriction level that holds vagrants back for a
 * time. Update drives the timers, the enemies, the session packets and the sending, and the list
 * is saved and loaded as records.
 */
#include "Source/Net/ZarnNetItemVagrantDb.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Source/Net/NetHeap.h"
#include "Source/Net/NetWorldLinks.h"
#include "Source/Net/ZarnNetDataChunk.h"
#include "Source/Net/ZarnNetManImp.h"

namespace NS_ZARN {

namespace {

using VagrantItem = ZarnNetItemVagrantDbItem;
using VagrantSlot = ZarnNetItemVagrantDb::EnemySlot;

VagrantWorldLinks g_baseVagrantLinks;
// Never null: it points at the base links until others are installed. The pointer is not owned, so
// installed links must outlive their use here or be replaced first.
VagrantWorldLinks* g_vagrantLinks = &g_baseVagrantLinks;

// Restriction rows: forbid and grace seconds by level.
constexpr tl_float32 kRestriction[5][2] = {{0, 0}, {1800, 3000}, {2100, 2700}, {2400, 2400}, {2400, 1800}};

// These values travel as the first byte of a session packet, so every member of a session must
// agree on them.
enum : tl_uint8 { kRequestList = 0, kAppear = 1, kHide = 2 };

// The category is the top four bits of the id. Shifting as unsigned keeps the sign bit from
// smearing: 0x40000001 gives 4, and an id with the top bit set gives 8 or more instead of a
// negative number.
tl_int32 Category(tl_int32 itemId) { return static_cast<tl_int32>(static_cast<tl_uint32>(itemId) >> 28); }

bool IsGoods(tl_int32 itemId) { return itemId >= 0x40000000 && itemId <= 0x4FFFFFFF; }

tl_int32 Min(tl_int32 a, tl_int32 b) { return a < b ? a : b; }

// Fills the eight-byte session message: byte 0 the message, byte 1 the variant, bytes 2-3 the
// humanity flag, bytes 4-7 the entity id. StepSessionPackets reads the same offsets back.
void Packet(tl_uint8 (&out)[8], tl_uint8 message, bool variantA, bool humanity, tl_int32 entityId) {
  out[0] = message;
  out[1] = variantA ? 1 : 0;
  NetPutI16(out + 2, humanity ? 1 : 0);
  NetPutU32(out + 4, static_cast<tl_uint32>(entityId));
}

}  // namespace

// Without the item texts of the game: the packed id in hexadecimal.
std::u16string VagrantWorldLinks::ItemIdText(tl_int32 itemId) {
  char narrow[12];
  std::snprintf(narrow, sizeof narrow, "%08X", static_cast<tl_uint32>(itemId));
  return std::u16string(narrow, narrow + std::strlen(narrow));
}

VagrantWorldLinks& GetVagrantWorldLinks() { return *g_vagrantLinks; }
// Null puts the base links back, so callers of GetVagrantWorldLinks need no null check.
void SetVagrantWorldLinks(VagrantWorldLinks* links) { g_vagrantLinks = links ? links : &g_baseVagrantLinks; }

// Writes field by field into bytes 0 to 31, so the form doesn't depend on the struct's padding.
// Peers and the save both use it; Read must keep the same offsets, and a change here breaks both
// uses.
void VagrantRecord::Write(tl_uint8 out[kSize]) const {
  for (int i = 0; i < 3; ++i) NetPutF32(out + 4 * i, position[i]);
  NetPutF32(out + 12, angle);
  NetPutU32(out + 16, static_cast<tl_uint32>(hitId));
  NetPutU32(out + 20, static_cast<tl_uint32>(itemId));
  NetPutU32(out + 24, static_cast<tl_uint32>(sourceItemId));
  NetPutU32(out + 28, bits);
}

void VagrantRecord::Read(const tl_uint8 in[kSize]) {
  for (int i = 0; i < 3; ++i) position[i] = NetGetF32(in + 4 * i);
  angle = NetGetF32(in + 12);
  hitId = static_cast<tl_int32>(NetGetU32(in + 16));
  itemId = static_cast<tl_int32>(NetGetU32(in + 20));
  sourceItemId = static_cast<tl_int32>(NetGetU32(in + 24));
  bits = NetGetU32(in + 28);
}

// One instance serves every database. Changes count from the next read, except that an item copies
// redeliveryTime when it is added and keeps that value.
ZarnNetItemVagrantDb::Settings& ZarnNetItemVagrantDb::GetSettings() {
  static Settings settings;
  return settings;
}

ZarnNetItemVagrantDb::ZarnNetItemVagrantDb(ZarnNetManImp& manager) : manager_(manager) {}

// Both lists own what they hold. This only frees memory: no enemy is hidden and no hide packet
// goes out, as ClearBlockEnemies would do.
ZarnNetItemVagrantDb::~ZarnNetItemVagrantDb() {
  while (void* item = items_.PopFront()) TLDelete(static_cast<VagrantItem*>(item));
  while (void* slot = slots_.PopFront()) TLDelete(static_cast<VagrantSlot*>(slot));
}

// Walks from the oldest item, which is index 0. An index below zero or past the end gives null.
// The pointer lasts only until the item is sent, placed or evicted.
ZarnNetItemVagrantDbItem* ZarnNetItemVagrantDb::GetItem(tl_int32 index) const {
  tl_int32 i = 0;
  for (ZarnNetPtrList::Node* n = items_.First(); n; n = n->next, ++i) {
    if (i == index) return static_cast<VagrantItem*>(n->value);
  }
  return nullptr;
}

ZarnNetItemVagrantDb::EnemySlot* ZarnNetItemVagrantDb::GetSlot(tl_int32 index) const {
  tl_int32 i = 0;
  for (ZarnNetPtrList::Node* n = slots_.First(); n; n = n->next, ++i) {
    if (i == index) return static_cast<VagrantSlot*>(n->value);
  }
  return nullptr;
}

ZarnNetItemVagrantDb::EnemySlot* ZarnNetItemVagrantDb::FindSlot(tl_int32 entityId) const {
  for (ZarnNetPtrList::Node* n = slots_.First(); n; n = n->next) {
    VagrantSlot* slot = static_cast<VagrantSlot*>(n->value);
    if (slot->entityId == entityId) return slot;
  }
  return nullptr;
}

// The list owns the new item. The returned pointer is null when the position or angle is out of
// range or memory runs out, so callers must test it.
ZarnNetItemVagrantDbItem* ZarnNetItemVagrantDb::AddItem(const VagrantRecord& record, bool received) {
  if (items_.Count() >= maxItems) {
    if (void* oldest = items_.PopFront()) TLDelete(static_cast<VagrantItem*>(oldest));
  }
  VagrantWorldLinks::ItemRow row;
  const bool humanity = IsGoods(record.itemId) && GetVagrantWorldLinks().GetItemRow(record.itemId, &row) &&
                        row.goodsKind == 4;
  if (!NetPositionInRange(record.position) || !NetAngleInRange(record.angle)) return nullptr;
  VagrantItem* item = new (alignof(VagrantItem), GetNetHeap()) VagrantItem();
  if (!item) return nullptr;
  item->record = record;
  // The top two bits are flags of this machine, so whatever the record brought is dropped and both
  // are set afresh: received from the caller, humanity from the item's own row.
  item->record.bits = (record.bits & 0x3FFFFFFFu) | (received ? VagrantRecord::kReceived : 0u) |
                      (humanity ? VagrantRecord::kHumanity : 0u);
  // A received item waits the full redelivery time before it may be passed on; AddLocalDrop zeroes
  // this for its own items.
  item->cooldown = GetSettings().redeliveryTime;
  if (!items_.PushBack(item)) {
    TLDelete(item);
    return nullptr;
  }
  return item;
}

// A wander count of 0 means a fresh drop, which is turned into a vagrant here, and an item whose
// row has a negative wanderLot never becomes one. A record that already has a count, such as one
// given back by an enemy slot, skips the draw and keeps its item and quantity.
void ZarnNetItemVagrantDb::AddLocalDrop(VagrantRecord record) {
  VagrantWorldLinks& links = GetVagrantWorldLinks();
  if (!links.IsOwnWorld()) return;
  if (record.WanderCount() == 0) {
    VagrantWorldLinks::ItemRow row;
    if (!links.GetItemRow(record.itemId, &row) || row.wanderLot < 0) return;
    record.SetWanderCount(1);
    if (row.wanderLot != 0) {
      // A non-zero lot replaces the item by a drawn one. Only itemId changes; sourceItemId still
      // names what was dropped.
      tl_int32 drawn = -1, count = 0;
      if (!links.DrawItemLot(row.wanderLot, &drawn, &count) || count <= 0) return;
      record.itemId = drawn;
      record.SetQuantity(count);
      VagrantWorldLinks::ItemRow drawnRow;
      const tl_int32 category = Category(drawn);
      if ((category == 0 || category == 1) && links.GetItemRow(drawn, &drawnRow)) record.SetDurability(drawnRow.durability);
    } else {
      // The shift leaves at most 24 bits of a 32-bit draw, which a float holds exactly, so uniform
      // stays below 1. The roll covers twice the quantity and is then capped: with 5 items, 0.05
      // gives 0 and so 1, 0.25 gives 2, and 0.75 gives 7 and so 5. About half the rolls therefore
      // keep the full quantity.
      const tl_float32 uniform = static_cast<tl_float32>(manager_.random.Next() >> 8) / 16777216.0f;
      const tl_int32 quantity = record.Quantity();
      const tl_int32 r = static_cast<tl_int32>(std::floor(uniform * static_cast<tl_float32>(quantity) * 2.0f));
      record.SetQuantity(r == 0 ? 1 : Min(quantity, r));
    }
  }
  // Not marked as received, so the placing code passes it over unless allItems is set; with no
  // cooldown it may leave for a peer as soon as it heads the list and a credit is there.
  if (VagrantItem* item = AddItem(record, false)) item->cooldown = 0.0f;
}

void ZarnNetItemVagrantDb::AddHumanityDrop(const tl_float32 position[3], tl_int32 hitId, tl_float32 angle) {
  VagrantRecord record;
  std::memcpy(record.position, position, sizeof record.position);
  record.angle = angle;
  record.hitId = hitId;
  record.itemId = record.sourceItemId = kHumanityGoods;
  // Zero bits mean a wander count of 0, which sends the record through the fresh-drop path of
  // AddLocalDrop.
  record.bits = 0;
  record.SetQuantity(1);
  AddLocalDrop(record);
}

// The packet is handed back on every path, whether its item was taken or not. The size must match
// the record exactly.
ZarnNetDbPacket* ZarnNetItemVagrantDb::HandlePacket(ZarnNetDbIf* from, ZarnNetDbPacket* packet) {
  (void)from;
  if (!packet || packet->type != kVagrantPacket || packet->size != VagrantRecord::kSize || !packet->data) return packet;
  VagrantRecord record;
  record.Read(packet->data);
  record.bits &= 0x3FFFFFFFu;
  // What a peer sends becomes a map item, an enemy's drop and a saved item: only an item
  // of the four categories with a row, a quantity it can hold, a wander count and ground
  // the record format allows.
  VagrantWorldLinks::ItemRow row;
  const tl_int32 category = Category(record.itemId);
  const bool known = (category == 0 || category == 1 || category == 2 || category == 4) &&
                     GetVagrantWorldLinks().GetItemRow(record.itemId, &row);
  // A row without a positive maximum allows a quantity of one.
  const tl_int32 maxQuantity = row.maxQuantity > 0 ? row.maxQuantity : 1;
  if (!known || record.Quantity() < 1 || record.Quantity() > maxQuantity || record.WanderCount() > kMaxWanderCount ||
      record.hitId < 0) {
    static bool said = false;
    if (!said) std::fprintf(stderr, "vagrant-item database: a received item that cannot exist here was dropped\n");
    said = true;
    return packet;
  }
  AddItem(record, true);
  return packet;
}

// Entering a level, even the same one again, restarts both of its timers. Levels are held to 0..4,
// the rows of kRestriction, so a raise at level 4 only starts its times over.
void ZarnNetItemVagrantDb::SetRestriction(tl_int32 newLevel) {
  level = newLevel < 0 ? 0 : newLevel > 4 ? 4 : newLevel;
  forbidTime = kRestriction[level][0];
  graceTime = kRestriction[level][1];
}

// Forbid time runs out first, then grace time, then the level falls by one and the lower row
// starts in full. One kill from level 0 gives level 1: 1800 s forbidden and 3000 s of grace, so
// level 0 returns after 4800 s without another kill.
void ZarnNetItemVagrantDb::StepRestriction(tl_float32 dt) {
  if (raiseRequest) {
    raiseRequest = false;
    // Only the first raise clears the vagrants in place. It is done here and not where the kill is
    // seen, because clearing frees the slots that StepEnemies is walking.
    if (level == 0) ClearBlockEnemies(true, -1);
    SetRestriction(level + 1);
  }
  if (forbidTime > 0.0f) {
    forbidTime -= dt;
    if (forbidTime < 0.0f) forbidTime = 0.0f;
  } else if (graceTime > 0.0f) {
    graceTime -= dt;
    if (graceTime < 0.0f) graceTime = 0.0f;
  } else if (level >= 1) {
    SetRestriction(level - 1);
  }
}

// Takes each assigned slot from waiting to appeared to killed; slots without an item are skipped.
// An appeared enemy is only watched for its death.
void ZarnNetItemVagrantDb::StepEnemies(tl_float32 dt) {
  VagrantWorldLinks& links = GetVagrantWorldLinks();
  for (ZarnNetPtrList::Node* n = slots_.First(); n; n = n->next) {
    VagrantSlot* slot = static_cast<VagrantSlot*>(n->value);
    if (!(slot->flags & VagrantSlot::kAssigned)) continue;
    if (slot->flags & VagrantSlot::kAppeared) {
      if (!(slot->flags & VagrantSlot::kKilled) && links.IsEnemyDead(slot->entityId)) {
        SetEnemyKilled(slot->entityId);
        // The lot is read while the slot still exists: the raise requested by the line above may
        // free it at the next update. A lot of -1 spawns nothing.
        const tl_int32 lot = GetEnemyDropLot(slot->entityId);
        if (lot >= 0) links.SpawnItemLotAt(slot->entityId, lot);
        // Away from one's own world nothing marks it: it is dealt with once.
        slot->flags = static_cast<tl_int16>(slot->flags | VagrantSlot::kKilled);
      }
      continue;
    }
    if (slot->flags & VagrantSlot::kHumanity) {
      // PlaceBlockEnemies sets the wait to zero, so a humanity enemy placed by it shows at the
      // first update with a positive dt.
      slot->appearWait -= dt;
      if (slot->appearWait > 0.0f) continue;
    }
    if (!links.EnemyExists(slot->entityId)) {
      // Marked as appeared though it isn't there, so that the slot isn't tried again each update.
      slot->flags = static_cast<tl_int16>(slot->flags | VagrantSlot::kAppeared);
      continue;
    }
    // Humanity has a separate enemy for each variant, chosen in PlaceBlockEnemies; only the item
    // enemy has its variant set.
    if (!(slot->flags & VagrantSlot::kHumanity)) links.SetEnemyVariant(slot->entityId, (slot->flags & VagrantSlot::kVariantA) != 0);
    links.ShowEnemy(slot->entityId, true);
    slot->flags = static_cast<tl_int16>(slot->flags | VagrantSlot::kAppeared);
    slot->appearWait = 0.0f;
  }
}

// Keeps the enemies shown to guests in step with the host's. Without slots there is nothing to
// show or hide, so nothing is asked for or read.
void ZarnNetItemVagrantDb::StepSessionPackets() {
  if (slots_.Empty()) return;
  VagrantWorldLinks& links = GetVagrantWorldLinks();
  const bool own = links.IsOwnWorld();
  if (own) {
    // Cleared at home, so that the next visit to another world asks its host again.
    requestSent = false;
  } else if (!requestSent) {
    // Asked for once the session can carry it to the host; until then it is tried again
    // each update.
    tl_uint8 request[8];
    Packet(request, kRequestList, false, false, 0);
    requestSent = links.SendToHost(request);
  }
  tl_uint8 packet[8];
  tl_int32 member = -1;
  bool fromHost = false;
  while (links.Receive(packet, &member, &fromHost)) {
    const tl_uint8 message = packet[0];
    const tl_int32 entityId = static_cast<tl_int32>(NetGetU32(packet + 4));
    if (message == kRequestList) {
      if (!own) continue;
      const tl_int32 hostBlock = links.GetLocalPlayerBlock();
      for (ZarnNetPtrList::Node* n = slots_.First(); n; n = n->next) {
        const VagrantSlot* slot = static_cast<const VagrantSlot*>(n->value);
        // Only enemies now standing in the host player's block are reported: assigned and
        // appeared, but not killed. The answer goes to the asking member alone.
        if ((slot->flags & (VagrantSlot::kAssigned | VagrantSlot::kAppeared | VagrantSlot::kKilled)) != (VagrantSlot::kAssigned | VagrantSlot::kAppeared) ||
            slot->block != hostBlock)
          continue;
        tl_uint8 appear[8];
        Packet(appear, kAppear, (slot->flags & VagrantSlot::kVariantA) != 0, (slot->flags & VagrantSlot::kHumanity) != 0,
               slot->entityId);
        links.SendToMember(member, appear);
      }
      continue;
    }
    // Appear and hide come from the host only, for an enemy of a loaded block.
    if (own || !fromHost || !FindSlot(entityId)) continue;
    if (message == kAppear) {
      if (NetGetI16(packet + 2) == 0) links.SetEnemyVariant(entityId, packet[1] != 0);
      links.ShowEnemy(entityId, true);
    } else if (message == kHide) {
      links.ShowEnemy(entityId, false);
    }
  }
}

// StepRestriction runs before StepEnemies, so a kill seen in this update raises the level in the
// next one.
void ZarnNetItemVagrantDb::Update(tl_float32 dt) {
  StepRestriction(dt);
  StepEnemies(dt);
  StepSessionPackets();
  ProcessAllReceived();
  for (ZarnNetPtrList::Node* n = items_.First(); n; n = n->next) {
    VagrantItem* item = static_cast<VagrantItem*>(n->value);
    item->cooldown -= dt;
    if (item->cooldown < 0.0f) item->cooldown = 0.0f;
  }
  // Each interface takes at most one item per update, and only the head is considered: items
  // behind a head that is still cooling down wait with it. The credit is spent only once the head
  // is ready.
  for (ZarnNetPtrList::Node* f = Interfaces().First(); f && !items_.Empty(); f = f->next) {
    ZarnNetCreditDbIf* face = dynamic_cast<ZarnNetCreditDbIf*>(static_cast<ZarnNetDbIf*>(f->value));
    if (!face || face->credits == 0) continue;
    VagrantItem* first = static_cast<VagrantItem*>(items_.First()->value);
    if (first->cooldown > 0.0f || !face->SpendCredit()) continue;
    VagrantRecord sent = first->record;
    // Each hop adds one, up to the highest count HandlePacket accepts: a drop that starts at 1
    // arrives as 2.
    sent.SetWanderCount(Min(sent.WanderCount() + 1, kMaxWanderCount));
    sent.bits &= 0x3FFFFFFFu;
    tl_uint8 payload[VagrantRecord::kSize];
    sent.Write(payload);
    if (ZarnNetDbPacket* packet = MakeDbPacket(kVagrantPacket, payload, sizeof payload)) face->Send(packet);
    items_.Remove(first);
    TLDelete(first);
  }
}

// Moves the first fitting item out of the list into out, which is written only when true is
// returned. It takes counts below both enemy thresholds, and PlaceBlockEnemies takes the rest, so
// no item suits both. Humanity is never laid on the ground.
bool ZarnNetItemVagrantDb::TakeGroundVagrant(tl_int32 block, VagrantRecord* out) {
  if (GetVagrantWorldLinks().IsSessionClient()) return false;
  const Settings& s = GetSettings();
  for (ZarnNetPtrList::Node* n = items_.First(); n; n = n->next) {
    VagrantItem* item = static_cast<VagrantItem*>(n->value);
    if (!(item->Received() || allItems) || item->record.Block() != block || item->Humanity() ||
        item->record.WanderCount() >= Min(s.itemEnemyA, s.itemEnemyB))
      continue;
    *out = item->record;
    items_.Remove(item);
    TLDelete(item);
    return true;
  }
  return false;
}

void ZarnNetItemVagrantDb::PlaceBlockEnemies(tl_int32 block) {
  VagrantWorldLinks& links = GetVagrantWorldLinks();
  // Slots left from an earlier placing go first, or the block's enemies would be listed twice.
  ClearBlockEnemies(false, block);
  const bool suppressed = Suppressed();
  tl_int32 enemies[64];
  const tl_int32 count = links.ListVagrantEnemies(block, enemies, 64);
  // The count is checked against the array too, so a larger count from the links can't read past
  // it.
  for (tl_int32 i = 0; i < count && i < 64; ++i) {
    // Each enemy is hidden and given a slot even when suppressed or in another's world:
    // StepSessionPackets ignores appear and hide messages for an enemy without one.
    links.ShowEnemy(enemies[i], false);
    VagrantSlot* slot = new (alignof(VagrantSlot), GetNetHeap()) VagrantSlot();
    if (!slot) continue;
    slot->entityId = enemies[i];
    slot->block = static_cast<tl_int16>(block);
    if (!slots_.PushBack(slot)) TLDelete(slot);
  }
  if (links.IsOwnWorld() && !suppressed) {
    const Settings& s = GetSettings();
    for (ZarnNetPtrList::Node* n = items_.First(); n;) {
      VagrantItem* item = static_cast<VagrantItem*>(n->value);
      // The next node is taken first, because the item may be removed below.
      n = n->next;
      if (!(item->Received() || allItems) || item->record.Block() != block) continue;
      const tl_int32 wander = item->record.WanderCount();
      const bool humanity = item->Humanity();
      const tl_int32 a = humanity ? s.humanityEnemyA : s.itemEnemyA;
      const tl_int32 b = humanity ? s.humanityEnemyB : s.itemEnemyB;
      if (wander < Min(a, b)) continue;
      // With thresholds A 3 and B 5, counts 3 and 4 give variant A, and 5 or more the other; below
      // 3 the item is left for the ground. If A isn't below B, variant A never occurs.
      const bool variantA = a <= wander && wander < b;
      const tl_int32 entity = links.GetHitVagrantEnemy(item->record.hitId, humanity ? (variantA ? 1 : 2) : 0);
      VagrantSlot* slot = FindSlot(entity);
      // An enemy carries one item. When it is taken, has no slot or doesn't exist, the item stays
      // in the list for a later placing.
      if (!slot || (slot->flags & VagrantSlot::kAssigned) || !links.EnemyExists(entity)) continue;
      VagrantWorldLinks::ItemRow row;
      if (!humanity) links.SetEnemyVariant(entity, variantA);
      slot->block = static_cast<tl_int16>(block);
      slot->flags = static_cast<tl_int16>(VagrantSlot::kAssigned | (variantA ? VagrantSlot::kVariantA : 0) |
                                          (humanity ? VagrantSlot::kHumanity : 0));
      slot->appearWait = 0.0f;
      // The record moves into the slot and its item leaves the list, so it is held in one place
      // only. ClearBlockEnemies gives it back if the enemy wasn't killed.
      slot->vagrant = item->record;
      slot->vagrant.bits &= 0x3FFFFFFFu;
      // Humanity enemies keep -1, so GetEnemyDropLot gives no lot for them.
      slot->dropLot = -1;
      if (!humanity && links.GetItemRow(item->record.itemId, &row)) slot->dropLot = variantA ? row.enemyLotA : row.enemyLotB;
      items_.Remove(item);
      TLDelete(item);
    }
  }
  if (!suppressed) links.LayGroundVagrants(block);
}

// Frees the slots of one block, or of all blocks for -1. An item whose enemy wasn't killed returns
// through AddLocalDrop, so it is no longer marked as received and goes on to peers instead of
// being placed here again, unless allItems is set. vagrantOnly affects only the map items
// released.
void ZarnNetItemVagrantDb::ClearBlockEnemies(bool vagrantOnly, tl_int32 block) {
  VagrantWorldLinks& links = GetVagrantWorldLinks();
  links.ReleaseBlockMapItems(block, vagrantOnly);
  const bool own = links.IsOwnWorld();
  for (ZarnNetPtrList::Node* n = slots_.First(); n;) {
    VagrantSlot* slot = static_cast<VagrantSlot*>(n->value);
    n = n->next;
    if (block != -1 && slot->block != block) continue;
    if ((slot->flags & VagrantSlot::kAssigned) && !(slot->flags & VagrantSlot::kKilled)) {
      AddLocalDrop(slot->vagrant);
      links.ShowEnemy(slot->entityId, false);
      // Guests are told only about the host player's block, the same limit as in the answer to a
      // list request.
      if (own && links.GetLocalPlayerBlock() == slot->block) {
        tl_uint8 hide[8];
        Packet(hide, kHide, false, false, slot->entityId);
        links.SendToAll(hide);
      }
    }
    slots_.Remove(slot);
    TLDelete(slot);
  }
}

// Only the change to on clears; repeated calls do nothing more. Turning it off places nothing by
// itself: the enemies get items again at the next PlaceBlockEnemies.
void ZarnNetItemVagrantDb::SetEventSuppression(bool on) {
  // Only the vagrants go: the blocks' other map items stay.
  if (on && !eventSuppression) ClearBlockEnemies(true, -1);
  eventSuppression = on;
}

tl_int32 ZarnNetItemVagrantDb::GetEnemyDropLot(tl_int32 entityId) const {
  if (!GetVagrantWorldLinks().IsOwnWorld()) return -1;
  const VagrantSlot* slot = FindSlot(entityId);
  return slot && (slot->flags & VagrantSlot::kAssigned) ? slot->dropLot : -1;
}

// Marking the slot keeps ClearBlockEnemies from giving the item back. The raise is only requested
// here and is done by the next StepRestriction.
void ZarnNetItemVagrantDb::SetEnemyKilled(tl_int32 entityId) {
  if (!GetVagrantWorldLinks().IsOwnWorld()) return;
  if (VagrantSlot* slot = FindSlot(entityId)) slot->flags = static_cast<tl_int16>(slot->flags | VagrantSlot::kKilled);
  raiseRequest = true;
}

// Sets a flag, so several requests before one update raise the level only once.
void ZarnNetItemVagrantDb::RequestRestrictionRaise() {
  if (GetVagrantWorldLinks().IsOwnWorld()) raiseRequest = true;
}

void ZarnNetItemVagrantDb::ResetOnGameDataClear() {
  while (void* item = items_.PopFront()) TLDelete(static_cast<VagrantItem*>(item));
  level = 0;
  forbidTime = graceTime = 0.0f;
  changed_ = false;
}

// Items are written oldest first, so loading restores their order. An item carried by an enemy is
// in its slot, not in this list, and isn't written until ClearBlockEnemies returns it.
bool ZarnNetItemVagrantDb::SaveRecords(ZarnNetDataChunk& chunk) {
  for (ZarnNetPtrList::Node* n = items_.First(); n; n = n->next) {
    const VagrantItem* item = static_cast<const VagrantItem*>(n->value);
    tl_uint8 bytes[VagrantRecord::kSize];
    item->record.Write(bytes);
    if (chunk.OpenRecord(static_cast<tl_uint16>(kItemRecord), 0)) {
      chunk.WriteBytes(bytes, sizeof bytes);
      chunk.CloseRecord();
    }
    if (chunk.OpenRecord(static_cast<tl_uint16>(kRestrictionRecord), 0)) {
      chunk.WriteU32(static_cast<tl_uint32>(level));
      chunk.WriteF32(forbidTime);
      chunk.WriteF32(graceTime);
      chunk.CloseRecord();
    }
  }
  chunk.OpenRecord(ZarnNetDataChunk::kEndTag, 0);
  chunk.CloseRecord();
  changed_ = false;
  return true;
}

// Loaded items are appended to those already held and pass through AddItem, so its range checks
// and limit apply and each cooldown starts over in full.
bool ZarnNetItemVagrantDb::LoadRecords(ZarnNetDataChunk& chunk, tl_uint16 version, tl_int32 saveVersion) {
  (void)version, (void)saveVersion;
  while (const ZarnNetRecordHeader* header = chunk.NextRecord()) {
    const tl_int16 kind = static_cast<tl_int16>(header->tag);
    // The end tag read as a signed 16-bit number; nothing after it is loaded.
    if (kind == -1) break;
    ZarnNetDataChunk payload;
    chunk.OpenPayload(payload);
    if (kind == kItemRecord) {
      tl_uint8 bytes[VagrantRecord::kSize];
      // A record that is too short is skipped and the loop goes on with the next one.
      if (!payload.ReadBytes(bytes, sizeof bytes)) continue;
      VagrantRecord record;
      record.Read(bytes);
      // Read before the mask, which clears the flag; AddItem then sets it again.
      const bool received = (record.bits & VagrantRecord::kReceived) != 0;
      record.bits &= 0x3FFFFFFFu;
      AddItem(record, received);
    } else if (kind == kRestrictionRecord) {
      tl_uint32 savedLevel;
      tl_float32 forbid, grace;
      if (!payload.ReadU32(&savedLevel) || !payload.ReadF32(&forbid) || !payload.ReadF32(&grace)) continue;
      // A damaged save cannot hold the vagrants back for ever.
      level = savedLevel > 4 ? 4 : static_cast<tl_int32>(savedLevel);
      // Held to the longest forbid time of any row, 2400 s, and below to the longest grace time,
      // 3000 s. At level 2 a saved forbid time of 9999 becomes 2100. NaN fails both comparisons
      // and also takes the row's value.
      forbidTime = forbid >= 0.0f && forbid <= kRestriction[4][0] ? forbid : kRestriction[level][0];
      graceTime = grace >= 0.0f && grace <= kRestriction[1][1] ? grace : kRestriction[level][1];
    }
  }
  return true;
}

}  // namespace NS_ZARN
