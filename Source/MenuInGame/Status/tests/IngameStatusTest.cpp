// The start menu's status screen driven in a real menu system: its two pages, the
// neighbouring start-menu screens, leaving, the help pop-up's hold on the input and the
// open and close presentation.
#include <gtest/gtest.h>

#include "Source/MenuInGame/Status/ZarnMenuDlgIngameStatus.h"
#include "Source/Menu/MenuContentsHelp.h"
#include "Source/Menu/System/ZarnMenuSys.h"
#include "Source/MenuInGame/ZarnMenuDlgStartTab.h"
#include "Source/Menu/TestSupport/MenuScriptDriver.h"
#include "tools/menulayout/MenuLayoutWriter.h"

namespace NS_ZARN {
namespace ingamestatustest {

// Drives the status dialog with input keys, properties and pointer events, and reads the outcome
// back from numbered menu states, recorded sounds, object visibility and registered pointer
// regions. The fixture's tests share one path: layout text becomes bytes, the dialog opens from
// them, and the states are then set as for a screen already open, so a test can send input at
// once. The region test builds its own system with a second dialog and steps the screen by hand.
// The help manager and its request are reached through static accessors, so the test that fills
// them also resets them.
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
    // The cast gives null when the dialog is not of this class. A fatal failure in SetUp keeps the
    // test body from running, so the tests use the pointer unchecked.
    screen = dynamic_cast<ZarnMenuDlgIngameStatus*>(d.Open(u"Ins_I05", u"i05", u"ZarnMenuDlgIngameStatus"));
    ASSERT_NE(nullptr, screen);
    d.system.ActivateDialog(u"Ins_I05", true);
    // 2 is the state the open presentation ends in, so the tests start past the opening.
    d.SetState(ZarnMenuDlgIngameStatus::kScreenState, 2);
    d.SetState(ZarnMenuDlgStartTab::kSelectedTabState, 2);
    d.SetState(8, 2);
  }
  // Sounds are recorded with an offset of 2000, so 2300 reads as 300; -1 means none has been
  // played. The value stays until another sound is recorded.
  tl_int32 LastSound() const { return d.Sounds().empty() ? -1 : d.Sounds().back() - 2000; }

  menudriver::MenuScriptDriver d;
  ZarnMenuDlgIngameStatus* screen = nullptr;
};

TEST_F(IngameStatusTest, ThePageInputTogglesThePagesAndTheirObjects) {
  // A frame without input runs before visibility is read. Page 1 comes first and shows the R02
  // objects; page 0 shows the T02 ones.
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
    // The rows form one ring of screen codes, 2, 3, 21, 42 and back to 2, for tabs 0 to 3. Tab 2
    // is code 21, so next is 42 and previous 3. Tab 4 is outside the ring and gives -1 both ways.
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
  // The selected tab must move with the screen: from 2 to 1, the tab whose code is 3.
  EXPECT_EQ(d.State(ZarnMenuDlgStartTab::kSelectedTabState), 1);
  EXPECT_EQ(LastSound(), 0);
}

TEST_F(IngameStatusTest, CancelLeavesAndTheHelpPopUpHoldsTheInput) {
  // While the help pop-up is up (state 67) only 154 acts: it closes the pop-up.
  d.SetState(67, 1);
  // Both inputs would show if they got through: 151 would take the screen state to 3 and 161 would
  // turn to page 0.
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
  // The handler is called directly and no frame follows, so the states must have changed by the
  // time it returns.
  screen->OnInput(ZarnMenuDialog::kRightClick, ZarnMenuDlgIngameStatus::kWholeKey, MenuPointerInfo{});
  EXPECT_EQ(d.State(ZarnMenuDlgIngameStatus::kScreenState), 3);
  EXPECT_EQ(d.State(8), 1);
}

TEST_F(IngameStatusTest, TheOpenAndCloseEndInStates2And0) {
  d.SetState(ZarnMenuDlgIngameStatus::kScreenState, 1);
  // The value of property 1016 picks the direction: 0 opens towards state 2, 1 closes towards
  // state 0.
  d.SendProperty(u"Ins_I05", 1016, 0);
  d.RunUntilState(ZarnMenuDlgIngameStatus::kScreenState, 2, 10);
  EXPECT_EQ(d.State(ZarnMenuDlgIngameStatus::kScreenState), 2);
  d.SendProperty(u"Ins_I05", 1016, 1);
  d.RunUntilState(ZarnMenuDlgIngameStatus::kScreenState, 0, 10);
  EXPECT_EQ(d.State(ZarnMenuDlgIngameStatus::kScreenState), 0);
  // Other values ask for nothing.
  d.SetState(ZarnMenuDlgIngameStatus::kScreenState, 1);
  // Starting from 1 matters here: neither end state, 2 or 0, is already in place, so a
  // presentation that ran to its end would show.
  d.SendProperty(u"Ins_I05", 1016, 7);
  d.Frame();
  d.Frame();
  EXPECT_EQ(d.State(ZarnMenuDlgIngameStatus::kScreenState), 1);
}

