/*
 * Turns emitter settings into start velocities inside a cone. ComputeConeTerms prepares the cone
 * once, TiltedConeVector draws a direction from two random numbers, and the result is brought into
 * particle space by a matrix from ComputeEmissionMatrices or turned onto an axis by
 * MapToVelocityAxis. SplitEmitType supplies the emission type and axis codes those two accept.
 */
#include "ApplicationLibrary/QFX/FXLibrary/Include_Local/QFX/Utility/FXEmitterUtility.h"

#include "ClassLibrary/Core/System/TLPanic.h"
#include "Math/Matrix.h"
#include "Math/MatrixInverse.h"
#include "Math/Scalar.h"

namespace QFX {

namespace {

constexpr char kEmitterUtilitySource[] = "Include_Local/QFX/Utility/FXEmitterUtility";
constexpr tl_float32 kEmitPi = 3.1415927f;
constexpr tl_float32 kEmitTwoPi = 6.2831855f;

tl_float32 EmitF(tl_float64 v) { return static_cast<tl_float32>(v); }

// One subtraction is enough for angles below 3 pi; an angle of exactly pi becomes about -pi.
tl_float32 EmitWrapOnce(tl_float32 angle) { return angle >= kEmitPi ? EmitF(static_cast<tl_float64>(angle) - kEmitTwoPi) : angle; }

}  // namespace

namespace FXEmitterUtility {

// Prepares theta = offset + scale x u^exponent. A positive bias gathers directions near the axis,
// a negative one near the rim. With 90 degrees, bias 0.5 and u = 0.25, theta is 1.5708 - 1.5708 x
// 0.5 = 0.7854.
FXConeTerms ComputeConeTerms(tl_float32 halfAngleDegrees, tl_float32 bias) {
  FXConeTerms t;
  t.halfAngle = EmitF(static_cast<tl_float64>(EmitF(static_cast<tl_float64>(halfAngleDegrees) / 90.0)) * 1.5707964);
  if (bias > 0.0f) {
    t.exponent = EmitF(1.0 - static_cast<tl_float64>(bias));
    t.scale = -t.halfAngle;
    t.offset = t.halfAngle;
  } else {
    t.exponent = EmitF(1.0 + static_cast<tl_float64>(bias));
    t.scale = t.halfAngle;
    t.offset = 0.0f;
  }
  return t;
}

tl_float32 ConeTheta(const FXConeTerms& terms, tl_float32 u1) {
  return EmitF(static_cast<tl_float64>(Float32Pow(u1, terms.exponent)) * terms.scale + terms.offset);
}

void ComputeEmissionMatrices(Mtx44* clusterToParticleMat, Mtx44* velocityMat, const Mtx44& clusterToWorldMat,
                             const Mtx44& particleToWorldMat, tl_int32 emissionType) {
  if (emissionType < 0 || emissionType > 3) TLPanic(kEmitterUtilitySource, 153, "invalid emission type.");
  Mtx44 worldToParticle;
  InverseRigidMatrix44(&worldToParticle, &particleToWorldMat);
  // Vectors are rows, so the left matrix applies first: cluster to world, then world to particle.
  Mtx44Multiply(clusterToParticleMat, &clusterToWorldMat, &worldToParticle);
  Mtx44 rotationOnly = worldToParticle;
  // Row 3 holds the translation; clearing it leaves a matrix that only turns directions.
  rotationOnly.m[3][0] = rotationOnly.m[3][1] = rotationOnly.m[3][2] = 0.0f;
  rotationOnly.m[3][3] = 1.0f;
  switch (emissionType) {
    case 0:
      *velocityMat = *clusterToParticleMat;
      break;
    case 1:
      // Types 1 to 3 ignore the cluster's orientation: they send the cone axis along a fixed world
      // direction, then express it in particle space.
      Mtx44Multiply(velocityMat, &Mtx44QuarterTurnXNeg, &rotationOnly);
      break;
    case 2:
      Mtx44Multiply(velocityMat, &Mtx44QuarterTurnXPos, &rotationOnly);
      break;
    default:
      *velocityMat = rotationOnly;
      break;
  }
}

Vec4 TiltedConeVector(tl_float32 speed, tl_float32 u1, const FXConeTerms& terms, tl_float32 u2) {
  const tl_float32 theta = EmitWrapOnce(ConeTheta(terms, u1));
  // Maps u2 from 0 to 1 onto a full turn starting at -pi.
  const tl_float32 phi = EmitWrapOnce(EmitF(static_cast<tl_float64>(EmitF(static_cast<tl_float64>(u2) * kEmitTwoPi)) - kEmitPi));
  Mtx44 xRot, zRot, both;
  Mtx44RotationX(&xRot, theta);
  Mtx44RotationZ(&zRot, phi);
  // The tilt about X must come first, since turning a vector that still lies on Z about Z would
  // not move it.
  Mtx44Multiply(&both, &xRot, &zRot);
  const Vec4 along{0.0f, 0.0f, speed, 0.0f};
  Vec4 out;
  TransformVector4(&out, &along, &both);
  return out;
}

// Moves the cone's Z axis onto the chosen axis by swapping components. The face matters for axis 0
// alone: (0, 0, s) on face 3 becomes (0, -s, 0).
Vec4 MapToVelocityAxis(const Vec4& v, tl_int32 velocityAxis, tl_int32 face, const char* source) {
  const tl_float32 nz = EmitF(-static_cast<tl_float64>(v.z));
  switch (velocityAxis) {
    case 0:
      switch (face) {
        case 0:
          return Vec4{v.z, v.x, v.y, 0.0f};
        case 1:
          return Vec4{nz, v.x, v.y, 0.0f};
        case 2:
          return Vec4{v.x, v.z, v.y, 0.0f};
        case 3:
          return Vec4{v.x, nz, v.y, 0.0f};
        case 4:
          return Vec4{v.x, v.y, v.z, 0.0f};
        case 5:
          return Vec4{v.x, v.y, nz, 0.0f};
        default:
          TLPanic(source, 214, "invalid face.");
      }
    case 4:
      return Vec4{v.x, v.z, v.y, 0.0f};
    case 5:
      return Vec4{v.x, nz, v.y, 0.0f};
    case 6:
      return Vec4{v.x, v.y, v.z, 0.0f};
    default:
      TLPanic(source, 231, "invalid emittion type.");
  }
}

void ComputeConeVelocity(tl_float32* x, tl_float32* y, tl_float32* z, tl_float32 speed, tl_float32 u1,
                         const FXConeTerms& terms, tl_float32 u2, const Mtx44& velocityMat) {
  const Vec4 tilted = TiltedConeVector(speed, u1, terms, u2);
  Vec4 out;
  TransformVector4(&out, &tilted, &velocityMat);
  *x = out.x;
  *y = out.y;
  *z = out.z;
}

// Emit type 5 yields emission type 0 and axis 5. An unknown type returns false and leaves both
// outputs unwritten.
bool SplitEmitType(tl_int32 emitType, tl_int32* emissionType, tl_int32* velocityAxis) {
  static const tl_int32 kSplit[7][2] = {{0, 0}, {1, 6}, {2, 6}, {3, 6}, {0, 4}, {0, 5}, {0, 6}};
  if (emitType < 0 || emitType > 6) return false;
  *emissionType = kSplit[emitType][0];
  *velocityAxis = kSplit[emitType][1];
  return true;
}

}  // namespace FXEmitterUtility

}  // namespace QFX
