// The equipment block of one player's game data: the twenty equipment slots and the
// inventory they point into, the equipment assembly and body scale, the attuned magic,
// the quick items and, for the local player, the equipped gestures; with the item rules
// the game calls (adding, using up, equipping, default items, weights, durability,
// refills and the clean-up of a new play cycle). Main thread only.
#pragma once

#include <memory>

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "Source/GameData/EquipAsm.h"
#include "Source/GameData/EquipInventoryData.h"
#include "Source/GameData/EquipMagicData.h"
#include "Source/GameData/GameDataElem.h"
#include "Source/GameData/GestureData.h"

namespace NS_ZARN {

class PlayerGameData;

class EquipGameData : public IGameDataElem {
 public:
  static constexpr tl_int32 kSlots = 20;
  static constexpr tl_int32 kFirstQuickSlot = 15;
  static constexpr tl_int32 kBareHand = 900000;
  static constexpr tl_int32 kNakedParts[4] = {900000, 901000, 902000, 903000};
  // Results of AddItem in m_lastError.
  enum : tl_int32 { kErrorNone = 0, kErrorCannotTake = 2, kErrorNoRoom = 4 };

  EquipGameData(PlayerGameData* owner, bool isLocal);
  EquipGameData(const EquipGameData&) = delete;
  EquipGameData& operator=(const EquipGameData&) = delete;
  ~EquipGameData() override;

  bool Write(TLIO::TLOutputStream& stream) override;
  // Slot indices outside the inventory and selectors other than 0 and 1 are read as none
  // and 0.
  bool Read(TLIO::TLInputStream& stream, tl_int32 version) override;

  // ---- item rules
  tl_int32 AddItem(tl_int32 category, tl_int32 itemId, tl_int32 count, bool report, bool noAutoEquip);
  tl_int32 ConsumeItem(tl_int32 index, tl_int32 delta, bool force, bool keepEmpty, bool allowSpecial);
  bool ConsumeUsedItem(tl_int32 index, bool skip);
  bool RemoveInventoryItem(tl_int32 index, bool flag);
  bool ReplaceEntryItem(tl_int32 count, tl_int32 index, tl_int32 goodsId, bool keepQuantity);
  bool ReplaceGoods(tl_int32 oldGoodsId, tl_int32 newGoodsId, bool keepQuantity);
  bool ConvertGoods();
  bool RefillGoodsByOne();
  bool RefillGoodsTo(tl_int32 n);
  void ChangeEntryItemId(tl_int32 index, tl_int32 newItemId);
  tl_int32 SetItemCount(tl_int32 category, tl_int32 itemId, tl_int32 count, bool report);
  void RemoveItemsForNextCycle();
  void UnequipAndRemoveAll();

  // ---- slots
  void SetSlot(tl_int32 slot, tl_int32 itemId, tl_int32 index, bool force);
  void UnequipSlot(tl_int32 slot);
  void UnequipQuickSlotHolding(tl_int32 index);
  void SyncQuickSlotSelection();
  tl_int32 FindEquipSlot(tl_int32 category, tl_int32 itemId, tl_int32 index) const;
  tl_int32 FindSlotOfInventoryIndex(tl_int32 index) const;
  bool IsSlotAtDefault(tl_int32 slot) const;
  bool IsEntryEquipped(tl_int32 index) const { return FindSlotOfInventoryIndex(index) >= 0; }
  tl_int32 GetSlotInventoryIndex(tl_int32 slot) const { return slot >= 0 && slot < kSlots ? m_inventoryId[slot] : -1; }
  tl_int32 GetSlotItemId(tl_int32 slot) const { return slot >= 0 && slot < kSlots ? m_assembly.equipIds[slot] : -1; }
  tl_int32 GetRingId(tl_int32 k) const { return k == 0 || k == 1 ? GetSlotItemId(13 + k) : -1; }
  tl_int32 GetProtectorId(tl_int32 k) const { return k >= 0 && k < 5 ? GetSlotItemId(8 + k) : -1; }
  tl_int32 GetSelectedItemId() const;
  InventoryEntry* GetInventoryEntry(tl_int32 index) { return m_inventory.GetEntry(index); }
  tl_int32 GetEntryQuantity(tl_int32 index) const;
  tl_int32 GetItemCount(tl_int32 category, tl_int32 itemId) const;
  tl_int32 FindInventoryIndex(tl_int32 itemId, tl_int32 category) const;
  tl_int32 GetEquippedAmmoQuantity(tl_int32 k) const;
  tl_int32 GetEquippedBoltQuantity(tl_int32 k) const;

