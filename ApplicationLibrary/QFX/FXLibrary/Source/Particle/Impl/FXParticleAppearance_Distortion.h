// The library half of a screen-distortion particle: its parameter block (type code 43),
// three shader values integrated from speed slots over the particle's life, and its draw
// bounds. The draw side draws the mesh from its copy of the scene with these values.
#pragma once

#include <cstddef>

#include "ApplicationLibrary/QFX/FXLibrary/Source/Particle/Impl/FXParticleAppearance_Billboard.h"

namespace QFX {

struct FXDistortionBlock {
  tl_uint32 header[6];
  tl_float32 headerFloat1;
  tl_float32 headerFloat2;
  tl_int32 resource1;
  tl_int32 resource2;
  tl_int32 resource3;
  tl_int32 distortionType;  // 0 to 3
  tl_int32 meshKind;
  tl_int32 orientation;
  tl_int32 blendMode;
  FXParamSlotWords sizeX;
  FXParamSlotWords sizeY;
  FXParamSlotWords sizeZ;
  FXParamSlotWords slot9;
  FXParamSlotWords typeZeroSlotA;
  FXParamSlotWords speed3;
  FXParamSlotWords slot20;
  FXParamSlotWords speed1;
  FXParamSlotWords speed2;
  FXParamSlotWords colour[4];
  tl_int32 extraInt;
};
static_assert(sizeof(FXDistortionBlock) == 168, "the distortion's fixed part is 168 bytes");
static_assert(offsetof(FXDistortionBlock, sizeX) == 60 && offsetof(FXDistortionBlock, colour) + 24 == 156,
              "the slots at 60-156");

class FXParticleAppearance_Distortion : public FXParticleAppearance {
 public:
  static constexpr tl_int32 kTypeCode = 43;
  static constexpr tl_int32 kMinimumEntries = 22;

  // Null for a missing or short list, a distortion type outside 0-3, a value without a
  // block form or a failed allocation.
  static FXClusterPart* CreateParameterBlock(FXParamSet* list, TLKR::TLAllocator* heap);

  explicit FXParticleAppearance_Distortion(const void* block) : FXParticleAppearance(block) {}
  // Values 1 and 2 at 0; value 3 at 1.0 for types 1-3, else 0; true.
  bool Init(const FXParticle& particle, TLKR::TLAllocator* heap);
  void Update(FXBounds* box, const FXParticle& particle, const FXExternalValues* context) override;

  tl_float32 GetShaderValue(tl_int32 i) const { return values_[i < 0 ? 0 : i > 2 ? 2 : i]; }

 private:
  tl_float32 values_[3] = {0.0f, 0.0f, 0.0f};
};

}  // namespace QFX
