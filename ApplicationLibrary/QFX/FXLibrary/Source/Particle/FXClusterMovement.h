// Cluster movements: the part of a cluster that moves all its live particles every step,
// on the cluster's parallel arrays. Three kinds: plain acceleration (55), a random sway
// of the velocities (84, "yurayura") and a partial follow of the emitter's motion (105).
// Gravity, the speed change and the wind and force field of the graphics thread's force
// manager apply to every kind.
//
// A block is built once per effect definition and shared; a movement object belongs to
// one cluster. The cluster's owner calls Move before the emitter runs, AddParticles with
// the new particles after it and CopyParticle when it compacts its arrays.
#pragma once

#include "ApplicationLibrary/QFX/FXLibrary/Include/QFX/Utility/FXCurveRecord.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXCreatableEffect.h"
#include "Math/MathTypes.h"

namespace TLKR {
class TLAllocator;
}

namespace QFX {

class FXParamSet;
struct FXCluster;

// Byte offsets of the fixed parts.
struct FXClusterMovementBlock {
  static constexpr tl_uint32 kGravity = 24;
  static constexpr tl_uint32 kSpeedChange = 32;
  static constexpr tl_uint32 kSpeedChangeScale = 40;
  static constexpr tl_uint32 kForceId = 48;
  static constexpr tl_uint32 kWindFactor = 52;
  static constexpr tl_uint32 kSwayAngle = 56;
  static constexpr tl_uint32 kSwayInterval = 64;
  static constexpr tl_uint32 kFollowRatio = 68;
  static constexpr tl_uint32 kPartialFollowBytes = 76;
  static constexpr tl_uint32 kYurayuraBytes = 68;
  static constexpr tl_uint32 kAccelerationBytes = 56;
};

class FXClusterMovement : public FXClusterPart {
 public:
  FXClusterMovement(const void* block, TLKR::TLAllocator* allocator) : block_(block), allocator_(allocator) {}
  ~FXClusterMovement() override;
  // Copies the particle's seed (when the kind keeps seeds).
  virtual void CopyParticle(tl_uint32 destination, tl_uint32 source);
  // The n particles the emitter appended behind the live ones: one seed each, and the
  // kind's per-step bookkeeping.
  virtual void AddParticles(FXCluster& cluster, const FXExternalValues* context, tl_uint32 n);
  // Moves every live particle (nothing without live particles).
  virtual void Move(FXCluster& cluster, const FXExternalValues* context) = 0;
  // No movement accepts a request.
  virtual bool Query(tl_int32 request, void* data);

  // Allocates the seed array when a per-particle slot draws; false when that fails.
  bool Init(const FXCluster& cluster);
  const void* GetParamBlock() const { return block_; }
  const tl_uint32* GetSeeds() const { return seeds_; }

  // The library-wide gravity direction, (0, -1, 0, 0) at start.
  static Vec4 gravityDirection;

 protected:
  // The integrator every kind ends its Move with.
  void Integrate(FXCluster& cluster, const FXExternalValues* context);
  // Turns the live particles' velocities by random angles of up to the sway slot.
  void Sway(FXCluster& cluster, const FXExternalValues* context);
  // The class-wide generator of the seeds.
  virtual tl_uint32 NextSeed() = 0;

  const void* block_;
  TLKR::TLAllocator* allocator_;
  tl_uint32* seeds_ = nullptr;
  tl_int32 stepCounter_ = 0;
};

class FXClusterMovement_Acceleration : public FXClusterMovement {
 public:
  static constexpr tl_int32 kTypeCode = 55;
  static const char kSourcePath[];
  static FXClusterPart* CreateParameterBlock(FXParamSet* list, TLKR::TLAllocator* heap);
  static FXClusterPart* CreateInstance(const void* block, const FXCluster* cluster, TLKR::TLAllocator* heap);
  using FXClusterMovement::FXClusterMovement;
  void Move(FXCluster& cluster, const FXExternalValues* context) override;

 protected:
  tl_uint32 NextSeed() override;
};

class FXClusterMovement_Yurayura : public FXClusterMovement {
 public:
  static constexpr tl_int32 kTypeCode = 84;
  static const char kSourcePath[];
  static FXClusterPart* CreateParameterBlock(FXParamSet* list, TLKR::TLAllocator* heap);
  static FXClusterPart* CreateInstance(const void* block, const FXCluster* cluster, TLKR::TLAllocator* heap);
  using FXClusterMovement::FXClusterMovement;
  void AddParticles(FXCluster& cluster, const FXExternalValues* context, tl_uint32 n) override;
  void Move(FXCluster& cluster, const FXExternalValues* context) override;
  tl_int32 GetStepCounter() const { return stepCounter_; }

 protected:
  tl_uint32 NextSeed() override;
};

class alignas(16) FXClusterMovement_PartialFollow : public FXClusterMovement {
 public:
  static constexpr tl_int32 kTypeCode = 105;
  static const char kSourcePath[];
  static FXClusterPart* CreateParameterBlock(FXParamSet* list, TLKR::TLAllocator* heap);
  static FXClusterPart* CreateInstance(const void* block, const FXCluster* cluster, TLKR::TLAllocator* heap);
  FXClusterMovement_PartialFollow(const void* block, TLKR::TLAllocator* allocator);
  void AddParticles(FXCluster& cluster, const FXExternalValues* context, tl_uint32 n) override;
  void Move(FXCluster& cluster, const FXExternalValues* context) override;

 protected:
  tl_uint32 NextSeed() override;

 private:
  Mtx44 reference_;
};

// Registers the three movements with the object-creator registry; false at the first
// refusal.
bool FXRegisterClusterMovements();

}  // namespace QFX
