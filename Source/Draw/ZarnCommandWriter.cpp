/*
 * Records the draw layer's commands into a frame writer, to be carried out later by each target's
 * handler. A writer opens a packet with its kind and target, puts the payload items in a fixed
 * order and closes it. One-word packets go through Handle, and aligned blocks through PutBlock.
 * Item order, width and alignment are a contract with the handler, so a change here needs the same
 * change there. TryAllocCreateSeed differs in that it measures the free room before recording.
 */
#include "Source/Draw/ZarnCommandWriter.h"

#include <cstring>

#include "Math/MathTypes.h"
#include "Source/Draw/DrawHelpers.h"
#include "Source/Draw/ZarnDisplayMode.h"

namespace NS_ZARN {

namespace {

using Writer = TLHG::HGCommandWriter;

// Header room the stream keeps below a packet (its header and target words and the
// end packet's two words).
constexpr tl_size kHeaderReserve = 16;

// Copies the bytes into the stream, so the caller's data may change once this returns. It neither
// opens nor closes a packet and must be called between BeginPacket and EndPacket.
void PutBlock(Writer* w, const void* data, tl_size bytes, tl_size alignment) {
  std::memcpy(w->Reserve(bytes, alignment), data, bytes);
}

// Records a whole packet with one word of payload, so it must not be called while another packet
// is open. The word need not be a handle: slots, modes and intervals use it too, and a signed -1
// travels as 0xFFFFFFFF.
void Handle(Writer* w, tl_uint32 kind, tl_uint32 target, tl_uint32 value) {
  w->BeginPacket(kind, target);
  w->PutU32(value);
  w->EndPacket();
}

}  // namespace

void HGCommandWriter::DrawEnvSetSlot(Writer* w, tl_uint32 env, tl_uint32 handle, tl_int32 slot) {
  w->BeginPacket(kCmdDrawEnvSetSlot, env);
  w->PutU32(handle);
  w->PutU32(static_cast<tl_uint32>(slot));
  w->EndPacket();
}

void HGCommandWriter::DrawEnvReleaseSlot(Writer* w, tl_uint32 env, tl_int32 slot) {
  Handle(w, kCmdDrawEnvReleaseSlot, env, static_cast<tl_uint32>(slot));
}

void HGCommandWriter::DrawEnvSetTime(Writer* w, tl_uint32 env, tl_float32 time) {
  w->BeginPacket(kCmdDrawEnvSetTime, env);
  w->PutF32(time);
  w->EndPacket();
}

// The slice word comes first, and the matrix then starts at the next multiple of 16, so there can
// be padding between them.
void HGCommandWriter::DrawEnvSetShadowSliceMatrix(Writer* w, tl_uint32 env, tl_int32 slice, const Mtx44& matrix) {
  w->BeginPacket(kCmdDrawEnvSetShadowSliceMatrix, env);
  w->PutU32(static_cast<tl_uint32>(slice));
  PutBlock(w, &matrix, sizeof(Mtx44), 16);
  w->EndPacket();
}

void HGCommandWriter::DrawEnvSetShadowTexture(Writer* w, tl_uint32 env, tl_uint32 texture) {
  Handle(w, kCmdDrawEnvSetShadowTexture, env, texture);
}

// The array parameter is really a pointer, so the compiler does not check its length; the caller
// must supply four vectors.
void HGCommandWriter::DrawEnvSetShadowParams(Writer* w, tl_uint32 env, const Vec4 params[4]) {
  w->BeginPacket(kCmdDrawEnvSetShadowParams, env);
  for (int i = 0; i < 4; ++i) PutBlock(w, &params[i], sizeof(Vec4), 16);
  w->EndPacket();
}

void HGCommandWriter::DrawEnvSetSceneCopyTexture(Writer* w, tl_uint32 env, tl_uint32 texture) {
  Handle(w, kCmdDrawEnvSetSceneCopyTexture, env, texture);
}

void HGCommandWriter::DrawEnvSetReflectionTexture(Writer* w, tl_uint32 env, tl_uint32 texture) {
  Handle(w, kCmdDrawEnvSetReflectionTexture, env, texture);
}

void HGCommandWriter::DrawEnvSetWorldOffset(Writer* w, tl_uint32 env, const Vec4& offset) {
  w->BeginPacket(kCmdDrawEnvSetWorldOffset, env);
  PutBlock(w, &offset, sizeof(Vec4), 16);
  w->EndPacket();
}

void HGCommandWriter::DrawEnvSetWaterHeightTexture(Writer* w, tl_uint32 env, tl_uint32 texture) {
  Handle(w, kCmdDrawEnvSetWaterHeightTexture, env, texture);
}

void HGCommandWriter::DrawEnvSetFadeParams(Writer* w, tl_uint32 env, const Vec4& fade, const Vec4& size) {
  w->BeginPacket(kCmdDrawEnvSetFadeParams, env);
  PutBlock(w, &fade, sizeof(Vec4), 16);
  PutBlock(w, &size, sizeof(Vec4), 16);
  w->EndPacket();
}

void HGCommandWriter::DrawEnvSetOffscreenEffects(Writer* w, tl_uint32 env, tl_uint8 on, tl_uint8 bilateral) {
  w->BeginPacket(kCmdDrawEnvSetOffscreenEffects, env);
  w->PutU8(on);
  w->PutU8(bilateral);
  w->EndPacket();
}

void HGCommandWriter::DrawEnvSetHalfResolutionTexture(Writer* w, tl_uint32 env, tl_uint32 texture) {
  Handle(w, kCmdDrawEnvSetHalfResolutionTexture, env, texture);
}

void HGCommandWriter::DrawEnvSetMsaa(Writer* w, tl_uint32 env, tl_uint8 on) {
  w->BeginPacket(kCmdDrawEnvSetMsaa, env);
  w->PutU8(on);
  w->EndPacket();
}

// The record is copied whole, its 11 padding bytes included: 64 for the matrix, 4 for the scale, 1
// for the bias and 11 make 80.
void HGCommandWriter::DrawEnvSetLodCamera(Writer* w, tl_uint32 env, const DrawEnvLodCamera& camera) {
  w->BeginPacket(kCmdDrawEnvSetLodCamera, env);
  PutBlock(w, &camera, sizeof camera, 16);
  w->EndPacket();
}

// The mask goes out as two pieces of 8 bytes, the second starting at the third word, whereas the
// block scene command puts all 16 bytes at once.
void HGCommandWriter::SetDrawEntityDrawGroupMask(Writer* w, tl_uint32 entity, const DrawGroupMask& mask) {
  w->BeginPacket(kCmdDrawEntitySetDrawGroupMask, entity);
  w->PutBytes(mask.words, 8);
  w->PutBytes(mask.words + 2, 8);
  w->EndPacket();
}

void HGCommandWriter::SetDrawEntityMask(Writer* w, tl_uint32 entity, tl_uint32 groupMask) {
  Handle(w, kCmdDrawEntitySetMask, entity, groupMask);
}

// The target comes last in this parameter list, after the mask, unlike in the neighbouring
// writers.
void HGCommandWriter::BlockSceneSetDrawGroupMask(Writer* w, const DrawGroupMask& mask, tl_uint32 scene) {
  w->BeginPacket(kCmdBlockSceneSetDrawGroupMask, scene);
  w->PutBytes(mask.words, 16);
  w->EndPacket();
}

// Only the pointer is recorded, not what it points to, so the record must stay alive until the
// handler has run.
void HGCommandWriter::HgInfoSetCurrent(Writer* w, tl_uint32 hgInfo, ZarnHgInfo* record) {
  w->BeginPacket(kCmdHgInfoSetCurrent, hgInfo);
  w->PutAddress(record);
  w->EndPacket();
}

// Neither frame command has an argument, yet both carry a zero word; SampleMouseButtons, by
// contrast, has no payload at all.
void HGCommandWriter::HgInfoEndFrame(Writer* w, tl_uint32 hgInfo) { Handle(w, kCmdHgInfoEndFrame, hgInfo, 0); }
void HGCommandWriter::HgInfoBeginFrame(Writer* w, tl_uint32 hgInfo) { Handle(w, kCmdHgInfoBeginFrame, hgInfo, 0); }

void HGCommandWriter::SetFlipMode(Writer* w, tl_uint32 dispatcher, tl_int32 mode) {
  Handle(w, kCmdSetFlipMode, dispatcher, static_cast<tl_uint32>(mode));
}

void HGCommandWriter::SetFlipWaitDisabled(Writer* w, tl_uint32 scene, tl_uint8 disabled) {
  w->BeginPacket(kCmdSetFlipWaitDisabled, scene);
  w->PutU8(disabled);
  w->EndPacket();
}

void HGCommandWriter::SetGammaRamp(Writer* w, tl_uint32 scene, const tl_float32 gammas[6]) {
  w->BeginPacket(kCmdSetGammaRamp, scene);
  for (int i = 0; i < 6; ++i) w->PutF32(gammas[i]);
  w->EndPacket();
}

void HGCommandWriter::SetMouseButtonTarget(Writer* w, tl_uint32 util, ZarnWin32Util* record) {
  w->BeginPacket(kCmdSetMouseButtonTarget, util);
  w->PutAddress(record);
  w->EndPacket();
}

void HGCommandWriter::SampleMouseButtons(Writer* w, tl_uint32 util) {
  w->BeginPacket(kCmdSampleMouseButtons, util);
  w->EndPacket();
}

// The words are aligned after the leading byte: with the byte at offset 0 of an aligned payload,
// the width lands at offset 4.
void HGCommandWriter::SetDisplayMode(Writer* w, tl_uint32 util, const ZarnDisplayMode& mode, tl_uint8 windowed) {
  w->BeginPacket(kCmdSetDisplayMode, util);
  w->PutU8(windowed);
  w->PutU32(static_cast<tl_uint32>(mode.width));
  w->PutU32(static_cast<tl_uint32>(mode.height));
  w->PutU32(static_cast<tl_uint32>(mode.refreshRate));
  w->PutU32(static_cast<tl_uint32>(mode.format));
  w->PutU32(static_cast<tl_uint32>(mode.aspect));
  w->EndPacket();
}

void HGCommandWriter::ExposureReadExposure(Writer* w, tl_uint32 reader, tl_uint32 luminance, tl_float32 scale) {
  w->BeginPacket(kCmdExposureReadExposure, reader);
  w->PutU32(luminance);
  w->PutF32(scale);
  w->EndPacket();
}

void HGCommandWriter::ExposureSetReadInterval(Writer* w, tl_uint32 reader, tl_int32 interval) {
  Handle(w, kCmdExposureSetReadInterval, reader, static_cast<tl_uint32>(interval));
}

// The block's contents are not copied. Its memory must stay valid and unchanged until the entity's
// handler has read the commands up to the end address.
void HGCommandWriter::EzDrawHandOver(Writer* w, tl_uint32 entity, tl_uint32 blockSize, const void* block,
                                     const void* end) {
  w->BeginPacket(kCmdEzDrawHandOver, entity);
  w->PutU32(blockSize);
  w->PutAddress(block);
  w->PutAddress(end);
  w->EndPacket();
}

void HGCommandWriter::MenuDrawHandOver(Writer* w, tl_uint32 entity, tl_uint32 blockSize, const void* block,
                                       const void* end) {
  w->BeginPacket(kCmdMenuDrawHandOver, entity);
  w->PutU32(blockSize);
  w->PutAddress(block);
  w->PutAddress(end);
  w->EndPacket();
}

// Adds to a packet that is already open; the world matrix and shadow matrix writers call it
// between their begin and end.
void HGCommandWriter::WriteMatrix44(Writer* w, const Mtx44& matrix) { PutBlock(w, &matrix, sizeof matrix, 16); }

void HGCommandWriter::SetCameraWorldMatrix(Writer* w, tl_uint32 camera, const Mtx44& world) {
  w->BeginPacket(61, camera);
  WriteMatrix44(w, world);
  w->EndPacket();
}

void HGCommandWriter::SetCameraProjection(Writer* w, tl_uint32 camera, const tl_float32 values[6]) {
  w->BeginPacket(59, camera);
  for (int i = 0; i < 6; ++i) w->PutF32(values[i]);
  w->EndPacket();
}

// Works out where the seed would end before anything is written, so a full stream gives null and
// leaves the cursor where it was. Callers must test the result. With the cursor at 0x1002, 20
// bytes and alignment 16, the word is at 0x1004, the seed at 0x1010 and the end at 0x1024; with
// the 16 reserved bytes, the limit must be at least 0x1034.
void* HGCommandWriter::TryAllocCreateSeed(Writer* w, tl_uint32 handle, tl_size bytes, tl_size alignment) {
  // The packet AllocCreateSeed would write: the alignment word, then the seed.
  tl_uint8* word = TLHG::HGAlignUp(w->cursor, 4);
  // The seed follows the 4-byte alignment word. These steps must match the layout AllocCreateSeed
  // uses, or the check would measure the wrong size.
  tl_uint8* seed = TLHG::HGAlignUp(word + 4, alignment);
  tl_uint8* end = TLHG::HGAlignUp(seed + bytes, 4);
  // Payload grows upwards from the cursor towards the header position, which bounds the free room.
  const tl_uint8* limit = reinterpret_cast<const tl_uint8*>(w->header) + 4;
  // The first test has to come before the subtraction: an end past the limit gives a negative
  // difference, which would turn into a huge unsigned size and pass.
  if (end > limit || static_cast<tl_size>(limit - end) < kHeaderReserve) return nullptr;
  return w->AllocCreateSeed(handle, bytes, alignment);
}

void HGCommandWriter::SetDrawContextDepthOptions(Writer* w, tl_uint32 factory, tl_uint8 a, tl_uint8 b) {
  w->BeginPacket(kCmdDrawContextDepthOptions, factory);
  w->PutU8(a);
  w->PutU8(b);
  w->EndPacket();
}

void HGCommandWriter::SetDrawContextCullingCamera(Writer* w, tl_uint32 factory, tl_uint8 on) {
  w->BeginPacket(kCmdDrawContextCullingCamera, factory);
  w->PutU8(on);
  w->EndPacket();
}

void HGCommandWriter::SetDrawContextConditionalRendering(Writer* w, tl_uint32 factory, tl_uint8 on) {
  w->BeginPacket(kCmdDrawContextConditionalRendering, factory);
  w->PutU8(on);
  w->EndPacket();
}

void HGCommandWriter::SetOTCollectorClipHeight(Writer* w, tl_uint32 factory, tl_float32 height) {
  w->BeginPacket(kCmdOTCollectorClipHeight, factory);
  w->PutF32(height);
  w->EndPacket();
}

void HGCommandWriter::SetScreenShotGamma(Writer* w, tl_uint32 entity, tl_float32 source, tl_float32 target) {
  w->BeginPacket(kCmdScreenShotGamma, entity);
  w->PutF32(source);
  w->PutF32(target);
  w->EndPacket();
}

void HGCommandWriter::SetScreenShotHighQualityIndex(Writer* w, tl_uint32 entity, tl_int32 index) {
  Handle(w, kCmdScreenShotHighQualityIndex, entity, static_cast<tl_uint32>(index));
}

void HGCommandWriter::SetScreenShotReportName(Writer* w, tl_uint32 entity, const tl_wchar* name) {
  w->BeginPacket(kCmdScreenShotReportName, entity);
  // The field takes 128 bytes whatever the name's length, and the characters are copied, so the
  // caller's string is not needed afterwards.
  tl_wchar* out = static_cast<tl_wchar*>(w->Reserve(128, 2));
  // Clearing the field first makes a null name arrive as all zeros and keeps stale stream bytes
  // out of the tail of a short one.
  std::memset(out, 0, 128);
  for (tl_uint32 i = 0; name && name[i] && i < 64; ++i) out[i] = name[i];
  w->EndPacket();
}

}  // namespace NS_ZARN
