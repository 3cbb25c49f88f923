// The tab strip above an item list: selecting, moving with and without wrap past
// blacked-out tabs, the animated move that selects halfway, and what the list is told.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/MenuInGame/Equip/ZarnMenuDlgEquipListTab.h"
#include "Source/Menu/MenuClassTable.h"
#include "Source/Menu/TestSupport/MenuScriptDriver.h"
#include "tools/menulayout/MenuLayoutWriter.h"

namespace NS_ZARN {
namespace {

// The list the strip talks to: the events it receives, in order.
struct ListenerDialog : ZarnMenuDialog {
  void SetProperty(tl_int32 id, VaRerez::VaRerezValue value) override {
    ZarnMenuDialog::SetProperty(id, value);
    if (id == 2515 || id == 2316 || id == 2317) heard.push_back({id, value.AsInt()});
  }
  std::vector<std::pair<tl_int32, tl_int32>> heard;
};
constexpr MenuClassRow kTabTestRows[] = {{"ListenerDialog", "ZarnMenuDialog", MenuClassKind::kDialog, true, 4}};
ZARN_REGISTER_MENU_CLASS_FROM(kTabTestRows, ListenerDialog, ZarnMenuDialog);

const char kTabLayout[] =
    "shape n Null i16:0 i16:0 i16:1280 i16:720\n"
    "shape t0 Null i16:0 i16:0 i16:100 i16:40\n"
    "shape t1 Null i16:100 i16:0 i16:200 i16:40\n"
    "shape t2 Null i16:200 i16:0 i16:300 i16:40\n"
    "shape t3 Null i16:300 i16:0 i16:400 i16:40\n"
    "control st Static\n"
    "dialog tabs n st 0 0 1280 720 65535 65535 65535 65535 65535\n"
    "object tab_cursor t0 st\n"
    "object tab_cursor0_0 t0 st\nobject tab_cursor0_1 t1 st\nobject tab_cursor0_2 t2 st\nobject tab_cursor0_3 t3 st\n"
    "object blackout0 t0 st\nobject blackout1 t1 st\nobject blackout2 t2 st\nobject blackout3 t3 st\n";

class ListTabTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const gwtools::MenuLayoutResult layout = gwtools::WriteMenuLayout(kTabLayout);
    ASSERT_TRUE(layout.ok) << layout.error;
    ASSERT_TRUE(d.AddLayout(u"tabs", layout.bytes));
    list = dynamic_cast<ListenerDialog*>(d.Open(u"TheList", u"tabs", u"ListenerDialog"));
    tab = dynamic_cast<ZarnMenuDlgEquipListTab*>(d.Open(u"Ins_tab_select", u"tabs", u"ZarnMenuDlgEquipListTab"));
    ASSERT_NE(list, nullptr);
    ASSERT_NE(tab, nullptr);
    d.system.ShowDialog(u"Ins_tab_select", true);
    d.SendProperty(u"Ins_tab_select", 3017, 0);
    d.SendProperty(u"Ins_tab_select", 3018, 4);
    d.system.SendDialogEvent(u"Ins_tab_select", 5004, VaRerez::VaRerezMakeStringValue(TLGetDefaultHeap(), u"TheList"));
    d.SendProperty(u"Ins_tab_select", 5000, 200);
  }
  void Blackout(tl_int32 t, tl_int32 v) { tab->SendEvent(2024, VaRerez::VaRerezValue(t), VaRerez::VaRerezValue(v)); }
  // A move request and the frames until it has settled.
  void MoveAndSettle(tl_int32 request) {
    d.SendProperty(u"Ins_tab_select", 3019, request);
    for (int i = 0; i < 10 && tab->m_moveState != 0; ++i) d.Frame();
  }
  menudriver::MenuScriptDriver d;
  ListenerDialog* list = nullptr;
  ZarnMenuDlgEquipListTab* tab = nullptr;
};

TEST_F(ListTabTest, MovesSkipBlackedOutTabsStopWithoutWrapAndAlwaysReportTheTab) {
  EXPECT_EQ(tab->m_tabSize, 4);
  ASSERT_EQ(tab->blackout.size(), 4u);
  struct Case {
    tl_int32 from, request;
    std::vector<tl_int32> blacked;
    tl_int32 to;
  };
  const Case cases[] = {
      {0, 1, {}, 1},         // next
      {1, 0, {}, 0},         // previous
      {3, 1, {}, 3},         // past the last without wrap: stays
      {3, 3, {}, 0},         // with wrap: round to the first
      {0, 2, {}, 3},         // back with wrap
      {0, 1, {1}, 2},        // a blacked-out tab is skipped
      {0, 3, {1, 2, 3}, 0},  // every other tab blacked out: stays
  };
  for (const Case& c : cases) {
    for (tl_int32 t = 0; t < 4; ++t) Blackout(t, 0);
    for (tl_int32 t : c.blacked) Blackout(t, 1);
    d.SetState(200, c.from);
    list->heard.clear();
    MoveAndSettle(c.request);
    EXPECT_EQ(d.State(200), c.to) << c.from << " " << c.request;
    ASSERT_FALSE(list->heard.empty()) << c.from << " " << c.request;
    // The list hears the tab (a wrapping move selects at once and then says it started).
    const std::pair<tl_int32, tl_int32> selected{2515, c.to};
    EXPECT_NE(std::find(list->heard.begin(), list->heard.end(), selected), list->heard.end())
        << c.from << " " << c.request;
    // A move that changes nothing says so.
    const bool saidNothing = list->heard.front().first == 2317;
    EXPECT_EQ(saidNothing, c.from == c.to) << c.from << " " << c.request;
  }
}

