// Push-out contacts: spheres and capsules against rectangles, planes and
// triangles, and spheres against boxes.

#include <gtest/gtest.h>

#include "Math/tests/MathTestSupport.h"

#include <cmath>

#include "Math/Intersect.h"
#include "Math/Primitives.h"

namespace intersect_push_out_test {

// Marks outputs that a call has not written. None of the expected values equals it, so an exact
// compare after the call shows whether the output was touched.
constexpr float kUnset = -777.0f;
const Vec4 kUnsetVec = V(kUnset, kUnset, kUnset, kUnset);

// Compares w as well, so a push-out must carry w = 0 and a point w = 1.
void ExpectVec(const Vec4& want, const Vec4& got, float tol = 1e-6f) {
  EXPECT_NEAR(want.x, got.x, tol);
  EXPECT_NEAR(want.y, got.y, tol);
  EXPECT_NEAR(want.z, got.z, tol);
  EXPECT_NEAR(want.w, got.w, tol);
}

// A rectangle lists its two edges first and its origin last, while the triangles below start with
// the origin.
const Rectangle kUnitSquare{V(1, 0, 0, 0), V(0, 1, 0, 0), P(0, 0, 0)};

TEST(PushOutFlat, SphereAgainstRectangle) {
  float s = kUnset, t = kUnset;
  Vec4 push = kUnsetVec;
  // The centre is 0.5 above the square, so a radius of 1 leaves 1 - 0.5 = 0.5 to push along +z.
  const Sphere over = MakeSphere(0.5f, 0.5f, 0.5f, 1);
  ASSERT_TRUE(IntersectRectangleSphere(&kUnitSquare, &over, &s, &t, &push));
  EXPECT_EQ(0.5f, s);
  EXPECT_EQ(0.5f, t);
  ExpectVec(V(0, 0, 0.5f, 0), push);
  // Exactly the radius away: no contact, the parameters written all the same.
  s = t = kUnset;
  push = kUnsetVec;
  const Sphere atRadius = MakeSphere(0.25f, 0.75f, 1, 1);
  EXPECT_FALSE(IntersectRectangleSphere(&kUnitSquare, &atRadius, &s, &t, &push));
  EXPECT_EQ(0.25f, s);
  EXPECT_EQ(0.75f, t);
  EXPECT_EQ(kUnset, push.x);
  // Beside an edge: pushed away from the edge.
  const Sphere beside = MakeSphere(1.5f, 0.5f, 0, 1);
  ASSERT_TRUE(IntersectRectangleSphere(&kUnitSquare, &beside, &s, &t, &push));
  ExpectVec(V(0.5f, 0, 0, 0), push);
  // Centred on the rectangle: the zero push-out.
  const Sphere onIt = MakeSphere(0.5f, 0.5f, 0, 1);
  ASSERT_TRUE(IntersectRectangleSphere(&kUnitSquare, &onIt, &s, &t, &push));
  ExpectVec(V(0, 0, 0, 0), push);
}

// The direction spans the whole axis from origin to far end, so u runs from 0 to 1 along it.
Capsule MakeCapsule(Vec4 origin, Vec4 direction, float radius) {
  Capsule c;
  c.origin = origin;
  c.direction = direction;
  c.radius = radius;
  return c;
}

TEST(PushOutFlat, CapsuleAgainstRectangle) {
  float s = kUnset, t = kUnset, u = kUnset;
  Vec4 push = kUnsetVec;
  // The axis lies in the square's plane and crosses it, so the distance is 0 and the push-out is
  // zero despite the radius of 0.5.
  const Capsule across = MakeCapsule(P(-1, 0.5f, 0), V(3, 0, 0, 0), 0.5f);
  ASSERT_TRUE(IntersectRectangleCapsule(&kUnitSquare, &across, &s, &t, &u, &push));
  ExpectVec(V(0, 0, 0, 0), push);
  const Capsule above = MakeCapsule(P(0.5f, 0.5f, 0.25f), V(0, 0, 2, 0), 0.5f);
  ASSERT_TRUE(IntersectRectangleCapsule(&kUnitSquare, &above, &s, &t, &u, &push));
  EXPECT_EQ(0.0f, u);
  ExpectVec(V(0, 0, 0.25f, 0), push);
  // Reset first, since push still holds the previous contact's result and would hide whether the
  // miss wrote to it.
  push = kUnsetVec;
  const Capsule away = MakeCapsule(P(0.5f, 0.5f, 0.5f), V(0, 0, 2, 0), 0.5f);
  EXPECT_FALSE(IntersectRectangleCapsule(&kUnitSquare, &away, &s, &t, &u, &push));
  EXPECT_EQ(kUnset, push.x);
}

TEST(PushOutFlat, SphereAgainstPlane) {
  const Plane ground = MakePlane(0, 0, 1, 0);
  Vec4 closest = kUnsetVec, push = kUnsetVec;
  const Sphere low = MakeSphere(1, 2, 0.25f, 1);
  ASSERT_TRUE(IntersectPlaneSphere(&ground, &low, &closest, &push));
  ExpectVec(P(1, 2, 0), closest);
  ExpectVec(V(0, 0, 0.75f, 0), push);
  // Below the plane: pushed down.
  const Sphere under = MakeSphere(1, 2, -0.25f, 1);
  ASSERT_TRUE(IntersectPlaneSphere(&ground, &under, nullptr, &push));
  ExpectVec(V(0, 0, -0.75f, 0), push);
  // Centred on the plane: zero push-out, the closest point is the centre.
  const Sphere on = MakeSphere(3, 4, 0, 2);
  ASSERT_TRUE(IntersectPlaneSphere(&ground, &on, &closest, &push));
  ExpectVec(P(3, 4, 0), closest);
  ExpectVec(V(0, 0, 0, 0), push);
  // Exactly the radius away: no contact; the closest point is still written.
  push = kUnsetVec;
  closest = kUnsetVec;
  const Sphere atRadius = MakeSphere(5, 6, 1, 1);
  EXPECT_FALSE(IntersectPlaneSphere(&ground, &atRadius, &closest, &push));
  ExpectVec(P(5, 6, 0), closest);
  EXPECT_EQ(kUnset, push.x);
}

TEST(PushOutFlat, CapsuleAgainstPlane) {
  const Plane ground = MakePlane(0, 0, 1, 0);
  Vec4 at = kUnsetVec, push = kUnsetVec;
  float u = kUnset;
  const Capsule upright = MakeCapsule(P(1, 1, 0.25f), V(0, 0, 2, 0), 0.5f);
  ASSERT_TRUE(IntersectPlaneCapsule(&ground, &upright, &at, &u, &push));
  EXPECT_EQ(0.0f, u);
  ExpectVec(P(1, 1, 0), at);
  ExpectVec(V(0, 0, 0.25f, 0), push);
  // Pointing down: the far end decides.
  const Capsule down = MakeCapsule(P(1, 1, 2.25f), V(0, 0, -2, 0), 0.5f);
  ASSERT_TRUE(IntersectPlaneCapsule(&ground, &down, &at, &u, &push));
  EXPECT_EQ(1.0f, u);
  ExpectVec(V(0, 0, 0.25f, 0), push);
  // Crossing: zero push-out.
  const Capsule through = MakeCapsule(P(0, 0, -1), V(0, 0, 2, 0), 0.5f);
  ASSERT_TRUE(IntersectPlaneCapsule(&ground, &through, &at, &u, &push));
  EXPECT_EQ(0.5f, u);
  ExpectVec(V(0, 0, 0, 0), push);
  push = kUnsetVec;
  // Parallel to the plane at exactly the radius, so no contact. Only push is checked here, because
  // at and u are not pinned down on a miss.
  const Capsule clear = MakeCapsule(P(0, 0, 0.5f), V(1, 0, 0, 0), 0.5f);
  EXPECT_FALSE(IntersectPlaneCapsule(&ground, &clear, &at, &u, &push));
  EXPECT_EQ(kUnset, push.x);
}

TEST(PushOutFlat, SphereAgainstTriangleWritesNothingOnAMiss) {
  const Triangle tri{P(0, 0, 0), V(2, 0, 0, 0), V(0, 2, 0, 0)};
  Vec4 push = kUnsetVec;
  float s = kUnset, t = kUnset;
  const Sphere over = MakeSphere(0.5f, 0.5f, 0.5f, 1);
  ASSERT_TRUE(IntersectSphereTriangle(&over, &tri, &push, &s, &t));
  // The parameters are fractions of the edges, which are 2 long: 0.5 / 2 = 0.25.
  EXPECT_EQ(0.25f, s);
  EXPECT_EQ(0.25f, t);
  ExpectVec(V(0, 0, 0.5f, 0), push);
  // Beyond the hypotenuse: pushed away from it.
  const Sphere out = MakeSphere(1.5f, 1.5f, 0, 1);
  ASSERT_TRUE(IntersectSphereTriangle(&out, &tri, &push, &s, &t));
  // The nearest point is (1, 1, 0), sqrt(0.5) away. The depth 1 - 0.7071 = 0.2929 is split evenly
  // over x and y by dividing by sqrt(2), about 0.2071 each.
  const float k = (1 - std::sqrt(0.5f)) / std::sqrt(2.0f);
  ExpectVec(V(k, k, 0, 0), push);
  // Exactly the radius away, and farther: nothing written.
  for (const Sphere& miss : {MakeSphere(0.5f, 0.5f, 1, 1), MakeSphere(5, 5, 5, 1)}) {
    push = kUnsetVec;
    s = t = kUnset;
    EXPECT_FALSE(IntersectSphereTriangle(&miss, &tri, &push, &s, &t));
    EXPECT_EQ(kUnset, push.x);
    EXPECT_EQ(kUnset, s);
    EXPECT_EQ(kUnset, t);
  }
}

// ---- Boxes ------------------------------------------------------------------

struct BoxCase {
  const char* what;
  Vec4 centre;
  float radius;
  bool hit;
  // Ignored, like contact, when hit is false.
  Vec4 push;
  Vec4 contact;
};

const float kDiag = (1.5f - std::sqrt(2.0f)) / std::sqrt(2.0f);

// Touching at exactly the radius is a contact here, unlike for the flat figures. From inside, the
// push is the gap to the nearest face plus the radius: x = 0.5 gives 0.5 + 0.3 = 0.8. Axes that
// tie for the smallest gap all push, so the centre gives 1 + 0.3 = 1.3 on each, towards the
// positive faces.
const BoxCase kAabbCases[] = {
    {"outside", P(2, 0, 0), 1.5f, true, V(0.5f, 0, 0, 0), P(1, 0, 0)},
    {"outside, too small", P(2, 0, 0), 0.5f, false, V(0, 0, 0, 0), P(0, 0, 0)},
    {"touching", P(2, 0, 0), 1, true, V(0, 0, 0, 0), P(1, 0, 0)},
    {"beyond an edge", P(2, 2, 0), 1.5f, true, V(kDiag, kDiag, 0, 0), P(1, 1, 0)},
    {"inside, nearest +x", P(0.5f, 0.2f, 0), 0.3f, true, V(0.8f, 0, 0, 0), P(1, 0.2f, 0)},
    {"inside, nearest +y", P(0.5f, 0.7f, 0), 0.3f, true, V(0, 0.6f, 0, 0), P(0.5f, 1, 0)},
    {"inside, nearest -x", P(-0.5f, 0.2f, 0), 0.3f, true, V(-0.8f, 0, 0, 0), P(-1, 0.2f, 0)},
    {"inside, nearest +z behind a negative x", P(-0.2f, 0, 0.9f), 0.3f, true, V(0, 0, 0.4f, 0), P(-0.2f, 0, 1)},
    {"inside, centre", P(0, 0, 0), 0.3f, true, V(1.3f, 1.3f, 1.3f, 0), P(1, 1, 1)},
};

TEST(PushOutBox, AxisAlignedBox) {
  const Aabb box{P(-1, -1, -1), P(1, 1, 1)};
  for (const BoxCase& c : kAabbCases) {
    SCOPED_TRACE(c.what);
    const Sphere s = MakeSphere(c.centre.x, c.centre.y, c.centre.z, c.radius);
    Vec4 push = kUnsetVec, contact = kUnsetVec;
    // ASSERT ends the whole test at the first wrong answer, so later cases do not run then.
    ASSERT_EQ(c.hit, IntersectAabbSphere(&s, &box, &push, &contact));
    if (!c.hit) {
      EXPECT_EQ(kUnset, push.x);
      EXPECT_EQ(kUnset, contact.x);
      continue;
    }
    ExpectVec(c.push, push);
    ExpectVec(c.contact, contact);
  }
}

TEST(PushOutBox, OrientedBox) {
  // The box's x axis points along world +y and its y axis along world -x, so extents 1, 2 and 3
  // cover 10 +- 2, 20 +- 1 and 30 +- 3 in world x, y and z. The swapped axes expose any mix-up of
  // box and world coordinates. The fourth extent is w.
  const Obb box = MakeBox(V(1, 2, 3, 1), V(0, 1, 0, 0), V(-1, 0, 0, 0), V(0, 0, 1, 0), P(10, 20, 30));
  const BoxCase cases[] = {
      {"outside", P(10, 23, 30), 2.5f, true, V(0, 0.5f, 0, 0), P(10, 21, 30)},
      {"outside, too small", P(10, 23, 30), 1.5f, false, V(0, 0, 0, 0), P(0, 0, 0)},
      {"inside", P(9.8f, 20.5f, 30), 0.3f, true, V(0, 0.8f, 0, 0), P(9.8f, 21, 30)},
      // Deeper along the box's z than its w extent: still inside.
      {"inside, z beyond hw", P(10, 20.5f, 32.5f), 0.3f, true, V(0, 0.8f, 0.8f, 0), P(10, 21, 33)},
      {"inside, deep on z", P(10, 20.3f, 32), 0.1f, true, V(0, 0.8f, 0, 0), P(10, 21, 32)},
  };
  for (const BoxCase& c : cases) {
    SCOPED_TRACE(c.what);
    const Sphere s = MakeSphere(c.centre.x, c.centre.y, c.centre.z, c.radius);
    Vec4 push = kUnsetVec, contact = kUnsetVec;
    ASSERT_EQ(c.hit, IntersectObbSphere(&s, &box, &push, &contact));
    if (!c.hit) {
      EXPECT_EQ(kUnset, push.x);
      continue;
    }
    // Floats between 16 and 32 are about 1.9e-6 apart, and above 32 about 3.8e-6, so the default
    // tolerance of 1e-6 would be finer than one rounding step.
    ExpectVec(c.push, push, 2e-6f);
    ExpectVec(c.contact, contact, 4e-6f);
  }
}

TEST(PushOutBox, NegativeWExtentContainsNothing) {
  // Same box as above except for w = -1. The centre is within the x, y and z extents but is not
  // treated as inside, so the nearest point is the centre itself: a contact with zero push-out,
  // where w = 1 would give 0.5 + 0.3 = 0.8 along +y.
  const Obb box = MakeBox(V(1, 2, 3, -1), V(0, 1, 0, 0), V(-1, 0, 0, 0), V(0, 0, 1, 0), P(10, 20, 30));
  const Sphere s = MakeSphere(10, 20.5f, 30, 0.3f);
  Vec4 push = kUnsetVec, contact = kUnsetVec;
  ASSERT_TRUE(IntersectObbSphere(&s, &box, &push, &contact));
  ExpectVec(V(0, 0, 0, 0), push);
  ExpectVec(P(10, 20.5f, 30), contact);
}

}  // namespace intersect_push_out_test
