// Small helpers that the math tests share: vector and point literals, special values and
// the bit pattern of a float.
#pragma once

#include <bit>
#include <cstdint>
#include <limits>

#include "Source/Math/MathTypes.h"

inline constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
inline constexpr float kInf = std::numeric_limits<float>::infinity();

inline Vec4 V(float x, float y, float z, float w) { return Vec4{x, y, z, w}; }
// A point: w is 1 unless given.
inline Vec4 P(float x, float y, float z, float w = 1.0f) { return Vec4{x, y, z, w}; }

inline std::uint32_t Bits(float f) { return std::bit_cast<std::uint32_t>(f); }
inline std::uint32_t B(float f) { return Bits(f); }
