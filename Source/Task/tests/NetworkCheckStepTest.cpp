/*
 * Drives the network check step frame by frame against faked links and compares the notices it
 * shows and the onlineMode it leaves. A test sets the connection, sign-in, service status and game
 * flags first, starts the step, then runs frames until its item finishes or a state is reached.
 * Texts() lists the recorded dialogs in order, so the sequence of notices is checked as well as
 * their ids.
 */
#include <gtest/gtest.h>

#include "Source/Task/BootDrawStep.h"
#include "Source/Task/NetworkCheckStep.h"
#include "Source/Task/tests/FlowFakes.h"

namespace NS_ZARN {
namespace testing {
namespace {

class NetworkCheckStepTest : public FlowFixture {
 protected:
  // Turns automatic answering on with answer 1, so a notice does not stall the run. A test that
  // wants an open question has to change autoAnswer after this call. The next call replaces item_.
  NetworkCheckStep* StartCheck() {
    links_.autoAnswer = 1;
    item_ = StartTask(new (TLGetDefaultHeap()) NetworkCheckStep(), 2, 0);
    held_.push_back(item_);
    return static_cast<NetworkCheckStep*>(item_->GetTask());
  }
  std::vector<tl_int32> Texts() const {
    std::vector<tl_int32> texts;
    for (const DialogShown& d : links_.dialogs) texts.push_back(d.textId);
    return texts;
  }
  TaskItem* item_ = nullptr;
};

struct OfflineCase {
  const char* name;
  bool connected;
  tl_int32 signIn;
  std::vector<tl_int32> texts;
};

TEST_F(NetworkCheckStepTest, EveryFailureEndsOfflineAfterItsReasonAndTheOfflineNotice) {
  const OfflineCase cases[] = {
      {"no connection", false, 2, {50502, 50501}},
      {"signed in locally", true, 1, {65100, 50501}},
      {"not signed in", true, 0, {50501}},
  };
  for (const OfflineCase& c : cases) {
    SCOPED_TRACE(c.name);
    links_.dialogs.clear();
    links_.connected = c.connected;
    links_.signIn = c.signIn;
    // Starts at 1 so that the 0 read after StartCheck must come from construction. It is raised
    // again below so that the last 0 must come from the failure path.
    Game().onlineMode = 1;
    NetworkCheckStep* step = StartCheck();
    EXPECT_EQ(0, Game().onlineMode);  // cleared at construction
    Game().onlineMode = 1;
    EXPECT_TRUE(RunUntil([&] { return item_->IsFinished(); }, 50));
    EXPECT_EQ(c.texts, Texts());
    EXPECT_EQ(0, Game().onlineMode);
    EXPECT_EQ(0, links_.netCheckByte);
    EXPECT_EQ(-1, step->GetState());
    for (const DialogShown& d : links_.dialogs) {
      EXPECT_EQ(1, d.type);
      EXPECT_EQ(1, d.param1);
    }
  }
}

TEST_F(NetworkCheckStepTest, AnUndecidedServiceStatusHoldsTheCheckAndAsksForTheLongWaitIndicator) {
  links_.connected = true;
  links_.signIn = 2;
  links_.onlineStatus = 5;
  NetworkCheckStep* step = StartCheck();
  ASSERT_TRUE(RunUntil([&] { return step->GetState() == 9; }, 20));
  EXPECT_EQ(1, Game().onlineMode);
  for (int i = 0; i < 10; ++i) {
    // Cleared before each frame, so the 1 read below was asked for in that same frame.
    BootDrawStep::ClearRequests();
    Frame();
    EXPECT_EQ(9, step->GetState());
    EXPECT_EQ(1, BootDrawStep::GetFirstLongWait());
  }
  EXPECT_EQ(1, links_.netCheckByte);
  links_.onlineStatus = 0;
  EXPECT_TRUE(RunUntil([&] { return item_->IsFinished(); }, 10));
  EXPECT_EQ(1, Game().onlineMode);  // online play confirmed
  EXPECT_TRUE(links_.dialogs.empty());
}

struct StatusCase {
  tl_int32 status;
  tl_uint8 detail;
  tl_int32 text;
};

TEST_F(NetworkCheckStepTest, ServiceFailuresAndAFrameRateDisconnectionExplainThemselves) {
  for (const StatusCase& c : {StatusCase{1, 0, 50520}, StatusCase{3, 0, 50522}, StatusCase{0, 0, 50530}}) {
    SCOPED_TRACE(c.text);
    links_.dialogs.clear();
    links_.connected = true;
    links_.signIn = 2;
    links_.onlineStatus = c.status;
    // Status 0 alone lets the check succeed, as the test above shows, so the third case needs this
    // flag to fail.
    Game().fpsDisconnected = c.status == 0 ? 1 : 0;
    StartCheck();
    EXPECT_TRUE(RunUntil([&] { return item_->IsFinished(); }, 30));
    ASSERT_FALSE(links_.dialogs.empty());
    EXPECT_EQ(c.text, links_.dialogs.front().textId);
    // The frame-rate notice is the last word; a service failure is followed by 50501.
    EXPECT_EQ(c.status == 0 ? 1u : 2u, links_.dialogs.size());
    EXPECT_EQ(0, Game().onlineMode);
  }
}

TEST_F(NetworkCheckStepTest, WithoutSavingOrPrivilegeTheCheckEndsOffline) {
  links_.connected = true;
  links_.signIn = 2;
  Game().saveEnabled = 0;
  StartCheck();
  EXPECT_TRUE(RunUntil([&] { return item_->IsFinished(); }, 30));
  EXPECT_EQ((std::vector<tl_int32>{50501}), Texts());

  links_.dialogs.clear();
  // Saving is switched back on so that the missing privilege alone explains the second run's
  // result.
  Game().saveEnabled = 1;
  links_.privilege = false;
  StartCheck();
  EXPECT_TRUE(RunUntil([&] { return item_->IsFinished(); }, 30));
  EXPECT_EQ((std::vector<tl_int32>{65003, 50501}), Texts());
  EXPECT_EQ(0, Game().onlineMode);
}

TEST_F(NetworkCheckStepTest, AQuestionLeftUnansweredKeepsTheCheckWaiting) {
  links_.connected = false;
  NetworkCheckStep* step = StartCheck();
  // Set after StartCheck, which would put it back to 1. The step then stays at state 12 until
  // Answer(1).
  links_.autoAnswer = -1;
  for (int i = 0; i < 20; ++i) Frame();
  EXPECT_EQ(12, step->GetState());
  EXPECT_FALSE(item_->IsFinished());
  links_.Answer(1);
  EXPECT_TRUE(RunUntil([&] { return step->GetState() == 16; }, 5));
}

}  // namespace
}  // namespace testing
}  // namespace NS_ZARN
