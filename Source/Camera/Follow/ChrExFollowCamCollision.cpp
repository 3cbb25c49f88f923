// The follow camera against level geometry: one query, a sphere cast from the look-at
// point that reports the nearest obstacle the camera keeps (see-through materials of the
// hundreds 2 and 5 never stop it), serves the pull-ins of the fulcrum and target (the
// classic camera), the two wing casts of the wall escape (the new camera), the final
// pull-in of the shown position and the territory spheres of the action points.
#include <cmath>

#include "Math/Matrix.h"
#include "Platform/Physics/hkBase.h"
#include "Source/Camera/Follow/ChrExFollowCam.h"
#include "Source/Camera/Follow/FollowCamMath.h"
#include "Source/Havok/ZarnPhysWorld.h"

namespace NS_ZARN {

using namespace followcam;

namespace {

// Keeps the follow camera out of level geometry by sphere casts and by turning its target away
// from walls. PullIn shortens a point toward its origin on a hit, EscapeWall casts the two wings
// laid out by GetWings and turns CamPosTarget and FulcrumPos, and AvoidTerritory backs the
// position in world_ out of marked spheres, then pulls it in again. The wing hit fractions stay in
// members that the debug menu and drawing read.
Vec4 TurnY(const Vec4& v, tl_float32 angle) {
  Mtx44 r;
  Mtx44RotationY(&r, angle);
  Vec4 out;
  TransformVector4(&out, &v, &r);
  return out;
}

// The cast of the camera: the hit fraction along the vector, or false.
bool CameraCast(ZarnPhysWorld* world, const Vec4& origin, const Vec4& vector, tl_float32 radius,
                tl_float32* fraction) {
  // Without a world the cast counts as a miss, so callers keep their positions; *fraction is
  // written only on a hit.
  if (!world) return false;
  float f = 0.0f;
  if (!world->SphereCastForCamera(hkVector4(origin.x, origin.y, origin.z, 1.0f),
                                  hkVector4(vector.x, vector.y, vector.z, 0.0f), radius,
                                  ChrExFollowCam::kCastFilter, &f))
    return false;
  *fraction = f;
  return true;
}

// Wing angles of 0 and 90 degrees divide by zero: the angle in use stays within 1..89.
tl_float32 WingAngle(tl_float32 angle) {
  const tl_float32 lo = ChrExFollowCam::kDegree, hi = 89.0f * ChrExFollowCam::kDegree;
  return angle < lo ? lo : (angle > hi ? hi : angle);
}

}  // namespace

// Returns false and leaves *point as it was when nothing is hit.
bool ChrExFollowCam::PullIn(ZarnPhysWorld* world, const Vec4& origin, Vec4* point) const {
  const Vec4 v = Sub(*point, origin);
  tl_float32 f = 0.0f;
  if (!CameraCast(world, origin, v, CamCastSphereRadius, &f)) return false;
  const tl_float32 l = Length(v);
  tl_float32 h = l * f;
  // Keeps the point at least kTiny from the origin, so a hit at fraction 0 still leaves a
  // direction between the two. A 4 m vector hit at 0.25 ends 1 m out.
  if (h < kTiny) h = kTiny;
  const tl_float32 k = h / l;
  *point = {origin.x + v.x * k, origin.y + v.y * k, origin.z + v.z * k, 1.0f};
  return true;
}

void ChrExFollowCam::GetWings(Vec4* startPlus, Vec4* vectorPlus, Vec4* startMinus, Vec4* vectorMinus) const {
  const Vec4 d = Normalized(Sub(CamPosTarget, ChrOrgPos));
  const tl_float32 a = WingAngle(EscapeWallWingAngY);
  // Stepping back by u and then out by w along the turned direction cancels the setback, so each
  // wing starts beside ChrOrgPos at EscapeWallWingSeparate. For a level d, 45 degrees and 0.2 give
  // u = 0.2 and w = 0.283, whose sideways part is again 0.2.
  const tl_float32 u = EscapeWallWingSeparate / std::tan(a);
  const tl_float32 w = u / std::cos(a);
  const Vec4 dPlus = TurnY(d, a), dMinus = TurnY(d, -a);
  const Vec4 base = {ChrOrgPos.x - d.x * u, ChrOrgPos.y - d.y * u, ChrOrgPos.z - d.z * u, 1.0f};
  *startPlus = {base.x + dPlus.x * w, base.y + dPlus.y * w, base.z + dPlus.z * w, 1.0f};
  *startMinus = {base.x + dMinus.x * w, base.y + dMinus.y * w, base.z + dMinus.z * w, 1.0f};
  const tl_float32 len = EscapeWallWingLen;
  *vectorPlus = {dPlus.x * len, dPlus.y * len, dPlus.z * len, 0.0f};
  *vectorMinus = {dMinus.x * len, dMinus.y * len, dMinus.z * len, 0.0f};
}

void ChrExFollowCam::EscapeWall(tl_float32 dt, ZarnPhysWorld* world) {
  EscapeWallWingHitFractionPlus = 0.0f;
  EscapeWallWingHitFractionMinus = 0.0f;
  if (!newCameraFlag) {
    IsEscapeWallMode = false;
    return;
  }
  // Clearing the mode here does not block it for this update: two free wings below set it again at
  // once.
  if (IsHandControl || IsForceFrontLock || IsLockOn || ResetRequest) IsEscapeWallMode = false;
  wingHit_ = false;
  if (world) {
    Vec4 oPlus, vPlus, oMinus, vMinus;
    GetWings(&oPlus, &vPlus, &oMinus, &vMinus);
    tl_float32 fPlus = 0.0f, fMinus = 0.0f;
    const bool hitPlus = CameraCast(world, oPlus, vPlus, EscapeWallWingRadius, &fPlus);
    const bool hitMinus = CameraCast(world, oMinus, vMinus, EscapeWallWingRadius, &fMinus);
    EscapeWallWingHitFractionPlus = hitPlus ? fPlus : 0.0f;
    EscapeWallWingHitFractionMinus = hitMinus ? fMinus : 0.0f;
    // Full weight up to half the wing, then falling to one half at the tip: a hit at 0.75 weighs
    // 0.75.
    const auto weight = [](tl_float32 f) {
      if (f < 0.5f) return 1.0f;
      tl_float32 k = 1.0f - (f - 0.5f) * 2.0f * 0.5f;
      return k < 0.0f ? 0.0f : (k > 1.0f ? 1.0f : k);
    };
    // The mode starts only with both wings free. One hit wing turns away from its side; with both
    // hit, neither the mode nor the angle is changed here.
    if (!hitPlus && !hitMinus) {
      IsEscapeWallMode = true;
    } else if (hitMinus && !hitPlus) {
      EscapeWallRotY += EscapeWallRotAddY * dt * weight(fMinus);
      wingHit_ = true;
    } else if (hitPlus && !hitMinus) {
      EscapeWallRotY -= EscapeWallRotAddY * dt * weight(fPlus);
      wingHit_ = true;
    }
  }
  if (!IsEscapeWallMode) {
    EscapeWallRotX = 0.0f;
    EscapeWallRotY = 0.0f;
  } else if (EscapeWallRotY != 0.0f) {
    // EscapeWallRotY is the step of one update, not a total. It decays while no single wing is
    // hit, is capped by the speed limit times dt, and drops to zero below one degree.
    const tl_float32 limit = EscapeWallRotMaxY * dt;
    tl_float32 r = EscapeWallRotY * (wingHit_ ? 1.0f : EscapeWallRotDampRatio);
    r = r < -limit ? -limit : (r > limit ? limit : r);
    EscapeWallRotY = std::fabs(r) < kDegree ? 0.0f : r;
    const Vec4 offset = TurnY(Sub(CamPosTarget, ChrOrgPos), EscapeWallRotY);
    CamPosTarget = {ChrOrgPos.x + offset.x, ChrOrgPos.y + offset.y, ChrOrgPos.z + offset.z, 1.0f};
    // The fulcrum goes back on the line from LookAtPos through the turned target, at FulcrumDist;
    // if the two coincide it stays on the target.
    FulcrumPos = CamPosTarget;
    const Vec4 d = Sub(FulcrumPos, LookAtPos);
    const tl_float32 n = Length(d);
    if (n > kTiny) {
      const tl_float32 k = FulcrumDist / n;
      FulcrumPos = {LookAtPos.x + d.x * k, LookAtPos.y + d.y * k, LookAtPos.z + d.z * k, 1.0f};
    }
  }
  if (wingHit_) {
    ChrTransChaseRate = ChrTransChaseRateForEscapeWall;
    TargetChaseRateXZ = TargetChaseRateXZForEscapeWall;
  } else {
    // Each update closes a thirtieth of the gap whatever dt is, while a hit switches the rates at
    // once.
    ChrTransChaseRate += (ChrTransChaseRateForNormal - ChrTransChaseRate) * 0.033333335f;
    TargetChaseRateXZ += (TargetChaseRateXZForNormal - TargetChaseRateXZ) * 0.033333335f;
  }
}

void ChrExFollowCam::AvoidTerritory(ZarnPhysWorld* world) {
  if (!UseTerritoryAvoid) return;
  TerritoryAvoidMtx = world_;
  FollowCamLinks& links = GetFollowCamLinks();
  const tl_int32 count = links.GetActionPointCount();
  for (tl_int32 i = 0; i < count; ++i) {
    FollowCamActionPoint point;
    if (!links.GetActionPoint(i, &point) || !(point.flags & FollowCamActionPoint::kTerritory)) continue;
    const tl_float32 r = static_cast<tl_float32>(point.radius);
    if (DispTerritoryAvoid) {
      const Vec4 colour = {territoryShade, 0.0f, territoryShade, 0.4f};
      links.DrawSetPrimaryColor(colour);
      links.DrawSetSecondaryColor(colour);
      links.DrawSphere(point.position, r);
    }
    // A reference into the working matrix, so later points are tested against the position already
    // moved.
    Vec4& n = TerritoryAvoidMtx.Row(3);
    if (!(Length(Sub(point.position, n)) < r)) continue;
    const Vec4 fwd = Normalized(TerritoryAvoidMtx.Row(2));
    const Vec4 w = Sub(point.position, n);
    const tl_float32 b = w.x * fwd.x + w.y * fwd.y + w.z * fwd.z;
    const tl_float32 ww = w.x * w.x + w.y * w.y + w.z * w.z;
    // Distance backward along the view to the sphere's surface. The camera is inside, so the root
    // is real and t is positive: with r = 5 and the centre 3 straight ahead, t = 5 - 3 = 2.
    const tl_float32 t = std::sqrt(r * r - (ww - b * b)) - b;
    n = {n.x - fwd.x * t, n.y - fwd.y * t, n.z - fwd.z * t, n.w};
    Vec4 shown = n;
    if (world && PullIn(world, LookAtPos, &shown)) {
      // A position on top of LookAtPos gives no direction to pull along, so the one toward
      // CamPosTarget is used.
      if (Length(Sub(n, LookAtPos)) < kTiny) {
        const Vec4 dir = Normalized(Sub(CamPosTarget, LookAtPos));
        shown = {LookAtPos.x + dir.x * kTiny, LookAtPos.y + dir.y * kTiny, LookAtPos.z + dir.z * kTiny, 1.0f};
      }
      n = {shown.x, shown.y, shown.z, n.w};
    }
  }
  world_ = TerritoryAvoidMtx;
}

}  // namespace NS_ZARN
