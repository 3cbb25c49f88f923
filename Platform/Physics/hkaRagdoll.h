// The animation kit's ragdoll half, our own code over the physics kit: the ragdoll's
// private clone with its poses, pose mapping between two skeletons through a skeleton
// mapper, the keyframe-hierarchy controller that drives a ragdoll's bodies toward a pose,
// the inertia optimisation of a constraint tree, and the ragdoll penetration detector.
//
// What these do (the kit's behaviour, as this layer defines it):
// - hkaRagdollClone copies a packfile ragdoll: new bodies like the template's (shape
//   shared), a constraint over the new bodies for each of the template's pair
//   constraints (ragdoll-type data is copied, so each clone has limits of its own;
//   other data is shared; chains are not cloned), the bone-to-body map and the skeleton.
// - Pose mapping (hkaSkeletonMapper::mapPose): a bone of B in a simple mapping takes the
//   model transform of its A bone times the mapping's transform; a chain mapping puts
//   its start and end B bones on their A bones and places the B bones between them
//   along the A chain (positions by their share of the B chain's reference length,
//   rotations blended from start to end); every other B bone keeps its local transform.
//   Constraint source 1 (reference pose) gives mapped B bones whose translation is
//   locked their reference local translation back, 2 (current pose) their local
//   translation before the mapping, 0 leaves them as mapped.
// - The controller (hkaRagdollRigidBodyController) drives each dynamic body toward the
//   pose's world transform with a PD rule from the body's control data (velocity
//   matching toward the pose's motion, position and angle corrections limited by the
//   maximum velocities, a snap inside the snap distances limited by the snap
//   velocities, the hierarchy gain pulling its angular velocity toward its parent
//   body's); keyframed bodies are hard-keyframed onto the pose; fixed bodies stay.
// - Inertia optimisation raises each body's smaller inertia components toward those of
//   the bodies it is joined to (see hkpInertiaTensorComputer).
// - The penetration detector casts a ray from each bone's parent to the bone (world
//   pose) through the ray interface; a hit marks the parent bone 1 (penetrating, with an
//   entry {parent, bone, point, normal}) and the bone and everything below it 2 (below a
//   hit). The detector's box phantom is first set around the pose. Each run computes
//   the status afresh; resetBoneStatusArray clears it.
//
// Objects come from the kit's memory of the calling thread; nothing here locks.
#pragma once

#include "Platform/Physics/hkRootLevelContainer.h"
#include "Platform/Physics/hkaRaycastInterface.h"
#include "Platform/Physics/hkpWorld.h"

// ---- the ragdoll's clone

class hkaRagdollClone : public hkReferencedObject {
 public:
  enum CloningMode {
    CLONE_SHALLOW_IF_NOT_CONSTRAINED_TO_WORLD = 0,
    CLONE_DATAS_WITH_MOTORS = 1,
    CLONE_FORCE_SHALLOW = 2,
  };
  // Null for a template without skeleton or bodies, or without kit memory. The mode is
  // kept; every mode copies as the file comment says.
  static hkaRagdollClone* clone(const hkaRagdollInstance& templ, int mode = CLONE_FORCE_SHALLOW);
  ~hkaRagdollClone() override;

  const hkaSkeleton* getSkeleton() const { return skeleton_; }
  int getNumBones() const { return skeleton_ ? skeleton_->m_numBones : 0; }
  int getNumBodies() const { return bodies_.getSize(); }
  int getCloningMode() const { return mode_; }
  hkArray<hkpRigidBody*>& getRigidBodies() { return bodies_; }
  const hkArray<hkpRigidBody*>& getRigidBodies() const { return bodies_; }
  hkArray<hkpConstraintInstance*>& getConstraints() { return constraints_; }
  // The template's bodies (referenced), at the same indices.
  hkArray<hkpRigidBody*>& getTemplateBodies() { return templateBodies_; }
  const hkArray<hkpRigidBody*>& getTemplateBodies() const { return templateBodies_; }
  // -1 (null) for a bone outside the skeleton or without a body.
  int getRigidBodyIndexOfBone(int bone) const;
  hkpRigidBody* getRigidBodyOfBone(int bone) const;
  // -1 for a body outside the list or of no bone.
  int getBoneIndexOfRigidBody(int body) const;
  int getParentOfBone(int bone) const;
  // One transform per bone: a bone with a body takes the body's world transform (scale
  // 1), one without its parent's times its reference local transform.
  void getPoseWorldSpace(hkQsTransform* out) const;
  // The same brought into model space by the inverse of worldFromModel.
  void getPoseModelSpace(hkQsTransform* out, const hkQsTransform& worldFromModel) const;

 private:
  hkaRagdollClone() {}
  const hkaSkeleton* skeleton_ = nullptr;
  hkArray<hkpRigidBody*> bodies_;
  hkArray<hkpRigidBody*> templateBodies_;
  hkArray<hkpConstraintInstance*> constraints_;
  hkArray<int> boneToBody_;
  hkArray<int> bodyToBone_;
  int mode_ = CLONE_FORCE_SHALLOW;
};

