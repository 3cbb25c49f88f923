// Writer of replay files (".rcd") and replay records from a text description. It lays
// the bytes out on its own from the format (it does not use the game's packing), so that
// tests can check the game's reader against it.
//
// The description is text, one directive a line, "#" starting a comment:
//   player N              the recording player's number (default 0, as the debug recording)
//   state WORD            the player-state word (decimal or 0x hex)
//   sample X Y Z H YAW UP MV
//                         one sample: X, Z in 0.01 units (-130000..130000), Y likewise
//                         (-65000..65000), the height offset H (0-15), the yaw step YAW
//                         (0-127), the upper and movement words UP and MV
//   gender G              the look record's first attribute byte (default 1)
//   equip SLOT ID         an equipment id of slot 0-19 (default -1)
//   name TEXT             the name (at most 16 characters, printable ASCII)
//   noname                the file ends after the look record, as the debug recording writes it
// The file: sample count, player number and state word (little-endian 32-bit), 16 bytes a
// sample, the 112-byte look record (its player number is the file's), then the 34-byte
// name unless "noname".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace rcdwrite {

struct Sample {
  std::int32_t x = 0, y = 0, z = 0;
  std::uint32_t height = 0, yaw = 64;
  std::uint32_t up = 0xFFFFFFFFu, mv = 0xFFFFFFFFu;
};

struct Replay {
  std::int32_t playerNo = 0;
  std::uint32_t stateWord = 0;
  std::vector<Sample> samples;
  std::uint8_t gender = 1;
  std::int32_t equip[20];
  std::string name;
  bool withName = true;
  Replay() {
    for (std::int32_t& e : equip) e = -1;
  }
};

// False with a message naming the line for text that is not a description.
bool ParseReplay(const std::string& text, Replay* out, std::string* error);
// False with a message for a field out of its range.
bool WriteReplay(const Replay& replay, std::vector<std::uint8_t>* out, std::string* error);

}  // namespace rcdwrite
