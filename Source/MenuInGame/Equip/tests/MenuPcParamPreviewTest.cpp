// The menus' player record previewing one change: a weapon already worn in the other
// hand, a protector the player's sex cannot wear, ammunition that only the bows take, the
// gauges under the previewed effects, and the record's debug page.
#include <gtest/gtest.h>

#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/GameRule/MenuRefSpecialEffect.h"
#include "Source/GameData/EquipGameData.h"
#include "Source/GameData/PlayerGameData.h"
#include "Source/MenuInGame/Equip/ZarnMenuPcParam.h"
#include "Source/Res/Param/Solo/tests/SoloTestSupport.h"

namespace NS_ZARN {
namespace {
namespace preview {

using paramgen::RowBuilder;

// These ids are also the row keys of the tables loaded in SetUp, so a new id needs a row there
// before a test can preview it.
constexpr tl_int32 kSword = 1000;
constexpr tl_int32 kAxe = 1100;
constexpr tl_int32 kBow = 1200;
constexpr tl_int32 kArrows = 2000;
constexpr tl_int32 kMaleArmour = 21000;   // body, sex 0 only
constexpr tl_int32 kPlainArmour = 22000;  // body, anyone

// Builds one weapon row by byte offset: weight at 12, attack at 196, kind at 226. The offsets have
// to follow the layout of EQUIP_PARAM_WEAPON_ST, and nothing here checks that they do.
RowBuilder WeaponRow(std::uint8_t kind, float weight, std::uint16_t attack) {
  RowBuilder r;
  r.Size(264);
  r.At(12).F32(weight);
  r.At(76).S32(-1).S32(-1).S32(-1);
  r.At(196).U16(attack);
  r.At(214).S16(-1);
  r.At(226).U8(kind);
  return r;
}
// The restriction byte is 0 for armour anyone can wear. The 2 given to kMaleArmour refuses a
// player whose Gender is 1 and admits one whose Gender is 0.
RowBuilder ArmourRow(std::uint8_t sexRestriction, float weight, std::uint16_t defence) {
  RowBuilder r;
  r.Size(228);
  r.At(32).F32(weight);
  r.At(36).S32(-1).S32(-1).S32(-1);
  r.At(178).U16(defence);
  r.At(200).S16(-1);
  r.At(209).U8(sexRestriction);
  r.At(210).U8(1);
  return r;
}

// Each preview follows one order: FillPrev takes the current values, BuildPreviewEffects sets
// prevWeight and the overlap and not-able flags for the candidate, and only then do
// ComputeAfterGauges and ComputeAfterAttacks write the After values, which depend on those flags.
class MenuPcParamPreviewTest : public solotest::SoloTest {
 protected:
  void SetUp() override {
    SoloTest::SetUp();
    ASSERT_NE(nullptr, Load(u"EquipParamWeapon",
                            solotest::Table({{kSword, WeaponRow(3, 3.0f, 100)},
                                             {kAxe, WeaponRow(3, 5.5f, 140)},
                                             {kBow, WeaponRow(10, 2.0f, 60)},
                                             {kArrows, WeaponRow(13, 0.0f, 10)},
                                             {900000, WeaponRow(0, 0.0f, 20)}},
                                            3, "EQUIP_PARAM_WEAPON_ST")));
    ASSERT_NE(nullptr, Load(u"EquipParamProtector",
                            solotest::Table({{kMaleArmour, ArmourRow(2, 8.0f, 300)}, {kPlainArmour, ArmourRow(0, 6.0f, 200)}},
                                            3, "EQUIP_PARAM_PROTECTOR_ST")));
    // Sex 1 is the one kMaleArmour refuses; a test that wants it worn sets Gender to 0 itself.
    player.param.Gender = 1;
    player.param.Hp = player.param.MaxHp = player.param.BaseMaxHp = 500;
    player.param.endurance = 10;
    // Slot 1 is the right hand and slot 9 the body. Both are worn before the fill below, because
    // the record takes its current values at that moment.
    swordIndex = Wear(1, kItemWeapon, kSword);
    Wear(9, kItemProtector, kPlainArmour);
    record.FillPrev(&player, -1.0f);
  }
  // Puts the item in the inventory first, since the slot is tied to the inventory index as well as
  // to the id. The index is returned so that a test can preview that very entry again.
  tl_int32 Wear(tl_int32 slot, tl_int32 category, tl_int32 id) {
    const tl_int32 index = player.equipGameData.AddItem(category, id, 1, false, true);
    EXPECT_GE(index, 0);
    player.equipGameData.SetSlot(slot, id, index, true);
    return index;
  }

