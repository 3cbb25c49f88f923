// The lane operations of the per-particle builders: four 32-bit lanes (one particle per
// lane) holding floats, integer patterns or masks (0xFFFFFFFF true, 0 false), their
// single-lane twins, the transposing stores into vertex records, the parameter-slot
// entries for one and four particles and the ordering predicate of the depth-key sort.
//
// Every float operation computes in double precision and rounds its result to float
// once: a + b, a x b and a x b + c each give one float, a multiply-add is not rounded
// between its product and its sum. The single-lane twins use the same order, so a
// particle gets the same values in a group of four as in the tail. The lanes are plain
// arrays of four words; nothing here depends on the processor's vector unit.
#pragma once

#include <bit>
#include <cstring>

#include "ApplicationLibrary/QFX/FXLibrary/Include/QFX/Utility/FXCurveRecord.h"
#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace QFX {

struct alignas(16) QfxVec4 {
  tl_uint32 bits[4];

  tl_float32 F(int i) const { return std::bit_cast<tl_float32>(bits[i]); }
  void SetF(int i, tl_float32 v) { bits[i] = std::bit_cast<tl_uint32>(v); }
  static QfxVec4 Of(tl_float32 a, tl_float32 b, tl_float32 c, tl_float32 d) {
    return QfxVec4{{std::bit_cast<tl_uint32>(a), std::bit_cast<tl_uint32>(b), std::bit_cast<tl_uint32>(c),
                    std::bit_cast<tl_uint32>(d)}};
  }
};
static_assert(sizeof(QfxVec4) == 16, "a lane vector is 16 bytes");

// The rounding rule in one place.
inline tl_float32 QfxMulAdd(tl_float32 a, tl_float32 b, tl_float32 c) {
  return static_cast<tl_float32>(static_cast<tl_float64>(a) * static_cast<tl_float64>(b) + static_cast<tl_float64>(c));
}
inline tl_float32 QfxMul(tl_float32 a, tl_float32 b) {
  return static_cast<tl_float32>(static_cast<tl_float64>(a) * static_cast<tl_float64>(b));
}
inline tl_float32 QfxAdd(tl_float32 a, tl_float32 b) {
  return static_cast<tl_float32>(static_cast<tl_float64>(a) + static_cast<tl_float64>(b));
}
inline tl_float32 QfxSub(tl_float32 a, tl_float32 b) {
  return static_cast<tl_float32>(static_cast<tl_float64>(a) - static_cast<tl_float64>(b));
}

// ---- The core's lane operations -------------------------------------------------------
QfxVec4* QfxVec4Splat(QfxVec4* out, tl_float32 x);
QfxVec4* QfxVec4SplatInt(QfxVec4* out, tl_uint32 n);
QfxVec4* QfxVec4Zero(QfxVec4* out);
QfxVec4* QfxVec4One(QfxVec4* out);
QfxVec4* QfxVec4Subtract(QfxVec4* out, const QfxVec4* a, const QfxVec4* b);
// (mask AND b) OR (NOT mask AND a): an all-ones mask lane picks b.
QfxVec4* QfxVec4Select(QfxVec4* out, const QfxVec4* a, const QfxVec4* b, const QfxVec4* mask);
// 1/a; +0 gives +infinity, -0 gives -infinity, an infinity a zero of its sign.
QfxVec4* QfxVec4ReciprocalCore(QfxVec4* out, const QfxVec4* a);
// a - b x trunc(a x (1/b)); the sign of a. b = 0 gives no meaningful (but defined) lane.
QfxVec4* QfxVec4Mod(QfxVec4* out, const QfxVec4* a, const QfxVec4* b);
QfxVec4* QfxVec4AndNot(QfxVec4* out, const QfxVec4* a, const QfxVec4* b);
QfxVec4* QfxVec4Xor(QfxVec4* out, const QfxVec4* a, const QfxVec4* b);
QfxVec4* QfxVec4ShiftLeft(QfxVec4* out, const QfxVec4* a, const QfxVec4* b);
QfxVec4* QfxVec4ShiftRight(QfxVec4* out, const QfxVec4* a, const QfxVec4* b);
QfxVec4* QfxVec4InfinityMask(QfxVec4* out, const QfxVec4* a);
// One xorshift step (13, 17, 5) per lane, stored back into the states.
QfxVec4* QfxVec4XorShift(QfxVec4* out, QfxVec4* states);
// The states advanced, then per lane (0x3F800000 | low 23 bits) - 1: [0, 1).
QfxVec4* QfxVec4Random01(QfxVec4* out, QfxVec4* states);
QfxVec4* Float4Multiply(QfxVec4* out, const QfxVec4* a, const QfxVec4* b);
QfxVec4* Float4MultiplyAdd(QfxVec4* out, const QfxVec4* a, const QfxVec4* b, const QfxVec4* c);
// Output r = m(r,0) x + m(r,1) y + m(r,2) z of a splatted matrix (translation unread).
void Float4TransformDirection3(QfxVec4* outX, QfxVec4* outY, QfxVec4* outZ, const QfxVec4* x, const QfxVec4* y,
                               const QfxVec4* z, const QfxVec4* m);

