// The walk animators over a real mediator: loading a MoveParam row, the humanoid gait,
// direction, twist, blending and phase, and the enemy and bird kinds.
#include <gtest/gtest.h>

#include <cmath>

#include "Source/Anim/AnimCtrl.h"
#include "Source/Chr/ActionCtrl.h"
#include "Source/Chr/WalkAnim.h"
#include "Source/Chr/tests/ChrAnimTestSupport.h"
#include "Source/Chr/tests/ChrCtrlTestSupport.h"

namespace chrtest {

using namespace NS_ZARN;

namespace {

// Runs the walk animators against a real animation mediator and judges them by what lands in its
// slots and by their public fields. The fixture registers a few animations of known length and
// attaches one enemy to a control. Each test then ties its own animator to that control, feeds it
// one move vector per frame through Update, and calls Step wherever playback has to advance.
// Forward is negative z, and slot 20 is where most tests look for the locomotion animation.
constexpr tl_float32 kWalkDt = 1.0f / 30.0f;

class WalkAnimTest : public ChrAnimTest {
 protected:
  void SetUp() override {
    ChrAnimTest::SetUp();
    // Pairs of animation id and length in seconds. 210 and 300 last twice as long as the walks,
    // which the blend and phase tests depend on; 301 to 303 are not registered, so a row naming
    // them gets the dash fallback.
    Animations({{100, 1.0f}, {200, 1.0f}, {201, 1.0f}, {202, 1.0f}, {203, 1.0f}, {210, 2.0f}, {300, 2.0f},
                {400, 1.0f}, {402, 1.0f}, {404, 1.0f}});
    chr_ = new (16, TLGetDefaultHeap()) EnemyIns(nullptr, nullptr, 0x10000000, u"c2300", -1, nullptr, -1, -1);
    Attach(ctrl_, chr_);
  }
  void TearDown() override {
    // The control lets go first, while its character still exists. ctrl_ is a member and outlives
    // this method, so its pointer is cleared before the character is deleted.
    ctrl_.Release();
    ctrl_.chrIns = nullptr;
    TLDelete(chr_);
    ChrAnimTest::TearDown();
  }
  const MediatorSlot& Slot(tl_int32 i) const { return ctrl_.animMediator->GetSlot(i); }
  // Fills the walk ids and the idle only; dash and partner ids stay as they were. The index is the
  // direction row: 0 forward, 1 backward, 2 toward +x, 3 toward -x.
  static void Humanoid(WalkAnim& w) {
    const tl_int32 walk[4] = {200, 201, 202, 203};
    w.SetWalkIds(walk);
    w.idleId = 100;
  }

  PlainCtrl ctrl_;
  EnemyIns* chr_ = nullptr;
};

Vec4 Move(tl_float32 x, tl_float32 z) { return Vec4{x, 0.0f, z, 0.0f}; }

}  // namespace

TEST_F(WalkAnimTest, MoveParamRowsFillTheTablesWithTheirFallbacks) {
  LoadTable(u"MoveParam", {{10, MoveRow(100, {200, 201, 202, 203}, {300, 301, 302, 303}, 999)}});
  WalkAnim_Twist walk(false);
  walk.SetOwner(&ctrl_);
  walk.LoadMoveParam(10);
  EXPECT_EQ(walk.idleId, 100);
  EXPECT_EQ(Slot(0).animId, 100);
  EXPECT_EQ(Slot(14).animId, 100);
  const tl_int32 dash[4] = {300, 201, 202, 203};  // missing dashes take the walk of their row
  // Column 0 is the walk and column 1 the dash. Row 0 keeps its own dash 300; rows 1 to 3 name 301
  // to 303 and get 201 to 203.
  for (int r = 0; r < 4; ++r) {
    EXPECT_EQ(walk.directionTable[r][0], 200 + r);
    EXPECT_EQ(walk.directionTable[r][1], dash[r]);
    EXPECT_EQ(walk.partnerTable[r][0], -1);
  }
  EXPECT_EQ(walk.superDashId, -1);  // not in the table

  // A row that does not exist: -1 everywhere, and the idle -1.
  walk.LoadMoveParam(11);
  // The same animator is loaded twice, so these checks also show that nothing of row 10 survives.
  EXPECT_EQ(walk.idleId, -1);
  EXPECT_EQ(Slot(0).animId, -1);
  EXPECT_EQ(Slot(14).animId, -1);
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 2; ++c) EXPECT_EQ(walk.directionTable[r][c], -1);
  EXPECT_EQ(walk.extraId, -1);

