// Host file names from outside (folder variables, directory entries): their wide form goes
// back to the same bytes, holds no zero unit the bytes did not have, and only bytes that
// form no well-formed character become escaped units.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "Platform/Win32/Win32Utf8.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const std::u16string wide = Win32HostNameToUtf16(bytes);
  std::string back;
  const bool hasZero = bytes.find('\0') != std::string::npos;
  const bool converted = Win32Utf16ToHostName(wide, &back);
  if (hasZero ? converted : (!converted || back != bytes)) std::abort();
  // Well-formed text is its characters: it converts to UTF-8 again as it stands.
  if (!hasZero && Win32Utf16ToUtf8(wide.c_str()) == bytes) {
    for (const char16_t c : wide) {
      if (c >= 0xDC80 && c <= 0xDCFF) {
        // an escaped byte would have written U+FFFD, never the byte itself
        std::abort();
      }
    }
  }
  return 0;
}
