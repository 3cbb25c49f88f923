/*
 * Checks the matrix builders, composites, products and transposes, along with a vector product,
 * against literal matrices, a double-precision oracle, and loops that restate the rounding rule
 * term by term. A Mtx44 acts on row vectors, with its translation in row 3 and its first factor
 * applied first. A Mtx34 acts on column vectors, with its translation in column 3, and
 * Mtx34Multiply(out, a, b) forms b x a, so a is again applied first. The same transform therefore
 * has transposed 3x3 blocks in the two types, and many checks rest on that. Bit comparisons are
 * used where signs of zero and last-place rounding matter, tolerances where the reference is
 * computed in double.
 */
#include "Math/Matrix.h"
#include "Math/MatrixCompose.h"
#include "Math/Scalar.h"
#include "Math/MathInternal.h"

#include <gtest/gtest.h>

#include "Math/tests/MathTestSupport.h"

#include "Math/tests/MathOracle.h"

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>

namespace {

// Comparing bit patterns tells -0 from +0, which == does not, and lets identical NaNs match. The
// builder tests rely on this for their zero entries.
template <int Rows>
void ExpectSameBits(const float (&a)[Rows][4], const float (&b)[Rows][4], const char* what) {
  for (int r = 0; r < Rows; ++r) {
    for (int c = 0; c < 4; ++c) {
      EXPECT_EQ(B(a[r][c]), B(b[r][c])) << what << " [" << r << "][" << c << "]";
    }
  }
}

// The 3x3 block of a Mtx34 is the transpose of the Mtx44's, bit for bit.
void ExpectTransposedBlock(const Mtx44& m44, const Mtx34& m34, const char* what) {
  // Covers the block alone. A translation, in row 3 of one type and column 3 of the other, has to
  // be checked by the caller.
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) {
      EXPECT_EQ(B(m34.m[r][c]), B(m44.m[c][r])) << what << " [" << r << "][" << c << "]";
    }
  }
}

// Entries keep their places, so the result is still in row-vector form: products are written in
// the same order as the Mtx44 ones, and a comparison with a column-form oracle needs a transpose.
OracleMat4 ToOracle(const Mtx44& m) {
  OracleMat4 e;
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) {
      e(r, c) = m.m[r][c];
    }
  }
  return e;
}

// A Mtx34 as the 4x4 matrix it stands for, bottom row (0, 0, 0, 1).
OracleMat4 ToOracle(const Mtx34& m) {
  OracleMat4 e = OracleIdentity();
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 4; ++c) {
      e(r, c) = m.m[r][c];
    }
  }
  return e;
}

// Pass 3 rows for a Mtx34 and 4 for a Mtx44; asking for 4 from a Mtx34 would read past the end of
// its array.
template <class M>
void ExpectNear(const M& m, const OracleMat4& e, int rows, double tolerance, const char* what) {
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < 4; ++c) {
      EXPECT_NEAR(m.m[r][c], e(r, c), tolerance) << what << " [" << r << "][" << c << "]";
    }
  }
}

// GoogleTest builds a new fixture object for each test, so the generator starts from the same seed
// in each one. Within a test the draws are sequential: adding one changes all the values after it.
class MatrixRandom : public ::testing::Test {
 protected:
  std::mt19937 rng{20261216u};

  // The distribution is built afresh on each call, so the generator is the one piece of state
  // carried between draws.
  float Value(float lo = -4.0f, float hi = 4.0f) { return std::uniform_real_distribution<float>(lo, hi)(rng); }

  // Column 3 is random too, not (0, 0, 0, 1), so a product that took its factors to be affine
  // would fail.
  Mtx44 Random44() {
    Mtx44 m;
    for (auto& row : m.m) {
      for (float& v : row) {
        v = Value();
      }
    }
    return m;
  }

  Mtx34 Random34() {
    Mtx34 m;
    for (auto& row : m.m) {
      for (float& v : row) {
        v = Value();
      }
    }
    return m;
  }
};

