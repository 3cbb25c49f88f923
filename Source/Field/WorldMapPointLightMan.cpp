/*
 * Lights the layout's point-light events by borrowing lights from the backend of the point-light
 * seam. Update walks the blocks of the loaded areas and hands their instances to UpdateIns, which
 * compares view and enable state with the lit bit and acts when the two differ. EnableByHandle and
 * DisableByHandle just change a bit, so their effect shows at the next Update. Blocks reach the
 * debug page through a pointer to the manager's node field, so instances made while no page exists
 * get no menu item.
 */
#include "Source/Field/WorldMapPointLightMan.h"

#include "ClassLibrary/Core/System/TLTrace.h"
#include "Source/DbgMenu/DbgMenuDraw.h"
#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/Field/ZarnRegion.h"
#include "Source/DbgMenu/DbgMenuTweaker.h"

namespace NS_ZARN {

namespace {
WorldMapPointLightManImp* g_lightMan = nullptr;
}

void WorldBlockMapPointLight::InitIns(MapPointLightIns& ins, const MsbView& layout, MsbEntry event, tl_int32 index) {
  ins.drawGroups = GetEventDrawGroups(layout, ReadMapEventCommon(layout, event), "WorldMapPointLightManImp");
  ins.handle = MakeFeatureHandle(GetBlockSlot(), index);
  // The 6 is kEnabled plus kDebugDisplay: an instance starts enabled and unlit, so the first
  // UpdateIns that finds it in view asks for a light. Starting from 0, flags become 6.
  ins.flags = (ins.flags & ~MapPointLightIns::kLit) | 6u;
  ins.light = -1;
  ins.debugItem = nullptr;
  MakeDebugItem(ins, index);
}

void WorldBlockMapPointLight::DebugItemUpdate(WorldBlockMapPointLight* block, const DbgMenuInput& input,
                                              tl_int32 index) {
  MapPointLightIns* ins = block->GetIns(index);
  // The XOR makes the same input switch the region display on and off again; an index without an
  // instance is ignored.
  if (ins && (input.flags & 0x1000)) ins->flags ^= MapPointLightIns::kDebugDisplay;
}

void WorldBlockMapPointLight::DebugItemDraw(WorldBlockMapPointLight* block, DbgMenuDraw& draw, tl_int32 index) {
  const MapPointLightIns* ins = block->GetIns(index);
  const MsbView* layout = block->block_ ? block->block_->GetLayout() : nullptr;
  if (!ins || !layout) return;
  const MsbEntry event = layout->GetEventByIndex(kEventKind, index);
  tl_wchar name[128];
  DecodeLayoutName(layout->GetEntryName(event), name);
  // A filled star marks an instance whose debug display is on, a hollow one an instance where it
  // is off.
  const tl_wchar mark[2] = {static_cast<tl_wchar>(ins->flags & MapPointLightIns::kDebugDisplay ? 0x2605 : 0x2606), 0};
  draw.PrintLineF(u"%sA%02dB%d(%d)《%s》(%d):表示%d 有効%d", mark, block->block_->GetAreaNo(), block->block_->GetBlockNo(),
                  index, name, ReadMapEventValue(*layout, event, 0), static_cast<tl_int32>(ins->flags & 1),
                  static_cast<tl_int32>((ins->flags >> 1) & 1));
}

// Gives up the menu item and the light. A negative light means none is held, so resetting it to -1
// makes a second call find nothing to free.
void WorldBlockMapPointLight::ReleaseIns(MapPointLightIns& ins) {
  RemoveDebugItem(ins);
  if (ins.light >= 0) {
    if (WorldPointLightBackend* l = GetWorldPointLightBackend()) l->FreePointLight(ins.light);
  }
  ins.light = -1;
}

// Takes a light for an unlit instance. The false paths leave ins.light as it was; true says the
// backend was asked, and UpdateIns does not look at the result.
bool WorldBlockMapPointLight::LightUp(MapPointLightIns& ins) {
  if (ins.light >= 0) return false;
  const MsbView* layout = block_ ? block_->GetLayout() : nullptr;
  if (!layout) return false;
  const MsbEntry event = layout->GetEventByIndex(kEventKind, FeatureHandleIndex(ins.handle));
  const MapEventCommon common = ReadMapEventCommon(*layout, event);
  // An event without a point is passed over quietly, while an index that names no readable point
  // is traced as a layout error.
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

// Acts on changes alone. Flags 6 with overlapping groups become 7 and LightUp runs once; the next
// call finds both sides equal and returns. Disabling makes them 5, so the following call clears
// the lit bit, leaving 4, and frees the light.
void WorldBlockMapPointLight::UpdateIns(MapPointLightIns& ins) {
  DrawGroupMask both;
  DrawGroupMask::And(&both, dispGroups_, ins.drawGroups);
  const bool want = DrawGroupMask::IsNonZero(both) && (ins.flags & MapPointLightIns::kEnabled);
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

WorldMapPointLightManImp::WorldMapPointLightManImp(WorldInfo* world) : WorldInsFeatureMan(world) {
  // The blocks get the address of the field, not its value: the page is built later, and they must
  // see it then.
  for (WorldBlockMapPointLight& b : blocks_) b.SetDebugParent(&debugNode_);
}

WorldMapPointLightManImp::~WorldMapPointLightManImp() {
  // Blocks go before the page, because their menu items hang under the page's node and are removed
  // through pointers the instances keep.
  ReleaseAllBlocks();
  RemoveDebugPage();
}

bool WorldMapPointLightManImp::Create(WorldInfo* world) { return CreateFeatureSingleton(g_lightMan, world); }
void WorldMapPointLightManImp::Destroy() { DestroyFeatureSingleton(g_lightMan); }
WorldMapPointLightManImp* WorldMapPointLightManImp::GetInstance() { return g_lightMan; }

void WorldMapPointLightManImp::Update() {
  // Both counters are rebuilt on each call, so a block that was released drops out of them by
  // itself.
  maxNum_ = visibleNum_ = 0;
  for (tl_int32 a = 0; a < areaCount_; ++a) {
    for (tl_int32 b = 0; b < areas_[a].GetBlockCount(); ++b) {
      WorldBlockMapPointLight* block = areas_[a].GetBlockPart(b);
      maxNum_ += block->GetInsCount();
      for (tl_int32 i = 0; i < block->GetInsCount(); ++i) {
        MapPointLightIns& ins = *block->GetIns(i);
        block->UpdateIns(ins);
        // Counted by the lit bit, so an instance that wanted a light and got none still counts as
        // visible.
        if (ins.flags & MapPointLightIns::kLit) ++visibleNum_;
      }
    }
  }
  if (debugDraw_) DrawDebugRegions();
}

void WorldMapPointLightManImp::DrawDebugRegions() {
  EzDraw* ez = GetWorldDebugEzDraw();
  if (!ez) return;
  SetFeatureDebugDrawState(ez);
  for (tl_int32 a = 0; a < areaCount_; ++a) {
    for (tl_int32 b = 0; b < areas_[a].GetBlockCount(); ++b) {
      WorldBlockMapPointLight* block = areas_[a].GetBlockPart(b);
      const MsbView* layout = block->GetBlockInfo() ? block->GetBlockInfo()->GetLayout() : nullptr;
      for (tl_int32 i = 0; i < block->GetInsCount(); ++i) {
        const MapPointLightIns& ins = *block->GetIns(i);
        DrawGroupMask both;
        DrawGroupMask::And(&both, block->DispGroups(), ins.drawGroups);
        // The enable bit plays no part here: a disabled light in view still has its region drawn.
        if (!DrawGroupMask::IsNonZero(both) || (ins.flags & MapPointLightIns::kDebugDisplay) == 0) continue;
        DrawEventRegion(layout, WorldBlockMapPointLight::kEventKind, i, ez);
      }
    }
  }
}

// False means the handle names no instance. Enabling one that is already enabled changes nothing.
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

void WorldMapPointLightManImp::BuildDebugPage(DbgMenuItemNode* parent) {
  // A page that exists is kept, so a repeated call adds no second one.
  if (debugNode_ || !parent) return;
  debugNode_ = DbgMenuAddOwned(parent, new DbgMenuStaticLabelNode(u"WORLD MAP_POINT_LIGHT MAN"));
  if (!debugNode_) return;
  DbgMenuAddOwned(debugNode_, new DbgMenuEzCbItem<WorldMapPointLightManImp>(this, nullptr, &WorldMapPointLightManImp::DebugCountsDraw, 0));
  DbgMenuAddOwned(debugNode_, NewDbgMenuTweaker_Bool<3>(u"【%s】<デバッグ表示するか", &debugDraw_, 1));
}

void WorldMapPointLightManImp::DebugCountsDraw(WorldMapPointLightManImp* man, DbgMenuDraw& draw, tl_int32) {
  draw.PrintLineF(u"%04d/%04d<VisibleNum/MaxNum", man->visibleNum_, man->maxNum_);
}

void WorldMapPointLightManImp::RemoveDebugPage() {
  if (!debugNode_) return;
  DbgMenuItem* node = debugNode_;
  // The field is cleared before the delete because the blocks read it through their parent pointer
  // and must not find a node that is going away.
  debugNode_ = nullptr;
  DbgMenuDeleteEntry(node);
}

void WorldBlockMapPointLight::MakeDebugItem(MapPointLightIns& ins, tl_int32 index) {
  // Without a page the instance keeps the null item InitIns gave it, which RemoveDebugItem
  // accepts.
  if (DbgMenuItemNode* parent = debugParent_ ? *debugParent_ : nullptr) {
    ins.debugItem = DbgMenuAddOwned(parent, new DbgMenuEzCbItem<WorldBlockMapPointLight>(this, &WorldBlockMapPointLight::DebugItemUpdate,
                                                                         &WorldBlockMapPointLight::DebugItemDraw, index));
  }
}

void WorldBlockMapPointLight::RemoveDebugItem(MapPointLightIns& ins) {
  if (!ins.debugItem) return;
  DbgMenuItem* item = ins.debugItem;
  ins.debugItem = nullptr;
  DbgMenuDeleteEntry(item);
}

}  // namespace NS_ZARN
