// The goal tree and the think update: goal life and update due rules, parameters,
// sub-goal results, the front insertion, the pool limit, interrupts handled twice, the
// think's timers, user and debug interrupts, timed actions, action tracking, replanning
// and the point-patrol switch, and hostile goal scripts that change the tree from their
// own callbacks.
#include "Source/Ai/tests/AiTestSupport.h"

namespace aitest {

namespace {

// A character for the think: counts what the think tells it.
class FakeOwner : public AiThinkOwner {
 public:
  bool HasCharacter() const override { return true; }
  AiVec4 GetPosition() const override { return AiVec4{1.0f, 2.0f, 3.0f, 1.0f}; }
  bool IsActionMachineFlagged() const override { return flagged; }
  bool HasActionRequest() const override { return onLadder; }
  bool HasPendingActionRequest() const override { return onLadder; }
  tl_uint32 GetNodeFlags() const override { return nodeFlags; }
  bool HasChangedNode() const override { return changedNode; }
  tl_int32 FindNearestLadderObject() const override {
    ++ladderLookups;
    return ladder;
  }
  tl_uint32 nodeFlags = 0;
  bool changedNode = false;
  bool onLadder = false;
  tl_int32 ladder = -1;
  mutable int ladderLookups = 0;
  bool IsInAction() const override { return inAction; }
  void SetReplanPending(bool on) override { replanPending = on; }
  void SetEventGoal(bool on, tl_int32 counter) override {
    eventGoal = on;
    eventCounter = counter;
  }
  bool flagged = false;
  bool inAction = false;
  bool replanPending = false;
  bool eventGoal = false;
  tl_int32 eventCounter = 99;
};

// Goal scripts: def(name, result) makes the four functions of a goal, counting their
// calls in n["name.act"], n["name.upd"], n["name.term"], n["name.int"]; the update answers
// `result`, the interrupt function `interrupt`.
const char* kPrelude = R"(
n = {}
function count(k) n[k] = (n[k] or 0) + 1 end
function def(name, result, interrupt)
  _G[name .. '_Activate'] = function(ai, goal) count(name .. '.act') end
  _G[name .. '_Update'] = function(ai, goal, step) count(name .. '.upd') return result end
  _G[name .. '_Terminate'] = function(ai, goal) count(name .. '.term') end
  _G[name .. '_Interupt'] = function(ai, goal) count(name .. '.int') return interrupt or 0 end
end
REGISTER_GOAL(0, 'Top') def('Top', 0)
REGISTER_GOAL(3001, 'Run') def('Run', 0)
REGISTER_GOAL(3002, 'Done') def('Done', 1)
REGISTER_GOAL(3003, 'Fail') def('Fail', -1)
REGISTER_GOAL(3004, 'Catch') def('Catch', 0, 1)
REGISTER_GOAL_UPDATE_TIME(3001, 10, 10)
function Plan(ai) count('plan') ai:AddTopGoal(3001, -1) end
function Intr(ai, goal) count('intr') end
REGISTER_LOGIC_FUNC(1, 'Plan', 'Intr')
)";

class GoalTreeTest : public AiFixture {
 protected:
  void SetUp() override {
    AiFixture::SetUp();
    ASSERT_TRUE(Run(-1, kPrelude));
    think.SetupWithLogic(-1);
    ASSERT_NE(nullptr, think.GetTopGoal());
    top = think.GetTopGoal();
  }
  int Count(const std::string& key) {
    Run(-1, "tmp = tostring(n['" + key + "'] or 0)");
    return std::stoi(Global("tmp"));
  }
  GoalNode* Add(GoalNode* parent, tl_int32 id, tl_float32 life) {
    if (!parent->AddSubGoal(id, life, nullptr)) return nullptr;
    return parent->GetSubGoals().back();
  }

  AiThink think{nullptr, 0};
  GoalNode* top = nullptr;
};

TEST_F(GoalTreeTest, ALifeCountsDownAndForcesTheUpdateWhenItRunsOut) {
  FakeOwner owner;
  think.AttachOwner(&owner);
  think.SetReplanRequest(false);
  GoalNode* g = Add(top, 3001, 0.5f);
  ASSERT_NE(nullptr, g);
  const tl_float32 lifes[] = {0.3f, 0.1f, -0.1f};
  const tl_int32 results[] = {kGoalContinue, kGoalContinue, kGoalFailed};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(results[i], g->Update(0.2f)) << i;
    EXPECT_NEAR(lifes[i], g->life, 1e-6f) << i;
  }
  // Due at its first update (countdown 0) and at the third (life run out), not between.
  EXPECT_EQ(2, Count("Run.upd"));
  EXPECT_TRUE(think.replanRequest);
  EXPECT_TRUE(owner.replanPending);

