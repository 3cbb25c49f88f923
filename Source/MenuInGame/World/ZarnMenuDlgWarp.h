// The warp menu: at a bonfire, the list of the other unlocked bonfires (in the order of
// the destination table), a confirmation, and the chosen journey handed to the event
// scripts ("Lua_Warp" with the origin and the destination's bonfire id). It follows the
// warp state (menu state 36: 0 closed, 1 opened where nothing else is unlocked, 3 the
// list, 4 closing, 5 confirming); its menu script sets it up (1004), tears it down
// (1005), plays its open and close (1016 0 / 1) and asks for the notice or the
// confirmation (1017 0 / 1). The warp plate shows one label of the screen by menu state
// 215. Registered by name as "ZarnMenuDlgWarp" and "ZarnMenuDlgWarpPlate".
#pragma once

#include "ClassLibrary/Core/Util/TLVector.h"
#include "Source/Event/WarpDestinations.h"
#include "Source/Menu/Widgets/ZarnMenuDlgListbox.h"

namespace NS_ZARN {

class DbgMenuNode;
class DbgMenuStaticLabelNode;

class ZarnMenuDlgWarp : public ZarnMenuDlgListbox {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  static constexpr tl_int32 kState = 36;
  static constexpr tl_int32 kVisibleRows = 11;
  static constexpr tl_int32 kNameSlots = 13;
  static constexpr tl_int32 kFirstNameTag = 276;
  static constexpr tl_int32 kDialogKey = 1;
  static constexpr tl_int32 kFirstRowKey = 100;
  static constexpr const tl_wchar* kPlacementDialog = u"DIALOG_F09\u914D\u7F6E\u30C0\u30A4\u30A2\u30ED\u30B0";

  // The debug page is built under the menu manager's debug node when there is one.
  ZarnMenuDlgWarp();
  ~ZarnMenuDlgWarp() override;
  // "ZarnMenuDlgWarp" under the node: the origin, the requested byte and the dialog's
  // waits. Nothing without a node.
  void BuildDebugPage(DbgMenuNode* parent);
  DbgMenuStaticLabelNode* GetDebugNode() const { return debugNode; }

  void Update(float dt) override;
  void SetProperty(tl_int32 id, VaRerez::VaRerezValue value) override;
  void OnInput(tl_int32 event, tl_int32 key, const MenuPointerInfo& info) override;
  // The list box's hooks: the menu input, and the cursor sound and event.
  void OnInput() override;
  void OnCursorMoved(bool up, bool changed) override;

  // 1004: the destination list of the unlocked rows other than the origin, the pointer
  // regions of the scroll bar, the dialog and the visible rows.
  void SetupList();
  // Tags "warpName1".."warpName13" from the rows from the scroll offset on.
  void UpdatePlaceNameTags();
  void Select();
  void Close(bool decideSound);
  void UpdateGeneralDialogWait();
  void UpdateAnimationWait();

  // Appends a destination inside an allocation transaction; false (the row left out)
  // when the list could not grow.
  bool AppendDestination(const WarpDestination& destination);
  tl_int32 DestinationCount() const { return static_cast<tl_int32>(destinations.size()); }

  TLUT::TLVector<WarpDestination> destinations;
  tl_uint8 noticePending = 0;
  tl_uint8 confirmPending = 0;
  tl_uint8 closePending = 0;
  tl_uint8 openingWait = 0;
  tl_uint8 finishingWait = 0;
  tl_int32 unused = 0;
  DbgMenuStaticLabelNode* debugNode = nullptr;
};

class ZarnMenuDlgWarpPlate : public ZarnMenuDialog {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  static constexpr tl_int32 kRowState = 215;
  // Action-event message ids by row (state 215 - 2) and plate index.
  static constexpr tl_int32 kLabels[8][5] = {
      {10010600, 10010608, 10010614, 10010620, 10010621}, {10010601, 10010609, 10010615, 10010622, 0},
      {10010602, 10010610, 10010616, 10010623, 0},         {10010603, 10010611, 10010617, 10010624, 0},
      {10010604, 10010612, 10010618, 10010625, 0},         {10010605, 10010613, 10010619, -1, 0},
      {82000000, -1, -1, -1, 0},                           {84000000, -1, -1, -1, 0}};

  ZarnMenuDlgWarpPlate() {}
  ~ZarnMenuDlgWarpPlate() override {}

  void Update(float dt) override;
  // 4100: the plate index, then the label.
  void SetProperty(tl_int32 id, VaRerez::VaRerezValue value) override;
  void OnOpen() override {}
  // The "block_name" text from the label of the row and plate (nothing while state 215
  // is below 2, for a row past the table or a plate index outside 0..4).
  void UpdateLabel();

  tl_int32 plateIndex = 0;
};

}  // namespace NS_ZARN
