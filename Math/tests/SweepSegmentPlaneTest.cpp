// A moving sphere against a moving segment and a moving plane, and the cut of
// a plane through a triangle.

#include <gtest/gtest.h>

#include "Math/tests/MathTestSupport.h"

#include "Math/Intersect.h"
#include "Math/Primitives.h"
#include "Math/Sweep.h"

namespace sweep_segment_plane_test {

// A miss has to leave the output time and point as they were, so both are filled with this value
// before the call. The hit times expected here are zero or more, so it can't be mistaken for a
// result.
constexpr float kUnset = -777.0f;
const Vec4 kStill = V(0, 0, 0, 0);

// One sweep's return value together with what it wrote through its output pointers. After a miss,
// time and point should still hold the filler.
struct Answer {
  bool hit;
  float time;
  Vec4 point;
};

// Checks w as well as x, y and z, so a contact whose w doesn't match that of a point fails even
// when its position is right.
void ExpectPoint(const Vec4& want, const Vec4& got, float tol = 1e-5f) {
  EXPECT_NEAR(want.x, got.x, tol);
  EXPECT_NEAR(want.y, got.y, tol);
  EXPECT_NEAR(want.z, got.z, tol);
  EXPECT_NEAR(want.w, got.w, tol);
}

// Exact comparison is right here because an untouched float keeps its bits. The first and last
// lanes stand for the whole point.
void ExpectUnset(const Answer& a) {
  EXPECT_EQ(kUnset, a.time);
  EXPECT_EQ(kUnset, a.point.x);
  EXPECT_EQ(kUnset, a.point.w);
}

// ---- Segments ---------------------------------------------------------------

const Segment kRod{P(0, 0, 0), V(10, 0, 0, 0)};

// Runs the plain sweep when largest is null and the limited one otherwise. The limit is a pointer,
// not a number with a special value, because a negative limit is itself tested. Both forms take
// the segment before the sphere, for the shapes and again for the velocities.
Answer SegmentAnswer(const Sphere& sphere, Vec4 segmentVelocity, Vec4 sphereVelocity, const float* largest = nullptr,
                     const Segment& segment = kRod) {
  Answer a{false, kUnset, V(kUnset, kUnset, kUnset, kUnset)};
  a.hit = largest ? SweepSegmentSphereLimited(&segment, &sphere, &segmentVelocity, &sphereVelocity, *largest, &a.point,
                                              &a.time)
                  : SweepSegmentSphere(&segment, &sphere, &segmentVelocity, &sphereVelocity, &a.point, &a.time);
  return a;
}

// The sweep covers one unit of time. A sphere of radius 1 at height 5 must fall 4 before it
// touches: at speed 10 that takes 0.4, but at speed 1 it has fallen only 1 by the end, which is a
// miss.
TEST(SweepSegmentSphere, MovingSphereMovingSegmentAndAlongTheLine) {
  struct Case {
    const char* what;
    Vec4 centre;
    Vec4 segmentVelocity;
    Vec4 sphereVelocity;
    bool hit;
    // At the rod's ends the contact is with a round cap. With the centre 0.5 off the end, contact
    // comes at a distance of sqrt(1 - 0.25) = 0.8660254 along the path, giving (5 - 0.8660254) /
    // 10 = 0.4133975 for the sphere at x = 10.5.
    float time;
    // The point is a world position at the time of contact: a rod rising at 10 for 0.4 is touched
    // at y = 4. When the shapes overlap at the start it is where the rod enters the sphere, 5 -
    // 0.8660254 = 4.1339746, not the point nearest the centre.
    Vec4 point;
  } cases[] = {
      {"sphere falls on the segment", P(5, 5, 0), kStill, V(0, -10, 0, 0), true, 0.39999998f, P(5, 0, 0)},
      {"too slow for one unit of time", P(5, 5, 0), kStill, V(0, -1, 0, 0), false, 0, P(0, 0, 0)},
      {"already overlapping", P(5, 0.5f, 0), V(3, 1, 0, 0), V(0, -7, 2, 0), true, 0, P(4.1339746f, 0, 0)},
      {"segment rises to the sphere", P(5, 5, 0), V(0, 10, 0, 0), kStill, true, 0.4f, P(5, 4, 0)},
      {"along the segment's line", P(-2, 0.5f, 0), kStill, V(10, 0, 0, 0), true, 0.11339746f, P(0, 0, 0)},
      {"past the far end", P(12, 5, 0), kStill, V(0, -10, 0, 0), false, 0, P(0, 0, 0)},
      {"round the far end", P(10.5f, 5, 0), kStill, V(0, -10, 0, 0), true, 0.4133975f, P(10, 0, 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Answer a =
        SegmentAnswer(MakeSphere(c.centre.x, c.centre.y, c.centre.z, 1), c.segmentVelocity, c.sphereVelocity);
    ASSERT_EQ(c.hit, a.hit);
    if (!c.hit) {
      ExpectUnset(a);
      continue;
    }
    EXPECT_NEAR(c.time, a.time, 2e-7f);
    ExpectPoint(c.point, a.point);
  }
}

TEST(SweepSegmentSphere, EntryThroughAnEndCapIsTheFirstContact) {
  // The path enters through the cap round the segment's start and would leave
  // through the side: the contact is the cap's crossing at 0.1.
  const Answer a = SegmentAnswer(MakeSphere(-2, 0, 0, 1), kStill, V(10, 0.5f, 0, 0));
  ASSERT_TRUE(a.hit);
  // The sideways drift makes the contact slightly later than 0.1: the centre is then about 0.05
  // off the line and touches at x = -0.99875, so the time is near 0.100125. The wide tolerance
  // covers that difference.
  EXPECT_NEAR(0.1f, a.time, 1e-3f);
  ExpectPoint(P(0, 0, 0), a.point);
}

// The line leaves the sphere at about x = -4.47 and 5.47, both beyond the rod, so neither crossing
// can serve as the contact. The expected (0.5, 0, 0) is the point of the rod nearest the centre,
// and also its middle.
TEST(SweepSegmentSphere, SegmentWhollyInsideTheSphereTouchesAtTheStart) {
  const Segment shortRod{P(0, 0, 0), V(1, 0, 0, 0)};
  const Answer a = SegmentAnswer(MakeSphere(0.5f, 0.5f, 0, 5), kStill, V(0, 20, 0, 0), nullptr, shortRod);
  ASSERT_TRUE(a.hit);
  EXPECT_EQ(0.0f, a.time);
  ExpectPoint(P(0.5f, 0, 0), a.point);
}

TEST(SweepSegmentSphere, LimitedFormAcceptsTheLimitItself) {
  const Sphere falling = MakeSphere(5, 5, 0, 1);
  // The same fall takes about 0.39999998 in the plain sweep, so a limit of 0.4 lets it through and
  // 0.39999 turns it into a miss that writes nothing.
  const float atLimit = 0.4f, before = 0.39999f;
  const Answer a = SegmentAnswer(falling, kStill, V(0, -10, 0, 0), &atLimit);
  ASSERT_TRUE(a.hit);
  EXPECT_NEAR(0.4f, a.time, 1e-7f);
  ExpectPoint(P(5, 0, 0), a.point);
  ExpectUnset(SegmentAnswer(falling, kStill, V(0, -10, 0, 0), &before));
  // Contact at the start ignores the limit.
  const float negative = -1.0f;
  EXPECT_TRUE(SegmentAnswer(MakeSphere(5, 0.5f, 0, 1), kStill, kStill, &negative).hit);
}

// ---- Planes -----------------------------------------------------------------

const Plane kGround = MakePlane(0, 0, 1, 0);

// The plane counterpart of SegmentAnswer, with the same filler and the same meaning for a null
// limit. The default plane is z = 0 with its normal along +z, so a centre's z is its signed
// distance from the plane.
Answer PlaneAnswer(const Sphere& sphere, Vec4 planeVelocity, Vec4 sphereVelocity, const float* largest = nullptr,
                   const Plane& plane = kGround) {
  Answer a{false, kUnset, V(kUnset, kUnset, kUnset, kUnset)};
  a.hit = largest
              ? SweepPlaneSphereLimited(&plane, &sphere, &planeVelocity, &sphereVelocity, *largest, &a.point, &a.time)
              : SweepPlaneSphere(&plane, &sphere, &planeVelocity, &sphereVelocity, &a.point, &a.time);
  return a;
}

// Only the closing speed along the normal counts. From z = 3 a sphere of radius 1 has a gap of 2,
// closed at speed 1 in time 2; sliding sideways never closes it. From behind, the same gap at
// speed 2 takes 1. Distance equal to the radius already counts as contact, even when the sphere is
// leaving.
TEST(SweepPlaneSphere, InFrontBehindAndCutting) {
  struct Case {
    const char* what;
    Vec4 centre;
    Vec4 planeVelocity;
    Vec4 sphereVelocity;
    bool hit;
    // Unlike the segment sweep, the plain plane sweep has no end at time 1, so a contact at 2 is a
    // hit.
    float time;
    // The contact is given where the plane is at that time. In the last case the plane has risen
    // to z = 2 and the centre has moved from x = 1 to x = 3, hence (3, 2, 2).
    Vec4 point;
  } cases[] = {
      {"in front, approaching", P(0, 0, 3), kStill, V(0, 0, -1, 0), true, 2, P(0, 0, 0)},
      {"in front, leaving", P(0, 0, 3), kStill, V(0, 0, 1, 0), false, 0, P(0, 0, 0)},
      {"in front, sliding", P(0, 0, 3), kStill, V(1, 0, 0, 0), false, 0, P(0, 0, 0)},
      {"behind, approaching", P(0, 0, -3), kStill, V(0, 0, 2, 0), true, 1, P(0, 0, 0)},
      {"behind, leaving", P(0, 0, -3), kStill, V(0, 0, -2, 0), false, 0, P(0, 0, 0)},
      {"cutting", P(0, 0, 0.5f), V(0, 0, 9, 0), V(4, 0, 1, 0), true, 0, P(0, 0, 0)},
      {"touching", P(2, 1, -1), kStill, V(0, 0, -1, 0), true, 0, P(2, 1, 0)},
      {"the plane comes up", P(1, 2, 3), V(0, 0, 1, 0), V(1, 0, 0, 0), true, 2, P(3, 2, 2)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Answer a = PlaneAnswer(MakeSphere(c.centre.x, c.centre.y, c.centre.z, 1), c.planeVelocity, c.sphereVelocity);
    ASSERT_EQ(c.hit, a.hit);
    if (!c.hit) {
      ExpectUnset(a);
      continue;
    }
    // The gaps and speeds here are small whole numbers, so the division is exact and no tolerance
    // is needed.
    EXPECT_EQ(c.time, a.time);
    ExpectPoint(c.point, a.point);
  }
}

TEST(SweepPlaneSphere, LimitedFormAtTheLimit) {
  const Sphere s = MakeSphere(0, 0, 3, 1);
  // The second limit is stored as the float just below 2, so even one step short of the contact
  // time is a miss. With the exact 2 accepted below, this pins the limit as inclusive.
  for (float largest : {1.5f, 1.9999999f}) ExpectUnset(PlaneAnswer(s, kStill, V(0, 0, -1, 0), &largest));
  const float two = 2.0f;
  const Answer a = PlaneAnswer(s, kStill, V(0, 0, -1, 0), &two);
  ASSERT_TRUE(a.hit);
  EXPECT_EQ(2.0f, a.time);
  ExpectPoint(P(0, 0, 0), a.point);
  // A sphere that cuts the plane at the start is a hit at time 0 whatever the limit, even a
  // negative one.
  const float none = -5.0f;
  EXPECT_TRUE(PlaneAnswer(MakeSphere(0, 0, 0.5f, 1), kStill, kStill, &none).hit);
}

// ---- Plane against triangle -------------------------------------------------

struct Cut {
  bool hit;
  Vec4 first;
  Vec4 second;
};

// Keeps the two end points in the order they were written, because the tests pin which one comes
// first.
Cut CutOf(const Triangle& triangle, const Plane& plane = kGround) {
  Cut c{false, V(kUnset, kUnset, kUnset, kUnset), V(kUnset, kUnset, kUnset, kUnset)};
  c.hit = IntersectPlaneTriangle(&plane, &triangle, &c.first, &c.second);
  return c;
}

TEST(IntersectPlaneTriangle, TwoCrossedEdges) {
  // A triangle is an origin and two edge vectors, so the corners are (0, 0, -1), (2, 0, 1) and (0,
  // 2, 1). Both edges from the origin cross z = 0 halfway, and the first edge's crossing comes
  // first.
  const Cut a = CutOf(Triangle{P(0, 0, -1), V(2, 0, 2, 0), V(0, 2, 2, 0)});
  ASSERT_TRUE(a.hit);
  ExpectPoint(P(1, 0, 0), a.first);
  ExpectPoint(P(0, 1, 0), a.second);
  // Here the second edge stays at z = 1, so the cut runs from the first edge, at (0, 0, 0), to the
  // side joining the two far corners, at (1, 0, 0).
  const Cut b = CutOf(Triangle{P(0, 0, 1), V(0, 0, -2, 0), V(2, 0, 0, 0)});
  ASSERT_TRUE(b.hit);
  ExpectPoint(P(0, 0, 0), b.first);
  ExpectPoint(P(1, 0, 0), b.second);
}

// A triangle lying in the plane has no single line of intersection, so it is reported as no cut,
// just like the parallel one at z = 2. The filler shows that neither end point is written.
TEST(IntersectPlaneTriangle, ParallelAndInPlaneTrianglesWriteNothing) {
  for (float z : {0.0f, 2.0f}) {
    const Cut c = CutOf(Triangle{P(0, 0, z), V(1, 0, 0, 0), V(0, 1, 0, 0)});
    EXPECT_FALSE(c.hit);
    EXPECT_EQ(kUnset, c.first.x);
    EXPECT_EQ(kUnset, c.second.x);
  }
  // Beside the plane without touching it.
  EXPECT_FALSE(CutOf(Triangle{P(0, 0, 1), V(1, 0, 1, 0), V(0, 1, 2, 0)}).hit);
}

// A corner in the plane makes a cut only when the other two lie on opposite sides. With both at z
// = 2 the plane merely touches the corner, which is no hit.
TEST(IntersectPlaneTriangle, PlaneThroughAVertexGivesTheCrossingThenTheVertex) {
  // The vertices (0, 0, 0), (2, 0, 2) and (0, 2, -2) with each one in turn as
  // the origin: the plane z = 0 passes through (0, 0, 0) and crosses the
  // opposite edge at (1, 1, 0).
  const Vec4 on = P(0, 0, 0), up = P(2, 0, 2), down = P(0, 2, -2);
  const Triangle turns[] = {TriangleThrough(on, up, down), TriangleThrough(up, down, on),
                            TriangleThrough(down, on, up)};
  // The end points must come out in the same order whichever corner is the origin, so each turn
  // goes through a different path of the classification to the same answer.
  for (const Triangle& t : turns) {
    const Cut c = CutOf(t);
    ASSERT_TRUE(c.hit);
    ExpectPoint(P(1, 1, 0), c.first);
    ExpectPoint(on, c.second);
  }
  // Through a vertex only, touching: no cut.
  EXPECT_FALSE(CutOf(TriangleThrough(on, up, P(0, 2, 2))).hit);
}

}  // namespace sweep_segment_plane_test
