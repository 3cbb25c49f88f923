/*
 * Pins the four-lane vector operations lane by lane, mostly down to the bit: arithmetic,
 * comparison masks, lengths, permutes and colour packing. Inputs are built as literals or raw bit
 * patterns, passed to an operation that writes through its output pointer, and compared as bits,
 * because masks and NaNs can't be compared with ==. Many cases fix edge behaviour that a rewrite
 * could easily change, such as ties, signed zeros, NaN operands, overflow and single rounding.
 * Several also pass the same object as input and output, so the operations must read their inputs
 * before overwriting them.
 */
#include "Math/Vector.h"

#include "Math/Primitives.h"

#include <gtest/gtest.h>

#include "Math/tests/MathTestSupport.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

namespace {

// Builds values that no float literal can express, such as the all-ones mask and NaNs with a
// chosen payload.
float F(std::uint32_t u) { return std::bit_cast<float>(u); }

// Lane-by-lane bit comparison (NaN payloads and signed zeros included).
void ExpectBits(const Vec4& got, const Vec4& want, const char* what) {
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(B(got.Lane(i)), B(want.Lane(i))) << what << " lane " << i;
  }
}

TEST(Vec4Construction, SetSplatAndAccess) {
  Vec4 v[3] = {};
  EXPECT_EQ(Vec4Set(&v[0], 1, 2, 3, 4), &v[0]);
  Vec4SplatZ(&v[1], &v[0]);
  ExpectBits(v[1], Vec4{3, 3, 3, 3}, "splat z");
  Vec4SplatW(&v[1], &v[0]);
  ExpectBits(v[1], Vec4{4, 4, 4, 4}, "splat w");
  Vec4SetOne(&v[2]);
  ExpectBits(v[2], Vec4One, "one");
  const Point3 p = {5, 6, 7};
  Vec4FromPoint3(&p, &v[2]);
  ExpectBits(v[2], Vec4{5, 6, 7, 0}, "from point");
  // The index steps over whole vectors from the receiver, not over lanes, so it makes sense only
  // for a receiver inside an array.
  EXPECT_EQ(v[0].Vec4GetAt(2), &v[2]);
  // Gives the bit pattern of y as an integer, not its value converted to one.
  EXPECT_EQ(v[0].GetSecondField(), B(2.0f));
  EXPECT_EQ(v[0].GetSecondFieldAddress(), &v[0].y);
  EXPECT_EQ(v[0].GetFourthFieldAddress(), &v[0].w);
  // Negative zero and NaN are used because a copy that went through arithmetic or a comparison
  // could alter them.
  v[1].Vec4SetXYZW(-0.0f, kNaN, 8, 9);
  v[2].Vec4CopyFrom(&v[1]);
  ExpectBits(v[2], v[1], "copy");
}

TEST(Vec4Arithmetic, PerLaneAndMethodForms) {
  Vec4 a = {1, 2, 3, 4};
  const Vec4 b = {10, 20, 30, 40};
  Vec4 out;
  ExpectBits(*Vec4Add(&out, &a, &b), Vec4{11, 22, 33, 44}, "add");
  ExpectBits(*Vec4Subtract(&out, &a, &b), Vec4{-9, -18, -27, -36}, "subtract");
  ExpectBits(*Vec4Multiply(&out, &a, &b), Vec4{10, 40, 90, 160}, "multiply");
  // Method forms compute receiver op rhs; the output may be the receiver.
  a.Vec4SubtractTo(&a, &b);
  ExpectBits(a, Vec4{-9, -18, -27, -36}, "subtract to self");
  // The receiver now holds (-9, -18, -27, -36), so adding b brings back the starting values 1, 2,
  // 3, 4.
  a.Vec4AddTo(&out, &b);
  ExpectBits(out, Vec4{1, 2, 3, 4}, "add to");
  out.Vec4MultiplyTo(&out, &out);
  ExpectBits(out, Vec4{1, 4, 9, 16}, "multiply to self");
}

