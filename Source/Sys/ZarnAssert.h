// The game's answer to failed assertions. The listener writes the first notification
// of an assertion to the debugger output; the pad socket lets a tester answer with a
// pad: A continues, B ignores the assertion. Begin counts B as already pressed, so
// unless A is held the first poll ignores the assertion at once (a run without a pad
// never waits). Both are single static objects that the platform start-up installs
// in place of the engine's dialog handler.
#pragma once

#include "ClassLibrary/Core/System/TLAssertEvent.h"

namespace NS_ZARN {

class ZarnAssertInputEventSocket : public TLSY::TLAssertInputEventSocket {
 public:
  static constexpr tl_uint16 kButtonA = 0x1000;
  static constexpr tl_uint16 kButtonB = 0x2000;

  ZarnAssertInputEventSocket() { state_ &= 0xF0; }
  void BeginInput() override;
  void EndInput() override {}
  tl_int32 PollInput() override;

  tl_uint16 GetButtons() const { return buttons_; }
  bool IsAnswering() const { return (state_ & 1) != 0; }

 private:
  void ReadPads();

  tl_uint16 buttons_ = 0;
  tl_float32 startTime_ = 0.0f;
  tl_uint8 state_ = 0;
};

class ZarnAssertEventListener : public TLSY::TLAssertEventListener {
 public:
  void HandleAssertEvent(const TLSY::TLAssertEvent* event) override;
};

// A socket answered from outside: Continue makes the polls answer 2 (ignore).
class ZarnRemoteAssertInputEventSocket : public TLSY::TLAssertInputEventSocket {
 public:
  void BeginInput() override {}
  void EndInput() override {}
  tl_int32 PollInput() override { return (flags_ & 1) ? 2 : 0; }
  // Sets bits 0 and 3 and traces "[ZarnRemoteAssertInputEventSocket] Continue.\n".
  void Continue();
  // Clears bit 3; returns the flags as they were.
  tl_uint32 TakeContinued();

 private:
  tl_uint32 flags_ = 0;
};

ZarnAssertInputEventSocket* GetZarnAssertInputEventSocket();
ZarnAssertEventListener* GetZarnAssertEventListener();

// Takes the engine's dialog handler (listener and socket) off the runtime's assert
// event manager and puts the game's listener and pad socket on.
void InstallZarnAssertHandlers();

}  // namespace NS_ZARN
