/*
 * Checks the shared rule values and the debug page that edits them. The values are static, so they
 * can be read without an instance, and an edit outlives the page; tests that change one put it
 * back. The fixture installs its links, then creates the game manager, which makes the rule object
 * and, if there is a debug parent, its page and item lot simulator. The tests then send inputs to
 * page items and compare the drawn text, the static values and the link's counters.
 */
#include <gtest/gtest.h>

#include <string>

#include "ClassLibrary/Core/System/TLRuntime.h"
#include "ClassLibrary/Core/System/TLSystemProperties.h"
#include "Source/DbgMenu/DbgMenuTweaker.h"
#include "Source/DbgMenu/tests/DbgMenuTestSupport.h"
#include "Source/GameRule/GameRule.h"
#include "Source/GameRule/RuleLinks.h"
#include "Source/GameRule/SpecialEffect.h"
#include "Source/Sys/GameMan/GameMan.h"

using namespace NS_ZARN;
using dbgmenutest::DrawnLine;
using dbgmenutest::Input;
using dbgmenutest::Title;

namespace gameruletest {

// Gives the game manager a debug node before the companions are made (the game
// manager's own set-up leaves its debug parents empty).
class RootLinks : public GameManLinks {
 public:
  bool withNode = true;
  void CreateCompanions(GameMan& man) override {
    // The node has to be in parent 0 before the rule object is made, because its page is hung
    // there. With withNode false no page is built.
    if (withNode) man.debugParents[0] = new DbgMenuStaticLabelNode(u"root");
  }
};

// Counts through a pointer into the link that made it, so the number can still be read after the
// page object has been deleted.
class CountingSim : public ItemLotSimPage {
 public:
  explicit CountingSim(int* pages) : pages_(pages) {}
  void AddPage(DbgMenuItemNode* node) override {
    ++*pages_;
    // The title matters: the page test looks this node up as "ItemLotSim".
    DbgMenuAddOwned(node, new DbgMenuStaticLabelNode(u"ItemLotSim"));
  }

 private:
  int* pages_;
};

// Makes and deletes the simulator pages itself and counts both, so a test can see that a Create is
// matched by one Destroy.
class CountingSimLink : public ItemLotSimLink {
 public:
  int created = 0;
  int destroyed = 0;
  int pages = 0;
  ItemLotSimPage* Create() override {
    ++created;
    return new CountingSim(&pages);
  }
  void Destroy(ItemLotSimPage* sim) override {
    ++destroyed;
    delete sim;
  }
};

class GameRuleTest : public ::testing::Test {
 protected:
  // Called by each test instead of SetUp because withNode must be chosen before GameMan::Create
  // runs. Both links must also be installed by then, since creating the manager already uses them.
  void Start(bool withNode) {
    links.withNode = withNode;
    SetItemLotSimLink(&sim);
    GameMan::SetLinks(&links);
    GameMan::Create();
  }
  // The manager goes first, while both links are still installed, because destroying it hands the
  // simulator back through the sim link. One test destroys the manager itself, so this call also
  // has to work when none is left.
  void TearDown() override {
    GameMan::Destroy();
    GameMan::SetLinks(nullptr);
    SetItemLotSimLink(nullptr);
  }
  // Returns the first direct child node with exactly this title. Plain items are skipped by the
  // cast, and a null node gives null, so a failed lookup can be passed on to another one.
  static DbgMenuItemNode* Child(DbgMenuItemNode* node, const std::u16string& title) {
    for (tl_size i = 0; node && i < node->GetChildCount(); ++i) {
      if (auto* n = dynamic_cast<DbgMenuItemNode*>(node->GetChild(i)); n && Title(*n) == title) return n;
    }
    return nullptr;
  }
  // Collects titles from index "from" to the end, which lets a caller skip fixed leading items.
  // The children in that range must all be DbgMenuNode, since the cast result is dereferenced at
  // once.
  static std::vector<std::u16string> Titles(DbgMenuItemNode* node, tl_size from) {
    std::vector<std::u16string> out;
    for (tl_size i = from; i < node->GetChildCount(); ++i) {
      out.push_back(Title(*dynamic_cast<DbgMenuNode*>(node->GetChild(i))));
    }
    return out;
  }

