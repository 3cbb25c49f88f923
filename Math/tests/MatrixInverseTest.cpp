/*
 * Holds the general 4x4 and 3x4 inverses and the rigid inverse to results found in independent
 * ways: hand-worked matrices, a double-precision reference within a tolerance, and a
 * one-value-at-a-time cofactor rule to the bit. The determinant comes back through a Vec4 whose
 * four lanes are expected to agree. A Mtx44 here keeps its translation in row 3 and a Mtx34 keeps
 * it in column 3, so matching cases look transposed. Aliasing is tested by comparing an in-place
 * call with one into separate storage.
 */
#include "Math/MatrixInverse.h"
#include "Math/Matrix.h"

#include <gtest/gtest.h>

#include "Math/tests/MathTestSupport.h"

#include "Math/tests/MathOracle.h"

#include <cmath>
#include <limits>
#include <random>

namespace {

// The inverses splat the determinant, so all four lanes must hold it. Float equality lets -0 pass
// for 0.
void ExpectDet(const Vec4& det, float value) {
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(det.Lane(i), value) << "lane " << i;
  }
}

// Rows is deduced from the arrays, so one helper serves both matrix types. It compares with ==,
// under which zeros of either sign match and a NaN fails even against a NaN.
template <int Rows>
void ExpectEqual(const float (&got)[Rows][4], const float (&want)[Rows][4], const char* what) {
  for (int r = 0; r < Rows; ++r) {
    for (int c = 0; c < 4; ++c) {
      EXPECT_EQ(got[r][c], want[r][c]) << what << " [" << r << "][" << c << "]";
    }
  }
}

TEST(MatrixInverse, IdentityAndTheScaledTranslation) {
  Mtx44 out;
  Vec4 det = {};
  Mtx44Inverse(&out, &det, &Mtx44Identity);
  ExpectEqual(out.m, Mtx44Identity.m, "identity 44");
  ExpectDet(det, 1);
  Mtx34 out34;
  Mtx34Identity.Mtx34Inverse(&out34, &det);
  ExpectEqual(out34.m, Mtx34Identity.m, "identity 34");
  ExpectDet(det, 1);

  // The scales are powers of two, so the inverse is exact and can be compared with ==. Its
  // translation is minus the old one times the inverse scales: -1 * 0.5, -2 * 0.25 and -3 * 0.125.
  // The determinant is 2 * 4 * 8 = 64.
  const Mtx44 m = {{{2, 0, 0, 0}, {0, 4, 0, 0}, {0, 0, 8, 0}, {1, 2, 3, 1}}};
  const float inverse[4][4] = {{0.5f, 0, 0, 0}, {0, 0.25f, 0, 0}, {0, 0, 0.125f, 0}, {-0.5f, -0.5f, -0.375f, 1}};
  EXPECT_EQ(Mtx44Inverse(&out, &det, &m), &out);
  ExpectEqual(out.m, inverse, "44");
  ExpectDet(det, 64);

  const Mtx34 n = {{{2, 0, 0, 1}, {0, 4, 0, 2}, {0, 0, 8, 3}}};
  const float inverse34[3][4] = {{0.5f, 0, 0, -0.5f}, {0, 0.25f, 0, -0.5f}, {0, 0, 0.125f, -0.375f}};
  // Cleared because the expected determinant is again 64, which the call above has already left
  // here.
  det = {};
  EXPECT_EQ(n.Mtx34Inverse(&out34, &det), &out34);
  ExpectEqual(out34.m, inverse34, "34");
  ExpectDet(det, 64);
}

TEST(MatrixInverse, SingularInputGivesInfinityAndNaN) {
  // The zero bottom row makes the determinant 0 and its reciprocal infinity. The one non-zero
  // cofactor, the 1 at [3][3], becomes infinity; the other fifteen are zeros, and 0 times infinity
  // is NaN.
  const Mtx44 m = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 0}}};
  Mtx44 out;
  // Starts at nines so that a lane left unwritten cannot pass for the expected 0.
  Vec4 det = {9, 9, 9, 9};
  Mtx44Inverse(&out, &det, &m);
  ExpectDet(det, 0);
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) {
      if (r == 3 && c == 3) {
        EXPECT_EQ(out.m[r][c], kInf);
      } else {
        EXPECT_TRUE(std::isnan(out.m[r][c])) << r << " " << c;
      }
    }
  }
}

TEST(MatrixInverse, RigidTransform) {
  // The 3x3 block is a rotation (0.36² + 0.48² + 0.8² = 1), so its transpose is its inverse. The
  // new translation is minus the transposed block times the old one, for row 0: -(0.36 * 5 - 0.8 *
  // 2 - 0.48 * 3) = 1.24.
  const Mtx34 m = {{{0.36f, -0.48f, 0.8f, 5}, {0.8f, 0.6f, 0, -2}, {-0.48f, 0.64f, 0.6f, 3}}};
  const float expected[3][4] = {{0.36f, 0.8f, -0.48f, 1.24f}, {-0.48f, 0.6f, 0.64f, 1.68f}, {0.8f, 0, 0.6f, -5.8f}};
  Mtx34 out;
  EXPECT_EQ(InvertRigidTransform34(&out, &m), &out);
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) {
      EXPECT_EQ(out.m[r][c], m.m[c][r]);  // copied exactly
    }
    EXPECT_NEAR(out.m[r][3], expected[r][3], 1e-5f);
    // A product of two floats is exact in double, so the cast is where single precision enters;
    // rounding after each term could change the last bit.
    const double t = -(static_cast<double>(m.m[0][3]) * m.m[0][r] + static_cast<double>(m.m[1][3]) * m.m[1][r] +
                       static_cast<double>(m.m[2][3]) * m.m[2][r]);
    EXPECT_EQ(out.m[r][3], static_cast<float>(t));  // summed in double, rounded once
  }
  // Applying the transform and then its inverse returns every point.
  Mtx34 roundTrip;
  Mtx34Multiply(&roundTrip, &m, &out);
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 4; ++c) {
      EXPECT_NEAR(roundTrip.m[r][c], Mtx34Identity.m[r][c], 1e-5f);
    }
  }
}

TEST(MatrixInverse, OutputMayBeTheInput) {
  // The matrix is not symmetric and its determinant is 7, so the results involve real rounding,
  // and storing a row before the input is fully read could disturb later cofactors.
  const Mtx44 m = {{{1, 2, 0, 0}, {0, 3, 1, 0}, {2, 0, 1, 0}, {4, 5, 6, 1}}};
  Mtx44 separate;
  Vec4 det;
  Mtx44Inverse(&separate, &det, &m);
  Mtx44 alias = m;
  Mtx44Inverse(&alias, &det, &alias);
  ExpectEqual(alias.m, separate.m, "44");

  const Mtx34 n = {{{1, 2, 0, 7}, {0, 3, 1, 8}, {2, 0, 1, 9}}};
  Mtx34 separate34;
  n.Mtx34Inverse(&separate34, &det);
  Mtx34 alias34 = n;
  alias34.Mtx34Inverse(&alias34, &det);
  ExpectEqual(alias34.m, separate34.m, "34");

  Mtx34 rigid;
  const Vec4 angles = {0.3f, -1.2f, 2.0f, 0};
  const Vec4 offset = {4, -5, 6, 0};
  Mtx34FromTranslationEuler(&rigid, &offset, &angles);
  Mtx34 rigidSeparate;
  InvertRigidTransform34(&rigidSeparate, &rigid);
  InvertRigidTransform34(&rigid, &rigid);
  ExpectEqual(rigid.m, rigidSeparate.m, "rigid");
}

