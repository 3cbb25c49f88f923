// Dummy-polygon queries of a character's model, the launch transform of bullets, and
// the aim that turns a dummy polygon's matrix toward what the character aims at.
//
// Matrices are 3x4, row by row; columns 0-2 are the axes, column 3 the translation.
#include <cmath>

#include "Source/Chr/ChrActionLinks.h"
#include "Source/Chr/ChrActions.h"
#include "Source/Chr/ChrCtrl.h"
#include "Source/Chr/ActionFlags.h"
#include "Math/Scalar.h"
#include "Source/GameRule/SpecialEffect.h"

namespace NS_ZARN {

// Finds dummy polygons on a character's model and turns them into the transform a bullet starts
// with. GetLaunchTransform is the main entry: it looks up the polygon, then picks free aim, the
// polygon's own axes or ComputeAimTransform, and falls back to the character's position if the
// model lacks the polygon. The aim methods get a direction from a target, an aim point or angles
// and build the result with ChrLookAtMatrix. They depend on state set beforehand, namely
// aimTransform with its flag bit and aimPoint with aimPointSet.
tl_uint8 g_chrAimLimitSwitch = 0;

namespace {

const tl_float32 kIdentity[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};

void Copy12(tl_float32* out, const tl_float32* in) {
  for (int i = 0; i < 12; ++i) out[i] = in[i];
}
tl_float32 Dot3(const tl_float32* a, const tl_float32* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// Multiplies by the reciprocal square root of the squared length; a zero or infinite
// length leaves the vector unchanged.
void Normalise(tl_float32 v[4]) {
  const tl_float32 sq = Dot3(v, v);
  // Written as a negated test so that a NaN length also returns early. The fourth component is
  // left alone in every case.
  if (!(sq > 0.0f) || std::isinf(sq)) return;
  const tl_float32 k = 1.0f / std::sqrt(sq);
  for (int i = 0; i < 3; ++i) v[i] *= k;
}

// Forward is the negated third axis, so the identity faces (0, 0, -1). ChrLookAtMatrix puts its
// direction on the positive third axis instead; keep the two conventions apart when mixing their
// matrices.
void Forward(const tl_float32 m[12], tl_float32 out[4]) {
  out[0] = -m[2], out[1] = -m[6], out[2] = -m[10], out[3] = 0.0f;
}

}  // namespace

// The character's 3x4 layout (axes in columns 0-2, translation in column 3) of the
// engine's Euler rotation: X applied first, then Z, then Y; a null translation gives 0.
void ChrEulerMatrix(tl_float32 out[12], const tl_float32 t[4], const tl_float32 angles[4]) {
  const tl_float32 cx = std::cos(angles[0]), sx = std::sin(angles[0]);
  const tl_float32 cy = std::cos(angles[1]), sy = std::sin(angles[1]);
  const tl_float32 cz = std::cos(angles[2]), sz = std::sin(angles[2]);
  const tl_float32 rx[9] = {1, 0, 0, 0, cx, -sx, 0, sx, cx};
  const tl_float32 ry[9] = {cy, 0, sy, 0, 1, 0, -sy, 0, cy};
  const tl_float32 rz[9] = {cz, -sz, 0, sz, cz, 0, 0, 0, 1};
  tl_float32 zx[9], r[9];
  // Vectors are columns, so the rightmost factor acts first: this forms Z * X and the next loop Y
  // * (Z * X). A turn of 90 degrees about Y alone makes the third axis (1, 0, 0), which Forward
  // reads as (-1, 0, 0).
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) zx[i * 3 + j] = rz[i * 3] * rx[j] + rz[i * 3 + 1] * rx[3 + j] + rz[i * 3 + 2] * rx[6 + j];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) r[i * 3 + j] = ry[i * 3] * zx[j] + ry[i * 3 + 1] * zx[3 + j] + ry[i * 3 + 2] * zx[6 + j];
  for (int i = 0; i < 3; ++i) {
    out[i * 4] = r[i * 3], out[i * 4 + 1] = r[i * 3 + 1], out[i * 4 + 2] = r[i * 3 + 2];
    out[i * 4 + 3] = t ? t[i] : 0.0f;
  }
}

