// The action-button prompt manager: which offer is current, the change of selection, the
// hold after an execution, the buttons and enable values, the kinds and the refusals, and
// the prompt written to the menu state values.
#include <gtest/gtest.h>

#include <set>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Source/Event/EventManLinks.h"
#include "Source/Event/TalkLinks.h"
#include "Source/Event/ZarnEventActManImp.h"

namespace eventtest {
namespace {

using NS_ZARN::ActManLinks;
using NS_ZARN::ZarnEventActManImp;

class FakeActLinks : public ActManLinks {
 public:
  PlayerState player;
  bool pressA = false, pressB = false;
  std::set<tl_int32> flags;
  FakeActLinks() {
    player.exists = true;
    player.chrType = 0;
  }
  PlayerState GetPlayer() override { return player; }
  bool HasEventFlags() override { return true; }
  bool GetEventFlag(tl_int32 id) override { return flags.count(id) != 0; }
  bool IsActionButtonPressed() override { return pressA; }
  bool IsMapWalkBit21() override { return pressB; }
  bool IsTalkInProgress() override { return talking; }
  bool talking = false;
};

class ActionPromptTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ActManLinks::Set(&links);
    man.SetEnabled(true);
  }
  void TearDown() override { ActManLinks::Set(nullptr); }
  // One offer of (kind, message id) with the usual arguments.
  bool Offer(tl_int32 kind, tl_int32 message, tl_int32 enable = 1, tl_int32 button = 0, tl_int32 flag = -1) {
    return man.RequestActionButton(255, kind, flag, message, enable, button, false, false);
  }
  tl_int32 CurrentMessage() const { return man.GetCurrent() ? man.GetCurrent()->messageId : -1; }

  FakeActLinks links;
  ZarnEventActManImp man{TLGetDefaultHeap()};
};

TEST_F(ActionPromptTest, TheLowerPriorityNumberIsCurrentAndAChangeSurvivesUntilTheOffersChange) {
  for (int frame = 0; frame < 2; ++frame) {
    Offer(2, 200);
    Offer(3, 300);
    man.Update(1.0f / 30);
  }
  EXPECT_EQ(200, CurrentMessage());
  EXPECT_EQ(200, man.GetOutputState(510));
  EXPECT_EQ(1, man.GetOutputState(513));
  EXPECT_EQ(0, man.GetOutputState(512) & 0xFF);
  man.RequestChange();
  for (int frame = 0; frame < 3; ++frame) {
    Offer(2, 200);
    Offer(3, 300);
    man.Update(1.0f / 30);
    EXPECT_EQ(300, CurrentMessage()) << frame;
    EXPECT_EQ(300, man.GetOutputState(510));
  }
  Offer(2, 200);
  Offer(3, 300);
  Offer(7, 700);
  man.Update(1.0f / 30);
  EXPECT_EQ(200, CurrentMessage());
  EXPECT_EQ(3, man.CountShownCandidates());
  // No offer: no candidate, the prompt hidden.
  man.Update(1.0f / 30);
  EXPECT_EQ(nullptr, man.GetCurrent());
  EXPECT_EQ(-1, man.GetOutputState(510));
  EXPECT_EQ(-1, man.GetOutputState(513));
}

TEST_F(ActionPromptTest, AnExecutedOfferIsHeldByItsHoldType) {
  struct Case {
    tl_int32 kind;
    int hiddenFrames;  // frames of 0.1 s the still requested offer stays away
  } cases[] = {{0, 30}, {9, -1}};  // hold type 1 (3 s), hold type 3 (while requested)
  for (const Case& c : cases) {
    ZarnEventActManImp m(TLGetDefaultHeap());
    m.SetEnabled(true);
    m.RequestActionButton(255, c.kind, -1, 50, 1, 0, false, false);
    m.Update(0.1f);
    links.pressA = true;
    m.RequestActionButton(255, c.kind, -1, 50, 1, 0, false, false);
    m.Update(0.1f);  // reads the press
    links.pressA = false;
    EXPECT_TRUE(m.RequestActionButton(255, c.kind, -1, 50, 1, 0, false, false)) << c.kind;
    int hidden = 0;
    for (int frame = 0; frame < 40; ++frame) {
      m.Update(0.1f);
      if (m.GetOutputState(513) == 1) break;
      ++hidden;
      m.RequestActionButton(255, c.kind, -1, 50, 1, 0, false, false);
    }
    if (c.hiddenFrames < 0) {
      EXPECT_EQ(40, hidden) << "hold type 3 stays away while requested";
      // One frame without the request frees it; the next request shows it again.
      m.Update(0.1f);  // the loop's last request: still held
      EXPECT_EQ(-1, m.GetOutputState(513));
      m.Update(0.1f);
      m.RequestActionButton(255, c.kind, -1, 50, 1, 0, false, false);
      m.Update(0.1f);
      EXPECT_EQ(1, m.GetOutputState(513));
    } else {
      EXPECT_NEAR(c.hiddenFrames, hidden, 2) << "hold type 1 hides for 3 s";
    }
  }
}

