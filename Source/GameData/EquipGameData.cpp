/*
 * Keeps a player's worn equipment and inventory in step. A slot is stored twice, as an item id in
 * the assembly and as an entry index into the inventory, and outside loading SetSlot writes the
 * pair. Item rules read parameter rows to decide whether an item stacks, is used up, turns into
 * another item or fills a quick slot, and then change entries and slots together. The quick-item
 * list mirrors the goods slots, so a change of the entry in such a slot has to be followed by
 * SyncQuickSlotSelection.
 */
#include "Source/GameData/EquipGameData.h"

#include <algorithm>

#include "Source/GameData/GameDataLinks.h"
#include "Source/GameData/ItemRows.h"
#include "Source/Res/Param/Solo/SoloParamMan.h"

namespace NS_ZARN {

using namespace itemrows;

namespace {

// Accepted category of a slot: weapons 0..7, protectors 8..12, rings 13..14, goods 15..19.
tl_int32 SlotCategory(tl_int32 slot) {
  if (slot >= 0 && slot <= 7) return kItemWeapon;
  if (slot >= 8 && slot <= 12) return kItemProtector;
  if (slot == 13 || slot == 14) return kItemAccessory;
  if (slot >= 15 && slot <= 19) return kItemGoods;
  return kItemNone;
}

}  // namespace

// The local player gets the larger inventory and the gesture slots. Other players have no gesture
// object, so code that uses it tests for null. Slot indices start at -1, which means no inventory
// entry.
EquipGameData::EquipGameData(PlayerGameData* owner, bool isLocal)
    : m_inventory(isLocal ? 2048 : 32, isLocal ? 64 : 4),
      m_magicData(new EquipMagicData(this)),
      m_quickItems(this),
      m_gestureEquipData(isLocal ? new GestureEquipData() : nullptr),
      m_owner(owner),
      m_isLocal(isLocal) {
  for (tl_int32& i : m_inventoryId) i = -1;
}

EquipGameData::~EquipGameData() {
  m_gestureEquipData.reset();
  m_magicData.reset();
}

bool EquipGameData::Write(TLIO::TLOutputStream& stream) {
  tl_uint8 ids[4 * kSlots];
  // The order of the pieces is the saved format, and Read takes them in the same order. An absent
  // optional part writes nothing, so the data has to be read into a block that has the same parts.
  for (tl_int32 i = 0; i < kSlots; ++i) gamedata::PutI32(ids + 4 * i, m_inventoryId[i]);
  if (!gamedata::PutPiece(stream, ids, sizeof ids)) return false;
  gamedata::OutputTransfer transfer(stream);
  if (!ChrAsm::Serialize(m_assembly, transfer)) return false;
  if (!m_inventory.Write(stream)) return false;
  if (m_magicData && !m_magicData->Write(stream)) return false;
  if (!m_quickItems.Write(stream)) return false;
  return !m_gestureEquipData || m_gestureEquipData->Write(stream);
}

bool EquipGameData::Read(TLIO::TLInputStream& stream, tl_int32 version) {
  tl_uint8 ids[4 * kSlots];
  if (!gamedata::GetPiece(stream, ids, sizeof ids)) return false;
  const tl_int32 capacity = m_inventory.GetCapacity();
  for (tl_int32 i = 0; i < kSlots; ++i) {
    const tl_int32 index = gamedata::GetI32(ids + 4 * i);
    // An index outside the inventory becomes -1, so that a damaged save cannot make a slot point
    // past the entries.
    m_inventoryId[i] = index >= 0 && index < capacity ? index : -1;
  }
  gamedata::InputTransfer transfer(stream);
  if (!ChrAsm::Serialize(m_assembly, transfer)) return false;
  // Anything but 1 becomes 0, because slot numbers are worked out from these values: a right
  // selection of 5 would give slot 11, a protector.
  for (tl_int32& s : m_assembly.selections) s = s == 1 ? 1 : 0;
  if (!m_inventory.Read(stream, version)) return false;
  if (m_magicData && !m_magicData->Read(stream, version)) return false;
  if (!m_quickItems.Read(stream, version)) return false;
  return !m_gestureEquipData || m_gestureEquipData->Read(stream, version);
}

// ---- item rules

tl_int32 EquipGameData::AddItem(tl_int32 category, tl_int32 itemId, tl_int32 count, bool report, bool noAutoEquip) {
  // Answers the entry's index, or -1 with the reason in m_lastError. Only a fresh entry reaches
  // the achievement report and the automatic quick slot below; adding to a held stack returns
  // early.
  m_lastError = kErrorNone;
  DurabilityPair durability;
  tl_int32 index = -1;
  switch (category) {
    case kItemWeapon: {
      const WeaponParamRef w = WeaponRow(itemId);
      durability = {w.row ? w.row.U16(kWeaponNewDurability, 0) : 0, 0};
      // These two kinds, which ConsumeItem looks for in slots 4 to 7, stack on the entry already
      // held. Other weapons get a new entry each time, with its own durability.
      if (w.IsKind13() || w.IsKind14()) {
        const tl_int32 held = m_inventory.FindItemIndex(itemId, category);
        if (held >= 0) {
          bool overflow = false;
          m_inventory.AddQuantity(held, count, &overflow);
          if (overflow) {
            m_lastError = kErrorCannotTake;
            return -1;
          }
          return held;
        }
      }
      index = m_inventory.AddEntry(itemId, category, count, durability);
      break;
    }
    case kItemProtector: {
      const ProtectorParamRef p = ProtectorRow(itemId);
      durability = {p.row ? p.row.U16(kProtectorNewDurability, 0) : 0, 0};
      index = m_inventory.AddEntry(itemId, category, count, durability);
      break;
    }
    case kItemAccessory:
      index = m_inventory.AddEntry(itemId, category, count, {0, 0});
      break;
    case kItemGoods: {
      const tl_int32 held = m_inventory.FindItemIndex(itemId, category);
      if (held >= 0) {
        if (GoodsBit(GoodsRow(itemId), kGoodsFlags69, 2)) {
          m_lastError = kErrorCannotTake;
          return -1;
        }
        bool overflow = false;
        m_inventory.AddQuantity(held, count, &overflow);
        if (overflow) {
          m_lastError = kErrorCannotTake;
          return -1;
        }
        return held;
      }
      index = m_inventory.AddEntry(itemId, category, count, {0, 0});
      break;
    }
    default:
      m_lastError = kErrorNoRoom;
      return -1;
  }
  if (index < 0) {
    m_lastError = kErrorNoRoom;
    return -1;
  }
  if (report && ReportsAchievements()) {
    tl_int32 achievement = -1;
    if (category == kItemAccessory) {
      const EquipParamAccessoryRef a(itemId);
      achievement = a.row ? a.row.S16(kAccessoryAchievement, -1) : -1;
    } else if (category == kItemGoods) {
      const GoodsParamRef g = GoodsRow(itemId);
      achievement = g.row ? g.row.S16(kGoodsAchievement, -1) : -1;
    }
    if (achievement >= 0) GetGameDataLinks().ReportAchievement(achievement);
  }
  // Needs a free quick slot and both flag bits. The sync afterwards brings the new index into the
  // quick list.
  if (category == kItemGoods && !noAutoEquip) {
    const GoodsParamRef g = GoodsRow(itemId);
    const tl_int32 k = m_quickItems.FirstEmptyQuickSlot();
    if (k >= 0 && GoodsBit(g, kGoodsFlags68, 6) && GoodsBit(g, kGoodsFlags69, 0)) {
      SetSlot(kFirstQuickSlot + k, itemId, index, false);
      SyncQuickSlotSelection();
    }
  }
  return index;
}

bool EquipGameData::IsUnlimitedGoods(tl_int32 index) const {
  const InventoryEntry* e = m_inventory.GetEntry(index);
  if (!e || !e->enabled || e->category != kItemGoods) return false;
  return e->itemId == 1033 || (e->itemId >= 9995 && e->itemId <= 9999);
}

// Answers the quantity left; delta is negative to use up and positive to refill. An unlimited item
// answers 1 and a missing entry 0. Goods that may not be consumed, and goods 111 without
// allowSpecial, answer their unchanged quantity. At zero the entry is either turned into its
// linked goods or unequipped and removed.
tl_int32 EquipGameData::ConsumeItem(tl_int32 index, tl_int32 delta, bool force, bool keepEmpty, bool allowSpecial) {
  if (IsUnlimitedGoods(index)) return 1;
  InventoryEntry* e = m_inventory.GetEnabledEntry(index);
  if (!e) return 0;
  const tl_int32 category = e->category;
  const tl_int32 itemId = e->itemId;
  const GoodsParamRef g = category == kItemGoods ? GoodsRow(itemId) : GoodsParamRef();
  if (!force && category == kItemGoods && !GoodsBit(g, kGoodsFlags68, 7)) return e->quantity;
  if (category == kItemGoods && itemId == 111 && !allowSpecial) return e->quantity;
  const tl_int32 q = m_inventory.AddQuantity(index, delta);
  if (q > 0) return q;
  if (category == kItemGoods) {
    // Without this bit the goods leave the quick slot and are removed below. With it, the entry
    // can become the linked goods in place, keeping its index and slot, and the answer 1 tells
    // callers that it has not run out.
    if (!GoodsBit(g, kGoodsFlags70, 0)) {
      UnequipQuickSlotHolding(index);
    } else if (!keepEmpty && ReplaceEntryItem(-1, index, g.row.S32(kGoodsLinked, -1), false)) {
      return 1;
    }
  } else if (category == kItemWeapon) {
    const WeaponParamRef w = WeaponRow(itemId);
    const tl_int32 slot = FindEquipSlot(kItemWeapon, itemId, index);
    // Ammunition is taken out only of slots of its own kind: 4 and 6 for the first kind, 5 and 7
    // for the second. RemoveInventoryItem below searches again by index, whatever the slot.
    if (w.IsKind13()) {
      if (slot == 4 || slot == 6) UnequipSlot(slot);
    } else if (w.IsKind14()) {
      if (slot == 5 || slot == 7) UnequipSlot(slot);
    } else if (slot >= 0) {
      UnequipSlot(slot);
    }
  }
  RemoveInventoryItem(index, true);
  return q;
}

// A use asked for in the menu takes precedence over the index given. The request is spent even
// when skip is set or the entry has gone, so it cannot fire again on a later call. True means that
// the item ran out.
bool EquipGameData::ConsumeUsedItem(tl_int32 index, bool skip) {
  if (m_useRequestItemFromMenu == -1) {
    if (index == -1 || skip || !m_inventory.GetEnabledEntry(index)) return false;
    return ConsumeItem(index, -1, false, false, false) <= 0;
  }
  const tl_int32 request = m_useRequestItemFromMenu;
  bool ranOut = false;
  if (!skip && !IsUnlimitedGoods(request) && m_inventory.GetEnabledEntry(request)) {
    ranOut = ConsumeItem(request, -1, false, false, false) <= 0;
  }
  m_useRequestItemFromMenu = -1;
  return ranOut;
}

// The slot is changed before the entry goes, so that it does not keep an index that a later item
// could take over.
bool EquipGameData::RemoveInventoryItem(tl_int32 index, bool flag) {
  const tl_int32 slot = FindSlotOfInventoryIndex(index);
  if (slot >= 0 && m_inventory.GetEnabledEntry(index)) {
    UnequipSlot(slot);
    SyncQuickSlotSelection();
  }
  return m_inventory.RemoveEntry(index, flag);
}

// Changes the item inside the entry, so the index stays valid for a slot that holds it. A negative
// count means the new goods' maximum, and keepQuantity makes the count irrelevant. The slot is
// written again because it also stores the item id.
bool EquipGameData::ReplaceEntryItem(tl_int32 count, tl_int32 index, tl_int32 goodsId, bool keepQuantity) {
  InventoryEntry* e = m_inventory.GetEnabledEntry(index);
  if (!e || e->category != kItemGoods) return false;
  const GoodsParamRef g = GoodsRow(goodsId);
  if (count < 0) count = GoodsMax(g);
  e->itemId = goodsId;
  if (!keepQuantity) e->quantity = count;
  if (ReportsAchievements() && g.row) {
    const tl_int32 achievement = g.row.S16(kGoodsAchievement, -1);
    if (achievement >= 0) GetGameDataLinks().ReportAchievement(achievement);
  }
  const tl_int32 slot = FindSlotOfInventoryIndex(index);
  if (slot >= 0) SetSlot(slot, goodsId, index, false);
  return true;
}

bool EquipGameData::ReplaceGoods(tl_int32 oldGoodsId, tl_int32 newGoodsId, bool keepQuantity) {
  const tl_int32 index = m_inventory.FindItemIndex(oldGoodsId, kItemGoods);
  return index >= 0 && ReplaceEntryItem(-1, index, newGoodsId, keepQuantity);
}

bool EquipGameData::ConvertGoods() {
  const tl_int32 index = m_inventory.FindConvertibleGoodsIndex();
  if (index < 0) return false;
  // The row is fetched first because it holds the linked id and the entry is gone after the
  // removal. The whole entry is removed, but only one linked item is added.
  const GoodsParamRef g = GoodsRow(m_inventory.GetEntry(index)->itemId);
  if (!g.row) return false;
  const bool removed = RemoveInventoryItem(index, true);
  const bool added = AddItem(kItemGoods, g.row.S32(kGoodsLinked, -1), 1, true, false) >= 0;
  return removed && added;
}

// A negative n adds one to each refillable item; otherwise items are raised to n, capped by their
// maximum. With 3 of at most 10 held, n of -1 gives 4, n of 5 gives 5 and n of 20 gives 10; with 6
// held, n of 5 changes nothing. The answer is that of the last item tried, not of all of them.
bool EquipGameData::RefillWalk(tl_int32 n) {
  bool last = false;
  const tl_int32 tail = std::min(m_inventory.GetTailIndex(), m_inventory.GetCapacity() - 1);
  for (tl_int32 i = 0; i <= tail; ++i) {
    const InventoryEntry* e = m_inventory.GetEnabledEntry(i);
    if (!e || e->category != kItemGoods) continue;
    const GoodsParamRef g = GoodsRow(e->itemId);
    if (!g.row) continue;
    // Goods with this bit are swapped for their linked goods, which start with one charge when n
    // is negative, else with n up to their own maximum.
    if (g.row.Bit(kGoodsFlags69, 7, false)) {
      const tl_int32 full = g.row.S32(kGoodsLinked, -1);
      const tl_int32 charges = n < 0 ? 1 : std::min(n, GoodsMax(GoodsRow(full)));
      last = ReplaceEntryItem(charges, i, full, false);
    } else if (g.row.Bit(kGoodsFlags70, 0, false)) {
      const tl_int32 max = GoodsMax(g);
      const tl_int32 q = e->quantity;
      const tl_int32 target = n < 0 ? q + 1 : std::min(n, max);
      if (q >= max || q >= target) continue;
      // The difference is passed as a positive delta, so ConsumeItem adds here.
      last = ConsumeItem(i, target - q, false, false, false) > q;
    }
  }
  return last;
}

bool EquipGameData::RefillGoodsByOne() { return RefillWalk(-1); }
// Negative values are raised to 0, because RefillWalk would take them as a request to add one.
bool EquipGameData::RefillGoodsTo(tl_int32 n) { return RefillWalk(std::max(n, 0)); }

void EquipGameData::ChangeEntryItemId(tl_int32 index, tl_int32 newItemId) {
  InventoryEntry* e = m_inventory.GetEnabledEntry(index);
  if (!e) return;
  // Looks the slot up by the old id, so it has to run before the entry's id changes.
  const tl_int32 slot = FindEquipSlot(e->category, e->itemId, index);
  if (slot >= 0) SetSlot(slot, newItemId, index, false);
  e->itemId = newItemId;
  if (index < m_inventory.GetTailIndex() + 1) e->durability = GetItemMaxDurability(newItemId, e->category);
}

tl_int32 EquipGameData::SetItemCount(tl_int32 category, tl_int32 itemId, tl_int32 count, bool report) {
  tl_int32 index = FindInventoryIndex(itemId, category);
  if (index < 0) index = AddItem(category, itemId, count, report, false);
  const InventoryEntry* e = m_inventory.GetEntry(index);
  if (!e) return -1;
  // The entry is moved by the difference: 3 held and 10 wanted adds 7. The subtraction is done in
  // 64 bits so that it cannot overflow. The quantity is compared afterwards, since the inventory
  // may have stopped short of the count.
  m_inventory.AddQuantity(index, static_cast<tl_int32>(static_cast<tl_int64>(count) - e->quantity));
  return e->quantity == count ? index : -1;
}

void EquipGameData::RemoveItemsForNextCycle() {
  m_inventory.RemoveEventItems();
  static const struct {
    tl_int32 category;
    tl_int32 id;
  } kTaken[] = {{kItemAccessory, 138}, {kItemAccessory, 139}, {kItemGoods, 115}, {kItemGoods, 116}, {kItemGoods, 384}};
  for (const auto& item : kTaken) {
    // Each id is searched again until no entry is left, as several entries may hold it. A refused
    // removal ends the search for that id, since the same entry would be found again and again.
    for (tl_int32 index; (index = m_inventory.FindItemIndex(item.id, item.category)) >= 0;) {
      const tl_int32 slot = FindSlotOfInventoryIndex(index);
      if (slot >= 0) {
        UnequipSlot(slot);
        SyncQuickSlotSelection();
      }
      if (!m_inventory.RemoveEntry(index)) break;
    }
  }
}

// Slots go first, then every index up to the capacity, so default pieces that UnequipSlot adds are
// reached as well. The hair in slot 12 stays on, because UnequipSlot ignores that slot.
void EquipGameData::UnequipAndRemoveAll() {
  for (tl_int32 slot = 0; slot < kSlots; ++slot) UnequipSlot(slot);
  SyncQuickSlotSelection();
  for (tl_int32 index = 0; index < m_inventory.GetCapacity(); ++index) {
    const tl_int32 slot = FindSlotOfInventoryIndex(index);
    if (slot >= 0) {
      UnequipSlot(slot);
      SyncQuickSlotSelection();
    }
    m_inventory.RemoveEntry(index);
  }
}

// ---- slots

void EquipGameData::SetSlot(tl_int32 slot, tl_int32 itemId, tl_int32 index, bool force) {
  if (slot < 0 || slot >= kSlots) return;
  // An unchanged pair is skipped, which also leaves the arm style and the change mark alone; force
  // writes anyway.
  if (!force && m_assembly.equipIds[slot] == itemId && m_inventoryId[slot] == index) return;
  m_assembly.equipIds[slot] = itemId;
  if (slot <= 6) {
    // Changing a weapon in use ends two-handed holding. With a left selection of 1 the left slot
    // in use is 2, so a change to slot 0 keeps the style.
    if (slot == 2 * m_assembly.selections[ChrAsm::kLeft] || slot == 2 * m_assembly.selections[ChrAsm::kRight] + 1) {
      m_assembly.armStyle = ChrAsm::kOneHand;
    }
    // Compares with the old index, so it has to stand before the assignment below.
    m_slotChanged[slot] = index != m_inventoryId[slot];
  }
  m_inventoryId[slot] = index;
}

// Meant for slots 0 to 3 and 8 to 11; slots 4 to 7 would give a negative index into the naked
// parts. A default piece already held is reused, so several slots can share one bare-hand entry.
tl_int32 EquipGameData::FindOrAddDefault(tl_int32 slot) {
  if (slot <= 3) {
    const tl_int32 index = FindInventoryIndex(kBareHand, kItemWeapon);
    return index >= 0 ? index : AddItem(kItemWeapon, kBareHand, 1, true, false);
  }
  const tl_int32 part = kNakedParts[slot - 8];
  const tl_int32 index = FindInventoryIndex(part, kItemProtector);
  if (index >= 0) return index;
  if (slot == 11) return AddItem(kItemProtector, part, 1, true, false);
  const ProtectorParamRef p = ProtectorRow(part);
  const tl_int32 added = m_inventory.AddEntry(part, kItemProtector, 1, {p.row ? p.row.U16(kProtectorNewDurability, 0) : 0, 0});
  m_lastError = added < 0 ? kErrorNoRoom : kErrorNone;
  return added;
}

// Weapon hands and body pieces fall back to the bare hand or the naked part instead of going
// empty. Ammunition, rings and goods get -1, and slot 12 is ignored.
void EquipGameData::UnequipSlot(tl_int32 slot) {
  if (slot < 0 || slot >= kSlots || slot == 12) return;
  if (slot <= 3) {
    SetSlot(slot, kBareHand, FindOrAddDefault(slot), false);
  } else if (slot >= 8 && slot <= 11) {
    SetSlot(slot, kNakedParts[slot - 8], FindOrAddDefault(slot), false);
  } else {
    SetSlot(slot, -1, -1, false);
  }
}

void EquipGameData::UnequipQuickSlotHolding(tl_int32 index) {
  if (index == -1) return;
  const tl_int32 p = m_quickItems.FindQuickSlot(index);
  if (p < 0) return;
  UnequipSlot(kFirstQuickSlot + p);
  SyncQuickSlotSelection();
}

void EquipGameData::SyncQuickSlotSelection() {
  const tl_int32 s = m_quickItems.m_selected;
  // The position is taken from the old list, before it is rebuilt. A selected entry that is still
  // in the new list stays selected; otherwise whatever now sits at its old position is chosen.
  // With entry 40 selected at position 2 and entry 55 put there instead, 55 becomes selected. If
  // the position is empty, the choice goes on from it.
  const tl_int32 p = s == -1 ? -1 : m_quickItems.FindQuickSlot(s);
  for (tl_int32 k = 0; k < EquipItemData::kSlots; ++k) m_quickItems.m_quickList[k] = m_inventoryId[kFirstQuickSlot + k];
  if (s != -1 && m_quickItems.FindQuickSlot(s) >= 0) return;
  if (p != -1 && m_quickItems.m_quickList[p] != -1) {
    m_quickItems.m_selected = m_quickItems.m_quickList[p];
    return;
  }
  m_quickItems.SelectNextFrom(p);
}

tl_int32 EquipGameData::FirstSlotOf(tl_int32 category, tl_int32& last) {
  switch (category) {
    case kItemWeapon:
      last = 7;
      return 0;
    case kItemProtector:
      last = 12;
      return 8;
    case kItemAccessory:
      last = 14;
      return 13;
    case kItemGoods:
      last = 19;
      return 15;
    default:
      last = -2;
      return -1;
  }
}

tl_int32 EquipGameData::FindEquipSlot(tl_int32 category, tl_int32 itemId, tl_int32 index) const {
  if (category < 0 || itemId < 0) return -1;
  tl_int32 last = -2;
  for (tl_int32 slot = FirstSlotOf(category, last); slot >= 0 && slot <= last; ++slot) {
    // An index of -1 accepts any entry with this id; a real index also tells two entries of the
    // same weapon apart.
    if (m_assembly.equipIds[slot] == itemId && (index == -1 || m_inventoryId[slot] == index)) return slot;
  }
  return -1;
}

tl_int32 EquipGameData::FindSlotOfInventoryIndex(tl_int32 index) const {
  // Empty slots hold -1 themselves, so without this check a search for -1 would answer an empty
  // slot.
  if (index < 0) return -1;
  for (tl_int32 slot = 0; slot < kSlots; ++slot) {
    if (m_inventoryId[slot] == index) return slot;
  }
  return -1;
}

bool EquipGameData::IsSlotAtDefault(tl_int32 slot) const {
  const tl_int32 id = GetSlotItemId(slot);
  if (slot >= 0 && slot <= 7) return id == kBareHand;
  if (slot == 8 || slot == 12) return id == kNakedParts[0];
  if (slot >= 9 && slot <= 11) return id == kNakedParts[slot - 8];
  if (slot >= 13 && slot <= 19) return id == -1;
  return false;
}

tl_int32 EquipGameData::GetSelectedItemId() const {
  const InventoryEntry* e = m_inventory.GetEntry(m_useRequestItemFromMenu);
  if (!e) e = m_inventory.GetEntry(m_quickItems.m_selected);
  return e ? e->itemId : -1;
}

tl_int32 EquipGameData::GetEntryQuantity(tl_int32 index) const {
  const InventoryEntry* e = m_inventory.GetEntry(index);
  return e && e->enabled ? e->quantity : -1;
}

tl_int32 EquipGameData::GetItemCount(tl_int32 category, tl_int32 itemId) const {
  const InventoryEntry* e = m_inventory.GetEntry(FindInventoryIndex(itemId, category));
  return e ? e->quantity : 0;
}

tl_int32 EquipGameData::FindInventoryIndex(tl_int32 itemId, tl_int32 category) const {
  tl_int32 begin = m_inventory.GetEventPartSize();
  tl_int32 end = std::min(m_inventory.GetTailIndex() + 1, m_inventory.GetCapacity());
  // Event goods are kept in the front part of the inventory and everything else behind it, so only
  // one part is searched.
  if (itemrules::IsEventGoods(category, itemId)) {
    begin = 0;
    end = m_inventory.GetEventPartSize();
  }
  for (tl_int32 i = begin; i < end; ++i) {
    const InventoryEntry* e = m_inventory.GetEntry(i);
    if (e->category == category && e->itemId == itemId) return i;
  }
  return -1;
}

tl_int32 EquipGameData::GetEquippedAmmoQuantity(tl_int32 k) const {
  // k is 0 for the left hand and 1 for the right: 0 - 6 is the left arrow's pseudo slot and 1 - 6
  // the right arrow's. The bolt version does the same with 4.
  const tl_int32 slot = m_assembly.ResolveEquipSlot(k - 6);
  const InventoryEntry* e = m_inventory.GetEntry(GetSlotInventoryIndex(slot));
  return e ? e->quantity : -1;
}

tl_int32 EquipGameData::GetEquippedBoltQuantity(tl_int32 k) const {
  const tl_int32 slot = m_assembly.ResolveEquipSlot(k - 4);
  const InventoryEntry* e = m_inventory.GetEntry(GetSlotInventoryIndex(slot));
  return e ? e->quantity : -1;
}

// ---- weights and durability

tl_float32 EquipGameData::GetItemWeight(tl_int32 category, tl_int32 itemId) {
  switch (category) {
    case kItemWeapon: {
      const WeaponParamRef w = WeaponRow(itemId);
      return w.row ? w.row.F32(kWeaponWeight, 0.0f) : 0.0f;
    }
    case kItemProtector: {
      const ProtectorParamRef p = ProtectorRow(itemId);
      return p.row ? p.row.F32(kProtectorWeight, 0.0f) : 0.0f;
    }
    case kItemAccessory: {
      const EquipParamAccessoryRef a(itemId);
      return a.row ? a.row.F32(kAccessoryWeight, 0.0f) : 0.0f;
    }
    case kItemGoods: {
      const GoodsParamRef g = GoodsRow(itemId);
      return g.row ? g.row.F32(kGoodsWeight, 0.0f) : 0.0f;
    }
    default:
      return 0.0f;
  }
}

tl_float32 EquipGameData::GetEquipWeight() const {
  tl_float32 sum = 0.0f;
  // Ammunition, rings and goods do not count towards the worn weight.
  static const tl_int32 kWeighed[] = {0, 1, 2, 3, 8, 9, 10, 11, 12};
  for (tl_int32 slot : kWeighed) {
    const InventoryEntry* e = m_inventory.GetEntry(m_inventoryId[slot]);
    if (!e) continue;
    const tl_float32 w = GetItemWeight(e->category, e->itemId);
    if (e->category == kItemWeapon || e->category == kItemGoods) {
      sum += w * static_cast<tl_float32>(e->quantity);
    } else if (e->category == kItemProtector || e->category == kItemAccessory) {
      sum += w;
    }
  }
  return sum;
}

tl_float32 EquipGameData::SumInventoryItemValues() const {
  tl_float32 sum = 0.0f;
  const tl_int32 tail = std::min(m_inventory.GetTailIndex(), m_inventory.GetCapacity() - 1);
  for (tl_int32 i = 0; i <= tail; ++i) {
    const InventoryEntry* e = m_inventory.GetEntry(i);
    if (!e->enabled) continue;
    const tl_float32 v = GetItemWeight(e->category, e->itemId) * static_cast<tl_float32>(e->quantity);
    if (v > 0.0f) sum += v;
  }
  return sum;
}

tl_float32 EquipGameData::GetEntryWeight(tl_int32 index) const {
  const InventoryEntry* e = m_inventory.GetEntry(index);
  if (!e || !e->enabled) return -1.0f;
  return GetItemWeight(e->category, e->itemId) * static_cast<tl_float32>(e->quantity);
}

tl_int32 EquipGameData::GetSlotItemDurability(tl_int32 slot) const {
  const tl_int32 index = GetSlotInventoryIndex(slot);
  if (index < 0 || index >= m_inventory.GetTailIndex() + 1) return 0;
  const InventoryEntry* e = m_inventory.GetEntry(index);
  return e ? e->durability : 0;
}

tl_int32 EquipGameData::GetSlotDurabilityState(tl_int32 slot) const {
  const tl_int32 current = slot == 12 ? 0 : GetSlotItemDurability(slot);
  const tl_int32 max = GetItemMaxDurability(GetSlotItemId(slot), SlotCategory(slot));
  // Also keeps the line below from dividing by zero. Of a maximum of 300, 100 left gives 0, 60
  // left gives 1 and nothing left gives 2.
  if (max <= 0) return 0;
  const tl_float32 r = static_cast<tl_float32>(current) / static_cast<tl_float32>(max);
  if (r > 0.3f) return 0;
  return r > 0.0f ? 1 : 2;
}

bool EquipGameData::WearProtectors(tl_int32 wear, tl_int32 threshold) {
  bool ok = true;
  for (tl_int32 slot = 8; slot <= 11; ++slot) {
    if (GetSlotItemId(slot) == -1 || m_inventoryId[slot] == -1 || IsSlotAtDefault(slot)) continue;
    // AddWear stands before ok in the expression, so a failure on one piece does not stop the
    // others from wearing. Default pieces are passed over and do not count as failures.
    ok = m_inventory.AddWear(m_inventoryId[slot], wear, threshold) && ok;
  }
  return ok;
}

bool EquipGameData::WearWeaponSlot(tl_int32 slot, tl_int32 wear, tl_int32 threshold) {
  if (slot < 0 || slot > 7 || GetSlotItemId(slot) == -1 || m_inventoryId[slot] == -1) return false;
  if (IsSlotAtDefault(slot)) return true;
  return m_inventory.AddWear(m_inventoryId[slot], wear, threshold);
}

bool EquipGameData::ChangeDurability(tl_int32 slot, tl_int32 delta, tl_int32 max) {
  const tl_int32 current = slot == 12 ? 0 : GetSlotItemDurability(slot);
  // The sum is made in 64 bits so that it cannot overflow, and the upper bound is kept at 0 or
  // more because std::clamp needs its bounds in order. 50 with a delta of -80 gives 0; 50 with 500
  // and a maximum of 300 gives 300.
  const tl_int64 value = std::clamp<tl_int64>(static_cast<tl_int64>(current) + delta, 0, std::max(max, 0));
  return m_inventory.SetDurability(m_inventoryId[slot], static_cast<tl_int32>(value));
}

bool EquipGameData::AddProtectorDurability(tl_int32 delta) {
  bool ok = true;
  for (tl_int32 slot = 8; slot <= 12; ++slot) {
    if (GetSlotItemId(slot) == -1 || m_inventoryId[slot] == -1 || IsSlotAtDefault(slot)) continue;
    ok = ChangeDurability(slot, delta, GetItemMaxDurability(GetSlotItemId(slot), kItemProtector)) && ok;
  }
  return ok;
}

bool EquipGameData::AddWeaponDurability(tl_int32 slot, tl_int32 delta) {
  if (slot < 0 || slot > 7 || GetSlotItemId(slot) == -1 || m_inventoryId[slot] == -1 || IsSlotAtDefault(slot)) {
    return false;
  }
  return ChangeDurability(slot, delta, GetItemMaxDurability(GetSlotItemId(slot), kItemWeapon));
}

// ---- other

tl_int32 EquipGameData::GetDiscardState(tl_int32 index) const {
  const InventoryEntry* e = m_inventory.GetEntry(index);
  if (!e || !e->enabled) return -1;
  if (e->category == kItemGoods) {
    // The flag is tested before the quick slots, so goods without it answer 2 even while they sit
    // in one. Otherwise 1 means that a slot holds the entry and 0 that none does.
    if (!GoodsBit(GoodsRow(e->itemId), kGoodsFlags69, 3)) return 2;
    return m_quickItems.FindQuickSlot(index) >= 0 ? 1 : 0;
  }
  return FindSlotOfInventoryIndex(index) >= 0 ? 1 : 0;
}

tl_uint16 EquipGameData::PackEquipSelection16() const {
  const tl_int32* s = m_assembly.selections;
  // Arm style fills the low byte and each selection takes one bit from 9 to 14; bits 8 and 15 stay
  // 0. One-handed with only the right weapon selection at 1 gives 0x0401.
  tl_uint32 v = static_cast<tl_uint32>(m_assembly.armStyle) & 0xFF;
  v |= (static_cast<tl_uint32>(s[ChrAsm::kLeft]) & 1) << 9;
  v |= (static_cast<tl_uint32>(s[ChrAsm::kRight]) & 1) << 10;
  v |= (static_cast<tl_uint32>(s[ChrAsm::kLeftArrow]) & 1) << 11;
  v |= (static_cast<tl_uint32>(s[ChrAsm::kRightArrow]) & 1) << 12;
  v |= (static_cast<tl_uint32>(s[ChrAsm::kLeftBolt]) & 1) << 13;
  v |= (static_cast<tl_uint32>(s[ChrAsm::kRightBolt]) & 1) << 14;
  return static_cast<tl_uint16>(v);
}

// Inverse of PackEquipSelection16. It writes the assembly directly, so no slot is marked as
// changed.
void EquipGameData::UnpackEquipSelection16(tl_uint16 v) {
  m_assembly.armStyle = static_cast<tl_int16>(v) & 0xFF;
  tl_int32* s = m_assembly.selections;
  s[ChrAsm::kLeft] = (v >> 9) & 1;
  s[ChrAsm::kRight] = (v >> 10) & 1;
  s[ChrAsm::kLeftArrow] = (v >> 11) & 1;
  s[ChrAsm::kRightArrow] = (v >> 12) & 1;
  s[ChrAsm::kLeftBolt] = (v >> 13) & 1;
  s[ChrAsm::kRightBolt] = (v >> 14) & 1;
}

tl_uint32 EquipGameData::PackEquipSelection32() const {
  const tl_int32* s = m_assembly.selections;
  // The bit order differs from the 16-bit form: bolts at 26 and 27, then arrows, and weapons at
  // the top. The state that gives 0x0401 there gives 0x80000001 here, so the two forms cannot be
  // mixed.
  tl_uint32 v = static_cast<tl_uint32>(m_assembly.armStyle) & 0xFF;
  v |= (static_cast<tl_uint32>(s[ChrAsm::kLeftBolt]) & 1) << 26;
  v |= (static_cast<tl_uint32>(s[ChrAsm::kRightBolt]) & 1) << 27;
  v |= (static_cast<tl_uint32>(s[ChrAsm::kLeftArrow]) & 1) << 28;
  v |= (static_cast<tl_uint32>(s[ChrAsm::kRightArrow]) & 1) << 29;
  v |= (static_cast<tl_uint32>(s[ChrAsm::kLeft]) & 1) << 30;
  v |= (static_cast<tl_uint32>(s[ChrAsm::kRight]) & 1) << 31;
  return v;
}

bool EquipGameData::TakeSlotChanged() {
  bool any = false;
  for (bool& c : m_slotChanged) {
    any = any || c;
  }
  return any;
}

void EquipGameData::ClearSlotChanged() {
  for (bool& c : m_slotChanged) c = false;
}

}  // namespace NS_ZARN