TEST(Vec4Arithmetic, MultiplyAddRoundsOnce) {
  // (1 + 2^-12)^2 - 1 = 2^-11 + 2^-24 exactly; rounding the product first
  // would lose the 2^-24.
  const float e = 1.0f + std::ldexp(1.0f, -12);
  const Vec4 a = {e, e, 2, 3};
  const Vec4 c = {-1, 1, 1, 1};
  Vec4 out;
  Vec4MultiplyAdd(&out, &a, &a, &c);
  EXPECT_EQ(out.x, std::ldexp(1.0f, -11) + std::ldexp(1.0f, -24));
  EXPECT_EQ(out.z, 5.0f);
  EXPECT_EQ(out.w, 10.0f);
  const Vec4 one = {1, 1, 1, 1};
  // The negated form is c - a * b, also rounded once: z gives 1 - 2 * 2 = -3, and x is the exact
  // negative of the result above.
  Vec4NegMulAdd(&out, &a, &a, &one);
  EXPECT_EQ(out.x, -(std::ldexp(1.0f, -11) + std::ldexp(1.0f, -24)));
  EXPECT_EQ(out.z, -3.0f);
}

// Both act as a strict comparison that picks the first operand only when it is true. A tie or a
// NaN on either side makes it false, so the second operand comes through: a NaN in a is dropped,
// but one in b is kept. Swapping the arguments therefore changes the result.
TEST(Vec4Arithmetic, MaxMinTakeTheSecondOperandOnTiesAndNaN) {
  const Vec4 a = {1, kNaN, 2, -0.0f};
  const Vec4 b = {1, 3, kNaN, 0.0f};
  Vec4 out;
  ExpectBits(*Vec4Max(&out, &a, &b), b, "max");
  ExpectBits(*Vec4Min(&out, &a, &b), b, "min");
  const Vec4 c = {5, -5, 0, 1};
  const Vec4 d = {4, -4, 0, 2};
  ExpectBits(*Vec4Max(&out, &c, &d), Vec4{5, -4, 0, 2}, "max plain");
  ExpectBits(*Vec4Min(&out, &c, &d), Vec4{4, -5, 0, 1}, "min plain");
}

TEST(Vec4Arithmetic, ClampAndSaturate) {
  Vec4 v = {-0.5f, 0.25f, 2, -0.0f};
  Vec4 out;
  // Negative zero isn't below the lower bound, so it keeps its sign, while -0.5 is replaced by a
  // positive zero.
  ExpectBits(*Vec4Saturate(&out, &v), Vec4{0, 0.25f, 1, -0.0f}, "saturate");
  v = {kNaN, -3, 3, 0.5f};
  const Vec4 lo = {-1, -1, -1, -1};
  const Vec4 hi = {2, 2, 2, 2};
  Vec4Clamp(&out, &v, &lo, &hi);
  // A NaN passes through the clamp. In terms of Max and Min, that needs the value as the second
  // operand at both steps; as the first operand it would turn into a bound.
  EXPECT_TRUE(std::isnan(out.x));
  EXPECT_EQ(out.y, -1.0f);
  EXPECT_EQ(out.z, 2.0f);
  EXPECT_EQ(out.w, 0.5f);
  Vec4Saturate(&v, &v);
  EXPECT_TRUE(std::isnan(v.x));
}

TEST(Vec4Arithmetic, RoundAndTruncate) {
  struct Case {
    Vec4 in;
    // Half is added away from zero and the sum cut to an integer, so -2.5 gives -3. From 8388608
    // upwards floats are 1 apart, so 8388609 + 0.5 is a tie that rounds to the even 8388610.
    Vec4 round;
    // The value passes through a 32-bit integer, so -0.1 comes back as positive zero, and NaN or
    // anything out of range becomes -2147483648.
    Vec4 truncate;
  };
  const Case cases[] = {
      {{0.5f, -0.5f, 1.49f, -2.5f}, {1, -1, 1, -3}, {0, 0, 1, -2}},
      {{1.9f, -1.9f, 0.1f, -0.1f}, {2, -2, 0, 0}, {1, -1, 0, 0}},
      // 0.49999997 + 0.5 rounds to 1 in single precision before truncation.
      {{0.49999997f, 8388609.0f, -1e10f, kNaN},
       {1, 8388610.0f, -2147483648.0f, -2147483648.0f},
       {0, 8388609.0f, -2147483648.0f, -2147483648.0f}},
  };
  for (const Case& c : cases) {
    Vec4 out;
    ExpectBits(*Vec4Round(&out, &c.in), c.round, "round");
    ExpectBits(*Vec4Truncate(&out, &c.in), c.truncate, "truncate");
  }
}

