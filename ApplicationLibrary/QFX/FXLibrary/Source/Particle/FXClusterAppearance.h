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

namespace TLKR {
class TLAllocator;
}

namespace QFX {

struct BillboardShapeVertex;
class FXParam;
class FXParamSet;
class FXParamBlockView;
struct FXCluster;
struct FXParamSlotSpec;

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
// A ranged pair: the slot of the value entry, its range (ends 1, 1 without one) from the
// range entry.
FXParamSlotSpec FXClusterRangedSlot(tl_uint32 offset, FXParamSet* list, tl_int32 valueEntry, tl_int32 rangeEntry,
                                    tl_int32 component = 0);
// The cluster's bounds widened by r on every axis (w kept) into the box.
void FXClusterWidenBounds(FXBounds* box, const FXCluster& cluster, tl_float32 r);
// True when the slot at the offset is of a ranged (odd) kind, that draws from the seeds.
bool FXClusterSlotIsRanged(const FXParamBlockView& view, tl_uint32 offset);
// The first count particles' depth keys sorted far to near in view space: the cluster's
// matrix (as 4x4) times the view gives the depth, the extremes of the cluster's bounds
// transformed alike the range. keys holds count rounded up to four.
void FXClusterBuildDepthKeys(tl_uint32* keys, tl_uint32 count, const FXCluster& cluster, const Mtx44& view);
// The shape template of v records (4, 5 or 8) copied into out, positions scaled by the
// cluster's scale and colours by its packed colour; false for another count.
bool FXClusterPrepareShape(BillboardShapeVertex* out, tl_uint32 v, const FXCluster& cluster);
// The orientation matrix of the billboard kinds by orientation type (0 world, 1 camera, 2
// the emitter's matrix, 3 to 5 the camera with one fixed row); only the 3x3 part is
// meaningful. False for a type outside 0-5.
bool FXClusterOrientationMatrix(tl_int32 type, const Mtx44& camera, const FXCluster& cluster, Mtx34* out);
// The index lists of count particles of a v-vertex shape: the shape's index template per
// particle (in key order when keys are given: particle = key >> 16); strips end each
// particle's run with 0xFFFF in place of its last index.
void FXClusterBuildShapeIndices(tl_uint16* out, tl_uint32 count, tl_uint32 v, const tl_uint32* keys, bool strips);
// The same in depth order (far to near); the unsorted layout when no key memory is had.
void FXClusterBuildSortedShapeIndices(tl_uint16* out, const FXCluster& cluster, tl_uint32 count, tl_uint32 v,
                                      const Mtx44& view, TLKR::TLAllocator* allocator, bool strips);
// Channel (at the shift) of a packed 0xAARRGGBB colour, over 255.
tl_float32 FXClusterUnpackChannel(tl_uint32 packed, int shift);

}  // namespace QFX
