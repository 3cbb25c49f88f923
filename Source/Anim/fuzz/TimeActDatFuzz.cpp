// Fuzz harness: one time-act file from outside, as a cutscene or movie track hands it
// over; every animation is looked up, its name read (as a movie list reads its file
// names) and its events walked both ways.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "Source/Anim/AnimAssert.h"
#include "Source/Anim/TaeDat.h"

namespace {
void Quiet(const char*, tl_int32, const char*) {}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 1u << 20) return 0;
  NS_ZARN::SetAnimAssertHook(&Quiet);
  std::vector<std::uint8_t> bytes(data, data + size);
  NS_ZARN::TimeActDat dat(bytes.empty() ? nullptr : bytes.data(), static_cast<tl_uint32>(bytes.size()));
  NS_ZARN::TaeAnimEvent handler;
  const tl_uint32 count = dat.GetAnimationCount();
  for (tl_uint32 i = 0; i < count && i < 4096; ++i) {
    const NS_ZARN::TaeImage& image = dat.GetImage();
    const tl_uint32 entry = dat.GetAnimationEntry(i);
    const NS_ZARN::TaeAnimation a = dat.FindAnimation(image.GetEntryId(entry));
    const NS_ZARN::TaeAnimation b = image.GetEntryAnimation(entry);
    std::string name;
    if (image.GetAnimationName(image.GetEntryId(entry), &name) && name.size() > NS_ZARN::TaeImage::kMaxNameLength) {
      std::abort();
    }
    NS_ZARN::FireEventsInWindow(b, 0.0f, 100.0f, handler);
    NS_ZARN::TaeEventCursor c;
    while (NS_ZARN::NextEventInWindowByGroup(&c, -1.0f, 10.0f, a)) (void)c.GetParamFloat(0);
    (void)dat.GetEventGroup(a, 0);
  }
  return 0;
}
