// The event manager's frame: the update's order with and without a proxy, flag 5001,
// the per-frame reports, the tutorial pause, the collection countdown and the teardown.
#include <gtest/gtest.h>

#include "Source/Event/EventLuaHooks.h"
#include "Source/Event/EventPlayState.h"
#include "Source/Event/EventServices.h"
#include "Source/Event/InfomationBuffer.h"
#include "Source/Event/ZarnEventFlagManImp.h"
#include "Source/Event/ZarnEventMan.h"
#include "Source/Event/ZarnEventProxy.h"
#include "Source/Event/tests/EventScriptFakes.h"
#include "Source/Sys/GameMan/GameMan.h"

namespace eventtest {
namespace {

using NS_ZARN::ZarnEventFlagManImp;
using NS_ZARN::ZarnEventMan;

class EventManTest : public ::testing::Test {
 protected:
  void SetUp() override {
    links.observer = &observer;
    NS_ZARN::EventManLinks::Set(&links);
    NS_ZARN::CreateEventMan();
    man = ZarnEventMan::GetInstance();
    ASSERT_NE(nullptr, man);
  }
  void TearDown() override {
    NS_ZARN::DestroyEventMan();
    NS_ZARN::EventManLinks::Set(nullptr);
  }
  void SetUpMan() { NS_ZARN::EventManSetUp(man, 0x0A000000); }

