/*
 * Moves particles with the shared sway step followed by the shared integration. AddParticles lets
 * the base class take in the new particles and then advances stepCounter_, while Move leaves an
 * empty cluster alone.
 */
#include "ApplicationLibrary/QFX/FXLibrary/Include/QFX/Utility/FXRandom.h"
#include "ApplicationLibrary/QFX/FXLibrary/Source/Particle/FXClusterMovementShared.h"
#include "ApplicationLibrary/QFX/FXLibrary/Source/Particle/FXParticleRecords.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"

namespace QFX {

const char FXClusterMovement_Yurayura::kSourcePath[] = "Source/Particle/Impl/FXClusterMovement_Yurayura";

FXClusterPart* FXClusterMovement_Yurayura::CreateParameterBlock(FXParamSet* list, TLKR::TLAllocator* heap) {
  return QfxBuildMovementBlock(kTypeCode, FXClusterMovementBlock::kYurayuraBytes, kSourcePath, 133, list, heap);
}

FXClusterPart* FXClusterMovement_Yurayura::CreateInstance(const void* block, const FXCluster* cluster,
                                                          TLKR::TLAllocator* heap) {
  if (!block || !cluster || !heap) return nullptr;
  auto* made = new (4, heap) FXClusterMovement_Yurayura(block, heap);
  // When Init fails the object is deleted and null is returned, so the caller does not have to
  // clean up.
  if (made && !made->Init(*cluster)) {
    TLDelete(made);
    return nullptr;
  }
  return made;
}

void FXClusterMovement_Yurayura::AddParticles(FXCluster& cluster, const FXExternalValues* context, tl_uint32 n) {
  FXClusterMovement::AddParticles(cluster, context, n);
  ++stepCounter_;
}

void FXClusterMovement_Yurayura::Move(FXCluster& cluster, const FXExternalValues* context) {
  if (cluster.liveCount == 0) return;
  // Sway runs ahead of Integrate, the same order the partial-follow movement uses; swapping them
  // would change what Integrate works on.
  Sway(cluster, context);
  Integrate(cluster, context);
}

// One generator, seeded on first use, serves the instances of this class, so creating another does
// not restart the sequence.
tl_uint32 FXClusterMovement_Yurayura::NextSeed() {
  static FXRandom random(static_cast<tl_int32>(QfxTimerSeed()));
  return random.NextUInt();
}

}  // namespace QFX
