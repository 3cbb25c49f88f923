/*
 * Checks which goods and spells an effect list lets its owner use, what the list hands out for
 * icons and displays, the products of its rate fields, and its debug page. Each test loads
 * parameter rows first and then adds effects to a FakeOwner's list by row id. Rates, lifetimes and
 * drawn lines are read after an Update, while the use checks also count an entry that is listed
 * but not yet stepped.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/DbgMenu/tests/DbgMenuTestSupport.h"
#include "Source/GameRule/MenuRefSpecialEffect.h"
#include "Source/GameRule/SpecialEffect.h"
#include "Source/GameRule/StatusRules.h"
#include "Source/GameRule/tests/RuleTestSupport.h"

using namespace NS_ZARN;
using namespace ruletest;
using paramgen::RuleRow;

namespace specialeffectusetest {

constexpr float kDt = 1.0f / 30.0f;

class SpecialEffectUseTest : public RuleTest {
 protected:
  tl_int32 Add(SpecialEffect& list, tl_int32 id, bool suspend = false, bool hide = false) {
    return list.AddEffect(id, 1.0f, 1.0f, -1, suspend, 1.0f, hide);
  }
  FakeOwner owner;
};

TEST_F(SpecialEffectUseTest, UseKindsAgainstTheCategoriesInTheList) {
  // Each category doubles as the id of its own row, so adding c.category below lists an effect of
  // just that category.
  const tl_int32 categories[] = {1, 1000, 1001, 10000, 10001, 10002, 10003, 10004, 10005, 10006};
  std::map<std::uint32_t, SpEffectRow> rows;
  for (tl_int32 c : categories) rows[static_cast<std::uint32_t>(c)] = SpEffectRow().Duration(-1.0f).Category(c);
  rows[185] = SpEffectRow().Duration(-1.0f).Kind(185);
  LoadRows(rows);
  // Which use kinds each category refuses.
  const struct {
    tl_int32 category;
    std::vector<tl_int32> refused;
  } cases[] = {
      {1, {3, 10, 11}},      {1000, {5}},      {1001, {6}},           {10000, {1}},  {10001, {2, 10, 11, 12}},
      {10002, {4, 11, 12}},  {10003, {7}},     {10004, {8}},          {10005, {9}},  {10006, {13}},
  };
  for (const auto& c : cases) {
    FakeOwner o;
    // Waiting and suspended: never stepped, yet listed.
    ASSERT_GE(Add(o.list, c.category, true), 0);
    // Kinds 0 and 14 are refused by no category and frame the range, while 11 is refused by 1,
    // 10001 and 10002 alike.
    for (tl_int32 useKind = 0; useKind <= 14; ++useKind) {
      bool refused = false;
      for (tl_int32 k : c.refused) refused = refused || k == useKind;
      EXPECT_EQ(!refused, o.list.IsUseAllowed(useKind, 185)) << c.category << " use kind " << useKind;
    }
  }
  EXPECT_TRUE(owner.list.IsUseAllowed(0, 185));
  // Use kind 0 goes by the second argument instead: a listed entry of kind 185 refuses 185 and
  // lets 184 pass. Use kind 14 ignores that same entry.
  ASSERT_GE(Add(owner.list, 185), 0);
  EXPECT_FALSE(owner.list.IsUseAllowed(0, 185));
  EXPECT_TRUE(owner.list.IsUseAllowed(0, 184));
  EXPECT_TRUE(owner.list.IsUseAllowed(14, 185));
}

// Goods and spells that lead to effects 500 and 600, with effect 1 as the blocker, since its
// category refuses use kind 11. Effect 999 is left without a row.
class PermissionTest : public SpecialEffectUseTest {
 protected:
  void SetUp() override {
    SpecialEffectUseTest::SetUp();
    LoadRows({{500, SpEffectRow().Duration(-1.0f)},
              {600, SpEffectRow().Duration(-1.0f)},
              {1, SpEffectRow().Duration(-1.0f).Category(1)}});
    const auto& g = paramgen::EquipParamGoodsType();
    // refType says what refId means: 2 names an effect, 1 a bullet that names the effect in turn.
    // Goods 13 goes through bullet 7 to effect 500, while bullet 8 is not loaded. Goods 11 sets no
    // use kind, so its refusal comes from the missing row 999.
    LoadTable(g, {{10, RuleRow(g).Set("refType", 3).Set("useKind", 11)},
                  {11, RuleRow(g).Set("refType", 2).Set("refId", 999)},
                  {12, RuleRow(g).Set("refType", 2).Set("refId", 500).Set("useKind", 11)},
                  {13, RuleRow(g).Set("refType", 1).Set("refId", 7).Set("useKind", 11)},
                  {14, RuleRow(g).Set("refType", 1).Set("refId", 8).Set("useKind", 11)},
                  {15, RuleRow(g).Set("refType", 2).Set("refId", -1).Set("useKind", 11)}});
    LoadTable(paramgen::BulletType(), {{7, RuleRow(paramgen::BulletType()).Set("effectId", 500)}});
    const auto& m = paramgen::MagicType();
    LoadTable(m, {{20, RuleRow(m).Set("refType", 2).Set("refId", 500).Set("useKind", 11).Set("exceptionEffectId", 600)},
                  {21, RuleRow(m).Set("refType", 2).Set("refId", 500).Set("useKind", 11)},
                  {22, RuleRow(m).Set("refType", 2).Set("refId", 999)},
                  {23, RuleRow(m).Set("refType", 0).Set("useKind", 11)}});
  }
};

TEST_F(PermissionTest, GoodsByReferenceType) {
  SpecialEffect& list = owner.list;
  ASSERT_GE(Add(list, 1), 0);  // category 1 refuses use kind 11
  EXPECT_TRUE(list.IsGoodsUsable(10));   // type 3: nothing to test
  EXPECT_FALSE(list.IsGoodsUsable(11));  // names an effect without a row
  EXPECT_FALSE(list.IsGoodsUsable(12));
  EXPECT_FALSE(list.IsGoodsUsable(13));  // through the bullet's effect
  EXPECT_TRUE(list.IsGoodsUsable(14));   // a bullet without a row
  EXPECT_TRUE(list.IsGoodsUsable(15));   // a negative effect id
  EXPECT_FALSE(list.IsGoodsUsable(16));  // no goods row
  // An empty list parts the two causes: 12 and 13 become usable once nothing refuses kind 11,
  // while 11 stays refused for its missing effect row.
  FakeOwner clear;
  EXPECT_TRUE(clear.list.IsGoodsUsable(12));
  EXPECT_TRUE(clear.list.IsGoodsUsable(13));
  EXPECT_FALSE(clear.list.IsGoodsUsable(11));
  // The reference list answers the same.
  MenuRefSpecialEffect ref;
  ref.Assign(list);
  EXPECT_FALSE(ref.IsGoodsUsable(12));
  EXPECT_TRUE(ref.IsGoodsUsable(10));
}

TEST_F(PermissionTest, SpellsAndTheirExceptionEffect) {
  SpecialEffect& list = owner.list;
  ASSERT_GE(Add(list, 1), 0);
  EXPECT_FALSE(list.IsMagicUsable(20));
  EXPECT_FALSE(list.IsMagicUsable(21));
  EXPECT_FALSE(list.IsMagicUsable(22));
  EXPECT_TRUE(list.IsMagicUsable(23));
  EXPECT_FALSE(list.IsMagicUsable(24));  // no magic row
  // Effect 600 lifts the refusal for spell 20 just by being listed, since no Update runs in this
  // test. The category 1 entry stays, so spell 21 remains refused.
  ASSERT_GE(Add(list, 600), 0);
  EXPECT_TRUE(list.IsMagicUsable(20));
  EXPECT_FALSE(list.IsMagicUsable(21));  // no exception effect
}

class RecordingIcons : public RuleStatusIconTable {
 public:
  void Add(const StatusIconRecord& record) override { ids.push_back(record.iconId); }
  std::vector<tl_int32> ids;
};

TEST_F(SpecialEffectUseTest, IconAndDisplayLists) {
  LoadRows({{700, SpEffectRow().Duration(0.0f).U8(321, 3).S32(0, 70)},
            {701, SpEffectRow().Duration(-1.0f).U8(321, 4).S32(0, 71)},
            {702, SpEffectRow().Duration(10.0f).U8(321, 5).S32(0, 72)},
            {703, SpEffectRow().Duration(-1.0f).S32(0, 73)},
            {1502, SpEffectRow().Duration(-1.0f).S32(0, 74)}});
  SpecialEffect& list = owner.list;
  ASSERT_GE(Add(list, 700), 0);
  ASSERT_GE(Add(list, 701), 0);
  ASSERT_GE(Add(list, 702), 0);
  ASSERT_GE(Add(list, 703, false, true), 0);
  // One whole second takes 702 from 10 to 9, hence the fraction 0.9 below, and uses up the single
  // step of 700. 1502 must come after this call to stay unstepped.
  list.Update(1.0f, false);
  ASSERT_GE(Add(list, 1502), 0);  // still waiting

  SpecialEffectDisplayList icons;
  ASSERT_EQ(3, list.CollectIconList(icons));
  EXPECT_EQ(700, icons.records[0].effectId);
  EXPECT_FLOAT_EQ(1.0f, icons.records[0].fraction);
  EXPECT_EQ(3, icons.records[0].slot);
  EXPECT_FLOAT_EQ(1.0f, icons.records[1].fraction);
  EXPECT_EQ(702, icons.records[2].effectId);
  EXPECT_FLOAT_EQ(0.9f, icons.records[2].fraction);

  SpecialEffectDisplayList shown;
  // This list takes the waiting 1502 too and gives 255 as the slot of each entry, even for 700,
  // whose slot in the icon list is 3.
  ASSERT_EQ(4, list.CollectDisplayList(shown));  // the hidden 703 is left out
  const tl_int32 ids[4] = {700, 701, 702, 1502};
  for (tl_int32 i = 0; i < 4; ++i) {
    EXPECT_EQ(ids[i], shown.records[i].effectId);
    EXPECT_EQ(255, shown.records[i].slot);
  }
  EXPECT_FLOAT_EQ(1.0f, shown.records[0].fraction);
  EXPECT_FLOAT_EQ(1.0f, shown.records[1].fraction);
  EXPECT_FLOAT_EQ(0.9f, shown.records[2].fraction);

  RecordingIcons table;
  list.RegisterIcons(&table);
  // 700 lasted its one step; the waiting 1502 is sent all the same.
  std::vector<tl_int32> expected;
  for (const SpecialEffectEntry* e = list.GetHead(); e; e = e->next) {
    if (e->IsActive() || e->effectId == 1502) expected.push_back(e->row.S32(0, -1));
  }
  EXPECT_EQ(expected, table.ids);
  // Two empty vectors would compare equal, so the ids of the waiting 1502 and the timed 702 are
  // looked up as well.
  EXPECT_NE(expected.end(), std::find(expected.begin(), expected.end(), 74));
  EXPECT_NE(expected.end(), std::find(expected.begin(), expected.end(), 72));
  list.RegisterIcons(nullptr);
}

TEST_F(SpecialEffectUseTest, RateProductsReadTheirOwnFields) {
  // Zero and negative rates are left out of a product. Multiplied in, the 0 at 228 would turn 3
  // into 0 and the -4 at 16 would turn 2 into -8.
  LoadRows({{80, SpEffectRow().Duration(-1.0f).F32(16, 2.0f).F32(20, 0.5f).F32(228, 3.0f).F32(232, 0.25f)},
            {81, SpEffectRow().Duration(-1.0f).F32(16, -4.0f).F32(228, 0.0f)}});
  ASSERT_GE(Add(owner.list, 80), 0);
  ASSERT_GE(Add(owner.list, 81), 0);
  owner.list.Update(kDt, false);
  EXPECT_FLOAT_EQ(3.0f, owner.list.GetRateProductA());
  EXPECT_FLOAT_EQ(0.25f, owner.list.GetRateProductB());
  EXPECT_FLOAT_EQ(2.0f, MenuRefSpecialEffect::ProductOfRateA(&owner.list));
  EXPECT_FLOAT_EQ(0.5f, MenuRefSpecialEffect::ProductOfRateB(&owner.list));
  EXPECT_FLOAT_EQ(1.0f, MenuRefSpecialEffect::ProductOfRateA(nullptr));
  EXPECT_FLOAT_EQ(20.0f, ScaleByRateProduct(&owner.list, 10, RateProduct::kRateA));
  EXPECT_FLOAT_EQ(5.0f, ScaleByRateProduct(&owner.list, 10, RateProduct::kRateB));
}

class DebugPageTest : public SpecialEffectUseTest {
 protected:
  void SetUp() override {
    SpecialEffectUseTest::SetUp();
    LoadRows({{900, SpEffectRow().Duration(5.0f).Interval(0.5f)}, {901, SpEffectRow().Duration(-1.0f)}});
  }
  static DbgMenuItemNode* Page(DbgMenuStaticLabelNode& root) {
    return dynamic_cast<DbgMenuItemNode*>(root.GetChild(0));
  }
};

TEST_F(DebugPageTest, SlotLinesPerOwnerKind) {
  for (const bool player : {true, false}) {
    DbgMenuStaticLabelNode root(u"chr");  // outlives the list, which takes its page out
    FakeOwner o;
    o.player = player;
    o.list.BuildDebugPage(&root);
    o.list.BuildDebugPage(&root);  // once
    ASSERT_EQ(1u, root.GetChildCount());
    DbgMenuItemNode* page = Page(root);
    ASSERT_NE(nullptr, page);
    EXPECT_EQ(u"SpecialEffecct", dbgmenutest::Title(*page));
    // One child comes first, then four commands, then the slots: 37 children for a player and 18
    // otherwise. The next test counts on slot 0 being child 5.
    EXPECT_EQ(1u + 4u + (player ? 32u : 13u), page->GetChildCount());
  }
}

TEST_F(DebugPageTest, SlotLinesShowTheEntries) {
  DbgMenuStaticLabelNode root(u"chr");
  // Hides the fixture's owner, which would outlive the local root. Being declared after the root,
  // this one is destroyed before it.
  FakeOwner owner;
  owner.list.BuildDebugPage(&root);
  DbgMenuItemNode* page = Page(root);
  ASSERT_GE(Add(owner.list, 900), 0);
  ASSERT_GE(Add(owner.list, 901), 0);
  owner.list.Update(kDt, false);
  // The entry stays in its slot but must now draw as none, unlike slot 2, which has no entry and
  // draws an empty line.
  owner.list.EntryAt(1)->flags |= SpecialEffectEntry::kInvalid;
  const std::u16string first = dbgmenutest::DrawnLine(*page->GetChild(5));
  EXPECT_EQ(0u, first.find(u"■▲[特殊効果0] ID=900, 寿命 ")) << [&first] { std::string s; for (char16_t c : first) s += std::to_string(static_cast<int>(c)) + " "; return s; }();
  EXPECT_EQ(u"□▲[特殊効果1] なし", dbgmenutest::DrawnLine(*page->GetChild(6)));
  EXPECT_EQ(u"", dbgmenutest::DrawnLine(*page->GetChild(7)));
  owner.list.EntryAt(0)->flags |= SpecialEffectEntry::kSuspended;
  EXPECT_EQ(0u, dbgmenutest::DrawnLine(*page->GetChild(5)).find(u"■△[特殊効果0] ID=900"));
}

TEST_F(DebugPageTest, CommandsNeedAnId) {
  FakeOwner focus(200);
  FakeWorld world;
  world.focus = &focus;
  SetRuleWorldLink(&world);
  DbgMenuStaticLabelNode root(u"chr");
  FakeOwner owner;
  owner.list.BuildDebugPage(&root);
  DbgMenuItemNode* page = Page(root);
  // Command n is child n + 1, after the one leading child, and runs when it gets a decide input.
  const auto run = [page](tl_int32 command) {
    page->GetChild(1 + static_cast<tl_size>(command))->Update(dbgmenutest::Input(DbgMenuInput::kDecide), 0);
  };
  ASSERT_GE(Add(owner.list, 901), 0);
  ASSERT_EQ(-1, owner.list.GetDebugParamId());
  // An id of -1 means none is set, so these three must do nothing. Command 3 is left out because
  // it works without an id, as the end of the test shows.
  for (tl_int32 command : {0, 1, 2}) run(command);
  EXPECT_TRUE(owner.applied.empty());
  EXPECT_TRUE(owner.list.HasEntryWithId(901));

  owner.list.SetDebugParamId(900);
  // Both commands apply 900 to the page's owner. They differ in the source: the owner itself for
  // 0, the world's focus for 1.
  run(0);
  run(1);
  ASSERT_EQ(2u, owner.applied.size());
  EXPECT_EQ(900, owner.applied[0].id);
  EXPECT_EQ(&owner, owner.applied[0].source);
  EXPECT_EQ(&focus, owner.applied[1].source);
  owner.list.SetDebugParamId(901);
  run(2);
  EXPECT_FALSE(owner.list.HasEntryWithId(901));
  EXPECT_TRUE(owner.list.HasEntryWithId(900));
  owner.list.SetDebugParamId(-1);
  run(3);
  EXPECT_EQ(0, owner.list.GetCount());
}

}  // namespace specialeffectusetest
