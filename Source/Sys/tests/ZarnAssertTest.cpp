/*
 * Drives the assertion handlers without a person at a pad: simulated pad state goes in, and the
 * answer code and the text on stderr come out. An input socket is begun, polled and ended to get
 * an answer, while a listener prints the report of a raised assertion. The last test installs both
 * in the runtime's manager and raises an assertion through the whole chain.
 */
#include <gtest/gtest.h>

#include <string>

#include "ClassLibrary/Core/System/TLRuntime.h"
#include "Platform/Input/XInput.h"
#include "Source/Sys/ZarnAssert.h"

namespace NS_ZARN {
namespace zarnasserttest {

const std::string kPrompt =
    "[ZarnAssertInputEventSocket] Press pad buttons to proceed.\nA  : Continue\nB  : Ignore this assert\n\n";

class ZarnAssertTest : public ::testing::Test {
 protected:
  // Pad state is process-wide, so it is cleared before and after each test.
  ZarnAssertTest() {
    XInputLocalSetHeadless(true);
    XInputLocalClearPads();
  }
  ~ZarnAssertTest() override { XInputLocalClearPads(); }
};

TEST_F(ZarnAssertTest, SocketAnswers) {
  struct Case {
    const char* name;
    tl_uint16 held;  // 0: no pad
    tl_int32 answer;
    const char* text;
  };
  const Case cases[] = {
      {"no pad ignores", 0, 2, "OK. Ignoreing...\n\n"},
      {"A held continues", XINPUT_GAMEPAD_A, 3, "OK. Continuing...\n\n"},
      {"A and B held continues", XINPUT_GAMEPAD_A | XINPUT_GAMEPAD_B, 3, "OK. Continuing...\n\n"},
      {"X held ignores", XINPUT_GAMEPAD_X, 2, "OK. Ignoreing...\n\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Without this, the pad set in one round would still be held in the next.
    XInputLocalClearPads();
    if (c.held) {
      XINPUT_GAMEPAD pad = {};
      pad.wButtons = c.held;
      // Slot 3 is the last XInput slot, so the socket has to look past the first one.
      XInputLocalSetPad(3, &pad);
    }
    ZarnAssertInputEventSocket socket;
    EXPECT_EQ(0, socket.PollInput()) << "nothing to answer before Begin";
    testing::internal::CaptureStderr();
    socket.BeginInput();
    const tl_int32 answer = socket.PollInput();
    socket.EndInput();
    EXPECT_EQ(c.answer, answer);
    EXPECT_EQ(kPrompt + c.text, testing::internal::GetCapturedStderr());
    EXPECT_TRUE(socket.IsAnswering());
    // The B bit is added to whatever was held, even when A decided the answer: A alone reads back
    // as A and B.
    EXPECT_EQ(static_cast<tl_uint16>(ZarnAssertInputEventSocket::kButtonB | c.held), socket.GetButtons());
  }
}

TEST_F(ZarnAssertTest, ListenerWritesOnlyTheFirstNotification) {
  ZarnAssertEventListener listener;
  TLSY::TLAssertEvent event = {TLSY::kTLAssertRaised, u"size < 4", u"Source/Chr.cpp", 77, 0};
  testing::internal::CaptureStderr();
  listener.HandleAssertEvent(&event);
  EXPECT_EQ("---------------------------------------\nAssertion failed.\nSource/Chr.cpp(77)\nreason:size < 4\n",
            testing::internal::GetCapturedStderr());
  // The same event is reused with another kind, so the kind alone silences the listener.
  for (tl_int32 kind : {TLSY::kTLAssertDecided, TLSY::kTLAssertWaiting}) {
    event.kind = kind;
    testing::internal::CaptureStderr();
    listener.HandleAssertEvent(&event);
    EXPECT_EQ("", testing::internal::GetCapturedStderr()) << kind;
  }
}

TEST_F(ZarnAssertTest, ALongReasonIsCutNotOverrun) {
  ZarnAssertEventListener listener;
  std::u16string reason(3000, u'r');
  TLSY::TLAssertEvent event = {TLSY::kTLAssertRaised, reason.c_str(), u"f.cpp", 1, 0};
  testing::internal::CaptureStderr();
  listener.HandleAssertEvent(&event);
  const std::string text = testing::internal::GetCapturedStderr();
  // The 3000-character reason is cut at its end; the header and location stay whole.
  EXPECT_LE(text.size(), 1023u);
  EXPECT_EQ(0u, text.find("---------------------------------------\nAssertion failed.\nf.cpp(1)\nreason:rrr"));
}

TEST_F(ZarnAssertTest, RemoteSocketContinuesFromOutside) {
  ZarnRemoteAssertInputEventSocket remote;
  EXPECT_EQ(0, remote.PollInput());
  remote.Continue();
  EXPECT_EQ(2, remote.PollInput());
  // The first take clears 0x8 and leaves 0x1, so later polls still answer 2.
  EXPECT_EQ(0x9u, remote.TakeContinued());
  EXPECT_EQ(0x1u, remote.TakeContinued());
  EXPECT_EQ(2, remote.PollInput());
}

TEST_F(ZarnAssertTest, AnAssertionInAHeadlessRunDoesNotWait) {
  InstallZarnAssertHandlers();
  TLSY::TLAssertEventManager* manager = TLSY::TLGetRuntime()->GetAssertEventManager();
  TLSY::TLAssertEvent event = {TLSY::kTLAssertRaised, u"headless", u"x.cpp", 3, 0};
  testing::internal::CaptureStderr();
  const TLSY::TLAssertDecision decision = manager->RaiseAssert(&event);
  const std::string text = testing::internal::GetCapturedStderr();
  // With no pad the socket answers 2, which becomes "ignore from now on".
  EXPECT_TRUE(decision.ignoreFromNowOn);
  EXPECT_FALSE(decision.invokeDebugger);
  EXPECT_NE(std::string::npos, text.find("Assertion failed.\nx.cpp(3)\nreason:headless\n"));
  EXPECT_NE(std::string::npos, text.find("OK. Ignoreing...\n\n"));
  // The manager outlives this test, so both handlers are taken out again.
  manager->RemoveListener(GetZarnAssertEventListener());
  manager->RemoveInputSocket(GetZarnAssertInputEventSocket());
}

}  // namespace zarnasserttest
}  // namespace NS_ZARN
