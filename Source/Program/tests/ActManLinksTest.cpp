// The prompt manager's links the system installs: the talk manager's talking flag is the
// talk's menu, the game session's state, multiplay, host and guest (a client or the holder
// of a guest role) come from the session family's gate, and the cutscene manager step's
// busy query from the program; without them every answer is "none".
#include <gtest/gtest.h>

#include "Source/Event/TalkLinks.h"
#include "Source/Event/ZarnEventActManImp.h"
#include "Source/Sys/GameMan/GameSessionGate.h"
#include "Source/Program/ZarnSystem.h"
#include "Source/Program/tests/FakeSessionGate.h"

namespace {

using NS_ZARN::ActManLinks;

struct ActManFakeTalk : NS_ZARN::TalkManagerLink {
  bool talking = false;
  float talkingTime = 0.0f;
  void SetTalkShown(bool) override {}
  void SetTalkPromptActive(bool) override {}
  void SetBonfireLoop(bool) override {}
  void SetPendingFlag(bool) override {}
  void SetPendingIndex(tl_int32) override {}
  void SetInputHoldTime(float) override {}
  tl_int8 GetDialogTypeOverride() const override { return -1; }
  void SetCurrentTalkId(tl_int32) override {}
  void ResetLineOrder(tl_uint8) override {}
  void NextLine() override {}
  bool IsTalking() const override { return talking; }
  float GetTalkingTime() const override { return talkingTime; }
};

bool g_actManCutsceneBusy = false;
bool ActManBusy() { return g_actManCutsceneBusy; }

TEST(SystemActManLinks, AnswerNoneWithoutTheirServices) {
  NS_ZARN::SetGameSessionGate(nullptr);
  NS_ZARN::TalkLinks::SetTalkManager(nullptr);
  NS_ZARN::SetActManCutsceneQuery(nullptr);
  ActManLinks& links = NS_ZARN::GetSystemActManLinks();
  EXPECT_FALSE(links.IsTalkMenuShown());
  EXPECT_FALSE(links.IsInMultiplay());
  EXPECT_FALSE(links.IsMultiplayHost());
  EXPECT_FALSE(links.IsMultiplayGuest());
  EXPECT_EQ(links.GetSessionState(), 0);
  EXPECT_FALSE(links.IsCutsceneBusy());
}

TEST(SystemActManLinks, ReadTheTalkManagerTheSessionAndTheCutsceneStep) {
  ActManLinks& links = NS_ZARN::GetSystemActManLinks();
  ActManFakeTalk talk;
  NS_ZARN::TalkLinks::SetTalkManager(&talk);
  EXPECT_FALSE(links.IsTalkMenuShown());
  talk.talkingTime = 0.5f;  // the time after a talk is not its menu
  EXPECT_FALSE(links.IsTalkMenuShown());
  EXPECT_TRUE(links.IsTalkInProgress());
  talk.talking = true;
  EXPECT_TRUE(links.IsTalkMenuShown());
  NS_ZARN::TalkLinks::SetTalkManager(nullptr);

  NS_ZARN::programtest::FakeSessionGate session;
  NS_ZARN::SetGameSessionGate(&session);
  struct Case {
    tl_int32 state;
    bool multiplay, host, guestRole;
    bool guest;
  };
  const Case cases[] = {
      {0, false, false, false, false},  // no session
      {3, true, true, false, false},    // the host
      {6, true, false, false, true},    // a client
      {4, false, false, false, false},  // a session being made
      {3, true, true, true, true},      // the host with an NPC invader's guest role
  };
  for (const Case& c : cases) {
    session.state = c.state;
    session.multiplay = c.multiplay;
    session.host = c.host;
    session.guestRole = c.guestRole;
    EXPECT_EQ(links.GetSessionState(), c.state);
    EXPECT_EQ(links.IsInMultiplay(), c.multiplay) << c.state;
    EXPECT_EQ(links.IsMultiplayHost(), c.host) << c.state;
    EXPECT_EQ(links.IsMultiplayGuest(), c.guest) << c.state << " " << c.guestRole;
  }
  NS_ZARN::SetGameSessionGate(nullptr);

  NS_ZARN::SetActManCutsceneQuery(&ActManBusy);
  g_actManCutsceneBusy = false;
  EXPECT_FALSE(links.IsCutsceneBusy());
  g_actManCutsceneBusy = true;
  EXPECT_TRUE(links.IsCutsceneBusy());
  NS_ZARN::SetActManCutsceneQuery(nullptr);
}

}  // namespace