  struct {
    tl_float32 life;
    tl_int32 first;
  } cases[] = {{-1.0f, kGoalContinue}, {-5.0f, kGoalContinue}, {0.0f, kGoalFailed}};
  for (const auto& c : cases) {
    GoalNode* h = Add(top, 3001, c.life);
    ASSERT_NE(nullptr, h);
    EXPECT_EQ(c.first, h->Update(0.2f)) << c.life;
    for (int i = 0; i < 50 && c.life < 0.0f; ++i) EXPECT_EQ(kGoalContinue, h->Update(0.2f)) << c.life;
  }
}

TEST_F(GoalTreeTest, TheWaitGoalTurnsTowardItsTargetKindUntilItsLifeIsOver) {
  ASSERT_TRUE(Run(-1, "REGISTER_GOAL(2000, 'Wait')"));
  struct {
    tl_float32 life;
    tl_int32 updatesUntilDone;  // the update that answers success
  } cases[] = {{0.5f, 3}, {0.0f, 1}, {-1.0f, 1}, {0.25f, 2}};
  for (const auto& c : cases) {
    tl_float32 p[GoalNode::kMaxParams] = {7.0f};
    ASSERT_TRUE(top->AddSubGoal(2000, c.life, p));
    GoalNode* wait = top->GetSubGoals().back();
    think.turnTargetKind = -2;
    for (tl_int32 u = 1; u <= c.updatesUntilDone; ++u) {
      const tl_int32 result = wait->Update(0.2f);
      // Each running update turns toward the kind; the success ends the goal, whose
      // termination resets the move request.
      const bool last = u == c.updatesUntilDone;
      EXPECT_EQ(last ? -2 : 7, think.turnTargetKind) << c.life << " update " << u;
      EXPECT_EQ(last ? kGoalSuccess : kGoalContinue, result) << c.life << " update " << u;
    }
    top->ClearSubGoals();
  }
}

TEST_F(GoalTreeTest, ParametersBeyondFiveAreStoredUpToTheLastNonZeroOne) {
  tl_float32 values[GoalNode::kMaxParams] = {1, 0, 0, 0, 0, 0, 0, 2, 0};
  ASSERT_TRUE(top->AddSubGoal(3001, 1.0f, values));
  GoalNode* g = top->FrontSubGoal();
  EXPECT_EQ((std::vector<tl_float32>{0.0f, 0.0f, 2.0f}), g->GetExtraParams());
  EXPECT_FLOAT_EQ(1.0f, g->GetParam(0));
  EXPECT_FLOAT_EQ(2.0f, g->GetParam(7));
  EXPECT_TRUE(g->IsExistParam(7));
  EXPECT_FALSE(g->IsExistParam(8));
  EXPECT_FALSE(g->IsExistParam(-1));
  EXPECT_FLOAT_EQ(0.0f, g->GetParam(-1));
  EXPECT_FLOAT_EQ(0.0f, g->GetParam(9));
  // All of 5..14 zero: no extra parameters; a negative id takes no node.
  ASSERT_TRUE(top->AddSubGoal(3001, 1.0f, nullptr));
  EXPECT_TRUE(top->GetSubGoals().back()->GetExtraParams().empty());
  EXPECT_FALSE(top->AddSubGoal(-1, 1.0f, nullptr));
  EXPECT_EQ(3, think.CountNodesInUse());
}

