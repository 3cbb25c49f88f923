// The sample world's frame drawn with OpenGL on Mesa beside a reference frame on the same
// driver, side by side in each iteration: the reference frame is a device of this process
// on EGL (surfaceless, Mesa's software renderer) with the game's back buffer (1280 x 720,
// X8R8G8B8, a D24S8 depth buffer) that clears it, draws one full-screen textured quad
// (a 1280 x 720 texture) and presents; the world frame is the real program's, headless
// on OpenGL, in the block m10_00_00_00 (entered at the title the way the program checks
// do), its GL frame measured by the frame report after frame kReportAt. Both with
// LP_NUM_THREADS=2 (what the program checks give Mesa), both timed by GL's elapsed-time
// queries around each pass and counted by its fragment-shader invocations where the
// driver counts them. Per iteration: the reference's median of kReferenceFrames frames
// before the run and as many after it, then the ratio of the pair.
//   world_gl_ms            the world frame's GL time (the sum of its passes);
//   reference_gl_ms        the reference frame's;
//   ratio                  world / reference (the target: at most 6);
//   world_passes           the world frame's passes;
//   fragments_per_pixel    the world frame's invocations over the window's 921,600 pixels
//                          (the target: at most 4);
//   reference_fragments_per_pixel  the same of the reference frame (about 1).
// Counters are medians over the iterations; the iteration's time is the world frame's GL time.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "Platform/D3D9/D3D9.h"
#include "Platform/D3D9/D3D9Local.h"
#include "Platform/Window/Win32Window.h"
#include "bench/world/ProgramRun.h"
#include "tools/shaderasm/ShaderAsm.h"

