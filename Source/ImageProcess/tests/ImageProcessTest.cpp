// The post-process framework: the parameter entity's initial values and commands (bad
// values refused), the pass entity's stage and routine dispatch, and a stage's plan and
// the release of what it holds.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

#include "ApplicationLibrary/ViviDizorera/HGCommandStream.h"
#include "ApplicationLibrary/ViviDizorera/HGDrawContext.h"
#include "ApplicationLibrary/ViviDizorera/HGDrawPlan.h"
#include "ApplicationLibrary/ViviDizorera/HGShaderEntity.h"
#include "Platform/D3D9/D3D9Local.h"
#include "Source/Draw/DrawEnvMan.h"
#include "Source/ImageProcess/ImageProcess.h"
#include "Source/ImageProcess/ImageProcessEntities.h"
#include "Source/ImageProcess/ImageProcessPasses.h"
#include "Source/DrawRender/ZarnRenderTexture.h"
#include "Source/Draw/ZarnCommandWriter.h"
#include "Source/Draw/tests/DrawTestSupport.h"

namespace image_process_test {

using namespace NS_ZARN;

// Bad inputs for the refusal cases further down. NaN equals nothing, itself included, so a NaN
// that reached a field would fail a plain EXPECT_EQ as well as a byte comparison.
constexpr tl_float32 kNaN = std::numeric_limits<tl_float32>::quiet_NaN();
constexpr tl_float32 kInf = std::numeric_limits<tl_float32>::infinity();

// Commands written through W() act on entities only once Replay() has run them, so the tests
// write, replay, then look at the fields. Fields can also be set directly on the entity to prepare
// a state.
class ImageProcessTest : public drawtest::DrawFixture {
 protected:
  void SetUp() override {
    drawtest::DrawFixture::SetUp();
    // The environment is created and replayed before the parameter entity is made, so its entity
    // already exists by then; the first test checks that the two are linked.
    env_ = DrawEnvMan::Create(&system_);
    Replay();
    params_ = CreateImageProcessDraw(&system_);
    Track(params_);
    Replay();
  }
  void TearDown() override {
    // The routine table is static and outlives a test. Kinds 0 to 38 are the whole accepted range,
    // so the loop takes out whatever a test put in; a leftover NotingRoutine would write through
    // g_ran, which is null outside its own test.
    for (int k = 0; k < 39; ++k) ImageProcessSceneEntity::SetPassRoutine(k, nullptr);
    DrawEnvMan::Delete();
    // Carries out what deleting the environment recorded while the base fixture is still up.
    Replay();
    drawtest::DrawFixture::TearDown();
  }
  // Looks the handle up on each call, so it gives the entity only after the replay that created
  // it.
  ImageProcessDrawEntity* P() { return Get<ImageProcessDrawEntity>(params_); }

  DrawEnvMan* env_ = nullptr;
  tl_uint32 params_ = 0;
};

TEST_F(ImageProcessTest, TheParameterEntityStartsWithItsValuesOverTheDrawEnvironment) {
  ImageProcessDrawEntity* p = P();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->GetDrawEnv(), Get(env_->GetEntityHandle()));
  EXPECT_EQ((std::vector<float>{0.5f, 0.5f, 0, 0, 0.5f, 0.5f, 0, 1.0f}),
            (std::vector<float>{p->brightPass[0].x, p->brightPass[0].y, p->brightPass[0].z, p->brightPass[0].w,
                                p->brightPass[1].x, p->brightPass[1].y, p->brightPass[1].z, p->brightPass[1].w}));
  EXPECT_EQ(1.0f, p->lightShaftSource.w);
  EXPECT_EQ(0.0f, p->lightShaftSource.x);
  EXPECT_EQ(2.0f, p->blurWidth);
  // The half width is stored beside the width and must stay at half of it: 2.0 gives 1.0 here.
  EXPECT_EQ(1.0f, p->halfBlurWidth);
  EXPECT_EQ(1, p->colorAdjustOn);
  EXPECT_EQ(1, p->sceneInTargetA);
  EXPECT_EQ(3000.0f, p->dof[1].y);
  EXPECT_EQ(1.0f, p->currentViewProjection.m[2][2]);
}

