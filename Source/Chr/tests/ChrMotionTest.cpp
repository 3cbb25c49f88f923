// The controller's motion steps: rotation angles, the collision filter, knockback, the
// adaptive speed scale, the landing height and hit records.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <utility>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Source/Chr/ActionCtrl.h"
#include "Source/Chr/ChrCtrlDamageTest.h"
#include "Source/Chr/ChrCtrlParts.h"
#include "Source/Chr/ChrMotion.h"
#include "Source/Chr/EnemyIns.h"
#include "Source/Chr/PlayerIns.h"
#include "Source/Chr/tests/ChrCtrlTestSupport.h"
#include "Source/Chr/tests/ChrMotionTestSupport.h"
#include "Source/Res/Param/Solo/tests/SoloTestSupport.h"

namespace chrtest {

using namespace NS_ZARN;

namespace {

// Each test gets a new controller with a recording body, so what a motion step did is read back
// from body_ and links_. The controller is a member and outlives whatever a test body creates; a
// test that gives it a character therefore takes the pointer back before deleting that character.
class ChrMotionTest : public solotest::SoloTest {
 protected:
  void SetUp() override {
    solotest::SoloTest::SetUp();
    SetChrMotionLinks(&links_);
    body_ = new (16, TLGetDefaultHeap()) RecordingBody();
    ctrl_.havokChara = body_;
  }
  void TearDown() override {
    // The links are registered by address and live inside the fixture, so they are withdrawn
    // before the fixture goes; otherwise the registered pointer would dangle into the next test.
    SetChrMotionLinks(nullptr);
    solotest::SoloTest::TearDown();
  }
  TestMotionLinks links_;
  PlainCtrl ctrl_;
  RecordingBody* body_ = nullptr;
};

}  // namespace

// The pitch is clamped at 1.2217305 rad, which is 70 degrees, to either side, while yaw and roll
// wrap into the range of -pi to pi. A yaw of 3.5 becomes about -2.783 and a roll of -7 about
// -0.717.
TEST_F(ChrMotionTest, RotationAnglesClampThePitchAndWrapEveryAngle) {
  ctrl_.SetRotationAngles(Vec4{1.5f, 3.5f, -7.0f, 0.0f});
  EXPECT_FLOAT_EQ(body_->angles.x, 1.2217305f);
  EXPECT_NEAR(body_->angles.y, 3.5f - 6.2831855f, 1e-6f);
  EXPECT_NEAR(body_->angles.z, -7.0f + 6.2831855f, 1e-6f);
  ctrl_.SetRotationAngles(Vec4{-2.0f, 0.25f, 0.0f, 0.0f});
  EXPECT_FLOAT_EQ(body_->angles.x, -1.2217305f);
  EXPECT_FLOAT_EQ(body_->angles.y, 0.25f);
  // Halves round away from zero: 3 pi wraps to -pi, -3 pi to pi.
  EXPECT_NEAR(WrapAngleRound(3.0f * 3.14159265f), -3.14159265f, 1e-5f);
  // -3 pi is -1.5 turns, which rounds to -2 turns; taking those away leaves -3 pi + 4 pi = pi.
  // Code that compares wrapped angles must expect either sign at the half turn.
  EXPECT_NEAR(WrapAngleRound(-3.0f * 3.14159265f), 3.14159265f, 1e-5f);
}

TEST_F(ChrMotionTest, FilterWordsFollowTheFlagsOnlyWhenTheyChange) {
  body_->base1 = 12u | 1u << 6 | 9u << 8 | 4u << 24;  // L1 12, mode 1, group 9, L2 4
  body_->base2 = 20u;
  ctrl_.appliedCollisionFlags = 0;
  ctrl_.UpdateCollisionFilter();  // 0 -> 0: nothing
  EXPECT_EQ(body_->filterWrites, 0);
  ctrl_.SetCollisionFlag40(true);  // recomputes at once
  EXPECT_EQ(body_->filterWrites, 1);
  // Just the low six bits, the layer, change from 12 to 53. Mode, group and second layer stay as
  // the base word had them.
  EXPECT_EQ(body_->word1, 53u | 1u << 6 | 9u << 8 | 4u << 24);
  // The second word takes its upper bits from base1 as well: base2 is a bare 20 with no group, yet
  // group 9 and second layer 4 appear here.
  EXPECT_EQ(body_->word2, 53u | 1u << 6 | 9u << 8 | 4u << 24);
  ctrl_.UpdateCollisionFilter();
  EXPECT_EQ(body_->filterWrites, 1);
  ctrl_.SetCollisionFlag80(true);  // a plain setter waits for the next update
  EXPECT_EQ(body_->filterWrites, 1);
}

// The order of the flag groups matters as much as their values, since several flags can be set at
// once. 0x10 alone gives layer 44 and 0x01 alone gives 40, but together they give 53, and ragdoll
// mode 2 gives 53 and 40 even with no flag set.
TEST(ChrFilterWords, LayersByFlagGroup) {
  const tl_uint32 base1 = 12u | 9u << 8 | 4u << 24, base2 = 20u;
  struct Case {
    tl_uint16 flags;
    tl_int32 ragdoll;
    bool player, inRange;
    // l1 is the layer of the first word and k that of the second; mode and l2 are shared by both
    // words.
    tl_uint32 l1, k, mode, l2;
  } cases[] = {
      {0x0000, 0, false, true, 12, 7, 0, 4},   // no flags: the character check
      {0x0000, 0, true, false, 12, 6, 0, 4},   // a player outside the id range
      {0x0000, 2, false, true, 53, 40, 0, 4},  // ragdoll mode 2 first
      {0x0080, 0, false, true, 53, 53, 0, 4},
      {0x4000, 0, false, true, 50, 53, 0, 4},
      {0x0011, 0, false, true, 53, 53, 0, 4},  // 0x38 with 0x2007
      {0x0010, 0, false, true, 44, 53, 0, 4},
      {0x0001, 0, false, true, 40, 7, 0, 4},   // 0x2007: L1 40, then the check
      {0x0200, 0, false, true, 5, 7, 1, 1},
      {0x0400, 0, false, true, 2, 7, 1, 1},
      {0x0800, 0, false, true, 3, 3, 0, 4},
      {0x1000, 0, false, true, 12, 20, 2, 4},  // otherwise: K kept, no check
  };
  for (const Case& c : cases) {
    const ChrFilterWords w = ComputeCollisionFilterWords(c.flags, base1, base2, c.ragdoll, 0, c.player, c.inRange);
    // The parts both words have in common: mode in bits 6-7, group 9 from bit 8, second layer from
    // bit 24. For flag 0x0200 that is 0x1000940, so the words are 0x1000945 with layer 5 and
    // 0x1000947 with layer 7.
    const tl_uint32 common = c.mode << 6 | 9u << 8 | c.l2 << 24;
    EXPECT_EQ(w.word1, c.l1 | common) << std::hex << c.flags;
    EXPECT_EQ(w.word2, c.k | common) << std::hex << c.flags;
  }
  // A second layer 2 or 5 with the 0x2007 group gives 7.
  EXPECT_EQ(ComputeCollisionFilterWords(0x2, 5, 0, 0, 0, false, true).word1 & 0x3Fu, 7u);
  // A group above 255 writes bits 8-23 as zero.
  const ChrFilterWords big = ComputeCollisionFilterWords(0, 12u | 300u << 8, 20u, 0, 0, false, true);
  // The group is dropped whole, not cut to its low byte: 300 would otherwise leave 44 in bits
  // 8-15. The layer 12 is all that remains of the word.
  EXPECT_EQ(big.word1 & 0xFFFF00u, 0u);
  EXPECT_EQ(big.word1, 12u);
  // The ragdoll's word.
  EXPECT_EQ(ComputeRagdollFilterWord(0x80, 0, 0x1000008), 53u | 0x1000000u);
  // Ragdoll mode 2 selects layer 9 without any flag. The other rows go by flag, and the second
  // layer of the initial word, 1 in bit 24, is kept in each of them.
  EXPECT_EQ(ComputeRagdollFilterWord(0x0, 2, 0x1000008), 9u | 0x1000000u);
  // Here the initial layer 8 stays and only the mode bits are added, which gives 0x1000088.
  EXPECT_EQ(ComputeRagdollFilterWord(0x1000, 0, 0x1000008), 0x1000008u | 2u << 6);
  EXPECT_EQ(ComputeRagdollFilterWord(0x2, 0, 0x1000008), 16u | 0x1000000u);
  EXPECT_EQ(ComputeRagdollFilterWord(0x400, 0, 0x1000008), 8u | 1u << 6 | 0x1000000u);
}

// The row holds two float tables indexed by kind: the keep times from byte 0 and the decel times
// from byte 60, so kind 3 reads bytes 12 and 72. The start speed is chosen so that full speed over
// the keep time plus a linear fall over the decel time covers the distance.
TEST_F(ChrMotionTest, KnockbackFromTheRowStartsOneFrameLateAndSlowsOverItsDecel) {
  solotest::RowBuilder row;
  row.Size(120);
  row.At(4 * 3).F32(1.0f);       // kind 3 keep
  row.At(60 + 4 * 3).F32(1.0f);  // kind 3 decel
  row.At(4 * 4).F32(0.0f);       // kind 4: no keep...
  row.At(60 + 4 * 4).F32(2.0f);  // ...and a decel of 2 s
  Load(u"KnockBackParam", solotest::Table({{7, row}}));
  links_.knockBackId = 7;
  EnemyIns* chr = new (16, TLGetDefaultHeap()) EnemyIns(nullptr, nullptr, 0x10000000, u"c2300", -1, nullptr, -1, -1);
  ctrl_.chrIns = chr;
  // The vertical part of the direction is dropped before it is normalised, so (2, 5, 0) becomes
  // (1, 0, 0); the distance of 3 comes from the second argument, not from the vector's length.
  ctrl_.SetKnockbackDistance(Vec4{2.0f, 5.0f, 0.0f, 0.0f}, 3.0f);
  EXPECT_FLOAT_EQ(ctrl_.knockbackDir.x, 1.0f);
  EXPECT_FLOAT_EQ(ctrl_.knockbackDir.y, 0.0f);
  ctrl_.StartKnockback(3, 0.0f, 0.0f, 0.0f);
  // 3 m / (1 s keep + 2 x 0.5 s for the decel half... ) reduces to 3 / (1 + 1 / 2) = 2 m/s, and
  // the time is keep plus decel, 1 + 1 = 2 s.
  EXPECT_FLOAT_EQ(ctrl_.pendingKnockbackSpeed, 2.0f);
  EXPECT_FLOAT_EQ(ctrl_.knockbackTime, 2.0f);

  ChrMotionSteps steps;
  const tl_float32 dt = 0.25f;
  ctrl_.OnActionAnimStarted();  // arms it, with the wait frame
  // The wait frame gives no movement and uses up none of the knockback time: the full 2 s are
  // still left for the loop below.
  EXPECT_FLOAT_EQ(steps.ComputeKnockback(ctrl_, dt).x, 0.0f);
  // 2 m/s while more than the decel time is left, then linearly down to 0.
  const tl_float32 speeds[] = {2.0f, 2.0f, 2.0f, 2.0f, 2.0f, 1.5f, 1.0f, 0.5f, 0.0f};
  // The speed is taken from the time left before the frame is subtracted. The first five calls see
  // 2, 1.75, 1.5, 1.25 and 1 s and give full speed; the sixth sees 0.75 s of the 1 s decel and
  // gives 1.5, and the ninth sees 0 and stops.
  for (tl_float32 v : speeds) EXPECT_FLOAT_EQ(steps.ComputeKnockback(ctrl_, dt).x, v);

  // A row with no keep time: the linear decrease alone covers the distance.
  ctrl_.StartKnockback(4, 0.0f, 0.0f, 0.0f);
  // With keep 0 and decel 2 the speed is 3 / (0 + 2 / 2) = 3, so a zero keep time is no division
  // by zero.
  EXPECT_FLOAT_EQ(ctrl_.pendingKnockbackSpeed, 3.0f);
  EXPECT_TRUE(std::isfinite(KnockbackStartSpeed(3.0f, 0.0f, 2.0f)));
  // Kinds past the table and rows without a distance change nothing.
  ctrl_.pendingKnockbackSpeed = 9.0f;
  // Each table has 60 / 4 = 15 entries, so kind 20 has no keep or decel time. The pending speed of
  // 9 set just before does not survive the call: it ends at 0, and no knockback is left waiting.
  ctrl_.StartKnockback(20, 0.0f, 0.0f, 0.0f);
  EXPECT_FLOAT_EQ(ctrl_.pendingKnockbackSpeed, 0.0f);
  // The fixture's controller outlives this character, so the pointer is taken back before the
  // delete.
  ctrl_.chrIns = nullptr;
  TLDelete(chr);
}

TEST_F(ChrMotionTest, DashingPlayerAgainstAWallSlowsThenRecovers) {
  PlayerIns* player = new (16, TLGetDefaultHeap()) PlayerIns(nullptr, nullptr, 0x10000001, 0, nullptr, -1, -1);
  ctrl_.chrIns = player;
  ctrl_.moveSpeed = 6.0f;  // above 5 m/s
  // Each blocked update multiplies the scale by 0.8 down to a floor of 0.5: the fourth step would
  // give 0.4096 and is held at 0.5.
  const tl_float32 expected[] = {0.8f, 0.64f, 0.512f, 0.5f, 0.5f};
  for (tl_float32 e : expected) {
    ctrl_.UpdatePhysicsProxy();
    EXPECT_NEAR(ctrl_.moveSpeedScale, e, 1e-6f);
  }
  EXPECT_EQ(body_->proxySteps, 5);
  body_->position.x = 0.5f;  // free again
  // Recovery multiplies by 1.2 up to a ceiling of 1: from 0.5 to 0.6, 0.72 and 0.864, and the next
  // step, 1.0368, is held at 1.
  const tl_float32 rising[] = {0.6f, 0.72f, 0.864f, 1.0f, 1.0f};
  for (tl_float32 e : rising) {
    ctrl_.UpdatePhysicsProxy();
    EXPECT_NEAR(ctrl_.moveSpeedScale, e, 1e-6f);
  }
  // Enemies keep their scale.
  ctrl_.chrIns = nullptr;
  // The controller has no character at all at this point. The speed is still 6, and 0.7 would show
  // either a fall to 0.56 or a rise to 0.84 if the player's rule were applied.
  ctrl_.moveSpeedScale = 0.7f;
  ctrl_.UpdatePhysicsProxy();
  EXPECT_FLOAT_EQ(ctrl_.moveSpeedScale, 0.7f);
  TLDelete(player);
}

TEST_F(ChrMotionTest, FallHeightWhileCarrying) {
  body_->lastGroundHeight = 4.0f;
  body_->position.y = 1.5f;
  EXPECT_FLOAT_EQ(ctrl_.GetFallHeight(), 2.5f);
  // The carry flag replaces the measured 2.5 m with a fixed 10000, whatever the two heights are.
  // Code that reads the fall height must not take it for a real distance while this bit is set.
  ctrl_.actionCtrl->flags.carryFlags |= 0x2u;
  EXPECT_FLOAT_EQ(ctrl_.GetFallHeight(), 10000.0f);
}

TEST_F(ChrMotionTest, HitRecordsBecomeDamageKindAndDirection) {
  // The direction classes against a character facing -z.
  const Vec4 facing{0.0f, 0.0f, -1.0f, 0.0f};
  // A hit direction along the facing gives class 3, one against it class 2, one toward +x class 1
  // and one toward -x class 0.
  EXPECT_EQ(ClassifyHitDirection(facing, Vec4{0.0f, 0.0f, -1.0f, 0.0f}), 3);
  EXPECT_EQ(ClassifyHitDirection(facing, Vec4{0.0f, 0.0f, 1.0f, 0.0f}), 2);
  EXPECT_EQ(ClassifyHitDirection(facing, Vec4{1.0f, 0.0f, 0.0f, 0.0f}), 1);
  EXPECT_EQ(ClassifyHitDirection(facing, Vec4{-1.0f, 0.0f, 0.0f, 0.0f}), 0);

  struct Case {
    const char* what;
    ChrHitFacts hit;
    ChrHitState chr;
    tl_int32 kind;
  };
  // Builds a hit from the default facts with just the named change, so each row of the table
  // differs from a plain hit in what it is testing.
  const auto hit = [](auto change) {
    ChrHitFacts h;
    change(h);
    return h;
  };
  ChrHitState alive, dead, deadInAir, bit31;
  dead.hp = 0;
  // Three facts together make this state: no hp, the death-in-air mark and no ground underfoot.
  // The plain dead state differs in the last two and must give another kind.
  deadInAir.hp = 0, deadInAir.deathInAir = true, deadInAir.standsOnGround = false;
  bit31.actionFlagBit31 = true;
  // Several rows fix the order of the checks. A throw against a dead character gives 7 and not 2,
  // so the throw is tested before death, and death in the air gives 9 before plain death can give
  // 2. A second guard break looks at the attack category: 7 gives 1004, 6 gives 1005, and category
  // 1 falls back to 1001 like a single guard break.
  const Case cases[] = {
      {"plain", ChrHitFacts{}, alive, 99999},
      {"dead in the air", ChrHitFacts{}, deadInAir, 9},
      {"throw", hit([](ChrHitFacts& h) { h.throwFlag = true; }), dead, 7},
      {"dead", ChrHitFacts{}, dead, 2},
      {"parry", hit([](ChrHitFacts& h) { h.specialCode = 64; }), alive, 5},
      {"back", hit([](ChrHitFacts& h) { h.specialCode = 63; }), alive, 1002},
      {"guard break", hit([](ChrHitFacts& h) { h.guardBreak = true; }), alive, 1001},
      {"guard break 2 cat 7", hit([](ChrHitFacts& h) { h.guardBreak = h.guardBreak2 = true, h.attackCategory = 7; }),
       alive, 1004},
      {"guard break 2 cat 6", hit([](ChrHitFacts& h) { h.guardBreak = h.guardBreak2 = true, h.attackCategory = 6; }),
       alive, 1005},
      {"guard break 2 cat 1", hit([](ChrHitFacts& h) { h.guardBreak = h.guardBreak2 = true, h.attackCategory = 1; }),
       alive, 1001},
      {"distant", hit([](ChrHitFacts& h) { h.distant = true; }), alive, 3},
      {"action bit 31", ChrHitFacts{}, bit31, 10},
  };
  for (const Case& c : cases) EXPECT_EQ(ClassifyDamageKind(c.hit, c.chr), c.kind) << c.what;

  // Through the controller: a parry from behind.
  ChrHitFacts parry;
  parry.specialCode = 64;
  // The controller's untouched transform faces -z, so a direction of +z runs against the facing
  // and must arrive as class 2, the same answer the classifier gave above.
  parry.direction = Vec4{0.0f, 0.0f, 1.0f, 0.0f};
  ctrl_.OnHitRecord(&parry);
  ASSERT_EQ(links_.requests.size(), 1u);
  EXPECT_EQ(links_.requests[0].kind, 5);
  EXPECT_EQ(links_.requests[0].direction, 2);
  ctrl_.OnHitRecord(nullptr);  // an unreadable record requests nothing
  EXPECT_EQ(links_.requests.size(), 1u);
}

TEST_F(ChrMotionTest, MovementScalesWarpsAndSteps) {
  EnemyIns* chr = new (16, TLGetDefaultHeap()) EnemyIns(nullptr, nullptr, 0x10000000, u"c2300", -1, nullptr, -1, -1);
  ctrl_.chrIns = chr;
  ChrMotionSteps steps;
  // The motion is 5 m long in the ground plane. Over 0.5 s that makes a move speed of 10 m/s,
  // while the scale of 0.5 halves only the step handed to the body, to (1.5, 0, 2).
  ctrl_.rootMotion[0] = Vec4{3.0f, 0.0f, 4.0f, 0.0f};
  ctrl_.moveSpeedScale = 0.5f;
  body_->ground = 0;
  steps.ApplyMovement(ctrl_, 0.5f);
  EXPECT_FLOAT_EQ(ctrl_.moveSpeed, 10.0f);  // before the scale
  EXPECT_FLOAT_EQ(body_->stepTranslation.x, 1.5f);
  EXPECT_FLOAT_EQ(body_->stepTranslation.z, 2.0f);
  EXPECT_TRUE(body_->airborne);
  EXPECT_FALSE(body_->integrate);  // interval 0

  // A pending warp places the body, turns it and clears the motion.
  links_.interval = 2;
  body_->ground = 1;
  ctrl_.RequestWarp(Vec4{1.0f, 2.0f, 3.0f, 1.0f}, Vec4{0.0f, 4.0f, 0.0f, 0.0f});
  // Set again so that there is motion to cancel: the zero step below then shows that the warp
  // threw it away, and not that there was none.
  ctrl_.rootMotion[0] = Vec4{3.0f, 0.0f, 4.0f, 0.0f};
  steps.ApplyMovement(ctrl_, 0.5f);
  EXPECT_FALSE(ctrl_.warpPending);
  EXPECT_FLOAT_EQ(body_->position.y, 2.0f);
  // The warp's yaw goes through the same wrap as any other rotation, so 4 rad is stored as about
  // -2.283.
  EXPECT_NEAR(body_->angles.y, 4.0f - 6.2831855f, 1e-6f);
  EXPECT_EQ(body_->proxyPushes, 1);
  EXPECT_FLOAT_EQ(body_->stepTranslation.x, 0.0f);
  EXPECT_FALSE(body_->airborne);
  EXPECT_TRUE(body_->integrate);

  // A ladder that is not climbed freely stops the animation's motion.
  links_.ladder = 3;
  // Non-zero motion once more, so that the zero step can only come from the ladder.
  ctrl_.rootMotion[0] = Vec4{3.0f, 0.0f, 4.0f, 0.0f};
  steps.ApplyMovement(ctrl_, 0.5f);
  EXPECT_FLOAT_EQ(body_->stepTranslation.x, 0.0f);
  ctrl_.chrIns = nullptr;
  TLDelete(chr);
}

TEST_F(ChrMotionTest, DeadBodyKeepsItsPlaceUnlessARagdollCarriesIt) {
  // The dead collision layer meets no map collision: a dead body without an active
  // ragdoll steps without gravity; alive, or only out of collision (the debug toggle),
  // or carried by its ragdoll, it falls as before.
  EnemyIns* chr = new (16, TLGetDefaultHeap()) EnemyIns(nullptr, nullptr, 0x10000000, u"c2300", -1, nullptr, -1, -1);
  ctrl_.chrIns = chr;
  ChrMotionSteps steps;
  struct Case {
    tl_int32 hp;
    bool deadCollision;
    bool ragdollActive;
    bool held;
  };
  // The body is held only when three things meet: no hp, dead collision on and no active ragdoll.
  // The first row has all three, and each later row takes away one of them.
  const Case cases[] = {{0, true, false, true},
                        {100, true, false, false},
                        {0, false, false, false},
                        {0, true, true, false}};
  RecordingRagdoll* ragdoll = new (16, TLGetDefaultHeap()) RecordingRagdoll();
  ctrl_.ragdoll = ragdoll;
  for (const Case& c : cases) {
    chr->hp = c.hp;
    ctrl_.SetCollisionFlag40(c.deadCollision);
    ragdoll->active = c.ragdollActive;
    steps.ApplyMovement(ctrl_, 0.5f);
    // The suspension is decided anew in every ApplyMovement: the first row sets it and the second
    // must clear it, or a body that lives again would keep hanging in place. The predicate has to
    // agree with what the step wrote.
    EXPECT_EQ(body_->gravitySuspended, c.held) << "hp " << c.hp << " dead collision " << c.deadCollision
                                               << " ragdoll " << c.ragdollActive;
    EXPECT_EQ(DeadBodyHoldsItsPlace(ctrl_), c.held);
  }
  ctrl_.chrIns = nullptr;
  TLDelete(chr);
}

TEST_F(ChrMotionTest, CorrectionSpreadsOverItsFramesAndMotionScaleCuts) {
  ChrMotionSteps steps;
  ctrl_.correctionMove[0] = Vec4{4.0f, 0.0f, 0.0f, 0.0f};
  // With n frames left a frame takes 1 / (n x n) of what remains, so the shares grow toward the
  // end: first 4 / 4 = 1, then the last frame takes the remaining 3 whole. Together they make up
  // the full 4 m.
  ctrl_.correctionFrames = 2;
  ctrl_.rootMotion[0] = Vec4{0.0f, 0.0f, 0.0f, 0.0f};
  steps.UpdateAnimation(ctrl_, 0.1f);
  EXPECT_FLOAT_EQ(ctrl_.rootMotion[0].x, 1.0f);  // 1 / (2 x 2)
  EXPECT_FLOAT_EQ(ctrl_.correctionMove[0].x, 3.0f);
  // Cleared so that the next check sees this frame's share alone.
  ctrl_.rootMotion[0] = Vec4{0.0f, 0.0f, 0.0f, 0.0f};
  steps.UpdateAnimation(ctrl_, 0.1f);
  EXPECT_FLOAT_EQ(ctrl_.rootMotion[0].x, 3.0f);
  // -1 means that no correction is pending; it is reached together with an empty remainder.
  EXPECT_EQ(ctrl_.correctionFrames, -1);
  EXPECT_FLOAT_EQ(ctrl_.correctionMove[0].x, 0.0f);

  ActionFlags& f = ctrl_.actionCtrl->flags;
  f.actionFlags2 |= 1u << 4;
  // The value is the part taken away, not the part kept: with the flag bit set, 2 x (1 - 0.25) =
  // 1.5.
  f.motionScaleValue = 0.25f;
  ctrl_.rootMotion[0] = Vec4{2.0f, 0.0f, 0.0f, 0.0f};
  steps.UpdateAnimation(ctrl_, 0.1f);
  EXPECT_FLOAT_EQ(ctrl_.rootMotion[0].x, 1.5f);
}

// The step hands this frame's requests over to the next. It rebuilds the flags that last one frame
// and leaves the lasting ones, so 0x20 goes while 0x80 stays. The ragdoll request moves to
// prevRagdollRequest and falls back to -1, which lets UpdateRagdoll notice a change.
TEST_F(ChrMotionTest, TimeActHandOffRewritesTheCollisionFlags) {
  EnemyIns* chr = new (16, TLGetDefaultHeap()) EnemyIns(nullptr, nullptr, 0x10000000, u"c2300", -1, nullptr, -1, -1);
  ctrl_.chrIns = chr;
  int handler = 0;
  // This is the address of a local, so it is taken out of the controller again before the test
  // returns.
  ctrl_.taeEventHandler = &handler;
  ctrl_.collisionFlags = 0x20 | 0x80;
  ctrl_.ragdollRequest = 1;
  ChrMotionSteps steps;
  steps.ApplyTimeActEvents(ctrl_);
  EXPECT_EQ(ctrl_.collisionFlags, 0x80);  // no event raised 0x800 this frame
  EXPECT_EQ(ctrl_.prevRagdollRequest, 1);
  EXPECT_EQ(ctrl_.ragdollRequest, -1);
  links_.ladder = 2;  // on a ladder, not climbing freely
  steps.ApplyTimeActEvents(ctrl_);
  // The ladder raises four flags at once, among them the 0x20 that the call before had cleared;
  // 0x80 is still untouched.
  EXPECT_EQ(ctrl_.collisionFlags, 0x80 | 0x20 | 0x4 | 0x2000 | 0x1000);
  ctrl_.taeEventHandler = nullptr;
  ctrl_.chrIns = nullptr;
  TLDelete(chr);
}

TEST_F(ChrMotionTest, RagdollRequestsSwitchModesOnChange) {
  RecordingRagdoll* ragdoll = new (16, TLGetDefaultHeap()) RecordingRagdoll();
  ctrl_.ragdoll = ragdoll;
  ctrl_.initialFilterInfo = 0x1000008;
  // The argument is the animation's share, and the ragdoll gets the rest. 0 asks for the full
  // ragdoll as request 1, 0.25 asks for a mix as request 2 with weight 0.75, and 1 withdraws the
  // request as -1.
  ctrl_.SetRagdollBlend(0.0f);
  EXPECT_EQ(ctrl_.ragdollRequest, 1);
  ctrl_.UpdateRagdoll(0.1f);
  EXPECT_EQ(ragdoll->mode, 2);
  EXPECT_FLOAT_EQ(ragdoll->blend, 1.0f);
  // Layer 9 is the answer ComputeRagdollFilterWord gives for mode 2, so a mode switch also
  // rewrites the collision word.
  EXPECT_EQ(ragdoll->word, 9u | 0x1000000u);
  // Moves the request on by hand, as ApplyTimeActEvents does in a running frame. The previous 1
  // against the current -1 is the change that sends the ragdoll back to mode 0.
  ctrl_.prevRagdollRequest = 1;
  ctrl_.ragdollRequest = -1;
  ctrl_.UpdateRagdoll(0.1f);
  EXPECT_EQ(ragdoll->mode, 0);
  EXPECT_FLOAT_EQ(ragdoll->blend, 0.0f);
  ctrl_.SetRagdollBlend(0.25f);
  EXPECT_EQ(ctrl_.ragdollRequest, 2);
  EXPECT_FLOAT_EQ(ctrl_.ragdollWeight, 0.75f);
  ctrl_.SetRagdollBlend(1.0f);
  EXPECT_EQ(ctrl_.ragdollRequest, -1);
  ASSERT_NE(ctrl_.actionCtrl, nullptr);
  ctrl_.actionCtrl->flags.frameByte = 5;  // the word's group selector goes with it
  // This setter acts on the ragdoll directly: the mode changes here with no UpdateRagdoll in
  // between.
  ctrl_.SetRagdollMode2(true);
  EXPECT_EQ(ragdoll->mode, 2);
  EXPECT_EQ(ragdoll->frameByte, 5);
  ctrl_.SetRagdollMode2(false);
  EXPECT_EQ(ragdoll->mode, 0);
  EXPECT_FLOAT_EQ(ctrl_.ragdollWeight, 0.0f);
}

// The ragdoll's state outlives the ragdoll in the character's backup. ReleaseRagdoll writes it
// there and the next CreateRagdoll reads it back, so the controller needs its character set for
// both calls.
TEST_F(ChrMotionTest, RagdollStateSurvivesReleaseAndRebuild) {
  EnemyIns* chr = new (16, TLGetDefaultHeap()) EnemyIns(nullptr, nullptr, 0x10000000, u"c2300", -1, nullptr, -1, -1);
  ASSERT_NE(chr->backup, nullptr);
  ctrl_.chrIns = chr;
  ctrl_.initialFilterInfo = 0x100000b;
  ChrMotionSteps steps;
  steps.CreateRagdoll(ctrl_);  // no ragdoll data: none
  EXPECT_EQ(ctrl_.ragdoll, nullptr);
  links_.makeRagdoll = true;
  steps.CreateRagdoll(ctrl_);
  RecordingRagdoll* first = static_cast<RecordingRagdoll*>(ctrl_.ragdoll);
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(first->inWorld);
  EXPECT_EQ(first->word, 0x100000bu);
  // Values a fresh ragdoll is not expected to have, so finding them in the second one shows that
  // they came through the backup.
  first->mode = 4, first->second = 9, first->keep = true;
  first->bones[1] = 1;
  steps.ReleaseRagdoll(ctrl_);
  EXPECT_EQ(ctrl_.ragdoll, nullptr);
  EXPECT_EQ(chr->backup->ragdollState, 4);
  EXPECT_EQ(chr->backup->ragdollParamSize, 3);

  steps.CreateRagdoll(ctrl_);
  // Fetched from the controller again, because the release took the first ragdoll away and this is
  // another object.
  RecordingRagdoll* second = static_cast<RecordingRagdoll*>(ctrl_.ragdoll);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->mode, 4);
  EXPECT_EQ(second->second, 9);
  EXPECT_TRUE(second->keep);
  EXPECT_EQ(second->bones[1], 1);
  EXPECT_EQ(chr->backup->ragdollParams, nullptr);  // handed back
  ctrl_.chrIns = nullptr;
  TLDelete(chr);
}

