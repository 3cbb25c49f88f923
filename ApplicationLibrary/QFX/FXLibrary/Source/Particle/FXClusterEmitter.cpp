/*
 * Builds the parameter blocks of cluster emitters, gives them a helper for spawning particles and
 * registers the six emitter kinds. A block is made from a spec table and a parameter list, and the
 * same pass hands the initial scale and colour parameters over for the appearance's block. When
 * spawning, an FXEmitCall holds the cluster, the random source and the matrices. Its Matrices call
 * has to come before the position and cone velocity helpers, which otherwise work with identity
 * matrices.
 */
#include "ApplicationLibrary/QFX/FXLibrary/Source/Particle/FXClusterEmitter.h"

#include "ApplicationLibrary/QFX/FXLibrary/Include/QFX/Utility/FXParamClasses.h"
#include "ApplicationLibrary/QFX/FXLibrary/Source/Particle/FXClusterAppearance.h"
#include "ApplicationLibrary/QFX/FXLibrary/Source/Particle/FXClusterEmitterShared.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXCreatorRegistry.h"
#include "Math/Matrix.h"

namespace QFX {

FXClusterEmitter::~FXClusterEmitter() {}
void FXClusterEmitter::CopyParticle(tl_uint32, tl_uint32) {}
bool FXClusterEmitter::HandleCommand(tl_int32, void*) { return false; }
void FXClusterEmitter::Notify(tl_int32, void*, void*) {}

// The fallback covers a missing list or an index out of range: with count 3, index 3 gives the
// fallback and index 2 gives the list's own entry.
FXParam* QfxParamListGetObjectOr(FXParamSet* list, tl_int32 index, FXParam* fallback) {
  if (!list || index < 0 || index >= list->count) return fallback;
  return list->GetParam(index);
}

FXClusterPart* QfxBuildEmitterBlock(const FXEmitterBlockSpec& spec, FXClusterInitialParams* initial,
                                    FXParamSet* list, TLKR::TLAllocator* heap) {
  if (!list) return nullptr;
  constexpr tl_int32 kMostSlots = 8;
  FXParamSlotSpec slots[kMostSlots];
  // The slot array is fixed at eight, so entries of a spec beyond the eighth are not written.
  const tl_int32 n = spec.slotCount < kMostSlots ? spec.slotCount : kMostSlots;
  for (tl_int32 i = 0; i < n; ++i) {
    const FXEmitterSlotEntry& e = spec.slots[i];
    // An optional entry that is missing becomes an empty float parameter instead of going through
    // the plain lookup.
    FXParam* value = e.optional ? QfxParamListGetObjectOr(list, e.entry, FXGetEmptyFloatParam())
                                : FXBlockArgs::Entry(list, e.entry);
    slots[i] = FXParamSlotSpec{e.offset, value};
  }
  FXParamBlockWriter writer;
  // The order matters: Measure works out the layout, Write gets the memory, the values are then
  // put in at their offsets and Finish closes the block. A failure in the first two returns null
  // with the initial parameters untouched.
  if (!writer.Measure(spec.fixedBytes, slots, n)) return nullptr;
  if (!writer.Write(spec.typeCode, heap)) return nullptr;
  for (tl_int32 i = 0; i < spec.valueCount; ++i) {
    const FXEmitterValueEntry& v = spec.values[i];
    if (v.isFloat) {
      // One fallback field serves both kinds of value, so it is cast for the float ones.
      writer.PutFloat(v.offset, FXBlockArgs::Float(list, v.entry, static_cast<tl_float32>(v.fallback)));
    } else {
      writer.PutInt(v.offset, FXBlockArgs::Int(list, v.entry, v.fallback));
    }
  }
  if (initial) {
    // These are the list's own parameter pointers, not copies, so they depend on the list's
    // parameters staying alive.
    initial->initialScaleX = FXBlockArgs::Entry(list, spec.initialEntries[0]);
    initial->initialScaleY = FXBlockArgs::Entry(list, spec.initialEntries[1]);
    initial->initialThird = FXBlockArgs::Entry(list, spec.initialEntries[2]);
    initial->initialColour = QfxParamListGetObjectOr(list, spec.initialEntries[3], FXGetEmptyRGBAParam());
    initial->fixedScaleSelector = FXBlockArgs::Int(list, spec.fixedScaleEntry);
  }
  return writer.Finish(spec.source, spec.line);
}

// The random source is seeded from the timer for each call object. The last two matrices are only
// placeholders until Matrices fills them.
FXEmitCall::FXEmitCall(FXCluster& c, const void* block, const FXExternalValues* ctx)
    : cluster(c), view(block), context(ctx), random(static_cast<tl_int32>(QfxTimerSeed())) {
  clusterToWorld.AssignFromMatrix34(&c.emitterMatrix);
  particleToWorld.AssignFromMatrix34(&c.particleToWorldMat);
  clusterToParticle = Mtx44Identity;
  velocity = Mtx44Identity;
}

tl_float32 FXEmitCall::Slot(tl_uint32 offset) {
  return QfxEvaluateParamSlot(view.Slot(offset), cluster.currentTick, context, &seed);
}

// Draws a new seed first, so a ranged speed slot can differ from particle to particle. Slot on its
// own evaluates with whatever seed is current.
tl_float32 FXEmitCall::Speed(tl_uint32 offset) {
  seed = random.NextUInt();
  return Slot(offset);
}

void FXEmitCall::Matrices(tl_int32 emissionType) {
  FXEmitterUtility::ComputeEmissionMatrices(&clusterToParticle, &velocity, clusterToWorld, particleToWorld,
                                            emissionType);
}

Vec4 FXEmitCall::ToParticle(const Vec4& local) const {
  Vec4 out;
  // Forces the fourth component to 1 so that the matrix's translation applies, whatever the caller
  // left in it.
  const Vec4 p{local.x, local.y, local.z, 1.0f};
  TransformVector4(&out, &p, &clusterToParticle);
  return out;
}

void FXEmitCall::StorePosition(tl_uint32 i, const Vec4& position) {
  cluster.positionX[i] = position.x;
  cluster.positionY[i] = position.y;
  cluster.positionZ[i] = position.z;
}

void FXEmitCall::StoreVelocity(tl_uint32 i, const Vec4& v) {
  cluster.velocityX[i] = v.x;
  cluster.velocityY[i] = v.y;
  cluster.velocityZ[i] = v.z;
  // The birth tick is stamped here and not in StorePosition, so a new particle has to pass through
  // this method to get its age right.
  cluster.birthTick[i] = cluster.currentTick;
}

void FXEmitCall::StoreConeVelocity(tl_uint32 i, tl_uint32 speedOffset, const FXConeTerms& cone) {
  const tl_float32 speed = Speed(speedOffset);
  // The two random numbers are drawn in separate statements because C++ leaves the evaluation
  // order of call arguments open; the sequence stays speed seed, u1, u2.
  const tl_float32 u1 = random.NextFloat01();
  const tl_float32 u2 = random.NextFloat01();
  tl_float32 x, y, z;
  FXEmitterUtility::ComputeConeVelocity(&x, &y, &z, speed, u1, cone, u2, velocity);
  StoreVelocity(i, Vec4{x, y, z, 0.0f});
}

void FXEmitCall::StoreFaceConeVelocity(tl_uint32 i, tl_uint32 speedOffset, const FXConeTerms& cone,
                                       tl_int32 velocityAxis, tl_int32 face, const char* sourcePath) {
  const tl_float32 speed = Speed(speedOffset);
  const tl_float32 u1 = random.NextFloat01();
  const tl_float32 u2 = random.NextFloat01();
  const Vec4 tilted = FXEmitterUtility::TiltedConeVector(speed, u1, cone, u2);
  // The tilted vector is turned to the face's axis while still in the emitter's own frame, and
  // only then taken through the velocity matrix. Swapping the two steps would turn it about the
  // wrong axes.
  const Vec4 turned = FXEmitterUtility::MapToVelocityAxis(tilted, velocityAxis, face, sourcePath);
  Vec4 v;
  TransformVector4(&v, &turned, &velocity);
  StoreVelocity(i, v);
}

// Takes a velocity that is already final: neither the cone nor the velocity matrix is applied.
void FXEmitCall::Store(tl_uint32 i, const Vec4& position, tl_float32 vx, tl_float32 vy, tl_float32 vz) {
  StorePosition(i, position);
  StoreVelocity(i, Vec4{vx, vy, vz, 0.0f});
}

namespace {

// Adapts an emitter's typed static function to the registry's untyped signature. The cast is
// unchecked, so the work pointer must be an FXClusterInitialParams or null.
template <class Emitter>
FXClusterPart* BlockOf(void* work, FXParamSet* list, TLKR::TLAllocator* heap) {
  return Emitter::CreateParameterBlock(static_cast<FXClusterInitialParams*>(work), list, heap);
}

template <class Emitter>
FXClusterPart* InstanceOf(const void* block, const void* cluster, TLKR::TLAllocator* heap) {
  return Emitter::CreateInstance(block, static_cast<const FXCluster*>(cluster), heap);
}

template <class Emitter>
bool Register() {
  return FXRegisterEmitterCreator(Emitter::kTypeCode, &BlockOf<Emitter>, &InstanceOf<Emitter>);
}

}  // namespace

bool FXRegisterClusterEmitters() {
  // The chain stops at the first failure, so a false result can leave the earlier kinds registered
  // and the later ones not tried.
  return Register<FXClusterEmitter_Cone>() && Register<FXClusterEmitter_Square>() &&
         Register<FXClusterEmitter_Circle>() && Register<FXClusterEmitter_Sphere>() &&
         Register<FXClusterEmitter_Box>() && Register<FXClusterEmitter_EqualDistance>();
}

}  // namespace QFX
