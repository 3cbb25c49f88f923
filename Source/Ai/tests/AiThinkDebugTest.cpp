// The think's debug side: its menu node, filled at the first opening, the menu's actions
// and the "Chr Param" lines with the debug interrupt they raise, the text block over the
// character, and the running average of the goal measurements.
#include <algorithm>

#include "Source/Ai/AiScriptPerf.h"
#include "Source/Navi/NvmAgentPath.h"
#include "Source/Navi/RouteManager.h"
#include "Source/Ai/tests/AiTestSupport.h"
#include "Source/DbgMenu/tests/DbgMenuTestSupport.h"

namespace aitest {

namespace {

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

class DebugSelectingOwner : public AiThinkOwner {
 public:
  bool HasCharacter() const override { return true; }
  void SetDebugSelected() override { ++selected; }
  int selected = 0;
};

std::u16string ThinkMenuText(DbgMenuItem* item) {
  if (auto* node = dynamic_cast<DbgMenuNode*>(item)) return dbgmenutest::Title(*node);
  return item ? dbgmenutest::DrawnLine(*item) : u"(none)";
}

std::vector<std::u16string> ThinkMenuTexts(DbgMenuItemNode* node) {
  std::vector<std::u16string> out;
  for (tl_size i = 0; node && i < node->GetChildCount(); ++i) out.push_back(ThinkMenuText(node->GetChild(i)));
  return out;
}

class AiThinkDebugTest : public AiFixture {
 protected:
  void SetUp() override {
    AiFixture::SetUp();
    ASSERT_TRUE(Run(-1, kDebugScripts));
    think.SetupWithLogic(1);
    think.AttachOwner(&owner);
  }
  void TearDown() override {
    think.ReleaseDebugMenu();
    AiFixture::TearDown();
  }
  int Count(const std::string& key) {
    Run(-1, "tmp = tostring(n['" + key + "'] or 0)");
    return std::stoi(Global("tmp"));
  }

