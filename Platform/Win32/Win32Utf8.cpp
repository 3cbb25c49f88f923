/*
 * Converts text between UTF-16, UTF-8, host file-name bytes and code page 932. The plain UTF-8
 * pair puts U+FFFD where it cannot convert, while the host-name pair escapes such bytes as lone
 * low surrogates, so that the way back can restore them. The functions that turn UTF-16 into bytes
 * share the header's encoder, and the Shift-JIS path relies on iconv with one converter per
 * thread.
 */
#include "Platform/Win32/Win32Utf8.h"

#include <iconv.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

std::string Win32Utf16ToUtf8(const char16_t* text) {
  std::string out;
  if (text == nullptr) return out;
  for (const char16_t* p = text; *p != 0; ++p) {
    char32_t c = *p;
    if (c >= 0xD800 && c <= 0xDBFF && p[1] >= 0xDC00 && p[1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (p[1] - 0xDC00);
      ++p;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;
    }
    char bytes[4];
    out.append(bytes, static_cast<std::size_t>(Win32EncodeUtf8(c, bytes)));
  }
  return out;
}

std::u16string Win32Utf8ToUtf16(const std::string& s) {
  std::u16string out;
  std::size_t i = 0;
  while (i < s.size()) {
    const unsigned char b = static_cast<unsigned char>(s[i]);
    std::uint32_t c = 0xFFFD;
    std::size_t n = 1;
    if (b < 0x80) {
      c = b;
    } else {
      const int extra = (b >= 0xF0 && b < 0xF8) ? 3 : (b >= 0xE0) ? 2 : (b >= 0xC0) ? 1 : 0;
      // The last continuation byte must lie inside the string; a sequence cut at the end gives
      // U+FFFD for its lead byte and moves on by one.
      if (extra > 0 && i + static_cast<std::size_t>(extra) < s.size()) {
        // Keeps the lead byte's payload: 5, 4 or 3 bits for 1, 2 or 3 further bytes.
        std::uint32_t v = b & (0x3F >> extra);
        bool ok = true;
        for (int k = 1; ok && k <= extra; ++k) {
          const unsigned char t = static_cast<unsigned char>(s[i + k]);
          if ((t & 0xC0) != 0x80) ok = false;
          v = (v << 6) | (t & 0x3F);
        }
        if (ok) {
          c = v;
          n = static_cast<std::size_t>(extra) + 1;
        }
      }
    }
    if (c >= 0x10000 && c <= 0x10FFFF) {
      c -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(c > 0x10FFFF ? 0xFFFD : c));
    }
    i += n;
  }
  return out;
}

std::u16string Win32HostNameToUtf16(const std::string& s) {
  std::u16string out;
  // A sequence never makes more units than it has bytes, so this is room enough.
  out.reserve(s.size());
  std::size_t i = 0;
  while (i < s.size()) {
    const unsigned char b = static_cast<unsigned char>(s[i]);
    if (b < 0x80) {
      out.push_back(b);
      ++i;
      continue;
    }
    // The sequence's length and the least code point of that length (shortest forms only).
    const int extra = (b >= 0xC2 && b <= 0xDF) ? 1 : (b >= 0xE0 && b <= 0xEF) ? 2 : (b >= 0xF0 && b <= 0xF4) ? 3 : 0;
    static constexpr std::uint32_t kLeast[] = {0, 0x80, 0x800, 0x10000};
    std::uint32_t c = 0;
    bool ok = extra > 0 && i + static_cast<std::size_t>(extra) < s.size();
    if (ok) {
      c = b & (0x3F >> extra);
      for (int k = 1; ok && k <= extra; ++k) {
        const unsigned char t = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
        ok = (t & 0xC0) == 0x80;
        c = (c << 6) | (t & 0x3F);
      }
      // Without the least value, 0xE0 0x80 0xAF would decode to '/' and come back as one byte;
      // instead it becomes 0xDCE0 0xDC80 0xDCAF.
      ok = ok && c >= kLeast[extra] && c <= 0x10FFFF && !(c >= 0xD800 && c <= 0xDFFF);
    }
    if (!ok) {
      out.push_back(static_cast<char16_t>(0xDC00 + b));
      ++i;
      continue;
    }
    if (c >= 0x10000) {
      c -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(c));
    }
    i += static_cast<std::size_t>(extra) + 1;
  }
  return out;
}

// On false, out keeps the bytes converted up to the refused unit.
bool Win32Utf16ToHostName(const std::u16string& s, std::string* out) {
  out->clear();
  for (std::size_t i = 0; i < s.size(); ++i) {
    std::uint32_t c = s[i];
    if (c == 0) return false;
    // Pairs are tested before escapes, because the low half of a pair may itself lie in
    // 0xDC80-0xDCFF, as in 0xD83D 0xDC80.
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (s[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xDC80 && c <= 0xDCFF) {
      out->push_back(static_cast<char>(c - 0xDC00));
      continue;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      return false;
    }
    char bytes[4];
    out->append(bytes, static_cast<std::size_t>(Win32EncodeUtf8(c, bytes)));
  }
  return true;
}

namespace {

// Each thread keeps its own converter (a converter must not be shared between
// threads); it is closed when the thread ends.
struct ShiftJisConverter {
  ShiftJisConverter() : handle(iconv_open("UTF-8", "CP932")) {}
  ~ShiftJisConverter() {
    if (handle != reinterpret_cast<iconv_t>(-1)) iconv_close(handle);
  }
  // A copy would close the same handle a second time.
  ShiftJisConverter(const ShiftJisConverter&) = delete;
  ShiftJisConverter& operator=(const ShiftJisConverter&) = delete;
  iconv_t handle;
};

}  // namespace

std::string Win32ShiftJisToUtf8(const char* text, bool* exact) {
  thread_local ShiftJisConverter threadConverter;
  const iconv_t converter = threadConverter.handle;
  std::string out;
  if (exact) *exact = true;
  if (text == nullptr) return out;
  size_t left = std::strlen(text);
  if (converter == reinterpret_cast<iconv_t>(-1)) {
    out.assign(text, left);
    return out;
  }
  // The converter outlives the call, so any state left by the previous text is reset first.
  iconv(converter, nullptr, nullptr, nullptr, nullptr);
  char* in = const_cast<char*>(text);
  char chunk[256];
  while (left > 0) {
    char* dst = chunk;
    size_t room = sizeof chunk;
    // A full chunk ends the call with E2BIG; in and left have advanced, so the next round
    // continues from there.
    const size_t result = iconv(converter, &in, &left, &dst, &room);
    out.append(chunk, static_cast<size_t>(dst - chunk));
    if (result == static_cast<size_t>(-1) && errno != E2BIG) {
      out += '?';  // an invalid or cut character: skip one byte
      if (exact) *exact = false;
      // Stepping over the byte keeps the loop moving; iconv leaves in at the offending character
      // and would report it again.
      ++in;
      --left;
      iconv(converter, nullptr, nullptr, nullptr, nullptr);
    }
  }
  return out;
}
