// The base of every item list of the menus (the equipment candidates, the inventory, the
// storage box, the shop lists): a list box over two index vectors (the entries and their
// display order) that the concrete list collects and describes through named virtual
// operations. It sends one record per visible row to the row dialogs of the layout,
// keeps the view start of each tab in the menu states 301.., talks to its tab strip and
// shows the detail pages of the entry under the cursor through its page resolver.
// Registered by name as "ZarnMenuDlgEquipListCommon".
#pragma once

#include <vector>

#include "Source/MenuInGame/Equip/ZarnMenuDlgEquipObjects.h"
#include "Source/Menu/Widgets/ZarnMenuDlgListbox.h"

namespace NS_ZARN {

class DbgMenuNode;
class DbgMenuStaticLabelNode;

// What one visible row (or the entry under the cursor) shows.
struct EquipListRecord {
  tl_int32 context = -1;
  tl_int32 category = -1;  // -1: the list's category
  tl_int32 itemId = -1;
  tl_int32 durability = -1;  // -1: the inventory entry's own
  tl_int32 quantity = 0;
  tl_int32 secondCount = 0;
  tl_int32 thirdValue = -1;
  bool byInventoryIndex = true;
  bool equippedMark = false;
  tl_int32 price = -1;  // -1: none
  tl_int32 inventoryIndexOverride = -1;
};

// The resolver's tables: list kinds (0 weapon, 1 protector, 2 arrow or bolt, 3 ring,
// 4 goods, 5 spell goods), their detail pages, the tab sets of the inventory, storage
// and shop lists.
namespace equiplist {
inline constexpr tl_int32 kKinds = 6;
inline constexpr tl_int32 kPages = 3;
// The page objects of a kind (null: the kind has no such page).
const tl_wchar* PageObject(tl_int32 kind, tl_int32 page);
// Whether a kind's page has detail help (page 1 of every kind but goods).
bool HasDetailHelp(tl_int32 kind, tl_int32 page);
// The page-1 instance of a kind ("Ins_data_simple_arms" ...); null outside 0..5.
const tl_wchar* SimpleDataInstance(tl_int32 kind);
// The tab sets: 8, 14 or 2 tabs.
tl_int32 CategoryOfTab(tl_int32 tabCount, tl_int32 tab);
tl_int32 FirstSlotOfTab(tl_int32 tabCount, tl_int32 tab);
}  // namespace equiplist

class ZarnMenuDlgEquipListCommon : public ZarnMenuDlgListbox {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  // The remembered view start of tab t: state 301 + t (315 + t while state 117 is set),
  // for the tabs of the widest tab set; the views stay inside the states 300..329.
  static constexpr tl_int32 kViewStates = 301;
  static constexpr tl_int32 kWideViewStates = 315;
  static constexpr tl_int32 kViewTabs = 14;
  // The most visible rows a refresh sends (a script's row count beyond a screen's worth
  // is not sent row by row).
  static constexpr tl_int32 kMaxRefreshRows = 64;
  static_assert(kWideViewStates + kViewTabs - 1 <= 329 && kViewStates + kViewTabs - 1 < kWideViewStates,
                "the remembered views leave their states");

  // Clears the remembered views of states 301..310.
  ZarnMenuDlgEquipListCommon();
  ~ZarnMenuDlgEquipListCommon() override;

  // Only while visible.
  void Update(float dt) override;
  // The list box's events, then 2317 (the tab strip's move finished), 2512 (whether a
  // tab strip is present) and 2515 (the strip selected a tab: the view of the tab left
  // is remembered and the new tab's restored).
  void SetProperty(tl_int32 id, VaRerez::VaRerezValue value) override;
  void OnOpen() override {}
  void OnScrolled(bool up) override;
  void OnCursorMoved(bool up, bool changed) override;

  // ---- the resolver (page state and kinds)
  static tl_int32 KindOfItem(tl_int32 category, tl_int32 itemId);
  static tl_int32 KindOfSlot(tl_int32 slot, tl_int32 itemId);
  static tl_int32 FirstSlotOfCategory(tl_int32 category);
  // Hides the page objects of every kind (kinds 0-4 only unless the list mode is 1, 2,
  // 3 or 8), then shows the kind's page of the page state, or its last page when the
  // kind has no such page (the page state follows).
  void ShowPage(tl_int32 kind);
  // The next page of the kind, or page 0 after its last.
  void NextPage(tl_int32 kind);
  void NextPageOfItem(tl_int32 category, tl_int32 itemId) { NextPage(KindOfItem(category, itemId)); }

