// The controller's frame: the order of its steps (seen by recording fakes of every part
// it drives), the permissions and look target it hands to the movement step, the
// landing notice, the weapon-function hand and its lifecycle with parts missing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Source/Chr/ActionCtrl.h"
#include "Source/Chr/ChrCtrl.h"
#include "Source/Chr/ChrCtrlParts.h"
#include "Source/Chr/ChrManipulator.h"
#include "Source/Chr/ChrMotion.h"
#include "Source/Chr/ChrUpdateLinks.h"
#include "Source/Chr/EnemyIns.h"
#include "Source/Res/Param/Solo/SoloParamMan.h"

namespace chrtest {

using namespace NS_ZARN;

namespace {

using Log = std::vector<std::string>;
constexpr Vec4 kZero4 = {0.0f, 0.0f, 0.0f, 0.0f};

// The fakes share one log and append their call names to it, so comparing the whole log checks the
// order of the calls and the absence of others in one step. The two flags are plain answers and
// leave no entry.
class RecordingManipulator : public ChrManipulator {
 public:
  explicit RecordingManipulator(Log* l) : log(l) {}
  void Update(tl_float32, ChrCtrl*) override { log->push_back("manipulator.Update"); }
  void PostUpdate(ChrCtrl*) override { log->push_back("manipulator.PostUpdate"); }
  void OnLanded() override { log->push_back("manipulator.OnLanded"); }
  bool IsNetworkDriven() const override { return networkDriven; }
  bool IsBattleState() const override { return battle; }
  Log* log;
  bool networkDriven = false;
  bool battle = false;
};

// AddDisplacement stores the last value and does not move the position; only SetPosition does. A
// changed position in a test therefore comes from a direct placement, never from knockback.
class RecordingPhysics : public ChrPhysicsChara {
 public:
  explicit RecordingPhysics(Log* l) : log(l) {}
  Vec4 GetPosition() const override { return position; }
  Vec4 GetPreviousPosition() const override { return position; }
  Vec4 GetAngles() const override { return angles; }
  tl_uint8 GetGroundContact() const override { return ground; }
  // Derived from the contact byte, so setting ground to 0 takes both answers away together.
  bool StandsOnGround() const override { return ground != 0; }
  bool IsFallDisplacementZero() const override { return true; }
  void GetCapsule(tl_float32* r, tl_float32* h) const override { *r = 0.4f, *h = 1.6f; }
  void AddDisplacement(const Vec4& d) override {
    log->push_back("physics.AddDisplacement");
    displacement = d;
  }
  void SetPosition(const Vec4& p) override {
    log->push_back("physics.SetPosition");
    position = p;
  }
  void ResetPlacement() override { log->push_back("physics.ResetPlacement"); }
  void PostStep() override { log->push_back("physics.PostStep"); }
  void AddPhantoms() override { log->push_back("physics.AddPhantoms"); }
  void RemovePhantoms() override { log->push_back("physics.RemovePhantoms"); }
  void RefreshGroundFlag() override { log->push_back("physics.RefreshGroundFlag"); }
  Log* log;
  // The expected coordinates in the correction and platform tests are this start position plus an
  // offset, so changing it breaks their numbers.
  Vec4 position = {1.0f, 2.0f, 3.0f, 1.0f};
  // The yaw of 0.5 is what the target angles must fall back to when the controller ignores the
  // manipulator.
  Vec4 angles = {0.1f, 0.5f, 0.0f, 0.0f};
  Vec4 displacement = kZero4;
  tl_uint8 ground = 1;
};

class RecordingMotion : public ChrCtrlMotion {
 public:
  explicit RecordingMotion(Log* l) : log(l) {}
  // The nonzero x lets a test follow the knockback from here into physics.AddDisplacement.
  Vec4 ComputeKnockback(ChrCtrl&, tl_float32) override {
    log->push_back("motion.ComputeKnockback");
    return Vec4{0.5f, 0.0f, 0.0f, 0.0f};
  }
  void UpdateAnimation(ChrCtrl&, tl_float32) override { log->push_back("motion.UpdateAnimation"); }
  void ApplyMovement(ChrCtrl&, tl_float32) override { log->push_back("motion.ApplyMovement"); }
  void FollowRagdoll(ChrCtrl&) override { log->push_back("motion.FollowRagdoll"); }
  void UpdateModelMatrix(ChrCtrl&, bool) override { log->push_back("motion.UpdateModelMatrix"); }
  void ApplyTimeActEvents(ChrCtrl&) override { log->push_back("motion.ApplyTimeActEvents"); }
  void StepDamageTest(ChrCtrl&, tl_float32) override { log->push_back("motion.StepDamageTest"); }
  tl_float32 GetFallHeight(const ChrCtrl&) override {
    log->push_back("motion.GetFallHeight");
    return fallHeight;
  }
  Log* log;
  tl_float32 fallHeight = 0.0f;
};

// Overrides three of the links and leaves the others to the base class, which is why the ladder
// test can still reach the base answer through the controller's own frame.
class RecordingChrLinks : public ChrCtrlChrLinks {
 public:
  explicit RecordingChrLinks(Log* l) : log(l) {}
  // Returning true means the platform step has already placed the character, and the controller
  // then leaves out the network position correction.
  bool StepMovingPlatform(ChrIns&, const Vec4&, tl_float32) override {
    log->push_back("chr.StepMovingPlatform");
    return placed;
  }
  void OnLanded(ChrIns&, tl_float32 h) override {
    log->push_back("chr.OnLanded");
    landedHeight = h;
  }
  // Not logged, so the exact step lists in the tests do not contain this query.
  bool NoMoveBit(const ChrIns&) override { return noMove; }
  Log* log;
  bool placed = false;
  bool noMove = false;
  tl_float32 landedHeight = 0.0f;
};

// Logs the step and then runs the real one, so the action flags and state machines behave as they
// do in use while their place in the frame stays visible.
class RecordingActionCtrl : public ActionCtrl {
 public:
  RecordingActionCtrl(ChrCtrl* c, Log* l) : ActionCtrl(c), log(l) {}
  tl_int32 Step(tl_float32 dt, ChrManipulator* m) override {
    log->push_back("action.Step");
    return ActionCtrl::Step(dt, m);
  }
  Log* log;
};

// The movement step records what it was given.
class TestCtrl : public ChrCtrl {
 public:
  // Takes the place of the real movement step and only keeps its arguments. The fields hold the
  // values of the latest call, so a test reads them right after Update.
  void UpdateMoveAndTurn(tl_float32, const Vec4& m, const Vec4& l, const Vec4& lt, const Vec4& ta, bool ma, bool tal,
                         bool nd) override {
    // The lifecycle tests build this controller without a log, hence the null check.
    if (log) log->push_back("ctrl.UpdateMoveAndTurn");
    move = m, look = l, lookTarget = lt, targetAngles = ta;
    moveAllowed = ma, turnAllowed = tal, networkDriven = nd;
  }
  tl_float32 UpdateFoot(tl_float32, void*, const Vec4&) override { return 0.0f; }
  tl_float32 GetNetTurnFactor() const override { return turnFactor; }

