#include <gtest/gtest.h>

#include <string>

#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/DbgMenu/tests/DbgMenuTestSupport.h"
#include "Source/Menu/FadeMan.h"
#include "Source/Menu/MenuMan.h"
#include "Source/Menu/MenuManLinks.h"
#include "Source/Menu/tests/MenuFakes.h"

namespace NS_ZARN {
namespace {

using FadeManTest = MenuManFixture;

void ExpectColour(const FadeColour& c, float r, float g, float b, float a) {
  EXPECT_FLOAT_EQ(c.r, r);
  EXPECT_FLOAT_EQ(c.g, g);
  EXPECT_FLOAT_EQ(c.b, b);
  EXPECT_FLOAT_EQ(c.a, a);
}

TEST_F(FadeManTest, TheMenuManagerMakesTheFadesAndTheirLayersCompositeInOrder) {
  FadeMan* fades = FadeMan::GetInstance();
  ASSERT_NE(fades, nullptr);
  EXPECT_TRUE(FadeMan::Exists());
  // Opaque black under white at half alpha.
  EXPECT_TRUE(fades->RequestFade(0, 0xFF000000u, 0.0f));
  EXPECT_TRUE(fades->IsLayerDone(0));
  fades->SetLayerColour(1, FadeColour{1.0f, 1.0f, 1.0f, 0.5f});
  fades->Update(1.0f / 30.0f);
  ExpectColour(fades->GetFinalColour(), 0.5f, 0.5f, 0.5f, 1.0f);
  EXPECT_EQ(menu->GetState(34), 1);
  // Everything transparent: alpha 0, the colour keeps its last value, state 34 is 0.
  fades->RequestFade(0, 0x00000000u, 0.0f);
  fades->SetLayerColour(1, FadeColour{1.0f, 1.0f, 1.0f, 0.0f});
  fades->Update(1.0f / 30.0f);
  ExpectColour(fades->GetFinalColour(), 0.5f, 0.5f, 0.5f, 0.0f);
  EXPECT_EQ(menu->GetState(34), 0);
}

TEST_F(FadeManTest, AFadeIsLinearAndReachesItsTargetExactlyWhenItsTimeIsUsedUp) {
  FadeMan* fades = FadeMan::GetInstance();
  fades->RequestFade(0, 0x00000000u, 0.0f);
  ASSERT_TRUE(fades->RequestFade(0, 0xFFFFFFFFu, 1.0f));
  for (int i = 1; i < 30; ++i) {
    fades->Update(1.0f / 30.0f);
    ASSERT_FALSE(fades->IsFadeDone()) << "update " << i;
  }
  EXPECT_NEAR(fades->GetLayerColour(0).a, 29.0f / 30.0f, 1e-4f);
  fades->Update(1.0f / 30.0f);
  EXPECT_TRUE(fades->IsFadeDone());
  ExpectColour(fades->GetLayerColour(0), 1.0f, 1.0f, 1.0f, 1.0f);
  // A retarget mid-fade starts from the colour shown then and lasts its full time.
  fades->RequestFade(0, 0x00FFFFFFu, 1.0f);
  fades->Update(0.5f);
  EXPECT_NEAR(fades->GetLayerColour(0).a, 0.5f, 1e-5f);
  fades->RequestFade(0, 0xFFFFFFFFu, 1.0f);
  fades->Update(0.5f);
  EXPECT_NEAR(fades->GetLayerColour(0).a, 0.75f, 1e-5f);
  EXPECT_FALSE(fades->IsFadeDone());
}

TEST_F(FadeManTest, HiddenAndPausedLayersAndLayersOutsideTheTable) {
  FadeMan* fades = FadeMan::GetInstance();
  EXPECT_FALSE(fades->RequestFade(7, 0xFF000000u, 0.0f));
  // A hidden opaque layer covers nothing, but its time runs.
  fades->SetLayerHidden(2, true);
  EXPECT_TRUE(fades->IsLayerHidden(2));
  fades->RequestFade(2, 0xFF000000u, 0.5f);
  fades->Update(0.25f);
  fades->Update(0.25f);
  EXPECT_TRUE(fades->IsLayerDone(2));
  EXPECT_FLOAT_EQ(fades->GetFinalColour().a, 0.0f);
  EXPECT_EQ(menu->GetState(34), 0);
  // A paused layer stays where it is and still covers the picture.
  fades->SetLayerColour(3, FadeColour{0.0f, 0.0f, 0.0f, 0.5f});
  fades->SetLayerPaused(3, true);
  fades->RequestFade(3, 0xFF000000u, 1.0f);
  fades->Update(0.5f);
  EXPECT_FLOAT_EQ(fades->GetLayerColour(3).a, 0.5f);
  EXPECT_FLOAT_EQ(fades->GetFinalColour().a, 0.5f);
  // Layers outside 0..6 are ignored by every setter and read as absent.
  for (tl_uint32 layer : {7u, 100u, 0xFFFFFFFFu}) {
    fades->SetLayerHidden(layer, true);
    fades->SetLayerPaused(layer, true);
    fades->SetLayerColour(layer, FadeColour{1.0f, 1.0f, 1.0f, 1.0f});
    fades->SetFadeTarget(layer, FadeColour{1.0f, 1.0f, 1.0f, 1.0f}, 1.0f);
    EXPECT_FALSE(fades->IsLayerHidden(layer));
    EXPECT_FLOAT_EQ(fades->GetLayerColour(layer).a, 0.0f);
  }
}

TEST(FadeManGateTest, TheMenuGateSetsLayerZeroBlackAtOnceThroughTheFades) {
  SetMenuManLinks(nullptr);
  MenuMan::Create();
  FadeMan* fades = FadeMan::GetInstance();
  ASSERT_NE(fades, nullptr);
  GetMenuManLinks().SetFadeLayer0Black(1.0f);
  EXPECT_TRUE(fades->IsLayerDone(0));
  const FadeColour c = fades->GetLayerColour(0);
  EXPECT_FLOAT_EQ(c.a, 1.0f);
  EXPECT_FLOAT_EQ(c.r + c.g + c.b, 0.0f);
  GetMenuManLinks().SetFadeLayer0Black(0.0f);
  EXPECT_FLOAT_EQ(fades->GetLayerColour(0).a, 0.0f);
  DestroyMenuManagers();
  EXPECT_FALSE(FadeMan::Exists());
}

TEST(FadeManDebugPage, ShowsTheFinalColourEditsEachLayerAndStartsTheTestFades) {
  FakeMenuLinks links;
  SetMenuManLinks(&links);
  DbgMenuStaticLabelNode root(u"root");
  MenuMan::Create(&root);
  FadeMan* fades = FadeMan::GetInstance();
  ASSERT_NE(fades, nullptr);
  DbgMenuStaticLabelNode* page = fades->GetDebugNode();
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->GetParent(), MenuMan::GetInstance()->GetDebugNode());
  EXPECT_EQ(dbgmenutest::Title(*page), u"Fade Man");
  // Four colour lines, seven layer nodes, two push entries.
  ASSERT_EQ(page->GetChildCount(), 13u);
  fades->SetLayerColour(0, FadeColour{0.25f, 0.5f, 0.75f, 1.0f});
  fades->Update(0.0f);
  EXPECT_EQ(dbgmenutest::DrawnLine(*page->GetChild(0)), u"Final Color Red     : 0.250");
  EXPECT_EQ(dbgmenutest::DrawnLine(*page->GetChild(3)), u"Final Color Alpha   : 1.000");

