/*
 * Builds an ITL image in memory, from ready specs or from a line-based text. The text path gathers
 * the entries and the last version given, and calls WriteItlTable once the whole text has parsed,
 * so a bad line leaves *out untouched and names itself in *error. Fields are stored low byte first
 * at fixed offsets in a zero-filled buffer.
 */
#include "tools/soundwrite/ItlWriter.h"

#include <cstring>
#include <sstream>

namespace soundwrite {

namespace {
void ItlPut16(std::vector<uint8_t>& out, size_t at, uint32_t v) {
  out[at] = static_cast<uint8_t>(v);
  out[at + 1] = static_cast<uint8_t>(v >> 8);
}
void ItlPut32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
constexpr size_t kHeaderSize = 64;
constexpr size_t kEntrySize = 32;
}  // namespace

std::vector<uint8_t> WriteItlTable(const std::vector<ItlEntrySpec>& entries, int version) {
  std::vector<uint8_t> out(kHeaderSize + entries.size() * kEntrySize, 0);
  ItlPut32(out, 0, static_cast<uint32_t>(out.size()));
  ItlPut16(out, 10, static_cast<uint32_t>(entries.size()));
  out[45] = static_cast<uint8_t>(version);
  if (version < 3)
    ItlPut16(out, 4, kHeaderSize);
  else
    ItlPut32(out, 48, kHeaderSize);
  for (size_t i = 0; i < entries.size(); ++i) {
    const size_t at = kHeaderSize + i * kEntrySize;
    uint32_t bits;
    // The float's bit pattern is stored, not its rounded value: 1.0f is 0x3F800000 and becomes 00
    // 00 80 3F.
    std::memcpy(&bits, &entries[i].value, 4);
    ItlPut32(out, at, bits);
    ItlPut32(out, at + 4, entries[i].id);
    // The name field is bytes 8 to 31 of the entry; copying at most 23 leaves a zero terminator.
    const size_t n = entries[i].name.size() < 23 ? entries[i].name.size() : 23;
    std::memcpy(out.data() + at + 8, entries[i].name.data(), n);
  }
  return out;
}

bool WriteItlTableFromText(const std::string& text, std::vector<uint8_t>* out, std::string* error) {
  std::istringstream lines(text);
  std::string line;
  std::vector<ItlEntrySpec> entries;
  int version = 3;
  for (int number = 1; std::getline(lines, line); ++number) {
    const size_t hash = line.find('#');
    if (hash != std::string::npos) line.resize(hash);
    std::istringstream words(line);
    std::string kind;
    if (!(words >> kind)) continue;
    std::string rest;
    if (kind == "entry") {
      ItlEntrySpec e;
      // A leftover word or an overlong name fails the line here, whereas WriteItlTable would cut
      // the name.
      if ((words >> e.name >> e.value >> e.id) && !(words >> rest) && e.name.size() <= 23) {
        entries.push_back(e);
        continue;
      }
    } else if (kind == "version") {
      if ((words >> version) && !(words >> rest) && version >= 0 && version <= 255) continue;
    }
    *error = "line " + std::to_string(number) + ": cannot read \"" + line + "\"";
    return false;
  }
  *out = WriteItlTable(entries, version);
  return true;
}

}  // namespace soundwrite
