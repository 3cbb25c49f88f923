#include "Math/Matrix.h"
#include "Math/MatrixCompose.h"

#include "Math/MathInternal.h"
#include "Math/Primitives.h"
#include "Math/Vector.h"

#include <cstdint>
#include <cstring>
#include <limits>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

using MathDetail::D;
using MathDetail::FlipSign;
using MathDetail::Single;

namespace {

// Builders and products as constexpr kernels, so that the constant matrices
// below come from the very same arithmetic at compile time.

constexpr void SetRows44(Mtx44* out, const Vec4& r0, const Vec4& r1, const Vec4& r2, const Vec4& r3) {
  const Vec4* rows[4] = {&r0, &r1, &r2, &r3};
  for (int r = 0; r < 4; ++r) {
    out->m[r][0] = rows[r]->x;
    out->m[r][1] = rows[r]->y;
    out->m[r][2] = rows[r]->z;
    out->m[r][3] = rows[r]->w;
  }
}

constexpr void SetRows34(Mtx34* out, const Vec4& r0, const Vec4& r1, const Vec4& r2) {
  const Vec4* rows[3] = {&r0, &r1, &r2};
  for (int r = 0; r < 3; ++r) {
    out->m[r][0] = rows[r]->x;
    out->m[r][1] = rows[r]->y;
    out->m[r][2] = rows[r]->z;
    out->m[r][3] = rows[r]->w;
  }
}

constexpr Vec4 kX = {1.0f, 0.0f, 0.0f, 0.0f};
constexpr Vec4 kY = {0.0f, 1.0f, 0.0f, 0.0f};
constexpr Vec4 kZ = {0.0f, 0.0f, 1.0f, 0.0f};
constexpr Vec4 kW = {0.0f, 0.0f, 0.0f, 1.0f};

enum class Axis { X, Y, Z };

// The series at a zero angle, worked out once: a rotation by a zero angle (most bones and
// placements have one or two) takes these instead of running the series again.
constexpr MathDetail::SinCosPair kSinCosOfZero = MathDetail::SeriesSinCos(0.0f);
constexpr MathDetail::SinCosPair kSinCosOfMinusZero = MathDetail::SeriesSinCos(-0.0f);

constexpr MathDetail::SinCosPair AngleSinCos(tl_float32 angle) {
  const tl_uint32 bits = MathDetail::Bits(angle);
  if (bits == 0) return kSinCosOfZero;
  if (bits == 0x80000000u) return kSinCosOfMinusZero;
  return MathDetail::SeriesSinCos(angle);
}

constexpr void Rotation44(Mtx44* out, Axis axis, tl_float32 angle) {
  const MathDetail::SinCosPair sc = AngleSinCos(angle);
  const tl_float32 s = sc.s;
  const tl_float32 ns = FlipSign(sc.s);
  const tl_float32 c = sc.c;
  switch (axis) {
    case Axis::X:
      SetRows44(out, kX, Vec4{0.0f, c, s, 0.0f}, Vec4{0.0f, ns, c, 0.0f}, kW);
      break;
    case Axis::Y:
      SetRows44(out, Vec4{c, 0.0f, ns, 0.0f}, kY, Vec4{s, 0.0f, c, 0.0f}, kW);
      break;
    case Axis::Z:
      SetRows44(out, Vec4{c, s, 0.0f, 0.0f}, Vec4{ns, c, 0.0f, 0.0f}, kZ, kW);
      break;
  }
}

constexpr void Rotation34(Mtx34* out, Axis axis, tl_float32 angle) {
  const MathDetail::SinCosPair sc = AngleSinCos(angle);
  const tl_float32 s = sc.s;
  const tl_float32 ns = FlipSign(sc.s);
  const tl_float32 c = sc.c;
  switch (axis) {
    case Axis::X:
      SetRows34(out, kX, Vec4{0.0f, c, ns, 0.0f}, Vec4{0.0f, s, c, 0.0f});
      break;
    case Axis::Y:
      SetRows34(out, Vec4{c, 0.0f, s, 0.0f}, kY, Vec4{ns, 0.0f, c, 0.0f});
      break;
    case Axis::Z:
      SetRows34(out, Vec4{c, ns, 0.0f, 0.0f}, Vec4{s, c, 0.0f, 0.0f}, kZ);
      break;
  }
}

constexpr void Scale34(Mtx34* out, tl_float32 x, tl_float32 y, tl_float32 z) {
  SetRows34(out, Vec4{x, 0.0f, 0.0f, 0.0f}, Vec4{0.0f, y, 0.0f, 0.0f}, Vec4{0.0f, 0.0f, z, 0.0f});
}

// acc = k * row, then acc = k * row + acc for the following terms, each step
// rounded to single.
constexpr tl_float32 Accumulate(tl_float32 acc, tl_float32 k, tl_float32 v) { return Single(D(k) * D(v) + D(acc)); }

// out = a x b; each row of a is read before the output row is written.
constexpr void Product44(Mtx44* out, const Mtx44* a, const Mtx44* b) {
  for (int i = 0; i < 4; ++i) {
    const tl_float32 k0 = a->m[i][0];
    const tl_float32 k1 = a->m[i][1];
    const tl_float32 k2 = a->m[i][2];
    const tl_float32 k3 = a->m[i][3];
    tl_float32 row[4] = {};
    for (int c = 0; c < 4; ++c) {
      tl_float32 acc = Single(D(k0) * D(b->m[0][c]));
      acc = Accumulate(acc, k1, b->m[1][c]);
      acc = Accumulate(acc, k2, b->m[2][c]);
      acc = Accumulate(acc, k3, b->m[3][c]);
      row[c] = acc;
    }
    for (int c = 0; c < 4; ++c) {
      out->m[i][c] = row[c];
    }
  }
}

#if defined(__SSE2__)
// Two columns of a row of `a` widened to double (lanes 0, 1 or 2, 3).
inline __m128d LowColumns(const tl_float32* row) { return _mm_cvtps_pd(_mm_loadu_ps(row)); }
inline __m128d HighColumns(const tl_float32* row) {
  const __m128 v = _mm_loadu_ps(row);
  return _mm_cvtps_pd(_mm_movehl_ps(v, v));
}
// Rounds both lanes to single and widens them again.
inline __m128d RoundToSingle(__m128d v) { return _mm_cvtps_pd(_mm_cvtpd_ps(v)); }

// Product34 two columns at a time: every lane takes the very operations of the scalar
// form below (double products and sums, each step rounded to single), so the results are
// the same to the bit; rows are read and written in the same order. The first step of
// each entry, a product of two singles formed in double (where it is exact) and rounded
// to single, is the single product itself: it is formed as one, four columns at a time,
// and only widened. A row of b is widened once and its entries taken from there.
inline void Product34Row(Mtx34* out, int i, const __m128 b, const __m128 a0, const __m128d a1l, const __m128d a1h,
                         const __m128d a2l, const __m128d a2h) {
  const __m128d lastLow = _mm_setzero_pd();
  const __m128d lastHigh = _mm_set_pd(1.0, 0.0);
  const __m128d bl = _mm_cvtps_pd(b);
  const __m128d bh = _mm_cvtps_pd(_mm_movehl_ps(b, b));
  const __m128d k1 = _mm_unpackhi_pd(bl, bl);
  const __m128d k2 = _mm_unpacklo_pd(bh, bh);
  const __m128d k3 = _mm_unpackhi_pd(bh, bh);
  const __m128 first = _mm_mul_ps(_mm_shuffle_ps(b, b, _MM_SHUFFLE(0, 0, 0, 0)), a0);
  __m128d low = _mm_cvtps_pd(first);
  __m128d high = _mm_cvtps_pd(_mm_movehl_ps(first, first));
  low = RoundToSingle(_mm_add_pd(_mm_mul_pd(k1, a1l), low));
  high = RoundToSingle(_mm_add_pd(_mm_mul_pd(k1, a1h), high));
  low = RoundToSingle(_mm_add_pd(_mm_mul_pd(k2, a2l), low));
  high = RoundToSingle(_mm_add_pd(_mm_mul_pd(k2, a2h), high));
  low = _mm_add_pd(_mm_mul_pd(k3, lastLow), low);
  high = _mm_add_pd(_mm_mul_pd(k3, lastHigh), high);
  _mm_storeu_ps(out->m[i], _mm_movelh_ps(_mm_cvtpd_ps(low), _mm_cvtpd_ps(high)));
}

inline void Product34Lanes(Mtx34* out, const Mtx34* a, const Mtx34* b) {
  const auto outAt = reinterpret_cast<std::uintptr_t>(out);
  const auto aAt = reinterpret_cast<std::uintptr_t>(a);
  if (outAt + sizeof(Mtx34) <= aAt || aAt + sizeof(Mtx34) <= outAt) {
    // a is not written while the rows are formed: its rows are read once, and each
    // output row still follows the reading of b's row of the same index.
    const __m128 a0 = _mm_loadu_ps(a->m[0]);
    const __m128d a1l = LowColumns(a->m[1]), a1h = HighColumns(a->m[1]);
    const __m128d a2l = LowColumns(a->m[2]), a2h = HighColumns(a->m[2]);
    for (int i = 0; i < 3; ++i) Product34Row(out, i, _mm_loadu_ps(b->m[i]), a0, a1l, a1h, a2l, a2h);
    return;
  }
  for (int i = 0; i < 3; ++i) {
    const __m128 row = _mm_loadu_ps(b->m[i]);
    Product34Row(out, i, row, _mm_loadu_ps(a->m[0]), LowColumns(a->m[1]), HighColumns(a->m[1]), LowColumns(a->m[2]),
                 HighColumns(a->m[2]));
  }
}
#endif

// out = b x a with the implicit bottom rows; each row of b is read before the
// output row is written.
constexpr void Product34(Mtx34* out, const Mtx34* a, const Mtx34* b) {
#if defined(__SSE2__)
  if (!std::is_constant_evaluated()) {
    Product34Lanes(out, a, b);
    return;
  }
#endif
  for (int i = 0; i < 3; ++i) {
    const tl_float32 k0 = b->m[i][0];
    const tl_float32 k1 = b->m[i][1];
    const tl_float32 k2 = b->m[i][2];
    const tl_float32 k3 = b->m[i][3];
    tl_float32 row[4] = {};
    for (int c = 0; c < 4; ++c) {
      tl_float32 acc = Single(D(k0) * D(a->m[0][c]));
      acc = Accumulate(acc, k1, a->m[1][c]);
      acc = Accumulate(acc, k2, a->m[2][c]);
      acc = Accumulate(acc, k3, (c == 3) ? 1.0f : 0.0f);
      row[c] = acc;
    }
    for (int c = 0; c < 4; ++c) {
      out->m[i][c] = row[c];
    }
  }
}

constexpr Mtx34 MakeHalfTurnY() {
  Mtx34 scale{};
  Scale34(&scale, 1.0f, 1.0f, 1.0f);
  Mtx34 turn{};
  Rotation34(&turn, Axis::Y, MathDetail::kPi);
  Mtx34 out{};
  Product34(&out, &scale, &turn);
  return out;
}

constexpr Mtx44 MakeRotation44(Axis axis, tl_float32 angle) {
  Mtx44 out{};
  Rotation44(&out, axis, angle);
  return out;
}

constexpr tl_float32 kQuarterTurn = std::bit_cast<tl_float32>(0x3FC90FDBu);  // 1.5707964

Point3 ReadPoint3(const void* record, int offset) {
  Point3 p;
  std::memcpy(&p.x, static_cast<const unsigned char*>(record) + offset, 4);
  std::memcpy(&p.y, static_cast<const unsigned char*>(record) + offset + 4, 4);
  std::memcpy(&p.z, static_cast<const unsigned char*>(record) + offset + 8, 4);
  return p;
}

constexpr int kPlacementPosition = 16;
constexpr int kPlacementAngles = 28;

}  // namespace