TEST(MatrixBuilders, AxisRotationsHoldTheSeriesValues) {
  for (float angle : {0.3f, -2.0f, 3.0f, 10.0f}) {
    float s = 0;
    float c = 0;
    // The expected entries come from the library's own sine and cosine because the comparison is
    // to the bit; std::sin could differ in the last place. The angles include 10, more than a full
    // turn.
    FastSinCos(&s, &c, angle);
    const float ns = -s;
    Mtx44 m44;
    Mtx34 m34;
    // Row-vector form: row 1 is the image of (0, 1, 0), namely (0, c, s). The Mtx34 expectations
    // below hold the same image in column 1, which moves the minus sign across the diagonal.
    const float x44[4][4] = {{1, 0, 0, 0}, {0, c, s, 0}, {0, ns, c, 0}, {0, 0, 0, 1}};
    ExpectSameBits(Mtx44RotationX(&m44, angle)->m, x44, "44 x");
    const float y44[4][4] = {{c, 0, ns, 0}, {0, 1, 0, 0}, {s, 0, c, 0}, {0, 0, 0, 1}};
    ExpectSameBits(Mtx44RotationY(&m44, angle)->m, y44, "44 y");
    const float z44[4][4] = {{c, s, 0, 0}, {ns, c, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    ExpectSameBits(Mtx44RotationZ(&m44, angle)->m, z44, "44 z");
    const float x34[3][4] = {{1, 0, 0, 0}, {0, c, ns, 0}, {0, s, c, 0}};
    ExpectSameBits(Mtx34RotationX(&m34, angle)->m, x34, "34 x");
    const float y34[3][4] = {{c, 0, s, 0}, {0, 1, 0, 0}, {ns, 0, c, 0}};
    ExpectSameBits(Mtx34RotationY(&m34, angle)->m, y34, "34 y");
    const float z34[3][4] = {{c, ns, 0, 0}, {s, c, 0, 0}, {0, 0, 1, 0}};
    ExpectSameBits(Mtx34RotationZ(&m34, angle)->m, z34, "34 z");
  }
}

TEST(MatrixBuilders, RotationEdgeCases) {
  // About Y by 0: the identity, with -s a negative zero.
  Mtx44 m;
  Mtx44RotationY(&m, 0.0f);
  const float identityWithNegZero[4][4] = {{1, 0, -0.0f, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
  ExpectSameBits(m.m, identityWithNegZero, "y0");

  // About Z by pi/2, (1, 0, 0) goes to (c, s, 0) with c ~ 0 and s = 1, in
  // both conventions.
  const float quarter = std::bit_cast<float>(0x3FC90FDBu);
  Mtx44RotationZ(&m, quarter);
  // The float nearest pi/2 is not pi/2 itself, so the cosine gets a tolerance, while the sine is
  // close enough to 1 to round to it exactly.
  EXPECT_NEAR(m.m[0][0], 0.0f, 1e-6f);
  EXPECT_EQ(m.m[0][1], 1.0f);
  Mtx34 n;
  Mtx34RotationZ(&n, quarter);
  // The image of (1, 0, 0) is row 0 of the Mtx44 and column 0 of the Mtx34, hence the swapped
  // indices.
  EXPECT_EQ(B(n.m[0][0]), B(m.m[0][0]));
  EXPECT_EQ(B(n.m[1][0]), B(m.m[0][1]));

  // About Y by a, (1, 0, 0) goes to (cos a, 0, -sin a) in both conventions.
  Mtx44RotationY(&m, 0.7f);
  Mtx34RotationY(&n, 0.7f);
  EXPECT_NEAR(m.m[0][0], std::cos(0.7), 1e-6);
  EXPECT_NEAR(m.m[0][2], -std::sin(0.7), 1e-6);
  EXPECT_EQ(B(n.m[2][0]), B(m.m[0][2]));
}

TEST(MatrixBuilders, TranslationsAndScales) {
  Mtx44 m;
  const float t44[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {1, 2, 3, 1}};
  ExpectSameBits(Mtx44Translation(&m, 1, 2, 3)->m, t44, "t44");
  // The 99 in w must be ignored by both vector forms: t44 expects 1 in the corner, and a Mtx34 has
  // no place for it. The 5 in sv below plays the same part for the scale.
  const Vec4 t = {1, 2, 3, 99};
  ExpectSameBits(Mtx44TranslationFromVec(&m, &t)->m, t44, "t44 vec");
  const float s44[4][4] = {{2, 0, 0, 0}, {0, 3, 0, 0}, {0, 0, 4, 0}, {0, 0, 0, 1}};
  ExpectSameBits(Mtx44Scale(&m, 2, 3, 4)->m, s44, "s44");
  const Point3 sp = {2, 3, 4};
  ExpectSameBits(Mtx44ScaleFromPoint(&m, &sp)->m, s44, "s44 point");
  ExpectSameBits(Mtx44SetIdentity(&m)->m, Mtx44Identity.m, "identity44");

  Mtx34 n;
  const float t34[3][4] = {{1, 0, 0, 1}, {0, 1, 0, 2}, {0, 0, 1, 3}};
  ExpectSameBits(Mtx34Translation(&n, 1, 2, 3)->m, t34, "t34");
  ExpectSameBits(Mtx34TranslationFromVec(&n, &t)->m, t34, "t34 vec");
  const float s34[3][4] = {{2, 0, 0, 0}, {0, 3, 0, 0}, {0, 0, 4, 0}};
  ExpectSameBits(Mtx34Scale(&n, 2, 3, 4)->m, s34, "s34");
  const Vec4 sv = {2, 3, 4, 5};
  ExpectSameBits(Mtx34ScaleFromVec(&n, &sv)->m, s34, "s34 vec");
  ExpectSameBits(Mtx34SetIdentity(&n)->m, Mtx34Identity.m, "identity34");

  Mtx44 copy;
  Mtx44Translation(&m, 4, 5, 6);
  EXPECT_EQ(copy.Mtx44Copy(&m), &copy);
  ExpectSameBits(copy.m, m.m, "copy");
}

// The row-vector form of a 3x4 transform moves points the same way, bit for bit.
TEST(MatrixBuilders, AssignFromMatrix34GivesTheRowVectorForm) {
  Mtx34 n;
  const Vec4 t = {1.5f, -2, 3, 0}, e = {0.3f, -1.1f, 2.2f, 0}, s = {2, 0.5f, 3, 1};
  Mtx34ComposeVec(&n, &t, &e, &s);
  Mtx44 m;
  // Fills the target with a non-zero pattern so that an entry the conversion leaves unwritten
  // shows up, above all in the last column, which has no source in a Mtx34.
  std::memset(&m, 0xCD, sizeof(m));
  EXPECT_EQ(m.AssignFromMatrix34(&n), &m);
  ExpectTransposedBlock(m, n, "block");
  const float lastColumn[4] = {m.m[0][3], m.m[1][3], m.m[2][3], m.m[3][3]};
  const float expectedColumn[4] = {0, 0, 0, 1};
  const float translation[3] = {m.m[3][0], m.m[3][1], m.m[3][2]};
  const float expectedTranslation[3] = {n.m[0][3], n.m[1][3], n.m[2][3]};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(B(lastColumn[i]), B(expectedColumn[i])) << i;
  for (int i = 0; i < 3; ++i) EXPECT_EQ(B(translation[i]), B(expectedTranslation[i])) << i;
  Mtx44 self;
  self.AssignFromMatrix34(&Mtx34Identity);
  ExpectSameBits(self.m, Mtx44Identity.m, "identity");
}

TEST(MatrixBuilders, ConstantMatricesMatchTheBuilders) {
  Mtx34 scale;
  Mtx34 turn;
  Mtx34 halfTurn;
  // The constant is held to the bits of a product, unit scale first and then the turn, so its zero
  // entries must carry the signs that the product gives them.
  Mtx34Scale(&scale, 1, 1, 1);
  Mtx34RotationY(&turn, std::bit_cast<float>(0x40490FDBu));
  Mtx34Multiply(&halfTurn, &scale, &turn);
  ExpectSameBits(Mtx34HalfTurnY.m, halfTurn.m, "half turn");
  // These two do not depend on the builders, so a mistake shared by the constant and the rotation
  // would still be noticed.
  EXPECT_NEAR(Mtx34HalfTurnY.m[0][0], -1.0f, 1e-6f);
  EXPECT_NEAR(Mtx34HalfTurnY.m[0][2], 0.0f, 1e-6f);

  const float quarter = std::bit_cast<float>(0x3FC90FDBu);
  Mtx44 m;
  // The constants must carry whatever small cosine the builder yields for a rounded quarter turn,
  // not a tidied zero.
  ExpectSameBits(Mtx44QuarterTurnZNeg.m, Mtx44RotationZ(&m, -quarter)->m, "z neg");
  ExpectSameBits(Mtx44QuarterTurnXNeg.m, Mtx44RotationX(&m, -quarter)->m, "x neg");
  ExpectSameBits(Mtx44QuarterTurnXPos.m, Mtx44RotationX(&m, quarter)->m, "x pos");
}

// These build column-vector matrices, so the rightmost factor acts first. They match a Mtx34
// directly and a Mtx44 after a transpose.
OracleMat4 Rotation(double angle, int axis) { return OracleRotation(angle, axis); }
OracleMat4 Translation(double x, double y, double z) { return OracleTranslation(x, y, z); }
OracleMat4 Scale(double x, double y, double z) { return OracleScale(x, y, z); }

constexpr int kAxisX = 0;
constexpr int kAxisY = 1;
constexpr int kAxisZ = 2;

TEST_F(MatrixRandom, CompositesAgreeAcrossConventionsAndWithEigen) {
  for (int i = 0; i < 100; ++i) {
    const Point3 e = {Value(), Value(), Value()};
    // The w lanes of the angles and the translation are random. The Vec4 and Point3 forms are
    // expected to agree, so neither may let w through.
    const Vec4 ev = {e.x, e.y, e.z, Value()};
    const Point3 t = {Value(-50, 50), Value(-50, 50), Value(-50, 50)};
    const Vec4 tv = {t.x, t.y, t.z, Value()};
    const Point3 sc = {Value(0.5f, 3), Value(0.5f, 3), Value(0.5f, 3)};
    const Vec4 sv = {sc.x, sc.y, sc.z, 1};

    // X first, then Z, then Y: in column form Ry Rz Rx.
    const OracleMat4 r = Rotation(e.y, kAxisY) * Rotation(e.z, kAxisZ) * Rotation(e.x, kAxisX);
    Mtx44 m44;
    Mtx34 m34;
    Mtx34 other;
    Mtx44FromEulerXZY(&m44, &e);
    Mtx34FromEulerPoint3(&m34, &e);
    ExpectTransposedBlock(m44, m34, "euler");
    ExpectSameBits(Mtx34FromEuler(&other, &ev)->m, m34.m, "euler vec");
    ExpectNear(m34, r, 3, 1e-5, "euler 34");
    ExpectNear(m44, OracleTranspose(r), 4, 1e-5, "euler 44");

    // Rotation, then translation.
    Mtx44FromTranslationEuler(&m44, &t, &e);
    Mtx34FromTranslationEuler(&m34, &tv, &ev);
    ExpectTransposedBlock(m44, m34, "translation euler");
    const OracleMat4 tr = Translation(t.x, t.y, t.z) * r;
    // The tolerance is ten times that of the bare rotation because translations reach 50, where
    // neighbouring floats are about 4e-6 apart.
    ExpectNear(m34, tr, 3, 1e-4, "translation euler 34");
    ExpectNear(m44, OracleTranspose(tr), 4, 1e-4, "translation euler 44");

    // Scale, rotation, translation.
    Mtx44Compose(&m44, &tv, &e, &sc);
    Mtx34Compose(&m34, &t, &e, sc.x, sc.y, sc.z);
    ExpectSameBits(Mtx34ComposeVec(&other, &tv, &ev, &sv)->m, m34.m, "compose vec");
    const OracleMat4 trs = tr * Scale(sc.x, sc.y, sc.z);
    ExpectNear(m34, trs, 3, 1e-4, "compose 34");
    ExpectNear(m44, OracleTranspose(trs), 4, 1e-4, "compose 44");
    // Uses == rather than ExpectTransposedBlock, so here the two types may differ in the sign of a
    // zero, though in nothing else.
    for (int row = 0; row < 3; ++row) {
      for (int col = 0; col < 3; ++col) {
        EXPECT_EQ(m34.m[row][col], m44.m[col][row]);
      }
      EXPECT_EQ(m34.m[row][3], m44.m[3][row]);
    }

    // Placement records: position at byte 16, angles at bytes 28..39.
    unsigned char placement[40];
    // Bytes outside the two fields keep this fill, which reads as huge negative floats, so a wrong
    // offset spoils the result visibly.
    std::memset(placement, 0xEE, sizeof(placement));
    std::memcpy(placement + 16, &t, 12);
    std::memcpy(placement + 28, &e, 12);
    Mtx44FromTransformZXY(&m44, placement);
    Mtx34FromTransformZXY(&m34, placement);
    // The order differs from the Euler builders above: Z acts first, then X, then Y. Using the
    // other order would agree just for special angles.
    const OracleMat4 zxy =
        Translation(t.x, t.y, t.z) * Rotation(e.y, kAxisY) * Rotation(e.x, kAxisX) * Rotation(e.z, kAxisZ);
    ExpectNear(m34, zxy, 3, 1e-4, "placement 34");
    ExpectNear(m44, OracleTranspose(zxy), 4, 1e-4, "placement 44");
    for (int row = 0; row < 3; ++row) {
      for (int col = 0; col < 3; ++col) {
        EXPECT_EQ(m34.m[row][col], m44.m[col][row]);
      }
      EXPECT_EQ(m34.m[row][3], m44.m[3][row]);
    }
  }
}

// With a single non-zero angle the other two factors have sine 0 and cosine 1, so they bring in no
// rounding and the composite can be compared with the plain axis rotation exactly.
TEST(MatrixBuilders, CompositeEdgeCases) {
  const float a = 0.8f;
  Mtx44 euler;
  Mtx44 axis;
  const Point3 ex = {a, 0, 0};
  Mtx44FromEulerXZY(&euler, &ex);
  Mtx44RotationX(&axis, a);
  const Point3 ez = {0, 0, a};
  Mtx44 eulerZ;
  Mtx44 axisZ;
  Mtx44FromEulerXZY(&eulerZ, &ez);
  Mtx44RotationZ(&axisZ, a);
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) {
      EXPECT_EQ(euler.m[r][c], axis.m[r][c]);  // equal up to the sign of zeros
      EXPECT_EQ(eulerZ.m[r][c], axisZ.m[r][c]);
    }
  }

  // Unit scale, no rotation: the translation alone, whatever t.w holds.
  const Vec4 t = {1, 2, 3, 77};
  const Point3 zero = {0, 0, 0};
  const Point3 one = {1, 1, 1};
  Mtx44 m;
  Mtx44Compose(&m, &t, &zero, &one);
  const float expected[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {1, 2, 3, 1}};
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) {
      EXPECT_EQ(m.m[r][c], expected[r][c]);
    }
  }
}

