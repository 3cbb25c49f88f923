/*
 * Turns a text list of decimal flag ids into a fixed-size record with one bit set for each id,
 * optionally behind a short file header. ParseFlagList gathers the ids and an optional block slot,
 * WriteVisitRecord finds each id's bit from its digits, and WriteVisitFile prepends the header.
 * One block slot serves the whole record, so ids of two different world blocks cannot be mixed in
 * it. Failures return false with a message in *error, which must therefore point to a string.
 */
#include "tools/nfdwrite/NfdWriter.h"

#include <cstring>
#include <sstream>
#include <stdexcept>

namespace nfdwrite {

namespace {

// The position sets the slot number: {10, 0} is slot 1 and {18, 1} is slot 17. Reordering the rows
// would change the slots written and accepted.
constexpr std::int32_t kWorldBlocks[17][2] = {{10, 0}, {10, 1}, {10, 2}, {11, 0}, {12, 0}, {12, 1},
                                              {13, 0}, {13, 1}, {13, 2}, {14, 0}, {14, 1}, {15, 0},
                                              {15, 1}, {16, 0}, {17, 0}, {18, 0}, {18, 1}};

// The block slot an (area, block) pair names, or -1.
std::int32_t SlotOf(std::int32_t area, std::int32_t block) {
  // Slot 0 stands for no particular block; area 99 gives it whatever the block digit.
  if (area == 99 || (area == 0 && block == 0)) return 0;
  for (std::int32_t i = 0; i < 17; ++i) {
    if (kWorldBlocks[i][0] == area && kWorldBlocks[i][1] == block) return i + 1;
  }
  return -1;
}

void PutU16(std::uint8_t* p, std::uint32_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
}
void PutU32(std::uint8_t* p, std::uint32_t v) {
  PutU16(p, v);
  PutU16(p + 2, v >> 16);
}

// Sets flag n (0-1023) of a 128-byte run of little-endian words, first flag in the top bit.
void SetBit(std::uint8_t* words, std::int32_t n) {
  // Flag 40 falls in word 1 at bit 23, which is byte 6 with mask 0x80, because the top bit of a
  // little-endian word lies in its last byte.
  const std::uint32_t bit = 31 - static_cast<std::uint32_t>(n % 32);
  words[(n / 32) * 4 + bit / 8] |= static_cast<std::uint8_t>(1u << (bit % 8));
}

}  // namespace

// Appends to *out without clearing it, and a failure keeps what earlier lines added. If several
// slot lines appear, the last one counts.
bool ParseFlagList(const std::string& text, VisitFlags* out, std::string* error) {
  std::istringstream lines(text);
  std::string line;
  int number = 0;
  while (std::getline(lines, line)) {
    ++number;
    const size_t hash = line.find('#');
    if (hash != std::string::npos) line.resize(hash);
    std::istringstream words(line);
    std::string word;
    if (!(words >> word)) continue;
    long long value = 0;
    std::string rest;
    bool slot = false;
    if (word == "slot") {
      slot = true;
      if (!(words >> word)) {
        *error = "line " + std::to_string(number) + ": slot without a number";
        return false;
      }
    }
    try {
      size_t used = 0;
      value = std::stoll(word, &used);
      // stoll stops quietly at the first odd character, so "12x" would pass as 12; throwing here
      // sends it to the same handler as unreadable or overflowing numbers.
      if (used != word.size()) throw std::invalid_argument(word);
    } catch (const std::exception&) {
      *error = "line " + std::to_string(number) + ": not a number: " + word;
      return false;
    }
    if (words >> rest) {
      *error = "line " + std::to_string(number) + ": more than one value";
      return false;
    }
    if (slot) {
      if (value < 0 || value > 17) {
        *error = "line " + std::to_string(number) + ": block slot outside 0-17";
        return false;
      }
      out->blockSlot = static_cast<std::int32_t>(value);
    } else {
      // Eight digits at most, which fits the 32-bit ids and the digit split in WriteVisitRecord.
      if (value < 0 || value > 99999999) {
        *error = "line " + std::to_string(number) + ": flag id outside 0-99999999";
        return false;
      }
      out->ids.push_back(static_cast<std::int32_t>(value));
    }
  }
  return true;
}

// Works on a local buffer and moves it to *out at the end, so a rejected id leaves *out unchanged.
bool WriteVisitRecord(const VisitFlags& flags, std::vector<std::uint8_t>* out, std::string* error) {
  // Data areas: group 0 at 48, group 1 at 368, group 6 at 688.
  std::vector<std::uint8_t> r(kRecordBytes, 0);
  // A negative slot means none chosen yet; the first group 1 or 6 id then sets it, and later ones
  // must match.
  std::int32_t slot = flags.blockSlot;
  for (std::int32_t id : flags.ids) {
    // 11025003 splits into group 1, area 10, block 2, thousands 5 and n 3; its block is slot 3 and
    // its bit lands in byte 499.
    const std::int32_t group = id / 10000000 % 10;
    const std::int32_t area = id / 100000 % 100;
    const std::int32_t block = id / 10000 % 10;
    const std::int32_t thousands = id / 1000 % 10;
    const std::int32_t n = id % 1000;
    const std::string name = std::to_string(id);
    const std::int32_t idSlot = SlotOf(area, block);
    if (idSlot < 0) {
      *error = name + ": names no block of the world";
      return false;
    }
    // Stays null unless a range below matches, which is how ids without a place are refused.
    std::uint8_t* words = nullptr;
    if (group == 0) {
      if (idSlot != 0) {
        *error = name + ": group 0 flags of a world block are not carried";
        return false;
      }
      // Thousands 0 and 1 take 128 bytes each and 5 takes 64, filling the group's 320 bytes.
      // Sixty-four bytes hold 512 flags, hence the limit on n.
      if (thousands == 0 || thousands == 1) words = r.data() + 48 + thousands * 128;
      if (thousands == 5 && n < 512) words = r.data() + 48 + 256;
    } else if (group == 1 || group == 6) {
      if (slot < 0) slot = idSlot;
      if (idSlot != slot) {
        *error = name + ": block slot " + std::to_string(idSlot) + " is not the record's " + std::to_string(slot);
        return false;
      }
      if (thousands == 0) words = r.data() + (group == 1 ? 368 : 688);
      if (group == 1 && thousands >= 5 && thousands <= 7 && n < 512) words = r.data() + 368 + 128 + (thousands - 5) * 64;
    }
    if (!words) {
      *error = name + ": not carried by a visit record";
      return false;
    }
    SetBit(words, n);
  }
  if (slot < 0) slot = 0;
  std::memcpy(r.data(), "INFE", 4);
  PutU16(r.data() + 4, 1);
  PutU16(r.data() + 6, 3);
  PutU32(r.data() + 8, 12);
  // Size, group and offset of each section. They follow the 48 bytes of header and table without
  // gaps, so 816 bytes are needed, and they must match the offsets used above.
  const std::uint32_t sections[3][3] = {{320, 0, 48}, {320, 1, 368}, {128, 6, 688}};
  for (std::uint32_t i = 0; i < 3; ++i) {
    std::uint8_t* entry = r.data() + 12 + 12 * i;
    PutU32(entry, sections[i][0]);
    PutU16(entry + 4, static_cast<std::uint32_t>(slot));
    PutU16(entry + 6, sections[i][1]);
    PutU32(entry + 8, sections[i][2]);
  }
  *out = std::move(r);
  return true;
}

bool WriteVisitFile(const VisitFlags& flags, std::vector<std::uint8_t>* out, std::string* error) {
  std::vector<std::uint8_t> record;
  if (!WriteVisitRecord(flags, &record, error)) return false;
  // Section offsets inside the record count from the record's own start, so the eight bytes put
  // before it do not change them.
  out->assign({'D', 'F', 'P', 'N', 2, 0, 0, 0});
  out->insert(out->end(), record.begin(), record.end());
  return true;
}

}  // namespace nfdwrite
