/*
 * Builds the post-processing chain, joins its stages into draw plans and passes the frame's
 * settings to them through the system's command writer. The constructor records the camera and the
 * parameter entity first, because the stages are built with both handles, and makes the tone map
 * before the bloom and light shaft that take its luminance texture. Most setters write into the
 * shared parameter entity and touch a stage only to switch its plan on or off. Without a writer
 * nothing is recorded or sent.
 */
#include "Source/ImageProcess/ImageFilter.h"

#include "ApplicationLibrary/ViviDizorera/HGCameraEntity.h"
#include "ApplicationLibrary/ViviDizorera/HGCommandStream.h"
#include "ApplicationLibrary/ViviDizorera/HGDrawPlanEntity.h"
#include "ApplicationLibrary/ViviDizorera/HGSystem.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/System/TLPanic.h"
#include "Math/Matrix.h"
#include "Source/Camera/ZarnHgCam.h"
#include "Source/ImageProcess/ImageProcessEntities.h"
#include "Source/ImageProcess/ImageProcessPasses.h"
#include "Source/ImageProcess/ImageProcessStages.h"
#include "Source/DrawRender/RenderTargetMan.h"
#include "Source/Draw/ZarnCommandWriter.h"
#include "Source/Draw/ZarnEntityFactory.h"
#include "Source/Gfx/HgManImp.h"
#include "Source/Res/Tex/TexMan.h"

