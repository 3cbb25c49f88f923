/*
 * Runs the in-game menu step frame by frame against a recording fake of the menu layer and checks
 * what it makes, starts, updates and destroys. The fixture registers menuLinks_ as the flow links,
 * a test starts a step and advances it with Frame(), then compares the names the fake has
 * collected. Those lists keep growing through a test, so updates is cleared before one frame's
 * order is compared. A stop passes through state 7, which waits for texture packs, and state 8,
 * which destroys the systems on its second frame.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Source/Task/InGameMenuStep.h"
#include "Source/Task/tests/FlowFakes.h"

namespace NS_ZARN {
namespace testing {
namespace {

// A menu layer whose VaRerez manager does not know one machine.
class MenuLinks : public FakeFlowLinks {
 public:
  // A refused script returns before the base call, so the fake does not record it as started. The
  // name is narrowed because the list and unknown both hold narrow strings.
  bool StartMenuScript(ZarnMenuSys* system, const tl_wchar* script, tl_int32 arg, tl_int32 pad) override {
    if (Narrow(script) == unknown) return false;
    return FakeFlowLinks::StartMenuScript(system, script, arg, pad);
  }
  std::string unknown;
};

class InGameMenuStepTest : public FlowFixture {
 protected:
  // The base set-up runs first so that the registration made here is the last one, and the step
  // talks to menuLinks_.
  void SetUp() override {
    FlowFixture::SetUp();
    SetGameFlowLinks(&menuLinks_);
  }
  // Start leaves the new item at the back of held_, so it must be read before another task is
  // started. Tests need the item to ask IsFinished.
  TaskItem* StartMenus(InGameMenuStep* step) {
    Start(step, 3, 7);
    return held_.back();
  }
  MenuLinks menuLinks_;
};

TEST_F(InGameMenuStepTest, TheSystemsWaitForTheSectionsScripts) {
  menuLinks_.menuDataLoadingFrames = 3;
  InGameMenuStep* step = new (TLGetDefaultHeap()) InGameMenuStep();
  StartMenus(step);
  Frame();
  EXPECT_EQ(std::vector<std::string>{"ingame"}, menuLinks_.sections);
  // Asked once a frame while the scripts load: no system is made, no script started.
  EXPECT_FALSE(step->IsReady());
  EXPECT_TRUE(menuLinks_.created.empty());
  // Three loading frames were set, so readiness must come within three frames after the first one;
  // the loop ends early once the step is ready.
  for (int i = 0; i < 3 && !step->IsReady(); ++i) Frame();
  EXPECT_TRUE(step->IsReady());
  EXPECT_EQ(0, menuLinks_.menuDataLoadingFrames);
  EXPECT_FALSE(menuLinks_.scripts.empty());
}

TEST_F(InGameMenuStepTest, SystemsAreMadeBoundAndUpdatedInTheirOrders) {
  menuLinks_.unknown = "f20";
  // Any value other than -1 would do: the -1 read back after the first frame then proves that the
  // step wrote the word.
  menuLinks_.menu[78] = 5;
  InGameMenuStep* step = new (TLGetDefaultHeap()) InGameMenuStep();
  StartMenus(step);
  Frame();
  EXPECT_TRUE(step->IsReady());
  EXPECT_EQ(std::vector<std::string>{"ingame"}, menuLinks_.sections);
  EXPECT_EQ(std::vector<std::string>{"menu:/menu.drb"}, menuLinks_.requested);
  EXPECT_EQ(-1, menuLinks_.menu[78]);
  EXPECT_EQ(-1, menuLinks_.menu[79]);
  const std::vector<std::string> created = {
      "Inventory", "Equip", "Revenge Request", "PC Gauge", "Talk", "SosDisp", "Start Tab", "Status", "System",
      "ObjAction", "SubMenu", "Assess", "Soul", "(unnamed)", "(unnamed)", "MagicEquip", "(unnamed)", "BloodMsg",
      "BloodDisp", "BloodMsgManage", "BasicShop", "FixShop", "CustomShop", "SellShop", "(unnamed)", "Repository",
      "Warp", "Kick", "FloatingPCGauge", "ProfileSelect", "(unnamed)", "Movie", "Ranking", "BloodMsgAssess",
      "TextEffect", "ItemGet", "Recall", "GestureHelp", "Briefing", "(unnamed)"};
  EXPECT_EQ(created, menuLinks_.created);
  // 39 bindings in their order; the unknown "f20" leaves "PC Gauge" without a machine.
  const std::vector<std::string> scripts = {
      "i01-00 on Inventory", "i02-00 on Equip", "f13-00 on Revenge Request", "i05-00 on Status",
      "i06-00 on System", "f03-00 on ObjAction", "f04-00 on Talk", "f05-00 on SosDisp", "f07-00 on SubMenu",
      "f08-00 on Assess", "f09-00 on Warp", "f11-00 on Kick", "f12-00 on Ranking", "f14-00 on BloodMsgAssess",
      "f15-00 on GestureHelp", "f16-00 on Briefing", "f21-00 on FloatingPCGauge", "f22-00 on Recall",
      "f23-00 on TextEffect", "f25-00 on ItemGet", "r00-00 on Start Tab", "r06-00 on Movie", "r11-00 on (unnamed)",
      "c01-00 on Soul", "s04-00 on (unnamed)", "s05-00 on (unnamed)", "c05-00 on MagicEquip", "c06-00 on (unnamed)",
      "t01-00 on ProfileSelect", "t04-00 on BloodMsg", "t05-00 on BloodDisp", "t10-00 on BloodMsgManage",
      "s00-00 on BasicShop", "s00-01 on FixShop", "s02-00 on CustomShop", "s06-00 on SellShop",
      "s03-00 on (unnamed)", "c07-00 on Repository"};
  // 38 starts are recorded for 39 bindings. The refused one does not stop the bindings after it.
  EXPECT_EQ(scripts, menuLinks_.scripts);
  // Unnamed 5 (r11-00) is the one made last; unnamed 6 gets no machine and no update.
  menuLinks_.updates.clear();
  Frame();
  // 40 systems were made but 39 are updated. "PC Gauge" is still second in the order although its
  // script was refused, so an update does not depend on a started machine.
  const std::vector<std::string> updates = {
      "FloatingPCGauge", "PC Gauge", "TextEffect", "SubMenu", "BloodMsg", "BloodDisp", "ItemGet", "(unnamed)",
      "Start Tab", "BloodMsgManage", "Equip", "Inventory", "Repository", "Status", "Revenge Request", "System",
      "(unnamed)", "(unnamed)", "MagicEquip", "(unnamed)", "ObjAction", "Talk", "Soul", "BasicShop", "FixShop",
      "CustomShop", "SellShop", "(unnamed)", "SosDisp", "Assess", "BloodMsgAssess", "ProfileSelect", "Warp", "Kick",
      "Recall", "GestureHelp", "Movie", "Ranking", "Briefing"};
  EXPECT_EQ(updates, menuLinks_.updates);
  EXPECT_EQ(menuLinks_.names[step->GetSystem(38)], "(unnamed)");
  // Several systems share the name "(unnamed)", so only the address tells which one this is: slot
  // 38 of the step holds the fortieth system made, at storage index 39.
  EXPECT_EQ(step->GetSystem(38), reinterpret_cast<ZarnMenuSys*>(&menuLinks_.systemsStorage[39]));
}

TEST_F(InGameMenuStepTest, AFinishWaitsForTexturePackLoadsExceptTheRepairShops) {
  InGameMenuStep* step = new (TLGetDefaultHeap()) InGameMenuStep();
  TaskItem* item = StartMenus(step);
  Frame();
  // Both names are pending at first, but only "Equip" holds the step in state 7. Once it is gone,
  // the next frame moves on with "FixShop" still queued.
  menuLinks_.pendingTpf = {"Equip", "FixShop"};
  step->RequestFinish();
  Frames(3);
  EXPECT_EQ(7, step->GetState());
  menuLinks_.pendingTpf = {"FixShop"};
  Frame();
  EXPECT_EQ(8, step->GetState());
  EXPECT_TRUE(menuLinks_.destroyed.empty());
  Frame();  // the close's first frame waits
  EXPECT_TRUE(menuLinks_.destroyed.empty());
  Frame();
  EXPECT_TRUE(item->IsFinished());
  EXPECT_EQ(40u, menuLinks_.destroyed.size());
  EXPECT_EQ(1, menuLinks_.menuDataDestroyed);
}

TEST_F(InGameMenuStepTest, WithoutTheMenuLayerItIsReadyAtOnceAndStopsCleanly) {
  // Takes away the links that SetUp registered, so the step has to start and stop with a null menu
  // layer.
  SetGameFlowLinks(nullptr);
  InGameMenuStep* step = new (TLGetDefaultHeap()) InGameMenuStep();
  TaskItem* item = StartMenus(step);
  Frame();
  EXPECT_TRUE(step->IsReady());
  step->RequestFinish();
  Frames(3);
  EXPECT_TRUE(item->IsFinished());
}

}  // namespace
}  // namespace testing
}  // namespace NS_ZARN
