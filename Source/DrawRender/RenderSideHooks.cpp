// The graphics manager's makers of the game draw plan's managers: the render targets,
// the game's draw-context factory and render to texture, the renderer's root plan, the
// environment-map maker's cube-face capture, the EzDraw layers' entities and the game's
// screenshot entity. Installed at start-up whenever this library is linked, so the
// program's graphics manager creates them in its own creation order and releases them in
// its own release order.
#include "ApplicationLibrary/ViviDizorera/HGDrawPlanEntity.h"
#include "ApplicationLibrary/ViviDizorera/HGSystem.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Source/Camera/ZarnHgCam.h"
#include "Source/Draw/DrawEnvMan.h"
#include "Source/DrawRender/EzDrawEntity.h"
#include "Source/DrawRender/EzTexRend.h"
#include "Source/DrawRender/GameRend.h"
#include "Source/DrawRender/GIMapMaker.h"
#include "Source/DrawRender/RenderTargetMan.h"
#include "Source/DrawRender/ZarnDrawContext.h"
#include "Source/DrawRender/ZarnRenderTexture.h"
#include "Source/DrawRender/ZarnScreenShotEntity.h"
#include "Source/Draw/ZarnCommandWriter.h"
#include "Source/Draw/ZarnEntityFactory.h"
#include "Source/Gfx/HgManImp.h"

namespace NS_ZARN {
namespace {

void CreateTargets(TLHG::HGSystem* system) {
  // The environment-map maker lives from here to the draw environment's release.
  if (!GIMapMakerImp::Get()) GIMapMakerImp::Create()->SetSystem(system);
  if (RenderTargetManImp::GetInstance()) return;
  RenderTargetManImp::SetInstance(new RenderTargetManImp(system));
}


void CreateTexRend(TLHG::HGSystem* system, tl_uint32 drawContextFactory) {
  EzTexRendManImp::Create(system, drawContextFactory);
}

void CollectTexRendPlans(void (*append)(void* context, tl_uint32 plan), void* context) {
  EzTexRendManImp* manager = EzTexRendManImp::GetInstance();
  if (!manager) return;
  TLUT::TLVector<EzTexRend*> renders(TLGetDefaultHeap());
  manager->CollectActive(&renders);
  for (EzTexRend* render : renders) {
    if (render->GetPlan()) append(context, render->GetPlan());
  }
}

void DeleteTexRend() { EzTexRendManImp::Delete(); }

tl_uint32 GameRendPlan(GameRend* renderer) { return renderer->GetRootPlan(); }

// The plan the six cube faces are recorded into in turn, made on first use and released
// with the render targets.
tl_uint32 g_capturePlan = 0;

void CaptureGIMap(HgManImp* manager, GameRend* renderer) {
  GIMapMakerImp* maker = GIMapMakerImp::Get();
  TLHG::HGSystem* system = manager->GetHGSystem();
  if (!maker || !maker->Update() || !renderer || !system) return;
  const RenderTargetManImp* targets = RenderTargetManImp::GetInstance();
  if (!g_capturePlan) g_capturePlan = RecordGameSeed<TLHG::HGDrawPlanEntitySeed>(system);

  const tl_float32 colourScale = DrawEnvMan::GetColorScale();
  DrawEnvMan::SetColorScale(maker->captureScale != 0.0f ? maker->captureScale : 1e-5f);
  ZarnPersCam saved;
  ZarnCam::CopyCamera(&saved, renderer->GetCameras().main);
  tl_float32 position[4];
  if (!maker->GetCapturePosition(position)) {
    const Mtx44& m = saved.GetWorldMatrix();
    for (int i = 0; i < 3; ++i) position[i] = m.m[3][i];
    position[3] = 1.0f;
  }
  GameRend::Globals& settings = GameRend::Settings();
  const bool characters = settings.groupChr;
  settings.groupChr = false;
  const Vec4 at = {position[0], position[1], position[2], 1.0f};
  const tl_uint32 sceneColour = targets ? targets->Get(RenderTargetManImp::kSceneColorTexture) : 0;
  for (tl_int32 face = 0; face < 6; ++face) {
    TLHG::HGCommandWriter* w = system->GetWriter();
    HGCommandWriter::ClearDrawPlan(w, g_capturePlan);
    HGCommandWriter::BeginDrawPlan(w, g_capturePlan);
    GameRend::BuildCubeFacePlan(renderer, face, g_capturePlan, at);
    HGCommandWriter::EndDrawPlan(w, g_capturePlan);
    HGCommandWriter::StretchRect(w, g_capturePlan, sceneColour, maker->captureFaces[face]);
    // (the effects manager steps here once it exists)
    system->Submit(g_capturePlan);
  }
  settings.groupChr = characters;
  GameRend::CopyCameras(&saved, renderer, &saved);
  renderer->GetCameras().main->Update(0.0f);
  renderer->GetCameras().culling->Update(0.0f);
  renderer->GetFollowCamera()->Update(0.0f);
  maker->SendConvolveCommands(system->GetWriter());
  DrawEnvMan::SetColorScale(colourScale);
}

void DeleteTargets() {
  if (g_capturePlan) {
    if (HgManImp* manager = HgManImp::GetInstance()) {
      if (TLHG::HGSystem* system = manager->GetHGSystem()) {
        HGCommandWriter::ReleaseEntity(system->GetWriter(), g_capturePlan);
      }
    }
    g_capturePlan = 0;
  }
  GIMapMakerImp::Destroy();
  RenderTargetManImp* targets = RenderTargetManImp::GetInstance();
  RenderTargetManImp::SetInstance(nullptr);
  delete targets;
}

// An EzDraw layer's draw entity in the draw environment's scene, through the game's
// entity factory.
tl_uint32 CreateEzDrawEntity(TLHG::HGSystem* system) { return ZarnEntityFactory(system).CreateEzDrawEntity(); }

const HgManImp::RenderSide kRenderSide = {&CreateTargets,       &NS_ZARN::CreateDrawContextFactory,
                                          &CreateTexRend,       &CollectTexRendPlans,
                                          &DeleteTexRend,       &DeleteTargets,
                                          &GameRendPlan,        &CaptureGIMap,
                                          &CreateEzDrawEntity,  &CreateScreenShot};

const bool g_installed = (HgManImp::SetRenderSide(&kRenderSide), true);

}  // namespace
}  // namespace NS_ZARN
