// Distance queries on hand-made cases: the documented configurations, the
// parallel and degenerate paths, and the rule that ties keep the first
// candidate.

#include <gtest/gtest.h>

#include "Math/tests/MathTestSupport.h"

#include <cmath>

#include "Math/Distance.h"
#include "Math/Primitives.h"

namespace {

Vec4 Dir(float x, float y, float z) { return {x, y, z, 0.0f}; }
// The unit square in z = 0.
Rectangle UnitSquare(float z = 0.0f) { return {Dir(1, 0, 0), Dir(0, 1, 0), P(0, 0, z)}; }

// ---------------------------------------------------------------- points

TEST(PointQueries, SegmentRayAndLineParameters) {
  const Segment seg = {P(0, 0, 0), Dir(4, 0, 0)};
  const Ray ray = {P(0, 0, 0), Dir(4, 0, 0)};
  const Line line = {P(0, 0, 0), Dir(4, 0, 0)};
  struct Case {
    Vec4 point;
    float segT, segDist, rayT, rayDist, lineT, lineDist;
  };
  const Case cases[] = {
      {P(-2, 1, 0), 0.0f, 5.0f, 0.0f, 5.0f, -0.5f, 1.0f},   // before the origin
      {P(1, 0, 2), 0.25f, 4.0f, 0.25f, 4.0f, 0.25f, 4.0f},  // beside the middle
      {P(12, 0, 0), 1.0f, 64.0f, 3.0f, 0.0f, 3.0f, 0.0f},   // beyond the end: exactly 1 on the segment
      {P(4, 3, 0), 1.0f, 9.0f, 1.0f, 9.0f, 1.0f, 9.0f},     // beside the end point
  };
  for (const Case& c : cases) {
    float t = -9.0f;
    EXPECT_EQ(SqrDistPointSegment(&c.point, &seg, &t), c.segDist);
    EXPECT_EQ(t, c.segT);
    EXPECT_EQ(SqrDistPointRay(&c.point, &ray, &t), c.rayDist);
    EXPECT_EQ(t, c.rayT);
    EXPECT_EQ(SqrDistPointLine(&c.point, &line, &t), c.lineDist);
    EXPECT_EQ(t, c.lineT);
  }
  // Null outputs are skipped.
  EXPECT_EQ(SqrDistPointSegment(&cases[1].point, &seg, nullptr), 4.0f);
}

TEST(PointQueries, ZeroLengthDirectionsMeasureToTheOrigin) {
  const Vec4 point = P(1, 2, 2);
  float t = -9.0f;
  const Segment seg = {P(0, 0, 0), Dir(0, 0, 0)};
  EXPECT_EQ(SqrDistPointSegment(&point, &seg, &t), 9.0f);
  EXPECT_EQ(t, 0.0f);
  const Ray ray = {P(0, 0, 0), Dir(0, 0, 0)};
  EXPECT_EQ(SqrDistPointRay(&point, &ray, &t), 9.0f);
  EXPECT_EQ(t, 0.0f);
  // A line without direction is its origin (not 0 times infinity).
  const Line line = {P(0, 0, 0), Dir(0, 0, 0)};
  t = -9.0f;
  EXPECT_EQ(SqrDistPointLine(&point, &line, &t), 9.0f);
  EXPECT_EQ(t, 0.0f);
}

TEST(PointQueries, Rectangle) {
  const Rectangle rect = {Dir(2, 0, 0), Dir(0, 4, 0), P(1, 1, 0)};
  struct Case {
    Vec4 point;
    float s, t, dist;
  };
  const Case cases[] = {
      {P(2, 2, 3), 0.5f, 0.25f, 9.0f},  // above the interior
      {P(5, 7, 0), 1.0f, 1.0f, 8.0f},   // beyond the far corner
      {P(0, 3, 1), 0.0f, 0.5f, 2.0f},   // beside the edge s = 0
      {P(2, -1, 0), 0.5f, 0.0f, 4.0f},  // beside the edge t = 0
  };
  for (const Case& c : cases) {
    float s = -9.0f, t = -9.0f;
    EXPECT_EQ(SqrDistPointRectangle(&c.point, &rect, &s, &t), c.dist);
    EXPECT_EQ(s, c.s);
    EXPECT_EQ(t, c.t);
  }
  // A zero-length edge leaves its parameter at 0 instead of 0 / 0.
  const Rectangle flat = {Dir(0, 0, 0), Dir(0, 4, 0), P(1, 1, 0)};
  float s = -9.0f, t = -9.0f;
  EXPECT_EQ(SqrDistPointRectangle(&cases[0].point, &flat, &s, &t), 10.0f);
  EXPECT_EQ(s, 0.0f);
  EXPECT_EQ(t, 0.25f);
}

TEST(PointQueries, TriangleRegions) {
  const Triangle tri = {P(0, 0, 0), Dir(4, 0, 0), Dir(0, 4, 0)};
  struct Case {
    const char* region;
    Vec4 point;
    float s, t, dist;
  };
  const Case cases[] = {
      {"inside", P(1, 1, 2), 0.25f, 0.25f, 4.0f},
      {"beyond the far edge near the end of edge0", P(6, -1, 0), 1.0f, 0.0f, 5.0f},
      {"beyond the far edge, middle", P(3, 3, 0), 0.5f, 0.5f, 2.0f},
      {"below edge0", P(2, -3, 0), 0.5f, 0.0f, 9.0f},
      {"left of edge1", P(-2, 1, 0), 0.0f, 0.25f, 4.0f},
      {"behind the origin", P(-1, -2, 0), 0.0f, 0.0f, 5.0f},
      {"beyond the end of edge1", P(-1, 6, 0), 0.0f, 1.0f, 5.0f},
  };
  for (const Case& c : cases) {
    float s = -9.0f, t = -9.0f;
    EXPECT_EQ(SqrDistPointTriangle(&c.point, &tri, &s, &t), c.dist) << c.region;
    EXPECT_EQ(s, c.s) << c.region;
    EXPECT_EQ(t, c.t) << c.region;
  }
}

TEST(PointQueries, TriangleWithoutAreaMeasuresToItsEdges) {
  // Vertices (0,0,0), (2,0,0), (4,0,0): the parameters stay finite.
  const Triangle flat = {P(0, 0, 0), Dir(2, 0, 0), Dir(4, 0, 0)};
  const Vec4 point = P(3, 1, 0);
  float s = -9.0f, t = -9.0f;
  EXPECT_EQ(SqrDistPointTriangle(&point, &flat, &s, &t), 1.0f);
  // The edge (origin, edge1) is the first to reach the nearest point.
  EXPECT_EQ(s, 0.0f);
  EXPECT_EQ(t, 0.75f);

  const Triangle dot = {P(1, 1, 1), Dir(0, 0, 0), Dir(0, 0, 0)};
  EXPECT_EQ(SqrDistPointTriangle(&point, &dot, &s, &t), 4.0f + 0.0f + 1.0f);
  EXPECT_EQ(s, 0.0f);
  EXPECT_EQ(t, 0.0f);
}

TEST(PlaneQueries, SegmentPlane) {
  const Plane ground = MakePlane(0, 0, 1, -1);  // z = 1
  struct Case {
    const char* name;
    Segment seg;
    float t, dist;
    Vec4 closest;
  };
  const Case cases[] = {
      {"both ends at the same height", {P(0, 0, 3), Dir(2, 0, 0)}, 0.0f, 2.0f, P(0, 0, 1)},
      {"end point nearer", {P(0, 0, 5), Dir(2, 0, -2)}, 1.0f, 2.0f, P(2, 0, 1)},
      {"both below, the larger value nearer", {P(0, 0, -4), Dir(0, 0, 2)}, 1.0f, 3.0f, P(0, 0, 1)},
      {"crossing", {P(0, 0, 0), Dir(0, 4, 4)}, 0.25f, 0.0f, P(0, 1, 1)},
      {"origin on the plane", {P(3, 0, 1), Dir(0, 0, 2)}, 0.0f, 0.0f, P(3, 0, 1)},
      {"end point on the plane", {P(3, 0, 3), Dir(0, 0, -2)}, 1.0f, 0.0f, P(3, 0, 1)},
  };
  for (const Case& c : cases) {
    float t = -9.0f;
    Vec4 closest = {};
    EXPECT_EQ(DistSegmentPlane(&c.seg, &ground, &t, &closest), c.dist) << c.name;
    EXPECT_EQ(t, c.t) << c.name;
    EXPECT_EQ(closest.x, c.closest.x) << c.name;
    EXPECT_EQ(closest.y, c.closest.y) << c.name;
    EXPECT_EQ(closest.z, c.closest.z) << c.name;
    EXPECT_EQ(closest.w, 1.0f) << c.name;  // origin w + t * direction w
  }
  // A segment lying in the plane: distance 0 at its origin (not 0 / 0).
  const Segment lying = {P(1, 2, 1), Dir(3, 0, 0)};
  float t = -9.0f;
  Vec4 closest = {};
  EXPECT_EQ(DistSegmentPlane(&lying, &ground, &t, &closest), 0.0f);
  EXPECT_EQ(t, 0.0f);
  EXPECT_EQ(closest.x, 1.0f);
  EXPECT_EQ(closest.y, 2.0f);
  EXPECT_EQ(closest.z, 1.0f);
  EXPECT_EQ(DistSegmentPlane(&lying, &ground, nullptr, nullptr), 0.0f);
}

TEST(PlaneQueries, RayPlane) {
  const Plane ground = MakePlane(0, 0, 1, 0);
  struct Case {
    const char* name;
    Ray ray;
    float t, dist;
    Vec4 closest;
  };
  const Case cases[] = {
      {"origin on the plane, pointing up", {P(1, 2, 0), Dir(0, 0, 1)}, 0.0f, 0.0f, P(1, 2, 0)},
      {"above, pointing down", {P(1, 0, 4), Dir(1, 0, -2)}, 2.0f, 0.0f, P(3, 0, 0)},
      {"below, pointing up", {P(0, 0, -3), Dir(0, 0, 1)}, 3.0f, 0.0f, P(0, 0, 0)},
      {"parallel at height 3", {P(1, 1, 3), Dir(1, 0, 0)}, 0.0f, 3.0f, P(1, 1, 0)},
      {"above, pointing away", {P(1, 1, 2), Dir(0, 1, 1)}, 0.0f, 2.0f, P(1, 1, 0)},
      {"below, pointing away", {P(1, 1, -2), Dir(0, 1, -1)}, 0.0f, 2.0f, P(1, 1, 0)},
  };
  for (const Case& c : cases) {
    float t = -9.0f;
    Vec4 closest = {};
    EXPECT_EQ(DistRayPlane(&c.ray, &ground, &t, &closest), c.dist) << c.name;
    EXPECT_EQ(t, c.t) << c.name;
    EXPECT_EQ(closest.x, c.closest.x) << c.name;
    EXPECT_EQ(closest.y, c.closest.y) << c.name;
    EXPECT_EQ(closest.z, c.closest.z) << c.name;
  }
}

TEST(PlaneQueries, RectangleAndTrianglePickTheFirstNearestEdge) {
  const Plane ground = MakePlane(0, 0, 1, 0);
  float s = -9.0f, t = -9.0f;
  Vec4 closest = {};
  // Tilted so that corner origin + edge0 is lowest (height 1): edge 1 (t = 0)
  // reaches it first, at u = 1.
  const Rectangle tilted = {Dir(2, 0, -1), Dir(0, 2, 1), P(0, 0, 2)};
  EXPECT_EQ(DistRectanglePlane(&tilted, &ground, &s, &t, &closest), 1.0f);
  EXPECT_EQ(s, 1.0f);
  EXPECT_EQ(t, 0.0f);
  EXPECT_EQ(closest.x, 2.0f);
  EXPECT_EQ(closest.z, 0.0f);
  // The lowest corner origin + edge0 + edge1 is reached first by edge 3.
  const Rectangle other = {Dir(2, 0, -1), Dir(0, 2, -1), P(0, 0, 3)};
  EXPECT_EQ(DistRectanglePlane(&other, &ground, &s, &t, &closest), 1.0f);
  EXPECT_EQ(s, 1.0f);
  EXPECT_EQ(t, 1.0f);
  // A crossing rectangle: 0 from the first edge that crosses (edge 2, s = 0).
  const Rectangle crossing = {Dir(1, 0, 0), Dir(0, 0, 4), P(0, 0, -1)};
  EXPECT_EQ(DistRectanglePlane(&crossing, &ground, &s, &t, &closest), 0.0f);
  EXPECT_EQ(s, 0.0f);
  EXPECT_EQ(t, 0.25f);
  // Lying in the plane: 0 at the rectangle's origin.
  const Rectangle lying = UnitSquare();
  EXPECT_EQ(DistRectanglePlane(&lying, &ground, &s, &t, &closest), 0.0f);
  EXPECT_EQ(s, 0.0f);
  EXPECT_EQ(t, 0.0f);

  // Triangle whose lowest vertex is vertex 2: edge 2 wins before edge 3 ties.
  const Triangle tri = {P(0, 0, 3), Dir(1, 0, 0), Dir(0, 1, -2)};
  EXPECT_EQ(DistPlaneTriangle(&ground, &tri, &closest, &s, &t), 1.0f);
  EXPECT_EQ(s, 0.0f);
  EXPECT_EQ(t, 1.0f);
  EXPECT_EQ(closest.y, 1.0f);
  // Nearest along the third edge: s + t = 1.
  const Triangle far = {P(0, 0, 3), Dir(1, 0, -2), Dir(0, 1, -2)};
  EXPECT_EQ(DistPlaneTriangle(&ground, &far, &closest, &s, &t), 1.0f);
  EXPECT_EQ(s + t, 1.0f);
  EXPECT_EQ(DistPlaneTriangle(&ground, &far, nullptr, nullptr, nullptr), 1.0f);
}

// ---------------------------------------------------------------- linear pairs

TEST(LinearQueries, SegmentSegment) {
  struct Case {
    const char* name;
    Segment a, b;
    float s, t, dist;
  };
  const Case cases[] = {
      {"crossing", {P(0, 0, 0), Dir(4, 0, 0)}, {P(1, -1, 0), Dir(0, 4, 0)}, 0.25f, 0.25f, 0.0f},
      {"skew, interior", {P(0, 0, 0), Dir(4, 0, 0)}, {P(2, -2, 3), Dir(0, 4, 0)}, 0.5f, 0.5f, 9.0f},
      {"end points", {P(0, 0, 0), Dir(1, 0, 0)}, {P(3, 1, 0), Dir(0, 2, 0)}, 1.0f, 0.0f, 5.0f},
      // Collinear, the same way, A's origin inside B: s = 0, t = its place on B.
      {"collinear overlap", {P(1, 0, 0), Dir(4, 0, 0)}, {P(0, 0, 0), Dir(4, 0, 0)}, 0.0f, 0.25f, 0.0f},
      // Parallel, opposed, A's origin ahead of B's (b0 >= 0): s = 0, t = 0.
      {"opposed, origin ahead", {P(1, 1, 0), Dir(4, 0, 0)}, {P(0, 0, 0), Dir(-4, 0, 0)}, 0.0f, 0.0f, 2.0f},
      {"parallel, apart", {P(0, 0, 0), Dir(1, 0, 0)}, {P(3, 1, 0), Dir(2, 0, 0)}, 1.0f, 0.0f, 5.0f},
      {"parallel, behind", {P(3, 1, 0), Dir(2, 0, 0)}, {P(0, 0, 0), Dir(1, 0, 0)}, 0.0f, 1.0f, 5.0f},
  };
  for (const Case& c : cases) {
    float s = -9.0f, t = -9.0f;
    EXPECT_EQ(SqrDistSegmentSegment(&c.a, &c.b, &s, &t), c.dist) << c.name;
    EXPECT_EQ(s, c.s) << c.name;
    EXPECT_EQ(t, c.t) << c.name;
  }
}

TEST(LinearQueries, SegmentSegmentParallelThreshold) {
  // det = a00 a11 - a01^2 with d0 = (0.5, y, 0), d1 = (0.5, 0, 0) is
  // 0.25 (a00 - 0.25): 16 units of 2^-25 in a00 give exactly 2^-23 (general
  // path), 15 units give less (parallel path).
  const Segment b = {P(0, 1, 0), Dir(0.5f, 0, 0)};
  const float atThreshold = std::sqrt(16.0f * 0x1p-25f);
  const float below = std::sqrt(15.0f * 0x1p-25f);
  ASSERT_EQ(float(0.25 + double(atThreshold) * atThreshold), 0.25f + 16 * 0x1p-25f);
  ASSERT_EQ(float(0.25 + double(below) * below), 0.25f + 15 * 0x1p-25f);

  float s = -9.0f, t = -9.0f;
  const Segment general = {P(0, 0, 0), Dir(0.5f, atThreshold, 0)};
  SqrDistSegmentSegment(&general, &b, &s, &t);
  EXPECT_EQ(s, 1.0f);
  EXPECT_EQ(t, 1.0f);

  const Segment parallel = {P(0, 0, 0), Dir(0.5f, below, 0)};
  SqrDistSegmentSegment(&parallel, &b, &s, &t);
  EXPECT_EQ(s, float(double(below) / float(0.25 + double(below) * below)));
  EXPECT_EQ(t, 0.0f);
}

TEST(LinearQueries, ZeroLengthComponents) {
  const Vec4 zero = Dir(0, 0, 0);
  float s = -9.0f, t = -9.0f;
  // A point as the first segment is measured to the whole second segment.
  const Segment point = {P(2, 1, 0), zero};
  const Segment seg = {P(0, 0, 0), Dir(4, 0, 0)};
  EXPECT_EQ(SqrDistSegmentSegment(&point, &seg, &s, &t), 1.0f);
  EXPECT_EQ(s, 0.0f);
  EXPECT_EQ(t, 0.5f);
  // A point as the second segment.
  EXPECT_EQ(SqrDistSegmentSegment(&seg, &point, &s, &t), 1.0f);
  EXPECT_EQ(s, 0.5f);

  const Ray ray = {P(0, 0, 0), Dir(4, 0, 0)};
  const Ray pointRay = {P(-3, 0, 4), zero};
  EXPECT_EQ(SqrDistSegmentRay(&point, &ray, &s, &t), 1.0f);
  EXPECT_EQ(t, 0.5f);
  EXPECT_EQ(SqrDistSegmentRay(&seg, &pointRay, &s, &t), 25.0f);
  EXPECT_EQ(s, 0.0f);
  EXPECT_EQ(t, 0.0f);

  const Line pointLine = {P(6, 0, 3), zero};
  EXPECT_EQ(SqrDistSegmentLine(&seg, &pointLine, &s, &t), 13.0f);
  EXPECT_EQ(s, 1.0f);
  EXPECT_EQ(t, 0.0f);
  const Line line = {P(0, 0, 0), Dir(0, 2, 0)};
  EXPECT_EQ(SqrDistSegmentLine(&point, &line, &s, &t), 4.0f);
  EXPECT_EQ(t, 0.5f);

  EXPECT_EQ(SqrDistRayRay(&pointRay, &ray, &s, &t), 25.0f);
  EXPECT_EQ(s, 0.0f);
  EXPECT_EQ(t, 0.0f);
  const Ray aboveRay = {P(2, 0, 3), zero};
  EXPECT_EQ(SqrDistRayRay(&ray, &aboveRay, &s, &t), 9.0f);
  EXPECT_EQ(s, 0.5f);
  EXPECT_EQ(t, 0.0f);
  EXPECT_EQ(SqrDistRayLine(&ray, &pointLine, &s, &t), 9.0f);
  EXPECT_EQ(s, 1.5f);
  EXPECT_EQ(t, 0.0f);
  const Line xAxis = {P(0, 0, 0), Dir(2, 0, 0)};
  EXPECT_EQ(SqrDistLineLine(&pointLine, &xAxis, &s, &t), 9.0f);
  EXPECT_EQ(s, 0.0f);
  EXPECT_EQ(t, 3.0f);
}

TEST(LinearQueries, SegmentRayAndSegmentLine) {
  float s = -9.0f, t = -9.0f;
  const Segment seg = {P(0, 0, 0), Dir(2, 0, 0)};
  const Ray crossing = {P(1, -2, 0), Dir(0, 1, 0)};
  EXPECT_EQ(SqrDistSegmentRay(&seg, &crossing, &s, &t), 0.0f);
  EXPECT_EQ(s, 0.5f);
  EXPECT_EQ(t, 2.0f);
  const Ray away = {P(1, 2, 1), Dir(0, 1, 0)};
  EXPECT_EQ(SqrDistSegmentRay(&seg, &away, &s, &t), 5.0f);
  EXPECT_EQ(s, 0.5f);
  EXPECT_EQ(t, 0.0f);
  // Parallel, the same way, the ray behind the segment's origin.
  const Ray behind = {P(-3, 1, 0), Dir(1, 0, 0)};
  EXPECT_EQ(SqrDistSegmentRay(&seg, &behind, &s, &t), 1.0f);
  EXPECT_EQ(s, 0.0f);
  EXPECT_EQ(t, 3.0f);

  // A segment parallel to a line: s = 0 and the projection of its origin.
  const Line line = {P(5, 2, 0), Dir(-2, 0, 0)};
  EXPECT_EQ(SqrDistSegmentLine(&seg, &line, &s, &t), 4.0f);
  EXPECT_EQ(s, 0.0f);
  EXPECT_EQ(t, 2.5f);
  // Beyond the end: s = 1 and the end's projection.
  const Line skew = {P(5, 0, 1), Dir(0, 1, 0)};
  EXPECT_EQ(SqrDistSegmentLine(&seg, &skew, &s, &t), 10.0f);
  EXPECT_EQ(s, 1.0f);
  EXPECT_EQ(t, 0.0f);
}

TEST(LinearQueries, RaysAndLines) {
  float s = -9.0f, t = -9.0f;
  // Two lines crossing at (2, 1, 0).
  const Line a = {P(0, 1, 0), Dir(1, 0, 0)};
  const Line b = {P(2, 3, 0), Dir(0, -2, 0)};
  EXPECT_EQ(SqrDistLineLine(&a, &b, &s, &t), 0.0f);
  EXPECT_EQ(s, 2.0f);
  EXPECT_EQ(t, 1.0f);
  // Parallel lines: 0 on the second, the projection of its origin on the first.
  const Line c = {P(3, 4, 0), Dir(2, 0, 0)};
  EXPECT_EQ(SqrDistLineLine(&a, &c, &s, &t), 9.0f);
  EXPECT_EQ(s, 3.0f);
  EXPECT_EQ(t, 0.0f);

  // Rays pointing away from each other along one line, origins 2 apart.
  const Ray left = {P(0, 0, 0), Dir(-1, 0, 0)};
  const Ray right = {P(2, 0, 0), Dir(1, 0, 0)};
  EXPECT_EQ(SqrDistRayRay(&left, &right, &s, &t), 4.0f);
  EXPECT_EQ(s, 0.0f);
  EXPECT_EQ(t, 0.0f);
  // The same way, A ahead of B: B reaches A's origin.
  const Ray ahead = {P(5, 0, 0), Dir(1, 0, 0)};
  const Ray back = {P(1, 0, 0), Dir(2, 0, 0)};
  EXPECT_EQ(SqrDistRayRay(&ahead, &back, &s, &t), 0.0f);
  EXPECT_EQ(s, 0.0f);
  EXPECT_EQ(t, 2.0f);
  // Skew rays meeting in their interiors.
  const Ray up = {P(1, -1, 1), Dir(0, 1, 0)};
  const Ray along = {P(0, 0, 0), Dir(1, 0, 0)};
  EXPECT_EQ(SqrDistRayRay(&along, &up, &s, &t), 1.0f);
  EXPECT_EQ(s, 1.0f);
  EXPECT_EQ(t, 1.0f);

  // A ray whose line crosses the line behind the ray's origin: ray parameter
  // 0, line parameter the projection of the ray's origin.
  const Ray ray = {P(0, 2, 0), Dir(0, 1, 0)};
  const Line xAxis = {P(-1, 0, 0), Dir(1, 0, 0)};
  EXPECT_EQ(SqrDistRayLine(&ray, &xAxis, &s, &t), 4.0f);
  EXPECT_EQ(s, 0.0f);
  EXPECT_EQ(t, 1.0f);
  // Parallel: the ray's origin and the line point nearest to it.
  const Ray level = {P(3, 1, 0), Dir(2, 0, 0)};
  EXPECT_EQ(SqrDistRayLine(&level, &xAxis, &s, &t), 1.0f);
  EXPECT_EQ(s, 0.0f);
  EXPECT_EQ(t, 4.0f);
  const Ray toward = {P(0, 2, 1), Dir(0, -1, 0)};
  EXPECT_EQ(SqrDistRayLine(&toward, &xAxis, &s, &t), 1.0f);
  EXPECT_EQ(s, 2.0f);
  EXPECT_EQ(t, 1.0f);
}

// ---------------------------------------------------------------- polygons

TEST(PolygonQueries, SegmentRectangle) {
  const Rectangle sq = {Dir(4, 0, 0), Dir(0, 2, 0), P(0, 0, 0)};
  struct Case {
    const char* name;
    Segment seg;
    float r, s, t, dist;
  };
  const Case cases[] = {
      {"piercing", {P(1, 1, -1), Dir(0, 0, 4)}, 0.25f, 0.25f, 0.5f, 0.0f},
      {"plane beyond the end, above the interior", {P(2, 1, 5), Dir(0, 0, -2)}, 1.0f, 0.5f, 0.5f, 9.0f},
      {"edge t = 1 nearest, r inside", {P(2, 3, -1), Dir(0, 0, 2)}, 0.5f, 0.5f, 1.0f, 1.0f},
      {"edge t = 1 nearest, r above", {P(2, 3, 3), Dir(0, 0, -1)}, 1.0f, 0.5f, 1.0f, 5.0f},
      {"edge t = 1 nearest, r below", {P(2, 3, -3), Dir(0, 0, -1)}, 0.0f, 0.5f, 1.0f, 10.0f},
      {"beyond a corner", {P(6, 4, -1), Dir(0, 0, 2)}, 0.5f, 1.0f, 1.0f, 8.0f},
      // Parallel, over the interior: the start point wins; the end point,
      // as near, does not replace it.
      {"parallel over the interior", {P(1, 0.5f, 2), Dir(2, 1, 0)}, 0.0f, 0.25f, 0.25f, 4.0f},
      // Parallel in the plane, crossing edge s = 0: the first edge candidate
      // (t = 0) is farther, so edge s = 0 reports the crossing.
      {"in the plane, crossing an edge", {P(-1, 1, 0), Dir(2, 0, 0)}, 0.5f, 0.0f, 0.5f, 0.0f},
  };
  for (const Case& c : cases) {
    float r = -9.0f, s = -9.0f, t = -9.0f;
    EXPECT_EQ(SqrDistSegmentRectangle(&c.seg, &sq, &r, &s, &t), c.dist) << c.name;
    EXPECT_EQ(r, c.r) << c.name;
    EXPECT_EQ(s, c.s) << c.name;
    EXPECT_EQ(t, c.t) << c.name;
  }
  // A zero-length segment follows the parallel path and is measured as a point.
  const Segment point = {P(2, 1, 3), Dir(0, 0, 0)};
  float r, s, t;
  EXPECT_EQ(SqrDistSegmentRectangle(&point, &sq, &r, &s, &t), 9.0f);
  EXPECT_EQ(s, 0.5f);
  EXPECT_EQ(t, 0.5f);
}

TEST(PolygonQueries, SegmentTriangle) {
  const Triangle tri = {P(0, 0, 0), Dir(4, 0, 0), Dir(0, 4, 0)};
  struct Case {
    const char* name;
    Segment seg;
    float r, s, t, dist;
  };
  const Case cases[] = {
      {"piercing", {P(1, 1, -1), Dir(0, 0, 2)}, 0.5f, 0.25f, 0.25f, 0.0f},
      // Beyond the far edge with r inside: the far edge with s = 1 - u, t = u.
      {"beyond the far edge", {P(3, 3, -1), Dir(0, 0, 2)}, 0.5f, 0.5f, 0.5f, 2.0f},
      {"below edge t = 0, r above", {P(2, -1, 4), Dir(0, 0, -1)}, 1.0f, 0.5f, 0.0f, 10.0f},
      {"plane behind the start", {P(1, 1, 2), Dir(0, 0, 3)}, 0.0f, 0.25f, 0.25f, 4.0f},
      // Hovering over the interior at height 3: the start point, r = 0.
      {"parallel over the interior", {P(1, 1, 3), Dir(1, 0, 0)}, 0.0f, 0.25f, 0.25f, 9.0f},
      // In the plane and crossing the triangle: the edge t = 0 reports 0.
      {"in the plane, crossing", {P(1, -1, 0), Dir(0, 2, 0)}, 0.5f, 0.25f, 0.0f, 0.0f},
  };
  for (const Case& c : cases) {
    float r = -9.0f, s = -9.0f, t = -9.0f;
    EXPECT_EQ(SqrDistSegmentTriangle(&c.seg, &tri, &r, &s, &t), c.dist) << c.name;
    EXPECT_EQ(r, c.r) << c.name;
    EXPECT_EQ(s, c.s) << c.name;
    EXPECT_EQ(t, c.t) << c.name;
  }
}

TEST(PolygonQueries, LineAndRayTriangle) {
  const Triangle tri = {P(0, 0, 0), Dir(4, 0, 0), Dir(0, 4, 0)};
  float r = -9.0f, s = -9.0f, t = -9.0f;
  // A line piercing the interior.
  const Line pierce = {P(1, 2, 2), Dir(0, 0, -1)};
  EXPECT_EQ(SqrDistLineTriangle(&pierce, &tri, &r, &s, &t), 0.0f);
  EXPECT_EQ(r, 2.0f);
  EXPECT_EQ(s, 0.25f);
  EXPECT_EQ(t, 0.5f);
  // Crossing the plane beyond vertex V + F0 (s > 1, t < 0): edge 1 wins, so
  // its segment parameter is s and t = 0.
  const Line corner = {P(5, -1, 1), Dir(0, 0, 1)};
  EXPECT_EQ(SqrDistLineTriangle(&corner, &tri, &r, &s, &t), 2.0f);
  EXPECT_EQ(s, 1.0f);
  EXPECT_EQ(t, 0.0f);
  EXPECT_EQ(r, -1.0f);
  // Parallel above the interior: the line passes over edges 2 and 3 at the
  // same height; edge 2 comes first and keeps the tie.
  const Line above = {P(0, 1, 2), Dir(1, 0, 0)};
  EXPECT_EQ(SqrDistLineTriangle(&above, &tri, &r, &s, &t), 4.0f);
  EXPECT_EQ(s, 0.0f);
  EXPECT_EQ(t, 0.25f);
  EXPECT_EQ(r, 0.0f);
  // A ray pointing away from the plane, origin above the interior: r = 0 and
  // the origin's squared height.
  const Ray awayRay = {P(1, 1, 3), Dir(0, 1, 1)};
  EXPECT_EQ(SqrDistRayTriangle(&awayRay, &tri, &r, &s, &t), 9.0f);
  EXPECT_EQ(r, 0.0f);
  EXPECT_EQ(s, 0.25f);
  EXPECT_EQ(t, 0.25f);
  // A ray parallel to the plane over the interior: the origin is a candidate
  // after the edges. This ray passes over edge 3 at the origin's height, and
  // the earlier candidate (the edge) keeps the tie.
  const Ray flatRay = {P(1, 1, 3), Dir(1, 0, 0)};
  EXPECT_EQ(SqrDistRayTriangle(&flatRay, &tri, &r, &s, &t), 9.0f);
  EXPECT_EQ(r, 2.0f);
  EXPECT_EQ(s, 0.75f);
  EXPECT_EQ(t, 0.25f);
  // The same ray through the interior.
  const Ray down = {P(1, 1, 3), Dir(0, 0, -1)};
  EXPECT_EQ(SqrDistRayTriangle(&down, &tri, &r, &s, &t), 0.0f);
  EXPECT_EQ(r, 3.0f);
  // A line without direction measures the triangle's edges to its origin.
  const Line point = {P(2, -1, 0), Dir(0, 0, 0)};
  EXPECT_EQ(SqrDistLineTriangle(&point, &tri, &r, &s, &t), 1.0f);
  EXPECT_EQ(s, 0.5f);
  EXPECT_EQ(t, 0.0f);
  EXPECT_EQ(r, 0.0f);
}

TEST(PolygonQueries, LineAndRayRectangle) {
  const Rectangle sq = {Dir(2, 0, 0), Dir(0, 2, 0), P(0, 0, 0)};
  float r = -9.0f, s = -9.0f, t = -9.0f;
  const Line through = {P(1, 0.5f, 1), Dir(0, 0, -2)};
  EXPECT_EQ(SqrDistLineRectangle(&through, &sq, &r, &s, &t), 0.0f);
  EXPECT_EQ(r, 0.5f);
  EXPECT_EQ(s, 0.5f);
  EXPECT_EQ(t, 0.25f);
  // Beyond corner O + E0 + E1 (s > 1, t > 1): edges 3 and 4 tie at the
  // corner; edge 3 is kept, with t = 1.
  const Line corner = {P(3, 3, 0), Dir(0, 0, 1)};
  EXPECT_EQ(SqrDistLineRectangle(&corner, &sq, &r, &s, &t), 2.0f);
  EXPECT_EQ(s, 1.0f);
  EXPECT_EQ(t, 1.0f);
  // Parallel one unit above, crossing the projection: edge 2 (s = 0) is the
  // first edge in order that the projection crosses.
  const Line parallel = {P(-1, 1, 1), Dir(1, 0, 0)};
  EXPECT_EQ(SqrDistLineRectangle(&parallel, &sq, &r, &s, &t), 1.0f);
  EXPECT_EQ(s, 0.0f);
  EXPECT_EQ(t, 0.5f);
  EXPECT_EQ(r, 1.0f);
  // A ray parallel to the square: edges 2 and 4 (the ray passes over both
  // at height 1) tie, edge 2 is kept; the origin, farther away, does not win.
  const Ray over = {P(-1, 1, 1), Dir(1, 0, 0)};
  EXPECT_EQ(SqrDistRayRectangle(&over, &sq, &r, &s, &t), 1.0f);
  EXPECT_EQ(s, 0.0f);
  EXPECT_EQ(t, 0.5f);
  EXPECT_EQ(r, 1.0f);
  // A ray pointing away with its origin above the interior.
  const Ray away = {P(1, 1, 2), Dir(0, 0, 1)};
  EXPECT_EQ(SqrDistRayRectangle(&away, &sq, &r, &s, &t), 4.0f);
  EXPECT_EQ(r, 0.0f);
  EXPECT_EQ(s, 0.5f);
  EXPECT_EQ(t, 0.5f);
  // Behind the corner region s < 0, t < 0 with r < 0, edges 1 and 2 at the
  // same distance: edge 2 is tried first and kept (s = 0).
  const Ray behind = {P(-1, -1, 1), Dir(-1, -1, 2)};
  EXPECT_EQ(SqrDistRayRectangle(&behind, &sq, &r, &s, &t), 3.0f);
  EXPECT_EQ(s, 0.0f);
  EXPECT_EQ(t, 0.0f);
  EXPECT_EQ(r, 0.0f);
}

TEST(PolygonQueries, PolygonPairs) {
  float s0 = -9.0f, s1 = -9.0f, t0 = -9.0f, t1 = -9.0f;
  // Two unit squares one above the other: the first edge of the first wins.
  const Rectangle lower = UnitSquare(0.0f);
  const Rectangle upper = UnitSquare(1.0f);
  EXPECT_EQ(SqrDistRectangleRectangle(&lower, &upper, &s0, &s1, &t0, &t1), 1.0f);
  EXPECT_EQ(s1, 0.0f);
  EXPECT_EQ(s0, 0.0f);  // the parallel segment query reports the edge's start
  EXPECT_EQ(t0, 0.0f);
  EXPECT_EQ(t1, 0.0f);

  // Two crossing triangles: 0 from the first edge (of A) that meets B.
  const Triangle flat = {P(0, 0, 0), Dir(4, 0, 0), Dir(0, 4, 0)};
  const Triangle standing = {P(1, -1, -1), Dir(0, 4, 0), Dir(0, 0, 4)};
  EXPECT_EQ(SqrDistTriangleTriangle(&flat, &standing, &s0, &s1, &t0, &t1), 0.0f);
  EXPECT_EQ(s0, 0.25f);  // edge 1 of A at x = 1
  EXPECT_EQ(s1, 0.0f);
  EXPECT_EQ(t0, 0.25f);
  EXPECT_EQ(t1, 0.25f);

  // The triangle's third edge is nearest to the rectangle: t0 + t1 = 1.
  const Rectangle sq = UnitSquare(0.0f);
  const Triangle above = {P(-1, -1, 3), Dir(2, 2, -2), Dir(3, 1, -2)};
  const float d = SqrDistRectangleTriangle(&sq, &above, &s0, &s1, &t0, &t1);
  EXPECT_EQ(d, 1.0f);
  EXPECT_EQ(t0 + t1, 1.0f);
  EXPECT_EQ(s0, 1.0f);
  EXPECT_EQ(s1, 1.0f);
}

}  // namespace