// Two commands in a row to the same entity: the second carries 0x10000 in its code and
// acts the same.
TEST_F(ImageProcessTest, BlurWidthAndItsHalfAlsoForARepeatedTarget) {
  HGCommandWriter::ImageProcessSetBlurWidth(W(), params_, 5.0f);
  Replay();
  EXPECT_EQ(5.0f, P()->blurWidth);
  EXPECT_EQ(2.5f, P()->halfBlurWidth);
  // Sent first only so that the blur width after it is the second command in a row to params_. The
  // wideGauss check at the end shows that the first of the pair landed too.
  HGCommandWriter::ImageProcessSetWideGauss(W(), params_, 1);
  HGCommandWriter::ImageProcessSetBlurWidth(W(), params_, 3.0f);
  const std::vector<drawtest::Packet> packets = Recorded();
  Replay();
  EXPECT_EQ(3.0f, P()->blurWidth);
  EXPECT_EQ(1.5f, P()->halfBlurWidth);
  EXPECT_EQ(1, P()->wideGauss);
}

// Eleven commands go out in one batch and are replayed together, so a command that read too little
// or too much of its payload would upset those behind it. The checks then sample the fields,
// mostly one component for each command.
TEST_F(ImageProcessTest, CommandsReachTheirFieldsAndCameraBlurHistoryFollowsTheSceneTarget) {
  ImageProcessDrawEntity* p = P();
  // Sixteen different values: finding 16 in dof[3].w shows that the last float of the payload
  // arrived in its own place.
  const Vec4 dof[4] = {{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}, {13, 14, 15, 16}};
  const Vec4 bright[2] = {{0.25f, 0.75f, 0, 0}, {0.1f, 0.2f, 0, 2}};
  const Vec4 adjust[2] = {{2, 2, 2, 2}, {0.5f, 0.5f, 0.5f, 0}};
  Mtx44 vp = {};
  // The diagonal is 2 because the entity starts with 1 in m[2][2]; a matrix of ones there could
  // not be told from the initial one.
  vp.m[0][0] = vp.m[1][1] = vp.m[2][2] = vp.m[3][3] = 2.0f;
  TLHG::HGCommandWriter* w = W();
  HGCommandWriter::ImageProcessSetDof(w, params_, dof);
  HGCommandWriter::ImageProcessSetBrightPass(w, params_, bright);
  // Three commands share the adaptation array: this one fills slot 0, the next slots 1 and 2, the
  // last slot 3. The expected order 0.0333, 0.1, 0.2, 0.18 is therefore that of the slots.
  HGCommandWriter::ImageProcessSetAdaptation0(w, params_, 0.0333f);
  HGCommandWriter::ImageProcessSetAdaptation12(w, params_, 0.1f, 0.2f);
  HGCommandWriter::ImageProcessSetAdaptation3(w, params_, 0.18f);
  HGCommandWriter::ImageProcessSetCameraBlur(w, params_, Vec4{1, 0, 0, 0}, vp);
  HGCommandWriter::ImageProcessSetColorAdjust(w, params_, adjust);
  HGCommandWriter::ImageProcessSetToneMap(w, params_, Vec4{0.5f, 1, 0, 0}, 1.3f, 0.7f);
  HGCommandWriter::ImageProcessSetLightShaft(w, params_, Vec4{0.8f, 0.5f, 0.5f, 0});
  HGCommandWriter::ImageProcessSetLightShaftSource(w, params_, Vec4{0.5f, 0.25f, 0.9f, 1});
  HGCommandWriter::ImageProcessSetDofSourceAlternate(w, params_, 1);
  Replay();
  EXPECT_EQ(16.0f, p->dof[3].w);
  EXPECT_EQ(0.75f, p->brightPass[0].y);
  EXPECT_EQ((std::vector<float>{0.0333f, 0.1f, 0.2f, 0.18f}),
            (std::vector<float>{p->adaptation[0], p->adaptation[1], p->adaptation[2], p->adaptation[3]}));
  EXPECT_EQ(1.0f, p->cameraBlur.x);
  EXPECT_EQ(2.0f, p->currentViewProjection.m[3][3]);
  EXPECT_EQ(0.5f, p->colorAdjust[1].x);
  EXPECT_EQ(1.3f, p->toneMapScale[0]);
  EXPECT_EQ(0.7f, p->toneMapScale[1]);
  EXPECT_EQ(0.5f, p->toneMap.x);
  EXPECT_EQ(0.8f, p->lightShaft.x);
  EXPECT_EQ(0.25f, p->lightShaftSource.y);
  EXPECT_EQ(1, p->dofSourceAlternate);

  // 0x8058 with 1 keeps the history; with 0 it clears it; 0x8059 clears it.
  p->cameraBlurHistoryValid = 1;
  HGCommandWriter::ImageProcessSetSceneInTargetA(W(), params_, 1);
  Replay();
  EXPECT_EQ(1, p->cameraBlurHistoryValid);
  HGCommandWriter::ImageProcessSetSceneInTargetA(W(), params_, 0);
  Replay();
  EXPECT_EQ(0, p->cameraBlurHistoryValid);
  EXPECT_EQ(0, p->sceneInTargetA);
  // Raised again because the command before has just cleared it; otherwise the reset would have
  // nothing to show.
  p->cameraBlurHistoryValid = 1;
  HGCommandWriter::ImageProcessResetCameraBlur(W(), params_);
  Replay();
  EXPECT_EQ(0, p->cameraBlurHistoryValid);
  // The flag starts at 1, so it is lowered by hand first. The command carries no value and can
  // only switch the adjustment on.
  p->colorAdjustOn = 0;
  HGCommandWriter::ImageProcessSetColorAdjustOn(W(), params_);
  Replay();
  EXPECT_EQ(1, p->colorAdjustOn);

  // An unlisted code is not handled.
  EXPECT_FALSE(Dispatch(p, 0x805B, [](TLHG::HGCommandWriter* x) { x->PutU32(1); }).handled);
  // The same refusal for a code sent without any payload.
  EXPECT_FALSE(Dispatch(p, 0x804A, nullptr).handled);
}

