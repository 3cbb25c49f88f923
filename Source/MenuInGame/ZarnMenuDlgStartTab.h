// The start menu: the row of four tabs (items, equipment, status, system) the player
// opens in play. Each tab's screen watches its own menu state (2, 3, 21, 42): the start
// menu opens a screen by writing that state and learns from its phase (state 8) when the
// screen was left. The placement dialog beside it plays the menu's open and close
// animations and holds the line help and the key guide. Registered by name as
// "ZarnMenuDlgStartTab".
#pragma once

#include "Source/Menu/System/ZarnMenuDialog.h"

namespace NS_ZARN {

class DbgMenuNode;
class DbgMenuStaticLabelNode;

class ZarnMenuDlgStartTab : public ZarnMenuDialog {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  static constexpr tl_int32 kPhaseState = 8;
  static constexpr tl_int32 kSelectedTabState = 75;
  static constexpr tl_int32 kOpenState = 125;
  static constexpr tl_int32 kTabs = 4;
  static constexpr tl_int32 kNextTabKey = 10000000;
  static constexpr tl_int32 kPrevTabKey = 10000001;
  static constexpr tl_int32 kDialogKey = 4;
  // The placement dialog and the nested help dialogs.
  static const tl_wchar* const kPlacementDialog;
  static constexpr const tl_wchar* kLineHelpDialog = u"Ins_linehelp";
  static constexpr const tl_wchar* kKeyGuideDialog = u"Ins_keyguid";
  // The screen state of each tab.
  static constexpr tl_int32 kTabCodes[kTabs] = {2, 3, 21, 42};

  // Its debug page goes under the menu manager's debug node, when there is one.
  ZarnMenuDlgStartTab();
  // The pointer regions go; a profile save is requested when there is game data, state
  // 20 is clear and no tutorial runs (state 138 then 1); the debug page goes.
  ~ZarnMenuDlgStartTab() override;

  void Update(float dt) override;
  // The base's properties; event 1001 also switches input off.
  void SetProperty(tl_int32 id, VaRerez::VaRerezValue value) override;
  // Binds the layout objects, the arrows, the cursor, the help dialogs and the regions.
  void OnOpen() override;
  // Pointer events of the tab regions and the category arrows (phase 8 only).
  void OnInput(tl_int32 event, tl_int32 key, const MenuPointerInfo& info) override;

  void HandleInput();
  void OpenSelectedTab();
  void Close();
  void RefreshHelpTexts();
  void RefreshTabHighlight();
  // "スタートタブ|ZarnMenuDlgStartTab" under the node: the switches of the pad input
  // and of the cursor's visibility. Nothing without a node.
  void BuildDebugPage(DbgMenuNode* parent);
  DbgMenuStaticLabelNode* GetDebugNode() const { return debugNode; }

  bool inputEnabled = false;
  tl_float32 animSpeed = 1.0f;
  EzMenu::EzMenuDlgObj* cursorObject = nullptr;
  EzMenu::EzMenuDlgObj* arrowsObject = nullptr;
  EzMenu::EzMenuDlgObj* tabObjects[kTabs] = {};
  tl_uint8 refreshHelp = 0;
  tl_uint8 refreshTabs = 0;
  tl_int32 shownTab = -1;
  tl_uint8 nextTabClicked = 0;
  tl_uint8 prevTabClicked = 0;
  bool cursorVisible = false;
  DbgMenuStaticLabelNode* debugNode = nullptr;

 private:
  void MoveTab(tl_int32 tab);
  void LeaveMenu();
  bool IsPlacementAnimating() const;
  void PlayPlacement(const tl_wchar* scene, bool blocking);
};

// Pages the start menu to the tab of the screen-state code (2, 3, 21, 42), closing the
// screens of its neighbours; the phase stays. False for any other code, and for the
// items or status tab while its screen is already open.
bool SwitchStartMenuTab(tl_int32 code);
// To the next tab (3 goes round to 0) or the previous one (0 to 3); false when the
// selected tab is not 0..3.
bool SwitchStartMenuTabStep(bool next);

}  // namespace NS_ZARN
