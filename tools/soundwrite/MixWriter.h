// Writers of the mixer data file (".mix") and the multichannel data file (".mch").
//
// A mixer description, one item a line ("#" starts a comment):
//   mixer <id> [<event path>]        a bus; without a path it has no name
//   group <id>                       the route group of the mixer of that id
//   route <target id>                a route of the last group (0: the kit's master)
//   item <input> <speaker> <level>   a fixed level of the last route
//   item <input> <speaker> rpc <curve group>
//   version <n>                      the format version (default 0x00010000)
//
// A multichannel description:
//   set <id>
//   row                              a row of the last set
//   item <input> <speaker> <level>   of the last row (or "rpc <curve id>")
//   version <n>
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace soundwrite {

struct LevelItem {
  uint8_t input = 0, speaker = 0;
  uint8_t kind = 0;   // 0 fixed, 1 driven by a curve
  uint8_t curve = 0;  // curve group (mixers) or curve id (multichannel sets)
  float level = 0.0f;
};

struct MixRoute {
  uint16_t target = 0;
  std::vector<LevelItem> items;
};
struct MixGroup {
  uint16_t id = 0;
  std::vector<MixRoute> routes;
};
struct MixMixer {
  uint16_t id = 0;
  bool named = false;
  std::string name;
};
struct MixDescription {
  uint32_t version = 0x00010000;
  std::vector<MixMixer> mixers;
  std::vector<MixGroup> groups;
};

struct ChannelSet {
  uint16_t id = 0;
  std::vector<std::vector<LevelItem>> rows;
};
struct ChannelDescription {
  uint32_t version = 0x00010000;
  std::vector<ChannelSet> sets;
};

std::vector<uint8_t> WriteMixImage(const MixDescription& description);
bool WriteMixImageFromText(const std::string& text, std::vector<uint8_t>* out, std::string* error);
std::vector<uint8_t> WriteChannelImage(const ChannelDescription& description);
bool WriteChannelImageFromText(const std::string& text, std::vector<uint8_t>* out, std::string* error);

}  // namespace soundwrite
