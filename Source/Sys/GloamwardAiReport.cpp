// The AI's part of the end-of-run report: "ai", the thinks of the world AI manager's
// blocks with what their debug records saw (plan calls, goal activations, updates), the
// goal at the front of each top goal and the rows the think runs on, and the target bank;
// null without a manager.
#include <string>

#include "Source/Ai/AiThink.h"
#include "Source/Ai/Chr/ChrAiTargeting.h"
#include "Source/Ai/Chr/ChrAiThink.h"
#include "Source/Ai/WorldAiManImpl.h"
#include "Source/AiTarget/TargetBankManImpl.h"
#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/Game/Chr/ChrIns.h"
#include "Source/Game/Chr/WorldChrManImp.h"
#include "Source/Res/Map/MsbResCap.h"
#include "Source/Sys/ProgramReport.h"

namespace NS_ZARN {

// The think's movement (GloamwardRouteReport.cpp).
void WriteThinkMovement(ReportWriter& out, AiThink& think);

namespace {

const char* ChrName(const ChrIns* chr) {
  return chr && chr->partRef ? chr->partRef.layout->GetEntryName(chr->partRef.part) : nullptr;
}

// What the think's targeting system knows: its total state, the think's battle state,
// how often it rebuilt, the first total states it changed to, its top target (by part name; "" for a character without one,
// such as the player) and its enemies with their states.
void WriteTargeting(ReportWriter& out, AiThink& think) {
  TargetingSystem* t = GetTargetingSystemOf(&think);
  if (!t) {
    out.Null("targeting");
    return;
  }
  static const char* const kStates[4] = {"NONE", "CAUTION", "FIND", "BATTLE"};
  const WorldChrManImp* chrs = WorldChrManImp::GetInstance();
  out.BeginObject("targeting");
  const tl_int32 state = t->GetTotalState();
  out.Text("total_state", state >= 0 && state < 4 ? kStates[state] : "");
  out.Boolean("battle_state", think.IsBattleState());
  out.Integer("rebuilds", t->GetRebuildCount());
  out.BeginArray("state_changes");
  if (const auto* mine = dynamic_cast<const ChrAiThinkTargeting*>(think.GetTargeting())) {
    for (tl_int32 i = 0; i < mine->GetStateHistoryCount(); ++i) {
      const tl_int32 s = mine->GetStateHistory(i);
      out.Text(nullptr, s >= 0 && s < 4 ? kStates[s] : "");
    }
  }
  out.EndArray();
  const ITargetCharaAccessor* top = t->GetTopTarget();
  const ChrIns* topChr = top && chrs ? chrs->GetChrInsByHandle(top->GetHandle()) : nullptr;
  if (topChr) {
    const char* name = ChrName(topChr);
    out.Text("top_target", name ? name : "");
    out.Boolean("top_target_is_local_player", topChr->IsLocalPlayer());
  } else {
    out.Null("top_target");
  }
  out.BeginArray("enemies");
  for (const TargetEntry* e = t->GetList().GetHead(); e; e = e->next) {
    if (e->Kind() != kTargetEnemy) continue;
    const ChrIns* chr = chrs ? chrs->GetChrInsByHandle(e->info.chara.GetStoredHandle()) : nullptr;
    out.BeginObject(nullptr);
    const char* name = ChrName(chr);
    out.Text("character", name ? name : "");
    out.Boolean("local_player", chr && chr->IsLocalPlayer());
    out.Text("state", e->info.state >= 0 && e->info.state < 4 ? kStates[e->info.state] : "");
    out.Boolean("seen", e->info.seen);
    out.EndObject();
  }
  out.EndArray();
  out.EndObject();
}

void WriteThink(ReportWriter& out, tl_int32 block, AiThink& think) {
  out.BeginObject(nullptr);
  out.Integer("block", block);
  const auto* chr = dynamic_cast<ChrAiThink*>(&think);
  const ChrIns* ins = chr ? chr->GetChrIns() : nullptr;
  const char* name = ins && ins->partRef ? ins->partRef.layout->GetEntryName(ins->partRef.part) : nullptr;
  if (name) {
    out.Text("character", name);
  } else {
    out.Null("character");
  }
  out.Integer("npc_think_param", think.npcThinkParam.id);
  out.Integer("npc_param", think.npcParam.id);
  out.Boolean("has_logic", think.GetLogic() != nullptr);
  // The think's debug page hangs under its character's debug node.
  const DbgMenuItemNode* page = think.GetDebugMenuNode();
  out.Boolean("debug_menu_under_character", page && ins && ins->debugMenuNodes[0] &&
                                                page->GetParent() == ins->debugMenuNodes[0]);
  const GoalNode* top = think.GetTopGoal();
  const GoalNode* front = top ? top->FrontSubGoal() : nullptr;
  out.Integer("top_goal", front ? front->GetGoalId() : -1);
  const AiThink::DebugRecord& debug = think.GetDebugRecord();
  out.Integer("plan_calls", debug.planCalls);
  out.Integer("activations", debug.activations);
  out.Integer("updates", debug.updates);
  out.BeginArray("numbers");
  for (tl_float32 n : think.numbers) out.Number(nullptr, n);
  out.EndArray();
  WriteTargeting(out, think);
  WriteThinkMovement(out, think);
  out.EndObject();
}

void WriteAi(ReportWriter& out) {
  WorldAiManImpl* man = WorldAiManImpl::GetInstance();
  if (!man) {
    out.Null("ai");
    return;
  }
  out.BeginObject("ai");
  out.BeginArray("thinks");
  for (tl_int32 b = 0; b < man->GetBlockCount(); ++b) {
    WorldBlockAi* block = man->GetBlockAi(b);
    if (!block) continue;
    for (AiThink* think : block->GetThinks()) {
      if (think) WriteThink(out, b, *think);
    }
  }
  out.EndArray();
  // The target bank: its list of characters (by name) and how often it was rebuilt.
  if (const TargetBankManImpl* bank = TargetBankManImpl::GetInstance()) {
    out.BeginObject("target_bank");
    out.Integer("rebuilds", bank->GetRebuildCount());
    out.BeginArray("characters");
    for (const ChrIns* chr : bank->GetCharacters()) {
      const char* name = chr && chr->partRef ? chr->partRef.layout->GetEntryName(chr->partRef.part) : nullptr;
      out.Text(nullptr, name ? name : "");
    }
    out.EndArray();
    out.EndObject();
  } else {
    out.Null("target_bank");
  }
  out.EndObject();
}

const bool g_aiReportRegistered = [] {
  AddReportContributor(70, &WriteAi);
  return true;
}();

}  // namespace

}  // namespace NS_ZARN
