// Oracle unit: Eigen's self-adjoint eigen solver, the eigen solver tests' reference (2 × 2).
#include "Math/tests/MathOracle.h"

#include <Eigen/Core>
#include <Eigen/Eigenvalues>

void OracleSymEigenvalues2(const double a[2][2], double values[2]) {
  Eigen::Matrix2d m;
  m << a[0][0], a[0][1], a[1][0], a[1][1];
  const Eigen::SelfAdjointEigenSolver<Eigen::Matrix2d> solver(m, Eigen::EigenvaluesOnly);
  for (int k = 0; k < 2; ++k) values[k] = solver.eigenvalues()(k);
}
