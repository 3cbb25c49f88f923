/*
 * Runs a failed assertion from its announcement to the answer its caller gets. RaiseAssert shows
 * the event to the listeners, polls the input sockets until one gives a code, then announces the
 * end and turns the code into two flags. The dialog handler plays both parts: as a listener it
 * asks the user and stores the answer, and as a socket it hands that answer to the poll.
 * Registration and RaiseAssert take the same lock, so the sets cannot change while an assertion
 * walks them.
 */
#include "ClassLibrary/Core/System/TLAssertEventManagerImpl.h"

#include <functional>
#include <set>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/Kernel/Sync/TLScopedLock.h"
#include "ClassLibrary/Core/Kernel/Memory/TLStdAllocator.h"
#include "ClassLibrary/Core/Kernel/Thread/TLThread.h"
#include "ClassLibrary/Core/System/TLPanic.h"
#include "ClassLibrary/Core/Text/TLFormat.h"
#include "ClassLibrary/Core/Util/TLSingleton.h"
#include "Platform/Win32/Win32MessageBox.h"

namespace {

template <class T>
using PointerSet = std::set<T*, std::less<T*>, TLKR::TLStdAllocator<T*>>;

}  // namespace

struct TLSY::TLAssertEventManagerImpl::Sets {
  explicit Sets(TLKR::TLAllocator* heap)
      : listeners(std::less<TLAssertEventListener*>(), TLKR::TLStdAllocator<TLAssertEventListener*>(heap)),
        sockets(std::less<TLAssertInputEventSocket*>(), TLKR::TLStdAllocator<TLAssertInputEventSocket*>(heap)) {}
  PointerSet<TLAssertEventListener> listeners;
  PointerSet<TLAssertInputEventSocket> sockets;
};

TLSY::TLAssertEventManagerImpl::TLAssertEventManagerImpl(TLKR::TLAllocator* heap, bool (*stopWaiting)())
    : heap_(heap), sets_(nullptr), stopWaiting_(stopWaiting) {
  // Each set checks the heap (the container heap check) as it is built.
  TLKR::TLStdAllocator<TLAssertEventListener*> listenerCheck(heap);
  TLKR::TLStdAllocator<TLAssertInputEventSocket*> socketCheck(heap);
  void* block = TLAllocate(sizeof(Sets), alignof(Sets), heap);
  if (!block) TLKR::TLAllocationTransaction::Fail();
  sets_ = new (block) Sets(heap);
  // The handler has two base classes, so each call below passes a different base pointer of the
  // same object.
  if (TLWin32DialogAssertHandler* dialog = TLWin32DialogAssertHandler::GetInstance()) {
    AddListener(dialog);
    AddInputSocket(dialog);
  }
}

// The sets hold plain pointers, so registered listeners and sockets are not deleted here and stay
// the property of whoever made them.
TLSY::TLAssertEventManagerImpl::~TLAssertEventManagerImpl() { TLDeleteToHeap(sets_, heap_); }

// Adding a pointer twice keeps one entry, and the answer is still true.
bool TLSY::TLAssertEventManagerImpl::AddListener(TLAssertEventListener* listener) {
  TLScopedLock guard(lock_);
  sets_->listeners.insert(listener);
  return true;
}

bool TLSY::TLAssertEventManagerImpl::RemoveListener(TLAssertEventListener* listener) {
  TLScopedLock guard(lock_);
  sets_->listeners.erase(listener);
  return true;
}

bool TLSY::TLAssertEventManagerImpl::AddInputSocket(TLAssertInputEventSocket* socket) {
  TLScopedLock guard(lock_);
  sets_->sockets.insert(socket);
  return true;
}

bool TLSY::TLAssertEventManagerImpl::RemoveInputSocket(TLAssertInputEventSocket* socket) {
  TLScopedLock guard(lock_);
  sets_->sockets.erase(socket);
  return true;
}

TLSY::TLAssertDecision TLSY::TLAssertEventManagerImpl::RaiseAssert(const TLAssertEvent* event) {
  TLScopedLock guard(lock_);
  for (TLAssertEventListener* listener : sets_->listeners) listener->HandleAssertEvent(event);
  for (TLAssertInputEventSocket* socket : sets_->sockets) socket->BeginInput();
  tl_int32 code = kTLAssertNoDecision;
  do {
    // Tested before the first poll too. When it ends the wait, the code stays 0, so both flags
    // come back false, but EndInput and the decided event still run.
    if (stopWaiting_ && stopWaiting_()) break;
    for (TLAssertInputEventSocket* socket : sets_->sockets) {
      code = socket->PollInput();
      // The first socket in address order with a code wins; the sockets after it are not polled in
      // this round.
      if (code != kTLAssertNoDecision) break;
    }
    // A copy, because the caller's event is const. This notice also goes out once in the round
    // that found a decision.
    TLAssertEvent waiting = *event;
    waiting.kind = kTLAssertWaiting;
    for (TLAssertEventListener* listener : sets_->listeners) listener->HandleAssertEvent(&waiting);
    TLSleepMicroseconds(1000);
  } while (code == kTLAssertNoDecision);
  for (TLAssertInputEventSocket* socket : sets_->sockets) socket->EndInput();
  TLAssertEvent decided = *event;
  decided.kind = kTLAssertDecided;
  for (TLAssertEventListener* listener : sets_->listeners) listener->HandleAssertEvent(&decided);
  // Comes after EndInput and the decided event, so sockets and listeners have finished before the
  // panic.
  if (code == kTLAssertTerminate) TL_PANIC("Registered AssertInputEventSocket insisted to terminate program.");
  return TLAssertDecision{code == kTLAssertIgnoreFromNowOn, code == kTLAssertInvokeDebugger};
}

TLSY::TLWin32DialogAssertHandler* TLSY::TLWin32DialogAssertHandler::GetInstance() {
  return TLUT::TLSingleton<TLWin32DialogAssertHandler>::GetInstance();
}

TLSY::TLAssertInputEventSocket* TLSY::TLWin32DialogAssertHandler::GetInputSocket() {
  TLWin32DialogAssertHandler* instance = GetInstance();
  return instance ? static_cast<TLAssertInputEventSocket*>(instance) : nullptr;
}

void TLSY::TLWin32DialogAssertHandler::HandleAssertEvent(const TLAssertEvent* event) {
  // Without this test the waiting event would open a new box in every polling round.
  if (event->kind != kTLAssertRaised) return;
  tl_wchar text[1024];
  TLFormatW(text, 1023,  // the terminator follows the 1023 characters
            u"アサート式がfalseを返しました。\n\n位置:%s : %d行\nメッセージ:%s\n\n"
            u"デバッガを起動するには[中止]、\nこのまま続行するには[再試行]、\n"
            u"このまま続行し、以後このアサートを表示しないには[無視]を選択してください。",
            event->sourceFile, event->line, event->message);
  // The call blocks until a button is pressed, so lastCode_ is set before RaiseAssert starts to
  // poll. Retry gives code 3, which leaves both flags false. A box that cannot be shown returns 0
  // and ends in the panic below.
  switch (MessageBoxW(nullptr, text, u"Assertion Failed", MB_ICONERROR | MB_ABORTRETRYIGNORE)) {
    case IDABORT:
      lastCode_ = kTLAssertInvokeDebugger;
      break;
    case IDRETRY:
      lastCode_ = kTLAssertContinue;
      break;
    case IDIGNORE:
      lastCode_ = kTLAssertIgnoreFromNowOn;
      break;
    default:
      TL_PANIC("TLWin32DialogAssertHandler::HandleAssertEvent() can't reach here.");
  }
}
