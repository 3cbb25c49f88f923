// The follow camera's tracked points: the carry with the ground, the character frame and
// pivot, the partial follow of the fulcrum and target, their placement along the view
// direction, the chase of the camera position, the world matrix and the NaN guard.
#include <cmath>

#include "Math/Matrix.h"
#include "Math/Scalar.h"
#include "Source/Camera/Follow/ChrExFollowCam.h"
#include "Source/Camera/Follow/FollowCamMath.h"

namespace NS_ZARN {

using namespace followcam;

namespace {


// p moved from o to length L along its line; unchanged when it lies on o.
void ScaleFrom(Vec4* p, const Vec4& o, tl_float32 length) {
  const Vec4 d = Sub(*p, o);
  const tl_float32 n = Length(d);
  if (n <= ChrExFollowCam::kTiny) return;
  const tl_float32 k = length / n;
  // w is left alone, so a point with w = 1 stays a point after the scaling.
  p->x = o.x + d.x * k;
  p->y = o.y + d.y * k;
  p->z = o.z + d.z * k;
}



// Tests only the first rows rows, so a caller can check the three direction rows before the
// position row has been written.
bool HasNaN(const Mtx44& m, int rows) {
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < 4; ++c)
      if (std::isnan(m.m[r][c])) return true;
  return false;
}

void TurnPoint(Vec4* p, const Mtx44& r) {
  Vec4 out;
  // The turn matrix has its translation in row 3, so p needs w = 1; with any other w it would not
  // turn about the intended centre.
  TransformVector4(&out, p, &r);
  *p = out;
}

void AddXYZW(Vec4* p, const Vec4& v) {
  p->x += v.x;
  p->y += v.y;
  p->z += v.z;
  p->w += v.w;
}

}  // namespace

void ChrExFollowCam::Carry(tl_float32 dt, const FollowCamChr& chr) {
  const Vec4 v = {CarryVelocity.x * dt, CarryVelocity.y * dt, CarryVelocity.z * dt, CarryVelocity.w * dt};
  // Only the turn about the vertical axis is used; the x and z parts of the angular velocity have
  // no effect.
  const tl_float32 a = CarryAngularVelocity.y * dt;
  if (a != 0.0f) {
    const Vec4 p = chr.GetProxyPosition();
    Mtx44 to, turn, back, r;
    Mtx44Translation(&to, -p.x, -p.y, -p.z);
    Mtx44RotationY(&turn, a);
    Mtx44Translation(&back, p.x, p.y, p.z);
    // Vectors are rows here, so the product reads left to right: bring the character to the
    // origin, turn, and put it back. Another order would swing the camera about the world origin.
    Mtx44Multiply(&r, &to, &turn);
    Mtx44 whole;
    Mtx44Multiply(&whole, &r, &back);
    Mtx44 m;
    Mtx44Multiply(&m, &world_, &whole);
    world_ = m;
    Mtx44Multiply(&m, &ChrMtx, &whole);
    ChrMtx = m;
    Vec4* points[7] = {&ChrOrgPos, &PivotPos, &LookAtPos, &RotCenterPos, &FulcrumPos, &CamPosTarget, &CamPos};
    for (Vec4* point : points) TurnPoint(point, whole);
  }
  AddXYZW(&world_.Row(3), v);
  AddXYZW(&ChrMtx.Row(3), v);
  Vec4* points[7] = {&ChrOrgPos, &PivotPos, &LookAtPos, &RotCenterPos, &FulcrumPos, &CamPosTarget, &CamPos};
  for (Vec4* point : points) AddXYZW(point, v);
  saved_ = Snapshot{world_, ChrMtx, PivotPos, LookAtPos, RotCenterPos, FulcrumPos, CamPosTarget, CamPos};
}

