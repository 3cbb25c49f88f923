// The camera of ordinary play: a third-person camera that follows the focus character,
// turns with the pad's camera stick, frames a lock-on target, keeps out of walls through
// sphere casts against the physics world and yields a world matrix and a field of view.
// The player camera controller owns it, feeds its inputs before each update and copies
// the result; the camera itself never records HG commands.
//
// Seven tracked points are carried from update to update (pivot origin, pivot, look-at
// point, rotation centre, fulcrum, camera target, chased camera position). Each update
// carries them with the ground, rebuilds the character frame and pivot, follows the
// character partly, chooses the two camera angles (reset, lock-on framing, turn to front
// or the tracked points), turns with the stick, places the fulcrum and target along the
// view direction, keeps them out of walls, chases the camera position and builds the
// matrix looking at the pivot, then backs out of territory spheres.
//
// The sources follow the update's stages: ChrExFollowCam.cpp (the class, its defaults and
// the order of an update), ChrExFollowCamRotation.cpp (stick, reset, turn to front, pitch
// return), ChrExFollowCamTracking.cpp (carry, character frame, placement, chase and the
// matrix), ChrExFollowCamLock.cpp (lock-camera rows and lock-on framing),
// ChrExFollowCamCollision.cpp (pull-ins, wall escape, final cast, territories) and
// ChrExFollowCamDebug.cpp (its debug-menu node and debug drawing).
//
// Rates are fractions per update and so tied to the fixed 1/30 s step. Main thread only.
#pragma once

#include "Math/MathTypes.h"
#include "Source/Camera/ZarnHgCam.h"

struct Plane;

namespace NS_ZARN {

class DbgMenuNode;
class ZarnPhysWorld;

// What the camera needs of its character: the physics proxy's position (the pivot of a
// platform's turn), the proxy's orientation and position as a 4x4 matrix (rows x, y, z,
// position; its z row negated is the facing direction) and the active manipulator's
// camera input (x: vertical stick axis, drives the pitch; y: horizontal axis, drives the
// yaw; each in -1..1; z 0; w not read).
class FollowCamChr {
 public:
  virtual ~FollowCamChr() {}
  virtual Vec4 GetProxyPosition() const = 0;
  virtual void GetProxyMatrix(Mtx44* out) const = 0;
  virtual Vec4 GetCameraInput() const = 0;
};

// One action point of the action-point list.
struct FollowCamActionPoint {
  static constexpr tl_uint8 kTerritory = 2;  // a territory the camera stays out of
  Vec4 position;
  tl_uint8 radius;  // whole metres
  tl_uint8 flags;
};

// The camera's neighbours that live elsewhere: the action-point list and the frame's
// debug drawing list. The defaults answer as if both were absent (no points, nothing
// drawn).
class FollowCamLinks {
 public:
  virtual ~FollowCamLinks() {}
  virtual tl_int32 GetActionPointCount() const { return 0; }
  // False for an index outside the list.
  virtual bool GetActionPoint(tl_int32 index, FollowCamActionPoint* out) const { return (void)index, (void)out, false; }

  // Debug drawing: a reset of the drawing state, the two colours of the next shape, and
  // the shapes.
  virtual void DrawReset() {}  // default: a debug hook
  virtual void DrawSetPrimaryColor(const Vec4& colour) { (void)colour; }  // default: a debug hook
  virtual void DrawSetSecondaryColor(const Vec4& colour) { (void)colour; }  // default: a debug hook
  // Default: a debug hook.
  virtual void DrawSphere(const Vec4& centre, tl_float32 radius) { (void)centre, (void)radius; }
  // Default: a debug hook.
  virtual void DrawCylinder(const Vec4& from, const Vec4& to, tl_float32 radius) { (void)from, (void)to, (void)radius; }
  virtual void DrawAxes(const Mtx44& matrix) { (void)matrix; }  // default: a debug hook
  // Default: a debug hook.
  virtual void DrawFrustum(const Plane* sixPlanes, const Mtx44& matrix) { (void)sixPlanes, (void)matrix; }
};

// The links in use: the program's own (all absent) until one is set; null restores it.
void SetFollowCamLinks(FollowCamLinks* links);
FollowCamLinks& GetFollowCamLinks();

struct FollowCamPairXY {
  tl_float32 X;
  tl_float32 Y;
};
struct FollowCamRange {
  tl_float32 MaxX;
  tl_float32 MinX;
};
struct FollowCamLerpHeight {
  tl_float32 Begin;
  tl_float32 End;
};

class ChrExFollowCam : public ZarnPersCam {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  static constexpr tl_float32 kDegree = 0.017453292f;
  static constexpr tl_float32 kTiny = 0.00001f;
  // The lock-camera parameter table's slot in the solo parameter manager.
  static constexpr tl_int32 kLockCamParamSlot = 31;
  // The collision filter word of every camera cast: layer 36 alone.
  static constexpr tl_uint32 kCastFilter = 36;

