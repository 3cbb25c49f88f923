/*
 * Starts its particles at one point, the cluster's origin, and lets a cone of velocities spread
 * them. The block comes from static tables, and Emit reads the angle, bias, speed and emission
 * type from it before writing entries from liveCount upward.
 */
#include "ApplicationLibrary/QFX/FXLibrary/Source/Particle/FXClusterEmitterShared.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/System/TLPanic.h"

namespace QFX {

namespace {
typedef FXClusterEmitterBlock::Cone ConeLayout;
}  // namespace

const char FXClusterEmitter_Cone::kSourcePath[] = "Source/Particle/Impl/FXClusterEmitter_Cone";

FXClusterPart* FXClusterEmitter_Cone::CreateParameterBlock(FXClusterInitialParams* initial, FXParamSet* list,
                                                           TLKR::TLAllocator* heap) {
  static const FXEmitterSlotEntry slots[] = {{ConeLayout::kHalfAngle, 1}, {ConeLayout::kBias, 2}, {ConeLayout::kSpeed, 3}};
  static const FXEmitterValueEntry values[] = {{ConeLayout::kEmissionType, 6, 0}};
  // The 3 and 1 must match the lengths of the slot and value tables above.
  static const FXEmitterBlockSpec spec{kTypeCode, ConeLayout::kBytes, kSourcePath, 101, slots, 3, values, 1, {4, 5, 8, 9}, 7};
  return QfxBuildEmitterBlock(spec, initial, list, heap);
}

FXClusterPart* FXClusterEmitter_Cone::CreateInstance(const void* block, const FXCluster*, TLKR::TLAllocator* heap) {
  if (!block || !heap) return nullptr;
  return new (4, heap) FXClusterEmitter_Cone(block);
}

// Uses the range Emit insists on, 0 to 3, so the stored type can be checked ahead of an emission.
bool FXClusterEmitter_Cone::HasKnownType() const {
  const tl_int32 emissionType = FXParamBlockView(block_).Int(ConeLayout::kEmissionType);
  return emissionType >= 0 && emissionType <= 3;
}

tl_uint32 FXClusterEmitter_Cone::Emit(FXCluster& cluster, const FXExternalValues* context, tl_uint32 requested) {
  FXEmitCall call(cluster, block_, context);
  const tl_float32 halfAngle = call.Slot(ConeLayout::kHalfAngle);
  const FXConeTerms cone = FXEmitterUtility::ComputeConeTerms(halfAngle, call.Slot(ConeLayout::kBias));
  const tl_int32 emissionType = call.view.Int(ConeLayout::kEmissionType);
  if (emissionType < 0 || emissionType > 3) TLPanic(kSourcePath, 142, "invalid emission type.");
  call.Matrices(emissionType);
  // Row 3 of the matrix is where the local point (0, 0, 0, 1) lands, so no transform is needed per
  // particle. It is read after Matrices has been given the emission type, and stays the same
  // through the loop.
  const Vec4 origin{call.clusterToParticle.m[3][0], call.clusterToParticle.m[3][1], call.clusterToParticle.m[3][2],
                    1.0f};
  for (tl_uint32 k = 0; k < requested; ++k) {
    const tl_uint32 i = cluster.liveCount + k;
    call.StorePosition(i, origin);
    call.StoreConeVelocity(i, ConeLayout::kSpeed, cone);
  }
  call.random.Release();
  return requested;
}

}  // namespace QFX