TEST_F(ChrMotionTest, InitialFilterInfoAndTheModelOffset) {
  // For players the character type picks the filter: 3 and 11 give layer 53, and 0 gives layer 8.
  // For enemies the record flags do: 1 gives layer 11 and 3 gives layer 12, but 2 alone stays at
  // 8, so the second bit counts only together with the first.
  struct Case {
    bool player;
    tl_int32 chrType;
    tl_uint32 recordFlags;
    tl_uint32 filter;
  } cases[] = {{true, 3, 0, 0x1000035}, {true, 11, 0, 0x1000035}, {true, 20, 0, 0x1000008},  // 20 clamps to 14
               {true, 0, 0, 0x1000008}, {false, 0, 1, 0x100000b}, {false, 0, 3, 0x100000c},
               {false, 0, 2, 0x1000008}};
  for (const Case& c : cases) {
    // One arm is cast to the base because the two arms have unrelated pointer types and the
    // conditional needs a common one.
    ChrIns* chr = c.player ? static_cast<ChrIns*>(new (16, TLGetDefaultHeap())
                                                      PlayerIns(nullptr, nullptr, 0x10000001, c.chrType, nullptr, -1, -1))
                           : new (16, TLGetDefaultHeap())
                                 EnemyIns(nullptr, nullptr, 0x10000000, u"c2300", -1, nullptr, -1, -1);
    links_.recordFlags = c.recordFlags;
    ctrl_.chrIns = chr;
    ctrl_.InitPhysics();
    EXPECT_EQ(ctrl_.initialFilterInfo, c.filter) << c.chrType << " " << c.recordFlags;
    ctrl_.chrIns = nullptr;
    TLDelete(chr);
  }
  // The model matrix follows the body with the vertical offset by the blend type.
  body_->position = Vec4{1.0f, 2.0f, 3.0f, 1.0f};
  ctrl_.modelYOffset = 0.5f;
  Mtx34 m;
  // The body stands at y 2 and the offset is 0.5. Types 0 and 1 add it and give 2.5; type 2 leaves
  // it out and gives 2.
  for (const auto& [type, y] : {std::pair<tl_int32, tl_float32>{1, 2.5f}, {2, 2.0f}, {0, 2.5f}}) {
    ctrl_.offsetBlendType = type;
    ctrl_.offsetMode = 0;
    ctrl_.ComputeModelMatrix(&m);
    EXPECT_FLOAT_EQ(m.m[1][3], y) << type;
  }
  // The blend type is still 0 from the loop's last round, which would add the offset, so the 2
  // below shows that mode 3 overrules the type.
  ctrl_.offsetMode = 3;
  ctrl_.ComputeModelMatrix(&m);
  EXPECT_FLOAT_EQ(m.m[1][3], 2.0f);
}

