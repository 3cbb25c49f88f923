// The draw-plan command entities: containers that each hold one fixed command, or a
// Begin/End pair, whose operands the game rewrites with one packet of the entity's own
// kind (23 to 54; 37 is not used). A plan includes such an entity with an AddDrawPlan
// command, so a plan recorded once can be steered from frame to frame, and kind 21
// switches the fragment off and on.
//
// GetPlan gives the held Begin or Add object for index 0, the End object of a pair for
// index 1, null after. The update payload is the payload of the matching kind-22
// command without its code word. Operands start at 0, except: the clear entity clears
// colour, depth and stencil (flags 7); the flush entity starts with every item default
// and asynchronous.
#pragma once

#include "ApplicationLibrary/ViviDizorera/HGDrawPlan.h"
#include "ApplicationLibrary/ViviDizorera/HGDrawPlanEntity.h"

namespace TLHG {

template <tl_uint32 UpdateCode, class Command>
class HGDrawPlanSingleCommandEntity : public HGDrawPlanContainerEntity {
 public:
  HGDrawPlanSingleCommandEntity(HGSystem* owner, tl_uint32 handle) : HGDrawPlanContainerEntity(owner, handle) {}

  bool ExecuteCommand(tl_uint32 code, HGCommandReader* reader) override {
    if (code != UpdateCode) return HGDrawPlanContainerEntity::ExecuteCommand(code, reader);
    command_.Read(reader);
    return true;
  }
  HGDrawPlan* GetPlan(tl_uint32 index) override { return index == 0 ? &command_ : nullptr; }
  Command* GetCommand() { return &command_; }

 protected:
  Command command_;
};

template <tl_uint32 UpdateCode, class Begin, class End>
class HGDrawPlanPairCommandEntity : public HGDrawPlanContainerEntity {
 public:
  HGDrawPlanPairCommandEntity(HGSystem* owner, tl_uint32 handle) : HGDrawPlanContainerEntity(owner, handle) {}

  bool ExecuteCommand(tl_uint32 code, HGCommandReader* reader) override {
    if (code != UpdateCode) return HGDrawPlanContainerEntity::ExecuteCommand(code, reader);
    begin_.Read(reader);
    return true;
  }
  HGDrawPlan* GetPlan(tl_uint32 index) override {
    if (index == 0) return &begin_;
    if (index == 1) return &end_;
    return nullptr;
  }
  Begin* GetCommand() { return &begin_; }

 protected:
  Begin begin_;
  End end_;
};

// One entity class and its seed class.
#define HG_DRAW_PLAN_COMMAND_ENTITY(Name, ...)                           \
  class Name : public __VA_ARGS__ {                                      \
    TL_DECLARE_RUNTIME_CLASS();                                          \
                                                                         \
   public:                                                               \
    typedef __VA_ARGS__ BaseType;                                        \
    Name(HGSystem* owner, tl_uint32 handle);                             \
  };                                                                     \
  class Name##Seed : public HGDrawPlanContainerEntitySeed {              \
    TL_DECLARE_RUNTIME_CLASS();                                          \
                                                                         \
   public:                                                               \
    HGEntity* CreateEntity(HGSystem* system, tl_uint32 handle) override; \
  }

HG_DRAW_PLAN_COMMAND_ENTITY(HGDrawPlan_AddDrawPlanEntity, HGDrawPlanSingleCommandEntity<23, HGDrawPlan_AddDrawPlan>);
HG_DRAW_PLAN_COMMAND_ENTITY(HGDrawPlan_BeginTargetSurfaceEntity,
                            HGDrawPlanSingleCommandEntity<24, HGDrawPlan_BeginTargetSurface>);
HG_DRAW_PLAN_COMMAND_ENTITY(HGDrawPlan_EndTargetSurfaceEntity,
                            HGDrawPlanSingleCommandEntity<25, HGDrawPlan_EndTargetSurface>);
HG_DRAW_PLAN_COMMAND_ENTITY(HGDrawPlan_AddTargetSurfaceEntity,
                            HGDrawPlanSingleCommandEntity<26, HGDrawPlan_AddTargetSurface>);
