#include "Math/MatrixInverse.h"

#include "Math/Matrix.h"
#include "Math/MathInternal.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#include <xmmintrin.h>
#endif

using MathDetail::D;
using MathDetail::Single;

namespace {

#if !defined(__SSE2__)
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
#endif

#if defined(__SSE2__)
// The same cofactor inverse two lanes at a time. Every lane takes the very operations
// of the scalar form (double products and differences, rounded to single where it
// rounds), so the results are the same to the bit. rows[p] holds row p of the matrix M
// (m(p, 0) ... m(p, 3)). cofactors[j] receives a[0][j] ... a[3][j]; the determinant is
// returned.
inline __m128d Widen(__m128 v) { return _mm_cvtps_pd(v); }
inline __m128d RoundToSingle(__m128d v) { return _mm_cvtps_pd(_mm_cvtpd_ps(v)); }

// With kAffineRows, the caller keeps only the first three cofactor columns (and the
// fourth's first entry, which the determinant takes): the rest of the fourth is not formed
// and cofactors[3] is left as it was.
template <bool kAffineRows>
tl_float32 CofactorLanes(const __m128 (&rows)[4], __m128 (&cofactors)[4]) {
  // Columns 0 and 2 of each row, columns 1 and 3, and both pairs swapped (the swapped
  // pairs are the widened columns rearranged: widening is exact). The singles are kept
  // too: a first step that rounds the product of two singles to single is the single
  // product itself, formed as one and only widened.
  __m128 evenSingle[4], oddSingle[4], swappedSingle[4];
  __m128d even[4], odd[4], low[4], high[4];
  for (int p = 0; p < 4; ++p) {
    evenSingle[p] = _mm_shuffle_ps(rows[p], rows[p], _MM_SHUFFLE(3, 1, 2, 0));
    oddSingle[p] = _mm_shuffle_ps(rows[p], rows[p], _MM_SHUFFLE(2, 0, 3, 1));
    // m(p, 1), m(p, 0), m(p, 3), m(p, 2): lanes 0-1 are low[p], lanes 2-3 high[p].
    swappedSingle[p] = _mm_unpacklo_ps(oddSingle[p], evenSingle[p]);
    even[p] = Widen(evenSingle[p]);
    odd[p] = Widen(oddSingle[p]);
    low[p] = _mm_unpacklo_pd(odd[p], even[p]);
    high[p] = _mm_unpackhi_pd(odd[p], even[p]);
  }
  // minors[p][q]: lane 0 the minor of columns 0-1, lane 1 that of columns 2-3 (and the
  // same as singles).
  __m128d minors[4][4];
  __m128 minorSingles[4][4];
  for (int p = 0; p < 4; ++p) {
    for (int q = p + 1; q < 4; ++q) {
      const __m128d first = Widen(_mm_mul_ps(evenSingle[p], oddSingle[q]));
      minorSingles[p][q] = _mm_cvtpd_ps(_mm_sub_pd(first, _mm_mul_pd(odd[p], even[q])));
      minors[p][q] = Widen(minorSingles[p][q]);
    }
  }
  // a[0][j] for the determinant: lane 0 of each column's first pair, a double that a single
  // holds.
  tl_float64 first[4];
  for (int j = 0; j < 4; ++j) {
    int r[3];
    for (int row = 0, k = 0; row < 4; ++row) {
      if (row != j) r[k++] = row;
    }
    const __m128d sign = (j & 1) ? _mm_set_pd(1.0, -1.0) : _mm_set_pd(-1.0, 1.0);
    const __m128 signSingle = (j & 1) ? _mm_set_ps(0.0f, 0.0f, 1.0f, -1.0f) : _mm_set_ps(0.0f, 0.0f, -1.0f, 1.0f);
    // Lanes i = 0, 1 expand along columns 1, 0 over the minors of columns 2-3; lanes
    // i = 2, 3 along columns 3, 2 over those of columns 0-1.
    __m128d pair[2];
    const int halves = kAffineRows && j == 3 ? 1 : 2;
    for (int half = 0; half < halves; ++half) {
      const __m128d* e = half == 0 ? low : high;
      const auto minor = [half, &minors](int p, int q) {
        return half == 0 ? _mm_unpackhi_pd(minors[p][q], minors[p][q]) : _mm_unpacklo_pd(minors[p][q], minors[p][q]);
      };
      const __m128 e0 = half == 0 ? swappedSingle[r[0]] : _mm_movehl_ps(swappedSingle[r[0]], swappedSingle[r[0]]);
      const __m128 m0 = minorSingles[r[1]][r[2]];
      const __m128 m0Lanes = half == 0 ? _mm_shuffle_ps(m0, m0, _MM_SHUFFLE(1, 1, 1, 1)) : _mm_shuffle_ps(m0, m0, 0);
      __m128d acc = Widen(_mm_mul_ps(_mm_mul_ps(signSingle, e0), m0Lanes));
      acc = RoundToSingle(_mm_sub_pd(acc, _mm_mul_pd(_mm_mul_pd(sign, e[r[1]]), minor(r[0], r[2]))));
      acc = RoundToSingle(_mm_add_pd(acc, _mm_mul_pd(_mm_mul_pd(sign, e[r[2]]), minor(r[0], r[1]))));
      pair[half] = acc;
    }
    first[j] = _mm_cvtsd_f64(pair[0]);
    if (halves == 2) cofactors[j] = _mm_movelh_ps(_mm_cvtpd_ps(pair[0]), _mm_cvtpd_ps(pair[1]));
  }
  // a[0][j] m(j, 0), summed in order.
  return Single(first[0] * _mm_cvtsd_f64(even[0]) + first[1] * _mm_cvtsd_f64(even[1]) + first[2] * _mm_cvtsd_f64(even[2]) +
                first[3] * _mm_cvtsd_f64(even[3]));
}

// cofactor column times 1 / det, each rounded to single.
inline __m128 ScaleColumn(__m128 column, __m128d r) {
  const __m128d lo = _mm_mul_pd(Widen(column), r);
  const __m128d hi = _mm_mul_pd(Widen(_mm_movehl_ps(column, column)), r);
  return _mm_movelh_ps(_mm_cvtpd_ps(lo), _mm_cvtpd_ps(hi));
}
#endif

}  // namespace