TEST_F(ChrMotionTest, AnglesTowardAPointAndObstacles) {
  const tl_float32 pi = 3.14159265f;
  // The yaw is measured from +z toward +x, so a point straight along +x lies at pi / 2.
  Vec4 a = ctrl_.GetAnglesToward(Vec4{10.0f, 0.0f, 0.0f, 1.0f});
  EXPECT_NEAR(a.y, pi / 2.0f, 1e-5f);
  EXPECT_NEAR(a.x, 0.0f, 1e-6f);
  a = ctrl_.GetAnglesToward(Vec4{0.0f, 3.0f, 3.0f, 1.0f});
  EXPECT_NEAR(a.y, 0.0f, 1e-6f);
  EXPECT_NEAR(a.x, -pi / 4.0f, 1e-5f);  // minus the elevation (and the pitch, 0)
  // The body's own pitch is added to the elevation before the sign is turned: -(pi / 4 + 0.1),
  // about -0.885.
  body_->angles.x = 0.1f;
  a = ctrl_.GetAnglesToward(Vec4{0.0f, 3.0f, 3.0f, 1.0f});
  EXPECT_NEAR(a.x, -(pi / 4.0f + 0.1f), 1e-5f);

  // The point is 5 m away with a limit of 4, and the distance is checked before anything is cast.
  // The ray count of 0 tells this false apart from a ray that found the way free.
  EXPECT_FALSE(ctrl_.HasObstacleToward(Vec4{0.0f, 0.0f, -5.0f, 1.0f}, 4.0f));  // too far: no ray
  EXPECT_EQ(links_.rays, 0);
  links_.blocked = true;
  EXPECT_TRUE(ctrl_.HasObstacleToward(Vec4{0.0f, 0.0f, -3.0f, 1.0f}, 4.0f));
  EXPECT_EQ(links_.rayFilter, 38u);
}

