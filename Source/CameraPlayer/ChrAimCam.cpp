/*
 * Drives two zooming cameras, an aiming one and a ballista one, and builds their debug menus; the
 * fall camera gets only its runtime class here. An aim update runs in a fixed order: turning
 * speeds, zoom and field of view, pitch and yaw, aim matrix about the character's pivot, offset
 * origin, smoothed position, and last the far target point whose angles go back to the character.
 * ZoomRate is the shared state: 0 picks the zoomed-in values, 1 the zoomed-out ones, and anything
 * between blends them. ResetRequest starts true, so the first update with a character snaps into
 * place instead of smoothing from stale state.
 */
#include "Source/CameraPlayer/ChrAimCam.h"

#include <cmath>

#include "Math/Matrix.h"
#include "Math/Scalar.h"
#include "Source/Camera/Follow/FollowCamMath.h"
#include "Source/CameraPlayer/ChrCamLinks.h"
#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/DbgMenu/DbgMenuTweaker.h"

namespace NS_ZARN {

TL_IMPLEMENT_RUNTIME_CLASS(ChrAimCam, "ChrAimCam");
TL_RUNTIME_BASE_CLASS(ChrAimCam, ZarnPersCam);
TL_IMPLEMENT_RUNTIME_CLASS(BallistaAimCam, "BallistaAimCam");
TL_RUNTIME_BASE_CLASS(BallistaAimCam, ZarnPersCam);
TL_IMPLEMENT_RUNTIME_CLASS(FallDieCam, "FallDieCam");
TL_RUNTIME_BASE_CLASS(FallDieCam, ZarnPersCam);

namespace {

constexpr tl_float32 kDeg = 0.017453292f;
constexpr tl_float32 kShowDeg = 57.29578f;
constexpr tl_float32 kPi = 3.1415927f;
// 25 and 10 degrees in radians, the default zoomed-out and zoomed-in fields of view.
constexpr tl_float32 kFov25 = 0.43633232f;
constexpr tl_float32 kFov10 = 0.17453292f;

inline tl_float32 Lerp(tl_float32 a, tl_float32 b, tl_float32 t) { return a + (b - a) * t; }
inline tl_float32 Clamp(tl_float32 v, tl_float32 lo, tl_float32 hi) { return v < lo ? lo : (v > hi ? hi : v); }
inline tl_float32 Dot3(const Vec4& a, const Vec4& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Vec4 Add4(const Vec4& a, const Vec4& b) { return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w}; }
inline Vec4 Sub4(const Vec4& a, const Vec4& b) { return {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w}; }
inline Vec4 Scale4(const Vec4& a, tl_float32 s) { return {a.x * s, a.y * s, a.z * s, a.w * s}; }
// Normalised x, y, z with w 0; a zero vector when the length is zero.
inline Vec4 Normalized3(const Vec4& v) {
  const tl_float32 n = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  if (n == 0.0f) return {0.0f, 0.0f, 0.0f, 0.0f};
  return {v.x / n, v.y / n, v.z / n, 0.0f};
}

// Rotation about X by pitch, then about Y by yaw (row vectors).
void PitchYawMatrix(tl_float32 pitch, tl_float32 yaw, Mtx44* out) {
  Mtx44 x, y;
  Mtx44RotationX(&x, pitch);
  Mtx44RotationY(&y, yaw);
  // Pitch is applied first, so row 0 depends on yaw alone and stays level. OriginOf needs that to
  // get a full-length horizontal forward.
  Mtx44Multiply(out, &x, &y);
}

// The origin: pivot + right o.x + world up o.y + horizontal forward o.z - forward o.w.
Vec4 OriginOf(const Mtx44& aim, const Vec4& o) {
  const Vec4& right = aim.Row(0);
  const Vec4& forward = aim.Row(2);
  // Right crossed with world up is the forward direction with its pitch removed, so o.z never
  // lifts or sinks the camera. o.w does follow the pitch: looking 30 degrees down with o.w at 0.6
  // puts the camera 0.52 behind and 0.3 higher.
  const Vec4 h = Normalized3(followcam::Cross(right, Vec4{0.0f, 1.0f, 0.0f, 0.0f}));
  Vec4 p = aim.Row(3);
  p = Add4(p, Scale4(right, o.x));
  // World up rather than the camera's up keeps this height constant while pitching. The zero w
  // leaves the pivot's w as it is.
  p = Add4(p, Vec4{0.0f, o.y, 0.0f, 0.0f});
  p = Add4(p, Scale4(h, o.z));
  p = Sub4(p, Scale4(forward, o.w));
  return p;
}

// Small wrapper that adds rows to one menu node. It does not check the node, so callers test it
// for null first. Rows receive the addresses of camera members.
class Builder {
 public:
  explicit Builder(DbgMenuNode* node) : node_(node) {}
  void Text(const tl_wchar* text) { AddDbgMenuStaticLabel(node_, text); }
  void Float(const tl_wchar* label, tl_float32* v, tl_float32 lo, tl_float32 hi, tl_float32 step,
             tl_float32 scale = 1.0f) {
    AddDbgMenuTweaker<tl_float32>(node_, v, label, lo, hi, step, 0, scale);
  }
  // An angle in radians shown in degrees, stepped by one degree.
  void Degrees(const tl_wchar* label, tl_float32* v, tl_float32 loDeg, tl_float32 hiDeg) {
    // The value, its limits and its step stay in radians; only the display is scaled. Limits of 10
    // and 80 become about 0.175 and 1.396, shown as 10 and 80.
    Float(label, v, loDeg * kDeg, hiDeg * kDeg, kDeg, kShowDeg);
  }
  void Show(const tl_wchar* label, tl_float32* v) { DbgMenuItem::AddStaticValLabelFloat(node_, label, v); }
  // Shared by both cameras, so their bloom rows keep the same labels, ranges and order.
  void Bloom(tl_float32* inBegin, tl_float32* inEnd, tl_float32* inPow, tl_float32* outBegin, tl_float32* outEnd,
             tl_float32* outPow) {
    Float(u"InBloomBegin【%0.3f】[pix]", inBegin, 0.0f, 2000.0f, 1.0f);
    Float(u"InBloomEnd【%0.3f】[pix]", inEnd, 0.0f, 2000.0f, 1.0f);
    Float(u"InBloomPow【%0.3f】", inPow, 0.0f, 1.0f, 0.01f);
    Float(u"OutBloomBegin【%0.3f】[pix]", outBegin, 0.0f, 2000.0f, 1.0f);
    Float(u"OutBloomEnd【%0.3f】[pix]", outEnd, 0.0f, 2000.0f, 1.0f);
    Float(u"OutBloomPow【%0.3f】", outPow, 0.0f, 1.0f, 0.01f);
  }

