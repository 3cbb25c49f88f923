/*
 * Carries out the calls that AI scripts make on a character's think (AiScript) and on a single
 * goal of its goal tree (GoalLua). The methods mostly read or set fields of the think, its owner
 * or the goal node, and check that the object is there before touching it, so a missing one gives
 * a neutral answer. AiScript reaches the tree through the think's top goal, GoalLua through
 * GetGoal, which also notices a recycled node. The overloads that add goals pack their arguments
 * into an array and share one Form method per class.
 */
#include "Source/Ai/AiScript.h"

#include "Source/Ai/AiThink.h"
#include "Source/Ai/AiThinkTargeting.h"
#include "Source/Ai/GoalNode.h"
#include "Source/Ai/WorldAiManImpl.h"
#include "Source/Ai/TargetCharaAccessor.h"
#include "Source/Sys/GameMan/GameMan.h"

namespace NS_ZARN {

TLRF::TLRuntimeClass* AiScript::GetRuntimeClassStatic() { return TLRF::TLGetRuntimeClassOf<AiScript>(); }
TLRF::TLRuntimeClass* AiScript::GetRuntimeClass() const { return GetRuntimeClassStatic(); }
TLRF::TLRuntimeClass* GoalLua::GetRuntimeClassStatic() { return TLRF::TLGetRuntimeClassOf<GoalLua>(); }
TLRF::TLRuntimeClass* GoalLua::GetRuntimeClass() const { return GetRuntimeClassStatic(); }

// ---- the neutral bodies: what each method answers without a think

#define GW_AI_METHOD(script, member, R, CV, def, ...) \
  R AiScript::member(__VA_ARGS__) CV { return def; }
// Entries listed with this macro expand to nothing, so each needs a body written by hand or the
// link fails. The definition stays in force for both method lists.
#define GW_AI_METHOD_OWN(...)
#include "Source/Ai/AiScriptMethods.inl"
#undef GW_AI_METHOD
// Defined again because the class name is part of the expansion. CV carries the const of the
// method or nothing, and an empty def turns into a plain return for void methods.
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
  // Starts as zeros, so parameters beyond count read 0, and those beyond kMaxParams are dropped.
  // With count 0 the loop does not touch params, which may then be null.
  float values[GoalNode::kMaxParams] = {};
  for (int i = 0; i < count && i < GoalNode::kMaxParams; ++i) values[i] = params[i];
  return think_->GetTopGoal()->AddSubGoal(id, life, values);
}

