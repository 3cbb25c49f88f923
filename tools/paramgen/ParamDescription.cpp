/*
 * Turns a text description into the bytes of named files, held in memory and returned in the order
 * of their blocks. The text is first cut into numbered token lines; one loop then takes a head
 * line, feeds the lines up to "end" into the structure for that kind, and passes it to the
 * matching writer. A cursor walks each line's tokens, so a missing value, a number out of range or
 * a leftover token is reported with its line. The first error throws and ends the whole call, so a
 * caller gets either all files or none.
 */
#include "tools/paramgen/ParamDescription.h"

#include <cerrno>
#include <cstdlib>
#include <sstream>

namespace paramgen {

namespace {

// The tokens are never empty once a line is in Tokenize's result, which lets later code read the
// first and last token unchecked. The number counts from 1 in the source text, blank and comment
// lines included.
struct Line {
  int number;
  std::vector<std::string> tokens;
};

[[noreturn]] void Fail(int line, const std::string& what) {
  throw ParamWriteError("line " + std::to_string(line) + ": " + what);
}

std::vector<Line> Tokenize(const std::string& text) {
  std::vector<Line> lines;
  std::istringstream in(text);
  std::string raw;
  int number = 0;
  while (std::getline(in, raw)) {
    ++number;
    Line line{number, {}};
    std::size_t i = 0;
    while (i < raw.size()) {
      const char c = raw[i];
      if (c == ' ' || c == '\t' || c == '\r') {
        // Skipping '\r' here, and ending bare tokens at it below, lets text with CRLF line ends
        // read the same.
        ++i;
      } else if (c == '#') {
        // Reached only where a token could start, so a '#' inside a bare token such as a#b stays
        // part of it.
        break;
      } else if (c == '"') {
        std::string token;
        ++i;
        bool closed = false;
        while (i < raw.size()) {
          // A backslash takes the next character as it stands: \" gives a quote and \n gives the
          // letter n. Quotes cannot span lines, as each line is scanned by itself.
          if (raw[i] == '\\' && i + 1 < raw.size()) {
            token += raw[i + 1];
            i += 2;
          } else if (raw[i] == '"') {
            closed = true;
            ++i;
            break;
          } else {
            token += raw[i++];
          }
        }
        if (!closed) Fail(number, "unclosed quote");
        // Pushed even when empty, so "" counts as a value rather than a missing one.
        line.tokens.push_back(token);
      } else {
        std::size_t end = raw.find_first_of(" \t\r", i);
        if (end == std::string::npos) end = raw.size();
        line.tokens.push_back(raw.substr(i, end - i));
        i = end;
      }
    }
    if (!line.tokens.empty()) lines.push_back(line);
  }
  return lines;
}

long long Integer(int line, const std::string& s, long long lo, long long hi) {
  // strtoll reports overflow only through errno and does not clear it on success, so an older
  // ERANGE would otherwise reject a good number.
  errno = 0;
  char* end = nullptr;
  // Base 0 picks the base from the prefix: 0x10 is 16, 10 is ten and 010 is 8.
  const long long v = std::strtoll(s.c_str(), &end, 0);
  if (s.empty() || *end || errno == ERANGE || v < lo || v > hi) Fail(line, "not a number in range: " + s);
  return v;
}

float Float(int line, const std::string& s) {
  char* end = nullptr;
  const float v = std::strtof(s.c_str(), &end);
  if (s.empty() || *end) Fail(line, "not a number: " + s);
  return v;
}

// Keeps a reference to its line, which must outlive it, as do the token references that Next
// returns.
class Cursor {
 public:
  Cursor(const Line& line) : line_(line) {}
  bool More() const { return i_ < line_.tokens.size(); }
  const std::string& Next() {
    if (!More()) Fail(line_.number, "a value is missing after \"" + line_.tokens.back() + "\"");
    return line_.tokens[i_++];
  }
  long long Int(long long lo, long long hi) { return Integer(line_.number, Next(), lo, hi); }
  float Real() { return Float(line_.number, Next()); }
  int Number() const { return line_.number; }

