// Axis-aligned and oriented boxes against triangles, and the bounding-box
// overlap they start with.

#include <gtest/gtest.h>

#include <cmath>

#include "Math/Overlap.h"
#include "Math/OverlapTest.h"
#include "Math/Primitives.h"
#include "Math/tests/MathTestSupport.h"

namespace overlap_box_triangle_test {

Aabb Box(Vec4 lo, Vec4 hi) { return Aabb{lo, hi}; }

const Aabb kUnit = Box(P(-1, -1, -1), P(1, 1, 1));

TEST(AabbOverlaps, TouchingOverlapsNaNDoesNotAndWIsIgnored) {
  struct Case {
    Aabb a;
    Aabb b;
    bool expected;
  };
  const Case cases[] = {
      {kUnit, Box(P(0, 0, 0), P(2, 2, 2)), true},
      {kUnit, Box(P(1, -1, -1), P(2, 1, 1)), true},  // touching faces
      {kUnit, Box(P(1, 1, 1), P(2, 2, 2)), true},    // touching corners
      {kUnit, Box(P(1.0001f, 0, 0), P(2, 2, 2)), false},
      {kUnit, Box(P(0, -3, 0), P(0.5f, -1.0001f, 0.5f)), false},
      {kUnit, Box(P(0, 0, -5), P(0.5f, 0.5f, -2)), false},
      {kUnit, Box(P(-2, -2, -2), P(2, 2, 2)), true},  // one inside the other
      {kUnit, Box(P(kNaN, 0, 0), P(2, 2, 2)), false},
      {kUnit, Box(P(0, 0, 0), P(2, kNaN, 2)), false},
      {Box(P(-1, -1, kNaN), P(1, 1, 1)), kUnit, false},
      // w lanes are never compared.
      {Box(P(-1, -1, -1, 5), P(1, 1, 1, -5)), Box(P(0, 0, 0, 9), P(2, 2, 2, kNaN)), true},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(AabbOverlaps(&cases[i].a, &cases[i].b), cases[i].expected) << "case " << i;
    EXPECT_EQ(AabbOverlaps(&cases[i].b, &cases[i].a), cases[i].expected) << "case " << i << " swapped";
  }
}

// How a case is decided: meeting with room to spare, only touching, or
// separated at a stage (the edge-axis stage named by its test).
enum class Stage {
  Meets,
  Touches,
  Bounds,
  Plane,
  EdgeAxis,
};

struct TriangleCase {
  const char* name;
  Vec4 p0, p1, p2;
  Stage stage;
  bool Expected() const { return stage == Stage::Meets || stage == Stage::Touches; }
};

// The unit box's table.
const TriangleCase kUnitCases[] = {
    {"in the +z face", P(-0.5f, -0.5f, 1), P(0.5f, -0.5f, 1), P(0, 0.5f, 1), Stage::Touches},
    {"touching at one vertex", P(0, 0, 1), P(1, 0, 3), P(0, 1, 3), Stage::Touches},
    {"just above", P(-0.5f, -0.5f, 1.0001f), P(0.5f, -0.5f, 1.0001f), P(0, 0.5f, 2), Stage::Bounds},
    {"plane beyond the corner", P(3.5f, 0, 0), P(0, 3.5f, 0), P(0, 0, 3.5f), Stage::Plane},
    {"beyond the z edge (test 7)", P(1.5f, 0.9f, 0), P(0.9f, 1.5f, 0), P(3, 3, 0), Stage::EdgeAxis},
    {"large, slicing", P(-10, -10, 0), P(10, -10, 0), P(0, 10, 0), Stage::Meets},
    {"wholly inside", P(-0.5f, -0.5f, -0.5f), P(0.5f, 0, 0), P(0, 0.5f, 0.5f), Stage::Meets},
    {"along the box edge", P(1, 1, -3), P(1, 1, 3), P(3, 3, 0), Stage::Touches},
    {"point inside", P(0.2f, 0.3f, 0.4f), P(0.2f, 0.3f, 0.4f), P(0.2f, 0.3f, 0.4f), Stage::Meets},
    {"point on the corner", P(1, 1, 1), P(1, 1, 1), P(1, 1, 1), Stage::Touches},
    {"point outside", P(1.5f, 0, 0), P(1.5f, 0, 0), P(1.5f, 0, 0), Stage::Bounds},
    {"collinear through", P(-5, 0.5f, 0.5f), P(5, 0.5f, 0.5f), P(0, 0.5f, 0.5f), Stage::Meets},
    {"collinear past the edge (test 7)", P(0.5f, 2, 0), P(2, 0.5f, 0), P(1.25f, 1.25f, 0), Stage::EdgeAxis},
    {"collinear touching the edge", P(0, 2, 0), P(2, 0, 0), P(1, 1, 0), Stage::Touches},
    // The same edge-axis separation around the x and y edges.
    {"beyond the x edge (test 1)", P(0, 1.5f, 0.9f), P(0, 0.9f, 1.5f), P(0, 3, 3), Stage::EdgeAxis},
    {"beyond the y edge (test 4)", P(0.9f, 0, 1.5f), P(1.5f, 0, 0.9f), P(3, 0, 3), Stage::EdgeAxis},
};

Triangle Through(const TriangleCase& c) { return TriangleThrough(c.p0, c.p1, c.p2); }

// Every vertex order, both windings.
void ForEachOrder(const TriangleCase& c, void (*check)(const TriangleCase&, const Triangle&, void*), void* ctx) {
  const Vec4 v[3] = {c.p0, c.p1, c.p2};
  static const int kOrders[6][3] = {{0, 1, 2}, {1, 2, 0}, {2, 0, 1}, {0, 2, 1}, {2, 1, 0}, {1, 0, 2}};
  for (const auto& o : kOrders) check(c, TriangleThrough(v[o[0]], v[o[1]], v[o[2]]), ctx);
}

TEST(OverlapAabbTriangle, TableInEveryVertexOrder) {
  for (const TriangleCase& c : kUnitCases) {
    ForEachOrder(
        c,
        [](const TriangleCase& tc, const Triangle& t, void*) {
          EXPECT_EQ(OverlapAabbTriangle(&kUnit, &t), tc.Expected()) << tc.name;
        },
        nullptr);
  }
  // Moved off the origin and stretched, the answers stay.
  const Aabb moved = Box(P(9, 19, -31), P(11, 23, -27));
  for (const TriangleCase& c : kUnitCases) {
    auto place = [](Vec4 p) { return P(10 + p.x, 21 + 2 * p.y, -29 + 2 * p.z); };
    const Triangle t = TriangleThrough(place(c.p0), place(c.p1), place(c.p2));
    EXPECT_EQ(OverlapAabbTriangle(&moved, &t), c.Expected()) << c.name << " moved";
  }
}

// The earlier stages pass exactly where the table says a later one decides,
// so each rejection comes from the stage it is listed under.
TEST(OverlapAabbTriangle, EachCaseIsDecidedAtItsStage) {
  for (const TriangleCase& c : kUnitCases) {
    const Aabb bounds =
        Box(P(std::fmin(std::fmin(c.p0.x, c.p1.x), c.p2.x), std::fmin(std::fmin(c.p0.y, c.p1.y), c.p2.y),
              std::fmin(std::fmin(c.p0.z, c.p1.z), c.p2.z)),
            P(std::fmax(std::fmax(c.p0.x, c.p1.x), c.p2.x), std::fmax(std::fmax(c.p0.y, c.p1.y), c.p2.y),
              std::fmax(std::fmax(c.p0.z, c.p1.z), c.p2.z)));
    Plane plane;
    PlaneFromPoints(&plane, &c.p0, &c.p1, &c.p2);
    const bool boundsMeet = AabbOverlaps(&kUnit, &bounds);
    const bool planeMeets = OverlapPlaneAabb(&plane, &kUnit);
    EXPECT_EQ(boundsMeet, c.stage != Stage::Bounds) << c.name;
    if (boundsMeet) {
      EXPECT_EQ(planeMeets, c.stage != Stage::Plane) << c.name;
    }
  }
}

TEST(OverlapAabbTriangle, NaNGivesFalseAndWLanesChangeNothing) {
  const Triangle inside = Through(kUnitCases[6]);
  for (int vec = 0; vec < 3; ++vec) {
    for (int lane = 0; lane < 3; ++lane) {
      Triangle t = inside;
      (&t.origin)[vec].Lane(lane) = kNaN;
      EXPECT_FALSE(OverlapAabbTriangle(&kUnit, &t)) << "triangle vector " << vec << " lane " << lane;
    }
  }
  for (int lane = 0; lane < 3; ++lane) {
    Aabb lo = kUnit;
    lo.minimum.Lane(lane) = kNaN;
    Aabb hi = kUnit;
    hi.maximum.Lane(lane) = kNaN;
    EXPECT_FALSE(OverlapAabbTriangle(&lo, &inside)) << "minimum lane " << lane;
    EXPECT_FALSE(OverlapAabbTriangle(&hi, &inside)) << "maximum lane " << lane;
  }
  for (const TriangleCase& c : kUnitCases) {
    Triangle t = Through(c);
    t.origin.w = kNaN;
    t.edge0.w = 5;
    t.edge1.w = -kInf;
    Aabb box = kUnit;
    box.minimum.w = kNaN;
    box.maximum.w = -3;
    EXPECT_EQ(OverlapAabbTriangle(&box, &t), c.Expected()) << c.name;
  }
}

// ---- Oriented boxes -----------------------------------------------------------

// The unit cube's table again, in an oriented box whose frame carries the
// cube to the box: half extents h, frame F; a vertex v of the table becomes
// v' = (v.x, v.y, v.z, 1) F in world space.
Vec4 Apply(const Mtx44& f, Vec4 v) {
  Vec4 r;
  for (int c = 0; c < 4; ++c)
    r.Lane(c) = float(double(v.x) * f.m[0][c] + double(v.y) * f.m[1][c] + double(v.z) * f.m[2][c] + f.m[3][c]);
  return P(r.x / r.w, r.y / r.w, r.z / r.w);
}

Obb Oriented(Vec4 half, Vec4 a0, Vec4 a1, Vec4 a2, Vec4 centre) { return MakeBox(half, a0, a1, a2, centre); }

TEST(OverlapObbTriangle, UnitTableThroughRotatedShearedAndProjectiveFrames) {
  const float c = std::cos(0.7853982f), s = std::sin(0.7853982f);
  struct Frame {
    const char* name;
    Obb box;
    // Margin for cases that only touch: after a rotation rounding decides them.
    bool exact;
  };
  const Frame frames[] = {
      {"identity", Oriented(P(1, 1, 1), V(1, 0, 0, 0), V(0, 1, 0, 0), V(0, 0, 1, 0), P(0, 0, 0)), true},
      {"moved, scaled extents", Oriented(P(2, 4, 0.5f), V(1, 0, 0, 0), V(0, 1, 0, 0), V(0, 0, 1, 0), P(3, -2, 7)),
       true},
      {"rotated about z", Oriented(P(1, 1, 1), V(c, s, 0, 0), V(-s, c, 0, 0), V(0, 0, 1, 0), P(5, 5, 5)), false},
      {"sheared", Oriented(P(1, 1, 1), V(2, 0, 0, 0), V(1, 1, 0, 0), V(0.5f, 0, 3, 0), P(1, 2, 3)), true},
      // Every entry doubled (row 3's w = 2): w' = 1/2 and the division undoes it.
      {"projective scale", Oriented(P(1, 1, 1), V(2, 0, 0, 0), V(0, 2, 0, 0), V(0, 0, 2, 0), P(0, 0, 0, 2)), true},
  };
  for (const Frame& f : frames) {
    const Vec4& h = f.box.halfExtents;
    for (const TriangleCase& tc : kUnitCases) {
      auto world = [&](Vec4 v) { return Apply(f.box.frame, P(v.x * h.x, v.y * h.y, v.z * h.z)); };
      const Triangle t = TriangleThrough(world(tc.p0), world(tc.p1), world(tc.p2));
      if (!f.exact && tc.stage == Stage::Touches) continue;
      EXPECT_EQ(OverlapObbTriangle(&f.box, &t), tc.Expected()) << f.name << ": " << tc.name;
    }
  }
}

TEST(OverlapObbTriangle, StagesNaNAndWLanes) {
  const float c = std::cos(0.7853982f), s = std::sin(0.7853982f);
  const Obb rotated = Oriented(P(1, 1, 1), V(c, s, 0, 0), V(-s, c, 0, 0), V(0, 0, 1, 0), P(0, 0, 0));
  // Inside the rotated box: its corner along +x lies at x = sqrt(2).
  const Triangle contained = TriangleThrough(P(1.3f, 0, 0), P(0, 0.2f, 0.5f), P(0.1f, -0.2f, -0.5f));
  EXPECT_TRUE(OverlapObbTriangle(&rotated, &contained));
  // In the plane x = 1.45: beyond the rotated box's corner at x = sqrt(2)
  // and beyond the face x = 1 of the unrotated box.
  const Obb axis = Oriented(P(1, 1, 1), V(1, 0, 0, 0), V(0, 1, 0, 0), V(0, 0, 1, 0), P(0, 0, 0));
  const Triangle nearCorner = TriangleThrough(P(1.45f, 0.5f, 0), P(1.45f, -0.5f, 0), P(1.45f, 0, 0.5f));
  EXPECT_FALSE(OverlapObbTriangle(&rotated, &nearCorner));
  EXPECT_FALSE(OverlapObbTriangle(&axis, &nearCorner));
  const Triangle crossing = TriangleThrough(P(0.9f, 0.5f, 0), P(1.45f, -0.5f, 0), P(1.45f, 0, 0.5f));
  EXPECT_TRUE(OverlapObbTriangle(&axis, &crossing));

  // NaN in the triangle or in the box's extents or frame: false.
  for (int vec = 0; vec < 3; ++vec) {
    for (int lane = 0; lane < 3; ++lane) {
      Triangle t = contained;
      (&t.origin)[vec].Lane(lane) = kNaN;
      EXPECT_FALSE(OverlapObbTriangle(&rotated, &t)) << "triangle vector " << vec << " lane " << lane;
    }
    Obb b = rotated;
    b.halfExtents.Lane(vec) = kNaN;
    EXPECT_FALSE(OverlapObbTriangle(&b, &contained)) << "half extent " << vec;
  }
  Obb nanCentre = rotated;
  nanCentre.frame.Row(3).x = kNaN;
  EXPECT_FALSE(OverlapObbTriangle(&nanCentre, &contained));

  // w lanes of the triangle and the half extents' w change nothing.
  for (const TriangleCase& tc : kUnitCases) {
    Triangle t = Through(tc);
    t.origin.w = kNaN;
    t.edge0.w = 3;
    t.edge1.w = -kInf;
    Obb b = axis;
    b.halfExtents.w = -1;
    EXPECT_EQ(OverlapObbTriangle(&b, &t), tc.Expected()) << tc.name;
  }
}

}  // namespace overlap_box_triangle_test
