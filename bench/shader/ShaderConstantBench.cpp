// The constant path of 10,000 draws: the model context's blocks are attached once; per
// draw one bone matrix changes and the draw context uploads what is dirty and covered
// (one run of three registers). Beside it, the naive path that uploads all 256 registers
// of both banks before every draw. The first should cost at most 0.3 times the second.
// The device is the memory-only one; its call log is cleared outside the timing. A third
// run leaves the device call out, to show the engine's own share.
#include <benchmark/benchmark.h>

#include <vector>

#include "ApplicationLibrary/ViviDizorera/HGDrawContext.h"
#include "ApplicationLibrary/ViviDizorera/HGEntityManager.h"
#include "ApplicationLibrary/ViviDizorera/HGShaderEntity.h"
#include "ApplicationLibrary/ViviDizorera/HGSystem.h"
#include "ClassLibrary/Core/Graphics/TLDrawDevice.h"
#include "ClassLibrary/Core/Kernel/Heap/TLRuntimeHeap.h"
#include "ClassLibrary/Core/Kernel/Memory/TLGlobalAllocatorSlots.h"
#include "Math/MathTypes.h"
#include "Platform/D3D9/D3D9Local.h"
#include "Platform/Window/Win32Window.h"
#include "Source/Shader/ShaderConstantGhost.h"
#include "Source/Shader/ShaderConstantImage.h"
#include "Source/Shader/ShaderConstantLight.h"
#include "Source/Shader/ShaderConstantTransform.h"

namespace {

using namespace TLHG;
using namespace NS_ZARN;

constexpr int kDraws = 10000;
const DWORD kVertexTokens[] = {0xFFFE0300u, 0x0000FFFFu};
const DWORD kPixelTokens[] = {0xFFFF0300u, 0x0000FFFFu};

// Keeps handles rather than pointers: each one is looked up through the owning system's entity
// manager when Apply runs, so the context can be recorded in the same command stream that creates
// its blocks.
class BlocksContext : public HGShaderContextEntity {
 public:
  BlocksContext(HGSystem* s, tl_uint32 h, const tl_uint32* blocks, tl_uint32 count)
      : HGShaderContextEntity(s, h), blocks_(blocks, blocks + count) {}
  void Apply(HGShaderConstantSet*) override {
    for (tl_uint32 b : blocks_) {
      // The cast is unchecked, so the list may hold only handles of constant entities; Scene fills
      // it solely through make().
      drawContext->AttachConstants(static_cast<HGShaderConstantEntity*>(GetOwner()->GetEntityManager()->FindLiveEntity(b)));
    }
  }

 private:
  std::vector<tl_uint32> blocks_;
};

// Borrows the handle array instead of copying it. The array must stay alive and unmoved until
// CreateEntity runs, where the context takes its own copy.
class BlocksContextSeed : public HGEntitySeed {
 public:
  BlocksContextSeed(const tl_uint32* blocks, tl_uint32 count) : blocks_(blocks), count_(count) {}
  HGEntity* CreateEntity(HGSystem* s, tl_uint32 h) override { return MakeEntity<BlocksContext>(s, h, blocks_, count_); }

