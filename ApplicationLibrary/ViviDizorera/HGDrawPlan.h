// Draw-plan commands and their objects. A draw plan is the ordered script by which the
// graphics thread renders a picture: which targets to bind, which camera and scene to
// draw, where to clear, resolve, stretch or grab the screen. The game thread records it
// command by command (kind-22 packets to a draw-plan entity); the entity turns each
// command into one command object, or a Begin and an End object for the single
// commands, and keeps them in order.
//
// A command code is form << 16 | number: form 1 Begin (opens a block), 2 End (closes
// it), 3 Add (applies to the enclosing block), 0 single (recorded as one packet, kept as
// an empty Begin/End block). Code 0 is the end-of-plan token, never recorded.
//
// Payload rule as for every packet: words at 4, flag bytes anywhere, colour blocks (four
// floats) at 16. The presence words of the flush parameters and of the tiling blocks
// (not 0: the item follows) are address-sized fields, written and read as addresses.
// A flag byte that is not 0 means "default": the optional item is absent; 0 is
// followed by the item.
// Rectangles are four signed words left, top, right, bottom.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace TLHG {

class HGCommandReader;

// Packet kinds of the draw-plan entities.
enum : tl_uint32 {
  kHGCmdExecuteDrawPlan = 19,   // u32 scratch size: the plan runs at once
  kHGCmdAppendDrawPlan = 22,    // one draw-plan command
};

// Forms (high half of a command code).
constexpr tl_uint32 kHGDrawPlanBegin = 0x10000u;
constexpr tl_uint32 kHGDrawPlanEnd = 0x20000u;
constexpr tl_uint32 kHGDrawPlanAdd = 0x30000u;

// Command numbers (low half).
constexpr tl_uint32 kHGDrawPlanDrawPlan = 1;
constexpr tl_uint32 kHGDrawPlanTargetSurface = 2;
constexpr tl_uint32 kHGDrawPlanPredicatedTilingTargetSurface = 3;
constexpr tl_uint32 kHGDrawPlanTargetCamera = 4;
constexpr tl_uint32 kHGDrawPlanTargetScene = 5;
constexpr tl_uint32 kHGDrawPlanCreateRenderTarget = 6;
constexpr tl_uint32 kHGDrawPlanDestroyRenderTarget = 7;
constexpr tl_uint32 kHGDrawPlanFlushRenderTarget = 8;
constexpr tl_uint32 kHGDrawPlanClearRenderTarget = 9;
constexpr tl_uint32 kHGDrawPlanScreenShot = 10;
constexpr tl_uint32 kHGDrawPlanCullingCamera = 11;
constexpr tl_uint32 kHGDrawPlanLight = 12;
constexpr tl_uint32 kHGDrawPlanDrawContextFactory = 13;
constexpr tl_uint32 kHGDrawPlanCollectorFactory = 14;
constexpr tl_uint32 kHGDrawPlanDrawStageMask = 15;
constexpr tl_uint32 kHGDrawPlanDrawGroupMask = 16;
constexpr tl_uint32 kHGDrawPlanViewport = 17;
constexpr tl_uint32 kHGDrawPlanViewportRect = 18;
constexpr tl_uint32 kHGDrawPlanViewportZ = 19;
constexpr tl_uint32 kHGDrawPlanSurfaceViewportRect = 20;
constexpr tl_uint32 kHGDrawPlanTextureViewportRect = 21;
constexpr tl_uint32 kHGDrawPlanScissorBox = 22;
constexpr tl_uint32 kHGDrawPlanSurfaceScissorBox = 23;
constexpr tl_uint32 kHGDrawPlanTextureScissorBox = 24;
constexpr tl_uint32 kHGDrawPlanSwapTexture = 25;
constexpr tl_uint32 kHGDrawPlanFlushRenderTargetOwn = 26;
constexpr tl_uint32 kHGDrawPlanStretchRect = 27;

// The rectangle arrays of a predicated-tiling command hold this many entries.
constexpr tl_uint32 kHGDrawPlanMaxTilingRects = 16;

struct HGDrawPlanRect {
  tl_int32 left;
  tl_int32 top;
  tl_int32 right;
  tl_int32 bottom;
};

struct HGDrawPlanViewport {
  HGDrawPlanRect rect;
  tl_float32 minZ;
  tl_float32 maxZ;
};

