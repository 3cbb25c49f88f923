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

}  // namespace QFX
