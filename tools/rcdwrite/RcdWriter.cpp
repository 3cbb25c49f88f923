/*
 * Turns a replay description into the bytes of a replay file in two steps. ParseReplay reads the
 * directives into a Replay, checking the number ranges, and WriteReplay checks the name and packs
 * the structure. Both build their result in a local and hand it over only at the end, so a failure
 * leaves the caller's output untouched and sets only the message. Directives may come in any
 * order; a repeated one replaces the earlier value, except "sample", which appends.
 */
#include "tools/rcdwrite/RcdWriter.h"

#include <cerrno>
#include <cstdlib>
#include <sstream>

namespace rcdwrite {

namespace {

// Shifts the low byte out first, so the file is little-endian on any host: 0x3F800000 becomes 00
// 00 80 3F.
void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// Base 0 accepts decimal, 0x hex and, with a leading zero, octal: "010" is 8. The whole word must
// be used up, so "12a" fails.
bool ParseNumber(const std::string& word, long long lo, long long hi, long long* out) {
  if (word.empty()) return false;
  // strtoll sets errno on overflow but does not clear it on success, so an old value would look
  // like a failure.
  errno = 0;
  char* end = nullptr;
  const long long v = std::strtoll(word.c_str(), &end, 0);
  if (errno != 0 || !end || *end != '\0' || v < lo || v > hi) return false;
  *out = v;
  return true;
}

}  // namespace

bool ParseReplay(const std::string& text, Replay* out, std::string* error) {
  Replay r;
  std::istringstream lines(text);
  std::string line;
  int number = 0;
  while (std::getline(lines, line)) {
    ++number;
    const std::string::size_type hash = line.find('#');
    // Cuts at the first "#" anywhere in the line, so a name cannot contain one.
    if (hash != std::string::npos) line.erase(hash);
    std::istringstream words(line);
    std::string key;
    // Blank and comment lines are skipped after being counted, which keeps the reported line
    // numbers true to the text.
    if (!(words >> key)) continue;
    std::vector<std::string> args;
    for (std::string w; words >> w;) args.push_back(w);
    auto fail = [&](const char* what) {
      *error = "line " + std::to_string(number) + ": " + what;
      return false;
    };
    // Seven places suit the longest directive, "sample"; a directive with more numbers needs a
    // larger array.
    long long v[7] = {};
    auto numbers = [&](size_t count, const long long (*ranges)[2]) {
      if (args.size() != count) return false;
      for (size_t i = 0; i < count; ++i)
        if (!ParseNumber(args[i], ranges[i][0], ranges[i][1], &v[i])) return false;
      return true;
    };
    if (key == "player") {
      static const long long range[][2] = {{-2147483648LL, 2147483647LL}};
      if (!numbers(1, range)) return fail("player takes one 32-bit number");
      r.playerNo = static_cast<std::int32_t>(v[0]);
    } else if (key == "state") {
      static const long long range[][2] = {{0, 0xFFFFFFFFLL}};
      if (!numbers(1, range)) return fail("state takes one 32-bit word");
      r.stateWord = static_cast<std::uint32_t>(v[0]);
    } else if (key == "sample") {
      static const long long range[][2] = {{-130000, 130000}, {-65000, 65000}, {-130000, 130000}, {0, 15},
                                           {0, 127},         {0, 0xFFFFFFFFLL}, {0, 0xFFFFFFFFLL}};
      if (!numbers(7, range)) return fail("sample takes X Y Z H YAW UP MV within their ranges");
      Sample s;
      s.x = static_cast<std::int32_t>(v[0]);
      s.y = static_cast<std::int32_t>(v[1]);
      s.z = static_cast<std::int32_t>(v[2]);
      s.height = static_cast<std::uint32_t>(v[3]);
      s.yaw = static_cast<std::uint32_t>(v[4]);
      s.up = static_cast<std::uint32_t>(v[5]);
      s.mv = static_cast<std::uint32_t>(v[6]);
      r.samples.push_back(s);
    } else if (key == "gender") {
      static const long long range[][2] = {{0, 255}};
      if (!numbers(1, range)) return fail("gender takes one byte");
      r.gender = static_cast<std::uint8_t>(v[0]);
    } else if (key == "equip") {
      static const long long range[][2] = {{0, 19}, {-1, 2147483647LL}};
      if (!numbers(2, range)) return fail("equip takes a slot 0-19 and an id");
      // The range check above keeps the slot within the array's 20 elements.
      r.equip[v[0]] = static_cast<std::int32_t>(v[1]);
    } else if (key == "name") {
      if (args.size() != 1) return fail("name takes one word");
      r.name = args[0];
    } else if (key == "noname") {
      if (!args.empty()) return fail("noname takes nothing");
      // Holds even if a "name" line follows, since that line does not set the flag back.
      r.withName = false;
    } else {
      return fail("unknown directive");
    }
  }
  *out = r;
  return true;
}

bool WriteReplay(const Replay& r, std::vector<std::uint8_t>* out, std::string* error) {
  // Sixteen characters leave the last of the 17 units written below as a zero terminator.
  if (r.name.size() > 16) {
    *error = "the name has more than 16 characters";
    return false;
  }
  for (char c : r.name) {
    // Bytes from 0x80 up are refused whether char is signed (negative, below 0x20) or unsigned
    // (above 0x7E).
    if (c < 0x20 || c > 0x7E) {
      *error = "the name is not printable ASCII";
      return false;
    }
  }
  std::vector<std::uint8_t> b;
  Put32(b, static_cast<std::uint32_t>(r.samples.size()));
  Put32(b, static_cast<std::uint32_t>(r.playerNo));
  Put32(b, r.stateWord);
  for (const Sample& s : r.samples) {
    // Word 0: x (18 bits), then bits 3-16 of y; word 1: bits 0-2 of y, z (18 bits), the
    // height offset (4 bits) and the yaw step (7 bits).
    const std::uint32_t x = static_cast<std::uint32_t>(s.x) & 0x3FFFFu;
    // The mask keeps the low 17 bits in two's complement, enough for -65536..65535. For y = 13,
    // word 0 gets 13 >> 3 = 1 at bit 18 and word 1 gets 13 & 7 = 5.
    const std::uint32_t y = static_cast<std::uint32_t>(s.y) & 0x1FFFFu;
    const std::uint32_t z = static_cast<std::uint32_t>(s.z) & 0x3FFFFu;
    Put32(b, x | (y >> 3) << 18);
    // z fills bits 3-20, the height 21-24 and the yaw 25-31; the masks keep each value out of its
    // neighbour's bits.
    Put32(b, (y & 7u) | z << 3 | (s.height & 15u) << 21 | (s.yaw & 127u) << 25);
    Put32(b, s.up);
    Put32(b, s.mv);
  }
  // The look record: player number, two attribute bytes, two of padding, twenty ids, the
  // body scale's class word (0 here) and five factors (1.0).
  Put32(b, static_cast<std::uint32_t>(r.playerNo));
  b.push_back(r.gender);
  b.push_back(0);
  b.push_back(0);
  b.push_back(0);
  for (std::int32_t id : r.equip) Put32(b, static_cast<std::uint32_t>(id));
  Put32(b, 0);
  for (int i = 0; i < 5; ++i) Put32(b, 0x3F800000u);
  if (r.withName) {
    for (int i = 0; i < 17; ++i) {
      const std::uint16_t unit = i < static_cast<int>(r.name.size()) ? static_cast<std::uint8_t>(r.name[i]) : 0;
      b.push_back(static_cast<std::uint8_t>(unit));
      b.push_back(static_cast<std::uint8_t>(unit >> 8));
    }
  }
  *out = std::move(b);
  return true;
}

}  // namespace rcdwrite
