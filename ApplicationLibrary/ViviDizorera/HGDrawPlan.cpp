/*
 * Decodes draw plan commands from a command reader into member fields and prints those fields as
 * indented trace text. Read takes the payload items in a fixed order, so the order of its
 * statements is the packet layout. Commands with optional items first gather pointers and values,
 * then pass them to Set, which copies them into the command and records which ones were absent.
 * Dump works from the stored fields alone and can run at any time after that. The helpers at the
 * top are shared by the commands for reading rectangles and colours and for formatting one field
 * per line.
 */
#include "ApplicationLibrary/ViviDizorera/HGDrawPlan.h"

#include "ApplicationLibrary/ViviDizorera/HGCommandStream.h"
#include "ClassLibrary/Core/System/TLTrace.h"

namespace TLHG {

namespace {

// Returns a pointer into one constant run of spaces, placed so that exactly indent characters
// remain before the terminator: indent 4 points four characters before the end. Nothing is
// allocated, and the result stays valid for the whole program. Values below 0 or beyond the run
// are clamped, so the pointer never leaves the array.
const char* DrawPlanDumpPad(tl_int32 indent) {
  static const char kSpaces[] = "                                                                ";
  constexpr tl_int32 kMax = static_cast<tl_int32>(sizeof kSpaces - 1);
  if (indent < 0) indent = 0;
  if (indent > kMax) indent = kMax;
  return kSpaces + (kMax - indent);
}
void DrawPlanDumpHex(tl_int32 indent, const char* name, tl_uint32 value) {
  TLTracePrint(false, "%s%s = 0x%08X\n", DrawPlanDumpPad(indent), name, value);
}
void DrawPlanDumpInt(tl_int32 indent, const char* name, tl_int32 value) {
  TLTracePrint(false, "%s%s = %d\n", DrawPlanDumpPad(indent), name, value);
}
void DrawPlanDumpFloat(tl_int32 indent, const char* name, tl_float32 value) {
  // The cast spells out the promotion to double that a variadic call applies to a float, which is
  // what %f expects.
  TLTracePrint(false, "%s%s = %f\n", DrawPlanDumpPad(indent), name, static_cast<double>(value));
}
void DrawPlanDumpRect(tl_int32 indent, const char* name, const HGDrawPlanRect& r) {
  TLTracePrint(false, "%s%s = (%d, %d)-(%d, %d)\n", DrawPlanDumpPad(indent), name, r.left, r.top, r.right, r.bottom);
}
// Expects four readable floats; callers with an optional colour must test for null first.
void DrawPlanDumpColor(tl_int32 indent, const char* name, const tl_float32* c) {
  TLTracePrint(false, "%s%s = (%f, %f, %f, %f)\n", DrawPlanDumpPad(indent), name, static_cast<double>(c[0]),
               static_cast<double>(c[1]), static_cast<double>(c[2]), static_cast<double>(c[3]));
}

// Items of a payload, each at its own alignment.
HGDrawPlanRect ReadDrawPlanRect(HGCommandReader* reader) {
  HGDrawPlanRect r;
  // Each read is its own statement because every call advances the reader; the order left, top,
  // right, bottom is the order in the payload.
  r.left = static_cast<tl_int32>(reader->ReadU32());
  r.top = static_cast<tl_int32>(reader->ReadU32());
  r.right = static_cast<tl_int32>(reader->ReadU32());
  r.bottom = static_cast<tl_int32>(reader->ReadU32());
  return r;
}
// A rectangle after a flag byte: null when the flag says default.
const HGDrawPlanRect* ReadOptionalDrawPlanRect(HGCommandReader* reader) {
  // A nonzero flag means that no rectangle bytes follow, so none may be consumed here; reading
  // them anyway would shift every later item of the command. The pointer returned otherwise is the
  // one ReadBytes gave, and the callers hand it to Set, which copies the rectangle.
  if (reader->ReadU8() != 0) return nullptr;
  return static_cast<const HGDrawPlanRect*>(reader->ReadBytes(sizeof(HGDrawPlanRect)));
}
// Four floats at the next multiple of 16.
const tl_float32* ReadDrawPlanColor(HGCommandReader* reader) {
  // The padding has to be skipped before the bytes are taken, otherwise the colour would start
  // inside it.
  reader->Align(16);
  return static_cast<const tl_float32*>(reader->ReadBytes(16));
}
void CopyDrawPlanColor(tl_float32* dst, const tl_float32* src) {
  for (int i = 0; i < 4; ++i) dst[i] = src[i];
}

}  // namespace

// The base version prints nothing, so a command that does not override it leaves no fields in the
// trace.
void HGDrawPlan::Dump(tl_int32) const {}

HGDrawPlan_None* HGDrawPlan_None::GetInstance() {
  // The local static is constructed on the first call and shared by all callers afterwards, so
  // nobody may delete the returned pointer.
  static HGDrawPlan_None instance;
  return &instance;
}

// Defines Read and Dump for a command whose payload is a single 32-bit word. The # operator turns
// the field argument into a string, so the trace shows the member's own name and follows a rename
// of it. A command that gains a second word needs its own pair of functions instead, as those
// below have.
#define HG_DRAW_PLAN_ONE_WORD_BODY(Class, field)                                       \
  bool Class::Read(HGCommandReader* reader) {                                          \
    field = reader->ReadU32();                                                         \
    return true;                                                                       \
  }                                                                                    \
  void Class::Dump(tl_int32 indent) const { DrawPlanDumpHex(indent, #field, field); }

HG_DRAW_PLAN_ONE_WORD_BODY(HGDrawPlan_BeginTargetCamera, m_hCameraEntity)
HG_DRAW_PLAN_ONE_WORD_BODY(HGDrawPlan_BeginTargetScene, m_hSceneEntity)
HG_DRAW_PLAN_ONE_WORD_BODY(HGDrawPlan_BeginCreateRenderTarget, m_hSurfaceEntity)
HG_DRAW_PLAN_ONE_WORD_BODY(HGDrawPlan_BeginDestroyRenderTarget, m_hSurfaceEntity)
HG_DRAW_PLAN_ONE_WORD_BODY(HGDrawPlan_BeginScreenShot, m_hScreenShotEntity)
HG_DRAW_PLAN_ONE_WORD_BODY(HGDrawPlan_AddCullingCamera, m_hCullingCameraEntity)
HG_DRAW_PLAN_ONE_WORD_BODY(HGDrawPlan_AddLight, m_hLightEntity)
HG_DRAW_PLAN_ONE_WORD_BODY(HGDrawPlan_AddDrawContextFactory, m_hDrawContextFactoryEntity)
HG_DRAW_PLAN_ONE_WORD_BODY(HGDrawPlan_AddCollectorFactory, m_hCollectorFactory)
HG_DRAW_PLAN_ONE_WORD_BODY(HGDrawPlan_AddDrawStageMask, m_drawStageMask)
HG_DRAW_PLAN_ONE_WORD_BODY(HGDrawPlan_AddDrawGroupMask, m_drawGroupMask)
HG_DRAW_PLAN_ONE_WORD_BODY(HGDrawPlan_AddSurfaceViewportRect, m_hSurfaceEntity)
HG_DRAW_PLAN_ONE_WORD_BODY(HGDrawPlan_AddTextureViewportRect, m_hTextureEntity)
HG_DRAW_PLAN_ONE_WORD_BODY(HGDrawPlan_AddSurfaceScissorBox, m_hSurfaceEntity)
HG_DRAW_PLAN_ONE_WORD_BODY(HGDrawPlan_AddTextureScissorBox, m_hTextureEntity)
HG_DRAW_PLAN_ONE_WORD_BODY(HGDrawPlan_AddSwapTexture, m_hTextureEntity)

#undef HG_DRAW_PLAN_ONE_WORD_BODY

bool HGDrawPlan_BeginTargetSurface::Read(HGCommandReader* reader) {
  // The render target handle comes before the depth stencil handle in the payload; swapping the
  // two statements would exchange the surfaces without any error.
  m_hRenderTargetSurfaceEntity = reader->ReadU32();
  m_hDepthStencilSurfaceEntity = reader->ReadU32();
  return true;
}
void HGDrawPlan_BeginTargetSurface::Dump(tl_int32 indent) const {
  DrawPlanDumpHex(indent, "m_hRenderTargetSurfaceEntity", m_hRenderTargetSurfaceEntity);
  DrawPlanDumpHex(indent, "m_hDepthStencilSurfaceEntity", m_hDepthStencilSurfaceEntity);
}

bool HGDrawPlan_BeginClearRenderTarget::Read(HGCommandReader* reader) {
  m_clearFlag = reader->ReadU32();
  m_color = reader->ReadU32();
  m_depth = reader->ReadF32();
  m_stencil = reader->ReadU32();
  return true;
}
void HGDrawPlan_BeginClearRenderTarget::Dump(tl_int32 indent) const {
  DrawPlanDumpHex(indent, "m_clearFlag", m_clearFlag);
  // The colour word holds alpha in the top byte, then red, green and blue. For 0x80FF4020 this
  // prints R[255] G[64] B[32] A[128]. Alpha needs no mask, because shifting an unsigned 32-bit
  // value right by 24 leaves only its top byte.
  TLTracePrint(false, "%sm_color = R[%d] G[%d] B[%d] A[%d]\n", DrawPlanDumpPad(indent),
               static_cast<tl_int32>((m_color >> 16) & 0xFF), static_cast<tl_int32>((m_color >> 8) & 0xFF),
               static_cast<tl_int32>(m_color & 0xFF), static_cast<tl_int32>(m_color >> 24));
  DrawPlanDumpFloat(indent, "m_depth", m_depth);
  DrawPlanDumpHex(indent, "m_stencil", m_stencil);
}

bool HGDrawPlan_AddDrawPlan::Read(HGCommandReader* reader) {
  m_hDrawPlanEntity = reader->ReadU32();
  m_hDrawPlanIncludeEntity = reader->ReadU32();
  m_includeArgument = reader->ReadU32();
  return true;
}
void HGDrawPlan_AddDrawPlan::Dump(tl_int32 indent) const {
  DrawPlanDumpHex(indent, "m_hDrawPlanEntity", m_hDrawPlanEntity);
  DrawPlanDumpHex(indent, "m_hDrawPlanIncludeEntity", m_hDrawPlanIncludeEntity);
}

bool HGDrawPlan_AddTargetSurface::Read(HGCommandReader* reader) {
  m_renderTargetIndex = reader->ReadU32();
  m_hTargetSurfaceEntity = reader->ReadU32();
  return true;
}
void HGDrawPlan_AddTargetSurface::Dump(tl_int32 indent) const {
  // The index is printed in decimal, while handles are printed in hexadecimal.
  DrawPlanDumpInt(indent, "m_renderTargetIndex", static_cast<tl_int32>(m_renderTargetIndex));
  DrawPlanDumpHex(indent, "m_hTargetSurfaceEntity", m_hTargetSurfaceEntity);
}

bool HGDrawPlan_AddViewport::Read(HGCommandReader* reader) {
  // The payload is the rectangle's four words followed by the two depth floats, minZ first.
  m_viewport.rect = ReadDrawPlanRect(reader);
  m_viewport.minZ = reader->ReadF32();
  m_viewport.maxZ = reader->ReadF32();
  return true;
}
void HGDrawPlan_AddViewport::Dump(tl_int32 indent) const {
  DrawPlanDumpRect(indent, "m_viewport.rect", m_viewport.rect);
  DrawPlanDumpFloat(indent, "m_viewport.minZ", m_viewport.minZ);
  DrawPlanDumpFloat(indent, "m_viewport.maxZ", m_viewport.maxZ);
}

bool HGDrawPlan_AddViewportRect::Read(HGCommandReader* reader) {
  m_viewportRect = ReadDrawPlanRect(reader);
  return true;
}
void HGDrawPlan_AddViewportRect::Dump(tl_int32 indent) const {
  DrawPlanDumpRect(indent, "m_viewportRect", m_viewportRect);
}

bool HGDrawPlan_AddViewportZ::Read(HGCommandReader* reader) {
  m_viewportNearZ = reader->ReadF32();
  m_viewportFarZ = reader->ReadF32();
  return true;
}
void HGDrawPlan_AddViewportZ::Dump(tl_int32 indent) const {
  DrawPlanDumpFloat(indent, "m_viewportNearZ", m_viewportNearZ);
  DrawPlanDumpFloat(indent, "m_viewportFarZ", m_viewportFarZ);
}

bool HGDrawPlan_AddScissorBox::Read(HGCommandReader* reader) {
  m_scissorBox = ReadDrawPlanRect(reader);
  return true;
}
void HGDrawPlan_AddScissorBox::Dump(tl_int32 indent) const { DrawPlanDumpRect(indent, "m_scissorBox", m_scissorBox); }

// ---------------------------------------------------------------------------------------
// Commands with optional items

void HGDrawPlan_BeginFlushRenderTarget_Own::Set(tl_uint32 surface, const HGDrawPlanRect* srcRect) {
  // A null srcRect only raises the flag and leaves m_srcRect with its earlier content. Code that
  // uses the command therefore has to look at kDefaultSrcRect before it trusts the rectangle.
  // Giving a rectangle clears the flag again, so one object can be set repeatedly.
  m_hSurfaceEntity = surface;
  if (srcRect) {
    m_srcRect = *srcRect;
    m_flags &= ~kDefaultSrcRect;
  } else {
    m_flags |= kDefaultSrcRect;
  }
}
bool HGDrawPlan_BeginFlushRenderTarget_Own::Read(HGCommandReader* reader) {
  // The surface is read into a local first because C++ does not fix the order in which function
  // arguments are evaluated; with both reads inside the call, the rectangle could be taken before
  // the handle.
  const tl_uint32 surface = reader->ReadU32();
  Set(surface, ReadOptionalDrawPlanRect(reader));
  return true;
}
void HGDrawPlan_BeginFlushRenderTarget_Own::Dump(tl_int32 indent) const {
  DrawPlanDumpHex(indent, "m_hSurfaceEntity", m_hSurfaceEntity);
  // The rectangle is printed even when the default flag is set, in which case its numbers are left
  // over and the flag line below tells so.
  DrawPlanDumpRect(indent, "m_srcRect", m_srcRect);
  DrawPlanDumpInt(indent, "m_IsDefaultSrcRect", static_cast<tl_int32>(m_flags & kDefaultSrcRect));
}

void HGDrawPlan_BeginStretchRect::Set(tl_uint32 texture, tl_uint32 surface, const HGDrawPlanRect* srcRect,
                                      const HGDrawPlanRect* dstRect, tl_int32 srcMipLevel, tl_int32 srcSliceOrFace,
                                      tl_uint32 filter) {
  m_hTextureEntity = texture;
  m_hSurfaceEntity = surface;
  // The two rectangles are independent: each has its own bit in m_flags, and setting or clearing
  // one leaves the other bit alone. A null pointer keeps the old rectangle and marks it as
  // default.
  if (srcRect) {
    m_srcRect = *srcRect;
    m_flags &= ~kDefaultSrcRect;
  } else {
    m_flags |= kDefaultSrcRect;
  }
  if (dstRect) {
    m_dstRect = *dstRect;
    m_flags &= ~kDefaultDstRect;
  } else {
    m_flags |= kDefaultDstRect;
  }
  m_srcMipLevel = srcMipLevel;
  m_srcSliceOrFace = srcSliceOrFace;
  m_filter = filter;
}
bool HGDrawPlan_BeginStretchRect::Read(HGCommandReader* reader) {
  const tl_uint32 texture = reader->ReadU32();
  const tl_uint32 surface = reader->ReadU32();
  // Each rectangle is preceded by its own flag byte. With flags 1 and 0, the first call consumes
  // just its byte and gives null, and the second consumes its byte and the destination rectangle.
  // The pointers are used only until Set has copied what they point to.
  const HGDrawPlanRect* src = ReadOptionalDrawPlanRect(reader);
  const HGDrawPlanRect* dst = ReadOptionalDrawPlanRect(reader);
  const tl_int32 mip = static_cast<tl_int32>(reader->ReadU32());
  const tl_int32 slice = static_cast<tl_int32>(reader->ReadU32());
  const tl_uint32 filter = reader->ReadU32();
  Set(texture, surface, src, dst, mip, slice, filter);
  return true;
}
void HGDrawPlan_BeginStretchRect::Dump(tl_int32 indent) const {
  DrawPlanDumpHex(indent, "m_hTextureEntity", m_hTextureEntity);
  DrawPlanDumpHex(indent, "m_hSurfaceEntity", m_hSurfaceEntity);
  DrawPlanDumpRect(indent, "m_srcRect", m_srcRect);
  DrawPlanDumpRect(indent, "m_dstRect", m_dstRect);
  DrawPlanDumpInt(indent, "m_srcMipLevel", m_srcMipLevel);
  DrawPlanDumpInt(indent, "m_srcSliceOrFace", m_srcSliceOrFace);
  DrawPlanDumpInt(indent, "m_IsDefaultSrcRect", static_cast<tl_int32>(m_flags & kDefaultSrcRect));
  // The bit is masked first and then moved down one place, so the source flag cannot show up in
  // this line.
  DrawPlanDumpInt(indent, "m_IsDefaultDstRect", static_cast<tl_int32>((m_flags & kDefaultDstRect) >> 1));
  DrawPlanDumpInt(indent, "m_filter", static_cast<tl_int32>(m_filter));
}

// Copies all that the caller passes by pointer, so the arguments may go away after the call.
// Absent items keep their former member values and are marked in m_flags, one bit each for the
// rectangle, the point and the parameters.
void HGDrawPlan_BeginFlushRenderTarget::Set(tl_uint32 surface, tl_uint32 texture, tl_uint32 flag,
                                            const HGDrawPlanRect* srcRect, const tl_int32* dstPoint,
                                            tl_int32 dstMipLevel, tl_int32 dstSliceOrFace,
                                            const HGResolveParameters* param, tl_uint8 isAsync) {
  m_hSurfaceEntity = surface;
  m_hTextureEntity = texture;
  m_flag = flag;
  if (srcRect) {
    m_srcRect = *srcRect;
    m_flags &= ~kDefaultSrcRect;
  } else {
    m_flags |= kDefaultSrcRect;
  }
  if (dstPoint) {
    m_dstPoint[0] = dstPoint[0];
    m_dstPoint[1] = dstPoint[1];
    m_flags &= ~kDefaultDstPoint;
  } else {
    m_flags |= kDefaultDstPoint;
  }
  m_dstMipLevel = dstMipLevel;
  m_dstSliceOrFace = dstSliceOrFace;
  if (param) {
    const tl_float32* color = param->pClearColor;
    m_param = *param;
    if (color) {
      CopyDrawPlanColor(m_clearColor, color);
      // The struct copy above brought over the caller's colour pointer, so it is redirected to the
      // command's own array. Without this the command would keep pointing at memory it does not
      // own, such as the local block and packet data used by Read. When the caller gives no
      // colour, the copied pointer is already null and stays so. Moving or copying the command
      // byte by byte would leave this pointer aimed at the old object.
      m_param.pClearColor = m_clearColor;
    }
    m_flags &= ~kDefaultParam;
  } else {
    m_flags |= kDefaultParam;
  }
  m_isAsync = isAsync;
}
bool HGDrawPlan_BeginFlushRenderTarget::Read(HGCommandReader* reader) {
  const tl_uint32 surface = reader->ReadU32();
  const tl_uint32 texture = reader->ReadU32();
  const tl_uint32 flag = reader->ReadU32();
  const HGDrawPlanRect* src = ReadOptionalDrawPlanRect(reader);
  const tl_int32* point = nullptr;
  // As with the rectangles, a flag of 0 means that the item follows: 8 bytes, which are the x and
  // y of the point as two 32-bit integers. Any other value leaves point null and consumes nothing
  // more.
  if (reader->ReadU8() == 0) point = static_cast<const tl_int32*>(reader->ReadBytes(8));
  const tl_int32 mip = static_cast<tl_int32>(reader->ReadU32());
  const tl_int32 slice = static_cast<tl_int32>(reader->ReadU32());
  // The block lives on the stack outside the branch below because param points to it until Set has
  // made its copy. Its fields are left unset when the payload has no parameters; param is then
  // null and they are never read.
  HGResolveParameters block;
  const HGResolveParameters* param = nullptr;
  if (reader->ReadU8() == 0) {
    block.ColorExpBias = static_cast<tl_int32>(reader->ReadU32());
    // The address word is used only as a yes or no. The colour itself lies after the remaining
    // words of the block, which is why pClearColor is filled last, and only if this word was not
    // null.
    const void* colorPresent = reader->ReadAddress();
    block.ClearZ = reader->ReadF32();
    block.ClearStencil = reader->ReadU32();
    block.bChangeFormat = static_cast<tl_int32>(reader->ReadU32());
    block.NewColorFormat = reader->ReadU32();
    block.NewColorExpBias = static_cast<tl_int32>(reader->ReadU32());
    block.NewDepthFormat = reader->ReadU32();
    block.pClearColor = colorPresent ? ReadDrawPlanColor(reader) : nullptr;
    param = &block;
  }
  // This byte follows the optional parameters directly, so its position depends on which items
  // were present.
  const tl_uint8 isAsync = reader->ReadU8();
  Set(surface, texture, flag, src, point, mip, slice, param, isAsync);
  return true;
}
void HGDrawPlan_BeginFlushRenderTarget::Dump(tl_int32 indent) const {
  DrawPlanDumpHex(indent, "m_hSurfaceEntity", m_hSurfaceEntity);
  DrawPlanDumpHex(indent, "m_hTextureEntity", m_hTextureEntity);
  DrawPlanDumpHex(indent, "m_flag", m_flag);
  DrawPlanDumpRect(indent, "m_srcRect", m_srcRect);
  TLTracePrint(false, "%sm_dstPoint = (%d, %d)\n", DrawPlanDumpPad(indent), m_dstPoint[0], m_dstPoint[1]);
  DrawPlanDumpInt(indent, "m_dstMipLevel", m_dstMipLevel);
  DrawPlanDumpInt(indent, "m_dstSliceOrFace", m_dstSliceOrFace);
  DrawPlanDumpInt(indent, "m_param.ColorExpBias", m_param.ColorExpBias);
  // The pointer is null when parameters came without a colour, and the colour helper reads through
  // it unconditionally.
  if (m_param.pClearColor) DrawPlanDumpColor(indent, "m_param.pClearColor", m_param.pClearColor);
  DrawPlanDumpFloat(indent, "m_param.ClearZ", m_param.ClearZ);
  DrawPlanDumpHex(indent, "m_param.ClearStencil", m_param.ClearStencil);
  DrawPlanDumpInt(indent, "m_param.bChangeFormat", m_param.bChangeFormat);
  DrawPlanDumpHex(indent, "m_param.NewColorFormat", m_param.NewColorFormat);
  DrawPlanDumpInt(indent, "m_param.NewColorExpBias", m_param.NewColorExpBias);
  DrawPlanDumpHex(indent, "m_param.NewDepthFormat", m_param.NewDepthFormat);
  DrawPlanDumpInt(indent, "m_IsDefaultSrcRect", static_cast<tl_int32>(m_flags & kDefaultSrcRect));
  // Each default flag is isolated by its mask and shifted down by its own distance, one place here
  // and two for the parameters.
  DrawPlanDumpInt(indent, "m_IsDefaultDstPoint", static_cast<tl_int32>((m_flags & kDefaultDstPoint) >> 1));
  DrawPlanDumpInt(indent, "m_IsDefaultParam", static_cast<tl_int32>((m_flags & kDefaultParam) >> 2));
  DrawPlanDumpInt(indent, "m_isAsync", m_isAsync);
}

void HGDrawPlan_BeginPredicatedTilingTargetSurface::Set(tl_uint32 renderTarget, tl_uint32 depthStencil,
                                                        tl_uint32 resolveTexture,
                                                        tl_uint32 resolveDepthStencilTexture, tl_uint32 rectNum,
                                                        const HGDrawPlanTilingBlock& tiling,
                                                        const HGDrawPlanResolveBlock& resolve) {
  // The limit is tested here as well as in SetBlocks so that a refused call changes nothing at
  // all; relying on the second test alone would store the four handles and leave the old
  // rectangles beside them.
  if (rectNum > kHGDrawPlanMaxTilingRects) return;
  m_hRenderTargetSurfaceEntity = renderTarget;
  m_hDepthStencilSurfaceEntity = depthStencil;
  m_hResolveTextureEntity = resolveTexture;
  m_hResolveDepthStencilTextureEntity = resolveDepthStencilTexture;
  SetBlocks(rectNum, tiling, resolve);
}

// Replaces the tiling and resolve data but not the four surface and texture handles. A count above
// the limit is ignored and keeps the previous state. Both blocks must supply at least rectNum
// rectangles, since one count serves the two arrays.
void HGDrawPlan_BeginPredicatedTilingTargetSurface::SetBlocks(tl_uint32 rectNum, const HGDrawPlanTilingBlock& tiling,
                                                              const HGDrawPlanResolveBlock& resolve) {
  if (rectNum > kHGDrawPlanMaxTilingRects) return;
  m_tilingFlag = tiling.flag;
  m_resolveFlag = resolve.flag;
  m_rectNum = static_cast<tl_int32>(rectNum);
  // With a count of 0 the loop does not run, so the rects pointers may be null then. Array
  // elements from rectNum upward keep older values, and m_rectNum tells how many are valid.
  for (tl_uint32 i = 0; i < rectNum; ++i) {
    m_tilingRectArray[i] = tiling.rects[i];
    m_resolveRectArray[i] = resolve.rects[i];
  }
  m_tilingClearZ = tiling.clearZ;
  m_resolveClearZ = resolve.clearZ;
  m_tilingClearStencil = tiling.clearStencil;
  m_resolveClearStencil = resolve.clearStencil;
  // A missing clear colour is stored as four zeros, so unlike the resolve parameters it leaves no
  // mark that it was absent.
  static const tl_float32 kNoColor[4] = {};
  CopyDrawPlanColor(m_tilingClearColor, tiling.clearColor ? tiling.clearColor : kNoColor);
  CopyDrawPlanColor(m_resolveClearColor, resolve.clearColor ? resolve.clearColor : kNoColor);
  if (resolve.clearParam) {
    m_isExistResolveClearParam = 1;
    m_resolveClearParam = *resolve.clearParam;
  } else {
    // Only the marker is reset; m_resolveClearParam keeps its last content and is meaningful only
    // while the marker is 1.
    m_isExistResolveClearParam = 0;
  }
}

// Works on locals until the whole payload has been accepted, so a false result leaves the
// command's members untouched. The payload has a fixed part of handles, count, flags, presence
// words and clear values, followed by the optional items.
bool HGDrawPlan_BeginPredicatedTilingTargetSurface::Read(HGCommandReader* reader) {
  tl_uint32 handles[4];
  for (tl_uint32& h : handles) h = reader->ReadU32();
  const tl_uint32 rectNum = reader->ReadU32();
  // The count is checked before it is used to size the rectangle reads further down. 16 passes and
  // 17 is refused.
  if (rectNum > kHGDrawPlanMaxTilingRects) {
    TLTrace("HG: predicated tiling with %u rectangles refused: the command holds at most 16", rectNum);
    return false;
  }
  // The presence words only say whether an item follows; the items are found below.
  HGDrawPlanTilingBlock tiling;
  tiling.flag = reader->ReadU32();
  // The word is consumed and dropped to keep the reader in step; whether rectangles follow is
  // decided by rectNum instead.
  reader->ReadAddress();
  const bool tilingColor = reader->ReadAddress() != nullptr;
  tiling.clearZ = reader->ReadF32();
  tiling.clearStencil = reader->ReadU32();
  HGDrawPlanResolveBlock resolve;
  resolve.flag = reader->ReadU32();
  reader->ReadAddress();
  const bool resolveColor = reader->ReadAddress() != nullptr;
  resolve.clearZ = reader->ReadF32();
  resolve.clearStencil = reader->ReadU32();
  const bool resolveParam = reader->ReadAddress() != nullptr;

  // The items are stored in the order tiling colour, resolve colour, resolve parameters, tiling
  // rectangles, resolve rectangles, whatever order their presence words had. An absent item takes
  // no space, so each position depends on the ones before it. For instance, with only a resolve
  // colour and 2 rectangles, the colour comes first, then two tiling and two resolve rectangles.
  tiling.clearColor = tilingColor ? ReadDrawPlanColor(reader) : nullptr;
  resolve.clearColor = resolveColor ? ReadDrawPlanColor(reader) : nullptr;
  resolve.clearParam = resolveParam ? static_cast<const HGResolveClearParameters*>(
                                          reader->ReadBytes(sizeof(HGResolveClearParameters)))
                                    : nullptr;
  // Both pointers start as null because a count of 0 skips the reads, and SetBlocks does not touch
  // them in that case.
  tiling.rects = resolve.rects = nullptr;
  if (rectNum > 0) {
    tiling.rects = static_cast<const HGDrawPlanRect*>(reader->ReadBytes(rectNum * sizeof(HGDrawPlanRect)));
    resolve.rects = static_cast<const HGDrawPlanRect*>(reader->ReadBytes(rectNum * sizeof(HGDrawPlanRect)));
  }
  // Nothing taken above has been read yet: a packet too short for its rectangles,
  // colours or parameters is refused before any of them is.
  if (!reader->WithinPacket()) {
    TLTrace("HG: predicated tiling with %u rectangles refused: they pass the end of its packet", rectNum);
    return false;
  }
  // Must stay behind the packet check, since this call is the first to read through the collected
  // pointers. It copies everything, so the command no longer depends on the packet afterwards.
  Set(handles[0], handles[1], handles[2], handles[3], rectNum, tiling, resolve);
  return true;
}

void HGDrawPlan_BeginPredicatedTilingTargetSurface::Dump(tl_int32 indent) const {
  DrawPlanDumpHex(indent, "m_hRenderTargetSurfaceEntity", m_hRenderTargetSurfaceEntity);
  DrawPlanDumpHex(indent, "m_hDepthStencilSurfaceEntity", m_hDepthStencilSurfaceEntity);
  DrawPlanDumpHex(indent, "m_hResolveTextureEntity", m_hResolveTextureEntity);
  DrawPlanDumpHex(indent, "m_hResolveDepthStencilTextureEntity", m_hResolveDepthStencilTextureEntity);
  DrawPlanDumpHex(indent, "m_tilingFlag", m_tilingFlag);
  DrawPlanDumpHex(indent, "m_resolveFlag", m_resolveFlag);
  DrawPlanDumpInt(indent, "m_rectNum", m_rectNum);
  // m_rectNum is a signed member, so it is clamped to the array size before indexing: -1 gives 0
  // and 20 gives 16. The line printed above still shows the raw number.
  const tl_int32 n = m_rectNum < 0 ? 0 : m_rectNum > 16 ? 16 : m_rectNum;
  for (tl_int32 i = 0; i < n; ++i) {
    const HGDrawPlanRect& t = m_tilingRectArray[i];
    const HGDrawPlanRect& r = m_resolveRectArray[i];
    TLTracePrint(false, "%sm_tilingRectArray[%d] = (%d, %d)-(%d, %d)\n", DrawPlanDumpPad(indent), i, t.left, t.top,
                 t.right, t.bottom);
    TLTracePrint(false, "%sm_resolveRectArray[%d] = (%d, %d)-(%d, %d)\n", DrawPlanDumpPad(indent), i, r.left, r.top,
                 r.right, r.bottom);
  }
  DrawPlanDumpFloat(indent, "m_tilingClearZ", m_tilingClearZ);
  DrawPlanDumpFloat(indent, "m_resolveClearZ", m_resolveClearZ);
  DrawPlanDumpHex(indent, "m_tilingClearStencil", m_tilingClearStencil);
  DrawPlanDumpHex(indent, "m_resolveClearStencil", m_resolveClearStencil);
  DrawPlanDumpColor(indent, "m_tilingClearColor", m_tilingClearColor);
  DrawPlanDumpColor(indent, "m_resolveClearColor", m_resolveClearColor);
  // The three parameter lines that follow are printed in either case; when this value is 0 they do
  // not belong to the last Set.
  DrawPlanDumpInt(indent, "m_isExistResolveClearParam", static_cast<tl_int32>(m_isExistResolveClearParam));
  DrawPlanDumpHex(indent, "m_resolveClearParam.ColorFormat", m_resolveClearParam.ColorFormat);
  DrawPlanDumpInt(indent, "m_resolveClearParam.ColorExpBias", m_resolveClearParam.ColorExpBias);
  DrawPlanDumpHex(indent, "m_resolveClearParam.DepthFormat", m_resolveClearParam.DepthFormat);
}

}  // namespace TLHG
