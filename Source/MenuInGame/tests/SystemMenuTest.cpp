// The system menu: its rows with and without quitting, the rows' decisions, cancel, the
// quit question's answers, the open and close requests, and paging to the other tabs.
#include <vector>

#include "Source/Menu/GenDlgCtrl.h"
#include "Source/MenuInGame/OptionContexts.h"
#include "Source/MenuInGame/ZarnMenuDlgStartTab.h"
#include "Source/MenuInGame/ZarnMenuDlgSystem.h"
#include "Source/MenuInGame/tests/MenuDriverFixture.h"

namespace NS_ZARN::menudriver {
namespace {

// The name is spelled as byte escapes, so the layout's bytes don't depend on how the source file
// is saved. It joins the layout by literal concatenation, which also ends the last hex escape
// before the next word.
#define SYSTEM_PLACEMENT "DIALOG_\xE9\x85\x8D\xE7\xBD\xAE\xE3\x83\x80\xE3\x82\xA4\xE3\x82\xA2\xE3\x83\xAD\xE3\x82\xB0"

// Five button and cursor pairs back rows 0 to 4, and the first test looks up grayout_loadgame2 by
// name.
const char kSystemLayout[] =
    "shape n Null i16:0 i16:0 i16:1280 i16:720\n"
    "shape r Null i16:0 i16:0 i16:100 i16:40\n"
    "control st Static\n"
    "dialog i06 n st 0 0 1280 720 65535 65535 65535 65535 65535\n"
    "object cursor r st\nobject grayout_loadgame2 r st\n"
    "object button0_0 r st\nobject button1_0 r st\nobject button2_0 r st\nobject button3_0 r st\nobject button4_0 r st\n"
    "object cursor0_0 r st\nobject cursor1_0 r st\nobject cursor2_0 r st\nobject cursor3_0 r st\nobject cursor4_0 r st\n"
    "dialog " SYSTEM_PLACEMENT " n st 0 0 1280 720 65535 65535 65535 65535 65535\n"
    "scene I06_open 6\nscene I06_close 6\n";


// Through the menu-script driver: its menu system, menu manager, links and frames.
class SystemMenuTest : public DrivenMenuTest {
 protected:
  // The placement dialog is opened as well, because the open and close requests play their
  // animation on that dialog and not on the menu dialog itself.
  void SetUp() override {
    Load(kSystemLayout);
    system.OpenDialog(ZarnMenuDlgStartTab::kPlacementDialog, ZarnMenuDlgStartTab::kPlacementDialog, -1, u"");
    menuDialog = Open<ZarnMenuDlgSystem>(u"System", u"i06", u"ZarnMenuDlgSystem");
    // A fatal assertion returns from SetUp here, so the calls below don't go through a null
    // dialog.
    ASSERT_NE(menuDialog, nullptr);
    menuDialog->SetVisible(true);
    menuDialog->SetActive(true);
    menuDialog->SetProperty(1004, VaRerez::VaRerezValue(0));
  }
  ZarnMenuDlgSystem* menuDialog = nullptr;
};

TEST_F(SystemMenuTest, TheCursorSkipsTheQuitRowWhileQuittingIsUnavailable) {
  struct Case {
    bool quit;
    tl_int32 from, bit, to;
  };
  // Bits 142 and 143 wrap round the rows that can be reached: from row 0, bit 142 lands on 4 with
  // quitting and on 3 without. Bits 135 and 134 stop at the ends, so 135 from row 3 stays on 3
  // when row 4 is unavailable.
  const Case cases[] = {{true, 0, 142, 4},  {false, 0, 142, 3}, {true, 4, 143, 0}, {false, 3, 143, 0},
                        {true, 3, 135, 4},  {false, 3, 135, 3}, {true, 0, 134, 0}, {true, 2, 143, 3}};
  for (const Case& c : cases) {
    links.quitAvailable = c.quit;
    // An idle frame lets the dialog take in the changed availability first. The start row is
    // written after it, so the input frame begins from exactly c.from.
    Frame();
    menuDialog->row = c.from;
    Frame({c.bit});
    EXPECT_EQ(menuDialog->row, c.to) << c.quit << " " << c.from << " " << c.bit;
    EXPECT_EQ(menuDialog->FindDlgObj(u"grayout_loadgame2")->IsVisible(), !c.quit);
  }
  // Without quitting, a click on row 4 does nothing and deciding on it only sounds.
  links.quitAvailable = false;
  Frame();
  // Deciding on row 4 with quitting available turns state 42 into 4, so a 2 that survives shows
  // that nothing was started.
  menu->SetState(42, 2);
  menuDialog->row = 1;
  menuDialog->OnInput(ZarnMenuDialog::kLeftClick, 4, MenuPointerInfo());
  EXPECT_EQ(menuDialog->row, 1);
  // The cursor can't reach row 4 now, so the row is written directly.
  menuDialog->row = 4;
  links.sounds.clear();
  menuDialog->Decide();
  EXPECT_EQ(menu->GetState(42), 2);
  EXPECT_EQ(links.sounds, (std::vector<tl_int32>{2200}));
  // Hovering sets the row with the cursor sound.
  links.sounds.clear();
  menuDialog->OnInput(ZarnMenuDialog::kEntered, 2, MenuPointerInfo());
  EXPECT_EQ(menuDialog->row, 2);
  EXPECT_EQ(links.sounds, (std::vector<tl_int32>{2000}));
}

TEST_F(SystemMenuTest, RowsHandOverToTheirDialogsAndCancelGoesBackToTheTabRow) {
  struct Case {
    tl_int32 row, state, value, systemState;
  };
  // Row 4 opens no dialog of its own: it moves state 42 to 4, where the quit question starts, so
  // both checks read the same state for it.
  const Case cases[] = {{0, 19, 15, 3}, {1, 59, 1, 3}, {2, 177, 1, 3}, {3, 176, 1, 3}, {4, 42, 4, 4}};
  // The title's contexts before: each row writes its dialog's in-game context.
  KeyOptionCallType = 0;
  // Each context starts at the opposite of the value checked after the loop, so a row that leaves
  // its context alone fails the test.
  PcOptionCallType = 1;
  EnvOptionDlgType = 0;
  DispOptionCallType = 0;
  for (const Case& c : cases) {
    // Without this, a state left by the row before could satisfy the next check.
    menu->ClearAllStates();
    menuDialog->row = c.row;
    Frame({150});
    EXPECT_EQ(menu->GetState(c.state), c.value) << c.row;
    EXPECT_EQ(menu->GetState(42), c.systemState) << c.row;
  }
  EXPECT_EQ(EnvOptionDlgType, 1);
  EXPECT_EQ(DispOptionCallType, 1);
  EXPECT_EQ(PcOptionCallType, 0);
  EXPECT_EQ(KeyOptionCallType, 1);
  EnvOptionDlgType = DispOptionCallType = 0;
  KeyOptionCallType = 0;
  menu->ClearAllStates();
  // Cancel takes state 8 from 2 back to 1 and leaves 42 at 3, the same value as rows 0 to 3 leave.
  menu->SetState(8, 2);
  Frame({151});
  EXPECT_EQ(menu->GetState(8), 1);
  EXPECT_EQ(menu->GetState(42), 3);
}

TEST_F(SystemMenuTest, TheQuitQuestionsAnswers) {
  struct Case {
    tl_int32 answer;
    bool tutorial;
    tl_int32 state20;
    tl_int32 system42, quit135, phase8;
    std::vector<tl_int32> saves;
  };
  // A tutorial or state 20 holds back only the save: state 135 is still set in both cases. State 8
  // starts at 2, so a 2 in the phase column means the start menu stayed as it was.
  const Case cases[] = {
      {1, false, 0, 0, 1, 2, {0}},   // yes: save and quit
      {1, true, 0, 0, 1, 2, {}},     // yes during a tutorial: quit without the save
      {1, false, 1, 0, 1, 2, {}},    // yes while state 20 is set
      {2, false, 0, 2, 0, 2, {}},    // no: back to the list
      {-1, false, 0, 0, 0, 0, {}},   // closed without an answer: the whole start menu goes
  };
  for (const Case& c : cases) {
    menu->ClearAllStates();
    links.saves.clear();
    links.tutorial = c.tutorial;
    menu->SetState(20, c.state20);
    menu->SetState(8, 2);
    menu->SetState(125, 1);
    menu->SetState(42, 4);
    // Property 1017 puts the question up: states 17 and 84 and the dialog id change at once,
    // before a frame has run.
    menuDialog->SetProperty(1017, VaRerez::VaRerezValue(0));
    EXPECT_EQ(menu->GetState(17), 2);
    EXPECT_EQ(menu->GetState(84), 1);
    EXPECT_EQ(GenDlgCtrl::Get().UI_MainID, 16500);
    Frame();
    EXPECT_EQ(menuDialog->waitingQuitAnswer, 1) << "waits while the question is up";
    // The answer goes in before state 17 is cleared, because a cleared 17 tells the dialog that
    // the question has closed and the next frame then acts on the answer.
    GenDlgCtrl::Get().Result_ButtonID = c.answer;
    menu->SetState(17, 0);
    Frame();
    EXPECT_EQ(menuDialog->waitingQuitAnswer, 0);
    EXPECT_EQ(menu->GetState(42), c.system42) << c.answer;
    EXPECT_EQ(menu->GetState(135), c.quit135) << c.answer;
    EXPECT_EQ(menu->GetState(8), c.phase8) << c.answer;
    EXPECT_EQ(links.saves, c.saves) << c.answer;
    if (c.answer == -1) {
      EXPECT_EQ(menu->GetState(125), 0);
    }
  }
}

TEST_F(SystemMenuTest, OpenAndCloseRequestsWaitForThePlacementAnimation) {
  menu->SetState(42, 1);
  menuDialog->SetProperty(1016, VaRerez::VaRerezValue(0));
  Frame();
  // Property value 0 asks for opening and shows as request 1, since 0 in shownRequest means that
  // no request is running.
  EXPECT_EQ(menuDialog->shownRequest, 1);
  EXPECT_EQ(system.QueryDialogAnimationPlaying(ZarnMenuDlgStartTab::kPlacementDialog, 0).AsInt(), 1);
  // The frame limit turns an animation that never ends into a failed check instead of an endless
  // loop.
  for (int i = 0; i < 30 && menu->GetState(42) != 2; ++i) Frame();
  EXPECT_EQ(menu->GetState(42), 2);
  EXPECT_EQ(menuDialog->shownRequest, 0);
  menuDialog->SetProperty(1016, VaRerez::VaRerezValue(1));
  for (int i = 0; i < 30 && menu->GetState(42) != 0; ++i) Frame();
  EXPECT_EQ(menu->GetState(42), 0);
  // Other values change nothing.
  menuDialog->SetProperty(1016, VaRerez::VaRerezValue(7));
  EXPECT_EQ(menuDialog->pendingRequest, 0);
}

TEST_F(SystemMenuTest, PagingGoesToTheNeighbouringTabs) {
  // Tab 3 is the last one, so paging forward wraps to 0 while paging back gives 2.
  menu->SetState(75, 3);
  menu->SetState(42, 2);
  Frame({157});
  EXPECT_EQ(menu->GetState(75), 0);
  EXPECT_EQ(menu->GetState(2), 1);
  EXPECT_EQ(menu->GetState(42), 0);
  menu->ClearAllStates();
  menu->SetState(75, 3);
  // The way back is tried through the clicked flag instead of an input bit.
  menuDialog->prevTabClicked = 1;
  Frame();
  EXPECT_EQ(menu->GetState(75), 2);
  EXPECT_EQ(menu->GetState(21), 1);
}

}  // namespace
}  // namespace NS_ZARN::menudriver
