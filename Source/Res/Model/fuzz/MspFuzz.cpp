// Fuzz harness: a relocatable data block from outside; every offset slot is resolved,
// the block it names must lie inside the copy, and every byte from the block to the end
// of the copy is read (a copy shorter than its size, or a block outside it, is seen).
#include <cstdint>
#include <cstdlib>
#include <cstring>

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
  if (c->GetSize() != 0 && (!c->GetImage() || c->GetSize() != size)) std::abort();
  if (c->GetSize() != 0 && std::memcmp(c->GetImage(), data, size) != 0) std::abort();  // kept as loaded
  volatile tl_uint32 sum = c->GetVersion();
  for (tl_int32 slot = -1; slot <= MspResCap::kOffsetSlots; ++slot) {
    const tl_uint8* block = c->GetBlock(slot);
    const tl_uint32 offset = c->GetBlockOffset(slot);
    if ((block != nullptr) != (offset != 0)) std::abort();
    if (!block) continue;
    if (block != c->GetImage() + offset || offset >= c->GetSize()) std::abort();
    if (!MspResCap::IsOffsetDefined(c->GetVersion(), slot)) std::abort();
    for (const tl_uint8* at = block; at < c->GetImage() + c->GetSize(); ++at) sum = sum + *at;
  }
  (void)sum;
  MspMan::GetInstance()->ReleaseMsp(c);
  return 0;
}
