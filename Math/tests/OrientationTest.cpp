/*
 * Checks rotation matrices, view matrices, quaternion conversions, lane compares and the
 * point-in-box test against small worked tables. Each test passes plain vectors by pointer, lets
 * the function fill an output object, and compares that lane by lane, with a tolerance where
 * rounding is expected and exactly elsewhere. Two layouts meet here: Mtx44 keeps translation in
 * its bottom row, Mtx34 in its last column, so the same rotation appears transposed between them.
 * Where the sign of zero or a mask matters, values are compared as bits, because float equality
 * cannot tell them apart.
 */
#include <gtest/gtest.h>

#include "Math/tests/MathTestSupport.h"

#include <bit>
#include <cmath>
#include <limits>

#include "Math/Orientation.h"
#include "Math/Quaternion.h"

namespace {

// A tolerance of 0 demands equal values, yet +0 and -0 still match because their difference is 0;
// a NaN entry fails at any tolerance.
void ExpectRows(const float (&expected)[4][4], const Mtx44& m, float tolerance) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(expected[r][c], m.m[r][c], tolerance) << "row " << r << " col " << c;
}

TEST(AxisRotation, NormalisesTheAxisAndMatchesTheThreeByFourForm) {
  Mtx44 m, mz;
  // Length 2 and w = 7 must both drop out: (0, 0, 2) normalises exactly to the unit axis, which is
  // why the two matrices can be compared without a tolerance below.
  Vec4 axis = V(0, 0, 2, 7), unit = V(0, 0, 1, 0);
  Mtx44RotationAxis(&m, &axis, 0.5f);
  Mtx44RotationNormal(&mz, &unit, 0.5f);
  const float expected[4][4] = {
      {0.87758261f, 0.47942552f, 0, 0}, {-0.47942552f, 0.87758261f, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
  ExpectRows(expected, m, 1e-7f);
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_EQ(mz.m[r][c], m.m[r][c]);
  // The 3x3 block is the transpose of the Mtx34 rotation for the same axis and angle.
  Vec4 skew = V(1, -2, 0.5f, 0);
  Mtx34 m34;
  Mtx44RotationAxis(&m, &skew, 1.3f);
  Mtx34RotationAxis(&m34, &skew, 1.3f);
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) EXPECT_EQ(m.m[r][c], m34.m[c][r]);
}

TEST(AxisRotation, ZeroAxisScalesByTheCosineAndNormalFormDoesNotNormalise) {
  Mtx44 m;
  // With no axis, the terms built from its components vanish and only the cosine is left on the
  // diagonal, so the result is a uniform scale and not the identity.
  Vec4 zero = V(0, 0, 0, 0);
  Mtx44RotationAxis(&m, &zero, 0.5f);
  const float c = 0.87758261f;
  const float expected[4][4] = {{c, 0, 0, 0}, {0, c, 0, 0}, {0, 0, c, 0}, {0, 0, 0, 1}};
  ExpectRows(expected, m, 1e-7f);
  Vec4 infinite = V(std::numeric_limits<float>::infinity(), 0, 0, 0);
  Mtx44RotationAxis(&m, &infinite, 0.5f);
  EXPECT_FALSE(std::isfinite(m.m[0][0]));
  // The axis enters squared: (1 - c) * 2 * 2 + c is about 1.367, where a unit axis would give
  // exactly 1.
  Vec4 twoX = V(2, 0, 0, 0);
  Mtx44RotationNormal(&m, &twoX, 0.5f);
  EXPECT_NEAR((1 - c) * 4 + c, m.m[0][0], 1e-6f);
}

TEST(LookTo, BuildsTheViewMatrix) {
  Mtx44 m;
  // The w lanes 9, 5 and -3 are there to show that they do not reach the matrix.
  Vec4 eye = V(1, 2, 3, 9), dir = V(0, 0, 1, 5), up = V(0, 1, 0, -3);
  Mtx44LookTo(&m, &eye, &dir, &up);
  const float a[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {-1, -2, -3, 1}};
  ExpectRows(a, m, 0);
  dir = V(1, 0, 0, 0);
  Mtx44LookTo(&m, &eye, &dir, &up);
  // The view axes are the columns: right = up x dir = (0, 0, -1), then up, then dir. The bottom
  // row is minus the eye's dot product with each: 3, -2, -1.
  const float b[4][4] = {{0, -0.0f, 1, 0}, {0, 1, 0, 0}, {-1, 0, 0, 0}, {3, -2, -1, 1}};
  ExpectRows(b, m, 0);
  // Scaling by a power of two changes nothing, bit for bit; LookAt agrees.
  Mtx44 scaled, at;
  // target - eye is (1, 0, 0) in x, y and z, the same direction as dir, so LookAt has to reproduce
  // LookTo.
  Vec4 dir8 = V(8, 0, 0, 0), up4 = V(0, 4, 0, 0), target = V(2, 2, 3, -1);
  Mtx44LookTo(&scaled, &eye, &dir8, &up4);
  Mtx44LookAt(&at, &eye, &target, &up);
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) {
      EXPECT_EQ(std::bit_cast<uint32_t>(m.m[r][c]), std::bit_cast<uint32_t>(scaled.m[r][c]));
      EXPECT_EQ(std::bit_cast<uint32_t>(m.m[r][c]), std::bit_cast<uint32_t>(at.m[r][c]));
    }
  // A zero direction leaves only the bottom row.
  Vec4 zero = V(0, 0, 0, 0);
  // The up axis is rebuilt from the other two, so it collapses with them, and the eye's
  // translation becomes 0 as well.
  Mtx44LookTo(&m, &eye, &zero, &up);
  const float z[4][4] = {{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 1}};
  ExpectRows(z, m, 0);
}

