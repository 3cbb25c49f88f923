// One frame's updates of 200 character-sized model instances (60 bones, local-space sets
// composed through the bone parents) whose bone matrices changed, beside writing the same
// matrices and the time step with the bare command writers. The instances should cost at
// most 1.5 times the bare writers.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "ApplicationLibrary/ViviDizorera/HGSystem.h"
#include "ClassLibrary/Core/Graphics/TLDrawDevice.h"
#include "ClassLibrary/Core/Kernel/Heap/TLRuntimeHeap.h"
#include "ClassLibrary/Core/Kernel/Memory/TLGlobalAllocatorSlots.h"
#include "Platform/D3D9/D3D9Local.h"
#include "Platform/Window/Win32Window.h"
#include "Source/Draw/ZarnCommandWriter.h"
#include "Source/ModelDraw/ZarnModel.h"
#include "Source/ModelFlver/FlverModel.h"

namespace {

using namespace TLHG;
using namespace NS_ZARN;

// Both benchmarks only write commands into the system's writer and rewind it after each pass;
// nothing here executes the stream. Each pass covers 200 instances of 60 bones, or 12,000 bone
// matrices, and one reported item is one instance.
constexpr int kModels = 200;
constexpr int kBones = 60;

// Holds one skeleton shared by all instances. The model's bone table points into the bones vector,
// which therefore must not be resized after the constructor.
struct World {
  World() : model(new FlverModel()) {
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
    config.entityCapacity = kModels + 64;
    // The buffer has to hold a whole pass between two resets: 12,000 matrices of twelve floats are
    // already about 576,000 bytes, before any packet overhead.
    config.commandBufferSize = 0x1000000;
    system.CreateCore(config);
    system.SetDevice(factory, device);

    bones.resize(kBones);
    for (int i = 0; i < kBones; ++i) {
      bones[static_cast<size_t>(i)] = {};
      // Builds a single chain: bone 0 gets parent -1 and is the root, bone 59 hangs from bone 58.
      // Every parent comes before its child, and composing the last bone depends on all 59 above
      // it.
      bones[static_cast<size_t>(i)].parentIndex = static_cast<tl_int16>(i - 1);
    }
    model->bones.boneCount = model->bones.recordCount = kBones;
    model->bones.boneRecords = bones.data();
    model->bindMatrices.Resize(kBones);
    model->bindMatrices.mode = MdlMtx::kModeLocal;
    for (int i = 0; i < kBones; ++i) {
      Mtx34& m = model->bindMatrices.matrices[i];
      m = {};
      m.m[0][0] = m.m[1][1] = m.m[2][2] = 1.0f;
      // An offset of 0.1 from the parent. The matrices are local and unrotated, so the offsets add
      // up along the chain: bone 0 ends at 0.1 and bone 59 at about 6.0.
      m.m[1][3] = 0.1f;
    }
    const ZarnDrawFlags flags = {};
    for (int i = 0; i < kModels; ++i) models.push_back(std::make_unique<ChrModel>(model, flags, &system));
    // Discards whatever constructing the instances wrote, so that the first timed pass starts from
    // an empty buffer.
    Reset();
  }
  // Rewinds the writer to the start of its own buffer. Without this call after each pass, the
  // commands would accumulate until the buffer ran out.
  void Reset() {
    TLHG::HGCommandWriter* w = system.GetWriter();
    w->Reset(w->GetBase(), w->GetSize());
  }

  HGSystem system;
  TLGR::TLSDObjectFactory* factory = nullptr;
  TLGR::TLDrawDevice* device = nullptr;
  FlverModel* model;
  std::vector<MdlObjBoneRecord> bones;
  std::vector<std::unique_ptr<ChrModel>> models;
};

// Never deleted, so the instances and the device stay alive until the process ends.
World& TheWorld() {
  static World* world = new World();
  return *world;
}

void ModelInstanceUpdates(benchmark::State& state) {
  World& world = TheWorld();
  for (auto _ : state) {
    for (auto& m : world.models) {
      // The mark comes before Update so that every pass takes the changed-bones path; the matrices
      // themselves stay the same between passes.
      m->MarkBonesChanged();
      m->Update(1.0f / 30.0f);
    }
    world.Reset();
  }
  state.SetItemsProcessed(state.iterations() * kModels);
}

void BareWriters(benchmark::State& state) {
  World& world = TheWorld();
  TLHG::HGCommandWriter* w = world.system.GetWriter();
  Mtx34 identity = {};
  identity.m[0][0] = identity.m[1][1] = identity.m[2][2] = 1.0f;
  for (auto _ : state) {
    for (auto& m : world.models) {
      // Writes for the same draw entities as the instances do, from the same bind matrices and
      // bone parents, with an identity root. What the other benchmark costs beyond this is the
      // instance's own bookkeeping.
      NS_ZARN::HGCommandWriter::ModelSetBoneMatricesComposed(w, m->GetDrawEntity(), world.model->bindMatrices, identity,
                                                    world.model->bones);
      NS_ZARN::HGCommandWriter::ModelAdvanceBlends(w, m->GetDrawEntity(), 1.0f / 30.0f);
    }
    world.Reset();
  }
  state.SetItemsProcessed(state.iterations() * kModels);
}

BENCHMARK(ModelInstanceUpdates)->Unit(benchmark::kMicrosecond);
BENCHMARK(BareWriters)->Unit(benchmark::kMicrosecond);

}  // namespace