// Every command with a value that is not finite changes nothing and still reads its
// whole payload; negative widths and rates are taken as 0.
TEST_F(ImageProcessTest, BadValuesNeverReachTheParameters) {
  ImageProcessDrawEntity* p = P();
  const Vec4 nanVector = {kNaN, 0, 0, 0};
  const Vec4 infPair[2] = {{0, kInf, 0, 0}, {0, 0, 0, 0}};
  // The bad value sits in the fifteenth of sixteen floats, so a check of the first vector alone
  // would let it through.
  const Vec4 nanFour[4] = {{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, -kInf, 0}};
  Mtx44 nanMatrix = {};
  nanMatrix.m[1][2] = kNaN;
  const struct {
    const char* name;
    std::function<void(TLHG::HGCommandWriter*)> write;
  } cases[] = {
      {"dof", [&](TLHG::HGCommandWriter* w) { HGCommandWriter::ImageProcessSetDof(w, params_, nanFour); }},
      {"bright", [&](TLHG::HGCommandWriter* w) { HGCommandWriter::ImageProcessSetBrightPass(w, params_, infPair); }},
      {"blur", [&](TLHG::HGCommandWriter* w) { HGCommandWriter::ImageProcessSetBlurWidth(w, params_, kNaN); }},
      {"adapt0", [&](TLHG::HGCommandWriter* w) { HGCommandWriter::ImageProcessSetAdaptation0(w, params_, kInf); }},
      {"adapt12",
       [&](TLHG::HGCommandWriter* w) { HGCommandWriter::ImageProcessSetAdaptation12(w, params_, 0.5f, kNaN); }},
      {"adapt3", [&](TLHG::HGCommandWriter* w) { HGCommandWriter::ImageProcessSetAdaptation3(w, params_, -kInf); }},
      {"blurcam",
       [&](TLHG::HGCommandWriter* w) {
         // The vector is finite; the one NaN inside the matrix has to be enough to keep the matrix
         // out.
         HGCommandWriter::ImageProcessSetCameraBlur(w, params_, Vec4{1, 1, 1, 1}, nanMatrix);
       }},
      {"adjust", [&](TLHG::HGCommandWriter* w) { HGCommandWriter::ImageProcessSetColorAdjust(w, params_, infPair); }},
      {"tone",
       [&](TLHG::HGCommandWriter* w) { HGCommandWriter::ImageProcessSetToneMap(w, params_, Vec4{}, 1.0f, kNaN); }},
      {"shaft", [&](TLHG::HGCommandWriter* w) { HGCommandWriter::ImageProcessSetLightShaft(w, params_, nanVector); }},
      {"source",
       [&](TLHG::HGCommandWriter* w) { HGCommandWriter::ImageProcessSetLightShaftSource(w, params_, nanVector); }},
  };
  // The values before: none of the refused commands may change them.
  struct Values {
    Vec4 dof[4], brightPass[2], colorAdjust[2], toneMap, lightShaft, lightShaftSource;
    tl_float32 adaptation[4], toneMapScale[2], blurWidth;
    Mtx44 currentViewProjection;
  } before;
  // The arrays are copied byte for byte and later compared the same way, so even a change of sign
  // on a zero would show.
  std::memcpy(before.dof, p->dof, sizeof before.dof);
  std::memcpy(before.brightPass, p->brightPass, sizeof before.brightPass);
  std::memcpy(before.colorAdjust, p->colorAdjust, sizeof before.colorAdjust);
  std::memcpy(before.adaptation, p->adaptation, sizeof before.adaptation);
  std::memcpy(before.toneMapScale, p->toneMapScale, sizeof before.toneMapScale);
  before.toneMap = p->toneMap;
  before.lightShaft = p->lightShaft;
  before.lightShaftSource = p->lightShaftSource;
  before.blurWidth = p->blurWidth;
  before.currentViewProjection = p->currentViewProjection;
  for (const auto& c : cases) {
    // Names the case in a failure message, since the checks below are the same for each of them.
    SCOPED_TRACE(c.name);
    c.write(W());
    // A good command after it still lands: the refused one read its whole payload.
    HGCommandWriter::ImageProcessSetWideGauss(W(), params_, 1);
    Replay();
    EXPECT_EQ(1, p->wideGauss);
    // Lowered again so that the next round's check proves a new arrival and not the one from this
    // round.
    p->wideGauss = 0;
    EXPECT_EQ(0, std::memcmp(&before.dof, &p->dof, sizeof p->dof));
    EXPECT_EQ(0, std::memcmp(&before.brightPass, &p->brightPass, sizeof p->brightPass));
    // In the "adapt12" case 0.5 is a good value and only its partner is NaN. Slot 1 must still
    // keep its old value: the pair is refused as a whole.
    EXPECT_EQ(0, std::memcmp(&before.adaptation, &p->adaptation, sizeof p->adaptation));
    EXPECT_EQ(0, std::memcmp(&before.currentViewProjection, &p->currentViewProjection, sizeof(Mtx44)));
    EXPECT_EQ(0, std::memcmp(&before.colorAdjust, &p->colorAdjust, sizeof p->colorAdjust));
    EXPECT_EQ(0, std::memcmp(&before.toneMapScale, &p->toneMapScale, sizeof p->toneMapScale));
    EXPECT_EQ(0, std::memcmp(&before.toneMap, &p->toneMap, sizeof(Vec4)));
    EXPECT_EQ(0, std::memcmp(&before.lightShaft, &p->lightShaft, sizeof(Vec4)));
    EXPECT_EQ(0, std::memcmp(&before.lightShaftSource, &p->lightShaftSource, sizeof(Vec4)));
    EXPECT_EQ(before.blurWidth, p->blurWidth);
  }
  // Negative but finite values are not refused, they are raised to 0. The half width follows the
  // corrected width, so -3 gives 0 and 0, not 0 and -1.5.
  HGCommandWriter::ImageProcessSetBlurWidth(W(), params_, -3.0f);
  // The correction works on each value by itself: -0.5 becomes 0 while 0.25 beside it is kept.
  HGCommandWriter::ImageProcessSetAdaptation12(W(), params_, -0.5f, 0.25f);
  Replay();
  EXPECT_EQ(0.0f, p->blurWidth);
  EXPECT_EQ(0.0f, p->halfBlurWidth);
  EXPECT_EQ(0.0f, p->adaptation[1]);
  EXPECT_EQ(0.25f, p->adaptation[2]);
}

