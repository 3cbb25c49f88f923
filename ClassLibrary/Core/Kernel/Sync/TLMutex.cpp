/*
 * Wraps an unnamed Win32 mutex, held through a handle that is null until Create succeeds and again
 * after Destroy. Lock, TryLock and Unlock panic without that handle, whereas Create and Destroy
 * may be repeated freely.
 */
#include "ClassLibrary/Core/Kernel/Sync/TLMutex.h"

#include "ClassLibrary/Core/Kernel/Sync/TLSyncWaitResult.h"
#include "ClassLibrary/Core/System/TLPanic.h"

namespace {
const char kTLMutexSource[] = "ClassLibrary/Core/Kernel/Source/win32/TLMutex";
}  // namespace

namespace TLKR {

TLPlainMutex::~TLPlainMutex() {
  if (IsCreated()) Destroy();
}

tl_int32 TLPlainMutex::Create() {
  if (IsCreated()) return kTLSyncSuccess;
  // FALSE leaves the new mutex unowned, so the creating thread must still call Lock.
  handle_ = CreateMutexW(nullptr, FALSE, nullptr);
  return handle_ != nullptr ? kTLSyncSuccess : kTLSyncCreateFailed;
}

tl_int32 TLPlainMutex::Destroy() {
  if (IsCreated()) {
    CloseHandle(handle_);
    handle_ = nullptr;
  }
  return kTLSyncSuccess;
}

tl_int32 TLPlainMutex::Lock(tl_int32 milliseconds) {
  if (!IsCreated()) TLPanic(kTLMutexSource, __LINE__, "Sync object not created");
  if (milliseconds == 0) TLPanic(kTLMutexSource, __LINE__, "Illigual time out value");
  return TLLockResultOfWait(WaitForSingleObject(handle_, TLWaitTime(milliseconds)));
}

tl_int32 TLPlainMutex::TryLock() {
  if (!IsCreated()) TLPanic(kTLMutexSource, __LINE__, "Sync object not created");
  return TLTryLockResultOfWait(WaitForSingleObject(handle_, 0));
}

tl_int32 TLPlainMutex::Unlock() {
  if (!IsCreated()) TLPanic(kTLMutexSource, __LINE__, "Sync object not created");
  // Windows refuses the release when the calling thread is not the owner, and that becomes
  // kTLSyncFailed.
  return ReleaseMutex(handle_) ? kTLSyncSuccess : kTLSyncFailed;
}

}  // namespace TLKR