// The resolve parameter block of a flush. pClearColor is null or points at the
// command's own clear colour.
struct HGResolveParameters {
  tl_int32 ColorExpBias;
  const tl_float32* pClearColor;
  tl_float32 ClearZ;
  tl_uint32 ClearStencil;
  tl_int32 bChangeFormat;
  tl_uint32 NewColorFormat;
  tl_int32 NewColorExpBias;
  tl_uint32 NewDepthFormat;
};

struct HGResolveClearParameters {
  tl_uint32 ColorFormat;
  tl_int32 ColorExpBias;
  tl_uint32 DepthFormat;
};

// The tiling and resolve blocks of a predicated-tiling command as the decoder finds
// them: the references are null for an absent item (the rectangles are used only for
// a count above 0).
struct HGDrawPlanTilingBlock {
  tl_uint32 flag;
  const HGDrawPlanRect* rects;
  const tl_float32* clearColor;
  tl_float32 clearZ;
  tl_uint32 clearStencil;
};
struct HGDrawPlanResolveBlock {
  tl_uint32 flag;
  const HGDrawPlanRect* rects;
  const tl_float32* clearColor;
  tl_float32 clearZ;
  tl_uint32 clearStencil;
  const HGResolveClearParameters* clearParam;
};

// The base of every command object: a plain record told apart by its code.
class HGDrawPlan {
 public:
  explicit HGDrawPlan(tl_uint32 code) : m_code(code) {}
  virtual ~HGDrawPlan() {}
  HGDrawPlan(const HGDrawPlan&) = delete;
  HGDrawPlan& operator=(const HGDrawPlan&) = delete;

  // Writes the fields to the trace output, one "name = value" line each, indented by
  // that many spaces; the base writes nothing.
  virtual void Dump(tl_int32 indent) const;

  tl_uint32 GetCode() const { return m_code; }
  tl_uint32 GetNumber() const { return m_code & 0xFFFFu; }
  tl_uint32 GetForm() const { return m_code >> 16; }

  tl_uint32 m_code;
};

template <tl_uint32 N>
class HGDrawPlan_Begin : public HGDrawPlan {
 public:
  HGDrawPlan_Begin() : HGDrawPlan(kHGDrawPlanBegin | N) {}
};
template <tl_uint32 N>
class HGDrawPlan_End : public HGDrawPlan {
 public:
  HGDrawPlan_End() : HGDrawPlan(kHGDrawPlanEnd | N) {}
  // Ends carry no operands.
  bool Read(HGCommandReader*) { return true; }
};
template <tl_uint32 N>
class HGDrawPlan_Add : public HGDrawPlan {
 public:
  HGDrawPlan_Add() : HGDrawPlan(kHGDrawPlanAdd | N) {}
};

// The end-of-plan token that the plan walk yields after the last command.
class HGDrawPlan_None : public HGDrawPlan {
 public:
  HGDrawPlan_None() : HGDrawPlan(0) {}
  static HGDrawPlan_None* GetInstance();
};

// Every concrete class below: operands 0 when made, Read(reader) takes its payload
// (the packet's data after the command code) and answers whether it was accepted.

class HGDrawPlan_EndDrawPlan : public HGDrawPlan_End<kHGDrawPlanDrawPlan> {};
class HGDrawPlan_EndTargetSurface : public HGDrawPlan_End<kHGDrawPlanTargetSurface> {};
class HGDrawPlan_EndPredicatedTilingTargetSurface : public HGDrawPlan_End<kHGDrawPlanPredicatedTilingTargetSurface> {};
class HGDrawPlan_EndTargetCamera : public HGDrawPlan_End<kHGDrawPlanTargetCamera> {};
class HGDrawPlan_EndTargetScene : public HGDrawPlan_End<kHGDrawPlanTargetScene> {};
class HGDrawPlan_EndCreateRenderTarget : public HGDrawPlan_End<kHGDrawPlanCreateRenderTarget> {};
class HGDrawPlan_EndDestroyRenderTarget : public HGDrawPlan_End<kHGDrawPlanDestroyRenderTarget> {};
class HGDrawPlan_EndFlushRenderTarget : public HGDrawPlan_End<kHGDrawPlanFlushRenderTarget> {};
class HGDrawPlan_EndClearRenderTarget : public HGDrawPlan_End<kHGDrawPlanClearRenderTarget> {};
class HGDrawPlan_EndScreenShot : public HGDrawPlan_End<kHGDrawPlanScreenShot> {};
class HGDrawPlan_EndFlushRenderTarget_Own : public HGDrawPlan_End<kHGDrawPlanFlushRenderTargetOwn> {};
class HGDrawPlan_EndStretchRect : public HGDrawPlan_End<kHGDrawPlanStretchRect> {};

