// Matrix inverses. None tests for a singular input: the general inverses hand
// back the determinant (splatted into det) so that the caller can judge the
// result; a zero determinant gives infinities and NaNs. Each routine reads its
// whole input before writing, so out may be the input.
#pragma once

#include "Source/Math/MathTypes.h"

// out = in^-1 by cofactors; det = determinant of in in all four lanes.
Mtx44* Mtx44Inverse(Mtx44* out, Vec4* det, const Mtx44* in);
// out = inverse of in, assuming in's 3x3 block is orthonormal (rotation and
// translation only); nothing checks it.
Mtx34* InvertRigidTransform34(Mtx34* out, const Mtx34* in);