// ---- Builder lane operations ----------------------------------------------------------
QfxVec4* QfxVec4Add(QfxVec4* out, const QfxVec4* a, const QfxVec4* b);
// c - a x b.
QfxVec4* QfxVec4NegMulAdd(QfxVec4* out, const QfxVec4* a, const QfxVec4* b, const QfxVec4* c);
QfxVec4* QfxVec4SubtractInt(QfxVec4* out, const QfxVec4* a, const QfxVec4* b);
QfxVec4* QfxVec4Reciprocal(QfxVec4* out, const QfxVec4* a);
// 1/sqrt(a); +0 +infinity, -0 -infinity, a negative value the pattern 0x7FFFFFFF,
// +infinity 0.
QfxVec4* QfxVec4ReciprocalSqrt(QfxVec4* out, const QfxVec4* a);
// Polynomial estimates for angles in [-pi, pi].
void QfxVec4SinCosEst(QfxVec4* outSin, QfxVec4* outCos, const QfxVec4* angle);
QfxVec4* QfxVec4And(QfxVec4* out, const QfxVec4* a, const QfxVec4* b);
// True where a > b or where either is a NaN.
QfxVec4* QfxVec4CmpGt(QfxVec4* out, const QfxVec4* a, const QfxVec4* b);
// a when a > b, else b (b for a NaN or equal operands).
QfxVec4* QfxVec4Max(QfxVec4* out, const QfxVec4* a, const QfxVec4* b);
// a when b > a, else b.
QfxVec4* QfxVec4Min(QfxVec4* out, const QfxVec4* a, const QfxVec4* b);
QfxVec4* QfxVec4Floor(QfxVec4* out, const QfxVec4* a);
// Halves away from zero.
QfxVec4* QfxVec4Round(QfxVec4* out, const QfxVec4* a);
QfxVec4* QfxVec4Saturate(QfxVec4* out, const QfxVec4* a);
// a - 2pi round(a / 2pi): into [-pi, pi].
QfxVec4* QfxVec4ModAngles(QfxVec4* out, const QfxVec4* a);
QfxVec4* QfxVec4LoadAtOffset(QfxVec4* out, const void* base, tl_size offset);
// The graphics binding's forms: the 16 bytes at base + offset into out (no alignment
// needed), and the vector's 16 bytes to base + offset (base returned).
QfxVec4* CopyFloat4AtOffset(QfxVec4* out, const void* base, tl_size offset);
void* CopyFloat4ToOffset(void* base, const QfxVec4* vector, tl_size offset);
// Twelve lane vectors m00, m10, m20, m01, m11, m21, m02, m12, m22, m03, m13, m23.
QfxVec4* QfxSplatMatrix34(QfxVec4* out, const tl_float32 (*m)[4]);

