// Map collision: one collision part (HitIns) per collision record of a loaded block's
// layout, each with a low- and a high-detail collision resource (HitRes) that load the
// part's collision files and build a physics system from them. Every frame the manager
// (WorldHitManImp) gives each part a target level (0 none, 2 low, 4 low and high) from
// the player's navigation groups, the current block and the block's back-read groups,
// and each part walks its back-read states towards it one step per update. The manager
// also keeps the block's GI environment textures, propagates display groups, finds
// parts by handle (kind 0: block slot << 20 | index) and entity id, and reloads edited
// collision files on request.
//
// Files, physics systems, effects, sounds and debug drawing are reached through
// HitResSide (in the game the side of Source/FieldHitSide over the file manager,
// the physics world and the deferred deletes; fakes in tests). The records are read
// from the block's map layout into a HitLayout (ReadHitLayout), unless a layout source
// is installed. The debug pages are in WorldHitManDebug.cpp.
//
// Main thread only.
#pragma once

#include <string>
#include <vector>

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "Source/Draw/DrawHelpers.h"
#include "Source/Field/FieldInsBase.h"
#include "Source/Field/WorldFeature.h"

namespace NS_ZARN {

class MsbView;
class DbgMenuItemNode;
struct DbgMenuCbRecord;

// ---- records

struct HitPartRecord {
  std::string name;
  std::string modelName;
  tl_float32 position[3] = {0, 0, 0};
  tl_float32 rotation[3] = {0, 0, 0};
  tl_int32 eventEntityId = -1;
  tl_int8 drawParamIds[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
  tl_int8 lanternId = -1;
  tl_int8 lodParamId = -1;
  tl_uint8 commonFlags[7] = {0, 0, 0, 0, 0, 0, 0};
  DrawGroupMask drawGroups = DrawGroupMask::kZero;
  DrawGroupMask dispGroups = DrawGroupMask::kZero;
  tl_uint8 hitFilterId = 0;
  tl_uint8 soundSpaceType = 0;
  tl_int16 lightSpotIndex = -1;
  tl_float32 reflectPlaneHeight = 0;
  DrawGroupMask nvmGroups = DrawGroupMask::kZero;
  tl_int32 vagrantEntityIds[3] = {-1, -1, -1};
  tl_int16 mapNameId = -1;
  tl_uint8 disableStart = 0;
  tl_uint8 extraFlag = 0;
  tl_int32 disableBonfireEntityId = -1;
  tl_int32 playRegionId = -1;
  tl_int16 lockCamIds[2] = {-1, -1};
  // The layout lacked the record's common block or collision data (or its model): the
  // part is kept, for the indices of the connect records, but builds no collision.
  bool damaged = false;
};

struct ConnectHitRecord {
  tl_int32 hitIndex = -1;
  tl_int8 mapIdBytes[4] = {-1, -1, -1, -1};
  DrawGroupMask drawGroups = DrawGroupMask::kZero;
  DrawGroupMask dispGroups = DrawGroupMask::kZero;
};

struct LightSpotRecord {
  bool present = true;
  tl_int32 id = 0;
  tl_int32 number = 0;
  std::string name;
};

// What the collision code reads of one block's layout.
struct HitLayout {
  tl_uint32 mapId = 0xFFFFFFFFu;
  std::vector<HitPartRecord> parts;
  std::vector<ConnectHitRecord> connects;
  std::vector<LightSpotRecord> spots;
};

// Reads the collision parts (part type 5), the connect-collision parts (part type 11) and
// the environment light-map spots (event type 11) of a loaded layout. Collision data at
// the part's type data: 0x00 hit_filter_id, 0x01 sound_space_type, 0x02 spot index
// (s16), 0x04 reflect_plane_height, 0x08 nvm_group (4 words), 0x18 three item-vagrant
// ids, 0x24 mapname_id (s16), 0x26 disable_start, 0x27 flag, 0x28 disable-bonfire id,
// 0x2C play region id, 0x30 two lock-camera ids (s16). Connect data: 0x00 the collision
// part's index among the collision parts, 0x04 four signed map-id bytes. A record that
// does not hold together is kept as damaged (traced); a missing spot entry reads as not
// present. Never null.
HitLayout* ReadHitLayout(const MsbView& layout);

// ---- what the collision code calls outside (files, physics, effects, sound)

class HitResSide {
 public:
  virtual ~HitResSide() {}
  // A file capsule registered at the load priority, or null when none could be made.
  virtual void* RequestFile(const tl_wchar* path, tl_int32 priority) = 0;
  virtual bool IsFileLoaded(void* file) = 0;
  virtual void ReleaseFile(void* file) = 0;
  // Whether the resource name table still holds the file.
  virtual bool IsFileHeld(const tl_wchar* path) = 0;
  // A physics system from the first system of the loaded file, or null.
  virtual void* BuildSystem(void* file, void* owner) = 0;
  virtual void SetSystemTransform(void* system, const tl_float32* position, const tl_float32* rotation) = 0;
  virtual void SetSystemGroup(void* system, tl_int32 group) = 0;
  virtual void EnableSystem(void* system, void* world, bool enable) = 0;
  // Leaves its world, detached, to the deferred deletes (list 1).
  virtual void ReleaseSystem(void* system) = 0;
  virtual void PlayEffect(tl_int32 effectId, const tl_float32* position, const tl_float32* angles) = 0;
  virtual void PlaySound(const char* soundName, const tl_float32* position) = 0;
  // Writes the text file whole; false when it cannot.
  virtual bool WriteTextFile(const char* path, const std::string& text) = 0;
  // Draws the system's bodies into the debug layer in the two colours (RGBA).
  virtual void DrawSystem(void* system, const tl_float32* fill, const tl_float32* edge) {
    (void)system, (void)fill, (void)edge;
  }
};

// The side in use; null returns to none (no file is ever requested then).
void SetHitResSide(HitResSide* side);
HitResSide* GetHitResSide();

// ---- collision parts

class HitIns;

// The collision filter layer of a part's resource.
tl_int32 GetHitCollisionGroup(tl_uint8 hitFilterId, bool low, bool main);
// The debug colours (fill, edge; RGBA) of a hit_filter_id, and the fixed ones of the low
// and high collision.
void GetHitDebugColours(tl_uint8 hitFilterId, const tl_float32** fill, const tl_float32** edge);
void GetHitFixedDebugColours(bool low, const tl_float32** fill, const tl_float32** edge);

class HitInfo {
 public:
  void Init(const HitLayout* layout, tl_int32 index, tl_int32 areaSlot, tl_int32 blockSlot);
  void Clear();
  const HitPartRecord& GetRecord() const { return layout_->parts[index_]; }
  const HitLayout* GetLayout() const { return layout_; }
  tl_uint32 GetMapId() const { return layout_ ? layout_->mapId : 0xFFFFFFFFu; }
  const char* GetName() const { return GetRecord().name.c_str(); }
  tl_int32 GetAreaSlot() const { return areaSlot_; }
  tl_int32 GetBlockSlot() const { return blockSlot_; }
  bool IsNotFilter8() const { return GetRecord().hitFilterId != 8; }
  bool IsStartDisabled() const { return GetRecord().disableStart == 1; }
  tl_int32 GetLockCamId(tl_int32 i) const { return i == 0 || i == 1 ? GetRecord().lockCamIds[i] : -1; }
  tl_int32 GetCollisionGroup(bool low, bool main) const { return GetHitCollisionGroup(GetRecord().hitFilterId, low, main); }
  static tl_int32 MakeDrawParamId(tl_int32 areaSlot, tl_int32 id) {
    return areaSlot < 0 || id < 0 ? -1 : (((areaSlot << 8) & 0x7FFF) | (id & 0xFF));
  }
  // The record's values as the game reads them.
  const char* GetModelName() const { return GetRecord().modelName.c_str(); }
  tl_uint8 GetHitFilterId() const { return GetRecord().hitFilterId; }
  tl_uint8 GetSoundSpaceType() const { return GetRecord().soundSpaceType; }
  tl_int32 GetLightSpotIndex() const { return GetRecord().lightSpotIndex; }
  tl_float32 GetReflectPlaneHeight() const { return GetRecord().reflectPlaneHeight; }
  tl_int32 GetVagrantEntityId(tl_int32 i) const { return i >= 0 && i < 3 ? GetRecord().vagrantEntityIds[i] : -1; }
  tl_int32 GetMapNameId() const { return GetRecord().mapNameId; }
  bool IsExtraFlagOne() const { return GetRecord().extraFlag == 1; }
  tl_int32 GetDisableBonfireEntityId() const { return GetRecord().disableBonfireEntityId; }
  tl_int32 GetPlayRegionId() const { return GetRecord().playRegionId; }
  tl_int32 GetEventEntityId() const { return GetRecord().eventEntityId; }
  // Draw-parameter ids 0 to 7 (light, fog, scattering, lens flare, shadow, depth of
  // field, tone map, tone correction) and 8 the lantern; -1 for another index. The
  // area-qualified form is MakeDrawParamId of the part's area slot.
  tl_int32 GetDrawParamId(tl_int32 i) const {
    return i >= 0 && i < 8 ? GetRecord().drawParamIds[i] : i == 8 ? GetRecord().lanternId : -1;
  }
  tl_int32 GetAreaDrawParamId(tl_int32 i) const { return MakeDrawParamId(areaSlot_, GetDrawParamId(i)); }
  const DrawGroupMask& GetDrawGroups() const { return drawGroups_; }
  const DrawGroupMask& GetDispGroups() const { return dispGroups_; }
  const DrawGroupMask& GetNaviGroups() const { return naviGroups_; }
  const std::vector<const ConnectHitRecord*>& GetConnects() const { return connects_; }
  tl_int32 GetLightSpotEntityId() const { return lightSpotEntityId_; }
  bool IsFloor() const { return floor_ != 0; }
  tl_uint8 GetFlags() const { return flags_; }

