// The think's debug side: its menu node "AI" (filled when first opened), the goal page
// with the "Chr Param" text and the replan action, the point-move items and actions, and
// the text block drawn over the character. Nothing here changes the AI except the
// point-patrol switch, the debug interrupt words and the edited values.
#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "ClassLibrary/Core/Text/TLFormat.h"
#include "Source/Ai/AiThink.h"
#include "Source/Ai/AiThinkTargeting.h"
#include "Source/Ai/GoalNode.h"
#include "Source/DbgMenu/DbgMenuDraw.h"
#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/DbgMenu/DbgMenuTweaker.h"
#include "Source/Navi/NaviDebug.h"
#include "Source/Navi/RouteManager.h"

namespace NS_ZARN {

namespace {

const char* const kStateNames[4] = {"NONE   ", "CAUTION", "FIND   ", "BATTLE "};

const char* StateName(tl_int32 state) { return state >= 0 && state < 4 ? kStateNames[state] : "NONE   "; }

std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* format, ...) {
  char text[256];
  va_list args;
  va_start(args, format);
  vsnprintf(text, sizeof(text), format, args);
  va_end(args);
  return text;
}

// Goal lines are ASCII but for the goal names, which pass byte by byte.
std::u16string Wide(const std::string& text) {
  std::u16string out;
  for (unsigned char c : text) out += static_cast<char16_t>(c);
  return out;
}

// The think's own node: the first opening fills it, every opening selects the character.
class ThinkMenuNode : public DbgMenuStaticLabelNode {
 public:
  explicit ThinkMenuNode(AiThink* think) : DbgMenuStaticLabelNode(u"AI"), think_(think) {}
  void OpenInViews(tl_uint32 mask) override {
    DbgMenuStaticLabelNode::OpenInViews(mask);
    think_->OnDebugMenuOpened();
  }

 private:
  AiThink* think_;
};

// The actions: the decide input runs them.
const tl_wchar* const kActionLabels[] = {
    u"Replaning (Push Enter)",
    u"次のポイントへ移動 go to next point (Push Enter)",
    u"ポイント巡回モードへ変更 change point move mode (Push Enter)",
};

void UpdateAction(AiThink* think, const DbgMenuInput& input, tl_int32 which) {
  if (!(input.flags & DbgMenuInput::kDecide)) return;
  switch (which) {
    case 0:
      think->DebugReplan();
      break;
    case 1:
      think->DebugNextMovePoint();
      break;
    default:
      think->DebugTogglePointPatrol();
      break;
  }
}
void DrawAction(AiThink*, DbgMenuDraw& draw, tl_int32 which) { draw.PrintLine(kActionLabels[which]); }

// "Add Event Target By WorldBlockAiMenu": the world block AI menu's selected character is
// not reachable yet; the action is listed and does nothing.
void DrawEventTargetAction(AiThink*, DbgMenuDraw& draw, tl_int32) {
  draw.PrintLine(u"Add Event Target By WorldBlockAiMenu(Push Enter)");
}

void DrawGoals(AiThink* think, DbgMenuDraw& draw, tl_int32) {
  for (const std::string& line : think->DebugPrintGoals()) draw.PrintLine(Wide(line).c_str());
}

// "Chr Param": the lines; the cursor keys move the debug interrupt index and confirming
// raises that bit through the debug interrupt words.
void UpdateChrParam(AiThink* think, const DbgMenuInput& input, tl_int32) {
  tl_int32 index = think->GetDebugRecord().interruptIndex;
  if (input.flags & DbgMenuInput::kIncrease) index = index < 63 ? index + 1 : 63;
  if (input.flags & DbgMenuInput::kDecrease) index = index > 0 ? index - 1 : 0;
  think->Debug().interruptIndex = static_cast<tl_uint8>(index);
  if (input.flags & DbgMenuInput::kDecide) think->SetDebugInterrupt(index);
}
void DrawChrParam(AiThink* think, DbgMenuDraw& draw, tl_int32) {
  for (const std::u16string& line : think->DebugChrParamLines()) draw.PrintLine(line.c_str());
}

}  // namespace