namespace {

constexpr int kReportAt = 460;
constexpr int kReferenceFrames = 15;
constexpr UINT kWidth = 1280, kHeight = 720;
constexpr double kPixels = static_cast<double>(kWidth) * kHeight;

double Median(std::vector<double> v) {
  if (v.empty()) return -1;
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

template <class S, class F>
S* Make(const char* source, F&& create) {
  std::vector<std::uint32_t> tokens;
  std::string error;
  if (!shaderasm::Assemble(source, &tokens, &error)) return nullptr;
  S* shader = nullptr;
  create(reinterpret_cast<const DWORD*>(tokens.data()), static_cast<UINT>(tokens.size() * 4), &shader);
  return shader;
}

// The reference frame's device and what it draws with; `failure` says why there is none.
class ReferenceFrame {
 public:
  ReferenceFrame() {
    D3D9LocalSetRecording(false);
    WindowLocalSetHeadless(true);
    D3D9LocalSetRenderer(D3D9LocalRenderer::kOpenGl);
    d3d_ = Direct3DCreate9(D3D_SDK_VERSION);
    D3DPRESENT_PARAMETERS pp = {};
    pp.BackBufferWidth = kWidth;
    pp.BackBufferHeight = kHeight;
    pp.BackBufferFormat = D3DFMT_X8R8G8B8;
    pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
    pp.Windowed = TRUE;
    pp.EnableAutoDepthStencil = TRUE;
    pp.AutoDepthStencilFormat = D3DFMT_D24S8;
    if (!d3d_ ||
        d3d_->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &device_) < 0) {
      failure = "no device";
      return;
    }
    D3D9LocalClearRendererSetting();
    if (!D3D9LocalUsesGl(device_)) {
      failure = "no OpenGL context: " + D3D9LocalGlUnavailableReason();
      return;
    }
    vs_ = Make<IDirect3DVertexShader9>(
        "vs_3_0\ndcl_position v0\ndcl_texcoord0 v1\ndcl_position o0\ndcl_texcoord0 o1\nmov o0, v0\nmov o1, v1\n",
        [&](const DWORD* t, UINT n, IDirect3DVertexShader9** out) { device_->CreateVertexShader(t, n, out); });
    ps_ = Make<IDirect3DPixelShader9>(
        "ps_3_0\ndcl_texcoord0 v0.xy\ndcl_2d s0\ntexld r0, v0, s0\nmov oC0, r0\n",
        [&](const DWORD* t, UINT n, IDirect3DPixelShader9** out) { device_->CreatePixelShader(t, n, out); });
    // Four floats of position (type 3, usage 0), two of texture coordinates (type 1, usage 5).
    const D3DVERTEXELEMENT9 elements[] = {
        {0, 0, 3, 0, 0, 0}, {0, 16, 1, 0, 5, 0}, {0xFF, 0, D3DDECLTYPE_UNUSED, 0, 0, 0}};
    device_->CreateVertexDeclaration(elements, &declaration_);
    device_->CreateTexture(kWidth, kHeight, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture_, nullptr);
    if (!vs_ || !ps_ || !declaration_ || !texture_) {
      failure = "the reference frame's shaders, declaration or texture were refused";
      return;
    }
    D3DLOCKED_RECT locked = {};
    if (texture_->LockRect(0, &locked, nullptr, 0) >= 0) {
      for (UINT y = 0; y < kHeight; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(static_cast<unsigned char*>(locked.pBits) + y * locked.Pitch);
        for (UINT x = 0; x < kWidth; ++x)
          row[x] = 0xFF000000u | (x & 0xFFu) << 16 | (y & 0xFFu) << 8 | ((x ^ y) & 0xFFu);
      }
      texture_->UnlockRect(0);
    }
  }
  ~ReferenceFrame() {
    for (FloorSurface& f : targets_) {
      if (f.surface) f.surface->Release();
      if (f.texture) f.texture->Release();
    }
    for (auto& [count, program] : programs_) program->Release();
    if (device_) {
      device_->SetVertexShader(nullptr);
      device_->SetPixelShader(nullptr);
      device_->SetVertexDeclaration(nullptr);
      device_->SetTexture(0, nullptr);
    }
    if (texture_) texture_->Release();
    if (declaration_) declaration_->Release();
    if (ps_) ps_->Release();
    if (vs_) vs_->Release();
    if (device_) device_->Release();
    if (d3d_) d3d_->Release();
    WindowLocalReset();
  }

  // One frame: GL's time (ms) and invocations of its passes; false when none was measured.
  bool Draw(double* ms, double* fragments) {
    struct Vertex {
      float x, y, z, w, u, v;
    };
    const Vertex quad[4] = {
        {-1, 1, 0.5f, 1, 0, 0}, {1, 1, 0.5f, 1, 1, 0}, {-1, -1, 0.5f, 1, 0, 1}, {1, -1, 0.5f, 1, 1, 1}};
    device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1, 0);
    device_->BeginScene();
    device_->SetVertexShader(vs_);
    device_->SetPixelShader(ps_);
    device_->SetVertexDeclaration(declaration_);
    device_->SetTexture(0, texture_);
    device_->SetRenderState(D3DRS_ZENABLE, FALSE);
    device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(Vertex));
    device_->EndScene();
    device_->Present(nullptr, nullptr, nullptr, nullptr);
    const D3D9LocalGlFramePasses last = D3D9LocalGlLastFramePasses();
    if (last.frame == 0 || last.frame == lastFrame_ || last.passes.empty()) return false;
    lastFrame_ = last.frame;
    std::uint64_t ns = 0, counted = 0;
    for (const D3D9LocalGlPass& p : last.passes) {
      ns += p.nanoseconds;
      counted += p.fragments;
    }
    *ms = static_cast<double>(ns) / 1e6;
    *fragments = last.fragmentsCounted ? static_cast<double>(counted) : -1;
    return true;
  }

  // The floor of a frame of `passes`: each pass drawn again on a target of its size and
  // format (a texture; the 8-bit format where the device refuses it), as many full quads
  // and the rows of a last one as give the pass's invocations, by a program that makes
  // the pass's most texture fetches from one texture at neighbouring texels and adds
  // them up (no other work). GL's time of each pass (ms); false when none was measured or
  // the frame's passes are not the world's.
  bool DrawFloor(const std::vector<gw_bench::FrameReport::Pass>& passes, std::vector<double>* ms) {
    struct Vertex {
      float x, y, z, w, u, v;
    };
    IDirect3DSurface9* backBuffer = nullptr;
    IDirect3DSurface9* depth = nullptr;
    device_->GetRenderTarget(0, &backBuffer);
    device_->GetDepthStencilSurface(&depth);
    device_->SetDepthStencilSurface(nullptr);
    device_->BeginScene();
    device_->SetVertexShader(vs_);
    device_->SetVertexDeclaration(declaration_);
    device_->SetTexture(0, texture_);
    device_->SetRenderState(D3DRS_ZENABLE, FALSE);
    device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    bool drawn = true;
    int drawing = 0;  // passes drawn so far: the next takes the other target of its size
    for (std::size_t i = 0; i < passes.size() && drawn; ++i) {
      const gw_bench::FrameReport::Pass& pass = passes[i];
      if (pass.fragments <= 0.5) continue;
      IDirect3DSurface9* target = FloorTarget(pass, drawing++ % 2);
      IDirect3DPixelShader9* program = FloorProgram(pass.taps);
      if (!target || !program) {
        drawn = false;
        break;
      }
      device_->SetRenderTarget(0, target);
      device_->SetPixelShader(program);
      const double area = static_cast<double>(pass.width) * pass.height;
      double left = pass.fragments;
      while (left > 0.5) {
        // A full quad, or the top rows of one that hold what is left.
        const double rows = left >= area ? pass.height : std::ceil(left / pass.width);
        const float bottom = 1.0f - 2.0f * static_cast<float>(rows / pass.height);
        const float v = static_cast<float>(rows / pass.height);
        const Vertex quad[4] = {
            {-1, 1, 0.5f, 1, 0, 0}, {1, 1, 0.5f, 1, 1, 0}, {-1, bottom, 0.5f, 1, 0, v}, {1, bottom, 0.5f, 1, 1, v}};
        device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(Vertex));
        left -= rows * pass.width;
      }
    }
    device_->SetRenderTarget(0, backBuffer);
    device_->SetDepthStencilSurface(depth);
    if (backBuffer) backBuffer->Release();
    if (depth) depth->Release();
    device_->EndScene();
    device_->Present(nullptr, nullptr, nullptr, nullptr);
    const D3D9LocalGlFramePasses last = D3D9LocalGlLastFramePasses();
    if (!drawn || last.frame == 0 || last.frame == lastFrame_) return false;
    lastFrame_ = last.frame;
    // A pass of no invocations draws nothing and opens no pass of its own.
    if (last.passes.size() != static_cast<std::size_t>(drawing)) return false;
    ms->assign(passes.size(), 0);
    for (std::size_t i = 0, at = 0; i < passes.size(); ++i) {
      if (passes[i].fragments > 0.5) (*ms)[i] = static_cast<double>(last.passes[at++].nanoseconds) / 1e6;
    }
    return true;
  }

  std::string failure;

 private:
  IDirect3DSurface9* FloorTarget(const gw_bench::FrameReport::Pass& pass, int parity) {
    for (FloorSurface& f : targets_) {
      if (f.width == pass.width && f.height == pass.height && f.format == pass.format && f.parity == parity) {
        return f.surface;
      }
    }
    FloorSurface f{pass.width, pass.height, pass.format, parity, nullptr, nullptr};
    if (device_->CreateTexture(pass.width, pass.height, 1, D3DUSAGE_RENDERTARGET, static_cast<D3DFORMAT>(pass.format),
                               D3DPOOL_DEFAULT, &f.texture, nullptr) < 0 &&
        device_->CreateTexture(pass.width, pass.height, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT,
                               &f.texture, nullptr) < 0) {
      return nullptr;
    }
    f.texture->GetSurfaceLevel(0, &f.surface);
    targets_.push_back(f);
    return f.surface;
  }
  // The program of `taps` fetches: the texture at the coordinate and at the next texels
  // along the row, summed; a constant colour for none.
  IDirect3DPixelShader9* FloorProgram(unsigned taps) {
    for (const auto& [count, program] : programs_) {
      if (count == taps) return program;
    }
    std::string source = "ps_3_0\ndef c0, 0.00078125, 0.0, 0.0, 0.0\ndef c1, 0.25, 0.5, 0.75, 1.0\n"
                         "dcl_texcoord0 v0.xy\ndcl_2d s0\n";
    if (taps == 0) {
      source += "mov oC0, c1\n";
    } else {
      source += "texld r0, v0, s0\nmov r2.xy, v0\n";
      for (unsigned t = 1; t < taps; ++t) source += "add r2.xy, r2, c0\ntexld r1, r2, s0\nadd r0, r0, r1\n";
      source += "mov oC0, r0\n";
    }
    IDirect3DPixelShader9* program = Make<IDirect3DPixelShader9>(
        source.c_str(), [&](const DWORD* t, UINT n, IDirect3DPixelShader9** out) { device_->CreatePixelShader(t, n, out); });
    if (program) programs_.emplace_back(taps, program);
    return program;
  }

  struct FloorSurface {
    unsigned width, height, format;
    int parity;
    IDirect3DTexture9* texture;
    IDirect3DSurface9* surface;
  };
  std::vector<FloorSurface> targets_;
  std::vector<std::pair<unsigned, IDirect3DPixelShader9*>> programs_;

  IDirect3D9* d3d_ = nullptr;
  IDirect3DDevice9* device_ = nullptr;
  IDirect3DVertexShader9* vs_ = nullptr;
  IDirect3DPixelShader9* ps_ = nullptr;
  IDirect3DVertexDeclaration9* declaration_ = nullptr;
  IDirect3DTexture9* texture_ = nullptr;
  std::uint64_t lastFrame_ = 0;
};