TEST_F(GoalTreeTest, AParentReactsToItsSubGoalsResult) {
  // The last sub-goal succeeds and the parent answers 0: the parent succeeds and is
  // terminated in the same update; with keep-running it goes on.
  for (tl_uint8 keep : {0, 1}) {
    top->ClearSubGoals();
    GoalNode* parent = Add(top, 3001, -1.0f);
    ASSERT_NE(nullptr, Add(parent, 3002, -1.0f));
    parent->GetImpl()->keepRunning = keep;
    EXPECT_EQ(keep ? kGoalContinue : kGoalSuccess, parent->Update(0.1f)) << int(keep);
    EXPECT_EQ(kGoalSuccess, parent->lastSubGoalResult);
    EXPECT_EQ(keep != 0, parent->HasFlag(GoalNode::kActivated)) << int(keep);
    EXPECT_EQ(0, parent->GetSubGoalCount());
    parent->GetImpl()->keepRunning = 0;
  }
  // A failed sub-goal stays at the front and the parent sees -1.
  top->ClearSubGoals();
  GoalNode* parent = Add(top, 3001, -1.0f);
  GoalNode* failing = Add(parent, 3003, -1.0f);
  EXPECT_EQ(kGoalContinue, parent->Update(0.1f));
  EXPECT_EQ(kGoalFailed, parent->lastSubGoalResult);
  EXPECT_EQ(failing, parent->FrontSubGoal());
  EXPECT_TRUE(failing->HasFlag(GoalNode::kActivated));
  EXPECT_EQ(0, Count("Fail.term"));
  EXPECT_TRUE(think.replanRequest);
}

TEST_F(GoalTreeTest, AFrontGoalDisplacesTheRunningOneWithoutTerminatingIt) {
  GoalNode* parent = Add(top, 3001, -1.0f);
  GoalNode* old = Add(parent, 3001, -1.0f);
  parent->Update(0.1f);
  ASSERT_EQ(2, Count("Run.act"));  // the parent's and the old front's
  ASSERT_TRUE(parent->AddSubGoalFront(3002, -1.0f, nullptr));
  EXPECT_FALSE(old->HasFlag(GoalNode::kActivated));
  EXPECT_EQ(0, Count("Run.term"));
  parent->Update(0.1f);  // the new front succeeds; the old one is activated again
  EXPECT_EQ(old, parent->FrontSubGoal());
  EXPECT_TRUE(old->HasFlag(GoalNode::kActivated));
  EXPECT_EQ(3, Count("Run.act"));
  EXPECT_EQ(0, Count("Run.term"));
  // An id not at the front removes nothing, even when queued further back.
  ASSERT_TRUE(parent->AddSubGoal(3002, -1.0f, nullptr));
  EXPECT_EQ(0, parent->ClearSeriesSubGoals(3002));
  EXPECT_EQ(2, parent->GetSubGoalCount());
  EXPECT_EQ(1, parent->ClearSeriesSubGoals(3001));
  EXPECT_EQ(1, Count("Run.term"));
}

TEST_F(GoalTreeTest, TheThirtyThirdNodeFailsAndTheScriptCallAnswersFalse) {
  for (int i = 1; i < AiThink::kPoolSize; ++i) ASSERT_TRUE(top->AddSubGoal(3001, -1.0f, nullptr)) << i;
  EXPECT_EQ(AiThink::kPoolSize, think.CountNodesInUse());
  EXPECT_FALSE(top->AddSubGoal(3001, -1.0f, nullptr));
  EXPECT_EQ(nullptr, GoalNode::Create(&think, 3001));
  SetObject("ai", &think.GetScript());
  ASSERT_TRUE(Run(-1, "full = tostring(ai:AddTopGoal(3001, 1))"));
  EXPECT_EQ("false", Global("full"));
  top->ClearSubGoals();
  EXPECT_EQ(1, think.CountNodesInUse());
}

TEST_F(GoalTreeTest, TheDeepestGoalThatHandlesAnInterruptWinsAndIsCalledTwice) {
  GoalNode* catcher = Add(top, 3004, -1.0f);
  GoalNode* inner = Add(catcher, 3001, -1.0f);
  const tl_uint32 bits[2] = {1u, 0u};
  EXPECT_TRUE(top->Interrupt(bits));
  EXPECT_EQ(1, Count("Run.int"));
  EXPECT_EQ(2, Count("Catch.int"));
  EXPECT_EQ(0, Count("Top.int"));
  EXPECT_TRUE(inner->HasFlag(GoalNode::kActivated));
  // No-interrupt goals are not asked.
  catcher->GetImpl()->noInterrupt = true;
  EXPECT_FALSE(top->Interrupt(bits));
  EXPECT_EQ(2, Count("Catch.int"));
  catcher->GetImpl()->noInterrupt = false;
}

