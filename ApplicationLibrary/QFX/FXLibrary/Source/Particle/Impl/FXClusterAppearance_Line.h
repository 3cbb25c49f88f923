// A cluster drawn as one streak per particle: a line segment from the particle back
// along its line vector (its world-space velocity as of the previous draw, which the
// draw side writes back after every draw), each end with its own colour. Two 16-byte
// vertices per particle, drawn as a line list. Block type code 82, a fixed part of 232
// bytes (the common 44 bytes of every cluster appearance first).
#pragma once

#include "ApplicationLibrary/QFX/FXLibrary/Source/Particle/FXClusterAppearance.h"

namespace TLKR {
class TLAllocator;
}

namespace QFX {

// Byte offsets of the block's fixed part.
struct FXClusterLineBlock {
  static constexpr tl_uint32 kLifeSpanSec = 24;
  static constexpr tl_uint32 kLifeSpanRateMin = 28;
  static constexpr tl_uint32 kLifeSpanRateRange = 32;
  static constexpr tl_uint32 kFollow = 36;
  static constexpr tl_uint32 kListFloat = 40;
  static constexpr tl_uint32 kBlendMode = 44;
  static constexpr tl_uint32 kInitialScale = 48;
  static constexpr tl_uint32 kCurrentScale = 56;
  static constexpr tl_uint32 kInitialColour = 64;       // red, green, blue, alpha
  static constexpr tl_uint32 kInitialFrontColour = 96;  // red, green, blue, alpha
  static constexpr tl_uint32 kInitialBackColour = 128;  // red, green, blue, alpha
  static constexpr tl_uint32 kCurrentColour = 160;      // red, green, blue, alpha
  static constexpr tl_uint32 kScaleMultiplier = 192;
  static constexpr tl_uint32 kColourMultiplier = 200;  // red, green, blue, alpha
  static constexpr tl_uint32 kBytes = 232;
};

class FXClusterAppearance_Line : public FXClusterAppearance {
 public:
  static constexpr tl_int32 kTypeCode = 82;
  static constexpr tl_int32 kMinimumEntries = 11;

  // Null for a missing or short list, a value without a block form or a failed
  // allocation. Without initial values the initial scale and colour are absent slots.
  static FXClusterPart* CreateParameterBlock(FXParamSet* list, const FXClusterInitialParams* initial,
                                             TLKR::TLAllocator* heap);
  // The object-creator registry's form: work is the emitter's FXClusterInitialParams.
  static FXClusterPart* CreateObjectBlock(FXParamSet* list, void* work, TLKR::TLAllocator* heap);

  // The allocator argument is not kept (Init's is).
  FXClusterAppearance_Line(const void* block, TLKR::TLAllocator*) : FXClusterAppearance(block) {}
  ~FXClusterAppearance_Line() override;
  // The line vectors (and the appearance seeds when a slot is ranged) in one zeroed
  // allocation for the cluster's capacity; false when it fails.
  bool Init(const FXCluster& cluster, TLKR::TLAllocator* allocator);
  void CopyParticle(tl_uint32 destination, tl_uint32 source) override;
  // Zeroes and seeds the new particles; the box is the cluster's bounds grown by the
  // longest streak.
  void Update(FXBounds* box, const FXCluster& cluster, const FXExternalValues* context, tl_uint32 newCount) override;
  // Two vertices per live particle (32 bytes each particle).
  void BuildVertices(void* out, const FXCluster& cluster, const FXExternalValues* context) const;
  // The draw side's step after a draw: each live particle's velocity, turned by the
  // rotation part of the cluster's matrix, becomes its line vector.
  void StoreLineVectors(const FXCluster& cluster);

  tl_uint32 DrawnCount(const FXCluster& cluster) const;
  const tl_float32* GetLineVector(int axis) const { return lv_[axis]; }
  const tl_uint32* GetAppearSeeds() const { return appearSeed_; }
  tl_size GetArraysBytes() const { return arraysBytes_; }

 protected:
  // Init's work for a block whose slots from 48 span slotCount slots.
  bool InitArrays(const FXCluster& cluster, TLKR::TLAllocator* allocator, tl_uint32 slotCount);
  void StartParticles(const FXCluster& cluster, tl_uint32 newCount);

  TLKR::TLAllocator* allocator_ = nullptr;
  void* arrays_ = nullptr;
  tl_size arraysBytes_ = 0;
  tl_float32* lv_[3] = {nullptr, nullptr, nullptr};
  tl_uint32* appearSeed_ = nullptr;
};

}  // namespace QFX
