#include <gtest/gtest.h>

#include "Platform/D3D9/D3D9TestSupport.h"
#include "Platform/D3D9/tests/D3D9GlTestSupport.h"

namespace d3d9_gl_test {

using gwtest::GlDevice;

TEST(D3D9GlDevice, ClearReadsBackTheClearColourExactly) {
  GlDevice f(8, 4);
  GW_REQUIRE_GL(f);
  IDirect3DSurface9* bb = f.BackBuffer();
  EXPECT_EQ(S_OK, f.device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0x80402010u,
                                  0.25f, 7));
  const RECT r = {2, 1, 5, 3};
  EXPECT_EQ(S_OK, f.device->Clear(1, &r, D3DCLEAR_TARGET, 0xFF00FF7Fu, 0, 0));
  EXPECT_TRUE(gwtest::SurfacePixelsAre(bb, "gl_clear", [&](UINT x, UINT y) {
    return x >= 2 && x < 5 && y >= 1 && y < 3 ? 0xFF00FF7Fu : 0x80402010u;
  }));
  IDirect3DSurface9* depth = nullptr;
  ASSERT_EQ(S_OK, f.device->GetDepthStencilSurface(&depth));
  std::vector<unsigned char> bytes;
  int pitch = 0;
  ASSERT_TRUE(D3D9LocalPixels(depth, &bytes, &pitch));
  std::uint32_t v;
  std::memcpy(&v, bytes.data(), 4);
  EXPECT_EQ(v, (static_cast<std::uint32_t>(0.25 * 0xFFFFFF + 0.5) << 8) | 7u);
  depth->Release();
}

}  // namespace d3d9_gl_test

namespace d3d9_gl_test {

using gwtest::DrawQuad;
using gwtest::Pixel32;

// The device set up to draw quads with the pass-through vertex shader and a pixel shader.
struct QuadSetup {
  IDirect3DDevice9* device;
  IDirect3DVertexShader9* vs;
  IDirect3DPixelShader9* ps;
  IDirect3DVertexDeclaration9* declaration;
  QuadSetup(IDirect3DDevice9* d, const char* pixelShader) : device(d) {
    vs = gwtest::VertexShader(d, gwtest::kPassVertexShader);
    ps = gwtest::PixelShader(d, pixelShader);
    declaration = gwtest::QuadDeclaration(d);
    d->SetVertexShader(vs);
    d->SetPixelShader(ps);
    d->SetVertexDeclaration(declaration);
  }
  ~QuadSetup() {
    device->SetVertexShader(nullptr);
    device->SetPixelShader(nullptr);
    device->SetVertexDeclaration(nullptr);
    if (vs) vs->Release();
    if (ps) ps->Release();
    if (declaration) declaration->Release();
  }
  void Colour(DWORD argb) {
    const float c[4] = {((argb >> 16) & 0xFF) / 255.0f, ((argb >> 8) & 0xFF) / 255.0f, (argb & 0xFF) / 255.0f,
                        (argb >> 24) / 255.0f};
    device->SetPixelShaderConstantF(0, c, 1);
  }
};

TEST(D3D9GlDevice, TriangleCoversThePixelsDirect3DsRulesSay) {
  GlDevice f(16, 16);
  GW_REQUIRE_GL(f);
  QuadSetup q(f.device, gwtest::kConstantPixelShader);
  f.device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  f.device->SetRenderState(D3DRS_ZENABLE, 0);
  ASSERT_EQ(S_OK, f.device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1, 0));
  ASSERT_EQ(S_OK, f.device->BeginScene());
  q.Colour(0xFFFF0000u);
  // Screen (2, 2), (14, 2), (2, 14): pixel centres sit on whole coordinates.
  auto clip = [](float x, float y) { return gwtest::QuadVertex{x / 8 - 1, 1 - y / 8, 0.5f, 1, 0, 0}; };
  const gwtest::QuadVertex triangle[3] = {clip(1.5f, 1.5f), clip(13.5f, 1.5f), clip(1.5f, 13.5f)};
  ASSERT_EQ(S_OK, f.device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, triangle, sizeof(gwtest::QuadVertex)));
  // A square from 9.6 to 11.4: Direct3D covers the pixels whose centres 10 and 11 it holds.
  q.Colour(0xFF00FF00u);
  DrawQuad(f.device, 16, 16, 9.6f, 9.6f, 11.4f, 11.4f, 0.5f);
  ASSERT_EQ(S_OK, f.device->EndScene());
  struct Sample {
    int x, y;
    std::uint32_t colour;
  };
  const Sample samples[] = {
      {2, 2, 0xFFFF0000u},   {3, 3, 0xFFFF0000u},  {12, 2, 0xFFFF0000u}, {2, 12, 0xFFFF0000u},
      {6, 6, 0xFFFF0000u},   {1, 1, 0xFF000000u},  {14, 2, 0xFF000000u}, {2, 14, 0xFF000000u},
      {8, 8, 0xFF000000u},   {15, 15, 0xFF000000u}, {10, 10, 0xFF00FF00u}, {11, 11, 0xFF00FF00u},
      {10, 11, 0xFF00FF00u}, {9, 10, 0xFF000000u}, {12, 11, 0xFF000000u}, {11, 9, 0xFF000000u},
  };
  for (const Sample& s : samples) {
    EXPECT_EQ(Pixel32(f.BackBuffer(), s.x, s.y), s.colour) << s.x << "," << s.y;
  }
}

