// The weapon panel beside the equipment lists: the wear factor of its attack values, the
// bow's strength rule, the catalyst's attack types, the number formats, the bonus grades
// and the melee rounding; and the panel itself taking its candidate from the inventory
// or from a given item, plain without a worn item and coloured against one, and naming
// a candidate of another category from that category's texts.
#include <gtest/gtest.h>

#include <string>

#include "Source/GameData/EquipGameData.h"
#include "Source/GameData/GameDataMan.h"
#include "Source/GameData/PlayerGameData.h"
#include "Source/MenuInGame/Equip/EquipMenuData.h"
#include "Source/MenuInGame/Equip/ZarnMenuDlgEquip.h"
#include "Source/MenuInGame/Equip/ZarnMenuDlgCustomParam.h"
#include "Source/MenuInGame/Equip/ZarnMenuDlgEquipListSimWep.h"
#include "Source/Menu/TestSupport/MenuScriptDriver.h"
#include "Source/Res/Msg/MsgMan.h"
#include "Source/Res/MsgTag/MsgTagMan.h"
#include "Source/Res/Param/Solo/tests/SoloTestSupport.h"
#include "tools/menulayout/MenuLayoutWriter.h"
#include "tools/paramgen/ParamWriter.h"

namespace NS_ZARN {
namespace weaponpaneltest {

using paramgen::RowBuilder;
using namespace equippanel;

constexpr tl_int32 kSword = 1000;
constexpr tl_int32 kLongSword = 1100;
constexpr tl_int32 kBow = 2000;
constexpr tl_int32 kCatalyst = 3000;

struct PanelWeapon {
  std::uint8_t kind = 3;
  std::uint16_t physical = 0, magic = 0;
  std::uint8_t strength = 0;
  std::uint8_t flags256 = 0, flags257 = 0;
  std::uint16_t maxDurability = 100;
  float weight = 3.0f;
  float strengthBonus = 0.0f;
};
RowBuilder PanelWeaponRow(const PanelWeapon& w) {
  RowBuilder r;
  r.Size(264);
  r.At(12).F32(w.weight);
  r.At(32).F32(w.strengthBonus);
  r.At(188).U16(w.maxDurability);
  r.At(190).U16(w.maxDurability);
  r.At(196).U16(w.physical);
  r.At(198).U16(w.magic);
  r.At(214).S16(-1);
  r.At(226).U8(w.kind);
  r.At(237).U8(w.strength);
  r.At(256).U8(w.flags256);
  r.At(257).U8(w.flags257);
  return r;
}

std::string WeaponPanelLayout() {
  std::string text =
      "shape n Null i16:0 i16:0 i16:1280 i16:720\n"
      "shape txt Text i16:0 i16:0 i16:400 i16:20 u8:1 u8:0 u16:0 i32:0 col:FFFFFFFF u16:0 u8:0 u8:2 i32:0 u32:64\n"
      "control st Static\n"
      "dialog wep n st 0 0 1280 720 65535 65535 65535 65535 65535\n";
  for (const char* o : {"text_param_name", "text_param_caption", "text_arms_attribute", "iconset_catalyst",
                        "iconset_Bow", "text_param_attack_p", "text_param_attack_m", "text_param_attack_f",
                        "text_param_attack_t", "text_param_attack_d", "text_param_attack_m_d",
                        "text_param_attack_p_add", "text_param_attack_m_add", "text_param_attack_f_add",
                        "text_param_attack_t_add", "text_param_attack_d_add", "text_param_attack_m_d_add",
                        "text_param_weight", "text_param_durable", "text_param_proper_strength",
                        "text_param_Bonus_strength", "text_param_receive"}) {
    text += std::string("object ") + o + " txt st\n";
  }
  return text;
}

class WeaponPanelTest : public solotest::SoloTest {
 protected:
  void SetUp() override {
    SoloTest::SetUp();
    PanelWeapon sword;
    sword.physical = 80;
    PanelWeapon longSword;
    longSword.physical = 100;
    longSword.weight = 6.0f;
    PanelWeapon bow;
    bow.kind = 10;
    bow.strength = 15;
    PanelWeapon catalyst;
    catalyst.flags256 = 0x80;
    catalyst.flags257 = 0x28;  // attack types 0 and 2 (bits 3 and 5)
    ASSERT_NE(nullptr, Load(u"EquipParamWeapon",
                            solotest::Table({{kSword, PanelWeaponRow(sword)},
                                             {kLongSword, PanelWeaponRow(longSword)},
                                             {kBow, PanelWeaponRow(bow)},
                                             {kCatalyst, PanelWeaponRow(catalyst)}},
                                            3, "EQUIP_PARAM_WEAPON_ST")));
    const gwtools::MenuLayoutResult layout = gwtools::WriteMenuLayout(WeaponPanelLayout());
    ASSERT_TRUE(layout.ok) << layout.error;
    ASSERT_TRUE(d.AddLayout(u"t", layout.bytes));
    RegisterLocalPlayerGameData(&player);
    player.param.strength = 10;
    ResetCompare();
  }
  void TearDown() override {
    ResetCompare();
    RegisterLocalPlayerGameData(nullptr);
    SoloTest::TearDown();
  }
  static void ResetCompare() {
    EquipScreenShared& shared = GetEquipScreenShared();
    shared.compareCategory = shared.compareItemId = shared.compareDurability = shared.compareInventoryIndex = -1;
  }
  ZarnMenuDlgEquipListSimWep* OpenPanel() {
    d.Open(u"Ins_R02-03", u"wep", u"ZarnMenuDlgEquipListSimWep");
    d.system.ActivateDialog(u"Ins_R02-03", true);
    return d.Find<ZarnMenuDlgEquipListSimWep>(u"Ins_R02-03");
  }
  std::u16string Text(const char16_t* object) const { return d.Text(u"Ins_R02-03", object); }

