/*
 * Checks which vertex and pixel registers the effect constant sets own, what their setters write
 * there and which registers they mark dirty. The usual path is to attach a set to a draw context,
 * clear the dirty masks, call a setter, then compare register values and dirty lists; without the
 * clearing, marks from earlier calls would show up as well. The last test looks at render states
 * instead, comparing the recorded device calls and the cached states after each blend mode.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "ApplicationLibrary/QFX/ZE4VA/Source/FXHGShaderConstants.h"
#include "ApplicationLibrary/ViviDizorera/tests/HGDrawTestSupport.h"

namespace ze4va_constants_test {

using namespace TLHG;
using namespace ZE4VA;

// Only the two operations the effect layer gives are used here; the rest belong to the
// game's context and are never called by these tests.
class BlendOnlyContext : public FXHGShaderContextEntity {
 public:
  using FXHGShaderContextEntity::FXHGShaderContextEntity;
  // Counts its calls, so a test can see that CommitBlend gets here.
  void CommitBlendConstants() override { ++commits; }
  void SetTexture0(tl_uint32) override {}
  void SetTexture1(tl_uint32) override {}
  void SetTexture3(tl_uint32) override {}
  void SetDepthTexture(tl_uint32) override {}
  void SetTextures(tl_uint32, tl_uint32, tl_uint32) override {}
  void SetViewProjection(const tl_float32*) override {}
  void SetWorldViewProjection(const tl_float32*) override {}
  void SetView(const tl_float32*) override {}
  void SetLight(tl_int32, HGDrawEntity*) override {}
  void SetLightExtended(tl_int32, HGDrawEntity*) override {}
  void SetScreenTransform(HGDrawContext*) override {}
  void SetFog(tl_int32, HGDrawEntity*) override {}
  void SetModelParams(const ShaderConstant_FXHGDistortionEntity::ModelParams&, const tl_float32*,
                      const tl_float32*) override {}
  void SetEffectVectors(const tl_float32*, const tl_float32*, const tl_float32*) override {}
  void SetEffectFlag(tl_uint8) override {}
  void SetViewportSize(tl_float32, tl_float32) override {}
  void GetLight(tl_int32, HGDrawEntity*, tl_float32*, tl_float32*, tl_float32 (*)[4]) override {}
  int commits = 0;
};

class FXHGShaderConstantsTest : public hgdrawtest::HGDrawFixture {
 protected:
  // Turns a mask into an ascending list of register numbers, bit r standing for register r, so it
  // can be compared with a plain list.
  std::vector<tl_uint32> Owned(const tl_uint32 mask[kHGMaskWords]) {
    std::vector<tl_uint32> out;
    for (tl_uint32 r = 0; r < kHGConstantRegisters; ++r) {
      if (HGTestBit(mask, r)) out.push_back(r);
    }
    return out;
  }
  static std::vector<float> Reg(const HGShaderConstantBank& bank, tl_uint32 r) {
    return std::vector<float>(bank.registers[r], bank.registers[r] + 4);
  }
  static std::vector<tl_uint32> Dirty(const HGShaderConstantBank& bank) {
    std::vector<tl_uint32> out;
    for (tl_uint32 r = 0; r < kHGConstantRegisters; ++r) {
      if (HGTestBit(bank.dirty, r)) out.push_back(r);
    }
    return out;
  }
  // Clears the marks but keeps the register values, so a later Dirty list shows just what was
  // written since.
  static void Clean(HGShaderConstantSet* s) {
    std::memset(s->vertex.dirty, 0, sizeof s->vertex.dirty);
    std::memset(s->pixel.dirty, 0, sizeof s->pixel.dirty);
  }
};

TEST_F(FXHGShaderConstantsTest, EachSetOwnsExactlyItsRegisters) {
  struct Case {
    tl_uint32 handle;
    std::vector<tl_uint32> vertex;
    std::vector<tl_uint32> pixel;
  };
  // No register appears in two rows, in either bank, so these four sets can be attached together
  // without displacing one another.
  const Case cases[] = {
      {Make<ShaderConstant_FXHGCommonEntitySeed>(), {0, 1, 2, 12, 13, 14, 15, 19, 21}, {0, 1, 2, 3, 4, 10}},
      {Make<ShaderConstant_FXHGDistortionEntitySeed>(), {22, 26}, {5, 6, 7, 8, 9, 11, 12, 20}},
      {Make<ShaderConstant_FXHGViewClipMtxEntitySeed>(), {8, 9, 10, 11}, {}},
      {Make<ShaderConstant_FXHGWorldViewClipMtxEntitySeed>(), {4, 5, 6, 7}, {}},
  };
  for (const Case& c : cases) {
    HGShaderConstantEntity* e = Get<HGShaderConstantEntity>(c.handle);
    ASSERT_NE(nullptr, e);
    EXPECT_EQ(c.vertex, Owned(e->vertexMask));
    EXPECT_EQ(c.pixel, Owned(e->pixelMask));
    // The OR is 0 only when both words are 0, so one check covers the two.
    EXPECT_EQ(0u, e->furtherMasks[0] | e->furtherMasks[1]);
  }
  // The entity made from a seed reports the class name without the seed suffix.
  EXPECT_STREQ("ShaderConstant_FXHGCommonEntity",
               Get<HGEntity>(cases[0].handle)->GetRuntimeClass()->GetName());
}

TEST_F(FXHGShaderConstantsTest, CommonSetWritesLightFogScreenAndViewport) {
  hgdrawtest::ScopedDrawContext dc(device_, &system_);
  auto* common = Get<ShaderConstant_FXHGCommonEntity>(Make<ShaderConstant_FXHGCommonEntitySeed>());
  // The setters write through the context the set is attached to, so attaching has to come first.
  dc->AttachConstants(common);
  HGShaderConstantSet* s = dc->GetConstantSet();
  Clean(s);
  // Nearly all the values differ, so an argument sent to the wrong register would be noticed.
  const tl_float32 d[4] = {1, 2, 3, 4}, c[4] = {5, 6, 7, 1}, h[4] = {8, 9, 10, 0}, b[4] = {11, 12, 13, 1};
  common->SetLightConstants(d, c, h, b);
  // The first argument lands in both banks, vertex 1 and pixel 10; the other three go to pixel 1,
  // 2 and 3.
  EXPECT_EQ((std::vector<float>{1, 2, 3, 4}), Reg(s->vertex, 1));
  EXPECT_EQ((std::vector<float>{1, 2, 3, 4}), Reg(s->pixel, 10));
  EXPECT_EQ((std::vector<float>{5, 6, 7, 1}), Reg(s->pixel, 1));
  EXPECT_EQ((std::vector<float>{8, 9, 10, 0}), Reg(s->pixel, 2));
  EXPECT_EQ((std::vector<float>{11, 12, 13, 1}), Reg(s->pixel, 3));
  EXPECT_EQ((std::vector<tl_uint32>{1}), Dirty(s->vertex));
  EXPECT_EQ((std::vector<tl_uint32>{1, 2, 3, 10}), Dirty(s->pixel));

  // A second write of the same values marks them again: nothing is compared.
  Clean(s);
  common->SetLightConstants(d, c, h, b);
  EXPECT_EQ((std::vector<tl_uint32>{1}), Dirty(s->vertex));

  Clean(s);
  const tl_float32 f[4] = {10, 0.5f, 0, 0.25f}, g[4] = {0.1f, 0.2f, 0.3f, 0.25f};
  common->SetFogConstants(f, g);
  EXPECT_EQ((std::vector<float>{10, 0.5f, 0, 0.25f}), Reg(s->vertex, 2));
  EXPECT_EQ((std::vector<float>{0.1f, 0.2f, 0.3f, 0.25f}), Reg(s->pixel, 4));
  EXPECT_EQ((std::vector<tl_uint32>{2}), Dirty(s->vertex));
  EXPECT_EQ((std::vector<tl_uint32>{4}), Dirty(s->pixel));

  const tl_float32 depth[4] = {100.0f, 99.9f, 100.0f, 0.1f};
  // This vector is published outside the draw context, and SetScreenConstants copies it into
  // register 0 of both banks. It outlives the test, so zeros are published again further down.
  FXHGPublishDepthVector(depth);
  struct Viewport {
    tl_int32 x, y, w, h;
    std::vector<float> screen;
  };
  // The last two screen values are x / w + 0.5 and y / h + 0.5: 640 / 640 + 0.5 = 1.5 in the
  // second row, 240 / 480 + 0.5 = 1.0 in the third. The first two stay 0.5 and -0.5.
  const Viewport viewports[] = {{0, 0, 64, 32, {0.5f, -0.5f, 0.5f, 0.5f}},
                                {640, 0, 640, 480, {0.5f, -0.5f, 1.5f, 0.5f}},
                                {0, 240, 640, 480, {0.5f, -0.5f, 0.5f, 1.0f}}};
  for (const Viewport& v : viewports) {
    Clean(s);
    // The rectangle holds edges, not sizes, so the second case has its right edge at 640 + 640 =
    // 1280.
    dc->SetViewportRect({v.x, v.y, v.x + v.w, v.y + v.h, 0.0f, 1.0f});
    common->SetScreenConstants(dc.get());
    EXPECT_EQ(v.screen, Reg(s->vertex, 19));
    EXPECT_EQ((std::vector<float>{100.0f, 99.9f, 100.0f, 0.1f}), Reg(s->vertex, 0));
    EXPECT_EQ((std::vector<float>{100.0f, 99.9f, 100.0f, 0.1f}), Reg(s->pixel, 0));
    EXPECT_EQ((std::vector<tl_uint32>{0, 19}), Dirty(s->vertex));
  }
  const tl_float32 zero[4] = {};
  FXHGPublishDepthVector(zero);

  common->SetViewportSizeConstant(1280.0f, 720.0f);
  // Width and height fill the first two components, and the other two are written as 0.
  EXPECT_EQ((std::vector<float>{1280.0f, 720.0f, 0, 0}), Reg(s->vertex, 21));
  tl_float32 view[16];
  for (int i = 0; i < 16; ++i) view[i] = static_cast<tl_float32>(i);
  // Row i of the matrix goes to vertex register 12 + i; checking the first and last rows pins down
  // both ends.
  common->SetViewMatrix(view);
  EXPECT_EQ((std::vector<float>{0, 1, 2, 3}), Reg(s->vertex, 12));
  EXPECT_EQ((std::vector<float>{12, 13, 14, 15}), Reg(s->vertex, 15));
}

TEST_F(FXHGShaderConstantsTest, DistortionSetModelConstantsFlagAndVectors) {
  hgdrawtest::ScopedDrawContext dc(device_, &system_);
  auto* dist = Get<ShaderConstant_FXHGDistortionEntity>(Make<ShaderConstant_FXHGDistortionEntitySeed>());
  dc->AttachConstants(dist);
  HGShaderConstantSet* s = dc->GetConstantSet();

  ShaderConstant_FXHGDistortionEntity::ModelParams p = {};
  const tl_float32 colour[4] = {0.25f, 0.5f, 0.75f, 1.0f};
  std::memcpy(p.colour, colour, sizeof colour);
  const tl_float32 sv[4] = {1.5f, 2.5f, 3.5f, 4.5f};
  std::memcpy(p.s, sv, sizeof sv);
  const tl_float32 a = 7.0f;
  // Copying the bytes keeps the float's bits whatever type the field has; the value comes out as
  // 7.0 in pixel 5.
  std::memcpy(&p.a, &a, sizeof a);
  const tl_float32 q[4] = {10, 20, 30, 40};
  struct Size {
    tl_float32 b;
    tl_float32 r;
  };
  // The second number is the reciprocal expected for the first: 4 gives 0.25, a negative size
  // gives 0, and a size of 0 gives a large finite number rather than infinity.
  for (const Size& c : {Size{0.0f, 2139095040.0f}, Size{-1.0f, 0.0f}, Size{4.0f, 0.25f}, Size{3.0f, 1.0f / 3.0f}}) {
    Clean(s);
    p.b = c.b;
    dist->SetModelConstants(p, q);
    EXPECT_EQ((std::vector<float>{7.0f, c.r, 0, 0}), Reg(s->pixel, 5)) << c.b;
    // The four values are spread over pixel 6 to 9, one per register in the first component, with
    // zeros behind.
    EXPECT_EQ((std::vector<float>{1.5f, 0, 0, 0}), Reg(s->pixel, 6));
    EXPECT_EQ((std::vector<float>{2.5f, 0, 0, 0}), Reg(s->pixel, 7));
    EXPECT_EQ((std::vector<float>{3.5f, 0, 0, 0}), Reg(s->pixel, 8));
    EXPECT_EQ((std::vector<float>{4.5f, 0, 0, 0}), Reg(s->pixel, 9));
    EXPECT_EQ((std::vector<float>{0.25f, 0.5f, 0.75f, 1.0f}), Reg(s->pixel, 20));
    // The fourth input, 40, is not passed on: that component is written as 0.
    EXPECT_EQ((std::vector<float>{10, 20, 30, 0}), Reg(s->vertex, 22));
    EXPECT_EQ((std::vector<tl_uint32>{5, 6, 7, 8, 9, 20}), Dirty(s->pixel));
    EXPECT_EQ((std::vector<tl_uint32>{22}), Dirty(s->vertex));
  }
  EXPECT_TRUE(std::isfinite(FXHGSizeReciprocal(0.0f)));

  // Any non-zero flag becomes 1.0, so 7 and 255 give the same register as 1.
  for (tl_uint8 flag : {tl_uint8{0}, tl_uint8{1}, tl_uint8{7}, tl_uint8{255}}) {
    dist->SetEffectFlag(flag);
    EXPECT_EQ((std::vector<float>{flag ? 1.0f : 0.0f, 0, 0, 0}), Reg(s->vertex, 26)) << int(flag);
  }
  const tl_float32 u[4] = {1, 2, 3, 4}, v[4] = {5, 6, 7, 8}, w[4] = {9, 10, 11, 12};
  Clean(s);
  // These are pixel 5 to 7 again, which SetModelConstants also writes, so whichever of the two is
  // called last decides their contents.
  dist->SetEffectVectors(u, v, w);
  EXPECT_EQ((std::vector<float>{1, 2, 3, 4}), Reg(s->pixel, 5));
  EXPECT_EQ((std::vector<float>{9, 10, 11, 12}), Reg(s->pixel, 7));
  EXPECT_EQ((std::vector<tl_uint32>{5, 6, 7}), Dirty(s->pixel));
  dist->SetExtraLightConstants(u, w);
  EXPECT_EQ((std::vector<float>{1, 2, 3, 4}), Reg(s->pixel, 11));
  EXPECT_EQ((std::vector<float>{9, 10, 11, 12}), Reg(s->pixel, 12));
}

TEST_F(FXHGShaderConstantsTest, MatrixSetsFillFourRowsAndAttachDisplacesOnlyOverlaps) {
  hgdrawtest::ScopedDrawContext dc(device_, &system_);
  auto* vc = Get<ShaderConstant_FXHGViewClipMtxEntity>(Make<ShaderConstant_FXHGViewClipMtxEntitySeed>());
  auto* wvc = Get<ShaderConstant_FXHGWorldViewClipMtxEntity>(Make<ShaderConstant_FXHGWorldViewClipMtxEntitySeed>());
  dc->AttachConstants(vc);
  dc->AttachConstants(wvc);
  EXPECT_NE(nullptr, vc->owner);  // no shared register: both stay attached
  tl_float32 m[16];
  // Counting from 1 makes row r start with 4 * r + 1, so a shifted or transposed row is easy to
  // tell.
  for (int i = 0; i < 16; ++i) m[i] = static_cast<tl_float32>(i + 1);
  HGShaderConstantSet* s = dc->GetConstantSet();
  // One matrix goes to both sets, yet each fills its own block: vertex 8 to 11 here, 4 to 7 for
  // the other.
  vc->SetMatrix(m);
  wvc->SetMatrix(m);
  EXPECT_EQ((std::vector<float>{1, 2, 3, 4}), Reg(s->vertex, 8));
  EXPECT_EQ((std::vector<float>{13, 14, 15, 16}), Reg(s->vertex, 11));
  EXPECT_EQ((std::vector<float>{1, 2, 3, 4}), Reg(s->vertex, 4));
  EXPECT_EQ((std::vector<float>{13, 14, 15, 16}), Reg(s->vertex, 7));

  // A second view-clip set shares every register with the first and displaces it.
  auto* other = Get<ShaderConstant_FXHGViewClipMtxEntity>(Make<ShaderConstant_FXHGViewClipMtxEntitySeed>());
  dc->AttachConstants(other);
  // Displacing a set clears its owner, while the set without shared registers keeps its own.
  EXPECT_EQ(nullptr, vc->owner);
  EXPECT_NE(nullptr, wvc->owner);
}

TEST_F(FXHGShaderConstantsTest, BlendModesSetTheirStatesInOrder) {
  hgdrawtest::ScopedDrawContext dc(device_, &system_);
  // The context is built on the stack rather than with Make, so its handle is taken by hand here
  // and must be freed by hand at the end.
  const tl_uint32 h = M()->AllocHandle();
  BlendOnlyContext context(&system_, h);
  context.drawContext = dc.get();
  // Device numbers: 27 blend enable, 171 blend operation, 19 source, 20 destination.
  struct Case {
    tl_uint32 kind;
    std::vector<std::string> calls;
  };
  // Kinds 1 to 3 turn blending on, then set operation, source and destination. Kinds 1 and 2
  // differ in the destination, 2 and 3 in the operation. Kind 4, 0 and the unknown 99 just turn
  // blending off.
  const Case cases[] = {
      {1, {"SetRenderState(27,1)", "SetRenderState(171,1)", "SetRenderState(19,5)", "SetRenderState(20,6)"}},
      {2, {"SetRenderState(27,1)", "SetRenderState(171,1)", "SetRenderState(19,5)", "SetRenderState(20,2)"}},
      {3, {"SetRenderState(27,1)", "SetRenderState(171,3)", "SetRenderState(19,5)", "SetRenderState(20,2)"}},
      {4, {"SetRenderState(27,0)"}},
      {0, {"SetRenderState(27,0)"}},
      {99, {"SetRenderState(27,0)"}},
  };
  for (const Case& c : cases) {
    // Each case sees its own calls alone. Kinds 0 and 99 follow with blending already off and
    // still expect the call, so an unchanged state is sent again.
    ClearCalls();
    context.SetBlendMode(c.kind);
    EXPECT_EQ(c.calls, CallsStarting("SetRenderState")) << c.kind;
  }
  // Off leaves the operation and factors of the last kind in the cache.
  context.SetBlendMode(3);
  context.SetBlendMode(0);
  // The cache has its own numbering: 27 is blend enable on the device, but here it still reads 2
  // after blending was turned off.
  EXPECT_EQ(0u, device_->GetRenderStateCached(25));
  EXPECT_EQ(2u, device_->GetRenderStateCached(27));
  EXPECT_EQ(1u, device_->GetRenderStateCached(30));

  context.CommitBlend(2);
  context.CommitBlend(0);
  // Both commits arrive, also the one whose kind turns blending off.
  EXPECT_EQ(2, context.commits);
  M()->FreeHandle(h);
}

}  // namespace ze4va_constants_test