HG_DRAW_PLAN_COMMAND_ENTITY(HGDrawPlan_EndPredicatedTilingTargetSurfaceEntity,
                            HGDrawPlanSingleCommandEntity<28, HGDrawPlan_EndPredicatedTilingTargetSurface>);
HG_DRAW_PLAN_COMMAND_ENTITY(HGDrawPlan_BeginTargetCameraEntity,
                            HGDrawPlanSingleCommandEntity<29, HGDrawPlan_BeginTargetCamera>);
HG_DRAW_PLAN_COMMAND_ENTITY(HGDrawPlan_EndTargetCameraEntity,
                            HGDrawPlanSingleCommandEntity<30, HGDrawPlan_EndTargetCamera>);
HG_DRAW_PLAN_COMMAND_ENTITY(HGDrawPlan_BeginTargetSceneEntity,
                            HGDrawPlanSingleCommandEntity<31, HGDrawPlan_BeginTargetScene>);
HG_DRAW_PLAN_COMMAND_ENTITY(HGDrawPlan_EndTargetSceneEntity,
                            HGDrawPlanSingleCommandEntity<32, HGDrawPlan_EndTargetScene>);
HG_DRAW_PLAN_COMMAND_ENTITY(HGDrawPlan_AddTargetSceneEntity,
                            HGDrawPlanPairCommandEntity<33, HGDrawPlan_BeginTargetScene, HGDrawPlan_EndTargetScene>);
HG_DRAW_PLAN_COMMAND_ENTITY(HGDrawPlan_AddCreateRenderTargetEntity,
                            HGDrawPlanPairCommandEntity<34, HGDrawPlan_BeginCreateRenderTarget,
                                                         HGDrawPlan_EndCreateRenderTarget>);
HG_DRAW_PLAN_COMMAND_ENTITY(HGDrawPlan_AddDestroyRenderTargetEntity,
                            HGDrawPlanPairCommandEntity<35, HGDrawPlan_BeginDestroyRenderTarget,
                                                         HGDrawPlan_EndDestroyRenderTarget>);
HG_DRAW_PLAN_COMMAND_ENTITY(HGDrawPlan_AddFlushRenderTargetEntity,
                            HGDrawPlanPairCommandEntity<36, HGDrawPlan_BeginFlushRenderTarget,
                                                         HGDrawPlan_EndFlushRenderTarget>);
HG_DRAW_PLAN_COMMAND_ENTITY(HGDrawPlan_AddClearRenderTargetEntity,
                            HGDrawPlanPairCommandEntity<38, HGDrawPlan_BeginClearRenderTarget,
                                                         HGDrawPlan_EndClearRenderTarget>);
HG_DRAW_PLAN_COMMAND_ENTITY(HGDrawPlan_AddScreenShotEntity,
                            HGDrawPlanPairCommandEntity<39, HGDrawPlan_BeginScreenShot, HGDrawPlan_EndScreenShot>);
HG_DRAW_PLAN_COMMAND_ENTITY(HGDrawPlan_AddCullingCameraEntity,
                            HGDrawPlanSingleCommandEntity<40, HGDrawPlan_AddCullingCamera>);
HG_DRAW_PLAN_COMMAND_ENTITY(HGDrawPlan_AddLightEntity, HGDrawPlanSingleCommandEntity<41, HGDrawPlan_AddLight>);
HG_DRAW_PLAN_COMMAND_ENTITY(HGDrawPlan_AddDrawContextFactoryEntity,
                            HGDrawPlanSingleCommandEntity<42, HGDrawPlan_AddDrawContextFactory>);
HG_DRAW_PLAN_COMMAND_ENTITY(HGDrawPlan_AddCollectorFactoryEntity,
                            HGDrawPlanSingleCommandEntity<43, HGDrawPlan_AddCollectorFactory>);
HG_DRAW_PLAN_COMMAND_ENTITY(HGDrawPlan_AddDrawStageMaskEntity,
                            HGDrawPlanSingleCommandEntity<44, HGDrawPlan_AddDrawStageMask>);
