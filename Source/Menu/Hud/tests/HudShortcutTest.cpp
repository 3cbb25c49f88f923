// The shortcut boxes: numbers, ammunition by hold style, the switch pulses and sounds,
// and the two-handing animations.
#include "Source/GameData/EquipGameData.h"
#include "Source/Menu/Hud/tests/HudTestSupport.h"
#include "Source/Res/Msg/MsgMan.h"

namespace NS_ZARN::hudtest {
namespace {

using EzMenu::EzMenuDlgObj;


// Checks the shortcut boxes of the HUD by driving a box directly, one frame at a time, and reading
// back its widgets, the menu states and the sounds. SetUp builds on HudTest, adds goods and weapon
// rows and opens the root, whose nested boxes the tests then fetch with Cut. A test changes the
// player's equipment, hold style or keys, calls Step on the box, and then looks at the result.
// Nothing reaches the widgets until that Step, so an expectation placed before it would read the
// previous frame.
class HudShortcutTest : public HudTest {
 protected:
  void SetUp() override {
    HudTest::SetUp();
    SetMenuManLinks(&sounds);
    // Drops an instance left from before, so the one made next belongs to this test.
    MenuSound::Destroy();
    MenuSound::Create();
    // The two goods differ in the useFlags bit 0x80: 200 carries it and shows its quantity, 201
    // lacks it and shows none.
    LoadTable(paramgen::EquipParamGoodsType(),
              {{200, paramgen::RuleRow(paramgen::EquipParamGoodsType()).Set("iconId", 31).Set("useFlags", 0x80)},
               {201, paramgen::RuleRow(paramgen::EquipParamGoodsType()).Set("iconId", 32)}});
    // Categories 10 and 11 go into the right hand, 13 and 14 into the ammunition slots. Row 100000
    // sets no category and stands for a weapon that takes no ammunition; 300000 carries the text
    // index 21 for the category text.
    LoadTable(paramgen::EquipParamWeaponType(),
              {{100000, paramgen::RuleRow(paramgen::EquipParamWeaponType()).Set("iconId", 11)},
               {1200000, paramgen::RuleRow(paramgen::EquipParamWeaponType()).Set("iconId", 12).Set("category", 10)},
               {1250000, paramgen::RuleRow(paramgen::EquipParamWeaponType()).Set("iconId", 13).Set("category", 11)},
               {2000000, paramgen::RuleRow(paramgen::EquipParamWeaponType()).Set("iconId", 14).Set("category", 13)},
               {2100000, paramgen::RuleRow(paramgen::EquipParamWeaponType()).Set("iconId", 15).Set("category", 14)},
               {300000, paramgen::RuleRow(paramgen::EquipParamWeaponType()).Set("iconId", 16).Set("categoryFlags", 21)}});
    hud = OpenHud();
    // A fatal failure in SetUp makes the test framework skip the test body, though TearDown still
    // runs.
    ASSERT_NE(hud, nullptr);
  }
  void TearDown() override {
    MenuSound::Destroy();
    // Runs after every test, including those that never created the message manager.
    MsgMan::Shutdown();
    HudTest::TearDown();
  }
  // Takes the category before the item id, the reverse of AddEntry. The result is what the
  // equipment slots and the quick item selection store to refer to the entry.
  tl_int32 Add(tl_int32 category, tl_int32 itemId, tl_int32 quantity) {
    return player.equipGameData.GetInventory().AddEntry(itemId, category, quantity, DurabilityPair());
  }
  // Writes both records of a slot, the item id in the assembly and the inventory entry, so that
  // they agree. The tests use slot 0 for the left weapon, 1 for the right weapon, and 4 and 5 for
  // ammunition.
  void Equip(tl_int32 slot, tl_int32 category, tl_int32 itemId, tl_int32 quantity) {
    player.equipGameData.GetAssembly().equipIds[slot] = itemId;
    player.equipGameData.m_inventoryId[slot] = Add(category, itemId, quantity);
  }
  // Activates the box because an inactive one reads no input. Null comes back when no dialog has
  // the name or it is of another class.
  ZarnMenuDlgFeShortcut* Cut(const tl_wchar* name) {
    auto* c = Find<ZarnMenuDlgFeShortcut>(name);
    if (c) c->SetActive(true);
    return c;
  }

