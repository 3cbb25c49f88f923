// Single-precision scalar functions: wrappers of the runtime library's double
// functions, a few arithmetic helpers, the angle wrap into -pi..pi and the
// engine's own sine, cosine, arc sine and arc cosine (which never call the
// runtime library).
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

// Runtime wrappers: the argument widened to double, the result rounded.
tl_float32 SqrtF(tl_float32 x);
tl_float32 Float32Floor(tl_float32 x);
tl_float32 Float32Ceil(tl_float32 x);
tl_float32 Float32Tan(tl_float32 x);
tl_float32 Float32Atan(tl_float32 x);
tl_float32 Float32Atan2(tl_float32 y, tl_float32 x);
tl_float32 Float32Sinh(tl_float32 x);
tl_float32 Float32Cosh(tl_float32 x);
tl_float32 Float32Tanh(tl_float32 x);
tl_float32 Float32Exp(tl_float32 x);
tl_float32 Float32Log(tl_float32 x);
tl_float32 Float32Log10(tl_float32 x);
tl_float32 Float32Pow(tl_float32 x, tl_float32 y);
tl_float32 Float32Fmod(tl_float32 x, tl_float32 y);
tl_float32 Float32Ldexp(tl_float32 x, tl_int32 n);
tl_float32 Float32Frexp(tl_float32 x, tl_int32* exponent);
// Returns the fractional part; the integer part is stored as a double.
tl_float32 Float32Modf(tl_float32 x, tl_float64* integerPart);

// The larger of two floats; b when they are equal (or either is NaN).
inline const tl_float32& MaxByFloat(const tl_float32& a, const tl_float32& b) { return b < a ? a : b; }
// The float ceiling of x (the double ceiling, rounded); one routine with Float32Ceil.
inline tl_float32 CeilF(tl_float32 x) { return Float32Ceil(x); }

// a * (1 / b), each step rounded to single (not a correctly rounded a / b).
tl_float32 Float32Div(tl_float32 a, tl_float32 b);
tl_float32 DegToRad(tl_float32 degrees);
// x reduced into -pi..pi (pi gives -pi, -pi gives pi). |x| must stay below
// 2^31 turns.
tl_float32 TLWrapAnglePi(tl_float32 x);

// Fast trigonometry by series after the angle wrap.
tl_float32 FastSin(tl_float32 x);
tl_float32 FastCos(tl_float32 x);
// One reduction, both series; the sine is written first.
void FastSinCos(tl_float32* sine, tl_float32* cosine, tl_float32 x);
// x in -1..1; no clamping (outside it the result is NaN or infinite).
tl_float32 FastAsin(tl_float32 x);
tl_float32 FastAcos(tl_float32 x);
