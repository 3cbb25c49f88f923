// Oriented box operations: corners, faces, planes, direction sets,
// containment and the box fitted to a point set.

#include <gtest/gtest.h>

#include "Math/tests/MathTestSupport.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "Math/Primitives.h"

namespace {

constexpr float kHalfRoot2 = 0.70710677f;

// World axes, centred at c.
Obb AxisBox(Vec4 half, Vec4 c) { return MakeBox(half, V(1, 0, 0, 0), V(0, 1, 0, 0), V(0, 0, 1, 0), c); }

// A right-handed frame turned a quarter about z: axis0 = +y, axis1 = -x.
Obb QuarterTurnBox() { return MakeBox(V(1, 2, 3, 1), V(0, 1, 0, 0), V(-1, 0, 0, 0), V(0, 0, 1, 0), V(10, 20, 30, 1)); }

Obb TurnedAboutZ(Vec4 half, Vec4 centre, float c, float s) {
  return MakeBox(half, V(c, s, 0, 0), V(-s, c, 0, 0), V(0, 0, 1, 0), centre);
}

void ExpectVec(const Vec4& expected, const Vec4& actual, float tolerance, const char* what, int index) {
  for (int l = 0; l < 4; ++l)
    EXPECT_NEAR(expected.Lane(l), actual.Lane(l), tolerance) << what << " " << index << " lane " << l;
}

Vec4 Cross(const Vec4& a, const Vec4& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 0};
}

float Dot(const Vec4& a, const Vec4& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// Signs of the corners along axes 0, 1, 2.
const int kCornerSigns[8][3] = {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1},
                                {-1, -1, 1},  {1, -1, 1},  {1, 1, 1},  {-1, 1, 1}};

TEST(ObbCorners, CornerOrderAndEveryLane) {
  // Axis w lanes are carried into the corners' w.
  Obb box = QuarterTurnBox();
  box.frame.m[0][3] = 0.25f;
  Vec4 corners[8];
  ASSERT_TRUE(box.ObbCorners(corners));
  for (int k = 0; k < 8; ++k) {
    Vec4 expected = box.frame.Row(3);
    for (int a = 0; a < 3; ++a)
      for (int l = 0; l < 4; ++l) expected.Lane(l) += kCornerSigns[k][a] * box.halfExtents.Lane(a) * box.frame.m[a][l];
    ExpectVec(expected, corners[k], 0, "corner", k);
  }
  EXPECT_EQ(corners[0].x, 12.0f);  // 10 - (-2): the -axis1 side lies at +x
  EXPECT_EQ(corners[0].w, 0.75f);

  Vec4 other[8];
  ASSERT_TRUE(box.ObbGetCorners(other));
  EXPECT_EQ(0, std::memcmp(corners, other, sizeof corners));
  EXPECT_FALSE(box.ObbCorners(nullptr));
  EXPECT_FALSE(box.ObbGetCorners(nullptr));
}

TEST(ObbFaceRectangles, FaceOrderOrientationAndPlacement) {
  // Face i lies on the side (axis, sign) and edge0 x edge1 points inwards.
  const int kSide[6][2] = {{1, -1}, {2, -1}, {0, 1}, {2, 1}, {0, -1}, {1, 1}};
  const float c = 0.6f, s = 0.8f;
  const Obb boxes[] = {QuarterTurnBox(), TurnedAboutZ(V(0.5f, 1.5f, 2.5f, 1), V(-3, 4, 1, 1), c, s)};
  for (const Obb& box : boxes) {
    Rectangle faces[6];
    ASSERT_TRUE(box.ObbFaceRectangles(faces));
    const Vec4& centre = box.frame.Row(3);
    for (int i = 0; i < 6; ++i) {
      const Rectangle& f = faces[i];
      EXPECT_EQ(0.0f, f.edge0.w);
      EXPECT_EQ(0.0f, f.edge1.w);
      EXPECT_EQ(1.0f, f.origin.w);
      const Vec4 mid = {f.origin.x + 0.5f * (f.edge0.x + f.edge1.x), f.origin.y + 0.5f * (f.edge0.y + f.edge1.y),
                        f.origin.z + 0.5f * (f.edge0.z + f.edge1.z), 0};
      const Vec4 offset = {mid.x - centre.x, mid.y - centre.y, mid.z - centre.z, 0};
      const int axis = kSide[i][0];
      const Vec4& a = box.frame.Row(axis);
      const float h = box.halfExtents.Lane(axis);
      for (int l = 0; l < 3; ++l)
        EXPECT_NEAR(kSide[i][1] * h * a.Lane(l), offset.Lane(l), 1e-5f) << "face " << i << " lane " << l;
      EXPECT_LT(Dot(Cross(f.edge0, f.edge1), offset), 0.0f) << "face " << i;
    }
  }

  // The axis-aligned box: face 1 is the -z face from the minimum corner.
  const Obb aligned = AxisBox(V(1, 2, 3, 1), V(10, 20, 30, 1));
  Rectangle faces[6];
  ASSERT_TRUE(aligned.ObbFaceRectangles(faces));
  ExpectVec(V(2, 0, 0, 0), faces[1].edge0, 0, "edge0", 1);
  ExpectVec(V(0, 4, 0, 0), faces[1].edge1, 0, "edge1", 1);
  ExpectVec(V(9, 18, 27, 1), faces[1].origin, 0, "origin", 1);
  EXPECT_GT(Cross(faces[1].edge0, faces[1].edge1).z, 0.0f);
  EXPECT_FALSE(aligned.ObbFaceRectangles(nullptr));
}

