// The data rows of the list page: the switcher shows the kind row that fits its entry
// (arrows in the arrow row, spells in the magic row) and empties the others, finds the
// second set of rows with list code 1, covers everything while blacked out; the list's
// icon object keeps its picture for an icon the atlas has not.
#include <gtest/gtest.h>

#include <string>

#include "Source/GameData/EquipGameData.h"
#include "Source/GameData/PlayerGameData.h"
#include "Source/MenuInGame/Equip/EquipMenuData.h"
#include "Source/MenuInGame/Equip/ZarnMenuDlgEquipDataList.h"
#include "Source/MenuInGame/Equip/ZarnMenuDlgEquipObjects.h"
#include "Source/Menu/TestSupport/MenuScriptDriver.h"
#include "Source/Res/Param/Solo/tests/SoloTestSupport.h"
#include "tools/menulayout/MenuLayoutWriter.h"

namespace NS_ZARN {
namespace datalisttest {

using paramgen::RowBuilder;

// These numbers are both row ids in the tables SetUp loads and item ids of the inventory entries,
// so an entry finds its row by the same value.
constexpr tl_int32 kSword = 1000;
constexpr tl_int32 kArrow = 2000;
constexpr tl_int32 kSpellGoods = 300;

class DataListTest : public solotest::SoloTest {
 protected:
  void SetUp() override {
    SoloTest::SetUp();
    RowBuilder sword, arrow;
    // Both rows sit in the weapon table, and byte 226 holds the kind: 3 for the sword, 13 for the
    // arrow. The 2.5 at offset 12 and the 90 at 196 come back in the first test as the weight and
    // attack texts.
    sword.Size(264).At(12).F32(2.5f).At(196).U16(90).At(214).S16(-1).At(226).U8(3);
    arrow.Size(264).At(12).F32(0.0f).At(214).S16(-1).At(226).U8(13);
    ASSERT_NE(nullptr, Load(u"EquipParamWeapon", solotest::Table({{kSword, sword}, {kArrow, arrow}}, 3,
                                                                 "EQUIP_PARAM_WEAPON_ST")));
    RowBuilder spell;
    // The spell is added under the goods category but expected in the magic row, not the item row,
    // so the category alone does not settle the kind.
    spell.Size(72).At(40).S32(4000).At(58).U8(5);
    ASSERT_NE(nullptr, Load(u"EquipParamGoods", solotest::Table({{kSpellGoods, spell}}, 3, "EQUIP_PARAM_GOODS_ST")));
    const std::string text =
        "shape n Null i16:0 i16:0 i16:1280 i16:720\n"
        "shape txt Text i16:0 i16:0 i16:400 i16:20 u8:1 u8:0 u16:0 i32:0 col:FFFFFFFF u16:0 u8:0 u8:2 i32:0 u32:64\n"
        "control st Static\n"
        "dialog set n st 0 0 1280 720 65535 65535 65535 65535 65535\nobject blackout n st\nobject grayout n st\n"
        "dialog kind n st 0 0 1280 720 65535 65535 65535 65535 65535\n"
        "object text_param_name txt st\nobject text_param_attack_p txt st\nobject text_param_weight txt st\n";
    const gwtools::MenuLayoutResult layout = gwtools::WriteMenuLayout(text);
    ASSERT_TRUE(layout.ok) << layout.error;
    ASSERT_TRUE(d.AddLayout(u"t", layout.bytes));
    // What is registered is the address of a fixture member, so TearDown must clear it before the
    // fixture is destroyed. Googletest also runs TearDown when an ASSERT above has ended SetUp
    // early.
    RegisterLocalPlayerGameData(&player);
  }
  void TearDown() override {
    RegisterLocalPlayerGameData(nullptr);
    SoloTest::TearDown();
  }
  // The switcher of row 0 and its five kind rows (the second set with suffix "_2").
  ZarnMenuDlgEquipDataList* OpenRows(const std::u16string& suffix, tl_int32 listCode) {
    // The two arrays are read in parallel: entry k of one is the class of the dialog named by
    // entry k of the other.
    static const char16_t* const kClasses[5] = {u"ZarnMenuDlgEquipWepList", u"ZarnMenuDlgEquipProList",
                                                u"ZarnMenuDlgEquipItemList", u"ZarnMenuDlgEquipArrowList",
                                                u"ZarnMenuDlgEquipMagicList"};
    static const char16_t* const kNames[5] = {u"Ins_list_arms0", u"Ins_list_armor0", u"Ins_list_item0",
                                              u"Ins_list_arrow0", u"Ins_list_magic0"};
    for (int k = 0; k < 5; ++k) d.Open(std::u16string(kNames[k]) + suffix, u"kind", kClasses[k]);
    d.Open(u"Ins_list_set0", u"set", u"ZarnMenuDlgEquipDataList");
    // The list code must match the suffix the rows were opened with: 0 goes with no suffix, 1 with
    // "_2". With a mismatch the switcher would name rows that are not open.
    d.SendProperty(u"Ins_list_set0", 1009, listCode);
    d.SendProperty(u"Ins_list_set0", 5002, 0);
    return d.Find<ZarnMenuDlgEquipDataList>(u"Ins_list_set0");
  }
  ZarnMenuDlgEquipKindRow* Row(const std::u16string& name) { return d.Find<ZarnMenuDlgEquipKindRow>(name); }