 private:
  const HitLayout* layout_ = nullptr;
  tl_int16 index_ = -1;
  tl_int8 areaSlot_ = -1;
  tl_int8 blockSlot_ = -1;
  DrawGroupMask drawGroups_ = DrawGroupMask::kDefault;
  DrawGroupMask dispGroups_ = DrawGroupMask::kDefault;
  DrawGroupMask naviGroups_ = DrawGroupMask::kZero;
  std::vector<const ConnectHitRecord*> connects_;  // newest first
  tl_int16 lightSpotEntityId_ = -1;
  tl_uint8 floor_ = 0;
  tl_uint8 flags_ = 0;
};

class HitRes {
 public:
  enum Flag : tl_uint16 { kTargetReady = 1, kLow = 2, kMain = 4 };
  enum State : tl_int8 { kIdle, kRequest, kLoading, kLoaded, kReleaseFile, kBuild, kBuilt, kUnbuild };

  void Init(HitInfo* info, HitIns* owner, bool low);
  void Step(tl_float32 dt);
  void RequestState(tl_int32 state) { requested_ = static_cast<tl_uint8>(state); }
  void SetMain(bool main);
  void ApplyGroup();
  void ReleaseAll();
  bool IsFileReleased() const;
  void SetTargetReady(bool on) { flags_ = on ? (flags_ | kTargetReady) : (flags_ & ~kTargetReady); }
  bool IsTargetReady() const { return (flags_ & kTargetReady) != 0; }
  bool IsLow() const { return (flags_ & kLow) != 0; }
  bool IsMain() const { return (flags_ & kMain) != 0; }
  tl_int32 GetState() const { return state_; }
  bool IsBuilt() const { return state_ == kBuilt; }
  tl_int32 GetRequested() const { return requested_; }
  tl_float32 GetStateTime() const { return time_; }
  void* GetFile() const { return file_; }
  void* GetSystem() const { return system_; }
  // The collision file's path; false when the part's names cannot make one.
  bool GetPath(std::u16string* out) const;

