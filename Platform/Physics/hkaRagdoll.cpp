/*
 * Builds a ragdoll's own bodies and constraints from a template and moves poses between those
 * bodies and skeletons. Poses can be read back from the bodies, mapped from one skeleton to
 * another, or used as targets that the controller turns into body velocities. Two helpers stand
 * apart: one raises small inertias along a constraint tree, the other casts rays along the bones
 * to find where a pose passes through something. The pose passes run once in bone order and accept
 * a parent only if its index is below the bone's, so skeletons need parents first. The controller
 * remembers its last targets, which makes its calls depend on one another.
 */
#include "Platform/Physics/hkaRagdoll.h"

#include <cmath>

#include "Platform/Physics/hkpPhysicsSystem.h"

namespace {

hkVector4 Sub(const hkVector4& a, const hkVector4& b) { return hkVector4(a.x - b.x, a.y - b.y, a.z - b.z, 0); }
hkVector4 Add(const hkVector4& a, const hkVector4& b) { return hkVector4(a.x + b.x, a.y + b.y, a.z + b.z, 0); }
hkVector4 Scale(const hkVector4& a, hkReal s) { return hkVector4(a.x * s, a.y * s, a.z * s, 0); }
hkReal Length(const hkVector4& a) { return std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z); }

// Shortens the vector to the limit and keeps its direction; a shorter one passes unchanged.
hkVector4 Clamped(const hkVector4& v, hkReal limit) {
  const hkReal len = Length(v);
  return len > limit && len > 0 ? Scale(v, limit / len) : v;
}

hkQuaternion Normalized(const hkQuaternion& q) {
  const hkVector4& v = q.m_vec;
  const hkReal len = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z + v.w * v.w);
  hkQuaternion r;
  if (len > 0) r.m_vec.set(v.x / len, v.y / len, v.z / len, v.w / len);
  return r;
}

// The rotation of a quaternion as a vector (axis times angle, the shorter way round).
hkVector4 RotationVector(hkQuaternion q) {
  // q and -q are the same rotation, and a w of at least 0 picks the one of 180 degrees or less.
  // For 270 degrees about z, w is -0.707; after the flip the result is 90 degrees about -z.
  if (q.m_vec.w < 0) q.m_vec.set(-q.m_vec.x, -q.m_vec.y, -q.m_vec.z, -q.m_vec.w);
  const hkReal s = std::sqrt(q.m_vec.x * q.m_vec.x + q.m_vec.y * q.m_vec.y + q.m_vec.z * q.m_vec.z);
  // With almost no turn the axis can't be told, and dividing by s would blow up rounding noise.
  if (s < 1e-9f) return hkVector4();
  const hkReal angle = 2.0f * std::atan2(s, q.m_vec.w);
  return hkVector4(q.m_vec.x / s * angle, q.m_vec.y / s * angle, q.m_vec.z / s * angle, 0);
}

hkQsTransform BodyTransform(const hkpRigidBody* body) {
  hkQsTransform t;
  t.m_translation = body->getPosition();
  t.m_translation.w = 0;
  t.m_rotation = body->getRotation();
  return t;
}

// Normalized linear blend, not a constant-speed one. Flipping b when the dot product is negative
// makes it take the shorter way.
hkQuaternion Blend(const hkQuaternion& a, hkQuaternion b, hkReal t) {
  const hkReal dot = a.m_vec.x * b.m_vec.x + a.m_vec.y * b.m_vec.y + a.m_vec.z * b.m_vec.z + a.m_vec.w * b.m_vec.w;
  if (dot < 0) b.m_vec.set(-b.m_vec.x, -b.m_vec.y, -b.m_vec.z, -b.m_vec.w);
  hkQuaternion r;
  r.m_vec.set(a.m_vec.x + (b.m_vec.x - a.m_vec.x) * t, a.m_vec.y + (b.m_vec.y - a.m_vec.y) * t,
              a.m_vec.z + (b.m_vec.z - a.m_vec.z) * t, a.m_vec.w + (b.m_vec.w - a.m_vec.w) * t);
  return Normalized(r);
}