// The products accumulate row by row: the first product rounded, then each
// further product added with one rounding.
TEST_F(MatrixRandom, ProductsFollowTheAccumulationRule) {
  for (int i = 0; i < 200; ++i) {
    const Mtx44 a = Random44();
    const Mtx44 b = Random44();
    Mtx44 out;
    Mtx44Multiply(&out, &a, &b);
    for (int r = 0; r < 4; ++r) {
      for (int c = 0; c < 4; ++c) {
        // The product of two floats is exact in double, so the cast is its one rounding.
        float acc = static_cast<float>(static_cast<double>(a.m[r][0]) * b.m[0][c]);
        for (int k = 1; k < 4; ++k) {
          // Rounding after each term is part of the rule. Terms of 1e8, 1 and -1e8 give 1e8, then
          // 1e8 again because floats there are 8 apart, then 0, while a sum kept in double would
          // give 1.
          acc = static_cast<float>(static_cast<double>(a.m[r][k]) * b.m[k][c] + acc);
        }
        ASSERT_EQ(B(out.m[r][c]), B(acc));
      }
    }

    const Mtx34 p = Random34();
    const Mtx34 q = Random34();
    Mtx34 out34;
    Mtx34Multiply(&out34, &p, &q);  // q x p
    for (int r = 0; r < 3; ++r) {
      for (int c = 0; c < 4; ++c) {
        float acc = static_cast<float>(static_cast<double>(q.m[r][0]) * p.m[0][c]);
        for (int k = 1; k < 3; ++k) {
          acc = static_cast<float>(static_cast<double>(q.m[r][k]) * p.m[k][c] + acc);
        }
        // The fourth term uses the implied bottom row (0, 0, 0, 1) of p. It adds the translation
        // in column 3 and q.m[r][3] * 0 elsewhere, which must not be skipped: an infinity or NaN
        // there makes the lane NaN, and +0 turns a -0 sum into +0.
        acc = static_cast<float>(static_cast<double>(q.m[r][3]) * (c == 3 ? 1.0 : 0.0) + acc);
        ASSERT_EQ(B(out34.m[r][c]), B(acc));
      }
    }

    Vec4 rows[3];
    // The pointers are to the first of three consecutive rows. Column 3 of a takes no part, but
    // all four lanes of b's rows are combined, so lane 3 of the result is checked as well.
    Mtx33Multiply(rows, &a.Row(0), &b.Row(0));
    for (int r = 0; r < 3; ++r) {
      for (int c = 0; c < 4; ++c) {
        float acc = static_cast<float>(static_cast<double>(a.m[r][0]) * b.m[0][c]);
        acc = static_cast<float>(static_cast<double>(a.m[r][1]) * b.m[1][c] + acc);
        acc = static_cast<float>(static_cast<double>(a.m[r][2]) * b.m[2][c] + acc);
        ASSERT_EQ(B(rows[r].Lane(c)), B(acc));
      }
    }
  }
}

