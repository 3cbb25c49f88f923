// Fuzz harness: a container from outside (DCX or bare DCP header and its data) pumped by
// the decompression utility into a buffer, step by step, and into a stream that runs
// out of room. Buffers are exactly as large as given, so a write past one is caught.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "ClassLibrary/Core/Compression/TLSimpleDecompressionUtility.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0 || size > (1u << 20)) return 0;
  const tl_uint32 length = static_cast<tl_uint32>(size);
  {
    TLCM::TLSimpleDecompressionUtility utility;
    // The first byte picks a room smaller or larger than most containers promise.
    std::vector<std::uint8_t> out(1 + data[0] * 257u);
    if (utility.OpenMemoryToBuffer(data, length, out.data(), static_cast<tl_uint32>(out.size()), nullptr)) {
      tl_int32 result = 0;
      int passes = 0;
      while ((result = utility.Process(1)) == 0) {
        if (++passes > 1000000) std::abort();  // a pump that never ends
      }
      if (result != 1 && result != -65536) std::abort();
      if (utility.IsOpen()) std::abort();
    }
  }
  {
    TLCM::TLSimpleDecompressionUtility utility;
    // One sink for every run (a fresh megabyte each time would cost more than the run).
    static std::uint8_t sink[1u << 18];
    TLIO::TLMemoryOutputStream out(sink, sizeof sink);
    if (utility.OpenMemoryToStream(data, length, &out, 1000, nullptr)) {
      const tl_int32 result = utility.Process(0);
      if (result != 1 && result != -65536) std::abort();
      utility.Close();
    }
  }
  return 0;
}