// Model transforms of a local pose over a skeleton whose parents come first.
void ModelFromLocal(const hkaSkeleton* skeleton, const hkQsTransform* local, hkQsTransform* model) {
  for (int b = 0; b < skeleton->m_numBones; ++b) {
    const int p = skeleton->m_parentIndices ? skeleton->m_parentIndices[b] : -1;
    // A parent with a higher index has no model transform yet, so such a bone is treated as a
    // root.
    if (p >= 0 && p < b) {
      model[b].setMul(model[p], local[b]);
    } else {
      model[b] = local[b];
    }
  }
}

}  // namespace

// ---- the ragdoll's clone

hkaRagdollClone* hkaRagdollClone::clone(const hkaRagdollInstance& templ, int mode) {
  // The caller owns the returned clone and must release it. Any failure further down clears ok,
  // and the single release at the end lets the destructor give back whatever has been stored by
  // then.
  if (!templ.m_skeleton || templ.m_numRigidBodies <= 0 || !templ.m_rigidBodies) return nullptr;
  hkaRagdollClone* r = new hkaRagdollClone();
  if (!r) return nullptr;
  r->skeleton_ = templ.m_skeleton;
  r->mode_ = mode;
  const int bodies = templ.m_numRigidBodies;
  bool ok = true;
  for (int i = 0; ok && i < bodies; ++i) {
    hkpRigidBody* t = templ.m_rigidBodies[i];
    hkpRigidBody* c = t ? t->clone() : nullptr;
    if (!c || !r->bodies_.pushBack(c)) {
      // A body that did not get into the array is out of the destructor's reach, so it is released
      // here.
      if (c) c->removeReference();
      ok = false;
      break;
    }
    if (!r->templateBodies_.pushBack(t)) {
      ok = false;
      break;
    }
    // Taken only once the pointer is stored, because the destructor releases each stored template
    // body once.
    t->addReference();
  }
  const int bones = templ.getNumBones();
  // -1 stands for a bone without a body and for a body without a bone.
  ok = ok && r->boneToBody_.setSize(bones, -1) && r->bodyToBone_.setSize(bodies, -1);
  for (int b = 0; ok && b < bones; ++b) {
    const int body = templ.getRigidBodyIndexOfBone(b);
    if (body < 0 || body >= bodies) continue;
    r->boneToBody_[b] = body;
    // Several bones may share a body, and the lowest one becomes the body's bone. If bones 3 and 4
    // both use body 2, both look up body 2, but body 2 answers with bone 3 and is driven by it.
    if (r->bodyToBone_[body] < 0) r->bodyToBone_[body] = b;
  }
  for (int i = 0; ok && templ.m_constraints && i < templ.m_numConstraints; ++i) {
    const hkpConstraintInstance* t = templ.m_constraints[i];
    if (!t || t->getData() == nullptr || t->getData()->getType() == hkpConstraintData::CONSTRAINT_TYPE_BALL_SOCKET_CHAIN)
      continue;
    int a = -1, b = -1;
    for (int k = 0; k < bodies; ++k) {
      if (templ.m_rigidBodies[k] == t->getRigidBodyA()) a = k;
      if (templ.m_rigidBodies[k] == t->getRigidBodyB()) b = k;
    }
    // Ends are matched by pointer among the template's bodies. A constraint to some other body is
    // left out without failing the clone.
    if (a < 0 || b < 0) continue;
    hkpConstraintInstance* c = t->cloneWithDataCopy(r->bodies_[a], r->bodies_[b]);
    if (!c || !r->constraints_.pushBack(c)) {
      if (c) c->removeReference();
      ok = false;
    }
  }
  if (!ok) {
    r->removeReference();
    return nullptr;
  }
  return r;
}

hkaRagdollClone::~hkaRagdollClone() {
  // Constraints go before the bodies they were made on.
  for (hkpConstraintInstance* c : constraints_) c->removeReference();
  for (hkpRigidBody* b : bodies_) b->removeReference();
  for (hkpRigidBody* b : templateBodies_) b->removeReference();
}

