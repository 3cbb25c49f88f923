// The input script's clock line (GloamwardInputScript.h).
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

#include "Source/Harness/GloamwardInputScript.h"

namespace NS_ZARN {

int TakeScriptClockLine(std::string* text) {
  // One pass: each line is read within itself, and the kept lines move down over the clock
  // lines taken out, so that the work is the text's length whatever its lines hold.
  std::string& t = *text;
  int found = 0;
  std::size_t out = 0;
  for (std::size_t start = 0; start < t.size();) {
    std::size_t end = t.find('\n', start);
    if (end == std::string::npos) end = t.size();
    // The words before a comment, spaces between them made one; a line with more than a
    // clock line's letters is not one.
    constexpr std::size_t kLongest = sizeof "clock fixed-step" - 1;
    char words[kLongest + 1];
    std::size_t length = 0;
    bool space = false;
    bool longer = false;
    for (std::size_t i = start; i < end && t[i] != '#'; ++i) {
      const char c = t[i];
      if (c == ' ' || c == '\t' || c == '\r') {
        space = length > 0;
        continue;
      }
      if (length + (space ? 2 : 1) > kLongest) {
        longer = true;
        break;
      }
      if (space) words[length++] = ' ';
      space = false;
      words[length++] = c;
    }
    const std::string_view said = longer ? std::string_view() : std::string_view(words, length);
    const int kind = said == "clock fixed-step" ? 1 : said == "clock wall" ? 2 : 0;
    if (kind) {
      found = kind;  // the line's text goes; its line break stays
    } else {
      if (out != start) std::memmove(&t[out], &t[start], end - start);
      out += end - start;
    }
    if (end < t.size()) t[out++] = '\n';
    start = end + 1;
  }
  t.resize(out);
  return found;
}

}  // namespace NS_ZARN
