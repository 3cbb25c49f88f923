/*
 * Turns performance-counter readings into counts and seconds, and keeps the process-wide pointer
 * to a fixed-step clock that can be set in their place. Both clocks count in the performance
 * counter's frequency, so their counts compare directly.
 */
#include "ClassLibrary/Core/System/TLTimer.h"

#include <new>

#include "Platform/Win32/Win32Timer.h"

TLSY::QPFTimer::QPFTimer() {
  LARGE_INTEGER frequency;
  frequency.QuadPart = 0;
  QueryPerformanceFrequency(&frequency);
  frequency_ = frequency.QuadPart;
}

tl_int64 TLSY::QPFTimer::GetCounter() {
  LARGE_INTEGER counter;
  counter.QuadPart = 0;
  QueryPerformanceCounter(&counter);
  return counter.QuadPart;
}

tl_float32 TLSY::QPFTimer::GetSeconds() {
  return static_cast<tl_float32>(static_cast<long double>(GetCounter()) / static_cast<long double>(frequency_));
}

TLSY::TLFixedStepTimer::TLFixedStepTimer(tl_float64 stepSeconds, tl_int64 base) : counter_(base) {
  LARGE_INTEGER frequency;
  frequency.QuadPart = 0;
  QueryPerformanceFrequency(&frequency);
  frequency_ = frequency.QuadPart > 0 ? frequency.QuadPart : 1000000000;
  // The negated test also catches NaN, which a plain "<= 0.0" would let through to the conversion
  // below.
  if (!(stepSeconds > 0.0)) stepSeconds = 1.0 / 30.0;
  // Adding one half before the cast rounds to the nearest count: at 10,000,000 counts a second,
  // 1/60 s is 166666.67 and becomes 166667.
  step_ = static_cast<tl_int64>(static_cast<long double>(frequency_) * stepSeconds + 0.5L);
  if (step_ < 1) step_ = 1;
}

tl_float32 TLSY::TLFixedStepTimer::GetSeconds() {
  return static_cast<tl_float32>(static_cast<long double>(GetCounter()) / static_cast<long double>(frequency_));
}

void TLSY::TLFixedStepTimer::Advance() {
  counter_.fetch_add(step_, std::memory_order_acq_rel);
  steps_.fetch_add(1, std::memory_order_acq_rel);
}

namespace {
std::atomic<TLSY::TLFixedStepTimer*> g_fixedStepTimer{nullptr};
}  // namespace

TLSY::TLTimer* TLSY::TLGetWallTimer() {
  // Never destroyed: threads may read it while the process ends.
  alignas(QPFTimer) static unsigned char s_storage[sizeof(QPFTimer)];
  static QPFTimer* const s_wall = new (s_storage) QPFTimer();
  return s_wall;
}

// The release store pairs with the acquire load in the getter, so a thread that sees the pointer
// also sees the clock fully built.
void TLSY::TLSetFixedStepTimer(TLFixedStepTimer* timer) { g_fixedStepTimer.store(timer, std::memory_order_release); }

TLSY::TLFixedStepTimer* TLSY::TLGetFixedStepTimer() { return g_fixedStepTimer.load(std::memory_order_acquire); }
