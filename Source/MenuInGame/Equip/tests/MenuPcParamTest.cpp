// The menus' player record: the per-frame reset, the once-a-frame fill of the current
// values, the previewed equip weight and the discovery and magic-cost rules.
#include <gtest/gtest.h>

#include "Source/GameRule/StatusRules.h"
#include "Source/GameData/PlayerGameData.h"
#include "Source/MenuInGame/Equip/ZarnMenuPcParam.h"
#include "Source/Menu/MenuManLinks.h"

namespace NS_ZARN {
namespace {

TEST(MenuPcParam, AResetMarksEveryValueNotComputedAndClearsTheFrameFlags) {
  ZarnMenuPcParam r;
  r.prevF[ZarnMenuPcParam::kHp] = 5.0f;
  r.afterI[ZarnMenuPcParam::kLuck] = 9;
  r.isUpdateRefParam = r.isPrevEquipOverLap = r.isNotAbleEquip = 1;
  // Set apart from the three flags above because it is the one that has to survive the reset.
  r.isSame = 1;
  r.prevWeight = 3.0f;
  r.soul = 7;
  r.Reset();
  // The value arrays reset to -1 rather than 0, since 0 is a legitimate result for many of them.
  // The separate soul and prevWeight fields go back to 0.
  for (tl_float32 v : r.prevF) EXPECT_EQ(v, -1.0f);
  for (tl_float32 v : r.afterF) EXPECT_EQ(v, -1.0f);
  for (tl_int32 v : r.prevI) EXPECT_EQ(v, -1);
  for (tl_int32 v : r.afterI) EXPECT_EQ(v, -1);
  EXPECT_EQ(r.soul, 0);
  EXPECT_EQ(r.isUpdateRefParam, 0);
  EXPECT_EQ(r.isPrevEquipOverLap, 0);
  EXPECT_EQ(r.isNotAbleEquip, 0);
  EXPECT_EQ(r.prevWeight, 0.0f);
  EXPECT_EQ(r.isSame, 1) << "the frame reset leaves IsSame to the construction";
}

TEST(MenuPcParam, TwoFillsInOneFrameComputeOnceAndTheNextFrameComputesAgain) {
  PlayerGameData player;
  player.param.Hp = 80;
  player.param.MaxHp = 120;
  player.param.Mp = 3;
  player.param.MaxSp = 95;
  player.param.Soul = 4321;
  ZarnMenuPcParam r;
  // The negative second argument means no override, so the equip weight is taken from what the
  // player wears.
  r.FillPrev(&player, -1.0f);
  EXPECT_EQ(r.fillCount, 1);
  EXPECT_EQ(r.prevF[ZarnMenuPcParam::kHp], 80.0f);
  EXPECT_EQ(r.prevF[ZarnMenuPcParam::kMaxHp], 120.0f);
  EXPECT_EQ(r.prevF[ZarnMenuPcParam::kMaxSp], 95.0f);
  EXPECT_EQ(r.prevI[ZarnMenuPcParam::kSoul], 4321);
  EXPECT_EQ(r.soul, 4321);
  EXPECT_EQ(r.prevF[ZarnMenuPcParam::kEquipWeightF], player.equipGameData.GetEquipWeight());
  // Changing HP between the two fills makes a recalculation visible: 80 shows the first values
  // were kept, 10 would show a second pass.
  player.param.Hp = 10;
  r.FillPrev(&player, -1.0f);
  EXPECT_EQ(r.fillCount, 1);
  EXPECT_EQ(r.prevF[ZarnMenuPcParam::kHp], 80.0f) << "the second fill of the frame keeps the first values";
  r.Reset();
  r.FillPrev(&player, 12.5f);
  EXPECT_EQ(r.fillCount, 2);
  EXPECT_EQ(r.prevF[ZarnMenuPcParam::kHp], 10.0f);
  EXPECT_EQ(r.prevF[ZarnMenuPcParam::kEquipWeightF], 12.5f) << "an override of 0 or more replaces the weight";
  r.Reset();
  // A null player is accepted: the counter stays at 2 and the record still counts as unfilled.
  r.FillPrev(nullptr, -1.0f);
  EXPECT_EQ(r.fillCount, 2);
  EXPECT_EQ(r.isUpdateRefParam, 0) << "no game data, nothing filled";
}

TEST(MenuPcParam, ThePreviewedEquipWeight) {
  struct Case {
    const char* what;
    // The expected result is prev - prevWeight + newWeight, for example 20.0 - 3.0 + 5.5 = 22.5,
    // unless a flag is set or the change is tiny, as with 0.00005.
    tl_float32 prev, prevWeight, newWeight;
    bool overlap, notAble;
    tl_float32 after;
  };
  const Case cases[] = {
      {"a heavier weapon adds the change", 20.0f, 3.0f, 5.5f, false, false, 22.5f},
      {"a lighter one takes it off", 20.0f, 3.0f, 1.0f, false, false, 18.0f},
      {"a change below the epsilon keeps Prev exactly", 20.1f, 3.0f, 3.00005f, false, false, 20.1f},
      {"a weapon worn in the other hand keeps the weight", 20.0f, 0.0f, 7.0f, true, false, 20.0f},
      {"a protector the player cannot wear keeps the weight", 20.0f, 0.0f, 9.0f, false, true, 20.0f},
  };
  for (const Case& c : cases) {
    ZarnMenuPcParam r;
    // The inputs are written straight into the record, so the weight rule is tested without a
    // player, a fill or any item rows.
    r.prevF[ZarnMenuPcParam::kEquipWeightF] = c.prev;
    r.prevWeight = c.prevWeight;
    r.isPrevEquipOverLap = c.overlap ? 1 : 0;
    r.isNotAbleEquip = c.notAble ? 1 : 0;
    r.ComputeAfterEquipWeight(c.newWeight);
    EXPECT_FLOAT_EQ(r.afterF[ZarnMenuPcParam::kEquipWeightF], c.after) << c.what;
    // EXPECT_FLOAT_EQ tolerates a few units in the last place. Where the weight is kept, the value
    // has to be Prev itself, not the outcome of subtracting and adding that happens to land close
    // to it.
    if (c.after == c.prev) {
      EXPECT_EQ(r.afterF[ZarnMenuPcParam::kEquipWeightF], c.prev) << c.what;
    }
  }
}

TEST(MenuPcParam, TheCurrentDiscoveryMagicCostAndSlotsComeFromTheRules) {
  struct Case {
    // The heroic value is stored in the player's humanity field.
    tl_int32 heroic, willpower;
    tl_int32 luck;
  };
  // Heroic below 1 gives rate 1.0, 1..5 climbs by 0.075 a point, 10 and more gives 2.1.
  const Case cases[] = {{0, 8, 100}, {3, 8, 165}, {10, 30, 210}, {25, 50, 210}};
  // Luck is the discovery rate times 100: rate 1.0 shows as 100 and 2.1 as 210. Heroic 10 and 25
  // both give 210, which pins the upper limit.
  for (const Case& c : cases) {
    PlayerGameData player;
    player.param.humanity = c.heroic;
    player.param.willpower = c.willpower;
    ZarnMenuPcParam r;
    r.FillPrev(&player, -1.0f);
    EXPECT_EQ(r.prevI[ZarnMenuPcParam::kLuck], c.luck) << "heroic " << c.heroic;
    EXPECT_EQ(r.prevI[ZarnMenuPcParam::kConsumeMagicQuantity], 3) << "no magic-cost state";
    // Compared with the rule function itself, so this checks that the record uses the rule and not
    // what the slot table contains. The null stands for no special effects.
    EXPECT_EQ(r.prevI[ZarnMenuPcParam::kMagicSlotSize], GetMagicSlotCount(&player.param, nullptr));
    EXPECT_EQ(r.prevI[ZarnMenuPcParam::kSaTolerance], 0) << "no protectors, no super armour";
    EXPECT_GE(r.prevI[ZarnMenuPcParam::kDefBase], 0) << "the defence is computed (never left at -1)";
    // FillPrev leaves this attack value at -1, so a reader must not take it for a computed one
    // after the fill alone.
    EXPECT_EQ(r.prevI[ZarnMenuPcParam::kAtkMainLeft], -1) << "the attacks are not the protector block's";
    // Nothing worn: the defaults without equipment are the defences themselves.
    EXPECT_EQ(r.defBaseDefault, r.prevI[ZarnMenuPcParam::kDefBase]);
    EXPECT_EQ(r.defMagicDefault, r.prevI[ZarnMenuPcParam::kDefMagic]);
    EXPECT_EQ(r.defFireDefault, r.prevI[ZarnMenuPcParam::kDefFire]);
    EXPECT_EQ(r.defThunderDefault, r.prevI[ZarnMenuPcParam::kDefThunder]);
  }
  EXPECT_EQ(MenuConsumeMagicQuantity(false, false), 3);
  // Both states together return to the plain 3. They are not applied in turn: a cut to two thirds
  // and then a doubling would give 4.
  EXPECT_EQ(MenuConsumeMagicQuantity(true, true), 3);
  EXPECT_EQ(MenuConsumeMagicQuantity(true, false), 2);
  EXPECT_EQ(MenuConsumeMagicQuantity(false, true), 6);
}

// A plain function, because SetMenuPcParamReset is handed a function pointer.
void ResetTheRecord() { GetMenuPcParam().Reset(); }

TEST(MenuPcParam, TheMenuUpdateStartsTheInstalledRecordEmpty) {
  PlayerGameData player;
  player.param.Hp = 44;
  ZarnMenuPcParam& r = GetMenuPcParam();
  // GetMenuPcParam returns a shared record that outlives a single test. It is emptied first, or an
  // earlier fill could make the next one do nothing.
  r.Reset();
  r.FillPrev(&player, -1.0f);
  ASSERT_EQ(r.isUpdateRefParam, 1);
  MenuManLinks gate;
  // With no reset function installed the update leaves the record alone.
  gate.UpdateMenuPcParam();
  EXPECT_EQ(r.isUpdateRefParam, 1) << "no record installed, nothing reset";
  SetMenuPcParamReset(&ResetTheRecord);
  gate.UpdateMenuPcParam();
  // The function is removed before the checks so that it does not stay installed for later tests.
  // The one ASSERT that could leave the test early comes before the installation.
  SetMenuPcParamReset(nullptr);
  EXPECT_EQ(r.isUpdateRefParam, 0);
  EXPECT_EQ(r.prevF[ZarnMenuPcParam::kHp], -1.0f);
}

}  // namespace
}  // namespace NS_ZARN
