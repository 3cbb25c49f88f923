// The writer of ITL tables (".itl"): a header and an array of 32-byte entries (a float
// value, a 32-bit id and a name of at most 23 characters with its terminator).
//
// A description, one entry a line ("#" starts a comment):
//   entry <name> <value> <id>
//   version <n>          the format version (default 3: the array offset at 48)
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace soundwrite {

struct ItlEntrySpec {
  std::string name;
  float value = 0.0f;
  uint32_t id = 0;
};

// Versions 0 to 2 keep the entry offset in the 16-bit field at 4, later ones in the
// 32-bit field at 48; the array follows the 64-byte header.
std::vector<uint8_t> WriteItlTable(const std::vector<ItlEntrySpec>& entries, int version = 3);
bool WriteItlTableFromText(const std::string& text, std::vector<uint8_t>* out, std::string* error);

}  // namespace soundwrite
