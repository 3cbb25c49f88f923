// The level-up screen driven in a real menu system through the menu-script driver: the
// level cost of the soul-cost graph, the raise and lower rules of both modes with their
// refusals, the pending-change steps, the commit into the game data with the
// character's maxima, and the frame's questions.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/DbgMenu/tests/DbgMenuTestSupport.h"
#include "Source/GameRule/StatusRules.h"
#include "Source/Menu/MenuMan.h"
#include "Source/Menu/Widgets/ZarnMenuDlgSmall.h"
#include "Source/GameData/PlayerGameData.h"
#include "Source/Menu/GenDlgCtrl.h"
#include "Source/Menu/MenuContentsHelp.h"
#include "Source/Menu/System/ZarnMenuSys.h"
#include "Source/MenuInGame/Status/ZarnMenuDlgSoulStatus.h"
#include "Source/MenuInGame/Status/ZarnMenuDlgSoulStatusRefParam.h"
#include "Source/MenuInGame/Status/ZarnMenuDlgSoulStatusSimple.h"
#include "Source/GameData/EquipGameData.h"
#include "Source/Res/Msg/MsgMan.h"
#include "Source/Res/MsgTag/MsgTagMan.h"
#include "tools/paramgen/ParamWriter.h"
#include "Source/Menu/TestSupport/MenuScriptDriver.h"
#include "Source/Res/Param/Solo/tests/SoloTestSupport.h"
#include "Source/Sys/GameMan/GameMan.h"
#include "tools/menulayout/MenuLayoutWriter.h"

namespace NS_ZARN {
namespace soulstatustest {

using paramgen::RowBuilder;

const char kLayout[] =
    "shape n Null i16:0 i16:0 i16:1280 i16:720\n"
    "shape r0 Null i16:0 i16:100 i16:400 i16:140\n"
    "shape txt Text i16:0 i16:0 i16:200 i16:20 u8:1 u8:0 u16:0 i32:0 col:FFFFFFFF u16:0 u8:0 u8:2 i32:0 u32:64\n"
    "control st Static\n"
    "dialog c01 n st 0 0 1280 720 65535 65535 65535 65535 65535\n"
    "dialog c01list n st 0 0 1280 720 65535 65535 65535 65535 65535\n"
    "object cursor0 r0 st\nobject cursor1 r0 st\nobject cursor1_0 r0 st\n"
    "object cursor0_0 r0 st\nobject cursor0_1 r0 st\nobject cursor0_2 r0 st\nobject cursor0_3 r0 st\n"
    "object cursor0_4 r0 st\nobject cursor0_5 r0 st\nobject cursor0_6 r0 st\nobject cursor0_7 r0 st\n"
    "dialog c01ref n st 0 0 400 40 65535 65535 65535 65535 65535\n"
    "object icon r0 st\nobject text_message txt st\nobject text_param_before txt st\nobject text_param_after txt st\n"
    "dialog c01up n st 0 0 400 200 65535 65535 65535 65535 65535\n"
    "object icon r0 st\nobject text_message txt st\nobject text_param_name txt st\nobject text_param_before txt st\n"
    "object text_param_after txt st\nobject text_button0 txt st\nobject cursor r0 st\nobject cursor_button0 r0 st\n"
    "object cursor_button1 r0 st\n"
    "dialog c01page n st 0 0 400 200 65535 65535 65535 65535 65535\n"
    "object text_arms_attribute txt st\n";

constexpr const char16_t* kFrame = u"Ins_C01";
const std::u16string kList = ZarnMenuDlgSoulStatusList::kName;

struct Chr : SoulStatusLinks {
  bool HasPlayerChr() override { return present; }
  tl_int32 RecomputeMax(tl_int32 which) override { return maxima[which]; }
  tl_int32 GetCurrent(tl_int32 which) override { return current[which]; }
  void SetCurrent(tl_int32 which, tl_int32 value, bool) override { current[which] = value; }
  // The character's refreshes write derived values that follow the statistics: attack of
  // slot s = Strength x (s + 1), defence k = Durability + k, tolerance k = Endur + 10 k,
  // super armour = Vitality.
  void RequestParamRefresh() override { calls.push_back("request"); }
  void RefreshParams() override {
    ++refreshes;
    calls.push_back("refresh");
    if (!data) return;
    PlayerGameData::DerivedValues& v = data->derived;
    for (int s = 0; s < 4; ++s) v.attack[s] = static_cast<float>(data->param.strength * (s + 1));
    for (int k = 0; k < 7; ++k) v.defence[k] = static_cast<float>(data->param.durability + k);
    for (int k = 0; k < 4; ++k) v.tolerance[k] = data->param.endurance + 10 * k;
    v.superArmour = static_cast<float>(data->param.vitality);
  }
  PlayerGameData* data = nullptr;
  bool present = true;
  tl_int32 maxima[3] = {500, 100, 120};
  tl_int32 current[3] = {500, 100, 120};
  int refreshes = 0;
  // The order of the refresh-request bit and the refreshes.
  std::vector<std::string> calls;
};

// Soul-cost graph: A 0.25, B 10, C 0.125, D 90 (exact in single precision). The class
// starts at level 5 with eight base statistics of 10 (sum 80).
RowBuilder CostGraph() {
  RowBuilder r;
  r.Size(80).At(60).F32(0.25f).At(64).F32(10.0f).At(68).F32(0.125f).At(72).F32(90.0f);
  return r;
}
// The maximum-HP graph: straight, 10 HP a point of Vitality up to 99.
RowBuilder HpGraph() {
  RowBuilder r;
  r.Size(80);
  const float stages[5] = {0.0f, 10.0f, 20.0f, 30.0f, 99.0f};
  for (int i = 0; i < 5; ++i) r.At(4 * i).F32(stages[i]).At(20 + 4 * i).F32(stages[i] * 10.0f);
  for (int i = 0; i < 4; ++i) r.At(40 + 4 * i).F32(1.0f);
  return r;
}
RowBuilder ClassRow() {
  RowBuilder r;
  r.Size(208).At(192).S16(5);
  for (int at : {194, 195, 196, 197, 198, 199, 200, 203}) r.At(at).U8(10);
  return r;
}

class SoulStatusTest : public solotest::SoloTest {
 protected:
  void SetUp() override {
    SoloTest::SetUp();
    ASSERT_NE(nullptr, Load(u"CalcCorrectGraph", solotest::Table({{100, HpGraph()}, {200, CostGraph()}}, 3, "CACL_CORRECT_GRAPH_ST")));
    ASSERT_NE(nullptr, Load(u"CharaInitParam", solotest::Table({{2000, ClassRow()}}, 3, "CHARACTER_INIT_PARAM")));
    const gwtools::MenuLayoutResult layout = gwtools::WriteMenuLayout(kLayout);
    ASSERT_TRUE(layout.ok) << layout.error;
    ASSERT_TRUE(d.AddLayout(u"c01-00", layout.bytes));
    PlayerParam& p = player.param;
    p.ChrType = 0;
    p.vitality = p.willpower = p.endurance = p.strength = p.dexterity = p.durability = p.magic = p.faith = 10;
    p.SoulLv = 5;
    p.Soul = 10000;
    p.humanity = p.InitialHeroPoint = 0;
    p.Hp = p.MaxHp = 500;
    RegisterLocalPlayerGameData(&player);
    SetSoulStatusLinks(&chr);
    GenDlgCtrl::Get().Init(nullptr);
    LevelUpMode = 0;
  }
  void TearDown() override {
    SetSoulStatusLinks(nullptr);
    RegisterLocalPlayerGameData(nullptr);
    LevelUpMode = 0;
    SoloTest::TearDown();
  }
  // The script's part: the frame and the list made, the list read, the step at 2.
  ZarnMenuDlgSoulStatusList* Open(tl_int32 mode) {
    LevelUpMode = mode;
    frame = dynamic_cast<ZarnMenuDlgSoulStatus*>(d.Open(kFrame, u"c01", u"ZarnMenuDlgSoulStatus"));
    list = dynamic_cast<ZarnMenuDlgSoulStatusList*>(d.Open(kList, u"c01list", u"ZarnMenuDlgSoulStatusList"));
    if (!frame || !list) return nullptr;
    d.SetState(soulstatus::kStepState, 2);
    d.system.ActivateDialog(kList.c_str(), true);
    d.Frame();
    return list;
  }
  void OnRow(tl_int32 row) {
    while (d.State(soulstatus::kRowState) < row) d.Frame({143});
  }
  tl_int32 LastSound() const { return d.Sounds().empty() ? -1 : d.Sounds().back() - 2000; }

