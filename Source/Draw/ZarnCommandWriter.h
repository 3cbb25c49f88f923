// The draw layer's game commands (kinds 0x8000 and up). Every writer records one packet
// for its target entity into the given frame writer, its payload items each at its own
// alignment, exactly what the target's handler reads back. The engine's own writers
// (create, add reference, release, plan and scene commands) are reached under the same
// name, so game code writes `HGCommandWriter::ReleaseEntity` and
// `HGCommandWriter::DrawEnvSetSlot` alike.
//
// Payload words that carry pointers (0x805B, 0x805F, 0x8060, 0x8063, 0x807B) hold native pointers at their own
// size and alignment.
#pragma once

#include "ApplicationLibrary/ViviDizorera/HGCommandStream.h"
#include "ClassLibrary/Core/Kernel/TLTypes.h"

struct Mtx34;
struct Mtx44;
struct Vec4;

namespace NS_ZARN {

struct AsmModelPart;
struct DrawGroupMask;
class MdlMtx;
class MdlObj;
class ZarnDrawParam;
struct ZarnDisplayMode;
class ZarnHgInfo;
class ZarnWin32Util;

// Game command kinds of the draw layer.
enum : tl_uint32 {
  kCmdSetFlipMode = 0x8001,
  kCmdDrawContextDepthOptions = 0x8002,
  kCmdDrawContextCullingCamera = 0x8003,
  kCmdDrawContextConditionalRendering = 0x8004,
  kCmdDrawEnvSetSlot = 0x8005,
  kCmdDrawEnvReleaseSlot = 0x8006,
  kCmdDrawEnvSetTime = 0x8007,
  kCmdDrawEnvSetShadowSliceMatrix = 0x8009,
  kCmdDrawEnvSetShadowTexture = 0x800A,
  kCmdDrawEnvSetShadowParams = 0x800B,
  kCmdDrawEnvSetSceneCopyTexture = 0x800C,
  kCmdDrawEnvSetReflectionTexture = 0x800D,
  kCmdDrawEnvSetWorldOffset = 0x800E,
  kCmdDrawEnvSetWaterHeightTexture = 0x800F,
  kCmdDrawEnvSetFadeParams = 0x8010,
  kCmdDrawEnvSetOffscreenEffects = 0x8011,
  kCmdDrawEnvSetHalfResolutionTexture = 0x8012,
  kCmdDrawEnvSetMsaa = 0x8013,
  kCmdDrawEnvSetLodCamera = 0x8014,
  kCmdDrawParamSetBankEntry = 0x8017,
  kCmdDrawParamClearBankEntry = 0x8018,
  kCmdDrawParamSelectBank = 0x8019,
  kCmdCameraLinkedEntity = 0x8027,
  kCmdCameraStereo = 0x8028,
  kCmdShadowMapMatrix = 0x8029,
  kCmdAddPointLight = 0x802A,
  kCmdRemovePointLight = 0x802B,
  kCmdCullPointLights = 0x802C,
  kCmdSetPointLightPosition = 0x802D,
  kCmdSetPointLightBankIdNow = 0x802E,
  kCmdSetPointLightBankId = 0x802F,
  kCmdStepPointLight = 0x8030,
  kCmdSetDirectPointLight = 0x8031,
  kCmdDrawEntitySetDrawGroupMask = 0x8033,
  kCmdDrawEntitySetMask = 0x8034,
  kCmdBlockSceneSetDrawGroupMask = 0x8049,
  kCmdOTCollectorClipHeight = 0x804A,
  kCmdExposureReadExposure = 0x805B,
  kCmdExposureSetReadInterval = 0x805C,
  kCmdEzDrawHandOver = 0x805F,
  kCmdMenuDrawHandOver = 0x8060,
  kCmdSetFlipWaitDisabled = 0x8061,
  kCmdSetGammaRamp = 0x8062,
  kCmdHgInfoSetCurrent = 0x8063,
  kCmdHgInfoEndFrame = 0x8064,
  kCmdHgInfoBeginFrame = 0x8065,
  kCmdScreenShotGamma = 0x8066,
  kCmdScreenShotHighQualityIndex = 0x8067,
  kCmdScreenShotReportName = 0x8068,
  kCmdSetMouseButtonTarget = 0x807B,
  kCmdSampleMouseButtons = 0x807C,
  kCmdSetDisplayMode = 0x807D,
};

// The level-of-detail camera record of 0x8014: view matrix, distance scale, bias.
struct alignas(16) DrawEnvLodCamera {
  tl_float32 viewMatrix[4][4];
  tl_float32 distanceScale;
  tl_int8 lodBias;
  tl_uint8 padding[11];
};
static_assert(sizeof(DrawEnvLodCamera) == 80, "the level-of-detail camera record is 80 bytes");

class HGCommandWriter : public TLHG::HGCommandWriter {
 public:
  using Writer = TLHG::HGCommandWriter;

