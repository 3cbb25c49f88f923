// A particle drawn as a model. The library keeps the block (type 61, from the current
// list of code 61 or the legacy list of code 3), two values the particle integrates over
// its life (the texture offset U and V when the model's sprite sheet has fewer than two
// frames) and, for orientation type 2, the particle's initial orientation angles; the
// draw side draws the model and gives its bounds.
#pragma once

#include "ApplicationLibrary/QFX/FXLibrary/Source/Particle/FXParticleAppearance.h"
#include "Math/MathTypes.h"

namespace TLKR {
class TLAllocator;
}

namespace QFX {

class FXClusterPart;
class FXParamSet;

struct FXParticleModelBlock {
  static constexpr tl_uint32 kHeaderFloat1 = 24;
  static constexpr tl_uint32 kHeaderFloat2 = 28;
  static constexpr tl_uint32 kModelId = 32;
  static constexpr tl_uint32 kOrientationType = 36;
  static constexpr tl_uint32 kResourceId = 40;
  static constexpr tl_uint32 kEntry33 = 44;
  static constexpr tl_uint32 kEntry26 = 48;
  static constexpr tl_uint32 kSize = 52;  // X, Y, Z at 52, 60, 68
  static constexpr tl_uint32 kEntry10 = 76;
  static constexpr tl_uint32 kEntry11 = 80;
  static constexpr tl_uint32 kEntry12 = 84;
  static constexpr tl_uint32 kEntry14 = 88;
  static constexpr tl_uint32 kEntry27 = 92;
  static constexpr tl_uint32 kSlot13 = 96;
  static constexpr tl_uint32 kColumns = 104;
  static constexpr tl_uint32 kFrameCount = 108;
  static constexpr tl_uint32 kStartFrame = 112;
  static constexpr tl_uint32 kFrame = 120;
  static constexpr tl_uint32 kInitialValue = 128;  // values 1, 2 at 128, 136
  static constexpr tl_uint32 kValueSpeed = 144;    // values 1, 2 at 144, 152
  static constexpr tl_uint32 kColour = 160;
  static constexpr tl_uint32 kEntry19 = 192;
  static constexpr tl_uint32 kEntry20 = 196;
  static constexpr tl_uint32 kEntry34 = 200;
  static constexpr tl_uint32 kFixedSize = 204;
  static constexpr tl_uint32 kBytes = 208;
};

class FXParticleAppearance_Model : public FXParticleAppearance {
 public:
  static constexpr tl_int32 kTypeCode = 61;
  static constexpr tl_int32 kLegacyTypeCode = 3;
  // The current list is read up to entry 30 without defaults, the legacy one to entry 7.
  static constexpr tl_int32 kMinimumEntries = 31;
  static constexpr tl_int32 kMinimumLegacyEntries = 8;

  // Null for a missing or short list, a value without a block form or a failed
  // allocation; both build a block of type 61.
  static FXClusterPart* CreateParameterBlock(FXParamSet* list, TLKR::TLAllocator* heap);
  static FXClusterPart* CreateLegacyParameterBlock(FXParamSet* list, TLKR::TLAllocator* heap);

  explicit FXParticleAppearance_Model(const void* block) : FXParticleAppearance(block) {}
  // The two values at time 0; with orientation type 2 the angles of the particle's world
  // matrix (removed in the order Y, X, Z). Always true.
  bool Init(const FXParticle& particle);
  void Update(FXBounds* box, const FXParticle& particle, const FXExternalValues* context) override;
  // The draw side's: the bounds of the model at the placement and size.
  virtual void ComputeModelBounds(FXBounds* box, const Mtx34& world, tl_float32 sizeX, tl_float32 sizeY,
                                  tl_float32 sizeZ) = 0;

  tl_float32 GetValue(int index) const { return value_[index]; }
  Vec4 GetAngles() const { return Vec4{angle_[0], angle_[1], angle_[2], 0.0f}; }

 private:
  tl_float32 value_[2] = {0.0f, 0.0f};
  tl_float32 angle_[3] = {0.0f, 0.0f, 0.0f};
};

}  // namespace QFX