 private:
  DbgMenuNode* node_;
};

}  // namespace

// ---- ChrAimCam

ChrAimCam::ChrAimCam() {
  SetPerspective(kFov25, 16.0f / 9.0f, 0.24f, 3000.0f);
  Mtx44SetIdentity(&AimMtx);
  TargetPos = {0.0f, 0.0f, 0.0f, 1.0f};
  // Both ends start equal, so by default zooming changes the field of view but does not move the
  // camera.
  ZoomInOrg = ZoomOutOrg = {0.26f, 1.53f, 0.0f, 0.6f};
  // The two sets differ only in z: an error ahead of the camera is closed by 0.6 per update, one
  // behind it by 0.2, so the camera follows more slowly when backing away.
  BlendRateP = {0.8f, 0.8f, 0.6f, 1.0f};
  BlendRateM = {0.8f, 0.8f, 0.2f, 1.0f};
  // These two limits are in degrees, unlike the other angles here; UpdateAim converts them on use.
  RotRageMaxX = 35.0f;
  RotRageMinX = -40.0f;
  ChrTargetDist = 500.0f;
  // Matches what UpdateRotSpeed computes for the default option rate of 0.5.
  RotSpeed = {40 * kDeg, 40 * kDeg};
  RotSpeedMin = {20 * kDeg, 20 * kDeg};
  RotSpeedMax = {100 * kDeg, 100 * kDeg};
  RotHiSpeed = {0.0f, 120 * kDeg};
  RotHiSpeedMin = {0.0f, 60 * kDeg};
  RotHiSpeedMax = {0.0f, 300 * kDeg};
  OptionRotSpeedRate = 0.5f;
  ZoomInFovY = kFov10;
  ZoomOutFovY = kFov25;
  ZoomRate = 1.0f;
  ZoomRateNormalMin = 0.3f;
  ZoomSpeed = 0.1f;
  ResetRequest = true;
  RotX = RotY = 0.0f;
  UseHandedAngles = false;
  HandedRotX = HandedRotY = 0.0f;
  DirectPitchAng = 60 * kDeg;
  DirectPitchRate = 0.06f;
  CamTurnBaseRotY = CamTurnRate = 0.0f;
  CamTurnRateIncTime = 0.6f;
  InBloomBegin = 100.0f;
  InBloomEnd = 500.0f;
  InBloomPow = 0.6f;
  OutBloomBegin = 200.0f;
  OutBloomEnd = 600.0f;
  OutBloomPow = 0.5f;
  IsPadControl = true;
  TmpTgtAng = TmpChrAng = TmpCamAng = {0.0f, 0.0f, 0.0f, 0.0f};
}

void ChrAimCam::UpdateRotSpeed() {
  // Squaring makes the low half of the option finer. At 0.5 the weight is 0.25, so a range of 20
  // to 100 degrees per second gives 20 + 80 * 0.25 = 40.
  const tl_float32 s = OptionRotSpeedRate * OptionRotSpeedRate;
  RotSpeed.X = Lerp(RotSpeedMin.X, RotSpeedMax.X, s);
  RotSpeed.Y = Lerp(RotSpeedMin.Y, RotSpeedMax.Y, s);
  RotHiSpeed.X = Lerp(RotHiSpeedMin.X, RotHiSpeedMax.X, s);
  RotHiSpeed.Y = Lerp(RotHiSpeedMin.Y, RotHiSpeedMax.Y, s);
}

tl_float32 ChrAimCam::GetTargetPitch() const {
  const Vec4& p = AimMtx.Row(3);
  const tl_float32 dx = TargetPos.x - p.x, dy = TargetPos.y - p.y, dz = TargetPos.z - p.z;
  // Negated to match RotX, where positive looks down: a target above the pivot gives a negative
  // pitch.
  return -std::atan2(dy, std::sqrt(dx * dx + dz * dz));
}

tl_float32 ChrAimCam::GetTargetYaw() const {
  const Vec4& p = AimMtx.Row(3);
  // Negating both arguments turns the result by half a turn against RotY. A target straight along
  // +z gives a half turn where RotY would be 0; MakeAimMatrix adds pi to undo this.
  return std::atan2(-(TargetPos.x - p.x), -(TargetPos.z - p.z));
}

// Takes the offset as given, with no zoom blending.
void ChrAimCam::GetOriginFor(const Mtx44& aim, const Vec4& offset, Vec4* out) const { *out = OriginOf(aim, offset); }

// Gives the ideal origin for the current aim and zoom, before smoothing, so it can differ from the
// camera's actual position while that lags.
void ChrAimCam::GetOrigin(Vec4* out) const {
  const Vec4 o = {Lerp(ZoomInOrg.x, ZoomOutOrg.x, ZoomRate), Lerp(ZoomInOrg.y, ZoomOutOrg.y, ZoomRate),
                  Lerp(ZoomInOrg.z, ZoomOutOrg.z, ZoomRate), Lerp(ZoomInOrg.w, ZoomOutOrg.w, ZoomRate)};
  *out = OriginOf(AimMtx, o);
}

void ChrAimCam::UpdateAim(tl_float32 dt, ChrCamChr* chr) {
  // 1: turning speeds.
  UpdateRotSpeed();
  // A pending reset is left set here and takes effect on the first update that has a character.
  if (!chr) return;

  // 2: zoom.
  ZoomRate += static_cast<tl_float32>(GetChrCamLinks().GetZoomInput()) * ZoomSpeed;
  // Effect state 168 unlocks the full zoom. Otherwise the rate stops at ZoomRateNormalMin: 0.3
  // gives 10 + 15 * 0.3 = 14.5 degrees. If the effect ends while zoomed in further, the clamp
  // brings the rate back up to the minimum in one update.
  const tl_float32 lowest = chr->HasEffectState(168) ? 0.0f : ZoomRateNormalMin;
  ZoomRate = Clamp(ZoomRate, lowest, 1.0f);
  fov_ = ZoomInFovY + (ZoomOutFovY - ZoomInFovY) * ZoomRate;

  // 3: turning, slower as the camera zooms in.
  const Vec4 in = IsPadControl ? chr->GetCameraInput() : Vec4{0.0f, 0.0f, 0.0f, 0.0f};
  // Scales turning with the field of view so aiming stays controllable when zoomed. At 14.5 of 25
  // degrees k is 0.58, and 40 degrees per second becomes 23.2. Clearing IsPadControl stops the
  // turning but not the zoom, which is read separately.
  const tl_float32 k = fov_ / ZoomOutFovY;
  RotX += in.x * RotSpeed.X * k * dt;
  RotY += in.y * RotSpeed.Y * k * dt;
  RotX = TLWrapAnglePi(RotX);
  RotY = TLWrapAnglePi(RotY);
  // Clamping comes after wrapping, so the limits are compared with an angle already within half a
  // turn.
  RotX = Clamp(RotX, RotRageMinX * kDeg, RotRageMaxX * kDeg);

  // 4: reset (this frame's field of view keeps the zoom it had).
  Mtx44 orientation;
  chr->GetOrientation(&orientation);
  // Replaces the angles just computed, so this frame's turning input is dropped. The flag stays
  // set until the end of the update because step 7 tests it too.
  if (ResetRequest) {
    ZoomRate = 1.0f;
    if (UseHandedAngles) {
      // Handed angles are used once, then the flag is cleared. They skip the pitch limits in this
      // update; the clamp in step 3 applies from the next one.
      RotX = HandedRotX;
      RotY = HandedRotY;
      UseHandedAngles = false;
    } else {
      const Vec4& a = orientation.Row(2);
      RotX = 0.0f;
      // Looks opposite to row 2 of the character's orientation: a row 2 of (0, 0, -1) gives yaw 0.
      // Pitch starts level.
      RotY = std::atan2(-a.x, -a.z);
    }
  }

  // 5: the aim matrix about the pivot.
  const Mtx44 previousAim = AimMtx;
  // The old aim and position must be copied before AimMtx and world_ are overwritten, since step 7
  // measures the lag from them.
  const Vec4 previousPosition = world_.Row(3);
  PitchYawMatrix(RotX, RotY, &AimMtx);
  AimMtx.Row(3) = orientation.Row(3);
  AimMtx.m[3][3] = 1.0f;
  // Rotation takes effect at once; only the position is smoothed, so row 3 waits for step 7.
  for (int r = 0; r < 3; ++r) world_.Row(r) = AimMtx.Row(r);

  // 6: the origin.
  const Vec4 o = {Lerp(ZoomInOrg.x, ZoomOutOrg.x, ZoomRate), Lerp(ZoomInOrg.y, ZoomOutOrg.y, ZoomRate),
                  Lerp(ZoomInOrg.z, ZoomOutOrg.z, ZoomRate), Lerp(ZoomInOrg.w, ZoomOutOrg.w, ZoomRate)};
  const Vec4 origin = OriginOf(AimMtx, o);

  // 7: per-axis smoothing of the position.
  Vec4 position = origin;
  if (!ResetRequest) {
    // Where the origin would have been under the previous aim, using this frame's offset, so a
    // zoom change does not count as lag.
    const Vec4 q = OriginOf(previousAim, o);
    const Vec4 lag = Sub4(previousPosition, q);
    const tl_float32 length = std::sqrt(lag.x * lag.x + lag.y * lag.y + lag.z * lag.z + lag.w * lag.w);
    const Vec4 pivotMove = Sub4(AimMtx.Row(3), previousAim.Row(3));
    // With the pivot's own movement removed, what remains is the shift of the origin caused by
    // turning. If the aim did not turn this is zero, p equals q, and the error below is just the
    // pivot's movement.
    const Vec4 n = Normalized3(Sub4(Sub4(origin, pivotMove), q));
    // Starts from the old ideal origin, moved along the turning direction by the length of the
    // previous lag.
    const Vec4 p = Add4(q, Scale4(n, length));
    const Vec4 e = Sub4(origin, p);
    position = p;
    const tl_float32 rateP[3] = {BlendRateP.x, BlendRateP.y, BlendRateP.z};
    const tl_float32 rateM[3] = {BlendRateM.x, BlendRateM.y, BlendRateM.z};
    for (int axis = 0; axis < 3; ++axis) {
      const Vec4& a = world_.Row(axis);
      tl_float32 c = Dot3(e, a);
      // The sign of the error along each new camera axis picks its rate. If the pivot alone moves
      // 0.1 forward the camera covers 0.06 of it, and 0.1 backward only 0.02. With all rates at 1
      // the position would land exactly on the origin.
      c *= c >= 0.0f ? rateP[axis] : rateM[axis];
      position = Add4(position, Scale4(a, c));
    }
  }
  world_.Row(3) = position;

  // 8: the target point far ahead.
  TargetPos = Add4(position, Scale4(world_.Row(2), ChrTargetDist));

  // 9, 10: the angles shown and the character's aim toward the target point.
  TmpChrAng = chr->GetProxyPosition();
  // Measured from the pivot, not the camera, so the character's aim converges on the point at the
  // centre of the view. With the camera 0.26 to the right and the target 500 ahead, the yaw
  // correction is about 0.03 degrees. Needs AimMtx and TargetPos from steps 5 and 8.
  TmpTgtAng.x = GetTargetPitch();
  TmpTgtAng.y = GetTargetYaw();
  TmpCamAng.x = -RotX;
  // Adds the half turn so this yaw can be compared with TmpTgtAng.y in the menu.
  TmpCamAng.y = TLWrapAnglePi(RotY + kPi);
  chr->SetCameraAngles(Vec4{TmpTgtAng.x, TmpTgtAng.y, 0.0f, 0.0f});

  // 11
  ResetRequest = false;
}

void ChrAimCam::MakeAimMatrix(const Vec4& angles, const Vec4& position, Mtx44* out, tl_float32) {
  // Expects yaw in the convention of GetTargetYaw; adding pi brings it back to that of RotY.
  PitchYawMatrix(angles.x, TLWrapAnglePi(angles.y + kPi), out);
  Vec4 p = position;
  // These offsets repeat the constructor's ZoomInOrg as literals, so menu edits do not reach them,
  // and a changed default has to be changed here as well.
  p = Add4(p, Scale4(out->Row(0), 0.26f));
  p = Add4(p, Vec4{0.0f, 1.53f, 0.0f, 0.0f});
  p = Sub4(p, Scale4(out->Row(2), 0.6f));
  out->Row(3) = p;
}

void ChrAimCam::SetupDbgMenu(DbgMenuNode* parent) {
  if (!parent) return;
  DetachDebugMenu();
  DbgMenuNode* node = AddDbgMenuLabelNode(parent, u"ChrAimCam");
  if (!node) return;
  // Stored after the null test, so debugNode_ is not set to a node that failed to build.
  debugNode_ = node;
  Builder b(node);
  b.Float(u"NearPlane【%0.3f】", &near_, 0.01f, 2.0f, 0.01f);
  // UpdateAim recomputes this from ZoomRate, so a lasting change belongs in the two limits below.
  b.Degrees(u"FovY【%0.3f】", &fov_, 10.0f, 80.0f);
  b.Degrees(u"ZoomInFovY【%0.3f】", &ZoomInFovY, 10.0f, 80.0f);
  b.Degrees(u"ZoomOutFovY【%0.3f】", &ZoomOutFovY, 10.0f, 80.0f);
  b.Float(u"ZoomRate【%0.3f】", &ZoomRate, 0.0f, 1.0f, 0.01f);
  b.Float(u"ZoomRateNormalMin【%0.3f】", &ZoomRateNormalMin, 0.0f, 1.0f, 0.01f);
  b.Float(u"ZoomSpeed【%0.3f】", &ZoomSpeed, 0.0f, 1.0f, 0.01f);
  b.Text(u"---");
  AddDbgMenuTweaker_Vec4AL_X(0, u"ZoomInOrg.x【%0.3f】", &ZoomInOrg, node, -4.0f, 4.0f, 0.01f, 1.0f);
  AddDbgMenuTweaker_Vec4AL_Y(0, u"ZoomInOrg.y【%0.3f】", &ZoomInOrg, node, 0.0f, 4.0f, 0.01f, 1.0f);
  AddDbgMenuTweaker_Vec4AL_Z(0, u"ZoomInOrg.z【%0.3f】", &ZoomInOrg, node, -4.0f, 4.0f, 0.01f, 1.0f);
  AddDbgMenuTweaker_Vec4AL_W(0, u"ZoomInOrg.w【%0.3f】", &ZoomInOrg, node, -4.0f, 8.0f, 0.01f, 1.0f);
  b.Text(u"---");
  AddDbgMenuTweaker_Vec4AL_X(0, u"ZoomOutOrg.x【%0.3f】", &ZoomOutOrg, node, -4.0f, 4.0f, 0.01f, 1.0f);
  AddDbgMenuTweaker_Vec4AL_Y(0, u"ZoomOutOrg.y【%0.3f】", &ZoomOutOrg, node, 0.0f, 4.0f, 0.01f, 1.0f);
  AddDbgMenuTweaker_Vec4AL_Z(0, u"ZoomOutOrg.z【%0.3f】", &ZoomOutOrg, node, -4.0f, 4.0f, 0.01f, 1.0f);
  AddDbgMenuTweaker_Vec4AL_W(0, u"ZoomOutOrg.w【%0.3f】", &ZoomOutOrg, node, -4.0f, 8.0f, 0.01f, 1.0f);
  b.Text(u"---");
  AddDbgMenuTweaker_Vec4AL_X(0, u"BlendRateP.x【%0.3f】", &BlendRateP, node, 0.0f, 1.0f, 0.01f, 1.0f);
  AddDbgMenuTweaker_Vec4AL_X(0, u"BlendRateM.x【%0.3f】", &BlendRateM, node, 0.0f, 1.0f, 0.01f, 1.0f);
  AddDbgMenuTweaker_Vec4AL_Y(0, u"BlendRateP.y【%0.3f】", &BlendRateP, node, 0.0f, 1.0f, 0.01f, 1.0f);
  AddDbgMenuTweaker_Vec4AL_Y(0, u"BlendRateM.y【%0.3f】", &BlendRateM, node, 0.0f, 1.0f, 0.01f, 1.0f);
  AddDbgMenuTweaker_Vec4AL_Z(0, u"BlendRateP.z【%0.3f】", &BlendRateP, node, 0.0f, 1.0f, 0.01f, 1.0f);
  AddDbgMenuTweaker_Vec4AL_Z(0, u"BlendRateM.z【%0.3f】", &BlendRateM, node, 0.0f, 1.0f, 0.01f, 1.0f);
  b.Text(u"---");
  // Uses Float because the members already hold degrees; Degrees would scale them a second time.
  b.Float(u"RotRageMaxX【%0.3f】[deg]", &RotRageMaxX, -80.0f, 80.0f, 0.1f);
  b.Float(u"RotRageMinX【%0.3f】[deg]", &RotRageMinX, -80.0f, 80.0f, 0.1f);
  b.Text(u"---");
  b.Float(u"ChrTargetDist【%0.3f】[m]", &ChrTargetDist, 1.0f, 500.0f, 1.0f);
  b.Text(u"---");
  // UpdateRotSpeed overwrites the RotSpeed and RotHiSpeed pairs on each update; tune their Min and
  // Max pairs instead.
  b.Degrees(u"X《%0.3f》[deg/sec]<RotSpeed", &RotSpeed.X, 0.0f, 180.0f);
  b.Degrees(u"Y《%0.3f》[deg/sec]<RotSpeed", &RotSpeed.Y, 0.0f, 180.0f);
  b.Degrees(u"X【%0.3f】[deg/sec]<RotSpeedMin", &RotSpeedMin.X, 0.0f, 360.0f);
  b.Degrees(u"Y【%0.3f】[deg/sec]<RotSpeedMin", &RotSpeedMin.Y, 0.0f, 360.0f);
  b.Degrees(u"X【%0.3f】[deg/sec]<RotSpeedMax", &RotSpeedMax.X, 0.0f, 360.0f);
  b.Degrees(u"Y【%0.3f】[deg/sec]<RotSpeedMax", &RotSpeedMax.Y, 0.0f, 360.0f);
  b.Degrees(u"X《%0.3f》[deg/sec]<RotHiSpeed", &RotHiSpeed.X, 0.0f, 720.0f);
  b.Degrees(u"Y《%0.3f》[deg/sec]<RotHiSpeed", &RotHiSpeed.Y, 0.0f, 720.0f);
  b.Degrees(u"X【%0.3f】[deg/sec]<RotHiSpeedMin", &RotHiSpeedMin.X, 0.0f, 720.0f);
  b.Degrees(u"Y【%0.3f】[deg/sec]<RotHiSpeedMin", &RotHiSpeedMin.Y, 0.0f, 720.0f);
  b.Degrees(u"X【%0.3f】[deg/sec]<RotHiSpeedMax", &RotHiSpeedMax.X, 0.0f, 720.0f);
  b.Degrees(u"Y【%0.3f】[deg/sec]<RotHiSpeedMax", &RotHiSpeedMax.Y, 0.0f, 720.0f);
  b.Show(u"《%0.3f》<OptionRotSpeedRate", &OptionRotSpeedRate);
  b.Text(u"---");
  b.Bloom(&InBloomBegin, &InBloomEnd, &InBloomPow, &OutBloomBegin, &OutBloomEnd, &OutBloomPow);
  b.Text(u"---");
  b.Show(u"TmpTgtAng.X《%0.3f》", &TmpTgtAng.x);
  b.Show(u"TmpTgtAng.Y《%0.3f》", &TmpTgtAng.y);
  b.Show(u"TmpChrAng.X《%0.3f》", &TmpChrAng.x);
  b.Show(u"TmpChrAng.Y《%0.3f》", &TmpChrAng.y);
  b.Show(u"TmpCamAng.X《%0.3f》", &TmpCamAng.x);
  b.Show(u"TmpCamAng.Y《%0.3f》", &TmpCamAng.y);
  b.Text(u"---");
  b.Degrees(u"DirectPitchAng【%0.3f】[deg]", &DirectPitchAng, 10.0f, 80.0f);
  b.Float(u"DirectPitchRate【%0.3f】", &DirectPitchRate, 0.01f, 1.0f, 0.01f);
  b.Show(u"CamTurnBaseRotY《%0.3f》", &CamTurnBaseRotY);
  b.Show(u"CamTurnRate《%0.3f》", &CamTurnRate);
  b.Float(u"CamTurnRateIncTime【%0.3f】[sec]", &CamTurnRateIncTime, 0.01f, 10.0f, 0.01f);
}

// ---- BallistaAimCam

BallistaAimCam::BallistaAimCam() {
  SetPerspective(kFov25, 16.0f / 9.0f, 0.050067067f, 3000.0f);
  ZoomInFovY = kFov10;
  ZoomOutFovY = kFov25;
  ZoomRate = 1.0f;
  ZoomSpeed = 0.1f;
  ResetRequest = true;
  InBloomBegin = 100.0f;
  InBloomEnd = 500.0f;
  InBloomPow = 0.6f;
  OutBloomBegin = 200.0f;
  OutBloomEnd = 600.0f;
  OutBloomPow = 0.5f;
}

void BallistaAimCam::UpdateZoom() {
  // The full range down to 0 is open here, with no effect state or normal minimum as in the aim
  // camera. The step is per call, not scaled by time.
  ZoomRate = Clamp(ZoomRate + static_cast<tl_float32>(GetChrCamLinks().GetZoomInput()) * ZoomSpeed, 0.0f, 1.0f);
  fov_ = Lerp(ZoomInFovY, ZoomOutFovY, ZoomRate);
  // Runs after the field of view is set, so that lags one call behind: a reset at rate 0.5 still
  // gives 17.5 degrees now and, without input, 25 on the next call.
  if (ResetRequest) {
    ResetRequest = false;
    ZoomRate = 1.0f;
  }
}

void BallistaAimCam::WriteBloomParams(ChrCamRendFields* out) const {
  if (!out) return;
  // Uses the current ZoomRate, which a reset in UpdateZoom has already set to 1. At 0.5 the
  // defaults give begin 150, end 550 and strength 0.55. A null output is ignored.
  out->ringBegin = Lerp(InBloomBegin, OutBloomBegin, ZoomRate);
  out->ringEnd = Lerp(InBloomEnd, OutBloomEnd, ZoomRate);
  out->ringStrength = Lerp(InBloomPow, OutBloomPow, ZoomRate);
}

void BallistaAimCam::SetupDbgMenu(DbgMenuNode* parent) {
  if (!parent) return;
  DetachDebugMenu();
  DbgMenuNode* node = AddDbgMenuLabelNode(parent, u"BallistaAimCam");
  if (!node) return;
  debugNode_ = node;
  Builder b(node);
  // Recomputed from ZoomRate by UpdateZoom, as with the aim camera's field of view.
  b.Degrees(u"FovY【%0.3f】", &fov_, 10.0f, 80.0f);
  b.Degrees(u"ZoomInFovY【%0.3f】", &ZoomInFovY, 10.0f, 80.0f);
  b.Degrees(u"ZoomOutFovY【%0.3f】", &ZoomOutFovY, 10.0f, 80.0f);
  b.Float(u"ZoomRate【%0.3f】", &ZoomRate, 0.0f, 1.0f, 0.01f);
  b.Float(u"ZoomSpeed【%0.3f】", &ZoomSpeed, 0.0f, 1.0f, 0.01f);
  b.Text(u"---");
  b.Bloom(&InBloomBegin, &InBloomEnd, &InBloomPow, &OutBloomBegin, &OutBloomEnd, &OutBloomPow);
}

}  // namespace NS_ZARN
