#include "Source/Draw/ZarnTextureEntity.h"

#include "ClassLibrary/Core/Graphics/TLGPUResource.h"

namespace NS_ZARN {

using TLHG::HGEntity;
using TLHG::HGSystem;

TL_IMPLEMENT_RUNTIME_CLASS(ZarnTextureEntity, "ZarnTextureEntity");
TL_RUNTIME_BASE_CLASS(ZarnTextureEntity, TLHG::HGTextureEntity);
TL_IMPLEMENT_RUNTIME_CLASS(ZarnTextureEntitySeed_TLTexture2D, "ZarnTextureEntitySeed_TLTexture2D");
TL_IMPLEMENT_RUNTIME_CLASS(ZarnTextureEntitySeed_TLTextureCube, "ZarnTextureEntitySeed_TLTextureCube");
TL_IMPLEMENT_RUNTIME_CLASS(ZarnTextureEntitySeed_None, "ZarnTextureEntitySeed_None");

namespace {
template <class T>
HGEntity* TakeTexture(HGEntity* entity, T* texture) {
  if (!entity && texture) texture->ReleaseReference();
  return entity;
}
}  // namespace

HGEntity* ZarnTextureEntitySeed_TLTexture2D::CreateEntity(HGSystem* system, tl_uint32 handle) {
  return TakeTexture(MakeEntity<ZarnTextureEntity>(system, handle, texture), texture);
}

HGEntity* ZarnTextureEntitySeed_TLTextureCube::CreateEntity(HGSystem* system, tl_uint32 handle) {
  return TakeTexture(MakeEntity<ZarnTextureEntity>(system, handle, texture), texture);
}

HGEntity* ZarnTextureEntitySeed_None::CreateEntity(HGSystem* system, tl_uint32 handle) {
  return MakeEntity<ZarnTextureEntity>(system, handle, nullptr);
}

}  // namespace NS_ZARN
