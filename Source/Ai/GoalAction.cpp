// The built-in goals that make the character act: the spin step and the approach by
// steps, the guard, the attack wrapper of the guard break and the parry, and the common
// attack that requests one attack and decides whether the chain goes on.
#include <cmath>
#include <new>

#include "Source/Ai/AiScript.h"
#include "Source/Ai/AiThink.h"
#include "Source/Ai/GoalBuiltins.h"
#include "Source/Ai/GoalNode.h"

namespace NS_ZARN {

namespace {

using namespace goalbase;

// One implementation object serves all running goals of its id, so these classes keep no data of a
// single goal in members. Progress goes into the node (numbers, timers, lastSubGoalResult) and the
// requests into the think.
struct ActionArgs {
  AiThink* think;
  GoalNode* node;
  bool ok() const { return think && node; }
};

// Either pointer may come out null. The goals then let Activate return true and fail in Update.
ActionArgs ArgsOf(AiScript* ai, GoalLua* goal) {
  return ActionArgs{ai ? ai->GetThink() : nullptr, goal ? goal->GetGoal() : nullptr};
}

class ActionGoal : public GoalImpl {
 public:
  // Zero for both bounds makes GetUpdateInterval return 0, so no wait is put between updates. The
  // builtin pointer is stored, not copied, so it must outlive the goal; string literals do.
  ActionGoal(const char* name, const char* builtin, tl_int32 id, bool everyFrame) : GoalImpl(name, id), builtin_(builtin) {
    if (everyFrame) updateMin = updateMax = 0.0f;
  }
  const char* GetBuiltinName() const override { return builtin_; }