 private:
  void Unbuild();

  HitInfo* info_ = nullptr;
  HitIns* owner_ = nullptr;
  tl_int8 state_ = 0;
  tl_uint8 requested_ = 0xFF;
  tl_uint16 flags_ = 0;
  tl_float32 time_ = 0;
  void* file_ = nullptr;
  void* system_ = nullptr;
};

// A field instance of kind 0: its handle is (block slot << 20) | index.
class HitIns : public FieldInsBase {
 public:
  enum Flag : tl_uint8 { kInWorld = 1, kEnabled = 2, kDispSource = 4, kLowOnly = 8 };
  enum DebugFlag : tl_uint8 {
    kDispAabb = 0x01,
    kDispLoHitRigid = 0x02,
    kDispHiHitRigid = 0x04,
    kColourRefresh = 0x08,
    kForceLow = 0x10,
    kForceHigh = 0x20,
    kReload = 0x40,
  };

  HitIns(tl_int32 blockSlot, tl_int32 areaSlot, const HitLayout* layout, tl_int32 handle, tl_int32 index);
  ~HitIns() override;
  HitIns(const HitIns&) = delete;
  HitIns& operator=(const HitIns&) = delete;

  // The field-instance operations: the base's runtime class, kind 0, "HIT:<name>".
  ::TLRF::TLRuntimeClass* GetRuntimeClass() const override { return GetFieldInsBaseClass(); }
  tl_int32 GetKind() const override { return kKindHit; }
  void GetDebugName(TLTX::TLString& out) const override;
  tl_int32 GetInsType() const { return GetKind(); }
  HitInfo& GetInfo() { return info_; }
  const HitInfo& GetInfo() const { return info_; }
  HitRes& GetLow() { return low_; }
  HitRes& GetHigh() { return high_; }