 private:
  const tl_uint32* blocks_;
  tl_uint32 count_;
};

struct Scene {
  Scene() {
    // The headless switch, the memory-only renderer and the allocator are process-wide settings,
    // put in place before the factory and device that depend on them are made.
    WindowLocalSetHeadless(true);
    D3D9LocalSetRenderer(D3D9LocalRenderer::kMemoryOnly);
    TLGlobalAllocatorSlots::SetAllocator(TLGetRuntimeHeap());
    factory = TLGR::TLSDObjectFactory::Make(nullptr);
    device = TLGR::TLGfxMake<TLGR::TLDrawDevice>(nullptr, factory);
    HGSystemConfig config;
    TLGR::TLDrawDeviceParam p = config.drawDeviceParam;
    p.width = 64;
    p.height = 32;
    device->Create(p);
    config.heap = TLGetRuntimeHeap();
    // The constructor allocates 16 handles, well within this: 12 constant blocks, one context, two
    // shaders and one shader set.
    config.entityCapacity = 64;
    config.commandBufferSize = 0x10000;
    system.CreateCore(config);
    system.SetDevice(factory, device);
    HGEntityManager* m = system.GetEntityManager();
    HGCommandWriter* w = system.GetWriter();
    // The argument only carries the seed type, so callers pass a typed null that is never
    // dereferenced. The lambda records a creation command; the entity itself can be looked up only
    // after Run().
    auto make = [&](auto* seedTag) {
      using Seed = std::remove_pointer_t<decltype(seedTag)>;
      const tl_uint32 h = m->AllocHandle();
      w->CreateSeed<Seed>(h);
      blocks.push_back(h);
      return h;
    };
    make(static_cast<ShaderConstant_WorldViewClipMtxEntitySeed*>(nullptr));
    make(static_cast<ShaderConstant_CameraMtxEntitySeed*>(nullptr));
    local = make(static_cast<ShaderConstant_LocalWorldMtxEntitySeed*>(nullptr));
    make(static_cast<ShaderConstant_DirLightEntitySeed*>(nullptr));
    make(static_cast<ShaderConstant_FogEntitySeed*>(nullptr));
    make(static_cast<ShaderConstant_LightScatteringEntitySeed*>(nullptr));
    make(static_cast<ShaderConstant_PointLightEntitySeed*>(nullptr));
    make(static_cast<ShaderConstant_WaterEntitySeed*>(nullptr));
    make(static_cast<ShaderConstant_ClipPlaneEntitySeed*>(nullptr));
    make(static_cast<ShaderConstant_ToneMapEntitySeed*>(nullptr));
    make(static_cast<ShaderConstant_GhostParamEntitySeed*>(nullptr));
    make(static_cast<ShaderConstant_Normal2AlphaParamEntitySeed*>(nullptr));
    const tl_uint32 context = m->AllocHandle();
    // Must follow the last make() call: a later push_back could reallocate the vector and leave
    // the seed with a dangling pointer.
    w->CreateSeed<BlocksContextSeed>(context, blocks.data(), static_cast<tl_uint32>(blocks.size()));
    TLGR::TLVertexShader* vs = factory->CreateVertexShader(device);
    vs->CreateFromByteCode(kVertexTokens);
    TLGR::TLPixelShader* ps = factory->CreatePixelShader(device);
    ps->CreateFromByteCode(kPixelTokens);
    const tl_uint32 vsh = m->AllocHandle(), psh = m->AllocHandle();
    w->CreateSeed<HGVertexShaderEntitySeed_TLVertexShader>(vsh, vs);
    w->CreateSeed<HGFragmentShaderEntitySeed_TLPixelShader>(psh, ps);
    set = m->AllocHandle();
    // The set refers to its context and shaders by handle, so it can be recorded before any of
    // them exists.
    w->CreateSeed<HGShaderSetEntitySeed>(set, context)->SetPass(0, 0, vsh, psh, 1.0f);
    // Executes everything recorded so far. The shader set selected below and the palette lookup
    // both need the live entities this creates.
    Run();
    draw = new HGDrawContext(device, &system);
    draw->stageIndex = 0;
    draw->SetShaderSet(set);
    // Commits the initial contents here, so the timed loops start from a store that has already
    // been uploaded once.
    draw->CommitShaderConstants();
    palette = dynamic_cast<ShaderConstant_LocalWorldMtxEntity*>(m->FindLiveEntity(local));
  }
  // Closes the recorded packet, plays it back from the writer's own memory, then rewinds the
  // writer. The rewind has to come last, since the reader is still using that buffer during
  // execution.
  void Run() {
    HGCommandWriter* w = system.GetWriter();
    w->WriteEndPacket();
    HGCommandReader reader;
    reader.Reset(w->GetBase(), w->GetSize());
    HGExecuteCommandStream(&system, system.GetEntityManager(), &reader);
    w->Reset(w->GetBase(), w->GetSize());
  }