TEST_F(GoalTreeTest, ASubGoalThatRefillsItsParentDuringItsUpdateLeavesTheNewGoalsQueued) {
  // The node of the clearing goal is taken again at once by the first new goal: the
  // parent must not remove it as if it were the goal that just succeeded.
  ASSERT_TRUE(Run(-1, "REGISTER_GOAL(3910, 'Refill') def('Refill', 1)"
                      " function Refill_Update(ai, goal, step) parent:ClearSubGoal()"
                      " parent:AddSubGoal(3001, -1) parent:AddSubGoal(3002, -1) return 1 end"));
  GoalNode* parent = Add(top, 3001, -1.0f);
  GoalNode* refill = Add(parent, 3910, -1.0f);
  SetObject("parent", &parent->GetLua());
  EXPECT_EQ(kGoalContinue, parent->Update(0.1f));
  ASSERT_EQ(2, parent->GetSubGoalCount());
  EXPECT_EQ(refill, parent->FrontSubGoal());  // the same node, its next use
  EXPECT_EQ(3001, parent->FrontSubGoal()->GetGoalId());
  EXPECT_EQ(3002, parent->GetSubGoals().back()->GetGoalId());
  EXPECT_EQ(4, think.CountNodesInUse());
  Run(-1, "parent = nil");
}

// ---- the think update

class ThinkUpdateTest : public GoalTreeTest {
 protected:
  void SetUp() override {
    GoalTreeTest::SetUp();
    think.SetLogic(man->FindLogicFunc(1));
    ASSERT_NE(nullptr, think.GetLogic());
    think.AttachOwner(&owner);
  }
  FakeOwner owner;
};

TEST_F(ThinkUpdateTest, TheFirstUpdatePlansAndTheTopGoalRunsItsPlan) {
  think.Update(0.1f);
  EXPECT_EQ(1, Count("plan"));
  EXPECT_EQ(1, think.GetDebugRecord().planCalls);
  ASSERT_NE(nullptr, top->FrontSubGoal());
  EXPECT_EQ(3001, top->FrontSubGoal()->GetGoalId());
  EXPECT_FALSE(owner.replanPending);
  for (int i = 0; i < 5; ++i) think.Update(0.1f);
  EXPECT_EQ(1, Count("plan"));
  EXPECT_EQ(1, Count("Run.act"));
  EXPECT_EQ(6, Count("Top.upd"));
  // A goal that fails asks for a plan; the next update replans.
  top->FrontSubGoal()->AddSubGoal(3003, -1.0f, nullptr);
  think.Update(0.1f);
  EXPECT_TRUE(think.replanRequest);
  think.Update(0.1f);
  EXPECT_EQ(2, Count("plan"));
  EXPECT_EQ(2, think.CountNodesInUse());
}

TEST_F(ThinkUpdateTest, TimersUserInterruptsAndTimedActions) {
  think.timers[0] = 0.05f;
  think.Update(0.1f);
  EXPECT_NEAR(-0.05f, think.timers[0], 1e-6f);
  // A user interrupt is raised in both normal passes of two updates of 0.25 s, then gone.
  think.SetUserInterrupt(40);
  think.SetUserInterrupt(64);  // ignored
  bool ok = true;
  think.IsInterrupt(64, &ok);
  EXPECT_FALSE(ok);
  for (int i = 0; i < 3; ++i) {
    think.Update(0.25f);
    EXPECT_EQ(i < 2 ? 1u << 8 : 0u, think.GetDebugRecord().lastInterrupt[1]) << i;
  }
  EXPECT_EQ(2, Count("intr"));
  // Never in event mode.
  think.eventControl = true;
  think.SetUserInterrupt(40);
  think.Update(0.1f);
  EXPECT_EQ(2, Count("intr"));
  think.eventControl = false;
  // DoEzAction: requested in every update until its time has run out; 0 requests nothing.
  think.DoEzAction(1.5f, 7);
  for (int i = 0; i < 4; ++i) {
    think.alreadyRequestAction = false;
    think.Update(0.5f);
    EXPECT_EQ(i < 3 ? 7 : -1, think.attackRequest) << i;
    EXPECT_EQ(i < 3, think.alreadyRequestAction) << i;
  }
  think.DoEzAction(0.0f, 8);
  think.Update(0.5f);
  EXPECT_EQ(-1, think.attackRequest);
}

