/*
 * Builds two binary tables, each a zeroed block of fixed slots followed by text, and packs them
 * with the Lua chunks into one archive. Each string is appended at the end of its table and the
 * offset it landed on is stored back into its slot.
 */
#include "tools/sampledata/AiBinderWriter.h"

#include <algorithm>

#include "tools/archive/ArchiveWriter.h"

namespace gwtools {

namespace {

void Put32(std::string& out, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

std::uint32_t Append(std::string& out, const std::string& text) {
  const std::uint32_t at = static_cast<std::uint32_t>(out.size());
  out += text;
  out.push_back('\0');
  return at;
}

}  // namespace

std::string WriteAiGoalTable(const std::vector<AiGoalRecord>& records) {
  std::string out(16 + 16 * records.size(), '\0');
  Put32(out, 8, static_cast<std::uint32_t>(records.size()));
  for (std::size_t r = 0; r < records.size(); ++r) {
    const std::size_t at = 16 + 16 * r;
    Put32(out, at, static_cast<std::uint32_t>(records[r].id));
    // Two records make a 48-byte fixed area, so a first name "Top" lands at 48 and the next string
    // at 52. Slots are reached by index because appending may move the buffer.
    Put32(out, at + 4, Append(out, records[r].name));
    if (!records[r].second.empty()) Put32(out, at + 8, Append(out, records[r].second));
    out[at + 12] = records[r].noUpdate ? 1 : 0;
    out[at + 13] = records[r].logic ? 1 : 0;
  }
  return out;
}

std::string WriteAiNameList(const std::vector<std::string>& names) {
  // The one extra slot stays zero and ends the offsets.
  std::string out(4 * (names.size() + 1), '\0');
  for (std::size_t i = 0; i < names.size(); ++i) Put32(out, 4 * i, Append(out, names[i]));
  return out;
}

bool WriteAiBinder(const std::vector<AiBinderChunk>& chunks, const std::vector<AiGoalRecord>& goals,
                   const std::vector<std::string>& globals, std::string& out, std::string* error) {
  std::vector<Bnd3Entry> entries;
  for (const AiBinderChunk& c : chunks) entries.push_back({c.name, c.text, c.id});
  // Sorted before the tables join, so the ascending order needs chunk ids below 1000000; equal ids
  // keep their given order.
  std::stable_sort(entries.begin(), entries.end(), [](const Bnd3Entry& a, const Bnd3Entry& b) { return a.id < b.id; });
  if (!globals.empty()) entries.push_back({u"info.bin", WriteAiNameList(globals), 1000000});
  if (!goals.empty()) entries.push_back({u"goal_table.bin", WriteAiGoalTable(goals), 1000001});
  std::string data;
  return WriteBnd3(entries, Bnd3Options(), out, data, error);
}

}  // namespace gwtools