// The look-at matrix in the character's layout: translation at the position, third
// axis along the direction, world up (0, 1, 0).
void ChrLookAtMatrix(tl_float32 out[12], const tl_float32 position[4], const tl_float32 direction[4]) {
  tl_float32 z[4] = {direction[0], direction[1], direction[2], 0.0f};
  Normalise(z);
  tl_float32 x[4] = {z[2], 0.0f, -z[0], 0.0f};  // up x z
  // A vertical direction has no cross product with world up, so the first axis is set to (1, 0,
  // 0). For the direction (0, 1, 0) the second axis then comes out as (0, 0, -1), and the matrix
  // is still a proper rotation.
  if (Dot3(x, x) == 0.0f) x[0] = 1.0f;
  Normalise(x);
  const tl_float32 y[3] = {z[1] * x[2] - z[2] * x[1], z[2] * x[0] - z[0] * x[2], z[0] * x[1] - z[1] * x[0]};
  for (int i = 0; i < 3; ++i) {
    out[i * 4] = x[i], out[i * 4 + 1] = y[i], out[i * 4 + 2] = z[i], out[i * 4 + 3] = position[i];
  }
}

// ((v . d) / (d . d)) x d over all four components.
void ProjectOnto(tl_float32 out[4], const tl_float32 v[4], const tl_float32 d[4]) {
  const tl_float32 dd = d[0] * d[0] + d[1] * d[1] + d[2] * d[2] + d[3] * d[3];
  // A zero d gives a zero result instead of a division by zero. With v = (3, 4, 0, 0) and d = (2,
  // 0, 0, 0), k is 6 / 4 = 1.5 and the result is (3, 0, 0, 0).
  const tl_float32 k = dd != 0.0f ? (v[0] * d[0] + v[1] * d[1] + v[2] * d[2] + v[3] * d[3]) / dd : 0.0f;
  for (int i = 0; i < 4; ++i) out[i] = k * d[i];
}

