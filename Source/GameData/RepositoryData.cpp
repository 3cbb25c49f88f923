/*
 * Manages the item box, a fixed array of entries with a tail index that marks how far it has been
 * filled. An entry's key joins the category in the top four bits with the item id in the lower 28.
 * Stackable items gather in one entry, while others take an entry each. Deposit and Withdraw move
 * items between the box and the player's equipment, adding on the receiving side before taking
 * from the giving side, so a refused addition costs no item.
 */
#include "Source/GameData/RepositoryData.h"

#include <vector>

#include "Source/GameData/EquipGameData.h"
#include "Source/Res/Param/Solo/SoloParamMan.h"

namespace NS_ZARN {

using gamedata::GetI32;
using gamedata::PutI32;

void RepositoryEntry::Store(tl_uint8* out) const {
  // Bytes that no field covers, such as byte 11, are saved as 0.
  std::memset(out, 0, kSavedSize);
  PutI32(out + 0, key);
  PutI32(out + 4, displayIndex);
  // Low byte first: a quantity of 300 is stored as 2C 01.
  out[8] = static_cast<tl_uint8>(quantity);
  out[9] = static_cast<tl_uint8>(quantity >> 8);
  out[10] = flags;
  PutI32(out + 12, durability);
  PutI32(out + 16, accumulatedDurability);
}

void RepositoryEntry::Load(const tl_uint8* in) {
  key = GetI32(in + 0);
  displayIndex = GetI32(in + 4);
  quantity = static_cast<tl_uint16>(in[8] | (in[9] << 8));
  flags = in[10];
  durability = GetI32(in + 12);
  accumulatedDurability = GetI32(in + 16);
}

bool RepositoryData::Write(TLIO::TLOutputStream& stream) {
  std::vector<tl_uint8> bytes(static_cast<size_t>(kEntries) * RepositoryEntry::kSavedSize);
  for (tl_int32 i = 0; i < kEntries; ++i) m_entries[i].Store(bytes.data() + static_cast<size_t>(i) * RepositoryEntry::kSavedSize);
  return gamedata::PutPiece(stream, bytes.data(), static_cast<tl_uint32>(bytes.size())) &&
         gamedata::PutWord(stream, m_tailIndex);
}

bool RepositoryData::Read(TLIO::TLInputStream& stream, tl_int32 version) {
  (void)version;
  std::vector<tl_uint8> bytes(static_cast<size_t>(kEntries) * RepositoryEntry::kSavedSize);
  // The box stays as it was when the entry block cannot be read.
  if (!gamedata::GetPiece(stream, bytes.data(), static_cast<tl_uint32>(bytes.size()))) return false;
  for (tl_int32 i = 0; i < kEntries; ++i) m_entries[i].Load(bytes.data() + static_cast<size_t>(i) * RepositoryEntry::kSavedSize);
  tl_int32 tail = 0;
  if (!gamedata::GetWord(stream, tail)) return false;
  SetTailIndex(tail);
  return true;
}

void RepositoryData::Clear() {
  for (RepositoryEntry& e : m_entries) e = RepositoryEntry();
  m_tailIndex = 0;
}

tl_int32 RepositoryData::FindFreeEntry() const {
  for (tl_int32 i = 0; i < kEntries; ++i) {
    if (!m_entries[i].InUse()) return i;
  }
  return -1;
}

// While the tail is below the last index there is still an entry behind it, so the scan for gaps
// is needed only once the tail has reached the end.
bool RepositoryData::HasRoom() const { return m_tailIndex != kEntries - 1 || FindFreeEntry() >= 0; }

bool RepositoryData::ClearEntry(tl_int32 index) {
  if (index < 0 || index >= kEntries) return false;
  m_entries[index] = RepositoryEntry();
  // Steps back by one without looking for the previous filled entry. With entries 4 and 7 filled,
  // clearing 7 leaves the tail at 6, so the tail is an upper bound and may rest on an empty entry.
  if (index == m_tailIndex) --m_tailIndex;
  return true;
}

tl_int32 RepositoryData::GetStackLimit(tl_int32 index) const {
  if (index < 0 || index >= kEntries) return -1;
  const tl_int32 key = m_entries[index].key;
  if (key == -1) return -1;
  // Masks as unsigned because a category can use the sign bit.
  const tl_int32 category = static_cast<tl_int32>(static_cast<tl_uint32>(key) & 0xF0000000u);
  const tl_int32 id = key & 0x0FFFFFFF;
  switch (category) {
    case kItemWeapon: {
      WeaponParamRef w;
      w.Set(id);
      // This has to agree with IsStackable: the weapons it calls stackable are the ones with a
      // limit above 1.
      return w.IsKind13() || w.IsKind14() ? 999 : 1;
    }
    case kItemProtector:
    case kItemAccessory:
      return 1;
    case kItemGoods: {
      const GoodsParamRef g(id);
      const tl_int32 m = g.row ? g.row.S16(54, 0) : 0;
      // A missing row, or a limit of 0 or less in the row, falls back to 99.
      return m > 0 ? m : 99;
    }
    default:
      return -1;
  }
}

tl_int32 RepositoryData::AddQuantity(tl_int32 delta, tl_int32 index) {
  if (index < 0 || index >= kEntries) return -1;
  RepositoryEntry& e = m_entries[index];
  tl_uint16 q = static_cast<tl_uint16>(e.quantity + delta);
  // A limit of -1 becomes 65535 here, so an entry whose item has no known limit is not cut down.
  const tl_uint16 limit = static_cast<tl_uint16>(GetStackLimit(index));
  // Only an addition stops at the limit: taking some out of an entry above its limit
  // (from a bad save) leaves the rest where it was.
  if (q > limit && delta > 0) q = limit;
  e.quantity = q;
  // An entry that reaches 0 is freed at once. The caller then gets 0, which is distinct from the
  // -1 for a bad index.
  if (q == 0) ClearEntry(index);
  return q;
}

bool RepositoryData::IsStackable(tl_int32 category, tl_int32 id) {
  if (category == kItemGoods) return true;
  if (category != kItemWeapon) return false;
  WeaponParamRef w;
  w.Set(id);
  return w.IsKind13() || w.IsKind14();
}

tl_int32 RepositoryData::FindItemIndex(tl_int32 category, tl_int32 id) const {
  const tl_int32 key = category | id;
  for (tl_int32 i = 0; i <= SearchEnd(); ++i) {
    if (m_entries[i].key == key) return i;
  }
  return -1;
}

tl_int32 RepositoryData::CountItem(tl_int32 id, tl_int32 category) const {
  // A stackable item has its number in the quantity of one entry; other items are counted by
  // matching entries.
  if (IsStackable(category, id)) {
    const tl_int32 i = FindItemIndex(category, id);
    return i >= 0 ? m_entries[i].quantity : 0;
  }
  const tl_int32 key = category | id;
  tl_int32 n = 0;
  for (tl_int32 i = 0; i <= SearchEnd(); ++i) n += m_entries[i].key == key ? 1 : 0;
  return n;
}

tl_int32 RepositoryData::AddEntry(const RepositoryEntry& entry, tl_int32 count) {
  const tl_int32 category = static_cast<tl_int32>(static_cast<tl_uint32>(entry.key) & 0xF0000000u);
  const tl_int32 id = entry.key & 0x0FFFFFFF;
  if (IsStackable(category, id)) {
    const tl_int32 held = FindItemIndex(category, id);
    // Joining a held stack changes only its quantity; the display index and durability of the
    // passed entry are dropped. AddQuantity cuts the sum at the limit, so a caller that must not
    // lose items checks the room first, as Deposit does.
    if (held >= 0) return AddQuantity(count, held) < 0 ? -1 : held;
  }
  const tl_int32 index = FindFreeEntry();
  if (index < 0) return -1;
  m_entries[index] = entry;
  m_entries[index].flags |= 1;
  // The count argument decides the quantity, whatever the passed entry holds; Deposit passes 0
  // there.
  m_entries[index].quantity = static_cast<tl_uint16>(count);
  // Filling a gap below the tail leaves the tail alone.
  if (index > m_tailIndex) m_tailIndex = index;
  return index;
}

bool RepositoryData::Deposit(tl_int32 inventoryIndex, EquipGameData& equipment, tl_int32 count) {
  const InventoryEntry* item = equipment.GetInventory().GetEnabledEntry(inventoryIndex);
  if (!item) return false;
  RepositoryEntry image;
  image.key = item->category | item->itemId;
  image.displayIndex = item->displayIndex;
  image.quantity = 0;
  image.flags = 1;
  image.durability = item->durability;
  image.accumulatedDurability = item->accumulatedDurability;
  // Read before anything is consumed, as the item pointer refers to the inventory's own entry,
  // which ConsumeItem can change.
  const tl_int32 before = item->quantity;
  if (count < 1 || count > before) return false;
  // A stack never takes more than its limit: the whole count or nothing (a box stack
  // holding its limit, or more from a bad save, takes none).
  const tl_int32 stacked = IsStackable(item->category, item->itemId) ? FindItemIndex(item->category, item->itemId) : -1;
  // With 95 in the box and a limit of 99, a count of 4 passes and 5 is refused. The sum is 64-bit
  // so that a large count cannot overflow it.
  if (stacked >= 0 && static_cast<tl_int64>(m_entries[stacked].quantity) + count > GetStackLimit(stacked)) return false;
  if (count > 0xFFFF) return false;
  // AddEntry can raise the tail, so the old value is kept for undoing the deposit.
  const tl_int32 tail = m_tailIndex;
  const tl_int32 index = AddEntry(image, count);
  if (index < 0) return false;
  equipment.ConsumeItem(inventoryIndex, -count, true, true, true);
  const InventoryEntry* after = equipment.GetInventory().GetEntry(inventoryIndex);
  const tl_int32 left = after && after->enabled ? after->quantity : 0;
  // Success is judged by what really left the inventory: 10 before, 7 after and a count of 3
  // match. An entry that is gone or disabled counts as 0 left.
  if (before - left == count) return true;
  // The inventory kept the item (goods that are never used up): the box gives the count
  // back, so that nothing is made.
  if (left == before) {
    // An index equal to stacked means the count joined an existing stack, so only that count is
    // taken off again; otherwise the entry was new and is emptied. A stacked of -1 never matches,
    // since index is at least 0 here.
    if (index == stacked) {
      m_entries[index].quantity = static_cast<tl_uint16>(m_entries[index].quantity - count);
    } else {
      m_entries[index] = RepositoryEntry();
    }
    m_tailIndex = tail;
  }
  return false;
}

bool RepositoryData::Withdraw(EquipGameData& equipment, tl_int32 index, tl_int32 count) {
  if (index < 0 || index > m_tailIndex || index >= kEntries || m_entries[index].quantity < count) return false;
  const RepositoryEntry e = m_entries[index];
  const tl_int32 category = static_cast<tl_int32>(static_cast<tl_uint32>(e.key) & 0xF0000000u);
  const tl_int32 id = e.key & 0x0FFFFFFF;
  if (count < 1) return false;
  // The inventory's search takes the id before the category, the reverse of this class's
  // FindItemIndex.
  const tl_int32 carried = IsStackable(category, id) ? equipment.GetInventory().FindItemIndex(id, category) : -1;
  const bool held = carried >= 0;
  // The carried stack takes the whole count or nothing (it would clamp the rest away).
  if (held) {
    const InventoryEntry* stack = equipment.GetInventory().GetEntry(carried);
    if (stack && static_cast<tl_int64>(stack->quantity) + count > equipment.GetInventory().GetMaxCount(carried)) return false;
  }
  // The box gives up its items only at the end, so when the inventory refuses them the entry is
  // still whole.
  const tl_int32 added = equipment.AddItem(category, id, count, true, false);
  if (added == -1) return false;
  if (!equipment.GetInventory().SetDurability(added, e.durability)) return false;
  // A stack that was already carried keeps its own display index; only a newly added item takes
  // over the one from the box.
  if (!held && !equipment.GetInventory().SetDisplayIndex(added, e.displayIndex)) return false;
  // Taking the full quantity clears the entry and yields 0, which still counts as success because
  // only -1 is a failure.
  return AddQuantity(-count, index) != -1;
}

void RepositoryData::RemoveKeyItems() {
  static const tl_int32 kKeys[] = {kItemAccessory | 138, kItemAccessory | 139, kItemGoods | 115, kItemGoods | 116,
                                   kItemGoods | 384};
  for (tl_int32 key : kKeys) {
    const tl_int32 category = static_cast<tl_int32>(static_cast<tl_uint32>(key) & 0xF0000000u);
    // Searches again after each clearing, because an accessory does not stack and the same key can
    // fill several entries. The loop ends when the search finds none.
    for (tl_int32 i; (i = FindItemIndex(category, key & 0x0FFFFFFF)) >= 0;) ClearEntry(i);
  }
}

}  // namespace NS_ZARN
