// The residency of the world's areas and blocks. Each block has a WorldBlockRes: which
// of its files are requested and loaded, whether it is active in the world managers,
// and the five group masks that decide whether it is wanted. Each area has a
// WorldAreaRes: its shared texture packs, effects, sound banks, events and character
// scripts and the area parts of the managers; a block becomes active only while its
// area is. WorldRes steps them once per frame (Update): the forced blocks (warp target,
// the block stood on, the one before), the hold on new loads (common events not running,
// or a resident area or block unwanted within the activation delay), then every area in
// order, each stepping its blocks in order.
//
// Block states: 0 idle, 1 load requested, 2 files requested, 3 loading, 4 loaded,
// 5 release, 6 ready to activate, 7 active, 8 deactivating, 9 deactivated.
// Area states: 0 idle, 1 load requested, 2 loading, 3 loaded, 4 release, 5 ready to
// activate, 6 active, 7 deactivated.
//
// Files go through a WorldFileSource (the file manager by default); every call into the
// other managers goes through the world's hook table (WorldHooks.h). Main thread only.
#pragma once

#include "Source/Field/WorldFiles.h"
#include "Source/Field/WorldHooks.h"
#include "Source/Field/WorldInfo.h"

namespace NS_ZARN {

class WorldRes;
class WorldAreaRes;
class DbgMenuDraw;
class DbgMenuItemNode;
struct DbgMenuCbRecord;

class WorldBlockRes : public TLUT::TLNonCopyable {
 public:
  enum Mask : tl_int32 { kDispGroup, kBRDispGroup, kBRNaviGroup, kBRDispGroupHit, kBRNaviGroupHit, kMaskCount };
  enum : tl_int32 { kTextureRows = 4, kTexturePacks = 5, kFirstCountdown = 2, kMaxAnibnds = 64 };

  WorldBlockRes() {}

  WorldBlockInfo* GetInfo() const { return info_; }
  WorldRes* GetWorld() const { return world_; }
  WorldAreaRes* GetAreaRes() const { return area_; }
  tl_int32 GetState() const { return state_; }
  tl_int32 GetCountdown() const { return countdown_; }
  bool IsWanted() const { return wanted_ != 0; }
  bool IsRequired() const { return required_ != 0; }
  bool IsTarget() const { return target_ != 0; }
  bool IsForced() const { return forced_ != 0; }
  void SetForced(bool on) { forced_ = on ? 1 : 0; }
  bool IsRestricted() const { return restricted_ != 0; }
  void SetRestricted(bool on) { restricted_ = on ? 1 : 0; }
  void RequestForce() { forceRequest_ = 1; }
  bool HasForceRequest() const { return forceRequest_ != 0; }
  void SetKeepRequest(bool on) { keep_ = on ? 1 : 0; }
  bool HasKeepRequest() const { return keep_ != 0; }
  void SetDebugActivation(bool on) { debugActivation_ = on; }
  bool HasDebugActivation() const { return debugActivation_; }
  bool IsCollisionRemounting() const { return collisionRemount_ != 0; }
  bool IsTextureRemounting() const { return textureRemount_ != 0; }

  DrawGroupMask& Mask(tl_int32 which) { return masks_[which]; }
  const DrawGroupMask& Mask(tl_int32 which) const { return masks_[which]; }

  // The block's files (null when not requested).
  FileCap* GetMsbCap() const { return msb_; }
  FileCap* GetMcgCap() const { return mcg_; }
  FileCap* GetMcpCap() const { return mcp_; }
  FileCap* GetNvmbndCap() const { return nvmbnd_; }
  FileCap* GetBreakobjCap() const { return breakobj_; }
  FileCap* GetTalkCap() const { return talk_; }
  FileCap* GetLuaCap() const { return lua_; }
  FileCap* GetHighCollision() const { return hkxHigh_; }
  FileCap* GetLowCollision() const { return hkxLow_; }
  FileCap* GetTexturePack(tl_int32 row, tl_int32 pack) const { return textures_[row][pack]; }
  tl_int32 GetTextureArea(tl_int32 row) const { return textureArea_[row]; }
  tl_int32 GetAnibndCount() const { return anibndCount_; }
  FileCap* GetAnibnd(tl_int32 i) const { return i >= 0 && i < anibndCount_ ? anibnds_[i] : nullptr; }
  // The loaded layout of the map-layout capsule, or null.
  const MsbView* GetLayout() const;