 private:
  const char* builtin_;
};

void RequestAction(AiThink& think, tl_int32 action) {
  think.attackRequest = action;
  think.alreadyRequestAction = true;
}

// A request counts as running or finished only together with alreadyRequestAction, so a start or
// finish flag without a request made by a goal is ignored.
bool RequestRunning(const AiThink& think) { return think.alreadyRequestAction && think.actionStarted; }
bool RequestFinished(const AiThink& think) { return think.alreadyRequestAction && think.finishActionRequest; }
// The action controller takes a new request while it holds none.
bool AcceptsRequest(const AiThink& think) { return think.GetThinkOwner() && !think.GetThinkOwner()->HasActionRequest(); }

// Goal_SpinStep (2020): turns toward its target for a while, then steps, refusing a step
// that would leave the navigation mesh.
class GoalSpinStep : public ActionGoal {
 public:
  GoalSpinStep() : ActionGoal("SpinStep", "Goal_SpinStep", kStepGoal, true) {}
  // With a positive parameter 4, the mesh is tested at that distance in the direction of parameter
  // 3 before stepping. A refusal is noted in number 0, because Activate cannot report failure by
  // itself; Update turns the note into kGoalFailed.
  static void StepRequest(AiThink& think, GoalNode& node) {
    if (node.GetParam(4) > 0.0f && !think.IsOnNearMesh(IntParam(node, 3), node.GetParam(4))) {
      node.numbers[0] = 1.0f;
      return;
    }
    RequestAction(think, IntParam(node, 0));
  }
  bool Activate(AiScript* ai, GoalLua* goal) override {
    const ActionArgs a = ArgsOf(ai, goal);
    if (!a.ok()) return true;
    // Parameter 2 is the time allowed for turning. For example -1 becomes 1.5, while 0 skips the
    // turn and steps at once, whatever the facing.
    const tl_float32 t = a.node->GetParam(2) < 0.0f ? 1.5f : a.node->GetParam(2);
    a.node->timers[0] = t;
    if (t > 0.0f) a.think->turnTargetKind = IntParam(*a.node, 1);
    if (a.think->IsLookToTarget(IntParam(*a.node, 1), 10.0f) || t <= 0.0f) StepRequest(*a.think, *a.node);
    return true;
  }
  tl_int32 Update(AiScript* ai, GoalLua* goal, tl_float32) override {
    const ActionArgs a = ArgsOf(ai, goal);
    if (!a.ok()) return kGoalFailed;
    GoalNode& n = *a.node;
    AiThink& think = *a.think;
    if (OnLadder(think)) {
      // One sub-goal is enough: without this test a new move goal would be queued at each update
      // spent on the ladder.
      if (n.GetSubGoalCount() > 0) return kGoalContinue;
      AddSub(n, kMoveGoal, 1.5f, {HasEnemyTarget(think) ? 0.0f : 100.0f, 0.0f, 1.0f, -1.0f, 1.0f});
      return kGoalContinue;
    }
    // The combo window counts only while the request is running; the cancel windows count without
    // that condition.
    const bool done = (RequestRunning(think) && ai->IsEnableComboAttack()) || ai->IsEnableCancelMove() ||
                      ai->IsEnableCancelStep() || RequestFinished(think);
    // A refused step is tested before success, so a cancel window open at the same moment cannot
    // turn the refusal into success.
    if (n.numbers[0] != 0.0f) return kGoalFailed;
    if (done) return kGoalSuccess;
    if (!RequestRunning(think) && (think.IsLookToTarget(IntParam(n, 1), 10.0f) || n.timers[0] <= 0.0f)) {
      StepRequest(think, n);
    }
    // Tested again because StepRequest may have refused the step just above.
    if (n.numbers[0] != 0.0f) return kGoalFailed;
    think.turnTargetKind = IntParam(n, 1);
    return kGoalContinue;
  }
  bool Interrupt(AiScript* ai, GoalLua* goal) override {
    const ActionArgs a = ArgsOf(ai, goal);
    return a.ok() && LadderInterrupt(*a.think, *a.node);
  }
};

// Goal_ApproachStep (2107): steps toward the target until it is near enough.
class GoalApproachStep : public ActionGoal {
 public:
  GoalApproachStep() : ActionGoal("ApproachStep", "Goal_ApproachStep", 2107, true) {}
  static void AddStep(GoalNode& n) { AddSub(n, kStepGoal, 5.0f, {n.GetParam(0), n.GetParam(1)}); }
  bool Activate(AiScript* ai, GoalLua* goal) override {
    const ActionArgs a = ArgsOf(ai, goal);
    if (a.ok()) AddStep(*a.node);
    return true;
  }
  tl_int32 Update(AiScript* ai, GoalLua* goal, tl_float32) override {
    const ActionArgs a = ArgsOf(ai, goal);
    if (!a.ok()) return kGoalFailed;
    // The distance is tested before another step is added. With parameter 2 at 3.0, a distance of
    // 2.9 succeeds, while exactly 3.0 goes on stepping.
    if (a.think->GetScript().GetDist(IntParam(*a.node, 1)) < a.node->GetParam(2)) return kGoalSuccess;
    const tl_int32 last = a.node->lastSubGoalResult;
    // A failed step is followed by another just like a successful one, so a refused step does not
    // end the approach. The goal itself fails only without its arguments.
    if (a.node->GetSubGoalCount() == 0 && (last == 1 || last == -1)) AddStep(*a.node);
    return kGoalContinue;
  }
};

// Goal_Guard (2101): holds the guard action, renewed every update, until its result
// rules or its life end it.
class GoalGuard : public ActionGoal {
 public:
  GoalGuard() : ActionGoal("Guard", "Goal_Guard", kGuardGoal, true) {}
  bool Activate(AiScript* ai, GoalLua* goal) override {
    const ActionArgs a = ArgsOf(ai, goal);
    if (a.ok()) RequestAction(*a.think, IntParam(*a.node, 0));
    return true;
  }
  tl_int32 Update(AiScript* ai, GoalLua* goal, tl_float32) override {
    const ActionArgs a = ArgsOf(ai, goal);
    if (!a.ok()) return kGoalFailed;
    GoalNode& n = *a.node;
    AiThink& think = *a.think;
    if (OnLadder(think)) {
      LadderEscape(think, n, 0);
    } else {
      think.turnTargetKind = IntParam(n, 1);
      // Asked for again at each update off the ladder, without checking whether the action
      // controller is free.
      RequestAction(think, IntParam(n, 0));
      if (RequestFinished(think) || ai->IsEnableComboAttack() || ai->IsEnableCancelMove() || ai->IsEnableCancelStep()) {
        // Interrupt 2 comes before the configured result, so it fails the guard even when
        // parameter 2 asks for success.
        if (think.IsInterrupt(2)) return kGoalFailed;
        // Parameter 2 is returned as the goal result: 1 succeeds, -1 fails, and 0 keeps guarding
        // until the life runs out.
        if (IntParam(n, 2) != 0) return IntParam(n, 2);
      }
    }
    // Also reached on a ladder. When time runs out, parameter 3 above 0 makes that a success.
    if (n.life <= 0.0f) return n.GetParam(3) > 0.0f ? kGoalSuccess : kGoalFailed;
    return kGoalContinue;
  }
};

// Goal_GuardBreakAttackBase: one attack of the scripts' choosing, taken over by
// interrupt kind 22 (a compile-time bit of the 64 interrupt kinds).
class GoalGuardBreakAttackBase : public ActionGoal {
 public:
  static constexpr tl_uint32 kWatchedInterrupt = 22;
  static_assert(kWatchedInterrupt < 64, "the watched interrupt is one of the 64 interrupt kinds");

