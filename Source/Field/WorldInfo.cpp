/*
 * Fills and searches the area and block tables, places points by a block's active layout, and
 * creates and releases the blocks' scene entities. Lookups narrow by area number, the top byte of
 * a map id, before they compare blocks, and hand back world-wide indices. Scene entity handles
 * live in the block records, so creation and release both walk the same table. AreaInfo separately
 * gathers the distinct layouts of one area into fixed slots.
 */
#include "Source/Field/WorldInfo.h"

#include "ApplicationLibrary/ViviDizorera/HGCommandStream.h"
#include "ApplicationLibrary/ViviDizorera/HGSystem.h"
#include "Source/Draw/ZarnEntityFactory.h"
#include "Source/ResFileKind/FileKindCaps.h"
#include "Source/ResFileKind/LoadlistFileCaps.h"
#include "Source/Res/Map/MsbResCap.h"

namespace NS_ZARN {

const DrawGroupMask kGroupMaskEmpty = {{0u, 0u, 0u, 0u}};
const DrawGroupMask kGroupMaskFull = {{0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu}};

// ---- WorldBlockInfo

void WorldBlockInfo::Init(tl_uint32 mapId, WorldInfo* world, WorldAreaInfo* area, tl_int32 worldIndex,
                          tl_int32 areaIndex) {
  mapId_ = mapId;
  world_ = world;
  area_ = area;
  worldBlockIndex_ = worldIndex;
  areaBlockIndex_ = areaIndex;
  ClearActiveFiles();
  // The handles are forgotten here, not released, so ReleaseBlockSceneEntities has to run before a
  // record that holds some is set up again.
  sceneEntity_ = 0;
  fxSceneEntity_ = 0;
  lock_ = 0;
}

void WorldBlockInfo::TransformVector(const tl_float32 in[4], tl_float32 out[4]) const {
  if (!layout_) {
    for (int i = 0; i < 4; ++i) out[i] = in[i];
    return;
  }
  const tl_float32* m = layout_->GetMapOffset();
  tl_float32 r[4];
  // Summing into r first lets in and out be the same array. With no rotation and a translation of
  // (10, 0, 0), the input (1, 2, 3, 1) becomes (11, 2, 3, 1); with w = 0 the translation drops
  // out.
  for (int i = 0; i < 4; ++i) r[i] = m[i] * in[0] + m[4 + i] * in[1] + m[8 + i] * in[2] + m[12 + i] * in[3];
  for (int i = 0; i < 4; ++i) out[i] = r[i];
}

void WorldBlockInfo::TransformPoint(tl_float32 out[3], const tl_float32 point[3], const WorldBlockInfo& block) {
  const tl_float32 in[4] = {point[0], point[1], point[2], 1.0f};
  tl_float32 r[4];
  block.TransformVector(in, r);
  for (int i = 0; i < 3; ++i) out[i] = r[i];
}

// ---- WorldAreaInfo

void WorldAreaInfo::Init(tl_uint32 areaMapId, WorldInfo* world, tl_int32 index, tl_int32 top, tl_int32 count,
                         WorldBlockInfo* first) {
  areaMapId_ = areaMapId;
  world_ = world;
  worldAreaIndex_ = index;
  worldBlockIndexTop_ = top;
  blockCount_ = count;
  firstBlock_ = first;
  lock_ = 0;
}

WorldBlockInfo* WorldAreaInfo::FindBlockByAreaBlockNo(tl_int32 areaNo, tl_int32 blockNo) const {
  for (tl_int32 i = 0; i < blockCount_; ++i) {
    WorldBlockInfo* b = firstBlock_ + i;
    // The low 16 bits of the map id are not compared, so the first block with this pair wins;
    // FindBlockByMapId needs all 32 bits to match.
    if (b->GetAreaNo() == areaNo && b->GetBlockNo() == blockNo) return b;
  }
  return nullptr;
}

WorldBlockInfo* WorldAreaInfo::FindBlockByMapId(tl_uint32 mapId) const {
  for (tl_int32 i = 0; i < blockCount_; ++i) {
    if (firstBlock_[i].GetMapId() == mapId) return firstBlock_ + i;
  }
  return nullptr;
}

// ---- WorldInfo

tl_int32 WorldInfo::FindBlockIndex(tl_int32 areaNo, tl_int32 blockNo) const {
  for (tl_int32 a = 0; a < areaCount_; ++a) {
    if (areas_[a].GetAreaNo() != areaNo) continue;
    const WorldBlockInfo* b = areas_[a].FindBlockByAreaBlockNo(areaNo, blockNo);
    // The first area with this number decides the result; later areas are not tried.
    return b ? b->GetWorldBlockIndex() : -1;
  }
  return -1;
}

tl_int32 WorldInfo::FindBlockIndexByMapId(tl_uint32 mapId) const {
  for (tl_int32 a = 0; a < areaCount_; ++a) {
    if (static_cast<tl_uint32>(areas_[a].GetAreaNo()) != mapId >> 24) continue;
    if (const WorldBlockInfo* b = areas_[a].FindBlockByMapId(mapId)) return b->GetWorldBlockIndex();
  }
  return -1;
}

tl_int32 WorldInfo::FindBlockIndexOfLayout(const MsbView* layout) const {
  return layout ? FindBlockIndexByMapId(layout->GetMapId()) : -1;
}

tl_int32 WorldInfo::FindAreaIndex(tl_uint32 mapId) const {
  // For example, 0x0A010000 gives area number 10.
  return FindAreaIndexByAreaNo(static_cast<tl_int32>(mapId >> 24));
}

tl_int32 WorldInfo::FindAreaIndexByAreaNo(tl_int32 areaNo) const {
  for (tl_int32 a = 0; a < areaCount_; ++a) {
    if (areas_[a].GetAreaNo() == areaNo) return a;
  }
  return -1;
}

void WorldInfo::CreateBlockSceneEntities() {
  for (tl_int32 i = 0; i < blockCount_; ++i) {
    WorldBlockInfo& b = blocks_[i];
    if (factory_) b.sceneEntity_ = factory_->CreateBlockScene(b.GetAreaNo(), b.GetBlockNo());
    // Without an override this stores 0, which the release pass skips.
    b.fxSceneEntity_ = CreateFxBlockScene(b);
  }
}

void WorldInfo::ReleaseBlockSceneEntities() {
  for (tl_int32 i = 0; i < blockCount_; ++i) {
    WorldBlockInfo& b = blocks_[i];
    if (b.fxSceneEntity_) ReleaseFxBlockScene(b);
    b.fxSceneEntity_ = 0;
    if (b.sceneEntity_ && factory_ && factory_->GetSystem()) {
      TLHG::HGCommandWriter::ReleaseEntity(factory_->GetSystem()->GetWriter(), b.sceneEntity_);
    }
    // Cleared even when no writer was available, so a second pass finds nothing to release.
    b.sceneEntity_ = 0;
  }
  // Runs once, after every block has given up its effects entity.
  FlushFxCollector();
}

void WorldInfo::LockScene() {
  // Existing handles are overwritten, so each call needs its UnlockScene before the next;
  // sceneLock_ is a flag, not a count.
  CreateBlockSceneEntities();
  sceneLock_ = 1;
}

void WorldInfo::UnlockScene() {
  sceneLock_ = 0;
  ReleaseBlockSceneEntities();
}

// ---- AreaInfo

tl_int32 AreaInfo::AddMap(const MsbView* layout) {
  if (!layout || (layout->GetMapId() >> 24) != (areaMapId_ >> 24)) return -1;
  // Duplicates are looked for before a free slot is taken. Slots fill from 0 and are not emptied
  // here, so count_ is also the next free index.
  for (tl_int32 i = 0; i < kMaxMaps; ++i) {
    if (maps_[i] == layout) return i;
  }
  for (tl_int32 i = 0; i < kMaxMaps; ++i) {
    if (!maps_[i]) {
      maps_[i] = layout;
      ++count_;
      return i;
    }
  }
  return -1;
}

tl_int32 AreaInfo::CollectMaps(const LoadlistFileCap& list) {
  tl_int32 taken = 0;
  for (tl_int32 i = 0; i < list.GetLineCount(); ++i) {
    const LoadlistFileCap::Entry* e = list.GetEntry(i);
    if (!e || e->kind != kLoadlistMsbKind) continue;
    const MsbFileCap* cap = dynamic_cast<const MsbFileCap*>(e->capsule);
    // A layout already listed counts again: two entries for one new layout return 2 but raise
    // count_ by 1. A null capsule or one of another type fails the cast and is passed over.
    if (cap && AddMap(cap->GetResource()) >= 0) ++taken;
  }
  return taken;
}

tl_uint32 AreaInfo::GetMapId(tl_int32 slot) const {
  if (slot < 0 || slot >= count_ || !maps_[slot]) return kNoMapId;
  return maps_[slot]->GetMapId();
}

}  // namespace NS_ZARN