class HGDrawPlan_BeginDrawPlan : public HGDrawPlan_Begin<kHGDrawPlanDrawPlan> {
 public:
  bool Read(HGCommandReader*) { return true; }
};

// Classes whose operands are one handle or mask word.
#define HG_DRAW_PLAN_ONE_WORD_CLASS(Class, Base, field) \
  class Class : public Base {                           \
   public:                                              \
    bool Read(HGCommandReader* reader);                 \
    void Dump(tl_int32 indent) const override;          \
    tl_uint32 field = 0;                                \
  }

HG_DRAW_PLAN_ONE_WORD_CLASS(HGDrawPlan_BeginTargetCamera, HGDrawPlan_Begin<kHGDrawPlanTargetCamera>, m_hCameraEntity);
HG_DRAW_PLAN_ONE_WORD_CLASS(HGDrawPlan_BeginTargetScene, HGDrawPlan_Begin<kHGDrawPlanTargetScene>, m_hSceneEntity);
HG_DRAW_PLAN_ONE_WORD_CLASS(HGDrawPlan_BeginCreateRenderTarget, HGDrawPlan_Begin<kHGDrawPlanCreateRenderTarget>,
                            m_hSurfaceEntity);
HG_DRAW_PLAN_ONE_WORD_CLASS(HGDrawPlan_BeginDestroyRenderTarget, HGDrawPlan_Begin<kHGDrawPlanDestroyRenderTarget>,
                            m_hSurfaceEntity);
HG_DRAW_PLAN_ONE_WORD_CLASS(HGDrawPlan_BeginScreenShot, HGDrawPlan_Begin<kHGDrawPlanScreenShot>, m_hScreenShotEntity);
HG_DRAW_PLAN_ONE_WORD_CLASS(HGDrawPlan_AddCullingCamera, HGDrawPlan_Add<kHGDrawPlanCullingCamera>,
                            m_hCullingCameraEntity);
HG_DRAW_PLAN_ONE_WORD_CLASS(HGDrawPlan_AddLight, HGDrawPlan_Add<kHGDrawPlanLight>, m_hLightEntity);
HG_DRAW_PLAN_ONE_WORD_CLASS(HGDrawPlan_AddDrawContextFactory, HGDrawPlan_Add<kHGDrawPlanDrawContextFactory>,
                            m_hDrawContextFactoryEntity);
HG_DRAW_PLAN_ONE_WORD_CLASS(HGDrawPlan_AddCollectorFactory, HGDrawPlan_Add<kHGDrawPlanCollectorFactory>,
                            m_hCollectorFactory);
HG_DRAW_PLAN_ONE_WORD_CLASS(HGDrawPlan_AddDrawStageMask, HGDrawPlan_Add<kHGDrawPlanDrawStageMask>, m_drawStageMask);
HG_DRAW_PLAN_ONE_WORD_CLASS(HGDrawPlan_AddDrawGroupMask, HGDrawPlan_Add<kHGDrawPlanDrawGroupMask>, m_drawGroupMask);
HG_DRAW_PLAN_ONE_WORD_CLASS(HGDrawPlan_AddSurfaceViewportRect, HGDrawPlan_Add<kHGDrawPlanSurfaceViewportRect>,
                            m_hSurfaceEntity);
HG_DRAW_PLAN_ONE_WORD_CLASS(HGDrawPlan_AddTextureViewportRect, HGDrawPlan_Add<kHGDrawPlanTextureViewportRect>,
                            m_hTextureEntity);
HG_DRAW_PLAN_ONE_WORD_CLASS(HGDrawPlan_AddSurfaceScissorBox, HGDrawPlan_Add<kHGDrawPlanSurfaceScissorBox>,
                            m_hSurfaceEntity);
HG_DRAW_PLAN_ONE_WORD_CLASS(HGDrawPlan_AddTextureScissorBox, HGDrawPlan_Add<kHGDrawPlanTextureScissorBox>,
                            m_hTextureEntity);
