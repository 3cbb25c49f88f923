// Fuzz harness: UTF-8 and code page 932 text from outside, decoded and encoded again.
// The first input byte picks the output capacity, so short buffers are exercised too.
// What was decoded encodes and decodes again to the same units: all of it for UTF-8,
// for code page 932 the part before the encoder's stop (a zero unit, or one without a
// code). Well-formed UTF-8 also gives back the very bytes consumed (the decoder does
// not test following bytes, and code page 932 has codes that share a unit, so other
// bytes may differ).
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "ClassLibrary/Core/Text/TLTextCodecs.h"

namespace {

using Decode = tl_size (*)(tl_wchar*, tl_size, const char*, tl_size*);
using Encode = tl_size (*)(char*, tl_size, const tl_wchar*, tl_size*);

// Well-formed UTF-8 of one- to three-byte sequences: each following byte is 10xxxxxx
// and no sequence is longer than its value needs.
bool WellFormedUtf8(const char* text, tl_size length) {
  const auto* p = reinterpret_cast<const std::uint8_t*>(text);
  for (tl_size i = 0; i < length;) {
    const std::uint8_t b = p[i];
    const tl_size n = b < 0x80 ? 1 : (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : 0;
    if (n == 0 || length - i < n) return false;
    for (tl_size k = 1; k < n; ++k) {
      if ((p[i + k] & 0xC0) != 0x80) return false;
    }
    if (n == 2 && b < 0xC2) return false;
    if (n == 3 && b == 0xE0 && p[i + 1] < 0xA0) return false;
    i += n;
  }
  return true;
}

void RoundTrip(Decode decode, Encode encode, const char* bytes, tl_size length, tl_size capacity, bool sameBytes) {
  std::vector<tl_wchar> wide(capacity + 1);
  tl_size consumed = length;
  tl_size chars = decode(wide.data(), capacity, bytes, &consumed);
  if (chars > capacity || consumed > length) {
    std::abort();
  }
  std::vector<char> narrow(chars * 4 + 1);
  tl_size taken = chars;
  tl_size written = encode(narrow.data(), narrow.size(), wide.data(), &taken);
  if (written > narrow.size() || taken > chars) {
    std::abort();
  }
  if (sameBytes && taken != chars) std::abort();  // every unit has a UTF-8 form
  if (sameBytes && WellFormedUtf8(bytes, consumed) &&
      (written != consumed || std::memcmp(narrow.data(), bytes, written) != 0)) {
    std::abort();
  }
  std::vector<tl_wchar> again(taken + 1);
  tl_size reread = written;
  const tl_size units = decode(again.data(), taken, narrow.data(), &reread);
  if (units != taken || reread != written || std::memcmp(again.data(), wide.data(), taken * sizeof(tl_wchar)) != 0) {
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) {
    return 0;
  }
  tl_size capacity = data[0];
  const char* bytes = reinterpret_cast<const char*>(data + 1);
  tl_size length = static_cast<tl_size>(size - 1);
  RoundTrip(TLUtf8Decode, TLUtf8Encode, bytes, length, capacity, true);
  RoundTrip(TLCp932Decode, TLCp932Encode, bytes, length, capacity, false);
  TLUtf8IsDecodable(bytes, length);
  TLCp932IsDecodable(bytes, length);
  return 0;
}
