// The AI scripts' two objects: AiScript, the think of one character as its scripts see
// it, and GoalLua, one running goal as its script functions see it. Their script methods
// are listed in AiScriptMethods.inl and GoalLuaMethods.inl, one binding a line; the same
// tables declare the members here and register them by name (AiScriptBindings.cpp).
// Every member acts on the think or the goal; without one it answers its neutral value
// (false, -1, 0 or nothing).
#pragma once

#include "ClassLibrary/Core/Reflection/TLReflection.h"

namespace NS_ZARN {

class AiThink;
class GoalNode;

class AiScript {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  AiScript() {}
  explicit AiScript(AiThink* think) : think_(think) {}
  virtual ~AiScript() {}
  AiThink* GetThink() const { return think_; }

#define GW_AI_METHOD(script, member, R, CV, def, ...) R member(__VA_ARGS__) CV;
#define GW_AI_METHOD_OWN GW_AI_METHOD
#include "Source/Ai/AiScriptMethods.inl"
#undef GW_AI_METHOD_OWN
#undef GW_AI_METHOD

  // The signed height measure of a target kind, for the built-in goals: with n the unit
  // vector from the character to the kind's position (direction type 0, distance 0),
  // 180 n.y^2, negated below; 180 when the two positions coincide (n is zero then); 0
  // without a think, a character or a position.
  float GetSignedHeightMeasure(int kind) const;

 private:
  bool AddTopGoalForm(int id, float life, const float* params, int count);

  AiThink* think_ = nullptr;
};

class GoalLua {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  GoalLua() {}
  explicit GoalLua(GoalNode* goal) : goal_(goal) {}
  // A script's handle on one use of the node: it addresses the node only while the node
  // still holds that use (its generation), never the goal the node holds next.
  GoalLua(GoalNode* goal, tl_uint32 generation) : goal_(goal), generation_(generation), boundToUse_(true) {}
  virtual ~GoalLua() {}
  // The node while it is in use (and, for a handle on one use, still in that use); null
  // once it went back to the pool.
  GoalNode* GetGoal() const;

#define GW_AI_METHOD(script, member, R, CV, def, ...) R member(__VA_ARGS__) CV;
#define GW_AI_METHOD_OWN GW_AI_METHOD
#include "Source/Ai/GoalLuaMethods.inl"
#undef GW_AI_METHOD_OWN
#undef GW_AI_METHOD

 private:
  bool AddSubGoalForm(int id, float life, const float* params, int count, bool front);

  GoalNode* goal_ = nullptr;
  tl_uint32 generation_ = 0;
  bool boundToUse_ = false;
};

}  // namespace NS_ZARN
