// The game's graphics resource manager for effects: effect textures are the first
// texture of the texture pack named "s%05d" after the number; the game's blend modes 6
// and 7 and its stage and group masks.
#pragma once

#include "ApplicationLibrary/QFX/ZE4VA/Source/FXHGGraphicsResourceManager.h"
#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace NS_ZARN {

class TpfResCap;

class ZarnFxGraphicsResourceManager : public ZE4VA::FXHGGraphicsResourceManager {
 public:
  // 0 for number 0 (no lookup), for a name no pack has, and for a pack without textures.
  tl_uint32 GetTexture(tl_uint32 number) override;
  // The HG layer's kinds, and 6 -> 1, 7 -> 2.
  tl_int32 GetBlendKind(tl_int32 blendMode, tl_int32 stage) override;
  // Blend mode 6 or above: 1 << 25; else 1 << 24 for a blend kind, 0x101 without.
  tl_uint32 GetStageMask(tl_int32 blendMode, tl_int32 stage) override;
  // 0: 0x101, 2: 1 << 26, any other: 1 << 24.
  tl_uint32 GetDefaultStageMask(tl_int32 index) override;
  // kZarnFxEffectGroup for every index.
  tl_uint32 GetGroupMask(tl_int32 index) override;

 protected:
  // The texture pack of a name (the texture-pack manager's table); null without one.
  virtual TpfResCap* FindTexturePack(const tl_wchar* name);
};

}  // namespace NS_ZARN
