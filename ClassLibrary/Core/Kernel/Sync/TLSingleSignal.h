// An auto-reset event: each Signal lets exactly one Lock (or TryLock) pass.
// Unlock changes nothing.
#pragma once

#include "ClassLibrary/Core/Kernel/Sync/TLSyncObject.h"

namespace TLKR {

class TLPlainSingleSignal : public TLSyncObject {
 public:
  explicit TLPlainSingleSignal(tl_int32 initialState = 0) : initialState_(initialState) {}
  ~TLPlainSingleSignal() override;
  bool IsCreated() override { return handle_ != nullptr; }
  tl_int32 Lock(tl_int32 milliseconds) override;
  tl_int32 TryLock() override;
  tl_int32 Unlock() override;
  tl_int32 Create();
  tl_int32 Destroy();
  tl_int32 Signal();

 private:
  void* handle_ = nullptr;
  tl_int32 initialState_;
};

}  // namespace TLKR
