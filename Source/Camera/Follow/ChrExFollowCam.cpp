/*
 * Sets the follow camera's defaults and runs its per-frame update as a fixed sequence of stages.
 * The stages pass most of their results through the object's own fields rather than through return
 * values, so their order in Update is part of the behaviour. The direction helpers turn a vector
 * into yaw and pitch with a fallback where no angle exists. The links to action points and debug
 * drawing are one program-wide pointer backed by a do-nothing default.
 */
#include "Source/Camera/Follow/ChrExFollowCam.h"

#include <cmath>

#include "ClassLibrary/Core/System/TLRuntime.h"
#include "ClassLibrary/Core/System/TLSystemProperties.h"
#include "Math/Matrix.h"
#include "Source/DbgMenu/DbgMenuItem.h"

namespace NS_ZARN {

TL_IMPLEMENT_RUNTIME_CLASS(ChrExFollowCam, "ChrExFollowCam");
TL_RUNTIME_BASE_CLASS(ChrExFollowCam, ZarnPersCam);

bool ChrExFollowCam::newCameraFlag = true;
tl_float32 ChrExFollowCam::territoryShade = 0.25f;

namespace {

// Stands in while no links are set, so GetFollowCamLinks can return a reference without its
// callers testing for null.
FollowCamLinks g_absentLinks;
FollowCamLinks* g_links = nullptr;

bool ReadUseChrFollowCam() {
  TLSY::TLRuntime* runtime = TLSY::TLGetRuntime();
  TLSystemProperties* properties = runtime ? runtime->GetSystemProperties() : nullptr;
  // A missing runtime or missing properties count as true, the same default as a missing entry.
  return properties ? properties->GetBool(u"Game.IsUseChrFollowCam", true) : true;
}

constexpr Vec4 kOrigin = {0.0f, 0.0f, 0.0f, 1.0f};
constexpr Vec4 kZero = {0.0f, 0.0f, 0.0f, 0.0f};

}  // namespace

// Only the pointer is kept: the caller still owns the links and must pass null here before
// destroying them.
void SetFollowCamLinks(FollowCamLinks* links) { g_links = links; }
FollowCamLinks& GetFollowCamLinks() { return g_links ? *g_links : g_absentLinks; }

// Most fields have no initialiser in the class, so a field added there without one must be given
// its value here. Angles are in radians.
ChrExFollowCam::ChrExFollowCam() {
  const tl_float32 d = kDegree;
  Mtx44SetIdentity(&ChrMtx);
  ChrOrgPos = PivotPos = LookAtPos = RotCenterPos = FulcrumPos = CamPosTarget = CamPos = kOrigin;
  CarryVelocity = CarryAngularVelocity = kZero;
  RotCtrlRate = 0.0f;
  RotCtrlEndWaitRemainTime = 0.0f;
  RotHiSpeedRate = 0.0f;
  ResetRequest = true;
  ResetCamRot = false;
  CamRotX = CamRotY = 0.0f;
  ResetCamRotX = ResetCamRotY = 0.0f;
  TargetRotX = 0.0f;
  TransChaseByControlEndRate = 0.0f;
  TransChaseByControlEndWaitRemainTime = 0.0f;
  IsHandControl = false;

  ChrOrgOffset = {0.0f, 1.42f, 0.0f, 1.0f};
  FulcrumDistRateByLrMoveMaxDist = 0.3f;
  FulcrumDistRateMinByLrMove = 0.1f;
  FulcrumDistRateMaxByLrMove = 0.99f;
  // Agrees with the two distances below: 4.0 x 0.5 = 2.0.
  FulcrumDistRate = 0.5f;
  FulcrumDist = 2.0f;
  CamDist = 4.0f;
  CamDistTarget = 4.0f;
  CamCastSphereRadius = 0.05f;
  ChrTransChaseRate = 0.1f;
  ChrTransChaseRateForNormal = 0.1f;
  ChrTransChaseRateForEscapeWall = 0.15f;
  TargetTransChaseRate = 0.3f;
  TargetRotXChaseRate = 0.3f;
  TargetChaseRateXZ = 0.1f;
  TargetChaseRateXZForNormal = 0.1f;
  TargetChaseRateXZForEscapeWall = 0.15f;
  TargetChaseRateY = 0.03f;
  TargetChaseRateMinAng = 0.00017453292f;
  TargetChaseRateMaxAng = 0.00034906584f;
  TargetChaseDistRate = 0.4f;
  TargetChaseRateAtLockXZ = 0.4f;
  TargetChaseRateAtLockY = 0.3f;
  TargetChaseRateMinAngAtLock = 0.0f;
  TtargetChaseRateMaxAngAtLock = 0.0f;
  TransChaseByControlEndWaitTime = 0.0f;
  TransChaseByControlEndReleaseTime = 1.0f;
  RotCtrlEndWaitTime = 2.0f;
  RotCtrlEndReleaseTime = 1.0f;
  RotHiSpeedRateIncTime = 0.6f;
  RotRange = {1.2217305f, -0.69813168f};
  RotRangeAtLock = {0.69813168f, -0.69813168f};
  RotRangeLerpHeight = {0.5f, 2.0f};
  // RotSpeed and RotHiSpeed are derived values that UpdateRotSpeed overwrites on each update. To
  // tune them, change the Min and Max pairs or OptionRotSpeedRate; the defaults match what an
  // option rate of 0.5 yields.
  RotSpeed = {2.0943952f, 2.0943952f};
  RotSpeedMin = {1.3962634f, 1.3962634f};
  RotSpeedMax = {4.1887903f, 4.1887903f};
  RotHiSpeed = {4.5378561f, 4.5378561f};
  RotHiSpeedMin = {3.1415927f, 3.1415927f};
  RotHiSpeedMax = {8.7266464f, 8.7266464f};
  OptionRotSpeedRate = 0.5f;
  DirectPitchAng = 1.0471976f;
  DirectPitchRate = 0.06f;
  LockRotChaseRate = 0.3f;
  LockRotChasePlayAng = 0.052359879f;
  LockRotXShiftRatio = 0.6f;

  LockOnTargetPos = kOrigin;
  IsLockOn = IsBossLock = FrontTurnRequest = IsForceFrontLock = false;
  ForceFrontLockRemainTime = 0.0f;
  ForceFrontLockTime = 0.3f;
  ForceFrontLockRotX = ForceFrontLockRotY = 0.0f;
  UpdateTargetRotXByLock = UpdateTargetRotXByFrontLock = EnableLockCamAdjust = false;
  LockCamAdjustRotX = LockCamAdjustRotY = 0.0f;
  LockCamAdjustRotXMax = 0.10471976f;
  LockCamAdjustRotYMax = 0.13962634f;
  LockCamAdjustRotChaseRate = 0.3f;

  IsEscapeWallMode = false;
  EscapeWallRotX = EscapeWallRotY = 0.0f;
  EscapeWallRotAddX = EscapeWallRotAddY = 1.0471976f;
  EscapeWallRotMaxX = EscapeWallRotMaxY = 4.1887903f;
  EscapeWallRotDampRatio = 0.55f;
  EscapeWallWingAngY = 5.0f * d;
  EscapeWallWingLen = 2.0f;
  EscapeWallWingRadius = 0.01f;
  EscapeWallWingSeparate = 0.34f;
  EscapeWallWingHitFractionPlus = EscapeWallWingHitFractionMinus = 0.0f;
  UseTerritoryAvoid = true;
  DispTerritoryAvoid = false;
  Mtx44SetIdentity(&TerritoryAvoidMtx);

  LockCamParamId = EventLockCamParamId = BossLockCamParamId = MapLockCamParamId = -1;
  LockCamParamLerpRate = 0.05f;

  IsPadControl = true;
  EnableDbgDisp = EnableDbgDispForEscapeWallWing = false;
  // Read once per camera, so a later change of the property does not reach a camera that already
  // exists.
  EnableChrFollowCam = ReadUseChrFollowCam();
  EnableMapCamModeParam = false;
  EnableCamHeightAutoAdjust = false;

  // Comes last so that the snapshot copies points and matrices that are already set, leaving it
  // valid before the first Carry.
  saved_ = Snapshot{world_, ChrMtx, PivotPos, LookAtPos, RotCenterPos, FulcrumPos, CamPosTarget, CamPos};
}

ChrExFollowCam::~ChrExFollowCam() {
  // The parent owns the node: removing it deletes it with the entries that point into
  // this camera.
  if (dbgNode_ && dbgNode_->GetParent()) dbgNode_->GetParent()->RemoveChild(dbgNode_);
  dbgNode_ = nullptr;
}

tl_float32 ChrExFollowCam::DirToYawOr(const Vec4& v, tl_float32 fallback) {
  // Only an exactly vertical or zero vector takes the fallback. Yaw is 0 along +Z and grows
  // towards +X, so (1, 0, 0) gives pi / 2.
  if (v.x == 0.0f && v.z == 0.0f) return fallback;
  return std::atan2(v.x, v.z);
}

tl_float32 ChrExFollowCam::DirToPitchOr(const Vec4& v, tl_float32 fallback) {
  const tl_float32 horizontal = std::sqrt(v.x * v.x + v.z * v.z);
  if (v.y == 0.0f && horizontal == 0.0f) return fallback;
  // The minus sign makes looking down positive: (0, -1, 1) gives +0.785, which is 45 degrees. A
  // vertical vector still has a pitch, unlike a yaw.
  return -std::atan2(v.y, horizontal);
}

// When the camera looks straight up or down the forward row has no yaw, and the stored CamRotY is
// returned instead.
tl_float32 ChrExFollowCam::GetCamRotY() const { return DirToYawOr(world_.Row(2), CamRotY); }
tl_float32 ChrExFollowCam::GetCamRotX() const { return DirToPitchOr(world_.Row(2), CamRotX); }

void ChrExFollowCam::UpdateRotSpeed() {
  // Squaring makes the option finer at its low end: 0 gives the minimum, 1 the maximum, and 0.5
  // only a quarter of the way, 1.396 + (4.189 - 1.396) x 0.25 = 2.094 radians.
  const tl_float32 s = OptionRotSpeedRate * OptionRotSpeedRate;
  RotSpeed.X = RotSpeedMin.X + (RotSpeedMax.X - RotSpeedMin.X) * s;
  RotSpeed.Y = RotSpeedMin.Y + (RotSpeedMax.Y - RotSpeedMin.Y) * s;
  RotHiSpeed.X = RotHiSpeedMin.X + (RotHiSpeedMax.X - RotHiSpeedMin.X) * s;
  RotHiSpeed.Y = RotHiSpeedMin.Y + (RotHiSpeedMax.Y - RotHiSpeedMin.Y) * s;
}

void ChrExFollowCam::Update(tl_float32 dt, const FollowCamChr* chr, ZarnPhysWorld* world) {
  UpdateLockCamParam();
  UpdateRotSpeed();
  // The two stages above need no character, so they keep running without one; the tracked points
  // and the matrix then stay as they were.
  if (!chr) return;
  // Carry also takes the snapshot that the NaN guards restore, so stages that move the tracked
  // points belong after it.
  Carry(dt, *chr);
  UpdateFulcrumDistByCamDist();
  // With pad control off a zero stick is fed in rather than the stages being skipped, so the
  // hand-control and timer stages still run.
  const Vec4 stick = IsPadControl ? chr->GetCameraInput() : kZero;
  // Decided once here and passed on, so the turn to front and the stick rotation act on the same
  // answer within an update.
  const bool stickActive = UpdateHandControl(dt, stick);
  UpdateChrFrame(*chr);
  FollowChr();
  SelectAngles();
  UpdateFrontTurn(dt, stickActive);
  UpdateRotCtrlTimers(dt);
  RotateByStick(dt, stick, stickActive);
  ReturnPitch();
  PlaceFulcrumAndTarget(world);
  EscapeWall(dt, world);
  ChaseAndBuildMatrix(world);
  EndUpdate();
  // Runs after the matrix is built because it corrects the finished camera rather than the target
  // it chases.
  AvoidTerritory(world);
}

}  // namespace NS_ZARN
