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

// The line is the one the panic has always reported for this lock.
void TLPlainLightMutex::IllegalTimeout() { TLPanic(kTLLightMutexSource, 32, "Illegal timeout value"); }

}  // namespace TLKR
