// The player characters' links the combat family installs: the lock-on target of the
// attack direction.
#include <gtest/gtest.h>

#include "Source/Game/Chr/PlayerInsLinks.h"
#include "Source/Game/Combat/ActPntManImp.h"
#include "Source/Game/Combat/LockTgtManImp.h"
#include "Source/Game/Combat/PlayerCombatLinks.h"
#include "Source/GameData/PlayerGameData.h"

namespace {

using namespace NS_ZARN;

TEST(PlayerCombatLinks, LockOnTargetIsTheFirstCurrentNodeInLockMode) {
  tl_float32 position[4] = {};
  tl_int32 createValue = -1;
  EXPECT_FALSE(FindLockOnTarget(position, createValue));  // no manager

  ActPntManImp points;
  LockTgtManImp* lock = LockTgtManImp::Create();
  ASSERT_NE(lock, nullptr);
  LockTgtNode* first = lock->AppendNode(points.AddPoint(0x10000002));
  LockTgtNode* second = lock->AppendNode(points.AddPoint(0x10000003));
  ASSERT_TRUE(first && second);
  first->position = {1.0f, 2.0f, 3.0f, 1.0f};
  second->position = {4.0f, 5.0f, 6.0f, 1.0f};
  second->flags |= LockTgtNode::kCurrent;
  EXPECT_FALSE(FindLockOnTarget(position, createValue));  // not in lock mode
  lock->IsLockMode = true;
  ASSERT_TRUE(FindLockOnTarget(position, createValue));
  EXPECT_EQ(position[0], 4.0f);
  EXPECT_EQ(position[2], 6.0f);
  EXPECT_EQ(createValue, 0);  // no character behind the point
  second->flags &= static_cast<tl_uint8>(~LockTgtNode::kCurrent);
  EXPECT_FALSE(FindLockOnTarget(position, createValue));
  LockTgtManImp::Destroy();
}

TEST(PlayerCombatLinks, TheHoldRequestCancelsTheLock) {
  GetPlayerInsLinks().RaiseLockOnHoldRequest();  // no manager: nothing happens
  LockTgtManImp* lock = LockTgtManImp::Create();
  ASSERT_NE(lock, nullptr);
  EXPECT_EQ(lock->cancelRequest, 0);
  GetPlayerInsLinks().RaiseLockOnHoldRequest();
  EXPECT_EQ(lock->cancelRequest, 1);
  LockTgtManImp::Destroy();
}

}  // namespace

namespace playergamedatalinks {

using namespace NS_ZARN;

// The player's links answer from the game data's equipment block and soul count.
TEST(PlayerCombatLinks, GameDataSeamsReachTheEquipmentBlock) {
  PlayerInsLinks& links = GetPlayerInsLinks();
  PlayerGameData data;
  EquipGameData& e = data.equipGameData;
  EXPECT_EQ(&e.GetAssembly(), links.GetEquipAsm(&data));
  EXPECT_EQ(nullptr, links.GetEquipAsm(nullptr));
  EXPECT_EQ(&e.GetBodyScale(), links.GetBodyScale(&data));

  // Souls: the applied change, within 0..999999999.
  EXPECT_EQ(500, links.AddSoul(&data, 500));
  EXPECT_EQ(-500, links.AddSoul(&data, -800));
  EXPECT_EQ(0, data.GetSoul());
  data.SetSoul(PlayerGameData::kMaxSoul - 10);
  EXPECT_EQ(10, links.AddSoul(&data, 1000));

  // Slots: unequipping a weapon slot puts the bare hand in; its entry's count is read.
  links.UnequipSlot(&data, 1);
  const tl_int32 hand = e.GetSlotInventoryIndex(1);
  ASSERT_GE(hand, 0);
  EXPECT_EQ(900000, e.GetSlotItemId(1));
  EXPECT_EQ(1, links.GetSlotItemCount(&data, 1));
  EXPECT_EQ(0, links.GetSlotItemCount(&data, 4));
  EXPECT_TRUE(links.TakeEquipChanged(&data));
  EXPECT_TRUE(links.GetWeaponFlag(&data, 1));
  links.ClearWeaponFlags(&data);
  EXPECT_FALSE(links.TakeEquipChanged(&data));

  // Goods by id, their use and the quick selection.
  const tl_int32 goods = e.AddItem(kItemGoods, 380, 3, false, true);
  EXPECT_EQ(goods, links.FindInventoryIndex(&data, 380));
  EXPECT_EQ(3, links.UseInventoryItem(&data, goods, true));
  e.SetSlot(15, 380, goods, false);
  e.SyncQuickSlotSelection();
  EXPECT_EQ(380, links.GetSelectedItemId(&data));
  EXPECT_EQ(goods, links.GetReportedInventoryIndex(&data));
  EXPECT_FALSE(links.HasPendingEquipRequest(&data));
  e.m_useRequestItemFromMenu = goods;
  EXPECT_TRUE(links.HasPendingEquipRequest(&data));
  links.DropPendingEquipRequest(&data);
  EXPECT_FALSE(links.HasPendingEquipRequest(&data));

  // Attuned magic.
  EquipMagicData& magic = *e.GetMagicData();
  magic.m_slots[0] = {5000, 0};
  magic.m_slots[1] = {5100, 0};
  links.SelectMagic(&data, 5100);
  EXPECT_EQ(1, links.GetAttunementIndex(&data));
  EXPECT_EQ(5100, links.GetAttunedMagicId(&data, 1));
  EXPECT_EQ(-1, links.GetAttunedMagicId(&data, 12));
  EXPECT_EQ(-1, links.GetAttunementIndex(nullptr));
}

}  // namespace playergamedatalinks