TEST_F(ActionPromptTest, TheEnableValueAndTheButtonDecideTheExecution) {
  const struct {
    tl_int32 enable, button;
    bool executes;
  } cases[] = {{2, 0, false}, {2, 1, false}, {2, 2, true}, {2, 3, true}, {1, 0, true}, {0, 2, false}};
  for (const auto& c : cases) {
    ZarnEventActManImp m(TLGetDefaultHeap());
    m.SetEnabled(true);
    links.pressA = links.pressB = false;
    m.RequestActionButton(255, 2, -1, 10, c.enable, c.button, false, false);
    m.Update(0.1f);
    if (c.enable == 2 && c.button < 2) {
      EXPECT_EQ(1, m.GetOutputState(512) & 0xFF) << "an even value is gray";
    }
    links.pressA = links.pressB = true;
    m.RequestActionButton(255, 2, -1, 10, c.enable, c.button, false, false);
    m.Update(0.1f);
    EXPECT_EQ(c.executes, m.RequestActionButton(255, 2, -1, 10, c.enable, c.button, false, false))
        << c.enable << " " << c.button;
  }
}

TEST_F(ActionPromptTest, KindsOutsideTheTableAndRefusedRequestsNeverReachTheLists) {
  EXPECT_EQ(5, NS_ZARN::GetActionKindPriority(19));
  EXPECT_EQ(0, NS_ZARN::GetActionKindPriority(20));
  EXPECT_EQ(nullptr, NS_ZARN::FindActionKind(-1));
  Offer(20, 1);
  Offer(-1, 2);
  links.flags.insert(11000100);
  Offer(2, 3, 1, 0, 11000100);  // its flag is set: the offer's job is done
  man.Update(0.1f);
  EXPECT_EQ(nullptr, man.GetActiveHead());
  EXPECT_EQ(nullptr, man.GetHeldHead());
  Offer(19, 4);
  man.Update(0.1f);
  ASSERT_NE(nullptr, man.GetCurrent());
  EXPECT_EQ(5, man.GetCurrent()->priority);
  // Not enabled, blocked, no player, a mask that no situation matches: refused.
  man.SetEnabled(false);
  EXPECT_FALSE(Offer(2, 5));
  man.SetEnabled(true);
  man.SetBlocked(true);
  EXPECT_FALSE(Offer(2, 5));
  man.SetBlocked(false);
  EXPECT_FALSE(man.RequestActionButton(0, 2, -1, 5, 1, 0, false, false));
  EXPECT_FALSE(man.RequestActionButton(0x20, 2, -1, 5, 1, 0, false, false));  // CHR_TYPE 8 only
  links.player.exists = false;
  EXPECT_FALSE(Offer(2, 5));
  man.Update(0.1f);
  EXPECT_EQ(nullptr, man.GetActiveHead());
}

TEST_F(ActionPromptTest, ASuppressedOfferSortsLastIsNeverExecutedAndHidesThePrompt) {
  man.RequestActionButton(255, 0, -1, 90, 1, 0, false, false);  // priority 9
  man.RequestActionButton(255, 2, -1, 20, 1, 0, false, true);   // priority 0, suppressed
  man.Update(0.1f);
  EXPECT_EQ(90, CurrentMessage());
  EXPECT_EQ(1, man.CountShownCandidates());
  // Alone, the suppressed offer is current but hidden and never executes.
  man.RequestActionButton(255, 2, -1, 20, 1, 0, false, true);
  man.Update(0.1f);
  man.RequestActionButton(255, 2, -1, 20, 1, 0, false, true);
  man.Update(0.1f);
  EXPECT_EQ(20, CurrentMessage());
  EXPECT_EQ(-1, man.GetOutputState(513));
  links.pressA = true;
  man.RequestActionButton(255, 2, -1, 20, 1, 0, false, true);
  man.Update(0.1f);
  EXPECT_FALSE(man.RequestActionButton(255, 2, -1, 20, 1, 0, false, true));
}

TEST_F(ActionPromptTest, TheTalkSlotsTakeThePromptsOfTwoTalks) {
  man.SetTalkPrompt(7, 70);
  man.SetTalkPrompt(8, 80);
  EXPECT_EQ(7, man.GetTalkSlot(0).talkId);
  EXPECT_EQ(80, man.GetTalkSlot(1).helpId);
  man.SetTalkPrompt(8, 81);
  EXPECT_EQ(81, man.GetTalkSlot(1).helpId);
  man.SetTalkPrompt(8, -1);
  EXPECT_FALSE(man.GetTalkSlot(0).valid);
  EXPECT_EQ(-1, man.GetTalkSlot(1).talkId);
}