TEST_F(ThinkUpdateTest, AnAttackRequestIsSeenByTheNextUpdatesTrackingOnly) {
  think.Update(0.1f);
  owner.flagged = owner.inAction = true;
  think.RequestAttack(12);
  EXPECT_FALSE(think.actionStarted);
  think.Update(0.1f);
  EXPECT_TRUE(think.actionStarted);
  EXPECT_EQ(12, think.lastActionId);
  EXPECT_EQ(-1, think.attackRequest);
  owner.inAction = false;
  think.Update(0.1f);
  EXPECT_FALSE(think.actionStarted);
  EXPECT_TRUE(think.finishActionRequest);
}

TEST_F(ThinkUpdateTest, AThinkWithoutLogicCountsDownAndNeverPlansOrDispatches) {
  think.SetLogic(nullptr);
  think.timers[1] = 1.0f;
  think.SetUserInterrupt(3);
  for (int i = 0; i < 4; ++i) think.Update(0.1f);
  EXPECT_NEAR(0.6f, think.timers[1], 1e-5f);
  EXPECT_EQ(0, Count("plan"));
  EXPECT_EQ(0, Count("intr"));
}

TEST_F(ThinkUpdateTest, EventGoalsReplaceThePlan) {
  const tl_float32 params[10] = {-1.0f};
  think.Update(0.1f);
  EXPECT_FALSE(think.AddEventGoal(-1, params));
  EXPECT_EQ(nullptr, top->FrontSubGoal());
  EXPECT_TRUE(think.AddEventGoal(2000, params));
  ASSERT_NE(nullptr, top->FrontSubGoal());
  EXPECT_TRUE(top->FrontSubGoal()->HasFlag(GoalNode::kEventGoal));
  EXPECT_EQ(2, top->FrontSubGoal()->category);
  EXPECT_TRUE(owner.eventGoal);
  EXPECT_EQ(0, owner.eventCounter);
  top->ClearSubGoals();
  EXPECT_FALSE(owner.eventGoal);
  EXPECT_EQ(-2, owner.eventCounter);
}

TEST_F(ThinkUpdateTest, LadderAndDoorNodesRaiseTheirInterruptsAtTheirCheckTimes) {
  // A row that lets the character use ladders and doors.
  tl_uint8 row[0x68] = {};
  row[0x60] = 0x04 | 0x10;
  think.npcThinkParam.row = SoloRow(row, sizeof(row));
  auto raised = [&](tl_int32 bit) { return (think.GetDebugRecord().lastInterrupt[bit / 32] >> (bit % 32) & 1u) != 0; };
  // Standing still on a ladder node: a lookup every 0.7 s (here every sixth update of 1/8 s).
  owner.nodeFlags = 0x200000u;
  owner.ladder = 0x00100005;
  std::vector<int> lookupsAt;
  for (int u = 1; u <= 24; ++u) {
    const int before = owner.ladderLookups;
    think.Update(0.125f);
    if (owner.ladderLookups != before) lookupsAt.push_back(u);
  }
  EXPECT_EQ((std::vector<int>{6, 12, 18, 24}), lookupsAt);
  EXPECT_EQ(0x00100005, think.ladderObjHandle);
  // The sensing of one update raises interrupt 25 in the next pass.
  think.Update(0.125f);
  EXPECT_TRUE(raised(25));
  think.Update(0.125f);
  EXPECT_FALSE(raised(25));
  // Walking across nodes: every update looks; on a ladder (an action request) none does;
  // without a ladder object nothing is sensed.
  owner.changedNode = true;
  owner.ladderLookups = 0;
  for (int u = 0; u < 5; ++u) think.Update(0.125f);
  EXPECT_EQ(5, owner.ladderLookups);
  owner.onLadder = true;
  for (int u = 0; u < 5; ++u) think.Update(0.125f);
  EXPECT_EQ(5, owner.ladderLookups);
  owner.onLadder = false;
  owner.ladder = -1;
  think.Update(0.125f);
  think.Update(0.125f);
  EXPECT_FALSE(raised(25));
  // A door node raises interrupt 26, never while a goal 2056 is in the pool.
  owner.nodeFlags = 0x80000u;
  think.Update(0.125f);
  think.Update(0.125f);
  EXPECT_TRUE(raised(26));
  ASSERT_TRUE(top->AddSubGoal(AiThink::kGoalIdDoor, -1.0f, nullptr));
  think.Update(0.125f);  // its pass still raises what the update before sensed
  for (int u = 0; u < 10; ++u) {
    think.Update(0.125f);
    EXPECT_FALSE(raised(26)) << u;
  }
  // A row without the door bit never senses doors.
  top->ClearSubGoals();
  row[0x60] = 0x04;
  think.Update(0.125f);
  for (int u = 0; u < 10; ++u) {
    think.Update(0.125f);
    EXPECT_FALSE(raised(26)) << u;
  }
}

