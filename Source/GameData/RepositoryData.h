// The item box: up to 2048 item stacks the player deposits from and withdraws into the
// inventory at the box menu. Entries are 32 bytes (key, display index, 16-bit quantity,
// in-use flag, durability pair); the tail index bounds every search. Main thread only.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "Source/GameData/GameDataElem.h"

namespace NS_ZARN {

class EquipGameData;

struct RepositoryEntry {
  tl_int32 key = -1;
  tl_int32 displayIndex = -1;
  tl_uint16 quantity = 0;
  tl_uint8 flags = 0;
  tl_int32 durability = -1;
  tl_int32 accumulatedDurability = 0;

  static constexpr tl_uint32 kSavedSize = 32;
  bool InUse() const { return (flags & 1) != 0; }
  void Store(tl_uint8* out) const;
  void Load(const tl_uint8* in);
};

class RepositoryData : public IGameDataElem {
 public:
  static constexpr tl_int32 kEntries = 2048;
  static constexpr tl_uint32 kSavedSize = kEntries * RepositoryEntry::kSavedSize + 4;

  RepositoryData() {}
  bool Write(TLIO::TLOutputStream& stream) override;
  // The tail index is clamped to -1..2047.
  bool Read(TLIO::TLInputStream& stream, tl_int32 version) override;

  void Clear();
  tl_int32 FindFreeEntry() const;
  bool HasRoom() const;
  bool ClearEntry(tl_int32 index);
  tl_int32 GetStackLimit(tl_int32 index) const;
  tl_int32 AddQuantity(tl_int32 delta, tl_int32 index);
  static bool IsStackable(tl_int32 category, tl_int32 id);
  tl_int32 FindItemIndex(tl_int32 category, tl_int32 id) const;
  tl_int32 CountItem(tl_int32 id, tl_int32 category) const;
  tl_int32 AddEntry(const RepositoryEntry& entry, tl_int32 count);
  bool Deposit(tl_int32 inventoryIndex, EquipGameData& equipment, tl_int32 count);
  bool Withdraw(EquipGameData& equipment, tl_int32 index, tl_int32 count);
  void RemoveKeyItems();

  const RepositoryEntry* GetEntry(tl_int32 index) const {
    return index >= 0 && index < kEntries ? &m_entries[index] : nullptr;
  }
  RepositoryEntry* GetEntry(tl_int32 index) { return index >= 0 && index < kEntries ? &m_entries[index] : nullptr; }
  tl_int32 GetTailIndex() const { return m_tailIndex; }
  void SetTailIndex(tl_int32 tail) { m_tailIndex = tail < -1 ? -1 : (tail >= kEntries ? kEntries - 1 : tail); }

 private:
  tl_int32 SearchEnd() const { return m_tailIndex < kEntries ? m_tailIndex : kEntries - 1; }

  RepositoryEntry m_entries[kEntries];
  tl_int32 m_tailIndex = 0;
};

}  // namespace NS_ZARN
