/*
 * Pins the shared math constants to exact values, mostly by bit pattern, so that a change in the
 * last place of any tested entry fails. The series tables are recomputed from factorials, and the
 * masks, identities and byte permutes are checked against simple index rules. Type sizes and
 * alignments are checked when the file compiles. The tests share no state and can run in any
 * order.
 */
#include "Math/MathTypes.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>

namespace {

// Comparing bits tells 0 from -0 and works for masks whose pattern is a NaN, which would compare
// unequal even to itself as a float.
std::uint32_t BitsOf(float f) { return std::bit_cast<std::uint32_t>(f); }

// The tables hold the single-precision values the engine has always used; all
// but 1/12! (one unit above the nearest float) are the nearest floats.
TEST(MathConstants, SeriesTablesAreRoundedReciprocalFactorials) {
  double fact = 1.0;  // n!
  for (int n = 0; n < 24; ++n) {
    if (n > 0) {
      fact *= n;
    }
    // Even n belong to the cosine table and odd n to the sine table, four terms to a vector with
    // alternating sign. For n = 7, k is 3, so lane 3 of the first sine vector must hold -1/7!.
    const int k = n / 2;
    const double value = ((k % 2) ? -1.0 : 1.0) / fact;
    const Vec4* table = (n % 2) ? SinCoefficients : CosCoefficients;
    const std::uint32_t nearest = BitsOf(static_cast<float>(value));
    const std::uint32_t held = BitsOf(table[k / 4].Lane(k % 4));
    EXPECT_EQ(held, n == 12 ? nearest + 1 : nearest) << "n=" << n;
  }
}

TEST(MathConstants, BitPatterns) {
  struct Case {
    const Vec4* v;
    std::uint32_t bits;
  };
  const Case cases[] = {
      {&Vec4SignMask, 0x80000000u}, {&Vec4Epsilon, 0x34000000u},
      {&Vec4MaskAll, 0xFFFFFFFFu},  {&Vec4Infinity, 0x7F800000u},
      {&Vec4Pi, 0x40490FDBu},       {&Vec4TwoPi, 0x40C90FDBu},
      {&Vec4HalfPi, 0x3FC90FDBu},   {&Vec4ReciprocalTwoPi, 0x3E22F983u},
      {&Vec4FltMax, 0x7F7FFFFFu},   {&Vec4NegFltMax, 0xFF7FFFFFu},
      {&Vec4Half, 0x3F000000u},     {&Vec4One, 0x3F800000u},
      {&Vec4NegOne, 0xBF800000u},   {&Vec4Zero, 0u},
  };
  for (const Case& c : cases) {
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(BitsOf(c.v->Lane(i)), c.bits);
    }
  }
  EXPECT_EQ(Vec4Pi.x, static_cast<float>(3.14159265358979323846));
  EXPECT_EQ(Vec4HalfPi.x, static_cast<float>(3.14159265358979323846 / 2));
  EXPECT_EQ(Vec4ReciprocalTwoPi.x, static_cast<float>(1 / (2 * 3.14159265358979323846)));
}

TEST(MathConstants, SelectMasksFollowTheIndexBits) {
  for (int k = 0; k < 16; ++k) {
    for (int lane = 0; lane < 4; ++lane) {
      // The highest index bit drives lane 0: k = 10, binary 1010, sets lanes 0 and 2.
      const bool set = (k >> (3 - lane)) & 1;
      EXPECT_EQ(BitsOf(Vec4SelectMasks[k].Lane(lane)), set ? 0xFFFFFFFFu : 0u) << k << " " << lane;
    }
  }
}

TEST(MathConstants, IdentitiesAndPermutes) {
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) {
      EXPECT_EQ(Mtx44Identity.m[r][c], r == c ? 1.0f : 0.0f);
      if (r < 3) {
        EXPECT_EQ(Mtx34Identity.m[r][c], r == c ? 1.0f : 0.0f);
      }
    }
  }
  EXPECT_EQ(&Mtx44Identity.Row(2).x, &Mtx44Identity.m[2][0]);
  const unsigned char yzxw[16] = {4, 5, 6, 7, 8, 9, 10, 11, 0, 1, 2, 3, 12, 13, 14, 15};
  const unsigned char xyzx[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 0, 1, 2, 3};
  for (int i = 0; i < 16; ++i) {
    EXPECT_EQ(PermuteYZXW.b[i], yzxw[i]);
    EXPECT_EQ(PermuteXYZX.b[i], xyzx[i]);
    // Each entry is a source byte index: lane 0 takes bytes 8 to 11, lanes 1 and 2 take bytes 0 to
    // 7, and lane 3 stays.
    EXPECT_EQ(PermuteZXYW.b[i], (i < 4) ? 8 + i : (i < 8) ? i - 4 : (i < 12) ? i - 4 : i);
  }
  static_assert(sizeof(Vec4) == 16 && alignof(Vec4) == 16);
  static_assert(sizeof(Point3) == 12 && alignof(Point3) == 4);
  static_assert(sizeof(Mtx44) == 64 && sizeof(Mtx34) == 48 && alignof(Mtx34) == 16);
}

}  // namespace