  menudriver::MenuScriptDriver d;
  PlayerGameData player{true};
};

TEST_F(DataListTest, TheFittingKindRowShowsTheEntryAndTheOthersAreEmptied) {
  ZarnMenuDlgEquipDataList* set = OpenRows(u"", 0);
  ASSERT_NE(set, nullptr);
  const tl_int32 sword = player.equipGameData.AddItem(kEquipCategoryWeapon, kSword, 1, false, true);
  const tl_int32 arrow = player.equipGameData.AddItem(kEquipCategoryWeapon, kArrow, 20, false, true);
  const tl_int32 spell = player.equipGameData.AddItem(kEquipCategoryGoods, kSpellGoods, 1, false, true);
  struct Case {
    tl_int32 index, kind;
    const char16_t* row;
  };
  for (const Case& c : {Case{sword, ZarnMenuDlgEquipDataList::kWeapon, u"Ins_list_arms0"},
                        Case{arrow, ZarnMenuDlgEquipDataList::kArrow, u"Ins_list_arrow0"},
                        Case{spell, ZarnMenuDlgEquipDataList::kMagic, u"Ins_list_magic0"}}) {
    d.SendProperty(u"Ins_list_set0", 5003, c.index);
    d.SendProperty(u"Ins_list_set0", 1007, 0);
    EXPECT_EQ(set->m_shownKind, c.kind) << c.index;
    for (const char16_t* name : {u"Ins_list_arms0", u"Ins_list_armor0", u"Ins_list_item0", u"Ins_list_arrow0",
                                 u"Ins_list_magic0"}) {
      ZarnMenuDlgEquipKindRow* row = Row(name);
      ASSERT_NE(row, nullptr);
      const bool shown = std::u16string(name) == c.row;
      EXPECT_EQ(row->IsVisible(), shown) << c.index;
      // The cases share one switcher, so the arrow case also checks that the arms row has lost the
      // sword: its index must be back at -1 and the row hidden.
      EXPECT_EQ(row->m_inventoryIndex, shown ? c.index : -1) << c.index;
      EXPECT_GT(row->m_redraws, 0);
    }
  }
  // The sword was drawn in the first case and the arms row has been sent -1 twice since, yet its
  // texts still read 2.5 and 90: emptying a row hides it but leaves the old texts in place.
  EXPECT_EQ(d.Text(u"Ins_list_arms0", u"text_param_weight"), u"2.5");
  EXPECT_EQ(d.Text(u"Ins_list_arms0", u"text_param_attack_p"), u"90");
  // No entry: nothing shown, every row sent -1.
  d.SendProperty(u"Ins_list_set0", 5003, -1);
  d.SendProperty(u"Ins_list_set0", 1007, 0);
  EXPECT_EQ(set->m_shownKind, -1);
  EXPECT_EQ(Row(u"Ins_list_arms0")->m_inventoryIndex, -1);
  EXPECT_FALSE(Row(u"Ins_list_arms0")->IsVisible());
  // Blacked out: no row, the cover shown; the redraw comes with the change.
  d.SendProperty(u"Ins_list_set0", 5003, sword);
  // The sword is a valid entry again at this point, so it is the cover that has to keep the rows
  // hidden. No 1007 is sent here, unlike after a change of entry.
  d.SendProperty(u"Ins_list_set0", 5013, 1);
  EXPECT_EQ(set->m_shownKind, -1);
  EXPECT_FALSE(Row(u"Ins_list_arms0")->IsVisible());
}

TEST_F(DataListTest, ListCodeOneTakesTheSecondRowsAndAnUnknownIconKeepsThePicture) {
  ZarnMenuDlgEquipDataList* set = OpenRows(u"_2", 1);
  ASSERT_NE(set, nullptr);
  EXPECT_EQ(std::u16string(set->m_kindNames[0]), u"Ins_list_arms0_2");
  // Here the entry is given by category and item id instead of an inventory index, so the row
  // receives the id while its m_inventoryIndex stays -1.
  d.SendProperty(u"Ins_list_set0", 5001, kEquipCategoryWeapon);
  d.SendProperty(u"Ins_list_set0", 5000, kSword);
  d.SendProperty(u"Ins_list_set0", 1007, 0);
  EXPECT_EQ(set->m_shownKind, ZarnMenuDlgEquipDataList::kWeapon);
  EXPECT_EQ(Row(u"Ins_list_arms0_2")->m_itemId, kSword);
  EXPECT_EQ(Row(u"Ins_list_arms0_2")->m_inventoryIndex, -1);

  ZarnMenuDlgObjEquipListItem icon;
  // The 17 is planted so that an icon that is not found shows as an unchanged value; a code of -1,
  // in contrast, hides the object.
  icon.m_shownIcon = 17;
  icon.SetProperty(5006, VaRerez::VaRerezValue(1));
  icon.SetProperty(5000, VaRerez::VaRerezValue(4321));
  EXPECT_EQ(icon.m_shownIcon, 17) << "no atlas holds icon 4321";
  icon.SetProperty(5000, VaRerez::VaRerezValue(-1));
  EXPECT_FALSE(icon.IsVisible());
}

}  // namespace datalisttest
}  // namespace NS_ZARN
