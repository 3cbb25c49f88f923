// The flow and world gates' fade group through the program's menu hooks, over the fade
// manager the menu manager makes; the world gate's and the pad queries' menu manager.
#include <gtest/gtest.h>

#include <string>

#include "Source/Input/PadQuery.h"
#include "Source/Menu/FadeMan.h"
#include "Source/Menu/MenuMan.h"
#include "Source/Menu/MenuManLinks.h"
#include "Source/Task/GameFlowLinks.h"
#include "Source/Task/MoveMapLinks.h"

namespace NS_ZARN {
namespace {

TEST(FlowFadeGateTest, TheGatesAnswerThroughTheFadeManagerAndNeutrallyWithoutOne) {
  GameFlowLinks flow;
  MoveMapLinks world;
  // No fade manager: transparent and done.
  flow.RequestFade(0, kFlowOpaqueBlack, 1.0f);
  EXPECT_EQ(flow.GetFadeLayerColour(0).a, 0);
  EXPECT_FLOAT_EQ(flow.GetFadeRemaining(0), 0.0f);
  EXPECT_FLOAT_EQ(world.GetCombinedFadeAlpha(), 0.0f);

  SetMenuManLinks(nullptr);
  MenuMan::Create();
  ASSERT_TRUE(FadeMan::Exists());
  flow.SetFadeLayerColour(0, kFlowTransparent);
  flow.RequestFade(0, kFlowOpaqueBlack, 0.5f);
  EXPECT_FLOAT_EQ(flow.GetFadeRemaining(0), 0.5f);
  flow.UpdateFadeMan(0.25f);
  EXPECT_EQ(flow.GetFadeLayerColour(0).a, 128);
  EXPECT_NEAR(world.GetFadeAlpha(0), 0.5f, 1e-6f);
  EXPECT_NEAR(world.GetCombinedFadeAlpha(), 0.5f, 1e-6f);
  flow.UpdateFadeMan(0.25f);
  EXPECT_EQ(flow.GetFadeLayerColour(0).a, 255);
  EXPECT_FLOAT_EQ(flow.GetFadeRemaining(0), 0.0f);
  EXPECT_EQ(MenuMan::GetInstance()->GetState(34), 1);
  // Layer 6's white target; hiding it keeps it out of the composite.
  flow.SetFadeLayerColour(0, kFlowTransparent);
  flow.RequestFade(6, FlowColour{255, 255, 255, 255}, 1.0f);
  EXPECT_FLOAT_EQ(world.GetFadeTargetRed(6), 1.0f);
  world.SetFadeLayerFlags(6, true, false);
  flow.UpdateFadeMan(1.0f);
  EXPECT_FLOAT_EQ(world.GetCombinedFadeAlpha(), 0.0f);
  EXPECT_TRUE(FadeMan::GetInstance()->IsLayerHidden(6));
  DestroyMenuManagers();
}

TEST(FlowMenuGateTest, TheWorldGateAndThePadQueriesReadTheMenuManager) {
  MoveMapLinks world;
  // No menu manager: absent, no state, nothing changed, the stand-in text.
  EXPECT_FALSE(world.HasMenuMan());
  EXPECT_FALSE(world.IsMenuBlockingPlay());
  EXPECT_EQ(world.GetMenuStateFlags(), 0u);
  EXPECT_EQ(PadQuery::GetMenuStateFlags(), 0u);
  world.CloseMenusForMode(1);
  world.ResetPlaceNameWords();
  EXPECT_EQ(std::u16string(world.GetMenuCommonText(105100)), u"?MenuCommon?");

  SetMenuManLinks(nullptr);
  MenuMan::Create();
  MenuMan* menu = MenuMan::GetInstance();
  ASSERT_NE(menu, nullptr);
  EXPECT_TRUE(world.HasMenuMan());
  EXPECT_FALSE(world.IsMenuBlockingPlay());
  struct Case {
    tl_int32 state;
    tl_uint32 flag;
  };
  for (const Case& c : {Case{3, 0x1u}, Case{17, 0x8u}, Case{8, 0x40u}}) {
    menu->SetState(c.state, 1);
    EXPECT_EQ(world.GetMenuStateFlags() & c.flag, c.flag) << c.state;
    EXPECT_EQ(PadQuery::GetMenuStateFlags(), world.GetMenuStateFlags()) << c.state;
    menu->SetState(c.state, 0);
  }
  EXPECT_EQ(PadQuery::GetMenuStateFlags(), 0u);
  // Mode 1 closes the menus of play.
  menu->SetState(13, 4);
  menu->SetState(11, 2);
  world.CloseMenusForMode(1);
  EXPECT_EQ(menu->GetState(13), 0);
  EXPECT_EQ(menu->GetState(11), 6);
  // The place-name words and the block's map id.
  menu->SetMapNameIds(1000, 1100);
  world.SetPlaceNameId(1810);
  EXPECT_EQ(menu->GetSaveMapNameId(), 1810);
  world.ResetPlaceNameWords();
  EXPECT_EQ(menu->GetMapNameToAnnounce(), -1);
  EXPECT_EQ(menu->GetLastAnnouncedMapName(), -1);
  EXPECT_EQ(menu->GetSaveMapNameId(), -1);
  EXPECT_FALSE(menu->IsMapNameSuppressed());
  world.SetPlaceNameSuppression();
  EXPECT_TRUE(menu->IsMapNameSuppressed());
  world.SetMenuBlockMapId(0x0A000000);
  EXPECT_EQ(menu->GetCurrentBlockMapId(), 0x0A000000);
  // Without the message bank the text is the stand-in.
  EXPECT_EQ(std::u16string(world.GetMenuCommonText(105100)), u"?MenuCommon?");
  DestroyMenuManagers();
  EXPECT_FALSE(world.HasMenuMan());
  EXPECT_EQ(PadQuery::GetMenuStateFlags(), 0u);
}

}  // namespace
}  // namespace NS_ZARN
