// Not in a unity build: its macros define some twenty entity classes, a unit's worth.
// The target, render-target and tiling commands; the state commands (viewports, scissor
// boxes, masks, factories) are in HGDrawPlanStateCommandEntity.cpp.
#include "ApplicationLibrary/ViviDizorera/HGDrawPlanCommandEntity.h"

#include "ApplicationLibrary/ViviDizorera/HGCommandStream.h"
#include "ApplicationLibrary/ViviDizorera/HGDrawPlanCommandEntityRecords.h"

namespace TLHG {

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
