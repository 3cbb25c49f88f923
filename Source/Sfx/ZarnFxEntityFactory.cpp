/*
 * Registers the factory and its collector seed with the runtime class system, then builds both
 * kinds of entity from seeds through the base factory's CreateFromSeed.
 */
#include "Source/Sfx/ZarnFxEntityFactory.h"

#include "Source/Sfx/ZarnFxBlockSceneEntity.h"

TL_IMPLEMENT_RUNTIME_CLASS(NS_ZARN::ZarnFxEntityFactory, "ZarnFxEntityFactory");
TL_RUNTIME_BASE_CLASS(NS_ZARN::ZarnFxEntityFactory, ZE4VA::FXHGEntityFactory);
TL_IMPLEMENT_RUNTIME_CLASS(NS_ZARN::ZarnFXHGDrawEntityCollectorFactoryEntitySeed, "ZarnFXHGDrawEntityCollectorFactoryEntitySeed");
TL_RUNTIME_BASE_CLASS(NS_ZARN::ZarnFXHGDrawEntityCollectorFactoryEntitySeed, ZE4VA::FXHGDrawEntityCollectorFactoryEntitySeed);

namespace NS_ZARN {

tl_uint32 ZarnFxEntityFactory::CreateCollectorFactoryEntity() {
  // The mask covers 1 << 24, 1 << 25 and 1 << 26; the 0x101 stage mask of
  // ZarnFxGraphicsResourceManager shares no bit with it.
  return CreateFromSeed<ZarnFXHGDrawEntityCollectorFactoryEntitySeed>(kZarnFxCollectorMask);
}

tl_uint32 ZarnFxEntityFactory::CreateBlockSceneEntity() {
  return CreateFromSeed<ZarnFxBlockSceneEntitySeed>(0u, 0xFFFFFFFFu, 0u, 0u);
}

}  // namespace NS_ZARN