int hkaRagdollClone::getRigidBodyIndexOfBone(int bone) const {
  // -1 covers both a bone out of range and one without a body.
  return bone >= 0 && bone < boneToBody_.getSize() ? boneToBody_[bone] : -1;
}

hkpRigidBody* hkaRagdollClone::getRigidBodyOfBone(int bone) const {
  const int body = getRigidBodyIndexOfBone(bone);
  return body >= 0 ? bodies_[body] : nullptr;
}

int hkaRagdollClone::getBoneIndexOfRigidBody(int body) const {
  return body >= 0 && body < bodyToBone_.getSize() ? bodyToBone_[body] : -1;
}

int hkaRagdollClone::getParentOfBone(int bone) const {
  if (bone < 0 || bone >= getNumBones() || !skeleton_->m_parentIndices) return -1;
  return skeleton_->m_parentIndices[bone];
}

void hkaRagdollClone::getPoseWorldSpace(hkQsTransform* out) const {
  // out needs room for getNumBones() transforms. A bone with a body takes the body's transform and
  // ignores its parent; the others hang off the parent's result by their reference transform.
  for (int b = 0; b < getNumBones(); ++b) {
    if (const hkpRigidBody* body = getRigidBodyOfBone(b)) {
      out[b] = BodyTransform(body);
      continue;
    }
    const int p = getParentOfBone(b);
    const hkQsTransform local = skeleton_->m_referencePose ? skeleton_->m_referencePose[b] : hkQsTransform();
    if (p >= 0 && p < b) {
      out[b].setMul(out[p], local);
    } else {
      // A bodiless root has nothing to place it in the world, so it keeps its reference transform
      // as it is.
      out[b] = local;
    }
  }
}

void hkaRagdollClone::getPoseModelSpace(hkQsTransform* out, const hkQsTransform& worldFromModel) const {
  getPoseWorldSpace(out);
  for (int b = 0; b < getNumBones(); ++b) {
    // Only bones with bodies are converted here. The others are rebuilt below, since a bodiless
    // root was never in world space and converting it would misplace it and the bodiless bones
    // under it.
    if (!getRigidBodyOfBone(b)) continue;
    hkQsTransform m;
    m.setMulInverseMul(worldFromModel, out[b]);
    out[b] = m;
  }
  // Bones without bodies follow their parents in model space.
  for (int b = 0; b < getNumBones(); ++b) {
    if (getRigidBodyOfBone(b)) continue;
    const int p = getParentOfBone(b);
    const hkQsTransform local = skeleton_->m_referencePose ? skeleton_->m_referencePose[b] : hkQsTransform();
    if (p >= 0 && p < b) {
      out[b].setMul(out[p], local);
    } else {
      out[b] = local;
    }
  }
}

// ---- pose mapping

