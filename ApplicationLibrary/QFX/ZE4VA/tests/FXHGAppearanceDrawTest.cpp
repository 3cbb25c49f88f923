/*
 * Runs the draw routines, resource callbacks, record checks and object creators of the effect
 * appearances and compares what they do with expected values. The fixture builds a shader set
 * whose context entity writes its calls into log_, while calls on the test device are read back
 * through Draws(), so most draw tests check two records: which state was set, in what order, and
 * which primitive was drawn. Blocks are filled by hand at byte offsets or built from parameter
 * lists. Tests clear both records before a step, since they otherwise accumulate.
 */
#include <gtest/gtest.h>

#include <cmath>

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "ApplicationLibrary/QFX/FXLibrary/Include/QFX/Utility/FXCurveRecord.h"
#include "ApplicationLibrary/QFX/FXLibrary/Source/Particle/FXParticleRecords.h"
#include "ApplicationLibrary/QFX/FXLibrary/Source/Particle/Impl/FXClusterAppearance_Billboard.h"
#include "ApplicationLibrary/QFX/FXLibrary/Source/Particle/Impl/FXClusterAppearance_Line.h"
#include "ApplicationLibrary/QFX/FXLibrary/Source/Particle/Impl/FXClusterAppearance_MultiTextureBillboard.h"
#include "ApplicationLibrary/QFX/FXLibrary/Source/Particle/Impl/FXClusterAppearance_PointSprite.h"
#include "ApplicationLibrary/QFX/FXLibrary/Source/Particle/Impl/FXClusterAppearance_QuadLine.h"
#include "ApplicationLibrary/QFX/FXLibrary/Source/Particle/Impl/FXParticleAppearance_Billboard.h"
#include "ApplicationLibrary/QFX/FXLibrary/Source/Particle/Impl/FXParticleAppearance_Distortion.h"
#include "ApplicationLibrary/QFX/FXLibrary/Source/Particle/Impl/FXParticleAppearance_RadialBlur.h"
#include "ApplicationLibrary/QFX/ZE4VA/Source/FXHGEntityFactory.h"
#include "ApplicationLibrary/QFX/FXLibrary/Source/Particle/Impl/FXParticleAppearance_Tracer.h"
#include "ApplicationLibrary/QFX/FXLibrary/Include/QFX/Utility/FXParamClasses.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXCreatableEffect.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXSystem.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ApplicationLibrary/QFX/ZE4VA/Source/FXHGAppearanceDraw.h"
#include "ApplicationLibrary/QFX/ZE4VA/Source/FXHGAppearanceObjects.h"
#include "ApplicationLibrary/QFX/ZE4VA/Source/FXHGDrawEntity.h"
#include "ApplicationLibrary/QFX/ZE4VA/Source/FXHGGraphicsResourceManager.h"
#include "ApplicationLibrary/QFX/ZE4VA/Source/FXHGShaderConstants.h"
#include "ApplicationLibrary/ViviDizorera/HGCameraEntity.h"
#include "ApplicationLibrary/ViviDizorera/tests/HGDrawTestSupport.h"

namespace ze4va_draw_test {

using namespace TLHG;
using namespace ZE4VA;

// Notes every call the routines make, in order.
class RecordingContext : public FXHGShaderContextEntity {
 public:
  // The log belongs to the fixture and is only pointed at, so tests can clear it while the entity
  // lives on.
  RecordingContext(HGSystem* s, tl_uint32 h, std::vector<std::string>* log) : FXHGShaderContextEntity(s, h), log_(log) {}
  // This and most overrides below only note the call and do not forward it, so the base puts
  // nothing on the device for them. Arguments worth checking are part of the text.
  void CommitBlendConstants() override { Note("CommitBlendConstants"); }
  void SetTexture0(tl_uint32 t) override { Note("SetTexture0 " + std::to_string(t)); }
  void SetTexture1(tl_uint32 t) override { Note("SetTexture1 " + std::to_string(t)); }
  void SetTexture3(tl_uint32) override { Note("SetTexture3"); }
  void SetDepthTexture(tl_uint32 t) override { Note("SetDepthTexture " + std::to_string(t)); }
  void SetTextures(tl_uint32, tl_uint32, tl_uint32) override { Note("SetTextures"); }
  void SetViewProjection(const tl_float32*) override { Note("SetViewProjection"); }
  void SetWorldViewProjection(const tl_float32*) override { Note("SetWorldViewProjection"); }
  void SetView(const tl_float32*) override { Note("SetView"); }
  // Notes first and then forwards, so calls the base makes through virtual methods land in the log
  // behind this one. CommitBlend does the same, which lets the tests see the whole blend sequence.
  void SetBlendMode(tl_uint32 kind) override {
    Note("SetBlendMode " + std::to_string(kind));
    FXHGShaderContextEntity::SetBlendMode(kind);
  }
  void SetLight(tl_int32 id, HGDrawEntity*) override { Note("SetLight " + std::to_string(id)); }
  void SetLightExtended(tl_int32, HGDrawEntity*) override { Note("SetLightExtended"); }
  void SetScreenTransform(HGDrawContext*) override { Note("SetScreenTransform"); }
  void SetFog(tl_int32 id, HGDrawEntity*) override { Note("SetFog " + std::to_string(id)); }
  // Besides the note, keeps the parameters and the four floats of the second argument, so that the
  // distortion test can look at the values handed over.
  void SetModelParams(const ShaderConstant_FXHGDistortionEntity::ModelParams& p, const tl_float32* q,
                      const tl_float32*) override {
    Note("SetModelParams");
    model = p;
    eye.assign(q, q + 4);
  }
  // Keeps the first and the third vector; the radial-blur test reads the projected centre from the
  // third.
  void SetEffectVectors(const tl_float32* u, const tl_float32*, const tl_float32* w) override {
    Note("SetEffectVectors");
    colour.assign(u, u + 4);
    point.assign(w, w + 4);
  }
  void SetEffectFlag(tl_uint8 f) override { Note("SetEffectFlag " + std::to_string(f)); }
  void SetViewportSize(tl_float32, tl_float32) override { Note("SetViewportSize"); }
  // Fills the outputs with zeros, both rows of h included, so that a lit draw computes with
  // defined values.
  void GetLight(tl_int32, HGDrawEntity*, tl_float32* c, tl_float32* d, tl_float32 (*h)[4]) override {
    Note("GetLight");
    for (int i = 0; i < 4; ++i) c[i] = d[i] = h[0][i] = h[1][i] = 0.0f;
  }
  void CommitBlend(tl_uint32 kind) override {
    Note("CommitBlend " + std::to_string(kind));
    FXHGShaderContextEntity::CommitBlend(kind);
  }
  std::vector<float> colour, point, eye;
  ShaderConstant_FXHGDistortionEntity::ModelParams model = {};

 private:
  void Note(const std::string& s) { log_->push_back(s); }
  std::vector<std::string>* log_;
};

class RecordingContextSeed : public HGEntitySeed {
 public:
  // Carries the log pointer through the command stream to the entity, which is created when the
  // stream is replayed.
  explicit RecordingContextSeed(std::vector<std::string>* log) : log_(log) {}
  HGEntity* CreateEntity(HGSystem* s, tl_uint32 h) override { return MakeEntity<RecordingContext>(s, h, log_); }