  // The program-wide new-camera flag: set, the camera escapes walls by turning; clear,
  // it pulls its fulcrum and target in front of them. 1 at start; the player camera
  // controller writes it from the player's options every frame.
  static bool newCameraFlag;
  // The program-wide shade of the territory spheres' red and blue (0.25 at start).
  static tl_float32 territoryShade;

  ChrExFollowCam();
  // Removes the debug-menu node from its parent first.
  ~ChrExFollowCam() override;

  // The per-frame update (dt: the fixed step). Without a character only the
  // lock-camera blend and the turning speeds run; without a world every cast counts as
  // a miss and the wings and territory casts are skipped.
  void Update(tl_float32 dt, const FollowCamChr* chr, ZarnPhysWorld* world);
  using ZarnHgCam::Update;

  // The yaw and pitch of the world matrix's forward row, or CamRotY / CamRotX when that
  // row gives none.
  tl_float32 GetCamRotY() const;
  tl_float32 GetCamRotX() const;
  void SetMapLockCamParamId(tl_int32 id) { MapLockCamParamId = id; }

  // The debug-menu node "ChrFollowCam" under the parent (a node built before is removed
  // first); nothing without a parent.
  void SetupDbgMenu(DbgMenuNode* parent);
  DbgMenuNode* GetDbgMenuNode() const { return dbgNode_; }
  // Draws the points, frame and frustum (EnableDbgDisp) and the wall wings
  // (EnableDbgDispForEscapeWallWing) through the links; nothing with both off.
  void DrawDebug();

  // ---- angle helpers: atan2(v.x, v.z) and -atan2(v.y, |v.xz|), or the fallback where
  // the direction gives no angle.
  static tl_float32 DirToYawOr(const Vec4& v, tl_float32 fallback);
  static tl_float32 DirToPitchOr(const Vec4& v, tl_float32 fallback);

  // ---- the stages of an update, in their order (public for the tests of each stage)
  void UpdateLockCamParam();                                   // 1
  void UpdateRotSpeed();                                       // 2
  void Carry(tl_float32 dt, const FollowCamChr& chr);          // 3 (and the snapshot)
  void UpdateFulcrumDistByCamDist();                           // 4
  bool UpdateHandControl(tl_float32 dt, const Vec4& stick);    // 5: true when the stick is active
  void UpdateChrFrame(const FollowCamChr& chr);                // 6
  void FollowChr();                                            // 7
  void SelectAngles();                                         // 8
  void FrameLockOn();                                          // 8, locked on
  void UpdateFrontTurn(tl_float32 dt, bool stickActive);       // 9
  void UpdateRotCtrlTimers(tl_float32 dt);                     // 10
  void RotateByStick(tl_float32 dt, const Vec4& stick, bool stickActive);  // 11
  void NudgeLockOn(const Vec4& stick);                         // 11, locked on
  void ReturnPitch();                                          // 12
  void PlaceFulcrumAndTarget(ZarnPhysWorld* world);            // 13
  void EscapeWall(tl_float32 dt, ZarnPhysWorld* world);        // 14
  void ChaseAndBuildMatrix(ZarnPhysWorld* world);              // 15
  void EndUpdate();                                            // 16
  void AvoidTerritory(ZarnPhysWorld* world);                   // 17

  // The point o + v x (max(|v| f, 0.00001) / |v|) of a cast from o along v that hits at
  // fraction f; the point o + v unchanged on a miss or without a world. True on a hit.
  bool PullIn(ZarnPhysWorld* world, const Vec4& origin, Vec4* point) const;
  // The two wings: start points and cast vectors (plus wing first).
  void GetWings(Vec4* startPlus, Vec4* vectorPlus, Vec4* startMinus, Vec4* vectorMinus) const;

  // ---- tracked state
  Mtx44 ChrMtx;
  Vec4 ChrOrgPos;
  Vec4 PivotPos;
  Vec4 LookAtPos;
  Vec4 RotCenterPos;
  Vec4 FulcrumPos;
  Vec4 CamPosTarget;
  Vec4 CamPos;
  Vec4 CarryVelocity;
  Vec4 CarryAngularVelocity;
  tl_float32 RotCtrlRate;
  tl_float32 RotCtrlEndWaitRemainTime;
  tl_float32 RotHiSpeedRate;
  bool ResetRequest;
  bool ResetCamRot;
  tl_float32 CamRotX;
  tl_float32 CamRotY;
  tl_float32 ResetCamRotX;
  tl_float32 ResetCamRotY;
  tl_float32 TargetRotX;
  tl_float32 TransChaseByControlEndRate;
  tl_float32 TransChaseByControlEndWaitRemainTime;
  bool IsHandControl;