constexpr Mtx34 Mtx34HalfTurnY = MakeHalfTurnY();
constexpr Mtx44 Mtx44QuarterTurnZNeg = MakeRotation44(Axis::Z, FlipSign(kQuarterTurn));
constexpr Mtx44 Mtx44QuarterTurnXNeg = MakeRotation44(Axis::X, FlipSign(kQuarterTurn));
constexpr Mtx44 Mtx44QuarterTurnXPos = MakeRotation44(Axis::X, kQuarterTurn);

// Method forms.

Mtx44* Mtx44::Mtx44Copy(const Mtx44* source) {
  std::memmove(m, source->m, sizeof(m));
  return this;
}

Mtx44* Mtx44::Mtx44MultiplyTo(Mtx44* out, const Mtx44* b) const {
  Product44(out, this, b);
  return out;
}

Mtx44* Mtx44::Mtx44MultiplyInPlace(const Mtx44* b) {
  Mtx44 t;
  Product44(&t, this, b);
  return Mtx44Copy(&t);
}

Mtx44* Mtx44::AssignFromMatrix34(const Mtx34* source) {
  const Mtx34 s = *source;
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 4; ++c) m[c][r] = s.m[r][c];
  }
  m[0][3] = m[1][3] = m[2][3] = 0.0f;
  m[3][3] = 1.0f;
  return this;
}

