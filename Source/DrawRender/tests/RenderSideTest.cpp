#include <gtest/gtest.h>
#include "ApplicationLibrary/ViviDizorera/HGDrawPlan.h"
#include "ApplicationLibrary/ViviDizorera/HGEntityManager.h"
#include "ApplicationLibrary/ViviDizorera/HGSystem.h"
#include "ApplicationLibrary/ViviDizorera/HGSystemWindow.h"
#include "ClassLibrary/Core/Kernel/Heap/TLRuntimeHeap.h"
#include "Platform/Window/Win32Window.h"
#include "Source/Draw/DrawEnvMan.h"
#include "Source/Camera/ZarnHgCam.h"
#include "Source/DrawRender/EzTexRend.h"
#include "Source/DrawRender/GIMapMaker.h"
#include "Source/DrawRender/GameRend.h"
#include "Source/DrawRender/RenderTargetMan.h"
#include "Source/DrawRender/ZarnDrawContext.h"
#include "Source/DrawRender/ZarnScreenShotEntity.h"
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
  manager->WaitForGraphicsThread();
  TLHG::HGEntity* entity = manager->GetHGSystem()->GetEntityManager()->FindLiveEntity(manager->GetDrawContextFactory());
  auto* factory = dynamic_cast<ZarnDrawContextFactoryEntity*>(entity);
  ASSERT_NE(factory, nullptr);
  ASSERT_NE(DrawEnvMan::GetInstance(), nullptr);
  EXPECT_EQ(factory->drawEnvHandle, DrawEnvMan::GetInstance()->GetEntityHandle());
  // The screenshot entity is the game's.
  TLHG::HGEntity* shot = manager->GetHGSystem()->GetEntityManager()->FindLiveEntity(manager->GetScreenShotEntity());
  EXPECT_NE(dynamic_cast<ZarnScreenShotEntity*>(shot), nullptr);

  HgManImp::Delete();
  EXPECT_EQ(RenderTargetManImp::GetInstance(), nullptr);
  EXPECT_EQ(EzTexRendManImp::GetInstance(), nullptr);
  WindowLocalReset();
}

// Whether the frame's stream appends the plan to the root plan.
bool AppendsPlan(TLHG::HGCommandWriter* w, tl_uint32 root, tl_uint32 plan) {
  TLHG::HGCommandReader reader;
  reader.Reset(w->GetBase(), w->GetSize());
  reader.header = reinterpret_cast<tl_uint32*>((reinterpret_cast<tl_size>(w->GetBase()) + w->GetSize() - 4) & ~tl_size{3});
  while (reader.header > w->header) {
    const tl_uint32* words = reinterpret_cast<const tl_uint32*>(reader.packetStart);
    reader.NextPacket();
    if (reader.code == TLHG::kHGCmdAppendDrawPlan && reader.target == root && words[0] == 0x30001u && words[1] == plan)
      return true;
  }
  return false;
}

// The registered renderer's root plan goes into every frame; a capture request records
// and runs the six faces, then puts the cameras, the character group and the colour
// scale back and filters the capture.
TEST(RenderSide, TheGraphicsManagerDrawsTheRendererAndCapturesCubeFaces) {
  WindowLocalSetHeadless(true);
  NoWindow window;
  HgManImp* manager = HgManImp::Create(&window, TLGetRuntimeHeap());
  ASSERT_NE(manager, nullptr);
  GameRend* renderer = new GameRend();
  EXPECT_EQ(renderer, manager->GetGameRend());
  struct Seen {
    tl_uint32 root;
    tl_uint32 plan;
    bool appended = false;
  } seen{manager->GetRootPlan(), renderer->GetRootPlan()};
  manager->SetSubmitObserver(
      [](void* c, TLHG::HGCommandWriter* w, tl_uint32) {
        Seen* s = static_cast<Seen*>(c);
        s->appended = s->appended || AppendsPlan(w, s->root, s->plan);
      },
      &seen);
  manager->Update();
  EXPECT_TRUE(seen.appended);

  Mtx44 placed = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {5, 6, 7, 1}}};
  renderer->GetCameras().main->SetMatrix44(placed);
  GIMapMakerImp* maker = GIMapMakerImp::Get();
  ASSERT_NE(maker, nullptr);
  maker->captureRequest = true;
  maker->slotIndex = 7;  // outside the slots: nothing is filtered and the index is reset
  DrawEnvMan::SetColorScale(1.3f);
  manager->Update();
  manager->WaitForGraphicsThread();
  EXPECT_FALSE(maker->captureRequest);
  EXPECT_EQ(0, maker->slotIndex);
  EXPECT_EQ(1.3f, DrawEnvMan::GetColorScale());
  EXPECT_TRUE(GameRend::Settings().groupChr);
  const ZarnStereoPersCam* main = renderer->GetCameras().main;
  EXPECT_EQ(7.0f, main->GetWorldMatrix().m[3][2]);
  EXPECT_FLOAT_EQ(GameRend::kDefaultFov, main->GetFov());
  EXPECT_EQ(7.0f, renderer->GetFollowCamera()->GetWorldMatrix().m[3][2]);

  delete renderer;
  EXPECT_EQ(nullptr, manager->GetGameRend());
  manager->Update();
  manager->WaitForGraphicsThread();
  HgManImp::Delete();
  WindowLocalReset();
}

}  // namespace
}  // namespace NS_ZARN
