#include "Source/Ai/AiScript.h"

#include "Source/Ai/AiThink.h"
#include "Source/Ai/WorldAiManImpl.h"

namespace NS_ZARN {

TLRF::TLRuntimeClass* AiScript::GetRuntimeClassStatic() { return TLRF::TLGetRuntimeClassOf<AiScript>(); }
TLRF::TLRuntimeClass* AiScript::GetRuntimeClass() const { return GetRuntimeClassStatic(); }
TLRF::TLRuntimeClass* GoalLua::GetRuntimeClassStatic() { return TLRF::TLGetRuntimeClassOf<GoalLua>(); }
TLRF::TLRuntimeClass* GoalLua::GetRuntimeClass() const { return GetRuntimeClassStatic(); }

// ---- the neutral bodies: what each method answers without a think

#define GW_AI_METHOD(script, member, R, CV, def, ...) \
  R AiScript::member(__VA_ARGS__) CV { return def; }
#define GW_AI_METHOD_OWN(...)
#include "Source/Ai/AiScriptMethods.inl"
#undef GW_AI_METHOD
#define GW_AI_METHOD(script, member, R, CV, def, ...) \
  R GoalLua::member(__VA_ARGS__) CV { return def; }
#include "Source/Ai/GoalLuaMethods.inl"
#undef GW_AI_METHOD_OWN
#undef GW_AI_METHOD

// ---- top goals

// A top goal of a registered id joins the back of the think's queue with the life and
// the parameters given (the others 0). The id is looked up for the think's block.
bool AiScript::AddTopGoalForm(int id, float life, const float* params, int count) {
  if (!think_ || id < 0) return false;
  WorldAiManImpl* man = WorldAiManImpl::GetInstance();
  if (!man) return false;
  const tl_int32 saved = man->GetContextBlock();
  man->SetContextBlock(think_->GetWorldBlockIndex());
  const bool known = man->FindGoal(id) != nullptr;
  man->SetContextBlock(saved);
  if (!known) return false;
  AiThink::TopGoal goal{id, life, {}, count};
  for (int i = 0; i < count && i < AiThink::kTopGoalParams; ++i) goal.params[i] = params[i];
  try {
    think_->topGoals.push_back(goal);
  } catch (...) {
    return false;
  }
  return true;
}

bool AiScript::AddTopGoal(int id, float life) { return AddTopGoalForm(id, life, nullptr, 0); }
bool AiScript::AddTopGoal(int id, float life, float a) {
  const float p[] = {a};
  return AddTopGoalForm(id, life, p, 1);
}
bool AiScript::AddTopGoal(int id, float life, float a, float b) {
  const float p[] = {a, b};
  return AddTopGoalForm(id, life, p, 2);
}
bool AiScript::AddTopGoal(int id, float life, float a, float b, float c) {
  const float p[] = {a, b, c};
  return AddTopGoalForm(id, life, p, 3);
}
bool AiScript::AddTopGoal(int id, float life, float a, float b, float c, float d) {
  const float p[] = {a, b, c, d};
  return AddTopGoalForm(id, life, p, 4);
}
bool AiScript::AddTopGoal(int id, float life, float a, float b, float c, float d, float e) {
  const float p[] = {a, b, c, d, e};
  return AddTopGoalForm(id, life, p, 5);
}
bool AiScript::AddTopGoal(int id, float life, float a, float b, float c, float d, float e, float f) {
  const float p[] = {a, b, c, d, e, f};
  return AddTopGoalForm(id, life, p, 6);
}
bool AiScript::AddTopGoal(int id, float life, float a, float b, float c, float d, float e, float f, float g) {
  const float p[] = {a, b, c, d, e, f, g};
  return AddTopGoalForm(id, life, p, 7);
}
bool AiScript::AddTopGoal(int id, float life, float a, float b, float c, float d, float e, float f, float g,
                          float h) {
  const float p[] = {a, b, c, d, e, f, g, h};
  return AddTopGoalForm(id, life, p, 8);
}

// ---- timers and numbers: the think's four timers and eight numbers, the goal's four
// and four; an index outside them changes nothing and reads 0.

void AiScript::SetTimer(int index, float seconds) {
  if (think_ && index >= 0 && index < AiThink::kTimers) think_->timers[index] = seconds;
}
float AiScript::GetTimer(int index) const {
  return think_ && index >= 0 && index < AiThink::kTimers ? think_->timers[index] : 0.0f;
}
void AiScript::SetNumber(int index, float value) {
  if (think_ && index >= 0 && index < AiThink::kNumbers) think_->numbers[index] = value;
}
float AiScript::GetNumber(int index) const {
  return think_ && index >= 0 && index < AiThink::kNumbers ? think_->numbers[index] : 0.0f;
}

void GoalLua::SetTimer(int index, float seconds) {
  if (goal_ && index >= 0 && index < Goal::kTimers) goal_->timers[index] = seconds;
}
float GoalLua::GetTimer(int index) const {
  return goal_ && index >= 0 && index < Goal::kTimers ? goal_->timers[index] : 0.0f;
}
void GoalLua::SetNumber(int index, float value) {
  if (goal_ && index >= 0 && index < Goal::kNumbers) goal_->numbers[index] = value;
}
float GoalLua::GetNumber(int index) const {
  return goal_ && index >= 0 && index < Goal::kNumbers ? goal_->numbers[index] : 0.0f;
}

}  // namespace NS_ZARN
