/*
 * Implements quaternion and four-lane vector maths on single-precision steps, so the order of
 * operations is part of each result. Angles are first reduced by whole turns and then fed to
 * polynomial series; interpolation and the Euler conversions are built on those lane routines.
 * Euler angles become a quaternion first and a matrix from that, while a matrix turned into a
 * quaternion ends in a normalisation. Results are completed in locals before they are stored, so
 * an output may also be an operand.
 */
#include "Math/Quaternion.h"

#include "Math/MathInternal.h"
#include "Math/Scalar.h"
#include "Math/Vector.h"

using namespace MathDetail;

namespace {

// Matches both zeros but only positive infinity. For these inputs v times its reciprocal square
// root would be zero times infinity, a NaN, so callers pass the value through instead.
bool IsZeroOrInfinity(tl_float32 v) { return v == 0.0f || Bits(v) == 0x7F800000u; }

// Subtracting from zero gives +0 for +0, where a unary minus would give -0.
tl_float32 Neg(tl_float32 a) { return Sub(0.0f, a); }

// Just under 1; a dot product at or above it makes QuatSlerpV blend linearly.
constexpr tl_float32 kSlerpLinearLimit = std::bit_cast<tl_float32>(0x3F7FFF58u);
constexpr tl_float32 kHalfPi = std::bit_cast<tl_float32>(0x3FC90FDBu);

// Arc tangent coefficients and constants.
constexpr tl_float32 kP0 = std::bit_cast<tl_float32>(0xC15B0533u);
constexpr tl_float32 kP1 = std::bit_cast<tl_float32>(0xC1A40BFEu);
constexpr tl_float32 kP2 = std::bit_cast<tl_float32>(0xC107E9FBu);
constexpr tl_float32 kP3 = std::bit_cast<tl_float32>(0xBF566BD7u);
constexpr tl_float32 kQ0 = std::bit_cast<tl_float32>(0x422443E6u);
constexpr tl_float32 kQ1 = std::bit_cast<tl_float32>(0x42AC5090u);
constexpr tl_float32 kQ2 = std::bit_cast<tl_float32>(0x426E5052u);
constexpr tl_float32 kQ3 = std::bit_cast<tl_float32>(0x4170624Fu);
constexpr tl_float32 kSqrt3 = std::bit_cast<tl_float32>(0x3FDDB3D7u);
constexpr tl_float32 kSqrt3Minus1 = std::bit_cast<tl_float32>(0x3F3B67AFu);
// This is tan(pi / 12), the bound above which ATanLane shifts its argument by pi / 6.
constexpr tl_float32 kTwoMinusSqrt3 = std::bit_cast<tl_float32>(0x3E8930A3u);
// 2^-12: below it the cubic term of the arc tangent is too small to change a single-precision
// result, so the argument is returned as it is.
constexpr tl_float32 kATanSmall = std::bit_cast<tl_float32>(0x39800000u);
constexpr tl_float32 kThirdPi = std::bit_cast<tl_float32>(0x3F860A92u);
constexpr tl_float32 kSixthPi = std::bit_cast<tl_float32>(0x3F060A92u);
// 2^126; beyond it ATanLane sets the result to pi / 2 outright.
constexpr tl_float32 kATanClamp = std::bit_cast<tl_float32>(0x7E800000u);

// Series coefficient i (0..11) of the sine or cosine tables.
tl_float32 Coefficient(const Vec4* table, int i) { return table[i / 4].Lane(i % 4); }

// Removes the nearest whole number of turns. For a = 7 the quotient is about 1.114, n is 1 and the
// result about 0.717; for a = 4 n is also 1 and the result about -2.283. The product and
// difference are taken in double and rounded once.
tl_float32 ModAngle(tl_float32 a) {
  const tl_float32 q = Mul(a, Vec4ReciprocalTwoPi.x);
  Vec4 qv, n;
  Vec4Splat(&qv, q);
  Vec4Round(&n, &qv);
  return Single(D(a) - D(Vec4TwoPi.x) * D(n.x));
}

tl_float32 SinLane(tl_float32 a) {
  const tl_float32 r = ModAngle(a);
  const tl_float32 p2 = Mul(r, r);
  tl_float32 p = Mul(r, p2);  // p3
  // The leading term is r itself, so coefficient 0 is never read; term i adds coefficient i times
  // r^(2i+1).
  tl_float32 sum = MulAdd(Coefficient(SinCoefficients, 1), p, r);
  for (int i = 2; i <= 11; ++i) {
    p = Mul(p, p2);  // p(2i+1)
    sum = MulAdd(Coefficient(SinCoefficients, i), p, sum);
  }
  return sum;
}

// Reduces |v| to a small argument, evaluates a rational function there and undoes the reductions
// in reverse. For v = -2, f becomes 0.5, then about -0.06 with base pi / 3; the result -0.06 is
// negated, added to 1.0472 to give 1.1071, and takes the sign of v.
tl_float32 ATanLane(tl_float32 v) {
  tl_float32 f = FromBits(Bits(v) & 0x7FFFFFFFu);
  bool inverted = false;
  tl_float32 base = 0.0f, step = kSixthPi;
  if (f > 1.0f) {
    // Uses atan(f) = pi / 2 - atan(1 / f). If the second reduction follows, pi / 2 - pi / 6 leaves
    // pi / 3, which is why step changes here too.
    f = Single(1.0 / D(f));
    base = kHalfPi;
    step = kThirdPi;
    inverted = true;
  }
  if (f > kTwoMinusSqrt3) {
    // a is sqrt(3) f, so the new f is (sqrt(3) f - 1) / (f + sqrt(3)), the tangent of the angle
    // less pi / 6.
    const tl_float32 a = MulAdd(kSqrt3Minus1, f, f);
    const tl_float32 b = Sub(a, 1.0f);
    const tl_float32 c = Single(1.0 / D(Add(f, kSqrt3)));
    f = Mul(b, c);
    base = step;
  }
  tl_float32 r;
  // The magnitude is tested because the shift above can leave f negative.
  if (FromBits(Bits(f) & 0x7FFFFFFFu) < kATanSmall) {
    r = f;
  } else {
    const tl_float32 g = Mul(f, f);
    // With g = f^2, d is the reciprocal of a monic quartic in g and n is g times a cubic; the
    // result is f + f n d.
    tl_float32 d = Add(g, kQ3);
    d = MulAdd(d, g, kQ2);
    d = MulAdd(d, g, kQ1);
    d = MulAdd(d, g, kQ0);
    d = Single(1.0 / D(d));
    tl_float32 n = MulAdd(kP3, g, kP2);
    n = MulAdd(n, g, kP1);
    n = MulAdd(n, g, kP0);
    n = Mul(n, g);
    r = Mul(n, d);
    r = MulAdd(r, f, f);
  }
  if (inverted) r = Neg(r);
  r = Add(r, base);
  if (v < 0.0f) r = Neg(r);
  if (v > kATanClamp) r = kHalfPi;
  if (v < -kATanClamp) r = Neg(kHalfPi);
  return r;
}

// Takes sine and cosine from one table of powers, p[k] = r^k, with r the reduced angle.
void SinCosLane(tl_float32 a, tl_float32* s, tl_float32* c) {
  tl_float32 p[24];
  p[1] = ModAngle(a);
  p[2] = Mul(p[1], p[1]);
  p[3] = Mul(p[2], p[1]);
  // Each power comes from two lower ones already in the table: p[8] = p[4] p[4] and p[7] = p[4]
  // p[3]. SinLane uses a running product instead, so the two sines may differ in the last bits.
  for (int k = 4; k <= 23; ++k) p[k] = (k % 2 == 0) ? Mul(p[k / 2], p[k / 2]) : Mul(p[(k + 1) / 2], p[(k - 1) / 2]);
  tl_float32 sn = MulAdd(Coefficient(SinCoefficients, 1), p[3], p[1]);
  tl_float32 cs = MulAdd(Coefficient(CosCoefficients, 1), p[2], 1.0f);
  for (int i = 2; i <= 11; ++i) {
    sn = MulAdd(Coefficient(SinCoefficients, i), p[2 * i + 1], sn);
    cs = MulAdd(Coefficient(CosCoefficients, i), p[2 * i], cs);
  }
  *s = sn;
  *c = cs;
}

}  // namespace

