// The plane reflection matrix and the four-lane angle wrap.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Math/Matrix.h"
#include "Math/Primitives.h"
#include "Math/Quaternion.h"
#include "Math/Scalar.h"
#include "Math/tests/MathTestSupport.h"

namespace {

// Hands the product back by value so that a test can read its components straight away.
Vec4 Times(const Vec4& p, const Mtx44& m) {
  Vec4 out;
  TransformVector4(&out, &p, &m);
  return out;
}

TEST(Mtx44Reflect, MirrorsPointsThroughTheNormalisedPlane) {
  // y = 2 given with an unnormalised normal: (0, 3, 0, -6).
  Plane plane;
  // Dividing by the normal's length of 3 gives (0, 1, 0, -2), so w holds the negated distance. A
  // point at y = 5 is 3 above the plane and lands 3 below it, at 2 - 3 = -1.
  plane.x = 0;
  plane.y = 3;
  plane.z = 0;
  plane.w = -6;
  Mtx44 m;
  Mtx44Reflect(&m, &plane);
  const Vec4 p = Times(V(1, 5, -3, 1), m);
  EXPECT_FLOAT_EQ(1, p.x);
  EXPECT_FLOAT_EQ(-1, p.y);
  EXPECT_FLOAT_EQ(-3, p.z);
  EXPECT_FLOAT_EQ(1, p.w);
  // A tilted plane through the origin: x = z. Its points stay, its normal flips.
  plane.x = 1;
  plane.y = 0;
  plane.z = -1;
  plane.w = 0;
  Mtx44Reflect(&m, &plane);
  const Vec4 onPlane = Times(V(2, 7, 2, 1), m);
  EXPECT_NEAR(2, onPlane.x, 1e-6);
  EXPECT_NEAR(7, onPlane.y, 1e-6);
  EXPECT_NEAR(2, onPlane.z, 1e-6);
  // With w = 0 the vector is a direction, which a translation in the matrix cannot move.
  const Vec4 normal = Times(V(1, 0, -1, 0), m);
  EXPECT_NEAR(-1, normal.x, 1e-6);
  EXPECT_NEAR(1, normal.z, 1e-6);
  EXPECT_EQ(0.0f, m.m[0][3]);
  EXPECT_EQ(1.0f, m.m[3][3]);
}

TEST(Mtx44Reflect, AZeroNormalTakesTheNormalisationsSpecialValues) {
  Plane plane;
  plane.x = plane.y = plane.z = 0;
  plane.w = 5;
  Mtx44 m;
  Mtx44Reflect(&m, &plane);
  // PlaneNormalize gives (0, 0, 0, 0): the identity.
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_EQ(r == c ? 1.0f : 0.0f, m.m[r][c]) << r << c;
}

TEST(WrapAngles4, PutsEveryLaneIntoMinusPiToPi) {
  const float twoPi = 6.2831855f;
  // 4 is above pi and loses one turn, -4 gains one, and 0.5 is left alone. The last lane drops
  // three turns; floats near 19.85 lie about 1.9e-6 apart, hence its looser bound.
  Vec4 in = V(4.0f, -4.0f, 0.5f, 3.0f * twoPi + 1.0f);
  Vec4 out;
  WrapAngles4(&out, &in);
  EXPECT_FLOAT_EQ(4.0f - twoPi, out.x);
  EXPECT_FLOAT_EQ(-4.0f + twoPi, out.y);
  EXPECT_EQ(0.5f, out.z);
  EXPECT_NEAR(1.0f, out.w, 2e-6);
  // Exact equality makes the scalar wrap the reference, so both forms must round alike.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(TLWrapAnglePi(in.Lane(i)), out.Lane(i)) << i;
  // In place.
  WrapAngles4(&in, &in);
  EXPECT_EQ(out.x, in.x);
}

}  // namespace
