// A moving sphere against a moving line and against another moving sphere.

#include <gtest/gtest.h>

#include "Math/tests/MathTestSupport.h"

#include "Math/Primitives.h"
#include "Math/Sweep.h"

namespace moving_sphere_test {

constexpr float kUnset = -777.0f;

struct Answer {
  bool hit;
  float time;
  Vec4 point;
};

const Line kAxisX{P(0, 0, 0), V(1, 0, 0, 0)};
const Vec4 kRest = V(0, 0, 0, 0);

Answer LineAnswer(const Line& line, const Sphere& sphere, Vec4 lineVelocity, Vec4 sphereVelocity,
                  const float* limit = nullptr) {
  Answer a{false, kUnset, V(kUnset, kUnset, kUnset, kUnset)};
  a.hit =
      limit ? IntersectMovingSphereLineWithin(&line, &sphere, &lineVelocity, &sphereVelocity, *limit, &a.point, &a.time)
            : IntersectMovingSphereLine(&line, &sphere, &lineVelocity, &sphereVelocity, &a.point, &a.time);
  return a;
}

Answer SphereAnswer(const Sphere& s0, const Sphere& s1, Vec4 v0, Vec4 v1, const float* limit = nullptr) {
  Answer a{false, kUnset, V(kUnset, kUnset, kUnset, kUnset)};
  a.hit = limit ? IntersectMovingSphereSphereWithin(&s0, &s1, &v0, &v1, *limit, &a.point, &a.time)
                : IntersectMovingSphereSphere(&s0, &s1, &v0, &v1, &a.point, &a.time);
  return a;
}

void ExpectPoint(const Vec4& want, const Vec4& got, float tol = 1e-6f) {
  EXPECT_NEAR(want.x, got.x, tol);
  EXPECT_NEAR(want.y, got.y, tol);
  EXPECT_NEAR(want.z, got.z, tol);
  EXPECT_NEAR(want.w, got.w, tol);
}

void ExpectUnset(const Answer& a) {
  EXPECT_EQ(kUnset, a.time);
  EXPECT_EQ(kUnset, a.point.x);
  EXPECT_EQ(kUnset, a.point.w);
}

TEST(MovingSphereLine, ReportsClosestApproachNotFirstTouch) {
  // The centre crosses the line at 2.5; the sphere first touches it at 2.
  const Answer a = LineAnswer(kAxisX, MakeSphere(0, 5, 0, 1), kRest, V(0, -2, 0, 0));
  ASSERT_TRUE(a.hit);
  EXPECT_EQ(2.5f, a.time);
  ExpectPoint(P(0, 0, 0), a.point);
}

TEST(MovingSphereLine, LimitClampsTheMomentOfClosestApproach) {
  const float one = 1.0f, two = 2.0f, later = 10.0f;
  const Answer early = LineAnswer(kAxisX, MakeSphere(0, 5, 0, 1), kRest, V(0, -2, 0, 0), &one);
  EXPECT_FALSE(early.hit);  // 3 away at time 1
  ExpectUnset(early);
  const Answer atTouch = LineAnswer(kAxisX, MakeSphere(0, 5, 0, 1), kRest, V(0, -2, 0, 0), &two);
  ASSERT_TRUE(atTouch.hit);
  EXPECT_EQ(2.0f, atTouch.time);
  ExpectPoint(P(0, 0, 0), atTouch.point);
  const Answer wide = LineAnswer(kAxisX, MakeSphere(0, 5, 0, 1), kRest, V(0, -2, 0, 0), &later);
  ASSERT_TRUE(wide.hit);
  EXPECT_EQ(2.5f, wide.time);
}

TEST(MovingSphereLine, MotionAlongTheLineIsJudgedAtRest) {
  // A = 0: the rest case, time 0, the line point nearest the centre.
  const Answer a = LineAnswer(kAxisX, MakeSphere(0, 0.5f, 0, 1), kRest, V(3, 0, 0, 0));
  ASSERT_TRUE(a.hit);
  EXPECT_EQ(0.0f, a.time);
  ExpectPoint(P(0, 0, 0), a.point);
  // Line and sphere moving together: no relative motion either.
  const Answer together = LineAnswer(kAxisX, MakeSphere(2, 0.5f, 0, 1), V(0, 1, 0, 0), V(0, 1, 0, 0));
  ASSERT_TRUE(together.hit);
  EXPECT_EQ(0.0f, together.time);
  ExpectPoint(P(2, 0, 0), together.point);
  // Too far at rest.
  EXPECT_FALSE(LineAnswer(kAxisX, MakeSphere(0, 1.5f, 0, 1), kRest, V(3, 0, 0, 0)).hit);
}

TEST(MovingSphereLine, MovingAwayIsJudgedAtTimeZero) {
  EXPECT_FALSE(LineAnswer(kAxisX, MakeSphere(0, 5, 0, 1), kRest, V(0, 2, 0, 0)).hit);
  const Answer near = LineAnswer(kAxisX, MakeSphere(4, 0.5f, 0, 1), kRest, V(0, 2, 0, 0));
  ASSERT_TRUE(near.hit);
  EXPECT_EQ(0.0f, near.time);
  ExpectPoint(P(4, 0, 0), near.point);
}

TEST(MovingSphereLine, MovingLineAndPointOnTheMovedLine) {
  // The line rises with (0, 1, 0), the sphere falls with (1, -1, 0) from (0, 4, 0):
  // they meet at time 2, the centre then at (2, 2, 0).
  const Line line{P(0, 0, 0), V(1, 0, 0, 0)};
  const Answer a = LineAnswer(line, MakeSphere(0, 4, 0, 1), V(0, 1, 0, 0), V(1, -1, 0, 0));
  ASSERT_TRUE(a.hit);
  EXPECT_EQ(2.0f, a.time);
  ExpectPoint(P(2, 2, 0), a.point);
}

TEST(MovingSphereSphere, FirstContactTimeAndPoint) {
  const Answer a = SphereAnswer(MakeSphere(0, 0, 0, 1), MakeSphere(10, 0, 0, 1), kRest, V(-4, 0, 0, 0));
  ASSERT_TRUE(a.hit);
  EXPECT_EQ(2.0f, a.time);
  ExpectPoint(P(1, 0, 0), a.point);
  // Unequal radii: the point lies r0 from centre 0.
  const Answer b = SphereAnswer(MakeSphere(0, 0, 0, 3), MakeSphere(10, 0, 0, 1), kRest, V(-4, 0, 0, 0));
  ASSERT_TRUE(b.hit);
  EXPECT_EQ(1.5f, b.time);
  ExpectPoint(P(3, 0, 0), b.point);
}

TEST(MovingSphereSphere, MovingApartAndOverlapping) {
  const Answer away = SphereAnswer(MakeSphere(0, 0, 0, 1), MakeSphere(10, 0, 0, 1), kRest, V(4, 0, 0, 0));
  EXPECT_FALSE(away.hit);
  ExpectUnset(away);
  const float limit = 1.0f;
  EXPECT_FALSE(SphereAnswer(MakeSphere(0, 0, 0, 1), MakeSphere(10, 0, 0, 1), kRest, V(4, 0, 0, 0), &limit).hit);
  // Overlapping at the start, whatever the motion: time 0, the midpoint.
  for (const Vec4 v : {V(4, 0, 0, 0), V(-4, 0, 0, 0), kRest}) {
    for (const float* lim : {static_cast<const float*>(nullptr), &limit}) {
      const Answer a = SphereAnswer(MakeSphere(0, 0, 0, 1), MakeSphere(1.5f, 0, 0, 1), kRest, v, lim);
      ASSERT_TRUE(a.hit);
      EXPECT_EQ(0.0f, a.time);
      ExpectPoint(P(0.75f, 0, 0), a.point);
    }
  }
  // Passing beside each other without touching.
  EXPECT_FALSE(SphereAnswer(MakeSphere(0, 0, 0, 1), MakeSphere(10, 3, 0, 1), kRest, V(-4, 0, 0, 0)).hit);
}

TEST(MovingSphereSphere, WithinTakesThePlainContactWhenItLiesInTheWindow) {
  struct Case {
    float speed;
    float limit;
    bool hit;
    float time;
    float x;
  } cases[] = {
      {-4, 1, false, 0, 0},     // still 2 apart at the limit
      {-4, 2, true, 2, 1},      // contact exactly at the limit
      {-4, 3, true, 2, 1},      // earlier than the limit
      {-5, 4, true, 1.6f, 1},   // the paths' gate aside: first contact at 1.6
      {-5, 1.5f, false, 0, 0},  // just before contact
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.limit);
    const Answer a =
        SphereAnswer(MakeSphere(0, 0, 0, 1), MakeSphere(10, 0, 0, 1), kRest, V(c.speed, 0, 0, 0), &c.limit);
    ASSERT_EQ(c.hit, a.hit);
    if (!c.hit) {
      ExpectUnset(a);
      continue;
    }
    EXPECT_FLOAT_EQ(c.time, a.time);
    ExpectPoint(P(c.x, 0, 0), a.point, 1e-5f);
  }
  const Answer plain = SphereAnswer(MakeSphere(0, 0, 0, 1), MakeSphere(10, 0, 0, 1), kRest, V(-5, 0, 0, 0));
  ASSERT_TRUE(plain.hit);
  EXPECT_FLOAT_EQ(1.6f, plain.time);
}

}  // namespace moving_sphere_test
