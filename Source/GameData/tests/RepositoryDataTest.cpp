#include <gtest/gtest.h>

#include "Source/GameData/PlayerGameData.h"
#include "Source/GameData/RepositoryData.h"
#include "Source/GameData/tests/GameDataTestSupport.h"

using namespace NS_ZARN;
using gamedatatest::GetWord;
using gamedatatest::MemoryIn;
using gamedatatest::MemoryOut;
using gamedatatest::PutWord;
using paramgen::RuleRow;

namespace repositorydatatest {

constexpr tl_int32 kArrow = 2000000;
constexpr tl_int32 kSword = 100000;
constexpr tl_int32 kHerb = 50;
constexpr tl_int32 kEndlessGoods = 1033;  // never used up

class RepositoryTest : public gamedatatest::ParamTest {
 protected:
  void SetUp() override {
    ParamTest::SetUp();
    const auto& w = paramgen::EquipParamWeaponType();
    LoadTable(w, {{kArrow, RuleRow(w).Set("category", 13)}, {kSword, RuleRow(w).Set("baseDurability", 60)}});
    const auto& g = paramgen::EquipParamGoodsType();
    LoadTable(g, {{kHerb, RuleRow(g).Set("maxCount", 0).Set("useFlags", 0x80)},
                  {kEndlessGoods, RuleRow(g).Set("maxCount", 0)}});
  }
  static RepositoryEntry Entry(tl_int32 key) {
    RepositoryEntry e;
    e.key = key;
    e.displayIndex = 77;
    return e;
  }
};

TEST_F(RepositoryTest, StacksStopAtTheirLimit) {
  RepositoryData box;
  const tl_int32 arrows = box.AddEntry(Entry(kItemWeapon | kArrow), 997);
  EXPECT_EQ(999, box.AddQuantity(5, arrows));
  EXPECT_EQ(999, box.GetEntry(arrows)->quantity);
  EXPECT_EQ(arrows, box.AddEntry(Entry(kItemWeapon | kArrow), 1));  // stacks onto the same entry
  const tl_int32 herbs = box.AddEntry(Entry(kItemGoods | kHerb), 90);
  EXPECT_EQ(99, box.AddQuantity(50, herbs));
  const tl_int32 a = box.AddEntry(Entry(kItemWeapon | kSword), 1);
  EXPECT_NE(a, box.AddEntry(Entry(kItemWeapon | kSword), 1));  // a sword takes a new entry
  EXPECT_EQ(2, box.CountItem(kSword, kItemWeapon));
  EXPECT_EQ(999, box.CountItem(kArrow, kItemWeapon));
  EXPECT_EQ(-1, box.AddQuantity(1, 2048));
  EXPECT_EQ(-1, box.GetStackLimit(-1));
  EXPECT_FALSE(box.ClearEntry(2048));
}

TEST_F(RepositoryTest, WithdrawingAndDepositing) {
  PlayerGameData player;
  EquipGameData& e = player.equipGameData;
  RepositoryData box;
  box.AddEntry(Entry(kItemGoods | kHerb), 3);
  const tl_int32 tailEntry = box.AddEntry(Entry(kItemWeapon | kSword), 1);
  ASSERT_EQ(1, box.GetTailIndex());
  // Withdrawing the whole tail entry clears it and lowers the tail by one.
  ASSERT_TRUE(box.Withdraw(e, tailEntry, 1));
  EXPECT_EQ(0, box.GetTailIndex());
  const tl_int32 sword = e.FindInventoryIndex(kSword, kItemWeapon);
  ASSERT_GE(sword, 0);
  EXPECT_EQ(77, e.GetInventoryEntry(sword)->displayIndex);  // not held before: the box's display index
  EXPECT_FALSE(box.Withdraw(e, 0, 4));                      // more than the box holds
  EXPECT_FALSE(box.Withdraw(e, 5, 1));                      // past the tail

  // A stackable item the inventory holds keeps its own display index.
  const tl_int32 herbs = e.AddItem(kItemGoods, kHerb, 2, false, true);
  const tl_int32 ownDisplay = e.GetInventoryEntry(herbs)->displayIndex;
  ASSERT_TRUE(box.Withdraw(e, 0, 2));
  EXPECT_EQ(4, e.GetEntryQuantity(herbs));
  EXPECT_EQ(ownDisplay, e.GetInventoryEntry(herbs)->displayIndex);
  EXPECT_EQ(1, box.GetEntry(0)->quantity);

  ASSERT_TRUE(box.Deposit(herbs, e, 3));
  EXPECT_EQ(1, e.GetEntryQuantity(herbs));
  EXPECT_EQ(4, box.GetEntry(0)->quantity);
  ASSERT_TRUE(box.Deposit(sword, e, 1));
  EXPECT_EQ(nullptr, e.GetInventory().GetEnabledEntry(sword));
  EXPECT_FALSE(box.Deposit(4000, e, 1));
}

// A move the receiving stack cannot hold whole changes neither side (the stack would clamp
// the rest away, or the carried one keep the clamped gain with the box unchanged).
TEST_F(RepositoryTest, AMoveThatWouldOverfillAStackChangesNeitherSide) {
  PlayerGameData player;
  EquipGameData& e = player.equipGameData;
  RepositoryData box;
  const tl_int32 boxed = box.AddEntry(Entry(kItemGoods | kHerb), 95);
  const tl_int32 herbs = e.AddItem(kItemGoods, kHerb, 10, false, true);
  EXPECT_FALSE(box.Deposit(herbs, e, 5));  // 95 + 5 > 99
  EXPECT_EQ(10, e.GetEntryQuantity(herbs));
  EXPECT_EQ(95, box.GetEntry(boxed)->quantity);
  ASSERT_TRUE(box.Deposit(herbs, e, 4));  // exactly to the limit
  EXPECT_EQ(99, box.GetEntry(boxed)->quantity);
  EXPECT_FALSE(box.Deposit(herbs, e, 7));  // more than is carried
  EXPECT_FALSE(box.Deposit(herbs, e, 0));
  // Taking out onto a carried stack of 6: 94 do not fit, 93 do.
  EXPECT_FALSE(box.Withdraw(e, boxed, 94));
  EXPECT_EQ(6, e.GetEntryQuantity(herbs));
  EXPECT_EQ(99, box.GetEntry(boxed)->quantity);
  ASSERT_TRUE(box.Withdraw(e, boxed, 93));
  EXPECT_EQ(99, e.GetEntryQuantity(herbs));
  EXPECT_EQ(6, box.GetEntry(boxed)->quantity);
  EXPECT_FALSE(box.Withdraw(e, boxed, 0));
  // An entry above its limit (a bad save) loses only what is taken out.
  RepositoryData bad;
  const tl_int32 many = bad.AddEntry(Entry(kItemGoods | kHerb), 5000);
  ASSERT_EQ(5000, bad.GetEntry(many)->quantity);
  EXPECT_EQ(4999, bad.AddQuantity(-1, many));
  const tl_int32 carried = e.FindInventoryIndex(kHerb, kItemGoods);
  ASSERT_GE(carried, 0);
  e.GetInventory().GetEntry(carried)->quantity = 5000;
  EXPECT_EQ(4990, e.GetInventory().AddQuantity(carried, -10));
  // Goods that are never used up stay carried: the box gives the deposit back.
  const tl_int32 endless = e.AddItem(kItemGoods, kEndlessGoods, 1, false, true);
  ASSERT_GE(endless, 0);
  const tl_int32 tail = bad.GetTailIndex();
  EXPECT_FALSE(bad.Deposit(endless, e, 1));
  EXPECT_EQ(0, bad.CountItem(kEndlessGoods, kItemGoods));
  EXPECT_EQ(tail, bad.GetTailIndex());
  EXPECT_EQ(1, e.GetEntryQuantity(endless));
}

TEST_F(RepositoryTest, RoomTailAndKeyItems) {
  RepositoryData box;
  for (tl_int32 i = 0; i < 2048; ++i) ASSERT_EQ(i, box.AddEntry(Entry(kItemWeapon | kSword), 1));
  EXPECT_EQ(2047, box.GetTailIndex());
  EXPECT_FALSE(box.HasRoom());
  EXPECT_EQ(-1, box.AddEntry(Entry(kItemWeapon | kSword), 1));
  EXPECT_TRUE(box.ClearEntry(100));
  EXPECT_TRUE(box.HasRoom());
  box.Clear();
  box.AddEntry(Entry(kItemGoods | 115), 1);
  box.AddEntry(Entry(kItemAccessory | 138), 1);
  box.AddEntry(Entry(kItemAccessory | 138), 1);
  box.AddEntry(Entry(kItemGoods | 117), 1);
  box.RemoveKeyItems();
  EXPECT_EQ(-1, box.FindItemIndex(kItemGoods, 115));
  EXPECT_EQ(-1, box.FindItemIndex(kItemAccessory, 138));
  EXPECT_EQ(3, box.FindItemIndex(kItemGoods, 117));
}

TEST_F(RepositoryTest, SavedFormIs65540BytesAndTheTailIsClampedWhenRead) {
  RepositoryData box;
  box.AddEntry(Entry(kItemWeapon | kArrow), 12);
  MemoryOut out;
  ASSERT_TRUE(box.Write(out));
  ASSERT_EQ(65540u, out.bytes.size());
  EXPECT_EQ(kArrow, GetWord(out.bytes, 0));
  EXPECT_EQ(12, out.bytes[8]);
  EXPECT_EQ(1, out.bytes[10]);
  for (size_t i = 20; i < 32; ++i) EXPECT_EQ(0, out.bytes[i]);
  EXPECT_EQ(0, GetWord(out.bytes, 65536));
  const struct {
    tl_int32 saved;
    tl_int32 read;
  } cases[] = {{0, 0}, {2047, 2047}, {2048, 2047}, {0x7FFFFFFF, 2047}, {-1, -1}, {-100, -1}};
  for (const auto& c : cases) {
    std::vector<std::uint8_t> bytes = out.bytes;
    PutWord(bytes, 65536, c.saved);
    RepositoryData back;
    MemoryIn in(bytes);
    ASSERT_TRUE(back.Read(in, 58));
    EXPECT_EQ(c.read, back.GetTailIndex()) << c.saved;
    EXPECT_EQ(c.read >= 0 ? 0 : -1, back.FindItemIndex(kItemWeapon, kArrow));
    back.CountItem(kSword, kItemWeapon);
    back.RemoveKeyItems();
  }
}

}  // namespace repositorydatatest
