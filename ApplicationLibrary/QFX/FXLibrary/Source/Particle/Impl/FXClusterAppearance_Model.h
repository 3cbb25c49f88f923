// A cluster drawn as one model per particle. The library keeps the block (type code 108),
// the per-particle rotation channels (X, Y, Z), two further channels (the texture offset
// U and V when the model's sprite sheet has fewer than two frames), the appearance seeds
// and the orientation of new particles along their velocity (orientation type 2); the
// draw side draws the models and turns the particle bounds into model bounds.
#pragma once

#include "ApplicationLibrary/QFX/FXLibrary/Source/Particle/FXClusterAppearance.h"
#include "Math/MathTypes.h"

namespace TLKR {
class TLAllocator;
}

namespace QFX {

class FXClusterPart;
class FXParamSet;

struct FXClusterModelBlock {
  static constexpr tl_uint32 kLifeSpanSec = 24;
  static constexpr tl_uint32 kLifeSpanRateMin = 28;
  static constexpr tl_uint32 kLifeSpanRateRange = 32;
  static constexpr tl_uint32 kFollow = 36;
  static constexpr tl_uint32 kListFloat = 40;
  static constexpr tl_uint32 kModelId = 44;
  static constexpr tl_uint32 kOrientationType = 48;
  static constexpr tl_uint32 kResourceId = 52;
  static constexpr tl_uint32 kDepthSort = 56;
  static constexpr tl_uint32 kEntry33 = 60;
  static constexpr tl_uint32 kInitialScale = 64;   // X, Y, Z at 64, 72, 80
  static constexpr tl_uint32 kCurrentScale = 88;   // X, Y, Z at 88, 96, 104
  static constexpr tl_uint32 kInitialRotation = 112;  // X, Y, Z at 112, 120, 128
  static constexpr tl_uint32 kRotationSpeed = 136;    // X, Y, Z at 136, 144, 152
  static constexpr tl_uint32 kColumns = 160;
  static constexpr tl_uint32 kFrameCount = 164;
  static constexpr tl_uint32 kFrameTermB = 168;
  static constexpr tl_uint32 kFrameTermA = 176;
  static constexpr tl_uint32 kChannelInitial = 184;  // channels 4, 5 at 184, 192
  static constexpr tl_uint32 kChannelSpeed = 200;    // channels 4, 5 at 200, 208
  static constexpr tl_uint32 kInitialColour = 216;
  static constexpr tl_uint32 kCurrentColour = 248;
  static constexpr tl_uint32 kEntry29 = 280;
  static constexpr tl_uint32 kEntry30 = 284;
  static constexpr tl_uint32 kEntry31 = 288;
  static constexpr tl_uint32 kEntry36 = 292;
  static constexpr tl_uint32 kFixedScale = 296;
  static constexpr tl_uint32 kBytes = 300;
};

class FXClusterAppearance_Model : public FXClusterAppearance {
 public:
  static constexpr tl_int32 kTypeCode = 108;
  static constexpr tl_int32 kMinimumEntries = 37;
  // Rotation X, Y, Z, channel 4, channel 5.
  static constexpr int kChannelCount = 5;

  // Null for a missing or short list, an orientation type outside 0-5, a value without a
  // block form or a failed allocation.
  static FXClusterPart* CreateParameterBlock(FXParamSet* list, const FXClusterInitialParams* initial,
                                             TLKR::TLAllocator* heap);
  static FXClusterPart* CreateObjectBlock(FXParamSet* list, void* work, TLKR::TLAllocator* heap);

  explicit FXClusterAppearance_Model(const void* block) : FXClusterAppearance(block) {}
  ~FXClusterAppearance_Model() override;
  // The channels (cleared) and seeds the block needs; orientation type 2 always brings
  // the three rotation channels. False when an allocation fails.
  bool Init(const FXCluster& cluster, TLKR::TLAllocator* allocator);
  void CopyParticle(tl_uint32 destination, tl_uint32 source) override;
  void Update(FXBounds* box, const FXCluster& cluster, const FXExternalValues* context, tl_uint32 newCount) override;
  // The draw side's: the bounds of models of the sizes placed within the particle bounds.
  virtual void ComputeModelBounds(FXBounds* box, const Vec4& minimum, const Vec4& maximum, const Mtx34& particleToWorld,
                                  tl_float32 sizeX, tl_float32 sizeY, tl_float32 sizeZ) = 0;

  const tl_float32* GetChannel(int index) const { return channel_[index]; }
  const tl_uint32* GetAppearSeeds() const { return appearSeed_; }

 private:
  TLKR::TLAllocator* allocator_ = nullptr;
  tl_float32* channel_[kChannelCount] = {};
  tl_uint32* appearSeed_ = nullptr;
};

// The Euler angles (x, y, z) that turn +Z onto the direction d (normalised), removed in
// the order Y, Z, X; the up reference is (0, 0, -1) for d.y above 0.99, (0, 0, 1) below
// -0.99, else (0, 1, 0).
Vec4 FXClusterModelAnglesAlong(const Vec4& d);

}  // namespace QFX
