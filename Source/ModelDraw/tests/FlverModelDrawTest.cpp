// The FLVER model's draws on the memory device: which primitives draw (records, mesh
// masks, opaque or translucent stage bits), the indexed draw's arguments, the shader-set
// choice with its point-light cap, the depth bias and the pre-pass states, the wrappers'
// matrices.
#include "Source/Draw/EzDraw.h"
#include "Source/ModelDraw/tests/ModelDrawTestSupport.h"

namespace flver_model_draw_test {

using namespace modeldrawtest;

// Draws small test models on a device that records its calls as text, then compares the calls, the
// cached states and the bound handles. A test fills material parameters and primitives, builds the
// draw parameters for a stage and draws; the choice of primitives, shader set, textures and states
// is read back from the device and context. Because the context keeps its state between draws,
// several tests first plant a known value to show whether a draw wrote it. The last test needs no
// device: it replays recorded debug shapes into a collecting sink.
constexpr tl_uint32 kOpaqueScene = 0x100u;  // an opaque scene stage of blend mode 0

class FlverModelDrawTest : public ModelDrawFixture {
 protected:
  MdlMtx& Bones(TestModel& m) { return m.Get()->bindMatrices; }
  void DrawMain(TestModel& m, const FlverDrawParams& p) {
    // Forgets the calls of earlier draws, so Draws() afterwards lists this draw alone.
    ClearCalls();
    m->Draw(p, Bones(m), Bones(m));
  }
};

TEST_F(FlverModelDrawTest, AListDrawsItsFaceSetWithTheRecordsArguments) {
  TestModel m(1, 1);
  // 300 indices, 119 as the highest vertex index and 600 as the first index; the vertex count is
  // therefore 119 + 1 = 120.
  m.AddPrimitive(0, 300, 119, 600);
  context_->modelStats = {};
  DrawMain(m, Params(kOpaqueScene));
  // List of 300 indices over 120 vertices from index 600: 100 triangles.
  EXPECT_EQ((std::vector<std::string>{"DrawIndexedPrimitive(4,0,0,120,600,100)"}), Draws());
  EXPECT_EQ(1u, context_->modelStats.drawCalls);
  EXPECT_EQ(1u, context_->modelStats.models);
  EXPECT_EQ(300u, context_->modelStats.indices);
}

TEST_F(FlverModelDrawTest, ARecordThatDrawsNothingCountsNoModel) {
  TestModel m(1, 1);
  m.AddPrimitive(0);
  m.AddPrimitive(0);
  FlverDrawParams p = Params(kOpaqueScene);
  p.recordIndex = 1;  // filled by no primitive
  context_->modelStats = {};
  DrawMain(m, p);
  EXPECT_TRUE(Draws().empty());
  EXPECT_EQ(0u, context_->modelStats.models);
  EXPECT_EQ(0u, context_->modelStats.drawCalls);
  // Both primitives were entered under this record, so it gives two draws but still counts one
  // model.
  p.recordIndex = 3;
  DrawMain(m, p);
  EXPECT_EQ(2u, Draws().size());
  EXPECT_EQ(1u, context_->modelStats.models);
}

TEST_F(FlverModelDrawTest, MeshMasksAndStageBitsChooseThePrimitives) {
  const struct {
    tl_uint32 mat16, mat32;  // the material's masks
    // One matching pair is enough: 0x10 & 0x30 draws although the 16-bit masks share nothing.
    // 0x0001 against 0x0002 | 0x8000 shares no bit, so that row draws nothing.
    tl_uint32 mask16, mask32;  // the draw's masks
    float alpha;
    tl_uint32 stage;
    bool drawn;
  } rows[] = {
      {0, 0, 0xFFFFFFFFu, 0xFFFFFFFFu, 1.0f, kOpaqueScene, false},  // masks 0/0: never
      {0xFFFF, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 1.0f, kOpaqueScene, true},
      {0x8000, 0, 0, 0, 1.0f, kOpaqueScene, true},  // bit 15 is always added to the draw's
      {0x0001, 0, 0x0002, 0, 1.0f, kOpaqueScene, false},
      {0, 0x10, 0, 0x30, 1.0f, kOpaqueScene, true},
      {0xFFFF, 0, 0xFFFF, 0, 1.0f, 0x1000000u, false},   // opaque bits at alpha 1.0
      {0xFFFF, 0, 0xFFFF, 0, 0.999f, 0x1000000u, true},  // translucent bits below
      {0xFFFF, 0, 0xFFFF, 0, 0.999f, kOpaqueScene, false},
  };
  for (const auto& r : rows) {
    // A new model for each row, so that it holds exactly one primitive and no masks from the row
    // before.
    TestModel m(1, 1);
    // The 16-bit mask sits in the flags word from bit 7 up, so 0x0001 is stored as 0x80.
    m.Entry(0).flags = r.mat16 << 7;
    m.Entry(0).mask32 = r.mat32;
    m.AddPrimitive(0);
    FlverDrawParams p = Params(r.stage);
    p.meshMask16 = r.mask16;
    p.meshMask32 = r.mask32;
    p.colour.w = r.alpha;
    DrawMain(m, p);
    EXPECT_EQ(r.drawn ? 1u : 0u, Draws().size()) << std::hex << r.mat16 << " " << r.mat32 << " " << r.alpha;
  }
}

TEST_F(FlverModelDrawTest, PointLightsAreCutToTheMaterialsMaximum) {
  TestModel m(1, 1);
  m.AddPrimitive(0);
  m.AddPrimitive(0).flags = kMdlPrimDynamic;
  FlverDrawParams p = Params(kOpaqueScene);
  p.pointLightCount = 4;
  DrawMain(m, p);
  EXPECT_EQ(SetHandle(0, 4, 0, 1), context_->GetShaderSetHandle());  // no maximum: all four
  m.Param(0)->MaxPntLitNum = 2;
  Found(m.Param(0), kMtdMaxPntLitNum);
  DrawMain(m, p);
  // The lesser of 4 lights and the maximum of 2 goes into the handle's second place.
  EXPECT_EQ(SetHandle(0, 2, 0, 1), context_->GetShaderSetHandle());
  // The ghost look (variant 1) and the cascade option pick their own sets.
  p.shaderVariant = 1;
  p.option1 = 1;
  DrawMain(m, p);
  // The cap still applies with the other variant and option: the light count stays 2.
  EXPECT_EQ(SetHandle(1, 2, 1, 1), context_->GetShaderSetHandle());
}

TEST_F(FlverModelDrawTest, TheDepthBiasIsSetForTheDrawAndPutBack) {
  TestModel m(1, 1);
  m.AddPrimitive(0);
  FlverDrawParams p = Params(kOpaqueScene);
  p.depthBias = 1;
  DrawMain(m, p);
  // Direct3D 9 takes this state as the bits of a float, hence the large integer. The pair shows
  // the order: set before the draw, back to 0 after it.
  EXPECT_EQ((std::vector<std::string>{"SetRenderState(195,3086614528)", "SetRenderState(195,0)"}),
            CallsStarting("SetRenderState(195,"));
  p.depthBias = 0;
  p.colour.w = 0.5f;
  // With no bias asked for, the translucent draw in this stage still gets one of its own, with
  // another value than above.
  p.context = Stage(24, 0x1000000u);
  DrawMain(m, p);
  EXPECT_EQ((std::vector<std::string>{"SetRenderState(195,3029336064)", "SetRenderState(195,0)"}),
            CallsStarting("SetRenderState(195,"));
  EXPECT_EQ(0u, State(kDepthBias));
  p.context = Stage(0, kOpaqueScene);
  p.colour.w = 1.0f;
  DrawMain(m, p);
  // An opaque draw without a requested bias must not touch the state at all, not even to write 0.
  EXPECT_TRUE(CallsStarting("SetRenderState(195,").empty());
}

TEST_F(FlverModelDrawTest, ThePrePassDrawsOnlySpecialMaterialsAndRestoresItsStates) {
  TestModel m(2, 1);
  m.Param(0)->BlendMode = 2;
  m.Param(1)->BlendMode = 2;
  m.Param(1)->IsDepthWriteTrans = 1;  // special
  m.AddPrimitive(0);
  // Six indices instead of the default count, so the draw call itself tells which primitive was
  // drawn.
  m.AddPrimitive(1, 6, 5);
  FlverDrawParams p = Params(0x1000000u);
  p.context = Stage(24, 0x1000000u);
  p.colour.w = 0.5f;
  // Plants 9 in each state so that a state the pass leaves alone can be told from one it writes.
  for (tl_uint32 s : {kAlphaTest, kAlphaRef, kAlphaFunc, kZEnable, kZFunc, kZWrite, kBlend, kColorWrite}) {
    context_->SetRenderState(s, 9);
  }
  ClearCalls();
  m->DrawSpecialPrePass(p, Bones(m), Bones(m));
  EXPECT_EQ((std::vector<std::string>{"DrawIndexedPrimitive(4,0,0,6,0,2)"}), Draws());
  // The states end at fixed values, not at the 9s from before, so a caller cannot expect its own
  // settings to survive the pass.
  EXPECT_EQ(1u, State(kAlphaTest));
  EXPECT_EQ(0u, State(kAlphaRef));
  EXPECT_EQ(4u, State(kAlphaFunc));
  EXPECT_EQ(1u, State(kZEnable));
  EXPECT_EQ(3u, State(kZFunc));
  EXPECT_EQ(0u, State(kZWrite));
  EXPECT_EQ(1u, State(kBlend));
  EXPECT_EQ(7u, State(kColorWrite));
  // Without a special material nothing is touched.
  m.Param(1)->IsDepthWriteTrans = 0;
  // Planted again because the first pass left 7 here; it must still be 9 if the pass returns
  // without work.
  context_->SetRenderState(kColorWrite, 9);
  ClearCalls();
  m->DrawSpecialPrePass(p, Bones(m), Bones(m));
  EXPECT_TRUE(Draws().empty());
  EXPECT_EQ(9u, State(kColorWrite));
}

TEST_F(FlverModelDrawTest, StagePassesChooseTheirShaderSets) {
  TestModel m(1, 1);
  // Three different numbers, so the handle left after a pass tells which entry was picked.
  m.Param(0)->ExtraShaderSets[1][0] = 501;
  m.Param(0)->ExtraShaderSets[0][1] = 502;
  m.Param(0)->ExtraShaderSets2[1] = 503;
  m.Param(0)->BlendMode = 1;  // alpha-tested: shadow and depth stages
  m.AddPrimitive(0).flags = kMdlPrimDynamic;
  FlverDrawParams p = Params(0x80000000u);
  ClearCalls();
  m->DrawDepth(p, Bones(m), Bones(m));
  EXPECT_EQ(1u, Draws().size());
  // The depth pass uses the composed handle although the extra entries are filled.
  EXPECT_EQ(SetHandle(0, 0, 0, 1), context_->GetShaderSetHandle());
  p.context = Stage(21, 0x400000u);
  m->DrawVelocity(p, Bones(m), Bones(m), Bones(m), Bones(m));
  // Entry 1 of the second table, chosen by the velocity pass, which takes two more bone sets than
  // the other passes.
  EXPECT_EQ(503u, context_->GetShaderSetHandle());
  // The simple pass of the water-height stage.
  m.Param(0)->BlendMode = 9;
  p.context = Stage(18, 0x40000u);
  // Drops the depth and velocity draws, so the count of 1 below belongs to the simple pass.
  ClearCalls();
  m->DrawSimple(p, Bones(m), Bones(m));
  EXPECT_EQ(1u, Draws().size());
}

TEST_F(FlverModelDrawTest, WrappersBringSetsIntoWorldSpaceAndSkin) {
  TestModel m(1, 2);
  FlverModel* model = m.Get();
  // Bone 1 is a child of bone 0; the inverse bind pose moves by -1 on x.
  model->bones.boneRecords[1].parentIndex = 0;
  // Given to both bones, so skinning should shift x by -1 and leave y and z alone.
  for (tl_int32 i = 0; i < 2; ++i) model->inverseBindMatrices.matrices[i].m[0][3] = -1.0f;
  TempMdlMtx local(2);
  for (tl_int32 i = 0; i < 2; ++i) {
    local.matrices[i] = TestModel::Identity();
    local.matrices[i].m[1][3] = 2.0f;
  }
  local.mode = MdlMtx::kModeLocal;
  Mtx34 world = TestModel::Identity();
  world.m[2][3] = 5.0f;
  TempMdlMtx out;
  // The result is a reference, so the set and buffer passed in must outlive its use.
  const MdlMtx& placed = model->ToWorld(&local, world, &out);
  EXPECT_EQ(MdlMtx::kModeWorld, placed.mode);
  EXPECT_FLOAT_EQ(2.0f, placed.matrices[0].m[1][3]);
  // Bone 1 adds its own 2 to its parent's 2, while the world's z of 5 is applied once, not once
  // per bone.
  EXPECT_FLOAT_EQ(4.0f, placed.matrices[1].m[1][3]);  // composed through the parent
  EXPECT_FLOAT_EQ(5.0f, placed.matrices[1].m[2][3]);
  TempMdlMtx skin;
  model->ComputeSkinMatrices(placed, &skin);
  EXPECT_EQ(MdlMtx::kModeWorld, skin.mode);
  // The placed x is 0, and 0 + (-1) = -1.
  EXPECT_FLOAT_EQ(-1.0f, skin.matrices[1].m[0][3]);  // world x inverse bind
  EXPECT_FLOAT_EQ(4.0f, skin.matrices[1].m[1][3]);
  // The same matrices, now marked as model space, are no longer composed through the parent, so
  // bone 1 stays at y 2 instead of 4.
  local.mode = MdlMtx::kModeModel;
  TempMdlMtx out2;
  const MdlMtx& multiplied = model->ToWorld(&local, world, &out2);
  EXPECT_FLOAT_EQ(2.0f, multiplied.matrices[1].m[1][3]);
  // Compares addresses: a set already in world space comes back itself, not as a copy in the
  // buffer.
  EXPECT_EQ(&placed, &model->ToWorld(&placed, world, &out2)) << "a world set is used as it is";
}

TEST_F(FlverModelDrawTest, TheEnvironmentsRestrictionDrawsOnlyTheLightScatteringForms) {
  TestModel m(2, 1);
  m.Param(1)->BlendMode = 0x20;  // the light-scattering form of the opaque mode
  m.AddPrimitive(0);
  m.AddPrimitive(1, 6, 5);
  // With this set only material 1 draws, known by its 6 indices; once it is 0 again both draw.
  Env()->depthBiasFlag = 1;
  DrawMain(m, Params(kOpaqueScene));
  EXPECT_EQ((std::vector<std::string>{"DrawIndexedPrimitive(4,0,0,6,0,2)"}), Draws());
  Env()->depthBiasFlag = 0;
  DrawMain(m, Params(kOpaqueScene));
  EXPECT_EQ(2u, Draws().size());
}

TEST_F(FlverModelDrawTest, TheEnvironmentLightsBindByTheGlobalIlluminationSelector) {
  // An environment-lit material binds its lights' textures without the debug switch; the
  // global-illumination form binds only with it, so a selector at or above 0 binds nothing.
  TestModel m(1, 1);
  m.Param(0)->LightingType = 3;
  m.AddPrimitive(0);
  FlverDrawParams p = Params(kOpaqueScene);
  p.lightIds[0] = 3;
  p.lightIds[1] = 3;
  // The environment-light samplers take anisotropy 13 when bound.
  auto bound = [&](float selector) {
    // Planted before each draw, so 13 can only come from this draw and not from the one before.
    context_->SetSamplerState(11, kMaxAnisotropy, 1);
    p.giSelector = selector;
    DrawMain(m, p);
    return device_->GetSamplerStateCached(11, kMaxAnisotropy) == 13u;
  };
  EXPECT_TRUE(bound(-1.0f));
  EXPECT_FALSE(bound(0.0f));
  EXPECT_FALSE(bound(0.5f));
  ZarnDrawContext::SetLightTextureDebug(true);
  EXPECT_TRUE(bound(0.5f)) << "the debug switch binds the global form";
  // The switch is static, so it must be turned off again for later tests. The checks before it are
  // EXPECTs, which do not leave the test early.
  ZarnDrawContext::SetLightTextureDebug(false);
}

TEST_F(FlverModelDrawTest, WaterTakesTheLightValuesAndTheWaterHeightTexture) {
  TestModel m(2, 1);
  m.Param(0)->BlendMode = 3;
  Found(m.Param(0), kMtdReflectBand);  // water: stages 0x1C0000
  m.Param(1)->BlendMode = 3;           // no water flag: stages 0x40101
  m.AddPrimitive(0);
  // 0x100000 is one of the bits of 0x1C0000, so the water material draws in this stage.
  FlverDrawParams p = Params(0x100000u);
  p.lightValues[0] = 0x71;  // scene copy
  p.lightValues[1] = 0x72;  // reflection
  Env()->waterHeightTexture = 0x73;
  DrawMain(m, p);
  ASSERT_EQ(1u, Draws().size());
  // The two light values cross over: value 0 goes to texture slot 1 and value 1 to slot 0.
  EXPECT_EQ(0x71u, context_->GetTextureHandle(1));
  EXPECT_EQ(0x72u, context_->GetTextureHandle(0));
  EXPECT_EQ(0x73u, context_->GetTextureHandle(2));
  TestModel plain(1, 1);
  plain.Param(0)->BlendMode = 3;
  plain.AddPrimitive(0);
  // Slot 2 still holds 0x73 from the water draw; it is emptied so that a 0 afterwards shows that
  // the plain material bound nothing there.
  context_->SetTexture(0, 2);
  // 0x100 is among the plain material's stages 0x40101, so a draw does happen and the check on
  // slot 2 means something.
  DrawMain(plain, Params(0x100u));
  ASSERT_EQ(1u, Draws().size());
  EXPECT_EQ(0u, context_->GetTextureHandle(2)) << "a material neither water nor snow binds no light values";
}

TEST_F(FlverModelDrawTest, TheEnvironmentVectorGoesOnlyWithTheMaterialsFlag) {
  TestModel m(1, 1);
  m.AddPrimitive(0);
  ShaderConstant_DirLightEntity* dir = context_->GetFlverContext()->GetDirLight();
  ASSERT_NE(nullptr, dir);
  FlverDrawParams p = Params(kOpaqueScene);
  p.envVector = {1, 2, 3, 4};
  p.envFloats[0] = 0.25f;
  p.envFloats[1] = 0.5f;
  constexpr tl_uint32 kC174 = 20, kTexScroll = 11;
  DrawMain(m, p);
  // The vector's x is 1, so a 0 here shows that it was not copied.
  EXPECT_EQ(0.0f, dir->ValueData(kC174)[0]) << "without bit 4 of the flags word";
  Found(m.Param(0), 4);
  DrawMain(m, p);
  const float* v = dir->ValueData(kC174);
  EXPECT_EQ((std::vector<float>{1, 2, 3, 4}), std::vector<float>(v, v + 4));
  const float* t = dir->ValueData(kTexScroll);
  // Only two floats are given; the other two components come out as 0.
  EXPECT_EQ((std::vector<float>{0.25f, 0.5f, 0, 0}), std::vector<float>(t, t + 4));
}

}  // namespace flver_model_draw_test