TEST(Vec4Compare, MasksSelectAndEquality) {
  const Vec4 a = {1, 2, kNaN, 3};
  const Vec4 b = {1, 1, 0, kNaN};
  Vec4 m;
  // Lanes are set where a is not greater than b, so a NaN on either side sets the lane instead of
  // clearing it. Only y, where 2 > 1, comes out as 0.
  Vec4CmpLe(&m, &a, &b);
  ExpectBits(m, Vec4{F(~0u), 0, F(~0u), F(~0u)}, "cmple");

  // A quiet NaN with a payload and a negative one must both be found, while infinity, which shares
  // their exponent bits, must not.
  const Vec4 n = {F(0x7FC01234u), kInf, F(0xFF800001u), -0.0f};
  Vec4IsNaN(&m, &n);
  ExpectBits(m, Vec4{F(~0u), 0, F(~0u), 0}, "isnan");

  // Select copies b's lane bits where the mask is set, a's elsewhere.
  const Vec4 mask = Vec4SelectMasks[0xA];  // x and z
  // The index into the mask table reads as four bits with x the highest: 0xA is 1010, giving x and
  // z, and 0x5 is 0101, giving y and w.
  Vec4 s;
  Vec4Select(&s, &a, &n, &mask);
  ExpectBits(s, Vec4{F(0x7FC01234u), 2, F(0xFF800001u), 3}, "select");
  Vec4And(&s, &n, &Vec4SelectMasks[0x5]);  // y and w
  ExpectBits(s, Vec4{0, kInf, 0, -0.0f}, "and");

  const Vec4 z1 = {0.0f, 1, 2, 3};
  const Vec4 z2 = {-0.0f, 1, 2, 3};
  // Equality is by value, not by bits: the two zeros are equal, and a vector holding a NaN differs
  // even from itself.
  EXPECT_TRUE(z1.Vec4Equal(&z2));
  EXPECT_FALSE(Vec4NotEqual(&z1, &z2));
  const Vec4 q = {kNaN, 1, 2, 3};
  EXPECT_FALSE(q.Vec4Equal(&q));
  EXPECT_TRUE(Vec4NotEqual(&q, &q));
  const Vec4 other = {0, 1, 2, 4};
  EXPECT_TRUE(Vec4NotEqual(&z1, &other));

  // Bit 0x20 decides these cases: 0xA0 contains it and 0x80 does not.
  EXPECT_TRUE(CompareRecordAllFalse(0x20));
  EXPECT_TRUE(CompareRecordAllFalse(0xA0));
  EXPECT_FALSE(CompareRecordAllFalse(0x80));
  EXPECT_FALSE(CompareRecordAllFalse(0));
}

// The sphere is packed as centre in x, y, z and radius in w. A point at distance exactly 2 is
// outside, and a NaN in the point or the radius makes the comparison false, so that counts as
// outside too.
TEST(Vec4Compare, PointInSphereIsStrict) {
  const Vec4 sphere = {1, 2, 3, 2};
  struct Case {
    Vec4 p;
    bool inside;
  };
  const Case cases[] = {
      {{1, 2, 3, 100}, true},  // centre, w ignored
      {{3, 2, 3, 1}, false},   // on the surface
      {{2.9f, 2, 3, 1}, true}, {{1, 2, 5.1f, 1}, false}, {{kNaN, 2, 3, 1}, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PointInSphere(&sphere, &c.p), c.inside) << c.p.x << " " << c.p.z;
  }
  const Vec4 nanRadius = {0, 0, 0, kNaN};
  EXPECT_FALSE(PointInSphere(&nanRadius, &Vec4Zero));
}

TEST(Vec4Length, DotProductsRoundOnce) {
  // Summed in single precision step by step, 1e8 + 1 would lose the 1.
  const Vec4 a = {1e8f, 1, -1e8f, 0.5f};
  Vec4 out;
  ExpectBits(*Vec4Dot4(&out, &a, &Vec4One), Vec4{1.5f, 1.5f, 1.5f, 1.5f}, "dot4");
  const Vec4 v = {1, 2, 3, 4};
  ExpectBits(*Vec4LengthSq4(&out, &v), Vec4{30, 30, 30, 30}, "lengthsq4");
}

