/*
 * Advances a cluster's particles by one step and builds the blocks that the three movement kinds
 * read. Integrate does the common work in particle space: it moves positions with the old
 * velocities plus wind, then applies gravity, a force field and the speed change to the
 * velocities. Sway turns the velocities at random every few steps. Init must run before particles
 * are added, because it decides whether a seed array exists; AddParticles and CopyParticle then
 * keep one seed beside each particle. The builder's slot offsets and list entries must stay in
 * agreement with what Integrate, Sway and Init read.
 */
#include "ApplicationLibrary/QFX/FXLibrary/Source/Particle/FXClusterMovement.h"

#include <cmath>
#include <cstring>

#include "ApplicationLibrary/QFX/FXLibrary/Include/QFX/Utility/FXForceManager.h"
#include "ApplicationLibrary/QFX/FXLibrary/Include/QFX/Utility/FXParamBlockWriter.h"
#include "ApplicationLibrary/QFX/FXLibrary/Include/QFX/Utility/FXRandom.h"
#include "ApplicationLibrary/QFX/FXLibrary/Source/Particle/FXClusterMovementShared.h"
#include "ApplicationLibrary/QFX/FXLibrary/Source/Particle/FXParticleRecords.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXCreatorRegistry.h"
#include "ClassLibrary/Core/Kernel/Memory/TLAllocator.h"
#include "Math/Matrix.h"
#include "Math/MatrixInverse.h"