  DbgMenuStaticLabelNode root{u"root"};
  DebugSelectingOwner owner;
  AiThink think{nullptr, 0};
};

TEST_F(AiThinkDebugTest, TheMenuNodeIsFilledAtItsFirstOpeningAndGoesWithTheThink) {
  think.RegisterDebugMenu(nullptr);
  EXPECT_EQ(nullptr, think.GetDebugMenuNode());
  think.RegisterDebugMenu(&root);
  ASSERT_EQ(1u, root.GetChildCount());
  DbgMenuItemNode* node = think.GetDebugMenuNode();
  ASSERT_NE(nullptr, node);
  EXPECT_EQ(u"AI", ThinkMenuText(node));
  EXPECT_EQ(0u, node->GetChildCount());
  EXPECT_TRUE(think.GetDebugRecord().menuOpen);
  node->OpenInViews(1);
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
  node->GetChild(node->GetChildCount() - 1)->OpenInViews(1);
  EXPECT_EQ(1, agent->reportFailures);
  ASSERT_NE(nullptr, think.GetGoalPageNode());
  const std::vector<std::u16string> goalPage = ThinkMenuTexts(think.GetGoalPageNode());
  ASSERT_EQ(3u, goalPage.size());
  EXPECT_EQ(u"Chr Param", goalPage[1]);
  EXPECT_EQ(u"Replaning (Push Enter)", goalPage[2]);
  EXPECT_EQ(1, owner.selected);
  // A second opening selects the character again and builds nothing more.
  node->OpenInViews(1);
  EXPECT_EQ(expected.size(), node->GetChildCount());
  EXPECT_EQ(2, owner.selected);
  // Registering again replaces the node; releasing takes it out of the menu.
  think.RegisterDebugMenu(&root);
  EXPECT_EQ(1u, root.GetChildCount());
  EXPECT_EQ(nullptr, think.GetGoalPageNode());
  think.ReleaseDebugMenu();
  EXPECT_EQ(0u, root.GetChildCount());
  EXPECT_FALSE(think.GetDebugRecord().menuOpen);
}

TEST_F(AiThinkDebugTest, TheMenuActionsReplanAndSwitchThePointPatrol) {
  think.RegisterDebugMenu(&root);
  DbgMenuItemNode* node = think.GetDebugMenuNode();
  node->OpenInViews(1);
  think.Update(0.1f);
  EXPECT_EQ(1, Count("plan"));
  const DbgMenuInput decide = dbgmenutest::Input(DbgMenuInput::kDecide);
  // "change point move mode": Goal_NonBattleAct for good, no plan until switched back.
  node->GetChild(11)->Update(decide, 0);
  EXPECT_TRUE(think.GetDebugRecord().pointPatrol);
  for (int i = 0; i < 3; ++i) think.Update(0.1f);
  ASSERT_NE(nullptr, think.GetTopGoal()->FrontSubGoal());
  EXPECT_EQ(AiThink::kGoalIdNonBattleAct, think.GetTopGoal()->FrontSubGoal()->GetGoalId());
  EXPECT_EQ(1, Count("plan"));
  // "go to next point": the front sub-goal (the built-in one) starts again, which drops
  // the action tracking.
  const int activations = think.GetDebugRecord().activations;
  think.alreadyRequestAction = true;
  node->GetChild(10)->Update(decide, 0);
  EXPECT_EQ(activations + 1, think.GetDebugRecord().activations);
  EXPECT_FALSE(think.alreadyRequestAction);
  node->GetChild(11)->Update(decide, 0);
  EXPECT_FALSE(think.GetDebugRecord().pointPatrol);
  EXPECT_EQ(2, Count("plan"));
  // "Replaning": the next update plans; an input other than decide does nothing.
  DbgMenuItem* replan = think.GetGoalPageNode()->GetChild(2);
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
  DbgMenuItem* lines = chrParam->GetChild(0);
  const DbgMenuInput down = dbgmenutest::Input(DbgMenuInput::kDecrease);
  const DbgMenuInput up = dbgmenutest::Input(DbgMenuInput::kIncrease);
  lines->Update(down, 0);
  EXPECT_EQ(0, think.GetDebugRecord().interruptIndex);
  for (int i = 0; i < 70; ++i) lines->Update(up, 0);
  EXPECT_EQ(63, think.GetDebugRecord().interruptIndex);
  lines->Update(dbgmenutest::Input(DbgMenuInput::kDecide), 0);
  think.Update(0.1f);
  EXPECT_EQ(0x80000000u, think.GetDebugRecord().lastInterrupt[1]);
  const std::vector<std::u16string> text = think.DebugChrParamLines();
  EXPECT_NE(text.end(), std::find(text.begin(), text.end(), u"Interrupt:80000000 00000000"));
  EXPECT_NE(text.end(), std::find(text.begin(), text.end(), u"イベントからの命令 [ -1.0 -1.0 -1.0 -1.0 ]"));
  EXPECT_NE(text.end(), std::find(text.begin(), text.end(), u"AI Logic ID -1 / Battle ID -1"));
  // Without the menu the words stay out of the pass.
  think.ReleaseDebugMenu();
  think.SetDebugInterrupt(63);
  think.Update(0.1f);
  EXPECT_EQ(0u, think.GetDebugRecord().lastInterrupt[1]);
}

TEST_F(AiThinkDebugTest, TheTextOverTheCharacterGivesTheStateAndTheGoals) {
  think.Update(0.1f);
  const std::vector<std::string> lines = think.DebugDrawLines();
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ("State:NONE   ", lines[0]);
  EXPECT_EQ(think.DebugPrintGoals(), std::vector<std::string>(lines.begin() + 1, lines.end()));
}

TEST(AiScriptPerfAverage, ClosedPeriodsAverageTheirMeanSamples) {
  AiScriptPerf perf;
  perf.measuring = true;
  perf.Record(7, "Goal", 2);
  perf.ClosePeriod(7);
  perf.Record(7, "Goal", 3);
  perf.Record(7, "Goal", 5);  // mean 4
  perf.ClosePeriod(7);
  ASSERT_NE(nullptr, perf.Find(7));
  EXPECT_FLOAT_EQ(3.0f, perf.Find(7)->average);
  EXPECT_EQ(2, perf.Find(7)->periods);
  EXPECT_EQ(0, perf.Find(7)->count);
  // A period without samples changes nothing; a vanishing one restarts the average.
  perf.ClosePeriod(7);
  EXPECT_EQ(2, perf.Find(7)->periods);
  perf.Record(7, "Goal", 0);
  perf.ClosePeriod(7);
  EXPECT_FLOAT_EQ(0.0f, perf.Find(7)->average);
  EXPECT_EQ(0, perf.Find(7)->periods);
}

}  // namespace

}  // namespace aitest
