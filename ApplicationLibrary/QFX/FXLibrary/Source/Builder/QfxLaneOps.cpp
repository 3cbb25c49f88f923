/*
 * Works on groups of four particles, one per lane, and on single particles: arithmetic, bit
 * patterns, comparisons, fixed-point conversion, stores and curve evaluation. Many of the
 * four-lane functions hand a per-lane function to Map1, Map2 or Bits2; reciprocal, inverse root
 * and saturation share one Lane function between both widths, so a particle gets the same bits
 * either way. Functions with vector operands finish their result before writing out, so out may be
 * one of the operands. No state is kept here: random seeds belong to the caller and are advanced
 * in place.
 */
#include "ApplicationLibrary/QFX/FXLibrary/Source/Builder/QfxLaneOps.h"

#include <cmath>
#include <limits>

#include "ApplicationLibrary/QFX/FXLibrary/Include/QFX/Utility/FXParamBlockWriter.h"
#include "ApplicationLibrary/QFX/FXLibrary/Include/QFX/Utility/QfxHelpers.h"

namespace QFX {

namespace {

typedef tl_float64 D;

constexpr tl_float32 kLaneInvTwoPi = std::bit_cast<tl_float32>(0x3E22F983u);  // 0.15915494
constexpr tl_float32 kLaneTwoPi = std::bit_cast<tl_float32>(0x40C90FDBu);     // 6.2831855
// Coefficients of the sine and cosine polynomials in QfxVec4SinCosEst, for x^3, x^5, x^7 and x^2,
// x^4, x^6. They are written as bit patterns so that no decimal conversion can move the last bit.
constexpr tl_float32 kSinS1 = std::bit_cast<tl_float32>(0xBE2A84B5u);
constexpr tl_float32 kSinS2 = std::bit_cast<tl_float32>(0x3C0658EEu);
constexpr tl_float32 kSinS3 = std::bit_cast<tl_float32>(0xB92951DEu);
constexpr tl_float32 kCosC1 = std::bit_cast<tl_float32>(0xBEFD9E41u);
constexpr tl_float32 kCosC2 = std::bit_cast<tl_float32>(0x3D1EDA81u);
constexpr tl_float32 kCosC3 = std::bit_cast<tl_float32>(0xBA72600Cu);

// Stands in for a null context in QfxEvaluateVectorParameter, so the curve evaluator gets a valid
// address with no values behind it.
const FXExternalValues kLaneNoContext = {nullptr, 0};

// Reads the bit itself because x < 0 is false for -0.
bool SignBit(tl_float32 x) { return (std::bit_cast<tl_uint32>(x) >> 31) != 0; }

// Truncation toward zero into a 32-bit integer; NaN and values outside the range give
// the integer-indefinite 0x80000000.
tl_int32 LaneTrunc32(tl_float32 x) {
  // The lower bound is the next float below -2^31, so -2147483648 itself still converts. The test
  // is negated so that a NaN, which fails both comparisons, also leaves here; casting such values
  // would be undefined.
  if (!(x > -2147483904.0f && x < 2147483648.0f)) return std::numeric_limits<tl_int32>::min();
  return static_cast<tl_int32>(x);
}

tl_float32 LaneReciprocal(tl_float32 a) {
  if (a == 0.0f) return SignBit(a) ? -std::numeric_limits<tl_float32>::infinity()
                                   : std::numeric_limits<tl_float32>::infinity();
  return static_cast<tl_float32>(1.0 / static_cast<D>(a));
}

tl_float32 LaneRecipSqrt(tl_float32 a) {
  // Both zeros go to LaneReciprocal, which gives the infinity of the matching sign.
  if (a == 0.0f) return LaneReciprocal(a);
  if (a < 0.0f) return std::bit_cast<tl_float32>(0x7FFFFFFFu);
  // Negative infinity has already left through the test above, so only positive infinity arrives
  // here.
  if (std::isinf(a)) return 0.0f;
  // The root is rounded to float before the division, so there are two roundings; dropping the
  // inner cast would change last bits.
  const tl_float32 root = static_cast<tl_float32>(std::sqrt(static_cast<D>(a)));
  return static_cast<tl_float32>(1.0 / static_cast<D>(root));
}

// Adds a half with the sign of a, then truncates: 2.5 becomes 3.0 and gives 3, -2.5 gives -3. A
// NaN or a value beyond 32 bits comes out as -2147483648.
tl_float32 LaneRound(tl_float32 a) {
  const tl_float32 shifted = QfxAdd(a, SignBit(a) ? -0.5f : 0.5f);
  return static_cast<tl_float32>(LaneTrunc32(shifted));
}

// Subtracts the nearest whole number of turns. For a = 7, q is about 1.114, adding 0.5 and
// truncating gives r = 1, and the result is about 0.717. Product and difference stay in double and
// are rounded once.
tl_float32 LaneModAngle(tl_float32 a) {
  const tl_float32 q = QfxMul(a, kLaneInvTwoPi);
  const tl_float32 r = static_cast<tl_float32>(LaneTrunc32(QfxAdd(q, SignBit(q) ? -0.5f : 0.5f)));
  return static_cast<tl_float32>(static_cast<D>(a) - static_cast<D>(r) * static_cast<D>(kLaneTwoPi));
}

// A NaN fails both comparisons and is returned unchanged.
tl_float32 LaneSaturate(tl_float32 a) { return a < 0.0f ? 0.0f : a > 1.0f ? 1.0f : a; }

template <typename F>
QfxVec4* Map1(QfxVec4* out, const QfxVec4* a, F f) {
  QfxVec4 r;
  for (int i = 0; i < 4; ++i) r.SetF(i, f(a->F(i)));
  *out = r;
  return out;
}
template <typename F>
QfxVec4* Map2(QfxVec4* out, const QfxVec4* a, const QfxVec4* b, F f) {
  QfxVec4 r;
  for (int i = 0; i < 4; ++i) r.SetF(i, f(a->F(i), b->F(i)));
  *out = r;
  return out;
}
// Works on the raw words, so masks and integers never pass through a float.
template <typename F>
QfxVec4* Bits2(QfxVec4* out, const QfxVec4* a, const QfxVec4* b, F f) {
  QfxVec4 r;
  for (int i = 0; i < 4; ++i) r.bits[i] = f(a->bits[i], b->bits[i]);
  *out = r;
  return out;
}

}  // namespace

QfxVec4* QfxVec4Splat(QfxVec4* out, tl_float32 x) {
  *out = QfxVec4::Of(x, x, x, x);
  return out;
}
// Stores the pattern without conversion: n = 1 gives the word 1, not 1.0f.
QfxVec4* QfxVec4SplatInt(QfxVec4* out, tl_uint32 n) {
  *out = QfxVec4{{n, n, n, n}};
  return out;
}
QfxVec4* QfxVec4Zero(QfxVec4* out) { return QfxVec4SplatInt(out, 0u); }
QfxVec4* QfxVec4One(QfxVec4* out) { return QfxVec4Splat(out, 1.0f); }
QfxVec4* QfxVec4Subtract(QfxVec4* out, const QfxVec4* a, const QfxVec4* b) { return Map2(out, a, b, QfxSub); }
// The choice is made bit by bit, so a mask lane must be all ones or all zeros to yield a whole
// operand; any other mask mixes bits of a and b.
QfxVec4* QfxVec4Select(QfxVec4* out, const QfxVec4* a, const QfxVec4* b, const QfxVec4* mask) {
  QfxVec4 r;
  for (int i = 0; i < 4; ++i) r.bits[i] = (mask->bits[i] & b->bits[i]) | (~mask->bits[i] & a->bits[i]);
  *out = r;
  return out;
}
QfxVec4* QfxVec4ReciprocalCore(QfxVec4* out, const QfxVec4* a) { return Map1(out, a, LaneReciprocal); }
QfxVec4* QfxVec4Mod(QfxVec4* out, const QfxVec4* a, const QfxVec4* b) {
  return Map2(out, a, b, [](tl_float32 x, tl_float32 y) {
    // The quotient goes through the rounded reciprocal and is cut toward zero: x = 7, y = 3 gives
    // about 2.33, q = 2 and the result 1, while x = -7 gives -1.
    const tl_float32 q = static_cast<tl_float32>(LaneTrunc32(QfxMul(x, LaneReciprocal(y))));
    return static_cast<tl_float32>(static_cast<D>(x) - static_cast<D>(y) * static_cast<D>(q));
  });
}
// The second operand is the inverted one, the reverse of the SSE andnot instruction, so the
// arguments must be swapped when code is carried over.
QfxVec4* QfxVec4AndNot(QfxVec4* out, const QfxVec4* a, const QfxVec4* b) {
  return Bits2(out, a, b, [](tl_uint32 x, tl_uint32 y) { return x & ~y; });
}
QfxVec4* QfxVec4Xor(QfxVec4* out, const QfxVec4* a, const QfxVec4* b) {
  return Bits2(out, a, b, [](tl_uint32 x, tl_uint32 y) { return x ^ y; });
}
QfxVec4* QfxVec4ShiftLeft(QfxVec4* out, const QfxVec4* a, const QfxVec4* b) {
  // The count is taken modulo 32, since C++ leaves shifts of 32 or more undefined; a count of 33
  // shifts by 1.
  return Bits2(out, a, b, [](tl_uint32 x, tl_uint32 y) { return x << (y & 31u); });
}
QfxVec4* QfxVec4ShiftRight(QfxVec4* out, const QfxVec4* a, const QfxVec4* b) {
  // The operands are unsigned, so zeros come in from the top even when the sign bit is set.
  return Bits2(out, a, b, [](tl_uint32 x, tl_uint32 y) { return x >> (y & 31u); });
}
QfxVec4* QfxVec4InfinityMask(QfxVec4* out, const QfxVec4* a) {
  QfxVec4 r;
  // Clearing the sign bit lets both infinities match; a NaN has mantissa bits set and does not.
  for (int i = 0; i < 4; ++i) r.bits[i] = (a->bits[i] & 0x7FFFFFFFu) == 0x7F800000u ? 0xFFFFFFFFu : 0u;
  *out = r;
  return out;
}
// A state of 1 becomes 0x42021. A state of 0 stays 0 through all three steps, so a zero seed
// repeats itself forever.
QfxVec4* QfxVec4XorShift(QfxVec4* out, QfxVec4* states) {
  for (int i = 0; i < 4; ++i) {
    tl_uint32 x = states->bits[i];
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    states->bits[i] = x;
  }
  *out = *states;
  return out;
}
QfxVec4* QfxVec4Random01(QfxVec4* out, QfxVec4* states) {
  QfxVec4 s;
  QfxVec4XorShift(&s, states);
  QfxVec4 r;
  for (int i = 0; i < 4; ++i) {
    // The or-ed exponent places the value in [1, 2) with the random bits as mantissa; low bits of
    // 0x400000 give 1.5 and so 0.5.
    r.SetF(i, QfxSub(std::bit_cast<tl_float32>(0x3F800000u | (s.bits[i] & 0x7FFFFFu)), 1.0f));
  }
  *out = r;
  return out;
}
QfxVec4* Float4Multiply(QfxVec4* out, const QfxVec4* a, const QfxVec4* b) { return Map2(out, a, b, QfxMul); }
QfxVec4* Float4MultiplyAdd(QfxVec4* out, const QfxVec4* a, const QfxVec4* b, const QfxVec4* c) {
  QfxVec4 r;
  for (int i = 0; i < 4; ++i) r.SetF(i, QfxMulAdd(a->F(i), b->F(i), c->F(i)));
  *out = r;
  return out;
}
// Expects the column-by-column layout of QfxSplatMatrix34: row r reads m[r], m[3 + r] and m[6 +
// r]. The sum is rounded after each term in the order x, y, z, so reordering the terms can change
// last bits.
void Float4TransformDirection3(QfxVec4* outX, QfxVec4* outY, QfxVec4* outZ, const QfxVec4* x, const QfxVec4* y,
                               const QfxVec4* z, const QfxVec4* m) {
  QfxVec4 r[3];
  for (int row = 0; row < 3; ++row) {
    for (int i = 0; i < 4; ++i) {
      const tl_float32 a = QfxMul(x->F(i), m[row].F(i));
      const tl_float32 b = QfxMulAdd(y->F(i), m[3 + row].F(i), a);
      r[row].SetF(i, QfxMulAdd(z->F(i), m[6 + row].F(i), b));
    }
  }
  *outX = r[0];
  *outY = r[1];
  *outZ = r[2];
}

QfxVec4* QfxVec4Add(QfxVec4* out, const QfxVec4* a, const QfxVec4* b) { return Map2(out, a, b, QfxAdd); }
QfxVec4* QfxVec4NegMulAdd(QfxVec4* out, const QfxVec4* a, const QfxVec4* b, const QfxVec4* c) {
  QfxVec4 r;
  for (int i = 0; i < 4; ++i) {
    // The product of two floats is exact in double, so the only rounding to float is the final
    // one.
    r.SetF(i, static_cast<tl_float32>(static_cast<D>(c->F(i)) - static_cast<D>(a->F(i)) * static_cast<D>(b->F(i))));
  }
  *out = r;
  return out;
}
QfxVec4* QfxVec4SubtractInt(QfxVec4* out, const QfxVec4* a, const QfxVec4* b) {
  // Unsigned subtraction wraps: 0 - 1 gives 0xFFFFFFFF.
  return Bits2(out, a, b, [](tl_uint32 x, tl_uint32 y) { return x - y; });
}
QfxVec4* QfxVec4Reciprocal(QfxVec4* out, const QfxVec4* a) { return Map1(out, a, LaneReciprocal); }
QfxVec4* QfxVec4ReciprocalSqrt(QfxVec4* out, const QfxVec4* a) { return Map1(out, a, LaneRecipSqrt); }
// Angles are not reduced here; QfxVec4ModAngles brings them into range first. Every power is
// rounded to float and the lowest terms are summed first, so a regrouping, such as Horner's form,
// would give other bits.
void QfxVec4SinCosEst(QfxVec4* outSin, QfxVec4* outCos, const QfxVec4* angle) {
  QfxVec4 s, c;
  for (int i = 0; i < 4; ++i) {
    const tl_float32 x = angle->F(i);
    const tl_float32 x2 = QfxMul(x, x), x3 = QfxMul(x2, x), x4 = QfxMul(x2, x2);
    const tl_float32 x5 = QfxMul(x3, x2), x6 = QfxMul(x3, x3), x7 = QfxMul(x4, x3);
    s.SetF(i, QfxMulAdd(kSinS3, x7, QfxMulAdd(kSinS2, x5, QfxMulAdd(kSinS1, x3, x))));
    c.SetF(i, QfxMulAdd(kCosC3, x6, QfxMulAdd(kCosC2, x4, QfxMulAdd(kCosC1, x2, 1.0f))));
  }
  *outSin = s;
  *outCos = c;
}
QfxVec4* QfxVec4And(QfxVec4* out, const QfxVec4* a, const QfxVec4* b) {
  return Bits2(out, a, b, [](tl_uint32 x, tl_uint32 y) { return x & y; });
}
QfxVec4* QfxVec4CmpGt(QfxVec4* out, const QfxVec4* a, const QfxVec4* b) {
  QfxVec4 r;
  // Written as a negated <= so that an unordered pair yields true; a plain > would turn those
  // lanes false.
  for (int i = 0; i < 4; ++i) r.bits[i] = !(a->F(i) <= b->F(i)) ? 0xFFFFFFFFu : 0u;
  *out = r;
  return out;
}
QfxVec4* QfxVec4Max(QfxVec4* out, const QfxVec4* a, const QfxVec4* b) {
  QfxVec4 r;
  // Copies the chosen word unchanged. Since b wins ties and NaN cases, swapping the operands
  // changes the result there, for example with +0 and -0.
  for (int i = 0; i < 4; ++i) r.bits[i] = a->F(i) > b->F(i) ? a->bits[i] : b->bits[i];
  *out = r;
  return out;
}
QfxVec4* QfxVec4Min(QfxVec4* out, const QfxVec4* a, const QfxVec4* b) {
  QfxVec4 r;
  for (int i = 0; i < 4; ++i) r.bits[i] = b->F(i) > a->F(i) ? a->bits[i] : b->bits[i];
  *out = r;
  return out;
}
QfxVec4* QfxVec4Floor(QfxVec4* out, const QfxVec4* a) {
  return Map1(out, a, [](tl_float32 x) { return std::floor(x); });
}
QfxVec4* QfxVec4Round(QfxVec4* out, const QfxVec4* a) { return Map1(out, a, LaneRound); }
QfxVec4* QfxVec4Saturate(QfxVec4* out, const QfxVec4* a) { return Map1(out, a, LaneSaturate); }
QfxVec4* QfxVec4ModAngles(QfxVec4* out, const QfxVec4* a) { return Map1(out, a, LaneModAngle); }
// Copies bytes, so the source needs no alignment, but 16 bytes must be readable at the offset.
QfxVec4* QfxVec4LoadAtOffset(QfxVec4* out, const void* base, tl_size offset) {
  std::memcpy(out, static_cast<const tl_uint8*>(base) + offset, 16);
  return out;
}
QfxVec4* CopyFloat4AtOffset(QfxVec4* out, const void* base, tl_size offset) {
  return QfxVec4LoadAtOffset(out, base, offset);
}
void* CopyFloat4ToOffset(void* base, const QfxVec4* vector, tl_size offset) {
  std::memcpy(static_cast<tl_uint8*>(base) + offset, vector, 16);
  return base;
}
QfxVec4* QfxSplatMatrix34(QfxVec4* out, const tl_float32 (*m)[4]) {
  for (int j = 0; j < 4; ++j) {
    // Element m[1][2] lands in out[7]. All twelve vectors of out are written.
    for (int r = 0; r < 3; ++r) QfxVec4Splat(&out[3 * j + r], m[r][j]);
  }
  return out;
}

tl_float32 QfxFloatAdd(const tl_float32* a, const tl_float32* b) { return QfxAdd(*a, *b); }
tl_float32 QfxFloatNegMulAdd(const tl_float32* a, const tl_float32* b, const tl_float32* c) {
  return static_cast<tl_float32>(static_cast<D>(*c) - static_cast<D>(*a) * static_cast<D>(*b));
}
tl_float32 QfxFloatMultiply(const tl_float32* a, const tl_float32* b) { return QfxMul(*a, *b); }
tl_float32 QfxFloatMultiplyAdd(const tl_float32* a, const tl_float32* b, const tl_float32* c) {
  return QfxMulAdd(*a, *b, *c);
}
tl_float32 QfxFloatReciprocal(const tl_float32* a) { return LaneReciprocal(*a); }
tl_float32 QfxFloatReciprocalSqrt(const tl_float32* x) { return LaneRecipSqrt(*x); }
// A NaN gives 0 here but true in QfxVec4CmpGt, so the two are not interchangeable where a NaN can
// occur.
tl_uint32 QfxFloatGreaterMask(const tl_float32* a, const tl_float32* b) { return *a > *b ? 0xFFFFFFFFu : 0u; }
tl_float32 QfxFloatSaturate(const tl_float32* x) { return LaneSaturate(*x); }
tl_float32 QfxSumOfSquares3(const tl_float32* x, const tl_float32* y, const tl_float32* z) {
  const tl_float32 xx = QfxMul(*x, *x);
  return QfxMulAdd(*z, *z, QfxMulAdd(*y, *y, xx));
}
tl_int32 QfxFloatToFixedBits(tl_float32 x, int shift) {
  // x = 1.5 with shift 16 gives 98304. The trip through 64 bits makes larger values wrap instead
  // of saturating: 40000 with shift 16 is 2621440000, which reads as -1673527296 in 32 signed
  // bits.
  const tl_float64 scaled = static_cast<D>(x) * static_cast<D>(tl_uint64{1} << shift);
  return static_cast<tl_int32>(static_cast<tl_uint32>(static_cast<tl_uint64>(TruncToInt64(scaled))));
}
tl_int32* QfxFloatToFixed0(tl_int32* out, const tl_float32* x) {
  *out = QfxFloatToFixedBits(*x, 0);
  return out;
}
tl_int32* QfxFloatToFixed8(tl_int32* out, const tl_float32* x) {
  *out = QfxFloatToFixedBits(*x, 8);
  return out;
}
tl_int32* QfxFloatToFixed16(tl_int32* out, const tl_float32* x) {
  *out = QfxFloatToFixedBits(*x, 16);
  return out;
}
tl_int32* QfxFloatToFixed24(tl_int32* out, const tl_float32* x) {
  *out = QfxFloatToFixedBits(*x, 24);
  return out;
}
tl_float32* QfxMatrix34ToMatrix43(tl_float32* out, const tl_float32 (*m)[4]) {
  // The temporary lets out overlap m. The element order equals that of QfxSplatMatrix34.
  tl_float32 r[12];
  for (int j = 0; j < 4; ++j) {
    for (int k = 0; k < 3; ++k) r[3 * j + k] = m[k][j];
  }
  std::memcpy(out, r, sizeof(r));
  return out;
}

void QfxStoreFloat4AtOffset(void* buffer, tl_size offset, const tl_float32* x, const tl_float32* y,
                            const tl_float32* z, const tl_float32* w) {
  const tl_float32 v[4] = {*x, *y, *z, *w};
  std::memcpy(static_cast<tl_uint8*>(buffer) + offset, v, 16);
}
void QfxStoreFloat3AtOffset(void* buffer, tl_size offset, const tl_float32* x, const tl_float32* y,
                            const tl_float32* z) {
  const tl_float32 v[3] = {*x, *y, *z};
  std::memcpy(static_cast<tl_uint8*>(buffer) + offset, v, 12);
}
void QfxStoreFloat2AtOffset(void* buffer, tl_size offset, const tl_float32* x, const tl_float32* y) {
  const tl_float32 v[2] = {*x, *y};
  std::memcpy(static_cast<tl_uint8*>(buffer) + offset, v, 8);
}
// Moves words, not floats, so a packed colour in one of the operands arrives unchanged. Only 16
// bytes of each record are touched, which lets several calls with different offsets fill one
// record.
void QfxStoreTransposed4x4(void* buffer, tl_size offset, tl_size stride, const QfxVec4* a, const QfxVec4* b,
                           const QfxVec4* c, const QfxVec4* d) {
  tl_uint8* p = static_cast<tl_uint8*>(buffer) + offset;
  for (int i = 0; i < 4; ++i) {
    const tl_uint32 row[4] = {a->bits[i], b->bits[i], c->bits[i], d->bits[i]};
    std::memcpy(p + i * stride, row, 16);
  }
}
void QfxStoreTransposed4x3(void* buffer, tl_size offset, tl_size stride, const QfxVec4* x, const QfxVec4* y,
                           const QfxVec4* z) {
  tl_uint8* p = static_cast<tl_uint8*>(buffer) + offset;
  for (int i = 0; i < 4; ++i) {
    const tl_uint32 row[3] = {x->bits[i], y->bits[i], z->bits[i]};
    std::memcpy(p + i * stride, row, 12);
  }
}
void QfxStoreTransposed4x2(void* buffer, tl_size offset, tl_size stride, const QfxVec4* u, const QfxVec4* v) {
  tl_uint8* p = static_cast<tl_uint8*>(buffer) + offset;
  for (int i = 0; i < 4; ++i) {
    const tl_uint32 row[2] = {u->bits[i], v->bits[i]};
    std::memcpy(p + i * stride, row, 8);
  }
}

tl_float32* QfxEvaluateScalarParameter(const FXCurveRecord& slot, tl_float32* out, const tl_float32* time,
                                       const FXExternalValues* context, tl_uint32* seed) {
  *out = QfxEvaluateParamSlot(slot, *time, context, seed);
  return out;
}
QfxVec4* QfxEvaluateVectorParameter(const FXCurveRecord& slot, QfxVec4* out, const QfxVec4* times,
                                    const FXExternalValues* context, QfxVec4* seeds) {
  // Returns before the seeds are handed on, so this kind of slot draws nothing and leaves them as
  // they were.
  if (slot.type == kFXCurveZero) return QfxVec4Zero(out);
  const Vec4 t{times->F(0), times->F(1), times->F(2), times->F(3)};
  // Passes the caller's own seed words, so ranged slots advance them and the next slot continues
  // the sequence.
  const Vec4 v = EvaluateCurve4(&t, &slot, context ? context : &kLaneNoContext, seeds->bits);
  *out = QfxVec4::Of(v.x, v.y, v.z, v.w);
  return out;
}

}  // namespace QFX
