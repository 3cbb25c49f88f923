/*
 * Turns goal ids into implementations and carries the calls of scripted goals and logics into the
 * AI Lua state. CreateGoalImpl prefers built-in classes and falls back to GoalScript, which calls
 * Lua functions by names joined once in the constructor. Each call first fetches the Lua manager
 * through the world AI manager, so a missing manager or state becomes a failed call and not a
 * crash. LogicEntry does the same for plan and interrupt functions and limits how often plan
 * failures are traced.
 */
#include "Source/Ai/GoalImpl.h"

#include <new>

#include "ClassLibrary/Core/Script/TLScriptEngine.h"
#include "ClassLibrary/Core/System/TLTrace.h"
#include "ClassLibrary/Core/Text/TLFormat.h"
#include "Source/Ai/AiLuaMan.h"
#include "Source/Ai/AiThink.h"
#include "Source/Ai/GoalBuiltins.h"
#include "Source/Ai/GoalNode.h"
#include "Source/Ai/WorldAiManImpl.h"
#include "Source/Sys/GameMan/GameMan.h"

namespace NS_ZARN {

namespace {

TLBasicStringA Joined(const char* name, const char* suffix) {
  TLBasicStringA text(name ? name : "");
  text += suffix;
  return text;
}

// Null also when the manager exists but holds no Lua state, so callers need this one test.
AiLuaMan* Lua() {
  WorldAiManImpl* man = WorldAiManImpl::GetInstance();
  AiLuaMan* lua = man ? man->GetAiLuaMan() : nullptr;
  return lua && lua->GetLua() ? lua : nullptr;
}

// The single value a call returned, when it returned exactly one.
bool SingleValue(const TLSC::TLScriptCallResult& result, tl_int32 status, TLSC::TLScriptObjectProxy** value) {
  if (status != 0 || result.GetCount() != 1) return false;
  *value = result.GetValue(0);
  return *value != nullptr;
}

// A built-in goal until its own class is written: nothing to do, so it is done at once.
class BuiltinGoal : public GoalImpl {
 public:
  // Serves as the fallback for an id that has a built-in name but got no object from the group
  // factories. Its first Update succeeds, so such a goal does not block those queued after it.
  BuiltinGoal(const char* builtin, tl_int32 id) : GoalImpl(builtin, id), builtin_(builtin) {}
  tl_int32 Update(AiScript*, GoalLua*, tl_float32) override { return kGoalSuccess; }
  const char* GetBuiltinName() const override { return builtin_; }

