// The controller's animation side over a real skeleton: set-up builds the animation
// control and mediator with the character's animation-id offsets, the play operations
// reach the mediator, and release gives the offsets back.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Source/Anim/AnimCtrl.h"
#include "Source/Anim/tests/AnimPackageFixture.h"
#include "Source/Chr/ActionCtrl.h"
#include "Source/Chr/ChrCtrlParts.h"
#include "Source/Chr/EnemyIns.h"
#include "Source/Chr/tests/ChrCtrlTestSupport.h"

namespace chrtest {

using namespace NS_ZARN;
using namespace animtest;

namespace {

class SkeletonLinks : public ChrCtrlChrLinks {
 public:
  AnimPackageCapsule* GetSkeletonResource(ChrIns&) override { return skeleton; }
  AnimPackageCapsule* skeleton = nullptr;
};

class PhantomLog : public ChrPhysicsChara {
 public:
  explicit PhantomLog(std::vector<std::string>* l) : log(l) {}
  Vec4 GetPosition() const override { return Vec4{0.0f, 0.0f, 0.0f, 1.0f}; }
  Vec4 GetPreviousPosition() const override { return Vec4{0.0f, 0.0f, 0.0f, 1.0f}; }
  Vec4 GetAngles() const override { return Vec4{0.0f, 0.0f, 0.0f, 0.0f}; }
  tl_uint8 GetGroundContact() const override { return 1; }
  bool StandsOnGround() const override { return true; }
  bool IsFallDisplacementZero() const override { return true; }
  void GetCapsule(tl_float32*, tl_float32*) const override {}
  void AddDisplacement(const Vec4&) override {}
  void SetPosition(const Vec4&) override {}
  void ResetPlacement() override {}
  void PostStep() override {}
  void AddPhantoms() override { log->push_back("AddPhantoms"); }
  void RemovePhantoms() override { log->push_back("RemovePhantoms"); }
  void RefreshGroundFlag() override { log->push_back("RefreshGroundFlag"); }
  std::vector<std::string>* log;
};

// A walk animation that only names its locomotion animation.
class Locomotion : public ChrWalkAnim {
 public:
  explicit Locomotion(tl_int32 id) : id_(id) {}
  void SetDashRequested(bool) override {}
  void ClearDashTime() override {}
  tl_int32 GetGait() const override { return 1; }
  tl_float32 GetBlendRate() const override { return 0.0f; }
  tl_int32 GetLocomotionAnimId() const override { return id_; }
  tl_int32 GetLocomotionLoopCount() const override { return 0; }
  bool IsSuperDashing() const override { return false; }
  bool IsMidIdleCycle() const override { return false; }

 private:
  tl_int32 id_;
};

class ChrCtrlSetupTest : public AnimPackageTest {
 protected:
  // The model's skeleton resource, loaded (again) into the directory.
  // The clips: id and duration in seconds.
  AnimPackageCapsule* LoadSkeleton(std::vector<std::pair<tl_int32, float>> clips = {{100, 2.0f}, {150, 2.0f}}) {
    AnimSet set;
    gwtools::TaeFileDesc tae;
    for (const auto& c : clips) {
      set.files.push_back({c.first, Clip(skeleton_, gwtools::IdleClip(skeleton_, c.second))});
      tae.anims.push_back(Anim(c.first, {}));
    }
    return Capsule(u"c2300",
                   Binder({BinderEntry(1000000, SkeletonBytes(skeleton_)), BinderEntry(3000000, gwtools::WriteTae(tae))}),
                   set);
  }
  void SetUp() override {
    skeleton_ = gwtools::HumanoidSkeleton();
    links_.skeleton = LoadSkeleton();
    SetChrCtrlChrLinks(&links_);
    chr_ = new (16, TLGetDefaultHeap()) EnemyIns(nullptr, nullptr, 0x10000000, u"c2300", 7, nullptr, -1, -1);
    ctrl_ = std::make_unique<PlainCtrl>();
    ctrl_->chrIns = chr_;
    ctrl_->havokChara = new (16, TLGetDefaultHeap()) PhantomLog(&log_);
    ctrl_->SetManipulator(u"c2300", nullptr, 8, 1);
  }
  void TearDown() override {
    ctrl_.reset();
    TLDelete(chr_);
    SetChrCtrlChrLinks(nullptr);
  }

