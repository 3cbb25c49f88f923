// A moving sphere against a moving segment and against a moving plane. Float
// rule: every product, sum and quotient is rounded to a float as it is
// formed.

#include "Math/Intersect.h"
#include "Math/OverlapFloat.h"
#include "Math/Sweep.h"

#include <cmath>

using namespace OverlapFloat;

namespace {

tl_float32 Clamp01(tl_float32 u) { return u < 0.0f ? 0.0f : (u > 1.0f ? 1.0f : u); }

// Four-lane dot product.
tl_float32 Dot4(const Vec4& a, const Vec4& b) { return ((a.x * b.x + a.y * b.y) + a.z * b.z) + a.w * b.w; }

bool SweepSegment(const Segment& segment, const Sphere& sphere, const Vec4& segmentVelocity, const Vec4& sphereVelocity,
                  const tl_float32* largestTime, Vec4* point, tl_float32* time) {
  const Vec4& p = segment.origin;
  const Vec4& d = segment.direction;
  const tl_float32 r = sphere.w;

  // Contact at the start: where the segment enters the sphere.
  tl_float32 crossing[2] = {0.0f, 0.0f};
  tl_uint32 count = 0;
  if (IntersectSegmentSphere(&segment, &sphere, crossing, &count)) {
    const tl_float32 u = Clamp01(crossing[0]);
    *time = 0.0f;
    *point = PointPlus(p, Scale4(d, u));
    return true;
  }
  // A segment wholly inside the sphere crosses no surface, yet touches it.
  const bool inside = LengthSq3(DirectionBetween(p, sphere)) < r * r;

  // The centre's path relative to the segment, against the capsule of the
  // segment and the radius.
  tl_float32 t = 0.0f;
  if (!inside) {
    const Segment path{AsPoint(sphere), DirectionBetween(sphereVelocity, segmentVelocity)};
    Capsule capsule;
    capsule.origin = AsPoint(p);
    capsule.direction = AsDirection(d);
    capsule.radius = r;
    tl_float32 hits[2] = {0.0f, 0.0f};
    tl_uint32 found = 0;
    if (!IntersectSegmentCapsule(&path, &capsule, hits, &found) || found == 0) return false;
    // The first contact: the smallest parameter reported.
    t = hits[0];
    if (found == 2 && hits[1] < t) t = hits[1];
    if (largestTime && t > *largestTime) return false;
  }
  *time = t;

  // The moved segment's point nearest the moved centre.
  const Vec4 s = {sphere.x + t * sphereVelocity.x, sphere.y + t * sphereVelocity.y, sphere.z + t * sphereVelocity.z,
                  1.0f + t * sphereVelocity.w};
  const Vec4 moved = Add4(p, Scale4(segmentVelocity, t));
  const tl_float32 a = Dot4(d, moved);
  const tl_float32 b = Dot4(d, s);
  const tl_float32 l2 = LengthSq3(d);
  if (a > b) {
    *point = moved;
  } else if (b > a + l2) {
    *point = Add4(moved, d);
  } else {
    *point = Add4(moved, Scale4(d, (b - a) / l2));
  }
  return true;
}

bool SweepPlane(const Plane& plane, const Sphere& sphere, const Vec4& planeVelocity, const Vec4& sphereVelocity,
                const tl_float32* largestTime, Vec4* point, tl_float32* time) {
  const tl_float32 r = sphere.w;
  const tl_float32 dist = PlaneValue(plane, sphere);
  const tl_float32 v = Dot3(plane, DirectionBetween(sphereVelocity, planeVelocity));
  if (-r <= dist && dist <= r) {
    *time = 0.0f;
    const Vec4 n = Normalize(AsDirection(plane));
    *point = AsPoint(Sub4(sphere, Scale4(n, dist)));
    return true;
  }
  tl_float32 t;
  tl_float32 side;  // which way the radius reaches: +1 behind the plane, -1 in front
  if (dist < -r) {
    if (v <= 0.0f) return false;
    t = -(dist + r) / v;
    side = 1.0f;
  } else if (dist > r) {
    if (v >= 0.0f) return false;
    t = (r - dist) / v;
    side = -1.0f;
  } else {
    return false;  // a NaN distance
  }
  if (largestTime && t > *largestTime) return false;
  *time = t;
  const Vec4 centre = {sphere.x + t * sphereVelocity.x, sphere.y + t * sphereVelocity.y,
                       sphere.z + t * sphereVelocity.z, 1.0f + t * sphereVelocity.w};
  const tl_float32 reach = side * r;
  *point = {centre.x + reach * plane.x, centre.y + reach * plane.y, centre.z + reach * plane.z, centre.w};
  return true;
}

}  // namespace

bool SweepSegmentSphere(const Segment* segment, const Sphere* sphere, const Vec4* segmentVelocity,
                        const Vec4* sphereVelocity, Vec4* point, tl_float32* time) {
  return SweepSegment(*segment, *sphere, *segmentVelocity, *sphereVelocity, nullptr, point, time);
}

bool SweepSegmentSphereLimited(const Segment* segment, const Sphere* sphere, const Vec4* segmentVelocity,
                               const Vec4* sphereVelocity, tl_float32 largestTime, Vec4* point, tl_float32* time) {
  return SweepSegment(*segment, *sphere, *segmentVelocity, *sphereVelocity, &largestTime, point, time);
}

bool SweepPlaneSphere(const Plane* plane, const Sphere* sphere, const Vec4* planeVelocity, const Vec4* sphereVelocity,
                      Vec4* point, tl_float32* time) {
  return SweepPlane(*plane, *sphere, *planeVelocity, *sphereVelocity, nullptr, point, time);
}

bool SweepPlaneSphereLimited(const Plane* plane, const Sphere* sphere, const Vec4* planeVelocity,
                             const Vec4* sphereVelocity, tl_float32 largestTime, Vec4* point, tl_float32* time) {
  return SweepPlane(*plane, *sphere, *planeVelocity, *sphereVelocity, &largestTime, point, time);
}
