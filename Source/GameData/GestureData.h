// The gestures of the local player: the fixed table of the fifteen gestures, the list of
// gestures with their learnt flag and display order (GestureGameData) and the eight
// gesture slots the gesture menu offers (GestureEquipData). An entry is one word: bit 0
// learnt, bits 1..15 the signed gesture id, bits 16..31 the signed display index.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "Source/GameData/GameDataElem.h"

namespace NS_ZARN {

struct GestureRow {
  tl_int32 iconId;
  tl_int32 nameTextId;
  tl_int32 gestureNumber;
};
// The row of a gesture id 0..15; null for any other id.
const GestureRow* FindGestureRow(tl_int32 gestureId);

struct GestureWord {
  static constexpr tl_uint32 kEmpty = 0xFFFFFFFEu;
  tl_uint32 word = kEmpty;

  tl_int32 GetId() const {
    const tl_int32 bits = static_cast<tl_int32>((word >> 1) & 0x7FFF);
    return bits & 0x4000 ? bits - 0x8000 : bits;
  }
  tl_int32 GetDisplayIndex() const { return static_cast<tl_int16>(word >> 16); }
  bool IsValid() const { return ((word >> 1) & 0x7FFF) != 0x7FFF && GetDisplayIndex() != -1; }
  bool IsLearnt() const { return IsValid() && (word & 1) != 0; }
  void SetId(tl_int32 id) { word = (word & ~0xFFFEu) | ((static_cast<tl_uint32>(id) & 0x7FFF) << 1); }
  void SetDisplayIndex(tl_int32 d) { word = (word & 0xFFFFu) | (static_cast<tl_uint32>(d) << 16); }
  void SetLearnt(bool on) { word = on ? (word | 1u) : (word & ~1u); }
};

class GestureGameData : public IGameDataElem {
 public:
  static constexpr tl_int32 kEntries = 16;
  static constexpr tl_uint32 kSavedSize = 64;

  GestureGameData() { SetDefaultEntries(); }
  bool Write(TLIO::TLOutputStream& stream) override;
  bool Read(TLIO::TLInputStream& stream, tl_int32 version) override;

  // Entries 0..14 hold gestures 1..15 in display order 0..14, none learnt; entry 15 empty.
  bool SetDefaultEntries();
  void ForgetAll();
  GestureWord* FindByDisplayIndex(tl_int32 displayIndex);
  bool SwapDisplayIndices(tl_int32 a, tl_int32 b);
  bool Acquire(tl_int32 gestureNumber);
  bool LearnById(tl_int32 gestureId);
  const GestureWord& GetEntry(tl_int32 i) const { return m_entries[i < 0 || i >= kEntries ? 0 : i]; }

  GestureWord m_entries[kEntries];
};

class GestureEquipData : public IGameDataElem {
 public:
  static constexpr tl_int32 kSlots = 8;
  static constexpr tl_uint32 kSavedSize = 32;

  GestureEquipData();
  bool Write(TLIO::TLOutputStream& stream) override;
  bool Read(TLIO::TLInputStream& stream, tl_int32 version) override;

  bool IsEquipped(tl_int32 gestureId) const;
  // Slots 0..6 from the CharaInitParam row's seven gesture bytes (-1 none gives id 0),
  // slot 7 none; every slot's display index becomes its position; learnt gestures are
  // marked in `gestures`. Nothing without a row.
  void SetFromInitParam(GestureGameData* gestures, const CharaInitParamRef* row);
  const GestureWord& GetSlot(tl_int32 i) const { return m_slots[i < 0 || i >= kSlots ? 0 : i]; }

  GestureWord m_slots[kSlots];
  tl_int32 m_selectedIndex = 0;
};

}  // namespace NS_ZARN