TEST_F(MatrixRandom, ProductsAgreeWithEigen) {
  for (int i = 0; i < 200; ++i) {
    const Mtx44 a = Random44();
    const Mtx44 b = Random44();
    Mtx44 out;
    ExpectNear(*Mtx44Multiply(&out, &a, &b), ToOracle(a) * ToOracle(b), 4, 1e-4, "44");
    // The receiver acts first.
    ExpectNear(*a.Mtx44MultiplyTo(&out, &b), ToOracle(a) * ToOracle(b), 4, 1e-4, "44 to");

    const Mtx34 p = Random34();
    const Mtx34 q = Random34();
    Mtx34 out34;
    // The oracle factors are reversed compared with the Mtx44 lines above because the Mtx34
    // product is q x p; p still acts first.
    ExpectNear(*Mtx34Multiply(&out34, &p, &q), ToOracle(q) * ToOracle(p), 3, 1e-4, "34");
    ExpectNear(*p.Mtx34MultiplyTo(&out34, &q), ToOracle(q) * ToOracle(p), 3, 1e-4, "34 to");

    // Applying the Mtx34 product to a point is applying p, then q.
    const OracleVec4 point = {{Value(), Value(), Value(), 1}};
    const OracleVec4 chained = ToOracle(q) * (ToOracle(p) * point);
    EXPECT_NEAR(OracleNorm(ToOracle(out34) * point - chained), 0.0, 1e-3);
    // For Mtx44 the point is a row vector.
    Mtx44Multiply(&out, &a, &b);
    // The point stands on the left here, so a meets it before b and the factors read left to
    // right.
    EXPECT_NEAR(OracleNorm(point * ToOracle(out) - (point * ToOracle(a)) * ToOracle(b)), 0.0, 1e-3);
  }
}