void AiThink::RegisterDebugMenu(DbgMenuNode* parent) {
  if (!parent) return;
  ReleaseDebugMenu();
  debugMenuNode_ = DbgMenuAddOwned(parent, new ThinkMenuNode(this));
  SetDebugMenuOpen(debugMenuNode_ != nullptr);
}

void AiThink::ReleaseDebugMenu() {
  goalPageNode_ = nullptr;  // deleted with the think's node
  if (debugMenuNode_) DbgMenuRemoveOwned(debugMenuNode_);
  debugMenuNode_ = nullptr;
  SetDebugMenuOpen(false);
}

void AiThink::OnDebugMenuOpened() {
  if (!goalPageNode_) BuildDebugMenu();
  if (owner2_) owner2_->SetDebugSelected();
}

void AiThink::BuildDebugMenu() {
  DbgMenuItemNode* node = debugMenuNode_;
  if (!node || goalPageNode_) return;
  goalPageNode_ = AddDbgMenuStaticLabelNode(node, u"GOAL");
  DbgMenuAddOwned(node, new DbgMenuStaticValLabel_Bool<10>(u"isAlreadyCallHelp : %s", &isAlreadyCallHelp));
  DbgMenuAddOwned(node, new DbgMenuStaticValLabel_Bool<10>(u"m_isAlreadyReply : %s", &isAlreadyReply));
  DbgMenuAddOwned(node, new DbgMenuStaticValLabel_Bool<10>(u"アクション終了したか|m_bFinishActionRequest:%s",
                                                            &finishActionRequest));
  DbgMenuAddOwned(node, new DbgMenuStaticValLabel_Bool<10>(
                            u"アクション発動済みフラグ(なんらかのゴール終了時にクリアされる)|m_bAlreadyRequestAction:%s",
                            &alreadyRequestAction));
  DbgMenuAddOwned(node, new DbgMenuStaticValLabel_Bool<10>(u"投げたか(CommonAttack用):%s", &thrown));
  AddDbgMenuTweaker<tl_float32>(node, &ladderDirThreshold, u"dist ThresholdLadderDir : %.1f", 0.0f, 10.0f, 0.1f, 0,
                                1.0f);
  AddDbgMenuTweaker<tl_float32>(node, &ladderCheckInterval, u"はしご割り込み用のノードチェック時間 : %.1f", 0.0f,
                                10.0f, 0.1f, 0, 1.0f);
  DbgMenuAddOwned(node, NewDbgMenuTweaker_Bool<4>(u"首の方向を描画 : %s", &drawNeckDirection, 1));
  if (goalPageNode_) {
    AddDbgMenuCallbackItem<AiThink>(goalPageNode_, this, nullptr, &DrawGoals, 0);
    if (DbgMenuItemNode* chrParam = AddDbgMenuStaticLabelNode(goalPageNode_, u"Chr Param")) {
      AddDbgMenuCallbackItem<AiThink>(chrParam, this, &UpdateChrParam, &DrawChrParam, 0);
    }
    AddDbgMenuCallbackItem<AiThink>(goalPageNode_, this, &UpdateAction, &DrawAction, 0);
  }
  AddDbgMenuTweaker<tl_int32>(node, &movePointType, u"ポイント移動タイプ Point Move Type %d", 0, 5, 1, 0, 1.0f);
  AddDbgMenuCallbackItem<AiThink>(node, this, &UpdateAction, &DrawAction, 1);
  AddDbgMenuCallbackItem<AiThink>(node, this, &UpdateAction, &DrawAction, 2);
  DbgMenuAddOwned(node, new DbgMenuStaticValLabel_Bool<10>(u"はしごノードを感知:%s", &ladderNodeSensed));
  DbgMenuAddOwned(node, new DbgMenuStaticValLabel_Bool<10>(u"扉ノードを感知:%s", &doorNodeSensed));
  AddDbgMenuCallbackItem<AiThink>(node, this, nullptr, &DrawEventTargetAction, 0);
  // The route's agent path (it lives as long as the think).
  if (route_) NaviBuildAgentDebugPage(route_->GetAgentPath(), node);
  BuildMoreDebugPages(node);
}