namespace NS_ZARN {

namespace {

// The chain needs every stage of the main plan: one that cannot be made ends the program
// with a clear text rather than leave a chain with holes.
template <class Stage, class... Args>
Stage* MakeStage(const char* name, bool required, Args&&... args) {
  // The allocation can yield null. A stage that is not required is then handed back as null, and
  // PlanOf later turns that into plan handle 0.
  Stage* stage = new (4, TLGetDefaultHeap()) Stage(static_cast<Args&&>(args)...);
  if (!stage && required) TLPanic("ImageFilter", __LINE__, "ImageFilter: no memory for the %s stage", name);
  return stage;
}

// Takes the pointer by reference so that the field itself is cleared and cannot be left dangling.
template <class Stage>
void DeleteStage(Stage*& stage) {
  TLDelete(stage);
  stage = nullptr;
}

// Handle 0 stands for no plan. The constructor tests for it before adding a plan.
tl_uint32 PlanOf(const ImageProcess* stage) { return stage ? stage->GetPlan() : 0; }

// The comma expression runs SetPostEffectsMaker during static initialisation, which is how Make
// gets registered without an explicit call. The true merely gives the constant a value.
const bool g_makerInstalled = (GameRend::SetPostEffectsMaker(&ImageFilter::Make), true);

}  // namespace

// Collects the handles the stages draw to and read from. If the render target manager, the system
// or the noise texture is absent, the matching fields keep what default construction of t gave
// them.
ImageProcessTargets ImageFilter::GatherTargets(TLHG::HGSystem* system) {
  ImageProcessTargets t;
  if (const RenderTargetManImp* m = RenderTargetManImp::GetInstance()) {
    using R = RenderTargetManImp;
    t.aSurface = m->Get(R::kSceneColorSurface);
    t.aTexture = m->Get(R::kSceneColorTexture);
    t.bSurface = m->Get(R::kWorkASurface);
    t.bTexture = m->Get(R::kWorkATexture);
    t.cSurface = m->Get(R::kWorkBSurface);
    t.cTexture = m->Get(R::kWorkBTexture);
    t.dTexture = m->Get(R::kSecondColorTexture);
    t.zSurface = m->Get(R::kSceneDepthSurface);
    t.zTexture = m->Get(R::kSceneDepthTexture);
    t.mSurface = m->Get(R::kMsaaColor1);
    t.rTexture = m->Get(R::kMsaaResolveTexture);
    // With multisampling: D2 (the multisampled frame's depth colours), K and the device
    // surface that depth mode 1 copies into it (0 without multisampling).
    t.d2Texture = m->Get(R::kMsaaSecondTexture);
    t.kTexture = m->Get(R::kMsaaColor3Texture);
    t.depthModeSurface = m->Get(R::kMsaaColor3);
    // Five half-size targets are fetched; the constructor hands the last surface, index 4, to the
    // off-screen depth copy.
    for (tl_uint32 i = 0; i < 5; ++i) {
      t.halfSurface[i] = m->GetHalfColorSurface(i);
      t.halfTexture[i] = m->GetHalfColorTexture(i);
    }
    t.hzSurface = m->GetHalfDepthSurface();
    t.hzTexture = m->GetHalfDepthTexture();
    for (tl_uint32 i = 0; i < 3; ++i) {
      t.quarterSurface[i] = m->GetQuarterColorSurface(i);
      t.quarterTexture[i] = m->GetQuarterColorTexture(i);
    }
    for (tl_uint32 i = 0; i < 2; ++i) {
      t.eighthSurface[i] = m->GetEighthColorSurface(i);
      t.eighthTexture[i] = m->GetEighthColorTexture(i);
      // The luminance targets come in pairs like the eighth-size ones, so they share this loop.
      t.luminanceSurface[i] = m->GetLuminanceSurface(i);
      t.luminanceTexture[i] = m->GetLuminanceTexture(i);
      t.luminanceReadBack[i] = m->GetLuminance2DTexture(i);
    }
  }
  if (system) t.outputSurface = system->GetDefaultSurfaceHandle(0);
  if (TexMan* textures = TexMan::GetInstance()) {
    if (const TexHdlResCap* noise = textures->FindTexture(u"SYSTEX_NOISE")) t.noiseTexture = noise->GetEntity();
  }
  return t;
}

GameRendPostEffects* ImageFilter::Make(TLHG::HGSystem* system, tl_uint32 offscreenDepth, tl_uint32 offscreenEffects) {
  return new (4, TLGetDefaultHeap()) ImageFilter(system, offscreenDepth, offscreenEffects);
}

// Null when there is no system. The setters test this on each call, so they may be called on an
// object whose constructor returned early.
TLHG::HGCommandWriter* ImageFilter::Writer() const { return system_ ? system_->GetWriter() : nullptr; }

ImageFilter::ImageFilter(TLHG::HGSystem* system, tl_uint32 offscreenDepth, tl_uint32 offscreenEffects,
                         const ImageProcessTargets* given)
    : system_(system) {
  TLHG::HGCommandWriter* w = Writer();
  // Leaving here means no entities and no stages are made, and the starting tuning values at the
  // end of the constructor are not assigned.
  if (!w) return;
  // Targets given by the caller replace the gathered ones completely; the two sets are not merged.
  const ImageProcessTargets t = given ? *given : GatherTargets(system);
  // 2-5. The main plan and the screen camera: 512 units in front of the origin looking
  // along +z, over the 1280 x 720 virtual screen.
  mainPlan_ = RecordGameSeed<TLHG::HGDrawPlanEntitySeed>(system);
  camera_ = RecordGameSeed<TLHG::HGCameraEntitySeed>(system);
  const tl_float32 projection[6] = {0.0f, 720.0f, 0.0f, 1280.0f, 0.0f, 1024.0f};
  HGCommandWriter::SetCameraProjection(w, camera_, projection);
  Mtx44 world;
  Mtx44SetIdentity(&world);
  // Row 3 holds the translation, the same row SetLightShaftSource reads as the camera position.
  world.m[3][2] = -512.0f;
  HGCommandWriter::SetCameraWorldMatrix(w, camera_, world);
  // 6. The parameter entity.
  params_ = CreateImageProcessDraw(system, t);
  // 7. The stages.
  dof_ = MakeStage<ImageProcessDof_Flat>("depth-of-field", true, system, params_, camera_, t);
  // Stages receive the params_ and camera_ handles by now recorded above, so a later write to
  // params_ reaches them without going through each stage.
  downSample_ = MakeStage<ImageProcessDownSample>("down-sample", true, system, params_, camera_, t);
  toneMap_ = MakeStage<ImageProcessToneMap>("tone-map", true, system, params_, camera_, t, t.quarterTexture[0]);
  // Must be read after the tone map exists and before the bloom and the light shaft, whose
  // constructors take the handle.
  const tl_uint32 luminance = toneMap_ ? toneMap_->GetLuminanceTexture() : 0;
  bloom_ = MakeStage<ImageProcessBloom>("bloom", true, system, params_, camera_, t, luminance);
  combine_ = MakeStage<ImageProcessCombine>("combine", true, system, params_, camera_, t);
  cameraBlur_ = MakeStage<ImageProcessCameraBlur>("camera-blur", true, system, params_, camera_, t);
  lightShaft_ = MakeStage<ImageProcessLightShaft>("light-shaft", true, system, params_, camera_, t, luminance);
  // 8. The run order.
  tl_uint32 order[kMainPlans];
  // Asked for only once the six stages exist, since a missing one would give 0 and be left out.
  // The run order differs from the order of creation: the light shaft is made last but runs before
  // the combine stage.
  GetMainPlanOrder(order);
  for (tl_uint32 plan : order)
    if (plan) HGCommandWriter::AddDrawPlan(w, mainPlan_, plan);
  // 9. The off-screen stages only with both arguments.
  if (offscreenDepth && offscreenEffects) {
    // These stages are optional: if memory runs out the field stays null and the matching getter
    // returns 0. The copy gets the surface of the half-size depth target and the composite below
    // gets its texture.
    offscreenDepthCopy_ = MakeStage<ImageProcessDepthCopy>("off-screen depth copy", false, system, params_, camera_, t,
                                                           t.dTexture, t.halfSurface[4], t.hzSurface, false);
    offscreenComposite_ = MakeStage<ImageProcessCompositeOffscreenSFX>(
        "off-screen composite", false, system, params_, camera_, t, offscreenEffects, t.hzTexture, t.dTexture);
  }
  // 10-12.
  msaaDownSample_ =
      MakeStage<ImageProcessMSAADownSample>("multisample down-sample", false, system, params_, camera_, t, t.rTexture);
  // The same class as the off-screen copy, here given the multisample colour surface and the
  // full-size depth surface, with the last flag true.
  depthCopy_ = MakeStage<ImageProcessDepthCopy>("depth copy", false, system, params_, camera_, t, t.dTexture,
                                                t.mSurface, t.zSurface, true);
  restore_ = MakeStage<ImageProcessEDRAMRestore>("restore", false, system, params_, camera_, t);
  // 13-14. The depth-of-field plan holds the flat depth of field's, which runs.
  dofPlan_ = RecordGameSeed<TLHG::HGDrawPlanEntitySeed>(system);
  // The depth of field is kept out of the main plan, so it can be run separately from the six
  // stages there.
  if (const tl_uint32 plan = PlanOf(dof_)) {
    HGCommandWriter::AddDrawPlan(w, dofPlan_, plan);
    // Byte 0 lets the plan run. SetCameraBlurEnabled and SetLightShaftParams push 1 to switch
    // theirs off.
    HGCommandWriter::PushCmd21Byte(w, plan, 0);
  }
  // 15.
  keyValue = 0.18f;
  // The key and both limits are only stored here; they reach params_ with the first
  // SetFrameToneParams or SetToneMapParams. The blur width is sent at once.
  lowerLimit = 0.1f;
  upperLimit = 0.2f;
  blurWidth = 5.0f;
  HGCommandWriter::ImageProcessSetBlurWidth(w, params_, 5.0f);
}

// Cuts the outside reader off first, then releases the recorded entities, then deletes the stages,
// so the graphics manager no longer refers to the luminance texture when the tone map goes.
ImageFilter::~ImageFilter() {
  // 1. The graphics manager's luminance texture (the exposure reader's source).
  if (HgManImp* hg = HgManImp::GetInstance()) hg->SetLuminanceTexture(0);
  // 2.
  if (TLHG::HGCommandWriter* w = Writer()) {
    // Iterating over addresses lets the loop clear the fields as well as release them. A handle of
    // 0 was never recorded and is skipped.
    for (tl_uint32* h : {&mainPlan_, &dofPlan_, &camera_, &params_}) {
      if (*h) HGCommandWriter::ReleaseEntity(w, *h);
      *h = 0;
    }
  }
  // 3. The stages in field order.
  DeleteStage(dof_);
  DeleteStage(downSample_);
  DeleteStage(toneMap_);
  DeleteStage(bloom_);
  DeleteStage(combine_);
  DeleteStage(cameraBlur_);
  DeleteStage(offscreenDepthCopy_);
  DeleteStage(offscreenComposite_);
  DeleteStage(msaaDownSample_);
  DeleteStage(depthCopy_);
  DeleteStage(restore_);
  DeleteStage(lightShaft_);
}

// Writes six entries, with 0 for a missing stage. The tone map comes before the bloom and the
// light shaft because both use its luminance texture, and the combine stage closes the chain.
void ImageFilter::GetMainPlanOrder(tl_uint32 out[kMainPlans]) const {
  out[0] = PlanOf(cameraBlur_);
  out[1] = PlanOf(downSample_);
  out[2] = PlanOf(toneMap_);
  out[3] = PlanOf(bloom_);
  out[4] = PlanOf(lightShaft_);
  out[5] = PlanOf(combine_);
}

tl_uint32 ImageFilter::GetCameraBlurPlan() const { return PlanOf(cameraBlur_); }
// The constructor puts none of the plans from this getter and the four below it into the main or
// depth-of-field plan; it only makes their stages.
tl_uint32 ImageFilter::GetRestorePlan() const { return PlanOf(restore_); }
tl_uint32 ImageFilter::GetDepthCopyPlan() const { return PlanOf(depthCopy_); }
tl_uint32 ImageFilter::GetMsaaDownSamplePlan() const { return PlanOf(msaaDownSample_); }
tl_uint32 ImageFilter::GetOffscreenCompositePlan() const { return PlanOf(offscreenComposite_); }
tl_uint32 ImageFilter::GetOffscreenDepthCopyPlan() const { return PlanOf(offscreenDepthCopy_); }
tl_uint32 ImageFilter::GetLuminanceTexture() const { return toneMap_ ? toneMap_->GetLuminanceTexture() : 0; }

// The weights come from a free function; dof_ merely decides whether this class answers or the
// base class does.
bool ImageFilter::GetDofGaussWeights(tl_float32 radius, Vec4 out[8]) const {
  if (!dof_) return GameRendPostEffects::GetDofGaussWeights(radius, out);
  ImageProcessDofGaussWeights(radius, out);
  return true;
}

// Sends the stored key and limits again along with the adaptation step, which depends on
// frameTime. Set frameTime before the call: 0.033 with a rate of 2 sends 0.066. Without a writer
// even the width is not stored.
void ImageFilter::SetFrameToneParams(const Vec4 dof[4], tl_float32 width) {
  TLHG::HGCommandWriter* w = Writer();
  if (!w) return;
  HGCommandWriter::ImageProcessSetDof(w, params_, dof);
  SetBlurWidth(width);
  HGCommandWriter::ImageProcessSetAdaptation0(w, params_, frameTime * adaptationRate);
  HGCommandWriter::ImageProcessSetAdaptation3(w, params_, keyValue);
  HGCommandWriter::ImageProcessSetAdaptation12(w, params_, lowerLimit, upperLimit);
}

void ImageFilter::SetToneMapParams(tl_float32 key, tl_float32 lower, tl_float32 upper, tl_float32 rate) {
  TLHG::HGCommandWriter* w = Writer();
  if (!w) return;
  // 1. The initialisation plan runs during the first four updates only.
  if (toneMap_) {
    // After SetMode(4), four calls enable the plan while the counter goes 4, 3, 2, 1, and the
    // fifth finds 0 and disables it. A call without a writer returns earlier and uses up no count.
    if (countdown_ > 0) {
      toneMap_->SetInitialisationEnabled(true);
      --countdown_;
    } else {
      toneMap_->SetInitialisationEnabled(false);
    }
  }
  // 2.
  keyValue = key;
  lowerLimit = lower;
  upperLimit = upper;
  // A rate below 0.001, zero and negative included, becomes 1, so adaptation runs at normal speed
  // instead of standing still. 0.0005 becomes 1, while 0.002 is kept.
  adaptationRate = rate < 0.001f ? 1.0f : rate;
  // 3.
  HGCommandWriter::ImageProcessSetAdaptation0(w, params_, frameTime * adaptationRate);
  HGCommandWriter::ImageProcessSetAdaptation3(w, params_, keyValue);
  HGCommandWriter::ImageProcessSetAdaptation12(w, params_, lowerLimit, upperLimit);
}

// The values are not kept in a field, so a call made without a writer is lost and has to be
// repeated.
void ImageFilter::SetBrightPassParams(const Vec4 values[2]) {
  if (TLHG::HGCommandWriter* w = Writer()) HGCommandWriter::ImageProcessSetBrightPass(w, params_, values);
}

void ImageFilter::SetLightShaftParams(const Vec4& values) {
  TLHG::HGCommandWriter* w = Writer();
  if (!w) return;
  HGCommandWriter::ImageProcessSetLightShaft(w, params_, values);
  // A y of zero or less switches the light shaft plan off, and 0.5 switches it back on. The values
  // are written to params_ either way.
  if (lightShaft_) HGCommandWriter::PushCmd21Byte(w, lightShaft_->GetPlan(), values.y <= 0.0f ? 1 : 0);
}

void ImageFilter::SetLightShaftSource(const Vec4& d, const ZarnPersCam* camera) {
  TLHG::HGCommandWriter* w = Writer();
  // With no camera nothing is sent, so params_ keeps the source from the last successful call.
  if (!w || !camera) return;
  // 1-3. One unit from the camera against the light, through view and projection.
  Mtx44 view, projection;
  camera->GetInverseMatrix(&view);
  ZarnCam::GetProjectionMatrix(camera, &projection);
  const Mtx44& world = camera->GetWorldMatrix();
  // Stepping against d gives a point towards the light. The subtraction covers w too, so d.w has
  // to be 0 for the point to keep the w of the camera position.
  const Vec4 p = {world.m[3][0] - d.x, world.m[3][1] - d.y, world.m[3][2] - d.z, world.m[3][3] - d.w};
  Vec4 v, clip;
  TransformVector4(&v, &p, &view);
  TransformVector4(&clip, &v, &projection);
  // 4. Texture coordinates, not divided by w.
  HGCommandWriter::ImageProcessSetLightShaftSource(
      w, params_, Vec4{(clip.x + 1.0f) * 0.5f, (1.0f - clip.y) * 0.5f, clip.z, clip.w});
}

void ImageFilter::SetCameraBlurEnabled(tl_uint8 on) {
  TLHG::HGCommandWriter* w = Writer();
  if (!w) return;
  // Without the camera blur the scene stays in C, where the depth of field left it.
  if (cameraBlur_) HGCommandWriter::PushCmd21Byte(w, cameraBlur_->GetPlan(), on == 0 ? 1 : 0);
  // Sent even when the stage is missing. Both commands derive from the same argument, so the plan
  // switch and the flag telling where the scene lies agree.
  HGCommandWriter::ImageProcessSetSceneInTargetA(w, params_, on);
}

void ImageFilter::SetCameraBlurParams(const Vec4& values, const Mtx44& viewProjection) {
  if (TLHG::HGCommandWriter* w = Writer()) HGCommandWriter::ImageProcessSetCameraBlur(w, params_, values, viewProjection);
}

void ImageFilter::SetColorAdjust(const Vec4 values[2]) {
  if (TLHG::HGCommandWriter* w = Writer()) HGCommandWriter::ImageProcessSetColorAdjust(w, params_, values);
}

// Switching the adjustment on is a command of its own, apart from the values sent by
// SetColorAdjust.
void ImageFilter::EnableColorAdjust() {
  if (TLHG::HGCommandWriter* w = Writer()) HGCommandWriter::ImageProcessSetColorAdjustOn(w, params_);
}

void ImageFilter::SetToneMapVector(const Vec4& values, tl_float32 a, tl_float32 b) {
  if (TLHG::HGCommandWriter* w = Writer()) HGCommandWriter::ImageProcessSetToneMap(w, params_, values, a, b);
}

void ImageFilter::ResetCameraBlurHistory() {
  if (TLHG::HGCommandWriter* w = Writer()) HGCommandWriter::ImageProcessResetCameraBlur(w, params_);
}

// Mode 4 restarts the tone map's initialisation for the next four SetToneMapParams calls; the
// counter is set to 4, not added to. Other modes change nothing. No writer is needed, as nothing
// is sent here.
void ImageFilter::SetMode(tl_int32 mode) {
  if (mode == 4) countdown_ = 4;
}

// The width is stored even when there is no writer to send it, unlike when the call comes through
// SetFrameToneParams, which returns before reaching this point.
void ImageFilter::SetBlurWidth(tl_float32 width) {
  blurWidth = width;
  if (TLHG::HGCommandWriter* w = Writer()) HGCommandWriter::ImageProcessSetBlurWidth(w, params_, width);
}

}  // namespace NS_ZARN
