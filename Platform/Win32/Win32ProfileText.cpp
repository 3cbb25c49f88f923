/*
 * Converts profile bytes to a list of UTF-16 lines and back, and finds or replaces sections in
 * that list. Parsing is the gate: it checks the size, chooses the encoding by the byte-order mark
 * and refuses zero characters, so parsed lines hold none. One header test serves all section work,
 * so a section runs from its header to the next header line or the end of the text. Lines outside
 * a replaced section are kept as they were read, comments and unknown lines included.
 */
#include "Platform/Win32/Win32ProfileText.h"

#include <cstdint>

#include "Platform/Win32/Win32Profile.h"
#include "Platform/Win32/Win32Utf8.h"

namespace {

// Only A to Z are folded, by the fixed distance of 32; accented letters must match exactly.
char16_t FoldAscii(char16_t c) { return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c; }

bool SameNoCase(const std::u16string& a, const std::u16string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
  }
  return true;
}

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t'; }

std::u16string Trim(const std::u16string& s) {
  std::size_t begin = 0, end = s.size();
  while (begin < end && IsBlank(s[begin])) ++begin;
  while (end > begin && IsBlank(s[end - 1])) --end;
  // For a string of blanks only, begin has met end and the result is empty.
  return s.substr(begin, end - begin);
}

// Strict UTF-8: overlong forms, surrogates and values above U+10FFFF are refused.
bool DecodeUtf8(const unsigned char* p, std::size_t n, std::u16string* out) {
  std::size_t i = 0;
  while (i < n) {
    const unsigned char b = p[i];
    char32_t c;
    std::size_t extra;
    // The lead byte tells the length. E2 82 AC starts with c = 2 and two further bytes; each adds
    // six bits, giving 0x82 and then 0x20AC.
    if (b < 0x80) {
      c = b;
      extra = 0;
    } else if ((b & 0xE0) == 0xC0) {
      c = b & 0x1F;
      extra = 1;
    } else if ((b & 0xF0) == 0xE0) {
      c = b & 0x0F;
      extra = 2;
    } else if ((b & 0xF8) == 0xF0) {
      c = b & 0x07;
      extra = 3;
    } else {
      return false;
    }
    // Keeps p[i + k] inside the buffer: a character cut off at the end of the file is refused.
    if (n - i <= extra) return false;
    for (std::size_t k = 1; k <= extra; ++k) {
      if ((p[i + k] & 0xC0) != 0x80) return false;
      c = (c << 6) | (p[i + k] & 0x3F);
    }
    // The smallest value that needs each number of extra bytes. C0 80 decodes to 0 with one extra
    // byte, which is below 0x80, so it is refused as overlong.
    static const char32_t kLeast[] = {0, 0x80, 0x800, 0x10000};
    if (c < kLeast[extra] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
    if (c == 0) return false;
    if (c >= 0x10000) {
      // U+1F600 becomes 0xF600 here; its upper ten bits give 0xD83D and its lower ten 0xDE00.
      c -= 0x10000;
      out->push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
      out->push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
    } else {
      out->push_back(static_cast<char16_t>(c));
    }
    i += extra + 1;
  }
  return true;
}

bool DecodeUtf16(const unsigned char* p, std::size_t n, std::u16string* out) {
  if (n % 2) return false;
  for (std::size_t i = 0; i < n; i += 2) {
    const char16_t c = static_cast<char16_t>(p[i] | (p[i + 1] << 8));
    if (c == 0) return false;
    if (c >= 0xD800 && c <= 0xDBFF) {
      // A high surrogate needs a whole unit after it. The low one is only looked at here and is
      // appended on its own turn.
      if (i + 3 >= n) return false;
      const char16_t low = static_cast<char16_t>(p[i + 2] | (p[i + 3] << 8));
      if (low < 0xDC00 || low > 0xDFFF) return false;
    } else if (c >= 0xDC00 && c <= 0xDFFF) {
      // A low surrogate is valid only straight after a high one; after a finished pair the last
      // unit is a low one, so a second low is refused.
      if (out->empty() || out->back() < 0xD800 || out->back() > 0xDBFF) return false;
    }
    out->push_back(c);
  }
  return true;
}

// The section name of a header line ("[name]", blanks around it), or false.
bool HeaderName(const std::u16string& line, std::u16string* name) {
  const std::u16string t = Trim(line);
  if (t.empty() || t[0] != u'[') return false;
  // The name ends at the first closing bracket and the rest of the line is ignored, so "[a] ;
  // note" is the header of section a. A line without the bracket is an ordinary line.
  const std::size_t close = t.find(u']');
  if (close == std::u16string::npos) return false;
  *name = Trim(t.substr(1, close - 1));
  return true;
}

}  // namespace