namespace MathDetail {

tl_float32 RecipSqrtOf(tl_float32 v) {
  Vec4 in, out;
  Vec4Splat(&in, v);
  return Vec4ReciprocalSqrt(&out, &in)->x;
}

tl_float32 SqrtByRecipSqrt(tl_float32 v) { return IsZeroOrInfinity(v) ? v : Mul(v, RecipSqrtOf(v)); }

}  // namespace MathDetail

Vec4* Vec4Assign(Vec4* receiver, const Vec4* v) {
  const Vec4 copy = *v;
  *receiver = copy;
  return receiver;
}

Vec4* Vec4Or(Vec4* out, const Vec4* a, const Vec4* b) {
  Vec4 r;
  for (int i = 0; i < 4; ++i) r.Lane(i) = FromBits(Bits(a->Lane(i)) | Bits(b->Lane(i)));
  *out = r;
  return out;
}

Vec4* Vec4Normalize(Vec4* out, const Vec4* v) {
  // Summed in double but rounded to single: (1e-30, 0, 0, 0) has a squared length of 1e-60, which
  // becomes 0, so that vector normalises to zero.
  const tl_float32 L = Single(D(v->x) * D(v->x) + D(v->y) * D(v->y) + D(v->z) * D(v->z) + D(v->w) * D(v->w));
  const tl_float32 r = RecipSqrtOf(L);
  Vec4 result;
  for (int i = 0; i < 4; ++i) result.Lane(i) = IsZeroOrInfinity(L) ? L : Mul(v->Lane(i), r);
  *out = result;
  return out;
}

