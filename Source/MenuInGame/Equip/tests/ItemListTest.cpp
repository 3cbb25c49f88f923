// The item list base: its rows from the collected entries (empty rows past the end and
// for an empty list), the entry under the cursor, a record that cannot be filled, the
// remembered view of each tab through the tab strip's answers, the sort by display
// index, the view repair after a removal, the kinds of items and slots and the detail
// pages. Driven in a real menu system through the menu-script driver.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "Source/GameData/PlayerGameData.h"
#include "Source/MenuInGame/Equip/EquipMenuData.h"
#include "Source/MenuInGame/Equip/ZarnMenuDlgEquipListCommon.h"
#include "Source/Menu/MenuClassTable.h"
#include "Source/Menu/TestSupport/MenuScriptDriver.h"
#include "tools/menulayout/MenuLayoutWriter.h"

namespace NS_ZARN {
namespace {

// A row dialog that keeps the last value of every event it was sent.
struct RecordingRow : ZarnMenuDialog {
  void SetProperty(tl_int32 id, VaRerez::VaRerezValue value) override {
    ZarnMenuDialog::SetProperty(id, value);
    values[id] = value.AsInt();
    ++events;
  }
  std::map<tl_int32, tl_int32> values;
  int events = 0;
};

// A list over entries the test gives; a record fails for the entries listed.
struct TestList : ZarnMenuDlgEquipListCommon {
  void CollectEntries(tl_int32, tl_int32, tl_int32, std::vector<tl_int32>& entries,
                      std::vector<tl_int32>& order) override {
    ++collects;
    entries = given;
    order.clear();
    for (tl_size i = 0; i < entries.size(); ++i) order.push_back(static_cast<tl_int32>(i));
  }
  bool FillRecord(tl_int32, tl_int32 entry, EquipListRecord& record) override {
    if (failing.count(entry)) return false;
    record.category = kEquipCategoryGoods;
    record.itemId = entry;
    record.quantity = entry % 7;
    record.byInventoryIndex = false;
    return true;
  }
  std::vector<tl_int32> given;
  std::map<tl_int32, bool> failing;
  int collects = 0;
};

constexpr MenuClassRow kListTestRows[] = {
    {"RecordingRow", "ZarnMenuDialog", MenuClassKind::kDialog, true, 4},
    {"TestList", "ZarnMenuDlgEquipListCommon", MenuClassKind::kDialog, true, 4},
};
ZARN_REGISTER_MENU_CLASS_FROM(kListTestRows, RecordingRow, ZarnMenuDialog);
ZARN_REGISTER_MENU_CLASS_FROM(kListTestRows, TestList, ZarnMenuDlgEquipListCommon);

const char kListLayout[] =
    "shape n Null i16:0 i16:0 i16:1280 i16:720\n"
    "shape r0 Null i16:0 i16:100 i16:400 i16:140\n"
    "shape r1 Null i16:0 i16:140 i16:400 i16:180\n"
    "shape r2 Null i16:0 i16:180 i16:400 i16:220\n"
    "control st Static\n"
    "dialog list n st 0 0 1280 720 65535 65535 65535 65535 65535\n"
    "object cursor r0 st\nobject list_cursor r0 st\nobject sort_list_cursor r0 st\nobject sort_cursor r0 st\n"
    "object list_cursor0_0 r0 st\nobject list_cursor1_0 r1 st\nobject list_cursor2_0 r2 st\n"
    "object cursor0_0 r0 st\nobject cursor1_0 r1 st\nobject cursor2_0 r2 st\n"
    "object data_list n st\nobject data_simple_arms n st\nobject data_simple_armor n st\n"
    "object data_simple_arrow n st\nobject data_simple_item n st\nobject data_simple_magic n st\n"
    "object data_add_effect n st\n"
    "dialog row n st 0 0 400 40 65535 65535 65535 65535 65535\n";

class ItemListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const gwtools::MenuLayoutResult layout = gwtools::WriteMenuLayout(kListLayout);
    ASSERT_TRUE(layout.ok) << layout.error;
    ASSERT_TRUE(d.AddLayout(u"list", layout.bytes));
    list = d.Find<TestList>(u"List");
    list = dynamic_cast<TestList*>(d.Open(u"List", u"list", u"TestList"));
    ASSERT_NE(list, nullptr);
    for (int i = 0; i < 3; ++i) {
      const std::u16string button = u"Ins_button" + std::u16string(1, static_cast<char16_t>(u'0' + i)) + u"_item_select";
      const std::u16string set = u"Ins_list_set" + std::u16string(1, static_cast<char16_t>(u'0' + i));
      rows[i] = dynamic_cast<RecordingRow*>(d.Open(button, u"row", u"RecordingRow"));
      sets[i] = dynamic_cast<RecordingRow*>(d.Open(set, u"row", u"RecordingRow"));
      ASSERT_NE(rows[i], nullptr);
      ASSERT_NE(sets[i], nullptr);
    }
    tabs = dynamic_cast<RecordingRow*>(d.Open(u"Ins_tab_select", u"row", u"RecordingRow"));
    ASSERT_NE(tabs, nullptr);
    list->SetProperty(ZarnMenuDlgListbox::kVisibleRowsProperty, VaRerez::VaRerezValue(3));
    list->SetProperty(ZarnMenuDlgListbox::kColumnsProperty, VaRerez::VaRerezValue(1));
    list->OnCreate();
  }
  menudriver::MenuScriptDriver d;
  TestList* list = nullptr;
  RecordingRow* rows[3] = {};
  RecordingRow* sets[3] = {};
  RecordingRow* tabs = nullptr;
};

