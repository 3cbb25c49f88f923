// Particle movements: the small object that moves one particle instance every step of
// the effect clock. The host adapter picks the class from a movement request, constructs
// it in storage it keeps for the particle (FXMovementStorage), calls Update once per step
// with the frame the instance's local transform is expressed in, TransformVelocity when
// that frame changes, and runs the destructor in place before another movement.
//
// The family: an inert movement, a curve-driven path, and the integrating movements
// FXMovementAcceleration<P> (no acceleration, gravity, or force fields and wind from the
// host's force manager) with the random turns of FXMovementWander and the partial
// following of FXMovementFollow.
#pragma once

#include "ApplicationLibrary/QFX/FXLibrary/Include/QFX/Utility/FXParam.h"
#include "Math/MathTypes.h"

namespace TLKR {
class TLAllocator;
}

namespace QFX {

class FXInstance;
struct FXMovementRequest;
struct FXCurvePathRequest;
struct FXInertRequest;

class FXMovement {
 public:
  virtual void Update(FXInstance* instance, const Mtx34& frame) = 0;
  // Nothing here.
  virtual void TransformVelocity(const Mtx44& m);
  virtual ~FXMovement();
};

class FXMovementInert : public FXMovement {
 public:
  explicit FXMovementInert(const FXInertRequest& request);
  void Update(FXInstance*, const Mtx34&) override {}

  FXParam* kind;
  Vec4 velocity;
  tl_int32 value;
  tl_float32 extra;
  tl_float32 lastTime, creationTime;
  tl_uint8 flag;
};

class FXMovementCurvePath : public FXMovement {
 public:
  FXMovementCurvePath(FXParam* positionCurve, tl_float32 startTime) : curve_(positionCurve), start_(startTime) {}
  void Update(FXInstance* instance, const Mtx34& frame) override;

 private:
  FXParam* curve_;
  tl_float32 start_;
};

// The acceleration policies.
struct FXNoAcceleration {
  FXNoAcceleration(const tl_int32*, tl_int32, FXParam*, tl_float32) {}
  // World-space acceleration and wind of a particle (zero here).
  void Acceleration(Vec4* out, FXInstance*, tl_float32) const { *out = Vec4{0.0f, 0.0f, 0.0f, 0.0f}; }
  void Wind(Vec4* out, FXInstance*) const { *out = Vec4{0.0f, 0.0f, 0.0f, 0.0f}; }
};
struct FXGravityAcceleration {
  FXGravityAcceleration(const tl_int32*, tl_int32, FXParam* g, tl_float32 w) : gravity(g), wind(w) {}
  void Acceleration(Vec4* out, FXInstance* instance, tl_float32 age) const;
  void Wind(Vec4* out, FXInstance*) const { *out = Vec4{0.0f, 0.0f, 0.0f, 0.0f}; }
  FXParam* gravity;
  tl_float32 wind;  // kept, never used
};
struct FXForceFieldAcceleration {
  FXForceFieldAcceleration(const tl_int32* ids, tl_int32 count, FXParam* g, tl_float32 w);
  ~FXForceFieldAcceleration();
  FXForceFieldAcceleration(const FXForceFieldAcceleration&) = delete;
  FXForceFieldAcceleration& operator=(const FXForceFieldAcceleration&) = delete;
  // The force manager's acceleration for the ids at the world position plus gravity; a
  // step without a force manager panics.
  void Acceleration(Vec4* out, FXInstance* instance, tl_float32 age) const;
  void Wind(Vec4* out, FXInstance* instance) const;
  tl_int32* forceIds = nullptr;  // owned
  tl_int32 forceIdCount = 0;
  FXParam* gravity;
  tl_float32 wind;
};

// The library-wide gravity direction of the particle movements, (0, -1, 0, 0) at start.
extern Vec4 QfxParticleGravityDirection;

template <class P>
class FXMovementAcceleration : public FXMovement {
 public:
  FXMovementAcceleration(const Vec4& velocity, FXParam* speedCurve, FXParam* speedScaleCurve, FXParam* gravityCurve,
                         tl_float32 creationTime, tl_float32 windFactor, const tl_int32* forceIds,
                         tl_int32 forceIdCount, bool orient, FXInstance* instance);
  void Update(FXInstance* instance, const Mtx34& frame) override;
  void TransformVelocity(const Mtx44& m) override;

  const Vec4& GetVelocity() const { return velocity_; }

 protected:
  tl_float32 speedScale_;
  FXParam* speedCurve_;
  tl_float32 lastTime_;
  tl_float32 creationTime_;
  P policy_;
  tl_uint8 orient_;
  Vec4 velocity_;
};

class FXMovementWander : public FXMovementAcceleration<FXForceFieldAcceleration> {
 public:
  FXMovementWander(const Vec4& velocity, FXParam* speedCurve, FXParam* speedScaleCurve, FXParam* gravityCurve,
                   tl_float32 creationTime, tl_float32 windFactor, bool orient, FXInstance* instance,
                   FXParam* turnCurve, tl_uint32 turnInterval);
  void Update(FXInstance* instance, const Mtx34& frame) override;

