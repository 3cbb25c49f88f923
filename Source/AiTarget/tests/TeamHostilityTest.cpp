// The hostility table of team types: spot checks of rows and columns, the silent rows of
// teams that are hostile to nobody, and lookups outside the table.
#include <gtest/gtest.h>

#include "Source/AiTarget/TeamHostility.h"

namespace {

using namespace NS_ZARN;

TEST(TeamHostility, SpotChecksOfTheTable) {
  struct {
    tl_int32 from, to;
    bool hostile;
  } cases[] = {{1, 3, true},   {3, 1, true},  {17, 17, false}, {17, 13, true}, {9, 10, true}, {12, 6, true},
               {1, 2, false},  {2, 9, false}, {9, 2, false},   {13, 3, true},  {3, 13, true}, {15, 15, false},
               {16, 16, true}, {6, 12, true}, {18, 18, false}, {10, 10, false}};
  for (const auto& c : cases) EXPECT_EQ(c.hostile, IsTeamHostile(c.from, c.to)) << c.from << " -> " << c.to;
}

TEST(TeamHostility, SomeTeamsAreHostileToNobodyAndOutOfRangeIsNeutral) {
  for (tl_int32 row : {0, 5, 8, 14}) {
    for (tl_int32 col = 0; col < kTeamTypeCount; ++col) EXPECT_FALSE(IsTeamHostile(row, col)) << row << " " << col;
  }
  // Nobody is hostile to team 0.
  for (tl_int32 row = 0; row < kTeamTypeCount; ++row) EXPECT_FALSE(IsTeamHostile(row, 0)) << row;
  EXPECT_FALSE(IsTeamHostile(-1, 3));
  EXPECT_FALSE(IsTeamHostile(1, 19));
  EXPECT_FALSE(IsTeamHostile(19, 1));
  EXPECT_EQ(&GetTeamHostilityTable()[1][3], &GetTeamHostilityTable()[1][3]);
  EXPECT_EQ(1, GetTeamHostilityTable()[1][3]);
}

}  // namespace
