// Segments, rays and lines piercing rectangles and triangles, and the cut of a
// rectangle and a triangle.

#include <gtest/gtest.h>

#include "Math/tests/MathTestSupport.h"

#include <cmath>

#include "Math/Intersect.h"
#include "Math/Primitives.h"

namespace intersect_polygon_test {

constexpr float kUntouched = -777.0f;

enum Member { kSegRect, kRayRect, kLineRect, kSegTri, kRayTri, kLineTri };

const char* const kMemberNames[] = {"segment-rectangle", "ray-rectangle", "line-rectangle",
                                    "segment-triangle",  "ray-triangle",  "line-triangle"};

struct Pierce {
  bool hit;
  float t, u, v;
};

// Runs one member; the figure is given as origin and two edges.
Pierce Solve(Member m, Vec4 origin, Vec4 direction, Vec4 q, Vec4 e0, Vec4 e1) {
  Pierce p{false, kUntouched, kUntouched, kUntouched};
  const Segment segment{origin, direction};
  const Ray ray{origin, direction};
  const Line line{origin, direction};
  const Rectangle rect{e0, e1, q};
  const Triangle tri{q, e0, e1};
  switch (m) {
    case kSegRect:
      p.hit = IntersectSegmentRectangle(&segment, &rect, &p.t, &p.u, &p.v);
      break;
    case kRayRect:
      p.hit = IntersectRayRectangle(&ray, &rect, &p.t, &p.u, &p.v);
      break;
    case kLineRect:
      p.hit = IntersectLineRectangle(&line, &rect, &p.t, &p.u, &p.v);
      break;
    case kSegTri:
      p.hit = IntersectSegmentTriangle(&segment, &tri, &p.t, &p.u, &p.v);
      break;
    case kRayTri:
      p.hit = IntersectRayTriangle(&ray, &tri, &p.t, &p.u, &p.v);
      break;
    case kLineTri:
      p.hit = IntersectLineTriangle(&line, &tri, &p.t, &p.u, &p.v);
      break;
  }
  return p;
}

void ExpectHit(const Pierce& p, float t, float u, float v) {
  EXPECT_TRUE(p.hit);
  EXPECT_EQ(t, p.t);
  EXPECT_EQ(u, p.u);
  EXPECT_EQ(v, p.v);
}

void ExpectMiss(const Pierce& p) {
  EXPECT_FALSE(p.hit);
  EXPECT_EQ(kUntouched, p.t);
  EXPECT_EQ(kUntouched, p.u);
  EXPECT_EQ(kUntouched, p.v);
}

const Vec4 kO = P(0, 0, 0);
const Vec4 kX = V(1, 0, 0, 0);
const Vec4 kY = V(0, 1, 0, 0);

TEST(IntersectPolygon, WorkedExamples) {
  // det = 4: the unit right triangle pierced at (0.25, 0.25).
  for (Member m : {kSegTri, kRayTri, kLineTri}) {
    SCOPED_TRACE(kMemberNames[m]);
    ExpectHit(Solve(m, P(0.25f, 0.25f, -1), V(0, 0, 2, 0), kO, kX, kY), 0.5f, 0.25f, 0.25f);
  }
  // det = 64: the 2 x 2 square pierced at (1, 0.5).
  for (Member m : {kSegRect, kRayRect, kLineRect}) {
    SCOPED_TRACE(kMemberNames[m]);
    ExpectHit(Solve(m, P(1, 0.5f, 1), V(0, 0, -2, 0), kO, V(2, 0, 0, 0), V(0, 2, 0, 0)), 0.5f, 0.5f, 0.25f);
  }
}

TEST(IntersectPolygon, ClosedBoundsAndRanges) {
  const Vec4 e0 = V(2, 0, 0, 0), e1 = V(0, 2, 0, 0);
  // The segment's far end on the figure (t = 1).
  ExpectHit(Solve(kSegTri, P(0.5f, 0.5f, -1), V(0, 0, 1, 0), kO, e0, e1), 1.0f, 0.25f, 0.25f);
  ExpectHit(Solve(kSegRect, P(0.5f, 0.5f, -1), V(0, 0, 1, 0), kO, e0, e1), 1.0f, 0.25f, 0.25f);
  // Its origin on the figure (t = 0).
  ExpectHit(Solve(kSegTri, P(0.5f, 0.5f, 0), V(0, 0, 1, 0), kO, e0, e1), 0.0f, 0.25f, 0.25f);
  // The triangle's long edge (u + v = 1) and a rectangle's edges (u or v at
  // 0 or 1).
  ExpectHit(Solve(kSegTri, P(1, 1, -1), V(0, 0, 2, 0), kO, e0, e1), 0.5f, 0.5f, 0.5f);
  ExpectHit(Solve(kSegRect, P(2, 2, -1), V(0, 0, 2, 0), kO, e0, e1), 0.5f, 1.0f, 1.0f);
  ExpectHit(Solve(kSegRect, P(0, 1, -1), V(0, 0, 2, 0), kO, e0, e1), 0.5f, 0.0f, 0.5f);
  // Just beyond them.
  ExpectMiss(Solve(kSegTri, P(1.001f, 1, -1), V(0, 0, 2, 0), kO, e0, e1));
  ExpectMiss(Solve(kSegRect, P(2.001f, 1, -1), V(0, 0, 2, 0), kO, e0, e1));
  ExpectMiss(Solve(kSegRect, P(1, -0.001f, -1), V(0, 0, 2, 0), kO, e0, e1));

  // The figure behind the origin (t = -1): only the lines accept it.
  for (Member m : {kSegRect, kRayRect, kLineRect, kSegTri, kRayTri, kLineTri}) {
    SCOPED_TRACE(kMemberNames[m]);
    const Pierce p = Solve(m, P(0.25f, 0.25f, 1), V(0, 0, 1, 0), kO, kX, kY);
    if (m == kLineRect || m == kLineTri)
      ExpectHit(p, -1.0f, 0.25f, 0.25f);
    else
      ExpectMiss(p);
  }
  // Beyond the segment's far end: only the segments refuse it.
  for (Member m : {kSegRect, kRayRect, kSegTri, kRayTri}) {
    SCOPED_TRACE(kMemberNames[m]);
    const Pierce p = Solve(m, P(0.25f, 0.25f, -4), V(0, 0, 2, 0), kO, kX, kY);
    if (m == kSegRect || m == kSegTri)
      ExpectMiss(p);
    else
      ExpectHit(p, 2.0f, 0.25f, 0.25f);
  }
  // Approaching from either side gives the same parameters (the triangle
  // members fold in the determinant's sign).
  ExpectHit(Solve(kSegTri, P(0.25f, 0.25f, 1), V(0, 0, -2, 0), kO, kX, kY), 0.5f, 0.25f, 0.25f);
  ExpectHit(Solve(kSegTri, P(0.25f, 0.25f, 1), V(0, 0, -2, 0), kO, kY, kX), 0.5f, 0.25f, 0.25f);
}

TEST(IntersectPolygon, ParallelComponentsMissEvenInThePlane) {
  for (Member m : {kSegRect, kRayRect, kLineRect, kSegTri, kRayTri, kLineTri}) {
    SCOPED_TRACE(kMemberNames[m]);
    ExpectMiss(Solve(m, P(-1, 0.25f, 0), V(2, 0, 0, 0), kO, kX, kY));      // in the plane
    ExpectMiss(Solve(m, P(-1, 0.25f, 1), V(2, 0, 0, 0), kO, kX, kY));      // beside it
    ExpectMiss(Solve(m, P(0.25f, 0.25f, -1), V(0, 0, 0, 0), kO, kX, kY));  // no direction
  }
}

// 2^(k - 21) for the largest power of two 2^k not above f (f normal).
double ToleranceOf(double f) {
  int e = 0;
  std::frexp(f, &e);  // f = m 2^e, m in [0.5, 1)
  return std::ldexp(1.0, e - 1 - 21);
}

TEST(IntersectPolygon, ToleranceFollowsTheSizesAndItsBoundaryDependsOnTheMember) {
  // Direction (1.5, 0, 2^-10) against edges (a, 0, 0) and (0, b, 0): for
  // powers of two a and b, det = 2^-20 a^2 b^2 exactly, and so is the
  // tolerance 2^(k - 21) of F = a^2 A b^2 with A = 2.25 + 2^-20. A
  // determinant equal to the tolerance is usable only for the ray-triangle,
  // line-rectangle and line-triangle members.
  const float scales[][2] = {{1, 1}, {4, 0.5f}, {0.125f, 8}, {16, 16}, {0x1p-20f, 0x1p-10f}};
  for (const auto& s : scales) {
    const float a = s[0], b = s[1];
    SCOPED_TRACE(testing::Message() << "edges " << a << " x " << b);
    const double bigA = 2.25 + std::ldexp(1.0, -20);
    const double f = static_cast<double>(a) * a * bigA * b * b;
    const double det = std::ldexp(1.0, -20) * a * a * b * b;
    ASSERT_EQ(det, ToleranceOf(f));
    const Vec4 e0 = V(a, 0, 0, 0), e1 = V(0, b, 0, 0);
    // Crosses z = 0 at t = 0.5, at (0.25 a, 0.25 b).
    const Vec4 origin = P(0.25f * a - 0.75f, 0.25f * b, -0x1p-11f);
    const Vec4 direction = V(1.5f, 0, 0x1p-10f, 0);
    for (Member m : {kSegRect, kRayRect, kLineRect, kSegTri, kRayTri, kLineTri}) {
      SCOPED_TRACE(kMemberNames[m]);
      const bool usable = m == kRayTri || m == kLineRect || m == kLineTri;
      const Pierce p = Solve(m, origin, direction, kO, e0, e1);
      EXPECT_EQ(usable, p.hit);
      if (usable) {
        EXPECT_FLOAT_EQ(0.5f, p.t);
        EXPECT_FLOAT_EQ(0.25f, p.u);
        EXPECT_FLOAT_EQ(0.25f, p.v);
      }
      // Twice as steep: usable for all.
      const Pierce steeper = Solve(m, V(origin.x, origin.y, -0x1p-10f, 1), V(1.5f, 0, 0x1p-9f, 0), kO, e0, e1);
      EXPECT_TRUE(steeper.hit);
    }
  }
  // A product of the diagonal terms below the smallest normal float: the
  // tolerance is 2^-147. Edges of 2^-32: det = 2^-148 is not usable, 2^-146
  // is.
  const Vec4 tiny0 = V(0x1p-32f, 0, 0, 0), tiny1 = V(0, 0x1p-32f, 0, 0);
  const Vec4 origin = P(0x1p-34f - 0.75f, 0x1p-34f, -0x1p-11f);
  EXPECT_FALSE(Solve(kLineTri, origin, V(1.5f, 0, 0x1p-10f, 0), kO, tiny0, tiny1).hit);
  const Vec4 steeperOrigin = P(origin.x, origin.y, -0x1p-10f);
  EXPECT_TRUE(Solve(kLineTri, steeperOrigin, V(1.5f, 0, 0x1p-9f, 0), kO, tiny0, tiny1).hit);
}

struct CutOut {
  bool hit;
  Vec4 first, second;
};

CutOut Cut(const Rectangle& r, const Triangle& t) {
  CutOut o{false, V(kUntouched, kUntouched, kUntouched, kUntouched), V(kUntouched, kUntouched, kUntouched, kUntouched)};
  o.hit = IntersectRectangleTriangle(&r, &t, &o.first, &o.second);
  return o;
}

void ExpectPoint(const Vec4& got, float x, float y, float z, float w) {
  EXPECT_EQ(x, got.x);
  EXPECT_EQ(y, got.y);
  EXPECT_EQ(z, got.z);
  EXPECT_EQ(w, got.w);
}

TEST(IntersectRectangleTriangle, FirstTwoEdgeHitsInOrder) {
  const Rectangle square{V(2, 0, 0, 0), V(0, 2, 0, 0), P(0, 0, 0)};
  // Segments 1 and 3 are parallel to the triangle, segment 2 misses it,
  // segment 4 hits at (2, 1, 0) and the triangle's first edge hits the
  // square at (1, 1, 0).
  const Triangle wall{P(1, 1, -1), V(0, 0, 2, 0), V(4, 0, 0, 0)};
  const CutOut o = Cut(square, wall);
  EXPECT_TRUE(o.hit);
  ExpectPoint(o.first, 2, 1, 0, 1);
  ExpectPoint(o.second, 1, 1, 0, 1);

  // A vertex touching the inside of the square, the rest of the triangle
  // above it: found twice, by the two triangle edges that start there.
  const Triangle tip{P(1, 1, 0), V(0.5f, 0, 1, 0), V(0, 0.5f, 1, 0)};
  const CutOut twice = Cut(square, tip);
  EXPECT_TRUE(twice.hit);
  ExpectPoint(twice.first, 1, 1, 0, 1);
  ExpectPoint(twice.second, 1, 1, 0, 1);

  // Coplanar figures: every edge is parallel to the other figure's plane.
  const Triangle flat{P(0.5f, 0.5f, 0), V(1, 0, 0, 0), V(0, 1, 0, 0)};
  const CutOut coplanar = Cut(square, flat);
  EXPECT_FALSE(coplanar.hit);
  EXPECT_EQ(kUntouched, coplanar.first.x);
  EXPECT_EQ(kUntouched, coplanar.second.x);

  // A single hit is still written to the first point. The triangle's plane
  // x + d (y - 1) + z = 2 (d = 2^-12) cuts the square from (2 - d/2, 1.5, 0),
  // where its second edge pierces the square, to (2, 1, 0) on the square's
  // edge x = 2, which runs within the tolerance of parallel to that plane and
  // is not found; no other edge hits.
  const float d = 0x1p-12f;
  const Triangle poke{P(1, 1, 1), V(2 + d, -1, -2, 0), V(2 - d, 1, -2, 0)};
  const CutOut once = Cut(square, poke);
  EXPECT_FALSE(once.hit);
  EXPECT_FLOAT_EQ(2 - d / 2, once.first.x);
  EXPECT_FLOAT_EQ(1.5f, once.first.y);
  EXPECT_NEAR(0.0f, once.first.z, 1e-6f);
  EXPECT_EQ(1.0f, once.first.w);
  EXPECT_EQ(kUntouched, once.second.x);

  // Apart: nothing written.
  const Triangle away{P(5, 5, -1), V(0, 0, 2, 0), V(1, 0, 0, 0)};
  const CutOut apart = Cut(square, away);
  EXPECT_FALSE(apart.hit);
  EXPECT_EQ(kUntouched, apart.first.x);
}

}  // namespace intersect_polygon_test