void hkaMapPoseModelSpace(const hkaSkeletonMapper& mapper, const hkQsTransform* poseAModel,
                          const hkQsTransform* poseBLocal, hkQsTransform* out, int constraintSource) {
  // Collects model-space targets for skeleton B from the simple mappings, then from the chains,
  // which overwrite a bone mapped by both. The last loop writes out, parents first.
  // constraintSource picks the translation of locked bones: 0 keeps the mapped one, 1 takes the
  // reference pose, 2 takes poseBLocal. On an early return out is not written.
  const hkaSkeletonMapperData& d = mapper.m_mapping;
  const hkaSkeleton* b = d.m_skeletonB;
  const hkaSkeleton* a = d.m_skeletonA;
  if (!a || !b) return;
  const int n = b->m_numBones;
  hkArray<hkQsTransform> target;
  hkArray<hkUint8> mapped;
  if (!target.setSize(n) || !mapped.setSize(n, 0)) return;
  auto parentB = [&](int bone) { return b->m_parentIndices ? b->m_parentIndices[bone] : -1; };
  for (int s = 0; s < d.m_numSimpleMappings; ++s) {
    const hkaSkeletonMapperData::SimpleMapping& m = d.m_simpleMappings[s];
    if (m.m_boneA < 0 || m.m_boneA >= a->m_numBones || m.m_boneB < 0 || m.m_boneB >= n) continue;
    target[m.m_boneB].setMul(poseAModel[m.m_boneA], m.m_aFromBTransform);
    mapped[m.m_boneB] = 1;
  }
  for (int c = 0; c < d.m_numChainMappings; ++c) {
    const hkaSkeletonMapperData::ChainMapping& m = d.m_chainMappings[c];
    if (m.m_startBoneA < 0 || m.m_startBoneA >= a->m_numBones || m.m_endBoneA < 0 || m.m_endBoneA >= a->m_numBones ||
        m.m_startBoneB < 0 || m.m_startBoneB >= n || m.m_endBoneB < 0 || m.m_endBoneB >= n)
      continue;
    const hkQsTransform& start = poseAModel[m.m_startBoneA];
    const hkQsTransform& end = poseAModel[m.m_endBoneA];
    // The B chain from its end up to its start, with the reference lengths.
    int chain[64];
    int count = 0;
    for (int bone = m.m_endBoneB; bone >= 0 && count < 64; bone = parentB(bone)) {
      chain[count++] = bone;
      if (bone == m.m_startBoneB) break;
    }
    // The climb has to end on the start bone. A chain that misses it, or is longer than 64 bones,
    // is skipped and its bones count as unmapped unless another mapping sets them.
    if (count == 0 || chain[count - 1] != m.m_startBoneB) continue;
    hkReal total = 0;
    hkReal lengths[64];
    for (int k = 0; k < count; ++k) {
      // Each entry is the distance from a bone to its parent in the chain. The start bone gets 0
      // because its own offset lies outside the chain.
      lengths[k] = k + 1 < count && b->m_referencePose ? Length(b->m_referencePose[chain[k]].m_translation) : 0;
      total += lengths[k];
    }
    // From the start (the last entry) down to the end.
    hkReal along = 0;
    for (int k = count - 1; k >= 0; --k) {
      // The share of the chain's length covered so far. Offsets of 1 and then 3 below the start
      // put the three bones at 0, 0.25 and 1. Without lengths they are spaced evenly, at 0, 0.5
      // and 1, and a lone bone takes the start.
      const hkReal f = total > 0 ? along / total : (count > 1 ? static_cast<hkReal>(count - 1 - k) / (count - 1) : 0);
      hkQsTransform& t = target[chain[k]];
      // The bones are laid on the straight line between A's two end bones, so a bend of A's bones
      // in between does not show in B.
      t.m_translation = Add(start.m_translation, Scale(Sub(end.m_translation, start.m_translation), f));
      t.m_rotation = Blend(start.m_rotation, end.m_rotation, f);
      t.m_scale = start.m_scale;
      mapped[chain[k]] = 1;
      // Entry k - 1 is the next bone down, so its offset is added before its turn comes.
      if (k > 0) along += lengths[k - 1];
    }
  }
  for (int bone = 0; bone < n; ++bone) {
    const int p = parentB(bone);
    const bool hasParent = p >= 0 && p < bone;
    if (!mapped[bone]) {
      if (hasParent) {
        // Uses the parent's final transform, so unmapped bones follow any translation correction
        // made above them.
        out[bone].setMul(out[p], poseBLocal[bone]);
      } else {
        out[bone] = poseBLocal[bone];
      }
      continue;
    }
    out[bone] = target[bone];
    const bool locked = b->m_bones && b->m_bones[bone].m_lockTranslation;
    if (constraintSource == 0 || !locked || !hasParent) continue;
    hkQsTransform local;
    local.setMulInverseMul(out[p], out[bone]);
    if (constraintSource == 1 && b->m_referencePose) {
      local.m_translation = b->m_referencePose[bone].m_translation;
    } else if (constraintSource == 2) {
      local.m_translation = poseBLocal[bone].m_translation;
    }
    // The mapped rotation is kept and only the offset from the parent is replaced. out[p] is
    // already final here, so the lengths hold all the way down a run of locked bones.
    out[bone].setMul(out[p], local);
  }
}