Vec4* Vec4NormalizeSelf(Vec4* receiver) { return Vec4Normalize(receiver, receiver); }

// Finds one component from the diagonal and the other three from off-diagonal sums or differences
// divided by it. For the half turn diag(1, -1, -1), d[3] is -1 and d[0] is 3, so h[0] = 1, k[0] =
// 0.25 and the result is (1, 0, 0, 0).
Quat* QuatFromMtx44(Quat* out, const Mtx44* matrix) {
  const auto& m = matrix->m;
  tl_float32 d[4];
  d[0] = Sub(Sub(m[0][0], m[1][1]), m[2][2]);
  d[1] = Sub(Add(Neg(m[0][0]), m[1][1]), m[2][2]);
  d[2] = Add(Sub(Neg(m[0][0]), m[1][1]), m[2][2]);
  d[3] = Add(Add(m[0][0], m[1][1]), m[2][2]);
  tl_float32 h[4], k[4];
  for (int i = 0; i < 4; ++i) {
    // For a rotation e is four times the squared component, so h is that component's magnitude and
    // k is 1 / (4 h). Entries not chosen may hold unusable values from a zero or negative e; they
    // are not read.
    const tl_float32 e = Add(d[i], 1.0f);
    const tl_float32 r = RecipSqrtOf(e);
    const tl_float32 root = IsZeroOrInfinity(e) ? e : Mul(e, r);
    h[i] = Mul(0.5f, root);
    k[i] = Mul(0.5f, r);
  }
  int chosen;
  // A non-negative trace means w^2 is at least 1/4. Otherwise d[0] + d[1] + d[2] equals minus the
  // trace and is positive, so the largest of them is positive and the divisor stays well away from
  // zero.
  if (d[3] >= 0.0f)
    chosen = 3;
  else if (d[0] >= d[1] && d[0] >= d[2])
    chosen = 0;
  else if (d[0] >= d[1])
    chosen = 2;
  else if (d[1] >= d[2])
    chosen = 1;
  else
    chosen = 2;
  const tl_float32 s = k[chosen];
  Quat q;
  switch (chosen) {
    case 3:
      q.x = Mul(Sub(m[1][2], m[2][1]), s);
      q.y = Mul(Sub(m[2][0], m[0][2]), s);
      q.z = Mul(Sub(m[0][1], m[1][0]), s);
      q.w = h[3];
      break;
    case 0:
      q.x = h[0];
      q.y = Mul(Add(m[0][1], m[1][0]), s);
      q.z = Mul(Add(m[2][0], m[0][2]), s);
      q.w = Mul(Sub(m[1][2], m[2][1]), s);
      break;
    case 1:
      q.x = Mul(Add(m[0][1], m[1][0]), s);
      q.y = h[1];
      q.z = Mul(Add(m[1][2], m[2][1]), s);
      q.w = Mul(Sub(m[2][0], m[0][2]), s);
      break;
    default:
      q.x = Mul(Add(m[2][0], m[0][2]), s);
      q.y = Mul(Add(m[1][2], m[2][1]), s);
      q.z = h[2];
      q.w = Mul(Sub(m[0][1], m[1][0]), s);
      break;
  }
  // Takes out the length error left by rounding or by a matrix that is not quite orthonormal.
  return Vec4Normalize(out, &q);
}

