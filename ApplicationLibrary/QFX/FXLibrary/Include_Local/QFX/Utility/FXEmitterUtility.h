// What the cluster emitters share: the emission matrices chosen by the emission type,
// the biased cone of start velocities, and the turn of a cone onto a box face or an
// emitter axis. Matrices are row vectors (a point is multiplied from the left).
#pragma once

#include "Math/MathTypes.h"

namespace QFX {

// The polar-angle terms of a cone: theta = u^exponent x scale + offset for a uniform u
// stays within 0 to the half-angle (radians).
struct FXConeTerms {
  tl_float32 halfAngle;
  tl_float32 exponent;
  tl_float32 scale;
  tl_float32 offset;
};

namespace FXEmitterUtility {

// From the half-angle in degrees and the bias (not clamped; a NaN bias counts as <= 0).
FXConeTerms ComputeConeTerms(tl_float32 halfAngleDegrees, tl_float32 bias);
// The polar angle of a draw u1, before the wrap into -pi..pi.
tl_float32 ConeTheta(const FXConeTerms& terms, tl_float32 u1);

// clusterToParticleMat = P x inverse(Q); velocityMat by the emission type 0-3 (another
// type panics with "invalid emission type.").
void ComputeEmissionMatrices(Mtx44* clusterToParticleMat, Mtx44* velocityMat, const Mtx44& clusterToWorldMat,
                             const Mtx44& particleToWorldMat, tl_int32 emissionType);

// Steps 1-4 of the cone velocity: the speed along +Z tilted by theta and turned about
// +Z by phi (both wrapped into -pi..pi), as a direction (w 0).
Vec4 TiltedConeVector(tl_float32 speed, tl_float32 u1, const FXConeTerms& terms, tl_float32 u2);
// The cone vector turned to its axis: the face's outward normal for axis code 0 (faces
// 0-5: +X, -X, +Y, -Y, +Z, -Z), +Y, -Y or +Z for 4, 5 and 6. A face outside 0-5 panics
// with "invalid face.", another axis code with "invalid emittion type.", both with the
// caller's source path.
Vec4 MapToVelocityAxis(const Vec4& tilted, tl_int32 velocityAxis, tl_int32 face, const char* source);
// The whole cone velocity about +Z of the velocity frame, into x, y, z.
void ComputeConeVelocity(tl_float32* x, tl_float32* y, tl_float32* z, tl_float32 speed, tl_float32 u1,
                         const FXConeTerms& terms, tl_float32 u2, const Mtx44& velocityMat);

// An emit type 0-6 as (emission type, velocity axis); false for another value.
bool SplitEmitType(tl_int32 emitType, tl_int32* emissionType, tl_int32* velocityAxis);

}  // namespace FXEmitterUtility

}  // namespace QFX
