// The button group: the base of the command menus laid out as a grid of buttons. The
// direction inputs move a selection over the grid, skipping positions without a button
// object ("button<row>_<column>"); the layout object "cursor" follows the selection onto
// the cursor-position objects ("cursor<row>_<column>"). A decision writes the decided
// button's index (row-major) into a menu state; a cancel sets menu state 100 to 1.
// Registered by name as "ZarnMenuDlgButtonGroup".
#pragma once

#include "Source/Menu/System/ZarnMenuDialog.h"

namespace NS_ZARN {

class ZarnMenuDlgButtonGroup : public ZarnMenuDialog {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  static constexpr tl_int32 kRowCountProperty = 3004;
  static constexpr tl_int32 kColumnCountProperty = 3005;
  static constexpr tl_int32 kResultStateProperty = 3006;
  // The largest grid side the properties accept: a layout names every button by its row
  // and column, and no layout holds more.
  static constexpr tl_int32 kMaxGridSide = 4096;
  enum Direction : tl_int32 { kUp = 0, kRight = 1, kDown = 2, kLeft = 3 };

  ZarnMenuDlgButtonGroup() {}
  ~ZarnMenuDlgButtonGroup() override {}

  // While visible: the base update; then, when active and menu state 172 (input held) is
  // clear, HandleInput and, when it acted, PlaceCursor.
  void Update(float dt) override;
  // The base properties, then 3004 rows, 3005 columns (each 0..kMaxGridSide, others
  // change nothing) and 3006 the state that receives decisions.
  void SetProperty(tl_int32 id, VaRerez::VaRerezValue value) override;

  virtual void OnDecide() {}
  virtual void OnCancel() {}
  virtual void OnMoved(bool /*changed*/) {}
  virtual bool OnBeforeMove(tl_int32 /*direction*/, bool /*wrap*/) { return false; }
  // The first input that applies, in the order left, right, up, down (pressed before
  // repeating), decide, cancel; whether one applied.
  virtual bool HandleInput();

  // One column or row in the direction, on to the next position that has a button;
  // pressed inputs wrap round the grid, repeating ones stop at its edge. Whether the
  // selection moved (a search that wraps back to its start counts as moved).
  bool MoveColumn(bool right, bool wrap);
  bool MoveRow(bool up, bool wrap);
  // Moves the object "cursor" onto the cursor-position object of the selection.
  void PlaceCursor();
  // The button object at (row, column), or null.
  EzMenu::EzMenuDlgObj* FindButton(tl_int32 row, tl_int32 column) const;

  tl_int32 m_row = 0;
  tl_int32 m_column = 0;
  tl_int32 m_rowCount = 0;
  tl_int32 m_columnCount = 0;
  tl_int32 m_resultStateIndex = -1;
  bool m_cancelEnabled = false;
};

}  // namespace NS_ZARN
