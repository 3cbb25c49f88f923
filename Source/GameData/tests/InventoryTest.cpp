/*
 * Checks the inventory table: where entries are placed, how quantities and wear are limited, how
 * the display order is kept and how the table is saved and read. One array of entries is split
 * into a front part for event items and a general part behind it, with a tail index bounding the
 * used entries. Parameter rows loaded by the fixture decide the part, the maximum quantity and the
 * sort key of an item. The saved form has one fixed size whatever the table's capacity, and
 * reading it converts old sort keys and limits the tail to the table.
 */
#include <gtest/gtest.h>

#include "Source/GameData/EquipInventoryData.h"
#include "Source/GameData/tests/GameDataTestSupport.h"

using namespace NS_ZARN;
using gamedatatest::GetWord;
using gamedatatest::MemoryIn;
using gamedatatest::MemoryOut;
using gamedatatest::PutWord;
using paramgen::RuleRow;

namespace inventorytest {

constexpr tl_int32 kKey = 2000;       // an event item (goods type 1)
constexpr tl_int32 kKey2 = 2001;
constexpr tl_int32 kPotion = 300;     // goods whose row maximum is 0
constexpr tl_int32 kSword = 100000;
// Category 13 lets this weapon stack up to 999, while kSword has a maximum of 1.
constexpr tl_int32 kArrow = 2000000;
constexpr tl_int32 kAxe = 700000;     // sort id 7

class InventoryTest : public gamedatatest::ParamTest {
 protected:
  // The base SetUp must run first, since LoadTable needs the managers it creates.
  void SetUp() override {
    ParamTest::SetUp();
    const auto& g = paramgen::EquipParamGoodsType();
    LoadTable(g, {{kKey, RuleRow(g).Set("goodsType", 1).Set("inventorySortId", 9)},
                  {kKey2, RuleRow(g).Set("goodsType", 1)},
                  {kPotion, RuleRow(g).Set("maxCount", 0).Set("inventorySortId", 3)}});
    const auto& w = paramgen::EquipParamWeaponType();
    // The sword and weapon 800000 share old sort id 12 but have new sort ids 2 and 40. This makes
    // the conversion of old keys show which row it picks.
    LoadTable(w, {{kSword, RuleRow(w).Set("inventorySortId", 2).Set("oldSortId", 12)},
                  {kAxe, RuleRow(w).Set("inventorySortId", 7).Set("maxDurability", 80)},
                  {kArrow, RuleRow(w).Set("category", 13)},
                  {800000, RuleRow(w).Set("inventorySortId", 40).Set("oldSortId", 12)}});
  }
};

TEST_F(InventoryTest, EventItemsAndOtherItemsFillTheirOwnParts) {
  // The capacity is 2048 with the first 64 entries kept for event items, so general items start at
  // index 64 and 2048 - 64 = 1984 of them fit.
  EquipInventoryData inv(2048, 64);
  EXPECT_EQ(0, inv.AddEntry(kKey, kItemGoods, 1, {}));
  EXPECT_EQ(64, inv.AddEntry(kSword, kItemWeapon, 1, {}));
  EXPECT_EQ(65, inv.AddEntry(kPotion, kItemGoods, 1, {}));
  EXPECT_EQ(1, inv.GetEventCount());
  EXPECT_EQ(2, inv.GetGeneralCount());
  // Entries 64 and 65 are taken, so this fills the rest. ASSERT ends the test at the first wrong
  // index instead of reporting nearly two thousand.
  for (tl_int32 i = 66; i < 2048; ++i) ASSERT_EQ(i, inv.AddEntry(kSword, kItemWeapon, 1, {}));
  EXPECT_EQ(-1, inv.AddEntry(kSword, kItemWeapon, 1, {}));
  EXPECT_FALSE(inv.HasRoom());
  EXPECT_EQ(1, inv.AddEntry(kKey2, kItemGoods, 1, {}));  // the event part still has room
  EXPECT_EQ(1984, inv.GetGeneralCount());
  // Removing the tail entry lowers the tail even when the entry below is free.
  EXPECT_TRUE(inv.RemoveEntry(2046));
  EXPECT_TRUE(inv.RemoveEntry(2047));
  EXPECT_EQ(2046, inv.GetTailIndex());
  EXPECT_TRUE(inv.HasRoom());
  // The tail is now 2046, so index 2047 lies above it and is refused, as are a negative index and
  // one beyond the capacity.
  EXPECT_FALSE(inv.RemoveEntry(2047));
  EXPECT_FALSE(inv.RemoveEntry(-1));
  EXPECT_FALSE(inv.RemoveEntry(4096));
}

TEST_F(InventoryTest, QuantitiesStopAtTheMaximum) {
  EquipInventoryData inv(2048, 64);
  // 990 + 20 would be 1010, so the count stops at 999 and the overflow flag is set. The next call
  // writes the flag back to false, so a caller may reuse the variable.
  const tl_int32 arrows = inv.AddEntry(kArrow, kItemWeapon, 990, {});
  bool overflow = false;
  EXPECT_EQ(999, inv.AddQuantity(arrows, 20, &overflow));
  EXPECT_TRUE(overflow);
  EXPECT_EQ(998, inv.AddQuantity(arrows, -1, &overflow));
  EXPECT_FALSE(overflow);
  // A row maximum of 0 does not mean none may be held: the limit becomes 99, so 90 + 50 ends
  // there.
  const tl_int32 potion = inv.AddEntry(kPotion, kItemGoods, 90, {});
  EXPECT_EQ(99, inv.AddQuantity(potion, 50, &overflow));
  EXPECT_TRUE(overflow);
  EXPECT_EQ(1, inv.GetMaxCount(inv.AddEntry(kSword, kItemWeapon, 1, {})));
  EXPECT_EQ(99, inv.GetMaxCount(inv.AddEntry(9999, kItemGoods, 1, {})));  // no row
  EXPECT_EQ(0, inv.AddQuantity(5000, 1));  // outside the table: nothing
}

TEST_F(InventoryTest, DisplayIndexIsSortKeyTimes4096PlusIndex) {
  EquipInventoryData inv(2048, 64);
  // Six swords take indices 64 to 69, which puts the axe at 70.
  for (tl_int32 i = 64; i < 70; ++i) inv.AddEntry(kSword, kItemWeapon, 1, {});
  ASSERT_EQ(70, inv.AddEntry(kAxe + 5, kItemWeapon, 1, {}));
  // A weapon's sort key is its sort id times 100 plus its offset from the base row: 7 * 100 + 5 =
  // 705. Multiplying by 4096 leaves the low 12 bits for the table index, which keeps equal keys
  // apart.
  EXPECT_EQ(705 * 4096 + 70, inv.GetEntry(70)->displayIndex);
  // Goods use the sort id without the factor of 100, and an item without a row gets key 0.
  EXPECT_EQ(9 * 4096 + 0, inv.GetEntry(inv.AddEntry(kKey, kItemGoods, 1, {}))->displayIndex);
  EXPECT_EQ(0 * 4096 + 71, inv.GetEntry(inv.AddEntry(9999, kItemGoods, 1, {}))->displayIndex);
  inv.GetEntry(70)->displayIndex = 5;
  inv.RecomputeDisplayIndices();
  EXPECT_EQ(705 * 4096 + 70, inv.GetEntry(70)->displayIndex);
  EXPECT_EQ(100, inv.GetEntry(100)->displayIndex);  // a free entry gets its index
  // Weapon 700005 has no row of its own and takes the durability of row 700000. The same number
  // asked for as goods finds nothing and gives 0.
  EXPECT_EQ(80, GetItemMaxDurability(kAxe + 5, kItemWeapon));
  EXPECT_EQ(0, GetItemMaxDurability(kAxe, kItemGoods));
}

TEST_F(InventoryTest, MoveInDisplayOrderShiftsTheItemsBetween) {
  EquipInventoryData inv(2048, 64);
  std::vector<tl_int32> items;
  std::vector<tl_int32> positions;
  for (tl_int32 p = 0; p < 6; ++p) {
    items.push_back(inv.AddEntry(kSword, kItemWeapon, 1, {}));
    // Consecutive values replace the computed ones so that each shift is easy to see.
    inv.GetEntry(items.back())->displayIndex = 100 + p;
    positions.push_back(p);
  }
  // The second argument is the position that moves and the first is its destination. The item at
  // position 2 takes index 105, and those at 3, 4 and 5 each drop by one to 102, 103 and 104.
  inv.MoveInDisplayOrder(5, 2, items, positions);
  const tl_int32 expected[6] = {100, 101, 105, 102, 103, 104};
  for (tl_int32 p = 0; p < 6; ++p) EXPECT_EQ(expected[p], inv.GetEntry(items[p])->displayIndex) << p;
  inv.MoveInDisplayOrder(0, 9, items, positions);  // past the list: unchanged
  EXPECT_EQ(100, inv.GetEntry(items[0])->displayIndex);
}

// The entry starts with durability 50 and 7 points of accumulated wear, against a threshold of 10.
TEST_F(InventoryTest, WearTakesAtMostOnePointPerCall) {
  EquipInventoryData inv(2048, 64);
  const tl_int32 i = inv.AddEntry(kSword, kItemWeapon, 1, {50, 7});
  // 7 + 5 = 12 passes the threshold, so one durability point goes and 2 stays accumulated.
  EXPECT_TRUE(inv.AddWear(i, 5, 10));
  EXPECT_EQ(49, inv.GetEntry(i)->durability);
  EXPECT_EQ(2, inv.GetEntry(i)->accumulatedDurability);
  // 2 + 35 = 37 would be worth three points, but one call takes a single point and leaves 27 for
  // later calls.
  EXPECT_TRUE(inv.AddWear(i, 35, 10));
  EXPECT_EQ(48, inv.GetEntry(i)->durability);
  EXPECT_EQ(27, inv.GetEntry(i)->accumulatedDurability);
  EXPECT_FALSE(inv.AddWear(i + 1, 5, 10));  // above the tail
  EXPECT_FALSE(inv.SetDurability(i + 1, 3));
}

TEST_F(InventoryTest, HiddenEventItemsComeBackAndItemsGainedMeanwhileAreDropped) {
  EquipInventoryData inv(2048, 64);
  inv.AddEntry(kKey, kItemGoods, 1, {});
  // Hiding empties the event part as seen from outside, so the next event item gets index 0 again.
  inv.HideEventItems();
  EXPECT_EQ(-1, inv.FindItemIndex(kKey, kItemGoods));
  EXPECT_EQ(0, inv.AddEntry(kKey2, kItemGoods, 1, {}));  // into the stash
  EXPECT_EQ(0, inv.FindItemIndex(kKey2, kItemGoods));
  // Restoring puts the earlier items back at their old indices, and what was gained while they
  // were hidden can no longer be found.
  inv.RestoreEventItems();
  EXPECT_EQ(0, inv.FindItemIndex(kKey, kItemGoods));
  EXPECT_EQ(-1, inv.FindItemIndex(kKey2, kItemGoods));
  inv.HideEventItems();
  EXPECT_EQ(-1, inv.FindItemIndex(kKey2, kItemGoods));  // dropped at the next hide
  EXPECT_EQ(0, inv.GetEventCount());
  inv.RestoreEventItems();
  EXPECT_EQ(1, inv.GetEventCount());
}

// The size is three header words, 2048 entries of 28 bytes and the tail word: 12 + 57344 + 4 =
// 57360.
TEST_F(InventoryTest, SavedFormIsAlways57360BytesWithZeroPads) {
  EquipInventoryData local(2048, 64);
  local.AddEntry(kSword, kItemWeapon, 1, {30, 4});
  MemoryOut out;
  ASSERT_TRUE(local.Write(out));
  ASSERT_EQ(57360u, out.bytes.size());
  EXPECT_EQ(1, GetWord(out.bytes, 0));
  EXPECT_EQ(0, GetWord(out.bytes, 4));
  EXPECT_EQ(2048, GetWord(out.bytes, 8));
  EXPECT_EQ(64, GetWord(out.bytes, 57356));
  // The sword is in entry 64, at byte 12 + 64 * 28 = 1804. Its item id is at +4, a single byte at
  // +16 is followed by three pads, and durability is at +20.
  const size_t e = 12 + 64 * 28;
  EXPECT_EQ(kSword, GetWord(out.bytes, e + 4));
  EXPECT_EQ(1, out.bytes[e + 16]);
  EXPECT_EQ(0, out.bytes[e + 17] | out.bytes[e + 18] | out.bytes[e + 19]);
  EXPECT_EQ(30, GetWord(out.bytes, e + 20));

  // A remote player's 32-entry table writes its entries, then free entries up to 2048.
  EquipInventoryData remote(32, 4);
  ASSERT_EQ(4, remote.AddEntry(kSword, kItemWeapon, 1, {}));
  MemoryOut remoteOut;
  ASSERT_TRUE(remote.Write(remoteOut));
  ASSERT_EQ(57360u, remoteOut.bytes.size());
  // The capacity word states 2048 even for the 32-entry table, so both kinds of player produce the
  // same layout.
  EXPECT_EQ(2048, GetWord(remoteOut.bytes, 8));
  EXPECT_EQ(kSword, GetWord(remoteOut.bytes, 12 + 4 * 28 + 4));
  EXPECT_EQ(-1, GetWord(remoteOut.bytes, 12 + 2047 * 28));  // a free entry
  EXPECT_EQ(-1, GetWord(remoteOut.bytes, 12 + 2047 * 28 + 20));

  EquipInventoryData back(2048, 64);
  MemoryIn in(out.bytes);
  ASSERT_TRUE(back.Read(in, 58));
  // Writing the table that was read must give the same bytes, which covers the fields not checked
  // one by one above.
  MemoryOut again;
  ASSERT_TRUE(back.Write(again));
  EXPECT_EQ(out.bytes, again.bytes);
}

TEST_F(InventoryTest, Version55ReadConvertsOldSortKeys) {
  EquipInventoryData inv(2048, 64);
  const tl_int32 sword = inv.AddEntry(kSword + 3, kItemWeapon, 1, {});
  const tl_int32 potion = inv.AddEntry(kPotion, kItemGoods, 1, {});
  const tl_int32 unknown = inv.AddEntry(kSword, kItemWeapon, 1, {});
  // An old key has the same shape as a new one but uses the old sort id: 12 * 100 + 3 = 1203.
  // Reading version 55 turns it into 2 * 100 + 3 = 203 and keeps the index in the low 12 bits.
  inv.GetEntry(sword)->displayIndex = (1203 << 12) | sword;
  inv.GetEntry(unknown)->displayIndex = (4477 << 12) | unknown;  // old sort id 44: no row
  MemoryOut out;
  ASSERT_TRUE(inv.Write(out));
  // The same bytes are read under both versions, because the version argument alone decides
  // whether keys are converted. Where no row has the old sort id, the key becomes 0 and just the
  // index remains.
  for (tl_int32 version : {55, 56}) {
    EquipInventoryData back(2048, 64);
    MemoryIn in(out.bytes);
    ASSERT_TRUE(back.Read(in, version));
    // The first row in table order whose old sort id is 12 is the sword's, sort id 2.
    EXPECT_EQ(version < 56 ? ((3 + 100 * 2) << 12) | sword : (1203 << 12) | sword, back.GetEntry(sword)->displayIndex);
    EXPECT_EQ(inv.GetEntry(potion)->displayIndex, back.GetEntry(potion)->displayIndex);
    EXPECT_EQ(version < 56 ? unknown : (4477 << 12) | unknown, back.GetEntry(unknown)->displayIndex);
  }
}

// Saved values that would index outside the table.
TEST_F(InventoryTest, ReadKeepsItsCapacityAndClampsTheTail) {
  // The saved capacity word must not change the table's own capacity. The tail is held between -1,
  // meaning empty, and the last index, so 5000 becomes 2047 and -7 becomes -1.
  const struct {
    tl_int32 capacityWord;
    tl_int32 tail;
    tl_int32 expectedTail;
  } cases[] = {{2048, 10, 10}, {999999, 10, 10}, {-5, 10, 10}, {2048, 5000, 2047}, {2048, -7, -1}, {2048, 0x7FFFFFFF, 2047},
               {2048, static_cast<tl_int32>(0x80000000), -1}};
  for (const auto& c : cases) {
    std::vector<std::uint8_t> bytes(57360, 0);
    PutWord(bytes, 8, c.capacityWord);
    PutWord(bytes, 57356, c.tail);
    for (tl_int32 capacity : {2048, 32}) {
      EquipInventoryData inv(capacity, capacity == 2048 ? 64 : 4);
      MemoryIn in(bytes);
      ASSERT_TRUE(inv.Read(in, 55));
      EXPECT_EQ(capacity, inv.GetCapacity());
      // The smaller table limits the tail further: 2047 becomes 31, while 10 fits and stays.
      EXPECT_EQ(capacity == 2048 ? c.expectedTail : std::min(c.expectedTail, capacity - 1), inv.GetTailIndex());
      EXPECT_EQ(-1, inv.FindItemIndex(kSword, kItemWeapon));
      EXPECT_GE(inv.AddEntry(kSword, kItemWeapon, 1, {}), 0);
    }
  }
  // A short read stops at the piece that came short.
  std::vector<std::uint8_t> cut(57000, 0);
  EquipInventoryData inv(2048, 64);
  MemoryIn in(cut);
  EXPECT_FALSE(inv.Read(in, 58));
  // The three header words are three reads. The fourth asks for all 57344 entry bytes, gets 56988
  // and fails, so the tail word is not asked for.
  EXPECT_EQ(4, in.calls);
}

}  // namespace inventorytest