 private:
  std::vector<std::string>* log_;
};

// The library's appearance with the draw side's hook left empty.
template <class A>
class Drawn : public A {
 public:
  using A::A;
  // The tests call the FXHGDraw routines directly and pass this object as the source of the
  // values, so the hook has nothing to do.
  void Draw(void*, const QFX::FXParticle&, const QFX::FXExternalValues*) override {}
};
class DrawnCluster : public QFX::FXClusterAppearance_Billboard {
 public:
  using QFX::FXClusterAppearance_Billboard::FXClusterAppearance_Billboard;
  void Draw(void*, const QFX::FXCluster&, const QFX::FXExternalValues*) override {}
};

// The entity a routine is asked to draw for. What matters is its stage mask: the routines draw
// only when it shares a bit with the draw context's stageMask, which the fixture sets to bit 24.
class StageEntity : public FXHGDrawEntity {
 public:
  // Made on the stack with handle 0, without going through the command stream.
  StageEntity(HGSystem* s, tl_uint32 stage) : FXHGDrawEntity(s, 0, stage, 1) {}
  tl_uint32 GetDrawKind() const override { return kFXHGDrawKindParticle; }
  void GetSortCenter(tl_float32* p, tl_float32* b) override {
    p[0] = p[1] = p[2] = 0.0f;
    p[3] = 1.0f;
    *b = 0.0f;
  }
};

// Textures by number: number + 1000 (0 for 0).
class NumberedResources : public FXHGGraphicsResourceManager {
 public:
  // The offset shows where a value came from: 1007 in a record means that the block's field held 7
  // and went through this lookup.
  tl_uint32 GetTexture(tl_uint32 n) override { return n ? 1000 + n : 0; }
};

// Common ground for the tests: a live shader set, texture, camera and draw context, and a
// billboard block with one particle over it that tests alter with Put and PutFloat.
class DrawRoutineTest : public hgdrawtest::HGDrawFixture {
 protected:
  void SetUp() override {
    hgdrawtest::HGDrawFixture::SetUp();
    // A fatal failure in the base's SetUp only returns from that function, so without this test
    // the code below would run on a half-made device.
    if (HasFatalFailure()) return;
    context_ = Make<RecordingContextSeed>(&log_);
    const tl_uint32 vs = Make<HGVertexShaderEntitySeed_TLVertexShader>(NewVertexShader());
    const tl_uint32 ps = Make<HGFragmentShaderEntitySeed_TLPixelShader>(NewPixelShader());
    const tl_uint32 decl = Make<HGVertexDeclarationEntitySeed>(NewDeclaration());
    // The shader set is not made with Make, because its seed needs the context entity and a pass
    // added before it is executed. Replay and the entry in handles_ therefore follow by hand.
    set_ = M()->AllocHandle();
    W()->CreateSeed<HGShaderSetEntitySeed>(set_, context_)->SetPass(0, decl, vs, ps, 1.0f);
    Replay();
    handles_.push_back(set_);
    texture_ = Make<HGEntitySeed>();
    camera_ = Make<HGCameraEntitySeed>();
    dc_ = std::make_unique<hgdrawtest::ScopedDrawContext>(device_, &system_);
    (*dc_)->SetCamera(camera_);
    (*dc_)->stageMask = 1u << 24;
    // Zero bytes first, then the curve slots by name. A slot is 8 bytes wide, so the four colour
    // channels lie at +0, +8, +16 and +24.
    std::memset(block_, 0, sizeof block_);
    typedef QFX::FXBillboardBlock B;
    for (tl_uint32 off : {offsetof(B, width), offsetof(B, height), offsetof(B, initialRotation), offsetof(B, rotationSpeed),
                          offsetof(B, depthOffset), offsetof(B, startFrame), offsetof(B, frame), offsetof(B, uOffset),
                          offsetof(B, vOffset), offsetof(B, colour), offsetof(B, colour) + 8, offsetof(B, colour) + 16,
                          offsetof(B, colour) + 24}) {
      Put(off, QFX::kFXCurveZero);
    }
    // One column and one frame: the smallest valid sheet for the billboard's frame lookup.
    Put(offsetof(B, columns), 1);
    Put(offsetof(B, frameCount), 1);
    // After the block is filled, since the particle is initialised from it.
    particle_.Init(nullptr, block_, 0.0f, 1);
    particle_.particleToWorldMat = Mtx34Identity;
  }
  void TearDown() override {
    // The draw context was made over the device and the system, so it goes before the base takes
    // those down.
    dc_.reset();
    hgdrawtest::HGDrawFixture::TearDown();
  }
  // Copies bytes instead of casting, so that a field can be written at an offset into the raw
  // block without aliasing trouble.
  void Put(tl_uint32 offset, tl_int32 v) { std::memcpy(block_ + offset, &v, 4); }
  void PutFloat(tl_uint32 offset, tl_float32 v) { std::memcpy(block_ + offset, &v, 4); }
  // In order: first texture, second texture, shader set, soft texture (none), blend kind. The
  // first texture and the shader set are live entities.
  FXHGBillboardRecord Record(tl_uint32 second, tl_uint32 blend) { return {texture_, second, set_, 0, blend}; }
  // Leaves out the device's state calls and keeps those whose text begins with Draw.
  std::vector<std::string> Draws() { return CallsStarting("Draw"); }