void hkaMapPose(const hkaSkeletonMapper& mapper, hkaPose& poseA, hkaPose& poseB, int constraintSource) {
  const hkaSkeleton* b = poseB.getSkeleton();
  // Poses of other skeletons than the mapper's are refused silently, with poseB unchanged.
  if (poseA.getSkeleton() != mapper.m_mapping.m_skeletonA || b != mapper.m_mapping.m_skeletonB || !b) return;
  const int n = b->m_numBones;
  hkArray<hkQsTransform> model;
  hkArray<hkQsTransform> original;
  if (!model.setSize(n) || !original.setSize(n)) return;
  const hkQsTransform* local = poseB.getSyncedPoseLocalSpace();
  // The mapper needs B's old local transforms for unmapped bones and, with source 2, for locked
  // translations, so they are copied before poseB is opened for writing.
  for (int i = 0; i < n; ++i) original[i] = local[i];
  hkaMapPoseModelSpace(mapper, poseA.getSyncedPoseModelSpace(), original.begin(), model.begin(), constraintSource);
  hkQsTransform* out = poseB.accessUnsyncedPoseLocalSpace();
  for (int i = 0; i < n; ++i) {
    const int p = b->m_parentIndices ? b->m_parentIndices[i] : -1;
    if (p >= 0 && p < i) {
      // Both operands come from the finished model array, so writing the local pose can't disturb
      // the bones still to come.
      out[i].setMulInverseMul(model[p], model[i]);
    } else {
      out[i] = model[i];
    }
  }
}

// ---- keyframe-hierarchy control

hkaRagdollRigidBodyController::hkaRagdollRigidBodyController(hkaRagdollClone* ragdoll) : ragdoll_(ragdoll) {
  if (ragdoll_) ragdoll_->addReference();
  // The palette starts with one default entry, the one used by bodies that have no valid entry of
  // their own.
  m_controlDataPalette.pushBack(hkaKeyFrameHierarchyUtility::ControlData());
}

hkaRagdollRigidBodyController::~hkaRagdollRigidBodyController() {
  if (ragdoll_) ragdoll_->removeReference();
}

// Forgets the last targets, so the next drive derives no velocity from the pose's movement. Call
// it when the pose jumps: 10 units within a sixtieth of a second would otherwise count as 600
// units per second.
void hkaRagdollRigidBodyController::reinitialize() { havePrevious_ = false; }

// Looks through the index map first, then uses the body index itself as the palette index, then
// entry 0, then the defaults. With no map and a palette of 3, body 2 gets entry 2 and body 5 gets
// entry 0. The reference points into the palette, so don't hold it while the palette changes.
const hkaKeyFrameHierarchyUtility::ControlData& hkaRagdollRigidBodyController::getControlData(int body) const {
  static const hkaKeyFrameHierarchyUtility::ControlData kDefaults;
  int index = body;
  if (body >= 0 && body < m_bodyIndexToPaletteIndex.getSize()) {
    const int mapped = m_bodyIndexToPaletteIndex[body];
    if (mapped >= 0 && mapped < m_controlDataPalette.getSize()) index = mapped;
  }
  if (index >= 0 && index < m_controlDataPalette.getSize()) return m_controlDataPalette[index];
  return m_controlDataPalette.isEmpty() ? kDefaults : m_controlDataPalette[0];
}