HG_DRAW_PLAN_ONE_WORD_CLASS(HGDrawPlan_AddSwapTexture, HGDrawPlan_Add<kHGDrawPlanSwapTexture>, m_hTextureEntity);

#undef HG_DRAW_PLAN_ONE_WORD_CLASS

class HGDrawPlan_BeginTargetSurface : public HGDrawPlan_Begin<kHGDrawPlanTargetSurface> {
 public:
  bool Read(HGCommandReader* reader);
  void Dump(tl_int32 indent) const override;
  tl_uint32 m_hRenderTargetSurfaceEntity = 0;
  tl_uint32 m_hDepthStencilSurfaceEntity = 0;
};

class HGDrawPlan_BeginClearRenderTarget : public HGDrawPlan_Begin<kHGDrawPlanClearRenderTarget> {
 public:
  bool Read(HGCommandReader* reader);
  void Dump(tl_int32 indent) const override;
  tl_uint32 m_clearFlag = 0;  // bit 0 colour, bit 1 depth, bit 2 stencil
  tl_uint32 m_color = 0;      // ARGB: blue in the lowest byte, alpha in the highest
  tl_float32 m_depth = 0.0f;
  tl_uint32 m_stencil = 0;
};

class HGDrawPlan_AddDrawPlan : public HGDrawPlan_Add<kHGDrawPlanDrawPlan> {
 public:
  bool Read(HGCommandReader* reader);
  void Dump(tl_int32 indent) const override;
  tl_uint32 m_hDrawPlanEntity = 0;
  tl_uint32 m_hDrawPlanIncludeEntity = 0;  // 0: include m_hDrawPlanEntity itself
  tl_uint32 m_includeArgument = 0;         // passed to the include entity
};

class HGDrawPlan_AddTargetSurface : public HGDrawPlan_Add<kHGDrawPlanTargetSurface> {
 public:
  bool Read(HGCommandReader* reader);
  void Dump(tl_int32 indent) const override;
  tl_uint32 m_renderTargetIndex = 0;  // 0-3 colour, 4 depth-stencil
  tl_uint32 m_hTargetSurfaceEntity = 0;
};

class HGDrawPlan_AddViewport : public HGDrawPlan_Add<kHGDrawPlanViewport> {
 public:
  bool Read(HGCommandReader* reader);
  void Dump(tl_int32 indent) const override;
  HGDrawPlanViewport m_viewport = {};
};

class HGDrawPlan_AddViewportRect : public HGDrawPlan_Add<kHGDrawPlanViewportRect> {
 public:
  bool Read(HGCommandReader* reader);
  void Dump(tl_int32 indent) const override;
  HGDrawPlanRect m_viewportRect = {};
};

class HGDrawPlan_AddViewportZ : public HGDrawPlan_Add<kHGDrawPlanViewportZ> {
 public:
  bool Read(HGCommandReader* reader);
  void Dump(tl_int32 indent) const override;
  tl_float32 m_viewportNearZ = 0.0f;
  tl_float32 m_viewportFarZ = 0.0f;
};

class HGDrawPlan_AddScissorBox : public HGDrawPlan_Add<kHGDrawPlanScissorBox> {
 public:
  bool Read(HGCommandReader* reader);
  void Dump(tl_int32 indent) const override;
  HGDrawPlanRect m_scissorBox = {};
};

class HGDrawPlan_BeginFlushRenderTarget_Own : public HGDrawPlan_Begin<kHGDrawPlanFlushRenderTargetOwn> {
 public:
  enum : tl_uint32 { kDefaultSrcRect = 1 };
  // A null rectangle sets its default bit and leaves m_srcRect as it was.
  void Set(tl_uint32 surface, const HGDrawPlanRect* srcRect);
  bool Read(HGCommandReader* reader);
  void Dump(tl_int32 indent) const override;
  tl_uint32 m_hSurfaceEntity = 0;
  HGDrawPlanRect m_srcRect = {};
  tl_uint32 m_flags = 0;
};

