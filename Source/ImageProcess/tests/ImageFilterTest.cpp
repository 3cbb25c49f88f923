// The chain's stages and owner: the kernels' arithmetic, the image filter's plans, values,
// setters and release order, the routing of the scene colour and the noise, the
// luminance ping-pong, and the exposure reader's published values.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "ApplicationLibrary/ViviDizorera/HGCommandStream.h"
#include "ApplicationLibrary/ViviDizorera/HGDrawContext.h"
#include "ApplicationLibrary/ViviDizorera/HGDrawPlan.h"
#include "Math/Matrix.h"
#include "Source/Draw/DrawEnvMan.h"
#include "Source/ImageProcess/ImageFilter.h"
#include "Source/ImageProcess/ImageProcessEntities.h"
#include "Source/ImageProcess/ImageProcessPasses.h"
#include "Source/ImageProcess/ImageProcessStages.h"
#include "Source/DrawRender/RenderTargetMan.h"
#include "Source/Draw/ZarnCommandWriter.h"
#include "Source/Draw/ZarnEntityFactory.h"
#include "Source/Draw/ZarnGraphicsEntities.h"
#include "ApplicationLibrary/ViviDizorera/HGShaderEntity.h"
#include "ClassLibrary/Core/Graphics/TLGPUResource.h"
#include "ClassLibrary/Core/Reflection/TLRuntimeClass.h"
#include "Source/Draw/tests/DrawTestSupport.h"