  // Draw environment (0x8005 to 0x8014).
  static void DrawEnvSetSlot(Writer* writer, tl_uint32 env, tl_uint32 handle, tl_int32 slot);
  static void DrawEnvReleaseSlot(Writer* writer, tl_uint32 env, tl_int32 slot);
  static void DrawEnvSetTime(Writer* writer, tl_uint32 env, tl_float32 time);
  static void DrawEnvSetShadowSliceMatrix(Writer* writer, tl_uint32 env, tl_int32 slice, const Mtx44& matrix);
  static void DrawEnvSetShadowTexture(Writer* writer, tl_uint32 env, tl_uint32 texture);
  static void DrawEnvSetShadowParams(Writer* writer, tl_uint32 env, const Vec4 params[4]);
  static void DrawEnvSetSceneCopyTexture(Writer* writer, tl_uint32 env, tl_uint32 texture);
  static void DrawEnvSetReflectionTexture(Writer* writer, tl_uint32 env, tl_uint32 texture);
  static void DrawEnvSetWorldOffset(Writer* writer, tl_uint32 env, const Vec4& offset);
  static void DrawEnvSetWaterHeightTexture(Writer* writer, tl_uint32 env, tl_uint32 texture);
  static void DrawEnvSetFadeParams(Writer* writer, tl_uint32 env, const Vec4& fade, const Vec4& size);
  static void DrawEnvSetOffscreenEffects(Writer* writer, tl_uint32 env, tl_uint8 on, tl_uint8 bilateral);
  static void DrawEnvSetHalfResolutionTexture(Writer* writer, tl_uint32 env, tl_uint32 texture);
  static void DrawEnvSetMsaa(Writer* writer, tl_uint32 env, tl_uint8 on);
  static void DrawEnvSetLodCamera(Writer* writer, tl_uint32 env, const DrawEnvLodCamera& camera);

  // Draw entities (0x8033, 0x8034) and block scenes (0x8049).
  static void SetDrawEntityDrawGroupMask(Writer* writer, tl_uint32 entity, const DrawGroupMask& mask);
  static void SetDrawEntityMask(Writer* writer, tl_uint32 entity, tl_uint32 groupMask);
  static void BlockSceneSetDrawGroupMask(Writer* writer, const DrawGroupMask& mask, tl_uint32 scene);

  // Report record (0x8063 to 0x8065).
  static void HgInfoSetCurrent(Writer* writer, tl_uint32 hgInfo, ZarnHgInfo* record);
  static void HgInfoEndFrame(Writer* writer, tl_uint32 hgInfo);
  static void HgInfoBeginFrame(Writer* writer, tl_uint32 hgInfo);

  // Frame pacing and display (0x8001, 0x8061, 0x8062, 0x807B to 0x807D).
  static void SetFlipMode(Writer* writer, tl_uint32 dispatcher, tl_int32 mode);
  static void SetFlipWaitDisabled(Writer* writer, tl_uint32 scene, tl_uint8 disabled);
  // Source red, green, blue, then destination red, green, blue.
  static void SetGammaRamp(Writer* writer, tl_uint32 scene, const tl_float32 gammas[6]);
  // The record pointer at its own size and alignment.
  static void SetMouseButtonTarget(Writer* writer, tl_uint32 util, ZarnWin32Util* record);
  static void SampleMouseButtons(Writer* writer, tl_uint32 util);
  // The windowed byte, then the mode's five words.
  static void SetDisplayMode(Writer* writer, tl_uint32 util, const ZarnDisplayMode& mode, tl_uint8 windowed);
  // Exposure reader (0x805B: a source pointer or none; 0x805C: one word, 0..60).
  // The word (read when not 0: the current luminance texture) and the luminance scale
  // setting the reader publishes with it.
  static void ExposureReadExposure(Writer* writer, tl_uint32 reader, tl_uint32 luminance, tl_float32 scale);
  static void ExposureSetReadInterval(Writer* writer, tl_uint32 reader, tl_int32 interval);