GoalNode* GoalLua::GetGoal() const {
  if (!goal_ || !goal_->InUse()) return nullptr;
  // Being in use is not enough for a bound object: a node that went back to the pool and was taken
  // again is in use for another goal. The generation stored at binding tells the two apart; an
  // unbound object accepts whatever use the node has now.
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
  // The index comes from a script, so it is checked at both ends before it reaches the array.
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
  // GetGoal is asked anew on each call, as the node may have gone back to the pool since the last
  // one.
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

// ---- planning, actions, timers, random values and think parameters

namespace {

constexpr float kLargestFloat = 3.4028235e38f;

float SharedRandom() {
  GameMan* game = GameMan::GetInstance();
  // Without a game manager the draw is 0, and both random methods below then answer their min.
  return game ? game->RandomFloat() : 0.0f;
}

}  // namespace

// The top goal itself does not count: the answer is true once it holds at least one sub-goal.
bool AiScript::HasTopSubgoal() const { return think_ && think_->GetTopGoal() && think_->GetTopGoal()->FrontSubGoal(); }
bool AiScript::HasGoal(int id) const { return think_ && think_->HasGoalId(id); }
void AiScript::SetIsForceBattleGoal() {
  if (think_) think_->forceBattleGoal = true;
}
bool AiScript::IsForceBattleGoal() const { return think_ && think_->forceBattleGoal; }
void AiScript::ClearForceBattleGoal() {
  if (think_) think_->forceBattleGoal = false;
}
void AiScript::Replaning() {
  // Leaves a request on the think; no planning happens inside the script's call.
  if (think_) think_->SetReplanRequest(true);
}
int AiScript::GetReplanningGoalID() const {
  const AiThinkTargeting* t = think_ ? think_->GetTargeting() : nullptr;
  if (!t || !think_->npcThinkParam.row) return -1;
  // The row holds one goal id for the caution state (int32 at 0x1C) and one for the find state
  // (0x24). Other total states have none and answer -1, the same value as a missing row.
  if (t->GetTotalState() == AiThinkTargeting::kStateCaution) return think_->npcThinkParam.row.S32(0x1C, -1);
  if (t->GetTotalState() == AiThinkTargeting::kStateFind) return think_->npcThinkParam.row.S32(0x24, -1);
  return -1;
}
int AiScript::GetReplanningGoalAction() const { return think_ ? think_->GetReplanningGoalAction() : 0; }
void AiScript::SetAttackRequest(unsigned int id) {
  if (!think_) return;
  think_->attackRequest = static_cast<tl_int32>(id);
  // Marks that an action was asked for. Without it IsStartAttack, IsFinishAttack and the cancel
  // tests answer false whatever the action's own flags say.
  think_->alreadyRequestAction = true;
}
void AiScript::DoEzAction(float seconds, int id) {
  if (think_) think_->DoEzAction(seconds, id);
}
void AiScript::SetUserInterupt(unsigned int bit) {
  // The parameter is unsigned, so a negative number from a script arrives as a large one and fails
  // the same test; bits 0 to 63 pass.
  if (think_ && bit < 64) think_->SetUserInterrupt(static_cast<tl_int32>(bit));
}
bool AiScript::IsStartAttack() const { return think_ && think_->alreadyRequestAction && think_->actionStarted; }
bool AiScript::IsFinishAttack() const { return think_ && think_->alreadyRequestAction && think_->finishActionRequest; }
// Unlike the start and finish tests, this does not ask whether the script requested an action.
bool AiScript::IsHitAttack() const { return think_ && think_->hitAttack; }
// The cancel windows of the requested action while it runs (false before).
static bool ScriptCancelBit(const AiThink* think, tl_uint32 bit) {
  // Both flags are needed: between the request and its start, the owner's flags may still belong
  // to the action before it.
  if (!think || !think->alreadyRequestAction || !think->actionStarted || !think->GetThinkOwner()) return false;
  return (think->GetThinkOwner()->GetCancelFlags() & bit) != 0;
}
bool AiScript::IsEnableComboAttack() const { return ScriptCancelBit(think_, 1u << 0); }
bool AiScript::IsEnableCancelStep() const { return ScriptCancelBit(think_, 1u << 1); }
bool AiScript::IsEnableCancelAttack() const { return ScriptCancelBit(think_, 1u << 4); }
bool AiScript::IsEnableCancelMove() const {
  // Repeats the conditions of ScriptCancelBit because the move window is bit 5 of the action state
  // flags, not a bit of the cancel flags.
  if (!think_ || !think_->alreadyRequestAction || !think_->actionStarted || !think_->GetThinkOwner()) return false;
  return (think_->GetThinkOwner()->GetActionStateFlags() & (1u << 5)) != 0;
}
bool AiScript::IsApparentDeath() const {
  // Reads the character's state alone, with no requested action needed.
  return think_ && think_->GetThinkOwner() && (think_->GetThinkOwner()->GetActionStateFlags() & (1u << 30)) != 0;
}

// ---- guard, dash and the character's equipment and animation

void AiScript::StartGuard(unsigned int id) {
  if (think_) think_->guardRequest = static_cast<tl_int32>(id);
}
void AiScript::EndGuard() {
  // -1 stands for no guard request, which leaves 0 free as an id.
  if (think_) think_->guardRequest = -1;
}
void AiScript::StartDash() {
  if (think_) think_->dash = true;
}
void AiScript::EndDash() {
  if (think_) think_->dash = false;
}
void AiScript::ChangeWeapon(int slot, int index) {
  // A think can be without an owner, so the calls in this group test both pointers and do nothing
  // when either is missing.
  if (AiThinkOwner* o = think_ ? think_->GetThinkOwner() : nullptr) o->ChangeWeapon(slot, index);
}
void AiScript::ChangeEquipMagic(int index) {
  if (AiThinkOwner* o = think_ ? think_->GetThinkOwner() : nullptr) o->ChangeEquipMagic(index);
}
void AiScript::ChangeEquipItem(int index) {
  if (AiThinkOwner* o = think_ ? think_->GetThinkOwner() : nullptr) o->ChangeEquipItem(index);
}
void AiScript::ChangeMoveAnimParam(int value) {
  if (AiThinkOwner* o = think_ ? think_->GetThinkOwner() : nullptr) o->ChangeMoveAnimParam(value);
}
int AiScript::GetEquipWeaponIndex(int hand) const {
  const AiThinkOwner* o = think_ ? think_->GetThinkOwner() : nullptr;
  return o ? o->GetEquipWeaponIndex(hand) : 0;
}
int AiScript::GetEquipMagicIndex() const {
  const AiThinkOwner* o = think_ ? think_->GetThinkOwner() : nullptr;
  // The fallback is -1 here but 0 for the weapon index and the animation offset, so a script can't
  // use one test for a missing owner on all of them.
  return o ? o->GetEquipMagicIndex() : -1;
}
int AiScript::GetAnimIdOffset() const {
  const AiThinkOwner* o = think_ ? think_->GetThinkOwner() : nullptr;
  return o ? o->GetAnimIdOffset() : 0;
}
bool AiScript::IsThrowing() const { return think_ && think_->GetThinkOwner() && think_->GetThinkOwner()->IsThrowing(); }
bool AiScript::IsFlying() const { return think_ && think_->GetThinkOwner() && think_->GetThinkOwner()->IsFlying(); }
bool AiScript::IsLanding() const { return think_ && think_->GetThinkOwner() && think_->GetThinkOwner()->IsLanding(); }

// ---- the debug hooks: the act indexes of the think's debug page (8 bits each)

void AiScript::DbgSetLastActIdx(int index) {
  // Kept in 8 signed bits: indexes up to 127 survive, while 200 would be stored as -56.
  if (think_) think_->lastActionIndex = static_cast<tl_int8>(index);
}
int AiScript::DbgGetForceActIdx() const { return think_ ? think_->forcedActionIndex : 0; }
bool AiScript::DbgAutoRemo_IsWaitCommand() const { return false; }
void AiScript::DbgAutoRemo_ResetWaitCommand() {}
float AiScript::DbgAutoRemo_GetWaitCommandTime() const { return 0.0f; }

bool AiScript::IsTouchBreakableObject() const { return think_ && think_->objActValid; }
bool AiScript::IsFinishTimer(int index) const {
  if (!think_) return false;
  // An index outside the timers counts as finished, in line with GetTimer reading 0 for it, so a
  // script waiting on it goes on. GoalLua::IsFinishTimer answers false in that case.
  return index < 0 || index >= AiThink::kTimers || think_->timers[index] <= 0.0f;
}
// Scales the draw over the range: min 2, max 6 and a draw of 0.25 give 2 + 0.25 * 4 = 3.
float AiScript::GetRandam_Float(float min, float max) { return min + SharedRandom() * (max - min); }
int AiScript::GetRandam_Int(int min, int max) {
  // The span is taken wide: max - min + 1 overflows 32 bits for the extreme ranges.
  const tl_int64 span = static_cast<tl_int64>(max) - static_cast<tl_int64>(min) + 1;
  // The cast drops the fraction. For 1 to 6 the span is 6: a draw of 0.5 gives step 3 and result
  // 4, and 0.99 gives 5.94, step 5 and result 6. Staying within max relies on the draw being below
  // 1. The product is taken in double, which holds a 32-bit span exactly.
  const tl_int64 step = static_cast<tl_int64>(static_cast<double>(SharedRandom()) * static_cast<double>(span));
  return static_cast<int>(static_cast<tl_int64>(min) + step);
}
int AiScript::GetNpcThinkParamID() const { return think_ ? think_->npcThinkParam.id : 0; }
float AiScript::GetDamageLastFrame() const { return think_ ? think_->damageThisFrame : 0.0f; }
float AiScript::GetDistParam(int kind) const {
  if (!think_ || !think_->npcThinkParam.row) return -1.0f;
  const SoloRow& row = think_->npcThinkParam.row;
  switch (kind) {
    // Kinds -1 to -4 are four floats in a row, at offset 4 - 4 * kind: kind -3 reads at 16.
    case -1: return row.F32(8, -1.0f);
    case -2: return row.F32(12, -1.0f);
    case -3: return row.F32(16, -1.0f);
    case -4: return row.F32(20, -1.0f);
    // Reads no field: the largest finite float acts as a distance without limit, since no finite
    // distance exceeds it.
    case -5: return kLargestFloat;
    default: return -1.0f;
  }
}
float AiScript::GetThinkParamField(int index) const {
  if (!think_ || !think_->npcThinkParam.row) return 0.0f;
  const SoloRow& row = think_->npcThinkParam.row;
  // The index is the script's own numbering, not an offset. Numbers without a case, such as 6 or
  // 12 to 16, answer 0, which a script can't tell from a field that holds 0.
  switch (index) {
    case 1: return static_cast<float>(row.U16(0x38, 0));
    case 2: return static_cast<float>(row.U16(0x3A, 0));
    case 3: return static_cast<float>(row.U16(0x3C, 0));
    case 4: return static_cast<float>(row.U16(0x3E, 0));
    case 5: return static_cast<float>(row.U16(0x48, 0));
    case 7: return static_cast<float>(row.S32(0x20, 0));
    // The same int32 that GoalLua::GetBattleGoalId reads, but without the think's override. As a
    // float it is exact up to 16777216; larger ids may be rounded.
    case 8: return static_cast<float>(row.S32(0x04, 0));
    case 9: return static_cast<float>(row.U16(0x40, 0));
    case 10: return static_cast<float>(row.U16(0x42, 0));
    case 11: return row.F32(0x18, 0.0f);
    case 17: return static_cast<float>(row.S32(0x2C, 0));
    case 18: return static_cast<float>(row.U8(0x5C, 0));
    case 19: return static_cast<float>(row.U8(0x57, 0));
    // Stored in tenths, like the next field: a byte of 15 reads as 1.5.
    case 20: return static_cast<float>(row.U8(0x58, 0)) * 0.1f;
    case 21: return static_cast<float>(row.U8(0x59, 0)) * 0.1f;
    case 22: return static_cast<float>(row.S32(0x28, 0));
    // The same byte that DoAdmirer_ThinkAttr turns into a yes or no.
    case 23: return static_cast<float>(row.U8(0x5F, 0));
    default: return 0.0f;
  }
}
bool AiScript::DoAdmirer_ThinkAttr() const { return think_ && think_->npcThinkParam.row.U8(0x5F, 0) != 0; }
unsigned char AiScript::DoAdmirer_ThinkAttr_() const { return DoAdmirer_ThinkAttr() ? 1 : 0; }
void AiScript::PrintText(const char* text) { (void)text; }

// ---- movement, turning, move points and the alert state

bool AiScript::MoveTo(int kind, int direction, float range, bool walk, float distance) {
  // Every path answers true, also without a think or a position, so the result does not tell
  // whether a move was set up.
  if (!think_) return true;
  // A distance of 0 or less means the range is used for it as well: range 3 with distance -1 gives
  // 3.
  const float d = distance > 0.0f ? distance : range;
  AiVec4 at;
  // Resolved before anything is written, so a target without a position leaves the think's
  // previous move as it was.
  if (!think_->GetTargetPosition(kind, direction, d, &at)) return true;
  // 1 for walking, 2 otherwise.
  think_->moveMode = walk ? 1 : 2;
  think_->moveTargetPos = at;
  think_->moveTargetKind = kind;
  think_->moveTargetDirection = direction;
  think_->moveTargetRange = range;
  think_->moveTargetDistance = d;
  const ITargetCharaAccessor* a = think_->GetTargetByKind(kind);
  // A position can be found although the kind has no character accessor; the radius is then 0 and
  // the target counts as a bare point.
  think_->SetDirectMoveTarget(kind, direction, range, d, a ? a->GetRadius() : 0.0f);
  return true;
}
void AiScript::TurnTo(int kind) {
  // Just records the kind, without checking that such a target exists.
  if (think_) think_->turnTargetKind = kind;
}
void AiScript::SetMovePointType(int type) {
  // A type outside 0 to 5 is ignored and the current one stays.
  if (think_ && type >= 0 && type <= 5) think_->movePointType = type;
}
int AiScript::GetMovePointType() const { return think_ ? think_->movePointType : 0; }
int AiScript::GetMovePointNumber() const { return think_ ? think_->movePointNumber : 0; }
int AiScript::GetPrevMovePointNumber() const { return think_ ? think_->prevMovePointNumber : 0; }
float AiScript::GetMovePointEffectRange() const { return think_ ? think_->movePointEffectRange : 0.0f; }
bool AiScript::IsCautionState() const { return think_ && think_->IsCautionState(); }
bool AiScript::IsFindState() const { return think_ && think_->IsFindState(); }
bool AiScript::IsBattleState() const { return think_ && think_->IsBattleState(); }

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
// Differs from the one-parameter AddSubGoal in the last argument alone, which picks the insertion
// at the front.
bool GoalLua::AddSubGoal_Front(int id, float life, float p0) {
  const float p[] = {p0};
  return AddSubGoalForm(id, life, p, 1, true);
}
bool GoalLua::AddSubGoalForm(int id, float life, const float* params, int count, bool front) {
  GoalNode* g = GetGoal();
  if (!g || id < 0) return false;
  // A full-size array is handed on whatever the count, with the parameters left out set to 0.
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
// 0 is also the answer for a lost goal, so it can't be told from a stored result of 0; the same
// holds for GetLastSubGoalResult.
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
  // Lets a script tell a parameter that was given from one that GetParam answers with 0.
  return g && g->IsExistParam(index);
}
bool GoalLua::IsFinishTimer(int index) const {
  GoalNode* g = GetGoal();
  // A lost goal or an index outside the timers is not finished, the opposite of the answer
  // AiScript::IsFinishTimer gives for a bad index.
  return g && index >= 0 && index < GoalNode::kTimers && g->timers[index] <= 0.0f;
}

}  // namespace NS_ZARN

