// Profile text from outside: parsing, lookups, a section replacement and the rendered
// bytes read back. The rewrite keeps every value of every other section, and the value
// written comes back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "Platform/Win32/Win32Profile.h"
#include "Platform/Win32/Win32ProfileText.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Win32ProfileText text;
  if (!Win32ParseProfileText(data, size, &text)) {
    if (!text.lines.empty()) std::abort();
    return 0;
  }
  // Every (section, key) pair before the rewrite, outside the section rewritten.
  struct Pair {
    std::u16string section, key, value;
  };
  std::vector<Pair> pairs;
  std::u16string section;
  for (const std::u16string& line : text.lines) {
    const std::size_t open = line.find_first_not_of(u" \t");
    const std::size_t close = line.find(u']');
    if (open != std::u16string::npos && line[open] == u'[' && close != std::u16string::npos && close > open) {
      section = line.substr(open + 1, close - open - 1);
      continue;
    }
    const std::size_t eq = line.find(u'=');
    if (eq == std::u16string::npos || pairs.size() >= 64) continue;
    std::u16string value;
    if (Win32FindProfileValue(text, section, line.substr(0, eq), &value)) {
      pairs.push_back(Pair{section, line.substr(0, eq), value});
    }
  }
  std::u16string value;
  for (const char16_t* section : {u"KeyConfigMove", u"DisplaySetting", u"S"}) {
    for (const char16_t* key : {u"Left", u"WindowMode", u"k"}) {
      if (Win32FindProfileValue(text, section, key, &value)) Win32ProfileValueToInt(value);
    }
  }
  Win32ReplaceProfileSection(&text, u"KeyConfigMove", {u"Left = 65"});
  const std::string bytes = Win32RenderProfileText(text);
  Win32ProfileText again;
  if (bytes.size() <= kWin32ProfileMaxBytes &&
      !Win32ParseProfileText(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), &again)) {
    std::abort();  // what was written must read back
  }
  if (!again.lines.empty() && (!Win32FindProfileValue(again, u"keyconfigmove", u"LEFT", &value) ||
                               Win32ProfileValueToInt(value) != 65)) {
    std::abort();
  }
  if (!again.lines.empty()) {
    const long rewritten = Win32FindProfileSection(again, u"KeyConfigMove");
    for (const Pair& p : pairs) {
      if (Win32FindProfileSection(again, p.section) == rewritten) continue;
      if (!Win32FindProfileValue(again, p.section, p.key, &value) || value != p.value) std::abort();
    }
  }
  return 0;
}
