// Plain single-precision helpers shared by the overlap tests' sources (not for
// other modules).
//
// The overlap tests round every product, sum and quotient to a float as it is
// formed, in the order written; these helpers are ordinary float expressions
// (the build keeps -ffp-contract=off, so no multiply-add is fused). Routines of
// the rest of the math library that the tests call (distance queries,
// principal axes, matrix products) keep their own double-then-round rule.
//
// Conventions the tests share:
// - Dot and cross products use x, y and z only; sums run left to right,
//   (x + y) + z.
// - Zero band: a plane distance or determinant counts as zero unless its
//   magnitude is strictly greater than 2^-23; a NaN counts as zero. Parallel
//   tests on a cosine compare against 1 - 2^-23.
// - Contact against a radius is strict: squared distance < radius * radius.
// - Normalising multiplies every lane by the reciprocal square root of the
//   squared length of (x, y, z); a squared length of 0 gives the zero vector
//   and an infinite one four +infinities.
// - A point built by a test carries w = 1, a direction w = 0.
#pragma once

#include "Math/MathInternal.h"
#include "Math/Primitives.h"

namespace OverlapFloat {

constexpr tl_float32 kZeroBand = MathDetail::FromBits(0x34000000u);        // 2^-23
constexpr tl_float32 kParallelCosine = MathDetail::FromBits(0x3F7FFFFEu);  // 1 - 2^-23

// |x| by clearing the sign bit.
inline tl_float32 Abs(tl_float32 x) { return MathDetail::FromBits(MathDetail::Bits(x) & 0x7FFFFFFFu); }

// True when x lies in the zero band (NaN included).
inline bool IsZero(tl_float32 x) { return !(Abs(x) > kZeroBand); }

// Strict contact of a squared distance with a radius; a NaN distance is no
// contact.
inline bool WithinRadius(tl_float32 sqrDistance, tl_float32 radius) { return sqrDistance < radius * radius; }

inline tl_float32 Dot3(const Vec4& a, const Vec4& b) { return (a.x * b.x + a.y * b.y) + a.z * b.z; }

// a x b with w = 0.
inline Vec4 Cross3(const Vec4& a, const Vec4& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 0.0f};
}

inline tl_float32 LengthSq3(const Vec4& v) { return (v.x * v.x + v.y * v.y) + v.z * v.z; }

// Every lane of v times 1 / sqrt(|v|^2); the zero vector for a zero length,
// four +infinities for an infinite one.
Vec4 Normalize(const Vec4& v);

// Lane-wise arithmetic over all four lanes.
inline Vec4 Add4(const Vec4& a, const Vec4& b) { return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w}; }

inline Vec4 Sub4(const Vec4& a, const Vec4& b) { return {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w}; }

inline Vec4 Scale4(const Vec4& v, tl_float32 k) { return {v.x * k, v.y * k, v.z * k, v.w * k}; }

// (x, y, z) of v with w = 1, resp. w = 0.
inline Vec4 AsPoint(const Vec4& v) { return {v.x, v.y, v.z, 1.0f}; }

inline Vec4 AsDirection(const Vec4& v) { return {v.x, v.y, v.z, 0.0f}; }

// a + b, resp. a - b, on x, y and z, as a point (w = 1) or a direction (w = 0).
inline Vec4 PointPlus(const Vec4& a, const Vec4& b) { return {a.x + b.x, a.y + b.y, a.z + b.z, 1.0f}; }

inline Vec4 DirectionBetween(const Vec4& to, const Vec4& from) {
  return {to.x - from.x, to.y - from.y, to.z - from.z, 0.0f};
}

// The signed value of point p (its w taken as 1) against plane (a, b, c, d).
inline tl_float32 PlaneValue(const Vec4& plane, const Vec4& p) { return Dot3(plane, p) + plane.w; }

}  // namespace OverlapFloat