Mtx44* Mtx44FromQuat(Mtx44* out, const Quat* q) {
  const tl_float32 x = q->x, y = q->y, z = q->z, w = q->w;
  // The doubled components carry the factor 2 of the standard formula. It assumes unit length: an
  // unnormalised (0, 0, 1, 1) gives m00 = -1 and m01 = 2, no rotation.
  const tl_float32 x2 = Add(x, x), y2 = Add(y, y), z2 = Add(z, z);
  const tl_float32 xx = Mul(x, x2), yy = Mul(y, y2), zz = Mul(z, z2);
  const tl_float32 xy = Mul(x, y2), xz = Mul(x, z2), yz = Mul(y, z2);
  const tl_float32 wx = Mul(w, x2), wy = Mul(w, y2), wz = Mul(w, z2);
  Mtx44 r;
  r.m[0][0] = Sub(Sub(1.0f, yy), zz);
  r.m[0][1] = Add(xy, wz);
  r.m[0][2] = Sub(xz, wy);
  r.m[0][3] = 0.0f;
  r.m[1][0] = Sub(xy, wz);
  r.m[1][1] = Sub(Sub(1.0f, xx), zz);
  r.m[1][2] = Add(yz, wx);
  r.m[1][3] = 0.0f;
  r.m[2][0] = Add(xz, wy);
  r.m[2][1] = Sub(yz, wx);
  r.m[2][2] = Sub(Sub(1.0f, xx), yy);
  r.m[2][3] = 0.0f;
  r.m[3][0] = 0.0f;
  r.m[3][1] = 0.0f;
  r.m[3][2] = 0.0f;
  r.m[3][3] = 1.0f;
  *out = r;
  return out;
}

// Computes the Hamilton product q2 q1, adding the terms of q2's w, x, y and z in turn. Operand
// order matters: (1, 0, 0, 0) with (0, 1, 0, 0) gives (0, 0, -1, 0), and swapping them gives +1 in
// z.
Quat* QuatMultiply(Quat* out, const Quat* q1, const Quat* q2) {
  const tl_float32 x1 = q1->x, y1 = q1->y, z1 = q1->z, w1 = q1->w;
  const tl_float32 x2 = q2->x, y2 = q2->y, z2 = q2->z, w2 = q2->w;
  Quat r;
  r.x = Mul(x1, w2);
  r.y = Mul(y1, w2);
  r.z = Mul(z1, w2);
  r.w = Mul(w1, w2);
  r.x = MulAdd(w1, x2, r.x);
  r.y = MulAdd(Neg(z1), x2, r.y);
  r.z = MulAdd(y1, x2, r.z);
  r.w = MulAdd(Neg(x1), x2, r.w);
  r.x = MulAdd(z1, y2, r.x);
  r.y = MulAdd(w1, y2, r.y);
  r.z = MulAdd(Neg(x1), y2, r.z);
  r.w = MulAdd(Neg(y1), y2, r.w);
  r.x = MulAdd(Neg(y1), z2, r.x);
  r.y = MulAdd(x1, z2, r.y);
  r.z = MulAdd(w1, z2, r.z);
  r.w = MulAdd(Neg(z1), z2, r.w);
  *out = r;
  return out;
}

