/*
 * Compares quaternion, slerp, Euler and vector routines with hand-worked tables, and conversions
 * with each other in round trips. Quaternions store x, y, z, w, and their 4x4 matrices act on row
 * vectors, so the left factor of a product is applied first. Tolerances follow the arithmetic: a
 * tolerance of zero or a bit comparison marks results that must come out exactly.
 */
#include <gtest/gtest.h>

#include "Math/tests/MathTestSupport.h"

#include <bit>
#include <cmath>
#include <limits>
#include <random>

#include "Math/Quaternion.h"

namespace {

// A tolerance of 0 demands equal values but still lets -0 match 0. A NaN lane fails at any
// tolerance, so tests expecting NaN use isnan instead.
void ExpectVec(const Vec4& expected, const Vec4& actual, float tolerance, const char* what = "") {
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(expected.Lane(i), actual.Lane(i), tolerance) << what << " lane " << i;
}

// Extends a 3x3 rotation to 4x4 with zeros and a final 1, leaving no translation.
Mtx44 Rows(const float r[3][3]) {
  Mtx44 m{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) m.m[i][j] = r[i][j];
  m.m[3][3] = 1;
  return m;
}

TEST(Quaternion, NormalizeOverFourLanes) {
  Vec4 out;
  Vec4 v = V(3, 4, 0, 0);
  ExpectVec(V(0.6f, 0.8f, 0, 0), *Vec4Normalize(&out, &v), 1e-7f);
  v = V(0, 0, 0, 0);
  ExpectVec(V(0, 0, 0, 0), *Vec4Normalize(&out, &v), 0);
  v = V(1e-30f, 0, 0, 0);  // the squared length rounds to 0
  ExpectVec(V(0, 0, 0, 0), *Vec4Normalize(&out, &v), 0);
  // The squares overflow to infinity, and the expected result is infinity in all four lanes,
  // including the two that were zero.
  v = V(1e30f, 1e30f, 0, 0);
  Vec4Normalize(&out, &v);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(std::numeric_limits<float>::infinity(), out.Lane(i));
  // A single NaN reaches every lane through the shared length.
  v = V(1, std::numeric_limits<float>::quiet_NaN(), 0, 0);
  Vec4Normalize(&out, &v);
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(std::isnan(out.Lane(i)));
}

TEST(Quaternion, FromMatrixPicksItsComponentByTheDiagonal) {
  struct Case {
    float rows[3][3];
    Vec4 expected;
  } cases[] = {
      {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, V(0, 0, 0, 1)},
      {{{1, 0, 0}, {0, -1, 0}, {0, 0, -1}}, V(1, 0, 0, 0)},
      {{{-1, 0, 0}, {0, 1, 0}, {0, 0, -1}}, V(0, 1, 0, 0)},
      {{{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}}, V(0, 0, 1, 0)},
      {{{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}}, V(0, 0, 0.70710683f, 0.70710683f)},
      // Trace 0: w is chosen.
      {{{0, 1, 0}, {0, 0, 1}, {1, 0, 0}}, V(0.5f, 0.5f, 0.5f, 0.5f)},
      {{{0, 0, 1}, {1, 0, 0}, {0, 1, 0}}, V(-0.5f, -0.5f, -0.5f, 0.5f)},
      // Degenerate inputs still give a unit quaternion.
      {{{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}, V(0, 0, 0, 1)},
      {{{2, 0, 0}, {0, 2, 0}, {0, 0, 2}}, V(0, 0, 0, 0.99999994f)},
      {{{-1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, V(0, 0, 0, 0.99999994f)},
  };
  for (const auto& c : cases) {
    Mtx44 m = Rows(c.rows);
    Quat q;
    // For the zero matrix sqrt(1 + trace) / 2 would give w = 0.5, yet the table expects 1, so the
    // result has been scaled to unit length. The three half-turn rows have trace -1 and w = 0,
    // which is why another component must be picked there.
    QuatFromMtx44(&q, &m);
    ExpectVec(c.expected, q, 1e-7f);
    m.m[3][0] = 5;  // translation and column 3 are ignored
    m.m[0][3] = 7;
    Quat q2;
    QuatFromMtx44(&q2, &m);
    // Exact equality shows that the altered elements take no part in the arithmetic.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(q.Lane(i), q2.Lane(i));
  }
}

TEST(Quaternion, MatrixRoundTripKeepsTheRotation) {
  std::mt19937 rng(42);
  std::normal_distribution<float> n(0, 1);
  for (int i = 0; i < 1000; ++i) {
    // Four independent normal samples, once normalised, spread evenly over all rotations. The
    // fixed seed keeps the engine's sequence repeatable.
    Quat q = V(n(rng), n(rng), n(rng), n(rng));
    Vec4NormalizeSelf(&q);
    Mtx44 m;
    Mtx44FromQuat(&m, &q);
    Quat back;
    QuatFromMtx44(&back, &m);
    // q and -q describe the same rotation, so the sign is matched before the lanes are compared.
    const float sign =
        (q.Lane(0) * back.Lane(0) + q.Lane(1) * back.Lane(1) + q.Lane(2) * back.Lane(2) + q.Lane(3) * back.Lane(3)) < 0
            ? -1.0f
            : 1.0f;
    for (int k = 0; k < 4; ++k) ASSERT_NEAR(q.Lane(k), sign * back.Lane(k), 2e-6f);
    const float trace = m.m[0][0] + m.m[1][1] + m.m[2][2];
    // The trace of a rotation is 4w^2 - 1. From 0 upwards w is the chosen component and comes from
    // a positive root, so its sign is fixed.
    if (trace >= 0) {
      EXPECT_GE(back.w, 0.0f);
    }
  }
}

TEST(Quaternion, MatrixOfQuaternion) {
  Mtx44 m;
  // This quaternion has squared length 2 and is not normalised on the way: 1 - 2x^2 = -1 and 2xw =
  // 2. A caller needs a unit quaternion to get a pure rotation.
  Quat q = V(1, 0, 0, 1);
  Mtx44FromQuat(&m, &q);
  const float expected[4][4] = {{1, 0, 0, 0}, {0, -1, 2, 0}, {0, -2, -1, 0}, {0, 0, 0, 1}};
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_EQ(expected[r][c], m.m[r][c]);
  // Off the last element, w enters only in products with x, y or z, so with those at zero any w,
  // even 0, gives the identity.
  for (Quat scalar : {V(0, 0, 0, 0), V(0, 0, 0, 2)}) {
    Mtx44FromQuat(&m, &scalar);
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 4; ++c) EXPECT_EQ(r == c ? 1.0f : 0.0f, m.m[r][c]);
  }
}

TEST(Quaternion, ProductAppliesTheFirstOperandFirst) {
  const Quat z = V(0, 0, 0.70710678f, 0.70710678f), x = V(0.70710678f, 0, 0, 0.70710678f);
  Quat p;
  QuatMultiply(&p, &z, &x);
  // In Hamilton's notation this is x * z, the second operand on the left, which is where the -0.5
  // in y comes from.
  ExpectVec(V(0.5f, -0.5f, 0.5f, 0.5f), p, 1e-6f);
  Mtx44 mz, mx, mp;
  Mtx44FromQuat(&mz, &z);
  Mtx44FromQuat(&mx, &x);
  Mtx44FromQuat(&mp, &p);
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) {
      // The row-vector product mz * mx turns by z first and then by x, matching the operand order
      // of QuatMultiply.
      float sum = 0;
      for (int k = 0; k < 3; ++k) sum += mz.m[r][k] * mx.m[k][c];
      EXPECT_NEAR(sum, mp.m[r][c], 1e-6f);
    }
  Quat q = V(0.1f, -0.2f, 0.3f, 0.9f), conj, qq;
  QuatConjugate(&conj, &q);
  // The destination is the middle argument here. A quaternion times its conjugate leaves the
  // squared length in w, here 0.95.
  QuatMultiplyTo(&q, &qq, &conj);
  ExpectVec(V(0, 0, 0, 0.1f * 0.1f + 0.04f + 0.09f + 0.81f), qq, 1e-6f);
  const Quat identity = V(0, 0, 0, 1);
  QuatMultiply(&p, &identity, &q);
  ExpectVec(q, p, 0);
}

TEST(Quaternion, ConjugateSubtractsFromZeroAndCopiesW) {
  Quat q = V(-0.0f, 0.0f, 3, -0.0f), out;
  QuatConjugate(&out, &q);
  // Zero minus either zero is +0, whereas flipping the sign would turn the +0 in y into -0. The
  // copied w keeps its sign bit.
  EXPECT_EQ(0u, std::bit_cast<uint32_t>(out.x));
  EXPECT_EQ(0u, std::bit_cast<uint32_t>(out.y));
  EXPECT_EQ(-3.0f, out.z);
  EXPECT_EQ(0x80000000u, std::bit_cast<uint32_t>(out.w));
}

TEST(Quaternion, AssignAndOrWorkOnBitPatterns) {
  Vec4 a, b, out;
  // The words are compared as integers because a NaN never equals itself and -0 equals 0, so float
  // checks would miss a changed payload or sign.
  const uint32_t nan = 0x7FC01234u;
  a = V(std::bit_cast<float>(nan), -0.0f, 1, 2);
  Vec4Assign(&out, &a);
  EXPECT_EQ(nan, std::bit_cast<uint32_t>(out.x));
  EXPECT_EQ(0x80000000u, std::bit_cast<uint32_t>(out.y));
  a = V(std::bit_cast<float>(0x0F0F0000u), 0, 0, 0);
  b = V(std::bit_cast<float>(0x00F0000Fu), 0, 0, 0);
  Vec4Or(&out, &a, &b);
  EXPECT_EQ(0x0FFF000Fu, std::bit_cast<uint32_t>(out.x));
}

TEST(Slerp, Table) {
  // The 60 degrees are the angle between the two quaternions; the rotation itself is 120 degrees.
  const Quat turn60 = V(0, 0, 0.8660254f, 0.5f);  // dot 0.5 with the identity
  struct Case {
    Quat q0, q1;
    float t;
    Vec4 expected;
    float tolerance;
  } cases[] = {
      {V(0, 0, 0, 1), V(0, 0, 1, 0), 0.5f, V(0, 0, 0.70710677f, 0.70710677f), 1e-7f},
      {V(0, 0, 0, 1), V(0, 0, -1, 0), 0.5f, V(0, 0, -0.70710677f, 0.70710677f), 1e-7f},
      {V(0, 0, 0, 1), V(0, 0, 0, -1), 0.3f, V(0, 0, 0, 1), 0},
      {V(0, 0, 0, 1), turn60, 2.0f, V(0, 0, 0.86602521f, -0.50000012f), 1e-6f},
      {V(0, 0, 0, 2), V(0, 0, 0, 2), 0.25f, V(0, 0, 0, 2), 0},
      {V(0, 0, 0, 0), V(0, 0, 0, 0), 0.25f, V(0, 0, 0, 0), 0},
  };
  for (const auto& c : cases) {
    Quat out;
    // With dot -1 the expected result is q0 itself, so q1 is taken with its sign reversed to
    // follow the shorter arc. t is not clamped: t = 2 doubles 60 to 120 degrees, giving sine 0.866
    // and cosine -0.5.
    QuatSlerp(&out, &c.q0, &c.q1, c.t);
    ExpectVec(c.expected, out, c.tolerance);
  }
}

TEST(Slerp, LinearPathAboveTheLimitTrigonometricBelow) {
  const Quat q0 = V(0, 0, 0, 1);
  // cos b = 0.999991: linear blend, not renormalised.
  float c = 0.999991f, sn = std::sqrt(1 - c * c);
  Quat q1 = V(0, 0, sn, c), out;
  QuatSlerp(&out, &q0, &q1, 0.5f);
  // This is the squared length. A linear midpoint has (1 + cos b) / 2 = 0.9999955, far enough
  // below 1 for the tolerance to tell the two paths apart.
  const float len = out.z * out.z + out.w * out.w;
  EXPECT_NEAR(0.9999954f, len, 2e-7f);
  // cos b = 0.99998: the trigonometric path keeps unit length.
  c = 0.99998f;
  sn = std::sqrt(1 - c * c);
  q1 = V(0, 0, sn, c);
  QuatSlerp(&out, &q0, &q1, 0.5f);
  // A linear blend would fall short by 1e-5 here, ten times the tolerance.
  EXPECT_NEAR(1.0f, out.z * out.z + out.w * out.w, 1e-6f);
}

TEST(Slerp, ArcTangentSineAndAngleReduction) {
  Vec4 v = V(0, 1, -2, std::numeric_limits<float>::infinity()), out;
  Vec4ATan(&out, &v);
  EXPECT_EQ(0.0f, out.x);
  EXPECT_FLOAT_EQ(0.78539824f, out.y);
  EXPECT_FLOAT_EQ(-1.1071488f, out.z);
  EXPECT_FLOAT_EQ(1.5707964f, out.w);
  v = V(1e38f, 1e-5f, -1e38f, 0.5f);
  Vec4ATan(&out, &v);
  EXPECT_FLOAT_EQ(1.5707964f, out.x);
  // The cubic term of the arc tangent, about 3e-16, is below float precision at 1e-5, so the input
  // must come back unchanged.
  EXPECT_EQ(1e-5f, out.y);
  EXPECT_FLOAT_EQ(-1.5707964f, out.z);
  EXPECT_NEAR(std::atan(0.5f), out.w, 1e-6f);

  v = V(7, -7, 0, 1);
  Vec4Sin(&out, &v);
  // 7 exceeds a full turn and reduces to about 0.717 before the sine is taken.
  EXPECT_NEAR(0.65698642f, out.x, 1e-6f);
  EXPECT_EQ(-out.x, out.y);
  EXPECT_EQ(0.0f, out.z);

  // Beyond the 32-bit range the whole-turn count saturates instead of overflowing.
  v = V(1e12f, -1e12f, std::numeric_limits<float>::quiet_NaN(), 10.0f);
  Vec4ModAngles(&out, &v);
  const double twoPi = 6.2831854820251465;
  // Both signs end on the same count, -2147483648, so 1e12 grows to about 1.0135e12. Only angles
  // whose turn count fits in 32 bits are really reduced.
  EXPECT_EQ(static_cast<float>(1e12 + 2147483648.0 * twoPi), out.x);
  EXPECT_EQ(static_cast<float>(-1e12 + 2147483648.0 * twoPi), out.y);
  EXPECT_TRUE(std::isnan(out.z));
  // 10 / (2 pi) is about 1.59 and rounds to 2 turns, leaving about -2.57 rather than a positive
  // remainder.
  EXPECT_NEAR(10.0 - twoPi * 2, out.w, 1e-6);
}

TEST(Euler, SingleAnglesAndOrder) {
  Quat q;
  QuatFromEuler(&q, 0, 0, 0);
  ExpectVec(V(0, 0, 0, 1), q, 0);
  QuatFromEuler(&q, 0.5f, 0, 0);
  // The lanes hold the half angle: sin 0.25 and cos 0.25.
  ExpectVec(V(0.24740395f, 0, 0, 0.96891242f), q, 1e-7f);
  QuatFromEuler(&q, 0.3f, -0.7f, 1.1f);
  ExpectVec(V(-0.05754f, -0.36242f, 0.52917f, 0.76506f), q, 1e-5f);

  // Right angles taken in pairs expose the order, which is roll, then pitch, then yaw. In the last
  // case roll takes x to y and pitch takes y to z, so row 0 is (0, 0, 1).
  const float hp = 1.5707964f;
  struct Case {
    float p, y, r;
    float rows[3][3];
  } cases[] = {
      {hp, hp, 0, {{0, 0, -1}, {1, 0, 0}, {0, -1, 0}}},
      {0, hp, hp, {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}}},
      {hp, 0, hp, {{0, 0, 1}, {-1, 0, 0}, {0, -1, 0}}},
  };
  for (const auto& c : cases) {
    Mtx44 m;
    Mtx44FromEuler(&m, c.p, c.y, c.r);
    for (int r = 0; r < 3; ++r)
      for (int k = 0; k < 3; ++k) EXPECT_NEAR(c.rows[r][k], m.m[r][k], 2e-7f) << c.p << c.y << c.r;
  }
  // The matrix is the quaternion's matrix, bit for bit.
  Mtx44 a, b;
  Mtx44FromEuler(&a, 0.3f, -0.7f, 1.1f);
  // q still holds the quaternion of the same three angles from above, so nothing in between may
  // overwrite it.
  Mtx44FromQuat(&b, &q);
  for (int r = 0; r < 4; ++r)
    for (int k = 0; k < 4; ++k) EXPECT_EQ(std::bit_cast<uint32_t>(b.m[r][k]), std::bit_cast<uint32_t>(a.m[r][k]));
  // A full turn of pitch: near (0, 0, 0, -1).
  QuatFromEuler(&q, 6.2831855f, 0, 0);
  // Half of a full turn is pi, whose cosine is -1: the same rotation as the identity with the
  // opposite sign.
  ExpectVec(V(0, 0, 0, -1), q, 1e-6f);
}

TEST(Euler, AxisRotation34) {
  Mtx34 m, m2;
  Vec4 axis = V(0, 0, 1, 0), axis2 = V(0, 0, 2, 7);
  Mtx34RotationAxis(&m, &axis, 0.5f);
  // The axis is normalised and its w ignored, so length 2 and w = 7 must give exactly the same
  // matrix.
  Mtx34RotationAxis(&m2, &axis2, 0.5f);
  const float expected[3][4] = {{0.87758261f, -0.47942552f, 0, 0}, {0.47942552f, 0.87758261f, 0, 0}, {0, 0, 1, 0}};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c) {
      EXPECT_FLOAT_EQ(expected[r][c], m.m[r][c]);
      EXPECT_EQ(m.m[r][c], m2.m[r][c]);
    }
  Vec4 zero = V(0, 0, 0, 0);
  // Without an axis only the cosine on the diagonal remains, so the result is a scaling by 0.8776
  // and not a rotation.
  Mtx34RotationAxis(&m, &zero, 0.5f);
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_FLOAT_EQ(r == c ? 0.87758261f : 0.0f, m.m[r][c]);
}

}  // namespace
