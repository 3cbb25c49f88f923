// Fuzz harness: an effect definition from outside, loaded and reloaded over itself; the
// copy must hold exactly the bytes given, and the form must follow the header. The
// effects library is started, so serialized files go through the effects serializer.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXSystem.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/System/TLTrace.h"
#include "Source/Res/Script/QfxResCap.h"

using namespace NS_ZARN;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  TLTraceSetEnabled(false);
  if (!QfxMan::Create()) std::abort();
  if (!QFX::FXSystemStartup(TLGetDefaultHeap(), 10240, nullptr, nullptr)) std::abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 0xFFFFFFFFu) return 0;
  const tl_uint32 n = static_cast<tl_uint32>(size);
  QfxResCap* c = QfxMan::GetInstance()->LoadQfx(u"fuzz", data, n);
  if (!c) std::abort();
  c->LoadImage(data, n);
  if (c->GetDefinition() && (c->GetSize() != n || std::memcmp(c->GetDefinition(), data, n) != 0)) std::abort();
  if (c->GetInPlaceFlag() != (QfxIsInPlaceResource(data, n) ? 1 : 0)) std::abort();
  QfxMan::GetInstance()->ReleaseQfx(c);
  return 0;
}