TEST_F(IngameStatusTest, WhileTheHelpIsUpARightClickAsksTheHelpToCloseAndThePointerPicksItsItems) {
  MenuContentsHelpManImp* help = MenuContentsHelpManImp::GetInstance();
  ASSERT_NE(help, nullptr);
  ContentsHelpRequest::Get() = ContentsHelpRequest();
  help->closeRequest = 0;
  // Both items share this rectangle, so position cannot tell them apart. The picked layout does: 4
  // belongs to group 20, 6 to group 21.
  const tl_float32 rect[4] = {100.0f, 100.0f, 200.0f, 200.0f};
  ASSERT_TRUE(help->AddItem(rect, 20, 4, -1, -1, -1, -1, 500));
  ASSERT_TRUE(help->AddItem(rect, 21, 6, -1, -1, -1, -1, 501));
  d.SetState(67, 1);
  d.SetState(8, 2);
  screen->OnInput(ZarnMenuDialog::kRightClick, ZarnMenuDlgIngameStatus::kWholeKey, MenuPointerInfo{});
  EXPECT_EQ(help->closeRequest, 1);
  EXPECT_EQ(d.State(ZarnMenuDlgIngameStatus::kScreenState), 2) << "the screen stays";
  EXPECT_EQ(d.State(8), 2);
  // The pointer over a region of the page shown goes to that page's help group: page 1
  // (keys 0..34) group 21, page 0 (35..45) group 20; keys of the other page do nothing.
  MenuPointerInfo at;
  at.absolute[0] = at.absolute[1] = 150.0f;
  const struct {
    tl_int32 page, key;
    // The keys sit on both sides of each limit. With page 1 shown, 34 picks layout 6 but 35 picks
    // none; with page 0 shown, 35 and 45 pick 4 while 34 and 46 pick none.
    tl_uint8 picked;
  } cases[] = {{1, 0, 6},   {1, 34, 6},  {1, 35, ContentsHelpRequest::kNone}, {0, 35, 4},
               {0, 45, 4},  {0, 46, ContentsHelpRequest::kNone},  {0, 34, ContentsHelpRequest::kNone}};
  for (const auto& c : cases) {
    // Cleared for each case, or the 6 picked by key 0 would still be there to satisfy the check
    // for key 34.
    ContentsHelpRequest::Get().pendingLayout = ContentsHelpRequest::kNone;
    screen->page = c.page;
    screen->OnInput(ZarnMenuDialog::kEntered, c.key, at);
    EXPECT_EQ(ContentsHelpRequest::Get().pendingLayout, c.picked) << c.page << " " << c.key;
  }
  // Items are released by the same group and layout they were added with, so the shared manager
  // does not carry them into later tests.
  help->ReleaseItem(20, 4);
  help->ReleaseItem(21, 6);
  help->closeRequest = 0;
  ContentsHelpRequest::Get() = ContentsHelpRequest();
}

// The placement dialog's regions and the help items of the two pages: "R02-06"'s own
// dialog holds page 1's values, "R02-05"'s page 0's.
const char kRegionLayout[] =
    "shape n Null i16:0 i16:0 i16:1280 i16:720\n"
    "shape r0 Null i16:0 i16:100 i16:400 i16:140\n"
    "shape p1 Dialog i16:0 i16:0 i16:400 i16:400 u16:2 u8:0 u8:0 i32:0 col:FFFFFFFF\n"
    "shape p0 Dialog i16:0 i16:0 i16:400 i16:400 u16:3 u8:0 u8:0 i32:0 col:FFFFFFFF\n"
    "control st Static\n"
    "dialog i05 n st 0 0 1280 720 65535 65535 65535 65535 65535\n"
    "object R02-06 p1 st\nobject R02-05 p0 st\n"
    "dialog placement n st 0 0 1280 720 65535 65535 65535 65535 65535\n"
    "object R02-05 r0 st\nobject category_right r0 st\nobject category_left r0 st\n"
    "dialog page1 n st 0 0 400 400 65535 65535 65535 65535 65535\n"
    "object v0 r0 st\nobject v1 r0 st\nobject v2 r0 st\n"
    "dialog page0 n st 0 0 400 400 65535 65535 65535 65535 65535\n"
    "object w0 r0 st\nobject w1 r0 st\n";

