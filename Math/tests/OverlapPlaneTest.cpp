// Plane crossings of segments and triangles, the plane through three points
// and the conventions the overlap tests share.

#include <gtest/gtest.h>

#include "Math/tests/MathTestSupport.h"

#include <bit>
#include <cmath>
#include <limits>

#include "Math/Overlap.h"
#include "Math/OverlapFloat.h"
#include "Math/Primitives.h"

namespace {

// The triangle through three vertices.
Triangle Through(Vec4 a, Vec4 b, Vec4 c) {
  return {a, V(b.x - a.x, b.y - a.y, b.z - a.z, 0), V(c.x - a.x, c.y - a.y, c.z - a.z, 0)};
}

TEST(OverlapConventions, ZeroBandNormalisationAndRadiusContact) {
  using namespace OverlapFloat;
  const float band = 1.1920929e-07f;
  EXPECT_EQ(0x34000000u, std::bit_cast<tl_uint32>(kZeroBand));
  EXPECT_EQ(0.99999988f, kParallelCosine);
  EXPECT_TRUE(IsZero(band));
  EXPECT_TRUE(IsZero(-band));
  EXPECT_TRUE(IsZero(kNaN));
  EXPECT_FALSE(IsZero(2 * band));
  EXPECT_FALSE(IsZero(-2 * band));

  const Vec4 zero = Normalize(V(0, 0, 0, 5));
  for (int l = 0; l < 4; ++l) EXPECT_EQ(0u, std::bit_cast<tl_uint32>(zero.Lane(l))) << l;
  const Vec4 huge = Normalize(V(3e30f, 0, 0, 0));
  for (int l = 0; l < 4; ++l) EXPECT_EQ(kInf, huge.Lane(l)) << l;
  const Vec4 unit = Normalize(V(0, 3, 4, 10));
  EXPECT_FLOAT_EQ(0.6f, unit.y);
  EXPECT_FLOAT_EQ(0.8f, unit.z);
  EXPECT_FLOAT_EQ(2.0f, unit.w);  // every lane is scaled

  EXPECT_FALSE(WithinRadius(4.0f, 2.0f));
  EXPECT_TRUE(WithinRadius(std::nextafter(4.0f, 0.0f), 2.0f));
  EXPECT_FALSE(WithinRadius(kNaN, 2.0f));
  EXPECT_FALSE(WithinRadius(0.0f, 0.0f));
}

TEST(OverlapSegmentPlane, StrictCrossingsOnly) {
  const Plane z5 = MakePlane(0, 0, 1, -5);
  const struct {
    Segment s;
    bool crosses;
  } cases[] = {
      {{P(0, 0, 0), V(0, 0, 10, 0)}, true},     {{P(0, 0, 10), V(0, 0, -10, 0)}, true},
      {{P(0, 0, 0), V(0, 0, 5, 0)}, false},      // ends on the plane
      {{P(0, 0, 5), V(0, 0, 5, 0)}, false},      // starts on it
      {{P(0, 0, 6), V(0, 0, 1, 0)}, false},      // wholly above
      {{P(0, 0, 5), V(1, 0, 0, 0)}, false},      // lies in it
      {{V(0, 0, 0, 9), V(0, 0, 10, -9)}, true},  // w lanes take no part
      {{P(0, 0, kNaN), V(0, 0, 10, 0)}, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.crosses, OverlapSegmentPlane(&c.s, &z5)) << c.s.origin.z << " + " << c.s.direction.z;
    EXPECT_EQ(c.crosses, TestSegmentPlane(&c.s, &z5));
  }
}

TEST(OverlapPlaneTriangle, EdgeCrossingsAndTheParallelCase) {
  const Plane z5 = MakePlane(0, 0, 1, -5);
  const struct {
    Vec4 a, b, c;
    bool crosses;
  } cases[] = {
      {P(0, 0, 0), P(0, 0, 10), P(1, 0, 10), true}, {P(0, 0, 0), P(1, 0, 0), P(0, 1, 1), false},
      {P(0, 0, 5), P(1, 0, 5), P(0, 1, 5), false},   // in the plane
      {P(0, 0, 7), P(1, 0, 7), P(0, 1, 7), false},   // parallel beside it
      {P(0, 0, 5), P(1, 0, 0), P(0, 1, 0), false},   // touches with a vertex
      {P(0, 0, 5), P(1, 0, 0), P(0, 1, 10), true},   // through its third edge
      {P(0, 0, 5), P(1, 0, 5), P(0, 1, 0), false},   // touches with an edge
      {P(0, 0, 0), P(0, 0, 10), P(0, 0, 20), true},  // zero area, crossing
      {P(0, 0, 6), P(0, 0, 6), P(0, 0, 6), false},   // a point beside it
  };
  for (const auto& c : cases) {
    const Triangle t = Through(c.a, c.b, c.c);
    EXPECT_EQ(c.crosses, OverlapPlaneTriangle(&z5, &t))
        << "(" << c.a.z << ") (" << c.b.x << "," << c.b.y << "," << c.b.z << ") (" << c.c.x << "," << c.c.y << ","
        << c.c.z << ")";
  }

  // Nearly parallel: a cosine within 2^-23 of 1 counts as parallel even
  // though the triangle crosses; a steeper tilt is decided by the edges.
  const Triangle shallow = Through(P(0, 0, 4.99f), P(1, 0, 4.99f), P(0, 100, 5.01f));
  EXPECT_FALSE(OverlapPlaneTriangle(&z5, &shallow));
  const Triangle steeper = Through(P(0, 0, 4.9f), P(1, 0, 4.9f), P(0, 1, 5.1f));
  EXPECT_TRUE(OverlapPlaneTriangle(&z5, &steeper));
}

TEST(PlaneFromPoints, UnitNormalSideAndDegenerateInput) {
  struct Case {
    Vec4 p0, p1, p2;
    Vec4 expected;
  } cases[] = {
      {P(0, 0, 0), P(1, 0, 0), P(0, 1, 0), V(0, 0, 1, 0)},
      {P(0, 0, 5), P(0, 1, 5), P(1, 0, 5), V(0, 0, -1, 5)},  // the order decides the side
      {P(0, 0, 5), P(1, 0, 5), P(0, 1, 5), V(0, 0, 1, -5)},
      {P(1, 2, 3), P(1, 2, 3), P(4, 5, 6), V(0, 0, 0, 0)},     // two equal points
      {P(-1, -2, -3), P(1, 2, 3), P(3, 6, 9), V(0, 0, 0, 0)},  // collinear
      {P(2, 0, 0), P(2, 3, 0), P(2, 0, 4), V(1, 0, 0, -2)},
  };
  for (const Case& c : cases) {
    Plane out = MakePlane(kNaN, kNaN, kNaN, kNaN);
    EXPECT_EQ(&out, PlaneFromPoints(&out, &c.p0, &c.p1, &c.p2));
    for (int l = 0; l < 4; ++l)
      EXPECT_EQ(c.expected.Lane(l), out.Lane(l)) << "lane " << l << " from " << c.p0.x << "," << c.p0.y;
    if (c.expected.w == 0.0f) {
      EXPECT_EQ(0u, std::bit_cast<tl_uint32>(out.w)) << "d must be +0";
    }
  }

  // The w lanes of the points are never read.
  const Vec4 a = V(0, 0, 5, kNaN), b = V(0, 1, 5, -3), c = V(1, 0, 5, kInf);
  Plane out;
  PlaneFromPoints(&out, &a, &b, &c);
  for (int l = 0; l < 4; ++l) EXPECT_EQ(V(0, 0, -1, 5).Lane(l), out.Lane(l));

  // A skew triangle: unit normal, every vertex on the plane.
  const Vec4 q0 = P(1, 2, 3), q1 = P(4, -1, 2), q2 = P(0, 5, 7);
  PlaneFromPoints(&out, &q0, &q1, &q2);
  EXPECT_NEAR(1.0f, out.x * out.x + out.y * out.y + out.z * out.z, 1e-6f);
  for (const Vec4* q : {&q0, &q1, &q2}) EXPECT_NEAR(0.0f, out.x * q->x + out.y * q->y + out.z * q->z + out.w, 1e-5f);
}

}  // namespace
