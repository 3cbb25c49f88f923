// The gesture menu: the palette of seven gesture buttons the player performs a gesture
// from (or hands a slot to the gesture list), following the gesture menu state (menu
// state 52: 1 opened, 2 back from the list, 3 the list for the selected slot, 7 closing
// after performing or cancelling, 9 closing everything); and the small button group
// that publishes its row's gesture once per creation. A performed gesture goes to the
// player's controller through menu state 162 (a gesture table row). Registered by name
// as "ZarnMenuDlgGestureExe" and "ZarnMenuDlgGesture".
#pragma once

#include "Source/Menu/Widgets/ZarnMenuDlgButtonGroup.h"

namespace NS_ZARN {

class DbgMenuNode;
class DbgMenuStaticLabelNode;
class GestureEquipData;

// The gesture table row of a palette slot word: its low half taken as a signed number
// and shifted right by one; -1 for an empty slot (negative, or a row above 15).
tl_int32 GestureSlotRow(tl_uint32 word);
// The icon of a gesture table row (-1 for the empty row and outside the table).
tl_int32 GestureRowIcon(tl_int32 row);

class ZarnMenuDlgGestureExe : public ZarnMenuDialog {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  static constexpr tl_int32 kState = 52;
  static constexpr tl_int32 kPerformState = 162;
  static constexpr tl_int32 kSlotValueState = 163;
  static constexpr tl_int32 kButtons = 7;
  static constexpr tl_int32 kStartButton = 3;
  static constexpr tl_int32 kFirstButtonKey = 100;
  static constexpr tl_int32 kDialogKey = 99999999;
  static constexpr tl_int32 kNameTag = 465;

  // The debug page is built under the menu manager's debug node when there is one.
  ZarnMenuDlgGestureExe();
  // The gesture menu state goes back to 0.
  ~ZarnMenuDlgGestureExe() override;
  // "ZarnMenuDlgGestureExe" under the node: the selected button and the cursor's flag.
  // Nothing without a node.
  void BuildDebugPage(DbgMenuNode* parent);
  DbgMenuStaticLabelNode* GetDebugNode() const { return debugNode; }

  void Update(float dt) override;
  // The base's, then 1004 the palette's set-up, 1005 the pointer regions removed.
  void SetProperty(tl_int32 id, VaRerez::VaRerezValue value) override;
  void OnInput(tl_int32 event, tl_int32 key, const MenuPointerInfo& info) override;

  void SetupPalette();
  void RefreshIcons();
  // Whether the selection changed.
  bool HandleInput();
  void Execute();
  void EditSlot();
  void Cancel();
  void CloseAll();
  void PlaceCursor();

  tl_int32 selected = 0;
  tl_uint8 cursorMoved = 0;
  tl_int32 unused = 0;
  DbgMenuStaticLabelNode* debugNode = nullptr;

 private:
  // The palette block of the local player; null without one.
  static GestureEquipData* Palette();
  bool Select(tl_int32 to);
};

class ZarnMenuDlgGesture : public ZarnMenuDlgButtonGroup {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  static constexpr tl_int32 kRowState = 260;
  // The gesture table row of each button row (-1 none; rows above 7 none).
  static tl_int32 RowGesture(tl_int32 row);

  ZarnMenuDlgGesture() {}
  ~ZarnMenuDlgGesture() override {}

  void OnOpen() override;
  void Update(float dt) override;
  void OnMoved(bool changed) override;

  tl_int32 unused = 0;
  tl_uint8 published = 0;
};

}  // namespace NS_ZARN
