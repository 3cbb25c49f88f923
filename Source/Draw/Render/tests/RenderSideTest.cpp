/*
 * Starts a real graphics manager on a window that creates nothing, then checks what the
 * render-side hooks built. The hooks must have made the singletons for the render targets and
 * render to texture, both tied to the manager's own system and factory handle. One frame then has
 * to pass through the graphics thread before the factory's entity can be looked up. Deleting the
 * manager comes last and must leave both singletons null.
 */
#include <gtest/gtest.h>
#include "ApplicationLibrary/ViviDizorera/HGEntityManager.h"
#include "ApplicationLibrary/ViviDizorera/HGSystem.h"
#include "ApplicationLibrary/ViviDizorera/HGSystemWindow.h"
#include "ClassLibrary/Core/Kernel/Heap/TLRuntimeHeap.h"
#include "Platform/Window/Win32Window.h"
#include "Source/Draw/DrawEnvMan.h"
#include "Source/Draw/Render/EzTexRend.h"
#include "Source/Draw/Render/RenderTargetMan.h"
#include "Source/Draw/Render/ZarnDrawContext.h"
#include "Source/Gfx/HgManImp.h"

namespace NS_ZARN {
namespace {

class NoWindow : public TLHG::HGSystemWindow {
 public:
  void Create(TLHG::HGSystemConfig*) override {}
  bool PumpMessages() override { return true; }
};

// With this library linked, the graphics manager makes the render targets, the game's
// draw-context factory and the render-to-texture manager over it, and gives them back.
TEST(RenderSide, TheGraphicsManagerMakesAndReleasesTheRenderManagers) {
  // The hooks register themselves from a static initialiser, so this is set before the test body
  // runs; null would mean they were never linked in.
  ASSERT_NE(HgManImp::GetRenderSide(), nullptr);
  WindowLocalSetHeadless(true);
  NoWindow window;
  HgManImp* manager = HgManImp::Create(&window, TLGetRuntimeHeap());
  ASSERT_NE(manager, nullptr);
  ASSERT_NE(manager->GetHGSystem(), nullptr);

  RenderTargetManImp* targets = RenderTargetManImp::GetInstance();
  ASSERT_NE(targets, nullptr);
  EXPECT_GT(targets->GetCreatedCount(), 0u);
  EXPECT_NE(targets->Get(RenderTargetManImp::kSceneColorSurface), 0u);
  EzTexRendManImp* texRend = EzTexRendManImp::GetInstance();
  ASSERT_NE(texRend, nullptr);
  EXPECT_EQ(texRend->GetSystem(), manager->GetHGSystem());
  ASSERT_NE(manager->GetDrawContextFactory(), 0u);
  EXPECT_EQ(texRend->GetDrawContextFactory(), manager->GetDrawContextFactory());

  // The factory the frames draw through is the game's, over the draw environment.
  manager->Update();
  // The factory is recorded as a seed, so its entity is looked up only after the update has been
  // worked through.
  manager->WaitForGraphicsThread();
  TLHG::HGEntity* entity = manager->GetHGSystem()->GetEntityManager()->FindLiveEntity(manager->GetDrawContextFactory());
  // The cast gives null both for a missing entity and for one of another type, so the next check
  // covers both cases.
  auto* factory = dynamic_cast<ZarnDrawContextFactoryEntity*>(entity);
  ASSERT_NE(factory, nullptr);
  ASSERT_NE(DrawEnvMan::GetInstance(), nullptr);
  EXPECT_EQ(factory->drawEnvHandle, DrawEnvMan::GetInstance()->GetEntityHandle());

  HgManImp::Delete();
  EXPECT_EQ(RenderTargetManImp::GetInstance(), nullptr);
  EXPECT_EQ(EzTexRendManImp::GetInstance(), nullptr);
  WindowLocalReset();
}

}  // namespace
}  // namespace NS_ZARN
