/*
 * Checks the scalar maths helpers for exact results where rounding is part of the behaviour, and
 * for bounded error where a series approximates. Angles pass through the wrap first, then the sine
 * and cosine tests build on it by comparing out-of-range input with input wrapped by hand. Dense
 * sweeps use the double-precision runtime functions as the reference, while symmetry and paired
 * results are compared bit by bit. The remaining tests pin down division by reciprocal, the
 * single-precision wrappers and which operand a tied maximum returns.
 */
#include "Math/Scalar.h"

#include <gtest/gtest.h>

#include "Math/tests/MathTestSupport.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace {

constexpr float kPiF = 3.14159265358979323846f;  // 0x40490FDB
// Exactly twice kPiF, not the closest double to 2 pi (6.283185307179586). Expected wraps must take
// off this same turn, or they would differ in the last bits.
constexpr double kTwoPiD = 6.2831854820251465;

// Counts the representable floats between two values by mapping bit patterns to integers in
// numeric order. Negative patterns grow as the value falls, so they are flipped: -0 maps to 0 like
// +0, and the smallest negative value maps to -1. The 64-bit keys keep the subtraction from
// overflowing.
int UlpDistance(float a, float b) {
  auto key = [](float f) {
    const std::int32_t i = std::bit_cast<std::int32_t>(f);
    return i < 0 ? std::int64_t{INT32_MIN} - i : std::int64_t{i};
  };
  const std::int64_t d = key(a) - key(b);
  return static_cast<int>(d < 0 ? -d : d);
}

TEST(ScalarWrap, EdgesOfTheInterval) {
  ASSERT_EQ(B(kPiF), 0x40490FDBu);
  // The two ends change places: pi - 2 pi is -pi, and -pi + 2 pi is pi. A turn is therefore
  // applied at the bounds themselves, not just beyond them.
  EXPECT_EQ(TLWrapAnglePi(kPiF), -kPiF);
  EXPECT_EQ(TLWrapAnglePi(-kPiF), kPiF);
  EXPECT_EQ(TLWrapAnglePi(3.5f), static_cast<float>(3.5 - kTwoPiD));
  // Bits are compared because == treats -0 and +0 as equal and would hide a lost sign.
  EXPECT_EQ(B(TLWrapAnglePi(0.0f)), B(0.0f));
  EXPECT_EQ(B(TLWrapAnglePi(-0.0f)), B(-0.0f));
  EXPECT_EQ(TLWrapAnglePi(1.0f), 1.0f);
  EXPECT_EQ(TLWrapAnglePi(-3.0f), -3.0f);
  // Just inside the interval stays, whole turns come off.
  const float below = std::nextafter(kPiF, 0.0f);
  EXPECT_EQ(TLWrapAnglePi(below), below);
  EXPECT_EQ(TLWrapAnglePi(-below), -below);
  EXPECT_EQ(TLWrapAnglePi(7.0f), static_cast<float>(7.0 - kTwoPiD));
  // Sixteen turns are about 100.531, which leaves 0.531.
  EXPECT_EQ(TLWrapAnglePi(-100.0f), static_cast<float>(-100.0 + 16 * kTwoPiD));
  for (float x = -1000.0f; x < 1000.0f; x += 0.37f) {
    const float r = TLWrapAnglePi(x);
    ASSERT_LE(std::fabs(r), kPiF) << x;
    // What was taken off must be a whole number of turns. The remainder is the signed distance to
    // the nearest multiple, so a small error on either side stays near 0.
    ASSERT_NEAR(std::remainder(static_cast<double>(x) - r, kTwoPiD), 0.0, 1e-3) << x;
  }
}

TEST(ScalarTrig, ExactPoints) {
  EXPECT_EQ(FastSin(0.0f), 0.0f);
  EXPECT_EQ(FastCos(0.0f), 1.0f);
  EXPECT_LE(UlpDistance(FastSin(kPiF / 2), 1.0f), 1);
  EXPECT_LE(UlpDistance(FastCos(kPiF), -1.0f), 4);
  EXPECT_LE(UlpDistance(FastSin(-kPiF / 2), -1.0f), 1);
  // 5 is no possible sine or cosine, so an output left unwritten fails the checks.
  float s = 5;
  float c = 5;
  FastSinCos(&s, &c, 0.0f);
  EXPECT_EQ(s, 0.0f);
  EXPECT_EQ(c, 1.0f);
}

