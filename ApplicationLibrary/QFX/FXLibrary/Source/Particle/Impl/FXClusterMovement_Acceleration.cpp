/*
 * Moves particles by the shared Integrate step alone, with no sway or follow added. CreateInstance
 * returns an instance only after Init has succeeded, and Move then does nothing while the cluster
 * is empty.
 */
#include "ApplicationLibrary/QFX/FXLibrary/Include/QFX/Utility/FXRandom.h"
#include "ApplicationLibrary/QFX/FXLibrary/Source/Particle/FXClusterMovementShared.h"
#include "ApplicationLibrary/QFX/FXLibrary/Source/Particle/FXParticleRecords.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"

namespace QFX {

const char FXClusterMovement_Acceleration::kSourcePath[] = "Source/Particle/Impl/FXClusterMovement_Acceleration";

FXClusterPart* FXClusterMovement_Acceleration::CreateParameterBlock(FXParamSet* list, TLKR::TLAllocator* heap) {
  return QfxBuildMovementBlock(kTypeCode, FXClusterMovementBlock::kAccelerationBytes, kSourcePath, 124, list, heap);
}

FXClusterPart* FXClusterMovement_Acceleration::CreateInstance(const void* block, const FXCluster* cluster,
                                                              TLKR::TLAllocator* heap) {
  if (!block || !cluster || !heap) return nullptr;
  auto* made = new (4, heap) FXClusterMovement_Acceleration(block, heap);
  // Init can fail after the object exists, so it is deleted here and the caller sees null, just as
  // for a missing argument.
  if (made && !made->Init(*cluster)) {
    TLDelete(made);
    return nullptr;
  }
  return made;
}

void FXClusterMovement_Acceleration::Move(FXCluster& cluster, const FXExternalValues* context) {
  if (cluster.liveCount == 0) return;
  Integrate(cluster, context);
}

// The generator is a function static: it is seeded once, at the first call, and shared by the
// instances of this class, so their seeds come from one sequence.
tl_uint32 FXClusterMovement_Acceleration::NextSeed() {
  static FXRandom random(static_cast<tl_int32>(QfxTimerSeed()));
  return random.NextUInt();
}

}  // namespace QFX
