/*
 * Wraps a Win32 event as a lock-like object on which threads wait until another thread calls
 * Set(true). Create must come first, since waiting, unlocking or setting without a handle panics.
 * Lock and TryLock wait on the same handle and differ in time-out and in how the wait result is
 * translated.
 */
#include "ClassLibrary/Core/Kernel/Sync/TLConditionSignal.h"

#include "ClassLibrary/Core/Kernel/Sync/TLSyncWaitResult.h"
#include "ClassLibrary/Core/System/TLPanic.h"

namespace {
const char kTLConditionSignalSource[] = "ClassLibrary/Core/Kernel/Source/win32/TLConditionSignal";
}  // namespace

namespace TLKR {

TLPlainConditionSignal::~TLPlainConditionSignal() {
  if (IsCreated()) Destroy();
}

tl_int32 TLPlainConditionSignal::Create(bool initialState) {
  // A repeated Create keeps the existing event and its state; initialState is then ignored.
  if (IsCreated()) return kTLSyncSuccess;
  // The first TRUE asks for manual reset, so a successful wait does not clear the event.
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
  if (!IsCreated()) TLPanic(kTLConditionSignalSource, __LINE__, "Sync object not created");
  // A zero time-out is refused here; polling goes through TryLock.
  if (milliseconds == 0) TLPanic(kTLConditionSignalSource, __LINE__, "Illigual timeout value");
  return TLLockResultOfWait(WaitForSingleObject(handle_, TLWaitTime(milliseconds)));
}

tl_int32 TLPlainConditionSignal::TryLock() {
  if (!IsCreated()) TLPanic(kTLConditionSignalSource, __LINE__, "Sync object not created");
  return TLTryLockResultOfWait(WaitForSingleObject(handle_, 0));
}

tl_int32 TLPlainConditionSignal::Unlock() {
  if (!IsCreated()) TLPanic(kTLConditionSignalSource, __LINE__, "Sync object not created");
  return kTLSyncSuccess;
}

tl_int32 TLPlainConditionSignal::Set(bool state) {
  if (!IsCreated()) TLPanic(kTLConditionSignalSource, __LINE__, "Sync object not created");
  if (state) {
    SetEvent(handle_);
  } else {
    ResetEvent(handle_);
  }
  return kTLSyncSuccess;
}

}  // namespace TLKR
