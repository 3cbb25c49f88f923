/*
 * Reports a raised assertion as text to the debugger and answers it from a pad.
 * InstallZarnAssertHandlers registers the file's static listener and socket; HandleAssertEvent
 * then formats the message, BeginInput opens the question and PollInput gives the answer, 0 while
 * there is none. Button presses gather in buttons_ through ReadPads, which both input methods
 * call. The remote socket stands apart and is answered through its own flag bits.
 */
#include "Source/Sys/ZarnAssert.h"

#include "ClassLibrary/Core/System/TLAssertEventManagerImpl.h"
#include "ClassLibrary/Core/System/TLRuntime.h"
#include "ClassLibrary/Core/System/TLTimer.h"
#include "ClassLibrary/Core/System/TLTrace.h"
#include "ClassLibrary/Core/Text/TLFormat.h"
#include "ClassLibrary/Core/Text/TLTextEncoding.h"
#include "Platform/Input/XInput.h"
#include "Platform/Win32/Win32Debug.h"

namespace NS_ZARN {

namespace {

ZarnAssertInputEventSocket g_assertSocket;
ZarnAssertEventListener g_assertListener;

constexpr tl_int32 kAssertTextCapacity = 1024;

// Null counts as empty text and gives 0.
tl_size WideLength(const tl_wchar* text) {
  tl_size n = 0;
  while (text && text[n]) ++n;
  return n;
}

// Wide text to narrow native text, cut to the buffer, always terminated.
void ToNarrow(const tl_wchar* text, char* out, tl_size capacity) {
  tl_size length = WideLength(text);
  // One byte is held back for the terminator; empty text skips the encoder and leaves an empty
  // string.
  const tl_size written = length ? TLTextEncode(kTLTextEncodingNative, out, capacity - 1, text, &length) : 0;
  out[written < capacity ? written : capacity - 1] = 0;
}

}  // namespace

void ZarnAssertInputEventSocket::ReadPads() {
  const tl_float32 now = TLSY::TLGetRuntime()->GetTimer()->GetSeconds();
  // Pads are not read until the timer is more than one second past startTime_.
  if (!(now - startTime_ > 1.0f)) return;
  for (DWORD pad = 0; pad < kXInputPadCount; ++pad) {
    XINPUT_STATE state = {};
    // Presses from the connected pads are merged and kept, so a press seen once still counts after
    // its release.
    if (XInputGetState(pad, &state) == ERROR_SUCCESS) buttons_ |= state.Gamepad.wButtons;
  }
}

void ZarnAssertInputEventSocket::BeginInput() {
  state_ |= 1;
  buttons_ = kButtonB;  // cleared, with B counted as pressed
  ReadPads();
  OutputDebugStringA(
      "[ZarnAssertInputEventSocket] Press pad buttons to proceed.\nA  : Continue\nB  : Ignore this assert\n\n");
}

tl_int32 ZarnAssertInputEventSocket::PollInput() {
  if (!(state_ & 1)) return 0;
  ReadPads();
  // A is tested first because BeginInput already set B: with both set, 0x3000, the answer is 3.
  if (buttons_ & kButtonA) {
    OutputDebugStringA("OK. Continuing...\n\n");
    return 3;
  }
  if (buttons_ & kButtonB) {
    OutputDebugStringA("OK. Ignoreing...\n\n");
    return 2;
  }
  return 0;
}

void ZarnAssertEventListener::HandleAssertEvent(const TLSY::TLAssertEvent* event) {
  if (!event || event->kind != TLSY::kTLAssertRaised) return;
  // The engine's wide formatter takes wide text for %S, and the event carries the file
  // name as wide text.
  tl_wchar text[kAssertTextCapacity];
  // On a negative result the last element is zeroed, so that ToNarrow's length scan stays inside
  // the buffer.
  if (TLFormatW(text, kAssertTextCapacity - 1,
                u"---------------------------------------\nAssertion failed.\n%S(%d)\nreason:%s\n",
                event->sourceFile ? event->sourceFile : u"", event->line,
                event->message ? event->message : u"") < 0)
    text[kAssertTextCapacity - 1] = 0;
  char narrow[kAssertTextCapacity];
  ToNarrow(text, narrow, sizeof narrow);
  OutputDebugStringA(narrow);
}

void ZarnRemoteAssertInputEventSocket::Continue() {
  flags_ |= 0x9;
  TLTracePrint(false, "[ZarnRemoteAssertInputEventSocket] Continue.\n");
}

tl_uint32 ZarnRemoteAssertInputEventSocket::TakeContinued() {
  // After Continue has set 0x9, this returns 9 and leaves 1, so PollInput still answers 2.
  const tl_uint32 previous = flags_;
  flags_ &= ~0x8u;
  return previous;
}

ZarnAssertInputEventSocket* GetZarnAssertInputEventSocket() { return &g_assertSocket; }
ZarnAssertEventListener* GetZarnAssertEventListener() { return &g_assertListener; }

void InstallZarnAssertHandlers() {
  TLSY::TLAssertEventManager* manager = TLSY::TLGetRuntime()->GetAssertEventManager();
  if (!manager) return;
  manager->RemoveListener(TLSY::TLWin32DialogAssertHandler::GetInstance());
  manager->RemoveInputSocket(TLSY::TLWin32DialogAssertHandler::GetInputSocket());
  manager->AddListener(&g_assertListener);
  manager->AddInputSocket(&g_assertSocket);
}

}  // namespace NS_ZARN