TEST(ObbFacePlanes, PlanesOfTheBoxAndNonUnitAxes) {
  const Obb box = AxisBox(V(1, 2, 3, 1), V(10, 20, 30, 1));
  Plane planes[6];
  ASSERT_TRUE(box.ObbFacePlanes(planes));
  const Vec4 expected[6] = {V(1, 0, 0, -11), V(-1, 0, 0, 9),  V(0, 1, 0, -22),
                            V(0, -1, 0, 18), V(0, 0, 1, -33), V(0, 0, -1, 27)};
  for (int i = 0; i < 6; ++i) ExpectVec(expected[i], planes[i], 0, "plane", i);

  // Nothing is normalised: a doubled axis doubles the normal and d.
  Obb scaled = box;
  scaled.frame.Row(0) = V(2, 0, 0, 7);
  ASSERT_TRUE(scaled.ObbFacePlanes(planes));
  ExpectVec(V(2, 0, 0, -24), planes[0], 0, "plane", 0);
  ExpectVec(V(-2, 0, 0, 16), planes[1], 0, "plane", 1);
  EXPECT_FALSE(box.ObbFacePlanes(nullptr));
}

TEST(ObbDirections, CornerAndEdgeDirectionsFollowTheBoxNumbering) {
  // A cube: direction k points at corner k, edge direction i at the middle
  // of edge i of the edge table.
  const float c = 0.6f, s = 0.8f;
  Obb cube = TurnedAboutZ(V(1, 1, 1, 1), V(5, -2, 3, 1), c, s);
  cube.frame.m[1][3] = 9.0f;  // axis w lanes do not reach the outputs
  Vec4 corners[8], directions[8];
  ASSERT_TRUE(cube.ObbCorners(corners));
  ASSERT_TRUE(cube.ObbCornerDirections(directions));
  const Vec4& centre = cube.frame.Row(3);
  const float root3 = std::sqrt(3.0f), root2 = std::sqrt(2.0f);
  for (int k = 0; k < 8; ++k) {
    EXPECT_EQ(0.0f, directions[k].w);
    for (int l = 0; l < 3; ++l)
      EXPECT_NEAR(corners[k].Lane(l) - centre.Lane(l), directions[k].Lane(l) * root3, 1e-5f) << k;
  }
  const tl_int32(*edges)[2] = Aabb::AabbEdgeTable();
  for (int i = 0; i < 12; ++i) {
    Vec4 out = V(kNaN, kNaN, kNaN, kNaN);
    EXPECT_EQ(&out, cube.ObbEdgeDirection(&out, i));
    EXPECT_EQ(1.0f, out.w);
    for (int l = 0; l < 3; ++l) {
      const float mid = 0.5f * (corners[edges[i][0]].Lane(l) + corners[edges[i][1]].Lane(l));
      EXPECT_NEAR(mid - centre.Lane(l), out.Lane(l) * root2, 1e-5f) << i;
    }
  }

  // World axes give the table itself.
  const Obb world = AxisBox(V(3, 4, 5, 1), V(1, 2, 3, 1));
  ASSERT_TRUE(world.ObbCornerDirections(directions));
  ExpectVec(V(-0.57735026f, 0.57735026f, 0.57735026f, 0), directions[7], 0, "direction", 7);
  Vec4 edge;
  world.ObbEdgeDirection(&edge, 0);
  ExpectVec(V(0, -kHalfRoot2, -kHalfRoot2, 1), edge, 0, "edge", 0);

  // An index outside the table reads nothing outside it.
  for (tl_int32 index : {12, -1, 1000000}) {
    Vec4 out = V(kNaN, kNaN, kNaN, kNaN);
    EXPECT_EQ(&out, world.ObbEdgeDirection(&out, index));
    ExpectVec(V(0, 0, 0, 1), out, 0, "index", index);
  }
  EXPECT_FALSE(world.ObbCornerDirections(nullptr));
}