void ChrExFollowCam::UpdateFulcrumDistByCamDist() {
  if (FulcrumDistRate <= 0.0f) return;
  // Measured to the displayed position in world_, which may have been pulled in, not to CamPos. At
  // a rate of 0.1 and 4 m the result is 0.4, which the floor raises to 0.5.
  FulcrumDist = Distance(world_.Row(3), LookAtPos) * FulcrumDistRate;
  if (FulcrumDist < 0.5f) FulcrumDist = 0.5f;
}

// Rebuilds the character frame and the pivot points from the proxy. It needs the snapshot from
// Carry, both for smoothing the position and for the earlier camera distance.
void ChrExFollowCam::UpdateChrFrame(const FollowCamChr& chr) {
  Mtx44 t;
  chr.GetProxyMatrix(&t);
  t.m[0][3] = t.m[1][3] = t.m[2][3] = 0.0f;
  t.m[3][3] = 1.0f;
  for (int c = 0; c < 4; ++c) {
    // Negating the right and forward rows together is a half turn about the up row, so the frame
    // stays right-angled and keeps its handedness. Row 3 is the position and must not be negated.
    t.m[0][c] = -t.m[0][c];
    t.m[2][c] = -t.m[2][c];
  }
  ChrMtx = t;
  // The position closes a fraction of the gap per update: at a rate of 0.1, a jump of 1 m moves
  // the frame 0.1 m. A reset skips this and takes the proxy position at once.
  if (!ResetRequest) {
    const Vec4& q0 = saved_.chrMtx.Row(3);
    Vec4& q = ChrMtx.Row(3);
    q.x = q0.x + (q.x - q0.x) * ChrTransChaseRate;
    q.y = q0.y + (q.y - q0.y) * ChrTransChaseRate;
    q.z = q0.z + (q.z - q0.z) * ChrTransChaseRate;
  }
  const auto place = [this](tl_float32 height) {
    const Vec4& p = ChrMtx.Row(3);
    const Vec4& r = ChrMtx.Row(0);
    const Vec4& u = ChrMtx.Row(1);
    const Vec4& f = ChrMtx.Row(2);
    const Vec4& o = ChrOrgOffset;
    return Vec4{p.x + r.x * o.x + u.x * height + f.x * o.z, p.y + r.y * o.x + u.y * height + f.y * o.z,
                p.z + r.z * o.x + u.z * height + f.z * o.z, 1.0f};
  };
  ChrOrgPos = place(ChrOrgOffset.y);
  PivotPos = ChrOrgPos;
  if (EnableCamHeightAutoAdjust) {
    const tl_float32 d = Distance(saved_.world.Row(3), saved_.lookAt);
    // Half the height of the view at the look-at distance. With 43 degrees and 4 m it is about
    // 1.576; above an offset of 1.42 the pivot goes halfway up, to about 1.498.
    const tl_float32 h = std::tan(fov_ * 0.5f) * d;
    if (h > ChrOrgOffset.y) PivotPos = place((h - ChrOrgOffset.y) * 0.5f + ChrOrgOffset.y);
  }
  LookAtPos = PivotPos;
  RotCenterPos = PivotPos;
  CamDist = CamDistTarget;
}

void ChrExFollowCam::FollowChr() {
  // Blends from the base rate to full following: a control-end rate of 1 gives 1, and 0 gives
  // TargetTransChaseRate. What the two points do not follow stays behind as a sideways lag of the
  // fulcrum.
  const tl_float32 g = (1.0f - TargetTransChaseRate) * TransChaseByControlEndRate + TargetTransChaseRate;
  const Vec4 move = Sub(ChrMtx.Row(3), saved_.chrMtx.Row(3));
  const Vec4 step = {move.x * g, move.y * g, move.z * g, 0.0f};
  AddXYZW(&FulcrumPos, step);
  AddXYZW(&CamPosTarget, step);
}

