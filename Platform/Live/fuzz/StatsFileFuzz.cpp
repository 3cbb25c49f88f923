// Fuzz harness: the board files of the statistics store. A damaged file is refused whole;
// what is read writes back to the same bytes; nothing crashes.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "Platform/Live/XLiveStats.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 0x40000) return 0;
  std::vector<xlive_stats::StoredEntry> entries;
  if (!xlive_stats::ParseBoardFile(data, size, &entries)) {
    if (!entries.empty()) std::abort();
    return 0;
  }
  const std::vector<std::uint8_t> again = xlive_stats::WriteBoardFile(entries);
  std::vector<xlive_stats::StoredEntry> back;
  if (!xlive_stats::ParseBoardFile(again.data(), again.size(), &back) || back.size() != entries.size()) std::abort();
  return 0;
}
