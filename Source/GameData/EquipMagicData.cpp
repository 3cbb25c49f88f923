/*
 * Edits, counts and saves a fixed table of attuned magic and a short list of quick items, each
 * with its own selection. The calls that set, clear or remove magic end in Compact, which closes
 * gaps and resettles the selection, so a slot number kept across such a call may point at other
 * magic. Slot costs and uses per attunement are read from the param row on demand, while the table
 * stores ids and remaining uses. Quick items hold inventory indices and reach the item through the
 * owner. An id, slot or index of -1 means none.
 */
#include "Source/GameData/EquipMagicData.h"

#include "Source/GameData/EquipGameData.h"
#include "Source/GameData/GameDataLinks.h"
#include "Source/GameData/PlayerGameData.h"
#include "Source/Res/Param/Solo/SoloParamMan.h"

namespace NS_ZARN {

namespace {

constexpr tl_uint32 kMagicUses = 24;
constexpr tl_uint32 kMagicSlotCost = 29;

// Uses per attunement: -1 for unlimited magic or without a row.
tl_int32 UsesPerAttunement(const MagicParamRef& ref) { return ref.row ? ref.row.S16(kMagicUses, -1) : -1; }

// Three times the row's uses, so 5 gives 15. The unlimited mark is passed through first, since
// multiplying it would give -3.
tl_int32 FreshUses(tl_int32 magicId) {
  const MagicParamRef ref(magicId);
  const tl_int32 u = UsesPerAttunement(ref);
  return u == -1 ? -1 : 3 * u;
}

tl_int32 SlotCost(tl_int32 magicId) {
  // An empty slot costs nothing and needs no row lookup, so callers may pass -1 for no magic.
  if (magicId < 0) return 0;
  const MagicParamRef ref(magicId);
  return ref.row ? ref.row.U8(kMagicSlotCost, 0) : 0;
}

}  // namespace

// Twelve pairs of id and uses fill bytes 0 to 95 and the selected slot follows at 96; Read takes
// the same two pieces in the same order.
bool EquipMagicData::Write(TLIO::TLOutputStream& stream) {
  tl_uint8 bytes[kSavedSize];
  for (tl_int32 i = 0; i < kSlots; ++i) {
    gamedata::PutI32(bytes + 8 * i, m_slots[i].magicId);
    gamedata::PutI32(bytes + 8 * i + 4, m_slots[i].uses);
  }
  gamedata::PutI32(bytes + 96, m_selectedSlot);
  return gamedata::PutPiece(stream, bytes, 96) && gamedata::PutPiece(stream, bytes + 96, 4);
}

bool EquipMagicData::Read(TLIO::TLInputStream& stream, tl_int32 version) {
  (void)version;
  tl_uint8 bytes[kSavedSize];
  if (!gamedata::GetPiece(stream, bytes, 96)) return false;
  for (tl_int32 i = 0; i < kSlots; ++i) {
    m_slots[i].magicId = gamedata::GetI32(bytes + 8 * i);
    m_slots[i].uses = gamedata::GetI32(bytes + 8 * i + 4);
  }
  // The slots are already replaced here, so a failure at this point leaves the new magic with the
  // previous selection.
  if (!gamedata::GetPiece(stream, bytes + 96, 4)) return false;
  const tl_int32 selected = gamedata::GetI32(bytes + 96);
  m_selectedSlot = selected >= 0 && selected < kSlots ? selected : -1;
  return true;
}

// Grants fresh uses whatever the slot held before. Compact may move the entry: with only slots 0
// and 1 filled, magic set in slot 5 ends up in slot 2.
bool EquipMagicData::SetMagicSlot(tl_int32 slot, tl_int32 magicId) {
  if (slot < 0 || slot >= kSlots) return false;
  m_slots[slot].magicId = magicId;
  m_slots[slot].uses = FreshUses(magicId);
  Compact();
  return true;
}

bool EquipMagicData::ClearMagicSlot(tl_int32 slot) {
  if (slot < 0 || slot >= kSlots) return false;
  m_slots[slot] = MagicSlot();
  Compact();
  return true;
}

void EquipMagicData::ClearAllMagic() {
  for (MagicSlot& s : m_slots) s = MagicSlot();
  Compact();
}

void EquipMagicData::Compact() {
  for (tl_int32 i = 0; i < kSlots; ++i) {
    if (m_slots[i].magicId != -1) continue;
    for (tl_int32 j = i + 1; j < kSlots; ++j) {
      if (m_slots[j].magicId == -1) continue;
      // Each gap takes the nearest filled slot after it together with its uses, so the order is
      // kept: 7, none, 9, 4 becomes 7, 9, 4.
      m_slots[i] = m_slots[j];
      m_slots[j] = MagicSlot();
      break;
    }
  }
  const tl_int32 s = m_selectedSlot >= 0 && m_selectedSlot < kSlots ? m_slots[m_selectedSlot].magicId : -1;
  m_selectedSlot = s != -1 ? FindMagicSlot(s) : NextDistinctMagicSlot(11);
}

// Steps through the distinct ids in order of first appearance and wraps. With slots 10, 20, 10, 30
// and a start on 30, (2 + 1) % 3 = 0 gives the first slot of 10. A single distinct magic yields
// its own first slot; -1 means nothing is attuned.
tl_int32 EquipMagicData::NextDistinctMagicSlot(tl_int32 from) const {
  tl_int32 list[kSlots];
  tl_int32 n = 0;
  for (const MagicSlot& s : m_slots) {
    if (s.magicId == -1) continue;
    bool seen = false;
    for (tl_int32 k = 0; k < n; ++k) seen = seen || list[k] == s.magicId;
    if (!seen) list[n++] = s.magicId;
  }
  if (n == 0) return -1;
  tl_int32 k = 0;
  const tl_int32 fromId = GetMagicId(from);
  for (tl_int32 i = 0; i < n; ++i) {
    if (fromId != -1 && list[i] == fromId) k = i;
  }
  return FindMagicSlot(list[(k + 1) % n]);
}

void EquipMagicData::SelectMagic(tl_int32 magicId) {
  m_selectedSlot = -1;
  // The test for -1 is needed because FindMagicSlot(-1) would return the first empty slot.
  if (magicId != -1) m_selectedSlot = FindMagicSlot(magicId);
  if (m_selectedSlot == -1) m_selectedSlot = NextDistinctMagicSlot(11);
}

void EquipMagicData::SelectNextMagic() {
  const tl_int32 next = NextDistinctMagicSlot(m_selectedSlot == -1 ? 11 : m_selectedSlot);
  if (next != -1) m_selectedSlot = next;
}

bool EquipMagicData::RemoveMagic(tl_int32 magicId) {
  const tl_int32 slot = FindMagicSlotFromEnd(magicId);
  if (slot < 0) return false;
  // The selection moves on before the slot is cleared, because NextDistinctMagicSlot finds its
  // starting point by the id still stored there.
  if (slot == m_selectedSlot) m_selectedSlot = NextDistinctMagicSlot(slot);
  m_slots[slot] = MagicSlot();
  Compact();
  return true;
}

bool EquipMagicData::RemoveFirstMagic(tl_int32 magicId) {
  const tl_int32 slot = FindMagicSlot(magicId);
  if (slot < 0) return false;
  m_slots[slot] = MagicSlot();
  Compact();
  return true;
}

tl_int32 EquipMagicData::CountMagicUses(const MagicParamRef& ref) const {
  // Unlimited magic returns before the sum, since its slots hold -1 and two of them would add up
  // to -2.
  if (UsesPerAttunement(ref) == -1) return -1;
  tl_int64 sum = 0;
  for (const MagicSlot& s : m_slots) {
    if (s.magicId == ref.id) sum += s.uses;
  }
  return static_cast<tl_int32>(sum);
}

tl_int32 EquipMagicData::TotalMaxUses(const MagicParamRef& ref) const {
  const tl_int32 u = UsesPerAttunement(ref);
  if (u == -1) return -1;
  return CountSlotsWithMagic(ref.id) * 3 * u;
}

bool EquipMagicData::HasMagicUses(const MagicParamRef& ref, tl_int32 n) const {
  return UsesPerAttunement(ref) == -1 || CountMagicUses(ref) >= n;
}

// A negative delta drains matching slots from the front and carries the shortfall on. With uses 2
// and 5 and a delta of -4, the first slot gives -2 and is set to 0, the second becomes 3 and the
// loop stops; the result is the new total of 3. Slots without uses left are passed over.
tl_int32 EquipMagicData::AddMagicUses(const MagicParamRef& ref, tl_int32 delta) {
  if (UsesPerAttunement(ref) == -1) return -1;
  const tl_int32 m = TotalMaxUses(ref);
  tl_int64 r = delta;
  for (MagicSlot& s : m_slots) {
    if (s.magicId != ref.id || s.uses <= 0) continue;
    r += s.uses;
    s.uses = static_cast<tl_int32>(r);
    if (r < 0) {
      s.uses = 0;
      continue;
    }
    if (r <= m) break;
    r -= m;
  }
  return CountMagicUses(ref);
}

void EquipMagicData::RefillMagicUses() {
  for (MagicSlot& s : m_slots) {
    if (s.magicId < 0) continue;
    const MagicParamRef ref(s.magicId);
    // Magic without a row keeps its uses, because FreshUses would return -1 and mark it unlimited.
    if (ref.row) s.uses = FreshUses(s.magicId);
  }
}

// Appends to the list without clearing it, one entry per distinct id, then refreshes the uses of
// entries already there as well. Unlimited magic gets -1; a new entry without a row stays at 0.
void EquipMagicData::CollectMagicUses(std::vector<MagicSlot>& list) const {
  for (const MagicSlot& s : m_slots) {
    if (s.magicId == -1) continue;
    bool seen = false;
    for (const MagicSlot& l : list) seen = seen || l.magicId == s.magicId;
    if (!seen) list.push_back({s.magicId, 0});
  }
  for (MagicSlot& l : list) {
    if (l.magicId < 0) continue;
    const MagicParamRef ref(l.magicId);
    if (ref.row) l.uses = CountMagicUses(ref);
  }
}

tl_int32 EquipMagicData::UsedAttunementSlots() const {
  tl_int32 used = 0;
  for (const MagicSlot& s : m_slots) used += SlotCost(s.magicId);
  return used;
}

tl_int32 EquipMagicData::AttunementSlotCapacity(const SpecialEffect* effects) const {
  const PlayerGameData* player = GetOwnerPlayer();
  return player ? GetGameDataLinks().GetMagicSlotCount(*player, effects) : 0;
}

// Counts the removed magic's cost as free again: capacity 10, 9 used, removing cost 2 leaves room
// for cost 3. Whether removedId is attuned is not checked, and -1 tests a plain addition.
bool EquipMagicData::CanReplaceMagic(tl_int32 removedId, tl_int32 addedId) const {
  return AttunementSlotCapacity(nullptr) - UsedAttunementSlots() + SlotCost(removedId) >= SlotCost(addedId);
}

bool EquipMagicData::MeetsMagicRequirements(tl_int32 magicId) const {
  const PlayerGameData* player = GetOwnerPlayer();
  const MagicParamRef ref(magicId);
  return player && ref.row && GetGameDataLinks().MeetsMagicRequirements(*player, magicId);
}

tl_int32 EquipMagicData::FindMagicSlot(tl_int32 magicId) const {
  for (tl_int32 i = 0; i < kSlots; ++i) {
    if (m_slots[i].magicId == magicId) return i;
  }
  return -1;
}

tl_int32 EquipMagicData::FindMagicSlotFromEnd(tl_int32 magicId) const {
  for (tl_int32 i = kSlots - 1; i >= 0; --i) {
    if (m_slots[i].magicId == magicId) return i;
  }
  return -1;
}

tl_int32 EquipMagicData::CountSlotsWithMagic(tl_int32 magicId) const {
  tl_int32 n = 0;
  for (const MagicSlot& s : m_slots) n += s.magicId == magicId ? 1 : 0;
  return n;
}

tl_int32 EquipMagicData::CountAttunedSlots() const {
  tl_int32 n = 0;
  for (const MagicSlot& s : m_slots) n += s.magicId >= 0 ? 1 : 0;
  return n;
}

tl_int32 EquipMagicData::LastMagicId() const {
  for (tl_int32 i = kSlots - 1; i >= 0; --i) {
    if (m_slots[i].magicId != -1) return m_slots[i].magicId;
  }
  return -1;
}

const PlayerGameData* EquipMagicData::GetOwnerPlayer() const { return m_owner ? m_owner->GetOwner() : nullptr; }

void EquipMagicData::Assign(const EquipMagicData& other) {
  // The owner is copied too, so a copy meant for another owner needs SetOwner afterwards.
  m_owner = other.m_owner;
  for (tl_int32 i = 0; i < kSlots; ++i) m_slots[i] = other.m_slots[i];
  m_selectedSlot = other.m_selectedSlot;
}

// ---- quick items

bool EquipItemData::Write(TLIO::TLOutputStream& stream) {
  tl_uint8 bytes[kSavedSize];
  for (tl_int32 i = 0; i < kSlots; ++i) gamedata::PutI32(bytes + 4 * i, m_quickList[i]);
  gamedata::PutI32(bytes + 20, m_selected);
  const bool list = gamedata::PutPiece(stream, bytes, 20);
  const bool selected = list && gamedata::PutPiece(stream, bytes + 20, 4);
  return list && selected;
}

bool EquipItemData::Read(TLIO::TLInputStream& stream, tl_int32 version) {
  (void)version;
  tl_uint8 bytes[kSavedSize];
  // Both pieces are fetched before a member changes, so a failed read leaves the list and the
  // selection as they were.
  if (!gamedata::GetPiece(stream, bytes, 20) || !gamedata::GetPiece(stream, bytes + 20, 4)) return false;
  const tl_int32 capacity = m_owner ? m_owner->GetInventory().GetCapacity() : EquipInventoryData::kSavedEntries;
  auto checked = [capacity](tl_int32 index) { return index >= 0 && index < capacity ? index : -1; };
  for (tl_int32 i = 0; i < kSlots; ++i) m_quickList[i] = checked(gamedata::GetI32(bytes + 4 * i));
  m_selected = checked(gamedata::GetI32(bytes + 20));
  return true;
}

// Searches forward with wrap and tries the starting position last, so a lone item finds itself. A
// position of -1 starts the search at 0, as 4 does.
tl_int32 EquipItemData::NextQuickSlot(tl_int32 position) const {
  if (position < -1 || position >= kSlots) return -1;
  for (tl_int32 k = 1; k <= kSlots; ++k) {
    const tl_int32 p = (position + k + kSlots) % kSlots;
    if (m_quickList[p] != -1) return p;
  }
  return -1;
}

tl_int32 EquipItemData::FirstEmptyQuickSlot() const {
  for (tl_int32 p = 0; p < kSlots; ++p) {
    if (m_quickList[p] == -1) return p;
  }
  return -1;
}

tl_int32 EquipItemData::FindQuickSlot(tl_int32 index) const {
  for (tl_int32 p = 0; p < kSlots; ++p) {
    if (m_quickList[p] == index) return p;
  }
  return -1;
}

bool EquipItemData::SetQuickSlot(tl_int32 position, tl_int32 index) {
  if (position < 0 || position >= kSlots) return false;
  m_quickList[position] = index;
  return true;
}

void EquipItemData::SelectNextFrom(tl_int32 position) {
  m_selected = -1;
  const tl_int32 p = NextQuickSlot(position == -1 ? 4 : position);
  if (p != -1) m_selected = m_quickList[p];
}

void EquipItemData::SelectNextQuickItem() {
  // An empty selection must not reach FindQuickSlot, where -1 would match an empty position.
  const tl_int32 i = m_selected == -1 ? -1 : FindQuickSlot(m_selected);
  if (i == -1) {
    SelectNextFrom(4);
    return;
  }
  const tl_int32 p = NextQuickSlot(i);
  if (p != -1) m_selected = m_quickList[p];
}

// Returns the inventory index, not the quick position, and compares the item id without its
// category. Empty positions drop out because GetEntry gives null for them.
tl_int32 EquipItemData::FindQuickIndexByItemId(tl_int32 itemId) const {
  if (!m_owner) return -1;
  for (tl_int32 index : m_quickList) {
    const InventoryEntry* e = m_owner->GetInventory().GetEntry(index);
    if (e && e->itemId == itemId) return index;
  }
  return -1;
}

}  // namespace NS_ZARN