// Signed zeros, infinities, NaNs and subnormals go through the products by the same rule
// (a NaN stays a NaN; every other lane is the same to the bit).
// The output apart from the inputs and in place of the first factor.
TEST(MatrixProductSpecials, FollowTheAccumulationRule) {
  const float values[] = {0.0f, -0.0f, 1.0f, -1.0f, kInf, -kInf, kNaN, 1e-40f, -1e-40f, 3e38f, -3e38f, 0.5f, -2.0f};
  constexpr int kCount = sizeof values / sizeof values[0];
  // The sign and payload of a NaN result are left open; everything else, signed zeros included, is
  // compared by bits.
  auto same = [](float got, float want) { return std::isnan(want) ? std::isnan(got) : B(got) == B(want); };
  for (int seed = 0; seed < 400; ++seed) {
    Mtx34 p, q;
    for (int r = 0; r < 3; ++r) {
      for (int c = 0; c < 4; ++c) {
        p.m[r][c] = values[(seed * 7 + r * 5 + c * 3) % kCount];
        // The seed / kCount term shifts q against p every 13 seeds. Without it the same 13 pairs
        // of matrices would repeat; with it, 169 consecutive seeds give 169 different pairings.
        q.m[r][c] = values[(seed * 11 + r * 3 + c + seed / kCount) % kCount];
      }
    }
    Mtx34 out;
    Mtx34Multiply(&out, &p, &q);  // q x p
    for (int r = 0; r < 3; ++r) {
      for (int c = 0; c < 4; ++c) {
        float acc = static_cast<float>(static_cast<double>(q.m[r][0]) * p.m[0][c]);
        for (int k = 1; k < 3; ++k) acc = static_cast<float>(static_cast<double>(q.m[r][k]) * p.m[k][c] + acc);
        acc = static_cast<float>(static_cast<double>(q.m[r][3]) * (c == 3 ? 1.0 : 0.0) + acc);
        ASSERT_TRUE(same(out.m[r][c], acc)) << seed << " [" << r << "][" << c << "] " << out.m[r][c] << " " << acc;
      }
    }
    // In place of p: each output row is formed from p as the rows before it left it.
    Mtx34 inPlace = p;
    // Models the overwriting, whose result need not be the true product. If p scales by 2 and q
    // swaps x and y, row 0 becomes p's row 1, (0, 2, 0, 0), and row 1 then reads that new row 0
    // and becomes (0, 2, 0, 0) too, not (2, 0, 0, 0).
    Mtx34 rowByRow = p;
    inPlace.Mtx34MultiplyTo(&inPlace, &q);
    for (int r = 0; r < 3; ++r) {
      float row[4];
      for (int c = 0; c < 4; ++c) {
        float acc = static_cast<float>(static_cast<double>(q.m[r][0]) * rowByRow.m[0][c]);
        for (int k = 1; k < 3; ++k) acc = static_cast<float>(static_cast<double>(q.m[r][k]) * rowByRow.m[k][c] + acc);
        row[c] = static_cast<float>(static_cast<double>(q.m[r][3]) * (c == 3 ? 1.0 : 0.0) + acc);
      }
      // Stored after the whole row is formed, so the columns of one row all see the same state of
      // the matrix.
      for (int c = 0; c < 4; ++c) rowByRow.m[r][c] = row[c];
    }
    for (int r = 0; r < 3; ++r) {
      for (int c = 0; c < 4; ++c) ASSERT_TRUE(same(inPlace.m[r][c], rowByRow.m[r][c])) << seed << " in place";
    }
  }
}

