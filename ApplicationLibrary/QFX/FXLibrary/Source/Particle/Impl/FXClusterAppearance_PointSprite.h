// A cluster drawn as one point sprite per particle: one 20-byte vertex (position, point
// size, colour) each, the index list optionally far to near. Block type code 27, a fixed
// part of 152 bytes (the common 44 bytes of every cluster appearance first).
#pragma once

#include "ApplicationLibrary/QFX/FXLibrary/Source/Particle/FXClusterAppearance.h"
#include "Math/MathTypes.h"

namespace TLKR {
class TLAllocator;
}

namespace QFX {

// Byte offsets of the block's fixed part.
struct FXClusterPointSpriteBlock {
  static constexpr tl_uint32 kLifeSpanSec = 24;
  static constexpr tl_uint32 kLifeSpanRateMin = 28;
  static constexpr tl_uint32 kLifeSpanRateRange = 32;
  static constexpr tl_uint32 kFollow = 36;
  static constexpr tl_uint32 kListFloat = 40;
  static constexpr tl_uint32 kTexture = 44;
  static constexpr tl_uint32 kBlendMode = 48;
  static constexpr tl_uint32 kSorted = 52;
  static constexpr tl_uint32 kInitialSize = 56;
  static constexpr tl_uint32 kCurrentSize = 64;
  static constexpr tl_uint32 kInitialColour = 72;   // red, green, blue, alpha
  static constexpr tl_uint32 kCurrentColour = 104;  // red, green, blue, alpha
  static constexpr tl_uint32 kDrawSetting = 136;
  static constexpr tl_uint32 kInt11 = 140;
  static constexpr tl_uint32 kInt12 = 144;
  static constexpr tl_uint32 kFloat15 = 148;
  static constexpr tl_uint32 kBytes = 152;
};

class FXClusterAppearance_PointSprite : public FXClusterAppearance {
 public:
  static constexpr tl_int32 kTypeCode = 27;
  static constexpr tl_int32 kMinimumEntries = 17;
  // 16-bit indices address at most this many particles.
  static constexpr tl_uint32 kMostParticles = 65536;

  // Null for a missing or short list, a value without a block form or a failed
  // allocation. Without initial values the initial size and colour are absent slots.
  static FXClusterPart* CreateParameterBlock(FXParamSet* list, const FXClusterInitialParams* initial,
                                             TLKR::TLAllocator* heap);
  // The object-creator registry's form: work is the emitter's FXClusterInitialParams.
  static FXClusterPart* CreateObjectBlock(FXParamSet* list, void* work, TLKR::TLAllocator* heap);

  FXClusterAppearance_PointSprite(const void* block, TLKR::TLAllocator* allocator)
      : FXClusterAppearance(block), allocator_(allocator) {}
  ~FXClusterAppearance_PointSprite() override;
  // The appearance seeds, only when a slot is ranged; false when that allocation fails.
  bool Init(const FXCluster& cluster, TLKR::TLAllocator* allocator);
  void CopyParticle(tl_uint32 destination, tl_uint32 source) override;
  // Seeds the new particles; the box is the cluster's bounds.
  void Update(FXBounds* box, const FXCluster& cluster, const FXExternalValues* context, tl_uint32 newCount) override;

  // Particles drawn: the live ones the 16-bit indices can address (0 without arrays).
  tl_uint32 DrawnCount(const FXCluster& cluster) const;
  bool IsSorted() const;
  // One 20-byte vertex per drawn particle.
  void BuildVertices(void* out, const FXCluster& cluster, const FXExternalValues* context) const;
  // The drawn particles' indices far to near; 0 .. N - 1 without key memory.
  void BuildSortedIndices(tl_uint16* out, const FXCluster& cluster, const Mtx44& view,
                          TLKR::TLAllocator* allocator) const;

  const tl_uint32* GetAppearSeeds() const { return appearSeed_; }

 private:
  TLKR::TLAllocator* allocator_;
  tl_uint32* appearSeed_ = nullptr;
};

}  // namespace QFX