// What NotingRoutine saw, one entry in both lists for each call, so equal indices belong to the
// same pass.
struct Ran {
  std::vector<tl_uint32> kinds;
  std::vector<tl_uint32> t0;
};
// A pass routine is a plain function pointer with no room for test data, so the log is reached
// through this global. It must point to a live Ran whenever NotingRoutine can be called.
Ran* g_ran = nullptr;

// Reads the texture from the parameter entity and not from the pass, which shows that the pass had
// handed its textures over before the call.
void NotingRoutine(ImageProcessSceneEntity& pass, ImageProcessDrawEntity& params, TLHG::HGDrawContext*) {
  g_ran->kinds.push_back(pass.GetKind());
  g_ran->t0.push_back(params.passTextures[0]);
}

// A pass draws only in stage 256 and only over a parameter entity; it hands its textures
// to the parameter entity first. A kind of 39 or more draws nothing and changes no device
// state.
TEST_F(ImageProcessTest, APassRunsTheRoutineOfItsKindInStage256) {
  Ran ran;
  g_ran = &ran;
  ImageProcessSceneEntity::SetPassRoutine(30, &NotingRoutine);
  ImageProcessSceneEntity::SetPassRoutine(39, &NotingRoutine);  // no such kind: ignored
  EXPECT_EQ(nullptr, ImageProcessSceneEntity::GetPassRoutine(39));
  // The test only compares these handles as numbers. They differ from each other, and the last
  // slot is filled, so a shifted or shortened copy would be noticed.
  const tl_uint32 textures[5] = {0x80000101u, 0x80000102u, 0, 0, 0x80000105u};
  const tl_uint32 combine = CreateImageProcessScene(&system_, params_, 30, textures);
  const tl_uint32 beyond = CreateImageProcessScene(&system_, params_, 39, textures);
  // Has the same valid kind as the first pass, so the missing parameter entity is the only thing
  // that can stop it.
  const tl_uint32 orphan = CreateImageProcessScene(&system_, 0, 30, textures);
  for (tl_uint32 h : {combine, beyond, orphan}) Track(h);
  Replay();
  ImageProcessSceneEntity* pass = Get<ImageProcessSceneEntity>(combine);
  ASSERT_NE(pass, nullptr);
  EXPECT_EQ(P(), pass->GetParams());
  EXPECT_EQ(256u, pass->GetStageMask());
  EXPECT_EQ(0x80000105u, pass->GetTexture(4));
  TLHG::HGDrawContext context(device_, &system_);
  // Shares no bit with the pass's mask of 256, so the draw has to return before it reaches the
  // routine.
  context.stageMask = 0x1;
  pass->Draw(&context, 0);
  EXPECT_TRUE(ran.kinds.empty());
  // 0x100 is 256, the bit the passes carry.
  context.stageMask = 0x100;
  // Forgets the device calls made so far, so the check at the end covers just the three draws.
  // NotingRoutine makes none of its own.
  ClearCalls();
  for (tl_uint32 h : {combine, beyond, orphan}) Get<ImageProcessSceneEntity>(h)->Draw(&context, 0);
  // A single entry for three draws: only the first pass got as far as its routine.
  EXPECT_EQ(std::vector<tl_uint32>{30}, ran.kinds);
  EXPECT_EQ(std::vector<tl_uint32>{0x80000101u}, ran.t0);
  EXPECT_EQ(0x80000105u, P()->passTextures[4]);
  EXPECT_TRUE(CallsStarting("").empty());
  g_ran = nullptr;
}

