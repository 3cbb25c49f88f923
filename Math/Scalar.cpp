/*
 * Provides single-precision scalar functions in two families. One widens to double, calls the
 * standard library and rounds the result once; the other evaluates fixed polynomials, trading
 * accuracy for a known sequence of operations. The fast sine and cosine wrap the angle to around
 * zero before raising it to powers, and the fast arc functions share one sum.
 */
#include "Math/Scalar.h"

#include "Math/MathInternal.h"

#include <cmath>

using MathDetail::D;
using MathDetail::Mul;
using MathDetail::Single;

// A negative x gives NaN.
tl_float32 SqrtF(tl_float32 x) { return Single(std::sqrt(D(x))); }

tl_float32 Float32Floor(tl_float32 x) { return Single(std::floor(D(x))); }

tl_float32 Float32Ceil(tl_float32 x) { return Single(std::ceil(D(x))); }

tl_float32 Float32Tan(tl_float32 x) { return Single(std::tan(D(x))); }

tl_float32 Float32Atan(tl_float32 x) { return Single(std::atan(D(x))); }

tl_float32 Float32Atan2(tl_float32 y, tl_float32 x) { return Single(std::atan2(D(y), D(x))); }

tl_float32 Float32Sinh(tl_float32 x) { return Single(std::sinh(D(x))); }

tl_float32 Float32Cosh(tl_float32 x) { return Single(std::cosh(D(x))); }

tl_float32 Float32Tanh(tl_float32 x) { return Single(std::tanh(D(x))); }

tl_float32 Float32Exp(tl_float32 x) { return Single(std::exp(D(x))); }

tl_float32 Float32Log(tl_float32 x) { return Single(std::log(D(x))); }

tl_float32 Float32Log10(tl_float32 x) { return Single(std::log10(D(x))); }

tl_float32 Float32Pow(tl_float32 x, tl_float32 y) { return Single(std::pow(D(x), D(y))); }

tl_float32 Float32Fmod(tl_float32 x, tl_float32 y) { return Single(std::fmod(D(x), D(y))); }

tl_float32 Float32Ldexp(tl_float32 x, tl_int32 n) { return Single(std::ldexp(D(x), n)); }

// Splits x into m 2^e with |m| in [0.5, 1): 8 gives 0.5 and exponent 4, and zero gives 0 and 0.
tl_float32 Float32Frexp(tl_float32 x, tl_int32* exponent) {
  int e = 0;
  const tl_float64 m = std::frexp(D(x), &e);
  *exponent = e;
  return Single(m);
}

// Both parts keep the sign of x: -2.75 returns -0.75 and stores -2.
tl_float32 Float32Modf(tl_float32 x, tl_float64* integerPart) { return Single(std::modf(D(x), integerPart)); }

// Multiplies by a reciprocal already rounded to single, so the last bit can differ from a true
// quotient. A tiny divisor overflows that reciprocal: 1e-39 / 1e-39 gives infinity, not 1.
tl_float32 Float32Div(tl_float32 a, tl_float32 b) {
  const tl_float32 r = Single(1.0 / D(b));
  return Single(D(a) * D(r));
}

tl_float32 DegToRad(tl_float32 degrees) {
  // Single-precision pi / 180.
  constexpr tl_float32 kDegree = std::bit_cast<tl_float32>(0x3C8EFA35u);
  return Single(D(degrees) * D(kDegree));
}

tl_float32 TLWrapAnglePi(tl_float32 x) { return MathDetail::WrapAnglePi(x); }

// Sums odd powers up to r^23. Each power is rounded to single as it is formed, so regrouping the
// products, say r9 as r6 r3, can change the last bits.
tl_float32 FastSin(tl_float32 x) {
  const Vec4* c = MathDetail::kSinCoefficients;
  const tl_float32 r = MathDetail::WrapAnglePi(x);
  const tl_float32 r2 = Mul(r, r);
  const tl_float32 r3 = Mul(r2, r);
  const tl_float32 r4 = Mul(r2, r2);
  const tl_float32 r5 = Mul(r4, r);
  const tl_float32 r6 = Mul(r3, r3);
  const tl_float32 r7 = Mul(r6, r);
  const tl_float32 r8 = Mul(r7, r);
  const tl_float32 r9 = Mul(r8, r);
  const tl_float32 r11 = Mul(r8, r3);
  const tl_float32 r13 = Mul(r8, r5);
  const tl_float32 r15 = Mul(r8, r7);
  const tl_float32 r17 = Mul(r9, r8);
  const tl_float32 r19 = Mul(r11, r8);
  const tl_float32 r21 = Mul(r13, r8);
  const tl_float32 r23 = Mul(r15, r8);
  return MathDetail::SumGroups(MathDetail::Group(c[0], r, r3, r5, r7), MathDetail::Group(c[1], r9, r11, r13, r15),
                               MathDetail::Group(c[2], r17, r19, r21, r23));
}

