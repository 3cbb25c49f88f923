// Triangle pairs and boxes against triangles on fixed-seed random inputs,
// against CGAL's exact predicates and constructions. Inputs near a boundary
// (where a nudge of 1e-3 changes CGAL's answer) are skipped: there rounding
// may decide either way.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "Math/Intersect.h"
#include "Math/Overlap.h"
#include "Math/Primitives.h"
#include "Math/tests/IntersectOracle.h"
#include "Math/tests/MathOracle.h"
#include "Math/tests/MathTestSupport.h"
#include "Math/tests/OverlapOracle.h"

namespace overlap_triangle_random_test {

constexpr double kNudge = 1e-3;

OracleVec4 Ov(const Vec4& v, double dx = 0, double dy = 0, double dz = 0) {
  return OracleVec4{{v.x + dx, v.y + dy, v.z + dz, 1.0}};
}

struct Vertices {
  Vec4 v[3];
};

Vertices Corners(const Triangle& t) {
  return {{t.origin, P(t.origin.x + t.edge0.x, t.origin.y + t.edge0.y, t.origin.z + t.edge0.z),
           P(t.origin.x + t.edge1.x, t.origin.y + t.edge1.y, t.origin.z + t.edge1.z)}};
}

// The pair's oracle answer with B moved by (dx, dy, dz).
bool PairMeets(const Vertices& a, const Vertices& b, double dx, double dy, double dz) {
  const OracleVec4 oa[3] = {Ov(a.v[0]), Ov(a.v[1]), Ov(a.v[2])};
  const OracleVec4 ob[3] = {Ov(b.v[0], dx, dy, dz), Ov(b.v[1], dx, dy, dz), Ov(b.v[2], dx, dy, dz)};
  return OracleTrianglesMeet(oa, ob);
}

// The answer, or -1 when a nudge of B along x, y or z (or only x and y, for
// pairs in one plane) changes it.
int ClearAnswer(const Vertices& a, const Vertices& b, bool flat) {
  const bool meets = PairMeets(a, b, 0, 0, 0);
  const double shifts[6][3] = {{kNudge, 0, 0},  {-kNudge, 0, 0}, {0, kNudge, 0},
                               {0, -kNudge, 0}, {0, 0, kNudge},  {0, 0, -kNudge}};
  for (int i = 0; i < (flat ? 4 : 6); ++i) {
    if (PairMeets(a, b, shifts[i][0], shifts[i][1], shifts[i][2]) != meets) return -1;
  }
  return meets ? 1 : 0;
}

struct Gen {
  std::mt19937 rng;
  explicit Gen(unsigned seed) : rng(seed) {}
  float U(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); }
  Vec4 Point(float s) { return P(U(-s, s), U(-s, s), U(-s, s)); }
  Triangle Tri(float s, bool flat) {
    Vec4 v[3];
    for (Vec4& p : v) {
      p = Point(s);
      if (flat) p.z = 0;
    }
    return TriangleThrough(v[0], v[1], v[2]);
  }
};

double Dist(const Vec4& p, const double q[3]) {
  return std::sqrt((p.x - q[0]) * (p.x - q[0]) + (p.y - q[1]) * (p.y - q[1]) + (p.z - q[2]) * (p.z - q[2]));
}

TEST(TriangleTriangleRandom, AgreesWithCgalOnMeetingAndOnTheSegment) {
  Gen g(3402);
  int kept[2][2] = {};  // [flat][meets]
  int segments = 0;
  for (int i = 0; i < 6000; ++i) {
    const bool flat = i % 4 == 3;
    const Triangle a = g.Tri(1.0f, flat);
    const Triangle b = g.Tri(1.0f, flat);
    const Vertices va = Corners(a);
    const Vertices vb = Corners(b);
    const int clear = ClearAnswer(va, vb, flat);
    if (clear < 0) continue;
    ++kept[flat][clear];
    ASSERT_EQ(OverlapTriangleTriangle(&a, &b), clear == 1) << "pair " << i;
    ASSERT_EQ(OverlapTriangleTriangle(&b, &a), clear == 1) << "pair " << i << " swapped";

    Vec4 first = V(-9, -9, -9, -9), second = first;
    tl_uint8 coplanar = 7;
    ASSERT_EQ(IntersectTriangleTriangle(&a, &b, &first, &second, &coplanar), clear == 1) << "pair " << i;
    if (clear == 0) {
      EXPECT_EQ(coplanar, 7);
      continue;
    }
    ASSERT_EQ(coplanar, flat ? 1 : 0) << "pair " << i;
    if (flat) {
      EXPECT_EQ(first.x, -9.0f);
      continue;
    }
    double ta[3][3], tb[3][3], p[3], q[3];
    for (int k = 0; k < 3; ++k) {
      for (int c = 0; c < 3; ++c) {
        ta[k][c] = va.v[k].Lane(c);
        tb[k][c] = vb.v[k].Lane(c);
      }
    }
    ASSERT_TRUE(OracleTriangleTriangle(ta, tb, p, q)) << "pair " << i;
    // The two ends as an unordered set.
    const double straight = std::max(Dist(first, p), Dist(second, q));
    const double crossed = std::max(Dist(first, q), Dist(second, p));
    EXPECT_LT(std::min(straight, crossed), 2e-4) << "pair " << i;
    ++segments;
  }
  EXPECT_GT(kept[0][0], 500);
  EXPECT_GT(kept[0][1], 500);
  EXPECT_GT(kept[1][0], 100);
  EXPECT_GT(kept[1][1], 100);
  EXPECT_EQ(segments, kept[0][1]);
}