Mtx34* Mtx34::Mtx34MultiplyTo(Mtx34* out, const Mtx34* b) const {
  Product34(out, this, b);
  return out;
}

// Identities, translations and scales.

Mtx44* Mtx44SetIdentity(Mtx44* out) {
  *out = Mtx44Identity;
  return out;
}

Mtx34* Mtx34SetIdentity(Mtx34* out) {
  *out = Mtx34Identity;
  return out;
}

Mtx44* Mtx44Translation(Mtx44* out, tl_float32 x, tl_float32 y, tl_float32 z) {
  SetRows44(out, kX, kY, kZ, Vec4{x, y, z, 1.0f});
  return out;
}

Mtx44* Mtx44TranslationFromVec(Mtx44* out, const Vec4* t) { return Mtx44Translation(out, t->x, t->y, t->z); }

Mtx34* Mtx34Translation(Mtx34* out, tl_float32 x, tl_float32 y, tl_float32 z) {
  SetRows34(out, Vec4{1.0f, 0.0f, 0.0f, x}, Vec4{0.0f, 1.0f, 0.0f, y}, Vec4{0.0f, 0.0f, 1.0f, z});
  return out;
}

Mtx34* Mtx34TranslationFromVec(Mtx34* out, const Vec4* t) { return Mtx34Translation(out, t->x, t->y, t->z); }

