// The one header of helpers that the engine's test programs share (test programs only):
// the platform's test helpers (scratch folders, environment settings, drive-form paths)
// and the expectation of a panic with its exact message:
//
//   EXPECT_EQ("Sync object not created", gwtest::PanicText([&] { mutex.Lock(); }));
//   EXPECT_EQ(gwtest::kNoPanic, gwtest::PanicText([&] { mutex.Lock(); }));
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "ClassLibrary/Core/System/TLPanic.h"
#include "Platform/TestSupport/PlatformTestSupport.h"

namespace gwtest {

// What PanicText gives when the call returns.
inline constexpr char kNoPanic[] = "(no panic)";

// The message of the panic (a TLPanicException) that f() raises; kNoPanic when f()
// returns. Anything else f() throws passes through.
template <class F>
std::string PanicText(F&& f) {
  try {
    std::forward<F>(f)();
  } catch (const tessaline2::TLPanicException& e) {
    return e.what();
  }
  return kNoPanic;
}

}  // namespace gwtest