void ChrExFollowCam::PlaceFulcrumAndTarget(ZarnPhysWorld* world) {
  const tl_float32 cx = std::cos(CamRotX);
  // Yaw 0 looks along +z and a positive pitch looks down. The points are placed against this
  // direction, on the camera's side of the centre.
  const Vec4 dir = Normalized({cx * std::sin(CamRotY), -std::sin(CamRotX), cx * std::cos(CamRotY), 0.0f});
  tl_float32 d = Distance(FulcrumPos, RotCenterPos);
  if (d < kTiny) d = 0.000001f;
  FulcrumPos = {RotCenterPos.x - dir.x * d, RotCenterPos.y - dir.y * d, RotCenterPos.z - dir.z * d, 1.0f};
  if (FulcrumDistRateByLrMoveMaxDist > 0.0f) {
    const Vec4& q = ChrMtx.Row(3);
    const Vec4& q0 = saved_.chrMtx.Row(3);
    const Vec4& r = saved_.world.Row(0);
    // Movement along the previous right row, in the ground plane, regardless of its sign. This
    // block replaces any FulcrumDist set earlier: 0.1 m against a maximum of 0.3 m shortens the
    // lever by a third, if the limits allow it.
    const tl_float32 s = std::fabs((q.x - q0.x) * r.x + (q.z - q0.z) * r.z);
    tl_float32 k = s / FulcrumDistRateByLrMoveMaxDist;
    if (k < FulcrumDistRateMinByLrMove) k = FulcrumDistRateMinByLrMove;
    if (k > FulcrumDistRateMaxByLrMove) k = FulcrumDistRateMaxByLrMove;
    FulcrumDist = Distance(saved_.world.Row(3), LookAtPos) * (1.0f - k);
    if (FulcrumDist < 0.5f) FulcrumDist = 0.5f;
  }
  ScaleFrom(&FulcrumPos, LookAtPos, FulcrumDist);
  if (!newCameraFlag) PullIn(world, LookAtPos, &FulcrumPos);
  // The target starts on the fulcrum's line and is then set to its own length, so the lever length
  // does not change the camera distance.
  CamPosTarget = FulcrumPos;
  ScaleFrom(&CamPosTarget, LookAtPos, CamDist);
  if (!newCameraFlag) PullIn(world, LookAtPos, &CamPosTarget);
}