  Log* log = nullptr;
  Vec4 move = kZero4, look = kZero4, lookTarget = kZero4, targetAngles = kZero4;
  bool moveAllowed = false, turnAllowed = false, networkDriven = false;
  tl_float32 turnFactor = 10.0f;
};

// An enemy whose NPC parameter reference the test chooses.
class ParamEnemy : public EnemyIns {
 public:
  ParamEnemy() : EnemyIns(nullptr, nullptr, 0x10000000, u"c2300", 7, nullptr, -1, -1) {}
  // A null reference stands for a character with no parameter reference at all, which differs from
  // a reference whose row is missing: the first leaves movement free, the second locks it.
  const NpcParamRef* GetNpcParamRef() const override { return withRef ? &ref : nullptr; }
  bool withRef = false;
  NpcParamRef ref;
};

// The log is declared first and so is destroyed last, after the controller and the fakes that hold
// its address. The links and motion are installed globally, so TearDown has to remove them before
// these members go away.
class ChrCtrlFrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetChrCtrlMotion(&motion);
    SetChrCtrlChrLinks(&links);
    ctrl.log = &log;
    ctrl.chrIns = chr;
    // Health must be above zero, because a dead character that is driven locally is refused both
    // moving and turning.
    chr->hp = 100;
    // The manipulator is a fixture member that the controller merely points at, whereas the
    // physics and action control come from the heap and are handed over to it.
    ctrl.manipulator = &manipulator;
    ctrl.havokChara = physics = new (16, TLGetDefaultHeap()) RecordingPhysics(&log);
    // The controller's constructor has already made an action control, so that one is deleted
    // before the recording one takes its place.
    TLDelete(ctrl.actionCtrl);
    ctrl.actionCtrl = new (16, TLGetDefaultHeap()) RecordingActionCtrl(&ctrl, &log);
  }
  void TearDown() override {
    SetChrCtrlMotion(nullptr);
    SetChrCtrlChrLinks(nullptr);
  }

