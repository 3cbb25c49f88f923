// The inventory screen ("i01-00"): every carried item by category tab, in display order,
// with its counts, the detail pages of the item under the cursor and the three status
// pages beside the list. Deciding an item opens the command menu ("Ins_I01-01"): use,
// discard (a pick-up dropped at the player), reorder (pick an item, then its new place)
// and deposit; deciding the box key (goods 110) switches to the storage view, where
// deciding an item takes it out of the box. The screen talks to its menu script through
// menu state 2 (0 closed, 1 open asked, 2 list, 3 closing, 4 command menu, 5 deposit
// chosen, 6..11 a general dialog wanted) and the property events of the script.
// Registered by name as "ZarnMenuDlgInventory". Main thread only (menu update).
#pragma once

#include "Source/MenuInGame/Equip/ZarnMenuDlgEquipListCommon.h"

namespace NS_ZARN {

class ZarnMenuDlgInventory : public ZarnMenuDlgEquipListCommon {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  enum tag_INVEN_MODE : tl_int32 { Normal = 2, Manage = 3, Sort = 4, Depo = 5 };
  static constexpr tl_int32 kTabState = 108;
  static constexpr tl_int32 kStorageViewState = 117;
  static constexpr tl_int32 kBoxKeyGoods = 110;
  static constexpr const tl_wchar* kCommandMenu = u"Ins_I01-01";

  // Module words shared with the command menu and the player character.
  static tl_int32 PendingInventoryCommand;
  static bool s_isPrevUsingItem;
  static bool InventoryRefreshRequest;
  static bool InventoryUsedUp;
  static ZarnMenuDlgInventory* InventoryDialog;

  ZarnMenuDlgInventory();
  ~ZarnMenuDlgInventory() override;

  void Update(float dt) override;
  bool SetActive(bool active) override;
  void SetProperty(tl_int32 id, VaRerez::VaRerezValue value) override;
  // Pad input (the list box calls it each frame).
  void OnInput() override;
  void OnInput(tl_int32 event, tl_int32 key, const MenuPointerInfo& info) override;
  void OnScrolled(bool up) override;
  void OnCursorMoved(bool up, bool changed) override;

  void OnCreate() override;
  void OnDestroy() override;
  void CollectEntries(tl_int32 slot, tl_int32 category, tl_int32 tab, std::vector<tl_int32>& entries,
                      std::vector<tl_int32>& order) override;
  // Stable: equal display indices keep the inventory (or box) order.
  void SortEntries() override;
  bool IsEntryDisabled(bool cursorRow, tl_int32 inventoryIndex) const override;
  bool IsTabBlackout() const override { return m_curInvenMode != Normal; }
  bool FillRecord(tl_int32 position, tl_int32 entry, EquipListRecord& record) override;
  const tl_wchar* GetTabSelectDialogName() const override;
  // 14 while the storage view is on (state 117), else 8.
  tl_int32 GetTabCount() const override;

  bool IsStorageView() const;
  // The entry (inventory or box index) at a list position; -1 outside.
  tl_int32 EntryAtPosition(tl_int32 position) const;
  tl_int32 SelectedEntry() const { return EntryAtPosition(m_selectedInvenId); }

  // ---- the screen's steps
  void RefreshList();
  void Cancel();
  void UpdateHelpTexts();
  void AdvanceStatusPage();
  void UpdatePlacementAnimation();
  // The status pages each frame: the attuned spells of "Ins_R02-00", the player's values
  // into the status tags and the refresh (1007) of the page after the shown one.
  void UpdateStatusPages();
  void EnterManageMode();

  // ---- the item actions
  void InventoryDecide();
  void OpenCommandMenu(tl_int32 index);
  void UpdateCommandMenuAvailability(tl_int32 index);
  bool IsItemUsableFromMenu(tl_int32 index) const;
  bool CanDepositItem(tl_int32 index) const;
  void TakePendingCommand();
  void RequestItemUse(tl_int32 index);
  void PrepareDiscard();
  void DiscardItem(tl_int32 chosen);
  void RestoreDefaultOrder();
  void PrepareDeposit(tl_int32 index);
  void WithdrawFromStorage(tl_int32 boxIndex);
  bool TransferItem(tl_int32 index, tl_int32 count);
  void ShowGeneralDialog(tl_int32 kind);
  void ProcessInventoryAnswers();

  bool isSetUp = false;
  tl_int32 m_curInvenMode = Normal;
  tl_int32 m_srcSelectedInvenId = -1;
  tl_int32 m_dstSelectedInvenId = -1;
  bool isJustActivated = false;
  tl_int32 quantityTargetIndex = -1;
  tl_int32 statusPage = 0;
  tl_int32 savedTab = -1;
  tl_int32 placementAnimShown = 0;
  tl_int32 placementAnimRequest = 0;
  tl_int32 secondAnimShown = 0;
  tl_int32 secondAnimRequest = 0;
  bool answerPending[7] = {};
  // Message id, captions A and B, minimum, initial value, maximum.
  tl_int32 dialogRequest[6] = {};
  bool tabRightClicked = false;
  bool tabLeftClicked = false;
  // The page "ZarnMenuDlgInventory" under the menu manager's debug root (none without one).
  DbgMenuStaticLabelNode* debugNode = nullptr;

 private:
  void BuildDebugPage();
  void ReleaseDebugPage();
  void AddPointerRegions();
  void SwapViewTab();
  void SendToCursors(tl_int32 event);
  void SendCommandMenu(tl_int32 id, tl_int32 value);
  void PrepareRequest(tl_int32 message, tl_int32 a, tl_int32 b, tl_int32 minimum, tl_int32 maximum, tl_int32 initial,
                      tl_int32 state);
};

class DbgMenuItem;
// The debug list box of the list mode ("m_curInvenMode : %s", the four modes and an
// empty row); its row at construction is the mode's, -1 for a mode of no row.
DbgMenuItem* NewInvenModeDbgListBox(tl_int32* mode);
// The start-menu page the page inputs ask for from page state 0..3 (157 next, 158
// previous): 3, 21, 42, 2 and 42, 2, 3, 21; -1 for another page state.
tl_int32 InventoryPageRequest(bool next, tl_int32 page);

// Asks the inventory to open: the storage view off, the open dialog shown, or the
// open request (state 2 := 1) when it is closed.
void OpenInventory();

}  // namespace NS_ZARN
