// The GL device's test fixture: a headless device that draws with OpenGL (the test is
// skipped, with the reason, where no GL context can be made), shaders from assembly,
// and quads in Direct3D's screen coordinates.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "Platform/D3D9/D3D9.h"
#include "Platform/D3D9/D3D9Local.h"
#include "Platform/Window/Win32Window.h"
#include "tools/shaderasm/ShaderAsm.h"

namespace gwtest {

struct GlDevice {
  IDirect3D9* d3d = nullptr;
  IDirect3DDevice9* device = nullptr;
  // The device draws with OpenGL unless `renderer` asks for the memory-only one.
  explicit GlDevice(UINT w = 16, UINT h = 16, D3DFORMAT format = D3DFMT_A8R8G8B8, bool depth = true,
                    D3D9LocalRenderer renderer = D3D9LocalRenderer::kOpenGl) {
    WindowLocalSetHeadless(true);
    D3D9LocalSetRenderer(renderer);
    d3d = Direct3DCreate9(D3D_SDK_VERSION);
    D3DPRESENT_PARAMETERS pp = {};
    pp.BackBufferWidth = w;
    pp.BackBufferHeight = h;
    pp.BackBufferFormat = format;
    pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
    pp.Windowed = TRUE;
    pp.EnableAutoDepthStencil = depth;
    pp.AutoDepthStencilFormat = D3DFMT_D24S8;
    EXPECT_EQ(S_OK, d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &device));
    D3D9LocalClearRendererSetting();
  }
  ~GlDevice() {
    if (device) {
      EXPECT_EQ(0u, D3D9LocalGlErrors(device)) << "GL errors met";
      EXPECT_EQ(0u, device->Release());
    }
    d3d->Release();
    WindowLocalReset();
  }
  bool Gl() const { return device && D3D9LocalUsesGl(device); }
  IDirect3DSurface9* BackBuffer() {
    IDirect3DSurface9* s = nullptr;
    device->GetBackBuffer(0, 0, 0, &s);
    s->Release();
    return s;
  }
};

#define GW_REQUIRE_GL(f)                                                                            \
  do {                                                                                              \
    if (!(f).Gl()) GTEST_SKIP() << "no OpenGL context can be made: " << D3D9LocalGlUnavailableReason(); \
  } while (0)

inline std::vector<std::uint32_t> Assembled(const std::string& source) {
  std::vector<std::uint32_t> tokens;
  std::string error;
  EXPECT_TRUE(shaderasm::Assemble(source, &tokens, &error)) << error;
  return tokens;
}

inline IDirect3DVertexShader9* VertexShader(IDirect3DDevice9* device, const std::string& source) {
  const auto tokens = Assembled(source);
  IDirect3DVertexShader9* s = nullptr;
  EXPECT_EQ(S_OK, device->CreateVertexShader(reinterpret_cast<const DWORD*>(tokens.data()),
                                             static_cast<UINT>(tokens.size() * 4), &s));
  return s;
}

inline IDirect3DPixelShader9* PixelShader(IDirect3DDevice9* device, const std::string& source) {
  const auto tokens = Assembled(source);
  IDirect3DPixelShader9* s = nullptr;
  EXPECT_EQ(S_OK, device->CreatePixelShader(reinterpret_cast<const DWORD*>(tokens.data()),
                                            static_cast<UINT>(tokens.size() * 4), &s));
  return s;
}

// A vertex: clip position (x, y, z, 1) and texture coordinates.
struct QuadVertex {
  float x, y, z, w, u, v;
};

// Position float4 and texcoord0 float2.
inline IDirect3DVertexDeclaration9* QuadDeclaration(IDirect3DDevice9* device) {
  const D3DVERTEXELEMENT9 elements[] = {{0, 0, 3, 0, 0, 0}, {0, 16, 1, 0, 5, 0}, {0xFF, 0, D3DDECLTYPE_UNUSED, 0, 0, 0}};
  IDirect3DVertexDeclaration9* d = nullptr;
  EXPECT_EQ(S_OK, device->CreateVertexDeclaration(elements, &d));
  return d;
}

// The quad covering Direct3D screen rectangle [x0, x1) x [y0, y1) of a w x h target
// (pixel centres on whole coordinates), with texture coordinates u0..u1, v0..v1.
inline void DrawQuad(IDirect3DDevice9* device, UINT w, UINT h, float x0, float y0, float x1, float y1, float z,
                     float u0 = 0, float v0 = 0, float u1 = 1, float v1 = 1) {
  auto cx = [&](float x) { return x / static_cast<float>(w) * 2.0f - 1.0f; };
  auto cy = [&](float y) { return 1.0f - y / static_cast<float>(h) * 2.0f; };
  const QuadVertex quad[4] = {{cx(x0), cy(y0), z, 1, u0, v0},
                              {cx(x1), cy(y0), z, 1, u1, v0},
                              {cx(x0), cy(y1), z, 1, u0, v1},
                              {cx(x1), cy(y1), z, 1, u1, v1}};
  EXPECT_EQ(S_OK, device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(QuadVertex)));
}

constexpr const char kPassVertexShader[] =
    "vs_3_0\n"
    "dcl_position v0\n"
    "dcl_texcoord0 v1\n"
    "dcl_position o0\n"
    "dcl_texcoord0 o1\n"
    "mov o0, v0\n"
    "mov o1, v1\n";
// The colour of constant c0.
constexpr const char kConstantPixelShader[] =
    "ps_3_0\n"
    "mov oC0, c0\n";
// The texture of sampler 0 at texcoord 0.
constexpr const char kTexturePixelShader[] =
    "ps_3_0\n"
    "dcl_texcoord0 v0\n"
    "dcl_2d s0\n"
    "texld r0, v0, s0\n"
    "mov oC0, r0\n";

}  // namespace gwtest
