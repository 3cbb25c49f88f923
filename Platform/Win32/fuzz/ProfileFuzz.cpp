// Profile text from outside: parsing, lookups, a section replacement and the rendered
// bytes read back.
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
  return 0;
}
