/*
 * Tests ragdoll cloning, pose mapping between two skeletons, the pose-driving controller, inertia
 * adjustment, penetration detection and two-joint leg solving. The fixture builds a sample file in
 * memory, loads it, and finds in it a template ragdoll and one mapper for each direction. Tests
 * that change bodies do so on a clone, while the pose tests work on poses made over the loaded
 * skeletons. What a test creates refers to the loaded buffer, so it is released before the fixture
 * unloads that buffer.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "Platform/Physics/hkPackfileReader.h"
#include "Platform/Physics/hkaFootPlacementIkSolver.h"
#include "Platform/Physics/hkaRagdoll.h"
#include "Platform/Physics/hkpPhysicsSystem.h"
#include "tools/hkxwrite/HkxWriter.h"

namespace hkaragdolltest {

// Gives the engine plain heap memory for these tests, so blocks are returned by pointer and the
// size passed to blockFree goes unused.
class MallocAllocator : public hkMemoryAllocator {
 public:
  void* blockAlloc(int numBytes) override {
    // Rounds up to whole 16-byte units, as aligned_alloc expects: a request for 1 byte takes 16,
    // one for 17 takes 32.
    return std::aligned_alloc(16, (static_cast<std::size_t>(numBytes) + 15) / 16 * 16);
  }
  void blockFree(void* p, int) override { std::free(p); }
};

// The ragdoll sample loaded whole.
class RagdollKitTest : public ::testing::Test {
 protected:
  RagdollKitTest() {
    router_ = hkMemoryInitUtil::initFreeList(&allocator_, hkMemorySystem::FrameInfo(0));
    hkBaseSystem::init(router_, nullptr, nullptr);
    // Registration comes before the load below, since the sample's ragdoll brings rigid bodies and
    // constraints with it.
    hkpRegisterPhysicsClasses();
    bytes_ = gwtools::WriteHkx(gwtools::RagdollSampleFile());
    const int need = hkPackfileReader::getRequiredBufferSize(bytes_.data(), static_cast<int>(bytes_.size()));
    buffer_ = std::aligned_alloc(16, static_cast<std::size_t>(need));
    root_ = hkPackfileReader::loadRootInPlace(bytes_.data(), static_cast<int>(bytes_.size()), buffer_, need);
    ragdoll_ = static_cast<const hkaRagdollInstance*>(root_->findObjectByType("hkaRagdollInstance"));
    // Passing the last result back in asks for the next object of that type; null ends the walk.
    for (const void* m = root_->findObjectByType("hkaSkeletonMapper"); m;
         m = root_->findObjectByType("hkaSkeletonMapper", m)) {
      // The direction is told by the A side: a mapper whose A is the ragdoll's skeleton leads to
      // the animation skeleton, and the other one leads to the ragdoll.
      const auto* mapper = static_cast<const hkaSkeletonMapper*>(m);
      (mapper->m_mapping.m_skeletonA == ragdoll_->m_skeleton ? toAnim_ : toRagdoll_) = mapper;
    }
  }
  ~RagdollKitTest() override {
    // Unloading works on the objects inside the buffer, so it has to come before the free, and
    // both come before the engine's systems shut down.
    hkPackfileReader::unload(buffer_);
    std::free(buffer_);
    hkBaseSystem::quit();
    hkMemoryInitUtil::quit();
  }
  // The animation skeleton is the A side of the mapper that leads to the ragdoll.
  const hkaSkeleton* Anim() const { return toRagdoll_->m_mapping.m_skeletonA; }

  MallocAllocator allocator_;
  hkMemoryRouter* router_ = nullptr;
  std::string bytes_;
  void* buffer_ = nullptr;
  hkRootLevelContainer* root_ = nullptr;
  const hkaRagdollInstance* ragdoll_ = nullptr;
  const hkaSkeletonMapper* toRagdoll_ = nullptr;
  const hkaSkeletonMapper* toAnim_ = nullptr;
};

// A clone must share no body, constraint or constraint data with its template, and must give back
// all its memory when released.
TEST_F(RagdollKitTest, AClonesBodiesAndConstraintsAreItsOwnAndItsLimitsToo) {
  ASSERT_NE(nullptr, ragdoll_);
  // Taken before cloning, so that the same number after the release shows the clone left no block
  // behind.
  const long before = hkMemorySystem::getInstancePtr()->getBlocksInUse();
  hkaRagdollClone* c = hkaRagdollClone::clone(*ragdoll_);
  ASSERT_NE(nullptr, c);
  ASSERT_EQ(4, c->getNumBodies());
  ASSERT_EQ(3, c->getConstraints().getSize());
  for (int i = 0; i < 4; ++i) {
    EXPECT_NE(ragdoll_->m_rigidBodies[i], c->getRigidBodies()[i]);
    // The clone remembers which template body each of its own bodies came from, in the same order.
    EXPECT_EQ(ragdoll_->m_rigidBodies[i], c->getTemplateBodies()[i]);
    EXPECT_EQ(i, c->getRigidBodyIndexOfBone(i));
    EXPECT_EQ(i, c->getBoneIndexOfRigidBody(i));
  }
  hkpConstraintInstance* joint = c->getConstraints()[1];
  // The cloned joint has to connect the clone's bodies 1 and 2. Had it kept the template's
  // pointers, moving the clone would pull on the template.
  EXPECT_EQ(c->getRigidBodies()[1], joint->getRigidBodyA());
  EXPECT_EQ(c->getRigidBodies()[2], joint->getRigidBodyB());
  EXPECT_NE(ragdoll_->m_constraints[1]->getData(), joint->getData());
  static_cast<hkpRagdollConstraintData*>(joint->getData())->setAngularLimitsTauFactor(0.25f);
  // The template's factor stays 1.0 after the clone's is set to 0.25, so the two do not share
  // their limits.
  EXPECT_FLOAT_EQ(1.0f, static_cast<const hkpRagdollConstraintData*>(ragdoll_->m_constraints[1]->getData())
                            ->getAngularLimitsTauFactor());
  // The world pose puts each bone on its body.
  c->getRigidBodies()[2]->setPosition(hkVector4(1, 2, 3));
  hkQsTransform pose[4];
  // The pose is in bone order with one entry for each of the four bones. Bone 2 belongs to body 2,
  // so it reports the position just set.
  c->getPoseWorldSpace(pose);
  EXPECT_FLOAT_EQ(1, pose[2].m_translation.x);
  EXPECT_FLOAT_EQ(3, pose[2].m_translation.z);
  c->removeReference();
  EXPECT_EQ(before, hkMemorySystem::getInstancePtr()->getBlocksInUse());
  // A ragdoll without bodies gives null, not an empty clone.
  hkaRagdollInstance none;
  EXPECT_EQ(nullptr, hkaRagdollClone::clone(none));
}

// Maps the reference pose from animation to ragdoll, then maps a displaced head back under both
// constraint sources.
TEST_F(RagdollKitTest, MappingFollowsSimpleMappingsAndTheConstraintSource) {
  hkaPose* anim = new hkaPose(Anim());
  hkaPose* rag = new hkaPose(ragdoll_->m_skeleton);
  anim->setToReferencePose();
  rag->setToReferencePose();
  // Anim to ragdoll: pelvis, spine1, neck, head at y 1.0, 1.3, 1.6, 1.7.
  hkaMapPose(*toRagdoll_, *anim, *rag, 0);
  const float y[4] = {1.0f, 1.3f, 1.6f, 1.7f};
  for (int b = 0; b < 4; ++b) EXPECT_NEAR(y[b], rag->getSyncedPoseModelSpace()[b].m_translation.y, 1e-5f) << b;
  // Back: the anim skeleton's head has a locked translation (bones below the root are
  // locked by the game, here by hand).
  hkaBone* bones = const_cast<hkaBone*>(Anim()->m_bones);
  bones[5].m_lockTranslation = true;
  hkQsTransform moved = rag->getBoneModelSpace(3);
  moved.m_translation.set(0.5f, 2.0f, 0);
  rag->setBoneModelSpace(3, moved);
  // With source 0 the locked head still follows the ragdoll to (0.5, 2.0). With source 1 the lock
  // holds and the head stays at its reference place, (0, 1.7).
  const struct {
    int source;
    float x, y;
  } cases[] = {{0, 0.5f, 2.0f}, {1, 0.0f, 1.7f}};
  for (const auto& c : cases) {
    // Starts each case from the reference, so the head moved by the first case cannot show up in
    // the second.
    anim->setToReferencePose();
    hkaMapPose(*toAnim_, *rag, *anim, c.source);
    const hkQsTransform& head = anim->getSyncedPoseModelSpace()[5];
    EXPECT_NEAR(c.x, head.m_translation.x, 1e-5f) << c.source;
    EXPECT_NEAR(c.y, head.m_translation.y, 1e-5f) << c.source;
  }
  bones[5].m_lockTranslation = false;
  // A pose over another skeleton is left alone.
  hkQsTransform before = rag->getSyncedPoseModelSpace()[0];
  // The poses are passed the wrong way round: this mapper reads a ragdoll pose and writes an
  // animation pose. The mismatch must leave the output unchanged.
  hkaMapPose(*toAnim_, *anim, *rag, 0);
  EXPECT_FLOAT_EQ(before.m_translation.y, rag->getSyncedPoseModelSpace()[0].m_translation.y);
  anim->removeReference();
  rag->removeReference();
}

// Uses a mapper built by hand with one chain and no simple mappings, so the result comes from the
// chain alone.
TEST_F(RagdollKitTest, AChainMappingSpreadsTheChainBetweenItsEnds) {
  // Ragdoll bones 0..3 over anim pelvis (1) to head (5) by one chain.
  hkaSkeletonMapperData::ChainMapping chain;
  chain.m_startBoneA = 1, chain.m_endBoneA = 5, chain.m_startBoneB = 0, chain.m_endBoneB = 3;
  hkaSkeletonMapper mapper;
  mapper.m_mapping.m_skeletonA = Anim();
  mapper.m_mapping.m_skeletonB = ragdoll_->m_skeleton;
  mapper.m_mapping.m_numChainMappings = 1;
  // The mapper only points at the local chain, which is declared first and so outlives it.
  mapper.m_mapping.m_chainMappings = &chain;
  hkaPose* anim = new hkaPose(Anim());
  hkaPose* rag = new hkaPose(ragdoll_->m_skeleton);
  anim->setToReferencePose();
  rag->setToReferencePose();
  hkaMapPose(mapper, *anim, *rag, 0);
  // Ends on pelvis (1.0) and head (1.7); the ragdoll's equal bone lengths spread the rest.
  const float y[4] = {1.0f, 1.0f + 0.7f / 3, 1.0f + 1.4f / 3, 1.7f};
  // The ends are 0.7 apart and the ragdoll has three equal links of 0.3 between them, so each
  // takes a third of the distance: 1.0, 1.233, 1.467, 1.7.
  for (int b = 0; b < 4; ++b) EXPECT_NEAR(y[b], rag->getSyncedPoseModelSpace()[b].m_translation.y, 1e-5f) << b;
  anim->removeReference();
  rag->removeReference();
}

TEST_F(RagdollKitTest, TheControllerDrivesDynamicBodiesTowardThePoseAndKeyframesTheOthers) {
  hkaRagdollClone* c = hkaRagdollClone::clone(*ragdoll_);
  // Keyframing one body of the clone lets a single call show both ways of driving.
  c->getRigidBodies()[3]->setMotionType(hkpMotion::MOTION_KEYFRAMED);
  hkaRagdollRigidBodyController* controller = new hkaRagdollRigidBodyController(c);
  hkaPose* rag = new hkaPose(ragdoll_->m_skeleton);
  rag->setToReferencePose();
  hkQsTransform world;
  world.m_translation.set(0, 0, 1);  // the pose is 1 ahead in z
  hkaKeyFrameHierarchyUtility::ControlData data;
  data.m_positionGain = 0.5f;
  // The target is 1 away and the step is 0.1 s, so arriving in one step takes a speed of 10. This
  // limit holds the dynamic bodies to 4.
  data.m_positionMaxLinearVelocity = 4.0f;
  data.m_velocityGain = 0;
  controller->m_controlDataPalette[0] = data;
  controller->driveToPose(0.1f, rag->getSyncedPoseLocalSpace(), world);
  // Dynamic: toward the target, limited; keyframed: all the way in one step.
  EXPECT_NEAR(4.0f, c->getRigidBodies()[0]->getLinearVelocity().z, 1e-4f);
  // The limit does not apply to the keyframed body: 1 / 0.1 = 10.
  EXPECT_NEAR(10.0f, c->getRigidBodies()[3]->getLinearVelocity().z, 1e-3f);
  // A step of zero length has no speed that would reach the target, so the call only has to
  // return.
  controller->driveToPose(0, rag->getSyncedPoseLocalSpace(), world);
  // The controller was made over the clone, so it is released first and the clone last.
  controller->removeReference();
  rag->removeReference();
  c->removeReference();
}

// Along the chain of joints, a body's inertia may be smaller than its neighbour's by no more than
// the given ratio. Small ones are raised and large ones are left as they are.
TEST_F(RagdollKitTest, InertiaOptimisationRaisesSmallInertiasTowardTheirNeighbours) {
  hkaRagdollClone* c = hkaRagdollClone::clone(*ragdoll_);
  hkMatrix3 big;
  big.setDiagonal(3, 3, 3);
  c->getRigidBodies()[0]->setInertiaLocal(big);
  hkMatrix3 before;
  c->getRigidBodies()[2]->getInertiaLocal(before);
  // Starting at the root with ratio 1.5, the root keeps 3, the next body must reach 3 / 1.5 = 2,
  // and the one after it 2 / 1.5 = 1.33.
  hkpInertiaTensorComputer::optimizeInertiasOfConstraintTree(c->getConstraints().begin(),
                                                             c->getConstraints().getSize(), c->getRigidBodies()[0], 1.5f);
  hkMatrix3 root, child, far;
  c->getRigidBodies()[0]->getInertiaLocal(root);
  c->getRigidBodies()[1]->getInertiaLocal(child);
  c->getRigidBodies()[2]->getInertiaLocal(far);
  EXPECT_FLOAT_EQ(3, root.get(1, 1));
  for (int k = 0; k < 3; ++k) EXPECT_GE(child.get(k, k), 2.0f - 1e-5f);
  // The third body's neighbours are the spine (now at least 2) and the head.
  for (int k = 0; k < 3; ++k) EXPECT_GE(far.get(k, k), 2.0f / 1.5f - 1e-5f);
  hkMatrix3 inverse;
  EXPECT_TRUE(root.invert(inverse));
  EXPECT_NEAR(1.0f / 3, inverse.get(2, 2), 1e-6f);
  hkMatrix3 zero;
  // A zero on the diagonal leaves the matrix without an inverse, which invert reports by returning
  // false.
  zero.setDiagonal(0, 1, 1);
  EXPECT_FALSE(zero.invert(inverse));
  c->removeReference();
}

// A ray interface answering hits on a plane y = h.
class PlaneRays : public hkaRagdollRaycastInterface, public hkaRaycastInterface {
 public:
  // Ignores the phantom and reuses the other overload, then turns its fraction into a point. The
  // height is taken from h directly, so it carries no rounding from the interpolation.
  bool castRay(const hkpAabbPhantom*, const hkVector4& from, const hkVector4& to, hkVector4& point,
               hkVector4& normal) override {
    hkReal f;
    if (!castRay(from, to, f, normal)) return false;
    point.set(from.x + (to.x - from.x) * f, h, from.z + (to.z - from.z) * f, 0);
    return true;
  }
  bool castRay(const hkVector4& from, const hkVector4& to, hkReal& fraction, hkVector4& normal) override {
    // A positive product means both ends lie on the same side of the plane. A level ray is refused
    // as well, which also keeps the division below from having a zero divisor. A sloping ray that
    // just touches the plane with one end counts as a hit.
    if ((from.y - h) * (to.y - h) > 0 || from.y == to.y) return false;
    // The share of the ray travelled at the crossing: from 1.3 to 1.6 with h = 1.45 it is -0.15 /
    // -0.3 = 0.5.
    fraction = (from.y - h) / (from.y - to.y);
    normal.set(0, 1, 0, 0);
    return true;
  }
  hkReal h = 0;
};

TEST_F(RagdollKitTest, TheDetectorMarksTheParentOfACrossingRayAndEverythingBelowIt) {
  PlaneRays rays;
  // Between bone 1 at 1.3 and bone 2 at 1.6, so only the ray joining those two crosses the plane.
  rays.h = 1.45f;
  hkaDetectRagdollPenetration::Setup setup;
  setup.m_ragdollSkeleton = ragdoll_->m_skeleton;
  setup.m_raycastInterface = &rays;
  hkaDetectRagdollPenetration* detector = new hkaDetectRagdollPenetration(setup);
  hkaPose* rag = new hkaPose(ragdoll_->m_skeleton);
  rag->setToReferencePose();  // y 1.0, 1.3, 1.6, 1.9
  hkArray<hkaDetectRagdollPenetration::BonePenetration> out;
  EXPECT_TRUE(detector->detectPenetration(rag->getSyncedPoseModelSpace(), out));
  ASSERT_EQ(1, out.getSize());
  EXPECT_EQ(1, out[0].m_boneBeginIndex);
  EXPECT_EQ(2, out[0].m_boneEndIndex);
  EXPECT_FLOAT_EQ(1.45f, out[0].m_penetrationPoint.y);
  // 1 marks the bone where the crossing ray begins and 2 every bone below it; bone 0, above the
  // crossing, stays 0.
  const hkUint8 status[4] = {0, 1, 2, 2};
  for (int b = 0; b < 4; ++b) EXPECT_EQ(status[b], detector->getBoneStatusArray()[b]) << b;
  detector->resetBoneStatusArray();
  for (int b = 0; b < 4; ++b) EXPECT_EQ(0, detector->getBoneStatusArray()[b]);
  rays.h = 5;
  EXPECT_FALSE(detector->detectPenetration(rag->getSyncedPoseModelSpace(), out));
  // The array held one entry from the call before, so an empty one shows that each call starts it
  // afresh.
  EXPECT_EQ(0, out.getSize());
  detector->removeReference();
  rag->removeReference();
}

// Solves a leg with two links of length 1, so the ankle can be at most 2 from the hip.
TEST_F(RagdollKitTest, TwoJointsReachATargetWithinTheKneeLimits) {
  // Hip at the origin, knee 1 below, ankle 1 below that.
  hkInt16 parents[3] = {-1, 0, 1};
  hkaBone bones[3];
  hkQsTransform reference[3];
  reference[1].m_translation.set(0, -1, 0);
  reference[2].m_translation.set(0, -1, 0);
  // The skeleton only points at the local arrays above, so they have to outlive the pose made over
  // it.
  hkaSkeleton leg;
  leg.m_numBones = 3;
  leg.m_parentIndices = parents;
  leg.m_bones = bones;
  leg.m_referencePose = reference;
  hkaPose* pose = new hkaPose(&leg);
  const struct {
    hkVector4 target;
    // Limits on the cosine of the angle at the knee: -1 is a straight leg and 1 a fully folded
    // one, so the pair -1 and 1 allows every bend.
    float cosMax, cosMin;
    // The second target is sqrt(0.25 + 1.44) = 1.3 away and can be reached. The third is 0.5 away,
    // but at a knee cosine of 0.5 the ankle comes no closer than sqrt(1 + 1 - 2 * 0.5) = 1, so it
    // stops there.
    float ankleDistance;  // from the hip afterwards
  } cases[] = {
      {{0, -1.5f, 0, 0}, -1, 1, 1.5f},
      {{0.5f, -1.2f, 0, 0}, -1, 1, 1.3f},
      {{0, -0.5f, 0, 0}, -1, 0.5f, 1.0f},  // the knee bends no further than 60 degrees
  };
  for (const auto& c : cases) {
    // Each case starts from the straight leg and not from the bend the last one left.
    pose->setToReferencePose();
    ASSERT_TRUE(hkaSolveTwoJoints(*pose, 0, 1, 2, hkVector4(1, 0, 0, 0), c.target, c.cosMax, c.cosMin));
    const hkVector4& a = pose->getSyncedPoseModelSpace()[2].m_translation;
    const float d = std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z);
    EXPECT_NEAR(c.ankleDistance, d, 1e-3f);
    // Along the target's direction.
    const float t = std::sqrt(c.target.x * c.target.x + c.target.y * c.target.y);
    // Compares directions by the x part of each unit vector, so a target held out of reach by the
    // limit still has to be aimed at.
    EXPECT_NEAR(c.target.x / t, a.x / d, 1e-3f);
  }
  // Here the middle joint is given as bone 2 and the end as bone 1, which does not follow the
  // parent chain, so the solver refuses.
  EXPECT_FALSE(hkaSolveTwoJoints(*pose, 0, 2, 1, hkVector4(1, 0, 0, 0), hkVector4(), -1, 1));
  pose->removeReference();
}

}  // namespace hkaragdolltest