// Sets velocities that carry the dynamic bodies toward the pose; their positions are not written
// here. dt should be the length of the coming physics step, since errors are turned into speeds by
// dividing by it. A dt that is zero, negative or not a number does nothing. stressOut, if given,
// needs one entry per body.
void hkaRagdollRigidBodyController::driveToPose(hkReal dt, const hkQsTransform* poseLocalSpace,
                                                const hkQsTransform& worldFromModel, hkReal* stressOut) {
  if (!ragdoll_ || !poseLocalSpace || !(dt > 0)) return;
  const hkaSkeleton* skeleton = ragdoll_->getSkeleton();
  const int bones = ragdoll_->getNumBones();
  hkArray<hkQsTransform> model;
  if (!model.setSize(bones)) return;
  ModelFromLocal(skeleton, poseLocalSpace, model.begin());
  const int bodies = ragdoll_->getNumBodies();
  hkArray<hkQsTransform> targets;
  hkArray<hkVector4> angular;
  if (!targets.setSize(bodies) || !angular.setSize(bodies)) return;
  // The last targets are matched by body index, so a changed body count makes them useless.
  const bool first = !havePrevious_ || previous_.getSize() != bodies;
  for (int i = 0; i < bodies; ++i) {
    const int bone = ragdoll_->getBoneIndexOfRigidBody(i);
    if (bone < 0) continue;
    targets[i].setMul(worldFromModel, model[bone]);
    // Read for all bodies before any is changed, so the pull from the parent does not depend on
    // the order in which bodies are driven.
    angular[i] = ragdoll_->getRigidBodies()[i]->getAngularVelocity();
  }
  const hkReal inv = 1.0f / dt;
  for (int i = 0; i < bodies; ++i) {
    hkpRigidBody* body = ragdoll_->getRigidBodies()[i];
    const int bone = ragdoll_->getBoneIndexOfRigidBody(i);
    if (stressOut) stressOut[i] = 0;
    if (bone < 0 || !body) continue;
    const hkQsTransform& target = targets[i];
    const hkpMotion::MotionType type = body->getMotionType();
    if (type == hkpMotion::MOTION_FIXED) continue;
    if (type == hkpMotion::MOTION_KEYFRAMED) {
      hkpKeyFrameUtility::applyHardKeyFrame(target.m_translation, target.m_rotation, inv, body);
      continue;
    }
    const hkaKeyFrameHierarchyUtility::ControlData& cd = getControlData(i);
    // The pose's own motion since the last drive.
    hkVector4 poseLinear, poseAngular;
    if (!first) {
      poseLinear = Scale(Sub(target.m_translation, previous_[i].m_translation), inv);
      poseAngular =
          Scale(RotationVector(hkQuatMul(target.m_rotation, hkQuatConjugate(previous_[i].m_rotation))), inv);
    }
    hkVector4 v = body->getLinearVelocity();
    hkVector4 w = body->getAngularVelocity();
    const hkReal keep = 1.0f - cd.m_velocityDamping;
    // Moves the velocity toward the pose's by the product of the two gains, then damps it. From 2
    // toward 4 with a product of 0.5 gives 3, and a damping of 0.1 leaves 2.7.
    v = Scale(Add(v, Scale(Sub(poseLinear, v), cd.m_velocityGain * cd.m_accelerationGain)), keep);
    w = Scale(Add(w, Scale(Sub(poseAngular, w), cd.m_velocityGain * cd.m_accelerationGain)), keep);
    // The parent body's turn pulls this one along.
    for (int p = ragdoll_->getParentOfBone(bone); p >= 0; p = ragdoll_->getParentOfBone(p)) {
      const int parentBody = ragdoll_->getRigidBodyIndexOfBone(p);
      // Ancestors without a body are passed over; the nearest one that has a body is the only one
      // that pulls.
      if (parentBody < 0) continue;
      w = Add(w, Scale(Sub(angular[parentBody], w), cd.m_hierarchyGain));
      break;
    }
    const hkVector4 error = Sub(target.m_translation, body->getPosition());
    const hkVector4 turn = RotationVector(hkQuatMul(target.m_rotation, hkQuatConjugate(body->getRotation())));
    // A gain of 1 asks for the whole error to be closed in one step, before the cap. An error of
    // 0.1 with a gain of 0.05 and a dt of 1/60 adds 0.3 units per second. This comes after the
    // damping, so the correction itself is not damped.
    v = Add(v, Clamped(Scale(error, cd.m_positionGain * inv), cd.m_positionMaxLinearVelocity));
    w = Add(w, Clamped(Scale(turn, cd.m_positionGain * inv), cd.m_positionMaxAngularVelocity));
    // An extra pull on top of the position gain, for bodies already close to the target. A snap
    // distance of 0 turns it off.
    if (Length(error) < cd.m_snapMaxLinearDistance)
      v = Add(v, Clamped(Scale(error, cd.m_snapGain * inv), cd.m_snapMaxLinearVelocity));
    if (Length(turn) < cd.m_snapMaxAngularDistance)
      w = Add(w, Clamped(Scale(turn, cd.m_snapGain * inv), cd.m_snapMaxAngularVelocity));
    body->setLinearVelocity(v);
    body->setAngularVelocity(w);
    // The stress is the distance to the target before the step and leaves rotation out. Bodies not
    // driven by velocity report 0.
    if (stressOut) stressOut[i] = Length(error);
  }
  if (previous_.setSize(bodies)) {
    // Targets are stored rather than body positions, so the next pose velocity measures the
    // animation and not how far the bodies lag behind it.
    for (int i = 0; i < bodies; ++i) previous_[i] = targets[i];
    havePrevious_ = true;
  }
}