namespace image_filter_test {

using namespace NS_ZARN;

TEST(ImageProcessKernels, WeightsOffsetsAndFactors) {
  Vec4 offsets[16], weights[16];
  tl_float32 raw = 0.0f;
  ImageProcessGaussBlur5x5(256, 180, offsets, weights, &raw);
  tl_float32 sum = 0.0f;
  for (int k = 0; k < 13; ++k) sum += weights[k].x;
  EXPECT_NEAR(1.0f, sum, 1e-5f);
  EXPECT_NEAR(2.1698f, raw, 1e-3f);
  EXPECT_FLOAT_EQ(-2.0f / 256.0f, offsets[0].x);  // (-2, 0) first: i outer
  EXPECT_EQ(0.0f, weights[13].x);                  // past the taps
  ImageProcessBloomStreak(true, 128, 90, offsets, weights);
  sum = 0.0f;
  for (int k = 0; k < 15; ++k) sum += weights[k].x;
  EXPECT_NEAR(1.9760f, sum, 1e-3f);
  EXPECT_EQ(1.0f, weights[7].w);
  EXPECT_NEAR(0.0f, offsets[1].x, 1e-6f);  // vertical: the step is along v
  EXPECT_FLOAT_EQ(1.0f / 90.0f, offsets[1].y);
  EXPECT_FLOAT_EQ(-offsets[3].y, offsets[10].y);
  const Vec4 ls = {0.7f, 0.6f, 0.5f, 0.0f};
  const Vec4 k28 = ImageProcessLightShaftFactors(28, ls), k29 = ImageProcessLightShaftFactors(29, ls);
  EXPECT_EQ((std::vector<float>{100.0f, 0.6f, 0.0009765625f, 0.0f}), (std::vector<float>{k28.x, k28.y, k28.z, k28.w}));
  EXPECT_EQ((std::vector<float>{10.0f, 1.0f, 0.5f, 0.0f}), (std::vector<float>{k29.x, k29.y, k29.z, k29.w}));
  // A side of 0 counts as 1.
  const Vec4 size = ImageProcessSizeVector(0, 4);
  EXPECT_EQ((std::vector<float>{1, 4, 1, 0.25f}), (std::vector<float>{size.x, size.y, size.z, size.w}));
}

TEST(ImageProcessClasses, EveryClassIsFoundByNameWithItsBase) {
  const struct {
    const char* name;
    const char* base;
  } links[] = {
      {"ImageProcess", nullptr},
      {"ImageProcessDrawEntity", "HGEntity"},
      {"ImageProcessDrawEntitySeed", "HGEntitySeed"},
      {"ImageProcessSceneEntity", "ZarnDrawSceneEntity"},
      {"ImageProcessSceneEntitySeed", "ZarnDrawSceneEntitySeed"},
      {"ImageProcessBloom", "ImageProcess"},
      {"ImageProcessToneMap", "ImageProcess"},
      {"ImageProcessDownSample", "ImageProcess"},
      {"ImageProcessCombine", "ImageProcess"},
      {"ImageProcessCompositeOffscreenSFX", "ImageProcess"},
      {"ImageProcessCopy", "ImageProcess"},
      {"ImageProcessMSAADownSample", "ImageProcess"},
      {"ImageProcessEDRAMRestore", "ImageProcess"},
      {"ImageProcessDepthCopy", "ImageProcess"},
      {"ImageProcessLightShaft", "ImageProcess"},
      {"ExposureReaderEntity", "HGEntity"},
      {"ExposureReaderEntitySeed", "HGEntitySeed"},
  };
  for (const auto& link : links) {
    SCOPED_TRACE(link.name);
    TLRF::TLRuntimeClass* record = TLRF::TLRuntimeClass::FindByName(link.name);
    ASSERT_NE(record, nullptr);
    if (!link.base) {
      EXPECT_EQ(nullptr, record->GetBaseClass());
      continue;
    }
    ASSERT_NE(record->GetBaseClass(), nullptr);
    EXPECT_STREQ(record->GetBaseClass()->GetName(), link.base);
  }
}

class ImageFilterFixture : public drawtest::DrawFixture {
 protected:
  void SetUp() override {
    drawtest::DrawFixture::SetUp();
    env_ = DrawEnvMan::Create(&system_);
    Replay();
    tl_uint32 next = 0x80000800u;
    auto h = [&next] { return next++; };
    t_.aSurface = h(), t_.aTexture = h(), t_.cSurface = h(), t_.cTexture = h(), t_.dTexture = h();
    for (int i = 0; i < 5; ++i) t_.halfSurface[i] = h(), t_.halfTexture[i] = h();
    t_.hzSurface = h(), t_.hzTexture = h();
    for (int i = 0; i < 3; ++i) t_.quarterSurface[i] = h(), t_.quarterTexture[i] = h();
    for (int i = 0; i < 2; ++i) {
      t_.eighthSurface[i] = h(), t_.eighthTexture[i] = h();
      t_.luminanceSurface[i] = h(), t_.luminanceTexture[i] = h(), t_.luminanceReadBack[i] = h();
    }
    t_.outputSurface = h();
    W()->Reset(W()->GetBase(), W()->GetSize());
  }
  void TearDown() override {
    W()->Reset(W()->GetBase(), W()->GetSize());
    DrawEnvMan::Delete();
    Replay();
    drawtest::DrawFixture::TearDown();
  }
  // The packets of a code to a target (0: any), in order.
  std::vector<drawtest::Packet> Of(tl_uint32 code, tl_uint32 target = 0) {
    std::vector<drawtest::Packet> out;
    for (const drawtest::Packet& p : Recorded())
      if (p.code == code && (!target || p.target == target)) out.push_back(p);
    return out;
  }
  static tl_uint32 Word(const drawtest::Packet& p, int i) {
    tl_uint32 w = 0;
    if (p.payload.size() >= static_cast<size_t>(i + 1) * 4) std::memcpy(&w, p.payload.data() + i * 4, 4);
    return w;
  }
  static tl_float32 Float(const drawtest::Packet& p, int i) {
    const tl_uint32 w = Word(p, i);
    tl_float32 f;
    std::memcpy(&f, &w, 4);
    return f;
  }

