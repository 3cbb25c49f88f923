// The think's debug side: its menu node "AI" (filled when first opened), the goal page
// with the "Chr Param" text and the replan action, the point-move items and actions, and
// the text block drawn over the character. Nothing here changes the AI except the
// point-patrol switch, the debug interrupt words and the edited values.
#include <cmath>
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
#include "Source/Draw/EzDraw.h"
#include "Source/Navi/NaviDebug.h"
#include "Source/Navi/NvmAgentPath.h"
#include "Source/Navi/RouteManager.h"

namespace NS_ZARN {

namespace {

// The names are padded to seven characters, so whatever follows a state on its line keeps its
// column.
const char* const kStateNames[4] = {"NONE   ", "CAUTION", "FIND   ", "BATTLE "};

// Values outside 0..3, such as -1 or 4, read as "NONE" instead of indexing past the table.
const char* StateName(tl_int32 state) { return state >= 0 && state < 4 ? kStateNames[state] : "NONE   "; }

// The separate declaration carries the printf attribute, which GCC does not accept on the
// definition; with it the compiler checks the arguments against the format.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* format, ...) {
  char text[256];
  va_list args;
  va_start(args, format);
  // vsnprintf ends the text within the buffer, so a result longer than 255 characters is cut short
  // and not written past the end.
  vsnprintf(text, sizeof(text), format, args);
  va_end(args);
  return text;
}

// Goal lines are ASCII but for the goal names, which pass byte by byte.
std::u16string Wide(const std::string& text) {
  std::u16string out;
  // Reading the bytes as unsigned char stops sign extension: byte 0xE3 becomes 0x00E3, where a
  // signed char would give 0xFFE3. A multi-byte name therefore comes out as one character per
  // byte.
  for (unsigned char c : text) out += static_cast<char16_t>(c);
  return out;
}

// The think's own node: the first opening fills it, every opening selects the character.
class ThinkMenuNode : public DbgMenuStaticLabelNode {
 public:
  explicit ThinkMenuNode(AiThink* think) : DbgMenuStaticLabelNode(u"AI"), think_(think) {}
  // The base class opens the node first; OnDebugMenuOpened may then add the children to this same
  // node.
  void OpenInViews(tl_uint32 mask) override {
    DbgMenuStaticLabelNode::OpenInViews(mask);
    think_->OnDebugMenuOpened();
  }

