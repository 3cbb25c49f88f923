// The base of every cluster appearance and the record the emitter's block builder fills
// for the appearance's.
//
// A cluster appearance belongs to one cluster; it reads the parameter block of its effect
// definition (shared, not owned), keeps its own per-particle arrays beside the cluster's
// and turns the live particles into one vertex and one index buffer per draw. The draw
// side derives from the appearance classes and implements Draw.
#pragma once

#include "ApplicationLibrary/QFX/FXLibrary/Include/QFX/Utility/FXCurveRecord.h"
#include "ApplicationLibrary/QFX/FXLibrary/Source/Particle/FXParticleAppearance.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXCreatableEffect.h"

namespace QFX {

class FXParam;
class FXParamSet;
class FXParamBlockView;
struct FXCluster;

// Filled by the emitter's block builder of the same cluster node: the initial width,
// height and a third value, the initial colour (an RGBA sequence), and whether the
// height at birth is the width at birth. Null objects are written as absent slots.
struct FXClusterInitialParams {
  FXParam* initialScaleX = nullptr;
  FXParam* initialScaleY = nullptr;
  FXParam* initialThird = nullptr;
  FXParam* initialColour = nullptr;
  tl_int32 fixedScaleSelector = 0;
};

class FXClusterAppearance : public FXClusterPart {
 public:
  explicit FXClusterAppearance(const void* block) : block_(block) {}
  ~FXClusterAppearance() override;
  // Copies the appearance's values of particle `source` onto `destination` (the cluster
  // moved its last particle into a dead one's place).
  virtual void CopyParticle(tl_uint32 destination, tl_uint32 source) = 0;
  // Sets up the newCount particles appended behind the live ones, advances the live
  // ones and gives the draw bounds. Before the cluster adds newCount to its live count.
  virtual void Update(FXBounds* box, const FXCluster& cluster, const FXExternalValues* context,
                      tl_uint32 newCount) = 0;
  virtual void Draw(void* drawArguments, const FXCluster& cluster, const FXExternalValues* context) = 0;
  // No cluster appearance of the library accepts a request.
  virtual bool HandleCommand(tl_int32 request, void* data);

  const void* GetBlock() const override { return block_; }

 protected:
  const void* block_;
};

// The random input of a cluster appearance's per-draw multipliers: the bits of 1.0f.
constexpr tl_uint32 kFXClusterDummySeed = 0x3F800000u;

// The three life-span values of the common block part (offsets 24, 28, 32), from a range
// entry of the list (a float array's first two elements; a float or int as both ends;
// otherwise 0): the mean, and the lower end and the span as rates of the mean (0 and 1
// for a mean within 1.1920929e-7 of 0).
struct FXClusterLifeSpan {
  tl_float32 lifeSpanSec;
  tl_float32 lifeSpanRateMin;
  tl_float32 lifeSpanRateRange;
};
FXClusterLifeSpan FXClusterLifeSpanFromEntry(FXParamSet* list, tl_int32 index);
// A range entry's two ends (the fallback for both when the entry has no range form).
void FXClusterRangeEntry(FXParamSet* list, tl_int32 index, tl_float32 fallback, tl_float32* lower,
                         tl_float32* upper);
// True when the slot at the offset is of a ranged (odd) kind, that draws from the seeds.
bool FXClusterSlotIsRanged(const FXParamBlockView& view, tl_uint32 offset);
// The first count particles' depth keys sorted far to near in view space: the cluster's
// matrix (as 4x4) times the view gives the depth, the extremes of the cluster's bounds
// transformed alike the range. keys holds count rounded up to four.
void FXClusterBuildDepthKeys(tl_uint32* keys, tl_uint32 count, const FXCluster& cluster, const Mtx44& view);
// Channel (at the shift) of a packed 0xAARRGGBB colour, over 255.
tl_float32 FXClusterUnpackChannel(tl_uint32 packed, int shift);

}  // namespace QFX