  Log log;
  RecordingMotion motion{&log};
  RecordingChrLinks links{&log};
  RecordingManipulator manipulator{&log};
  ParamEnemy* chr = new (16, TLGetDefaultHeap()) ParamEnemy();
  TestCtrl ctrl;
  RecordingPhysics* physics = nullptr;

 public:
  ~ChrCtrlFrameTest() override {
    // The controller is a member and is destroyed after this body has run, so its pointer is
    // cleared before the character is deleted and cannot dangle.
    ctrl.chrIns = nullptr;  // the character goes first
    TLDelete(chr);
  }
};

}  // namespace

TEST_F(ChrCtrlFrameTest, UpdateAndPostUpdateRunTheirStepsInOrder) {
  // Bit 2 is set beforehand so that the check for 0x03 after the frame proves that Update clears
  // it.
  ctrl.ctrlFlags |= 0x04;
  ctrl.Update(1.0f / 30);
  const Log update = {"manipulator.Update",     "motion.ComputeKnockback", "physics.AddDisplacement",
                      "ctrl.UpdateMoveAndTurn", "motion.UpdateAnimation",  "chr.StepMovingPlatform",
                      "motion.ApplyMovement"};
  EXPECT_EQ(log, update);
  // The knockback arrives as 0.5, not scaled by the 1/30 s step: the motion part returns a
  // finished displacement and not a velocity.
  EXPECT_FLOAT_EQ(physics->displacement.x, 0.5f);
  EXPECT_EQ(ctrl.ctrlFlags, 0x03);  // bit 2 is cleared at the end
  EXPECT_TRUE(ctrl.canMoveLast);
  EXPECT_TRUE(ctrl.turnAllowedLast);

  log.clear();
  // A request of 1 brings in motion.FollowRagdoll, which has to come before the model matrix is
  // updated.
  ctrl.ragdollRequest = 1;
  ctrl.padRequestOverride = 25;
  // Half a metre is over the 0.3 limit, so the landing is reported to the manipulator as well as
  // to the character.
  motion.fallHeight = 0.5f;
  ctrl.PostUpdate(1.0f / 30);
  const Log post = {"physics.PostStep",      "motion.FollowRagdoll", "motion.UpdateModelMatrix",
                    "motion.ApplyTimeActEvents", "motion.GetFallHeight", "chr.OnLanded",
                    "manipulator.OnLanded",  "action.Step",          "manipulator.PostUpdate",
                    "motion.StepDamageTest"};
  EXPECT_EQ(log, post);
  EXPECT_EQ(ctrl.padRequestOverride, -1);

  // Without a ragdoll request the ragdoll does not follow; without ground contact there is
  // no landing.
  log.clear();
  // The fall height is still 0.5 here, so it is the missing ground contact alone that prevents the
  // landing. The height is not even asked for.
  ctrl.ragdollRequest = -1;
  physics->ground = 0;
  ctrl.PostUpdate(1.0f / 30);
  const Log quiet = {"physics.PostStep", "motion.UpdateModelMatrix", "motion.ApplyTimeActEvents", "action.Step",
                     "manipulator.PostUpdate", "motion.StepDamageTest"};
  EXPECT_EQ(log, quiet);
}