 private:
  // Not owned. The node calls into the think, so ReleaseDebugMenu has to take it out of the menu
  // before the think goes away.
  AiThink* think_;
};

// The actions: the decide input runs them.
const tl_wchar* const kActionLabels[] = {
    u"Replaning (Push Enter)",
    u"次のポイントへ移動 go to next point (Push Enter)",
    u"ポイント巡回モードへ変更 change point move mode (Push Enter)",
};

// The number passed at registration picks the action, and DrawAction uses the same number for its
// label, so the cases must keep the order of kActionLabels. 0 sits on the goal page, 1 and 2
// directly under the think's node.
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

// The goal tree is printed anew on each draw, so the page follows the goals as they change and
// keeps no copy.
void DrawGoals(AiThink* think, DbgMenuDraw& draw, tl_int32) {
  for (const std::string& line : think->DebugPrintGoals()) draw.PrintLine(Wide(line).c_str());
}

// "Chr Param": the lines in sections. The text before the switches and after them; the
// cursor keys on the switch lines flip them, on the action line move the forced action
// index (0..127), on the interrupt line the debug interrupt index (confirming raises that
// bit through the debug interrupt words); one line sets the forced battle goal.
enum ChrParamSection : tl_int32 { kChrParamHead = 0, kChrParamTail = 1 };

// One on/off line: the label needs exactly one %s for the state text, and the bit is a mask within
// drawFlags[0].
struct DrawSwitchRow {
  const tl_wchar* label;
  tl_uint32 bit;
};
// The position in the table is the row number given to the callbacks. Row 0 is placed by hand in
// BuildChrParamPage and the rest follow in table order, so a new switch belongs after the first
// entry. DebugChrParamLines has its own copy of these labels and needs the same change.
const DrawSwitchRow kDrawSwitchRows[] = {
    {u"Draw chr state:%s", AiThink::kDrawChrState},
    {u"ゴール詳細を表示|Draw goal details %s", AiThink::kDrawGoalDetails},
    {u"Luaからのログ出力を許可|Enable print from lua:%s", AiThink::kDrawLuaPrint},
    {u"移動目標位置描画|draw pnt move tgt:%s", AiThink::kDrawMoveTarget},
    {u"スムージングしないか|no smoothing:%s", AiThink::kDrawNoSmoothing},
    {u"移動ポイント描画|draw move pnt:%s", AiThink::kDrawMovePoint},
    {u"全移動ポイント描画|draw all move pnt:%s", AiThink::kDrawAllMovePoints},
    {u"初期位置描画|draw init pos:%s", AiThink::kDrawInitPos},
};
constexpr tl_int32 kDrawSwitchCount = static_cast<tl_int32>(sizeof(kDrawSwitchRows) / sizeof(kDrawSwitchRows[0]));
// The rows of the page after the head text: the action indices, the ladder end, the
// switches, then the forced battle goal and the interrupt.
enum : tl_int32 { kRowActions = 100, kRowLadderEnd = 101, kRowForceBattle = 102, kRowInterrupt = 103 };

// A two-state value has no direction, so increase, decrease and decide all have the same effect.
bool Flips(const DbgMenuInput& input) {
  return (input.flags & (DbgMenuInput::kIncrease | DbgMenuInput::kDecrease | DbgMenuInput::kDecide)) != 0;
}

// One handler serves every editable row of the page; the row number bound at registration tells
// them apart, and DrawChrParamRow must understand the same numbers.
void UpdateChrParamRow(AiThink* think, const DbgMenuInput& input, tl_int32 row) {
  AiThink::DebugRecord& debug = think->Debug();
  const bool up = (input.flags & DbgMenuInput::kIncrease) != 0;
  const bool down = (input.flags & DbgMenuInput::kDecrease) != 0;
  if (row >= 0 && row < kDrawSwitchCount) {
    if (Flips(input)) think->SetDrawSwitch(kDrawSwitchRows[row].bit, !think->IsDrawSwitchOn(kDrawSwitchRows[row].bit));
    return;
  }
  switch (row) {
    case kRowActions: {
      // The step is made in 32 bits and clamped before the cast, because 127 is the largest
      // tl_int8 and one more would wrap to a negative index. A negative index becomes 0 on either
      // key, and with no key pressed it is written back unchanged.
      tl_int32 index = think->forcedActionIndex;
      if (up) index = index < 127 ? index + 1 : 127;
      if (down) index = index > 0 ? index - 1 : 0;
      think->forcedActionIndex = static_cast<tl_int8>(index);
      break;
    }
    case kRowLadderEnd: {
      // The value stops at 3 because DebugDraw reads it as two bits, one for each end of the
      // ladder; 0 draws neither.
      tl_int32 value = debug.drawLadderEnd;
      if (up) value = value < 3 ? value + 1 : 3;
      if (down) value = value > 0 ? value - 1 : 0;
      debug.drawLadderEnd = value;
      break;
    }
    case kRowForceBattle:
      if (Flips(input)) think->forceBattleGoal = !think->forceBattleGoal;
      break;
    case kRowInterrupt: {
      // 64 indices match the two 32-bit interrupt words shown on this row. The index is moved and
      // stored before decide is tested, so the interrupt raised is the one that the row shows
      // afterwards.
      tl_int32 index = debug.interruptIndex;
      if (up) index = index < 63 ? index + 1 : 63;
      if (down) index = index > 0 ? index - 1 : 0;
      debug.interruptIndex = static_cast<tl_uint8>(index);
      if (input.flags & DbgMenuInput::kDecide) think->SetDebugInterrupt(index);
      break;
    }
    default:
      break;
  }
}

void DrawChrParamRow(AiThink* think, DbgMenuDraw& draw, tl_int32 row) {
  if (row >= 0 && row < kDrawSwitchCount) {
    draw.PrintLineF(kDrawSwitchRows[row].label, DbgMenuBoolText(4, think->IsDrawSwitchOn(kDrawSwitchRows[row].bit)));
    return;
  }
  switch (row) {
    case kRowActions:
      draw.PrintLineF(u"LastAction:%d ForceAction:%d", static_cast<tl_int32>(think->lastActionIndex),
                      static_cast<tl_int32>(think->forcedActionIndex));
      break;
    case kRowLadderEnd:
      draw.PrintLineF(u"Draw ladder end point:%d", think->GetDebugRecord().drawLadderEnd);
      break;
    case kRowForceBattle:
      draw.PrintLineF(u"強制バトルゴール|Is Force Battle Goal:%d", think->forceBattleGoal ? 1 : 0);
      break;
    case kRowInterrupt:
      // Word 1 is printed ahead of word 0, as in DebugChrParamLines, which puts the index on a
      // line of its own.
      draw.PrintLineF(u"Interrupt:%08X %08X [%d]", think->GetDebugRecord().lastInterrupt[1],
                      think->GetDebugRecord().lastInterrupt[0], static_cast<tl_int32>(think->GetDebugRecord().interruptIndex));
      break;
    default:
      break;
  }
}

void DrawChrParamText(AiThink* think, DbgMenuDraw& draw, tl_int32 section) {
  // The vector keeps the strings alive while their c_str() pointers are handed to the draw calls
  // below.
  const std::vector<std::u16string> lines = section == kChrParamHead ? think->DebugChrParamHead() : think->DebugChrParamTail();
  for (const std::u16string& line : lines) draw.PrintLine(line.c_str());
}

// The order of the calls is the order of the rows, and DebugChrParamLines writes its text in the
// same order, so a change here belongs there too. The two text sections get no update callback
// because they only show values.
void BuildChrParamPage(AiThink* think, DbgMenuItemNode* page) {
  AddDbgMenuCallbackItem<AiThink>(page, think, nullptr, &DrawChrParamText, kChrParamHead);
  AddDbgMenuCallbackItem<AiThink>(page, think, &UpdateChrParamRow, &DrawChrParamRow, kRowActions);
  AddDbgMenuCallbackItem<AiThink>(page, think, &UpdateChrParamRow, &DrawChrParamRow, 0);  // Draw chr state
  AddDbgMenuCallbackItem<AiThink>(page, think, &UpdateChrParamRow, &DrawChrParamRow, kRowLadderEnd);
  // Starts at 1 because row 0 was already added above, ahead of the ladder row.
  for (tl_int32 i = 1; i < kDrawSwitchCount; ++i)
    AddDbgMenuCallbackItem<AiThink>(page, think, &UpdateChrParamRow, &DrawChrParamRow, i);
  AddDbgMenuCallbackItem<AiThink>(page, think, nullptr, &DrawChrParamText, kChrParamTail);
  AddDbgMenuCallbackItem<AiThink>(page, think, &UpdateChrParamRow, &DrawChrParamRow, kRowForceBattle);
  AddDbgMenuCallbackItem<AiThink>(page, think, &UpdateChrParamRow, &DrawChrParamRow, kRowInterrupt);
}

// ---- drawing

void SetColour(EzDraw* ez, tl_float32 r, tl_float32 g, tl_float32 b, tl_float32 a = 1.0f) {
  // This colour is for the lines and spheres; text has its own colour, set through SetTextColour.
  // Alpha is opaque unless given.
  const tl_float32 colour[4] = {r, g, b, a};
  ez->GetState()->SetPrimaryColor(colour);
}

void SetTextColour(EzDraw* ez, tl_uint32 colour) {
  EzDrawState* state = ez->GetState();
  state->textColor = colour;
  // The colour is written straight into the state's field, so the change has to be marked dirty by
  // hand.
  state->dirty |= EzDrawState::kDirtyTextColor;
}

// The source's w is dropped and set to 1, making the result a position whatever the AI side stored
// there.
Vec4 ToVec(const AiVec4& v) { return Vec4{v.x, v.y, v.z, 1.0f}; }

}  // namespace