 protected:
  FXParam* turnCurve_;
  tl_uint32 turnInterval_;
  tl_uint32 steps_ = 0;
};

class FXMovementFollow : public FXMovementWander {
 public:
  FXMovementFollow(const Vec4& velocity, FXParam* speedCurve, FXParam* speedScaleCurve, FXParam* gravityCurve,
                   tl_float32 creationTime, tl_float32 windFactor, bool orient, FXInstance* instance,
                   FXParam* turnCurve, tl_uint32 turnInterval, const Mtx34& parentMatrix, tl_float32 followRatio,
                   FXParam* followCurve);
  void Update(FXInstance* instance, const Mtx34& frame) override;

 private:
  tl_float32 ratio_;
  FXParam* ratioCurve_;
  Mtx34 parent_;
};

struct FXRotationRequest;

// Spins the instance at angular rates: constant rates when all three curves are
// constant for the instance, otherwise the curves (each with its scale) at the age.
class FXMovementRotation : public FXMovement {
 public:
  FXMovementRotation(FXInstance* instance, const FXRotationRequest& request);
  void Update(FXInstance* instance, const Mtx34& frame) override;
  bool IsConstantForm() const { return curves_[0] == nullptr && curves_[1] == nullptr && curves_[2] == nullptr; }

 private:
  tl_float32 lastTime_;
  tl_float32 creationTime_;
  FXParam* curves_[3];       // A, B, C; all null in the constant form
  tl_float32 values_[3];     // the rates A, B, C, or the scales A, B, C
};

// Keeps the instance at a pose relative to two reference matrices the host owns.
class alignas(16) FXMovementAttach : public FXMovement {
 public:
  FXMovementAttach(const Mtx44* referenceA, const Mtx44* referenceB, bool fullTransform, bool useA,
                   const Mtx44& relative);
  void Update(FXInstance* instance, const Mtx34& frame) override;

 private:
  const Mtx44* a_;
  const Mtx44* b_;
  tl_uint8 full_;
  tl_uint8 useA_;
  Mtx44 relative_;
};

// Two movements one after the other; both owned (destroyed and freed to the heap they were
// made on, or to the heap that holds them when none is named).
class FXMovementComposite : public FXMovement {
 public:
  FXMovementComposite(FXMovement* first, FXMovement* second, TLKR::TLAllocator* heap = nullptr)
      : first_(first), second_(second), heap_(heap) {}
  ~FXMovementComposite() override;
  void Update(FXInstance* instance, const Mtx34& frame) override;
  void TransformVelocity(const Mtx44& m) override;

 private:
  FXMovement* first_;
  FXMovement* second_;
  TLKR::TLAllocator* heap_;
};

// One size and alignment for the per-particle movement storage: the largest class.
constexpr tl_size kFXMovementStorageAlign = 16;
constexpr tl_size kFXMovementStorageSize = 192;
struct alignas(kFXMovementStorageAlign) FXMovementStorage {
  unsigned char bytes[kFXMovementStorageSize];
};

// The class a request asks for, constructed in the storage (the earlier movement must be
// gone). Follow when a ratio or a ratio curve is given, wander with a turn curve; without
// forces and wind no acceleration or gravity; force fields otherwise.
FXMovement* FXConstructMovement(FXMovementStorage* storage, const FXMovementRequest& request, FXInstance* instance);
FXMovement* FXConstructCurvePathMovement(FXMovementStorage* storage, const FXCurvePathRequest& request);
FXMovement* FXConstructInertMovement(FXMovementStorage* storage, const FXInertRequest& request);
FXMovement* FXConstructRotationMovement(FXMovementStorage* storage, const FXRotationRequest& request,
                                        FXInstance* instance);
// The composite of action 113: the requested movement, then the rotation, both made on
// the heap; null (nothing left) when either cannot be made.
FXMovement* FXConstructCompositeMovement(FXMovementStorage* storage, const FXMovementRequest& movement,
                                         const FXRotationRequest& rotation, FXInstance* instance,
                                         TLKR::TLAllocator* heap);

// A curve for an instance at a time (floats, integers, ticks and their sequences; 0 for
// none or another kind); whether it is constant zero.
tl_float32 QfxEvaluateCurve(FXParam* curve, FXInstance* instance, tl_float32 time);
bool QfxIsConstantZero(FXParam* curve, FXInstance* instance);
// The rotation whose +Z axis is the unit direction d.
Quat* FXLookRotationFromDirection(Quat* out, const Vec4& d);

}  // namespace QFX
