// The button group: moves over the grid with wrap for pressed and stops for repeating
// inputs, gaps skipped, decisions and cancels through the menu states, the cursor object
// on the selection, and the frame update's conditions.
#include <vector>

#include "Source/Menu/Widgets/ZarnMenuDlgButtonGroup.h"
#include "Source/Menu/Widgets/tests/MenuWidgetFixture.h"

namespace NS_ZARN::widgettest {
namespace {

using VaRerez::VaRerezValue;

const char kGridLayout[] =
    "shape n Null i16:0 i16:0 i16:400 i16:400\n"
    "shape cur Null i16:0 i16:0 i16:10 i16:10\n"
    "shape b Null i16:0 i16:0 i16:50 i16:50\n"
    "shape p00 Null i16:0 i16:0 i16:50 i16:50\n"
    "shape p01 Null i16:100 i16:0 i16:150 i16:50\n"
    "shape p02 Null i16:200 i16:0 i16:250 i16:50\n"
    "shape p10 Null i16:0 i16:100 i16:50 i16:150\n"
    "shape p11 Null i16:100 i16:100 i16:150 i16:150\n"
    "shape p12 Null i16:200 i16:100 i16:250 i16:150\n"
    "control st Static\n"
    "dialog grid n st 0 0 400 400 65535 65535 65535 65535 65535\n"
    "object cursor cur st\n"
    "object button0_0 b st\nobject button0_1 b st\nobject button0_2 b st\n"
    "object button1_0 b st\nobject button1_1 b st\nobject button1_2 b st\n"
    "object cursor0_0 p00 st\nobject cursor0_1 p01 st\nobject cursor0_2 p02 st\n"
    "object cursor1_0 p10 st\nobject cursor1_1 p11 st\nobject cursor1_2 p12 st\n"
    "dialog gaps n st 0 0 400 400 65535 65535 65535 65535 65535\n"
    "object cursor cur st\n"
    "object button0_0 b st\nobject button0_2 b st\n"
    "object cursor0_0 p00 st\nobject cursor0_1 p01 st\nobject cursor0_2 p02 st\n";

struct RecordingGroup : ZarnMenuDlgButtonGroup {
  std::vector<tl_int32> before;
  std::vector<bool> moved;
  tl_int32 decided = 0;
  tl_int32 cancelled = 0;
  void OnDecide() override { ++decided; }
  void OnCancel() override { ++cancelled; }
  void OnMoved(bool changed) override { moved.push_back(changed); }
  bool OnBeforeMove(tl_int32 direction, bool wrap) override {
    before.push_back(direction * 10 + (wrap ? 1 : 0));
    return true;
  }
};

class ButtonGroupTest : public MenuWidgetTest {
 protected:
  void SetUp() override {
    MenuWidgetTest::SetUp();
    Load(kGridLayout);
  }
  ZarnMenuDlgButtonGroup* Grid(const tl_wchar* data = u"grid") {
    auto* g = Open<ZarnMenuDlgButtonGroup>(u"G", data, u"ZarnMenuDlgButtonGroup");
    if (!g) return nullptr;
    g->SetProperty(3004, VaRerezValue(2));
    g->SetProperty(3005, VaRerezValue(3.0f));
    g->SetActive(true);
    return g;
  }
};

TEST_F(ButtonGroupTest, PressedDirectionsWrapRoundTheGridAndRepeatingOnesStopAtItsEdge) {
  ZarnMenuDlgButtonGroup* g = Grid();
  ASSERT_NE(g, nullptr);
  struct Case {
    tl_int32 row, column, bit;
    tl_int32 row2, column2;
    bool changed;
  };
  const Case cases[] = {
      {0, 2, 145, 0, 0, true},  {0, 2, 136, 0, 2, false}, {0, 0, 144, 0, 2, true}, {0, 0, 137, 0, 0, false},
      {0, 1, 136, 0, 2, true},  {1, 1, 142, 0, 1, true},  {0, 1, 142, 1, 1, true}, {0, 1, 134, 0, 1, false},
      {0, 1, 143, 1, 1, true},  {1, 1, 143, 0, 1, true},  {1, 1, 135, 1, 1, false}, {0, 0, 135, 1, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bit);
    g->m_row = c.row;
    g->m_column = c.column;
    Press({c.bit});
    EXPECT_EQ(g->HandleInput(), c.changed);
    EXPECT_EQ(g->m_row, c.row2);
    EXPECT_EQ(g->m_column, c.column2);
  }
}

TEST_F(ButtonGroupTest, TheUpdateMovesTheCursorObjectOntoTheSelectionUnlessInputIsHeld) {
  ZarnMenuDlgButtonGroup* g = Grid();
  ASSERT_NE(g, nullptr);
  EzMenu::EzMenuDlgObj* cursor = g->FindDlgObj(u"cursor");
  Press({145});
  g->Update(1.0f / 30.0f);
  EXPECT_EQ(g->m_column, 1);
  EXPECT_EQ(cursor->GetRect().left, 100.0f);
  menu->SetState(172, 1);
  g->Update(1.0f / 30.0f);
  EXPECT_EQ(g->m_column, 1);
  menu->SetState(172, 0);
  g->SetActive(false);
  g->Update(1.0f / 30.0f);
  EXPECT_EQ(g->m_column, 1);
  g->SetActive(true);
  Press({143});
  g->Update(1.0f / 30.0f);
  EXPECT_EQ(g->m_row, 1);
  EXPECT_EQ(cursor->GetRect().top, 100.0f);
  EXPECT_EQ(cursor->GetRect().left, 100.0f);
}

TEST_F(ButtonGroupTest, AGapWithoutAButtonIsSkipped) {
  ZarnMenuDlgButtonGroup* g = Grid(u"gaps");
  ASSERT_NE(g, nullptr);
  g->SetProperty(3004, VaRerezValue(1));
  Press({145});
  EXPECT_TRUE(g->HandleInput());
  EXPECT_EQ(g->m_column, 2);
  Press({144});
  EXPECT_TRUE(g->HandleInput());
  EXPECT_EQ(g->m_column, 0);
  // Repeating right runs through the gap to the edge and comes back: reported as moved.
  g->m_column = 2;
  Press({136});
  EXPECT_FALSE(g->HandleInput());
  EXPECT_EQ(g->m_column, 2);
  // A row without a second button: a search round the row ends where it began.
  Press({142});
  EXPECT_FALSE(g->HandleInput());  // one row: nothing to move to
  EXPECT_EQ(g->m_row, 0);
}

TEST_F(ButtonGroupTest, DecideAndCancelGoThroughTheMenuStates) {
  // A subclass without buttons, reading the pad through the system.
  RecordingGroup group;
  RecordingGroup* g = &group;
  group.SetNameAndSystem(system.GetEmptyName(), &system);
  group.SetActive(true);
  group.SetProperty(3004, VaRerezValue(2));
  group.SetProperty(3005, VaRerezValue(3));
  group.SetProperty(3006, VaRerezValue(40));
  group.m_row = 1;
  group.m_column = 2;
  Press({150});
  EXPECT_TRUE(g->HandleInput());
  EXPECT_EQ(menu->GetState(40), 5);
  EXPECT_EQ(group.decided, 1);
  // Out of range: nothing stored, the hook still called.
  for (tl_int32 index : {-1, 500}) {
    group.SetProperty(3006, VaRerezValue(index));
    group.m_column = 1;
    EXPECT_TRUE(g->HandleInput());
  }
  EXPECT_EQ(menu->GetState(40), 5);
  EXPECT_EQ(menu->GetState(0), 0);
  EXPECT_EQ(menu->GetState(499), 0);
  EXPECT_EQ(group.decided, 3);
  Press({151});
  EXPECT_FALSE(g->HandleInput());
  EXPECT_EQ(menu->GetState(100), 0);
  EXPECT_EQ(group.cancelled, 0);
  group.m_cancelEnabled = true;
  EXPECT_TRUE(g->HandleInput());
  EXPECT_EQ(menu->GetState(100), 1);
  EXPECT_EQ(group.cancelled, 1);
  // Left and up in one frame: only left.
  group.m_row = 1;
  group.m_column = 1;
  Press({144, 142});
  group.before.clear();
  EXPECT_TRUE(g->HandleInput());
  EXPECT_EQ(group.m_row, 1);
  EXPECT_EQ(group.m_column, 1);  // no buttons: the search goes round the row to its start
  EXPECT_EQ(group.before, std::vector<tl_int32>{31});
  EXPECT_EQ(group.moved.back(), true);
  // Inactive: the input reads nothing.
  group.SetActive(false);
  EXPECT_FALSE(g->HandleInput());
}

}  // namespace
}  // namespace NS_ZARN::widgettest
