/*
 * Checks the routines that make rows orthonormal and those that build vectors perpendicular to a
 * given one. The inputs are small enough to solve by hand, so the expected lanes can be derived on
 * paper. The tests share no state. Several calls pass one array as both input and output, so a
 * routine must not overwrite a row it still has to read.
 */
#include <gtest/gtest.h>

#include "Math/tests/MathTestSupport.h"

#include <cstring>

#include "Math/Orthonormal.h"

namespace {

TEST(Orthonormalize, ThreeByThreeRows) {
  const float in[9] = {1, 2, 2, 5, 0, 1, 3, 6, 4};
  float out[9];
  Orthonormalize3x3(out, in);
  EXPECT_FLOAT_EQ(1.0f / 3, out[0]);
  EXPECT_FLOAT_EQ(2.0f / 3, out[1]);
  EXPECT_FLOAT_EQ(2.0f / 3, out[2]);
  // Row 1 loses its part along row 0: (5, 0, 1) - 7/9 (1, 2, 2) = (38, -14, -5) / 9, then is
  // divided by its length sqrt(1665) / 9.
  EXPECT_NEAR(0.931272f, out[3], 1e-6f);
  EXPECT_NEAR(-0.3431f, out[4], 1e-5f);
  EXPECT_NEAR(-0.122536f, out[5], 1e-6f);
  // Row 2 has no expected lanes above, so these dot products are what cover it.
  for (int a = 0; a < 3; ++a)
    for (int b = 0; b < 3; ++b) {
      const float dot = out[3 * a] * out[3 * b] + out[3 * a + 1] * out[3 * b + 1] + out[3 * a + 2] * out[3 * b + 2];
      EXPECT_NEAR(a == b ? 1.0f : 0.0f, dot, 1e-6f);
    }
  float identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  Orthonormalize3x3(identity, identity);  // in place
  for (int i = 0; i < 9; ++i) EXPECT_EQ(i % 4 == 0 ? 1.0f : 0.0f, identity[i]);
}

TEST(Orthonormalize, Vec4RowsLeaveWhatIsNotTheirs) {
  // The w lanes 5, 6 and 7 must not enter the lengths: row 0 still has length 3.
  Vec4 rows[4] = {V(1, 2, 2, 5), V(0, 1, 3, 6), V(4, 0, 1, 7), V(9, 9, 9, 9)};
  Orthonormalize3Vec4(rows, rows);
  EXPECT_FLOAT_EQ(1.0f / 3, rows[0].x);
  EXPECT_FLOAT_EQ(2.0f / 3, rows[0].y);
  EXPECT_NEAR(-0.522976f, rows[1].x, 1e-6f);
  EXPECT_NEAR(-0.457604f, rows[1].y, 1e-6f);
  EXPECT_NEAR(0.719092f, rows[1].z, 1e-6f);
  for (int k = 0; k < 3; ++k) EXPECT_EQ(0.0f, rows[k].w);
  EXPECT_EQ(9.0f, rows[3].x);

  Vec4 strided[6] = {V(1, 2, 2, 5),     V(-1, -1, -1, -1), V(0, 1, 3, 6),
                     V(-2, -2, -2, -2), V(4, 0, 1, 7),     V(-3, -3, -3, -3)};
  Vec4 out[6];
  for (Vec4& v : out) v = V(42, 42, 42, 42);
  // The odd input vectors must not be read as rows, and the 42s show that the odd outputs are not
  // written.
  Orthonormalize3Stride32(out, strided);
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(rows[k].x, out[2 * k].x);
    EXPECT_EQ(rows[k].z, out[2 * k].z);
    EXPECT_EQ(42.0f, out[2 * k + 1].x);
    EXPECT_EQ(42.0f, out[2 * k + 1].w);
  }
}