// Finite matrices and translations made mostly of signed zeros: a zero entry of the moved
// matrix is negative exactly when the product makes it so (every term a negative zero),
// and the translation column sums as the product sums it.
TEST(MatrixProductSpecials, TranslatingFiniteZerosKeepsTheProductsSigns) {
  // The first four values must stay the zeros, since the % 4 picks below rely on that. With no
  // infinity or NaN among the inputs no NaN arises, and the results can be compared by bits
  // directly.
  const float values[] = {0.0f, -0.0f, -0.0f, 0.0f, -1.5f, 1e-40f, -1e-40f, 3e38f, -3e38f};
  constexpr int kCount = sizeof values / sizeof values[0];
  std::mt19937 rng(1231u);
  std::uniform_int_distribution<int> pick(0, kCount - 1);
  for (int seed = 0; seed < 4000; ++seed) {
    Mtx34 rs;
    for (int r = 0; r < 3; ++r) {
      // The first 2000 seeds use nothing but signed zeros; the rest draw from the whole table.
      for (int c = 0; c < 4; ++c) rs.m[r][c] = values[seed < 2000 ? pick(rng) % 4 : pick(rng)];
    }
    // On odd seeds x is a zero of either sign, y is one for all seeds, and z may be any value, so
    // zero and non-zero offsets meet in one matrix.
    const Point3 t = {values[pick(rng) % (seed % 2 ? 4 : kCount)], values[pick(rng) % 4], values[pick(rng)]};
    Mtx34 tr, want, got;
    Mtx34Translation(&tr, t.x, t.y, t.z);
    // The product is the reference. Entry [0][0] is rs[0][0] + 0 * rs[1][0] + 0 * rs[2][0] + t.x *
    // 0, so it is -0 just when rs[0][0] is -0, the two entries below it have their sign bit set,
    // and so does t.x.
    rs.Mtx34MultiplyTo(&want, &tr);
    Mtx34TranslateScaledRotation(&got, &t, &rs);
    for (int r = 0; r < 3; ++r) {
      for (int c = 0; c < 4; ++c) ASSERT_EQ(B(want.m[r][c]), B(got.m[r][c])) << seed << " [" << r << "][" << c << "]";
    }
  }
}

// Composing in two steps (the scaled rotation, then the translation) gives the product by
// the translation matrix to the bit, with signed zeros, infinities, NaNs, subnormals and
// huge values both in the translation and in the matrix translated.
TEST(MatrixProductSpecials, TranslatingAScaledRotationIsTheProduct) {
  const float values[] = {0.0f, -0.0f, 1.0f, -1.0f, kInf, -kInf, kNaN, 1e-40f, -1e-40f, 3e38f, -3e38f, 0.5f, -2.0f, 1e-7f};
  constexpr int kCount = sizeof values / sizeof values[0];
  auto same = [](float got, float want) { return std::isnan(want) ? std::isnan(got) : B(got) == B(want); };
  std::mt19937 rng(20261231u);
  std::uniform_real_distribution<float> value(-4.0f, 4.0f);
  for (int seed = 0; seed < 600; ++seed) {
    Mtx34 rs;
    for (int r = 0; r < 3; ++r) {
      for (int c = 0; c < 4; ++c) {
        // With 14 values, seed * 7 gives just two starting places; seed / kCount moves them on
        // every 14 seeds. From seed 300 the matrix is ordinary and the special values come in
        // through the translation.
        rs.m[r][c] = seed < 300 ? values[(seed * 7 + r * 5 + c * 3 + seed / kCount) % kCount] : value(rng);
      }
    }
    const Point3 t = {values[seed % kCount], seed < 300 ? value(rng) : values[(seed / 3) % kCount], values[(seed * 5 + 1) % kCount]};
    Mtx34 tr, want, got;
    Mtx34Translation(&tr, t.x, t.y, t.z);
    rs.Mtx34MultiplyTo(&want, &tr);
    Mtx34TranslateScaledRotation(&got, &t, &rs);
    for (int r = 0; r < 3; ++r) {
      for (int c = 0; c < 4; ++c) ASSERT_TRUE(same(got.m[r][c], want.m[r][c])) << seed << " [" << r << "][" << c << "]";
    }
    // In place, and through the scaled rotation of angles and a scale.
    Mtx34TranslateScaledRotation(&rs, &t, &rs);
    for (int r = 0; r < 3; ++r) {
      for (int c = 0; c < 4; ++c) ASSERT_TRUE(same(rs.m[r][c], want.m[r][c])) << seed << " in place";
    }
    // The angles and the y scale may themselves be infinite or NaN. Both routes must then give NaN
    // in the same entries.
    const Point3 e = {values[(seed * 3) % kCount], seed % 2 ? value(rng) : 0.0f, values[(seed * 11) % kCount]};
    const float sx = value(rng), sy = values[(seed * 13) % kCount], sz = 1.0f;
    Mtx34 composed, scaled;
    Mtx34Compose(&composed, &t, &e, sx, sy, sz);
    Mtx34ScaledRotation(&scaled, &e, sx, sy, sz);
    Mtx34 sc, r, expectedRs, expected;
    Mtx34Scale(&sc, sx, sy, sz);
    Mtx34FromEulerPoint3(&r, &e);
    // The receiver acts first, so this is the scale followed by the rotation, and the next line
    // adds the translation. The one-call builders must follow that grouping, since another order
    // of products would round differently.
    sc.Mtx34MultiplyTo(&expectedRs, &r);
    expectedRs.Mtx34MultiplyTo(&expected, &tr);
    for (int row = 0; row < 3; ++row) {
      for (int c = 0; c < 4; ++c) {
        ASSERT_TRUE(same(scaled.m[row][c], expectedRs.m[row][c])) << seed << " scaled rotation";
        ASSERT_TRUE(same(composed.m[row][c], expected.m[row][c])) << seed << " compose [" << row << "][" << c << "]";
      }
    }
  }
}

