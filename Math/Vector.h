// Vec4 operations: construction, per-lane arithmetic, comparisons and lane
// masks, select, permute, dot products, length, normalisation and colour
// packing. Free functions write the output given first and return it. Per-lane
// routines allow the output to be any operand.
#pragma once

#include "Math/MathTypes.h"

struct Plane;

// Construction and access (bit patterns copied unchanged).
Vec4* Vec4Set(Vec4* out, tl_float32 x, tl_float32 y, tl_float32 z, tl_float32 w);
Vec4* Vec4Splat(Vec4* out, tl_float32 s);
Vec4* Vec4SetOne(Vec4* out);
Vec4* Vec4SplatX(Vec4* out, const Vec4* v);
Vec4* Vec4SplatY(Vec4* out, const Vec4* v);
Vec4* Vec4SplatZ(Vec4* out, const Vec4* v);
Vec4* Vec4SplatW(Vec4* out, const Vec4* v);
// out = (p.x, p.y, p.z, 0). The point comes first.
Vec4* Vec4FromPoint3(const Point3* p, Vec4* out);

// Per-lane arithmetic.
Vec4* Vec4Add(Vec4* out, const Vec4* a, const Vec4* b);
Vec4* Vec4Subtract(Vec4* out, const Vec4* a, const Vec4* b);
Vec4* Vec4Multiply(Vec4* out, const Vec4* a, const Vec4* b);
// a * b + c with one rounding.
Vec4* Vec4MultiplyAdd(Vec4* out, const Vec4* a, const Vec4* b, const Vec4* c);
// c - a * b with one rounding.
Vec4* Vec4NegMulAdd(Vec4* out, const Vec4* a, const Vec4* b, const Vec4* c);
// a if a > b, else b (ties and NaN give b).
Vec4* Vec4Max(Vec4* out, const Vec4* a, const Vec4* b);
// a if b > a, else b (ties and NaN give b).
Vec4* Vec4Min(Vec4* out, const Vec4* a, const Vec4* b);
Vec4* Vec4Clamp(Vec4* out, const Vec4* v, const Vec4* lo, const Vec4* hi);
Vec4* Vec4Saturate(Vec4* out, const Vec4* v);
Vec4* Vec4Truncate(Vec4* out, const Vec4* v);
// Halves round away from zero.
Vec4* Vec4Round(Vec4* out, const Vec4* v);

// Comparisons, masks and predicates.
// All ones where not (a > b): a <= b or either lane NaN.
Vec4* Vec4CmpLe(Vec4* out, const Vec4* a, const Vec4* b);
Vec4* Vec4IsNaN(Vec4* out, const Vec4* v);
Vec4* Vec4And(Vec4* out, const Vec4* a, const Vec4* b);
// b's lane where the mask is set, else a's lane.
Vec4* Vec4Select(Vec4* out, const Vec4* a, const Vec4* b, const Vec4* mask);
bool Vec4NotEqual(const Vec4* a, const Vec4* b);
bool CompareRecordAllFalse(Vec4CompareRecord r);
// Strictly inside the sphere (centre x, y, z, radius w); p's w is ignored.
bool PointInSphere(const Vec4* sphere, const Vec4* p);

// Dot products, length and normalisation.
Vec4* Vec4Dot4(Vec4* out, const Vec4* a, const Vec4* b);
Vec4* Vec4LengthSq4(Vec4* out, const Vec4* v);
// Per lane: +inf for +-0, NaN (0x7FFFFFFF) for negative lanes, +0 for +inf,
// else 1 / sqrt.
Vec4* Vec4ReciprocalSqrt(Vec4* out, const Vec4* v);
// Length of (x, y, z) in all four lanes.
Vec4* Vec3Length(Vec4* out, const Vec4* v);
// (x, y, z, 0) at unit length; a zero vector stays zero, an infinitely long
// one becomes all +infinity.
Vec4* Vec3Normalize(Vec4* out, const Vec4* v);

// Scales (a, b, c, d) by 1 / |(a, b, c)|: a zero normal gives (0, 0, 0, 0),
// an infinitely long one four +infinities, NaN stays NaN.
Plane* PlaneNormalize(Plane* out, const Plane* p);

// Two-operand byte permute (see PermuteControl).
Vec4* Vec4Permute(Vec4* out, const Vec4* a, const Vec4* b, const PermuteControl* c);
// Packs a colour (r, g, b, a lanes, saturated to 0..1) into bytes blue,
// green, red, alpha in memory order.
tl_uint32* Vec4ToColor(tl_uint32* out, const Vec4* v);
tl_uint32* Vec4ToColorByValue(tl_uint32* out, Vec4 v);