  HGSystem system;
  TLGR::TLSDObjectFactory* factory = nullptr;
  TLGR::TLDrawDevice* device = nullptr;
  std::vector<tl_uint32> blocks;
  tl_uint32 local = 0, set = 0;
  HGDrawContext* draw = nullptr;
  ShaderConstant_LocalWorldMtxEntity* palette = nullptr;
};

// Shared by all three benchmarks and never deleted, so constants written by one remain in the
// store for the next, and no engine teardown runs at exit.
Scene& TheScene() {
  static Scene* scene = new Scene();
  return *scene;
}

void BM_DirtyCoveredRuns(benchmark::State& state) {
  Scene& s = TheScene();
  Mtx34 bone = {};
  for (int r = 0; r < 3; ++r) bone.m[r][r] = 1.0f;
  float step = 0.0f;
  for (auto _ : state) {
    for (int i = 0; i < kDraws; ++i) {
      // The translation grows from draw to draw, so a bone revisited 38 draws later gets a
      // different matrix from the one it holds.
      bone.m[0][3] = (step += 1.0f);
      // Cycles through bones 0 to 37: draw 37 writes bone 37, draw 38 is back at bone 0 and draw
      // 40 writes bone 2.
      s.palette->SetWorldMatrix(static_cast<tl_uint32>(i % 38), bone);
      s.draw->CommitShaderConstants();
    }
    // Cleared once per batch of 10,000 draws, which keeps the log from growing across iterations
    // and spreads the cost of pausing the timer over many draws.
    state.PauseTiming();
    D3D9LocalClearCalls(s.device->GetD3DDevice());
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kDraws);
}
BENCHMARK(BM_DirtyCoveredRuns)->Unit(benchmark::kMillisecond);

// The engine's own share of the first: the same setter and run walk, with the device
// call left out (the memory device's call log costs about as much per call as a copy of
// a whole bank).
void BM_DirtyCoveredRunsWithoutDevice(benchmark::State& state) {
  Scene& s = TheScene();
  HGShaderConstantSet* store = s.draw->GetConstantSet();
  Mtx34 bone = {};
  for (int r = 0; r < 3; ++r) bone.m[r][r] = 1.0f;
  float step = 0.0f;
  tl_uint32 registers = 0;
  for (auto _ : state) {
    for (int i = 0; i < kDraws; ++i) {
      bone.m[0][3] = (step += 1.0f);
      s.palette->SetWorldMatrix(static_cast<tl_uint32>(i % 38), bone);
      // Takes the place of the device upload and only adds up run lengths. With one run of three
      // registers per draw, an iteration adds 30,000.
      auto count = [&registers](tl_uint32, const tl_float32*, tl_uint32 n) { registers += n; };
      HGUploadDirtyRuns(&store->vertex, count);
      HGUploadDirtyRuns(&store->pixel, count);
    }
  }
  // Keeps the total observable, so the compiler cannot discard the counting.
  benchmark::DoNotOptimize(registers);
  state.SetItemsProcessed(state.iterations() * kDraws);
}
BENCHMARK(BM_DirtyCoveredRunsWithoutDevice)->Unit(benchmark::kMillisecond);

void BM_AllRegistersEveryDraw(benchmark::State& state) {
  Scene& s = TheScene();
  IDirect3DDevice9* d3d = s.device->GetD3DDevice();
  HGShaderConstantSet* store = s.draw->GetConstantSet();
  for (auto _ : state) {
    for (int i = 0; i < kDraws; ++i) {
      // Written straight into the store, bypassing the entity setter, so this loop measures the
      // uploads with almost no engine work.
      store->vertex.registers[8][3] = static_cast<float>(i);
      // A register is four floats, so each bank is 4096 bytes and a draw sends 8192, against 48
      // for a run of three registers.
      d3d->SetVertexShaderConstantF(0, &store->vertex.registers[0][0], 256);
      d3d->SetPixelShaderConstantF(0, &store->pixel.registers[0][0], 256);
    }
    state.PauseTiming();
    D3D9LocalClearCalls(d3d);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kDraws);
}
BENCHMARK(BM_AllRegistersEveryDraw)->Unit(benchmark::kMillisecond);

}  // namespace
