// Fuzz harness: a profile settings file from outside (the online layer keeps one per
// user under the local data folder), read back through the profile-settings call for
// settings of every value type.
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "Platform/Live/XLive.h"
#include "Platform/Win32/Win32UserName.h"

namespace {

// The settings file of the user in slot 0, in a private folder made on first use.
const std::string& SettingsFile() {
  static const std::string path = [] {
    char folder[] = "/tmp/gw-fuzz-live-XXXXXX";
    if (!mkdtemp(folder)) std::abort();
    static std::string made;
    made = folder;
    std::atexit([] { std::filesystem::remove_all(made); });
    setenv("XDG_DATA_HOME", folder, 1);
    XLiveLocalReset();
    XUID xuid = 0;
    if (XUserGetXUID(0, &xuid) != ERROR_SUCCESS) std::abort();
    const std::string live = std::string(folder) + "/Gloamward/Live";
    if (system(("mkdir -p '" + live + "'").c_str()) != 0) std::abort();
    char name[40];
    std::snprintf(name, sizeof name, "/%016llx.settings", static_cast<unsigned long long>(xuid));
    return live + name;
  }();
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string& path = SettingsFile();
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) std::abort();
  if (size && write(fd, data, size) != static_cast<ssize_t>(size)) std::abort();
  close(fd);
  // An int, a float, a text and two binary settings.
  const DWORD ids[5] = {0x1004000E, 0x5004000B, 0x402C0011, 0x63E83FFF, 0x63E83FFE};
  DWORD needed = 0;
  if (XUserReadProfileSettings(0, 0, 5, ids, &needed, nullptr, nullptr) != ERROR_INSUFFICIENT_BUFFER) std::abort();
  std::vector<std::uint8_t> buffer(needed);
  auto* results = reinterpret_cast<XUSER_READ_PROFILE_SETTING_RESULT*>(buffer.data());
  if (XUserReadProfileSettings(0, 0, 5, ids, &needed, results, nullptr) != ERROR_SUCCESS) std::abort();
  for (DWORD i = 0; i < results->dwSettingsLen; ++i) {
    const XUSER_PROFILE_SETTING& s = results->pSettings[i];
    if (s.data.type == XUSER_DATA_TYPE_BINARY || s.data.type == XUSER_DATA_TYPE_UNICODE) {
      const std::uint8_t* end = buffer.data() + buffer.size();
      if (s.data.binary.cbData && (s.data.binary.pbData < buffer.data() || s.data.binary.pbData + s.data.binary.cbData > end)) {
        std::abort();
      }
    }
  }
  return 0;
}
