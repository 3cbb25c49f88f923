// The summon-sign conditions against fake signs, dialogs and players, with the real
// prompt manager and the event Lua state: which sign is offered with which prompt, what
// accepting or leaving a sign's dialog does, the own sign's dialog and withdrawal, the
// move between mini-block groups and the sign menu.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Source/Event/EventConditionLinks.h"
#include "Source/Event/EventWorldLinks.h"
#include "Source/Event/InfomationBuffer.h"
#include "Source/Event/ZarnEventActManImp.h"
#include "Source/Event/ZarnEventConditionSos.h"
#include "Source/Event/ZarnEventMan.h"
#include "Source/Event/ZarnEventObserver.h"
#include "Source/Event/ZarnEventProxy.h"
#include "Source/Event/tests/EventOnlineFakes.h"
#include "Source/Event/tests/EventScriptFakes.h"
#include "Source/GameData/GameDataMan.h"
#include "Source/Sys/GameMan/GameMan.h"

namespace eventtest {
namespace {

using NS_ZARN::ZarnEventCondition;
using NS_ZARN::ZarnEventConditionMoveMiniBlock;
using NS_ZARN::ZarnEventConditionSelfSos;
using NS_ZARN::ZarnEventConditionSOS;
using NS_ZARN::ZarnEventConditionSosMenu;

// Menu state indices as the tests use them. State 32 reads 1 while a sign dialog is up, and
// writing 0 to it plays the dialog being closed. State 153 carries the answer to the own sign's
// dialog: 1 is "no", 0 is "yes".
constexpr tl_int32 kDialogState = 32;
constexpr tl_int32 kAnswerState = 153;

// Signs by id; the dialog answers what the test puts in `answer` once it is closed.
class SignOnline : public FakeOnline {
 public:
  std::map<tl_int32, Sign> signs;
  std::vector<tl_int32> shown, summoned;
  int cleared = 0, closed = 0, withdrawn = 0, withdrawnAll = 0, rangeResets = 0;
  tl_int32 dialogFor = -1, ownDialogKind = -1;
  // Stays at "open" until a test sets it. It has to be put back after an answer was taken, or the
  // next dialog would count as answered as soon as the condition reads it.
  tl_int32 answer = kDialogOpen;
  std::vector<tl_int32> posted;

