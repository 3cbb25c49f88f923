/*
 * Turns axes, angles, view directions and quaternions into matrices, finds the rotation between
 * two directions, and answers small box and lane comparisons. Convenience forms prepare their
 * input and hand over to a core routine: the axis form to the unit-axis form, look-at to look-to.
 * Mtx44 results act on row vectors with translation in row 3, whereas Mtx34 results hold it in
 * column 3. Matrix and quaternion builders finish in a local before writing out, so out may share
 * storage with an input.
 */
#include "Math/Orientation.h"

#include "Math/Matrix.h"
#include "Math/MathInternal.h"
#include "Math/Primitives.h"
#include "Math/Quaternion.h"
#include "Math/Scalar.h"
#include "Math/Vector.h"

using namespace MathDetail;

namespace {

// Cross product with the first product of each lane rounded before the second
// is subtracted.
Vec4 Cross(const Vec4& a, const Vec4& b) {
  Vec4 r;
  r.x = MulSub(Mul(a.y, b.z), a.z, b.y);
  r.y = MulSub(Mul(a.z, b.x), a.x, b.z);
  r.z = MulSub(Mul(a.x, b.y), a.y, b.x);
  r.w = 0.0f;
  return r;
}

// Sums the products in double and rounds to single once; w takes no part.
tl_float32 Dot3(const Vec4& a, const Vec4& b) { return Single(D(a.x) * D(b.x) + D(a.y) * D(b.y) + D(a.z) * D(b.z)); }

Vec4 Normalized(const Vec4& v) {
  Vec4 r;
  Vec3Normalize(&r, &v);
  return r;
}

constexpr tl_float32 kParallelLimit = std::bit_cast<tl_float32>(0x3F7FFF58u);  // 0.99999
constexpr tl_float32 kEpsilon = std::bit_cast<tl_float32>(0x34000000u);

}  // namespace

Mtx44* Mtx44RotationAxis(Mtx44* out, const Vec4* axis, tl_float32 angle) {
  const Vec4 n = Normalized(*axis);
  return Mtx44RotationNormal(out, &n, angle);
}

Mtx44* Mtx44RotationNormal(Mtx44* out, const Vec4* axis, tl_float32 angle) {
  const tl_float32 x = axis->x, y = axis->y, z = axis->z;
  tl_float32 s, c;
  FastSinCos(&s, &c, angle);
  const tl_float32 k = Sub(1.0f, c);
  // V holds the symmetric off-diagonal terms; adding or subtracting s times the axis gives the two
  // mirrored entries. For axis (0, 0, 1) with s = 1 and c = 0, P[2] = 1 and M[2] = -1, so row 0 is
  // (0, 1, 0, 0) and +x turns to +y.
  const tl_float32 V[3] = {Mul(Mul(k, y), z), Mul(Mul(k, z), x), Mul(Mul(k, x), y)};
  const tl_float32 Dg[3] = {MulAdd(x, Mul(x, k), c), MulAdd(y, Mul(y, k), c), MulAdd(z, Mul(z, k), c)};
  const tl_float32 n[3] = {x, y, z};
  tl_float32 P[3], M[3];
  for (int i = 0; i < 3; ++i) {
    P[i] = MulAdd(s, n[i], V[i]);
    M[i] = MulSub(V[i], s, n[i]);
  }
  const tl_float32 rows[4][4] = {
      {Dg[0], P[2], M[1], 0.0f}, {M[2], Dg[1], P[0], 0.0f}, {P[1], M[0], Dg[2], 0.0f}, {0.0f, 0.0f, 0.0f, 1.0f}};
  Mtx44 r;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) r.m[i][j] = rows[i][j];
  *out = r;
  return out;
}

Obb* ObbSet(Obb* out, const Vec4* halfExtents, const Mtx44* frame) {
  out->halfExtents = *halfExtents;
  out->frame = *frame;
  return out;
}

bool PointInObb(const Vec4* point, const Obb* box) {
  const Vec4& centre = box->frame.Row(3);
  const tl_float32 d[4] = {Sub(point->x, centre.x), Sub(point->y, centre.y), Sub(point->z, centre.z), 0.0f};
  tl_float32 q[4];
  // The axes are not normalised here, so their length scales the projection: with axis (2, 0, 0)
  // and half extent 1, an offset of 0.75 gives 1.5 and lies outside.
  for (int i = 0; i < 3; ++i) {
    const Vec4& a = box->frame.Row(i);
    // Lanes summed in the order y, x, z, w.
    q[i] = Single(D(d[1]) * D(a.y) + D(d[0]) * D(a.x) + D(d[2]) * D(a.z) + D(d[3]) * D(a.w));
  }
  q[3] = 0.0f;
  for (int i = 0; i < 4; ++i) {
    const tl_float32 h = box->halfExtents.Lane(i);
    const tl_float32 lo = Sub(0.0f, h);
    if (!(lo <= q[i] && q[i] <= h)) return false;
  }
  return true;
}

