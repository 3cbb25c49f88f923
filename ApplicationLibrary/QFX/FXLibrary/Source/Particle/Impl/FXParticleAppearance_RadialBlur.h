// The library half of a radial-blur particle: its parameter block (type code 107) and
// its draw bounds; the draw side blurs its copy of the scene around the particle.
#pragma once

#include <cstddef>

#include "ApplicationLibrary/QFX/FXLibrary/Source/Particle/Impl/FXParticleAppearance_Billboard.h"

namespace QFX {

struct FXRadialBlurBlock {
  tl_uint32 header[6];
  tl_float32 headerFloat1;
  tl_float32 headerFloat2;
  tl_int32 texture;
  tl_int32 blendMode;
  FXParamSlotWords width;
  FXParamSlotWords height;
  FXParamSlotWords blur;
  FXParamSlotWords colour[4];
};
static_assert(sizeof(FXRadialBlurBlock) == 96, "the radial blur's fixed part is 96 bytes");
static_assert(offsetof(FXRadialBlurBlock, width) == 40 && offsetof(FXRadialBlurBlock, colour) + 24 == 88,
              "the slots at 40-88");

class FXParticleAppearance_RadialBlur : public FXParticleAppearance {
 public:
  static constexpr tl_int32 kTypeCode = 107;
  static constexpr tl_int32 kMinimumEntries = 7;

  static FXClusterPart* CreateParameterBlock(FXParamSet* list, TLKR::TLAllocator* heap);

  explicit FXParticleAppearance_RadialBlur(const void* block) : FXParticleAppearance(block) {}
  void Update(FXBounds* box, const FXParticle& particle, const FXExternalValues* context) override;
};

}  // namespace QFX
