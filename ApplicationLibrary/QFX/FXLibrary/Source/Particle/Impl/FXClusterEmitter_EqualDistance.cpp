/*
 * Lays particles at a fixed spacing along the path the emitter has travelled. The instance
 * remembers the last trail point, and Emit compares it with the emitter's present position, works
 * out how many whole spacings fit between them and moves the point on by that many. The distance
 * left over is carried into the next call, so spacing does not depend on how often Emit runs.
 */
#include <cmath>

#include "ApplicationLibrary/QFX/FXLibrary/Source/Particle/FXClusterEmitterShared.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/System/TLPanic.h"
#include "Math/Matrix.h"

namespace QFX {

namespace {
typedef FXClusterEmitterBlock::EqualDistance TrailLayout;
tl_float32 TrailF(tl_float64 v) { return static_cast<tl_float32>(v); }
}  // namespace

const char FXClusterEmitter_EqualDistance::kSourcePath[] = "Source/Particle/Impl/FXClusterEmitter_EqualDistance";

FXClusterPart* FXClusterEmitter_EqualDistance::CreateParameterBlock(FXClusterInitialParams* initial, FXParamSet* list,
                                                                    TLKR::TLAllocator* heap) {
  static const FXEmitterSlotEntry slots[] = {{TrailLayout::kSlot1, 1},     {TrailLayout::kSlot2, 2}, {TrailLayout::kSlot3, 3},
                                             {TrailLayout::kHalfAngle, 4}, {TrailLayout::kBias, 5},  {TrailLayout::kSpeed, 6},
                                             {TrailLayout::kSpacing, 13}};
  static const FXEmitterValueEntry values[] = {{TrailLayout::kEntry9, 9, 0}, {TrailLayout::kEmitType, 12, 0}};
  static const FXEmitterBlockSpec spec{kTypeCode, TrailLayout::kBytes, kSourcePath, 127, slots, 7, values, 2, {7, 8, 11, 14}, 10};
  return QfxBuildEmitterBlock(spec, initial, list, heap);
}

FXClusterPart* FXClusterEmitter_EqualDistance::CreateInstance(const void* block, const FXCluster* cluster,
                                                              TLKR::TLAllocator* heap) {
  // The cluster is required here because the constructor dereferences it to find the starting
  // point.
  if (!block || !heap || !cluster) return nullptr;
  return new (16, heap) FXClusterEmitter_EqualDistance(block, *cluster);
}

// The trail starts at the emitter's position at creation, read from column 3 of the matrix. A new
// instance therefore emits nothing until the emitter has moved at least one spacing.
FXClusterEmitter_EqualDistance::FXClusterEmitter_EqualDistance(const void* block, const FXCluster& cluster)
    : FXClusterEmitter(block),
      lastEmitPosition_{cluster.emitterMatrix.m[0][3], cluster.emitterMatrix.m[1][3], cluster.emitterMatrix.m[2][3],
                        1.0f} {}

bool FXClusterEmitter_EqualDistance::HasKnownType() const {
  tl_int32 emissionType = 0, velocityAxis = 0;
  // The two split values are thrown away; just the success of the split matters, and Emit panics
  // on the same failure.
  return FXEmitterUtility::SplitEmitType(FXParamBlockView(block_).Int(TrailLayout::kEmitType), &emissionType,
                                         &velocityAxis);
}

// The requested number acts as a switch: 0 emits nothing, while for other values the count comes
// from distance, spacing and free room. The return value can thus be larger or smaller than the
// request.
tl_uint32 FXClusterEmitter_EqualDistance::Emit(FXCluster& cluster, const FXExternalValues* context,
                                               tl_uint32 requested) {
  if (requested == 0) return 0;
  FXEmitCall call(cluster, block_, context);
  const tl_float32 halfAngle = call.Slot(TrailLayout::kHalfAngle);
  const FXConeTerms cone = FXEmitterUtility::ComputeConeTerms(halfAngle, call.Slot(TrailLayout::kBias));
  const tl_float32 spacing = call.Slot(TrailLayout::kSpacing);
  // No spacing (or a negative one) lays no trail.
  if (!(spacing > 0.0f)) return 0;
  const Vec4 current{cluster.emitterMatrix.m[0][3], cluster.emitterMatrix.m[1][3], cluster.emitterMatrix.m[2][3], 1.0f};
  const tl_float32 dx = TrailF(static_cast<tl_float64>(current.x) - lastEmitPosition_.x);
  const tl_float32 dy = TrailF(static_cast<tl_float64>(current.y) - lastEmitPosition_.y);
  const tl_float32 dz = TrailF(static_cast<tl_float64>(current.z) - lastEmitPosition_.z);
  const tl_float32 distance =
      TrailF(std::sqrt(static_cast<tl_float64>(dx) * dx + static_cast<tl_float64>(dy) * dy + static_cast<tl_float64>(dz) * dz));
  const tl_float64 quotient = static_cast<tl_float64>(TrailF(static_cast<tl_float64>(distance) / spacing));
  // The whole count, saturated (the room decides how many are written).
  tl_uint32 n = 0;
  // A distance of 2.5 at spacing 1 gives n = 2. Casting a value beyond the 32-bit range would be
  // undefined, hence the cap, and a quotient that overflowed to infinity counts as 0.
  if (std::isfinite(quotient) && quotient >= 1.0) n = quotient >= 4294967295.0 ? 0xFFFFFFFFu : static_cast<tl_uint32>(quotient);
  const tl_uint32 room = cluster.capacity > cluster.liveCount ? cluster.capacity - cluster.liveCount : 0;
  const tl_uint32 emitNum = n < room ? n : room;
  // Leaving before lastEmitPosition_ changes lets short moves add up until a whole spacing is
  // reached.
  if (emitNum == 0) return 0;
  const tl_float64 unit = distance > 0.0f ? static_cast<tl_float64>(spacing) / distance : 0.0;
  const Vec4 step{TrailF(dx * unit), TrailF(dy * unit), TrailF(dz * unit), 0.0f};
  const Vec4 start = lastEmitPosition_;
  // Advances by n, not emitNum, so points that found no room are dropped and not laid late. From x
  // 0 to 2.5 at spacing 1 the point moves to 2, and the remaining 0.5 counts next time.
  lastEmitPosition_ = Vec4{TrailF(static_cast<tl_float64>(start.x) + static_cast<tl_float64>(n) * step.x),
                           TrailF(static_cast<tl_float64>(start.y) + static_cast<tl_float64>(n) * step.y),
                           TrailF(static_cast<tl_float64>(start.z) + static_cast<tl_float64>(n) * step.z), 1.0f};
  tl_int32 emissionType = 0, velocityAxis = 0;
  if (!FXEmitterUtility::SplitEmitType(call.view.Int(TrailLayout::kEmitType), &emissionType, &velocityAxis)) {
    TLPanic(kSourcePath, 203, "invalid emit type.");
  }
  call.Matrices(emissionType);
  for (tl_uint32 k = 0; k < emitNum; ++k) {
    const tl_uint32 i = cluster.liveCount + k;
    const tl_int32 face = call.random.RangeInt(0, 5);
    const tl_float64 at = static_cast<tl_float64>(k);
    // The first particle sits on the old trail point and the last one step short of the new one:
    // with n = 2 from 0, at 0 and 1, leaving 2 for the next call. The points come from the emitter
    // matrix and do not pass through ToParticle.
    call.StorePosition(i, Vec4{TrailF(start.x + at * step.x), TrailF(start.y + at * step.y), TrailF(start.z + at * step.z), 1.0f});
    call.StoreFaceConeVelocity(i, TrailLayout::kSpeed, cone, velocityAxis, face, kSourcePath);
  }
  call.random.Release();
  return emitNum;
}

}  // namespace QFX
