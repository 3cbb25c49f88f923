// The status panels in a real menu system: the status panel's record fill and gauge
// preview, the level-up screen's panel, and the reference panel's attack preview, its
// properties and its attunement icons.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

#include "Source/GameRule/MenuRefSpecialEffect.h"
#include "Source/GameData/EquipGameData.h"
#include "Source/GameData/EquipMagicData.h"
#include "Source/GameData/PlayerGameData.h"
#include "Source/MenuInGame/Equip/ZarnMenuPcParam.h"
#include "Source/MenuInGame/Status/ZarnMenuDlgStatus.h"
#include "Source/Menu/TestSupport/MenuScriptDriver.h"
#include "Source/Menu/Widgets/ZarnMenuDlgObjects.h"
#include "Source/Res/Param/Solo/tests/SoloTestSupport.h"
#include "tools/menulayout/MenuLayoutWriter.h"
#include "tools/paramgen/RuleParamRows.h"

namespace NS_ZARN {
namespace statuspanelstest {

using paramgen::RowBuilder;

// Both weapons are in the inventory, but SetUp wears only the sword, so previewing the axe always
// has a different worn weapon to compare with.
constexpr tl_int32 kSword = 1000;
constexpr tl_int32 kAxe = 1100;
constexpr tl_int32 kSpell = 3000;
constexpr tl_int32 kNoIconSpell = 3001;

// Builds a weapon row of 264 bytes by writing at byte offsets, so the offsets must agree with the
// row layout the game code reads. The tests vary only the weight and the attack; the remaining
// writes are the same for every weapon.
RowBuilder WeaponRow(float weight, std::uint16_t attack) {
  RowBuilder r;
  r.Size(264);
  r.At(12).F32(weight);
  r.At(76).S32(-1).S32(-1).S32(-1);
  r.At(196).U16(attack);
  r.At(214).S16(-1);
  r.At(226).U8(3);
  return r;
}

// Writes the layout source as text, which SetUp compiles and hands to the driver. Object lines
// name no dialog of their own, so their position matters: the text_param objects come right after
// soulpanel and the icons right after ref, where the tests look for them.
std::string Layout() {
  std::string text =
      "shape n Null i16:0 i16:0 i16:1280 i16:720\n"
      "shape s Null i16:0 i16:0 i16:10 i16:10\n"
      "shape txt Text i16:0 i16:0 i16:200 i16:20 u8:1 u8:0 u16:0 i32:0 col:FFFFFFFF u16:0 u8:0 u8:2 i32:0 u32:64\n"
      "control st Static\n"
      "dialog panel n st 0 0 400 400 65535 65535 65535 65535 65535\n"
      "dialog soulpanel n st 0 0 400 400 65535 65535 65535 65535 65535\n";
  for (int k = 0; k < 6; ++k) text += "object text_param" + std::to_string(k) + " txt st\n";
  text += "dialog ref n st 0 0 400 400 65535 65535 65535 65535 65535\n";
  // Three icon and frame pairs, for k = 0 to 2. The names have to match the ones checked in the
  // icon test, for example icon0_2 and icon_frame0_2.
  for (int k = 0; k < 3; ++k) {
    text += "object icon0_" + std::to_string(k) + " s st\nobject icon_frame0_" + std::to_string(k) + " s st\n";
  }
  return text;
}

// Gives each test a fresh player, parameter tables and menu driver. The local player registration
// and the menu record are global, so SetUp and TearDown both put them in a known state.
class StatusPanelsTest : public solotest::SoloTest {
 protected:
  // Tables are loaded before any item is added, and the layout before any dialog is opened. A
  // failed ASSERT here returns at once, and gtest then skips the test body but still runs
  // TearDown.
  void SetUp() override {
    SoloTest::SetUp();
    ASSERT_NE(nullptr, Load(u"EquipParamWeapon",
                            solotest::Table({{kSword, WeaponRow(3.0f, 100)},
                                             {kAxe, WeaponRow(5.5f, 140)},
                                             {900000, WeaponRow(0.0f, 20)}},
                                            3, "EQUIP_PARAM_WEAPON_ST")));
    using paramgen::RuleRow;
    const paramgen::RuleParamType& type = paramgen::MagicType();
    std::map<std::uint32_t, RuleRow> rows;
    rows.emplace(kSpell, RuleRow(type).Set("iconId", 42).Set("useCount", 5).Set("slotCost", 1));
    rows.emplace(kNoIconSpell, RuleRow(type).Set("iconId", -1).Set("useCount", 5).Set("slotCost", 1));
    // Widens the table name one char at a time, which is enough for a plain ASCII name.
    const std::u16string name(type.tableName, type.tableName + std::strlen(type.tableName));
    const paramgen::Bytes bytes = paramgen::WriteParamTable(paramgen::RuleParamTable(type, rows));
    ASSERT_NE(nullptr, ParamMan::GetInstance()->LoadParam(name.c_str(), bytes.data(), static_cast<tl_uint32>(bytes.size())));
    const gwtools::MenuLayoutResult layout = gwtools::WriteMenuLayout(Layout().c_str());
    ASSERT_TRUE(layout.ok) << layout.error;
    ASSERT_TRUE(d.AddLayout(u"status", layout.bytes));
    PlayerParam& p = player.param;
    p.Gender = 1;
    p.Hp = p.MaxHp = p.BaseMaxHp = 500;
    // Each statistic gets its own value, so a panel that reads the wrong field or swaps two of
    // them fails the comparison.
    p.vitality = 11, p.willpower = 12, p.endurance = 13, p.strength = 14, p.dexterity = 15, p.magic = 16;
    p.faith = 17, p.luck = 18, p.durability = 19, p.humanity = 3, p.SoulLv = 21;
    swordIndex = Wear(1, kItemWeapon, kSword);
    // The axe only goes into the inventory and is not put in a slot; its index is what the tests
    // send as property 5003.
    axeIndex = player.equipGameData.AddItem(kItemWeapon, kAxe, 1, false, true);
    // Registers the address of a fixture member, so the registration must not outlive the test;
    // TearDown replaces it with null.
    RegisterLocalPlayerGameData(&player);
    GetMenuPcParam().Reset();
  }
  void TearDown() override {
    RegisterLocalPlayerGameData(nullptr);
    GetMenuPcParam().Reset();
    SoloTest::TearDown();
  }
  // Adds the item first, because SetSlot needs the inventory index that AddItem returns. The index
  // check is an EXPECT, so a failed add is reported but the slot is still set with that index.
  tl_int32 Wear(tl_int32 slot, tl_int32 category, tl_int32 id) {
    const tl_int32 index = player.equipGameData.AddItem(category, id, 1, false, true);
    EXPECT_GE(index, 0);
    player.equipGameData.SetSlot(slot, id, index, true);
    return index;
  }
  // The record as the equipment list computes it with the axe in the right hand.
  void Expected(ZarnMenuPcParam& expected) {
    // Calls the record's own steps directly, so the tests compare a panel with the same
    // calculation instead of fixed numbers. The Prev values come first and the effects are built
    // before the attacks and gauges that take them. The 100 passed for the attacks equals the
    // durability sent as property 2455.
    expected.FillPrev(&player, -1.0f);
    MenuRefSpecialEffect effects;
    effects.referenceHpRatio = 1.0f;
    expected.BuildPreviewEffects(player, effects, axeIndex, 1, kItemWeapon, kAxe);
    expected.ComputeAfterAttacks(player, effects, axeIndex, 1, kAxe, 100);
    expected.ComputeAfterGauges(effects, player, kItemWeapon, kAxe);
  }
  bool Visible(const char16_t* object) { return d.Visible(u"Ref", object); }