  // ---- the named virtual operations the concrete lists override
  virtual tl_int32 GetTabCount() const { return 0; }
  virtual void OnCreate();
  virtual void OnDestroy();
  virtual void PlaceListCursor();
  // Collects the entries and their order (context a, category c, group b).
  virtual void CollectEntries(tl_int32 /*a*/, tl_int32 /*c*/, tl_int32 /*b*/, std::vector<tl_int32>& /*entries*/,
                              std::vector<tl_int32>& /*order*/) {}
  // Orders the positions ascending by the display index of the inventory entries.
  virtual void SortEntries();
  // The tab strip learns the state; the arrow pair "I01_arrowlr" gets its arrows.
  virtual void SetTabState(tl_int32 stateIndex);
  virtual bool IsEntryDisabled(bool /*cursorRow*/, tl_int32 /*inventoryIndex*/) const { return false; }
  virtual bool IsTabBlackout() const { return false; }
  // The record of the entry at list position `position` (entry value `entry`, an
  // inventory index here): false when it lies outside the inventory or is not enabled.
  virtual bool FillRecord(tl_int32 position, tl_int32 entry, EquipListRecord& record);
  virtual const tl_wchar* GetTabSelectDialogName() const { return u"Ins_tab_select"; }
  virtual const tl_wchar* GetItemSelectButtonFormat() const { return u"Ins_button%d_item_select"; }
  virtual const tl_wchar* GetListSetFormat() const { return u"Ins_list_set%d"; }
  virtual const tl_wchar* GetAddEffectDialogName() const { return u"Ins_data_add_effect"; }
  // The page-1 instance of the kind of the slot and item.
  virtual const tl_wchar* GetSimpleDataDialogName(tl_int32 slot, tl_int32 itemId) const;

  // ---- refresh
  // Collects when asked, resends the rows when asked, updates the selected entry's page.
  void RefreshRows(tl_int32 a, tl_int32 b, tl_int32 c);
  // After the entry under the cursor was removed (the count still holding it): the view
  // pulls up a row or the cursor moves so that the cursor stays on its place in the list.
  void AdjustScrollAfterRemove();

  // ---- the tab strip
  // Selects tab d through the strip; the view of the tab left is remembered and the new
  // tab's restored.
  void SelectTab(tl_int32 tab);
  // A move request: next or previous, with or without wrap.
  void MoveTab(bool next, bool wrap);

  // The tab under the list's tab state (its menu state); 0 without one.
  tl_int32 GetCurrentTab() const;
  // The state of a tab's remembered view (by state 117's table when `wide`), or -1 for a
  // tab outside the tab sets.
  static tl_int32 ViewStateOfTab(tl_int32 tab, bool wide);
  // A tab's remembered view start; 0 for a tab outside the tab sets.
  static tl_int32 RememberedView(tl_int32 tab, bool wide);
  // Remembers the view start for the tab; nothing for a tab outside the tab sets.
  static void RememberView(tl_int32 tab, tl_int32 viewStart);

  std::vector<tl_int32>& GetEntries() { return entries_; }
  std::vector<tl_int32>& GetOrder() { return order_; }

  ZarnMenuDlgEquipListResolver resolver;
  tl_int32 m_pageState = 0;
  tl_int32 listMode = 0;
  tl_int32 m_selectedInvenId = -1;
  tl_int32 tabStateIndex = -1;
  tl_int32 m_sortListCursorCol = -1;
  bool m_needUpdateList = true;
  bool m_needCollectData = true;
  bool listCursorVisible = true;
  bool m_visibleSortListCursor = false;
  bool tabDialogPresent = true;
  bool m_isMovingTab = false;

 protected:
  // The list's category of the last refresh.
  tl_int32 listCategory_ = -1;

 private:
  void SendToTabStrip(tl_int32 id, const VaRerez::VaRerezValue& value);
  void SendRow(tl_int32 row, const EquipListRecord* record, tl_int32 inventoryIndex, bool disabled);
  void UpdateSelectedPage(const EquipListRecord* record, tl_int32 inventoryIndex);
  void PlaceSortCursor(tl_int32 row, bool shown);
  void ShowObject(const tl_wchar* name, bool visible);

  std::vector<tl_int32> entries_;
  std::vector<tl_int32> order_;
};

}  // namespace NS_ZARN