  SoundCountLinks sounds;
  ZarnMenuDlgPCGauge* hud = nullptr;
};

TEST_F(HudShortcutTest, TheQuickItemShowsItsQuantityOnlyWithTheCountBit) {
  ZarnMenuDlgFeShortcut* item = Cut(u"Ins_F20-00_item");
  ASSERT_NE(item, nullptr);
  struct Case {
    tl_int32 goods, quantity;
    const char16_t* text;
    // Quantity 0 gives an empty text even with the count bit set, while the icon stays.
    tl_int32 icon;
  } cases[] = {{200, 1234, u"1234", 31}, {200, 7, u"7", 31}, {201, 5, u"", 32}, {200, 0, u"", 31}};
  for (const Case& c : cases) {
    player.equipGameData.GetQuickItems().m_selected = Add(kItemGoods, c.goods, c.quantity);
    Step(item);
    EXPECT_EQ(Text(item->FindDlgObj(u"text")), c.text) << c.goods << " x" << c.quantity;
    // The black key plate goes with the number: u"7" begins with a digit and expects it visible,
    // u"" begins with the terminator and expects it hidden.
    EXPECT_EQ(item->FindDlgObj(u"FE_key_black")->IsVisible(), c.text[0] != 0);
    EXPECT_TRUE(item->FindDlgObj(u"icon_plate_0")->IsVisible());
  }
  // -1 selects no item, which hides the icon too, unlike a selected item of quantity 0.
  player.equipGameData.GetQuickItems().m_selected = -1;
  Step(item);
  EXPECT_FALSE(item->FindDlgObj(u"icon_plate_0")->IsVisible());
  // An item the rules refuse shades the box.
  player.equipGameData.GetQuickItems().m_selected = Add(kItemGoods, 200, 3);
  // The test world gives this one answer for any item, so it must be cleared before the Step that
  // should shade the box.
  world.itemUsable = false;
  Step(item);
  EXPECT_TRUE(item->FindDlgObj(u"plate_black")->IsVisible());
}

TEST_F(HudShortcutTest, TheAmmunitionNumberDependsOnTheHoldStyleAndTheWeapon) {
  ZarnMenuDlgFeShortcut* box = Cut(u"Ins_F20-00_arrow_r");
  ASSERT_NE(box, nullptr);
  Equip(1, kItemWeapon, 1200000, 1);  // a bow in the right hand
  Equip(4, kItemWeapon, 2000000, 40);  // arrows
  ChrAsm& a = player.equipGameData.GetAssembly();
  a.selections[ChrAsm::kRight] = 0;
  a.selections[ChrAsm::kRightArrow] = 0;
  struct Case {
    tl_int32 hold, rightWeapon;
    // With weapon 1200000 the number appears in hold style 3 but not in 1 or 2; 1250000 shows it
    // in style 1 already; 100000 hides the whole box.
    bool visible, number;
  } cases[] = {{1, 1200000, true, false}, {3, 1200000, true, true}, {2, 1200000, true, false},
               {1, 1250000, true, true},  {1, 100000, false, false}};
  for (const Case& c : cases) {
    Equip(1, kItemWeapon, c.rightWeapon, 1);
    // Weapon 1250000 takes its ammunition from slot 5, so that slot is filled for its case alone.
    if (c.rightWeapon == 1250000) Equip(5, kItemWeapon, 2100000, 12);
    a.armStyle = c.hold;
    // The hold style is given both in the assembly and in menu state 150; keep the two equal when
    // adding a case.
    menu->SetState(150, c.hold);
    Step(box);
    EXPECT_EQ(box->IsVisible(), c.visible) << c.hold << " " << c.rightWeapon;
    EXPECT_EQ(box->FindDlgObj(u"text_arrow_number01")->IsVisible(), c.number) << c.hold << " " << c.rightWeapon;
  }
  // Back to the case that shows a number. The 40 comes from slot 4; the 12 in slot 5 must not
  // appear with this weapon.
  a.armStyle = 3;
  menu->SetState(150, 3);
  Equip(1, kItemWeapon, 1200000, 1);
  Step(box);
  EXPECT_EQ(Text(box->FindDlgObj(u"text_arrow_number01")), u"40");
}

// The weapon boxes name the weapon's category in the menu bank's text of its index
// (a weapon without one names the bank's fallback).
TEST_F(HudShortcutTest, TheWeaponBoxesShowTheCategoryText) {
  ASSERT_TRUE(MsgMan::Create());
  paramgen::MsgBankFile bank;
  // The entry matches row 300000, whose categoryFlags is 21. Weapon 100000 sets no such value,
  // finds no entry and gets the fallback text.
  bank.entries = {{800121, true, "Spear"}};
  const paramgen::Bytes bytes = paramgen::WriteMsgBank(bank);
  ASSERT_TRUE(MsgMan::GetInstance()->SetBank(76, bytes.data(), static_cast<tl_uint32>(bytes.size()), u"menu"));
  ZarnMenuDlgFeShortcut* right = Cut(u"Ins_F20-00_arms_r");
  ZarnMenuDlgFeShortcut* left = Cut(u"Ins_F20-00_arms_l");
  ZarnMenuDlgFeShortcut* item = Cut(u"Ins_F20-00_item");
  ASSERT_TRUE(right && left && item);
  Equip(1, kItemWeapon, 300000, 1);
  Equip(0, kItemWeapon, 100000, 1);
  // Text put in beforehand tells a widget the item box leaves alone from one it clears.
  item->FindDlgObj(u"text_wepCate")->SetText(u"kept");
  for (ZarnMenuDlgFeShortcut* d : {right, left, item}) Step(d);
  EXPECT_EQ(Text(right->FindDlgObj(u"text_wepCate")), u"Spear");
  EXPECT_EQ(Text(left->FindDlgObj(u"text_wepCate")), u"?MenuCommon?");
  EXPECT_EQ(Text(item->FindDlgObj(u"text_wepCate")), u"kept");
}

TEST_F(HudShortcutTest, TheRightWeaponSwitchIsAOneFramePulseWithTheCursorSound) {
  ZarnMenuDlgFeShortcut* right = Cut(u"Ins_F20-00_arms_r");
  ASSERT_NE(right, nullptr);
  // Forgets sounds played while the HUD opened, so the counts below belong to the key press.
  sounds.sounds.clear();
  Press({81});
  Step(right);
  EXPECT_EQ(menu->GetState(152), 1);
  ASSERT_EQ(sounds.sounds.size(), 1u);
  EXPECT_EQ(sounds.sounds[0], std::make_pair(2, 0));
  Press({});
  Step(right);
  EXPECT_EQ(menu->GetState(152), 0);
  EXPECT_EQ(sounds.sounds.size(), 1u);
  // Frozen menus (state 173) or an open menu read nothing.
  menu->SetState(173, 1);
  // The key was released a frame earlier, so this is a new press, and the 0 comes from state 173
  // and not from a key still held.
  Press({81});
  Step(right);
  EXPECT_EQ(menu->GetState(152), 0);
  menu->SetState(173, 0);
  // An inactive box reads no input.
  right->SetActive(false);
  Step(right);
  EXPECT_EQ(menu->GetState(152), 0);
}

TEST_F(HudShortcutTest, LeavingTwoHandingPlaysTheLeftBoxBackwardsAndNothingOnTheRight) {
  ZarnMenuDlgFeShortcut* right = Cut(u"Ins_F20-00_arms_r");
  ZarnMenuDlgFeShortcut* left = Cut(u"Ins_F20-00_arms_l");
  ChrAsm& a = player.equipGameData.GetAssembly();
  a.armStyle = 3;
  // This first frame in style 3 gives the boxes a previous style; the change to 1 below is
  // recognised against it.
  Step(right);
  Step(left);
  EXPECT_EQ(widgettest::SceneIn(left), "F20_arms_l_off");
  const std::string before = widgettest::SceneIn(right);
  a.armStyle = 1;
  Step(right);
  Step(left);
  EXPECT_EQ(widgettest::SceneIn(right), before);
  EXPECT_EQ(widgettest::SceneIn(left), "F20_arms_l_off");
  // Entering and leaving use the same scene, so the name alone can't tell them apart; the negative
  // speed does.
  EXPECT_LT(left->GetAnimationSpeed(0), 0.0f);
  EXPECT_EQ(right->m_previousHoldStyle, 1);
}

TEST_F(HudShortcutTest, TheTargetSightCountShowsAnEmptySlotAsZero) {
  tl_wchar out[16];
  HudFormatCount(out, -1);
  EXPECT_EQ(std::u16string(out), u"0");
  HudFormatCount(out, 1234);
  EXPECT_EQ(std::u16string(out), u"1234");
}

// The answered length is the digits written, which callers copy by it.
TEST_F(HudShortcutTest, TheCountAnswersHowManyDigitsItWrote) {
  const struct {
    tl_int32 value;
    const char16_t* text;
  } cases[] = {{-7, u"0"}, {0, u"0"}, {9, u"9"}, {10, u"10"}, {1234, u"1234"}, {INT32_MAX, u"2147483647"}};
  for (const auto& c : cases) {
    tl_wchar out[16];
    const tl_int32 length = HudFormatCount(out, c.value);
    EXPECT_EQ(std::u16string(out), c.text) << c.value;
    // The terminator is not counted: 1234 answers 4, and -7, written as 0, answers 1.
    EXPECT_EQ(length, static_cast<tl_int32>(std::u16string(c.text).size())) << c.value;
  }
}

}  // namespace
}  // namespace NS_ZARN::hudtest
