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
// other thread that is ready to run between looks. The long look is kept only while
// answers come within it: once an answer takes longer (a slow medium, a suspended
// loader, a long inflate), the thread looks only briefly until answers are quick again,
// so that slow workers do not keep a processor busy. Threads without work in flight
// sleep at once, and the events stay what wakes a sleeper: nothing waits longer than
// before.
#pragma once

#include "ClassLibrary/Core/Kernel/Sync/TLConditionSignal.h"
#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "ClassLibrary/Core/Util/TLLifecycleAdapter.h"
#include "Platform/Win32/Win32Timer.h"

namespace TLRSD {

// The longest a thread looks for the answer of a hand-off before it sleeps, and the
// brief look after an answer that took longer than that.
constexpr tl_int32 kHandOffSpinMicroseconds = 1000;
constexpr tl_int32 kBriefHandOffSpinMicroseconds = 100;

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

// How long one thread looks for its hand-offs' answers: the long look while the last
// answer came within it, the brief one after an answer that took longer or never came.
class HandOffLook {
 public:
  tl_int32 GetBound() const { return quick_ ? kHandOffSpinMicroseconds : kBriefHandOffSpinMicroseconds; }
  // The answer came this many microseconds after the hand-off's wait began.
  void Answered(tl_int64 microseconds) { quick_ = microseconds <= kHandOffSpinMicroseconds; }
  void Unanswered() { quick_ = false; }
  // A start for Since, and the microseconds since such a start.
  static tl_int64 Now() {
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return now.QuadPart;
  }
  static tl_int64 Since(tl_int64 start) {
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    return frequency.QuadPart > 0 ? (Now() - start) * 1000000 / frequency.QuadPart : 0;
  }

 private:
  bool quick_ = true;
};

// A manual-reset event beside a count of the notices. The manager takes the count when
// a pass starts; a notice after that ends its throttle wait, whether it came before or
// after the event was reset.
class ProgressSignal {
 public:
  void Notify() {
    __atomic_add_fetch(&count_, 1u, __ATOMIC_SEQ_CST);
    event_.Set(true);
  }
  // A notice from the waiting thread itself (the manager moving a task on in its own
  // pass): counted only. That thread is awake, and its next wait finds the count past
  // the one it took at its pass's start before it would sleep, so the event's Set
  // (a look-up and a lock in the platform's handle table) would wake no one.
  void NotifyFromWaiter() { __atomic_add_fetch(&count_, 1u, __ATOMIC_SEQ_CST); }
  tl_uint32 GetCount() const { return __atomic_load_n(&count_, __ATOMIC_SEQ_CST); }
  void Reset() { event_.Set(false); }
  // The manager's throttle wait: returns once a notice came after `seen`, or after the
  // sleep's microseconds rounded up to whole milliseconds, as a sleep is. It looks for
  // the notice for the look's bound (never longer than the sleep), then sleeps only for
  // what is left, and tells the look how soon the notice came.
  void WaitPaced(tl_uint32 seen, tl_int32 sleepMicroseconds, HandOffLook& look) {
    if (sleepMicroseconds <= 0) return;
    const tl_int64 start = HandOffLook::Now();
    const tl_int32 bound = look.GetBound();
    if (SpinUntil([&] { return GetCount() != seen; }, sleepMicroseconds < bound ? sleepMicroseconds : bound)) {
      look.Answered(HandOffLook::Since(start));
      return;
    }
    const tl_int64 rounded = (static_cast<tl_int64>(sleepMicroseconds) + 999) / 1000 * 1000;
    const tl_int64 left = rounded - HandOffLook::Since(start);
    if (left > 0) event_.Lock(static_cast<tl_int32>((left + 999) / 1000));
    if (GetCount() != seen) {
      look.Answered(HandOffLook::Since(start));
    } else {
      look.Unanswered();
    }
  }

 private:
  TLUT::TLLifecycleAdapter<TLKR::TLPlainConditionSignal> event_;
  volatile tl_uint32 count_ = 0;
};

}  // namespace TLRSD