  // SetEnabled(0) stops the four locomotion slots; the next update only resets.
  for (tl_int32 slot : {2, 19, 3, 20}) ctrl_.PlayAnim(200, slot, 1, 0.0f, 0);
  walk.SetEnabled(false);
  for (tl_int32 slot : {2, 19, 3, 20}) EXPECT_EQ(Slot(slot).animId, -1) << slot;
  // Set by hand so that the -1 below can only come from the reset: a move of 0.5 would otherwise
  // count as a walk.
  walk.gait = 1;
  walk.Update(kWalkDt, Move(0.0f, -0.5f), Vec4{}, false);
  EXPECT_EQ(walk.gait, -1);
  EXPECT_EQ(Slot(20).animId, -1);
}

// Gait is -1 standing, 0 walking and 1 dashing. The answer depends on the previous gait: at length
// 0.97 a walker keeps walking and a dasher keeps dashing. Below the margin, at 0.95, a dash holds
// until its timer passes 0.1 s, so a timer of 0 still dashes and one of 1 walks. Length 0 stops at
// once, whatever the timer.
TEST_F(WalkAnimTest, HumanoidGaitKeepsItsClassInsideTheMargin) {
  WalkAnim_Twist walk(false);
  walk.SetOwner(&ctrl_);
  struct Case {
    tl_int32 previous;
    tl_float32 length;
    tl_float32 holdTimer;
    tl_int32 gait;
  } cases[] = {{-1, 0.97f, 0.0f, 0}, {0, 0.97f, 0.0f, 0}, {0, 0.985f, 0.0f, 1}, {1, 0.97f, 0.0f, 1},
               {1, 0.965f, 0.0f, 1}, {1, 0.95f, 1.0f, 0},  {1, 0.95f, 0.0f, 1},  // held as a dash for 0.1 s
               {1, 0.0f, 0.0f, -1}};
  for (const Case& c : cases) {
    // Previous gait, timer and last move are all overwritten, so no case depends on the one before
    // it.
    walk.gait = c.previous;
    walk.dashHoldTimer = c.holdTimer;
    walk.lastMove = Move(0.0f, -1.0f);
    walk.Update(kWalkDt, Move(0.0f, -c.length), Vec4{}, false);
    EXPECT_EQ(walk.gait, c.gait) << c.previous << " " << c.length;
  }
  // The no-dash flag and the special state 15 keep it a walk.
  walk.gait = 0;
  // Length 1 from gait 0 would be a dash, as 0.985 already is above, so only the flag keeps this a
  // walk.
  walk.Update(kWalkDt, Move(0.0f, -1.0f), Vec4{}, true);
  EXPECT_EQ(walk.gait, 0);
  chrLinks_.specialState = 15;
  walk.Update(kWalkDt, Move(0.0f, -1.0f), Vec4{}, false);
  EXPECT_EQ(walk.gait, 0);
}

