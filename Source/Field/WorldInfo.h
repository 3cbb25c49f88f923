// The world tables: the areas and blocks of the field that play entered, each block
// with its running index 0..26 (ascending map id over the whole field), which every
// world manager uses as the slot of its per-block part. The tables are built once per
// field entry (WorldRes::Build...) and keep their shape until the next build; what
// changes while playing is what the records point at (the active layout and files of a
// block, its scene entities) and the lock flags.
//
// WorldInfoOwner : WorldRes : WorldInfo is one object: the tables here, the residency
// (WorldRes.h) over them. AreaInfo lists the layouts of one area.
//
// Main thread only.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "ClassLibrary/Core/Util/TLNonCopyable.h"
#include "Source/Draw/DrawHelpers.h"
#include "Source/Map/MapName.h"

namespace NS_ZARN {

class FileCap;
class LoadlistFileCap;
class MsbView;
class WorldInfo;
class WorldAreaInfo;
class ZarnEntityFactory;
class DbgMenuItemNode;
struct DbgMenuCbRecord;

constexpr tl_int32 kWorldMaxAreas = 9;
constexpr tl_int32 kWorldMaxBlocks = 27;

// The empty and the full 128-bit group mask.
extern const DrawGroupMask kGroupMaskEmpty;
extern const DrawGroupMask kGroupMaskFull;
inline void GroupMaskOr(DrawGroupMask& into, const DrawGroupMask& m) {
  for (int w = 0; w < 4; ++w) into.words[w] |= m.words[w];
}

class WorldBlockInfo : public TLUT::TLNonCopyable {
 public:
  WorldBlockInfo() {}

  tl_uint32 GetMapId() const { return mapId_; }
  tl_int32 GetAreaNo() const { return static_cast<tl_int32>(mapId_ >> 24); }
  tl_int32 GetBlockNo() const { return static_cast<tl_int32>((mapId_ >> 16) & 0xFF); }
  WorldInfo* GetWorld() const { return world_; }
  WorldAreaInfo* GetArea() const { return area_; }
  tl_int32 GetWorldBlockIndex() const { return worldBlockIndex_; }
  tl_int32 GetAreaBlockIndex() const { return areaBlockIndex_; }

  // The files of an active block (null while it is not active).
  const MsbView* GetLayout() const { return layout_; }
  FileCap* GetMcg() const { return mcg_; }
  FileCap* GetMcp() const { return mcp_; }
  FileCap* GetNvmbnd() const { return nvmbnd_; }
  FileCap* GetBreakobj() const { return breakobj_; }
  void SetActiveFiles(const MsbView* layout, FileCap* mcg, FileCap* mcp, FileCap* nvmbnd, FileCap* breakobj) {
    layout_ = layout;
    mcg_ = mcg;
    mcp_ = mcp;
    nvmbnd_ = nvmbnd;
    breakobj_ = breakobj;
  }
  void ClearActiveFiles() { SetActiveFiles(nullptr, nullptr, nullptr, nullptr, nullptr); }

  tl_uint32 GetSceneEntity() const { return sceneEntity_; }
  tl_uint32 GetFxSceneEntity() const { return fxSceneEntity_; }
  bool IsLocked() const { return lock_ != 0; }
  void SetLocked(bool on) { lock_ = on ? 1 : 0; }

  // out = the active layout's placement applied to (x, y, z, w) (the placement kept as
  // four columns of four floats, translation in the last); out = in without a layout.
  void TransformVector(const tl_float32 in[4], tl_float32 out[4]) const;
  // The same with w = 1.
  static void TransformPoint(tl_float32 out[3], const tl_float32 point[3], const WorldBlockInfo& block);

 private:
  friend class WorldInfo;
  friend class WorldRes;
  void Init(tl_uint32 mapId, WorldInfo* world, WorldAreaInfo* area, tl_int32 worldIndex, tl_int32 areaIndex);

  tl_uint32 mapId_ = kNoMapId;
  WorldInfo* world_ = nullptr;
  WorldAreaInfo* area_ = nullptr;
  tl_int32 worldBlockIndex_ = -1;
  tl_int32 areaBlockIndex_ = -1;
  const MsbView* layout_ = nullptr;
  FileCap* mcg_ = nullptr;
  FileCap* mcp_ = nullptr;
  FileCap* nvmbnd_ = nullptr;
  FileCap* breakobj_ = nullptr;
  tl_uint32 sceneEntity_ = 0;
  tl_uint32 fxSceneEntity_ = 0;
  tl_uint8 lock_ = 0;
  DbgMenuItemNode* debugNode_ = nullptr;
  static tl_int32 DebugTitle(WorldBlockInfo* block, DbgMenuCbRecord& record, tl_int32 param);
};

class WorldAreaInfo : public TLUT::TLNonCopyable {
 public:
  WorldAreaInfo() {}

  tl_uint32 GetAreaMapId() const { return areaMapId_; }
  tl_int32 GetAreaNo() const { return static_cast<tl_int32>(areaMapId_ >> 24); }
  WorldInfo* GetWorld() const { return world_; }
  tl_int32 GetWorldAreaIndex() const { return worldAreaIndex_; }
  tl_int32 GetWorldBlockIndexTop() const { return worldBlockIndexTop_; }
  tl_int32 GetBlockCount() const { return blockCount_; }
  WorldBlockInfo* GetBlock(tl_int32 i) const { return i >= 0 && i < blockCount_ ? firstBlock_ + i : nullptr; }
  bool IsLocked() const { return lock_ != 0; }
  void SetLocked(bool on) { lock_ = on ? 1 : 0; }

