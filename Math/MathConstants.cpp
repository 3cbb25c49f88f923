// The math library's read-only constant table. Every entry is a constant
// expression, so the table is ready before any static initialiser runs.
#include "Math/MathTypes.h"
#include "Math/MathInternal.h"

#include <bit>

namespace {

// Small constexpr builders turn floats, bit patterns, lane masks and lane numbers into 16-byte
// records, and the constants below are built from them or from literals. Patterns are used where
// the exact bits matter, as for masks and rounded multiples of pi. The names have external linkage
// only because MathTypes.h declares them extern first; without that include, constexpr would keep
// them local to this source.
constexpr tl_float32 Bits(tl_uint32 u) { return std::bit_cast<tl_float32>(u); }

constexpr Vec4 Splat(tl_float32 f) { return Vec4{f, f, f, f}; }

constexpr Vec4 SplatBits(tl_uint32 u) { return Splat(Bits(u)); }

// Bit 3 drives x and bit 0 drives w, so k = 5 (binary 0101) fills y and w and leaves x and z zero.
constexpr Vec4 SelectMask(int k) {
  return Vec4{Bits((k & 8) ? 0xFFFFFFFFu : 0u), Bits((k & 4) ? 0xFFFFFFFFu : 0u), Bits((k & 2) ? 0xFFFFFFFFu : 0u),
              Bits((k & 1) ? 0xFFFFFFFFu : 0u)};
}

// Lanes s0..s3 in 0..7 (0-3 first operand x..w, 4-7 second operand x..w).
constexpr PermuteControl Lanes(int s0, int s1, int s2, int s3) {
  PermuteControl c{};
  const int s[4] = {s0, s1, s2, s3};
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) {
      // Each lane number expands to its four consecutive bytes: s[0] = 1 gives bytes 4, 5, 6, 7.
      c.b[4 * i + j] = static_cast<tl_uint8>(4 * s[i] + j);
    }
  }
  return c;
}

}  // namespace

constexpr Vec4 Vec4Zero = {0.0f, 0.0f, 0.0f, 0.0f};
constexpr Vec4 Vec4SignMask = SplatBits(0x80000000u);
constexpr Vec4 Vec4One = Splat(1.0f);
constexpr Vec4 Vec4NegOne = Splat(-1.0f);
constexpr Vec4 Vec4UnitX = {1.0f, 0.0f, 0.0f, 0.0f};
constexpr Vec4 Vec4UnitY = {0.0f, 1.0f, 0.0f, 0.0f};
constexpr Vec4 Vec4UnitZ = {0.0f, 0.0f, 1.0f, 0.0f};
constexpr Vec4 Vec4UnitW = {0.0f, 0.0f, 0.0f, 1.0f};
constexpr Vec4 Vec4Epsilon = SplatBits(0x34000000u);
// As floats these lanes are NaN and compare unequal even to themselves, so test them by bits.
constexpr Vec4 Vec4MaskAll = SplatBits(0xFFFFFFFFu);
constexpr Vec4 Vec4Infinity = SplatBits(0x7F800000u);
constexpr Vec4 Vec4Pi = SplatBits(0x40490FDBu);
constexpr Vec4 Vec4TwoPi = SplatBits(0x40C90FDBu);
constexpr Vec4 Vec4HalfPi = SplatBits(0x3FC90FDBu);
constexpr Vec4 Vec4ReciprocalTwoPi = SplatBits(0x3E22F983u);
constexpr Vec4 Vec4Half = Splat(0.5f);
constexpr Vec4 Vec4FltMax = SplatBits(0x7F7FFFFFu);
constexpr Vec4 Vec4NegFltMax = SplatBits(0xFF7FFFFFu);

// The position must equal the SelectMask argument, since the index itself is the lane set.
constexpr Vec4 Vec4SelectMasks[16] = {
    SelectMask(0),  SelectMask(1),  SelectMask(2),  SelectMask(3),  SelectMask(4),  SelectMask(5),
    SelectMask(6),  SelectMask(7),  SelectMask(8),  SelectMask(9),  SelectMask(10), SelectMask(11),
    SelectMask(12), SelectMask(13), SelectMask(14), SelectMask(15),
};

// Copied from the table SeriesSinCos reads, so both hold identical bits.
constexpr Vec4 SinCoefficients[3] = {MathDetail::kSinCoefficients[0], MathDetail::kSinCoefficients[1],
                                     MathDetail::kSinCoefficients[2]};

constexpr Vec4 CosCoefficients[3] = {MathDetail::kCosCoefficients[0], MathDetail::kCosCoefficients[1],
                                     MathDetail::kCosCoefficients[2]};

// Read down a lane, not along a row: g0 has coefficients -0.058063675, 0.61657274 and -1.3692656.
constexpr Vec4 AsinCoefficients[3] = {
    {-0.058063675f, -0.41861972f, 0.22480115f, 2.1733725f},
    {0.61657274f, 4.296965f, -1.1894282f, -6.5378485f},
    {-1.3692656f, -4.481793f, 1.4181067f, 5.4817924f},
};

constexpr Mtx34 Mtx34Identity = {{
    {1.0f, 0.0f, 0.0f, 0.0f},
    {0.0f, 1.0f, 0.0f, 0.0f},
    {0.0f, 0.0f, 1.0f, 0.0f},
}};

constexpr Mtx44 Mtx44Identity = {{
    {1.0f, 0.0f, 0.0f, 0.0f},
    {0.0f, 1.0f, 0.0f, 0.0f},
    {0.0f, 0.0f, 1.0f, 0.0f},
    {0.0f, 0.0f, 0.0f, 1.0f},
}};

constexpr PermuteControl PermuteYZXW = Lanes(1, 2, 0, 3);
constexpr PermuteControl PermuteZXYW = Lanes(2, 0, 1, 3);
// Lane x is repeated in w, so the source's w is dropped.
constexpr PermuteControl PermuteXYZX = Lanes(0, 1, 2, 0);
