/*
 * Checks which teams are enemies or can hit each other, and which variant a world tendency
 * selects. Relations are looked up by two team numbers, and the order of the indices matters
 * because a table need not be symmetric. For a variant, the value becomes a level and the kind a
 * column, the two give a step, and a step other than 0 leads to a variant once the area test
 * agrees.
 */
#include <gtest/gtest.h>

#include "Source/GameRule/TeamRelation.h"
#include "Source/GameRule/tests/RuleTestSupport.h"

using namespace NS_ZARN;
using namespace ruletest;

namespace teamrelationtest {

TEST(TeamTables, RelationsReadTheTablesInTheirOrder) {
  EXPECT_EQ(1, TeamEnemyRelation[1][3]);
  EXPECT_EQ(0, TeamEnemyRelation[1][2]);
  EXPECT_EQ(1, TeamEnemyRelation[3][1]);
  EXPECT_EQ(1, TeamEnemyRelation[1][9]);
  EXPECT_EQ(0, TeamEnemyRelation[9][2]);
  FakeOwner a(1, 1), b(2, 9), c(3, 2);
  // Enemy: [a][b]; not enemy: not [b][a].
  EXPECT_TRUE(IsTeamEnemy(&a, &b));
  EXPECT_TRUE(IsTeamNotEnemy(&c, &b));   // [9][2] is 0
  EXPECT_FALSE(IsTeamEnemy(&c, &b));     // [2][9] is 0
  EXPECT_FALSE(IsTeamEnemy(&a, &a));
  EXPECT_FALSE(IsTeamEnemy(&a, nullptr));
  // A null owner on either side makes the answer false, so not enemy is not simply the opposite of
  // enemy.
  EXPECT_FALSE(IsTeamNotEnemy(nullptr, &a));
  EXPECT_TRUE(IsTeamNotEnemy(&a, &a));
  // Hit relation: [second][first].
  FakeOwner six(4, 6), one(5, 1);
  EXPECT_EQ(1, TeamHitRelation[1][6]);
  EXPECT_EQ(1, TeamHitRelation[6][1]);
  // Teams 8 and 1 differ by direction, so swapped indices would fail both checks.
  FakeOwner eight(6, 8);
  EXPECT_TRUE(IsTeamHitRelation(&eight, &one));   // [1][8] = 1
  EXPECT_FALSE(IsTeamHitRelation(&one, &eight));  // [8][1] = 0
  EXPECT_FALSE(IsTeamHitRelation(&one, nullptr));
}

TEST(TeamTables, ATeamOutsideTheTablesRelatesToNothing) {
  FakeOwner a(1, 1), odd(2, 19), negative(3, -1);
  EXPECT_FALSE(IsTeamEnemy(&a, &odd));
  EXPECT_FALSE(IsTeamEnemy(&negative, &a));
  EXPECT_FALSE(IsTeamHitRelation(&a, &odd));
  EXPECT_EQ(0, LookupTeamEnemyRelation(0, 19));
}

TEST_F(RuleTest, AnActiveState132EffectCountsAsTeam15InBothRelations) {
  LoadRows({{500, SpEffectRow().Kind(132).Duration(-1.0f)}});
  FakeOwner eight(1, 8), three(2, 3);
  ASSERT_EQ(0, TeamEnemyRelation[8][3]);
  ASSERT_EQ(1, TeamEnemyRelation[15][3]);
  ASSERT_EQ(0, TeamHitRelation[8][3]);
  ASSERT_EQ(1, TeamHitRelation[15][3]);
  ASSERT_EQ(0, eight.list.AddEffect(500, 1.0f, 1.0f, -1, false, 1.0f, false));
  // Not active before its first step.
  EXPECT_EQ(8, GetTeamType(&eight));
  // All three calls read row 8, column 3, since the last two put the second owner first. After the
  // step the same calls read row 15.
  EXPECT_FALSE(IsTeamEnemy(&eight, &three));
  EXPECT_TRUE(IsTeamNotEnemy(&three, &eight));
  EXPECT_FALSE(IsTeamHitRelation(&three, &eight));
  eight.list.Update(1.0f / 30.0f, false);
  EXPECT_EQ(15, GetTeamType(&eight));
  EXPECT_TRUE(IsTeamEnemy(&eight, &three));
  EXPECT_FALSE(IsTeamNotEnemy(&three, &eight));
  EXPECT_TRUE(IsTeamHitRelation(&three, &eight));
}

TEST(Tendency, LevelsStepsAndTables) {
  const struct {
    float v;
    // Positive bounds belong to the level further out and negative ones to the level nearer the
    // middle: 180 is level 0, but -180 is 7 and not 8.
    int level;
  } levels[] = {{180.0f, 0}, {179.9f, 1}, {50.0f, 3}, {49.9f, 4}, {-50.0f, 4}, {-50.1f, 5}, {-180.0f, 7},
                {-1000.0f, 8}, {1e9f, 0}};
  for (const auto& c : levels) EXPECT_EQ(c.level, GetTendencyLevel(c.v)) << c.v;
  EXPECT_EQ(8, GetTendencyLevel(-3.4e38f));
  EXPECT_EQ(2, GetTendencyColumn(1));
  EXPECT_EQ(1, GetTendencyColumn(12));
  EXPECT_EQ(0, GetTendencyColumn(9));
  EXPECT_EQ(3, GetTendencyColumn(8));
  EXPECT_EQ(4, GetTendencyColumn(3));
  EXPECT_EQ(-3, GetTendencyStepB(0, 200.0f));
  EXPECT_EQ(-2, GetTendencyStepA(3, -200.0f));
  EXPECT_EQ(0, GetTendencyStepA(5, -200.0f));
  EXPECT_EQ(3, LookupActionStateTable(1, 2));
  EXPECT_EQ(0, LookupActionStateTable(5, 0));
  EXPECT_EQ(4, LookupActionStateTable(4, 10));
  EXPECT_EQ(0, LookupActionStateTable(-1, 3));
  EXPECT_EQ(0, LookupActionStateTable(1, 12));
}

// World-tendency data whose area test answers from a set of row ids.
class TendencyData : public RuleGameDataLink {
 public:
  bool hasData = true;
  tl_int32 asked = 0;
  tl_int32 lastMapId = 0;
  // The address only serves as a non-null token; the area test below ignores it.
  const QwcData* GetQwcData() override { return hasData ? reinterpret_cast<const QwcData*>(this) : nullptr; }
  bool IsInsideParamArea(const QwcData*, tl_int32 row, tl_int32 mapId) override {
    ++asked;
    lastMapId = mapId;
    return row != 2100;
  }
  tl_int32 GetCurrentBlockMapId() override { return 0x0A010000; }
};

TEST(Tendency, VariantsComeFromThePairAndTheAreaTest) {
  TendencyData data;
  SetRuleGameDataLink(&data);
  // In these cases the last digit comes from the step: a positive one as it is, a negative one as
  // 5 plus its size. Step 3 ends in 3 (203), step -2 in 7 (207).
  const struct {
    bool tableB;
    int kind;
    float v;
    int variant;
  } cases[] = {{true, 4, 120.0f, 207},    // column 0, level 2, step -2
               {true, 7, 200.0f, 208},    // step -3
               {true, 9, -200.0f, 203},   // level 8, step 3
               {false, 8, -200.0f, 337},  // column 3, level 8, step -2
               {false, 8, -120.0f, -1},   // step -1: area 2100 says no
               {false, 1, 200.0f, 232},   // column 2, level 0, step 2
               {true, 12, -160.0f, 212}}; // column 1, level 7, step 2
  for (const auto& c : cases) {
    EXPECT_EQ(c.variant, c.tableB ? SelectTendencyVariantB(c.kind, c.v) : SelectTendencyVariantA(c.kind, c.v))
        << c.kind << " " << c.v;
  }
  EXPECT_EQ(0x0A010000, data.lastMapId);
  data.hasData = false;
  EXPECT_EQ(-1, SelectTendencyVariantB(4, 120.0f));
  SetRuleGameDataLink(nullptr);
  EXPECT_EQ(-1, SelectTendencyVariantB(4, 120.0f));
}

TEST(Tendency, ColumnZeroOfTableAAndStepZeroYieldNothing) {
  TendencyData data;
  SetRuleGameDataLink(&data);
  for (float v : {200.0f, 160.0f, 120.0f, 60.0f, 0.0f, -60.0f, -120.0f, -160.0f, -1000.0f}) {
    EXPECT_EQ(-1, SelectTendencyVariantA(4, v)) << v;   // column 0
    EXPECT_EQ(-1, SelectTendencyVariantA(3, v)) << v;   // column 4
  }
  for (int kind : {1, 2, 4, 8}) {
    EXPECT_EQ(-1, SelectTendencyVariantA(kind, 0.0f)) << kind;  // level 4: every step 0
    EXPECT_EQ(-1, SelectTendencyVariantB(kind, 0.0f)) << kind;
  }
  // A step of 0 ends the search before the area test, so each -1 above comes from the step and not
  // from a refused area.
  EXPECT_EQ(0, data.asked);
  // The link points to a local object and must be cleared before that object goes.
  SetRuleGameDataLink(nullptr);
}

}  // namespace teamrelationtest
