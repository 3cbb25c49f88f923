#include <gtest/gtest.h>

#include "Source/GameData/OptionData.h"
#include "Source/GameData/PlayerGameData.h"
#include "Source/GameData/ProfileSummary.h"
#include "Source/Sys/GameMan/GameManLinks.h"

namespace {

// The base links answer from the registered option block and profile summary.
TEST(GameManBaseLinks, OptionAndSummaryFromTheGameData) {
  NS_ZARN::GameManLinks links;
  NS_ZARN::RegisterOptionData(nullptr);
  NS_ZARN::RegisterProfileSummary(nullptr);
  EXPECT_FALSE(links.HasOptionRecord());
  EXPECT_EQ(0, links.GetOptionByte(5));
  EXPECT_FALSE(links.IsProfileSlotUsed(0));
  links.SetProfileSlotUsed(0, true);  // nothing to do it

  NS_ZARN::OptionData options;
  options.SetDefaults(nullptr);
  options.bytes[NS_ZARN::OptionData::kPadVibration] = 4;
  NS_ZARN::RegisterOptionData(&options);
  EXPECT_TRUE(links.HasOptionRecord());
  EXPECT_EQ(5, links.GetOptionByte(4));  // camera speed
  EXPECT_EQ(4, links.GetOptionByte(5));  // pad vibration: the game manager's rumble
  EXPECT_EQ(5, links.GetOptionByte(6));  // brightness: its gamma
  EXPECT_EQ(0, links.GetOptionByte(3));
  EXPECT_EQ(0, links.GetOptionByte(20));

  NS_ZARN::ProfileSummary summary;
  NS_ZARN::PlayerGameData player;
  player.param.SoulLv = 9;
  NS_ZARN::RegisterProfileSummary(&summary);
  NS_ZARN::RegisterLocalPlayerGameData(&player);
  links.SetProfileSlotUsed(3, true);
  EXPECT_TRUE(links.IsProfileSlotUsed(3));
  links.UpdateSlotFromPlayer(3);
  EXPECT_EQ(9, summary.GetEntry(3)->soulLv);
  links.SetProfileSlotUsed(3, false);
  EXPECT_FALSE(links.IsProfileSlotUsed(3));
  links.SetProfileSlotUsed(12, true);
  EXPECT_EQ(0, summary.CountSetFlags());
  NS_ZARN::RegisterLocalPlayerGameData(nullptr);
  NS_ZARN::RegisterProfileSummary(nullptr);
  NS_ZARN::RegisterOptionData(nullptr);
}

}  // namespace
