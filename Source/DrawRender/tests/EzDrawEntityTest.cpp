// The EzDraw draw entity: it takes the recorded block handed over to it and replays it
// on the device in the stages of each command's blend mode (primitives) or the text
// stage (text), with the debug-primitive sets and constants; a handover whose end lies
// outside its block attaches nothing.
#include <gtest/gtest.h>

#include <memory>

#include "ApplicationLibrary/ViviDizorera/HGCameraEntity.h"
#include "ClassLibrary/Core/Graphics/Font/TLFontSystem.h"
#include "Source/Draw/EzDraw.h"
#include "Source/DrawRender/EzDrawEntity.h"
#include "Source/DrawRender/RenderStateIds.h"
#include "Source/DrawRender/ZarnDrawContext.h"
#include "Source/DrawRender/tests/RenderTestSupport.h"
#include "Source/Draw/ZarnCommandWriter.h"
#include "Source/Draw/ZarnEntityFactory.h"

namespace ezdraw_entity_test {

using namespace rendertest;

class EzDrawEntityTest : public RenderFixture {
 protected:
  void SetUp() override {
    RenderFixture::SetUp();
    if (HasFatalFailure()) return;
    const tl_uint32 factory = Make<ZarnDrawContextFactoryEntitySeed>(env_->GetEntityHandle());
    context_ = static_cast<ZarnDrawContext*>(Get<ZarnDrawContextFactoryEntity>(factory)->CreateDrawContext(device_));
    camera_ = Make<HGCameraEntitySeed>();
    context_->SetCamera(camera_);
    entity_ = Make<EzDrawEntitySeed>(0u, 0xFFFFFFFFu, env_->GetEntityHandle());
    ezDraw_.reset(new EzDraw(nullptr, 0, 4096));
  }
  void TearDown() override {
    ezDraw_.reset();
    if (context_) TLDeleteToHeap(context_, HGGetEntityHeap(&system_));
    context_ = nullptr;
    RenderFixture::TearDown();
  }
  EzDrawEntity* Entity() { return Get<EzDrawEntity>(entity_); }
  void HandOver(const void* end) {
    NS_ZARN::HGCommandWriter::EzDrawHandOver(W(), entity_, ezDraw_->GetBlockSize(), ezDraw_->GetBlock(0), end);
    Replay();
  }
  std::vector<std::string> DrawIn(tl_uint32 stage) {
    ClearCalls();
    context_->stageMask = stage;
    Entity()->Draw(context_, 0);
    return CallsStarting("DrawPrimitiveUP(");
  }

