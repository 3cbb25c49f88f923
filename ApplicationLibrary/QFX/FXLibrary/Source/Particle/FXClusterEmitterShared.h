// The pieces every cluster emitter class uses: its block description and builder, and
// the per-call state of an Emit (the generator, the evaluation seed, the matrices).
#pragma once

#include "ApplicationLibrary/QFX/FXLibrary/Include/QFX/Utility/FXParamBlockWriter.h"
#include "ApplicationLibrary/QFX/FXLibrary/Include/QFX/Utility/FXRandom.h"
#include "ApplicationLibrary/QFX/FXLibrary/Include_Local/QFX/Utility/FXEmitterUtility.h"
#include "ApplicationLibrary/QFX/FXLibrary/Source/Particle/FXClusterEmitter.h"
#include "ApplicationLibrary/QFX/FXLibrary/Source/Particle/FXParticleRecords.h"

namespace QFX {

// One slot: where it goes and the list entry it comes from; an optional entry that is
// missing takes the shared zero value (an absent one is written as the absent kind).
struct FXEmitterSlotEntry {
  tl_uint32 offset;
  tl_int32 entry;
  bool optional = false;
};
// One integer or float behind the slots.
struct FXEmitterValueEntry {
  tl_uint32 offset;
  tl_int32 entry;
  tl_int32 fallback;
  bool isFloat = false;
};
struct FXEmitterBlockSpec {
  tl_int32 typeCode;
  tl_uint32 fixedBytes;
  const char* source;
  tl_int32 line;
  const FXEmitterSlotEntry* slots;
  tl_int32 slotCount;
  const FXEmitterValueEntry* values;
  tl_int32 valueCount;
  // The entries of the initial scale X, scale Y, third value and colour, then the
  // integer entry of the fixed-scale flag.
  tl_int32 initialEntries[4];
  tl_int32 fixedScaleEntry;
};

// Null for a null list, a slot without a block form or a failed allocation.
FXClusterPart* QfxBuildEmitterBlock(const FXEmitterBlockSpec& spec, FXClusterInitialParams* initial,
                                    FXParamSet* list, TLKR::TLAllocator* heap);

// What one Emit call works with: the generator seeded from the timer, the evaluation
// seed, the cluster's two matrices in row-vector form and the emission matrices.
struct FXEmitCall {
  FXEmitCall(FXCluster& cluster, const void* block, const FXExternalValues* context);
  // A slot at the cluster's current tick with the call's seed.
  tl_float32 Slot(tl_uint32 offset);
  // The speed of one particle: the seed is the generator's next raw value.
  tl_float32 Speed(tl_uint32 offset);
  void Matrices(tl_int32 emissionType);
  // Stores position, velocity and the birth tick of place i.
  void Store(tl_uint32 i, const Vec4& position, tl_float32 vx, tl_float32 vy, tl_float32 vz);
  void StorePosition(tl_uint32 i, const Vec4& position);
  void StoreVelocity(tl_uint32 i, const Vec4& velocity);
  // The velocity of place i in the emission cone: the speed at the offset, then two
  // draws of the generator for the direction.
  void StoreConeVelocity(tl_uint32 i, tl_uint32 speedOffset, const FXConeTerms& cone);
  // The same draws for the box-face emitters: the tilted cone vector turned onto the
  // velocity axis for the face, then through the velocity matrix.
  void StoreFaceConeVelocity(tl_uint32 i, tl_uint32 speedOffset, const FXConeTerms& cone, tl_int32 velocityAxis,
                             tl_int32 face, const char* sourcePath);
  // Position (w 1) times clusterToParticleMat.
  Vec4 ToParticle(const Vec4& local) const;

  FXCluster& cluster;
  FXParamBlockView view;
  const FXExternalValues* context;
  FXRandom random;
  tl_uint32 seed = 0;
  Mtx44 clusterToWorld;
  Mtx44 particleToWorld;
  Mtx44 clusterToParticle;
  Mtx44 velocity;
};

}  // namespace QFX
