// Drawn pixels through the game draw context, on the OpenGL device (skipped where no GL
// context can be made): stage 16's alpha test keeps only the texels above 128, and a
// screenshot of the rendered target holds its colours after gamma.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>

#include "Platform/D3D9/D3D9Local.h"
#include "Platform/TestSupport/PlatformTestSupport.h"
#include "Source/DrawRender/ZarnDrawContext.h"
#include "Source/DrawRender/ZarnRenderTexture.h"
#include "Source/DrawRender/ZarnScreenShotEntity.h"
#include "Source/DrawRender/tests/RenderTestSupport.h"
#include "Source/Draw/ZarnCommandWriter.h"
#include "tools/shaderasm/ShaderAsm.h"

namespace render_pixel_test {

using namespace rendertest;

// Draws one textured quad through a ZarnDrawContext in stage 16 and reads the result back, once
// from the back buffer and once from a screenshot file. The fixture assembles the shaders from
// text, fills a two-texel texture and owns the context. Both tests share DrawStage16, which takes
// its viewport from the context, so a test that draws to its own target must bind the surface and
// viewport first. Without an OpenGL device the tests skip.
struct Vertex {
  float x, y, z, w, u, v;
};

class RenderPixelTest : public RenderFixture {
 protected:
  void SetUp() override {
    // The renderer choice is set only around the base SetUp, so it applies to the device made
    // there and does not carry over to later tests.
    D3D9LocalSetRenderer(D3D9LocalRenderer::kOpenGl);
    RenderFixture::SetUp();
    D3D9LocalClearRendererSetting();
  }
  void TearDown() override {
    // The deleter looks up the heap through system_, so the context has to go before the base
    // fixture is torn down.
    context_.reset();
    RenderFixture::TearDown();
  }
  template <class Shader>
  Shader* Assembled(Shader* shader, const char* source) {
    std::vector<std::uint32_t> tokens;
    std::string error;
    EXPECT_TRUE(shaderasm::Assemble(source, &tokens, &error)) << error;
    EXPECT_TRUE(shader->CreateFromByteCode(tokens.data()));
    return shader;
  }
  // A shader set whose pass 16 draws a texture through sampler 0.
  tl_uint32 TexturedSet() {
    const tl_uint32 context = Make<shadertest::ListContextSeed>(std::vector<tl_uint32>{}, nullptr);
    // The vertex shader passes the position through unchanged, so the quad's corners are given
    // directly in clip space.
    const tl_uint32 vs = Make<HGVertexShaderEntitySeed_TLVertexShader>(
        Assembled(factory_->CreateVertexShader(device_),
                  "vs_3_0\ndcl_position v0\ndcl_texcoord v1\ndcl_position o0\ndcl_texcoord o1\nmov o0, v0\n"
                  "mov o1, v1\n"));
    const tl_uint32 ps = Make<HGFragmentShaderEntitySeed_TLPixelShader>(Assembled(
        factory_->CreatePixelShader(device_), "ps_3_0\ndcl_texcoord v0.xy\ndcl_2d s0\ntexld r0, v0, s0\nmov oC0, r0\n"));
    TLGR::TLVertexDeclaration* d = factory_->CreateVertexDeclaration(device_);
    // The offsets follow Vertex: the four position floats fill bytes 0 to 15, and u, v start at
    // 16. A change to Vertex must be matched here.
    const TLGR::TLVertexElement elements[2] = {{0, 0, 3, 0, 0}, {0, 16, 1, 5, 0}};
    EXPECT_TRUE(d->Create(elements, 2));
    const tl_uint32 decl = Make<HGVertexDeclarationEntitySeed>(d);
    const tl_uint32 set = M()->AllocHandle();
    // The pass number has to match the stageIndex that DrawStage16 sets, or the draw would not
    // find these shaders.
    W()->CreateSeed<HGShaderSetEntitySeed>(set, context)->SetPass(16, decl, vs, ps, 1.0f);
    Replay();
    Track(set);
    return set;
  }
  // Two texels: red with alpha 100, green with alpha 200.
  tl_uint32 TwoTexels() {
    const tl_uint32 handle = Make<HGTextureEntitySeed_2D>(2u, 1u, 45u, 1u);
    auto* t = static_cast<TLGR::TLTexture2D*>(Get<HGTextureEntity>(handle)->GetTexture());
    D3DLOCKED_RECT locked = {};
    EXPECT_EQ(S_OK, t->GetD3DTexture()->LockRect(0, &locked, nullptr, 0));
    // The top byte is alpha: 0x64 is 100 and 0xC8 is 200, one on each side of the reference of
    // 128.
    const std::uint32_t texels[2] = {0x64FF0000u, 0xC800FF00u};
    std::memcpy(locked.pBits, texels, sizeof texels);
    t->GetD3DTexture()->UnlockRect(0);
    return handle;
  }
  // Stage 16 through the game context: the quad over the whole target, textured.
  void DrawStage16(ZarnDrawContext* c, tl_uint32 set, tl_uint32 texture) {
    // Index and mask must name the same stage and be set before BeginStage. Nothing in this helper
    // turns on an alpha test, so the one the tests observe comes from the game context.
    c->stageIndex = 16;
    c->stageMask = 1u << 16;
    c->BeginStage();
    c->SetRenderState(0, 0);  // no culling
    c->SetShaderSet(set);
    c->SetTexture(texture, 0);
    c->SetSamplerState(0, 4, 1);
    c->SetSamplerState(0, 5, 1);
    c->SetSamplerState(0, 6, 0);
    HGViewportRect viewport;
    c->GetViewportRect(&viewport);
    // The scissor follows the viewport, so the same helper covers both the back buffer and the 4 x
    // 2 target.
    const RECT scissor = {viewport.left, viewport.top, viewport.right, viewport.bottom};
    D3D()->SetScissorRect(&scissor);
    // u runs from 0 at the left edge to 1 at the right, so the left half shows the red texel and
    // the right half the green one.
    const Vertex quad[4] = {{-1, 1, 0.5f, 1, 0, 0}, {1, 1, 0.5f, 1, 1, 0}, {-1, -1, 0.5f, 1, 0, 1}, {1, -1, 0.5f, 1, 1, 1}};
    ASSERT_EQ(S_OK, D3D()->BeginScene());
    EXPECT_TRUE(c->DrawPrimitiveUP(4, 4, quad, sizeof(Vertex)));
    ASSERT_EQ(S_OK, D3D()->EndScene());
    c->SetShaderSet(0);
  }
  ZarnDrawContext* Context() {
    const tl_uint32 f = Make<ZarnDrawContextFactoryEntitySeed>(env_->GetEntityHandle());
    context_.reset(static_cast<ZarnDrawContext*>(Get<ZarnDrawContextFactoryEntity>(f)->CreateDrawContext(device_)));
    return context_.get();
  }
  std::uint32_t Pixel(IDirect3DSurface9* surface, int x, int y) {
    std::vector<unsigned char> bytes;
    int pitch = 0;
    EXPECT_TRUE(D3D9LocalPixels(surface, &bytes, &pitch));
    std::uint32_t p = 0;
    // Assumes four bytes a pixel. Rows are pitch bytes apart, which may be more than width * 4.
    std::memcpy(&p, &bytes[static_cast<size_t>(y * pitch + x * 4)], 4);
    return p;
  }
  struct Deleter {
    HGSystem* system;
    // The context goes back to the system's entity heap, so the unique_ptr cannot use plain
    // delete.
    void operator()(ZarnDrawContext* c) const { TLDeleteToHeap(c, HGGetEntityHeap(system)); }
  };
  std::unique_ptr<ZarnDrawContext, Deleter> context_{nullptr, Deleter{&system_}};
};

TEST_F(RenderPixelTest, StageSixteenKeepsOnlyTheTexelsAboveTheAlphaReference) {
  if (!D3D9LocalUsesGl(D3D())) GTEST_SKIP() << "no OpenGL context: " << D3D9LocalGlUnavailableReason();
  const tl_uint32 set = TexturedSet();
  const tl_uint32 texture = TwoTexels();
  D3D()->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
  DrawStage16(Context(), set, texture);
  IDirect3DSurface9* back = nullptr;
  D3D()->GetBackBuffer(0, 0, 0, &back);
  // The OR sets the alpha byte on both sides of the comparison, so only the colour counts: still
  // the black of the clear.
  EXPECT_EQ(0xFF000000u, Pixel(back, 8, 16) | 0xFF000000u);  // alpha 100: tested away
  EXPECT_EQ(0x0000FF00u, Pixel(back, 56, 16) & 0x00FFFFFFu);   // alpha 200: drawn
  // GetBackBuffer added a reference, which has to be given back.
  back->Release();
}

TEST_F(RenderPixelTest, AScreenshotOfARenderedTargetHoldsItsColoursAfterGamma) {
  if (!D3D9LocalUsesGl(D3D())) GTEST_SKIP() << "no OpenGL context: " << D3D9LocalGlUnavailableReason();
  const tl_uint32 set = TexturedSet();
  const tl_uint32 texels = TwoTexels();
  const ZarnTextureCreateRecord creation = {0, 1, 0, 0};
  ZarnSurfaceRecord record = {};
  record.flags[0] = 1;
  const tl_uint32 target = CreateRenderTexture(&system_, 4, 2, 6, creation, record);
  const tl_uint32 surface = CreateTextureSurface(&system_, target);
  Replay();
  Track(target);
  Track(surface);

  ZarnDrawContext* c = Context();
  const tl_uint32 colour[4] = {surface, 0, 0, 0};
  c->SetSurfaces(colour, 0);
  const HGViewportRect full = {0, 0, 4, 2, 0.0f, 1.0f};
  c->SetViewportRect(full);
  // Depth is switched off because this test clears only the colour target.
  D3D()->SetRenderState(D3DRS_ZENABLE, 0);
  D3D()->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF808080u, 1.0f, 0);
  DrawStage16(c, set, texels);
  c->RestoreSurfaces();