  // EzDraw's finished block (0x805F): block size, the block, the end of its commands.
  static void EzDrawHandOver(Writer* writer, tl_uint32 entity, tl_uint32 blockSize, const void* block,
                             const void* end);
  // The menu drawing context's finished block (0x8060), the same three values.
  static void MenuDrawHandOver(Writer* writer, tl_uint32 entity, tl_uint32 blockSize, const void* block,
                               const void* end);

  // A 4x4 matrix into the open packet, at 16.
  static void WriteMatrix44(Writer* writer, const Mtx44& matrix);
  // Camera commands: 61 the world matrix; 59 six projection floats (top, bottom, left,
  // right, near, far).
  static void SetCameraWorldMatrix(Writer* writer, tl_uint32 camera, const Mtx44& world);
  static void SetCameraProjection(Writer* writer, tl_uint32 camera, const tl_float32 values[6]);
  // 58: vertical field of view, aspect, near, far.
  static void SetCameraPerspective(Writer* writer, tl_uint32 camera, tl_float32 fov, tl_float32 aspect,
                                   tl_float32 zNear, tl_float32 zFar);
  // 0x8027: the camera's linked entity handle.
  static void SetCameraLinkedEntity(Writer* writer, tl_uint32 camera, tl_uint32 linked);
  // One eye of a stereo pair: 58 with the projection, then 0x8028 with the signed
  // separation scale (clamped to 0..1, negated for the first eye), the eye separation
  // (clamped to 0.055..0.078), the convergence distance (at least 0.001), the field of
  // view, the aspect and the view shift factor.
  static void SetCameraStereo(Writer* writer, tl_uint32 eye, tl_uint8 firstEye, tl_float32 separationScale,
                              tl_float32 eyeSeparation, tl_float32 convergence, tl_float32 viewShift, tl_float32 fov,
                              tl_float32 aspect, tl_float32 zNear, tl_float32 zFar);
  // 0x8029: the shadow-map camera's shadow matrix.
  static void SetShadowMapMatrix(Writer* writer, tl_uint32 camera, const Mtx44& matrix);

  // The draw-parameter bank table (0x8017 to 0x8019): one word each, recorded as given
  // (the callers check the ranges).
  static void DrawParamSetBankEntry(Writer* writer, tl_uint32 target, tl_uint32 row, tl_uint32 bank, tl_uint32 kind,
                                    tl_uint32 bankEntity);
  static void DrawParamClearBankEntry(Writer* writer, tl_uint32 target, tl_uint32 row, tl_uint32 bank,
                                      tl_uint32 kind);
  static void DrawParamSelectBank(Writer* writer, tl_uint32 target, tl_uint32 row, tl_uint32 bank);

  // Draw-context factory options (0x8002: depth options A and B; 0x8003: the culling
  // camera; 0x8004: conditional rendering), bytes without alignment.
  static void SetDrawContextDepthOptions(Writer* writer, tl_uint32 factory, tl_uint8 a, tl_uint8 b);
  static void SetDrawContextCullingCamera(Writer* writer, tl_uint32 factory, tl_uint8 on);
  static void SetDrawContextConditionalRendering(Writer* writer, tl_uint32 factory, tl_uint8 on);
  // 0x804A: the ordering-table collector factory's clip-plane height.
  static void SetOTCollectorClipHeight(Writer* writer, tl_uint32 factory, tl_float32 height);
  // Screenshot entity: 0x8066 gamma pair (source, target), 0x8067 high-quality index,
  // 0x8068 report name (up to 64 characters and a terminator in 128 bytes at 2; a longer
  // name is cut).
  static void SetScreenShotGamma(Writer* writer, tl_uint32 entity, tl_float32 source, tl_float32 target);
  static void SetScreenShotHighQualityIndex(Writer* writer, tl_uint32 entity, tl_int32 index);
  static void SetScreenShotReportName(Writer* writer, tl_uint32 entity, const tl_wchar* name);