HG_DRAW_PLAN_COMMAND_ENTITY(HGDrawPlan_AddDrawGroupMaskEntity,
                            HGDrawPlanSingleCommandEntity<45, HGDrawPlan_AddDrawGroupMask>);
HG_DRAW_PLAN_COMMAND_ENTITY(HGDrawPlan_AddViewportEntity, HGDrawPlanSingleCommandEntity<46, HGDrawPlan_AddViewport>);
HG_DRAW_PLAN_COMMAND_ENTITY(HGDrawPlan_AddViewportRectEntity,
                            HGDrawPlanSingleCommandEntity<47, HGDrawPlan_AddViewportRect>);
HG_DRAW_PLAN_COMMAND_ENTITY(HGDrawPlan_AddViewportZEntity,
                            HGDrawPlanSingleCommandEntity<48, HGDrawPlan_AddViewportZ>);
HG_DRAW_PLAN_COMMAND_ENTITY(HGDrawPlan_AddSurfaceViewportRectEntity,
                            HGDrawPlanSingleCommandEntity<49, HGDrawPlan_AddSurfaceViewportRect>);
HG_DRAW_PLAN_COMMAND_ENTITY(HGDrawPlan_AddTextureViewportRectEntity,
                            HGDrawPlanSingleCommandEntity<50, HGDrawPlan_AddTextureViewportRect>);
HG_DRAW_PLAN_COMMAND_ENTITY(HGDrawPlan_AddScissorBoxEntity,
                            HGDrawPlanSingleCommandEntity<51, HGDrawPlan_AddScissorBox>);
HG_DRAW_PLAN_COMMAND_ENTITY(HGDrawPlan_AddSurfaceScissorBoxEntity,
                            HGDrawPlanSingleCommandEntity<52, HGDrawPlan_AddSurfaceScissorBox>);
HG_DRAW_PLAN_COMMAND_ENTITY(HGDrawPlan_AddTextureScissorBoxEntity,
                            HGDrawPlanSingleCommandEntity<53, HGDrawPlan_AddTextureScissorBox>);
HG_DRAW_PLAN_COMMAND_ENTITY(HGDrawPlan_AddSwapTextureEntity,
                            HGDrawPlanSingleCommandEntity<54, HGDrawPlan_AddSwapTexture>);

#undef HG_DRAW_PLAN_COMMAND_ENTITY

// Holds its Begin object and, for the resolve texture, a texture viewport rectangle
// and a texture scissor box that the plan walk does not reach (GetPlan gives the Begin
// object only). Kind 27 rewrites the Begin object; the two extra objects then take the
// resolve texture, else the resolve depth-stencil texture, and stay as they were when
// both are 0. A rectangle count above 16 is refused and changes nothing.
class HGDrawPlan_BeginPredicatedTilingTargetSurfaceEntity : public HGDrawPlanContainerEntity {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  HGDrawPlan_BeginPredicatedTilingTargetSurfaceEntity(HGSystem* owner, tl_uint32 handle)
      : HGDrawPlanContainerEntity(owner, handle) {}

  bool ExecuteCommand(tl_uint32 code, HGCommandReader* reader) override;
  HGDrawPlan* GetPlan(tl_uint32 index) override { return index == 0 ? &begin_ : nullptr; }
  HGDrawPlan_BeginPredicatedTilingTargetSurface* GetCommand() { return &begin_; }
  HGDrawPlan_AddTextureViewportRect* GetTextureViewportRect() { return &viewportRect_; }
  HGDrawPlan_AddTextureScissorBox* GetTextureScissorBox() { return &scissorBox_; }

 private:
  HGDrawPlan_BeginPredicatedTilingTargetSurface begin_;
  HGDrawPlan_AddTextureViewportRect viewportRect_;
  HGDrawPlan_AddTextureScissorBox scissorBox_;
};

class HGDrawPlan_BeginPredicatedTilingTargetSurfaceEntitySeed : public HGDrawPlanContainerEntitySeed {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  HGEntity* CreateEntity(HGSystem* system, tl_uint32 handle) override;
};

}  // namespace TLHG