namespace NS_ZARN {

int GoalLua::UpdateSubGoal() {
  GoalNode* g = GetGoal();
  // The update's result goes back to the script unchanged; a lost goal updates nothing and answers
  // 0.
  return g ? g->UpdateSubGoals() : 0;
}
void GoalLua::SetTimerForTurnBeforeAtk(float seconds) {
  // Kept apart from the numbered timers, so no index given to SetTimer can overwrite it.
  if (GoalNode* g = GetGoal()) g->turnBeforeAttackTimer = seconds;
}
bool GoalLua::IsFinishTimerForTurnBeforeAtk() const {
  GoalNode* g = GetGoal();
  // Running out means 0 or below, as with the other timers, and a lost goal does not count as
  // finished.
  return g && g->turnBeforeAttackTimer <= 0.0f;
}
// The battle goal of the think's row (int32 at 4) unless an override is set; -1 without a
// row, 0 without a think.
int GoalLua::GetBattleGoalId() const {
  GoalNode* g = GetGoal();
  const AiThink* think = g ? g->GetThink() : nullptr;
  if (!think) return 0;
  // Comes before the override, so a think without a row answers -1 even when an override is set.
  if (!think->npcThinkParam.row) return -1;
  // -1 marks that no override is set: override 500 wins over a row value of 300, and override -1
  // gives 300.
  return think->battleIdOverride != -1 ? think->battleIdOverride : think->npcThinkParam.row.S32(4, -1);
}
// Combo-attack cancel is the goal implementation's setting ("ENABLE_COMBO_ATK_CANCEL").
void GoalLua::SetEnableComboAttackCancel() {}

}  // namespace NS_ZARN
