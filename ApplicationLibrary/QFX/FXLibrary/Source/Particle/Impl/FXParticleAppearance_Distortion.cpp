/*
 * Packs a distortion parameter list into a flat block, then reads that block back to advance three
 * shader values and the particle's bounds. The block creator picks the speed slots to fill by
 * distortion type, and Init and Update branch on the same stored type, so all three must agree on
 * what type 0 means. Init has to run before the first Update, because Update adds to the shader
 * values instead of recomputing them from the age.
 */
#include "ApplicationLibrary/QFX/FXLibrary/Source/Particle/Impl/FXParticleAppearance_Distortion.h"

#include <cmath>

#include "ApplicationLibrary/QFX/FXLibrary/Include/QFX/Utility/FXParamBlockWriter.h"
#include "ApplicationLibrary/QFX/FXLibrary/Include/QFX/Utility/FXParamClasses.h"
#include "ApplicationLibrary/QFX/FXLibrary/Source/Particle/FXParticleRecords.h"

namespace QFX {

namespace {

typedef FXDistortionBlock DistortionFields;

// Both helpers work in double and round back to float at once, so no extra precision carries from
// one operation into the next.
tl_float32 MulD(tl_float32 a, tl_float32 b) { return static_cast<tl_float32>(static_cast<tl_float64>(a) * b); }
tl_float32 AddD(tl_float32 a, tl_float32 b) { return static_cast<tl_float32>(static_cast<tl_float64>(a) + b); }

// The range runs between 1 and r, whichever way round they lie: r = 0.5 gives 0.5 to 1, r = 3
// gives 1 to 3.
FXParamSlotSpec Ranged(tl_uint32 offset, FXParam* value, tl_float32 r) {
  return FXParamSlotSpec{offset, value, 0, true, r < 1.0f ? r : 1.0f, r > 1.0f ? r : 1.0f};
}

}  // namespace

FXClusterPart* FXParticleAppearance_Distortion::CreateParameterBlock(FXParamSet* list, TLKR::TLAllocator* heap) {
  // The minimum of 22 entries covers index 21, the highest one read below.
  if (!list || list->count < kMinimumEntries) return nullptr;
  const tl_int32 type = FXBlockArgs::Int(list, 0);
  const bool typeZero = type == 0;
  FXParam* colour = FXBlockArgs::Entry(list, 16);
  // Type 0 fills its slots from entries 10 and 11, the other types from 12 and 13. The pair not in
  // use is passed as null but keeps its place, so the offsets are the same for every type. The
  // colour entry fills four slots, one per component, 8 bytes apart.
  const FXParamSlotSpec slots[] = {
      Ranged(offsetof(DistortionFields, sizeX), FXBlockArgs::Entry(list, 6), FXBlockArgs::Float(list, 3)),
      Ranged(offsetof(DistortionFields, sizeY), FXBlockArgs::Entry(list, 7), FXBlockArgs::Float(list, 4)),
      Ranged(offsetof(DistortionFields, sizeZ), FXBlockArgs::Entry(list, 8), FXBlockArgs::Float(list, 5)),
      {offsetof(DistortionFields, slot9), FXBlockArgs::Entry(list, 9)},
      {offsetof(DistortionFields, slot20), FXBlockArgs::Entry(list, 20)},
      {offsetof(DistortionFields, colour), colour, 0},
      {offsetof(DistortionFields, colour) + 8, colour, 1},
      {offsetof(DistortionFields, colour) + 16, colour, 2},
      {offsetof(DistortionFields, colour) + 24, colour, 3},
      {offsetof(DistortionFields, typeZeroSlotA), typeZero ? FXBlockArgs::Entry(list, 10) : nullptr},
      {offsetof(DistortionFields, speed3), typeZero ? FXBlockArgs::Entry(list, 11) : nullptr},
      {offsetof(DistortionFields, speed1), typeZero ? nullptr : FXBlockArgs::Entry(list, 12)},
      {offsetof(DistortionFields, speed2), typeZero ? nullptr : FXBlockArgs::Entry(list, 13)},
  };
  // The order matters: Measure sizes the fixed part plus the slot data, Write makes the block, and
  // the plain fields can be put in place after that.
  FXParamBlockWriter writer;
  if (!writer.Measure(sizeof(DistortionFields), slots, sizeof(slots) / sizeof(slots[0]))) return nullptr;
  if (!writer.Write(kTypeCode, heap)) return nullptr;
  writer.PutFloat(offsetof(DistortionFields, headerFloat1), FXBlockArgs::Float(list, 21));
  writer.PutInt(offsetof(DistortionFields, resource1), FXBlockArgs::Int(list, 19));
  writer.PutInt(offsetof(DistortionFields, resource2), FXBlockArgs::Int(list, 18));
  writer.PutInt(offsetof(DistortionFields, resource3), FXBlockArgs::Int(list, 14));
  writer.PutInt(offsetof(DistortionFields, distortionType), type);
  writer.PutInt(offsetof(DistortionFields, meshKind), FXBlockArgs::Int(list, 1));
  writer.PutInt(offsetof(DistortionFields, orientation), FXBlockArgs::Int(list, 2));
  writer.PutInt(offsetof(DistortionFields, blendMode), FXBlockArgs::Int(list, 17));
  writer.PutInt(offsetof(DistortionFields, extraInt), FXBlockArgs::Int(list, 15));
  return writer.Finish();
}

bool FXParticleAppearance_Distortion::Init(const FXParticle&, TLKR::TLAllocator*) {
  const FXParamBlockView view(block_);
  values_[0] = 0.0f;
  values_[1] = 0.0f;
  // For a non-zero type this stays at 1.0 for the whole life, since Update then changes just the
  // first two values.
  values_[2] = view.Int(offsetof(DistortionFields, distortionType)) != 0 ? 1.0f : 0.0f;
  return true;
}

void FXParticleAppearance_Distortion::Update(FXBounds* box, const FXParticle& particle,
                                             const FXExternalValues* context) {
  const FXParamBlockView view(block_);
  const tl_float32 t = particle.currentAge;
  const tl_float32 dt = static_cast<tl_float32>(static_cast<tl_float64>(particle.currentAge) - particle.previousAge);
  // The evaluator takes the seed by address, so each slot gets a fresh copy: the particle's seed
  // is left alone and one slot's evaluation cannot affect the next.
  auto at = [&](tl_uint32 offset) {
    tl_uint32 seed = particle.seed;
    return QfxEvaluateParamSlot(view.Slot(offset), t, context, &seed);
  };
  if (view.Int(offsetof(DistortionFields, distortionType)) == 0) {
    values_[2] = AddD(values_[2], MulD(at(offsetof(DistortionFields, speed3)), dt));
  } else {
    // One step per update, with the speed taken at the current age: a speed of 2 over 0.5 of age
    // adds 1.0.
    values_[0] = AddD(values_[0], MulD(at(offsetof(DistortionFields, speed1)), dt));
    values_[1] = AddD(values_[1], MulD(at(offsetof(DistortionFields, speed2)), dt));
  }
  // The sizes come from the slot bounds, which take neither age nor seed. The radius is half the
  // diagonal of the scaled box, enough for any rotation about its centre: sizes 2, 3 and 6 give a
  // sum of 49, a diagonal of 7 and a radius of 3.5.
  const tl_float32 w = MulD(QfxEvaluateParamSlotBound(view.Slot(offsetof(DistortionFields, sizeX)), context), particle.scaleX);
  const tl_float32 h = MulD(QfxEvaluateParamSlotBound(view.Slot(offsetof(DistortionFields, sizeY)), context), particle.scaleY);
  const tl_float32 d = MulD(QfxEvaluateParamSlotBound(view.Slot(offsetof(DistortionFields, sizeZ)), context), particle.scaleZ);
  const tl_float32 sum = AddD(AddD(MulD(w, w), MulD(h, h)), MulD(d, d));
  const tl_float32 r = static_cast<tl_float32>(static_cast<tl_float64>(static_cast<tl_float32>(std::sqrt(
                                                   static_cast<tl_float64>(sum)))) /
                                               2.0);
  // The box may be null; the shader values have still advanced by then.
  if (box) QfxWidenBounds(box, particle, r);
}

}  // namespace QFX
