/*
 * Drags live particles part of the way along with the emitter's own motion, then applies the
 * shared sway and integration. The instance keeps the emitter's last placement in reference_, and
 * Move turns the change since then into one matrix and blends each particle towards its
 * transformed state. AddParticles and Move both renew reference_, so a change of placement is
 * applied once.
 */
#include <cmath>

#include "ApplicationLibrary/QFX/FXLibrary/Include/QFX/Utility/FXParamBlockWriter.h"
#include "ApplicationLibrary/QFX/FXLibrary/Include/QFX/Utility/FXRandom.h"
#include "ApplicationLibrary/QFX/FXLibrary/Source/Particle/FXClusterMovementShared.h"
#include "ApplicationLibrary/QFX/FXLibrary/Source/Particle/FXParticleRecords.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Math/Matrix.h"
#include "Math/MatrixInverse.h"

namespace QFX {

namespace {

tl_float32 FollowF(tl_float64 v) { return static_cast<tl_float32>(v); }

// P x inverse(Q): the emitter's placement in the cluster's space.
Mtx44 FollowEmitterInClusterSpace(const FXCluster& c) {
  Mtx44 p, q, qinv, out;
  p.AssignFromMatrix34(&c.emitterMatrix);
  q.AssignFromMatrix34(&c.particleToWorldMat);
  // The rigid inverse holds for rotation and translation, so particleToWorldMat is taken to have
  // no scale.
  InverseRigidMatrix44(&qinv, &q);
  Mtx44Multiply(&out, &p, &qinv);
  return out;
}

// Ratio 0 keeps a and ratio 1 gives b: 2 and 6 at 0.25 give 3. The ratio is not clamped, so values
// outside 0 to 1 extrapolate.
tl_float32 FollowBlend(tl_float32 a, tl_float32 b, tl_float32 ratio) {
  return FollowF((1.0 - static_cast<tl_float64>(ratio)) * a + static_cast<tl_float64>(ratio) * b);
}

}  // namespace

const char FXClusterMovement_PartialFollow::kSourcePath[] = "Source/Particle/Impl/FXClusterMovement_PartialFollow";

FXClusterPart* FXClusterMovement_PartialFollow::CreateParameterBlock(FXParamSet* list, TLKR::TLAllocator* heap) {
  return QfxBuildMovementBlock(kTypeCode, FXClusterMovementBlock::kPartialFollowBytes, kSourcePath, 139, list, heap);
}

FXClusterPart* FXClusterMovement_PartialFollow::CreateInstance(const void* block, const FXCluster* cluster,
                                                               TLKR::TLAllocator* heap) {
  if (!block || !cluster || !heap) return nullptr;
  auto* made = new (16, heap) FXClusterMovement_PartialFollow(block, heap);
  // A failed Init destroys the new object, so no half-prepared instance reaches the caller.
  if (made && !made->Init(*cluster)) {
    TLDelete(made);
    return nullptr;
  }
  return made;
}

FXClusterMovement_PartialFollow::FXClusterMovement_PartialFollow(const void* block, TLKR::TLAllocator* allocator)
    : FXClusterMovement(block, allocator), reference_(Mtx44Identity) {}

// Renews the reference at spawn time, so the next Move measures emitter motion from here. This
// also covers the time spent empty, when Move returns without touching reference_.
void FXClusterMovement_PartialFollow::AddParticles(FXCluster& cluster, const FXExternalValues* context, tl_uint32 n) {
  FXClusterMovement::AddParticles(cluster, context, n);
  ++stepCounter_;
  reference_ = FollowEmitterInClusterSpace(cluster);
}

void FXClusterMovement_PartialFollow::Move(FXCluster& c, const FXExternalValues* context) {
  if (c.liveCount == 0) return;
  Mtx44 current = FollowEmitterInClusterSpace(c);
  // Brings the three axis rows to unit length to drop the emitter's scale; row 3, the translation,
  // is left alone. A zero row is kept as it is to avoid dividing by 0.
  for (int r = 0; r < 3; ++r) {
    const tl_float64 length = std::sqrt(static_cast<tl_float64>(current.m[r][0]) * current.m[r][0] +
                                        static_cast<tl_float64>(current.m[r][1]) * current.m[r][1] +
                                        static_cast<tl_float64>(current.m[r][2]) * current.m[r][2]);
    if (length > 0.0) {
      for (int k = 0; k < 3; ++k) current.m[r][k] = FollowF(current.m[r][k] / length);
    }
  }
  Mtx44 inverse, delta;
  Vec4 det;
  Mtx44Inverse(&inverse, &det, &reference_);
  // Undoes the old placement and applies the new one. If the emitter slid 4 along x without
  // turning, delta is that shift, and a ratio of 0.5 moves a particle by 2.
  Mtx44Multiply(&delta, &inverse, &current);
  const FXCurveRecord ratioSlot = FXParamBlockView(block_).Slot(FXClusterMovementBlock::kFollowRatio);
  for (tl_uint32 i = 0; i < c.liveCount && i < c.capacity; ++i) {
    // A local copy, so evaluating the ratio does not alter the stored seed.
    tl_uint32 seed = seeds_ ? seeds_[i] : 0;
    const tl_float32 age = FollowF(static_cast<tl_float64>(c.currentTick) - c.birthTick[i]);
    const tl_float32 ratio = QfxEvaluateParamSlot(ratioSlot, age, context, &seed);
    const Vec4 p{c.positionX[i], c.positionY[i], c.positionZ[i], 1.0f};
    // With w 0 the velocity is turned by delta but not shifted by its translation.
    const Vec4 v{c.velocityX[i], c.velocityY[i], c.velocityZ[i], 0.0f};
    Vec4 pm, vm;
    TransformVector4(&pm, &p, &delta);
    TransformVector4(&vm, &v, &delta);
    c.positionX[i] = FollowBlend(p.x, pm.x, ratio);
    c.positionY[i] = FollowBlend(p.y, pm.y, ratio);
    c.positionZ[i] = FollowBlend(p.z, pm.z, ratio);
    c.velocityX[i] = FollowBlend(v.x, vm.x, ratio);
    c.velocityY[i] = FollowBlend(v.y, vm.y, ratio);
    c.velocityZ[i] = FollowBlend(v.z, vm.z, ratio);
  }
  // Stored after the loop, since delta was built from the old value.
  reference_ = current;
  Sway(c, context);
  Integrate(c, context);
}

tl_uint32 FXClusterMovement_PartialFollow::NextSeed() {
  static FXRandom random(static_cast<tl_int32>(QfxTimerSeed()));
  return random.NextUInt();
}

}  // namespace QFX
