/*
 * Raises asserts through a manager and checks the decision that comes back, the dialog text, the
 * events listeners receive and the order in which input sockets are asked. The dialog tests preset
 * the message box's answer and read the shown text from the captured stderr. The socket tests
 * first take the dialog's own socket and listener out, so that only the scripted sockets decide.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ClassLibrary/Core/Kernel/Memory/TLSystemHeap.h"
#include "ClassLibrary/Core/System/TLAssertEventManagerImpl.h"
#include "ClassLibrary/Core/System/TLPanic.h"
#include "ClassLibrary/Core/tests/TestSupport.h"
#include "Platform/Win32/Win32MessageBox.h"

namespace {

using TLSY::TLAssertDecision;
using TLSY::TLAssertEvent;

struct RecordingListener : TLSY::TLAssertEventListener {
  std::vector<tl_int32> kinds;
  std::vector<tl_uint32> extras;
  void HandleAssertEvent(const TLAssertEvent* event) override {
    kinds.push_back(event->kind);
    extras.push_back(event->extra);
  }
};

// Answers 0 until its turn comes, then its code.
struct ScriptedSocket : TLSY::TLAssertInputEventSocket {
  // With 3 here, PollInput returns 0, 0 and then the code, and goes on returning the code after
  // that.
  tl_int32 answerOnPoll = 1;
  tl_int32 code = TLSY::kTLAssertContinue;
  tl_int32 polls = 0;
  std::string calls;
  void BeginInput() override { calls += "B"; }
  void EndInput() override { calls += "E"; }
  tl_int32 PollInput() override {
    ++polls;
    return polls >= answerOnPoll ? code : 0;
  }
};

// The texts are string literals, so the pointers in the returned copy stay valid. The last value
// is the extra that listeners are expected to receive.
TLAssertEvent MakeEvent() { return TLAssertEvent{TLSY::kTLAssertRaised, u"x > 0", u"Game.cpp", 42, 0xABCD}; }

class Asserts : public ::testing::Test {
 protected:
  // The preset answer lives outside the fixture, so it is put back to 0 to keep one test's choice
  // from reaching the next.
  void TearDown() override { Win32SetMessageBoxAnswer(0); }
  // The framework builds a fresh fixture for each test, so handlers removed from this manager are
  // not missing in other tests.
  TLSY::TLAssertEventManagerImpl manager{TLGetSystemHeap()};
};

TEST_F(Asserts, DialogAnswersGiveTheDecisions) {
  const struct {
    int answer;
    bool ignore;
    bool debugger;
  } cases[] = {{IDRETRY, false, false}, {IDIGNORE, true, false}, {IDABORT, false, true}};
  // Retry sets neither flag, Ignore sets only ignoreFromNowOn, and Abort sets only invokeDebugger.
  for (const auto& c : cases) {
    Win32SetMessageBoxAnswer(c.answer);
    const TLAssertEvent event = MakeEvent();
    ::testing::internal::CaptureStderr();
    const TLAssertDecision d = manager.RaiseAssert(&event);
    const std::string shown = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(c.ignore, d.ignoreFromNowOn) << c.answer;
    EXPECT_EQ(c.debugger, d.invokeDebugger) << c.answer;
    EXPECT_NE(std::string::npos, shown.find("Assertion Failed"));
    // The cast is needed where u8 literals have type char8_t, as in C++20, because find takes
    // const char*.
    EXPECT_NE(std::string::npos, shown.find(reinterpret_cast<const char*>(u8"位置:Game.cpp : 42行\nメッセージ:x > 0\n")));
  }
}

TEST_F(Asserts, DialogTextIsCutToItsBuffer) {
  Win32SetMessageBoxAnswer(IDRETRY);
  // The 1500 units are meant to exceed the dialog's buffer. The check below looks only at the
  // start of the text: the location line must be whole and the message must begin after it.
  const std::u16string message(1500, u'm');
  const TLAssertEvent event{TLSY::kTLAssertRaised, message.c_str(), u"Game.cpp", 42, 0};
  ::testing::internal::CaptureStderr();
  const TLAssertDecision d = manager.RaiseAssert(&event);
  const std::string shown = ::testing::internal::GetCapturedStderr();
  EXPECT_FALSE(d.ignoreFromNowOn);
  EXPECT_NE(std::string::npos, shown.find(reinterpret_cast<const char*>(u8"位置:Game.cpp : 42行\nメッセージ:mmm")));
}

TEST_F(Asserts, ListenersSeeRaisedWaitingAndDecided) {
  // Only the scripted socket: it decides on its third poll.
  manager.RemoveInputSocket(TLSY::TLWin32DialogAssertHandler::GetInputSocket());
  manager.RemoveListener(TLSY::TLWin32DialogAssertHandler::GetInstance());
  RecordingListener listener;
  ScriptedSocket socket;
  socket.answerOnPoll = 3;
  manager.AddListener(&listener);
  manager.AddInputSocket(&socket);
  // Were the second registration kept, calls would show more than one "B" and "E", and polls could
  // differ from 3.
  manager.AddInputSocket(&socket);  // registered once
  const TLAssertEvent event = MakeEvent();
  const TLAssertDecision d = manager.RaiseAssert(&event);
  EXPECT_FALSE(d.ignoreFromNowOn);
  EXPECT_FALSE(d.invokeDebugger);
  EXPECT_EQ(3, socket.polls);
  EXPECT_EQ("BE", socket.calls);
  // Raised (0) comes first, then one waiting event (2) for each of the three polls, then decided
  // (1).
  EXPECT_EQ((std::vector<tl_int32>{0, 2, 2, 2, 1}), listener.kinds);
  for (tl_uint32 extra : listener.extras) EXPECT_EQ(0xABCDu, extra);
}

TEST_F(Asserts, LowerAddressDecidesAndTerminateStops) {
  manager.RemoveInputSocket(TLSY::TLWin32DialogAssertHandler::GetInputSocket());
  manager.RemoveListener(TLSY::TLWin32DialogAssertHandler::GetInstance());
  ScriptedSocket sockets[2];
  sockets[0].code = TLSY::kTLAssertIgnoreFromNowOn;
  sockets[1].code = TLSY::kTLAssertInvokeDebugger;
  // Added in reverse, so that registration order and address order disagree: sockets[0] is added
  // last but has the lower address, and its code must win.
  manager.AddInputSocket(&sockets[1]);
  manager.AddInputSocket(&sockets[0]);
  const TLAssertEvent event = MakeEvent();
  TLAssertDecision d = manager.RaiseAssert(&event);
  EXPECT_TRUE(d.ignoreFromNowOn);
  // The first socket answered on its first poll, so the second was not asked at all.
  EXPECT_EQ(0, sockets[1].polls);

  // Both would answer at once, and where the next local lies relative to them is not fixed, so
  // either might decide before the terminating socket.
  manager.RemoveInputSocket(&sockets[0]);
  manager.RemoveInputSocket(&sockets[1]);
  ScriptedSocket terminate;
  terminate.code = TLSY::kTLAssertTerminate;
  manager.AddInputSocket(&terminate);
  // The terminate code yields no decision; raising the assert ends in a panic, whose text is
  // compared here.
  EXPECT_EQ("Registered AssertInputEventSocket insisted to terminate program.",
            gwtest::PanicText([&] { manager.RaiseAssert(&event); }));
}

}  // namespace
