// The field of one world while play is in it. It binds the world (WorldRes::Lock: one
// field area per world), owns the background reading, creates and destroys the world
// managers in their fixed orders, and every frame turns the collision the player stands
// on and the background reading into the group masks of every block, runs the residency
// update and steps the managers. It also warps the player, finds warp and event points
// in the active layouts and answers the readiness tests loading screens wait on.
//
// Per frame, in the in-world step: UpdateBlockManagers, the other managers,
// WorldBackRead::Update with the player position, then UpdateResources.
//
// Outside the tables and collision parts everything goes through FieldAreaLinks. The
// first field area made while none is current is the current one. Main thread only.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "Math/MathTypes.h"
#include "Source/Draw/DrawHelpers.h"
#include "Source/Field/WorldInfo.h"

namespace NS_ZARN {

class AreaInfo;
class ChrCam;
class ChrIns;
class DbgMenuItemNode;
class FieldAreaLinks;
class FileCap;
class GameRend;
class HitIns;
class WorldBackRead;
class WorldRes;

// The test displays' switches and values (process-wide, off by default).
struct FieldAreaDebugSwitches {
  bool compass = false;
  bool altimeter = false;
  bool subjectiveCompass = false;
  tl_float32 subjectiveRange = 120.0f;  // degrees
  bool bloodstain = false;
  bool vibration = false;
};
FieldAreaDebugSwitches& GetFieldAreaDebugSwitches();

class FieldArea {
 public:
  enum : tl_int32 { kExtraHits = 8, kForcedSlots = 2, kSettleFrames = 2 };
  static constexpr tl_float32 kAltimeterOffset = 220.0f;

  // Binds the world (a second field area on one world panics, WorldRes line 662).
  FieldArea(WorldRes* world, AreaInfo* area, GameRend* renderer, tl_int32 startBlock, ChrCam* camera);
  // Releases every block and the managers; unbinding an unbound world panics (line 680).
  virtual ~FieldArea() noexcept(false);
  FieldArea(const FieldArea&) = delete;
  FieldArea& operator=(const FieldArea&) = delete;

  static FieldArea* GetInstance();

  void Load(void* loadingContext);
  void CreateManagers();

  bool UpdateBlockManagers(tl_float32 dt, bool step);
  bool UpdateResources(tl_float32 dt);

  bool ForceBlockThisFrame(tl_int32 block);
  bool AddExtraHit(HitIns* hit);
  bool WaitBlockActive(tl_int32 block, tl_float32 dt);
  // The visit's wait for its start block: WaitBlockActive on the block the field was
  // entered in (true at once without one).
  bool AreBlocksReady(tl_float32 dt) { return WaitBlockActive(startBlock_, dt); }
  void SetCurrentBlock(tl_uint32 mapId, const Vec4& position);
  HitIns* QueryCurrentHit();
  bool IsHitViewReady(HitIns* hit);
  bool IsViewReady();
  bool GetCameraMatrix(Mtx44* out);
  Vec4 GetCameraAngles();
  bool FindPointById(tl_int32 entityId, Vec4* position, Vec4* rotation) const;
  bool FindLayoutPointById(tl_int32 entityId, Vec4* position, Vec4* rotation) const;
  bool FindWarpPoint(Vec4* position, Vec4* rotation, tl_int32 pointId, tl_uint32 mapId) const;
  // The start point of the block of the map id: its player part (type 4) whose entity id
  // is the start point, else (start point -1 or absent) its first player part without an
  // entity id. Fills the position (w = 1) and the rotation (w = 0) as the layout holds
  // them and answers true; without such a part, or without the block's layout, leaves
  // both as they are and answers false.
  bool PlaceAtStartPoint(tl_int32 startPoint, tl_uint32 mapId, Vec4* position, Vec4* rotation) const;
  void WarpPlayer(tl_uint32 mapId, const Vec4& position, const Vec4& rotation);
  // The flag value 2 of the point light of the handle (block slot << 20 | index) cleared
  // or set; false for a negative or out-of-range handle or a missing light.
  bool ClearPointLightFlag(tl_int32 handle);
  bool SetPointLightFlag(tl_int32 handle);
  void SetUpTestAreaAi(void* loadingContext);
  void UpdateEventFlags();

