// Basis builders: Gram-Schmidt orthonormalisation of three or four rows, and
// vectors perpendicular to a given direction.
#pragma once

#include "Math/MathTypes.h"

// Classical Gram-Schmidt; out may be the same storage as in.
void Orthonormalize3x3(float* out, const float* in);      // three rows of three packed floats
void Orthonormalize3Vec4(Vec4* out, const Vec4* in);      // three rows, x y z; w written as 0
void Orthonormalize3Stride32(Vec4* out, const Vec4* in);  // rows 32 bytes apart; the gaps are untouched
void Orthonormalize4Vec4(Vec4* out, const Vec4* in);      // four rows over all four lanes

// p and q perpendicular to v (three floats each, not normalised).
void Vec3PerpendicularPair(float* p, float* q, const float* v);
void Vec4PerpendicularPair(Vec4* p, Vec4* q, const Vec4* v);
// p normalised over x, y, z; for a unit v, (v, p, q) is an orthonormal frame.
void Vec4PerpendicularPairUnit(Vec4* p, Vec4* q, const Vec4* v);
// Three four-dimensional vectors orthogonal to v and to each other.
void Vec4OrthogonalComplement(Vec4* u1, Vec4* u2, Vec4* u3, const Vec4* v);
