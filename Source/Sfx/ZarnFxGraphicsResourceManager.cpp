/*
 * Turns the numbers in effect data into what the HG layer draws with: a texture number becomes a
 * pack name and then an entity handle, and a blend mode becomes a blend kind and a stage mask. The
 * class keeps no state, so the answers depend on the arguments and on which packs are loaded.
 */
#include "Source/Sfx/ZarnFxGraphicsResourceManager.h"

#include <cstdio>

#include "Source/Res/Tex/TexMan.h"
#include "Source/Sfx/ZarnFxEntityFactory.h"

namespace NS_ZARN {

tl_uint32 ZarnFxGraphicsResourceManager::GetTexture(tl_uint32 number) {
  if (number == 0) return 0;
  char narrow[16];
  std::snprintf(narrow, sizeof narrow, "s%05u", static_cast<unsigned>(number));
  tl_wchar name[16] = {};
  // Stops at 15 characters, so the last element stays the terminating zero; number 42 looks up
  // "s00042".
  for (int i = 0; i < 15 && narrow[i]; ++i) name[i] = static_cast<tl_wchar>(narrow[i]);
  TpfResCap* pack = FindTexturePack(name);
  if (!pack || pack->GetTextureCount() == 0) return 0;
  TexHdlResCap* first = pack->GetTexture(0);
  return first ? first->GetEntity() : 0;
}

TpfResCap* ZarnFxGraphicsResourceManager::FindTexturePack(const tl_wchar* name) {
  TpfMan* packs = TpfMan::GetInstance();
  return packs ? packs->FindTpf(name) : nullptr;
}

tl_int32 ZarnFxGraphicsResourceManager::GetBlendKind(tl_int32 blendMode, tl_int32 stage) {
  if (blendMode == 6) return 1;
  if (blendMode == 7) return 2;
  return ZE4VA::FXHGGraphicsResourceManager::GetBlendKind(blendMode, stage);
}

tl_uint32 ZarnFxGraphicsResourceManager::GetStageMask(tl_int32 blendMode, tl_int32 stage) {
  // Tested before the blend kind, so modes 6 and 7 get bit 25 although GetBlendKind gives them a
  // nonzero kind.
  if (blendMode >= 6) return 1u << 25;
  return GetBlendKind(blendMode, stage) != 0 ? 1u << 24 : 0x101u;
}

tl_uint32 ZarnFxGraphicsResourceManager::GetDefaultStageMask(tl_int32 index) {
  if (index == 0) return 0x101u;
  return index == 2 ? 1u << 26 : 1u << 24;
}

tl_uint32 ZarnFxGraphicsResourceManager::GetGroupMask(tl_int32) { return kZarnFxEffectGroup; }

}  // namespace NS_ZARN