  // Wanted from the requests, the forced flag and the masks; true when the block is
  // resident (state not 0) but not wanted.
  bool Evaluate();
  void Update(tl_float32 dt, bool hold);
  void RemountCollision();
  void ReleaseTextures();

 private:
  friend class WorldRes;
  void Init(WorldAreaRes* area, WorldBlockInfo* info, WorldRes* world);
  // What destruction does: an active block is deactivated at once, then everything held
  // is released.
  void Teardown();

  bool Hook(WorldHook hook, tl_float32 dt = 0.0f);
  FileCap* Request(WorldFileSource::Kind kind, const tl_wchar* path, tl_int32 queue, bool dcx);
  void Drop(FileCap*& capsule);
  bool AreaHasManyBlocks() const;
  bool AreaIsBelow99() const;

  void LoadSequence();
  void SecondStage();
  void RequestTextureRow(tl_int32 row);
  bool IsTextureRowLoaded(tl_int32 row) const;
  bool IsReady(tl_float32 dt);
  void Activate();
  void DeactivatePart1();
  void DeactivatePart2();
  void Release();
  void ReleaseTexturePacks();
  void ReleaseAnibnds();
  // The debug label and its lines (WorldDebug.cpp).
  static tl_int32 DebugTitle(WorldBlockRes* block, DbgMenuCbRecord& record, tl_int32 param);
  static void DebugLine(WorldBlockRes* block, DbgMenuDraw& draw, tl_int32 line);

  // What every frame reads comes first, the requests and remount flags with it; the file
  // tables after.
  WorldBlockInfo* info_ = nullptr;
  WorldRes* world_ = nullptr;
  WorldAreaRes* area_ = nullptr;
  DrawGroupMask masks_[kMaskCount] = {};
  tl_uint8 restricted_ = 0;
  tl_uint8 forceRequest_ = 0;
  tl_uint8 forced_ = 0;
  tl_uint8 wanted_ = 0;
  tl_uint8 required_ = 0;
  tl_uint8 target_ = 0;
  bool debugActivation_ = false;
  tl_uint8 keep_ = 0;
  tl_int32 state_ = 0;
  tl_int32 countdown_ = kFirstCountdown;
  tl_uint8 collisionRemount_ = 0;
  tl_uint8 textureRemount_ = 0;
  FileCap* msb_ = nullptr;
  FileCap* mcg_ = nullptr;
  FileCap* mcp_ = nullptr;
  FileCap* nvmbnd_ = nullptr;
  FileCap* breakobj_ = nullptr;
  FileCap* talk_ = nullptr;
  FileCap* lua_ = nullptr;
  tl_uint8 prepared_ = 0;  // both preparation steps were created
  FileCap* hkxHigh_ = nullptr;
  FileCap* hkxLow_ = nullptr;
  FileCap* textures_[kTextureRows][kTexturePacks] = {};
  tl_int32 textureArea_[kTextureRows] = {-1, -1, -1, -1};
  tl_int32 anibndCount_ = 0;
  FileCap* anibnds_[kMaxAnibnds] = {};
  DbgMenuItemNode* debugNode_ = nullptr;
};

class WorldAreaRes : public TLUT::TLNonCopyable {
 public:
  enum : tl_int32 { kTexturePacks = 5 };

  WorldAreaRes() {}

  WorldAreaInfo* GetInfo() const { return info_; }
  WorldRes* GetWorld() const { return world_; }
  tl_int32 GetBlockCount() const { return blockCount_; }
  WorldBlockRes* GetBlock(tl_int32 i) const { return i >= 0 && i < blockCount_ ? firstBlock_ + i : nullptr; }
  tl_int32 GetState() const { return state_; }
  bool IsWanted() const { return wanted_ != 0; }
  bool IsRequired() const { return required_ != 0; }
  bool IsTarget() const { return target_ != 0; }
  bool IsTextureRemounting() const { return textureRemount_ != 0; }
  void SetDebugActivation(bool on) { debugActivation_ = on; }
  FileCap* GetCommonPack(tl_int32 i) const { return common_[i]; }
  FileCap* GetAreaPack(tl_int32 i) const { return own_[i]; }
  FileCap* GetSinglePack() const { return single_; }
  FileCap* GetChresdbnd() const { return chresd_; }

  bool Evaluate();
  void Update(tl_float32 dt, bool hold);
  void ReleaseTextures();

 private:
  friend class WorldRes;
  void Init(WorldAreaInfo* info, WorldRes* world, tl_int32 blockCount, WorldBlockRes* first);
  void Teardown();