  // ---- weights and durability
  tl_float32 GetEquipWeight() const;
  tl_float32 SumInventoryItemValues() const;
  static tl_float32 GetItemWeight(tl_int32 category, tl_int32 itemId);
  tl_float32 GetEntryWeight(tl_int32 index) const;
  tl_int32 GetSlotItemDurability(tl_int32 slot) const;
  tl_int32 GetSlotDurabilityState(tl_int32 slot) const;
  bool WearProtectors(tl_int32 wear, tl_int32 threshold);
  bool WearWeaponSlot(tl_int32 slot, tl_int32 wear, tl_int32 threshold);
  bool AddProtectorDurability(tl_int32 delta);
  bool AddWeaponDurability(tl_int32 slot, tl_int32 delta);

  // ---- other
  // -1 invalid, 0 may be discarded, 1 equipped, 2 may not be discarded (the character's
  // "not now" answer 3 belongs to the caller, which knows the character).
  tl_int32 GetDiscardState(tl_int32 index) const;
  bool IsUnlimitedGoods(tl_int32 index) const;
  void ClearUseRequest() { m_useRequestItemFromMenu = -1; }
  tl_uint16 PackEquipSelection16() const;
  void UnpackEquipSelection16(tl_uint16 v);
  tl_uint32 PackEquipSelection32() const;
  void HideEventItems() { m_inventory.HideEventItems(); }
  void RestoreEventItems() { m_inventory.RestoreEventItems(); }
  // The whole assembly (the weapon-effect ids too) from a ChrAsm or another block.
  void AssignAssembly(const ChrAsm& source) { m_assembly = source; }
  void AssignAssembly(const EquipGameData& source) { m_assembly = source.m_assembly; }
  // Whether the inventory index of weapon slot 0..6 changed (set by SetSlot); cleared
  // by the caller.
  bool TakeSlotChanged();
  bool GetSlotChanged(tl_int32 slot) const { return slot >= 0 && slot < 8 && m_slotChanged[slot]; }
  void ClearSlotChanged();

  ChrAsm& GetAssembly() { return m_assembly; }
  const ChrAsm& GetAssembly() const { return m_assembly; }
  ChrBodyScale& GetBodyScale() { return m_bodyScale; }
  EquipInventoryData& GetInventory() { return m_inventory; }
  const EquipInventoryData& GetInventory() const { return m_inventory; }
  EquipMagicData* GetMagicData() { return m_magicData.get(); }
  EquipItemData& GetQuickItems() { return m_quickItems; }
  const EquipItemData& GetQuickItems() const { return m_quickItems; }
  GestureEquipData* GetGestureEquipData() { return m_gestureEquipData.get(); }
  PlayerGameData* GetOwner() const { return m_owner; }
  bool IsLocal() const { return m_isLocal; }

  tl_int32 m_inventoryId[kSlots];
  bool m_slotChanged[8] = {};
  tl_int32 m_useRequestItemFromMenu = -1;
  tl_int32 m_lastError = 0;

 private:
  // The first slot of the category's range (-1 for none).
  static tl_int32 FirstSlotOf(tl_int32 category, tl_int32& last);
  bool ReportsAchievements() const { return m_isLocal; }
  void ReportGoodsAchievement(tl_int32 goodsId);
  tl_int32 FindOrAddDefault(tl_int32 slot);
  bool ChangeDurability(tl_int32 slot, tl_int32 delta, tl_int32 max);
  bool RefillWalk(tl_int32 n);

  ChrAsm m_assembly;
  ChrBodyScale m_bodyScale;
  EquipInventoryData m_inventory;
  std::unique_ptr<EquipMagicData> m_magicData;
  EquipItemData m_quickItems;
  std::unique_ptr<GestureEquipData> m_gestureEquipData;
  PlayerGameData* m_owner;
  bool m_isLocal;
};

}  // namespace NS_ZARN