TEST_F(WalkAnimTest, HumanoidDirectionsAndTwist) {
  WalkAnim_Twist walk(false);
  walk.SetOwner(&ctrl_);
  Humanoid(walk);
  walk.Reset();
  // Straight to +x: row 2, no twist once it plays.
  walk.Update(kWalkDt, Move(0.5f, 0.0f), Vec4{}, false);
  EXPECT_EQ(Slot(20).animId, 202);
  EXPECT_EQ(walk.direction, 2);
  // The twist is measured once the animation is playing, hence one step between the two updates.
  Step(ctrl_, kWalkDt);
  walk.Update(kWalkDt, Move(0.5f, 0.0f), Vec4{}, false);
  EXPECT_NEAR(walk.rootTwistAngle, 0.0f, 1e-4f);

  // Forward, then 40 degrees toward -x: still forward, twisted by +40 degrees.
  walk.Update(kWalkDt, Move(0.0f, -0.5f), Vec4{}, false);
  EXPECT_EQ(Slot(20).animId, 200);
  Step(ctrl_, kWalkDt);
  const tl_float32 a = 40.0f * 0.017453292f;
  walk.Update(kWalkDt, Move(-0.5f * std::sin(a), -0.5f * std::cos(a)), Vec4{}, false);
  EXPECT_EQ(walk.direction, 0);
  EXPECT_EQ(Slot(20).animId, 200);
  // 40 degrees times 0.017453292 is 0.698 radians: the legs keep animation 200 and the root turns
  // by the whole remaining angle.
  EXPECT_NEAR(walk.rootTwistAngle, 0.698f, 1e-3f);
  // 62 degrees stays forward only after a forward frame.
  const tl_float32 b = 62.0f * 0.017453292f;
  walk.Update(kWalkDt, Move(-0.5f * std::sin(b), -0.5f * std::cos(b)), Vec4{}, false);
  EXPECT_EQ(walk.direction, 0);
  // Only the remembered direction changes; the move vector is the same. At 62 degrees the move
  // lies 28 degrees from -x, so without the forward memory row 3 wins.
  walk.direction = 3;
  walk.Update(kWalkDt, Move(-0.5f * std::sin(b), -0.5f * std::cos(b)), Vec4{}, false);
  EXPECT_EQ(Slot(20).animId, 203);

  // Rotating vectors by the root offset: a quarter turn about y takes -z to -x.
  walk.rootOffset[1] = Vec4{0.0f, std::sin(0.7853982f), 0.0f, std::cos(0.7853982f)};
  Vec4 v{0.0f, 0.0f, -1.0f, 0.0f};
  // The offset is a quaternion in x, y, z, w order. Its sine and cosine take half the angle, so
  // 0.7853982 there is a turn of 1.5707964 radians.
  RotateByRootOffset(walk, &v);
  EXPECT_NEAR(v.x, -1.0f, 1e-5f);
  EXPECT_NEAR(v.z, 0.0f, 1e-5f);
}

TEST_F(WalkAnimTest, FirstMovingFrameAfterStandingPlaysNothingNew) {
  WalkAnim_Twist walk(true);
  walk.SetOwner(&ctrl_);
  Humanoid(walk);
  // This animator is built with true and is not Reset, unlike those in the tests whose first
  // update already plays. It needs a second moving update before slot 20 gets the walk.
  walk.Update(kWalkDt, Move(0.0f, -0.5f), Vec4{}, false);
  EXPECT_EQ(Slot(20).animId, -1);
  EXPECT_EQ(walk.direction, 0);
  walk.Update(kWalkDt, Move(0.0f, -0.5f), Vec4{}, false);
  EXPECT_EQ(Slot(20).animId, 200);
  // Stopping idles at once.
  walk.Update(kWalkDt, Move(0.0f, 0.0f), Vec4{}, false);
  EXPECT_EQ(walk.gait, -1);
  EXPECT_EQ(Slot(20).animId, -1);
  EXPECT_EQ(Slot(0).animId, 100);
}

