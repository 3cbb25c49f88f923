// The field's game-flow hooks: the world of a map visit built from the area's load
// list with its map record, and the field area made, loaded, stepped and destroyed over
// it. Registered at start-up when the field family is linked.
#include <vector>

#include "Source/Event/ZarnEventDbgSys.h"
#include "Source/FieldArea/FieldArea.h"
#include "Source/FieldArea/FieldAreaLinks.h"
#include "Source/FieldArea/ObjFieldLinks.h"
#include "Source/Field/BackRead/WorldBackRead.h"
#include "Source/Field/ObjLinks.h"
#include "Source/Field/WorldHitMan.h"
#include "Source/Field/WorldObjMan.h"
#include "Source/Field/WorldRes.h"
#include "Platform/Physics/hkpWorld.h"
#include "Source/Gfx/HgManImp.h"
#include "Source/Havok/ZarnHavokManImp.h"
#include "Source/Havok/ZarnPhysIns.h"
#include "Source/Havok/ZarnPhysQuery.h"
#include "Source/Havok/ZarnPhysWorld.h"
#include "Source/ResFileKind/LoadlistFileCaps.h"
#include "Source/Task/FieldFlowHooks.h"

namespace NS_ZARN {

namespace {

WorldInfoOwner* g_flowWorld = nullptr;
AreaInfoOwner* g_flowArea = nullptr;
// Worlds released while a field area was still bound to them: deleted once it is gone.
struct OrphanWorld {
  WorldInfoOwner* world;
  AreaInfoOwner* area;
};
std::vector<OrphanWorld> g_orphans;

// A world's block scenes go with it (released when play leaves the field). When the
// graphics manager whose factory made them went first (its system and their entities
// with it), there is nothing left to release them into.
void DeleteWorld(WorldInfoOwner* world, AreaInfoOwner* area) {
  if (world && world->IsSceneLocked()) {
    const HgManImp* graphics = HgManImp::GetInstance();
    if (!graphics || graphics->GetEntityFactory() != world->GetEntityFactory()) world->SetEntityFactory(nullptr);
    world->UnlockScene();
  }
  delete area;
  delete world;
}

void DeleteUnboundOrphans() {
  for (size_t i = 0; i < g_orphans.size();) {
    if (g_orphans[i].world->HasFieldArea()) {
      ++i;
      continue;
    }
    DeleteWorld(g_orphans[i].world, g_orphans[i].area);
    g_orphans.erase(g_orphans.begin() + static_cast<std::ptrdiff_t>(i));
  }
}

// The world tear-down: the object manager goes with the world it was made for.
void ReleaseFlowWorld() {
  if (g_flowWorld) {
    DestroyWorldObjManImp();
    if (&GetObjLinks() == &GetObjFieldLinks()) SetObjLinks(nullptr);
    if (&GetObjAttachLinks() == &GetObjFieldAttachLinks()) SetObjAttachLinks(nullptr);
  }
  if (g_flowWorld && g_flowWorld->HasFieldArea()) {
    g_orphans.push_back({g_flowWorld, g_flowArea});
  } else {
    DeleteWorld(g_flowWorld, g_flowArea);
  }
  g_flowArea = nullptr;
  g_flowWorld = nullptr;
}

bool BuildFlowWorld(tl_uint32 areaMapId, FileCap* areaList, FileCap*) {
  ReleaseFlowWorld();
  const LoadlistFileCap* list = dynamic_cast<const LoadlistFileCap*>(areaList);
  if (!list || !list->IsComplete()) return false;
  g_flowWorld = new WorldInfoOwner();
  g_flowArea = new AreaInfoOwner(areaMapId & 0xFF000000u);
  g_flowArea->CollectMaps(*list);
  // The world set-up makes the object manager right after the world tables.
  if (g_flowWorld->Build(nullptr, 0, list) && CreateWorldObjManImp(g_flowWorld)) {
    // The blocks' scene entities, through the graphics manager's factory, for the map
    // parts, objects and characters to join and the renderer to draw.
    if (HgManImp* graphics = HgManImp::GetInstance(); graphics && graphics->GetEntityFactory()) {
      g_flowWorld->SetEntityFactory(graphics->GetEntityFactory());
      InstallWorldEffectsHooks(*g_flowWorld);
      g_flowWorld->LockScene();
    }
    SetObjLinks(&GetObjFieldLinks());
    SetObjAttachLinks(&GetObjFieldAttachLinks());
    return true;
  }
  ReleaseFlowWorld();
  return false;
}

WorldRes* FlowWorld() { return g_flowWorld; }
AreaInfoOwner* FlowArea() { return g_flowArea; }

FieldArea* CreateFlowFieldArea(WorldRes* world, AreaInfoOwner* area, GameRend* renderer, tl_int32 startBlock,
                               ChrCam* camera) {
  return new FieldArea(world, area, renderer, startBlock, camera);
}

void DestroyFlowFieldArea(FieldArea* area) {
  delete area;
  DeleteUnboundOrphans();
}

void LoadFlowFieldArea(FieldArea* area) {
  area->Load(nullptr);
  area->CreateManagers();
}

// The collision part the player stands on (found through its physics character; null
// off collision) is the field's current and focus part every frame: the display and
// back-read masks follow it (and keep the last part's groups while there is none).
HitIns* FollowPartUnderPlayer(FieldArea* area) {
  HitIns* part = FieldArea::FindPartUnderPlayer();
  area->SetCurrentHit(part);
  if (part) area->SetFocusHit(part);
  return part;
}

bool UpdateFlowResources(FieldArea* area, tl_float32 dt) {
  HitIns* part = FollowPartUnderPlayer(area);
  // Without navigation the background reading finds no navigation part, so no block would
  // be read in around the player: the part under the player stands in as an extra part,
  // its display groups becoming its block's back-read groups.
  if (part && !area->GetBackRead()->HasNavi()) area->AddExtraHit(part);
  return area->UpdateResources(dt);
}

void UpdateFlowBlockManagers(FieldArea* area, tl_float32 dt, bool step) {
  FollowPartUnderPlayer(area);
  area->UpdateBlockManagers(dt, step);
  ZarnEventDbgSys::Step();  // the event debug teleport
}

void UpdateFlowBackRead(FieldArea* area, const Vec4& position) { area->GetBackRead()->Update(position, false); }

tl_int32 FindFlowBlockIndex(WorldRes* world, tl_int32 mapId) {
  return world->FindBlockIndexByMapId(static_cast<tl_uint32>(mapId));
}

tl_int32 GetFlowCurrentBlockMapId(FieldArea* area) {
  const WorldBlockInfo* block = area->GetWorld()->GetBlockInfo(area->GetWorld()->FindBlockIndexByMapId(
      area->GetWorld()->GetCurrentMapId()));
  return block ? static_cast<tl_int32>(block->GetMapId()) : -1;
}

void SetFlowPlayerBlock(FieldArea* area, tl_int32 mapId, const Vec4& position) {
  area->SetCurrentBlock(static_cast<tl_uint32>(mapId), position);
}

bool FindFlowPoint(FieldArea* area, tl_int32 entityId, Vec4* position, Vec4* rotation) {
  return area->FindPointById(entityId, position, rotation);
}

void StepFlowObjects(tl_float32 dt, tl_int32 mapId) {
  WorldObjManImp* objects = WorldObjManImp::GetInstance();
  if (objects && GetObjLinks().IsBreakCaptureMode()) objects->StepCapture(dt, mapId);
}

bool IsFlowObjectEndRequested() {
  WorldObjManImp* objects = WorldObjManImp::GetInstance();
  return objects && GetObjLinks().IsBreakCaptureMode() && objects->IsCaptureFinished();
}

bool GetFlowFirstAreaNumbers(WorldRes* world, tl_int32* area, tl_int32* block) {
  const WorldAreaInfo* first = world ? world->GetAreaInfo(0) : nullptr;
  if (!first) return false;
  const tl_uint32 id = first->GetAreaMapId();
  *area = static_cast<tl_int32>(id >> 24);
  *block = static_cast<tl_int32>((id >> 16) & 0xFF);
  return true;
}

bool PlaceFlowAtStartPoint(FieldArea* area, tl_int32 startPoint, tl_int32 mapId, Vec4* position, Vec4* rotation) {
  return area->PlaceAtStartPoint(startPoint, static_cast<tl_uint32>(mapId), position, rotation);
}

bool AreFlowBlocksReady(FieldArea* area, tl_float32 dt) { return area->AreBlocksReady(dt); }

bool HasFlowEventCommon(FieldArea* area) { return area->GetEventCommonBinder() != nullptr; }

void ReleaseFlowEventCommon(FieldArea* area) { area->ReleaseEventCommonBinder(); }

// The field keeps the map-hit manager's current part on the one under the player.
tl_int32 FlowPlayerLockCamParamId() {
  WorldHitManImp* hits = WorldHitManImp::GetInstance();
  return hits ? hits->GetLockCamParamId(hits->GetCurrentHit()) : -1;
}

// The arrival's sweep: an object the player stands in that would break on a blow
// (breakable, not broken, not ignoring damage, not spared at the player) breaks quietly
// into its variant 1, once for each object however many contacts it gives.
void SwitchFlowObjectsAround(const Vec4& from, const Vec4& direction, tl_float32 radius, tl_uint32 filter) {
  ZarnHavokManImp* physics = ZarnHavokManImp::GetInstance();
  ZarnPhysWorld* world = physics ? physics->GetWorld() : nullptr;
  if (!world || !WorldObjManImp::GetInstance()) return;
  hkpAllCdPointCollector hits;
  if (!world->SphereCdPointQuery(hits, hkVector4(from.x, from.y, from.z, from.w),
                                 hkVector4(direction.x, direction.y, direction.z, direction.w), radius, filter)) {
    return;
  }
  constexpr tl_uint8 kMustBeClear = ObjIns::kDamageIgnored | ObjIns::kSparedAtPlayer | ObjIns::kBroken;
  for (int i = 0; i < hits.getNumHits(); ++i) {
    const ZarnPhysIns* ins = GetCollidableInstance(hits.getHit(i).m_rootCollidableB);
    if (!ins || ins->GetOwnerKind() != ZarnPhysIns::kOwnerMapObject || !ins->GetOwner()) continue;
    ObjIns* obj = static_cast<ObjIns*>(ins->GetOwner());
    const tl_uint8 b = obj->GetByteB();
    if ((b & ObjIns::kBreakable) && !(b & kMustBeClear)) obj->BreakQuietly(1);
  }
}

const FieldFlowHooks kFieldFlowHooks = {
    &BuildFlowWorld,        &ReleaseFlowWorld,        &FlowWorld,          &FlowArea,
    &CreateFlowFieldArea,   &DestroyFlowFieldArea,    &LoadFlowFieldArea,  &UpdateFlowResources,
    &UpdateFlowBlockManagers, &UpdateFlowBackRead,    &FindFlowBlockIndex, &GetFlowCurrentBlockMapId,
    &SetFlowPlayerBlock,    &FindFlowPoint,       &StepFlowObjects,    &IsFlowObjectEndRequested,
    &GetFlowFirstAreaNumbers, &PlaceFlowAtStartPoint, &AreFlowBlocksReady, &HasFlowEventCommon,
    &ReleaseFlowEventCommon, &FlowPlayerLockCamParamId, &SwitchFlowObjectsAround,
};

struct FieldFlowRegistration {
  FieldFlowRegistration() { SetFieldFlowHooks(&kFieldFlowHooks); }
} g_fieldFlowRegistration;

}  // namespace

}  // namespace NS_ZARN