Mtx44* Mtx44Scale(Mtx44* out, tl_float32 x, tl_float32 y, tl_float32 z) {
  SetRows44(out, Vec4{x, 0.0f, 0.0f, 0.0f}, Vec4{0.0f, y, 0.0f, 0.0f}, Vec4{0.0f, 0.0f, z, 0.0f}, kW);
  return out;
}

Mtx44* Mtx44ScaleFromPoint(Mtx44* out, const Point3* s) { return Mtx44Scale(out, s->x, s->y, s->z); }

Mtx34* Mtx34Scale(Mtx34* out, tl_float32 x, tl_float32 y, tl_float32 z) {
  Scale34(out, x, y, z);
  return out;
}

Mtx34* Mtx34ScaleFromVec(Mtx34* out, const Vec4* s) { return Mtx34Scale(out, s->x, s->y, s->z); }

// Axis rotations.

Mtx44* Mtx44RotationX(Mtx44* out, tl_float32 angle) {
  Rotation44(out, Axis::X, angle);
  return out;
}

Mtx44* Mtx44RotationY(Mtx44* out, tl_float32 angle) {
  Rotation44(out, Axis::Y, angle);
  return out;
}

Mtx44* Mtx44RotationZ(Mtx44* out, tl_float32 angle) {
  Rotation44(out, Axis::Z, angle);
  return out;
}

Mtx34* Mtx34RotationX(Mtx34* out, tl_float32 angle) {
  Rotation34(out, Axis::X, angle);
  return out;
}

Mtx34* Mtx34RotationY(Mtx34* out, tl_float32 angle) {
  Rotation34(out, Axis::Y, angle);
  return out;
}

Mtx34* Mtx34RotationZ(Mtx34* out, tl_float32 angle) {
  Rotation34(out, Axis::Z, angle);
  return out;
}

// Composites.

Mtx44* Mtx44FromEulerXZY(Mtx44* out, const Point3* e) {
  Mtx44 rx, rz, ry, t;
  Mtx44RotationX(&rx, e->x);
  Mtx44RotationZ(&rz, e->z);
  Mtx44RotationY(&ry, e->y);
  rx.Mtx44MultiplyTo(&t, &rz);
  return t.Mtx44MultiplyTo(out, &ry);
}

