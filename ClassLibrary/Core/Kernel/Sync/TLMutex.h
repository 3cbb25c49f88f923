// A recursive lock over an owned Win32 mutex; its holder may lock it again (each lock
// needs an unlock). Unlock by a thread that does not hold it returns -4.
#pragma once

#include "ClassLibrary/Core/Kernel/Sync/TLSyncObject.h"

namespace TLKR {

class TLPlainMutex : public TLSyncObject {
 public:
  TLPlainMutex() {}
  ~TLPlainMutex() override;
  bool IsCreated() override { return handle_ != nullptr; }
  tl_int32 Lock(tl_int32 milliseconds) override;
  tl_int32 TryLock() override;
  tl_int32 Unlock() override;
  tl_int32 Create();
  tl_int32 Destroy();

 private:
  void* handle_ = nullptr;
};

}  // namespace TLKR
