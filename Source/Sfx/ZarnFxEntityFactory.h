// The game's effect entity factory: the binding's seeds and the game's own. The effect
// passes' collector factory carries the collector mask of the three effect stages (bits
// 24 to 26) and makes the game's collectors.
#pragma once

#include "ApplicationLibrary/QFX/ZE4VA/Source/FXHGDrawEntityCollectorFactoryEntity.h"
#include "ApplicationLibrary/QFX/ZE4VA/Source/FXHGEntityFactory.h"

namespace NS_ZARN {

// The display group of every game spawn, the group-mask word of its draw entities and the
// group mask the game's resource manager answers: one value.
constexpr tl_uint32 kZarnFxEffectGroup = 8;
// The collector mask of the game's effect collectors: the three effect stage bits.
constexpr tl_uint32 kZarnFxCollectorMask = 0x7000000;

class ZarnFXHGDrawEntityCollectorFactoryEntitySeed : public ZE4VA::FXHGDrawEntityCollectorFactoryEntitySeed {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  using ZE4VA::FXHGDrawEntityCollectorFactoryEntitySeed::FXHGDrawEntityCollectorFactoryEntitySeed;
  // The game's collector factory (ZarnFXHGDrawEntityCollector.h).
  TLHG::HGEntity* CreateEntity(TLHG::HGSystem* system, tl_uint32 handle) override;
};

class ZarnFxEntityFactory : public ZE4VA::FXHGEntityFactory {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  using ZE4VA::FXHGEntityFactory::FXHGEntityFactory;
  // The collector factory of the game's effect passes (mask kZarnFxCollectorMask).
  tl_uint32 CreateCollectorFactoryEntity();
  // An effects block scene (ZarnFxBlockSceneEntity.h): stage mask 0, group mask -1, the
  // two words 0; its draw-group mask starts all ones.
  tl_uint32 CreateBlockSceneEntity();
};

}  // namespace NS_ZARN
