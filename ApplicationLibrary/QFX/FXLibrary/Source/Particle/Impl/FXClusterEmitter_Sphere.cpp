/*
 * Places particles on a sphere's surface or through its volume, and starts their velocity along
 * the outward direction before turning it. Emit draws random angles, rotates the Z axis by them to
 * get a direction, and uses that direction for both position and velocity. The order and number of
 * random draws depend on the simple and volume settings, so moving a draw changes the pattern that
 * a given random state yields.
 */
#include "ApplicationLibrary/QFX/FXLibrary/Source/Particle/FXClusterEmitterShared.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Math/Matrix.h"
#include "Math/Orientation.h"
#include "Math/Quaternion.h"
#include "Math/Scalar.h"

namespace QFX {

namespace {
typedef FXClusterEmitterBlock::Sphere SphereLayout;
constexpr tl_float32 kSpherePi = 3.1415927f;
tl_float32 SphereF(tl_float64 v) { return static_cast<tl_float32>(v); }
}  // namespace

const char FXClusterEmitter_Sphere::kSourcePath[] = "Source/Particle/Impl/FXClusterEmitter_Sphere";

FXClusterPart* FXClusterEmitter_Sphere::CreateParameterBlock(FXClusterInitialParams* initial, FXParamSet* list,
                                                             TLKR::TLAllocator* heap) {
  static const FXEmitterSlotEntry slots[] = {{SphereLayout::kRadius, 1}, {SphereLayout::kHalfAngle, 2}, {SphereLayout::kBias, 3}, {SphereLayout::kSpeed, 4}};
  static const FXEmitterValueEntry values[] = {{SphereLayout::kVolume, 7, 0}, {SphereLayout::kSimple, 10, 1}};
  // The 4 and 2 give the lengths of the tables above and must follow them.
  static const FXEmitterBlockSpec spec{kTypeCode, SphereLayout::kBytes, kSourcePath, 104, slots, 4, values, 2, {5, 6, 9, 11}, 8};
  return QfxBuildEmitterBlock(spec, initial, list, heap);
}

FXClusterPart* FXClusterEmitter_Sphere::CreateInstance(const void* block, const FXCluster*, TLKR::TLAllocator* heap) {
  if (!block || !heap) return nullptr;
  return new (4, heap) FXClusterEmitter_Sphere(block);
}

// This block has no emission type to check; Emit passes a fixed 0 to Matrices.
bool FXClusterEmitter_Sphere::HasKnownType() const { return true; }

tl_uint32 FXClusterEmitter_Sphere::Emit(FXCluster& cluster, const FXExternalValues* context, tl_uint32 requested) {
  FXEmitCall call(cluster, block_, context);
  const tl_float32 radius = call.Slot(SphereLayout::kRadius);
  const tl_float32 halfAngle = call.Slot(SphereLayout::kHalfAngle);
  const FXConeTerms cone = FXEmitterUtility::ComputeConeTerms(halfAngle, call.Slot(SphereLayout::kBias));
  const bool volume = call.view.Int(SphereLayout::kVolume) != 0;
  const bool simple = call.view.Int(SphereLayout::kSimple) != 0;
  call.Matrices(0);
  for (tl_uint32 k = 0; k < requested; ++k) {
    const tl_uint32 i = cluster.liveCount + k;
    const tl_float32 p = call.random.RangeFloat(0.0f, kSpherePi);
    const tl_float32 q = call.random.RangeFloat(-kSpherePi, kSpherePi);
    const tl_float32 u = call.random.NextFloat01();
    const tl_float32 spin = call.random.RangeFloat(kSpherePi, kSpherePi);
    Mtx44 xRot, second, rot;
    Mtx44RotationX(&xRot, p);
    // A factor of 1 puts the particle on the surface and stays in force unless volume is set.
    tl_float32 f = 1.0f;
    if (simple) {
      Mtx44RotationZ(&second, q);
      // A plain draw spreads particles evenly along the radius, which makes them denser near the
      // centre than a cube root would.
      if (volume) f = call.random.NextFloat01();
    } else {
      const tl_float32 e1 = call.random.RangeFloat(-kSpherePi, kSpherePi);
      const tl_float32 e2 = call.random.RangeFloat(-kSpherePi, kSpherePi);
      Mtx44FromEuler(&second, q, e1, e2);
      // The cube root evens out the density by volume: half the radius encloses an eighth of the
      // sphere, and a draw of 0.125 gives a factor of 0.5.
      if (volume) f = Float32Pow(call.random.NextFloat01(), 0.33333334f);
    }
    // Vectors are multiplied from the left, so the X rotation tips the Z axis first and the second
    // rotation then swings the result around.
    Mtx44Multiply(&rot, &xRot, &second);
    const Vec4 vecZ{0.0f, 0.0f, 1.0f, 0.0f};
    Vec4 dir;
    TransformVector4(&dir, &vecZ, &rot);
    const tl_float32 rf = SphereF(static_cast<tl_float64>(radius) * f);
    // The w of 1 lets the matrix translation apply to the position; the velocity below carries w 0
    // so that it is only turned.
    const Vec4 local{SphereF(static_cast<tl_float64>(rf) * dir.x), SphereF(static_cast<tl_float64>(rf) * dir.y),
                     SphereF(static_cast<tl_float64>(rf) * dir.z), 1.0f};
    call.StorePosition(i, call.ToParticle(local));
    const tl_float32 speed = call.Speed(SphereLayout::kSpeed);
    Vec4 tangent;
    // The branches choose a component that can be divided by. The direction is a rotated unit
    // vector, so when z and y are both 0, x is not.
    if (dir.z != 0.0f) {
      tangent = Vec4{-dir.x, -dir.y, SphereF(1.0 / static_cast<tl_float64>(dir.z)), 0.0f};
    } else if (dir.y != 0.0f) {
      tangent = Vec4{-dir.x, SphereF(1.0 / static_cast<tl_float64>(dir.y)), -dir.z, 0.0f};
    } else {
      tangent = Vec4{SphereF(1.0 / static_cast<tl_float64>(dir.x)), -dir.y, -dir.z, 0.0f};
    }
    const tl_float32 tilt = SphereF(static_cast<tl_float64>(FXEmitterUtility::ConeTheta(cone, u)) * cone.halfAngle);
    Mtx44 zVelocityRot, yVelocityRot;
    Mtx44RotationAxis(&zVelocityRot, &tangent, tilt);
    Mtx44RotationAxis(&yVelocityRot, &dir, spin);
    const Vec4 along{SphereF(static_cast<tl_float64>(speed) * dir.x), SphereF(static_cast<tl_float64>(speed) * dir.y),
                     SphereF(static_cast<tl_float64>(speed) * dir.z), 0.0f};
    Vec4 a, b, v;
    TransformVector4(&a, &along, &zVelocityRot);
    TransformVector4(&b, &a, &yVelocityRot);
    // The cluster's velocity matrix comes last because the two turns before it are built from dir,
    // which is still in local space.
    TransformVector4(&v, &b, &call.velocity);
    call.StoreVelocity(i, v);
  }
  call.random.Release();
  return requested;
}

}  // namespace QFX
