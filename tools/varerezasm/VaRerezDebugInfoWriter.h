// Writes VaRerez debug-information files: the light-serialized names of a project's
// maps, states and numbered items, in the eleven record types the runtime registers
// (root, name, pair, keyed name, pair list, pair-list list, keyed list, triple, triple
// list, state info, map info).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace gwtools {

struct VaRerezDebugSource {
  struct KeyedName {
    std::int32_t key = 0;
    std::uint16_t name = 0;
  };
  struct KeyedList {
    std::int32_t key = 0;
    std::vector<std::uint16_t> names;
    std::uint16_t name = 0;
  };
  struct Triple {
    std::uint16_t a = 0;
    std::uint8_t b = 0, c = 0;
  };
  struct StateInfo {
    std::int32_t key = 0;  // the state's index in its map
    std::vector<std::uint16_t> names;
    std::vector<Triple> triples;  // the first triple list; the others stay empty
  };
  struct MapInfo {
    KeyedName map;
    std::array<std::uint16_t, 8> extra{};
    std::vector<KeyedList> lists;
    std::vector<KeyedName> items;
    std::vector<StateInfo> states;
  };

  std::array<std::uint8_t, 16> projectKey{};
  std::vector<std::u16string> names;
  std::vector<KeyedList> keyedLists;
  std::vector<KeyedName> keyedNames;
  std::vector<MapInfo> maps;
};

// The whole file ("qVSL" little-endian, "QVSL" big-endian).
std::vector<std::uint8_t> WriteVaRerezDebugInfo(const VaRerezDebugSource& source, bool littleEndian = true);

}  // namespace gwtools
