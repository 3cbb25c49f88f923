/*
 * Holds one function-local atomic flag that start-up moves from 0 to 1, so concurrent or repeated
 * calls agree.
 */
#include "Source/Havok/QVHKPlus.h"

#include <atomic>

namespace QVHKPlus {

namespace {
std::atomic<int>& State() {
  static std::atomic<int> state{0};
  return state;
}
}  // namespace

bool Startup() {
  int expected = 0;
  State().compare_exchange_strong(expected, 1);
  return true;
}

bool IsStarted() { return State().load() != 0; }

}  // namespace QVHKPlus
