// Helpers shared by the math library's sources (not for other modules): bit
// access to float lanes, rounding to single precision, the truncating
// float-to-integer conversion and the shared angle reduction and sine/cosine
// series. Everything here is constexpr so that constant matrices can be built
// at compile time with the same arithmetic as at run time.
#pragma once

#include "Math/MathTypes.h"

#include <bit>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace MathDetail {

constexpr tl_uint32 Bits(tl_float32 f) { return std::bit_cast<tl_uint32>(f); }

constexpr tl_float32 FromBits(tl_uint32 u) { return std::bit_cast<tl_float32>(u); }

// Rounds a value formed in double precision to single precision.
constexpr tl_float32 Single(tl_float64 d) { return static_cast<tl_float32>(d); }

constexpr tl_float64 D(tl_float32 f) { return static_cast<tl_float64>(f); }

// Truncation toward zero to a 32-bit integer; NaN and values outside the range
// give 0x80000000, as the processor's conversion does.
constexpr tl_int32 TruncateToInt32(tl_float64 d) { return TLTruncateToInt32(d); }

constexpr tl_float32 FlipSign(tl_float32 f) { return FromBits(Bits(f) ^ 0x80000000u); }

// The magnitude of mag with the sign bit of sign.
constexpr tl_float32 WithSignOf(tl_float32 mag, tl_float32 sign) {
  return FromBits((Bits(mag) & 0x7FFFFFFFu) | (Bits(sign) & 0x80000000u));
}

constexpr bool IsNaN(tl_float32 f) { return (Bits(f) & 0x7FFFFFFFu) > 0x7F800000u; }

// Single-precision (-1)^k / (2k+1)! and (-1)^k / (2k)!, k = 0..11, as the
// engine has always held them (the 1/12! entry is one unit above the nearest
// float).
constexpr Vec4 kSinCoefficients[3] = {
    {1.0f, FromBits(0xBE2AAAABu), FromBits(0x3C088889u), FromBits(0xB9500D01u)},
    {FromBits(0x3638EF1Du), FromBits(0xB2D7322Bu), FromBits(0x2F309231u), FromBits(0xAB573F9Fu)},
    {FromBits(0x274A963Cu), FromBits(0xA317A4DAu), FromBits(0x1EB8DC78u), FromBits(0x9A3B0DA1u)},
};

constexpr Vec4 kCosCoefficients[3] = {
    {1.0f, -0.5f, FromBits(0x3D2AAAABu), FromBits(0xBAB60B61u)},
    {FromBits(0x37D00D01u), FromBits(0xB493F27Eu), FromBits(0x310F76C8u), FromBits(0xAD49CBA5u)},
    {FromBits(0x29573F9Fu), FromBits(0xA53413C3u), FromBits(0x20F2A15Du), FromBits(0x9C8671CBu)},
};

constexpr tl_float32 kPi = std::bit_cast<tl_float32>(0x40490FDBu);
// Single-precision 2 pi widened exactly to double.
constexpr tl_float64 kTwoPi = 6.2831854820251465;

// Reduces x into -pi..pi: x minus the whole turns of (x +- pi) / 2pi.
constexpr tl_float32 WrapAnglePi(tl_float32 x) {
  const tl_float32 s = WithSignOf(kPi, x);
  const tl_int32 n = TruncateToInt32((D(x) + D(s)) / kTwoPi);
  return Single(D(x) - static_cast<tl_float64>(n) * kTwoPi);
}

constexpr tl_float32 Mul(tl_float32 a, tl_float32 b) { return Single(D(a) * D(b)); }

// Four consecutive series terms c[i] p[i], summed in double in this order and
// rounded once.
constexpr tl_float32 Group(const Vec4& c, tl_float32 p0, tl_float32 p1, tl_float32 p2, tl_float32 p3) {
  return Single(D(c.x) * D(p0) + D(c.y) * D(p1) + D(c.z) * D(p2) + D(c.w) * D(p3));
}

constexpr tl_float32 SumGroups(tl_float32 g1, tl_float32 g2, tl_float32 g3) { return Single((D(g1) + D(g2)) + D(g3)); }

struct SinCosPair {
  tl_float32 s;
  tl_float32 c;
};

