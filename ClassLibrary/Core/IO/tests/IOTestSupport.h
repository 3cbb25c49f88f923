// A scratch folder of the test's own (also the temporary folder: TMPDIR points into
// it), helpers between POSIX and Windows-form paths, and a fresh file-device manager
// for every test.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "ClassLibrary/Core/IO/TLFileDeviceManager.h"

namespace iotest {

inline std::u16string Wide(const std::string& s) { return std::u16string(s.begin(), s.end()); }
inline std::string Narrow(const tl_wchar* s) {
  std::string out;
  for (; *s; ++s) out.push_back(static_cast<char>(*s));
  return out;
}
inline std::string Narrow(const TLIO::TLWString& s) { return Narrow(s.c_str()); }

// "/a/b" -> "Z:\a\b".
inline std::u16string ZPath(const std::string& posix) {
  std::u16string w = u"Z:" + Wide(posix);
  for (char16_t& c : w) {
    if (c == u'/') c = u'\\';
  }
  return w;
}

inline void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline bool Exists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

class ScratchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/gw-io-test-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(pattern));
    root_ = pattern;
    const char* old = getenv("TMPDIR");
    oldTmp_ = old ? old : "";
    hadTmp_ = old != nullptr;
    setenv("TMPDIR", root_.c_str(), 1);
    TLDestroyFileDeviceManager();
  }
  void TearDown() override {
    TLDestroyFileDeviceManager();
    if (hadTmp_) {
      setenv("TMPDIR", oldTmp_.c_str(), 1);
    } else {
      unsetenv("TMPDIR");
    }
    std::string command = "chmod -R u+w '" + root_ + "' && rm -rf '" + root_ + "'";
    (void)!system(command.c_str());
  }
  std::string Path(const std::string& name) const { return root_ + "/" + name; }
  std::u16string Z(const std::string& name) const { return ZPath(Path(name)); }
  // The per-user temporary folder the platform makes inside the scratch folder.
  std::string TempFolder() const { return root_ + "/gloamward-" + std::to_string(getuid()); }

  std::string root_;
  std::string oldTmp_;
  bool hadTmp_ = false;
};

}  // namespace iotest
