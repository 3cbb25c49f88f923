// Goal implementations: one per registered goal id (per block or common), shared by every
// running goal of that id. Fourteen ids have built-in goals; any other id gets a
// GoalScript, whose four operations call the Lua functions named after the goal
// (name + "_Activate", "_Update", "_Terminate", "_Interupt") in the AI Lua state.
// LogicEntry is a think logic: the plan and interrupt functions registered under an id.
//
// One thread: the character pass (the AI Lua state's thread).
#pragma once

#include <vector>

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "ClassLibrary/Core/Text/TLString.h"

namespace NS_ZARN {

class AiScript;
class GoalLua;

// Goal results.
enum GoalResult : tl_int32 { kGoalFailed = -1, kGoalContinue = 0, kGoalSuccess = 1 };

class GoalImpl {
 public:
  struct DebugParam {
    tl_uint8 index;
    TLBasicStringA name;
    tl_int32 value;
  };

  GoalImpl(const char* name, tl_int32 id);
  virtual ~GoalImpl();
  GoalImpl(const GoalImpl&) = delete;
  GoalImpl& operator=(const GoalImpl&) = delete;

  virtual bool Activate(AiScript* ai, GoalLua* goal);
  virtual tl_int32 Update(AiScript* ai, GoalLua* goal, tl_float32 step) = 0;
  virtual tl_int32 Terminate(AiScript* ai, GoalLua* goal);
  virtual bool Interrupt(AiScript* ai, GoalLua* goal);
  // The built-in class's name ("Goal_Wait"), or null for a scripted goal.
  virtual const char* GetBuiltinName() const { return nullptr; }

  const char* GetName() const { return name_.c_str(); }
  const char* GetActivateFunction() const { return activate_.c_str(); }
  const char* GetUpdateFunction() const { return update_.c_str(); }
  const char* GetTerminateFunction() const { return terminate_.c_str(); }
  const char* GetInterruptFunction() const { return interrupt_.c_str(); }
  tl_int32 GetId() const { return id_; }

  // Appends a debug parameter name; false (nothing stored) while the AI debug menu is
  // absent or when the heap is exhausted.
  bool AddDebugParamName(tl_int32 index, const char* name, tl_int32 value);
  const std::vector<DebugParam>& GetDebugParams() const { return debugParams_; }
  // "%4d|%d(%.1f-%.1f)|%d|%d|%hS" for the common goal list.
  void DebugLine(TLString& out) const;

  bool noUpdate = false;
  bool noInterrupt = false;
  tl_float32 updateMin = 0.1f;
  tl_float32 updateMax = 0.1f;
  tl_uint8 keepRunning = 0;
  tl_uint8 comboAttackCancel = 0;

 private:
  TLBasicStringA name_;
  TLBasicStringA activate_;
  TLBasicStringA update_;
  TLBasicStringA terminate_;
  TLBasicStringA interrupt_;
  tl_int32 id_;
  std::vector<DebugParam> debugParams_;
};

// The interval to the next update of a running goal: min + r (max - min), r uniform in
// [0, 1) from the game manager's generator (min without one).
tl_float32 GetUpdateInterval(const GoalImpl& impl);

class GoalScript : public GoalImpl {
 public:
  using GoalImpl::GoalImpl;
  // Each answers as if the function had failed when the world AI manager has no Lua
  // state: Activate and Terminate false, Update -1, Interrupt false.
  bool Activate(AiScript* ai, GoalLua* goal) override;
  tl_int32 Update(AiScript* ai, GoalLua* goal, tl_float32 step) override;
  tl_int32 Terminate(AiScript* ai, GoalLua* goal) override;
  bool Interrupt(AiScript* ai, GoalLua* goal) override;
};

// The built-in goal class of an id (2, 4, 5, 2000, 2015..2020, 2101, 2107, 2113, 2200),
// or null for any other id.
const char* GetBuiltinGoalName(tl_int32 id);

// The implementation for the id: its built-in goal, whatever the name, or a GoalScript
// with the name. Null when the heap is exhausted.
GoalImpl* CreateGoalImpl(tl_int32 id, const char* name);

class LogicEntry {
 public:
  LogicEntry(tl_int32 id, const char* planFunction, const char* interruptFunction);
  tl_int32 GetId() const { return id_; }
  const char* GetPlanFunction() const { return plan_.c_str(); }
  const char* GetInterruptFunction() const { return interrupt_.c_str(); }
  // The plan function with the AiScript object; the interrupt function with it and the
  // given GoalLua. True when the call was made; false when it failed or there is no AI
  // Lua state. A failing plan function is reported at most once a second.
  bool CallPlan(AiScript* ai);
  bool CallInterrupt(AiScript* ai, GoalLua* goal);

 private:
  tl_int32 id_;
  TLBasicStringA plan_;
  TLBasicStringA interrupt_;
  tl_float64 lastReport_ = -1.0e9;
};

}  // namespace NS_ZARN
