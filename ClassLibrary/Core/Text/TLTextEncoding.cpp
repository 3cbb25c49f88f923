#include "ClassLibrary/Core/Text/TLTextEncoding.h"

#include <cstring>

#include "ClassLibrary/Core/Text/TLTextCodecs.h"
#include "ClassLibrary/Core/Text/TLWideCString.h"

namespace {

bool IsSingleShiftJis(tl_uint8 b) { return b < 0x80 || (b >= 0xA0 && b <= 0xDF); }

}  // namespace

tl_size TLTextEncodedLength(const tl_wchar* text, tl_size length, tl_uint8 encoding) {
  if (encoding != kTLTextEncodingUtf8 && encoding != kTLTextEncodingSingleByte &&
      encoding != kTLTextEncodingShiftJis && encoding != kTLTextEncodingDoubleByte) {
    return 0;
  }
  if (length == 0) length = TLWcslen(text) + 1;
  tl_size bytes = 0;
  for (tl_size i = 0; i < length; ++i) {
    const tl_wchar u = text[i];
    if (u == 0) {
      // The terminator (or a zero inside the length) counts as one byte and ends the count.
      ++bytes;
      break;
    }
    switch (encoding) {
      case kTLTextEncodingUtf8:
        bytes += u < 0x80 ? 1 : (u < 0x800 ? 2 : 3);
        break;
      case kTLTextEncodingSingleByte:
        bytes += 1;
        break;
      case kTLTextEncodingShiftJis:
        bytes += (u < 0x80 || (u >= 0xFF61 && u <= 0xFF9F)) ? 1 : 2;
        break;
      default:  // double byte
        bytes += u < 0x80 ? 1 : 2;
        break;
    }
  }
  return bytes;
}

tl_size TLTextDecodedLength(const char* text, tl_size length, tl_uint8 encoding) {
  const tl_uint8* bytes = reinterpret_cast<const tl_uint8*>(text);
  if (length == 0 && (encoding == kTLTextEncodingUtf8 || encoding == kTLTextEncodingSingleByte ||
                      encoding == kTLTextEncodingShiftJis || encoding == kTLTextEncodingDoubleByte)) {
    length = std::strlen(text) + 1;
  }
  tl_size count = 0;
  tl_size pos = 0;
  switch (encoding) {
    case kTLTextEncodingUtf8:
      while (pos < length) {
        const tl_uint8 b = bytes[pos];
        if (b == 0) {
          ++count;
          break;
        }
        tl_size n = b < 0x80 ? 1 : ((b & 0xE0) == 0xC0 ? 2 : ((b & 0xF0) == 0xE0 ? 3 : 0));
        if (n == 0 || length - pos < n) break;
        bool cut = false;
        for (tl_size k = 1; k < n; ++k) cut = cut || bytes[pos + k] == 0;
        if (cut) break;
        ++count;
        pos += n;
      }
      return count;
    case kTLTextEncodingSingleByte:
      while (pos < length) {
        ++count;
        if (bytes[pos++] == 0) break;
      }
      return count;
    case kTLTextEncodingShiftJis:
    case kTLTextEncodingDoubleByte:
      while (pos < length) {
        const tl_uint8 b = bytes[pos];
        if (b == 0) break;
        const bool single = encoding == kTLTextEncodingShiftJis ? IsSingleShiftJis(b) : b < 0x80;
        if (single) {
          ++count;
          ++pos;
          continue;
        }
        if (length - pos < 2 || bytes[pos + 1] == 0) break;
        ++count;
        pos += 2;
      }
      return count;
    default:
      return 0;
  }
}

tl_size TLTextEncode(tl_uint8 encoding, char* out, tl_size outSize, const tl_wchar* text, tl_size* inOutLength) {
  if (encoding != kTLTextEncodingUtf8 && encoding != kTLTextEncodingSingleByte && encoding != kTLTextEncodingShiftJis) {
    *inOutLength = 0;
    return 0;
  }
  if (*inOutLength == 0) *inOutLength = TLWcslen(text) + 1;
  if (encoding == kTLTextEncodingUtf8) return TLUtf8Encode(out, outSize, text, inOutLength);
  return TLCp932Encode(out, outSize, text, inOutLength);
}

tl_size TLTextDecode(tl_uint8 encoding, tl_wchar* out, tl_size outCapacity, const char* bytes, tl_size* inOutLength) {
  if (encoding != kTLTextEncodingUtf8 && encoding != kTLTextEncodingSingleByte && encoding != kTLTextEncodingShiftJis) {
    *inOutLength = 0;
    return 0;
  }
  if (*inOutLength == 0) *inOutLength = std::strlen(bytes) + 1;
  if (encoding == kTLTextEncodingUtf8) return TLUtf8Decode(out, outCapacity, bytes, inOutLength);
  return TLCp932Decode(out, outCapacity, bytes, inOutLength);
}

bool TLTextIsDecodable(tl_uint8 encoding, const char* bytes, tl_size length) {
  if (encoding != kTLTextEncodingUtf8) return true;
  if (length == 0) length = std::strlen(bytes) + 1;
  return TLUtf8IsDecodable(bytes, length);
}

bool TLTextIsEncodable(tl_uint8 encoding, const tl_wchar* text, tl_size length) {
  if (encoding != kTLTextEncodingSingleByte && encoding != kTLTextEncodingShiftJis) return true;
  if (length == 0) length = TLWcslen(text) + 1;
  return TLCp932IsEncodable(text, length);
}
