// The assembled model draw entity: parts and their stage masks, pass order, per-slot
// history, the bounds of both attach kinds with the scale, and the dropped commands.
#include "Source/Draw/ZarnCommandWriter.h"
#include "Source/ModelDraw/ZarnAsmModelDrawEntity.h"
#include "Source/ModelDraw/tests/ModelDrawTestSupport.h"
#include "Source/Shader/ShaderConstantGhost.h"

namespace zarn_asm_model_draw_entity_test {

using namespace modeldrawtest;
using Cmd = NS_ZARN::HGCommandWriter;

constexpr tl_uint8 kCaster = 0x02;
constexpr tl_uint8 kDoubleBuffered = 0x10;
constexpr tl_uint32 kScene = 0x100u;
constexpr float kFar = 3.4028235e38f;

AsmModelPart Part(const FlverModel* model, tl_uint8 flags, tl_int16 dummy = 0, float weight = 0.0f) {
  AsmModelPart p;
  p.model = model;
  p.flags = flags;
  p.dummyId = dummy;
  p.effectWeight = weight;
  return p;
}

class ZarnAsmModelDrawEntityTest : public ModelDrawFixture {
 protected:
  // A body of two bones with no drawn materials.
  ZarnAsmModelDrawEntityTest() : body_(1, 2) { body_.Entry(0).param = nullptr; }

  tl_uint32 Create(tl_int16 parts, tl_uint8 flags0 = kCaster) {
    ZarnDrawFlags flags = {};
    flags.bytes[0] = flags0;
    flags.bytes[1] = kDoubleBuffered;
    flags.bytes[3] = 0x80;
    return Make<ZarnAsmModelDrawEntitySeed>(0u, 0xFFFFFFFFu, env_->GetEntityHandle(), flags, body_.Get(), parts);
  }
  ZarnAsmModelDrawEntity* E(tl_uint32 h) { return Get<ZarnAsmModelDrawEntity>(h); }
  void SetParts(tl_uint32 h, std::vector<AsmModelPart> parts) {
    Cmd::AsmModelSetParts(W(), h, parts.data(), static_cast<tl_int32>(parts.size()));
    Replay();
  }
  // One frame: the body's matrices, then a scene pass (which swaps).
  void Frame(tl_uint32 h) {
    Cmd::AsmModelSetBoneMatrices(W(), h, body_->bindMatrices);
    Replay();
    E(h)->Draw(Stage(0, kScene), 0);
  }
  size_t DrawIn(tl_uint32 h, tl_int32 index, tl_uint32 word) {
    ClearCalls();
    E(h)->Draw(Stage(index, word), 0);
    return Draws().size();
  }
  void Bounds(tl_uint32 h) {
    HGDrawEntitySelector selector(&system_);
    selector.Reset();
    E(h)->OfferTo(&selector);
  }