// The one instance: the talk side's event link writes its slots while it exists, and the
// event manager's lock byte blocks its requests.
TEST_F(ActionPromptTest, TheInstanceTakesTheTalkPromptsAndTheEventManagersLock) {
  ASSERT_EQ(nullptr, NS_ZARN::TalkLinks::GetEvent());
  ZarnEventActManImp* one = ZarnEventActManImp::Create();
  ASSERT_NE(nullptr, one);
  EXPECT_EQ(one, ZarnEventActManImp::Create());
  one->SetEnabled(true);
  NS_ZARN::TalkEventLink* talk = NS_ZARN::TalkLinks::GetEvent();
  ASSERT_NE(nullptr, talk);
  talk->SetTalkPrompt(5, 50);
  EXPECT_TRUE(one->GetTalkSlot(0).valid);
  EXPECT_EQ(50, one->GetTalkSlot(0).helpId);
  talk->ClearTalkPrompt();
  EXPECT_FALSE(one->GetTalkSlot(0).valid);
  NS_ZARN::EventManLinks::Get().SetActionButtonLock(1);
  EXPECT_TRUE(one->IsBlocked());
  EXPECT_FALSE(one->RequestActionButton(255, 2, -1, 1, 1, 0, false, false));
  NS_ZARN::EventManLinks::Get().SetActionButtonLock(0);
  EXPECT_FALSE(one->IsBlocked());
  ZarnEventActManImp::Destroy();
  EXPECT_EQ(nullptr, ZarnEventActManImp::GetInstance());
  EXPECT_EQ(nullptr, NS_ZARN::TalkLinks::GetEvent());
  NS_ZARN::EventManLinks::Get().SetActionButtonLock(1);  // without the manager: nothing
}

// Every candidate goes with the manager (the leak check of the sanitizer build sees it).
TEST_F(ActionPromptTest, DestructionFreesEveryCandidate) {
  ZarnEventActManImp* m = new (alignof(ZarnEventActManImp), TLGetDefaultHeap()) ZarnEventActManImp(TLGetDefaultHeap());
  m->SetEnabled(true);
  m->RequestActionButton(255, 2, -1, 1, 1, 0, false, false);
  m->Update(0.1f);
  m->RequestActionButton(255, 3, -1, 2, 1, 0, false, false);
  TLDelete(m);
}

// Whether the action button's press is the prompt's (the shoulder button it shares with the
// right hand's attack): an offer shown with its text, or one without a text of its own
// (the item-get display, the talk's page); not an offer of text 0, which shows nothing,
// nor a suppressed one, nor a text offer while the presses are not read.
TEST_F(ActionPromptTest, ThePressIsThePromptsForAShownTextOrAnOfferWithoutText) {
  struct Case {
    tl_int32 message;
    bool suppressed;
    bool talking;
    bool prompt;
  };
  for (const Case& c : {Case{200, false, false, true}, Case{-1, false, false, true}, Case{0, false, false, false},
                        Case{200, true, false, false}, Case{-1, true, false, false}, Case{200, false, true, false},
                        Case{-1, false, true, true}}) {
    ZarnEventActManImp m{TLGetDefaultHeap()};
    m.SetEnabled(true);
    links.talking = c.talking;
    m.RequestActionButton(255, 5, -1, c.message, 1, 0, false, c.suppressed);
    m.Update(1.0f / 30);
    EXPECT_EQ(c.prompt, m.ShowsActionPrompt()) << c.message << " " << c.suppressed << " " << c.talking;
  }
  EXPECT_FALSE(man.ShowsActionPrompt());  // no offer at all
}


TEST_F(ActionPromptTest, APressTakesOnlyTheOfferItsPromptShowedWhenItCame) {
  // Two offers, the second switched to ("Pick up" over "Listen"); the press comes while
  // its prompt shows. When that offer is gone by the next frame (the player walked out of
  // its reach), the press goes with it: the other offer, now shown, is not taken by it.
  // Both offered for two frames, then switched to the second.
  const auto offerBothAndSwitch = [&] {
    for (int frame = 0; frame < 2; ++frame) {
      Offer(7, 700);
      Offer(15, 1500);
      man.Update(1.0f / 30);
    }
    man.RequestChange();
    Offer(7, 700);
    Offer(15, 1500);
    man.Update(1.0f / 30);
  };
  // The action button pressed in a frame that offers both.
  const auto pressWithBoth = [&] {
    links.pressA = true;
    Offer(7, 700);
    Offer(15, 1500);
    man.Update(1.0f / 30);
    links.pressA = false;
  };
  offerBothAndSwitch();
  ASSERT_EQ(1500, CurrentMessage());
  pressWithBoth();
  ASSERT_EQ(1500, man.GetOutputState(510));
  for (int frame = 0; frame < 3; ++frame) {
    EXPECT_FALSE(Offer(7, 700)) << frame;
    man.Update(1.0f / 30);
    EXPECT_EQ(700, CurrentMessage());
  }
  // The same press while the offer stays takes it in the next frame.
  offerBothAndSwitch();
  pressWithBoth();
  EXPECT_FALSE(Offer(7, 700));
  EXPECT_TRUE(Offer(15, 1500));
}
}  // namespace
}  // namespace eventtest
