/*
 * Finds the eigenvalues and eigenvectors of a 2x2 or 3x3 symmetric matrix in place, with one
 * record serving as input, workspace and result. A 3x3 record goes through the tridiagonal step,
 * then the QL solver, then the column sort if order matters; a 2x2 record starts at the solver.
 * The solver multiplies its rotations into m, so m must already hold the tridiagonal step's matrix
 * or the identity. Eigenvalues leave the solver in no promised order.
 */
#include "Math/SymEigen.h"

#include <cmath>

float EigenHypot(const float* a, const float* b) {
  // The larger magnitude is factored out, so t stays within 0..1 and its square cannot overflow: 3
  // and 4 give t = 0.75, u = 1.5625 and 4 * 1.25 = 5.
  const float A = std::fabs(*a);
  const float B = std::fabs(*b);
  if (B < A) {
    const float t = B / A;
    const float u = 1.0f + t * t;
    return A * std::sqrt(u);
  }
  // Two zeros would otherwise divide 0 by 0.
  if (B == 0.0f) return 0.0f;
  const float t = A / B;
  const float u = 1.0f + t * t;
  return B * std::sqrt(u);
}

bool EigenLess(const float* a, const float* b) { return *a < *b; }

void SymEigen3Tridiagonalize(SymEigen3* e) {
  const float m00 = e->m[0][0], m01 = e->m[0][1], m02 = e->m[0][2];
  const float m11 = e->m[1][1], m12 = e->m[1][2], m22 = e->m[2][2];
  e->diag[0] = m00;
  e->subd[2] = 0.0f;
  // With m02 zero the matrix is already tridiagonal, and L below could be 0.
  if (m02 == 0.0f) {
    e->diag[1] = m11;
    e->diag[2] = m22;
    e->subd[0] = m01;
    e->subd[1] = m12;
    const float identity[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c) e->m[r][c] = identity[r][c];
    return;
  }
  // Reflects axes 1 and 2 so that m02 vanishes: m01 = 3 and m02 = 4 give L = 5, a = 0.6, b = 0.8.
  const float sum = m01 * m01 + m02 * m02;
  const float L = std::sqrt(sum);
  const float r = 1.0f / L;
  const float a = m01 * r;
  const float b = m02 * r;
  const float q = (m22 - m11) * b + 2.0f * a * m12;
  e->diag[1] = m11 + b * q;
  e->diag[2] = m22 - b * q;
  e->subd[0] = L;
  e->subd[1] = m12 - a * q;
  const float reflection[3][3] = {{1, 0, 0}, {0, a, b}, {0, b, -a}};
  for (int row = 0; row < 3; ++row)
    for (int c = 0; c < 3; ++c) e->m[row][c] = reflection[row][c];
}

namespace {

constexpr int kMaxSweeps = 32;

template <int N>
bool SolveQL(float (&mat)[N][N], float (&diag)[N], float (&subd)[N]) {
  const float one = 1.0f;
  for (int l = 0; l < N; ++l) {
    int sweeps = 0;
    for (;;) {
      // Finds the first negligible coupling from l on. Block l..m is then handled alone; m == l
      // means diag[l] is finished.
      int m = l;
      for (; m <= N - 2; ++m) {
        const float dd = std::fabs(diag[m]) + std::fabs(diag[m + 1]);
        // Compared in double without rounding the sum back to single.
        if (static_cast<double>(std::fabs(subd[m])) + static_cast<double>(dd) == static_cast<double>(dd)) break;
      }
      if (m > N - 2) m = N - 1;
      if (m == l) break;

      float g = (diag[l + 1] - diag[l]) / (2.0f * subd[l]);
      float r = EigenHypot(&g, &one);
      // Matching the sign of r to g keeps the denominator from cancelling towards zero.
      if (g >= 0.0f || std::isnan(g))
        g = diag[m] - diag[l] + subd[l] / (g + r);
      else
        g = diag[m] - diag[l] + subd[l] / (g - r);

      // For diag (2, 2) and subd (1, 0), g starts at 1, sn and cs become about 0.707 and p about
      // 1, giving eigenvalues 1 and 3.
      float sn = 1.0f, cs = 1.0f, p = 0.0f;
      for (int i = m - 1; i >= l; --i) {
        const float f = sn * subd[i];
        const float b = cs * subd[i];
        r = EigenHypot(&f, &g);
        subd[i + 1] = r;
        if (r == 0.0f) {
          diag[i + 1] = diag[i + 1] - p;
          subd[m] = 0.0f;
          break;
        }
        const float t = 1.0f / r;
        sn = f * t;
        cs = g * t;
        g = diag[i + 1] - p;
        r = (diag[i] - g) * sn + 2.0f * cs * b;
        p = sn * r;
        diag[i + 1] = g + p;
        g = cs * r - b;
        // The same rotation on columns i and i + 1 keeps each eigenvector with its value.
        for (int k = 0; k < N; ++k) {
          const float h = mat[k][i + 1];
          mat[k][i + 1] = sn * mat[k][i] + cs * h;
          mat[k][i] = cs * mat[k][i] - sn * h;
        }
      }
      diag[l] = diag[l] - p;
      subd[l] = g;
      subd[m] = 0.0f;
      if (++sweeps == kMaxSweeps) return false;
    }
  }
  return true;
}

template <int N>
void SortColumns(float (&mat)[N][N], float (&diag)[N], tl_int32 lo, tl_int32 hi, EigenCompare less) {
  // Copied by value, because the swaps may move the pivot's entry. The comparison must be strict,
  // or the scans would run past the pivot.
  const float pivot = diag[(lo + hi) / 2];
  tl_int32 i = lo, j = hi;
  if (lo < hi) {
    for (;;) {
      while (less(&diag[i], &pivot)) ++i;
      while (less(&pivot, &diag[j])) --j;
      if (i >= j) break;
      const float d = diag[i];
      diag[i] = diag[j];
      diag[j] = d;
      for (int k = 0; k < N; ++k) {
        const float v = mat[k][i];
        mat[k][i] = mat[k][j];
        mat[k][j] = v;
      }
      ++i;
      --j;
      if (i >= j) break;
    }
  }
  if (lo < i - 1) SortColumns(mat, diag, lo, i - 1, less);
  if (j + 1 < hi) SortColumns(mat, diag, j + 1, hi, less);
}

}  // namespace

bool SymEigen3SolveQL(SymEigen3* e) { return SolveQL<3>(e->m, e->diag, e->subd); }
bool SymEigen2SolveQL(SymEigen2* e) { return SolveQL<2>(e->m, e->diag, e->subd); }

void SymEigen3SortColumns(SymEigen3* e, tl_int32 first, tl_int32 last, EigenCompare less) {
  SortColumns<3>(e->m, e->diag, first, last, less);
}
void SymEigen2SortColumns(SymEigen2* e, tl_int32 first, tl_int32 last, EigenCompare less) {
  SortColumns<2>(e->m, e->diag, first, last, less);
}
