// The flow and world gates' fade group through the program's menu hooks, over the fade
// manager the menu manager makes.
#include <gtest/gtest.h>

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

}  // namespace
}  // namespace NS_ZARN
