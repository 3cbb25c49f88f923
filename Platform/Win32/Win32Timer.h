// The performance counter (the monotonic clock, in nanoseconds) and Sleep.
#pragma once

#include "Platform/Win32/Win32Base.h"

union LARGE_INTEGER {
  struct {
    DWORD LowPart;
    LONG HighPart;
  } u;
  LONGLONG QuadPart;
};

BOOL QueryPerformanceCounter(LARGE_INTEGER* count);
BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency);

// Suspends the calling thread for at least the given milliseconds; 0 gives up the
// rest of the time slice.
void Sleep(DWORD milliseconds);