// The sine and cosine series on one reduction, with the powers formed as the
// paired routine and the rotation builders form them.
constexpr SinCosPair SeriesSinCos(tl_float32 x) {
  const tl_float32 r = WrapAnglePi(x);
  const tl_float32 r2 = Mul(r, r);
  const tl_float32 r3 = Mul(r2, r);
  const tl_float32 r4 = Mul(r2, r2);
  const tl_float32 r6 = Mul(r3, r3);
  const tl_float32 r8 = Mul(r6, r2);
  const tl_float32 r5 = Mul(r4, r);
  const tl_float32 r7 = Mul(r6, r);
  const tl_float32 r9 = Mul(r8, r);
  const tl_float32 r10 = Mul(r8, r2);
  const tl_float32 r11 = Mul(r8, r3);
  const tl_float32 r12 = Mul(r8, r4);
  const tl_float32 r13 = Mul(r8, r5);
  const tl_float32 r14 = Mul(r8, r6);
  const tl_float32 r15 = Mul(r8, r7);
  const tl_float32 r16 = Mul(r8, r8);
  const tl_float32 r17 = Mul(r8, r9);
  const tl_float32 r18 = Mul(r8, r10);
  const tl_float32 r19 = Mul(r8, r11);
  const tl_float32 r20 = Mul(r8, r12);
  const tl_float32 r21 = Mul(r8, r13);
  const tl_float32 r22 = Mul(r8, r14);
  const tl_float32 r23 = Mul(r8, r15);
  const Vec4* sinCoef = kSinCoefficients;
  const Vec4* cosCoef = kCosCoefficients;
#if defined(__SSE2__)
  if (!std::is_constant_evaluated()) {
    // The sine's terms in lane 0 and the cosine's in lane 1: each lane takes the very
    // operations of the scalar form below (Group and SumGroups), so the pair is the same
    // to the bit.
    const auto pair = [](tl_float32 sine, tl_float32 cosine) { return _mm_set_pd(D(cosine), D(sine)); };
    const auto group = [&pair](const Vec4& sc, const Vec4& cc, tl_float32 s0, tl_float32 c0, tl_float32 s1,
                               tl_float32 c1, tl_float32 s2, tl_float32 c2, tl_float32 s3, tl_float32 c3) {
      __m128d acc = _mm_mul_pd(pair(sc.x, cc.x), pair(s0, c0));
      acc = _mm_add_pd(acc, _mm_mul_pd(pair(sc.y, cc.y), pair(s1, c1)));
      acc = _mm_add_pd(acc, _mm_mul_pd(pair(sc.z, cc.z), pair(s2, c2)));
      acc = _mm_add_pd(acc, _mm_mul_pd(pair(sc.w, cc.w), pair(s3, c3)));
      return _mm_cvtps_pd(_mm_cvtpd_ps(acc));
    };
    const __m128d g1 = group(sinCoef[0], cosCoef[0], r, 1.0f, r3, r2, r5, r4, r7, r6);
    const __m128d g2 = group(sinCoef[1], cosCoef[1], r9, r8, r11, r10, r13, r12, r15, r14);
    const __m128d g3 = group(sinCoef[2], cosCoef[2], r17, r16, r19, r18, r21, r20, r23, r22);
    const __m128 sum = _mm_cvtpd_ps(_mm_add_pd(_mm_add_pd(g1, g2), g3));
    return {_mm_cvtss_f32(sum), _mm_cvtss_f32(_mm_shuffle_ps(sum, sum, 1))};
  }
#endif
  SinCosPair out{};
  out.s = SumGroups(Group(sinCoef[0], r, r3, r5, r7), Group(sinCoef[1], r9, r11, r13, r15),
                    Group(sinCoef[2], r17, r19, r21, r23));
  out.c = SumGroups(Group(cosCoef[0], 1.0f, r2, r4, r6), Group(cosCoef[1], r8, r10, r12, r14),
                    Group(cosCoef[2], r16, r18, r20, r22));
  return out;
}

// One multiply-add a b + c, and sums and differences, each rounded once.
constexpr tl_float32 MulAdd(tl_float32 a, tl_float32 b, tl_float32 c) { return Single(D(a) * D(b) + D(c)); }

// c - a b, rounded once.
constexpr tl_float32 MulSub(tl_float32 c, tl_float32 a, tl_float32 b) { return Single(D(c) - D(a) * D(b)); }

constexpr tl_float32 Add(tl_float32 a, tl_float32 b) { return Single(D(a) + D(b)); }

constexpr tl_float32 Sub(tl_float32 a, tl_float32 b) { return Single(D(a) - D(b)); }

// The reciprocal square root of one lane, by the rule of Vec4ReciprocalSqrt.
tl_float32 RecipSqrtOf(tl_float32 v);
// sqrt(v) formed as v times its reciprocal square root (v itself where v is 0
// or +infinity).
tl_float32 SqrtByRecipSqrt(tl_float32 v);

}  // namespace MathDetail
