/*
 * Tests how a CharaInitParam row becomes the state of the local player: equipment, items, souls,
 * gender and gift. Each test loads the rows it needs into the param tables, applies one through a
 * start or apply function, and reads the result back from the player or from GameDataMan. The
 * debug menu page that applies rows by hand is covered too. The manager is created and deleted
 * around every test, so no player state carries over.
 */
#include <gtest/gtest.h>

#include "ClassLibrary/Core/System/TLSystemProperties.h"
#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/GameData/CharaInitSetup.h"
#include "Source/GameData/GameDataDebug.h"
#include "Source/GameData/GameDataMan.h"
#include "Source/GameData/tests/GameDataTestSupport.h"

namespace {

using namespace NS_ZARN;

// The manager is created after the param tables are set up and deleted before they are torn down,
// so it exists only while they do.
class CharaInitTest : public gamedatatest::ParamTest {
 protected:
  void SetUp() override {
    ParamTest::SetUp();
    man_ = GameDataMan::CreateGameDataMan();
  }
  void TearDown() override {
    GameDataMan::DeleteGameDataMan();
    ParamTest::TearDown();
  }
  void LoadRows(const std::map<std::uint32_t, paramgen::RuleRow>& rows) { LoadTable(paramgen::CharaInitParamType(), rows); }
  static paramgen::RuleRow Row() { return paramgen::RuleRow(paramgen::CharaInitParamType()); }
  // Goes through man_ on every call, so it stays right after a test deletes the manager and
  // creates another. A reference kept across that change would dangle.
  PlayerGameData& Player() { return *man_->GetLocalPlayerGameData(); }
  static CharaInitParamRef Ref(tl_int32 id) {
    CharaInitParamRef ref;
    ref.Set(id);
    return ref;
  }
  GameDataMan* man_ = nullptr;
};

// "Change Character Param": one entry per row, labelled with the row's name; pushing one
// applies that row to the local player; no page without the manager's page, and one at
// most.
TEST_F(CharaInitTest, TheChangeCharacterParamPageAppliesARowToThePlayer) {
  LoadRows({{3000, Row().Set("soul", 250).Set("baseVitality", 11)}, {3001, Row().Set("soul", 40).Set("isMale", 1)}});
  man_->BuildCharaParamDebugPage();
  // SetUp created the manager without a debug menu root, so there is no page to attach to and the
  // call must do nothing.
  EXPECT_EQ(man_->m_blockPages[2], nullptr);
  GameDataMan::DeleteGameDataMan();
  DbgMenuStaticLabelNode root(u"root");
  man_ = GameDataMan::CreateGameDataMan(nullptr, &root);
  ASSERT_NE(man_->GetDebugNode(), nullptr);
  const tl_size pages = man_->GetDebugNode()->GetChildCount();
  man_->BuildCharaParamDebugPage();
  DbgMenuItemNode* page = man_->m_blockPages[2];
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(man_->GetDebugNode()->GetChildCount(), pages + 1);
  ASSERT_EQ(page->GetChildCount(), 2u);
  // A second build must not add the page again, so the child count stays at pages + 1.
  man_->BuildCharaParamDebugPage();
  EXPECT_EQ(man_->GetDebugNode()->GetChildCount(), pages + 1);
  DbgMenuInput input;
  input.flags = DbgMenuInput::kDecide;
  // Entries follow the row order, so child 1 is row 3001 with 40 souls and child 0 is row 3000
  // with 250.
  page->GetChild(1)->Update(input, 0);
  EXPECT_EQ(Player().param.Soul, 40);
  page->GetChild(0)->Update(input, 0);
  EXPECT_EQ(Player().param.Soul, 250);
  EXPECT_EQ(Player().param.vitality, 11);
  // Without a push nothing is applied.
  input.flags = DbgMenuInput::kIncrease;
  // Child 1 would set the souls to 40; the 250 that remain show that only kDecide applies a row.
  page->GetChild(1)->Update(input, 0);
  EXPECT_EQ(Player().param.Soul, 250);
  tl_wchar label[96];
  FormatCharaParamLabel("CharaInitParam3000", label, 96);
  EXPECT_EQ(std::u16string(label), u"\u30D1\u30E9\u30E1\u30FC\u30BF\u5909\u66F4:\u3010CharaInitParam3000\u3011[push enter]");
  FormatCharaParamLabel(nullptr, label, 96);
  EXPECT_EQ(std::u16string(label), u"\u30D1\u30E9\u30E1\u30FC\u30BF\u5909\u66F4:\u3010\u3011[push enter]");
  // The buffer size includes the closing zero, so 8 units leave room for 7 characters of the
  // label.
  FormatCharaParamLabel("CharaInitParam3000", label, 8);
  EXPECT_EQ(std::u16string(label).size(), 7u);
  // Deleting the manager must take its pages out of root, which is still alive here. Another
  // manager is then created for TearDown to delete.
  GameDataMan::DeleteGameDataMan();
  EXPECT_EQ(root.GetChildCount(), 0u);
  man_ = GameDataMan::CreateGameDataMan();
}

TEST_F(CharaInitTest, BareHandsAndNakedPartsWhereTheRowHasNone) {
  LoadRows({{3000, Row().Set("soul", 250).Set("baseVitality", 11).Set("baseHumanity", 3)}});
  ApplyCharaInitParam(&Player(), Ref(3000), false);
  EquipGameData& equip = Player().equipGameData;
  for (tl_int32 slot = 0; slot < 4; ++slot) {
    EXPECT_EQ(equip.GetSlotItemId(slot), 900000) << slot;
    EXPECT_GE(equip.GetSlotInventoryIndex(slot), 0) << slot;
  }
  // Slots 8 to 11 each have their own naked part: 900000, 901000, 902000 and 903000.
  for (tl_int32 k = 0; k < 4; ++k) EXPECT_EQ(equip.GetSlotItemId(8 + k), 900000 + 1000 * k) << k;
  EXPECT_EQ(Player().param.Soul, 250);
  EXPECT_EQ(Player().param.vitality, 11);
  EXPECT_EQ(Player().param.humanity, 3);
  EXPECT_EQ(Player().param.PoisonResist, -1);
  // The 250 starting souls are not counted as souls gained.
  EXPECT_EQ(Player().param.TotalGetSoul, 0);
}

TEST_F(CharaInitTest, WeaponFieldsGoToTheirSlotsAndAmmunitionNeedsIdAndCount) {
  // Only ammo0 has both an id and a count. ammo1 has a count with id 0, ammo2 an id with count 0,
  // and the fourth is not set, so slot 4 is filled and slots 5 to 7 must end up empty.
  LoadRows({{3001, Row()
                       .Set("weaponSlot0", 100000)
                       .Set("weaponSlot1", 200000)
                       .Set("ammo0", 2000000)
                       .Set("ammoCount0", 30)
                       .Set("ammo1", 0)
                       .Set("ammoCount1", 20)
                       .Set("ammo2", 2001000)
                       .Set("ammoCount2", 0)},
            {3002, Row()}});
  EquipGameData& equip = Player().equipGameData;
  // Slots 5 and 6 hold something before: the row empties them.
  equip.SetSlot(5, 2100000, 3, true);
  equip.SetSlot(6, 2101000, 4, true);
  ApplyCharaInitParam(&Player(), Ref(3001), false);
  EXPECT_EQ(equip.GetSlotItemId(0), 100000);
  EXPECT_EQ(equip.GetSlotItemId(1), 200000);
  EXPECT_EQ(equip.GetSlotItemId(2), 900000);
  EXPECT_EQ(equip.GetSlotItemId(4), 2000000);
  EXPECT_EQ(equip.GetEntryQuantity(equip.GetSlotInventoryIndex(4)), 30);
  // Both the item id and the inventory index must be cleared; an index left behind would still
  // point at the old entry.
  for (tl_int32 slot : {5, 6, 7}) {
    EXPECT_EQ(equip.GetSlotItemId(slot), -1) << slot;
    EXPECT_EQ(equip.GetSlotInventoryIndex(slot), -1) << slot;
  }
  // A missing row changes nothing.
  const tl_int32 soul = Player().param.Soul;
  ApplyCharaInitParam(&Player(), Ref(7777), false);
  EXPECT_EQ(equip.GetSlotItemId(0), 100000);
  EXPECT_EQ(Player().param.Soul, soul);
}

// Part ids are 1000 + 100 * type for male and 3000 + 100 * type for female hair. Part 1700 is
// therefore type 7 and becomes 3000 + 700 = 3700.
TEST_F(CharaInitTest, GenderSwitchMapsTheHairPart) {
  LoadRows({{3003, Row().Set("isMale", 0)}, {3004, Row().Set("isMale", 1)}});
  PlayerGameData& p = Player();
  p.param.Gender = 1;
  p.equipGameData.SetSlot(ChrAsm::kSlotHair, 1700, 5, true);
  ApplyCharaInitGender(Ref(3003), p);
  EXPECT_EQ(p.param.Gender, 0);
  EXPECT_EQ(p.equipGameData.GetSlotItemId(ChrAsm::kSlotHair), 3700);
  // The new part was never taken from the inventory, so the old index 5 must not stay with it.
  EXPECT_EQ(p.equipGameData.GetSlotInventoryIndex(ChrAsm::kSlotHair), -1);
  EXPECT_EQ(p.param.HairType, 7);
  // A part outside the old gender's table stays, and so does the hair type.
  p.equipGameData.SetSlot(ChrAsm::kSlotHair, 1750, -1, true);
  ApplyCharaInitGender(Ref(3004), p);
  EXPECT_EQ(p.param.Gender, 1);
  EXPECT_EQ(p.equipGameData.GetSlotItemId(ChrAsm::kSlotHair), 1750);
  EXPECT_EQ(p.param.HairType, 7);
  EXPECT_EQ(HairPartId(true, 19), 2900);
  EXPECT_EQ(HairTypeOfPart(false, 4900), 19);
  // 5000 would be type 20, one past the last type, 19.
  EXPECT_EQ(HairTypeOfPart(false, 5000), -1);
}

TEST_F(CharaInitTest, GiftsOnlyBelowIndex100) {
  // Gift n is row 2400 + n. Row 2500 exists and has a ring, so an empty slot 13 for gift 100 comes
  // from the limit on the index and not from a missing row.
  LoadRows({{3005, Row()}, {2400 + 99, Row().Set("ring0", 100)}, {2400 + 100, Row().Set("ring0", 101)}});
  ApplyCharaInitParamPreview(&Player(), Ref(3005), 100);
  EXPECT_EQ(Player().equipGameData.GetSlotItemId(13), -1);
  ApplyCharaInitParamPreview(&Player(), Ref(3005), 99);
  EXPECT_EQ(Player().equipGameData.GetSlotItemId(13), 100);
  // The new game's gift follows the player's gift byte the same way.
  Player().param.Gift = 100;
  StartNewCharacter(&Player(), 0, 3005);
  // The slot held ring 100 from the preview, so this also shows that a new start empties it.
  EXPECT_EQ(Player().equipGameData.GetSlotItemId(13), -1);
  EXPECT_EQ(Player().param.ChrType, 8);
}

TEST_F(CharaInitTest, StartingTwiceKeepsTheClearStateAndSetsFullRecover) {
  LoadRows({{3006, Row().Set("tendencyX", 12).Set("tendencyY", -7)}});
  man_->m_clearCount = 3;
  man_->m_clearState = 2;
  man_->m_playTime = 99;
  // The second pass starts from what the first one left, so both must end with the same cleared
  // counters and with m_fullRecover set.
  for (int i = 0; i < 2; ++i) {
    StartNewCharacter(&Player(), 2, 3006);
    EXPECT_EQ(man_->m_clearCount, 0);
    EXPECT_EQ(man_->m_clearState, 0);
    EXPECT_EQ(man_->m_fullRecover, 1);
    EXPECT_EQ(man_->m_playTime, 0u);
  }
  EXPECT_EQ(man_->GetQwcData()->character.x, 12.0f);
  EXPECT_EQ(man_->GetQwcData()->character.y, -7.0f);
  // Kind 1 leaves the game data alone.
  man_->m_clearCount = 4;
  StartNewCharacter(&Player(), 1, 3006);
  EXPECT_EQ(man_->m_clearCount, 4);
}

TEST_F(CharaInitTest, DebugStartTakesRow9000OrTheProperty) {
  LoadRows({{9000, Row().Set("soul", 9000)}, {9001, Row().Set("soul", 9001)}});
  EXPECT_EQ(StartDebugCharacter(nullptr), 9000);
  EXPECT_EQ(Player().param.Soul, 9000);
  EXPECT_EQ(man_->m_fullRecover, 1);
  TLSystemProperties properties(TLGetDefaultHeap());
  properties.Set(u"Game.InitEquipParamId", u"9001");
  // The property's text is read as a row id and takes the place of 9000; the id that was used is
  // returned.
  EXPECT_EQ(StartDebugCharacter(&properties), 9001);
  EXPECT_EQ(Player().param.Soul, 9001);
}

TEST_F(CharaInitTest, ItemsNeedAGoodsRowAndACount) {
  // Each item lacks something different: 370 has a row and a count, 371 has a row but count 0, and
  // 372 has a count but no row. Only 370 may be added.
  LoadTable(paramgen::EquipParamGoodsType(),
            {{370, paramgen::RuleRow(paramgen::EquipParamGoodsType()).Set("maxCount", 99)},
             {371, paramgen::RuleRow(paramgen::EquipParamGoodsType()).Set("maxCount", 99)}});
  LoadRows({{3007, Row()
                       .Set("item0", 370)
                       .Set("itemCount0", 5)
                       .Set("item1", 371)
                       .Set("itemCount1", 0)
                       .Set("item2", 372)
                       .Set("itemCount2", 1)}});
  ApplyCharaInitParam(&Player(), Ref(3007), false);
  EquipGameData& equip = Player().equipGameData;
  EXPECT_EQ(equip.GetItemCount(kItemGoods, 370), 5);
  EXPECT_EQ(equip.GetItemCount(kItemGoods, 371), 0);
  EXPECT_EQ(equip.GetItemCount(kItemGoods, 372), 0);
}

}  // namespace
