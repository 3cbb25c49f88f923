// Projection builders and the transformed box.

#include "Math/Projection.h"

#include "Math/MathInternal.h"
#include "Math/Matrix.h"
#include "Math/Primitives.h"
#include "Math/Scalar.h"

using MathDetail::D;
using MathDetail::Single;

namespace {

void ZeroMatrix(Mtx44* m) {
  for (auto& row : m->m)
    for (tl_float32& e : row) e = 0.0f;
}

}  // namespace

// Halves the angle and divides cosine by sine for the cotangent. With near = 1 and far = 3, m22 =
// 1.5 and m32 = -1.5, so z = 1 gives 0 and z = 3 gives 3, equal to w.
Mtx44* MakePerspectiveMatrix(Mtx44* out, tl_float32 fovY, tl_float32 aspect, tl_float32 zNear, tl_float32 zFar) {
  tl_float32 s = 0.0f;
  tl_float32 c = 0.0f;
  FastSinCos(&s, &c, Single(D(fovY) * 0.5));
  const tl_float32 k = Single(D(c) / D(s));
  const tl_float64 depth = D(zFar) - D(zNear);
  ZeroMatrix(out);
  out->m[0][0] = Single(D(k) / D(aspect));
  out->m[1][1] = k;
  out->m[2][2] = Single(D(zFar) / depth);
  // Copies view z into clip w, so the later divide by w shrinks distant points; m33 has to stay 0
  // for that.
  out->m[2][3] = 1.0f;
  out->m[3][2] = Single(-D(zNear) * D(zFar) / depth);
  return out;
}

Mtx44* MakeOrthographicMatrix(Mtx44* out, tl_float32 left, tl_float32 right, tl_float32 bottom, tl_float32 top,
                              tl_float32 zNear, tl_float32 zFar) {
  const tl_float64 width = D(right) - D(left);
  const tl_float64 height = D(top) - D(bottom);
  const tl_float64 depth = D(zFar) - D(zNear);
  ZeroMatrix(out);
  out->m[0][0] = Single(2.0 / width);
  out->m[1][1] = Single(2.0 / height);
  out->m[2][2] = Single(1.0 / depth);
  // Moves the centre of the range to 0: left = 0 and right = 800 give a scale of 0.0025 and an
  // offset of -1, so x = 800 lands at 1.
  out->m[3][0] = Single(-(D(left) + D(right)) / width);
  out->m[3][1] = Single(-(D(top) + D(bottom)) / height);
  out->m[3][2] = Single(-D(zNear) / depth);
  out->m[3][3] = 1.0f;
  return out;
}

Aabb* AabbTransformed(Aabb* out, const Aabb* box, const Mtx44* m) {
  const Aabb in = *box;
  Vec4 lo = {0.0f, 0.0f, 0.0f, 1.0f};
  Vec4 hi = lo;
  for (int k = 0; k < 8; ++k) {
    // Bits 0, 1 and 2 of k pick the maximum of x, y and z; k = 5 takes maximum x, minimum y,
    // maximum z.
    const Vec4 corner = {(k & 1) ? in.maximum.x : in.minimum.x, (k & 2) ? in.maximum.y : in.minimum.y,
                         (k & 4) ? in.maximum.z : in.minimum.z, 1.0f};
    Vec4 p;
    TransformVector4(&p, &corner, m);
    for (int i = 0; i < 3; ++i) {
      // The first corner seeds both bounds, so the zeros in lo and hi never widen the box; their w
      // stays 1.
      if (k == 0 || p.Lane(i) < lo.Lane(i)) lo.Lane(i) = p.Lane(i);
      if (k == 0 || p.Lane(i) > hi.Lane(i)) hi.Lane(i) = p.Lane(i);
    }
  }
  out->minimum = lo;
  out->maximum = hi;
  return out;
}

// Transforms the minimum corner, then widens the box by the edge vectors instead of visiting eight
// corners.
void Aabb::Transformed(const Aabb* box, const Mtx44* m, Aabb* out) {
  const Vec4 lo = box->minimum;
  const Vec4 hi = box->maximum;
  Vec4 p;
  for (int c = 0; c < 3; ++c) {
    p.Lane(c) = lo.x * m->m[0][c] + lo.y * m->m[1][c] + lo.z * m->m[2][c] + m->m[3][c];
  }
  Vec4 newMin = p;
  Vec4 newMax = p;
  const tl_float32 d[3] = {hi.x - lo.x, hi.y - lo.y, hi.z - lo.z};
  for (int k = 0; k < 3; ++k) {
    for (int c = 0; c < 3; ++c) {
      const tl_float32 v = d[k] * m->m[k][c];
      // A negative contribution can only lower the minimum, any other only raise the maximum. With
      // x from 1 to 3 and m00 = -2, p.x is -2 and v is -4, giving -6..-2.
      if (v < 0.0f) {
        newMin.Lane(c) += v;
      } else {
        newMax.Lane(c) += v;
      }
    }
  }
  newMin.w = 1.0f;
  newMax.w = 1.0f;
  out->minimum = newMin;
  out->maximum = newMax;
}

void Aabb::TransformedByMatrix34(const Aabb* box, const Mtx34* m, Aabb* out) {
  Mtx44 t;
  for (int r = 0; r < 4; ++r) {
    // Mtx34 keeps its translation in column 3, so transposing puts it in row 3, where Transformed
    // reads it.
    for (int c = 0; c < 3; ++c) t.m[r][c] = m->m[c][r];
    t.m[r][3] = r == 3 ? 1.0f : 0.0f;
  }
  Transformed(box, &t, out);
}