  GoalGuardBreakAttackBase(const char* builtin, tl_int32 id) : ActionGoal("Parry", builtin, id, true) {}
  bool Activate(AiScript* ai, GoalLua* goal) override {
    const ActionArgs a = ArgsOf(ai, goal);
    if (!a.ok()) return true;
    GoalNode& n = *a.node;
    // The fixed values fill parameters 3 to 8 of the common attack: a facing limit of 180 when
    // judging, 1.5 of turning time, a facing limit of 10 before the request, then combo, cancel
    // and interrupt 9 handling switched on. The attack starts with the life this goal has at
    // activation.
    AddSub(n, kAttackGoal, n.life, {n.GetParam(0), n.GetParam(1), n.GetParam(2), 180.0f, 1.5f, 10.0f, 1.0f, 1.0f, 1.0f});
    return true;
  }
  // Reports neither success nor failure itself; the attack is carried out by the sub-goal.
  tl_int32 Update(AiScript*, GoalLua*, tl_float32) override { return kGoalContinue; }
  bool Interrupt(AiScript* ai, GoalLua*) override {
    AiThink* think = ai ? ai->GetThink() : nullptr;
    return think && think->IsInterrupt(static_cast<tl_int32>(kWatchedInterrupt));
  }
};

// Goal_Parry (2113): the attack wrapper that notes interrupt kind 2 in its number 1.
class GoalParry : public GoalGuardBreakAttackBase {
 public:
  GoalParry() : GoalGuardBreakAttackBase("Goal_Parry", 2113) {}
  // Returns false even when the interrupt is seen, so it leaves only the note in the node and does
  // not claim the interrupt.
  bool Interrupt(AiScript* ai, GoalLua* goal) override {
    const ActionArgs a = ArgsOf(ai, goal);
    if (a.ok() && a.think->IsInterrupt(2)) a.node->numbers[1] = 2.0f;
    return false;
  }
};

// Goal_CommonAttack (2200; its Terminate and Interrupt are its script functions).
class GoalCommonAttack : public GoalScript {
 public:
  GoalCommonAttack() : GoalScript("CommonAttack", kAttackGoal) {}
  const char* GetBuiltinName() const override { return "Goal_CommonAttack"; }
  bool Activate(AiScript* ai, GoalLua* goal) override {
    const ActionArgs a = ArgsOf(ai, goal);
    if (!a.ok()) return true;
    GoalNode& n = *a.node;
    n.turnBeforeAttackTimer = n.GetParam(4);
    // If the controller is busy or the character does not yet face the target, nothing is
    // requested here and Update tries again. A parameter 4 of 0 or less drops the facing
    // condition.
    if (AcceptsRequest(*a.think) && (a.think->IsLookToTarget(IntParam(n, 1), n.GetParam(5)) || n.turnBeforeAttackTimer <= 0.0f)) {
      RequestAction(*a.think, Variant(*a.think, n));
    }
    // The goal-scoped team record joins with the team services. The attack target is
    // remembered as the targeting system's last target.
    a.think->SetLastTarget(IntParam(n, 1));
    return true;
  }
  tl_int32 Update(AiScript* ai, GoalLua* goal, tl_float32) override {
    const ActionArgs a = ArgsOf(ai, goal);
    if (!a.ok()) return kGoalFailed;
    GoalNode& n = *a.node;
    AiThink& think = *a.think;
    const tl_int32 kind = IntParam(n, 1);
    // A positive parameter 9 leaves the turn target as it is during the attack.
    if (!(n.GetParam(9) > 0.0f)) think.turnTargetKind = kind;
    // Each bit is one reason to judge or end the attack. With no bit set, the goal just waits or
    // places its request.
    tl_uint32 f = 0;
    if (n.GetParam(6) > 0.0f && ai->IsEnableComboAttack()) f |= 0x01;
    if (n.GetParam(7) > 0.0f && ai->IsEnableCancelMove()) f |= 0x02;
    if (n.GetParam(7) > 0.0f && ai->IsEnableCancelStep()) f |= 0x04;
    if (RequestFinished(think)) f |= 0x08;
    if (n.GetParam(8) > 0.0f && think.IsInterrupt(9)) f |= 0x10;
    if (think.GetThinkOwner() && think.GetThinkOwner()->IsActionFlagBit0()) f |= 0x20;
    if (OnLadder(think)) f |= 0x40;
    if (think.thrown) f |= 0x80;
    if (ai->IsEnableCancelAttack()) f |= 0x100;
    bool combo = false;
    tl_int32 result = kGoalContinue;
    if (f == 0) {
      if (!RequestRunning(think) && AcceptsRequest(think) &&
          (think.IsLookToTarget(kind, n.GetParam(5)) || n.turnBeforeAttackTimer <= 0.0f)) {
        RequestAction(think, Variant(think, n));
      }
    } else {
      // Number 1 keeps the decision: 1 for success, -1 for failure, 0 for undecided. Once set it
      // is not judged again, so later movement of the target cannot reverse it.
      if (n.numbers[1] == 0.0f) {
        // Starting value when several states hold at once: the ladder fails before a throw
        // succeeds, and a throw goes before the owner's action flag. The judgements below may
        // replace it.
        tl_float32 b = (f & 0x40) ? -1.0f : (f & 0x80) ? 1.0f : (f & 0x20) ? -1.0f : 0.0f;
        if (f & 0x01) {
          const GoalNode* next = NextQueued(n);
          // A combo window is judged only if the next queued goal permits combo cancelling.
          // Otherwise this bit alone leaves the attack undecided and running.
          if (next && next->GetImpl() && next->GetImpl()->comboAttackCancel) {
            combo = true;
            b = Judge(ai, think, n);
          }
        }
        if (f & (0x02 | 0x04 | 0x08 | 0x100)) b = Judge(ai, think, n);
        if (f & 0x10) {
          // Interrupt 9 looks at range alone, ignoring hit and facing, and overrides the values
          // found above.
          b = InRange(ai, think, n) ? 1.0f : -1.0f;
          n.numbers[1] = b;
        } else if (b != 0.0f) {
          n.numbers[1] = b;
        }
      }
      const tl_float32 decided = n.numbers[1];
      // A decision may be stored before it is reported. The owner's action flag alone (0x20)
      // stores -1 but the goal continues; when the request finishes, the bits are 0x28 and the
      // stored -1 is returned. In the same way, a failed combo judgement waits for another bit,
      // while a successful one ends the goal at once.
      const bool reports = (f & (0x10 | 0x40 | 0x80 | 0x02 | 0x04 | 0x08 | 0x100)) || ((f & 0x01) && decided != -1.0f);
      if (decided != 0.0f && reports) {
        result = static_cast<tl_int32>(decided);
        think.thrown = false;
      }
    }
    // Written at each update, so the permission falls back to false as soon as no combo is judged.
    think.comboCancelPermission = combo;
    return result;
  }