  // Members are destroyed in reverse order, so the player goes before the driver and its dialogs.
  // TearDown has already cleared the registered pointer by then.
  menudriver::MenuScriptDriver d;
  PlayerGameData player{true};
  tl_int32 swordIndex = -1, axeIndex = -1;
};

TEST_F(StatusPanelsTest, TheStatusPanelFillsTheRecordAndPreviewsTheGaugesOfItsItem) {
  auto* panel = dynamic_cast<ZarnMenuDlgStatus*>(d.Open(u"Panel", u"panel", u"ZarnMenuDlgStatus"));
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->slot, -1);
  EXPECT_EQ(panel->item, -1);
  EXPECT_EQ(panel->inventoryIndex, -1);
  ZarnMenuPcParam& record = GetMenuPcParam();
  // Without an item: the Prev values and the statistics, no After values.
  d.SendProperty(u"Panel", 1007, 0);
  EXPECT_EQ(record.isUpdateRefParam, 1);
  // After Reset, -1 marks an After value that nothing has computed, so these checks prove the
  // refresh left them alone.
  EXPECT_EQ(record.afterF[ZarnMenuPcParam::kMaxHp], -1.0f);
  EXPECT_EQ(record.afterF[ZarnMenuPcParam::kEquipWeightF], -1.0f);
  // The order is that of the panel's stats array: vitality, willpower, endurance, strength,
  // dexterity, magic, faith, luck.
  const tl_int32 stats[8] = {11, 12, 13, 14, 15, 16, 17, 18};
  for (int k = 0; k < 8; ++k) EXPECT_EQ(panel->stats[k], stats[k]) << k;
  EXPECT_EQ(panel->durability, 19);
  EXPECT_EQ(panel->heroic, 3);
  EXPECT_EQ(panel->level, 21);
  // The axe in the right hand (category bits in the item value): the gauges change by
  // the axe's weight against the sword's, as the equipment list previews them.
  d.SendProperty(u"Panel", 2513, 1);
  d.SendProperty(u"Panel", 5000, kItemWeapon | kAxe);
  d.SendProperty(u"Panel", 5003, axeIndex);
  // Clears the results of the first refresh, so the values checked below can only come from the
  // next one.
  record.Reset();
  d.SendProperty(u"Panel", 1007, 0);
  ZarnMenuPcParam expected;
  Expected(expected);
  // The axe weighs 5.5 and the sword 3.0, so the total rises by 2.5. Checking the difference keeps
  // the test independent of whatever else counts towards the weight.
  EXPECT_FLOAT_EQ(record.afterF[ZarnMenuPcParam::kEquipWeightF] - record.prevF[ZarnMenuPcParam::kEquipWeightF], 2.5f);
  EXPECT_EQ(record.afterF[ZarnMenuPcParam::kMaxHp], expected.afterF[ZarnMenuPcParam::kMaxHp]);
  EXPECT_EQ(record.afterF[ZarnMenuPcParam::kMaxEquipWeight], expected.afterF[ZarnMenuPcParam::kMaxEquipWeight]);
  // The status panel computes no attacks.
  EXPECT_EQ(record.afterI[ZarnMenuPcParam::kAtkMainRight], -1);
  // Visible, every frame does the same.
  record.Reset();
  d.system.ActivateDialog(u"Panel", true);
  d.Frame();
  EXPECT_FLOAT_EQ(record.afterF[ZarnMenuPcParam::kEquipWeightF] - record.prevF[ZarnMenuPcParam::kEquipWeightF], 2.5f);
}

TEST_F(StatusPanelsTest, TheLevelUpPanelColoursItsTextsAndLeavesTheRecordAlone) {
  auto* panel = dynamic_cast<ZarnMenuDlgSoulStatusParam*>(d.Open(u"Soul", u"soulpanel", u"ZarnMenuDlgSoulStatusParam"));
  ASSERT_NE(panel, nullptr);
  for (const char16_t* name : {u"text_param0", u"text_param3", u"text_param5"}) {
    EXPECT_NE(dynamic_cast<ZarnMenuDlgObjSetColor*>(panel->FindDlgObj(name)), nullptr);
  }
  d.SendProperty(u"Soul", 5000, kItemWeapon | kAxe);
  d.SendProperty(u"Soul", 2513, 1);
  ZarnMenuPcParam& record = GetMenuPcParam();
  // Taken after the properties are sent, so only fills made during the two frames would change the
  // count.
  const tl_int32 fills = record.fillCount;
  d.system.ActivateDialog(u"Soul", true);
  d.Frame();
  d.Frame();
  EXPECT_EQ(record.fillCount, fills) << "its update never fills the record";
  EXPECT_EQ(record.afterF[ZarnMenuPcParam::kEquipWeightF], -1.0f) << "nor previews an item";
  // The status panel's own refresh (1007) still reads the player.
  d.SendProperty(u"Soul", 1007, 0);
  EXPECT_EQ(panel->stats[0], 11);
  EXPECT_EQ(record.afterF[ZarnMenuPcParam::kEquipWeightF], -1.0f);
}

TEST_F(StatusPanelsTest, TheReferencePanelPreviewsTheAttacksOfItsItem) {
  auto* ref = dynamic_cast<ZarnMenuDlgStatusRefParam*>(d.Open(u"Ref", u"ref", u"ZarnMenuDlgStatusRefParam"));
  ASSERT_NE(ref, nullptr);
  EXPECT_EQ(ref->refreshResult, 1);
  ZarnMenuPcParam& record = GetMenuPcParam();
  // Without an item only the Prev values.
  d.SendProperty(u"Ref", 1007, 0);
  EXPECT_EQ(record.isUpdateRefParam, 1);
  EXPECT_EQ(record.afterI[ZarnMenuPcParam::kAtkMainRight], -1);
  // The axe into the right hand at full durability: the attacks as the equipment list
  // previews them.
  const struct {
    tl_int32 id, value;
  } properties[] = {{2513, 1}, {5000, kItemWeapon | kAxe}, {5003, axeIndex}, {2455, 100}};
  // Sends slot, item, inventory entry and durability one by one; the checks below show that the
  // category bits are stripped from the item, leaving kAxe.
  for (const auto& p : properties) d.SendProperty(u"Ref", p.id, p.value);
  EXPECT_EQ(ref->slot, 1);
  EXPECT_EQ(ref->item, kAxe);
  EXPECT_EQ(ref->inventoryIndex, axeIndex);
  EXPECT_EQ(ref->durability, 100);
  record.Reset();
  d.SendProperty(u"Ref", 1007, 0);
  ZarnMenuPcParam expected;
  Expected(expected);
  for (tl_int32 k : {ZarnMenuPcParam::kAtkMainLeft, ZarnMenuPcParam::kAtkMainRight, ZarnMenuPcParam::kAtkSubLeft,
                     ZarnMenuPcParam::kAtkSubRight}) {
    EXPECT_EQ(record.afterI[k], expected.afterI[k]) << k;
  }
  // Kept in a local because the record is reset before the sword is previewed.
  const tl_int32 axeAttack = record.afterI[ZarnMenuPcParam::kAtkMainRight];
  EXPECT_GT(axeAttack, 0);
  EXPECT_EQ(record.isSame, 0);
  // The reference panel computes no gauges.
  EXPECT_EQ(record.afterF[ZarnMenuPcParam::kEquipWeightF], -1.0f);
  // The worn sword previewed in its own slot is the same item.
  d.SendProperty(u"Ref", 5000, kItemWeapon | kSword);
  d.SendProperty(u"Ref", 5003, swordIndex);
  record.Reset();
  d.SendProperty(u"Ref", 1007, 0);
  EXPECT_EQ(record.isSame, 1);
  EXPECT_GT(record.afterI[ZarnMenuPcParam::kAtkMainRight], 0);
  EXPECT_LT(record.afterI[ZarnMenuPcParam::kAtkMainRight], axeAttack) << "the sword's 100 against the axe's 140";
  // 1001 forgets slot, durability and item (the inventory entry stays).
  d.SendProperty(u"Ref", 1001, 0);
  EXPECT_EQ(ref->slot, -1);
  EXPECT_EQ(ref->durability, -1);
  EXPECT_EQ(ref->item, -1);
  EXPECT_EQ(ref->inventoryIndex, swordIndex);
  record.Reset();
  d.SendProperty(u"Ref", 1007, 0);
  // With the item forgotten, a refresh computes no attack even though the inventory index still
  // points at the sword.
  EXPECT_EQ(record.afterI[ZarnMenuPcParam::kAtkMainRight], -1);
}

TEST_F(StatusPanelsTest, TheReferencePanelHidesEmptySlotsAndSpellsWithoutAnIcon) {
  EquipMagicData* magic = player.equipGameData.GetMagicData();
  ASSERT_NE(magic, nullptr);
  // Slots 0 and 1 are filled before the panel opens, while slot 2 is left untouched to cover the
  // empty case.
  ASSERT_TRUE(magic->SetMagicSlot(0, kSpell));
  ASSERT_TRUE(magic->SetMagicSlot(1, kNoIconSpell));
  auto* ref = dynamic_cast<ZarnMenuDlgStatusRefParam*>(d.Open(u"Ref", u"ref", u"ZarnMenuDlgStatusRefParam"));
  ASSERT_NE(ref, nullptr);
  d.system.ActivateDialog(u"Ref", true);
  d.Frame();
  EXPECT_EQ(ref->refreshResult, 1);
  // Slot 0's spell has an icon the missing icon atlas cannot show, slot 1's none, slot 2
  // is empty: every icon and frame hidden.
  for (const char16_t* o : {u"icon0_0", u"icon_frame0_0", u"icon0_1", u"icon_frame0_1", u"icon0_2", u"icon_frame0_2"}) {
    EXPECT_FALSE(Visible(o)) << std::string(o, o + std::char_traits<char16_t>::length(o));
  }
}

TEST_F(StatusPanelsTest, ScriptValuesOfAnyRangeChangeNothingOfThePlayer) {
  // Takes the driver as a parameter instead of capturing it, because the same function is also
  // passed to Fuzz.
  const auto open = [](menudriver::MenuScriptDriver& driver) {
    driver.Open(u"Panel", u"panel", u"ZarnMenuDlgStatus");
    driver.Open(u"Ref", u"ref", u"ZarnMenuDlgStatusRefParam");
    driver.system.ActivateDialog(u"Panel", true);
    driver.system.ActivateDialog(u"Ref", true);
  };
  open(d);
  // A copy by value, so later changes to the player cannot alter the values compared against.
  const PlayerParam before = player.param;
  const tl_int32 rightHand = player.equipGameData.GetSlotItemId(1);
  // Items, slots, entries and durabilities in and far outside their ranges.
  const menudriver::MenuScriptDriver::FuzzReport report =
      d.Fuzz(238, 10000, {u"Panel", u"Ref"}, {1001, 1007, 2455, 2513, 5000, 5003}, open);
  EXPECT_EQ(report.frames, 10000);
  // Guards against an empty run: without any property event the comparisons below would pass
  // without testing anything.
  EXPECT_GT(report.propertyEvents, 0);
  const PlayerParam& after = player.param;
  // Both arrays must list the same fields in the same order, since the loop compares them by index
  // and a failure prints only k; k = 3, for instance, is vitality.
  const tl_int32 was[] = {before.Hp, before.MaxHp, before.Soul, before.vitality, before.strength, before.faith,
                          before.humanity, before.SoulLv};
  const tl_int32 now[] = {after.Hp, after.MaxHp, after.Soul, after.vitality, after.strength, after.faith,
                          after.humanity, after.SoulLv};
  for (size_t k = 0; k < sizeof was / sizeof was[0]; ++k) EXPECT_EQ(now[k], was[k]) << k;
  EXPECT_EQ(player.equipGameData.GetSlotItemId(1), rightHand);
}

}  // namespace statuspanelstest
}  // namespace NS_ZARN
