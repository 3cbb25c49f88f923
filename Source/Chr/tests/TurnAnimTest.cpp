// The player's and the enemies' turn animators over a real mediator.
#include <gtest/gtest.h>

#include <cmath>

#include "Source/Anim/SpinJoint.h"
#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/Chr/ActionCtrl.h"
#include "Source/Chr/EnemyTurnAnim.h"
#include "Source/Chr/TurnAnim.h"
#include "Source/Chr/WalkAnim.h"
#include "Source/Chr/tests/ChrAnimTestSupport.h"
#include "Source/Chr/tests/ChrCtrlTestSupport.h"

namespace chrtest {

using namespace NS_ZARN;

namespace {

constexpr tl_float32 kTurnDt = 1.0f / 30.0f;
// Degrees to radians. The animators take and return angles in radians, while rotationVelocity is
// in degrees per second.
constexpr tl_float32 kTurnDeg = 0.017453292f;

// A walk animator whose mid-walk answer the test sets.
class MidWalk : public WalkAnim_Enemy {
 public:
  bool IsMidWalkCycle() const override { return midWalk; }
  bool midWalk = false;
};

// Holds one controller with an enemy character, a settable walk animator and a body whose angles
// the tests write themselves. Nothing here feeds a returned facing back to the body, so a test
// that needs this copies it by hand.
class TurnAnimTest : public ChrAnimTest {
 protected:
  void SetUp() override {
    ChrAnimTest::SetUp();
    // Only these ids exist, each 1 s long. A request for another id, such as 599, plays nothing.
    Animations({{100, 1.0f}, {600, 1.0f}, {601, 1.0f}, {602, 1.0f}, {603, 1.0f}, {606, 1.0f}, {620, 1.0f},
                {699, 1.0f}});
    chr_ = new (16, TLGetDefaultHeap()) EnemyIns(nullptr, nullptr, 0x10000000, u"c2300", -1, nullptr, -1, -1);
    Attach(ctrl_, chr_);
    walk_ = new (16, TLGetDefaultHeap()) MidWalk();
    walk_->Bind(&ctrl_, 1);
    ctrl_.walkAnim = walk_;
    // The cast is unchecked and holds only while the test support gives the controller a
    // RecordingBody, so it comes after Attach.
    body_ = static_cast<RecordingBody*>(ctrl_.havokChara);
  }
  void TearDown() override {
    // The controller lets go of its parts while the character is alive. It is a fixture member and
    // outlives this method, so its pointer is cleared before the character is deleted.
    ctrl_.Release();
    ctrl_.chrIns = nullptr;
    TLDelete(chr_);
    ChrAnimTest::TearDown();
  }
  void SetTurnIds(TurnAnim& t) {
    // Even places hold turns to negative yaw and odd places turns to positive yaw; the first pair
    // is for the smaller band, the second for the larger.
    const tl_int32 ids[4] = {600, 601, 602, 603};
    t.SetTurnIds(ids, 620);
  }
  static Vec4 Yaw(tl_float32 degrees) { return Vec4{0.0f, degrees * kTurnDeg, 0.0f, 0.0f}; }
  const MediatorSlot& Slot(tl_int32 i) const { return ctrl_.animMediator->GetSlot(i); }

