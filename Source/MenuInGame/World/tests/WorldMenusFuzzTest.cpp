// Random property events, values and pad bits to the gesture palette, the contents
// help and the warp list while their scripts' rules play: nothing breaks and no state
// outside 0..499 is ever written.
#include <vector>

#include "Source/Event/WarpDestinations.h"
#include "Source/Event/ZarnEventFlagManImp.h"
#include "Source/GameData/GameDataMan.h"
#include "Source/MenuInGame/tests/MenuDriverFixture.h"
#include "Source/Menu/MenuContentsHelp.h"

namespace NS_ZARN::menudriver {
namespace {

const char kWorldLayout[] =
    "shape n Null i16:0 i16:0 i16:1280 i16:720\n"
    "shape r Null i16:0 i16:0 i16:100 i16:40\n"
    "shape a Null i16:600 i16:100 i16:700 i16:140\n"
    "control st Static\n"
    "control i0 ZarnMenuDlgObjContentsHelpItem i32:0 i32:0 i32:0 i32:0 i32:0 i32:0 i32:10001\n"
    "dialog f15 n st 0 0 1280 720 65535 65535 65535 65535 65535\n"
    "object cursor r st\nobject button1_0 r st\nobject button1_1 r st\nobject button2_2 r st\n"
    "object button1_2 r st\nobject button0_2 r st\nobject button1_3 r st\nobject button1_4 r st\n"
    "dialog r05 n st 0 0 1280 720 65535 65535 65535 65535 65535\n"
    "object cursor r st\nobject R05_pop_up r st\nobject item0 a i0\n"
    "scene R05_open_menu 5\nscene R05_close_menu 5\n"
    "dialog f09 n st 0 0 1280 720 65535 65535 65535 65535 65535\n"
    "object cursor r st\nobject scrollbar r st\nobject cursor0_0 r st\nobject cursor1_0 r st\n";

class WorldMenusFuzzTest : public DrivenMenuTest {
 protected:
  void SetUp() override {
    ASSERT_NE(ZarnEventFlagManImp::Create(), nullptr);
    ASSERT_NE(GameDataMan::CreateGameDataMan(), nullptr);
    Load(kWorldLayout);
    for (tl_int32 row : {0, 1, 2}) UnlockWarpDestination(WarpDestinationTable[row].bonfireId);
  }
  void TearDown() override {
    GameDataMan::DeleteGameDataMan();
    ZarnEventFlagManImp::Destroy();
  }
};

TEST_F(WorldMenusFuzzTest, TheGesturePaletteContentsHelpAndWarpListWriteOnlyStatesInRange) {
  // The scripts' part: each menu opens with its state and goes when it closes.
  d.WhenStateNot(52, 0, {MenuScriptAction::Open(u"Gesture", u"f15", u"ZarnMenuDlgGestureExe"),
                         MenuScriptAction::Property(u"Gesture", 1004, 0), MenuScriptAction::ShowActive(u"Gesture")});
  d.WhenState(52, 7, {MenuScriptAction::Close(u"Gesture")});
  d.WhenState(52, 9, {MenuScriptAction::Close(u"Gesture")});
  d.WhenStateNot(67, 0, {MenuScriptAction::Open(u"Help", u"r05", u"ZarnMenuDlgContentsHelp"),
                         MenuScriptAction::Property(u"Help", 1016, 0), MenuScriptAction::ShowActive(u"Help")});
  d.WhenState(67, 0, {MenuScriptAction::Close(u"Help")});
  d.WhenStateNot(36, 0, {MenuScriptAction::Open(u"Warp", u"f09", u"ZarnMenuDlgWarp"),
                         MenuScriptAction::Property(u"Warp", 1004, 0), MenuScriptAction::ShowActive(u"Warp")});
  d.WhenState(36, 0, {MenuScriptAction::Close(u"Warp")});
  auto reopen = [](MenuScriptDriver& driver) {
    for (tl_int32 s : {52, 67, 36}) driver.SetState(s, 0);
    driver.Frame();
    driver.SetState(52, 1);
    driver.SetState(67, 1);
    driver.SetState(36, 3);
  };
  reopen(d);
  // The dialogs' own ids (the list box's row and size properties belong to its own tests).
  const std::vector<tl_int32> properties = {1004, 1005, 1016, 1017, 4100, 7140, 8090};
  for (std::uint64_t seed : {241u, 7u}) {
    SCOPED_TRACE(seed);
    const MenuScriptDriver::FuzzReport report = d.Fuzz(seed, 10000, {u"Gesture", u"Help", u"Warp"}, properties, reopen);
    EXPECT_EQ(report.frames, 10000);
    EXPECT_GT(report.propertyEvents, report.frames / 2);
    EXPECT_GT(report.stateWrites, 0);
    EXPECT_EQ(report.outOfRangeWrites, 0) << "first at " << report.firstOutOfRange;
    EXPECT_GT(report.reopened, 0);
  }
  // The help items left with their layout.
  for (tl_int32 s : {52, 67, 36}) d.SetState(s, 0);
  d.Frame();
  d.Close(u"Help");
  d.Frame();
  EXPECT_EQ(MenuContentsHelpManImp::GetInstance()->FindGroup(0), nullptr);
}

}  // namespace
}  // namespace NS_ZARN::menudriver
