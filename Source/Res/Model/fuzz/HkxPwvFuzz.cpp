// Fuzz harness: a per-rigid-body parameter file from outside, loaded under the one name
// whose data is fixed at load and under another, and every entry read.
#include <cstdint>
#include <cstdlib>

#include "ClassLibrary/Core/System/TLTrace.h"
#include "Source/Res/Model/HkxPwvResCap.h"

using namespace NS_ZARN;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  TLTraceSetEnabled(false);
  if (!HkxPwvMan::Create()) std::abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 0xFFFFFFFFu) return 0;
  for (const tl_wchar* name : {u"c3430", u"c1000"}) {
    HkxPwvResCap* c = HkxPwvMan::GetInstance()->LoadHkxPwv(name, data, static_cast<tl_uint32>(size));
    if (!c) std::abort();
    long sum = c->GetBodyCount() + (c->IsBreakable() ? 1 : 0);
    for (tl_int32 i = -1; i <= c->GetRigidCount(); ++i)
      sum += c->GetRigidValue(i) + c->GetRigidParamId(i) + c->GetRigidKind(i);
    (void)sum;
    HkxPwvMan::GetInstance()->ReleaseHkxPwv(c);
  }
  return 0;
}