  PlayerGameData player{true};
  ZarnMenuPcParam record;
  MenuRefSpecialEffect effects;
  tl_int32 swordIndex = -1;
};

TEST_F(MenuPcParamPreviewTest, TheWeaponOfTheOtherHandMovesWithoutChangingTheWeight) {
  // Slot 0 is the left hand, while swordIndex is the entry already worn in slot 1. Passing the
  // index is what lets the record see one sword moving rather than a second one being added.
  record.BuildPreviewEffects(player, effects, swordIndex, 0, kItemWeapon, kSword);
  EXPECT_EQ(record.isPrevEquipOverLap, 1);
  EXPECT_EQ(record.isNotAbleEquip, 0);
  EXPECT_FLOAT_EQ(record.prevWeight, 0.0f) << "the left hand held nothing";
  // Without the overlap flag the weight would rise by 3.0, the sword's weight less the 0 of the
  // empty left hand.
  record.ComputeAfterGauges(effects, player, kItemWeapon, kSword);
  EXPECT_EQ(record.afterF[ZarnMenuPcParam::kEquipWeightF], record.prevF[ZarnMenuPcParam::kEquipWeightF]);
  // The sword leaves the right hand, which rates as the bare hand would.
  record.ComputeAfterAttacks(player, effects, swordIndex, 0, kSword, 0);
  // A second record previews row 900000 in the right hand, which gives the reference value for a
  // hand that has lost its weapon.
  ZarnMenuPcParam bare;
  bare.FillPrev(&player, -1.0f);
  MenuRefSpecialEffect bareEffects;
  bare.BuildPreviewEffects(player, bareEffects, -1, 1, kItemWeapon, 900000);
  bare.ComputeAfterAttacks(player, bareEffects, -1, 1, 900000, 0);
  EXPECT_EQ(record.afterI[ZarnMenuPcParam::kAtkMainRight], bare.afterI[ZarnMenuPcParam::kAtkMainRight]);
  // The left hand now rates the sword's attack of 100, the right only the bare hand's 20.
  EXPECT_GT(record.afterI[ZarnMenuPcParam::kAtkMainLeft], record.afterI[ZarnMenuPcParam::kAtkMainRight]);

  // Another weapon into the right hand: its weight replaces the sword's.
  ZarnMenuPcParam axe;
  axe.FillPrev(&player, -1.0f);
  MenuRefSpecialEffect axeEffects;
  axe.BuildPreviewEffects(player, axeEffects, -1, 1, kItemWeapon, kAxe);
  EXPECT_EQ(axe.isPrevEquipOverLap, 0);
  EXPECT_FLOAT_EQ(axe.prevWeight, 3.0f);
  axe.ComputeAfterGauges(axeEffects, player, kItemWeapon, kAxe);
  // The axe weighs 5.5 and the sword it replaces 3.0, so the total grows by 2.5.
  EXPECT_FLOAT_EQ(axe.afterF[ZarnMenuPcParam::kEquipWeightF] - axe.prevF[ZarnMenuPcParam::kEquipWeightF], 2.5f);
  // A value of -1 means not computed: a change of equipment previews the maximum HP, but no
  // carried weight and no current HP or MP.
  EXPECT_EQ(axe.afterF[ZarnMenuPcParam::kInvenWeight], -1.0f);
  EXPECT_EQ(axe.afterF[ZarnMenuPcParam::kHp], -1.0f);
  EXPECT_EQ(axe.afterF[ZarnMenuPcParam::kMp], -1.0f);
  EXPECT_FLOAT_EQ(axe.afterF[ZarnMenuPcParam::kMaxHp], 500.0f) << "no effect raises the maximum";
}

TEST_F(MenuPcParamPreviewTest, AProtectorTheSexCannotWearKeepsTheWornTotals) {
  record.BuildPreviewEffects(player, effects, -1, 9, kItemProtector, kMaleArmour);
  EXPECT_EQ(record.isNotAbleEquip, 1);
  record.ComputeAfterGauges(effects, player, kItemProtector, kMaleArmour);
  // Compared exactly, not within a tolerance, because a refused item has to leave the After value
  // equal to Prev.
  EXPECT_EQ(record.afterF[ZarnMenuPcParam::kEquipWeightF], record.prevF[ZarnMenuPcParam::kEquipWeightF]);
  record.ComputeAfterAttacks(player, effects, -1, 9, kMaleArmour, 0);
  EXPECT_EQ(record.afterI[ZarnMenuPcParam::kDefBase], record.prevI[ZarnMenuPcParam::kDefBase]);
  EXPECT_EQ(record.afterI[ZarnMenuPcParam::kDefSlash], record.prevI[ZarnMenuPcParam::kDefSlash]);
  // A player of sex 0 wears it: the defence changes with it.
  player.param.Gender = 0;
  // A fresh record is needed here: the fixture's one is already filled for this frame and would
  // keep its first values.
  ZarnMenuPcParam fits;
  fits.FillPrev(&player, -1.0f);
  MenuRefSpecialEffect fitting;
  fits.BuildPreviewEffects(player, fitting, -1, 9, kItemProtector, kMaleArmour);
  EXPECT_EQ(fits.isNotAbleEquip, 0);
  fits.ComputeAfterAttacks(player, fitting, -1, 9, kMaleArmour, 0);
  // The defence in the row goes from 200 to 300.
  EXPECT_GT(fits.afterI[ZarnMenuPcParam::kDefBase], fits.prevI[ZarnMenuPcParam::kDefBase]);
  fits.ComputeAfterGauges(fitting, player, kItemProtector, kMaleArmour);
  EXPECT_FLOAT_EQ(fits.afterF[ZarnMenuPcParam::kEquipWeightF] - fits.prevF[ZarnMenuPcParam::kEquipWeightF], 8.0f);
  EXPECT_TRUE(MenuProtectorFitsSex(kPlainArmour, player));
  EXPECT_TRUE(MenuProtectorFitsSex(-1, player)) << "no row, no restriction";
}

TEST_F(MenuPcParamPreviewTest, ArrowsRecomputeOnlyTheSlotsHoldingABow) {
  // Slot 2 is the left hand's second slot, the one kAtkSubLeft reports, so the bow is worn without
  // displacing the sword in slot 1.
  Wear(2, kItemWeapon, kBow);
  ZarnMenuPcParam r;
  r.FillPrev(&player, -1.0f);
  // This has to come after FillPrev, which would overwrite the mark. An After value of 7 then
  // shows a copy, and another value shows a calculation.
  for (tl_int32& v : r.prevI) v = 7;  // marks what is copied from Prev
  MenuRefSpecialEffect e;
  r.BuildPreviewEffects(player, e, -1, 4, kItemWeapon, kArrows);
  r.ComputeAfterAttacks(player, e, -1, 4, kArrows, 0);
  EXPECT_EQ(r.afterI[ZarnMenuPcParam::kAtkMainRight], 7) << "the sword does not shoot arrows";
  EXPECT_EQ(r.afterI[ZarnMenuPcParam::kAtkMainLeft], 7) << "the bare left hand neither";
  EXPECT_NE(r.afterI[ZarnMenuPcParam::kAtkSubLeft], 7) << "the bow's slot is recomputed";
  // Being different from 7 is not enough, as -1 would also pass; this rules out a slot left
  // uncomputed.
  EXPECT_GE(r.afterI[ZarnMenuPcParam::kAtkSubLeft], 0);
}

TEST_F(MenuPcParamPreviewTest, TheDebugPageLabelsEveryField) {
  // The root is declared outside the inner block so that it outlives the record and can show, at
  // the end, that the record took its page away.
  DbgMenuStaticLabelNode root{u"root"};
  {
    ZarnMenuPcParam paged;
    paged.BuildDebugPage(&root);
    ASSERT_NE(paged.GetDebugNode(), nullptr);
    // The 22 floats, the 42 integers, the five flags, prevWeight and the four defaults.
    EXPECT_EQ(paged.GetDebugNode()->GetChildCount(), 74u);
    // The node's address is kept to show that a second build reuses the page instead of replacing
    // it.
    const DbgMenuStaticLabelNode* first = paged.GetDebugNode();
    paged.BuildDebugPage(&root);
    EXPECT_EQ(paged.GetDebugNode(), first) << "once";
    EXPECT_EQ(root.GetChildCount(), 1u);
  }
  EXPECT_EQ(root.GetChildCount(), 0u) << "the page leaves with the record";
}

}  // namespace preview
}  // namespace
}  // namespace NS_ZARN