  // The reach is an upright cylinder: height is compared apart from the distance on the ground,
  // both strictly. A sign at (0.5, 0.5, 0.5) seen from the origin has a height difference of 0.5
  // and a squared ground distance of 0.25 + 0.25 = 0.5, so a reach of 1 takes it.
  static bool Near(const Sign& s, const Vec4& from, tl_float32 r) {
    const tl_float32 dx = s.position.x - from.x, dz = s.position.z - from.z;
    return std::fabs(s.position.y - from.y) < r && dx * dx + dz * dz < r * r;
  }
  // Walks the map in id order and takes the first sign in reach without comparing distances, which
  // is enough because the tests put up one sign at a time. With nothing in reach, `out` keeps its
  // old content.
  bool FindNearestSign(const Vec4& from, tl_float32 r, Sign* out) override {
    for (const auto& entry : signs) {
      if (Near(entry.second, from, r)) return *out = entry.second, true;
    }
    return false;
  }
  // The comma expression copies the sign and then yields true; for an unknown id the && stops
  // before the copy.
  bool FindSign(tl_int32 id, Sign* out) override {
    auto it = signs.find(id);
    return it != signs.end() && (*out = it->second, true);
  }
  bool IsNearSign(tl_int32 id, const Vec4& from, tl_float32 r) override {
    auto it = signs.find(id);
    return it != signs.end() && Near(it->second, from, r);
  }
  void ShowSign(tl_int32 id) override { shown.push_back(id); }
  void ClearShownSign() override { ++cleared; }
  // Reports success each time, so an id that is absent from `summoned` means the condition did not
  // ask for the summon.
  bool BeginSummon(tl_int32 id) override { return summoned.push_back(id), true; }
  void OpenSignDialog(tl_int32 id) override { dialogFor = id; }
  // A dialogFor of -1 stands for no dialog. Neither opening nor closing touches menu state 32
  // here, so a test that plays the player closing the dialog writes that state itself.
  void CloseSignDialog() override { ++closed, dialogFor = -1; }
  tl_int32 GetSignDialogAnswer() override { return answer; }
  void OpenOwnSignDialog(tl_int32 kind) override { ownDialogKind = kind; }
  void WithdrawOwnSign() override { ++withdrawn; }
  void WithdrawAllOwnSigns() override { ++withdrawnAll; }
  bool IsOwnSignPosted(tl_int32 kind) override {
    return std::find(posted.begin(), posted.end(), kind) != posted.end();
  }
  void ResetSignRange() override { ++rangeResets; }
};

// One object answers three link interfaces and registers itself with each for its lifetime.
// Because the registrations are global, two of these alive at once would replace each other, and
// the first one destroyed would clear the links of both.
class SignWorld : public NS_ZARN::EventConditionLinks, public NS_ZARN::EventWorldLinks, public NS_ZARN::ActManLinks {
 public:
  bool press = false;
  bool hasPlayer = true;
  Vec4 at = {0, 0, 0, 1};
  tl_int32 miniBlock = -1;
  std::vector<tl_int32> sent;
  tl_uint8 signUse = 0x02;
  SignWorld() {
    NS_ZARN::EventConditionLinks::Set(this);
    NS_ZARN::EventWorldLinks::Set(this);
    NS_ZARN::ActManLinks::Set(this);
  }
  ~SignWorld() override {
    NS_ZARN::EventConditionLinks::Set(nullptr);
    NS_ZARN::EventWorldLinks::Set(nullptr);
    NS_ZARN::ActManLinks::Set(nullptr);
  }
  // Character 10000 is the player and the one id that can exist. The position is filled in even
  // when `exists` is false, so callers have to look at `exists` first.
  Chr GetChr(tl_int32 id) override {
    Chr c;
    c.exists = hasPlayer && id == 10000;
    c.position = at;
    return c;
  }
  PlayerState GetPlayer() override {
    PlayerState p;
    p.exists = hasPlayer;
    return p;
  }
  bool IsActionButtonPressed() override { return press; }
  // Fails without writing `number` when the character is absent; the mini-block test relies on
  // this to play the loss of the player.
  bool GetChrMiniBlock(tl_int32 id, tl_int32* number) override {
    if (!GetChr(id).exists) return false;
    *number = miniBlock;
    return true;
  }
  void SendLocalPlayerSummonSign(tl_int32 kind) override { sent.push_back(kind); }
  // Clears the given bits and keeps the others. signUse starts as 0x02, so the 0 expected by the
  // sign menu test shows that bit 0x02 was among those passed.
  void ClearLocalPlayerSignUseBits(tl_uint8 bits) override { signUse = static_cast<tl_uint8>(signUse & ~bits); }
};

class SosConditionTest : public ::testing::Test {
 protected:
  // The singletons come first, since the observer is hung on the event manager and man()
  // dereferences its instance. The Lua functions can be defined once the proxy has been
  // initialized; each appends one word to `calls`, so a test reads which handlers ran and in which
  // order.
  void SetUp() override {
    NS_ZARN::GameMan::Create();
    NS_ZARN::GameDataMan::CreateGameDataMan();
    NS_ZARN::CreateEventMan();
    man().observer = observer;
    prompts = NS_ZARN::ZarnEventActManImp::Create();
    prompts->SetEnabled(true);
    ASSERT_TRUE(proxy.Initialize(scope.record));
    RunLua(proxy,
           "calls = ''\n"
           "function OnEvent_Call_SOS(p) calls = calls .. 'white ' end\n"
           "function OnEvent_Call_BlackSOS(p) calls = calls .. 'black ' end\n"
           "function OnEvent_Catch_SOS(p) calls = calls .. 'catch ' end");
  }
  // The observer is detached before it is deleted so that the event manager is not left with a
  // dangling pointer. The singletons then go in the reverse order of their creation.
  void TearDown() override {
    man().observer = nullptr;
    delete observer;
    NS_ZARN::ZarnEventActManImp::Destroy();
    NS_ZARN::DestroyEventMan();
    NS_ZARN::GameDataMan::DeleteGameDataMan();
    NS_ZARN::GameMan::Destroy();
  }
  // Builds the condition in the observer's heap and hands it to the observer. The tests keep the
  // returned pointer for looking and stepping but do not delete it; removal goes through
  // deleteRequested and the observer's update.
  template <class C, class... Args>
  C* Make(Args... args) {
    C* c = new (alignof(C), observer->GetHeap()) C(observer, args...);
    observer->AddCondition(c, false);
    return c;
  }
  // One frame of the condition and the prompt manager, the button held or not.
  bool Frame(ZarnEventCondition* c, bool pressed, tl_float32 dt = 1.0f / 30) {
    world.press = pressed;
    const bool r = c->Update(&proxy, dt);
    prompts->Update(dt);
    world.press = false;
    return r;
  }
  // The button pressed in one frame: the prompt manager takes the press in its update, the
  // condition sees it accepted in the next frame.
  bool Press(ZarnEventCondition* c) {
    const bool first = Frame(c, true);
    // The second frame stands on the left of || on purpose: with `first` on the left, a true
    // result would skip the frame in which the acceptance is seen.
    return Frame(c, false) || first;
  }
  // Gives -1 when no prompt is current, the same value the case tables use for "nothing offered".
  tl_int32 OfferedMessage() const { return prompts->GetCurrent() ? prompts->GetCurrent()->messageId : -1; }
  NS_ZARN::ZarnEventMan& man() { return *NS_ZARN::ZarnEventMan::GetInstance(); }

