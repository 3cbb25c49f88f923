/*
 * Tests the foot placement solver on a small hand-made leg standing on boxes in the physics world.
 * Each solve starts from the reference pose, casts through the shared ray interface and reports a
 * ground error, which the tests compare with heights worked out from the box positions. The
 * fixture owns the leg, the pose and the boxes, and a test changes the config before Build because
 * the solver is set up from it there. The remaining tests cover the raised height formula on its
 * own and the lifetime of the debug menu pages.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Math/MathTypes.h"
#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/Havok/ZarnFootIk.h"
#include "Source/Havok/ZarnPhysQuery.h"
#include "Source/Havok/tests/HavokTestSupport.h"

namespace zarnfootiktest {

using NS_ZARN::ZarnFootIk;
using NS_ZARN::ZarnFootIkConfig;
using NS_ZARN::ZarnFootIkRaycastInterface;

// A leg: pelvis at y 1, hip 0.1 to its side, knee and ankle 0.45 below each other (the
// ankle 0.1 above the ground), a reference ankle beside the ankle and a twist knee.
struct Leg {
  // Bone 0 is the pelvis, 1 the hip, 2 the knee, 3 and 4 the ankle and its reference under the
  // knee, and 5 the twist knee under the hip. Model heights add up along this chain: 1.0, 1.0,
  // 0.55 and 0.1.
  hkInt16 parents[6] = {-1, 0, 1, 2, 2, 1};
  hkaBone bones[6];
  hkQsTransform reference[6];
  hkaSkeleton skeleton;
  Leg() {
    reference[0].m_translation.set(0, 1.0f, 0);
    reference[1].m_translation.set(0.1f, 0, 0);
    reference[2].m_translation.set(0, -0.45f, 0);
    reference[3].m_translation.set(0, -0.45f, 0);
    reference[4].m_translation.set(0, -0.45f, 0);
    reference[5].m_translation.set(0, -0.45f, 0);
    // Turned by 0.6 radians so that the twist knee's rotation differs from the knee's in the test
    // that mixes the two.
    reference[5].m_rotation = hkQuatAxisAngle(0, 1, 0, 0.6f);
    skeleton.m_numBones = 6;
    // The skeleton points into this same object, so a copied or moved Leg would still refer to the
    // arrays of the first one.
    skeleton.m_parentIndices = parents;
    skeleton.m_bones = bones;
    skeleton.m_referencePose = reference;
  }
};

class GroundState : public NS_ZARN::ZarnFootIkController {
 public:
  tl_int32 GetFootIkGroundState() const override { return state; }
  // Tests change this between solves, and the solver is expected to pick up the new value in its
  // next Solve.
  tl_int32 state = 0;
};

class RayOwner : public NS_ZARN::ZarnFootIkRaycastOwner {
 public:
  // The default member initialiser has already created ray when this body runs. Callers of
  // GetFootIkRaycastInterface get a borrowed pointer, as the reference is dropped in the
  // destructor.
  RayOwner() { ray->collisionFilterInfo = 0; }
  ~RayOwner() override { ray->removeReference(); }
  ZarnFootIkRaycastInterface* GetFootIkRaycastInterface() override { return ray; }
  ZarnFootIkRaycastInterface* ray = new ZarnFootIkRaycastInterface();
};

Mtx34 Identity() {
  // In a Mtx34 the translation is column 3, so m[1][3] is the height. This differs from the Mtx44
  // placements of the capsule test, which keep it in row 3.
  Mtx34 m = {};
  m.m[0][0] = m.m[1][1] = m.m[2][2] = 1;
  return m;
}

class ZarnFootIkTest : public havoktest::HavokFixture {
 protected:
  ZarnFootIkTest() : animated_(new hkaAnimatedSkeleton(&leg_.skeleton)), pose_(new hkaPose(&leg_.skeleton)) {
    pose_->setToReferencePose();
    // Defaults go in first, because setting them later could overwrite the ray owner and the bone
    // indices below.
    ZarnFootIk::SetDefaults(config_);
    config_.raycastOwner = &rays_;
    config_.hipIndex = 1, config_.kneeIndex = 2, config_.ankleIndex = 3, config_.referenceAnkleIndex = 4;
    // The top of this box is at y 0, so the ankle starts 0.1 above the ground.
    ground_ = Box(hkVector4(0, -0.5f, 0), 0.5f);
  }
  ~ZarnFootIkTest() override {
    // boxes_ keeps the index of a box that Remove has already withdrawn, so Want(i, false) may be
    // repeated for it here. PreUpdate then runs while ins_ is still alive.
    for (int i : boxes_) ins_.Want(i, false);
    World()->PreUpdate();
    pose_->removeReference();
    animated_->removeReference();
  }
  int Box(hkVector4 centre, float halfHeight) {
    const int i = ins_.AddBody(MakeBox(centre, 2, hkpMotion::MOTION_FIXED, 17, halfHeight));
    ins_.Want(i, true);
    // Solves in this fixture run without Frame, so this update is what brings the box into the
    // world for the rays.
    World()->PreUpdate();
    boxes_.push_back(i);
    return i;
  }
  void Remove(int box) {
    ins_.Want(box, false);
    World()->PreUpdate();
  }
  // A solve on the reference pose (the sampled pose of every frame).
  bool Solve(ZarnFootIk& ik, float* error, float offset = 0) {
    // Starting again from the reference pose stops one solve's bending from being added to the
    // next. Progress over several solves therefore comes from state kept in ik, not from the pose.
    pose_->setToReferencePose();
    return ik.Solve(*pose_, Identity(), 0, error, nullptr, offset, 0);
  }

  // leg_ must stay declared before animated_ and pose_, since their initialisers take the address
  // of its skeleton.
  Leg leg_;
  hkaAnimatedSkeleton* animated_;
  hkaPose* pose_;
  GroundState groundState_;
  RayOwner rays_;
  ZarnFootIkConfig config_;
  havoktest::TestIns ins_{World(), this};
  std::vector<int> boxes_;
  int ground_ = -1;
};

TEST_F(ZarnFootIkTest, BuildingTakesTheKneeAxisChoiceAndKeepsTheFirstSolver) {
  const struct {
    int choice;
    hkVector4 axis;
  } cases[] = {{0, {1, 0, 0, 0}}, {1, {0, 1, 0, 0}}, {3, {-1, 0, 0, 0}}, {4, {0, -1, 0, 0}}, {5, {0, 0, -1, 0}}};
  for (const auto& c : cases) {
    ZarnFootIk ik(&groundState_, animated_);
    ik.kneeAxisChoice = c.choice;
    ik.Build(config_);
    const hkVector4& a = ik.GetSolver()->getSetup().m_kneeAxisLS;
    EXPECT_EQ(c.axis.x, a.x) << c.choice;
    EXPECT_EQ(c.axis.y, a.y) << c.choice;
    EXPECT_EQ(c.axis.z, a.z) << c.choice;
    EXPECT_EQ(0.0f, a.w);
  }
  ZarnFootIk ik(&groundState_, animated_);
  ik.Build(config_);
  const hkaFootPlacementIkSolver* first = ik.GetSolver();
  // A second Build keeps the solver but remembers the new config: the hip index stays 1 until
  // Rebuild, which then applies 0. The solver is fetched anew after Rebuild, as the pointer in
  // first may no longer be valid.
  ZarnFootIkConfig other = config_;
  other.hipIndex = 0;
  ik.Build(other);
  EXPECT_EQ(first, ik.GetSolver());
  EXPECT_EQ(1, ik.GetSolver()->getSetup().m_hipIndex);
  ik.Rebuild();
  EXPECT_EQ(0, ik.GetSolver()->getSetup().m_hipIndex);
  EXPECT_EQ(&leg_.skeleton, ik.GetSolver()->getSetup().m_skeleton);
}

TEST_F(ZarnFootIkTest, WithoutSolverOrWhenDisabledNothingIsSolved) {
  ZarnFootIk ik(&groundState_, animated_);
  // 7 is a value no solve here would produce, so finding it unchanged proves that a refused solve
  // does not write the error.
  float error = 7;
  EXPECT_FALSE(Solve(ik, &error));
  EXPECT_EQ(7, error);
  ik.Build(config_);
  ik.enabled = false;
  EXPECT_FALSE(Solve(ik, &error));
  EXPECT_EQ(7, error);
  ik.enabled = true;
  // Without a place for the error the solve is refused, even though the solver exists and is
  // enabled.
  EXPECT_FALSE(ik.Solve(*pose_, Identity(), 0, nullptr, nullptr, 0, 0));
  EXPECT_TRUE(Solve(ik, &error, 0.5f));
  EXPECT_NEAR(0.5f, error, 1e-5f);  // flat ground: no error, plus the offset
}

TEST_F(ZarnFootIkTest, ALegOverAStepPutsTheAnkleOnTheStep) {
  const int step = Box(hkVector4(0.1f, 0.1f, 0), 0.1f);  // top at 0.2 under the foot
  ZarnFootIk ik(&groundState_, animated_);
  ik.kneeAxisChoice = 0;
  ik.Build(config_);
  float error = 0;
  // The ground height approaches the step by a gain per solve, so many solves are needed before
  // the error settles at 0.2.
  for (int frame = 0; frame < 60; ++frame) ASSERT_TRUE(Solve(ik, &error));
  EXPECT_NEAR(0.2f, error, 1e-4f);
  const hkQsTransform* model = pose_->getSyncedPoseModelSpace();
  EXPECT_NEAR(0.3f, model[3].m_translation.y, 0.01f);  // 0.1 above the step, as above the floor
  EXPECT_NEAR(0.1f, model[3].m_translation.x, 0.01f);
  EXPECT_NEAR(1.0f, model[1].m_translation.y, 1e-5f);  // the hip stays
  // The raised height went to the ray interface: the ankle's 0.1 plus 0.3 on flat ground.
  EXPECT_NEAR(0.4f, rays_.ray->hitHeightLimit, 1e-5f);
  Remove(step);
}

TEST_F(ZarnFootIkTest, AResetMakesOneSolveUseGroundGainsOf10) {
  // With a gain of 0.25 the first solve covers a quarter of the 0.2 step, which is 0.05. The solve
  // after a reset reaches the full 0.2, not 10 * 0.2, so a large gain does not overshoot the
  // ground.
  config_.input.m_groundAscendingGain = 0.25f;
  config_.input.m_groundDescendingGain = 0.25f;
  const int step = Box(hkVector4(0.1f, 0.1f, 0), 0.1f);
  ZarnFootIk plain(&groundState_, animated_), reset(&groundState_, animated_);
  plain.Build(config_);
  reset.Build(config_);
  reset.resetRequest = true;
  float a = 0, b = 0;
  Solve(plain, &a);
  Solve(reset, &b);
  EXPECT_NEAR(0.05f, a, 1e-5f);
  EXPECT_NEAR(0.2f, b, 1e-5f);
  EXPECT_FALSE(reset.resetRequest);
  // The next solve is back on the configured gain: the step goes, a quarter of the way down.
  Remove(step);
  // The reset request was used up by the solve above, so the error falls from 0.2 by a quarter of
  // 0.2, to 0.15.
  Solve(reset, &b);
  EXPECT_NEAR(0.15f, b, 1e-5f);
}

// States 3 and 1 both count as nonzero and select the long range, while 0 returns to the normal
// one. Solve updates the setup of the existing solver, so no Rebuild is needed.
TEST_F(ZarnFootIkTest, AGroundStateLowersTheAnkleLimitAndLengthensTheRay) {
  ZarnFootIk ik(&groundState_, animated_);
  ik.Build(config_);
  float error = 0;
  groundState_.state = 3;
  Solve(ik, &error);
  EXPECT_FLOAT_EQ(-0.7f, ik.GetSolver()->getSetup().m_minAnkleHeightMS);
  EXPECT_FLOAT_EQ(0.7f, ik.GetSolver()->getSetup().m_raycastDistanceDown);
  groundState_.state = 0;
  Solve(ik, &error);
  EXPECT_FLOAT_EQ(-0.3f, ik.GetSolver()->getSetup().m_minAnkleHeightMS);
  EXPECT_FLOAT_EQ(0.55f, ik.GetSolver()->getSetup().m_raycastDistanceDown);
  // A floor 0.65 below the ankle is found only with the longer ray.
  Remove(ground_);
  // The top is at -1.05 + 0.5 = -0.55, which is 0.65 below the ankle at 0.1. That lies between the
  // ray lengths 0.55 and 0.7.
  const int deep = Box(hkVector4(0, -1.05f, 0), 0.5f);
  EXPECT_FALSE(Solve(ik, &error));
  groundState_.state = 1;
  EXPECT_TRUE(Solve(ik, &error));
  Remove(deep);
}

TEST_F(ZarnFootIkTest, TheTwistKneeKeepsItsOwnRowOfTheIgnoredAxis) {
  const int step = Box(hkVector4(0.1f, 0.1f, 0), 0.1f);
  config_.twistKneeIndex = 5;
  ZarnFootIk ik(&groundState_, animated_);
  ik.kneeAxisChoice = 0;
  ik.Build(config_);
  float error = 0;
  for (int frame = 0; frame < 30; ++frame) Solve(ik, &error);
  // Rows of the knee's and the twist knee's local rotations (twist before: its reference).
  auto rows = [](const hkQuaternion& q, float (&out)[3][3]) {
    // The images of the three axes are the columns of the rotation matrix, so element r of image k
    // belongs in row r, column k.
    const hkVector4 c[3] = {hkQuatRotate(q, hkVector4(1, 0, 0)), hkQuatRotate(q, hkVector4(0, 1, 0)),
                            hkQuatRotate(q, hkVector4(0, 0, 1))};
    for (int r = 0; r < 3; ++r)
      for (int k = 0; k < 3; ++k) out[r][k] = c[k](r);
  };
  float knee[3][3], twistBefore[3][3], twistAfter[3][3];
  rows(pose_->getBoneLocalSpace(2).m_rotation, knee);
  rows(leg_.reference[5].m_rotation, twistBefore);
  rows(pose_->getBoneLocalSpace(5).m_rotation, twistAfter);
  // An unbent knee would leave nothing to copy, and the comparison below could then pass without
  // testing the mix.
  ASSERT_GT(std::fabs(knee[1][1] - 1.0f), 1e-3f);  // the knee did bend
  // The expected rotation: the knee's x and z rows with the twist knee's own y row.
  float expect[3][3];
  for (int r = 0; r < 3; ++r)
    for (int k = 0; k < 3; ++k) expect[r][k] = r == 1 ? twistBefore[r][k] : knee[r][k];
  hkReal m[16] = {};
  for (int c = 0; c < 3; ++c)
    for (int r = 0; r < 3; ++r) m[c * 4 + r] = expect[r][c];
  m[15] = 1;
  hkQsTransform t;
  // The mixed rows need not form a pure rotation: a y row (0, 1, 0) and a z row (0, s, c) have the
  // dot product s. The expected quaternion is therefore taken from set4x4ColumnMajor, which wants
  // element (r, c) at c * 4 + r.
  t.set4x4ColumnMajor(m);
  const hkVector4& want = t.m_rotation.m_vec;
  const hkVector4& got = pose_->getBoneLocalSpace(5).m_rotation.m_vec;
  // q and -q are the same rotation, so the size of their dot product is compared with 1 instead of
  // the components.
  EXPECT_NEAR(1.0f, std::fabs(want.x * got.x + want.y * got.y + want.z * got.z + want.w * got.w), 1e-4f);
  EXPECT_NEAR(-0.45f, pose_->getBoneLocalSpace(5).m_translation.y, 1e-5f);
  (void)twistAfter;
  Remove(step);
}

TEST_F(ZarnFootIkTest, TheRaisedHeightRisesWithGroundClimbingAwayUnderTheBoneAndNeverSinks) {
  hkInt16 parents[2] = {-1, 0};
  hkaBone bones[2];
  hkQsTransform reference[2];
  reference[1].m_translation.set(1.0f, 0.5f, 0);
  hkaSkeleton s;
  s.m_numBones = 2;
  s.m_parentIndices = parents;
  s.m_bones = bones;
  s.m_referencePose = reference;
  hkaPose* pose = new hkaPose(&s);
  pose->setToReferencePose();
  ZarnFootIkRaycastInterface* record = new ZarnFootIkRaycastInterface();
  Mtx34 world = Identity();
  world.m[1][3] = 2.0f;
  // 30 degrees in radians, so cos2 is 0.75 and the climbing case adds sqrt(1 - 0.5625) / 0.75,
  // about 0.88, for a height of about 3.68.
  const float c = std::cos(0.5235988f), sn = std::sin(0.5235988f);
  const float cos2 = c * c;
  const struct {
    int bone;
    hkVector4 normal;
    float drop;
    // The height is the world's 2, plus 0.3, plus the bone's own height, less the drop, plus a
    // rise for the slope. That rise is 0 when the ground falls away, and also for the wall, where
    // a normal with y 0 would otherwise mean dividing by zero.
    float height;
  } cases[] = {
      {0, {0, 1, 0}, 0.25f, 2.0f + 0.3f - 0.25f},                               // straight above the origin
      {1, {0, 1, 0}, 0.0f, 2.0f + 0.3f + 0.5f},                                 // flat ground
      {1, {-sn, c, 0}, 0.0f, 2.0f + std::sqrt(1 - cos2 * cos2) / cos2 + 0.3f + 0.5f},  // climbing away
      {1, {sn, c, 0}, 0.0f, 2.0f + 0.3f + 0.5f},                                // falling away: no sink
      {1, {-1, 0, 0}, 0.0f, 2.0f + 0.3f + 0.5f},  // an upright wall under the offset: no endless rise
  };
  for (const auto& k : cases) {
    NS_ZARN::FootIkRaisedHeight(k.bone, *pose, record, world, k.normal, k.drop);
    EXPECT_NEAR(k.height, record->hitHeightLimit, 1e-4f) << k.bone << " " << k.normal.x;
  }
  record->removeReference();
  pose->removeReference();
}

}  // namespace zarnfootiktest

namespace zarnfootiktest {

TEST_F(ZarnFootIkTest, TheDebugPagesLeaveWithTheirOwners) {
  NS_ZARN::DbgMenuStaticLabelNode parent(u"Chr");
  {
    // parent is declared outside this scope and outlives ik, so the count of 0 afterwards shows
    // that destroying ik took its page out of the menu.
    ZarnFootIk ik(&groundState_, animated_);
    ik.Build(config_);
    ik.BuildDebugMenu(&parent, u"LeftFoot");
    ASSERT_EQ(1u, parent.GetChildCount());
    EXPECT_EQ(32u, static_cast<NS_ZARN::DbgMenuItemNode*>(parent.GetChild(0))->GetChildCount());
  }
  EXPECT_EQ(0u, parent.GetChildCount());
  NS_ZARN::LookAtIkRecord look;
  NS_ZARN::LookAtIkBuildDebugMenu(look, &parent);
  ASSERT_NE(nullptr, look.debugNode);
  EXPECT_EQ(5u, look.debugNode->GetChildCount());
  // The look-at page is taken out by hand while both the record and the parent still exist.
  parent.RemoveChild(look.debugNode);
}

}  // namespace zarnfootiktest