TEST_F(WalkAnimTest, BlendPartnersShareOneCycle) {
  WalkAnim_Twist walk(false);
  walk.SetOwner(&ctrl_);
  Humanoid(walk);
  const tl_int32 partners[4] = {210, 210, 210, 210};
  walk.SetPartnerWalkIds(partners);
  walk.Reset();
  walk.SetBlendRate(1.0f);  // only the partner
  walk.Update(kWalkDt, Move(0.0f, -0.5f), Vec4{}, false);
  EXPECT_EQ(Slot(20).animId, 210);
  EXPECT_EQ(Slot(20).sub[0].animId, -1);

  walk.Reset();
  walk.SetBlendRate(0.5f);
  walk.Update(kWalkDt, Move(0.0f, -0.5f), Vec4{}, false);
  EXPECT_EQ(Slot(20).animId, 200);
  EXPECT_EQ(Slot(20).sub[0].animId, 210);
  EXPECT_FLOAT_EQ(Slot(20).masterWeight, 0.5f);
  EXPECT_FLOAT_EQ(Slot(20).sub[0].masterWeight, 0.5f);
  // Durations 1 and 2 meet at 1.5 s.
  EXPECT_NEAR(Slot(20).playbackSpeed, 1.0f / 1.5f, 1e-5f);
  // At rate 0.5 the common cycle is 0.5 * 1 + 0.5 * 2 = 1.5 s. The short walk slows to 0.667 and
  // the long partner speeds up to 1.333, so both finish a cycle together.
  EXPECT_NEAR(Slot(20).sub[0].playbackSpeed, 2.0f / 1.5f, 1e-5f);
}

TEST_F(WalkAnimTest, WalkToDashKeepsThePhase) {
  WalkAnim_Twist walk(false);
  walk.SetOwner(&ctrl_);
  Humanoid(walk);
  const tl_int32 dash[4] = {300, 300, 300, 300};
  walk.SetDashIds(dash);
  walk.Reset();
  walk.Update(kWalkDt, Move(0.0f, -0.5f), Vec4{}, false);
  for (int i = 0; i < 9; ++i) {
    Step(ctrl_, kWalkDt);
    walk.Update(kWalkDt, Move(0.0f, -0.5f), Vec4{}, false);
  }
  // Read before the dash starts, since the comparison needs the walk's own time.
  const tl_float32 t = ctrl_.animMediator->GetLocalTime(walk.walkHandle);
  ASSERT_GT(t, 0.1f);
  walk.Update(kWalkDt, Move(0.0f, -1.0f), Vec4{}, false);
  EXPECT_EQ(Slot(20).animId, 300);
  // Phase is kept as a fraction of the cycle, one frame ahead. The dash lasts 2 s against 1 s, so
  // a walk at 0.3 s starts the dash at 2 * (0.3 + 0.0333) = 0.667 s.
  EXPECT_NEAR(Slot(20).startTime, 2.0f * (t + kWalkDt) / 1.0f, 1e-4f);
  EXPECT_NEAR(Slot(3).startTime, Slot(20).startTime, 1e-6f);
}

TEST_F(WalkAnimTest, EnemyGaitThresholdIsStrict) {
  // The arguments are length, threshold, previous gait and the no-dash flag. Entering a dash needs
  // more than the threshold, while staying in one needs only the threshold itself.
  EXPECT_EQ(WalkAnim::GaitOf(0.97f, 0.97f, -1, false), 0);
  EXPECT_EQ(WalkAnim::GaitOf(0.97f, 0.97f, 0, false), 0);
  EXPECT_EQ(WalkAnim::GaitOf(0.97f, 0.97f, 1, false), 1);
  EXPECT_EQ(WalkAnim::GaitOf(0.9701f, 0.97f, 0, false), 1);
  EXPECT_EQ(WalkAnim::GaitOf(0.9701f, 0.97f, 0, true), 0);
  EXPECT_EQ(WalkAnim::GaitOf(0.0f, 0.97f, 1, false), -1);

  WalkAnim_Enemy walk;
  walk.Bind(&ctrl_, 1);
  Humanoid(walk);
  walk.Update(kWalkDt, Move(0.0f, -0.9701f), Vec4{}, false);
  EXPECT_EQ(walk.gait, 1);
  walk.Update(kWalkDt, Move(0.0f, -0.97f), Vec4{}, false);
  EXPECT_EQ(walk.gait, 1);  // keeps dashing down to the threshold itself
  walk.Update(kWalkDt, Move(0.0f, -0.5f), Vec4{}, false);
  EXPECT_EQ(walk.gait, 0);
  EXPECT_EQ(Slot(20).animId, 200);  // the walk column
}

