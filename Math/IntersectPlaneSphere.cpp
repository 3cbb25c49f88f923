// Rays and lines against planes, the circle entry parameter, and segments,
// rays and lines against spheres, with the segment-plane crossing. Double
// rule: each formula is evaluated in double and rounded at every stored value.

#include "Math/DistanceDetail.h"
#include "Math/Intersect.h"

#include <cmath>

using namespace DistanceDetail;

namespace {

// origin + k direction on all four lanes.
Vec4 PointAlong(const Vec4& origin, tl_float32 k, const Vec4& direction) { return AddScaled(origin, k, direction); }

// The component of the normal (a, b, c) of the plane along a direction.
tl_float32 NormalDot(const Plane& plane, const Vec4& direction) { return Dot(plane, direction); }

}  // namespace

bool IntersectRayPlane(const Ray* ray, const Plane* plane, tl_float32* t, Vec4* point) {
  const tl_float32 h = PlaneValue(*plane, ray->origin);
  const tl_float32 m = NormalDot(*plane, ray->direction);
  if (!((h >= 0.0f && m < 0.0f) || (h < 0.0f && m > 0.0f))) {
    return false;
  }
  const tl_float32 r = Single(1.0 / D(m));
  const tl_float32 hit = Single(-D(h) * D(r));
  *t = hit;
  const tl_float32 clamped = hit > 0.0f ? hit : 0.0f;
  *point = PointAlong(ray->origin, clamped, ray->direction);
  return true;
}

bool IntersectLinePlane(const Line* line, const Plane* plane, tl_float32* t, Vec4* point) {
  const tl_float32 m = NormalDot(*plane, line->direction);
  if (!(Abs(m) >= kParallelEpsilon)) {
    return false;
  }
  const Vec4& o = line->origin;
  const tl_float64 along = D(plane->x) * o.x + D(plane->y) * o.y + D(plane->z) * o.z;
  const tl_float32 hit = Single((-D(plane->w) - along) / D(m));
  *t = hit;
  *point = PointAlong(o, hit, line->direction);
  return true;
}

tl_float32 RayCircleEntryParam2D(tl_float32 px, tl_float32 py, tl_float32 dx, tl_float32 dy, tl_float32 dd,
                                 tl_float32 rr) {
  const tl_float32 l = Single(D(px) * dx + D(py) * dy);
  const tl_float32 h = Single(D(px) * px + D(py) * py - rr);
  const tl_float32 arg = Abs(Single(D(l) * l - D(h) * dd));
  const tl_float32 s = Single(std::sqrt(D(arg)));
  const tl_float32 r = Single(1.0 / D(s));
  const tl_float32 q = Single(1.0 / D(Single(1.0 - D(r) * l)));
  return Single(D(h) * r * q);
}

tl_float32 SphereEdgeContactTime(tl_float32 dx, tl_float32 dz, tl_float32 vx, tl_float32 vz, tl_float32 vsq,
                                 tl_float32 rsq) {
  return RayCircleEntryParam2D(dx, dz, vx, vz, vsq, rsq);
}

bool IntersectSegmentPlane(const Segment* segment, const Plane* plane, tl_float32* t, Vec4* point) {
  const Vec4& p = segment->origin;
  const Vec4& d = segment->direction;
  const tl_float32 s0 = PlaneValue(*plane, p);
  const tl_float32 s1 = PlaneValue(*plane, Add(p, d));
  // Only the signs matter: an end on the plane (or a NaN) is no crossing.
  if (!(D(s0) * s1 < 0.0)) {
    return false;
  }
  const tl_float32 r = Single(1.0 / D(NormalDot(*plane, d)));
  const tl_float64 along = D(plane->x) * p.x + D(plane->y) * p.y + D(plane->z) * p.z;
  const tl_float32 hit = Single((-D(plane->w) - along) * r);
  *t = hit;
  const tl_float32 clamped = hit < 0.0f ? 0.0f : (hit > 1.0f ? 1.0f : hit);
  Vec4 at = PointAlong(p, clamped, d);
  at.w = 1.0f;
  *point = at;
  return true;
}

namespace {

// Which parameters count for the component.
enum class SphereRange {
  Segment,
  Ray,
  Line,
};

bool IntersectSphere(const Vec4& origin, const Vec4& direction, const Sphere& sphere, SphereRange range,
                     tl_float32 t[2], tl_uint32* count) {
  const Vec4 w = Sub(origin, sphere);
  const tl_float32 a = Dot(direction, direction);
  const tl_float32 b = Dot(w, direction);
  const tl_float32 e = Single(D(w.x) * w.x + D(w.y) * w.y + D(w.z) * w.z - D(sphere.w) * sphere.w);
  const tl_float32 disc = Single(D(b) * b - D(a) * e);
  if (disc < 0.0f) {
    *count = 0;
    return false;
  }
  if (!(disc > 0.0f)) {
    // Tangent (or NaN): one crossing at the double root.
    const tl_float32 root = Single(-D(b) / D(a));
    t[0] = root;
    bool inRange = false;
    switch (range) {
      case SphereRange::Segment:
        inRange = root >= 0.0f && root <= 1.0f;
        break;
      case SphereRange::Ray:
        inRange = root >= 0.0f;
        break;
      case SphereRange::Line:
        // A zero direction gives 0 / 0: no crossing rather than one at NaN.
        inRange = !IsNaN(root);
        break;
    }
    *count = inRange ? 1 : 0;
    return inRange;
  }
  const tl_float32 s = Single(std::sqrt(D(disc)));
  const tl_float32 inv = Single(1.0 / D(a));
  const tl_float32 t0 = Single((-D(b) - s) * inv);
  const tl_float32 t1 = Single((D(s) - b) * inv);
  t[0] = t0;
  t[1] = t1;
  if (range == SphereRange::Line) {
    *count = 2;
    return true;
  }
  if (range == SphereRange::Segment && t0 > 1.0f) {
    *count = 0;
    return false;
  }
  if (t1 < 0.0f) {
    *count = 0;
    return false;
  }
  if (t0 >= 0.0f) {
    *count = (range == SphereRange::Ray || t1 <= 1.0f) ? 2 : 1;
    return true;
  }
  // The origin lies inside: only the exit can count.
  if (range == SphereRange::Ray || t1 <= 1.0f) {
    t[0] = t1;
    *count = 1;
    return true;
  }
  *count = 0;
  return false;
}

}  // namespace

bool IntersectSegmentSphere(const Segment* segment, const Sphere* sphere, tl_float32 t[2], tl_uint32* count) {
  return IntersectSphere(segment->origin, segment->direction, *sphere, SphereRange::Segment, t, count);
}

bool IntersectRaySphere(const Ray* ray, const Sphere* sphere, tl_float32 t[2], tl_uint32* count) {
  return IntersectSphere(ray->origin, ray->direction, *sphere, SphereRange::Ray, t, count);
}

bool IntersectLineSphere(const Line* line, const Sphere* sphere, tl_float32 t[2], tl_uint32* count) {
  return IntersectSphere(line->origin, line->direction, *sphere, SphereRange::Line, t, count);
}
