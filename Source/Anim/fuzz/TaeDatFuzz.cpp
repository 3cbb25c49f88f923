// Fuzz harness: a character's animation binder from outside, loaded into its time-act
// slots; every loaded slot is then walked and looked up as the animation layer does.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "Source/Anim/AnimAssert.h"
#include "Source/Anim/TaeDat.h"

namespace {
void Quiet(const char*, tl_int32, const char*) {}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 1u << 20) return 0;
  NS_ZARN::SetAnimAssertHook(&Quiet);
  std::vector<std::uint8_t> bytes(data, data + size);  // the binder reader may upgrade a legacy header
  NS_ZARN::TaeDat dat(bytes.data(), static_cast<tl_uint32>(bytes.size()));
  dat.ApplyPlayerPatches();
  std::vector<tl_int32> ids;
  dat.CollectAnimationIds(ids);
  NS_ZARN::TaeAnimEvent handler;
  for (tl_int32 id : ids) {
    const NS_ZARN::TaeAnimation a = dat.GetAnimation(static_cast<tl_uint32>(id / 10000), id % 10000);
    NS_ZARN::FireEventsOfStep(a, 1.9f, 0.1f, 2.0f, handler);
    NS_ZARN::TaeEventCursor c;
    while (NS_ZARN::NextEventInWindowByGroup(&c, -1.0f, 10.0f, a)) (void)c.GetParamWord(0);
    (void)a.GetSourceId();
    (void)a.GetCopiedId();
  }
  return 0;
}
