#include <gtest/gtest.h>

#include <cmath>

#include "Source/Anim/AniSklToMdlMtx.h"
#include "Source/Anim/AnimCtrl.h"
#include "Source/Anim/SpinJoint.h"
#include "Source/Anim/tests/AnimPackageFixture.h"

using namespace NS_ZARN;
using namespace animtest;

namespace spinjointtest {

constexpr float kDeg = 0.017453292f;

class SpinJointTest : public AnimPackageTest {
 protected:
  void SetUp() override {
    skeleton_ = gwtools::HumanoidSkeleton();
    AnimSet set;
    set.files = {{100, Clip(skeleton_, gwtools::IdleClip(skeleton_))}};
    capsule_ = Capsule(u"c3000", Binder({BinderEntry(1000000, SkeletonBytes(skeleton_))}), set);
    ctrl_ = AnimCtrl::Create(capsule_, nullptr, 2, 1, false);
    ASSERT_NE(ctrl_, nullptr);
    pose_ = ctrl_->GetPose();
    spine_ = ctrl_->FindBoneIndex("Spine");
    ASSERT_GE(spine_, 0);
  }
  void TearDown() override { AnimCtrl::Destroy(ctrl_); }

  static void ExpectQuat(const hkQuaternion& a, const hkQuaternion& b, float tolerance = 1e-6f) {
    EXPECT_NEAR(a.m_vec.x, b.m_vec.x, tolerance);
    EXPECT_NEAR(a.m_vec.y, b.m_vec.y, tolerance);
    EXPECT_NEAR(a.m_vec.z, b.m_vec.z, tolerance);
    EXPECT_NEAR(a.m_vec.w, b.m_vec.w, tolerance);
  }

