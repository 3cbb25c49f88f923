// A recursive lock over a critical section: the cheapest engine lock. Lock accepts
// only the infinite time-out. No operation checks that the object was created.
//
// Nothing derives from this lock to change its operations, so they are final and
// defined here: a call on a lock of known type enters or leaves the section directly.
#pragma once

#include "ClassLibrary/Core/Kernel/Sync/TLSyncObject.h"
#include "Platform/Win32/Win32Sync.h"

namespace TLKR {

class TLPlainLightMutex : public TLSyncObject {
 public:
  TLPlainLightMutex() {}
  ~TLPlainLightMutex() override;
  bool IsCreated() final { return created_ != 0; }
  tl_int32 Lock(tl_int32 milliseconds) final {
    if (milliseconds != kTLInfinite) IllegalTimeout();
    EnterCriticalSection(&section_);
    return kTLSyncSuccess;
  }
  tl_int32 TryLock() final { return TryEnterCriticalSection(&section_) ? kTLSyncSuccess : kTLSyncBusy; }
  tl_int32 Unlock() final {
    LeaveCriticalSection(&section_);
    return kTLSyncSuccess;
  }
  tl_int32 Create();
  tl_int32 Destroy();

 private:
  // The panic of a Lock given a finite time-out.
  [[noreturn]] static void IllegalTimeout();

  CRITICAL_SECTION section_;
  tl_uint8 created_ = 0;
};

}  // namespace TLKR
