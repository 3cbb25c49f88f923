// The sub menu: three rows during play reaching the written-message functions (write a
// message, rate the message in reach, the player's own messages). It reports itself in
// menu state 27 (0 closed, 2 open, 3 an item chosen or cancelled; others write 1 to ask
// for it) and tells an item use what was chosen in state 270 (-1 at set-up, 0 for
// writing). Registered by name as "ZarnMenuDlgSubMenu".
#pragma once

#include "Source/Menu/Widgets/ZarnMenuDlgListbox.h"

namespace NS_ZARN {

class ZarnMenuDlgSubMenu : public ZarnMenuDlgListbox {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  static constexpr tl_int32 kState = 27;
  static constexpr tl_int32 kChoiceState = 270;
  static constexpr tl_int32 kRows = 3;
  static constexpr tl_int32 kDialogKey = 0;
  static constexpr tl_int32 kFirstRowKey = 100;
  static const tl_wchar* const kPlacementDialog;

  ZarnMenuDlgSubMenu() {}
  ~ZarnMenuDlgSubMenu() override {}

  // The list box's properties, then 1004 set-up, 1005 tear-down, 1016 open (0) or
  // close (1).
  void SetProperty(tl_int32 id, VaRerez::VaRerezValue value) override;
  void Update(float dt) override;
  void OnInput() override;
  void OnInput(tl_int32 event, tl_int32 key, const MenuPointerInfo& info) override;
  void OnCursorMoved(bool up, bool changed) override;

  void Decide();
  void Cancel();
  void RefreshTexts();
  void UpdateOpenClose();

  tl_int32 shownRequest = 0;
  tl_int32 pendingRequest = 0;
  tl_uint8 greyed[kRows] = {};
};

// The four one-line operations on the sub menu's states for its callers.
bool IsSubMenuChoiceWrite();
void CloseSubMenuState();
void RequestSubMenu();
bool IsSubMenuStateSet();

}  // namespace NS_ZARN
