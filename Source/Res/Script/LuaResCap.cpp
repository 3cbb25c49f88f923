/*
 * Copies script bytes into the capsule's vector; LoadLua does so only for a new name, and a known
 * name just gains a reference.
 */
#include "Source/Res/Script/LuaResCap.h"

#include <cstring>
#include "ClassLibrary/Core/Reflection/TLReflection.h"

namespace NS_ZARN {

TL_IMPLEMENT_RUNTIME_CLASS(LuaResCap, "LuaResCap");
TL_RUNTIME_BASE_CLASS(LuaResCap, ResCap);

void LuaResCap::LoadImage(const void* bytes, tl_uint32 size) {
  if (!bytes || !size) return;
  // Emptied first, so that a growing resize has no old bytes to move.
  bytes_.clear();
  bytes_.resize(size);
  std::memcpy(bytes_.data(), bytes, size);
}

LuaResCap* LuaMan::LoadLua(const tl_wchar* name, const void* bytes, tl_uint32 size) {
  return LoadCap(name, [&](LuaResCap* c) { c->LoadImage(bytes, size); });
}

}  // namespace NS_ZARN
