// The hand-offs between the resource threads, and what the workers (the loaders, the
// post-processor) set when they have given the transfer task manager something to do.
//
// A load moves between the manager's thread and a loader's thread several times (open,
// read, close, the next tasks admitted), and the answer to a hand-off usually comes
// within some tens of microseconds, while waking a sleeping thread takes as long on a
// loaded or virtualised machine, and now and then a millisecond or more: one such wake
// in a batch of loads costs more than all its hand-offs. A thread that has just handed
// work over and expects the answer therefore looks for it for up to a millisecond (the
// manager's whole throttle wait at its default sleep) before it sleeps, giving way to any
// other thread that is ready to run between looks. This spends up to a processor's time
// on the looking thread while loads are in flight; threads without work in flight sleep
// at once, and the events stay what wakes a sleeper: nothing waits longer than before.
#pragma once

#include "ClassLibrary/Core/Kernel/Sync/TLConditionSignal.h"
#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "ClassLibrary/Core/Util/TLLifecycleAdapter.h"
#include "Platform/Win32/Win32Timer.h"

namespace TLRSD {

// The longest a thread looks for the answer of a hand-off before it sleeps.
constexpr tl_int32 kHandOffSpinMicroseconds = 1000;

// True as soon as ready() answers true; false after about the given microseconds.
template <class Ready>
bool SpinUntil(Ready ready, tl_int32 microseconds) {
  if (ready()) return true;
  if (microseconds <= 0) return false;
  LARGE_INTEGER now;
  LARGE_INTEGER frequency;
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&now);
  const tl_int64 end = now.QuadPart + static_cast<tl_int64>(microseconds) * frequency.QuadPart / 1000000;
  for (;;) {
    for (int i = 0; i < 64; ++i) {
      if (ready()) return true;
#if defined(__x86_64__) || defined(__i386__)
      __builtin_ia32_pause();
#endif
    }
    QueryPerformanceCounter(&now);
    if (now.QuadPart >= end) return ready();
    Sleep(0);  // another thread ready on this processor goes first
  }
}

// A manual-reset event beside a count of the notices. The manager takes the count when
// a pass starts; a notice after that ends its throttle wait, whether it came before or
// after the event was reset.
class ProgressSignal {
 public:
  void Notify() {
    __atomic_add_fetch(&count_, 1u, __ATOMIC_SEQ_CST);
    event_.Set(true);
  }
  tl_uint32 GetCount() const { return __atomic_load_n(&count_, __ATOMIC_SEQ_CST); }
  void Reset() { event_.Set(false); }
  // Returns once a notice came after `seen`: looks for one for up to the spin
  // microseconds, then sleeps on the event for up to the milliseconds (not at all for 0).
  void Wait(tl_uint32 seen, tl_int32 spinMicroseconds, tl_int32 milliseconds) {
    if (SpinUntil([&] { return GetCount() != seen; }, spinMicroseconds)) return;
    if (milliseconds != 0) event_.Lock(milliseconds);
  }

 private:
  TLUT::TLLifecycleAdapter<TLKR::TLPlainConditionSignal> event_;
  volatile tl_uint32 count_ = 0;
};

}  // namespace TLRSD
