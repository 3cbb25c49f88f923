// A frame of 2000 small quads from one vertex buffer: each draw sets a new colour
// constant and flips blending; every tenth changes the cull mode and every draw sets
// the depth function to the value it already has (a set that must cost no GL call).
// The frame ends with the back buffer read back, so that the GL mode's rasterising is
// in the time. Argument 1 draws with OpenGL, 0 in memory only, 2 in memory only without the
// call log and the recorded draws (as the game runs the device).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Platform/D3D9/D3D9.h"
#include "Platform/D3D9/D3D9Local.h"
#include "Platform/Window/Win32Window.h"
#include "tools/shaderasm/ShaderAsm.h"

namespace {

constexpr int kDraws = 2000;
constexpr UINT kSide = 256;

struct Vertex {
  float x, y, z, w;
};

template <class S, class F>
S* Make(const char* source, F&& create) {
  std::vector<std::uint32_t> tokens;
  std::string error;
  if (!shaderasm::Assemble(source, &tokens, &error)) return nullptr;
  S* shader = nullptr;
  create(reinterpret_cast<const DWORD*>(tokens.data()), static_cast<UINT>(tokens.size() * 4), &shader);
  return shader;
}

void BM_FrameOf2000Draws(benchmark::State& state) {
  const bool gl = state.range(0) == 1;
  // The recording setting is the process's: given back however the case ends.
  struct KeepRecording {
    bool keep = D3D9LocalIsRecording();
    ~KeepRecording() { D3D9LocalSetRecording(keep); }
  } restore;
  D3D9LocalSetRecording(state.range(0) != 2);
  WindowLocalSetHeadless(true);
  D3D9LocalSetRenderer(gl ? D3D9LocalRenderer::kOpenGl : D3D9LocalRenderer::kMemoryOnly);
  IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
  D3DPRESENT_PARAMETERS pp = {};
  pp.BackBufferWidth = pp.BackBufferHeight = kSide;
  pp.BackBufferFormat = D3DFMT_X8R8G8B8;
  pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
  pp.Windowed = TRUE;
  pp.EnableAutoDepthStencil = TRUE;
  pp.AutoDepthStencilFormat = D3DFMT_D24S8;
  IDirect3DDevice9* device = nullptr;
  if (!d3d || d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &device) < 0) {
    state.SkipWithError("no device");
    return;
  }
  D3D9LocalClearRendererSetting();
  if (gl && !D3D9LocalUsesGl(device)) {
    state.SkipWithError(("no OpenGL context: " + D3D9LocalGlUnavailableReason()).c_str());
    device->Release();
    d3d->Release();
    return;
  }
  auto* vs = Make<IDirect3DVertexShader9>("vs_3_0\ndcl_position v0\ndcl_position o0\nmov o0, v0\n",
                                          [&](const DWORD* t, UINT n, IDirect3DVertexShader9** out) {
                                            device->CreateVertexShader(t, n, out);
                                          });
  auto* ps = Make<IDirect3DPixelShader9>("ps_3_0\nmov oC0, c0\n", [&](const DWORD* t, UINT n, IDirect3DPixelShader9** out) {
    device->CreatePixelShader(t, n, out);
  });
  const D3DVERTEXELEMENT9 elements[] = {{0, 0, 3, 0, 0, 0}, {0xFF, 0, D3DDECLTYPE_UNUSED, 0, 0, 0}};
  IDirect3DVertexDeclaration9* declaration = nullptr;
  device->CreateVertexDeclaration(elements, &declaration);
  // 2000 quads on a 50x40 grid, as triangle lists.
  IDirect3DVertexBuffer9* vb = nullptr;
  device->CreateVertexBuffer(kDraws * 6 * sizeof(Vertex), 0, 0, D3DPOOL_MANAGED, &vb, nullptr);
  void* p = nullptr;
  vb->Lock(0, 0, &p, 0);
  auto* v = static_cast<Vertex*>(p);
  for (int i = 0; i < kDraws; ++i) {
    const float x0 = -1 + (i % 50) * 0.04f, y0 = -1 + (i / 50) * 0.05f, x1 = x0 + 0.06f, y1 = y0 + 0.07f;
    const Vertex quad[6] = {{x0, y0, 0.5f, 1}, {x1, y0, 0.5f, 1}, {x0, y1, 0.5f, 1},
                            {x0, y1, 0.5f, 1}, {x1, y0, 0.5f, 1}, {x1, y1, 0.5f, 1}};
    for (int k = 0; k < 6; ++k) v[i * 6 + k] = quad[k];
  }
  vb->Unlock();
  device->SetVertexShader(vs);
  device->SetPixelShader(ps);
  device->SetVertexDeclaration(declaration);
  device->SetStreamSource(0, vb, 0, sizeof(Vertex));
  device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  IDirect3DSurface9* bb = nullptr;
  device->GetBackBuffer(0, 0, 0, &bb);
  std::vector<unsigned char> pixels;
  const std::uint64_t callsBefore = D3D9LocalGlStateCalls(device);
  for (auto _ : state) {
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1, 0);
    device->BeginScene();
    for (int i = 0; i < kDraws; ++i) {
      const float colour[4] = {(i % 7) / 7.0f, (i % 11) / 11.0f, (i % 13) / 13.0f, 0.5f};
      device->SetPixelShaderConstantF(0, colour, 1);
      device->SetRenderState(D3DRS_ALPHABLENDENABLE, i & 1);
      device->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
      if (i % 10 == 0) device->SetRenderState(D3DRS_CULLMODE, (i / 10) % 2 ? D3DCULL_NONE : D3DCULL_CCW);
      device->DrawPrimitive(D3DPT_TRIANGLELIST, static_cast<UINT>(i * 6), 2);
    }
    device->EndScene();
    D3D9LocalPixels(bb, &pixels, nullptr);
    D3D9LocalClearCalls(device);  // the call log and recorded draws do not grow without end
  }
  state.counters["per_draw"] =
      benchmark::Counter(kDraws, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.counters["gl_state_calls_per_frame"] =
      static_cast<double>(D3D9LocalGlStateCalls(device) - callsBefore) / static_cast<double>(state.iterations());
  bb->Release();
  device->SetVertexShader(nullptr);
  device->SetPixelShader(nullptr);
  device->SetVertexDeclaration(nullptr);
  device->SetStreamSource(0, nullptr, 0, 0);
  vs->Release();
  ps->Release();
  declaration->Release();
  vb->Release();
  device->Release();
  d3d->Release();
  WindowLocalReset();
}
BENCHMARK(BM_FrameOf2000Draws)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace
