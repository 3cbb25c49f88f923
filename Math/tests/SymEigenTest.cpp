/*
 * Drives the 3 × 3 and 2 × 2 symmetric eigen solvers stage by stage, and checks them against
 * hand-worked diagonal cases and a double precision reference. One struct is worked on in place: m
 * starts as the matrix and ends with the eigenvectors as columns, while diag ends with the
 * eigenvalues. The 3 × 3 path must run tridiagonalisation, then the QL iteration, then the column
 * sort, since each reads what the one before left. The 2 × 2 path has no first stage, so its tests
 * fill in an identity m, the diagonal and the off-diagonal themselves.
 */
#include <gtest/gtest.h>

#include "Math/tests/MathOracle.h"
#include <algorithm>
#include <cmath>
#include <cmath>
#include <limits>
#include <random>

#include "Math/SymEigen.h"

namespace {

// The sort bounds are inclusive column indices, so 0 and 2 cover all three columns, and EigenLess
// makes the order ascending. The iteration's success flag isn't passed on; the tests that need it
// run the stages themselves.
SymEigen3 Solve3(const float a[3][3]) {
  SymEigen3 e{};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) e.m[r][c] = a[r][c];
  SymEigen3Tridiagonalize(&e);
  SymEigen3SolveQL(&e);
  SymEigen3SortColumns(&e, 0, 2, EigenLess);
  return e;
}

// Column k of the result, as the index of the unit vector it equals (or -1).
int UnitColumn(const SymEigen3& e, int k) {
  // Sign counts: a column equal to a negated unit vector matches no axis and gives -1. So does a
  // column holding a NaN, because the comparison with the tolerance is then false.
  for (int axis = 0; axis < 3; ++axis) {
    bool match = true;
    for (int r = 0; r < 3; ++r) match &= std::fabs(e.m[r][k] - (r == axis ? 1.0f : 0.0f)) < 1e-6f;
    if (match) return axis;
  }
  return -1;
}

TEST(SymEigen, HypotAndLess) {
  // The square of 1e30 is beyond the range of float, so the last case passes only if the root is
  // taken without forming that square in single precision.
  struct Case {
    float a, b, expected;
  } cases[] = {{0, 0, 0}, {3, 4, 5}, {-3, 4, 5}, {4, 3, 5}, {1e30f, 1e30f, 1.4142135e30f}};
  for (const auto& c : cases) EXPECT_FLOAT_EQ(c.expected, EigenHypot(&c.a, &c.b)) << c.a << "," << c.b;
  const float one = 1, two = 2, nan = std::numeric_limits<float>::quiet_NaN();
  EXPECT_TRUE(EigenLess(&one, &two));
  EXPECT_FALSE(EigenLess(&two, &one));
  EXPECT_FALSE(EigenLess(&one, &one));
  // An unordered pair is not less in either direction, as with the built-in operator.
  EXPECT_FALSE(EigenLess(&nan, &one));
  EXPECT_FALSE(EigenLess(&one, &nan));
}

TEST(SymEigen, DiagonalInputKeepsIdentityColumnsInSortOrder) {
  const float a[3][3] = {{3, 0, 0}, {0, 2, 0}, {0, 0, 1}};
  SymEigen3 e{};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) e.m[r][c] = a[r][c];
  SymEigen3Tridiagonalize(&e);
  EXPECT_FLOAT_EQ(3, e.diag[0]);
  EXPECT_FLOAT_EQ(2, e.diag[1]);
  EXPECT_FLOAT_EQ(1, e.diag[2]);
  EXPECT_TRUE(SymEigen3SolveQL(&e));
  // Sorting has to move the columns with their values: 3, 2, 1 becomes 1, 2, 3, so column 0 must
  // now hold axis 2 and column 2 must hold axis 0.
  SymEigen3SortColumns(&e, 0, 2, EigenLess);
  EXPECT_FLOAT_EQ(1, e.diag[0]);
  EXPECT_FLOAT_EQ(2, e.diag[1]);
  EXPECT_FLOAT_EQ(3, e.diag[2]);
  EXPECT_EQ(2, UnitColumn(e, 0));
  EXPECT_EQ(1, UnitColumn(e, 1));
  EXPECT_EQ(0, UnitColumn(e, 2));
}

// The sort isn't stable, and the exact order it leaves among equal values is pinned. For 1, 1, 1
// the values look untouched but columns 0 and 2 have changed places; replacing the sort with a
// stable one would fail here.
TEST(SymEigen, EqualEigenvaluesMoveColumnsAsThePartitionDictates) {
  struct Case {
    float d[3];
    float values[3];
    int columns[3];
  } cases[] = {
      {{1, 1, 1}, {1, 1, 1}, {2, 1, 0}},
      {{1, 1, 2}, {1, 1, 2}, {1, 0, 2}},
      {{1, 2, 2}, {1, 2, 2}, {0, 2, 1}},
      {{1, 2, 1}, {1, 1, 2}, {2, 0, 1}},
  };
  for (const auto& c : cases) {
    const float a[3][3] = {{c.d[0], 0, 0}, {0, c.d[1], 0}, {0, 0, c.d[2]}};
    const SymEigen3 e = Solve3(a);
    for (int k = 0; k < 3; ++k) {
      EXPECT_FLOAT_EQ(c.values[k], e.diag[k]) << c.d[0] << c.d[1] << c.d[2];
      EXPECT_EQ(c.columns[k], UnitColumn(e, k)) << c.d[0] << c.d[1] << c.d[2] << " column " << k;
    }
  }
  // Equal values in the 2 × 2 form are swapped too: the first column ends as (0, 1).
  SymEigen2 e2 = {{{1, 0}, {0, 1}}, {5, 5}, {0, 0}};
  EXPECT_TRUE(SymEigen2SolveQL(&e2));
  SymEigen2SortColumns(&e2, 0, 1, EigenLess);
  EXPECT_FLOAT_EQ(0, e2.m[0][0]);
  EXPECT_FLOAT_EQ(1, e2.m[1][0]);
}

