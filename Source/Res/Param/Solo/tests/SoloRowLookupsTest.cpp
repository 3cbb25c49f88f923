/*
 * Tests the lookups that read single values, rows and id lists out of solo parameter tables. Each
 * test builds a small table in memory, loads it under the name the lookup searches for, and
 * compares the answers. The SoloTest fixture creates the managers anew for every test, so a check
 * of the answer without a table has to stand before the first Load of that name.
 */
#include <gtest/gtest.h>

#include "Source/Res/Param/Solo/SoloRowLookups.h"
#include "Source/Res/Param/Solo/tests/SoloTestSupport.h"

using namespace NS_ZARN;
using namespace solotest;

namespace solorowlookupstest {

// The value sits at byte 4 of an 8-byte row, where the tests read it back with S32(4, 0) and where
// GetShopLineupValue finds its number.
RowBuilder Word4(std::int32_t value) {
  RowBuilder r;
  r.Size(8);
  r.At(4).S32(value);
  return r;
}

// An accessory row whose listing value (s16 at byte 38) is given.
RowBuilder Accessory(std::int16_t listing) {
  RowBuilder r;
  // The s16 at byte 38 ends at byte 40, so this is the smallest row that holds it.
  r.Size(40);
  r.At(38).S16(listing);
  return r;
}

struct RefLookup {
  const tl_wchar* table;
  ParamRowRef (*get)(tl_int32);
};

TEST_F(SoloTest, RowReferencesFindOnlyNonNegativeIdsOfTheFirstFile) {
  const RefLookup lookups[] = {{u"SkeletonParam", &GetSkeletonParamRow},   {u"QwcJudge", &GetQwcJudgeRow},
                               {u"QwcChange", &GetQwcChangeRow},           {u"ObjectParam", &GetObjectParamRow},
                               {u"CalcCorrectGraph", &GetCalcCorrectGraphRow}};
  for (const RefLookup& l : lookups) {
    // The trace prints a character code: 83 for SkeletonParam, and 81 for both Qwc tables.
    SCOPED_TRACE(testing::Message() << static_cast<int>(l.table[0]));
    // No table: the id and no row.
    ParamRowRef none = l.get(5);
    EXPECT_EQ(5, none.id);
    EXPECT_FALSE(none.row);
    // A negative id finds nothing even when a row has that id (the stored id reads back
    // as a large unsigned number).
    Load(l.table, Table({{5, Word4(55)}, {0xFFFFFFFFu, Word4(77)}}));
    const ParamRowRef five = l.get(5);
    EXPECT_EQ(5, five.id);
    ASSERT_TRUE(five.row);
    EXPECT_EQ(55, five.row.S32(4, 0));
    // As an unsigned key -1 equals 0xFFFFFFFF, the id of the row holding 77, so a getter without a
    // sign check would return that row.
    const ParamRowRef minus = l.get(-1);
    EXPECT_EQ(-1, minus.id);
    EXPECT_FALSE(minus.row);
    EXPECT_FALSE(l.get(6).row);
    // A row only in the slot's second file is not found.
    Load(l.table, Table({{9, Word4(99)}}));
    EXPECT_FALSE(l.get(9).row);
    EXPECT_TRUE(l.get(5).row);
  }
}

TEST_F(SoloTest, ShopLineupValueAndAttackRows) {
  // No table, no such row and a negative id all answer 0, which a caller cannot tell from a stored
  // 0.
  EXPECT_EQ(0, GetShopLineupValue(3));
  Load(u"ShopLineupParam", Table({{3, Word4(-250)}}));
  EXPECT_EQ(-250, GetShopLineupValue(3));
  EXPECT_EQ(0, GetShopLineupValue(4));
  EXPECT_EQ(0, GetShopLineupValue(-3));

  Load(u"AtkParam_Npc", Table({{100, Word4(1)}}));
  Load(u"AtkParam_Pc", Table({{200, Word4(1)}}));
  // The flag passed to HasAtkParamRow picks the table, true for AtkParam_Pc. Ids 100 and 200 each
  // exist in one table only, so a wrong pick shows. The record marked true is refused although row
  // 100 exists.
  const AttackIdRecord npc{100, false}, pc{200, false}, skipped{100, true}, negative{-1, false};
  EXPECT_TRUE(HasAtkParamRow(&npc, false));
  EXPECT_FALSE(HasAtkParamRow(&npc, true));
  EXPECT_TRUE(HasAtkParamRow(&pc, true));
  EXPECT_FALSE(HasAtkParamRow(&pc, false));
  EXPECT_FALSE(HasAtkParamRow(&skipped, false));
  EXPECT_FALSE(HasAtkParamRow(&negative, false));
  EXPECT_FALSE(HasAtkParamRow(nullptr, false));
}

TEST_F(SoloTest, AccessoryListWalksRowsInFileOrder) {
  SoloIdList ids;
  // The list starts with an entry so that collecting from no table must also empty it.
  ids.push_back(1);
  EXPECT_EQ(-1, GetNextAccessoryId(-1));
  EXPECT_EQ(-1, GetPrevAccessoryId(-1));
  EXPECT_EQ(0, CollectAccessoryIds(ids));
  EXPECT_EQ(0u, ids.size());
  // Only the listing value -1 keeps a row out of the listed ids; 0 counts as listed.
  Load(u"EquipParamAccessory", Table({{100, Accessory(0)}, {110, Accessory(-1)}, {120, Accessory(5)}}));
  // A negative id stands outside the list: its next is the first row, its previous the last. The
  // ends do not wrap, and 115, which has no row, gives -1 both ways.
  const struct {
    tl_int32 id, prev, next;
  } cases[] = {{-1, 120, 100}, {-7, 120, 100}, {100, -1, 110}, {110, 100, 120}, {120, 110, -1}, {115, -1, -1}};
  for (const auto& c : cases) {
    EXPECT_EQ(c.prev, GetPrevAccessoryId(c.id)) << c.id;
    EXPECT_EQ(c.next, GetNextAccessoryId(c.id)) << c.id;
  }
  ASSERT_NE(nullptr, GetEquipParamAccessoryRowPtr(110));
  EXPECT_EQ(nullptr, GetEquipParamAccessoryRowPtr(111));
  EXPECT_EQ(nullptr, GetEquipParamAccessoryRowPtr(-1));
  EXPECT_EQ(3, CollectAccessoryIds(ids));
  EXPECT_EQ((std::vector<tl_int32>{100, 110, 120}), std::vector<tl_int32>(ids.begin(), ids.end()));
  EXPECT_EQ(2, CollectListedAccessoryIds(ids));
  EXPECT_EQ((std::vector<tl_int32>{100, 120}), std::vector<tl_int32>(ids.begin(), ids.end()));
}

}  // namespace solorowlookupstest
