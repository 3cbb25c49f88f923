// The AiScript and GoalLua members that write and read the think's team: records on the
// team's blackboard, the support request and the help protocol (calls, reservations and
// answers between members of one team by their rows' call and reply groups). A think
// without a team (or without a think) writes nothing, counts 0 and neither calls nor
// answers.
#include <cmath>
#include <vector>

#include "Source/Ai/AiPlatoon.h"
#include "Source/Ai/AiScript.h"
#include "Source/Ai/AiThink.h"
#include "Source/Ai/AiThinkTargeting.h"
#include "Source/Ai/GoalNode.h"
#include "Source/Ai/TeamAi.h"
#include "Source/Ai/TargetCharaAccessor.h"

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

// The row's help fields: reply group 0x4A, call group 0x4C (int16), busy distance 0x55,
// help distance 0x56 (metres).
tl_int32 HelpReplyGroup(const AiThink& t) { return static_cast<tl_int16>(t.npcThinkParam.row.U16(0x4A, 0)); }
tl_int32 HelpCallGroup(const AiThink& t) { return static_cast<tl_int16>(t.npcThinkParam.row.U16(0x4C, 0)); }
tl_float32 HelpDistance(const AiThink& t) { return static_cast<tl_float32>(t.npcThinkParam.row.U8(0x56, 0)); }

tl_float32 HelpDistance3(const AiVec4& a, const AiVec4& b) {
  const tl_float32 dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// No call or answer while the current target is at most the busy distance away.
bool HelpTargetFarEnough(const AiThink& t) {
  const AiThinkTargeting* targeting = t.GetTargeting();
  const AiThinkOwner* owner = t.GetThinkOwner();
  if (!targeting || !targeting->HasTopTarget() || !owner || !owner->HasCharacter()) return true;
  tl_float32 p[4];
  targeting->GetTopTargetPosition(p);
  return HelpDistance3(AiVec4{p[0], p[1], p[2], p[3]}, owner->GetPosition()) >
         static_cast<tl_float32>(t.npcThinkParam.row.U8(0x55, 0));
}

// The team mate (another member with a living character) of the handle; null when none.
const AiThink* HelpMateOfHandle(const AiThink& self, tl_int32 handle) {
  if (!self.team || handle == -1) return nullptr;
  for (const AiThink* m : self.team->GetMembers()) {
    const AiThinkOwner* o = m->GetThinkOwner();
    if (m != &self && o && o->HasCharacter() && o->GetHp() > 0.0f && o->GetHandle() == handle) return m;
  }
  return nullptr;
}

}  // namespace

bool AiScript::TeamHelp_IsValidCall() const {
  if (!think_ || !think_->npcThinkParam.row || HelpCallGroup(*think_) == 0) return false;
  if (think_->isAlreadyCallHelp || think_->isAlreadyReply || !think_->team) return false;
  const Blackbord* board = think_->team->GetBlackboard();
  if (board && board->HasRecordOfKind(TeamRecord::kHelpReserve)) return false;
  if (!HelpTargetFarEnough(*think_)) return false;
  const AiThinkOwner* own = think_->GetThinkOwner();
  if (!own || !own->HasCharacter()) return false;
  // The characters that may answer: the living members of the own team.
  for (const AiThink* m : think_->team->GetMembers()) {
    const AiThinkOwner* o = m->GetThinkOwner();
    if (m == think_ || !o || !o->HasCharacter() || o->GetHp() <= 0.0f) continue;
    if (HelpReplyGroup(*m) == HelpCallGroup(*think_) &&
        HelpDistance3(o->GetPosition(), own->GetPosition()) <= HelpDistance(*think_))
      return true;
  }
  return false;
}

bool AiScript::TeamHelp_IsValidReply() const {
  if (!think_ || think_->isAlreadyCallHelp || think_->isAlreadyReply || !think_->team) return false;
  if (!HelpTargetFarEnough(*think_)) return false;
  const Blackbord* board = think_->team->GetBlackboard();
  const AiThinkOwner* own = think_->GetThinkOwner();
  if (!board || !own || !own->HasCharacter() || HelpReplyGroup(*think_) == 0) return false;
  std::vector<TeamRecord> calls;
  board->CollectRecordsOfKind5(&calls);
  for (const TeamRecord& r : calls) {
    const AiThink* caller = HelpMateOfHandle(*think_, r.writer);
    if (caller && HelpCallGroup(*caller) == HelpReplyGroup(*think_) &&
        HelpDistance3(caller->GetThinkOwner()->GetPosition(), own->GetPosition()) <= HelpDistance(*think_))
      return true;
  }
  return false;
}

void AiScript::TeamHelp_Reply() {
  if (!think_) return;
  think_->isAlreadyReply = true;
  const Blackbord* board = think_->team ? think_->team->GetBlackboard() : nullptr;
  const AiThinkOwner* own = think_->GetThinkOwner();
  AiThinkTargeting* targeting = think_->GetTargeting();
  if (!board || !own || !own->HasCharacter() || !targeting) return;
  std::vector<TeamRecord> calls;
  board->CollectRecordsOfKind5(&calls);
  const AiThink* nearest = nullptr;
  tl_float32 best = 0.0f;
  for (const TeamRecord& r : calls) {
    const AiThink* caller = HelpMateOfHandle(*think_, r.writer);
    if (!caller) continue;
    const tl_float32 d = HelpDistance3(caller->GetThinkOwner()->GetPosition(), own->GetPosition());
    if (!nearest || d < best) nearest = caller, best = d;
  }
  if (!nearest) return;
  const AiVec4 p = nearest->GetThinkOwner()->GetPosition();
  const AiVec4 a = nearest->GetThinkOwner()->GetAngles();
  const tl_float32 at[4] = {p.x, p.y, p.z, 1.0f}, angles[4] = {a.x, a.y, a.z, a.w};
  targeting->MarkHelpCaller(nearest->GetThinkOwner()->GetHandle(), at, angles);
}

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

// The kind takes the first free scoped slot first (none when all four are taken); it stays
// there when the post is skipped, and the goal's end releases it all the same.
void GoalLua::AddGoalScopedTeamRecord(int kind, int targetKind, float value) {
  GoalNode* node = GetGoal();
  if (!node) return;
  for (tl_int32& slot : node->teamRecords) {
    if (slot == -1) {
      slot = kind;
      break;
    }
  }
  ScriptAddTeamRecord(node->GetThink(), kind, targetKind, value);
}

// ---- the platoon

void AiScript::ReqPlatoonState(int state) {
  if (think_ && think_->platoon) think_->platoon->RequestState(think_, state);
}
int AiScript::GetPlatoonState() const { return think_ && think_->platoon ? think_->platoon->GetState() : -1; }
bool AiScript::IsValidPlatoon() const { return think_ && think_->platoon; }

// The team's friend-attacked entry: the subject of the live rescue record (kind 4) nearest
// to the character becomes a battle target of the targeting system.
void AiScript::AddFriendAttackedTarget() {
  AiThinkTargeting* targeting = think_ ? think_->GetTargeting() : nullptr;
  const Blackbord* board = think_ && think_->team ? think_->team->GetBlackboard() : nullptr;
  const AiThinkOwner* owner = think_ ? think_->GetThinkOwner() : nullptr;
  if (!targeting || !board || !owner) return;
  const tl_int32 subject = board->FindNearestRescueSubject(owner->GetPosition());
  if (subject != -1) targeting->AddBattleTargetByHandle(subject);
}

}  // namespace NS_ZARN
