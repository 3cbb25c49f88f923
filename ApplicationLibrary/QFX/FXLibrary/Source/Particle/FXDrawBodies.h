// The draw bodies of the HG binding's particle and cluster draw entities. Each entity
// owns one body and forwards its commands to it: a particle body keeps the particle
// record up to date and asks its appearance for bounds and drawing; a cluster body
// keeps the cluster record with its per-particle arrays and runs the cluster's step
// (retire the expired particles, let the emitter append new ones, let the movement move
// them and the appearance update them) and draws through the appearance.
//
// Before every update and draw a body evaluates its blocks' bindings (the instance's
// runtime variables, then the owner's override list) into the evaluation context the
// objects evaluate their slots with. Bodies are used on the thread that applies the
// commands; they take no locks.
#pragma once

#include "ApplicationLibrary/QFX/FXLibrary/Include/QFX/Utility/FXCurveRecord.h"
#include "ApplicationLibrary/QFX/FXLibrary/Source/Particle/FXParticleRecords.h"

namespace TLKR {
class TLAllocator;
}

namespace QFX {

class FXClusterAppearance;
class FXClusterEmitter;
class FXClusterMovement;
class FXParticleAppearance;

// Writes rpNum floats: for entry i the slot of the second table evaluated at the value
// of the runtime variable of the first table (0 when the instance does not set it),
// with no evaluation context and the seed of 1.0f's bit pattern.
void QfxEvaluateBindings(tl_float32* out, const tl_uint32* firstTable, const tl_uint8* block, tl_uint32 secondTable,
                         tl_uint32 rpNum, FXInstance* instance);
// The binding count of a block (0 for null).
tl_uint32 QfxBindingCount(const void* block);
// Evaluates all bindings of a block into out (room for QfxBindingCount floats).
void QfxEvaluateBlockBindings(tl_float32* out, const void* block, FXInstance* instance);

class alignas(16) FXParticleDrawBody {
 public:
  // Null for a null owner or block or a failed allocation.
  static FXParticleDrawBody* Create(FXInstance* owner, const void* block, tl_float32 startTime,
                                    TLKR::TLAllocator* allocator);
  // Runs the destructor and gives the body back to its allocator.
  static void Destroy(FXParticleDrawBody* body);

  // Replaces the appearance object by one the registry makes for the block (the first
  // update applied at once); false when none is made.
  bool SetAppearance(const void* block, const void* resources);
  // Nothing without an appearance object.
  void Update(const FXUpdateInfo& info);
  void SetEndTime(tl_float32 time);
  bool HandleCommand(tl_int32 request, void* data);
  void Draw(void* drawArguments);

  const FXParticle& GetRecord() const { return record_; }
  FXParticleAppearance* GetAppearance() const { return appearance_; }

 private:
  FXParticleDrawBody(TLKR::TLAllocator* allocator) : allocator_(allocator) {}
  ~FXParticleDrawBody();

  TLKR::TLAllocator* allocator_;
  const void* block_ = nullptr;
  FXParticleAppearance* appearance_ = nullptr;
  FXParticle record_ = {};
};

class alignas(16) FXClusterDrawBody {
 public:
  // The most places a cluster holds: the 16-bit index limit of its point sprites.
  static constexpr tl_int32 kMostCapacity = 65536;

  // The body with its arrays for a capacity (a negative capacity counts as 0, one above
  // kMostCapacity as kMostCapacity); null for a null owner or block or a failed
  // allocation.
  static FXClusterDrawBody* Create(FXInstance* owner, const void* block, tl_int32 capacity, tl_float32 startTime,
                                   TLKR::TLAllocator* allocator);
  static void Destroy(FXClusterDrawBody* body);

  // Each replaces its object by one the registry makes for the block; false (and the
  // slot empty) when none is made, or for an emitter whose emission type it cannot emit.
  bool SetEmitter(const void* block);
  bool SetMovement(const void* block);
  bool SetAppearance(const void* block, const void* resources);
  // One cluster step; nothing unless all three objects exist.
  void Update(const FXUpdateInfo& info);
  // The three objects' answers ORed.
  bool HandleCommand(tl_int32 request, void* data);
  void Draw(void* drawArguments);

  const FXCluster& GetRecord() const { return record_; }
  FXClusterEmitter* GetEmitter() const { return emitter_; }
  FXClusterMovement* GetMovement() const { return movement_; }
  FXClusterAppearance* GetAppearance() const { return appearance_; }

 private:
  FXClusterDrawBody(TLKR::TLAllocator* allocator) : allocator_(allocator) {}
  ~FXClusterDrawBody();
  // Step 3: retires the particles whose life has run out.
  void Retire();

  TLKR::TLAllocator* allocator_;
  const void* emitterBlock_ = nullptr;
  const void* movementBlock_ = nullptr;
  const void* appearanceBlock_ = nullptr;
  FXClusterEmitter* emitter_ = nullptr;
  FXClusterMovement* movement_ = nullptr;
  FXClusterAppearance* appearance_ = nullptr;
  FXCluster record_;
};

}  // namespace QFX