// Adds only the empty "AI" node; its contents wait for OnDebugMenuOpened. An earlier node is
// released first, so registering twice leaves one node. A null parent returns before that and
// leaves an existing node in place.
void AiThink::RegisterDebugMenu(DbgMenuNode* parent) {
  if (!parent) return;
  ReleaseDebugMenu();
  debugMenuNode_ = DbgMenuAddOwned(parent, new ThinkMenuNode(this));
  SetDebugMenuOpen(debugMenuNode_ != nullptr);
}

void AiThink::ReleaseDebugMenu() {
  // Clearing this pointer also lets the next registration build its pages, since BuildDebugMenu
  // does nothing while it is set. The whole method can be called again, or with no node
  // registered.
  goalPageNode_ = nullptr;  // deleted with the think's node
  if (debugMenuNode_) DbgMenuRemoveOwned(debugMenuNode_);
  debugMenuNode_ = nullptr;
  SetDebugMenuOpen(false);
}

void AiThink::OnDebugMenuOpened() {
  // goalPageNode_ doubles as the mark that the pages exist, so later openings skip the build and
  // only select the character.
  if (!goalPageNode_) BuildDebugMenu();
  if (owner2_) owner2_->SetDebugSelected();
}

void AiThink::BuildDebugMenu() {
  DbgMenuItemNode* node = debugMenuNode_;
  if (!node || goalPageNode_) return;
  // Created first so that it heads the list; its own items are added further down.
  goalPageNode_ = AddDbgMenuStaticLabelNode(node, u"GOAL");
  // This item and those like it are given the address of a member of the think, which is one more
  // reason why the node must be removed before the think is destroyed.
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
    if (DbgMenuItemNode* chrParam = AddDbgMenuStaticLabelNode(goalPageNode_, u"Chr Param")) BuildChrParamPage(this, chrParam);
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
  // With no top goal, or a top goal without sub-goals, there is nothing to restart and the action
  // does nothing.
  if (!front) return;
  // The order matters: the old sub-goals are dropped and kActivated is lowered before Activate, so
  // the goal starts like one that has not run yet and carries nothing over from the previous
  // point.
  front->ClearSubGoals();
  front->SetFlag(GoalNode::kActivated, false);
  front->Activate();
}

