// The resource workers' tests: a scratch folder that is also the temporary folder
// (TMPDIR points into it), a fresh file-device manager for every test, and waits on
// status words with a time-out.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <thread>

#include "ClassLibrary/Core/IO/TLFileDeviceManager.h"
#include "ClassLibrary/Core/Kernel/Sync/TLInterlocked.h"
#include "ClassLibrary/Core/Resource/TransferTask.h"
#include "ClassLibrary/Core/tests/TestSupport.h"

namespace rsdtest {

class ScratchTest : public ::testing::Test {
 protected:
  void SetUp() override { TLDestroyFileDeviceManager(); }
  void TearDown() override { TLDestroyFileDeviceManager(); }
  std::string Path(const std::string& name) const { return scratch_.Path(name); }
  std::u16string Z(const std::string& name) const { return scratch_.Z(name); }
  std::string TempFolder() const { return scratch_.Path() + "/gloamward-" + std::to_string(getuid()); }

  gwtest::ScratchFolder scratch_{"gw-rsd-test"};
  gwtest::ScopedEnvironment tmpdir_{"TMPDIR", scratch_.Path()};
};

// Polls until the condition holds; false after the time-out (never a fixed sleep).
inline bool WaitFor(const std::function<bool()>& condition, int milliseconds = 10000) {
  for (int i = 0; i < milliseconds * 10; ++i) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::microseconds(100));
  }
  return condition();
}

// A task of which a worker only steps: the tests of the loaders and the post-processor.
class StepOnlyTask : public TLRSD::TransferTask {
 public:
  void NotifyStarted() override {}
  void Report() override {}
  void PostNotice() override {}
  bool Begin() override { return true; }
  bool Reset() override { return true; }
  bool BypassesLimit() override { return false; }
  void NotifyLoaded() override {}
};

inline bool WaitForWord(volatile tl_int32* word, tl_int32 value, int milliseconds = 10000) {
  return WaitFor([&] { return TLInterlockedRead(word) == value; }, milliseconds);
}

}  // namespace rsdtest
