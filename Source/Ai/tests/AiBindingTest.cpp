// The AI scripts' binding: overloads picked by argument count, the two classes' separate
// timer sets, the silent print, the scripted goal's result rules and the logic entries'
// calls.
#include <cstring>
#include <vector>

#include "Source/Ai/tests/AiTestSupport.h"
#include "ClassLibrary/Core/Kernel/Memory/TLHeapHooks.h"

// This program keeps the game's system heap (MemMan): the runtime classes of every module
// it links, the effect types among them, do not fit the kernel's default.
TL_SET_SYSTEM_HEAP_SIZE(0x80000, 128)

namespace aitest {

namespace {

// Runs short Lua snippets against the fixture's AI state and checks what they leave behind, both
// in Lua globals and in the fields of the C++ objects. SetUp binds "ai" and "goal" to the script
// objects of one think and one goal node, so a snippet and the C++ side work on the same data.
// Answers come back as text: a snippet stores tostring(...) in a global and Global() reads it. The
// tests of scripted goals and logics skip registration and build GoalScript or LogicEntry directly
// from the names of functions a snippet has defined.
class AiBindingTest : public AiFixture {
 protected:
  void SetUp() override {
    AiFixture::SetUp();
    // Registered before the node is created, so that goal 3000 has an implementation to find.
    ASSERT_TRUE(Run(-1, "REGISTER_GOAL(3000, 'Probe')"));
    think.SetupWithLogic(-1);
    // The node is created beside the top goal, not in its queue, so TopQueue() starts out empty.
    goal = GoalNode::Create(&think, 3000);
    ASSERT_NE(nullptr, goal);
    SetObject("ai", &think.GetScript());
    SetObject("goal", &goal->GetLua());
  }
  // The top goal's queue as (id, life, parameter 7).
  std::vector<GoalNode*> TopQueue() const {
    // A snapshot of pointers: take it again after a snippet has added goals. The vector does not
    // own the nodes.
    const auto& q = think.GetTopGoal()->GetSubGoals();
    return std::vector<GoalNode*>(q.begin(), q.end());
  }
  AiThink think{nullptr, 0};
  GoalNode* goal = nullptr;
};

TEST_F(AiBindingTest, AddTopGoalTakesTwoToTenArgumentsAndRefusesTheRest) {
  // The count leaves out the object that the colon passes: two arguments are the id and the life,
  // ten add eight parameters.
  ASSERT_TRUE(Run(-1, "r2 = tostring(ai:AddTopGoal(3000, 5))"));
  ASSERT_EQ(1u, TopQueue().size());
  EXPECT_EQ(3000, TopQueue()[0]->GetGoalId());
  EXPECT_FLOAT_EQ(5.0f, TopQueue()[0]->life);
  EXPECT_FALSE(TopQueue()[0]->IsExistParam(5));
  EXPECT_EQ("true", Global("r2"));
  // After id and life come the parameters 1 to 8, so index 7 holds 8 and index 8 was not given.
  ASSERT_TRUE(Run(-1, "ai:AddTopGoal(3000, 1, 1, 2, 3, 4, 5, 6, 7, 8)"));
  ASSERT_EQ(2u, TopQueue().size());
  EXPECT_FLOAT_EQ(8.0f, TopQueue()[1]->GetParam(7));
  EXPECT_FALSE(TopQueue()[1]->IsExistParam(8));
  // A negative id adds nothing; an unregistered one adds a goal without implementation.
  ASSERT_TRUE(Run(-1, "u = tostring(ai:AddTopGoal(3999, 1)) n = tostring(ai:AddTopGoal(-1, 1))"));
  EXPECT_EQ("true", Global("u"));
  EXPECT_EQ(nullptr, TopQueue()[2]->GetImpl());
  EXPECT_EQ("false", Global("n"));
  // One argument, eleven arguments, a dot call that puts 3000 in the object's place, and a string
  // that is no number.
  const char* refused[] = {"ai:AddTopGoal(3000)", "ai:AddTopGoal(3000, 1, 1, 2, 3, 4, 5, 6, 7, 8, 9)",
                           "_TLvt_AiScript.AddTopGoal(3000, 1)", "ai:AddTopGoal('x', 1)"};
  for (const char* call : refused) {
    EXPECT_EQ("Reflective invocation for runtime class method AddTopGoal() failed.", Failure(call)) << call;
  }
  // The three are 3000, 3000 and 3999: neither the id -1 nor a refused call left a node behind.
  EXPECT_EQ(3u, TopQueue().size());
  EXPECT_EQ("Reflective invocation for REGISTER_GOAL() failed.", Failure("REGISTER_GOAL(1)"));
}

TEST_F(AiBindingTest, TheLongestFormsAndTheNeutralBodiesAnswer) {
  // "AddSubGoal" with its fifteen arguments is accepted (and refused on a goal that went
  // back to the pool); bodies not yet written answer their value without a think.
  goal->ReturnToPool();
  ASSERT_TRUE(Run(-1, "s = tostring(goal:AddSubGoal(3000, 1, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13))"
                      " b = tostring(ai:GetMyBlockID()) p = tostring(ai:GetExcelParam(0))"
                      " l = tostring(ai:IsLookToTarget(1, 2.0)) g = tostring(goal:GetBattleGoalId())"));
  // The text "false" shows that the overload was found and the method itself refused; a wrong
  // argument count would have raised a Lua error instead.
  EXPECT_EQ("false", Global("s"));
  EXPECT_EQ("-1", Global("b"));
  EXPECT_EQ("0", Global("p"));
  EXPECT_EQ("false", Global("l"));
  // The pooled goal answers 0, where the next test's live goal without a row answers -1.
  EXPECT_EQ("0", Global("g"));
  EXPECT_EQ("Reflective invocation for runtime class method IsLookToTarget() failed.",
            Failure("ai:IsLookToTarget(1, 2, 3)"));
}

TEST_F(AiBindingTest, TheGoalsSubGoalUpdateTurnTimerAndBattleGoal) {
  // An empty queue updates as done; the turn timer reads finished at 0 and below.
  ASSERT_TRUE(Run(-1, "u = tostring(goal:UpdateSubGoal()) f0 = tostring(goal:IsFinishTimerForTurnBeforeAtk())"
                      " goal:SetTimerForTurnBeforeAtk(0.5) f1 = tostring(goal:IsFinishTimerForTurnBeforeAtk())"
                      " goal:SetEnableComboAttackCancel() b = tostring(goal:GetBattleGoalId())"));
  // The same number a scripted update returns for success.
  EXPECT_EQ("1", Global("u"));
  EXPECT_EQ("true", Global("f0"));
  EXPECT_EQ("false", Global("f1"));
  EXPECT_FLOAT_EQ(0.5f, goal->turnBeforeAttackTimer);
  EXPECT_EQ("-1", Global("b"));  // no row
  // With a row its battle goal (int32 at 4), unless the think's override is set.
  std::vector<tl_uint8> row(0x100, 0);
  const tl_int32 battle = 9110;
  // Copied as bytes, since the row is a raw byte buffer with no struct laid over it.
  std::memcpy(&row[4], &battle, 4);
  think.npcThinkParam.row = SoloRow(row.data(), static_cast<tl_uint32>(row.size()));
  ASSERT_TRUE(Run(-1, "b = tostring(goal:GetBattleGoalId())"));
  EXPECT_EQ("9110", Global("b"));
  // The row still says 9110, so reading 42 shows that the override wins.
  think.battleIdOverride = 42;
  ASSERT_TRUE(Run(-1, "b = tostring(goal:GetBattleGoalId())"));
  EXPECT_EQ("42", Global("b"));
  think.battleIdOverride = -1;
  // The think outlives the local vector this row was built from, so it gets an empty row back
  // before the test ends.
  think.npcThinkParam.row = SoloRow();
}

TEST_F(AiBindingTest, TimersAndNumbersOfTheGoalAndOfTheThinkAreSeparateSets) {
  // Both objects use timer slot 0 on purpose: 7 + 3 gives 10, while one shared slot would hold the
  // later 3 and give 6.
  ASSERT_TRUE(Run(-1, "ai:SetTimer(0, 7) goal:SetTimer(0, 3) ai:SetNumber(7, 2) goal:SetNumber(3, 9)"
                      " t = tostring(ai:GetTimer(0) + goal:GetTimer(0)) x = tostring(ai:GetTimer(9))"));
  EXPECT_FLOAT_EQ(7.0f, think.timers[0]);
  EXPECT_FLOAT_EQ(3.0f, goal->timers[0]);
  EXPECT_FLOAT_EQ(2.0f, think.numbers[7]);
  EXPECT_FLOAT_EQ(9.0f, goal->numbers[3]);
  EXPECT_EQ("10", Global("t"));
  EXPECT_EQ("0", Global("x"));
}

TEST_F(AiBindingTest, PrintFromAiScriptsWritesNothingAndNoHostLibraryIsOpen) {
  // Both streams are captured before the snippet runs, so output on either one would fail the
  // test.
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  ASSERT_TRUE(Run(-1, "print('hello from a script') ai:PrintText('and a text')"));
  EXPECT_EQ("", testing::internal::GetCapturedStdout());
  EXPECT_EQ("", testing::internal::GetCapturedStderr());
  // A library that was not opened is a nil global, so the first four read "nil"; the three that
  // scripts may use add one letter each, giving "c", "s" and "m".
  ASSERT_TRUE(Run(-1, "libs = tostring(io) .. tostring(os) .. tostring(debug) .. tostring(loadlib)"
                      " .. (coroutine and 'c' or '') .. (string and 's' or '') .. (math and 'm' or '')"));
  EXPECT_EQ("nilnilnilnilcsm", Global("libs"));
}

TEST_F(AiBindingTest, AScriptedGoalSucceedsOrFailsByWhatItsFunctionsGiveBack) {
  // A goal's functions are found by its name plus a suffix, and the interrupt suffix is spelled
  // "Interupt". A script that defines "_Interrupt" would not be called.
  ASSERT_TRUE(Run(-1, R"lua(
    function Two_Update(ai, goal, step) return 1, 2 end
    function None_Update(ai, goal, step) end
    function One_Update(ai, goal, step) return 1 end
    function One_Interupt(ai, goal) return 1 end
    function Zero_Interupt(ai, goal) return 0 end
    function Bad_Activate(ai, goal) error('no') end
    function Args_Update(ai, goal, step) seen = tostring(select('#', ai, goal, step)) .. tostring(step) return 0 end
  )lua"));
  // An update must give back exactly one value: Two returns a usable 1 first and still fails for
  // the extra 2. Zero has no update function and Missing has no functions at all; both read as
  // failed, and a missing interrupt function reads as false.
  struct Case {
    const char* name;
    tl_int32 update;
    bool interrupt;
  } cases[] = {{"Two", kGoalFailed, false},  {"None", kGoalFailed, false}, {"One", kGoalSuccess, true},
               {"Zero", kGoalFailed, false}, {"Missing", kGoalFailed, false}};
  for (const Case& c : cases) {
    GoalScript impl(c.name, 3100);
    EXPECT_EQ(c.update, impl.Update(&think.GetScript(), &goal->GetLua(), 0.5f)) << c.name;
    EXPECT_EQ(c.interrupt, impl.Interrupt(&think.GetScript(), &goal->GetLua())) << c.name;
    // Activate and Terminate count as done whenever the call was made.
    EXPECT_TRUE(impl.Activate(&think.GetScript(), &goal->GetLua())) << c.name;
  }
  GoalScript args("Args", 3101);
  // Three arguments and a step of 0.5 join to "30.5"; the returned 0 means the goal goes on.
  EXPECT_EQ(kGoalContinue, args.Update(&think.GetScript(), &goal->GetLua(), 0.5f));
  EXPECT_EQ("30.5", Global("seen"));
  GoalScript bad("Bad", 3102);
  // Bad_Activate raises an error and Activate still gives true, so its result does not tell
  // whether the script worked.
  EXPECT_TRUE(bad.Activate(&think.GetScript(), &goal->GetLua()));
}

TEST_F(AiBindingTest, ALogicCallsItsPlanWithOneArgumentAndItsInterruptWithTwo) {
  ASSERT_TRUE(Run(-1, R"lua(
    function Plan(...) plan = tostring(select('#', ...)) end
    function Intr(...) intr = tostring(select('#', ...)) return true end
  )lua"));
  LogicEntry logic(1, "Plan", "Intr");
  // Plan gives back nothing and the call still counts as done.
  EXPECT_TRUE(logic.CallPlan(&think.GetScript()));
  EXPECT_TRUE(logic.CallInterrupt(&think.GetScript(), &goal->GetLua()));
  EXPECT_EQ("1", Global("plan"));
  EXPECT_EQ("2", Global("intr"));
  LogicEntry missing(2, "NoPlan", "NoIntr");
  EXPECT_FALSE(missing.CallPlan(&think.GetScript()));
  // A null goal is passed here only together with a function that does not exist.
  EXPECT_FALSE(missing.CallInterrupt(&think.GetScript(), nullptr));
  // Without a manager nothing is called.
  WorldAiManImpl::Destroy();
  EXPECT_FALSE(logic.CallPlan(&think.GetScript()));
  GoalScript orphan("One", 3103);
  EXPECT_EQ(kGoalFailed, orphan.Update(&think.GetScript(), &goal->GetLua(), 0.1f));
  // Unlike "Missing" in the test above, which had a state to call into, Activate is false once the
  // manager is gone.
  EXPECT_FALSE(orphan.Activate(&think.GetScript(), &goal->GetLua()));
}

// The search moves on by one character after each hit, so overlapping matches count too: "aa" is
// found twice in "aaa", at 0 and at 1.
int Count(const std::string& text, const std::string& part) {
  int n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

TEST_F(AiBindingTest, AFailingFunctionIsReportedOnceAndAFailingPlanOnceASecond) {
  ASSERT_TRUE(Run(-1, "function Broken_Update(ai, goal, step) error('broken goal') end"
                      " function BrokenPlan(ai) error('broken plan') end"));
  GoalScript broken("Broken", 3200);
  LogicEntry plan(7, "BrokenPlan", "");
  testing::internal::CaptureStderr();
  // The manager is not updated inside this loop, so its clock stands still and five failures of
  // each kind give one report each.
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(kGoalFailed, broken.Update(&think.GetScript(), &goal->GetLua(), 0.1f));
    EXPECT_FALSE(plan.CallPlan(&think.GetScript()));
  }
  // Half a second after the first report the failing plan stays quiet; the next update brings the
  // total to 1.1 seconds, and the plan is reported again.
  man->Update(0.5f);
  EXPECT_FALSE(plan.CallPlan(&think.GetScript()));
  man->Update(0.6f);
  EXPECT_FALSE(plan.CallPlan(&think.GetScript()));
  const std::string out = testing::internal::GetCapturedStderr();
  EXPECT_EQ(1, Count(out, "Broken_Update")) << out;
  // Seven failing plan calls, two reports.
  EXPECT_EQ(2, Count(out, "plan function BrokenPlan failed")) << out;
}


// Each expression is evaluated twice, with a filled row and with none, and then the members that
// write to the think are checked by its fields.
TEST_F(AiBindingTest, PlanningActionAndValueMembersAnswerFromTheThinkAndItsRow) {
  // The think's NpcThinkParam row: distance fields at 8..20, 0x58 = 25, 0x5F set.
  std::vector<tl_uint8> row(0x100, 0);
  const float near = 2.5f;
  std::memcpy(&row[8], &near, 4);
  row[0x58] = 25;
  row[0x5F] = 1;
  // This byte is what GetExcelParam(5) reads back as 8.
  row[0x48] = 8;
  // Members that do not read the row have the same text in both columns. The random members give
  // their lower bound here, so fixed answers can be expected; the widest integer range holds 2^32
  // values, a count that does not fit in 32 bits. HasGoal(3000) is true with an empty queue,
  // because it asks for registered goals.
  struct Case {
    const char* expression;
    const char* withRow;
    const char* withoutRow;
  } cases[] = {
      {"ai:GetDistParam(-1)", "2.5", "-1"},
      {"ai:GetDistParam(-5)", "3.4028234663853e+38", "-1"},
      {"ai:GetDistParam(3)", "-1", "-1"},
      {"ai:GetExcelParam(20)", "2.5", "0"},
      {"ai:GetExcelParam(5)", "8", "0"},
      {"ai:GetExcelParam(6)", "0", "0"},
      {"ai:DoAdmirer_ThinkAttr()", "true", "false"},
      {"ai:DoAdmirer_ThinkAttr_()", "1", "0"},
      {"ai:IsFinishTimer(4)", "true", "true"},
      {"ai:IsFinishTimer(-1)", "true", "true"},
      {"ai:HasGoal(-1)", "true", "true"},
      {"ai:HasGoal(3000)", "true", "true"},
      {"ai:HasGoal(4000)", "false", "false"},
      {"ai:HasTopSubgoal()", "false", "false"},
      {"ai:GetReplanningGoalID()", "-1", "-1"},
      {"ai:GetReplanningGoalAction()", "0", "0"},
      {"ai:GetRandam_Int(-5, -1)", "-5", "-5"},
      {"ai:GetRandam_Int(-2147483648, 2147483647)", "-2147483648", "-2147483648"},
      {"ai:GetRandam_Float(1, 3)", "1", "1"},
      {"ai:IsStartAttack()", "false", "false"},
      {"ai:IsEnableComboAttack()", "false", "false"},
  };
  for (bool withRow : {true, false}) {
    think.npcThinkParam.row = withRow ? SoloRow(row.data(), static_cast<tl_uint32>(row.size())) : SoloRow();
    for (const Case& c : cases) {
      ASSERT_TRUE(Run(-1, std::string("v = tostring(") + c.expression + ")")) << c.expression;
      EXPECT_EQ(withRow ? c.withRow : c.withoutRow, Global("v")) << c.expression << (withRow ? " (row)" : "");
    }
  }
  // Requests and switches reach the think.
  ASSERT_TRUE(Run(-1, "ai:SetAttackRequest(3000) ai:DoEzAction(1.5, 12) ai:SetIsForceBattleGoal()"
                      " ai:SetUserInterupt(63) ai:SetUserInterupt(64) ai:Replaning() ai:PrintText('x')"
                      " s = tostring(ai:IsForceBattleGoal())"));
  EXPECT_EQ(3000, think.attackRequest);
  EXPECT_TRUE(think.alreadyRequestAction);
  EXPECT_FLOAT_EQ(1.5f, think.ezActionTime);
  EXPECT_EQ(12, think.ezActionId);
  EXPECT_EQ("true", Global("s"));
  // Interrupt 63 is bit 31 of word 1 (63 = 32 + 31). Number 64 is ignored: had it wrapped round,
  // bit 0 of word 0 would be set.
  EXPECT_EQ(0x80000000u, think.userInterrupt[1]);
  EXPECT_EQ(0u, think.userInterrupt[0]);
  EXPECT_TRUE(think.replanRequest);
  // GetDamageLastFrame answers from damageThisFrame, with no frame step needed in between.
  think.damageThisFrame = 4.0f;
  ASSERT_TRUE(Run(-1, "ai:ClearForceBattleGoal() s = tostring(ai:IsForceBattleGoal()) d = tostring(ai:GetDamageLastFrame())"));
  EXPECT_EQ("false", Global("s"));
  EXPECT_EQ("4", Global("d"));
  think.npcThinkParam.row = SoloRow();
}

}  // namespace

}  // namespace aitest
