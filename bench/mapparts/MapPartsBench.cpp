// WorldMapManImp::Update over a world of 27 active blocks of 300 map parts each, every
// part in view with its model ready and registered, beside calling the update of the same
// 8100 models from an array. Target: at most 1.5 times the array.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "Source/Field/WorldMapMan.h"
#include "Source/Field/WorldRes.h"
#include "Source/ModelDraw/ZarnModel.h"
#include "Source/ModelFlver/FlverModel.h"
#include "Source/Res/Map/MsbResCap.h"
#include "tools/reswrite/ResWriter.h"

using namespace NS_ZARN;

namespace {

// World builds the whole scene once: map ids, one set of part bytes loaded under 27 names, a
// manager over the blocks, and an array of the models that result. InstantFiles stands in for file
// loading, so models become ready without disk access. Both benchmarks share that World through
// Shared, one updating through the manager and the other walking the array with the same time
// step.
constexpr int kParts = 300;

struct Res {};

// Every file loads at once and holds a model without textures.
class InstantFiles : public WorldMapPartBackend {
 public:
  // The address of one empty member serves as both file and resource for every part; nothing is
  // allocated, so ReleaseFile has nothing to do.
  void* LoadModelFile(const char*) override { return &model; }
  tl_int32 GetFileState(void*) override { return 4; }
  const void* GetModelResource(void*) override { return &model; }
  const FlverModel* GetModelData(const void*) override { return &data; }
  void ReleaseFile(void*) override {}
  bool IsFileHeld(const char*) override { return false; }
  void PushCmd56(tl_uint32, tl_uint32) override {}
  void PushCmd57(tl_uint32, tl_uint32) override {}
  bool GetPropertyBool(const char*) override { return false; }
  bool IsMapPartCreationOff() override { return false; }
  tl_int8 GetMapPartHiding() override { return 0; }
  bool WriteTextFile(const char*, const std::string&) override { return false; }
  Res model;
  FlverModel data;  // empty
};

struct World {
  World() {
    MsbMan::Create();
    SetWorldMapPartBackend(&files);
    std::vector<tl_uint32> ids;
    for (tl_uint32 a = 0; a < 3; ++a) {
      // The area goes in the top byte and the block in the next: a = 1, b = 4 gives 0x0B040000,
      // the entry at index 13.
      for (tl_uint32 b = 0; b < 9; ++b) ids.push_back(((10 + a) << 24) | (b << 16));
    }
    world.BuildFromMapIdSet(ids.data(), static_cast<tl_int32>(ids.size()));
    reswrite::MsbDesc desc;
    desc.models = {reswrite::MsbModel("m1000B0", 0)};
    for (int i = 0; i < kParts; ++i) {
      reswrite::MsbEntryDesc p;
      p.name = "p" + std::to_string(i);
      // Bit 0 here matches the bit set in each block's back groups below, which brings the parts
      // into view.
      p.groups[0] = 1;
      desc.parts.push_back(p);
    }
    const std::string bytes = reswrite::WriteMsb(desc);
    // Names follow the order of ids: k = 13 gives digits 1 and 4, so m11_04_00_00 pairs with id
    // 0x0B040000. One character per digit is enough because both stay below 10.
    for (size_t k = 0; k < ids.size(); ++k) {
      std::u16string name = u"m1";
      name += static_cast<char16_t>(u'0' + k / 9);
      name += u"_0";
      name += static_cast<char16_t>(u'0' + k % 9);
      name += u"_00_00";
      MsbResCap* c = MsbMan::GetInstance()->LoadMsb(reinterpret_cast<const tl_wchar*>(name.c_str()), bytes.data(),
                                                   static_cast<tl_uint32>(bytes.size()));
      WorldBlockInfo* b = world.GetBlockInfo(static_cast<tl_int32>(k));
      b->SetActiveFiles(c, nullptr, nullptr, nullptr, nullptr);
      b->SetLocked(true);
    }
    man = std::make_unique<WorldMapManImp>(&world);
    for (tl_int32 k = 0; k < man->GetBlockCount(); ++k) {
      man->LoadBlock(k);
      man->GetBlockPart(k)->GetBackGroups().words[0] = 1;
    }
    // Untimed frames let the parts get their models; the array below copies plain pointers, so it
    // must be filled after them.
    for (int f = 0; f < 10; ++f) {
      man->UpdateVisibility();
      man->Update(0.016f);
    }
    for (tl_int32 k = 0; k < man->GetBlockCount(); ++k) {
      for (tl_int32 i = 0; i < man->GetBlockPart(k)->GetMapPartCount(); ++i) {
        models.push_back(man->GetMapIns(k, i)->GetModel());
      }
    }
  }
  // The backend is registered by address and the manager points at world, so both are declared
  // before man and outlive it on destruction.
  InstantFiles files;
  WorldInfoOwner world;
  std::unique_ptr<WorldMapManImp> man;
  std::vector<MapModel*> models;
};

World& Shared() {
  static World w;
  return w;
}

void BM_MapPartsUpdate(benchmark::State& state) {
  World& w = Shared();
  // Checks that set-up gave 27 * 300 = 8100 entries and that the first has a model, so an unready
  // scene is reported instead of timed.
  if (w.models.size() != 27u * kParts || !w.models[0]) {
    state.SkipWithError("the parts did not become ready");
    return;
  }
  for (auto _ : state) {
    // Visibility is not recomputed here; the loop times Update alone on the state the set-up
    // frames left.
    w.man->Update(0.016f);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(w.models.size()));
}
BENCHMARK(BM_MapPartsUpdate);

void BM_ModelUpdatesFromArray(benchmark::State& state) {
  World& w = Shared();
  for (auto _ : state) {
    for (MapModel* m : w.models) {
      if (m) m->Update(0.016f);
    }
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(w.models.size()));
}
BENCHMARK(BM_ModelUpdatesFromArray);

}  // namespace