void BM_WorldGlFrameBesideTheReferenceFrame(benchmark::State& state) {
  // What the program checks give Mesa, and this process's own context too (read when the
  // EGL display is first made).
  setenv("LP_NUM_THREADS", "2", 1);
  D3D9LocalGlMeasurePasses(true);
  ReferenceFrame reference;
  if (!reference.failure.empty()) {
    state.SkipWithError(reference.failure.c_str());
    return;
  }
  std::vector<double> worldMs, referenceMs, ratios, passes, fragments, referenceFragments;
  auto referenceRound = [&](std::vector<double>& ms, std::vector<double>& counted) {
    for (int i = 0; i < kReferenceFrames + 2; ++i) {
      double m = 0, f = 0;
      if (reference.Draw(&m, &f) && i >= 2) {  // the first frames warm the driver's caches
        ms.push_back(m);
        if (f >= 0) counted.push_back(f);
      }
    }
  };
  for (auto _ : state) {
    std::vector<double> ms, counted;
    referenceRound(ms, counted);
    const gw_bench::Scratch scratch("gw-world-gl");
    std::vector<std::string> args = gw_bench::WorldRunArguments(GW_PROGRAM, kReportAt + 10, {kReportAt});
    args.push_back("--fixed-step");
    const bool ran = gw_bench::RunProgramIn(scratch, args, "gl", {"LP_NUM_THREADS=2"});
    const gw_bench::FrameReport world = gw_bench::ReportOf(scratch, kReportAt);
    referenceRound(ms, counted);
    const double ref = Median(ms);
    if (!ran || world.glMs <= 0) {
      state.SkipWithError("the program's run failed or its frame report measured no GL frame");
      return;
    }
    if (ref <= 0) {
      state.SkipWithError("the reference frame measured no GL pass");
      return;
    }
    state.SetIterationTime(world.glMs / 1000);
    worldMs.push_back(world.glMs);
    referenceMs.push_back(ref);
    ratios.push_back(world.glMs / ref);
    passes.push_back(world.glPasses);
    if (world.glFragments >= 0) fragments.push_back(world.glFragments / kPixels);
    if (!counted.empty()) referenceFragments.push_back(Median(counted) / kPixels);
  }
  state.counters["world_gl_ms"] = Median(worldMs);
  state.counters["reference_gl_ms"] = Median(referenceMs);
  state.counters["ratio"] = Median(ratios);
  state.counters["ratio_min"] = ratios.empty() ? -1 : *std::min_element(ratios.begin(), ratios.end());
  state.counters["ratio_max"] = ratios.empty() ? -1 : *std::max_element(ratios.begin(), ratios.end());
  state.counters["world_passes"] = Median(passes);
  state.counters["fragments_per_pixel"] = Median(fragments);
  state.counters["reference_fragments_per_pixel"] = Median(referenceFragments);
}
BENCHMARK(BM_WorldGlFrameBesideTheReferenceFrame)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

