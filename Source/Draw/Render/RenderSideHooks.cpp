// The graphics manager's makers of the game draw plan's managers: the render targets,
// the game's draw-context factory, render to texture and the EzDraw layers' entities. Installed at start-up whenever
// this library is linked, so the program's graphics manager creates them in its own
// creation order and releases them in its own release order.
#include "ApplicationLibrary/ViviDizorera/HGSystem.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Source/Draw/DrawEnvMan.h"
#include "Source/Draw/Render/EzDrawEntity.h"
#include "Source/Draw/Render/EzTexRend.h"
#include "Source/Draw/Render/GIMapMaker.h"
#include "Source/Draw/Render/RenderTargetMan.h"
#include "Source/Draw/Render/ZarnDrawContext.h"
#include "Source/Draw/Render/ZarnRenderTexture.h"
#include "Source/Gfx/HgManImp.h"

namespace NS_ZARN {
namespace {

void CreateTargets(TLHG::HGSystem* system) {
  // The environment-map maker lives from here to the draw environment's release.
  if (!GIMapMakerImp::Get()) GIMapMakerImp::Create()->SetSystem(system);
  if (RenderTargetManImp::GetInstance()) return;
  RenderTargetManImp::SetInstance(new RenderTargetManImp(system));
}

tl_uint32 CreateDrawContextFactory(TLHG::HGSystem* system, tl_uint32 drawEnv) {
  return RecordGameSeed<ZarnDrawContextFactoryEntitySeed>(system, drawEnv);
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

void DeleteTargets() {
  GIMapMakerImp::Destroy();
  RenderTargetManImp* targets = RenderTargetManImp::GetInstance();
  RenderTargetManImp::SetInstance(nullptr);
  delete targets;
}

// An EzDraw layer's draw entity in the draw environment's scene.
tl_uint32 CreateEzDrawEntity(TLHG::HGSystem* system) {
  const DrawEnvMan* env = DrawEnvMan::GetInstance();
  return RecordGameSeed<EzDrawEntitySeed>(system, 0u, 0xFFFFFFFFu, env ? env->GetEntityHandle() : 0u);
}

const HgManImp::RenderSide kRenderSide = {&CreateTargets, &CreateDrawContextFactory, &CreateTexRend, &CollectTexRendPlans,
                                          &DeleteTexRend, &DeleteTargets, &CreateEzDrawEntity};

const bool g_installed = (HgManImp::SetRenderSide(&kRenderSide), true);

}  // namespace
}  // namespace NS_ZARN
