/*
 * Wraps a Win32 semaphore in the TLSyncObject interface. The constructor only checks and keeps the
 * counts; Create makes the kernel object from them and Destroy closes it, after which Create may
 * start again from the initial count. Lock, TryLock, Unlock and Release panic while there is no
 * kernel object.
 */
#include "ClassLibrary/Core/Kernel/Sync/TLSemaphore.h"

#include "ClassLibrary/Core/Kernel/Sync/TLSyncWaitResult.h"
#include "ClassLibrary/Core/System/TLPanic.h"

namespace {
const char kTLSemaphoreSource[] = "ClassLibrary/Core/Kernel/Source/win32/TLSemaphore";
}  // namespace

namespace TLKR {

TLPlainSemaphore::TLPlainSemaphore(tl_int32 initialCount, tl_int32 maximumCount)
    : initialCount_(initialCount), maximumCount_(maximumCount) {
  if (initialCount < 0) TLPanic(kTLSemaphoreSource, __LINE__, "invalid parameter");
  if (maximumCount <= 0) TLPanic(kTLSemaphoreSource, __LINE__, "invalid parameter");
  if (maximumCount < initialCount) TLPanic(kTLSemaphoreSource, __LINE__, "invalid parameter");
}

TLPlainSemaphore::~TLPlainSemaphore() {
  if (IsCreated()) Destroy();
}

tl_int32 TLPlainSemaphore::Create() {
  // A repeated call keeps the existing semaphore and its current count.
  if (IsCreated()) return kTLSyncSuccess;
  handle_ = CreateSemaphoreW(nullptr, initialCount_, maximumCount_, nullptr);
  return handle_ != nullptr ? kTLSyncSuccess : kTLSyncCreateFailed;
}

tl_int32 TLPlainSemaphore::Destroy() {
  if (IsCreated()) {
    CloseHandle(handle_);
    handle_ = nullptr;
  }
  return kTLSyncSuccess;
}

tl_int32 TLPlainSemaphore::Lock(tl_int32 milliseconds) {
  if (!IsCreated()) TLPanic(kTLSemaphoreSource, __LINE__, "Sync object not created");
  if (milliseconds == 0) TLPanic(kTLSemaphoreSource, __LINE__, "Illigual timeout value");
  // A time-out of -1 converts to 0xFFFFFFFF, the Win32 INFINITE value.
  return TLLockResultOfWait(WaitForSingleObject(handle_, TLWaitTime(milliseconds)));
}

tl_int32 TLPlainSemaphore::TryLock() {
  if (!IsCreated()) TLPanic(kTLSemaphoreSource, __LINE__, "Sync object not created");
  return TLTryLockResultOfWait(WaitForSingleObject(handle_, 0));
}

tl_int32 TLPlainSemaphore::Unlock() { return Release(1); }

tl_int32 TLPlainSemaphore::Release(tl_int32 count) {
  if (!IsCreated()) TLPanic(kTLSemaphoreSource, __LINE__, "Sync object not created");
  // The release is all or nothing: with a maximum of 4 and 3 units free, Release(2) adds none and
  // returns kTLSyncFailed.
  return ReleaseSemaphore(handle_, count, nullptr) ? kTLSyncSuccess : kTLSyncFailed;
}

}  // namespace TLKR
