// Not in a unity build: its macros define some forty entity classes, a unit's worth.
#include "ApplicationLibrary/ViviDizorera/HGDrawPlanCommandEntity.h"

#include "ApplicationLibrary/ViviDizorera/HGCommandStream.h"

namespace TLHG {

// Registrations, the seed's CreateEntity and, unless given below, a constructor that
// leaves the operands 0.
#define HG_DRAW_PLAN_COMMAND_ENTITY_RECORDS(Name)                                                  \
  TL_IMPLEMENT_RUNTIME_CLASS(Name, #Name);                                                         \
  TL_RUNTIME_BASE_CLASS(Name, HGDrawPlanContainerEntity);                                          \
  TL_IMPLEMENT_RUNTIME_CLASS(Name##Seed, #Name "Seed");                                            \
  TL_RUNTIME_BASE_CLASS(Name##Seed, HGDrawPlanContainerEntitySeed);                                \
  TL_RUNTIME_CONSTRUCTOR(Name##Seed, #Name "Seed");                                                \
  HGEntity* Name##Seed::CreateEntity(HGSystem* system, tl_uint32 handle) {                         \
    return MakeEntity<Name>(system, handle);                                                       \
  }
#define HG_DRAW_PLAN_COMMAND_ENTITY_PLAIN(Name) \
  HG_DRAW_PLAN_COMMAND_ENTITY_RECORDS(Name)     \
  Name::Name(HGSystem* owner, tl_uint32 handle) : BaseType(owner, handle) {}

HG_DRAW_PLAN_COMMAND_ENTITY_PLAIN(HGDrawPlan_AddDrawPlanEntity)
HG_DRAW_PLAN_COMMAND_ENTITY_PLAIN(HGDrawPlan_BeginTargetSurfaceEntity)
HG_DRAW_PLAN_COMMAND_ENTITY_PLAIN(HGDrawPlan_EndTargetSurfaceEntity)
HG_DRAW_PLAN_COMMAND_ENTITY_PLAIN(HGDrawPlan_AddTargetSurfaceEntity)
HG_DRAW_PLAN_COMMAND_ENTITY_PLAIN(HGDrawPlan_EndPredicatedTilingTargetSurfaceEntity)
HG_DRAW_PLAN_COMMAND_ENTITY_PLAIN(HGDrawPlan_BeginTargetCameraEntity)
HG_DRAW_PLAN_COMMAND_ENTITY_PLAIN(HGDrawPlan_EndTargetCameraEntity)
HG_DRAW_PLAN_COMMAND_ENTITY_PLAIN(HGDrawPlan_BeginTargetSceneEntity)
HG_DRAW_PLAN_COMMAND_ENTITY_PLAIN(HGDrawPlan_EndTargetSceneEntity)
HG_DRAW_PLAN_COMMAND_ENTITY_PLAIN(HGDrawPlan_AddTargetSceneEntity)
HG_DRAW_PLAN_COMMAND_ENTITY_PLAIN(HGDrawPlan_AddCreateRenderTargetEntity)
HG_DRAW_PLAN_COMMAND_ENTITY_PLAIN(HGDrawPlan_AddDestroyRenderTargetEntity)
HG_DRAW_PLAN_COMMAND_ENTITY_RECORDS(HGDrawPlan_AddFlushRenderTargetEntity)
HG_DRAW_PLAN_COMMAND_ENTITY_RECORDS(HGDrawPlan_AddClearRenderTargetEntity)
HG_DRAW_PLAN_COMMAND_ENTITY_PLAIN(HGDrawPlan_AddScreenShotEntity)
HG_DRAW_PLAN_COMMAND_ENTITY_PLAIN(HGDrawPlan_AddCullingCameraEntity)
HG_DRAW_PLAN_COMMAND_ENTITY_PLAIN(HGDrawPlan_AddLightEntity)
HG_DRAW_PLAN_COMMAND_ENTITY_PLAIN(HGDrawPlan_AddDrawContextFactoryEntity)
HG_DRAW_PLAN_COMMAND_ENTITY_PLAIN(HGDrawPlan_AddCollectorFactoryEntity)
HG_DRAW_PLAN_COMMAND_ENTITY_PLAIN(HGDrawPlan_AddDrawStageMaskEntity)
HG_DRAW_PLAN_COMMAND_ENTITY_PLAIN(HGDrawPlan_AddDrawGroupMaskEntity)
HG_DRAW_PLAN_COMMAND_ENTITY_PLAIN(HGDrawPlan_AddViewportEntity)
HG_DRAW_PLAN_COMMAND_ENTITY_PLAIN(HGDrawPlan_AddViewportRectEntity)
HG_DRAW_PLAN_COMMAND_ENTITY_PLAIN(HGDrawPlan_AddViewportZEntity)
HG_DRAW_PLAN_COMMAND_ENTITY_PLAIN(HGDrawPlan_AddSurfaceViewportRectEntity)
HG_DRAW_PLAN_COMMAND_ENTITY_PLAIN(HGDrawPlan_AddTextureViewportRectEntity)
HG_DRAW_PLAN_COMMAND_ENTITY_PLAIN(HGDrawPlan_AddScissorBoxEntity)
HG_DRAW_PLAN_COMMAND_ENTITY_PLAIN(HGDrawPlan_AddSurfaceScissorBoxEntity)
HG_DRAW_PLAN_COMMAND_ENTITY_PLAIN(HGDrawPlan_AddTextureScissorBoxEntity)
HG_DRAW_PLAN_COMMAND_ENTITY_PLAIN(HGDrawPlan_AddSwapTextureEntity)
HG_DRAW_PLAN_COMMAND_ENTITY_RECORDS(HGDrawPlan_BeginPredicatedTilingTargetSurfaceEntity)

#undef HG_DRAW_PLAN_COMMAND_ENTITY_PLAIN
#undef HG_DRAW_PLAN_COMMAND_ENTITY_RECORDS

// A fresh flush resolves the whole surface to the texture's origin with the default
// parameters, asynchronously.
HGDrawPlan_AddFlushRenderTargetEntity::HGDrawPlan_AddFlushRenderTargetEntity(HGSystem* owner, tl_uint32 handle)
    : BaseType(owner, handle) {
  begin_.m_flags = HGDrawPlan_BeginFlushRenderTarget::kDefaultSrcRect |
                   HGDrawPlan_BeginFlushRenderTarget::kDefaultDstPoint |
                   HGDrawPlan_BeginFlushRenderTarget::kDefaultParam;
  begin_.m_isAsync = 1;
}

// A fresh clear clears colour, depth and stencil.
HGDrawPlan_AddClearRenderTargetEntity::HGDrawPlan_AddClearRenderTargetEntity(HGSystem* owner, tl_uint32 handle)
    : BaseType(owner, handle) {
  begin_.m_clearFlag = 7;
}

bool HGDrawPlan_BeginPredicatedTilingTargetSurfaceEntity::ExecuteCommand(tl_uint32 code, HGCommandReader* reader) {
  if (code != 27) return HGDrawPlanContainerEntity::ExecuteCommand(code, reader);
  if (begin_.Read(reader)) {
    const tl_uint32 texture = begin_.m_hResolveTextureEntity ? begin_.m_hResolveTextureEntity
                                                             : begin_.m_hResolveDepthStencilTextureEntity;
    if (texture) {
      viewportRect_.m_hTextureEntity = texture;
      scissorBox_.m_hTextureEntity = texture;
    }
  }
  return true;
}

}  // namespace TLHG
