#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Source/Ai/AiThink.h"
#include "Source/Ai/GoalImpl.h"
#include "Source/Ai/GoalNode.h"
#include "Source/Navi/RouteManager.h"
#include "Source/Navi/RoutePoints.h"

namespace NS_ZARN {
namespace {

constexpr tl_float32 kMovePi = 3.14159265358979f;

class MoveTestOwner : public AiThinkOwner {
 public:
  bool HasCharacter() const override { return true; }
  AiVec4 GetPosition() const override { return position; }
  AiVec4 GetAngles() const override { return angles; }
  AiVec4 position{0.0f, 0.0f, 0.0f, 1.0f};
  AiVec4 angles{};
};

// A think whose target kind 0 stands at a set place; kind -1 is the character itself.
class MoveTestThink : public AiThink {
 public:
  MoveTestThink() : AiThink(nullptr, -1) {}
  bool GetTargetPosition(tl_int32 kind, tl_int32, tl_float32, AiVec4* out) const override {
    if (kind == 0 && hasTarget) return *out = target, true;
    if (kind == -1 && GetThinkOwner()) return *out = GetThinkOwner()->GetPosition(), true;
    return false;
  }
  tl_int32 GetLadderActState(tl_int32 kind) const override { return kind == -1 ? ladder : -1; }
  AiVec4 target{0.0f, 0.0f, 10.0f, 1.0f};
  bool hasTarget = true;
  tl_int32 ladder = -1;
};

TEST(ThinkMoveTest, TurnYawWrapsHalvesAwayFromZero) {
  MoveTestOwner owner;
  MoveTestThink think;
  think.AttachOwner(&owner);
  struct Case {
    AiVec4 moveTo;
    tl_float32 yaw;
  };
  const Case cases[] = {{{0.0f, 0.0f, 1.0f, 1.0f}, -kMovePi}, {{0.0f, 0.0f, -1.0f, 1.0f}, 0.0f},
                        {{1.0f, 0.0f, 0.0f, 1.0f}, -kMovePi / 2.0f}};
  for (const Case& c : cases) {
    think.moveMode = 1;
    think.moveTargetPos = c.moveTo;
    think.ComputeTurnTarget(-1);
    EXPECT_NEAR(think.turnTargetAngles.y, c.yaw, 1e-5f) << c.moveTo.x << " " << c.moveTo.z;
    EXPECT_TRUE(think.turnUpdated);
  }
  EXPECT_FLOAT_EQ(AiWrapAngle(3.0f * kMovePi), -kMovePi);
  // Kind -2 keeps what was there; -1 without a move request holds the facing.
  const AiVec4 before = think.turnTargetAngles;
  think.moveTargetPos = AiVec4{5.0f, 0.0f, 5.0f, 1.0f};
  think.ComputeTurnTarget(-2);
  EXPECT_FLOAT_EQ(think.turnTargetAngles.y, before.y);
  think.moveMode = 0;
  owner.angles = AiVec4{0.0f, 1.25f, 0.0f, 0.0f};
  think.ComputeTurnTarget(-1);
  EXPECT_FLOAT_EQ(think.turnTargetAngles.y, 1.25f);
}

TEST(ThinkMoveTest, WalkingAwayFromTheTargetBeyondFortyFiveDegreesFacesAgainstTheWalk) {
  // The NpcParam movement kind (byte 0x130) gives the move type: no row 0, kind 2 type 1,
  // kind 1 type 3 (which faces its target whatever the walk).
  struct Case {
    bool row;
    tl_uint8 kind;
    tl_int32 type;
  };
  const Case cases[] = {{false, 0, 0}, {true, 2, 1}, {true, 1, 3}};
  for (const Case& c : cases) {
    MoveTestOwner owner;
    MoveTestThink think;
    std::vector<tl_uint8> row(0x140, 0);
    row[0x130] = c.kind;
    if (c.row) think.npcParam.row = SoloRow(row.data(), static_cast<tl_uint32>(row.size()));
    think.AttachOwner(&owner);
    ASSERT_EQ(think.GetMoveType(), c.type);
    think.moveMode = 1;
    think.target = AiVec4{0.0f, 0.0f, 10.0f, 1.0f};
    const tl_float32 toTarget = AiWrapAngle(std::atan2(0.0f, 1.0f) + kMovePi);
    // Exactly 45 degrees between the target and the walk: along the walk.
    think.moveTargetPos = AiVec4{1.0f, 0.0f, 1.0f, 1.0f};
    think.ComputeTurnTarget(0);
    const tl_float32 along = AiWrapAngle(std::atan2(1.0f, 1.0f) + kMovePi);
    EXPECT_NEAR(think.turnTargetAngles.y, c.type == 3 ? toTarget : along, 1e-5f) << c.type;
    // Walking away at 135 degrees: against the walk (x and z negated).
    think.moveTargetPos = AiVec4{1.0f, 0.0f, -1.0f, 1.0f};
    think.ComputeTurnTarget(0);
    const tl_float32 against = AiWrapAngle(std::atan2(-1.0f, 1.0f) + kMovePi);
    EXPECT_NEAR(think.turnTargetAngles.y, c.type == 3 ? toTarget : against, 1e-5f) << c.type;
  }
}

TEST(ThinkMoveTest, FacingTestsAndFollowPathWithoutTarget) {
  MoveTestOwner owner;
  MoveTestThink think;
  think.AttachOwner(&owner);
  EXPECT_TRUE(think.IsLookToTarget(-1, 0.0f));
  EXPECT_TRUE(think.IsLookToTarget(-2, 0.0f));
  const AiVec4 places[] = {{0.0f, 0.0f, 10.0f, 1.0f}, {-3.0f, 0.0f, -7.0f, 1.0f}, {5.0f, 2.0f, 0.0f, 1.0f}};
  for (const AiVec4& at : places) {
    think.target = at;
    EXPECT_TRUE(think.IsLookToTarget(0, 180.0f)) << at.x << " " << at.z;
  }
  think.hasTarget = false;
  EXPECT_FALSE(think.IsLookToTarget(0, 180.0f));
  // Kind -2: the route manager keeps its empty target.
  ASSERT_NE(think.GetRouteManager(), nullptr);
  EXPECT_FALSE(think.FollowPath(-2, 0, 1.0f, 0.0f));
  EXPECT_TRUE(think.GetRouteManager()->GetCurrentTarget().IsEmpty());
  EXPECT_EQ(think.GetRouteManager()->GetMoveResult(), -1);
}

TEST(ThinkMoveTest, TheSeventeenthCustomPointIsIgnoredButStillSwitchesToCustomPoints) {
  MoveTestThink think;
  for (tl_int32 i = 0; i < 17; ++i) think.AddCustomRoutePoint(i);
  ASSERT_NE(think.GetRoutePoints(), nullptr);
  EXPECT_EQ(think.GetRoutePoints()->dynamic.GetPointNum(), 16);
  EXPECT_EQ(think.GetRoutePoints()->useDynamic, 1);
  EXPECT_EQ(think.movePointNumber, -1);  // no map layout behind the points
  think.SetDefaultRoutePoint();
  EXPECT_EQ(think.GetRoutePoints()->useDynamic, 0);
  EXPECT_EQ(think.GetRoutePoints()->dynamic.GetPointNum(), 0);
}

TEST(ThinkMoveTest, BuiltinGoalsHaveTheirClasses) {
  const struct {
    tl_int32 id;
    const char* builtin;
    const char* name;
  } goals[] = {{2, "Goal_Stay", "Stay"},           {4, "Goal_BackToHome", "BackToHome"},
               {5, "Goal_NonBattleAct", "NonBattleAct"}, {2015, "Goal_ApproachTarget", "ApproachTarget"},
               {2016, "Goal_LeaveTarget", "LeaveTarget"}, {2017, "Goal_SidewayMove", "SidewayMove"},
               {2018, "Goal_KeepDist", "KeepDist"},   {2019, "Goal_MoveToSomewhere", "MoveToSomewhere"},
               {2020, "Goal_SpinStep", "SpinStep"},   {2101, "Goal_Guard", "Guard"},
               {2107, "Goal_ApproachStep", "ApproachStep"}, {2113, "Goal_Parry", "Parry"},
               {2200, "Goal_CommonAttack", "CommonAttack"}};
  for (const auto& g : goals) {
    GoalImpl* impl = CreateGoalImpl(g.id, "");
    ASSERT_NE(impl, nullptr) << g.id;
    EXPECT_STREQ(impl->GetBuiltinName(), g.builtin);
    EXPECT_STREQ(impl->GetName(), g.name);
    delete impl;
  }
  // The scripted parts of the non-battle act are its "NonBattleAct_..." functions.
  GoalImpl* nba = CreateGoalImpl(5, "");
  EXPECT_STREQ(nba->GetActivateFunction(), "NonBattleAct_Activate");
  delete nba;
}

TEST(ThinkMoveTest, KeepDistSucceedsAtBothBoundsAndGuardCodesMapPerGoal) {
  MoveTestOwner owner;
  MoveTestThink think;
  think.AttachOwner(&owner);
  think.target = AiVec4{0.0f, 0.0f, 10.0f, 1.0f};
  GoalImpl* keep = CreateGoalImpl(2018, "");
  GoalNode* node = GoalNode::Create(&think, 2018);
  ASSERT_NE(node, nullptr);
  struct Case {
    tl_float32 lo, hi;
    tl_int32 result;
  };
  const Case cases[] = {{10.0f, 12.0f, kGoalSuccess}, {8.0f, 10.0f, kGoalSuccess}, {10.5f, 12.0f, kGoalContinue},
                        {12.0f, 11.0f, kGoalContinue}};
  for (const Case& c : cases) {
    node->params[0] = 0.0f;
    node->params[1] = c.lo;
    node->params[2] = c.hi;
    think.GetRouteManager()->Reset();
    EXPECT_EQ(keep->Update(&think.GetScript(), &node->GetLua(), 0.1f), c.result) << c.lo << " " << c.hi;
  }
  // Minimum above maximum, nearer than both: it backs off (direction 6, away from the target).
  EXPECT_EQ(think.moveTargetDirection, 6);
  delete keep;
  // The guard sub-goal's result parameter by outcome code: LeaveTarget 0 -> 0, 1 -> 1;
  // KeepDist and SidewayMove 0 -> 1, 1 -> 0; 2 -> -1 in all three.
  struct Guard {
    tl_int32 goal;
    tl_float32 code;
    tl_float32 result;
  };
  const Guard guards[] = {{2016, 0.0f, 0.0f}, {2016, 1.0f, 1.0f}, {2016, 2.0f, -1.0f},
                          {2018, 0.0f, 1.0f}, {2018, 1.0f, 0.0f}, {2018, 2.0f, -1.0f},
                          {2017, 0.0f, 1.0f}, {2017, 1.0f, 0.0f}, {2017, 2.0f, -1.0f}};
  for (const Guard& g : guards) {
    GoalImpl* impl = CreateGoalImpl(g.goal, "");
    GoalNode* n = GoalNode::Create(&think, g.goal);
    ASSERT_NE(n, nullptr);
    n->life = 5.0f;
    // LeaveTarget: kind 0, arrival 20 m, turn 0, walk, guard action 7 and the code at 5;
    // KeepDist: kind 0, 1..2 m, turn 0, walk, guard action 7 and the code at 6;
    // SidewayMove: kind 0, to the right by 90 degrees, walking, no life rule, guard action
    // 7 and the code at 6.
    const tl_float32 leave[] = {0.0f, 20.0f, 0.0f, 1.0f, 7.0f, g.code};
    const tl_float32 keepDist[] = {0.0f, 1.0f, 2.0f, 0.0f, 1.0f, 7.0f, g.code};
    const tl_float32 sideway[] = {0.0f, 1.0f, 90.0f, 1.0f, 0.0f, 7.0f, g.code};
    const tl_float32* p = g.goal == 2016 ? leave : (g.goal == 2018 ? keepDist : sideway);
    const int count = g.goal == 2016 ? 6 : 7;
    for (int i = 0; i < count && i < GoalNode::kParams; ++i) n->params[i] = p[i];
    if (count > GoalNode::kParams) {
      // Parameters 5 and up live in the growable part: set through a fresh sub-goal.
      tl_float32 all[GoalNode::kMaxParams] = {};
      for (int i = 0; i < count; ++i) all[i] = p[i];
      ASSERT_TRUE(n->AddSubGoal(g.goal, 5.0f, all));
      GoalNode* inner = n->FrontSubGoal();
      EXPECT_TRUE(impl->Activate(&think.GetScript(), &inner->GetLua()));
      ASSERT_EQ(inner->GetSubGoalCount(), 1) << g.goal;
      EXPECT_FLOAT_EQ(inner->FrontSubGoal()->GetParam(2), g.result) << g.goal << " " << g.code;
    }
    delete impl;
    n->ClearSubGoals();
  }
}

}  // namespace
}  // namespace NS_ZARN
