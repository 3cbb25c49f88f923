/*
 * Records the passes of the post-process chain as fixed lists of target, pass kind and source
 * textures, built in the constructors and closed with EndPlan. The stages pass results on only
 * through the shared targets in ImageProcessTargets, where a surface and the texture of the same
 * index stand for one target: one pass writes the surface, a later one reads the texture. Several
 * stages reuse the same quarter- and half-size targets as scratch, so the order of passes in a
 * stage, and of stages in a frame, decides what a target holds. The tone map alone also creates
 * entities of its own and releases them.
 */
#include "Source/ImageProcess/ImageProcessStages.h"

#include "ApplicationLibrary/ViviDizorera/HGCommandStream.h"
#include "ApplicationLibrary/ViviDizorera/HGDrawPlanEntity.h"
#include "ApplicationLibrary/ViviDizorera/HGSurfaceEntity.h"
#include "ApplicationLibrary/ViviDizorera/HGSystem.h"
#include "Source/DrawRender/ZarnRenderTexture.h"
#include "Source/Draw/ZarnCommandWriter.h"
#include "Source/Draw/ZarnEntityFactory.h"

namespace NS_ZARN {

// The last line leaves out its semicolon so that the one after each use closes it. The name is
// also stringised, so the registered name follows the class name when a class is renamed.
#define GW_STAGE_CLASS(name)                    \
  TL_IMPLEMENT_RUNTIME_CLASS(name, #name);      \
  TL_RUNTIME_BASE_CLASS(name, ImageProcess)
GW_STAGE_CLASS(ImageProcessDownSample);
GW_STAGE_CLASS(ImageProcessMSAADownSample);
GW_STAGE_CLASS(ImageProcessEDRAMRestore);
GW_STAGE_CLASS(ImageProcessDepthCopy);
GW_STAGE_CLASS(ImageProcessCompositeOffscreenSFX);
GW_STAGE_CLASS(ImageProcessCombine);
GW_STAGE_CLASS(ImageProcessCopy);
GW_STAGE_CLASS(ImageProcessToneMap);
GW_STAGE_CLASS(ImageProcessBloom);
GW_STAGE_CLASS(ImageProcessLightShaft);
GW_STAGE_CLASS(ImageProcessDof_Flat);
GW_STAGE_CLASS(ImageProcessCameraBlur);
#undef GW_STAGE_CLASS

namespace {

// Fills all five slots on every call, so an array reused for the next pass keeps no handle from
// the one before. The slot index is the sampler the pass program reads, which makes the argument
// order part of each program's contract.
tl_uint32 Tex(tl_uint32 t0, tl_uint32 t1 = 0, tl_uint32 t2 = 0, tl_uint32 t3 = 0, tl_uint32 t4 = 0,
              tl_uint32 (*out)[5] = nullptr) {
  (*out)[0] = t0;
  (*out)[1] = t1;
  (*out)[2] = t2;
  (*out)[3] = t3;
  (*out)[4] = t4;
  return t0;
}

// A render texture of the tone map's own, with its surface (record set A: no flags).
tl_uint32 OwnTarget(TLHG::HGSystem* system, tl_uint32 size, tl_uint32 format, tl_uint32* surface) {
  const ZarnTextureCreateRecord creation = {};
  const ZarnSurfaceRecord record = {};
  // The one size serves as width and height, so these targets are square. The texture comes first
  // because the surface is made from its handle; the caller has to release both.
  const tl_uint32 texture = CreateRenderTexture(system, size, size, format, creation, record);
  *surface = CreateTextureSurface(system, texture);
  return texture;
}

constexpr tl_uint32 kFormatColour = 6;
constexpr tl_uint32 kFormatR32F = 13;
constexpr tl_uint32 kFormatDepth = 17;

}  // namespace

// ---- copies, restore, composite and combine

ImageProcessDownSample::ImageProcessDownSample(TLHG::HGSystem* system, tl_uint32 params, tl_uint32 camera,
                                               const ImageProcessTargets& t)
    : ImageProcess(system, camera, params, t) {
  // The short form of RecordPass takes surface, kind, one texture. The long form puts a depth
  // surface before the kind and takes five slots, so a 0 in second place is kind 0 in the short
  // form and no depth target in the long one.
  RecordPass(t.quarterSurface[0], 6, t.aTexture, true);
  EndPlan();
}

ImageProcessMSAADownSample::ImageProcessMSAADownSample(TLHG::HGSystem* system, tl_uint32 params, tl_uint32 camera,
                                                       const ImageProcessTargets& t, tl_uint32 resolveTexture)
    : ImageProcess(system, camera, params, t) {
  // Without a resolve texture the plan is still ended, just with no pass in it.
  if (resolveTexture) RecordPass(t.aSurface, 4, resolveTexture, true);
  EndPlan();
}

ImageProcessEDRAMRestore::ImageProcessEDRAMRestore(TLHG::HGSystem* system, tl_uint32 params, tl_uint32 camera,
                                                   const ImageProcessTargets& t)
    : ImageProcess(system, camera, params, t) {
  tl_uint32 textures[5];
  Tex(t.aTexture, t.dTexture, 0, 0, 0, &textures);
  // Binds Z as the depth target, where most long-form passes give 0, because this pass restores
  // depth along with colour.
  RecordPass(t.aSurface, t.zSurface, 38, textures, false);
  EndPlan();
}

ImageProcessDepthCopy::ImageProcessDepthCopy(TLHG::HGSystem* system, tl_uint32 params, tl_uint32 camera,
                                             const ImageProcessTargets& t, tl_uint32 source, tl_uint32 colour,
                                             tl_uint32 depth, bool multisampled)
    : ImageProcess(system, camera, params, t) {
  RecordDepthPass(colour, depth, multisampled ? 37 : 36, source);
  EndPlan();
}

ImageProcessCompositeOffscreenSFX::ImageProcessCompositeOffscreenSFX(TLHG::HGSystem* system, tl_uint32 params,
                                                                     tl_uint32 camera, const ImageProcessTargets& t,
                                                                     tl_uint32 effects, tl_uint32 halfDepth,
                                                                     tl_uint32 fullDepth)
    : ImageProcess(system, camera, params, t) {
  tl_uint32 textures[5];
  Tex(effects, halfDepth, fullDepth, 0, 0, &textures);
  // Draws over the scene already in A, so a layer holding nothing but its clear leaves A as it
  // was.
  RecordPass(t.aSurface, 0, 34, textures, true);
  EndPlan();
}

ImageProcessCombine::ImageProcessCombine(TLHG::HGSystem* system, tl_uint32 params, tl_uint32 camera,
                                         const ImageProcessTargets& t)
    : ImageProcess(system, camera, params, t) {
  tl_uint32 textures[5];
  // Slot 1 is the bloom result and slot 3 the light shafts'. Bloom uses Q1 as scratch, so on the
  // same targets light shafts must run after bloom, and both before this stage, or slot 3 shows
  // bloom's leftovers.
  Tex(t.aTexture, t.eighthTexture[0], t.noiseTexture, t.quarterTexture[1], 0, &textures);
  RecordPass(t.outputSurface, 0, 30, textures, false);
  EndPlan();
}

// A one-pass copy in the style of kind 4, from A into B, should anything want it.
ImageProcessCopy::ImageProcessCopy(TLHG::HGSystem* system, tl_uint32 params, tl_uint32 camera,
                                   const ImageProcessTargets& t)
    : ImageProcess(system, camera, params, t) {
  RecordPass(t.bSurface, 4, t.aTexture, true);
  EndPlan();
}

// ---- depth of field and camera blur

ImageProcessDof_Flat::ImageProcessDof_Flat(TLHG::HGSystem* system, tl_uint32 params, tl_uint32 camera,
                                           const ImageProcessTargets& t)
    : ImageProcess(system, camera, params, t) {
  const tl_uint32* h = t.halfSurface;
  const tl_uint32* ht = t.halfTexture;
  const tl_uint32* q = t.quarterSurface;
  const tl_uint32* qt = t.quarterTexture;
  // Comes first because the down-sample reads A next, and because the near-rate pass further down
  // relies on the depth-of-field registers this pass uploads.
  RecordPass(t.aSurface, 0, t.dTexture, true);  // rate into A's alpha
  RecordPass(h[0], 2, t.aTexture, true);        // scene down-sample
  RecordPass(h[1], 13, ht[0], true);            // half unfocus
  RecordPass(q[1], 1, ht[0], true);             // quarter down-sample
  RecordPass(q[0], 13, qt[1], true);            // quarter unfocus
  // Saves the quarter-size blur in H2 before the near-rate passes overwrite Q1 and Q0. Moved below
  // them, it would up-sample the near mask instead.
  RecordPass(h[2], 15, qt[0], true);            // up-sample
  tl_uint32 textures[5];
  // Depth goes in slot 1 with slot 0 left empty, since the near-rate program samples s1.
  Tex(0, t.dTexture, 0, 0, 0, &textures);
  RecordPass(q[1], 0, 3, textures, true);  // near rate
  RecordPass(q[0], 14, qt[1], true);       // near-rate unfocus
  // By now Q0 holds the near mask and H2 the up-sampled quarter blur. The result goes to C because
  // A is itself a source here.
  Tex(t.aTexture, ht[0], ht[1], ht[2], qt[0], &textures);
  RecordPass(t.cSurface, 0, 16, textures, true);  // composite into C
  EndPlan();
}

ImageProcessCameraBlur::ImageProcessCameraBlur(TLHG::HGSystem* system, tl_uint32 params, tl_uint32 camera,
                                               const ImageProcessTargets& t)
    : ImageProcess(system, camera, params, t) {
  // Takes the scene from C, where depth of field leaves its composite, and ends in A. The power
  // must be in C's alpha before the next pass samples C.
  RecordPass(t.cSurface, 32, t.dTexture, true);  // power into C's alpha
  tl_uint32 textures[5];
  Tex(t.cTexture, t.halfTexture[4], t.halfTexture[2], 0, 0, &textures);
  RecordPass(t.aSurface, 0, 33, textures, true);  // the blur into A
  EndPlan();
}

// ---- tone map

ImageProcessToneMap::ImageProcessToneMap(TLHG::HGSystem* system, tl_uint32 params, tl_uint32 camera,
                                         const ImageProcessTargets& t, tl_uint32 scene)
    : ImageProcess(system, camera, params, t) {
  // Without a plan nothing is created: the handles stay 0 and the destructor skips them.
  if (!GetPlan()) return;
  // 1. The luminance textures, their surfaces and the two depth-stencils.
  textures_[0] = OwnTarget(system, 64, kFormatR32F, &surfaces_[0]);
  for (int i = 1; i < 4; ++i) textures_[i] = OwnTarget(system, 16, kFormatR32F, &surfaces_[i]);
  const TLGR::TLSurfaceCreateInfo info = {};
  // One depth-stencil matches the 64 x 64 target; the 16 x 16 one is shared by the three small
  // targets and by L0 and L1.
  depths_[0] = RecordGameSeed<TLHG::HGSurfaceEntitySeed>(system, 64u, 64u, kFormatDepth, 0u, info);
  depths_[1] = RecordGameSeed<TLHG::HGSurfaceEntitySeed>(system, 16u, 16u, kFormatDepth, 0u, info);
  // 2. The initialisation plan: every luminance target cleared to white.
  TLHG::HGCommandWriter* w = system->GetWriter();
  initPlan_ = RecordGameSeed<TLHG::HGDrawPlanEntitySeed>(system);
  // L0 and L1 are both cleared, so the running luminance starts from the same value whichever of
  // the two is read first.
  const tl_uint32 clears[6][2] = {{surfaces_[0], depths_[0]},           {surfaces_[1], depths_[1]},
                                  {surfaces_[2], depths_[1]},           {surfaces_[3], depths_[1]},
                                  {t.luminanceSurface[0], depths_[1]}, {t.luminanceSurface[1], depths_[1]}};
  static const tl_uint32 kWhite = 0xFFFFFFFFu;
  // If this plan could not be made, the five passes below are still recorded, only without the
  // clears ahead of them.
  if (initPlan_) {
    for (const auto& c : clears) {
      HGCommandWriter::BeginTargetSurface(w, initPlan_, c[0], c[1]);
      HGCommandWriter::ClearRenderTarget(w, initPlan_, 1, kWhite, 1.0f, 0);
      HGCommandWriter::FlushRenderTargetOwn(w, initPlan_, c[0]);
      HGCommandWriter::EndTargetSurface(w, initPlan_);
    }
    // 3. Nested first into the stage plan, then the five passes.
    HGCommandWriter::AddDrawPlan(w, GetPlan(), initPlan_);
  }
  tl_uint32 textures[5];
  Tex(scene, 0, 0, 0, 0, &textures);
  RecordPass(surfaces_[0], depths_[0], 19, textures, true);
  Tex(textures_[0], 0, 0, 0, 0, &textures);
  // 64 / 16 = 4, so the sixteen taps of kind 18, at -1.5 to 1.5 texels each way, cover the 4 x 4
  // block behind one target texel.
  RecordPass(surfaces_[1], depths_[1], 18, textures, true);
  Tex(textures_[1], 0, 0, 0, 0, &textures);
  RecordPass(surfaces_[2], depths_[1], 35, textures, true);
  Tex(textures_[2], 0, 0, 0, 0, &textures);
  RecordPass(surfaces_[3], depths_[1], 20, textures, true);
  // Slot 0 is the running luminance and slot 1 this frame's measurement from the end of the chain.
  // L1 appears only in the clears above; the recorded handles name L0.
  Tex(t.luminanceTexture[0], textures_[3], 0, 0, 0, &textures);
  RecordPass(t.luminanceSurface[0], depths_[1], 21, textures, false);
  // 4. (the ping-pong byte starts at 0 with the parameter entity, on the graphics thread)
  EndPlan();
}

// Releases only what the constructor made. L0 and L1 came in with the targets and are left alone.
ImageProcessToneMap::~ImageProcessToneMap() {
  TLHG::HGCommandWriter* w = system_ ? system_->GetWriter() : nullptr;
  if (!w) return;
  for (tl_uint32 h : surfaces_)
    if (h) HGCommandWriter::ReleaseEntity(w, h);
  for (tl_uint32 h : textures_)
    if (h) HGCommandWriter::ReleaseEntity(w, h);
  for (tl_uint32 h : depths_)
    if (h) HGCommandWriter::ReleaseEntity(w, h);
  if (initPlan_) HGCommandWriter::ReleaseEntity(w, initPlan_);
  // The passes and the stage plan go with the base.
}

// Read from the stored targets, so it gives the same handle even when the constructor returned
// early. It is the adapted luminance, not the raw measurement in textures_[3].
tl_uint32 ImageProcessToneMap::GetLuminanceTexture() const { return GetTargets().luminanceTexture[0]; }

void ImageProcessToneMap::SetInitialisationEnabled(bool on) {
  TLHG::HGCommandWriter* w = system_ ? system_->GetWriter() : nullptr;
  // The byte means skip, hence the inversion. While the plan runs, it resets L0 and L1 to white
  // before the passes, so adaptation carries over between frames only once it is switched off.
  if (w && initPlan_) HGCommandWriter::PushCmd21Byte(w, initPlan_, on ? 0 : 1);
}

// ---- bloom and light shafts

ImageProcessBloom::ImageProcessBloom(TLHG::HGSystem* system, tl_uint32 params, tl_uint32 camera,
                                     const ImageProcessTargets& t, tl_uint32 luminance)
    : ImageProcess(system, camera, params, t) {
  tl_uint32 textures[5];
  Tex(t.quarterTexture[0], luminance, t.halfTexture[4], 0, 0, &textures);
  RecordPass(t.quarterSurface[1], 0, 22, textures, true);
  // Overwrites the down-sampled scene in Q0, so the tone map, which measures from Q0, has to run
  // before bloom.
  RecordPass(t.quarterSurface[0], 24, t.quarterTexture[1], true);
  RecordPass(t.eighthSurface[1], 4, t.quarterTexture[0], true);
  RecordPass(t.eighthSurface[0], 24, t.eighthTexture[1], true);
  // Vertical then horizontal: two runs of 15 taps reach what a single pass would need 15 x 15 =
  // 225 taps for. The pair starts from E0 and ends there, where the combine looks for bloom.
  RecordPass(t.eighthSurface[1], 25, t.eighthTexture[0], true);
  RecordPass(t.eighthSurface[0], 26, t.eighthTexture[1], true);
  EndPlan();
}

ImageProcessLightShaft::ImageProcessLightShaft(TLHG::HGSystem* system, tl_uint32 params, tl_uint32 camera,
                                               const ImageProcessTargets& t, tl_uint32 luminance)
    : ImageProcess(system, camera, params, t) {
  tl_uint32 textures[5];
  Tex(t.halfTexture[3], luminance, 0, 0, 0, &textures);
  RecordPass(t.quarterSurface[2], 0, 27, textures, true);
  RecordPass(t.quarterSurface[1], 24, t.quarterTexture[2], true);
  // Kinds 28 and 29 are the same step with k 0 and k 1, the second working on the output of the
  // first. Q1 and Q2 alternate as source and target; one pass more or fewer would leave the result
  // in Q2, which the combine does not read.
  RecordPass(t.quarterSurface[2], 28, t.quarterTexture[1], true);
  RecordPass(t.quarterSurface[1], 29, t.quarterTexture[2], true);
  EndPlan();
}

}  // namespace NS_ZARN
