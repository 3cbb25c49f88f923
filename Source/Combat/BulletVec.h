// Small vector steps of the bullet code, each rounded to float as it is stored.
#pragma once

#include <cmath>

#include "Math/MathTypes.h"

namespace NS_ZARN {
namespace bulletvec {

inline Vec4 V(tl_float32 x, tl_float32 y, tl_float32 z, tl_float32 w) {
  Vec4 v;
  v.x = x, v.y = y, v.z = z, v.w = w;
  return v;
}
inline Vec4 Add(const Vec4& a, const Vec4& b) { return V(a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w); }
inline Vec4 Sub(const Vec4& a, const Vec4& b) { return V(a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w); }
inline Vec4 Scale(const Vec4& a, tl_float32 s) { return V(a.x * s, a.y * s, a.z * s, a.w * s); }
inline tl_float32 Dot3(const Vec4& a, const Vec4& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline tl_float32 Dot4(const Vec4& a, const Vec4& b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
inline tl_float32 Length3(const Vec4& a) { return std::sqrt(Dot3(a, a)); }
inline tl_float32 Length4(const Vec4& a) { return std::sqrt(Dot4(a, a)); }
inline Vec4 Cross(const Vec4& a, const Vec4& b) {
  return V(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 0.0f);
}
// Three components scaled to length 1 (w kept); zero stays zero.
inline Vec4 Unit3(const Vec4& a) {
  const tl_float32 l = Length3(a);
  if (!(l > 0.0f)) return V(0, 0, 0, a.w);
  const tl_float32 r = 1.0f / l;
  return V(a.x * r, a.y * r, a.z * r, a.w);
}
// All four components scaled to length 1; zero stays zero.
inline Vec4 Unit4(const Vec4& a) {
  const tl_float32 l = Length4(a);
  return l > 0.0f ? Scale(a, 1.0f / l) : V(0, 0, 0, 0);
}

}  // namespace bulletvec
}  // namespace NS_ZARN