// Moves CamPos towards CamPosTarget and builds the matrix from it. On a reset the chase is skipped
// and the camera lands on the target.
void ChrExFollowCam::ChaseAndBuildMatrix(ZarnPhysWorld* world) {
  Vec4 q = CamPosTarget;
  if (!ResetRequest) {
    // The fields themselves are raised, so that the cosine of the maximum angle is not meant to
    // exceed that of the minimum in the ramp below.
    if (TargetChaseRateMaxAng < TargetChaseRateMinAng) TargetChaseRateMaxAng = TargetChaseRateMinAng;
    if (TtargetChaseRateMaxAngAtLock < TargetChaseRateMinAngAtLock)
      TtargetChaseRateMaxAngAtLock = TargetChaseRateMinAngAtLock;
    const bool locked = IsLockOn || IsForceFrontLock;
    const tl_float32 rXZ = locked ? TargetChaseRateAtLockXZ : TargetChaseRateXZ;
    const tl_float32 rY = locked ? TargetChaseRateAtLockY : TargetChaseRateY;
    const tl_float32 minAng = locked ? TargetChaseRateMinAngAtLock : TargetChaseRateMinAng;
    const tl_float32 maxAng = locked ? TtargetChaseRateMaxAngAtLock : TargetChaseRateMaxAng;
    const Vec4 a = Sub(CamPosTarget, RotCenterPos);
    const Vec4 b = Sub(CamPos, RotCenterPos);
    const tl_float32 la = Length(a), lb = Length(b);
    tl_float32 k = 1.0f;
    if (la > kTiny && lb > kTiny) k = (a.x * b.x + a.y * b.y + a.z * b.z) / (la * lb);
    const tl_float32 kmin = FastCos(minAng), kmax = FastCos(maxAng);
    tl_float32 horizontal;
    // Cosines fall as angles grow, so k above kmin means an angle inside the dead zone. With
    // limits of 60 and 90 degrees, k = 0.25 lies halfway between 0.5 and 0 and gives half of rXZ.
    // Equal limits skip the ramp and its division by zero.
    if (k > kmin) {
      horizontal = 0.0f;
    } else if (kmax < k && kmax < kmin) {
      horizontal = rXZ * (k - kmin) / (kmax - kmin);
    } else {
      horizontal = rXZ;
    }
    tl_float32 vertical = rY;
    // Stick control lifts both rates towards 1: a rate of 0.1 becomes 0.55 at RotCtrlRate 0.5, and
    // 1 at full control.
    horizontal = horizontal + (1.0f - horizontal) * RotCtrlRate;
    vertical = vertical + (1.0f - vertical) * RotCtrlRate;
    q.x = CamPos.x + (CamPosTarget.x - CamPos.x) * horizontal;
    q.y = CamPos.y + (CamPosTarget.y - CamPos.y) * vertical;
    q.z = CamPos.z + (CamPosTarget.z - CamPos.z) * horizontal;
    q.w = CamPos.w;
    const tl_float32 dT = Distance(CamPosTarget, LookAtPos);
    const tl_float32 dC = Distance(CamPos, LookAtPos);
    // Blending positions cuts across the arc and would bring the camera closer while it swings, so
    // the distance is chased separately and imposed here.
    ScaleFrom(&q, LookAtPos, dC + (dT - dC) * TargetChaseDistRate);
  }
  Vec4 f = Normalized(Sub(LookAtPos, q));
  // A vertical view has no usable cross product with up, so the forward row still held in world_
  // is used. If q equals LookAtPos, f is NaN, this comparison is false, and the check below
  // restores the saved rows.
  if (f.x * f.x + f.z * f.z < kTiny) f = world_.Row(2);
  const Vec4 up = {0.0f, 1.0f, 0.0f, 0.0f};
  const Vec4 right = Normalized(Cross(up, f));
  const Vec4 newUp = Normalized(Cross(f, right));
  world_.Row(0) = right;
  world_.Row(1) = newUp;
  world_.Row(2) = {f.x, f.y, f.z, 0.0f};
  if (HasNaN(world_, 3)) {
    for (int r = 0; r < 4; ++r) world_.Row(r) = saved_.world.Row(r);
  }
  // CamPos keeps the free position; only the matrix gets the pulled-in one. The next chase
  // therefore does not start from the wall.
  CamPos = q;
  world_.Row(3) = {q.x, q.y, q.z, 1.0f};
  Vec4 shown = world_.Row(3);
  const Vec4 v = Sub(CamPos, LookAtPos);
  if (world && PullIn(world, LookAtPos, &shown)) {
    if (Length(v) < kTiny) {
      const Vec4 n = Normalized(Sub(CamPosTarget, LookAtPos));
      shown = {LookAtPos.x + n.x * kTiny, LookAtPos.y + n.y * kTiny, LookAtPos.z + n.z * kTiny, 1.0f};
    }
    world_.Row(3) = {shown.x, shown.y, shown.z, 1.0f};
  }
}

void ChrExFollowCam::EndUpdate() {
  ResetRequest = false;
  IsLockOn = false;
  IsBossLock = false;
  FrontTurnRequest = false;
  // All four rows are tested, since a NaN in q reaches row 3 after the earlier check. The points
  // go back together with the matrix, or the next update would start from the bad values.
  if (HasNaN(world_, 4)) {
    world_ = saved_.world;
    ChrMtx = saved_.chrMtx;
    PivotPos = saved_.pivot;
    LookAtPos = saved_.lookAt;
    RotCenterPos = saved_.rotCenter;
    FulcrumPos = saved_.fulcrum;
    CamPosTarget = saved_.camPosTarget;
    CamPos = saved_.camPos;
  }
}

}  // namespace NS_ZARN
