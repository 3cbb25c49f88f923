/*
 * Turns the layout's light events into lights that are borrowed from the point-light backend only
 * while wanted. Each Update walks the areas, blocks and instances, compares an instance's draw
 * groups and enabled bit with its lit bit, and takes or frees a light when they differ. Enabling
 * and disabling by handle only change a bit, so their effect on the light waits for the next
 * Update. The singleton is made by Create and ended by Destroy.
 */
#include "Source/Game/Field/WorldMapPointLightMan.h"

#include "ClassLibrary/Core/System/TLTrace.h"

namespace NS_ZARN {

namespace {
WorldMapPointLightManImp* g_lightMan = nullptr;
}

void WorldBlockMapPointLight::InitIns(MapPointLightIns& ins, const MsbView& layout, MsbEntry event, tl_int32 index) {
  ins.drawGroups = GetEventDrawGroups(layout, ReadMapEventCommon(layout, event), "WorldMapPointLightManImp");
  ins.handle = MakeFeatureHandle(GetBlockSlot(), index);
  // The value 6 is kEnabled and kDebugDisplay together, so a new instance starts enabled but
  // unlit, and the first update decides whether it takes a light.
  ins.flags = (ins.flags & ~MapPointLightIns::kLit) | 6u;
  ins.light = -1;
  ins.debugItem = nullptr;
}

void WorldBlockMapPointLight::ReleaseIns(MapPointLightIns& ins) {
  if (ins.light >= 0) {
    if (WorldPointLightBackend* l = GetWorldPointLightBackend()) l->FreePointLight(ins.light);
  }
  // Clearing the index makes a second release harmless and lets LightUp take a new light.
  ins.light = -1;
}

bool WorldBlockMapPointLight::LightUp(MapPointLightIns& ins) {
  if (ins.light >= 0) return false;
  const MsbView* layout = block_ ? block_->GetLayout() : nullptr;
  if (!layout) return false;
  // The index stored in the handle by InitIns is used as the event's index among the light events,
  // so the two numberings must agree.
  const MsbEntry event = layout->GetEventByIndex(kEventKind, FeatureHandleIndex(ins.handle));
  const MapEventCommon common = ReadMapEventCommon(*layout, event);
  // An event that names no point has no position, so it gets no light.
  if (common.pointIndex < 0) return false;
  MapPointParam point;
  if (!ReadMapPoint(GetMapPoint(layout, common.pointIndex), &point)) {
    TLTrace("WorldMapPointLightManImp: light event names point %d outside the layout's %d points", common.pointIndex,
            GetMapPointCount(layout));
    return false;
  }
  WorldPointLightBackend* l = GetWorldPointLightBackend();
  if (!l) return false;
  const Vec4 position = {point.position[0], point.position[1], point.position[2], 0};
  ins.light = l->AllocPointLight(ReadMapEventValue(*layout, event, 0), kLightKind,
                                 l->GetAreaPointLightBank(GetAreaSlot()), position);
  return true;
}

void WorldBlockMapPointLight::UpdateIns(MapPointLightIns& ins) {
  DrawGroupMask both;
  // One shared bit is enough: display groups 0x6 and draw groups 0x4 leave 0x4, so an enabled
  // instance is wanted; draw groups 0x1 leave zero and it is not.
  DrawGroupMask::And(&both, dispGroups_, ins.drawGroups);
  const bool want = DrawGroupMask::IsNonZero(both) && (ins.flags & MapPointLightIns::kEnabled);
  // Only a change goes further, so a light is taken or freed once per change and not on every
  // update.
  if (want == ((ins.flags & MapPointLightIns::kLit) != 0)) return;
  if (want) {
    // Marked lit even when no light could be had: it is tried again only after it has
    // been out of view or disabled once.
    ins.flags |= MapPointLightIns::kLit;
    LightUp(ins);
    return;
  }
  ins.flags &= ~MapPointLightIns::kLit;
  ReleaseIns(ins);
}

bool WorldMapPointLightManImp::Create(WorldInfo* world) { return CreateFeatureSingleton(g_lightMan, world); }
void WorldMapPointLightManImp::Destroy() { DestroyFeatureSingleton(g_lightMan); }
WorldMapPointLightManImp* WorldMapPointLightManImp::GetInstance() { return g_lightMan; }

void WorldMapPointLightManImp::Update() {
  maxNum_ = visibleNum_ = 0;
  for (tl_int32 a = 0; a < areaCount_; ++a) {
    for (tl_int32 b = 0; b < areas_[a].GetBlockCount(); ++b) {
      WorldBlockMapPointLight* block = areas_[a].GetBlockPart(b);
      maxNum_ += block->GetInsCount();
      for (tl_int32 i = 0; i < block->GetInsCount(); ++i) {
        MapPointLightIns& ins = *block->GetIns(i);
        block->UpdateIns(ins);
        // Counts the lit bit, not the lights held, so an instance whose LightUp failed is
        // included.
        if (ins.flags & MapPointLightIns::kLit) ++visibleNum_;
      }
    }
  }
}

bool WorldMapPointLightManImp::EnableByHandle(tl_int32 handle) {
  MapPointLightIns* ins = GetInsByHandle(handle);
  if (!ins) return false;
  ins->flags |= MapPointLightIns::kEnabled;
  return true;
}

bool WorldMapPointLightManImp::DisableByHandle(tl_int32 handle) {
  MapPointLightIns* ins = GetInsByHandle(handle);
  if (!ins) return false;
  ins->flags &= ~MapPointLightIns::kEnabled;
  return true;
}

}  // namespace NS_ZARN
