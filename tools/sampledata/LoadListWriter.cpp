/*
 * Turns lists of UTF-16 names into code page 932 text, one line at a time through a shared helper
 * that checks, converts and ends each line. The pair writer first checks its separator and names,
 * then joins each pair into such a line. Any refusal goes through one failure path that drops the
 * lines already written.
 */
#include "tools/sampledata/LoadListWriter.h"

#include <algorithm>

#include "tools/archive/ArchiveWriter.h"

namespace gwtools {

namespace {

bool Fail(std::string& out, std::string* error, const std::string& why) {
  out.clear();
  if (error) *error = why;
  return false;
}

bool IsPairDelimiter(char16_t c) {
  return c == u'\u3000' || c == u' ' || c == u'#' || c == u'\t' || c == u'\n' || c == u'\r';
}

// Appends one line in code page 932 with its line end; false with the reason in `why`.
bool AppendLine(const std::u16string& line, LineEnd end, std::string& out, std::string& why) {
  // Tested before the conversion, since a line break has a code page 932 form and would quietly
  // turn one line into two.
  if (line.find_first_of(u"\r\n") != std::u16string::npos) {
    why = "line " + std::to_string(std::count(out.begin(), out.end(), '\n') + 1) + " holds a line break";
    return false;
  }
  std::string narrow;
  if (!Utf16ToCp932(line, narrow)) {
    why = "line " + std::to_string(std::count(out.begin(), out.end(), '\n') + 1) + " has no code page 932 form";
    return false;
  }
  out += narrow;
  out += end == LineEnd::CrLf ? "\r\n" : "\n";
  return true;
}

}  // namespace

bool WriteLoadList(const std::vector<std::u16string>& lines, std::string& out, LineEnd end, std::string* error) {
  out.clear();
  std::string why;
  for (const std::u16string& line : lines) {
    if (!AppendLine(line, end, out, why)) return Fail(out, error, why);
  }
  return true;
}

bool WritePairList(const std::vector<std::pair<std::u16string, std::u16string>>& pairs, std::string& out,
                   LineEnd end, char16_t separator, std::string* error) {
  out.clear();
  if (separator != u'\u3000' && separator != u' ' && separator != u'#' && separator != u'\t') {
    return Fail(out, error, "the separator is not one of the pair list's delimiters");
  }
  std::string why;
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    const auto& [first, second] = pairs[i];
    // Such a line would begin with the separator and lose which name was missing. With both names
    // empty the pair becomes an empty line.
    if (first.empty() && !second.empty()) {
      return Fail(out, error, "pair " + std::to_string(i + 1) + " has a second name but no first");
    }
    // CR and LF are refused here too, although neither may serve as the separator.
    for (const std::u16string* name : {&first, &second}) {
      for (char16_t c : *name) {
        if (IsPairDelimiter(c)) return Fail(out, error, "pair " + std::to_string(i + 1) + " has a delimiter in a name");
      }
    }
    std::u16string line = first;
    if (!second.empty()) line += separator + second;
    if (!AppendLine(line, end, out, why)) return Fail(out, error, why);
  }
  return true;
}

}  // namespace gwtools
