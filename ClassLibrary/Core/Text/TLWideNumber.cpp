#include "ClassLibrary/Core/Text/TLWideNumber.h"

#include <cstdlib>

namespace {

bool IsSpace(tl_wchar c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); }
bool IsDigit(tl_wchar c) { return c >= u'0' && c <= u'9'; }

}  // namespace

tl_int32 TLWcstol10(const tl_wchar* text, const tl_wchar** end) {
  const tl_wchar* p = text;
  while (IsSpace(*p)) ++p;
  bool negative = false;
  if (*p == u'+' || *p == u'-') {
    negative = *p == u'-';
    ++p;
  }
  if (!IsDigit(*p)) {
    if (end) *end = text;
    return 0;
  }
  // Accumulate the magnitude, saturating just above the 32-bit range.
  tl_int64 value = 0;
  for (; IsDigit(*p); ++p) {
    if (value <= 0x80000000LL) value = value * 10 + (*p - u'0');
  }
  if (end) *end = p;
  if (negative) return value >= 0x80000000LL ? static_cast<tl_int32>(-0x7FFFFFFF - 1) : static_cast<tl_int32>(-value);
  return value > 0x7FFFFFFFLL ? 0x7FFFFFFF : static_cast<tl_int32>(value);
}

tl_float64 TLWtof(const tl_wchar* text) {
  // Copy the longest prefix that forms a number into ASCII and let strtod read it.
  char buffer[512];
  tl_size n = 0;
  const tl_wchar* p = text;
  while (IsSpace(*p)) ++p;
  auto put = [&](tl_wchar c) {
    if (n + 1 < sizeof(buffer)) buffer[n++] = static_cast<char>(c);
  };
  if (*p == u'+' || *p == u'-') put(*p++);
  bool digits = false;
  while (IsDigit(*p)) put(*p++), digits = true;
  if (*p == u'.') {
    put(*p++);
    while (IsDigit(*p)) put(*p++), digits = true;
  }
  if (!digits) return 0.0;
  if (*p == u'e' || *p == u'E') {
    const tl_wchar* q = p + 1;
    if (*q == u'+' || *q == u'-') ++q;
    if (IsDigit(*q)) {
      while (p != q) put(*p++);
      while (IsDigit(*p)) put(*p++);
    }
  }
  buffer[n] = 0;
  return std::strtod(buffer, nullptr);
}
