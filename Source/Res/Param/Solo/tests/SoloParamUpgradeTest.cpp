/*
 * Checks weapon upgrade rules, menu texts, collection progress, armour appearance and small row
 * accessors. Weapon tests build rows with one helper and reach them by id, where the last two
 * digits are the level. Accessor tests skip the tables and wrap built bytes directly in a SoloRow,
 * then repeat many calls on a null row to fix its neutral value. The adjust factor and the throw
 * bank outlive a test body, so the tests that change them put them back.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "Source/Res/Param/GameBankMan.h"
#include "Source/Res/Param/Solo/SoloParamUpgrade.h"
#include "Source/Res/Param/Solo/tests/SoloTestSupport.h"

using namespace NS_ZARN;

namespace soloupgradetest {

using solotest::RowBuilder;

// A weapon row of 0x150 bytes: weapon number, upgrade count (route entries 1..count),
// text index, grouping key, group number, the unlocked value and the flag word.
RowBuilder Weapon(std::int32_t number, int upgrades, std::uint8_t textIndex = 0, std::int16_t key = -1,
                  std::int16_t group = -1, std::int32_t unlocked = 0, std::int32_t flags = 0) {
  RowBuilder r;
  r.Size(0x150);
  r.At(4).S32(number);
  r.At(24).S32(flags);
  r.At(92).S32(0);
  // A non-negative entry marks a level as open, and the -1 after the last one ends the route.
  for (int l = 1; l <= 15; ++l) r.At(92 + 4 * l).S32(l <= upgrades ? l : -1);
  r.At(172).S32(unlocked);
  r.At(216).S16(key);
  // textIndex must stay below 64, or it would run into the two forced high bits.
  r.At(259).U8(static_cast<std::uint8_t>(0xC0 | textIndex));  // the high bits are not the index
  r.At(262).S16(group);
  return r;
}

std::u16string Str(MsgText t) {
  std::u16string s;
  for (tl_size i = 0, n = t.Length(); i < n; ++i) s += t.At(i);
  return s;
}

class SoloUpgrade : public solotest::SoloTest {
 protected:
  // The id may lack a row; several cases below rely on that to check the defaults.
  static WeaponParamRef Ref(tl_int32 id) {
    WeaponParamRef r;
    r.Set(id);
    return r;
  }
};

TEST_F(SoloUpgrade, RebuildWeaponIdTakesTheFirstRowOfTheGroup) {
  ASSERT_NE(nullptr, Load(u"EquipParamWeapon", solotest::Table({{100, Weapon(5, 0, 0, -1, 11)},
                                                                 {200, Weapon(7, 0, 0, -1, 12)},
                                                                 {300, Weapon(9, 0, 0, -1, 12)}})));
  // 1203 splits into group 12 and level 3. Row 200 is the first of group 12 and its number is 7,
  // so the result is 7 * 100 + 3 = 703; row 300 comes later and is ignored. Group 13 has no row
  // and gives -1.
  EXPECT_EQ(703, RebuildWeaponId(1203));
  EXPECT_EQ(500, RebuildWeaponId(1100));
  EXPECT_EQ(-1, RebuildWeaponId(1303));
  EXPECT_EQ(-1, RebuildWeaponId(-5));
  EXPECT_TRUE(static_cast<bool>(GetWeaponRowById(200)));
  // This lookup wants the exact row id, whereas a reference takes a levelled id to its base row.
  EXPECT_FALSE(static_cast<bool>(GetWeaponRowById(201)));
  EXPECT_FALSE(static_cast<bool>(GetWeaponRowById(-1)));
}

TEST_F(SoloUpgrade, UpgradeLevelsFollowTheRoute) {
  ASSERT_NE(nullptr, Load(u"EquipParamWeapon", solotest::Table({{1000, Weapon(1, 3)}, {2000, Weapon(2, 15)}})));
  // An upgrade is possible while the level is below the count: 1002 is level 2 of 3, 1003 is level
  // 3 of 3. Without a row the count is 0, so the weapon is reported as being at its maximum.
  const struct {
    tl_int32 id;
    tl_int32 count;
    bool can;
  } cases[] = {{1000, 3, true}, {1002, 3, true}, {1003, 3, false}, {2014, 15, true}, {2015, 15, false},
               {3000, 0, false}};
  for (const auto& c : cases) {
    const WeaponParamRef r = Ref(c.id);
    EXPECT_EQ(c.count, GetWeaponUpgradeCount(r)) << c.id;
    EXPECT_EQ(c.can, CanUpgradeWeapon(r)) << c.id;
    EXPECT_EQ(!c.can, IsWeaponMaxUpgrade(r)) << c.id;
  }
}

TEST_F(SoloUpgrade, TheUnlockedValueWaitsForTheThresholdOfTheUpgradeCount) {
  ASSERT_NE(nullptr, Load(u"EquipParamWeapon", solotest::Table({{1000, Weapon(1, 15, 0, -1, -1, 77)},
                                                                 {2000, Weapon(2, 10, 0, -1, -1, 88)},
                                                                 {3000, Weapon(3, 5, 45, -1, -1, 99)},
                                                                 {4000, Weapon(4, 5, 20, -1, -1, 11)},
                                                                 {5000, Weapon(5, 4, 0, -1, -1, 22)}})));
  // The unlocking level follows the upgrade count: 11 of 15, 6 of 10, 3 of 5 and 0 of 4. Rows 3000
  // and 4000 both have five upgrades, yet text index 20 gives the value at level 0 while 45 waits
  // for level 3.
  const struct {
    tl_int32 id;
    tl_int32 value;
  } cases[] = {{1010, -1}, {1011, 77}, {2005, -1}, {2006, 88}, {3002, -1},
               {3003, 99}, {4000, 11}, {5000, 22}, {6000, -1}};
  for (const auto& c : cases) EXPECT_EQ(c.value, GetWeaponUnlockedValue(Ref(c.id))) << c.id;
}

TEST_F(SoloUpgrade, MenuTextIdsOfTheTextIndexes) {
  ASSERT_NE(nullptr, Load(u"EquipParamWeapon", solotest::Table({{1000, Weapon(1, 10, 20)},
                                                                 {2000, Weapon(2, 10, 45)},
                                                                 {3000, Weapon(3, 10, 3)},
                                                                 {4000, Weapon(4, 10, 35)},
                                                                 {5000, Weapon(5, 10, 21)}})));
  // The id is 800100 plus the text index, which some indexes raise by one at higher levels: 20
  // gives 800120 at level 5 but 800121 at level 6, and 35 gives 800136 at level 11. Indexes 45 and
  // 21 stay unchanged at level 9, and index 3 has no text.
  const struct {
    tl_int32 id;
    tl_int32 text;
  } cases[] = {{1005, 800120}, {1006, 800121}, {2009, 800145}, {3000, -1},
               {4011, 800136}, {5000, 800121}, {5009, 800121}, {9000, -1}};
  for (const auto& c : cases) EXPECT_EQ(c.text, GetWeaponMenuTextId(Ref(c.id))) << c.id;

  paramgen::MsgBankFile bank;
  bank.entries = {{800121, true, "Blade+"}};
  const paramgen::Bytes bytes = paramgen::WriteMsgBank(bank);
  ASSERT_TRUE(MsgMan::GetInstance()->SetBank(76, bytes.data(), static_cast<tl_uint32>(bytes.size()), u"menu"));
  EXPECT_EQ(u"Blade+", Str(EquipCategoryText(Ref(1006))));
  // The bank holds just 800121, so 800120 and the id -1 both end in the placeholder. The direct
  // MsgBankLookup calls below give a null text instead, also for bank numbers 77, 512 and -1.
  EXPECT_EQ(u"?MenuCommon?", Str(EquipCategoryText(Ref(1005))));
  EXPECT_EQ(u"?MenuCommon?", Str(EquipCategoryText(Ref(3000))));
  EXPECT_EQ(u"Blade+", Str(MsgBankLookup(76, 800121)));
  EXPECT_TRUE(MsgBankLookup(76, 5).IsNull());
  EXPECT_TRUE(MsgBankLookup(77, 800121).IsNull());
  EXPECT_TRUE(MsgBankLookup(512, 800121).IsNull());
  EXPECT_TRUE(MsgBankLookup(-1, 800121).IsNull());
}

TEST_F(SoloUpgrade, TheCollectionIsCompleteOnlyWithEveryOtherKeySet) {
  ASSERT_NE(nullptr, Load(u"EquipParamWeapon", solotest::Table({{100, Weapon(1, 0, 0, 4)},
                                                                 {200, Weapon(2, 0, 0, -1)},
                                                                 {300, Weapon(3, 0, 0, 9)},
                                                                 {400, Weapon(4, 0, 0, 4)},
                                                                 {500, Weapon(5, 0, 0, 2)}})));
  // Places: key 4 (bit 0), 9 (bit 1), 2 (bit 2).
  WeaponCollectionBits set;
  // Places go to distinct keys in order of first appearance, so rows 100 and 400 share bit 0. The
  // result stays -1 until the bits of the three keys are set, and repeating a key afterwards still
  // reports completion.
  EXPECT_EQ(-1, SetWeaponCollected(Ref(300), set));
  EXPECT_EQ(0x02, set.bits[0]);
  EXPECT_EQ(-1, SetWeaponCollected(Ref(400), set));
  EXPECT_EQ(0x03, set.bits[0]);
  EXPECT_EQ(3, SetWeaponCollected(Ref(500), set));
  EXPECT_EQ(0x07, set.bits[0]);
  EXPECT_EQ(3, SetWeaponCollected(Ref(100), set));  // the same key again
  EXPECT_EQ(-1, SetWeaponCollected(Ref(200), set));   // no key
  EXPECT_EQ(-1, SetWeaponCollected(Ref(999), set));   // no row
  WeaponCollectionBits others;
  // Bits 1 and 2 are already set, so row 100 supplies bit 0 and completes the set within the same
  // call.
  others.bits[0] = 0x06;
  EXPECT_EQ(3, SetWeaponCollected(Ref(100), others));
}

TEST_F(SoloUpgrade, ArmourAppearanceByKind) {
  // first and second hold the values for sets 0 and 1. Kinds 20 and 34 agree, but 26 and 32
  // between them do not, so that range cannot be treated as uniform.
  const struct {
    std::uint8_t kind;
    std::uint8_t first[4];
    std::uint8_t second[4];
  } cases[] = {
      {19, {30, 21, 21, 0}, {30, 20, 24, 0}}, {49, {30, 21, 21, 0}, {30, 20, 24, 0}},
      {20, {31, 21, 24, 0}, {30, 20, 24, 0}}, {34, {31, 21, 24, 0}, {30, 20, 24, 0}},
      {26, {36, 21, 24, 2}, {35, 20, 24, 2}}, {32, {36, 21, 24, 2}, {35, 20, 24, 2}},
      {35, {36, 21, 24, 2}, {37, 20, 24, 2}}, {40, {38, 21, 24, 2}, {37, 20, 24, 2}},
      {41, {50, 21, 24, 0}, {49, 20, 24, 0}}, {42, {28, 27, 27, 0}, {29, 20, 20, 0}},
      {43, {52, 21, 24, 0}, {51, 20, 24, 0}}, {44, {40, 19, 21, 1}, {40, 18, 21, 1}},
      {45, {40, 21, 21, 1}, {40, 20, 21, 1}}, {46, {39, 21, 24, 1}, {41, 20, 24, 1}},
      {47, {34, 23, 25, 1}, {33, 22, 25, 1}}, {48, {48, 23, 25, 1}, {47, 22, 25, 1}},
  };
  for (const auto& c : cases) {
    RowBuilder r;
    r.Size(240).At(227).U8(c.kind);
    const SoloRow row(r.Get().data(), static_cast<tl_uint32>(r.Get().size()));
    for (int k = 0; k < 4; ++k) {
      EXPECT_EQ(c.first[k], GetArmourAppearance(row, 0, k)) << int(c.kind);
      EXPECT_EQ(c.second[k], GetArmourAppearance(row, 1, k)) << int(c.kind);
    }
    // A set or an index past the end gives 0, unlike a null row, which answers 30 as kinds 19 and
    // 49 do.
    EXPECT_EQ(0, GetArmourAppearance(row, 2, 0));
    EXPECT_EQ(0, GetArmourAppearance(row, 0, 4));
  }
  EXPECT_EQ(30, GetArmourAppearance(SoloRow(), 0, 0));
}

TEST_F(SoloUpgrade, RowAccessorsAndTheirNeutralValues) {
  RowBuilder r;
  r.Size(400);
  r.At(8).S32(1234).At(28).F32(2.5f).At(40).F32(4.5f).At(54).U8(0).At(55).U8(6).At(58).U8(1);
  r.At(226).U8(10).At(237).U8(3).At(238).U8(10).At(239).U8(12).At(240).U8(14);
  r.At(248).U8(7).At(250).U8(9).At(257).U8(0x28).At(328).U8(11).At(339).U8(22).At(355).U8(0x01).At(356).U8(0x80);
  const SoloRow row(r.Get().data(), static_cast<tl_uint32>(r.Get().size()));
  const SoloRow none;

  // 0x28 at byte 257 has bits 3 and 5 set and bit 4 clear, the pattern that indexes 0, 1 and 2
  // answer.
  EXPECT_TRUE(GetRowFlagBit(row, 0));
  EXPECT_FALSE(GetRowFlagBit(row, 1));
  EXPECT_TRUE(GetRowFlagBit(row, 2));
  EXPECT_FALSE(GetRowFlagBit(row, 4));
  EXPECT_FALSE(GetRowFlagBit(none, 0));
  EXPECT_EQ(1234, GetRowWord8(row));
  EXPECT_EQ(-1, GetRowWord8(none));
  EXPECT_EQ(7.0f, GetRowByteAsFloat(row, 1));
  EXPECT_EQ(9.0f, GetRowByteAsFloat(row, 3));
  EXPECT_EQ(0.0f, GetRowByteAsFloat(row, 0));
  EXPECT_EQ(0.0f, GetRowByteAsFloat(none, 1));
  // Index k reads the float at 24 + 4 * k, so 1 is offset 28 and 4 is offset 40. Out of range or
  // without a row the neutral value is 1, not 0.
  EXPECT_EQ(2.5f, GetRowFloat(row, 1));
  EXPECT_EQ(4.5f, GetRowFloat(row, 4));
  EXPECT_EQ(1.0f, GetRowFloat(row, 5));
  EXPECT_EQ(1.0f, GetRowFloat(none, 1));
  EXPECT_EQ(11, GetRowByte328(row, 0));
  EXPECT_EQ(22, GetRowByte328(row, 11));
  EXPECT_EQ(0, GetRowByte328(row, 12));
  EXPECT_TRUE(GetRowFlag16(row, 0));
  // The sixteen flags run across bytes 355 and 356, so flag 15 is the top bit of the second byte.
  EXPECT_TRUE(GetRowFlag16(row, 15));
  EXPECT_FALSE(GetRowFlag16(row, 7));
  EXPECT_FALSE(GetRowFlag16(row, 16));
  EXPECT_EQ(180.0f, GetRowAngle(row));
  EXPECT_EQ(0.0f, GetRowAngle(none));
  EXPECT_TRUE(IsRowByte58Set(row));
  // A missing row answers true here, unlike the flag readers above.
  EXPECT_TRUE(IsRowByte58Set(none));
  EXPECT_EQ(2, GetRowSideKind(row));
  EXPECT_EQ(0, GetRowSideKind(none));
  EXPECT_EQ(0, GetRowSideFlag(row, 1));
  // Side 0 answers 6, which sits in byte 55, so the sides are stored in reverse order.
  EXPECT_EQ(6, GetRowSideFlag(row, 0));
  EXPECT_TRUE(IsKindAlwaysAllowed(3, 1));
  EXPECT_TRUE(IsKindAlwaysAllowed(6, 1));
  EXPECT_FALSE(IsKindAlwaysAllowed(4, 1));
  EXPECT_TRUE(IsKindAlwaysAllowed(4, 0));

  RowBuilder far;
  // 255 counts as not set, so a plain test for a nonzero byte would break this case.
  far.Size(256).At(58).U8(255);
  EXPECT_FALSE(IsRowByte58Set(SoloRow(far.Get().data(), 256)));

  // Stats: s32 80 (the adjusted value), 88, 96 and 104 (the requirements).
  std::uint8_t stats[108] = {};
  auto put = [&stats](int at, std::int32_t v) { std::memcpy(stats + at, &v, 4); };
  put(80, 11);
  put(88, 10);
  put(96, 12);
  put(104, 13);
  // The row's bytes 238 to 240 require 10, 12 and 14. A stat of 13 misses the last and 14 meets
  // it, so equality is enough.
  EXPECT_FALSE(GetRowRequirementMet(row, stats, sizeof stats));
  put(104, 14);
  EXPECT_TRUE(GetRowRequirementMet(row, stats, sizeof stats));
  // The field at 104 ends at 108, so a size of 100 fails the check instead of reading past the
  // given bytes. A null row requires nothing and passes.
  EXPECT_FALSE(GetRowRequirementMet(row, stats, 100));  // the last field is not there
  EXPECT_TRUE(GetRowRequirementMet(none, stats, sizeof stats));
  // 11 * 1.5 is 16.5, cut to 16, and byte 237 takes off 3. Without a row nothing is taken off;
  // arguments 2 and 3 still scale, while 1 returns the plain 11.
  EXPECT_EQ(16 - 3, GetRowAdjustedValue(row, 0, stats, sizeof stats));  // byte 226 is 10: 11 * 1.5
  EXPECT_EQ(16, GetRowAdjustedValue(none, 2, stats, sizeof stats));
  EXPECT_EQ(11, GetRowAdjustedValue(none, 1, stats, sizeof stats));
  put(80, -11);
  EXPECT_EQ(-16, GetRowAdjustedValue(none, 3, stats, sizeof stats));  // toward zero

  // A product outside the 32-bit range, or not a number, converts as the processor does
  // (0x80000000); the row's byte 237 (3 here) is taken off with the 32-bit wrap.
  const float factor = GetRowAdjustFactor();
  // 1e10 * 1000 converts to 0x80000000, and taking off 3 wraps to 0x7FFFFFFD. 1e6 * 3000 is also
  // above 2147483647, while 1e6 * 2 fits and converts normally.
  const struct {
    float factor;
    std::int32_t stat;
    std::int32_t withRow, without;
  } outOfRange[] = {
      {1e10f, 1000, 0x7FFFFFFD, INT32_MIN},
      {-1e10f, 1000, 0x7FFFFFFD, INT32_MIN},
      {std::numeric_limits<float>::quiet_NaN(), 5, 0x7FFFFFFD, INT32_MIN},
      {1e6f, 3000, 0x7FFFFFFD, INT32_MIN},
      {1e6f, 2, 2000000 - 3, 2000000},
  };
  for (const auto& c : outOfRange) {
    SetRowAdjustFactor(c.factor);
    put(80, c.stat);
    EXPECT_EQ(c.withRow, GetRowAdjustedValue(row, 0, stats, sizeof stats)) << c.factor << " " << c.stat;
    EXPECT_EQ(c.without, GetRowAdjustedValue(none, 2, stats, sizeof stats)) << c.factor << " " << c.stat;
  }
  // The factor is shared state, so it is restored for later callers. The loop uses EXPECT, which
  // does not leave the test early, so this line is reached.
  SetRowAdjustFactor(factor);
}

TEST_F(SoloUpgrade, MoveMenuColourAndThrowReferences) {
  RowBuilder move;
  move.Size(136);
  // The nine fields are not contiguous; the distinct values 100 + k prove that index k reads its
  // own offset.
  const tl_uint32 at[9] = {40, 44, 48, 52, 72, 120, 124, 128, 132};
  for (int k = 0; k < 9; ++k) move.At(at[k]).S32(100 + k);
  RowBuilder colour;
  colour.U8(1).U8(2).U8(3).U8(4);
  ASSERT_NE(nullptr, Load(u"MoveParam", solotest::Table({{5, move}})));
  ASSERT_NE(nullptr, Load(u"MenuColorTableParam", solotest::Table({{10, colour}, {20, colour}})));

  MoveParamRef m;
  m.Set(5);
  for (int k = 0; k < 9; ++k) EXPECT_EQ(100 + k, GetMoveValue(m, k));
  EXPECT_EQ(-1, GetMoveValue(m, 9));
  m.Set(6);
  EXPECT_EQ(-1, GetMoveValue(m, 0));

  MenuColorTableParamRef c;
  EXPECT_NE(nullptr, c.Set(20));
  EXPECT_EQ(nullptr, c.Set(21));
  // The argument is a position in the table, not an id; 2 lies past the end and -1 before the
  // start, and both find no row.
  EXPECT_EQ(20, GetMenuColorRowByIndex(1).id);
  EXPECT_EQ(3, GetMenuColorRowByIndex(0).row.U8(2, 0));
  EXPECT_EQ(-1, GetMenuColorRowByIndex(2).id);
  EXPECT_FALSE(static_cast<bool>(GetMenuColorRowByIndex(-1).row));

  // No throw bank: the default row for every id, no rows by index.
  ThrowParamRef t;
  // This has to run before ThrowBankMan::Create: without the bank, id 7 gets the default row, but
  // with a table loaded a missing id such as 4 gets null.
  EXPECT_EQ(ThrowBankMan::GetDefaultRow(), t.Set(7));
  EXPECT_EQ(-1, GetThrowRowByIndex(0).id);
  ASSERT_TRUE(ThrowBankMan::Create());
  RowBuilder throwRow;
  throwRow.Size(192).At(0).U32(0xABCD);
  ParamResCap* throws = Load(u"ThrowParam", solotest::Table({{3, throwRow}}, 3, "THROW_INFO_BANK"));
  ASSERT_NE(nullptr, throws);
  EXPECT_EQ(3, GetThrowRowByIndex(0).id);
  EXPECT_EQ(nullptr, GetThrowRowByIndex(1).row.Get());
  ASSERT_NE(nullptr, t.Set(3));
  EXPECT_EQ(0xCD, t.row.U8(0, 0));
  EXPECT_LE(192u, t.row.GetSpan());
  EXPECT_EQ(nullptr, t.Set(4));
  // Releasing the parameter also leaves the bank's table null. Destroy then brings back the state
  // without a bank that the first throw checks start from.
  ParamMan::GetInstance()->ReleaseParam(throws);
  EXPECT_EQ(nullptr, ThrowBankMan::GetInstance()->GetTable());
  ThrowBankMan::Destroy();
}

}  // namespace soloupgradetest
