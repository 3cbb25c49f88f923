#include <gtest/gtest.h>

#include "ClassLibrary/Core/System/TLTimer.h"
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

// Under the fixed-step clock the links' date moves by the clock's steps, not by the wall
// clock: the same between two steps however long they take, one step further after each.
TEST(GameManBaseLinks, TheDateMovesByTheFixedStepClock) {
  NS_ZARN::GameManLinks links;
  TLSY::TLFixedStepTimer clock(1.0 / 30.0, 1000000);
  TLSY::TLSetFixedStepTimer(&clock);
  const TLDateTime first = links.GetLocalNow();
  ASSERT_TRUE(first.IsValid());
  // A frame's worth of wall time passes without a step: the date stays.
  const TLDateTime wall = TLDateTime::GetLocalNow();
  while (TLDateTime::GetLocalNow().GetTicks() <= wall.GetTicks() + 2 * TLDateTime::TicksPerMillisecond) {
  }
  EXPECT_EQ(first.GetTicks(), links.GetLocalNow().GetTicks());
  clock.Advance();
  // A step is a thirtieth of a second: 333,333 ticks of 100 ns (the clock's counts rounded).
  const TLDateTime second = links.GetLocalNow();
  EXPECT_NEAR(333333.0, static_cast<double>(second.GetTicks() - first.GetTicks()), 1.0);
  for (int i = 0; i < 59; ++i) clock.Advance();
  const TLDateTime later = links.GetLocalNow();
  EXPECT_NEAR(20000000.0, static_cast<double>(later.GetTicks() - first.GetTicks()), 1.0);
  TLSY::TLSetFixedStepTimer(nullptr);
}

}  // namespace
