// Assertion events. A failed assertion becomes an event that the assert event
// manager shows to every listener and then holds while it polls every input socket
// for a decision; the decision goes back to the asserting code as two flags.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace TLSY {

// Kinds of an event.
enum : tl_int32 { kTLAssertRaised = 0, kTLAssertDecided = 1, kTLAssertWaiting = 2 };

// Decision codes of a socket's poll.
enum : tl_int32 {
  kTLAssertNoDecision = 0,
  kTLAssertInvokeDebugger = 1,
  kTLAssertIgnoreFromNowOn = 2,
  kTLAssertContinue = 3,
  kTLAssertTerminate = 4,
};

struct TLAssertEvent {
  tl_int32 kind;
  const tl_wchar* message;
  const tl_wchar* sourceFile;
  tl_int32 line;
  tl_uint32 extra;  // carried unchanged into the waiting and decided events
};

struct TLAssertDecision {
  bool ignoreFromNowOn;  // code 2
  bool invokeDebugger;   // code 1
};

class TLAssertEventListener {
 public:
  virtual void HandleAssertEvent(const TLAssertEvent* event) = 0;
  virtual ~TLAssertEventListener() {}
};

class TLAssertInputEventSocket {
 public:
  virtual void BeginInput() = 0;
  virtual void EndInput() = 0;
  virtual tl_int32 PollInput() = 0;
  virtual ~TLAssertInputEventSocket() {}
};

class TLAssertEventManager {
 public:
  virtual bool AddListener(TLAssertEventListener* listener) = 0;
  virtual bool RemoveListener(TLAssertEventListener* listener) = 0;
  virtual bool AddInputSocket(TLAssertInputEventSocket* socket) = 0;
  virtual bool RemoveInputSocket(TLAssertInputEventSocket* socket) = 0;
  virtual TLAssertDecision RaiseAssert(const TLAssertEvent* event) = 0;
  virtual ~TLAssertEventManager() {}
};

}  // namespace TLSY
