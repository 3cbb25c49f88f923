/*
 * Translates a line-based text into an EmevdFileDesc and holds the table that gives each known
 * bank[index] its name and argument layout. AssembleEmevd handles the words link, layername, event
 * and param itself and passes other lines to Instruction, which finds the row and packs key=value
 * words into little-endian argument bytes. Parameters and instructions join the latest event, so
 * the order of lines matters. The first bad line ends the work, reported with its number through
 * Fail. EmevdRowDefinitions turns the same table into a list of named instructions grouped by
 * bank.
 */
#include "tools/emevdasm/EmevdAssembler.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <sstream>

namespace gwtools {
namespace {

// Converts UTF-8 to UTF-16. The lead byte tells how many continuation bytes follow, and each of
// those adds six bits: C3 A9 gives 3, then (3 << 6) | 0x29 = 0xE9.
std::u16string Wide(const std::string& s) {
  std::u16string out;
  for (std::size_t i = 0; i < s.size();) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    std::uint32_t cp = c;
    int extra = 0;
    if (c >= 0xF0) {
      cp = c & 0x07;
      extra = 3;
    } else if (c >= 0xE0) {
      cp = c & 0x0F;
      extra = 2;
    } else if (c >= 0xC0) {
      cp = c & 0x1F;
      extra = 1;
    }
    ++i;
    // The bound on i keeps a sequence cut off by the end of the string from reading past it; the
    // character is then built from the bits gathered so far.
    for (int k = 0; k < extra && i < s.size(); ++k, ++i) cp = (cp << 6) | (static_cast<unsigned char>(s[i]) & 0x3F);
    // Code points above 0xFFFF need a surrogate pair. 0x1F600 less 0x10000 is 0xF600, whose upper
    // bits 0x3D give D83D and whose lower ten bits 0x200 give DE00.
    if (cp >= 0x10000) {
      cp -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
  }
  return out;
}

// Splits a line into words; a word in double quotes keeps its spaces (quotes dropped).
std::vector<std::string> Words(const std::string& line) {
  std::vector<std::string> out;
  std::string word;
  // any records that a word has begun even if it holds no characters, so "" yields an empty word
  // while a run of blanks yields none.
  bool quoted = false, any = false;
  for (char c : line) {
    // Quotes may open in the middle of a word: name="a b" becomes the single word name=a b. A
    // quote left open runs to the end of the line.
    if (c == '"') {
      quoted = !quoted;
      // The carriage return counts as a blank, so text with Windows line ends splits the same way.
      any = true;
    } else if (!quoted && (c == ' ' || c == '\t' || c == '\r')) {
      if (any) out.push_back(word);
      word.clear();
      any = false;
    } else {
      word.push_back(c);
      any = true;
    }
  }
  if (any) out.push_back(word);
  return out;
}

// Base 0 accepts decimal, 0x hexadecimal and, after a leading zero, octal: "0x10" is 16 and "010"
// is 8. The whole text must be used up, so "12a" fails. Note that value is written even when the
// result is false.
bool Number(const std::string& text, long long* value) {
  // strtoll stops at once on an empty text with end at its terminator, which the test below would
  // take for a valid 0.
  if (text.empty()) return false;
  char* end = nullptr;
  *value = std::strtoll(text.c_str(), &end, 0);
  return end && *end == '\0';
}

// Returns false in every case, so that a caller can report and leave in one statement. A null
// error pointer drops the message.
bool Fail(std::string* error, int line, const std::string& what) {
  if (error) *error = "line " + std::to_string(line) + ": " + what;
  return false;
}

// Letters other than b, B and h count as four bytes, which covers the i and f of the row table. A
// new type of another size needs its own case here.
std::uint32_t Width(char type) { return type == 'b' || type == 'B' ? 1 : type == 'h' ? 2 : 4; }

// Writes the low width bytes of value, lowest first, and grows the vector with zeros if the field
// lies beyond its end. 0x1234 at width 2 becomes 34 12; higher bits are dropped, so -1 at width 1
// becomes FF.
void Store(std::vector<std::uint8_t>& bytes, std::uint32_t offset, std::uint32_t width, std::uint32_t value) {
  if (bytes.size() < offset + width) bytes.resize(offset + width, 0);
  for (std::uint32_t i = 0; i < width; ++i) bytes[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// The pointer leads into the static row table and stays valid for the whole run. Null means an
// unknown row, which Instruction still accepts as long as no named field is used.
const EmevdRowLayout* FindRow(std::int32_t bank, std::int32_t index) {
  for (const EmevdRowLayout& row : EmevdRowTable()) {
    if (row.bank == bank && row.index == index) return &row;
  }
  return nullptr;
}

// Builds the arguments in a fixed order: a zeroed block sized from the row, named fields stored
// into it, the raw and ints bytes behind it, and last the cut or extension by size. The output is
// filled along the way, so after a false return it may be partly set.
bool Instruction(const std::vector<std::string>& words, int line, EmevdInstructionDesc* out, std::string* error) {
  long long bank = 0, index = 0;
  const std::string& head = words[0];
  const std::size_t open = head.find('['), close = head.find(']');
  // The closing bracket must be the last character; a missing one fails the same test, because
  // npos differs from the last position. This also keeps the length given to substr from going
  // negative.
  if (open == std::string::npos || close != head.size() - 1 || !Number(head.substr(0, open), &bank) ||
      !Number(head.substr(open + 1, close - open - 1), &index)) {
    return Fail(error, line, "an instruction is written bank[index]: " + head);
  }
  out->bank = static_cast<std::int32_t>(bank);
  out->index = static_cast<std::int32_t>(index);
  const EmevdRowLayout* row = FindRow(out->bank, out->index);
  std::uint32_t size = 0;
  if (row) {
    // The block ends with the field that reaches furthest, whatever the order in the row, and is
    // rounded up to four bytes. For 3[4] the last field is one byte at offset 8, so 9 becomes 12.
    for (const EmevdRowField& f : row->fields) size = std::max(size, f.offset + Width(f.type));
    size = (size + 3u) & ~3u;
  }
  // Fields that the line leaves out, and the gaps between fields, keep these zeros. An unknown row
  // starts with no bytes at all.
  out->args.assign(size, 0);
  std::vector<std::uint8_t> tail;
  // -1 stands for no size word, since 0 is a valid size that removes every argument byte.
  long long cut = -1;
  for (std::size_t w = 1; w < words.size(); ++w) {
    // Only the first equals sign splits the word, so a value may contain more of them.
    const std::size_t eq = words[w].find('=');
    if (eq == std::string::npos) return Fail(error, line, "expected key=value: " + words[w]);
    const std::string key = words[w].substr(0, eq), value = words[w].substr(eq + 1);
    // The keys size, layer, raw and ints are tested before the row's fields, so a row must not
    // give a field one of these names.
    if (key == "size") {
      if (!Number(value, &cut) || cut < 0 || cut > 0xFFFF) return Fail(error, line, "not an argument size: " + value);
    } else if (key == "layer") {
      const std::size_t colon = value.find(':');
      long long a = 0, b = 0;
      if (colon == std::string::npos || !Number(value.substr(0, colon), &a) || !Number(value.substr(colon + 1), &b)) {
        return Fail(error, line, "a layer is written first:second");
      }
      out->hasLayer = true;
      out->layer[0] = static_cast<std::int32_t>(a);
      out->layer[1] = static_cast<std::int32_t>(b);
    } else if (key == "raw") {
      // Two digits make one byte, in the order written: raw=0aFF adds 0A and then FF.
      if (value.size() % 2) return Fail(error, line, "raw bytes take two hex digits each");
      for (std::size_t i = 0; i < value.size(); i += 2) {
        char* end = nullptr;
        const std::string pair = value.substr(i, 2);
        const long v = std::strtol(pair.c_str(), &end, 16);
        if (!end || *end) return Fail(error, line, "not a hex byte: " + pair);
        tail.push_back(static_cast<std::uint8_t>(v));
      }
    } else if (key == "ints") {
      std::stringstream list(value);
      std::string item;
      // Each item becomes four bytes, lowest first: ints=1,-1 adds 01 00 00 00 FF FF FF FF. An
      // empty item between two commas is refused by Number, while a comma at the very end adds no
      // item.
      while (std::getline(list, item, ',')) {
        long long v = 0;
        if (!Number(item, &v)) return Fail(error, line, "not a number: " + item);
        // The value is made unsigned before shifting, so a negative number yields its two's
        // complement bytes. Raw and ints share one tail and keep the order in which they stand on
        // the line.
        for (int i = 0; i < 4; ++i) tail.push_back(static_cast<std::uint8_t>(static_cast<std::uint64_t>(v) >> (8 * i)));
      }
    } else {
      const EmevdRowField* field = nullptr;
      if (row) {
        for (const EmevdRowField& f : row->fields) {
          if (key == f.name) field = &f;
        }
      }
      // With an unknown row every named field ends here, so the arguments of such an instruction
      // can come only from raw and ints.
      if (!field) return Fail(error, line, "the row " + head + " has no field " + key);
      std::uint32_t bits = 0;
      if (field->type == 'f') {
        const float f = std::strtof(value.c_str(), nullptr);
        // The float's bit pattern is copied, not its value converted: 1.0 becomes 0x3F800000 and
        // is stored as 00 00 80 3F.
        std::memcpy(&bits, &f, 4);
      } else {
        long long v = 0;
        if (!Number(value, &v)) return Fail(error, line, "not a number: " + value);
        // Signed and unsigned types take the same path; the cast keeps the low 32 bits and Store
        // trims them to the field's width. The sign matters only to whoever reads the bytes.
        bits = static_cast<std::uint32_t>(v);
      }
      // A field named twice on a line keeps the later value.
      Store(out->args, field->offset, Width(field->type), bits);
    }
  }
  // The tail follows the rounded block. For 2000[0] the two named fields fill 8 bytes, so the
  // first of the ints lands at offset 8.
  out->args.insert(out->args.end(), tail.begin(), tail.end());
  // This must come last, because it applies to fields and tail together. With 8 bytes present,
  // size=6 drops the last two and size=12 adds four zeros.
  if (cut >= 0) out->args.resize(static_cast<std::size_t>(cut), 0);
  return true;
}

}  // namespace

// The table is built on the first call and kept until the program ends, so references and pointers
// into it may be held. Its field names are the keys accepted in the text, so renaming one makes
// existing texts fail to assemble.
const std::vector<EmevdRowLayout>& EmevdRowTable() {
  // Each row gives bank, index, name and fields, and each field its key, type letter and byte
  // offset. Offsets are written out because the fields have gaps: in 0[1] cmp sits at 1 and left
  // at 4, so bytes 2 and 3 stay zero. Keep the rows of one bank together, since
  // EmevdRowDefinitions starts a new category whenever the bank changes.
  static const std::vector<EmevdRowLayout> kRows = {
      {0, 0, "IfConditionGroup", {{"g", 'b', 0}, {"target", 'B', 1}, {"tested", 'b', 2}}},
      {0, 1, "IfCompare", {{"g", 'b', 0}, {"cmp", 'B', 1}, {"left", 'i', 4}, {"right", 'i', 8}}},
      {1, 0, "IfElapsedSeconds", {{"g", 'b', 0}, {"seconds", 'f', 4}}},
      {1, 1, "IfElapsedFrames", {{"g", 'b', 0}, {"frames", 'i', 4}}},
      {1, 2, "IfRandomSeconds", {{"g", 'b', 0}, {"min", 'f', 4}, {"max", 'f', 8}}},
      {1, 3, "IfRandomFrames", {{"g", 'b', 0}, {"min", 'i', 4}, {"max", 'i', 8}}},
      {3, 0, "IfEventFlag", {{"g", 'b', 0}, {"mode", 'B', 1}, {"r", 'B', 2}, {"flag", 'i', 4}}},
      {3, 1, "IfEventFlagRange", {{"g", 'b', 0}, {"mode", 'B', 1}, {"r", 'B', 2}, {"first", 'i', 4}, {"last", 'i', 8}}},
      {3, 2, "IfRegionSide", {{"g", 'b', 0}, {"target", 'B', 1}, {"chr", 'i', 4}, {"region", 'i', 8}}},
      {3, 3, "IfDistance", {{"g", 'b', 0}, {"target", 'B', 1}, {"first", 'i', 4}, {"second", 'i', 8}, {"distance", 'f', 12}}},
      {3, 4, "IfHasItem", {{"g", 'b', 0}, {"kind", 'B', 1}, {"item", 'i', 4}, {"target", 'B', 8}}},
      {3, 5, "IfActionButton", {{"g", 'b', 0}, {"shape", 'i', 4}, {"target", 'i', 8}, {"angle", 'f', 12}, {"dmypoly", 'h', 16}, {"range", 'f', 20}, {"param", 'i', 24}, {"prompt", 'B', 28}, {"blockflag", 'i', 32}}},
      {3, 6, "IfMultiplayState", {{"g", 'b', 0}, {"kind", 'B', 1}}},
      {3, 7, "IfAllPlayersRegionSide", {{"g", 'b', 0}, {"side", 'B', 1}, {"region", 'i', 4}}},
      {3, 8, "IfCurrentMap", {{"g", 'b', 0}, {"target", 'B', 1}, {"area", 'B', 2}, {"block", 'B', 3}}},
      {3, 9, "IfEventMeddle", {{"g", 'b', 0}, {"id", 'i', 4}}},
      {3, 10, "IfEventFlagCount", {{"g", 'b', 0}, {"r", 'B', 1}, {"first", 'i', 4}, {"last", 'i', 8}, {"cmp", 'B', 12}, {"count", 'i', 16}}},
      {3, 11, "IfTendency", {{"g", 'b', 0}, {"kind", 'B', 1}, {"cmp", 'B', 2}, {"value", 'B', 3}}},
      {3, 12, "IfEventValue", {{"g", 'b', 0}, {"flag", 'i', 4}, {"width", 'B', 8}, {"cmp", 'B', 9}, {"value", 'i', 12}}},
      {3, 13, "IfActionButtonChecked", {{"g", 'b', 0}, {"shape", 'i', 4}, {"target", 'i', 8}, {"angle", 'f', 12}, {"dmypoly", 'h', 16}, {"range", 'f', 20}, {"param", 'i', 24}, {"prompt", 'B', 28}, {"blockflag", 'i', 32}}},
      {3, 14, "IfItemDroppedInRegion", {{"g", 'b', 0}, {"region", 'i', 4}}},
      {3, 15, "IfItemDropped", {{"g", 'b', 0}, {"kind", 'i', 4}, {"item", 'i', 8}}},
      {3, 16, "IfHasItemOrInBox", {{"g", 'b', 0}, {"kind", 'B', 1}, {"item", 'i', 4}, {"target", 'B', 8}}},
      {3, 17, "IfClearCount", {{"g", 'b', 0}, {"cmp", 'B', 1}, {"count", 'B', 2}}},
      {3, 18, "IfActionButtonDoor", {{"g", 'b', 0}, {"shape", 'i', 4}, {"target", 'i', 8}, {"angle", 'f', 12}, {"dmypoly", 'h', 16}, {"range", 'f', 20}, {"param", 'i', 24}, {"prompt", 'B', 28}, {"blockflag", 'i', 32}, {"door", 'i', 36}}},
      {3, 19, "IfActionButtonDoorChecked", {{"g", 'b', 0}, {"shape", 'i', 4}, {"target", 'i', 8}, {"angle", 'f', 12}, {"dmypoly", 'h', 16}, {"range", 'f', 20}, {"param", 'i', 24}, {"prompt", 'B', 28}, {"blockflag", 'i', 32}, {"door", 'i', 36}}},
      {3, 20, "IfEventValues", {{"g", 'b', 0}, {"first", 'i', 4}, {"firstwidth", 'B', 8}, {"cmp", 'B', 9}, {"second", 'i', 12}, {"secondwidth", 'B', 16}}},
      {3, 22, "IfOnlineMode", {{"g", 'b', 0}, {"target", 'B', 1}}},
      {4, 0, "IfChrDead", {{"g", 'b', 0}, {"chr", 'i', 4}, {"target", 'B', 8}}},
      {4, 1, "IfChrDamaged", {{"g", 'b', 0}, {"chr", 'i', 4}, {"attacker", 'i', 8}}},
      {4, 2, "IfChrHpRate", {{"g", 'b', 0}, {"chr", 'i', 4}, {"cmp", 'B', 8}, {"rate", 'f', 12}}},
      {4, 3, "IfChrType", {{"g", 'b', 0}, {"chr", 'i', 4}, {"type", 'B', 8}}},
      {4, 4, "IfChrTarget", {{"g", 'b', 0}, {"chr", 'i', 4}, {"value", 'i', 8}, {"target", 'B', 12}}},
      {4, 5, "IfChrSpEffect", {{"g", 'b', 0}, {"chr", 'i', 4}, {"effect", 'i', 8}, {"target", 'B', 12}}},
      {4, 6, "IfChrPartHp", {{"g", 'b', 0}, {"chr", 'i', 4}, {"part", 'i', 8}, {"value", 'i', 12}, {"cmp", 'B', 16}}},
      {4, 7, "IfChrBackReadReady", {{"g", 'b', 0}, {"chr", 'i', 4}, {"target", 'B', 8}}},
      {4, 8, "IfChrEventMsg", {{"g", 'b', 0}, {"chr", 'i', 4}, {"msg", 'i', 8}, {"target", 'B', 12}}},
      {4, 9, "IfChrAiState", {{"g", 'b', 0}, {"chr", 'i', 4}, {"kind", 'B', 8}}},
      {4, 10, "IfLanternMode", {{"g", 'b', 0}, {"target", 'B', 1}}},
      {4, 11, "IfStartingClass", {{"g", 'b', 0}, {"class", 'B', 1}}},
      {4, 12, "IfCovenant", {{"g", 'b', 0}, {"covenant", 'B', 1}}},
      {4, 13, "IfSoulLevel", {{"g", 'b', 0}, {"cmp", 'B', 1}, {"level", 'i', 4}}},
      {4, 14, "IfChrHpValue", {{"g", 'b', 0}, {"chr", 'i', 4}, {"cmp", 'B', 8}, {"value", 'i', 12}}},
      {5, 0, "IfObjDestroyed", {{"g", 'b', 0}, {"target", 'B', 1}, {"obj", 'i', 4}}},
      {5, 1, "IfObjDamaged", {{"g", 'b', 0}, {"obj", 'i', 4}, {"attacker", 'i', 8}}},
      {5, 2, "IfObjActExecuted", {{"g", 'b', 0}, {"kick", 'i', 4}}},
      {5, 3, "IfObjHp", {{"g", 'b', 0}, {"obj", 'i', 4}, {"cmp", 'B', 8}, {"value", 'i', 12}}},
      {11, 0, "IfMovingChrOnHit", {{"g", 'b', 0}, {"hit", 'i', 4}}},
      {11, 1, "IfThrashingChrOnHit", {{"g", 'b', 0}, {"hit", 'i', 4}}},
      {11, 2, "IfPlayerOnHit", {{"g", 'b', 0}, {"hit", 'i', 4}}},
      {1000, 0, "WaitForConditionGroup", {{"target", 'B', 0}, {"group", 'b', 1}}},
      {1000, 1, "SkipIfConditionGroup", {{"n", 'B', 0}, {"target", 'B', 1}, {"group", 'b', 2}}},
      {1000, 2, "EndIfConditionGroup", {{"kind", 'B', 0}, {"target", 'B', 1}, {"group", 'b', 2}}},
      {1000, 3, "Skip", {{"n", 'B', 0}}},
      {1000, 4, "End", {{"kind", 'B', 0}}},
      {1000, 5, "SkipIfCompare", {{"n", 'B', 0}, {"cmp", 'B', 1}, {"left", 'i', 4}, {"right", 'i', 8}}},
      {1000, 6, "EndIfCompare", {{"kind", 'B', 0}, {"cmp", 'B', 1}, {"left", 'i', 4}, {"right", 'i', 8}}},
      {1000, 7, "SkipIfLatched", {{"n", 'B', 0}, {"target", 'B', 1}, {"group", 'b', 2}}},
      {1000, 8, "EndIfLatched", {{"kind", 'B', 0}, {"target", 'B', 1}, {"group", 'b', 2}}},
      {1000, 9, "HandOverWait", {{"seconds", 'f', 0}}},
      {1001, 0, "WaitSeconds", {{"seconds", 'f', 0}}},
      {1001, 1, "WaitFrames", {{"frames", 'i', 0}}},
      {1001, 2, "WaitRandomSeconds", {{"min", 'f', 0}, {"max", 'f', 4}}},
      {1001, 3, "WaitRandomFrames", {{"min", 'i', 0}, {"max", 'i', 4}}},
      {1003, 0, "WaitForEventFlag", {{"mode", 'B', 0}, {"r", 'B', 1}, {"flag", 'i', 4}}},
      {1003, 1, "SkipIfEventFlag", {{"n", 'B', 0}, {"target", 'B', 1}, {"r", 'B', 2}, {"flag", 'i', 4}}},
      {1003, 2, "EndIfEventFlag", {{"kind", 'B', 0}, {"target", 'B', 1}, {"r", 'B', 2}, {"flag", 'i', 4}}},
      {1003, 3, "SkipIfEventFlagRange", {{"n", 'B', 0}, {"mode", 'B', 1}, {"r", 'B', 2}, {"first", 'i', 4}, {"last", 'i', 8}}},
      {1003, 4, "EndIfEventFlagRange", {{"kind", 'B', 0}, {"mode", 'B', 1}, {"r", 'B', 2}, {"first", 'i', 4}, {"last", 'i', 8}}},
      {1003, 5, "SkipIfMultiplayState", {{"n", 'B', 0}, {"kind", 'B', 1}}},
      {1003, 6, "EndIfMultiplayState", {{"kind", 'B', 0}, {"state", 'B', 1}}},
      {1003, 7, "SkipIfCurrentMap", {{"n", 'B', 0}, {"target", 'B', 1}, {"area", 'B', 2}, {"block", 'B', 3}}},
      {1003, 8, "EndIfCurrentMap", {{"kind", 'B', 0}, {"target", 'B', 1}, {"area", 'B', 2}, {"block", 'B', 3}}},
      {1005, 0, "WaitForObjDestroyed", {{"target", 'B', 0}, {"obj", 'i', 4}}},
      {1005, 1, "SkipIfObjDestroyed", {{"n", 'B', 0}, {"target", 'B', 1}, {"obj", 'i', 4}}},
      {1005, 2, "EndIfObjDestroyed", {{"kind", 'B', 0}, {"target", 'B', 1}, {"obj", 'i', 4}}},
      {2000, 0, "InitializeEvent", {{"slot", 'i', 0}, {"event", 'i', 4}}},
      {2000, 2, "SetNetworkSync", {{"on", 'B', 0}}},
      {2000, 3, "ClearLatchedGroups", {}},
      {2000, 4, "RequestPrefetch", {{"id", 'i', 0}}},
      {2000, 5, "RequestGameSave", {}},
      {2002, 1, "PlayCutscene", {{"remo", 'i', 0}, {"value", 'i', 4}}},
      {2002, 2, "PlayCutsceneAtPoint", {{"remo", 'i', 0}, {"value", 'i', 4}, {"point", 'i', 8}, {"area", 'B', 12}, {"block", 'B', 13}}},
      {2002, 3, "PlayCutsceneWithChr", {{"remo", 'i', 0}, {"value", 'i', 4}, {"chr", 'i', 8}}},
      {2002, 4, "PlayCutsceneAtPointWithChr", {{"remo", 'i', 0}, {"value", 'i', 4}, {"point", 'i', 8}, {"area", 'B', 12}, {"block", 'B', 13}, {"chr", 'i', 16}}},
      {2002, 5, "PlayCutsceneFromChr", {{"remo", 'i', 0}, {"value", 'i', 4}, {"x", 'f', 8}, {"z", 'f', 12}, {"angle", 'i', 16}, {"y", 'f', 20}, {"chr", 'i', 24}}},
      {2003, 1, "PlayAnimation", {{"chr", 'i', 0}, {"anim", 'i', 4}, {"loop", 'B', 8}, {"wait", 'B', 9}}},
      {2003, 2, "SetEventFlag", {{"flag", 'i', 0}, {"on", 'B', 4}}},
      {2003, 3, "EnableGenerator", {{"generator", 'i', 0}, {"on", 'B', 4}}},
      {2003, 4, "GetRateItem", {{"lot", 'i', 0}}},
      {2003, 5, "CastPointSpell", {{"caster", 'i', 0}, {"point", 'i', 4}, {"magic", 'i', 8}, {"behavior", 'i', 12}, {"x", 'i', 16}, {"y", 'i', 20}, {"z", 'i', 24}}},
      {2003, 6, "SetHitGroupEnable", {{"group", 'i', 0}, {"on", 'B', 4}}},
      {2003, 8, "EndOrRestartEvent", {{"event", 'i', 0}, {"slot", 'i', 4}, {"kind", 'B', 8}}},
      {2003, 9, "InvertEventFlag", {{"flag", 'i', 0}}},
      {2003, 11, "BossGauge", {{"show", 'B', 0}, {"chr", 'i', 4}, {"slot", 'h', 8}, {"name", 'h', 10}}},
      {2003, 12, "CustomCall4050", {{"param", 'i', 0}}},
      {2003, 13, "SetNavigationParts", {{"entity", 'i', 0}, {"value", 'i', 4}, {"switch", 'B', 8}}},
      {2003, 14, "WarpNextStage", {{"area", 'B', 0}, {"block", 'B', 1}, {"point", 'i', 4}}},
      {2003, 15, "CustomCall4078", {{"param", 'i', 0}}},
      {2003, 16, "SendEventMeddle", {{"id", 'i', 0}}},
      {2003, 17, "SetRandomFlag", {{"first", 'i', 0}, {"last", 'i', 4}, {"on", 'B', 8}}},
      {2003, 18, "ForcePlayAnimation", {{"chr", 'i', 0}, {"anim", 'i', 4}, {"loop", 'B', 8}, {"wait", 'B', 9}, {"stay", 'B', 10}}},
      {2003, 19, "SelectDrawParamSet", {{"area", 'h', 0}, {"set", 'h', 2}}},
      {2003, 20, "SetEventWordA", {{"value", 'i', 0}}},
      {2003, 21, "AddClearCount", {}},
      {2003, 22, "SetEventFlagRange", {{"first", 'i', 0}, {"last", 'i', 4}, {"on", 'B', 8}}},
      {2003, 23, "SetEventWordB", {{"value", 'i', 0}}},
      {2003, 24, "RemoveItem", {{"kind", 'i', 0}, {"item", 'i', 4}, {"count", 'i', 8}}},
      {2003, 25, "ForwardToSignManager", {{"type", 'i', 0}, {"entity", 'i', 4}, {"point", 'i', 8}, {"init", 'i', 12}, {"end", 'i', 16}}},
      {2003, 26, "EnableMessages", {{"id", 'i', 0}, {"on", 'B', 4}}},
      {2003, 27, "ReturnMapSelect", {}},
      {2003, 28, "UnlockAchievement", {{"index", 'i', 0}}},
      {2003, 29, "AddTendency", {{"kind", 'B', 0}, {"amount", 'B', 1}}},
      {2003, 31, "IncrementEventValue", {{"flag", 'i', 0}, {"width", 'i', 4}, {"max", 'i', 8}}},
      {2003, 32, "ClearEventValue", {{"flag", 'i', 0}, {"width", 'i', 4}}},
      {2003, 34, "MapItemByRegion", {{"lot", 'i', 0}, {"region", 'i', 4}, {"flag", 'i', 8}, {"ground", 'i', 12}}},
      {2003, 36, "GetRateItemIgnoreMultiplay", {{"lot", 'i', 0}}},
      {2003, 37, "UploadArenaOneOnOne", {}},
      {2003, 38, "UploadArenaTwoOnTwo", {}},
      {2003, 39, "UploadArenaBattleRoyale", {}},
      {2003, 40, "LeaveMagicHook", {}},
      {2004, 1, "EnableLogic", {{"chr", 'i', 0}, {"on", 'B', 4}}},
      {2004, 2, "SetTeamPlus", {{"chr", 'i', 0}, {"team", 'B', 4}}},
      {2004, 3, "MoveChr", {{"chr", 'i', 0}, {"kind", 'B', 4}, {"target", 'i', 8}, {"dmypoly", 'i', 12}}},
      {2004, 4, "KillChr", {{"chr", 'i', 0}, {"keep", 'B', 4}}},
      {2004, 5, "SetChrEnabled", {{"chr", 'i', 0}, {"on", 'B', 4}}},
      {2004, 6, "SetEventCommandIndex", {{"chr", 'i', 0}, {"command", 'i', 4}, {"index", 'B', 8}}},
      {2004, 8, "AddSpEffect", {{"chr", 'i', 0}, {"effect", 'i', 4}}},
      {2004, 9, "SetStayAnims", {{"chr", 'i', 0}, {"a", 'i', 4}, {"b", 'i', 8}, {"c", 'i', 12}, {"d", 'i', 16}, {"e", 'i', 20}}},
      {2004, 10, "SetGravity", {{"chr", 'i', 0}, {"on", 'B', 4}}},
      {2004, 11, "SetEventTarget", {{"chr", 'i', 0}, {"target", 'i', 4}}},
      {2004, 12, "SetDeadMode", {{"chr", 'i', 0}, {"on", 'B', 4}}},
      {2004, 13, "ChangeInitPlacement", {{"chr", 'i', 0}, {"point", 'i', 4}}},
      {2004, 14, "TurnChr", {{"chr", 'i', 0}, {"target", 'i', 4}}},
      {2004, 15, "SetImmortal", {{"chr", 'i', 0}, {"on", 'B', 4}}},
      {2004, 16, "ClearTargetAndThink", {{"chr", 'i', 0}}},
      {2004, 17, "SendEventRequest", {{"chr", 'i', 0}, {"value", 'i', 4}, {"slot", 'B', 8}}},
      {2004, 18, "SetMovePoint", {{"chr", 'i', 0}, {"point", 'i', 4}, {"radius", 'f', 8}}},
      {2004, 19, "ChangeThink", {{"chr", 'i', 0}, {"think", 'i', 4}}},
      {2004, 20, "ResetThink", {{"chr", 'i', 0}}},
      {2004, 21, "EraseSpEffect", {{"chr", 'i', 0}, {"effect", 'i', 4}}},
      {2004, 22, "CreateEventBody", {{"chr", 'i', 0}, {"body", 'h', 4}, {"flag", 'h', 6}, {"hp", 'i', 8}, {"scale", 'f', 12}, {"scale2", 'f', 16}, {"flag2", 'B', 20}, {"flag3", 'B', 21}}},
      {2004, 23, "SetEventBodyHp", {{"chr", 'i', 0}, {"body", 'i', 4}, {"value", 'i', 8}, {"max", 'B', 12}}},
      {2004, 24, "SetEventBodyReactions", {{"chr", 'i', 0}, {"body", 'i', 4}, {"first", 'i', 8}, {"second", 'i', 12}}},
      {2004, 25, "SetEventBodyDamage", {{"chr", 'i', 0}, {"body", 'i', 4}, {"value", 'i', 8}}},
      {2004, 27, "ChangeHitMaskBit", {{"chr", 'i', 0}, {"bit", 'B', 4}, {"op", 'B', 5}}},
      {2004, 28, "SetNetUpdateMask", {{"chr", 'i', 0}, {"mask", 'i', 4}}},
      {2004, 29, "SetBackreadOff", {{"chr", 'i', 0}, {"on", 'B', 4}}},
      {2004, 30, "ShowHpGauge", {{"chr", 'i', 0}, {"shown", 'B', 4}}},
      {2004, 32, "SendFlagCountRequest", {{"chr", 'i', 0}, {"base", 'i', 4}, {"slot", 'B', 8}, {"first", 'i', 12}, {"end", 'i', 16}}},
      {2004, 34, "ForceOmission", {{"chr", 'i', 0}, {"lock", 'B', 4}, {"level", 'B', 5}}},
      {2004, 35, "AlwaysBackread", {{"chr", 'i', 0}, {"on", 'B', 4}}},
      {2004, 37, "OpeningDeath", {{"chr", 'i', 0}}},
      {2004, 39, "SetCollision", {{"entity", 'i', 0}, {"on", 'B', 4}}},
      {2004, 40, "MoveChrOntoHit", {{"chr", 'i', 0}, {"kind", 'B', 4}, {"target", 'i', 8}, {"dmypoly", 'i', 12}, {"hit", 'i', 16}}},
      {2004, 41, "MoveChrKeepingHit", {{"chr", 'i', 0}, {"kind", 'B', 4}, {"target", 'i', 8}, {"dmypoly", 'i', 12}}},
      {2004, 42, "MoveChrOntoOthersHit", {{"chr", 'i', 0}, {"kind", 'B', 4}, {"target", 'i', 8}, {"dmypoly", 'i', 12}, {"other", 'i', 16}}},
      {2004, 44, "SetTeam", {{"chr", 'i', 0}, {"team", 'B', 4}}},
      {2005, 1, "BreakObj", {{"obj", 'i', 0}, {"model", 'B', 4}}},
      {2005, 2, "RestoreObj", {{"obj", 'i', 0}}},
      {2005, 3, "SetObjShown", {{"entity", 'i', 0}, {"on", 'B', 4}}},
      {2005, 4, "EnableTreasure", {{"obj", 'i', 0}, {"on", 'B', 4}}},
      {2005, 7, "PlayObjAnimation", {{"obj", 'i', 0}, {"anim", 'i', 4}}},
      {2005, 9, "OnObjDamage", {{"event", 'i', 0}, {"obj", 'i', 4}, {"dmypoly", 'i', 8}, {"behavior", 'i', 12}, {"mask", 'i', 16}, {"time", 'f', 20}, {"limit", 'f', 24}, {"third", 'f', 28}}},
      {2005, 10, "MapRecord", {{"id", 'i', 0}, {"area", 'B', 4}, {"block", 'B', 5}, {"value", 'B', 6}}},
      {2005, 11, "MoveObjRoot", {{"obj", 'i', 0}, {"chr", 'i', 4}, {"dmypoly", 'h', 8}}},
      {2005, 12, "DeleteObserverEvent", {{"event", 'i', 0}}},
      {2005, 13, "SetObjNoBreak", {{"obj", 'i', 0}, {"on", 'B', 4}}},
      {2006, 1, "InvalidSfx", {{"sfx", 'i', 0}, {"instance", 'B', 4}}},
      {2006, 2, "ValidSfx", {{"sfx", 'i', 0}}},
      {2006, 3, "CreateSfx", {{"kind", 'i', 0}, {"entity", 'i', 4}, {"dmypoly", 'i', 8}, {"effect", 'i', 12}}},
      {2006, 4, "SetObjSfx", {{"obj", 'i', 0}, {"dmypoly", 'i', 4}, {"effect", 'i', 8}, {"keep", 'i', 12}}},
      {2006, 5, "DeleteObjSfx", {{"obj", 'i', 0}}},
      {2007, 1, "SelectMenu", {{"msg", 'i', 0}, {"style", 'h', 4}, {"kind", 'h', 6}, {"anchor", 'i', 8}, {"distance", 'f', 12}}},
      {2007, 2, "TextEffect", {{"code", 'B', 0}}},
      {2007, 3, "BriefingMessage", {{"msg", 'i', 0}, {"flag", 'B', 4}}},
      {2007, 4, "MenuEvent", {{"msg", 'i', 0}, {"value", 'B', 4}}},
      {2007, 5, "PlayerNameTag326", {{"player", 'i', 0}}},
      {2007, 6, "PlayerNameTag327", {{"player", 'i', 0}}},
      {2007, 7, "PlayerNameTag328", {{"player", 'i', 0}}},
      {2007, 8, "PlayerNameTag329", {{"player", 'i', 0}}},
      {2008, 1, "CameraParamIds", {{"camera", 'i', 0}, {"boss", 'i', 4}}},
      {2008, 2, "Rumble", {{"rumble", 'i', 0}, {"kind", 'i', 4}, {"entity", 'i', 8}, {"dmypoly", 'i', 12}, {"inner", 'f', 16}, {"outer", 'f', 20}}},
      {2008, 3, "LockCamSlot", {{"area", 'B', 0}, {"block", 'B', 1}, {"value", 'h', 2}}},
      {2009, 0, "RegistLadderAction", {{"first", 'i', 0}, {"second", 'i', 4}, {"entity", 'i', 8}}},
      {2009, 1, "InitWanderDemon", {{"first", 'i', 0}, {"entity", 'i', 4}, {"third", 'i', 8}}},
      {2009, 2, "RegistWanderDemon", {{"first", 'i', 0}, {"entity", 'i', 4}, {"second", 'i', 8}}},
      {2009, 3, "BonfireEvent", {{"event", 'i', 0}, {"param", 'i', 4}, {"first", 'f', 8}, {"second", 'f', 12}, {"value", 'i', 16}}},
      {2009, 4, "MultiDoping", {{"entity", 'i', 0}}},
      {2009, 5, "RegistRecoverSpring", {{"first", 'i', 0}, {"second", 'i', 4}}},
      {2009, 6, "PartyEventStep", {}},
      {2010, 1, "PointSound", {{"play", 'B', 0}, {"slot", 'h', 2}, {"point", 'i', 4}, {"type", 'i', 8}, {"sound", 'i', 12}}},
      {2010, 2, "TypeSound", {{"entity", 'i', 0}, {"type", 'i', 4}, {"sound", 'i', 8}}},
      {2010, 3, "SetSoundPoint", {{"point", 'i', 0}, {"on", 'B', 4}}},
      {2011, 1, "SetHitCollision", {{"entity", 'i', 0}, {"on", 'B', 4}}},
      {2011, 2, "SetHitSecondSwitch", {{"hit", 'i', 0}, {"on", 'B', 4}}},
      {2012, 1, "SetMapPartDrawn", {{"entity", 'i', 0}, {"on", 'B', 4}}},
  };
  return kRows;
}

// Supplies the category names for EmevdRowDefinitions. The results are string literals, so the
// caller has nothing to free.
const char* EmevdBankName(std::int32_t bank) {
  switch (bank) {
    case 0:
      return "Condition groups";
    case 1:
      return "Time";
    case 3:
      return "Flags and values";
    case 4:
      return "Characters";
    case 5:
      return "Objects";
    case 11:
      return "Map hits";
    case 1000:
      return "Control flow";
    case 1001:
      return "Timed waits";
    case 1003:
      return "Flag flow";
    case 1005:
      return "Object flow";
    case 2000:
      return "System";
    case 2002:
      return "Cutscenes";
    case 2003:
      return "Events and game state";
    case 2004:
      return "Character actions";
    case 2005:
      return "Object actions";
    case 2006:
      return "Effects";
    case 2007:
      return "Messages and menus";
    case 2008:
      return "Camera and rumble";
    case 2009:
      return "Script hooks";
    case 2010:
      return "Sound";
    case 2011:
      return "Map hit actions";
    case 2012:
      return "Map parts";
    // Each bank in the row table has a case above. A bank added there without one would be listed
    // under this general name, with its number still telling it apart.
    default:
      return "Bank";
  }
}

// The output is reset first and then filled line by line, so after a false return it holds what
// came before the bad line and should not be used. The error text is left alone on success.
bool AssembleEmevd(const std::string& text, EmevdFileDesc* out, std::string* error) {
  *out = EmevdFileDesc();
  std::stringstream lines(text);
  std::string raw;
  int line = 0;
  while (std::getline(lines, raw)) {
    ++line;
    // The comment is cut off before the line is split, so a # ends the line even inside quotes.
    const std::size_t hash = raw.find('#');
    const std::vector<std::string> words = Words(hash == std::string::npos ? raw : raw.substr(0, hash));
    // Blank and comment lines are skipped after the counter has moved on, which keeps reported
    // numbers equal to the lines of the text.
    if (words.empty()) continue;
    const std::string& head = words[0];
    // The words are compared exactly, and anything not recognised is taken for an instruction. A
    // misspelt directive inside an event is therefore reported as not being in the form
    // bank[index].
    if (head == "link") {
      if (words.size() != 2) return Fail(error, line, "link takes one name");
      out->links.push_back(Wide(words[1]));
    } else if (head == "layername") {
      long long key = 0;
      // The directive, a key and a text make three words, and every further pair adds two, so a
      // valid count is odd. "layername 1 Base 2 Sub" has five words and gives one sub-entry; four
      // words would leave a key without its text.
      if (words.size() < 3 || words.size() % 2 == 0 || !Number(words[1], &key)) {
        return Fail(error, line, "layername takes a key and a text, then pairs of key and text");
      }
      EmevdFileDesc::LayerName name;
      name.first = static_cast<std::int32_t>(key);
      name.text = Wide(words[2]);
      // Starts behind the first key and text; the earlier check on the count ensures that each key
      // here has a text after it.
      for (std::size_t w = 3; w + 1 < words.size(); w += 2) {
        if (!Number(words[w], &key)) return Fail(error, line, "not a key: " + words[w]);
        name.subs.push_back({static_cast<std::int32_t>(key), Wide(words[w + 1])});
      }
      out->layerNames.push_back(name);
    } else if (head == "event") {
      long long id = 0;
      if (words.size() < 2 || !Number(words[1], &id)) return Fail(error, line, "event takes an id");
      EmevdEventDesc event;
      // The id is stored unsigned, so a negative number is kept as its low 32 bits: -1 becomes
      // 0xFFFFFFFF.
      event.id = static_cast<std::uint32_t>(id);
      for (std::size_t w = 2; w < words.size(); ++w) {
        long long v = 0;
        // rfind with position 0 tests only the start of the word, and 8 is the length of
        // "restart=". If the number after it does not parse, the word falls through to the last
        // branch and is reported as an unknown setting.
        if (words[w].rfind("restart=", 0) == 0 && Number(words[w].substr(8), &v)) {
          event.restart = static_cast<std::int32_t>(v);
        } else if (words[w].rfind("name=", 0) == 0) {
          // A name with spaces arrives here as one word if it was quoted, because Words has
          // already removed the quotes.
          event.name = Wide(words[w].substr(5));
        } else {
          return Fail(error, line, "unknown event setting: " + words[w]);
        }
      }
      // The event is added only after all its settings were accepted. From then on it is the one
      // that param and instruction lines extend, until the next event line.
      out->events.push_back(event);
    } else if (head == "param") {
      long long v[4] = {};
      if (words.size() != 5) return Fail(error, line, "param takes instruction, target, source and count");
      for (int i = 0; i < 4; ++i) {
        if (!Number(words[1 + i], &v[i])) return Fail(error, line, "not a number: " + words[1 + i]);
      }
      if (out->events.empty()) return Fail(error, line, "param outside an event");
      // The four numbers are stored as given, without looking up the instruction they refer to, so
      // a param line may stand before that instruction's own line within the event.
      out->events.back().parameters.push_back({static_cast<std::int32_t>(v[0]), static_cast<std::uint32_t>(v[1]),
                                               static_cast<std::uint32_t>(v[2]), static_cast<std::uint32_t>(v[3])});
    } else {
      // back() on an empty list is undefined, so an event must exist before an instruction is
      // parsed and added.
      if (out->events.empty()) return Fail(error, line, "an instruction outside an event");
      EmevdInstructionDesc instruction;
      // Instruction has already reported the line and the reason, so the failure is just passed
      // on.
      if (!Instruction(words, line, &instruction, error)) return false;
      out->events.back().instructions.push_back(instruction);
    }
  }
  return true;
}

// Walks the row table once and compares each row only with the latest category. That works because
// the rows are ordered by bank: the first row of bank 1 closes the category of bank 0 and opens
// the next. A bank split into two runs would come out as two categories.
EmedfDesc EmevdRowDefinitions() {
  EmedfDesc defs;
  for (const EmevdRowLayout& row : EmevdRowTable()) {
    if (defs.categories.empty() || defs.categories.back().bank != row.bank) {
      EmedfDesc::Category c;
      c.bank = row.bank;
      c.name = Wide(EmevdBankName(row.bank));
      defs.categories.push_back(c);
    }
    // Only the index and the name are passed on; the field layouts stay in the row table.
    defs.categories.back().instructions.push_back({row.index, Wide(row.name)});
  }
  return defs;
}

}  // namespace gwtools
