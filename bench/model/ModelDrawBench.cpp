// One frame of 500 model draw entities of 20 primitives each, drawn in an opaque scene
// stage through the game draw context on the memory device: the entity's scene pass
// (camera, cascade, light and ghost constants, the shader-set choice, material states,
// the bone palette and the indexed draw of each primitive). Beside it the same 10,000
// draw calls issued directly (cull mode, bank entry, constants, indexed draw). The
// entities should cost at most 3 times the direct calls.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "ApplicationLibrary/ViviDizorera/HGDrawContext.h"
#include "ApplicationLibrary/ViviDizorera/HGEntityManager.h"
#include "ApplicationLibrary/ViviDizorera/HGSystem.h"
#include "ClassLibrary/Core/Graphics/TLDrawDevice.h"
#include "ClassLibrary/Core/Kernel/Heap/TLRuntimeHeap.h"
#include "ClassLibrary/Core/Kernel/Memory/TLGlobalAllocatorSlots.h"
#include "Platform/D3D9/D3D9.h"
#include "Platform/D3D9/D3D9Local.h"
#include "Platform/Window/Win32Window.h"
#include "Source/Draw/DrawEnvMan.h"
#include "Source/DrawRender/RenderStateIds.h"
#include "Source/DrawRender/ZarnDrawContext.h"
#include "Source/ModelDraw/ZarnModelDrawEntity.h"
#include "Source/ModelFlver/FlverModel.h"
#include "Source/Shader/MtdParam.h"

namespace {

using namespace TLHG;
using namespace NS_ZARN;

// Both benchmarks loop over the same counts and report 500 * 20 = 10,000 items per iteration, so
// their per-item rates compare directly. Setup goes through the command stream once, in World.
// After that, one benchmark calls Draw on each entity and the other walks the model's primitive
// records itself, both through the same context and device.
constexpr int kEntities = 500;
constexpr int kPrimitives = 20;
constexpr tl_uint32 kStage = 0x100;

// A model of 20 primitives over one opaque material and one bone, in bench-owned tables.
struct Model {
  // Fills a FlverModel by pointing its material, bone and primitive tables at members of this
  // struct instead of parsing an image. The pointers are borrowed, so a Model must stay at its
  // address while the FlverModel is in use; a copy would still point into the first one.
  Model() : model(new FlverModel()) {
    param.BlendMode = 0;
    param.ParamFoundBits[0] |= 1u;
    entry = MdlMatEntry{&param, 0, 0xFFFFu << 7, 0xFFFFFFFFu};
    model->materials.count = 1;
    model->materials.entries = &entry;
    bone.boxMin = {-1, -1, -1, 1};
    bone.boxMax = {1, 1, 1, 1};
    model->bones.boneCount = model->bones.recordCount = 1;
    model->bones.boneRecords = &bone;
    // Both sets get the same single matrix. It is zeroed first, so after the diagonal and the 10
    // in row 2, column 3 are written, the other elements are 0.
    for (MdlMtx* set : {&model->bindMatrices, &model->inverseBindMatrices}) {
      set->Resize(1);
      set->mode = MdlMtx::kModeWorld;
      set->matrices[0] = {};
      set->matrices[0].m[0][0] = set->matrices[0].m[1][1] = set->matrices[0].m[2][2] = 1.0f;
      set->matrices[0].m[2][3] = 10.0f;
    }
    // The vector gets its final size before its data pointer is handed to the model below. Growing
    // it later could move the records and leave that pointer dangling.
    prims.resize(kPrimitives);
    for (int i = 0; i < kPrimitives; ++i) {
      MdlPrimRecord& r = prims[static_cast<size_t>(i)];
      r = {};
      r.material = 0;
      r.boneCount = 1;
      // Unused palette slots hold -1; slot 0 names bone 0, in step with a boneCount of 1.
      for (tl_int16& b : r.bones) b = -1;
      r.bones[0] = 0;
      // Each draw record starts as a filler beginning with -1, then the first one is overwritten
      // with a real draw. The values step with i so that primitives differ: primitive 2 gets 2 * 9
      // = 18 and 2 * 36 = 72, and the next one's 108 follows directly after 72 + 36.
      for (MdlDrawRecord& d : r.records) d = MdlDrawRecord{-1, 0, 0, 0, 0, 0, 0, 0, {0, 0, 0}};
      r.records[0] = MdlDrawRecord{i * 9, 3, 1, 0, 0, 23, i * 36, 36, {0, 0, 0}};
    }
    model->primitives.count = kPrimitives;
    model->primitives.records = prims.data();
  }
  // Detaches the borrowed tables before the delete, so that destroying the FlverModel cannot reach
  // memory owned by this struct. The two matrix sets are left alone because their storage came
  // from their own Resize.
  ~Model() {
    model->materials.count = 0;
    model->materials.entries = nullptr;
    model->bones.boneRecords = nullptr;
    model->bones.boneCount = model->bones.recordCount = 0;
    model->primitives.count = 0;
    model->primitives.records = nullptr;
    delete model;
  }
  FlverModel* model;
  MtdParam param;
  MdlMatEntry entry;
  MdlObjBoneRecord bone;
  std::vector<MdlPrimRecord> prims;
};

// The setup shared by both benchmarks: a headless memory-only device, the entity system, 500
// entities over one shared model, and a draw context. The window and renderer modes are chosen
// before the device is made.
struct World {
  World() {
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
    // Room for the 500 model entities plus 64 more, since the draw environment and the context
    // factory need handles too.
    config.entityCapacity = kEntities + 64;
    config.commandBufferSize = 0x800000;
    system.CreateCore(config);
    system.SetDevice(factory, device);
    DrawEnvMan::Create(&system);
    // Runs what has been written so far and empties the stream before the seeds below are queued.
    Replay();
    HGEntityManager* m = system.GetEntityManager();
    TLHG::HGCommandWriter* w = system.GetWriter();
    const tl_uint32 env = DrawEnvMan::GetInstance()->GetEntityHandle();
    // A handle is only a reservation: CreateSeed queues the creation, and the entity can be looked
    // up once the stream has been replayed. That is why the GetEntity calls come after the second
    // Replay.
    contextFactory = m->AllocHandle();
    w->CreateSeed<ZarnDrawContextFactoryEntitySeed>(contextFactory, env);
    ZarnDrawFlags flags = {};
    flags.bytes[0] = 0x02;
    flags.bytes[3] = 0x80;
    for (int i = 0; i < kEntities; ++i) {
      const tl_uint32 h = m->AllocHandle();
      w->CreateSeed<ZarnModelDrawEntitySeed>(h, 0u, 0xFFFFFFFFu, env, flags, model.model);
      handles.push_back(h);
    }
    Replay();
    for (tl_uint32 h : handles) entities.push_back(static_cast<ZarnModelDrawEntity*>(m->GetEntity(h)));
    context = static_cast<ZarnDrawContext*>(
        static_cast<ZarnDrawContextFactoryEntity*>(m->GetEntity(contextFactory))->CreateDrawContext(device));
    context->stageIndex = 0;
    context->stageMask = kStage;
  }
  // Closes the stream with an end packet, executes it from its base, then rewinds the writer onto
  // the same buffer. The end packet has to come before the reader is set up, as it marks where
  // execution stops. Without the final rewind, the next Replay would run the old commands again
  // and create the same entities twice.
  void Replay() {
    TLHG::HGCommandWriter* w = system.GetWriter();
    w->WriteEndPacket();
    HGCommandReader reader;
    reader.Reset(w->GetBase(), w->GetSize());
    HGExecuteCommandStream(&system, system.GetEntityManager(), &reader);
    w->Reset(w->GetBase(), w->GetSize());
  }

