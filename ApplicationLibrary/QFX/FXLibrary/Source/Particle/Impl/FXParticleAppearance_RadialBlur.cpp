/*
 * Packs a radial blur's parameter list into a type 107 block and, on each update, widens a box to
 * enclose the particle. The two halves meet in the block: what the first stores at a field offset,
 * the second evaluates through a view of it.
 */
#include "ApplicationLibrary/QFX/FXLibrary/Source/Particle/Impl/FXParticleAppearance_RadialBlur.h"

#include <cmath>

#include "ApplicationLibrary/QFX/FXLibrary/Include/QFX/Utility/FXParamBlockWriter.h"
#include "ApplicationLibrary/QFX/FXLibrary/Source/Particle/FXParticleRecords.h"

namespace QFX {

// Entries 0 to 6 are read without a further check because the count test covers them; a missing or
// shorter list gives null.
FXClusterPart* FXParticleAppearance_RadialBlur::CreateParameterBlock(FXParamSet* list, TLKR::TLAllocator* heap) {
  typedef FXRadialBlurBlock RadialBlurFields;
  if (!list || list->count < kMinimumEntries) return nullptr;
  FXParam* colour = FXBlockArgs::Entry(list, 5);
  const FXParamSlotSpec slots[] = {
      {offsetof(RadialBlurFields, width), FXBlockArgs::Entry(list, 3)},     {offsetof(RadialBlurFields, height), FXBlockArgs::Entry(list, 4)},
      {offsetof(RadialBlurFields, blur), FXBlockArgs::Entry(list, 6)},      {offsetof(RadialBlurFields, colour), colour, 0},
      {offsetof(RadialBlurFields, colour) + 8, colour, 1},     {offsetof(RadialBlurFields, colour) + 16, colour, 2},
      {offsetof(RadialBlurFields, colour) + 24, colour, 3},
  };
  // Measure gets the fixed size and the slots before Write gets the heap; a failure in either
  // returns null before a plain field is put.
  FXParamBlockWriter writer;
  if (!writer.Measure(sizeof(RadialBlurFields), slots, sizeof(slots) / sizeof(slots[0]))) return nullptr;
  if (!writer.Write(kTypeCode, heap)) return nullptr;
  writer.PutFloat(offsetof(RadialBlurFields, headerFloat1), FXBlockArgs::Float(list, 1));
  writer.PutInt(offsetof(RadialBlurFields, texture), FXBlockArgs::Int(list, 2));
  writer.PutInt(offsetof(RadialBlurFields, blendMode), FXBlockArgs::Int(list, 0));
  return writer.Finish();
}

void FXParticleAppearance_RadialBlur::Update(FXBounds* box, const FXParticle& particle,
                                             const FXExternalValues* context) {
  typedef FXRadialBlurBlock RadialBlurFields;
  const FXParamBlockView view(block_);
  auto mul = [](tl_float32 a, tl_float32 b) { return static_cast<tl_float32>(static_cast<tl_float64>(a) * b); };
  const tl_float32 w = mul(QfxEvaluateParamSlotBound(view.Slot(offsetof(RadialBlurFields, width)), context), particle.scaleX);
  const tl_float32 h = mul(QfxEvaluateParamSlotBound(view.Slot(offsetof(RadialBlurFields, height)), context), particle.scaleY);
  const tl_float32 sum = static_cast<tl_float32>(static_cast<tl_float64>(mul(w, w)) + mul(h, h));
  // Half the diagonal of the scaled rectangle, so the radius holds whichever way it is turned: 6
  // by 8 gives sqrt(36 + 64) / 2 = 5.
  const tl_float32 r = static_cast<tl_float32>(
      static_cast<tl_float64>(static_cast<tl_float32>(std::sqrt(static_cast<tl_float64>(sum)))) / 2.0);
  if (box) QfxWidenBounds(box, particle, r);
}

}  // namespace QFX