TEST(Orthonormalize, FourRowsAndZeroRows) {
  // Here w is a full lane: (0, 0, 0, 4) becomes (0, 0, 0, 1).
  Vec4 rows[4] = {V(2, 0, 0, 0), V(0, 3, 0, 0), V(0, 0, 0, 4), V(0, 0, 5, 0)};
  Orthonormalize4Vec4(rows, rows);
  const Vec4 expected[4] = {V(1, 0, 0, 0), V(0, 1, 0, 0), V(0, 0, 0, 1), V(0, 0, 1, 0)};
  for (int k = 0; k < 4; ++k)
    for (int i = 0; i < 4; ++i) EXPECT_EQ(expected[k].Lane(i), rows[k].Lane(i));
  // A zero row stays zero instead of turning into NaN, and the later rows are still
  // orthonormalised: (1, 1, 0) loses its y part to row 1.
  Vec4 zeroFirst[3] = {V(0, 0, 0, 0), V(0, 2, 0, 0), V(1, 1, 0, 0)};
  Orthonormalize3Vec4(zeroFirst, zeroFirst);
  EXPECT_EQ(0.0f, zeroFirst[0].x);
  EXPECT_EQ(1.0f, zeroFirst[1].y);
  EXPECT_FLOAT_EQ(1.0f, zeroFirst[2].x);
  EXPECT_FLOAT_EQ(0.0f, zeroFirst[2].y);
}

TEST(Perpendicular, Pairs) {
  struct Case {
    float v[3], p[3], q[3];
  } cases[] = {
      {{1, 2, 3}, {5, -1, -1}, {1, 16, -11}},
      {{1, 2, -3}, {5, -1, 1}, {-1, -16, -11}},
      {{1, 0, 0}, {0, -1, -1}, {0, 1, -1}},
  };
  for (const auto& c : cases) {
    float p[3], q[3];
    // q is the cross product v x p, and neither is normalised. For v = (1, 2, 3), p = (5, -1, -1)
    // gives v.p = 5 - 2 - 3 = 0.
    Vec3PerpendicularPair(p, q, c.v);
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(c.p[i], p[i]);
      EXPECT_EQ(c.q[i], q[i]);
    }
  }
  float p[3], q[3];
  const float v[3] = {1, 0, -3};
  Vec3PerpendicularPair(p, q, v);
  EXPECT_EQ(3.0f, p[0]);
  EXPECT_EQ(-1.0f, p[1]);
  EXPECT_EQ(1.0f, p[2]);

  Vec4 p4, q4;
  Vec4 a = V(1, 2, 3, 7);
  Vec4PerpendicularPair(&p4, &q4, &a);
  const Vec4 ep = V(5, -1, -1, -1), eq = V(1, 16, -11, 0);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(ep.Lane(i), p4.Lane(i));
    EXPECT_EQ(eq.Lane(i), q4.Lane(i));
  }
  a = V(1, -2, 3, 7);
  Vec4PerpendicularPair(&p4, &q4, &a);
  const Vec4 ep2 = V(-5, -1, 1, 1);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(ep2.Lane(i), p4.Lane(i));

  a = V(3, 0, 0, 5);
  // Only p gets unit length; q = a x p keeps the length of a, here 3, hence 3 * 0.7071 = 2.1213.
  Vec4PerpendicularPairUnit(&p4, &q4, &a);
  EXPECT_EQ(0.0f, p4.x);
  EXPECT_FLOAT_EQ(-0.70710683f, p4.y);
  EXPECT_FLOAT_EQ(-0.70710683f, p4.z);
  EXPECT_EQ(0.0f, p4.w);
  EXPECT_FLOAT_EQ(2.1213205f, q4.y);
  EXPECT_FLOAT_EQ(-2.1213205f, q4.z);
  EXPECT_EQ(0.0f, q4.w);

  Vec4 u1, u2, u3;
  a = V(1, 2, 3, 4);
  Vec4OrthogonalComplement(&u1, &u2, &u3, &a);
  // These are perpendicular to a and to each other, for example 3 + 8 - 3 - 8 = 0 for e1, and keep
  // a's squared length of 30.
  const Vec4 e1 = V(3, 4, -1, -2), e2 = V(-4, 3, -2, 1), e3 = V(-2, 1, 4, -3);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(e1.Lane(i), u1.Lane(i));
    EXPECT_EQ(e2.Lane(i), u2.Lane(i));
    EXPECT_EQ(e3.Lane(i), u3.Lane(i));
  }
}

}  // namespace