TEST(ObbContainsPoint, BoundsInclusiveAndNaNOutside) {
  const Obb box = QuarterTurnBox();  // reaches 1 along y, 2 along x, 3 along z
  const float beyond = std::nextafter(21.0f, 30.0f);
  const struct {
    Vec4 p;
    bool inside;
  } cases[] = {
      {V(10, 20, 30, 1), true},     {V(12, 21, 33, 1), true},      {V(8, 19, 27, 1), true},
      {V(10, 21, 30, 7), true},     {V(12, beyond, 30, 1), false}, {V(12.5f, 20, 30, 1), false},
      {V(10, 20, 33.5f, 1), false}, {V(kNaN, 20, 30, 1), false},   {V(10, 20, kNaN, 1), false},
      {V(10, 20, 30, kNaN), true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.inside, box.ObbContainsPoint(&c.p)) << c.p.x << "," << c.p.y << "," << c.p.z << "," << c.p.w;

  // A negative fourth half extent contains nothing, not even the centre.
  Obb empty = box;
  empty.halfExtents.w = -1.0f;
  const Vec4 centre = box.frame.Row(3);
  EXPECT_FALSE(empty.ObbContainsPoint(&centre));
}

TEST(ObbInsideObb, ReachAlongTheOuterAxes) {
  const Obb outer = AxisBox(V(4, 3, 2, 1), V(0, 0, 0, 1));
  const struct {
    float x;
    bool inside;
  } shifts[] = {{0, true}, {2.9f, true}, {3.0f, true}, {3.1f, false}, {-3.0f, true}, {-3.1f, false}};
  for (const auto& c : shifts) {
    const Obb inner = AxisBox(V(1, 1, 1, 1), V(c.x, 0, 0, 1));
    EXPECT_EQ(c.inside, inner.ObbInsideObb(&outer)) << c.x;
  }

  // Turned a quarter of a right angle in both senses: a unit cube reaches
  // sqrt(2) along x and y and fits; the outer box's own size turned 45
  // degrees does not.
  EXPECT_TRUE(TurnedAboutZ(V(1, 1, 1, 1), V(0.5f, 0, 0, 1), kHalfRoot2, kHalfRoot2).ObbInsideObb(&outer));
  EXPECT_TRUE(TurnedAboutZ(V(1, 1, 1, 1), V(0, -1.5f, 0, 1), kHalfRoot2, -kHalfRoot2).ObbInsideObb(&outer));
  EXPECT_FALSE(TurnedAboutZ(V(4, 3, 2, 1), V(0, 0, 0, 1), kHalfRoot2, kHalfRoot2).ObbInsideObb(&outer));

  // Both frames turned alike: the inner box is measured in the outer frame.
  const Obb turnedOuter = TurnedAboutZ(V(4, 3, 2, 1), V(10, 20, 0, 1), 0.6f, 0.8f);
  Obb inner = TurnedAboutZ(V(1, 1, 1, 1), V(10 + 0.6f * 2.5f, 20 + 0.8f * 2.5f, 0, 1), 0.6f, 0.8f);
  EXPECT_TRUE(inner.ObbInsideObb(&turnedOuter));
  inner.frame.Row(3) = V(10 + 0.6f * 3.5f, 20 + 0.8f * 3.5f, 0, 1);
  EXPECT_FALSE(inner.ObbInsideObb(&turnedOuter));

  // The w lanes of the half extents are not read.
  Obb noW = AxisBox(V(1, 1, 1, -5), V(0, 0, 0, 1));
  Obb outerNoW = outer;
  outerNoW.halfExtents.w = -5;
  EXPECT_TRUE(noW.ObbInsideObb(&outerNoW));
}

void ExpectBox(const Obb& box, Vec4 half, const Vec4 (&axes)[3], Vec4 centre, float tolerance) {
  ExpectVec(half, box.halfExtents, tolerance, "half extents", 0);
  for (int i = 0; i < 3; ++i) ExpectVec(axes[i], box.frame.Row(i), tolerance, "axis", i);
  ExpectVec(centre, box.frame.Row(3), tolerance, "centre", 0);
}

TEST(ObbFromPointSet, FourPointsOnePointAndNoPoint) {
  const Vec4 axes[3] = {V(0, 0, 1, 0), V(0, 1, 0, 0), V(1, 0, 0, 0)};
  const Vec4 four[4] = {V(0, 0, 0, 1), V(2, 0, 0, 1), V(0, 1, 0, 1), V(2, 1, 0, 1)};
  Obb box;
  EXPECT_EQ(&box, box.ObbFromPointSet(four, 4));
  ExpectBox(box, V(0, 0.5f, 1, 1), axes, V(1, 0.5f, 0, 1), 1e-6f);
  const Point3 four3[4] = {{0, 0, 0}, {2, 0, 0}, {0, 1, 0}, {2, 1, 0}};
  Obb box3;
  box3.ObbFromPointSet3(four3, 4);
  ExpectBox(box3, V(0, 0.5f, 1, 1), axes, V(1, 0.5f, 0, 1), 1e-6f);

  // The centre's w is the mean w of four-float points, 1 for packed points.
  const Vec4 directions[2] = {V(-1, 2, 3, 0), V(3, 2, 3, 0)};
  box.ObbFromPointSet(directions, 2);
  EXPECT_EQ(0.0f, box.frame.m[3][3]);
  EXPECT_EQ(1.0f, box.halfExtents.w);

  // One point: no extent, centred on the point.
  const Vec4 one = V(4, 5, 6, 1);
  box.ObbFromPointSet(&one, 1);
  ExpectVec(V(0, 0, 0, 1), box.halfExtents, 0, "half extents", 1);
  ExpectVec(one, box.frame.Row(3), 0, "centre", 1);
  const Point3 one3 = {4, 5, 6};
  box3.ObbFromPointSet3(&one3, 1);
  ExpectVec(V(0, 0, 0, 1), box3.halfExtents, 0, "half extents", 1);
  ExpectVec(one, box3.frame.Row(3), 0, "centre", 1);

  // No point: nothing read (the array is null) and nothing written.
  Obb untouched;
  std::memset(&untouched, 0xA5, sizeof untouched);
  Obb copy = untouched;
  EXPECT_EQ(&untouched, untouched.ObbFromPointSet(nullptr, 0));
  untouched.ObbFromPointSet3(nullptr, 0);
  EXPECT_EQ(0, std::memcmp(&copy, &untouched, sizeof copy));
}

TEST(ObbFromPointSet, EveryPointLiesWithinTheHalfExtents) {
  std::mt19937 rng(31);
  std::normal_distribution<float> n(0.0f, 1.0f);
  for (int trial = 0; trial < 20; ++trial) {
    const int count = 3 + trial * 5;
    std::vector<Vec4> points(count);
    std::vector<Point3> packed(count);
    for (int i = 0; i < count; ++i) {
      // A flattened, tilted cloud away from the origin.
      const float a = 4 * n(rng), b = 1.5f * n(rng), c = 0.2f * n(rng);
      points[i] = V(a + 0.3f * b + 7, b - 0.5f * c - 3, c + 0.4f * a + 1, 1);
      packed[i] = {points[i].x, points[i].y, points[i].z};
    }
    Obb boxes[2];
    boxes[0].ObbFromPointSet(points.data(), count);
    boxes[1].ObbFromPointSet3(packed.data(), count);
    EXPECT_EQ(1.0f, boxes[1].frame.m[3][3]);
    for (const Obb& box : boxes) {
      EXPECT_EQ(1.0f, box.halfExtents.w);
      EXPECT_FLOAT_EQ(1.0f, box.frame.m[3][3]);         // the mean of the w lanes
      EXPECT_LE(box.halfExtents.x, box.halfExtents.z);  // ascending spread
      for (int i = 0; i < 3; ++i) {
        float lo = 1e30f, hi = -1e30f;
        for (const Vec4& p : points) {
          const Vec4 d = {p.x - box.frame.m[3][0], p.y - box.frame.m[3][1], p.z - box.frame.m[3][2], 0};
          const float q = Dot(d, box.frame.Row(i));
          EXPECT_LE(std::fabs(q), box.halfExtents.Lane(i) + 1e-4f) << "trial " << trial << " axis " << i;
          lo = std::fmin(lo, q);
          hi = std::fmax(hi, q);
        }
        // The extreme points reach the faces.
        EXPECT_NEAR(-box.halfExtents.Lane(i), lo, 1e-4f);
        EXPECT_NEAR(box.halfExtents.Lane(i), hi, 1e-4f);
      }
    }
  }
}

}  // namespace