 private:
  const char* builtin_;
};

// Goal_Wait (2000): stands, turning toward the target kind of parameter 0, until its
// life is over (at once for a life of 0 or less).
class GoalWait : public BuiltinGoal {
 public:
  GoalWait(const char* builtin, tl_int32 id) : BuiltinGoal(builtin, id) {}
  tl_int32 Update(AiScript* ai, GoalLua* goal, tl_float32) override {
    GoalNode* node = goal ? goal->GetGoal() : nullptr;
    AiThink* think = ai ? ai->GetThink() : nullptr;
    // Without a node there is no life to wait for, so the goal ends. A missing think only skips
    // the turning.
    if (!node) return kGoalSuccess;
    if (think) think->turnTargetKind = static_cast<tl_int32>(node->GetParam(0));
    return node->life <= 0.0f ? kGoalSuccess : kGoalContinue;
  }
};

}  // namespace

GoalImpl::GoalImpl(const char* name, tl_int32 id)
    : name_(name ? name : ""),
      activate_(Joined(name, "_Activate")),
      update_(Joined(name, "_Update")),
      terminate_(Joined(name, "_Terminate")),
      interrupt_(Joined(name, "_Interupt")),
      id_(id) {}

GoalImpl::~GoalImpl() {}

// These defaults let a built-in goal override just what it needs: activation is accepted,
// termination reports 1 and interrupts are not claimed.
bool GoalImpl::Activate(AiScript*, GoalLua*) { return true; }
tl_int32 GoalImpl::Terminate(AiScript*, GoalLua*) { return 1; }
bool GoalImpl::Interrupt(AiScript*, GoalLua*) { return false; }

bool GoalImpl::AddDebugParamName(tl_int32 index, const char* name, tl_int32 value) {
  GameMan* game = GameMan::GetInstance();
  if (!game || !game->GetDebugParent(0)) return false;
  try {
    // The index is stored in one byte, so 256 would come back as 0. Copying the name or growing
    // the list may throw; the catch turns that into false and the list stays as it was.
    debugParams_.push_back(DebugParam{static_cast<tl_uint8>(index), TLBasicStringA(name ? name : ""), value});
  } catch (...) {
    return false;
  }
  return true;
}

void GoalImpl::DebugLine(TLString& out) const {
  tl_wchar line[256];
  TLFormatW(line, 256, u"%4d|%d(%.1f-%.1f)|%d|%d|%hS", id_, noUpdate ? 1 : 0, static_cast<tl_float64>(updateMin),
             static_cast<tl_float64>(updateMax), noInterrupt ? 1 : 0, static_cast<tl_int32>(comboAttackCancel),
             name_.c_str());
  out = line;
}

tl_float32 GetUpdateInterval(const GoalImpl& impl) {
  GameMan* game = GameMan::GetInstance();
  const tl_float32 r = game ? game->RandomFloat() : 0.0f;
  // With bounds 0.1 and 0.5, a random 0.5 gives 0.3. Equal bounds give that same value whatever
  // the random number, and two zeros give no wait.
  return impl.updateMin + r * (impl.updateMax - impl.updateMin);
}

// ---- scripted goals

bool GoalScript::Activate(AiScript* ai, GoalLua* goal) {
  AiLuaMan* lua = Lua();
  if (!lua) return false;
  TLSC::TLScriptCallResult result;
  return lua->CallScriptWithAiGoal(result, GetActivateFunction(), ai, goal) >= 0;
}

tl_int32 GoalScript::Update(AiScript* ai, GoalLua* goal, tl_float32 step) {
  AiLuaMan* lua = Lua();
  if (!lua) return kGoalFailed;
  TLSC::TLScriptCallResult result;
  const tl_int32 status = lua->CallScriptWithAiGoalNumber(result, GetUpdateFunction(), ai, goal, step);
  TLSC::TLScriptObjectProxy* value = nullptr;
  // The script must return exactly one value. A function that returns nothing, or two values,
  // fails its goal, as does a call with a nonzero status.
  if (!SingleValue(result, status, &value)) return kGoalFailed;
  // Passed on as it is, without limiting it to the three GoalResult values.
  return value->GetInteger();
}

tl_int32 GoalScript::Terminate(AiScript* ai, GoalLua* goal) {
  AiLuaMan* lua = Lua();
  if (!lua) return 0;
  TLSC::TLScriptCallResult result;
  return lua->CallScriptWithAiGoal(result, GetTerminateFunction(), ai, goal) >= 0 ? 1 : 0;
}

bool GoalScript::Interrupt(AiScript* ai, GoalLua* goal) {
  AiLuaMan* lua = Lua();
  if (!lua) return false;
  TLSC::TLScriptCallResult result;
  const tl_int32 status = lua->CallScriptWithAiGoal(result, GetInterruptFunction(), ai, goal);
  TLSC::TLScriptObjectProxy* value = nullptr;
  // A script error counts as an interrupt not claimed, and any nonzero integer counts as claimed.
  return SingleValue(result, status, &value) && value->GetInteger() != 0;
}

// ---- creation by id

const char* GetBuiltinGoalName(tl_int32 id) {
  // An id listed here never becomes a GoalScript, so adding a row without a class makes that goal
  // finish at once through BuiltinGoal.
  static const struct {
    tl_int32 id;
    const char* name;
  } kBuiltins[] = {
      {2, "Goal_Stay"},           {4, "Goal_BackToHome"},     {5, "Goal_NonBattleAct"},    {2000, "Goal_Wait"},
      {2015, "Goal_ApproachTarget"}, {2016, "Goal_LeaveTarget"}, {2017, "Goal_SidewayMove"}, {2018, "Goal_KeepDist"},
      {2019, "Goal_MoveToSomewhere"}, {2020, "Goal_SpinStep"},  {2101, "Goal_Guard"},        {2107, "Goal_ApproachStep"},
      {2113, "Goal_Parry"},       {2200, "Goal_CommonAttack"},
  };
  for (const auto& b : kBuiltins) {
    if (b.id == id) return b.name;
  }
  return nullptr;
}

// The order decides which class wins: the wait goal, the movement group, the action group, the
// plain fallback for named ids, then the script. Id 2107 gets its class from the action group,
// while an id such as 3000, if the movement group does not claim it, becomes a GoalScript. The
// caller owns the new object.
GoalImpl* CreateGoalImpl(tl_int32 id, const char* name) {
  if (id == 2000) return new (std::nothrow) GoalWait(GetBuiltinGoalName(id), id);
  if (GoalImpl* movement = CreateBuiltinMovementGoal(id)) return movement;
  if (GoalImpl* action = CreateBuiltinActionGoal(id)) return action;
  if (const char* builtin = GetBuiltinGoalName(id)) return new (std::nothrow) BuiltinGoal(builtin, id);
  return new (std::nothrow) GoalScript(name, id);
}

// ---- logics

LogicEntry::LogicEntry(tl_int32 id, const char* planFunction, const char* interruptFunction)
    : id_(id), plan_(planFunction ? planFunction : ""), interrupt_(interruptFunction ? interruptFunction : "") {}

// Success needs a status of exactly 0, stricter than the activation of a scripted goal, which
// accepts positive values too.
bool LogicEntry::CallPlan(AiScript* ai) {
  AiLuaMan* lua = Lua();
  if (!lua) return false;
  TLSC::TLScriptCallResult result;
  const tl_int32 status = lua->CallScriptWithAi(result, plan_.c_str(), ai);
  if (status == 0) return true;
  WorldAiManImpl* man = WorldAiManImpl::GetInstance();
  const tl_float64 now = man ? man->GetElapsed() : 0.0;
  // The very low starting time lets the first failure through. Failures at 10.0, 10.5 and 11.0 are
  // traced at 10.0 and 11.0. The time is kept per entry, so one failing logic does not silence
  // another.
  if (now - lastReport_ >= 1.0) {
    lastReport_ = now;
    TLTrace("AI logic %d: plan function %s failed (code %d)\n", id_, plan_.c_str(), status);
  }
  return false;
}

// True says that the call went through, not that the script claimed the interrupt; its return
// value is not read. Failures are not traced here.
bool LogicEntry::CallInterrupt(AiScript* ai, GoalLua* goal) {
  AiLuaMan* lua = Lua();
  if (!lua) return false;
  TLSC::TLScriptCallResult result;
  return lua->CallScriptWithAiGoal(result, interrupt_.c_str(), ai, goal) == 0;
}

}  // namespace NS_ZARN
