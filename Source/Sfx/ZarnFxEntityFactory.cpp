#include "Source/Sfx/ZarnFxEntityFactory.h"

TL_IMPLEMENT_RUNTIME_CLASS(NS_ZARN::ZarnFxEntityFactory, "ZarnFxEntityFactory");
TL_RUNTIME_BASE_CLASS(NS_ZARN::ZarnFxEntityFactory, ZE4VA::FXHGEntityFactory);
TL_IMPLEMENT_RUNTIME_CLASS(NS_ZARN::ZarnFXHGDrawEntityCollectorFactoryEntitySeed, "ZarnFXHGDrawEntityCollectorFactoryEntitySeed");
TL_RUNTIME_BASE_CLASS(NS_ZARN::ZarnFXHGDrawEntityCollectorFactoryEntitySeed, ZE4VA::FXHGDrawEntityCollectorFactoryEntitySeed);

namespace NS_ZARN {

tl_uint32 ZarnFxEntityFactory::CreateCollectorFactoryEntity() {
  return CreateFromSeed<ZarnFXHGDrawEntityCollectorFactoryEntitySeed>(kZarnFxCollectorMask);
}

}  // namespace NS_ZARN