TEST(QuatMatrix34, FromQuaternionAndTranslate) {
  struct Case {
    Quat q;
    float rows[3][3];
    float tolerance;
  } cases[] = {
      {V(0, 0, 0, 1), {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, 0},
      {V(0.1f, 0.2f, 0.3f, 0.9f), {{0.74f, -0.5f, 0.42f}, {0.58f, 0.8f, -0.06f}, {-0.3f, 0.3f, 0.9f}}, 1e-6f},
      {V(1, 2, 3, 4), {{-25, -20, 22}, {28, -19, 4}, {-10, 20, -9}}, 0},
      {V(0, 0, 0, 0), {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, 0},
      {V(0, 0, 0, 2), {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, 0},
  };
  // The quaternion is not normalised first: (1, 2, 3, 4) gives 1 - 2 * (2 * 2 + 3 * 3) = -25 in
  // the first entry. Every term besides the 1 has a factor x, y or z, so (0, 0, 0, w) yields the
  // identity for any w, even 0.
  for (const auto& c : cases) {
    Mtx34 m;
    Mtx34FromQuat(&m, &c.q);
    for (int r = 0; r < 3; ++r) {
      for (int k = 0; k < 3; ++k) EXPECT_NEAR(c.rows[r][k], m.m[r][k], c.tolerance);
      EXPECT_EQ(0.0f, m.m[r][3]);
    }
    // The 3x3 block is the transpose of the Mtx44 of the same quaternion.
    Mtx44 m44;
    Mtx44FromQuat(&m44, &c.q);
    for (int r = 0; r < 3; ++r)
      for (int k = 0; k < 3; ++k) EXPECT_EQ(m44.m[k][r], m.m[r][k]);
  }
  Mtx34 in{}, out;
  // Serves the last check: even a zero translation does arithmetic on this entry, and -0 + 0 is
  // +0, whereas a plain copy would keep the sign bit.
  in.m[0][1] = -0.0f;
  in.m[1][3] = 5;
  Mtx34Translate(&out, &in, 1, 2, 3);
  EXPECT_EQ(1.0f, out.m[0][3]);
  EXPECT_EQ(7.0f, out.m[1][3]);
  EXPECT_EQ(3.0f, out.m[2][3]);
  Mtx34Translate(&out, &in, 0, 0, 0);
  EXPECT_EQ(0u, std::bit_cast<uint32_t>(out.m[0][1]));  // negative zero becomes +0
}

TEST(RotationBetween, Table) {
  struct Case {
    Vec4 from, to, expected;
    float tolerance;
  } cases[] = {
      {V(0, 1, 0, 0), V(1, 0, 0, 0), V(0, 0, -0.70710677f, 0.70710677f), 1e-7f},
      {V(0, 1, 0, 0), V(0, 2, 0, 0), V(0, 0, 0, 1), 0},
      {V(0, 1, 0, 0), V(0, 1, 0.0001f, 0), V(0, 0, 0, 1), 0},
      {V(0, 1, 0, 0), V(0, -1, 0, 0), V(0, 0, -1, 0), 0},
      {V(1, 0, 0, 0), V(-1, 0, 0, 0), V(0, 0, 1, 0), 0},
      {V(0, 1, 0, 0), V(0.001f, -1, 0, 0), V(0, 0, -1, 0), 0},
      {V(0, 1, 0, 0), V(0.01f, -1, 0, 0), V(0, 0, -0.9999875f, 0.0049974f), 1e-6f},
      {V(0, 0, 0, 0), V(1, 0, 0, 0), V(0, 0, 0, 0.70710677f), 1e-7f},
  };
  // Inputs are scaled to unit length, so (0, 2, 0) counts as parallel to (0, 1, 0). Near the ends
  // the result snaps: 0.0001 off parallel is exactly the identity, 0.001 off opposite is exactly a
  // half turn, while 0.01 off is still computed. That row's w is 0.0049974 where exact arithmetic
  // gives 0.0049998, a gap wider than its tolerance, so reordering the float operations can fail
  // it.
  for (const auto& c : cases) {
    Quat q;
    // The output sits between the two inputs in the argument list.
    QuatRotationBetween(&c.from, &q, &c.to);
    for (int i = 0; i < 4; ++i)
      EXPECT_NEAR(c.expected.Lane(i), q.Lane(i), c.tolerance) << c.to.x << "," << c.to.y << " lane " << i;
  }
}

TEST(VectorCompare, MasksAndSummaries) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  Vec4 a = V(1, nan, 3, 0), b = V(0, 0, 3, -0.0f), out;
  Vec4CmpGt(&out, &a, &b);
  // The NaN lane is set here and in the less-than mask too, unlike the plain C++ operators; equal
  // lanes, including 0 against -0, are clear in both. An all-ones lane is itself a NaN, hence the
  // comparison as bits.
  const uint32_t gt[4] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0, 0};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(gt[i], std::bit_cast<uint32_t>(out.Lane(i)));
  Vec4CmpLt(&out, &a, &b);
  const uint32_t lt[4] = {0, 0xFFFFFFFFu, 0, 0};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(lt[i], std::bit_cast<uint32_t>(out.Lane(i)));
  // mixed equals two in a single lane, which is enough to make the strict all-lanes test false.
  const Vec4 two = V(2, 2, 2, 2), ones = V(1, 1, 1, 1), mixed = V(1, 1, 2, 1);
  EXPECT_TRUE(Vec4AllGreater(&two, &ones));
  EXPECT_FALSE(Vec4AllGreater(&two, &mixed));
  EXPECT_TRUE(Vec4AllLess(&ones, &two));
  EXPECT_FALSE(Vec4AllLess(&two, &ones));
  QuatSetIdentity(&out);
  EXPECT_EQ(1.0f, out.w);
  EXPECT_EQ(0.0f, out.x);
  Vec4SplatEpsilon(&out);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(0x34000000u, std::bit_cast<uint32_t>(out.Lane(i)));
}

}  // namespace

