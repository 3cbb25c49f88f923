// Fuzz harness: requests to the session broker from its clients. The bytes are a series
// of requests: client (1 byte, 4 clients), kind (1 byte), body length (2 bytes) and the
// body; now and then a client's connection ends. A refused request answers an empty
// reply; the service never holds more sessions than its limit; nothing crashes. The
// statistics and storage requests keep their files in a private folder.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "Platform/Live/XLiveSession.h"
#include "Platform/Live/XLiveStats.h"

namespace {
void UsePrivateDataFolder() {
  static const bool made = [] {
    char folder[] = "/tmp/gw-fuzz-broker-XXXXXX";
    if (!mkdtemp(folder)) std::abort();
    static std::string path;
    path = folder;
    std::atexit([] { std::filesystem::remove_all(path); });
    setenv("XDG_DATA_HOME", folder, 1);
    return true;
  }();
  (void)made;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 0x10000) return 0;
  UsePrivateDataFolder();
  std::size_t at = 0;
  std::vector<std::uint8_t> reply;
  while (size - at >= 4) {
    const std::uint32_t client = data[at] & 3;
    const std::uint8_t kind = data[at + 1];
    std::size_t length = (static_cast<std::size_t>(data[at + 2]) << 8) | data[at + 3];
    at += 4;
    if (length > size - at) length = size - at;
    if (kind == 0xFF) {
      xlive_session::DropClient(client);
    } else {
      const DWORD result = xlive_session::HandleRequest(client, kind, data + at, length, reply);
      if (result != ERROR_SUCCESS && !reply.empty()) std::abort();
    }
    at += length;
  }
  if (XLiveLocalCountSessions() > 1024) std::abort();
  for (std::uint32_t c = 0; c < 4; ++c) xlive_session::DropClient(c);
  XLiveLocalResetStats();
  return 0;
}
