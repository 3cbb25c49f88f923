// The list box: the base of every scrolling list dialog. It keeps a cursor inside a
// window of visible rows over a list laid out in a fixed number of columns, moves the
// layout object "cursor" onto the cell object of the cursor ("cursor<row>_<column>"),
// drives the scroll bar "scrollbar" and calls hooks that the list dialogs override. The
// base reads no input: a list dialog reads the menu input bits in OnInput and calls
// MoveCursor and ScrollPage. Registered by name as "ZarnMenuDlgListbox"; its scroll bar
// object as "ZarnMenuDlgObjScrollBar".
#pragma once

#include "Source/Menu/System/ZarnMenuDialog.h"

namespace NS_ZARN {

class ZarnMenuDlgObjScrollBar : public EzMenu::EzMenuDlgObj {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  static constexpr tl_int32 kPositionProperty = 4000;
  static constexpr tl_int32 kTotalProperty = 4001;
  static constexpr tl_int32 kPageProperty = 4002;
  static constexpr tl_int32 kHorizontalProperty = 4003;

  ZarnMenuDlgObjScrollBar() {}
  ~ZarnMenuDlgObjScrollBar() override {}

  // The thumb: along the bar's axis the rectangle covers rows position .. position +
  // page of the total. Unchanged while the total is not above 0.
  void AdjustRect(EzMenu::EzMenuRect& rect) override;
  // 4000 position, 4001 total rows, 4002 page rows, 4003 horizontal (value != 0);
  // integers as they are, floats truncated, anything else 0.
  void SetProperty(tl_int32 id, VaRerez::VaRerezValue value) override;

  tl_int32 GetPageRows() const { return pageRows_; }
  tl_int32 GetTotalRows() const { return totalRows_; }
  tl_int32 GetPosition() const { return position_; }
  bool IsHorizontal() const { return horizontal_; }

 private:
  tl_int32 pageRows_ = 0;
  tl_int32 totalRows_ = 0;
  tl_int32 position_ = 0;
  bool horizontal_ = false;
};

class ZarnMenuDlgListbox : public ZarnMenuDialog {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  static constexpr tl_int32 kCursorRowProperty = 2900;
  static constexpr tl_int32 kScrollTopProperty = 2901;
  static constexpr tl_int32 kVisibleRowsProperty = 3000;
  static constexpr tl_int32 kColumnsProperty = 3001;
  static constexpr tl_int32 kItemCountProperty = 3003;
  static constexpr tl_int32 kUserValueProperty = 3006;
  static constexpr tl_int32 kNoCursorProperty = 3008;
  // The most columns a list lays out: a larger count from a script or layout is taken as
  // this many, so that row times columns stays small for every visible row.
  static constexpr tl_int32 kMaxColumns = 256;
  // The most visible rows, likewise: the cell table stays within kMaxColumns x
  // kMaxVisibleRows entries (256 KiB), whatever a script sets.
  static constexpr tl_int32 kMaxVisibleRows = 256;

  ZarnMenuDlgListbox() {}
  // Frees the cell table; the scroll bar belongs to the layout.
  ~ZarnMenuDlgListbox() override;

  // Nothing while hidden or while menu state 173 (menus frozen) is set; else the base
  // update, OnInput unless menu state 172 (input held) is set, and the scroll bar's
  // position.
  void Update(float dt) override;
  // The base properties, then the list box's own (integers as they are, floats
  // truncated, anything else 0). Negative rows, columns, positions and item counts
  // change nothing; a column count above kMaxColumns is taken as kMaxColumns and a
  // visible-row count above kMaxVisibleRows as kMaxVisibleRows.
  void SetProperty(tl_int32 id, VaRerez::VaRerezValue value) override;
  void OnOpen() override {}

  // Hooks of the list dialogs.
  virtual void OnInput() {}
  // After the first visible row changed.
  virtual void OnScrolled(bool /*up*/) {}
  // After every attempt to move; changed tells whether the row under the cursor changed.
  virtual void OnCursorMoved(bool /*up*/, bool /*changed*/) {}
  // Replaces the layout object "scrollbar" by a scroll bar object and sets m_scrolled.
  // The held scroll bar is forgotten (the old object is gone); setting the item count
  // looks it up again.
  virtual void AttachScrollBar();
  // Moves the "cursor" object onto the cell of the cursor and shows it as
  // m_cursorVisible says; nothing with a negative row or column or after property 3008.
  virtual void PlaceCursor();
  virtual void UpdateScrollBarPosition();
  virtual void UpdateScrollBarRange();

  // One row up or down; the window scrolls at its edges, and with wrap the cursor goes
  // round to the other end. Nothing while the list has fewer than 2 rows.
  void MoveCursor(bool up, bool wrap);
  // The window n rows up or down; against either end the cursor goes to the first or
  // last row. Nothing while the list has fewer than 2 rows.
  void ScrollPage(tl_int32 rows, bool up);
  // The cell table: columns x visible rows zeroed entries on the menu heap (the old table
  // freed first); false, with no table, when the heap has none or when the columns or rows
  // pass their most (refused before anything is allocated).
  bool AllocateCellTable(tl_int32 columns, tl_int32 rows);

  // The list row under the cursor.
  tl_int32 GetSelectedRow() const { return m_scrollTop + m_cursorRow; }
  tl_int32* GetCells() const { return m_cells; }
  tl_int32 GetCellCount() const { return m_cellCount; }
  EzMenu::EzMenuDlgObj* GetScrollBar() const { return m_scrollBar; }

  tl_int32 m_visibleRows = 0;
  tl_int32 m_columns = 0;
  tl_int32 m_cursorColumn = 0;
  tl_int32 m_cursorRow = 0;
  tl_int32 m_rowCount = 0;
  tl_int32 m_scrollTop = 0;
  tl_int32 m_userValue = -1;
  bool m_scrolled = false;
  bool m_cursorMoved = false;
  bool m_cursorVisible = true;
  bool m_noCursor = false;
  bool m_scrollBarVisible = true;

 private:
  void SetItemCount(tl_int32 items);
  void FreeCells();

  tl_int32* m_cells = nullptr;
  tl_int32 m_cellCount = 0;
  EzMenu::EzMenuDlgObj* m_scrollBar = nullptr;
};

// A property value as an integer: integers as they are, floats truncated toward zero,
// anything else 0.
inline tl_int32 MenuPropertyInt(const VaRerez::VaRerezValue& value) {
  return value.IsInt() || value.IsFloat() ? value.AsInt() : 0;
}

}  // namespace NS_ZARN
