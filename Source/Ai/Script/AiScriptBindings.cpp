// The AI scripts' bindings, registered before the program entry in this order: the class
// "AiScript", the seven global registration functions, the AiScript methods, the class
// "GoalLua" and its methods. Overloaded names ("AddTopGoal", "AddSubGoal",
// "IsLookToTarget", "IsInsideTarget", "GetEventRequest") differ in their argument count,
// so the count alone picks the form.
#include "ClassLibrary/Core/Reflection/TLReflection.h"
#include "Source/Ai/AiScript.h"
#include "Source/Ai/GoalImpl.h"
#include "Source/Ai/WorldAiManImpl.h"

namespace NS_ZARN {
namespace {

// ---- the global registration functions; none returns a value to the script.

void RegisterGoalFn(int id, const char* name) {
  if (WorldAiManImpl* man = WorldAiManImpl::GetInstance()) man->RegisterGoal(id, name);
}
void RegisterLogicFuncFn(int id, const char* name, const char* second) {
  if (WorldAiManImpl* man = WorldAiManImpl::GetInstance()) man->RegisterLogicFunc(id, name, second);
}
void RegisterDbgGoalParamFn(int id, int index, const char* label, int value) {
  if (WorldAiManImpl* man = WorldAiManImpl::GetInstance()) man->RegisterDebugGoalParam(id, index, label, value);
}
void RegisterGoalNoUpdateFn(int id, bool on) {
  if (WorldAiManImpl* man = WorldAiManImpl::GetInstance()) man->SetGoalNoUpdate(id, on);
}
void RegisterGoalUpdateTimeFn(int id, float min, float max) {
  if (WorldAiManImpl* man = WorldAiManImpl::GetInstance()) man->SetGoalUpdateTime(id, min, max);
}
void RegisterGoalNoInteruptFn(int id, bool on) {
  if (WorldAiManImpl* man = WorldAiManImpl::GetInstance()) man->SetGoalNoInterrupt(id, on);
}
void EnableComboAtkCancelFn(int id) {
  if (WorldAiManImpl* man = WorldAiManImpl::GetInstance()) man->EnableComboAttackCancel(id);
}

TL_REGISTER_RUNTIME_CLASS(AiScript, "AiScript");
TL_RUNTIME_FUNCTION("REGISTER_GOAL", &RegisterGoalFn);
TL_RUNTIME_FUNCTION("REGISTER_LOGIC_FUNC", &RegisterLogicFuncFn);
TL_RUNTIME_FUNCTION("REGISTER_DBG_GOAL_PARAM", &RegisterDbgGoalParamFn);
TL_RUNTIME_FUNCTION("REGISTER_GOAL_NO_UPDATE", &RegisterGoalNoUpdateFn);
TL_RUNTIME_FUNCTION("REGISTER_GOAL_UPDATE_TIME", &RegisterGoalUpdateTimeFn);
TL_RUNTIME_FUNCTION("REGISTER_GOAL_NO_INTERUPT", &RegisterGoalNoInteruptFn);
TL_RUNTIME_FUNCTION("ENABLE_COMBO_ATK_CANCEL", &EnableComboAtkCancelFn);

#define GW_AI_METHOD(script, member, R, CV, def, ...) \
  TL_RUNTIME_METHOD(AiScript, script, static_cast<R (AiScript::*)(__VA_ARGS__) CV>(&AiScript::member));
#define GW_AI_METHOD_OWN GW_AI_METHOD
#include "Source/Ai/AiScriptMethods.inl"
#undef GW_AI_METHOD

TL_REGISTER_RUNTIME_CLASS(GoalLua, "GoalLua");
#define GW_AI_METHOD(script, member, R, CV, def, ...) \
  TL_RUNTIME_METHOD(GoalLua, script, static_cast<R (GoalLua::*)(__VA_ARGS__) CV>(&GoalLua::member));
#include "Source/Ai/GoalLuaMethods.inl"
#undef GW_AI_METHOD_OWN
#undef GW_AI_METHOD

}  // namespace
}  // namespace NS_ZARN
