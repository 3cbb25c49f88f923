// Whole flows of the start menu and the system menu through the menu-script driver, as
// the menu scripts and the player drive them: open, tab moves, the system menu, the quit
// question, the closes; the same flow in the same frames on every run; and the driver's
// fuzz mode over both menus.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>

#include "Source/MenuInGame/ZarnMenuDlgStartTab.h"
#include "Source/MenuInGame/ZarnMenuDlgSystem.h"
#include "Source/Menu/TestSupport/MenuScriptDriver.h"
#include "tools/menulayout/MenuLayoutWriter.h"

namespace NS_ZARN::menudriver {
namespace {

// Pad bits of the menus.
enum : tl_int32 { kUp = 142, kTabLeft = 144, kTabRight = 145, kRowDecide = 150, kRowCancel = 151, kDecide = 180,
                  kCancel = 181 };
constexpr int kWait = 90;

void LoadStartMenus(MenuScriptDriver& driver) {
  const gwtools::MenuLayoutResult layout = gwtools::WriteMenuLayout(kStartMenuLayoutText);
  ASSERT_TRUE(layout.ok) << layout.error;
  ASSERT_TRUE(driver.AddLayout(u"r00-00", layout.bytes));
  driver.AddStartMenuScripts();
}

// Open, right to the equipment tab and on to the system tab, decide, quit -> "no",
// cancel out of the system menu and out of the start menu. The frames it took.
int RunStartAndSystemFlow(MenuScriptDriver& d) {
  int frames = 0;
  auto wait = [&](tl_int32 index, tl_int32 value) {
    const int n = d.RunUntilState(index, value, kWait);
    EXPECT_GE(n, 0) << "state " << index << " never reached " << value;
    frames += n < 0 ? 0 : n;
  };
  // The world asks for the menu.
  d.SetState(8, 7);
  d.SetState(125, 1);
  d.Frame();
  ++frames;
  EXPECT_EQ(d.State(8), 5);
  EXPECT_TRUE(d.IsOpen(u"StartTab"));
  EXPECT_FALSE(d.Sounds().empty() || d.Sounds().front() != 2100);
  wait(8, 8);
  d.Frame();  // the tab row reads input from the frame after
  d.Frame({kTabRight});
  frames += 2;
  EXPECT_EQ(d.State(75), 1);
  EXPECT_EQ(d.MessageId(ZarnMenuDlgStartTab::kLineHelpDialog, u"text_help0"), 10002);
  EXPECT_EQ(d.MessageId(ZarnMenuDlgStartTab::kKeyGuideDialog, u"text_help0"), 10002);
  d.Frame({kTabRight});
  d.Frame({kTabRight});
  frames += 2;
  EXPECT_EQ(d.State(75), 3);
  // Deciding hands the tab to the system menu, which the script opens.
  d.Frame({kDecide});
  ++frames;
  EXPECT_EQ(d.State(8), 2);
  wait(42, 2);
  EXPECT_TRUE(d.IsOpen(u"System"));
  // Up from the first row goes round to quitting; deciding asks the question.
  d.Frame();
  d.Frame({kUp});
  d.Frame({kRowDecide});
  frames += 3;
  EXPECT_EQ(d.Find<ZarnMenuDlgSystem>(u"System")->row, 4);
  d.Frame();  // the script asks the question
  ++frames;
  EXPECT_EQ(d.State(17), 2);
  d.AnswerGeneralDialog(2);  // "no"
  d.Frame();
  ++frames;
  EXPECT_EQ(d.State(42), 2);
  EXPECT_EQ(d.State(135), 0);
  // Cancel twice: out of the system menu to the tab row, then out of the menu.
  d.Frame({kRowCancel});
  ++frames;
  wait(42, 0);
  wait(8, 8);
  d.Frame();
  d.Frame({kCancel});
  frames += 2;
  wait(8, 0);
  d.Frame();  // the script takes the dialogs away
  ++frames;
  return frames;
}

TEST(MenuScriptDriver, TheStartAndSystemMenusFlowEndToEndInTheSameFramesEveryRun) {
  int first = 0;
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    MenuScriptDriver d;
    LoadStartMenus(d);
    const int frames = RunStartAndSystemFlow(d);
    EXPECT_EQ(d.FrameCount(), frames);
    if (run == 0) first = frames;
    EXPECT_EQ(frames, first);
    for (tl_int32 s : {8, 125, 42}) EXPECT_EQ(d.State(s), 0) << s;
    EXPECT_FALSE(d.IsOpen(u"StartTab"));
    EXPECT_FALSE(d.IsOpen(u"System"));
    EXPECT_FALSE(d.IsOpen(kPlacementDialog));
    EXPECT_EQ(d.OpenDialogCount(), 0);
  }
}

// The quit question closed without an answer closes the whole start menu; "yes" asks
// for the save and quits.
TEST(MenuScriptDriver, TheQuitQuestionsOtherAnswersEndTheMenu) {
  struct Case {
    tl_int32 answer, quit135;
    std::vector<tl_int32> saves;
  };
  for (const Case& c : {Case{-1, 0, {}}, Case{1, 1, {0}}}) {
    MenuScriptDriver d;
    LoadStartMenus(d);
    d.SetState(8, 7);
    d.SetState(125, 1);
    ASSERT_GE(d.RunUntilState(8, 8, kWait), 0);
    d.Frame();
    d.Frame({kTabLeft});
    d.Frame({kDecide});
    ASSERT_GE(d.RunUntilState(42, 2, kWait), 0);
    d.Frame();
    d.Frame({kUp});
    d.Frame({kRowDecide});
    d.Frame();
    ASSERT_EQ(d.State(17), 2);
    d.AnswerGeneralDialog(c.answer);
    d.Frame();
    EXPECT_EQ(d.State(135), c.quit135) << c.answer;
    EXPECT_EQ(d.links.saves, c.saves) << c.answer;
    if (c.answer == -1) {
      for (tl_int32 s : {8, 125, 42}) EXPECT_EQ(d.State(s), 0) << s;
      d.Frame();
      EXPECT_FALSE(d.IsOpen(u"StartTab"));
    }
  }
}

// Random property events, values and pad bits to both menus while the scripts play:
// nothing breaks and no state outside 0..499 is ever written.
TEST(MenuScriptDriver, FuzzModeOverTheStartAndSystemMenusWritesOnlyStatesInRange) {
  MenuScriptDriver d;
  LoadStartMenus(d);
  d.SetState(8, 7);
  d.SetState(125, 1);
  d.Frame();
  const std::vector<tl_int32> properties = {1001, 1004, 1005, 1016, 1017, 2500, 2501, 2502, 2503, 2504, 3008, 20};
  // Whenever both menus are gone, the world asks for the start menu again and the tab
  // row hands over to the system menu.
  auto reopen = [](MenuScriptDriver& driver) {
    for (tl_int32 s : {8, 42}) driver.SetState(s, 0);
    driver.Frame();
    driver.SetState(8, 7);
    driver.SetState(42, 1);
  };
  for (std::uint64_t seed : {233u, 1u, 4242u}) {
    SCOPED_TRACE(seed);
    const MenuScriptDriver::FuzzReport report =
        d.Fuzz(seed, 10000, {u"StartTab", u"System", kPlacementDialog}, properties, reopen);
    EXPECT_EQ(report.frames, 10000);
    EXPECT_GT(report.propertyEvents, report.frames / 2);
    EXPECT_GT(report.stateWrites, 0);
    EXPECT_EQ(report.outOfRangeWrites, 0) << "first at " << report.firstOutOfRange;
    EXPECT_GT(report.reopened, 0);
  }
}

// A selected tab far outside the row (a script's value) while the help texts are
// refreshed: its text number wraps as 32-bit arithmetic does and nothing else happens.
TEST(MenuScriptDriver, ATabFarOutsideTheRowRefreshesTheHelpsWithoutOverflow) {
  MenuScriptDriver d;
  LoadStartMenus(d);
  d.SetState(8, 7);
  ASSERT_GE(d.RunUntilState(8, 8, kWait), 0);
  d.Frame();
  for (tl_int32 tab : {INT_MAX, INT_MIN, -10001}) {
    d.SetState(75, tab);
    d.Find<ZarnMenuDlgStartTab>(u"StartTab")->refreshHelp = 1;
    d.Frame();
    EXPECT_EQ(d.State(75), tab);
    EXPECT_EQ(d.State(8), 8);
  }
  EXPECT_EQ(d.MessageId(ZarnMenuDlgStartTab::kLineHelpDialog, u"text_help0"),
            static_cast<tl_int32>(10001u + static_cast<tl_uint32>(-10001)));
}

}  // namespace
}  // namespace NS_ZARN::menudriver