  gwtools::HkxSkeleton skeleton_;
  FakeCapsule* capsule_ = nullptr;
  AnimCtrl* ctrl_ = nullptr;
  hkaPose* pose_ = nullptr;
  int spine_ = -1;
};

TEST_F(SpinJointTest, TheGainSetsHowFarOneApplicationGoes) {
  SpinJoint joint(ctrl_, "Spine");
  EXPECT_EQ(joint.spinBone, spine_);
  const hkQuaternion before = pose_->getBoneLocalSpace(spine_).m_rotation;
  const struct {
    float gain, target, expect;
  } cases[] = {{1.0f, 0.5f, 0.5f}, {0.0f, 0.5f, 0.0f}, {0.5f, 0.3f, 0.15f}};
  for (const auto& c : cases) {
    joint.angle = 0.0f;
    hkQsTransform start = pose_->getBoneLocalSpace(spine_);
    start.m_rotation = before;
    pose_->setBoneLocalSpace(spine_, start);
    joint.gain = c.gain;
    joint.targetAngle = c.target;
    const hkQuaternion q = joint.Apply(pose_);
    EXPECT_FLOAT_EQ(joint.angle, c.expect) << c.gain;
    // About the fixed axis (local z); the bone's rotation becomes q times the old one.
    ExpectQuat(q, hkQuatAxisAngle(0, 0, 1, c.expect));
    ExpectQuat(pose_->getBoneLocalSpace(spine_).m_rotation, hkQuatMul(q, before));
    EXPECT_FLOAT_EQ(pose_->getBoneLocalSpace(spine_).m_translation.y, 0.1f);  // translation kept
  }
  // A gain of 0 never moves, however often applied.
  joint.angle = 0.2f;
  joint.gain = 0.0f;
  for (int i = 0; i < 5; ++i) joint.Apply(pose_);
  EXPECT_FLOAT_EQ(joint.angle, 0.2f);
}

TEST_F(SpinJointTest, DisabledMissingOrDegenerateJointsLeaveThePose) {
  const hkQsTransform before = pose_->getBoneLocalSpace(spine_);
  SpinJoint joint(ctrl_, spine_);
  joint.targetAngle = 1.0f;
  joint.disabled = true;
  ExpectQuat(joint.Apply(pose_), hkQuaternion());
  ExpectQuat(pose_->getBoneLocalSpace(spine_).m_rotation, before.m_rotation);
  EXPECT_FLOAT_EQ(joint.angle, 0.0f);
  SpinJoint missing(ctrl_, "NoSuchBone");
  EXPECT_EQ(missing.spinBone, -1);
  missing.targetAngle = 1.0f;
  ExpectQuat(missing.Apply(pose_), hkQuaternion());
  ExpectQuat(joint.Apply(nullptr), hkQuaternion());
  // Indices past the skeleton (the debug page allows up to 1000) touch nothing: a spin
  // bone there turns nothing, an axis bone there counts as none.
  SpinJoint far(ctrl_, 1000);
  far.targetAngle = 1.0f;
  ExpectQuat(far.Apply(pose_), hkQuaternion());
  SpinJoint farAxis(ctrl_, spine_);
  farAxis.axisBone = 1000;
  farAxis.targetAngle = 0.25f;
  ExpectQuat(farAxis.Apply(pose_), hkQuatAxisAngle(0, 0, 1, 0.25f));
  pose_->setBoneLocalSpace(spine_, before);
  // An axis bone equal to the spin bone gives a zero axis: no turn, whatever the angle.
  joint.disabled = false;
  joint.SetAxisBone("Spine");
  EXPECT_EQ(joint.axisBone, spine_);
  ExpectQuat(joint.Apply(pose_), hkQuaternion());
  EXPECT_FLOAT_EQ(joint.angle, 1.0f);
  ExpectQuat(pose_->getBoneLocalSpace(spine_).m_rotation, before.m_rotation);
}

TEST_F(SpinJointTest, TheAxisPointsAtTheAxisBoneOrFollowsTheReferenceDirection) {
  SpinJoint joint(ctrl_, "Spine");
  joint.SetAxisBone("Neck");  // straight above the spine
  joint.targetAngle = 0.4f;
  ExpectQuat(joint.Apply(pose_), hkQuatAxisAngle(0, 1, 0, 0.4f));
  // The model-space direction is turned into the bone's frame: with the spine's parent
  // turned 90 degrees about y, model x is the bone's local z.
  pose_->setToReferencePose();
  hkQsTransform pelvis = pose_->getBoneLocalSpace(1);
  pelvis.m_rotation = hkQuatAxisAngle(0, 1, 0, 90.0f * kDeg);
  pose_->setBoneLocalSpace(1, pelvis);
  SpinJoint reference(ctrl_, "Spine");
  reference.useReferenceDir = true;
  reference.referenceDir.set(1, 0, 0, 0);
  reference.targetAngle = 0.4f;
  ExpectQuat(reference.Apply(pose_), hkQuatAxisAngle(0, 0, 1, 0.4f), 1e-5f);
}

TEST_F(SpinJointTest, AStaleLocalTransformIsRebuiltFromModelSpace) {
  // The spine is placed in model space; its local side is out of date.
  hkQsTransform model = pose_->getBoneModelSpace(spine_);
  model.m_translation.set(0.3f, 1.4f, -0.2f, 0);
  model.m_rotation = hkQuatAxisAngle(1, 0, 0, 0.5f);
  pose_->setBoneModelSpace(spine_, model);
  ASSERT_TRUE(pose_->getBoneFlags(spine_) & hkaPose::F_BONE_LOCAL_DIRTY);
  SpinJoint joint(ctrl_, spine_);
  joint.gain = 0.0f;
  joint.Apply(pose_);
  EXPECT_FALSE(pose_->getBoneFlags(spine_) & hkaPose::F_BONE_LOCAL_DIRTY);
  // Pelvis sits at (0, 1, 0) under the root: local = pelvis^-1 * model.
  const hkQsTransform& local = pose_->getBoneLocalSpace(spine_);
  EXPECT_NEAR(local.m_translation.x, 0.3f, 1e-6f);
  EXPECT_NEAR(local.m_translation.y, 0.4f, 1e-6f);
  EXPECT_NEAR(local.m_translation.z, -0.2f, 1e-6f);
  ExpectQuat(local.m_rotation, model.m_rotation);
  // The model side still matches once recomputed from the rebuilt local.
  EXPECT_NEAR(pose_->getSyncedPoseModelSpace()[spine_].m_translation.y, 1.4f, 1e-6f);
}

TEST(ComboSpinJointWrap, TruncatingWrapKeepsInRangeAnglesAndFoldsTheRest) {
  const float pi = 3.14159265358979323846f;
  const struct {
    float in, out;
  } cases[] = {{0.5f, 0.5f}, {-0.5f, -0.5f}, {3.0f * pi / 2.0f, -pi / 2.0f}, {-3.0f * pi / 2.0f, pi / 2.0f},
               {5.0f * pi, -pi}, {0.0f, 0.0f}};
  for (const auto& c : cases) EXPECT_NEAR(WrapAngleTruncPi(c.in), c.out, 1e-5f) << c.in;
}

TEST_F(SpinJointTest, AComboSharesItsAngleInOrderUpToEachMaximum) {
  SpinJoint a(ctrl_, "Spine"), b(ctrl_, "Spine1"), c(ctrl_, "Neck");
  ComboSpinJoint combo(3);
  EXPECT_EQ(combo.Add(&a, 45.0f), 0);
  EXPECT_EQ(combo.Add(&b, 25.0f), 1);
  EXPECT_EQ(combo.Add(&c, 20.0f), 2);
  SpinJoint extra(ctrl_, "Head");
  EXPECT_EQ(combo.Add(&extra, 10.0f), -1);  // full: nothing changes
  EXPECT_EQ(combo.GetCount(), 3);
  const struct {
    float angle, a, b, c;
  } cases[] = {{-60.0f, -45.0f, -15.0f, 0.0f}, {100.0f, 45.0f, 25.0f, 20.0f}, {0.0f, 0.0f, 0.0f, 0.0f}};
  for (const auto& k : cases) {
    combo.angle = k.angle * kDeg;
    combo.Apply(pose_);
    EXPECT_NEAR(a.targetAngle, k.a * kDeg, 1e-6f) << k.angle;
    EXPECT_NEAR(b.targetAngle, k.b * kDeg, 1e-6f) << k.angle;
    EXPECT_NEAR(c.targetAngle, k.c * kDeg, 1e-6f) << k.angle;
    EXPECT_NEAR(a.angle, k.a * kDeg, 1e-6f);  // gain 1: reached in one application
    ExpectQuat(combo.GetItem(1).rotation, hkQuatAxisAngle(0, 0, 1, b.angle));
  }
  combo.angle = 0.3f;
  combo.Reset();
  EXPECT_FLOAT_EQ(combo.angle, 0.0f);
  EXPECT_FLOAT_EQ(a.angle, 0.0f);
  EXPECT_FLOAT_EQ(c.targetAngle, 0.0f);
}

TEST_F(SpinJointTest, TheBoneMapMatchesNamesInTheFirstBoneGroupOnly) {
  // Model bones: the first three are counted; "Head" sits beyond the first group.
  MdlObjBoneRecord bones[4];
  const tl_wchar* const names[] = {u"Pelvis", u"Spine", u"Neck", u"Head"};
  for (int i = 0; i < 4; ++i) bones[i].boneName = names[i];
  MdlObj table;
  table.boneCount = 3;
  table.recordCount = 4;
  table.boneRecords = bones;
  struct KeepRecords {  // the records are the test's own, not the table's to free
    MdlObj* table;
    ~KeepRecords() { table->boneRecords = nullptr; }
  } keep{&table};
  EXPECT_EQ(AniSklToMdlMtx::Create(static_cast<const AnimCtrl*>(nullptr), &table, nullptr), nullptr);
  EXPECT_EQ(AniSklToMdlMtx::Create(ctrl_, nullptr, nullptr), nullptr);
  AniSklToMdlMtx* map = AniSklToMdlMtx::Create(capsule_, &table, nullptr);
  ASSERT_NE(map, nullptr);
  EXPECT_EQ(map->GetBoneCount(), 14);
  EXPECT_EQ(map->GetModelBone(ctrl_->FindBoneIndex("Pelvis")), 0);
  EXPECT_EQ(map->GetModelBone(ctrl_->FindBoneIndex("Spine")), 1);
  EXPECT_EQ(map->GetModelBone(ctrl_->FindBoneIndex("Neck")), 2);
  EXPECT_EQ(map->GetModelBone(ctrl_->FindBoneIndex("Head")), -1);
  EXPECT_EQ(map->GetModelBone(ctrl_->FindBoneIndex("Master")), -1);
  // The pose reaches the mapped model bones only; the fourth is never written.
  MdlMtx mdl;
  mdl.Resize(4);
  Mtx34* matrices = mdl.matrices;
  for (int i = 0; i < 4; ++i)
    for (auto& row : matrices[i].m)
      for (float& v : row) v = 7.0f;
  ctrl_->ApplyPoseToMdlMtx(&mdl, map->GetMap());
  EXPECT_FLOAT_EQ(matrices[0].m[1][3], 1.0f);  // the pelvis at height 1
  EXPECT_FLOAT_EQ(matrices[2].m[1][3], 1.6f);  // the neck
  EXPECT_FLOAT_EQ(matrices[3].m[1][3], 7.0f);
  EXPECT_FLOAT_EQ(matrices[3].m[0][0], 7.0f);
  AniSklToMdlMtx::Destroy(map);
  AniSklToMdlMtx* second = AniSklToMdlMtx::Create(ctrl_, &table, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->GetModelBone(spine_), 1);
  AniSklToMdlMtx::Destroy(second);
}

}  // namespace spinjointtest
