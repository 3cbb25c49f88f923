// The think's debug side: its menu node, filled at the first opening, the menu's actions
// and the "Chr Param" lines with the debug interrupt they raise, the text block over the
// character, and the running average of the goal measurements.
#include <algorithm>
#include <cstring>

#include "Source/Ai/AiScriptPerf.h"
#include "Source/Ai/TeamAi.h"
#include "Source/Ai/AiThinkTargeting.h"
#include "Source/Draw/EzDraw.h"
#include "Source/Navi/NvmAgentPath.h"
#include "Source/Navi/RouteManager.h"
#include "Source/Ai/tests/AiTestSupport.h"
#include "Source/DbgMenu/tests/DbgMenuTestSupport.h"

namespace aitest {

namespace {

// A Lua chunk registers goals and one logic whose functions count their calls in the table n, and
// the tests compare those counts with what the menu did. The fixture's tests open the think's menu
// under a root node, feed key inputs to its rows, and then read the think's debug record, the row
// texts or the counts. Drawing is tested by replaying the EzDraw command buffer into DrawnWorld,
// which keeps lines, texts and a count of shapes. The remaining tests build their own think with
// an owner or targeting that answers fixed positions. Menu rows exist only after the first
// opening, so OpenInViews comes before any row is used.
const char* kDebugScripts = R"(
n = {}
function count(k) n[k] = (n[k] or 0) + 1 end
function def(name, result)
  _G[name .. '_Activate'] = function(ai, goal) count(name .. '.act') end
  _G[name .. '_Update'] = function(ai, goal, step) return result end
  _G[name .. '_Terminate'] = function(ai, goal) end
  _G[name .. '_Interupt'] = function(ai, goal) return 0 end
end
REGISTER_GOAL(0, 'Top') def('Top', 0)
REGISTER_GOAL(5, 'NonBattle')
REGISTER_GOAL(3001, 'Run') def('Run', 0)
function Plan(ai) count('plan') ai:AddTopGoal(3001, -1) end
function Intr(ai, goal) end
REGISTER_LOGIC_FUNC(1, 'Plan', 'Intr')
)";

// Counts how often the think asks for its character to be selected, which opening the menu node
// does.
class DebugSelectingOwner : public AiThinkOwner {
 public:
  bool HasCharacter() const override { return true; }
  void SetDebugSelected() override { ++selected; }
  int selected = 0;
};

// A node is known by its title and a plain item by the line it draws, so the node cast has to come
// first. A null item gives "(none)" instead of failing inside a comparison.
std::u16string ThinkMenuText(DbgMenuItem* item) {
  if (auto* node = dynamic_cast<DbgMenuNode*>(item)) return dbgmenutest::Title(*node);
  return item ? dbgmenutest::DrawnLine(*item) : u"(none)";
}

// The loop tests the node before its child count, so a null node gives an empty list.
std::vector<std::u16string> ThinkMenuTexts(DbgMenuItemNode* node) {
  std::vector<std::u16string> out;
  for (tl_size i = 0; node && i < node->GetChildCount(); ++i) out.push_back(ThinkMenuText(node->GetChild(i)));
  return out;
}

class AiThinkDebugTest : public AiFixture {
 protected:
  // Logic 1 is registered by the chunk, so the chunk runs before the think is set up with that
  // logic.
  void SetUp() override {
    AiFixture::SetUp();
    ASSERT_TRUE(Run(-1, kDebugScripts));
    think.SetupWithLogic(1);
    think.AttachOwner(&owner);
  }
  // The menu node goes while the AI manager and the Lua state still exist; the base TearDown
  // destroys both.
  void TearDown() override {
    think.ReleaseDebugMenu();
    AiFixture::TearDown();
  }
  // Reads a counter by way of the Lua global tmp, because Global returns text. A key that was
  // never counted reads as 0. The key is pasted between single quotes, so it must not contain one.
  int Count(const std::string& key) {
    Run(-1, "tmp = tostring(n['" + key + "'] or 0)");
    return std::stoi(Global("tmp"));
  }