namespace QFX {

namespace {

typedef FXClusterMovementBlock ClusterMoveM;
// The arithmetic runs in double and is cut to single only where this is called, so moving a call
// changes the rounding of the result.
tl_float32 ClusterMoveF(tl_float64 v) { return static_cast<tl_float32>(v); }
// Slots evaluated once for the whole cluster start from this seed on each call, so a drawing slot
// does not jump from step to step.
constexpr tl_uint32 kClusterMoveFixedSeed = 0x3F800000u;

// Odd kinds below kFXCurveZero draw a random number. The lower bound matters: -1 also has its low
// bit set, but is not a drawing kind.
bool ClusterMoveSlotDraws(const FXParamBlockView& view, tl_uint32 offset) {
  const tl_int32 kind = view.Int(offset);
  return kind >= 0 && kind < kFXCurveZero && (kind & 1) != 0;
}

// Rounds up to a whole group of four: 5 gives 8, 8 stays 8 and 0 stays 0.
tl_uint32 ClusterMoveRoundUp4(tl_uint32 n) { return (n + 3u) & ~3u; }

}  // namespace

// Integrate multiplies this by the gravity slot without normalising it, so its length scales
// gravity for every cluster.
Vec4 FXClusterMovement::gravityDirection = {0.0f, -1.0f, 0.0f, 0.0f};

FXClusterMovement::~FXClusterMovement() {
  if (seeds_ && allocator_) allocator_->Free(seeds_);
  seeds_ = nullptr;
}

// The seed has to travel with its particle when the arrays are compacted; otherwise the particle
// would change its drawn speed change in mid-life.
void FXClusterMovement::CopyParticle(tl_uint32 destination, tl_uint32 source) {
  if (seeds_) seeds_[destination] = seeds_[source];
}

// Runs while liveCount still excludes the new particles, so they start at that index: with 10 live
// and n 3, places 10, 11 and 12 get seeds. The capacity test keeps the writes inside the array.
void FXClusterMovement::AddParticles(FXCluster& cluster, const FXExternalValues*, tl_uint32 n) {
  if (!seeds_) return;
  for (tl_uint32 k = 0; k < n && cluster.liveCount + k < cluster.capacity; ++k) seeds_[cluster.liveCount + k] = NextSeed();
}

bool FXClusterMovement::Query(tl_int32, void*) { return false; }

bool FXClusterMovement::Init(const FXCluster& cluster) {
  const FXParamBlockView view(block_);
  // The follow ratio is looked at only for its own kind, because the fixed parts of the other two
  // blocks end at or before that offset.
  const bool perParticle = ClusterMoveSlotDraws(view, ClusterMoveM::kSpeedChange) || ClusterMoveSlotDraws(view, ClusterMoveM::kSpeedChangeScale) ||
                           (view.GetTypeCode() == FXClusterMovement_PartialFollow::kTypeCode &&
                            ClusterMoveSlotDraws(view, ClusterMoveM::kFollowRatio));
  // Having no seed array is a normal outcome here, not a failure; the other methods test seeds_
  // for it.
  if (!perParticle || cluster.capacity == 0) return true;
  if (!allocator_) return false;
  const tl_size bytes = FXCluster::ArrayBytes(cluster.capacity);
  seeds_ = static_cast<tl_uint32*>(allocator_->AllocateAligned(bytes, 16));
  if (!seeds_) return false;
  // Integrate also reads the places that fill up the last group of four, so seeds that no particle
  // has set yet need a defined value.
  std::memset(seeds_, 0, bytes);
  return true;
}

// Works on world-space forces brought into particle space once, before the loop. Within the loop
// the order is position, acceleration, speed change, so a velocity altered in this step first
// shows in the next step's position.
void FXClusterMovement::Integrate(FXCluster& c, const FXExternalValues* context) {
  const FXParamBlockView view(block_);
  const tl_float32 dt = ClusterMoveF(static_cast<tl_float64>(c.currentTick) - c.previousTick);
  Mtx44 q, qinv;
  q.AssignFromMatrix34(&c.particleToWorldMat);
  InverseRigidMatrix44(&qinv, &q);
  tl_uint32 fixedSeed = kClusterMoveFixedSeed;
  const tl_float32 gravity = QfxEvaluateParamSlot(view.Slot(ClusterMoveM::kGravity), c.currentTick, context, &fixedSeed);
  // The w of 0 keeps the matrix translation out: a direction may only be rotated. The field
  // position further down has w 1 because it is a point.
  const Vec4 gWorld{ClusterMoveF(static_cast<tl_float64>(gravityDirection.x) * gravity),
                    ClusterMoveF(static_cast<tl_float64>(gravityDirection.y) * gravity),
                    ClusterMoveF(static_cast<tl_float64>(gravityDirection.z) * gravity), 0.0f};
  Vec4 g;
  TransformVector4(&g, &gWorld, &qinv);
  Vec4 w{0.0f, 0.0f, 0.0f, 0.0f};
  FXForceManager* forces = FXGetGraphicsThreadForceManager();
  const FXForceField* field = nullptr;
  Vec4 fieldPosition{0.0f, 0.0f, 0.0f, 1.0f};
  if (forces) {
    const tl_float32 factor = view.Float(ClusterMoveM::kWindFactor);
    if (const tl_float32* wind = forces->GetWind()) {
      const Vec4 windWorld{ClusterMoveF(static_cast<tl_float64>(wind[0]) * factor), ClusterMoveF(static_cast<tl_float64>(wind[1]) * factor),
                           ClusterMoveF(static_cast<tl_float64>(wind[2]) * factor), 0.0f};
      TransformVector4(&w, &windWorld, &qinv);
    }
    // Id 0 means no field, and only the acceleration kind's block can hold another value.
    const tl_int32 id = view.Int(ClusterMoveM::kForceId);
    if (id != 0) field = forces->GetForceField(id);
    if (field) {
      const Vec4 p{field->position[0], field->position[1], field->position[2], 1.0f};
      TransformVector4(&fieldPosition, &p, &qinv);
    }
  }
  const FXCurveRecord change = view.Slot(ClusterMoveM::kSpeedChange), scale = view.Slot(ClusterMoveM::kSpeedChangeScale);
  // The loop covers whole groups of four but never passes the arrays: 5 live particles give 8 with
  // a capacity of 16, and 6 with a capacity of 6.
  const tl_uint32 end = ClusterMoveRoundUp4(c.liveCount) < c.capacity ? ClusterMoveRoundUp4(c.liveCount) : c.capacity;
  for (tl_uint32 i = 0; i < end; ++i) {
    // Wind shifts the position only and is never added to the stored velocity, so it does not
    // build up. Velocity 2, wind 1 and dt 0.5 move the particle by 1.5.
    tl_float32 px = ClusterMoveF(static_cast<tl_float64>(c.positionX[i]) + ClusterMoveF(static_cast<tl_float64>(c.velocityX[i]) + w.x) * dt);
    tl_float32 py = ClusterMoveF(static_cast<tl_float64>(c.positionY[i]) + ClusterMoveF(static_cast<tl_float64>(c.velocityY[i]) + w.y) * dt);
    tl_float32 pz = ClusterMoveF(static_cast<tl_float64>(c.positionZ[i]) + ClusterMoveF(static_cast<tl_float64>(c.velocityZ[i]) + w.z) * dt);
    c.positionX[i] = px;
    c.positionY[i] = py;
    c.positionZ[i] = pz;
    Vec4 a = g;
    if (field) {
      const tl_float64 dx = ClusterMoveF(static_cast<tl_float64>(fieldPosition.x) - px);
      const tl_float64 dy = ClusterMoveF(static_cast<tl_float64>(fieldPosition.y) - py);
      const tl_float64 dz = ClusterMoveF(static_cast<tl_float64>(fieldPosition.z) - pz);
      const tl_float32 d2 = ClusterMoveF(dx * dx + dy * dy + dz * dz);
      // The lower limit leaves out particles closer than 0.1 to the centre, where the division
      // below would give huge accelerations.
      if (d2 >= 0.01f && d2 <= field->radius) {
        // Dividing by the distance cubed and multiplying by the offset gives an inverse-square
        // pull. Strength 8 at distance 2 along x gives k = 8 / 4 / 2 = 1 and an acceleration of 2,
        // which is 8 / 4.
        const tl_float64 k = static_cast<tl_float64>(field->strength) / d2 / std::sqrt(static_cast<tl_float64>(d2));
        a = Vec4{ClusterMoveF(a.x + dx * k), ClusterMoveF(a.y + dy * k), ClusterMoveF(a.z + dz * k), 0.0f};
      }
    }
    tl_float32 vx = ClusterMoveF(static_cast<tl_float64>(c.velocityX[i]) + static_cast<tl_float64>(a.x) * dt);
    tl_float32 vy = ClusterMoveF(static_cast<tl_float64>(c.velocityY[i]) + static_cast<tl_float64>(a.y) * dt);
    tl_float32 vz = ClusterMoveF(static_cast<tl_float64>(c.velocityZ[i]) + static_cast<tl_float64>(a.z) * dt);
    // Both evaluations work on copies, so the stored seed stays as it is and the particle repeats
    // the same draws in each step.
    tl_uint32 seedA = seeds_ ? seeds_[i] : 0, seedB = seedA;
    const tl_float32 age = ClusterMoveF(static_cast<tl_float64>(c.currentTick) - c.birthTick[i]);
    // The change follows the particle's age, while its scale is read at the birth tick and so
    // stays at one point of its curve. The product is the speed gained or lost in this step.
    const tl_float32 s = ClusterMoveF(static_cast<tl_float64>(ClusterMoveF(static_cast<tl_float64>(QfxEvaluateParamSlot(change, age, context, &seedA)) * dt)) *
                           QfxEvaluateParamSlot(scale, c.birthTick[i], context, &seedB));
    const tl_float64 v2 = static_cast<tl_float64>(vx) * vx + static_cast<tl_float64>(vy) * vy + static_cast<tl_float64>(vz) * vz;
    // A loss larger than the speed ends in a standstill instead of a reversal: speed 3 with s -4
    // compares 9 with 16 and stops.
    if (ClusterMoveF(v2) < ClusterMoveF(static_cast<tl_float64>(s) * s)) {
      vx = vy = vz = 0.0f;
    } else if (v2 > 0.0) {
      // Lengthens or shortens the vector by s and keeps its direction: (3, 4, 0) with s -1 gives k
      // -0.2 and (2.4, 3.2, 0), so speed 5 becomes 4.
      const tl_float64 k = static_cast<tl_float64>(s) / std::sqrt(v2);
      vx = ClusterMoveF(vx + vx * k);
      vy = ClusterMoveF(vy + vy * k);
      vz = ClusterMoveF(vz + vz * k);
    }
    c.velocityX[i] = vx;
    c.velocityY[i] = vy;
    c.velocityZ[i] = vz;
  }
}

void FXClusterMovement::Sway(FXCluster& c, const FXExternalValues* context) {
  const FXParamBlockView view(block_);
  const tl_int32 interval = view.Int(ClusterMoveM::kSwayInterval);
  // The counter must exceed the interval: with interval 2 the turn happens once the counter has
  // reached 3, and counting then restarts from 0.
  if (stepCounter_ <= interval) return;
  stepCounter_ = 0;
  tl_uint32 fixedSeed = kClusterMoveFixedSeed;
  const tl_float32 x = QfxEvaluateParamSlot(view.Slot(ClusterMoveM::kSwayAngle), c.currentTick, context, &fixedSeed);
  FXRandom random(static_cast<tl_int32>(QfxTimerSeed()));
  // Four independent random states serve the four places of a group. All four are drawn even for a
  // cut last group, so each lane advances evenly.
  tl_uint32 lanes[4];
  for (tl_uint32& lane : lanes) lane = random.NextUInt();
  const tl_uint32 end = ClusterMoveRoundUp4(c.liveCount) < c.capacity ? ClusterMoveRoundUp4(c.liveCount) : c.capacity;
  for (tl_uint32 group = 0; group < end; group += 4) {
    tl_float32 a1[4], a2[4];
    for (int j = 0; j < 4; ++j) a1[j] = XorShiftRandomFloat(&lanes[j]);
    for (int j = 0; j < 4; ++j) a2[j] = XorShiftRandomFloat(&lanes[j]);
    for (tl_uint32 j = 0; j < 4 && group + j < end; ++j) {
      const tl_uint32 i = group + j;
      auto angle = [&](tl_float32 u) {
        // Maps u from 0..1 to -x..x and then from degrees to radians: u 0.75 with x 30 gives 15
        // degrees.
        return ClusterMoveF(static_cast<tl_float64>(ClusterMoveF(static_cast<tl_float64>(ClusterMoveF(2.0 * u - 1.0)) * x)) * 0.017453292);
      };
      Mtx44 rx, ry, both;
      Mtx44RotationX(&rx, angle(a1[j]));
      Mtx44RotationY(&ry, angle(a2[j]));
      // Both factors are rotations, so the velocity changes direction but keeps its speed.
      Mtx44Multiply(&both, &rx, &ry);
      const Vec4 v{c.velocityX[i], c.velocityY[i], c.velocityZ[i], 0.0f};
      Vec4 out;
      TransformVector4(&out, &v, &both);
      c.velocityX[i] = out.x;
      c.velocityY[i] = out.y;
      c.velocityZ[i] = out.z;
    }
  }
  random.Release();
}

FXClusterPart* QfxBuildMovementBlock(tl_int32 typeCode, tl_uint32 fixedBytes, const char* source, tl_int32 line,
                                     FXParamSet* list, TLKR::TLAllocator* heap) {
  if (!list) return nullptr;
  const bool acceleration = typeCode == FXClusterMovement_Acceleration::kTypeCode;
  const bool follow = typeCode == FXClusterMovement_PartialFollow::kTypeCode;
  // The first three list entries mean the same for every kind. After them, acceleration has the
  // force id and wind factor at 3 and 4, while the others have wind factor 3, sway angle 4 and
  // sway interval 5, with the follow ratio at 6.
  FXParamSlotSpec slots[5] = {{ClusterMoveM::kGravity, FXBlockArgs::Entry(list, 0)},
                              {ClusterMoveM::kSpeedChange, FXBlockArgs::Entry(list, 1)},
                              {ClusterMoveM::kSpeedChangeScale, FXBlockArgs::Entry(list, 2)},
                              {ClusterMoveM::kSwayAngle, FXBlockArgs::Entry(list, 4)},
                              {ClusterMoveM::kFollowRatio, FXBlockArgs::Entry(list, 6)}};
  // The count cuts the table from its end, so the order of the rows matters: the sway angle must
  // come fourth and the follow ratio last.
  const tl_int32 slotCount = acceleration ? 3 : follow ? 5 : 4;
  FXParamBlockWriter writer;
  if (!writer.Measure(fixedBytes, slots, slotCount)) return nullptr;
  if (!writer.Write(typeCode, heap)) return nullptr;
  if (acceleration) {
    const tl_int32 id = FXBlockArgs::Int(list, 3);
    // A negative id is stored as 0, which Integrate takes as no field.
    writer.PutInt(ClusterMoveM::kForceId, id > 0 ? id : 0);
    writer.PutFloat(ClusterMoveM::kWindFactor, FXBlockArgs::Float(list, 4));
  } else {
    writer.PutInt(ClusterMoveM::kForceId, 0);
    writer.PutFloat(ClusterMoveM::kWindFactor, FXBlockArgs::Float(list, 3));
    writer.PutInt(ClusterMoveM::kSwayInterval, FXBlockArgs::Int(list, 5));
  }
  return writer.Finish(source, line);
}

namespace {

// Adapts the typed creator to the registry's signature, which passes the cluster as an untyped
// pointer.
template <class Movement>
FXClusterPart* ClusterMoveInstanceOf(const void* block, const void* cluster, TLKR::TLAllocator* heap) {
  return Movement::CreateInstance(block, static_cast<const FXCluster*>(cluster), heap);
}

template <class Movement>
bool ClusterMoveRegister() {
  return FXRegisterMovementCreator(Movement::kTypeCode, &Movement::CreateParameterBlock, &ClusterMoveInstanceOf<Movement>);
}

}  // namespace

bool FXRegisterClusterMovements() {
  // The chain stops at the first refusal, so later kinds are then not even offered to the
  // registry.
  return ClusterMoveRegister<FXClusterMovement_Acceleration>() && ClusterMoveRegister<FXClusterMovement_Yurayura>() &&
         ClusterMoveRegister<FXClusterMovement_PartialFollow>();
}

}  // namespace QFX