  TestModel body_;
};

TEST_F(ZarnAsmModelDrawEntityTest, PartsBringTheirStagesAndTheBoundsStage) {
  TestModel part(2, 1);
  part.Param(1)->BlendMode = 9;  // water height 0x40000
  part.AddPrimitive(0);
  part.AddPrimitive(1);
  const tl_uint32 h = Create(2);
  EXPECT_EQ(0u, E(h)->GetStageMask());  // the body's materials give nothing
  SetParts(h, {Part(part.Get(), 0), Part(nullptr, 1)});
  EXPECT_EQ(0u, E(h)->GetStageMask());  // attach kind 0 adds nothing
  SetParts(h, {Part(part.Get(), 1), Part(nullptr, 1)});
  EXPECT_EQ(0x40241101u, E(h)->GetStageMask());
  // The water-height stage draws nothing here, the scene draws the part.
  EXPECT_EQ(0u, DrawIn(h, 18, 0x40000u));
  EXPECT_EQ(1u, DrawIn(h, 0, kScene));
  // A stage word with both depth and shadow bits takes the depth pass (so the shadow
  // skip does not stop it).
  part.Param(0)->BlendMode = 1;
  Cmd::AsmModelSetShadowSkip(W(), h, 1);
  Replay();
  SetParts(h, {Part(nullptr, 1), Part(nullptr, 1)});
  SetParts(h, {Part(part.Get(), 1), Part(nullptr, 1)});
  EXPECT_EQ(1u, DrawIn(h, 4, 0x80000010u));
  EXPECT_EQ(0u, DrawIn(h, 31, 0x80000000u));
}

TEST_F(ZarnAsmModelDrawEntityTest, ANewModelInOneSlotClearsOnlyItsHistory) {
  TestModel a(1, 1), b(1, 1), c(1, 1);
  for (TestModel* m : {&a, &b, &c}) m->AddPrimitive(0);
  const tl_uint32 h = Create(2);
  SetParts(h, {Part(a.Get(), 1), Part(b.Get(), 1)});
  EXPECT_EQ(0u, DrawIn(h, 21, 0x200000u));
  Frame(h);
  Frame(h);
  EXPECT_EQ(3u, E(h)->GetPartState(0).history);
  EXPECT_EQ(2u, DrawIn(h, 21, 0x200000u));
  SetParts(h, {Part(a.Get(), 1), Part(c.Get(), 1)});
  EXPECT_EQ(3u, E(h)->GetPartState(0).history);
  EXPECT_EQ(0u, E(h)->GetPartState(1).history);
  EXPECT_EQ(1u, DrawIn(h, 21, 0x200000u));
}

TEST_F(ZarnAsmModelDrawEntityTest, AHangingPartWithoutItsDummyIsNeitherDrawnNorBounded) {
  TestModel part(1, 1);
  part.AddPrimitive(0);
  part.Get()->bindMatrices.mode = MdlMtx::kModeModel;  // placed by the attach matrix
  body_.AddDummy(7, {0, 0, 10, 1});
  const tl_uint32 h = Create(1);
  SetParts(h, {Part(part.Get(), 2, 99)});
  EXPECT_EQ(0u, DrawIn(h, 0, kScene));
  Bounds(h);
  EXPECT_EQ(kFar, E(h)->Core().BoxMin().x);
  SetParts(h, {Part(part.Get(), 2, 7)});
  EXPECT_EQ(1u, DrawIn(h, 0, kScene));
  Bounds(h);
  EXPECT_FLOAT_EQ(9.5f, E(h)->Core().BoxMin().z);  // the unit box hangs 10 along z
  EXPECT_FLOAT_EQ(10.5f, E(h)->Core().BoxMax().z);
}

TEST_F(ZarnAsmModelDrawEntityTest, TheScaleReachesOnlyScaledSlots) {
  TestModel part(1, 1);
  part.AddPrimitive(0);
  const tl_uint32 h = Create(1);
  Cmd::AsmModelSetScale(W(), h, Vec4{2, 2, 2, 5});
  Replay();
  EXPECT_EQ(1.0f, E(h)->GetScale().w);
  EXPECT_EQ(2.0f, E(h)->GetScale().x);
  EXPECT_EQ(2.0f, E(h)->GetScaleMatrix().m[2][2]);
  SetParts(h, {Part(part.Get(), 1)});
  Bounds(h);
  EXPECT_FLOAT_EQ(0.5f, E(h)->Core().BoxMax().x);
  SetParts(h, {Part(part.Get(), 1 | kAsmPartScaled)});
  Bounds(h);
  EXPECT_FLOAT_EQ(1.0f, E(h)->Core().BoxMax().x);
  EXPECT_FLOAT_EQ(-1.0f, E(h)->Core().BoxMin().y);
}

TEST_F(ZarnAsmModelDrawEntityTest, APartBoneWithoutABodyBoneAddsNothingToTheBounds) {
  TestModel part(1, 2);
  part.Bone(1).boneName = u"not in the body";
  part.Bone(1).boxMax = {50, 50, 50, 1};
  const tl_uint32 h = Create(1);
  SetParts(h, {Part(part.Get(), 1)});
  ASSERT_EQ(-1, E(h)->GetPartState(0).translation.Translate(1));
  Bounds(h);
  EXPECT_FLOAT_EQ(0.5f, E(h)->Core().BoxMax().x);
}

TEST_F(ZarnAsmModelDrawEntityTest, CountsUnlikeTheEntitysDropTheCommand) {
  TestModel part(1, 3);
  const tl_uint32 h = Create(2);
  const std::vector<AsmModelPart> one = {Part(part.Get(), 1 | kAsmPartOwnMatrices)};
  Cmd::AsmModelSetParts(W(), h, one.data(), 1);  // one record for two slots
  Replay();
  EXPECT_EQ(nullptr, E(h)->GetPart(0).model);
  SetParts(h, {one[0], Part(nullptr, 0)});
  ASSERT_EQ(part.Get(), E(h)->GetPart(0).model);
  ASSERT_EQ(3, E(h)->GetPartState(0).own[1].matrixCount);
  TempMdlMtx moved(3);
  for (tl_int32 i = 0; i < 3; ++i) {
    moved.matrices[i] = TestModel::Identity();
    moved.matrices[i].m[0][3] = 3.0f;
  }
  moved.mode = MdlMtx::kModeWorld;
  TempMdlMtx two(2);
  Cmd::AsmModelSetPartMatrices(W(), h, 0, two);  // two for a part of three
  Cmd::AsmModelSetPartMatrices(W(), h, 5, moved);  // no such slot
  Replay();
  const tl_int32 w = E(h)->Core().WriteIndex();
  EXPECT_FLOAT_EQ(0.0f, E(h)->GetPartState(0).own[w].matrices[0].m[0][3]);
  Cmd::AsmModelSetPartMatrices(W(), h, 0, moved);
  Replay();
  EXPECT_FLOAT_EQ(3.0f, E(h)->GetPartState(0).own[w].matrices[2].m[0][3]);
  EXPECT_EQ(MdlMtx::kModeWorld, E(h)->GetPartState(0).own[w].mode);
}

TEST_F(ZarnAsmModelDrawEntityTest, AGhostSlotDrawsWithTheGhostVariantAndTheNextWithTheEntitys) {
  // Mode 1 (the ghost look) of the part's material binds a live set (its shaders reach
  // the device), every other mode a handle that binds none.
  const tl_uint32 live = SetOver({});
  TestModel part(1, 1);
  for (auto& lights : part.Param(0)->ShaderSetTable[1]) {
    for (auto& variant : lights) variant[0] = variant[1] = live;
  }
  part.AddPrimitive(0);
  const tl_uint32 h = Create(2);
  Cmd::AsmModelSetEffectId(W(), h, 3);
  Replay();
  SetParts(h, {Part(part.Get(), 1, 0, 0.5f), Part(part.Get(), 1)});
  ClearCalls();
  E(h)->Draw(Stage(0, kScene), 0);
  // The pixel shader in force at each draw: the live set's, or none.
  std::vector<std::string> atDraw;
  bool ghostShaders = false;
  for (const std::string& call : D3D9LocalCalls(D3D())) {
    if (call.rfind("SetPixelShader(", 0) == 0) ghostShaders = call != "SetPixelShader((nil))";
    if (call.rfind("DrawIndexedPrimitive(", 0) == 0) atDraw.push_back(ghostShaders ? "ghost" : "entity");
  }
  EXPECT_EQ((std::vector<std::string>{"ghost", "entity"}), atDraw);
}

TEST_F(ZarnAsmModelDrawEntityTest, ColoursEnvironmentValuesAndPositionArrive) {
  const tl_uint32 h = Create(1);
  Cmd::AsmModelSetPosition(W(), h, Vec4{1, 2, 3, 0});
  Cmd::AsmModelSetEffectId(W(), h, 4);
  Cmd::AsmModelSetAlpha(W(), h, 0.25f);
  Replay();
  EXPECT_EQ(3.0f, E(h)->GetPosition().z);
  EXPECT_EQ(4, E(h)->GetEffectId());
  EXPECT_EQ(0.25f, E(h)->Core().colour.w);
  EXPECT_EQ(1.0f, E(h)->Core().colour.x);
}

TEST_F(ZarnAsmModelDrawEntityTest, ASeeThroughGhostLookDrawsTheModelTranslucent) {
  // Slot 2 a see-through look (a phantom's), slot 6 a solid one; slot 9 stays empty.
  OpacityLook seeThrough(0.5f), solid(1.0f);
  WriteGhostParamSlot(W(), man_->GetGhostParamConstant(), 2, &seeThrough);
  WriteGhostParamSlot(W(), man_->GetGhostParamConstant(), 6, &solid);
  TestModel part(1, 1);
  part.AddPrimitive(0);
  const tl_uint32 h = Create(1);
  SetParts(h, {Part(part.Get(), 1)});
  const struct {
    tl_int32 look;
    float alpha;
    float drawn;  // the colour multiplier's alpha
  } rows[] = {
      {0, 1.0f, 1.0f}, {2, 1.0f, 0.5f}, {2, 0.5f, 0.25f}, {6, 1.0f, 1.0f},
      {9, 1.0f, 1.0f}, {0, 0.5f, 0.5f}, {0, 1.0f, 1.0f},
  };
  for (const auto& r : rows) {
    Cmd::AsmModelSetEffectId(W(), h, r.look);
    Cmd::AsmModelSetAlpha(W(), h, r.alpha);
    Replay();
    const bool translucent = r.drawn < 1.0f;
    EXPECT_EQ(r.drawn, E(h)->Core().colour.w) << "look " << r.look << " alpha " << r.alpha;
    EXPECT_EQ(r.alpha, E(h)->GetAlpha());
    EXPECT_EQ(translucent, (E(h)->GetStageMask() & kStageTranslucent) != 0) << "look " << r.look;
    // The scene pass draws an opaque model, the depth-sorted translucent pass (its depth
    // pre-pass, then the blended draw) a see-through one.
    EXPECT_EQ(translucent ? 0u : 1u, DrawIn(h, 0, kScene)) << "look " << r.look;
    EXPECT_EQ(translucent, DrawIn(h, 24, kStageTranslucent) > 0) << "look " << r.look;
  }
  // The alpha set before the look: the look's opacity still multiplies it.
  Cmd::AsmModelSetAlpha(W(), h, 0.5f);
  Cmd::AsmModelSetEffectId(W(), h, 2);
  Replay();
  EXPECT_EQ(0.25f, E(h)->Core().colour.w);
}

}  // namespace zarn_asm_model_draw_entity_test