  // The point-light manager entity (0x802A to 0x802C) and the point-light entities
  // (0x802D to 0x8031); defined with the point lights, gw_drawparam.
  static void AddPointLight(Writer* writer, tl_uint32 manager, tl_uint32 type, tl_uint32 light);
  static void RemovePointLight(Writer* writer, tl_uint32 manager, tl_uint32 light);
  static void CullPointLights(Writer* writer, tl_uint32 manager, tl_uint32 camera, tl_uint32 typeMask);
  static void SetPointLightPosition(Writer* writer, tl_uint32 light, const Vec4& position);
  static void SetPointLightBankIdNow(Writer* writer, tl_uint32 light, tl_int32 id);
  static void SetPointLightBankId(Writer* writer, tl_uint32 light, tl_int32 id, tl_float32 time);
  static void StepPointLight(Writer* writer, tl_uint32 light, tl_float32 step);
  // Position with the far range, colour with the near range.
  static void SetDirectPointLight(Writer* writer, tl_uint32 light, const Vec4& positionFar, const Vec4& colourNear);

  // The post-process parameter entity (0x804B to 0x805A).
  static void ImageProcessSetDof(Writer* writer, tl_uint32 entity, const Vec4 values[4]);
  static void ImageProcessSetBrightPass(Writer* writer, tl_uint32 entity, const Vec4 values[2]);
  static void ImageProcessSetBlurWidth(Writer* writer, tl_uint32 entity, tl_float32 width);
  static void ImageProcessSetWideGauss(Writer* writer, tl_uint32 entity, tl_uint8 on);
  static void ImageProcessSetAdaptation0(Writer* writer, tl_uint32 entity, tl_float32 value);
  static void ImageProcessSetAdaptation12(Writer* writer, tl_uint32 entity, tl_float32 second, tl_float32 third);
  static void ImageProcessSetAdaptation3(Writer* writer, tl_uint32 entity, tl_float32 value);
  static void ImageProcessSetCameraBlur(Writer* writer, tl_uint32 entity, const Vec4& values,
                                        const Mtx44& viewProjection);
  static void ImageProcessSetColorAdjustOn(Writer* writer, tl_uint32 entity);
  static void ImageProcessSetColorAdjust(Writer* writer, tl_uint32 entity, const Vec4 values[2]);
  static void ImageProcessSetToneMap(Writer* writer, tl_uint32 entity, const Vec4& values, tl_float32 scale0,
                                     tl_float32 scale1);
  static void ImageProcessSetLightShaft(Writer* writer, tl_uint32 entity, const Vec4& values);
  static void ImageProcessSetLightShaftSource(Writer* writer, tl_uint32 entity, const Vec4& source);
  static void ImageProcessSetSceneInTargetA(Writer* writer, tl_uint32 entity, tl_uint8 inA);
  static void ImageProcessResetCameraBlur(Writer* writer, tl_uint32 entity);
  static void ImageProcessSetDofSourceAlternate(Writer* writer, tl_uint32 entity, tl_uint8 alternate);

  // Model draw entities (0x8037 to 0x8046; defined with the model drawing,
  // gw_model_draw). 0x8037 carries the matrix count, then the matrices at 16: copied
  // (a world-space set), multiplied by the world matrix (a model-space set) or composed
  // through the bone parents (a local set).
  static void ModelSetBoneMatrices(Writer* writer, tl_uint32 entity, const MdlMtx& set);
  static void ModelSetBoneMatricesMultiplied(Writer* writer, tl_uint32 entity, const MdlMtx& set, const Mtx34& world);
  static void ModelSetBoneMatricesComposed(Writer* writer, tl_uint32 entity, const MdlMtx& set, const Mtx34& world,
                                           const MdlObj& bones);
  static void ModelSetVisible(Writer* writer, tl_uint32 entity, tl_uint8 visible);
  static void ModelSetMeshMasks(Writer* writer, tl_uint32 entity, tl_uint32 mask16, tl_uint32 mask32);
  static void ModelSetShaderVariant(Writer* writer, tl_uint32 entity, tl_int32 value);
  static void ModelSetEffectParam(Writer* writer, tl_uint32 entity, tl_int32 id, tl_float32 weight);
  static void ModelSetDrawParamTargets(Writer* writer, tl_uint32 entity, tl_float32 duration, tl_int32 light,
                                       tl_int32 fog, tl_int32 scattering);
  static void ModelSetDrawParam(Writer* writer, tl_uint32 entity, const ZarnDrawParam& param);
  static void ModelSetAlpha(Writer* writer, tl_uint32 entity, tl_float32 alpha);
  static void ModelSetLightScale(Writer* writer, tl_uint32 entity, tl_float32 scale);
  static void ModelSetOwnBlendTarget(Writer* writer, tl_uint32 entity, tl_float32 duration, tl_int16 id);
  static void ModelAdvanceBlends(Writer* writer, tl_uint32 entity, tl_float32 step);
  static void ModelClearHistory(Writer* writer, tl_uint32 entity);
  static void ModelSetShadowSkip(Writer* writer, tl_uint32 entity, tl_uint8 skip);

