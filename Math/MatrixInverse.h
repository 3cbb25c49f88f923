// Matrix inverses. None tests for a singular input: the general inverses hand
// back the determinant (splatted into det) so that the caller can judge the
// result; a zero determinant gives infinities and NaNs. Each routine reads its
// whole input before writing, so out may be the input.
#pragma once

#include "Math/MathTypes.h"

// out = in^-1 by cofactors; det = determinant of in in all four lanes.
Mtx44* Mtx44Inverse(Mtx44* out, Vec4* det, const Mtx44* in);
// out = inverse of in, assuming in's 3x3 block is orthonormal (rotation and
// translation only); nothing checks it.
Mtx34* InvertRigidTransform34(Mtx34* out, const Mtx34* in);
// out = inverse of a row-vector rigid transform: the 3x3 block transposed,
// translation row -(t times the transposed block), last column (0, 0, 0, 1).
// Exact only for orthonormal rows 0..2; nothing checks it. Every product and
// sum is rounded to a float.
Mtx44* InverseRigidMatrix44(Mtx44* out, const Mtx44* in);
