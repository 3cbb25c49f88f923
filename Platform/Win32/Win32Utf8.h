// UTF-8, the encoding of everything this platform shows or names outside the program:
// terminals, file names and the command line. The engine's text converters write their
// UTF-8 through the same encoder, so there is one copy of it.
#pragma once

#include <string>

// Writes the UTF-8 form of code point c (at most U+10FFFF) to out and returns its
// length, 1 to 4 bytes. A surrogate code point is written as any other below U+10000.
inline int Win32EncodeUtf8(char32_t c, char* out) {
  if (c < 0x80) {
    out[0] = static_cast<char>(c);
    return 1;
  }
  if (c < 0x800) {
    out[0] = static_cast<char>(0xC0 | (c >> 6));
    out[1] = static_cast<char>(0x80 | (c & 0x3F));
    return 2;
  }
  if (c < 0x10000) {
    out[0] = static_cast<char>(0xE0 | (c >> 12));
    out[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out[2] = static_cast<char>(0x80 | (c & 0x3F));
    return 3;
  }
  out[0] = static_cast<char>(0xF0 | (c >> 18));
  out[1] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
  out[2] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
  out[3] = static_cast<char>(0x80 | (c & 0x3F));
  return 4;
}

// Zero-terminated UTF-16 text as UTF-8 (null gives ""): a surrogate pair becomes one
// code point, a lone surrogate U+FFFD.
std::string Win32Utf16ToUtf8(const char16_t* text);

// UTF-8 bytes as UTF-16: each byte that starts no whole, well-formed sequence becomes
// U+FFFD, and so does a sequence for a code point above U+10FFFF.
std::u16string Win32Utf8ToUtf16(const std::string& bytes);

// A file name's bytes as the host gives them, in UTF-16 without loss: well-formed UTF-8
// (shortest forms, no surrogate code points) as its code points; every other byte b (always
// 0x80 or more) as the lone low surrogate U+DC00 + b, which no well-formed text holds. The
// names of a Latin-1 system thus reach the file system again unchanged.
std::u16string Win32HostNameToUtf16(const std::string& bytes);

// The inverse: UTF-16 text as the host's bytes, each lone U+DC80-U+DCFF as its byte again.
// False for a zero unit or any other lone surrogate (no host name is made of it).
bool Win32Utf16ToHostName(const std::u16string& text, std::string* bytes);

// Zero-terminated code page 932 (Shift-JIS) text as UTF-8 (null gives ""): each byte
// that starts no character becomes '?', and exact (when given) tells whether none did.
std::string Win32ShiftJisToUtf8(const char* text, bool* exact = nullptr);
