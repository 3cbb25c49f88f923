#include <gtest/gtest.h>

#include "Platform/Stats/SteamStats.h"

namespace {

class SteamStatsTest : public ::testing::Test {
 protected:
  void SetUp() override { SteamLocalReset(); }
  void TearDown() override { SteamLocalReset(); }
};

TEST_F(SteamStatsTest, InterfaceExistsOnlyWhileStarted) {
  EXPECT_EQ(nullptr, SteamUserStats());
  SteamLocalSetAvailable(false);
  EXPECT_FALSE(SteamAPI_Init());
  EXPECT_EQ(nullptr, SteamUserStats());
  SteamLocalSetAvailable(true);
  EXPECT_TRUE(SteamAPI_Init());
  EXPECT_NE(nullptr, SteamUserStats());
  SteamAPI_Shutdown();
  EXPECT_EQ(nullptr, SteamUserStats());
}

TEST_F(SteamStatsTest, ChangesReachTheStoredValuesOnlyWhenStored) {
  ASSERT_TRUE(SteamLocalSeedStat("importedGfWL", 77));
  ASSERT_TRUE(SteamLocalSeedAchievement("ACH_40", true));
  ASSERT_TRUE(SteamAPI_Init());
  ISteamUserStats* stats = SteamUserStats();
  EXPECT_TRUE(stats->RequestCurrentStats());
  int32 value = -1;
  EXPECT_TRUE(stats->GetStat("importedGfWL", &value));
  EXPECT_EQ(77, value);

  EXPECT_TRUE(stats->SetStat("importedGfWL", 0));
  EXPECT_TRUE(stats->ClearAchievement("ACH_40"));
  EXPECT_TRUE(stats->SetAchievement("ACH_00"));
  bool achieved = false;
  EXPECT_TRUE(SteamLocalGetStoredStat("importedGfWL", &value));
  EXPECT_EQ(77, value);
  EXPECT_TRUE(SteamLocalGetStoredAchievement("ACH_40", &achieved));
  EXPECT_TRUE(achieved);

  EXPECT_TRUE(stats->StoreStats());
  EXPECT_TRUE(SteamLocalGetStoredStat("importedGfWL", &value));
  EXPECT_EQ(0, value);
  EXPECT_TRUE(SteamLocalGetStoredAchievement("ACH_40", &achieved));
  EXPECT_FALSE(achieved);
  EXPECT_TRUE(SteamLocalGetStoredAchievement("ACH_00", &achieved));
  EXPECT_TRUE(achieved);
  EXPECT_EQ(1, SteamLocalCountRequests());
  EXPECT_EQ(1, SteamLocalCountStores());
}

TEST_F(SteamStatsTest, NamesOutsideTheSchemaAreRefused) {
  ASSERT_TRUE(SteamAPI_Init());
  ISteamUserStats* stats = SteamUserStats();
  int32 value = 0;
  bool achieved = false;
  for (const char* name : {"ACH_41", "ACH_0", "ACH_000", "ACH_-1", "ach_00", "importedgfwl", "", "ACH_4x"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(stats->SetStat(name, 1));
    EXPECT_FALSE(stats->GetStat(name, &value));
    EXPECT_FALSE(stats->SetAchievement(name));
    EXPECT_FALSE(stats->ClearAchievement(name));
    EXPECT_FALSE(stats->GetAchievement(name, &achieved));
  }
  EXPECT_FALSE(stats->SetStat(nullptr, 1));
  EXPECT_FALSE(stats->GetAchievement(nullptr, &achieved));
  EXPECT_FALSE(stats->GetStat("importedGfWL", nullptr));
  EXPECT_TRUE(stats->GetAchievement("ACH_39", &achieved));
}

}  // namespace
