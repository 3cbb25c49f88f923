// Small helpers that the math tests share: vector and point literals, special values, the
// bit pattern of a float, record builders and random rotations.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>

#include "Math/MathTypes.h"
#include "Math/Primitives.h"

inline constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
inline constexpr float kInf = std::numeric_limits<float>::infinity();

inline Vec4 V(float x, float y, float z, float w) { return Vec4{x, y, z, w}; }
// A point: w is 1 unless given.
inline Vec4 P(float x, float y, float z, float w = 1.0f) { return Vec4{x, y, z, w}; }

inline std::uint32_t Bits(float f) { return std::bit_cast<std::uint32_t>(f); }
inline std::uint32_t B(float f) { return Bits(f); }

// The plane a x + b y + c z + d = 0.
inline Plane MakePlane(float a, float b, float c, float d) {
  Plane p;
  p.x = a;
  p.y = b;
  p.z = c;
  p.w = d;
  return p;
}

// Centre (x, y, z) and radius r.
inline Sphere MakeSphere(float x, float y, float z, float r) {
  Sphere s;
  s.x = x;
  s.y = y;
  s.z = z;
  s.w = r;
  return s;
}

// Half extents, axis rows a0..a2 and centre.
inline Obb MakeBox(Vec4 half, Vec4 a0, Vec4 a1, Vec4 a2, Vec4 centre) {
  Obb box;
  box.halfExtents = half;
  box.frame.Row(0) = a0;
  box.frame.Row(1) = a1;
  box.frame.Row(2) = a2;
  box.frame.Row(3) = centre;
  return box;
}

// The rows of the rotation of a uniformly random unit quaternion (four normal draws),
// rounded to floats, w = 0.
inline void RandomRotationRows(std::mt19937& rng, Vec4 rows[3]) {
  std::normal_distribution<double> n(0, 1);
  double q[4];
  double len = 0;
  for (double& v : q) {
    v = n(rng);
    len += v * v;
  }
  len = std::sqrt(len);
  const double x = q[0] / len, y = q[1] / len, z = q[2] / len, w = q[3] / len;
  const double m[3][3] = {{1 - 2 * (y * y + z * z), 2 * (x * y + z * w), 2 * (x * z - y * w)},
                          {2 * (x * y - z * w), 1 - 2 * (x * x + z * z), 2 * (y * z + x * w)},
                          {2 * (x * z + y * w), 2 * (y * z - x * w), 1 - 2 * (x * x + y * y)}};
  for (int r = 0; r < 3; ++r) rows[r] = Vec4{float(m[r][0]), float(m[r][1]), float(m[r][2]), 0.0f};
}

// The triangle with vertices a, b, c: origin a, edges b - a and c - a (each lane,
// w included).
inline Triangle TriangleThrough(Vec4 a, Vec4 b, Vec4 c) {
  return Triangle{a, Vec4{b.x - a.x, b.y - a.y, b.z - a.z, b.w - a.w},
                  Vec4{c.x - a.x, c.y - a.y, c.z - a.z, c.w - a.w}};
}

// The frustum whose six outward planes bound lo <= x, y, z <= hi, in the order
// -x, +x, -y, +y, -z, +z.
inline Frustum CubeFrustum(float lo, float hi) {
  Frustum f;
  f.planes[0] = MakePlane(-1, 0, 0, lo);
  f.planes[1] = MakePlane(1, 0, 0, -hi);
  f.planes[2] = MakePlane(0, -1, 0, lo);
  f.planes[3] = MakePlane(0, 1, 0, -hi);
  f.planes[4] = MakePlane(0, 0, -1, lo);
  f.planes[5] = MakePlane(0, 0, 1, -hi);
  return f;
}
