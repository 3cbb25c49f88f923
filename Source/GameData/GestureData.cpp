/*
 * Keeps which gestures the player has learnt, their display order and the eight equipped slots,
 * all as packed words edited in place. The list and the slots are separate arrays linked only by
 * gesture id, so learning changes the list and leaves the slots alone. Both save their words whole
 * through the same two helpers. A new character's row fills the slots and marks the same gestures
 * learnt in the list.
 */
#include "Source/GameData/GestureData.h"

#include "Source/Res/Param/Solo/SoloParamMan.h"

namespace NS_ZARN {

namespace {

// Indexed by gesture id, so the row order must not change; row 0 answers for id 0, which an
// emptied slot holds.
const GestureRow kGestureRows[GestureGameData::kEntries] = {
    {-1, -1, -1},          {7001, 127001, 23}, {7008, 127008, 30}, {7009, 127009, 31},
    {7000, 127000, 22},    {7006, 127006, 28}, {7003, 127003, 25}, {7013, 127013, 35},
    {7002, 127002, 24},    {7004, 127004, 26}, {7005, 127005, 27}, {7010, 127010, 32},
    {7011, 127011, 33},    {7012, 127012, 34}, {7014, 127014, 36}, {7007, 127007, 29}};

// The first CharaInitParam byte of the seven gestures.
constexpr tl_uint32 kInitGestureOffset = 219;

// The buffer holds 16 words, so n must not exceed kEntries.
bool WriteWords(TLIO::TLOutputStream& s, const GestureWord* entries, tl_int32 n) {
  tl_uint8 bytes[4 * GestureGameData::kEntries];
  for (tl_int32 i = 0; i < n; ++i) gamedata::PutI32(bytes + 4 * i, static_cast<tl_int32>(entries[i].word));
  return gamedata::PutPiece(s, bytes, static_cast<tl_uint32>(4 * n));
}

bool ReadWords(TLIO::TLInputStream& s, GestureWord* entries, tl_int32 n) {
  tl_uint8 bytes[4 * GestureGameData::kEntries];
  // The whole piece is fetched before any entry is assigned, so a failed read leaves the old words
  // in place.
  if (!gamedata::GetPiece(s, bytes, static_cast<tl_uint32>(4 * n))) return false;
  for (tl_int32 i = 0; i < n; ++i) entries[i].word = static_cast<tl_uint32>(gamedata::GetI32(bytes + 4 * i));
  return true;
}

}  // namespace

const GestureRow* FindGestureRow(tl_int32 gestureId) {
  return gestureId >= 0 && gestureId < GestureGameData::kEntries ? &kGestureRows[gestureId] : nullptr;
}

bool GestureGameData::SetDefaultEntries() {
  for (tl_int32 k = 0; k < kEntries; ++k) m_entries[k].word = GestureWord::kEmpty;
  for (tl_int32 k = 0; k < kEntries - 1; ++k) {
    // Entry 0 ends as 0x00000002 (id 1, index 0, not learnt) and entry 14 as 0x000E001E (id 15,
    // index 14).
    m_entries[k].SetId(k + 1);
    m_entries[k].SetDisplayIndex(k);
    m_entries[k].SetLearnt(false);
  }
  return true;
}

bool GestureGameData::Write(TLIO::TLOutputStream& stream) { return WriteWords(stream, m_entries, kEntries); }

bool GestureGameData::Read(TLIO::TLInputStream& stream, tl_int32 version) {
  (void)version;
  return ReadWords(stream, m_entries, kEntries);
}

void GestureGameData::ForgetAll() {
  for (GestureWord& e : m_entries) e.SetLearnt(false);
}

GestureWord* GestureGameData::FindByDisplayIndex(tl_int32 displayIndex) {
  for (GestureWord& e : m_entries) {
    if (e.GetDisplayIndex() == displayIndex) return &e;
  }
  return nullptr;
}

bool GestureGameData::SwapDisplayIndices(tl_int32 a, tl_int32 b) {
  // Both entries are found before either is changed, since after the first write two entries would
  // share an index. The entries keep their array positions.
  GestureWord* ea = FindByDisplayIndex(a);
  GestureWord* eb = FindByDisplayIndex(b);
  if (!ea || !eb) return false;
  const tl_int32 da = ea->GetDisplayIndex();
  const tl_int32 db = eb->GetDisplayIndex();
  ea->SetDisplayIndex(db);
  eb->SetDisplayIndex(da);
  return true;
}

// Takes the table's gesture number, not the id: 23 matches row 1 and so marks the entry with id 1.
// LearnById takes the id itself.
bool GestureGameData::Acquire(tl_int32 gestureNumber) {
  for (GestureWord& e : m_entries) {
    if (!e.IsValid()) continue;
    const GestureRow* row = FindGestureRow(e.GetId());
    if (row && row->gestureNumber == gestureNumber) {
      e.SetLearnt(true);
      return true;
    }
  }
  return false;
}

bool GestureGameData::LearnById(tl_int32 gestureId) {
  for (GestureWord& e : m_entries) {
    const tl_int32 id = e.IsValid() ? e.GetId() : -1;
    if (id == gestureId) {
      e.SetLearnt(true);
      return true;
    }
  }
  return false;
}

GestureEquipData::GestureEquipData() {
  for (tl_int32 k = 0; k < kSlots; ++k) {
    // Starting from kEmpty leaves the learnt bit clear; the id and index are then overwritten.
    m_slots[k].word = GestureWord::kEmpty;
    m_slots[k].SetId(k + 1);
    m_slots[k].SetDisplayIndex(k);
  }
}

bool GestureEquipData::Write(TLIO::TLOutputStream& stream) { return WriteWords(stream, m_slots, kSlots); }

bool GestureEquipData::Read(TLIO::TLInputStream& stream, tl_int32 version) {
  (void)version;
  return ReadWords(stream, m_slots, kSlots);
}

bool GestureEquipData::IsEquipped(tl_int32 gestureId) const {
  for (const GestureWord& e : m_slots) {
    if (e.GetId() == gestureId) return true;
  }
  return false;
}

void GestureEquipData::SetFromInitParam(GestureGameData* gestures, const CharaInitParamRef* row) {
  if (!row || !row->row) return;
  for (tl_int32 i = 0; i < kSlots; ++i) {
    // Row bytes count gestures from 0 and ids from 1: slot 2 reads byte 221, and a 4 there equips
    // and learns id 5.
    const tl_int32 g = i < kSlots - 1 ? row->row.S8(kInitGestureOffset + static_cast<tl_uint32>(i), -1) : -1;
    if (g == -1) {
      m_slots[i].SetId(0);
    } else {
      m_slots[i].SetId(g + 1);
      if (gestures) gestures->LearnById(g + 1);
    }
    m_slots[i].SetDisplayIndex(i);
  }
}

}  // namespace NS_ZARN
