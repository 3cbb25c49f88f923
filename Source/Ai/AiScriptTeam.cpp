// The AiScript and GoalLua members that write and read the think's team: records on the
// team's blackboard, the support request and the help-call records. A think without a
// team (or without a think) writes nothing and counts 0.
#include "Source/Ai/AiScript.h"
#include "Source/Ai/AiThink.h"
#include "Source/Ai/GoalNode.h"
#include "Source/Ai/TeamAi.h"
#include "Source/AiTarget/TargetCharaAccessor.h"

namespace NS_ZARN {

namespace {

Blackbord* ScriptBlackboard(const AiThink* think) { return think && think->team ? think->team->GetBlackboard() : nullptr; }

tl_int32 ScriptOwnHandle(const AiThink* think) {
  const AiThinkOwner* owner = think ? think->GetThinkOwner() : nullptr;
  return owner ? owner->GetHandle() : -1;
}

// The character handle of a target kind: -1 for kind -2; false when the kind has none.
bool ScriptSubjectOfKind(const AiThink* think, tl_int32 kind, tl_int32* handle) {
  if (kind == -2) {
    *handle = -1;
    return true;
  }
  const ITargetCharaAccessor* a = think->GetTargetByKind(kind);
  if (!a) return false;
  *handle = a->GetHandle();
  return true;
}

bool ScriptAddTeamRecord(AiThink* think, tl_int32 kind, tl_int32 targetKind, tl_float32 value) {
  Blackbord* board = ScriptBlackboard(think);
  tl_int32 subject = -1;
  if (!board || !ScriptSubjectOfKind(think, targetKind, &subject)) return false;
  return board->AddRecord(kind, -1.0f, value, subject, ScriptOwnHandle(think));
}

}  // namespace

void AiScript::AddTeamRecord(int kind, int targetKind, float value) { ScriptAddTeamRecord(think_, kind, targetKind, value); }

int AiScript::GetTeamRecordCount(int kind, int targetKind, float distance) const {
  const Blackbord* board = ScriptBlackboard(think_);
  tl_int32 subject = -1;
  if (!board || !ScriptSubjectOfKind(think_, targetKind, &subject)) return 0;
  return board->CountRecords(distance, kind, ScriptOwnHandle(think_), subject);
}

void AiScript::DeleteTeamReacor(int kind) {
  if (Blackbord* board = ScriptBlackboard(think_)) board->RemoveRecords(ScriptOwnHandle(think_), kind);
}

void AiScript::ReqTeam_Support(float radius) {
  if (think_ && think_->team) think_->team->SetSupportFlags(think_, radius);
}

void AiScript::TeamHelp_Call() {
  if (!think_) return;
  if (Blackbord* board = ScriptBlackboard(think_)) {
    const AiThinkOwner* owner = think_->GetThinkOwner();
    if (owner && owner->HasCharacter()) {
      const tl_int32 h = owner->GetHandle();
      board->AddRecord(TeamRecord::kHelpCall, 5.0f, static_cast<tl_float32>(think_->npcThinkParam.row.U8(0x56, 0)), h, h);
    }
  }
  think_->isAlreadyCallHelp = true;
}

void AiScript::TeamHelp_ReserveCall() {
  Blackbord* board = ScriptBlackboard(think_);
  const AiThinkOwner* owner = think_ ? think_->GetThinkOwner() : nullptr;
  if (!board || !owner || !owner->HasCharacter()) return;
  const tl_int32 h = owner->GetHandle();
  board->AddRecord(TeamRecord::kHelpReserve, 5.0f, 0.0f, h, h);
}

void GoalLua::AddGoalScopedTeamRecord(int kind, int targetKind, float value) {
  GoalNode* node = GetGoal();
  if (!node || !ScriptAddTeamRecord(node->GetThink(), kind, targetKind, value)) return;
  for (tl_int32& slot : node->teamRecords) {
    if (slot == -1) {
      slot = kind;
      break;
    }
  }
}

}  // namespace NS_ZARN
