// Oracle unit: Eigen's self-adjoint eigen solver, the eigen solver tests' reference (3 × 3).
#include "Math/tests/MathOracle.h"

#include <Eigen/Core>
#include <Eigen/Eigenvalues>

void OracleSymEigenvalues3(const double a[3][3], double values[3]) {
  Eigen::Matrix3d m;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) m(r, c) = a[r][c];
  const Eigen::SelfAdjointEigenSolver<Eigen::Matrix3d> solver(m, Eigen::EigenvaluesOnly);
  for (int k = 0; k < 3; ++k) values[k] = solver.eigenvalues()(k);
}