  gwtest::ScratchFolder folder("gw-render-shot");
  std::string name;
  const tl_uint32 shot = Make<LocalShotEntitySeed>(&name);
  // This packet hands the shot the surface it reads. It and the report name take effect at the
  // Replay() below, so both must come before the capture.
  W()->BeginPacket(70, shot);
  W()->PutU32(surface);
  W()->EndPacket();
  NS_ZARN::HGCommandWriter::SetScreenShotReportName(W(), shot, u"rendered");
  Replay();
  {
    InFolder in(folder.Path());
    Get<ZarnScreenShotEntity>(shot)->CaptureScreenShot();
  }
  EXPECT_EQ("cap_dbgrep:/rendered", name);
  const std::string bmp = gwtest::ReadFile(folder.Path("rendered.bmp"));
  // Four pixels of 3 bytes make a 12-byte row, already a multiple of 4, so the two rows need no
  // padding.
  ASSERT_EQ(54u + 12 * 2, bmp.size());
  // Bottom row first: grey 128 became 110 where the texels were tested away, green
  // stays (0, 255, 0) where they were drawn.
  const unsigned char* p = reinterpret_cast<const unsigned char*>(bmp.data()) + 54;
  EXPECT_EQ(110, p[0]);
  EXPECT_EQ(110, p[1]);
  EXPECT_EQ(110, p[2]);
  // Bytes 9 to 11 are the fourth pixel of the bottom row, stored blue, green, red.
  EXPECT_EQ(0, p[9]);
  EXPECT_EQ(255, p[10]);
  EXPECT_EQ(0, p[11]);
}

}  // namespace render_pixel_test
