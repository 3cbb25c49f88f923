// Fuzz harness: the load-game step's view of a slot image over bytes from outside. As the
// step does, the bytes fill a zeroed buffer of a whole slot image, the game manager reads
// the slot from it (over the game manager's test companions) and, when the read succeeds,
// the helper reads the image's header for the map and the slot word. Every header word
// reads back as its little-endian bytes (0 past the bytes given, as the zeroed buffer
// holds there) and every index outside the header reads 0; a helper over the bytes alone,
// of any length up to a slot image, reads the same words where they lie inside them.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Source/Sys/GameMan/GameMan.h"
#include "Source/Sys/GameMan/tests/GameManFakes.h"
#include "Source/Task/LoadGameStep.h"

namespace {

std::uint32_t WordAt(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const tl_uint32 length =
      size > NS_ZARN::GameMan::kSlotImageSize ? NS_ZARN::GameMan::kSlotImageSize : static_cast<tl_uint32>(size);
  std::vector<std::uint8_t> image(NS_ZARN::GameMan::kSlotImageSize, 0);
  if (length) std::memcpy(image.data(), data, length);

  const NS_ZARN::SaveFileHelper alone(length ? data : nullptr, length);
  const NS_ZARN::SaveFileHelper whole(image.data(), NS_ZARN::GameMan::kSlotImageSize);
  if (whole.GetImageSize() != NS_ZARN::GameMan::kSlotImageSize || whole.GetImage() != image.data()) std::abort();
  for (tl_int32 i = -1; i <= NS_ZARN::SaveFileHelper::kHeaderWords; ++i) {
    const bool header = i >= 0 && i < NS_ZARN::SaveFileHelper::kHeaderWords;
    if (!header) {
      if (alone.GetHeaderWord(i) != 0 || whole.GetHeaderWord(i) != 0) std::abort();
      continue;
    }
    if (static_cast<std::uint32_t>(whole.GetHeaderWord(i)) != WordAt(image.data() + i * 4)) std::abort();
    const bool inside = static_cast<tl_uint32>(i) * 4 + 4 <= length;
    if (alone.GetHeaderWord(i) != (inside ? whole.GetHeaderWord(i) : 0)) std::abort();
  }
  if (alone.GetMapId() != alone.GetHeaderWord(1) || whole.GetMapId() != whole.GetHeaderWord(1)) std::abort();

  // The whole image read as a slot, as the step reads it before it asks the helper.
  gamemantest::ScopedGameMan scope;
  NS_ZARN::GameMan& man = scope.man();
  if (man.DeserializeSaveSlot(image.data())) {
    const NS_ZARN::SaveFileHelper helper(image.data(), NS_ZARN::GameMan::kSlotImageSize);
    if (helper.GetMapId() != whole.GetMapId() || helper.GetHeaderWord(2) != whole.GetHeaderWord(2)) std::abort();
    if (man.ownChrStateSize < 0 || man.ownObjStateSize < 0) std::abort();
  }
  return 0;
}