TEST_F(ItemListTest, AnEmptyListSendsEmptyRowsAndClearsTheSelection) {
  list->RefreshRows(0, 0, kEquipCategoryGoods);
  for (RecordingRow* row : rows) {
    const std::map<tl_int32, tl_int32> empty = {{1009, 0}, {5000, -1}, {5012, 0}, {5017, 0}, {5011, 0},
                                                {5013, 1}, {5015, 0},  {5014, 1}, {5016, 0}, {1007, 0}};
    for (auto [id, v] : empty) EXPECT_EQ(row->values[id], v) << id;
  }
  EXPECT_EQ(list->m_selectedInvenId, -1);
  EXPECT_FALSE(list->FindDlgObj(u"cursor")->IsVisible());
  EXPECT_FALSE(list->listCursorVisible);
  EXPECT_EQ(tabs->values[2023], 0);
}

TEST_F(ItemListTest, RowsPastTheEntriesAreEmptyAndTheCursorEntryIsSelected) {
  list->given = {21, 22};
  list->RefreshRows(0, 0, kEquipCategoryGoods);
  EXPECT_EQ(list->collects, 1);
  EXPECT_EQ(rows[0]->values[5000], kEquipCategoryGoods | 21);
  EXPECT_EQ(rows[1]->values[5000], kEquipCategoryGoods | 22);
  EXPECT_EQ(rows[1]->values[5012], 22 % 7);
  EXPECT_EQ(rows[1]->values[5013], 0);
  EXPECT_EQ(rows[2]->values[5000], -1);
  EXPECT_EQ(rows[2]->values[5013], 1);
  // The page-0 rows name the item by category and id.
  EXPECT_EQ(sets[0]->values[5003], -1);
  EXPECT_EQ(sets[0]->values[5001], kEquipCategoryGoods);
  EXPECT_EQ(sets[0]->values[5000], 21);
  EXPECT_EQ(sets[2]->values[5013], 1);
  EXPECT_EQ(list->m_selectedInvenId, 0);
  EXPECT_TRUE(list->FindDlgObj(u"cursor")->IsVisible());
  EXPECT_EQ(list->GetCells()[0], 21);
  EXPECT_EQ(list->GetCells()[2], -1);
  // Nothing asked: nothing is sent again.
  const int before = rows[0]->events;
  list->RefreshRows(0, 0, kEquipCategoryGoods);
  EXPECT_EQ(rows[0]->events, before);
  // A cursor move marks the rows for resending.
  list->OnCursorMoved(false, true);
  EXPECT_TRUE(list->m_needUpdateList);
}

