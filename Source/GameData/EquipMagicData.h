// The attuned magic with the uses left (EquipMagicData) and the five quick-item slots with
// the selected one (EquipItemData), both blocks of the equipment block.
#pragma once

#include <vector>

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "Source/GameData/GameDataElem.h"

namespace NS_ZARN {

class EquipGameData;
class PlayerGameData;
class SpecialEffect;
struct MagicParamRef;

// An id of -1 marks an empty slot. Uses of -1 mean unlimited magic, so test for that before adding
// uses up.
struct MagicSlot {
  tl_int32 magicId = -1;
  tl_int32 uses = 0;
};

class EquipMagicData : public IGameDataElem {
 public:
  static constexpr tl_int32 kSlots = 12;
  // Twelve slots of 8 bytes plus 4 for the selected slot.
  static constexpr tl_uint32 kSavedSize = 100;

  explicit EquipMagicData(EquipGameData* owner) : m_owner(owner) {}
  bool Write(TLIO::TLOutputStream& stream) override;
  // A selected slot outside 0..11 is read as none.
  bool Read(TLIO::TLInputStream& stream, tl_int32 version) override;

  bool SetMagicSlot(tl_int32 slot, tl_int32 magicId);
  bool ClearMagicSlot(tl_int32 slot);
  void ClearAllMagic();
  bool RemoveMagic(tl_int32 magicId);
  bool RemoveFirstMagic(tl_int32 magicId);
  void Compact();
  void SelectMagic(tl_int32 magicId);
  void SelectNextMagic();
  tl_int32 NextDistinctMagicSlot(tl_int32 from) const;

  tl_int32 CountMagicUses(const MagicParamRef& ref) const;
  tl_int32 TotalMaxUses(const MagicParamRef& ref) const;
  bool HasMagicUses(const MagicParamRef& ref, tl_int32 n) const;
  tl_int32 AddMagicUses(const MagicParamRef& ref, tl_int32 delta);
  void RefillMagicUses();
  void CollectMagicUses(std::vector<MagicSlot>& list) const;

  tl_int32 UsedAttunementSlots() const;
  tl_int32 AttunementSlotCapacity(const SpecialEffect* effects) const;
  // Goes negative when the attuned magic costs more than the capacity, for example 4 - 6 = -2.
  tl_int32 FreeAttunementSlots(const SpecialEffect* effects) const {
    return AttunementSlotCapacity(effects) - UsedAttunementSlots();
  }
  // Passes no effects, unlike FreeAttunementSlots, which takes the caller's. A cost equal to the
  // capacity still counts as within.
  bool IsWithinCapacity() const { return AttunementSlotCapacity(nullptr) - UsedAttunementSlots() >= 0; }
  bool CanReplaceMagic(tl_int32 removedId, tl_int32 addedId) const;
  bool MeetsMagicRequirements(tl_int32 magicId) const;

  tl_int32 GetMagicId(tl_int32 slot) const { return slot >= 0 && slot < kSlots ? m_slots[slot].magicId : -1; }
  tl_int32 GetUses(tl_int32 slot) const { return slot >= 0 && slot < kSlots ? m_slots[slot].uses : 0; }
  tl_int32 FindMagicSlot(tl_int32 magicId) const;
  tl_int32 FindMagicSlotFromEnd(tl_int32 magicId) const;
  tl_int32 CountSlotsWithMagic(tl_int32 magicId) const;
  tl_int32 CountAttunedSlots() const;
  bool HasAnyMagic() const { return CountAttunedSlots() > 0; }
  tl_int32 LastMagicId() const;
  tl_int32 GetSelectedSlot() const { return m_selectedSlot; }
  void SetOwner(EquipGameData* owner) { m_owner = owner; }
  const PlayerGameData* GetOwnerPlayer() const;
  void Assign(const EquipMagicData& other);

  // Writing here directly bypasses Compact, so gaps stay open and the selection is not resettled
  // until the next call that runs it.
  MagicSlot m_slots[kSlots];
  // A position in m_slots, or -1 for none.
  tl_int32 m_selectedSlot = -1;

 private:
  // Not owned and may be null; GetOwnerPlayer then returns null and the capacity is 0.
  EquipGameData* m_owner;
};

class EquipItemData : public IGameDataElem {
 public:
  static constexpr tl_int32 kSlots = 5;
  // Five indices of 4 bytes plus 4 for the selected one.
  static constexpr tl_uint32 kSavedSize = 24;

  explicit EquipItemData(EquipGameData* owner) : m_owner(owner) {}
  bool Write(TLIO::TLOutputStream& stream) override;
  // Indices outside the owner's inventory are read as none.
  bool Read(TLIO::TLInputStream& stream, tl_int32 version) override;

  tl_int32 NextQuickSlot(tl_int32 position) const;
  tl_int32 FirstEmptyQuickSlot() const;
  tl_int32 FindQuickSlot(tl_int32 index) const;
  bool SetQuickSlot(tl_int32 position, tl_int32 index);
  void SelectNextFrom(tl_int32 position);
  void SelectNextQuickItem();
  tl_int32 FindQuickIndexByItemId(tl_int32 itemId) const;
  tl_int32 GetQuickIndex(tl_int32 position) const {
    return position >= 0 && position < kSlots ? m_quickList[position] : -1;
  }

  // Inventory indices, not item ids. The defaults are spelled out because elements left out of the
  // initializer would become 0, which is a valid index.
  tl_int32 m_quickList[kSlots] = {-1, -1, -1, -1, -1};
  // The inventory index of the selected item, not its position in the list. SetQuickSlot does not
  // update it, so it can name an item no longer listed; SelectNextQuickItem then starts over from
  // position 0.
  tl_int32 m_selected = -1;

 private:
  EquipGameData* m_owner;
};

}  // namespace NS_ZARN
