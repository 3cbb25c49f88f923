/*
 * Builds the parameter block of a model particle and runs the state that changes over its life:
 * two values integrated from speed slots, and three angles taken from the particle's matrix. The
 * current and the legacy parameter list both end up in the same block layout under the same type
 * code, so Init and Update need not know which one was used. Init must come first, as it sets the
 * values that Update then adds to. Update also derives the model's bounds from the size slots and
 * the particle's scale.
 */
#include "ApplicationLibrary/QFX/FXLibrary/Source/Particle/Impl/FXParticleAppearance_Model.h"

#include "ApplicationLibrary/QFX/FXLibrary/Include/QFX/Utility/FXParamBlockWriter.h"
#include "ApplicationLibrary/QFX/FXLibrary/Include/QFX/Utility/FXParamClasses.h"
#include "ApplicationLibrary/QFX/FXLibrary/Source/Builder/QfxLaneOps.h"
#include "ApplicationLibrary/QFX/FXLibrary/Source/Particle/FXClusterAppearance.h"
#include "ApplicationLibrary/QFX/FXLibrary/Source/Particle/FXParticleRecords.h"
#include "ApplicationLibrary/QFX/FXLibrary/Source/Particle/Impl/FXParticleAppearance_Billboard.h"
#include "Math/Matrix.h"
#include "Math/Scalar.h"

