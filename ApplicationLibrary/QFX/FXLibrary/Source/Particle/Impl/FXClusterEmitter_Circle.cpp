/*
 * Scatters new particles over a disc in the local XY plane and gives them a velocity drawn from a
 * cone. Two static tables describe the parameter block, CreateInstance wraps a block in an
 * emitter, and Emit reads its settings from that block. Emit fills the entries from liveCount
 * upward, does not itself raise liveCount, and returns how many it wrote.
 */
#include "ApplicationLibrary/QFX/FXLibrary/Source/Particle/FXClusterEmitterShared.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/System/TLPanic.h"
#include "Math/Scalar.h"

#include <cmath>

namespace QFX {

namespace {
typedef FXClusterEmitterBlock::Circle CircleLayout;
tl_float32 CircleF(tl_float64 v) { return static_cast<tl_float32>(v); }
}  // namespace

const char FXClusterEmitter_Circle::kSourcePath[] = "Source/Particle/Impl/FXClusterEmitter_Circle";

FXClusterPart* FXClusterEmitter_Circle::CreateParameterBlock(FXClusterInitialParams* initial, FXParamSet* list,
                                                             TLKR::TLAllocator* heap) {
  static const FXEmitterSlotEntry slots[] = {{CircleLayout::kRadius, 1}, {CircleLayout::kHalfAngle, 2}, {CircleLayout::kBias, 3}, {CircleLayout::kSpeed, 4}};
  static const FXEmitterValueEntry values[] = {
      {CircleLayout::kRadialBias, 9, 0, true}, {CircleLayout::kSimple, 11, 1}, {CircleLayout::kEmissionType, 7, 0}};
  // The 4 and 3 are the lengths of the two tables above, written by hand, so they must change
  // together with the tables.
  static const FXEmitterBlockSpec spec{kTypeCode, CircleLayout::kBytes, kSourcePath, 109, slots, 4, values, 3, {5, 6, 10, 12}, 8};
  return QfxBuildEmitterBlock(spec, initial, list, heap);
}

FXClusterPart* FXClusterEmitter_Circle::CreateInstance(const void* block, const FXCluster*, TLKR::TLAllocator* heap) {
  if (!block || !heap) return nullptr;
  return new (4, heap) FXClusterEmitter_Circle(block);
}

// Tests the same range that Emit panics on, so a bad type can be found without a panic.
bool FXClusterEmitter_Circle::HasKnownType() const {
  const tl_int32 emissionType = FXParamBlockView(block_).Int(CircleLayout::kEmissionType);
  return emissionType >= 0 && emissionType <= 3;
}

tl_uint32 FXClusterEmitter_Circle::Emit(FXCluster& cluster, const FXExternalValues* context, tl_uint32 requested) {
  FXEmitCall call(cluster, block_, context);
  const tl_float32 radius = call.Slot(CircleLayout::kRadius);
  const tl_float32 halfAngle = call.Slot(CircleLayout::kHalfAngle);
  const FXConeTerms cone = FXEmitterUtility::ComputeConeTerms(halfAngle, call.Slot(CircleLayout::kBias));
  tl_float32 rb = call.view.Float(CircleLayout::kRadialBias);
  rb = rb < -1.0f ? -1.0f : rb > 1.0f ? 1.0f : rb;
  // A positive bias gives 1 - u^(1 - rb), which gathers particles at the centre; a negative one
  // gives u^(1 + rb), which pushes them to the rim. With rb 0.5 and u 0.25 the radius is 1 - 0.5 =
  // 0.5; with rb -0.5 it is 0.5 as well, and with rb 0 it is u itself.
  const tl_float32 er = rb > 0.0f ? CircleF(1.0 - static_cast<tl_float64>(rb)) : CircleF(static_cast<tl_float64>(rb) + 1.0);
  const tl_float32 sr = rb > 0.0f ? -1.0f : 1.0f;
  const tl_float32 orr = rb > 0.0f ? 1.0f : 0.0f;
  const bool simple = call.view.Int(CircleLayout::kSimple) != 0;
  const tl_int32 emissionType = call.view.Int(CircleLayout::kEmissionType);
  if (emissionType < 0 || emissionType > 3) TLPanic(kSourcePath, 151, "invalid emission type.");
  call.Matrices(emissionType);
  for (tl_uint32 k = 0; k < requested; ++k) {
    const tl_uint32 i = cluster.liveCount + k;
    const tl_float32 phi = call.random.RangeFloat(-3.1415927f, 3.1415927f);
    tl_float32 r = CircleF(static_cast<tl_float64>(Float32Pow(call.random.NextFloat01(), er)) * sr + orr);
    // The square root evens out the density by area: without it, half of the unbiased draws would
    // land in the inner quarter of the disc.
    if (!simple) r = Float32Pow(r, 0.5f);
    r = CircleF(static_cast<tl_float64>(r) * radius);
    const Vec4 local{CircleF(std::cos(static_cast<tl_float64>(phi)) * r), CircleF(std::sin(static_cast<tl_float64>(phi)) * r), 0.0f,
                     1.0f};
    call.StorePosition(i, call.ToParticle(local));
    call.StoreConeVelocity(i, CircleLayout::kSpeed, cone);
  }
  call.random.Release();
  return requested;
}

}  // namespace QFX