// Each case sets up one frame and reads the permissions as the movement step received them. A
// network-driven manipulator overrides the cleared bit 1 and both parameter locks, while the
// battle restriction takes away moving but leaves turning.
TEST_F(ChrCtrlFrameTest, PermissionsAsTheMovementStepSeesThem) {
  const tl_uint8 walkType0[308] = {};
  tl_uint8 walkType1[308] = {};
  // The walk type is the byte at offset 304 of the 308-byte row; the other bytes stay zero, so the
  // two rows differ in nothing else.
  walkType1[304] = 1;
  struct Case {
    const char* name;
    tl_uint8 ctrlFlags;
    bool networkDriven;
    int param;  // 0 none, 1 row missing, 2 walk type 0, 3 walk type 1
    bool moveOnlyInBattle;
    bool manipulatorUpdated, move, turn;
  };
  const Case cases[] = {
      {"plain pad", 0x03, false, 0, false, true, true, true},
      {"bit 1 clear stops a pad manipulator", 0x01, false, 0, false, false, false, false},
      {"bit 1 clear: a network-driven one still acts", 0x01, true, 0, false, true, true, true},
      {"missing row locks", 0x03, false, 1, false, true, false, false},
      {"walk type 0 locks", 0x03, false, 2, false, true, false, false},
      {"walk type set moves", 0x03, false, 3, false, true, true, true},
      {"network-driven over a missing row", 0x03, true, 1, false, true, true, true},
      {"network-driven over walk type 0", 0x03, true, 2, false, true, true, true},
      {"only in battle, not in battle: no moving", 0x03, false, 0, true, true, false, true},
  };
  // The battle answer of the manipulator stays false throughout, so moveOnlyInBattle alone decides
  // the last case.
  for (const Case& c : cases) {
    log.clear();
    ctrl.ctrlFlags = c.ctrlFlags;
    manipulator.networkDriven = c.networkDriven;
    ctrl.moveOnlyInBattle = c.moveOnlyInBattle;
    chr->withRef = c.param != 0;
    // Case 0 also gets the walk type 1 row here, but withRef is false, so GetNpcParamRef returns
    // null and the row is never seen. Case 1 gets an empty row behind a valid reference.
    chr->ref.row = c.param == 1 ? SoloRow() : SoloRow(c.param == 2 ? walkType0 : walkType1, 308);
    ctrl.Update(1.0f / 30);
    // The manipulator update is the first step of the frame, so looking at the first entry is
    // enough; when it is skipped, the log begins with another step or is empty.
    EXPECT_EQ(!log.empty() && log[0] == "manipulator.Update", c.manipulatorUpdated) << c.name;
    EXPECT_EQ(ctrl.moveAllowed, c.move) << c.name;
    EXPECT_EQ(ctrl.turnAllowed, c.turn) << c.name;
    EXPECT_EQ(ctrl.networkDriven, c.networkDriven) << c.name;
  }
}