TEST_F(ListTabTest, AnAnimatedMoveSelectsHalfwayAndTheCursorFollows) {
  d.SetState(200, 0);
  list->heard.clear();
  d.SendProperty(u"Ins_tab_select", 3019, 1);
  EXPECT_EQ(tab->m_moveState, 1);
  EXPECT_EQ(list->heard, (std::vector<std::pair<tl_int32, tl_int32>>{{2316, 1}}));
  EXPECT_EQ(d.State(200), 0);
  // A second request while the move is pending is ignored.
  d.SendProperty(u"Ins_tab_select", 3019, 1);
  d.Frame();  // 1/30 s of 0.2 s
  EXPECT_EQ(d.State(200), 0);
  for (int i = 0; i < 3; ++i) d.Frame();
  EXPECT_EQ(d.State(200), 1);
  EXPECT_EQ(tab->m_moveState, 0);
  ASSERT_FALSE(list->heard.empty());
  EXPECT_EQ(list->heard.back(), (std::pair<tl_int32, tl_int32>{2515, 1}));
  EXPECT_FLOAT_EQ(tab->FindDlgObj(u"tab_cursor")->GetRect().left, 100.0f);
}

TEST_F(ListTabTest, SelectingAtOrBeyondTheEndChangesNothingAndBlackoutsShow) {
  d.SetState(200, 2);
  d.SendProperty(u"Ins_tab_select", 2022, 4);
  EXPECT_EQ(d.State(200), 2);
  d.SendProperty(u"Ins_tab_select", 2022, 9);
  EXPECT_EQ(d.State(200), 2);
  d.SendProperty(u"Ins_tab_select", 2022, 3);
  EXPECT_EQ(d.State(200), 3);
  EXPECT_FLOAT_EQ(tab->FindDlgObj(u"tab_cursor")->GetRect().left, 300.0f);
  Blackout(1, 1);
  Blackout(7, 1);  // outside the strip: nothing
  d.Frame();
  EXPECT_TRUE(tab->FindDlgObj(u"blackout1")->IsVisible());
  EXPECT_FALSE(tab->FindDlgObj(u"blackout2")->IsVisible());
  d.SendProperty(u"Ins_tab_select", 2023, 1);
  d.Frame();
  EXPECT_TRUE(tab->FindDlgObj(u"blackout2")->IsVisible());
}

// The strip's debug page: built with its set-up under the menu manager's debug node, one
// blackout line per tab, built again with the next set-up and gone with the strip.
TEST(ListTabDebugPage, TheStripsValuesAndEachTabsBlackout) {
  DbgMenuStaticLabelNode root(u"root");
  menudriver::MenuScriptDriver d(&root);
  const gwtools::MenuLayoutResult layout = gwtools::WriteMenuLayout(kTabLayout);
  ASSERT_TRUE(layout.ok) << layout.error;
  ASSERT_TRUE(d.AddLayout(u"tabs", layout.bytes));
  auto* tab = dynamic_cast<ZarnMenuDlgEquipListTab*>(d.Open(u"Ins_tab_select", u"tabs", u"ZarnMenuDlgEquipListTab"));
  ASSERT_NE(tab, nullptr);
  EXPECT_EQ(tab->debugNode, nullptr);
  DbgMenuItemNode* node = d.menu->GetDebugNode();
  ASSERT_NE(node, nullptr);
  const tl_size before = node->GetChildCount();
  d.SendProperty(u"Ins_tab_select", 3018, 4);
  d.SendProperty(u"Ins_tab_select", 5000, 200);
  ASSERT_NE(tab->debugNode, nullptr);
  EXPECT_EQ(node->GetChildCount(), before + 1);
  EXPECT_EQ(tab->debugNode->GetChildCount(), 5u + 4u);
  d.SendProperty(u"Ins_tab_select", 3018, 2);
  d.SendProperty(u"Ins_tab_select", 5000, 200);
  EXPECT_EQ(node->GetChildCount(), before + 1);
  EXPECT_EQ(tab->debugNode->GetChildCount(), 5u + 2u);
  d.Close(u"Ins_tab_select");
  d.Frame();
  EXPECT_EQ(node->GetChildCount(), before);
}

// A first tab and a tab state far outside from a script: moves and selections neither
// overflow nor write a state outside the blackboard.
TEST_F(ListTabTest, ScriptValuesAtTheEdgesOfTheIntegersMoveNothingAstray) {
  for (tl_int32 start : {2147483647, -2147483647 - 1}) {
    d.SendProperty(u"Ins_tab_select", 3017, start);
    d.SetState(200, start);
    MoveAndSettle(3);
    MoveAndSettle(2);
    d.SendProperty(u"Ins_tab_select", 2022, start);
  }
  d.SendProperty(u"Ins_tab_select", 5000, 600);
  d.SendProperty(u"Ins_tab_select", 2022, 1);
  EXPECT_EQ(d.State(100), 0);
  EXPECT_EQ(tab->GetSelectedTab(), tab->m_startTabId);
}

}  // namespace
}  // namespace NS_ZARN