TEST(Vec4Length, ReciprocalSqrtSpecialValues) {
  const Vec4 v = {0.0f, -0.0f, -1.0f, kInf};
  Vec4 out;
  Vec4ReciprocalSqrt(&out, &v);
  // Both zeros give positive infinity, and a negative input gives one particular NaN pattern,
  // which the bit comparison pins.
  ExpectBits(out, Vec4{kInf, kInf, F(0x7FFFFFFFu), 0.0f}, "specials");
  const Vec4 w = {4, 0.25f, 2, kNaN};
  Vec4ReciprocalSqrt(&out, &w);
  EXPECT_EQ(out.x, 0.5f);
  EXPECT_EQ(out.y, 2.0f);
  // The root and its reciprocal are each rounded to float, and the expected value repeats those
  // two steps. Rounding only once could differ in the last bit.
  EXPECT_EQ(out.z, static_cast<float>(1.0 / static_cast<double>(static_cast<float>(std::sqrt(2.0)))));
  EXPECT_TRUE(std::isnan(out.w));
}

TEST(Vec4Length, LengthAndNormalize) {
  // The fourth lane takes no part in the length: (3, 4, 0, 99) has length 5. A zero vector
  // normalises to zeros, not NaNs, and an infinite length gives infinity in all four lanes.
  struct Case {
    Vec4 in;
    float length;
    Vec4 unit;
  };
  const Case cases[] = {
      {{3, 4, 0, 99}, 5, {0.6f, 0.8f, 0, 0}},
      {{0, 0, 0, 7}, 0, {0, 0, 0, 0}},
      {{2, 0, 0, 9}, 2, {1, 0, 0, 0}},
      {{kInf, 1, 0, 0}, kInf, {kInf, kInf, kInf, kInf}},
      {{1e30f, 1e30f, 0, 0}, kInf, {kInf, kInf, kInf, kInf}},  // squared length overflows
      {{0, -0.0f, 0, 1}, 0, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    Vec4 out;
    Vec3Length(&out, &c.in);
    ExpectBits(out, Vec4{c.length, c.length, c.length, c.length}, "length");
    Vec3Normalize(&out, &c.in);
    for (int i = 0; i < 4; ++i) {
      // Infinity minus infinity is NaN, so these lanes are compared for equality and not by a
      // difference.
      if (std::isinf(c.unit.Lane(i))) {
        EXPECT_EQ(out.Lane(i), kInf) << c.in.x << " lane " << i;
      } else {
        EXPECT_NEAR(out.Lane(i), c.unit.Lane(i), 1e-7f) << c.in.x << " lane " << i;
      }
    }
  }
  // The normalised w lane is +0 and the result is in place.
  Vec4 v = {0, -5, 0, -3};
  Vec3Normalize(&v, &v);
  ExpectBits(v, Vec4{0, -1, 0, 0}, "in place");
  Vec4 nan = {kNaN, 1, 1, 1};
  Vec3Length(&nan, &nan);
  EXPECT_TRUE(std::isnan(nan.x) && std::isnan(nan.w));
}

// The length comes from x, y and z, but the fourth lane is scaled with them: (3, 0, 4, 10) has
// length 5, so its distance becomes 2. A zero normal clears the distance as well.
TEST(Vec4Length, PlaneNormalize) {
  struct Case {
    Vec4 in;
    Vec4 out;
  };
  const Case cases[] = {
      {{3, 0, 4, 10}, {0.6f, 0, 0.8f, 2}},
      {{0, -2, 0, -3}, {0, -1, 0, -1.5f}},
      {{0, 0, 0, 5}, {0, 0, 0, 0}},                  // the fourth lane is not part of the length
      {{1e30f, 0, 0, 1}, {kInf, kInf, kInf, kInf}},  // squared length overflows
  };
  for (const Case& c : cases) {
    Plane p;
    // Assigns the four lanes through the base class, since the test cases are plain vectors.
    static_cast<Vec4&>(p) = c.in;
    Plane out;
    EXPECT_EQ(PlaneNormalize(&out, &p), &out);
    ExpectBits(out, c.out, "plane");
    PlaneNormalize(&p, &p);
    ExpectBits(p, c.out, "plane in place");
  }
  // Each lane is the lane times the rounded reciprocal of the rounded root.
  Plane p;
  static_cast<Vec4&>(p) = Vec4{1, 1, 1, 1};
  Plane out;
  PlaneNormalize(&out, &p);
  const float k = static_cast<float>(1.0 / static_cast<double>(static_cast<float>(std::sqrt(3.0))));
  ExpectBits(out, Vec4{k, k, k, k}, "reciprocal");
  static_cast<Vec4&>(p) = Vec4{kNaN, 1, 0, 0};
  PlaneNormalize(&out, &p);
  EXPECT_TRUE(std::isnan(out.x) && std::isnan(out.y) && std::isnan(out.w));
}

TEST(Vec4Permute, WholeLaneAndByteControls) {
  const Vec4 a = {1, 2, 3, 4};
  const Vec4 b = {5, 6, 7, 8};
  Vec4 out;
  ExpectBits(*Vec4Permute(&out, &a, &b, &PermuteYZXW), Vec4{2, 3, 1, 4}, "yzxw");
  ExpectBits(*Vec4Permute(&out, &a, &b, &PermuteZXYW), Vec4{3, 1, 2, 4}, "zxyw");
  ExpectBits(*Vec4Permute(&out, &a, &b, &PermuteXYZX), Vec4{1, 2, 3, 1}, "xyzx");
  // (a.x, b.y, a.z, b.w)
  PermuteControl c = {};
  const int lanes[4] = {0, 5, 2, 7};
  for (int i = 0; i < 16; ++i) {
    // Control bytes index the 32 bytes of both inputs, 0 to 15 in a and 16 to 31 in b. Lane 5 is
    // b.y, so output bytes 4 to 7 get the indices 20 to 23.
    c.b[i] = static_cast<unsigned char>(4 * lanes[i / 4] + i % 4);
  }
  ExpectBits(*Vec4Permute(&out, &a, &b, &c), Vec4{1, 6, 3, 8}, "mixed");
  // Byte granularity: the low byte of b.x's pattern into every byte.
  const Vec4 pattern = {F(0x11223344u), 0, 0, 0};
  for (auto& byte : c.b) {
    byte = 16;
  }
  ExpectBits(*Vec4Permute(&out, &a, &pattern, &c), Vec4{F(0x44444444u), F(0x44444444u), F(0x44444444u), F(0x44444444u)},
             "bytes");
}

TEST(Vec4Colour, PacksBgraBytes) {
  struct Case {
    Vec4 colour;
    std::uint32_t word;
  };
  // Lanes x, y, z, w are red, green, blue and alpha, packed as alpha, red, green, blue from the
  // highest byte down. Scaling by 255 turns 0.5 into 127.5, stored as 128 or 0x80.
  const Case cases[] = {
      {{1, 0.5f, 0, 1}, 0xFFFF8000u},
      {{2, -1, 0.25f, 0}, 0x00FF0040u},         // saturated lanes; 63.75 rounds to 64
      {{0.1f, 0.2f, 0.3f, 0.4f}, 0x661A334Du},  // 25.5 -> 26, 51 -> 51, 76.5 -> 77, 102 -> 102
      {{1.0f / 255.0f, 0, 0, 0}, 0x00010000u},
  };
  for (const Case& c : cases) {
    std::uint32_t word = 0;
    EXPECT_EQ(Vec4ToColor(&word, &c.colour), &word);
    EXPECT_EQ(word, c.word) << std::hex << word;
    std::uint32_t byValue = 0;
    Vec4ToColorByValue(&byValue, c.colour);
    EXPECT_EQ(byValue, c.word);
  }
  std::uint32_t word = 0;
  const Vec4 colour = {1, 0.5f, 0, 1};
  Vec4ToColor(&word, &colour);
  // Reads the word as memory, since the byte order seen by a consumer depends on the machine's
  // endianness and the numeric checks above can't show it.
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(&word);
  EXPECT_EQ(bytes[0], 0x00);  // blue
  EXPECT_EQ(bytes[1], 0x80);  // green
  EXPECT_EQ(bytes[2], 0xFF);  // red
  EXPECT_EQ(bytes[3], 0xFF);  // alpha
}

}  // namespace
