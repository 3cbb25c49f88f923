#pragma once

#include <time.h>

// The program tests' waits: the title's screens and the loads of a visit come by the clock,
// and headless frames are not paced, so on a loaded machine a frame budget can pass before
// they do. A wait ends by its frames or, past them, by this clock's deadline.
namespace NS_ZARN {

inline double ProgramTestSeconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + now.tv_nsec / 1e9;
}

// Two minutes of the clock from now.
inline double ProgramTestDeadline() { return ProgramTestSeconds() + 120.0; }

}  // namespace NS_ZARN
