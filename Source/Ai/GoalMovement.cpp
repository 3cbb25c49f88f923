// The built-in movement goals: stay, back to home, the non-battle act, approach, move to
// somewhere, leave, keep distance and sideway move, with the ladder and door escape they
// share.
#include <cmath>
#include <new>

#include "Source/Ai/AiScript.h"
#include "Source/Ai/AiThink.h"
#include "Source/Ai/AiThinkTargeting.h"
#include "Source/Ai/GoalBuiltins.h"
#include "Source/Ai/GoalNode.h"
#include "Source/Ai/TargetCharaAccessor.h"
#include "Source/Navi/NaviMeshParts.h"
#include "Source/Navi/NvmAgentPath.h"
#include "Source/Navi/RouteManager.h"

namespace NS_ZARN {

namespace goalbase {

// The cast drops the fraction, so 1.9 gives 1 and -0.5 gives 0. A parameter that was not passed
// reads as 0.0f and so becomes 0, which the goals below then take as a real value, for example
// target kind 0.
tl_int32 IntParam(const GoalNode& node, tl_int32 index) { return static_cast<tl_int32>(node.GetParam(index)); }

// AddSubGoal reads kMaxParams floats from the pointer it gets, so a short list is first copied
// into a full array of zeros; passing the list's own storage would read past its end. Values
// beyond the fifteenth are dropped. False means that no node was added.
bool AddSub(GoalNode& node, tl_int32 id, tl_float32 life, std::initializer_list<tl_float32> params, bool front) {
  tl_float32 values[GoalNode::kMaxParams] = {};
  tl_int32 i = 0;
  for (tl_float32 p : params) {
    if (i < GoalNode::kMaxParams) values[i++] = p;
  }
  return front ? node.AddSubGoalFront(id, life, values) : node.AddSubGoal(id, life, values);
}

bool HasEnemyTarget(const AiThink& think) {
  const AiThinkTargeting* t = think.GetTargeting();
  return t && t->HasTopTarget();
}

bool OnLadder(const AiThink& think) { return think.GetLadderActState(-1) != -1; }

namespace {

// In states 6 and 7 no ladder goal is started: LadderEscape tests this in its mode 0,
// LadderInterrupt tests it for mode 1, and GoalMoveToSomewhere repeats the same test in its own
// Interrupt.
bool StandsAside(const AiThink& think) {
  const tl_int32 state = think.GetLadderActState(-1);
  return state == 6 || state == 7;
}

// The ladder node of the route's current path: the first node with the ladder flag met,
// from the last node toward the first, after a node without it.
tl_int32 LadderNodeOnPath(const AiThink& think, Vec4* at) {
  const RouteManager* route = think.GetRouteManager();
  const NvmAgentPath* agent = route ? route->GetAgentPath() : nullptr;
  if (!agent) return -1;
  const NvmRoute& r = agent->CurrentMeshRoute();
  const NaviMeshParts* part = static_cast<const NaviMeshParts*>(r.graph);
  // The pointer came from a static_cast of the route's graph, so a gate route is turned away
  // before it is used as mesh parts.
  if (!part || r.isGateRoute) return -1;
  // A ladder counts only with a plain node behind it on the route. For the path A, L1, L2, B the
  // walk meets B first and then returns L2. For A, L1, L2 the path ends on the ladder, both ladder
  // nodes are met before a plain one, and the result is -1. A ladder node whose centroid can't be
  // had is passed over and the walk goes on.
  bool passedPlain = false;
  for (auto it = r.path.rbegin(); it != r.path.rend(); ++it) {
    const bool ladder = part->TestNodeFlags(*it, 0x200000u);
    if (!ladder) {
      passedPlain = true;
    } else if (passedPlain && part->GetCentroidWorld(*it, at)) {
      return *it;
    }
  }
  return -1;
}

}  // namespace

// Queues a ladder goal in front of the node's sub-goals and answers whether it did. Mode 0 is what
// the Update methods use once OnLadder holds, mode 1 what the interrupts use before climbing. The
// first test lets callers repeat the call on each update: while a sub-goal or a ladder goal
// exists, nothing more is added.
bool LadderEscape(AiThink& think, GoalNode& node, tl_int32 mode) {
  if (node.GetSubGoalCount() >= 1 || think.HasGoalId(kLadderGoal)) return false;
  const AiThinkOwner* owner = think.GetThinkOwner();
  const AiVec4 p = owner ? owner->GetPosition() : AiVec4{0.0f, 0.0f, 0.0f, 1.0f};
  if (mode == 0) {
    if (StandsAside(think)) return false;
    const tl_float32 dy = think.moveTargetPos.y - p.y;
    // Heights within 0.2 of the character count as level. With the target at 3.0 and the character
    // at 1.0, dy is 2.0 and the direction 1; at 1.1 it is 0, and at 0.5 it is -1.
    const tl_float32 direction = dy >= 0.2f ? 1.0f : (dy <= -0.2f ? -1.0f : 0.0f);
    return AddSub(node, kLadderGoal, 3.0f, {3000.0f, -1.0f, direction}, true);
  }
  Vec4 at{0.0f, 0.0f, 0.0f, 1.0f};
  if (think.HasMoveRequest() && LadderNodeOnPath(think, &at) != -1) {
    const tl_float32 vx = at.x - p.x, vy = at.y - p.y, vz = at.z - p.z;
    const tl_float32 len = std::sqrt(vx * vx + vy * vy + vz * vz);
    // The ladder node must lie at least a collision height above or below, and steeply enough. A
    // node 4 across and 1 up has length 4.12 and ratio 0.24, so it is refused; 3 across and 1 up
    // gives 0.32 and passes that test. The zero length test must come before the division. A
    // refusal ends the call, without trying the ladder state below.
    if (std::fabs(vy) < think.GetCollisionHeight() || len <= 0.0f || std::fabs(vy) / len < 0.25f) return false;
    // A life of -1 lies outside the range IsLifeOver accepts, so this ladder goal has no time
    // limit, while the other two calls give it three seconds.
    return AddSub(node, kLadderGoal, -1.0f, {3000.0f, -1.0f, vy >= 0.0f ? 1.0f : 0.0f}, true);
  }
  if (think.GetLadderActState(IntParam(node, 1)) == -1) return false;
  // The end the way along the ladder leads to; a character acting at it keeps us off.
  const tl_int32 s = think.GetLadderDirMove();
  const tl_int32 end = s == 1 ? AiThink::kLadderUpperDummy : s == -1 ? AiThink::kLadderLowerDummy : -1;
  if (think.IsChrAroundLadderEdge(2.0f, end)) return false;
  return AddSub(node, kLadderGoal, 3.0f, {3000.0f, -1.0f, static_cast<tl_float32>(s)}, true);
}

// True only when a ladder goal was added. GoalNode::Interrupt then calls the handler a second
// time; by then the node has a sub-goal, LadderEscape refuses, and the ladder goal is not queued
// twice.
bool LadderInterrupt(AiThink& think, GoalNode& node) {
  if (!think.IsInterrupt(25) || StandsAside(think)) return false;
  return LadderEscape(think, node, 1);
}

}  // namespace goalbase

namespace {

using namespace goalbase;

struct GoalArgs {
  AiThink* think;
  GoalNode* node;
  bool ok() const { return think && node; }
};

// Either pointer may come out null independently of the other. Once ok() holds, ai itself is known
// to be non-null, since the think was taken from it; the goals rely on that when they call
// ai->MoveTo.
GoalArgs Args(AiScript* ai, GoalLua* goal) {
  return GoalArgs{ai ? ai->GetThink() : nullptr, goal ? goal->GetGoal() : nullptr};
}

// A native goal over a goal base: its registry name and its built-in class name.
template <class Base>
class NativeGoalOver : public Base {
 public:
  // The built-in name is kept as a pointer, not copied, so it has to outlive the goal. The classes
  // here pass string literals.
  NativeGoalOver(const char* name, const char* builtin, tl_int32 id) : Base(name, id), builtin_(builtin) {}
  const char* GetBuiltinName() const override { return builtin_; }