  DrawEnvMan* env_ = nullptr;
  ImageProcessTargets t_;
};

TEST_F(ImageFilterFixture, TheFilterBuildsItsPlansInRunOrderAndReleasesInFieldOrder) {
  for (bool offscreen : {false, true}) {
    W()->Reset(W()->GetBase(), W()->GetSize());
    auto filter = std::make_unique<ImageFilter>(&system_, offscreen ? t_.hzSurface : 0,
                                                offscreen ? t_.halfTexture[1] : 0, &t_);
    // Values after construction.
    EXPECT_EQ(5.0f, filter->blurWidth);
    EXPECT_EQ(0.18f, filter->keyValue);
    EXPECT_EQ(0.1f, filter->lowerLimit);
    EXPECT_EQ(0.2f, filter->upperLimit);
    EXPECT_EQ(0.033333335f, filter->frameTime);
    EXPECT_EQ(4, filter->GetCountdown());
    EXPECT_EQ(offscreen, filter->GetOffscreenComposite() != nullptr);
    EXPECT_EQ(offscreen, filter->GetOffscreenDepthCopy() != nullptr);
    EXPECT_EQ(offscreen, filter->GetOffscreenCompositePlan() != 0);
    // The nested plans of the main plan: camera blur, down-sample, tone map, bloom, light
    // shaft, combine.
    tl_uint32 order[ImageFilter::kMainPlans];
    filter->GetMainPlanOrder(order);
    std::vector<tl_uint32> nested;
    for (const drawtest::Packet& p : Of(TLHG::kHGCmdAppendDrawPlan, filter->GetPostProcessPlan()))
      if (Word(p, 0) == (TLHG::kHGDrawPlanAdd | TLHG::kHGDrawPlanDrawPlan)) nested.push_back(Word(p, 1));
    EXPECT_EQ(std::vector<tl_uint32>(order, order + ImageFilter::kMainPlans), nested);
    EXPECT_EQ(filter->GetToneMap()->GetPlan(), order[2]);
    EXPECT_EQ(filter->GetLightShaft()->GetPlan(), order[4]);
    EXPECT_EQ(filter->GetCameraBlur()->GetPlan(), order[0]);
    EXPECT_EQ(filter->GetCameraBlurPlan(), order[0]);
    // The depth-of-field plan holds the flat depth of field's plan, switched on.
    std::vector<tl_uint32> dofNested;
    for (const drawtest::Packet& p : Of(TLHG::kHGCmdAppendDrawPlan, filter->GetDepthOfFieldPlan()))
      if (Word(p, 0) == (TLHG::kHGDrawPlanAdd | TLHG::kHGDrawPlanDrawPlan)) dofNested.push_back(Word(p, 1));
    EXPECT_EQ(std::vector<tl_uint32>{filter->GetDepthOfField()->GetPlan()}, dofNested);
    const std::vector<drawtest::Packet> dofSwitch = Of(TLHG::kHGCmdSetDisabled, filter->GetDepthOfField()->GetPlan());
    ASSERT_EQ(1u, dofSwitch.size());
    EXPECT_EQ(0, dofSwitch[0].payload[0]);
    // The camera: projection (top 0, bottom 720, left 0, right 1280, near 0, far 1024)
    // and 512 units in front of the origin.
    bool projection = false, placed = false;
    for (const drawtest::Packet& p : Recorded()) {
      if (p.target != filter->GetCamera() || p.code == TLHG::kHGCmdCreate) continue;
      std::vector<tl_float32> f(p.payload.size() / 4);
      std::memcpy(f.data(), p.payload.data(), f.size() * 4);
      auto has = [&f](tl_float32 v) { return std::find(f.begin(), f.end(), v) != f.end(); };
      if (f.size() < 16 && has(720.0f) && has(1280.0f) && has(1024.0f)) projection = true;
      if (f.size() >= 16 && has(-512.0f)) placed = true;
    }
    EXPECT_TRUE(projection && placed);
    // The blur width goes to the parameter entity last.
    const std::vector<drawtest::Packet> widths = Of(kCmdImageProcessBlurWidth, filter->GetParams());
    ASSERT_FALSE(widths.empty());
    EXPECT_EQ(5.0f, Float(widths.back(), 0));
    // Destruction: the main plan, the depth-of-field plan, the camera and the parameter
    // entity first; then the stages (the down-sample's pass and plan next).
    const tl_uint32 first[4] = {filter->GetPostProcessPlan(), filter->GetDepthOfFieldPlan(), filter->GetCamera(),
                                filter->GetParams()};
    const tl_uint32 dofPlan = filter->GetDepthOfField()->GetPlan();
    W()->Reset(W()->GetBase(), W()->GetSize());
    filter.reset();
    std::vector<tl_uint32> released;
    for (const drawtest::Packet& p : Of(TLHG::kHGCmdRelease)) released.push_back(p.target);
    ASSERT_GT(released.size(), 15u);
    EXPECT_EQ(std::vector<tl_uint32>(first, first + 4), std::vector<tl_uint32>(released.begin(), released.begin() + 4));
    EXPECT_EQ(dofPlan, released[13]);  // the depth of field's nine passes, then its plan
    EXPECT_EQ(order[1], released[15]);  // the down-sample's pass, then its plan
  }
}

TEST_F(ImageFilterFixture, TheDepthOfFieldWeightsAreTheGaussianOfTheRadius) {
  ImageFilter filter(&system_, 0, 0, &t_);
  ASSERT_NE(nullptr, filter.GetDepthOfField());
  for (tl_float32 radius : {8.0f, 4.0f, 0.0f}) {
    Vec4 got[8], want[8];
    ASSERT_TRUE(filter.GetDofGaussWeights(radius, got));
    ImageProcessDofGaussWeights(radius, want);
    for (int k = 0; k < 8; ++k) EXPECT_EQ(want[k].x, got[k].x) << radius << " " << k;
  }
  // A narrower radius puts more weight on the centre.
  Vec4 half[8], full[8];
  filter.GetDofGaussWeights(2.0f, half);
  filter.GetDofGaussWeights(4.0f, full);
  EXPECT_GT(half[0].x, full[0].x);
}

TEST_F(ImageFilterFixture, ToneAndLightShaftSettersSwitchTheirPlans) {
  ImageFilter filter(&system_, 0, 0, &t_);
  const tl_uint32 init = filter.GetToneMap()->GetInitialisationPlan();
  ASSERT_NE(0u, init);
  std::vector<tl_uint8> skips;
  for (int call = 0; call < 6; ++call) {
    W()->Reset(W()->GetBase(), W()->GetSize());
    filter.SetToneMapParams(0.2f, 0.05f, 0.3f, 0.0005f);
    const std::vector<drawtest::Packet> s = Of(TLHG::kHGCmdSetDisabled, init);
    ASSERT_EQ(1u, s.size());
    skips.push_back(s[0].payload[0]);
  }
  EXPECT_EQ((std::vector<tl_uint8>{0, 0, 0, 0, 1, 1}), skips);
  // Mode 4 starts the tone map over: four more updates run the initialisation plan.
  filter.SetMode(4);
  EXPECT_EQ(4, filter.GetCountdown());
  W()->Reset(W()->GetBase(), W()->GetSize());
  filter.SetToneMapParams(0.2f, 0.05f, 0.3f, 0.0005f);
  ASSERT_EQ(1u, Of(TLHG::kHGCmdSetDisabled, init).size());
  EXPECT_EQ(0, Of(TLHG::kHGCmdSetDisabled, init)[0].payload[0]);
  // A rate below 0.001 is taken as 1.0: the first adaptation value is the frame time.
  EXPECT_EQ(1.0f, filter.adaptationRate);
  const std::vector<drawtest::Packet> a0 = Of(kCmdImageProcessAdaptation0, filter.GetParams());
  ASSERT_EQ(1u, a0.size());
  EXPECT_EQ(0.033333335f, Float(a0[0], 0));
  EXPECT_EQ(0.2f, filter.keyValue);
  // The light-shaft plan runs only with an intensity above 0.
  for (const auto& [y, skipped] : {std::pair{0.0f, 1}, std::pair{0.01f, 0}}) {
    W()->Reset(W()->GetBase(), W()->GetSize());
    filter.SetLightShaftParams(Vec4{0.5f, y, 0.9f, 0.0f});
    const std::vector<drawtest::Packet> s = Of(TLHG::kHGCmdSetDisabled, filter.GetLightShaft()->GetPlan());
    ASSERT_EQ(1u, s.size());
    EXPECT_EQ(skipped, s[0].payload[0]) << y;
  }
}

class PassRoutineFixture : public ImageFilterFixture {
 protected:
  void SetUp() override {
    ImageFilterFixture::SetUp();
    params_ = CreateImageProcessDraw(&system_, t_);
    Track(params_);
    Replay();
  }
  ImageProcessDrawEntity* P() { return Get<ImageProcessDrawEntity>(params_); }
  DrawEnvManEntity* Env() { return Get<DrawEnvManEntity>(env_->GetEntityHandle()); }
  // Runs the kind's routine with the textures over the parameter entity.
  void Run(TLHG::HGDrawContext& context, tl_uint32 kind, const tl_uint32 (&textures)[5]) {
    for (int i = 0; i < 5; ++i) P()->passTextures[i] = textures[i];
    ImageProcessPassRoutine routine = ImageProcessSceneEntity::GetPassRoutine(kind);
    ASSERT_NE(nullptr, routine) << kind;
    // The routines read the pass entity's kind only for kinds 28 and 29.
    const tl_uint32 none[5] = {};
    const tl_uint32 handle = RecordGameSeed<ImageProcessSceneEntitySeed>(&system_, 0u, 0xFFFFFFFFu, 0u, params_, kind,
                                                                         none);
    Track(handle);
    Replay();
    routine(*Get<ImageProcessSceneEntity>(handle), *P(), &context);
  }

