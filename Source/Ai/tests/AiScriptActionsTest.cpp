// The AiScript members for goals, actions, movement, timers, numbers and parameters and
// the GoalLua members, called through Lua on a think with a fake character and row, on
// one without either, and on a script object without a think.
#include <cstring>
#include <map>
#include <vector>

#include "Source/Ai/AiEventLinks.h"
#include "Source/Ai/AiThinkTargeting.h"
#include "Source/Ai/tests/AiTestSupport.h"
#include "Source/AiTarget/tests/FakeTargetAccessor.h"
#include "Source/Sys/GameMan/GameMan.h"

namespace aitest {

namespace {

using aifake::FakeTarget;

// A character as the think's owner: what the scripts ask of it answers the fields, what
// they tell it is recorded.
class ActionsOwner : public AiThinkOwner {
 public:
  bool HasCharacter() const override { return true; }
  AiVec4 GetPosition() const override { return AiVec4{0.0f, 0.0f, 0.0f, 1.0f}; }
  AiVec4 GetAngles() const override { return AiVec4{0.0f, 3.14159265f, 0.0f, 0.0f}; }
  tl_uint32 GetCancelFlags() const override { return cancel; }
  tl_uint32 GetActionStateFlags() const override { return actionState; }
  void ChangeWeapon(tl_int32 slot, tl_int32 index) override { weaponChange = {slot, index}; }
  void ChangeEquipMagic(tl_int32 index) override { magicChange = index; }
  void ChangeEquipItem(tl_int32 index) override { itemChange = index; }
  tl_int32 GetEquipWeaponIndex(tl_int32 hand) const override { return 10 + hand; }
  tl_int32 GetEquipMagicIndex() const override { return 4; }
  bool IsFlying() const override { return true; }
  bool IsLanding() const override { return true; }
  tl_int32 GetAnimIdOffset() const override { return 3000; }
  bool IsThrowing() const override { return true; }
  void ChangeMoveAnimParam(tl_int32 value) override { moveAnimParam = value; }

  tl_uint32 cancel = ~0u;
  tl_uint32 actionState = (1u << 5) | (1u << 30);
  std::vector<tl_int32> weaponChange;
  tl_int32 magicChange = -100, itemChange = -100, moveAnimParam = -100;
};

// A think whose targets are fakes by kind; its position query answers the target's
// position and records the distances it was asked at.
class ActionsThink : public AiThink {
 public:
  ActionsThink() : AiThink(nullptr, 0) {}
  const ITargetCharaAccessor* GetTargetByKind(tl_int32 kind) const override {
    auto it = targets.find(kind);
    return it == targets.end() ? nullptr : &it->second;
  }
  bool GetTargetPosition(tl_int32 kind, tl_int32 type, tl_float32 distance, AiVec4* out) const override {
    (void)type;
    queried.push_back(distance);
    const ITargetCharaAccessor* a = GetTargetByKind(kind);
    if (!a) return false;
    Vec4 p{0.0f, 0.0f, 0.0f, 1.0f};
    a->GetPosition(&p);
    *out = AiVec4{p.x, p.y, p.z, 1.0f};
    return true;
  }
  bool IsInsideTargetArea(const ITargetCharaAccessor* o, const ITargetCharaAccessor* b, tl_int32, tl_float32,
                          tl_float32) const override {
    return o && b;
  }
  std::map<tl_int32, FakeTarget> targets;
  mutable std::vector<tl_float32> queried;
};

// A targeting system that records the fixed move target.
class MarkerTargeting : public AiThinkTargeting {
 public:
  explicit MarkerTargeting(AiThink* think) : AiThinkTargeting(think) {}
  bool SetFixedMoveTarget(const tl_float32 position[4]) override {
    marker.assign(position, position + 4);
    return true;
  }
  std::vector<tl_float32> marker;
};
AiThinkTargeting* MakeMarkerTargeting(AiThink& think) { return new MarkerTargeting(&think); }

// Event point 77 at (1, 2, 3) turned by (0, 0.5, 0).
class PointEventLinks : public AiEventLinks {
 public:
  bool FindEventPoint(tl_int32 id, Vec4* position, Vec4* angles) override {
    if (id != 77) return false;
    *position = Vec4{1.0f, 2.0f, 3.0f, 1.0f};
    *angles = Vec4{0.0f, 0.5f, 0.0f, 0.0f};
    return true;
  }
};

class AiScriptActionsTest : public AiFixture {
 protected:
  void SetUp() override {
    AiFixture::SetUp();
    GameMan::Create();
    ASSERT_TRUE(Run(-1, "REGISTER_GOAL(3000, 'Probe') REGISTER_GOAL(3001, 'Other')"));
    SetAiThinkTargetingMaker(nullptr);
    think.SetupWithLogic(-1);
    think.AttachOwner(&owner);
    goal = GoalNode::Create(&think, 3000);
    ASSERT_NE(nullptr, goal);
    SetObject("ai", &think.GetScript());
    SetObject("goal", &goal->GetLua());
    SetObject("none", &nobody);
    SetAiEventLinks(&events);
  }
  void TearDown() override {
    SetAiEventLinks(nullptr);
    think.npcThinkParam.row = SoloRow();
    GameMan::Destroy();
    AiFixture::TearDown();
  }
  std::string Eval(const std::string& expression) {
    if (!Run(-1, "v = tostring(" + expression + ")")) return "(failed)";
    return Global("v");
  }
  std::vector<GoalNode*> Queue(const GoalNode* node) const {
    return std::vector<GoalNode*>(node->GetSubGoals().begin(), node->GetSubGoals().end());
  }
  // The shared generator's state whose next unit draw is the given one.
  static void SetNextDraw(tl_float32 unit) {
    const tl_uint32 word = static_cast<tl_uint32>(static_cast<double>(unit) * 4294967296.0);
    // a' = b + 133 a and b' = 5 a' + 7 b with a' chosen, b' = a' ^ word: solve for b, a.
    const tl_uint32 a1 = 0x12345678u, b1 = a1 ^ word;
    tl_uint32 inv7 = 1, inv133 = 1;
    for (int i = 0; i < 5; ++i) inv7 *= 2 - 7 * inv7, inv133 *= 2 - 133 * inv133;
    SimpleRandom& r = GameMan::GetInstance()->simpleRandom;
    r.b = (b1 - 5u * a1) * inv7;
    r.a = (a1 - r.b) * inv133;
  }

