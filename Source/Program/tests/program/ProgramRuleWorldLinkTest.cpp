// The program's rule world link: the usability rules see the session's members, host and
// client, and the talk manager's running talk and menu timer.
#include <gtest/gtest.h>

#include "Source/GameRule/RuleLinks.h"
#include "Source/Program/tests/FakeSessionGate.h"
#include "Source/Sys/GameMan/GameSessionGate.h"
#include "Source/Talk/WorldTalkManImpl.h"

namespace program_rule_world_link_test {

using namespace NS_ZARN;

class RuleWorldLinkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = GetGameSessionGate();
    SetGameSessionGate(&session_);
  }
  void TearDown() override { SetGameSessionGate(previous_); }
  programtest::FakeSessionGate session_;
  GameSessionGate* previous_ = nullptr;
};

TEST_F(RuleWorldLinkTest, MultiplayStateFollowsTheSessionMembersAndRole) {
  struct Case {
    tl_int32 state, members;
    bool multiplay, host, client;
  };
  const Case cases[] = {
      {0, 0, false, false, false},
      {3, 1, false, true, false},
      {3, 2, true, true, false},
      {6, 4, true, false, true},
  };
  for (const Case& c : cases) {
    session_.state = c.state;
    session_.members = c.members;
    session_.host = c.state == 3;
    RuleWorldLink& world = GetRuleWorldLink();
    EXPECT_EQ(world.IsMultiplayState(), c.multiplay) << c.state << " " << c.members;
    EXPECT_EQ(world.IsMultiplayHost(), c.host) << c.state;
    EXPECT_EQ(world.IsMultiplayClient(), c.client) << c.state;
  }
  SetGameSessionGate(nullptr);
  EXPECT_FALSE(GetRuleWorldLink().IsMultiplayState());
}

TEST_F(RuleWorldLinkTest, TalkAndItsMenuTimerComeFromTheTalkManager) {
  EXPECT_FALSE(GetRuleWorldLink().IsTalkRunning());
  WorldTalkManImpl* talk = WorldTalkManImpl::Create();
  ASSERT_NE(talk, nullptr);
  EXPECT_FALSE(GetRuleWorldLink().IsTalkRunning());
  EXPECT_FALSE(GetRuleWorldLink().IsTalkMenuTimerRunning());
  talk->SetTalking(true);
  talk->SetInputHoldTime(0.5f);
  EXPECT_TRUE(GetRuleWorldLink().IsTalkRunning());
  EXPECT_TRUE(GetRuleWorldLink().IsTalkMenuTimerRunning());
  talk->Update(1.0f);
  EXPECT_FALSE(GetRuleWorldLink().IsTalkMenuTimerRunning());
  WorldTalkManImpl::Destroy();
  EXPECT_FALSE(GetRuleWorldLink().IsTalkRunning());
}

// No one writes the online switches, the online-item permission or the goods use areas:
// they read on, so the goods and spells that ask for them are usable as their rows say;
// the host switch stays off.
TEST_F(RuleWorldLinkTest, OnlineSwitchesReadOnSoRowsThatAskForThemWork) {
  RuleWorldLink& world = GetRuleWorldLink();
  EXPECT_TRUE(world.IsOnlineItemSwitchOn());
  EXPECT_TRUE(world.IsWorldOnlineSwitchOn());
  EXPECT_TRUE(world.IsWorldSecondSwitchOn());
  EXPECT_TRUE(world.IsOnlineItemPermitted());
  EXPECT_FALSE(world.IsHostSwitchOn());
  EXPECT_TRUE(world.IsInGoodsUseArea(115));
}

}  // namespace program_rule_world_link_test
