/*
 * Checks how packed item ids are split into a category and a row id, and how parameter references
 * are filled from them. The top four bits choose the category and the other 28 bits are the row
 * id; a converter asked about another category's id answers -1. The reference tests build on that
 * rule with loaded tables, and the last test covers attaching a simulator item to a debug node.
 */
#include "Source/GameRule/ItemIdRules.h"

#include <gtest/gtest.h>

#include "Source/GameRule/RuleLinks.h"
#include "Source/GameRule/tests/RuleTestSupport.h"

using namespace NS_ZARN;
using paramgen::RuleRow;

namespace itemidrulestest {

TEST(PackedItemIds, EachCategoryTakesOnlyItsOwnRange) {
  struct Case {
    tl_int32 packed;
    tl_int32 weapon, protector, accessory, goods;
  };
  // For example 0x10000005 has top digit 1, protector, and leaves row 5, while 0x2000000A is
  // accessory 10. Low bits that are all ones mean no item, so 0x0FFFFFFF and 0x1FFFFFFF give -1
  // even in their own category. Top digits 3 and F belong to none of the four.
  const Case cases[] = {{0x10000005, -1, 5, -1, -1},
                        {0x00000007, 7, -1, -1, -1},
                        {0x2000000A, -1, -1, 10, -1},
                        {0x40000001, -1, -1, -1, 1},
                        {0x0FFFFFFF, -1, -1, -1, -1},
                        {-1, -1, -1, -1, -1},
                        {0x1FFFFFFF, -1, -1, -1, -1},
                        {0x30000003, -1, -1, -1, -1},
                        {static_cast<tl_int32>(0xF0000004u), -1, -1, -1, -1}};
  for (const Case& c : cases) {
    EXPECT_EQ(c.weapon, PackedIdToWeaponRowId(c.packed)) << std::hex << c.packed;
    EXPECT_EQ(c.protector, PackedIdToProtectorRowId(c.packed)) << std::hex << c.packed;
    EXPECT_EQ(c.accessory, PackedIdToAccessoryRowId(c.packed)) << std::hex << c.packed;
    EXPECT_EQ(c.goods, PackedIdToGoodsRowId(c.packed)) << std::hex << c.packed;
  }
}

// An index past the table uses its last entry, 14, so 20 and the largest unsigned value both give
// that entry's false and nothing is read beyond the end.
TEST(PackedItemIds, TheMapItemFlagTable) {
  EXPECT_TRUE(IsMapItemIndexFlagged(0));
  EXPECT_TRUE(IsMapItemIndexFlagged(8));
  EXPECT_FALSE(IsMapItemIndexFlagged(7));
  EXPECT_FALSE(IsMapItemIndexFlagged(14));
  EXPECT_FALSE(IsMapItemIndexFlagged(20));  // reads entry 14
  EXPECT_FALSE(IsMapItemIndexFlagged(0xFFFFFFFFu));
}

class PackedRefs : public ruletest::RuleTest {};

TEST_F(PackedRefs, ReferencesStartEmptyAndFindTheRowOfTheirCategory) {
  // Protector ids carry their level in the last two digits: row 500 is the protector.
  LoadTable(paramgen::EquipParamProtectorType(), {{500, RuleRow(paramgen::EquipParamProtectorType())}});
  LoadTable(paramgen::EquipParamGoodsType(), {{5, RuleRow(paramgen::EquipParamGoodsType())}});
  ProtectorParamRef protector;
  MakeProtectorRefFromPackedId(protector, 0x10000000 + 500);
  EXPECT_EQ(500, protector.id);
  EXPECT_TRUE(static_cast<bool>(protector.row));
  // The reference still holds row 500 from the call above. An id of the wrong category must clear
  // both id and row, or the old protector would remain.
  MakeProtectorRefFromPackedId(protector, 0x40000000 + 500);  // a goods id
  EXPECT_EQ(-1, protector.id);
  EXPECT_FALSE(static_cast<bool>(protector.row));
  GoodsParamRef goods;
  MakeGoodsRefFromPackedId(goods, 0x40000005);
  EXPECT_TRUE(static_cast<bool>(goods.row));
  MakeGoodsRefFromPackedId(goods, 0x10000005);
  EXPECT_FALSE(static_cast<bool>(goods.row));
  WeaponParamRef weapon;
  // This id has the weapon category but means no item, so neither the weapon row nor its nested
  // reinforcement row may be set.
  MakeWeaponRefFromPackedId(weapon, 0x0FFFFFFF);
  EXPECT_FALSE(static_cast<bool>(weapon.row));
  EXPECT_FALSE(static_cast<bool>(weapon.reinforce.row));
  ParamRowRef accessory;
  MakeAccessoryRefFromPackedId(accessory, 0x20000005);
  // The id is kept though its row cannot be found, unlike the wrong category case, where it
  // becomes -1. A valid id therefore does not imply a row.
  EXPECT_EQ(5, accessory.id);
  EXPECT_FALSE(static_cast<bool>(accessory.row));  // no accessory table
}

class Sim : public ItemLotSimPage {
 public:
  void AddPage(DbgMenuItemNode*) override {}
  int decided = 0;
};

TEST(PackedItemIds, TheSimulatorItemJoinsItsParentOrNothing) {
  Sim sim;
  // The downcast is valid because this test passes only a Sim to the item. The callback adds the
  // item's value, so one update takes decided from 0 to 3.
  auto decide = [](ItemLotSimPage* s, const DbgMenuInput&, tl_int32 value) { static_cast<Sim*>(s)->decided += value; };
  // Without a parent no item is returned, so callers must be ready for null.
  EXPECT_EQ(nullptr, NewItemLotSimDbgItem(nullptr, &sim, decide, nullptr, 3));
  DbgMenuStaticLabelNode parent(u"sim");
  ItemLotSimDbgItem* item = NewItemLotSimDbgItem(&parent, &sim, decide, nullptr, 3);
  ASSERT_NE(nullptr, item);
  ASSERT_EQ(1u, parent.GetChildCount());
  EXPECT_EQ(item, parent.GetChild(0));
  item->Update(DbgMenuInput{}, 0);
  EXPECT_EQ(3, sim.decided);
}

}  // namespace itemidrulestest
