#include "ClassLibrary/Core/System/TLTimer.h"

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