// ---- pose mapping

// Maps the model-space pose of the mapper's skeleton A onto skeleton B: poseBLocal is B's
// pose in local space before the mapping (for the bones the mapping does not reach and
// for constraint source 2); poseBModelOut receives B's model-space pose. Both B arrays
// hold B's bone count. Source: 0 no constraints, 1 reference pose, 2 current pose.
void hkaMapPoseModelSpace(const hkaSkeletonMapper& mapper, const hkQsTransform* poseAModel,
                          const hkQsTransform* poseBLocal, hkQsTransform* poseBModelOut, int constraintSource);
// The pose-object form: poseA's model transforms onto poseB (written whole in local
// space). Nothing for poses over other skeletons than the mapper's A and B.
void hkaMapPose(const hkaSkeletonMapper& mapper, hkaPose& poseA, hkaPose& poseB, int constraintSource);

// ---- keyframe-hierarchy control

struct hkaKeyFrameHierarchyUtility {
  struct ControlData {
    hkReal m_hierarchyGain = 0.17f;
    hkReal m_velocityDamping = 0.0f;
    hkReal m_accelerationGain = 1.0f;
    hkReal m_velocityGain = 0.6f;
    hkReal m_positionGain = 0.05f;
    hkReal m_positionMaxLinearVelocity = 1.4f;
    hkReal m_positionMaxAngularVelocity = 1.8f;
    hkReal m_snapGain = 0.1f;
    hkReal m_snapMaxLinearVelocity = 0.3f;
    hkReal m_snapMaxAngularVelocity = 0.3f;
    hkReal m_snapMaxLinearDistance = 0.03f;
    hkReal m_snapMaxAngularDistance = 0.1f;
  };
};

class hkaRagdollRigidBodyController : public hkReferencedObject {
 public:
  // Holds a reference on the ragdoll; one control data entry (the defaults) to begin.
  explicit hkaRagdollRigidBodyController(hkaRagdollClone* ragdoll);
  ~hkaRagdollRigidBodyController() override;
  // Body i uses entry m_bodyIndexToPaletteIndex[i] when that lies inside the palette,
  // else entry i, else entry 0 (else the defaults).
  hkArray<hkaKeyFrameHierarchyUtility::ControlData> m_controlDataPalette;
  hkArray<int> m_bodyIndexToPaletteIndex;

  // Drives every body of a bone toward worldFromModel x the model pose of the local
  // pose over the ragdoll skeleton, over the time step (nothing for dt <= 0). The stress
  // output, when given, receives one value per body: its position error.
  void driveToPose(hkReal dt, const hkQsTransform* poseLocalSpace, const hkQsTransform& worldFromModel,
                   hkReal* stressOut = nullptr);
  // Forgets the previous targets (the next drive starts without target motion).
  void reinitialize();
  const hkaKeyFrameHierarchyUtility::ControlData& getControlData(int body) const;

 private:
  hkaRagdollClone* ragdoll_;
  hkArray<hkQsTransform> previous_;
  bool havePrevious_ = false;
};

// ---- inertia

struct hkpInertiaTensorComputer {
  // Over the tree of the constraints from the root (the root is left as it is): each
  // other dynamic body's diagonal inertia components are raised to at least the largest
  // component among the bodies it is joined to, divided by the hint (at least 1); the
  // off-diagonal terms are kept.
  static void optimizeInertiasOfConstraintTree(hkpConstraintInstance* const* constraints, int numConstraints,
                                               hkpRigidBody* rootBody, hkReal inertiaFactorHint = 1.5f);
};

// ---- penetration detection

class hkaDetectRagdollPenetration : public hkReferencedObject {
 public:
  enum BonePenetrationStatus { HK_NOP = 0, HK_YESP = 1, HK_YESP_DESCENDANT = 2 };
  struct BonePenetration {
    hkInt16 m_boneBeginIndex = -1;
    hkInt16 m_boneEndIndex = -1;
    hkVector4 m_penetrationPoint;
    hkVector4 m_penetrationNormal;
  };
  struct Setup {
    const hkaSkeleton* m_ragdollSkeleton = nullptr;
    hkaRagdollRaycastInterface* m_raycastInterface = nullptr;
    hkpAabbPhantom* m_ragdollPhantom = nullptr;
  };
  explicit hkaDetectRagdollPenetration(const Setup& setup);
  // Casts the pose's parent-to-child rays (the world pose, one transform per bone of the
  // skeleton); `out` receives the hits in bone order. True when any bone penetrates.
  bool detectPenetration(const hkQsTransform* poseWorldSpace, hkArray<BonePenetration>& out);
  const hkArray<hkUint8>& getBoneStatusArray() const { return status_; }
  void resetBoneStatusArray();

 private:
  Setup setup_;
  hkArray<hkUint8> status_;
};
