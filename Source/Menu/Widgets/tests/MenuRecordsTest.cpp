// The shared menu records: the player parameter reset byte by byte, the maximum
// durability of weapons and protectors from their parameter rows, and a shop entry's
// value through its sort order and lineup row.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Source/GameData/PlayerGameData.h"
#include "Source/Menu/Widgets/MenuRecords.h"
#include "Source/Res/Param/ParamTable.h"
#include "Source/Res/Param/Solo/SoloParamMan.h"
#include "tools/paramgen/ParamWriter.h"
#include "tools/paramgen/RuleParamRows.h"

namespace NS_ZARN {
namespace {

// Compares the record helpers with data built in memory: a raw byte image for the player block,
// and parameter tables written by the paramgen tools for the rest. The fixture creates the
// parameter managers, Load turns a table into bytes and hands them to ParamMan, and LoadRule does
// the same for rows described by a rule type. A test loads its tables before it calls a helper,
// since the helpers are given ids and not the tables. Word copies four bytes out with memcpy, so
// an offset can be read whatever its alignment.
tl_int32 Word(const tl_uint8* b, tl_uint32 at) {
  tl_int32 v;
  std::memcpy(&v, b + at, 4);
  return v;
}

TEST(PlayerParamBlockReset, WritesTheFreshValuesAndKeepsThePadBytes) {
  tl_uint8 bytes[PlayerParamRecord::kSize];
  std::memset(bytes, 0xAB, sizeof bytes);
  PlayerParamRecord record;
  std::memcpy(&record, bytes, sizeof bytes);  // every byte 0xAB, the pads included
  ResetPlayerParamBlock(record);
  record.Store(bytes);
  EXPECT_EQ(Word(bytes, 0), -1);
  EXPECT_EQ(Word(bytes, 4), 0);
  EXPECT_EQ(Word(bytes, 8), 100);
  EXPECT_EQ(Word(bytes, 12), 100);
  for (tl_uint32 i = 16; i < 152; ++i) EXPECT_EQ(bytes[i], 0) << i;
  EXPECT_EQ(bytes[152], 0);  // the name's first character
  EXPECT_EQ(bytes[153], 0);
  // Only the first character, two bytes, is zeroed; the bytes after it keep their old content.
  for (tl_uint32 i = 154; i < 186; ++i) EXPECT_EQ(bytes[i], 0xAB) << i;
  EXPECT_EQ(bytes[186], 1);
  EXPECT_EQ(bytes[187], 0xAB);
  EXPECT_EQ(bytes[188], 0);
  EXPECT_EQ(bytes[189], 0);
  for (tl_uint32 i = 190; i < 193; ++i) EXPECT_EQ(bytes[i], 0) << i;
  for (tl_uint32 i = 193; i < 196; ++i) EXPECT_EQ(bytes[i], 0xAB) << i;
  for (tl_uint32 i = 196; i < 240; ++i) EXPECT_EQ(bytes[i], 0) << i;
  for (tl_uint32 at : {240u, 244u, 248u, 252u}) EXPECT_EQ(Word(bytes, at), -1) << at;
  for (tl_uint32 i = 256; i < 284; ++i) EXPECT_EQ(bytes[i], 0) << i;
  for (tl_uint32 i = 284; i < 288; ++i) EXPECT_EQ(bytes[i], 0xAB) << i;
}

class MenuParamRecordsTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(CreateParamManagers()); }
  void TearDown() override {
    ResNameHashTable& t = const_cast<ResNameHashTable&>(ParamMan::GetInstance()->GetTable());
    // Each resource leaves the table before it is deleted, so the table does not point at freed
    // memory, and this is done before the managers are destroyed.
    t.ForEach([&t](ResCap* c) {
      t.Remove(c);
      TLDelete(c);
    });
    DestroyParamManagers();
  }
  void Load(const char16_t* name, const paramgen::ParamTable& table) {
    const paramgen::Bytes bytes = paramgen::WriteParamTable(table);
    ASSERT_NE(nullptr, ParamMan::GetInstance()->LoadParam(name, bytes.data(), static_cast<tl_uint32>(bytes.size())));
  }
  void LoadRule(const paramgen::RuleParamType& type, const std::map<std::uint32_t, paramgen::RuleRow>& rows) {
    const std::u16string name(type.tableName, type.tableName + std::strlen(type.tableName));
    Load(name.c_str(), paramgen::RuleParamTable(type, rows));
  }
};

TEST_F(MenuParamRecordsTest, MaximumDurabilityComesFromTheRowOfTheCategory) {
  using paramgen::RuleRow;
  LoadRule(paramgen::EquipParamWeaponType(), {{100000, RuleRow(paramgen::EquipParamWeaponType()).Set("maxDurability", 250)}});
  LoadRule(paramgen::EquipParamProtectorType(),
           {{200000, RuleRow(paramgen::EquipParamProtectorType()).Set("maxDurability", 60000)}});
  struct Case {
    tl_int32 category, id, durability;
  };
  // Id 100005 has no row of its own and takes 250 from row 100000, while 777000 finds none and
  // gives 0. Protector 100000 also gives 0, since that id is only in the weapon table. The last
  // two categories give -1. A durability of 60000 is beyond the signed 16-bit range, so it must
  // not be read as such.
  const Case cases[] = {{kEquipCategoryWeapon, 100000, 250},  {kEquipCategoryWeapon, 100005, 250},
                        {kEquipCategoryWeapon, 777000, 0},    {kEquipCategoryProtector, 200000, 60000},
                        {kEquipCategoryProtector, 100000, 0}, {0x20000000, 100000, -1},
                        {0x40000000, 200000, -1}};
  for (const Case& c : cases) EXPECT_EQ(EquipMaxDurabilityOf(c.category, c.id), c.durability) << c.category << " " << c.id;
}

TEST_F(MenuParamRecordsTest, AShopEntryIsTheLineupRowOfItsSortPosition) {
  paramgen::ParamTable lineup;
  lineup.typeName = "SHOP_LINEUP_PARAM";
  lineup.rows.push_back({1000, "a", paramgen::RowBuilder().S32(40001).Size(32).Get()});
  lineup.rows.push_back({1001, "b", paramgen::RowBuilder().S32(40002).Size(32).Get()});
  Load(u"ShopLineupParam", lineup);
  const tl_int32 ids[3] = {1001, 1000, 5555};
  const tl_int32 order[4] = {1, 0, 2, 7};
  struct Case {
    tl_int32 row, value;
  };
  const Case cases[] = {{0, 40001}, {1, 40002}, {2, -1}, {3, -1}, {4, -1}, {-1, -1}};
  // Row 0 goes through order[0] = 1 to ids[1] = 1000 and the first value of that lineup row,
  // 40001. Row 2 reaches id 5555, which has no lineup row, and row 3 reaches position 7, past the
  // 3 ids; both give -1.
  for (const Case& c : cases) EXPECT_EQ(ShopEntryValue(ids, 3, order, 4, c.row), c.value) << c.row;
  EXPECT_EQ(ShopEntryValue(nullptr, 0, order, 4, 0), -1);
}

}  // namespace
}  // namespace NS_ZARN