// Against a double-precision reference inverse on random, diagonally dominant
// (well-conditioned) inputs.
TEST(MatrixInverse, AgreesWithAReferenceInverse) {
  std::mt19937 rng(99u);
  std::uniform_real_distribution<float> value(-2.0f, 2.0f);
  for (int i = 0; i < 300; ++i) {
    Mtx44 m;
    OracleMat4 e;
    for (int r = 0; r < 4; ++r) {
      for (int c = 0; c < 4; ++c) {
        // A diagonal entry is at least 6 while the other three in its row add up to at most 6 in
        // size, which makes a nearly singular draw very unlikely and keeps the absolute tolerance
        // on the inverse meaningful.
        m.m[r][c] = value(rng) + (r == c ? 8.0f : 0.0f);
        e(r, c) = m.m[r][c];
      }
    }
    Mtx44 out;
    Vec4 det;
    Mtx44Inverse(&out, &det, &m);
    const OracleMat4 inverse = OracleInverse(e);
    const double d = OracleDeterminant(e);
    // Compared as a ratio because the determinant is in the thousands (8 to the fourth is 4096),
    // where neighbouring floats are already about 0.0005 apart.
    EXPECT_NEAR(det.x / d, 1.0, 1e-5);
    for (int r = 0; r < 4; ++r) {
      for (int c = 0; c < 4; ++c) {
        ASSERT_NEAR(out.m[r][c], inverse(r, c), 1e-6) << i;
      }
    }

    // Mtx34: the affine transform with the bottom row (0, 0, 0, 1).
    Mtx34 n;
    OracleMat4 f = OracleIdentity();
    for (int r = 0; r < 3; ++r) {
      for (int c = 0; c < 4; ++c) {
        n.m[r][c] = value(rng) + (r == c ? 8.0f : 0.0f);
        f(r, c) = n.m[r][c];
      }
    }
    Mtx34 out34;
    n.Mtx34Inverse(&out34, &det);
    const OracleMat4 inverse34 = OracleInverse(f);
    // With a bottom row of (0, 0, 0, 1) the 4x4 determinant reduces to that of the 3x3 block.
    const double d3 = OracleDeterminant3(f);
    EXPECT_NEAR(det.w / d3, 1.0, 1e-5);
    for (int r = 0; r < 3; ++r) {
      for (int c = 0; c < 4; ++c) {
        ASSERT_NEAR(out34.m[r][c], inverse34(r, c), 1e-6) << i;
      }
    }
  }
}

// The cofactor inverse worked one value at a time: the minors of column pairs (0, 1) and
// (2, 3), the adjugate expanded along the other column of each pair, the determinant
// along the first column, all in double rounded to single where the rule rounds. m(r, c)
// reads the matrix being inverted.
template <class At>
void ReferenceCofactors(float (&out)[4][4], float* det, const At& m) {
  // Marks each point where the rule rounds to float. Moving or dropping one of these changes the
  // expected bits.
  const auto single = [](double v) { return static_cast<float>(v); };
  float m01[4][4] = {}, m23[4][4] = {};
  for (int p = 0; p < 4; ++p) {
    for (int q = p + 1; q < 4; ++q) {
      // The first product is rounded before the second is subtracted, so swapping the two can
      // change the last bit. Entries with p < q are filled; the rest stay 0 and are not read.
      m01[p][q] = single(double(single(double(m(p, 0)) * m(q, 1))) - double(m(p, 1)) * m(q, 0));
      m23[p][q] = single(double(single(double(m(p, 2)) * m(q, 3))) - double(m(p, 3)) * m(q, 2));
    }
  }
  float a[4][4];
  for (int j = 0; j < 4; ++j) {
    // The rows left after dropping j, in rising order: j = 1 gives 0, 2, 3. The order keeps the
    // minor lookups below in the filled half, where the first index is the smaller.
    int rows[3];
    for (int r = 0, k = 0; r < 4; ++r) {
      if (r != j) rows[k++] = r;
    }
    for (int i = 0; i < 4; ++i) {
      // Leaving out column i uses the minors of the pair without i and expands along i's partner,
      // i ^ 1: for i = 0 that is column 1 with the minors of columns 2 and 3. Since j is the
      // dropped row, a is already the transposed cofactor matrix.
      const float(*minors)[4] = i < 2 ? m23 : m01;
      const int other = i ^ 1;
      // The sign goes into each term instead of negating the finished sum, because terms that
      // cancel give +0 and a late negation would turn that into -0.
      const double sign = ((i + j) & 1) ? -1.0 : 1.0;
      float acc = single(sign * double(m(rows[0], other)) * double(minors[rows[1]][rows[2]]));
      acc = single(double(acc) - sign * double(m(rows[1], other)) * double(minors[rows[0]][rows[2]]));
      acc = single(double(acc) + sign * double(m(rows[2], other)) * double(minors[rows[0]][rows[1]]));
      a[i][j] = acc;
    }
  }
  *det = single(double(a[0][0]) * m(0, 0) + double(a[0][1]) * m(1, 0) + double(a[0][2]) * m(2, 0) +
                double(a[0][3]) * m(3, 0));
  // The reciprocal is rounded to float before it is multiplied in, so an entry can differ in its
  // last bit from a direct division by the determinant.
  const float r = single(1.0 / double(*det));
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) out[i][j] = single(double(a[i][j]) * r);
  }
}