  // The masks of the hit (its own, then its connections') applied to every block.
  void ApplyCurrentHitGroups(HitIns* hit);
  // The same into given masks, for a hit that has display groups (flag 4).
  void AddHitGroups(HitIns* hit, DrawGroupMask* masks) const;

  // The test displays and the marker: nothing without a player or a drawer.
  void DrawTestDisplays();
  void DrawBloodstainMarker();

  // ---- state
  WorldRes* GetWorld() const { return world_; }
  AreaInfo* GetAreaInfo() const { return area_; }
  GameRend* GetRenderer() const { return renderer_; }
  ChrCam* GetCamera() const { return camera_; }
  tl_int32 GetStartBlock() const { return startBlock_; }
  WorldBackRead* GetBackRead() const { return backRead_; }
  HitIns* GetCurrentHit() const { return currentHit_; }
  // The step flag of this frame's UpdateBlockManagers (objects asking for it do not animate).
  bool IsStepRestricted() const { return restricted_; }
  void SetCurrentHit(HitIns* hit) { currentHit_ = hit; }
  void SetOneShotHit(HitIns* hit) { oneShotHit_ = hit; }
  HitIns* GetOneShotHit() const { return oneShotHit_; }
  HitIns* GetFocusHit() const { return focusHit_; }
  void SetFocusHit(HitIns* hit) { focusHit_ = hit; }
  void SetCutsceneHit(HitIns* hit) { cutsceneHit_ = hit; }
  HitIns* GetCutsceneHit() const { return cutsceneHit_; }
  HitIns* GetExtraHit(tl_int32 i) const { return i >= 0 && i < kExtraHits ? extraHits_[i] : nullptr; }
  tl_int32 GetForcedBlock(tl_int32 slot) const { return slot >= 0 && slot < kForcedSlots ? forced_[slot] : -1; }
  tl_uint8 GetSettleCounter(tl_int32 i) const { return settle_[i & 1]; }
  FileCap* GetEventCommonBinder() const { return eventCommon_; }
  // Lets the event-common binder go (the map start has run its scripts).
  void ReleaseEventCommonBinder();
  FileCap* GetAiCommonBinder() const { return aiCommon_; }
  FileCap* GetFurtherCapsule() const { return further_; }

 private:
  FieldAreaLinks& Links() const;
  void ApplyMasks(const DrawGroupMask* masks);
  // The "FIELD AREA" page under the debug menu's root (none without the menu).
  void RegisterDebugPage();

  WorldRes* world_;
  AreaInfo* area_;
  GameRend* renderer_;
  tl_int32 startBlock_;
  ChrCam* camera_;
  FileCap* further_ = nullptr;
  HitIns* currentHit_ = nullptr;
  HitIns* oneShotHit_ = nullptr;
  WorldBackRead* backRead_ = nullptr;
  HitIns* focusHit_ = nullptr;
  HitIns* cutsceneHit_ = nullptr;
  HitIns* extraHits_[kExtraHits] = {};
  tl_int32 forced_[kForcedSlots] = {-1, -1};
  FileCap* eventCommon_ = nullptr;
  FileCap* aiCommon_ = nullptr;
  tl_uint8 settle_[2] = {0, 0};
  bool restricted_ = false;
  DbgMenuItemNode* debugRoot_ = nullptr;
  DbgMenuItemNode* debugNode_ = nullptr;

 public:
  // The map collision part under the local player, found by a physics query; null
  // without a player, its physics character or a part (FieldAreaPlayerPart.cpp).
  static HitIns* FindPartUnderPlayer();
};

}  // namespace NS_ZARN
