// The follow camera's two angles: hand control, where the angles come from (reset,
// lock-on, a turn to front, the tracked points), the turn to front in progress, the
// rotation-control timers, the stick's turn and the pitch's return.
#include <cmath>

#include "Math/Scalar.h"
#include "Source/Camera/Follow/ChrExFollowCam.h"
#include "Source/Camera/Follow/FollowCamMath.h"

namespace NS_ZARN {

using namespace followcam;

namespace {



// The yaw of the horizontal part of the character frame's forward row.
tl_float32 FacingYaw(const Mtx44& chrMtx, tl_float32 fallback) {
  const Vec4 f = {chrMtx.m[2][0], 0.0f, chrMtx.m[2][2], 0.0f};
  return ChrExFollowCam::DirToYawOr(f, fallback);
}

}  // namespace

bool ChrExFollowCam::UpdateHandControl(tl_float32 dt, const Vec4& stick) {
  // Lock-on ignores the stick unless the lock adjustment is enabled.
  if (ResetRequest || (IsLockOn && !EnableLockCamAdjust)) {
    IsHandControl = false;
    TransChaseByControlEndRate = 1.0f;
    TransChaseByControlEndWaitRemainTime = TransChaseByControlEndWaitTime;
    return false;
  }
  if (stick.x != 0.0f || stick.y != 0.0f) {
    IsHandControl = true;
    TransChaseByControlEndRate = 0.0f;
    TransChaseByControlEndWaitRemainTime = 0.0f;
    return true;
  }
  // The first update after release restarts the wait and counts nothing down yet.
  if (IsHandControl) {
    IsHandControl = false;
    TransChaseByControlEndRate = 1.0f;
    TransChaseByControlEndWaitRemainTime = TransChaseByControlEndWaitTime;
    return false;
  }
  // The rate stays at 1 during the wait and then falls to 0. The spent timer is set back to 0, so
  // the next subtraction makes it negative and the fall goes on.
  TransChaseByControlEndWaitRemainTime -= dt;
  if (TransChaseByControlEndWaitRemainTime >= 0.0f) {
    TransChaseByControlEndRate = 1.0f;
  } else {
    TransChaseByControlEndWaitRemainTime = 0.0f;
    TransChaseByControlEndRate -= dt / TransChaseByControlEndReleaseTime;
    if (TransChaseByControlEndRate < 0.0f) TransChaseByControlEndRate = 0.0f;
  }
  return false;
}

// Reset wins over lock-on, lock-on over a requested turn to front, and the tracked points come
// last.
void ChrExFollowCam::SelectAngles() {
  if (ResetRequest) {
    if (ResetCamRot) {
      ResetCamRot = false;
      CamRotX = ResetCamRotX;
      CamRotY = ResetCamRotY;
    } else {
      CamRotX = 0.0f;
      CamRotY = FacingYaw(ChrMtx, CamRotY);
    }
    IsForceFrontLock = false;
    ForceFrontLockRotX = CamRotX;
    ForceFrontLockRotY = CamRotY;
    // With the resting pitch equal to the new pitch, ReturnPitch has no gap to close after a
    // reset.
    TargetRotX = CamRotX;
    return;
  }
  if (IsLockOn) {
    FrameLockOn();
    return;
  }
  if (FrontTurnRequest) {
    // Only the goal and timer are set here; UpdateFrontTurn moves the angles. The goal pitch is
    // level, or the resting pitch when UpdateTargetRotXByFrontLock is off.
    IsForceFrontLock = true;
    ForceFrontLockRotX = 0.0f;
    ForceFrontLockRotY = FacingYaw(ChrMtx, ForceFrontLockRotY);
    if (UpdateTargetRotXByFrontLock) {
      TargetRotX = CamRotX;
    } else {
      ForceFrontLockRotX = TargetRotX;
    }
    ForceFrontLockRemainTime = ForceFrontLockTime;
    return;
  }
  const Vec4 v = Sub(RotCenterPos, FulcrumPos);
  CamRotX = DirToPitchOr(v, CamRotX);
  CamRotY = DirToYawOr(v, CamRotY);
}

void ChrExFollowCam::UpdateFrontTurn(tl_float32 dt, bool stickActive) {
  if (!IsForceFrontLock) return;
  ForceFrontLockRemainTime -= dt;
  if (ForceFrontLockRemainTime < 0.0f) ForceFrontLockRemainTime = 0.0f;
  // Wrapping the difference takes the short way round: from 170 to -170 degrees is +20, so a rate
  // of 0.5 moves 10.
  CamRotX = TLWrapAnglePi(CamRotX + TLWrapAnglePi(ForceFrontLockRotX - CamRotX) * LockRotChaseRate);
  CamRotY = TLWrapAnglePi(CamRotY + TLWrapAnglePi(ForceFrontLockRotY - CamRotY) * LockRotChaseRate);
  if (UpdateTargetRotXByFrontLock) TargetRotX = CamRotX;
  const bool reached = std::fabs(TLWrapAnglePi(CamRotX - ForceFrontLockRotX)) < kDegree &&
                       std::fabs(TLWrapAnglePi(CamRotY - ForceFrontLockRotY)) < kDegree;
  // The stick can break off the turn only after the remaining time has run out.
  if (reached || (stickActive && ForceFrontLockRemainTime <= 0.0f)) {
    IsForceFrontLock = false;
    ForceFrontLockRemainTime = 0.0f;
  }
}

void ChrExFollowCam::UpdateRotCtrlTimers(tl_float32 dt) {
  RotCtrlEndWaitRemainTime -= dt;
  if (RotCtrlEndWaitRemainTime < 0.0f) RotCtrlEndWaitRemainTime = 0.0f;
  if (RotCtrlEndWaitRemainTime <= 0.0f) {
    RotCtrlRate -= dt / RotCtrlEndReleaseTime;
    if (RotCtrlRate < 0.0f) RotCtrlRate = 0.0f;
  }
}

void ChrExFollowCam::RotateByStick(tl_float32 dt, const Vec4& stick, bool stickActive) {
  if (ResetRequest || IsForceFrontLock) return;
  if (IsLockOn) {
    if (EnableLockCamAdjust) NudgeLockOn(stick);
    return;
  }
  const tl_float32 sx = stick.x, sy = stick.y, sz = stick.z;
  // Steering starts from the direction CamPos really has, not from angles that it may still be
  // trailing.
  if (stickActive) {
    const Vec4 v = Sub(RotCenterPos, CamPos);
    CamRotX = DirToPitchOr(v, CamRotX);
    CamRotY = DirToYawOr(v, CamRotY);
  }
  // The high-speed ramp: a full tilt that points mostly sideways.
  const tl_float32 m = std::sqrt(sx * sx + sy * sy + sz * sz);
  // At full tilt |sy| is the cosine of the angle from sideways, so the tilt must lie within
  // DirectPitchAng of it.
  if (m <= 0.998f || std::fabs(sy) <= std::cos(DirectPitchAng)) {
    RotHiSpeedRate = 0.0f;
  } else if (sy > 0.0f) {
    // Reversing direction restarts the ramp from zero.
    if (RotHiSpeedRate < 0.0f) RotHiSpeedRate = 0.0f;
    RotHiSpeedRate += dt / RotHiSpeedRateIncTime;
    if (RotHiSpeedRate > 1.0f) RotHiSpeedRate = 1.0f;
  } else {
    if (RotHiSpeedRate > 0.0f) RotHiSpeedRate = 0.0f;
    RotHiSpeedRate -= dt / RotHiSpeedRateIncTime;
    if (RotHiSpeedRate < -1.0f) RotHiSpeedRate = -1.0f;
  }
  if (RotHiSpeedRate == 0.0f) {
    const tl_float32 p = TLWrapAnglePi(CamRotX + RotSpeed.X * sx * dt);
    CamRotX = Clamp(p, RotRange.MinX, RotRange.MaxX);
    CamRotY = TLWrapAnglePi(CamRotY + sy * RotSpeed.Y * dt);
  } else {
    // With 90 and 180 degrees per second, a rate of 0.5 turns at 135. Here sy gives only the
    // direction.
    const tl_float32 s = (RotSpeed.Y + (RotHiSpeed.Y - RotSpeed.Y) * std::fabs(RotHiSpeedRate)) * dt;
    CamRotY = TLWrapAnglePi(sy > 0.0f ? CamRotY + s : CamRotY - s);
    tl_float32 t;
    // At high speed sx chooses a pitch to approach instead of a pitch speed. With DirectPitchAng
    // 30 degrees and MinX -40, sx = -0.25 aims at -20. This relies on MinX <= 0 <= MaxX.
    if (sx <= 0.0f) {
      t = Clamp(sx / FastSin(-DirectPitchAng) * RotRange.MinX, RotRange.MinX, 0.0f);
    } else {
      t = Clamp(sx / FastSin(DirectPitchAng) * RotRange.MaxX, 0.0f, RotRange.MaxX);
    }
    CamRotX = Clamp(CamRotX + (t - CamRotX) * DirectPitchRate, RotRange.MinX, RotRange.MaxX);
  }
  if (stickActive) {
    // The steered pitch becomes the resting pitch, so ReturnPitch does not undo it.
    TargetRotX = CamRotX;
    RotCtrlRate = 1.0f;
    RotCtrlEndWaitRemainTime = RotCtrlEndWaitTime;
  }
}

void ChrExFollowCam::ReturnPitch() {
  if (IsLockOn || IsForceFrontLock) return;
  // The rate is the part of the offset that remains: 10 degrees off at 0.9 leaves 9.
  CamRotX = TLWrapAnglePi(TargetRotX + TLWrapAnglePi(CamRotX - TargetRotX) * TargetRotXChaseRate);
}

}  // namespace NS_ZARN
