#include "Math/MatrixInverse.h"
#include "Math/Matrix.h"

#include <gtest/gtest.h>

#include "Math/tests/MathTestSupport.h"

#include "Math/tests/MathOracle.h"

#include <cmath>
#include <limits>
#include <random>

namespace {

void ExpectDet(const Vec4& det, float value) {
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(det.Lane(i), value) << "lane " << i;
  }
}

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

  const Mtx44 m = {{{2, 0, 0, 0}, {0, 4, 0, 0}, {0, 0, 8, 0}, {1, 2, 3, 1}}};
  const float inverse[4][4] = {{0.5f, 0, 0, 0}, {0, 0.25f, 0, 0}, {0, 0, 0.125f, 0}, {-0.5f, -0.5f, -0.375f, 1}};
  EXPECT_EQ(Mtx44Inverse(&out, &det, &m), &out);
  ExpectEqual(out.m, inverse, "44");
  ExpectDet(det, 64);

  const Mtx34 n = {{{2, 0, 0, 1}, {0, 4, 0, 2}, {0, 0, 8, 3}}};
  const float inverse34[3][4] = {{0.5f, 0, 0, -0.5f}, {0, 0.25f, 0, -0.5f}, {0, 0, 0.125f, -0.375f}};
  det = {};
  EXPECT_EQ(n.Mtx34Inverse(&out34, &det), &out34);
  ExpectEqual(out34.m, inverse34, "34");
  ExpectDet(det, 64);
}

TEST(MatrixInverse, SingularInputGivesInfinityAndNaN) {
  const Mtx44 m = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 0}}};
  Mtx44 out;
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
  const Mtx34 m = {{{0.36f, -0.48f, 0.8f, 5}, {0.8f, 0.6f, 0, -2}, {-0.48f, 0.64f, 0.6f, 3}}};
  const float expected[3][4] = {{0.36f, 0.8f, -0.48f, 1.24f}, {-0.48f, 0.6f, 0.64f, 1.68f}, {0.8f, 0, 0.6f, -5.8f}};
  Mtx34 out;
  EXPECT_EQ(InvertRigidTransform34(&out, &m), &out);
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) {
      EXPECT_EQ(out.m[r][c], m.m[c][r]);  // copied exactly
    }
    EXPECT_NEAR(out.m[r][3], expected[r][3], 1e-5f);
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
        m.m[r][c] = value(rng) + (r == c ? 8.0f : 0.0f);
        e(r, c) = m.m[r][c];
      }
    }
    Mtx44 out;
    Vec4 det;
    Mtx44Inverse(&out, &det, &m);
    const OracleMat4 inverse = OracleInverse(e);
    const double d = OracleDeterminant(e);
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
    const double d3 = OracleDeterminant3(f);
    EXPECT_NEAR(det.w / d3, 1.0, 1e-5);
    for (int r = 0; r < 3; ++r) {
      for (int c = 0; c < 4; ++c) {
        ASSERT_NEAR(out34.m[r][c], inverse34(r, c), 1e-6) << i;
      }
    }
  }
}

}  // namespace