// ---- Single lane ------------------------------------------------------------------------
tl_float32 QfxFloatAdd(const tl_float32* a, const tl_float32* b);
tl_float32 QfxFloatNegMulAdd(const tl_float32* a, const tl_float32* b, const tl_float32* c);
tl_float32 QfxFloatMultiply(const tl_float32* a, const tl_float32* b);
tl_float32 QfxFloatMultiplyAdd(const tl_float32* a, const tl_float32* b, const tl_float32* c);
tl_float32 QfxFloatReciprocal(const tl_float32* a);
// 1 / float sqrt(x); +0 gives +infinity.
tl_float32 QfxFloatReciprocalSqrt(const tl_float32* x);
// 0xFFFFFFFF when a > b, else 0 (also for a NaN).
tl_uint32 QfxFloatGreaterMask(const tl_float32* a, const tl_float32* b);
tl_float32 QfxFloatSaturate(const tl_float32* x);
// ((x x) + y y) + z z, each step rounded.
tl_float32 QfxSumOfSquares3(const tl_float32* x, const tl_float32* y, const tl_float32* z);
// trunc(x 2^n) to 64 bits (0x8000000000000000 for a NaN or out of range), low 32 bits.
tl_int32* QfxFloatToFixed0(tl_int32* out, const tl_float32* x);
tl_int32* QfxFloatToFixed8(tl_int32* out, const tl_float32* x);
tl_int32* QfxFloatToFixed16(tl_int32* out, const tl_float32* x);
tl_int32* QfxFloatToFixed24(tl_int32* out, const tl_float32* x);
tl_int32 QfxFloatToFixedBits(tl_float32 x, int shift);
// out row j = (in[0][j], in[1][j], in[2][j]).
tl_float32* QfxMatrix34ToMatrix43(tl_float32* out, const tl_float32 (*m)[4]);

// ---- Stores -------------------------------------------------------------------------
void QfxStoreFloat4AtOffset(void* buffer, tl_size offset, const tl_float32* x, const tl_float32* y,
                            const tl_float32* z, const tl_float32* w);
void QfxStoreFloat3AtOffset(void* buffer, tl_size offset, const tl_float32* x, const tl_float32* y,
                            const tl_float32* z);
void QfxStoreFloat2AtOffset(void* buffer, tl_size offset, const tl_float32* x, const tl_float32* y);
// Record i (at buffer + offset + i x stride) gets lane i of every operand, i = 0..3.
void QfxStoreTransposed4x4(void* buffer, tl_size offset, tl_size stride, const QfxVec4* a, const QfxVec4* b,
                           const QfxVec4* c, const QfxVec4* d);
void QfxStoreTransposed4x3(void* buffer, tl_size offset, tl_size stride, const QfxVec4* x, const QfxVec4* y,
                           const QfxVec4* z);
void QfxStoreTransposed4x2(void* buffer, tl_size offset, tl_size stride, const QfxVec4* u, const QfxVec4* v);

// ---- Parameter slots ------------------------------------------------------------------
// The slot's value at the time; ranged kinds draw from (and advance) the seed.
tl_float32* QfxEvaluateScalarParameter(const FXCurveRecord& slot, tl_float32* out, const tl_float32* time,
                                       const FXExternalValues* context, tl_uint32* seed);
QfxVec4* QfxEvaluateVectorParameter(const FXCurveRecord& slot, QfxVec4* out, const QfxVec4* times,
                                    const FXExternalValues* context, QfxVec4* seeds);

// True when the unsigned low 16 bits of a exceed those of b.
inline bool QfxLowWordGreater(tl_uint32 a, tl_uint32 b) { return (a & 0xFFFFu) > (b & 0xFFFFu); }

}  // namespace QFX