TEST(D3D9GlDevice, ConstantsSetBeforeAndBetweenDrawsReachTheirDraws) {
  GlDevice f(8, 8);
  GW_REQUIRE_GL(f);
  QuadSetup q(f.device, "ps_3_0\nadd oC0, c0, c5\n");
  const float zero[4] = {0, 0, 0, 0};
  f.device->SetPixelShaderConstantF(5, zero, 1);
  f.device->SetRenderState(D3DRS_ZENABLE, 0);
  ASSERT_EQ(S_OK, f.device->BeginScene());
  q.Colour(0xFFFF0000u);
  DrawQuad(f.device, 8, 8, 0, 0, 4, 8, 0);
  q.Colour(0xFF0000FFu);
  DrawQuad(f.device, 8, 8, 4, 0, 8, 4, 0);
  const float green[4] = {0, 1, 0, 0};
  f.device->SetPixelShaderConstantF(5, green, 1);
  DrawQuad(f.device, 8, 8, 4, 4, 8, 8, 0);
  ASSERT_EQ(S_OK, f.device->EndScene());
  EXPECT_TRUE(gwtest::SurfacePixelsAre(f.BackBuffer(), "gl_constants", [](UINT x, UINT y) {
    return x < 4 ? 0xFFFF0000u : y < 4 ? 0xFF0000FFu : 0xFF00FFFFu;
  }));
}