  HGSystem system;
  TLGR::TLSDObjectFactory* factory = nullptr;
  TLGR::TLDrawDevice* device = nullptr;
  ZarnDrawContext* context = nullptr;
  tl_uint32 contextFactory = 0;
  Model model;
  std::vector<tl_uint32> handles;
  std::vector<ZarnModelDrawEntity*> entities;
};

// Built on first use and never deleted, so no engine teardown runs at exit. Both benchmarks call
// this before their timed loop, which keeps the setup out of the measurement.
World& TheWorld() {
  static World* world = new World();
  return *world;
}

void ModelDrawEntities(benchmark::State& state) {
  World& world = TheWorld();
  IDirect3DDevice9* d3d = world.device->GetD3DDevice();
  for (auto _ : state) {
    for (ZarnModelDrawEntity* e : world.entities) e->Draw(world.context, 0);
    // Drops the calls recorded for this frame so they do not pile up over the iterations. The
    // direct benchmark does the same inside its loop, so the cost falls on both sides.
    D3D9LocalClearCalls(d3d);
  }
  state.SetItemsProcessed(state.iterations() * kEntities * kPrimitives);
}

void DirectDrawCalls(benchmark::State& state) {
  World& world = TheWorld();
  IDirect3DDevice9* d3d = world.device->GetD3DDevice();
  const FlverModel* m = world.model.model;
  for (auto _ : state) {
    for (int e = 0; e < kEntities; ++e) {
      for (tl_uint32 k = 0; k < m->primitives.count; ++k) {
        // Only the first record of each primitive holds a real draw; the others are the -1
        // fillers.
        const MdlDrawRecord& r = m->primitives.records[k].records[0];
        world.context->SetRenderState(rs::kCull, static_cast<tl_uint32>(r.cullKind));
        world.context->BindVertexBankEntry(m->primitives.bankEntity, static_cast<tl_uint32>(r.entry));
        // The draw below goes straight to the device and bypasses the context, so the context's
        // constants are committed first.
        world.context->CommitShaderConstants();
        // The device wants a vertex count and a triangle count, while the record keeps an
        // inclusive index range and an index count: a range of 0 to 23 gives 24 vertices, and 36
        // indices give 12 triangles.
        d3d->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, r.baseVertex, static_cast<UINT>(r.minIndex),
                                  static_cast<UINT>(r.maxIndex - r.minIndex + 1), static_cast<UINT>(r.firstIndex),
                                  static_cast<UINT>(r.indexCount / 3));
      }
    }
    D3D9LocalClearCalls(d3d);
  }
  state.SetItemsProcessed(state.iterations() * kEntities * kPrimitives);
}

BENCHMARK(ModelDrawEntities)->Unit(benchmark::kMicrosecond);
BENCHMARK(DirectDrawCalls)->Unit(benchmark::kMicrosecond);

}  // namespace