  // The attack for a target above (a + 1000) or below (a + 1100) by the signed height
  // measure of the target (AiScript::GetSignedHeightMeasure).
  static tl_int32 Variant(const AiThink& think, const GoalNode& n) {
    const tl_int32 a = IntParam(n, 0);
    const tl_float32 measure = think.GetScript().GetSignedHeightMeasure(IntParam(n, 1));
    const tl_float32 above = n.GetParam(10), below = n.GetParam(11);
    if (above > 0.0f && measure >= above) return a + 1000;
    if (below > 0.0f && measure <= -below) return a + 1100;
    return a;
  }

 private:
  static bool InRange(AiScript* ai, const AiThink& think, const GoalNode& n) {
    const tl_float32 d = think.GetScript().GetDist(IntParam(n, 1));
    const tl_float32 p2 = n.GetParam(2);
    // A negative parameter 2 is not a distance but a key for GetDistParam: -1 looks up entry -1. A
    // distance equal to the range still counts as inside.
    const tl_float32 r = p2 < 0.0f ? ai->GetDistParam(static_cast<int>(p2)) : p2;
    return r >= d;
  }
  static tl_float32 Judge(AiScript* ai, const AiThink& think, const GoalNode& n) {
    // A hit settles the judgement without looking at range or facing. Otherwise both must hold for
    // the chain to go on.
    if (think.hitAttack) return 1.0f;
    if (!InRange(ai, think, n)) return -1.0f;
    return think.IsLookToTarget(IntParam(n, 1), n.GetParam(3)) ? 1.0f : -1.0f;
  }
  // The goal queued after the running one: the second sub-goal of the first ancestor
  // with at least two.
  static const GoalNode* NextQueued(const GoalNode& n) {
    // If the parent holds only this attack, the search climbs on: a grandparent holding the parent
    // and then X gives X. This relies on the running sub-goal being first in its list.
    for (const GoalNode* up = n.GetParent(); up; up = up->GetParent()) {
      if (up->GetSubGoalCount() >= 2) return up->GetSubGoals()[1];
    }
    return nullptr;
  }
};

}  // namespace

// Null stands for an id outside this group and also for an exhausted heap; the result alone does
// not tell them apart.
GoalImpl* CreateBuiltinActionGoal(tl_int32 id) {
  switch (id) {
    case kStepGoal: return new (std::nothrow) GoalSpinStep();
    case 2107: return new (std::nothrow) GoalApproachStep();
    case kGuardGoal: return new (std::nothrow) GoalGuard();
    case 2113: return new (std::nothrow) GoalParry();
    case kAttackGoal: return new (std::nothrow) GoalCommonAttack();
    default: return nullptr;
  }
}

}  // namespace NS_ZARN
