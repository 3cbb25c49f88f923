// What the buy, sell and repair shops share: the item list over the tab tables, the four
// shop rows beside the list ("Ins_shop_data_list"), the pad and pointer inputs, the open
// and close steps and the tail of a transaction. Each shop says which entries a tab
// lists, what a row shows, what its confirm does and how it is left. The menu script
// talks to a shop through events and the menu states of the shop (state 200 the list
// position chosen, 201 the tab, 206 the confirmation kind; see each shop).
#pragma once

#include "Source/MenuInGame/Equip/ZarnMenuDlgEquipListCommon.h"

namespace NS_ZARN {

class DbgMenuStaticLabelNode;

class ShopDialogFrame : public ZarnMenuDlgEquipListCommon {
 public:
  static constexpr tl_int32 kChosenState = 200;
  static constexpr tl_int32 kTabState = 201;
  static constexpr tl_int32 kFilterState = 202;
  static constexpr tl_int32 kPriceState = 205;
  static constexpr tl_int32 kKindState = 206;
  static constexpr tl_int32 kNothingState = 207;
  static constexpr tl_int32 kWholeKey = 99999999;
  static constexpr tl_int32 kRows = 4;

  // The eight tabs of the buy and sell shops and the two of the repair shop: category,
  // filter value and detail panel kind (-1 outside).
  static tl_int32 TabCategory(tl_int32 tabCount, tl_int32 tab);
  static tl_int32 TabFilter(tl_int32 tabCount, tl_int32 tab);
  static tl_int32 TabPanelKind(tl_int32 tabCount, tl_int32 tab);

  ShopDialogFrame();
  ~ShopDialogFrame() override;

  void OnInput() override;
  void OnInput(tl_int32 event, tl_int32 key, const MenuPointerInfo& info) override;
  void OnScrolled(bool up) override;
  void OnCursorMoved(bool up, bool changed) override;
  tl_int32 GetTabCount() const override { return tabCount_; }

  // The entry key at a list position; -1 outside the order.
  tl_int32 KeyAtPosition(tl_int32 position) const;
  tl_int32 CursorPosition() const { return m_scrollTop + m_cursorRow; }
  tl_int32 KeyAtCursor() const { return KeyAtPosition(CursorPosition()); }
  tl_int32 EntryCount() const;
  // The tab searched first with entries (event 2503).
  tl_int32 FirstTab() const { return firstTab_; }

  tl_int32 m_lastTab = -1;
  tl_int32 m_lastCategory = -1;
  tl_int32 m_lastFilter = -1;
  tl_int32 m_category = -1;

 protected:
  // ---- what a shop says
  // 1 buy, 0 sell, 2 repair.
  virtual tl_int32 ShopMode() const = 0;
  virtual void Confirm() = 0;
  // Input 151 or a right click: leave; input 154: close.
  virtual void Leave() = 0;
  virtual void CloseNow() = 0;
  virtual bool MayLeaveByPointer() const = 0;
  // The price, count held and maximum count of a row's key (-1 not shown).
  virtual void RowValues(tl_int32 key, tl_int32& price, tl_int32& held, tl_int32& maximum, tl_int32& stacks) = 0;

  // ---- the shared steps
  // The frame's open steps 1-5 (the name of the debug page, the completion state, the
  // list kind, the strip not the shop's and the placement object to hide).
  void OpenFrame(tl_int32 completionState, tl_int32 listKind, const tl_wchar* otherStrip, const tl_wchar* placementObject);
  // Pointer regions gone, vectors freed, states 78 and 79 -1, the profile save asked, the
  // talking time.
  void CloseFrame();
  // Collect and show when a flag is set (the buy shop) or the tab changed (the others).
  void UpdateTabData(bool onlyWhenChanged, bool filterFromState, bool writeFilter);
  // Event 2503: the first tab that lists something; false when none does.
  bool SearchFirstTab(tl_int32 tabs, bool stopAtFirst, bool markEmpty);
  void SendShopRows();
  // After a transaction: states 200 and 206, both collect flags; when the entry left the
  // list the cursor keeps its place; a list of one entry goes back to page 0.
  void TransactionTail(bool removed, tl_int32 countBefore, tl_int32 completionState);
  // The player's soul, 0 without player data.
  static tl_int64 Soul();
  // The shop's debug page under the menu manager's debug root (once): the shop's name
  // and the label "Boot Shop[push enter]" that asks for the shop (the state at 1). Null
  // without a debug root. The page lives until the dialog goes.
  DbgMenuStaticLabelNode* CreateShopDebugPage(const tl_wchar* name, tl_int32 bootState);
  void DestroyDebugPage();
  // The pointer regions of the open shop: the whole dialog, the visible rows ("list%d" of
  // "Ins_data_list" 200 + i, "button%d_0" of "Ins_I02-02" 100 + i), the tab-arrow strip
  // (0) and, but in the buy shop, the scroll bar (1). The shop's own regions go at close.
  void AddShopPointerRegions();
  DbgMenuStaticLabelNode* m_debugNode = nullptr;

  tl_int32 tabCount_ = 8;
  tl_int32 firstTab_ = 0;
  bool filterFromState_ = false;
  tl_int32 bootState_ = -1;
};

}  // namespace NS_ZARN