// A stage's plan: stage mask 256, then per pass the surface, camera and scene brackets
// with the flush from B's or C's surface into its texture, or the surface's own; its
// destruction releases the passes in order, then the plan.
TEST_F(ImageProcessTest, AStageRecordsItsPlanAndReleasesWhatItHolds) {
  ImageProcessTargets targets;
  targets.bSurface = 0x80000201u;
  targets.bTexture = 0x80000202u;
  targets.cSurface = 0x80000203u;
  targets.cTexture = 0x80000204u;
  const tl_uint32 camera = 0x80000301u;
  // Empties the stream so that Recorded() starts with the stage's own commands.
  W()->Reset(W()->GetBase(), W()->GetSize());
  auto stage = std::make_unique<ImageProcess>(&system_, camera, params_, targets);
  // The three passes cover the three flush choices. B's surface with the flag set goes into B's
  // texture, a surface that is neither B nor C flushes to its own, and C's surface with the flag
  // off gets no flush.
  const tl_uint32 a = stage->RecordPass(targets.bSurface, 4, 0x80000401u, true);
  const tl_uint32 b = stage->RecordPass(0x80000501u, 5, 0x80000402u, true);
  const tl_uint32 c = stage->RecordPass(targets.cSurface, 6, 0, false);
  // Closes the plan's bracket; the expected list ends with that command.
  stage->EndPlan();
  ASSERT_EQ(3u, stage->GetPassCount());
  // Creates by their code, plan commands by their first word.
  std::vector<tl_uint32> codes;
  for (const drawtest::Packet& p : Recorded()) {
    tl_uint32 word = 0;
    // Plan commands share one code, so their first payload word is what tells them apart; other
    // commands are noted by their code.
    if (p.code == TLHG::kHGCmdAppendDrawPlan && p.payload.size() >= 4) std::memcpy(&word, p.payload.data(), 4);
    codes.push_back(p.code == TLHG::kHGCmdAppendDrawPlan ? word : p.code);
  }
  using namespace TLHG;
  constexpr tl_uint32 B = kHGDrawPlanBegin, E = kHGDrawPlanEnd;
  constexpr tl_uint32 A = kHGDrawPlanAdd;
  // The surface brings its viewport and scissor box, the camera its culling flag.
  const std::vector<tl_uint32> pass = {kHGCmdCreate,
                                       B | kHGDrawPlanTargetSurface,
                                       A | kHGDrawPlanSurfaceViewportRect,
                                       A | kHGDrawPlanSurfaceScissorBox,
                                       B | kHGDrawPlanTargetCamera,
                                       A | kHGDrawPlanCullingCamera,
                                       B | kHGDrawPlanTargetScene,
                                       E | kHGDrawPlanTargetScene,
                                       E | kHGDrawPlanTargetCamera};
  std::vector<tl_uint32> want = {kHGCmdCreate, B | kHGDrawPlanDrawPlan, kHGDrawPlanAdd | kHGDrawPlanDrawStageMask};
  // One round for each recorded pass, in order, with 0 for no flush. The flush comes after the
  // camera bracket closes and before the surface's does. In all that makes 3 opening entries, 3
  // times 10 for the passes, 2 flushes and 1 end: 36.
  for (tl_uint32 flush : {kHGDrawPlanFlushRenderTarget, kHGDrawPlanFlushRenderTargetOwn, 0u}) {
    want.insert(want.end(), pass.begin(), pass.end());
    if (flush) want.push_back(flush);
    want.push_back(E | kHGDrawPlanTargetSurface);
  }
  want.push_back(E | kHGDrawPlanDrawPlan);
  EXPECT_EQ(want, codes);
  Replay();
  ImageProcessSceneEntity* first = Get<ImageProcessSceneEntity>(a);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(4u, first->GetKind());
  EXPECT_EQ(0x80000401u, first->GetTexture(0));
  EXPECT_EQ(6u, Get<ImageProcessSceneEntity>(c)->GetKind());
  // Kept now because the stage is gone when the releases are checked.
  const tl_uint32 plan = stage->GetPlan();
  // Shows that the plan exists, so the null lookup at the end really means it was released.
  ASSERT_NE(nullptr, Get(plan));
  // Destruction only records the releases; the entities go at the replay that follows, which is
  // why the stream is read in between.
  stage.reset();
  std::vector<tl_uint32> released;
  for (const drawtest::Packet& p : Recorded())
    if (p.code == kHGCmdRelease) released.push_back(p.target);
  EXPECT_EQ((std::vector<tl_uint32>{a, b, c, plan}), released);
  Replay();
  for (tl_uint32 h : {a, b, c, plan}) EXPECT_EQ(nullptr, Get(h));
}