// The rotations at run time take the series' own values, worked out here at compile time
// by its plain form (zero angles of both signs among them).
TEST(MatrixRotationSeries, RunTimeRotationsTakeTheSeriesValues) {
  // Static storage lets the lambda below index the table without a capture.
  static constexpr float kAngles[] = {0.0f, -0.0f, 0.01f, -0.06f, 1.0f, -1.5707964f, 3.1415927f, -3.1415927f,
                                      7.5f, -100.25f, 12345.0f, 1e-30f, -1e-42f};
  constexpr int kCount = sizeof kAngles / sizeof kAngles[0];
  // Initialising a constexpr variable forces the series to be evaluated by the compiler, so
  // SeriesSinCos has to stay usable in constant expressions or this test will not build.
  static constexpr auto kSeries = [] {
    std::array<MathDetail::SinCosPair, kCount> out{};
    for (int i = 0; i < kCount; ++i) out[i] = MathDetail::SeriesSinCos(kAngles[i]);
    return out;
  }();
  for (int i = 0; i < kCount; ++i) {
    // The volatile read hides the value from the optimiser, so the calls below cannot be folded
    // into constants and the comparison really is between run time and compile time.
    volatile float held = kAngles[i];
    const float angle = held;
    const MathDetail::SinCosPair runtime = MathDetail::SeriesSinCos(angle);
    EXPECT_EQ(B(runtime.s), B(kSeries[i].s)) << angle;
    EXPECT_EQ(B(runtime.c), B(kSeries[i].c)) << angle;
    Mtx34 x, y, z;
    Mtx34RotationX(&x, angle);
    Mtx34RotationY(&y, angle);
    Mtx34RotationZ(&z, angle);
    const float s = kSeries[i].s, c = kSeries[i].c, ns = MathDetail::FlipSign(s);
    const float wantX[3][4] = {{1, 0, 0, 0}, {0, c, ns, 0}, {0, s, c, 0}};
    const float wantY[3][4] = {{c, 0, s, 0}, {0, 1, 0, 0}, {ns, 0, c, 0}};
    const float wantZ[3][4] = {{c, ns, 0, 0}, {s, c, 0, 0}, {0, 0, 1, 0}};
    ExpectSameBits(x.m, wantX, "x");
    ExpectSameBits(y.m, wantY, "y");
    ExpectSameBits(z.m, wantZ, "z");
    Mtx44 x44;
    Mtx44RotationX(&x44, angle);
    // The Mtx44 form has s above the diagonal and its negation below, the reverse of wantX.
    EXPECT_EQ(B(x44.m[1][1]), B(c)) << angle;
    EXPECT_EQ(B(x44.m[1][2]), B(s)) << angle;
    EXPECT_EQ(B(x44.m[2][1]), B(ns)) << angle;
  }
}

// The output may share storage with the factor whose rows are read one at a time: row r of a x b
// needs row r of a but all of b. For Mtx44Multiply that factor is the first argument; for
// Mtx34Multiply, which forms b x a, it is the second.
TEST_F(MatrixRandom, ProductAliasingRules) {
  for (int i = 0; i < 20; ++i) {
    const Mtx44 a = Random44();
    const Mtx44 b = Random44();
    Mtx44 separate;
    Mtx44Multiply(&separate, &a, &b);
    Mtx44 alias = a;
    Mtx44Multiply(&alias, &alias, &b);  // out = a is allowed
    ExpectSameBits(alias.m, separate.m, "out = a");
    alias = a;
    alias.Mtx44MultiplyTo(&alias, &b);
    ExpectSameBits(alias.m, separate.m, "to self");
    // In place works for any operands, itself included.
    alias = a;
    EXPECT_EQ(alias.Mtx44MultiplyInPlace(&b), &alias);
    ExpectSameBits(alias.m, separate.m, "in place");
    Mtx44 square;
    Mtx44Multiply(&square, &a, &a);
    alias = a;
    // Here the receiver is also the operand, so later rows still need entries that writing the
    // earlier rows would replace. The expected square comes from a call with separate output.
    alias.Mtx44MultiplyInPlace(&alias);
    ExpectSameBits(alias.m, square.m, "in place squared");

    const Mtx34 p = Random34();
    const Mtx34 q = Random34();
    Mtx34 separate34;
    Mtx34Multiply(&separate34, &p, &q);
    Mtx34 alias34 = q;
    Mtx34Multiply(&alias34, &p, &alias34);  // out = b is allowed
    ExpectSameBits(alias34.m, separate34.m, "out = b");
  }
}

