/*
 * Scatters particles over a square in the local XY plane, with a bias that draws them towards the
 * centre, and gives them cone velocities. The block is described by static tables, and Emit turns
 * its edge length and bias into a half width and an exponent before the loop. Entries are written
 * from liveCount upward, and the count is returned to the caller.
 */
#include "ApplicationLibrary/QFX/FXLibrary/Source/Particle/FXClusterEmitterShared.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/System/TLPanic.h"
#include "Math/Scalar.h"

namespace QFX {

namespace {
typedef FXClusterEmitterBlock::Square SquareLayout;
tl_float32 SquareF(tl_float64 v) { return static_cast<tl_float32>(v); }
}  // namespace

const char FXClusterEmitter_Square::kSourcePath[] = "Source/Particle/Impl/FXClusterEmitter_Square";

FXClusterPart* FXClusterEmitter_Square::CreateParameterBlock(FXClusterInitialParams* initial, FXParamSet* list,
                                                             TLKR::TLAllocator* heap) {
  static const FXEmitterSlotEntry slots[] = {
      {SquareLayout::kEdge, 1}, {SquareLayout::kHalfAngle, 2}, {SquareLayout::kBias, 3}, {SquareLayout::kEdgeBias, 10, true}, {SquareLayout::kSpeed, 4}};
  static const FXEmitterValueEntry values[] = {{SquareLayout::kEmissionType, 7, 0}};
  // The 5 and 1 are the table lengths and must be kept in step with the tables.
  static const FXEmitterBlockSpec spec{kTypeCode, SquareLayout::kBytes, kSourcePath, 111, slots, 5, values, 1, {5, 6, 9, 11}, 8};
  return QfxBuildEmitterBlock(spec, initial, list, heap);
}

FXClusterPart* FXClusterEmitter_Square::CreateInstance(const void* block, const FXCluster*, TLKR::TLAllocator* heap) {
  if (!block || !heap) return nullptr;
  return new (4, heap) FXClusterEmitter_Square(block);
}

// Accepts the types Emit can handle without a panic, 0 to 3.
bool FXClusterEmitter_Square::HasKnownType() const {
  const tl_int32 emissionType = FXParamBlockView(block_).Int(SquareLayout::kEmissionType);
  return emissionType >= 0 && emissionType <= 3;
}

tl_uint32 FXClusterEmitter_Square::Emit(FXCluster& cluster, const FXExternalValues* context, tl_uint32 requested) {
  FXEmitCall call(cluster, block_, context);
  // Half the edge, because the offsets are drawn from -h to h around the centre.
  const tl_float32 h = SquareF(static_cast<tl_float64>(call.Slot(SquareLayout::kEdge)) * 0.5);
  const tl_float32 halfAngle = call.Slot(SquareLayout::kHalfAngle);
  const FXConeTerms cone = FXEmitterUtility::ComputeConeTerms(halfAngle, call.Slot(SquareLayout::kBias));
  tl_float32 eb = call.Slot(SquareLayout::kEdgeBias);
  // The edge bias is kept to [0, 1]: above 1 the exponent would turn negative and the
  // positions leave the square without bound.
  eb = eb > 0.0f ? (eb < 1.0f ? eb : 1.0f) : 0.0f;
  // Bias 0 gives exponent 1 and bias 1 gives exponent 0. A NaN bias fails the first comparison
  // above and is treated as 0.
  const tl_float32 es = SquareF(1.0 - static_cast<tl_float64>(eb));
  const tl_int32 emissionType = call.view.Int(SquareLayout::kEmissionType);
  if (emissionType < 0 || emissionType > 3) TLPanic(kSourcePath, 149, "invalid emission type.");
  call.Matrices(emissionType);
  for (tl_uint32 k = 0; k < requested; ++k) {
    const tl_uint32 i = cluster.liveCount + k;
    const tl_float32 d1 = call.random.NextFloat01();
    const tl_float32 d2 = call.random.NextFloat01();
    const tl_float32 s1 = call.random.RangeFloat(-h, h);
    const tl_float32 s2 = call.random.RangeFloat(-h, h);
    // Each offset is shrunk by 1 - d^es. With h 1, bias 0.5, d1 0.25 and s1 0.8, the factor is 1 -
    // 0.5 = 0.5 and x is 0.4. Even at bias 0 the factor is 1 - d, so the centre is still favoured;
    // as the bias nears 1 the particles collapse onto it.
    const Vec4 local{SquareF(static_cast<tl_float64>(s1) * SquareF(1.0 - static_cast<tl_float64>(Float32Pow(d1, es)))),
                     SquareF(static_cast<tl_float64>(s2) * SquareF(1.0 - static_cast<tl_float64>(Float32Pow(d2, es)))), 0.0f,
                     1.0f};
    call.StorePosition(i, call.ToParticle(local));
    call.StoreConeVelocity(i, SquareLayout::kSpeed, cone);
  }
  call.random.Release();
  return requested;
}

}  // namespace QFX