Mtx44* Mtx44LookTo(Mtx44* out, const Vec4* eye, const Vec4* dir, const Vec4* up) {
  const Vec4 r2 = Normalized(*dir);
  // The operand order fixes the handedness: up +y and dir +z give r0 = +x, then r1 = +y. r1 needs
  // no normalising, being the cross product of two perpendicular unit vectors.
  const Vec4 r0 = Normalized(Cross(*up, r2));
  const Vec4 r1 = Cross(r2, r0);
  Vec4 e;
  Vec4Set(&e, -eye->x, -eye->y, -eye->z, 0.0f);
  Mtx44 rows;
  const Vec4* r[3] = {&r0, &r1, &r2};
  for (int i = 0; i < 3; ++i) {
    rows.m[i][0] = r[i]->x;
    rows.m[i][1] = r[i]->y;
    rows.m[i][2] = r[i]->z;
    // The transpose moves this column into row 3 as the translation. An eye at (0, 0, -5) looking
    // along +z puts 5 in its z lane.
    rows.m[i][3] = Dot3(*r[i], e);
  }
  rows.m[3][0] = rows.m[3][1] = rows.m[3][2] = 0.0f;
  rows.m[3][3] = 1.0f;
  return TransposeMatrix44(out, &rows);
}

Mtx44* Mtx44LookAt(Mtx44* out, const Vec4* eye, const Vec4* target, const Vec4* up) {
  Vec4 dir;
  Vec4Subtract(&dir, target, eye);
  return Mtx44LookTo(out, eye, &dir, up);
}

// The same products as Mtx44FromQuat; the 3x3 block is its transpose, element
// for element.
Mtx34* Mtx34FromQuat(Mtx34* out, const Quat* q) {
  Mtx44 m;
  Mtx44FromQuat(&m, q);
  Mtx34 r;
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) r.m[i][j] = m.m[j][i];
    r.m[i][3] = 0.0f;
  }
  *out = r;
  return out;
}

Mtx34* Mtx34Translate(Mtx34* out, const Mtx34* in, tl_float32 x, tl_float32 y, tl_float32 z) {
  const tl_float32 t[3] = {x, y, z};
  Mtx34 r;
  // Adding 0 outside column 3 is not quite a copy: it turns -0 into +0.
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 4; ++j) r.m[i][j] = Add(in->m[i][j], j == 3 ? t[i] : 0.0f);
  *out = r;
  return out;
}

Quat* QuatRotationBetween(const Vec4* from, Quat* out, const Vec4* to) {
  const Vec4 na = Normalized(*from);
  const Vec4 nb = Normalized(*to);
  const tl_float32 d = Dot3(na, nb);
  Quat r;
  if (d > kParallelLimit || IsNaN(d)) {
    Vec4Set(&r, 0.0f, 0.0f, 0.0f, 1.0f);
  } else if (d < -kParallelLimit) {
    // Opposite directions leave na x nb too short to give an axis, so any perpendicular serves for
    // the half turn. If na lies along x the first product vanishes and y is used: (1, 0, 0) gives
    // the quaternion (0, 0, 1, 0).
    Vec4 k = Cross(na, Vec4UnitX);
    if (!(Dot3(k, k) >= kEpsilon)) k = Cross(na, Vec4UnitY);
    const Vec4 n = Normalized(k);
    Vec4Set(&r, n.x, n.y, n.z, 0.0f);
  } else {
    const Vec4 axis = Normalized(Cross(na, nb));
    // Half-angle identities give sine and cosine from d without trigonometry; perpendicular inputs
    // have d = 0, so both are sqrt(0.5), about 0.7071.
    const tl_float32 s = SqrtByRecipSqrt(MulSub(0.5f, 0.5f, d));
    const tl_float32 h = SqrtByRecipSqrt(MulAdd(0.5f, d, 0.5f));
    Vec4Set(&r, Mul(axis.x, s), Mul(axis.y, s), Mul(axis.z, s), h);
  }
  *out = r;
  return out;
}

Vec4* Vec4CmpGt(Vec4* out, const Vec4* a, const Vec4* b) {
  Vec4 r;
  for (int i = 0; i < 4; ++i) r.Lane(i) = FromBits(D(b->Lane(i)) >= D(a->Lane(i)) ? 0u : 0xFFFFFFFFu);
  *out = r;
  return out;
}

Vec4* Vec4CmpLt(Vec4* out, const Vec4* a, const Vec4* b) {
  Vec4 r;
  for (int i = 0; i < 4; ++i) r.Lane(i) = FromBits(D(a->Lane(i)) >= D(b->Lane(i)) ? 0u : 0xFFFFFFFFu);
  *out = r;
  return out;
}

namespace {

// 0x80 when all four masks are set, 0x20 when none is.
Vec4CompareRecord Summarise(const Vec4& mask) {
  int set = 0;
  // Masks are tested as bits because an all-ones lane reads as NaN when taken as a float.
  for (int i = 0; i < 4; ++i) set += Bits(mask.Lane(i)) != 0 ? 1 : 0;
  return set == 4 ? kVec4CompareAllTrue : (set == 0 ? kVec4CompareAllFalse : 0u);
}

}  // namespace

bool Vec4AllGreater(const Vec4* receiver, const Vec4* v) {
  Vec4 mask;
  Vec4CmpGt(&mask, receiver, v);
  return (Summarise(mask) & kVec4CompareAllTrue) != 0;
}

bool Vec4AllLess(const Vec4* receiver, const Vec4* v) {
  Vec4 mask;
  Vec4CmpLt(&mask, receiver, v);
  return (Summarise(mask) & kVec4CompareAllTrue) != 0;
}

Quat* QuatSetIdentity(Quat* out) {
  *out = Vec4UnitW;
  return out;
}

Vec4* Vec4SplatEpsilon(Vec4* out) {
  *out = Vec4Epsilon;
  return out;
}