// A script's row count far beyond a screen: the refresh sends a screen's worth of rows
// and returns.
TEST_F(ItemListTest, AHugeVisibleRowCountIsRefreshedAScreensWorthAtATime) {
  list->given = {21};
  list->SetProperty(ZarnMenuDlgListbox::kVisibleRowsProperty, VaRerez::VaRerezValue(1 << 24));
  list->RefreshRows(0, 0, kEquipCategoryGoods);
  EXPECT_EQ(rows[0]->values[5000], kEquipCategoryGoods | 21);
  EXPECT_EQ(rows[2]->values[5013], 1);
}

// A script's column count at the top of the range: the rows still fill their cells, each
// row's cell a whole row of columns further on.
TEST_F(ItemListTest, AHugeColumnCountKeepsEveryRowsCellInTheTable) {
  list->given = {21, 22, 23};
  list->SetProperty(ZarnMenuDlgListbox::kColumnsProperty, VaRerez::VaRerezValue(0x7FFFFFFF));
  list->RefreshRows(0, 0, kEquipCategoryGoods);
  const tl_int64 columns = list->m_columns;
  ASSERT_GE(columns, 1);
  ASSERT_EQ(list->GetCellCount(), 3 * columns);
  for (tl_int32 i = 0; i < 3; ++i) {
    EXPECT_EQ(rows[i]->values[5000], kEquipCategoryGoods | (21 + i)) << i;
    EXPECT_EQ(list->GetCells()[i * columns], 21 + i) << i;
  }
}

TEST_F(ItemListTest, ARecordThatCannotBeFilledKeepsTheListDirtyForTheNextFrame) {
  list->given = {30, 31};
  list->failing[31] = true;
  list->RefreshRows(0, 0, kEquipCategoryGoods);
  EXPECT_TRUE(list->m_needUpdateList);
  EXPECT_TRUE(list->m_needCollectData);
  list->failing.clear();
  list->RefreshRows(0, 0, kEquipCategoryGoods);
  EXPECT_EQ(list->collects, 2);
  EXPECT_FALSE(list->m_needUpdateList);
  EXPECT_FALSE(list->m_needCollectData);
}

TEST_F(ItemListTest, EachTabKeepsItsViewThroughTheStripsAnswers) {
  list->SetTabState(200);
  EXPECT_EQ(tabs->values[5000], 200);
  d.SetState(200, 2);
  list->m_scrollTop = 7;
  list->SetProperty(2515, VaRerez::VaRerezValue(5));  // the strip selected tab 5
  EXPECT_EQ(d.State(303), 7);
  EXPECT_EQ(d.State(200), 5);
  EXPECT_EQ(list->m_scrollTop, 0);
  EXPECT_TRUE(list->m_needCollectData);
  list->m_scrollTop = 3;
  list->SetProperty(2515, VaRerez::VaRerezValue(2));
  EXPECT_EQ(list->m_scrollTop, 7);
  EXPECT_EQ(d.State(306), 3);
  // A move request marks the move until the strip reports it finished.
  list->MoveTab(true, true);
  EXPECT_TRUE(list->m_isMovingTab);
  EXPECT_EQ(tabs->values[3019], 3);
  list->SetProperty(2317, VaRerez::VaRerezValue(0));
  EXPECT_FALSE(list->m_isMovingTab);
  // Without a strip nothing is asked of it.
  list->SetProperty(2512, VaRerez::VaRerezValue(0));
  const int before = tabs->events;
  list->MoveTab(false, false);
  list->SelectTab(1);
  EXPECT_EQ(tabs->events, before);
  EXPECT_FALSE(list->m_isMovingTab);
}

