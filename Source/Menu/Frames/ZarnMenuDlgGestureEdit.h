// The gesture list inside the gesture menu: the learnt gestures of the local player in
// their display order. Menu state 52 chooses its task: 3 puts the gesture under the
// cursor into the gesture slot chosen in the gesture menu (state 163), anything else
// reorders (decide picks a gesture up, a second decide drops it where the cursor is).
// It changes the player's gesture data directly; they are saved with the character.
// Registered by name as "ZarnMenuDlgGestureEdit" on the list box.
#pragma once

#include "Source/Menu/Widgets/ZarnMenuDlgListbox.h"

namespace NS_ZARN {

class GestureEquipData;
class GestureGameData;

class ZarnMenuDlgGestureEdit : public ZarnMenuDlgListbox {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  static constexpr tl_int32 kTaskState = 52;
  static constexpr tl_int32 kChosenSlotState = 163;
  static constexpr tl_int32 kRows = 4;
  static constexpr tl_int32 kRowKeyBase = 200;
  static constexpr tl_int32 kScrollBarKey = 0;
  // Display indices 0..15: the list never holds more.
  static constexpr tl_int32 kMaxListed = 16;

  ZarnMenuDlgGestureEdit() {}
  ~ZarnMenuDlgGestureEdit() override {}

  // The list box's properties, then 1004 sets the list up and 1005 tears it down.
  void SetProperty(tl_int32 id, VaRerez::VaRerezValue value) override;
  // The list box update, the list rebuilt when dirty, the four rows, the cursor, and the
  // gesture menu's close request.
  void Update(float dt) override;
  using ZarnMenuDialog::OnInput;
  // The menu input bits: up and down, decide, cancel, dismiss.
  void OnInput() override;
  // Pointer events of the rows (keys 200..) and the scroll bar (key 0).
  void OnInput(tl_int32 event, tl_int32 key, const MenuPointerInfo& info) override;
  void OnScrolled(bool up) override;
  void OnCursorMoved(bool up, bool changed) override;
  // "list_cursor" onto "list_cursor<row>_<column>".
  void PlaceCursor() override;

  // The display indices of the learnt gestures in order; list dirty cleared.
  void RebuildList();
  // Decide while reordering: pick the position under the cursor up, or move the picked
  // gesture there.
  void PickOrMove();
  // Decide while equipping: the gesture under the cursor into the chosen slot.
  void Equip();

  tl_int32 GetListLength() const { return listLength_; }
  // The display index at a list position, -1 outside the list.
  tl_int32 GetListEntry(tl_int32 position) const {
    return position >= 0 && position < listLength_ ? list_[position] : -1;
  }
  tl_int32 GetPositionUnderCursor() const { return m_cursorRow * m_columns + m_scrollTop + m_cursorColumn; }

  // Raised by the gesture menu's execution dialog (a secondary click while state 52 is 3
  // or 6); the list takes it in its next update.
  static void RaiseCloseRequest(bool on);
  static bool IsCloseRequested();

  bool listDirty = false;
  tl_int32 pickedPosition = -1;

 private:
  void Setup();
  void Teardown();
  void RefreshRow(tl_int32 row);
  void Decide();
  void LeaveTask();

  tl_int32 list_[kMaxListed] = {};
  tl_int32 listLength_ = 0;
};

// The local player's gesture list and gesture slots (null without them).
GestureGameData* LocalGestureData();
GestureEquipData* LocalGestureEquipData();

}  // namespace NS_ZARN