#include "Math/Primitives.h"

namespace {

TEST(OrientedBox, PointInsideWithInclusiveBoundsAndNaNOutside) {
  Mtx44 frame{};
  // Axes rotated a quarter turn about z, centre (10, 0, 0).
  frame.m[0][1] = 1;
  frame.m[1][0] = -1;
  frame.m[2][2] = 1;
  frame.m[3][0] = 10;
  frame.m[3][3] = 1;
  const Vec4 half = V(1, 2, 3, 0);
  Obb box;
  ObbSet(&box, &half, &frame);
  EXPECT_EQ(10.0f, box.frame.m[3][0]);
  EXPECT_EQ(2.0f, box.halfExtents.y);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    Vec4 p;
    bool inside;
  } cases[] = {
      {V(10, 0, 0, 77), true},                              // the centre; w plays no part
      {V(10, 1, 0, 1), true},                               // on the face of axis 0 (which points along +y)
      {V(10, 1.001f, 0, 1), false}, {V(8, 0, 0, 1), true},  // axis 1 points along -x: half extent 2
      {V(7.99f, 0, 0, 1), false},   {V(10, 0, -3, 1), true}, {V(10, 0, -3.01f, 1), false}, {V(nan, 0, 0, 1), false},
  };
  for (const auto& c : cases) EXPECT_EQ(c.inside, PointInObb(&c.p, &box)) << c.p.x << "," << c.p.y << "," << c.p.z;
  // The fourth lane takes part in the bounds test with a distance of 0, so -1 there rejects even
  // the centre, while the 0 used above passes.
  const Vec4 negativeW = V(1, 1, 1, -1);
  ObbSet(&box, &negativeW, &frame);
  const Vec4 centre = V(10, 0, 0, 1);
  EXPECT_FALSE(PointInObb(&centre, &box));
  // A box without extent still contains its own centre, since 0 <= 0 holds in each lane.
  const Vec4 zero = V(0, 0, 0, 0);
  ObbSet(&box, &zero, &frame);
  EXPECT_TRUE(PointInObb(&centre, &box));
}

}  // namespace