 private:
  const char* builtin_;
};

// A native goal.
using NativeGoal = NativeGoalOver<GoalImpl>;
// A native goal whose Activate, Terminate and Interrupt are its script functions.
using NativeScriptGoal = NativeGoalOver<GoalScript>;

// Goal_Stay (2): a five-second wait turning toward parameter 1, done once the enemy is
// nearer than parameter 0.
class GoalStay : public NativeGoal {
 public:
  GoalStay() : NativeGoal("Stay", "Goal_Stay", 2) {}
  bool Activate(AiScript* ai, GoalLua* goal) override {
    const GoalArgs a = Args(ai, goal);
    if (a.node) AddSub(*a.node, 2000, 5.0f, {a.node->GetParam(1)});
    return true;
  }
  tl_int32 Update(AiScript* ai, GoalLua* goal, tl_float32) override {
    const GoalArgs a = Args(ai, goal);
    // Without an enemy neither the ladder nor the distance is looked at, and the outcome is left
    // to the wait queued by Activate and to the goal's life.
    if (!a.ok() || !HasEnemyTarget(*a.think)) return kGoalContinue;
    if (OnLadder(*a.think)) {
      // The move goal then gets off the ladder through its own LadderEscape call. The count test
      // keeps updates on the ladder from piling up more move goals.
      if (a.node->GetSubGoalCount() == 0) AddSub(*a.node, kMoveGoal, 1.5f, {0.0f, 0.0f, 1.0f, -1.0f, 1.0f});
      return kGoalContinue;
    }
    return a.think->GetScript().GetDist(0) < a.node->GetParam(0) ? kGoalSuccess : kGoalContinue;
  }
};

// Goal_BackToHome (4): walks home, facing the enemy first; fails when the enemy comes
// near or once interrupted by kinds 2 and 3.
class GoalBackToHome : public NativeGoal {
 public:
  GoalBackToHome() : NativeGoal("BackToHome", "Goal_BackToHome", 4) {
    updateMin = 0.1f;
    updateMax = 0.3f;
  }
  // The walk is a move goal to kind 100 that inherits this goal's remaining life. Only the turn
  // kind differs between the two phases: 0 while facing the enemy, -1 after the switch in Update.
  static void AddWalkHome(GoalNode& node, tl_float32 turnKind) {
    AddSub(node, kMoveGoal, node.life, {100.0f, 0.0f, 0.0f, turnKind, 1.0f});
  }
  bool Activate(AiScript* ai, GoalLua* goal) override {
    const GoalArgs a = Args(ai, goal);
    if (!a.ok()) return true;
    const tl_float32 turnTime = static_cast<tl_float32>(a.think->npcThinkParam.row.U16(0x40, 0));
    const tl_float32 turnDistance = static_cast<tl_float32>(a.think->npcThinkParam.row.U16(0x42, 0));
    // With a turn time of 3 and a turn distance of 10, the walk starts facing the enemy whatever
    // the distance, because the time is positive. With a time of 0 it does so only for an enemy
    // nearer than 10; otherwise nothing is queued here and the walk is left to Update.
    // GoalNode::Update counts timers[0] down.
    if (turnTime > 0.0f || turnDistance > a.think->GetScript().GetDist(0)) AddWalkHome(*a.node, 0.0f);
    a.node->timers[0] = turnTime;
    return true;
  }
  tl_int32 Update(AiScript* ai, GoalLua* goal, tl_float32) override {
    const GoalArgs a = Args(ai, goal);
    if (!a.ok()) return kGoalFailed;
    const tl_float32 turnDistance = static_cast<tl_float32>(a.think->npcThinkParam.row.U16(0x42, 0));
    const bool enemy = HasEnemyTarget(*a.think);
    const tl_float32 d = a.think->GetScript().GetDist(0);
    if ((a.node->timers[0] <= 0.0f && d > turnDistance) || !enemy) {
      // numbers[0] makes the switch happen once. Without it each update past the turn time would
      // clear the walk and start it anew. It also means that an enemy who comes back within the
      // turn distance does not bring the facing phase back.
      if (a.node->numbers[0] == 0.0f) {
        a.node->ClearSubGoals();
        AddWalkHome(*a.node, -1.0f);
        a.node->numbers[0] = 1.0f;
      }
    }
    // This test comes after the switch and applies in both phases.
    if (enemy && d < a.node->GetParam(0)) return kGoalFailed;
    return a.node->timers[1] > 0.0f ? kGoalFailed : kGoalContinue;
  }
  bool Interrupt(AiScript* ai, GoalLua* goal) override {
    const GoalArgs a = Args(ai, goal);
    if (!a.ok() || !(a.think->IsInterrupt(2) || a.think->IsInterrupt(3))) return false;
    if (a.node->GetParam(1) > 0.0f) a.think->forceBattleGoal = true;
    // Interrupt can't end the goal itself, so it leaves a mark for the next Update. The mark is a
    // timer that counts down, hence a value that stays positive for more than a day. The second
    // call of a handled interrupt just writes the same values again.
    a.node->timers[1] = 99999.0f;
    return true;
  }
};

// Goal_NonBattleAct (5): the patrol the scripts fill; ends when an enemy matters, on a
// failure flag, and stands for a second where a path to the move point failed.
class GoalNonBattleAct : public NativeScriptGoal {
 public:
  GoalNonBattleAct() : NativeScriptGoal("NonBattleAct", "Goal_NonBattleAct", 5) {}
  tl_int32 Update(AiScript* ai, GoalLua* goal, tl_float32) override {
    const GoalArgs a = Args(ai, goal);
    if (!a.ok()) return kGoalFailed;
    if (HasEnemyTarget(*a.think)) {
      // A nonzero parameter 1 ends the patrol for an enemy at whatever distance. Otherwise
      // parameter 0 is the limit: with 10, an enemy at 8 ends it and one at 12 does not. A
      // negative limit switches the distance test off.
      if (a.node->GetParam(1) != 0.0f) return kGoalFailed;
      if (a.node->GetParam(0) >= 0.0f && a.think->GetScript().GetDist(0) < a.node->GetParam(0)) return kGoalFailed;
    }
    // Team help replies come with the team blackboard.
    if (a.node->timers[1] > 0.0f) return kGoalFailed;
    // The failed path is handled once per use of the node: numbers[0] stays 1 until Reset.
    // Otherwise the queue would be cleared again on later updates while the failure lasts, and the
    // one-second stay would keep restarting.
    if (a.node->numbers[0] == 0.0f && a.think->movePointNumber >= 0 && a.think->IsLastPathFindingFailed()) {
      a.think->StoreHomePosition();
      a.node->ClearSubGoals();
      AddSub(*a.node, 2, 1.0f, {});
      a.node->numbers[0] = 1.0f;
    }
    return kGoalContinue;
  }
};

// Goal_ApproachTarget (2015): the approach the scripts start; with its guard switch it
// ends on interrupt kind 5 as parameter 5 says, and fails on kind 2.
class GoalApproachTarget : public NativeScriptGoal {
 public:
  GoalApproachTarget() : NativeScriptGoal("ApproachTarget", "Goal_ApproachTarget", 2015) {}
  tl_int32 Update(AiScript* ai, GoalLua* goal, tl_float32) override {
    const GoalArgs a = Args(ai, goal);
    if (!a.ok() || IntParam(*a.node, 4) <= 0) return kGoalContinue;
    // Kind 2 is tested first, so it wins when both kinds are raised. Parameter 5 matters only for
    // kind 5: 1 succeeds, 3 fails, and other values let the approach go on.
    if (a.think->IsInterrupt(2)) return kGoalFailed;
    if (!a.think->IsInterrupt(5)) return kGoalContinue;
    const tl_int32 outcome = IntParam(*a.node, 5);
    return outcome == 1 ? kGoalSuccess : (outcome == 3 ? kGoalFailed : kGoalContinue);
  }
};

// Goal_MoveToSomewhere (2019): follows a path to a target kind. The door-failed flag and
// the remembered move target kind belong to the think that runs the goal (its number 0
// stays the goal's failure flag).
class GoalMoveToSomewhere : public NativeGoal {
 public:
  GoalMoveToSomewhere() : NativeGoal("MoveToSomewhere", "Goal_MoveToSomewhere", kMoveGoal) {}
  // Stores the kind on the think before asking for the path, because Activate reads it back and
  // Interrupt later searches for a door toward it. Activate uses this to start, Update to ask
  // again once the route is gone.
  static void Follow(AiThink& think, const GoalNode& node) {
    think.moveToSomewhereKind = IntParam(node, 0);
    think.moveMode = node.GetParam(4) > 0.0f ? 1 : 2;
    think.FollowPath(IntParam(node, 0), IntParam(node, 1), node.GetParam(2), node.GetParam(5));
  }
  bool Activate(AiScript* ai, GoalLua* goal) override {
    const GoalArgs a = Args(ai, goal);
    if (!a.ok()) return true;
    Follow(*a.think, *a.node);
    const tl_int32 kind = a.think->moveToSomewhereKind;
    // For these two kinds a failed path ends the goal. GoalNode::Update ignores what Activate
    // returns, so the failure is noted in numbers[0] and reported by the next Update. For the
    // other kinds the goal goes on until its life or another test ends it.
    if (a.think->IsLastPathFindingFailed() && (kind == 100 || kind == 111)) {
      a.think->StoreHomePosition();
      a.node->numbers[0] = 1.0f;
    }
    a.think->turnTargetKind = IntParam(*a.node, 3);
    return true;
  }
  tl_int32 Update(AiScript* ai, GoalLua* goal, tl_float32) override {
    const GoalArgs a = Args(ai, goal);
    if (!a.ok()) return kGoalFailed;
    // Stops GoalNode::Update from calling the move a success when a ladder or door sub-goal
    // succeeds and the queue runs empty. It is read right after this call returns, so setting it
    // here is in time. The field belongs to the implementation that all nodes with this id share.
    keepRunning = 1;
    // Written again on each update because other goals of the same think set this field too.
    a.think->turnTargetKind = IntParam(*a.node, 3);
    if (a.node->numbers[0] == 1.0f) return kGoalFailed;
    // The flag sits on the think and outlives this goal, so it is cleared as it is reported; left
    // set, it would fail the next move as well.
    if (a.think->moveDoorFailed) {
      a.think->moveDoorFailed = false;
      return kGoalFailed;
    }
    const tl_int32 kind = IntParam(*a.node, 0);
    tl_int32 v = 0;
    if (kind == 103) {
      v = a.think->UpdateInsideMovePoint() ? 1 : 0;
    } else if ((kind == 116 || kind == 117) && !a.think->objActReserve.requested) {
      // Toward the requested object action only while the reservation record has one.
      return kGoalFailed;
    }
    if (OnLadder(*a.think)) {
      LadderEscape(*a.think, *a.node, 0);
      return v;
    }
    if (a.think->IsArrived()) return kGoalSuccess;
    const RouteManager* route = a.think->GetRouteManager();
    // A new path is asked for only when the route has neither path mode nor nodes left, or has
    // lost its target. After a failed search nothing is asked again, which avoids a search on each
    // update, and a normal sound target is not followed anew either.
    const bool following = route && (route->IsPathMode() || route->GetRemainingNodeCount() > 0) &&
                           !route->GetCurrentTarget().IsEmpty();
    if (following || a.think->IsLastPathFindingFailed() || IsNormalSound(*a.think, kind)) return v;
    Follow(*a.think, *a.node);
    return v;
  }
  tl_int32 Terminate(AiScript* ai, GoalLua* goal) override {
    const GoalArgs a = Args(ai, goal);
    // The patrol moves to its next point only after success. GoalNode::Update stores lastResult
    // before it calls Terminate, and this test depends on that order.
    if (a.ok() && IntParam(*a.node, 0) == 103 && a.node->lastResult == kGoalSuccess) a.think->StepNextMovePoint();
    return 1;
  }
  bool Interrupt(AiScript* ai, GoalLua* goal) override {
    const GoalArgs a = Args(ai, goal);
    if (!a.ok()) return false;
    if (a.think->IsInterrupt(25)) {
      const tl_int32 state = a.think->GetLadderActState(-1);
      return state != 6 && state != 7 && LadderEscape(*a.think, *a.node, 1);
    }
    // A door that can be passed gets a five-second door goal in front of the queue; the count test
    // keeps the second call of the same interrupt from adding another. A door that can't be passed
    // leaves moveDoorFailed set, and the next Update fails the move.
    if (a.think->IsInterrupt(26) && a.node->GetSubGoalCount() == 0) {
      tl_int32 door = -1;
      if (a.think->FindDoorNode(a.think->moveToSomewhereKind, &door)) {
        if (a.think->CanPassDoorNode(door)) {
          AddSub(*a.node, kDoorGoal, 5.0f, {0.0f, 0.0f, 0.0f}, true);
          return true;
        }
        a.think->moveDoorFailed = true;
      }
    }
    return false;
  }