Mtx44* Mtx44FromTranslationEuler(Mtx44* out, const Point3* t, const Point3* e) {
  Mtx44 r, tr;
  Mtx44FromEulerXZY(&r, e);
  Mtx44Translation(&tr, t->x, t->y, t->z);
  return r.Mtx44MultiplyTo(out, &tr);
}

Mtx44* Mtx44Compose(Mtx44* out, const Vec4* t, const Point3* e, const Point3* s) {
  Mtx44 sc, r, tr, sr;
  Mtx44ScaleFromPoint(&sc, s);
  Mtx44FromEulerXZY(&r, e);
  Mtx44TranslationFromVec(&tr, t);
  sc.Mtx44MultiplyTo(&sr, &r);
  return sr.Mtx44MultiplyTo(out, &tr);
}

Mtx44* Mtx44FromTransformZXY(Mtx44* out, const void* placement) {
  const Point3 position = ReadPoint3(placement, kPlacementPosition);
  const Point3 angles = ReadPoint3(placement, kPlacementAngles);
  Mtx44 rz, rx, ry, tr, zx, zxy;
  Mtx44RotationZ(&rz, angles.z);
  Mtx44RotationX(&rx, angles.x);
  Mtx44RotationY(&ry, angles.y);
  Mtx44Translation(&tr, position.x, position.y, position.z);
  rz.Mtx44MultiplyTo(&zx, &rx);
  zx.Mtx44MultiplyTo(&zxy, &ry);
  return zxy.Mtx44MultiplyTo(out, &tr);
}

Mtx34* Mtx34FromEuler(Mtx34* out, const Vec4* e) {
  Mtx34 rx, rz, ry, t;
  Mtx34RotationX(&rx, e->x);
  Mtx34RotationZ(&rz, e->z);
  Mtx34RotationY(&ry, e->y);
  rx.Mtx34MultiplyTo(&t, &rz);
  return t.Mtx34MultiplyTo(out, &ry);
}

Mtx34* Mtx34FromEulerPoint3(Mtx34* out, const Point3* e) {
  const Vec4 v = {e->x, e->y, e->z, 0.0f};
  return Mtx34FromEuler(out, &v);
}

Mtx34* Mtx34FromTranslationEuler(Mtx34* out, const Vec4* t, const Vec4* e) {
  Mtx34 r, tr;
  Mtx34FromEuler(&r, e);
  Mtx34TranslationFromVec(&tr, t);
  return r.Mtx34MultiplyTo(out, &tr);
}

Mtx34* Mtx34ScaledRotation(Mtx34* out, const Point3* e, tl_float32 sx, tl_float32 sy, tl_float32 sz) {
  Mtx34 sc, r;
  Mtx34Scale(&sc, sx, sy, sz);
  Mtx34FromEulerPoint3(&r, e);
  return sc.Mtx34MultiplyTo(out, &r);
}