  PlainCtrl ctrl_;
  EnemyIns* chr_ = nullptr;
  MidWalk* walk_ = nullptr;
  RecordingBody* body_ = nullptr;
};

}  // namespace

TEST_F(TurnAnimTest, StandingTurnsPlayTheirBandInFreeMode) {
  // With turning disabled the animator runs in free mode. The cases lie on both sides of the band
  // edges: 60 degrees plays nothing, 100 takes the first pair, 150 and 160 the second.
  ctrl_.SetTurnEnabled(false);
  struct Case {
    tl_float32 degrees;
    tl_int32 anim;
  } cases[] = {{100.0f, 601}, {160.0f, 603}, {-100.0f, 600}, {-150.0f, 602}, {60.0f, -1}};
  for (const Case& c : cases) {
    TurnAnim turn(&ctrl_);
    turn.Setup();
    SetTurnIds(turn);
    // Both slots are emptied first, or the clip of the previous case could pass for this one's.
    for (tl_int32 slot : {4, 21}) ctrl_.animMediator->Request(slot, -1, 0.0f, 0.0f, 0, 0);
    const Vec4 out = turn.Update(kTurnDt, Yaw(c.degrees), Yaw(c.degrees), Yaw(c.degrees), false);
    EXPECT_FLOAT_EQ(out.y, 0.0f) << c.degrees;  // the facing stays at R
    EXPECT_EQ(Slot(21).animId, c.anim) << c.degrees;
    EXPECT_EQ(Slot(4).animId, c.anim) << c.degrees;
    EXPECT_EQ(turn.turnAnimActive, c.anim >= 0 ? 1 : 0);
    if (c.anim < 0) {
      EXPECT_NEAR(turn.lookChain->angle, c.degrees * kTurnDeg, 1e-5f);  // only the look follows
    }
  }
}

TEST_F(TurnAnimTest, RotationVelocityLimitsTheFreeStep) {
  ctrl_.SetTurnEnabled(false);
  TurnAnim turn(&ctrl_);
  turn.Setup();
  turn.rotationVelocity = 180.0f;
  walk_->gait = 0;  // moving
  // 180 degrees per second x 1/30 s allows 6 degrees, so a request of 20 gives 6. The body still
  // stands at 0 for the next call, where -4 is within the limit and is reached in full.
  EXPECT_NEAR(turn.Update(kTurnDt, Yaw(20.0f), Yaw(20.0f), Yaw(20.0f), false).y, 6.0f * kTurnDeg, 1e-5f);
  EXPECT_NEAR(turn.Update(kTurnDt, Yaw(-4.0f), Yaw(-4.0f), Yaw(-4.0f), false).y, -4.0f * kTurnDeg, 1e-5f);
  // The action flags' turn speed goes through both conversions: 180 gives pi / 30 degrees.
  ctrl_.actionCtrl->flags.turnSpeed = 180.0f;
  // The flag's speed takes the place of rotationVelocity, which is still 180.
  EXPECT_NEAR(turn.Update(kTurnDt, Yaw(20.0f), Yaw(20.0f), Yaw(20.0f), false).y, 3.14159265f / 30.0f * kTurnDeg, 1e-7f);
}

TEST_F(TurnAnimTest, LockedModeFacesAtOnceWhileTheRootJointsLag) {
  TurnAnim turn(&ctrl_);  // turnEnabled: locked mode B
  turn.Setup();
  turn.rotationVelocity = 180.0f;
  walk_->gait = 0;
  // The requested turn is relative to the body's yaw. The facing takes all 40 degrees at once; the
  // root joints are set 40 back and recover 6 in the same frame, which leaves -34.
  const Vec4 out = turn.Update(kTurnDt, Yaw(40.0f), Yaw(40.0f), Yaw(0.0f), false);
  EXPECT_NEAR(out.y, 40.0f * kTurnDeg, 1e-6f);
  EXPECT_NEAR(turn.upperRootJoint->targetAngle, -34.0f * kTurnDeg, 1e-5f);
  EXPECT_NEAR(turn.lowerRootJoint->targetAngle, -34.0f * kTurnDeg, 1e-5f);
  // The body now faces 40, so the zero requests below mean no further turn, and the joints just
  // close the gap by 6 degrees per frame.
  body_->angles = out;
  for (tl_float32 expected : {-28.0f, -22.0f, -16.0f}) {
    turn.Update(kTurnDt, Yaw(0.0f), Yaw(0.0f), Yaw(0.0f), false);
    EXPECT_NEAR(turn.upperRootJoint->targetAngle, expected * kTurnDeg, 1e-5f);
  }
  EXPECT_FLOAT_EQ(body_->rotationWeight, 1.0f);
  // Mode A (network-driven) writes weight 0.
  turn.Update(kTurnDt, Yaw(0.0f), Yaw(0.0f), Yaw(0.0f), true);
  EXPECT_FLOAT_EQ(body_->rotationWeight, 0.0f);
}

TEST_F(TurnAnimTest, TurnBackFindsTheSwingOfTheRing) {
  TurnAnim turn(&ctrl_);
  turn.Setup();
  walk_->gait = 0;
  // The first update records 10 + 0 = 10. One recorded facing holds no swing, so the first search
  // fails.
  body_->angles = Yaw(10.0f);
  turn.Update(kTurnDt, Yaw(0.0f), Yaw(0.0f), Yaw(0.0f), false);
  tl_float32 yaw = 0.0f;
  EXPECT_FALSE(turn.FindTurnBack(105.0f, &yaw));
  // The body is still at 10, so this result is 10 + 110 = 120. The swing of 110 passes the 105
  // limit but not 115.
  turn.Update(kTurnDt, Yaw(110.0f), Yaw(110.0f), Yaw(0.0f), false);
  ASSERT_TRUE(turn.FindTurnBack(105.0f, &yaw));
  EXPECT_NEAR(yaw, 10.0f * kTurnDeg, 1e-6f);  // the previous frame's result
  EXPECT_FALSE(turn.FindTurnBack(115.0f, &yaw));
}

TEST_F(TurnAnimTest, BowPitchWithinLimitsAndDeadZones) {
  ArrowTurnAnim arrow(&ctrl_);
  arrow.Setup();
  struct Case {
    // The first limit caps negative pitch and the second positive pitch, with -1 for no cap. The
    // last two are dead zones: -5 and 8 fall inside 10 and give 0, while -12 lies outside and is
    // kept whole, not reduced to -2.
    tl_int8 limits[4];
    tl_float32 pitch, chain;
  } cases[] = {{{30, -1, 0, 0}, -50.0f, -30.0f}, {{-1, -1, 0, 0}, -50.0f, -50.0f}, {{-1, 20, 0, 0}, 40.0f, 20.0f},
               {{-1, -1, 10, 10}, -5.0f, 0.0f},  {{-1, -1, 10, 10}, 8.0f, 0.0f},    {{-1, -1, 10, 10}, -12.0f, -12.0f}};
  for (const Case& c : cases) {
    arrow.SetLimits(c.limits[0], c.limits[1], c.limits[2], c.limits[3]);
    // The pitch is read from the body's x angle; the angles passed to Update are all zero here.
    body_->angles = Vec4{c.pitch * kTurnDeg, 0.3f, 0.0f, 0.0f};
    const Vec4 out = arrow.Update(kTurnDt, Vec4{}, Vec4{}, Vec4{}, false);
    EXPECT_FLOAT_EQ(out.y, 0.3f);  // the facing stays
    EXPECT_NEAR(arrow.pitchChain->angle, c.chain * kTurnDeg, 1e-5f) << c.pitch;
  }
  arrow.ResetArrow();
  EXPECT_FLOAT_EQ(arrow.pitchChain->angle, 0.0f);
}

TEST_F(TurnAnimTest, EnemyTurnsByAngleBand) {
  EnemyTurnAnim turn(&ctrl_);
  const tl_int32 ids[4] = {600, 601, 602, 603};
  for (int i = 0; i < 4; ++i) turn.turnIds[i] = ids[i];
  turn.dashTurnId = 606;
  const tl_float32 maxRate = 90.0f * kTurnDeg;
  // Unlike TurnAnim, the enemy already plays a clip at 60 degrees. The weight is the share of the
  // clip's nominal turn: 60 / 90 = 0.667. The returned yaw stays at 0 while the clip is chosen.
  Vec4 out = turn.Update(kTurnDt, Yaw(60.0f), Yaw(60.0f), maxRate, 0.0f, false);
  EXPECT_EQ(Slot(21).animId, 601);
  EXPECT_NEAR(turn.turnWeight, 0.667f, 1e-3f);
  EXPECT_FLOAT_EQ(out.y, 0.0f);
  // A small request plays nothing and turns at most dt x maxRate.
  EnemyTurnAnim small(&ctrl_);
  ctrl_.animMediator->Request(21, -1, 0.0f, 0.0f, 0, 0);
  out = small.Update(kTurnDt, Yaw(4.0f), Yaw(4.0f), maxRate, 0.0f, false);
  EXPECT_EQ(Slot(21).animId, -1);
  EXPECT_NEAR(out.y, 3.0f * kTurnDeg, 1e-6f);
  // After more than 0.5 s of running a turn above 90 degrees uses 606.
  EnemyTurnAnim dash(&ctrl_);
  for (int i = 0; i < 4; ++i) dash.turnIds[i] = ids[i];
  dash.dashTurnId = 606;
  // The running time is written directly instead of being built up over frames.
  dash.dashTime = 0.6f;
  dash.Update(kTurnDt, Yaw(-120.0f), Yaw(-120.0f), maxRate, 0.0f, false);
  EXPECT_EQ(Slot(21).animId, 606);
  dash.dashTime = 0.4f;
  tl_float32 ratio = 0.0f;
  // At 0.4 s the dash clip is not due, so -120 falls back to the ordinary large turn, with 180 as
  // the base of the ratio.
  EXPECT_EQ(dash.Choose(-120.0f * kTurnDeg, &ratio), 602);
  EXPECT_NEAR(ratio, 120.0f / 180.0f, 1e-5f);
}

TEST_F(TurnAnimTest, BossTurnsSmallMidWalkAndBankingScalesOneFrame) {
  BossTurnAnim boss(&ctrl_);
  for (int i = 0; i < 4; ++i) boss.turnIds[i] = 600 + i;
  tl_float32 ratio = 0.0f;
  walk_->midWalk = true;
  // Small turns use the id two below the normal one. At 10 degrees this happens only in the middle
  // of a walk cycle, at 50 also outside it, and from 80 the normal ids return.
  EXPECT_EQ(boss.Choose(10.0f * kTurnDeg, &ratio), 599);  // 601 - 2
  walk_->midWalk = false;
  EXPECT_EQ(boss.Choose(10.0f * kTurnDeg, &ratio), -1);
  EXPECT_EQ(boss.Choose(50.0f * kTurnDeg, &ratio), 599);
  EXPECT_EQ(boss.Choose(-50.0f * kTurnDeg, &ratio), 598);
  EXPECT_EQ(boss.Choose(80.0f * kTurnDeg, &ratio), 601);
  EXPECT_EQ(boss.Choose(120.0f * kTurnDeg, &ratio), 603);
  // 599 is not in the table: nothing plays and the boss turns by the limited step.
  const Vec4 out = boss.Update(kTurnDt, Yaw(50.0f), Yaw(50.0f), 30.0f * kTurnDeg, 0.0f, false);
  EXPECT_EQ(Slot(21).animId, -1);
  EXPECT_NEAR(out.y, 1.0f * kTurnDeg, 1e-6f);

  // A steep bank multiplies the yaw step by 1.75 for that frame only.
  EnemyTurnAnim turn(&ctrl_);
  turn.bankHint = 3;
  // The cap is 360 / 30 = 12 degrees per frame, so it does not hide the factor: 1 degree becomes
  // 1.75. The update uses the hint up, and the second call is back at 1; hint 1 gives 1.25.
  EXPECT_NEAR(turn.Update(kTurnDt, Yaw(1.0f), Yaw(1.0f), 360.0f * kTurnDeg, 0.0f, false).y, 1.75f * kTurnDeg, 1e-6f);
  EXPECT_NEAR(turn.Update(kTurnDt, Yaw(1.0f), Yaw(1.0f), 360.0f * kTurnDeg, 0.0f, false).y, 1.0f * kTurnDeg, 1e-6f);
  turn.bankHint = 1;
  EXPECT_NEAR(turn.Update(kTurnDt, Yaw(1.0f), Yaw(1.0f), 360.0f * kTurnDeg, 0.0f, false).y, 1.25f * kTurnDeg, 1e-6f);
}

TEST_F(TurnAnimTest, DebugPagesComeAndGoWithTheirAnimators) {
  // The root is made before the animators and deleted after them, because each animator takes its
  // page out of the root when it is destroyed. The inner scope forces that: five pages inside it,
  // none after it.
  DbgMenuStaticLabelNode* root = NewDbgMenuStaticLabelNode(u"root");
  {
    WalkAnim_Twist walk(true);
    walk.SetupTwistJoints(&ctrl_);
    walk.AddDebugPage(root);
    TurnAnim turn(&ctrl_);
    turn.Setup();
    turn.AddDebugPage(root);
    ArrowTurnAnim arrow(&ctrl_);
    arrow.Setup();
    arrow.AddDebugPage(root);
    EnemyTurnAnim enemy(&ctrl_);
    enemy.AddDebugPage(root);
    WalkAnim_Bird bird;
    bird.AddDebugPage(root);
    EXPECT_EQ(root->GetChildCount(), 5u);
  }
  EXPECT_EQ(root->GetChildCount(), 0u);
  DbgMenuDeleteEntry(root);
}

}  // namespace chrtest
