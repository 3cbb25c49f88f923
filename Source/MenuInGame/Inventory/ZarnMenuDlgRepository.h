// The storage box screen ("c07-00"): one list per category tab holding the carried
// items and the boxed ones together (a stackable item boxed and carried is one row, the
// carried entry's), each row with how many are carried and how many boxed. Dedicated
// inputs move a whole entry or one item either way; decide enters the quantity mode, in
// which left and right move one item at a time. The box state (menu state 26) is
// shared with the menu script: 0 closed, 1 open asked, 2 list, 3 closing, 4 a notice
// (box full, inventory full) wanted. Registered by name as "ZarnMenuDlgRepository".
#pragma once

#include "Source/MenuInGame/Equip/ZarnMenuDlgEquipListCommon.h"

namespace NS_ZARN {

class DbgMenuDraw;
struct DbgMenuInput;

class ZarnMenuDlgRepository : public ZarnMenuDlgEquipListCommon {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  static constexpr tl_int32 kBoxState = 26;
  static constexpr tl_int32 kTabState = 131;
  static constexpr tl_int32 kSlotState = 128;
  static constexpr tl_float32 kMoveBlockSeconds = 0.3f;

  ZarnMenuDlgRepository();
  ~ZarnMenuDlgRepository() override;

  void Update(float dt) override;
  void SetProperty(tl_int32 id, VaRerez::VaRerezValue value) override;
  void OnInput() override;
  void OnInput(tl_int32 event, tl_int32 key, const MenuPointerInfo& info) override;
  void OnScrolled(bool up) override;
  void OnCursorMoved(bool up, bool changed) override;

  void OnCreate() override;
  void OnDestroy() override;
  void CollectEntries(tl_int32 slot, tl_int32 category, tl_int32 tab, std::vector<tl_int32>& entries,
                      std::vector<tl_int32>& order) override;
  bool FillRecord(tl_int32 position, tl_int32 code, EquipListRecord& record) override;
  tl_int32 GetTabCount() const override { return 8; }
  const tl_wchar* GetTabSelectDialogName() const override { return u"Ins_tab_select"; }

  // The code (2i + 1 inventory entry i, 2i box entry i) at a list position; -1 outside.
  tl_int32 CodeAtPosition(tl_int32 position) const;
  tl_int32 CodeAtCursor() const { return CodeAtPosition(m_scrollTop + m_cursorRow); }
  void RefreshList();
  void UpdateRowCounts();
  // The moves of the entry under the cursor: the whole entry or one item.
  bool DepositFromRow(tl_int32 code, bool all);
  bool WithdrawToRow(tl_int32 code, bool all);

  tl_int32 prevTab = -1;
  tl_int32 prevCategory = -1;
  tl_int32 prevSlot = -1;
  tl_int32 collectedTab = -1;
  tl_int32 boxAnimShown = 0;
  tl_int32 boxAnimRequest = 0;
  tl_int32 rowInventoryCount[4] = {};
  tl_int32 rowBoxCount[4] = {};
  bool rowPresent[4] = {};
  bool m_isChangeQuantityMode = false;
  bool noticePending = false;
  bool inventoryFullNotice = false;
  bool boxFullNotice = false;
  tl_float32 moveBlockTime = 0.0f;
  tl_int32 curBoxState = 0;
  tl_int32 prevBoxState = 0;
  // The page "ZarnMenuDlgRepository" under the menu manager's debug root (none without one).
  DbgMenuStaticLabelNode* debugNode = nullptr;

  // The display index of the entry on a visible row; -1 without one.
  tl_int32 DisplayIndexOfRow(tl_int32 row) const;

 private:
  void CreateNestedDialogs();
  void AddPointerRegions();
  void BuildDebugPage();
  void ReleaseDebugPage();
  static void DrawDebugLine(ZarnMenuDlgRepository* box, DbgMenuDraw& draw, tl_int32 line);
  static void IgnoreDebugInput(ZarnMenuDlgRepository* box, const DbgMenuInput& input, tl_int32 line);
  void EnterQuantityMode();
  void TransferResult(bool ok);
  void UpdateAnimation();
};

}  // namespace NS_ZARN