void AimSpherePoint(tl_float32 out[4], const tl_float32 a[4], const tl_float32 b[4], tl_float32 r, const tl_float32 d[4]) {
  const tl_float32 ba[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
  const tl_float32 dist = std::sqrt(Dot3(ba, ba));
  // With a farther than r from b the result is one step of d from a, so a caller that subtracts a
  // gets d back as its direction.
  if (r < dist) {
    for (int i = 0; i < 4; ++i) out[i] = a[i] + d[i];
    return;
  }
  const tl_float32 ab[4] = {a[0] - b[0], a[1] - b[1], a[2] - b[2], a[3] - b[3]};
  tl_float32 q[4];
  ProjectOnto(q, ab, d);
  tl_float32 nearest[4], e[4];
  for (int i = 0; i < 4; ++i) nearest[i] = b[i] + q[i], e[i] = a[i] - nearest[i];
  const tl_float32 left = r * r - Dot3(e, e);
  // The clamp keeps rounding from putting a negative number under the root. With a equal to b, r =
  // 10 and d = (0, 0, -1, 0), h is 10 and the result is b + (0, 1, -10), the 1 coming from the
  // line that raises y.
  const tl_float32 h = std::sqrt(left > 0.0f ? left : 0.0f);
  for (int i = 0; i < 4; ++i) out[i] = nearest[i] + h * d[i];
  out[1] += 1.0f;
}

// Without action flags the values mean no limit: ClampAimPitch skips a negative entry in the first
// two, and two zeros make an empty dead zone.
void ChrActionLinks::GetAimLimits(const ChrIns& chr, tl_int8 out[4]) {
  const ActionFlags* flags = chr.ctrl ? chr.ctrl->GetActionFlags() : nullptr;
  out[0] = flags ? flags->stateByteA : -1;
  out[1] = flags ? flags->stateByteB : -1;
  out[2] = flags ? flags->stateByteC : 0;
  out[3] = flags ? flags->stateByteD : 0;
}

// ---- dummy polygons

tl_int32 ChrIns::GetDummyPolyMatrices(void* out, tl_int32 id, tl_int32 count) {
  // Rejected before the links are asked. The buffer must hold 12 floats for each matrix counted.
  if (!out || count <= 0) return 0;
  return GetChrActionLinks().GetDummyPolyMatrices(*this, id, static_cast<tl_float32*>(out), count);
}

bool ChrIns::FindDummyPoly(tl_int32 id, tl_float32 out[12]) {
  // Read into a local first, so out stays untouched when the polygon is missing.
  // FindDummyPolyTransform likewise leaves its out alone on failure.
  tl_float32 m[12];
  if (GetDummyPolyMatrices(m, id, 1) < 1) return false;
  Copy12(out, m);
  return true;
}

bool ChrIns::HasDummyPoly(tl_int32 id) {
  tl_float32 m[12];
  return GetDummyPolyMatrices(m, id, 1) > 0;
}

tl_int32 ChrIns::FindDummyPolyTransform(tl_int32 id, tl_float32 out[16]) {
  tl_float32 m[12];
  if (!FindDummyPoly(id, m)) return 0;
  // The 4x4 form: the axes in rows 0-2, the position in row 3.
  for (int c = 0; c < 4; ++c) {
    // The indices swap because the 3x4 form keeps axes in columns and this one in rows: the x
    // translation m[3] lands in out[12].
    for (int r = 0; r < 3; ++r) out[4 * c + r] = m[4 * r + c];
    out[4 * c + 3] = c == 3 ? 1.0f : 0.0f;
  }
  return 1;
}

void ChrIns::GetDummyPolyTransform(tl_int32 id, tl_float32 out[16]) {
  if (FindDummyPolyTransform(id, out)) return;
  // Indices 0, 5, 10 and 15 are the diagonal, so a missing polygon yields the identity.
  for (int i = 0; i < 16; ++i) out[i] = i % 5 == 0 ? 1.0f : 0.0f;
}

void ChrIns::GetDummyPolyMatrix(tl_int32 id, tl_float32 out[12]) {
  if (!FindDummyPoly(id, out)) Copy12(out, kIdentity);
}

// A missing polygon gives the origin, which looks like a real position to the caller. Use
// FindDummyPoly where the difference matters.
void ChrIns::GetDummyPolyPosition(tl_int32 id, tl_float32 out[4]) {
  tl_float32 m[12];
  if (FindDummyPoly(id, m)) {
    out[0] = m[3], out[1] = m[7], out[2] = m[11], out[3] = 1.0f;
  } else {
    out[0] = out[1] = out[2] = 0.0f;
    out[3] = 1.0f;
  }
}

// ---- aim

tl_float32 ChrIns::ClampAimPitch(tl_float32 p) const {
  ChrActionLinks& links = GetChrActionLinks();
  // The limits apply when bit 3 or 4 of the death word is set, or when the debug switch forces
  // them; otherwise the pitch passes through unchanged.
  if (!(links.GetDeathWord(*this) & 0x18) && !g_chrAimLimitSwitch) return p;
  tl_int8 limits[4];
  links.GetAimLimits(*this, limits);
  const tl_int8 up = limits[0], down = limits[1], deadUp = limits[2], deadDown = limits[3];
  const tl_float32 k = 0.017453292f;
  // Limits are whole degrees, turned into radians by k, and a negative one is off. With up = 45 a
  // pitch of 1.0 becomes about 0.785; with down = 30 a pitch of -0.7 becomes about -0.524.
  if (up >= 0) p = std::fmin(p, up * k);
  if (down >= 0) p = std::fmax(p, -(down * k));
  // The dead zone works on the pitch already limited above. With 10 degrees each way, 0.1 lies
  // inside plus or minus 0.1745 and becomes 0, while 0.2 is kept.
  if (-(deadDown * k) < p && p < deadUp * k) p = 0.0f;
  return p;
}

void ChrIns::ComputeAimTransform(tl_float32 out[12], const tl_float32 m[12], tl_float32 r, tl_float32 phi) const {
  ChrActionLinks& links = GetChrActionLinks();
  const tl_float32 d[4] = {m[3], m[7], m[11], 1.0f};
  tl_float32 dir[4] = {};
  // Characters that are not players, and NPC players, aim straight at their target if no aim point
  // is set. Without a target, or with one outside the cone below, control falls through to the
  // angles at the end.
  if (!aimPointSet && (!IsPlayerIns() || links.IsNpcPlayer(*this))) {
    tl_float32 t[4];
    if (links.GetTargetPosition(*this, t)) {
      tl_float32 v[4] = {t[0] - d[0], t[1] - d[1], t[2] - d[2], 0.0f};
      Normalise(v);
      tl_float32 front[4];
      GetFrontDirection(front);
      // Compares cosines instead of angles: the target is taken when it lies less than phi from
      // the front. At 60 degrees the bound is about 0.5, so a target 45 degrees off (0.707) passes
      // and one 70 degrees off (0.342) does not.
      if (FastCos(phi) < Dot3(v, front)) {
        ChrLookAtMatrix(out, d, v);
        return;
      }
    }
  }
  if (aimPointSet) {
    tl_float32 v[4] = {aimPoint[0] - d[0], aimPoint[1] - d[1], aimPoint[2] - d[2], 0.0f};
    Normalise(v);
    tl_float32 angles[4] = {}, rot[12], f[4];
    links.GetAimAngles(*this, angles);
    ChrEulerMatrix(rot, nullptr, angles);
    Forward(rot, f);
    if (FastCos(phi) < Dot3(v, f)) {
      ChrLookAtMatrix(out, d, v);
      return;
    }
  }
  tl_float32 angles[4] = {};
  // Aim angles are asked for the local player; everyone else uses the direction the body faces.
  if (IsLocalPlayer()) {
    links.GetAimAngles(*this, angles);
  } else {
    GetPhysicsAngles(angles);
  }
  // A positive X angle tilts Forward upward in ChrEulerMatrix, and ClampAimPitch takes up as
  // positive, so the sign is turned before the clamp and not after it.
  angles[0] = ClampAimPitch(-angles[0]);
  angles[3] = 0.0f;
  tl_float32 rot[12], f[4], phys[4], p[4];
  ChrEulerMatrix(rot, d, angles);
  Forward(rot, f);
  GetPhysicsPosition(phys);
  AimSpherePoint(p, d, phys, r, f);
  for (int i = 0; i < 4; ++i) dir[i] = p[i] - d[i];
  ChrLookAtMatrix(out, d, dir);
}

void ChrIns::ComputeFreeAimTransform(const tl_float32 ref[12], const tl_float32 m[12], tl_float32 out[12],
                                     tl_float32 length) const {
  ChrActionLinks& links = GetChrActionLinks();
  Copy12(out, kIdentity);
  const tl_float32 d[4] = {m[3], m[7], m[11], 1.0f};
  tl_float32 p[4] = {d[0], d[1], d[2], d[3]};
  if (IsLocalPlayer()) {
    tl_float32 angles[4] = {}, rot[12], f[4], phys[4], a[4];
    links.GetAimAngles(*this, angles);
    angles[0] = ClampAimPitch(-angles[0]);
    ChrEulerMatrix(rot, d, angles);
    Forward(rot, f);
    GetPhysicsPosition(phys);
    AimSpherePoint(a, d, phys, length, f);
    tl_float32 away[4] = {a[0] - d[0], a[1] - d[1], a[2] - d[2], a[3] - d[3]};
    Normalise(away);
    // Moves the start 0.7 back from the dummy polygon, against the aim direction. For other
    // characters p remains at the polygon.
    for (int i = 0; i < 4; ++i) p[i] = d[i] - 0.7f * away[i];
  }
  tl_float32 axis[4] = {ref[2], ref[6], ref[10], 0.0f};
  // The ray begins 0.8 along the reference's third axis rather than at the reference itself, and
  // the distances below are measured from that point.
  const tl_float32 s[4] = {ref[3] + 0.8f * axis[0], ref[7] + 0.8f * axis[1], ref[11] + 0.8f * axis[2], 1.0f};
  const tl_float32 ray[4] = {1000.0f * axis[0], 1000.0f * axis[1], 1000.0f * axis[2], 0.0f};
  tl_float32 hit[4], target[4];
  if (links.CastRay(s, ray, 24, hit)) {
    tl_float32 v[4] = {hit[0] - s[0], hit[1] - s[1], hit[2] - s[2], 0.0f};
    const tl_float32 dist = std::sqrt(Dot3(v, v));
    Normalise(v);
    // Caps the target at length: with length 20, a hit at 30 gives a target 20 along the ray,
    // while a hit at 5 is the target itself.
    const tl_float32 k = dist < length ? dist : length;
    for (int i = 0; i < 3; ++i) target[i] = s[i] + k * v[i];
  } else {
    Normalise(axis);
    for (int i = 0; i < 3; ++i) target[i] = s[i] + length * axis[i];
  }
  target[3] = 1.0f;
  // The direction runs from the launch point to the target, not parallel to the ray, so the shot
  // converges on what the reference points at.
  tl_float32 dir[4] = {target[0] - p[0], target[1] - p[1], target[2] - p[2], 0.0f};
  Normalise(dir);
  ChrLookAtMatrix(out, p, dir);
}

void ChrIns::GetLaunchTransform(tl_float32 out[12], tl_int32 id, tl_float32 a, tl_float32 b, bool fixed) {
  Copy12(out, kIdentity);
  tl_float32 dm[12];
  if (FindDummyPoly(id, dm)) {
    const bool aimMode = (stateFlags2 & 0x10) || (specialEffect && specialEffect->HasActiveState(15));
    // Bit 0x20 is raised by SetAimCameraMatrix, so aimTransform is not read until a matrix has
    // been stored. This path returns at once, ahead of the ray at the end.
    if (aimMode && IsLocalPlayer() && (stateFlags2 & 0x20)) {
      ComputeFreeAimTransform(aimTransform, dm, out, a);
      return;
    }
    if (IsRemotePlayer() && (stateFlags4 & 0x02)) {
      // For a remote player the reference is built from its physics position and angles instead of
      // aimTransform.
      tl_float32 pos[4], angles[4], ref[12];
      GetPhysicsPosition(pos);
      GetPhysicsAngles(angles);
      ChrEulerMatrix(ref, pos, angles);
      ComputeFreeAimTransform(ref, dm, out, a);
      return;
    }
    if (fixed) {
      Copy12(out, dm);
      // Negating the first and third axes is a half turn about the second, so the matrix remains a
      // rotation. It moves the polygon's forward, its negative third axis, onto the positive third
      // axis that the look-at matrices use.
      for (int i = 0; i < 3; ++i) out[i * 4] = -out[i * 4], out[i * 4 + 2] = -out[i * 4 + 2];
    } else {
      ComputeAimTransform(out, dm, a, b);
    }
  } else {
    tl_float32 pos[4];
    GetPhysicsPosition(pos);
    out[3] = pos[0], out[7] = pos[1], out[11] = pos[2];
  }
  if (!IsLocalPlayer()) return;
  // A bullet never starts behind a wall: the ray from the character, at the launch
  // point's height, to the launch point.
  tl_float32 pos[4];
  GetPhysicsPosition(pos);
  // Taking the height from the launch point makes the ray horizontal. On a hit the position alone
  // is replaced; the axes computed above stay.
  const tl_float32 from[4] = {pos[0], out[7], pos[2], 1.0f};
  const tl_float32 dir[4] = {out[3] - from[0], 0.0f, out[11] - from[2], 0.0f};
  tl_float32 hit[4];
  if (GetChrActionLinks().CastRay(from, dir, 42, hit)) out[3] = hit[0], out[7] = hit[1], out[11] = hit[2];
}

bool ChrIns::IsAiming() const {
  // Same condition as aimMode in GetLaunchTransform; change both together, or a character could
  // count as aiming and yet launch without free aim.
  return (stateFlags2 & 0x10) || (specialEffect && specialEffect->HasActiveState(15));
}

void ChrIns::SetAimCameraMatrix(const Mtx34& matrix) {
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c) aimTransform[r * 4 + c] = matrix.m[r][c];
  // The bit marks aimTransform as filled, so it is raised after the copy; GetLaunchTransform
  // checks it before using the matrix.
  stateFlags2 = static_cast<tl_uint8>(stateFlags2 | 0x20);
}

void ChrIns::SetAimPointMode(tl_uint8 value) {
  // A nonzero value makes ComputeAimTransform use aimPoint and skip the target search. The point
  // itself is not set here, so it must hold a valid position by then.
  aimPointSet = value;
  (void)ctrl;  // the controller's turn-mode byte comes with its turn component
}

}  // namespace NS_ZARN
