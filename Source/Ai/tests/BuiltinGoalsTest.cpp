// The built-in movement, step, guard and attack goals driven on a think whose enemy stands
// at a set place: their interrupts, lives, timers, sub-goals, requested actions and the
// per-think state of the move goal.
#include <cmath>
#include <memory>
#include <vector>

#include "Source/Ai/AiThinkTargeting.h"
#include "Source/AiTarget/tests/FakeTargetAccessor.h"
#include "Source/Ai/GoalNode.h"
#include "Source/Ai/tests/AiTestSupport.h"
#include "Source/Navi/RouteManager.h"
#include "Source/Navi/RoutePoints.h"

namespace aitest {

namespace {

constexpr tl_float32 kGoalPi = 3.14159265f;

class GoalTestOwner : public AiThinkOwner {
 public:
  bool HasCharacter() const override { return true; }
  AiVec4 GetPosition() const override { return position; }
  AiVec4 GetAngles() const override { return angles; }
  bool HasActionRequest() const override { return holdsRequest; }
  tl_uint32 GetCancelFlags() const override { return cancelFlags; }
  AiVec4 position{0.0f, 0.0f, 0.0f, 1.0f};
  AiVec4 angles{0.0f, kGoalPi, 0.0f, 0.0f};  // facing +z
  bool holdsRequest = false;
  tl_uint32 cancelFlags = 0;
};

class GoalTestTargeting : public AiThinkTargeting {
 public:
  explicit GoalTestTargeting(AiThink* think) : AiThinkTargeting(think) {}
  bool HasTopTarget() const override { return top; }
  void GetTopTargetPosition(tl_float32 out[4]) const override {
    out[0] = out[1] = out[2] = 0.0f;
    out[3] = 1.0f;
  }
  bool AddLastTarget(tl_int32 handle) override { return lastTargets.push_back(handle), true; }
  bool top = true;
  std::vector<tl_int32> lastTargets;
};

AiThinkTargeting* MakeGoalTestTargeting(AiThink& think) { return new GoalTestTargeting(&think); }

// A route over the first `count` of four layout points, point k at (2 k + 4, 0, 0) (the
// layout's lists end with an entry of their own).
struct FourPoints : RoutePointSource {
  bool HasLayout() const override { return true; }
  tl_int32 GetRouteIndex() const override { return 0; }
  tl_int32 GetRouteListCount() const override { return 2; }
  bool HasRoutePoints() const override { return true; }
  tl_int16 GetRoutePointWord(tl_int32 i) const override { return static_cast<tl_int16>(i < count ? i : -1); }
  tl_int32 GetPointListCount() const override { return 5; }
  bool GetMapPoint(tl_int32 k, Vec4* p, Vec4* r) const override {
    *p = {2.0f * static_cast<float>(k) + 4.0f, 0.0f, 0.0f, 1.0f};
    *r = {0.0f, 0.0f, 0.0f, 1.0f};
    return true;
  }
  Vec4 GetPosition() const override { return {0.0f, 0.0f, 0.0f, 1.0f}; }
  void SetHome(const Vec4&, const Vec4&) override {}
  tl_int32 count = 4;
};

// Target kind 0 is the enemy at `target`, -1 the character itself, 103 the current move
// point; the character's ladder state and the move point whose region holds it are set.
class GoalTestThink : public AiThink {
 public:
  GoalTestThink() : AiThink(nullptr, -1) {}
  bool GetTargetPosition(tl_int32 kind, tl_int32, tl_float32, AiVec4* out) const override {
    if (kind == 0 && hasTarget) return *out = target, true;
    if (kind == -1 && GetThinkOwner()) return *out = GetThinkOwner()->GetPosition(), true;
    if (kind == 103 && movePointNumber >= 0) return *out = AiVec4{2.0f * static_cast<tl_float32>(movePointNumber) + 4.0f, 0.0f, 0.0f, 1.0f}, true;
    return false;
  }
  const ITargetCharaAccessor* GetTargetByKind(tl_int32 kind) const override {
    return kind == 0 && hasTarget ? &enemy : nullptr;
  }
  tl_int32 GetLadderActState(tl_int32 kind) const override { return kind == -1 ? ladder : -1; }
  bool IsPointInMovePointRegion(tl_int32 number) const override { return number == insidePoint; }
  RoutePointSource* GetRoutePointSource() override { return &points; }
  AiVec4 target{0.0f, 0.0f, 10.0f, 1.0f};
  aifake::FakeTarget enemy;
  bool hasTarget = true;
  tl_int32 ladder = -1;
  tl_int32 insidePoint = -1;
  FourPoints points;
};

// A think with the test targeting (its enemy known) and its owner attached.
struct Rig {
  Rig() {
    SetAiThinkTargetingMaker(&MakeGoalTestTargeting);
    think = std::make_unique<GoalTestThink>();
    SetAiThinkTargetingMaker(nullptr);
    think->AttachOwner(&owner);
  }
  GoalTestTargeting& Targeting() { return *static_cast<GoalTestTargeting*>(think->GetTargeting()); }
  void Interrupt(tl_int32 kind) { think->interrupt[kind / 32] |= 1u << (kind % 32); }
  // A goal node of the id with its parameters (all kMaxParams of them through a sub-goal of
  // a holder node) and the goal's built-in implementation.
  GoalNode* Node(tl_int32 id, tl_float32 life, std::vector<tl_float32> params) {
    if (!holder) holder = GoalNode::Create(think.get(), 9999);
    tl_float32 all[GoalNode::kMaxParams] = {};
    for (std::size_t i = 0; i < params.size() && i < GoalNode::kMaxParams; ++i) all[i] = params[i];
    if (!holder || !holder->AddSubGoal(id, life, all)) return nullptr;
    impls.emplace_back(CreateGoalImpl(id, ""));
    return holder->GetSubGoals().back();
  }
  GoalImpl& Impl() { return *impls.back(); }
  tl_int32 Update(GoalImpl& impl, GoalNode* n) { return impl.Update(&think->GetScript(), &n->GetLua(), 0.1f); }
  bool Activate(GoalImpl& impl, GoalNode* n) { return impl.Activate(&think->GetScript(), &n->GetLua()); }