Quat* QuatMultiplyTo(const Quat* receiver, Quat* out, const Quat* q) { return QuatMultiply(out, receiver, q); }

// For a unit quaternion this is the inverse rotation.
Quat* QuatConjugate(Quat* out, const Quat* q) {
  Quat r;
  r.x = Neg(q->x);
  r.y = Neg(q->y);
  r.z = Neg(q->z);
  r.w = q->w;
  *out = r;
  return out;
}

Quat* QuatSlerp(Quat* out, const Quat* q0, const Quat* q1, tl_float32 t) {
  Vec4 T;
  Vec4Splat(&T, t);
  return QuatSlerpV(out, q0, q1, &T);
}

Quat* QuatSlerpV(Quat* out, const Quat* q0, const Quat* q1, const Vec4* T) {
  const tl_float32 d = Single(D(q0->x) * D(q1->x) + D(q0->y) * D(q1->y) + D(q0->z) * D(q1->z) + D(q0->w) * D(q1->w));
  // q and -q are the same rotation, so a negative dot product flips the weight of q1 to take the
  // shorter arc.
  const tl_float32 sign = d < 0.0f ? -1.0f : 1.0f;
  const tl_float32 dp = Mul(d, sign);
  const tl_float32 u0 = Add(-T->z, 1.0f);
  const tl_float32 u1 = Add(T->w, 0.0f);
  tl_float32 w0, w1;
  // Near-parallel operands would divide by a sine close to zero. A dot product rounded above 1
  // also lands here, before the square root could see a negative value.
  if (dp >= kSlerpLinearLimit) {
    w0 = u0;
    w1 = u1;
  } else {
    const tl_float32 m = Single(1.0 - D(dp) * D(dp));
    const tl_float32 s = SqrtByRecipSqrt(m);
    tl_float32 omega;
    if (dp == 0.0f)
      omega = kHalfPi;
    else
      omega = ATanLane(Mul(s, Single(1.0 / D(dp))));
    const tl_float32 inv = Single(1.0 / D(s));
    // The weights are sin(u omega) / sin(omega). From identity to a quarter turn about z at t =
    // 0.5, omega is 0.7854 and both weights are about 0.541, giving w = 0.924, the cosine of 22.5
    // degrees.
    w0 = Mul(SinLane(Mul(u0, omega)), inv);
    w1 = Mul(SinLane(Mul(u1, omega)), inv);
  }
  w1 = Mul(w1, sign);
  Quat r;
  for (int i = 0; i < 4; ++i) r.Lane(i) = MulAdd(q1->Lane(i), w1, Mul(q0->Lane(i), w0));
  *out = r;
  return out;
}

Vec4* Vec4ModAngles(Vec4* out, const Vec4* a) {
  Vec4 r;
  for (int i = 0; i < 4; ++i) r.Lane(i) = ModAngle(a->Lane(i));
  *out = r;
  return out;
}

Vec4* WrapAngles4(Vec4* out, const Vec4* a) {
  Vec4 r;
  for (int i = 0; i < 4; ++i) r.Lane(i) = TLWrapAnglePi(a->Lane(i));
  *out = r;
  return out;
}

Vec4* Vec4Sin(Vec4* out, const Vec4* a) {
  Vec4 r;
  for (int i = 0; i < 4; ++i) r.Lane(i) = SinLane(a->Lane(i));
  *out = r;
  return out;
}

