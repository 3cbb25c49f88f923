// The inventory of one player: a fixed table of item entries split into the event-item
// part (indices below the event part size, only goods of goods type 1) and the general
// part, with counts, durability and a display order; the event-item part can be swapped
// for an empty stash while key items must not be available. Main thread only.
#pragma once

#include <vector>

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "Source/GameData/GameDataElem.h"

namespace NS_ZARN {

struct InventoryEntry {
  tl_int32 category = kItemNone;
  tl_int32 itemId = -1;
  tl_int32 quantity = 0;
  tl_int32 displayIndex = -1;
  tl_uint8 enabled = 0;
  tl_int32 durability = -1;
  tl_int32 accumulatedDurability = 0;

  static constexpr tl_uint32 kSavedSize = 28;
  void Store(tl_uint8* out) const;
  void Load(const tl_uint8* in);
};

struct DurabilityPair {
  tl_int32 durability = -1;
  tl_int32 accumulated = 0;
};

// The row-based rules of an item by category and id.
namespace itemrules {
// The sort key of AddEntry and RecomputeDisplayIndices.
tl_int32 SortKey(tl_int32 category, tl_int32 itemId);
// 999 for arrows and bolts, 1 for other weapons, protectors and accessories, the goods
// row's maximum count (99 when not positive or without a row), 99 for anything else.
tl_int32 MaxCount(tl_int32 category, tl_int32 itemId);
bool IsEventGoods(tl_int32 category, tl_int32 itemId);
// Weapon kinds 13 (arrows) and 14 (bolts), and every goods item.
bool Stacks(tl_int32 category, tl_int32 itemId);
}  // namespace itemrules

// The weapon row's maximum durability for category 0, the protector row's for
// protectors, 0 otherwise or without a row.
tl_int32 GetItemMaxDurability(tl_int32 itemId, tl_int32 category);

class EquipInventoryData : public IGameDataElem {
 public:
  static constexpr tl_int32 kSavedEntries = 2048;
  static constexpr tl_uint32 kSavedSize = 12 + kSavedEntries * InventoryEntry::kSavedSize + 4;

  EquipInventoryData(tl_int32 capacity, tl_int32 eventPartSize);
  EquipInventoryData(const EquipInventoryData&) = delete;
  EquipInventoryData& operator=(const EquipInventoryData&) = delete;

  // Always the 2048-entry saved form: a smaller table writes free entries after its own.
  bool Write(TLIO::TLOutputStream& stream) override;
  // The capacity word is not taken (the table keeps its own); the tail index is clamped
  // to -1..capacity - 1; entries beyond the table are dropped.
  bool Read(TLIO::TLInputStream& stream, tl_int32 version) override;

  tl_int32 AddEntry(tl_int32 itemId, tl_int32 category, tl_int32 quantity, DurabilityPair durability);
  bool RemoveEntry(tl_int32 index, bool flag = false);
  tl_int32 AddQuantity(tl_int32 index, tl_int32 delta, bool* overflow = nullptr);
  tl_int32 SetQuantity(tl_int32 index, tl_int32 value);
  tl_int32 GetMaxCount(tl_int32 index) const;
  bool IsFreeEntry(tl_int32 index) const;
  // The entry of a valid index (index rule), null outside.
  InventoryEntry* GetEntry(tl_int32 index);
  const InventoryEntry* GetEntry(tl_int32 index) const;
  InventoryEntry* GetEnabledEntry(tl_int32 index);
  bool SetDisplayIndex(tl_int32 index, tl_int32 value);
  bool SetDurability(tl_int32 index, tl_int32 value);
  bool AddWear(tl_int32 index, tl_int32 wear, tl_int32 threshold);

  tl_int32 FindItemIndex(tl_int32 itemId, tl_int32 category) const;
  tl_int32 CountItem(tl_int32 category, tl_int32 itemId) const;
  bool HasRoom() const;
  tl_int32 FindConvertibleGoodsId() const;
  tl_int32 FindConvertibleGoodsIndex() const;
  bool HasRefillableGoods() const;
  void CollectGoodsOfType5(std::vector<tl_int32>& out) const;

  void RecomputeDisplayIndices();
  // Positions p map to inventory index itemList[positionList[p]]; positions or indices
  // outside the lists or the table leave everything unchanged.
  void MoveInDisplayOrder(tl_int32 from, tl_int32 to, const std::vector<tl_int32>& itemList,
                          const std::vector<tl_int32>& positionList);
  void RemoveEventItems();
  void HideEventItems();
  void RestoreEventItems();
  bool AreEventItemsHidden() const { return m_eventPart != m_entries.data(); }

  tl_int32 GetCapacity() const { return m_capacity; }
  tl_int32 GetEventPartSize() const { return m_eventPartSize; }
  tl_int32 GetTailIndex() const { return m_tailIndex; }
  tl_int32 GetLastAddedIndex() const { return m_lastAddedIndex; }
  tl_int32 GetGeneralCount() const { return m_generalCount; }
  tl_int32 GetEventCount() const { return *m_eventCountRef; }
  // The main table's entry at a position (stash aside), for the saved form and tests.
  const InventoryEntry& RawEntry(tl_int32 index) const { return m_entries[static_cast<size_t>(index)]; }

 private:
  InventoryEntry* Slot(tl_int32 index) const;

  tl_int32 m_capacity;
  std::vector<InventoryEntry> m_entries;
  tl_int32 m_eventPartSize;
  std::vector<InventoryEntry> m_eventStash;
  InventoryEntry* m_eventPart;
  InventoryEntry* m_generalPart;
  tl_int32 m_generalCount = 0;
  tl_int32 m_eventCount = 0;
  tl_int32 m_stashCount = 0;
  tl_int32* m_eventCountRef;
  tl_int32* m_generalCountRef;
  tl_int32 m_tailIndex = 0;
  tl_int32 m_lastAddedIndex = -1;
};

}  // namespace NS_ZARN
