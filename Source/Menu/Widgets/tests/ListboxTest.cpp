// The list box: rows from items and columns, the scroll bar and its thumb, the cursor
// object, the cell table, the frame update under the frozen and held menu states, and
// the cursor steps and page scrolls with their callbacks.
#include <string>
#include <vector>

#include "Source/Menu/Widgets/ZarnMenuDlgListbox.h"
#include "Source/Menu/Widgets/tests/MenuWidgetFixture.h"

namespace NS_ZARN::widgettest {
namespace {

using VaRerez::VaRerezValue;

// The four cell objects are named by row and column, cover column 0 only and start at 0, 20, 40
// and 60. The tests use these tops to see where the cursor object went; a row from 4 up or a
// column from 1 up has no cell.
const char kListLayout[] =
    "shape n Null i16:0 i16:0 i16:400 i16:400\n"
    "shape cur Null i16:0 i16:0 i16:10 i16:10\n"
    "shape c0 Null i16:0 i16:0 i16:100 i16:20\n"
    "shape c1 Null i16:0 i16:20 i16:100 i16:40\n"
    "shape c2 Null i16:0 i16:40 i16:100 i16:60\n"
    "shape c3 Null i16:0 i16:60 i16:100 i16:80\n"
    "shape bar Null i16:300 i16:0 i16:310 i16:100\n"
    "control st Static\n"
    "dialog list n st 0 0 400 400 65535 65535 65535 65535 65535\n"
    "object cursor cur st\n"
    "object cursor0_0 c0 st\n"
    "object cursor1_0 c1 st\n"
    "object cursor2_0 c2 st\n"
    "object cursor3_0 c3 st\n"
    "object scrollbar bar st\n";

// Opens a fresh list for each test, so counts, cursor and scroll position never carry over.
class ListboxTest : public MenuWidgetTest {
 protected:
  void SetUp() override {
    MenuWidgetTest::SetUp();
    Load(kListLayout);
    list = Open<ZarnMenuDlgListbox>(u"L", u"list", u"ZarnMenuDlgListbox");
    ASSERT_NE(list, nullptr);
  }
  void Set(tl_int32 id, tl_int32 value) { list->SetProperty(id, VaRerezValue(value)); }
  // Looks the object up by name each time. It gives null as long as the layout's plain object
  // hasn't been turned into a scroll bar, and it can differ from GetScrollBar(), which returns the
  // pointer the list holds.
  ZarnMenuDlgObjScrollBar* Bar() { return dynamic_cast<ZarnMenuDlgObjScrollBar*>(list->FindDlgObj(u"scrollbar")); }
  ZarnMenuDlgListbox* list = nullptr;
};

// The row count is the item count divided by the columns, rounded up: 7 items in 3 columns need 3
// rows, 6 need 2. The bar shows once the rows exceed the visible ones, here 10 against 4.
TEST_F(ListboxTest, RowsComeFromItemsAndColumnsAndTheScrollBarShowsOnlyForALongList) {
  Set(3001, 3);
  Set(3000, 4);
  Set(3003, 7);
  EXPECT_EQ(list->m_rowCount, 3);
  Set(3003, 6);
  EXPECT_EQ(list->m_rowCount, 2);
  // The layout object became a scroll bar when the dimensions were set.
  ASSERT_NE(Bar(), nullptr);
  EXPECT_TRUE(list->m_scrolled);
  Set(3001, 1);
  Set(3003, 10);
  // Fetched only now, because setting the columns replaces the object and an earlier pointer would
  // be stale.
  ZarnMenuDlgObjScrollBar* bar = Bar();
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(list->GetScrollBar(), bar);
  EXPECT_TRUE(bar->IsVisible());
  EXPECT_EQ(bar->GetPageRows(), 4);
  EXPECT_EQ(bar->GetTotalRows(), 10);
  list->m_scrollTop = 3;
  // The bar gets its position from the frame update, not from the change of m_scrollTop itself.
  list->Update(1.0f / 30.0f);
  EXPECT_EQ(bar->GetPosition(), 3);
  Set(3003, 3);
  EXPECT_FALSE(bar->IsVisible());
  // A subclass that keeps the bar hidden.
  list->m_scrollBarVisible = false;
  Set(3003, 10);
  EXPECT_FALSE(bar->IsVisible());
}

// A script that put the cursor row at the top of the range: a step down stays inside the
// list instead of overflowing the row.
TEST_F(ListboxTest, AStepDownFromTheLargestCursorRowStaysInTheList) {
  Set(3001, 1);
  Set(3000, 4);
  Set(3003, 3);
  struct Case {
    bool wrap;
    tl_int32 row;
  };
  for (const Case& c : {Case{false, 2}, Case{true, 0}}) {
    // The property stores the row without limiting it to the list, so MoveCursor has to cope with
    // any value. It is set again for each case because the move changes it. With 3 rows the step
    // ends on row 2, or on row 0 when wrapping.
    Set(2900, 2147483647);
    list->MoveCursor(false, c.wrap);
    EXPECT_EQ(list->m_cursorRow, c.row) << c.wrap;
  }
}

TEST_F(ListboxTest, ShrinkingAShortListMovesTheCursorAndAnEmptyListResetsIt) {
  Set(3001, 1);
  Set(3000, 4);
  Set(3003, 3);
  list->m_cursorRow = 2;
  Set(3003, 2);  // below the cursor: onto the last row, the cursor object on cell 1
  EXPECT_EQ(list->m_cursorRow, 1);
  const EzMenu::EzMenuRect cell1 = list->FindDlgObj(u"cursor1_0")->GetRect();
  EXPECT_EQ(list->FindDlgObj(u"cursor")->GetRect().top, cell1.top);
  // A long list keeps cursor and top row.
  Set(3003, 20);
  list->m_cursorRow = 3;
  list->m_scrollTop = 9;
  Set(3003, 12);
  EXPECT_EQ(list->m_cursorRow, 3);
  EXPECT_EQ(list->m_scrollTop, 9);
  // No rows means no valid cursor row, so cursor and top row go to 0 and the cursor object returns
  // to the first cell.
  Set(3003, 0);
  EXPECT_EQ(list->m_rowCount, 0);
  EXPECT_EQ(list->m_cursorRow, 0);
  EXPECT_EQ(list->m_scrollTop, 0);
  EXPECT_EQ(list->FindDlgObj(u"cursor")->GetRect().top, list->FindDlgObj(u"cursor0_0")->GetRect().top);
}

// Truncation goes towards zero: 2.9 becomes 2 and -4.5 becomes -4, not -5. The string "5" isn't
// parsed; it replaces the earlier 2 with 0, which shows that the write is taken and not skipped.
TEST_F(ListboxTest, PropertyValuesAreTruncatedFloatsAndStringsCountAsZero) {
  list->SetProperty(2900, VaRerezValue(2.9f));
  EXPECT_EQ(list->m_cursorRow, 2);
  list->SetProperty(2901, VaRerezValue(7));
  EXPECT_EQ(list->m_scrollTop, 7);
  list->SetProperty(2900, VaRerez::VaRerezMakeStringValue(TLGetDefaultHeap(), u"5"));
  EXPECT_EQ(list->m_cursorRow, 0);
  list->SetProperty(3006, VaRerezValue(-4.5f));
  EXPECT_EQ(list->m_userValue, -4);
}

// PlaceCursor moves the cursor object onto its cell, copies the visibility and clears
// m_cursorMoved. The position comes from the cell named by row and column, so row 2 gives the top
// 40.
TEST_F(ListboxTest, TheCursorObjectFollowsTheCellUntilThePropertyThatTurnsItOff) {
  EzMenu::EzMenuDlgObj* cursor = list->FindDlgObj(u"cursor");
  list->m_cursorRow = 2;
  list->m_cursorMoved = true;
  list->m_cursorVisible = false;
  list->PlaceCursor();
  EXPECT_EQ(cursor->GetRect().top, 40.0f);
  EXPECT_FALSE(cursor->IsVisible());
  EXPECT_FALSE(list->m_cursorMoved);
  // A row without a cell object leaves the cursor where it is but sets its visibility.
  for (tl_int32 row : {7, 0x7FFFFFFF}) {
    list->m_cursorRow = row;
    list->m_cursorColumn = row;
    list->m_cursorVisible = true;
    list->PlaceCursor();
    EXPECT_EQ(cursor->GetRect().top, 40.0f) << row;
    EXPECT_TRUE(cursor->IsVisible()) << row;
  }
  list->m_cursorColumn = 0;
  // From here on PlaceCursor does nothing at all: the object stays at 40 and visible although the
  // fields ask for cell 1 and hidden, and the moved flag stays set.
  list->SetProperty(3008, VaRerezValue());
  list->m_cursorRow = 1;
  list->m_cursorVisible = false;
  list->m_cursorMoved = true;
  list->PlaceCursor();
  EXPECT_EQ(cursor->GetRect().top, 40.0f);
  EXPECT_TRUE(cursor->IsVisible());
  EXPECT_TRUE(list->m_cursorMoved);
}

// The table exists only once both dimensions are known and has columns times rows entries, 4 * 3 =
// 12. Setting a dimension to 0 must neither free nor clear it.
TEST_F(ListboxTest, TheCellTableHoldsZeroedEntriesAndZeroDimensionsKeepIt) {
  Set(3000, 3);
  EXPECT_EQ(list->GetCells(), nullptr);  // no columns yet
  Set(3001, 4);
  ASSERT_NE(list->GetCells(), nullptr);
  ASSERT_EQ(list->GetCellCount(), 12);
  for (tl_int32 i = 0; i < 12; ++i) EXPECT_EQ(list->GetCells()[i], 0) << i;
  // A mark in the last entry. Together with the unchanged pointer it shows that the table was
  // neither made anew nor zeroed.
  list->GetCells()[11] = 99;
  const tl_int32* table = list->GetCells();
  Set(3000, 0);
  Set(3001, 0);
  EXPECT_EQ(list->GetCells(), table);
  EXPECT_EQ(list->GetCellCount(), 12);
  EXPECT_EQ(list->GetCells()[11], 99);
  // Rows and columns far beyond a screen's (a script's 1 << 30 once asked for a 4 GiB
  // table) are taken as the most of each: the table stays small.
  Set(3001, 1 << 30);
  Set(3000, 1 << 30);
  EXPECT_EQ(list->m_visibleRows, ZarnMenuDlgListbox::kMaxVisibleRows);
  ASSERT_NE(list->GetCells(), nullptr);
  EXPECT_EQ(list->GetCellCount(), ZarnMenuDlgListbox::kMaxColumns * ZarnMenuDlgListbox::kMaxVisibleRows);
  // Asked directly for more than the most of either, the table is refused and none is left.
  const struct {
    // The limits are tested one past the maximum on each axis, then with sizes that strain the
    // arithmetic: 0x3FFFFFFF entries of 4 bytes come to 0xFFFFFFFC bytes, and the last product
    // doesn't fit in 32 bits.
    tl_int32 columns, rows;
  } refused[] = {{1, ZarnMenuDlgListbox::kMaxVisibleRows + 1},
                 {ZarnMenuDlgListbox::kMaxColumns + 1, 1},
                 {1, 0x3FFFFFFF},
                 {0x7FFFFFFF, 0x7FFFFFFF}};
  for (const auto& r : refused) {
    EXPECT_FALSE(list->AllocateCellTable(r.columns, r.rows)) << r.columns << " x " << r.rows;
    // A refusal also drops the table that was there before, so pointer and count always agree. The
    // valid request after the loop shows that the list can recover.
    EXPECT_EQ(list->GetCells(), nullptr);
    EXPECT_EQ(list->GetCellCount(), 0);
  }
  EXPECT_TRUE(list->AllocateCellTable(2, ZarnMenuDlgListbox::kMaxVisibleRows));
  EXPECT_EQ(list->GetCellCount(), 2 * ZarnMenuDlgListbox::kMaxVisibleRows);
}

// The held scroll bar is forgotten when the layout object is replaced again: properties
// 3000 and 3001 set after the item count no longer reach the destroyed object.
TEST_F(ListboxTest, ReplacingTheScrollBarForgetsTheOldObject) {
  Set(3001, 1);
  Set(3000, 4);
  Set(3003, 10);
  ASSERT_NE(list->GetScrollBar(), nullptr);
  // The held pointer is null until the item count is set again, although the layout object was
  // replaced at once. The update in between therefore runs without a bar and must not touch the
  // old one.
  Set(3000, 5);  // replaces the scroll bar once more
  EXPECT_EQ(list->GetScrollBar(), nullptr);
  list->m_scrollTop = 2;
  list->Update(1.0f / 30.0f);
  Set(3003, 10);
  ASSERT_NE(list->GetScrollBar(), nullptr);
  EXPECT_EQ(list->GetScrollBar(), Bar());
  // The new bar takes over the page size set while none was held.
  EXPECT_EQ(Bar()->GetPageRows(), 5);
}

// Column counts above the maximum are cut to it, and the cell table follows with 3 rows times the
// columns in effect.
TEST_F(ListboxTest, AColumnCountBeyondTheLayoutsIsTakenAsTheMost) {
  Set(3000, 3);
  const struct {
    tl_int32 set;
    tl_int32 columns;
  } cases[] = {
      {2, 2},
      {ZarnMenuDlgListbox::kMaxColumns, ZarnMenuDlgListbox::kMaxColumns},
      {ZarnMenuDlgListbox::kMaxColumns + 1, ZarnMenuDlgListbox::kMaxColumns},
      {0x7FFFFFFF, ZarnMenuDlgListbox::kMaxColumns},
      {-5, ZarnMenuDlgListbox::kMaxColumns},  // negative: unchanged
  };
  // The order of the cases matters: the negative count is ignored, so the expected value is the
  // one left by the case before it.
  for (const auto& c : cases) {
    Set(3001, c.set);
    EXPECT_EQ(list->m_columns, c.columns) << c.set;
    ASSERT_NE(list->GetCells(), nullptr) << c.set;
    EXPECT_EQ(list->GetCellCount(), 3 * c.columns) << c.set;
  }
  // The rows of the largest item count over the most columns.
  Set(3003, 0x7FFFFFFF);
  // This is the division rounded up, written without adding to the item count first, since that
  // sum would overflow at the largest integer.
  EXPECT_EQ(list->m_rowCount, 0x7FFFFFFF / ZarnMenuDlgListbox::kMaxColumns + 1);
}

// Zero columns would otherwise mean a division by zero, both before the property is first set and
// after it is set to 0.
TEST_F(ListboxTest, AListWithoutColumnsCountsAsOneColumn) {
  Set(3003, 5);
  EXPECT_EQ(list->m_rowCount, 5);
  Set(3001, 0);
  Set(3003, 7);
  EXPECT_EQ(list->m_rowCount, 7);
}

// Each row takes an equal share of the length. Horizontally, 100 units over 10 rows give 10 each,
// so position 3 (3.7 truncated) with 4 rows covers 30 to 70. Vertically, 200 units give 20 each:
// 100 + 60 = 160 to 160 + 80 = 240. The other axis is left alone.
TEST(ScrollBarThumb, CoversItsRowsAlongTheAxisAndNothingWithoutATotal) {
  ZarnMenuDlgObjScrollBar bar;
  bar.SetProperty(4003, VaRerezValue(1));
  bar.SetProperty(4001, VaRerezValue(10));
  bar.SetProperty(4002, VaRerezValue(4));
  bar.SetProperty(4000, VaRerezValue(3.7f));
  EzMenu::EzMenuRect r{0.0f, 5.0f, 100.0f, 9.0f};
  bar.AdjustRect(r);
  EXPECT_FLOAT_EQ(r.left, 30.0f);
  EXPECT_FLOAT_EQ(r.right, 70.0f);
  EXPECT_FLOAT_EQ(r.top, 5.0f);
  EXPECT_FLOAT_EQ(r.bottom, 9.0f);
  bar.SetProperty(4003, VaRerezValue(0));
  EzMenu::EzMenuRect v{0.0f, 100.0f, 10.0f, 300.0f};
  bar.AdjustRect(v);
  EXPECT_FLOAT_EQ(v.top, 160.0f);
  EXPECT_FLOAT_EQ(v.bottom, 240.0f);
  // A total of 0 has no row size, so the rectangle must come back unchanged.
  bar.SetProperty(4001, VaRerezValue(0));
  EzMenu::EzMenuRect same{1.0f, 2.0f, 3.0f, 4.0f};
  bar.AdjustRect(same);
  EXPECT_FLOAT_EQ(same.top, 2.0f);
  EXPECT_FLOAT_EQ(same.bottom, 4.0f);
}

// A list dialog that records its hooks.
struct RecordingList : ZarnMenuDlgListbox {
  std::vector<std::string> calls;
  tl_int32 inputs = 0;
  void OnInput() override { ++inputs; }
  void OnScrolled(bool up) override { calls.push_back(up ? "scroll up" : "scroll down"); }
  void OnCursorMoved(bool up, bool changed) override {
    calls.push_back(std::string(up ? "up " : "down ") + (changed ? "changed" : "same"));
  }
};

// State 173 stops the update before the base runs, while 172 lets the base run and skips only
// OnInput. Whether the base ran shows in IsActive(), because the list watches state 10 for the
// value 1, which is already set.
TEST_F(ListboxTest, FrozenMenusStopTheUpdateAndHeldInputOnlyTheInput) {
  RecordingList l;
  l.SetVisible(true);
  l.SetActive(false);
  l.SetProperty(1002, VaRerezValue(10));
  l.SetProperty(1003, VaRerezValue(1));
  menu->SetState(10, 1);
  menu->SetState(173, 1);
  l.Update(1.0f / 30.0f);
  EXPECT_FALSE(l.IsActive());  // the base update did not run
  EXPECT_EQ(l.inputs, 0);
  menu->SetState(173, 0);
  menu->SetState(172, 1);
  l.Update(1.0f / 30.0f);
  EXPECT_TRUE(l.IsActive());
  EXPECT_EQ(l.inputs, 0);
  menu->SetState(172, 0);
  l.Update(1.0f / 30.0f);
  EXPECT_EQ(l.inputs, 1);
  // A hidden list takes no input even with both states at 0.
  l.SetVisible(false);
  l.Update(1.0f / 30.0f);
  EXPECT_EQ(l.inputs, 1);
}

// The largest top row is rows minus visible rows, 250 - 10 = 240. Paging down 100 from 145 would
// reach 245, so the top stops at 240 and the cursor goes to the last row, 9. From 0 the page fits:
// the top becomes 100 and the cursor stays on 4.
TEST(ListboxPaging, StepsAndPagesMoveCursorAndWindowAndReportThroughTheHooks) {
  struct Case {
    const char* what;
    tl_int32 rows, visible, top, cursor;
    char op;  // 'p' page (n, up), 'm' move (up, wrap)
    tl_int32 n;
    bool up, wrap;
    tl_int32 top2, cursor2;
    std::vector<std::string> calls;
    // The expected m_cursorMoved. A page that fits completely leaves it false, as does a list of
    // one row or none, where no hook runs either.
    bool flag;
  };
  // The order of the hooks differs by operation: a page reports the cursor before the scroll, a
  // move the scroll before the cursor. A wrap in a short list only moves the cursor, from row 0 to
  // 4 of 5, and reports no scroll.
  const Case cases[] = {
      {"page down against the end", 250, 10, 145, 4, 'p', 100, false, false, 240, 9, {"down changed", "scroll down"}, true},
      {"page down in the middle", 250, 10, 0, 4, 'p', 100, false, false, 100, 4, {"down changed", "scroll down"}, false},
      {"page down already at the end, cursor there", 250, 10, 240, 9, 'p', 100, false, false, 240, 9, {"down same"}, true},
      {"page up past the top", 250, 10, 30, 5, 'p', 100, true, false, 0, 0, {"up changed", "scroll up"}, true},
      {"page up at the top on row 0", 250, 10, 0, 0, 'p', 100, true, false, 0, 0, {"up same"}, true},
      {"page up inside", 250, 10, 150, 5, 'p', 100, true, false, 50, 5, {"up changed", "scroll up"}, false},
      {"page down in a short list", 5, 10, 0, 1, 'p', 1, false, false, 0, 4, {"down changed"}, true},
      {"page in one row", 1, 10, 0, 0, 'p', 1, false, false, 0, 0, {}, false},
      {"page in no rows", 0, 10, 0, 0, 'p', 1, true, false, 0, 0, {}, false},
      {"page by a huge count", 250, 10, 3, 2, 'p', 0x7FFFFFFF, false, false, 240, 9, {"down changed", "scroll down"}, true},
      {"142 on row 0 of a long list", 250, 10, 0, 0, 'm', 0, true, true, 240, 9, {"scroll up", "up changed"}, true},
      {"134 on the top row of a scrolled list", 250, 10, 5, 0, 'm', 0, true, false, 4, 0, {"scroll up", "up same"}, true},
      {"142 on the top row of a scrolled list", 250, 10, 5, 0, 'm', 0, true, true, 4, 0, {"scroll up", "up changed"}, true},
      {"134 at the very top", 250, 10, 0, 0, 'm', 0, true, false, 0, 0, {"up same"}, true},
      {"up inside the window", 250, 10, 5, 3, 'm', 0, true, false, 5, 2, {"up changed"}, true},
      {"142 on row 0 of a short list", 5, 10, 0, 0, 'm', 0, true, true, 0, 4, {"up changed"}, true},
      {"135 on the last row", 250, 10, 240, 9, 'm', 0, false, false, 240, 9, {"down same"}, true},
      {"143 on the last row", 250, 10, 240, 9, 'm', 0, false, true, 0, 0, {"scroll down", "down changed"}, true},
      {"135 on the bottom row with rows below", 250, 10, 5, 9, 'm', 0, false, false, 6, 9, {"scroll down", "down same"}, true},
      {"143 on the bottom row with rows below", 250, 10, 5, 9, 'm', 0, false, true, 6, 9, {"scroll down", "down changed"}, true},
      {"135 on the last row of a short list", 5, 10, 0, 4, 'm', 0, false, false, 0, 4, {"down same"}, true},
      {"143 on the last row of a short list", 5, 10, 0, 4, 'm', 0, false, true, 0, 0, {"down changed"}, true},
      {"a move in one row", 1, 10, 0, 0, 'm', 0, false, true, 0, 0, {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RecordingList l;
    // The fields are set directly, so no property handler adjusts them first. The list has no
    // layout here, and paging and moving must work without cells, cursor object or scroll bar.
    l.m_rowCount = c.rows;
    l.m_visibleRows = c.visible;
    l.m_scrollTop = c.top;
    l.m_cursorRow = c.cursor;
    if (c.op == 'p') {
      l.ScrollPage(c.n, c.up);
    } else {
      l.MoveCursor(c.up, c.wrap);
    }
    EXPECT_EQ(l.m_scrollTop, c.top2);
    EXPECT_EQ(l.m_cursorRow, c.cursor2);
    EXPECT_EQ(l.calls, c.calls);
    EXPECT_EQ(l.m_cursorMoved, c.flag);
    EXPECT_EQ(l.m_scrolled, c.top2 != c.top || (c.op == 'm' && c.calls.size() == 2));
  }
}

}  // namespace
}  // namespace NS_ZARN::widgettest