  ScriptScope scope;
  RecordingObserver observer;
  RecordingManLinks links;
  ZarnEventMan* man = nullptr;
};

TEST_F(EventManTest, CreationHappensOnce) {
  NS_ZARN::CreateEventMan();
  EXPECT_EQ(man, ZarnEventMan::GetInstance());
  EXPECT_EQ(-1, man->objectActionStatus);
  EXPECT_EQ(nullptr, man->proxy);
}

// Without a proxy an update only ticks, resets the object-action report, applies the
// received object states and checks flag 5001.
TEST_F(EventManTest, WithoutAProxyAnUpdateOnlyTicksAndChecks) {
  man->objectActionStatus = 0;
  man->objectActionKickEventId = 1234;
  man->movieFlag = 1;
  NS_ZARN::EventManUpdate(man, 1.0f / 30);
  EXPECT_EQ(std::vector<std::string>{"ApplyNetObjectStates"}, links.calls);
  EXPECT_TRUE(observer.calls.empty());
  EXPECT_EQ(-1, man->objectActionStatus);
  EXPECT_EQ(-1, man->objectActionKickEventId);
  EXPECT_EQ(0, man->movieFlag);
}

TEST_F(EventManTest, WithAProxyTheUpdateRunsMessagesFilesObserverThenTheTick) {
  SetUpMan();
  ASSERT_NE(nullptr, man->proxy);
  EXPECT_EQ(&observer, man->observer);
  links.calls.clear();
  NS_ZARN::EventManUpdate(man, 1.0f / 30);
  EXPECT_EQ((std::vector<std::string>{"Lock 0", "UpdateEventFiles", "ApplyNetObjectStates"}), links.calls);
  EXPECT_EQ(std::vector<std::string>{"Update"}, observer.calls);
}

// The reports of a frame are there for the observer's pass and gone after it.
TEST_F(EventManTest, TheFrameReportsAreEmptyAfterEveryObserverPass) {
  SetUpMan();
  size_t seen = 0;
  observer.onUpdate = [&] {
    seen = man->damageReports.size() + man->hitPairs.size() + man->hitTriples.size() + man->hitPairsA.size() +
           man->hitPairsB.size();
  };
  for (int frame = 0; frame < 3; ++frame) {
    man->damageReports.push_back({1, 2, 3, 4, 5, 6});
    man->hitPairs.push_back({1, 2});
    man->hitTriples.push_back({1, 2, 3});
    man->hitPairsA.push_back({1, 2});
    man->hitPairsB.push_back({1, 2});
    NS_ZARN::EventManUpdate(man, 1.0f / 30);
    EXPECT_EQ(5u, seen);
    EXPECT_TRUE(man->damageReports.empty() && man->hitPairs.empty() && man->hitTriples.empty() &&
                man->hitPairsA.empty() && man->hitPairsB.empty());
  }
}

TEST_F(EventManTest, Flag5001ShowsItsMessageOnceAndClearsItsFlags) {
  for (tl_int32 flag : {4300, 5000, 5001}) ZarnEventFlagManImp::SetEventFlagOfStore(flag, true);
  NS_ZARN::EventManUpdate(man, 1.0f / 30);
  NS_ZARN::EventManUpdate(man, 1.0f / 30);
  EXPECT_EQ(1u, links.Count("Show 141210 1"));
  for (tl_int32 flag : {4300, 5000, 5001}) EXPECT_FALSE(ZarnEventFlagManImp::GetEventFlagOfStore(flag)) << flag;
  // Flag 4300 alone shows nothing.
  ZarnEventFlagManImp::SetEventFlagOfStore(4300, true);
  NS_ZARN::EventManUpdate(man, 1.0f / 30);
  EXPECT_EQ(1u, links.Count("Show 141210 1"));
  EXPECT_TRUE(ZarnEventFlagManImp::GetEventFlagOfStore(4300));
}

// The pad's gesture input opens the gesture menu (state 52 at 1), with or without a
// proxy, unless a tutorial runs or state 175 blocks the shortcut; without the input the
// state stays as it is.
TEST_F(EventManTest, TheGestureInputOpensTheGestureMenu) {
  struct Case {
    bool pressed, tutorial;
    tl_int32 blocked, before, after;
  };
  const Case cases[] = {
      {true, false, 0, 0, 1}, {false, false, 0, 0, 0}, {true, true, 0, 0, 0},
      {true, false, 1, 0, 0}, {false, false, 0, 3, 3},
  };
  for (bool withProxy : {false, true}) {
    if (withProxy) SetUpMan();
    for (const Case& c : cases) {
      links.gestureInput = c.pressed;
      links.tutorial = c.tutorial;
      links.menuStates[175] = c.blocked;
      links.menuStates[52] = c.before;
      NS_ZARN::EventManUpdate(man, 1.0f / 30);
      EXPECT_EQ(c.after, links.menuStates[52])
          << c.pressed << c.tutorial << " blocked " << c.blocked << " from " << c.before << " proxy " << withProxy;
    }
  }
}

// A tutorial pause holds for at least 0.2 s of ticks, then clears on the first tick with
// the menu state's value-8 bit clear.
TEST_F(EventManTest, ATutorialPauseHoldsThenWaitsForTheMenu) {
  man->tutorialPauseFlag = 1;
  man->tutorialPauseHold = ZarnEventMan::kTutorialPauseHold;
  links.menuFlags = 8;
  float held = 0.0f;
  int ticks = 0;
  for (; ticks < 12; ++ticks) {
    NS_ZARN::EventManTick(man, 1.0f / 30);
    held += 1.0f / 30;
    EXPECT_EQ(1, man->tutorialPauseFlag) << ticks;
  }
  EXPECT_GT(held, 0.2f);
  links.menuFlags = 8 | 4;
  NS_ZARN::EventManTick(man, 1.0f / 30);
  EXPECT_EQ(1, man->tutorialPauseFlag);
  links.menuFlags = 4;
  NS_ZARN::EventManTick(man, 1.0f / 30);
  EXPECT_EQ(0, man->tutorialPauseFlag);

  // With the menu bit clear from the start: set for the hold, cleared right after it.
  man->tutorialPauseFlag = 1;
  man->tutorialPauseHold = ZarnEventMan::kTutorialPauseHold;
  links.menuFlags = 0;
  ticks = 0;
  while (man->tutorialPauseFlag && ticks < 100) {
    NS_ZARN::EventManTick(man, 1.0f / 30);
    ++ticks;
  }
  EXPECT_GE(ticks * (1.0f / 30), 0.2f);
  EXPECT_LE(ticks, 8);
}

TEST_F(EventManTest, TheItemReportAndTheMovieFlagLastOneTick) {
  man->itemReport.set = 1;
  man->itemReport.data = 7;
  man->itemReport.ids[0] = 3;
  man->itemReport.value = 2.0f;
  man->itemReport.position[0] = 5.0f;
  man->movieFlag = 1;
  NS_ZARN::EventManTick(man, 1.0f / 30);
  EXPECT_EQ(0, man->itemReport.set);
  EXPECT_EQ(-1, man->itemReport.data);
  EXPECT_EQ(-1, man->itemReport.ids[0]);
  EXPECT_EQ(0.0f, man->itemReport.value);
  EXPECT_EQ(0.0f, man->itemReport.position[0]);
  EXPECT_EQ(1.0f, man->itemReport.position[3]);
  EXPECT_EQ(0, man->movieFlag);
}

TEST_F(EventManTest, TheSetUpTakesTheFlagInitialisationStateUnlessJoining) {
  struct Case {
    tl_int32 state;
    tl_int32 joinPhase;
    tl_int32 after;
    size_t restores;
  } cases[] = {{2, 0, 0, 1}, {1, 0, 0, 0}, {2, 3, 2, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.state * 10 + c.joinPhase);
    NS_ZARN::DestroyEventMan();
    NS_ZARN::CreateEventMan();
    man = ZarnEventMan::GetInstance();
    scope.record->flagInitState = c.state;
    links.joinPhase = c.joinPhase;
    links.calls.clear();
    SetUpMan();
    EXPECT_EQ(c.after, scope.record->flagInitState);
    EXPECT_EQ(c.restores, links.Count("RestoreSavedPlayRecord"));
    EXPECT_EQ(1u, links.Count("ResetMenuEventRequests"));
  }
}

TEST_F(EventManTest, TheCollectionCountdownRunsAFullCollectionEverySecond) {
  SetUpMan();
  for (int frame = 1; frame <= 29; ++frame) NS_ZARN::EventManTickGarbage(1.0f / 30);
  EXPECT_GT(man->proxy->GetCollectionCountdown(), 0.0f);
  EXPECT_LT(man->proxy->GetCollectionCountdown(), 0.05f);
  NS_ZARN::EventManTickGarbage(1.0f / 30);
  NS_ZARN::EventManTickGarbage(1.0f / 30);
  EXPECT_GT(man->proxy->GetCollectionCountdown(), 0.9f);
}

// Every playing cue is stopped before the manager goes; the observer and proxy go too.
TEST_F(EventManTest, TheTeardownStopsThePlayingCuesAndFreesWhatTheManagerOwns) {
  SetUpMan();
  man->eventCues[0] = 11;
  man->eventCues[5] = 12;
  man->eventCues[19] = 13;
  links.playingCues = {11, 13};
  links.calls.clear();
  NS_ZARN::DestroyEventMan();
  man = nullptr;
  EXPECT_EQ(nullptr, ZarnEventMan::GetInstance());
  EXPECT_EQ((std::vector<std::string>{"DestroyObserver", "StopCue 11", "StopCue 13", "ClearSessionBytes",
                                      "ClearNetObjectStates"}),
            links.calls);
}

TEST_F(EventManTest, TheReturnToTitleRegistersItsTimedHandlerOutsideTheNetworkOnce) {
  NS_ZARN::GameMan::Create();
  NS_ZARN::GameMan& game = *NS_ZARN::GameMan::GetInstance();
  game.saveSlotIndex = 3;
  NS_ZARN::EventLuaHook_ReturnTitleWait();  // without a proxy: only the request
  EXPECT_TRUE(observer.calls.empty());
  EXPECT_FALSE(ZarnEventFlagManImp::GetEventFlagOfStore(4047));
  EXPECT_EQ(1, game.returnToTitleRequested);
  EXPECT_EQ(-1, game.saveSlotIndex);
  SetUpMan();
  game.returnToTitleRequested = 0;
  NS_ZARN::EventLuaHook_ReturnTitleWait();
  EXPECT_EQ(std::vector<std::string>{"Timed 4062 0.500000 20 ReturnTitle_wait once net 0 repeat 1"}, observer.calls);
  EXPECT_TRUE(ZarnEventFlagManImp::GetEventFlagOfStore(4047));
  EXPECT_EQ(1, man->proxy->GetActionButtonLock());
  EXPECT_EQ(1, man->proxy->GetNetRegistrationMode());
  EXPECT_EQ(0, man->proxy->GetRepeatMode());
  EXPECT_EQ(1, game.returnToTitleRequested);
  // Leaving is under way: a second call only asks for the title again.
  game.returnToTitleRequested = 0;
  NS_ZARN::EventLuaHook_ReturnTitleWait();
  EXPECT_EQ(1u, observer.calls.size());
  EXPECT_EQ(1, game.returnToTitleRequested);
  NS_ZARN::GameMan::Destroy();
}

// The messages the session's reports fire, as "kind id param1 param2".
std::vector<std::string> g_reportsFired;
void NoteReportFired(tl_int32 kind, tl_int32 a, tl_int32 b, tl_int32 c, tl_int32) {
  g_reportsFired.push_back(std::to_string(kind) + " " + std::to_string(a) + " " + std::to_string(b) + " " + std::to_string(c));
}

// A member's leaving: the leave message for its reason, and for reason 0 the save request,
// the leave limit's timed handler (outside the network), flag 4047, the action-button lock
// and the flag-initialisation state; once leaving is under way only the messages go.
TEST_F(EventManTest, APartyMemberLeavingWithReasonZeroRegistersTheLeaveLimit) {
  NS_ZARN::GameMan::Create();
  NS_ZARN::GameMan& game = *NS_ZARN::GameMan::GetInstance();
  NS_ZARN::PartyMemberLeft(5, 0);  // without a proxy: nothing
  EXPECT_TRUE(observer.calls.empty());
  SetUpMan();
  NS_ZARN::ZarnEventProxy::SetFiredMessageListener(&NoteReportFired);
  g_reportsFired.clear();
  links.calls.clear();
  EXPECT_EQ(20001025, NS_ZARN::LeaveMessageId(0));
  EXPECT_EQ(150013, NS_ZARN::LeaveMessageId(12));
  EXPECT_EQ(150013, NS_ZARN::LeaveMessageId(18));
  EXPECT_EQ(20001020, NS_ZARN::LeaveMessageId(19));
  EXPECT_EQ(20001020, NS_ZARN::LeaveMessageId(NS_ZARN::kUnknownLeaveReason));
  // Another reason: the message only.
  NS_ZARN::PartyMemberLeft(5, 13);
  EXPECT_EQ((std::vector<std::string>{"12 4043 5 5"}), g_reportsFired);
  EXPECT_EQ((std::vector<std::string>{"Text 150013 5"}), links.calls);
  EXPECT_TRUE(observer.calls.empty());
  EXPECT_FALSE(ZarnEventFlagManImp::GetEventFlagOfStore(4047));
  // Reason 0 while a join is pending.
  g_reportsFired.clear();
  links.calls.clear();
  man->joinKind = 1;
  game.profileSaveRequested = 0;
  NS_ZARN::PartyMemberLeft(6, 0);
  EXPECT_EQ((std::vector<std::string>{"12 4043 4 6"}), g_reportsFired);
  EXPECT_EQ((std::vector<std::string>{"Text 20001025 6"}), links.calls);
  EXPECT_EQ(std::vector<std::string>{"Timed 4046 5.000000 1 OnLeave_Limit once net 0 repeat 0"}, observer.calls);
  EXPECT_EQ(1, man->proxy->GetNetRegistrationMode());
  EXPECT_TRUE(ZarnEventFlagManImp::GetEventFlagOfStore(4047));
  EXPECT_EQ(1, man->proxy->GetActionButtonLock());
  EXPECT_EQ(2, man->proxy->GetStateRecord()->flagInitState);
  EXPECT_EQ(1, game.profileSaveRequested);
  // Leaving is under way: the message kinds still go, nothing else.
  g_reportsFired.clear();
  links.calls.clear();
  NS_ZARN::PartyMemberLeft(7, 0);
  EXPECT_EQ((std::vector<std::string>{"12 4043 4 7"}), g_reportsFired);
  EXPECT_TRUE(links.calls.empty());
  EXPECT_EQ(1u, observer.calls.size());
  NS_ZARN::ZarnEventProxy::SetFiredMessageListener(nullptr);
  NS_ZARN::GameMan::Destroy();
}

// The base's event text display: the leave message as the pending information message
// (the action-event text of the message, message category 30), which the next update
// hands to the menu; a later text replaces it. The menu-event operation hands the
// message's text and the value to the menu's recall window.
class NumberedTexts : public NS_ZARN::InfomationLinks {
 public:
  std::u16string GetActionEventInfoText(tl_int32 id) override {
    const std::string text = "text " + std::to_string(id);
    return std::u16string(text.begin(), text.end());
  }
};

TEST_F(EventManTest, TheEventTextAndTheMenuEventMessageReachTheInformationDialogs) {
  SetUpMan();
  NS_ZARN::EventManLinks base;
  NumberedTexts info;
  NS_ZARN::InfomationLinks::Set(&info);
  for (tl_int32 message : {20001020, 150013}) {
    base.ShowEventText(message, 1);
    const NS_ZARN::InfomationMessage* pending = NS_ZARN::InfomationBuffer::GetPending();
    ASSERT_NE(nullptr, pending) << message;
    EXPECT_EQ(info.GetActionEventInfoText(message), pending->text) << message;
    EXPECT_EQ(30, pending->header[2]);
    EXPECT_TRUE(pending->lines.empty());
    EXPECT_TRUE(NS_ZARN::InfomationBuffer::IsPendingFlagSet());
    EXPECT_EQ(NS_ZARN::InfomationBuffer::kKindActionEventText, NS_ZARN::InfomationBuffer::GetPendingKind());
  }
  NS_ZARN::InfomationBuffer::Discard();
  info.lastRecall = {};
  base.ShowMenuEventMessage(140055, 1);
  EXPECT_EQ(1, info.lastRecall.channel);
  EXPECT_EQ(u"text 140055", info.lastRecall.text);
  NS_ZARN::InfomationLinks::Set(nullptr);
}

// The join reports' two messages, the session's end by kind (the warp bonfires; other kinds
// only clear the join kinds), the lost host's message and the force-join request's guard.
TEST_F(EventManTest, SessionReportsFireTheirMessagesAndClearTheJoinKinds) {
  NS_ZARN::GameMan::Create();
  NS_ZARN::GameMan& game = *NS_ZARN::GameMan::GetInstance();
  SetUpMan();
  NS_ZARN::ZarnEventProxy::SetFiredMessageListener(&NoteReportFired);
  g_reportsFired.clear();
  NS_ZARN::JoinAccepted(3);
  NS_ZARN::JoinAcceptedB(4);
  EXPECT_EQ((std::vector<std::string>{"54 4063 3 0", "12 4044 2 3", "54 4063 4 0", "12 4044 1 4"}), g_reportsFired);
  const tl_int32 bonfires[] = {-1, -1, 1020980, 1510980, 1400980, 1600980, 1320980, -1};
  for (tl_int32 kind = 0; kind < 8; ++kind) EXPECT_EQ(bonfires[kind], NS_ZARN::SessionEndBonfire(kind)) << kind;
  man->joinKind = -2;
  game.joinCode = -2;
  NS_ZARN::SessionEnded(man, 9);
  EXPECT_EQ(0, man->joinKind);
  EXPECT_EQ(0, game.joinCode);
  links.calls.clear();
  NS_ZARN::SessionHostLost(man);
  EXPECT_EQ(std::vector<std::string>{"Show 140055 0"}, links.calls);
  NS_ZARN::SessionHostLost(nullptr);
  EXPECT_EQ(1u, links.calls.size());
  NS_ZARN::ZarnEventProxy::SetFiredMessageListener(nullptr);
  NS_ZARN::GameMan::Destroy();
}

}  // namespace
}  // namespace eventtest