  bool Hook(WorldHook hook);
  void RequestPacks(bool onlyMissing);
  bool ArePacksLoaded() const;
  void Load();
  bool IsReady();
  void Activate();
  void Deactivate();
  void Release();
  static tl_int32 DebugTitle(WorldAreaRes* area, DbgMenuCbRecord& record, tl_int32 param);

  WorldAreaInfo* info_ = nullptr;
  WorldRes* world_ = nullptr;
  tl_int32 blockCount_ = 0;
  WorldBlockRes* firstBlock_ = nullptr;
  tl_uint8 wanted_ = 0;
  tl_uint8 required_ = 0;
  tl_uint8 target_ = 0;
  tl_int32 state_ = 0;
  tl_uint8 textureRemount_ = 0;
  FileCap* common_[kTexturePacks] = {};
  FileCap* own_[kTexturePacks] = {};
  FileCap* single_ = nullptr;
  FileCap* chresd_ = nullptr;
  bool debugActivation_ = false;
  DbgMenuItemNode* debugNode_ = nullptr;
};

class WorldRes : public WorldInfo {
 public:
  static constexpr tl_float32 kActivationDelay = 0.1f;
  enum : tl_int32 { kFlushRounds = 10000 };
  enum CommonEventState : tl_int32 { kCommonStopped, kCommonLoading, kCommonRunning, kCommonStopping };

  WorldRes() {}
  ~WorldRes() override {}

  // ---- building the tables (WorldInfo.h): false when no block was made
  // From the map names when a list is given, else from the load list; false with neither.
  bool Build(const tl_wchar* const* names, tl_int32 nameCount, const LoadlistFileCap* list);
  bool BuildFromLoadList(const LoadlistFileCap& list);
  bool BuildFromMapNames(const tl_wchar* const* names, tl_int32 count);
  // The ids in any order, each once (a set); built ascending.
  bool BuildFromMapIdSet(const tl_uint32* ids, tl_int32 count);
  // The table builder over ids in ascending order. Beyond 9 areas or 27 blocks the tables
  // are full and the rest is left out with a trace.
  bool BuildFromMapIds(const tl_uint32* ids, tl_int32 count);
  // Destroys every block and area resource and every block and area record.
  void Clear();
  // Both resource counts 0, the three map ids -1, the field-area, remount-pending and
  // event-condition flags cleared.
  void Reset();

  // ---- the seams
  void SetHooks(const WorldHooks& hooks) { hooks_ = hooks; }
  const WorldHooks& GetHooks() const { return hooks_; }
  void SetFileSource(WorldFileSource* source) { files_ = source; }
  WorldFileSource& GetFileSource() const { return files_ ? *files_ : FileManWorldFileSource::Default(); }
  bool CallHook(WorldHook hook, WorldAreaRes* area, WorldBlockRes* block, tl_float32 dt = 0.0f,
                tl_uint32* handle = nullptr);

  // ---- the residency
  tl_int32 GetAreaResCount() const { return areaResCount_; }
  tl_int32 GetBlockResCount() const { return blockResCount_; }
  WorldAreaRes* GetAreaRes(tl_int32 i) { return i >= 0 && i < areaResCount_ ? &areaRes_[i] : nullptr; }
  WorldBlockRes* GetBlockRes(tl_int32 i) { return i >= 0 && i < blockResCount_ ? &blockRes_[i] : nullptr; }

  void Update(tl_float32 dt);
  // Everything out: map ids -1, masks empty, forced, keep and debug requests cleared,
  // then Update (1 s) until every area and block is idle, at most kFlushRounds times.
  void Flush();
  void ReleaseAllTextures();
  void RemountAllCollision();
  void CreateEventScriptRunner();
  void ReleaseEventScriptRunner();

  tl_uint32 GetCurrentMapId() const { return currentMapId_; }
  tl_uint32 GetPreviousMapId() const { return previousMapId_; }
  tl_uint32 GetTargetMapId() const { return targetMapId_; }
  void SetCurrentMapId(tl_uint32 id) { currentMapId_ = id; }
  void SetPreviousMapId(tl_uint32 id) { previousMapId_ = id; }
  void SetTargetMapId(tl_uint32 id) { targetMapId_ = id; }
  tl_float32 GetActivationDelayRemaining() const { return delayRemaining_; }
  tl_float32 GetActivationDelayInitial() const { return delayInitial_; }
  void SetActivationDelayInitial(tl_float32 seconds) { delayInitial_ = seconds; }
  tl_int32 GetCommonEventState() const { return commonEventState_; }
  bool HasEventScriptRunner() const { return runner_ != 0; }
  bool HasFieldArea() const { return fieldArea_ != 0; }
  void SetFieldArea(bool on) { fieldArea_ = on ? 1 : 0; }
  bool IsTextureRemountPending() const { return textureRemountPending_ != 0; }
  bool IsCollisionRemountPending() const { return collisionRemountPending_ != 0; }
  // While either game-system switch that holds events back is on.
  static bool AreEventsSuppressed();