  gwtools::HkxSkeleton skeleton_;
  SkeletonLinks links_;
  EnemyIns* chr_ = nullptr;
  std::unique_ptr<PlainCtrl> ctrl_;
  std::vector<std::string> log_;
};

}  // namespace

TEST_F(ChrCtrlSetupTest, SetupPlaysAndReleaseKeepsTheOffsets) {
  EXPECT_EQ(ctrl_->PlayAnim(100, 0, 1, 0.0f, 0), kInvalidMediatorHandle);  // before set-up
  ASSERT_NE(chr_->backup, nullptr);
  chr_->backup->animIdOffsets[0] = 50;
  ctrl_->Setup();
  ASSERT_NE(ctrl_->animCtrl, nullptr);
  ASSERT_NE(ctrl_->animMediator, nullptr);
  EXPECT_EQ(ctrl_->animCtrl->GetAnimIdOffset(0), 50);
  EXPECT_EQ(log_, (std::vector<std::string>{"AddPhantoms", "RefreshGroundFlag"}));
  EXPECT_EQ(ctrl_->FindSkeletonBone("Head"), links_.skeleton->GetAnim()->GetSkeleton()->findBone("Head"));
  EXPECT_EQ(ctrl_->FindSkeletonBone("NoSuchBone"), -1);

  // A play names the id and the slot; slot 29 and above play nothing and change nothing.
  const MediatorHandle h = ctrl_->PlayAnim(100, 3, 1, 0.0f, 0);
  EXPECT_EQ(h, (MediatorHandle{100, 3}));
  EXPECT_EQ(ctrl_->animMediator->GetSlot(3).animId, 100);
  for (tl_int32 slot : {29, 30, -1}) EXPECT_EQ(ctrl_->PlayAnim(150, slot, 1, 0.0f, 0), kInvalidMediatorHandle) << slot;
  EXPECT_EQ(ctrl_->animMediator->GetSlot(3).animId, 100);

  // The held play marks its slot synced to the given source.
  const MediatorHandle held = ctrl_->PlayAnimHeld(150, 5, 3, 1, 0);
  EXPECT_EQ(held, (MediatorHandle{150, 5}));
  EXPECT_EQ(ctrl_->animMediator->GetSlot(5).sync, 1);
  EXPECT_EQ(ctrl_->animMediator->GetSlot(5).syncSource, 3);
  EXPECT_EQ(ctrl_->PlayAnimNoBlend(100, 7, 0), (MediatorHandle{100, 7}));

  ctrl_->animCtrl->SetAnimIdOffset(2, 7);
  ctrl_->Release();
  EXPECT_EQ(ctrl_->animCtrl, nullptr);
  EXPECT_EQ(ctrl_->animMediator, nullptr);
  EXPECT_EQ(chr_->backup->animIdOffsets[2], 7);
  EXPECT_EQ(log_.back(), "RemovePhantoms");
  EXPECT_EQ(ctrl_->PlayAnim(100, 0, 1, 0.0f, 0), kInvalidMediatorHandle);

  // Set-up again after a release (a model change, its resource loaded again) builds the
  // side anew.
  links_.skeleton = LoadSkeleton();
  ctrl_->Setup();
  EXPECT_NE(ctrl_->animMediator, nullptr);
  EXPECT_EQ(ctrl_->animCtrl->GetAnimIdOffset(2), 7);
}

// The action control's play operations that need the animation control's table.
TEST_F(ChrCtrlSetupTest, ActionPlaysWeighBlendAndKeepTheirSlots) {
  links_.skeleton = LoadSkeleton({{100, 2.0f}, {150, 2.0f}, {200, 1.0f}, {240, 1.0f}});
  ctrl_->Setup();
  ASSERT_NE(ctrl_->animMediator, nullptr);
  ActionCtrl& ac = *ctrl_->actionCtrl;
  const AnimMediator& med = *ctrl_->animMediator;

  // Blended at 0.25: the main animation (2 s) at 0.75 in both halves, the weight one
  // (1 s) as the sub-animation at 0.25; both cycles last 2 + (1 - 2) x 0.25 = 1.75 s.
  ac.PlayBlended(5, 100, 200, -1.0f, 1, 0.25f);
  EXPECT_EQ(ac.lowerPlay, (MediatorHandle{100, 17}));
  EXPECT_EQ(ac.subPlay, (MediatorHandle{200, 17}));
  const MediatorSlot& lower = med.GetSlot(17);
  EXPECT_FLOAT_EQ(lower.masterWeight, 0.75f);
  EXPECT_FLOAT_EQ(med.GetSlot(6).masterWeight, 0.75f);
  EXPECT_FLOAT_EQ(lower.playbackSpeed, 2.0f / 1.75f);
  EXPECT_EQ(lower.sub[0].animId, 200);
  EXPECT_FLOAT_EQ(lower.sub[0].masterWeight, 0.25f);
  EXPECT_FLOAT_EQ(lower.sub[0].playbackSpeed, 1.0f / 1.75f);
  // Weight 1 plays the weight animation alone at full weight; an unknown weight
  // animation plays the main one at full weight and clears the hold bit 13.
  ac.PlayBlended(5, 100, 200, -1.0f, 1, 1.0f);
  EXPECT_EQ(ac.lowerPlay, (MediatorHandle{200, 17}));
  EXPECT_FLOAT_EQ(med.GetSlot(17).masterWeight, 1.0f);
  ac.flags.controlFlags |= 1u << 13;
  ac.PlayBlended(5, 150, 999, -1.0f, 1, 0.5f);
  EXPECT_EQ(ac.lowerPlay, (MediatorHandle{150, 17}));
  EXPECT_FLOAT_EQ(med.GetSlot(17).masterWeight, 1.0f);
  EXPECT_FALSE(ac.flags.controlFlags & (1u << 13));

  // Weighted: nothing at weight 0 or for an unknown id; else a partial sub-animation.
  ac.PlayWeighted(4, 200, 0.0f, 1, 2);
  ac.PlayWeighted(4, 999, 0.5f, 1, 2);
  EXPECT_EQ(med.GetSlot(16).sub[2].animId, -1);
  ac.PlayWeighted(4, 200, 0.4f, 1, 2);
  EXPECT_EQ(med.GetSlot(16).sub[2].animId, 200);
  EXPECT_EQ(med.GetSlot(5).sub[2].animId, 200);
  EXPECT_FLOAT_EQ(med.GetSlot(16).sub[2].masterWeight, 0.4f);
  EXPECT_EQ(med.GetSlot(16).sub[2].partial, 1);

  // The partial damage animation in "Lower ExtraAnim" at the blend rate.
  ac.PlayPartialDamageAnim(150, 0.3f);
  EXPECT_EQ(med.GetSlot(26).animId, 150);
  EXPECT_FLOAT_EQ(med.GetSlot(26).masterWeight, 0.3f);

  // The extra animation is not restarted while it runs.
  ac.PlayExtraAnim(999, 1.0f);
  EXPECT_EQ(ac.extraPlay, kInvalidMediatorHandle);
  ac.PlayExtraAnim(200, 0.5f);
  EXPECT_EQ(ac.extraPlay, (MediatorHandle{200, 27}));
  EXPECT_FLOAT_EQ(med.GetSlot(27).masterWeight, 0.5f);
  ctrl_->animMediator->Update(1.0f / 30.0f);  // the request starts playing
  ac.PlayExtraAnim(150, 1.0f);
  EXPECT_EQ(ac.extraPlay, (MediatorHandle{200, 27}));
  EXPECT_EQ(med.GetSlot(27).animId, 200);

  // The alternative lower animation (id + 40) in step with the lower slot.
  ac.PlayFull(5, 200, -1.0f, 1);
  ac.SwitchToAltLowerAnim();
  EXPECT_EQ(ac.lowerPlay, (MediatorHandle{240, 17}));
  EXPECT_EQ(med.GetSlot(17).syncSource, 17);
  ac.SwitchToAltLowerAnim();  // 280 is unknown: nothing changes
  EXPECT_EQ(ac.lowerPlay, (MediatorHandle{240, 17}));

  // With speed match the upper animation (1 s) plays at the locomotion's (2 s) cycle.
  ctrl_->walkAnim = new (16, TLGetDefaultHeap()) Locomotion(100);
  ac.PlayUpper(0, 200, -1.0f, 1, 0, true);
  EXPECT_EQ(ac.upperPlay, (MediatorHandle{200, 0}));
  EXPECT_FLOAT_EQ(med.GetSlot(0).playbackSpeed, 0.5f);
  EXPECT_EQ(med.GetSlot(0).startTime, -1.0f);  // the locomotion does not play: no phase
  ac.PlayUpper(1, 200, -1.0f, 1, 0);
  EXPECT_EQ(med.GetSlot(1).playbackSpeed, -1.0f);  // without it the animation's own

  // A started action animation clears the animation control's moving flag, an ended
  // one sets it.
  ac.OnActionAnimChanged(false);
  EXPECT_TRUE(ctrl_->animCtrl->IsMovingAnimation());
  ac.OnActionAnimChanged(true);
  EXPECT_FALSE(ctrl_->animCtrl->IsMovingAnimation());
}

TEST_F(ChrCtrlSetupTest, WithoutASkeletonSetupStopsSilently) {
  links_.skeleton = nullptr;
  ctrl_->Setup();
  EXPECT_EQ(ctrl_->animCtrl, nullptr);
  EXPECT_EQ(ctrl_->animMediator, nullptr);
  EXPECT_TRUE(log_.empty());
}

}  // namespace chrtest
