/*
 * Drives single particles and particle clusters through their steps and draws them. A particle
 * body feeds one record to an appearance; a cluster body owns the particle arrays and passes them
 * to an emitter, a movement and an appearance, each made from its own block. A cluster step
 * retires dead particles, moves the survivors, emits new ones, computes the bounds and only then
 * raises the live count. The parts rely on that order, since they find the new particles behind
 * the old count. Values bound to the owning instance are evaluated afresh for each update and
 * draw, in temporary memory.
 */
#include "ApplicationLibrary/QFX/FXLibrary/Source/Particle/FXDrawBodies.h"

#include <cstring>
#include <limits>
#include <new>

#include "ApplicationLibrary/QFX/FXLibrary/Include/QFX/Utility/FXParam.h"
#include "ApplicationLibrary/QFX/FXLibrary/Include/QFX/Utility/FXParamBlockWriter.h"
#include "ApplicationLibrary/QFX/FXLibrary/Include/QFX/Utility/FXRandom.h"
#include "ApplicationLibrary/QFX/FXLibrary/Source/Builder/QfxBuilderHelpers.h"
#include "ApplicationLibrary/QFX/FXLibrary/Source/Particle/FXClusterAppearance.h"
#include "ApplicationLibrary/QFX/FXLibrary/Source/Particle/FXClusterEmitter.h"
#include "ApplicationLibrary/QFX/FXLibrary/Source/Particle/FXClusterMovement.h"
#include "ApplicationLibrary/QFX/FXLibrary/Source/Particle/FXParticleAppearance.h"
#include "ApplicationLibrary/QFX/FXLibrary/Source/Particle/Impl/FXClusterAppearance_Billboard.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXCreatorRegistry.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXInstance.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXParticleAppearanceRegistry.h"
#include "ClassLibrary/Core/Kernel/Heap/TLTemporaryHeap.h"
#include "ClassLibrary/Core/Kernel/Memory/TLAllocator.h"
#include "ClassLibrary/Core/System/TLTrace.h"
#include "Math/Matrix.h"

