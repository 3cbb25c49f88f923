// The draw-plan writers: one kind-22 packet per command (two or three for the writers
// that add the commands a block usually needs), each closed before the next begins.
#include "ApplicationLibrary/ViviDizorera/HGCommandStream.h"
#include "ApplicationLibrary/ViviDizorera/HGDrawPlan.h"

namespace TLHG {

namespace {

// The shortest packet: the plan goes into the packet header and the payload is the code word
// alone. The code is two constants or'ed together, an operation (begin, add or end) and the
// subject it applies to, so the callers must pair them correctly.
void PutDrawPlanCommand(HGCommandWriter* writer, tl_uint32 plan, tl_uint32 code) {
  writer->BeginPacket(kHGCmdAppendDrawPlan, plan);
  writer->PutU32(code);
  writer->EndPacket();
}
// As above with one operand after the code. The operand is written as it comes, whether it is a
// handle or a mask, and nothing here checks it against the code.
void PutDrawPlanCommandWord(HGCommandWriter* writer, tl_uint32 plan, tl_uint32 code, tl_uint32 word) {
  writer->BeginPacket(kHGCmdAppendDrawPlan, plan);
  writer->PutU32(code);
  writer->PutU32(word);
  writer->EndPacket();
}

}  // namespace

// The plan is named only in the packet header. Nothing here counts open blocks, so the caller must
// match each begin with its end.
void HGCommandWriter::BeginDrawPlan(HGCommandWriter* writer, tl_uint32 plan) {
  PutDrawPlanCommand(writer, plan, kHGDrawPlanBegin | kHGDrawPlanDrawPlan);
}

void HGCommandWriter::EndDrawPlan(HGCommandWriter* writer, tl_uint32 plan) {
  PutDrawPlanCommand(writer, plan, kHGDrawPlanEnd | kHGDrawPlanDrawPlan);
}

// Records a reference by handle to another plan; the included plan's commands are not copied into
// this one. The payload has four words, and the two zeros are written even though they name
// nothing, so the layout stays fixed.
void HGCommandWriter::AddDrawPlan(HGCommandWriter* writer, tl_uint32 plan, tl_uint32 included) {
  writer->BeginPacket(kHGCmdAppendDrawPlan, plan);
  writer->PutU32(kHGDrawPlanAdd | kHGDrawPlanDrawPlan);
  writer->PutU32(included);
  writer->PutU32(0);  // no include entity: the plan itself
  writer->PutU32(0);
  writer->EndPacket();
}

// Writes the begin packet and then, if there is a surface to take the size from, one packet each
// for viewport and scissor.
void HGCommandWriter::BeginTargetSurface(HGCommandWriter* writer, tl_uint32 plan, tl_uint32 color,
                                         tl_uint32 depthStencil) {
  writer->BeginPacket(kHGCmdAppendDrawPlan, plan);
  writer->PutU32(kHGDrawPlanBegin | kHGDrawPlanTargetSurface);
  writer->PutU32(color);
  writer->PutU32(depthStencil);
  writer->EndPacket();
  // The colour surface decides the size when there is one. With color 5 and depthStencil 7,
  // viewport and scissor follow 5; with color 0 and depthStencil 7, a depth-only pass, they follow
  // 7.
  const tl_uint32 surface = color ? color : depthStencil;
  // With both handles 0 the block is still begun, but it gets no viewport or scissor from here;
  // the caller adds them if it needs them.
  if (!surface) return;
  // These helpers open packets of their own, so they can only run after the EndPacket above.
  AddSurfaceViewportRect(writer, plan, surface);
  AddSurfaceScissorBox(writer, plan, surface);
}

void HGCommandWriter::EndTargetSurface(HGCommandWriter* writer, tl_uint32 plan) {
  PutDrawPlanCommand(writer, plan, kHGDrawPlanEnd | kHGDrawPlanTargetSurface);
}

// A nonzero culling writes a second packet that makes the same camera the culling camera. With 0
// only the begin packet is written.
void HGCommandWriter::BeginTargetCamera(HGCommandWriter* writer, tl_uint32 plan, tl_uint32 camera,
                                        tl_uint8 culling) {
  PutDrawPlanCommandWord(writer, plan, kHGDrawPlanBegin | kHGDrawPlanTargetCamera, camera);
  if (culling) AddCullingCamera(writer, plan, camera);
}

void HGCommandWriter::EndTargetCamera(HGCommandWriter* writer, tl_uint32 plan) {
  PutDrawPlanCommand(writer, plan, kHGDrawPlanEnd | kHGDrawPlanTargetCamera);
}

// One packet only: unlike the surface and camera begins, it adds no further commands.
void HGCommandWriter::BeginTargetScene(HGCommandWriter* writer, tl_uint32 plan, tl_uint32 scene) {
  PutDrawPlanCommandWord(writer, plan, kHGDrawPlanBegin | kHGDrawPlanTargetScene, scene);
}

void HGCommandWriter::EndTargetScene(HGCommandWriter* writer, tl_uint32 plan) {
  PutDrawPlanCommand(writer, plan, kHGDrawPlanEnd | kHGDrawPlanTargetScene);
}

// A direct call can name a different camera from the one the block was begun with, to cull from
// another viewpoint than the one drawn.
void HGCommandWriter::AddCullingCamera(HGCommandWriter* writer, tl_uint32 plan, tl_uint32 camera) {
  PutDrawPlanCommandWord(writer, plan, kHGDrawPlanAdd | kHGDrawPlanCullingCamera, camera);
}

void HGCommandWriter::AddDrawContextFactory(HGCommandWriter* writer, tl_uint32 plan, tl_uint32 factory) {
  PutDrawPlanCommandWord(writer, plan, kHGDrawPlanAdd | kHGDrawPlanDrawContextFactory, factory);
}

// The mask value itself is recorded in the plan. For a mask that changes without recording the
// plan again, SetDrawStageMaskValue updates a mask entity.
void HGCommandWriter::AddDrawStageMask(HGCommandWriter* writer, tl_uint32 plan, tl_uint32 mask) {
  PutDrawPlanCommandWord(writer, plan, kHGDrawPlanAdd | kHGDrawPlanDrawStageMask, mask);
}

void HGCommandWriter::AddDrawGroupMask(HGCommandWriter* writer, tl_uint32 plan, tl_uint32 mask) {
  PutDrawPlanCommandWord(writer, plan, kHGDrawPlanAdd | kHGDrawPlanDrawGroupMask, mask);
}

void HGCommandWriter::AddCollectorFactory(HGCommandWriter* writer, tl_uint32 plan, tl_uint32 factory) {
  PutDrawPlanCommandWord(writer, plan, kHGDrawPlanAdd | kHGDrawPlanCollectorFactory, factory);
}

// Takes a surface's handle, not its size; AddViewportRect is the form with explicit edges.
void HGCommandWriter::AddSurfaceViewportRect(HGCommandWriter* writer, tl_uint32 plan, tl_uint32 surface) {
  PutDrawPlanCommandWord(writer, plan, kHGDrawPlanAdd | kHGDrawPlanSurfaceViewportRect, surface);
}

void HGCommandWriter::AddSurfaceScissorBox(HGCommandWriter* writer, tl_uint32 plan, tl_uint32 surface) {
  PutDrawPlanCommandWord(writer, plan, kHGDrawPlanAdd | kHGDrawPlanSurfaceScissorBox, surface);
}

namespace {

// Writes the four edges in the order left, top, right, bottom, not an origin with a width and
// height. The casts keep a signed edge's bits, so -8 travels as 0xFFFFFFF8 and has to be read back
// as signed.
void PutDrawPlanRect(HGCommandWriter* writer, tl_uint32 plan, tl_uint32 code, const HGDrawPlanRect& rect) {
  writer->BeginPacket(kHGCmdAppendDrawPlan, plan);
  writer->PutU32(code);
  writer->PutU32(static_cast<tl_uint32>(rect.left));
  writer->PutU32(static_cast<tl_uint32>(rect.top));
  writer->PutU32(static_cast<tl_uint32>(rect.right));
  writer->PutU32(static_cast<tl_uint32>(rect.bottom));
  writer->EndPacket();
}

// Unlike the plan commands, this packet is addressed to the mask entity and the code is the
// packet's own kind, so the payload is the mask alone.
void PutMaskValue(HGCommandWriter* writer, tl_uint32 code, tl_uint32 entity, tl_uint32 mask) {
  writer->BeginPacket(code, entity);
  writer->PutU32(mask);
  writer->EndPacket();
}

}  // namespace

void HGCommandWriter::AddViewportRect(HGCommandWriter* writer, tl_uint32 plan, const HGDrawPlanRect& rect) {
  PutDrawPlanRect(writer, plan, kHGDrawPlanAdd | kHGDrawPlanViewportRect, rect);
}

void HGCommandWriter::AddScissorBox(HGCommandWriter* writer, tl_uint32 plan, const HGDrawPlanRect& rect) {
  PutDrawPlanRect(writer, plan, kHGDrawPlanAdd | kHGDrawPlanScissorBox, rect);
}

// The entity is a handle from HGCreateDrawGroupMaskEntity, not the handle of a plan.
void HGCommandWriter::SetDrawGroupMaskValue(HGCommandWriter* writer, tl_uint32 entity, tl_uint32 mask) {
  PutMaskValue(writer, kHGCmdSetDrawGroupMaskValue, entity, mask);
}

void HGCommandWriter::SetDrawStageMaskValue(HGCommandWriter* writer, tl_uint32 entity, tl_uint32 mask) {
  PutMaskValue(writer, kHGCmdSetDrawStageMaskValue, entity, mask);
}

// Every value is written whatever the flags say, so the payload is always five 4-byte fields. The
// colour comes by reference but is read during the call.
void HGCommandWriter::ClearRenderTarget(HGCommandWriter* writer, tl_uint32 plan, tl_uint32 flags,
                                        const tl_uint32& color, tl_float32 depth, tl_uint32 stencil) {
  writer->BeginPacket(kHGCmdAppendDrawPlan, plan);
  writer->PutU32(kHGDrawPlanClearRenderTarget);
  writer->PutU32(flags);
  writer->PutU32(color);
  writer->PutF32(depth);
  writer->PutU32(stencil);
  writer->EndPacket();
}

// Copies from the surface to the texture with default settings. The payload mixes words and single
// bytes, so a reader must take the fields in exactly this order and width.
void HGCommandWriter::FlushRenderTarget(HGCommandWriter* writer, tl_uint32 plan, tl_uint32 surface,
                                        tl_uint32 texture) {
  writer->BeginPacket(kHGCmdAppendDrawPlan, plan);
  writer->PutU32(kHGDrawPlanFlushRenderTarget);
  writer->PutU32(surface);
  writer->PutU32(texture);
  writer->PutU32(0);  // m_flag
  // A 1 stands in for the rectangle: no coordinates follow it, and the next byte is already the
  // flag for the destination point.
  writer->PutU8(1);   // default source rectangle
  writer->PutU8(1);   // default destination point
  writer->PutU32(0);  // destination mip level
  writer->PutU32(0);  // destination slice or face
  writer->PutU8(1);   // default parameters
  writer->PutU8(1);   // asynchronous
  writer->EndPacket();
}

// The source texture comes first and the destination surface second, the reverse of
// FlushRenderTarget. Both are plain tl_uint32 handles, so swapped arguments still compile.
void HGCommandWriter::StretchRect(HGCommandWriter* writer, tl_uint32 plan, tl_uint32 texture, tl_uint32 surface) {
  writer->BeginPacket(kHGCmdAppendDrawPlan, plan);
  writer->PutU32(kHGDrawPlanStretchRect);
  writer->PutU32(texture);
  writer->PutU32(surface);
  writer->PutU8(1);   // default source rectangle
  writer->PutU8(1);   // default destination rectangle
  writer->PutU32(0);  // source mip level
  writer->PutU32(0);  // source slice or face
  writer->PutU32(2);  // linear
  writer->EndPacket();
}

// Takes no texture handle, because no separate destination is named; the payload is just the code,
// the surface and one flag byte.
void HGCommandWriter::FlushRenderTargetOwn(HGCommandWriter* writer, tl_uint32 plan, tl_uint32 surface) {
  writer->BeginPacket(kHGCmdAppendDrawPlan, plan);
  writer->PutU32(kHGDrawPlanFlushRenderTargetOwn);
  writer->PutU32(surface);
  writer->PutU8(1);  // default source rectangle
  writer->EndPacket();
}

}  // namespace TLHG
