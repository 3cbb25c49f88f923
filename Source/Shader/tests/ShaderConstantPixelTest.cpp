// Constants reach the pixels of their own draw: two draws through one constant block,
// its value changed between them, on the OpenGL device (skipped where no GL context can
// be made).
#include <gtest/gtest.h>

#include <cstdint>

#include "Platform/D3D9/D3D9Local.h"
#include "Source/Shader/ShaderConstantLight.h"
#include "Source/Shader/tests/ShaderTestSupport.h"
#include "tools/shaderasm/ShaderAsm.h"

namespace shader_constant_pixel_test {

using namespace NS_ZARN;
using namespace TLHG;

class PixelTest : public shadertest::ShaderFixture {
 protected:
  // The renderer must be chosen before the base SetUp, which works under that setting. It is
  // cleared straight afterwards so that the choice does not carry over to other tests in the same
  // process.
  void SetUp() override {
    D3D9LocalSetRenderer(D3D9LocalRenderer::kOpenGl);
    ShaderFixture::SetUp();
    D3D9LocalClearRendererSetting();
  }
  // Returns the shader it was given so that the call can sit inside a Make expression. Failures
  // are reported with EXPECT because ASSERT cannot be used in a function that returns a value.
  template <class Shader>
  Shader* Assembled(Shader* shader, const char* source) {
    std::vector<std::uint32_t> tokens;
    std::string error;
    EXPECT_TRUE(shaderasm::Assemble(source, &tokens, &error)) << error;
    EXPECT_TRUE(shader->CreateFromByteCode(tokens.data()));
    return shader;
  }
  // Reads one back-buffer pixel as 0xAARRGGBB. Rows are pitch bytes apart and pixels 4 bytes, so
  // (8, 16) starts at 16 * pitch + 32. GetBackBuffer adds a reference, hence the Release.
  std::uint32_t Pixel(int x, int y) {
    IDirect3DSurface9* back = nullptr;
    D3D()->GetBackBuffer(0, 0, 0, &back);
    std::vector<unsigned char> bytes;
    int pitch = 0;
    EXPECT_TRUE(D3D9LocalPixels(back, &bytes, &pitch));
    back->Release();
    std::uint32_t p = 0;
    std::memcpy(&p, &bytes[static_cast<size_t>(y * pitch + x * 4)], 4);
    return p;
  }
};

struct Vertex {
  float x, y, z, w;
};

TEST_F(PixelTest, EachDrawShowsTheColourMultiplierSetBeforeIt) {
  if (!D3D9LocalUsesGl(D3D())) GTEST_SKIP() << "no OpenGL context: " << D3D9LocalGlUnavailableReason();
  const tl_uint32 dir = Make<ShaderConstant_DirLightEntitySeed>();
  const tl_uint32 context = Make<shadertest::ListContextSeed>(std::vector<tl_uint32>{dir}, nullptr);
  const tl_uint32 vs = Make<HGVertexShaderEntitySeed_TLVertexShader>(Assembled(
      factory_->CreateVertexShader(device_), "vs_3_0\ndcl_position v0\ndcl_position o0\nmov o0, v0\n"));
  // The pixel shader outputs PS c139 unchanged, so the colour on screen is the multiplier itself.
  const tl_uint32 ps = Make<HGFragmentShaderEntitySeed_TLPixelShader>(
      Assembled(factory_->CreatePixelShader(device_), "ps_3_0\nmov oC0, c139\n"));
  TLGR::TLVertexDeclaration* d = factory_->CreateVertexDeclaration(device_);
  const TLGR::TLVertexElement position = {0, 0, 3, 0, 0};
  ASSERT_TRUE(d->Create(&position, 1));
  const tl_uint32 decl = Make<HGVertexDeclarationEntitySeed>(d);
  const tl_uint32 set = M()->AllocHandle();
  W()->CreateSeed<HGShaderSetEntitySeed>(set, context)->SetPass(0, decl, vs, ps, 1.0f);
  // The shader set has to exist before SetShaderSet names it below.
  Replay();
  Track(set);

  // Depth testing and culling are off so that neither can hide a quad.
  D3D()->SetRenderState(D3DRS_ZENABLE, 0);
  D3D()->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  D3D()->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
  hgdrawtest::ScopedDrawContext dc(device_, &system_);
  dc->stageIndex = 0;
  dc->SetShaderSet(set);
  auto* light = Get<ShaderConstant_DirLightEntity>(dir);
  // Positions are already in clip space, as the vertex shader only copies them: this quad covers x
  // from -1 to 0, the next one 0 to 1.
  const Vertex left[4] = {{-1, 1, 0.5f, 1}, {0, 1, 0.5f, 1}, {-1, -1, 0.5f, 1}, {0, -1, 0.5f, 1}};
  const Vertex right[4] = {{0, 1, 0.5f, 1}, {1, 1, 0.5f, 1}, {0, -1, 0.5f, 1}, {1, -1, 0.5f, 1}};
  ASSERT_EQ(S_OK, D3D()->BeginScene());
  light->SetColorMultiplier({1, 0, 0, 1});
  EXPECT_TRUE(dc->DrawPrimitiveUP(4, 4, left, sizeof(Vertex)));
  // Changed between two draws of the same scene. If constants were sent just once for both, the
  // halves would share a colour.
  light->SetColorMultiplier({0, 0, 1, 1});
  EXPECT_TRUE(dc->DrawPrimitiveUP(4, 4, right, sizeof(Vertex)));
  ASSERT_EQ(S_OK, D3D()->EndScene());
  dc->SetShaderSet(0);
  // Column 8 lies in the left quad and column 56 in the right one.
  EXPECT_EQ(0xFFFF0000u, Pixel(8, 16));
  EXPECT_EQ(0xFF0000FFu, Pixel(56, 16));
}

}  // namespace shader_constant_pixel_test
