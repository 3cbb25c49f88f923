/*
 * Keeps an item table in one array addressed by fixed indices: a leading part takes only goods of
 * type 1, the rest takes everything else. Adding fills the first free entry of the right part and
 * removing frees it in place, so indices held elsewhere stay valid, and a tail index bounds most
 * scans. Menu order lives apart from the index, in a display value built from a parameter sort key
 * and the index. The leading part and its counter are reached through pointers, which lets it be
 * swapped for a scratch array and back.
 */
#include "Source/GameData/EquipInventoryData.h"

#include <algorithm>

#include "Source/Res/Param/ParamTable.h"
#include "Source/GameData/ItemRows.h"
#include "Source/Res/Param/Solo/SoloParamMan.h"

namespace NS_ZARN {

using namespace itemrows;

namespace {

using gamedata::GetI32;
using gamedata::PutI32;

// The current sort id of the first row of a table whose old sort id is `old`; none: false.
bool FindCurrentSortId(tl_int32 slot, tl_uint32 oldAt, tl_uint32 currentAt, tl_int32 old, tl_int32& current) {
  // The first matching row wins, so rows that share an old sort id all yield the current id of the
  // earliest one. With no parameter manager or table the result is false, which the caller turns
  // into sort key 0.
  SoloParamMan* man = SoloParamMan::GetInstance();
  const ParamResCap* table = man ? man->GetSlotTable(slot) : nullptr;
  if (!table) return false;
  const tl_int32 n = table->GetRowCount();
  for (tl_int32 i = 0; i < n; ++i) {
    const SoloRow row = SoloRowAt(table, i);
    if (row && row.S16(oldAt, -1) == old && row.Holds(oldAt, 2)) {
      current = row.S32(currentAt, 0);
      return true;
    }
  }
  return false;
}

}  // namespace

// Fixed save layout: four words at 0 to 15, the enabled byte at 16, three zero bytes that keep the
// next word at 20, then the two durability words up to byte 27. Load must use the same offsets.
void InventoryEntry::Store(tl_uint8* out) const {
  PutI32(out + 0, category);
  PutI32(out + 4, itemId);
  PutI32(out + 8, quantity);
  PutI32(out + 12, displayIndex);
  out[16] = enabled;
  out[17] = out[18] = out[19] = 0;
  PutI32(out + 20, durability);
  PutI32(out + 24, accumulatedDurability);
}

void InventoryEntry::Load(const tl_uint8* in) {
  category = GetI32(in + 0);
  itemId = GetI32(in + 4);
  quantity = GetI32(in + 8);
  displayIndex = GetI32(in + 12);
  enabled = in[16];
  durability = GetI32(in + 20);
  accumulatedDurability = GetI32(in + 24);
}

namespace itemrules {

// Weapons and protectors combine the row's sort id with the last two digits of the item id, so
// variants of one row stay together in order: sort id 30 and item 900105 give 30 * 100 + 5 = 3005.
// Accessories and goods use the row's sort id as it is. A missing row or a key of -1 gives 0.
tl_int32 SortKey(tl_int32 category, tl_int32 itemId) {
  tl_int32 key = 0;
  if (category == kItemWeapon || category == kItemProtector) {
    EquipParamRef* ref;
    WeaponParamRef w;
    ProtectorParamRef p;
    if (category == kItemWeapon) {
      w.Set(itemId);
      ref = &w;
    } else {
      p.Set(itemId);
      ref = &p;
    }
    const tl_int32 k = ref->row ? ref->row.S32(category == kItemWeapon ? kWeaponSortId : kProtectorSortId, -1) : -1;
    key = k >= 0 ? k * 100 + (itemId - itemId / 100 * 100) : 0;
  } else if (category == kItemAccessory) {
    const EquipParamAccessoryRef a(itemId);
    key = a.row ? a.row.S32(kAccessorySortId, 0) : 0;
  } else if (category == kItemGoods) {
    const GoodsParamRef g = GoodsRow(itemId);
    key = g.row ? g.row.S32(kGoodsSortId, 0) : 0;
  }
  return key == -1 ? 0 : key;
}

tl_int32 MaxCount(tl_int32 category, tl_int32 itemId) {
  switch (category) {
    case kItemWeapon:
      return IsArrowOrBolt(itemId) ? 999 : 1;
    case kItemProtector:
    case kItemAccessory:
      return 1;
    case kItemGoods:
      return GoodsMax(GoodsRow(itemId));
    // Unknown categories, and so freed entries too, get 99.
    default:
      return 99;
  }
}

// Decides which part of the table an item belongs to. Goods without a parameter row count as
// ordinary and go to the general part.
bool IsEventGoods(tl_int32 category, tl_int32 itemId) {
  if (category != kItemGoods) return false;
  const GoodsParamRef g = GoodsRow(itemId);
  return g.row && g.row.U8(kGoodsType, 0) == 1;
}

bool Stacks(tl_int32 category, tl_int32 itemId) {
  return category == kItemGoods || (category == kItemWeapon && IsArrowOrBolt(itemId));
}

}  // namespace itemrules

// Yields 0 both for a missing row and for categories that have no durability.
tl_int32 GetItemMaxDurability(tl_int32 itemId, tl_int32 category) {
  if (category == kItemWeapon) {
    WeaponParamRef w;
    w.Set(itemId);
    return w.row ? w.row.U16(kWeaponMaxDurability, 0) : 0;
  }
  if (category == kItemProtector) {
    ProtectorParamRef p;
    p.Set(itemId);
    return p.row ? p.row.U16(kProtectorMaxDurability, 0) : 0;
  }
  return 0;
}

// The upper limit of 4096 matches the 12 low bits of a display value, which hold indices 0 to
// 4095. Members are initialised in declaration order, so m_capacity and m_eventPartSize must be
// declared before the arrays sized from them. The part pointers refer to this object's own
// storage: resizing m_entries would leave them dangling.
EquipInventoryData::EquipInventoryData(tl_int32 capacity, tl_int32 eventPartSize)
    : m_capacity(std::clamp(capacity, 1, 4096)),
      m_entries(static_cast<size_t>(m_capacity)),
      m_eventPartSize(std::clamp(eventPartSize, 0, m_capacity)),
      m_eventStash(static_cast<size_t>(m_eventPartSize)),
      m_eventPart(m_entries.data()),
      m_generalPart(m_entries.data()),
      m_eventCountRef(&m_eventCount),
      m_generalCountRef(&m_generalCount) {}

// Both pointers take the absolute index, as m_generalPart also starts at entry 0. With an event
// part of 64, index 70 is m_entries[70], while index 10 is in either m_entries or the stash.
InventoryEntry* EquipInventoryData::Slot(tl_int32 index) const {
  if (index < 0 || index >= m_capacity) return nullptr;
  return index < m_eventPartSize ? &m_eventPart[index] : &m_generalPart[index];
}

// Works on m_entries and m_eventCount directly, not through the part pointers, so event items that
// are hidden at the time are still saved. The table is always kSavedEntries long, padded with free
// entries when the capacity is smaller.
bool EquipInventoryData::Write(TLIO::TLOutputStream& stream) {
  using gamedata::PutWord;
  if (!PutWord(stream, m_generalCount) || !PutWord(stream, m_eventCount) || !PutWord(stream, kSavedEntries)) return false;
  std::vector<tl_uint8> bytes(static_cast<size_t>(kSavedEntries) * InventoryEntry::kSavedSize);
  const InventoryEntry freeEntry;
  for (tl_int32 i = 0; i < kSavedEntries; ++i) {
    const InventoryEntry& e = i < m_capacity ? m_entries[static_cast<size_t>(i)] : freeEntry;
    e.Store(bytes.data() + static_cast<size_t>(i) * InventoryEntry::kSavedSize);
  }
  if (!gamedata::PutPiece(stream, bytes.data(), static_cast<tl_uint32>(bytes.size()))) return false;
  return PutWord(stream, m_tailIndex);
}

bool EquipInventoryData::Read(TLIO::TLInputStream& stream, tl_int32 version) {
  using gamedata::GetWord;
  tl_int32 general = 0;
  tl_int32 event = 0;
  tl_int32 capacityWord = 0;
  if (!GetWord(stream, general)) return false;
  // Values are stored as they arrive, so a false return further down can leave the object partly
  // loaded.
  m_generalCount = general;
  if (!GetWord(stream, event)) return false;
  m_eventCount = event;
  if (!GetWord(stream, capacityWord)) return false;  // the table keeps its own capacity
  std::vector<tl_uint8> bytes(static_cast<size_t>(kSavedEntries) * InventoryEntry::kSavedSize);
  if (!gamedata::GetPiece(stream, bytes.data(), static_cast<tl_uint32>(bytes.size()))) return false;
  const tl_int32 kept = std::min(m_capacity, kSavedEntries);
  for (tl_int32 i = 0; i < kept; ++i) m_entries[static_cast<size_t>(i)].Load(bytes.data() + static_cast<size_t>(i) * InventoryEntry::kSavedSize);
  tl_int32 tail = 0;
  if (!GetWord(stream, tail)) return false;
  // Keeps later scans inside the table; -1 stands for an empty one.
  m_tailIndex = std::clamp(tail, -1, m_capacity - 1);
  // Older saves built the upper bits from the old sort ids. A weapon with key 1205 splits into old
  // id 12 and remainder 5; if the row now has sort id 340, the new key is 34005. The low 12 bits
  // are kept, and an id that is no longer found becomes key 0.
  if (version < 56) {
    for (tl_int32 i = 0; i <= m_tailIndex; ++i) {
      InventoryEntry& e = m_entries[static_cast<size_t>(i)];
      const tl_int32 d = e.displayIndex;
      if (d < 0) continue;
      const tl_int32 k = d >> 12;
      tl_int32 nk = -1;
      if (e.category == kItemWeapon || e.category == kItemProtector) {
        const bool weapon = e.category == kItemWeapon;
        tl_int32 current = 0;
        nk = FindCurrentSortId(weapon ? kSoloEquipParamWeapon : kSoloEquipParamProtector,
                               weapon ? kWeaponOldSortId : kProtectorOldSortId, weapon ? kWeaponSortId : kProtectorSortId,
                               k / 100, current)
                 ? k % 100 + current * 100
                 : 0;
      } else if (e.category == kItemAccessory || e.category == kItemGoods) {
        // Accessory and goods keys carry over unchanged.
        nk = k;
      }
      e.displayIndex = static_cast<tl_int32>((static_cast<tl_uint32>(std::max(nk, 0)) << 12) | (static_cast<tl_uint32>(d) & 0xFFFu));
    }
  }
  return true;
}

// Always takes a new entry and never merges with an existing stack, so callers must look for one
// first. Returns -1 when the item's own part is full; neither part spills into the other.
tl_int32 EquipInventoryData::AddEntry(tl_int32 itemId, tl_int32 category, tl_int32 quantity, DurabilityPair durability) {
  tl_int32 begin = m_eventPartSize;
  tl_int32 end = m_capacity;
  if (itemrules::IsEventGoods(category, itemId)) {
    begin = 0;
    end = m_eventPartSize;
  }
  tl_int32 index = -1;
  for (tl_int32 i = begin; i < end; ++i) {
    if (!Slot(i)->enabled) {
      index = i;
      break;
    }
  }
  if (index < 0) return -1;
  if (index > m_tailIndex) m_tailIndex = index;
  InventoryEntry& e = *Slot(index);
  e.category = category;
  e.itemId = itemId;
  e.quantity = quantity;
  e.durability = durability.durability;
  e.accumulatedDurability = durability.accumulated;
  e.enabled = 1;
  // The key sits above bit 12 and the index below it, so equal keys still give distinct values
  // ordered by index: key 3005 at index 7 gives 3005 * 4096 + 7 = 12308487.
  e.displayIndex = static_cast<tl_int32>((static_cast<tl_uint32>(itemrules::SortKey(category, itemId)) << 12) |
                                         static_cast<tl_uint32>(index));
  // Goes through the references so that the stash counter is used while event items are hidden.
  ++*(index < m_eventPartSize ? m_eventCountRef : m_generalCountRef);
  m_lastAddedIndex = index;
  return index;
}

bool EquipInventoryData::RemoveEntry(tl_int32 index, bool flag) {
  (void)flag;
  InventoryEntry* e = Slot(index);
  if (!e || !e->enabled) return false;
  // Category and id are reset as well as the enabled byte, because CountItem and
  // CollectGoodsOfType5 compare these without testing enabled.
  e->category = kItemNone;
  e->itemId = -1;
  e->quantity = 0;
  e->enabled = 0;
  --*(index < m_eventPartSize ? m_eventCountRef : m_generalCountRef);
  // The tail moves down by a single step and is not searched for the next used entry. Entries at
  // or below it may therefore be free.
  if (index == m_tailIndex) --m_tailIndex;
  return true;
}

tl_int32 EquipInventoryData::GetMaxCount(tl_int32 index) const {
  const InventoryEntry* e = Slot(index);
  return e ? itemrules::MaxCount(e->category, e->itemId) : 99;
}

// With a maximum of 99, 95 plus 10 is stored as 99 and reported as overflow. There is no stop at
// zero and an emptied entry stays enabled, so removing it is up to the caller.
tl_int32 EquipInventoryData::AddQuantity(tl_int32 index, tl_int32 delta, bool* overflow) {
  InventoryEntry* e = Slot(index);
  if (overflow) *overflow = false;
  if (!e) return 0;
  const tl_int32 max = GetMaxCount(index);
  // Summed in 64 bits so that a large delta cannot wrap before the limits are applied.
  tl_int64 q = static_cast<tl_int64>(e->quantity) + delta;
  // Only an addition stops at the maximum: a decrease of an entry above it (from a bad
  // save) keeps the rest.
  if (q > max && delta > 0) {
    if (overflow) *overflow = true;
    q = max;
  }
  if (q < INT32_MIN) q = INT32_MIN;
  e->quantity = static_cast<tl_int32>(q);
  return e->quantity;
}

tl_int32 EquipInventoryData::SetQuantity(tl_int32 index, tl_int32 value) {
  const InventoryEntry* e = Slot(index);
  if (!e) return 0;
  // Follows the rule of AddQuantity: with a maximum of 99 and 120 held, setting 110 is a decrease
  // and stays 110, while setting 130 is an increase and ends at 99.
  return AddQuantity(index, static_cast<tl_int32>(static_cast<tl_int64>(value) - e->quantity));
}

bool EquipInventoryData::IsFreeEntry(tl_int32 index) const {
  const InventoryEntry* e = Slot(index);
  return e && !e->enabled;
}

// Also returns free entries; GetEnabledEntry filters them out. A pointer to an event entry refers
// to whichever array was active at the time of the call.
InventoryEntry* EquipInventoryData::GetEntry(tl_int32 index) { return Slot(index); }
const InventoryEntry* EquipInventoryData::GetEntry(tl_int32 index) const { return Slot(index); }

InventoryEntry* EquipInventoryData::GetEnabledEntry(tl_int32 index) {
  InventoryEntry* e = Slot(index);
  return e && e->enabled ? e : nullptr;
}

bool EquipInventoryData::SetDisplayIndex(tl_int32 index, tl_int32 value) {
  // Bounded by the tail, not the capacity, as are SetDurability and AddWear; free entries below
  // the tail are accepted.
  if (index < 0 || index >= m_tailIndex + 1) return false;
  InventoryEntry* e = Slot(index);
  if (!e) return false;
  e->displayIndex = value;
  return true;
}

bool EquipInventoryData::SetDurability(tl_int32 index, tl_int32 value) {
  if (index < 0 || index >= m_tailIndex + 1) return false;
  InventoryEntry* e = Slot(index);
  if (!e) return false;
  e->durability = value;
  return true;
}

// Wear gathers until it reaches the threshold, then costs one point of durability and the
// remainder carries over: 80 gathered plus 30 against a threshold of 100 takes one point and
// leaves 10. One call takes at most one point. True means that the entry exists, not that
// durability fell.
bool EquipInventoryData::AddWear(tl_int32 index, tl_int32 wear, tl_int32 threshold) {
  if (index < 0 || index >= m_tailIndex + 1) return false;
  InventoryEntry* e = Slot(index);
  if (!e) return false;
  tl_int64 acc = static_cast<tl_int64>(e->accumulatedDurability) + wear;
  if (threshold - acc <= 0) {
    e->durability = std::max(e->durability - 1, 0);
    acc -= threshold;
  }
  e->accumulatedDurability = static_cast<tl_int32>(std::clamp<tl_int64>(acc, INT32_MIN, INT32_MAX));
  return true;
}

tl_int32 EquipInventoryData::FindItemIndex(tl_int32 itemId, tl_int32 category) const {
  tl_int32 begin = m_eventPartSize;
  tl_int32 end = std::min(m_tailIndex + 1, m_capacity);
  if (itemrules::IsEventGoods(category, itemId)) {
    begin = 0;
    end = m_eventPartSize;
  }
  for (tl_int32 i = begin; i < end; ++i) {
    const InventoryEntry* e = Slot(i);
    if (e->enabled && e->category == category && e->itemId == itemId) return i;
  }
  return -1;
}

// Stackable items return the quantity of the first matching entry; others count one per entry.
tl_int32 EquipInventoryData::CountItem(tl_int32 category, tl_int32 itemId) const {
  const bool stacks = itemrules::Stacks(category, itemId);
  tl_int32 count = 0;
  for (tl_int32 i = 0; i <= m_tailIndex && i < m_capacity; ++i) {
    const InventoryEntry* e = Slot(i);
    if (e->category != category || e->itemId != itemId) continue;
    if (stacks) return e->quantity;
    ++count;
  }
  return count;
}

bool EquipInventoryData::HasRoom() const {
  // A tail short of the end means untouched entries remain, which saves the scan. Otherwise only
  // gaps in the general part count, never those in the event part.
  if (m_capacity != m_tailIndex + 1) return true;
  for (tl_int32 i = m_eventPartSize; i < m_capacity; ++i) {
    if (!Slot(i)->enabled) return true;
  }
  return false;
}

// Searches the general part only and returns the lowest index whose goods row has bit 6 of
// kGoodsFlags69 set.
tl_int32 EquipInventoryData::FindConvertibleGoodsIndex() const {
  for (tl_int32 i = m_eventPartSize; i <= m_tailIndex && i < m_capacity; ++i) {
    const InventoryEntry* e = Slot(i);
    if (!e->enabled || e->category != kItemGoods) continue;
    const GoodsParamRef g = GoodsRow(e->itemId);
    if (g.row && g.row.Bit(kGoodsFlags69, 6, false)) return i;
  }
  return -1;
}

tl_int32 EquipInventoryData::FindConvertibleGoodsId() const {
  const tl_int32 i = FindConvertibleGoodsIndex();
  return i >= 0 ? Slot(i)->itemId : -1;
}

bool EquipInventoryData::HasRefillableGoods() const {
  for (tl_int32 i = m_eventPartSize; i <= m_tailIndex && i < m_capacity; ++i) {
    const InventoryEntry* e = Slot(i);
    if (!e->enabled || e->category != kItemGoods) continue;
    const GoodsParamRef g = GoodsRow(e->itemId);
    if (!g.row) continue;
    // This flag is enough whatever the quantity, whereas the next one counts only while the stack
    // is below its maximum.
    if (g.row.Bit(kGoodsFlags69, 7, false)) return true;
    if (g.row.Bit(kGoodsFlags70, 0, false) && e->quantity < GoodsMax(g)) return true;
  }
  return false;
}

// Appends indices in ascending order without clearing the vector first.
void EquipInventoryData::CollectGoodsOfType5(std::vector<tl_int32>& out) const {
  for (tl_int32 i = m_eventPartSize; i <= m_tailIndex && i < m_capacity; ++i) {
    const InventoryEntry* e = Slot(i);
    if (e->category != kItemGoods) continue;
    const GoodsParamRef g = GoodsRow(e->itemId);
    if (g.row && g.row.U8(kGoodsType, 0) == 5) out.push_back(i);
  }
}

// Rebuilds the default order from the parameter tables, which discards any order set through
// MoveInDisplayOrder.
void EquipInventoryData::RecomputeDisplayIndices() {
  for (tl_int32 i = 0; i < m_capacity; ++i) {
    InventoryEntry* e = Slot(i);
    const tl_int32 key = e->category == kItemNone ? 0 : itemrules::SortKey(e->category, e->itemId);
    e->displayIndex = static_cast<tl_int32>((static_cast<tl_uint32>(key) << 12) | static_cast<tl_uint32>(i));
  }
}

void EquipInventoryData::MoveInDisplayOrder(tl_int32 from, tl_int32 to, const std::vector<tl_int32>& itemList,
                                            const std::vector<tl_int32>& positionList) {
  if (from == to) return;
  // Two lookups lead from a display position to an entry: positionList gives a place in itemList,
  // and that gives the inventory index. An invalid step yields null.
  auto entryAt = [&](tl_int32 p) -> InventoryEntry* {
    if (p < 0 || static_cast<size_t>(p) >= positionList.size()) return nullptr;
    const tl_int32 q = positionList[static_cast<size_t>(p)];
    if (q < 0 || static_cast<size_t>(q) >= itemList.size()) return nullptr;
    return Slot(itemList[static_cast<size_t>(q)]);
  };
  const tl_int32 lo = std::min(from, to);
  const tl_int32 hi = std::max(from, to);
  // The whole range is checked before anything is written, so a bad list leaves the order
  // untouched and the loops below can dereference freely.
  for (tl_int32 p = lo; p <= hi; ++p) {
    if (!entryAt(p)) return;
  }
  const tl_int32 saved = entryAt(from)->displayIndex;
  if (from > to) {
    for (tl_int32 p = from; p > to; --p) entryAt(p)->displayIndex = entryAt(p - 1)->displayIndex;
  } else {
    for (tl_int32 p = from; p < to; ++p) entryAt(p)->displayIndex = entryAt(p + 1)->displayIndex;
  }
  entryAt(to)->displayIndex = saved;
}

void EquipInventoryData::RemoveEventItems() {
  for (tl_int32 i = 0; i < m_eventPartSize; ++i) {
    const InventoryEntry* e = Slot(i);
    // Goods 2100 and 2608 are spared. Removing during the walk is fine because entries do not
    // shift.
    if (e->enabled && e->category == kItemGoods && e->itemId != 2100 && e->itemId != 2608) RemoveEntry(i);
  }
}

// Redirects the event part to an emptied stash; the real entries stay untouched in m_entries.
// Calling it again only empties the stash once more.
void EquipInventoryData::HideEventItems() {
  if (m_eventStash.empty()) return;
  m_eventPart = m_eventStash.data();
  m_eventCountRef = &m_stashCount;
  for (InventoryEntry& e : m_eventStash) {
    e.category = kItemNone;
    e.itemId = -1;
    e.quantity = 0;
    e.enabled = 0;
  }
  m_stashCount = 0;
}

// Nothing is merged back: event items gained while hidden stay behind in the stash, and the next
// hide wipes them.
void EquipInventoryData::RestoreEventItems() {
  m_eventPart = m_entries.data();
  m_eventCountRef = &m_eventCount;
}

}  // namespace NS_ZARN