TEST_F(ThinkUpdateTest, DebugSwitches) {
  // Point patrol keeps Goal_NonBattleAct and never plans until cleared.
  ASSERT_TRUE(Run(-1, "REGISTER_GOAL(5, 'NonBattle')"));
  think.Update(0.1f);
  think.SetPointPatrol(true);
  for (int i = 0; i < 5; ++i) {
    think.Update(0.1f);
    ASSERT_NE(nullptr, top->FrontSubGoal());
    EXPECT_EQ(AiThink::kGoalIdNonBattleAct, top->FrontSubGoal()->GetGoalId());
    EXPECT_FLOAT_EQ(-1.0f, top->FrontSubGoal()->life);
  }
  EXPECT_EQ(1, Count("plan"));
  think.SetPointPatrol(false);
  EXPECT_EQ(2, Count("plan"));
  // Index 63 is the high bit of the second word; the words join the pass only while the
  // menu exists.
  think.SetDebugInterrupt(63);
  EXPECT_EQ(0x80000000u, think.GetDebugRecord().interrupt[1]);
  think.SetDebugInterrupt(64);
  EXPECT_EQ(63, think.GetDebugRecord().interruptIndex);
  think.SetDebugMenuOpen(true);
  think.Update(0.1f);
  EXPECT_EQ(0x80000000u, think.GetDebugRecord().lastInterrupt[1]);
  EXPECT_EQ(0u, think.GetDebugRecord().interrupt[1]);
  think.SetDebugMenuOpen(false);
  think.SetDebugInterrupt(63);
  think.Update(0.1f);
  EXPECT_EQ(0u, think.GetDebugRecord().lastInterrupt[1]);
}

// ---- hostile goal scripts: each changes the tree from its own callbacks through the
// GoalLua objects it keeps; the pool stays consistent and nothing is used after return.

