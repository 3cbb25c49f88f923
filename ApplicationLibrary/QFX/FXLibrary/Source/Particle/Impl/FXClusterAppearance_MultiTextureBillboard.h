// A cluster drawn as one quad or octagon per particle that blends two or three texture
// layers, each layer's coordinates scrolling by the particle's own U and V offsets, the
// shape turned about three axes by per-particle rotation channels, tinted and scaled like
// the cluster billboard (no sprite sheet, no lit form). Block type code 70, a fixed part
// of 356 bytes (the common 44 bytes of every cluster appearance first).
#pragma once

#include "ApplicationLibrary/QFX/FXLibrary/Source/Particle/FXClusterAppearance.h"
#include "Math/MathTypes.h"

namespace TLKR {
class TLAllocator;
}

namespace QFX {

class FXClusterPart;
class FXParamSet;
struct FXMultiTextureBillboardVertex;

// Byte offsets of the block's fixed part.
struct FXMultiTextureBillboardBlock {
  static constexpr tl_uint32 kLifeSpanSec = 24;
  static constexpr tl_uint32 kLifeSpanRateMin = 28;
  static constexpr tl_uint32 kLifeSpanRateRange = 32;
  static constexpr tl_uint32 kFollow = 36;
  static constexpr tl_uint32 kListFloat = 40;
  static constexpr tl_uint32 kTexture = 44;  // layers 1, 2, 3 at 44, 48, 52 (layer 3: 0 for two layers)
  static constexpr tl_uint32 kOrientationType = 56;
  static constexpr tl_uint32 kBlendMode = 60;
  static constexpr tl_uint32 kDepthSort = 64;
  static constexpr tl_uint32 kInitialScaleX = 68;
  static constexpr tl_uint32 kInitialScaleY = 76;
  static constexpr tl_uint32 kCurrentScaleX = 84;
  static constexpr tl_uint32 kCurrentScaleY = 92;
  static constexpr tl_uint32 kInitialRotation = 100;  // X, Y, Z at 100, 108, 116 (radians)
  static constexpr tl_uint32 kRotationSpeed = 124;    // X, Y, Z at 124, 132, 140 (radians)
  // Layer k (0-2): initial U, initial V, U speed, V speed at kLayer + 32 k + 0, 8, 16, 24.
  static constexpr tl_uint32 kLayer = 148;
  static constexpr tl_uint32 kInitialColour = 244;  // red, green, blue, alpha
  static constexpr tl_uint32 kCurrentColour = 276;  // red, green, blue, alpha
  static constexpr tl_uint32 kVertexCount = 308;
  static constexpr tl_uint32 kRuntimeWords = 312;  // four words, 0
  static constexpr tl_uint32 kDrawSetting = 328;
  static constexpr tl_uint32 kLightingSet = 332;
  static constexpr tl_uint32 kEntry37 = 336;
  static constexpr tl_uint32 kEntry44 = 340;
  static constexpr tl_uint32 kShaderVariant = 344;
  static constexpr tl_uint32 kTranslucent = 348;
  static constexpr tl_uint32 kFixedScale = 352;
  static constexpr tl_uint32 kBytes = 356;
};

class FXClusterAppearance_MultiTextureBillboard : public FXClusterAppearance {
 public:
  static constexpr tl_int32 kTypeCode = 70;
  static constexpr tl_int32 kMinimumEntries = 45;
  static constexpr tl_uint32 kMostVertices = 65536;
  // The nine channels in their order: rotation X, Y, Z, then U and V of layers 1 to 3.
  static constexpr int kChannelCount = 9;

  // Null for a missing or short list, an orientation type outside 0-5, a value without a
  // block form or a failed allocation. The six rotation slots are stored in radians.
  static FXClusterPart* CreateParameterBlock(FXParamSet* list, const FXClusterInitialParams* initial,
                                             TLKR::TLAllocator* heap);
  // The object-creator registry's form (work: the emitter's FXClusterInitialParams).
  static FXClusterPart* CreateObjectBlock(FXParamSet* list, void* work, TLKR::TLAllocator* heap);

  explicit FXClusterAppearance_MultiTextureBillboard(const void* block) : FXClusterAppearance(block) {}
  ~FXClusterAppearance_MultiTextureBillboard() override;
  // The channels and seeds the block needs, all in one allocation (cleared); nothing when
  // none is needed. False when the allocation fails.
  bool Init(const FXCluster& cluster, TLKR::TLAllocator* allocator);
  void CopyParticle(tl_uint32 destination, tl_uint32 source) override;
  void Update(FXBounds* box, const FXCluster& cluster, const FXExternalValues* context, tl_uint32 newCount) override;

  // 4 (quad) or 8 (octagon) and the shape's index count (6 or 18).
  tl_uint32 GetShapeVertexCount() const;
  tl_int32 GetShapeIndexCount() const;
  bool IsDepthSorted() const;
  bool HasThirdLayer() const;
  tl_uint32 VertexCapacity(const FXCluster& cluster) const;
  tl_uint32 IndexCapacity(const FXCluster& cluster) const;
  // Writes VertexCapacity vertices (nothing without particles or scratch memory); the
  // camera's rows 0-2 are its rotation.
  void BuildVertices(FXMultiTextureBillboardVertex* out, const FXCluster& cluster, const FXExternalValues* context,
                     const Mtx44& camera) const;
  void BuildIndexList(tl_uint16* out, const FXCluster& cluster) const;
  void BuildIndexStrips(tl_uint16* out, const FXCluster& cluster) const;
  void BuildSortedIndexList(tl_uint16* out, const FXCluster& cluster, const Mtx44& view,
                            TLKR::TLAllocator* allocator) const;
  void BuildSortedIndexStrips(tl_uint16* out, const FXCluster& cluster, const Mtx44& view,
                              TLKR::TLAllocator* allocator) const;

  const tl_float32* GetChannel(int index) const { return channel_[index]; }
  const tl_uint32* GetAppearSeeds() const { return appearSeed_; }
  // The one allocation of the arrays (null when none is needed).
  const void* GetArrays() const { return arrays_; }

 private:
  tl_uint32 DrawnCount(const FXCluster& cluster) const;

  TLKR::TLAllocator* allocator_ = nullptr;
  void* arrays_ = nullptr;
  tl_float32* channel_[kChannelCount] = {};
  tl_uint32* appearSeed_ = nullptr;
};

}  // namespace QFX
