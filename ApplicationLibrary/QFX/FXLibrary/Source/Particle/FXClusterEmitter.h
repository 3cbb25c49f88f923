// Cluster emitters: the part of a cluster that creates its particles. Once per step the
// cluster asks its emitter for new particles; for each one the emitter writes the birth
// tick, the start position and the start velocity into the cluster's arrays (in the
// cluster's particle space) at the places from the live count on. The six shapes share
// the block layout, the registration and the order of an Emit call; they differ in
// where a particle starts and how its velocity cone is aimed.
//
// A block is built once per effect definition (CreateParameterBlock, which also fills the
// appearance's initial values) and shared by every cluster made from it; an emitter
// object belongs to one cluster and does not own its block.
#pragma once

#include "ApplicationLibrary/QFX/FXLibrary/Include/QFX/Utility/FXCurveRecord.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXCreatableEffect.h"
#include "Math/MathTypes.h"

namespace TLKR {
class TLAllocator;
}

namespace QFX {

class FXParam;
class FXParamSet;
struct FXCluster;
struct FXClusterInitialParams;

class FXClusterEmitter : public FXClusterPart {
 public:
  explicit FXClusterEmitter(const void* block) : block_(block) {}
  ~FXClusterEmitter() override;
  // An emitter keeps no per-particle values: nothing to copy.
  virtual void CopyParticle(tl_uint32 destination, tl_uint32 source);
  // Writes new particles at the places liveCount, liveCount + 1, ...; the count written.
  // The requested count is already cut to the free places.
  virtual tl_uint32 Emit(FXCluster& cluster, const FXExternalValues* context, tl_uint32 requested) = 0;
  // Whether the block's emission (or emit) type is one Emit knows: Emit panics on any
  // other, so the draw body refuses such an emitter before its first step.
  virtual bool HasKnownType() const { return true; }
  // No emitter accepts a request.
  virtual bool HandleCommand(tl_int32 request, void* data);
  virtual void Notify(tl_int32 code, void* first, void* second);

  const void* GetParamBlock() const { return block_; }

 protected:
  const void* block_;
};

// The six shapes. Each has its block builder and creator as the registry takes them:
// CreateParameterBlock (initial values to fill (or null), list, heap) and
// CreateInstance (block, cluster record, heap).
#define QFX_CLUSTER_EMITTER_CLASS(Name, Code)                                                                  \
  class Name : public FXClusterEmitter {                                                                       \
   public:                                                                                                     \
    static constexpr tl_int32 kTypeCode = Code;                                                                \
    static const char kSourcePath[];                                                                           \
    static FXClusterPart* CreateParameterBlock(FXClusterInitialParams* initial, FXParamSet* list,            \
                                               TLKR::TLAllocator* heap);                                       \
    static FXClusterPart* CreateInstance(const void* block, const FXCluster* cluster, TLKR::TLAllocator* heap); \
    explicit Name(const void* block) : FXClusterEmitter(block) {}                                              \
    tl_uint32 Emit(FXCluster& cluster, const FXExternalValues* context, tl_uint32 requested) override;         \
    bool HasKnownType() const override;                                                                        \
  }

QFX_CLUSTER_EMITTER_CLASS(FXClusterEmitter_Box, 32);
QFX_CLUSTER_EMITTER_CLASS(FXClusterEmitter_Sphere, 31);
QFX_CLUSTER_EMITTER_CLASS(FXClusterEmitter_Circle, 30);
QFX_CLUSTER_EMITTER_CLASS(FXClusterEmitter_Square, 29);
QFX_CLUSTER_EMITTER_CLASS(FXClusterEmitter_Cone, 28);
#undef QFX_CLUSTER_EMITTER_CLASS

// A trail: particles at equal spacing along the path the emitter has moved since the
// last particle, independent of the frame rate.
class alignas(16) FXClusterEmitter_EqualDistance : public FXClusterEmitter {
 public:
  static constexpr tl_int32 kTypeCode = 117;
  static const char kSourcePath[];
  static FXClusterPart* CreateParameterBlock(FXClusterInitialParams* initial, FXParamSet* list,
                                             TLKR::TLAllocator* heap);
  static FXClusterPart* CreateInstance(const void* block, const FXCluster* cluster, TLKR::TLAllocator* heap);
  FXClusterEmitter_EqualDistance(const void* block, const FXCluster& cluster);
  tl_uint32 Emit(FXCluster& cluster, const FXExternalValues* context, tl_uint32 requested) override;
  bool HasKnownType() const override;

  const Vec4& GetLastEmitPosition() const { return lastEmitPosition_; }

 private:
  Vec4 lastEmitPosition_;
  tl_float32 unused_ = 0.0f;
};

// Byte offsets of the fixed parts (the 24-byte header first).
struct FXClusterEmitterBlock {
  struct Box {
    static constexpr tl_uint32 kSizeX = 24, kSizeY = 32, kSizeZ = 40, kHalfAngle = 48, kBias = 56, kSpeed = 64,
                               kVolume = 72, kEmitType = 76, kBytes = 80;
  };
  struct EqualDistance {
    static constexpr tl_uint32 kSlot1 = 24, kSlot2 = 32, kSlot3 = 40, kHalfAngle = 48, kBias = 56, kSpeed = 64,
                               kEntry9 = 72, kEmitType = 76, kSpacing = 80, kBytes = 88;
  };
  struct Sphere {
    static constexpr tl_uint32 kRadius = 24, kHalfAngle = 32, kBias = 40, kSpeed = 48, kVolume = 56, kSimple = 60,
                               kBytes = 64;
  };
  struct Circle {
    static constexpr tl_uint32 kRadius = 24, kHalfAngle = 32, kBias = 40, kSpeed = 48, kRadialBias = 56,
                               kSimple = 60, kEmissionType = 64, kBytes = 68;
  };
  struct Square {
    static constexpr tl_uint32 kEdge = 24, kHalfAngle = 32, kBias = 40, kEdgeBias = 48, kSpeed = 56,
                               kEmissionType = 64, kBytes = 68;
  };
  struct Cone {
    static constexpr tl_uint32 kHalfAngle = 24, kBias = 32, kSpeed = 40, kEmissionType = 48, kBytes = 52;
  };
};

// The entry of a list, or the default object when the index is not below the count.
FXParam* QfxParamListGetObjectOr(FXParamSet* list, tl_int32 index, FXParam* fallback);

// Registers the six emitters with the object-creator registry; false at the first refusal.
bool FXRegisterClusterEmitters();

}  // namespace QFX
