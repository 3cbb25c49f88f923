// Eigen decomposition of small real symmetric matrices (2x2 and 3x3) in single
// precision: tridiagonal reduction, QL iteration with implicit shifts, and a sort
// of the eigenvalues that carries the eigenvector columns along.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

// m: in, the symmetric matrix (m00, m01, m02, m11, m12, m22 are read); at the end,
// the eigenvectors as columns, column k belonging to diag[k].
struct SymEigen3 {
  float m[3][3];
  float diag[3];
  float subd[3];
};

// A 2x2 problem is filled directly: m = identity, diag = (a00, a11), subd = (a01, 0).
struct SymEigen2 {
  float m[2][2];
  float diag[2];
  float subd[2];
};

typedef bool (*EigenCompare)(const float* a, const float* b);

// sqrt(a*a + b*b) without overflow.
float EigenHypot(const float* a, const float* b);
// True when *a < *b; false when equal or unordered.
bool EigenLess(const float* a, const float* b);

void SymEigen3Tridiagonalize(SymEigen3* e);
// False when one eigenvalue needed 32 sweeps; the record keeps the last sweep's values.
bool SymEigen3SolveQL(SymEigen3* e);
bool SymEigen2SolveQL(SymEigen2* e);
// Quicksort of diag[first..last] (inclusive) that swaps the columns of m with the values.
void SymEigen3SortColumns(SymEigen3* e, tl_int32 first, tl_int32 last, EigenCompare less);
void SymEigen2SortColumns(SymEigen2* e, tl_int32 first, tl_int32 last, EigenCompare less);