TEST_F(ThinkUpdateTest, GoalScriptsThatChangeTheTreeFromTheirCallbacksLeaveThePoolConsistent) {
  const char* hostile[] = {
      // the sub-goal clears its parent's sub-goals (itself included) during its update
      "function H_Update(ai, goal, step) parent:ClearSubGoal() return 1 end",
      // ... and queues new ones in the cleared parent
      "function H_Update(ai, goal, step) parent:ClearSubGoal() parent:AddSubGoal(3900, -1)"
      " parent:AddSubGoal(3001, -1) return 1 end",
      // its termination queues goals in the parent that is being cleared
      "function H_Terminate(ai, goal) parent:AddSubGoal(3900, -1) end"
      " function H_Update(ai, goal, step) return -1 end",
      // it puts a goal in front of itself and fails
      "function H_Update(ai, goal, step) parent:AddSubGoal_Front(3900, -1, 0) return -1 end",
      // it keeps itself and is used again after returning to the pool
      "function H_Update(ai, goal, step) kept = goal return 1 end"
      " function Top_Update(ai, goal, step) if kept then kept:AddSubGoal(3001, -1) kept:ClearSubGoal()"
      " kept:GetParam(7) end return 0 end",
      // its activation clears the parent and fills the pool
      "function H_Activate(ai, goal) parent:ClearSubGoal() for i = 1, 40 do parent:AddSubGoal(3900, -1) end end",
      // its interrupt function clears the whole plan
      "function H_Interupt(ai, goal) parent:ClearSubGoal() return 1 end",
  };
  for (const char* script : hostile) {
    SCOPED_TRACE(script);
    ASSERT_TRUE(Run(-1, "kept = nil REGISTER_GOAL(3900, 'H') def('H', 0) def('Top', 0)"
                        " def('Mid', 0)"
                        " Mid_Activate = function(ai, goal) count('Mid.act') parent = goal end REGISTER_GOAL(3901, 'Mid')"
                        " function Plan(ai) count('plan') ai:AddTopGoal(3901, -1) end"
                        " function Mid_Update(ai, goal, step) if goal:GetSubGoalNum() == 0 then"
                        " goal:AddSubGoal(3900, -1) goal:AddSubGoal(3002, -1) end return 0 end"));
    ASSERT_TRUE(Run(-1, script));
    auto t = std::make_unique<AiThink>(nullptr, 0);
    t->SetupWithLogic(-1);
    t->SetLogic(man->FindLogicFunc(1));
    t->AttachOwner(&owner);
    SetObject("ai", &t->GetScript());
    for (int i = 0; i < 30; ++i) {
      if (i % 5 == 4) t->SetUserInterrupt(2);
      t->Update(0.1f);
      // Every node in use hangs in the tree below the top goal.
      std::vector<const GoalNode*> todo{t->GetTopGoal()};
      int reachable = 0;
      while (!todo.empty()) {
        const GoalNode* n = todo.back();
        todo.pop_back();
        ASSERT_TRUE(n->InUse());
        ++reachable;
        for (const GoalNode* s : n->GetSubGoals()) {
          ASSERT_EQ(n, s->GetParent());
          todo.push_back(s);
        }
      }
      ASSERT_EQ(t->CountNodesInUse(), reachable) << i;
    }
    EXPECT_GT(Count("plan"), 0);
    EXPECT_GT(Count("Mid.act"), 0);
    Run(-1, "parent = nil kept = nil");
    t.reset();
  }
}


TEST_F(ThinkUpdateTest, AGoalObjectKeptAfterItsGoalEndedNeverReachesTheNodesNextGoal) {
  // K keeps its goal object and succeeds (its node goes back to the pool); P then adds N,
  // which takes that node, and uses the kept object: it must address nothing.
  ASSERT_TRUE(Run(-1, "kept = nil added = false"
                      " REGISTER_GOAL(3910, 'K') def('K', 0) function K_Update(ai, goal, step) kept = goal return 1 end"
                      " REGISTER_GOAL(3911, 'N') def('N', 0)"
                      " REGISTER_GOAL(3913, 'X') def('X', 0)"
                      " REGISTER_GOAL(3912, 'P') def('P', 0) def('Top', 0)"
                      " function P_Activate(ai, goal) goal:AddSubGoal(3910, -1) end"
                      " function P_Update(ai, goal, step)"
                      "   if kept and not added then added = true goal:AddSubGoal(3911, -1) end"
                      "   if added then kept:SetNumber(0, 42) kept:AddSubGoal(3913, -1) seen = kept:GetNumber(0) end"
                      "   return 0 end"
                      " function Plan(ai) ai:AddTopGoal(3912, -1) end"));
  auto t = std::make_unique<AiThink>(nullptr, 0);
  t->SetupWithLogic(-1);
  t->SetLogic(man->FindLogicFunc(1));
  t->AttachOwner(&owner);
  SetObject("ai", &t->GetScript());
  for (int i = 0; i < 6; ++i) t->Update(0.1f);
  ASSERT_TRUE(Run(-1, "tmp = tostring(added)"));
  ASSERT_EQ("true", Global("tmp"));
  ASSERT_FALSE(t->HasGoalId(3910));
  ASSERT_TRUE(t->HasGoalId(3911));
  EXPECT_FALSE(t->HasGoalId(3913));
  for (tl_int32 i = 0; i < AiThink::kPoolSize; ++i) {
    const GoalNode* n = t->GetPoolNode(i);
    if (n->InUse()) {
      EXPECT_NE(42.0f, n->numbers[0]) << "goal " << n->GetGoalId();
    }
  }
  ASSERT_TRUE(Run(-1, "tmp = tostring(seen)"));
  EXPECT_EQ("0", Global("tmp"));
  Run(-1, "kept = nil seen = nil added = nil");
  t.reset();
}

}  // namespace

}  // namespace aitest
