/*
 * Records a camera, a marker scene entity and two draw plans into the HG command stream, then
 * reads the measured time back from the manager's report record. The constructor only obtains
 * handles and queues commands; the entities go live when the graphics thread runs them. Handle 0
 * stands for "not made", and both RecordPlan and the destructor pass over it.
 */
#include "Source/Gfx/ZarnGPUTimeMarker.h"

#include "ApplicationLibrary/ViviDizorera/HGCameraEntity.h"
#include "ApplicationLibrary/ViviDizorera/HGDrawPlanEntity.h"
#include "ApplicationLibrary/ViviDizorera/HGEntityManager.h"
#include "ApplicationLibrary/ViviDizorera/HGSystem.h"
#include "Math/MathTypes.h"
#include "Source/Draw/ZarnCommandWriter.h"
#include "Source/Draw/ZarnEntityFactory.h"
#include "Source/Draw/ZarnHgInfo.h"
#include "Source/Gfx/HgManImp.h"

namespace NS_ZARN {

namespace {

// The marker camera's screen: 1280 x 720, depth -128..128 (top, bottom, left, right,
// near, far).
const tl_float32 kScreenHeight = 720.0f;
// Top is 720 and bottom 0, so y grows upwards from the lower left corner.
const tl_float32 kProjection[6] = {kScreenHeight, 0.0f, 0.0f, 1280.0f, -128.0f, 128.0f};

template <class Seed>
tl_uint32 NewPlainEntity(TLHG::HGSystem* system) {
  const tl_uint32 handle = system->GetEntityManager()->AllocHandle();
  // The seed is constructed in place in the slot the writer hands out. No slot means no creation
  // command, so the caller gets 0 and not the handle.
  void* slot = HGCommandWriter::TryAllocCreateSeed(system->GetWriter(), handle, sizeof(Seed), 8);
  if (!slot) return 0;
  ::new (slot) Seed();
  return handle;
}

}  // namespace

ZarnGPUTimeMarker::ZarnGPUTimeMarker(tl_int32 index) : index_(index) {
  HgManImp* manager = HgManImp::GetInstance();
  TLHG::HGSystem* system = manager ? manager->GetHGSystem() : nullptr;
  // Leaving here keeps the handles at 0, so the destructor has nothing to release, while Refresh
  // still works from the index.
  if (!system || !manager->GetEntityFactory()) return;
  TLHG::HGCommandWriter* w = system->GetWriter();
  camera_ = NewPlainEntity<TLHG::HGCameraEntitySeed>(system);
  if (camera_) {
    HGCommandWriter::SetCameraWorldMatrix(w, camera_, Mtx44Identity);
    HGCommandWriter::SetCameraProjection(w, camera_, kProjection);
  }
  entity_ = manager->GetEntityFactory()->CreateGPUTimeMarker(index);
  beginPlan_ = NewPlainEntity<TLHG::HGDrawPlanEntitySeed>(system);
  endPlan_ = NewPlainEntity<TLHG::HGDrawPlanEntitySeed>(system);
  // RecordPlan writes camera_ and entity_ into the plan, so both must be set by now. The two plans
  // differ only in their stage bit; together the bits make 0x1000100, the mask of the manager's
  // main plan.
  RecordPlan(beginPlan_, 0x100u);
  RecordPlan(endPlan_, 0x1000000u);
}

void ZarnGPUTimeMarker::RecordPlan(tl_uint32 plan, tl_uint32 stageMask) {
  if (!plan) return;
  // A non-zero plan proves that the constructor found the manager and its system, hence no null
  // test.
  HgManImp* manager = HgManImp::GetInstance();
  TLHG::HGSystem* system = manager->GetHGSystem();
  TLHG::HGCommandWriter* w = system->GetWriter();
  HGCommandWriter::BeginDrawPlan(w, plan);
  HGCommandWriter::AddDrawStageMask(w, plan, stageMask);
  // The render-target manager's colour and depth surfaces take this place once it
  // exists; until then the default colour surface, no depth.
  HGCommandWriter::BeginTargetSurface(w, plan, system->GetDefaultSurfaceHandle(0), 0);
  // The scopes nest as surface, camera, scene and are closed in reverse order.
  HGCommandWriter::BeginTargetCamera(w, plan, camera_, 1);
  HGCommandWriter::BeginTargetScene(w, plan, entity_);
  HGCommandWriter::EndTargetScene(w, plan);
  HGCommandWriter::EndTargetCamera(w, plan);
  HGCommandWriter::EndTargetSurface(w, plan);
  HGCommandWriter::EndDrawPlan(w, plan);
}

ZarnGPUTimeMarker::~ZarnGPUTimeMarker() {
  HgManImp* manager = HgManImp::GetInstance();
  TLHG::HGCommandWriter* w = manager ? manager->GetCommandWriter() : nullptr;
  // Releases are themselves recorded commands, so a marker has to be destroyed while the manager
  // and its writer still exist for its entities to be released here.
  if (!w) return;
  for (tl_uint32 handle : {entity_, beginPlan_, endPlan_, camera_}) {
    if (handle) HGCommandWriter::ReleaseEntity(w, handle);
  }
}

void ZarnGPUTimeMarker::Refresh() {
  HgManImp* manager = HgManImp::GetInstance();
  const ZarnHgInfo* info = manager ? manager->GetHgInfo() : nullptr;
  // The record is fetched anew on each call because the manager steps through a ring of them.
  // Without one the old value is replaced by 0, not kept.
  value_ = info ? info->GetGpuTime(index_) : 0;
}

}  // namespace NS_ZARN
