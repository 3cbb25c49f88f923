// The model draw entity: its stage masks, the commands through their writers, the
// double-buffered matrices and their history, collection, and which pass each stage runs.
#include "ApplicationLibrary/ViviDizorera/HGCameraEntity.h"
#include "Source/Draw/ZarnCommandWriter.h"
#include "Source/DrawParam/PointLightManEntity.h"
#include "Source/ModelDraw/ZarnAsmModelDrawEntity.h"
#include "Source/ModelDraw/ZarnModelDrawEntity.h"
#include "Source/ModelDraw/tests/ModelDrawTestSupport.h"
#include "Source/Shader/ShaderConstantGhost.h"

namespace zarn_model_draw_entity_test {

using namespace modeldrawtest;
using Cmd = NS_ZARN::HGCommandWriter;

constexpr tl_uint8 kCaster = 0x02, kShadowOnly = 0x08;
constexpr tl_uint8 kDoubleBuffered = 0x10;

class ZarnModelDrawEntityTest : public ModelDrawFixture {
 protected:
  tl_uint32 Create(const FlverModel* model, tl_uint8 flags0 = kCaster, tl_uint8 flags1 = kDoubleBuffered) {
    ZarnDrawFlags flags = {};
    flags.bytes[0] = flags0;
    flags.bytes[1] = flags1;
    flags.bytes[3] = 0x80;  // level of detail fixed at 0
    return Make<ZarnModelDrawEntitySeed>(0u, 0xFFFFFFFFu, env_->GetEntityHandle(), flags, model);
  }
  ZarnModelDrawEntity* E(tl_uint32 h) { return Get<ZarnModelDrawEntity>(h); }
  // One frame's matrices (the model's bone count of identities).
  void SendMatrices(tl_uint32 h, const FlverModel* model) {
    Cmd::ModelSetBoneMatrices(W(), h, model->bindMatrices);
    Replay();
  }
  size_t DrawIn(tl_uint32 h, tl_int32 index, tl_uint32 word) {
    ClearCalls();
    E(h)->Draw(Stage(index, word), 0);
    return Draws().size();
  }
};

// The seed operations: two in one frame make two creates in call order; each entity is
// in the draw environment's scene with the draw flags by the copy rule (byte 1 bit 7 not
// taken) and the model; without a system nothing is recorded.
TEST_F(ZarnModelDrawEntityTest, TheSeedOperationsRecordTheirEntitiesInCallOrder) {
  TestModel m(1, 1);
  ZarnDrawFlags flags = {{0xF3, 0xFF, 0x12, 0x80}};
  bool recorded = false;
  const tl_uint32 model = CreateModelDraw(&system_, m.Get(), flags, &recorded);
  EXPECT_TRUE(recorded);
  const tl_uint32 assembled = CreateAsmModelDraw(&system_, m.Get(), flags, 3, &recorded);
  EXPECT_TRUE(recorded);
  std::vector<tl_uint32> creates;
  for (const auto& p : Recorded()) {
    if (p.code == TLHG::kHGCmdCreate) creates.push_back(p.target);
  }
  EXPECT_EQ((std::vector<tl_uint32>{model, assembled}), creates);
  Replay();
  Track(model);
  Track(assembled);
  for (tl_uint32 h : {model, assembled}) {
    ZarnDrawEntity* e = Get<ZarnDrawEntity>(h);
    ASSERT_NE(nullptr, e);
    ZarnDrawFlags got = {};
    e->GetDrawFlags(&got);
    EXPECT_EQ((std::vector<int>{0xF3, 0x7F, 0x12, 0x80}),
              (std::vector<int>{got.bytes[0], got.bytes[1], got.bytes[2], got.bytes[3]}));
  }
  EXPECT_EQ(m.Get(), E(model)->Core().model);
  ASSERT_NE(nullptr, Get<ZarnAsmModelDrawEntity>(assembled));
  EXPECT_EQ(3, Get<ZarnAsmModelDrawEntity>(assembled)->GetPartCount());
  EXPECT_EQ(0u, CreateModelDraw(nullptr, m.Get(), flags, &recorded));
  EXPECT_FALSE(recorded);
  EXPECT_EQ(0u, CreateAsmModelDraw(nullptr, m.Get(), flags, 1));
}

TEST_F(ZarnModelDrawEntityTest, AGhostLookFadesTheModelToItsOpacityByItsWeight) {
  OpacityLook seeThrough(0.5f), beyond(-3.0f);
  WriteGhostParamSlot(W(), man_->GetGhostParamConstant(), 2, &seeThrough);
  WriteGhostParamSlot(W(), man_->GetGhostParamConstant(), 3, &beyond);
  TestModel m(1, 1);
  const tl_uint32 h = Create(m.Get());
  const struct {
    tl_int32 look;
    float weight, alpha, drawn;
  } rows[] = {
      {2, 1.0f, 1.0f, 0.5f}, {2, 0.5f, 1.0f, 0.75f}, {2, 0.0f, 1.0f, 1.0f}, {2, 1.0f, 0.5f, 0.25f},
      {3, 1.0f, 1.0f, 0.0f},  // (an opacity below 0 counts as 0)
      {0, 1.0f, 1.0f, 1.0f},
  };
  for (const auto& r : rows) {
    Cmd::ModelSetEffectParam(W(), h, r.look, r.weight);
    Cmd::ModelSetAlpha(W(), h, r.alpha);
    Replay();
    EXPECT_EQ(r.drawn, E(h)->Core().colour.w) << "look " << r.look << " weight " << r.weight;
    EXPECT_EQ(r.drawn < 1.0f, (E(h)->GetStageMask() & kStageTranslucent) != 0) << "look " << r.look;
  }
}

TEST_F(ZarnModelDrawEntityTest, StageMasksFollowTheMaterialsAndTheShadowFlags) {
  TestModel m(1, 1);
  TestModel none(1, 1);
  none.Entry(0).param = nullptr;  // no stage bits at all
  const struct {
    const FlverModel* model;
    tl_uint8 flags0;
    tl_uint32 opaque, translucent;
  } rows[] = {
      {m.Get(), kCaster, 0x40201101u, 0x41201000u},
      {m.Get(), 0, 0x00201101u, 0x01201000u},
      {m.Get(), kCaster | kShadowOnly, 0x40001000u, 0x40001000u},
      {none.Get(), kCaster, 0x1000u, 0x1000u},
      {nullptr, kCaster, 0u, 0u},
  };
  for (const auto& r : rows) {
    ZarnModelDrawEntity* e = E(Create(r.model, r.flags0));
    ASSERT_NE(nullptr, e);
    EXPECT_EQ(r.opaque, e->GetStageMask());
    e->SetColor(1, 1, 1, 0.999f);
    EXPECT_EQ(r.translucent, e->GetStageMask());
    e->SetColor(1, 1, 1, 1.0f);
    EXPECT_EQ(r.opaque, e->GetStageMask());
  }
}

TEST_F(ZarnModelDrawEntityTest, CommandsReachTheirFieldsThroughTheWriters) {
  TestModel m(1, 2);
  const tl_uint32 h = Create(m.Get());
  Cmd::ModelSetMeshMasks(W(), h, 0x12, 0x34);
  Cmd::ModelSetShaderVariant(W(), h, 0x10001);
  Cmd::ModelSetEffectParam(W(), h, 7, 0.25f);
  Cmd::ModelSetLightScale(W(), h, 2.0f);
  Cmd::ModelSetDrawParamTargets(W(), h, 0.5f, 5, 6, 7);
  Cmd::ModelSetOwnBlendTarget(W(), h, -1.0f, 9);
  Cmd::ModelAdvanceBlends(W(), h, 0.2f);
  Cmd::ModelSetVisible(W(), h, 0);
  Cmd::ModelSetShadowSkip(W(), h, 1);
  Replay();
  const ModelDrawCore& c = E(h)->Core();
  EXPECT_EQ(0x12u, c.meshMasks[0]);
  EXPECT_EQ(0x34u, c.meshMasks[1]);
  EXPECT_EQ(1, c.shaderVariant);  // the low 16 bits
  EXPECT_EQ(7, E(h)->GetEffectParamId());
  EXPECT_FLOAT_EQ(0.25f, E(h)->GetEffectParamWeight());
  EXPECT_FLOAT_EQ(2.0f, c.lightScale);
  // From none (-1) a target changes at once.
  EXPECT_EQ(5, c.drawParam.light.fromId);
  EXPECT_EQ(7, c.drawParam.scattering.toId);
  EXPECT_EQ(9, c.ownBlend.fromId);
  EXPECT_EQ(0u, c.state & ModelDrawCore::kStateVisible);
  EXPECT_NE(0u, c.state & ModelDrawCore::kStateShadowSkip);
  // 0x803E replaces the three blends; a running blend advances.
  ZarnDrawParam param;
  param.light.fromId = 5;
  param.light.toId = 8;
  param.light.duration = 1.0f;
  Cmd::ModelSetDrawParam(W(), h, param);
  Cmd::ModelAdvanceBlends(W(), h, 0.25f);
  Cmd::ModelSetAlpha(W(), h, 0.5f);
  Replay();
  EXPECT_EQ(8, c.drawParam.light.toId);
  EXPECT_FLOAT_EQ(0.25f, c.drawParam.light.factor);
  EXPECT_EQ(-1, c.drawParam.fog.fromId);
  EXPECT_FLOAT_EQ(0.5f, c.colour.w);
}

TEST_F(ZarnModelDrawEntityTest, MatricesOfTheWrongCountAreDropped) {
  TestModel m(1, 2);
  TestModel other(1, 3);
  const tl_uint32 h = Create(m.Get());
  TempMdlMtx moved(2);
  for (tl_int32 i = 0; i < 2; ++i) {
    moved.matrices[i] = TestModel::Identity();
    moved.matrices[i].m[0][3] = 4.0f;
  }
  Cmd::ModelSetBoneMatrices(W(), h, other->bindMatrices);  // three for an entity of two
  Replay();
  EXPECT_EQ(0u, E(h)->Core().dirty & ModelDrawCore::kDirtySwap);
  // The writers' three forms land in world space.
  Mtx34 world = TestModel::Identity();
  world.m[1][3] = 1.0f;
  moved.mode = MdlMtx::kModeModel;
  Cmd::ModelSetBoneMatricesMultiplied(W(), h, moved, world);
  Replay();
  const ModelDrawCore& c = E(h)->Core();
  const MdlMtx& written = c.world[c.WriteIndex()];
  EXPECT_FLOAT_EQ(4.0f, written.matrices[1].m[0][3]);
  EXPECT_FLOAT_EQ(1.0f, written.matrices[1].m[1][3]);
  EXPECT_EQ(MdlMtx::kModeWorld, written.mode);
  EXPECT_NE(0u, c.dirty & ModelDrawCore::kDirtySwap);
}

// The 4x4 reads take the read buffer's bone matrices with the translation moved to row
// 3; an index outside the bones copies nothing; the base is bone 0.
TEST_F(ZarnModelDrawEntityTest, MatrixReadsCopyTheReadBuffersBoneMatrices) {
  TestModel m(1, 2);
  const tl_uint32 h = Create(m.Get());
  TempMdlMtx placed(2);
  for (tl_int32 i = 0; i < 2; ++i) {
    placed.matrices[i] = TestModel::Identity();
    placed.matrices[i].m[0][3] = 1.0f + i;
    placed.matrices[i].m[2][3] = -3.0f * i;
  }
  placed.matrices[1].m[0][1] = 0.5f;  // row 0, column 1: the 4x4's row 1, column 0
  placed.mode = MdlMtx::kModeWorld;
  Cmd::ModelSetBoneMatricesMultiplied(W(), h, placed, TestModel::Identity());
  Replay();
  Mtx44 out;
  ASSERT_TRUE(E(h)->GetMatrix44(1, &out));
  EXPECT_FLOAT_EQ(0.0f, out.m[3][0]);  // still the reference pose: the swap is pending
  E(h)->SwapMatrixBuffers();
  ASSERT_TRUE(E(h)->GetMatrix44(1, &out));
  EXPECT_FLOAT_EQ(2.0f, out.m[3][0]);
  EXPECT_FLOAT_EQ(-3.0f, out.m[3][2]);
  EXPECT_FLOAT_EQ(1.0f, out.m[3][3]);
  EXPECT_FLOAT_EQ(0.5f, out.m[1][0]);
  EXPECT_FLOAT_EQ(0.0f, out.m[0][3]);
  Mtx44 untouched;
  untouched.m[0][0] = 7.0f;
  EXPECT_FALSE(E(h)->GetMatrix44(2, &untouched));
  EXPECT_FALSE(E(h)->GetMatrix44(-1, &untouched));
  EXPECT_FLOAT_EQ(7.0f, untouched.m[0][0]);
  E(h)->GetBaseMatrix44(&out);
  EXPECT_FLOAT_EQ(1.0f, out.m[3][0]);
  EXPECT_FLOAT_EQ(0.0f, out.m[3][2]);
}

TEST_F(ZarnModelDrawEntityTest, VelocityDrawsOnlyOnceTwoFramesHaveBroughtMatrices) {
  TestModel m(1, 1);
  m.AddPrimitive(0);
  const tl_uint32 h = Create(m.Get());
  const tl_uint32 velocity = 0x200000u;
  EXPECT_EQ(0u, DrawIn(h, 21, velocity));  // no history after creation
  SendMatrices(h, m.Get());
  DrawIn(h, 0, 0x100u);
  EXPECT_EQ(0u, DrawIn(h, 21, velocity));  // one frame
  SendMatrices(h, m.Get());
  SendMatrices(h, m.Get());  // twice in one frame: one swap
  const tl_int32 readBefore = E(h)->Core().ReadIndex();
  DrawIn(h, 0, 0x100u);
  EXPECT_NE(readBefore, E(h)->Core().ReadIndex());
  DrawIn(h, 0, 0x100u);
  EXPECT_NE(readBefore, E(h)->Core().ReadIndex());  // no second swap
  EXPECT_EQ(1u, DrawIn(h, 21, velocity));
  Cmd::ModelClearHistory(W(), h);
  Replay();
  EXPECT_EQ(0u, DrawIn(h, 21, velocity));
  // A single-buffered entity never draws velocity.
  const tl_uint32 single = Create(m.Get(), kCaster, 0);
  for (int frame = 0; frame < 3; ++frame) {
    SendMatrices(single, m.Get());
    DrawIn(single, 0, 0x100u);
  }
  EXPECT_EQ(0u, DrawIn(single, 21, velocity));
}

TEST_F(ZarnModelDrawEntityTest, ShadowSkipSkipsOnlyTheShadowPass) {
  TestModel m(1, 1);
  m.Param(0)->BlendMode = 1;  // shadow 0x80000000, depth 0x10, scene 0x10000
  m.AddPrimitive(0);
  const tl_uint32 h = Create(m.Get());
  EXPECT_EQ(1u, DrawIn(h, 31, 0x80000000u));
  Cmd::ModelSetShadowSkip(W(), h, 1);
  Replay();
  EXPECT_EQ(0u, DrawIn(h, 31, 0x80000000u));
  EXPECT_EQ(1u, DrawIn(h, 4, 0x10u));
  EXPECT_EQ(1u, DrawIn(h, 16, 0x10000u));
  // A stage the entity's mask does not meet draws nothing.
  EXPECT_EQ(0u, DrawIn(h, 8, 0x100u));
}

TEST_F(ZarnModelDrawEntityTest, AlphaZeroIsOfferedButNotCollected) {
  TestModel m(1, 1);
  m.Bone(0).boxMin = {-1, -1, 4, 1};
  m.Bone(0).boxMax = {1, 1, 6, 1};
  const tl_uint32 h = Create(m.Get());
  std::vector<HGDrawEntity*> taken;
  const tl_uint32 factory = Make<NotingFactorySeed>(&taken);
  alignas(16) tl_uint8 storage[1024];
  HGDrawEntityItemBuffer buffer(storage, sizeof storage);
  HGDrawEntitySelector selector(&system_);
  selector.AddCollector(&buffer, factory, 0, 0xFFFFFFFFu, 0xFFFFFFFFu);
  selector.Reset();
  E(h)->OfferTo(&selector);
  ASSERT_EQ(1u, taken.size());
  // The box from the bone's box under the reference pose.
  EXPECT_FLOAT_EQ(4.0f, E(h)->Core().BoxMin().z);
  EXPECT_FLOAT_EQ(6.0f, E(h)->Core().BoxMax().z);
  Mtx44 view = {};
  view.m[0][0] = view.m[1][1] = view.m[2][2] = view.m[3][3] = 1.0f;
  EXPECT_FLOAT_EQ(5.0f, E(h)->GetCenterDepth(view));
  Cmd::ModelSetAlpha(W(), h, 0.0f);
  Replay();
  selector.Reset();
  E(h)->OfferTo(&selector);
  EXPECT_EQ(1u, taken.size());

  // Behind a camera: the region is still tested against its frustum (and found outside)
  // although the entity goes to no collector.
  m.Bone(0).boxMin = {-1, -1, -6, 1};
  m.Bone(0).boxMax = {1, 1, -4, 1};
  const tl_uint32 behind = Create(m.Get());
  Cmd::ModelSetAlpha(W(), behind, 0.0f);
  Replay();
  HGDrawEntitySelector culling(&system_);
  const tl_uint32 bit = culling.AddFrustum(Make<HGCameraEntitySeed>());
  ASSERT_NE(0u, bit);
  culling.AddCollector(&buffer, factory, 0, 0xFFFFFFFFu, 0xFFFFFFFFu);
  culling.Reset();
  EXPECT_EQ(bit, culling.GetOpenMask());
  E(behind)->OfferTo(&culling);
  EXPECT_EQ(0u, culling.GetOpenMask());
  EXPECT_EQ(1u, taken.size());
}

TEST_F(ZarnModelDrawEntityTest, TheScenePassTakesThePointLightsOfItsGroupsThatTouchItsBox) {
  // The point-light manager in the environment's slot 3, before the draw context is made.
  const tl_uint32 lights = Make<PointLightManEntitySeed>();
  Cmd::AddRefEntity(W(), lights);
  env_->SetSlot(3, lights);
  Replay();
  TLDeleteToHeap(context_, HGGetEntityHeap(&system_));
  const tl_uint32 factory = Make<ZarnDrawContextFactoryEntitySeed>(env_->GetEntityHandle());
  context_ = static_cast<ZarnDrawContext*>(Get<ZarnDrawContextFactoryEntity>(factory)->CreateDrawContext(device_));
  // The camera at the origin looks along +z; the model's box is the unit box at the origin.
  const tl_uint32 camera = Make<TLHG::HGCameraEntitySeed>();
  const tl_uint32 nearA = Make<DirectPointLightEntitySeed>(Vec4{0, 0, 2, 2}, Vec4{1, 0, 0, 0});
  const tl_uint32 nearB = Make<DirectPointLightEntitySeed>(Vec4{0, 1, 2, 2}, Vec4{0, 1, 0, 0});
  const tl_uint32 far = Make<DirectPointLightEntitySeed>(Vec4{0, 0, 20, 1}, Vec4{0, 0, 1, 0});
  Cmd::AddPointLight(W(), lights, 1, nearB);
  Cmd::AddPointLight(W(), lights, 0, far);
  Cmd::AddPointLight(W(), lights, 0, nearA);
  Cmd::CullPointLights(W(), lights, camera, 0xFFFFFFFFu);
  Replay();
  TestModel m(1, 1);
  m.AddPrimitive(0);
  ShaderConstant_PointLightEntity* constant = context_->GetFlverContext()->GetPointLight();
  ASSERT_NE(nullptr, constant);
  const struct {
    tl_uint8 groups;
    tl_uint32 count;
    float firstRed;  // the colour of the first light in the constants
  } rows[] = {{0x0, 0, 0.0f}, {0x1, 1, 1.0f}, {0x2, 1, 0.0f}, {0x3, 2, 1.0f}};
  for (const auto& r : rows) {
    ZarnDrawFlags flags = {};
    flags.bytes[0] = kCaster;
    flags.bytes[2] = r.groups;
    flags.bytes[3] = 0x80;
    const tl_uint32 h = Make<ZarnModelDrawEntitySeed>(0u, 0xFFFFFFFFu, env_->GetEntityHandle(), flags, m.Get());
    ClearCalls();
    E(h)->Draw(Stage(8, 0x100u), 0);
    ASSERT_EQ(1u, Draws().size());
    // The shader set of that many point lights (the table's second index).
    EXPECT_EQ(r.count, (context_->GetShaderSetHandle() - 100000u) / 100u % 10u) << int(r.groups);
    EXPECT_EQ(r.firstRed, constant->ValueData(1)[0]) << int(r.groups);
  }
}

TEST_F(ZarnModelDrawEntityTest, TheBoundsStageDrawsTheUnitBoxOverTheModelsBox) {
  TestModel m(1, 1);
  m.Bone(0).boxMin = {-1, 0, 2, 1};
  m.Bone(0).boxMax = {1, 4, 6, 1};
  m.AddPrimitive(0);
  const tl_uint32 h = Create(m.Get());
  ClearCalls();
  E(h)->Draw(Stage(12, kStageBounds), 0);
  EXPECT_TRUE(CallsStarting("DrawIndexedPrimitiveUP(").empty()) << "no debug-primitive set: nothing";
  man_->CreateShaderSet(2, kShaderContextDbgPrim, nullptr, 0);
  Replay();
  ASSERT_NE(0u, man_->GetShaderSet(2));
  context_->SetRenderState(kCull, 2);
  ClearCalls();
  E(h)->Draw(Stage(12, kStageBounds), 0);
  EXPECT_TRUE(Draws().empty()) << "the model itself is not drawn";
  EXPECT_EQ(man_->GetShaderSet(2), context_->GetShaderSetHandle());
  EXPECT_EQ((std::vector<std::string>{"DrawIndexedPrimitiveUP(4,0,8,12,101,32)"}),
            CallsStarting("DrawIndexedPrimitiveUP("));
  EXPECT_EQ(0u, State(kCull));
  auto* dbg = dynamic_cast<ShaderConstant_DbgPrimEntity*>(Twin()->GetConstant(2));
  ASSERT_NE(nullptr, dbg);
  // The unit box scaled by the size (2, 4, 4) and moved to the centre (0, 2, 4).
  const float* w = dbg->ValueData(1);
  EXPECT_EQ((std::vector<float>{2, 0, 0, 0, 0, 4, 0, 2, 0, 0, 4, 4}), std::vector<float>(w, w + 12));
  const float* yellow = dbg->ValueData(3);
  EXPECT_EQ((std::vector<float>{1, 1, 0, 0.5f}), std::vector<float>(yellow, yellow + 4));
}

}  // namespace zarn_model_draw_entity_test