  GameRuleLinks<RootLinks> links;
  CountingSimLink sim;
};

// Uses no fixture on purpose: the first assertion requires that no instance exists, so the numbers
// below come from the static members alone. They hold only while other tests restore what they
// edit.
TEST(GameRuleValues, DefaultsHoldWithoutAnInstance) {
  ASSERT_EQ(nullptr, GameRule::GetInstance());
  EXPECT_FLOAT_EQ(40.0f, GameRule::MinEquipWeight);
  EXPECT_FLOAT_EQ(0.5f, GameRule::HeavyLoadRatio);
  EXPECT_FLOAT_EQ(0.25f, GameRule::LightLoadRatio);
  EXPECT_FLOAT_EQ(2.2f, GameRule::GrowthDefenseWeights[1][6]);  // magic, "信仰"
  EXPECT_FLOAT_EQ(1.8f, GameRule::GrowthDefenseWeights[0][9]);
  EXPECT_FLOAT_EQ(0.0f, GameRule::GrowthDefenseWeights[3][8]);
  const float curve[8] = {90.0f, 60.0f, 30.0f, 10.0f, 0.12f, 1.0f, 2.5f, 8.0f};
  for (int i = 0; i < 8; ++i) EXPECT_FLOAT_EQ(curve[i], GameRule::DefenseCutCurve[i]) << i;
  EXPECT_EQ(121, GameRule::SoulLevelCap);
  EXPECT_EQ(99, GameRule::StatBands.stats[4]);
  EXPECT_FLOAT_EQ(0.7f, GameRule::FallWeightBands.rates[4]);
}

// The property is changed between calls and the next call must follow it, so the function may not
// cache its first answer. The last Set leaves "false", the same result the test began with.
TEST(GameRuleValues, TheDebugWeightPropertyIsReadWhenAsked) {
  TLSystemProperties* properties = TLSY::TLGetRuntime()->GetSystemProperties();
  EXPECT_FALSE(IsDbgMaxBaseEquipWeight());
  properties->Set(u"GameRule.IsDbgMaxBaseEquipWeight", u"true");
  EXPECT_TRUE(IsDbgMaxBaseEquipWeight());
  properties->Set(u"GameRule.IsDbgMaxBaseEquipWeight", u"false");
  EXPECT_FALSE(IsDbgMaxBaseEquipWeight());
}

TEST_F(GameRuleTest, TheCompanionLinksMakeItAfterTheManagerAndDropItBefore) {
  Start(true);
  GameRule* rule = GameRule::GetInstance();
  ASSERT_NE(nullptr, rule);
  DbgMenuItemNode* root = GameMan::GetInstance()->GetDebugParent(0);
  EXPECT_EQ(rule->GetPage(), Child(root, u"GameRule"));
  EXPECT_EQ(1, sim.created);
  EXPECT_EQ(1, sim.pages);
  // Destroyed here rather than in TearDown so that the counters can be checked afterwards; sim
  // belongs to the fixture and outlives the manager.
  GameMan::Destroy();
  EXPECT_EQ(nullptr, GameRule::GetInstance());
  EXPECT_EQ(1, sim.destroyed);
}

// The rule object itself must still exist without a debug parent; only its page, inspector and
// simulator are absent, so callers have to expect null from those getters.
TEST_F(GameRuleTest, WithoutTheDebugNodeThereIsNoPageAndNoSimulator) {
  Start(false);
  ASSERT_NE(nullptr, GameRule::GetInstance());
  EXPECT_EQ(nullptr, GameRule::GetInstance()->GetPage());
  EXPECT_EQ(nullptr, GameRule::GetInstance()->GetInspectorNode());
  EXPECT_EQ(nullptr, GameRule::GetInstance()->GetItemLotSim());
  EXPECT_EQ(0, sim.created);
}

TEST_F(GameRuleTest, APageEditIsSeenByTheNextRead) {
  Start(true);
  DbgMenuItemNode* page = GameRule::GetInstance()->GetPage();
  ASSERT_NE(nullptr, page);
  DbgMenuItem* first = page->GetChild(0);
  EXPECT_EQ(u"最低装備可能重量[kg] min equip weight 40.00", DrawnLine(*first));
  // One increase adds 1.0, from 40 to 41, and a reset returns to the default. The static member is
  // read directly, which shows that the item writes to it and not to a copy.
  first->Update(Input(DbgMenuInput::kIncrease), 0);
  EXPECT_FLOAT_EQ(41.0f, GameRule::MinEquipWeight);
  first->Update(Input(DbgMenuInput::kReset), 0);
  EXPECT_FLOAT_EQ(40.0f, GameRule::MinEquipWeight);
  // The entries and sub-nodes in their order; a weight entry carries its stat's name.
  DbgMenuItemNode* magic = Child(page, u"魔法総成長防御力倍率");
  ASSERT_NE(nullptr, magic);
  ASSERT_EQ(10u, magic->GetChildCount());
  // Child 6 shows column 6 of its row: this is GrowthDefenseWeights[1][6], 2.2, drawn with three
  // decimals.
  EXPECT_EQ(u"魔法 信仰 [2.200]", DrawnLine(*magic->GetChild(6)));
  DbgMenuItemNode* analog = Child(page, u"アナログルール関連");
  ASSERT_NE(nullptr, analog);
  EXPECT_EQ(10u, analog->GetChildCount());
  // The tail of the page is addressed from its end, so adding an entry after this one breaks the
  // index. The inspector node has to stay last.
  EXPECT_EQ(u"基本SA耐久値回復時間:5.00", DrawnLine(*page->GetChild(page->GetChildCount() - 3)));
  EXPECT_NE(nullptr, Child(page, u"ItemLotSim"));
  EXPECT_EQ(page->GetChild(page->GetChildCount() - 1), GameRule::GetInstance()->GetInspectorNode());
}

TEST_F(GameRuleTest, TheLoadRuleReadsTheRatioEditedOnThePage) {
  Start(true);
  DbgMenuItem* heavy = GameRule::GetInstance()->GetPage()->GetChild(4);
  ASSERT_EQ(u"重装判定係数 heavy weapon judge rate0.50", DrawnLine(*heavy));
  const SpecialEffect list;
  // A load of 45 out of 100 is a ratio of 0.45. That is under the heavy ratio of 0.5 and gives
  // class 2; after ten decreases the edited ratio is low enough for the same load to give class 3.
  EXPECT_EQ(2, list.GetLoadClass(45.0f, 100.0f, false, false));
  for (int i = 0; i < 10; ++i) heavy->Update(Input(DbgMenuInput::kDecrease), 0);
  EXPECT_EQ(3, list.GetLoadClass(45.0f, 100.0f, false, false));
  heavy->Update(Input(DbgMenuInput::kReset), 0);
  EXPECT_FLOAT_EQ(0.5f, GameRule::HeavyLoadRatio);
  EXPECT_EQ(2, list.GetLoadClass(45.0f, 100.0f, false, false));
  // The light-load ratio has no entry on the page.
  for (tl_size i = 0; i < GameRule::GetInstance()->GetPage()->GetChildCount(); ++i) {
    DbgMenuItem* item = GameRule::GetInstance()->GetPage()->GetChild(i);
    // Sub-nodes are skipped, so only the page's direct value entries are searched for the text
    // 0.25.
    if (dynamic_cast<DbgMenuNode*>(item)) continue;
    EXPECT_EQ(std::u16string::npos, DrawnLine(*item).find(u"0.25"));
  }
}

TEST_F(GameRuleTest, ASecondPageShowsTheSameEntries) {
  Start(true);
  // The text is kept as a string, not as a pointer to the item, because the item goes away with
  // the page in DestroyGameRule.
  const std::u16string first = DrawnLine(*Child(GameRule::GetInstance()->GetPage(), u"最大SP用調整値")->GetChild(3));
  DestroyGameRule();
  CreateGameRule();
  EXPECT_EQ(first, DrawnLine(*Child(GameRule::GetInstance()->GetPage(), u"最大SP用調整値")->GetChild(3)));
  EXPECT_EQ(u"調整係数 1.40", first);
}

// Decide raises the digit under the cursor and reset lowers it, wrapping from 0 to 9: digit 0 goes
// 0, 1, 0, 9. Decrease moves the cursor left and wraps from 0 to 7. Two more decides make digit 7
// a 2, so the id is 90000002: digit 0 is the most significant.
TEST_F(GameRuleTest, TheDigitEditorStepsTheDigitUnderTheCursor) {
  Start(true);
  GameRule& rule = *GameRule::GetInstance();
  DbgMenuItem* editor = rule.GetInspectorNode()->GetChild(0);
  editor->Update(Input(DbgMenuInput::kDecide), 0);
  EXPECT_EQ(1, rule.GetDigit(0));
  editor->Update(Input(DbgMenuInput::kReset), 0);
  editor->Update(Input(DbgMenuInput::kReset), 0);
  EXPECT_EQ(9, rule.GetDigit(0));
  editor->Update(Input(DbgMenuInput::kDecrease), 0);
  EXPECT_EQ(7, rule.GetDigitCursor());
  editor->Update(Input(DbgMenuInput::kDecide), 0);
  editor->Update(Input(DbgMenuInput::kDecide), 0);
  EXPECT_EQ(90000002, rule.GetInspectedWeaponId());
  // The brackets mark the digit under the cursor, here the last one.
  EXPECT_EQ(u"武器ID :【9000000[2]】?WeaponName?", DrawnLine(*editor));
  EXPECT_EQ(u"○ボタンで開始", DrawnLine(*rule.GetInspectorNode()->GetChild(1)));
}

TEST_F(GameRuleTest, StartingTheInspectorTwiceShowsTheSecondListingOnly) {
  Start(true);
  GameRule& rule = *GameRule::GetInstance();
  DbgMenuItemNode* node = rule.GetInspectorNode();
  DbgMenuItem* start = node->GetChild(1);
  // Only decide starts the listing; an increase must leave the two fixed children alone.
  start->Update(Input(DbgMenuInput::kIncrease), 0);
  EXPECT_EQ(2u, node->GetChildCount());
  start->Update(Input(DbgMenuInput::kDecide), 0);
  // With no results to list, each of the three sections still prints its heading and one "none"
  // line, which makes six lines below the title.
  const std::vector<std::u16string> empty = {u"　▽強化▽", u"　　-なし-", u"　▽転職▽", u"　　-なし-",
                                             u"　▽巻戻▽", u"　　-なし-"};
  std::vector<std::u16string> first = {u"▼武器ID:00000000(?WeaponName?)の強化結果▼"};
  first.insert(first.end(), empty.begin(), empty.end());
  EXPECT_EQ(first, Titles(node, 2));
  rule.GetInspectorNode()->GetChild(0)->Update(Input(DbgMenuInput::kDecide), 0);
  // The same start item is used again, so it must survive the rebuild of the listing. The old
  // lines are removed first: the count stays at 7, one title plus six lines, and does not grow to
  // 14.
  start->Update(Input(DbgMenuInput::kDecide), 0);
  std::vector<std::u16string> second = {u"▼武器ID:10000000(?WeaponName?)の強化結果▼"};
  second.insert(second.end(), empty.begin(), empty.end());
  EXPECT_EQ(second, Titles(node, 2));
  EXPECT_EQ(7u, rule.GetListingCount());
}

}  // namespace gameruletest
