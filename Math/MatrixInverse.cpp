#include "Math/MatrixInverse.h"

#include "Math/Matrix.h"
#include "Math/MathInternal.h"

using MathDetail::D;
using MathDetail::Single;

namespace {

// a b - c d: the first product rounded, the difference rounded once.
tl_float32 Minor(tl_float32 a, tl_float32 b, tl_float32 c, tl_float32 d) {
  return Single(D(Single(D(a) * D(b))) - D(c) * D(d));
}

// Inverts the matrix whose transpose is t (row i of t is column i of the
// matrix M): adjugate by complementary 2x2 minors of column pairs (0, 1) and
// (2, 3), determinant along the first column, then adjugate times 1 / det.
void CofactorInverse(Mtx44* out, Vec4* det, const Mtx44& t) {
  auto m = [&t](int r, int c) { return t.m[c][r]; };

  // Minors of columns 0-1 and 2-3 for each row pair p < q.
  tl_float32 m01[4][4] = {};
  tl_float32 m23[4][4] = {};
  for (int p = 0; p < 4; ++p) {
    for (int q = p + 1; q < 4; ++q) {
      m01[p][q] = Minor(m(p, 0), m(q, 1), m(p, 1), m(q, 0));
      m23[p][q] = Minor(m(p, 2), m(q, 3), m(p, 3), m(q, 2));
    }
  }

  // a[i][j] = (-1)^(i+j) det(M without row j and column i), expanded along
  // the other column of column i's pair.
  tl_float32 a[4][4];
  for (int j = 0; j < 4; ++j) {
    int rows[3];
    for (int r = 0, k = 0; r < 4; ++r) {
      if (r != j) {
        rows[k++] = r;
      }
    }
    for (int i = 0; i < 4; ++i) {
      const int other = i ^ 1;
      const tl_float32(*minors)[4] = (i < 2) ? m23 : m01;
      const tl_float64 sign = ((i + j) & 1) ? -1.0 : 1.0;
      const tl_float32 e0 = m(rows[0], other);
      const tl_float32 e1 = m(rows[1], other);
      const tl_float32 e2 = m(rows[2], other);
      tl_float32 acc = Single(sign * D(e0) * D(minors[rows[1]][rows[2]]));
      acc = Single(D(acc) - sign * D(e1) * D(minors[rows[0]][rows[2]]));
      acc = Single(D(acc) + sign * D(e2) * D(minors[rows[0]][rows[1]]));
      a[i][j] = acc;
    }
  }

  const tl_float32 d =
      Single(D(a[0][0]) * D(m(0, 0)) + D(a[0][1]) * D(m(1, 0)) + D(a[0][2]) * D(m(2, 0)) + D(a[0][3]) * D(m(3, 0)));
  const tl_float32 r = Single(1.0 / D(d));
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) {
      out->m[i][j] = Single(D(a[i][j]) * D(r));
    }
    det->Lane(i) = d;
  }
}

}  // namespace

Mtx44* Mtx44Inverse(Mtx44* out, Vec4* det, const Mtx44* in) {
  Mtx44 t;
  TransposeMatrix44(&t, in);
  CofactorInverse(out, det, t);
  return out;
}

Mtx34* Mtx34::Mtx34Inverse(Mtx34* out, Vec4* det) const {
  // The Mtx44 of the same transform is the transpose of the receiver's rows
  // over (0, 0, 0, 1); its transpose is those rows themselves.
  Mtx44 rows;
  for (int r = 0; r < 3; ++r) {
    rows.Row(r) = Row(r);
  }
  rows.Row(3) = Vec4UnitW;
  Mtx44 inverse;
  CofactorInverse(&inverse, det, rows);
  Mtx44 back;
  TransposeMatrix44(&back, &inverse);
  for (int r = 0; r < 3; ++r) {
    out->Row(r) = back.Row(r);
  }
  return out;
}

Mtx34* InvertRigidTransform34(Mtx34* out, const Mtx34* in) {
  const Mtx34 src = *in;
  const tl_float64 tx = -D(src.m[0][3]);
  const tl_float64 ty = -D(src.m[1][3]);
  const tl_float64 tz = -D(src.m[2][3]);
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      out->m[i][j] = src.m[j][i];
    }
    out->m[i][3] = Single(tx * D(src.m[0][i]) + ty * D(src.m[1][i]) + tz * D(src.m[2][i]));
  }
  return out;
}

// Plain float arithmetic: every product and sum is rounded as it is formed.
Mtx44* InverseRigidMatrix44(Mtx44* out, const Mtx44* in) {
  const Mtx44 src = *in;
  const tl_float32 tx = src.m[3][0];
  const tl_float32 ty = src.m[3][1];
  const tl_float32 tz = src.m[3][2];
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      out->m[i][j] = src.m[j][i];
    }
    out->m[i][3] = 0.0f;
    // Column i of the transposed block is row i of the input.
    out->m[3][i] = -((tx * src.m[i][0] + ty * src.m[i][1]) + tz * src.m[i][2]);
  }
  out->m[3][3] = 1.0f;
  return out;
}