// ---- inertia

void hkpInertiaTensorComputer::optimizeInertiasOfConstraintTree(hkpConstraintInstance* const* constraints,
                                                                int numConstraints, hkpRigidBody* rootBody,
                                                                hkReal inertiaFactorHint) {
  // Raises the local inertia diagonal of each body reached from the root to at least its largest
  // neighbour's divided by the hint. A hint below 1 counts as 1. With a neighbour at 10 and a hint
  // of 5 the floor is 2, so a diagonal of 0.5, 1, 3 becomes 2, 2, 3.
  if (!constraints || numConstraints <= 0 || !rootBody) return;
  const hkReal hint = inertiaFactorHint > 1 ? inertiaFactorHint : 1;
  auto largest = [](const hkpRigidBody* body) {
    hkMatrix3 m;
    body->getInertiaLocal(m);
    const hkReal x = m.get(0, 0), y = m.get(1, 1), z = m.get(2, 2);
    return x > y ? (x > z ? x : z) : (y > z ? y : z);
  };
  // Breadth first from the root over the pair constraints.
  hkArray<hkpRigidBody*> reached;
  reached.pushBack(rootBody);
  // The array is both the queue and the record of visited bodies. It grows while the loop runs,
  // and the indexOf test keeps a closed ring of constraints from looping forever.
  for (int head = 0; head < reached.getSize(); ++head) {
    hkpRigidBody* parent = reached[head];
    for (int i = 0; i < numConstraints; ++i) {
      const hkpConstraintInstance* c = constraints[i];
      if (!c) continue;
      hkpRigidBody* a = c->getRigidBodyA();
      hkpRigidBody* b = c->getRigidBodyB();
      hkpRigidBody* child = a == parent ? b : b == parent ? a : nullptr;
      if (!child || reached.indexOf(child) >= 0 || !reached.pushBack(child)) continue;
    }
  }
  // The root at index 0 is left alone. Working outward lets each body see the raised values of
  // those before it: from 100 at the root with a hint of 10, the floors down a chain are 10, then
  // 1.
  for (int k = 1; k < reached.getSize(); ++k) {
    hkpRigidBody* body = reached[k];
    // These bodies keep their inertia, though it still counts toward the floor of their
    // neighbours.
    if (body->getMotionType() == hkpMotion::MOTION_FIXED || body->getMotionType() == hkpMotion::MOTION_KEYFRAMED)
      continue;
    hkReal floor = 0;
    for (int i = 0; i < numConstraints; ++i) {
      const hkpConstraintInstance* c = constraints[i];
      if (!c) continue;
      const hkpRigidBody* other =
          c->getRigidBodyA() == body ? c->getRigidBodyB() : c->getRigidBodyB() == body ? c->getRigidBodyA() : nullptr;
      if (other) {
        const hkReal l = largest(other) / hint;
        if (l > floor) floor = l;
      }
    }
    hkMatrix3 m;
    body->getInertiaLocal(m);
    bool changed = false;
    for (int axis = 0; axis < 3; ++axis) {
      hkVector4& col = m.m_col[axis];
      hkReal& v = axis == 0 ? col.x : axis == 1 ? col.y : col.z;
      if (v < floor) v = floor, changed = true;
    }
    if (changed) body->setInertiaLocal(m);
  }
}