TEST(D3D9GlDevice, RefusedProgramsAndUndrawableDrawsLeaveTheTarget) {
  GlDevice f(4, 4);
  GW_REQUIRE_GL(f);
  const DWORD unknownOpcode[] = {D3DPS_VERSION(3, 0), 0x12345678u, D3DSHADER_END};
  const DWORD noEnd[] = {D3DPS_VERSION(3, 0), 0x00000001u, 0x00000001u};
  const DWORD wrongKind[] = {D3DVS_VERSION(3, 0), D3DSHADER_END};
  IDirect3DPixelShader9* ps = nullptr;
  EXPECT_EQ(D3DERR_INVALIDCALL, f.device->CreatePixelShader(unknownOpcode, sizeof unknownOpcode, &ps));
  EXPECT_EQ(D3DERR_INVALIDCALL, f.device->CreatePixelShader(noEnd, sizeof noEnd, &ps));
  EXPECT_EQ(D3DERR_INVALIDCALL, f.device->CreatePixelShader(wrongKind, sizeof wrongKind, &ps));
  EXPECT_EQ(D3DERR_INVALIDCALL, f.device->CreatePixelShader(unknownOpcode, 8, &ps)) << "length cuts the program";
  EXPECT_EQ(ps, nullptr);
  // With no pixel shader bound the draw is recorded but not rasterised.
  IDirect3DVertexShader9* vs = gwtest::VertexShader(f.device, gwtest::kPassVertexShader);
  IDirect3DVertexDeclaration9* declaration = gwtest::QuadDeclaration(f.device);
  f.device->SetVertexShader(vs);
  f.device->SetVertexDeclaration(declaration);
  ASSERT_EQ(S_OK, f.device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF102030u, 1, 0));
  ASSERT_EQ(S_OK, f.device->BeginScene());
  DrawQuad(f.device, 4, 4, 0, 0, 4, 4, 0);
  ASSERT_EQ(S_OK, f.device->EndScene());
  EXPECT_EQ(D3D9LocalDraws(f.device).size(), 1u);
  EXPECT_TRUE(gwtest::SurfacePixelsAre(f.BackBuffer(), "gl_refused", [](UINT, UINT) { return 0xFF102030u; }));
  f.device->SetVertexShader(nullptr);
  f.device->SetVertexDeclaration(nullptr);
  vs->Release();
  declaration->Release();
}

TEST(D3D9GlDevice, UnchangedStatesCostNoGlCall) {
  GlDevice f(4, 4);
  GW_REQUIRE_GL(f);
  QuadSetup q(f.device, gwtest::kConstantPixelShader);
  q.Colour(0xFFFFFFFFu);
  ASSERT_EQ(S_OK, f.device->BeginScene());
  DrawQuad(f.device, 4, 4, 0, 0, 4, 4, 0);
  const std::uint64_t afterFirst = D3D9LocalGlStateCalls(f.device);
  EXPECT_GT(afterFirst, 0u);
  f.device->SetRenderState(D3DRS_ALPHABLENDENABLE, 0);  // the value it has
  f.device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
  DrawQuad(f.device, 4, 4, 0, 0, 4, 4, 0);
  EXPECT_EQ(D3D9LocalGlStateCalls(f.device), afterFirst);
  f.device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  DrawQuad(f.device, 4, 4, 0, 0, 4, 4, 0);
  const std::uint64_t afterCull = D3D9LocalGlStateCalls(f.device);
  EXPECT_GT(afterCull, afterFirst);
  EXPECT_LE(afterCull - afterFirst, 2u) << "only the cull group is sent";
  ASSERT_EQ(S_OK, f.device->EndScene());
}

}  // namespace d3d9_gl_test

namespace d3d9_gl_test {

TEST(D3DXCompileShader, FailsWithTheCompilersTextNeverWithAnEmptyProgram) {
  struct Case {
    const char* source;
    const char* profile;
    const char* text;
  };
  const Case cases[] = {
      {"float4 main() : COLOR { return 0; }", "ps_2_0", "makes no code"},
      {"float4 main( : COLOR { return 0; }", "ps_3_0", "error"},
      {"float4 main() : COLOR { return 0; }", "ps_9_9", "unknown profile"},
  };
  for (const Case& c : cases) {
    ID3DXBuffer* code = nullptr;
    ID3DXBuffer* errors = nullptr;
    EXPECT_EQ(D3DXERR_INVALIDDATA, D3DXCompileShader(c.source, static_cast<UINT>(std::strlen(c.source)), nullptr,
                                                     nullptr, "main", c.profile, 0, &code, &errors, nullptr));
    EXPECT_EQ(code, nullptr);
    ASSERT_NE(errors, nullptr);
    const std::string text(static_cast<const char*>(errors->GetBufferPointer()));
    EXPECT_NE(text.find(c.text), std::string::npos) << text;
    errors->Release();
  }
}

}  // namespace d3d9_gl_test