TEST_F(MatrixRandom, IdentityProductsAndNaNTranslation) {
  for (int i = 0; i < 20; ++i) {
    const Mtx44 a = Random44();
    Mtx44 out;
    // The bits survive because adding zeros leaves a non-zero entry unchanged. An entry of -0
    // would not be certain to survive, as a +0 term turns it into +0.
    ExpectSameBits(Mtx44Multiply(&out, &a, &Mtx44Identity)->m, a.m, "a x I");
    ExpectSameBits(Mtx44Multiply(&out, &Mtx44Identity, &a)->m, a.m, "I x a");
    const Mtx34 p = Random34();
    Mtx34 out34;
    ExpectSameBits(Mtx34Multiply(&out34, &p, &Mtx34Identity)->m, p.m, "p then I");
    ExpectSameBits(Mtx34Multiply(&out34, &Mtx34Identity, &p)->m, p.m, "I then p");
  }
  // A NaN in b's column 3 reaches every lane of that output row.
  Mtx34 b = Mtx34Identity;
  // The product is b x a, so row 1 of the result ends with the term b.m[1][3] times (0, 0, 0, 1).
  // NaN times 0 is NaN, which spoils lanes 0 to 2 as well as the translation. Rows 0 and 2 do not
  // read this entry.
  b.m[1][3] = kNaN;
  Mtx34 a;
  Mtx34Translation(&a, 1, 2, 3);
  Mtx34 out;
  Mtx34Multiply(&out, &a, &b);
  for (int c = 0; c < 4; ++c) {
    EXPECT_TRUE(std::isnan(out.m[1][c])) << c;
    EXPECT_FALSE(std::isnan(out.m[0][c])) << c;
    EXPECT_FALSE(std::isnan(out.m[2][c])) << c;
  }
}

TEST_F(MatrixRandom, Transposes) {
  Mtx44 in = Random44();
  // A NaN with its own payload and a negative zero must arrive with their bits unchanged, which
  // shows that entries are moved without arithmetic. This one lies inside the 3x3 block, so the
  // second half of the test meets it too.
  in.m[1][2] = std::bit_cast<float>(0x7FC0BEEFu);
  in.m[3][0] = -0.0f;
  Mtx44 out;
  EXPECT_EQ(TransposeMatrix44(&out, &in), &out);
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) {
      EXPECT_EQ(B(out.m[r][c]), B(in.m[c][r]));
    }
  }
  Vec4 rows[3];
  EXPECT_EQ(Mtx33Transpose(rows, &in.Row(0)), rows);
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      EXPECT_EQ(B(rows[i].Lane(j)), B(in.m[j][i]));
    }
    EXPECT_EQ(B(rows[i].w), 0u);  // the fourth lanes of m do not reach it
  }
}

}  // namespace

namespace {

TEST(MatrixVectorProduct, TheEffectsNamesGiveTheRowVectorProduct) {
  Mtx44 m;
  for (int r = 0; r < 4; ++r) {
    // Fills the matrix with 1 to 16 row by row, so a transposed read gives different sums.
    for (int c = 0; c < 4; ++c) m.m[r][c] = static_cast<float>(r * 4 + c + 1);
  }
  const Vec4 v = {1.0f, 0.5f, -2.0f, 0.25f};
  Vec4 a, b;
  Vec4MulMatrix44(&a, &v, &m);
  EXPECT_EQ(&b, v.Vec4MulMatrix44To(&b, &m));
  // x row0 + (y row1 + (z row2 + w row3)): column 0 = 1 + 2.5 - 18 + 3.25.
  EXPECT_EQ(-11.25f, a.x);
  // Column 1 is 2 + 3 - 20 + 3.5. Going one column to the right adds the sum of v's lanes, -0.25,
  // which gives the other two values. All terms are exact in float, so this test does not depend
  // on the order of summation.
  EXPECT_EQ(-11.5f, a.y);
  EXPECT_EQ(-11.75f, a.z);
  EXPECT_EQ(-12.0f, a.w);
  EXPECT_TRUE(a.Vec4Equal(&b));

  // The 7 in w differs from the three new values and must survive, since the setter is expected to
  // leave that lane alone.
  Vec4 out = {9.0f, 9.0f, 9.0f, 7.0f};
  Vec4SetXYZ(&out, 1.0f, 2.0f, 3.0f);
  EXPECT_EQ(1.0f, out.x);
  EXPECT_EQ(3.0f, out.z);
  EXPECT_EQ(7.0f, out.w);
}

}  // namespace