// Both inverses give the one-value-at-a-time results to the bit (a NaN stays a NaN), over
// ordinary matrices, transforms built from rotations, and signed zeros, infinities, NaNs,
// subnormals and huge values in every position; the receiver may be the output.
TEST(MatrixInverse, TheResultsAreTheCofactorRuleToTheBit) {
  const float specials[] = {0.0f, -0.0f, 1.0f, -1.0f, kInf, -kInf, kNaN, 1e-40f, -1e-40f, 3e38f, -3e38f, 0.5f, -2.0f, 1e-20f};
  constexpr int kSpecials = sizeof specials / sizeof specials[0];
  auto same = [](float got, float want) { return std::isnan(want) ? std::isnan(got) : B(got) == B(want); };
  std::mt19937 rng(20261231u);
  std::uniform_real_distribution<float> value(-4.0f, 4.0f);
  for (int seed = 0; seed < 1200; ++seed) {
    Mtx44 m;
    for (int r = 0; r < 4; ++r) {
      for (int c = 0; c < 4; ++c) {
        if (seed < 400) {
          // There are 14 specials and seed * 7 modulo 14 is just 0 or 7, so the seed / kSpecials
          // term is what shifts the pattern, by one place every 14 seeds.
          m.m[r][c] = specials[(seed * 7 + r * 5 + c * 3 + seed / kSpecials) % kSpecials];
        } else if (seed < 800) {
          // Multiplying by zero keeps the sign of the drawn value, so zeros of both signs turn up.
          m.m[r][c] = value(rng) * ((seed + r + c) % 5 == 0 ? 0.0f : 1.0f);
        } else {
          m.m[r][c] = (seed + r * 4 + c) % 3 == 0 ? specials[(seed + r + c) % kSpecials] : value(rng);
        }
      }
    }
    // Replaces the first three rows; row 3 keeps the values chosen above.
    if (seed % 4 == 1) {
      // A transform built the usual way, with a zero of either sign somewhere.
      const Point3 t = {value(rng), value(rng), value(rng)};
      const Point3 e = {seed % 8 == 1 ? -0.0f : value(rng), value(rng), seed % 3 == 0 ? 0.0f : value(rng)};
      Mtx34 n;
      Mtx34Compose(&n, &t, &e, value(rng), 1.0f, value(rng));
      for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 4; ++c) m.m[r][c] = n.m[r][c];
      }
    }

    float want[4][4];
    float wantDet = 0;
    ReferenceCofactors(want, &wantDet, [&m](int r, int c) { return m.m[r][c]; });
    Mtx44 out;
    Vec4 det = {};
    Mtx44Inverse(&out, &det, &m);
    for (int r = 0; r < 4; ++r) {
      ASSERT_TRUE(same(det.Lane(r), wantDet)) << seed << " det " << det.Lane(r) << " " << wantDet;
      for (int c = 0; c < 4; ++c) {
        ASSERT_TRUE(same(out.m[r][c], want[r][c])) << seed << " 44 [" << r << "][" << c << "] " << out.m[r][c] << " " << want[r][c];
      }
    }

    // The Mtx34 of the first three rows stands for the matrix with those rows as columns
    // over (0, 0, 0, 1); its inverse's columns are the result's rows.
    Mtx34 n;
    for (int r = 0; r < 3; ++r) {
      for (int c = 0; c < 4; ++c) n.m[r][c] = m.m[r][c];
    }
    // Column 3 reads as (0, 0, 0, 1) and the translation as row 3: m(3, 0) is n.m[0][3]. That is
    // why want is indexed [c][r] in the comparisons below.
    ReferenceCofactors(want, &wantDet, [&n](int r, int c) { return c < 3 ? n.m[c][r] : (r == 3 ? 1.0f : 0.0f); });
    Mtx34 out34;
    n.Mtx34Inverse(&out34, &det);
    Mtx34 alias = n;
    Vec4 aliasDet = {};
    alias.Mtx34Inverse(&alias, &aliasDet);
    for (int r = 0; r < 4; ++r) {
      ASSERT_TRUE(same(det.Lane(r), wantDet)) << seed << " det34 " << det.Lane(r) << " " << wantDet;
      ASSERT_TRUE(same(aliasDet.Lane(r), wantDet)) << seed;
    }
    for (int r = 0; r < 3; ++r) {
      for (int c = 0; c < 4; ++c) {
        ASSERT_TRUE(same(out34.m[r][c], want[c][r])) << seed << " 34 [" << r << "][" << c << "] " << out34.m[r][c] << " " << want[c][r];
        ASSERT_TRUE(same(alias.m[r][c], want[c][r])) << seed << " in place [" << r << "][" << c << "]";
      }
    }
  }
}

}  // namespace