  ZarnDrawContext* context_ = nullptr;
  tl_uint32 camera_ = 0, entity_ = 0;
  std::unique_ptr<EzDraw> ezDraw_;
};

TEST_F(EzDrawEntityTest, TheHandedOverBlockIsReplayedInTheStagesOfItsCommands) {
  EXPECT_EQ(EzDrawEntity::kStageMask, Entity()->GetStageMask());
  EXPECT_EQ(EzDrawEntity::kGroupMask, Entity()->GetGroupMask());
  const tl_float32 red[4] = {1, 0, 0, 1};
  EzDrawState* s = ezDraw_->GetState();
  s->SetColors(red, red);
  ezDraw_->DrawLine(Vec4{0, 0, 0, 1}, Vec4{1, 1, 0, 1});  // opaque: stages 0x1 and 0x100
  s->SetBlendMode(7);
  EzDrawRect(Vec4{100, 40, 0, 1}, ezDraw_.get(), 200, 20);  // blended: stage 0x1000000
  s->SetFrameSetting(1);
  EzDrawRect(Vec4{0, 0, 0, 1}, ezDraw_.get(), 10, 10);  // its outline
  s->textMode = 0;
  EzDraw::DrawText(100, 50, u"text", ezDraw_.get());
  HandOver(ezDraw_->GetCommandBuffer()->GetCursor());

  EXPECT_TRUE(DrawIn(0x100).empty()) << "no debug-primitive set: nothing";
  man_->CreateShaderSet(2, kShaderContextDbgPrim, nullptr, 0);
  Replay();
  // A line list of one line, a fan of two triangles and a closed strip of four lines,
  // each of 32-byte vertices.
  EXPECT_EQ((std::vector<std::string>{"DrawPrimitiveUP(2,1,32)"}), DrawIn(0x100));
  EXPECT_EQ((std::vector<std::string>{"DrawPrimitiveUP(6,2,32)", "DrawPrimitiveUP(3,4,32)"}), DrawIn(0x1000000));
  EXPECT_EQ(1u, device_->GetRenderStateCached(rs::kBlend));
  // What the device was left with: add (1), source alpha (5), inverse source alpha (6).
  auto last = [](const std::vector<std::string>& calls, const std::string& state) {
    std::string value;
    for (const std::string& c : calls) {
      if (c.rfind(state, 0) == 0) value = c;
    }
    return value;
  };
  const std::vector<std::string> states = CallsStarting("SetRenderState(");
  EXPECT_EQ("SetRenderState(171,1)", last(states, "SetRenderState(171,"));
  EXPECT_EQ("SetRenderState(19,5)", last(states, "SetRenderState(19,"));
  EXPECT_EQ("SetRenderState(20,6)", last(states, "SetRenderState(20,"));
  EXPECT_EQ(0u, device_->GetRenderStateCached(rs::kZEnable));
  EXPECT_TRUE(DrawIn(0x2).empty()) << "a stage outside the entity's mask";

  // The rectangle's corners under the layer camera (view x, y are pixels) and the
  // colour of the last command.
  auto* dbg = dynamic_cast<ShaderConstant_DbgPrimEntity*>(Twin()->GetConstant(2));
  ASSERT_NE(nullptr, dbg);
  const float* colour = dbg->ValueData(3);
  EXPECT_EQ((std::vector<float>{1, 0, 0, 1}), std::vector<float>(colour, colour + 4));

  // Text only in the text stage, at its screen position.
  EXPECT_TRUE(DrawIn(0x10000000).empty());
  TLGR::TLTextDrawer* text = system_.FindTextDrawer();
  ASSERT_NE(nullptr, text);
  EXPECT_EQ(100.0f, text->GetContext().penX);
  EXPECT_EQ(50.0f, text->GetContext().penY);
  EXPECT_EQ(28.0f, text->GetContext().size);
}

TEST_F(EzDrawEntityTest, TheGameFactoryMakesTheEntityInTheDrawEnvironmentsScene) {
  const tl_uint32 handle = ZarnEntityFactory(&system_).CreateEzDrawEntity();
  ASSERT_NE(0u, handle);
  Replay();
  EzDrawEntity* made = Get<EzDrawEntity>(handle);
  ASSERT_NE(nullptr, made);
  EXPECT_EQ(Get<TLHG::HGEntity>(env_->GetEntityHandle()), made->GetOwningScene());
  Track(handle);
}

TEST_F(EzDrawEntityTest, AHandOverWhoseEndLiesOutsideItsBlockAttachesNothing) {
  man_->CreateShaderSet(2, kShaderContextDbgPrim, nullptr, 0);
  Replay();
  ezDraw_->DrawLine(Vec4{0, 0, 0, 1}, Vec4{1, 1, 0, 1});
  HandOver(ezDraw_->GetCommandBuffer()->GetCursor());
  EXPECT_EQ(1u, DrawIn(0x100).size());
  HandOver(ezDraw_->GetBlock(0) + ezDraw_->GetBlockSize() + 16);
  EXPECT_EQ(nullptr, Entity()->GetPlayback()->GetMemory());
  EXPECT_TRUE(DrawIn(0x100).empty());
  HandOver(ezDraw_->GetBlock(0));  // an empty frame draws nothing
  EXPECT_TRUE(DrawIn(0x100).empty());
}

TEST_F(EzDrawEntityTest, OnlyFrameSettingOneDrawsEdgesTheHudsScreenMarksAreFilled) {
  man_->CreateShaderSet(2, kShaderContextDbgPrim, nullptr, 0);
  Replay();
  const tl_float32 red[4] = {0.4f, 0.1f, 0.1f, 1.0f};
  EzDrawState* s = ezDraw_->GetState();
  s->SetColors(red, red);
  // A rectangle each with frame settings 0, 1 and 7 (the damage ring's): a fan of two
  // triangles, a closed strip of four lines, a fan again.
  for (tl_uint32 setting : {0u, 1u, 7u}) {
    s->SetFrameSetting(setting);
    EzDrawRect(Vec4{100, 40, 0, 1}, ezDraw_.get(), 20, 20);
  }
  HandOver(ezDraw_->GetCommandBuffer()->GetCursor());
  ClearCalls();
  context_->stageMask = 0x100;
  Entity()->Draw(context_, 0);
  std::vector<std::string> draws;
  for (const std::string& c : CallsStarting("Draw")) draws.push_back(c.substr(0, c.find(',', c.find(',') + 1)));
  EXPECT_EQ((std::vector<std::string>{"DrawPrimitiveUP(6,2", "DrawPrimitiveUP(3,4", "DrawPrimitiveUP(6,2"}), draws);
}

TEST_F(EzDrawEntityTest, HullsTrianglesAndTestPatternsDrawTheirPrimitives) {
  man_->CreateShaderSet(2, kShaderContextDbgPrim, nullptr, 0);
  Replay();
  const tl_float32 white[4] = {1, 1, 1, 1};
  EzDrawState* s = ezDraw_->GetState();
  s->SetColors(white, white);
  // A unit cube as six planes (left, right, bottom, top, near, far).
  const Vec4 planes[6] = {{-1, 0, 0, -1}, {1, 0, 0, -1}, {0, -1, 0, -1}, {0, 1, 0, -1}, {0, 0, -1, -1}, {0, 0, 1, -1}};
  s->SetFrameSetting(1);
  ezDraw_->DrawFrustumMatrix(planes, Mtx44Identity);  // 12 edges
  s->SetFrameSetting(0);
  ezDraw_->DrawFrustumMatrix(planes, Mtx44Identity);  // 12 triangles
  const Vec4 triangle[3] = {{0, 0, 0, 1}, {1, 0, 0, 0}, {0, 1, 0, 0}};
  ezDraw_->DrawTriangle(triangle);  // outline, normal marker, face
  ezDraw_->DrawCubeTexture(Vec4{0, 0, 0, 1}, 64);  // six squares, untextured without a texture
  ezDraw_->DrawColorBar();                          // 23 rectangles
  ezDraw_->DrawGammaTest(Vec4{640, 360, 0, 1});     // square, 128 lines, square
  HandOver(ezDraw_->GetCommandBuffer()->GetCursor());
  ClearCalls();
  context_->stageMask = 0x100;
  Entity()->Draw(context_, 0);
  std::vector<std::string> draws;
  for (const std::string& c : CallsStarting("Draw")) draws.push_back(c.substr(0, c.find(',', c.find(',') + 1)));
  std::vector<std::string> expected = {"DrawIndexedPrimitiveUP(2,0", "DrawIndexedPrimitiveUP(4,0"};
  expected.insert(expected.end(), {"DrawPrimitiveUP(3,3", "DrawPrimitiveUP(3,1", "DrawPrimitiveUP(4,1"});
  expected.insert(expected.end(), 6, "DrawPrimitiveUP(6,2");
  expected.insert(expected.end(), 23, "DrawPrimitiveUP(6,2");
  expected.insert(expected.end(), {"DrawPrimitiveUP(6,2", "DrawPrimitiveUP(2,128", "DrawPrimitiveUP(6,2"});
  EXPECT_EQ(expected, draws);
  // In a stage outside the pass mask nothing reaches the device.
  EXPECT_TRUE(DrawIn(0x1000000).empty());
}

// A physics walker that draws a box, a batch of two triangles and one triangle.
int g_walks = 0;
void WalkInto(tl_int32 kind, const void* object, EzDrawPhysicsTarget* target) {
  ++g_walks;
  EXPECT_EQ(kEzDrawPhysSysIns, kind);
  EXPECT_EQ(&g_walks, object);
  const tl_float32 triangles[2 * 3 * 8] = {};
  target->DrawShapeAt(kEzDrawBox, Mtx34{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}}});
  target->DrawTriangleBatch(triangles, 2, Mtx34{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}}});
  target->DrawHkTriangle(Vec4{0, 0, 0, 1}, Vec4{1, 0, 0, 1}, Vec4{0, 1, 0, 1});
}

