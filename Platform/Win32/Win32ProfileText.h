// The text form of profile files, apart from the file system: the profile calls and
// the fuzz harness share it.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

struct Win32ProfileText {
  std::vector<std::u16string> lines;  // without their line ends
  bool utf16 = false;                 // read as (and to be written as) UTF-16LE
};

// False when the bytes are not profile text (too large, a zero byte, a broken
// encoding); the text is then empty.
bool Win32ParseProfileText(const unsigned char* bytes, std::size_t size, Win32ProfileText* text);
// The line index of the section's header, or -1.
long Win32FindProfileSection(const Win32ProfileText& text, const std::u16string& section);
// The value of the first key of that name in the section (trimmed); false when absent.
bool Win32FindProfileValue(const Win32ProfileText& text, const std::u16string& section, const std::u16string& key,
                           std::u16string* value);
// Replaces the section's lines (or appends the section) with the given lines.
void Win32ReplaceProfileSection(Win32ProfileText* text, const std::u16string& section,
                                const std::vector<std::u16string>& lines);
// The file bytes of the text, in its encoding, each line ended by "\r\n".
std::string Win32RenderProfileText(const Win32ProfileText& text);
// The integer reading of a value (see GetPrivateProfileIntW).
std::int32_t Win32ProfileValueToInt(const std::u16string& value);
