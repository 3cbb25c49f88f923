// A counting semaphore with a maximum. Lock and TryLock take one unit, Unlock returns
// one, Release returns several; a release above the maximum returns -4.
#pragma once

#include "ClassLibrary/Core/Kernel/Sync/TLSyncObject.h"

namespace TLKR {

class TLPlainSemaphore : public TLSyncObject {
 public:
  // Panics "invalid parameter" unless 0 <= initialCount <= maximumCount and maximumCount > 0.
  TLPlainSemaphore(tl_int32 initialCount, tl_int32 maximumCount);
  ~TLPlainSemaphore() override;
  bool IsCreated() override { return handle_ != nullptr; }
  tl_int32 Lock(tl_int32 milliseconds) override;
  tl_int32 TryLock() override;
  tl_int32 Unlock() override;
  tl_int32 Create();
  tl_int32 Destroy();
  tl_int32 Release(tl_int32 count);

 private:
  void* handle_ = nullptr;
  tl_int32 initialCount_;
  tl_int32 maximumCount_;
};

}  // namespace TLKR
