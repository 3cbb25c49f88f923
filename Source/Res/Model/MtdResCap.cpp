/*
 * Hands a material definition's bytes to the capsule's chunk document and traces a failed read;
 * LoadMtd passes that read to LoadCap as a callback bound to the caller's bytes.
 */
#include "Source/Res/Model/MtdResCap.h"

#include "ClassLibrary/Core/Reflection/TLReflection.h"
#include "ClassLibrary/Core/System/TLTrace.h"

namespace NS_ZARN {

TL_IMPLEMENT_RUNTIME_CLASS(MtdResCap, "MtdResCap");
TL_RUNTIME_BASE_CLASS(MtdResCap, ResCap);

void MtdResCap::LoadImage(const void* bytes, tl_uint32 size) {
  if (!bytes || !size) return;
  if (!file_.LoadFromMemory(bytes, size)) TLTrace("MtdResCap: %ls is not a material definition", GetName());
}

MtdResCap* MtdMan::LoadMtd(const tl_wchar* name, const void* bytes, tl_uint32 size) {
  return LoadCap(name, [&](MtdResCap* c) { c->LoadImage(bytes, size); });
}

}  // namespace NS_ZARN
