// The assert event manager: listeners and input sockets in sets ordered by address,
// one light mutex that serialises registration and whole assertions. It registers
// the dialog handler (listener and socket) when it is built.
#pragma once

#include "ClassLibrary/Core/Kernel/Sync/TLLightMutex.h"
#include "ClassLibrary/Core/System/TLAssertEvent.h"
#include "ClassLibrary/Core/Util/TLLifecycleAdapter.h"

namespace TLKR {
class TLAllocator;
}

namespace TLSY {

class TLAssertEventManagerImpl : public TLAssertEventManager {
 public:
  // `stopWaiting` answers true when no decision is to be awaited any longer (the
  // runtime's exit request); null: wait until a socket decides.
  explicit TLAssertEventManagerImpl(TLKR::TLAllocator* heap, bool (*stopWaiting)() = nullptr);
  TLAssertEventManagerImpl(const TLAssertEventManagerImpl&) = delete;
  TLAssertEventManagerImpl& operator=(const TLAssertEventManagerImpl&) = delete;
  ~TLAssertEventManagerImpl() override;

  bool AddListener(TLAssertEventListener* listener) override;
  bool RemoveListener(TLAssertEventListener* listener) override;
  bool AddInputSocket(TLAssertInputEventSocket* socket) override;
  bool RemoveInputSocket(TLAssertInputEventSocket* socket) override;
  TLAssertDecision RaiseAssert(const TLAssertEvent* event) override;

 private:
  struct Sets;
  TLKR::TLAllocator* heap_;
  Sets* sets_;
  bool (*stopWaiting_)();
  TLUT::TLLifecycleAdapter<TLKR::TLPlainLightMutex> lock_;
};

// Asks through the platform's message box (Abort, Retry, Ignore) for every raised
// assertion, and answers the poll with the last decision.
class TLWin32DialogAssertHandler : public TLAssertEventListener, public TLAssertInputEventSocket {
 public:
  static TLWin32DialogAssertHandler* GetInstance();
  static TLAssertInputEventSocket* GetInputSocket();

  void HandleAssertEvent(const TLAssertEvent* event) override;
  void BeginInput() override {}
  void EndInput() override {}
  tl_int32 PollInput() override { return lastCode_; }

 private:
  tl_int32 lastCode_ = 0;
};

}  // namespace TLSY
