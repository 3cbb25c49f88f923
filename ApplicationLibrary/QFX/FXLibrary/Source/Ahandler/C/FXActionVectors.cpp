/*
 * Supplies the basic actions' vector arithmetic in single precision with a fixed rounding order.
 * Products and sums pass through the Vec helpers, which round to float after each step, so
 * regrouping a sum can change the last bits of a result. The general axis-angle function
 * normalises its axis and hands over to the unit-axis one, and the forward axis is read from the
 * matrix of the instance's local rotation. The only lasting object is one constant zero vector.
 */
#include "ApplicationLibrary/QFX/FXLibrary/Source/Ahandler/C/FXActionVectors.h"

#include <cmath>

#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXInstance.h"
#include "Math/Quaternion.h"

namespace QFX {

namespace {

tl_float32 VecRound(tl_float64 x) { return static_cast<tl_float32>(x); }
tl_float32 VecMul(tl_float32 a, tl_float32 b) { return VecRound(static_cast<tl_float64>(a) * b); }
tl_float32 VecAdd(tl_float32 a, tl_float32 b) { return VecRound(static_cast<tl_float64>(a) + b); }

tl_float32 VecDot4(const tl_float32* a, const tl_float32* b) {
  return VecAdd(VecAdd(VecAdd(VecMul(a[0], b[0]), VecMul(a[1], b[1])), VecMul(a[2], b[2])), VecMul(a[3], b[3]));
}

}  // namespace

// Either output may be null. At x = 1 the cosine comes to about 0.5425 and the sine to 0.8415; the
// error grows quickly for larger angles.
void QfxSinCosPoly(tl_float32* sine, tl_float32* cosine, tl_float32 x) {
  const tl_float32 x2 = VecMul(x, x);
  const tl_float32 x3 = VecMul(x2, x);
  const tl_float32 even[4] = {1.0f, x2, VecMul(x2, x2), VecMul(VecMul(x2, x2), x2)};
  const tl_float32 odd[4] = {x, x3, VecMul(x3, x2), VecMul(VecMul(x3, x2), x2)};
  const tl_float32 c[4] = {1.0f, -0.49534801f, 0.0387826f, -0.00092459f};
  const tl_float32 s[4] = {1.0f, -0.16652186f, 0.00819991f, -0.00016148f};
  if (cosine) *cosine = VecDot4(even, c);
  if (sine) *sine = VecDot4(odd, s);
}

Vec4* QfxTransformPoint3(Vec4* out, const Vec4& p, const Mtx44& m) {
  // Built in a local first, so out may be the same vector as p.
  Vec4 r;
  for (int c = 0; c < 3; ++c) {
    r.Lane(c) = VecAdd(VecAdd(VecAdd(VecMul(p.x, m.m[0][c]), VecMul(p.y, m.m[1][c])), VecMul(p.z, m.m[2][c])), m.m[3][c]);
  }
  r.w = 1.0f;
  *out = r;
  return out;
}

Quat* QfxQuaternionFromAxisAngle(Quat* out, const Vec4& axis, tl_float32 angle) {
  const tl_float32 length = VecRound(std::sqrt(static_cast<tl_float64>(
      VecAdd(VecAdd(VecMul(axis.x, axis.x), VecMul(axis.y, axis.y)), VecMul(axis.z, axis.z)))));
  Vec4 n{0.0f, 0.0f, 0.0f, 0.0f};
  if (length != 0.0f) {
    n = Vec4{VecRound(static_cast<tl_float64>(axis.x) / length), VecRound(static_cast<tl_float64>(axis.y) / length),
             VecRound(static_cast<tl_float64>(axis.z) / length), 0.0f};
  }
  return QfxQuaternionFromUnitAxisAngle(out, n, angle);
}

Quat* QfxQuaternionFromUnitAxisAngle(Quat* out, const Vec4& axis, tl_float32 angle) {
  const tl_float64 turn = 2.0 * 3.14159265358979323846;
  tl_float64 a = static_cast<tl_float64>(angle);
  // An angle of 7 becomes about 0.717. Dropping a whole turn can negate the quaternion, which is
  // still the same rotation. Infinity and NaN skip the wrap.
  if (std::isfinite(a)) a -= std::round(a / turn) * turn;
  const tl_float32 half = VecRound(a * 0.5);
  const tl_float32 s = VecRound(std::sin(static_cast<tl_float64>(half)));
  const tl_float32 c = VecRound(std::cos(static_cast<tl_float64>(half)));
  *out = Quat{VecMul(axis.x, s), VecMul(axis.y, s), VecMul(axis.z, s), c};
  return out;
}

Vec4* QfxInstanceForwardAxis(const FXInstance* instance, Vec4* out) {
  if (!instance) {
    *out = Vec4{0.0f, 0.0f, 1.0f, 0.0f};
    return out;
  }
  const FXVector4& q = instance->GetLocalTransform().rotation;
  const Quat quat{q.x, q.y, q.z, q.w};
  Mtx44 m;
  // With row vectors, (0, 0, 1, 0) times the matrix is its third row.
  Mtx44FromQuat(&m, &quat);
  *out = Vec4{m.m[2][0], m.m[2][1], m.m[2][2], 0.0f};
  return out;
}

Vec4 QfxZeroVectorByValue() { return Vec4{0.0f, 0.0f, 0.0f, 0.0f}; }

const Vec4& QfxZeroVectorRef() {
  static const Vec4 zero{0.0f, 0.0f, 0.0f, 0.0f};
  return zero;
}

}  // namespace QFX
