// The writer of AI script binders (".luabnd" as the AI reads them): the Lua chunks under
// their inner ids (1000..999999 run; below 1000 are kept but not run), the goal
// registration table as entry 1000001 and the name list of the globals the chunks define
// as entry 1000000, in one BND3 archive, entries in ascending id order.
//
// Goal table: a 16-byte header (record count at 8), 16-byte records (id, offsets of the
// name and the second name from the table's start (0: none), the no-update byte, the
// logic byte), then the names. Name list: int32 offsets from its start ended by 0, then
// the names.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace gwtools {

struct AiBinderChunk {
  std::u16string name;  // "goal\\m10_00_00_00_goal.lua", say
  std::string text;
  std::uint32_t id = 1000;
};

struct AiGoalRecord {
  std::int32_t id = 0;
  std::string name;
  std::string second;  // a logic's interrupt function; empty for none
  bool noUpdate = false;
  bool logic = false;
};

std::string WriteAiGoalTable(const std::vector<AiGoalRecord>& records);
std::string WriteAiNameList(const std::vector<std::string>& names);

// False with a reason when the archive cannot be written.
bool WriteAiBinder(const std::vector<AiBinderChunk>& chunks, const std::vector<AiGoalRecord>& goals,
                   const std::vector<std::string>& globals, std::string& out, std::string* error = nullptr);

}  // namespace gwtools