TEST(IngameStatusRegions, TheScreenRegistersItsRegionsOnceAndRemovesThemAtTearDown) {
  menudriver::MenuScriptDriver d;
  const gwtools::MenuLayoutResult layout = gwtools::WriteMenuLayout(kRegionLayout);
  ASSERT_TRUE(layout.ok) << layout.error;
  menudriver::DriverZarnMenuSystem system;
  system.Initialize(nullptr);
  system.files[u"menu:/i05.drb"] = layout.bytes;
  ASSERT_TRUE(system.LoadLayout(u"i05", u"menu:/i05.drb", u""));
  // Opened before the screen is updated, because the screen takes the objects for three of its
  // regions from this dialog.
  system.OpenDialog(u"DIALOG_I05\u914D\u7F6E\u30C0\u30A4\u30A2\u30ED\u30B0", u"placement", -1, u"");
  system.OpenDialog(u"Ins_I05", u"i05", -1, u"ZarnMenuDlgIngameStatus");
  auto* screen = dynamic_cast<ZarnMenuDlgIngameStatus*>(system.FindDialog(u"Ins_I05"));
  ASSERT_NE(screen, nullptr);
  EzMenu::EzMenuDialog* placement = system.FindDialog(u"DIALOG_I05\u914D\u7F6E\u30C0\u30A4\u30A2\u30ED\u30B0");
  ASSERT_NE(placement, nullptr);
  screen->SetVisible(true);
  screen->Update(0.0f);
  // The second update must add nothing; the entry count below checks that.
  screen->Update(0.0f);
  EXPECT_EQ(screen->regionsRegistered, 1);
  const struct {
    tl_int32 key;
    const char16_t* object;
  } placed[] = {{ZarnMenuDlgIngameStatus::kWholeKey, u"R02-05"},
                {ZarnMenuDlgIngameStatus::kCategoryRightKey, u"category_right"},
                {ZarnMenuDlgIngameStatus::kCategoryLeftKey, u"category_left"}};
  for (const auto& c : placed) {
    const LayoutCheckEntry* e = system.FindLayoutCheckEntry(c.key);
    ASSERT_NE(e, nullptr) << c.key;
    // The entry names the screen as its dialog even though the object belongs to the placement
    // dialog.
    EXPECT_EQ(e->dialog, screen);
    EXPECT_EQ(e->object, placement->FindDlgObj(c.object));
  }
  // The nested dialog comes from the shape's u16 value, the zero-based place of a dialog in the
  // layout: 2 is page1, 3 is page0.
  EzMenu::EzMenuDialog* page1 = screen->FindDlgObj(u"R02-06") ? screen->FindDlgObj(u"R02-06")->GetNestedDialog() : nullptr;
  EzMenu::EzMenuDialog* page0 = screen->FindDlgObj(u"R02-05") ? screen->FindDlgObj(u"R02-05")->GetNestedDialog() : nullptr;
  ASSERT_NE(page1, nullptr);
  ASSERT_NE(page0, nullptr);
  const struct {
    tl_int32 key;
    EzMenu::EzMenuDialog* dialog;
    // A key is the page's first key plus the object's number: v2 gives 0 + 2 = 2, w1 gives 35 + 1
    // = 36.
    const char16_t* object;
  } values[] = {{0, page1, u"v0"}, {2, page1, u"v2"}, {35, page0, u"w0"}, {36, page0, u"w1"}};
  for (const auto& c : values) {
    const LayoutCheckEntry* e = system.FindLayoutCheckEntry(c.key);
    ASSERT_NE(e, nullptr) << c.key;
    EXPECT_EQ(e->object, c.dialog->FindDlgObj(c.object));
  }
  // 3 and 37 are the first keys past v2 and w1; a number without an object gets no entry.
  EXPECT_EQ(system.FindLayoutCheckEntry(3), nullptr);
  EXPECT_EQ(system.FindLayoutCheckEntry(37), nullptr);
  // 3 placed regions, 3 values of page 1 and 2 of page 0 make 8.
  EXPECT_EQ(system.GetLayoutCheckCount(), 8u) << "registered once";
  // Property 1005 takes the entries out and clears the flag with them.
  screen->SetProperty(1005, VaRerez::VaRerezValue(0));
  EXPECT_EQ(system.GetLayoutCheckCount(), 0u);
  EXPECT_EQ(screen->regionsRegistered, 0);
  // Comes last, since the checks above still read the system's entries and the screen.
  system.Terminate();
}

}  // namespace ingamestatustest
}  // namespace NS_ZARN
