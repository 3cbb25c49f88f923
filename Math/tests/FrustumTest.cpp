// Frustum corners and face triangles, and the classifications against planes
// and frusta: boxes, spheres, oriented boxes.

#include <gtest/gtest.h>

#include <cmath>

#include "Math/OverlapTest.h"
#include "Math/Primitives.h"
#include "Math/tests/MathTestSupport.h"

namespace frustum_test {

// The frustum shaped as the box x in [1, 2], y in [3, 5], z in [7, 11].
Frustum BoxFrustum() {
  Frustum f;
  // Normals point out of the volume, so a point inside gives zero or less on all six planes: x =
  // 1.5 gives -1.5 + 1 = -0.5 on plane 0 and 1.5 - 2 = -0.5 on plane 1.
  f.planes[0] = MakePlane(-1, 0, 0, 1);
  f.planes[1] = MakePlane(1, 0, 0, -2);
  f.planes[2] = MakePlane(0, -1, 0, 3);
  f.planes[3] = MakePlane(0, 1, 0, -5);
  f.planes[4] = MakePlane(0, 0, -1, 7);
  f.planes[5] = MakePlane(0, 0, 1, -11);
  return f;
}

// Multiplying all four components of plane i by k[i] leaves the plane's points where they are. A
// negative factor swaps its inner and outer side, so the classification tests pass only positive
// factors.
Frustum Scaled(const Frustum& f, const float k[6]) {
  Frustum out;
  for (int i = 0; i < 6; ++i) {
    const Plane& p = f.planes[i];
    out.planes[i] = MakePlane(p.x * k[i], p.y * k[i], p.z * k[i], p.w * k[i]);
  }
  return out;
}

Obb OrientedBox(Vec4 half, float angleZ, Vec4 centre) {
  const float c = std::cos(angleZ);
  const float s = std::sin(angleZ);
  // The two turned axes stay perpendicular and of unit length, so half remains a length along each
  // axis.
  return MakeBox(half, V(c, s, 0, 0), V(-s, c, 0, 0), V(0, 0, 1, 0), centre);
}

// Compares exactly, w included, so callers need inputs whose results carry no rounding. -0 matches
// 0, and NaN matches nothing.
void ExpectSame(const Vec4& expected, const Vec4& actual, int k) {
  EXPECT_EQ(expected.x, actual.x) << "corner " << k;
  EXPECT_EQ(expected.y, actual.y) << "corner " << k;
  EXPECT_EQ(expected.z, actual.z) << "corner " << k;
  EXPECT_EQ(expected.w, actual.w) << "corner " << k;
}

// The bits of the index choose the planes: bit 0 picks plane 0 or 1 (x), bit 1 picks plane 3 or 2
// (y, upper side first), bit 2 picks plane 4 or 5 (z). Corner 6 is binary 110, so x = 1, y = 3, z
// = 11.
const Vec4 kBoxCorners[8] = {P(1, 5, 7),  P(2, 5, 7),  P(1, 3, 7),  P(2, 3, 7),
                             P(1, 5, 11), P(2, 5, 11), P(1, 3, 11), P(2, 3, 11)};

TEST(FrustumCorners, BoxShapedFrustumCornersAndFirstFace) {
  const Frustum f = BoxFrustum();
  Vec4 corners[8];
  ASSERT_TRUE(f.FrustumGetCorners(corners));
  for (int k = 0; k < 8; ++k) ExpectSame(kBoxCorners[k], corners[k], k);

  Triangle faces[12];
  ASSERT_TRUE(f.FrustumGetFaceTriangles(faces));
  // Triangle 0 starts at corner 0, and its edges lead to corner 2 (y from 5 to 3) and corner 1 (x
  // from 1 to 2), in that order.
  ExpectSame(P(1, 5, 7), faces[0].origin, 0);
  ExpectSame(V(0, -2, 0, 0), faces[0].edge0, 0);
  ExpectSame(V(1, 0, 0, 0), faces[0].edge1, 0);
  // Every triangle's vertices are corners of the box, and each face's two
  // triangles lie in that face's plane.
  const int facePlane[6] = {4, 1, 5, 0, 3, 2};
  for (int t = 0; t < 12; ++t) {
    const Plane& p = f.planes[facePlane[t / 2]];
    const Triangle& tri = faces[t];
    const Vec4 v1 = V(tri.origin.x + tri.edge0.x, tri.origin.y + tri.edge0.y, tri.origin.z + tri.edge0.z, 1);
    const Vec4 v2 = V(tri.origin.x + tri.edge1.x, tri.origin.y + tri.edge1.y, tri.origin.z + tri.edge1.z, 1);
    for (const Vec4& v : {tri.origin, v1, v2})
      EXPECT_EQ(0.0f, p.x * v.x + p.y * v.y + p.z * v.z + p.w) << "triangle " << t;
  }

  // The edge table joins corners that differ in exactly one bit.
  const tl_int32(*edges)[2] = Frustum::FrustumEdgeTable();
  // The XOR names the one axis along which an edge runs: 1 for x, 2 for y, 4 for z.
  for (int e = 0; e < 12; ++e) {
    const int diff = edges[e][0] ^ edges[e][1];
    EXPECT_TRUE(diff == 1 || diff == 2 || diff == 4) << e;
  }
  EXPECT_EQ(0, edges[0][0]);
  EXPECT_EQ(1, edges[0][1]);
  EXPECT_EQ(4, edges[11][0]);
  EXPECT_EQ(0, edges[11][1]);
}

TEST(FrustumCorners, PlaneScaleDoesNotMoveCorners) {
  // A corner solves three plane equations, and a factor on a whole equation cancels, whatever its
  // sign. The factors are powers of two, so the scaled planes are exact and the corners can be
  // compared without a tolerance.
  const float factors[][6] = {
      {2, 2, 2, 2, 2, 2},
      {-1, -1, -1, -1, -1, -1},
      {4, -0.5f, 8, -2, 0.25f, -16},
  };
  for (const auto& k : factors) {
    const Frustum f = Scaled(BoxFrustum(), k);
    Vec4 corners[8];
    ASSERT_TRUE(f.FrustumGetCorners(corners));
    for (int c = 0; c < 8; ++c) ExpectSame(kBoxCorners[c], corners[c], c);
  }
}

TEST(FrustumCorners, NullOutputsAndDependentPlanes) {
  const Frustum f = BoxFrustum();
  EXPECT_FALSE(f.FrustumGetCorners(nullptr));
  EXPECT_FALSE(f.FrustumGetFaceTriangles(nullptr));
  EXPECT_FALSE(f.FrustumCorners(nullptr));

  // Plane 4's normal in the span of planes 0 and 3: corners 0..3 (planes 0
  // or 1, 2 or 3, and 4) have no single point; 4..7 are written.
  Frustum dependent = f;
  // This normal is the sum of the normals of planes 0 and 3, (-1, 0, 0) + (0, 1, 0). With no z
  // part left among planes 0 to 4, their determinants are zero.
  dependent.planes[4] = MakePlane(-1, 1, 0, 7);
  const Vec4 sentinel = V(-99, -98, -97, -96);
  Vec4 corners[8];
  for (Vec4& c : corners) c = sentinel;
  // The call still returns true when some corners have no solution, so the result alone does not
  // tell a caller that all eight were written.
  ASSERT_TRUE(dependent.FrustumGetCorners(corners));
  for (int k = 0; k < 4; ++k) ExpectSame(sentinel, corners[k], k);
  for (int k = 4; k < 8; ++k) ExpectSame(kBoxCorners[k], corners[k], k);

  // The face triangles read unsolved corners as the origin, never as
  // leftovers.
  Triangle faces[12];
  ASSERT_TRUE(dependent.FrustumGetFaceTriangles(faces));
  ExpectSame(P(0, 0, 0), faces[0].origin, 0);
  ExpectSame(V(0, 0, 0, 0), faces[0].edge0, 0);
}

TEST(FrustumCorners, DeterminantAtTheTolerance) {
  // Corner 0 is the point of planes 0, 3 and 4; its determinant is the
  // z component of plane 4's normal.
  const float tolerance = 0x1p-23f;
  Frustum f = BoxFrustum();
  f.planes[0] = MakePlane(1, 0, 0, -1);
  f.planes[3] = MakePlane(0, 1, 0, -2);
  // With normals along x, y and z the determinant is 1 * 1 * tolerance. Hitting the limit exactly
  // still solves the corner, and z = 3 * tolerance / tolerance = 3.
  f.planes[4] = MakePlane(0, 0, tolerance, -3 * tolerance);
  Vec4 corners[8] = {};
  ASSERT_TRUE(f.FrustumGetCorners(corners));
  ExpectSame(P(1, 2, 3), corners[0], 0);

  f.planes[4] = MakePlane(0, 0, std::nextafter(tolerance, 0.0f), -3 * tolerance);
  // The refill matters because corner 0 was solved above; a skipped corner must show 7s. The NaN
  // call below reuses them, as corner 0 is not written here.
  for (Vec4& c : corners) c = V(7, 7, 7, 7);
  ASSERT_TRUE(f.FrustumGetCorners(corners));
  ExpectSame(V(7, 7, 7, 7), corners[0], 0);
  f.planes[4] = MakePlane(0, 0, kNaN, 0);
  ASSERT_TRUE(f.FrustumGetCorners(corners));
  ExpectSame(V(7, 7, 7, 7), corners[0], 0);
}

// 2 means wholly inside, shared boundary included; 1 means touching, crossing or enclosing the
// frustum; 0 means outside.
struct BoxCase {
  Vec4 lo;
  Vec4 hi;
  TestResult expected;
};

TEST(FrustumClassify, AabbAgainstBoxFrustum) {
  const BoxCase cases[] = {
      {P(1.2f, 3.5f, 8), P(1.8f, 4.5f, 10), 2},
      {P(1, 3, 7), P(2, 5, 11), 2},  // equal to the frustum
      {P(0, 0, 0), P(1.5f, 4, 9), 1},
      {P(-5, -5, -5), P(-1, -1, -1), 0},
      {P(2, 3, 7), P(3, 4, 8), 1},  // touching the right plane from outside
      {P(2.5f, 3, 7), P(3, 4, 8), 0},
      {P(0, 0, 0), P(10, 10, 20), 1},  // enclosing the frustum
  };
  const float doubled[6] = {2, 2, 2, 2, 2, 2};
  const Frustum frusta[2] = {BoxFrustum(), Scaled(BoxFrustum(), doubled)};
  for (const Frustum& f : frusta) {
    for (const BoxCase& c : cases) {
      const Aabb box = {c.lo, c.hi};
      EXPECT_EQ(c.expected, TestFrustumAabb(&f, &box)) << c.lo.x << " " << c.hi.x;
      EXPECT_EQ(c.expected, OverlapFrustumAabb(&f, &box));
    }
  }
  // A NaN box is outside at the first plane.
  const Aabb nan = {P(kNaN, 0, 0), P(1, 1, 1)};
  EXPECT_EQ(0, TestFrustumAabb(&frusta[0], &nan));
}

TEST(FrustumClassify, FrustumAgainstPlane) {
  struct Case {
    Plane plane;
    // 1 needs at least one corner strictly above the plane and one on or below it. The facing
    // therefore matters when corners lie on the plane: z - 7 gives 0 and 4 at the near and far
    // corners, hence 1, while 7 - z gives 0 and -4, hence 0.
    tl_int32 expected;
  };
  const Case cases[] = {
      {MakePlane(0, 0, 1, -9), 1},    {MakePlane(0, 0, 1, -7), 1},  // near corners on the plane count below
      {MakePlane(0, 0, 1, -11), 0},                                 // far corners on it: all below
      {MakePlane(1, 0, 0, -1.5f), 1}, {MakePlane(1, 0, 0, 1.5f), 0},
      {MakePlane(0, 0, -1, 11), 1},  // the same plane facing the other way
      {MakePlane(0, 0, -1, 7), 0},
  };
  const Frustum f = BoxFrustum();
  for (const Case& c : cases) {
    EXPECT_EQ(c.expected, TestFrustumPlane(&f, &c.plane)) << c.plane.w;
    const Plane doubled = MakePlane(2 * c.plane.x, 2 * c.plane.y, 2 * c.plane.z, 2 * c.plane.w);
    EXPECT_EQ(c.expected, TestFrustumPlane(&f, &doubled)) << c.plane.w;
  }
}

TEST(FrustumClassify, PlaneAgainstAabb) {
  const Aabb box = {P(0, 0, 0), P(2, 2, 2)};
  struct Case {
    Plane plane;
    // Touching counts as meeting: z - 2 reaches 0 at the top face. For the normal (1, 1, 1) the
    // largest x + y + z in the box is 6, so w = -5.9 meets it and -6.1 misses. A NaN plane answers
    // true.
    bool expected;
  };
  const Case cases[] = {
      {MakePlane(0, 0, 1, -1), true},        {MakePlane(0, 0, 1, 0), true},        {MakePlane(0, 0, 1, -2), true},
      {MakePlane(0, 0, 1, -2.0001f), false}, {MakePlane(0, 0, 1, 0.0001f), false}, {MakePlane(1, 1, 1, -5.9f), true},
      {MakePlane(1, 1, 1, -6.1f), false},    {MakePlane(-1, 1, 0, 2), true},       {MakePlane(kNaN, 0, 0, 0), true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.expected, TestPlaneAabb(&c.plane, &box)) << c.plane.w;
    EXPECT_EQ(c.expected, OverlapPlaneAabb(&c.plane, &box));
    const Plane scaled = MakePlane(3 * c.plane.x, 3 * c.plane.y, 3 * c.plane.z, 3 * c.plane.w);
    EXPECT_EQ(c.expected, TestPlaneAabb(&scaled, &box)) << c.plane.w;
    // Unlike the frustum against a plane, this answer must not depend on which way the plane
    // faces.
    const Plane flipped = MakePlane(-c.plane.x, -c.plane.y, -c.plane.z, -c.plane.w);
    EXPECT_EQ(c.expected, TestPlaneAabb(&flipped, &box)) << c.plane.w;
  }
}

TEST(FrustumClassify, SphereAgainstBoxFrustum) {
  struct Case {
    Sphere sphere;
    // Touching is treated differently from the boxes: with the centre 0.5 from x = 1 and x = 2,
    // radius 0.5 is no longer inside (1), and a sphere touching from outside is 0, not 1.
    TestResult expected;
  };
  const Case cases[] = {
      {MakeSphere(1.5f, 4, 9, 0.2f), 2},    {MakeSphere(1.5f, 4, 9, 0.4999f), 2},
      {MakeSphere(1.5f, 4, 9, 0.5f), 1},    {MakeSphere(1.5f, 4, 9, 0.6f), 1},
      {MakeSphere(1.5f, 4, 9, 10), 1},      {MakeSphere(2.5f, 4, 9, 0.5f), 0},  // touching x = 2 from outside
      {MakeSphere(2.5f, 4, 9, 0.5001f), 1}, {MakeSphere(3, 4, 9, 0.5f), 0},
  };
  const float doubled[6] = {2, 2, 2, 2, 2, 2};
  // Unequal factors show that the radius is measured against true distances. At x = 2.5 plane 1,
  // scaled by 3, gives 1.5 where the distance is 0.5; comparing radius 0.5001 with 1.5 would
  // wrongly answer 0.
  const float mixed[6] = {0.5f, 3, 7, 0.25f, 1.5f, 100};
  const Frustum frusta[3] = {BoxFrustum(), Scaled(BoxFrustum(), doubled), Scaled(BoxFrustum(), mixed)};
  for (const Frustum& f : frusta) {
    for (const Case& c : cases) {
      EXPECT_EQ(c.expected, TestFrustumSphere(&f, &c.sphere)) << c.sphere.x << " r " << c.sphere.w;
      EXPECT_EQ(c.expected, OverlapFrustumSphere(&f, &c.sphere));
    }
  }
}

TEST(FrustumClassify, ObbAgainstBoxFrustum) {
  const float quarter = 0.78539816f;
  struct Case {
    Obb box;
    TestResult expected;
  };
  // At 45 degrees the reach along x is (0.3 + 0.5) * 0.7071 = 0.566, more than the 0.5 available,
  // so the turned box drops from 2 to 1. The small box reaches 0.283: it fits around x = 1.5, and
  // around 2.3 it stops at 2.017, outside.
  const Case cases[] = {
      {OrientedBox(V(0.3f, 0.5f, 1, 1), 0, P(1.5f, 4, 9)), 2},
      {OrientedBox(V(0.3f, 0.5f, 1, 1), quarter, P(1.5f, 4, 9)), 1},
      {OrientedBox(V(0.3f, 0.5f, 1, 1), 0, P(3, 4, 9)), 0},
      {OrientedBox(V(0.5f, 0.5f, 1, 1), 0, P(2.5f, 4, 9)), 1},  // touching x = 2 from outside
      {OrientedBox(V(0.2f, 0.2f, 0.2f, 1), quarter, P(1.5f, 4, 9)), 2},
      {OrientedBox(V(0.2f, 0.2f, 0.2f, 1), quarter, P(2.3f, 4, 9)), 0},
  };
  const float doubled[6] = {2, 2, 2, 2, 2, 2};
  const Frustum frusta[2] = {BoxFrustum(), Scaled(BoxFrustum(), doubled)};
  for (const Frustum& f : frusta) {
    for (const Case& c : cases) {
      EXPECT_EQ(c.expected, TestFrustumObb(&f, &c.box)) << c.box.frame.m[3][0];
      EXPECT_EQ(c.expected, OverlapFrustumObb(&f, &c.box));
    }
  }
}

}  // namespace frustum_test