// ---- penetration detection

hkaDetectRagdollPenetration::hkaDetectRagdollPenetration(const Setup& setup) : setup_(setup) {
  if (setup_.m_ragdollSkeleton) status_.setSize(setup_.m_ragdollSkeleton->m_numBones, 0);
}

void hkaDetectRagdollPenetration::resetBoneStatusArray() {
  for (hkUint8& s : status_) s = HK_NOP;
}

// Casts a ray from each parent to its child and records the hits. out is emptied and the statuses
// are reset even when the call then returns false for lack of a skeleton, pose or ray interface.
bool hkaDetectRagdollPenetration::detectPenetration(const hkQsTransform* poseWorldSpace, hkArray<BonePenetration>& out) {
  out.clear();
  resetBoneStatusArray();
  const hkaSkeleton* skeleton = setup_.m_ragdollSkeleton;
  if (!skeleton || !poseWorldSpace || !setup_.m_raycastInterface) return false;
  const int n = skeleton->m_numBones;
  if (status_.getSize() != n && !status_.setSize(n, 0)) return false;
  if (setup_.m_ragdollPhantom && n > 0) {
    // The phantom is moved before the casts because they are given it. Its box spans the joint
    // positions, and the margin keeps it from being flat when the joints lie in one plane.
    hkAabb box{poseWorldSpace[0].m_translation, poseWorldSpace[0].m_translation};
    for (int i = 1; i < n; ++i) {
      const hkVector4& p = poseWorldSpace[i].m_translation;
      box.m_min.set(p.x < box.m_min.x ? p.x : box.m_min.x, p.y < box.m_min.y ? p.y : box.m_min.y,
                    p.z < box.m_min.z ? p.z : box.m_min.z, 0);
      box.m_max.set(p.x > box.m_max.x ? p.x : box.m_max.x, p.y > box.m_max.y ? p.y : box.m_max.y,
                    p.z > box.m_max.z ? p.z : box.m_max.z, 0);
    }
    const hkReal margin = 0.1f;
    box.m_min.set(box.m_min.x - margin, box.m_min.y - margin, box.m_min.z - margin, 0);
    box.m_max.set(box.m_max.x + margin, box.m_max.y + margin, box.m_max.z + margin, 0);
    setup_.m_ragdollPhantom->setAabb(box);
  }
  bool any = false;
  for (int bone = 0; bone < n; ++bone) {
    const int parent = skeleton->m_parentIndices ? skeleton->m_parentIndices[bone] : -1;
    // A root has no segment above it to cast along.
    if (parent < 0 || parent >= bone) continue;
    hkVector4 from = poseWorldSpace[parent].m_translation, to = poseWorldSpace[bone].m_translation;
    from.w = to.w = 0;
    hkVector4 point, normal;
    if (!setup_.m_raycastInterface->castRay(setup_.m_ragdollPhantom, from, to, point, normal)) continue;
    BonePenetration entry;
    entry.m_boneBeginIndex = static_cast<hkInt16>(parent);
    entry.m_boneEndIndex = static_cast<hkInt16>(bone);
    entry.m_penetrationPoint = point;
    entry.m_penetrationNormal = normal;
    out.pushBack(entry);
    // The parent end is marked even if an earlier hit had made it a descendant. In a chain 0-1-2-3
    // with a hit between 1 and 2, bone 1 becomes HK_YESP, 2 and 3 become HK_YESP_DESCENDANT and 0
    // stays HK_NOP. A further hit between 2 and 3 turns bone 2 into HK_YESP.
    status_[parent] = HK_YESP;
    any = true;
    // The bone and everything below it lie past the hit.
    for (int k = bone; k < n; ++k) {
      bool below = k == bone;
      // Climbs from k toward the root looking for the bone. Starting k at the bone itself is
      // enough, because children have higher indices.
      for (int p = k; !below && p >= 0; p = skeleton->m_parentIndices[p]) below = p == bone;
      if (below && status_[k] != HK_YESP) status_[k] = HK_YESP_DESCENDANT;
    }
  }
  return any;
}