  std::vector<std::string> log_;
  tl_uint32 context_ = 0, set_ = 0, texture_ = 0, camera_ = 0;
  std::unique_ptr<hgdrawtest::ScopedDrawContext> dc_;
  // Raw storage for a billboard block, aligned to 16 bytes like the other blocks in these tests.
  alignas(16) tl_uint8 block_[256];
  QFX::FXParticle particle_;
};

TEST_F(DrawRoutineTest, BillboardAlphaStageStripAndLitFan) {
  typedef QFX::FXBillboardBlock B;
  Drawn<QFX::FXParticleAppearance_Billboard> appearance(block_);
  StageEntity entity(&system_, 1u << 24);
  const FXHGDrawArguments args = {dc_->get(), &entity, kFXHGDrawKindParticle};

  // Alpha byte 0 with blending: no draw at all; without blending it draws.
  particle_.packedColor = 0x00FFFFFFu;
  // The top byte of packedColor is the alpha. With blend kind 2 the particle would be invisible,
  // so the routine leaves before touching the context, which is why the log is checked as well;
  // with kind 0 alpha does not matter.
  ClearCalls();
  FXHGDrawBillboard(args, Record(0, 2), appearance, particle_, nullptr, 3, 4);
  EXPECT_TRUE(Draws().empty());
  EXPECT_TRUE(log_.empty());
  FXHGDrawBillboard(args, Record(0, 0), appearance, particle_, nullptr, 3, 4);
  EXPECT_EQ(1u, Draws().size());

  // A pass sharing no stage bit with the entity: nothing.
  particle_.packedColor = 0xFFFFFFFFu;
  // Bit 25 against the pass's bit 24. The colour has just been made opaque, so the stage is the
  // one reason left for not drawing.
  StageEntity other(&system_, 1u << 25);
  ClearCalls();
  log_.clear();
  FXHGDrawBillboard({dc_->get(), &other, 3}, Record(0, 2), appearance, particle_, nullptr, 3, 4);
  EXPECT_TRUE(Draws().empty());
  EXPECT_TRUE(log_.empty());

  // A second texture: never lit, a 4-vertex strip, the calls in order.
  PutFloat(offsetof(B, translucent), 0.0f);
  // The translucent value just set to 0 is the one that lights the quad further down; with a
  // second texture the log shows no GetLight.
  Put(offsetof(B, secondTexture), 9);
  ClearCalls();
  log_.clear();
  FXHGDrawBillboard(args, Record(texture_, 2), appearance, particle_, nullptr, 3, 4);
  EXPECT_EQ((std::vector<std::string>{"SetViewProjection", "SetTexture1 " + std::to_string(texture_), "SetLight 3",
                                      "SetFog 4", "SetBlendMode 2", "CommitBlend 2", "CommitBlendConstants"}),
            log_);
  ASSERT_EQ(1u, Draws().size());
  // rfind with position 0 tests for a prefix, so the rest of the call's arguments is left open.
  // Kind 5 is the triangle strip: four vertices give two triangles.
  EXPECT_EQ(0u, Draws()[0].rfind("DrawPrimitiveUP(5,2,", 0)) << Draws()[0];  // strip of 2 triangles

  // Lighting exactly 0 without a second texture: the lit fan of 5 vertices, 6 indices.
  Put(offsetof(B, secondTexture), 0);
  ClearCalls();
  log_.clear();
  FXHGDrawBillboard(args, Record(0, 1), appearance, particle_, nullptr, 3, 4);
  // The light is read after the blend has been committed, which makes it the last context call.
  EXPECT_EQ("GetLight", log_.back());
  ASSERT_EQ(1u, Draws().size());
  // Kind 6 is the triangle fan; its 6 indices give 6 - 2 = 4 triangles.
  EXPECT_EQ(0u, Draws()[0].rfind("DrawIndexedPrimitiveUP(6,0,5,4,", 0)) << Draws()[0];  // fan, 5 vertices, 4 triangles

  // A soft texture: screen transform and depth texture after the light.
  ClearCalls();
  log_.clear();
  FXHGBillboardRecord soft = Record(0, 1);
  // 77 is no live entity. The recording context merely notes the number, so any non-zero value
  // turns the soft path on.
  soft.softTexture = 77;
  PutFloat(offsetof(B, translucent), -1.0f);  // unlit
  // Light and fog id -1 still reach the context: the routine passes them on instead of leaving the
  // calls out.
  FXHGDrawBillboard(args, soft, appearance, particle_, nullptr, -1, -1);
  EXPECT_EQ((std::vector<std::string>{"SetViewProjection", "SetTexture1 0", "SetLight -1", "SetScreenTransform",
                                      "SetDepthTexture 77", "SetFog -1", "SetBlendMode 1", "CommitBlend 1",
                                      "CommitBlendConstants"}),
            log_);
}

// Pairs type numbers with the byte size of the resource record. The records consist of 32-bit
// fields, so the billboard's five come to 20 bytes. A number without a record gives 0, including
// neighbours such as 21 and 72.
TEST(FXHGAppearanceRegistration, RecordSizesByKind) {
  const tl_uint32 sizes[10] = {20, 20, 16, 48, 24, 12, 20, 24, 8, 8};
  const tl_int32 ids[10] = {20, 59, 40, 43, 107, 27, 71, 70, 82, 66};
  for (int i = 0; i < 10; ++i) EXPECT_EQ(sizes[i], FXHGResourceRecordSize(ids[i])) << ids[i];
  EXPECT_EQ(sizeof(FXHGBillboardRecord), FXHGResourceRecordSize(20));
  for (tl_int32 other : {0, 21, 28, 72, -1}) EXPECT_EQ(0u, FXHGResourceRecordSize(other)) << other;
}

TEST_F(DrawRoutineTest, RecordsAreRefusedWithoutTheirRequiredHandles) {
  struct Case {
    FXHGBillboardRecord record;
    bool ok;
  };
  // The fields stand in the order of Record(). A first texture and a shader set are required, the
  // second and the soft texture may be 0, and a blend kind of 4 is out of range while 3 passes.
  // The check looks at the numbers alone, so small made-up handles will do.
  for (const Case& c : {Case{{1, 0, 2, 0, 2}, true}, Case{{0, 0, 2, 0, 2}, false}, Case{{1, 5, 0, 0, 2}, false},
                        Case{{1, 0, 2, 0, 4}, false}, Case{{1, 0, 2, 9, 3}, true}}) {
    EXPECT_EQ(c.ok, FXHGCheckBillboardRecord(c.record));
  }
  // For radial blur the first texture and the shader set (the fourth field) are required; the two
  // scene textures between them may be 0.
  EXPECT_TRUE(FXHGCheckRadialBlurRecord({1, 0, 0, 2, 8, 0}));
  EXPECT_FALSE(FXHGCheckRadialBlurRecord({1, 0, 0, 0, 8, 0}));
  EXPECT_FALSE(FXHGCheckRadialBlurRecord({0, 3, 4, 2, 8, 0}));
}

// A cluster billboard's block (type 71, the same callback) is read at its own places; read
// at the particle billboard's, its blend mode came from another value and gave the
// cluster no stage, so that it was never drawn.
TEST_F(DrawRoutineTest, ClusterBillboardResourcesComeFromTheClusterBlock) {
  typedef QFX::FXClusterBillboardBlock C;
  tl_uint32 words[kFXHGResourceRecordWords] = {};
  // Distinct values, so that a result taken from the wrong word does not pass by chance.
  for (tl_uint32 i = 0; i < kFXHGResourceRecordWords; ++i) words[i] = 100 + i;
  words[25] = 3;
  words[26] = 5;
  NumberedResources resources;
  ASSERT_TRUE(resources.Initialize(nullptr, words));
  // The type code at offset 0 is what sets this block apart from a particle billboard's for the
  // shared callback.
  Put(0, QFX::FXClusterAppearance_Billboard::kTypeCode);
  Put(C::kTexture, 7);
  Put(C::kSecondTexture, 0);
  Put(C::kBlendMode, 2);
  Put(C::kDrawSetting, 0);
  FXHGBillboardRecord r = {};
  tl_uint32 stage = 0, group = 0;
  // The return value is the record's size, five 32-bit fields.
  ASSERT_EQ(20u, FXHGGetBillboardResources(block_, &resources, &r, &stage, &group));
  EXPECT_EQ(1007u, r.texture);
  EXPECT_EQ(0u, r.secondTexture);
  EXPECT_EQ(resources.GetShaderSet(2), r.shaderSet);
  EXPECT_EQ(0u, r.softTexture);
  EXPECT_EQ(static_cast<tl_uint32>(resources.GetBlendKind(2, 2)), r.blendKind);
  EXPECT_EQ(resources.GetStageMask(2, 2), stage);
  // A stage mask of 0 shares no bit with any pass, so the cluster would never be drawn.
  EXPECT_NE(0u, stage);
  EXPECT_EQ(resources.GetGroupMask(0), group);
  // A second texture moves the shader set from 2 to 5, and draw setting 1 puts the manager's depth
  // texture into the soft field.
  Put(C::kSecondTexture, 8);
  Put(C::kDrawSetting, 1);
  ASSERT_EQ(20u, FXHGGetBillboardResources(block_, &resources, &r, &stage, &group));
  EXPECT_EQ(1008u, r.secondTexture);
  EXPECT_EQ(resources.GetShaderSet(5), r.shaderSet);
  EXPECT_EQ(resources.GetDepthTexture(), r.softTexture);
}

TEST_F(DrawRoutineTest, ResourceCallbacksFillTheirRecords) {
  typedef QFX::FXBillboardBlock B;
  tl_uint32 words[kFXHGResourceRecordWords] = {};
  for (tl_uint32 i = 0; i < kFXHGResourceRecordWords; ++i) words[i] = 100 + i;
  words[25] = 3;
  words[26] = 5;
  NumberedResources resources;
  ASSERT_TRUE(resources.Initialize(nullptr, words));
  // With a null record the callbacks return the size and write nothing. A caller can thus ask for
  // the size first and provide the memory afterwards.
  EXPECT_EQ(20u, FXHGGetBillboardResources(block_, &resources, nullptr, nullptr, nullptr));
  EXPECT_EQ(24u, FXHGGetRadialBlurResources(block_, &resources, nullptr, nullptr, nullptr));
  Put(offsetof(B, texture), 7);
  Put(offsetof(B, secondTexture), 0);
  FXHGBillboardRecord r = {};
  tl_uint32 stage = 0, group = 0;
  // No type code was put into the block, so its first bytes are 0 and the particle layout is read.
  ASSERT_EQ(20u, FXHGGetBillboardResources(block_, &resources, &r, &stage, &group));
  EXPECT_EQ(1007u, r.texture);
  EXPECT_EQ(0u, r.secondTexture);
  EXPECT_EQ(resources.GetShaderSet(2), r.shaderSet);
  EXPECT_EQ(0u, r.softTexture);
  EXPECT_EQ(resources.GetGroupMask(0), group);
  Put(offsetof(B, secondTexture), 8);
  Put(offsetof(B, drawSetting), 1);
  ASSERT_EQ(20u, FXHGGetBillboardResources(block_, &resources, &r, &stage, &group));
  EXPECT_EQ(1008u, r.secondTexture);
  EXPECT_EQ(resources.GetShaderSet(5), r.shaderSet);
  EXPECT_EQ(resources.GetDepthTexture(), r.softTexture);

  FXHGRadialBlurRecord b = {};
  // The same block serves as a radial-blur one, because the values checked here come from the
  // manager and not from the block's textures.
  ASSERT_EQ(24u, FXHGGetRadialBlurResources(block_, &resources, &b, &stage, &group));
  EXPECT_EQ(resources.GetShaderSet(18), b.shaderSet);
  EXPECT_EQ(resources.GetSecondTexture(), b.sceneTexture1);
  EXPECT_EQ(resources.GetThirdTexture(), b.sceneTexture2);
  // The record's own word holds mask 1 alone, while the group reported to the caller joins masks 0
  // and 1.
  EXPECT_EQ(resources.GetGroupMask(1), b.groupWord);
  EXPECT_EQ(resources.GetGroupMask(1) | resources.GetGroupMask(0), group);
  EXPECT_EQ(resources.GetDefaultStageMask(2), stage);
}

TEST_F(DrawRoutineTest, ClusterBillboardOfFiveQuadsTakesABlockForEightAnd30Indices) {
  typedef QFX::FXClusterBillboardBlock C;
  alignas(16) tl_uint8 block[320] = {};
  auto put = [&](tl_uint32 off, tl_int32 v) { std::memcpy(block + off, &v, 4); };
  // Sets the curve slots in steps of 8 bytes up to, but not including, the shape count. The plain
  // integers follow afterwards so that the loop cannot overwrite them.
  for (tl_uint32 off = C::kInitialScaleX; off < C::kShapeCount; off += 8) put(off, QFX::kFXCurveZero);
  put(C::kColumns, 1);
  put(C::kFrameCount, 1);
  put(C::kShapeCount, 4);
  const tl_float32 unlit = -1.0f;
  std::memcpy(block + C::kTranslucent, &unlit, 4);
  QFX::FXCluster cluster;
  ASSERT_TRUE(cluster.AllocateArrays(TLGetRuntimeHeap(), 8, false));
  // Five live particles in arrays for eight, so that capacity and live count can be told apart in
  // the results below.
  cluster.liveCount = 5;
  DrawnCluster appearance(block);
  ASSERT_TRUE(appearance.Init(cluster, TLGetRuntimeHeap()));
  // Vertices are reserved for eight particles of 4 corners, 8 x 4 = 32, but indices for the five
  // alive: 5 quads x 2 triangles x 3 = 30.
  EXPECT_EQ(32u, appearance.VertexCapacity(cluster));
  EXPECT_EQ(30u, appearance.IndexCapacity(cluster));
  StageEntity entity(&system_, 1u << 24);
  const FXHGDrawArguments args = {dc_->get(), &entity, kFXHGDrawKindCluster};
  ClearCalls();
  FXHGDrawClusterBillboard(args, Record(0, 2), appearance, cluster, nullptr, 0, 0);
  std::vector<std::string> draws = Draws();
  ASSERT_EQ(1u, draws.size());
  // A triangle list over 32 vertices, 10 triangles.
  EXPECT_EQ(0u, draws[0].rfind("DrawIndexedPrimitiveUP(4,0,32,10,", 0)) << draws[0];
  // No live particle, or an invisible cluster with blending: nothing.
  cluster.packedColor = 0x00FFFFFFu;
  ClearCalls();
  FXHGDrawClusterBillboard(args, Record(0, 2), appearance, cluster, nullptr, 0, 0);
  EXPECT_TRUE(Draws().empty());
  // The colour is made opaque again, so that the empty cluster is the only reason left for drawing
  // nothing.
  cluster.packedColor = 0xFFFFFFFFu;
  cluster.liveCount = 0;
  FXHGDrawClusterBillboard(args, Record(0, 2), appearance, cluster, nullptr, 0, 0);
  EXPECT_TRUE(Draws().empty());
  cluster.FreeArrays();
}

class DrawnMultiTexture : public QFX::FXClusterAppearance_MultiTextureBillboard {
 public:
  using QFX::FXClusterAppearance_MultiTextureBillboard::FXClusterAppearance_MultiTextureBillboard;
  void Draw(void*, const QFX::FXCluster&, const QFX::FXExternalValues*) override {}
};

TEST_F(DrawRoutineTest, MultiTextureResourcesAndItsClusterDraw) {
  typedef QFX::FXMultiTextureBillboardBlock M;
  alignas(16) tl_uint8 block[M::kBytes + 16] = {};
  auto put = [&](tl_uint32 off, tl_int32 v) { std::memcpy(block + off, &v, 4); };
  // The curve slots up to the vertex count become constant zero; the textures and the count are
  // written after the loop.
  for (tl_uint32 off = M::kInitialScaleX; off < M::kVertexCount; off += 8) put(off, QFX::kFXCurveZero);
  put(M::kTexture, 5);
  // The texture numbers lie 4 bytes apart, so the third one is at +8.
  put(M::kTexture + 4, 6);
  put(M::kVertexCount, 8);
  NumberedResources resources;
  // The resource record: the shader-set kind by the third texture and the soft flag.
  const struct {
    tl_int32 third, soft;
    tl_int32 kind;
  } kinds[] = {{7, 0, 6}, {7, 1, 7}, {0, 0, 8}, {0, 1, 9}};
  // With a third texture the shader set is 6, without one 8, and the soft flag adds 1 to either.
  for (const auto& k : kinds) {
    put(M::kTexture + 8, k.third);
    put(M::kDrawSetting, k.soft);
    FXHGMultiTextureRecord r = {};
    tl_uint32 stage = 0, group = 0;
    EXPECT_EQ(24u, FXHGGetMultiTextureResources(block, &resources, nullptr, &stage, &group));
    ASSERT_EQ(24u, FXHGGetMultiTextureResources(block, &resources, &r, &stage, &group));
    EXPECT_EQ(1005u, r.texture);
    EXPECT_EQ(1006u, r.secondTexture);
    EXPECT_EQ(k.third ? 1007u : 0u, r.thirdTexture);
    EXPECT_EQ(resources.GetShaderSet(k.kind), r.shaderSet) << k.kind;
    EXPECT_EQ(k.soft ? resources.GetDepthTexture() : 0u, r.softTexture);
    EXPECT_EQ(resources.GetGroupMask(0), group);
    // The manager is not initialised in this test, so it may give shader set 0, which the check
    // turns down; hence the second condition.
    EXPECT_TRUE(FXHGCheckMultiTextureRecord(r) || r.shaderSet == 0);
    // Unlike the plain billboard's record, this one needs its second texture.
    r.secondTexture = 0;
    EXPECT_FALSE(FXHGCheckMultiTextureRecord(r));
  }
  // Back to two textures and no soft flag, to match the record drawn with below.
  put(M::kTexture + 8, 0);
  put(M::kDrawSetting, 0);
  QFX::FXCluster cluster;
  ASSERT_TRUE(cluster.AllocateArrays(TLGetRuntimeHeap(), 8, false));
  cluster.liveCount = 5;
  DrawnMultiTexture appearance(block);
  ASSERT_TRUE(appearance.Init(cluster, TLGetRuntimeHeap()));
  StageEntity entity(&system_, 1u << 24);
  const FXHGDrawArguments args = {dc_->get(), &entity, kFXHGDrawKindCluster};
  const FXHGMultiTextureRecord record = {texture_, texture_, 0, set_, 0, 2};
  ClearCalls();
  log_.clear();
  FXHGDrawClusterMultiTexture(args, record, appearance, cluster, nullptr, 4, 5);
  // The textures go in with a single SetTextures call, ahead of the view projection.
  EXPECT_EQ((std::vector<std::string>{"SetTextures", "SetViewProjection", "SetLight 4", "SetFog 5", "SetBlendMode 2",
                                      "CommitBlend 2", "CommitBlendConstants"}),
            log_);
  // An octagon splits into 8 - 2 = 6 triangles, so the five live particles give 30, while the
  // vertex count is the capacity of 8 x 8 = 64.
  std::vector<std::string> draws = Draws();
  ASSERT_EQ(1u, draws.size());
  // Octagons: a block for eight particles of 8 vertices, 5 x 18 indices (30 triangles).
  EXPECT_EQ(0u, draws[0].rfind("DrawIndexedPrimitiveUP(4,0,64,30,", 0)) << draws[0];
  // An invisible cluster with blending, or none alive: nothing.
  cluster.packedColor = 0x00FFFFFFu;
  ClearCalls();
  FXHGDrawClusterMultiTexture(args, record, appearance, cluster, nullptr, 4, 5);
  EXPECT_TRUE(Draws().empty());
  cluster.packedColor = 0xFFFFFFFFu;
  cluster.liveCount = 0;
  FXHGDrawClusterMultiTexture(args, record, appearance, cluster, nullptr, 4, 5);
  EXPECT_TRUE(Draws().empty());
  cluster.FreeArrays();
}

TEST_F(DrawRoutineTest, TracerOfOnePointDrawsNothingAndModeFourDrawsTwoStrips) {
  // Stops whatever an earlier test may have left running, so that the startup below begins from a
  // stopped system.
  QFX::FXSystemShutdown();
  ASSERT_TRUE(QFX::FXSystemStartup(TLGetDefaultHeap(), 10240, nullptr, nullptr));
  // A tracer list: committing every 0.1 s, points living 1 s, an opaque colour; the
  // facing mode as asked.
  auto list = [](tl_int32 facing) {
    auto* l = new QFX::FXParamSet();
    l->Allocate(nullptr, 36, 0);
    auto number = [](tl_float32 v) {
      auto* p = new QFX::FXFloatParamReal();
      p->value = v;
      return p;
    };
    auto integer = [](tl_int32 v) {
      auto* p = new QFX::FXIntParamReal();
      p->value = v;
      return p;
    };
    // Each entry gets a real parameter first, so the builder does not meet a null; the ones that
    // matter are then replaced one by one.
    for (tl_int32 i = 0; i < 36; ++i) l->params[i] = number(0.0f);
    // The list owns its parameters, so the placeholder has to be deleted before its pointer is
    // overwritten.
    auto set = [&](tl_int32 i, QFX::FXParam* p) {
      QFX::FXParam::Delete(l->params[i]);
      l->params[i] = p;
    };
    set(0, integer(7));
    set(2, integer(4));
    set(3, number(2.0f));
    set(4, number(100.0f));
    set(5, integer(facing));
    set(8, number(0.5f));
    set(9, number(0.1f));
    set(10, number(1.0f));
    set(11, integer(-1));
    set(15, number(0.5f));
    auto* colour = new QFX::FXRGBAParamReal();
    colour->value = {1.0f, 1.0f, 1.0f, 1.0f};
    set(17, colour);
    return l;
  };
  StageEntity entity(&system_, 1u << 24);
  const FXHGDrawArguments args = {dc_->get(), &entity, kFXHGDrawKindParticle};
  const FXHGTracerRecord record = {texture_, 0, set_, 2};
  // A tracer record needs its first texture; the second may be 0, as it is here.
  EXPECT_TRUE(FXHGCheckTracerRecord(record));
  EXPECT_FALSE(FXHGCheckTracerRecord({0, 0, set_, 2}));
  // Facing mode 4 yields two strips from the same points, mode 0 a single one.
  const struct {
    tl_int32 facing;
    size_t strips;
  } cases[] = {{0, 1}, {4, 2}};
  for (const auto& c : cases) {
    QFX::FXParamSet* l = list(c.facing);
    // The block is built from the list, the particle and tracer over the block. They are deleted
    // in the reverse order at the end of the loop body.
    QFX::FXClusterPart* part = QFX::FXParticleAppearance_Tracer::CreateParameterBlock(l, TLGetDefaultHeap());
    ASSERT_NE(nullptr, part);
    QFX::FXParticle particle = {};
    particle.Init(nullptr, part->GetBlock(), 0.0f, 1);
    particle.particleToWorldMat = Mtx34Identity;
    // Placement with alignment 16 from the default heap, which TLDelete undoes below.
    auto* tracer = new (16, TLGetDefaultHeap()) Drawn<QFX::FXParticleAppearance_Tracer>(part->GetBlock());
    ASSERT_TRUE(tracer->Init(particle, TLGetDefaultHeap()));
    ClearCalls();
    FXHGDrawTracer(args, record, *tracer, particle, nullptr, 0, 0);
    // After Init the trail holds a single point, and a strip needs two.
    EXPECT_TRUE(Draws().empty()) << "one point";
    // The steps of 0.15 s are longer than the 0.1 s between commits, and the last age of 0.45 s is
    // below the 1 s lifetime, so points are added and none runs out. The particle moves one unit
    // along x each time to keep the points apart.
    for (int i = 1; i <= 3; ++i) {
      // The old age has to be saved before the new one is set, since the update works on the span
      // between the two.
      particle.previousAge = particle.currentAge;
      particle.currentAge = 0.15f * static_cast<tl_float32>(i);
      particle.particleToWorldMat.m[0][3] = static_cast<tl_float32>(i);
      tracer->Update(nullptr, particle, nullptr);
    }
    // Stops here if the trail is too short, because the triangle count worked out below needs two
    // points or more.
    ASSERT_GE(tracer->GetPointCount(), 2u);
    ClearCalls();
    FXHGDrawTracer(args, record, *tracer, particle, nullptr, 0, 0);
    const std::vector<std::string> draws = Draws();
    ASSERT_EQ(c.strips, draws.size()) << c.facing;
    // A strip (the device's kind 5) of two triangles fewer than its vertices.
    const std::string strip = "DrawPrimitiveUP(5," + std::to_string(2 * tracer->GetPointCount() - 2) + ",";
    for (const std::string& d : draws) EXPECT_EQ(0u, d.rfind(strip, 0)) << d;
    // A pass sharing no stage bit draws nothing.
    StageEntity elsewhere(&system_, 1u << 3);
    ClearCalls();
    // The same tracer drew just before, so only the stage, bit 3 against bit 24, can stop it now.
    FXHGDrawTracer({dc_->get(), &elsewhere, kFXHGDrawKindParticle}, record, *tracer, particle, nullptr, 0, 0);
    EXPECT_TRUE(Draws().empty());
    TLDelete(tracer);
    TLDelete(part);
    delete l;
  }
  QFX::FXSystemShutdown();
}

// The cluster counterpart of Drawn, with the cluster's Draw signature; it serves three appearance
// kinds below.
template <class A>
class DrawnCluster2 : public A {
 public:
  using A::A;
  void Draw(void*, const QFX::FXCluster&, const QFX::FXExternalValues*) override {}
};

TEST_F(DrawRoutineTest, PointSpritesLinesAndQuadLines) {
  QFX::FXSystemShutdown();
  ASSERT_TRUE(QFX::FXSystemStartup(TLGetDefaultHeap(), 10240, nullptr, nullptr));
  // The kinds' lists: integers 0 with their colour entries white.
  auto list = [](tl_int32 entries, std::vector<tl_int32> colours) {
    auto* l = new QFX::FXParamSet();
    l->Allocate(nullptr, entries, 0);
    for (tl_int32 i = 0; i < entries; ++i) {
      auto* v = new QFX::FXIntParamReal();
      v->value = 0;
      l->params[i] = v;
    }
    for (tl_int32 e : colours) {
      auto* c = new QFX::FXRGBAParamReal();
      c->value = {1.0f, 1.0f, 1.0f, 1.0f};
      // The integer placed there before is deleted first, as the list would otherwise lose it.
      QFX::FXParam::Delete(l->params[e]);
      l->params[e] = c;
    }
    return l;
  };
  QFX::FXParamSet* spriteList = list(17, {7});
  QFX::FXParamSet* lineList = list(11, {4, 6, 7, 9});
  QFX::FXParamSet* quadList = list(13, {5, 7, 8, 11});
  QFX::FXClusterPart* spriteBlock = QFX::FXClusterAppearance_PointSprite::CreateObjectBlock(spriteList, nullptr, TLGetDefaultHeap());
  QFX::FXClusterPart* lineBlock = QFX::FXClusterAppearance_Line::CreateObjectBlock(lineList, nullptr, TLGetDefaultHeap());
  QFX::FXClusterPart* quadBlock = QFX::FXClusterAppearance_QuadLine::CreateObjectBlock(quadList, nullptr, TLGetDefaultHeap());
  // Checked together before use; a list that does not match its builder would show up here.
  ASSERT_TRUE(spriteBlock && lineBlock && quadBlock);
  NumberedResources resources;
  tl_uint32 stage = 0, group = 0;
  FXHGPointSpriteRecord sr = {};
  ASSERT_EQ(12u, FXHGGetPointSpriteResources(spriteBlock->GetBlock(), &resources, &sr, &stage, &group));
  EXPECT_EQ(resources.GetShaderSet(11), sr.shaderSet);
  FXHGLineRecord lr = {};
  // Uses the quad-line block, though the callback serves plain lines too; its record is just a
  // shader set and a blend kind, 8 bytes.
  ASSERT_EQ(8u, FXHGGetLineResources(quadBlock->GetBlock(), &resources, &lr, &stage, &group));
  EXPECT_EQ(resources.GetShaderSet(10), lr.shaderSet);
  // Three refusals: a sprite without its texture, a line without its shader set, and a line with
  // blend kind 4.
  EXPECT_FALSE(FXHGCheckPointSpriteRecord({0, set_, 2}));
  EXPECT_FALSE(FXHGCheckLineRecord({0, 2}));
  EXPECT_FALSE(FXHGCheckLineRecord({set_, 4}));

  QFX::FXCluster cluster;
  ASSERT_TRUE(cluster.AllocateArrays(TLGetDefaultHeap(), 8, false));
  // Five live particles out of eight, so that the primitive counts below follow the live count and
  // not the array size.
  cluster.liveCount = 5;
  cluster.particleToWorldMat = Mtx34Identity;
  StageEntity entity(&system_, 1u << 24);
  const FXHGDrawArguments args = {dc_->get(), &entity, kFXHGDrawKindCluster};
  DrawnCluster2<QFX::FXClusterAppearance_PointSprite> sprites(spriteBlock->GetBlock(), TLGetDefaultHeap());
  DrawnCluster2<QFX::FXClusterAppearance_Line> lines(lineBlock->GetBlock(), TLGetDefaultHeap());
  DrawnCluster2<QFX::FXClusterAppearance_QuadLine> quads(quadBlock->GetBlock(), TLGetDefaultHeap());
  ASSERT_TRUE(sprites.Init(cluster, TLGetDefaultHeap()));
  ASSERT_TRUE(lines.Init(cluster, TLGetDefaultHeap()));
  ASSERT_TRUE(quads.Init(cluster, TLGetDefaultHeap()));
  const FXHGPointSpriteRecord spriteRecord = {texture_, set_, 2};
  const FXHGLineRecord lineRecord = {set_, 2};
  ClearCalls();
  log_.clear();
  FXHGDrawClusterPointSprite(args, spriteRecord, sprites, cluster, nullptr, 3);
  // Point sprites need the view and the viewport size besides the projection. They take a fog id
  // but no light id, so no SetLight appears.
  EXPECT_EQ((std::vector<std::string>{"SetViewProjection", "SetView", "SetFog 3", "SetViewportSize", "SetBlendMode 2",
                                      "CommitBlend 2", "CommitBlendConstants"}),
            log_);
  std::vector<std::string> draws = Draws();
  ASSERT_EQ(1u, draws.size());
  // Kind 1 is the point list, one primitive for each live particle.
  EXPECT_EQ(0u, draws[0].rfind("DrawPrimitiveUP(1,5,", 0)) << draws[0];  // five points
  ClearCalls();
  FXHGDrawClusterLine(args, lineRecord, lines, cluster, nullptr);
  draws = Draws();
  ASSERT_EQ(1u, draws.size());
  // Kind 2 is the line list: one line of two vertices for each live particle.
  EXPECT_EQ(0u, draws[0].rfind("DrawPrimitiveUP(2,5,", 0)) << draws[0];  // five lines
  ClearCalls();
  FXHGDrawClusterQuadLine(args, lineRecord, quads, cluster, nullptr);
  draws = Draws();
  ASSERT_EQ(1u, draws.size());
  // Here the vertex count follows the live particles, 5 x 4 = 20, unlike the billboard clusters
  // above, which pass their capacity.
  EXPECT_EQ(0u, draws[0].rfind("DrawIndexedPrimitiveUP(4,0,20,10,", 0)) << draws[0];  // 20 vertices, 10 triangles
  // A pass sharing no stage bit draws none of them.
  StageEntity elsewhere(&system_, 1u << 3);
  const FXHGDrawArguments other = {dc_->get(), &elsewhere, kFXHGDrawKindCluster};
  ClearCalls();
  FXHGDrawClusterPointSprite(other, spriteRecord, sprites, cluster, nullptr, 3);
  FXHGDrawClusterLine(other, lineRecord, lines, cluster, nullptr);
  FXHGDrawClusterQuadLine(other, lineRecord, quads, cluster, nullptr);
  EXPECT_TRUE(Draws().empty());
  cluster.FreeArrays();
  // The appearances still point at these blocks but are not used again before the test ends.
  for (QFX::FXClusterPart* b : {spriteBlock, lineBlock, quadBlock}) TLDelete(b);
  for (QFX::FXParamSet* l : {spriteList, lineList, quadList}) delete l;
  QFX::FXSystemShutdown();
}

TEST_F(DrawRoutineTest, RadialBlurBehindTheCameraDrawsNothingElseOneStripOf28) {
  // A radial-blur block: every slot constant zero but the colour, which stays absent too;
  // with blend kind 0 the zero alpha still draws.
  alignas(16) tl_uint8 blur[128] = {};
  typedef QFX::FXRadialBlurBlock R;
  // Writes into the local block, so the fixture's billboard block and its particle stay as SetUp
  // left them.
  auto put = [&](tl_uint32 off, tl_int32 v) { std::memcpy(blur + off, &v, 4); };
  for (tl_uint32 off : {offsetof(R, width), offsetof(R, height), offsetof(R, blur), offsetof(R, colour),
                        offsetof(R, colour) + 8, offsetof(R, colour) + 16, offsetof(R, colour) + 24}) {
    put(off, QFX::kFXCurveZero);
  }
  Drawn<QFX::FXParticleAppearance_RadialBlur> appearance(blur);
  StageEntity entity(&system_, 1u << 24);
  const FXHGDrawArguments args = {dc_->get(), &entity, 3};
  // The camera looks down +z from the origin (the entity's default).
  const FXHGRadialBlurRecord record = {texture_, 11, 12, set_, 0, 0};

  // Element [2][3] is the z translation. With the camera looking along +z, -5 lies behind it and 5
  // in front; nothing else changes between the two draws.
  particle_.particleToWorldMat.m[2][3] = -5.0f;  // behind
  ClearCalls();
  FXHGDrawRadialBlur(args, record, appearance, particle_, nullptr);
  EXPECT_TRUE(Draws().empty());

  particle_.particleToWorldMat.m[2][3] = 5.0f;  // in front
  ClearCalls();
  log_.clear();
  FXHGDrawRadialBlur(args, record, appearance, particle_, nullptr);
  const std::vector<std::string> draws = Draws();
  ASSERT_EQ(1u, draws.size());
  EXPECT_EQ(0u, draws[0].rfind("DrawPrimitiveUP(5,2,", 0)) << draws[0];
  // The last argument is the vertex stride, 28 bytes.
  EXPECT_NE(std::string::npos, draws[0].find(",28)")) << draws[0];
  ASSERT_FALSE(log_.empty());
  // The vectors are set before any other context call, and the test reads them back from the
  // context.
  EXPECT_EQ("SetEffectVectors", log_[0]);
  // The centre of the screen: (0.5, 0.5), depth 1.
  EXPECT_EQ(0.5f, Get<RecordingContext>(context_)->point[0]);
  // The particle sits on the camera's axis, so it projects to 0 in x and y, which maps to 0.5 on a
  // 0..1 screen.
  EXPECT_EQ(0.5f, Get<RecordingContext>(context_)->point[1]);
}

TEST_F(DrawRoutineTest, DistortionResourcesAndItsMeshDraw) {
  // A distortion block: sizes 2, 3, 4; colour 1; the further curves 0.5, 0.25 and 4.
  alignas(16) tl_uint8 d[256] = {};
  typedef QFX::FXDistortionBlock B;
  auto put = [&](tl_uint32 off, tl_int32 v) { std::memcpy(d + off, &v, 4); };
  // Constants are stored behind the block itself: the slot holds the kind and a byte offset, and
  // the value stands at that offset. The first call stores 2.0 at sizeof(B) and the next one 3.0
  // at sizeof(B) + 4.
  tl_uint32 at = sizeof(B);
  auto constant = [&](tl_uint32 slot, tl_float32 v) {
    put(slot, QFX::kFXCurveConstant);
    put(slot + 4, static_cast<tl_int32>(at));
    std::memcpy(d + at, &v, 4);
    at += 4;
  };
  constant(offsetof(B, sizeX), 2.0f);
  constant(offsetof(B, sizeY), 3.0f);
  constant(offsetof(B, sizeZ), 4.0f);
  constant(offsetof(B, slot9), 0.5f);
  constant(offsetof(B, typeZeroSlotA), 0.25f);
  constant(offsetof(B, slot20), 4.0f);
  for (tl_uint32 i = 0; i < 4; ++i) constant(offsetof(B, colour) + i * 8, 1.0f);
  for (tl_uint32 off : {offsetof(B, speed1), offsetof(B, speed2), offsetof(B, speed3)}) put(off, QFX::kFXCurveZero);
  // The first resource number stays 0, so the records below have no first texture and take the
  // default stage mask.
  put(offsetof(B, resource2), 5);
  put(offsetof(B, resource3), 6);
  put(offsetof(B, blendMode), 2);

  // Resources: shader sets by type, the third texture only for types 1-3, meshes by kind.
  NumberedResources resources;
  tl_uint32 words[kFXHGResourceRecordWords] = {};
  // Word i holds 100 + i, so each shader set has a number of its own and a mix-up between types
  // shows.
  for (tl_uint32 i = 10; i <= 24; ++i) words[i] = 100 + i;  // kinds 4-13 and 16-18
  words[3] = 31;
  words[4] = 32;
  words[25] = 1;
  words[26] = 2;
  resources.Initialize(nullptr, words);
  // The handles 77 and 78 only have to be told apart in the records. The quad has 4 vertices and 6
  // indices, the sphere 60 vertices and none.
  resources.SetMesh(FXHGGraphicsResourceManager::kQuad, 77, 4, 6);
  resources.SetMesh(FXHGGraphicsResourceManager::kSphere, 78, 60, 0);
  EXPECT_EQ(48u, FXHGGetDistortionResources(d, &resources, nullptr, nullptr, nullptr));
  struct Case {
    tl_int32 type, meshKind;
    tl_uint32 shaderSet, third, mesh, cull;
  };
  // Types 0 and 4 share shader set 16 and drop the third texture. Types 1, 2 and 3 keep it and use
  // sets 17, 15 and 14. Mesh kind 2 picks the sphere and with it cull mode 2.
  const Case cases[] = {
      {0, 0, resources.GetShaderSet(16), 0, 77, 0},     {1, 2, resources.GetShaderSet(17), 1006, 78, 2},
      {2, 0, resources.GetShaderSet(15), 1006, 77, 0},  {3, 0, resources.GetShaderSet(14), 1006, 77, 0},
      {4, 0, resources.GetShaderSet(16), 0, 77, 0},
  };
  // The block is patched in place and the callback run again, which works because it reads the
  // block anew on each call.
  for (const Case& c : cases) {
    put(offsetof(B, distortionType), c.type);
    put(offsetof(B, meshKind), c.meshKind);
    FXHGDistortionRecord r = {};
    tl_uint32 stage = 0, group = 0;
    ASSERT_EQ(48u, FXHGGetDistortionResources(d, &resources, &r, &stage, &group));
    EXPECT_EQ(0u, r.texture) << c.type;
    EXPECT_EQ(1005u, r.secondTexture) << c.type;
    EXPECT_EQ(c.third, r.thirdTexture) << c.type;
    EXPECT_EQ(31u, r.sceneTexture1);
    EXPECT_EQ(32u, r.sceneTexture2);
    EXPECT_EQ(c.shaderSet, r.shaderSet) << c.type;
    EXPECT_EQ(c.mesh, r.mesh) << c.type;
    EXPECT_EQ(c.cull, r.cullMode) << c.type;
    EXPECT_EQ(resources.GetGroupMask(1), r.groupWord);
    EXPECT_EQ(resources.GetDefaultStageMask(2), stage);  // no first texture
    EXPECT_EQ(resources.GetGroupMask(1) | resources.GetGroupMask(0), group);
    EXPECT_EQ(static_cast<tl_uint32>(resources.GetBlendKind(2, 0)), r.blendKind);
  }
  // The fields in order: three textures, two scene textures, shader set, mesh, vertex count, index
  // count, cull mode, group word, blend kind. No texture is required; the shader set and mesh are,
  // and the cull mode may be at most 2.
  EXPECT_FALSE(FXHGCheckDistortionRecord({0, 0, 0, 0, 0, 0, 77, 4, 6, 0, 0, 0}));  // no shader set
  EXPECT_FALSE(FXHGCheckDistortionRecord({0, 0, 0, 0, 0, 9, 0, 4, 6, 0, 0, 0}));   // no mesh
  EXPECT_FALSE(FXHGCheckDistortionRecord({0, 0, 0, 0, 0, 9, 77, 4, 6, 3, 0, 0}));  // no such cull mode
  EXPECT_TRUE(FXHGCheckDistortionRecord({0, 0, 0, 0, 0, 9, 77, 4, 6, 2, 0, 0}));

  // The draw over a real quad mesh entity.
  FXHGEntityFactory factory(&system_);
  // The local buffer references go once the entity command is written; Replay then creates the
  // entity that the draws below need.
  TLGR::TLVertexBuffer* vb = NewVertexBuffer();
  TLGR::TLIndexBuffer* ib = NewIndexBuffer();
  const tl_uint32 mesh = factory.CreateVertexEntity(vb, 20, ib);
  vb->ReleaseReference();
  ib->ReleaseReference();
  Replay();
  handles_.push_back(mesh);
  put(offsetof(B, distortionType), 0);
  Drawn<QFX::FXParticleAppearance_Distortion> appearance(d);
  ASSERT_TRUE(appearance.Init(particle_, nullptr));
  StageEntity entity(&system_, 1u << 24);
  const FXHGDrawArguments args = {dc_->get(), &entity, 3};
  particle_.particleToWorldMat.m[2][3] = 5.0f;
  // Names the real mesh and shader set. Scene texture 11 turns up again in the expected
  // SetTexture0 call.
  FXHGDistortionRecord record = {0, 0, 0, 11, 12, set_, mesh, 4, 6, 0, 0, 2};
  struct Draw {
    tl_int32 orientation;
    tl_uint32 indexCount;
    const char* call;  // "" for none
  };
  // Six indices give 6 / 3 = 2 triangles through the indexed call. With an index count of 0 the
  // plain call is used, and 4 vertices make 4 / 3 = 1 whole triangle. Orientation 3 draws nothing.
  const Draw draws[] = {{0, 6, "DrawIndexedPrimitive(4,0,0,4,0,2)"},
                        {1, 6, "DrawIndexedPrimitive(4,0,0,4,0,2)"},
                        {2, 0, "DrawPrimitive(4,0,1)"},
                        {3, 6, ""}};
  for (const Draw& c : draws) {
    // The appearance reads the block it was made over, so a new orientation takes effect without
    // making it again.
    put(offsetof(B, orientation), c.orientation);
    record.meshIndexCount = c.indexCount;
    ClearCalls();
    log_.clear();
    FXHGDrawDistortion(args, record, appearance, particle_, nullptr);
    const std::vector<std::string> calls = CallsStarting("Draw");
    // An empty text marks the case without a draw; there the routine has to leave before its first
    // context call.
    if (*c.call == 0) {
      EXPECT_TRUE(calls.empty()) << c.orientation;
      EXPECT_TRUE(log_.empty()) << c.orientation;  // nothing set either
      continue;
    }
    ASSERT_EQ(1u, calls.size()) << c.orientation;
    EXPECT_EQ(c.call, calls[0]) << c.orientation;
    const std::vector<std::string> order = {"SetWorldViewProjection", "SetModelParams", "SetEffectFlag 1",
                                            "SetTexture0 11", "SetBlendMode 2", "CommitBlend 2",
                                            "CommitBlendConstants"};
    EXPECT_EQ(order, log_) << c.orientation;
  }
  // Still holds the values of orientation 2, the last case that set them.
  const ShaderConstant_FXHGDistortionEntity::ModelParams& m = Get<RecordingContext>(context_)->model;
  EXPECT_EQ(1.0f, m.colour[3]);
  // Element 11 is row 2, column 3 of the 3x4 matrix (2 x 4 + 3), the z translation of 5.
  EXPECT_EQ(5.0f, m.transform[11]);  // the particle's 3x4 transform, row by row
  tl_float32 f[3];
  // These fields are read as the bits of floats, so their bytes are copied instead of converting
  // the numbers.
  std::memcpy(&f[0], &m.s[0], 4);
  std::memcpy(&f[1], &m.s[1], 4);
  std::memcpy(&f[2], &m.a, 4);
  EXPECT_EQ(0.5f, f[0]);
  EXPECT_EQ(0.25f, f[1]);
  EXPECT_EQ(0.0f, f[2]);  // type 0 starts its third value at 0
  // The sizes along x and z as the block's constants gave them.
  EXPECT_EQ(2.0f, m.unread[0]);
  EXPECT_EQ(4.0f, m.unread[2]);
  EXPECT_EQ(4.0f, m.b);
  ASSERT_EQ(4u, Get<RecordingContext>(context_)->eye.size());
  EXPECT_EQ(0.0f, Get<RecordingContext>(context_)->eye[2]);  // the camera at the origin

  // A zero alpha with a blend kind draws nothing; a pass of another stage neither.
  constant(offsetof(B, colour) + 24, 0.0f);
  put(offsetof(B, orientation), 0);
  ClearCalls();
  FXHGDrawDistortion(args, record, appearance, particle_, nullptr);
  EXPECT_TRUE(CallsStarting("Draw").empty());
  StageEntity other(&system_, 1u << 3);
  // With blend kind 0 the zero alpha no longer prevents drawing, so the pass's stage is what is
  // tested here.
  record.blendKind = 0;
  FXHGDrawDistortion({dc_->get(), &other, 3}, record, appearance, particle_, nullptr);
  EXPECT_TRUE(CallsStarting("Draw").empty());
}

TEST_F(DrawRoutineTest, FacingBasisLooksFromTheTargetTowardsTheEye) {
  Mtx44 m;
  // Target and eye coincide, so there is no direction to look along; the result is the identity
  // instead of a division by zero.
  FXHGMakeFacingBasis(&m, Vec4{1, 2, 3, 1}, Vec4{1, 2, 3, 1});
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) EXPECT_EQ(r == c ? 1.0f : 0.0f, m.m[r][c]);
  }
  // The basis's z row is the direction (the view looked along it); nearly straight up
  // takes another up vector and stays finite.
  const Vec4 directions[] = {{0, 0, 1, 0}, {1, 0, 0, 0}, {0, 1, 0, 0}, {0, -1, 0, 0}};
  // The two vertical directions are the hard cases: parallel to the usual up vector, the cross
  // product would vanish and normalising it would give values that are not finite.
  for (const Vec4& d : directions) {
    FXHGMakeDirectionBasis(&m, d);
    // Row 2 is the z axis of the basis and has to equal the unit direction put in.
    EXPECT_NEAR(d.x, m.m[2][0], 1e-5f);
    EXPECT_NEAR(d.y, m.m[2][1], 1e-5f);
    EXPECT_NEAR(d.z, m.m[2][2], 1e-5f);
    for (int r = 0; r < 4; ++r) {
      for (int c = 0; c < 4; ++c) EXPECT_TRUE(std::isfinite(m.m[r][c]));
    }
  }
}

