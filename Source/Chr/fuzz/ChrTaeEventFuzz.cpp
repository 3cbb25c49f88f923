// Fuzz harness: a time-act file from outside; every event of every animation is handed
// to a character's time-act handler, in its first frame and in a later one.
#include <cstdint>
#include <vector>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Source/Anim/TaeEvent.h"
#include "Source/Chr/ActionFlags.h"
#include "Source/Chr/ChrTaeAnimEvent.h"
#include "Source/Chr/EnemyIns.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace NS_ZARN;
  if (size > 1u << 20) return 0;
  std::vector<tl_uint8> bytes(data, data + size);
  TaeImage image;
  const char* why = nullptr;
  if (!image.Attach(bytes.data(), static_cast<tl_uint32>(bytes.size()), &why)) return 0;
  EnemyIns* chr = new (16, TLGetDefaultHeap()) EnemyIns(nullptr, nullptr, 0x10000000, u"c2300", -1, nullptr, -1, -1);
  ActionFlags flags;
  ChrTaeAnimEvent handler(nullptr, chr);
  handler.SetActionFlagsForTest(&flags);
  const tl_uint32 n = image.GetAnimationCount();
  for (tl_uint32 i = 0; i < n && i < 256; ++i) {
    const TaeAnimation a = image.GetEntryAnimation(image.GetAnimationEntry(i));
    TaeEventCursor c;
    while (NextEvent(&c, a)) {
      handler.OnEvent(c);
      if (c.type < 0) continue;
      TaeEventCall call;
      call.type = static_cast<tl_uint32>(c.type);
      call.params = c.params;
      call.paramSize = c.paramSize;
      call.begin = 1;
      call.time = c.GetStart();
      call.span[0] = c.GetStart();
      call.span[1] = c.GetEnd();
      handler.Dispatch(call);
    }
  }
  TLDelete(chr);
  return 0;
}
