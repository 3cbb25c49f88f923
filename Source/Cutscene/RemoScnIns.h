// One playing cutscene scene: one RemoCutIns per cut of the scene data, run one after
// another between a begin and an end cut index at a play rate (0.1 to 4), with skip,
// loop, pause and single-step requests. After each update it exposes the running cut's
// camera matrix and vertical field of view. Main thread only.
//
// Calling order: construct -> SetUp (once) -> PollReady (every frame until true) ->
// SetUpCuts -> Start -> every frame: Advance, read the camera, PollReady again ->
// ReleaseRunningCut (optional) -> destroy.
#pragma once

#include "Source/Cutscene/RemoPlayIns.h"

namespace NS_ZARN {

class DbgMenuDraw;
class DbgMenuItemNode;
class DbgMenuNode;
class RemoCutIns;
class RemoScnDat;

class alignas(16) RemoScnIns {
 public:
  static constexpr tl_float32 kMinPlayRate = 0.1f;
  static constexpr tl_float32 kMaxPlayRate = 4.0f;
  static constexpr tl_float32 kDefaultFov = 0.75049156f;

  RemoScnIns(const RemoScnDat* scene, const RemoScnOwner* owner, const RemoServices& services);
  RemoScnIns(const RemoScnIns&) = delete;
  RemoScnIns& operator=(const RemoScnIns&) = delete;
  virtual ~RemoScnIns();

  // Takes the character's values for the sound events (its appearance byte and
  // protector value, kept by the play instance as body type and equipment sound number;
  // a handle that names no character keeps both as they were) and prepares every cut for
  // the block.
  void SetUp(tl_int32 playerChrHandle, tl_int32 blockSlot);

  // ---- small helpers over the cuts and held values
  // The cut at the index; the caller keeps the index below the cut count.
  RemoCutIns* GetCut(tl_int32 index) const { return cuts_[index]; }
  // Removes the scene's debug node from its parent (when it has one) and forgets it.
  void ReleaseDebugEntry();
  // With at least one cut: the first cut's hit becomes the first-cut value.
  void CopyFirstCutValue();
  const void* GetFirstCutValue() const { return firstCutValue_; }
  // Cut index -1 and cut time 0.
  void ResetCutState();
  tl_float32 GetCutTime() const { return cutTime_; }
  // The per-frame drive of every cut, first to last: each lets its parts request their
  // blocks and files.
  void UpdateCuts();
  // An object the scene holds until it is released, with flag 1, through the world
  // service; released once.
  void HoldObject(void* object) { heldObject_ = object; }
  void* GetHeldObject() const { return heldObject_; }
  void ReleaseHeldObject();
  bool IsHeldObjectReleased() const { return heldObjectReleased_; }
  // The hit the current cut stands in (the cutscene step sets the first cut's before
  // the scene starts).
  void SetCurrentHit(const void* hit) { currentHit_ = hit; }
  // Hands the cuts' hits to the field area, lets every part request its files; true
  // once the field area is ready and every part's files are loaded.
  bool PollReady(tl_int32 blockSlot);
  // The hit half of PollReady: every cut's hit goes into the first empty of the field
  // area's eight kept-hit slots unless an earlier slot holds it (nowhere when all are
  // taken); the current hit becomes the field area's current and reference hit.
  void RegisterFieldHits();
  static constexpr tl_int32 kKeptHits = 8;
  void SetUpCuts(tl_int32 playerChrHandle);
  void Start(tl_int32 blockSlot);
  // One frame of dt seconds.
  void Advance(tl_float32 dt);
  // Ends a running cut as skipped and finishes the scene.
  void ReleaseRunningCut();

  const Mtx44& GetCameraMatrix() const { return camera_; }
  tl_float32 GetFovY() const { return fovY_; }
  bool IsFinished() const { return finished_; }
  const void* GetCurrentHit() const { return currentHit_; }
  tl_int32 GetCurrentCutIndex() const { return cutIndex_; }
  const RemoCutIns* GetCurrentCut() const { return currentCut_; }
  tl_int32 GetCutCount() const { return cutCount_; }
  RemoPlayIns& GetPlayIns() { return play_; }
  const RemoScnDat* GetScnDat() const { return scene_; }

  // The scene's debug node (named after the scene) under `parent`, filled with its
  // labels, switches and tweakers; removed again when the scene goes. Nothing for a
  // null parent or when the scene has its node already.
  void AddDebugNode(DbgMenuNode* parent);
  DbgMenuItemNode* GetDebugNode() const { return debugNode_; }
  // The live labels of the debug node, by id; an unknown id prints "unknown".
  enum DebugLabel : tl_int32 {
    kLabelCutIdx, kLabelCutTimeSec, kLabelCutTimeFrame, kLabelHitIns,
    kLabelFovY, kLabelPosX, kLabelPosY, kLabelPosZ,
  };
  static void DrawDebugLabel(RemoScnIns* scene, DbgMenuDraw& draw, tl_int32 id);

  // Written by the debug menu and tests; the next update applies them.
  bool requestScnSkip = false;
  bool requestCutSkip = false;
  bool isLoop = false;
  bool isPause = false;
  bool frameSend = false;
  tl_int32 beginCutIdx = 0;
  tl_int32 endCutIdx = 0;
  tl_float32 playRate = 1.0f;

 private:
  // One scene step on `remaining`; true when the scene finished.
  bool Step(tl_float32* remaining);
  void TakeCamera();

  const RemoScnDat* scene_;
  const RemoScnOwner* owner_;
  tl_int32 cutCount_ = 0;
  RemoCutIns** cuts_ = nullptr;
  RemoPlayIns play_;
  tl_int32 cutIndex_ = 0;
  bool finished_ = false;
  RemoCutIns* currentCut_ = nullptr;
  Mtx44 camera_;
  tl_float32 fovY_ = kDefaultFov;
  const void* currentHit_ = nullptr;
  bool wrapped_ = false;
  DbgMenuItemNode* debugNode_ = nullptr;
  tl_float32 cutTime_ = 0.0f;
  void* heldObject_ = nullptr;
  bool heldObjectReleased_ = false;
  const void* firstCutValue_ = nullptr;
};

}  // namespace NS_ZARN