TEST_F(DrawRoutineTest, DrawObjectsHoldTheirRecordsEntitiesAndDrawThroughTheirRoutine) {
  typedef QFX::FXBillboardBlock B;
  Put(offsetof(B, orientationType), 0);
  PutFloat(offsetof(B, translucent), -1.0f);  // unlit: the 4-vertex strip
  const tl_uint32 soft = Make<HGEntitySeed>();
  auto count = [&](tl_uint32 h) { return M()->FindLiveEntity(h)->GetReferenceCount(); };
  // Taken as a baseline because other holders, such as the fixture, have references too; only the
  // differences matter.
  const tl_int32 textureBefore = count(texture_), setBefore = count(set_), softBefore = count(soft);
  TLKR::TLAllocator* heap = HGGetEntityHeap(&system_);

  FXHGBillboardRecord record = {texture_, 0, set_, soft, 2};
  FXHGAppearanceResources resources = {&system_, &record, sizeof record};
  auto* made = static_cast<QFX::FXParticleAppearance*>(FXHGCreateParticleBillboard(block_, &resources, &particle_, heap));
  ASSERT_NE(nullptr, made);
  // The object takes one reference of its own on each handle in the record.
  EXPECT_EQ(textureBefore + 1, count(texture_));
  EXPECT_EQ(setBefore + 1, count(set_));
  EXPECT_EQ(softBefore + 1, count(soft));
  // Clearing the caller's record must not affect the draw that follows.
  record.texture = 0;  // the object keeps its own copy
  StageEntity entity(&system_, 1u << 24);
  FXHGDrawArguments args = {dc_->get(), &entity, kFXHGDrawKindParticle};
  ClearCalls();
  made->Draw(&args, particle_, nullptr);
  made->Draw(nullptr, particle_, nullptr);  // no arguments: nothing
  std::vector<std::string> draws = Draws();
  ASSERT_EQ(1u, draws.size());
  // Of the two Draw calls one had arguments, so one strip of two triangles came out; its vertices
  // are 48 bytes each.
  EXPECT_EQ(0u, draws[0].rfind("DrawPrimitiveUP(5,2,48)", 0)) << draws[0];
  TLDelete(made);
  EXPECT_EQ(textureBefore, count(texture_));
  EXPECT_EQ(setBefore, count(set_));

  // Refused, with nothing referenced: each case a record or block fault.
  struct Refusal {
    const char* what;
    FXHGBillboardRecord record;
    tl_uint32 size;
    tl_int32 orientation;
    bool system;
  };
  const tl_uint32 stale = (texture_ + 0x01000000u) | 0x80000000u;  // the slot's next generation
  // Each row spoils one thing in a record that is otherwise accepted. The size of 16 cuts off the
  // blend kind, and the row without a system leaves nothing to look the handles up in.
  const Refusal refusals[] = {
      {"no first texture", {0, 0, set_, 0, 2}, 20, 0, true},
      {"no shader set", {texture_, 0, 0, 0, 2}, 20, 0, true},
      {"blend kind 4", {texture_, 0, set_, 0, 4}, 20, 0, true},
      {"short record", {texture_, 0, set_, 0, 2}, 16, 0, true},
      {"stale texture handle", {stale, 0, set_, 0, 2}, 20, 0, true},
      {"stale soft texture", {texture_, 0, set_, stale, 2}, 20, 0, true},
      {"orientation 6", {texture_, 0, set_, 0, 2}, 20, 6, true},
      {"orientation -1", {texture_, 0, set_, 0, 2}, 20, -1, true},
      {"no system", {texture_, 0, set_, 0, 2}, 20, 0, false},
  };
  // The counts matter most for the stale soft texture: there the first texture and the shader set
  // are good, and references taken on them have to be given back.
  for (const Refusal& r : refusals) {
    Put(offsetof(B, orientationType), r.orientation);
    const FXHGAppearanceResources res = {r.system ? &system_ : nullptr, &r.record, r.size};
    EXPECT_EQ(nullptr, FXHGCreateParticleBillboard(block_, &res, &particle_, heap)) << r.what;
    EXPECT_EQ(textureBefore, count(texture_)) << r.what;
    EXPECT_EQ(setBefore, count(set_)) << r.what;
  }
  // The valid orientation is put back, so that the null arguments are the only reason for the two
  // refusals below.
  Put(offsetof(B, orientationType), 0);
  EXPECT_EQ(nullptr, FXHGCreateParticleBillboard(block_, nullptr, &particle_, heap));
  EXPECT_EQ(nullptr, FXHGCreateParticleBillboard(nullptr, &resources, &particle_, heap));

  // The last reference: the entity's own goes with its release command; the draw
  // object's with the object, which frees the handle.
  record = {texture_, 0, set_, soft, 2};
  // The resources still point at the record just refilled, so this object holds the texture, the
  // shader set and the soft entity again.
  made = static_cast<QFX::FXParticleAppearance*>(FXHGCreateParticleBillboard(block_, &resources, &particle_, heap));
  ASSERT_NE(nullptr, made);
  // After the replay the entity's own reference is gone, yet it is still found because the draw
  // object holds one. Deleting the object drops the last, and the handle then finds nothing.
  HGCommandWriter::ReleaseEntity(W(), soft);
  Replay();
  ASSERT_NE(nullptr, M()->FindLiveEntity(soft));
  TLDelete(made);
  EXPECT_EQ(nullptr, M()->FindLiveEntity(soft));
}

