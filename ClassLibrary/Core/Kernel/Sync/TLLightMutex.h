// A recursive lock over a critical section: the cheapest engine lock. Lock accepts
// only the infinite time-out. No operation checks that the object was created.
#pragma once

#include "ClassLibrary/Core/Kernel/Sync/TLSyncObject.h"
#include "Platform/Win32/Win32Sync.h"

namespace TLKR {

class TLPlainLightMutex : public TLSyncObject {
 public:
  TLPlainLightMutex() {}
  ~TLPlainLightMutex() override;
  bool IsCreated() override { return created_ != 0; }
  tl_int32 Lock(tl_int32 milliseconds) override;
  tl_int32 TryLock() override;
  tl_int32 Unlock() override;
  tl_int32 Create();
  tl_int32 Destroy();

 private:
  CRITICAL_SECTION section_;
  tl_uint8 created_ = 0;
};

}  // namespace TLKR
