// Capsules and swept rectangles against rectangles and oriented boxes: the
// fixed cases, then random boxes against an independent double-precision
// distance to the box surface.

#include <gtest/gtest.h>

#include "Math/tests/MathTestSupport.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <random>

#include "Math/Overlap.h"
#include "Math/Primitives.h"

namespace {

Vec4 D(float x, float y, float z) { return {x, y, z, 0}; }

// The direction spans the whole axis and is not a unit vector: the far end lies at origin +
// direction, and a zero direction makes a sphere.
Capsule MakeCapsule(Vec4 origin, Vec4 direction, float radius) {
  Capsule c;
  c.origin = origin;
  c.direction = direction;
  c.radius = radius;
  return c;
}

SweptRectangle MakeSwept(Vec4 e0, Vec4 e1, Vec4 origin, float radius) {
  SweptRectangle s;
  s.edge0 = e0;
  s.edge1 = e1;
  s.origin = origin;
  s.radius = radius;
  return s;
}

// The cube from -1 to 1, so the distance from an axis-aligned feature to a face can be read
// straight off its coordinates.
Obb UnitBox() {
  Obb box;
  box.halfExtents = V(1, 1, 1, 1);
  box.frame.Row(0) = D(1, 0, 0);
  box.frame.Row(1) = D(0, 1, 0);
  box.frame.Row(2) = D(0, 0, 1);
  box.frame.Row(3) = P(0, 0, 0);
  return box;
}

// Contact means distance < radius, never equality. The nextafter case takes the smallest float
// above 2 to show that the limit lies exactly there, and radius 0 never touches, even where the
// axis crosses the square.
TEST(OverlapRectangleCapsule, StrictRadiusContact) {
  const Rectangle square = {D(1, 0, 0), D(0, 1, 0), P(0, 0, 0)};
  const struct {
    Capsule c;
    bool touches;
  } cases[] = {
      {MakeCapsule(P(0.5f, 0.5f, 2), D(0, 0, 1), 2.0f), false},  // distance equals the radius
      {MakeCapsule(P(0.5f, 0.5f, 2), D(0, 0, 1), std::nextafter(2.0f, 3.0f)), true},
      {MakeCapsule(P(3, 0.5f, 1), D(-4, 0, 0), 1.5f), true},  // passes over the square at height 1
      {MakeCapsule(P(3, 0.5f, 1), D(-4, 0, 0), 1.0f), false},
      {MakeCapsule(P(0.5f, 0.5f, -1), D(0, 0, 2), 0.0f), false},  // crosses, but radius 0
  };
  for (const auto& c : cases) {
    // Both entry points must give the same answer for the same input.
    EXPECT_EQ(c.touches, OverlapRectangleCapsule(&square, &c.c)) << c.c.origin.x << " r " << c.c.radius;
    EXPECT_EQ(c.touches, TestRectangleCapsule(&square, &c.c));
  }
}

// The box counts as a hollow surface, not a solid. An axis from x = -0.2 to 0.2 stays 0.8 from the
// nearest face, so radius 0.5 is no contact although the capsule lies inside the box. A false
// result therefore does not mean that the shapes are apart. Near the edge at (1, 1), an axis at
// 1.3 is 0.424 away and touches with radius 0.5, while one at 1.4 is 0.566 away and misses.
TEST(OverlapObbCapsule, SurfaceContactOnTheUnitBox) {
  const Obb box = UnitBox();
  const struct {
    const char* what;
    Capsule c;
    bool touches;
  } cases[] = {
      {"crosses a face", MakeCapsule(P(0.2f, 0.1f, 3), D(0, 0, -3), 0.1f), true},
      {"inside, clear of every face", MakeCapsule(P(-0.2f, 0, 0), D(0.4f, 0, 0), 0.5f), false},
      {"inside, within r of a face", MakeCapsule(P(0, 0, 0.5f), D(0, 0, 0.2f), 0.4f), true},
      {"ends exactly r from a face", MakeCapsule(P(0, 0, 3), D(0, 0, -1), 1.0f), false},
      {"ends just inside r", MakeCapsule(P(0, 0, 3), D(0, 0, -1), std::nextafter(1.0f, 2.0f)), true},
      {"radius 0 through a face", MakeCapsule(P(0, 0, 3), D(0, 0, -6), 0.0f), false},
      {"separated along an axis", MakeCapsule(P(5, -1, 0), D(0, 2, 0), 0.5f), false},
      {"sphere near a face", MakeCapsule(P(1.5f, 0, 0), D(0, 0, 0), 0.6f), true},
      {"sphere beyond r", MakeCapsule(P(1.5f, 0, 0), D(0, 0, 0), 0.4f), false},
      {"sphere inside", MakeCapsule(P(0, 0, 0), D(0, 0, 0), 0.5f), false},
      {"passes an edge", MakeCapsule(P(1.3f, 1.3f, -3), D(0, 0, 6), 0.5f), true},
      {"misses an edge", MakeCapsule(P(1.4f, 1.4f, -3), D(0, 0, 6), 0.5f), false},
  };
  for (const auto& c : cases) EXPECT_EQ(c.touches, OverlapObbCapsule(&box, &c.c)) << c.what;
}

// Same hollow-surface and strict-radius rules as for capsules. In the first case the rectangle's
// own edges stay 2 away from the faces, so testing those alone would miss the contact: the box's
// upright edges must be tested against the rectangle as well.
TEST(OverlapObbSweptRectangle, SurfaceContactOnTheUnitBox) {
  const Obb box = UnitBox();
  const struct {
    const char* what;
    SweptRectangle s;
    bool touches;
  } cases[] = {
      // The rectangle cuts through the box; only box edges come near it.
      {"cuts through", MakeSwept(D(6, 0, 0), D(0, 6, 0), P(-3, -3, 0), 0.1f), true},
      {"cuts through, radius 0", MakeSwept(D(6, 0, 0), D(0, 6, 0), P(-3, -3, 0), 0.0f), false},
      {"near a face", MakeSwept(D(1, 0, 0), D(0, 1, 0), P(-0.5f, -0.5f, 1.5f), 0.6f), true},
      {"exactly r from a face", MakeSwept(D(1, 0, 0), D(0, 1, 0), P(-0.5f, -0.5f, 1.5f), 0.5f), false},
      {"wholly inside", MakeSwept(D(0.5f, 0, 0), D(0, 0.5f, 0), P(-0.25f, -0.25f, 0), 0.2f), false},
      {"an edge crosses a face", MakeSwept(D(3, 0, 0), D(0, 0.5f, 0), P(0, -0.25f, 0), 0.01f), true},
      {"far away", MakeSwept(D(1, 0, 0), D(0, 1, 0), P(5, 5, 5), 1.0f), false},
  };
  for (const auto& c : cases) EXPECT_EQ(c.touches, OverlapObbSweptRectangle(&box, &c.s)) << c.what;
}

// Independent reference in double precision.
struct R3 {
  double x, y, z;
};
R3 operator+(R3 a, R3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
R3 operator-(R3 a, R3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
R3 operator*(double k, R3 a) { return {k * a.x, k * a.y, k * a.z}; }
double Dot(R3 a, R3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
R3 ToR3(const Vec4& v) { return {v.x, v.y, v.z}; }

struct Seg {
  R3 a, b;
};

// A parallelogram o + s e0 + t e1, 0 <= s, t <= 1.
struct Quad {
  R3 o, e0, e1;
};

// Squared distance from p to the nearest point of the segment. For the segment (0, 0, 0) to (2, 0,
// 0) and p = (5, 1, 0), u = 10 / 4 is clamped to 1, the nearest point is (2, 0, 0) and the result
// is 9 + 1 = 10.
double PointSegmentSq(R3 p, Seg s) {
  const R3 d = s.b - s.a;
  const double dd = Dot(d, d);
  // A segment of zero length, as a sphere's axis is, would divide 0 by 0 here; u = 0 picks its
  // single point.
  const double u = dd > 0 ? std::clamp(Dot(p - s.a, d) / dd, 0.0, 1.0) : 0.0;
  const R3 q = s.a + u * d - p;
  return Dot(q, q);
}

double PointQuadSq(R3 p, const Quad& q) {
  // Inside the parallelogram's projection: the distance to its plane.
  const double a = Dot(q.e0, q.e0), b = Dot(q.e0, q.e1), c = Dot(q.e1, q.e1);
  // Solves for the s and t of the foot of the perpendicular from p. With o at the origin, e0 = (2,
  // 0, 0), e1 = (0, 2, 0) and p = (1, 1, 3), r0 = r1 = 2 and det = 16, so s = t = 0.5 and the
  // squared distance is 9.
  const R3 w = p - q.o;
  const double r0 = Dot(w, q.e0), r1 = Dot(w, q.e1);
  const double det = a * c - b * b;
  // det is 0 when the edges are parallel or one is zero. The shape is then no wider than a line,
  // and the four border segments below cover it.
  if (det > 0) {
    const double s = (r0 * c - r1 * b) / det, t = (r1 * a - r0 * b) / det;
    if (s >= 0 && s <= 1 && t >= 0 && t <= 1) {
      const R3 f = q.o + s * q.e0 + t * q.e1 - p;
      return Dot(f, f);
    }
  }
  // With the foot outside the parallelogram, the nearest point lies on its border.
  const R3 c00 = q.o, c10 = q.o + q.e0, c01 = q.o + q.e1, c11 = q.o + q.e0 + q.e1;
  return std::min({PointSegmentSq(p, {c00, c10}), PointSegmentSq(p, {c10, c11}), PointSegmentSq(p, {c11, c01}),
                   PointSegmentSq(p, {c01, c00})});
}

// The distance from a point to a convex set is convex along a line, so a
// ternary search over the segment finds its least value.
double SegmentQuad(Seg s, const Quad& q) {
  auto f = [&](double u) { return std::sqrt(PointQuadSq(s.a + u * (s.b - s.a), q)); };
  double lo = 0, hi = 1;
  // Each step keeps two thirds of the bracket, so 60 steps shrink it to about 3e-11 of the
  // segment. On a tie the lower third goes, which is sound because a convex function with equal
  // values at m1 and m2 has a minimum between them.
  for (int i = 0; i < 60; ++i) {
    const double m1 = lo + (hi - lo) / 3, m2 = hi - (hi - lo) / 3;
    if (f(m1) < f(m2))
      hi = m2;
    else
      lo = m1;
  }
  return std::min({f(0), f(1), f(0.5 * (lo + hi))});
}

std::array<Seg, 4> Edges(const Quad& q) {
  const R3 c00 = q.o, c10 = q.o + q.e0, c01 = q.o + q.e1, c11 = q.o + q.e0 + q.e1;
  return {Seg{c00, c10}, Seg{c10, c11}, Seg{c11, c01}, Seg{c01, c00}};
}

// When two flat convex pieces are nearest or cross, at least one of the closest points can be
// taken on an edge of one piece. Trying the four edges of each against the other piece is
// therefore enough.
double QuadQuad(const Quad& a, const Quad& b) {
  double best = 1e300;
  for (const Seg& e : Edges(a)) best = std::min(best, SegmentQuad(e, b));
  for (const Seg& e : Edges(b)) best = std::min(best, SegmentQuad(e, a));
  return best;
}

// The six faces of the box, built in double from its stored floats.
std::array<Quad, 6> Faces(const Obb& box) {
  const R3 c = ToR3(box.frame.Row(3));
  R3 axis[3];
  // Scaled by its half extent, an axis leads from the centre to the middle of a face.
  for (int i = 0; i < 3; ++i) axis[i] = box.halfExtents.Lane(i) * ToR3(box.frame.Row(i));
  std::array<Quad, 6> faces;
  for (int i = 0; i < 3; ++i) {
    const R3 u = axis[(i + 1) % 3], v = axis[(i + 2) % 3];
    for (int side = 0; side < 2; ++side) {
      const R3 mid = side ? c + axis[i] : c - axis[i];
      // The quad starts at a face corner and spans the full width. For the unit box with i = 0 and
      // side = 1, the corner is (1, -1, -1) and the edges are (0, 2, 0) and (0, 0, 2).
      faces[2 * i + side] = {mid - u - v, 2.0 * u, 2.0 * v};
    }
  }
  return faces;
}

// A box with a random orientation (from a unit quaternion), extents and
// centre.
Obb RandomBox(std::mt19937& rng) {
  Vec4 rows[3];
  RandomRotationRows(rng, rows);
  std::uniform_real_distribution<float> extent(0.2f, 2.0f), centre(-2.0f, 2.0f);
  Obb box;
  box.halfExtents = V(extent(rng), extent(rng), extent(rng), 1);
  for (int r = 0; r < 3; ++r) box.frame.Row(r) = rows[r];
  box.frame.Row(3) = P(centre(rng), centre(rng), centre(rng));
  return box;
}

// Trials whose distance is this close to the radius are skipped, since single-precision rounding
// may tip them either way. With radius 0.5, a distance of 0.5004 is skipped and 0.502 is judged.
constexpr double kMargin = 1e-3;

TEST(OverlapObbCapsule, AgreesWithTheDistanceToTheBoxSurface) {
  std::mt19937 rng(3101);
  std::uniform_real_distribution<float> place(-4.0f, 4.0f), span(-3.0f, 3.0f), radius(0.0f, 1.5f);
  int contacts = 0, misses = 0, insideMisses = 0;
  for (int trial = 0; trial < 3000; ++trial) {
    const Obb box = RandomBox(rng);
    Capsule c = MakeCapsule(P(place(rng), place(rng), place(rng)), D(span(rng), span(rng), span(rng)), radius(rng));
    if (trial % 10 == 0) c.direction = D(0, 0, 0);  // spheres
    if (trial % 10 == 1) {
      // Short capsules around the centre, often wholly inside.
      c.origin = box.frame.Row(3);
      c.direction = D(span(rng) * 0.2f, span(rng) * 0.2f, span(rng) * 0.2f);
      c.radius *= 0.3f;
    }
    const Seg axis = {ToR3(c.origin), ToR3(c.origin) + ToR3(c.direction)};
    double distance = 1e300;
    // The least distance over the faces measures to the surface, so it stays positive for an axis
    // wholly inside, matching the hollow box under test.
    for (const Quad& face : Faces(box)) distance = std::min(distance, SegmentQuad(axis, face));
    if (std::fabs(distance - c.radius) < kMargin) continue;
    const bool expected = distance < c.radius;
    ASSERT_EQ(expected, OverlapObbCapsule(&box, &c)) << "trial " << trial << " distance " << distance;
    if (expected)
      ++contacts;
    else {
      ++misses;
      // Testing one end is enough: in a miss the axis does not cross the surface, so an origin
      // inside means the whole axis is inside.
      insideMisses += box.ObbContainsPoint(&c.origin) ? 1 : 0;
    }
  }
  // These floors keep the random mix honest: a function that returned one constant would fail, and
  // so would a generator that stopped producing capsules inside the box.
  EXPECT_GT(contacts, 500);
  EXPECT_GT(misses, 500);
  EXPECT_GT(insideMisses, 50);
}

TEST(OverlapObbSweptRectangle, AgreesWithTheDistanceToTheBoxSurface) {
  std::mt19937 rng(3102);
  std::uniform_real_distribution<float> place(-4.0f, 4.0f), span(-3.0f, 3.0f), radius(0.0f, 1.0f);
  int contacts = 0, misses = 0;
  for (int trial = 0; trial < 1500; ++trial) {
    const Obb box = RandomBox(rng);
    // Perpendicular edges: edge1 from the cross product with a random
    // vector, scaled to a random length.
    const Vec4 e0 = D(span(rng), span(rng), span(rng));
    const R3 a = ToR3(e0), b = {span(rng), span(rng), span(rng)};
    R3 perp = {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    const double plen = std::sqrt(Dot(perp, perp));
    // Nearly parallel or tiny vectors give a cross product too short to be scaled reliably, so the
    // trial is dropped before the division.
    if (plen < 1e-3) continue;
    perp = (std::fabs(span(rng)) / plen) * perp;
    const Vec4 e1 = D(float(perp.x), float(perp.y), float(perp.z));
    SweptRectangle s = MakeSwept(e0, e1, P(place(rng), place(rng), place(rng)), radius(rng));
    if (trial % 8 == 0) {
      // Small rectangles around the centre, often wholly inside.
      s.edge0 = D(e0.x * 0.1f, e0.y * 0.1f, e0.z * 0.1f);
      s.edge1 = D(e1.x * 0.1f, e1.y * 0.1f, e1.z * 0.1f);
      s.origin = box.frame.Row(3);
      s.radius *= 0.2f;
    }
    const Quad rect = {ToR3(s.origin), ToR3(s.edge0), ToR3(s.edge1)};
    double distance = 1e300;
    // The radius is left out of the quad: the distance is taken from the bare rectangle and
    // compared with the radius afterwards.
    for (const Quad& face : Faces(box)) distance = std::min(distance, QuadQuad(rect, face));
    if (std::fabs(distance - s.radius) < kMargin) continue;
    const bool expected = distance < s.radius;
    ASSERT_EQ(expected, OverlapObbSweptRectangle(&box, &s)) << "trial " << trial << " distance " << distance;
    (expected ? contacts : misses)++;
  }
  EXPECT_GT(contacts, 200);
  EXPECT_GT(misses, 200);
}

}  // namespace