TEST_F(DrawRoutineTest, ClusterDrawObjectsRefuseWithoutTheirShaderSet) {
  // A line cluster's object keeps only the shader set and the blend kind.
  alignas(16) tl_uint8 block[256] = {};
  QFX::FXCluster cluster;
  ASSERT_TRUE(cluster.AllocateArrays(TLGetRuntimeHeap(), 4, false));
  TLKR::TLAllocator* heap = HGGetEntityHeap(&system_);
  const tl_int32 before = M()->FindLiveEntity(set_)->GetReferenceCount();
  // The two records differ only in the shader set, so the refusals below can be put down to it.
  const FXHGLineRecord none = {0, 2}, line = {set_, 2};
  const FXHGAppearanceResources refused = {&system_, &none, sizeof none}, taken = {&system_, &line, sizeof line};
  EXPECT_EQ(nullptr, FXHGCreateClusterLine(block, &cluster, &refused, heap));
  EXPECT_EQ(nullptr, FXHGCreateClusterQuadLine(block, &cluster, &refused, heap));
  // The record is good here; the missing cluster alone makes the creator refuse.
  EXPECT_EQ(nullptr, FXHGCreateClusterLine(block, nullptr, &taken, heap));  // no cluster
  QFX::FXClusterPart* made = FXHGCreateClusterLine(block, &cluster, &taken, heap);
  ASSERT_NE(nullptr, made);
  // One reference more while the object lives and none after its deletion. The refused calls
  // before it must not have moved the count either, since the baseline was taken ahead of them.
  EXPECT_EQ(before + 1, M()->FindLiveEntity(set_)->GetReferenceCount());
  TLDelete(made);
  EXPECT_EQ(before, M()->FindLiveEntity(set_)->GetReferenceCount());
  cluster.FreeArrays();
}

}  // namespace ze4va_draw_test