  GoalTestOwner owner;
  std::unique_ptr<GoalTestThink> think;
  GoalNode* holder = nullptr;
  std::vector<std::unique_ptr<GoalImpl>> impls;
};

TEST(BuiltinGoalsTest, BackToHomeInterruptedByKindTwoOrThreeFailsOnItsNextUpdate) {
  for (const tl_int32 kind : {2, 3}) {
    for (const tl_float32 force : {0.0f, 1.0f}) {
      Rig rig;
      GoalNode* n = rig.Node(4, 10.0f, {0.0f, force});
      ASSERT_NE(n, nullptr);
      GoalImpl& home = rig.Impl();
      ASSERT_TRUE(rig.Activate(home, n));
      EXPECT_EQ(rig.Update(home, n), kGoalContinue);
      EXPECT_FALSE(home.Interrupt(&rig.think->GetScript(), &n->GetLua()));  // no interrupt yet
      rig.Interrupt(kind);
      EXPECT_TRUE(home.Interrupt(&rig.think->GetScript(), &n->GetLua())) << kind;
      EXPECT_FLOAT_EQ(n->timers[1], 99999.0f);
      EXPECT_EQ(rig.think->forceBattleGoal, force > 0.0f) << kind << " " << force;
      EXPECT_EQ(rig.Update(home, n), kGoalFailed) << kind;
    }
  }
}

TEST(BuiltinGoalsTest, WaitWithoutLifeSucceedsAtOnceAndStillTurns) {
  Rig rig;
  rig.think->turnTargetKind = -2;
  GoalNode* n = rig.Node(2000, 0.0f, {0.0f});
  ASSERT_NE(n, nullptr);
  EXPECT_EQ(rig.Update(rig.Impl(), n), kGoalSuccess);
  EXPECT_EQ(rig.think->turnTargetKind, 0);
  // With life left it keeps waiting.
  GoalNode* longer = rig.Node(2000, 2.0f, {-1.0f});
  EXPECT_EQ(rig.Update(rig.Impl(), longer), kGoalContinue);
  EXPECT_EQ(rig.think->turnTargetKind, -1);
}

TEST(BuiltinGoalsTest, StayOnALadderAddsOneMoveOfOneAndAHalfSeconds) {
  Rig rig;
  rig.think->ladder = 3;
  GoalNode* n = rig.Node(2, 5.0f, {1.0f, 0.0f});
  ASSERT_NE(n, nullptr);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(rig.Update(rig.Impl(), n), kGoalContinue);
  ASSERT_EQ(n->GetSubGoalCount(), 1);
  EXPECT_EQ(n->FrontSubGoal()->GetGoalId(), 2019);
  EXPECT_FLOAT_EQ(n->FrontSubGoal()->life, 1.5f);
  // Off the ladder, the enemy nearer than parameter 0 ends it; farther keeps it.
  rig.think->ladder = -1;
  EXPECT_EQ(rig.Update(rig.Impl(), n), kGoalContinue);
  rig.think->target = AiVec4{0.0f, 0.0f, 0.5f, 1.0f};
  EXPECT_EQ(rig.Update(rig.Impl(), n), kGoalSuccess);
}

TEST(BuiltinGoalsTest, MoveToAMovePointSucceedsInsideItsRegionAndTheEndStepsThePatrol) {
  Rig rig;
  rig.think->SetDefaultRoutePoint();
  ASSERT_EQ(rig.think->movePointNumber, 0);
  GoalNode* n = rig.Node(2019, -1.0f, {103.0f, 0.0f, 0.5f, -1.0f, 1.0f});
  ASSERT_NE(n, nullptr);
  GoalImpl& move = rig.Impl();
  ASSERT_TRUE(rig.Activate(move, n));
  rig.think->insidePoint = 1;  // another point's region
  EXPECT_EQ(rig.Update(move, n), kGoalContinue);
  rig.think->insidePoint = 0;
  EXPECT_EQ(rig.Update(move, n), kGoalSuccess);
  n->lastResult = kGoalSuccess;  // as the goal tree records it
  move.Terminate(&rig.think->GetScript(), &n->GetLua());
  EXPECT_EQ(rig.think->prevMovePointNumber, 0);
  EXPECT_EQ(rig.think->movePointNumber, 1);
  // A failed move does not step.
  n->lastResult = kGoalFailed;
  move.Terminate(&rig.think->GetScript(), &n->GetLua());
  EXPECT_EQ(rig.think->movePointNumber, 1);
}

TEST(BuiltinGoalsTest, MovesTowardTheRequestedObjectActionFailWhileTheReservationRecordHasNoRequest) {
  for (tl_int32 kind : {116, 117}) {
    Rig rig;
    GoalNode* n = rig.Node(2019, -1.0f, {static_cast<tl_float32>(kind), 0.0f, 0.5f, -1.0f, 1.0f});
    ASSERT_NE(n, nullptr);
    GoalImpl& move = rig.Impl();
    ASSERT_TRUE(rig.Activate(move, n));
    EXPECT_EQ(rig.Update(move, n), kGoalFailed) << kind;
    rig.think->objActReserve.requested = 1;
    EXPECT_NE(rig.Update(move, n), kGoalFailed) << kind;
  }
}

TEST(BuiltinGoalsTest, AOnePointRouteStepsToItsPointAndThenToNone) {
  Rig rig;
  rig.think->points.count = 1;
  rig.think->SetDefaultRoutePoint();
  EXPECT_EQ(rig.think->prevMovePointNumber, -1);
  EXPECT_EQ(rig.think->movePointNumber, 0);
  rig.think->StepNextMovePoint();
  EXPECT_EQ(rig.think->prevMovePointNumber, 0);
  EXPECT_EQ(rig.think->movePointNumber, -1);
  // Four points loop on.
  rig.think->points.count = 4;
  rig.think->SetDefaultRoutePoint();
  std::vector<tl_int32> walked;
  for (int i = 0; i < 5; ++i) walked.push_back(rig.think->StepNextMovePoint());
  EXPECT_EQ(walked, (std::vector<tl_int32>{1, 2, 3, 0, 1}));
}

TEST(BuiltinGoalsTest, ADoorFailureFailsOnlyTheGoalOfItsOwnThink) {
  Rig first, second;
  GoalNode* a = first.Node(2019, 10.0f, {0.0f, 0.0f, 0.5f, -1.0f, 1.0f});
  GoalNode* b = second.Node(2019, 10.0f, {0.0f, 0.0f, 0.5f, -1.0f, 1.0f});
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  ASSERT_TRUE(first.Activate(first.Impl(), a));
  ASSERT_TRUE(second.Activate(second.Impl(), b));
  EXPECT_EQ(first.think->moveToSomewhereKind, 0);
  // The first character's door node could not be passed.
  first.think->moveDoorFailed = true;
  EXPECT_NE(second.Update(second.Impl(), b), kGoalFailed);
  EXPECT_EQ(first.Update(first.Impl(), a), kGoalFailed);
  EXPECT_FALSE(first.think->moveDoorFailed);  // taken by the failure
  EXPECT_NE(second.Update(second.Impl(), b), kGoalFailed);
}

TEST(BuiltinGoalsTest, CommonAttackPicksTheAttackAboveOrBelowByTheTargetsHeight) {
  struct Case {
    tl_float32 above, below, degrees;  // the target this many degrees above (negative: below)
    tl_int32 attack;
  };
  const Case cases[] = {{30.0f, 0.0f, 45.0f, 4000}, {0.0f, 30.0f, -45.0f, 4100}, {30.0f, 0.0f, 20.0f, 3000},
                        {0.0f, 30.0f, 45.0f, 3000}, {30.0f, 30.0f, 0.0f, 3000}, {30.0f, 0.0f, 90.0f, 4000}};
  for (const Case& c : cases) {
    Rig rig;
    const tl_float32 r = c.degrees * kGoalPi / 180.0f;
    // 90 degrees: the target where the character stands, whose measure is 180 (above).
    rig.think->target = c.degrees == 90.0f ? AiVec4{0.0f, 0.0f, 0.0f, 1.0f}
                                           : AiVec4{0.0f, 5.0f * std::sin(r), 5.0f * std::cos(r), 1.0f};
    // Attack 3000 on the enemy, 10 m, 90 degrees, no turn time; p10 above, p11 below.
    GoalNode* n = rig.Node(2200, 5.0f, {3000.0f, 0.0f, 10.0f, 90.0f, 0.0f, 90.0f, 0.0f, 0.0f, 0.0f, 0.0f, c.above, c.below});
    ASSERT_NE(n, nullptr);
    rig.think->enemy.handle = 77;
    ASSERT_TRUE(rig.Activate(rig.Impl(), n));
    EXPECT_EQ(rig.think->attackRequest, c.attack) << c.degrees;
    // The attack target is remembered as the last target.
    EXPECT_EQ(std::vector<tl_int32>{77}, rig.Targeting().lastTargets) << c.degrees;
  }
}

TEST(BuiltinGoalsTest, CommonAttackRangeFromTheThinkRowTreatsEveryTargetAsNear) {
  std::vector<tl_uint8> row(0x100, 0);
  for (const tl_float32 range : {-5.0f, 2.0f}) {
    Rig rig;
    rig.think->npcThinkParam.row = SoloRow(row.data(), static_cast<tl_uint32>(row.size()));
    rig.think->target = AiVec4{0.0f, 0.0f, 1000.0f, 1.0f};
    GoalNode* n = rig.Node(2200, 5.0f, {3000.0f, 0.0f, range, 90.0f, 0.0f, 90.0f});
    ASSERT_NE(n, nullptr);
    // The requested attack has finished: the goal judges range and angle.
    rig.think->alreadyRequestAction = true;
    rig.think->finishActionRequest = true;
    EXPECT_EQ(rig.Update(rig.Impl(), n), range < 0.0f ? kGoalSuccess : kGoalFailed) << range;
  }
}

class CommonAttackComboTest : public AiFixture {};

TEST_F(CommonAttackComboTest, InTheComboWindowBeforeAComboCancelGoalItReportsOneAndGrantsTheCancel) {
  ASSERT_TRUE(Run(-1, "REGISTER_GOAL(2200, 'CommonAttack') REGISTER_GOAL(4000, 'Next') REGISTER_GOAL(4001, 'Plain')"
                      " ENABLE_COMBO_ATK_CANCEL(4000)"));
  struct Case {
    tl_int32 next;
    tl_float32 distance;
    tl_int32 result;
    bool permission;
  };
  // The next goal allows the combo cancel: in range and angle the goal reports 1; out of
  // range it runs on (a combo judged -1 is not reported). A next goal without the cancel
  // leaves it running without the permission.
  const Case cases[] = {{4000, 2.0f, kGoalSuccess, true}, {4000, 8.0f, kGoalContinue, true}, {4001, 2.0f, kGoalContinue, false}};
  for (const Case& c : cases) {
    Rig rig;
    rig.think->target = AiVec4{0.0f, 0.0f, c.distance, 1.0f};
    rig.holder = GoalNode::Create(rig.think.get(), 9999);
    ASSERT_NE(rig.holder, nullptr);
    tl_float32 attack[GoalNode::kMaxParams] = {3000.0f, 0.0f, 3.0f, 45.0f, 0.0f, 90.0f, 1.0f};
    ASSERT_TRUE(rig.holder->AddSubGoal(2200, 5.0f, attack));
    ASSERT_TRUE(rig.holder->AddSubGoal(c.next, 5.0f, nullptr));
    GoalNode* n = rig.holder->FrontSubGoal();
    ASSERT_NE(n->GetImpl(), nullptr);
    // The attack runs and its combo window is open.
    rig.think->alreadyRequestAction = true;
    rig.think->actionStarted = true;
    rig.owner.cancelFlags = 1;
    EXPECT_EQ(n->GetImpl()->Update(&rig.think->GetScript(), &n->GetLua(), 0.1f), c.result) << c.next << " " << c.distance;
    EXPECT_EQ(rig.think->comboCancelPermission, c.permission) << c.next;
    rig.holder->ClearSubGoals();
  }
}

TEST(BuiltinGoalsTest, SpinStepTurnTimeAndARefusedStepOffTheMesh) {
  Rig rig;
  rig.think->target = AiVec4{0.0f, 0.0f, -5.0f, 1.0f};  // behind: no step at the start
  GoalNode* n = rig.Node(2020, 5.0f, {500.0f, 0.0f, -3.0f, 0.0f, 0.0f});
  ASSERT_NE(n, nullptr);
  ASSERT_TRUE(rig.Activate(rig.Impl(), n));
  EXPECT_FLOAT_EQ(n->timers[0], 1.5f);
  EXPECT_EQ(rig.think->attackRequest, -1);
  // In front: the step is requested, unless a step distance asks for mesh where there is none.
  for (const tl_float32 distance : {0.0f, 2.0f}) {
    Rig front;
    front.think->target = AiVec4{0.0f, 0.0f, 5.0f, 1.0f};
    GoalNode* s = front.Node(2020, 5.0f, {500.0f, 0.0f, 1.0f, 0.0f, distance});
    ASSERT_NE(s, nullptr);
    ASSERT_TRUE(front.Activate(front.Impl(), s));
    EXPECT_EQ(front.think->attackRequest, distance > 0.0f ? -1 : 500) << distance;
    EXPECT_EQ(front.Update(front.Impl(), s), distance > 0.0f ? kGoalFailed : kGoalContinue) << distance;
  }
}

TEST(BuiltinGoalsTest, GuardWithoutAResultEndsOnlyWithItsLife) {
  for (const tl_float32 result : {0.0f, 1.0f}) {
    Rig rig;
    GoalNode* n = rig.Node(2101, 2.0f, {700.0f, 0.0f, result, 1.0f});
    ASSERT_NE(n, nullptr);
    ASSERT_TRUE(rig.Activate(rig.Impl(), n));
    EXPECT_EQ(rig.think->attackRequest, 700);
    // The guard action finished.
    rig.think->alreadyRequestAction = true;
    rig.think->finishActionRequest = true;
    EXPECT_EQ(rig.Update(rig.Impl(), n), result != 0.0f ? kGoalSuccess : kGoalContinue) << result;
    if (result != 0.0f) continue;
    EXPECT_EQ(rig.Update(rig.Impl(), n), kGoalContinue);
    n->life = 0.0f;
    EXPECT_EQ(rig.Update(rig.Impl(), n), kGoalSuccess);  // parameter 3 positive
  }
}

TEST(BuiltinGoalsTest, ParryNotesInterruptKindTwoInItsNumberOne) {
  Rig rig;
  GoalNode* n = rig.Node(2113, 5.0f, {3000.0f, 0.0f, 3.0f});
  ASSERT_NE(n, nullptr);
  GoalImpl& parry = rig.Impl();
  ASSERT_TRUE(rig.Activate(parry, n));
  ASSERT_EQ(n->GetSubGoalCount(), 1);
  EXPECT_EQ(n->FrontSubGoal()->GetGoalId(), 2200);
  EXPECT_FALSE(parry.Interrupt(&rig.think->GetScript(), &n->GetLua()));
  EXPECT_FLOAT_EQ(n->numbers[1], 0.0f);
  rig.Interrupt(2);
  EXPECT_FALSE(parry.Interrupt(&rig.think->GetScript(), &n->GetLua()));
  EXPECT_FLOAT_EQ(n->numbers[1], 2.0f);
}

TEST(BuiltinGoalsTest, GoalsAgainstAVanishedTargetLadderOrDoorNeverCrash) {
  // Every built-in goal driven frame after frame while its enemy comes and goes, the
  // character steps on and off a ladder, doors fail and interrupts arrive.
  const tl_int32 ids[] = {2, 4, 5, 2015, 2016, 2017, 2018, 2019, 2020, 2101, 2107, 2113, 2200, 2000};
  for (const tl_int32 id : ids) {
    Rig rig;
    GoalNode* n = rig.Node(id, 3.0f, {0.0f, 2.0f, 4.0f, 0.0f, 1.0f, 7.0f, 1.0f, 1.0f, 1.0f});
    ASSERT_NE(n, nullptr) << id;
    GoalImpl& impl = rig.Impl();
    rig.Activate(impl, n);
    for (int frame = 0; frame < 60; ++frame) {
      rig.think->hasTarget = frame % 3 != 0;
      rig.Targeting().top = frame % 5 != 0;
      rig.think->ladder = frame % 7 == 0 ? 3 : (frame % 11 == 0 ? 6 : -1);
      rig.think->moveDoorFailed = frame % 13 == 0;
      rig.think->interrupt[0] = frame % 4 == 0 ? 0x06000024u : 0u;
      impl.Interrupt(&rig.think->GetScript(), &n->GetLua());
      const tl_int32 r = impl.Update(&rig.think->GetScript(), &n->GetLua(), 0.1f);
      EXPECT_TRUE(r == kGoalContinue || r == kGoalSuccess || r == kGoalFailed) << id << " " << r;
      n->life -= 0.1f;
    }
    impl.Terminate(&rig.think->GetScript(), &n->GetLua());
  }
}

}  // namespace

}  // namespace aitest