// Over [-pi, pi] the series stay within 8 units of 1.0 (9.5e-7) of the true
// values; the paired routine gives the same cosine bits and a sine within a
// unit of 1.0 of the single sine (its powers are formed in another order).
TEST(ScalarTrig, DenseSweepAgainstTheRuntimeLibrary) {
  const int n = 400000;
  double worstSin = 0;
  double worstCos = 0;
  for (int i = 0; i <= n; ++i) {
    // Computing x from the index avoids accumulated error and reaches both ends of the interval.
    const float x = static_cast<float>(-M_PI + 2 * M_PI * i / n);
    const float s = FastSin(x);
    const float c = FastCos(x);
    // The reference takes the already rounded x, so the error measured belongs to the series and
    // not to the argument.
    worstSin = std::fmax(worstSin, std::fabs(s - std::sin(static_cast<double>(x))));
    worstCos = std::fmax(worstCos, std::fabs(c - std::cos(static_cast<double>(x))));
    float ps = 0;
    float pc = 0;
    FastSinCos(&ps, &pc, x);
    ASSERT_EQ(B(pc), B(c)) << x;
    ASSERT_LE(std::fabs(ps - s), 1.2e-7f) << x;
    // Values outside the interval are wrapped first.
    ASSERT_EQ(B(FastSin(x + 6 * kPiF)), B(FastSin(TLWrapAnglePi(x + 6 * kPiF))));
  }
  EXPECT_LT(worstSin, 9.5e-7);
  EXPECT_LT(worstCos, 9.5e-7);
  EXPECT_GT(worstSin, 0.0);  // the sweep compares real values
}

TEST(ScalarTrig, ArcSineAndArcCosine) {
  EXPECT_EQ(FastAsin(0.0f), 0.0f);
  EXPECT_NEAR(FastAsin(1.0f), 1.5709f, 1.5e-4);
  EXPECT_NEAR(FastAsin(1.0f), kPiF / 2, 1e-6);
  EXPECT_NEAR(FastAsin(0.5f), 0.5236f, 1e-4);
  EXPECT_NEAR(FastAcos(1.0f), 0.0f, 1e-6);
  EXPECT_NEAR(FastAcos(-1.0f), kPiF, 1e-6);
  const int n = 200000;
  double worst = 0;
  for (int i = 0; i <= n; ++i) {
    const float x = static_cast<float>(-1.0 + 2.0 * i / n);
    const float a = FastAsin(x);
    // Arc sine is odd down to the last bit. The sweep includes x = 0, where the two results must
    // be zeros of opposite sign.
    ASSERT_EQ(B(FastAsin(-x)), B(-a)) << x;
    worst = std::fmax(worst, std::fabs(a - std::asin(static_cast<double>(x))));
    ASSERT_NEAR(FastAcos(x), std::acos(static_cast<double>(x)), 1e-4) << x;
    // The constant is half of kPiF held in double. The arc cosine is this minus the arc sine,
    // rounded once, so it inherits the arc sine's error.
    ASSERT_EQ(FastAcos(x), static_cast<float>(1.5707963705062866 - a));
  }
  EXPECT_LT(worst, 1e-4);
  // No clamping outside -1..1.
  EXPECT_TRUE(std::isnan(FastAsin(1.5f)));
  EXPECT_TRUE(std::isnan(FastAcos(-2.0f)));
}