  menudriver::MenuScriptDriver d;
  PlayerGameData player{true};
};

TEST(WeaponPanelRules, TheWearFactorStepsAtThirtyPerCentAndAtNothingLeft) {
  struct Case {
    tl_int32 maximum, durability;
    float factor;
  };
  for (const Case& c : {Case{100, 0, 0.5f}, Case{100, 30, 0.7f}, Case{100, 31, 1.0f}, Case{100, 1, 0.7f},
                        Case{100, -1, 1.0f}, Case{0, 0, 1.0f}, Case{0, 50, 1.0f}, Case{-3, 0, 1.0f}}) {
    EXPECT_FLOAT_EQ(DurabilityAttackFactor(c.maximum, c.durability), c.factor) << c.maximum << " " << c.durability;
  }
}

TEST(WeaponPanelRules, NumbersBonusGradesAndTheMeleeRounding) {
  struct Format {
    float value;
    bool isSigned;
    const char16_t* text;
  };
  for (const Format& c : {Format{12.4f, false, u"12"}, Format{12.0f, false, u"12"}, Format{0.0f, true, u"+0"},
                          Format{7.0f, true, u"+7"}, Format{-7.0f, true, u"-7"}, Format{-0.4f, true, u"-0"}}) {
    tl_wchar text[32];
    FormatPanelValue(text, 32, c.value, c.isSigned);
    EXPECT_EQ(std::u16string(text), c.text) << c.value;
  }
  struct Grade {
    float product;
    tl_int32 text;
  };
  for (const Grade& c : {Grade{141.0f, 102151}, Grade{140.9f, 102152}, Grade{0.5f, 102150}, Grade{1.0f, 102156},
                         Grade{20.9f, 102156}, Grade{21.0f, 102155}, Grade{50.0f, 102155}, Grade{80.0f, 102154},
                         Grade{100.0f, 102153}, Grade{101.0f, 102152}}) {
    EXPECT_EQ(BonusGradeTextId(static_cast<tl_int32>(c.product)), c.text) << c.product;
  }
  // Fractions 0.5 + 0.7 = 1.2: one whole goes to the first positive value.
  float up[6] = {0.0f, 10.5f, 3.7f, 0.0f, 0.0f, 0.0f};
  DistributeFractionRemainder(up, 6);
  EXPECT_FLOAT_EQ(up[1], 11.5f);
  EXPECT_FLOAT_EQ(up[2], 3.7f);
  // 0.25 - 0.5 - 0.75 = -1: one goes from the first negative value; only it changes.
  float down[6] = {2.25f, -4.5f, -1.75f, 0.0f, 0.0f, 0.0f};
  DistributeFractionRemainder(down, 6);
  EXPECT_FLOAT_EQ(down[0], 2.25f);
  EXPECT_FLOAT_EQ(down[1], -5.5f);
  EXPECT_FLOAT_EQ(down[2], -1.75f);
  // Whole values change nothing; neither does an empty list.
  float whole[6] = {3.0f, -2.0f, 0.0f, 0.0f, 0.0f, 0.0f};
  DistributeFractionRemainder(whole, 6);
  EXPECT_FLOAT_EQ(whole[0], 3.0f);
  EXPECT_FLOAT_EQ(whole[1], -2.0f);
  DistributeFractionRemainder(nullptr, 0);
}

TEST_F(WeaponPanelTest, TheBowsStrengthIsShownReducedAndMetWithBothHandsAndTheCatalystNamesItsTypes) {
  EXPECT_EQ(ShownStrengthRequirement(kBow), 10);
  EXPECT_EQ(AttackLayoutOf(kBow), AttackLayout::kBow);
  EXPECT_EQ(AttackLayoutOf(kCatalyst), AttackLayout::kCatalyst);
  EXPECT_EQ(AttackLayoutOf(kSword), AttackLayout::kMelee);
  EXPECT_EQ(AttackLayoutOf(77), AttackLayout::kMelee);
  EXPECT_EQ(AttackTypeTextId(kCatalyst), 10101);
  EXPECT_EQ(AttackTypeTextId(kSword), 10000);
  ZarnMenuDlgEquipListSimWep* panel = OpenPanel();
  ASSERT_NE(panel, nullptr);
  // In compare mode the bow's strength 15 is met by 10 with both hands: no colour.
  EquipScreenShared& shared = GetEquipScreenShared();
  shared.compareCategory = 0;
  shared.compareItemId = kSword;
  shared.compareDurability = 100;
  d.SendProperty(u"Ins_R02-03", 5001, 0);
  d.SendProperty(u"Ins_R02-03", 5000, kBow);
  EXPECT_EQ(panel->m_shownLayout, AttackLayout::kBow);
  EXPECT_EQ(Text(u"text_param_proper_strength"), u"10");
  EXPECT_EQ(panel->m_requirementColours[0], -1);
  player.param.strength = 9;
  d.SendProperty(u"Ins_R02-03", 5003, -1);
  EXPECT_EQ(panel->m_requirementColours[0], 66) << "13 of 15 is not met";
  // Without a worn item nothing is marked.
  shared.compareItemId = -1;
  d.SendProperty(u"Ins_R02-03", 5003, -1);
  EXPECT_EQ(panel->m_requirementColours[0], -1);
  shared.compareItemId = kSword;
  // The catalyst's attack types reach the tag its layout expands (the message's
  // fallback, without a message bank).
  ASSERT_TRUE(MsgTagManImp::Create());
  d.SendProperty(u"Ins_R02-03", 5000, kCatalyst);
  EXPECT_EQ(panel->m_shownLayout, AttackLayout::kCatalyst);
  const MsgText type = MsgTagManImp::GetInstance()->GetTagText(131);
  EXPECT_TRUE(type.Equals(u"?MenuCommon?"));
  MsgTagManImp::Destroy();
}

TEST_F(WeaponPanelTest, TheCandidateComesFromTheInventoryOrTheGivenItemAndIsColouredOnlyAgainstAWornOne) {
  ZarnMenuDlgEquipListSimWep* panel = OpenPanel();
  ASSERT_NE(panel, nullptr);
  const tl_int32 index = player.equipGameData.AddItem(kEquipCategoryWeapon, kLongSword, 1, false, true);
  ASSERT_GE(index, 0);
  // From the inventory entry; nothing worn: every text plain.
  d.SendProperty(u"Ins_R02-03", 5003, index);
  EXPECT_EQ(panel->m_shownItemId, kLongSword);
  EXPECT_EQ(Text(u"text_param_attack_p"), u"100");
  EXPECT_EQ(Text(u"text_param_weight"), u"6.0");
  EXPECT_EQ(Text(u"text_param_durable"), u"100/100");
  for (tl_int32 colour : panel->m_attackColours) EXPECT_EQ(colour, -1);
  // 5003 shows again whatever its value; an unchanged 5000 does not.
  const tl_int32 shows = panel->m_showCount;
  d.SendProperty(u"Ins_R02-03", 5003, index);
  EXPECT_EQ(panel->m_showCount, shows + 1);
  d.SendProperty(u"Ins_R02-03", 5000, -1);
  EXPECT_EQ(panel->m_showCount, shows + 1);
  // An index outside the inventory: no candidate, the empty row's values.
  d.SendProperty(u"Ins_R02-03", 5003, 1 << 20);
  EXPECT_EQ(panel->m_shownItemId, -1);
  EXPECT_EQ(Text(u"text_param_attack_p"), u"0");
  EXPECT_EQ(Text(u"text_param_attack_p_add"), u"0");
  // Against the worn sword (80): the long sword's physical attack is larger.
  EquipScreenShared& shared = GetEquipScreenShared();
  shared.compareCategory = 0;
  shared.compareItemId = kSword;
  shared.compareDurability = 100;
  d.SendProperty(u"Ins_R02-03", 5003, index);
  EXPECT_EQ(panel->m_attackColours[0], ColourWhenLargerIsBetter(80.0f, 100.0f));
  EXPECT_NE(panel->m_attackColours[0], -1);
  EXPECT_EQ(panel->m_attackColours[1], -1) << "equal magic attacks are not coloured";
  // The worn sword against itself: nothing coloured.
  d.SendProperty(u"Ins_R02-03", 5001, 0);
  d.SendProperty(u"Ins_R02-03", 5000, kSword);
  d.SendProperty(u"Ins_R02-03", 2455, 100);
  EXPECT_EQ(panel->m_shownItemId, kSword);
  for (tl_int32 colour : panel->m_attackColours) EXPECT_EQ(colour, -1);
}

TEST_F(WeaponPanelTest, ACandidateOfAnotherCategoryIsNamedFromItsOwnTexts) {
  // A ring, a goods item and a protector that share the long sword's number: each is
  // named from its own category's texts, never from the weapon's.
  ASSERT_TRUE(MsgMan::Create());
  struct Texts {
    ~Texts() { MsgMan::Shutdown(); }
  } texts;
  auto bank = [](MsgKind kind, const char* text) {
    paramgen::MsgBankFile file;
    file.entries = {{kLongSword, true, text}};
    const paramgen::Bytes b = paramgen::WriteMsgBank(file);
    return MsgMan::GetInstance()->SetBank(MsgGetKindBanks(kind)->baseBank, b.data(),
                                          static_cast<tl_uint32>(b.size()), u"bank");
  };
  ASSERT_TRUE(bank(kMsgWeaponName, "Long sword"));
  ASSERT_TRUE(bank(kMsgWeaponInfo, "A long blade."));
  ASSERT_TRUE(bank(kMsgAccessoryName, "Ring of Ash"));
  ASSERT_TRUE(bank(kMsgAccessoryCaption, "Warm to the touch."));
  ASSERT_TRUE(bank(kMsgGoodsName, "Moss"));
  ASSERT_TRUE(bank(kMsgGoodsCaption, "Cures poison."));
  ASSERT_TRUE(bank(kMsgProtectorName, "Iron helm"));
  ASSERT_TRUE(bank(kMsgProtectorInfo, "A plain helm."));
  ZarnMenuDlgEquipListSimWep* panel = OpenPanel();
  ASSERT_NE(panel, nullptr);
  struct Case {
    tl_int32 category;
    const char16_t* name;
    const char16_t* caption;
  };
  for (const Case& c : {Case{kEquipCategoryWeapon, u"Long sword", u"A long blade."},
                        Case{kEquipCategoryAccessory, u"Ring of Ash", u"Warm to the touch."},
                        Case{kEquipCategoryGoods, u"Moss", u"Cures poison."},
                        Case{kEquipCategoryProtector, u"Iron helm", u"A plain helm."}}) {
    SCOPED_TRACE(c.category);
    // From the inventory entry, as the equipment list sends its candidates.
    const tl_int32 index = player.equipGameData.AddItem(c.category, kLongSword, 1, false, true);
    ASSERT_GE(index, 0);
    d.SendProperty(u"Ins_R02-03", 5003, index);
    EXPECT_EQ(Text(u"text_param_name"), c.name);
    EXPECT_EQ(Text(u"text_param_caption"), c.caption);
    // Given by category and number.
    d.SendProperty(u"Ins_R02-03", 5003, -1);
    d.SendProperty(u"Ins_R02-03", 5001, c.category);
    d.SendProperty(u"Ins_R02-03", 5000, kLongSword);
    EXPECT_EQ(Text(u"text_param_name"), c.name);
    EXPECT_EQ(Text(u"text_param_caption"), c.caption);
    d.SendProperty(u"Ins_R02-03", 5001, -1);
    d.SendProperty(u"Ins_R02-03", 5000, -1);
  }
}

TEST(ArmourPanelRules, DefencesShowOneDecimalRoundedHalfUp) {
  struct Case {
    float value;
    const char16_t* text;
  };
  for (const Case& c : {Case{12.34f, u"12.3"}, Case{12.35f, u"12.4"}, Case{0.0f, u"0.0"}, Case{7.96f, u"8.0"},
                        Case{100.04f, u"100.0"}}) {
    tl_wchar text[32];
    FormatDefence(text, 32, c.value);
    EXPECT_EQ(std::u16string(text), c.text) << c.value;
  }
}

TEST_F(WeaponPanelTest, TheArrowPanelWritesItsCachedTextsOnlyOnceSetUpAndTheArmourPanelNeedsARow) {
  d.Open(u"Ins_arrow", u"wep", u"ZarnMenuDlgEquipListSimArrow");
  auto* arrow = d.Find<ZarnMenuDlgEquipListSimArrow>(u"Ins_arrow");
  ASSERT_NE(arrow, nullptr);
  // Never set up: the name and weight go nowhere, the attack values do.
  d.SendProperty(u"Ins_arrow", 5001, 0);
  d.SendProperty(u"Ins_arrow", 5000, kSword);
  EXPECT_EQ(arrow->m_shownItemId, kSword);
  EXPECT_EQ(d.Text(u"Ins_arrow", u"text_param_weight"), u"");
  EXPECT_EQ(d.Text(u"Ins_arrow", u"text_param_attack_p"), u"0");
  // Set up: they are written.
  d.SendProperty(u"Ins_arrow", 1004, 0);
  d.SendProperty(u"Ins_arrow", 5000, kLongSword);
  EXPECT_EQ(d.Text(u"Ins_arrow", u"text_param_weight"), u"6.0");
  EXPECT_EQ(d.Text(u"Ins_arrow", u"text_param_name"), u"?WeaponName?");
  // The armour panel: a candidate without a protector row shows empty defences.
  d.Open(u"Ins_armour", u"wep", u"ZarnMenuDlgEquipListSimPro");
  auto* armour = d.Find<ZarnMenuDlgEquipListSimPro>(u"Ins_armour");
  ASSERT_NE(armour, nullptr);
  d.SendProperty(u"Ins_armour", 5001, 0x10000000);
  d.SendProperty(u"Ins_armour", 5000, 5000);
  EXPECT_EQ(armour->m_shownItemId, 5000);
  EXPECT_EQ(d.Text(u"Ins_armour", u"text_param_weight"), u"0.0");
  for (tl_int32 colour : armour->m_defenceColours) EXPECT_EQ(colour, -1);
}

// The upgrade preview: the before weapon against the after weapon in its lines; with no
// after weapon (extra -1) the after values are a missing weapon's.
TEST_F(WeaponPanelTest, TheUpgradePreviewPairsTheWeaponBeforeAndAfter) {
  d.Open(u"Ins_custom", u"wep", u"ZarnMenuDlgEquipListSimCustomWep");
  auto* preview = d.Find<ZarnMenuDlgEquipListSimCustomWep>(u"Ins_custom");
  ASSERT_NE(preview, nullptr);
  for (const char16_t* line : {u"Ins_wepParam_0_0", u"Ins_wepParam_7_0", u"Ins_wepParam_5_0"}) {
    d.Open(line, u"wep", u"ZarnMenuDlgCustomParam");
  }
  auto* attack = d.Find<ZarnMenuDlgCustomParam>(u"Ins_wepParam_0_0");
  auto* weight = d.Find<ZarnMenuDlgCustomParam>(u"Ins_wepParam_7_0");
  ASSERT_NE(attack, nullptr);
  ASSERT_NE(weight, nullptr);
  preview->ShowItemWithExtra(-1, 0, kSword, kLongSword);
  EXPECT_EQ(preview->m_afterId, kLongSword);
  EXPECT_FLOAT_EQ(attack->m_before, 80.0f);
  EXPECT_FLOAT_EQ(attack->m_after, 100.0f);
  EXPECT_FLOAT_EQ(weight->m_before, 3.0f);
  EXPECT_FLOAT_EQ(weight->m_after, 6.0f);
  EXPECT_TRUE(weight->m_lowerIsBetter);
  EXPECT_EQ(weight->m_kind, 2);
  EXPECT_TRUE(d.Find<ZarnMenuDlgCustomParam>(u"Ins_wepParam_5_0")->m_lowerIsBetter);
  // No after weapon: the attack lines are not filled, the weight's after value is 0.
  preview->ShowItemWithExtra(-1, 0, kSword, -1);
  EXPECT_EQ(preview->m_afterId, -1);
  EXPECT_FLOAT_EQ(weight->m_after, 0.0f);
  // No category: nothing is compared.
  preview->ShowItemWithExtra(-1, -1, kSword, kLongSword);
  EXPECT_EQ(preview->m_beforeId, -1);
  EXPECT_EQ(preview->m_afterId, -1);
}

}  // namespace weaponpaneltest
}  // namespace NS_ZARN
