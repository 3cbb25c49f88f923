// A moving sphere against a moving line and against another moving sphere.
// Double rule: each formula is evaluated in double and rounded to a float
// where it is stored.

#include "Math/Distance.h"
#include "Math/DistanceDetail.h"
#include "Math/Sweep.h"

#include <cmath>

using namespace DistanceDetail;

namespace {

// x, y and z of v with w = 1.
Vec4 AsPoint(const Vec4& v) { return {v.x, v.y, v.z, 1.0f}; }

// a - b on x, y and z, w = 0.
Vec4 Difference3(const Vec4& a, const Vec4& b) {
  return {Single(D(a.x) - b.x), Single(D(a.y) - b.y), Single(D(a.z) - b.z), 0.0f};
}

// a + k v on x, y and z, w = 1.
Vec4 PointAt(const Vec4& a, tl_float32 k, const Vec4& v) {
  return {Single(D(a.x) + D(k) * v.x), Single(D(a.y) + D(k) * v.y), Single(D(a.z) + D(k) * v.z), 1.0f};
}

bool SphereLine(const Line& line, const Sphere& sphere, const Vec4& lineVelocity, const Vec4& sphereVelocity,
                const tl_float32* limit, Vec4* point, tl_float32* time) {
  const Vec4& o = line.origin;
  const Vec4& u = line.direction;
  const Vec4 v = Difference3(sphereVelocity, lineVelocity);
  const Vec4 w = Difference3(sphere, o);
  const tl_float32 r = sphere.w;

  // k times the squared distance at time t is c0 + 2 b t + a t^2.
  const tl_float32 k = Dot(u, u);
  const tl_float32 vv = Dot(v, v);
  const tl_float32 uv = Dot(u, v);
  const tl_float32 vw = Dot(v, w);
  const tl_float32 uw = Dot(u, w);
  const tl_float32 ww = Dot(w, w);
  const tl_float32 a = Single(D(vv) * k - D(uv) * uv);
  const tl_float32 b = Single(D(vw) * k - D(uw) * uv);
  const tl_float32 c0 = Single(D(ww) * k - D(uw) * uw);
  const tl_float32 rr = Single(D(k) * r * r);

  if (a > 0.0f) {
    tl_float32 tm = Single(-D(b) / a);
    if (tm >= 0.0f) {
      if (limit && tm > *limit) tm = *limit;
      if (rr < Single((D(b) + b + D(tm) * a) * tm + c0)) return false;
      *time = tm;
      const Vec4 centre = PointAt(sphere, tm, sphereVelocity);
      const Line moved{PointAt(o, tm, lineVelocity), {u.x, u.y, u.z, 0.0f}};
      tl_float32 s = 0.0f;
      SqrDistPointLine(&centre, &moved, &s);
      *point = PointAt(moved.origin, s, u);
      return true;
    }
  }
  // At rest along the line, or moving away: judged at time 0.
  if (rr < c0) return false;
  *time = 0.0f;
  const Vec4 centre = AsPoint(sphere);
  tl_float32 s = 0.0f;
  SqrDistPointLine(&centre, &line, &s);
  *point = AddScaled(o, s, u);
  return true;
}

}  // namespace

bool IntersectMovingSphereLine(const Line* line, const Sphere* sphere, const Vec4* lineVelocity,
                               const Vec4* sphereVelocity, Vec4* point, tl_float32* time) {
  return SphereLine(*line, *sphere, *lineVelocity, *sphereVelocity, nullptr, point, time);
}

bool IntersectMovingSphereLineWithin(const Line* line, const Sphere* sphere, const Vec4* lineVelocity,
                                     const Vec4* sphereVelocity, tl_float32 limit, Vec4* point, tl_float32* time) {
  return SphereLine(*line, *sphere, *lineVelocity, *sphereVelocity, &limit, point, time);
}

bool IntersectMovingSphereSphere(const Sphere* sphere0, const Sphere* sphere1, const Vec4* velocity0,
                                 const Vec4* velocity1, Vec4* point, tl_float32* time) {
  const Vec4& m0 = *sphere0;
  const Vec4& m1 = *sphere1;
  const Vec4& vel0 = *velocity0;
  const Vec4& vel1 = *velocity1;
  const Vec4 v = Difference3(vel1, vel0);
  const Vec4 w = Difference3(m1, m0);
  const tl_float32 rs = Single(D(m0.w) + m1.w);
  const tl_float32 a = Dot(v, v);
  const tl_float32 ww = Dot(w, w);
  const tl_float32 b = Dot(w, v);
  const tl_float32 q = Single(D(rs) * rs);
  const tl_float32 e = Single(D(ww) - q);
  const tl_float32 disc = Single(D(b) * b - D(e) * a);

  // Approaching, and the paths come within the sum of the radii: apart at
  // the start means a later first contact.
  if (a > 0.0f && b <= 0.0f && disc >= 0.0f && e > 0.0f) {
    const tl_float32 s = Single(std::sqrt(D(disc)));
    tl_float32 t = Single(-((D(s) + b) / a));
    if (t < 0.0f) t = 0.0f;
    *time = t;
    const tl_float32 ratio = Single(D(m0.w) / rs);
    *point = Vec4{Single(D(m0.x) + D(t) * vel0.x + D(ratio) * (D(w.x) + D(t) * v.x)),
                  Single(D(m0.y) + D(t) * vel0.y + D(ratio) * (D(w.y) + D(t) * v.y)),
                  Single(D(m0.z) + D(t) * vel0.z + D(ratio) * (D(w.z) + D(t) * v.z)),
                  Single(1.0 + D(t) * vel0.w + D(ratio) * t * (D(vel1.w) - vel0.w))};
    return true;
  }
  if (q < ww) return false;
  // Touching or overlapping at the start (or a NaN): the midpoint.
  *time = 0.0f;
  *point = Vec4{Single((D(m0.x) + m1.x) * 0.5), Single((D(m0.y) + m1.y) * 0.5), Single((D(m0.z) + m1.z) * 0.5), 1.0f};
  return true;
}

bool IntersectMovingSphereSphereWithin(const Sphere* sphere0, const Sphere* sphere1, const Vec4* velocity0,
                                       const Vec4* velocity1, tl_float32 limit, Vec4* point, tl_float32* time) {
  Vec4 at;
  tl_float32 when = 0.0f;
  if (!IntersectMovingSphereSphere(sphere0, sphere1, velocity0, velocity1, &at, &when)) return false;
  if (!(when >= 0.0f && when <= limit)) return false;
  *point = at;
  *time = when;
  return true;
}