TEST_F(WalkAnimTest, EnemyStopAndGoAlternatesWholeCycles) {
  WalkAnim_Enemy walk;
  walk.Bind(&ctrl_, 1);
  Humanoid(walk);
  walk.stopAndGo = 1;
  std::vector<std::pair<int, tl_int32>> changes;  // frame, slot 20's animation
  // Neither an animation id nor the empty value -1, so frame 0 is recorded whatever the slot
  // holds.
  tl_int32 last = -2;
  for (int frame = 0; frame < 90; ++frame) {
    walk.Update(kWalkDt, Move(0.0f, -0.5f), Vec4{}, false);
    if (Slot(20).animId != last) changes.push_back({frame, last = Slot(20).animId});
    Step(ctrl_, kWalkDt);
  }
  ASSERT_GE(changes.size(), 3u);
  EXPECT_EQ(changes[0].second, 200);
  EXPECT_EQ(changes[1].second, -1);
  EXPECT_EQ(changes[2].second, 200);
  // Each half lasts 90 percent of its one-second cycle.
  EXPECT_NEAR(changes[1].first - changes[0].first, 27, 1);
  // 0.9 s at 30 frames a second is 27 frames. Both ends of this half can shift by a frame, hence
  // the wider tolerance.
  EXPECT_NEAR(changes[2].first - changes[1].first, 27, 2);
}

TEST_F(WalkAnimTest, BirdBanksByItsYawRate) {
  WalkAnim_Bird bird;
  bird.SetOwner(&ctrl_);
  for (int r = 0; r < 5; ++r) bird.extraTable[r][0] = bird.extraTable[r][1] = 400 + r;
  bird.extraId = 100;
  const tl_float32 deg = 0.017453292f;
  // The third argument is the turn made in this frame, not a rate: 40 degrees a second over 1/30 s
  // is 1.33 degrees, given in radians. The animator divides by the frame time again to choose a
  // row of extraTable.
  bird.Update(kWalkDt, Move(0.0f, -0.5f), Vec4{0.0f, 40.0f * deg * kWalkDt, 0.0f, 0.0f}, false);
  EXPECT_EQ(bird.bankHint, 2);
  EXPECT_EQ(bird.bankState, 2);
  EXPECT_EQ(Slot(20).animId, 402);
  bird.Update(kWalkDt, Move(0.0f, -0.5f), Vec4{0.0f, 80.0f * deg * kWalkDt, 0.0f, 0.0f}, false);
  EXPECT_EQ(bird.bankHint, 4);
  EXPECT_EQ(Slot(20).animId, 404);
  // The row falls from 4 to 0 in a single update, without passing through those between.
  bird.Update(kWalkDt, Move(0.0f, -0.5f), Vec4{0.0f, -10.0f * deg * kWalkDt, 0.0f, 0.0f}, false);
  EXPECT_EQ(bird.bankHint, 0);
  EXPECT_EQ(Slot(20).animId, 400);
  // Flying backward plays the backward animation the table has.
  bird.directionTable[1][0] = 201;
  bird.Update(kWalkDt, Move(0.0f, 0.5f), Vec4{}, false);
  EXPECT_EQ(Slot(20).animId, 201);
  // Standing hovers with the extra id.
  bird.Update(kWalkDt, Move(0.0f, 0.0f), Vec4{}, false);
  EXPECT_EQ(bird.bankState, -1);
  EXPECT_EQ(Slot(0).animId, 100);
}

}  // namespace chrtest