  WorldBlockInfo* FindBlockByAreaBlockNo(tl_int32 areaNo, tl_int32 blockNo) const;
  WorldBlockInfo* FindBlockByMapId(tl_uint32 mapId) const;

 private:
  friend class WorldInfo;
  friend class WorldRes;
  void Init(tl_uint32 areaMapId, WorldInfo* world, tl_int32 index, tl_int32 top, tl_int32 count, WorldBlockInfo* first);

  tl_uint32 areaMapId_ = kNoMapId;
  WorldInfo* world_ = nullptr;
  tl_int32 worldAreaIndex_ = -1;
  tl_int32 worldBlockIndexTop_ = -1;
  tl_int32 blockCount_ = 0;
  WorldBlockInfo* firstBlock_ = nullptr;
  tl_uint8 lock_ = 0;
  DbgMenuItemNode* debugNode_ = nullptr;
  static tl_int32 DebugTitle(WorldAreaInfo* area, DbgMenuCbRecord& record, tl_int32 param);
};

class WorldInfo : public TLUT::TLNonCopyable {
 public:
  WorldInfo() {}

  tl_int32 GetAreaCount() const { return areaCount_; }
  tl_int32 GetBlockCount() const { return blockCount_; }
  WorldAreaInfo* GetAreaInfo(tl_int32 i) { return i >= 0 && i < areaCount_ ? &areas_[i] : nullptr; }
  const WorldAreaInfo* GetAreaInfo(tl_int32 i) const { return i >= 0 && i < areaCount_ ? &areas_[i] : nullptr; }
  WorldBlockInfo* GetBlockInfo(tl_int32 i) { return i >= 0 && i < blockCount_ ? &blocks_[i] : nullptr; }
  const WorldBlockInfo* GetBlockInfo(tl_int32 i) const { return i >= 0 && i < blockCount_ ? &blocks_[i] : nullptr; }
  bool IsSceneLocked() const { return sceneLock_ != 0; }

  // Lookups: -1 when not found.
  tl_int32 FindBlockIndex(tl_int32 areaNo, tl_int32 blockNo) const;
  tl_int32 FindBlockIndexByMapId(tl_uint32 mapId) const;
  tl_int32 FindBlockIndexOfLayout(const MsbView* layout) const;
  tl_int32 FindAreaIndex(tl_uint32 mapId) const;
  tl_int32 FindAreaIndexByAreaNo(tl_int32 areaNo) const;

  // Block scene entities through the game's entity factory (none is made without one),
  // and the effects block scene entities through the world's hooks.
  void SetEntityFactory(ZarnEntityFactory* factory) { factory_ = factory; }
  ZarnEntityFactory* GetEntityFactory() const { return factory_; }
  void CreateBlockSceneEntities();
  void ReleaseBlockSceneEntities();
  void LockScene();
  void UnlockScene();

 protected:
  // The effects side of the scene entities; WorldRes routes them to its hooks.
  virtual tl_uint32 CreateFxBlockScene(WorldBlockInfo& block) {
    (void)block;
    return 0;
  }
  virtual void ReleaseFxBlockScene(WorldBlockInfo& block) { (void)block; }
  virtual void FlushFxCollector() {}

  tl_int32 areaCount_ = 0;
  WorldAreaInfo areas_[kWorldMaxAreas];
  tl_int32 blockCount_ = 0;
  WorldBlockInfo blocks_[kWorldMaxBlocks];
  tl_uint8 sceneLock_ = 0;
  DbgMenuItemNode* debugNode_ = nullptr;
  ZarnEntityFactory* factory_ = nullptr;
  static tl_int32 DebugTitle(WorldInfo* world, DbgMenuCbRecord& record, tl_int32 param);
};

// The layouts listed for one area (at most 8).
class AreaInfo : public TLUT::TLNonCopyable {
 public:
  enum : tl_int32 { kMaxMaps = 8, kLoadlistMsbKind = 8 };

  explicit AreaInfo(tl_uint32 areaMapId = kNoMapId) : areaMapId_(areaMapId) {}

  tl_uint32 GetAreaMapId() const { return areaMapId_; }
  tl_int32 GetCount() const { return count_; }
  const MsbView* GetMap(tl_int32 slot) const { return slot >= 0 && slot < kMaxMaps ? maps_[slot] : nullptr; }

  // The layout's slot: -1 for a layout of another area or with all 8 slots taken; the
  // slot it already holds when listed.
  tl_int32 AddMap(const MsbView* layout);
  // AddMap for the layout of every entry of the map-layout kind; how many were taken.
  tl_int32 CollectMaps(const LoadlistFileCap& list);
  // -1 for an empty slot or one outside 0 .. count - 1.
  tl_uint32 GetMapId(tl_int32 slot) const;

 private:
  tl_uint32 areaMapId_;
  tl_int32 count_ = 0;
  const MsbView* maps_[kMaxMaps] = {};
  tl_int32 reserved_ = 0;
};

class AreaInfoOwner : public AreaInfo {
 public:
  explicit AreaInfoOwner(tl_uint32 areaMapId = kNoMapId) : AreaInfo(areaMapId) {}
  ~AreaInfoOwner() override {}
};

// The packed map id a block entry holds in its second word.
inline tl_uint32 CopySecondWord(const WorldBlockInfo& block) { return block.GetMapId(); }

}  // namespace NS_ZARN