// A warp must not be lost while the character's full update is skipped. The skipped light update
// leaves it pending, and UpdateSkippedFrame then places and turns the body and pushes the proxy
// once, without ApplyMovement.
TEST_F(ChrMotionTest, SkippedFramesCarryOutTheWarp) {
  ctrl_.RequestWarp(Vec4{5.0f, 1.0f, 2.0f, 1.0f}, Vec4{0.0f, 1.0f, 0.0f, 0.0f});
  ctrl_.UpdateLight(0.1f, true);  // skipped entirely
  EXPECT_TRUE(ctrl_.warpPending);
  ctrl_.UpdateSkippedFrame(0.1f);
  EXPECT_FALSE(ctrl_.warpPending);
  EXPECT_FLOAT_EQ(body_->position.x, 5.0f);
  EXPECT_FLOAT_EQ(body_->angles.y, 1.0f);
  EXPECT_EQ(body_->proxyPushes, 1);
}

}  // namespace chrtest

namespace chrtest {

// The damage test's whole run: every phase-0 setting four times at 0.5 s, the phase-1
// kinds and the phase-2 death with and without fire at 2.5 s, then stopped.
TEST(ChrDamageTestRun, StepsEveryCombinationThenStops) {
  using namespace NS_ZARN;
  ChrCtrl::DamageTest t;
  ChrDamageTestRequest r;
  EXPECT_FALSE(StepChrDamageTest(t, 0.1f, &r));  // stopped until started
  t.phase = 0, t.timer = 0.0f;                    // the debug page's restart
  std::vector<ChrDamageTestRequest> issued;
  std::vector<tl_float32> timers;
  // A negative timer is the stop mark. The frame limit only keeps the test from hanging if that
  // mark is never reached.
  for (int frame = 0; frame < 100000 && t.timer >= 0.0f; ++frame) {
    if (StepChrDamageTest(t, 0.5f, &r)) {
      // Copied, since the next step writes into the same r. The timer noted beside it is the wait
      // until the following request.
      issued.push_back(r);
      timers.push_back(t.timer);
    }
  }
  // Phase 0 is 4 repeats x 3 directions x 5 damage levels x 5 guard levels x 2 fire settings =
  // 600. Phase 1 has 4 kinds x 4 repeats = 16, and phase 2 has 2 fire settings x 4 repeats = 8.
  ASSERT_EQ(issued.size(), 600u + 16u + 8u);
  EXPECT_EQ(t.phase, 3);
  EXPECT_FLOAT_EQ(t.timer, -1.0f);
  // The chosen indices sit where a counter turns over, which fixes the nesting: the direction
  // changes after 4 requests, the damage level after 12, the guard level after 60 and fire after
  // 300. Index 599 has every counter at its end, and 600 starts phase 1 with the counters back at
  // their first values and resetActions on.
  const struct {
    size_t at;
    tl_int32 kind, direction, level, guard;
    bool fire, reset;
    tl_int32 step;
    tl_float32 timer;
  } kCases[] = {
      {0, 0, 0, 1, 0, false, false, 1, 0.5f},    {3, 0, 0, 1, 0, false, false, 4, 0.5f},
      {4, 0, 1, 1, 0, false, false, 1, 0.5f},    {12, 0, 0, 2, 0, false, false, 1, 0.5f},
      {60, 0, 0, 1, 1, false, false, 1, 0.5f},   {300, 0, 0, 1, 0, true, false, 1, 0.5f},
      {599, 0, 2, 5, 4, true, false, 4, 0.5f},   {600, 5, 0, 1, 0, false, true, 1, 2.5f},
      {604, 1000, 0, 1, 0, false, true, 1, 2.5f}, {615, 1002, 0, 1, 0, false, true, 4, 2.5f},
      {616, 2, 0, 1, 0, false, true, 1, 2.5f},   {620, 2, 0, 1, 0, true, true, 1, 2.5f},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.at);
    const ChrDamageTestRequest& q = issued[c.at];
    EXPECT_EQ(q.kind, c.kind);
    EXPECT_EQ(q.direction, c.direction);
    EXPECT_EQ(q.damageLevel, c.level);
    EXPECT_EQ(q.guardLevel, c.guard);
    EXPECT_EQ(q.fire, c.fire);
    EXPECT_EQ(q.resetActions, c.reset);
    EXPECT_EQ(q.step, c.step);
    EXPECT_FLOAT_EQ(timers[c.at], c.timer);
  }
  tl_wchar line[128];
  // Request 620 is the first one of the burning death: the line shows step 1 in brackets, the
  // death kind, fire, damage level 1, guard level 0 and direction 0.
  FormatChrDamageTestLine(issued[620], line, 128);
  EXPECT_EQ(std::u16string(line), std::u16string(u"[1] 死亡 炎 ダメージレベル 1, ガードレベル 0, 側面(0)"));
}

// The step runs only with an action and an animation control.
TEST_F(ChrMotionTest, DamageTestNeedsTheAnimationControl) {
  ChrMotionSteps steps;
  // The test is started just as in the full run, so a timer still at 0 after a whole second shows
  // that the step returned before it touched the state.
  ctrl_.damageTest.phase = 0, ctrl_.damageTest.timer = 0.0f;
  steps.StepDamageTest(ctrl_, 1.0f);
  EXPECT_FLOAT_EQ(ctrl_.damageTest.timer, 0.0f);  // nothing counted
}

}  // namespace chrtest
