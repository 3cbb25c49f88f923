#include "ClassLibrary/Core/Text/TLTextCodecs.h"

#include <cstring>

#include "ClassLibrary/Core/Text/TLCodePage932Tables.h"
#include "Platform/Win32/Win32Utf8.h"

namespace {

// Bytes in the UTF-8 sequence that starts with b; 0 when b starts none we accept.
tl_size Utf8SequenceLength(tl_uint8 b) {
  if (b < 0x80) return 1;
  if ((b & 0xE0) == 0xC0) return 2;
  if ((b & 0xF0) == 0xE0) return 3;
  return 0;
}

// The code page 932 code of a unit above 0x7F; 0 when it has none.
tl_uint16 Cp932CodeOf(tl_wchar u) {
  const tl_uint16* page = TLTX::cp932::kEncodePages[u >> 8];
  return page ? page[u & 0xFF] : 0;
}

}  // namespace

tl_size TLUtf8Decode(tl_wchar* out, tl_size outCapacity, const char* in, tl_size* inOutLength) {
  const tl_uint8* bytes = reinterpret_cast<const tl_uint8*>(in);
  const tl_size length = *inOutLength;
  tl_size pos = 0;
  tl_size written = 0;
  while (pos < length && written < outCapacity) {
    const tl_uint8 b = bytes[pos];
    const tl_size n = Utf8SequenceLength(b);
    if (n == 0 || length - pos < n) break;
    tl_wchar unit;
    if (n == 1) {
      unit = b;
    } else if (n == 2) {
      unit = static_cast<tl_wchar>(((b & 0x1F) << 6) | (bytes[pos + 1] & 0x3F));
    } else {
      unit = static_cast<tl_wchar>(((b & 0x0F) << 12) | ((bytes[pos + 1] & 0x3F) << 6) | (bytes[pos + 2] & 0x3F));
    }
    out[written++] = unit;
    pos += n;
  }
  *inOutLength = pos;
  return written;
}

tl_size TLUtf8Encode(char* out, tl_size outSize, const tl_wchar* in, tl_size* inOutLength) {
  const tl_size length = *inOutLength;
  tl_size pos = 0;
  tl_size written = 0;
  while (pos < length) {
    char bytes[4];
    const tl_size n = static_cast<tl_size>(Win32EncodeUtf8(in[pos], bytes));
    if (outSize - written < n) break;
    std::memcpy(out + written, bytes, n);
    written += n;
    ++pos;
  }
  *inOutLength = pos;
  return written;
}

bool TLUtf8IsDecodable(const char* bytes, tl_size length) {
  const tl_uint8* p = reinterpret_cast<const tl_uint8*>(bytes);
  tl_size pos = 0;
  while (pos < length) {
    const tl_size n = Utf8SequenceLength(p[pos]);
    if (n == 0 || length - pos < n) return false;
    pos += n;
  }
  return true;
}

bool TLUtf8IsEncodable(const tl_wchar*, tl_size) { return true; }

tl_size TLCp932Decode(tl_wchar* out, tl_size outCapacity, const char* in, tl_size* inOutLength) {
  const tl_uint8* bytes = reinterpret_cast<const tl_uint8*>(in);
  const tl_size length = *inOutLength;
  tl_size pos = 0;
  tl_size written = 0;
  while (pos < length && written < outCapacity) {
    const tl_uint8 b = bytes[pos];
    if (TLTX::cp932::IsLeadByte(b)) {
      if (length - pos < 2) break;
      out[written++] = TLTX::cp932::kDecodePages[b][bytes[pos + 1]];
      pos += 2;
    } else {
      out[written++] = TLTX::cp932::kDecodePages[0][b];
      pos += 1;
    }
  }
  *inOutLength = pos;
  return written;
}

tl_size TLCp932Encode(char* out, tl_size outSize, const tl_wchar* in, tl_size* inOutLength) {
  const tl_size length = *inOutLength;
  tl_size pos = 0;
  tl_size written = 0;
  while (pos < length && written < outSize) {
    const tl_wchar u = in[pos];
    if (u < 0x80) {
      out[written++] = static_cast<char>(u);
      ++pos;
      if (u == 0) break;
      continue;
    }
    const tl_uint16 code = Cp932CodeOf(u);
    if (code == 0) break;
    if (code < 0x100) {
      out[written++] = static_cast<char>(code);
    } else {
      if (outSize - written < 2) break;
      out[written] = static_cast<char>(code >> 8);
      out[written + 1] = static_cast<char>(code & 0xFF);
      written += 2;
    }
    ++pos;
  }
  *inOutLength = pos;
  return written;
}

bool TLCp932IsDecodable(const char*, tl_size) { return true; }

bool TLCp932IsEncodable(const tl_wchar* text, tl_size length) {
  for (tl_size i = 0; i < length; ++i) {
    const tl_wchar u = text[i];
    if (u == 0) return true;
    if (u >= 0x80 && Cp932CodeOf(u) == 0) return false;
  }
  return true;
}
