// A manual-reset event: once set, every Lock passes until it is reset with Set(false).
// Unlock changes nothing.
#pragma once

#include "ClassLibrary/Core/Kernel/Sync/TLSyncObject.h"

namespace TLKR {

class TLPlainConditionSignal : public TLSyncObject {
 public:
  TLPlainConditionSignal() {}
  ~TLPlainConditionSignal() override;
  bool IsCreated() override { return handle_ != nullptr; }
  tl_int32 Lock(tl_int32 milliseconds) override;
  tl_int32 TryLock() override;
  tl_int32 Unlock() override;
  tl_int32 Create(bool initialState = false);
  tl_int32 Destroy();
  // Sets the event when given true, resets it when given false.
  tl_int32 Set(bool state);

 private:
  void* handle_ = nullptr;
};

}  // namespace TLKR
