// The menu manager's links the system installs, row by row, each beside its answer while
// its service is absent: the option data's HUD byte (shown without options, also the
// in-world step's HUD value), the game manager's Mersenne twister, the active user's pad,
// quitting refused while the session counts another player and the talk manager's input
// block set by a closing dialog.
#include <gtest/gtest.h>

#include "Source/Event/TalkLinks.h"
#include "Source/GameData/OptionData.h"
#include "Source/Menu/MenuManLinks.h"
#include "Source/Program/ZarnSystem.h"
#include "Source/Program/tests/FakeSessionGate.h"
#include "Source/Sys/GameMan/GameMan.h"
#include "Source/Sys/GameMan/GameSessionGate.h"
#include "Source/Task/MoveMapLinks.h"

namespace {

using NS_ZARN::MenuManLinks;

struct MenuFakeTalk : NS_ZARN::TalkManagerLink {
  float hold = -1.0f;
  void SetTalkShown(bool) override {}
  void SetTalkPromptActive(bool) override {}
  void SetBonfireLoop(bool) override {}
  void SetPendingFlag(bool) override {}
  void SetPendingIndex(tl_int32) override {}
  void SetInputHoldTime(float seconds) override { hold = seconds; }
  tl_int8 GetDialogTypeOverride() const override { return -1; }
  void SetCurrentTalkId(tl_int32) override {}
  void ResetLineOrder(tl_uint8) override {}
  void NextLine() override {}
};

TEST(SystemMenuLinks, TheHudOptionIsTheOptionDataByteForTheMenusAndTheWorldStep) {
  MenuManLinks& links = NS_ZARN::GetSystemMenuLinks();
  NS_ZARN::MoveMapLinks world;
  NS_ZARN::RegisterOptionData(nullptr);
  EXPECT_EQ(links.GetHudOption(), 1);
  EXPECT_EQ(world.GetHudDisplayByte(), 1);
  NS_ZARN::OptionData options;
  for (tl_uint8 hud : {0, 1}) {
    SCOPED_TRACE(hud);
    options.bytes[NS_ZARN::OptionData::kHudVisible] = hud;
    NS_ZARN::RegisterOptionData(&options);
    EXPECT_EQ(links.GetHudOption(), hud);
    EXPECT_EQ(world.GetHudDisplayByte(), hud);
  }
  NS_ZARN::RegisterOptionData(nullptr);
}

TEST(SystemMenuLinks, TheNowLoadingRandomIsTheGameManagersTwister) {
  MenuManLinks& links = NS_ZARN::GetSystemMenuLinks();
  ASSERT_EQ(NS_ZARN::GameMan::GetInstance(), nullptr);
  EXPECT_EQ(links.NextMtRandom(), 0u);
  NS_ZARN::GameMan::Create();
  NS_ZARN::GameMan* game = NS_ZARN::GameMan::GetInstance();
  ASSERT_NE(game, nullptr);
  // The menus draw the twister's next words: a copy of it gives the same ones.
  NS_ZARN::MtRandom copy = game->mtRandom;
  tl_uint32 words[4];
  for (tl_uint32& w : words) w = links.NextMtRandom();
  for (tl_uint32 w : words) EXPECT_EQ(w, copy.NextUInt32());
  EXPECT_FALSE(words[0] == words[1] && words[1] == words[2] && words[2] == words[3]);
  NS_ZARN::GameMan::Destroy();
}

TEST(SystemMenuLinks, TheMenusFollowTheActiveUsersPad) {
  // Nobody is signed in here: the user's slot is 0 (the base's -1 is no pad at all).
  EXPECT_EQ(NS_ZARN::GetSystemMenuLinks().GetUserPadIndex(), 0);
}

TEST(SystemMenuLinks, QuittingIsRefusedWhileTheSessionCountsAnotherPlayer) {
  MenuManLinks& links = NS_ZARN::GetSystemMenuLinks();
  NS_ZARN::SetGameSessionGate(nullptr);
  EXPECT_TRUE(links.IsQuitAvailable());
  NS_ZARN::programtest::FakeSessionGate session;
  NS_ZARN::SetGameSessionGate(&session);
  const struct {
    bool multiplay;
    tl_int32 members;
    bool available;
  } cases[] = {{false, 0, true}, {false, 3, true}, {true, 1, true}, {true, 2, false}, {true, 4, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.multiplay << " " << c.members);
    session.multiplay = c.multiplay;
    session.members = c.members;
    EXPECT_EQ(links.IsQuitAvailable(), c.available);
  }
  NS_ZARN::SetGameSessionGate(nullptr);
}

// The game manager's play-state flag: down, no quitting even alone; a start of play
// raises it again.
TEST(SystemMenuLinks, QuittingIsRefusedWhileThePlayStateFlagIsDown) {
  MenuManLinks& links = NS_ZARN::GetSystemMenuLinks();
  NS_ZARN::SetGameSessionGate(nullptr);
  NS_ZARN::GameMan::Create();
  NS_ZARN::GameMan* game = NS_ZARN::GameMan::GetInstance();
  ASSERT_NE(nullptr, game);
  EXPECT_TRUE(links.IsQuitAvailable());
  game->playStateFlag = 0;
  EXPECT_FALSE(links.IsQuitAvailable());
  game->ResetPlayState();
  EXPECT_TRUE(links.IsQuitAvailable());
  NS_ZARN::GameMan::Destroy();
}

TEST(SystemMenuLinks, AClosingDialogBlocksTheTalkManagersInput) {
  MenuManLinks& links = NS_ZARN::GetSystemMenuLinks();
  NS_ZARN::TalkLinks::SetTalkManager(nullptr);
  links.BlockTalkInput(0.5f);  // nothing to block without a talk manager
  MenuFakeTalk talk;
  NS_ZARN::TalkLinks::SetTalkManager(&talk);
  links.BlockTalkInput(0.5f);
  EXPECT_FLOAT_EQ(talk.hold, 0.5f);
  links.BlockTalkInput(1.0f);
  EXPECT_FLOAT_EQ(talk.hold, 1.0f);
  NS_ZARN::TalkLinks::SetTalkManager(nullptr);
}

}  // namespace
