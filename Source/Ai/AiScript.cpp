#include "Source/Ai/AiScript.h"

#include "Source/Ai/AiThink.h"
#include "Source/Ai/GoalNode.h"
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

// A sub-goal of the think's top goal with the life and the parameters given (the others
// 0); false for a negative id, without a top goal or with the pool full.
bool AiScript::AddTopGoalForm(int id, float life, const float* params, int count) {
  if (!think_ || id < 0 || !think_->GetTopGoal()) return false;
  float values[GoalNode::kMaxParams] = {};
  for (int i = 0; i < count && i < GoalNode::kMaxParams; ++i) values[i] = params[i];
  return think_->GetTopGoal()->AddSubGoal(id, life, values);
}

GoalNode* GoalLua::GetGoal() const {
  if (!goal_ || !goal_->InUse()) return nullptr;
  return !boundToUse_ || goal_->GetGeneration() == generation_ ? goal_ : nullptr;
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
  if (GoalNode* g = GetGoal(); g && index >= 0 && index < GoalNode::kTimers) g->timers[index] = seconds;
}
float GoalLua::GetTimer(int index) const {
  GoalNode* g = GetGoal();
  return g && index >= 0 && index < GoalNode::kTimers ? g->timers[index] : 0.0f;
}
void GoalLua::SetNumber(int index, float value) {
  if (GoalNode* g = GetGoal(); g && index >= 0 && index < GoalNode::kNumbers) g->numbers[index] = value;
}
float GoalLua::GetNumber(int index) const {
  GoalNode* g = GetGoal();
  return g && index >= 0 && index < GoalNode::kNumbers ? g->numbers[index] : 0.0f;
}

// ---- the goal tree as a goal's scripts reach it; a GoalLua whose node went back to
// the pool answers as if it had none.

bool GoalLua::AddSubGoal(int id, float life) {
  return AddSubGoalForm(id, life, nullptr, 0, false);
}
bool GoalLua::AddSubGoal(int id, float life, float p0) {
  const float p[] = {p0};
  return AddSubGoalForm(id, life, p, 1, false);
}
bool GoalLua::AddSubGoal(int id, float life, float p0, float p1) {
  const float p[] = {p0, p1};
  return AddSubGoalForm(id, life, p, 2, false);
}
bool GoalLua::AddSubGoal(int id, float life, float p0, float p1, float p2) {
  const float p[] = {p0, p1, p2};
  return AddSubGoalForm(id, life, p, 3, false);
}
bool GoalLua::AddSubGoal(int id, float life, float p0, float p1, float p2, float p3) {
  const float p[] = {p0, p1, p2, p3};
  return AddSubGoalForm(id, life, p, 4, false);
}
bool GoalLua::AddSubGoal(int id, float life, float p0, float p1, float p2, float p3, float p4) {
  const float p[] = {p0, p1, p2, p3, p4};
  return AddSubGoalForm(id, life, p, 5, false);
}
bool GoalLua::AddSubGoal(int id, float life, float p0, float p1, float p2, float p3, float p4, float p5) {
  const float p[] = {p0, p1, p2, p3, p4, p5};
  return AddSubGoalForm(id, life, p, 6, false);
}
bool GoalLua::AddSubGoal(int id, float life, float p0, float p1, float p2, float p3, float p4, float p5, float p6) {
  const float p[] = {p0, p1, p2, p3, p4, p5, p6};
  return AddSubGoalForm(id, life, p, 7, false);
}
bool GoalLua::AddSubGoal(int id, float life, float p0, float p1, float p2, float p3, float p4, float p5, float p6, float p7) {
  const float p[] = {p0, p1, p2, p3, p4, p5, p6, p7};
  return AddSubGoalForm(id, life, p, 8, false);
}
bool GoalLua::AddSubGoal(int id, float life, float p0, float p1, float p2, float p3, float p4, float p5, float p6, float p7, float p8) {
  const float p[] = {p0, p1, p2, p3, p4, p5, p6, p7, p8};
  return AddSubGoalForm(id, life, p, 9, false);
}
bool GoalLua::AddSubGoal(int id, float life, float p0, float p1, float p2, float p3, float p4, float p5, float p6, float p7, float p8, float p9) {
  const float p[] = {p0, p1, p2, p3, p4, p5, p6, p7, p8, p9};
  return AddSubGoalForm(id, life, p, 10, false);
}
bool GoalLua::AddSubGoal(int id, float life, float p0, float p1, float p2, float p3, float p4, float p5, float p6, float p7, float p8, float p9, float p10) {
  const float p[] = {p0, p1, p2, p3, p4, p5, p6, p7, p8, p9, p10};
  return AddSubGoalForm(id, life, p, 11, false);
}
bool GoalLua::AddSubGoal(int id, float life, float p0, float p1, float p2, float p3, float p4, float p5, float p6, float p7, float p8, float p9, float p10, float p11) {
  const float p[] = {p0, p1, p2, p3, p4, p5, p6, p7, p8, p9, p10, p11};
  return AddSubGoalForm(id, life, p, 12, false);
}
bool GoalLua::AddSubGoal(int id, float life, float p0, float p1, float p2, float p3, float p4, float p5, float p6, float p7, float p8, float p9, float p10, float p11, float p12) {
  const float p[] = {p0, p1, p2, p3, p4, p5, p6, p7, p8, p9, p10, p11, p12};
  return AddSubGoalForm(id, life, p, 13, false);
}
bool GoalLua::AddSubGoal_Front(int id, float life, float p0) {
  const float p[] = {p0};
  return AddSubGoalForm(id, life, p, 1, true);
}
bool GoalLua::AddSubGoalForm(int id, float life, const float* params, int count, bool front) {
  GoalNode* g = GetGoal();
  if (!g || id < 0) return false;
  float values[GoalNode::kMaxParams] = {};
  for (int i = 0; i < count && i < GoalNode::kMaxParams; ++i) values[i] = params[i];
  return front ? g->AddSubGoalFront(id, life, values) : g->AddSubGoal(id, life, values);
}
void GoalLua::ClearSubGoal() {
  if (GoalNode* g = GetGoal()) g->ClearSubGoals();
}
void GoalLua::ClearSeriesSubGoal(int id) {
  if (GoalNode* g = GetGoal()) g->ClearSeriesSubGoals(id);
}
int GoalLua::GetSubGoalNum() const {
  GoalNode* g = GetGoal();
  return g ? g->GetSubGoalCount() : 0;
}
int GoalLua::GetLastResult() const {
  GoalNode* g = GetGoal();
  return g ? g->lastResult : 0;
}
int GoalLua::GetLastSubGoalResult() const {
  GoalNode* g = GetGoal();
  return g ? g->lastSubGoalResult : 0;
}
float GoalLua::GetLife() const {
  GoalNode* g = GetGoal();
  return g ? g->life : 0.0f;
}
void GoalLua::AddLifeParentSubGoal(float seconds) {
  if (GoalNode* g = GetGoal()) g->AddLifeToAncestors(seconds);
}
float GoalLua::GetParam(int index) const {
  GoalNode* g = GetGoal();
  return g ? g->GetParam(index) : 0.0f;
}
bool GoalLua::IsExistParam(int index) const {
  GoalNode* g = GetGoal();
  return g && g->IsExistParam(index);
}
bool GoalLua::IsFinishTimer(int index) const {
  GoalNode* g = GetGoal();
  return g && index >= 0 && index < GoalNode::kTimers && g->timers[index] <= 0.0f;
}

}  // namespace NS_ZARN
