/*
 * Plays generated clips through a small animation controller and checks what the slots make of
 * them: resolved ids, fade and bone weights, local times, root motion and fired events. The usual
 * path is that Play gives a handle, Update advances time and settles the weights, and the slot
 * queries then read the result, so weights are checked only after an Update. The fixture builds a
 * new capsule and controller for each test, which lets a test change offsets, speeds or entry
 * flags freely. Tests that need fewer slots or another skeleton create a controller of their own
 * and destroy it themselves.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>

#include "Math/MathTypes.h"
#include "Source/Anim/AnimCtrl.h"
#include "Source/Anim/tests/AnimPackageFixture.h"

using namespace NS_ZARN;
using namespace animtest;

namespace {

// One frame at 30 a second, so 30 steps cover the one-second walk clip exactly.
constexpr float kStep = 1.0f / 30.0f;

// ctrl_ is owned here and destroyed after each test; capsule_ comes from the base fixture and is
// not freed here.
class AnimCtrlTest : public AnimPackageTest {
 protected:
  // A humanoid character "c1000": 100 idle, 200 walk (stride 1.5 m a second), 300 a
  // 90-degree turn, and 5, 15, 25, 35 for the id offsets.
  void SetUp() override {
    skeleton_ = gwtools::HumanoidSkeleton();
    AnimSet set;
    const hkaAnimationContainer* idle = Clip(skeleton_, gwtools::IdleClip(skeleton_));
    // The ids in ascending order have the indexes 0 to 6, so 100 is index 4 and 300 is index 6.
    // SlotsTellTheirTableEntry counts on this; a new id below 300 shifts its numbers.
    set.files = {{5, idle}, {15, idle}, {25, idle}, {35, idle}, {100, idle},
                 {200, Clip(skeleton_, gwtools::WalkClip(skeleton_, 1.5f, 1.0f))},
                 {300, Clip(skeleton_, gwtools::TurnClip(skeleton_, 90.0f))}};
    gwtools::TaeFileDesc tae;
    // Events are given as start, end and type. The end of the type-16 event, 0.3, is the
    // interpolate time that the tests expect of animation 200, and the two spans of 100 are what
    // the dispatch test steps through.
    tae.anims = {Anim(100, {Event(0.0f, 0.1f, 5), Event(0.5f, 0.6f, 6)}), Anim(200, {Event(0, 0.3f, 16)})};
    capsule_ = Capsule(u"c1000",
                       Binder({BinderEntry(1000000, SkeletonBytes(skeleton_)),
                               BinderEntry(3000000, gwtools::WriteTae(tae))}),
                       set);
    ctrl_ = AnimCtrl::Create(capsule_, nullptr, 4, 1, true);
    // A fatal failure in SetUp keeps the test body from running, so the tests use ctrl_ without a
    // null check.
    ASSERT_NE(ctrl_, nullptr);
  }
  void TearDown() override { AnimCtrl::Destroy(ctrl_); }

  // Reads through the slot without a check, so the handle must belong to a live slot.
  hkaDefaultAnimationControl* Control(AnimPlayHandle h) { return ctrl_->GetSlot(h)->control; }

  gwtools::HkxSkeleton skeleton_;
  FakeCapsule* capsule_ = nullptr;
  AnimCtrl* ctrl_ = nullptr;
};

TEST_F(AnimCtrlTest, CreationNeedsASkeletonAndBuildsTheMasks) {
  EXPECT_EQ(AnimCtrl::Create(nullptr, nullptr, 4, 1, true), nullptr);
  AnimSet none;
  FakeCapsule* bare = Capsule(u"bare", Binder({BinderEntry(2, "")}), none);
  EXPECT_EQ(AnimCtrl::Create(bare, nullptr, 4, 1, true), nullptr);
  // The one use is held by the fixture's own controller.
  EXPECT_EQ(capsule_->uses, 1);
  // "Spine" and below; the arm-less mask drops both clavicles and what hangs from them.
  const tl_uint8* spine = ctrl_->GetBoneMask(1);
  const tl_uint8* armless = ctrl_->GetBoneMask(3);
  ASSERT_TRUE(spine && armless);
  // Mask 0 has no table and means the whole body. Masks 1 and 2 share one table; they differ in
  // how a slot's weight is applied, as MaskedSlotTakesTheUpperBodyFromFullBodySlots shows.
  EXPECT_EQ(ctrl_->GetBoneMask(0), nullptr);
  EXPECT_EQ(ctrl_->GetBoneMask(2), spine);
  const char* upper[] = {"Spine", "Spine1", "Neck", "Head", "L_Clavicle", "R_UpperArm"};
  for (const char* name : upper) EXPECT_EQ(spine[capsule_->GetAnim()->GetSkeleton()->findBone(name)], 255) << name;
  const char* lower[] = {"Master", "Pelvis", "L_Thigh", "R_Calf"};
  for (const char* name : lower) EXPECT_EQ(spine[capsule_->GetAnim()->GetSkeleton()->findBone(name)], 0) << name;
  EXPECT_EQ(armless[capsule_->GetAnim()->GetSkeleton()->findBone("Head")], 255);
  EXPECT_EQ(armless[capsule_->GetAnim()->GetSkeleton()->findBone("L_UpperArm")], 0);
  EXPECT_EQ(armless[capsule_->GetAnim()->GetSkeleton()->findBone("R_Clavicle")], 0);
}

TEST_F(AnimCtrlTest, IdOffsetsResolveSpecialFirst) {
  // The offsets are tried in the order special, timeAct, npc, normal, and one whose sum is not an
  // animation of the package is passed over. In the first row 5 + 40 = 45 does not exist, so 5 +
  // 30 = 35 is taken. In the sixth, 5 - 10 = -5 does not exist either, which leaves the plain 5.
  struct Case {
    tl_int32 normal, npc, timeAct, special, expect;
  } cases[] = {{10, 20, 30, 40, 35}, {10, 20, 0, 0, 25}, {10, 0, 0, 0, 15}, {0, 0, 0, 0, 5},
               {10, 30, 20, 0, 25}, {-10, 0, 0, 0, 5}, {0, 0, 0, 20, 25}};
  for (const Case& c : cases) {
    ctrl_->SetAnimIdOffset(AnimCtrl::kOffsetNormal, c.normal);
    ctrl_->SetAnimIdOffset(AnimCtrl::kOffsetNpcParam2, c.npc);
    ctrl_->SetAnimIdOffset(AnimCtrl::kOffsetTimeAct, c.timeAct);
    ctrl_->SetAnimIdOffset(AnimCtrl::kOffsetSpecialEffect, c.special);
    EXPECT_EQ(ctrl_->ResolveAnimId(5), c.expect);
    const AnimPlayHandle h = ctrl_->Play(5, 0.0f, 1, kInvalidAnimPlayHandle, 0, false);
    EXPECT_EQ(ctrl_->GetSlotAnimId(h), c.expect);
    // There are more cases than the controller's four slots, so each case gives its slot back.
    ctrl_->ReleaseAllSlots();
  }
  // The special offset of 20 from the last case is still set. It does not disturb these lookups,
  // since neither 1019 nor 220 is an id of the package.
  EXPECT_EQ(ctrl_->Play(999, 0.0f, 1, kInvalidAnimPlayHandle, 0, false), kInvalidAnimPlayHandle);
  EXPECT_FALSE(ctrl_->HasAnim(999));
  EXPECT_FLOAT_EQ(ctrl_->GetAnimDuration(-1), -1.0f);
  EXPECT_FLOAT_EQ(ctrl_->GetAnimDuration(200), 1.0f);
  EXPECT_FLOAT_EQ(ctrl_->GetAnimInterpolateTime(200), 0.3f);
  EXPECT_FLOAT_EQ(ctrl_->GetAnimInterpolateTime(999), -1.0f);
}

TEST_F(AnimCtrlTest, CrossFadeFollowsTheCurveAndFreezesTheOldSlot) {
  const AnimPlayHandle idle = ctrl_->Play(100, 0.0f, 1, kInvalidAnimPlayHandle, 0, false);
  ctrl_->Update(kStep, nullptr, nullptr, nullptr);
  EXPECT_FLOAT_EQ(Control(idle)->getWeight(), 1.0f);
  // A slot that fades out is frozen, so the idle must still show this time after the next Update.
  const float idleTime = ctrl_->GetSlotLocalTime(idle);
  const AnimPlayHandle walk = ctrl_->Play(200, 0.2f, 1, idle, 0, false);
  ASSERT_NE(walk, kInvalidAnimPlayHandle);
  EXPECT_TRUE(ctrl_->IsSlotFadingOut(idle));
  ctrl_->Update(kStep, nullptr, nullptr, nullptr);
  // One step is a sixth of the 0.2 s fade. The curve's value there is the new slot's weight and
  // the rest is the old slot's, so the two add up to 1.
  const float s = AnimFadeCurve(kStep / 0.2f);
  EXPECT_NEAR(Control(walk)->getWeight(), s, 1e-5f);
  EXPECT_NEAR(Control(idle)->getWeight(), 1.0f - s, 1e-5f);
  EXPECT_NEAR(ctrl_->GetSlotLocalTime(idle), idleTime, 1e-6f);
  // A negative blend time takes the animation's interpolate time (0.3 for 200).
  const AnimPlayHandle again = ctrl_->Play(200, -1.0f, 1, walk, 0, false);
  EXPECT_FLOAT_EQ(ctrl_->GetSlot(again)->fadeTotal, 0.3f);
  // Fading ends in release: after 0.3 s the old slots are free.
  for (int i = 0; i < 12; ++i) ctrl_->Update(kStep, nullptr, nullptr, nullptr);
  EXPECT_FALSE(ctrl_->IsSlotActive(idle));
  EXPECT_FALSE(ctrl_->IsSlotActive(walk));
  EXPECT_NEAR(Control(again)->getWeight(), 1.0f, 1e-5f);
}

// A blend time far below a frame (as a file's time-act event may give it) or one that is
// no number keeps a cross-fade within its ends: the weight fading in never leaves 0..1,
// nor does the one fading out.
TEST_F(AnimCtrlTest, AFadeStaysWithinItsEndsWhateverTheBlendTime) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // The steps below last 1/120 s, about 0.0083. A blend of 0.0002 is over within the first one,
  // while 0.01 is still running after one step and over after two.
  const float blends[] = {0.0002f, 1e-7f, 0.01f, 1e-30f, nan, std::numeric_limits<float>::infinity()};
  for (const float blend : blends) {
    const AnimPlayHandle idle = ctrl_->Play(100, 0.0f, 1, kInvalidAnimPlayHandle, 0, false);
    ctrl_->Update(kStep, nullptr, nullptr, nullptr);
    const AnimPlayHandle walk = ctrl_->Play(200, blend, 1, idle, 0, false);
    ASSERT_NE(walk, kInvalidAnimPlayHandle) << blend;
    for (int frame = 0; frame < 4; ++frame) {
      ctrl_->Update(kStep / 4.0f, nullptr, nullptr, nullptr);
      for (const AnimPlayHandle h : {idle, walk}) {
        // The idle slot is released once its fade ends, and from then on it has no weight to
        // check.
        if (!ctrl_->IsSlotActive(h)) continue;
        // The weight the fade gave the slot this frame (-1: none given).
        const float w = ctrl_->GetSlot(h)->frameWeight;
        EXPECT_TRUE(w == -1.0f || (w >= 0.0f && w <= 1.0f)) << "blend " << blend << " frame " << frame << " weight " << w;
      }
    }
    ctrl_->ReleaseAllSlots();
  }
  // The position itself: the ends hold, whatever the times.
  EXPECT_FLOAT_EQ(AnimFadePosition(0.0002f, 0.0002f - kStep), 1.0f);
  // The arguments are the total and the remaining time. 0.3 left of 0.2 lies before the start and
  // is held at 0; 0.1 left of 0.2 is (0.2 - 0.1) / 0.2 = 0.5.
  EXPECT_FLOAT_EQ(AnimFadePosition(0.2f, 0.3f), 0.0f);
  EXPECT_FLOAT_EQ(AnimFadePosition(0.2f, 0.1f), 0.5f);
  // A total that is NaN or infinite counts as a finished fade, so the new animation shows whole
  // and does not hang at weight zero.
  EXPECT_FLOAT_EQ(AnimFadePosition(nan, 0.1f), 1.0f);
  EXPECT_FLOAT_EQ(AnimFadePosition(std::numeric_limits<float>::infinity(), 1.0f), 1.0f);
}

// A restart lets every playing slot go and plays the animation afresh (blend -1: with
// nothing left to fade from it shows whole at once).
TEST_F(AnimCtrlTest, ARestartLetsEverySlotGoAndBlendsByTheAnimationsOwnTime) {
  const AnimPlayHandle idle = ctrl_->Play(100, 0.0f, 1, kInvalidAnimPlayHandle, 0, false);
  const AnimPlayHandle walk = ctrl_->Play(200, 0.2f, 1, idle, 0, false);
  ctrl_->Update(kStep, nullptr, nullptr, nullptr);
  const AnimPlayHandle again = RestartAnimation(ctrl_, 200, 1);
  ASSERT_NE(again, kInvalidAnimPlayHandle);
  // Checked before the next Update: a restart frees the slots at once, unlike a Play with blend 0,
  // which leaves that to the Update.
  EXPECT_FALSE(ctrl_->IsSlotActive(idle));
  EXPECT_FALSE(ctrl_->IsSlotActive(walk));
  EXPECT_EQ(200, ctrl_->GetSlotAnimId(again));
  ctrl_->Update(kStep, nullptr, nullptr, nullptr);
  EXPECT_FLOAT_EQ(Control(again)->getWeight(), 1.0f);
  EXPECT_EQ(kInvalidAnimPlayHandle, RestartAnimation(nullptr, 200, 1));
}

// The rows cover equal ids, a difference in the upper 16 bits, one in the lower 16 bits, and one
// in both. In the last row the halves add up to 0xFFFF on both sides, so a comparison of the
// summed halves would miss it.
TEST(AnimIdDiffers, EitherHalfMakesADifference) {
  const struct {
    tl_uint32 a, b;
    bool differs;
  } rows[] = {{0x00010002u, 0x00010002u, false}, {0x00010002u, 0x00020002u, true},
              {0x00010002u, 0x00010003u, true},  {0xFFFF0000u, 0x0000FFFFu, true}};
  for (const auto& r : rows) EXPECT_EQ(r.differs, AnimIdDiffers(r.a, r.b)) << std::hex << r.a << " " << r.b;
}

TEST_F(AnimCtrlTest, BlendZeroReleasesThePreviousAndFadingSlotsNextUpdate) {
  const AnimPlayHandle a = ctrl_->Play(100, 0.0f, 1, kInvalidAnimPlayHandle, 0, false);
  ctrl_->Update(kStep, nullptr, nullptr, nullptr);
  const AnimPlayHandle b = ctrl_->Play(200, 0.5f, 1, a, 0, false);
  ctrl_->Update(kStep, nullptr, nullptr, nullptr);
  ASSERT_TRUE(ctrl_->IsSlotFadingOut(a));
  // A blend of 0 replaces everything at once: b, the previous slot, and a, still fading out under
  // b, both have to go. Play itself frees neither, which is why a is still active on the next line
  // and gone after the Update.
  const AnimPlayHandle c = ctrl_->Play(300, 0.0f, 0, b, 0, false);
  EXPECT_TRUE(ctrl_->IsSlotActive(a));
  ctrl_->Update(kStep, nullptr, nullptr, nullptr);
  EXPECT_FALSE(ctrl_->IsSlotActive(a));
  EXPECT_FALSE(ctrl_->IsSlotActive(b));
  EXPECT_FLOAT_EQ(Control(c)->getWeight(), 1.0f);
  EXPECT_EQ(capsule_->GetUseCount(), 1);
}

TEST_F(AnimCtrlTest, StaleHandlesAnswerNeutralValues) {
  // With a single slot the second Play must take over the first one's, which turns the first
  // handle stale.
  AnimCtrl* one = AnimCtrl::Create(capsule_, nullptr, 1, 1, false);
  ASSERT_NE(one, nullptr);
  const AnimPlayHandle first = one->Play(100, 0.0f, 0, kInvalidAnimPlayHandle, 0, false);
  one->Update(kStep, nullptr, nullptr, nullptr);
  const AnimPlayHandle second = one->Play(200, 0.0f, 1, kInvalidAnimPlayHandle, 0, false);
  ASSERT_NE(second, kInvalidAnimPlayHandle);
  // A handle carries the slot index in its low 16 bits and a counter in its high 16 bits. Reuse
  // raises the counter by one, and that is how an old handle to the same slot is told apart.
  EXPECT_EQ(second & 0xFFFF, first & 0xFFFF);
  EXPECT_EQ(second >> 16, (first >> 16) + 1);
  // Three ways to be stale: a counter that has been passed, the invalid handle, and an index
  // beyond the only slot.
  for (AnimPlayHandle stale : {first, kInvalidAnimPlayHandle, AnimPlayHandle{7}}) {
    EXPECT_EQ(one->GetSlotAnimId(stale), -1);
    EXPECT_FLOAT_EQ(one->GetSlotLocalTime(stale), -1.0f);
    EXPECT_FLOAT_EQ(one->GetSlotAnimDuration(stale), -1.0f);
    EXPECT_FLOAT_EQ(one->GetSlotRemainingTime(stale), 0.0f);
    EXPECT_EQ(one->GetSlotLoopCount(stale), 0u);
    EXPECT_FALSE(one->GetSlotLoop(stale));
    EXPECT_FALSE(one->IsSlotActive(stale));
    EXPECT_FALSE(one->IsSlotPlaying(stale));
    EXPECT_FALSE(one->IsSlotFadingOut(stale));
    one->SetSlotLocalTime(stale, 0.7f);  // ignored
  }
  EXPECT_EQ(one->GetSlotAnimId(second), 200);
  // Still 0: the 0.7 written above through the first handle names this same slot but did not reach
  // it.
  EXPECT_FLOAT_EQ(one->GetSlotLocalTime(second), 0.0f);
  EXPECT_TRUE(one->GetSlotLoop(second));
  // A looping slot has no end, so its remaining time is the largest float.
  EXPECT_EQ(one->GetSlotRemainingTime(second), FLT_MAX);
  AnimCtrl::Destroy(one);
}

// A slot tells where its animation stands in the table (place << 24 | index among the
// package's ascending ids) and the entry's flags word; a stale handle tells nothing.
TEST_F(AnimCtrlTest, SlotsTellTheirTableEntry) {
  const AnimPlayHandle idle = ctrl_->Play(100, 0.0f, 1, kInvalidAnimPlayHandle, 0, false);
  const AnimPlayHandle turn = ctrl_->Play(300, 0.0f, 0, kInvalidAnimPlayHandle, 0, false);
  ASSERT_NE(idle, kInvalidAnimPlayHandle);
  ASSERT_NE(turn, kInvalidAnimPlayHandle);
  // The package stands at place 0, so the word is just the index: 0 << 24 | 4 = 4.
  EXPECT_EQ(ctrl_->GetSlotTableWord(idle), 4u);
  EXPECT_EQ(ctrl_->GetSlotTableWord(turn), 6u);
  ctrl_->GetSlot(turn)->entry->flags = 0x0203;
  EXPECT_EQ(ctrl_->GetSlotEntryFlags(turn), 0x0203u);
  EXPECT_EQ(ctrl_->GetSlotEntryFlags(idle), 0u);
  // The second handle has the right slot index but a counter one too high; the third has an index
  // past the four slots.
  for (AnimPlayHandle stale : {kInvalidAnimPlayHandle, turn + (1u << 16), AnimPlayHandle{9}}) {
    EXPECT_EQ(ctrl_->GetSlotTableWord(stale), 0u);
    EXPECT_EQ(ctrl_->GetSlotEntryFlags(stale), 0u);
  }
  // An entry of no package of the table is not placed.
  AnimEntry stray;
  // The id is that of a real entry, which shows that an entry is not located by its id alone.
  stray.id = 100;
  EXPECT_FALSE(ctrl_->GetTable()->LocateEntry(&stray, nullptr, nullptr));
  EXPECT_FALSE(ctrl_->GetTable()->LocateEntry(nullptr, nullptr, nullptr));
}

TEST_F(AnimCtrlTest, PendingAdvanceGoesToTheSkipOutputs) {
  const AnimPlayHandle walk = ctrl_->Play(200, 0.0f, 1, kInvalidAnimPlayHandle, 0, false);
  ctrl_->Update(kStep, nullptr, nullptr, nullptr);
  // Back to the start, so that the sums below hold only the pending advance and one step.
  ctrl_->SetSlotLocalTime(walk, 0.0f);
  ctrl_->SetPendingTimeAdvance(0.5f);
  hkQsTransform motion, skip;
  tl_int32 count = 0;
  ctrl_->Update(kStep, &motion, &skip, &count);
  // The pending 0.5 s comes on top of the normal step, which gives 0.5333 s.
  EXPECT_NEAR(ctrl_->GetSlotLocalTime(walk), 0.5f + kStep, 1e-5f);
  EXPECT_EQ(count, 5);
  // The walk moves 1.5 m a second towards negative z, so 0.5333 s make -0.8. The whole way goes to
  // skip, and motion stays zero in every float, its rotation included, so it is not an identity
  // transform.
  EXPECT_NEAR(skip.m_translation.z, -1.5f * (0.5f + kStep), 1e-4f);
  const float* zero = reinterpret_cast<const float*>(&motion);
  for (std::size_t i = 0; i < sizeof(motion) / sizeof(float); ++i) EXPECT_EQ(zero[i], 0.0f) << i;
  // Update leaves the pending advance in place; applying the pose to the matrices is what resets
  // it to -1.
  EXPECT_FLOAT_EQ(ctrl_->GetPendingTimeAdvance(), 0.5f);
  MdlMtx matrices;
  matrices.Resize(14);
  ctrl_->ApplyPoseToMdlMtx(&matrices, nullptr);
  EXPECT_FLOAT_EQ(ctrl_->GetPendingTimeAdvance(), -1.0f);
  // Without a pending advance the motion goes to the normal output.
  count = 0;
  ctrl_->Update(kStep, &motion, &skip, &count);
  EXPECT_EQ(count, 0);
  EXPECT_NEAR(motion.m_translation.z, -1.5f * kStep, 1e-4f);
  EXPECT_TRUE(ctrl_->HasNewRootMotionSample());
  EXPECT_NEAR(ctrl_->GetLastRootMotion().z, -1.5f * kStep, 1e-4f);
}

TEST_F(AnimCtrlTest, DebugSpeedOverridesGameSpeed) {
  const AnimPlayHandle h = ctrl_->Play(100, 0.0f, 1, kInvalidAnimPlayHandle, 0, false);
  ctrl_->SetGameSpeed(0.5f);
  ctrl_->SetDebugPlaySpeed(2.0f);
  ctrl_->Update(0.1f, nullptr, nullptr, nullptr);
  EXPECT_NEAR(ctrl_->GetSlotLocalTime(h), 0.2f, 1e-6f);
  ctrl_->SetDebugPlaySpeed(1.0f);
  ctrl_->Update(0.1f, nullptr, nullptr, nullptr);
  EXPECT_NEAR(ctrl_->GetSlotLocalTime(h), 0.25f, 1e-6f);
}

TEST_F(AnimCtrlTest, MaskedSlotTakesTheUpperBodyFromFullBodySlots) {
  const hkaSkeleton* s = capsule_->GetAnim()->GetSkeleton();
  const int spine = s->findBone("Spine"), pelvis = s->findBone("Pelvis");
  const AnimPlayHandle body = ctrl_->Play(100, 0.0f, 1, kInvalidAnimPlayHandle, 0, false);
  const AnimPlayHandle upper = ctrl_->Play(200, 0.0f, 1, kInvalidAnimPlayHandle, 1, false);
  ctrl_->SetSlotMasterWeight(upper, 0.3f);
  ctrl_->Update(kStep, nullptr, nullptr, nullptr);
  EXPECT_EQ(ctrl_->GetSlot(upper)->partial, 1);
  // Track weights are bytes. The upper slot's 0.3 * 255 = 76.5 is cut to 76, and the body slot
  // keeps the remaining 255 - 76 = 179. The pelvis lies outside the mask, so there the body slot
  // keeps all 255.
  EXPECT_EQ(Control(body)->getTransformTrackWeight(spine), 179);
  EXPECT_EQ(Control(body)->getTransformTrackWeight(pelvis), 255);
  EXPECT_EQ(Control(upper)->getTransformTrackWeight(spine), 76);
  EXPECT_EQ(Control(upper)->getTransformTrackWeight(pelvis), 0);
  // Mask 2 above half weight counts as full weight.
  ctrl_->ReleaseAllSlots();
  const AnimPlayHandle body2 = ctrl_->Play(100, 0.0f, 1, kInvalidAnimPlayHandle, 0, false);
  const AnimPlayHandle upper2 = ctrl_->Play(200, 0.0f, 1, kInvalidAnimPlayHandle, 2, false);
  ctrl_->SetSlotMasterWeight(upper2, 0.6f);
  ctrl_->Update(kStep, nullptr, nullptr, nullptr);
  // The weight 0.6 is above one half, so mask 2 takes the spine wholly; scaled as under mask 1 it
  // would be about 153.
  EXPECT_EQ(Control(body2)->getTransformTrackWeight(spine), 0);
  EXPECT_EQ(Control(upper2)->getTransformTrackWeight(spine), 255);
}

TEST_F(AnimCtrlTest, WalkRootMotionSumsToItsStrideAndPartialSlotsAddNone) {
  ctrl_->Play(200, 0.0f, 1, kInvalidAnimPlayHandle, 0, false);
  // The turn clip would show up in the yaw sum if a partial slot gave root motion.
  ctrl_->Play(300, 0.0f, 1, kInvalidAnimPlayHandle, 0, true);  // partial: no root motion
  float z = 0, yaw = 0;
  for (int i = 0; i < 30; ++i) {
    hkQsTransform motion;
    ctrl_->Update(kStep, &motion, nullptr, nullptr);
    z += motion.m_translation.z;
    // A rotation about Y keeps the sine and cosine of half its angle in y and w, hence the factor
    // of 2.
    yaw += 2.0f * std::atan2(motion.m_rotation.m_vec.y, motion.m_rotation.m_vec.w);
  }
  // Thirty steps of 1/30 s at 1.5 m a second make one full pass of the clip.
  EXPECT_NEAR(z, -1.5f, 1e-4f);
  EXPECT_NEAR(yaw, 0.0f, 1e-5f);
}

TEST_F(AnimCtrlTest, PlayingSlotFiresItsTimeActEvents) {
  struct Counter : TaeAnimEvent {
    void OnEvent(const TaeEventCursor& c) override { types.push_back(c.type), entered.push_back(c.entered); }
    std::vector<int> types;
    std::vector<bool> entered;
  } handler;
  const AnimPlayHandle h = ctrl_->Play(100, 0.0f, 1, kInvalidAnimPlayHandle, 0, false);
  ctrl_->Update(kStep, nullptr, nullptr, nullptr);
  // The first step, from 0 to 0.033 s, falls into the type-5 event (0 to 0.1 s) and not yet into
  // the type-6 event.
  EXPECT_EQ(ctrl_->DispatchPlayingAnimation(h, handler), 1);
  EXPECT_EQ(handler.types, (std::vector<int>{5}));
  EXPECT_TRUE(handler.entered[0]);
  // Sixteen steps in all reach 0.533 s, inside the type-6 event (0.5 to 0.6 s) and long past the
  // type-5 one.
  for (int i = 0; i < 15; ++i) ctrl_->Update(kStep, nullptr, nullptr, nullptr);
  handler.types.clear();
  ctrl_->DispatchPlayingAnimation(h, handler);
  EXPECT_EQ(handler.types, (std::vector<int>{6}));
  EXPECT_EQ(ctrl_->DispatchPlayingAnimation(kInvalidAnimPlayHandle, handler), 0);
}

// A two-bone skeleton whose clip turns the child 90 degrees about Y in one second.
TEST_F(AnimPackageTest, HeadlessPoseReachesTheModelMatrices) {
  gwtools::HkxSkeleton two;
  two.bones.resize(2);
  two.bones[0].name = "Root";
  two.bones[1].name = "Child";
  two.bones[1].parent = 0;
  // The child sits 1 above the root; this offset comes back as bones[1].m[1][3] below.
  two.bones[1].reference.t[1] = 1.0f;
  AnimSet set;
  set.files = {{1, Clip(two, gwtools::TurnBoneClip(two, 1, 0, 1, 0, 90.0f, 1.0f, 31))}};
  FakeCapsule* capsule = Capsule(u"c0100", Binder({BinderEntry(1000000, SkeletonBytes(two))}), set);
  AnimCtrl* ctrl = AnimCtrl::Create(capsule, nullptr, 2, 1, true);
  ASSERT_NE(ctrl, nullptr);
  EXPECT_EQ(ctrl->GetBoneMask(1), nullptr);  // no "Spine": no masks
  // Mask 1 is asked for although this skeleton has no masks, and the animation must play all the
  // same.
  ASSERT_NE(ctrl->Play(1, 0.0f, 0, kInvalidAnimPlayHandle, 1, false), kInvalidAnimPlayHandle);
  for (int i = 0; i < 15; ++i) ctrl->Update(kStep, nullptr, nullptr, nullptr);
  ctrl->SamplePose();
  MdlMtx matrices;
  matrices.Resize(2);
  ctrl->ApplyPoseToMdlMtx(&matrices, nullptr);
  // Fifteen steps are half of the one-second clip, so the child has turned 45 of its 90 degrees.
  const float c = std::cos(3.14159265f / 4), s = std::sin(3.14159265f / 4);
  EXPECT_EQ(matrices.mode, MdlMtx::kModeModel);
  // The set's 3x4 form: rotation in the 3x3 block, translation in the last column.
  const Mtx34* bones = matrices.matrices;
  EXPECT_NEAR(bones[1].m[0][0], c, 1e-5f);
  EXPECT_NEAR(bones[1].m[2][0], -s, 1e-5f);
  EXPECT_NEAR(bones[1].m[0][2], s, 1e-5f);
  EXPECT_NEAR(bones[1].m[1][1], 1.0f, 1e-5f);
  EXPECT_NEAR(bones[1].m[1][3], 1.0f, 1e-5f);
  // World form: moved by the world matrix; a bone mapped to -1 is skipped.
  Mtx44 world = {};
  for (int i = 0; i < 4; ++i) world.m[i][i] = 1.0f;
  // The world matrix uses row vectors, so its translation stands in row 3; in the 3x4 result the 5
  // appears in the last column.
  world.m[3][0] = 5.0f;
  MdlMtx other;
  other.Resize(2);
  Mtx34* untouched = other.matrices;
  // Zeroed first, so that an entry the call skips can be told from one it writes.
  for (int i = 0; i < 2; ++i) untouched[i] = Mtx34{};
  // The map is indexed by bone and gives the target matrix: the root is skipped and the child goes
  // to matrix 0. That is why matrix 0 shows the child's turn and matrix 1 stays zero.
  const tl_int32 map[2] = {-1, 0};
  ctrl->ApplyPoseToMdlMtxWorld(&world, &other, map);
  EXPECT_EQ(other.mode, MdlMtx::kModeWorld);
  EXPECT_NEAR(untouched[0].m[0][3], 5.0f, 1e-5f);
  EXPECT_NEAR(untouched[0].m[0][0], c, 1e-5f);
  EXPECT_EQ(untouched[1].m[2][3], 0.0f);
  EXPECT_EQ(untouched[1].m[0][0], 0.0f);
  AnimCtrl::Destroy(ctrl);
}

}  // namespace
