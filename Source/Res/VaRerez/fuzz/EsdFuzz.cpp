// Fuzz harness: an ESD file from outside, read by a fresh capsule (the magic test, then
// the VaRerez project reader) and released; a project that is taken must be given back.
#include <cstdint>
#include <cstdlib>

#include "ClassLibrary/Core/System/TLTrace.h"
#include "Source/Res/VaRerez/EsdResCap.h"

using namespace NS_ZARN;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  TLTraceSetEnabled(false);
  if (!EsdMan::Create()) std::abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 0xFFFFFFFFu) return 0;
  EsdResCap* c = EsdMan::GetInstance()->LoadEsd(u"fuzz", data, static_cast<tl_uint32>(size));
  if (!c) std::abort();
  if (c->HasProject()) {
    for (tl_int32 map = 0; map < 4; ++map) c->CreateMachine(nullptr, map);
  }
  EsdMan::GetInstance()->ReleaseEsd(c);
  if (VaRerezManagerImpl::GetInstance()->GetProjectCount() != 0) std::abort();
  return 0;
}