  void Update(tl_float32 dt, void* world);
  // Draws the built systems when their switches (or colour refresh, or the forced
  // drawing) ask for it; clears colour refresh.
  void DrawDebug();
  bool IsBackreadSettled() const;
  bool IsFileReleased() const;
  void SetTargetFromLevel(tl_int32 level);

  tl_int32 GetBackreadState() const { return state_; }
  tl_int32 GetTarget() const { return target_; }
  void SetTarget(tl_int32 target) { target_ = static_cast<tl_uint8>(target); }
  bool IsLowOnly() const { return (flags_ & kLowOnly) != 0; }
  bool IsInWorld() const { return (flags_ & kInWorld) != 0; }
  bool IsEnabled() const { return (flags_ & kEnabled) != 0; }
  void SetEnabled(bool on) { SetFlag(kEnabled, on); }
  bool IsDispSource() const { return (flags_ & kDispSource) != 0; }
  void SetDispSource(bool on) { SetFlag(kDispSource, on); }
  tl_uint8 GetDebugFlags() const { return debugFlags_; }
  void SetDebugFlag(tl_uint8 flag, bool on) {
    debugFlags_ = static_cast<tl_uint8>(on ? (debugFlags_ | flag) : (debugFlags_ & ~flag));
  }
  bool IsReloading() const { return (debugFlags_ & kReload) != 0; }

  // The part's item under the collision debug parent (null without one); its page is
  // built when the item is first opened.
  DbgMenuItemNode* GetDebugItem() const { return debugItem_; }
  // The status text "%cA%02dB%d:%s" of the item.
  void FormatStatus(std::u16string* out) const;

 private:
  friend struct HitInsDebug;
  void SetFlag(tl_uint8 flag, bool on) { flags_ = static_cast<tl_uint8>(on ? (flags_ | flag) : (flags_ & ~flag)); }
  void EnableBuilt(void* world, bool on);
  void AddDebugItem();
  void RemoveDebugItem();

