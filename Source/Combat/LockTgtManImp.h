// The lock-on: which action point of which character the local player is locked onto.
// Its candidates are the action points (ActPntManImp); it keeps nodes for them in the
// points' creation order, rates them against ranges around the character and the camera
// and tells the character, the camera and the HUD.
//
// Built so far: the update up to the choice of the target and its notifications (the
// parameter blending of the outer range, the requests, gathering, the node list with its
// pool, rating, line of sight and selection), the stick and flick switches, the
// bullet-target query, the range of a LockCamParam row, the debug page "LOCK_TGT_MAN"
// and the debug view.
//
// One instance lives with the world character manager. Main thread only.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "Math/MathTypes.h"

namespace NS_ZARN {

struct ActPnt;
class ChrCam;
class ChrIns;
class DbgMenuItemNode;

// The lock-on's neighbours: the camera's lock notifications, the HUD's enemy gauges (the
// menu manager's) and the character's lock state and eye point. The bases answer as
// if absent (the eye point is the character's position, facing +z, height 0).
class LockTgtCamLinks {
 public:
  virtual ~LockTgtCamLinks() {}
  virtual void NotifyLockRefused(ChrCam* cam) { (void)cam; }
  virtual void NotifyNoLockTarget(ChrCam* cam) { (void)cam; }
  virtual void SetCamLockTarget(ChrCam* cam, const Vec4& position, bool typeSeven) {
    (void)cam, (void)position, (void)typeSeven;
  }
  // The character's floating enemy gauge, through the menu manager's gauge slots.
  virtual void ShowEnemyGauge(tl_int32 handle);
  // The character's no-gauge flag (bit 3 of its gauge flag byte).
  virtual bool HasNoGauge(ChrIns* chr) { return (void)chr, false; }
  virtual bool IsChrTypeSeven(ChrIns* chr) { return (void)chr, false; }
  virtual void SetLockOnState(ChrIns* chr, bool on, const Vec4* target) { (void)chr, (void)on, (void)target; }
  // The character of an owner handle (the world character manager's lookup) and its team.
  virtual ChrIns* FindChr(tl_int32 handle);
  virtual tl_int32 GetTeamType(ChrIns* chr);
  // The camera stick of the active user's pad after the dead zone (axes 18, 19).
  virtual void GetCameraStick(tl_float32* x, tl_float32* y);
  // The camera's view and projection matrices and near distance; false without them.
  virtual bool GetCamMatrices(ChrCam* cam, Mtx44* view, Mtx44* projection, tl_float32* nearDistance) {
    return (void)cam, (void)view, (void)projection, (void)nearDistance, false;
  }
  // The camera's world matrix (position in the fourth row, viewing direction in the
  // third); false without a camera.
  virtual bool GetCamWorldMatrix(ChrCam* cam, Mtx44* out) { return (void)cam, (void)out, false; }
  // Position (w 1), physics-proxy height and facing direction of the locking character.
  virtual void GetBody(ChrIns* chr, Vec4* position, tl_float32* height, Vec4* facing);
};
LockTgtCamLinks& GetLockTgtCamLinks();
void SetLockTgtCamLinks(LockTgtCamLinks* links);

struct LockTgtNode {
  enum : tl_uint8 {
    kHeap = 1u << 0,
    kFree = 1u << 1,
    kInRange = 1u << 4,
    kCurrent = 1u << 5,
    kOccluded = 1u << 6,
    kTested = 1u << 7,
  };
  Vec4 position;
  tl_float32 chrDistance = 0.0f;
  tl_float32 chrCosine = 0.0f;
  tl_float32 camDistance = 0.0f;
  tl_float32 camCosine = 0.0f;
  tl_float32 visibilityTimer = 0.0f;
  tl_float32 invisibleTimer = 0.0f;
  tl_float32 score = 0.0f;
  LockTgtNode* next = nullptr;
  ActPnt* point = nullptr;
  tl_uint8 flags = 0;
};

class LockTgtManImp {
 public:
  static constexpr tl_int32 kPoolSize = 64;

  // Builds the debug page under the root when there is one.
  explicit LockTgtManImp(DbgMenuItemNode* debugRoot = nullptr);
  virtual ~LockTgtManImp();
  LockTgtManImp(const LockTgtManImp&) = delete;
  LockTgtManImp& operator=(const LockTgtManImp&) = delete;

  static LockTgtManImp* Create();
  static void Destroy();
  static LockTgtManImp* GetInstance() { return instance_; }
  // The game's player camera: kept for a manager made later (the in-world step hands its
  // camera over before the characters' managers exist) and given to the one there is.
  static void SetGameCamera(ChrCam* camera);
  // A camera going away is let go of wherever it is held.
  static void ForgetGameCamera(ChrCam* camera);

  // The per-frame step (dt in seconds; the camera matrix of the game camera, may be null).
  void Update(tl_float32 dt, const Mtx44* camera);
  // The current target while the lock is on, else null.
  LockTgtNode* GetLockTarget() const;
  // The best listed node for a homing bullet by the ranges of the LockCamParam row
  // (bullets ask with id 1), or null; no team, sight or fading checks.
  LockTgtNode* FindBulletTarget(tl_int32 lockCamParamId, const Mtx44* camera);
  // Score of a candidate at the distance from the eye point and the cosine to the facing.
  tl_float32 CalcLockScore(tl_float32 distance, tl_float32 cosine) const;
  // The lock range (byte 16) of the LockCamParam row, row 0 when absent, else the
  // current outer radius.
  tl_float32 GetCamParamLockRange(tl_int32 id) const;

