// The rules' view of a player's game data: the equipment block's weight and attuned magic,
// and the attunement slots the game data asks of the rules.
#include <gtest/gtest.h>

#include "Source/GameData/GameDataLinks.h"
#include "Source/GameData/PlayerGameData.h"
#include "Source/GameRule/StatusRules.h"
#include "Source/GameRule/tests/RuleTestSupport.h"

namespace gamedatarulestest {

using namespace NS_ZARN;
using paramgen::RuleRow;

class GameDataRulesTest : public ruletest::RuleTest {};

// A null player has weight 0 but passes the magic check, while a player without the spell attuned
// fails it, so the two cases must stay distinct.
TEST_F(GameDataRulesTest, EquipWeightAndMagicUsesComeFromTheEquipmentBlock) {
  const auto& w = paramgen::EquipParamWeaponType();
  LoadTable(w, {{100000, RuleRow(w).Set("weight", 3.5)}});
  const auto& m = paramgen::MagicType();
  // Row 4000 has useCount 1, yet one attuned copy covers a request for 3 and refuses 4, so the
  // request is not compared with useCount directly. The -1 in row 4100 sets no such limit: 1000
  // passes.
  LoadTable(m, {{4000, RuleRow(m).Set("useCount", 1)}, {4100, RuleRow(m).Set("useCount", -1)}});
  RuleGameDataLink& link = GetRuleGameDataLink();
  EXPECT_EQ(0.0f, link.GetEquipWeight(nullptr));
  EXPECT_TRUE(link.EquippedMagicHasUses(nullptr, 4000, 1));

  PlayerGameData data;
  EquipGameData& e = data.equipGameData;
  EXPECT_EQ(0.0f, link.GetEquipWeight(&data));
  // AddItem's result goes straight into SetSlot, so the weapon is in the inventory before slot 1
  // refers to it.
  e.SetSlot(1, 100000, e.AddItem(kItemWeapon, 100000, 1, false, false), false);
  EXPECT_FLOAT_EQ(3.5f, link.GetEquipWeight(&data));

  EXPECT_FALSE(link.EquippedMagicHasUses(&data, 4000, 1));  // not attuned
  e.GetMagicData()->SetMagicSlot(0, 4000);
  EXPECT_TRUE(link.EquippedMagicHasUses(&data, 4000, 3));
  EXPECT_FALSE(link.EquippedMagicHasUses(&data, 4000, 4));
  e.GetMagicData()->SetMagicSlot(1, 4100);
  EXPECT_TRUE(link.EquippedMagicHasUses(&data, 4100, 1000));
}

// The rule function, the game data link and the magic data must agree on the slot count for the
// same statistics. The rule function's answer is the expected value, so no slot number is fixed
// here.
TEST_F(GameDataRulesTest, AttunementSlotsFollowTheStatistics) {
  PlayerGameData data;
  for (tl_int32 willpower : {0, 10, 19, 50, 99}) {
    data.param.willpower = willpower;
    EXPECT_EQ(GetMagicSlotCount(&data.param, nullptr), GetGameDataLinks().GetMagicSlotCount(data, nullptr)) << willpower;
    EXPECT_EQ(GetMagicSlotCount(&data.param, nullptr), data.equipGameData.GetMagicData()->AttunementSlotCapacity(nullptr));
  }
}

}  // namespace gamedatarulestest