  // The think below gets the recording targeting system.
  struct MarkerMaker {
    MarkerMaker() { SetAiThinkTargetingMaker(&MakeMarkerTargeting); }
  } markerMaker;
  ActionsOwner owner;
  ActionsThink think;
  GoalNode* goal = nullptr;
  AiScript nobody;
  PointEventLinks events;
};

TEST_F(AiScriptActionsTest, TopGoalsTakeTheirLifeAndParametersOrNothingForANegativeId) {
  GoalNode* top = think.GetTopGoal();
  EXPECT_EQ("false", Eval("ai:AddTopGoal(-1, 5)"));
  EXPECT_TRUE(top->GetSubGoals().empty());
  EXPECT_EQ("true", Eval("ai:AddTopGoal(2000, -1)"));
  EXPECT_EQ("true", Eval("ai:AddTopGoal(3000, 4)"));
  ASSERT_EQ(2u, top->GetSubGoals().size());
  // The wait goal without a time limit.
  EXPECT_EQ(2000, Queue(top)[0]->GetGoalId());
  EXPECT_FLOAT_EQ(-1.0f, Queue(top)[0]->life);
  // A registered id with only a life: the five fixed parameters are 0.
  for (tl_int32 i = 0; i < 5; ++i) EXPECT_FLOAT_EQ(0.0f, Queue(top)[1]->params[i]) << i;
  EXPECT_EQ("true", Eval("ai:HasTopSubgoal()"));
  EXPECT_EQ("false", Eval("none:AddTopGoal(3000, 1)"));
}

TEST_F(AiScriptActionsTest, TimersNumbersInterruptsAndMovePointTypesCheckTheirIndices) {
  ASSERT_TRUE(Run(-1, "ai:SetTimer(4, 1.0) ai:SetTimer(-1, 1.0) ai:SetNumber(7, 2.5) ai:SetNumber(8, 9)"
                      " ai:SetUserInterupt(63) ai:SetUserInterupt(64) ai:SetMovePointType(3) ai:SetMovePointType(6)"));
  for (tl_float32 t : think.timers) EXPECT_FLOAT_EQ(0.0f, t);
  EXPECT_EQ(0x80000000u, think.userInterrupt[1]);
  EXPECT_EQ(0u, think.userInterrupt[0]);
  EXPECT_EQ(3, think.movePointType);
  const struct {
    const char* expression;
    const char* think;
    const char* goal;
  } cases[] = {
      {"IsFinishTimer(4)", "true", "false"}, {"IsFinishTimer(0)", "true", "true"},
      {"GetTimer(4)", "0", "0"},             {"GetTimer(-1)", "0", "0"},
      {"GetNumber(7)", "2.5", "0"},          {"GetNumber(8)", "0", "0"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.think, Eval(std::string("ai:") + c.expression)) << c.expression;
    EXPECT_EQ(c.goal, Eval(std::string("goal:") + c.expression)) << c.expression;
  }
  // The goal has four numbers: index 4 is ignored.
  ASSERT_TRUE(Run(-1, "goal:SetNumber(3, 1.5) goal:SetNumber(4, 8)"));
  EXPECT_EQ("1.5", Eval("goal:GetNumber(3)"));
  EXPECT_EQ("0", Eval("goal:GetNumber(4)"));
}

TEST_F(AiScriptActionsTest, MoveToRecordsThePointOnlyWhenTheQueryFindsOne) {
  think.targets[0] = FakeTarget(4.0f, 0.0f, 6.0f, 0.5f);
  think.moveMode = 0;
  // Towards no target or a kind without a position: true, and nothing changes.
  for (const char* call : {"ai:MoveTo(-2, 0, 5.0, true, 0)", "ai:MoveTo(103, 0, 5.0, false, 0)"}) {
    EXPECT_EQ("true", Eval(call)) << call;
    EXPECT_EQ(0, think.moveMode) << call;
    EXPECT_FLOAT_EQ(0.0f, think.moveTargetPos.x) << call;
  }
  // A walk queried at the range.
  think.queried.clear();
  EXPECT_EQ("true", Eval("ai:MoveTo(0, 1, 5.0, true, 0)"));
  ASSERT_EQ(1u, think.queried.size());
  EXPECT_FLOAT_EQ(5.0f, think.queried[0]);
  EXPECT_EQ(1, think.moveMode);
  EXPECT_FLOAT_EQ(4.0f, think.moveTargetPos.x);
  EXPECT_FLOAT_EQ(6.0f, think.moveTargetPos.z);
  // A run queried at the second distance, the range kept for the route.
  think.queried.clear();
  EXPECT_EQ("true", Eval("ai:MoveTo(0, 1, 5.0, false, 2.0)"));
  ASSERT_EQ(1u, think.queried.size());
  EXPECT_FLOAT_EQ(2.0f, think.queried[0]);
  EXPECT_EQ(2, think.moveMode);
  EXPECT_FLOAT_EQ(5.0f, think.moveTargetRange);
  EXPECT_FLOAT_EQ(2.0f, think.moveTargetDistance);
  // "FollowPath" answers true when the query has no result.
  think.moveMode = 0;
  EXPECT_EQ("true", Eval("ai:FollowPath(-2, 0, 1.0, true, 0)"));
  EXPECT_EQ(0, think.moveMode);
}

TEST_F(AiScriptActionsTest, EventPointsAndTheFixedMoveTarget) {
  think.moveMode = 0;
  EXPECT_EQ("false", Eval("ai:MoveToEventPoint(78, 0, 0, true)"));
  EXPECT_EQ(0, think.moveMode);
  EXPECT_EQ("true", Eval("ai:MoveToEventPoint(77, 5, 9.0, false)"));
  EXPECT_EQ(2, think.moveMode);
  EXPECT_FLOAT_EQ(1.0f, think.moveTargetPos.x);
  EXPECT_FLOAT_EQ(3.0f, think.moveTargetPos.z);
  // The event move target (kind 102) takes the point's position and orientation.
  ASSERT_TRUE(Run(-1, "ai:SetEventMoveTarget(78) ai:SetEventMoveTarget(77)"));
  EXPECT_FLOAT_EQ(2.0f, think.eventMoveTargetPos.y);
  EXPECT_FLOAT_EQ(0.5f, think.eventMoveTargetDir.y);
  EXPECT_FLOAT_EQ(0.0f, think.eventMoveTargetRadius);
  // The fixed move target: the target's position, nothing without one.
  auto* targeting = static_cast<MarkerTargeting*>(think.GetTargeting());
  ASSERT_TRUE(Run(-1, "ai:SetAIFixedMoveTarget(0, 1, 2.0)"));
  EXPECT_TRUE(targeting->marker.empty());
  think.targets[0] = FakeTarget(4.0f, 1.0f, 6.0f);
  ASSERT_TRUE(Run(-1, "ai:SetAIFixedMoveTarget(0, 1, 2.0)"));
  EXPECT_EQ((std::vector<tl_float32>{4.0f, 1.0f, 6.0f, 1.0f}), targeting->marker);
}

TEST_F(AiScriptActionsTest, RequestsAndTheCharactersOperationsReachTheThinkAndItsOwner) {
  ASSERT_TRUE(Run(-1, "ai:StartGuard(9) ai:StartDash() ai:ChangeWeapon(1, 2) ai:ChangeEquipMagic(3)"
                      " ai:ChangeEquipItem(5) ai:ChangeMoveAnimParam(6) ai:DbgSetLastActIdx(300)"
                      " ai:DoEzAction(1.0, 3000)"));
  EXPECT_EQ(9, think.guardRequest);
  EXPECT_TRUE(think.dash);
  EXPECT_EQ((std::vector<tl_int32>{1, 2}), owner.weaponChange);
  EXPECT_EQ(3, owner.magicChange);
  EXPECT_EQ(5, owner.itemChange);
  EXPECT_EQ(6, owner.moveAnimParam);
  EXPECT_EQ(44, think.lastActionIndex);  // 300 kept as 8 bits
  EXPECT_EQ(3000, think.ezActionId);
  ASSERT_TRUE(Run(-1, "ai:EndGuard() ai:EndDash()"));
  EXPECT_EQ(-1, think.guardRequest);
  EXPECT_FALSE(think.dash);
  // The cancel windows need a started request, whatever the character's flags say.
  EXPECT_EQ("false", Eval("ai:IsEnableComboAttack()"));
  EXPECT_EQ("false", Eval("ai:IsEnableCancelMove()"));
  think.alreadyRequestAction = think.actionStarted = true;
  EXPECT_EQ("true", Eval("ai:IsEnableComboAttack()"));
  EXPECT_EQ("true", Eval("ai:IsEnableCancelMove()"));
  owner.actionState = 0;
  EXPECT_EQ("false", Eval("ai:IsEnableCancelMove()"));
  EXPECT_EQ("false", Eval("ai:IsApparentDeath()"));
}

TEST_F(AiScriptActionsTest, TheIntegerDrawCoversTheWholeInclusiveRange) {
  const struct {
    tl_float32 draw;
    const char* call;
    const char* result;
  } cases[] = {
      {0.99f, "ai:GetRandam_Int(1, 3)", "3"},     {0.0f, "ai:GetRandam_Int(1, 3)", "1"},
      {0.5f, "ai:GetRandam_Int(0, 3)", "2"},      {0.99f, "ai:GetRandam_Int(-5, -1)", "-1"},
      {0.0f, "ai:GetRandam_Int(-5, -1)", "-5"},   {0.5f, "ai:GetRandam_Float(1, 3)", "2"},
      {0.5f, "ai:GetRandam_Int(-2147483648, 2147483647)", "0"},
  };
  for (const auto& c : cases) {
    SetNextDraw(c.draw);
    EXPECT_EQ(c.result, Eval(c.call)) << c.call << " with " << c.draw;
  }
}

TEST_F(AiScriptActionsTest, TheSignedHeightMeasureIgnoresFacingAndIs180ForTheSamePlace) {
  const struct {
    tl_float32 x, y, z, measure;
  } cases[] = {{0.0f, 0.0f, 0.0f, 180.0f}, {0.0f, 2.0f, 0.0f, 180.0f}, {0.0f, -2.0f, 0.0f, -180.0f},
               {-3.0f, 3.0f, 0.0f, 90.0f},  {0.0f, -1.0f, -1.0f, -90.0f}, {4.0f, 0.0f, 0.0f, 0.0f},
               {0.0f, 1.0f, 1.7320508f, 45.0f}};
  for (const auto& c : cases) {
    think.targets[0] = FakeTarget(c.x, c.y, c.z);
    EXPECT_NEAR(c.measure, think.GetScript().GetSignedHeightMeasure(0), 1e-3f) << c.x << " " << c.y << " " << c.z;
  }
  EXPECT_FLOAT_EQ(0.0f, think.GetScript().GetSignedHeightMeasure(10));  // no position
  EXPECT_FLOAT_EQ(0.0f, nobody.GetSignedHeightMeasure(0));
}

TEST_F(AiScriptActionsTest, GoalScriptsBuildSubGoalsWithTheirParameters) {
  EXPECT_EQ("true", Eval("goal:AddSubGoal(3000, 5.0, 1, 2, 3, 4, 5, 0, 0, 7)"));
  ASSERT_EQ(1u, goal->GetSubGoals().size());
  GoalNode* sub = Queue(goal)[0];
  for (tl_int32 i = 0; i < 5; ++i) EXPECT_FLOAT_EQ(static_cast<tl_float32>(i + 1), sub->params[i]) << i;
  EXPECT_EQ((std::vector<tl_float32>{0.0f, 0.0f, 7.0f}), sub->GetExtraParams());
  SetObject("sub", &sub->GetLua());
  EXPECT_EQ("7", Eval("sub:GetParam(7)"));
  EXPECT_EQ("0", Eval("sub:GetParam(6)"));
  EXPECT_EQ("true", Eval("sub:IsExistParam(7)"));
  EXPECT_EQ("false", Eval("sub:IsExistParam(8)"));
  EXPECT_EQ("false", Eval("sub:IsExistParam(-1)"));
  // The parent's life of -1 stays; a parent above 0 gains.
  ASSERT_TRUE(Run(-1, "sub:AddLifeParentSubGoal(2.0)"));
  EXPECT_FLOAT_EQ(-1.0f, goal->life);
  goal->life = 3.0f;
  ASSERT_TRUE(Run(-1, "sub:AddLifeParentSubGoal(2.0)"));
  EXPECT_FLOAT_EQ(5.0f, goal->life);
  // Two and fifteen arguments work, sixteen are refused; a negative id adds nothing.
  EXPECT_EQ("true", Eval("goal:AddSubGoal(3001, 5.0)"));
  EXPECT_EQ("true", Eval("goal:AddSubGoal(3000, 5.0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13)"));
  EXPECT_FLOAT_EQ(13.0f, Queue(goal)[2]->GetParam(12));
  EXPECT_EQ("Reflective invocation for runtime class method AddSubGoal() failed.",
            Failure("goal:AddSubGoal(3000, 5.0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14)"));
  EXPECT_EQ("false", Eval("goal:AddSubGoal(-1, 5.0)"));
  EXPECT_EQ("3", Eval("goal:GetSubGoalNum()"));
  // The run of a series starts at the front: the second sub-goal's id removes nothing.
  ASSERT_TRUE(Run(-1, "goal:ClearSeriesSubGoal(3001)"));
  EXPECT_EQ("3", Eval("goal:GetSubGoalNum()"));
  ASSERT_TRUE(Run(-1, "goal:ClearSubGoal()"));
  EXPECT_EQ("1", Eval("goal:UpdateSubGoal()"));
}

// Every member of the goal, action, movement and value families through Lua: on the think
// with a character and a row, on the think without either, and on an object without a
// think; each answers its documented value.
TEST_F(AiScriptActionsTest, EveryMemberAnswersWithAndWithoutCharacterAndRow) {
  std::vector<tl_uint8> row(0x100, 0);
  const tl_int32 replanId = 2100;
  std::memcpy(&row[0x1C], &replanId, 4);
  row[0x58] = 25;
  row[0x5F] = 1;
  struct Case {
    const char* expression;
    const char* withBoth;
    const char* withNeither;
    const char* withoutThink;
  } cases[] = {
      {"GetDistParam(-5)", "3.4028234663853e+38", "-1", "-1"},
      {"GetDistParam(-6)", "-1", "-1", "-1"},
      {"GetExcelParam(20)", "2.5", "0", "0"},
      {"GetExcelParam(12)", "0", "0", "0"},
      {"DoAdmirer_ThinkAttr()", "true", "false", "false"},
      {"GetNpcThinkParamID()", "-1", "-1", "0"},
      {"GetReplanningGoalID()", "-1", "-1", "-1"},
      {"GetReplanningGoalAction()", "0", "0", "0"},
      {"IsForceBattleGoal()", "false", "false", "false"},
      {"IsStartAttack()", "false", "false", "false"},
      {"IsFinishAttack()", "false", "false", "false"},
      {"IsHitAttack()", "false", "false", "false"},
      {"IsEnableComboAttack()", "false", "false", "false"},
      {"IsEnableCancelMove()", "false", "false", "false"},
      {"IsEnableCancelStep()", "false", "false", "false"},
      {"IsEnableCancelAttack()", "false", "false", "false"},
      {"IsApparentDeath()", "true", "false", "false"},
      {"GetAnimIdOffset()", "3000", "0", "0"},
      {"IsThrowing()", "true", "false", "false"},
      {"GetEquipWeaponIndex(1)", "11", "0", "0"},
      {"GetEquipMagicIndex()", "4", "-1", "-1"},
      {"IsFlying()", "true", "false", "false"},
      {"IsLanding()", "true", "false", "false"},
      {"MoveTo(0, 0, 1.0, true, 0)", "true", "true", "true"},
      // With a position the route's answer: no mesh, so its search fails (and stays
      // failed for the query below).
      {"FollowPath(0, 0, 1.0, true, 0)", "false", "true", "false"},
      {"FollowPathToPoint(-2, 0, 1.0, true)", "true", "true", "false"},
      {"MoveToEventPoint(77, 0, 0, true)", "true", "true", "false"},
      {"CheckTurnAngleDiff(0, true, 10)", "false", "false", "false"},
      {"GetMovePointType()", "0", "0", "0"},
      {"GetMovePointNumber()", "-1", "-1", "0"},
      {"GetPrevMovePointNumber()", "-1", "-1", "0"},
      {"IsInsideMovePoint()", "false", "false", "false"},
      {"GetMovePointEffectRange()", "0", "0", "0"},
      {"IsArrived()", "false", "false", "false"},
      {"HasPathResult()", "false", "false", "false"},
      {"LastPathFindingIsFailed()", "true", "false", "false"},
      {"CannotMove()", "false", "false", "false"},
      {"IsInsideBattleArea()", "false", "false", "false"},
      {"IsOnPath(0, 0, 1.0)", "false", "false", "false"},
      {"IsOnNearMesh(0, 0, 1.0, 2147483647)", "false", "false", "false"},
      {"IsRideEdgeFlag(-2)", "false", "false", "false"},
      {"IsRideLargeSpaceFlag(0)", "false", "false", "false"},
      {"GetTimer(0)", "0", "0", "0"},
      {"IsFinishTimer(9)", "true", "true", "false"},
      {"GetNumber(-1)", "0", "0", "0"},
      {"GetEventRequest()", "-1", "-1", "0"},
      {"GetEventRequest(4)", "0", "0", "0"},
      {"GetDamageLastFrame()", "0", "0", "0"},
      {"DbgGetForceActIdx()", "0", "0", "0"},
      {"DbgAutoRemo_IsWaitCommand()", "false", "false", "false"},
      {"DbgAutoRemo_GetWaitCommandTime()", "0", "0", "0"},
      {"HasGoal(3000)", "true", "false", "false"},
  };
  think.npcThinkParam.row = SoloRow(row.data(), static_cast<tl_uint32>(row.size()));
  think.targets[0] = FakeTarget(4.0f, 0.0f, 6.0f);
  ActionsThink bare;
  bare.SetupWithLogic(-1);
  SetObject("bare", &bare.GetScript());
  for (int setting = 0; setting < 3; ++setting) {
    const char* object = setting == 0 ? "ai:" : setting == 1 ? "bare:" : "none:";
    for (const Case& c : cases) {
      const char* want = setting == 0 ? c.withBoth : setting == 1 ? c.withNeither : c.withoutThink;
      EXPECT_EQ(want, Eval(std::string(object) + c.expression)) << c.expression << " in setting " << setting;
    }
  }
  // The writing members run on an object without a think and change nothing.
  ASSERT_TRUE(Run(-1, "none:StartGuard(1) none:EndGuard() none:StartDash() none:EndDash() none:ChangeWeapon(1, 1)"
                      " none:ChangeEquipMagic(1) none:ChangeEquipItem(1) none:ChangeMoveAnimParam(1)"
                      " none:SetEventMoveTarget(77) none:SetAIFixedMoveTarget(0, 0, 0) none:TurnTo(0)"
                      " none:SetTurnReferenceDirection(0) none:StepNextMovePoint() none:SetMoveLROnly(true)"
                      " none:MoveToLastTargetPosition() none:DbgSetLastActIdx(1) none:DbgAutoRemo_ResetWaitCommand()"
                      " none:SetTimer(0, 1) none:SetNumber(0, 1) none:SetUserInterupt(1) none:DoEzAction(1, 1)"
                      " none:SetAttackRequest(1) none:Replaning() none:SetIsForceBattleGoal()"));
  EXPECT_EQ(-100, owner.magicChange);
}

}  // namespace

}  // namespace aitest
