// The runtime's timer: the platform's high-resolution performance counter as raw
// counts, their frequency and a seconds value. Every time stamp of the engine is a
// raw count from it.
//
// Under the program's test harness a fixed-step clock stands in for it: the runtime's
// timer then answers that clock, which moves only when the frame loop advances it, by
// exactly one frame's step, whatever the wall clock did. What must follow the wall clock
// whatever the harness does (time-outs towards another process, the realtime services'
// sleeps, display-mode waits, log stamps) reads TLGetWallTimer instead.
#pragma once

#include <atomic>

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace TLSY {

class TLTimer {
 public:
  virtual tl_int64 GetFrequency() = 0;
  virtual tl_int64 GetCounter() = 0;
  // Counter / frequency, computed in extended precision, as a 32-bit float.
  virtual tl_float32 GetSeconds() = 0;
  virtual ~TLTimer() {}
};

// The performance-counter timer; the frequency is read once at construction.
class QPFTimer : public TLTimer {
 public:
  QPFTimer();
  tl_int64 GetFrequency() override { return frequency_; }
  tl_int64 GetCounter() override;
  tl_float32 GetSeconds() override;

 private:
  tl_int64 frequency_;
};

// A clock that moves by whole steps when told: counts of the performance counter's
// frequency, from a base count. Reads and advances may come from any thread.
class TLFixedStepTimer : public TLTimer {
 public:
  // The step in seconds (above 0; 1/30 when not). The counter starts at `base` counts.
  explicit TLFixedStepTimer(tl_float64 stepSeconds, tl_int64 base = 0);
  tl_int64 GetFrequency() override { return frequency_; }
  tl_int64 GetCounter() override { return counter_.load(std::memory_order_acquire); }
  tl_float32 GetSeconds() override;
  // Moves the clock by one step.
  void Advance();
  // The counts one step moves.
  tl_int64 GetStepCounts() const { return step_; }
  // The steps advanced since construction.
  tl_int64 GetSteps() const { return steps_.load(std::memory_order_acquire); }

 private:
  tl_int64 frequency_;
  tl_int64 step_;
  std::atomic<tl_int64> counter_;
  std::atomic<tl_int64> steps_{0};
};

// The platform's performance counter, whatever clock the runtime's timer answers.
TLTimer* TLGetWallTimer();
// The clock the runtime's timer answers from now on (null: the performance counter
// again). Not owned; it must outlive every reader of the runtime's timer.
void TLSetFixedStepTimer(TLFixedStepTimer* timer);
// The clock set by TLSetFixedStepTimer, or null.
TLFixedStepTimer* TLGetFixedStepTimer();

}  // namespace TLSY
