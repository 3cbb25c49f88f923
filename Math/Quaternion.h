// Quaternions: four-lane normalisation, conversion to and from Mtx44, products,
// spherical interpolation, Euler-angle quaternions and the Mtx34 axis rotation.
// A quaternion's rotation is the matrix Mtx44FromQuat builds from it (row
// vectors); QuatMultiply(out, q1, q2) applies q1 first, then q2.
#pragma once

#include "Math/MathTypes.h"

// Lane bits copied unchanged; returns the receiver.
Vec4* Vec4Assign(Vec4* receiver, const Vec4* v);
// Per-lane bitwise or of the 32-bit patterns.
Vec4* Vec4Or(Vec4* out, const Vec4* a, const Vec4* b);
// v scaled to unit length over all four lanes; a zero vector stays zero and one
// whose squared length overflows becomes four +infinity lanes.
Vec4* Vec4Normalize(Vec4* out, const Vec4* v);
Vec4* Vec4NormalizeSelf(Vec4* receiver);

// Unit quaternion of the rotation in rows 0-2, columns 0-2 of m (row 3 and
// column 3 are ignored).
Quat* QuatFromMtx44(Quat* out, const Mtx44* m);
// Rotation matrix of q (not corrected for length).
Mtx44* Mtx44FromQuat(Mtx44* out, const Quat* q);
Quat* QuatMultiply(Quat* out, const Quat* q1, const Quat* q2);
// QuatMultiply(out, receiver, q).
Quat* QuatMultiplyTo(const Quat* receiver, Quat* out, const Quat* q);
// (0 - x, 0 - y, 0 - z, w).
Quat* QuatConjugate(Quat* out, const Quat* q);

// Spherical interpolation along the shorter arc, linear when the operands are
// nearly parallel; t outside 0..1 extrapolates. Nothing is normalised.
Quat* QuatSlerp(Quat* out, const Quat* q0, const Quat* q1, tl_float32 t);
// The weights come from lanes z (1 - T.z for q0) and w (T.w for q1) of T.
Quat* QuatSlerpV(Quat* out, const Quat* q0, const Quat* q1, const Vec4* T);

// Lane-wise helpers of the interpolation and the Euler routines.
Vec4* Vec4ModAngles(Vec4* out, const Vec4* a);  // reduced by whole turns to about -pi..pi
// Each lane a becomes a - 2pi trunc((a + pi sign(a)) / 2pi) (TLWrapAnglePi), so
// the results lie in -pi..pi.
Vec4* WrapAngles4(Vec4* out, const Vec4* a);
Vec4* Vec4Sin(Vec4* out, const Vec4* a);
Vec4* Vec4ATan(Vec4* out, const Vec4* v);  // -pi/2..pi/2
void Vec4SinCos(Vec4* sinOut, Vec4* cosOut, const Vec4* a);

// Rotation of (pitch, yaw, roll): roll about Z first, then pitch about X, then
// yaw about Y.
Quat* QuatFromEulerVec(Quat* out, const Vec4* angles);
Quat* QuatFromEuler(Quat* out, tl_float32 pitch, tl_float32 yaw, tl_float32 roll);
Mtx44* Mtx44FromEuler(Mtx44* out, tl_float32 pitch, tl_float32 yaw, tl_float32 roll);
// Rotation by angle about the axis (normalised first; w ignored), zero translation.
Mtx34* Mtx34RotationAxis(Mtx34* out, const Vec4* axis, tl_float32 angle);