  // Members are destroyed in reverse order: the think goes first, then its owner, then the root
  // that its menu node hangs under.
  DbgMenuStaticLabelNode root{u"root"};
  DebugSelectingOwner owner;
  AiThink think{nullptr, 0};
};

TEST_F(AiThinkDebugTest, TheMenuNodeIsFilledAtItsFirstOpeningAndGoesWithTheThink) {
  // Without a parent nothing is built, and the think stays without a node.
  think.RegisterDebugMenu(nullptr);
  EXPECT_EQ(nullptr, think.GetDebugMenuNode());
  think.RegisterDebugMenu(&root);
  ASSERT_EQ(1u, root.GetChildCount());
  DbgMenuItemNode* node = think.GetDebugMenuNode();
  ASSERT_NE(nullptr, node);
  EXPECT_EQ(u"AI", ThinkMenuText(node));
  // Registering makes an empty node and already marks the menu as open in the record; the rows
  // wait for the opening.
  EXPECT_EQ(0u, node->GetChildCount());
  EXPECT_TRUE(think.GetDebugRecord().menuOpen);
  node->OpenInViews(1);
  // The order matters beyond this test: the menu actions are reached by index elsewhere, with 10
  // for "go to next point" and 11 for "change point move mode".
  const std::vector<std::u16string> expected = {u"GOAL",
                                                u"isAlreadyCallHelp : FALSE",
                                                u"m_isAlreadyReply : FALSE",
                                                u"アクション終了したか|m_bFinishActionRequest:FALSE",
                                                u"アクション発動済みフラグ(なんらかのゴール終了時にクリアされる)|m_bAlreadyRequestAction:FALSE",
                                                u"投げたか(CommonAttack用):FALSE",
                                                u"dist ThresholdLadderDir : 0.4",
                                                u"はしご割り込み用のノードチェック時間 : 0.7",
                                                u"首の方向を描画 : Off",
                                                u"ポイント移動タイプ Point Move Type 0",
                                                u"次のポイントへ移動 go to next point (Push Enter)",
                                                u"ポイント巡回モードへ変更 change point move mode (Push Enter)",
                                                u"はしごノードを感知:FALSE",
                                                u"扉ノードを感知:FALSE",
                                                u"Add Event Target By WorldBlockAiMenu(Push Enter)",
                                                u"NvmAgentPath"};
  EXPECT_EQ(expected, ThinkMenuTexts(node));
  // The route's agent page: opening it asks the agent to report its failed searches.
  ASSERT_NE(nullptr, think.GetRouteManager());
  NvmAgentPath* agent = think.GetRouteManager()->GetAgentPath();
  ASSERT_NE(nullptr, agent);
  EXPECT_EQ(0, agent->reportFailures);
  // The agent page is the last row, index 15 of 16. Opening it raises reportFailures from 0 to 1.
  node->GetChild(node->GetChildCount() - 1)->OpenInViews(1);
  EXPECT_EQ(1, agent->reportFailures);
  ASSERT_NE(nullptr, think.GetGoalPageNode());
  const std::vector<std::u16string> goalPage = ThinkMenuTexts(think.GetGoalPageNode());
  // Row 1 (Chr Param) and row 2 (Replaning) are addressed by these indices in the tests below.
  ASSERT_EQ(3u, goalPage.size());
  EXPECT_EQ(u"Chr Param", goalPage[1]);
  EXPECT_EQ(u"Replaning (Push Enter)", goalPage[2]);
  // One selection so far: opening the agent page did not select the character again.
  EXPECT_EQ(1, owner.selected);
  // A second opening selects the character again and builds nothing more.
  node->OpenInViews(1);
  EXPECT_EQ(expected.size(), node->GetChildCount());
  EXPECT_EQ(2, owner.selected);
  // Registering again replaces the node; releasing takes it out of the menu.
  think.RegisterDebugMenu(&root);
  EXPECT_EQ(1u, root.GetChildCount());
  // The replacing node has not been opened yet, so it has no goal page, while the root still holds
  // a single child.
  EXPECT_EQ(nullptr, think.GetGoalPageNode());
  think.ReleaseDebugMenu();
  EXPECT_EQ(0u, root.GetChildCount());
  EXPECT_FALSE(think.GetDebugRecord().menuOpen);
}

TEST_F(AiThinkDebugTest, TheMenuActionsReplanAndSwitchThePointPatrol) {
  think.RegisterDebugMenu(&root);
  DbgMenuItemNode* node = think.GetDebugMenuNode();
  node->OpenInViews(1);
  // The first update runs the logic once. The count of 1 is the base that the later plan counts
  // build on.
  think.Update(0.1f);
  EXPECT_EQ(1, Count("plan"));
  const DbgMenuInput decide = dbgmenutest::Input(DbgMenuInput::kDecide);
  // "change point move mode": Goal_NonBattleAct for good, no plan until switched back.
  node->GetChild(11)->Update(decide, 0);
  EXPECT_TRUE(think.GetDebugRecord().pointPatrol);
  // Three updates would give the logic a chance to plan again; the count staying at 1 shows that
  // the patrol keeps it out.
  for (int i = 0; i < 3; ++i) think.Update(0.1f);
  ASSERT_NE(nullptr, think.GetTopGoal()->FrontSubGoal());
  EXPECT_EQ(AiThink::kGoalIdNonBattleAct, think.GetTopGoal()->FrontSubGoal()->GetGoalId());
  EXPECT_EQ(1, Count("plan"));
  // "go to next point": the front sub-goal (the built-in one) starts again, which drops
  // the action tracking.
  const int activations = think.GetDebugRecord().activations;
  // Set by hand so that the restart has something to clear.
  think.alreadyRequestAction = true;
  node->GetChild(10)->Update(decide, 0);
  EXPECT_EQ(activations + 1, think.GetDebugRecord().activations);
  EXPECT_FALSE(think.alreadyRequestAction);
  // Switching back plans at once: the count reaches 2 without an update of the think in between.
  node->GetChild(11)->Update(decide, 0);
  EXPECT_FALSE(think.GetDebugRecord().pointPatrol);
  EXPECT_EQ(2, Count("plan"));
  // "Replaning": the next update plans; an input other than decide does nothing.
  DbgMenuItem* replan = think.GetGoalPageNode()->GetChild(2);
  // Increase must leave the request alone; only then does decide set it. The row just sets a flag,
  // and the plan itself runs in the following update, taking the count from 2 to 3.
  replan->Update(dbgmenutest::Input(DbgMenuInput::kIncrease), 0);
  EXPECT_FALSE(think.replanRequest);
  replan->Update(decide, 0);
  EXPECT_TRUE(think.replanRequest);
  think.Update(0.1f);
  EXPECT_EQ(3, Count("plan"));
}

TEST_F(AiThinkDebugTest, ChrParamMovesTheDebugInterruptIndexAndRaisesItsBit) {
  think.RegisterDebugMenu(&root);
  think.GetDebugMenuNode()->OpenInViews(1);
  auto* chrParam = dynamic_cast<DbgMenuItemNode*>(think.GetGoalPageNode()->GetChild(1));
  ASSERT_NE(nullptr, chrParam);
  // The interrupt row is taken as the last child, so a row added after it would break this test.
  DbgMenuItem* lines = chrParam->GetChild(chrParam->GetChildCount() - 1);  // the interrupt row
  const DbgMenuInput down = dbgmenutest::Input(DbgMenuInput::kDecrease);
  const DbgMenuInput up = dbgmenutest::Input(DbgMenuInput::kIncrease);
  // The index starts at 0 and does not wrap below it.
  lines->Update(down, 0);
  EXPECT_EQ(0, think.GetDebugRecord().interruptIndex);
  // 70 presses go past the end on purpose; the index stops at 63, the last bit of the two 32-bit
  // words.
  for (int i = 0; i < 70; ++i) lines->Update(up, 0);
  EXPECT_EQ(63, think.GetDebugRecord().interruptIndex);
  lines->Update(dbgmenutest::Input(DbgMenuInput::kDecide), 0);
  think.Update(0.1f);
  // Index 63 is bit 31 of word 1 (63 - 32 = 31), hence 0x80000000. The record gets it during the
  // update, not at the key press, and the text prints word 1 before word 0.
  EXPECT_EQ(0x80000000u, think.GetDebugRecord().lastInterrupt[1]);
  EXPECT_EQ(u"Interrupt:80000000 00000000 [63]", ThinkMenuText(lines));
  const std::vector<std::u16string> text = think.DebugChrParamLines();
  EXPECT_NE(text.end(), std::find(text.begin(), text.end(), u"Interrupt:80000000 00000000"));
  EXPECT_NE(text.end(), std::find(text.begin(), text.end(), u"イベントからの命令 [ -1.0 -1.0 -1.0 -1.0 ]"));
  EXPECT_NE(text.end(), std::find(text.begin(), text.end(), u"AI Logic ID -1 / Battle ID -1"));
  // Without the menu the words stay out of the pass.
  think.ReleaseDebugMenu();
  // The same bit is raised again, but with the menu released the update records 0 for the word.
  think.SetDebugInterrupt(63);
  think.Update(0.1f);
  EXPECT_EQ(0u, think.GetDebugRecord().lastInterrupt[1]);
}

// The rows of "Chr Param" in order: the head text, the action indices, the switches, the
// ladder end, the ids and the role, the forced battle goal and the interrupt.
TEST_F(AiThinkDebugTest, ChrParamRowsComeInOrderAndTheirKeysEditTheSwitchesAndIndices) {
  think.RegisterDebugMenu(&root);
  think.GetDebugMenuNode()->OpenInViews(1);
  auto* page = dynamic_cast<DbgMenuItemNode*>(think.GetGoalPageNode()->GetChild(1));
  ASSERT_NE(nullptr, page);
  // Texts are taken before any key is pressed, so the list below also fixes the starting values:
  // switches off, indices at 0.
  const std::vector<std::u16string> rows = ThinkMenuTexts(page);
  // (A text row shows here by its last line.)
  const std::vector<std::u16string> expected = {u"SetNumber [ 0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0 ]",
                                                u"LastAction:0 ForceAction:0",
                                                u"Draw chr state:Off",
                                                u"Draw ladder end point:0",
                                                u"ゴール詳細を表示|Draw goal details Off",
                                                u"Luaからのログ出力を許可|Enable print from lua:Off",
                                                u"移動目標位置描画|draw pnt move tgt:Off",
                                                u"スムージングしないか|no smoothing:Off",
                                                u"移動ポイント描画|draw move pnt:Off",
                                                u"全移動ポイント描画|draw all move pnt:Off",
                                                u"初期位置描画|draw init pos:Off",
                                                u"チーム命令 役割|Team order role Unknow",
                                                u"強制バトルゴール|Is Force Battle Goal:0",
                                                u"Interrupt:00000000 00000000 [0]"};
  ASSERT_EQ(expected, rows);
  // The head's lines without a target or a character, then the tail's.
  const std::vector<std::u16string> head = think.DebugChrParamHead();
  // The -1.0 entries are the values that event requests and team orders hold before anything sets
  // them. With a maximum HP of 0 the rate is printed as 0.0000.
  const std::vector<std::u16string> headExpected = {u"距離タイプ[ターゲットなし]",
                                                    u"戦闘範囲外:",
                                                    u"角度差[ ターゲットなし ]",
                                                    u"HP[now:0/max:0] rate 0.0000",
                                                    u"イベントからの命令 [ -1.0 -1.0 -1.0 -1.0 ]",
                                                    u"チーム命令 team order [ -1.0 -1.0 ]",
                                                    u"移動ポイント影響範囲 point effect range [0.00]m",
                                                    u"SetNumber [ 0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0 ]"};
  EXPECT_EQ(headExpected, head);
  const std::vector<std::u16string> tail = think.DebugChrParamTail();
  ASSERT_EQ(4u, tail.size());
  EXPECT_EQ(u"Init World Idx:0|Current World Idx:0", tail[2]);
  // A think without a team shows "Unknow" although its order is -1.0; once it belongs to a team
  // the same value reads "None".
  EXPECT_EQ(u"チーム命令 役割|Team order role Unknow", tail[3]);
  // Each switch row flips its own bit only.
  struct SwitchCase {
    size_t row;
    tl_uint32 bit;
  };
  // Row 3 is left out because the ladder end is a number from 0 to 3, not a switch with a bit of
  // its own.
  const SwitchCase switches[] = {{2, AiThink::kDrawChrState},      {4, AiThink::kDrawGoalDetails},
                                 {5, AiThink::kDrawLuaPrint},       {6, AiThink::kDrawMoveTarget},
                                 {7, AiThink::kDrawNoSmoothing},    {8, AiThink::kDrawMovePoint},
                                 {9, AiThink::kDrawAllMovePoints},  {10, AiThink::kDrawInitPos}};
  for (const SwitchCase& c : switches) {
    // Increase turns a switch on and decrease turns it off. Comparing the whole flag word, rather
    // than testing the bit, also catches a row that touches a neighbour's bit, and the return to 0
    // leaves a clean start for the next row.
    page->GetChild(c.row)->Update(dbgmenutest::Input(DbgMenuInput::kIncrease), 0);
    EXPECT_EQ(c.bit, think.GetDebugRecord().drawFlags[0]) << c.row;
    EXPECT_NE(std::u16string::npos, ThinkMenuText(page->GetChild(c.row)).find(u"On")) << c.row;
    page->GetChild(c.row)->Update(dbgmenutest::Input(DbgMenuInput::kDecrease), 0);
    EXPECT_EQ(0u, think.GetDebugRecord().drawFlags[0]) << c.row;
  }
  // The forced action index stays within 0..127; the ladder end within 0..3.
  DbgMenuItem* actions = page->GetChild(1);
  actions->Update(dbgmenutest::Input(DbgMenuInput::kDecrease), 0);
  EXPECT_EQ(0, think.forcedActionIndex);
  // 130 presses overshoot the 127 on purpose, and the row must stop there instead of wrapping.
  // LastAction in the same row stays 0.
  for (int i = 0; i < 130; ++i) actions->Update(dbgmenutest::Input(DbgMenuInput::kIncrease), 0);
  EXPECT_EQ(127, think.forcedActionIndex);
  EXPECT_EQ(u"LastAction:0 ForceAction:127", ThinkMenuText(actions));
  DbgMenuItem* ladder = page->GetChild(3);
  // Five presses from 0 stop at 3, the value that draws both ends.
  for (int i = 0; i < 5; ++i) ladder->Update(dbgmenutest::Input(DbgMenuInput::kIncrease), 0);
  EXPECT_EQ(3, think.GetDebugRecord().drawLadderEnd);
  // One row sets the forced battle goal.
  page->GetChild(12)->Update(dbgmenutest::Input(DbgMenuInput::kDecide), 0);
  EXPECT_TRUE(think.forceBattleGoal);
  EXPECT_EQ(u"強制バトルゴール|Is Force Battle Goal:1", ThinkMenuText(page->GetChild(12)));
}

TEST(AiThinkRoleNames, TeamOrderRolesHaveTheirNames) {
  // Orders are floats, and -1 has a name of its own: -2 gives "Unknow", so "None" does not cover
  // negative values in general. 3 lies just past the last named role.
  const std::pair<tl_float32, std::string> cases[] = {
      {-1.0f, "None"}, {0.0f, "Attack"}, {1.0f, "Torimaki"}, {2.0f, "Spectator"}, {3.0f, "Unknow"}, {-2.0f, "Unknow"}};
  for (const auto& c : cases) EXPECT_EQ(c.second, AiThink::TeamRoleName(c.first)) << c.first;
}

TEST_F(AiThinkDebugTest, TheTextOverTheCharacterGivesTheStateAndTheGoals) {
  think.Update(0.1f);
  const std::vector<std::string> lines = think.DebugDrawLines();
  // The size check also guards the range below, which starts one past the first line. That line is
  // the state; the rest must match DebugPrintGoals line for line.
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ("State:NONE   ", lines[0]);
  EXPECT_EQ(think.DebugPrintGoals(), std::vector<std::string>(lines.begin() + 1, lines.end()));
}

// What the think draws: the text block by the manager's bits and its own switches, the
// move target line, and nothing while no switch is on.
struct DrawnWorld : EzDrawReplaySink {
  void Line(const Vec4& a, const Vec4& b, const EzDrawState&) override { lines.push_back({a, b}); }
  void Shape(EzDrawShapeKind, const Mtx34&, const EzDrawState&) override { ++shapes; }
  // A null text is stored as an empty string, so a call without text still shows up in the count.
  void Text(const Vec4&, const tl_float32 (&)[2], const tl_wchar* text, const EzDrawState&) override {
    texts.emplace_back(text ? text : u"");
  }
  std::vector<std::pair<Vec4, Vec4>> lines;
  int shapes = 0;
  std::vector<std::u16string> texts;
};

// Stands at (1, 0, 2) with 30 of 40 HP. The HP can be changed, which lets a test kill the
// character and bring it back.
class LivingOwner : public AiThinkOwner {
 public:
  bool HasCharacter() const override { return true; }
  AiVec4 GetPosition() const override { return AiVec4{1.0f, 0.0f, 2.0f, 1.0f}; }
  tl_float32 GetHp() const override { return hp; }
  tl_int32 GetMaxHp() const override { return 40; }
  tl_float32 hp = 30.0f;
};

TEST_F(AiThinkDebugTest, TheDrawingFollowsTheSwitchesOfTheThinkAndTheManager) {
  LivingOwner living;
  think.AttachOwner(&living);
  think.Update(0.1f);
  // Both sources of the text block side by side: the bits passed in from the manager and the
  // think's own switches.
  struct TextCase {
    tl_int32 managerBits;
    tl_uint32 ownSwitches;
    std::string first;  // the text block's first line ("" none)
    bool goals;
  };
  // Bits 4 and 16 bring the state line along and add a second row to the same text, so the block
  // still has one entry. Bit 2 adds the goals as entries of their own. The think's chr-state and
  // goal-detail switches give the same blocks as bits 1 and 2.
  const TextCase cases[] = {
      {0, 0, "", false},
      {1, 0, "State:NONE   ", false},
      {4, 0, "State:NONE   \nEntity:-1", false},
      {16, 0, "State:NONE   \nLadderFlg:0 DoorFlg:0", false},
      {2, 0, "State:NONE   ", true},
      {0, AiThink::kDrawChrState, "State:NONE   ", false},
      {0, AiThink::kDrawGoalDetails, "State:NONE   ", true},
      {0, AiThink::kDrawMoveTarget, "", false},  // a drawing switch, no text
  };
  for (const TextCase& c : cases) {
    think.Debug().drawFlags[0] = c.ownSwitches;
    const std::vector<std::string> lines = think.DebugDrawLines(c.managerBits);
    // With no text expected the list must be empty, and lines[0] below must not be read.
    if (c.first.empty()) {
      EXPECT_TRUE(lines.empty()) << c.managerBits << " " << c.ownSwitches;
      continue;
    }
    ASSERT_FALSE(lines.empty()) << c.managerBits << " " << c.ownSwitches;
    EXPECT_EQ(c.first, lines[0]);
    // The extra 1 is the state line in front of the goals.
    EXPECT_EQ(c.goals ? think.DebugPrintGoals().size() + 1 : 1u, lines.size()) << c.managerBits;
  }
  // A dead character shows only "Dead".
  living.hp = 0.0f;
  // Both text switches are on, so the single line shows that death replaces the state and the
  // goals alike.
  think.Debug().drawFlags[0] = AiThink::kDrawChrState | AiThink::kDrawGoalDetails;
  EXPECT_EQ(std::vector<std::string>{"Dead"}, think.DebugDrawLines(0));
  living.hp = 30.0f;
  // 30 / 40 = 0.75. The HP was restored first, as the drawing below needs a living character.
  EXPECT_EQ(u"HP[now:30/max:40] rate 0.7500", think.DebugChrParamHead()[3]);

  EzDraw ez(nullptr, 0, 65536);
  AiThink::DebugDrawSettings settings;
  // Clears the switches left on by the dead case; otherwise the empty drawing expected here would
  // contain text.
  think.Debug().drawFlags[0] = 0;
  think.DebugDraw(&ez, settings);
  DrawnWorld none;
  ez.GetCommandBuffer()->Replay(&none);
  EXPECT_TRUE(none.lines.empty() && none.texts.empty() && none.shapes == 0);
  EXPECT_FALSE(think.AnyDebugDrawSwitch());
  // The move target: a line from the character to it and its marker, no text.
  think.moveTargetPos = AiVec4{5.0f, 0.0f, -3.0f, 1.0f};
  think.SetDrawSwitch(AiThink::kDrawMoveTarget, true);
  EXPECT_TRUE(think.AnyDebugDrawSwitch());
  // The buffers are flipped between drawings so that a replay shows one DebugDraw call and the
  // counts below are not running sums.
  ez.FlipBuffers();
  think.DebugDraw(&ez, settings);
  DrawnWorld target;
  ez.GetCommandBuffer()->Replay(&target);
  // One line from the character at (1, 0, 2) to the target at (5, 0, -3), and one shape as the
  // marker at the target.
  ASSERT_EQ(1u, target.lines.size());
  EXPECT_FLOAT_EQ(1.0f, target.lines[0].first.x);
  EXPECT_FLOAT_EQ(2.0f, target.lines[0].first.z);
  EXPECT_FLOAT_EQ(5.0f, target.lines[0].second.x);
  EXPECT_FLOAT_EQ(-3.0f, target.lines[0].second.z);
  EXPECT_EQ(1, target.shapes);
  EXPECT_TRUE(target.texts.empty());
  // The manager's state bit adds the text block; "only enabled" keeps it to thinks with a
  // switch of their own, and the distance keeps far characters out.
  think.SetDrawSwitch(AiThink::kDrawMoveTarget, false);
  settings.managerBits = 1;
  settings.distance = -1.0f;
  ez.FlipBuffers();
  think.DebugDraw(&ez, settings);
  DrawnWorld text;
  ez.GetCommandBuffer()->Replay(&text);
  EXPECT_EQ(std::vector<std::u16string>{u"State:NONE   "}, text.texts);
  // The manager's bit is still set, but this think has no switch of its own on and drops out.
  settings.onlyEnabled = true;
  ez.FlipBuffers();
  think.DebugDraw(&ez, settings);
  DrawnWorld only;
  ez.GetCommandBuffer()->Replay(&only);
  EXPECT_TRUE(only.texts.empty());
  // Reset first, so that the distance is the sole reason for the missing text: the viewer at (30,
  // 0, 0) is about 29 m from the character, far beyond the limit of 2.
  settings.onlyEnabled = false;
  settings.distance = 2.0f;
  settings.viewer = AiVec4{30.0f, 0.0f, 0.0f, 1.0f};
  ez.FlipBuffers();
  think.DebugDraw(&ez, settings);
  DrawnWorld far;
  ez.GetCommandBuffer()->Replay(&far);
  EXPECT_TRUE(far.texts.empty());
  // The local owner ends with this test while the think lives on in the fixture, so the think gets
  // the fixture's owner back before it could point to a dead object.
  think.AttachOwner(&owner);
}

// A think whose home (target kind 100) is known and whose ladder object has two ends.
class HomeThink : public AiThink {
 public:
  HomeThink() : AiThink(nullptr, 0) {}
  // Answers for kind 100 alone; for other kinds it returns false and leaves out untouched.
  bool GetTargetPosition(tl_int32 kind, tl_int32, tl_float32, AiVec4* out) const override {
    if (kind != 100) return false;
    *out = AiVec4{-4.0f, 0.0f, 6.0f, 1.0f};
    return true;
  }
};

// Keeps the position (1, 0, 2) of LivingOwner, from which the expected lines start.
class TwoEndLadderOwner : public LivingOwner {
 public:
  // Knows one object, handle 77. Dummy 191 is its upper end at y = 4, and another dummy id gives
  // the lower end at y = 0, so the two ends differ in height alone.
  bool GetObjectActionPoint(tl_int32 handle, tl_int32 dummyId, AiVec4* position, tl_float32* yaw) const override {
    if (handle != 77) return false;
    *position = AiVec4{3.0f, dummyId == 191 ? 4.0f : 0.0f, 2.0f, 1.0f};
    *yaw = 0.0f;
    return true;
  }
};

TEST(AiThinkDebugDraw, TheHomeAndTheLadderEndsAreJoinedToTheCharacter) {
  HomeThink think;
  TwoEndLadderOwner owner;
  think.AttachOwner(&owner);
  EzDraw ez(nullptr, 0, 65536);
  const AiThink::DebugDrawSettings settings;
  // The shared owner position is not repeated in the cases; they list just the far ends, whose
  // order is checked as well.
  struct Case {
    tl_uint32 switches;
    tl_int32 ladderEnd;
    tl_int32 ladderHandle;
    std::vector<Vec4> ends;  // the far ends of the lines from the character, in order
  };
  // End 1 draws the upper point, 2 the lower one, and 3 both with the upper first. In the last
  // case the home line comes before the ladder line. A handle of -1 draws nothing even with both
  // ends asked for.
  const Case cases[] = {
      {AiThink::kDrawInitPos, 0, -1, {{-4.0f, 0.0f, 6.0f, 1.0f}}},
      {0, 1, 77, {{3.0f, 4.0f, 2.0f, 1.0f}}},
      {0, 2, 77, {{3.0f, 0.0f, 2.0f, 1.0f}}},
      {0, 3, 77, {{3.0f, 4.0f, 2.0f, 1.0f}, {3.0f, 0.0f, 2.0f, 1.0f}}},
      {0, 3, -1, {}},  // no ladder object: nothing
      {AiThink::kDrawInitPos, 1, 77, {{-4.0f, 0.0f, 6.0f, 1.0f}, {3.0f, 4.0f, 2.0f, 1.0f}}},
  };
  for (const Case& c : cases) {
    // All three inputs are set anew for each case, since the think is shared and would otherwise
    // carry over the switches of the case before.
    think.Debug().drawFlags[0] = c.switches;
    think.Debug().drawLadderEnd = c.ladderEnd;
    think.ladderObjHandle = c.ladderHandle;
    ez.FlipBuffers();
    think.DebugDraw(&ez, settings);
    DrawnWorld drawn;
    ez.GetCommandBuffer()->Replay(&drawn);
    ASSERT_EQ(c.ends.size(), drawn.lines.size()) << c.switches << " " << c.ladderEnd;
    for (size_t i = 0; i < c.ends.size(); ++i) {
      EXPECT_FLOAT_EQ(1.0f, drawn.lines[i].first.x);  // from the character (1, 0, 2)
      EXPECT_FLOAT_EQ(2.0f, drawn.lines[i].first.z);
      EXPECT_FLOAT_EQ(c.ends[i].x, drawn.lines[i].second.x) << i;
      EXPECT_FLOAT_EQ(c.ends[i].y, drawn.lines[i].second.y) << i;
      EXPECT_FLOAT_EQ(c.ends[i].z, drawn.lines[i].second.z) << i;
    }
    // Lines and markers must match in number: a case with two ends expects two shapes, one without
    // ends expects none.
    EXPECT_EQ(static_cast<int>(c.ends.size()), drawn.shapes);  // a marker at each end
  }
}

// A targeting system whose top target stands where the test puts it, inside the battle
// area.
class PlacedTargeting : public AiThinkTargeting {
 public:
  explicit PlacedTargeting(AiThink* think) : AiThinkTargeting(think) {}
  bool HasTopTarget() const override { return true; }
  // Copies the shared position on each call, so a test can move the target between two readings
  // without building a new think.
  void GetTopTargetPosition(tl_float32 out[4]) const override {
    for (int i = 0; i < 4; ++i) out[i] = at[i];
  }
  bool IsInsideBattleArea() const override { return true; }
  // Static because the think receives its targeting from the maker and the test holds no pointer
  // to the instance.
  static tl_float32 at[4];
};
tl_float32 PlacedTargeting::at[4] = {};
AiThinkTargeting* MakePlacedTargeting(AiThink& think) { return new PlacedTargeting(&think); }

// With a top target, "Chr Param" gives its distance band with the band's limits (the
// row's think distances at 0x08, 0x0C and 0x10), the battle area and the angles to it.
TEST(AiThinkChrParam, TheDistanceBandAndTheAnglesOfTheTopTarget) {
  // The maker is in place just while the think is constructed, which is when the targeting is
  // made. Resetting it at once keeps thinks built later from getting the placed target.
  SetAiThinkTargetingMaker(&MakePlacedTargeting);
  AiThink think(nullptr, 0);
  SetAiThinkTargetingMaker(nullptr);
  LivingOwner owner;  // at (1, 0, 2), facing +z
  think.AttachOwner(&owner);
  std::vector<tl_uint8> row(0x100, 0);
  const tl_float32 limits[3] = {3.0f, 6.0f, 12.0f};
  // Three floats of 4 bytes copied to 0x08 fill 0x08, 0x0C and 0x10, giving the band limits 3, 6
  // and 12. The rest of the row stays 0.
  std::memcpy(&row[0x08], limits, sizeof limits);
  think.npcThinkParam.row = SoloRow(row.data(), static_cast<tl_uint32>(row.size()));
  struct Case {
    tl_float32 at[3];
    std::u16string band;
    std::u16string angles;
  };
  // Seen from (1, 0, 2), the targets are 2 m ahead (near), 5 m ahead (middle), 10 m to the side
  // (far, 90 degrees), 2 m ahead and 2 m up (45 degrees of height), and 3 m behind (180 degrees).
  // The last lies exactly on the limit of 3 and still counts as near, so the upper limit belongs
  // to the nearer band.
  const Case cases[] = {
      {{1.0f, 0.0f, 4.0f}, u"距離タイプ[近距離:0.00/3.00]", u"角度差[ 横 : 0.0, 縦 : 0.0 ]"},
      {{1.0f, 0.0f, 7.0f}, u"距離タイプ[中距離:3.00/6.00]", u"角度差[ 横 : 0.0, 縦 : 0.0 ]"},
      {{11.0f, 0.0f, 2.0f}, u"距離タイプ[遠距離:6.00/12.00]", u"角度差[ 横 : 90.0, 縦 : 0.0 ]"},
      {{1.0f, 2.0f, 4.0f}, u"距離タイプ[近距離:0.00/3.00]", u"角度差[ 横 : 0.0, 縦 : 45.0 ]"},
      {{1.0f, 0.0f, -1.0f}, u"距離タイプ[近距離:0.00/3.00]", u"角度差[ 横 : 180.0, 縦 : 0.0 ]"},
  };
  for (const Case& c : cases) {
    PlacedTargeting::at[0] = c.at[0];
    PlacedTargeting::at[1] = c.at[1];
    PlacedTargeting::at[2] = c.at[2];
    PlacedTargeting::at[3] = 1.0f;
    const std::vector<std::u16string> head = think.DebugChrParamHead();
    ASSERT_GE(head.size(), 3u);
    EXPECT_EQ(c.band, head[0]) << c.at[0] << " " << c.at[2];
    // The same text in all cases, because PlacedTargeting reports the battle area as entered
    // whatever the position.
    EXPECT_EQ(u"戦闘範囲内:", head[1]);
    EXPECT_EQ(c.angles, head[2]) << c.at[0] << " " << c.at[1] << " " << c.at[2];
  }
}

// A team member shows its role as a marker beside the text block.
TEST(AiThinkDebugDraw, ATeamMemberShowsItsRoleMarker) {
  AiThink think(nullptr, 0);
  LivingOwner owner;
  think.AttachOwner(&owner);
  TeamAi team(nullptr);
  EzDraw ez(nullptr, 0, 65536);
  AiThink::DebugDrawSettings settings;
  settings.managerBits = 1;
  // Drawn before the think joins the team, as the comparison for the markers below.
  think.DebugDraw(&ez, settings);
  DrawnWorld alone;
  ez.GetCommandBuffer()->Replay(&alone);
  EXPECT_EQ(std::vector<std::u16string>{u"State:NONE   "}, alone.texts);  // no team: no marker
  ASSERT_TRUE(team.AddMember(&think));
  const std::pair<tl_float32, std::u16string> roles[] = {{0.0f, u"■Attack"}, {1.0f, u"■Torimaki"}, {-1.0f, u"■None"}};
  for (const auto& role : roles) {
    // Set after joining and read at drawing time, so a changed order shows in the next drawing
    // without another AddMember.
    think.teamOrder[0] = role.first;
    ez.FlipBuffers();
    think.DebugDraw(&ez, settings);
    DrawnWorld drawn;
    ez.GetCommandBuffer()->Replay(&drawn);
    // The order is part of the check: the text block is drawn first and the marker second.
    EXPECT_EQ((std::vector<std::u16string>{u"State:NONE   ", role.second}), drawn.texts);
  }
  // The loop ended with order -1, which a team member shows as "None".
  EXPECT_EQ(u"チーム命令 役割|Team order role None", think.DebugChrParamTail()[3]);
  // The team is declared after the think and so destroyed before it; the think is taken out while
  // both still exist.
  team.RemoveMember(&think);
}

TEST(AiScriptPerfAverage, ClosedPeriodsAverageTheirMeanSamples) {
  AiScriptPerf perf;
  // Switched on before the first Record, since the samples below have to count.
  perf.measuring = true;
  perf.Record(7, "Goal", 2);
  perf.ClosePeriod(7);
  perf.Record(7, "Goal", 3);
  perf.Record(7, "Goal", 5);  // mean 4
  perf.ClosePeriod(7);
  ASSERT_NE(nullptr, perf.Find(7));
  // The first period has mean 2 and the second (3 + 5) / 2 = 4, so the average is (2 + 4) / 2 = 3.
  // Weighing the samples equally would give 10 / 3 instead. Closing a period also sets its sample
  // count back to 0.
  EXPECT_FLOAT_EQ(3.0f, perf.Find(7)->average);
  EXPECT_EQ(2, perf.Find(7)->periods);
  EXPECT_EQ(0, perf.Find(7)->count);
  // A period without samples changes nothing; a vanishing one restarts the average.
  perf.ClosePeriod(7);
  EXPECT_EQ(2, perf.Find(7)->periods);
  // A sample of 0 makes the mean of the period 0. The average becomes 0 with 0 periods, where
  // averaging on would have given (2 + 4 + 0) / 3 = 2.
  perf.Record(7, "Goal", 0);
  perf.ClosePeriod(7);
  EXPECT_FLOAT_EQ(0.0f, perf.Find(7)->average);
  EXPECT_EQ(0, perf.Find(7)->periods);
}

}  // namespace

}  // namespace aitest
