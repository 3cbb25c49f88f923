// Fuzz harness: the load-game step's view of a slot image's header over bytes from
// outside, of any length up to a slot image. Every word inside the bytes reads back as
// its little-endian bytes; every word beyond them, and every index outside the header,
// reads 0.
#include <cstdint>
#include <cstdlib>

#include "Source/Sys/GameMan/GameMan.h"
#include "Source/Task/LoadGameStep.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const tl_uint32 length =
      size > NS_ZARN::GameMan::kSlotImageSize ? NS_ZARN::GameMan::kSlotImageSize : static_cast<tl_uint32>(size);
  const NS_ZARN::SaveFileHelper helper(size ? data : nullptr, length);
  for (tl_int32 i = -1; i <= NS_ZARN::SaveFileHelper::kHeaderWords; ++i) {
    const tl_int32 word = helper.GetHeaderWord(i);
    const bool inside =
        i >= 0 && i < NS_ZARN::SaveFileHelper::kHeaderWords && static_cast<tl_uint32>(i) * 4 + 4 <= length;
    if (!inside) {
      if (word != 0) std::abort();
      continue;
    }
    const std::uint8_t* p = data + i * 4;
    const std::uint32_t expected = static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
                                   static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
    if (static_cast<std::uint32_t>(word) != expected) std::abort();
  }
  if (helper.GetMapId() != helper.GetHeaderWord(1)) std::abort();
  return 0;
}
