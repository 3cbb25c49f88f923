// The follow camera's lock-camera rows (chosen by the map, an event, a boss fight or the
// debug menu, blended toward a little every update) and its lock-on framing and nudge.
#include <cmath>

#include "Math/Scalar.h"
#include "Source/Camera/Follow/ChrExFollowCam.h"
#include "Source/Camera/Follow/FollowCamMath.h"
#include "Source/Res/Param/Solo/SoloParamMan.h"
#include "Source/Sys/GameMan/GameMan.h"

namespace NS_ZARN {

using namespace followcam;

namespace {


// The floats of a row the camera reads: distance, lowest pitch (degrees), shift ratio,
// pivot height, (unread), vertical field of view (degrees).
constexpr tl_uint32 kRowBytesRead = 24;

}  // namespace

void ChrExFollowCam::UpdateLockCamParam() {
  tl_int32 id = MapLockCamParamId;
  GameMan* game = GameMan::GetInstance();
  const tl_int32 eventRequest = game ? game->camModeParamTargetId : -1;
  const tl_int32 bossRequest = game ? game->camModeParamTargetIdForBossLock : -1;
  if (EventLockCamParamId >= 0) {
    id = EventLockCamParamId;
  } else if (eventRequest >= 0) {
    id = eventRequest;
  }
  if (IsBossLock) {
    if (BossLockCamParamId >= 0) {
      id = BossLockCamParamId;
    } else if (bossRequest >= 0) {
      id = bossRequest;
    }
  }
  if (LockCamParamId >= 0) id = LockCamParamId;
  if (game) {
    game->camModeParamTargetId = -1;
    game->camModeParamTargetIdForBossLock = -1;
  }

  SoloParamMan* params = SoloParamMan::GetInstance();
  if (!params || !params->GetSlotTable(kLockCamParamSlot)) return;
  SoloRow row = SoloFindRow(kLockCamParamSlot, id);
  if (!row) row = SoloFindRow(kLockCamParamSlot, 0);
  // A row too short for the fields read counts as missing.
  if (!row.Holds(0, kRowBytesRead)) return;
  const tl_float32 k = LockCamParamLerpRate;
  const auto blend = [k](tl_float32* field, tl_float32 value) { *field = *field + (value - *field) * k; };
  blend(&CamDistTarget, row.F32(0, CamDistTarget));
  blend(&RotRange.MinX, row.F32(4, 0.0f) * kDegree);
  blend(&LockRotXShiftRatio, row.F32(8, LockRotXShiftRatio));
  blend(&ChrOrgOffset.y, row.F32(12, ChrOrgOffset.y));
  blend(&fov_, Clamp(row.F32(20, 43.0f), 38.0f, 48.0f) * kDegree);
}

void ChrExFollowCam::FrameLockOn() {
  const Vec4 a = Sub(LockOnTargetPos, RotCenterPos);
  const tl_float32 pitchA = DirToPitchOr(a, CamRotX), yawA = DirToYawOr(a, CamRotY);
  const Vec4 b = Sub(RotCenterPos, FulcrumPos);
  const tl_float32 pitchB = DirToPitchOr(b, CamRotX), yawB = DirToYawOr(b, CamRotY);
  const tl_float32 s = LockRotXShiftRatio * fov_ * 0.5f;
  const tl_float32 h = FastSin(s) * Length(b);
  const tl_float32 la = Length(a);
  const tl_float32 e = la <= h ? kDegree * 90.0f : std::asin(h / la);

  // Pitch limits by the height difference; with Begin = End the weight is 1 above that
  // height and 0 at or below it.
  const tl_float32 dy = std::fabs(a.y);
  tl_float32 t;
  if (RotRangeLerpHeight.End == RotRangeLerpHeight.Begin) {
    t = dy > RotRangeLerpHeight.Begin ? 1.0f : 0.0f;
  } else {
    t = Clamp((dy - RotRangeLerpHeight.Begin) / (RotRangeLerpHeight.End - RotRangeLerpHeight.Begin), 0.0f, 1.0f);
  }
  const tl_float32 lo = RotRangeAtLock.MinX + (RotRange.MinX - RotRangeAtLock.MinX) * t;
  const tl_float32 hi = RotRangeAtLock.MaxX + (RotRange.MaxX - RotRangeAtLock.MaxX) * t;
  const tl_float32 goalX = Clamp(pitchA + s + e, lo, hi);
  const tl_float32 goalY = yawA;

  const tl_float32 dX = TLWrapAnglePi(goalX - pitchB), dY = TLWrapAnglePi(goalY - yawB);
  const tl_float32 x1 = TLWrapAnglePi(pitchB + dX * LockRotChaseRate);
  const tl_float32 y1 = TLWrapAnglePi(yawB + dY * LockRotChaseRate);
  const tl_float32 p = LockRotChasePlayAng;
  const tl_float32 stepX = TLWrapAnglePi(x1 - pitchB), stepY = TLWrapAnglePi(y1 - yawB);
  if (dX * dX + dY * dY < p * p) {
    CamRotX = pitchB;
    CamRotY = yawB;
  } else if (stepX * stepX + stepY * stepY < p * p) {
    const tl_float32 n = std::sqrt(dX * dX + dY * dY);
    CamRotX = TLWrapAnglePi((dX - dX / n * p) * LockRotChaseRate + pitchB);
    CamRotY = TLWrapAnglePi((dY - dY / n * p) * LockRotChaseRate + yawB);
  } else {
    CamRotX = x1;
    CamRotY = y1;
  }
  IsForceFrontLock = false;
  ForceFrontLockRotX = CamRotX;
  ForceFrontLockRotY = CamRotY;
  if (UpdateTargetRotXByLock) {
    TargetRotX = CamRotX;
  } else {
    ForceFrontLockRotX = TargetRotX;
  }
}

void ChrExFollowCam::NudgeLockOn(const Vec4& stick) {
  LockCamAdjustRotX += (LockCamAdjustRotXMax * stick.x - LockCamAdjustRotX) * LockCamAdjustRotChaseRate;
  LockCamAdjustRotY += (LockCamAdjustRotYMax * stick.y - LockCamAdjustRotY) * LockCamAdjustRotChaseRate;
  CamRotX = TLWrapAnglePi(CamRotX + LockCamAdjustRotX);
  CamRotY = TLWrapAnglePi(CamRotY + LockCamAdjustRotY);
}

}  // namespace NS_ZARN
