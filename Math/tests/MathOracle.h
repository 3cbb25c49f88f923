// Reference results for the math tests, computed in double precision by independent
// libraries in one separate unit (MathOracle.cpp). Plain types only: tests that include
// this header never see the libraries' own headers.
#pragma once

// A 4x4 matrix in column-vector form: a point p maps to M * p.
struct OracleMat4 {
  double m[4][4];
  double& operator()(int r, int c) { return m[r][c]; }
  double operator()(int r, int c) const { return m[r][c]; }
};

struct OracleVec4 {
  double v[4];
};

OracleMat4 OracleIdentity();
OracleMat4 operator*(const OracleMat4& a, const OracleMat4& b);
OracleVec4 operator*(const OracleMat4& a, const OracleVec4& p);
// A row vector times a matrix.
OracleVec4 operator*(const OracleVec4& row, const OracleMat4& a);
OracleVec4 operator-(const OracleVec4& a, const OracleVec4& b);
double OracleNorm(const OracleVec4& a);
OracleMat4 OracleTranspose(const OracleMat4& a);
OracleMat4 OracleInverse(const OracleMat4& a);
double OracleDeterminant(const OracleMat4& a);
// Determinant of the upper-left 3x3 block.
double OracleDeterminant3(const OracleMat4& a);
// Rotation by `angle` radians about coordinate axis 0 (x), 1 (y) or 2 (z).
OracleMat4 OracleRotation(double angle, int axis);
OracleMat4 OracleTranslation(double x, double y, double z);
OracleMat4 OracleScale(double x, double y, double z);

// Eigenvalues of a symmetric matrix, in ascending order.
void OracleSymEigenvalues3(const double a[3][3], double values[3]);
void OracleSymEigenvalues2(const double a[2][2], double values[2]);