class HGDrawPlan_BeginStretchRect : public HGDrawPlan_Begin<kHGDrawPlanStretchRect> {
 public:
  enum : tl_uint32 { kDefaultSrcRect = 1, kDefaultDstRect = 2 };
  void Set(tl_uint32 texture, tl_uint32 surface, const HGDrawPlanRect* srcRect, const HGDrawPlanRect* dstRect,
           tl_int32 srcMipLevel, tl_int32 srcSliceOrFace, tl_uint32 filter);
  bool Read(HGCommandReader* reader);
  void Dump(tl_int32 indent) const override;
  tl_uint32 m_hTextureEntity = 0;  // source
  tl_uint32 m_hSurfaceEntity = 0;  // destination
  HGDrawPlanRect m_srcRect = {};
  HGDrawPlanRect m_dstRect = {};
  tl_int32 m_srcMipLevel = 0;
  tl_int32 m_srcSliceOrFace = 0;
  tl_uint32 m_flags = 0;
  tl_uint32 m_filter = 0;  // 0 none, 1 point, 2 linear, 3 anisotropic, 4 Gaussian quad
};

// Resolve of a render target into a texture.
class HGDrawPlan_BeginFlushRenderTarget : public HGDrawPlan_Begin<kHGDrawPlanFlushRenderTarget> {
 public:
  enum : tl_uint32 { kDefaultSrcRect = 1, kDefaultDstPoint = 2, kDefaultParam = 4 };
  // Every optional item that is null sets its default bit and leaves its field as it
  // was; a parameter block with a clear colour has the colour copied into
  // m_clearColor and pClearColor pointed at it.
  void Set(tl_uint32 surface, tl_uint32 texture, tl_uint32 flag, const HGDrawPlanRect* srcRect,
           const tl_int32* dstPoint, tl_int32 dstMipLevel, tl_int32 dstSliceOrFace, const HGResolveParameters* param,
           tl_uint8 isAsync);
  bool Read(HGCommandReader* reader);
  void Dump(tl_int32 indent) const override;

  tl_uint32 m_hSurfaceEntity = 0;
  tl_uint32 m_hTextureEntity = 0;
  tl_uint32 m_flag = 0;
  HGDrawPlanRect m_srcRect = {};
  tl_int32 m_dstPoint[2] = {};
  tl_int32 m_dstMipLevel = 0;
  tl_int32 m_dstSliceOrFace = 0;
  HGResolveParameters m_param = {};
  alignas(16) tl_float32 m_clearColor[4] = {};
  tl_uint32 m_flags = 0;
  tl_uint8 m_isAsync = 0;
};

class HGDrawPlan_BeginPredicatedTilingTargetSurface
    : public HGDrawPlan_Begin<kHGDrawPlanPredicatedTilingTargetSurface> {
 public:
  // The four handles, then the blocks (SetBlocks). A count above 16 is not taken.
  void Set(tl_uint32 renderTarget, tl_uint32 depthStencil, tl_uint32 resolveTexture,
           tl_uint32 resolveDepthStencilTexture, tl_uint32 rectNum, const HGDrawPlanTilingBlock& tiling,
           const HGDrawPlanResolveBlock& resolve);
  // Flags, the first rectNum rectangles of each array (later entries stay as they
  // were), clear values, the colours (zero when absent) and the clear parameters
  // (left as they were when absent).
  void SetBlocks(tl_uint32 rectNum, const HGDrawPlanTilingBlock& tiling, const HGDrawPlanResolveBlock& resolve);
  // False, changing nothing, for a rectangle count above 16 (with a trace).
  bool Read(HGCommandReader* reader);
  void Dump(tl_int32 indent) const override;

  tl_uint32 m_hRenderTargetSurfaceEntity = 0;
  tl_uint32 m_hDepthStencilSurfaceEntity = 0;
  tl_uint32 m_hResolveTextureEntity = 0;
  tl_uint32 m_hResolveDepthStencilTextureEntity = 0;
  tl_uint32 m_tilingFlag = 0;
  tl_uint32 m_resolveFlag = 0;
  tl_uint32 m_isExistResolveClearParam = 0;
  tl_int32 m_rectNum = 0;
  HGDrawPlanRect m_tilingRectArray[kHGDrawPlanMaxTilingRects] = {};
  HGDrawPlanRect m_resolveRectArray[kHGDrawPlanMaxTilingRects] = {};
  tl_float32 m_tilingClearZ = 0.0f;
  tl_float32 m_resolveClearZ = 0.0f;
  tl_uint32 m_tilingClearStencil = 0;
  tl_uint32 m_resolveClearStencil = 0;
  alignas(16) tl_float32 m_tilingClearColor[4] = {};
  alignas(16) tl_float32 m_resolveClearColor[4] = {};
  HGResolveClearParameters m_resolveClearParam = {};
};

}  // namespace TLHG
