/*
 * Moves the draw objects on from frame to frame and picks which of five forms a particle record
 * takes. Update first runs the base step, which counts the frame and works out the world position,
 * and then the class's own step; SetReference is layered the same way. A trailing particle also
 * carries a point that chases the parent's translation, and the forwarder passes both calls on to
 * the objects it owns. The form is fixed at construction, so a later change to a curve doesn't
 * choose it again.
 */
#include "ApplicationLibrary/QFX/FXLibrary/Source/Particle/FXAppearanceDrawObjects.h"

#include <new>

#include "ApplicationLibrary/QFX/FXLibrary/Include/QFX/Utility/FXParamClasses.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXInstance.h"
#include "ClassLibrary/Core/Kernel/Memory/TLAllocator.h"

namespace QFX {

// These checks stop the build when a class outgrows the region size. The base is aligned to 16, so
// sizes go up in steps of 16 and one added member can cost 16 bytes.
static_assert(sizeof(FXParticleDrawObject) <= kFXMostDrawObjectBytes, "a particle draw object fits a draw region");
static_assert(sizeof(FXModelDrawObject) <= kFXMostDrawObjectBytes, "a model draw object fits a draw region");
static_assert(sizeof(FXDrawObjectForwarder) <= kFXMostDrawObjectBytes, "a forwarder fits a draw region");
static_assert(sizeof(FXModelMatrixDrawObject) <= kFXMostDrawObjectBytes, "a model-matrix object fits a draw region");
static_assert(sizeof(FXRecordDrawObject) <= kFXMostDrawObjectBytes, "a record object fits a draw region");
static_assert(sizeof(FXDataDrawObject) <= kFXMostDrawObjectBytes, "a data object fits a draw region");

namespace {

// The curve's value at a time (0 without one, or for a parameter that is no float curve).
tl_float32 CurveAt(const FXParam* curve, FXInstance* instance, tl_float32 time) {
  FXParam* p = const_cast<FXParam*>(curve);
  if (!p) return 0.0f;
  switch (p->GetDataType()) {
    case kFXDataFloat:
      return static_cast<FXFloatParam*>(p)->GetValue(instance);
    case kFXDataFloatSequence:
      return static_cast<FXFloatSequenceParam*>(p)->Evaluate(instance, time);
    default:
      return 0.0f;
  }
}

}  // namespace

bool FXIsConstantlyZero(const FXParam* curve) {
  FXParam* p = const_cast<FXParam*>(curve);
  if (!p) return true;
  switch (p->GetDataType()) {
    // A null instance is passed because the question is about the curve itself, before any
    // instance evaluates it.
    case kFXDataFloat:
      return static_cast<FXFloatParam*>(p)->GetValue(nullptr) == 0.0f;
    case kFXDataFloatSequence: {
      auto* sequence = static_cast<FXFloatSequenceParam*>(p);
      // Both extremes must be 0: a sequence from -1 to 0 has maximum 0 but still varies.
      return sequence->GetMinimum(nullptr) == 0.0f && sequence->GetMaximum(nullptr) == 0.0f;
    }
    default:
      // Other parameter types can't be shown to be zero here, so they count as non-zero.
      return false;
  }
}

tl_int32 FXChooseParticleDrawForm(const FXParticleDrawRecord& r) {
  // The order of tests is the priority. A record with trail 0.5 and a target pair becomes
  // trailing, not targeted.
  if (r.trail != 0.0f || (r.trailCurve && !FXIsConstantlyZero(r.trailCurve))) return kFXDrawObjectTrailing;
  if (r.target[0] != 0) return kFXDrawObjectTargeted;
  // With an empty list and rate 0, the curve alone decides between still and curved.
  if (r.list.IsEmpty() && r.rate == 0.0f && FXIsConstantlyZero(r.curve)) return kFXDrawObjectStill;
  if (!r.list.IsEmpty() || r.rate != 0.0f) return kFXDrawObjectKeyed;
  return kFXDrawObjectCurved;
}

// ---- the base ----

FXAppearanceDrawObject::~FXAppearanceDrawObject() {}

void FXAppearanceDrawObject::Update(FXInstance* instance, const Mtx34& parentWorld) {
  ++updates_;
  // Where the instance stands: its local position under the parent's world.
  const FXPosDir& local = instance ? instance->GetLocalTransform() : FXPosDir{};
  const tl_float32 p[3] = {local.position.x, local.position.y, local.position.z};
  for (int r = 0; r < 3; ++r) {
    position_[r] = parentWorld.m[r][0] * p[0] + parentWorld.m[r][1] * p[1] + parentWorld.m[r][2] * p[2] +
                   parentWorld.m[r][3];
  }
}

void FXAppearanceDrawObject::SetReference(const Mtx34&) { ++references_; }

// ---- the particle forms ----

FXParticleDrawObject::FXParticleDrawObject(tl_int32 form, const FXParticleDrawRecord& record, const Mtx34& parentWorld)
    : FXAppearanceDrawObject(form), record_(record) {
  // Starting on the parent's translation means a first update with the same world moves the point
  // by nothing.
  for (int r = 0; r < 3; ++r) trail_[r] = parentWorld.m[r][3];
}

void FXParticleDrawObject::Update(FXInstance* instance, const Mtx34& parentWorld) {
  FXAppearanceDrawObject::Update(instance, parentWorld);
  if (kind_ != kFXDrawObjectTrailing) return;
  // The trailing form draws in a frame of its own that follows the parent's at its rate.
  const tl_float32 time = instance ? instance->GetTotalTime() : 0.0f;
  tl_float32 k = record_.trail * (record_.trailCurve ? CurveAt(record_.trailCurve, instance, time) : 1.0f);
  // Written as a negation so that a NaN factor also becomes 0 and can't spread into the trail
  // point.
  if (!(k > 0.0f)) k = 0.0f;
  if (k > 1.0f) k = 1.0f;
  // Covers the fraction k of the remaining gap. With k 0.25 and the parent at 10, a point at 0
  // goes to 2.5, then to 4.375.
  for (int r = 0; r < 3; ++r) trail_[r] += (parentWorld.m[r][3] - trail_[r]) * k;
}

void FXParticleDrawObject::SetReference(const Mtx34& reference) {
  FXAppearanceDrawObject::SetReference(reference);
  // Jumps straight to the new reference, so the point doesn't drift across from the old frame.
  for (int r = 0; r < 3; ++r) trail_[r] = reference.m[r][3];
}

// ---- the forwarder ----

FXDrawObjectForwarder::~FXDrawObjectForwarder() {
  if (model_) {
    // The object was built in heap memory, so its destructor is called by hand before the memory
    // goes back. Without a heap it is destroyed but not freed.
    model_->~FXModelDrawObject();
    if (heap_) heap_->Free(model_);
  }
  if (particle_) {
    particle_->~FXParticleDrawObject();
    if (heap_) heap_->Free(particle_);
  }
}

void FXDrawObjectForwarder::Update(FXInstance* instance, const Mtx34& parentWorld) {
  FXAppearanceDrawObject::Update(instance, parentWorld);
  if (model_) model_->Update(instance, parentWorld);
  if (particle_) particle_->Update(instance, parentWorld);
}

void FXDrawObjectForwarder::SetReference(const Mtx34& reference) {
  FXAppearanceDrawObject::SetReference(reference);
  if (model_) model_->SetReference(reference);
  if (particle_) particle_->SetReference(reference);
}

}  // namespace QFX