  HitInfo info_;
  HitRes low_;
  HitRes high_;
  tl_uint8 flags_ = 0;
  tl_int8 state_ = 0;
  tl_uint8 target_ = 0;
  tl_uint8 debugFlags_ = 0;
  DbgMenuItemNode* debugItem_ = nullptr;
  std::string exportName_;
};

// ---- the map-editor export of a part's settings

// The export text: `dstName` (the source's own name when null) as PARTS_NAME, every
// other value from the source part.
std::string BuildHitExportText(const HitInfo& src, const char* dstName);
// Writes "cap_mapstudio:/<file name>.txt" (the name keeps only the characters a file name
// may take there); false, nothing written, without a name or a side.
bool WriteHitExport(const HitInfo& src, const char* dstName, const std::string& fileName);

// ---- the map-hit reaction

struct MapHitRecord {
  tl_float32 reactionTimer = -1.0f;
  tl_int32 a = 0;
  tl_int32 b = 0;
  tl_int32 k = 0;
  tl_int32 variationEffect = 0;
  tl_int32 variationSound = 0;
  tl_float32 position[4] = {0, 0, 0, 1};
  tl_float32 angles[4] = {0, 0, 0, 0};
};

// The damage manager's reaction interval (0.5 at start): the source's answer when one is
// installed (the game side reads the damage manager), else the value set here.
void SetMapHitReactionInterval(tl_float32 seconds);
typedef tl_float32 (*MapHitIntervalSource)();
void SetMapHitReactionIntervalSource(MapHitIntervalSource source);
void PlayMapHitReaction(HitIns* target, MapHitRecord* record);

// ---- the manager

class WorldBlockHit;

class WorldAreaHit : public WorldAreaFeature<WorldBlockHit> {};

struct GiTextureSlot {
  void* file = nullptr;
  tl_uint8 neededBefore = 0;
  tl_uint8 neededNow = 0;
};

class WorldBlockHit {
 public:
  WorldBlockHit() {}
  WorldBlockHit(const WorldBlockHit&) = delete;
  WorldBlockHit& operator=(const WorldBlockHit&) = delete;
  virtual ~WorldBlockHit() {
    Release();
    RemoveDebugNode();
  }

  void Init(WorldBlockInfo* block, WorldAreaHit* area) {
    block_ = block;
    area_ = area;
  }
  WorldBlockInfo* GetBlockInfo() const { return block_; }
  tl_int32 GetBlockSlot() const { return block_ ? block_->GetWorldBlockIndex() : -1; }
  tl_int32 GetAreaSlot() const { return block_ && block_->GetArea() ? block_->GetArea()->GetWorldAreaIndex() : -1; }
  tl_uint32 GetMapId() const { return block_ ? block_->GetMapId() : 0xFFFFFFFFu; }

  void Load();
  void Release();

  tl_int32 GetInsCount() const { return insCount_; }
  HitIns* GetIns(tl_int32 i) const { return i >= 0 && i < insCount_ ? &ins_[i] : nullptr; }
  tl_int32 FindHandle(tl_int32 entityId) const { return SearchEntityIdPairs(pairs_, pairCount_, entityId); }
  tl_int32 GetPairCount() const { return pairCount_; }
  const EntityIdPair* GetPairs() const { return pairs_; }
  tl_int32 GetGiSlotCount() const { return giCount_; }
  const GiTextureSlot* GetGiSlot(tl_int32 k) const { return k >= 0 && k < giCount_ ? &gi_[k] : nullptr; }
  const HitLayout* GetLayout() const { return layout_; }

  DrawGroupMask dispGroups = DrawGroupMask::kZero;
  DrawGroupMask naviGroups = DrawGroupMask::kZero;
  DrawGroupMask backGroups = DrawGroupMask::kZero;
  tl_int32 lockCamSlot = 0;

  // The block's node under "WORLD HIT MAN" (null without one) and its export tool.
  DbgMenuItemNode* GetDebugNode() const { return debugNode_; }
  void AddDebugNode(DbgMenuItemNode* parent);
  void RemoveDebugNode();
  tl_int32 GetExportSource() const { return exportSrc_; }
  tl_int32 GetExportTarget() const { return exportDst_; }
  const std::string& GetExportName() const { return exportName_; }
  // Takes a new time stamp and names the export afresh; RenameExport keeps the stamp.
  void ResetExportName();
  void RenameExport();
  // Writes the export: the target part's name with the source part's values; false
  // without both parts or a side.
  bool WriteExport();

 private:
  friend class WorldHitManImp;
  friend struct HitInsDebug;
  WorldBlockInfo* block_ = nullptr;
  WorldAreaHit* area_ = nullptr;
  const HitLayout* layout_ = nullptr;
  HitLayout* ownLayout_ = nullptr;
  tl_int32 insCount_ = 0;
  HitIns* ins_ = nullptr;
  tl_int32 pairCount_ = 0;
  EntityIdPair* pairs_ = nullptr;
  tl_int32 giCount_ = 0;
  GiTextureSlot* gi_ = nullptr;
  DbgMenuItemNode* debugNode_ = nullptr;
  tl_int32 exportSrc_ = 0;
  tl_int32 exportDst_ = 0;
  std::string exportName_;
  tl_int32 exportStamp_[6] = {0, 0, 0, 0, 0, 0};
};

// Where a loaded block's collision records come from: the source answers a new layout
// (the block part owns and deletes it) or null for none. Without a source the records
// are read from the block's map layout (ReadHitLayout) when the block is loaded.
typedef HitLayout* (*HitLayoutSource)(WorldBlockInfo& block);
void SetHitLayoutSource(HitLayoutSource source);

class WorldHitManImp : public WorldFeatureMan<WorldAreaHit, WorldBlockHit> {
 public:
  explicit WorldHitManImp(WorldInfo* world);
  ~WorldHitManImp() override;