TEST_F(ChrCtrlFrameTest, NetworkLookTargetAndTheDeadAndFrozen) {
  struct Case {
    tl_float32 yaw, factor, target;
  };
  const tl_float32 pi = 3.14159265f;
  // The product of yaw and turn factor selects the target in steps. 0.2 x 10 = 2.0 gives pi, 0.03
  // x 30 = 0.9 gives pi/4, -2.0 gives -pi, and 0.04 x 10 = 0.4 is small enough to leave the yaw as
  // it is.
  const Case cases[] = {{0.2f, 10.0f, pi}, {0.03f, 30.0f, pi / 4}, {-0.2f, 10.0f, -pi}, {0.04f, 10.0f, 0.04f}};
  manipulator.networkDriven = true;
  for (const Case& c : cases) {
    manipulator.lookAngles = Vec4{0.0f, c.yaw, 0.0f, 0.0f};
    ctrl.turnFactor = c.factor;
    ctrl.Update(1.0f / 30);
    EXPECT_NEAR(ctrl.lookTarget.y, c.target, 1e-6f) << c.yaw << " x " << c.factor;
    // Only the target is enlarged; the look vector itself goes through unchanged.
    EXPECT_FLOAT_EQ(ctrl.look.y, c.yaw);
  }
  // A pad manipulator's look target is its look vector.
  manipulator.networkDriven = false;
  manipulator.lookAngles = Vec4{0.0f, 0.2f, 0.0f, 0.0f};
  ctrl.Update(1.0f / 30);
  EXPECT_FLOAT_EQ(ctrl.lookTarget.y, 0.2f);

  // A dead character driven locally neither moves nor turns and keeps its angles.
  chr->hp = 0;
  // Both inputs are nonzero and differ from the physics angles, so the zero move and the yaw of
  // 0.5 below can only come from the controller discarding them.
  manipulator.moveDir = Vec4{0.0f, 0.0f, -1.0f, 0.0f};
  manipulator.targetAngles = Vec4{0.0f, 2.0f, 0.0f, 0.0f};
  ctrl.Update(1.0f / 30);
  EXPECT_FALSE(ctrl.moveAllowed);
  EXPECT_FALSE(ctrl.turnAllowed);
  EXPECT_FLOAT_EQ(ctrl.move.z, 0.0f);
  EXPECT_FLOAT_EQ(ctrl.targetAngles.y, physics->angles.y);

  // The No Move bit zeroes the inputs but keeps the look target.
  chr->hp = 10;
  // The character is alive again, which leaves the No Move bit as the only reason for the refusal.
  // The look input becomes 0 while its target keeps the 0.2 set earlier.
  links.noMove = true;
  ctrl.Update(1.0f / 30);
  EXPECT_FALSE(ctrl.moveAllowed);
  EXPECT_FLOAT_EQ(ctrl.move.z, 0.0f);
  EXPECT_FLOAT_EQ(ctrl.look.y, 0.0f);
  EXPECT_FLOAT_EQ(ctrl.lookTarget.y, 0.2f);
  EXPECT_FLOAT_EQ(ctrl.targetAngles.y, physics->angles.y);
  links.noMove = false;
  // The manipulator's inputs were not touched in between, so their return shows that the
  // controller blanks only what it passes on and not the manipulator's own values.
  ctrl.Update(1.0f / 30);
  EXPECT_FLOAT_EQ(ctrl.move.z, -1.0f);  // the identity inverse model matrix
  EXPECT_FLOAT_EQ(ctrl.targetAngles.y, 2.0f);
}

TEST_F(ChrCtrlFrameTest, LandingAboveThirtyCentimetresReachesTheManipulator) {
  // One height on each side of the limit: 0.2 reaches the character only, 0.31 reaches the
  // manipulator too.
  for (const tl_float32 h : {0.2f, 0.31f}) {
    log.clear();
    motion.fallHeight = h;
    ctrl.UpdateLandingAndActions(1.0f / 30, &manipulator);
    EXPECT_FLOAT_EQ(links.landedHeight, h);
    const bool told = std::find(log.begin(), log.end(), "manipulator.OnLanded") != log.end();
    EXPECT_EQ(told, h > 0.3f) << h;
    // The action step comes after the landing notices, so actions can react to a landing in the
    // same frame.
    EXPECT_EQ(log.back(), "action.Step");
  }
  // No fall, no landing.
  log.clear();
  motion.fallHeight = 0.0f;
  ctrl.UpdateLandingAndActions(1.0f / 30, &manipulator);
  // The height is queried because the character stands on the ground, but a height of 0 ends the
  // landing part before anyone is told.
  EXPECT_EQ(log, (Log{"motion.GetFallHeight", "action.Step"}));
}

