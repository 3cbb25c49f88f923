/*
 * Evaluates curves packed as 32-bit words, for one time or four at once, finds their largest value
 * and writes simple records. The type number picks time wrapping, interpolation and a closing
 * factor, and a template instance exists for each type. A value stage reads the keys through a
 * cursor and leaves it just behind them; the factor stage then reads its own words there, so both
 * stages and the writers must agree on the layout. EvaluateCurve, EvaluateCurve4 and CurveMaximum
 * check the type before indexing the function tables, which do no check themselves.
 */
#include "ApplicationLibrary/QFX/FXLibrary/Include/QFX/Utility/FXCurveRecord.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <utility>

#include "Math/Vector.h"

namespace QFX {

namespace {

typedef tl_float64 D;

// Floats lie in the record as raw bit patterns, so they are reinterpreted here rather than
// converted from an integer.
tl_float32 F(const tl_uint32* at) { return std::bit_cast<tl_float32>(*at); }
// Arithmetic below runs in double and is narrowed here after chosen steps. Moving or dropping one
// of these calls changes the last bits of a curve's result.
tl_float32 Round(D v) { return static_cast<tl_float32>(v); }

// pi/4 in single precision, used in double.
constexpr D kQuarterPi = static_cast<D>(0.78539818525f);

// Keyed types below 24 split into two halves: 0 to 11 use the time as given, 12 to 23 wrap it.
// Type 17 gives 17 / 12 = 1, so it wraps; constant and zero types give -1.
constexpr tl_int32 TimeMode(tl_int32 type) { return type < 24 ? type / 12 : -1; }
// Type 17 gives (17 / 4) % 3 = 1, linear. The results are 0 step, 1 linear, 2 eased, 3 constant
// and 4 for the zero curve.
constexpr tl_int32 Interpolation(tl_int32 type) { return type < 24 ? (type / 4) % 3 : (type < 28 ? 3 : 4); }
// Type 17 gives 17 % 4 = 1, a random scale. Types 24 to 27 repeat the same four factors for a
// constant.
constexpr tl_int32 Factor(tl_int32 type) { return type < 28 ? type % 4 : 0; }

// ---- value stages: read from the cursor and leave it behind the value part ----

tl_int32 FindKey(const tl_uint32* times, tl_int32 n, tl_float32 t) {
  // Scans back from the last key to the latest one not after t, and stops at key 0 when t lies
  // before them all or is not a number. With times 0, 1, 2 and t = 1.5 it returns 1. Times must
  // ascend and n must be at least 1.
  tl_int32 k = n - 1;
  while (k > 0 && !(F(times + k) <= t)) --k;
  return k;
}

// Holds the value of the found key until the next key's time. The layout is the count, n times,
// then n values.
tl_float32 StepValue(const tl_uint32*& cursor, tl_float32 t) {
  const tl_int32 n = static_cast<tl_int32>(cursor[0]);
  const tl_uint32* times = cursor + 1;
  const tl_uint32* values = times + n;
  const tl_float32 v = F(values + FindKey(times, n, t));
  cursor = values + n;
  return v;
}

tl_float32 LinearValue(const tl_uint32*& cursor, tl_float32 t) {
  const tl_int32 n = static_cast<tl_int32>(cursor[0]);
  const tl_uint32* times = cursor + 1;
  const tl_uint32* values = times + n;
  cursor = values + n;
  const tl_int32 k = FindKey(times, n, t);
  const tl_float32 t0 = F(times + k);
  const tl_float32 y0 = F(values + k);
  // On the last key there is no next one, so both ends share y0 and the value stays flat after the
  // final time.
  tl_float32 t1 = t;
  tl_float32 y1 = y0;
  if (k + 1 < n) {
    t1 = F(times + k + 1);
    y1 = F(values + k + 1);
  }
  // Times 0 and 2 with values 10 and 20 at t = 0.5 give w = 0.5, u = 0.25 and a result of 12.5.
  // Before the first key u is negative, which extends the first segment backwards.
  tl_float32 w = Round(1.0 / static_cast<D>(Round(static_cast<D>(t1) - t0)));
  // A zero-length span, as when t equals the last key's time, makes the reciprocal infinite. A
  // weight of zero then yields y0 instead of a NaN from zero times infinity.
  if (std::isinf(w)) w = 0.0f;
  const tl_float32 u = Round(static_cast<D>(Round(static_cast<D>(t) - t0)) * w);
  return Round(static_cast<D>(y0) + static_cast<D>(Round(static_cast<D>(y1) - y0)) * u);
}

// Cubic Hermite blend: u = 0 gives p0, u = 1 gives p1, and m0 and m1 are the slopes at those ends.
tl_float32 Hermite(tl_float32 p0, tl_float32 m0, tl_float32 p1, tl_float32 m1, tl_float32 u) {
  const tl_float32 u2 = u * u;
  const tl_float32 u3 = u2 * u;
  return (2.0f * u3 - 3.0f * u2 + 1.0f) * p0 + (u3 - 2.0f * u2 + u) * m0 + (-2.0f * u3 + 3.0f * u2) * p1 +
         (u3 - u2) * m1;
}

// Rises steeply from 0 and flattens out at 1. The Hermite term runs from -1 to 0 here, and the
// square root bends it along a quarter circle.
tl_float32 EaseOut(tl_float32 u) {
  const tl_float32 h = Hermite(0.0f, 1.5f, 1.0f, 0.7f, u) - 1.0f;
  return std::sqrt(1.0f - h * h);
}

// The counterpart of EaseOut: it leaves 0 flat and arrives at 1 steeply.
tl_float32 EaseIn(tl_float32 u) {
  const tl_float32 h = Hermite(0.0f, 0.7f, 1.0f, 1.5f, u);
  return 1.0f - std::sqrt(1.0f - h * h);
}

// Reads four arrays of n words after the count: times, values, and a start and an end angle for
// each key. The cursor is moved first because the function has early returns, and the factor stage
// needs it in place on every path.
tl_float32 EasedValue(const tl_uint32*& cursor, tl_float32 t) {
  const tl_int32 n = static_cast<tl_int32>(cursor[0]);
  const tl_uint32* times = cursor + 1;
  const tl_uint32* values = times + n;
  const tl_uint32* starts = values + n;
  const tl_uint32* ends = starts + n;
  cursor = ends + n;
  // Times at or before the first key, or at or after the last, take the end value. This also
  // settles a single-key curve, so the code below can rely on a key i + 1.
  if (!(F(times) < t)) return F(values);
  if (F(times + n - 1) <= t) return F(values + n - 1);
  tl_int32 i = 0;
  while (i + 1 < n - 1 && !(F(times + i + 1) >= t)) ++i;
  const tl_float32 ti = F(times + i);
  const tl_float32 u =
      Round(static_cast<D>(Round(static_cast<D>(t) - ti)) / static_cast<D>(Round(static_cast<D>(F(times + i + 1)) - ti)));
  const tl_float32 y0 = F(values + i);
  const tl_float32 y1 = F(values + i + 1);
  // The angles of the segment's left key shape the whole segment; those stored with the last key
  // are not used.
  const D a = F(starts + i);
  const D b = F(ends + i);
  const tl_float32 in = EaseIn(u);
  const tl_float32 out = EaseOut(u);
  // The start angle moves the shape from EaseIn at 0 through a straight line at pi/4 to EaseOut at
  // pi/2.
  const tl_float32 e1 = a <= kQuarterPi ? Round(in + (a / kQuarterPi) * Round(static_cast<D>(u) - in))
                                        : Round(u + ((a - kQuarterPi) / kQuarterPi) * Round(static_cast<D>(out) - u));
  // The end angle runs the other way, from EaseOut at 0 to EaseIn at pi/2, so two zero angles give
  // a slow start and a slow finish.
  const tl_float32 e2 = b <= kQuarterPi ? Round(out + (b / kQuarterPi) * Round(static_cast<D>(u) - out))
                                        : Round(u + ((b - kQuarterPi) / kQuarterPi) * Round(static_cast<D>(in) - u));
  // The start shape dominates near u = 0 and the end shape near u = 1. With both angles at pi/4
  // the weight is u itself, up to rounding, which is plain linear interpolation.
  const tl_float32 f = Round(e1 + static_cast<D>(Round(static_cast<D>(e2) - e1)) * u);
  return Round(static_cast<D>(Round(1.0 - f)) * y0 + static_cast<D>(f) * y1);
}

tl_float32 ConstantValue(const tl_uint32*& cursor, tl_float32) { return F(cursor++); }

// The stage is chosen at compile time, so an evaluator holds no branch on the interpolation. A
// number outside 0 to 3 gives zero and leaves the cursor alone.
template <tl_int32 Interp>
tl_float32 Value(const tl_uint32*& cursor, tl_float32 t) {
  if constexpr (Interp == 0) return StepValue(cursor, t);
  if constexpr (Interp == 1) return LinearValue(cursor, t);
  if constexpr (Interp == 2) return EasedValue(cursor, t);
  if constexpr (Interp == 3) return ConstantValue(cursor, t);
  return 0.0f;
}

// Times start at word 1, so the last of n times is word n. Wrapping types use it as their period.
tl_float32 LastKeyTime(const tl_uint32* data) {
  const tl_int32 n = static_cast<tl_int32>(data[0]);
  return F(data + n);
}

// A missing table or an index out of range counts as 0, which turns the whole product of the
// factor stage to zero.
tl_float32 External(const tl_uint32* at, const FXExternalValues* externals) {
  const tl_int32 index = static_cast<tl_int32>(*at);
  if (!externals || !externals->values || index < 0 || static_cast<tl_uint32>(index) >= externals->count) return 0.0f;
  return externals->values[index];
}

// The factor stage reads at the cursor the value stage left.
template <tl_int32 Fac>
tl_float32 ApplyFactor(tl_float32 x, const tl_uint32* cursor, const FXExternalValues* externals, tl_uint32* seed) {
  // Factor 0 has no words, 1 has a base and a range, 2 has an index into the externals, and 3 has
  // base, range and index in that order. Factors 0 and 2 do not touch the seed.
  if constexpr (Fac == 0) {
    return x;
  } else if constexpr (Fac == 2) {
    return Round(static_cast<D>(x) * External(cursor, externals));
  } else {
    const tl_float32 r = XorShiftRandomFloat(seed);
    // The scale lies between base and base + range: base 0.5, range 1 and a draw of 0.25 give
    // 0.75.
    const tl_float32 scale = Round(F(cursor) + static_cast<D>(Round(static_cast<D>(r) * F(cursor + 1))));
    const tl_float32 v = Round(static_cast<D>(x) * scale);
    if constexpr (Fac == 1) return v;
    return Round(static_cast<D>(v) * External(cursor + 2, externals));
  }
}

template <tl_int32 Type>
tl_float32 Evaluate(const tl_float32* time, const FXCurveRecord* record, const FXExternalValues* externals,
                    tl_uint32* seed) {
  // Returns before touching record->data, which is null in a zero curve.
  if constexpr (Type == kFXCurveZero) {
    return 0.0f;
  } else {
    const tl_uint32* cursor = record->data;
    tl_float32 t = *time;
    // A period of 2 turns time 5 into 1. fmod keeps the sign, so a negative time stays negative or
    // becomes zero.
    if constexpr (TimeMode(Type) == 1) t = std::fmod(t, LastKeyTime(cursor));
    const tl_float32 x = Value<Interpolation(Type)>(cursor, t);
    return ApplyFactor<Factor(Type)>(x, cursor, externals, seed);
  }
}

template <tl_int32 Type>
Vec4 Evaluate4(const Vec4* times, const FXCurveRecord* record, const FXExternalValues* externals, tl_uint32* seeds) {
  Vec4 out = {0.0f, 0.0f, 0.0f, 0.0f};
  if constexpr (Type == kFXCurveZero) {
    return out;
  } else {
    Vec4 t = *times;
    if constexpr (TimeMode(Type) == 1) {
      // t - trunc(t x (1 / T)) x T with an IEEE reciprocal.
      Vec4 period, reciprocal, scaled, whole;
      // The reciprocal route can differ from the fmod in Evaluate in the last bits, so the two
      // paths need not match exactly for wrapping types.
      Vec4Splat(&period, LastKeyTime(record->data));
      Vec4One.Vec4DivideTo(&reciprocal, &period);
      Vec4Multiply(&scaled, &t, &reciprocal);
      Vec4Truncate(&whole, &scaled);
      Vec4NegMulAdd(&t, &whole, &period, &t);
    }
    for (int lane = 0; lane < 4; ++lane) {
      // The value stage advances the cursor, so it restarts for each lane. Every lane also has its
      // own seed, so a random factor needs four of them.
      const tl_uint32* cursor = record->data;
      const tl_float32 x = Value<Interpolation(Type)>(cursor, t.Lane(lane));
      out.Lane(lane) = ApplyFactor<Factor(Type)>(x, cursor, externals, seeds + lane);
    }
    return out;
  }
}

// Takes the largest key value and applies the factor with base + range in place of a random draw,
// so no seed is needed. Time plays no part.
template <tl_int32 Type>
tl_float32 Maximum(const FXCurveRecord* record, const FXExternalValues* externals) {
  if constexpr (Type == kFXCurveZero) {
    return 0.0f;
  } else {
    const tl_uint32* cursor = record->data;
    tl_float32 m;
    if constexpr (Interpolation(Type) == 3) {
      m = F(cursor++);
    } else {
      const tl_int32 n = static_cast<tl_int32>(cursor[0]);
      const tl_uint32* values = cursor + 1 + n;
      // The lowest finite float, so that a curve whose values are all negative still reports one
      // of its own.
      m = -3.4028235e38f;
      for (tl_int32 i = 0; i < n; ++i) {
        if (F(values + i) > m) m = F(values + i);
      }
      // Eased curves carry two angle arrays behind the values, so three arrays are skipped instead
      // of one to reach the factor words.
      cursor = values + n * (Interpolation(Type) == 2 ? 3 : 1);
    }
    constexpr tl_int32 fac = Factor(Type);
    if constexpr (fac == 0) return m;
    if constexpr (fac == 2) return Round(static_cast<D>(m) * External(cursor, externals));
    const tl_float32 scale = Round(static_cast<D>(F(cursor)) + F(cursor + 1));
    if constexpr (fac == 1) return Round(static_cast<D>(m) * scale);
    return Round(static_cast<D>(Round(static_cast<D>(m) * External(cursor + 2, externals))) * scale);
  }
}

// Expands the index sequence 0, 1, 2 and so on into three tables, so that entry i holds the
// instance made for type i.
template <std::size_t... I>
constexpr auto MakeEvaluators(std::index_sequence<I...>) {
  struct Tables {
    FXCurveFunction one[kFXCurveTypeCount];
    FXCurveFunction4 four[kFXCurveTypeCount];
    FXCurveMaximumFunction max[kFXCurveTypeCount];
  };
  return Tables{{&Evaluate<static_cast<tl_int32>(I)>...},
                {&Evaluate4<static_cast<tl_int32>(I)>...},
                {&Maximum<static_cast<tl_int32>(I)>...}};
}

constexpr auto kTables = MakeEvaluators(std::make_index_sequence<kFXCurveTypeCount>());

bool ValidType(const FXCurveRecord* record) {
  return record && record->type >= 0 && record->type < kFXCurveTypeCount;
}

// Copies by bytes because the cursor is a byte pointer, and moves it on by one word.
void PutWord(tl_uint8** cursor, tl_uint32 word) {
  std::memcpy(*cursor, &word, 4);
  *cursor += 4;
}

}  // namespace

// The entries are listed by hand up to 28. If kFXCurveTypeCount grows, these three lists must grow
// with it, or the added slots hold null pointers.
const FXCurveFunction kFXCurveEvaluators[kFXCurveTypeCount] = {
#define QFX_ONE(i) kTables.one[i]
    QFX_ONE(0),  QFX_ONE(1),  QFX_ONE(2),  QFX_ONE(3),  QFX_ONE(4),  QFX_ONE(5),  QFX_ONE(6),  QFX_ONE(7),
    QFX_ONE(8),  QFX_ONE(9),  QFX_ONE(10), QFX_ONE(11), QFX_ONE(12), QFX_ONE(13), QFX_ONE(14), QFX_ONE(15),
    QFX_ONE(16), QFX_ONE(17), QFX_ONE(18), QFX_ONE(19), QFX_ONE(20), QFX_ONE(21), QFX_ONE(22), QFX_ONE(23),
    QFX_ONE(24), QFX_ONE(25), QFX_ONE(26), QFX_ONE(27), QFX_ONE(28),
#undef QFX_ONE
};
const FXCurveFunction4 kFXCurveEvaluators4[kFXCurveTypeCount] = {
#define QFX_FOUR(i) kTables.four[i]
    QFX_FOUR(0),  QFX_FOUR(1),  QFX_FOUR(2),  QFX_FOUR(3),  QFX_FOUR(4),  QFX_FOUR(5),  QFX_FOUR(6),  QFX_FOUR(7),
    QFX_FOUR(8),  QFX_FOUR(9),  QFX_FOUR(10), QFX_FOUR(11), QFX_FOUR(12), QFX_FOUR(13), QFX_FOUR(14), QFX_FOUR(15),
    QFX_FOUR(16), QFX_FOUR(17), QFX_FOUR(18), QFX_FOUR(19), QFX_FOUR(20), QFX_FOUR(21), QFX_FOUR(22), QFX_FOUR(23),
    QFX_FOUR(24), QFX_FOUR(25), QFX_FOUR(26), QFX_FOUR(27), QFX_FOUR(28),
#undef QFX_FOUR
};
const FXCurveMaximumFunction kFXCurveMaximums[kFXCurveTypeCount] = {
#define QFX_MAX(i) kTables.max[i]
    QFX_MAX(0),  QFX_MAX(1),  QFX_MAX(2),  QFX_MAX(3),  QFX_MAX(4),  QFX_MAX(5),  QFX_MAX(6),  QFX_MAX(7),
    QFX_MAX(8),  QFX_MAX(9),  QFX_MAX(10), QFX_MAX(11), QFX_MAX(12), QFX_MAX(13), QFX_MAX(14), QFX_MAX(15),
    QFX_MAX(16), QFX_MAX(17), QFX_MAX(18), QFX_MAX(19), QFX_MAX(20), QFX_MAX(21), QFX_MAX(22), QFX_MAX(23),
    QFX_MAX(24), QFX_MAX(25), QFX_MAX(26), QFX_MAX(27), QFX_MAX(28),
#undef QFX_MAX
};

tl_float32 EvaluateCurve(const tl_float32* time, const FXCurveRecord* record, const FXExternalValues* externals,
                         tl_uint32* seed) {
  if (!ValidType(record)) return 0.0f;
  return kFXCurveEvaluators[record->type](time, record, externals, seed);
}

Vec4 EvaluateCurve4(const Vec4* times, const FXCurveRecord* record, const FXExternalValues* externals,
                    tl_uint32* seeds) {
  if (!ValidType(record)) return Vec4{0.0f, 0.0f, 0.0f, 0.0f};
  return kFXCurveEvaluators4[record->type](times, record, externals, seeds);
}

tl_float32 CurveMaximum(const FXCurveRecord* record, const FXExternalValues* externals) {
  if (!ValidType(record)) return 0.0f;
  return kFXCurveMaximums[record->type](record, externals);
}

// A xorshift step that replaces the caller's seed. A seed of zero stays zero and gives 0 each
// time, so start from a nonzero one. Seed 1 becomes 270369 and returns about 0.0322.
tl_float32 XorShiftRandomFloat(tl_uint32* seed) {
  tl_uint32 s = *seed;
  s ^= s << 13;
  s ^= s >> 17;
  s ^= s << 5;
  *seed = s;
  // The low 23 bits become the mantissa of a float in [1, 2), and subtracting 1 gives a result in
  // [0, 1).
  return std::bit_cast<tl_float32>(0x3F800000u | (s & 0x007FFFFFu)) - 1.0f;
}

// Measures a record's data in words, or returns -1 if the type is unknown, the key count is below
// 1 or the data does not fit in available. An eased type 9 with 3 keys takes 1 + 4 x 3 + 2 = 15
// words.
tl_int32 FXCurveRecordWords(tl_int32 type, const tl_uint32* data, tl_uint32 available) {
  if (type < 0 || type >= kFXCurveTypeCount) return -1;
  if (type == kFXCurveZero) return 0;
  // Indexed by the factor number; the sizes must match what ApplyFactor reads.
  static constexpr tl_uint32 kFactorWords[4] = {0, 2, 1, 3};
  const tl_uint32 factorWords = kFactorWords[type % 4];
  tl_uint64 words;
  if (type >= kFXCurveConstant) {
    words = 1;
  } else {
    if (!data || available < 1) return -1;
    const tl_int32 n = static_cast<tl_int32>(data[0]);
    if (n < 1) return -1;
    // Counted in 64 bits so that a huge key count cannot wrap round and pass the size check.
    const tl_uint64 perKey = Interpolation(type) == 2 ? 4 : 2;
    words = 1 + perKey * static_cast<tl_uint64>(n);
  }
  words += factorWords;
  if (words > available) return -1;
  return static_cast<tl_int32>(words);
}

// Needs no data, so the cursor stays where it is.
bool WriteZeroCurve(FXCurveRecord* record, tl_uint8**) {
  record->type = kFXCurveZero;
  record->data = nullptr;
  return true;
}

// The record points into the caller's buffer instead of owning a copy, so the buffer must outlive
// it and be aligned for 32-bit reads.
bool WriteConstantCurve(FXCurveRecord* record, tl_uint8** cursor, tl_float32 value) {
  record->type = kFXCurveConstant;
  record->data = reinterpret_cast<const tl_uint32*>(*cursor);
  PutWord(cursor, std::bit_cast<tl_uint32>(value));
  return true;
}

// Writes 1 + 2n words and checks neither n nor the type. An eased type still needs its two angle
// arrays appended, and a type with a factor needs its words straight after the value part.
bool WriteKeyedCurve(tl_int32 type, FXCurveRecord* record, tl_uint8** cursor, tl_int32 n, const tl_float32* times,
                     const tl_float32* values) {
  record->type = type;
  record->data = reinterpret_cast<const tl_uint32*>(*cursor);
  PutWord(cursor, static_cast<tl_uint32>(n));
  for (tl_int32 i = 0; i < n; ++i) PutWord(cursor, std::bit_cast<tl_uint32>(times[i]));
  for (tl_int32 i = 0; i < n; ++i) PutWord(cursor, std::bit_cast<tl_uint32>(values[i]));
  return true;
}

// Appends the base and range read by factors 1 and 3. The record's type is not changed, so it must
// already name such a factor.
bool WriteFactorPair(tl_uint8** cursor, tl_float32 base, tl_float32 range) {
  PutWord(cursor, std::bit_cast<tl_uint32>(base));
  PutWord(cursor, std::bit_cast<tl_uint32>(range));
  return true;
}

}  // namespace QFX
