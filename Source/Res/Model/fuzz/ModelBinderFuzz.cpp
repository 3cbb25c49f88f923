// Fuzz harness: a binder from outside, read as an animation binder, an object binder and
// a parts binder (which unpack it into model and animation-package capsules), then
// released; every inner capsule must go with its binder.
#include <cstdint>
#include <cstdlib>

#include "ClassLibrary/Core/System/TLTrace.h"
#include "Source/Res/Model/AnibndResCap.h"
#include "Source/Res/Model/MdlbndResCap.h"

using namespace NS_ZARN;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  TLTraceSetEnabled(false);
  if (!FlverMan::Create() || !AnibndMan::Create() || !ObjbndMan::Create() || !PartsbndMan::Create()) std::abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 0xFFFFFFFFu) return 0;
  const tl_uint32 n = static_cast<tl_uint32>(size);
  AnibndResCap* a = AnibndMan::GetInstance()->LoadAnibnd(u"fuzz", data, n);
  if (!a) std::abort();
  for (tl_int32 i = 0; i < a->GetAnimationCount(); ++i)
    if (!a->GetAnimation(i)->root) std::abort();
  ObjbndResCap* o = ObjbndMan::GetInstance()->LoadObjbnd(u"fuzz", data, n);
  PartsbndResCap* p = PartsbndMan::GetInstance()->LoadPartsbnd(u"fuzz", data, n);
  if (!o || !p) std::abort();
  PartsbndMan::GetInstance()->ReleasePartsbnd(p);
  ObjbndMan::GetInstance()->ReleaseObjbnd(o);
  AnibndMan::GetInstance()->ReleaseAnibnd(a);
  // Nothing is left behind.
  tl_int32 left = 0;
  FlverMan::GetInstance()->GetTable().ForEach([&](ResCap*) { ++left; });
  AnibndMan::GetInstance()->GetTable().ForEach([&](ResCap*) { ++left; });
  if (left) std::abort();
  return 0;
}