Mtx34* Mtx34TranslateScaledRotation(Mtx34* out, const Point3* t, const Mtx34* rs) {
  Mtx34 tr;
  Mtx34Translation(&tr, t->x, t->y, t->z);
#if defined(__SSE2__)
  // The product by the translation's rows, whose first three entries are ones and zeros:
  // each step before the last adds x, +0 times x or 1 times x to a value a float holds,
  // which a float holds again (a NaN stays that NaN), so those steps' rounding to single
  // changes nothing and is left out; the last step (adding the translation) rounds as the
  // product does. The result is the product's to the bit.
  // out may be rs: its rows are widened before any is written.
  {
    // Every entry and the translation finite: no step makes a NaN, and each entry of the
    // sum is worked out in singles. Row i, column c < 3: one term is the entry itself, the
    // others are zeros (0 times an entry, and 0 times the translation's t_i), so the sum is
    // the entry; for a zero entry it is a zero, negative only when every term is a negative
    // zero (the column's three entries and t_i all negative). Column 3: the entry (a zero
    // signed the same way, over the column alone) plus t_i, one sum of two singles, which
    // rounded in double and then in single is the single sum.
    const __m128 r0 = _mm_loadu_ps(rs->m[0]), r1 = _mm_loadu_ps(rs->m[1]), r2 = _mm_loadu_ps(rs->m[2]);
    const __m128 tv = _mm_setr_ps(t->x, t->y, t->z, 0.0f);
    const __m128 sign = _mm_set1_ps(-0.0f);
    const __m128 inf = _mm_set1_ps(std::numeric_limits<tl_float32>::infinity());
    const auto finite = [sign, inf](__m128 v) { return _mm_cmplt_ps(_mm_andnot_ps(sign, v), inf); };
    const __m128 allFinite = _mm_and_ps(_mm_and_ps(finite(r0), finite(r1)), _mm_and_ps(finite(r2), finite(tv)));
    if (_mm_movemask_ps(allFinite) == 0xF) {
      const __m128 last = _mm_castsi128_ps(_mm_setr_epi32(0, 0, 0, -1));
      const __m128 column = _mm_and_ps(_mm_and_ps(r0, r1), r2);
      const __m128 rows[3] = {r0, r1, r2};
      const __m128 ts[3] = {_mm_shuffle_ps(tv, tv, _MM_SHUFFLE(0, 0, 0, 0)), _mm_shuffle_ps(tv, tv, _MM_SHUFFLE(1, 1, 1, 1)),
                            _mm_shuffle_ps(tv, tv, _MM_SHUFFLE(2, 2, 2, 2))};
      for (int i = 0; i < 3; ++i) {
        const __m128 zero = _mm_cmpeq_ps(rows[i], _mm_setzero_ps());
        const __m128 zeroSign = _mm_and_ps(sign, _mm_and_ps(column, _mm_or_ps(ts[i], last)));
        const __m128 entry = _mm_or_ps(_mm_andnot_ps(zero, rows[i]), _mm_and_ps(zero, zeroSign));
        const __m128 moved = _mm_add_ps(entry, ts[i]);
        _mm_storeu_ps(out->m[i], _mm_or_ps(_mm_andnot_ps(last, entry), _mm_and_ps(last, moved)));
      }
      return out;
    }
    const __m128d lastLow = _mm_setzero_pd();
    const __m128d lastHigh = _mm_set_pd(1.0, 0.0);
    const __m128d a0l = LowColumns(rs->m[0]), a0h = HighColumns(rs->m[0]);
    const __m128d a1l = LowColumns(rs->m[1]), a1h = HighColumns(rs->m[1]);
    const __m128d a2l = LowColumns(rs->m[2]), a2h = HighColumns(rs->m[2]);
    for (int i = 0; i < 3; ++i) {
      const __m128d k0 = _mm_set1_pd(D(tr.m[i][0]));
      const __m128d k1 = _mm_set1_pd(D(tr.m[i][1]));
      const __m128d k2 = _mm_set1_pd(D(tr.m[i][2]));
      const __m128d k3 = _mm_set1_pd(D(tr.m[i][3]));
      __m128d low = _mm_mul_pd(k0, a0l);
      __m128d high = _mm_mul_pd(k0, a0h);
      low = _mm_add_pd(_mm_mul_pd(k1, a1l), low);
      high = _mm_add_pd(_mm_mul_pd(k1, a1h), high);
      low = _mm_add_pd(_mm_mul_pd(k2, a2l), low);
      high = _mm_add_pd(_mm_mul_pd(k2, a2h), high);
      low = _mm_add_pd(_mm_mul_pd(k3, lastLow), low);
      high = _mm_add_pd(_mm_mul_pd(k3, lastHigh), high);
      _mm_storeu_ps(out->m[i], _mm_movelh_ps(_mm_cvtpd_ps(low), _mm_cvtpd_ps(high)));
    }
    return out;
  }
#else
  // out may be rs.
  const Mtx34 source = *rs;
  return source.Mtx34MultiplyTo(out, &tr);
#endif
}

Mtx34* Mtx34Compose(Mtx34* out, const Point3* t, const Point3* e, tl_float32 sx, tl_float32 sy, tl_float32 sz) {
  Mtx34 rs;
  Mtx34ScaledRotation(&rs, e, sx, sy, sz);
  return Mtx34TranslateScaledRotation(out, t, &rs);
}