// Bit 0x200 of controlFlags is the hand: set after a press of the right weapon function, clear
// after the left. Outside an action a new press switches it at once; during an action a cancel
// window has to be open.
TEST_F(ChrCtrlFrameTest, WeaponFunctionHandFollowsThePressEdges) {
  ActionFlags& f = ctrl.actionCtrl->flags;
  // Simulates one frame of input. The latch must come first, since it turns the current requests
  // into the previous ones; latching after the new request is set would make every press look
  // held. A kind of -1 means that nothing is pressed.
  auto frame = [&](tl_int32 kind) {
    manipulator.LatchRequests();
    for (bool& r : manipulator.requests) r = false;
    if (kind >= 0) manipulator.requests[kind] = true;
    ctrl.Update(1.0f / 30);
  };
  frame(ReqRightWeaponFunc);
  EXPECT_TRUE(f.controlFlags & 0x200u);
  frame(ReqLeftWeaponFunc);
  EXPECT_FALSE(f.controlFlags & 0x200u);
  // In an action (bit 8) with no window and no script input the hand stays.
  f.controlFlags |= 0x100u;
  // This press is refused, but it still counts as held in the following frame, which is why
  // opening the window alone does not change the hand.
  frame(ReqRightWeaponFunc);
  EXPECT_FALSE(f.controlFlags & 0x200u);
  // The left-function window opens it again; a held key is no new press.
  f.isCancelAtk[ReqLeftWeaponFunc] = true;
  frame(ReqRightWeaponFunc);
  EXPECT_FALSE(f.controlFlags & 0x200u);
  // A frame without requests releases the key, so the next right press is an edge again and is
  // accepted through the window opened for the left function.
  frame(-1);
  frame(ReqRightWeaponFunc);
  EXPECT_TRUE(f.controlFlags & 0x200u);
}

TEST_F(ChrCtrlFrameTest, NetworkCorrectionMovesThePhysicsCharacterUnlessThePlatformDid) {
  manipulator.networkDriven = true;
  manipulator.positionCorrection = Vec4{0.25f, 0.0f, -0.5f, 0.0f};
  ctrl.Update(1.0f / 30);
  // From the start position (1, 2, 3): 1 + 0.25 = 1.25 and 3 - 0.5 = 2.5.
  EXPECT_FLOAT_EQ(physics->position.x, 1.25f);
  EXPECT_FLOAT_EQ(physics->position.z, 2.5f);
  links.placed = true;
  ctrl.Update(1.0f / 30);
  // Adding the correction a second time would have given 1.5.
  EXPECT_FLOAT_EQ(physics->position.x, 1.25f);
}

TEST_F(ChrCtrlFrameTest, DamageTestSwitchWritesTheDebugDamage) {
  ActionFlags& f = ctrl.actionCtrl->flags;
  ctrl.damageTest = ChrCtrl::DamageTest();
  ctrl.damageTest.damageLevel = 3;
  ctrl.damageTest.guardLevel = 2;
  ctrl.damageTest.damageDir = 1;
  ctrl.damageTest.headShot = true;
  // The button is set once and stays on, so the enabled switch is the only difference between the
  // first two frames.
  manipulator.actionButton = true;
  ctrl.PostUpdate(1.0f / 30);
  EXPECT_EQ(f.damageLevel, 0);  // the switch is off
  ctrl.damageTest.enabled = true;
  ctrl.PostUpdate(1.0f / 30);
  EXPECT_EQ(f.damageLevel, 3);
  EXPECT_EQ(f.guardLevel, 2);
  EXPECT_EQ(f.damageDir, 1);
  // The headShot setting shows up as bit 5 of actionBits.
  EXPECT_TRUE(f.actionBits & (1u << 5));
  // The next frame remembers the levels of at least 1.
  ctrl.PostUpdate(1.0f / 30);
  // The levels written by one PostUpdate are picked up as the last levels by the following one,
  // hence the extra frame.
  EXPECT_EQ(ctrl.lastDamageLevel, 3);
  EXPECT_EQ(ctrl.lastGuardLevel, 2);
}

namespace {

// The motion links' ladder state byte, as a ladder-climbing character reports it.
class LadderMotionLinks : public ChrMotionLinks {
 public:
  tl_uint8 GetLadderStateByte(const ChrIns&) override { return state; }
  tl_uint8 state = 0;
};

// A moving body under every character: records where and over what time the ride asks
// for its displacement.
class RecordingRide : public ChrRideLinks {
 public:
  // The fake offers itself as the body, which gives the caller a pointer that is not null and can
  // be passed back to ComputeDisplacement.
  bool GetBodyUnder(ChrIns&, ChrRideBody& out) override {
    out.body = this;
    out.index = 0;
    return true;
  }
  bool ComputeDisplacement(void*, tl_int32, const tl_float32 position[4], tl_float32 dt, tl_float32 out[4]) override {
    // The displacement is zeroed so that the ride reports success without moving the character.
    for (int i = 0; i < 4; ++i) asked[i] = position[i], out[i] = 0.0f;
    askedDt = dt;
    ++calls;
    return true;
  }
  tl_float32 asked[4] = {};
  tl_float32 askedDt = 0.0f;
  int calls = 0;
};

}  // namespace

