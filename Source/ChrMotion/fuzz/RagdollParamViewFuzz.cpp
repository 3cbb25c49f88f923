// Fuzz harness: a ragdoll bone table from outside, loaded and read as the controllers'
// ragdoll parameter view (flags, bone ids and leg slots).
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "ClassLibrary/Core/System/TLTrace.h"
#include "Source/ChrMotion/ChrMotionHooks.h"
#include "Source/Res/Model/HkxPwvResCap.h"

using namespace NS_ZARN;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  TLTraceSetEnabled(false);
  if (!HkxPwvMan::Create()) std::abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 0xFFFFFFFFu) return 0;
  HkxPwvResCap* c = HkxPwvMan::GetInstance()->LoadHkxPwv(u"c2300", data, static_cast<tl_uint32>(size));
  if (!c) std::abort();
  std::vector<ChrRagdollBoneInfo> bones;
  ChrRagdollParamView view;
  if (ReadRagdollParamView(*c, &bones, &view)) {
    if (view.count <= 0 || view.count > c->GetRigidCount() || !view.bones) std::abort();
    long sum = 0;
    for (tl_int32 i = 0; i < view.count; ++i) {
      if (view.bones[i].legSlot < -8 || view.bones[i].legSlot > 7) std::abort();
      sum += view.bones[i].id + view.bones[i].legSlot;
    }
    (void)sum;
  }
  HkxPwvMan::GetInstance()->ReleaseHkxPwv(c);
  return 0;
}
