#include "ApplicationLibrary/QFX/ZE4VA/Source/FXHGEntityFactory.h"

#include "ApplicationLibrary/ViviDizorera/HGShaderEntity.h"
#include "ClassLibrary/Core/Graphics/TLGPUResource.h"

TL_IMPLEMENT_RUNTIME_CLASS(ZE4VA::FXHGEntityFactory, "FXHGEntityFactory");
TL_IMPLEMENT_RUNTIME_CLASS(ZE4VA::FXHGAddOrderSceneEntity, "FXHGAddOrderSceneEntity");
TL_RUNTIME_BASE_CLASS(ZE4VA::FXHGAddOrderSceneEntity, TLHG::HGAddOrderSceneEntity);
TL_IMPLEMENT_RUNTIME_CLASS(ZE4VA::FXHGAddOrderSceneEntitySeed, "FXHGAddOrderSceneEntitySeed");
TL_RUNTIME_BASE_CLASS(ZE4VA::FXHGAddOrderSceneEntitySeed, TLHG::HGAddOrderSceneEntitySeed);

namespace ZE4VA {

TLHG::HGEntity* FXHGAddOrderSceneEntitySeed::CreateEntity(TLHG::HGSystem* system, tl_uint32 handle) {
  return MakeEntity<FXHGAddOrderSceneEntity>(system, handle, stageMask, groupMask);
}

FXHGEntityFactory::~FXHGEntityFactory() {}

tl_uint32 FXHGEntityFactory::CreateAddOrderSceneEntity() {
  return CreateFromSeed<FXHGAddOrderSceneEntitySeed>(0u, 0xFFFFFFFFu);
}

tl_uint32 FXHGEntityFactory::CreateVertexEntity(TLGR::TLVertexBuffer* buffer, tl_uint32 stride,
                                                TLGR::TLIndexBuffer* indices) {
  if (!system_) return 0;
  const tl_uint32 handle = system_->GetEntityManager()->AllocHandle();
  if (!handle) return 0;
  if (buffer) buffer->AddReference();
  if (indices) indices->AddReference();
  system_->GetWriter()->CreateSeed<TLHG::HGVertexEntitySeed>(handle, buffer, stride, indices);
  return handle;
}

}  // namespace ZE4VA