// Sums even powers up to r^22, with 1 as the first. Here r8 is r6 r2, while FastSin forms it as r7
// r, so the shared powers need not match bit for bit.
tl_float32 FastCos(tl_float32 x) {
  const Vec4* c = MathDetail::kCosCoefficients;
  const tl_float32 r = MathDetail::WrapAnglePi(x);
  const tl_float32 r2 = Mul(r, r);
  const tl_float32 r3 = Mul(r2, r);
  const tl_float32 r4 = Mul(r2, r2);
  const tl_float32 r6 = Mul(r3, r3);
  const tl_float32 r8 = Mul(r6, r2);
  const tl_float32 r10 = Mul(r8, r2);
  const tl_float32 r12 = Mul(r8, r4);
  const tl_float32 r14 = Mul(r8, r6);
  const tl_float32 r16 = Mul(r8, r8);
  const tl_float32 r18 = Mul(r10, r8);
  const tl_float32 r20 = Mul(r12, r8);
  const tl_float32 r22 = Mul(r14, r8);
  return MathDetail::SumGroups(MathDetail::Group(c[0], 1.0f, r2, r4, r6), MathDetail::Group(c[1], r8, r10, r12, r14),
                               MathDetail::Group(c[2], r16, r18, r20, r22));
}

void FastSinCos(tl_float32* sine, tl_float32* cosine, tl_float32 x) {
  const MathDetail::SinCosPair sc = MathDetail::SeriesSinCos(x);
  *sine = sc.s;
  *cosine = sc.c;
}

namespace {

// The arc sine sum S of the approximation (shared by both arc functions).
tl_float32 AsinSum(tl_float32 x) {
  // Clearing the sign bit gives |x|; the polynomials use that, and the sign of x returns through
  // the weights, making the sum odd in x.
  const tl_float32 a = MathDetail::FromBits(MathDetail::Bits(x) & 0x7FFFFFFFu);
  const tl_float32 t = Mul(x, a);
  // t is x |x|, so p is |x|^3.
  const tl_float32 p = Mul(x, t);
  const tl_float64 d = D(x) - D(t);
  // The constant is slightly above 1, so at |x| = 1 the root stays above zero and q is 0 / s = 0
  // instead of 0 / 0. An x well outside the range, such as 1.5, makes u negative and the result
  // NaN.
  const tl_float32 u = Single(1.0000001192092896 - D(a));
  const tl_float32 s = Single(std::sqrt(D(u)));
  // d is x (1 - |x|), so q is close to x sqrt(1 - |x|), the factor that follows the steep slope of
  // the arc sine near 1.
  const tl_float32 q = Single(d / D(s));
  tl_float32 g[4];
  for (int k = 0; k < 4; ++k) {
    // Each lane k is its own quadratic in |x|, evaluated by Horner's rule from the highest
    // coefficient.
    const tl_float32 h = Single(D(AsinCoefficients[0].Lane(k)) * D(a) + D(AsinCoefficients[1].Lane(k)));
    g[k] = Single(D(h) * D(a) + D(AsinCoefficients[2].Lane(k)));
  }
  const tl_float32 w0 = q;
  const tl_float32 w1 = Mul(q, p);
  const tl_float32 w2 = Mul(x, p);
  const tl_float32 w3 = x;
  // At x = 1 both q terms vanish and the result is g[2] + g[3].
  return Single(D(g[1]) * D(w0) + D(g[0]) * D(w1) + D(g[2]) * D(w2) + D(g[3]) * D(w3));
}

}  // namespace

tl_float32 FastAsin(tl_float32 x) { return AsinSum(x); }

tl_float32 FastAcos(tl_float32 x) {
  // Single-precision pi / 2 widened to double.
  return Single(1.5707963705062866 - D(AsinSum(x)));
}
