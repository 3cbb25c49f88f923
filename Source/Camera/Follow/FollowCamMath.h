// Small vector helpers the follow camera's sources share (x, y, z only; w of a
// difference is 0).
#pragma once

#include <cmath>

#include "Math/MathTypes.h"

namespace NS_ZARN {
namespace followcam {

inline tl_float32 Clamp(tl_float32 v, tl_float32 lo, tl_float32 hi) { return v < lo ? lo : (v > hi ? hi : v); }
inline Vec4 Sub(const Vec4& a, const Vec4& b) { return {a.x - b.x, a.y - b.y, a.z - b.z, 0.0f}; }
inline tl_float32 Length(const Vec4& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }
inline tl_float32 Distance(const Vec4& a, const Vec4& b) { return Length(Sub(a, b)); }
inline Vec4 Normalized(const Vec4& v) {
  const tl_float32 n = Length(v);
  return {v.x / n, v.y / n, v.z / n, 0.0f};
}
inline Vec4 Cross(const Vec4& a, const Vec4& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 0.0f};
}

}  // namespace followcam
}  // namespace NS_ZARN
