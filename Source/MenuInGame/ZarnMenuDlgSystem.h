// The system menu: the start menu's fourth tab, five rows (environment options,
// brightness, PC display settings, key configuration, quitting). Its menu script opens
// and closes it (property 1016) and asks the quit question (1017); it reports itself in
// menu state 42 (0 closed, 1 asked for, 2 open, 3 handed over or cancelled, 4 quitting
// chosen) and opens the option dialogs through their states. Registered by name as
// "ZarnMenuDlgSystem".
#pragma once

#include "Source/Menu/System/ZarnMenuDialog.h"

namespace NS_ZARN {

class DbgMenuNode;
class DbgMenuStaticLabelNode;

class ZarnMenuDlgSystem : public ZarnMenuDialog {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  static constexpr tl_int32 kState = 42;
  static constexpr tl_int32 kRows = 5;
  static constexpr tl_int32 kQuitRow = 4;
  static constexpr tl_int32 kDialogKey = 99999999;
  static constexpr tl_int32 kNextTabKey = 10000000;
  static constexpr tl_int32 kPrevTabKey = 10000001;
  // The key-guide text of each row.
  static constexpr tl_int32 kKeyGuides[kRows] = {16500, 16503, 16504, 16505, 16502};

  // Its debug page goes under the menu manager's debug node, when there is one.
  ZarnMenuDlgSystem();
  ~ZarnMenuDlgSystem() override;

  // The base's properties, then 1004 set-up, 1005 tear-down, 1016 open (0) or close (1),
  // 1017 the quit question (0).
  void SetProperty(tl_int32 id, VaRerez::VaRerezValue value) override;
  void Update(float dt) override;
  void OnInput(tl_int32 event, tl_int32 key, const MenuPointerInfo& info) override;

  void HandleInput();
  void Decide();
  void Cancel();
  void WaitQuitAnswer();
  void RefreshRows();
  void UpdateOpenClose();
  void UpdateKeyGuide();
  tl_int32 LastRow() const { return quitUnavailable ? kQuitRow - 1 : kQuitRow; }
  // "システムメニュー|System Menu" under the node: the switch that counts the play as
  // multiplayer. Nothing without a node.
  void BuildDebugPage(DbgMenuNode* parent);
  DbgMenuStaticLabelNode* GetDebugNode() const { return debugNode; }

  tl_uint8 quitUnavailable = 0;
  tl_int32 row = 0;
  tl_uint8 waitingQuitAnswer = 0;
  tl_int32 shownRequest = 0;
  tl_int32 pendingRequest = 0;
  tl_uint8 nextTabClicked = 0;
  tl_uint8 prevTabClicked = 0;
  // The debug switch that counts the play as multiplayer.
  bool forceMultiMode = false;
  DbgMenuStaticLabelNode* debugNode = nullptr;

 private:
  void Setup();
  void MoveRow(tl_int32 to);
  void PageTab(bool next);
};

}  // namespace NS_ZARN
