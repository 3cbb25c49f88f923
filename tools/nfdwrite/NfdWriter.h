// Writer of visit flag records ("INFE", version 1) and visit flag files (".nfd": "DFPN",
// version 2, then a record) from a list of set flag ids. It lays the record out on its
// own from the format (it does not use the game's flag store), so that tests can check
// the store against it.
//
// The list is text: one decimal flag id per line; "slot N" gives the player's block slot
// (0-17); "#" starts a comment. A record carries group 0 flags 0-1999 and 5000-5511 (area
// 00 block 0, or area 99), and at the player's block slot group 1 flags 0-999, R000-R511
// for R = 5, 6, 7, and group 6 flags 0-999. Group 1 and 6 ids name their block by
// area and block number through the world's 17 blocks (10_0 is slot 1 ... 18_1 slot 17),
// or area 99 / area 00 block 0 for slot 0; without a "slot" line they give the slot.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace nfdwrite {

struct VisitFlags {
  std::vector<std::int32_t> ids;
  // -1: taken from the ids (0 when none names a block).
  std::int32_t blockSlot = -1;
};

constexpr std::uint32_t kRecordBytes = 816;

// False with a message naming the line for text that is not a list.
bool ParseFlagList(const std::string& text, VisitFlags* out, std::string* error);
// False with a message for an id the record cannot carry or a block slot that differs.
bool WriteVisitRecord(const VisitFlags& flags, std::vector<std::uint8_t>* out, std::string* error);
bool WriteVisitFile(const VisitFlags& flags, std::vector<std::uint8_t>* out, std::string* error);

}  // namespace nfdwrite
