// The start menu's status screen driven in a real menu system: its two pages, the
// neighbouring start-menu screens, leaving, the help pop-up's hold on the input and the
// open and close presentation.
#include <gtest/gtest.h>

#include "Source/Menu/InGame/Status/ZarnMenuDlgIngameStatus.h"
#include "Source/Menu/InGame/ZarnMenuDlgStartTab.h"
#include "Source/Menu/TestSupport/MenuScriptDriver.h"
#include "tools/menulayout/MenuLayoutWriter.h"

namespace NS_ZARN {
namespace ingamestatustest {

const char kLayout[] =
    "shape n Null i16:0 i16:0 i16:1280 i16:720\n"
    "shape r0 Null i16:0 i16:100 i16:400 i16:140\n"
    "control st Static\n"
    "dialog i05 n st 0 0 1280 720 65535 65535 65535 65535 65535\n"
    "object T02-00 r0 st\nobject T02-03 r0 st\nobject R02-00 r0 st\nobject R02-03 r0 st\nobject R02-04 r0 st\n";

class IngameStatusTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const gwtools::MenuLayoutResult layout = gwtools::WriteMenuLayout(kLayout);
    ASSERT_TRUE(layout.ok) << layout.error;
    ASSERT_TRUE(d.AddLayout(u"i05-00", layout.bytes));
    screen = dynamic_cast<ZarnMenuDlgIngameStatus*>(d.Open(u"Ins_I05", u"i05", u"ZarnMenuDlgIngameStatus"));
    ASSERT_NE(nullptr, screen);
    d.system.ActivateDialog(u"Ins_I05", true);
    d.SetState(ZarnMenuDlgIngameStatus::kScreenState, 2);
    d.SetState(ZarnMenuDlgStartTab::kSelectedTabState, 2);
    d.SetState(8, 2);
  }
  tl_int32 LastSound() const { return d.Sounds().empty() ? -1 : d.Sounds().back() - 2000; }

  menudriver::MenuScriptDriver d;
  ZarnMenuDlgIngameStatus* screen = nullptr;
};

TEST_F(IngameStatusTest, ThePageInputTogglesThePagesAndTheirObjects) {
  d.Frame();
  EXPECT_EQ(screen->page, 1);
  EXPECT_TRUE(d.Visible(u"Ins_I05", u"R02-00"));
  EXPECT_FALSE(d.Visible(u"Ins_I05", u"T02-00"));
  d.Frame({161});
  EXPECT_EQ(screen->page, 0);
  EXPECT_EQ(LastSound(), 300);
  EXPECT_TRUE(d.Visible(u"Ins_I05", u"T02-03"));
  EXPECT_FALSE(d.Visible(u"Ins_I05", u"R02-04"));
  d.Frame({161});
  EXPECT_EQ(screen->page, 1);
  EXPECT_TRUE(d.Visible(u"Ins_I05", u"R02-03"));
}

TEST_F(IngameStatusTest, TheNeighbouringScreensFollowTheStartMenuTabs) {
  // (tab, next, previous) by screen code.
  const struct {
    tl_int32 tab, next, previous;
  } cases[] = {{0, 3, 42}, {1, 21, 2}, {2, 42, 3}, {3, 2, 21}, {4, -1, -1}};
  for (const auto& c : cases) {
    EXPECT_EQ(ZarnMenuDlgIngameStatus::NeighbourScreen(c.tab, true), c.next) << c.tab;
    EXPECT_EQ(ZarnMenuDlgIngameStatus::NeighbourScreen(c.tab, false), c.previous) << c.tab;
  }
  // From this screen's tab (2) the next input opens the system menu (42), the status
  // screen's state going to 0 is the system's business; the previous one the equipment
  // screen (state 3 at 10, this screen's state 0).
  d.Frame({158});
  EXPECT_EQ(d.State(3), 10);
  EXPECT_EQ(d.State(ZarnMenuDlgIngameStatus::kScreenState), 0);
  EXPECT_EQ(d.State(ZarnMenuDlgStartTab::kSelectedTabState), 1);
  EXPECT_EQ(LastSound(), 0);
}

TEST_F(IngameStatusTest, CancelLeavesAndTheHelpPopUpHoldsTheInput) {
  // While the help pop-up is up (state 67) only 154 acts: it closes the pop-up.
  d.SetState(67, 1);
  d.Frame({151, 161});
  EXPECT_EQ(d.State(ZarnMenuDlgIngameStatus::kScreenState), 2);
  EXPECT_EQ(screen->page, 1);
  d.Frame({154});
  EXPECT_EQ(d.State(67), 0);
  EXPECT_EQ(LastSound(), 100);
  // Cancel: state 21 at 3 and the start menu's phase from 2 back to 1 (the pop-up's
  // close reset the transient states, the phase among them).
  d.SetState(8, 2);
  d.Frame({151});
  EXPECT_EQ(d.State(ZarnMenuDlgIngameStatus::kScreenState), 3);
  EXPECT_EQ(d.State(8), 1);
  EXPECT_EQ(LastSound(), 200);
  // A right click anywhere leaves the same way.
  d.SetState(ZarnMenuDlgIngameStatus::kScreenState, 2);
  d.SetState(8, 2);
  screen->OnInput(ZarnMenuDialog::kRightClick, ZarnMenuDlgIngameStatus::kWholeKey, MenuPointerInfo{});
  EXPECT_EQ(d.State(ZarnMenuDlgIngameStatus::kScreenState), 3);
  EXPECT_EQ(d.State(8), 1);
}

TEST_F(IngameStatusTest, TheOpenAndCloseEndInStates2And0) {
  d.SetState(ZarnMenuDlgIngameStatus::kScreenState, 1);
  d.SendProperty(u"Ins_I05", 1016, 0);
  d.RunUntilState(ZarnMenuDlgIngameStatus::kScreenState, 2, 10);
  EXPECT_EQ(d.State(ZarnMenuDlgIngameStatus::kScreenState), 2);
  d.SendProperty(u"Ins_I05", 1016, 1);
  d.RunUntilState(ZarnMenuDlgIngameStatus::kScreenState, 0, 10);
  EXPECT_EQ(d.State(ZarnMenuDlgIngameStatus::kScreenState), 0);
  // Other values ask for nothing.
  d.SetState(ZarnMenuDlgIngameStatus::kScreenState, 1);
  d.SendProperty(u"Ins_I05", 1016, 7);
  d.Frame();
  d.Frame();
  EXPECT_EQ(d.State(ZarnMenuDlgIngameStatus::kScreenState), 1);
}

}  // namespace ingamestatustest
}  // namespace NS_ZARN