TEST_F(ChrCtrlFrameTest, TheBaseAnswersFromTheCharacterAndItsMotion) {
  ChrCtrlChrLinks base;
  LadderMotionLinks motionLinks;
  SetChrMotionLinks(&motionLinks);
  // A ladder state byte other than 0 stops both movement and turning.
  const struct {
    tl_uint8 state;
    bool set;
  } ladders[] = {{0, false}, {1, true}, {5, true}, {8, true}};
  for (const auto& l : ladders) {
    motionLinks.state = l.state;
    EXPECT_EQ(base.LadderStateByteSet(*chr), l.set) << int(l.state);
    ctrl.Update(1.0f / 30);
    EXPECT_EQ(ctrl.moveAllowed, !l.set) << int(l.state);
    EXPECT_EQ(ctrl.turnAllowed, !l.set) << int(l.state);
  }
  // The motion links are a local object, so the global pointer has to be reset before the test
  // returns.
  SetChrMotionLinks(nullptr);
  // The stamina-recovery delay is the time the super dash stays disabled.
  EXPECT_EQ(base.GetStaminaRecoveryDelay(*chr), 0.0f);
  chr->dashDisableTimer = 2.5f;
  EXPECT_EQ(base.GetStaminaRecoveryDelay(*chr), 2.5f);
}

TEST_F(ChrCtrlFrameTest, ThePlatformStepRidesAtThePositionPlusTheCorrection) {
  ChrCtrlChrLinks base;
  RecordingRide ride;
  SetChrRideLinks(&ride);
  // The platform step finds the character's position through its controller, so the two have to be
  // connected in this direction as well.
  chr->SetCtrl(&ctrl);
  EXPECT_FALSE(base.StepMovingPlatform(*chr, Vec4{0.5f, 0.0f, -1.0f, 0.0f}, 0.1f));
  EXPECT_EQ(ride.calls, 2);  // the displacement of the candidate, then of the ridden body
  // Position plus correction per axis: 1 + 0.5 = 1.5, 2 + 0 = 2, 3 - 1 = 2.
  EXPECT_EQ(ride.asked[0], 1.5f);
  EXPECT_EQ(ride.asked[1], 2.0f);
  EXPECT_EQ(ride.asked[2], 2.0f);
  EXPECT_EQ(ride.askedDt, 0.1f);
  EXPECT_TRUE(chr->debugFlags3 & 0x04);  // standing on a moving object
  // A character deletes the controller it holds, and this one is a fixture member, so it must be
  // detached before the fixture deletes the character.
  chr->SetCtrl(nullptr);
  SetChrRideLinks(nullptr);
}

