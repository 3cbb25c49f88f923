#include "ClassLibrary/Core/Kernel/Sync/TLLightMutex.h"

#include "ClassLibrary/Core/System/TLPanic.h"

namespace {
const char kTLLightMutexSource[] = "ClassLibrary/Core/Kernel/Source/win32/TLLightMutex";
}  // namespace

namespace TLKR {

TLPlainLightMutex::~TLPlainLightMutex() {
  if (IsCreated()) Destroy();
}

tl_int32 TLPlainLightMutex::Create() {
  if (!created_) {
    InitializeCriticalSection(&section_);
    created_ = 1;
  }
  return kTLSyncSuccess;
}

tl_int32 TLPlainLightMutex::Destroy() {
  if (created_) {
    DeleteCriticalSection(&section_);
    created_ = 0;
  }
  return kTLSyncSuccess;
}

tl_int32 TLPlainLightMutex::Lock(tl_int32 milliseconds) {
  if (milliseconds != kTLInfinite) TLPanic(kTLLightMutexSource, __LINE__, "Illegal timeout value");
  EnterCriticalSection(&section_);
  return kTLSyncSuccess;
}

tl_int32 TLPlainLightMutex::TryLock() {
  return TryEnterCriticalSection(&section_) ? kTLSyncSuccess : kTLSyncBusy;
}

tl_int32 TLPlainLightMutex::Unlock() {
  LeaveCriticalSection(&section_);
  return kTLSyncSuccess;
}

}  // namespace TLKR