// Tabs from a script far outside the tab sets keep and restore no view, and no state
// outside the blackboard is written.
TEST_F(ItemListTest, ATabOutsideTheTabSetsKeepsNoView) {
  std::vector<tl_int32> written;
  static std::vector<tl_int32>* seen;
  seen = &written;
  MenuMan::SetStateWriteObserver([](tl_int32 index, tl_int32) { seen->push_back(index); });
  list->SetTabState(200);
  for (tl_int32 bad : {-1, 14, 500, -1140823267, 2147483647}) {
    d.SetState(200, bad);
    list->m_scrollTop = 4;
    list->SetProperty(2515, VaRerez::VaRerezValue(bad));
    EXPECT_EQ(list->m_scrollTop, 0) << bad;
    list->SelectTab(bad);
    list->SetTabState(bad);
    list->SetProperty(2515, VaRerez::VaRerezValue(3));
    list->SetTabState(200);
  }
  MenuMan::SetStateWriteObserver(nullptr);
  for (tl_int32 index : written) {
    EXPECT_GE(index, 0);
    EXPECT_LT(index, MenuMan::kStates);
  }
  EXPECT_EQ(ZarnMenuDlgEquipListCommon::ViewStateOfTab(13, true), 328);
  EXPECT_EQ(ZarnMenuDlgEquipListCommon::ViewStateOfTab(14, true), -1);
}

TEST_F(ItemListTest, RemovingAnEntryRepairsTheView) {
  struct Case {
    tl_int32 rows, visible, top, cursor;
    tl_int32 wantTop, wantCursor;
  };
  const Case cases[] = {
      {10, 3, 7, 2, 6, 2},  // the last entry of a list scrolled to its end: the view up, the cursor row kept
      {1, 3, 0, 0, 0, 0},   // the only entry
      {10, 3, 4, 0, 3, 1},  // mid-list with the cursor on the top row: the view up, the cursor down
      {3, 3, 0, 2, 0, 1},   // the last entry without scroll: the cursor up
      {10, 3, 0, 1, 0, 1},  // mid-list at the top: nothing
      {10, 3, 4, 2, 4, 2},  // mid-list with the cursor on the bottom row: nothing
  };
  for (const Case& c : cases) {
    list->m_rowCount = c.rows;
    list->m_visibleRows = c.visible;
    list->m_scrollTop = c.top;
    list->m_cursorRow = c.cursor;
    const tl_int32 before = list->m_scrollTop + list->m_cursorRow;
    list->AdjustScrollAfterRemove();
    EXPECT_EQ(list->m_scrollTop, c.wantTop) << c.rows << " " << c.top << " " << c.cursor;
    EXPECT_EQ(list->m_cursorRow, c.wantCursor) << c.rows << " " << c.top << " " << c.cursor;
    if (c.top == 4 && c.cursor == 0) {
      EXPECT_EQ(list->m_scrollTop + list->m_cursorRow, before);
    }
  }
}

