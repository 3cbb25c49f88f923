// A cluster drawn as one small textured mesh per particle (a quad, a quad with a centre
// vertex, or an octagon), facing the camera or a fixed axis by its orientation type,
// turned about three axes by per-particle rotation channels, tinted, scaled, animated
// through a sprite sheet and optionally lit. Block type code 71, a fixed part of 280
// bytes (the common 44 bytes of every cluster appearance first).
#pragma once

#include <cstddef>

#include "ApplicationLibrary/QFX/FXLibrary/Source/Particle/FXClusterAppearance.h"
#include "Math/MathTypes.h"

namespace TLKR {
class TLAllocator;
}

namespace QFX {

class FXClusterPart;
class FXParamSet;

// Byte offsets of the block's fixed part.
struct FXClusterBillboardBlock {
  static constexpr tl_uint32 kLifeSpanSec = 24;
  static constexpr tl_uint32 kLifeSpanRateMin = 28;
  static constexpr tl_uint32 kLifeSpanRateRange = 32;
  static constexpr tl_uint32 kFollow = 36;
  static constexpr tl_uint32 kListFloat = 40;
  static constexpr tl_uint32 kTexture = 44;
  static constexpr tl_uint32 kSecondTexture = 48;
  static constexpr tl_uint32 kOrientationType = 52;
  static constexpr tl_uint32 kBlendMode = 56;
  static constexpr tl_uint32 kDepthSort = 60;
  static constexpr tl_uint32 kInitialScaleX = 64;
  static constexpr tl_uint32 kInitialScaleY = 72;
  static constexpr tl_uint32 kCurrentScaleX = 80;
  static constexpr tl_uint32 kCurrentScaleY = 88;
  static constexpr tl_uint32 kInitialRotation = 96;  // X, Y, Z at 96, 104, 112
  static constexpr tl_uint32 kRotationSpeed = 120;   // X, Y, Z at 120, 128, 136
  static constexpr tl_uint32 kColumns = 144;
  static constexpr tl_uint32 kFrameCount = 148;
  static constexpr tl_uint32 kInitialFrame = 152;
  static constexpr tl_uint32 kCurrentFrame = 160;
  static constexpr tl_uint32 kInitialColour = 168;  // red, green, blue, alpha
  static constexpr tl_uint32 kCurrentColour = 200;  // red, green, blue, alpha
  static constexpr tl_uint32 kShapeCount = 232;
  static constexpr tl_uint32 kDrawSetting = 252;
  static constexpr tl_uint32 kLightingSet = 256;
  static constexpr tl_uint32 kEntry26 = 260;
  static constexpr tl_uint32 kEntry35 = 264;
  static constexpr tl_uint32 kShaderVariant = 268;
  static constexpr tl_uint32 kTranslucent = 272;
  static constexpr tl_uint32 kFixedScale = 276;
  static constexpr tl_uint32 kBytes = 280;
};

class FXClusterAppearance_Billboard : public FXClusterAppearance {
 public:
  static constexpr tl_int32 kTypeCode = 71;
  static constexpr tl_int32 kMinimumEntries = 33;
  // 16-bit indices: a cluster draws at most this many vertices.
  static constexpr tl_uint32 kMostVertices = 65536;

  // Null for a missing or short list, an orientation type outside 0-5, a value without a
  // block form or a failed allocation. Without initial values the initial scales and
  // colour are absent slots.
  static FXClusterPart* CreateParameterBlock(FXParamSet* list, const FXClusterInitialParams* initial,
                                             TLKR::TLAllocator* heap);

  // The object-creator registry's form: work is the emitter's FXClusterInitialParams
  // (null: none).
  static FXClusterPart* CreateObjectBlock(FXParamSet* list, void* work, TLKR::TLAllocator* heap);

  explicit FXClusterAppearance_Billboard(const void* block) : FXClusterAppearance(block) {}
  ~FXClusterAppearance_Billboard() override;
  // Allocates the rotation channels and seeds the block needs, for the cluster's
  // capacity; false when an allocation fails (the destructor frees what was made).
  bool Init(const FXCluster& cluster, TLKR::TLAllocator* allocator);
  void CopyParticle(tl_uint32 destination, tl_uint32 source) override;
  void Update(FXBounds* box, const FXCluster& cluster, const FXExternalValues* context, tl_uint32 newCount) override;

  // The shape's vertex count (4, 5 or 8), its index count and which builder the block
  // selects.
  tl_uint32 GetShapeVertexCount() const;
  tl_int32 GetShapeIndexCount() const;
  enum class Builder { kPlain, kLit, kTangent };
  Builder GetBuilder() const;
  // Room the draw side reserves: vertices for the live count rounded up to four,
  // indices for the live count (both 0 without particles).
  tl_uint32 VertexCapacity(const FXCluster& cluster) const;
  tl_uint32 IndexCapacity(const FXCluster& cluster) const;

  // Writes VertexCapacity vertices (nothing without particles or scratch memory). The
  // camera matrix: rows 0-2 its rotation; lighting: A, B and D.
  void BuildVertices(FXBillboardVertex* out, const FXCluster& cluster, const FXExternalValues* context,
                     const Mtx44& camera, const Vec4& lightDir, const Vec4 lighting[3]) const;
  // Each writes IndexCapacity indices; the sorted forms order the particles far to near
  // and fall back to the unsorted layout without key memory.
  void BuildIndexList(tl_uint16* out, const FXCluster& cluster) const;
  void BuildIndexStrips(tl_uint16* out, const FXCluster& cluster) const;
  void BuildSortedIndexList(tl_uint16* out, const FXCluster& cluster, const Mtx44& view,
                            TLKR::TLAllocator* allocator) const;
  void BuildSortedIndexStrips(tl_uint16* out, const FXCluster& cluster, const Mtx44& view,
                              TLKR::TLAllocator* allocator) const;

  const tl_float32* GetRotation(int axis) const { return rotation_[axis]; }
  const tl_uint32* GetAppearSeeds() const { return appearSeed_; }

 private:
  // The live count the 16-bit indices can address.
  tl_uint32 DrawnCount(const FXCluster& cluster) const;
  void BuildIndices(tl_uint16* out, const FXCluster& cluster, const tl_uint32* keys, bool strips) const;
  void BuildSorted(tl_uint16* out, const FXCluster& cluster, const Mtx44& view, TLKR::TLAllocator* allocator,
                   bool strips) const;

  TLKR::TLAllocator* allocator_ = nullptr;
  tl_float32* rotation_[3] = {nullptr, nullptr, nullptr};
  tl_uint32* appearSeed_ = nullptr;
};

}  // namespace QFX