Vec4* Vec4ATan(Vec4* out, const Vec4* v) {
  Vec4 r;
  for (int i = 0; i < 4; ++i) r.Lane(i) = ATanLane(v->Lane(i));
  *out = r;
  return out;
}

void Vec4SinCos(Vec4* sinOut, Vec4* cosOut, const Vec4* a) {
  Vec4 s, c;
  for (int i = 0; i < 4; ++i) SinCosLane(a->Lane(i), &s.Lane(i), &c.Lane(i));
  *sinOut = s;
  *cosOut = c;
}

// Expands the product of the three half-angle quaternions as A + B C per lane; x is sp cy cr + cp
// sy sr. Lane w of angles is not read. A yaw of pi / 2 alone gives about (0, 0.707, 0, 0.707).
Quat* QuatFromEulerVec(Quat* out, const Vec4* angles) {
  tl_float32 sp, cp, sy, cy, sr, cr;
  SinCosLane(Mul(0.5f, angles->x), &sp, &cp);
  SinCosLane(Mul(0.5f, angles->y), &sy, &cy);
  SinCosLane(Mul(0.5f, angles->z), &sr, &cr);
  const tl_float32 A[4] = {Mul(Mul(sp, cy), cr), Mul(Mul(cp, sy), cr), Mul(Mul(cp, cy), sr), Mul(Mul(cp, cy), cr)};
  const tl_float32 B[4] = {Mul(cp, sy), -Mul(sp, cy), -Mul(sp, sy), Mul(sp, sy)};
  const tl_float32 C[4] = {sr, sr, cr, sr};
  Quat r;
  for (int i = 0; i < 4; ++i) r.Lane(i) = MulAdd(B[i], C[i], A[i]);
  *out = r;
  return out;
}

Quat* QuatFromEuler(Quat* out, tl_float32 pitch, tl_float32 yaw, tl_float32 roll) {
  Vec4 angles;
  Vec4Set(&angles, pitch, yaw, roll, 0.0f);
  return QuatFromEulerVec(out, &angles);
}

Mtx44* Mtx44FromEuler(Mtx44* out, tl_float32 pitch, tl_float32 yaw, tl_float32 roll) {
  Quat q;
  QuatFromEuler(&q, pitch, yaw, roll);
  return Mtx44FromQuat(out, &q);
}

// Builds the axis-angle matrix for column vectors, the transpose of the layout Mtx44FromQuat
// writes. A quarter turn about z gives rows (0, -1, 0, 0), (1, 0, 0, 0) and (0, 0, 1, 0).
Mtx34* Mtx34RotationAxis(Mtx34* out, const Vec4* axis, tl_float32 angle) {
  Vec4 n;
  Vec3Normalize(&n, axis);
  tl_float32 s, c;
  FastSinCos(&s, &c, angle);
  const tl_float32 k = Sub(1.0f, c);
  const tl_float32 nv[3] = {n.x, n.y, n.z};
  tl_float32 d[3], v[3], p[3], q[3];
  for (int i = 0; i < 3; ++i) d[i] = MulAdd(Mul(k, nv[i]), nv[i], c);
  v[0] = Mul(Mul(k, n.y), n.z);
  v[1] = Mul(Mul(k, n.z), n.x);
  v[2] = Mul(Mul(k, n.x), n.y);
  for (int i = 0; i < 3; ++i) {
    // p and q are the mirrored off-diagonal pairs: the same symmetric part v, with the sine term
    // added or subtracted.
    p[i] = MulAdd(s, nv[i], v[i]);
    q[i] = Single(D(v[i]) - D(s) * D(nv[i]));
  }
  Mtx34 r;
  const tl_float32 rows[3][4] = {{d[0], q[2], p[1], 0.0f}, {p[2], d[1], q[0], 0.0f}, {q[1], p[0], d[2], 0.0f}};
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 4; ++col) r.m[row][col] = rows[row][col];
  *out = r;
  return out;
}