  static WorldHitManImp* GetInstance() { return instance_; }
  // The game manager's collision debug parent: "WORLD HIT MAN" and the parts' items hang
  // under it (none: no debug pages). Set before the manager is made.
  static void SetDebugParent(DbgMenuItemNode* parent) { debugParent_ = parent; }
  static DbgMenuItemNode* GetDebugParent() { return debugParent_; }
  DbgMenuItemNode* GetDebugNode() const { return debugNode_; }
  static bool Create(WorldInfo* world) { return CreateFeatureSingleton(instance_, world); }
  static void Destroy() { DestroyFeatureSingleton(instance_); }

  tl_int32 FindHandleByEntityId(tl_int32 entityId);
  HitIns* GetInsByHandle(tl_int32 handle);
  HitIns* GetIns(tl_int32 blockSlot, tl_int32 index);
  tl_int32 CollectHandlesByEntityId(tl_int32 entityId, std::vector<tl_int32>& out);
  void CollectVagrantEntityIds(tl_int32 blockSlot, std::vector<tl_int32>& out);
  HitIns* FindInsByNaviGroups(tl_int32 blockIndex, const DrawGroupMask& mask);
  bool IsAllReady();
  tl_int32 GetLockCamSlot(tl_int32 blockSlot);
  // The event command's write of a block's lock-camera slot; false for an invalid slot.
  bool SetLockCamSlot(tl_int32 blockSlot, tl_int32 value);
  // The slot of the loaded block whose map id has the area and block numbers of the map
  // id (its top two bytes), or -1.
  tl_int32 FindLoadedBlockSlot(tl_uint32 mapId) const;
  // The lock-camera parameter id of the part that its block's lock-camera slot picks of
  // the part's two; -1 without a part or for a slot other than 0 and 1.
  tl_int32 GetLockCamParamId(const HitIns* part);
  void SetCurrentHit(HitIns* part);
  HitIns* GetCurrentHit() const { return current_; }
  HitIns* GetPreviousHit() const { return previous_; }
  void PropagateDispGroups(tl_int32 area, const DrawGroupMask* in, DrawGroupMask* out);
  bool UpdateBackreadTargets(HitIns* current);
  void Update(tl_float32 dt, void* physicsWorld = nullptr);

  void RequestReload(const tl_wchar* mapName, const tl_wchar* modelName);
  bool WaitReload(tl_float32 dt);
  void FinishReload();
  tl_int32 GetReloadKeyCount() const { return static_cast<tl_int32>(reload_.size()); }
  tl_float32 GetReloadTimer() const { return reloadTimer_; }

  tl_int32 currentBlockSlot = -1;
  tl_int32 maxNum = 0;
  tl_int32 readyHiNum = 0;
  tl_int32 readyLoNum = 0;
  // The debug display switches.
  static bool lowDebugDisplay;
  static bool highDebugDisplay;
  // The game manager's cycling display mode (its alternation selector: negative none,
  // 1 forces the low drawing, 2 the high drawing); -1 without a game manager.
  static tl_int32 GetDisplayMode();

 private:
  bool BlockStep(WorldBlockHit& block, HitIns* current);
  template <class Fn>
  void ForEachReloadMatch(const std::u16string& key, Fn fn);

  void BuildDebugNode();
  void RemoveDebugNode();

  static WorldHitManImp* instance_;
  static DbgMenuItemNode* debugParent_;
  DbgMenuItemNode* debugNode_ = nullptr;
  HitIns* current_ = nullptr;
  HitIns* previous_ = nullptr;
  std::vector<std::u16string> reload_;
  tl_float32 reloadTimer_ = 0;
};

}  // namespace NS_ZARN
