// The file system's tests: a scratch folder of the test's own (also the temporary
// folder: TMPDIR points into it) and a fresh file-device manager for every test, over
// the shared test helpers.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "ClassLibrary/Core/IO/TLFileDeviceManager.h"
#include "ClassLibrary/Core/tests/TestSupport.h"

namespace iotest {

using gwtest::Narrow;
using gwtest::ReadFile;
using gwtest::Wide;
using gwtest::WriteFile;
using gwtest::ZPath;

inline std::string Narrow(const TLIO::TLWString& s) { return Narrow(s.c_str()); }

inline bool Exists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

class ScratchTest : public ::testing::Test {
 protected:
  void SetUp() override { TLDestroyFileDeviceManager(); }
  void TearDown() override { TLDestroyFileDeviceManager(); }
  std::string Path(const std::string& name) const { return scratch_.Path(name); }
  std::u16string Z(const std::string& name) const { return scratch_.Z(name); }
  // The per-user temporary folder the platform makes inside the scratch folder.
  std::string TempFolder() const { return scratch_.Path() + "/gloamward-" + std::to_string(getuid()); }

  gwtest::ScratchFolder scratch_{"gw-io-test"};
  gwtest::ScopedEnvironment tmpdir_{"TMPDIR", scratch_.Path()};
};

}  // namespace iotest