namespace QFX {

namespace {

constexpr char kParticleModelSource[] = "Source/Particle/Impl/FXParticleAppearance_Model";
typedef FXParticleModelBlock PM;

// A size slot: the value ranged over [min(1, r), max(1, r)].
FXParamSlotSpec SizeSlot(tl_uint32 offset, FXParam* value, tl_float32 r) {
  // With r = 0.25 the range is 0.25 to 1, with r = 4 it is 1 to 4, and r = 1 closes it to the
  // single value 1.
  FXParamSlotSpec s{offset, value};
  s.ranged = true;
  s.lower = r < 1.0f ? r : 1.0f;
  s.upper = r > 1.0f ? r : 1.0f;
  return s;
}

// The first component of a vector entry (a float entry as itself), 0 otherwise.
tl_float32 FirstComponent(FXParamSet* list, tl_int32 index) {
  // The type is checked before the cast, so a null or non-vector entry falls through to the plain
  // float read.
  FXParam* p = FXBlockArgs::Entry(list, index);
  if (p && p->GetDataType() == kFXDataPos) return static_cast<FXPosParam*>(p)->GetValue(nullptr).x;
  return FXBlockArgs::Float(list, index);
}

}  // namespace

// Gives null if the list is missing or too short, or if measuring or writing the block fails.
FXClusterPart* FXParticleAppearance_Model::CreateParameterBlock(FXParamSet* list, TLKR::TLAllocator* heap) {
  if (!list || list->count < kMinimumEntries) return nullptr;
  // A non-zero entry 7 means one size for all three axes. The second and third size slots then
  // hold the empty float parameter with r = 0, and Update does not read them, because it tests the
  // same entry through kFixedSize.
  const bool fixed = FXBlockArgs::Int(list, 7) != 0;
  // Swaps a missing entry for the empty float parameter, so the two initial values that Init
  // evaluates have a real parameter behind them.
  auto orZero = [&](tl_int32 index) {
    FXParam* p = FXBlockArgs::Entry(list, index);
    return p ? p : FXGetEmptyFloatParam();
  };
  // Slots that belong together sit 8 bytes apart, the size of one slot. Init and Update step
  // through them by that distance, so the spacing here and there must match.
  const FXParamSlotSpec slots[] = {
      SizeSlot(PM::kSize, FXBlockArgs::Entry(list, 1), FXBlockArgs::Float(list, 4)),
      SizeSlot(PM::kSize + 8, fixed ? FXGetEmptyFloatParam() : FXBlockArgs::Entry(list, 2),
               fixed ? 0.0f : FXBlockArgs::Float(list, 5)),
      SizeSlot(PM::kSize + 16, fixed ? FXGetEmptyFloatParam() : FXBlockArgs::Entry(list, 3),
               fixed ? 0.0f : FXBlockArgs::Float(list, 6)),
      {PM::kSlot13, FXBlockArgs::Entry(list, 13)},
      {PM::kStartFrame, FXBlockArgs::Entry(list, 18)},
      {PM::kFrame, FXBlockArgs::Entry(list, 15)},
      {PM::kInitialValue, orZero(31)},
      {PM::kInitialValue + 8, orZero(32)},
      FXClusterRangedSlot(PM::kValueSpeed, list, 22, 24),
      FXClusterRangedSlot(PM::kValueSpeed + 8, list, 23, 25),
      {PM::kColour, FXBlockArgs::Entry(list, 9), 0},
      {PM::kColour + 8, FXBlockArgs::Entry(list, 9), 1},
      {PM::kColour + 16, FXBlockArgs::Entry(list, 9), 2},
      {PM::kColour + 24, FXBlockArgs::Entry(list, 9), 3},
  };
  FXParamBlockWriter writer;
  // Measure has to see the complete slot array before Write makes the block; the single fields are
  // put in place afterwards, at their fixed offsets.
  if (!writer.Measure(PM::kBytes, slots, sizeof(slots) / sizeof(slots[0]))) return nullptr;
  if (!writer.Write(kTypeCode, heap)) return nullptr;
  writer.PutFloat(PM::kHeaderFloat1, FXBlockArgs::Float(list, 28, 0.0f));
  writer.PutFloat(PM::kHeaderFloat2, 0.0f);
  writer.PutInt(PM::kModelId, FXBlockArgs::Int(list, 0));
  writer.PutInt(PM::kOrientationType, FXBlockArgs::Int(list, 21));
  writer.PutInt(PM::kResourceId, FXBlockArgs::Int(list, 8));
  writer.PutInt(PM::kEntry33, FXBlockArgs::Int(list, 33, 1));
  writer.PutInt(PM::kEntry26, FXBlockArgs::Int(list, 26));
  writer.PutInt(PM::kEntry10, FXBlockArgs::Int(list, 10));
  writer.PutInt(PM::kEntry11, FXBlockArgs::Int(list, 11));
  writer.PutInt(PM::kEntry12, FXBlockArgs::Int(list, 12));
  writer.PutFloat(PM::kEntry14, FXBlockArgs::Float(list, 14));
  writer.PutFloat(PM::kEntry27, FirstComponent(list, 27));
  writer.PutInt(PM::kColumns, FXBlockArgs::Int(list, 16));
  writer.PutInt(PM::kFrameCount, FXBlockArgs::Int(list, 17));
  writer.PutInt(PM::kEntry19, FXBlockArgs::Int(list, 19));
  writer.PutInt(PM::kEntry20, FXBlockArgs::Int(list, 20));
  writer.PutFloat(PM::kEntry34, FXBlockArgs::Float(list, 34, 0.0f));
  // Stored as given, not reduced to 0 or 1; readers should test it against zero, as Update does.
  writer.PutInt(PM::kFixedSize, FXBlockArgs::Int(list, 7));
  return writer.Finish(kParticleModelSource, 538);
}

// Maps the shorter list onto the current layout. The entry numbers differ between the two: colour
// is entry 5 here and 9 there, orientation 6 here and 21 there. Sizes are plain slots without a
// range.
FXClusterPart* FXParticleAppearance_Model::CreateLegacyParameterBlock(FXParamSet* list, TLKR::TLAllocator* heap) {
  if (!list || list->count < kMinimumLegacyEntries) return nullptr;
  FXParam* colour = FXBlockArgs::Entry(list, 5);
  // Every other slot stays absent (zero-filled: kind 28 is written by the writer for a
  // null value).
  const FXParamSlotSpec slots[] = {
      {PM::kSize, FXBlockArgs::Entry(list, 1)},
      {PM::kSize + 8, FXBlockArgs::Entry(list, 2)},
      {PM::kSize + 16, FXBlockArgs::Entry(list, 3)},
      {PM::kSlot13, nullptr},
      {PM::kStartFrame, nullptr},
      {PM::kFrame, nullptr},
      {PM::kInitialValue, nullptr},
      {PM::kInitialValue + 8, nullptr},
      {PM::kValueSpeed, nullptr},
      {PM::kValueSpeed + 8, nullptr},
      {PM::kColour, colour, 0},
      {PM::kColour + 8, colour, 1},
      {PM::kColour + 16, colour, 2},
      {PM::kColour + 24, colour, 3},
  };
  FXParamBlockWriter writer;
  if (!writer.Measure(PM::kBytes, slots, sizeof(slots) / sizeof(slots[0]))) return nullptr;
  if (!writer.Write(kTypeCode, heap)) return nullptr;
  writer.PutFloat(PM::kHeaderFloat1, FXBlockArgs::Float(list, 8, 0.0f));
  writer.PutFloat(PM::kHeaderFloat2, 0.0f);
  writer.PutInt(PM::kModelId, FXBlockArgs::Int(list, 0));
  writer.PutInt(PM::kOrientationType, FXBlockArgs::Int(list, 6));
  writer.PutInt(PM::kResourceId, FXBlockArgs::Int(list, 4));
  writer.PutInt(PM::kEntry33, 1);
  writer.PutInt(PM::kEntry26, FXBlockArgs::Int(list, 7, 0));
  // The legacy list has no sprite sheet entries, so the block describes a sheet of one column and
  // one frame.
  writer.PutInt(PM::kColumns, 1);
  writer.PutInt(PM::kFrameCount, 1);
  writer.PutInt(PM::kEntry19, -1);
  writer.PutInt(PM::kEntry20, -1);
  writer.PutFloat(PM::kEntry34, 0.0f);
  // Zero makes Update evaluate all three size slots, which the legacy list fills separately.
  writer.PutInt(PM::kFixedSize, 0);
  return writer.Finish(kParticleModelSource, 327);
}

// Sets the starting values at age 0 with no external values. Each slot is evaluated with its own
// copy of the seed, so the result for one does not depend on the other.
bool FXParticleAppearance_Model::Init(const FXParticle& particle) {
  const FXParamBlockView view(block_);
  for (int k = 0; k < 2; ++k) {
    tl_uint32 seed = particle.seed;
    value_[k] = QfxEvaluateParamSlot(view.Slot(PM::kInitialValue + 8 * static_cast<tl_uint32>(k)), 0.0f, nullptr,
                                     &seed);
  }
  // The angles are worked out for the particle orientation alone; any other type returns here and
  // leaves them untouched.
  if (view.Int(PM::kOrientationType) != kFXOrientParticle) return true;
  // The world matrix in row-vector form, translation left out.
  Mtx44 r = Mtx44Identity;
  // Swapping row and column transposes the rotation part. The loops stop at 3, so the last row and
  // column keep their identity values.
  for (int row = 0; row < 3; ++row) {
    for (int col = 0; col < 3; ++col) r.m[row][col] = particle.particleToWorldMat.m[col][row];
  }
  // The angles are read in the order Y, X, Z, each from the matrix left after the turn before it
  // was applied, so the steps cannot be reordered. For example, r.m[0][0] = 0 and r.m[0][2] = -1
  // give an arctangent of -pi/2, so ay is +pi/2 and the matrix is then turned by -pi/2.
  const tl_float32 ay = -Float32Atan2(r.m[0][2], r.m[0][0]);
  Mtx44 turn, r1, r2;
  Mtx44RotationY(&turn, -ay);
  Mtx44Multiply(&r1, &r, &turn);
  const tl_float32 ax = Float32Atan2(r1.m[1][2], r1.m[1][1]);
  Mtx44RotationX(&turn, -ax);
  Mtx44Multiply(&r2, &r1, &turn);
  const tl_float32 az = Float32Atan2(r2.m[0][1], r2.m[0][0]);
  angle_[0] = ax;
  angle_[1] = ay;
  angle_[2] = az;
  return true;
}

// Must run once per age step: the elapsed time is added to the values on each call, so a second
// call with the same ages would count it twice.
void FXParticleAppearance_Model::Update(FXBounds* box, const FXParticle& particle, const FXExternalValues* context) {
  const FXParamBlockView view(block_);
  const tl_float32 dt = QfxSub(particle.currentAge, particle.previousAge);
  for (int k = 0; k < 2; ++k) {
    tl_uint32 seed = particle.seed;
    const tl_float32 speed = QfxEvaluateParamSlot(view.Slot(PM::kValueSpeed + 8 * static_cast<tl_uint32>(k)),
                                                  particle.currentAge, context, &seed);
    // The speed at the current age is applied to the whole step: a value of 1 with speed 4 over
    // 0.25 becomes 2.
    value_[k] = QfxMulAdd(speed, dt, value_[k]);
  }
  // Takes no age or seed, so the bounds do not follow the particle's momentary size.
  auto bound = [&](tl_uint32 at) { return QfxEvaluateParamSlotBound(view.Slot(at), context); };
  const tl_float32 sx = QfxMul(bound(PM::kSize), particle.scaleX);
  // With a fixed size, X serves for all axes, scale included: a bound of 2 and a scaleX of 1.5
  // give 3, 3, 3 whatever scaleY and scaleZ hold.
  tl_float32 sy = sx, sz = sx;
  if (view.Int(PM::kFixedSize) == 0) {
    sy = QfxMul(bound(PM::kSize + 8), particle.scaleY);
    sz = QfxMul(bound(PM::kSize + 16), particle.scaleZ);
  }
  // A caller that needs no bounds passes null, and the values above are still advanced.
  if (box) ComputeModelBounds(box, particle.particleToWorldMat, sx, sy, sz);
}

}  // namespace QFX
