/*
 * Checks how weapon and protector rows become route lists, id lists and neighbouring ids. The
 * tests load small tables through the SoloTest fixture, query them by numeric id and compare the
 * answers with literal values. An id joins a base row and a level in its last two digits, so 1205
 * is level 5 of row 1200. Several tables store rows out of id order, because the answers follow
 * table order.
 */
#include <gtest/gtest.h>

#include "Source/Res/Param/Solo/SoloParamRoutes.h"
#include "Source/Res/Param/Solo/tests/SoloTestSupport.h"

using namespace NS_ZARN;
using namespace solotest;

namespace soloparamroutestest {

struct Expected {
  tl_int32 target;
  tl_uint16 kind;
  tl_uint16 textIndex;
  tl_uint16 display;
};

void ExpectRoutes(const SoloRouteList& got, const std::vector<Expected>& want) {
  // A length mismatch leaves this helper at once, so the loop cannot index past the end of got;
  // the calling test still runs on.
  ASSERT_EQ(want.size(), got.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(want[i].target, got[i].target) << i;
    EXPECT_EQ(want[i].kind, got[i].GetKind()) << i;
    EXPECT_EQ(want[i].textIndex, got[i].GetTextIndex()) << i;
    EXPECT_EQ(want[i].display, got[i].display) << i;
    EXPECT_EQ(0, got[i].kindWord >> 9) << i;
  }
}

TEST_F(SoloTest, ANegativeIdOrNoTableHasNoRoutes) {
  SoloRouteList routes;
  // The list starts non-empty so that the size check proves old routes are cleared even when the
  // call returns 0.
  routes.push_back({1, 2, 3});
  EXPECT_EQ(0, GetWeaponReinforceRoutes(1200, routes));
  EXPECT_EQ(0u, routes.size());
  Load(u"EquipParamWeapon", Table({{1200, WeaponRow(12, 0, {-1, 0, 0})}}));
  routes.push_back({1, 2, 3});
  EXPECT_EQ(0, GetWeaponReinforceRoutes(-1, routes));
  EXPECT_EQ(0u, routes.size());
}

TEST_F(SoloTest, WeaponRoutesStepLevelsAndBands) {
  // Row 1200: levels 1..10 open (each entry naming its own level, so no source route),
  // text index 7, value word 100, reinforcement type 200.
  Load(u"EquipParamWeapon",
       Table({{1200, WeaponRow(12, 200, {-1, 1201, 1202, 1203, 1204, 1205, 1206, 1207, 1208, 1209, 1210}, 7, 0, 100)},
              // Two rows whose level entry 0 is band 1205, with equal sort keys (number 5,
              // level 0): the later id comes first in the row table and stays first.
              {4000, WeaponRow(5, 0, {1205}, 3)},
              {3000, WeaponRow(5, 0, {1205}, 4)},
              {5000, WeaponRow(1, 0, {1200}, 9)}}));
  // Bonus rows are found by reinforcement type plus target level: 200 + 1 is row 201 and 200 + 6
  // is row 206. Their byte at 0x56 is added to the value word 100, giving the displays 105 and
  // 106.
  Load(u"ReinforceParamWeapon",
       Table({{201, RowBuilder().Size(0x58).At(0x56).U8(5)}, {206, RowBuilder().Size(0x58).At(0x56).U8(6)}}));
  SoloRouteList routes;
  // Level 0: the next level is a plain step; row 5000 shares band 1200.
  EXPECT_EQ(2, GetWeaponReinforceRoutes(1200, routes));
  ExpectRoutes(routes, {{5000, SoloRouteRecord::kSameBand, 9, 0}, {1201, SoloRouteRecord::kNextLevel, 7, 105}});
  // Level 5 (band 1205, group 1): the step to 1206 becomes a band step with text index
  // (7 + 1) mod 64; the rows of band 1205 keep their row order.
  EXPECT_EQ(3, GetWeaponReinforceRoutes(1205, routes));
  ExpectRoutes(routes, {{4000, SoloRouteRecord::kSameBand, 3, 0},
                        {3000, SoloRouteRecord::kSameBand, 4, 0},
                        {1206, SoloRouteRecord::kSameBand, 8, 106}});
}

TEST_F(SoloTest, TextIndicesWrapAtSixtyFour) {
  // Entry 10 names 1210 itself, so it gives no source route; entry 11 is 0 rather than -1, which
  // opens 1211. The text index becomes (63 + 2) mod 64 = 1.
  Load(u"EquipParamWeapon", Table({{1200, WeaponRow(12, 0, {-1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1210, 0}, 63)}}));
  SoloRouteList routes;
  GetWeaponReinforceRoutes(1210, routes);  // group 2
  ExpectRoutes(routes, {{1211, SoloRouteRecord::kSameBand, 1, 0}});
}

// An entry naming another weapon counts at level 3. One naming the same base counts at level 6, or
// at level 3 when the base is 2100 instead of 2000. Flag value 4 suppresses the route, while 2
// does not.
TEST_F(SoloTest, SourceRoutesFollowTheWeaponRules) {
  const struct {
    const char* what;
    tl_int32 base;
    tl_int32 a;
    tl_int32 source;  // level entry L of the base row
    std::uint8_t flags;
    bool expected;
  } cases[] = {
      {"another weapon at level 3", 2000, 2003, 7000, 0, true},
      {"the same base at level 3 of a thousand base", 2000, 2003, 2001, 0, false},
      {"the same base at level 6", 2000, 2006, 2001, 0, true},
      {"the same base off a thousand base", 2100, 2103, 2101, 0, true},
      {"the id itself", 2100, 2103, 2103, 0, false},
      {"the flag bit set", 2000, 2003, 7000, 4, false},
      {"another flag bit", 2000, 2003, 7000, 2, true},
  };
  for (const auto& c : cases) {
    // Unset entries stay -1, so the next level is closed and no step route appears beside the
    // source route.
    std::vector<std::int32_t> levels(16, -1);
    levels[c.a - c.base] = c.source;
    ParamResCap* weapons =
        Load(u"EquipParamWeapon", Table({{static_cast<std::uint32_t>(c.base), WeaponRow(20, 0, levels, 0, c.flags)},
                                         {7000, WeaponRow(70, 0, {}, 2)}}));
    SoloRouteList routes;
    GetWeaponReinforceRoutes(c.a, routes);
    if (c.expected) {
      const bool known = c.source == 7000 || c.source / 100 * 100 == c.base;
      ExpectRoutes(routes, {{c.source, SoloRouteRecord::kSource, static_cast<tl_uint16>(c.source == 7000 ? 2 : 0),
                             static_cast<tl_uint16>(known ? 1000 : 0xFFFF)}});
    } else {
      EXPECT_EQ(0u, routes.size()) << c.what;
    }
    // The next case loads another table under the same name, so this one is released first.
    ParamMan::GetInstance()->ReleaseParam(weapons);
  }
}

// At level 5 a weapon's next step would become a same-band route; a protector's stays kNextLevel.
// With no reinforcement table loaded, the display is the plain value word 30.
TEST_F(SoloTest, ProtectorRoutesCarryNoTextIndexAndNoBandRule) {
  auto protector = [](std::int32_t number, std::vector<std::int32_t> levels, std::int32_t value) {
    RowBuilder r;
    r.Size(0xE2);
    r.At(0x00).S32(number);
    r.At(0x30).S32(value);
    for (std::size_t k = 0; k < 16; ++k) r.At(0x3C + 4 * k).S32(k < levels.size() ? levels[k] : -1);
    return r;
  };
  Load(u"EquipParamProtector",
       Table({{1000, protector(10, {-1, 0, 0, 0, 0, 1005, 0, 0}, 30)}, {9000, protector(-1, {1005}, 0)}}));
  SoloRouteList routes;
  EXPECT_EQ(2, GetProtectorReinforceRoutes(1005, routes));
  // Row 9000 has a negative number: sort key -1, so it comes first.
  ExpectRoutes(routes, {{9000, SoloRouteRecord::kSameBand, 0, 0}, {1006, SoloRouteRecord::kNextLevel, 0, 30}});
  SoloIdList ids;
  EXPECT_EQ(9, ListProtectorIdsWithLevels(ids));  // 1000..1007 and 9000
  EXPECT_EQ(9000, ids[8]);
}

TEST_F(SoloTest, NeighboursWalkTheRowTable) {
  Load(u"EquipParamWeapon",
       Table({{300, WeaponRow(3, 0, {})}, {100, WeaponRow(1, 0, {})}, {200, WeaponRow(2, 0, {})}}));
  // Stored order is 300, 100, 200 and n counts rows, so two after 300 is 200. Stepping off either
  // end gives -1, as does 150, which has no row. For a negative id, "before" gives the last row
  // and "after" the first, even with n = 5.
  const struct {
    tl_int32 id, n, before, after;
  } cases[] = {{100, 1, 300, 200}, {300, 1, -1, 100}, {300, 2, -1, 200},
               {200, 3, -1, -1},   {-1, 5, 200, 300}, {150, 1, -1, -1}};
  for (const auto& c : cases) {
    EXPECT_EQ(c.before, WeaponParamIdBefore(c.id, c.n)) << c.id << " " << c.n;
    EXPECT_EQ(c.after, WeaponParamIdAfter(c.id, c.n)) << c.id << " " << c.n;
  }
  EXPECT_EQ(-1, GoodsParamIdAfter(-1));  // empty slot
  SoloIdList ids;
  EXPECT_EQ(3, ListSoloParamIds(kSoloEquipParamWeapon, ids));
  EXPECT_EQ(300, ids[0]);
  EXPECT_EQ(0, ListSoloParamIds(kSoloEquipParamGoods, ids));
}

TEST_F(SoloTest, ProtectorsFindNeighboursOfTheSameKey) {
  auto keyed = [](std::uint8_t key, std::int16_t look, std::int32_t number) {
    return RowBuilder().Size(0xE2).At(0).S32(number).At(0xD2).U8(key).At(0xE0).S16(look);
  };
  Load(u"EquipParamProtector",
       Table({{10, keyed(1, 5, 7)}, {20, keyed(2, 6, 8)}, {30, keyed(1, 6, 9)}, {40, keyed(2, 0, 0)}}));
  // The walk skips rows of other keys: from 10 it passes 20 and lands on 30.
  EXPECT_EQ(30, ProtectorIdAfterWithKey(10, 1));
  EXPECT_EQ(-1, ProtectorIdAfterWithKey(30, 1));
  EXPECT_EQ(20, ProtectorIdBeforeWithKey(40, 2));
  EXPECT_EQ(40, ProtectorIdBeforeWithKey(-1, 2));
  EXPECT_EQ(10, ProtectorIdAfterWithKey(-1, 1));
  EXPECT_EQ(-1, ProtectorIdAfterWithKey(15, 1));
  // Appearance: the first row of key id / 100.
  EXPECT_EQ(812, GetProtectorAppearanceId(612));
  // 612 splits into key 6 and remainder 12. Row 20 is the first with 6 at 0xE0 and its number is
  // 8, so the answer above is 8 * 100 + 12 = 812. No row holds 7, hence -1 here.
  EXPECT_EQ(-1, GetProtectorAppearanceId(712));
}

TEST_F(SoloTest, ListingsFollowKeysAndStepCounts) {
  auto weapon = [](std::uint8_t key, std::int16_t group, int steps) {
    std::vector<std::int32_t> levels(16, -1);
    for (int k = 1; k <= steps; ++k) levels[k] = 0;
    RowBuilder r = WeaponRow(1, 0, levels);
    r.At(0xD8).S16(group).At(0xE2).U8(key);
    return r;
  };
  Load(u"EquipParamWeapon", Table({{100, weapon(1, -1, 2)}, {200, weapon(2, 0, 15)}, {300, weapon(1, 3, 0)}}));
  SoloIdList ids;
  EXPECT_EQ(4, ListWeaponIdsOfKey(1, ids));
  EXPECT_EQ((std::vector<tl_int32>{100, 101, 102, 300}), std::vector<tl_int32>(ids.begin(), ids.end()));
  EXPECT_EQ(16, ListWeaponIdsOfKey(2, ids));
  // Group 0 counts as grouped and -1 does not. Row 200 adds a single id despite its 15 levels, so
  // this listing does not expand them.
  EXPECT_EQ(2, ListGroupedWeaponIds(ids));
  EXPECT_EQ(300, ids[1]);
  Load(u"Magic", Table({{8, RowBuilder().S32(1)}, {4, RowBuilder().S32(2)}}));
  EXPECT_EQ(2, SoloGetRowCount(kSoloMagic));
  EXPECT_EQ(4, SoloGetRowEntry(kSoloMagic, 1).id);
  EXPECT_EQ(2, SoloGetRowEntry(kSoloMagic, 1).row.S32(0, 0));
  // One past the end gives id -1 and a null row.
  EXPECT_EQ(-1, SoloGetRowEntry(kSoloMagic, 2).id);
  EXPECT_FALSE(SoloGetRowEntry(kSoloMagic, 2).row);
  EXPECT_EQ(0, SoloGetRowCount(kSoloCharaInitParam));
}

}  // namespace soloparamroutestest