// The off-screen effects' layer holds nothing while its device says it still holds its
// whole clear to no colour and full transmittance: on OpenGL after that clear, not after a
// clear to another colour or a fill of a rectangle; never for a handle of 0 (nor on the
// memory-only device, where no OpenGL context can be made).
class LayerTest : public drawtest::DrawFixture {
 protected:
  void SetUp() override {
    // The choice must be made before the base SetUp creates the device, and it is cleared straight
    // after so that it does not carry over to later devices.
    D3D9LocalSetRenderer(D3D9LocalRenderer::kOpenGl);
    drawtest::DrawFixture::SetUp();
    D3D9LocalClearRendererSetting();
  }
};

TEST_F(LayerTest, TheEffectsLayerHoldsNothingOnlyAsClearedOnOpenGl) {
  IDirect3DDevice9* d3d = device_->GetD3DDevice();
  // Asking for OpenGL does not ensure getting it. The expectations follow what the device really
  // uses, so the test also holds where no context can be made.
  const bool gl = D3D9LocalUsesGl(d3d);
  const ZarnTextureCreateRecord creation = {0, 1, 0, 0};
  ZarnSurfaceRecord record = {};
  record.flags[0] = 1;
  const tl_uint32 layer = CreateRenderTexture(&system_, 8, 8, 6, creation, record);
  Replay();
  Track(layer);
  auto* entity = Get<TLHG::HGTextureEntity>(layer);
  ASSERT_NE(entity, nullptr);
  ASSERT_NE(entity->GetBindTexture(), nullptr);
  IDirect3DSurface9* level = nullptr;
  // GetSurfaceLevel adds a reference to the surface it returns, which the Release at the end gives
  // back.
  ASSERT_EQ(S_OK,
            static_cast<IDirect3DTexture9*>(entity->GetBindTexture()->GetBaseTexture())->GetSurfaceLevel(0, &level));
  EXPECT_FALSE(ImageProcessLayerHoldsNothing(&system_, 0));
  // The right and bottom edges are exclusive, so this covers 4 of the layer's 64 texels.
  const RECT corner = {0, 0, 2, 2};
  struct Case {
    const char* what;
    std::function<void()> after;
    bool nothing;
  };
  // The first case leaves the clear as it is. The second touches only a corner, the third covers
  // the whole surface with another colour; either must end the empty state.
  const Case cases[] = {
      {"the clear", [] {}, true},
      {"a fill of a rectangle", [&] { d3d->ColorFill(level, &corner, 0xFF00FF00u); }, false},
      {"a clear to another colour", [&] { d3d->ColorFill(level, nullptr, 0x80000000u); }, false},
  };
  for (const Case& c : cases) {
    // Each case starts from a fresh whole clear, so the fill of the case before cannot decide the
    // result.
    ASSERT_EQ(S_OK, d3d->ColorFill(level, nullptr, kImageProcessEmptyLayer));
    c.after();
    // With OpenGL the answers are true, false, false; without it all three are false, even right
    // after the clear.
    EXPECT_EQ(ImageProcessLayerHoldsNothing(&system_, layer), gl && c.nothing) << c.what << (gl ? " (GL)" : "");
  }
  level->Release();
}

}  // namespace image_process_test
