// A cluster drawn as one streak quad per particle: from the particle back along its line
// vector, as wide as its width scales, turned about the line to face the camera. Four
// 16-byte vertices and six indices per particle. The line vectors, seeds and their
// allocation are the cluster line's. Block type code 66, a fixed part of 260 bytes.
#pragma once

#include "ApplicationLibrary/QFX/FXLibrary/Source/Particle/Impl/FXClusterAppearance_Line.h"
#include "Math/MathTypes.h"

namespace QFX {

// Byte offsets of the block's fixed part.
struct FXClusterQuadLineBlock {
  static constexpr tl_uint32 kLifeSpanSec = 24;
  static constexpr tl_uint32 kLifeSpanRateMin = 28;
  static constexpr tl_uint32 kLifeSpanRateRange = 32;
  static constexpr tl_uint32 kFollow = 36;
  static constexpr tl_uint32 kListFloat = 40;
  static constexpr tl_uint32 kBlendMode = 44;
  static constexpr tl_uint32 kInitialScaleX = 48;
  static constexpr tl_uint32 kInitialScaleY = 56;
  static constexpr tl_uint32 kCurrentScaleX = 64;
  static constexpr tl_uint32 kCurrentScaleY = 72;
  static constexpr tl_uint32 kInitialColour = 80;       // red, green, blue, alpha
  static constexpr tl_uint32 kInitialFrontColour = 112;  // red, green, blue, alpha
  static constexpr tl_uint32 kInitialBackColour = 144;  // red, green, blue, alpha
  static constexpr tl_uint32 kCurrentColour = 176;      // red, green, blue, alpha
  static constexpr tl_uint32 kWidthMultiplier = 208;
  static constexpr tl_uint32 kLengthMultiplier = 216;
  static constexpr tl_uint32 kColourMultiplier = 224;  // red, green, blue, alpha
  static constexpr tl_uint32 kFixedScale = 256;
  static constexpr tl_uint32 kBytes = 260;
};

class FXClusterAppearance_QuadLine : public FXClusterAppearance_Line {
 public:
  static constexpr tl_int32 kTypeCode = 66;
  static constexpr tl_int32 kMinimumEntries = 13;
  // 16-bit indices address 65536 vertices: 16384 particles.
  static constexpr tl_uint32 kMostParticles = 16384;

  static FXClusterPart* CreateParameterBlock(FXParamSet* list, const FXClusterInitialParams* initial,
                                             TLKR::TLAllocator* heap);
  static FXClusterPart* CreateObjectBlock(FXParamSet* list, void* work, TLKR::TLAllocator* heap);

  FXClusterAppearance_QuadLine(const void* block, TLKR::TLAllocator* allocator)
      : FXClusterAppearance_Line(block, allocator) {}
  bool Init(const FXCluster& cluster, TLKR::TLAllocator* allocator);
  void Update(FXBounds* box, const FXCluster& cluster, const FXExternalValues* context, tl_uint32 newCount) override;
  // Four vertices per drawn particle; the camera's position is row 3 of its matrix.
  void BuildVertices(void* out, const FXCluster& cluster, const FXExternalValues* context, const Mtx44& camera) const;
  // Six indices per drawn particle.
  void BuildIndices(tl_uint16* out, const FXCluster& cluster) const;
  tl_uint32 DrawnCount(const FXCluster& cluster) const;
};

}  // namespace QFX