  // The debug page (built once) and the debug view of the nodes and targets.
  void BuildDebugMenu(DbgMenuItemNode* root);
  DbgMenuItemNode* GetDebugPage() const { return debugPage_; }
  void DrawDebug(const Mtx44* camera);
  // The text of a node's score: "sc:MAX", "sc:min" or "sc:%0.2f".
  static void FormatScore(tl_float32 score, tl_wchar* out, tl_int32 capacity);

  // The switches of the target by the camera stick: holding it over, or flicking it.
  void UpdateStickSwitch(tl_float32 dt);
  void UpdateFlickSwitch();
  // Moves the lock to the node nearest on screen in the stick direction (sx, sy).
  void SwitchTargetByDirection(tl_float32 sx, tl_float32 sy);

  // ---- the node list (ascending action-point order)
  LockTgtNode* GetHead() const { return head_; }
  tl_int32 CountNodes() const;
  // A node for the point, appended; it takes a reference on the point. Null when the
  // pool is empty and the heap fails.
  LockTgtNode* AppendNode(ActPnt* point);
  // Unlinks the node, drops its reference and frees it.
  void RemoveNode(LockTgtNode* node);

  // ---- state written from outside
  bool IsLockMode = false;
  tl_uint8 lockRequest = 0;
  tl_uint8 cancelRequest = 0;
  ChrCam* chrCam = nullptr;
  tl_float32 switchCoolDown = 0.0f;

  // ---- tunables
  tl_int32 FlickFrames = 5;
  tl_float32 FlickStrength = 0.8f;
  tl_float32 FlickRange = 1.5707964f;
  tl_float32 stickHistory[16][3] = {};
  tl_float32 TgtHeightMax = 10.0f;
  tl_float32 TgtHeightRate = 0.8f;
  tl_float32 VisibleCheckIntervalTime = 0.5f;
  tl_float32 InvisibleLockTimeout = 2.0f;
  tl_float32 LockRangeRadiusBonus = 0.0f;
  tl_float32 BonusDecayStartAng = 0.0f;
  tl_float32 BonusDecayEndAng = 0.6981317f;
  tl_float32 ChrLockRangeMaxRadius = 15.0f;
  tl_float32 ChrAllRangeLockRadius = 4.0f;
  tl_float32 ChrFrontRangeLockHalfAng = 0.5235988f;
  tl_float32 ChrFrontRangeLockRadius = 15.0f;
  tl_float32 ChrFrontScoreAddBonusMax = 10.0f;
  tl_float32 ChrFrontScoreAddBonusMaxEndHalfAng = 0.5235988f;
  tl_float32 frontBonusCos = 0.8660254f;
  tl_float32 CamAllRangeLockRadius = 0.0f;
  tl_float32 camFrontRangeLockHalfAng = 1.0471976f;
  tl_float32 CamFrontRangeLockRadius = 15.0f;
  tl_int32 LockCamParamId = -1;
  tl_int32 MapLockCamParamId = -1;
  tl_float32 LockCamParamBlendRate = 0.1f;

  // ---- debug switches
  bool DebugDrawTarget = false;
  bool DebugDrawVisibility = false;
  bool DebugDraw = false;
  bool LockModeEnabled = true;
  bool PlayerLockEnabled = true;
  bool CamLockEnabled = true;
  bool ForceLockTalkChr = false;
  bool ManualChangeEnabled = true;
  bool FlickSwitchEnabled = false;
  bool AutoChangeEnabled = true;
  bool AutoChangeLimitEnabled = true;
  bool BonusDecayEnabled = true;
  bool InvisibleTimeoutEnabled = false;
  bool CamNonHitTestEnabled = false;
  bool DebugDrawBulletTarget = false;

 private:
  void FreeNode(LockTgtNode* node);
  // The eye point, facing and camera of one update with its cosines.
  struct View {
    tl_float32 eye[3] = {};
    tl_float32 chrDir[3] = {0.0f, 0.0f, 1.0f};
    tl_float32 camPos[3] = {};
    tl_float32 camDir[3] = {0.0f, 0.0f, 1.0f};
    tl_float32 cosChrFront = 0.0f, cosCamFront = 0.0f, cosStart = 1.0f, cosEnd = 1.0f;
  };
  View MakeView(ChrIns* locker, const Mtx44* camera) const;
  // Writes the node's distances and cosines; whether it lies in the ranges with bonus b
  // (decayed by the camera angle) inside the outer radius.
  bool Measure(const View& v, LockTgtNode* node, tl_float32 b, tl_float32 outer) const;
  // Steps 7-13 of the update, with a locking character.
  void UpdateTargets(tl_float32 dt, const Mtx44* camera, ChrIns* locker, bool newRequest);

  static LockTgtManImp* instance_;

  LockTgtNode* head_ = nullptr;
  LockTgtNode* tail_ = nullptr;
  LockTgtNode* free_ = nullptr;
  LockTgtNode pool_[kPoolSize];
  DbgMenuItemNode* debugPage_ = nullptr;
};

}  // namespace NS_ZARN