TEST_F(ItemListTest, PagesFollowTheKindAndNextPageGoesRound) {
  struct Case {
    tl_int32 kind, from, next;
  };
  for (const Case& c : {Case{0, 0, 1}, Case{0, 1, 2}, Case{0, 2, 0}, Case{3, 1, 0}, Case{5, 0, 1}, Case{5, 1, 0}}) {
    list->m_pageState = c.from;
    list->NextPage(c.kind);
    EXPECT_EQ(list->m_pageState, c.next) << c.kind << " " << c.from;
  }
  // A ring has no page 2: its last page shows instead.
  list->m_pageState = 2;
  list->ShowPage(3);
  EXPECT_EQ(list->m_pageState, 1);
  EXPECT_TRUE(list->FindDlgObj(u"data_simple_item")->IsVisible());
  EXPECT_FALSE(list->FindDlgObj(u"data_add_effect")->IsVisible());
  list->m_pageState = 2;
  list->ShowPage(1);
  EXPECT_TRUE(list->FindDlgObj(u"data_add_effect")->IsVisible());
  EXPECT_FALSE(list->FindDlgObj(u"data_simple_item")->IsVisible());
  // Slots and tabs.
  struct Slot {
    tl_int32 slot, kind;
  };
  for (const Slot& s : {Slot{0, 0}, Slot{3, 0}, Slot{4, 2}, Slot{7, 2}, Slot{8, 1}, Slot{12, 1}, Slot{13, 3}, Slot{14, 3},
                        Slot{15, 4}}) {
    EXPECT_EQ(ZarnMenuDlgEquipListCommon::KindOfSlot(s.slot, -1), s.kind) << s.slot;
  }
  EXPECT_EQ(std::u16string(list->GetSimpleDataDialogName(5, -1)), u"Ins_data_simple_arrow");
  EXPECT_EQ(std::u16string(list->GetSimpleDataDialogName(9, -1)), u"Ins_data_simple_armor");
  EXPECT_EQ(equiplist::CategoryOfTab(8, 4), kEquipCategoryWeapon);
  EXPECT_EQ(equiplist::CategoryOfTab(14, 13), kEquipCategoryAccessory);
  EXPECT_EQ(equiplist::CategoryOfTab(2, 1), kEquipCategoryProtector);
  EXPECT_EQ(equiplist::CategoryOfTab(8, 8), -1);
  EXPECT_EQ(equiplist::FirstSlotOfTab(14, 9), 8);
  EXPECT_EQ(equiplist::FirstSlotOfTab(8, 5), 4);
  EXPECT_EQ(ZarnMenuDlgEquipListCommon::FirstSlotOfCategory(kEquipCategoryAccessory), 13);
  EXPECT_EQ(ZarnMenuDlgEquipListCommon::FirstSlotOfCategory(0x30000000), -1);
  EXPECT_TRUE(equiplist::HasDetailHelp(0, 1));
  EXPECT_FALSE(equiplist::HasDetailHelp(4, 1));
  EXPECT_FALSE(equiplist::HasDetailHelp(0, 0));
}

// The default record and sort read the local player's inventory; indices outside it or
// of entries not in use give no record.
TEST(ItemListInventory, TheDefaultRecordAndSortReadTheInventory) {
  PlayerGameData player{true};
  RegisterLocalPlayerGameData(&player);
  const tl_int32 a = player.equipGameData.AddItem(kEquipCategoryGoods, 200, 3, false, true);
  const tl_int32 b = player.equipGameData.AddItem(kEquipCategoryGoods, 201, 1, false, true);
  ASSERT_GE(a, 0);
  ASSERT_GE(b, 0);
  player.equipGameData.GetInventoryEntry(a)->displayIndex = 9;
  player.equipGameData.GetInventoryEntry(b)->displayIndex = 4;
  ZarnMenuDlgEquipListCommon list;
  EquipListRecord record;
  ASSERT_TRUE(list.FillRecord(0, a, record));
  EXPECT_EQ(record.itemId, 200);
  EXPECT_EQ(record.quantity, 3);
  EXPECT_EQ(record.thirdValue, 1);
  EXPECT_TRUE(record.byInventoryIndex);
  EquipListRecord none;
  EXPECT_FALSE(list.FillRecord(0, -1, none));
  EXPECT_FALSE(list.FillRecord(0, 1 << 20, none));
  list.GetEntries() = {a, b, -5};
  list.GetOrder() = {0, 1, 2};
  list.SortEntries();
  EXPECT_EQ(list.GetOrder(), (std::vector<tl_int32>{1, 0, 2}));
  RegisterLocalPlayerGameData(nullptr);
}

}  // namespace
}  // namespace NS_ZARN
