// The start menu: opening through its phases, the tab row's moves and wraps, opening the
// tabs' screens, the help texts of the tabs, paging between screens, and the profile save
// when it goes; and the in-game class table against the menu class table.
#include <vector>

#include "Source/MenuInGame/InGameMenuClassTable.h"
#include "Source/MenuInGame/ZarnMenuDlgStartTab.h"
#include "Source/MenuInGame/tests/MenuDriverFixture.h"
#include "Source/Menu/Widgets/ZarnMenuDlgKeyGuide.h"

namespace NS_ZARN::menudriver {
namespace {

// "DIALOG_" and the placement dialog's name in UTF-8 (the layout writer's text).
#define PLACEMENT "DIALOG_\xE9\x85\x8D\xE7\xBD\xAE\xE3\x83\x80\xE3\x82\xA4\xE3\x82\xA2\xE3\x83\xAD\xE3\x82\xB0"

// Four cells of 100 units side by side, c0 to c3, stand for tabs 0 to 3; the numbered cursor and
// changeover objects end in their tab's number and sit on the same cells. HelpId reads text_help0
// in dialog R04-02, so renaming it or the changeover objects breaks the lookups below.
const char kStartLayout[] =
    "shape n Null i16:0 i16:0 i16:1280 i16:720\n"
    "shape c0 Null i16:0 i16:0 i16:100 i16:40\n"
    "shape c1 Null i16:100 i16:0 i16:200 i16:40\n"
    "shape c2 Null i16:200 i16:0 i16:300 i16:40\n"
    "shape c3 Null i16:300 i16:0 i16:400 i16:40\n"
    "shape txt Text i16:0 i16:0 i16:400 i16:20 u8:1 u8:0 u16:0 i32:0 col:FFFFFFFF u16:0 u8:0 u8:2 i32:0 u32:64\n"
    "shape help Dialog i16:0 i16:600 i16:1280 i16:640 u16:2 u8:0 u8:0 i32:0 col:FFFFFFFF\n"
    "control st Static\n"
    "dialog r00 n st 0 0 1280 720 65535 65535 65535 65535 65535\n"
    "object cursor c0 st\n"
    "object cursor0_0 c0 st\nobject cursor0_1 c1 st\nobject cursor0_2 c2 st\nobject cursor0_3 c3 st\n"
    "object changeover_0 c0 st\nobject changeover_1 c1 st\nobject changeover_2 c2 st\nobject changeover_3 c3 st\n"
    "dialog " PLACEMENT " n st 0 0 1280 720 65535 65535 65535 65535 65535\n"
    "object R04-02 help st\nobject R04-03 help st\nobject category_right c3 st\nobject category_left c0 st\n"
    "dialog R04-02 n st 0 0 1280 40 65535 65535 65535 65535 65535\n"
    "object text_help0 txt st\n"
    "scene R00_open_menutab 6\nscene R00_close_menutab 6\nscene R00_open_menu 6\nscene R00_close_menu 6\n";

constexpr float kDt = kFrameStep;

// Through the menu-script driver: its menu system, menu manager, links and frames.
class StartTabTest : public DrivenMenuTest {
 protected:
  void SetUp() override {
    Load(kStartLayout);
    // The fixture adds no menu scripts, so the placement dialog, on which the opening animation
    // plays, is opened by hand.
    system.OpenDialog(ZarnMenuDlgStartTab::kPlacementDialog, ZarnMenuDlgStartTab::kPlacementDialog, -1, u"");
    ASSERT_NE(system.FindDialog(ZarnMenuDlgStartTab::kPlacementDialog), nullptr);
    tab = Open<ZarnMenuDlgStartTab>(u"StartTab", u"r00", u"ZarnMenuDlgStartTab");
    ASSERT_NE(tab, nullptr);
    tab->SetVisible(true);
    tab->SetActive(true);
  }
  // Opens the menu and runs it to the tab row; the frames it took.
  int OpenToTabRow() {
    // State 8 holds the menu's phase: 7 asks for the opening, 5 is seen while the animation runs
    // and 8 is the tab row.
    menu->SetState(8, 7);
    menu->SetState(125, 1);
    int frames = 0;
    // The limit of 60 frames keeps a stuck opening from hanging the test.
    while (menu->GetState(8) != 8 && frames < 60) {
      Frame();
      ++frames;
    }
    Frame();  // the first frame of phase 8 enables input
    return frames;
  }
  // -100 is no text id the tests expect, so a missing dialog or text object fails the comparison
  // instead of crashing.
  tl_int32 HelpId(const tl_wchar* dialog) {
    EzMenu::EzMenuDialog* d = system.FindDialog(dialog);
    auto* text = d ? dynamic_cast<ZarnMenuDlgObjScrollMsg*>(d->FindDlgObj(u"text_help0")) : nullptr;
    return text ? text->m_messageId : -100;
  }
  ZarnMenuDlgStartTab* tab = nullptr;
};

TEST_F(StartTabTest, OpeningPlaysTheTabAnimationStartsOnTabZeroAndReadsInputOnlyAfterIt) {
  // Tab 2 is set first so that the 0 read after the opening's first frame can only come from the
  // opening itself.
  menu->SetState(75, 2);
  menu->SetState(8, 7);
  Frame();
  EXPECT_EQ(menu->GetState(8), 5);
  EXPECT_EQ(menu->GetState(75), 0);
  ASSERT_FALSE(links.sounds.empty());
  EXPECT_EQ(links.sounds.front(), 2100);
  EXPECT_EQ(system.QueryDialogAnimationPlaying(ZarnMenuDlgStartTab::kPlacementDialog, 0).AsInt(), 1);
  // While the animation runs, a right press changes nothing.
  Frame({145});
  EXPECT_EQ(menu->GetState(75), 0);
  EXPECT_EQ(menu->GetState(8), 5);
  int frames = 0;
  while (menu->GetState(8) != 8 && frames < 60) {
    Frame();
    ++frames;
  }
  EXPECT_EQ(menu->GetState(8), 8);
  EXPECT_GT(frames, 1);
  Frame();
  Frame({145});
  EXPECT_EQ(menu->GetState(75), 1);
  EXPECT_EQ(HelpId(ZarnMenuDlgStartTab::kLineHelpDialog), 10002);
  EXPECT_EQ(HelpId(ZarnMenuDlgStartTab::kKeyGuideDialog), 10002);
  // The highlight follows.
  Frame();
  EXPECT_TRUE(tab->FindDlgObj(u"changeover_1")->IsVisible());
  EXPECT_FALSE(tab->FindDlgObj(u"changeover_0")->IsVisible());
}

TEST_F(StartTabTest, TabMovesStopOrWrapAsTheirInputSays) {
  OpenToTabRow();
  struct Case {
    tl_int32 from, bit, to;
  };
  // Inputs 136 and 137 step right and left and stop at the ends, while 145 and 157 go right and
  // 144 and 158 left with a wrap: from tab 3, 136 stays on 3 but 145 goes to 0.
  const Case cases[] = {{0, 137, 0}, {3, 136, 3}, {0, 136, 1}, {3, 137, 2}, {0, 144, 3}, {3, 145, 0},
                        {0, 158, 3}, {3, 157, 0}, {1, 144, 0}, {2, 145, 3}};
  for (const Case& c : cases) {
    menu->SetState(75, c.from);
    links.sounds.clear();
    Frame({c.bit});
    EXPECT_EQ(menu->GetState(75), c.to) << c.from << " " << c.bit;
    // A press stopped at an end must stay silent, so no sound is expected exactly when from equals
    // to.
    EXPECT_EQ(links.sounds.empty(), c.from == c.to) << c.bit;
    // The case {3, 136, 3} expects 10004 right after the first case left 10001, so the text has to
    // follow a tab set from outside even when the press itself moves nothing.
    EXPECT_EQ(HelpId(ZarnMenuDlgStartTab::kLineHelpDialog), 10001 + c.to);
  }
  // The category arrows page like the wrapping inputs.
  menu->SetState(75, 3);
  tab->OnInput(ZarnMenuDialog::kLeftClick, ZarnMenuDlgStartTab::kNextTabKey, MenuPointerInfo());
  Frame();
  EXPECT_EQ(menu->GetState(75), 0);
  // Entering a tab selects it with the cursor sound, also the one selected.
  links.sounds.clear();
  tab->OnInput(ZarnMenuDialog::kEntered, 0, MenuPointerInfo());
  tab->OnInput(ZarnMenuDialog::kEntered, 2, MenuPointerInfo());
  EXPECT_EQ(menu->GetState(75), 2);
  EXPECT_EQ(links.sounds, (std::vector<tl_int32>{2000, 2000}));
}

TEST_F(StartTabTest, DecidingOpensTheTabsScreenOrNothing) {
  struct Case {
    tl_int32 tab, before, state, value, phase;
  };
  // Items while its screen is already open: nothing opens and the phase stays 8.
  const Case cases[] = {{0, 0, 2, 1, 2}, {0, 1, 2, 1, 8}, {1, 0, 3, 10, 2}, {2, 0, 21, 1, 2}, {3, 0, 42, 1, 2}};
  for (const Case& c : cases) {
    for (tl_int32 s : {2, 3, 21, 42}) menu->SetState(s, 0);
    OpenToTabRow();
    // The opening resets the selected tab to 0, so the case's values go in after it; set earlier,
    // the tab would be lost.
    menu->SetState(c.state, c.before);
    menu->SetState(75, c.tab);
    Frame({180});
    EXPECT_EQ(menu->GetState(c.state), c.value) << c.tab;
    EXPECT_EQ(menu->GetState(8), c.phase) << c.tab;
    // Opened: input waits for the screen; refused: the tab row reads input on.
    EXPECT_EQ(tab->inputEnabled, c.phase == 8 ? 1 : 0) << c.tab;
    // Back to closed for the next case: every screen left, the tab row again, cancel.
    for (tl_int32 s : {2, 3, 21, 42}) menu->SetState(s, 0);
    menu->SetState(8, 8);
    // Cancel counts only once input is enabled. After a refused decision it still is, and no frame
    // runs here; after an opened screen the tab row has to enable it again first.
    for (int i = 0; i < 30 && !tab->inputEnabled; ++i) Frame();
    Frame({181});
    EXPECT_NE(menu->GetState(8), 8);
    // The close has to reach phase 0 within 30 frames, and 125, set to 1 by OpenToTabRow, has to
    // be back at 0 with it.
    for (int i = 0; i < 30 && menu->GetState(8) != 0; ++i) Frame();
    EXPECT_EQ(menu->GetState(8), 0);
    EXPECT_EQ(menu->GetState(125), 0);
  }
}

TEST_F(StartTabTest, PagingBetweenScreensKeepsThePhase) {
  struct Case {
    tl_int32 code;
    std::vector<std::pair<tl_int32, tl_int32>> before;
    bool result;
    std::vector<std::pair<tl_int32, tl_int32>> after;
  };
  // The code is the index of the wanted screen's state; 2, 3, 21 and 42 select tabs 0, 1, 2 and 3.
  // With code 2 while 3 holds 10 and 42 holds 1, both go to 0, 2 becomes 1 and tab 0 is selected.
  // A screen already open, or a code such as 5 or -1, gives false.
  const Case cases[] = {
      {21, {{3, 10}}, true, {{3, 0}, {21, 1}, {75, 2}}},
      {21, {{21, 1}}, false, {{21, 1}}},
      {2, {{2, 1}}, false, {{2, 1}}},
      {2, {{3, 10}, {42, 1}, {19, 1}, {81, 5}, {66, 2}}, true, {{2, 1}, {3, 0}, {42, 0}, {19, 0}, {81, 0}, {66, 6}, {75, 0}}},
      {3, {{2, 1}, {21, 1}}, true, {{2, 0}, {21, 0}, {3, 10}, {75, 1}, {136, 0}}},
      {42, {{2, 1}, {17, 3}}, true, {{2, 0}, {42, 1}, {136, 1}, {75, 3}}},
      {5, {}, false, {}},
      {-1, {}, false, {}},
  };
  for (const Case& c : cases) {
    menu->ClearAllStates();
    menu->SetState(8, 2);
    for (auto [s, v] : c.before) menu->SetState(s, v);
    EXPECT_EQ(SwitchStartMenuTab(c.code), c.result) << c.code;
    for (auto [s, v] : c.after) EXPECT_EQ(menu->GetState(s), v) << c.code << " state " << s;
    EXPECT_EQ(menu->GetState(8), 2);
  }
  menu->ClearAllStates();
  menu->SetState(75, 3);
  EXPECT_TRUE(SwitchStartMenuTabStep(true));
  EXPECT_EQ(menu->GetState(75), 0);
  EXPECT_EQ(menu->GetState(2), 1);
  // Tab 7 lies outside 0 to 3, so the step is refused.
  menu->SetState(75, 7);
  EXPECT_FALSE(SwitchStartMenuTabStep(false));
}

TEST_F(StartTabTest, GoingRequestsAProfileSaveOnlyWithGameDataOutsideTutorialsAndState20) {
  struct Case {
    bool gameData, tutorial;
    tl_int32 state20;
    int saves;
  };
  // The first row alone meets every condition; each of the others breaks exactly one of them.
  const Case cases[] = {{true, false, 0, 1}, {false, false, 0, 0}, {true, true, 0, 0}, {true, false, 1, 0}};
  for (const Case& c : cases) {
    links.gameData = c.gameData;
    links.tutorial = c.tutorial;
    links.profileSaves = 0;
    // Also puts 138 back to 0, so that the 1 of the first case is not carried into the next ones.
    menu->ClearAllStates();
    menu->SetState(20, c.state20);
    // Opened under another name, since the fixture's own StartTab dialog is still open.
    ZarnMenuDlgStartTab* dialog = Open<ZarnMenuDlgStartTab>(u"Other", u"r00", u"ZarnMenuDlgStartTab");
    ASSERT_NE(dialog, nullptr);
    system.CloseDialog(u"Other", VaRerez::VaRerezValue(), true);
    system.Update(kDt);
    EXPECT_EQ(links.profileSaves, c.saves);
    EXPECT_EQ(menu->GetState(138), c.saves);
  }
}

TEST(InGameMenuClasses, TheStartMenuIsFoundByItsWideNameUnderItsBase) {
  TLRF::TLRuntimeClass* c = TLRF::TLRuntimeClass::FindByName(u"ZarnMenuDlgStartTab");
  ASSERT_NE(c, nullptr);
  EXPECT_STREQ(c->GetName(), "ZarnMenuDlgStartTab");
  EXPECT_EQ(std::u16string(c->GetWideName()), u"ZarnMenuDlgStartTab");
  ASSERT_NE(c->GetBaseClass(), nullptr);
  EXPECT_STREQ(c->GetBaseClass()->GetName(), "ZarnMenuDialog");
  // Checked while compiling: adding or removing a row stops the build until the count here
  // follows.
  static_assert(sizeof(kInGameMenuClassTable) / sizeof(kInGameMenuClassTable[0]) == 46);
  static_assert(MenuClassTablesAgree(kInGameMenuClassTable, kMenuClassTable));
  static_assert(MenuClassTablesAgree(kMenuClassTable, kInGameMenuClassTable));
}

}  // namespace
}  // namespace NS_ZARN::menudriver
