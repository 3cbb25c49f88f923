/*
 * Tests the equipment rules on a player whose goods, weapon and armour rows are made up in the
 * fixture. Items are added to the inventory, put into slots by inventory index, and then consumed,
 * worn, weighed or unequipped. Slots 0 to 3 hold weapons, 4 to 7 ammunition, 8 to 11 armour and 15
 * to 19 the quick items. The last test patches saved bytes to see which indices and selectors
 * survive a read.
 */
#include <gtest/gtest.h>

#include "Source/GameData/EquipGameData.h"
#include "Source/GameData/PlayerGameData.h"
#include "Source/GameData/tests/GameDataTestSupport.h"

using namespace NS_ZARN;
using gamedatatest::MemoryIn;
using gamedatatest::MemoryOut;
using gamedatatest::PutWord;
using paramgen::RuleRow;

namespace equipgamedatatest {

constexpr tl_int32 kFive = 10;        // maximum count 5
constexpr tl_int32 kSingle = 20;      // only one may be held
constexpr tl_int32 kQuick = 30;       // put into a free quick slot when obtained
constexpr tl_int32 kFlask = 40;       // refillable, used up on use
constexpr tl_int32 kEmptyFlask = 41;  // its used-up form
constexpr tl_int32 kSword = 100000;
constexpr tl_int32 kArrow = 2000000;
constexpr tl_int32 kArmor = 300000;

class EquipTest : public gamedatatest::ParamTest {
 protected:
  // The rows differ in the flags and limits the tests rely on. The flask and the empty flask name
  // each other as linked item, so that consuming and refilling can turn one into the other and
  // back.
  void SetUp() override {
    ParamTest::SetUp();
    const auto& g = paramgen::EquipParamGoodsType();
    LoadTable(g, {{kFive, RuleRow(g).Set("maxCount", 5).Set("useFlags", 0x80).Set("weight", 0.5)},
                  {kSingle, RuleRow(g).Set("flags", 0x04)},
                  {kQuick, RuleRow(g).Set("useFlags", 0xC0).Set("flags", 0x01).Set("maxCount", 20)},
                  {kFlask, RuleRow(g).Set("useFlags", 0x80).Set("flags70", 0x01).Set("linkedItem", kEmptyFlask).Set("maxCount", 5)},
                  {kEmptyFlask, RuleRow(g).Set("flags", 0x80).Set("linkedItem", kFlask).Set("maxCount", 1)},
                  {1033, RuleRow(g).Set("useFlags", 0x80)}});
    const auto& w = paramgen::EquipParamWeaponType();
    LoadTable(w, {{kSword, RuleRow(w).Set("weight", 2.5).Set("baseDurability", 100).Set("maxDurability", 100)},
                  {kArrow, RuleRow(w).Set("category", 13).Set("weight", 0.1)}});
    const auto& p = paramgen::EquipParamProtectorType();
    LoadTable(p, {{kArmor, RuleRow(p).Set("weight", 4.0).Set("baseDurability", 100).Set("maxDurability", 100)}});
  }
  PlayerGameData player;
  // Refers into player, which has to be declared first so that it is constructed before this
  // reference is bound.
  EquipGameData& e = player.equipGameData;
};

TEST_F(EquipTest, AddItemStacksAndRefuses) {
  const tl_int32 i = e.AddItem(kItemGoods, kFive, 4, false, false);
  ASSERT_GE(i, 0);
  // With 4 held and a maximum of 5, adding 3 fills the stack to 5 and still reports failure with
  // error 2. A caller must not take -1 to mean that nothing was added.
  EXPECT_EQ(-1, e.AddItem(kItemGoods, kFive, 3, false, false));
  EXPECT_EQ(2, e.m_lastError);
  EXPECT_EQ(5, e.GetEntryQuantity(i));
  // Adding 0 to a full stack succeeds and clears the error left by the call before.
  EXPECT_EQ(i, e.AddItem(kItemGoods, kFive, 0, false, false));
  EXPECT_EQ(0, e.m_lastError);

  const tl_int32 single = e.AddItem(kItemGoods, kSingle, 1, false, false);
  ASSERT_GE(single, 0);
  EXPECT_EQ(-1, e.AddItem(kItemGoods, kSingle, 1, false, false));
  EXPECT_EQ(2, e.m_lastError);
  EXPECT_EQ(1, e.GetEntryQuantity(single));

  // 0x30000000 is no known category, which gives error 4 rather than the 2 of a full stack.
  EXPECT_EQ(-1, e.AddItem(0x30000000, kSword, 1, false, false));
  EXPECT_EQ(4, e.m_lastError);
  const tl_int32 sword = e.AddItem(kItemWeapon, kSword, 1, false, false);
  EXPECT_NE(sword, e.AddItem(kItemWeapon, kSword, 1, false, false));  // one entry per sword
  EXPECT_EQ(100, e.GetInventoryEntry(sword)->durability);
}

TEST_F(EquipTest, QuickSlotGoodsLandInTheFirstFreeQuickSlot) {
  // Slots 15 and 16 are quick positions 0 and 1, so the first free one is slot 17, position 2.
  e.SetSlot(15, kFive, e.AddItem(kItemGoods, kFive, 1, false, false), false);
  e.SetSlot(16, kSingle, e.AddItem(kItemGoods, kSingle, 1, false, false), false);
  e.SyncQuickSlotSelection();
  const tl_int32 quick = e.AddItem(kItemGoods, kQuick, 1, false, false);
  EXPECT_EQ(quick, e.GetSlotInventoryIndex(17));
  EXPECT_EQ(kQuick, e.GetSlotItemId(17));
  EXPECT_EQ(quick, e.GetQuickItems().GetQuickIndex(2));

  PlayerGameData other;
  EquipGameData& full = other.equipGameData;
  // All five slots share one stack, and the five additions bring it exactly to its maximum of 5,
  // so every call still returns its index.
  for (tl_int32 s = 15; s < 20; ++s) full.SetSlot(s, kFive, full.AddItem(kItemGoods, kFive, 1, false, false), false);
  full.SyncQuickSlotSelection();
  const tl_int32 notEquipped = full.AddItem(kItemGoods, kQuick, 1, false, false);
  ASSERT_GE(notEquipped, 0);
  EXPECT_EQ(-1, full.FindSlotOfInventoryIndex(notEquipped));
  // noAutoEquip keeps it out of a free slot too.
  PlayerGameData third;
  const tl_int32 kept = third.equipGameData.AddItem(kItemGoods, kQuick, 1, false, true);
  EXPECT_EQ(-1, third.equipGameData.FindSlotOfInventoryIndex(kept));
}

TEST_F(EquipTest, ConsumingItems) {
  // Item 1033 reports 1 and keeps its single unit after a normal use.
  const tl_int32 unlimited = e.AddItem(kItemGoods, 1033, 1, false, false);
  EXPECT_EQ(1, e.ConsumeItem(unlimited, -1, false, false, false));
  EXPECT_EQ(1, e.GetEntryQuantity(unlimited));

  // The last charge of a refillable item turns it into its linked item at its maximum.
  const tl_int32 flask = e.AddItem(kItemGoods, kFlask, 1, false, false);
  // The entry keeps its inventory index when it turns into the empty flask, so slots that point to
  // it stay valid. The 1 returned is the quantity of the empty form.
  EXPECT_EQ(1, e.ConsumeItem(flask, -1, false, false, false));
  EXPECT_EQ(kEmptyFlask, e.GetInventoryEntry(flask)->itemId);
  EXPECT_EQ(1, e.GetEntryQuantity(flask));
  // Refilling at rest turns it back with one charge.
  EXPECT_TRUE(e.RefillGoodsByOne());
  EXPECT_EQ(kFlask, e.GetInventoryEntry(flask)->itemId);
  EXPECT_EQ(1, e.GetEntryQuantity(flask));
  EXPECT_TRUE(e.RefillGoodsTo(4));
  EXPECT_EQ(4, e.GetEntryQuantity(flask));
  // keepEmpty removes it instead.
  e.ConsumeItem(flask, -4, false, true, false);
  EXPECT_EQ(nullptr, e.GetInventory().GetEnabledEntry(flask));

  // The last arrow held in slot 6 empties the slot and removes the entry.
  const tl_int32 arrows = e.AddItem(kItemWeapon, kArrow, 1, false, false);
  e.SetSlot(6, kArrow, arrows, false);
  EXPECT_EQ(0, e.ConsumeItem(arrows, -1, false, false, false));
  EXPECT_EQ(-1, e.GetSlotItemId(6));
  EXPECT_EQ(-1, e.GetSlotInventoryIndex(6));
  EXPECT_EQ(nullptr, e.GetInventory().GetEnabledEntry(arrows));

  // Goods not used up on use keep their quantity unless forced.
  const tl_int32 single = e.AddItem(kItemGoods, kSingle, 1, false, false);
  EXPECT_EQ(1, e.ConsumeItem(single, -1, false, false, false));
  EXPECT_EQ(0, e.ConsumeItem(single, -1, true, false, false));
  // An index of -1 is harmless: nothing is consumed and the result is 0 or false.
  EXPECT_EQ(0, e.ConsumeItem(-1, -1, true, false, false));
  EXPECT_FALSE(e.ConsumeUsedItem(-1, false));
}

TEST_F(EquipTest, UnequippingAWeaponSlotPutsTheBareHandIn) {
  // The bare hand is not in the inventory at first; the first unequip adds it, and later ones
  // reuse that entry.
  EXPECT_EQ(-1, e.FindInventoryIndex(EquipGameData::kBareHand, kItemWeapon));
  e.UnequipSlot(1);
  const tl_int32 hand = e.FindInventoryIndex(EquipGameData::kBareHand, kItemWeapon);
  ASSERT_GE(hand, 0);
  EXPECT_EQ(hand, e.GetSlotInventoryIndex(1));
  EXPECT_EQ(EquipGameData::kBareHand, e.GetSlotItemId(1));
  EXPECT_TRUE(e.IsSlotAtDefault(1));
  e.UnequipSlot(3);
  EXPECT_EQ(hand, e.GetSlotInventoryIndex(3));  // the same bare hand
  e.UnequipSlot(9);
  // Slot 9 is the second armour slot, so its default is 900000 + 1000 * (9 - 8) = 901000.
  EXPECT_EQ(901000, e.GetSlotItemId(9));
  EXPECT_GE(e.GetSlotInventoryIndex(9), 0);
  e.UnequipAndRemoveAll();
  for (tl_int32 i = 0; i <= e.GetInventory().GetTailIndex(); ++i) EXPECT_EQ(nullptr, e.GetInventory().GetEnabledEntry(i));
}

TEST_F(EquipTest, EquipWeightSkipsAmmunitionAndCountsStacks) {
  const tl_int32 sword = e.AddItem(kItemWeapon, kSword, 1, false, false);
  // AddItem makes one entry per sword, so the quantity is set by hand to show that weight is
  // multiplied by it.
  e.GetInventoryEntry(sword)->quantity = 2;
  e.SetSlot(0, kSword, sword, false);
  e.SetSlot(4, kArrow, e.AddItem(kItemWeapon, kArrow, 50, false, false), false);
  e.SetSlot(9, kArmor, e.AddItem(kItemProtector, kArmor, 1, false, false), false);
  // The equipped weight is 5 + 4 = 9. The inventory sum also counts the 50 arrows, which add 5 and
  // make 14.
  EXPECT_FLOAT_EQ(2.5f * 2 + 4.0f, e.GetEquipWeight());
  EXPECT_FLOAT_EQ(2.5f * 2 + 4.0f + 0.1f * 50, e.SumInventoryItemValues());
}

TEST_F(EquipTest, DurabilityStatesAndWear) {
  const tl_int32 armor = e.AddItem(kItemProtector, kArmor, 1, false, false);
  e.SetSlot(9, kArmor, armor, false);
  const struct {
    tl_int32 durability;
    tl_int32 state;
  } cases[] = {{100, 0}, {31, 0}, {30, 1}, {1, 1}, {0, 2}};
  for (const auto& c : cases) {
    ASSERT_TRUE(e.GetInventory().SetDurability(armor, c.durability));
    EXPECT_EQ(c.state, e.GetSlotDurabilityState(9)) << c.durability;
  }
  const tl_int32 hand = e.AddItem(kItemWeapon, 950000, 1, false, false);  // no row: maximum 0
  e.SetSlot(2, 950000, hand, false);
  // A maximum of 0 must not make the slot look broken.
  EXPECT_EQ(0, e.GetSlotDurabilityState(2));

  const tl_int32 sword = e.AddItem(kItemWeapon, kSword, 1, false, false);
  e.SetSlot(1, kSword, sword, false);
  e.GetInventoryEntry(sword)->accumulatedDurability = 7;
  // The 5 points of wear join the 7 already collected. That makes 12, which reaches the limit of
  // 10, so one point of durability is lost and 2 stay collected.
  EXPECT_TRUE(e.WearWeaponSlot(1, 5, 10));
  EXPECT_EQ(99, e.GetSlotItemDurability(1));
  EXPECT_EQ(2, e.GetInventoryEntry(sword)->accumulatedDurability);
  EXPECT_TRUE(e.AddWeaponDurability(1, 500));
  EXPECT_EQ(100, e.GetSlotItemDurability(1));
  EXPECT_TRUE(e.AddWeaponDurability(1, -500));
  EXPECT_EQ(0, e.GetSlotItemDurability(1));
  // Slot 8 is an armour slot and slot 20 is past the last slot, so both calls are refused.
  EXPECT_FALSE(e.AddWeaponDurability(8, 1));
  EXPECT_FALSE(e.WearWeaponSlot(20, 5, 10));
}

TEST_F(EquipTest, PackedSelections) {
  ChrAsm& a = e.GetAssembly();
  a.armStyle = 3;
  a.selections[ChrAsm::kLeft] = 1;
  // The arm style sits in the low bits and the left selection in bit 9: 0x200 + 3 = 0x203.
  EXPECT_EQ(0x203, e.PackEquipSelection16());
  a.armStyle = 1;
  a.selections[ChrAsm::kLeft] = 0;
  a.selections[ChrAsm::kRight] = 1;
  a.selections[ChrAsm::kLeftBolt] = 1;
  // In the 32-bit form the two set selections give 0x80000000 and 0x04000000, and the arm style
  // gives the 1.
  EXPECT_EQ(0x84000001u, e.PackEquipSelection32());
  // 0x7E00 has bits 9 to 14 set, one for each of the six selections, and the remaining 2 is the
  // arm style.
  e.UnpackEquipSelection16(0x7E02);
  EXPECT_EQ(2, a.armStyle);
  for (tl_int32 s = 0; s < ChrAsm::kSelections; ++s) EXPECT_EQ(1, a.selections[s]) << s;
}

TEST_F(EquipTest, QuickSelectionFollowsItsPosition) {
  tl_int32 idx[5];
  for (tl_int32 k = 0; k < 5; ++k) {
    // Automatic equipping is turned off so that each item sits only in the slot SetSlot gives it.
    idx[k] = e.AddItem(kItemGoods, 500 + k, 1, false, true);
    e.SetSlot(15 + k, 500 + k, idx[k], false);
  }
  e.SyncQuickSlotSelection();
  // m_selected holds an inventory index, not a position, so the position has to be worked out
  // again whenever a slot changes.
  e.GetQuickItems().m_selected = idx[2];
  // The selected item leaves position 2 and another moves in.
  e.SetSlot(17, 600, e.AddItem(kItemGoods, 600, 1, false, true), false);
  e.SyncQuickSlotSelection();
  EXPECT_EQ(e.GetSlotInventoryIndex(17), e.GetQuickItems().m_selected);
  // Position 2 empty: the next non-empty position, 3.
  e.UnequipSlot(17);
  e.SyncQuickSlotSelection();
  EXPECT_EQ(idx[3], e.GetQuickItems().m_selected);
  // A selection in no position: the first from position 0 on.
  e.GetQuickItems().m_selected = 12345;
  e.SyncQuickSlotSelection();
  EXPECT_EQ(idx[0], e.GetQuickItems().m_selected);
}

// Saved slot indices outside the inventory and selectors other than 0 and 1.
TEST_F(EquipTest, ReadChecksSlotIndicesAndSelectors) {
  MemoryOut out;
  ASSERT_TRUE(e.Write(out));
  const struct {
    tl_int32 saved;
    tl_int32 localRead;
    tl_int32 remoteRead;
  } cases[] = {{5, 5, 5}, {40, 40, -1}, {2047, 2047, -1}, {2048, -1, -1}, {-9, -1, -1}, {0x7FFFFFFF, -1, -1}};
  for (const auto& c : cases) {
    std::vector<std::uint8_t> bytes = out.bytes;
    for (int s = 0; s < 20; ++s) PutWord(bytes, static_cast<size_t>(4 * s), c.saved);
    // The six selectors start at byte 84, after the 80 bytes of slot indices and one more word
    // that is left as written.
    for (int s = 0; s < 6; ++s) PutWord(bytes, static_cast<size_t>(84 + 4 * s), c.saved);
    for (bool local : {true, false}) {
      PlayerGameData reader(local);
      std::vector<std::uint8_t> input = bytes;
      if (!local) input.resize(input.size() - 32);  // no gesture slots
      MemoryIn in(input);
      ASSERT_TRUE(reader.equipGameData.Read(in, 58));
      for (tl_int32 s = 0; s < 20; ++s) {
        EXPECT_EQ(local ? c.localRead : c.remoteRead, reader.equipGameData.GetSlotInventoryIndex(s)) << c.saved;
      }
      for (tl_int32 s = 0; s < ChrAsm::kSelections; ++s) {
        // Only a saved 1 is kept as 1; every other value, such as 5 or 2048, is read as 0.
        EXPECT_EQ(c.saved == 1 ? 1 : 0, reader.equipGameData.GetAssembly().selections[s]);
      }
      // These calls follow the slot indices into the inventory, so an index that had slipped
      // through would be used here.
      reader.equipGameData.GetEquipWeight();
      reader.equipGameData.GetEquippedAmmoQuantity(0);
    }
  }
}

}  // namespace equipgamedatatest
