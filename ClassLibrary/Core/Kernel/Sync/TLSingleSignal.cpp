/*
 * Wraps a Win32 auto-reset event in the TLSyncObject interface. Create must come before Lock,
 * TryLock, Unlock or Signal, which panic without the event; Signal sets it, and a successful wait
 * clears it again.
 */
#include "ClassLibrary/Core/Kernel/Sync/TLSingleSignal.h"

#include "ClassLibrary/Core/Kernel/Sync/TLSyncWaitResult.h"
#include "ClassLibrary/Core/System/TLPanic.h"

namespace {
const char kTLSingleSignalSource[] = "ClassLibrary/Core/Kernel/Source/win32/TLSingleSignal";
}  // namespace

namespace TLKR {

TLPlainSingleSignal::~TLPlainSingleSignal() {
  if (IsCreated()) Destroy();
}

tl_int32 TLPlainSingleSignal::Create() {
  if (IsCreated()) return kTLSyncSuccess;
  // FALSE selects auto-reset; any non-zero initialState_ lets the first wait pass without a
  // Signal.
  handle_ = CreateEventW(nullptr, FALSE, initialState_ != 0 ? TRUE : FALSE, nullptr);
  return handle_ != nullptr ? kTLSyncSuccess : kTLSyncCreateFailed;
}

tl_int32 TLPlainSingleSignal::Destroy() {
  if (IsCreated()) {
    CloseHandle(handle_);
    handle_ = nullptr;
  }
  return kTLSyncSuccess;
}

tl_int32 TLPlainSingleSignal::Lock(tl_int32 milliseconds) {
  if (!IsCreated()) TLPanic(kTLSingleSignalSource, __LINE__, "Sync object not created");
  if (milliseconds == 0) TLPanic(kTLSingleSignalSource, __LINE__, "Illigual timeout value");
  return TLLockResultOfWait(WaitForSingleObject(handle_, TLWaitTime(milliseconds)));
}

tl_int32 TLPlainSingleSignal::TryLock() {
  if (!IsCreated()) TLPanic(kTLSingleSignalSource, __LINE__, "Sync object not created");
  return TLTryLockResultOfWait(WaitForSingleObject(handle_, 0));
}

tl_int32 TLPlainSingleSignal::Unlock() {
  if (!IsCreated()) TLPanic(kTLSingleSignalSource, __LINE__, "Sync object not created");
  // The signal a Lock consumed is not given back, so a TLScopedLock on this object uses it up.
  return kTLSyncSuccess;
}

tl_int32 TLPlainSingleSignal::Signal() {
  if (!IsCreated()) TLPanic(kTLSingleSignalSource, __LINE__, "Sync object not created");
  // Signals do not add up: two before any wait let only one wait pass.
  SetEvent(handle_);
  return kTLSyncSuccess;
}

}  // namespace TLKR