Mtx44* Mtx44Inverse(Mtx44* out, Vec4* det, const Mtx44* in) {
#if defined(__SSE2__)
  const __m128 rows[4] = {_mm_loadu_ps(in->m[0]), _mm_loadu_ps(in->m[1]), _mm_loadu_ps(in->m[2]), _mm_loadu_ps(in->m[3])};
  __m128 cofactors[4];
  const tl_float32 d = CofactorLanes<false>(rows, cofactors);
  const __m128d r = _mm_set1_pd(D(Single(1.0 / D(d))));
  // Column j of the cofactors is column j of the inverse.
  __m128 columns[4] = {ScaleColumn(cofactors[0], r), ScaleColumn(cofactors[1], r), ScaleColumn(cofactors[2], r),
                       ScaleColumn(cofactors[3], r)};
  _MM_TRANSPOSE4_PS(columns[0], columns[1], columns[2], columns[3]);
  for (int i = 0; i < 4; ++i) {
    _mm_storeu_ps(out->m[i], columns[i]);
    det->Lane(i) = d;
  }
#else
  Mtx44 t;
  TransposeMatrix44(&t, in);
  CofactorInverse(out, det, t);
#endif
  return out;
}

Mtx34* Mtx34::Mtx34Inverse(Mtx34* out, Vec4* det) const {
#if defined(__SSE2__)
  // The Mtx44 of the same transform has the receiver's rows as its columns, over
  // (0, 0, 0, 1); its inverse's columns are the rows of the result.
  __m128 rows[4] = {_mm_loadu_ps(m[0]), _mm_loadu_ps(m[1]), _mm_loadu_ps(m[2]), _mm_set_ps(1.0f, 0.0f, 0.0f, 0.0f)};
  _MM_TRANSPOSE4_PS(rows[0], rows[1], rows[2], rows[3]);
  __m128 cofactors[4];
  const tl_float32 d = CofactorLanes<true>(rows, cofactors);
  const __m128d r = _mm_set1_pd(D(Single(1.0 / D(d))));
  for (int i = 0; i < 3; ++i) _mm_storeu_ps(out->m[i], ScaleColumn(cofactors[i], r));
  for (int i = 0; i < 4; ++i) det->Lane(i) = d;
#else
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
#endif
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