void AiThink::DebugTogglePointPatrol() { SetPointPatrol(!debug_.pointPatrol); }

namespace {

// Degrees of an angle in radians.
tl_float32 Degrees(tl_float32 radians) { return radians * 57.29578f; }

}  // namespace

// Each section adds one line on either branch, so the page keeps eight lines here whether or not
// there is a target, and the rows below do not jump.
std::vector<std::u16string> AiThink::DebugChrParamHead() const {
  std::vector<std::u16string> lines;
  // One buffer serves all the lines; push_back makes a string of it before the next format
  // overwrites it.
  tl_wchar text[160];
  const AiVec4 self = owner2_ ? owner2_->GetPosition() : AiVec4{0.0f, 0.0f, 0.0f, 1.0f};
  tl_float32 target[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  const bool hasTarget = targeting_ && targeting_->HasTopTarget();
  if (hasTarget) targeting_->GetTopTargetPosition(target);
  // Without a target these differences are measured to the origin and mean nothing, so they are
  // used only under hasTarget.
  const tl_float32 dx = target[0] - self.x, dy = target[1] - self.y, dz = target[2] - self.z;
  if (hasTarget) {
    // The think distances of the row: near up to the first, middle up to the second, far
    // beyond; the band's limits follow its name.
    const tl_float32 nearLimit = npcThinkParam.row.F32(0x08, 0.0f);
    const tl_float32 midLimit = npcThinkParam.row.F32(0x0C, 0.0f);
    const tl_float32 farLimit = npcThinkParam.row.F32(0x10, 0.0f);
    const tl_float32 distance = std::sqrt(dx * dx + dy * dy + dz * dz);
    // Far is the starting choice and the two tests pull it closer. With limits 3, 10 and 20, a
    // distance of 5 shows the middle band as 3.00/10.00. A distance of 25 still shows far with
    // 10.00/20.00, because the far limit is printed but not tested.
    const tl_wchar* band = u"遠距離:";
    tl_float32 low = midLimit, high = farLimit;
    if (distance <= nearLimit) {
      band = u"近距離:", low = 0.0f, high = nearLimit;
    } else if (distance <= midLimit) {
      band = u"中距離:", low = nearLimit, high = midLimit;
    }
    TLFormatW(text, 160, u"距離タイプ[%s%.2f/%.2f]", band, static_cast<tl_float64>(low), static_cast<tl_float64>(high));
    lines.push_back(text);
  } else {
    lines.push_back(u"距離タイプ[ターゲットなし]");
  }
  lines.push_back(targeting_ && targeting_->IsInsideBattleArea() ? u"戦闘範囲内:" : u"戦闘範囲外:");
  if (hasTarget) {
    const AiVec4 front = GetFrontDirection();
    const tl_float32 flat = std::sqrt(dx * dx + dz * dz);
    // Headings are atan2(x, z), so 0 points along +z and grows towards +x. The difference of two
    // headings can leave the range of -pi to pi, and the loops bring it back: a target at 170
    // degrees with the front at -170 gives 340, shown as -20.
    tl_float32 side = std::atan2(dx, dz) - std::atan2(front.x, front.z);
    while (side > 3.14159265f) side -= 6.2831853f;
    while (side < -3.14159265f) side += 6.2831853f;
    // Positive when the target is higher. atan2 also copes with a flat distance of 0: a target
    // straight overhead gives 90 degrees.
    const tl_float32 up = std::atan2(dy, flat);
    TLFormatW(text, 160, u"角度差[ 横 : %.1f, 縦 : %.1f ]", static_cast<tl_float64>(Degrees(side)),
              static_cast<tl_float64>(Degrees(up)));
    lines.push_back(text);
  } else {
    lines.push_back(u"角度差[ ターゲットなし ]");
  }
  // The fraction is cut off for display, so 0.4 HP shows as 0 here, while DebugDrawLines tests the
  // uncut value and does not yet call the character dead.
  const tl_int32 hp = owner2_ ? static_cast<tl_int32>(owner2_->GetHp()) : 0;
  const tl_int32 maxHp = owner2_ ? owner2_->GetMaxHp() : 0;
  // The rate is computed from the whole numbers shown, so 150 of 600 gives 0.2500; a maximum of 0
  // gives 0 instead of a division by zero.
  TLFormatW(text, 160, u"HP[now:%d/max:%d] rate %.4f", hp, maxHp,
            maxHp > 0 ? static_cast<tl_float64>(hp) / static_cast<tl_float64>(maxHp) : 0.0);
  lines.push_back(text);
  // The line is grown in a string, with the buffer holding one value at a time, so its length is
  // not bound by the 160 characters. Values 1 and 0 come out as "[ 1.0 0.0 ]".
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
  return lines;
}

std::vector<std::u16string> AiThink::DebugChrParamTail() const {
  std::vector<std::u16string> lines;
  tl_wchar text[160];
  // An override of 0 or more wins, so 0 counts as a real ID; a negative one falls back to the
  // think param row. The battle ID follows the same rule with the next field.
  const tl_int32 logicId = logicIdOverride >= 0 ? logicIdOverride : npcThinkParam.row.S32(0, -1);
  const tl_int32 battleId = battleIdOverride >= 0 ? battleIdOverride : npcThinkParam.row.S32(4, -1);
  TLFormatW(text, 160, u"AI Logic ID %d / Battle ID %d", logicId, battleId);
  lines.push_back(text);
  TLFormatW(text, 160, u"Npc Param ID:%d|NPC Think Param ID:%d|PlatoonID:%d", npcParam.id, npcThinkParam.id, platoonId);
  lines.push_back(text);
  TLFormatW(text, 160, u"Init World Idx:%d|Current World Idx:%d", worldBlockIndex_, GetWorldIdx());
  lines.push_back(text);
  // The role name is narrow text inside a wide format, hence %hS where the wide labels use %s.
  TLFormatW(text, 160, u"チーム命令 役割|Team order role %hS", team ? TeamRoleName(teamOrder[0]) : "Unknow");
  lines.push_back(text);
  return lines;
}

// Gives the whole page as plain text without needing the menu, in the row order of
// BuildChrParamPage.
std::vector<std::u16string> AiThink::DebugChrParamLines() const {
  std::vector<std::u16string> lines = DebugChrParamHead();
  tl_wchar text[160];
  TLFormatW(text, 160, u"LastAction:%d ForceAction:%d", static_cast<tl_int32>(lastActionIndex),
            static_cast<tl_int32>(forcedActionIndex));
  lines.push_back(text);
  auto onOff = [](bool on) -> const tl_wchar* { return DbgMenuBoolText(4, on); };
  TLFormatW(text, 160, u"Draw chr state:%s", onOff(IsDrawSwitchOn(kDrawChrState)));
  lines.push_back(text);
  TLFormatW(text, 160, u"Draw ladder end point:%d", debug_.drawLadderEnd);
  lines.push_back(text);
  // "Draw chr state" is left out because it was written above, before the ladder line.
  static const std::pair<const tl_wchar*, tl_uint32> kRest[] = {
      {u"ゴール詳細を表示|Draw goal details %s", kDrawGoalDetails},
      {u"Luaからのログ出力を許可|Enable print from lua:%s", kDrawLuaPrint},
      {u"移動目標位置描画|draw pnt move tgt:%s", kDrawMoveTarget},
      {u"スムージングしないか|no smoothing:%s", kDrawNoSmoothing},
      {u"移動ポイント描画|draw move pnt:%s", kDrawMovePoint},
      {u"全移動ポイント描画|draw all move pnt:%s", kDrawAllMovePoints},
      {u"初期位置描画|draw init pos:%s", kDrawInitPos},
  };
  for (const auto& row : kRest) {
    std::u16string line = row.first;
    // The label is used as text, not as a format: its two characters "%s" are replaced by the
    // state. Every label in the table must contain "%s", because replace throws std::out_of_range
    // when find comes back with npos.
    line.replace(line.find(u"%s"), 2, onOff(IsDrawSwitchOn(row.second)));
    lines.push_back(line);
  }
  const std::vector<std::u16string> tail = DebugChrParamTail();
  lines.insert(lines.end(), tail.begin(), tail.end());
  TLFormatW(text, 160, u"強制バトルゴール|Is Force Battle Goal:%d", forceBattleGoal ? 1 : 0);
  lines.push_back(text);
  TLFormatW(text, 160, u"Interrupt:%08X %08X", debug_.lastInterrupt[1], debug_.lastInterrupt[0]);
  lines.push_back(text);
  TLFormatW(text, 160, u"Interrupt Index:%d", static_cast<tl_int32>(debug_.interruptIndex));
  lines.push_back(text);
  return lines;
}

const char* AiThink::TeamRoleName(tl_float32 role) {
  if (role == -1.0f) return "None";
  if (role == 0.0f) return "Attack";
  if (role == 1.0f) return "Torimaki";
  if (role == 2.0f) return "Spectator";
  return "Unknow";
}

// The bit argument is a mask; the other switches in the word keep their state.
void AiThink::SetDrawSwitch(tl_uint32 bit, bool on) {
  if (on) {
    debug_.drawFlags[0] |= bit;
  } else {
    debug_.drawFlags[0] &= ~bit;
  }
}

bool AiThink::AnyDebugDrawSwitch() const {
  const NvmAgentPath* agent = route_ ? route_->GetAgentPath() : nullptr;
  // The Lua print and smoothing switches draw nothing, so they are masked out and do not count.
  // The ladder value and the agent path switch live outside the flag word and are tested on their
  // own. DebugDraw uses the result to let a character past its distance and onlyEnabled limits.
  return (debug_.drawFlags[0] & ~(kDrawLuaPrint | kDrawNoSmoothing)) != 0 || debug_.drawLadderEnd != 0 ||
         (agent && agent->drawPath);
}

// This overload asks no switch: the state and the goal tree are always included. Without targeting
// the state reads as 0, "NONE".
std::vector<std::string> AiThink::DebugDrawLines() const {
  std::vector<std::string> lines;
  lines.push_back(Format("State:%s", StateName(targeting_ ? targeting_->GetTotalState() : 0)));
  std::vector<std::string> goals = DebugPrintGoals();
  lines.insert(lines.end(), goals.begin(), goals.end());
  return lines;
}

std::vector<std::string> AiThink::DebugDrawLines(tl_int32 managerBits) const {
  std::vector<std::string> lines;
  // A part is shown when either the character's own switch or the manager's bit asks for it; the
  // entity and flag parts have only a manager bit. For example, bits 5 (1 + 4) give the state and
  // the entity ID.
  const bool state = IsDrawSwitchOn(kDrawChrState) || (managerBits & 1) != 0;
  const bool goals = IsDrawSwitchOn(kDrawGoalDetails) || (managerBits & 2) != 0;
  const bool entity = (managerBits & 4) != 0;
  const bool flags = (managerBits & 16) != 0;
  if (!state && !goals && !entity && !flags) return lines;
  // For a dead character one word replaces the whole block. It comes after the early return, so a
  // character with nothing switched on stays without text, and an owner without a character is not
  // taken for dead.
  if (owner2_ && owner2_->HasCharacter() && owner2_->GetHp() <= 0.0f) {
    lines.push_back("Dead");
    return lines;
  }
  // The state heads the block even when only another part was asked for. The extra parts join this
  // one string with line breaks, so the head is a single entry of the vector.
  std::string head = Format("State:%s", StateName(targeting_ ? targeting_->GetTotalState() : 0));
  if (entity) head += Format("\nEntity:%d", GetDebugEntityId());
  if (flags) head += Format("\nLadderFlg:%d DoorFlg:%d", ladderNodeSensed ? 1 : 0, doorNodeSensed ? 1 : 0);
  lines.push_back(head);
  if (goals) {
    std::vector<std::string> tree = DebugPrintGoals();
    lines.insert(lines.end(), tree.begin(), tree.end());
  }
  return lines;
}

void AiThink::DebugDraw(EzDraw* ez, const DebugDrawSettings& settings) const {
  if (!ez) return;
  const bool own = AnyDebugDrawSwitch();
  // With onlyEnabled set, the manager's bits count only for characters that have a switch of their
  // own on. These bits reach just the text block and the role marker; the lines and spheres below
  // depend on the character's own switches.
  const tl_int32 bits = settings.onlyEnabled && !own ? 0 : settings.managerBits;
  const AiVec4 at = owner2_ ? owner2_->GetPosition() : AiVec4{0.0f, 0.0f, 0.0f, 1.0f};
  // A negative distance means no limit. Squares are compared to save the root: with a limit of 30,
  // a character 40 away has 1600 against 900 and is skipped, unless it has a switch of its own on.
  if (bits != 0 && settings.distance >= 0.0f) {
    const tl_float32 dx = at.x - settings.viewer.x, dy = at.y - settings.viewer.y, dz = at.z - settings.viewer.z;
    if (dx * dx + dy * dy + dz * dz > settings.distance * settings.distance && !own) return;
  }
  if (!own && bits == 0) return;
  const Vec4 self = ToVec(at);
  // A character without a collision height is treated as 1.8 tall, so its text does not sink to
  // its position.
  const tl_float32 height = GetCollisionHeight() > 0.0f ? GetCollisionHeight() : 1.8f;
  // The text block over the character.
  const std::vector<std::string> lines = DebugDrawLines(bits);
  if (!lines.empty()) {
    std::string block;
    // The break goes in only between lines, so the block neither starts nor ends with an empty
    // one.
    for (const std::string& line : lines) block += (block.empty() ? "" : "\n") + line;
    SetTextColour(ez, 0xFFFFFFFFu);
    ez->DrawText3D(Vec4{self.x, self.y + height + 0.3f, self.z, 1.0f}, Wide(block).c_str());
  }
  // The move target: a line from the character and a small sphere.
  if (IsDrawSwitchOn(kDrawMoveTarget)) {
    SetColour(ez, 1.0f, 1.0f, 0.0f);
    const Vec4 target = ToVec(moveTargetPos);
    ez->DrawLine(self, target);
    EzDrawSphere(target, ez, 0.2f);
  }
  // The move points: the current one, or all of them with their distances.
  if (IsDrawSwitchOn(kDrawAllMovePoints)) {
    SetColour(ez, 0.2f, 0.9f, 0.9f);
    SetTextColour(ez, 0xFF33E6E6u);
    Vec4 previous{};
    for (tl_int32 i = 0; i < 256; ++i) {
      AiVec4 point, rotation;
      // The points are numbered without gaps from 0 as far as this loop goes: the first index that
      // fails ends it, and 256 is the upper bound.
      if (!GetMovePoint(i, &point, &rotation)) break;
      const Vec4 p = ToVec(point);
      EzDrawSphere(p, ez, i == movePointNumber ? 0.4f : 0.25f);
      // Each point is joined to the one before it, so the first has no line and the chain is not
      // closed back to the start.
      if (i > 0) ez->DrawLine(previous, p);
      const tl_float32 dx = p.x - self.x, dy = p.y - self.y, dz = p.z - self.z;
      tl_wchar text[32];
      TLFormatW(text, 32, u"Dist:%.1f", static_cast<tl_float64>(std::sqrt(dx * dx + dy * dy + dz * dz)));
      ez->DrawText3D(Vec4{p.x, p.y + 0.5f, p.z, 1.0f}, text);
      previous = p;
    }
  } else if (IsDrawSwitchOn(kDrawMovePoint)) {
    AiVec4 point, rotation;
    // A negative number means there is no current point, so nothing is looked up or drawn.
    if (movePointNumber >= 0 && GetMovePoint(movePointNumber, &point, &rotation)) {
      SetColour(ez, 0.2f, 0.9f, 0.9f);
      const Vec4 p = ToVec(point);
      ez->DrawLine(self, p);
      EzDrawSphere(p, ez, 0.4f);
    }
  }
  // The initial position (the home point).
  if (IsDrawSwitchOn(kDrawInitPos)) {
    AiVec4 home;
    if (GetTargetPosition(100, 0, 0.0f, &home)) {
      SetColour(ez, 0.9f, 0.3f, 0.9f);
      const Vec4 p = ToVec(home);
      ez->DrawLine(self, p);
      EzDrawSphere(p, ez, 0.3f);
    }
  }
  // The ladder's end points (1 the upper, 2 the lower, 3 both).
  if (debug_.drawLadderEnd != 0 && owner2_ && ladderObjHandle != -1) {
    SetColour(ez, 0.9f, 0.6f, 0.1f);
    for (tl_int32 end = 0; end < 2; ++end) {
      // For end 0 the mask is 1 and for end 1 it is 2, so the value 3 passes both turns of the
      // loop.
      if ((debug_.drawLadderEnd & (1 << end)) == 0) continue;
      AiVec4 point;
      tl_float32 yaw = 0.0f;
      // An end whose point cannot be found is skipped and the other is still tried. The yaw is
      // filled only because the call asks for it; the drawing uses just the point.
      if (!owner2_->GetObjectActionPoint(ladderObjHandle, end == 0 ? kLadderUpperDummy : kLadderLowerDummy, &point, &yaw))
        continue;
      const Vec4 p = ToVec(point);
      ez->DrawLine(self, p);
      EzDrawSphere(p, ez, 0.2f);
    }
  }
  // The team role marker.
  if (team && (bits != 0 || IsDrawSwitchOn(kDrawChrState))) {
    SetTextColour(ez, 0xFFFF8040u);
    std::u16string marker = u"■";
    marker += Wide(TeamRoleName(teamOrder[0]));
    ez->DrawText3D(Vec4{self.x, self.y + height + 0.1f, self.z, 1.0f}, marker.c_str());
  }
}

}  // namespace NS_ZARN
