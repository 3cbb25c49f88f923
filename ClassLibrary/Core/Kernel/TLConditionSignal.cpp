/*
 * Wraps a Win32 manual-reset event: after Set(true) every Lock and TryLock passes until
 * Set(false). Waiting consumes nothing, and Unlock leaves the state alone. Create must come before
 * these calls, which otherwise panic.
 */
#include "ClassLibrary/Core/Kernel/TLConditionSignal.h"

#include "ClassLibrary/Core/Kernel/TLSyncWaitResult.h"
#include "ClassLibrary/Core/System/TLPanic.h"

namespace TLKR {

TLPlainConditionSignal::~TLPlainConditionSignal() {
  if (IsCreated()) Destroy();
}

tl_int32 TLPlainConditionSignal::Create(bool initialState) {
  // On an existing event initialState is ignored and the present state stays.
  if (IsCreated()) return kTLSyncSuccess;
  // TRUE selects manual reset; with auto-reset, the first waiter to wake would clear the event for
  // the others.
  handle_ = CreateEventW(nullptr, TRUE, initialState ? TRUE : FALSE, nullptr);
  return handle_ != nullptr ? kTLSyncSuccess : kTLSyncCreateFailed;
}

tl_int32 TLPlainConditionSignal::Destroy() {
  if (IsCreated()) {
    CloseHandle(handle_);
    handle_ = nullptr;
  }
  return kTLSyncSuccess;
}

tl_int32 TLPlainConditionSignal::Lock(tl_int32 milliseconds) {
  if (!IsCreated()) TL_PANIC("Sync object not created");
  if (milliseconds == 0) TL_PANIC("Illigual timeout value");
  return TLLockResultOfWait(WaitForSingleObject(handle_, TLWaitTime(milliseconds)));
}

tl_int32 TLPlainConditionSignal::TryLock() {
  if (!IsCreated()) TL_PANIC("Sync object not created");
  return TLTryLockResultOfWait(WaitForSingleObject(handle_, 0));
}

tl_int32 TLPlainConditionSignal::Unlock() {
  if (!IsCreated()) TL_PANIC("Sync object not created");
  return kTLSyncSuccess;
}

tl_int32 TLPlainConditionSignal::Set(bool state) {
  if (!IsCreated()) TL_PANIC("Sync object not created");
  if (state) {
    SetEvent(handle_);
  } else {
    ResetEvent(handle_);
  }
  return kTLSyncSuccess;
}

}  // namespace TLKR