  // Members are destroyed in reverse order, so the proxy goes before the script scope, and the
  // fakes outlive both. The observer is a plain pointer because it has to die in TearDown, ahead
  // of the event manager, and not with the fixture.
  SignWorld world;
  SignOnline online;
  ScriptScope scope;
  NS_ZARN::ZarnEventActManImp* prompts = nullptr;
  NS_ZARN::ZarnEventProxy proxy{TLGetDefaultHeap()};
  NS_ZARN::ZarnEventObserver* observer = new NS_ZARN::ZarnEventObserver(TLGetDefaultHeap());
};

TEST_F(SosConditionTest, TheObserverBuildsTheSignConditionsIn) {
  // Index 2 is left out with a null title and skipped by the loop. The test adds no condition of
  // its own, so all that is found here was put in by the observer.
  const char16_t* const titles[] = {u"Condition:Blood", u"Condition:SOS", nullptr, u"Condition:MoveMiniBlock",
                                    u"Condition:SelfSos"};
  for (tl_int32 i = 0; i < 5; ++i) {
    if (!titles[i]) continue;
    std::u16string title;
    observer->GetCondition(i)->PrintDebug(&title, 0);
    EXPECT_EQ(titles[i], title) << i;
    EXPECT_EQ(-1, observer->GetCondition(i)->eventId);
  }
  EXPECT_EQ(4, observer->GetCondition(1)->actionKind);
  EXPECT_EQ(44, observer->GetCondition(3)->eventMode);
  EXPECT_EQ(55, observer->GetCondition(4)->eventMode);
}

// Each case puts one sign around a player at the origin. The distances bracket the reach: 1.1 on
// the ground is still offered, while 1.25 on the ground and 1.2 in height are not. Kinds 2 and 13
// share one message.
TEST_F(SosConditionTest, APromptByKindAtSignsWithinReach) {
  struct Case {
    tl_int32 kind;
    Vec4 at;
    tl_int32 message;  // -1: nothing offered
  };
  const Case cases[] = {{0, {1.0f, 0.0f, 0.0f, 1}, 50000000}, {2, {0.0f, 0.0f, 1.1f, 1}, 50000300},
                        {10, {0.5f, 0.5f, 0.5f, 1}, 50000320}, {7, {0.2f, 0.0f, 0.0f, 1}, 50000002},
                        {13, {0.2f, 0.0f, 0.0f, 1}, 50000300}, {2, {1.25f, 0.0f, 0.0f, 1}, -1},
                        {2, {0.0f, 1.2f, 0.0f, 1}, -1}};
  for (const Case& k : cases) {
    auto* sos = Make<ZarnEventConditionSOS>();
    online.signs = {{5, {5, k.kind, k.at}}};
    online.shown.clear();
    Frame(sos, false);
    EXPECT_EQ(k.message, OfferedMessage()) << k.kind << " " << k.at.x;
    // Every offered sign but an invitation becomes the shown sign.
    EXPECT_EQ(k.message >= 0 && k.kind != 7 ? 1u : 0u, online.shown.size()) << k.kind;
    // The flag only asks for removal and the observer's update carries it out. Without this the
    // conditions of earlier cases would pile up in the observer while the next sign is put up.
    sos->deleteRequested = 1;
    observer->Update(&proxy, 0.0f);
    prompts->Update(1.0f / 30);
  }
}

TEST_F(SosConditionTest, AcceptingABlackSignSummonsCallsItsScriptAndRestsSixteenSeconds) {
  auto* sos = Make<ZarnEventConditionSOS>();
  online.signs = {{5, {5, 2, {0.5f, 0.0f, 0.0f, 1}}}};
  Frame(sos, false);
  EXPECT_EQ(50000300, OfferedMessage());
  // Opening the dialog is not yet a success, so both frames of the press return false. The
  // condition turns true in the single frame that reads the accepted answer.
  EXPECT_FALSE(Press(sos));
  EXPECT_EQ(5, online.dialogFor);
  EXPECT_EQ(5, sos->signId);
  EXPECT_EQ(1, world.GetMenuStateValue(kDialogState));
  EXPECT_EQ(0, world.GetMenuStateValue(kAnswerState));
  // While the dialog is up nothing more happens.
  EXPECT_FALSE(Frame(sos, false));
  online.answer = NS_ZARN::EventOnlineLinks::kDialogAccepted;
  EXPECT_TRUE(Frame(sos, false));
  online.answer = NS_ZARN::EventOnlineLinks::kDialogOpen;
  EXPECT_EQ((std::vector<tl_int32>{5}), online.summoned);
  EXPECT_EQ("black ", LuaGlobal(proxy, "calls"));
  EXPECT_EQ(-1, sos->signId);
  EXPECT_EQ(0, sos->isWait);
  // The prompt shows but cannot be taken for 16 s; the event manager's sign-wait byte
  // follows from the next frame.
  world.SetMenuStateValue(kDialogState, 0);
  Frame(sos, false);
  EXPECT_EQ(0, man().signWait);
  // Accepting does not go through CloseSignDialog, so the record of the first dialog is wiped by
  // hand; otherwise the loops below could not tell a new dialog from the old one.
  online.dialogFor = -1;
  // 450 frames of 1/30 s make 15 s, still inside the rest. The button alternates because a press
  // is taken in one frame and acted on in the next.
  for (int frame = 0; frame < 30 * 15; ++frame) Frame(sos, frame % 2 == 1);
  EXPECT_EQ(-1, online.dialogFor);
  EXPECT_EQ(-1, sos->signId);
  // Up to 40 more frames, about 1.3 s, carry the time past the 16 s mark, which lies 480 frames
  // after the summon. The loop ends at the first dialog that opens.
  for (int frame = 0; frame < 40 && online.dialogFor == -1; ++frame) Frame(sos, frame % 2 == 1);
  EXPECT_EQ(5, online.dialogFor);
  EXPECT_EQ(1, man().signWait);
  // A refused dialog lets the sign go without a summon.
  online.answer = NS_ZARN::EventOnlineLinks::kDialogRefused;
  EXPECT_FALSE(Frame(sos, false));
  EXPECT_EQ(-1, sos->signId);
  EXPECT_EQ(1u, online.summoned.size());
}

TEST_F(SosConditionTest, WalkingAwayFromAnOpenDialogClosesItAndDropsTheSign) {
  auto* sos = Make<ZarnEventConditionSOS>();
  online.signs = {{8, {8, 0, {0.0f, 0.0f, 0.0f, 1}}}};
  Frame(sos, false);
  Press(sos);
  ASSERT_EQ(8, sos->signId);
  Frame(sos, false);  // the dialog seen open
  // 1.3 is beyond the reach, and `answer` still says open, so the drop that follows can come only
  // from the distance.
  world.at = {1.3f, 0.0f, 0.0f, 1};
  EXPECT_FALSE(Frame(sos, false));
  EXPECT_EQ(1, online.closed);
  EXPECT_EQ(-1, sos->signId);
  EXPECT_GE(online.cleared, 1);
  // A sign that vanishes under an open dialog is dropped too.
  world.at = {0, 0, 0, 1};
  // The fake has no menu that would close the dialog, so the state is reset by hand before the
  // sign can be offered and taken a second time.
  world.SetMenuStateValue(kDialogState, 0);
  Frame(sos, false);
  Press(sos);
  ASSERT_EQ(8, sos->signId);
  // The sign is gone while the player stands on its spot, which separates this path from walking
  // away.
  online.signs.clear();
  EXPECT_FALSE(Frame(sos, false));
  EXPECT_EQ(-1, sos->signId);
  EXPECT_TRUE(online.summoned.empty());
}

TEST_F(SosConditionTest, TheOwnSignOffersItsDialogAndItsYesWithdrawsIt) {
  auto* self = Make<ZarnEventConditionSelfSos>();
  // No own sign: nothing offered.
  Frame(self, false);
  EXPECT_EQ(-1, OfferedMessage());
  const tl_float32 at[4] = {0.5f, 0.0f, 0.0f, 1.0f};
  // Used here to record the sign's kind and place in the event manager. The menu condition it adds
  // is not stepped in this test, since Frame updates just the condition it is given.
  ASSERT_TRUE(NS_ZARN::RegisterSosMenuCondition(2, at, at));
  man().CreateOwnSignMarker();
  man().ownSignValid = 1;
  Frame(self, false);
  EXPECT_EQ(50000401, OfferedMessage());
  Press(self);
  EXPECT_EQ(2, online.ownDialogKind);
  // doesAction is 0 while the dialog is up and returns to 1 once it was closed or left.
  EXPECT_EQ(0, self->doesAction);
  EXPECT_EQ(2, world.GetMenuStateValue(212));
  // Up: nothing; closed with "no": the sign stays.
  Frame(self, false);
  // The answer is written before the state drops to 0, so the frame that notices the closing finds
  // "no" already in place.
  world.SetMenuStateValue(kAnswerState, 1);
  world.SetMenuStateValue(kDialogState, 0);
  Frame(self, false);
  EXPECT_EQ(1, self->doesAction);
  EXPECT_EQ(0, online.withdrawn);
  // Again, closed with "yes": withdrawn, the marker gone.
  Frame(self, false);
  Press(self);
  ASSERT_EQ(0, self->doesAction);
  // State 153 is not written this time. The 1 left by the earlier "no" must have been cleared in
  // between, or this closing would read as another refusal and the sign would stay.
  world.SetMenuStateValue(kDialogState, 0);
  Frame(self, false);
  EXPECT_EQ(1, online.withdrawn);
  EXPECT_EQ(0, man().ownSignActive);
  EXPECT_EQ(0, man().ownSignValid);
  // Walking away with the dialog up closes it.
  man().CreateOwnSignMarker();
  Frame(self, false);
  Press(self);
  ASSERT_EQ(0, self->doesAction);
  // The sign lies at x = 0.5, so the player is now 1.5 away from it.
  world.at = {2.0f, 0.0f, 0.0f, 1};
  Frame(self, false);
  EXPECT_EQ(1, online.closed);
  EXPECT_EQ(1, self->doesAction);
  // Prompts of the kinds.
  const tl_int32 prompts[][2] = {{0, 50000400}, {2, 50000401}, {10, 50000402}, {1, 0}, {11, 0}};
  for (const auto& p : prompts) EXPECT_EQ(p[1], ZarnEventConditionSelfSos::PromptOf(p[0])) << p[0];
}

TEST_F(SosConditionTest, OnlyAMoveToAnotherMiniBlockGroupWithdrawsTheOwnSigns) {
  auto* move = Make<ZarnEventConditionMoveMiniBlock>();
  man().ownSignKind = 0;
  man().ownSignValid = 1;
  struct Step {
    tl_int32 miniBlock;
    bool withdraws;
  };
  // Mini-blocks are grouped by tens: 120, 129 and 125 share group 12, so the moves among them
  // withdraw nothing, while 130 opens group 13. The first step counts as a move because no group
  // was known before it.
  const Step steps[] = {{120, true}, {129, false}, {125, false}, {130, true}};
  man().ownSignValid = 1;
  int all = 0;
  for (const Step& s : steps) {
    world.miniBlock = s.miniBlock;
    man().ownSignValid = 1;
    online.posted = {0};
    EXPECT_EQ(s.withdraws, Frame(move, false)) << s.miniBlock;
    // Running total of the expected withdrawals; comparing it after each step also catches a
    // withdrawal in a step that should do nothing.
    all += s.withdraws ? 1 : 0;
    EXPECT_EQ(all, online.withdrawnAll) << s.miniBlock;
  }
  // A posted sign of the kind keeps the valid byte set until the withdrawal; a kind no
  // longer posted clears it and tells the player, kinds 1 and 11 resetting the sign range.
  struct NoticeCase {
    tl_int32 kind;
    tl_int32 message;  // -1: no notice
    int rangeResets;
  };
  const NoticeCase notices[] = {{0, 20000000, 0}, {1, 20000002, 1}, {2, 20000001, 0}, {11, 20000002, 1}, {5, -1, 0}};
  // Adding 10 before each case gives 210, 220 and so on, a new group each time, so each case is a
  // real move.
  tl_int32 block = 200;
  for (const NoticeCase& n : notices) {
    // A notice left pending by the case before would make the check at the end of this one pass or
    // fail for the wrong reason.
    NS_ZARN::InfomationBuffer::Discard();
    online.rangeResets = 0;
    online.posted.clear();
    man().ownSignKind = n.kind;
    man().ownSignValid = 1;
    world.miniBlock = block += 10;
    EXPECT_TRUE(Frame(move, false)) << n.kind;
    EXPECT_EQ(0, man().ownSignValid) << n.kind;
    EXPECT_EQ(n.rangeResets, online.rangeResets) << n.kind;
    // The check asks whether a notice is pending at all; from the table's message it uses just the
    // sign, -1 standing for none. Kind 5 gets no notice, yet its valid byte is cleared like the
    // others.
    EXPECT_EQ(n.message >= 0, NS_ZARN::InfomationBuffer::GetPending() != nullptr) << n.kind;
  }
  NS_ZARN::InfomationBuffer::Discard();
  // Without a valid own sign a move changes nothing; without the player the block is lost.
  world.miniBlock = block += 10;
  // The last notice case left ownSignValid at 0, so this move to a new group has nothing to
  // withdraw.
  EXPECT_FALSE(Frame(move, false));
  world.hasPlayer = false;
  EXPECT_FALSE(Frame(move, false));
  EXPECT_EQ(-1, move->lastMiniBlockId);
  EXPECT_TRUE(move->ForceSuccess());
}

TEST_F(SosConditionTest, TheSignMenuSendsTheSignInItsFirstFrameOrCatchesItInTheTutorial) {
  const tl_float32 at[4] = {3.0f, 1.0f, 2.0f, 1.0f};
  const tl_float32 turn[4] = {0.0f, 1.5f, 0.0f, 0.0f};
  // The observer already holds its built-in conditions, so the test compares against the count
  // before and not against a fixed number.
  const tl_int32 before = observer->GetConditionCount();
  ASSERT_TRUE(NS_ZARN::RegisterSosMenuCondition(10, at, turn));
  ASSERT_EQ(before + 1, observer->GetConditionCount());
  EXPECT_EQ(10, man().ownSignKind);
  EXPECT_EQ(3.0f, man().ownSignPosition[0]);
  EXPECT_EQ(1.5f, man().ownSignRotation[1]);
  // The newest condition stands at the back of the list; the cast yields null if it is of another
  // type.
  auto* menu = dynamic_cast<ZarnEventConditionSosMenu*>(observer->GetConditions().back());
  ASSERT_NE(nullptr, menu);
  // A time step of 0 shows that the work is done on the first update without waiting for time to
  // pass.
  EXPECT_TRUE(menu->Update(&proxy, 0.0f));
  EXPECT_EQ(1, menu->finished);
  EXPECT_EQ((std::vector<tl_int32>{10}), world.sent);
  EXPECT_EQ(0, world.signUse);
  EXPECT_EQ(1, man().ownSignValid);
  EXPECT_EQ(10, NS_ZARN::GameMan::GetInstance()->signValue);
  // In the tutorial the script catches it and nothing is sent.
  NS_ZARN::GameMan::GetInstance()->tutorial = 1;
  // Set again because the first half cleared it; otherwise the 0 expected at the end would prove
  // nothing.
  world.signUse = 0x02;
  // Lives on the stack and is not added to the observer, which therefore has no part in destroying
  // it.
  ZarnEventConditionSosMenu tutorial(observer, 0);
  EXPECT_TRUE(tutorial.Update(&proxy, 0.0f));
  EXPECT_EQ("catch ", LuaGlobal(proxy, "calls"));
  EXPECT_EQ(1u, world.sent.size());
  EXPECT_EQ(0, world.signUse);
  // Without an observer nothing is registered.
  man().observer = nullptr;
  EXPECT_FALSE(NS_ZARN::RegisterSosMenuCondition(0, at, turn));
  man().observer = observer;
}

}  // namespace
}  // namespace eventtest
