/*
 * Turns a line-based description into the bytes of a stored parameter block. WriteParamBlock first
 * only gathers records, words and offset patches, because the places of the record table and the
 * data area depend on all of them. ParseRecord turns a record's text into the words it will have
 * in the data area. After the last line the layout is computed, the header and records are written
 * through Put, and the patches go on top.
 */
#include "tools/fxrwrite/ParamBlockWriter.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "ApplicationLibrary/QFX/FXLibrary/Include/QFX/Utility/FXParamBlock.h"

namespace GWTools {

namespace {

// A stored record takes two words, its type and the offset of its data; words holds that data. The
// default type 28 carries none.
struct Record {
  std::int32_t type = 28;
  std::vector<std::uint32_t> words;
  std::uint32_t at = 0;  // embedded: byte offset in the fixed fields
};

// Text with a point or an exponent becomes the bits of a float, other text an integer: 1.0 gives
// 0x3F800000, 1 gives 1. The 0x test keeps the digit e in 0x1e from selecting the float path.
bool ParseNumber(const std::string& text, std::uint32_t* out) {
  if (text.empty()) return false;
  char* end = nullptr;
  if (text.find_first_of(".eE") != std::string::npos && text.rfind("0x", 0) != 0) {
    const float f = std::strtof(text.c_str(), &end);
    std::memcpy(out, &f, 4);
  } else {
    *out = static_cast<std::uint32_t>(std::strtoll(text.c_str(), &end, 0));
  }
  return end && *end == '\0';
}

// Whole numbers become floats here too, so 1 gives 0x3F800000. ok is cleared but never set, which
// lets a caller check one flag after many values.
std::uint32_t FloatWord(const std::string& text, bool* ok) {
  char* end = nullptr;
  const float f = std::strtof(text.c_str(), &end);
  if (!end || *end != '\0' || text.empty()) *ok = false;
  std::uint32_t w;
  std::memcpy(&w, &f, 4);
  return w;
}

// The words of a record from its keys and factor options.
bool ParseRecord(std::istringstream& in, Record* r, std::string* error) {
  std::string token;
  if (!(in >> r->type) || r->type < 0 || r->type > 28) {
    *error = "a record needs a type 0-28";
    return false;
  }
  std::vector<std::vector<std::uint32_t>> keys;
  std::vector<std::uint32_t> factor;
  bool haveBase = false, haveRange = false, haveExternal = false;
  std::uint32_t base = 0, range = 0, external = 0;
  bool ok = true;
  while (in >> token) {
    if (token.rfind("base=", 0) == 0) {
      base = FloatWord(token.substr(5), &ok);
      haveBase = true;
    } else if (token.rfind("range=", 0) == 0) {
      range = FloatWord(token.substr(6), &ok);
      haveRange = true;
    } else if (token.rfind("external=", 0) == 0) {
      ok = ParseNumber(token.substr(9), &external) && ok;
      haveExternal = true;
    } else {
      std::vector<std::uint32_t> key;
      std::stringstream parts(token);
      std::string part;
      while (std::getline(parts, part, ':')) key.push_back(FloatWord(part, &ok));
      keys.push_back(key);
    }
  }
  if (!ok) {
    *error = "a record value is not a number";
    return false;
  }
  // Below 28 the remainder by 4 picks the factor: 0 none, 1 base and range, 2 external, 3 both.
  // Type 13 leaves 1 and so needs base and range.
  const std::int32_t factorKind = r->type < 28 ? r->type % 4 : 0;
  if (r->type == 28) {
    if (!keys.empty()) {
      *error = "type 28 takes no keys";
      return false;
    }
  } else if (r->type >= 24) {
    if (keys.size() != 1 || keys[0].size() != 1) {
      *error = "a constant record takes one value";
      return false;
    }
    r->words.push_back(keys[0][0]);
  } else {
    // Types 8-11 and 20-23 are the eased ones: 9 / 4 = 2 and 21 / 4 = 5 both leave 2 when divided
    // by 3, so their keys have four fields.
    const std::size_t per = (r->type / 4) % 3 == 2 ? 4 : 2;
    for (const auto& key : keys) {
      if (key.size() != per) {
        *error = per == 4 ? "an eased key is time:value:start:end" : "a key is time:value";
        return false;
      }
    }
    r->words.push_back(static_cast<std::uint32_t>(keys.size()));
    // Behind the key count the data is stored field by field: keys 0:1 and 1:5 become 2, then the
    // times 0 and 1, then the values 1 and 5.
    for (std::size_t field = 0; field < per; ++field) {
      for (const auto& key : keys) r->words.push_back(key[field]);
    }
  }
  if ((factorKind == 1 || factorKind == 3) != (haveBase && haveRange) || (factorKind >= 2) != haveExternal) {
    *error = "the record's factor options do not match its type";
    return false;
  }
  if (factorKind == 1 || factorKind == 3) {
    r->words.push_back(base);
    r->words.push_back(range);
  }
  if (factorKind >= 2) r->words.push_back(external);
  return true;
}

// Grows the block with zeros when the word lies past its end, which is how the data area gets
// longer while records are placed.
void Put(std::vector<std::uint8_t>* bytes, std::uint32_t at, std::uint32_t word) {
  if (bytes->size() < at + 4) bytes->resize(at + 4, 0);
  std::memcpy(bytes->data() + at, &word, 4);
}

}  // namespace

bool WriteParamBlock(const std::string& description, std::vector<std::uint8_t>* bytes, std::string* error) {
  std::istringstream lines(description);
  std::string line;
  int number = 0;
  bool haveBlock = false;
  std::int32_t kind = 0;
  std::uint32_t word4 = 0, minimum = 0;
  std::vector<Record> table, embedded;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> words;
  struct Patch {
    std::string field;
    std::uint32_t index, value;
  };
  std::vector<Patch> patches;
  auto fail = [&](const std::string& what) {
    *error = "line " + std::to_string(number) + ": " + what;
    return false;
  };
  while (std::getline(lines, line)) {
    ++number;
    line = line.substr(0, line.find('#'));
    std::istringstream in(line);
    std::string verb;
    if (!(in >> verb)) continue;
    if (verb == "block") {
      if (!(in >> kind)) return fail("block needs a kind");
      std::string option;
      while (in >> option) {
        std::uint32_t v = 0;
        if (option.rfind("word4=", 0) == 0 && ParseNumber(option.substr(6), &v)) {
          word4 = v;
        } else if (option.rfind("size=", 0) == 0 && ParseNumber(option.substr(5), &v)) {
          minimum = v;
        } else {
          return fail("unknown block option " + option);
        }
      }
      haveBlock = true;
    } else if (verb == "record" || verb == "embedded") {
      Record r;
      if (verb == "embedded") {
        std::string at;
        if (!(in >> at) || !ParseNumber(at, &r.at) || r.at < 24 || r.at % 4 != 0) {
          return fail("embedded needs a word-aligned offset from 24 on");
        }
      }
      std::string why;
      if (!ParseRecord(in, &r, &why)) return fail(why);
      (verb == "record" ? table : embedded).push_back(r);
    } else if (verb == "word") {
      std::string at, value;
      std::uint32_t a = 0, v = 0;
      if (!(in >> at >> value) || !ParseNumber(at, &a) || !ParseNumber(value, &v) || a < 24 || a % 4 != 0) {
        return fail("word needs a word-aligned offset from 24 on and a value");
      }
      words.emplace_back(a, v);
    } else if (verb == "offset") {
      Patch p{"", 0, 0};
      std::string value;
      if (!(in >> p.field)) return fail("offset needs a field");
      if (p.field == "record" && !(in >> p.index)) return fail("offset record needs an index");
      if (!(in >> value) || !ParseNumber(value, &p.value)) return fail("offset needs a value");
      if (p.field != "data" && p.field != "table" && p.field != "record") return fail("unknown offset " + p.field);
      patches.push_back(p);
    } else {
      return fail("unknown item " + verb);
    }
  }
  if (!haveBlock) {
    *error = "no block line";
    return false;
  }
  // The fixed fields end behind the kind's last embedded record and run-time word.
  std::uint32_t fixed = QFX::FXParamBlock::kHeaderBytes;
  std::uint32_t offsets[64];
  const std::uint32_t n = QFX::FXParamBlock::GetEmbeddedOffsets(kind, offsets, 64);
  // A record takes 8 bytes, so the fixed fields must reach that far past its offset. The second
  // bound keeps the loop inside the array whatever count comes back.
  for (std::uint32_t i = 0; i < n && i < 64; ++i) fixed = std::max(fixed, offsets[i] + 8);
  for (const Record& r : embedded) fixed = std::max(fixed, r.at + 8);
  for (const auto& w : words) fixed = std::max(fixed, w.first + 4);
  if (kind == 70) fixed = std::max<std::uint32_t>(fixed, 328);
  if (kind == 71) fixed = std::max<std::uint32_t>(fixed, 252);
  // Rounds up to a multiple of 16: 252 becomes 256, 328 becomes 336.
  fixed = (fixed + 15) / 16 * 16;
  const std::uint32_t tableAt = fixed;
  const std::uint32_t dataAt = tableAt + 8 * static_cast<std::uint32_t>(table.size());

  // The block is zero up to the data area, so fixed fields without a word line read as zero and
  // the first data placed lands at dataAt.
  bytes->assign(dataAt, 0);
  Put(bytes, 0, static_cast<std::uint32_t>(kind));
  Put(bytes, 4, word4);
  Put(bytes, 8, static_cast<std::uint32_t>(table.size()));
  Put(bytes, 12, dataAt);
  Put(bytes, 16, tableAt);
  Put(bytes, 20, 0);
  // Plain words go in before the records, so a record at the same offset wins.
  for (const auto& w : words) Put(bytes, w.first, w.second);
  // Every embedded record the kind lists starts as a zero record.
  for (std::uint32_t i = 0; i < n && i < 64; ++i) {
    Put(bytes, offsets[i], 28);
    Put(bytes, offsets[i] + 4, dataAt);
  }
  // The data goes to the current end of the block, and the record keeps that offset. A record
  // without words gets the end offset and adds nothing.
  auto place = [&](const Record& r, std::uint32_t recordAt) {
    const std::uint32_t data = static_cast<std::uint32_t>(bytes->size());
    Put(bytes, recordAt, static_cast<std::uint32_t>(r.type));
    Put(bytes, recordAt + 4, data);
    for (std::size_t i = 0; i < r.words.size(); ++i) Put(bytes, data + 4 * static_cast<std::uint32_t>(i), r.words[i]);
  };
  for (std::size_t i = 0; i < table.size(); ++i) place(table[i], tableAt + 8 * static_cast<std::uint32_t>(i));
  for (const Record& r : embedded) place(r, r.at);
  // The minimum is applied before the rounding, so size=100 on a shorter block gives 112 bytes.
  if (bytes->size() < minimum) bytes->resize(minimum, 0);
  bytes->resize((bytes->size() + 15) / 16 * 16, 0);
  // Patches come last so that no computed offset replaces them. With the table at 32, the data
  // offset of record 2 is at 32 + 16 + 4 = 52.
  for (const Patch& p : patches) {
    if (p.field == "data") Put(bytes, 12, p.value);
    if (p.field == "table") Put(bytes, 16, p.value);
    if (p.field == "record") Put(bytes, tableAt + 8 * p.index + 4, p.value);
  }
  return true;
}

}  // namespace GWTools
