// The small geometry the place conditions share: horizontal unit directions, the target
// frame turned about the vertical axis with its test point, and the two facing tests (the
// measured character looks towards the point within 90 degrees; it stands within a cone
// around the target's front). Single precision throughout; a zero direction stays zero, so
// its dot product is 0.
#pragma once

#include <cmath>

#include "Math/MathTypes.h"

namespace NS_ZARN {
namespace eventgeom {

inline tl_float32 Length3(const Vec4& a, const Vec4& b) {
  const tl_float32 dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// The horizontal part of (x, z), normalised; zero stays zero.
inline Vec4 Horizontal(tl_float32 x, tl_float32 z) {
  const tl_float32 len = std::sqrt(x * x + z * z);
  if (len <= 0.0f) return {0.0f, 0.0f, 0.0f, 0.0f};
  return {x / len, 0.0f, z / len, 0.0f};
}

inline tl_float32 DotH(const Vec4& a, const Vec4& b) { return a.x * b.x + a.z * b.z; }

inline tl_float32 Cos90() { return std::cos(1.5707964f); }
inline tl_float32 CosDegrees(tl_float32 degrees) { return std::cos(degrees * 0.017453292f); }

// The target's front turned by whole degrees about the vertical axis (yaw grows from +z
// towards +x), and the test point: the offset along the turned right, up and front axes.
struct TurnedFrame {
  Vec4 point;
  Vec4 front;
};
inline TurnedFrame Turn(const Vec4& origin, const Vec4& front, tl_int32 degrees, tl_float32 ox, tl_float32 oy,
                        tl_float32 oz) {
  const tl_float32 a = static_cast<tl_float32>(degrees) * 0.017453292f;
  const tl_float32 c = std::cos(a), s = std::sin(a);
  const Vec4 f = {front.x * c + front.z * s, front.y, front.z * c - front.x * s, 0.0f};
  const Vec4 r = {f.z, 0.0f, -f.x, 0.0f};
  TurnedFrame out;
  out.front = f;
  out.point = {origin.x + r.x * ox + f.x * oz, origin.y + oy + f.y * oz, origin.z + r.z * ox + f.z * oz, 1.0f};
  return out;
}

// The measured character at `at` facing `facing` looks towards `point` within 90 degrees,
// and stands within `angle` degrees of `front` as seen from the point.
inline bool FacesPointInCone(const Vec4& at, const Vec4& facing, const Vec4& point, const Vec4& front,
                             tl_float32 angle) {
  const Vec4 look = Horizontal(facing.x, facing.z);
  const Vec4 toPoint = Horizontal(point.x - at.x, point.z - at.z);
  if (DotH(look, toPoint) < Cos90()) return false;
  const Vec4 fromPoint = Horizontal(at.x - point.x, at.z - point.z);
  const Vec4 f = Horizontal(front.x, front.z);
  return DotH(fromPoint, f) >= CosDegrees(angle);
}

}  // namespace eventgeom
}  // namespace NS_ZARN
