/*
 * Keeps the effects placed by a block's map-layout events alive only while they are needed. One
 * instance stands for one layout event, and its flags and backend handle are the state the rest
 * works on. Update walks areas, blocks and instances and lets UpdateIns compare each instance's
 * draw groups with its block's masks, which spawns, deletes, shows or hides the effect. Enabling
 * by handle only sets a flag that the next Update acts on, while disabling deletes the effect at
 * once. Backend calls are skipped when no backend is set.
 */
#include "Source/Field/WorldSfxMan.h"

#include "ClassLibrary/Core/System/TLTrace.h"
#include "Math/Matrix.h"
#include "Math/Quaternion.h"
#include "Source/DbgMenu/DbgMenuDraw.h"
#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/Field/WorldObjUtil.h"

namespace NS_ZARN {

namespace {
WorldSfxManImp* g_sfxMan = nullptr;
}

// The index is both the instance's place in the block and the event's place among the layout's
// events of kEventKind. The handle carries it, so Spawn can find the event again later.
void WorldBlockSfx::InitIns(SfxIns& ins, const MsbView& layout, MsbEntry event, tl_int32 index) {
  ins.drawGroups = kGroupMaskFull;
  ins.handle = MakeFeatureHandle(GetBlockSlot(), index);
  // Clears the area slot and the state bits 5 and 6, then sets bit 7, which the debug line prints
  // as enabled, so an instance starts enabled but not spawned. Zero flags with area slot 3 become
  // 0x183.
  ins.flags = (ins.flags & ~0x7Fu) | (static_cast<tl_uint32>(GetAreaSlot()) & SfxIns::kAreaMask) | 0x180u;
  ins.effect = 0;
  ins.debugItem = nullptr;
  ins.drawGroups = GetEventDrawGroups(layout, ReadMapEventCommon(layout, event), "WorldSfxManImp");
  // debugParent_ is the address of the manager's node pointer, not the node, so it is null-valued
  // until BuildDebugPage has run; instances set up before that get no debug item.
  if (DbgMenuItemNode* parent = debugParent_ ? *debugParent_ : nullptr) {
    ins.debugItem = DbgMenuAddOwned(parent, new DbgMenuEzCbItem<WorldBlockSfx>(this, &WorldBlockSfx::DebugItemUpdate,
                                                                               &WorldBlockSfx::DebugItemDraw, index));
  }
}

void WorldBlockSfx::DebugItemUpdate(WorldBlockSfx* block, const DbgMenuInput& input, tl_int32 index) {
  SfxIns* ins = block->GetIns(index);
  if (ins && (input.flags & 0x1000)) ins->flags ^= SfxIns::kDebugMark;
}

void WorldBlockSfx::DebugItemDraw(WorldBlockSfx* block, DbgMenuDraw& draw, tl_int32 index) {
  const SfxIns* ins = block->GetIns(index);
  const MsbView* layout = block->block_ ? block->block_->GetLayout() : nullptr;
  if (!ins || !layout) return;
  const MsbEntry event = layout->GetEventByIndex(kEventKind, index);
  const char* name = layout->GetEntryName(event);
  tl_wchar wide[128] = {};
  tl_size length = 0;
  while (name[length]) ++length;
  // Decodes at most 127 characters into the 128-element buffer, which leaves room for the
  // terminator written below. An empty name skips the decoder and prints as empty.
  const tl_size n = length ? TLTextDecode(kTLTextEncodingNative, wide, 127, name, &length) : 0;
  wide[n < 127 ? n : 127] = 0;
  const tl_wchar mark[2] = {static_cast<tl_wchar>(ins->flags & SfxIns::kDebugMark ? 0x2605 : 0x2606), 0};
  draw.PrintLineF(u"%sA%02dB%d(%d)《%s》(%d):準備%d 表示%d 有効%d", mark, block->block_->GetAreaNo(),
                  block->block_->GetBlockNo(), index, wide, ReadMapEventValue(*layout, event, 0),
                  static_cast<tl_int32>((ins->flags >> 5) & 1), static_cast<tl_int32>((ins->flags >> 6) & 1),
                  static_cast<tl_int32>((ins->flags >> 7) & 1));
}

void WorldBlockSfx::ReleaseIns(SfxIns& ins) {
  if (ins.debugItem) {
    DbgMenuItem* item = ins.debugItem;
    ins.debugItem = nullptr;
    DbgMenuDeleteEntry(item);
  }
  if (WorldSfxBackend* fx = GetWorldSfxBackend()) {
    if (ins.effect) fx->DeleteInstanceTree(ins.effect);
  }
  ins.effect = 0;
}

void WorldBlockSfx::Spawn(SfxIns& ins) {
  if (ins.flags & SfxIns::kReady) return;
  // Marked first: a spawn that fails is not retried until the instance has been out of
  // view or disabled once.
  ins.flags |= SfxIns::kReady;
  const MsbView* layout = block_ ? block_->GetLayout() : nullptr;
  if (!layout) return;
  const MsbEntry event = layout->GetEventByIndex(kEventKind, FeatureHandleIndex(ins.handle));
  const MapEventCommon common = ReadMapEventCommon(*layout, event);
  // An event without a point has no placement, so the instance stays marked ready with effect 0.
  if (common.pointIndex < 0) return;
  MapPointParam point;
  if (!ReadMapPoint(GetMapPoint(layout, common.pointIndex), &point)) {
    TLTrace("WorldSfxManImp: effect event names point %d outside the layout's %d points", common.pointIndex,
            GetMapPointCount(layout));
    return;
  }

  const tl_int32 area = static_cast<tl_int32>(ins.flags & SfxIns::kAreaMask);
  // The ids stay -1 when the event names no part. Otherwise the part's entity bytes 4, 5 and 6
  // give the light, fog and scatter ids, each combined with the area slot kept in the flags.
  tl_int32 ids[3] = {-1, -1, -1};
  if (common.partIndex >= 0) {
    for (tl_int32 k = 0; k < 3; ++k) ids[k] = MakeDrawParamId(area, ReadMapPartEntityByte(*layout, common.partIndex, 4 + k));
  }
  WorldSfxPlacement placement;
  Mtx44 m;
  const Point3 t = {point.position[0], point.position[1], point.position[2]};
  const Point3 e = {point.rotation[0], point.rotation[1], point.rotation[2]};
  Mtx44FromTranslationEuler(&m, &t, &e);
  PosRot posRot;
  PosRotFromMatrix(&posRot, m);
  for (int i = 0; i < 3; ++i) placement.position[i] = posRot.position.Lane(i);
  placement.rotation = posRot.rotation;

  WorldSfxBackend* fx = GetWorldSfxBackend();
  if (!fx) return;
  ins.effect = fx->CreateEffect(ReadMapEventValue(*layout, event, 0), placement, block_);
  WorldSfxDrawParams params;
  params.drawGroups = ins.drawGroups;
  params.lightId = static_cast<tl_int16>(ids[0]);
  params.fogId = static_cast<tl_int16>(ids[1]);
  params.scatId = static_cast<tl_int16>(ids[2]);
  if (ins.effect) fx->SetParams(ins.effect, params, 2);
}

// Two masks of the block decide two things: drawGroups_ whether the effect exists, dispGroups_
// whether an existing one is visible. With instance groups 0x2, a drawGroups_ of 0x3 and a
// dispGroups_ of 0x1, the effect is spawned but not shown.
void WorldBlockSfx::UpdateIns(SfxIns& ins) {
  DrawGroupMask both;
  DrawGroupMask::And(&both, drawGroups_, ins.drawGroups);
  const bool want = (ins.flags & SfxIns::kEnabled) && DrawGroupMask::IsNonZero(both);
  const bool ready = (ins.flags & SfxIns::kReady) != 0;
  // Acts only on a change, so a steady instance costs no backend call here. After Spawn control
  // falls through, so visibility is settled in the same frame.
  if (want != ready) {
    if (!want) {
      if (WorldSfxBackend* fx = GetWorldSfxBackend()) {
        if (ins.effect) fx->DeleteInstanceTree(ins.effect);
      }
      ins.effect = 0;
      ins.flags &= ~SfxIns::kReady;
      return;
    }
    Spawn(ins);
  }
  if (!want) return;
  DrawGroupMask shownMask;
  DrawGroupMask::And(&shownMask, dispGroups_, ins.drawGroups);
  const bool shown = DrawGroupMask::IsNonZero(shownMask);
  if (shown != ((ins.flags & SfxIns::kShown) != 0)) {
    if (WorldSfxBackend* fx = GetWorldSfxBackend()) {
      if (ins.effect) fx->SetVisible(ins.effect, shown);
    }
    ins.flags = shown ? (ins.flags | SfxIns::kShown) : (ins.flags & ~SfxIns::kShown);
  }
}

WorldSfxManImp::WorldSfxManImp(WorldInfo* world) : WorldInsFeatureMan(world) {
  for (WorldBlockSfx& b : blocks_) b.SetDebugParent(&debugNode_);
}

// The blocks are released before the debug node, because the instances' debug items hang under
// that node and ReleaseIns deletes them one by one.
WorldSfxManImp::~WorldSfxManImp() {
  if (WorldSfxBackend* fx = GetWorldSfxBackend()) fx->DeleteAll();
  ReleaseAllBlocks();
  if (debugNode_) {
    DbgMenuItem* node = debugNode_;
    debugNode_ = nullptr;
    DbgMenuDeleteEntry(node);
  }
}

void WorldSfxManImp::BuildDebugPage(DbgMenuItemNode* parent) {
  // Builds the page once; a second call or a null parent does nothing.
  if (debugNode_ || !parent) return;
  debugNode_ = DbgMenuAddOwned(parent, new DbgMenuStaticLabelNode(u"WORLD SFX MAN"));
  if (debugNode_) {
    DbgMenuAddOwned(debugNode_, new DbgMenuEzCbItem<WorldSfxManImp>(this, nullptr, &WorldSfxManImp::DebugCountsDraw, 0));
  }
}

void WorldSfxManImp::DebugCountsDraw(WorldSfxManImp* man, DbgMenuDraw& draw, tl_int32) {
  draw.PrintLineF(u"%04d/%04d/%04d<VisibleNum/ReadyNum/MaxNum", man->visibleNum_, man->readyNum_, man->maxNum_);
}

bool WorldSfxManImp::Create(WorldInfo* world) { return CreateFeatureSingleton(g_sfxMan, world); }
void WorldSfxManImp::Destroy() { DestroyFeatureSingleton(g_sfxMan); }
WorldSfxManImp* WorldSfxManImp::GetInstance() { return g_sfxMan; }

void WorldSfxManImp::Update() {
  maxNum_ = readyNum_ = visibleNum_ = 0;
  for (tl_int32 a = 0; a < areaCount_; ++a) {
    for (tl_int32 b = 0; b < areas_[a].GetBlockCount(); ++b) {
      WorldBlockSfx* block = areas_[a].GetBlockPart(b);
      maxNum_ += block->GetInsCount();
      for (tl_int32 i = 0; i < block->GetInsCount(); ++i) {
        SfxIns& ins = *block->GetIns(i);
        block->UpdateIns(ins);
        // Counted after UpdateIns, so the numbers describe this frame. Ready includes instances
        // whose spawn produced no effect, and visible is a subset of ready.
        if (ins.flags & SfxIns::kReady) {
          ++readyNum_;
          if (ins.flags & SfxIns::kShown) ++visibleNum_;
        }
      }
    }
  }
}

bool WorldSfxManImp::EnableByHandle(tl_int32 handle) {
  SfxIns* ins = GetInsByHandle(handle);
  if (!ins) return false;
  ins->flags |= SfxIns::kEnabled;
  return true;
}

// Returns false only when the handle finds no instance; one that is already disabled still gives
// true.
bool WorldSfxManImp::DisableByHandle(tl_int32 handle, bool keepSuccessor) {
  SfxIns* ins = GetInsByHandle(handle);
  if (!ins) return false;
  ins->flags &= ~SfxIns::kEnabled;
  if (ins->flags & SfxIns::kReady) {
    if (WorldSfxBackend* fx = GetWorldSfxBackend()) {
      if (ins->effect) {
        if (keepSuccessor) {
          fx->DeleteInstance(ins->effect);
        } else {
          fx->DeleteInstanceTree(ins->effect);
        }
      }
    }
    // Cleared here so that the next UpdateIns finds neither want nor ready and leaves the instance
    // alone. Were it still set, UpdateIns would call DeleteInstanceTree and undo the choice of
    // keepSuccessor.
    ins->flags &= ~SfxIns::kReady;
  }
  return true;
}

}  // namespace NS_ZARN
