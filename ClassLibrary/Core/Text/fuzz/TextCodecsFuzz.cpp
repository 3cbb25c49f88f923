// Fuzz harness: UTF-8 and code page 932 text from outside, decoded and encoded again.
// The first input byte picks the output capacity, so short buffers are exercised too.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "ClassLibrary/Core/Text/TLTextCodecs.h"

namespace {

using Decode = tl_size (*)(tl_wchar*, tl_size, const char*, tl_size*);
using Encode = tl_size (*)(char*, tl_size, const tl_wchar*, tl_size*);

void RoundTrip(Decode decode, Encode encode, const char* bytes, tl_size length, tl_size capacity) {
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
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) {
    return 0;
  }
  tl_size capacity = data[0];
  const char* bytes = reinterpret_cast<const char*>(data + 1);
  tl_size length = static_cast<tl_size>(size - 1);
  RoundTrip(TLUtf8Decode, TLUtf8Encode, bytes, length, capacity);
  RoundTrip(TLCp932Decode, TLCp932Encode, bytes, length, capacity);
  TLUtf8IsDecodable(bytes, length);
  TLCp932IsDecodable(bytes, length);
  return 0;
}
