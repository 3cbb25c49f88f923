// Triangle against triangle: the yes-or-no test and the crossing segment.

#include <gtest/gtest.h>

#include <cstring>

#include "Math/Intersect.h"
#include "Math/Overlap.h"
#include "Math/Primitives.h"
#include "Math/tests/MathTestSupport.h"

namespace overlap_triangle_test {

// One band is the largest height above kA that the table still treats as lying in its plane: a
// triangle lifted by 2^-23 overlaps as coplanar, one lifted by twice that does not.
const float kBand = 0x1p-23f;

// Swapping the edges swaps the second and third corners: the same points, but edge0 x edge1
// changes sign.
Triangle Flipped(const Triangle& t) { return Triangle{t.origin, t.edge1, t.edge0}; }

// Every w lane of the record set to w.
Triangle WithW(Triangle t, float w) {
  // The lanes get different values: w = 7 gives 7, -7 and 14, while a NaN reaches all three. t is
  // a copy, so the caller's triangle is unchanged.
  t.origin.w = w;
  t.edge0.w = -w;
  t.edge1.w = 2 * w;
  return t;
}

const Triangle kA = TriangleThrough(P(0, 0, 0), P(4, 0, 0), P(0, 4, 0));
const Triangle kBig = TriangleThrough(P(0, 0, 0), P(10, 0, 0), P(0, 10, 0));
// The edges (4, 0, 0) and (8, 0, 0) are parallel, so their cross product is zero and the triangle
// has no plane of its own.
const Triangle kDegenerate = TriangleThrough(P(0, 0, 0), P(4, 0, 0), P(8, 0, 0));

struct PairCase {
  const char* name;
  Triangle a;
  Triangle b;
  bool expected;
};

// Touching counts differently in and out of the plane. A corner resting on kA from outside its
// plane is an overlap, but coplanar triangles that share just an edge or a corner are not. Each
// degenerate row expects false, even the one lying inside kA.
const PairCase kPairs[] = {
    {"pierces", kA, TriangleThrough(P(1, 1, -1), P(1, 1, 1), P(2, 1, -1)), true},
    {"vertex on the interior", kA, TriangleThrough(P(1, 1, 0), P(1, 1, 1), P(2, 1, 1)), true},
    {"vertex on an edge", kA, TriangleThrough(P(1, 0, 0), P(1, 0, 1), P(2, 0, 1)), true},
    {"crosses the plane outside", kA, TriangleThrough(P(1, -1, -1), P(1, -1, 1), P(2, -1, 1)), false},
    {"two bands above", kA, TriangleThrough(P(1, 1, 2 * kBand), P(2, 1, 2 * kBand), P(1, 2, 2 * kBand)), false},
    {"one band above: coplanar", kA, TriangleThrough(P(1, 1, kBand), P(2, 1, kBand), P(1, 2, kBand)), true},
    {"identical", kA, kA, true},
    {"inside, coplanar", kBig, TriangleThrough(P(1, 1, 0), P(2, 1, 0), P(1, 2, 0)), true},
    {"star", TriangleThrough(P(0, 0, 0), P(1, 0, 0), P(0, 1, 0)),
     TriangleThrough(P(0.6f, 0.6f, 0), P(-0.2f, 0.6f, 0), P(0.6f, -0.2f, 0)), true},
    {"shared edge", kA, TriangleThrough(P(4, 0, 0), P(0, 4, 0), P(4, 4, 0)), false},
    {"shared vertex", kA, TriangleThrough(P(4, 0, 0), P(6, 0, 0), P(6, 2, 0)), false},
    {"coplanar apart", TriangleThrough(P(0, 0, 0), P(1, 0, 0), P(0, 1, 0)),
     TriangleThrough(P(5, 5, 0), P(6, 5, 0), P(5, 6, 0)), false},
    {"degenerate first", kDegenerate, TriangleThrough(P(1, -1, -1), P(1, 1, 1), P(2, 1, -1)), false},
    {"degenerate second", TriangleThrough(P(1, -1, -1), P(1, 1, 1), P(2, 1, -1)), kDegenerate, false},
    {"degenerate in the plane", kA, TriangleThrough(P(1, 1, 0), P(2, 1, 0), P(3, 1, 0)), false},
    {"all below", kA, TriangleThrough(P(1, 1, -1), P(2, 1, -1), P(1, 2, -3)), false},
    {"B's plane misses A", TriangleThrough(P(0, 0, 5), P(4, 0, 5), P(0, 4, 6)),
     TriangleThrough(P(-10, -10, 0), P(10, -10, 0), P(0, 10, 0)), false},
};

TEST(OverlapTriangleTriangle, TableInEitherOrderWindingAndWLanes) {
  for (const PairCase& c : kPairs) {
    // Bit 0 of flip reverses A and bit 1 reverses B, so 0 to 3 cover the four winding pairs.
    for (int flip = 0; flip < 4; ++flip) {
      const Triangle a = (flip & 1) ? Flipped(c.a) : c.a;
      const Triangle b = (flip & 2) ? Flipped(c.b) : c.b;
      EXPECT_EQ(OverlapTriangleTriangle(&a, &b), c.expected) << c.name << " windings " << flip;
      EXPECT_EQ(OverlapTriangleTriangle(&b, &a), c.expected) << c.name << " swapped, windings " << flip;
      const Triangle aw = WithW(a, 7);
      // NaN fails ordered comparisons, so a w lane that leaked into the arithmetic would tend to
      // upset the answer.
      const Triangle bw = WithW(b, kNaN);
      EXPECT_EQ(OverlapTriangleTriangle(&aw, &bw), c.expected) << c.name << " w lanes, windings " << flip;
    }
  }
}

// ---- The crossing segment -----------------------------------------------------

void ExpectPoint(const Vec4& actual, Vec4 expected, const char* what) {
  EXPECT_NEAR(actual.x, expected.x, 1e-5f) << what;
  EXPECT_NEAR(actual.y, expected.y, 1e-5f) << what;
  EXPECT_NEAR(actual.z, expected.z, 1e-5f) << what;
  // w counts as a fourth coordinate here, because the segment's ends carry a w interpolated along
  // the edges.
  EXPECT_NEAR(actual.w, expected.w, 1e-5f) << what;
}

const Vec4 kUntouched = V(-7, -7, -7, -7);

// The outputs start as markers that no successful crossing is expected to return. 0xCD is neither
// 0 (crossing) nor 1 (coplanar), so a call that leaves the flag alone can be told from one that
// sets it.
struct Crossing {
  bool result;
  Vec4 first = kUntouched;
  Vec4 second = kUntouched;
  tl_uint8 flag = 0xCD;
};

Crossing Intersect(const Triangle& a, const Triangle& b) {
  Crossing c;
  c.result = IntersectTriangleTriangle(&a, &b, &c.first, &c.second, &c.flag);
  return c;
}

struct SegmentCase {
  const char* name;
  Triangle a;
  Triangle b;
  Vec4 first;
  Vec4 second;
};

TEST(IntersectTriangleTriangle, EndPointsInTheTablesOrder) {
  const Triangle pierce = TriangleThrough(P(1, 1, -1, 0), P(1, 1, 1, 0), P(2, 1, -1, 0));
  const Triangle a0 = TriangleThrough(P(0, 0, 0, 0), P(4, 0, 0, 0), P(0, 4, 0, 0));
  const Triangle axisA = TriangleThrough(P(0, 0, 3, 0), P(-4, -1, -1, 0), P(8, 2, -7, 0));
  const Triangle axisB = TriangleThrough(P(0, 3, 0, 0), P(-4, -3, 2, 0), P(6, -0.5f, -3, 0));
  // Four lanes: A's V0.w = 1, B's V0.w = 1 and B's E0.w = 2.
  Triangle aw = a0;
  aw.origin.w = 1;
  Triangle bw = pierce;
  bw.origin.w = 1;
  // B's corners now carry w = 1, 3 and 1. Both crossing points are midpoints of edges that meet at
  // the corner with 3, so each w is (1 + 3) / 2 = 2.
  bw.edge0.w = 2;
  // The ends are compared in order, not as a set: swapping the arguments reverses them for the
  // piercing pair but not for the axis pair. In the "leaving" row, B's edge from (1, 1) to (3, 2)
  // exits A where x + y = 4, so 2 + 3t = 4, t = 2/3 and the end is (7/3, 5/3). Where just a corner
  // touches, both ends are that point.
  const SegmentCase cases[] = {
      {"pierces", a0, pierce, V(1.5f, 1, 0, 0), V(1, 1, 0, 0)},
      {"pierces, swapped", pierce, a0, V(1, 1, 0, 0), V(1.5f, 1, 0, 0)},
      {"vertex on the interior", a0, TriangleThrough(P(1, 1, 0, 0), P(1, 1, 1, 0), P(2, 1, 1, 0)), V(1, 1, 0, 0),
       V(1, 1, 0, 0)},
      {"vertex on an edge", a0, TriangleThrough(P(1, 0, 0, 0), P(1, 0, 1, 0), P(2, 0, 1, 0)), V(1, 0, 0, 0),
       V(1, 0, 0, 0)},
      {"edge in the plane, leaving", a0, TriangleThrough(P(1, 1, 0, 0), P(3, 2, 0, 0), P(1, 1, 2, 0)), V(1, 1, 0, 0),
       V(7.0f / 3, 5.0f / 3, 0, 0)},
      {"edge in the plane, across", a0, TriangleThrough(P(-1, 1, 0, 0), P(6, 1, 0, 0), P(1, 1, 2, 0)), V(0, 1, 0, 0),
       V(3, 1, 0, 0)},
      {"straddling", a0, TriangleThrough(P(-1, 1, -1, 0), P(5, 1, -1, 0), P(2, 1, 2, 0)), V(0, 1, 0, 0), V(3, 1, 0, 0)},
      {"four lanes", aw, bw, V(1.5f, 1, 0, 2), V(1, 1, 0, 2)},
      {"axis z", axisA, axisB, V(3.6f, 0.9f, -1.8f, 0), V(-2, -0.5f, 1, 0)},
      {"axis z, swapped", axisB, axisA, V(3.6f, 0.9f, -1.8f, 0), V(-2, -0.5f, 1, 0)},
  };
  for (const SegmentCase& c : cases) {
    const Crossing r = Intersect(c.a, c.b);
    ASSERT_TRUE(r.result) << c.name;
    EXPECT_EQ(r.flag, 0) << c.name;
    ExpectPoint(r.first, c.first, c.name);
    ExpectPoint(r.second, c.second, c.name);
    EXPECT_EQ(OverlapTriangleTriangle(&c.a, &c.b), true) << c.name;
  }
}

TEST(IntersectTriangleTriangle, CoplanarSetsTheFlagOnlyAndFalseWritesNothing) {
  const Triangle inner = TriangleThrough(P(1, 1, 0), P(2, 1, 0), P(1, 2, 0));
  const Triangle unit = TriangleThrough(P(0, 0, 0), P(1, 0, 0), P(0, 1, 0));
  // No corner of either triangle lies inside the other: (0.6, 0.6) has x + y = 1.2, beyond unit's
  // 1, and (0, 0) falls short of the star's 0.4. The overlap shows in the crossing edges alone.
  const Triangle star = TriangleThrough(P(0.6f, 0.6f, 0), P(-0.2f, 0.6f, 0), P(0.6f, -0.2f, 0));
  const struct {
    const char* name;
    Triangle a;
    Triangle b;
  } coplanar[] = {
      {"inside", kBig, inner}, {"inside, swapped", inner, kBig}, {"identical", kA, kA}, {"star", unit, star}};
  for (const auto& c : coplanar) {
    const Crossing r = Intersect(c.a, c.b);
    EXPECT_TRUE(r.result) << c.name;
    EXPECT_EQ(r.flag, 1) << c.name;
    // Coplanar triangles share an area, not one segment, so the end points must keep their marker
    // bits.
    EXPECT_EQ(std::memcmp(&r.first, &kUntouched, sizeof(Vec4)), 0) << c.name;
    EXPECT_EQ(std::memcmp(&r.second, &kUntouched, sizeof(Vec4)), 0) << c.name;
  }
  const struct {
    const char* name;
    Triangle a;
    Triangle b;
  } apart[] = {
      {"crosses the plane outside", kA, TriangleThrough(P(1, -1, -1), P(1, -1, 1), P(2, -1, 1))},
      {"shared edge", kA, TriangleThrough(P(4, 0, 0), P(0, 4, 0), P(4, 4, 0))},
      {"degenerate first", kDegenerate, kA},
      {"degenerate second", TriangleThrough(P(1, 1, -1), P(1, 1, 1), P(2, 1, -1)), kDegenerate},
  };
  for (const auto& c : apart) {
    const Crossing r = Intersect(c.a, c.b);
    EXPECT_FALSE(r.result) << c.name;
    // On false even the flag keeps its marker, so a caller can rely on it only after a true
    // result.
    EXPECT_EQ(r.flag, 0xCD) << c.name;
    EXPECT_EQ(std::memcmp(&r.first, &kUntouched, sizeof(Vec4)), 0) << c.name;
    EXPECT_EQ(std::memcmp(&r.second, &kUntouched, sizeof(Vec4)), 0) << c.name;
  }
}

// Outputs that share memory with the inputs: every input is read first.
TEST(IntersectTriangleTriangle, OutputsMayOverwriteTheInputs) {
  const Triangle b = TriangleThrough(P(1, 1, -1, 0), P(1, 1, 1, 0), P(2, 1, -1, 0));
  const Triangle a = TriangleThrough(P(0, 0, 0, 0), P(4, 0, 0, 0), P(0, 4, 0, 0));
  struct Pair {
    Triangle a;
    Triangle b;
  };
  // The pair holds copies, so the reference call on a and b uses separate memory and the aliased
  // call starts from the same values.
  Pair pair{a, b};
  Vec4 first, second;
  tl_uint8 flag;
  ASSERT_TRUE(IntersectTriangleTriangle(&a, &b, &first, &second, &flag));
  // first over B's origin, second over A's first edge, the flag over a byte
  // of A's second edge.
  tl_uint8* flagInA = reinterpret_cast<tl_uint8*>(&pair.a.edge1.x);
  ASSERT_TRUE(IntersectTriangleTriangle(&pair.a, &pair.b, &pair.b.origin, &pair.a.edge0, flagInA));
  // The match is bit for bit: an input read after an output was stored over it could shift an end
  // point.
  EXPECT_EQ(std::memcmp(&pair.b.origin, &first, sizeof(Vec4)), 0);
  EXPECT_EQ(std::memcmp(&pair.a.edge0, &second, sizeof(Vec4)), 0);
  EXPECT_EQ(*flagInA, 0);
}

}  // namespace overlap_triangle_test