  menudriver::MenuScriptDriver d;
  PlayerGameData player{true};
  Chr chr;
  ZarnMenuDlgSoulStatus* frame = nullptr;
  ZarnMenuDlgSoulStatusList* list = nullptr;
};

TEST_F(SoulStatusTest, TheSoulCostOfALevelFollowsTheGraphInSinglePrecision) {
  // x = L + 80; d = max(0, x - 90); k = 0.125 d + 0.25; trunc(10 + k x^2 + 0.5).
  const struct {
    tl_int32 level, cost;
  } cases[] = {{5, 1816}, {10, 2035}, {12, 4242}, {20, 15010}};
  for (const auto& c : cases) EXPECT_EQ(CalcSoulCostForLevel(c.level), c.cost) << "level " << c.level;
  // The level from the sum: base 5 + sum - 80, between 5 and 792.
  const struct {
    tl_int32 sum, level;
  } levels[] = {{80, 5}, {85, 10}, {60, 5}, {80 + 2000, 792}};
  for (const auto& c : levels) EXPECT_EQ(CalcSoulLevel(0, c.sum), c.level) << "sum " << c.sum;
}

TEST_F(SoulStatusTest, RaisingPaysEachLevelAndLoweringRefundsTheLevelGivenBack) {
  ASSERT_NE(nullptr, Open(0));
  d.Frame({145});
  EXPECT_EQ(list->newValue[0], 11);
  EXPECT_EQ(list->newLevel, 6);
  EXPECT_EQ(list->accumulatedCost, CalcSoulCostForLevel(6));
  d.Frame({145});
  EXPECT_EQ(list->newLevel, 7);
  EXPECT_EQ(list->accumulatedCost, CalcSoulCostForLevel(6) + CalcSoulCostForLevel(7));
  d.Frame({144});
  EXPECT_EQ(list->newValue[0], 11);
  EXPECT_EQ(list->newLevel, 6);
  EXPECT_EQ(list->accumulatedCost, CalcSoulCostForLevel(6));
  EXPECT_EQ(LastSound(), 0);
  d.Frame({144});
  d.Frame({144});  // below the starting value
  EXPECT_EQ(list->newValue[0], 10);
  EXPECT_EQ(list->accumulatedCost, 0);
  EXPECT_EQ(LastSound(), 200);
}

TEST_F(SoulStatusTest, RaisesAreRefusedAtTheCapAndWhenTheSoulsFallShort) {
  struct Case {
    const char* name;
    tl_int32 vitality, soul;
  } cases[] = {{"a statistic at 99", 99, 1000000}, {"souls short of the next level", 10, 1858}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    player.param.vitality = c.vitality;
    player.param.Soul = c.soul;
    ASSERT_NE(nullptr, Open(0));
    bool lower = true, raise = true;
    list->GetArrowStates(lower, raise);
    EXPECT_FALSE(raise);
    d.Frame({145});
    EXPECT_EQ(list->newValue[0], c.vitality);
    EXPECT_EQ(list->accumulatedCost, 0);
    EXPECT_EQ(LastSound(), 200);
    d.Close(kList);
    d.Close(kFrame);
    d.Close(u"Ins_ref0");
  }
}

TEST_F(SoulStatusTest, ARaiseBelowTheNextLevelsSumCostsNothingAndKeepsTheLevel) {
  player.param.SoulLv = 20;  // above what the statistics give
  player.param.Soul = 0;
  ASSERT_NE(nullptr, Open(0));
  d.Frame({145});
  EXPECT_EQ(list->newValue[0], 11);
  EXPECT_EQ(list->newLevel, 20);
  EXPECT_EQ(list->accumulatedCost, 0);
}

TEST_F(SoulStatusTest, HeroicModeMovesHeroicByFourBetweenTheFloorAndTheStart) {
  player.param.vitality = 11;
  player.param.willpower = 12;
  player.param.humanity = player.param.InitialHeroPoint = 88;
  ASSERT_NE(nullptr, Open(1));
  d.Frame({145});  // above the starting value
  EXPECT_EQ(list->newValue[0], 11);
  EXPECT_EQ(LastSound(), 200);
  d.Frame({144});
  EXPECT_EQ(list->newValue[0], 10);
  EXPECT_EQ(list->newHeroic, 92);
  d.Frame({144});  // below 10
  EXPECT_EQ(list->newValue[0], 10);
  EXPECT_EQ(list->newHeroic, 92);
  OnRow(1);
  d.Frame({144});
  EXPECT_EQ(list->newValue[1], 11);
  EXPECT_EQ(list->newHeroic, 96);
  d.Frame({144});  // Heroic at 96: refused
  EXPECT_EQ(list->newValue[1], 11);
  EXPECT_EQ(list->newHeroic, 96);
  EXPECT_EQ(LastSound(), 200);
  d.Frame({145});
  EXPECT_EQ(list->newValue[1], 12);
  EXPECT_EQ(list->newHeroic, 92);
}

TEST_F(SoulStatusTest, DecideAndCancelAskOnlyWithAChangePending) {
  ASSERT_NE(nullptr, Open(0));
  d.Frame({150});
  EXPECT_EQ(d.State(soulstatus::kStepState), 2);
  EXPECT_EQ(LastSound(), 200);
  d.Frame({145});
  d.Frame({150});
  EXPECT_EQ(d.State(soulstatus::kStepState), 3);
  d.SetState(soulstatus::kStepState, 2);
  d.Frame({151});
  EXPECT_EQ(d.State(soulstatus::kStepState), 6);
  d.SendProperty(kList, 8025, 0);  // discard
  EXPECT_EQ(list->newValue[0], 10);
  EXPECT_EQ(list->accumulatedCost, 0);
  d.SetState(soulstatus::kStepState, 2);
  d.Frame({151});
  EXPECT_EQ(d.State(soulstatus::kStepState), 0);
}

TEST_F(SoulStatusTest, TheCommitQuestionAnsweredYesWritesTheGameDataAndRefreshesTheCharacter) {
  ASSERT_NE(nullptr, Open(0));
  d.Frame({145});
  const tl_int32 cost = list->accumulatedCost;
  chr.maxima[0] = 540;
  d.SendProperty(kFrame, 1017, 0);
  d.AnswerGeneralDialog(1);
  d.Frame();
  d.Frame();
  EXPECT_EQ(player.param.vitality, 11);
  EXPECT_EQ(player.param.SoulLv, 6);
  EXPECT_EQ(player.param.Soul, 10000 - cost);
  EXPECT_EQ(player.param.MaxHp, 540);
  EXPECT_EQ(player.param.Hp, 540);
  EXPECT_EQ(chr.current[0], 540);
  EXPECT_EQ(chr.refreshes, 1);
  // The refresh-request bit is set before the refreshes run.
  EXPECT_EQ(chr.calls, (std::vector<std::string>{"request", "refresh"}));
  EXPECT_EQ(d.State(soulstatus::kCommittedState), 1);
  EXPECT_EQ(d.State(soulstatus::kStepState), 2);
  EXPECT_EQ(list->startValue[0], 11);
  EXPECT_EQ(list->accumulatedCost, 0);
}

TEST_F(SoulStatusTest, AHeroicCommitClampsHpToTheLoweredMaximumAndWritesBothHeroicFields) {
  player.param.humanity = player.param.InitialHeroPoint = 20;
  player.param.vitality = 12;
  player.param.Hp = 480;
  ASSERT_NE(nullptr, Open(1));
  d.Frame({144});
  chr.maxima[0] = 450;
  d.SendProperty(kList, 8024, 0);
  EXPECT_EQ(player.param.humanity, 24);
  EXPECT_EQ(player.param.InitialHeroPoint, 24);
  EXPECT_EQ(player.param.MaxHp, 450);
  EXPECT_EQ(player.param.Hp, 430);
  EXPECT_LE(player.param.Hp, player.param.MaxHp);
}

TEST_F(SoulStatusTest, TheQuestionAnsweredNoChangesNothingAndWithoutACharacterOnlyTheGameDataMoves) {
  ASSERT_NE(nullptr, Open(0));
  d.Frame({145});
  d.SendProperty(kFrame, 1017, 0);
  d.AnswerGeneralDialog(2);
  d.Frame();
  EXPECT_EQ(player.param.vitality, 10);
  EXPECT_EQ(d.State(soulstatus::kStepState), 2);
  chr.present = false;
  d.SendProperty(kList, 8024, 0);
  EXPECT_EQ(player.param.vitality, 11);
  EXPECT_EQ(player.param.MaxHp, 500);
  EXPECT_EQ(chr.refreshes, 0);
  EXPECT_TRUE(chr.calls.empty());
}

TEST_F(SoulStatusTest, TheSoulStaysWithinItsRangeAtTheCommit) {
  player.param.Soul = 0;
  ASSERT_NE(nullptr, Open(0));
  list->accumulatedCost = 5;  // owed more than held
  d.SendProperty(kList, 8024, 0);
  EXPECT_EQ(player.param.Soul, 0);
  list->soul = 2000000000;
  list->accumulatedCost = 0;
  d.SendProperty(kList, 8024, 0);
  EXPECT_EQ(player.param.Soul, soulstatus::kSoulLimit);
}

TEST_F(SoulStatusTest, FuzzedInputAndPropertiesKeepTheValuesWithinTheirCaps) {
  // Both modes, with commits and discards among the fuzzed properties: the statistics
  // stay within 10..99 (heroic mode lowers, level-up mode raises), Heroic within 0..99,
  // the soul within 0..999999999.
  for (tl_int32 mode : {0, 1}) {
    SCOPED_TRACE(mode);
    PlayerParam& p = player.param;
    p.vitality = p.willpower = p.endurance = p.strength = p.dexterity = p.durability = p.magic = p.faith = 40;
    p.SoulLv = 245;
    p.Soul = soulstatus::kSoulLimit;
    p.humanity = p.InitialHeroPoint = 0;
    ASSERT_NE(nullptr, Open(mode));
    // A value line beside the list, refreshed by fuzzed rows and values: each refresh
    // raises the selected statistic for its computation only.
    ASSERT_NE(nullptr, d.Open(u"Ins_ref0", u"c01ref", u"ZarnMenuDlgSoulStatusRefParam"));
    // The script's part: whatever step the screen asks for, editing goes on; a help
    // pop-up asked for (state 67) closes at once.
    d.WhenStateNot(67, 0, {menudriver::MenuScriptAction::SetState(67, 0)});
    for (tl_int32 step : {0, 3, 4, 5, 6}) {
      d.WhenState(soulstatus::kStepState, step, {menudriver::MenuScriptAction::SetState(soulstatus::kStepState, 2)});
    }
    auto reopen = [this, mode](menudriver::MenuScriptDriver&) {
      d.Close(kList);
      d.Close(kFrame);
      d.Close(u"Ins_ref0");
      Open(mode);
      d.Open(u"Ins_ref0", u"c01ref", u"ZarnMenuDlgSoulStatusRefParam");
    };
    d.Fuzz(0x5eed0 + static_cast<std::uint64_t>(mode), 10000, {kFrame, kList, u"Ins_ref0"},
           {1016, 1017, 8024, 8025, 8026, 8027}, reopen);
    for (tl_int32 r = 0; r < soulstatus::kStatRows; ++r) {
      EXPECT_GE(soulstatus::ReadStat(player, r), 10) << r;
      EXPECT_LE(soulstatus::ReadStat(player, r), 99) << r;
    }
    EXPECT_GE(p.humanity, 0);
    EXPECT_LE(p.humanity, 99);
    EXPECT_GE(p.Soul, 0);
    EXPECT_LE(p.Soul, soulstatus::kSoulLimit);
    // The fuzzing reached the commit: a level bought, or Heroic gained.
    EXPECT_TRUE(mode == 0 ? p.SoulLv > 245 : p.humanity > 0) << p.SoulLv << " " << p.humanity;
    d.Close(kList);
    d.Close(kFrame);
  }
}

// ---- the value lines and the raise pop-up

std::u16string Digits(tl_int32 n) {
  const std::string text = std::to_string(n);
  return std::u16string(text.begin(), text.end());
}

TEST_F(SoulStatusTest, AValueLineShowsTheValueWithOneMorePointOfTheSelectedStatistic) {
  ASSERT_NE(nullptr, Open(0));
  auto* line = dynamic_cast<ZarnMenuDlgSoulStatusRefParam*>(d.Open(u"Ins_ref0", u"c01ref", u"ZarnMenuDlgSoulStatusRefParam"));
  ASSERT_NE(nullptr, line);
  // Row -1: the line is hidden and nothing is computed.
  d.SendProperty(u"Ins_ref0", ZarnMenuDlgSoulStatusRefParam::kRowProperty, -1);
  d.SendProperty(u"Ins_ref0", ZarnMenuDlgSoulStatusRefParam::kBeforeProperty, 123);
  EXPECT_FALSE(line->IsVisible());
  EXPECT_EQ(d.Text(u"Ins_ref0", u"text_param_after"), u"");
  // (cursor row, value row, before, after): Vitality 10 -> 11 gives 110 maximum HP;
  // stamina with Endur raised; on the Durability row nothing is raised.
  const struct {
    tl_int32 cursor, row, before, after;
  } cases[] = {{0, 0, 100, 110}, {2, 2, 99, CalcStatCurveInt(11)}, {5, 0, 100, 100}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.row);
    OnRow(c.cursor);
    ASSERT_EQ(d.State(soulstatus::kRowState), c.cursor);
    d.SendProperty(u"Ins_ref0", ZarnMenuDlgSoulStatusRefParam::kRowProperty, c.row);
    d.SendProperty(u"Ins_ref0", ZarnMenuDlgSoulStatusRefParam::kBeforeProperty, c.before);
    EXPECT_TRUE(line->IsVisible());
    EXPECT_EQ(line->valueAfter, c.after);
    EXPECT_EQ(d.Text(u"Ins_ref0", u"text_param_after"), Digits(c.after));
    EXPECT_EQ(d.Text(u"Ins_ref0", u"text_param_before"), Digits(c.before));
    EXPECT_EQ(d.Text(u"Ins_ref0", u"text_message"), u"?MenuCommon?");
    // The statistics are back after the computation.
    for (tl_int32 r = 0; r < soulstatus::kStatRows; ++r) EXPECT_EQ(soulstatus::ReadStat(player, r), 10) << r;
  }
}

TEST_F(SoulStatusTest, AValueLineOfAStatisticAt99ShowsTheMaximumText) {
  player.param.vitality = 99;
  ASSERT_NE(nullptr, Open(0));
  auto* line = dynamic_cast<ZarnMenuDlgSoulStatusRefParam*>(d.Open(u"Ins_ref0", u"c01ref", u"ZarnMenuDlgSoulStatusRefParam"));
  ASSERT_NE(nullptr, line);
  for (tl_int32 row : {0, 2, 11}) {
    d.SendProperty(u"Ins_ref0", ZarnMenuDlgSoulStatusRefParam::kRowProperty, row);
    d.SendProperty(u"Ins_ref0", ZarnMenuDlgSoulStatusRefParam::kBeforeProperty, 5);
    EXPECT_EQ(d.Text(u"Ins_ref0", u"text_param_after"), u"?InGameMenu?") << row;
  }
  EXPECT_EQ(player.param.vitality, 99);
}

TEST_F(SoulStatusTest, TheRaisePopUpCommitsOnlyWithItsFirstButtonEnabled) {
  ASSERT_NE(nullptr, Open(0));
  d.Frame({145});  // Vitality raised: a change is pending
  ASSERT_EQ(list->newValue[0], 11);
  auto* up = dynamic_cast<ZarnMenuDlgSoulStatusUp*>(d.Open(u"Ins_up", u"c01up", u"ZarnMenuDlgSoulStatusUp"));
  ASSERT_NE(nullptr, up);
  up->SetContents(u"Vitality", 10, false, false);
  // The pop-up takes the input while it is up.
  d.system.ActivateDialog(kList.c_str(), false);
  d.system.ActivateDialog(u"Ins_up", true);
  d.SetState(soulstatus::kStepState, 2);
  d.Frame({136});
  EXPECT_EQ(up->choice, 1);
  EXPECT_EQ(d.State(soulstatus::kStepState), 1);  // the pop-up holds the step at 1
  d.SetState(soulstatus::kStepState, 2);
  d.Frame({137});
  EXPECT_EQ(up->choice, 1) << "the first button cannot be chosen while it is not enabled";
  EXPECT_EQ(d.Text(u"Ins_up", u"text_param_before"), u"10");
  EXPECT_EQ(d.Text(u"Ins_up", u"text_param_after"), u"11");
  EXPECT_EQ(d.Text(u"Ins_up", u"text_param_name"), u"Vitality");
  // The second button: decide takes nothing and refuses.
  d.Frame({150});
  EXPECT_EQ(up->choice, 0);
  EXPECT_EQ(LastSound(), 200);
  EXPECT_EQ(player.param.vitality, 10);
  // Not enabled, first button: decide does nothing.
  d.Frame({150});
  EXPECT_EQ(player.param.vitality, 10);
  // Enabled: decide commits through the list.
  up->SetContents(u"Vitality", 10, true, false);
  d.Frame({150});
  EXPECT_EQ(player.param.vitality, 11);
  EXPECT_EQ(d.State(soulstatus::kCommittedState), 1);
  EXPECT_EQ(LastSound(), 100);
  // Close (154): the list's pending change is discarded.
  d.system.ActivateDialog(kList.c_str(), true);
  d.system.ActivateDialog(u"Ins_up", false);
  d.SetState(soulstatus::kStepState, 2);
  d.Frame({145});
  ASSERT_EQ(list->newValue[0], 12);
  d.system.ActivateDialog(kList.c_str(), false);
  d.system.ActivateDialog(u"Ins_up", true);
  d.Frame({154});
  EXPECT_EQ(list->newValue[0], 11);
  EXPECT_EQ(list->accumulatedCost, 0);
  // Hidden, it only forgets its choice.
  up->choice = 1;
  up->SetVisible(false);
  d.Frame();
  EXPECT_EQ(up->choice, 0);
}

// ---- the pointer

TEST_F(SoulStatusTest, ThePointerMovesDecidesRaisesAndCancels) {
  ASSERT_NE(nullptr, Open(0));
  MenuPointerInfo at;
  at.values[2] = ZarnMenuDlgSoulStatusList::kArrowLowerSplit;
  at.values[3] = ZarnMenuDlgSoulStatusList::kArrowRaiseSplit;
  // Hover over the third row's cell, then over the fifth row's arrows.
  list->OnInput(ZarnMenuDialog::kEntered, 102, at);
  EXPECT_EQ(d.State(soulstatus::kRowState), 2);
  EXPECT_EQ(LastSound(), 0);
  list->OnInput(ZarnMenuDialog::kEntered, 204, at);
  EXPECT_EQ(d.State(soulstatus::kRowState), 4);
  // Held arrows of the second row: the middle does nothing, the right part raises, the
  // left part lowers (back to the start; once more is refused).
  const struct {
    float x;
    tl_int32 value, sound;
  } presses[] = {{0.5f, 10, 0}, {0.9f, 11, 0}, {0.7f, 12, 0}, {0.1f, 11, 0}, {0.3f, 10, 0}, {0.2f, 10, 200}};
  for (const auto& p : presses) {
    d.ClearSounds();
    at.relative[0] = p.x;
    list->OnInput(ZarnMenuDialog::kLeftRepeat, 201, at);
    EXPECT_EQ(d.State(soulstatus::kRowState), 1) << p.x;
    EXPECT_EQ(list->newValue[1], p.value) << p.x;
    EXPECT_EQ(LastSound(), p.x == 0.5f ? -1 : p.sound) << p.x;
  }
  // A click on a row's cell decides there: nothing pending, refused; with a raise, the
  // commit question (step 3).
  list->OnInput(ZarnMenuDialog::kLeftClick, 103, at);
  EXPECT_EQ(d.State(soulstatus::kRowState), 3);
  EXPECT_EQ(LastSound(), 200);
  EXPECT_EQ(d.State(soulstatus::kStepState), 2);
  at.relative[0] = 0.9f;
  list->OnInput(ZarnMenuDialog::kLeftRepeat, 200, at);
  list->OnInput(ZarnMenuDialog::kLeftClick, 108, at);
  EXPECT_EQ(d.State(soulstatus::kRowState), 8);
  EXPECT_EQ(d.State(soulstatus::kStepState), 3);
  // A right click cancels only after two frames of editing (step 2): the discard question.
  d.SetState(soulstatus::kStepState, 2);
  list->OnInput(ZarnMenuDialog::kRightClick, ZarnMenuDlgSoulStatusList::kWholeKey, at);
  EXPECT_EQ(d.State(soulstatus::kStepState), 2) << "the step was 3 a frame ago";
  d.Frame();
  d.Frame();
  list->OnInput(ZarnMenuDialog::kRightClick, ZarnMenuDlgSoulStatusList::kWholeKey, at);
  EXPECT_EQ(d.State(soulstatus::kStepState), 6);
}

TEST_F(SoulStatusTest, WhileTheHelpIsUpThePointerServesTheHelp) {
  ASSERT_NE(nullptr, Open(0));
  MenuContentsHelpManImp* help = MenuContentsHelpManImp::GetInstance();
  ASSERT_NE(help, nullptr);
  const tl_float32 rect[4] = {100.0f, 100.0f, 200.0f, 200.0f};
  ASSERT_TRUE(help->AddItem(rect, 41, 3, -1, -1, -1, -1, 500));
  ContentsHelpRequest::Get() = ContentsHelpRequest();
  ContentsHelpRequest::Get().group = 41;
  help->closeRequest = 0;
  d.SetState(67, 1);
  MenuPointerInfo at;
  at.absolute[0] = at.absolute[1] = 150.0f;
  // Keys of the open group (1000..1999) pick its item; another group's keys do not.
  const struct {
    tl_int32 key;
    tl_uint8 picked;
  } cases[] = {{1000, 3}, {1999, 3}, {2000, ContentsHelpRequest::kNone}, {4005, ContentsHelpRequest::kNone},
               {102, ContentsHelpRequest::kNone}};
  for (const auto& c : cases) {
    ContentsHelpRequest::Get().pendingLayout = ContentsHelpRequest::kNone;
    list->OnInput(ZarnMenuDialog::kEntered, c.key, at);
    EXPECT_EQ(ContentsHelpRequest::Get().pendingLayout, c.picked) << c.key;
  }
  EXPECT_EQ(d.State(soulstatus::kRowState), 0) << "the rows do not follow the pointer";
  list->OnInput(ZarnMenuDialog::kRightClick, ZarnMenuDlgSoulStatusList::kWholeKey, at);
  EXPECT_EQ(help->closeRequest, 1);
  EXPECT_EQ(d.State(soulstatus::kStepState), 2);
  help->ReleaseItem(41, 3);
  help->closeRequest = 0;
  ContentsHelpRequest::Get() = ContentsHelpRequest();
}

// Each row's arrow pair gets its nested arrow dialog "INS_arrow<i>_0" with its two
// animated arrows; a row without the object gets none.
TEST(SoulStatusArrows, TheListMakesTheNestedArrowDialogsOfItsRows) {
  menudriver::MenuScriptDriver d;
  const gwtools::MenuLayoutResult layout = gwtools::WriteMenuLayout(
      "shape n Null i16:0 i16:0 i16:1280 i16:720\n"
      "shape r0 Null i16:0 i16:100 i16:400 i16:140\n"
      "shape pair Dialog i16:0 i16:0 i16:40 i16:40 u16:1 u8:1 u8:0 i32:0 col:80808080\n"
      "shape arrow Dialog i16:0 i16:0 i16:10 i16:10 u16:2 u8:1 u8:0 i32:0 col:80808080\n"
      "control st Static\n"
      "dialog c01list n st 0 0 1280 720 65535 65535 65535 65535 65535\n"
      "object arrow0_0 pair st\nobject arrow8_0 pair st\n"
      "dialog pair n st 0 0 40 40 65535 65535 65535 65535 65535\n"
      "object arrow_left arrow st\nobject arrow_right arrow st\n"
      "dialog Arrow_01 r0 st 0 0 10 10 65535 65535 65535 65535 65535\n"
      "object arrow_left r0 st\nobject arrow_right r0 st\n");
  ASSERT_TRUE(layout.ok) << layout.error;
  ASSERT_TRUE(d.AddLayout(u"c01-00", layout.bytes));
  auto* list = dynamic_cast<ZarnMenuDlgSoulStatusList*>(
      d.Open(ZarnMenuDlgSoulStatusList::kName, u"c01list", u"ZarnMenuDlgSoulStatusList"));
  ASSERT_NE(list, nullptr);
  d.SetState(soulstatus::kStepState, 2);
  d.Frame();
  for (const char16_t* name : {u"INS_arrow0_0", u"INS_arrow8_0"}) {
    EXPECT_NE(dynamic_cast<ZarnMenuDlgArrowShow*>(d.Find(name)), nullptr) << std::string(name, name + 12);
  }
  EXPECT_EQ(d.Find(u"INS_arrow1_0"), nullptr);
  EXPECT_NE(dynamic_cast<ZarnMenuDlgArrowAnim*>(d.Find(u"Ins_Arrow_01_0")), nullptr);
  EXPECT_NE(dynamic_cast<ZarnMenuDlgArrowAnim*>(d.Find(u"Ins_Arrow_01_3")), nullptr) << "two arrows for each of two rows";
}

// The list's debug page: "CHANGE_STATUS_PARAM" with "Param_Base", whose seven tweakers
// edit the starting values (no Durability); taken away with the list.
TEST(SoulStatusPage, TheListsPageTweaksSevenStartingValuesAndGoesWithTheList) {
  DbgMenuStaticLabelNode root{u"root"};
  menudriver::MenuScriptDriver driver(&root);
  DbgMenuItemNode* node = driver.menu ? driver.menu->GetDebugNode() : nullptr;
  ASSERT_NE(node, nullptr);
  const tl_size before = node->GetChildCount();
  auto* list = new ZarnMenuDlgSoulStatusList();
  DbgMenuStaticLabelNode* page = list->GetDebugPage();
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(dbgmenutest::Title(*page), u"CHANGE_STATUS_PARAM");
  ASSERT_EQ(page->GetChildCount(), 1u);
  auto* base = dynamic_cast<DbgMenuStaticLabelNode*>(page->GetChild(0));
  ASSERT_NE(base, nullptr);
  EXPECT_EQ(dbgmenutest::Title(*base), u"Param_Base");
  ASSERT_EQ(base->GetChildCount(), 7u);
  const struct {
    tl_int32 row;
    const char16_t* line;
  } lines[] = {{0, u"VITALITY : 12"}, {1, u"WILLPOWER : 13"}, {2, u"ENDURE : 14"}, {3, u"STRENGTH : 15"},
               {4, u"DEXITERITY : 16"}, {6, u"MAGIC : 18"}, {7, u"FAITH : 19"}};
  for (tl_int32 r = 0; r < soulstatus::kStatRows; ++r) list->startValue[r] = 12 + r;
  for (tl_size i = 0; i < 7; ++i) EXPECT_EQ(dbgmenutest::DrawnLine(*base->GetChild(i)), lines[i].line) << i;
  base->GetChild(3)->Update(dbgmenutest::Input(DbgMenuInput::kIncrease), 0);
  EXPECT_EQ(list->startValue[3], 16);
  delete list;
  EXPECT_EQ(node->GetChildCount(), before);
}

TEST(SoulStatusRegions, TheListRegistersItsRowsArrowsAndPageButtons) {
  menudriver::MenuScriptDriver d;
  const gwtools::MenuLayoutResult layout = gwtools::WriteMenuLayout(
      "shape n Null i16:0 i16:0 i16:1280 i16:720\n"
      "shape r0 Null i16:0 i16:100 i16:400 i16:140\n"
      "control st Static\n"
      "dialog c01list n st 0 0 1280 720 65535 65535 65535 65535 65535\n"
      "object cursor0_0 r0 st\nobject cursor0_7 r0 st\nobject cursor1_0 r0 st\nobject arrow3_0 r0 st\n"
      "dialog placement n st 0 0 1280 720 65535 65535 65535 65535 65535\n"
      "object C01-05 r0 st\nobject C01-08 r0 st\n");
  ASSERT_TRUE(layout.ok) << layout.error;
  menudriver::DriverZarnMenuSystem system;
  system.Initialize(nullptr);
  system.files[u"menu:/c01.drb"] = layout.bytes;
  ASSERT_TRUE(system.LoadLayout(u"c01", u"menu:/c01.drb", u""));
  system.OpenDialog(ZarnMenuDlgSoulStatusList::kPlacementDialog, u"placement", -1, u"");
  system.OpenDialog(ZarnMenuDlgSoulStatusList::kName, u"c01list", -1, u"ZarnMenuDlgSoulStatusList");
  auto* list = dynamic_cast<ZarnMenuDlgSoulStatusList*>(system.FindDialog(ZarnMenuDlgSoulStatusList::kName));
  ASSERT_NE(list, nullptr);
  EzMenu::EzMenuDialog* placement = system.FindDialog(ZarnMenuDlgSoulStatusList::kPlacementDialog);
  ASSERT_NE(placement, nullptr);
  list->Update(0.0f);
  list->Update(0.0f);
  const struct {
    tl_int32 key;
    const EzMenu::EzMenuDialog* dialog;
    const char16_t* object;
  } regions[] = {{100, list, u"cursor0_0"}, {107, list, u"cursor0_7"}, {108, list, u"cursor1_0"},
                 {203, list, u"arrow3_0"},  {4000, placement, u"C01-05"}, {3000, placement, u"C01-08"}};
  for (const auto& r : regions) {
    const LayoutCheckEntry* e = system.FindLayoutCheckEntry(r.key);
    ASSERT_NE(e, nullptr) << r.key;
    EXPECT_EQ(e->dialog, list);
    EXPECT_EQ(e->object, r.dialog->FindDlgObj(r.object)) << r.key;
  }
  const LayoutCheckEntry* arrows = system.FindLayoutCheckEntry(203);
  EXPECT_FLOAT_EQ(arrows->settings.values[2], 0.3f);
  EXPECT_FLOAT_EQ(arrows->settings.values[3], 0.7f);
  EXPECT_NE(arrows->settings.repeatState & 1, 0) << "the arrows repeat while held";
  const LayoutCheckEntry* whole = system.FindLayoutCheckEntry(ZarnMenuDlgSoulStatusList::kWholeKey);
  ASSERT_NE(whole, nullptr);
  EXPECT_EQ(whole->object, nullptr);
  EXPECT_EQ(system.GetLayoutCheckCount(), 7u) << "registered once";
  system.Terminate();
}

// ---- the preview

TEST_F(SoulStatusTest, ThePreviewShowsTheStatusPageForTheEditedValuesAndPutsTheStatisticsBack) {
  ASSERT_TRUE(MsgTagManImp::Create());
  ASSERT_NE(nullptr, Open(0));
  auto* preview = dynamic_cast<ZarnMenuDlgSoulStatusSimple*>(
      d.Open(ZarnMenuDlgSoulStatusList::kPageDialog, u"c01page", u"ZarnMenuDlgSoulStatusSimple"));
  ASSERT_NE(nullptr, preview);
  for (const char16_t* page : {u"Ins_data_simple_0", u"Ins_data_simple_1"}) ASSERT_NE(nullptr, d.Open(page, u"c01page", u""));
  chr.refreshes = 0;
  d.Frame({145});  // Vitality 10 -> 11: the list feeds the preview, which recomputes
  ASSERT_EQ(list->newValue[0], 11);
  EXPECT_EQ(preview->values[0], 11);
  // Maximum HP with the edited Vitality: 110 by the graph (100 before). Without a colour
  // table the text carries no colour tag.
  tl_wchar text[64] = {};
  MsgTagManImp::GetInstance()->GetTagText(70).CopyTo(text, 64);
  EXPECT_EQ(std::u16string(text), u"110");
  // The statistics are back, and the character's parameters were refreshed for the
  // preview and again after it.
  for (tl_int32 r = 0; r < soulstatus::kStatRows; ++r) EXPECT_EQ(soulstatus::ReadStat(player, r), 10) << r;
  EXPECT_EQ(player.param.humanity, 0);
  EXPECT_GE(chr.refreshes, 2);
  // The preview's refreshes carry no refresh request: the resistances stay where they are.
  EXPECT_EQ(std::count(chr.calls.begin(), chr.calls.end(), "request"), 0);
  EXPECT_EQ(d.State(220), 0);
  EXPECT_TRUE(d.Find(u"Ins_data_simple_0")->IsVisible());
  EXPECT_FALSE(d.Find(u"Ins_data_simple_1")->IsVisible());
  // Four page turns walk the weapon pages' counter; the fifth is back at the status page.
  for (tl_int32 k = 1; k <= 5; ++k) {
    d.SendProperty(ZarnMenuDlgSoulStatusList::kPageDialog, 8130, 0);
    EXPECT_EQ(preview->pageCounter, k % 5) << k;
  }
  EXPECT_EQ(preview->shownPage, 0);
  MsgTagManImp::Destroy();
}

TEST_F(SoulStatusTest, ThePreviewsStatusPageShowsTheAttacksDefencesAndTolerancesTheRefreshesGive) {
  ASSERT_TRUE(MsgTagManImp::Create());
  chr.data = &player;
  chr.RefreshParams();
  ASSERT_NE(nullptr, Open(0));
  ASSERT_NE(nullptr, d.Open(ZarnMenuDlgSoulStatusList::kPageDialog, u"c01page", u"ZarnMenuDlgSoulStatusSimple"));
  OnRow(3);  // Strength 10 -> 11, then Durability (row 5) 10 -> 11
  d.Frame({145});
  OnRow(5);
  d.Frame({145});
  ASSERT_EQ(list->newValue[3], 11);
  ASSERT_EQ(list->newValue[5], 11);
  const struct {
    tl_int32 tag;
    const char16_t* text;
  } cases[] = {
      {75, u"22"}, {76, u"44"}, {77, u"11"}, {78, u"33"},  // right 1 (slot 1), right 2 (3), left 1 (0), left 2 (2)
      {79, u"11"}, {81, u"13"}, {82, u"12"}, {83, u"14"},  // physical, blow, slash, thrust
      {84, u"15"}, {86, u"16"}, {88, u"17"},               // magic, fire, thunder
      {90, u"30"}, {91, u"10"}, {92, u"20"}, {93, u"40"},  // hemorrhage, poison, epidemic, curse: Endur unchanged
      {94, u"10"},                                         // super armour: Vitality unchanged
  };
  for (const auto& c : cases) {
    tl_wchar text[64] = {};
    MsgTagManImp::GetInstance()->GetTagText(c.tag).CopyTo(text, 64);
    EXPECT_EQ(std::u16string(text), c.text) << "tag " << c.tag;
  }
  // The game data's derived values are those of the unedited statistics again.
  EXPECT_EQ(player.derived.attack[1], 20.0f);
  EXPECT_EQ(player.derived.defence[0], 10.0f);
  EXPECT_EQ(player.param.strength, 10);
  MsgTagManImp::Destroy();
}

TEST(SoulStatusPreview, TheScalingGradesFollowTheirThresholds) {
  const struct {
    tl_int32 correction, text;
  } cases[] = {{200, 102151}, {141, 102151}, {140, 102152}, {101, 102152}, {100, 102153}, {81, 102153},
               {80, 102154}, {51, 102154}, {50, 102155}, {21, 102155}, {20, 102156}, {1, 102156},
               {0, 102150}, {-5, 102150}};
  for (const auto& c : cases) EXPECT_EQ(soulstatus::ScalingGradeText(c.correction), c.text) << c.correction;
}

TEST(SoulStatusPreview, TruncatedPartsAddUpToTheTruncatedTotal) {
  const struct {
    tl_float32 values[4];
    tl_int32 out[4];
  } cases[] = {{{1.5f, 2.5f, 0.0f, 0.0f}, {2, 2, 0, 0}},     // 4.0: the rest 1 to the first
               {{0.4f, 0.4f, 0.4f, 0.0f}, {1, 0, 0, 0}},     // 1.2
               {{-1.5f, -2.5f, 0.0f, 0.0f}, {-2, -2, 0, 0}},  // -4.0: to the first negative
               {{3.0f, 1.0f, 2.0f, 0.0f}, {3, 1, 2, 0}},     // whole values stay
               {{0.9f, -0.9f, 0.0f, 0.0f}, {0, 0, 0, 0}}};   // 0.0
  for (const auto& c : cases) {
    tl_int32 out[4] = {};
    soulstatus::BalanceTruncatedParts(c.values, out);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(out[i], c.out[i]) << c.values[0] << " " << i;
  }
}

// A weapon row: the four scaling values, the kind, the catalyst flag and the four
// requirements.
RowBuilder PreviewWeapon(const float (&scaling)[4], std::uint8_t kind, bool catalyst, std::uint8_t strength) {
  RowBuilder r;
  r.Size(264);
  for (int i = 0; i < 4; ++i) r.At(32 + 4 * i).F32(scaling[i]);
  r.At(76).S32(-1).S32(-1).S32(-1);
  r.At(214).S16(-1);
  r.At(226).U8(kind);
  r.At(237).U8(strength).U8(11).U8(12).U8(13);
  r.At(256).U8(catalyst ? 0x80 : 0);
  r.At(196).U16(100 + strength);
  return r;
}

TEST_F(SoulStatusTest, AWeaponPageShowsItsAttributesStatusEffectsGuardDurabilityAndCritical) {
  ASSERT_TRUE(MsgMan::Create());
  ASSERT_TRUE(MsgTagManImp::Create());
  paramgen::MsgBankFile common;
  common.entries.push_back({102150, true, "full"});
  common.entries.push_back({10101, true, "slash and fire"});
  const paramgen::Bytes bank = paramgen::WriteMsgBank(common);
  ASSERT_TRUE(MsgMan::GetInstance()->SetBank(MsgGetKindBanks(kMsgMenuCommon)->baseBank, bank.data(),
                                             static_cast<tl_uint32>(bank.size()), u"test"));
  // A sword: attack attributes 0 and 2 (bits 3 and 5 of byte 257), critical 5, guard cuts
  // 40 / 10.5 / 20 / 30, guard stability 35, durability at most 80, weight 4.5; its status
  // effects 100 (the full text) and 25.
  RowBuilder sword = PreviewWeapon({0.0f, 0.0f, 0.0f, 0.0f}, 3, false, 10);
  sword.At(257).U8(0x28).At(220).S16(5).At(212).S16(35).At(190).U16(80).At(12).F32(4.5f);
  sword.At(48).F32(40.0f).F32(10.5f).F32(20.0f).F32(30.0f).At(160).F32(1.0f).F32(0.25f);
  ASSERT_NE(nullptr, Load(u"EquipParamWeapon", solotest::Table({{1000, sword}}, 3, "EQUIP_PARAM_WEAPON_ST")));
  const tl_int32 index = player.equipGameData.AddItem(kItemWeapon, 1000, 1, false, true);
  ASSERT_GE(index, 0);
  player.equipGameData.SetSlot(1, 1000, index, true);
  // Worn down to 30 of its 80.
  player.equipGameData.AddWeaponDurability(1, 30 - player.equipGameData.GetSlotItemDurability(1));
  ASSERT_EQ(player.equipGameData.GetSlotItemDurability(1), 30);
  ASSERT_NE(nullptr, Open(0));
  ASSERT_NE(nullptr, d.Open(ZarnMenuDlgSoulStatusList::kPageDialog, u"c01page", u"ZarnMenuDlgSoulStatusSimple"));
  EzMenu::EzMenuDialog* page = d.Open(u"Ins_data_simple_1", u"c01page", u"");
  ASSERT_NE(nullptr, page);
  d.SendProperty(ZarnMenuDlgSoulStatusList::kPageDialog, 8130, 0);
  d.SendProperty(ZarnMenuDlgSoulStatusList::kPageDialog, 8131, 0);
  auto computed = [](const std::u16string& name) {
    tl_wchar text[64] = {};
    MsgTagManImp::GetInstance()->ResolveTag(name.c_str(), name.size()).CopyTo(text, 64);
    return std::u16string(text);
  };
  const struct {
    const char16_t* tag;
    const char16_t* text;
  } cases[] = {
      {u"wpCriticalAtk", u"105"}, {u"effectBleeding", u"0"}, {u"effectPoison", u"0"}, {u"effectPlague", u"full"},
      {u"effectCurse", u"25"},    {u"wpHitRes", u"35"},      {u"duration", u"30"},    {u"maxDuration", u"80"},
  };
  for (const auto& c : cases) EXPECT_EQ(computed(c.tag), c.text) << std::string(c.tag, c.tag + std::char_traits<char16_t>::length(c.tag));
  // The float tags carry their values (shown with the tag's own decimals).
  EXPECT_NE(computed(u"wpCutPhysical"), computed(u"wpCutMagic"));
  EXPECT_EQ(computed(u"wpCutPhysical").rfind(u"40", 0), 0u) << "physical cut";
  EXPECT_EQ(computed(u"weight").rfind(u"4.5", 0), 0u) << "weight";
  tl_wchar text[64] = {};
  ASSERT_NE(nullptr, page->FindDlgObj(u"text_arms_attribute"));
  page->FindDlgObj(u"text_arms_attribute")->GetText(text, 64);
  EXPECT_EQ(std::u16string(text), u"slash and fire");
  MsgTagManImp::Destroy();
}

TEST_F(SoulStatusTest, TheWeaponPagesWalkTheFourWeaponSlots) {
  ASSERT_TRUE(MsgMan::Create());
  ASSERT_TRUE(MsgTagManImp::Create());
  paramgen::MsgBankFile common;
  for (int k = 0; k <= 6; ++k) common.entries.push_back({static_cast<std::uint32_t>(102150 + k), true, "grade" + std::to_string(k)});
  const paramgen::Bytes bank = paramgen::WriteMsgBank(common);
  ASSERT_TRUE(MsgMan::GetInstance()->SetBank(MsgGetKindBanks(kMsgMenuCommon)->baseBank, bank.data(),
                                             static_cast<tl_uint32>(bank.size()), u"test"));
  // Slot 1 a sword scaling 141/100/0/50, slot 3 a catalyst, slot 0 a bow (Strength 30,
  // two thirds rounded up), slot 2 empty.
  ASSERT_NE(nullptr, Load(u"EquipParamWeapon",
                          solotest::Table({{1000, PreviewWeapon({141.0f, 100.0f, 0.0f, 50.0f}, 3, false, 20)},
                                           {1100, PreviewWeapon({10.0f, 10.0f, 90.0f, 90.0f}, 3, true, 5)},
                                           {1200, PreviewWeapon({0.0f, 60.0f, 0.0f, 0.0f}, 10, false, 30)}},
                                          3, "EQUIP_PARAM_WEAPON_ST")));
  const struct {
    tl_int32 slot, id;
  } worn[] = {{1, 1000}, {3, 1100}, {0, 1200}};
  for (const auto& w : worn) {
    const tl_int32 index = player.equipGameData.AddItem(kItemWeapon, w.id, 1, false, true);
    ASSERT_GE(index, 0);
    player.equipGameData.SetSlot(w.slot, w.id, index, true);
  }
  ASSERT_NE(nullptr, Open(0));
  auto* preview = dynamic_cast<ZarnMenuDlgSoulStatusSimple*>(
      d.Open(ZarnMenuDlgSoulStatusList::kPageDialog, u"c01page", u"ZarnMenuDlgSoulStatusSimple"));
  ASSERT_NE(nullptr, preview);
  auto tag = [](tl_int32 slot) {
    tl_wchar text[64] = {};
    MsgTagManImp::GetInstance()->GetTagText(slot).CopyTo(text, 64);
    return std::u16string(text);
  };
  // An integer tag computes its text when a message names it.
  auto computed = [](const std::u16string& name) {
    tl_wchar text[64] = {};
    MsgTagManImp::GetInstance()->ResolveTag(name.c_str(), name.size()).CopyTo(text, 64);
    return std::u16string(text);
  };
  // Page counter after each press, the page shown, the four grades and the Strength
  // requirement; the empty slot (fourth press) keeps the bow's page and tags.
  const struct {
    tl_int32 counter, shown;
    const char16_t* grades[4];
    const char16_t* strength;
  } pages[] = {{1, 1, {u"grade1", u"grade3", u"grade0", u"grade5"}, u"20"},
               {2, 2, {u"grade6", u"grade6", u"grade3", u"grade3"}, u"5"},
               {3, 3, {u"grade0", u"grade4", u"grade0", u"grade0"}, u"20"},
               {4, 3, {u"grade0", u"grade4", u"grade0", u"grade0"}, u"20"}};
  for (const auto& p : pages) {
    d.SendProperty(ZarnMenuDlgSoulStatusList::kPageDialog, 8130, 0);
    d.SendProperty(ZarnMenuDlgSoulStatusList::kPageDialog, 8131, 0);
    SCOPED_TRACE(p.counter);
    EXPECT_EQ(preview->pageCounter, p.counter);
    EXPECT_EQ(preview->shownPage, p.shown);
    EXPECT_EQ(d.State(220), p.shown);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(tag(147 + i), p.grades[i]) << i;
    EXPECT_EQ(computed(u"reqPcStrength"), p.strength);
    EXPECT_EQ(computed(u"reqPcDexter"), u"11");
    EXPECT_EQ(computed(u"reqPcForce"), u"13");
    // The base physical attack (100 + the row's Strength requirement here).
    EXPECT_EQ(computed(u"wpPhysicalAtk"), p.strength == std::u16string(u"5") ? u"105" : p.counter == 1 ? u"120" : u"130");
  }
  for (tl_int32 r = 0; r < soulstatus::kStatRows; ++r) EXPECT_EQ(soulstatus::ReadStat(player, r), 10) << r;
  // The fifth press returns to the status page.
  d.SendProperty(ZarnMenuDlgSoulStatusList::kPageDialog, 8130, 0);
  d.SendProperty(ZarnMenuDlgSoulStatusList::kPageDialog, 8131, 0);
  EXPECT_EQ(preview->pageCounter, 0);
  EXPECT_EQ(preview->shownPage, 0);
  EXPECT_EQ(d.State(220), 0);
  // The sword again with every edited statistic at 40: below its requirements (20, 11, 12,
  // 13) the bonus now is a penalty; with 40 the previewed bonus differs. The player's
  // statistics are back at 10.
  d.SendProperty(ZarnMenuDlgSoulStatusList::kPageDialog, 8130, 0);
  for (tl_int32 id = 8132; id <= 8139; ++id) d.SendProperty(ZarnMenuDlgSoulStatusList::kPageDialog, id, 40);
  d.SendProperty(ZarnMenuDlgSoulStatusList::kPageDialog, 8131, 0);
  ASSERT_EQ(preview->shownPage, 1);
  EXPECT_EQ(tag(136).substr(0, 1), u"-");
  EXPECT_NE(tag(97), tag(136));
  for (tl_int32 r = 0; r < soulstatus::kStatRows; ++r) EXPECT_EQ(soulstatus::ReadStat(player, r), 10) << r;
  MsgTagManImp::Destroy();
  MsgMan::Shutdown();
}

}  // namespace soulstatustest
}  // namespace NS_ZARN