namespace QFX {

namespace {

// Every binding starts from this seed, so a binding curve that draws gives the same result for the
// same input.
constexpr tl_uint32 kDummySeed = 0x3F800000u;
// The common header of every cluster appearance block.
typedef FXClusterBillboardBlock CommonBlock;

tl_float32 BodyF(tl_float64 v) { return static_cast<tl_float32>(v); }

// Copies the bytes out, so the offset need not be aligned for a 32-bit read.
tl_uint32 Word(const void* block, tl_uint32 offset) {
  tl_uint32 w;
  std::memcpy(&w, static_cast<const tl_uint8*>(block) + offset, 4);
  return w;
}

// Runs the object's destructor and frees it through the allocator; nothing for null.
template <class T>
void QfxDeleteObject(T*& object, TLKR::TLAllocator* allocator) {
  if (!object) return;
  object->~T();
  allocator->Free(object);
  // Clearing the pointer lets a setter delete the old part and then fail to create a new one
  // without the destructor freeing the old one again.
  object = nullptr;
}

// The class-wide generators of the particle seeds and the life seeds, seeded from the
// timer on first use.
FXRandom& ParticleSeedRandom() {
  static FXRandom random(static_cast<tl_int32>(QfxTimerSeed()));
  return random;
}
// Kept apart from the particle seeds, so the number of cluster particles born does not shift the
// seeds that single particles get.
FXRandom& LifeSeedRandom() {
  static FXRandom random(static_cast<tl_int32>(QfxTimerSeed()));
  return random;
}

void CopyMatrix(Mtx34* out, const tl_float32 (&m)[3][4]) { std::memcpy(out->m, m, sizeof(out->m)); }

// An unlimited box stands in until the first Update has computed a real one.
void OpenBounds(Vec4* min, Vec4* max) {
  const tl_float32 inf = std::numeric_limits<tl_float32>::infinity();
  *min = Vec4{-inf, -inf, -inf, 0.0f};
  *max = Vec4{inf, inf, inf, 0.0f};
}

}  // namespace

// The first table holds 4-byte ids of runtime values, the second 8-byte curve slots at a byte
// offset from the block's start. Entry i feeds value i into curve i: with the second table at 96,
// entry 2 is read at 112. Without an instance each curve is evaluated at 0.
void QfxEvaluateBindings(tl_float32* out, const tl_uint32* firstTable, const tl_uint8* block, tl_uint32 secondTable,
                         tl_uint32 rpNum, FXInstance* instance) {
  const FXParamBlockView view(block);
  for (tl_uint32 i = 0; i < rpNum; ++i) {
    tl_uint32 id;
    std::memcpy(&id, firstTable + i, 4);
    const tl_float32 value = instance ? FXGetRuntimeValue(instance, static_cast<tl_int32>(id)) : 0.0f;
    tl_uint32 seed = kDummySeed;
    // No external values are passed, because these results are themselves the external values of
    // the block's other slots.
    out[i] = QfxEvaluateParamSlot(view.Slot(secondTable + 8 * i), value, nullptr, &seed);
  }
}

tl_uint32 QfxBindingCount(const void* block) { return block ? FXParamBlockView(block).GetRpNum() : 0; }

// The caller provides room for QfxBindingCount(block) floats. Nothing is written for a null block
// or one without bindings.
void QfxEvaluateBlockBindings(tl_float32* out, const void* block, FXInstance* instance) {
  const tl_uint32 n = QfxBindingCount(block);
  if (n == 0) return;
  const tl_uint8* bytes = static_cast<const tl_uint8*>(block);
  // Both header words are offsets from the block's start; the first becomes a pointer here, the
  // second is passed on as an offset.
  QfxEvaluateBindings(out, reinterpret_cast<const tl_uint32*>(bytes + Word(block, FXParamBlockHeader::kFirstTable)),
                      bytes, Word(block, FXParamBlockHeader::kSecondTable), n, instance);
}

// ---- particles ----

FXParticleDrawBody* FXParticleDrawBody::Create(FXInstance* owner, const void* block, tl_float32 startTime,
                                               TLKR::TLAllocator* allocator) {
  // The body comes without an appearance: Update and Draw do nothing until SetAppearance has
  // succeeded.
  if (!owner || !block || !allocator) return nullptr;
  void* memory = allocator->AllocateAligned(sizeof(FXParticleDrawBody), 16);
  if (!memory) return nullptr;
  FXParticleDrawBody* body = new (memory) FXParticleDrawBody(allocator);
  body->record_.Init(owner, block, startTime, ParticleSeedRandom().NextUInt());
  return body;
}

void FXParticleDrawBody::Destroy(FXParticleDrawBody* body) {
  if (!body) return;
  // The allocator is a member, so it has to be read before the destructor ends the object's life.
  TLKR::TLAllocator* allocator = body->allocator_;
  body->~FXParticleDrawBody();
  allocator->Free(body);
}

FXParticleDrawBody::~FXParticleDrawBody() { QfxDeleteObject(appearance_, allocator_); }

// Replaces the appearance, deleting the old one first. On failure the body is left with no
// appearance and no block, not with the previous pair.
bool FXParticleDrawBody::SetAppearance(const void* block, const void* resources) {
  QfxDeleteObject(appearance_, allocator_);
  block_ = nullptr;
  appearance_ = static_cast<FXParticleAppearance*>(FXCreateParticleAppearance(block, resources, &record_, allocator_));
  if (!appearance_) return false;
  block_ = block;
  // A neutral update in the record's present place, with white colour and scale 1, gives the new
  // appearance and the bounds a first state before anything is drawn.
  FXUpdateInfo first = {};
  std::memcpy(first.world, record_.particleToWorldMat.m, sizeof(first.world));
  std::memcpy(first.second, Mtx34Identity.m, sizeof(first.second));
  // The first update carries the record's current age as its time, as it stands.
  first.time = record_.currentAge;
  first.packedColor = 0xFFFFFFFFu;
  first.scale[0] = first.scale[1] = first.scale[2] = 1.0f;
  Update(first);
  return true;
}

void FXParticleDrawBody::Update(const FXUpdateInfo& info) {
  if (!appearance_) return;
  CopyMatrix(&record_.particleToWorldMat, info.world);
  // Has to come before the next assignment, which overwrites the age being saved.
  record_.previousAge = record_.currentAge;
  record_.currentAge = BodyF(static_cast<tl_float64>(info.time) - record_.startTime);
  record_.packedColor = info.packedColor;
  record_.scaleX = info.scale[0];
  record_.scaleY = info.scale[1];
  record_.scaleZ = info.scale[2];
  TLKR::TLTemporaryHeap scratch;
  const tl_uint32 n = QfxBindingCount(block_);
  tl_float32* values = n ? static_cast<tl_float32*>(TLKR::TLTemporaryHeap::AllocateAligned(4 * n, 16)) : nullptr;
  if (values) QfxEvaluateBlockBindings(values, block_, record_.owner);
  // When the temporary allocation fails, the count is 0 as well, so the pair never announces
  // values behind a null pointer.
  const FXExternalValues context{values, values ? n : 0};
  // The translation is the fourth column of the 3x4 matrix.
  const Vec4 at{record_.particleToWorldMat.m[0][3], record_.particleToWorldMat.m[1][3],
                record_.particleToWorldMat.m[2][3], 1.0f};
  record_.boundsMin = at;
  record_.boundsMax = at;
  // The box starts as a single point at the particle's origin, and whatever the appearance leaves
  // in it becomes the record's bounds.
  FXBounds box{at, at};
  appearance_->Update(&box, record_, &context);
  record_.boundsMin = box.min;
  record_.boundsMax = box.max;
}

void FXParticleDrawBody::SetEndTime(tl_float32 time) {
  // Stored relative to the start, on the same scale as currentAge: start 10 and end 12.5 give 2.5.
  record_.endTime = BodyF(static_cast<tl_float64>(time) - record_.startTime);
}

bool FXParticleDrawBody::HandleCommand(tl_int32 request, void* data) {
  return appearance_ ? appearance_->Query(request, data) : false;
}

void FXParticleDrawBody::Draw(void* drawArguments) {
  if (!appearance_) return;
  TLKR::TLTemporaryHeap scratch;
  const tl_uint32 n = QfxBindingCount(block_);
  tl_float32* values = n ? static_cast<tl_float32*>(TLKR::TLTemporaryHeap::AllocateAligned(4 * n, 16)) : nullptr;
  // The values that Update computed lived only for that call, so the bindings are evaluated again
  // here.
  if (values) QfxEvaluateBlockBindings(values, block_, record_.owner);
  const FXExternalValues context{values, values ? n : 0};
  appearance_->Draw(drawArguments, record_, &context);
}

// ---- clusters ----

FXClusterDrawBody* FXClusterDrawBody::Create(FXInstance* owner, const void* block, tl_int32 capacity,
                                             tl_float32 startTime, TLKR::TLAllocator* allocator) {
  if (!owner || !block || !allocator) return nullptr;
  // A capacity from the data is kept to what the arrays can hold before anything is
  // allocated from it.
  const tl_uint32 places = capacity < 0 ? 0u : capacity > kMostCapacity ? static_cast<tl_uint32>(kMostCapacity)
                                                                          : static_cast<tl_uint32>(capacity);
  void* memory = allocator->AllocateAligned(sizeof(FXClusterDrawBody), 16);
  if (!memory) return nullptr;
  FXClusterDrawBody* body = new (memory) FXClusterDrawBody(allocator);
  FXCluster& r = body->record_;
  r.owner = owner;
  r.block = block;
  r.capacity = places;
  r.startTime = startTime;
  OpenBounds(&r.boundsMin, &r.boundsMax);
  r.emitterMatrix = owner->GetWorldMatrix();
  const FXParamBlockView view(block);
  // With the follow flag set, particle space is the owner's space and the particles travel with
  // it. Otherwise it is world space, and particles stay behind when the owner moves.
  r.particleToWorldMat = view.Int(CommonBlock::kFollow) != 0 ? owner->GetWorldMatrix() : Mtx34Identity;
  // A capacity of 0 needs no arrays and is not a failure. Life seeds are requested only when
  // lifetimes vary, which is why later code tests lifeSeed before using it.
  if (places != 0 && !r.AllocateArrays(allocator, places, view.Float(CommonBlock::kLifeSpanRateRange) != 0.0f)) {
    Destroy(body);
    return nullptr;
  }
  return body;
}

void FXClusterDrawBody::Destroy(FXClusterDrawBody* body) {
  if (!body) return;
  TLKR::TLAllocator* allocator = body->allocator_;
  body->~FXClusterDrawBody();
  allocator->Free(body);
}

// The parts were created with a pointer to the record, so they go before its arrays are freed.
FXClusterDrawBody::~FXClusterDrawBody() {
  QfxDeleteObject(emitter_, allocator_);
  QfxDeleteObject(movement_, allocator_);
  QfxDeleteObject(appearance_, allocator_);
  record_.FreeArrays();
}

bool FXClusterDrawBody::SetEmitter(const void* block) {
  QfxDeleteObject(emitter_, allocator_);
  emitterBlock_ = nullptr;
  emitter_ = static_cast<FXClusterEmitter*>(FXCreateClusterEmitter(block, &record_, allocator_));
  if (!emitter_) return false;
  // HasKnownType is asked before the block is recorded, so a refused emitter leaves both members
  // null and Update then skips the whole cluster.
  if (!emitter_->HasKnownType()) {
    // A definition's emitter of an unknown emission type: this cluster emits nothing
    // rather than stopping the drawing thread at its first step.
    TLTrace("FXClusterDrawBody: emitter of type code %d has an emission type it cannot emit: refused",
            FXParamBlockView(block).GetTypeCode());
    QfxDeleteObject(emitter_, allocator_);
    emitter_ = nullptr;
    return false;
  }
  emitterBlock_ = block;
  return true;
}

bool FXClusterDrawBody::SetMovement(const void* block) {
  QfxDeleteObject(movement_, allocator_);
  movementBlock_ = nullptr;
  movement_ = static_cast<FXClusterMovement*>(FXCreateClusterMovement(block, &record_, allocator_));
  if (!movement_) return false;
  movementBlock_ = block;
  return true;
}

bool FXClusterDrawBody::SetAppearance(const void* block, const void* resources) {
  QfxDeleteObject(appearance_, allocator_);
  appearanceBlock_ = nullptr;
  appearance_ = static_cast<FXClusterAppearance*>(FXCreateClusterObject(block, &record_, resources, allocator_));
  if (!appearance_) return false;
  appearanceBlock_ = block;
  return true;
}

// Removes expired particles by moving the last live one into each gap, so the live range stays
// dense but its order changes. Update calls this only after checking that all three parts exist;
// they are used here without a test.
void FXClusterDrawBody::Retire() {
  FXCluster& r = record_;
  if (r.liveCount == 0) return;
  const FXParamBlockView view(r.block);
  const tl_float32 lifeSpan = view.Float(CommonBlock::kLifeSpanSec);
  // A lifetime is base plus a random share of range. Span 2, minimum rate 0.5 and rate range 1
  // give base 1 and range 2, so a draw of 0.25 means a life of 1.5.
  const tl_float32 base = BodyF(static_cast<tl_float64>(lifeSpan) * view.Float(CommonBlock::kLifeSpanRateMin));
  const tl_float32 range = BodyF(static_cast<tl_float64>(lifeSpan) * view.Float(CommonBlock::kLifeSpanRateRange));
  // With a capacity of 0 this wraps around, but the test of live returns before the value is used.
  tl_uint32 last = (r.liveCount < r.capacity ? r.liveCount : r.capacity) - 1;
  tl_uint32 dead = 0;
  tl_uint32 i = 0;
  const tl_uint32 live = r.liveCount < r.capacity ? r.liveCount : r.capacity;
  if (live == 0) return;
  while (i <= last) {
    tl_float32 life = base;
    if (r.lifeSeed) {
      // Drawing from a copy leaves the stored seed alone, so the particle gets the same lifetime
      // at each check.
      tl_uint32 copy = r.lifeSeed[i];
      life = BodyF(static_cast<tl_float64>(range) * XorShiftRandomFloat(&copy) + base);
    }
    // The end itself counts as expired: born at 1 with a life of 2, a particle goes at tick 3.
    if (BodyF(static_cast<tl_float64>(r.birthTick[i]) + life) <= r.currentTick) {
      ++dead;
      // No particle is left to fill the gap. Leaving here also keeps last from being decremented
      // below 0 when the only particle dies.
      if (i == last) break;
      // After the copy, i stays where it is so that the moved particle is checked too. With 4 live
      // and only place 1 expired, place 3 moves to 1, last becomes 2, places 1 and 2 are checked
      // and 3 remain live.
      r.birthTick[i] = r.birthTick[last];
      r.positionX[i] = r.positionX[last];
      r.positionY[i] = r.positionY[last];
      r.positionZ[i] = r.positionZ[last];
      r.velocityX[i] = r.velocityX[last];
      r.velocityY[i] = r.velocityY[last];
      r.velocityZ[i] = r.velocityZ[last];
      if (r.lifeSeed) r.lifeSeed[i] = r.lifeSeed[last];
      // Each part may keep its own per-particle data, which must follow the same move to stay in
      // line with the arrays.
      emitter_->CopyParticle(i, last);
      movement_->CopyParticle(i, last);
      appearance_->CopyParticle(i, last);
      --last;
    } else {
      ++i;
    }
  }
  r.liveCount = live - dead;
}

void FXClusterDrawBody::Update(const FXUpdateInfo& info) {
  // A cluster lacking any one of its parts does not advance at all; even its tick stays unchanged.
  if (!emitter_ || !movement_ || !appearance_) return;
  FXCluster& r = record_;
  CopyMatrix(&r.emitterMatrix, info.world);
  r.previousTick = r.currentTick;
  r.currentTick = BodyF(static_cast<tl_float64>(info.time) - r.startTime);
  r.packedColor = info.packedColor;
  r.scaleX = info.scale[0];
  r.scaleY = info.scale[1];
  r.scaleZ = info.scale[2];
  r.particleToWorldMat = FXParamBlockView(r.block).Int(CommonBlock::kFollow) != 0 ? r.emitterMatrix : Mtx34Identity;
  // Retiring first keeps expired particles from being moved and frees their places for this step's
  // emission.
  Retire();
  TLKR::TLTemporaryHeap scratch;
  const tl_uint32 counts[3] = {QfxBindingCount(emitterBlock_), QfxBindingCount(movementBlock_),
                               QfxBindingCount(appearanceBlock_)};
  const void* blocks[3] = {emitterBlock_, movementBlock_, appearanceBlock_};
  // One allocation serves all three parts, laid out in the order emitter, movement, appearance.
  // Counts of 2, 0 and 3 make 5 floats, with the emitter's at 0 and the appearance's at 2.
  const tl_uint32 total = counts[0] + counts[1] + counts[2];
  tl_float32* values = total ? static_cast<tl_float32*>(TLKR::TLTemporaryHeap::AllocateAligned(4 * total, 16)) : nullptr;
  FXExternalValues parts[3] = {{nullptr, 0}, {nullptr, 0}, {nullptr, 0}};
  if (values) {
    tl_uint32 at = 0;
    for (int k = 0; k < 3; ++k) {
      QfxEvaluateBlockBindings(values + at, blocks[k], r.owner);
      parts[k] = FXExternalValues{values + at, counts[k]};
      at += counts[k];
    }
  }
  // Moving precedes emitting, so new particles keep their birth position and velocity until the
  // next step.
  movement_->Move(r, &parts[1]);
  const tl_uint32 room = r.capacity > r.liveCount ? r.capacity - r.liveCount : 0;
  const tl_uint32 requested = info.emissionRequest < room ? info.emissionRequest : room;
  // The requested places get their life seeds before Emit runs.
  if (r.lifeSeed) {
    for (tl_uint32 k = 0; k < requested; ++k) r.lifeSeed[r.liveCount + k] = LifeSeedRandom().NextUInt();
  }
  tl_uint32 n = emitter_->Emit(r, &parts[0], requested);
  // Whatever an emitter answers, the live range never passes the places.
  if (n > room) n = room;
  // If the emitter writes more than was requested, the remaining places are seeded here: requested
  // 2 and n 5 cover the offsets 2, 3 and 4.
  if (r.lifeSeed) {
    for (tl_uint32 k = requested; k < n; ++k) r.lifeSeed[r.liveCount + k] = LifeSeedRandom().NextUInt();
  }
  // Must run before liveCount is raised, because AddParticles writes its seeds from that index on.
  movement_->AddParticles(r, &parts[1], n);
  Vec4 lo, hi;
  QfxComputePositionBounds(&lo, &hi, r.liveCount + n, r.positionX, r.positionY, r.positionZ);
  // Without particles there is no box to transform, and the bounds stay as
  // QfxComputePositionBounds gave them.
  if (r.liveCount + n != 0) {
    // The box around the eight corners taken to the world.
    Mtx44 toWorld;
    toWorld.AssignFromMatrix34(&r.particleToWorldMat);
    // The box starts inside out, so the first corner sets both limits on every axis.
    Vec4 wmin{std::numeric_limits<tl_float32>::infinity(), std::numeric_limits<tl_float32>::infinity(),
              std::numeric_limits<tl_float32>::infinity(), 1.0f};
    Vec4 wmax{-wmin.x, -wmin.y, -wmin.z, 1.0f};
    for (int corner = 0; corner < 8; ++corner) {
      // The three bits of corner choose high or low for x, y and z: corner 5 is high x, low y,
      // high z. All eight are needed because a rotation can make any of them the outermost.
      const Vec4 p{(corner & 1) ? hi.x : lo.x, (corner & 2) ? hi.y : lo.y, (corner & 4) ? hi.z : lo.z, 1.0f};
      Vec4 w;
      TransformVector4(&w, &p, &toWorld);
      for (int k = 0; k < 3; ++k) {
        if (w.Lane(k) < wmin.Lane(k)) wmin.Lane(k) = w.Lane(k);
        if (w.Lane(k) > wmax.Lane(k)) wmax.Lane(k) = w.Lane(k);
      }
    }
    lo = wmin;
    hi = wmax;
  }
  r.boundsMin = lo;
  r.boundsMax = hi;
  FXBounds box{lo, hi};
  // The count in the record still excludes the new particles; n tells the appearance how many
  // follow behind it.
  appearance_->Update(&box, r, &parts[2], n);
  r.boundsMin = box.min;
  r.boundsMax = box.max;
  r.liveCount += n;
}

bool FXClusterDrawBody::HandleCommand(tl_int32 request, void* data) {
  bool answer = emitter_ ? emitter_->HandleCommand(request, data) : false;
  // The call stands to the left of the ||, so every part gets the request even when an earlier one
  // has already accepted it.
  answer = (movement_ ? movement_->Query(request, data) : false) || answer;
  answer = (appearance_ ? appearance_->HandleCommand(request, data) : false) || answer;
  return answer;
}

void FXClusterDrawBody::Draw(void* drawArguments) {
  // Only the appearance is needed to draw; a missing emitter or movement does not prevent it.
  if (!appearance_) return;
  TLKR::TLTemporaryHeap scratch;
  const tl_uint32 n = QfxBindingCount(appearanceBlock_);
  tl_float32* values = n ? static_cast<tl_float32*>(TLKR::TLTemporaryHeap::AllocateAligned(4 * n, 16)) : nullptr;
  if (values) QfxEvaluateBlockBindings(values, appearanceBlock_, record_.owner);
  const FXExternalValues context{values, values ? n : 0};
  appearance_->Draw(drawArguments, record_, &context);
}

}  // namespace QFX