// The opaque pass among the frame's passes: the second pass into a full-size target of
// many draws, after the depth pre-pass (the first); -1 when there is none.
int OpaquePass(const std::vector<gw_bench::FrameReport::Pass>& passes) {
  int seen = 0;
  for (std::size_t i = 0; i < passes.size(); ++i) {
    const gw_bench::FrameReport::Pass& p = passes[i];
    if (p.width >= 1024 && p.height >= 720 && p.draws >= 8 && p.width < kWidth && ++seen == 2) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

// The world frame beside its floor, in each iteration: the program's run as above, its GL
// frames reported after kFloorReports frames 10 apart up to kReportAt (their medians), then
// kReferenceFrames floor frames of frame kReportAt's passes on this process's device (the
// medians of each pass's GL time and of the frame's).
//   world_gl_ms, floor_gl_ms      the world frame's GL time and its floor's;
//   frame_over_floor              their ratio (the goal: at most 1.5);
//   opaque_ms, opaque_floor_ms    the opaque pass's and its floor's;
//   opaque_over_floor             their ratio (the goal: at most 2.5);
//   post_over_floor               the passes after the opaque pass, over their floors.
constexpr int kFloorReports = 5;

void BM_WorldGlFrameBesideItsFloor(benchmark::State& state) {
  setenv("LP_NUM_THREADS", "2", 1);
  D3D9LocalGlMeasurePasses(true);
  ReferenceFrame reference;
  if (!reference.failure.empty()) {
    state.SkipWithError(reference.failure.c_str());
    return;
  }
  std::vector<double> worldMs, floorMs, ratios, opaqueMs, opaqueFloorMs, opaqueRatios, postRatios;
  for (auto _ : state) {
    const gw_bench::Scratch scratch("gw-world-floor");
    std::vector<int> at;
    for (int k = kFloorReports - 1; k >= 0; --k) at.push_back(kReportAt - 10 * k);
    std::vector<std::string> args = gw_bench::WorldRunArguments(GW_PROGRAM, kReportAt + 10, at);
    args.push_back("--fixed-step");
    const bool ran = gw_bench::RunProgramIn(scratch, args, "gl", {"LP_NUM_THREADS=2"});
    const gw_bench::FrameReport world = gw_bench::ReportOf(scratch, kReportAt);
    if (!ran || world.glMs <= 0 || world.glPassList.empty()) {
      state.SkipWithError("the program's run failed or its frame report measured no GL pass");
      return;
    }
    const std::vector<gw_bench::FrameReport::Pass>& passes = world.glPassList;
    const int opaque = OpaquePass(passes);
    // The frames' own figures: the frame's GL time, the opaque pass's and the rest after it.
    std::vector<double> frameMs, frameOpaqueMs, framePostMs;
    for (int frame : at) {
      const gw_bench::FrameReport r = gw_bench::ReportOf(scratch, frame);
      const int o = OpaquePass(r.glPassList);
      if (r.glMs <= 0 || o < 0 || opaque < 0) continue;
      frameMs.push_back(r.glMs);
      frameOpaqueMs.push_back(r.glPassList[static_cast<std::size_t>(o)].ms);
      double post = 0;
      for (std::size_t p = static_cast<std::size_t>(o) + 1; p < r.glPassList.size(); ++p) post += r.glPassList[p].ms;
      framePostMs.push_back(post);
    }
    if (frameMs.empty()) {
      state.SkipWithError("the frame reports hold no opaque pass");
      return;
    }
    std::vector<std::vector<double>> perPass(passes.size());
    std::vector<double> totals;
    for (int i = 0; i < kReferenceFrames + 2; ++i) {
      std::vector<double> ms;
      if (!reference.DrawFloor(passes, &ms) || i < 2) continue;  // the first frames warm the driver's caches
      double total = 0;
      for (std::size_t p = 0; p < ms.size(); ++p) {
        perPass[p].push_back(ms[p]);
        total += ms[p];
      }
      totals.push_back(total);
    }
    const double floor = Median(totals);
    if (floor <= 0) {
      state.SkipWithError("the floor frame measured no GL pass");
      return;
    }
    const double frame = Median(frameMs);
    state.SetIterationTime(frame / 1000);
    worldMs.push_back(frame);
    floorMs.push_back(floor);
    ratios.push_back(frame / floor);
    if (opaque >= 0 && !frameOpaqueMs.empty()) {
      const double of = Median(perPass[static_cast<std::size_t>(opaque)]);
      opaqueMs.push_back(Median(frameOpaqueMs));
      opaqueFloorMs.push_back(of);
      if (of > 0) opaqueRatios.push_back(Median(frameOpaqueMs) / of);
      double postFloor = 0;
      for (std::size_t p = static_cast<std::size_t>(opaque) + 1; p < passes.size(); ++p) postFloor += Median(perPass[p]);
      if (postFloor > 0) postRatios.push_back(Median(framePostMs) / postFloor);
    }
  }
  state.counters["world_gl_ms"] = Median(worldMs);
  state.counters["floor_gl_ms"] = Median(floorMs);
  state.counters["frame_over_floor"] = Median(ratios);
  state.counters["opaque_ms"] = Median(opaqueMs);
  state.counters["opaque_floor_ms"] = Median(opaqueFloorMs);
  state.counters["opaque_over_floor"] = Median(opaqueRatios);
  state.counters["post_over_floor"] = Median(postRatios);
}
BENCHMARK(BM_WorldGlFrameBesideItsFloor)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
