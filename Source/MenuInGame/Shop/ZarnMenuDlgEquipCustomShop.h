// The upgrade shop ("s02-00"): the carried weapons or armour that can be raised a level
// or turned into another item, one row per upgrade with its cost in soul and materials,
// a tab per upgrade group, a summary of the soul and the cost under the cursor, and the
// confirmation and result messages. The menu script follows menu state 13 (0 closed, 1
// open asked, 3 list, 4 confirm wanted, 5 upgrade done, 6 back, 7 refused, 8 nothing to
// upgrade) and answers with 1016 (0 open, 1 close animation) and 1017 (0 the
// confirmation, 1 and 2 the refusal or result message, 3 the final message); a yes to the
// confirmation carries the upgrade out. Registered by name as
// "ZarnMenuDlgEquipCustomShop".
#pragma once

#include <vector>

#include "Source/MenuInGame/Shop/UpgradeShopRules.h"
#include "Source/Menu/UpgradeShopRequest.h"
#include "Source/MenuInGame/Shop/ZarnMenuDlgShopFrame.h"

namespace NS_ZARN {

// One listed upgrade: its source item (an inventory or item-box index), the material
// set and the result id.
struct UpgradeListEntry {
  bool fromInventory = true;
  tl_int32 slot = -1;
  tl_int32 materialSetId = -1;
  tl_int32 resultId = -1;
};

class ZarnMenuDlgEquipCustomShop : public ShopDialogFrame {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  static constexpr tl_int32 kShopState = upgradeshop::kShopState;
  static constexpr tl_int32 kSourceState = 115;
  static constexpr tl_int32 kResultState = 208;
  static constexpr tl_int32 kPriceTag = 463;
  static constexpr tl_int32 kMaxTabSlots = 11;

  ZarnMenuDlgEquipCustomShop();
  ~ZarnMenuDlgEquipCustomShop() override;

  void Update(float dt) override;
  void SetProperty(tl_int32 id, VaRerez::VaRerezValue value) override;
  void OnInput() override;
  // Pointer events: the frame's, but rows only in the list view and the tab strip's held
  // ends change the tab through the strip.
  void OnInput(tl_int32 event, tl_int32 key, const MenuPointerInfo& info) override;
  void CollectEntries(tl_int32 filter, tl_int32 category, tl_int32 tab, std::vector<tl_int32>& entries,
                      std::vector<tl_int32>& order) override;
  void SortEntries() override;
  bool FillRecord(tl_int32 position, tl_int32 key, EquipListRecord& record) override;
  bool IsEntryDisabled(bool cursorRow, tl_int32 key) const override;

  // The decide input: the row under the cursor asks for confirmation (state 13 at 4) or
  // is refused (7) with the message that says why.
  void DecideUpgrade();
  // The yes to the confirmation: the entry of state 200 becomes its result for its price
  // and materials; refused (state 13 at 7, nothing changed) when they no longer suffice.
  void ExecuteUpgrade();
  // The tab list again, then the first tab with rows (state 201); false when none has.
  bool SelectFirstFilledTab();

  const std::vector<tl_int32>& Tabs() const { return tabs_; }
  const std::vector<UpgradeListEntry>& UpgradeEntries() const { return upgrades_; }
  // The group row of the current tab; -1 none.
  tl_int32 CurrentTabRow() const;
  tl_int32 CurrentCategory() const;
  // The source item id of an upgrade entry (-1 for a missing entry).
  tl_int32 SourceIdOf(tl_int32 key) const;

  tl_int32 m_msgId = -1;
  tl_int32 m_sourceId = -1;
  tl_int32 m_resultId = -1;
  tl_int32 m_decidedCategory = -1;
  bool m_detailView = false;
  bool m_detailShown = true;
  // The cost under the cursor.
  tl_int32 m_cursorPrice = 0;
  tl_int32 m_cursorRequired = 0;
  tl_int32 m_cursorOwned = 0;
  tl_int32 m_cursorMaterial = -1;
  bool m_cursorHideCount = false;
  tl_int32 m_anim = 0;
  tl_int32 m_animRequest = 0;
  bool m_waitConfirm = false;
  bool m_waitMessageA = false;
  bool m_waitMessageB = false;
  bool m_waitFinal = false;
  tl_int32 m_stateNow = 0;
  tl_int32 m_stateBefore = 0;

 protected:
  tl_int32 ShopMode() const override { return 3; }
  void Confirm() override { DecideUpgrade(); }
  void Leave() override;
  void CloseNow() override;
  bool MayLeaveByPointer() const override;
  void RowValues(tl_int32 key, tl_int32& price, tl_int32& held, tl_int32& maximum, tl_int32& stacks) override;

 private:
  void Open();
  void Close();
  void AddPointerRegions();
  void HandleAnswers();
  void Refresh();
  void ShowRows();
  void ShowSummary();
  void ShowTabIcons();
  void UpdateTags();
  void UpdateAnimation();
  void ChangeTab(tl_int32 value);
  const UpgradeListEntry* EntryOf(tl_int32 key) const;
  bool Affordable(tl_int32 key) const;

  std::vector<tl_int32> tabs_;
  std::vector<UpgradeListEntry> upgrades_;
  tl_int32 lastTab_ = -1;
};

}  // namespace NS_ZARN