 private:
  static bool IsNormalSound(const AiThink& think, tl_int32 kind) {
    const AiThinkTargeting* t = think.GetTargeting();
    const ITargetCharaAccessor* a = think.GetTargetByKind(kind);
    return t && a && t->IsNormalSoundTarget(a);
  }
};

// The guard result of an outcome code: LeaveTarget keeps guarding on 0 and succeeds on
// 1; KeepDist and SidewayMove the other way round; 2 fails in all three.
tl_float32 GuardResult(tl_int32 code, bool leave) {
  if (code == 2) return -1.0f;
  if (code == 0) return leave ? 0.0f : 1.0f;
  if (code == 1) return leave ? 1.0f : 0.0f;
  return 1.0f;
}

// Goal_LeaveTarget (2016): backs away until the target is at the arrival distance.
class GoalLeaveTarget : public NativeGoal {
 public:
  GoalLeaveTarget() : NativeGoal("LeaveTarget", "Goal_LeaveTarget", 2016) {}
  bool Activate(AiScript* ai, GoalLua* goal) override {
    const GoalArgs a = Args(ai, goal);
    if (!a.ok()) return true;
    GoalNode& n = *a.node;
    const tl_int32 kind = IntParam(n, 0);
    // Already far enough: neither a move nor a guard is started, and the flag makes the next
    // Update succeed, even if the target has closed in by then.
    if (a.think->GetScript().GetDist(kind) >= n.GetParam(1)) {
      n.numbers[0] = 1.0f;
      return true;
    }
    a.think->turnTargetKind = IntParam(n, 2);
    // The move aims beyond the arrival distance, so that the test in Update is met on the way.
    // With a radius of 0.5 and an arrival distance of 5, it asks for (0.5 + 5) * 1.5 = 8.25.
    ai->MoveTo(kind, 6, (a.think->GetCollisionRadius() + n.GetParam(1)) * 1.5f, n.GetParam(3) > 0.0f, 0.0f);
    if (n.GetParam(4) > 0.0f) {
      AddSub(n, kGuardGoal, n.life,
             {n.GetParam(4), n.GetParam(2), GuardResult(IntParam(n, 5), true), n.GetParam(6) > 0.0f ? 1.0f : 0.0f});
    }
    return true;
  }
  tl_int32 Update(AiScript* ai, GoalLua* goal, tl_float32) override {
    const GoalArgs a = Args(ai, goal);
    if (!a.ok()) return kGoalFailed;
    if (OnLadder(*a.think)) {
      if (a.node->GetSubGoalCount() == 0) AddSub(*a.node, kLadderGoal, 3.0f, {3000.0f, -1.0f, 0.0f}, true);
      return kGoalContinue;
    }
    // The goal also succeeds when the move reports arrival, even if the target is still nearer
    // than parameter 1.
    if (a.think->GetScript().GetDist(IntParam(*a.node, 0)) >= a.node->GetParam(1) || a.node->numbers[0] > 0.00005f ||
        a.think->IsMoveArrived()) {
      return kGoalSuccess;
    }
    return kGoalContinue;
  }
  tl_int32 Terminate(AiScript* ai, GoalLua* goal) override {
    const GoalArgs a = Args(ai, goal);
    if (a.ok() && IntParam(*a.node, 0) == 103 && a.node->lastResult == kGoalSuccess) a.think->StepNextMovePoint();
    return 1;
  }
};

// Goal_KeepDist (2018): closes in or backs off until the distance lies in [min, max].
class GoalKeepDist : public NativeGoal {
 public:
  GoalKeepDist() : NativeGoal("KeepDist", "Goal_KeepDist", 2018) {
    updateMin = 0.1f;
    updateMax = 0.3f;
  }
  // Gives no move order. Update picks the side and orders the move, since the side can change
  // while the target moves.
  bool Activate(AiScript* ai, GoalLua* goal) override {
    const GoalArgs a = Args(ai, goal);
    if (!a.ok()) return true;
    GoalNode& n = *a.node;
    a.think->turnTargetKind = IntParam(n, 3);
    if (n.GetParam(5) > 0.0f) {
      AddSub(n, kGuardGoal, n.life,
             {n.GetParam(5), n.GetParam(3), GuardResult(IntParam(n, 6), false), n.GetParam(7) > 0.0f ? 1.0f : 0.0f});
    }
    return true;
  }
  tl_int32 Update(AiScript* ai, GoalLua* goal, tl_float32) override {
    const GoalArgs a = Args(ai, goal);
    if (!a.ok()) return kGoalFailed;
    GoalNode& n = *a.node;
    if (a.think->IsMoveArrived()) return kGoalSuccess;
    const tl_int32 kind = IntParam(n, 0);
    const tl_float32 d = a.think->GetScript().GetDist(kind);
    if (OnLadder(*a.think)) {
      LadderEscape(*a.think, n, 0);
      return kGoalContinue;
    }
    const tl_float32 lo = n.GetParam(1), hi = n.GetParam(2);
    // Both ends count as inside. With a range of 3 to 5, distance 4 succeeds, 8 moves in, and 2
    // backs off with 5 * 1.5 = 7.5 as the move distance. The order is given again on each update
    // outside the range.
    if (lo <= d && d <= hi) return kGoalSuccess;
    if (d > hi) {
      ai->MoveTo(kind, 0, 0.0f, n.GetParam(4) > 0.0f, 0.0f);
    } else {
      ai->MoveTo(kind, 6, hi * 1.5f, n.GetParam(4) > 0.0f, 0.0f);
    }
    return kGoalContinue;
  }
  tl_int32 Terminate(AiScript* ai, GoalLua* goal) override {
    const GoalArgs a = Args(ai, goal);
    if (a.ok() && IntParam(*a.node, 0) == 103 && a.node->lastResult == kGoalSuccess) a.think->StepNextMovePoint();
    return 1;
  }
  bool Interrupt(AiScript* ai, GoalLua* goal) override {
    const GoalArgs a = Args(ai, goal);
    return a.ok() && LadderInterrupt(*a.think, *a.node);
  }
};

// Goal_SidewayMove (2017): circles the target to the right or left by an angle.
class GoalSidewayMove : public NativeGoal {
 public:
  GoalSidewayMove() : NativeGoal("SidewayMove", "Goal_SidewayMove", 2017) {
    updateMin = 0.1f;
    updateMax = 0.3f;
  }
  bool Activate(AiScript* ai, GoalLua* goal) override {
    const GoalArgs a = Args(ai, goal);
    if (!a.ok()) return true;
    GoalNode& n = *a.node;
    const tl_int32 kind = IntParam(n, 0);
    const bool right = n.GetParam(1) > 0.0f;
    // The reference is set before the first CheckTurnAngleDiff, which follows at once and is
    // repeated by Update.
    ai->SetTurnReferenceDirection(kind);
    if ((n.GetParam(4) > 0.0f && n.life <= 0.0f) || a.think->CheckTurnAngleDiff(kind, right, n.GetParam(2))) {
      n.numbers[0] = 1.0f;
      return true;
    }
    if (n.GetParam(5) > 0.0f) {
      AddSub(n, kGuardGoal, n.life,
             {n.GetParam(5), n.GetParam(0), GuardResult(IntParam(n, 6), false), n.GetParam(4) > 0.0f ? 1.0f : 0.0f});
    }
    // The goal-scoped team record joins with the team blackboard.
    a.think->turnTargetKind = kind;
    // This switch is on the think and would still hold for later goals, so Terminate has to take
    // it back.
    a.think->moveLROnly = true;
    ai->MoveTo(-1, right ? 4 : 3, 10.0f, n.GetParam(3) > 0.0f, 0.0f);
    return true;
  }
  tl_int32 Update(AiScript* ai, GoalLua* goal, tl_float32) override {
    const GoalArgs a = Args(ai, goal);
    if (!a.ok()) return kGoalFailed;
    GoalNode& n = *a.node;
    if (OnLadder(*a.think)) {
      LadderEscape(*a.think, n, 0);
      return kGoalContinue;
    }
    // Where parameter 4 is positive, running out of life counts as success. GoalNode::Update asks
    // the goal before it looks at the life itself, so this answer comes ahead of the failure it
    // would otherwise give.
    if (n.numbers[0] > 0.00005f || (n.GetParam(4) > 0.0f && n.life <= 0.0f) ||
        a.think->CheckTurnAngleDiff(IntParam(n, 0), n.GetParam(1) > 0.0f, n.GetParam(2)) || a.think->IsMoveArrived()) {
      return kGoalSuccess;
    }
    return kGoalContinue;
  }
  tl_int32 Terminate(AiScript* ai, GoalLua*) override {
    // Needs only the think, so the switch is cleared even when the goal handle leads to no node.
    if (AiThink* think = ai ? ai->GetThink() : nullptr) think->moveLROnly = false;
    return 1;
  }
  bool Interrupt(AiScript* ai, GoalLua* goal) override {
    const GoalArgs a = Args(ai, goal);
    return a.ok() && LadderInterrupt(*a.think, *a.node);
  }
};

}  // namespace

// The caller receives a new object of its own. Null stands both for an id that is not listed and
// for a failed allocation.
GoalImpl* CreateBuiltinMovementGoal(tl_int32 id) {
  switch (id) {
    case 2: return new (std::nothrow) GoalStay();
    case 4: return new (std::nothrow) GoalBackToHome();
    case 5: return new (std::nothrow) GoalNonBattleAct();
    case 2015: return new (std::nothrow) GoalApproachTarget();
    case 2016: return new (std::nothrow) GoalLeaveTarget();
    case 2017: return new (std::nothrow) GoalSidewayMove();
    case 2018: return new (std::nothrow) GoalKeepDist();
    case kMoveGoal: return new (std::nothrow) GoalMoveToSomewhere();
    default: return nullptr;
  }
}

}  // namespace NS_ZARN