  tl_uint32 params_ = 0;
};

TEST_F(PassRoutineFixture, TheSceneColourComesFromAOrCAndAMissingNoiseUnbindsItsSampler) {
  TLHG::HGDrawContext context(device_, &system_);
  const tl_uint32 other = 0x80000F01u;
  ASSERT_NE(nullptr, P());
  EXPECT_EQ(t_.luminanceReadBack[1], Env()->luminanceReadBack[1]);
  for (tl_uint8 inA : {1, 0}) {
    P()->sceneInTargetA = inA;
    const tl_uint32 scene = inA ? t_.aTexture : t_.cTexture;
    Run(context, 6, {other, 0, 0, 0, 0});
    EXPECT_EQ(scene, context.GetTextureHandle(0)) << int(inA);
    Run(context, 30, {other, t_.eighthTexture[0], 0, t_.quarterTexture[1], 0});
    EXPECT_EQ(scene, context.GetTextureHandle(0)) << int(inA);
    EXPECT_EQ(t_.eighthTexture[0], context.GetTextureHandle(1));
    EXPECT_EQ(0u, context.GetTextureHandle(2));  // no "SYSTEX_NOISE"
    EXPECT_EQ(t_.quarterTexture[1], context.GetTextureHandle(3));
  }
  // The bright pass binds the stage's luminance on sampler 1 too.
  Run(context, 22, {t_.quarterTexture[0], t_.luminanceTexture[0], t_.halfTexture[4], 0, 0});
  EXPECT_EQ(t_.luminanceTexture[0], context.GetTextureHandle(1));
  EXPECT_EQ(t_.halfTexture[4], context.GetTextureHandle(2));
}

TEST_F(PassRoutineFixture, TheAdaptedLuminanceAlternatesBetweenItsTwoTargets) {
  TLHG::HGDrawContext context(device_, &system_);
  EXPECT_EQ(0, Env()->luminancePingPong);
  // Frame 1 writes L0 (the plan's target) reading L1; frame 2 writes L1 reading L0.
  const tl_uint32 measured = 0x80000F02u;
  Run(context, 21, {t_.luminanceTexture[0], measured, 0, 0, 0});
  EXPECT_EQ(t_.luminanceTexture[1], context.GetTextureHandle(0));
  EXPECT_EQ(measured, context.GetTextureHandle(1));
  EXPECT_EQ(1, Env()->luminancePingPong);
  Run(context, 21, {t_.luminanceTexture[0], measured, 0, 0, 0});
  EXPECT_EQ(t_.luminanceTexture[0], context.GetTextureHandle(0));
  EXPECT_EQ(t_.luminanceSurface[1], context.GetColourTargetHandle(0));
  EXPECT_EQ(0, Env()->luminancePingPong);
}

// The depth of field's nine passes and the camera blur's two, by kind and textures in the
// order they run.
TEST_F(ImageFilterFixture, TheDepthOfFieldAndCameraBlurStagesRecordTheirPasses) {
  auto owned = std::make_unique<ImageFilter>(&system_, 0, 0, &t_);
  ImageFilter& filter = *owned;
  Replay();
  const tl_uint32 *ht = t_.halfTexture, *qt = t_.quarterTexture;
  struct Want {
    tl_uint32 kind;
    std::vector<tl_uint32> textures;
  };
  const std::vector<Want> dof = {{0, {t_.dTexture}},      {2, {t_.aTexture}},       {13, {ht[0]}},
                                 {1, {ht[0]}},            {13, {qt[1]}},            {15, {qt[0]}},
                                 {3, {0, t_.dTexture}},   {14, {qt[1]}},
                                 {16, {t_.aTexture, ht[0], ht[1], ht[2], qt[0]}}};
  const std::vector<Want> blur = {{32, {t_.dTexture}}, {33, {t_.cTexture, ht[4], ht[2]}}};
  for (const auto& [stage, want] : {std::pair<const ImageProcess*, const std::vector<Want>*>{filter.GetDepthOfField(), &dof},
                                    {filter.GetCameraBlur(), &blur}}) {
    ASSERT_NE(nullptr, stage);
    ASSERT_EQ(want->size(), stage->GetPassCount());
    for (tl_uint32 i = 0; i < stage->GetPassCount(); ++i) {
      const ImageProcessSceneEntity* pass = Get<ImageProcessSceneEntity>(stage->GetPass(i));
      ASSERT_NE(nullptr, pass) << i;
      EXPECT_EQ((*want)[i].kind, pass->GetKind()) << i;
      std::vector<tl_uint32> textures((*want)[i].textures);
      textures.resize(5, 0);
      for (tl_uint32 k = 0; k < 5; ++k) EXPECT_EQ(textures[k], pass->GetTexture(k)) << i << " t" << k;
    }
  }
  // The camera blur runs or is skipped by its switch; the scene is then in A or in C.
  for (tl_uint8 on : {1, 0}) {
    W()->Reset(W()->GetBase(), W()->GetSize());
    filter.SetCameraBlurEnabled(on);
    const std::vector<drawtest::Packet> skip = Of(TLHG::kHGCmdSetDisabled, filter.GetCameraBlur()->GetPlan());
    ASSERT_EQ(1u, skip.size());
    EXPECT_EQ(on ? 0 : 1, skip[0].payload[0]);
    const std::vector<drawtest::Packet> scene = Of(kCmdImageProcessSceneInTargetA, filter.GetParams());
    ASSERT_EQ(1u, scene.size());
    EXPECT_EQ(on, scene[0].payload[0]);
  }
  // What the stages made goes with the filter.
  W()->Reset(W()->GetBase(), W()->GetSize());
  owned.reset();
  Replay();
}

TEST(ImageProcessArithmetic, DepthOfFieldGaussAndCameraBlurWeights) {
  // The Gaussian taps fall to 0.1 at sigma and are normalised over both sides.
  for (tl_float32 sigma : {5.0f, 2.5f}) {
    Vec4 w[8];
    ImageProcessDofGaussWeights(sigma, w);
    EXPECT_NEAR(1.0f, w[0].x + 2.0f * (w[1].x + w[2].x + w[3].x + w[4].x), 1e-6f) << sigma;
    EXPECT_NEAR(std::exp(1.5f * 1.5f * std::log(0.1f) / (sigma * sigma)), w[1].x / w[0].x, 1e-5f) << sigma;
    for (int k = 5; k < 8; ++k) EXPECT_EQ(0.0f, w[k].x) << k;
  }
  // No width: the centre alone, never 0 / 0.
  for (tl_float32 sigma : {0.0f, -1.0f}) {
    Vec4 w[8];
    ImageProcessDofGaussWeights(sigma, w);
    EXPECT_EQ(1.0f, w[0].x);
    EXPECT_EQ(0.0f, w[1].x);
  }
  // The blur's eight weights sum to 1 for s below 1 (the first makes up the rest) and at 1.
  for (tl_float32 s : {0.5f, 1.0f, 0.0f}) {
    Vec4 w[2];
    ImageProcessCameraBlurWeights(s, w);
    EXPECT_NEAR(1.0f, w[0].x + w[0].y + w[0].z + w[0].w + w[1].x + w[1].y + w[1].z + w[1].w, 1e-6f) << s;
    EXPECT_FLOAT_EQ(1.0f / 36.0f * s, w[1].w) << s;
  }
  Vec4 half[2];
  ImageProcessCameraBlurWeights(0.5f, half);
  EXPECT_NEAR(1.0f - 0.5f * 28.0f / 36.0f, half[0].x, 1e-6f);
  // The reprojection: the same camera maps every texture point onto itself; a camera that
  // moved maps it where the point was.
  Mtx44 same, moved, out;
  Mtx44SetIdentity(&same);
  ImageProcessCameraBlurReprojection(same, same, &out);
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(r == c ? 1.0f : 0.0f, out.m[r][c], 1e-6f) << r << c;
  Mtx44SetIdentity(&moved);
  moved.m[3][0] = 0.5f;  // last frame everything was half a clip unit to the right
  ImageProcessCameraBlurReprojection(same, moved, &out);
  Vec4 p = {0.5f, 0.5f, 0.0f, 1.0f}, q;
  TransformVector4(&q, &p, &out);
  EXPECT_NEAR(0.75f, q.x, 1e-6f);
  EXPECT_NEAR(0.5f, q.y, 1e-6f);
}

TEST_F(PassRoutineFixture, DepthOfFieldPassesPickTheirSourcesAndTheCameraBlurKeepsItsHistory) {
  TLHG::HGDrawContext context(device_, &system_);
  ASSERT_NE(nullptr, P());
  P()->targets.bTexture = 0x80000F11u;
  P()->targets.d2Texture = 0x80000F12u;
  P()->targets.kTexture = 0x80000F13u;
  // The rate samples D on sampler 1; with a resolved depth D2, and K in depth mode 1.
  struct DepthCase {
    bool resolve;
    tl_uint8 mode;
    tl_uint32 bound;
  } const depths[] = {{false, 0, t_.dTexture}, {false, 1, t_.dTexture}, {true, 0, 0x80000F12u}, {true, 1, 0x80000F13u}};
  for (const DepthCase& d : depths) {
    context.SetDepthResolve(d.resolve);
    Env()->msaaOn = d.mode;
    Run(context, 0, {t_.dTexture, 0, 0, 0, 0});
    EXPECT_EQ(d.bound, context.GetTextureHandle(1)) << d.resolve << int(d.mode);
    Run(context, 3, {0, t_.dTexture, 0, 0, 0});
    EXPECT_EQ(d.bound, context.GetTextureHandle(1)) << d.resolve << int(d.mode);
  }
  // Without multisampling there is no D2 or K: a resolved depth stays the pass's own.
  P()->targets.d2Texture = P()->targets.kTexture = 0;
  context.SetDepthResolve(true);
  for (tl_uint8 mode : {0, 1}) {
    Env()->msaaOn = mode;
    Run(context, 0, {t_.dTexture, 0, 0, 0, 0});
    EXPECT_EQ(t_.dTexture, context.GetTextureHandle(1)) << int(mode);
  }
  context.SetDepthResolve(false);
  Env()->msaaOn = 1;
  // The scene down-sample and the composite read A, or B with the alternate source.
  for (tl_uint8 alternate : {0, 1}) {
    P()->dofSourceAlternate = alternate;
    const tl_uint32 scene = alternate ? 0x80000F11u : t_.aTexture;
    Run(context, 2, {t_.aTexture, 0, 0, 0, 0});
    EXPECT_EQ(scene, context.GetTextureHandle(0)) << int(alternate);
    const tl_uint32 layers[5] = {t_.aTexture, t_.halfTexture[0], t_.halfTexture[1], t_.halfTexture[2],
                                 t_.quarterTexture[0]};
    Run(context, 16, layers);
    EXPECT_EQ(scene, context.GetTextureHandle(0)) << int(alternate);
    for (tl_uint32 i = 1; i < 5; ++i) EXPECT_EQ(layers[i], context.GetTextureHandle(i)) << i;
  }
  // The camera blur starts its history at its first run and carries the view-projection.
  Mtx44 first, second;
  Mtx44SetIdentity(&first);
  Mtx44SetIdentity(&second);
  second.m[3][0] = 0.25f;
  P()->cameraBlurHistoryValid = 0;
  P()->currentViewProjection = first;
  Run(context, 33, {t_.cTexture, t_.halfTexture[4], t_.halfTexture[2], 0, 0});
  EXPECT_EQ(1, P()->cameraBlurHistoryValid);
  EXPECT_EQ(0, std::memcmp(&first, &P()->previousViewProjection, sizeof first));
  const tl_uint32 blurred[3] = {t_.cTexture, t_.halfTexture[4], t_.halfTexture[2]};
  for (tl_uint32 i = 0; i < 3; ++i) EXPECT_EQ(blurred[i], context.GetTextureHandle(i)) << i;
  P()->currentViewProjection = second;
  Run(context, 33, {t_.cTexture, t_.halfTexture[4], t_.halfTexture[2], 0, 0});
  EXPECT_EQ(0, std::memcmp(&second, &P()->previousViewProjection, sizeof second));
}

// The near-rate unfocus leaves the colour mask at alpha only; the composite after it
// writes every channel of C (the camera blur and the combine read its colour).
TEST_F(PassRoutineFixture, TheDepthOfFieldCompositeWritesColourAndAlpha) {
  TLHG::HGDrawContext context(device_, &system_);
  ASSERT_NE(nullptr, P());
  Run(context, 14, {t_.quarterTexture[1], 0, 0, 0, 0});
  constexpr tl_uint32 kColorWrite = 57;  // the engine's colour-write state
  EXPECT_EQ(0x8u, device_->GetRenderStateCached(kColorWrite));  // alpha
  const tl_uint32 layers[5] = {t_.aTexture, t_.halfTexture[0], t_.halfTexture[1], t_.halfTexture[2],
                               t_.quarterTexture[0]};
  Run(context, 16, layers);
  EXPECT_EQ(0xFu, device_->GetRenderStateCached(kColorWrite));
}

TEST_F(ImageFilterFixture, TheExposureReaderPublishesItsValueAndTheScale) {
  constexpr tl_float32 kNaN = std::numeric_limits<tl_float32>::quiet_NaN();
  constexpr tl_float32 kInf = std::numeric_limits<tl_float32>::infinity();
  struct Texel {
    tl_float32 in, read;
  } const texels[] = {{0.25f, 0.25f}, {0.00005f, 0.00005f}, {kNaN, 1.0f}, {kInf, 1.0f}, {-kInf, 1.0f}};
  for (const Texel& t : texels) EXPECT_EQ(t.read, ExposureReaderEntity::ReadTexel(&t.in)) << t.in;
  const tl_uint32 reader = ZarnEntityFactory(&system_).CreateExposureReaderEntity();
  Track(reader);
  HGCommandWriter::ExposureSetReadInterval(W(), reader, 7);
  // No luminance texture: 1.0, and the setting's scale.
  HGCommandWriter::ExposureReadExposure(W(), reader, 0, 1.7f);
  Replay();
  auto* entity = Get<ExposureReaderEntity>(reader);
  ASSERT_NE(nullptr, entity);
  EXPECT_EQ(7, entity->GetReadInterval());
  auto* env = Get<DrawEnvManEntity>(env_->GetEntityHandle());
  EXPECT_EQ(1.0f, env->adaptedLuminance);
  EXPECT_EQ(1.7f, env->luminanceScale);
  // A word with no read-back texture to read publishes 1.0 as well.
  env->adaptedLuminance = 0.5f;
  HGCommandWriter::ExposureReadExposure(W(), reader, 0x80000001u, 1.3f);
  Replay();
  EXPECT_EQ(1.0f, env->adaptedLuminance);
  EXPECT_EQ(1.3f, env->luminanceScale);
  // The older read-back: the first while the ping-pong byte is 0, the second at 1; a
  // texel at or below 0.0001, or not a number, publishes 1.0.
  tl_uint32 readBack[2];
  for (tl_uint32& t : readBack) {
    t = RecordGameSeed<TLHG::HGTextureEntitySeed_2D>(&system_, 16u, 16u, 85u, 1u);
    Track(t);
  }
  Replay();
  auto texel = [this](tl_uint32 handle, tl_float32 value) {
    auto* texture = Get<TLHG::HGTextureEntity>(handle);
    ASSERT_NE(nullptr, texture);
    IDirect3DTexture9* d3d = static_cast<TLGR::TLTexture2D*>(texture->GetTexture())->GetD3DTexture();
    ASSERT_NE(nullptr, d3d);
    D3DLOCKED_RECT locked = {};
    ASSERT_GE(d3d->LockRect(0, &locked, nullptr, 0), 0);
    std::memcpy(locked.pBits, &value, sizeof value);
    d3d->UnlockRect(0);
  };
  env->luminanceReadBack[0] = readBack[0];
  env->luminanceReadBack[1] = readBack[1];
  const tl_uint32 reads = ExposureReaderEntity::GetTextureReads();
  struct Case {
    tl_uint8 pingPong;
    tl_float32 first, second, published;
  } const cases[] = {{0, 0.25f, 0.5f, 0.25f}, {1, 0.25f, 0.5f, 0.5f}, {0, 0.00005f, 0.5f, 1.0f},
                     {0, kNaN, 0.5f, 1.0f},   {1, 0.25f, -2.0f, 1.0f}};
  for (const Case& c : cases) {
    texel(readBack[0], c.first);
    texel(readBack[1], c.second);
    env->luminancePingPong = c.pingPong;
    HGCommandWriter::ExposureReadExposure(W(), reader, 0x80000001u, 1.3f);
    Replay();
    EXPECT_EQ(c.published, env->adaptedLuminance) << c.first << " " << c.second << " " << int(c.pingPong);
    EXPECT_EQ(c.published, entity->GetAdaptedLuminance());
    EXPECT_EQ(c.published, ExposureReaderEntity::GetLastPublished());
  }
  EXPECT_EQ(reads + 5, ExposureReaderEntity::GetTextureReads());
}


// The filter takes D2, K and depth mode 1's device surface from the render targets when
// the configuration allows multisampling, and none without.
TEST_F(ImageFilterFixture, TheMultisampledDepthTargetsComeFromTheRenderTargets) {
  using R = NS_ZARN::RenderTargetManImp;
  for (bool noMsaa : {false, true}) {
    SCOPED_TRACE(noMsaa);
    R::SetNoMsaa(noMsaa);
    R* targets = new R(&system_);
    R::SetInstance(targets);
    const NS_ZARN::ImageProcessTargets t = NS_ZARN::ImageFilter::GatherTargets(&system_);
    EXPECT_EQ(targets->Get(R::kMsaaSecondTexture), t.d2Texture);
    EXPECT_EQ(targets->Get(R::kMsaaColor3Texture), t.kTexture);
    EXPECT_EQ(targets->Get(R::kMsaaColor3), t.depthModeSurface);
    EXPECT_EQ(noMsaa, t.d2Texture == 0);
    EXPECT_EQ(noMsaa, t.kTexture == 0 || t.depthModeSurface == 0);
    EXPECT_NE(t.dTexture, t.d2Texture);
    R::SetInstance(nullptr);
    delete targets;
    Replay();
  }
  R::SetNoMsaa(false);
}

}  // namespace image_filter_test