void AiThink::DebugReplan() { SetReplanRequest(true); }

void AiThink::DebugNextMovePoint() {
  // The move points come with the route manager; the front sub-goal starts again.
  GoalNode* front = topGoal_ ? topGoal_->FrontSubGoal() : nullptr;
  if (!front) return;
  front->ClearSubGoals();
  front->SetFlag(GoalNode::kActivated, false);
  front->Activate();
}

void AiThink::DebugTogglePointPatrol() { SetPointPatrol(!debug_.pointPatrol); }

std::vector<std::u16string> AiThink::DebugChrParamLines() const {
  std::vector<std::u16string> lines;
  tl_wchar text[160];
  lines.push_back(u"距離タイプ[ターゲットなし]");
  lines.push_back(u"角度差[ ターゲットなし ]");
  std::u16string events = u"イベントからの命令 [";
  for (tl_float32 v : eventRequest) {
    TLFormatW(text, 160, u" %.1f", static_cast<tl_float64>(v));
    events += text;
  }
  lines.push_back(events + u" ]");
  TLFormatW(text, 160, u"チーム命令 team order [ %.1f %.1f ]", static_cast<tl_float64>(teamOrder[0]),
            static_cast<tl_float64>(teamOrder[1]));
  lines.push_back(text);
  TLFormatW(text, 160, u"移動ポイント影響範囲 point effect range [%.2f]m", static_cast<tl_float64>(movePointEffectRange));
  lines.push_back(text);
  std::u16string numbersLine = u"SetNumber [";
  for (tl_float32 v : numbers) {
    TLFormatW(text, 160, u" %.1f", static_cast<tl_float64>(v));
    numbersLine += text;
  }
  lines.push_back(numbersLine + u" ]");
  TLFormatW(text, 160, u"LastAction:%d ForceAction:%d", static_cast<tl_int32>(lastActionIndex),
            static_cast<tl_int32>(forcedActionIndex));
  lines.push_back(text);
  const tl_int32 logicId = logicIdOverride >= 0 ? logicIdOverride : npcThinkParam.row.S32(0, -1);
  const tl_int32 battleId = battleIdOverride >= 0 ? battleIdOverride : npcThinkParam.row.S32(4, -1);
  TLFormatW(text, 160, u"AI Logic ID %d / Battle ID %d", logicId, battleId);
  lines.push_back(text);
  TLFormatW(text, 160, u"Npc Param ID:%d|NPC Think Param ID:%d|PlatoonID:%d", npcParam.id, npcThinkParam.id, platoonId);
  lines.push_back(text);
  TLFormatW(text, 160, u"Init World Idx:%d|Current World Idx:%d", worldBlockIndex_, GetWorldIdx());
  lines.push_back(text);
  TLFormatW(text, 160, u"強制バトルゴール|Is Force Battle Goal:%d", forceBattleGoal ? 1 : 0);
  lines.push_back(text);
  TLFormatW(text, 160, u"Interrupt:%08X %08X", debug_.lastInterrupt[1], debug_.lastInterrupt[0]);
  lines.push_back(text);
  TLFormatW(text, 160, u"Interrupt Index:%d", static_cast<tl_int32>(debug_.interruptIndex));
  lines.push_back(text);
  return lines;
}

std::vector<std::string> AiThink::DebugDrawLines() const {
  std::vector<std::string> lines;
  lines.push_back(Format("State:%s", StateName(targeting_ ? targeting_->GetTotalState() : 0)));
  std::vector<std::string> goals = DebugPrintGoals();
  lines.insert(lines.end(), goals.begin(), goals.end());
  return lines;
}

}  // namespace NS_ZARN
