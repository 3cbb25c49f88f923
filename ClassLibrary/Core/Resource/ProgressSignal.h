// What the resource workers (the loaders, the post-processor) set when they have given
// the transfer task manager something to do: a manual-reset event beside a count of the
// notices. The manager takes the count when a pass starts; a notice after that ends its
// throttle wait, whether it came before or after the event was reset.
#pragma once

#include "ClassLibrary/Core/Kernel/Sync/TLConditionSignal.h"
#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "ClassLibrary/Core/Util/TLLifecycleAdapter.h"

namespace TLRSD {

class ProgressSignal {
 public:
  void Notify() {
    __atomic_add_fetch(&count_, 1u, __ATOMIC_SEQ_CST);
    event_.Set(true);
  }
  tl_uint32 GetCount() const { return __atomic_load_n(&count_, __ATOMIC_SEQ_CST); }
  void Reset() { event_.Set(false); }
  // Returns at once when a notice came after `seen`, else sleeps on the event for up to
  // the milliseconds.
  void Wait(tl_uint32 seen, tl_int32 milliseconds) {
    if (GetCount() != seen) return;
    event_.Lock(milliseconds);
  }

 private:
  TLUT::TLLifecycleAdapter<TLKR::TLPlainConditionSignal> event_;
  volatile tl_uint32 count_ = 0;
};

}  // namespace TLRSD