// With a zero in the corner the matrix is tridiagonal already, so m must come out as the exact
// identity and the off-diagonals 1 and 4 unchanged in sign. The third slot of subd has no matching
// entry and is set to 0.
TEST(SymEigen, ZeroCornerSkipsTheReflection) {
  SymEigen3 e{};
  const float a[3][3] = {{2, 1, 0}, {1, 3, 4}, {0, 4, 5}};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) e.m[r][c] = a[r][c];
  SymEigen3Tridiagonalize(&e);
  EXPECT_FLOAT_EQ(1, e.subd[0]);
  EXPECT_FLOAT_EQ(4, e.subd[1]);
  EXPECT_FLOAT_EQ(0, e.subd[2]);
  EXPECT_EQ(0, UnitColumn(e, 0));
  EXPECT_EQ(1, UnitColumn(e, 1));
  EXPECT_EQ(2, UnitColumn(e, 2));
}

// No convergence test can succeed on NaN, so the iteration has to give up by itself and return
// false.
TEST(SymEigen, NaNInputNeverConvergesAndReportsIt) {
  SymEigen3 e{};
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float a[3][3] = {{1, nan, 0}, {nan, 2, 0}, {0, 0, 3}};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) e.m[r][c] = a[r][c];
  SymEigen3Tridiagonalize(&e);
  EXPECT_FALSE(SymEigen3SolveQL(&e));
}

// Against an independent solver in double precision.
TEST(SymEigen, RandomSymmetricMatricesAgreeWithAReferenceSolver) {
  std::mt19937 rng(1234);
  std::uniform_real_distribution<float> value(-10.0f, 10.0f);
  for (int n = 0; n < 2000; ++n) {
    float a[3][3];
    // Draws the upper triangle and mirrors it, so the matrix is exactly symmetric.
    for (int r = 0; r < 3; ++r)
      for (int c = r; c < 3; ++c) a[r][c] = a[c][r] = value(rng);
    const SymEigen3 e = Solve3(a);
    double m[3][3];
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c) m[r][c] = a[r][c];
    double reference[3];
    OracleSymEigenvalues3(m, reference);
    // Rounding error grows with the size of the eigenvalues, so the tolerances scale with the
    // largest one. The floor of 1 keeps them from vanishing for a tiny matrix.
    const double scale = std::max({1.0, std::fabs(reference[0]), std::fabs(reference[1]), std::fabs(reference[2])});
    // Eigen returns the values in increasing order, which is the order Solve3 sorts into, so they
    // can be compared index by index.
    for (int k = 0; k < 3; ++k) {
      ASSERT_NEAR(reference[k], e.diag[k], 1e-4 * scale) << "matrix " << n;
      // A column is an eigenvector: |A v - lambda v| is small, and it has unit length.
      const double v[3] = {e.m[0][k], e.m[1][k], e.m[2][k]};
      ASSERT_NEAR(1.0, std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]), 1e-5);
      double residual = 0.0;
      for (int r = 0; r < 3; ++r) {
        // The residual is the same for v and -v, so the test doesn't depend on the sign the solver
        // picks. The unit length check above is needed because a zero column would also give a
        // zero residual.
        const double d = m[r][0] * v[0] + m[r][1] * v[1] + m[r][2] * v[2] - e.diag[k] * v[r];
        residual += d * d;
      }
      ASSERT_LT(std::sqrt(residual), 1e-3 * scale) << "matrix " << n;
    }
  }
  for (int n = 0; n < 500; ++n) {
    const float a00 = value(rng), a01 = value(rng), a11 = value(rng);
    // The off-diagonal a01 goes in slot 0 of subd; the last slot is padding, as in the 3 × 3 form.
    SymEigen2 e = {{{1, 0}, {0, 1}}, {a00, a11}, {a01, 0}};
    ASSERT_TRUE(SymEigen2SolveQL(&e));
    SymEigen2SortColumns(&e, 0, 1, EigenLess);
    const double m[2][2] = {{a00, a01}, {a01, a11}};
    double reference[2];
    OracleSymEigenvalues2(m, reference);
    const double scale = std::max({1.0, std::fabs(reference[0]), std::fabs(reference[1])});
    for (int k = 0; k < 2; ++k) {
      ASSERT_NEAR(reference[k], e.diag[k], 1e-4 * scale);
      const double v[2] = {e.m[0][k], e.m[1][k]};
      const double d0 = m[0][0] * v[0] + m[0][1] * v[1] - e.diag[k] * v[0];
      const double d1 = m[1][0] * v[0] + m[1][1] * v[1] - e.diag[k] * v[1];
      ASSERT_LT(std::sqrt(d0 * d0 + d1 * d1), 1e-3 * scale);
    }
  }
}

}  // namespace
