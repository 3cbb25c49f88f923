// Fuzz harness: a relocatable data block from outside; every offset slot is resolved
// and the block it names must lie inside the copy.
#include <cstdint>
#include <cstdlib>

#include "ClassLibrary/Core/System/TLTrace.h"
#include "Source/Res/Model/MspResCap.h"

using namespace NS_ZARN;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  TLTraceSetEnabled(false);
  if (!MspMan::Create()) std::abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 0xFFFFFFFFu) return 0;
  MspResCap* c = MspMan::GetInstance()->LoadMsp(u"fuzz", data, static_cast<tl_uint32>(size));
  if (!c) std::abort();
  for (tl_int32 slot = -1; slot <= MspResCap::kOffsetSlots; ++slot) {
    const tl_uint8* block = c->GetBlock(slot);
    if (block && (block < c->GetImage() || block >= c->GetImage() + c->GetSize())) std::abort();
  }
  MspMan::GetInstance()->ReleaseMsp(c);
  return 0;
}
