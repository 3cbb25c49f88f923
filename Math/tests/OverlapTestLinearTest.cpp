// Segments, rays and lines against rectangles, triangles and boxes: the
// half-open bounds of the crossing tests and the touching rules of the
// separating-axis tests.

#include <gtest/gtest.h>

#include <cmath>

#include "Math/OverlapTest.h"
#include "Math/Primitives.h"
#include "Math/tests/MathTestSupport.h"

namespace overlap_test_linear {

const Rectangle kSquare = {V(1, 0, 0, 0), V(0, 1, 0, 0), P(0, 0, 0)};
const Rectangle kSquareSwapped = {V(0, 1, 0, 0), V(1, 0, 0, 0), P(0, 0, 0)};
const Triangle kTriangle = {P(0, 0, 0), V(1, 0, 0, 0), V(0, 1, 0, 0)};
const Triangle kTriangleSwapped = {P(0, 0, 0), V(0, 1, 0, 0), V(1, 0, 0, 0)};

struct Answers {
  bool segment;
  bool ray;
  bool line;
};

// Every member for a component from o along d, against the square and the
// triangle (each with its edges in both orders).
void ExpectMembers(Vec4 o, Vec4 d, Answers square, Answers triangle) {
  const Segment s = {o, d};
  const Ray r = {o, d};
  const Line l = {o, d};
  for (const Rectangle* rect : {&kSquare, &kSquareSwapped}) {
    EXPECT_EQ(square.segment, TestSegmentRectangle(&s, rect)) << o.x << "," << o.y << "," << o.z;
    EXPECT_EQ(square.segment, OverlapSegmentRectangle(&s, rect));
    EXPECT_EQ(square.ray, TestRayRectangle(&r, rect)) << o.x << "," << o.y << "," << o.z;
    EXPECT_EQ(square.line, TestLineRectangle(&l, rect)) << o.x << "," << o.y << "," << o.z;
  }
  for (const Triangle* tri : {&kTriangle, &kTriangleSwapped}) {
    EXPECT_EQ(triangle.segment, TestSegmentTriangle(&s, tri)) << o.x << "," << o.y << "," << o.z;
    EXPECT_EQ(triangle.ray, TestRayTriangle(&r, tri)) << o.x << "," << o.y << "," << o.z;
    EXPECT_EQ(triangle.line, TestLineTriangle(&l, tri)) << o.x << "," << o.y << "," << o.z;
  }
  // A line read backwards is the same line.
  const Line back = {o, V(-d.x, -d.y, -d.z, 0)};
  EXPECT_EQ(square.line, TestLineRectangle(&back, &kSquare));
  EXPECT_EQ(triangle.line, TestLineTriangle(&back, &kTriangle));
}

TEST(OverlapLinearFigures, HalfOpenAlongTheComponent) {
  const Answers all = {true, true, true};
  // Through (0.2, 0.2), inside both figures.
  ExpectMembers(P(0.2f, 0.2f, -1), V(0, 0, 2, 0), all, all);
  ExpectMembers(P(0.5f, 0.5f, -1), V(0, 0, 2, 0), all, {false, false, false});  // on the long edge
  // t = 0 counts, t = 1 does not.
  ExpectMembers(P(0.2f, 0.2f, 0), V(0, 0, 2, 0), all, all);
  ExpectMembers(P(0.2f, 0.2f, -1), V(0, 0, 1, 0), {false, true, true}, {false, true, true});
  // Short of the plane: only the ray and the line reach it; behind it only
  // the line.
  ExpectMembers(P(0.2f, 0.2f, -3), V(0, 0, 2, 0), {false, true, true}, {false, true, true});
  ExpectMembers(P(0.2f, 0.2f, 1), V(0, 0, 2, 0), {false, false, true}, {false, false, true});
}

TEST(OverlapLinearFigures, HalfOpenOnTheFigure) {
  const Answers all = {true, true, true};
  const Answers none = {false, false, false};
  // On the two edges that meet at the origin: counted.
  ExpectMembers(P(0, 0.25f, -1), V(0, 0, 2, 0), all, all);
  ExpectMembers(P(0.25f, 0, -1), V(0, 0, 2, 0), all, all);
  ExpectMembers(P(0, 0, -1), V(0, 0, 2, 0), all, all);
  // On the square's far edges: not counted.
  ExpectMembers(P(1, 0.25f, -1), V(0, 0, 2, 0), none, none);
  ExpectMembers(P(0.25f, 1, -1), V(0, 0, 2, 0), none, none);
  // Outside the figures.
  ExpectMembers(P(-0.1f, 0.5f, -1), V(0, 0, 2, 0), none, none);
  ExpectMembers(P(0.7f, 0.7f, -1), V(0, 0, 2, 0), all, none);
  // An oblique crossing.
  ExpectMembers(P(-0.5f, 0.1f, -1), V(1, 0.2f, 2, 0), all, all);
}

TEST(OverlapLinearFigures, ParallelAndDegenerate) {
  const Answers none = {false, false, false};
  ExpectMembers(P(-1, 0.5f, 0), V(1, 0, 0, 0), none, none);     // in the plane
  ExpectMembers(P(-1, 0.5f, 0.5f), V(3, 0, 0, 0), none, none);  // beside it
  ExpectMembers(P(0.2f, 0.2f, -1), V(0, 0, 0, 0), none, none);  // no direction
  const Rectangle flat = {V(1, 0, 0, 0), V(2, 0, 0, 0), P(0, 0, 0)};
  const Segment s = {P(0.2f, 0.0f, -1), V(0, 0, 2, 0)};
  EXPECT_FALSE(TestSegmentRectangle(&s, &flat));
  const Triangle thin = {P(0, 0, 0), V(1, 0, 0, 0), V(2, 0, 0, 0)};
  EXPECT_FALSE(TestSegmentTriangle(&s, &thin));
}

const Aabb kUnitBox = {P(0, 0, 0), P(1, 1, 1)};

Obb UnitObb() {
  Obb b;
  b.halfExtents = V(0.5f, 0.5f, 0.5f, 1);
  b.frame.Row(0) = V(1, 0, 0, 0);
  b.frame.Row(1) = V(0, 1, 0, 0);
  b.frame.Row(2) = V(0, 0, 1, 0);
  b.frame.Row(3) = P(0.5f, 0.5f, 0.5f);
  return b;
}

// The unit box and its oriented twin, turned by 90 degrees about z about
// (0.5, 0.5, 0.5): the same box, its axes permuted and one reversed.
Obb TurnedUnitObb() {
  Obb b = UnitObb();
  b.frame.Row(0) = V(0, 1, 0, 0);
  b.frame.Row(1) = V(-1, 0, 0, 0);
  return b;
}

struct SegmentCase {
  Vec4 origin;
  Vec4 direction;
  bool expected;
};

TEST(OverlapLinearBoxes, SegmentsTouchingTheUnitBox) {
  const SegmentCase cases[] = {
      {P(1, 0.5f, 0.5f), V(1, 0, 0, 0), true},  // starts on the face x = 1
      {P(2, 0.5f, 0.5f), V(1, 0, 0, 0), false},
      {P(0.5f, 1.5f, 0.5f), V(1, -1, 0, 0), true},  // touches the edge x = y = 1
      {P(0.5f, 1.5001f, 0.5f), V(1, -1, 0, 0), false},
      {P(2, 0, 0.5f), V(-1, 1, 0, 0), true},          // ends on that edge
      {P(0.5f, 0.5f, 0.5f), V(0, 0, 0, 0), true},     // a point inside
      {P(1, 1, 1), V(0, 0, 0, 0), true},              // a point on a corner
      {P(1.001f, 0.5f, 0.5f), V(0, 0, 0, 0), false},  // a point outside
      {P(-1, -1, -1), V(3, 3, 3, 0), true},           // through the diagonal
      {P(-1, 2, 0.5f), V(3, 0, 0, 0), false},         // above the box
  };
  const Obb obb = UnitObb();
  const Obb turned = TurnedUnitObb();
  for (const SegmentCase& c : cases) {
    const Segment s = {c.origin, c.direction};
    EXPECT_EQ(c.expected, TestSegmentAabb(&s, &kUnitBox)) << c.origin.x << "," << c.origin.y;
    EXPECT_EQ(c.expected, TestSegmentObb(&s, &obb)) << c.origin.x << "," << c.origin.y;
    EXPECT_EQ(c.expected, TestSegmentObb(&s, &turned)) << c.origin.x << "," << c.origin.y;
  }
}

TEST(OverlapLinearBoxes, LinesAndRays) {
  struct Case {
    Vec4 origin;
    Vec4 direction;
    bool line;
    bool ray;
  };
  const Case cases[] = {
      {P(2, 0.5f, 0.5f), V(0, 1, 0, 0), false, false},  // parallel to y beside the slab
      {P(2, 0.5f, 0.5f), V(1, 0, 0, 0), true, false},   // pointing away along x
      {P(2, 0.5f, 0.5f), V(-1, 0, 0, 0), true, true},   // pointing back
      {P(2, 0.5f, 0.5f), V(-1, 0.3f, 0.2f, 0), true, true},
      {P(2, 2, 0.5f), V(-1, -0.01f, 0, 0), false, false},  // passes above the box
      {P(0.5f, 0.5f, 0.5f), V(5, 1, 2, 0), true, true},    // from inside
      {P(1, 2, 0.5f), V(0, -1, 0, 0), true, true},         // along the face x = 1
      {P(-1, 0.5f, 0.5f), V(0, 0, 0, 0), false, false},    // no direction: a point outside
      {P(0.5f, 0.5f, 0.5f), V(0, 0, 0, 0), true, true},    // a point inside
      {P(1.2f, 1.3f, 0.5f), V(1, 1, 0, 0), true, false},   // the line meets the box behind the origin
      // Outside on x and y, back toward the box on x and toward it on y:
      // the ray enters the box, although the origin lies farther out along
      // the direction than the centre does.
      {P(1.2f, -0.5f, 0.5f), V(-0.5f, 1, 0, 0), true, true},
      {P(1.2f, -0.5f, 0.5f), V(-0.1f, 1, 0, 0), false, false},
  };
  const Obb obb = UnitObb();
  const Obb turned = TurnedUnitObb();
  for (const Case& c : cases) {
    const Line l = {c.origin, c.direction};
    const Ray r = {c.origin, c.direction};
    EXPECT_EQ(c.line, TestLineAabb(&l, &kUnitBox)) << c.origin.x << "," << c.origin.y;
    EXPECT_EQ(c.line, TestLineObb(&l, &obb)) << c.origin.x << "," << c.origin.y;
    EXPECT_EQ(c.line, TestLineObb(&l, &turned)) << c.origin.x << "," << c.origin.y;
    EXPECT_EQ(c.ray, TestRayObb(&r, &obb)) << c.origin.x << "," << c.origin.y;
    EXPECT_EQ(c.ray, TestRayObb(&r, &turned)) << c.origin.x << "," << c.origin.y;
  }
}

}  // namespace overlap_test_linear