TEST_F(EzDrawEntityTest, PhysicsCommandsAreWalkedInTheirPassOnly) {
  man_->CreateShaderSet(2, kShaderContextDbgPrim, nullptr, 0);
  Replay();
  SetEzDrawPhysicsDisplay(&WalkInto);
  g_walks = 0;
  ezDraw_->GetCommandBuffer()->AddPhysSysInsCommand(&g_walks);
  ezDraw_->GetCommandBuffer()->AddPhysSysInsCommand(nullptr);  // nothing to walk
  HandOver(ezDraw_->GetCommandBuffer()->GetCursor());
  EXPECT_TRUE(DrawIn(0x1000000).empty());
  EXPECT_EQ(0, g_walks);
  ClearCalls();
  context_->stageMask = 0x100;
  Entity()->Draw(context_, 0);
  EXPECT_EQ(1, g_walks);
  std::vector<std::string> calls;
  for (const std::string& c : CallsStarting("")) {
    if (c.rfind("Draw", 0) == 0 || c.rfind("SetRenderState(8,", 0) == 0) calls.push_back(c);
  }
  // The box, the batch as wireframe then solid (fill mode 2, then 3), the triangle's
  // outline and face.
  const std::vector<std::string> expected = {"SetRenderState(8,2)", "DrawPrimitiveUP(4,2,32)", "SetRenderState(8,3)",
                                             "DrawPrimitiveUP(4,2,32)", "DrawPrimitiveUP(3,3,32)",
                                             "DrawPrimitiveUP(4,1,32)"};
  ASSERT_GE(calls.size(), expected.size());
  EXPECT_EQ(expected, std::vector<std::string>(calls.end() - static_cast<long>(expected.size()), calls.end()));
  EXPECT_EQ(0u, calls.front().rfind("DrawIndexedPrimitiveUP(", 0));  // the unit box first
  SetEzDrawPhysicsDisplay(nullptr);
}

TEST(EzDrawDcPassMask, BlendModesChooseTheirStages) {
  const tl_uint32 expected[12] = {0x101, 0x101, 0x1000000, 0x1000000, 0x1000000, 0x100,
                                  0x100, 0x1000000, 0x1000000, 0x1000000, 0x42, 0x42};
  for (tl_uint32 mode = 0; mode < 12; ++mode) EXPECT_EQ(expected[mode], EzDrawDc::PassMaskOf(mode, 0x42)) << mode;
}

}  // namespace ezdraw_entity_test