 private:
  const Line& line_;
  // Starts past token 0, the keyword that the caller has already read.
  std::size_t i_ = 1;
};

// Reads to the end of the line, so the values must come last in a row. They are applied strictly
// from left to right, since each one acts on the position the earlier ones left.
RowBuilder RowValues(Cursor& c) {
  RowBuilder row;
  while (c.More()) {
    const std::string& what = c.Next();
    if (what == "s8") row.S8(static_cast<std::int8_t>(c.Int(-128, 127)));
    else if (what == "u8") row.U8(static_cast<std::uint8_t>(c.Int(0, 255)));
    else if (what == "s16") row.S16(static_cast<std::int16_t>(c.Int(-32768, 32767)));
    else if (what == "u16") row.U16(static_cast<std::uint16_t>(c.Int(0, 65535)));
    else if (what == "s32") row.S32(static_cast<std::int32_t>(c.Int(INT32_MIN, INT32_MAX)));
    else if (what == "u32") row.U32(static_cast<std::uint32_t>(c.Int(0, UINT32_MAX)));
    else if (what == "f32") row.F32(c.Real());
    else if (what == "pad") row.Pad(static_cast<std::size_t>(c.Int(0, 1 << 20)));
    else if (what == "size") row.Size(static_cast<std::size_t>(c.Int(0, 1 << 20)));
    else if (what == "hex") {
      const std::string& digits = c.Next();
      if (digits.size() % 2) Fail(c.Number(), "odd number of hex digits");
      for (std::size_t k = 0; k < digits.size(); k += 2) {
        // Each pair of digits becomes one byte in the order written: 0A1F gives 10, then 31. The
        // added 0x makes Integer read the pair as hexadecimal and reject other characters.
        row.U8(static_cast<std::uint8_t>(Integer(c.Number(), "0x" + digits.substr(k, 2), 0, 255)));
      }
    } else if (what.size() > 1 && what[0] == '@') {
      row.At(static_cast<std::size_t>(Integer(c.Number(), what.substr(1), 0, 1 << 20)));
    } else {
      Fail(c.Number(), "unknown row value \"" + what + "\"");
    }
  }
  return row;
}

ParamdefField Field(Cursor& c) {
  ParamdefField f;
  f.displayType = c.Next();
  f.internalName = c.Next();
  // The display name defaults to the internal name without its bit count: "flag:1" gives "flag". A
  // name setting replaces it; without a colon the whole name is kept.
  f.displayName = f.internalName.substr(0, f.internalName.find(':'));
  while (c.More()) {
    const std::string& key = c.Next();
    if (key == "name") f.displayName = c.Next();
    else if (key == "format") f.format = c.Next();
    else if (key == "desc") f.description = c.Next();
    else if (key == "size") f.byteSize = static_cast<std::int32_t>(c.Int(INT32_MIN, INT32_MAX));
    else if (key == "sort") f.sortId = static_cast<std::int32_t>(c.Int(INT32_MIN, INT32_MAX));
    else if (key == "flags") f.editFlags = static_cast<std::uint32_t>(c.Int(0, UINT32_MAX));
    else if (key == "values") {
      // Takes one number for each element of editorValues, in order; a shorter list fails in Next.
      for (float& v : f.editorValues) v = c.Real();
    } else {
      Fail(c.Number(), "unknown field setting \"" + key + "\"");
    }
  }
  return f;
}

}  // namespace

std::vector<OutputFile> BuildFromDescription(const std::string& text) {
  const std::vector<Line> lines = Tokenize(text);
  std::vector<OutputFile> files;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const Line& head = lines[i];
    const std::string& kind = head.tokens[0];
    if (head.tokens.size() != 2 ||
        (kind != "param" && kind != "paramdef" && kind != "paramtdf" && kind != "msgbank"))
      Fail(head.number,
           "expected \"param <file>\", \"paramdef <file>\", \"paramtdf <file>\" or \"msgbank <file>\"");
    const std::string& name = head.tokens[1];
    // Keeps each output name a plain file name that cannot lead to another folder.
    if (name.find('/') != std::string::npos || name.find('\\') != std::string::npos || name == "." || name == "..")
      Fail(head.number, "a file name without folders is expected: " + name);
    ParamTable table;
    Paramdef def;
    Paramtdf list;
    MsgBankFile bank;
    bool ended = false;
    // Shares i with the outer loop: it stops on the "end" line, and the outer increment then moves
    // to the next head.
    for (++i; i < lines.size(); ++i) {
      const Line& line = lines[i];
      Cursor c(line);
      const std::string& key = line.tokens[0];
      if (key == "end") {
        ended = true;
        break;
      }
      if (key == "type" && kind != "msgbank") {
        (kind == "param" ? table.typeName : kind == "paramdef" ? def.typeName : list.typeName) = c.Next();
      } else if (key == "version" && kind == "param") {
        table.version = static_cast<std::uint16_t>(c.Int(0, 65535));
      } else if (key == "version" && kind == "paramdef") {
        def.version = static_cast<std::int16_t>(c.Int(-32768, 32767));
      } else if (key == "row" && kind == "param") {
        ParamRow row;
        // The range covers signed and unsigned spellings of the same 32 bits: -1 and 4294967295
        // both store 0xFFFFFFFF.
        row.id = static_cast<std::uint32_t>(c.Int(INT32_MIN, UINT32_MAX));
        row.name = c.Next();
        row.data = RowValues(c).Get();
        table.rows.push_back(row);
      } else if (key == "distance" && kind == "paramdef") {
        def.descriptorDistance = static_cast<std::int32_t>(c.Int(0, 0xFFFF + 64));
      } else if (key == "first" && kind == "paramdef") {
        def.firstDescriptorOffset = static_cast<std::uint16_t>(c.Int(0x30, 0xFFFF));
      } else if (key == "field" && kind == "paramdef") {
        def.fields.push_back(Field(c));
      } else if (key == "list" && kind == "paramtdf") {
        list.listName = c.Next();
      } else if (key == "entry" && kind == "paramtdf") {
        ParamtdfEntry e;
        e.name = c.Next();
        e.value = c.Next();
        list.entries.push_back(e);
      } else if ((key == "text" || key == "empty") && kind == "msgbank") {
        MsgEntry e;
        e.id = static_cast<std::uint32_t>(c.Int(INT32_MIN, UINT32_MAX));
        // An entry with the text "" still has text, unlike one made by "empty", which takes no
        // text token.
        e.hasText = key == "text";
        if (e.hasText) e.text = c.Next();
        bank.entries.push_back(e);
      } else {
        Fail(line.number, "\"" + key + "\" does not belong in a " + kind + " block");
      }
      // Catches extra tokens for every key handled above, as in "version 1 2".
      if (c.More()) Fail(line.number, "unexpected \"" + c.Next() + "\"");
    }
    if (!ended) Fail(head.number, "the block has no \"end\"");
    // Only the writers run inside the try. Their errors get the head line's number here, while
    // parse errors already carry their own and would otherwise be prefixed twice.
    try {
      if (kind == "param") files.push_back({name, WriteParamTable(table)});
      else if (kind == "paramdef") files.push_back({name, WriteParamdef(def)});
      else if (kind == "msgbank") files.push_back({name, WriteMsgBank(bank)});
      else files.push_back({name, WriteParamtdf(list)});
    } catch (const ParamWriteError& e) {
      Fail(head.number, e.what());
    }
  }
  return files;
}

}  // namespace paramgen
