// Arithmetic shared by the distance queries (not part of the public interface).
// Every stored value is rounded to single precision from a formula evaluated
// in double precision; dot products use x, y and z only.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "Math/MathInternal.h"
#include "Math/MathTypes.h"
#include "Math/Primitives.h"
#include "Math/Vector.h"

namespace DistanceDetail {

// Parallel or degenerate configurations: an absolute determinant below 2^-23.
constexpr tl_float32 kParallelEpsilon = 0x1p-23f;

using MathDetail::D;
using MathDetail::IsNaN;
using MathDetail::Single;

// The magnitude (sign bit cleared).
inline tl_float32 Abs(tl_float32 v) { return MathDetail::FromBits(MathDetail::Bits(v) & 0x7FFFFFFFu); }
inline bool IsInfinite(tl_float32 v) { return (MathDetail::Bits(v) & 0x7FFFFFFFu) == 0x7F800000u; }

inline tl_float32 Dot(const Vec4& a, const Vec4& b) { return Single(D(a.x) * b.x + D(a.y) * b.y + D(a.z) * b.z); }

// Plane value at p with p's w taken as 1.
inline tl_float32 PlaneValue(const Vec4& plane, const Vec4& p) {
  return Single(D(plane.x) * p.x + D(plane.y) * p.y + D(plane.z) * p.z + plane.w);
}

inline Vec4 Add(const Vec4& a, const Vec4& b) {
  Vec4 out;
  return *Vec4Add(&out, &a, &b);
}

inline Vec4 Sub(const Vec4& a, const Vec4& b) {
  Vec4 out;
  return *Vec4Subtract(&out, &a, &b);
}

// a + k v on all four lanes, one rounding per lane.
inline Vec4 AddScaled(const Vec4& a, tl_float32 k, const Vec4& v) {
  Vec4 splat;
  Vec4Splat(&splat, k);
  return *Vec4MultiplyAdd(&splat, &splat, &v, &a);
}

// a - k v on all four lanes, one rounding per lane.
inline Vec4 SubScaled(const Vec4& a, tl_float32 k, const Vec4& v) {
  Vec4 splat;
  Vec4Splat(&splat, k);
  return *Vec4NegMulAdd(&splat, &splat, &v, &a);
}

// A temporary edge segment: start with w = 1, direction with w = 0.
inline Segment EdgeSegment(const Vec4& start, const Vec4& direction) {
  return {{start.x, start.y, start.z, 1.0f}, {direction.x, direction.y, direction.z, 0.0f}};
}

inline void Put(tl_float32* out, tl_float32 v) {
  if (out) *out = v;
}

// The best of several candidates: the first is taken, a later one only when
// strictly smaller (so a NaN never replaces a kept value).
struct Best {
  tl_float32 dist = 0.0f;
  tl_float32 r = 0.0f;
  tl_float32 s = 0.0f;
  tl_float32 t = 0.0f;
  bool set = false;

  void Offer(tl_float32 d, tl_float32 nr, tl_float32 ns, tl_float32 nt) {
    if (!set || d < dist) {
      dist = d;
      r = nr;
      s = ns;
      t = nt;
      set = true;
    }
  }
};

}  // namespace DistanceDetail
