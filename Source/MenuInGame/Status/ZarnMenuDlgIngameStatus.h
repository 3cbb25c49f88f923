// The start menu's status screen ("i05-00", menu state 21): two pages of the player's
// values (the status text tags, kept filled from the menus' player record), switching to
// the neighbouring start-menu screens, the help request, the key guide and the open and
// close animation. State 21: 1 opened, 2 shown (end of the open animation), 3 leaving,
// 0 once the close animation has ended. Registered by name as "ZarnMenuDlgIngameStatus".
#pragma once

#include "Source/Menu/System/ZarnMenuDialog.h"

namespace NS_ZARN {

namespace soulstatus {
// The open and close presentation the character screens share: a new request plays the
// dialog's animation forwards (or the playing one backwards); once it has ended, state
// `state` becomes `openedValue` after an open and 0 after a close.
void RunOpenClose(EzMenu::EzMenuDialog& dialog, tl_int32& current, tl_int32& requested, tl_int32 state,
                  tl_int32 openedValue);
}  // namespace soulstatus

class ZarnMenuDlgIngameStatus : public ZarnMenuDialog {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  static constexpr tl_int32 kScreenState = 21;
  static constexpr tl_int32 kCategoryRightKey = 10000000;
  static constexpr tl_int32 kCategoryLeftKey = 10000001;
  static constexpr tl_int32 kWholeKey = 99999999;

  ZarnMenuDlgIngameStatus() {}
  void Update(float dt) override;
  // The base's properties, then 1005 the pointer regions removed, 1016 open (0) or
  // close (1).
  void SetProperty(tl_int32 id, VaRerez::VaRerezValue value) override;
  // A click on "category_right"/"category_left" asks for the next/previous screen; a
  // right click anywhere leaves (or, while the help is up, asks the help to close); the
  // pointer over a value of the shown page picks that value's help item (help group 20
  // for page 0, 21 for page 1).
  void OnInput(tl_int32 event, tl_int32 key, const MenuPointerInfo& info) override;
  // Once per set-up: the placement dialog's "R02-05" (the whole screen), "category_right"
  // and "category_left", and the objects under the screen's own "R02-06" (page 1, keys
  // from 0) and "R02-05" (page 0, keys from 35).
  void AddPointerRegions();

  void HandleInput();
  void Refresh();
  void ShowPageObjects();
  // The screen code of the next (or previous) start-menu tab from the selected one.
  static tl_int32 NeighbourScreen(tl_int32 tab, bool next);

  tl_int32 page = 1;
  tl_uint8 regionsRegistered = 0;
  tl_int32 currentTarget = 0;
  tl_int32 requestedTarget = 0;
  tl_uint8 nextClicked = 0;
  tl_uint8 previousClicked = 0;
};

}  // namespace NS_ZARN