Mtx34* Mtx34ComposeVec(Mtx34* out, const Vec4* t, const Vec4* e, const Vec4* s) {
  Mtx34 sc, r, tr, rs;
  Mtx34ScaleFromVec(&sc, s);
  Mtx34FromEuler(&r, e);
  Mtx34TranslationFromVec(&tr, t);
  sc.Mtx34MultiplyTo(&rs, &r);
  return rs.Mtx34MultiplyTo(out, &tr);
}

Mtx34* Mtx34FromTransformZXY(Mtx34* out, const void* placement) {
  const Point3 position = ReadPoint3(placement, kPlacementPosition);
  const Point3 angles = ReadPoint3(placement, kPlacementAngles);
  Mtx34 rz, rx, ry, tr, zx, zxy;
  Mtx34RotationZ(&rz, angles.z);
  Mtx34RotationX(&rx, angles.x);
  Mtx34RotationY(&ry, angles.y);
  Mtx34Translation(&tr, position.x, position.y, position.z);
  rz.Mtx34MultiplyTo(&zx, &rx);
  zx.Mtx34MultiplyTo(&zxy, &ry);
  return zxy.Mtx34MultiplyTo(out, &tr);
}

// Products.

Mtx44* Mtx44Multiply(Mtx44* out, const Mtx44* a, const Mtx44* b) {
  Product44(out, a, b);
  return out;
}

Mtx34* Mtx34Multiply(Mtx34* out, const Mtx34* a, const Mtx34* b) {
  Product34(out, a, b);
  return out;
}

Vec4* Mtx33Multiply(Vec4* out, const Vec4* a, const Vec4* b) {
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 4; ++c) {
      out[r].Lane(c) = Single(D(a[r].x) * D(b[0].Lane(c)));
    }
    for (int c = 0; c < 4; ++c) {
      out[r].Lane(c) = Accumulate(out[r].Lane(c), a[r].y, b[1].Lane(c));
    }
    for (int c = 0; c < 4; ++c) {
      out[r].Lane(c) = Accumulate(out[r].Lane(c), a[r].z, b[2].Lane(c));
    }
  }
  return out;
}

Vec4* Mtx33Transpose(Vec4* out, const Vec4* m) {
  Vec4 t[3];
  for (int i = 0; i < 3; ++i) {
    t[i] = Vec4{m[0].Lane(i), m[1].Lane(i), m[2].Lane(i), 0.0f};
  }
  for (int i = 0; i < 3; ++i) {
    out[i] = t[i];
  }
  return out;
}

Mtx44* TransposeMatrix44(Mtx44* out, const Mtx44* in) {
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) {
      std::memcpy(&out->m[r][c], &in->m[c][r], 4);
    }
  }
  return out;
}

// Plain float arithmetic: every product and sum is rounded as it is formed.
Vec4* Vec4::Vec4MulMatrix44To(Vec4* out, const Mtx44* m) const { return TransformVector4(out, this, m); }

Vec4* TransformVector4(Vec4* out, const Vec4* v, const Mtx44* m) {
  const Vec4 in = *v;
  Vec4 r;
  for (int c = 0; c < 4; ++c) {
    r.Lane(c) = m->m[0][c] * in.x + (m->m[1][c] * in.y + (m->m[2][c] * in.z + m->m[3][c] * in.w));
  }
  *out = r;
  return out;
}

Mtx44* Mtx44Reflect(Mtx44* out, const Plane* plane) {
  Plane p;
  PlaneNormalize(&p, plane);
  const tl_float64 a = D(p.x), b = D(p.y), c = D(p.z), d = D(p.w);
  const Vec4 r0 = {Single(1.0 - 2.0 * a * a), Single(-2.0 * a * b), Single(-2.0 * a * c), 0.0f};
  const Vec4 r1 = {Single(-2.0 * a * b), Single(1.0 - 2.0 * b * b), Single(-2.0 * b * c), 0.0f};
  const Vec4 r2 = {Single(-2.0 * a * c), Single(-2.0 * b * c), Single(1.0 - 2.0 * c * c), 0.0f};
  const Vec4 r3 = {Single(-2.0 * a * d), Single(-2.0 * b * d), Single(-2.0 * c * d), 1.0f};
  SetRows44(out, r0, r1, r2, r3);
  return out;
}