  // ---- tuning values
  Vec4 ChrOrgOffset;
  tl_float32 FulcrumDistRateByLrMoveMaxDist;
  tl_float32 FulcrumDistRateMinByLrMove;
  tl_float32 FulcrumDistRateMaxByLrMove;
  tl_float32 FulcrumDistRate;
  tl_float32 FulcrumDist;
  tl_float32 CamDist;
  tl_float32 CamDistTarget;
  tl_float32 CamCastSphereRadius;
  tl_float32 ChrTransChaseRate;
  tl_float32 ChrTransChaseRateForNormal;
  tl_float32 ChrTransChaseRateForEscapeWall;
  tl_float32 TargetTransChaseRate;
  tl_float32 TargetRotXChaseRate;
  tl_float32 TargetChaseRateXZ;
  tl_float32 TargetChaseRateXZForNormal;
  tl_float32 TargetChaseRateXZForEscapeWall;
  tl_float32 TargetChaseRateY;
  tl_float32 TargetChaseRateMinAng;
  tl_float32 TargetChaseRateMaxAng;
  tl_float32 TargetChaseDistRate;
  tl_float32 TargetChaseRateAtLockXZ;
  tl_float32 TargetChaseRateAtLockY;
  tl_float32 TargetChaseRateMinAngAtLock;
  tl_float32 TtargetChaseRateMaxAngAtLock;
  tl_float32 TransChaseByControlEndWaitTime;
  tl_float32 TransChaseByControlEndReleaseTime;
  tl_float32 RotCtrlEndWaitTime;
  tl_float32 RotCtrlEndReleaseTime;
  tl_float32 RotHiSpeedRateIncTime;
  FollowCamRange RotRange;
  FollowCamRange RotRangeAtLock;
  FollowCamLerpHeight RotRangeLerpHeight;
  FollowCamPairXY RotSpeed;
  FollowCamPairXY RotSpeedMin;
  FollowCamPairXY RotSpeedMax;
  FollowCamPairXY RotHiSpeed;
  FollowCamPairXY RotHiSpeedMin;
  FollowCamPairXY RotHiSpeedMax;
  tl_float32 OptionRotSpeedRate;
  tl_float32 DirectPitchAng;
  tl_float32 DirectPitchRate;
  tl_float32 LockRotChaseRate;
  tl_float32 LockRotChasePlayAng;
  tl_float32 LockRotXShiftRatio;

  // ---- lock-on and turn to front
  Vec4 LockOnTargetPos;
  bool IsLockOn;
  bool IsBossLock;
  bool FrontTurnRequest;
  bool IsForceFrontLock;
  tl_float32 ForceFrontLockRemainTime;
  tl_float32 ForceFrontLockTime;
  tl_float32 ForceFrontLockRotX;
  tl_float32 ForceFrontLockRotY;
  bool UpdateTargetRotXByLock;
  bool UpdateTargetRotXByFrontLock;
  bool EnableLockCamAdjust;
  tl_float32 LockCamAdjustRotX;
  tl_float32 LockCamAdjustRotY;
  tl_float32 LockCamAdjustRotXMax;
  tl_float32 LockCamAdjustRotYMax;
  tl_float32 LockCamAdjustRotChaseRate;

  // ---- collision
  bool IsEscapeWallMode;
  tl_float32 EscapeWallRotX;
  tl_float32 EscapeWallRotY;
  tl_float32 EscapeWallRotAddX;
  tl_float32 EscapeWallRotAddY;
  tl_float32 EscapeWallRotMaxX;
  tl_float32 EscapeWallRotMaxY;
  tl_float32 EscapeWallRotDampRatio;
  tl_float32 EscapeWallWingAngY;
  tl_float32 EscapeWallWingLen;
  tl_float32 EscapeWallWingRadius;
  tl_float32 EscapeWallWingSeparate;
  tl_float32 EscapeWallWingHitFractionPlus;
  tl_float32 EscapeWallWingHitFractionMinus;
  bool UseTerritoryAvoid;
  bool DispTerritoryAvoid;
  Mtx44 TerritoryAvoidMtx;

  // ---- lock-camera parameter selection
  tl_int32 LockCamParamId;
  tl_int32 EventLockCamParamId;
  tl_int32 BossLockCamParamId;
  tl_int32 MapLockCamParamId;
  tl_float32 LockCamParamLerpRate;

  // ---- control and debug
  bool IsPadControl;
  bool EnableDbgDisp;
  bool EnableDbgDispForEscapeWallWing;
  bool EnableChrFollowCam;
  bool EnableMapCamModeParam;
  bool EnableCamHeightAutoAdjust;

 private:
  // The state saved right after the carry; the NaN guards restore it.
  struct Snapshot {
    Mtx44 world;
    Mtx44 chrMtx;
    Vec4 pivot, lookAt, rotCenter, fulcrum, camPosTarget, camPos;
  };
  // The wing-hit flag of the current update (set by the wall escape).
  bool wingHit_ = false;
  Snapshot saved_;
  DbgMenuNode* dbgNode_ = nullptr;
};

}  // namespace NS_ZARN