// ---- Boxes against triangles --------------------------------------------------

OracleBox Grown(const OracleBox& b, double by) {
  OracleBox r = b;
  for (int i = 0; i < 3; ++i) {
    r.lo.v[i] -= by;
    r.hi.v[i] += by;
  }
  return r;
}

// The answer for the triangle (vertices already in the box's coordinates),
// or -1 when growing or shrinking the box by the nudge changes it.
int ClearBoxAnswer(const OracleVec4 t[3], const OracleBox& box) {
  const bool inner = OracleTriangleMeetsBox(t, Grown(box, -kNudge));
  const bool outer = OracleTriangleMeetsBox(t, Grown(box, kNudge));
  return inner == outer ? int(inner) : -1;
}

TEST(BoxTriangleRandom, AxisAlignedAgreesWithCgal) {
  Gen g(3403);
  int kept[2] = {};
  for (int i = 0; i < 6000; ++i) {
    const Vec4 lo = g.Point(2.0f);
    const Aabb box = {lo, P(lo.x + g.U(0.1f, 2), lo.y + g.U(0.1f, 2), lo.z + g.U(0.1f, 2))};
    const Triangle t = g.Tri(3.0f, false);
    const Vertices v = Corners(t);
    const OracleVec4 ot[3] = {Ov(v.v[0]), Ov(v.v[1]), Ov(v.v[2])};
    const int clear = ClearBoxAnswer(ot, OracleBox{Ov(box.minimum), Ov(box.maximum)});
    if (clear < 0) continue;
    ++kept[clear];
    ASSERT_EQ(OverlapAabbTriangle(&box, &t), clear == 1) << "case " << i;
  }
  EXPECT_GT(kept[0], 1000);
  EXPECT_GT(kept[1], 500);
}

// Oriented boxes with unit, sheared and scaled frames: the triangle goes into
// box coordinates through the frame's exact inverse, then meets the cube of
// the half extents.
TEST(BoxTriangleRandom, OrientedAgreesWithCgalInBoxCoordinates) {
  Gen g(3404);
  int kept[2] = {};
  for (int i = 0; i < 6000; ++i) {
    Obb box;
    box.halfExtents = V(g.U(0.1f, 1.5f), g.U(0.1f, 1.5f), g.U(0.1f, 1.5f), 1);
    Vec4 rows[3];
    RandomRotationRows(g.rng, rows);
    const int kind = i % 3;
    for (int r = 0; r < 3; ++r) {
      box.frame.Row(r) = rows[r];
      if (kind == 1)  // sheared: a bit of the next axis added
        box.frame.Row(r) = V(rows[r].x + 0.4f * rows[(r + 1) % 3].x, rows[r].y + 0.4f * rows[(r + 1) % 3].y,
                             rows[r].z + 0.4f * rows[(r + 1) % 3].z, 0);
      if (kind == 2)  // scaled axes
      {
        const float k = g.U(0.5f, 2);
        box.frame.Row(r) = V(rows[r].x * k, rows[r].y * k, rows[r].z * k, 0);
      }
    }
    box.frame.Row(3) = g.Point(1.0f);
    OracleMat4 m;  // column-vector form: the transpose of the row-vector frame
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 4; ++c) m(c, r) = box.frame.m[r][c];
    const OracleMat4 inverse = OracleInverse(m);

    const Triangle t = g.Tri(2.5f, false);
    const Vertices v = Corners(t);
    OracleVec4 local[3];
    for (int k = 0; k < 3; ++k) local[k] = inverse * Ov(v.v[k]);
    const Vec4& h = box.halfExtents;
    const OracleBox cube = {OracleVec4{{-h.x, -h.y, -h.z, 1}}, OracleVec4{{h.x, h.y, h.z, 1}}};
    const int clear = ClearBoxAnswer(local, cube);
    if (clear < 0) continue;
    ++kept[clear];
    ASSERT_EQ(OverlapObbTriangle(&box, &t), clear == 1) << "case " << i << " frame kind " << kind;
  }
  EXPECT_GT(kept[0], 1000);
  EXPECT_GT(kept[1], 1000);
}

}  // namespace overlap_triangle_random_test
