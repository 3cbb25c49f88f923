// What the game steps and the field ask of the effect spawning layer: the world's block
// effect scenes and their masks, the flush after them, the area and block effect binders,
// the display mask of the coming update, deleting every effect, holding the common
// binder, the effects' camera (the renderer's main camera's view) and the effects'
// environment colour (the map-part colour of the block under the player). The program
// installs the spawning layer's operations; while none are installed (or a slot is null)
// nothing happens and scenes come back 0.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace NS_ZARN {

class GameRend;

struct EffectsLayerHooks {
  tl_uint32 (*createBlockScene)() = nullptr;
  void (*releaseBlockScene)(tl_uint32 scene) = nullptr;
  void (*setBlockSceneMask)(tl_uint32 scene, const tl_uint32 mask[4]) = nullptr;
  void (*flush)() = nullptr;
  void (*loadAreaBinder)(tl_uint32 slot, tl_int32 area) = nullptr;
  void (*releaseAreaBinder)(tl_uint32 slot) = nullptr;
  void (*loadBlockBinder)(tl_uint32 slot, tl_int32 area, tl_int32 block) = nullptr;
  void (*releaseBlockBinder)(tl_uint32 slot) = nullptr;
  void (*requestDisplayMask)(tl_int32 mask) = nullptr;
  void (*deleteAllEffects)() = nullptr;
  void (*holdCommonBinder)() = nullptr;
  void (*setCamera)(GameRend* renderer) = nullptr;
  void (*setEnvColour)(const tl_float32 colour[4]) = nullptr;
};

// The installed operations (null: none).
inline const EffectsLayerHooks*& EffectsLayer() {
  static const EffectsLayerHooks* hooks = nullptr;
  return hooks;
}

}  // namespace NS_ZARN
