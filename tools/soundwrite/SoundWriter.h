// Writers of the sound library's data files from text descriptions.
//
// An ".rpc" description, one item a line ("#" starts a comment):
//   variable <name> <default> <minimum> <maximum>
//   group
//   curve <variable name or index> <kind> <x>:<level> ...
// Curves belong to the last "group" line above them. The image is written as the sound
// library reads it: header, variable block and records, curve block, groups, curves,
// points, then the names.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace soundwrite {

struct RpcVariable {
  std::string name;
  float defaultValue = 0, minimum = 0, maximum = 0;
};
struct RpcCurve {
  uint16_t variable = 0;
  uint8_t kind = 0;
  std::vector<std::pair<float, float>> points;  // x, level
};
struct RpcDescription {
  std::vector<RpcVariable> variables;
  std::vector<std::vector<RpcCurve>> groups;
};

// Parses the text; false with a message naming the line when it is malformed.
bool ParseRpcText(const std::string& text, RpcDescription* out, std::string* error);
// The image bytes of a description.
std::vector<uint8_t> WriteRpcImage(const RpcDescription& description);
// Both steps.
bool WriteRpcImageFromText(const std::string& text, std::vector<uint8_t>* out, std::string* error);

}  // namespace soundwrite
