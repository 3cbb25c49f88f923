// Rays and lines against planes, the circle entry parameter, the segment-plane
// crossing and segments, rays and lines against spheres.

#include <gtest/gtest.h>

#include "Math/tests/MathTestSupport.h"

#include <cmath>

#include "Math/Intersect.h"
#include "Math/Primitives.h"

namespace intersect_plane_sphere_test {

constexpr float kUntouched = -777.0f;

Plane MakePlane(float a, float b, float c, float d) {
  Plane p;
  p.x = a;
  p.y = b;
  p.z = c;
  p.w = d;
  return p;
}

Sphere MakeSphere(float x, float y, float z, float r) {
  Sphere s;
  s.x = x;
  s.y = y;
  s.z = z;
  s.w = r;
  return s;
}

const Plane kGround = MakePlane(0, 0, 1, 0);  // z = 0

struct PlaneHit {
  bool hit;
  float t;
  Vec4 point;
};

PlaneHit RayHit(Vec4 origin, Vec4 direction, const Plane& plane = kGround) {
  const Ray ray{origin, direction};
  PlaneHit h{false, kUntouched, V(kUntouched, kUntouched, kUntouched, kUntouched)};
  h.hit = IntersectRayPlane(&ray, &plane, &h.t, &h.point);
  return h;
}

PlaneHit LineHit(Vec4 origin, Vec4 direction, const Plane& plane = kGround) {
  const Line line{origin, direction};
  PlaneHit h{false, kUntouched, V(kUntouched, kUntouched, kUntouched, kUntouched)};
  h.hit = IntersectLinePlane(&line, &plane, &h.t, &h.point);
  return h;
}

void ExpectUntouched(const PlaneHit& h) {
  EXPECT_EQ(kUntouched, h.t);
  EXPECT_EQ(kUntouched, h.point.x);
  EXPECT_EQ(kUntouched, h.point.w);
}

TEST(IntersectRayLinePlane, CrossingFromBelowGivesParameterAndPointWithCarriedW) {
  for (const PlaneHit& h : {RayHit(P(0, 0, -1), V(0, 0, 2, 0)), LineHit(P(0, 0, -1), V(0, 0, 2, 0))}) {
    EXPECT_TRUE(h.hit);
    EXPECT_EQ(0.5f, h.t);
    EXPECT_EQ(0.0f, h.point.x);
    EXPECT_EQ(0.0f, h.point.z);
    EXPECT_EQ(1.0f, h.point.w);
  }
  // The point's w follows origin.w + t * direction.w.
  EXPECT_EQ(3.25f, RayHit(P(0, 0, -1, 3), V(0, 0, 2, 0.5f)).point.w);
  EXPECT_EQ(3.25f, LineHit(P(0, 0, -1, 3), V(0, 0, 2, 0.5f)).point.w);
}

TEST(IntersectRayLinePlane, MovingAwayMissesForTheRayOnly) {
  const PlaneHit ray = RayHit(P(0, 0, 1), V(0, 0, 2, 0));
  EXPECT_FALSE(ray.hit);
  ExpectUntouched(ray);
  const PlaneHit line = LineHit(P(0, 0, 1), V(0, 0, 2, 0));
  EXPECT_TRUE(line.hit);
  EXPECT_EQ(-0.5f, line.t);
  EXPECT_EQ(0.0f, line.point.z);
  EXPECT_EQ(1.0f, line.point.w);
}

TEST(IntersectRayLinePlane, OriginOnThePlane) {
  // The ray hits only when it moves to the negative side, at t = +0.
  EXPECT_FALSE(RayHit(P(0, 0, 0), V(0, 0, 2, 0)).hit);
  const PlaneHit down = RayHit(P(0, 0, 0), V(0, 0, -2, 0));
  EXPECT_TRUE(down.hit);
  EXPECT_EQ(Bits(0.0f), Bits(down.t));
  EXPECT_EQ(0.0f, down.point.z);
  EXPECT_EQ(1.0f, down.point.w);
  // The line divides -0 by the direction's normal component: -0 moving up,
  // +0 moving down.
  const PlaneHit lineUp = LineHit(P(0, 0, 0), V(0, 0, 2, 0));
  EXPECT_TRUE(lineUp.hit);
  EXPECT_EQ(Bits(-0.0f), Bits(lineUp.t));
  const PlaneHit lineDown = LineHit(P(0, 0, 0), V(0, 0, -2, 0));
  EXPECT_TRUE(lineDown.hit);
  EXPECT_EQ(Bits(0.0f), Bits(lineDown.t));
}

TEST(IntersectRayLinePlane, ParallelAndNearlyParallelDirections) {
  EXPECT_FALSE(RayHit(P(0, 0, -1), V(1, 0, 0, 0)).hit);
  EXPECT_FALSE(LineHit(P(0, 0, -1), V(1, 0, 0, 0)).hit);
  // No tolerance on the ray: a tiny normal component gives a huge t; the
  // line rejects it below 2^-23.
  const PlaneHit ray = RayHit(P(0, 0, -1), V(0, 0, 1e-8f, 0));
  EXPECT_TRUE(ray.hit);
  EXPECT_FLOAT_EQ(1e8f, ray.t);
  const PlaneHit line = LineHit(P(0, 0, -1), V(0, 0, 1e-8f, 0));
  EXPECT_FALSE(line.hit);
  ExpectUntouched(line);
  // The line's limit is inclusive: exactly 2^-23 is usable.
  EXPECT_TRUE(LineHit(P(0, 0, -1), V(0, 0, 0x1p-23f, 0)).hit);
  EXPECT_FALSE(LineHit(P(0, 0, -1), V(0, 0, 0x1.fffffep-24f, 0)).hit);
  const float nan = kNaN;
  EXPECT_FALSE(LineHit(P(0, 0, -1), V(0, 0, nan, 0)).hit);
  EXPECT_FALSE(RayHit(P(0, 0, -1), V(0, 0, nan, 0)).hit);
}

TEST(IntersectRayLinePlane, RayMultipliesByTheReciprocalLineDivides) {
  // From z = -5 along z = 3: 5 * (1/3) rounds differently from 5 / 3.
  const float byReciprocal = static_cast<float>(5.0 * static_cast<double>(static_cast<float>(1.0 / 3.0)));
  const float byDivision = static_cast<float>(5.0 / 3.0);
  ASSERT_NE(byReciprocal, byDivision);
  EXPECT_EQ(byReciprocal, RayHit(P(0, 0, -5), V(0, 0, 3, 0)).t);
  EXPECT_EQ(byDivision, LineHit(P(0, 0, -5), V(0, 0, 3, 0)).t);
}

TEST(RayCircleEntryParam2D, SmallerRootInTheCancellationFreeForm) {
  // L = 11, H = 1, S = sqrt(96): 1 / (sqrt(96) - 11), behind the start.
  const float got = RayCircleEntryParam2D(1, 2, 3, 4, 25, 4);
  EXPECT_NEAR(1.0 / (std::sqrt(96.0) - 11.0), got, 1e-5);
  EXPECT_NEAR(-0.8319, got, 1e-4);
  EXPECT_EQ(Bits(got), Bits(SphereEdgeContactTime(1, 2, 3, 4, 25, 4)));

  // A start outside, moving towards the circle: the entry root, the point
  // there on the circle.
  const float px = -5, py = 0.5f, dx = 2, dy = 0, rr = 1;
  const float t = RayCircleEntryParam2D(px, py, dx, dy, dx * dx + dy * dy, rr);
  const double ex = -std::sqrt(1.0 - 0.25);
  EXPECT_NEAR((ex - px) / dx, t, 1e-6);
  const double x = px + t * dx, y = py + t * dy;
  EXPECT_NEAR(1.0, x * x + y * y, 1e-5);
}

TEST(RayCircleEntryParam2D, Unguarded) {
  // A miss (L = -1, H = 9, L^2 - H dd = -8): the discriminant's magnitude
  // is used, S = sqrt(8).
  const float miss = RayCircleEntryParam2D(-1, 3, 1, 0, 1, 1);
  EXPECT_NEAR(9.0 / (std::sqrt(8.0) + 1.0), miss, 1e-5);
  // S = L (a start on the circle moving out along it): H = 0 over 0.
  const float onCircle = RayCircleEntryParam2D(1, 0, 1, 0, 1, 1);  // L = 1, H = 0, S = 1
  EXPECT_TRUE(std::isnan(onCircle));
  // S = 0: the reciprocal is infinite.
  EXPECT_TRUE(std::isnan(RayCircleEntryParam2D(0, 0, 0, 0, 0, 0)));
}

struct SegPlaneOut {
  bool hit;
  float t;
  Vec4 point;
};

SegPlaneOut SegmentPlane(Vec4 origin, Vec4 direction, const Plane& plane = kGround) {
  const Segment s{origin, direction};
  SegPlaneOut o{false, kUntouched, V(kUntouched, kUntouched, kUntouched, kUntouched)};
  o.hit = IntersectSegmentPlane(&s, &plane, &o.t, &o.point);
  return o;
}

TEST(IntersectSegmentPlane, CrossingEndOnThePlaneAndParallel) {
  const SegPlaneOut cross = SegmentPlane(P(1, 2, -1), V(0, 0, 4, 0));
  EXPECT_TRUE(cross.hit);
  EXPECT_EQ(0.25f, cross.t);
  EXPECT_EQ(1.0f, cross.point.x);
  EXPECT_EQ(2.0f, cross.point.y);
  EXPECT_EQ(0.0f, cross.point.z);
  EXPECT_EQ(1.0f, cross.point.w);
  // The point's w is 1 whatever the records carry.
  EXPECT_EQ(1.0f, SegmentPlane(P(1, 2, -1, 7), V(0, 0, 4, 3)).point.w);

  for (const SegPlaneOut& miss : {SegmentPlane(P(1, 2, -1), V(0, 0, 1, 0)),  // far end on the plane
                                  SegmentPlane(P(1, 2, 0), V(0, 0, 1, 0)),   // origin on the plane
                                  SegmentPlane(P(0, 0, 0), V(1, 0, 0, 0)),   // in the plane
                                  SegmentPlane(P(0, 0, 1), V(1, 0, 0, 0)),   // parallel beside it
                                  SegmentPlane(P(0, 0, 1), V(0, 0, 2, 0))})  // wholly above
  {
    EXPECT_FALSE(miss.hit);
    EXPECT_EQ(kUntouched, miss.t);
    EXPECT_EQ(kUntouched, miss.point.x);
  }
}

struct SphereOut {
  bool hit;
  tl_uint32 count;
  float t[2];
};

enum SphereKind { kSegmentKind, kRayKind, kLineKind };

SphereOut SphereHit(SphereKind kind, Vec4 origin, Vec4 direction, const Sphere& sphere = MakeSphere(0, 0, 0, 1)) {
  SphereOut o{false, 99u, {kUntouched, kUntouched}};
  switch (kind) {
    case kSegmentKind: {
      const Segment s{origin, direction};
      o.hit = IntersectSegmentSphere(&s, &sphere, o.t, &o.count);
      break;
    }
    case kRayKind: {
      const Ray r{origin, direction};
      o.hit = IntersectRaySphere(&r, &sphere, o.t, &o.count);
      break;
    }
    case kLineKind: {
      const Line l{origin, direction};
      o.hit = IntersectLineSphere(&l, &sphere, o.t, &o.count);
      break;
    }
  }
  return o;
}

struct SphereCase {
  const char* name;
  SphereKind kind;
  Vec4 origin;
  Vec4 direction;
  bool hit;
  tl_uint32 count;
  float t0;  // kUntouched where not written
  float t1;
};

TEST(IntersectSphere, TableOfSegmentsRaysAndLines) {
  const SphereCase cases[] = {
      {"segment through", kSegmentKind, P(0, 0, -4), V(0, 0, 8, 0), true, 2, 0.375f, 0.625f},
      {"segment ends inside", kSegmentKind, P(0, 0, -4), V(0, 0, 4, 0), true, 1, 0.75f, 1.25f},
      {"segment leaves from the centre", kSegmentKind, P(0, 0, 0), V(0, 0, 4, 0), true, 1, 0.25f, 0.25f},
      {"segment wholly inside", kSegmentKind, P(0, 0, -0.5f), V(0, 0, 1, 0), false, 0, -0.5f, 1.5f},
      {"segment before the sphere", kSegmentKind, P(0, 0, -4), V(0, 0, 1, 0), false, 0, 3.0f, 5.0f},
      {"segment behind the sphere", kSegmentKind, P(0, 0, 4), V(0, 0, 1, 0), false, 0, -5.0f, -3.0f},
      {"segment's far end on the sphere", kSegmentKind, P(0, 0, -3), V(0, 0, 2, 0), true, 1, 1.0f, 2.0f},
      {"segment misses", kSegmentKind, P(2, 0, -4), V(0, 0, 8, 0), false, 0, kUntouched, kUntouched},
      {"ray through", kRayKind, P(0, 0, -4), V(0, 0, 1, 0), true, 2, 3.0f, 5.0f},
      {"ray from the centre", kRayKind, P(0, 0, 0), V(0, 0, 4, 0), true, 1, 0.25f, 0.25f},
      {"ray away from a sphere behind it", kRayKind, P(0, 0, 4), V(0, 0, 1, 0), false, 0, -5.0f, -3.0f},
      {"line behind", kLineKind, P(0, 0, 4), V(0, 0, 1, 0), true, 2, -5.0f, -3.0f},
      {"line from inside", kLineKind, P(0, 0, 0), V(0, 0, 4, 0), true, 2, -0.25f, 0.25f},
      {"line misses", kLineKind, P(0, 2, 0), V(0, 0, 4, 0), false, 0, kUntouched, kUntouched},
      // Tangents (disc exactly 0): one crossing at -b / a.
      {"line grazes", kLineKind, P(1, 0, -2), V(0, 0, 1, 0), true, 1, 2.0f, kUntouched},
      {"segment grazes in range", kSegmentKind, P(1, 0, -2), V(0, 0, 4, 0), true, 1, 0.5f, kUntouched},
      {"segment grazes beyond", kSegmentKind, P(1, 0, -2), V(0, 0, 1, 0), false, 0, 2.0f, kUntouched},
      {"ray grazes behind", kRayKind, P(1, 0, 2), V(0, 0, 1, 0), false, 0, -2.0f, kUntouched},
  };
  for (const SphereCase& c : cases) {
    SCOPED_TRACE(c.name);
    const SphereOut o = SphereHit(c.kind, c.origin, c.direction);
    EXPECT_EQ(c.hit, o.hit);
    EXPECT_EQ(c.count, o.count);
    EXPECT_EQ(c.t0, o.t[0]);
    EXPECT_EQ(c.t1, o.t[1]);
  }
}

TEST(IntersectSphere, ZeroDirection) {
  // 0 / 0 at the tangent: no crossing for all three (the line would
  // otherwise report one at NaN).
  for (SphereKind kind : {kSegmentKind, kRayKind, kLineKind}) {
    SCOPED_TRACE(kind);
    const SphereOut o = SphereHit(kind, P(0.5f, 0, 0), V(0, 0, 0, 0));
    EXPECT_FALSE(o.hit);
    EXPECT_EQ(0u, o.count);
    EXPECT_TRUE(std::isnan(o.t[0]));
  }
}

TEST(IntersectSphere, OffsetCentreAndRecordW) {
  // The centre's w is the radius; the records' w lanes take no part.
  const Sphere sphere = MakeSphere(10, -3, 2, 2);
  const SphereOut o = SphereHit(kSegmentKind, P(10, -3, -2, 9), V(0, 0, 8, 5), sphere);
  EXPECT_TRUE(o.hit);
  EXPECT_EQ(2u, o.count);
  EXPECT_EQ(0.25f, o.t[0]);
  EXPECT_EQ(0.75f, o.t[1]);
}

}  // namespace intersect_plane_sphere_test
