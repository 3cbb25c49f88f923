// Where map items come from (the lots of dead enemies and of treasure, event drops and
// awards, the player's own drops, vagrant items from the online store) and how a pick-up
// moves an item's contents into the inventory, leaving on the ground what does not fit.
#include <cfloat>

#include "Source/Event/ZarnEventFlagManImp.h"
#include "Source/Field/ItemLot.h"
#include "Source/Field/MapItemLinks.h"
#include "Source/Field/MapItemMan.h"
#include "Source/GameRule/StatusRules.h"
#include "Source/Res/Param/Solo/SoloParamMan.h"
#include "Source/Sys/GameMan/GameMan.h"

namespace NS_ZARN {

namespace {

// The category of an inventory call: the packed forms, or the short codes 11 (or 0)
// weapon, 12 protector, 13 accessory, 10 goods; as 0, 1, 2, 4 (-1 for another).
tl_int32 CategoryIndex(tl_int32 category) {
  switch (category) {
    case 0x00000000:
    case 11: return 0;
    case 0x10000000:
    case 12: return 1;
    case 0x20000000:
    case 13: return 2;
    case 0x40000000:
    case 10: return 4;
    default: return -1;
  }
}

// The shift is done unsigned so that index 4 becomes 0x40000000 without signed overflow. Callers
// must rule out -1 first: it would come out as 0xF0000000, which no table answers to.
tl_int32 PackedCategory(tl_int32 index) { return static_cast<tl_int32>(static_cast<tl_uint32>(index) << 28); }

// Looks the item up in the table of its category index. Index 3 has no table, and it and -1 give
// an empty row, so a caller can pass the result of CategoryIndex unchecked and test only the row.
SoloRow ItemRow(tl_int32 index, tl_int32 itemId) {
  switch (index) {
    case 0: return SoloFindRow(kSoloEquipParamWeapon, itemId);
    case 1: return SoloFindRow(kSoloEquipParamProtector, itemId);
    case 2: return SoloFindRow(kSoloEquipParamAccessory, itemId);
    case 4: return SoloFindRow(kSoloEquipParamGoods, itemId);
    default: return SoloRow();
  }
}

// A one-line contents block.
MapItemContents OneLine(const MapItemLine& line) {
  MapItemContents contents;
  contents.lineCount = 1;
  contents.lines[0] = line;
  return contents;
}

// Whether a dropped single item may be shared: its row is missing or its no-share bit clear.
bool MayShare(const MapItemLine& line) {
  // A packed id holds the category index in the top four bits and the row id in the other 28:
  // 0x400000C8 splits into index 4 and id 200.
  const tl_uint32 packed = static_cast<tl_uint32>(line.packedId);
  const tl_int32 id = static_cast<tl_int32>(packed & 0x0FFFFFFFu);
  const tl_int32 index = static_cast<tl_int32>(packed >> 28);
  const SoloRow row = ItemRow(index, id);
  if (!row) return true;
  switch (index) {
    // The no-share bit sits at a different byte and bit in each table, so the offset must match
    // the table that ItemRow chose for this index.
    case 0: return !row.Bit(260, 0, false);
    case 1: return !row.Bit(222, 6, false);
    case 2: return !row.Bit(60, 2, false);
    case 4: return !row.Bit(70, 3, false);
    default: return true;
  }
}

}  // namespace

// Decides whether this machine may create items from lots: a session client, a guest or a game
// without player data may not. Otherwise the local character's type decides, and only types 0 and
// 8 pass.
bool MapItemManImpl::CanSpawnLots() {
  MapItemLinks& links = GetMapItemLinks();
  if (links.IsSessionClient() || links.IsGuest() || !links.HasPlayerGameData()) return false;
  // The spawner types among CHR_TYPE 0-14 (higher counted as 14).
  static const bool kSpawners[15] = {true,  false, false, false, false, false, false, false,
                                     true,  false, false, false, false, false, false};
  tl_int32 type = links.GetPlayerChrType();
  // Negative types are refused before the table is indexed. Types above 14 share the last slot,
  // which is false.
  if (type < 0) return false;
  if (type > 14) type = 14;
  return kSpawners[type];
}

// Turns one drawn group into a map item. The request comes by value with the caller's key, owner,
// position and flags already set; this adds what depends on the group (taken flag, rarity, lines)
// and hands the result to AddItem.
MapItemEntry* MapItemManImpl::AddLotItem(const ItemLotGroup& group, MapItemRequest item) {
  item.takenFlag = group.takenFlag;
  // Only the rarity bits are replaced, so the subtype, active and in-chest bits the caller has set
  // survive. A rarity too wide for the mask is cut to it.
  item.flags = (item.flags & ~MapItemRequest::kRarityMask) | (group.rarity & MapItemRequest::kRarityMask);
  item.contents.lineCount = group.memberCount;
  for (tl_int32 m = 0; m < group.memberCount; ++m) {
    const ItemLotMember& member = group.members[m];
    item.contents.lines[m] =
        MapItemLine{static_cast<tl_int32>(PackItemId(member.category, member.itemId)), -1, member.count, -1};
  }
  return AddItem(item);
}

// Draws the lot and puts each resulting group at the owner's current position as a separate item.
// A negative lot, a machine that may not spawn, or an owner that is gone or has no position ends
// the call before the draw is made.
void MapItemManImpl::SpawnCorpseItems(tl_int32 subtype, tl_int32 owner, tl_int32 lotId, tl_float32 radius) {
  MapItemLinks& links = GetMapItemLinks();
  if (lotId < 0 || !CanSpawnLots() || !links.ChrExists(owner)) return;
  tl_float32 at[4];
  if (!links.GetChrPosition(owner, at)) return;
  ItemLotDraw draw(lotId, GetPlayerItemDiscovery(), true);
  EvaluateItemLot(draw, nullptr);
  for (tl_int32 g = 0; g < draw.groupCount; ++g) {
    MapItemRequest item;
    item.key = kMapItemCorpse;
    item.owner = owner;
    for (int c = 0; c < 4; ++c) item.position[c] = at[c];
    item.radius = radius;
    // The mask keeps the subtype to two bits so that it can't spill into neighbouring flags: a
    // subtype of 5 is stored as 1.
    item.flags = static_cast<tl_uint32>(subtype & 3) << MapItemRequest::kSubtypeShift | MapItemRequest::kActive;
    AddLotItem(draw.groups[g], item);
  }
}

void MapItemManImpl::SpawnCorpseItemsFromNpcParam(tl_int32 npcParamId, tl_int32 owner) {
  const SoloRow row = SoloFindRow(kSoloNpcParam, npcParamId);
  // A missing row or an unset lot gives -1, which SpawnCorpseItems refuses first of all, so the
  // subtype and radius read from the same row don't matter then.
  const tl_int32 lot = row ? row.S32(0x2C, -1) : -1;
  SpawnCorpseItems(row.U16(0x11C, 0), owner, lot, row.F32(0x14, 0.0f));
}

void MapItemManImpl::SpawnTreasure(tl_int32 objectHandle, const MsbView& layout, MsbEntry event,
                                   tl_int32 partEntityId, const tl_float32 (&position)[4]) {
  // Only events of type 4, the treasure kind, have the data layout read below.
  if (!event || layout.GetEntryType(kMsbEvents, event) != 4) return;
  if (!CanSpawnLots() || !GetMapItemLinks().ObjectExists(objectHandle)) return;
  // The treasure's type data: the lot id at 8 and the in-chest bit at 0x30.
  const tl_uint32 data = layout.GetEventData(event);
  // The sum is made in 64 bits so that a large offset can't wrap round and pass. 0x32 bytes cover
  // both reads below, the lot id at 8 and the byte at 0x30.
  if (data == 0 || static_cast<tl_uint64>(data) + 0x32 > layout.GetImageSize()) return;
  const tl_int32 lotId = layout.ReadS32(data + 8);
  const bool inChest = (static_cast<tl_uint8>(layout.ReadS8(data + 0x30)) & 1) != 0;
  if (lotId < 0) return;
  ItemLotDraw draw(lotId, GetPlayerItemDiscovery(), true);
  EvaluateItemLot(draw, nullptr);
  for (tl_int32 g = 0; g < draw.groupCount; ++g) {
    MapItemRequest item;
    item.key = kMapItemTreasure;
    item.eventId = partEntityId;
    item.owner = objectHandle;
    item.position[0] = position[0];
    item.position[1] = position[1];
    item.position[2] = position[2];
    item.position[3] = 0.0f;
    item.radius = 1.0f;
    item.flags = MapItemRequest::kActive | (inChest ? MapItemRequest::kInChest : 0u);
    AddLotItem(draw.groups[g], item);
  }
}

// Spawns a lot at a given place with no owner. Unlike the corpse and treasure paths it doesn't ask
// CanSpawnLots, so the caller decides which machine runs it; all it needs is the character
// manager.
void MapItemManImpl::SpawnLotAtPosition(tl_int32 lotId, const tl_float32 (&position)[4], tl_float32 angle,
                                        tl_int32 markerFlag, tl_int32 groundEntityId) {
  MapItemLinks& links = GetMapItemLinks();
  if (!links.HasWorldChrMan()) return;
  ItemLotDraw draw(lotId, GetPlayerItemDiscovery(), true);
  EvaluateItemLot(draw, nullptr);
  for (tl_int32 g = 0; g < draw.groupCount; ++g) {
    MapItemRequest item;
    item.key = kMapItemDrop;
    item.eventId = markerFlag;
    item.position[0] = position[0];
    item.position[1] = position[1];
    item.position[2] = position[2];
    item.position[3] = angle;
    // Only a positive entity id is looked up; 0 and below mean no given ground and store -1.
    item.ground = groundEntityId > 0 ? links.FindHitHandleByEntityId(groundEntityId) : -1;
    item.radius = 1.0f;
    item.flags = 1u << MapItemRequest::kSubtypeShift | MapItemRequest::kActive | MapItemRequest::kMarked |
                 MapItemRequest::kNotReported;
    AddLotItem(draw.groups[g], item);
    // Set inside the loop, so a draw that yields no group leaves the marker flag as it was.
    SetMarkerGroupFlag(markerFlag);
  }
}

// Gives a lot straight to the inventory, one group at a time, with no map item in between. Each
// group goes through Give, so what doesn't fit ends up as a drop at the player's feet.
void MapItemManImpl::AwardItemLot(tl_int32 lotId, bool onlyAsSpawner) {
  if (onlyAsSpawner && !CanSpawnLots()) return;
  ItemLotDraw draw(lotId, GetPlayerItemDiscovery(), true);
  EvaluateItemLot(draw, nullptr);
  for (tl_int32 g = 0; g < draw.groupCount; ++g) {
    const ItemLotGroup& group = draw.groups[g];
    MapItemContents contents;
    contents.lineCount = group.memberCount;
    for (tl_int32 m = 0; m < group.memberCount; ++m) {
      const ItemLotMember& member = group.members[m];
      contents.lines[m] =
          MapItemLine{static_cast<tl_int32>(PackItemId(member.category, member.itemId)), -1, member.count, -1};
    }
    Give(contents);
    // There is no map item here to carry the taken flag, as there is in AddLotItem, so it is set
    // at once. A negative flag means the group has none.
    if (group.takenFlag >= 0) ZarnEventFlagManImp::SetEventFlagOfStore(group.takenFlag, true);
  }
}

// Makes one item from a stored record and returns false when the block yields none, which ends the
// loop in SpawnVagrantItems. The client test comes first so that a session client doesn't take a
// record it won't spawn.
bool MapItemManImpl::SpawnVagrantItem(tl_int32 block) {
  MapItemLinks& links = GetMapItemLinks();
  if (links.IsSessionClient()) return false;
  MapItemLinks::VagrantRecord record;
  if (!links.TakeVagrantRecord(block, record)) return false;
  MapItemRequest item;
  item.key = kMapItemVagrant;
  for (int c = 0; c < 4; ++c) item.position[c] = record.position[c];
  item.ground = record.ground;
  item.radius = 1.0f;
  // The packed word holds three ten-bit fields: the count lowest, the line's last value from bit
  // 10 and the generation from bit 20. For example 0x00500C02 is generation 5, last value 3, count
  // 2.
  const tl_uint32 generation = (record.packed >> 20) & 0x3FFu;
  item.flags = generation << MapItemRequest::kGenerationShift | 1u << MapItemRequest::kSubtypeShift |
               MapItemRequest::kActive;
  item.contents.lineCount = 1;
  item.contents.lines[0] = MapItemLine{record.packedId, record.reserved, static_cast<tl_int32>(record.packed & 0x3FFu),
                                       static_cast<tl_int32>((record.packed >> 10) & 0x3FFu)};
  AddItem(item);
  return true;
}

void MapItemManImpl::SpawnVagrantItems(tl_int32 block) {
  // Stops at the first failed attempt, and after eight items in any case, so one call can't flood
  // the block.
  for (int made = 0; made < 8 && SpawnVagrantItem(block); ++made) {
  }
}

void MapItemManImpl::DropItemLines(const MapItemContents& contents) {
  MapItemLinks& links = GetMapItemLinks();
  tl_float32 at[4];
  if (!links.HasWorldChrMan() || !links.GetLocalPlayerPosition(at)) return;
  // Only a single line can be shared; a block of several lines stays local whatever its items
  // allow.
  const bool shared = contents.lineCount == 1 && MayShare(contents.lines[0]);
  MapItemRequest item;
  item.key = kMapItemDrop;
  item.position[0] = at[0];
  item.position[1] = at[1];
  item.position[2] = at[2];
  // Toward the floor's height override by at most 0.9 up or down.
  tl_float32 floor;
  if (links.GetFloorHeightOverride(floor)) {
    // With the player at 10.0 and the floor at 12.5 the step of 2.5 is cut to 0.9 and the item
    // lies at 10.9; a floor at 9.6 is within reach, so the item lies on it.
    tl_float32 step = floor - at[1];
    if (step > 0.9f) step = 0.9f;
    if (step < -0.9f) step = -0.9f;
    item.position[1] = at[1] + step;
  }
  item.position[3] = links.GetLocalPlayerHeading();
  item.ground = links.GetGroundUnderPlayer();
  item.radius = 1.0f;
  item.flags = 1u << MapItemRequest::kSubtypeShift | MapItemRequest::kActive | (shared ? MapItemRequest::kShared : 0u);
  item.contents = contents;
  GameMan* game = GameMan::GetInstance();
  // A shared item waits for the save only when there is a slot to save to. Without one no save
  // could release it, so it is shared at once below.
  if (shared && game && game->HasSaveSlot()) {
    // The loss reaches the others only after a save has recorded it.
    deferredItems_.push_back(DeferredItem{item, game->GetNextSaveTicket()});
    game->SaveRequestProfile();
  } else if (shared) {
    AddSharedItem(item);
  } else {
    AddItem(item);
  }
}

void MapItemManImpl::DropGameDataItem() {
  MapItemLine line;
  if (GetMapItemLinks().GetPendingItemDrop(line)) DropItemLines(OneLine(line));
}

// A shared item is only requested here; its contents are not given in this call. A local one is
// removed and given at once. An unknown key or an inactive entry does nothing.
void MapItemManImpl::PickUp(tl_int32 key) {
  MapItemEntry* entry = FindEntryByKey(key);
  if (!entry || !entry->record.IsActive()) return;
  if (entry->record.IsShared()) {
    RequestTake(key);
    return;
  }
  // Copied before the removal, because the entry may not outlive it. The item is removed before
  // Give runs, since Give may itself add new items to the map for what doesn't fit.
  const MapItemContents contents = entry->record.contents;
  RemoveItem(key, true);
  Give(contents);
  // The low four bits of a key hold the kind of item, the kMapItem value it was created with.
  if ((key & 0xF) == kMapItemVagrant) GetMapItemLinks().NoteVagrantPickedUp();
}

// Works through the lines in order and carries one status along. Once it is non-zero it stays so:
// later lines are dropped without being tried, even if they would fit, and a single message at the
// end tells why.
void MapItemManImpl::Give(const MapItemContents& contents) {
  MapItemLinks& links = GetMapItemLinks();
  tl_int32 status = 0;
  const tl_int32 lines = contents.lineCount < 0 ? 0 : contents.lineCount > 6 ? 6 : contents.lineCount;
  for (tl_int32 i = 0; i < lines; ++i) {
    const MapItemLine& line = contents.lines[i];
    if (status != 0) {  // an earlier line did not fit: the rest goes to the ground whole
      DropItemLines(OneLine(line));
      continue;
    }
    const tl_uint32 packed = static_cast<tl_uint32>(line.packedId);
    const tl_int32 category = static_cast<tl_int32>(packed & 0xF0000000u);
    const tl_int32 id = static_cast<tl_int32>(packed & 0x0FFFFFFFu);
    const TakeRoom room = CanTake(category, id, line.count);
    status = room.status;
    // A room below zero (an inventory already past its capacity or stack) takes nothing.
    const tl_int32 taken = room.count > 0 ? room.count : 0;
    if (taken > 0) {
      // A refused add puts the whole line on the ground, since none of it was taken, and counts as
      // status -1 for the lines that follow and for the message.
      if (AddToInventory(category, id, taken, line.durability) != 0) {
        DropItemLines(OneLine(line));
        status = -1;
        continue;
      }
      links.AnnounceItemGet(category, id, taken);
    }
    if (status != 0) {
      // The part that didn't fit keeps the line's other values: of 10 with room for 4, 4 are added
      // and 6 dropped.
      MapItemLine rest = line;
      rest.count = line.count - taken;
      DropItemLines(OneLine(rest));
    }
  }
  if (status == -1) links.ShowSystemMessage(8001);
  else if (status == -2) links.ShowSystemMessage(8002);
  else if (status == -3) links.ShowSystemMessage(8003);
}

void MapItemManImpl::GiveUnlessClient(const MapItemContents& contents) {
  if (!GetMapItemLinks().IsSessionClient()) Give(contents);
}

// Finds how much of `count` fits, without changing anything. Status 0 comes with the full count,
// -1 means the carry capacity is the limit and -2 the stack; the count is then the room left,
// which may be negative, so the caller has to floor it.
MapItemManImpl::TakeRoom MapItemManImpl::CanTake(tl_int32 category, tl_int32 itemId, tl_int32 count) {
  MapItemLinks& links = GetMapItemLinks();
  const tl_int32 index = CategoryIndex(category);
  const tl_int32 packedCategory = index >= 0 ? PackedCategory(index) : category;
  const bool stackable =
      index >= 0 && IsGoodsOrKind13Or14WeaponId(static_cast<tl_int32>(PackItemId(packedCategory, itemId)), itemId);
  const tl_int32 limit = GetItemMaxCount(itemId, packedCategory);
  const SoloRow row = ItemRow(index, itemId);
  // A missing row leaves the unit at FLT_MAX, so the division below truncates to 0 and the item
  // finds no capacity room.
  tl_float32 unit = FLT_MAX;
  if (row) {
    switch (index) {
      case 0: unit = row.F32(12, FLT_MAX); break;
      case 1: unit = row.F32(32, FLT_MAX); break;
      default: unit = row.F32(8, FLT_MAX); break;
    }
  }
  // The room the capacity leaves, saturated to the 32-bit range (a tiny unit under a large
  // capacity would overflow it).
  tl_int64 capacityRoom = 9999;
  if (unit > 0.0f) {
    // Whole units only: a capacity of 50 with 47.5 carried and a unit of 0.8 leaves room for 3. A
    // unit of zero or less skips this and keeps the flat 9999.
    const double room = (static_cast<double>(links.GetCarryCapacity()) - links.GetCarriedTotal()) / unit;
    capacityRoom = room >= 2147483647.0 ? 2147483647 : room <= -2147483648.0 ? -2147483647 - 1 : static_cast<tl_int64>(room);
  }
  const tl_int32 owned = links.GetOwnedQuantity(packedCategory, itemId);
  // For an item that doesn't stack, count + 1 passes the test below and can't be the smaller room
  // when capacity fails, so only capacity can refuse it. The 64-bit sums keep both cases from
  // overflowing.
  tl_int64 stackRoom = stackable ? static_cast<tl_int64>(limit) - owned : static_cast<tl_int64>(count) + 1;
  // Goods whose row has this bit set get no further room once one is owned.
  if (index == 4 && owned > 0 && row.Bit(0x45, 2, false)) stackRoom = 0;
  if (count <= stackRoom && count <= capacityRoom) return TakeRoom{0, count};
  // On a tie the capacity is reported. With a limit of 99, 97 owned and ample capacity, a count of
  // 5 gives status -2 and room 2.
  if (capacityRoom <= stackRoom) return TakeRoom{-1, static_cast<tl_int32>(capacityRoom)};
  return TakeRoom{-2, static_cast<tl_int32>(stackRoom)};
}

tl_int32 MapItemManImpl::PackedCategoryOf(tl_int32 category) {
  const tl_int32 index = CategoryIndex(category);
  return index >= 0 ? PackedCategory(index) : -1;
}

// Returns 0 on success, -4 without a row, and otherwise a negated error code. An unknown category
// has index -1 and so no row, which ends the call before PackedCategory could be given that index.
tl_int32 MapItemManImpl::AddToInventory(tl_int32 category, tl_int32 itemId, tl_int32 count, tl_int32 durability) {
  const tl_int32 index = CategoryIndex(category);
  if (!ItemRow(index, itemId)) return -4;
  tl_int32 error = 0;
  if (GetMapItemLinks().AddInventoryItem(PackedCategory(index), itemId, count, durability, error)) return 0;
  // A refused add without an error code still failed: the caller puts the line on the
  // ground rather than lose it.
  return error != 0 ? -error : -5;
}

void MapItemManImpl::AddLocalHeroPoint(tl_int32 amount) { GetMapItemLinks().AddHeroPoint(amount); }

}  // namespace NS_ZARN
