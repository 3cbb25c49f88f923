// The game flow's game-data steps over the local player's registered game data.
#include <gtest/gtest.h>

#include "Source/GameData/PlayerGameData.h"
#include "Source/Task/GameFlowLinks.h"

namespace gamedataflowtest {

using namespace NS_ZARN;

TEST(GameDataFlow, UnequipAllSlotsEmptiesTheLocalPlayersEquipment) {
  GameFlowLinks links;
  links.UnequipAllSlots();  // no game data registered: nothing happens
  PlayerGameData data;
  EquipGameData& e = data.equipGameData;
  const tl_int32 sword = e.AddItem(kItemWeapon, 100000, 1, false, false);
  e.SetSlot(1, 100000, sword, false);
  e.SetSlot(15, 380, e.AddItem(kItemGoods, 380, 2, false, true), false);
  e.SyncQuickSlotSelection();
  RegisterLocalPlayerGameData(&data);
  links.UnequipAllSlots();
  RegisterLocalPlayerGameData(nullptr);
  for (tl_int32 i = 0; i < e.GetInventory().GetCapacity(); ++i) EXPECT_EQ(nullptr, e.GetInventory().GetEnabledEntry(i)) << i;
  EXPECT_EQ(900000, e.GetSlotItemId(1));
  EXPECT_EQ(-1, e.GetSlotItemId(15));
  EXPECT_EQ(-1, e.GetQuickItems().m_selected);
}

}  // namespace gamedataflowtest