  auto* layer2 = dynamic_cast<DbgMenuItemNode*>(page->GetChild(4 + 2));
  ASSERT_NE(layer2, nullptr);
  EXPECT_EQ(dbgmenutest::Title(*layer2), u"2:Layer Data");
  ASSERT_EQ(layer2->GetChildCount(), 9u);
  fades->SetFadeTarget(2, FadeColour{1.0f, 0.0f, 0.0f, 0.2f}, 4.0f);
  EXPECT_EQ(dbgmenutest::DrawnLine(*layer2->GetChild(0)), u"remainTime: 4.000");
  EXPECT_EQ(dbgmenutest::DrawnLine(*layer2->GetChild(5)), u"target Col Red: 255");
  EXPECT_EQ(dbgmenutest::DrawnLine(*layer2->GetChild(8)), u"target Col Alpha: 51");
  // One step of a colour editor is 1/255; an editor of layer 2 touches only layer 2.
  layer2->GetChild(2)->Update(dbgmenutest::Input(DbgMenuInput::kIncrease), 0);
  EXPECT_FLOAT_EQ(fades->GetLayerColour(2).g, 1.0f / 255.0f);
  EXPECT_FLOAT_EQ(fades->GetLayerColour(1).g, 0.0f);

  // The two push entries: transparent white at once, then opaque white over 3 s.
  const DbgMenuInput decide = dbgmenutest::Input(DbgMenuInput::kDecide);
  for (tl_uint32 layer = 0; layer < 2; ++layer) {
    page->GetChild(11 + layer)->Update(decide, 0);
    ExpectColour(fades->GetLayerColour(layer), 1.0f, 1.0f, 1.0f, 0.0f);
    ExpectColour(fades->GetLayerTarget(layer), 1.0f, 1.0f, 1.0f, 1.0f);
    EXPECT_FLOAT_EQ(fades->GetRemaining(layer), 3.0f);
  }
  // The page goes with the fades (before the menu manager's page holding it).
  DestroyMenuManagers();
  SetMenuManLinks(nullptr);
}

}  // namespace
}  // namespace NS_ZARN