  // ---- debug labels: with a root node set before the build, every area and block
  // record and resource registers its label under it (removed again by Clear)
  void SetDebugRoot(DbgMenuItemNode* root) { debugRoot_ = root; }
  DbgMenuItemNode* GetDebugRoot() const { return debugRoot_; }

  // ---- what other managers ask of the world (-1 / out of range: see each)
  void CopyBackReadNaviMasks(const DrawGroupMask* masks);
  void CopyBackReadNaviMasksForHit(const DrawGroupMask* masks);
  void CopyDisplayMasks(const DrawGroupMask* masks);
  void SetBlockKeepRequest(tl_int32 block);
  void ClearBlockKeepRequest(tl_int32 block);
  void RequestBlockForce(tl_int32 block);
  // True for an invalid index or a block in state 7.
  bool IsBlockActive(tl_int32 block) const;
  // The same under the names the field calls: mask k (1 to 5, in the order of
  // WorldBlockRes::Mask) of every block from one mask per block (another k does
  // nothing); the block's one-shot request; its keep request; whether it is loaded
  // (true for an index outside the table); mask k (2 or 3) of a block resource.
  void SetGroupMasks(tl_int32 k, const DrawGroupMask* masks);
  void SetRequested(tl_int32 block, bool on);
  void SetKeep(tl_int32 block) { SetBlockKeepRequest(block); }
  bool IsLoaded(tl_int32 block) const { return IsBlockActive(block); }
  static const DrawGroupMask& GetGroupMask(const WorldBlockRes& block, tl_int32 k) {
    return block.Mask(k == 3 ? WorldBlockRes::kBRNaviGroup : WorldBlockRes::kBRDispGroup);
  }

  // The world's lock: taking it twice, or giving it back untaken, is the caller's
  // misuse and panics.
  void Lock();
  void Unlock();
  bool IsLocked() const { return lock_ != 0; }
  // While set (the field is releasing every block) the collision update is skipped.
  bool IsCollisionUpdateSuspended() const { return collisionSuspended_ != 0; }
  void SetCollisionUpdateSuspended(bool on) { collisionSuspended_ = on ? 1 : 0; }

 protected:
  tl_uint32 CreateFxBlockScene(WorldBlockInfo& block) override;
  void ReleaseFxBlockScene(WorldBlockInfo& block) override;
  void FlushFxCollector() override;

 private:
  void ForceBlock(WorldBlockRes& block);
  void AttachDebugNodes();
  void DetachDebugNodes();
  static tl_int32 DebugTitle(WorldRes* world, DbgMenuCbRecord& record, tl_int32 param);
  void StepCommonEvents();
  bool IsAllIdle() const;

  tl_int32 areaResCount_ = 0;
  WorldAreaRes areaRes_[kWorldMaxAreas];
  tl_float32 delayRemaining_ = 0.0f;
  tl_float32 delayInitial_ = kActivationDelay;
  tl_int32 blockResCount_ = 0;
  WorldBlockRes blockRes_[kWorldMaxBlocks];
  tl_uint32 currentMapId_ = kNoMapId;
  tl_uint32 previousMapId_ = kNoMapId;
  tl_uint32 targetMapId_ = kNoMapId;
  tl_uint8 fieldArea_ = 0;
  tl_uint8 textureRemountPending_ = 0;
  tl_uint8 collisionRemountPending_ = 0;
  tl_uint8 runner_ = 0;
  tl_uint8 lock_ = 0;
  tl_uint8 collisionSuspended_ = 0;
  tl_int32 commonEventState_ = kCommonStopped;
  WorldHooks hooks_;
  WorldFileSource* files_ = nullptr;
  DbgMenuItemNode* debugRoot_ = nullptr;
  DbgMenuItemNode* resDebugNode_ = nullptr;
};

// "m" and the area number of the map id, "m??" for -1.
TLString& AreaNameOfMapId(tl_uint32 mapId, TLString& out);

// The one object of the world: its destruction clears the tables.
class WorldInfoOwner : public WorldRes {
 public:
  WorldInfoOwner() {}
  ~WorldInfoOwner() override { Clear(); }
};

}  // namespace NS_ZARN