bool Win32ParseProfileText(const unsigned char* bytes, std::size_t size, Win32ProfileText* text) {
  text->lines.clear();
  text->utf16 = false;
  if (size > kWin32ProfileMaxBytes) return false;
  std::u16string all;
  bool ok;
  if (size >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE) {
    text->utf16 = true;
    ok = DecodeUtf16(bytes + 2, size - 2, &all);
  } else if (size >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) {
    ok = DecodeUtf8(bytes + 3, size - 3, &all);
  } else {
    ok = DecodeUtf8(bytes, size, &all);
  }
  if (!ok) {
    // Lines are still empty at this point; with the flag cleared too, a write that follows a
    // refused file starts anew as UTF-8.
    text->utf16 = false;
    return false;
  }
  // Every further byte-order mark at the start is skipped as well: a tool that added
  // its own mark before an existing one must not hide the first section header.
  std::size_t start = 0;
  while (start < all.size() && all[start] == u'\uFEFF') ++start;
  // "a\r\nb\n" gives the lines "a" and "b": a final line end adds no empty line, while empty lines
  // in between are kept. After the last line start may be one past the size, which ends the loop.
  while (start < all.size()) {
    std::size_t end = all.find(u'\n', start);
    if (end == std::u16string::npos) end = all.size();
    std::u16string line = all.substr(start, end - start);
    if (!line.empty() && line.back() == u'\r') line.pop_back();
    text->lines.push_back(std::move(line));
    start = end + 1;
  }
  return true;
}

// When several sections share a name the first one counts, for reading and for replacing alike.
long Win32FindProfileSection(const Win32ProfileText& text, const std::u16string& section) {
  const std::u16string wanted = Trim(section);
  std::u16string name;
  for (std::size_t i = 0; i < text.lines.size(); ++i) {
    if (HeaderName(text.lines[i], &name) && SameNoCase(name, wanted)) return static_cast<long>(i);
  }
  return -1;
}

bool Win32FindProfileValue(const Win32ProfileText& text, const std::u16string& section, const std::u16string& key,
                           std::u16string* value) {
  const long header = Win32FindProfileSection(text, section);
  if (header < 0) return false;
  const std::u16string wanted = Trim(key);
  std::u16string name;
  for (std::size_t i = static_cast<std::size_t>(header) + 1; i < text.lines.size(); ++i) {
    const std::u16string& line = text.lines[i];
    // The search stays within this one section; a later section of the same name is not searched.
    if (HeaderName(line, &name)) break;
    // The first equals sign splits the line, so "a=b=c" has the value "b=c". The line ";key=1" has
    // the name ";key" and does not match "key".
    const std::size_t eq = line.find(u'=');
    if (eq == std::u16string::npos) continue;
    if (SameNoCase(Trim(line.substr(0, eq)), wanted)) {
      *value = Trim(line.substr(eq + 1));
      return true;
    }
  }
  return false;
}

void Win32ReplaceProfileSection(Win32ProfileText* text, const std::u16string& section,
                                const std::vector<std::u16string>& lines) {
  const long header = Win32FindProfileSection(*text, section);
  if (header < 0) {
    std::u16string line(1, u'[');
    line += Trim(section);
    line += u']';
    text->lines.push_back(std::move(line));
    text->lines.insert(text->lines.end(), lines.begin(), lines.end());
    return;
  }
  // Everything up to the next header belongs to the section, so blank lines and comments just
  // before that header are replaced as well.
  std::size_t end = static_cast<std::size_t>(header) + 1;
  std::u16string name;
  while (end < text->lines.size() && !HeaderName(text->lines[end], &name)) ++end;
  auto first = text->lines.begin() + header + 1;
  text->lines.erase(first, text->lines.begin() + static_cast<long>(end));
  // The position is worked out again because the erase has invalidated first.
  text->lines.insert(text->lines.begin() + header + 1, lines.begin(), lines.end());
}

std::string Win32RenderProfileText(const Win32ProfileText& text) {
  std::string out;
  if (text.utf16) {
    out.append("\xFF\xFE", 2);
    for (const std::u16string& line : text.lines) {
      for (char16_t c : line) {
        out.push_back(static_cast<char>(c & 0xFF));
        out.push_back(static_cast<char>(c >> 8));
      }
      // The length is given because the text contains zero bytes, at which a plain append would
      // stop.
      out.append("\r\0\n\0", 4);
    }
    return out;
  }
  // No byte-order mark is written here, even when the UTF-8 file that was read had one.
  for (const std::u16string& line : text.lines) {
    out += Win32Utf16ToUtf8(line.c_str());
    out += "\r\n";
  }
  return out;
}

// Leading blanks are not skipped, so a value must come trimmed, as Win32FindProfileValue returns
// it.
std::int32_t Win32ProfileValueToInt(const std::u16string& value) {
  std::size_t i = 0;
  bool negative = false;
  if (i < value.size() && (value[i] == u'-' || value[i] == u'+')) negative = value[i++] == u'-';
  // Unsigned, so that too many digits wrap modulo 2^32 instead of overflowing: "4294967297" gives
  // 1.
  std::uint32_t result = 0;
  // "0x1F" gives 1 * 16 + 15 = 31; "0x" with no hexadecimal digit after it gives 0.
  if (i + 1 < value.size() && value[i] == u'0' && (value[i + 1] == u'x' || value[i + 1] == u'X')) {
    for (i += 2; i < value.size(); ++i) {
      const char16_t c = value[i];
      std::uint32_t digit;
      if (c >= u'0' && c <= u'9') {
        digit = c - u'0';
      } else if (FoldAscii(c) >= u'a' && FoldAscii(c) <= u'f') {
        digit = FoldAscii(c) - u'a' + 10;
      } else {
        break;
      }
      result = result * 16 + digit;
    }
  } else {
    for (; i < value.size() && value[i] >= u'0' && value[i] <= u'9'; ++i) result = result * 10 + (value[i] - u'0');
  }
  // "-5" becomes 0xFFFFFFFB, which reads as -5 once signed.
  if (negative) result = 0u - result;
  return static_cast<std::int32_t>(result);
}
