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
#include "Source/Game/Chr/ActionCtrl.h"
#include "Source/Game/Chr/ChrCtrlParts.h"
#include "Source/Game/Chr/EnemyIns.h"
#include "Source/Game/Chr/tests/ChrCtrlTestSupport.h"

namespace chrtest {

using namespace NS_ZARN;
using namespace animtest;

namespace {

// The pointer is handed back as it stands at the moment of the call, so a test decides what set-up
// finds by assigning it first; null stands for a character without a skeleton.
class SkeletonLinks : public ChrCtrlChrLinks {
 public:
  AnimPackageCapsule* GetSkeletonResource(ChrIns&) override { return skeleton; }
  AnimPackageCapsule* skeleton = nullptr;
};

// Stands still on the ground at the origin and logs three calls by name, in the order they arrive.
// The vector is borrowed, so it has to outlive this object.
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

class ChrCtrlSetupTest : public AnimPackageTest {
 protected:
  // The model's skeleton resource, loaded (again) into the directory.
  AnimPackageCapsule* LoadSkeleton() {
    const hkaAnimationContainer* idle = Clip(skeleton_, gwtools::IdleClip(skeleton_));
    AnimSet set;
    // Both ids share the one idle clip, because the tests look at ids and slots and not at the
    // motion.
    set.files = {{100, idle}, {150, idle}};
    gwtools::TaeFileDesc tae;
    tae.anims = {Anim(100, {}), Anim(150, {})};
    return Capsule(u"c2300",
                   Binder({BinderEntry(1000000, SkeletonBytes(skeleton_)), BinderEntry(3000000, gwtools::WriteTae(tae))}),
                   set);
  }
  void SetUp() override {
    skeleton_ = gwtools::HumanoidSkeleton();
    links_.skeleton = LoadSkeleton();
    SetChrCtrlChrLinks(&links_);
    // The link runs one way: the controller gets the character below, but the character is not
    // told of the controller, so TearDown frees the two separately.
    chr_ = new (16, TLGetDefaultHeap()) EnemyIns(nullptr, nullptr, 0x10000000, u"c2300", 7, nullptr, -1, -1);
    ctrl_ = std::make_unique<PlainCtrl>();
    ctrl_->chrIns = chr_;
    ctrl_->havokChara = new (16, TLGetDefaultHeap()) PhantomLog(&log_);
    ctrl_->SetManipulator(u"c2300", nullptr, 8, 1);
  }
  void TearDown() override {
    // The controller goes first, while the character, the links and the log it can reach still
    // exist. Left to the member destructors, log_ would be gone before ctrl_, since it is declared
    // later.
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
  // Written before set-up because set-up reads the backup: the 50 in entry 0 has to reappear as
  // the new control's offset 0.
  chr_->backup->animIdOffsets[0] = 50;
  ctrl_->Setup();
  ASSERT_NE(ctrl_->animCtrl, nullptr);
  ASSERT_NE(ctrl_->animMediator, nullptr);
  EXPECT_EQ(ctrl_->animCtrl->GetAnimIdOffset(0), 50);
  // Comparing the whole log fixes the order and also shows that nothing was logged before set-up.
  EXPECT_EQ(log_, (std::vector<std::string>{"AddPhantoms", "RefreshGroundFlag"}));
  EXPECT_EQ(ctrl_->FindSkeletonBone("Head"), links_.skeleton->GetAnim()->GetSkeleton()->findBone("Head"));
  EXPECT_EQ(ctrl_->FindSkeletonBone("NoSuchBone"), -1);

  // A play names the id and the slot; slot 29 and above play nothing and change nothing.
  const MediatorHandle h = ctrl_->PlayAnim(100, 3, 1, 0.0f, 0);
  // The handle and the slot keep the id as asked: 100 stays 100, although offset entry 0 holds 50.
  EXPECT_EQ(h, (MediatorHandle{100, 3}));
  EXPECT_EQ(ctrl_->animMediator->GetSlot(3).animId, 100);
  // 29 is the first slot refused at the top, and -1 shows that a negative slot is refused the same
  // way.
  for (tl_int32 slot : {29, 30, -1}) EXPECT_EQ(ctrl_->PlayAnim(150, slot, 1, 0.0f, 0), kInvalidMediatorHandle) << slot;
  // The refused plays asked for 150, so a slot 3 still at 100 shows that none of them landed
  // there.
  EXPECT_EQ(ctrl_->animMediator->GetSlot(3).animId, 100);

  // The held play marks its slot synced to the given source.
  const MediatorHandle held = ctrl_->PlayAnimHeld(150, 5, 3, 1, 0);
  EXPECT_EQ(held, (MediatorHandle{150, 5}));
  EXPECT_EQ(ctrl_->animMediator->GetSlot(5).sync, 1);
  // The second argument, 5, chose the slot and the third, 3, comes back as the sync source.
  EXPECT_EQ(ctrl_->animMediator->GetSlot(5).syncSource, 3);
  EXPECT_EQ(ctrl_->PlayAnimNoBlend(100, 7, 0), (MediatorHandle{100, 7}));

  // Changed on the live control, not in the backup, so the 7 found in the backup below can only
  // have been copied there by the release.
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
  // The 7 has made the round trip: old control, backup on release, new control on set-up.
  EXPECT_EQ(ctrl_->animCtrl->GetAnimIdOffset(2), 7);
}

TEST_F(ChrCtrlSetupTest, WithoutASkeletonSetupStopsSilently) {
  links_.skeleton = nullptr;
  ctrl_->Setup();
  EXPECT_EQ(ctrl_->animCtrl, nullptr);
  EXPECT_EQ(ctrl_->animMediator, nullptr);
  // The empty log shows that the missing skeleton stops set-up before the phantoms are added, not
  // just before the animation side is built.
  EXPECT_TRUE(log_.empty());
}

}  // namespace chrtest
