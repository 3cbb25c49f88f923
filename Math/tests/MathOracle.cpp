// Oracle unit: Eigen, the math tests' independent double-precision reference (the eigen
// solver's is SymEigenOracle.cpp).
#include "Math/tests/MathOracle.h"

#include <Eigen/Core>
#include <Eigen/Geometry>
#include <Eigen/LU>

namespace {

// Copies by index rather than as a block, because Eigen stores matrices by column by default while
// the nested array runs by row; a raw copy would transpose.
Eigen::Matrix4d ToEigen(const OracleMat4& a) {
  Eigen::Matrix4d e;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) e(r, c) = a.m[r][c];
  return e;
}

OracleMat4 MatFromEigen(const Eigen::Matrix4d& e) {
  OracleMat4 a;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) a.m[r][c] = e(r, c);
  return a;
}

Eigen::Vector4d ToEigen(const OracleVec4& a) { return Eigen::Vector4d(a.v[0], a.v[1], a.v[2], a.v[3]); }

OracleVec4 VecFromEigen(const Eigen::Vector4d& e) { return OracleVec4{{e(0), e(1), e(2), e(3)}}; }

}  // namespace

OracleMat4 OracleIdentity() { return MatFromEigen(Eigen::Matrix4d::Identity()); }

OracleMat4 operator*(const OracleMat4& a, const OracleMat4& b) { return MatFromEigen(ToEigen(a) * ToEigen(b)); }

OracleVec4 operator*(const OracleMat4& a, const OracleVec4& p) { return VecFromEigen(ToEigen(a) * ToEigen(p)); }

OracleVec4 operator*(const OracleVec4& row, const OracleMat4& a) {
  // The column vector is transposed to stand on the left, so each result element is the dot
  // product of the row with one column of the matrix.
  const Eigen::RowVector4d r = ToEigen(row).transpose() * ToEigen(a);
  return OracleVec4{{r(0), r(1), r(2), r(3)}};
}

OracleVec4 operator-(const OracleVec4& a, const OracleVec4& b) { return VecFromEigen(ToEigen(a) - ToEigen(b)); }

// Covers all four components, so w adds to the length unless it is zero, as in the difference of
// two points with equal w.
double OracleNorm(const OracleVec4& a) { return ToEigen(a).norm(); }

OracleMat4 OracleTranspose(const OracleMat4& a) { return MatFromEigen(ToEigen(a).transpose()); }

// The matrix must be invertible; a singular one is not reported.
OracleMat4 OracleInverse(const OracleMat4& a) { return MatFromEigen(ToEigen(a).inverse()); }

double OracleDeterminant(const OracleMat4& a) { return ToEigen(a).determinant(); }

double OracleDeterminant3(const OracleMat4& a) { return ToEigen(a).block(0, 0, 3, 3).determinant(); }

OracleMat4 OracleRotation(double angle, int axis) {
  Eigen::Matrix4d m = Eigen::Matrix4d::Identity();
  // Any axis other than 0 or 1 is taken as z. A quarter turn about z maps (1, 0, 0) to (0, 1, 0).
  const Eigen::Vector3d unit = axis == 0   ? Eigen::Vector3d::UnitX()
                               : axis == 1 ? Eigen::Vector3d::UnitY()
                                           : Eigen::Vector3d::UnitZ();
  m.topLeftCorner<3, 3>() = Eigen::AngleAxisd(angle, unit).toRotationMatrix();
  return MatFromEigen(m);
}

OracleMat4 OracleTranslation(double x, double y, double z) {
  Eigen::Matrix4d m = Eigen::Matrix4d::Identity();
  // The offset goes in the last column, so it is scaled by the vector's w: points with w = 1 move
  // and directions with w = 0 do not.
  m(0, 3) = x;
  m(1, 3) = y;
  m(2, 3) = z;
  return MatFromEigen(m);
}

OracleMat4 OracleScale(double x, double y, double z) {
  // The diagonal expression is turned into a full matrix first, which is what MatFromEigen takes;
  // the final 1 leaves w unscaled.
  return MatFromEigen(Eigen::Matrix4d(Eigen::Vector4d(x, y, z, 1).asDiagonal()));
}
