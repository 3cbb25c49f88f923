/*
 * Turns the effect events of map layouts into backend effects and keeps each in step with its
 * block's group masks. InitIns only records state; the manager's Update then walks the areas,
 * blocks and instances, and UpdateIns decides whether an instance is spawned, deleted, shown or
 * hidden. The flags word of an instance carries that state from one update to the next. Enabling
 * by handle waits for the next Update, while disabling deletes the effect at once.
 */
#include "Source/Game/Field/WorldSfxMan.h"

#include "ClassLibrary/Core/System/TLTrace.h"
#include "Math/Matrix.h"
#include "Math/Quaternion.h"

namespace NS_ZARN {

namespace {
WorldSfxManImp* g_sfxMan = nullptr;
}

void WorldBlockSfx::InitIns(SfxIns& ins, const MsbView& layout, MsbEntry event, tl_int32 index) {
  ins.drawGroups = kGroupMaskFull;
  ins.handle = MakeFeatureHandle(GetBlockSlot(), index);
  // The low seven bits are cleared before the area slot goes in, because a reused instance would
  // otherwise mix two slots: an old 5 or'ed with slot 2 would leave 7. Spawn takes the slot back
  // out to build its draw parameter ids.
  ins.flags = (ins.flags & ~0x7Fu) | (static_cast<tl_uint32>(GetAreaSlot()) & SfxIns::kAreaMask) | 0x180u;
  ins.effect = 0;
  ins.debugItem = nullptr;
  ins.drawGroups = GetEventDrawGroups(layout, ReadMapEventCommon(layout, event), "WorldSfxManImp");
}

void WorldBlockSfx::ReleaseIns(SfxIns& ins) {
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
  // The event is looked up again through the index that InitIns packed into the handle, so the
  // instance need not keep the event itself.
  const MsbEntry event = layout->GetEventByIndex(kEventKind, FeatureHandleIndex(ins.handle));
  const MapEventCommon common = ReadMapEventCommon(*layout, event);
  if (common.pointIndex < 0) return;
  MapPointParam point;
  if (!ReadMapPoint(GetMapPoint(layout, common.pointIndex), &point)) {
    TLTrace("WorldSfxManImp: effect event names point %d outside the layout's %d points", common.pointIndex,
            GetMapPointCount(layout));
    return;
  }

  const tl_int32 area = static_cast<tl_int32>(ins.flags & SfxIns::kAreaMask);
  tl_int32 ids[3] = {-1, -1, -1};
  // Without a part the three ids stay -1; with one, its entity bytes 4, 5 and 6 are each combined
  // with the area.
  if (common.partIndex >= 0) {
    for (tl_int32 k = 0; k < 3; ++k) ids[k] = MakeDrawParamId(area, ReadMapPartEntityByte(*layout, common.partIndex, 4 + k));
  }
  WorldSfxPlacement placement;
  Mtx44 m;
  const Point3 t = {point.position[0], point.position[1], point.position[2]};
  const Point3 e = {point.rotation[0], point.rotation[1], point.rotation[2]};
  Mtx44FromTranslationEuler(&m, &t, &e);
  for (int i = 0; i < 3; ++i) placement.position[i] = m.m[3][i];
  QuatFromMtx44(&placement.rotation, &m);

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

// The block's draw groups decide whether the effect exists and its display groups whether it is
// visible. An instance in group 3 of a block with group 3 set in drawGroups_ but not in
// dispGroups_ is therefore meant to exist hidden.
void WorldBlockSfx::UpdateIns(SfxIns& ins) {
  DrawGroupMask both;
  DrawGroupMask::And(&both, drawGroups_, ins.drawGroups);
  const bool want = (ins.flags & SfxIns::kEnabled) && DrawGroupMask::IsNonZero(both);
  const bool ready = (ins.flags & SfxIns::kReady) != 0;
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

WorldSfxManImp::~WorldSfxManImp() {
  if (WorldSfxBackend* fx = GetWorldSfxBackend()) fx->DeleteAll();
  ReleaseAllBlocks();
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
        // Counted after UpdateIns, so this frame's changes are included. An instance whose spawn
        // failed also counts as ready, since kReady marks the attempt and not a live effect.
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

// keepSuccessor deletes the one instance instead of its tree. kReady is cleared here so that the
// next UpdateIns sees nothing left to remove; with the flag still set it would delete the whole
// tree and undo that choice.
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
    ins->flags &= ~SfxIns::kReady;
  }
  return true;
}

}  // namespace NS_ZARN