TEST(ScalarArithmetic, DivisionByReciprocalAndDegrees) {
  EXPECT_EQ(Float32Div(1.0f, 3.0f), 1.0f * (1.0f / 3.0f));
  EXPECT_EQ(Float32Div(6.0f, 2.0f), 3.0f);
  EXPECT_EQ(Float32Div(-1.0f, 0.0f), -std::numeric_limits<float>::infinity());
  // The two roundings differ from a correctly rounded quotient somewhere.
  int differing = 0;
  // When b is a power of two its reciprocal is exact and the quotients agree; other divisors round
  // twice.
  for (int a = 1; a < 200; ++a) {
    for (int b = 1; b < 50; ++b) {
      const float q = Float32Div(static_cast<float>(a), static_cast<float>(b));
      EXPECT_EQ(q, static_cast<float>(a) * (1.0f / static_cast<float>(b)));
      differing += q != static_cast<float>(a) / static_cast<float>(b);
    }
  }
  EXPECT_GT(differing, 0);

  const float degree = std::bit_cast<float>(0x3C8EFA35u);
  // A product of two floats fits a double exactly, so this expectation is rounded just once, as a
  // single float multiplication would be.
  EXPECT_EQ(DegToRad(180.0f), static_cast<float>(180.0 * static_cast<double>(degree)));
  EXPECT_NEAR(DegToRad(180.0f), kPiF, 1e-6);
  EXPECT_EQ(DegToRad(-90.0f), -DegToRad(90.0f));
}

TEST(ScalarWrappers, RuntimeFunctionsInSinglePrecision) {
  EXPECT_EQ(SqrtF(2.0f), static_cast<float>(std::sqrt(2.0)));
  EXPECT_EQ(Float32Floor(-1.5f), -2.0f);
  EXPECT_EQ(Float32Ceil(-1.5f), -1.0f);
  EXPECT_EQ(Float32Atan2(1.0f, 1.0f), static_cast<float>(M_PI / 4));
  EXPECT_EQ(Float32Atan(1.0f), static_cast<float>(M_PI / 4));
  EXPECT_EQ(Float32Tan(0.5f), static_cast<float>(std::tan(0.5)));
  EXPECT_EQ(Float32Exp(1.0f), static_cast<float>(M_E));
  // The float nearest e is not e, so the reference takes the logarithm of that same float instead
  // of assuming 1.
  EXPECT_EQ(Float32Log(static_cast<float>(M_E)),
            static_cast<float>(std::log(static_cast<double>(static_cast<float>(M_E)))));
  EXPECT_EQ(Float32Log10(1000.0f), 3.0f);
  EXPECT_EQ(Float32Pow(2.0f, 10.0f), 1024.0f);
  EXPECT_EQ(Float32Fmod(7.5f, 2.0f), 1.5f);
  EXPECT_EQ(Float32Ldexp(3.0f, 4), 48.0f);
  EXPECT_EQ(Float32Sinh(0.0f), 0.0f);
  EXPECT_EQ(Float32Cosh(0.0f), 1.0f);
  EXPECT_EQ(Float32Tanh(100.0f), 1.0f);
  EXPECT_TRUE(std::isnan(SqrtF(-1.0f)));

  std::int32_t exponent = 0;
  // 48 is 0.75 * 2^6, with the fraction kept in [0.5, 1).
  EXPECT_EQ(Float32Frexp(48.0f, &exponent), 0.75f);
  EXPECT_EQ(exponent, 6);

  // The integer part goes out as a full double: all eight bytes written.
  unsigned char storage[12];
  // The filler shows how far the write reaches: bytes 2 to 9 must change, while their neighbours 1
  // and 10 must keep 0xCC.
  std::memset(storage, 0xCC, sizeof(storage));
  double integerPart = 0;
  EXPECT_EQ(Float32Modf(-3.25f, reinterpret_cast<double*>(storage + 2)), -0.25f);
  std::memcpy(&integerPart, storage + 2, 8);
  EXPECT_EQ(integerPart, -3.0);
  EXPECT_EQ(storage[1], 0xCC);
  EXPECT_EQ(storage[10], 0xCC);
}

}  // namespace

namespace {

TEST(ScalarMax, MaxByFloatPrefersTheSecondOnATie) {
  const float a = 2.0f, b = 2.0f, c = 3.0f, nz = -0.0f, pz = 0.0f;
  // Addresses are compared because equal values could not show which argument came back.
  EXPECT_EQ(&b, &MaxByFloat(a, b));
  EXPECT_EQ(&c, &MaxByFloat(a, c));
  EXPECT_EQ(&c, &MaxByFloat(c, a));
  EXPECT_EQ(&pz, &MaxByFloat(nz, pz));  // -0 and +0 compare equal
  EXPECT_EQ(3.0f, CeilF(2.25f));
  EXPECT_EQ(-2.0f, CeilF(-2.75f));
}

}  // namespace
