/*
 * Keeps a list's cursor and scroll position, moves them by row or page, and mirrors them in a
 * cursor object and a scroll bar. The cursor row counts within the visible window, so the selected
 * list row is the scroll top plus the cursor row. Owners set sizes and counts through SetProperty;
 * movement reports through OnScrolled and OnCursorMoved. Visible rows and columns have to come
 * before the item count, because setting them replaces the scroll bar object and SetItemCount then
 * finds the new one and gives it its range.
 */
#include "Source/Menu/Widgets/ZarnMenuDlgListbox.h"

#include <cstring>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/Text/TLFormat.h"
#include "Source/Menu/MenuClassTable.h"
#include "Source/Menu/MenuMan.h"
#include "Source/Menu/MenuManLinks.h"

namespace NS_ZARN {

using EzMenu::EzMenuDlgObj;
ZARN_REGISTER_MENU_CLASS(ZarnMenuDlgListbox, ZarnMenuDialog);
ZARN_REGISTER_MENU_CLASS(ZarnMenuDlgObjScrollBar, EzMenuDlgObj);

::TLRF::TLRuntimeClass* ZarnMenuDlgListbox::GetRuntimeClassStatic() {
  return ::TLRF::TLGetRuntimeClassOf<ZarnMenuDlgListbox>();
}
::TLRF::TLRuntimeClass* ZarnMenuDlgListbox::GetRuntimeClass() const { return GetRuntimeClassStatic(); }
::TLRF::TLRuntimeClass* ZarnMenuDlgObjScrollBar::GetRuntimeClassStatic() {
  return ::TLRF::TLGetRuntimeClassOf<ZarnMenuDlgObjScrollBar>();
}
::TLRF::TLRuntimeClass* ZarnMenuDlgObjScrollBar::GetRuntimeClass() const { return GetRuntimeClassStatic(); }

namespace {

tl_int32 MenuState(tl_int32 index) {
  const MenuMan* menu = MenuMan::GetInstance();
  return menu ? menu->GetState(index) : 0;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Scroll bar

void ZarnMenuDlgObjScrollBar::AdjustRect(EzMenu::EzMenuRect& rect) {
  // Without rows the rectangle stays as it is, which also keeps the divisions below from dividing
  // by 0.
  if (totalRows_ <= 0) return;
  float& start = horizontal_ ? rect.left : rect.top;
  float& end = horizontal_ ? rect.right : rect.bottom;
  // start and end refer into the rectangle, so the original start and length are saved before
  // either is overwritten. On a track from 0 to 100 with 20 rows, a page of 5 and position 10, the
  // thumb runs from 50 to 75.
  const float s = start;
  const float length = end - s;
  const float total = static_cast<float>(totalRows_);
  start = s + static_cast<float>(position_) * length / total;
  end = s + (static_cast<float>(position_) + static_cast<float>(pageRows_)) * length / total;
}

void ZarnMenuDlgObjScrollBar::SetProperty(tl_int32 id, VaRerez::VaRerezValue value) {
  // The values are only stored here; they take effect the next time AdjustRect places the bar.
  const tl_int32 n = MenuPropertyInt(value);
  switch (id) {
    case kPositionProperty:
      position_ = n;
      break;
    case kTotalProperty:
      totalRows_ = n;
      break;
    case kPageProperty:
      pageRows_ = n;
      break;
    case kHorizontalProperty:
      horizontal_ = n != 0;
      break;
    default:
      break;
  }
}

// ---------------------------------------------------------------------------------------
// List box

ZarnMenuDlgListbox::~ZarnMenuDlgListbox() { FreeCells(); }

void ZarnMenuDlgListbox::FreeCells() {
  if (m_cells) TLDeallocate(m_cells);
  // Cleared so that a second call, before a new allocation or from the destructor, finds nothing
  // to free.
  m_cells = nullptr;
  m_cellCount = 0;
}

bool ZarnMenuDlgListbox::AllocateCellTable(tl_int32 columns, tl_int32 rows) {
  // The old table goes first, so a refused size or a failed allocation leaves no table and a count
  // of 0. Cell values do not survive a resize.
  FreeCells();
  if (columns < 1 || rows < 1 || columns > kMaxColumns || rows > kMaxVisibleRows) return false;
  const tl_uint64 count = static_cast<tl_uint64>(columns) * static_cast<tl_uint64>(rows);
  m_cells = static_cast<tl_int32*>(
      TLAllocate(static_cast<tl_size>(count) * sizeof(tl_int32), 4, GetMenuManLinks().GetMenuHeap()));
  if (!m_cells) return false;
  // Set only after the allocation succeeded: a count above 0 implies a table.
  m_cellCount = static_cast<tl_int32>(count);
  std::memset(m_cells, 0, static_cast<tl_size>(count) * sizeof(tl_int32));
  return true;
}

void ZarnMenuDlgListbox::Update(float dt) {
  if (!IsVisible()) return;
  // State 173 stops the whole list, while state 172 only blocks input and lets the base update and
  // the scroll bar go on. The bar is updated after the input so that it follows a scroll in the
  // same update.
  if (MenuState(173) != 0) return;
  ZarnMenuDialog::Update(dt);
  if (MenuState(172) == 0) OnInput();
  UpdateScrollBarPosition();
}

void ZarnMenuDlgListbox::SetProperty(tl_int32 id, VaRerez::VaRerezValue value) {
  ZarnMenuDialog::SetProperty(id, value);
  const tl_int32 n = MenuPropertyInt(value);
  switch (id) {
    case kCursorRowProperty:
      if (n >= 0) m_cursorRow = n;
      break;
    case kScrollTopProperty:
      if (n >= 0) m_scrollTop = n;
      break;
    case kVisibleRowsProperty:
      if (n < 0) break;
      m_visibleRows = n < kMaxVisibleRows ? n : kMaxVisibleRows;
      // Rows and columns may arrive in either order: whichever comes second finds the other set
      // and builds the table.
      if (m_columns >= 1 && n >= 1) {
        AllocateCellTable(m_columns, m_visibleRows);
        AttachScrollBar();
      }
      break;
    case kColumnsProperty:
      if (n < 0) break;
      m_columns = n < kMaxColumns ? n : kMaxColumns;
      if (n >= 1 && m_visibleRows >= 1) {
        AllocateCellTable(m_columns, m_visibleRows);
        AttachScrollBar();
      }
      break;
    case kItemCountProperty:
      if (n >= 0) SetItemCount(n);
      break;
    case kUserValueProperty:
      m_userValue = n;
      break;
    case kNoCursorProperty:
      // The value is not looked at: sending this property with 0 also turns the cursor off.
      m_noCursor = true;
      break;
    default:
      break;
  }
}

void ZarnMenuDlgListbox::SetItemCount(tl_int32 items) {
  // Without columns the list counts as one column.
  const tl_int32 columns = m_columns >= 1 ? m_columns : 1;
  // Rounds up: 10 items in 3 columns give 3 + 1 = 4 rows. Adding the remainder separately avoids
  // the overflow that adding columns - 1 to a very large count could cause.
  m_rowCount = items / columns + (items % columns != 0 ? 1 : 0);
  // Fetched again because AttachScrollBar clears the pointer when it replaces the object.
  m_scrollBar = FindDlgObj(u"scrollbar");
  UpdateScrollBarRange();
  if (m_rowCount <= 0) {
    m_cursorRow = 0;
    m_scrollTop = 0;
    PlaceCursor();
    return;
  }
  // Pulls the cursor back onto the last row when the list no longer fills the window: with 3 rows
  // and the cursor at 5, it moves to 2.
  if (m_rowCount < m_visibleRows && m_cursorRow >= m_rowCount - 1) {
    m_cursorRow = m_rowCount - 1;
    PlaceCursor();
  }
}

void ZarnMenuDlgListbox::AttachScrollBar() {
  if (!FindDlgObj(u"scrollbar")) return;
  // The replaced object is destroyed: the pointer to it goes first.
  m_scrollBar = nullptr;
  ReplaceDlgObj(u"scrollbar", GetFactory(), ZarnMenuDlgObjScrollBar::GetRuntimeClassStatic());
  m_scrolled = true;
}

void ZarnMenuDlgListbox::PlaceCursor() {
  if (m_cursorRow < 0 || m_cursorColumn < 0 || m_noCursor) return;
  tl_wchar cell[32];
  const tl_int32 written = TLFormatW(cell, 32, u"cursor%d_%d", m_cursorRow, m_cursorColumn);
  if (EzMenuDlgObj* cursor = FindDlgObj(u"cursor")) {
    // The cursor takes the rectangle of the layout object named after its cell, such as cursor2_0
    // for row 2, column 0. If the name was cut or no such object exists, it stays where it was,
    // but its visibility is still applied.
    EzMenuDlgObj* target = written > 0 && written < 32 ? FindDlgObj(cell) : nullptr;
    if (target) cursor->SetRect(target->GetRect());
    cursor->SetVisible(m_cursorVisible);
  }
  m_cursorMoved = false;
}

void ZarnMenuDlgListbox::UpdateScrollBarPosition() {
  if (m_scrollBar) m_scrollBar->SetProperty(ZarnMenuDlgObjScrollBar::kPositionProperty, VaRerez::VaRerezValue(m_scrollTop));
}

void ZarnMenuDlgListbox::UpdateScrollBarRange() {
  if (!m_scrollBar) return;
  // A list that exactly fills the window needs no scrolling, so the bar is hidden for equal counts
  // too.
  if (m_rowCount > m_visibleRows) {
    m_scrollBar->SetVisible(m_scrollBarVisible);
    m_scrollBar->SetProperty(ZarnMenuDlgObjScrollBar::kPageProperty, VaRerez::VaRerezValue(m_visibleRows));
    m_scrollBar->SetProperty(ZarnMenuDlgObjScrollBar::kTotalProperty, VaRerez::VaRerezValue(m_rowCount));
  } else {
    m_scrollBar->SetVisible(false);
  }
}

void ZarnMenuDlgListbox::MoveCursor(bool up, bool wrap) {
  // With fewer than two rows there is nowhere to move, and neither callback runs.
  if (m_rowCount < 2) return;
  bool changed = false;
  bool scrolled = false;
  if (up) {
    if (m_cursorRow - 1 >= 0) {
      --m_cursorRow;
      changed = true;
    } else if (!wrap) {
      // Without wrap the cursor stays on the top row and the list moves under it. OnScrolled
      // reports that, while OnCursorMoved gets changed as false.
      m_cursorRow = 0;
      if (m_scrollTop > 0) {
        --m_scrollTop;
        scrolled = true;
      }
    } else if (m_rowCount < m_visibleRows) {
      m_scrollTop = 0;
      m_cursorRow = m_rowCount - 1;
      changed = true;
    } else if (m_scrollTop == 0) {
      // Wraps to the last full window: with 20 rows and 8 visible, the top becomes 12 and the
      // cursor 7, which is list row 19.
      m_scrollTop = m_rowCount - m_visibleRows;
      m_cursorRow = m_visibleRows - 1;
      scrolled = true;
      changed = true;
    } else {
      m_cursorRow = 0;
      --m_scrollTop;
      scrolled = true;
      changed = true;
    }
  } else {
    // Wide: a script may have put the cursor row at the top of the range.
    const tl_int64 next = static_cast<tl_int64>(m_cursorRow) + 1;
    if (m_rowCount < m_visibleRows) {
      if (next < m_rowCount) {
        m_cursorRow = static_cast<tl_int32>(next);
        changed = true;
      } else if (wrap) {
        m_cursorRow = 0;
        changed = true;
      } else {
        m_cursorRow = m_rowCount - 1;
      }
    } else if (next < m_visibleRows) {
      m_cursorRow = static_cast<tl_int32>(next);
      changed = true;
    } else if (static_cast<tl_int64>(m_scrollTop) + m_visibleRows < m_rowCount) {
      // The list moves by one row and the cursor stays on the bottom row of the window; this
      // counts as a cursor change only when wrap is on.
      ++m_scrollTop;
      m_cursorRow = m_visibleRows - 1;
      scrolled = true;
      changed = wrap;
    } else if (wrap) {
      m_cursorRow = 0;
      m_scrollTop = 0;
      scrolled = true;
      changed = true;
    } else {
      m_cursorRow = m_visibleRows - 1;
    }
  }
  // Set even when the cursor stopped at an end, and OnCursorMoved runs then too, with changed as
  // false. OnScrolled comes first, when the list has moved.
  m_cursorMoved = true;
  if (scrolled) {
    m_scrolled = true;
    OnScrolled(up);
  }
  OnCursorMoved(up, changed);
}

void ZarnMenuDlgListbox::ScrollPage(tl_int32 rows, bool up) {
  if (m_rowCount < 2) return;
  const tl_int32 old = m_scrollTop;
  // Sums in 64 bits: a page of any size stops at the ends.
  const tl_int64 n = rows;
  // Reports whether the row within the window differs, regardless of any change of the scroll top.
  auto toRow = [this](tl_int32 row) {
    const bool changed = m_cursorRow != row;
    m_cursorRow = row;
    m_cursorMoved = true;
    return changed;
  };
  if (up) {
    if (old - n >= 0) {
      // A full page moves only the scroll top: the cursor keeps its place in the window, so the
      // selected row moves by the page size.
      m_scrollTop = static_cast<tl_int32>(old - n);
      OnCursorMoved(true, true);
    } else {
      m_scrollTop = 0;
      OnCursorMoved(true, toRow(0));
    }
  } else if (m_rowCount < m_visibleRows) {
    m_scrollTop = 0;
    OnCursorMoved(false, toRow(m_rowCount - 1));
  } else if (old + n + m_visibleRows > m_rowCount) {
    // With 20 rows, 8 visible, the top at 10 and a page of 8, 10 + 8 + 8 = 26 passes the end, so
    // the top stops at 12 and the cursor goes to 7, the last row.
    m_scrollTop = m_rowCount - m_visibleRows;
    OnCursorMoved(false, toRow(m_visibleRows - 1));
  } else {
    m_scrollTop = static_cast<tl_int32>(old + n);
    OnCursorMoved(false, true);
  }
  // OnScrolled runs only if the top really moved and, unlike in MoveCursor, after OnCursorMoved.
  if (m_scrollTop != old) {
    m_scrolled = true;
    OnScrolled(up);
  }
}

}  // namespace NS_ZARN