  // Assembled model draw entities (0x8037 to 0x8048, 0x806E to 0x8071).
  static void AsmModelSetBoneMatrices(Writer* writer, tl_uint32 entity, const MdlMtx& set);
  static void AsmModelSetBoneMatricesMultiplied(Writer* writer, tl_uint32 entity, const MdlMtx& set,
                                                const Mtx34& world);
  static void AsmModelSetBoneMatricesComposed(Writer* writer, tl_uint32 entity, const MdlMtx& set, const Mtx34& world,
                                              const MdlObj& bones);
  static void AsmModelSetPosition(Writer* writer, tl_uint32 entity, const Vec4& position);
  static void AsmModelSetVisible(Writer* writer, tl_uint32 entity, tl_uint8 visible);
  static void AsmModelSetMeshMasks(Writer* writer, tl_uint32 entity, tl_uint32 mask16, tl_uint32 mask32);
  static void AsmModelSetShaderVariant(Writer* writer, tl_uint32 entity, tl_int32 value);
  static void AsmModelSetEffectId(Writer* writer, tl_uint32 entity, tl_int32 id);
  static void AsmModelSetDrawParamTargets(Writer* writer, tl_uint32 entity, tl_float32 duration, tl_int32 light,
                                          tl_int32 fog, tl_int32 scattering);
  static void AsmModelSetDrawParam(Writer* writer, tl_uint32 entity, const ZarnDrawParam& param);
  static void AsmModelSetAlpha(Writer* writer, tl_uint32 entity, tl_float32 alpha);
  static void AsmModelSetLightScale(Writer* writer, tl_uint32 entity, tl_float32 scale);
  static void AsmModelSetScale(Writer* writer, tl_uint32 entity, const Vec4& scale);
  static void AsmModelSetOwnBlendTarget(Writer* writer, tl_uint32 entity, tl_float32 duration, tl_int16 id);
  static void AsmModelAdvanceBlends(Writer* writer, tl_uint32 entity, tl_float32 step);
  static void AsmModelClearHistory(Writer* writer, tl_uint32 entity);
  static void AsmModelSetShadowSkip(Writer* writer, tl_uint32 entity, tl_uint8 skip);
  // The count, then the records (model address, effect id, flags, dummy id, weight).
  static void AsmModelSetParts(Writer* writer, tl_uint32 entity, const AsmModelPart* parts, tl_int32 count);
  // Part index, mode and count, then the matrices at 16.
  static void AsmModelSetPartMatrices(Writer* writer, tl_uint32 entity, tl_int32 part, const MdlMtx& set);
  static void AsmModelSetSkinColor(Writer* writer, tl_uint32 entity, const Vec4& colour);
  static void AsmModelSetHairColor(Writer* writer, tl_uint32 entity, const Vec4& colour);
  static void AsmModelSetEnvVector(Writer* writer, tl_uint32 entity, const Vec4& vector);
  static void AsmModelSetEnvWords(Writer* writer, tl_uint32 entity, tl_uint32 a, tl_uint32 b);

  // A create packet whose seed slot is reserved only when the stream has room: null
  // (nothing recorded) otherwise. The factory records through it.
  static void* TryAllocCreateSeed(Writer* writer, tl_uint32 handle, tl_size bytes, tl_size alignment);
};

}  // namespace NS_ZARN
