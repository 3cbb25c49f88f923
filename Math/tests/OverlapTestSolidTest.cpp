// Rectangles against rectangles, planes, boxes and triangles; spheres and
// planes against boxes and triangles; boxes against boxes; capsules against
// boxes.

#include <gtest/gtest.h>

#include <cmath>

#include "Math/OverlapTest.h"
#include "Math/Primitives.h"
#include "Math/tests/MathTestSupport.h"

namespace overlap_test_solid {

const Aabb kUnit = {P(0, 0, 0), P(1, 1, 1)};
const Rectangle kSquare = {V(1, 0, 0, 0), V(0, 1, 0, 0), P(0, 0, 0)};

Obb Axial(Vec4 half, Vec4 centre) { return MakeBox(half, V(1, 0, 0, 0), V(0, 1, 0, 0), V(0, 0, 1, 0), centre); }

Obb UnitObb() { return Axial(V(0.5f, 0.5f, 0.5f, 1), P(0.5f, 0.5f, 0.5f)); }

// The square larger than the unit box, parallel to z = 0, at height z.
Rectangle Large(float z) { return {V(3, 0, 0, 0), V(0, 3, 0, 0), P(-1, -1, z)}; }

TEST(OverlapFlat, RectangleAgainstRectangle) {
  const Rectangle book = {V(0, 1, 0, 0), V(0, 0, 1, 0), P(0.5f, 0, -0.5f)};
  EXPECT_TRUE(TestRectangleRectangle(&kSquare, &book));
  EXPECT_TRUE(TestRectangleRectangle(&book, &kSquare));
  // Coplanar and overlapping: no edge crosses the other's plane.
  const Rectangle coplanar = {V(1, 0, 0, 0), V(0, 1, 0, 0), P(0.5f, 0.5f, 0)};
  EXPECT_FALSE(TestRectangleRectangle(&kSquare, &coplanar));
  // A small square crossing the middle of a large one: only the small one's
  // edges pass through the large one.
  const Rectangle small = {V(0, 0.2f, 0, 0), V(0, 0, 0.2f, 0), P(0.5f, 0.4f, -0.1f)};
  EXPECT_TRUE(TestRectangleRectangle(&kSquare, &small));
  EXPECT_TRUE(TestRectangleRectangle(&small, &kSquare));
  // Apart.
  const Rectangle apart = {V(0, 1, 0, 0), V(0, 0, 1, 0), P(1.5f, 0, -0.5f)};
  EXPECT_FALSE(TestRectangleRectangle(&kSquare, &apart));
  // Touching only at the far end of an edge (half-open): the vertical
  // square standing on the far edge x = 1 does not meet.
  const Rectangle onFarEdge = {V(0, 1, 0, 0), V(0, 0, 1, 0), P(1, 0, 0)};
  EXPECT_FALSE(TestRectangleRectangle(&kSquare, &onFarEdge));
}

TEST(OverlapFlat, RectangleAgainstPlane) {
  struct Case {
    Plane plane;
    bool expected;
  };
  const Case cases[] = {
      {MakePlane(1, 0, 0, -0.5f), true},  {MakePlane(1, 1, 0, -1), true},  // through two opposite corners only
      {MakePlane(1, -1, 0, 0), true},                                      // the other diagonal
      {MakePlane(1, 0, 0, -1), false},                                     // along an edge, the rest on one side
      {MakePlane(1, 1, 0, 0), false},                                      // through one corner only
      {MakePlane(1, 0, 0, -2), false},    {MakePlane(0, 0, 1, 0), false},  // the square's own plane
      {MakePlane(0, 0, 1, -0.5f), false},                                  // parallel beside it
      {MakePlane(kNaN, 0, 0, 0), false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.expected, TestRectanglePlane(&kSquare, &c.plane)) << c.plane.x << " " << c.plane.w;
    const Plane scaled = MakePlane(-4 * c.plane.x, -4 * c.plane.y, -4 * c.plane.z, -4 * c.plane.w);
    EXPECT_EQ(c.expected, TestRectanglePlane(&kSquare, &scaled)) << c.plane.x << " " << c.plane.w;
  }
}

TEST(OverlapFlat, LargeRectangleAgainstTheUnitBox) {
  struct Case {
    float z;
    bool expected;
  };
  const Case cases[] = {{0.5f, true}, {1, true}, {0, true}, {1.5f, false}, {-0.5f, false}};
  const Obb obb = UnitObb();
  for (const Case& c : cases) {
    const Rectangle r = Large(c.z);
    EXPECT_EQ(c.expected, TestRectangleAabb(&r, &kUnit)) << c.z;
    EXPECT_EQ(c.expected, TestRectangleObb(&r, &obb)) << c.z;
  }
  const Rectangle inside = {V(0.5f, 0, 0, 0), V(0, 0.5f, 0, 0), P(0.25f, 0.25f, 0.5f)};
  EXPECT_TRUE(TestRectangleAabb(&inside, &kUnit));
  EXPECT_TRUE(TestRectangleObb(&inside, &obb));
  // A tilted rectangle through a corner region, and one beside the box.
  const Rectangle tilted = {V(1, 0, 1, 0), V(0, 1, 0, 0), P(0.5f, -0.5f, 0.2f)};
  EXPECT_TRUE(TestRectangleAabb(&tilted, &kUnit));
  const Rectangle beside = {V(1, 0, 1, 0), V(0, 1, 0, 0), P(1.5f, -0.5f, 0.2f)};
  EXPECT_FALSE(TestRectangleAabb(&beside, &kUnit));
  EXPECT_FALSE(TestRectangleObb(&beside, &obb));
}

TEST(OverlapFlat, SweptRectangleAgainstTheUnitBox) {
  struct Case {
    float z;
    float radius;
    bool expected;
  };
  const Case cases[] = {
      {1.5f, 0.51f, true}, {1.5f, 0.49f, false}, {1.2f, 0.5f, true},
      {1.2f, 0.1f, false}, {0.5f, 0.01f, true},  // the rectangle's own edges reach nothing, the box edges pierce it
  };
  for (const Case& c : cases) {
    SweptRectangle s;
    static_cast<Rectangle&>(s) = Large(c.z);
    s.radius = c.radius;
    EXPECT_EQ(c.expected, TestAabbSweptRectangle(&kUnit, &s)) << c.z << " r " << c.radius;
  }
}

TEST(OverlapFlat, RectangleAgainstTriangle) {
  const Triangle piercing = {P(0.5f, 0.5f, -1), V(0, 0, 2, 0), V(0.2f, 0, 2, 0)};
  EXPECT_TRUE(TestRectangleTriangle(&kSquare, &piercing));
  const Triangle coplanar = {P(0.2f, 0.2f, 0), V(0.5f, 0, 0, 0), V(0, 0.5f, 0, 0)};
  EXPECT_FALSE(TestRectangleTriangle(&kSquare, &coplanar));
  // A large triangle that the square's edges pass through.
  const Triangle large = {P(-1, 0.5f, -1), V(4, 0, 0, 0), V(0, 0, 4, 0)};
  EXPECT_TRUE(TestRectangleTriangle(&kSquare, &large));
  const Triangle away = {P(-1, 1.5f, -1), V(4, 0, 0, 0), V(0, 0, 4, 0)};
  EXPECT_FALSE(TestRectangleTriangle(&kSquare, &away));
}

TEST(OverlapSphere, SphereAgainstBoxes) {
  struct Case {
    Sphere sphere;
    bool expected;
  };
  const Case cases[] = {
      {MakeSphere(2, 0.5f, 0.5f, 1), true},                                            // touching the face x = 1
      {MakeSphere(2, 0.5f, 0.5f, 0.999f), false}, {MakeSphere(2, 2, 2, 1.74f), true},  // the corner lies at sqrt(3)
      {MakeSphere(2, 2, 2, 1.73f), false},        {MakeSphere(0.5f, 0.5f, 0.5f, 0.1f), true},  // inside
      {MakeSphere(-0.5f, 0.5f, 2, 1.2f), true},  // near the edge x = 0, z = 1
      {MakeSphere(-0.5f, 0.5f, 2, 1.1f), false},  {MakeSphere(kNaN, 0, 0, 1), true},
  };
  const Obb obb = UnitObb();
  // The same box with its axes permuted.
  const Obb turned = MakeBox(V(0.5f, 0.5f, 0.5f, 1), V(0, 1, 0, 0), V(0, 0, 1, 0), V(1, 0, 0, 0), P(0.5f, 0.5f, 0.5f));
  for (const Case& c : cases) {
    EXPECT_EQ(c.expected, TestSphereAabb(&c.sphere, &kUnit)) << c.sphere.x << " r " << c.sphere.w;
    EXPECT_EQ(c.expected, TestSphereObb(&c.sphere, &obb)) << c.sphere.x << " r " << c.sphere.w;
    EXPECT_EQ(c.expected, TestSphereObb(&c.sphere, &turned)) << c.sphere.x << " r " << c.sphere.w;
  }
}

TEST(OverlapSphere, SphereAgainstTriangleTouchingRules) {
  const Triangle t = {P(0, 0, 0), V(1, 0, 0, 0), V(0, 1, 0, 0)};
  struct Case {
    Sphere sphere;
    bool expected;
  };
  const Case cases[] = {
      {MakeSphere(0.25f, 0.25f, 1, 1), false},  // touching the face
      {MakeSphere(0.25f, 0.25f, 1, 1.0001f), true},
      {MakeSphere(0, 0, 1, 1), true},        // touching vertex 0
      {MakeSphere(1, 0, -2, 2), true},       // touching vertex 1
      {MakeSphere(0, 1, 0.5f, 0.5f), true},  // touching vertex 2
      {MakeSphere(0.5f, -1, 0, 1), false},   // touching an edge
      {MakeSphere(0.5f, -1, 0, 1.0001f), true},
      {MakeSphere(0.2f, 0.2f, 0, 0.01f), true},  // centre on the face
      {MakeSphere(2, 2, 0, 0.5f), false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.expected, TestSphereTriangle(&c.sphere, &t)) << c.sphere.x << "," << c.sphere.y;
}

TEST(OverlapSphere, PlaneAgainstOrientedBox) {
  const float h = 0.70710678f;
  const Obb axial = Axial(V(1, 1, 1, 1), P(0, 0, 0));
  const Obb turned = MakeBox(V(1, 1, 1, 1), V(h, h, 0, 0), V(-h, h, 0, 0), V(0, 0, 1, 0), P(0, 0, 0));
  struct Case {
    const Obb* box;
    Plane plane;
    bool expected;
  };
  const Case cases[] = {
      {&axial, MakePlane(0, 0, 1, -1), true},     {&axial, MakePlane(0, 0, 1, -1.0001f), false},
      {&axial, MakePlane(0, 0, 1, 1), true},      {&axial, MakePlane(0, 0, 1, 1.0001f), false},
      {&turned, MakePlane(1, 0, 0, -1.3f), true}, {&turned, MakePlane(1, 0, 0, -1.5f), false},
      {&turned, MakePlane(1, 0, 0, 1.5f), false}, {&axial, MakePlane(kNaN, 0, 0, 0), true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.expected, TestPlaneObb(&c.plane, c.box)) << c.plane.w;
    const Plane scaled = MakePlane(5 * c.plane.x, 5 * c.plane.y, 5 * c.plane.z, 5 * c.plane.w);
    EXPECT_EQ(c.expected, TestPlaneObb(&scaled, c.box)) << c.plane.w;
  }
}

TEST(OverlapBoxes, AabbAgainstObb) {
  const Vec4 a0 = V(2.0f / 3, 2.0f / 3, 1.0f / 3, 0);
  const Vec4 a1 = V(-2.0f / 3, 1.0f / 3, 2.0f / 3, 0);
  const Vec4 a2 = V(1.0f / 3, -2.0f / 3, 2.0f / 3, 0);
  const Aabb cube = {P(-1, -1, -1), P(1, 1, 1)};
  struct Case {
    const Aabb* a;
    Obb b;
    bool expected;
  };
  const Case cases[] = {
      {&kUnit, Axial(V(1, 0.5f, 0.5f, 1), P(2, 0.5f, 0.5f)), true},  // touching along x = 1
      {&kUnit, Axial(V(1, 0.5f, 0.5f, 1), P(2.0001f, 0.5f, 0.5f)), false},
      // Apart only across the cube's axis 0 crossed with the box's axis 0.
      {&cube, MakeBox(V(2, 0.1f, 0.1f, 1), a0, a1, a2, P(0, -0.8f, 1.6f)), false},
      {&cube, MakeBox(V(2, 0.1f, 0.1f, 1), a0, a1, a2, P(0, -0.6f, 1.2f)), true},
      {&kUnit, Axial(V(0.1f, 0.1f, 0.1f, 1), P(0.5f, 0.5f, 0.5f)), true},  // inside
  };
  for (const Case& c : cases) EXPECT_EQ(c.expected, TestAabbObb(c.a, &c.b)) << c.b.frame.m[3][0];
}

TEST(OverlapBoxes, ObbAgainstObb) {
  const Vec4 a0 = V(2.0f / 3, 2.0f / 3, 1.0f / 3, 0);
  const Vec4 a1 = V(-2.0f / 3, 1.0f / 3, 2.0f / 3, 0);
  const Vec4 a2 = V(1.0f / 3, -2.0f / 3, 2.0f / 3, 0);
  const Obb cube = Axial(V(1, 1, 1, 1), P(0, 0, 0));
  struct Case {
    Obb b;
    bool expected;
  };
  const Case cases[] = {
      // Apart only along the second box's axis 0.
      {MakeBox(V(0.1f, 2, 2, 1), a0, a1, a2, P(4.0f / 3, 4.0f / 3, 2.0f / 3)), false},
      {MakeBox(V(0.1f, 2, 2, 1), a0, a1, a2, P(1.7f * 2 / 3, 1.7f * 2 / 3, 1.7f / 3)), true},
      {Axial(V(1, 1, 1, 1), P(2, 0, 0)), true},  // touching faces
      {Axial(V(1, 1, 1, 1), P(2.0001f, 0, 0)), false},
      {cube, true},
      {Axial(V(0.2f, 0.2f, 0.2f, 1), P(0.1f, 0, 0)), true},
      // Apart only across the first box's axis 0 crossed with the second's
      // axis 0 (the cross-axis case above, both boxes oriented).
      {MakeBox(V(2, 0.1f, 0.1f, 1), a0, a1, a2, P(0, -0.8f, 1.6f)), false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.expected, TestObbObb(&cube, &c.b)) << c.b.frame.m[3][0];
    EXPECT_EQ(c.expected, TestObbObb(&c.b, &cube)) << c.b.frame.m[3][0];
  }
}

TEST(OverlapCapsule, ProjectionsOfTheUnitBox) {
  struct Case {
    Vec4 origin;
    Vec4 direction;
    float radius;
    bool expected;
  };
  const Case cases[] = {
      {P(2, 0.5f, 0.5f), V(1, 0, 0, 0), 1, true},  // touching the face x = 1
      {P(2, 0.5f, 0.5f), V(1, 0, 0, 0), 0.999f, false},
      {P(-1, 0.5f, 0.5f), V(3, 0, 0, 0), 0.1f, true},  // through the box
      {P(0.4f, 0.5f, 0.5f), V(0.2f, 0, 0, 0), 0.01f, true},
      // Conservative: about 0.67 from the box in space, yet every
      // projection overlaps at radius 0.5.
      {P(1, -1, -0.5f), V(1, 2, 0, 0), 0.5f, true},
      {P(1, -1, -0.5f), V(1, 2, 0, 0), 0.4f, false},
      {P(3, 3, 3), V(1, 1, 1, 0), 0, false},
      {P(-1, 0.5f, 0.5f), V(3, 0, 0, 0), 0, true},  // a segment through the box
  };
  for (const Case& c : cases) {
    Capsule capsule;
    capsule.origin = c.origin;
    capsule.direction = c.direction;
    capsule.radius = c.radius;
    EXPECT_EQ(c.expected, TestAabbCapsule(&kUnit, &capsule)) << c.origin.x << " r " << c.radius;
  }
}

}  // namespace overlap_test_solid