namespace flver_model_debug_draw_test {

using namespace modeldrawtest;

class Shapes : public EzDrawReplaySink {
 public:
  void Line(const Vec4&, const Vec4&, const EzDrawState&) override {}
  void Shape(EzDrawShapeKind kind, const Mtx34& world, const EzDrawState& s) override {
    kinds.push_back(kind);
    worlds.push_back(world);
    // Packs red and blue into one number: yellow gives 1, blue 2 and white 3. Green is not
    // recorded.
    colours.push_back(s.primaryColor[0] + 2 * s.primaryColor[2]);
  }
  std::vector<EzDrawShapeKind> kinds;
  std::vector<Mtx34> worlds;
  std::vector<float> colours;
};

TEST(FlverModelDebugDraw, TheBoxAndTheDummiesGoToEzDraw) {
  TestModel m(1, 1);
  m.Bone(0).boxMin = {-1, 0, 2, 1};
  m.Bone(0).boxMax = {1, 4, 6, 1};
  m.AddDummy(3, {1, 0, 0, 1});
  m.AddDummy(5, {0, 2, 0, 1});
  // Made without a device: the calls are only recorded and reach the sink in Replay.
  EzDraw ez(nullptr, 0, 4096);
  m->DebugDrawBounds(&ez, m->bindMatrices);
  // Three dummy calls in this order give 1, 1 and 2 axes; with the box first that makes the 5
  // shapes.
  m->DebugDrawDummiesExcept(m->bindMatrices, &ez, 3);
  m->DebugDrawDummiesOf(m->bindMatrices, &ez, 3);
  m->DebugDrawDummies(m->bindMatrices, &ez);
  Shapes sink;
  ez.GetCommandBuffer()->Replay(&sink);
  ASSERT_EQ(5u, sink.kinds.size());
  EXPECT_EQ(kEzDrawBox, sink.kinds[0]);
  // The box spans -1 to 1, 0 to 4 and 2 to 6, so its size is 2, 4, 4 and its centre 0, 2, 4.
  EXPECT_FLOAT_EQ(2.0f, sink.worlds[0].m[0][0]);  // the size
  EXPECT_FLOAT_EQ(4.0f, sink.worlds[0].m[2][2]);
  EXPECT_FLOAT_EQ(2.0f, sink.worlds[0].m[1][3]);  // the centre
  EXPECT_FLOAT_EQ(1.0f, sink.colours[0]);         // yellow (1, 1, 0)
  EXPECT_EQ(kEzDrawAxes, sink.kinds[1]);
  EXPECT_FLOAT_EQ(2.0f, sink.worlds[1].m[1][3]);  // dummy 5 only
  EXPECT_FLOAT_EQ(1.0f, sink.worlds[2].m[0][3]);  // dummy 3 only
  EXPECT_FLOAT_EQ(1.0f, sink.worlds[3].m[0][3]);  // then both
  EXPECT_FLOAT_EQ(2.0f, sink.worlds[4].m[1][3]);
}

}  // namespace flver_model_debug_draw_test