TEST(ChrCtrlLifecycle, MissingPartsAreSkipped) {
  Log log;
  TestCtrl ctrl;
  ASSERT_NE(ctrl.actionCtrl, nullptr);
  EXPECT_EQ(ctrl.actionCtrl->chrCtrl, &ctrl);
  // No character, no manipulator, no physics: every step skips.
  ctrl.Update(1.0f / 30);
  ctrl.PostUpdate(1.0f / 30);
  ctrl.Setup();
  EXPECT_EQ(ctrl.animCtrl, nullptr);
  // Without an animation mediator, the play calls return the invalid handle instead of failing.
  EXPECT_EQ(ctrl.PlayAnim(10, 0, 0, 0.0f, 0), kInvalidMediatorHandle);
  EXPECT_EQ(ctrl.PlayAnimNoBlend(10, 0, 0), kInvalidMediatorHandle);
  EXPECT_EQ(ctrl.PlayAnimHeld(10, 0, -1, 0, 0), kInvalidMediatorHandle);
  EXPECT_EQ(ctrl.SetSubAnim(10, 0, 0, 1.0f, false, 0), kInvalidMediatorHandle);
  ctrl.Release();
  // With the parts gone the queries give neutral answers: no input, ragdoll off, standing on the
  // ground, and -1 or 0 for values that would be looked up.
  EXPECT_FALSE(ctrl.HasMoveInput());
  EXPECT_TRUE(ctrl.IsRagdollOff());
  EXPECT_TRUE(ctrl.StandsOnGround());
  EXPECT_EQ(ctrl.GetWalkGait(), -1);
  EXPECT_EQ(ctrl.GetRagdollBoneFlag(0), 0);
  EXPECT_EQ(ctrl.GetMoveParamField(0), -1);

  // The forced return to neutral re-enables both machines.
  ctrl.actionCtrl->SetActiveEnabled(false);
  ctrl.actionCtrl->SetPassiveEnabled(false);
  ctrl.ResetActions();
  EXPECT_TRUE(ctrl.actionCtrl->machines[0].isEnabled);
  EXPECT_TRUE(ctrl.actionCtrl->machines[1].isEnabled);

  // A warp below the model's height also tells the controller it went down.
  ctrl.modelMatrix.m[1][3] = 5.0f;
  // Height 5 in the model matrix against 2 in the target makes this a downward warp. The request
  // stores the target and marks it pending.
  ctrl.RequestWarp(Vec4{1.0f, 2.0f, 3.0f, 1.0f}, kZero4);
  EXPECT_TRUE(ctrl.warpPending);
  EXPECT_FLOAT_EQ(ctrl.warpPosition.z, 3.0f);

  ctrl.SetManipulator(u"c0000", nullptr, 3, 2);
  // Both counts are kept although the manipulator passed in is null.
  EXPECT_EQ(ctrl.animSlotCount, 3);
  EXPECT_EQ(ctrl.animPackageCount, 2);
}

TEST(ChrCtrlLifecycle, FaceDirectionTurnsByTheNegatedPitch) {
  Log log;
  TestCtrl ctrl;
  RecordingPhysics* physics = new (16, TLGetDefaultHeap()) RecordingPhysics(&log);
  // Only the pitch is set, so the expected vector stays in the y-z plane: about (0, -0.479,
  // -0.878).
  physics->angles = Vec4{0.5f, 0.0f, 0.0f, 0.0f};
  ctrl.havokChara = physics;
  const Vec4 face = ctrl.GetFaceDirection();
  // Forward is -z; a pitch of 0.5 turns it about x by -0.5.
  EXPECT_NEAR(face.x, 0.0f, 1e-6f);
  EXPECT_NEAR(face.y, -std::sin(0.5f), 1e-6f);
  EXPECT_NEAR(face.z, -std::cos(0.5f), 1e-6f);
  EXPECT_EQ(face.w, 0.0f);
}

TEST(ChrCtrlLifecycle, TheCharacterOwnsItsControllerAndReadsItsPosition) {
  Log log;
  EnemyIns* chr = new (16, TLGetDefaultHeap()) EnemyIns(nullptr, nullptr, 0x10000000, u"c2300", 7, nullptr, -1, -1);
  TestCtrl* ctrl = new (16, TLGetDefaultHeap()) TestCtrl();
  // The controller and its physics are allocated from the heap because the character's deletion
  // frees them; objects on the stack would not survive that.
  ctrl->havokChara = new (16, TLGetDefaultHeap()) RecordingPhysics(&log);
  ctrl->chrIns = chr;
  chr->SetCtrl(ctrl);
  tl_float32 p[4] = {};
  chr->GetPosition(p);
  // These are the physics fake's start coordinates, so the character reads its position through
  // the controller and does not use one of its own.
  EXPECT_EQ(p[0], 1.0f);
  EXPECT_EQ(p[2], 3.0f);
  // The character's destruction takes its controller and the controller's parts along
  // (the leak check sees to it).
  TLDelete(chr);
}

}  // namespace chrtest
