// WorldObjManImp::Update and PostUpdate over 27 blocks of 200 objects in view, 20 of each
// block animated, beside running the same object updates from an array. Target: at most
// 1.5 times the array.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "Source/Field/WorldObjMan.h"
#include "Source/Field/WorldRes.h"
#include "Source/Res/Map/MsbResCap.h"
#include "tools/reswrite/ResWriter.h"

using namespace NS_ZARN;

namespace {

constexpr int kObjects = 200;
constexpr int kAnimated = 20;

// Empty on purpose: just the address of one instance is used, as a non-null binder, model and
// animation.
struct Thing {};

// Binders load at once; every object gets a model, the animated ones an animation that
// keeps playing.
class InstantLinks : public ObjLinks {
 public:
  bool IsAllDrawGroupsMode() override { return false; }
  bool IsBreakCaptureMode() override { return false; }
  void* RequestBinder(const tl_wchar*, bool) override { return &thing; }
  tl_int32 GetLoadState(void*) override { return 4; }
  ObjInstanceSet BuildInstances(ObjIns& obj, void*, tl_int32) override {
    ObjInstanceSet s;
    s.model = &thing;
    // World gives the first 20 objects of a block animation id 0 and the others -1, so 180 per
    // block get a model alone.
    if (obj.GetInitialAnimId() >= 0) s.anim = &thing;
    return s;
  }
  tl_int32 PlayAnim(void*, tl_int32) override { return 1; }
  bool IsSlotPlaying(void*, tl_int32) override { return true; }
  Thing thing;
};

// Members are destroyed in reverse order, so man goes before the world it was given a pointer to
// and before links.
struct World {
  World() {
    MsbMan::Create();
    SetObjLinks(&links);
    std::vector<tl_uint32> ids;
    for (tl_uint32 a = 0; a < 3; ++a) {
      // The area goes in the top byte and the block in the next: a = 1, b = 2 gives 0x0B020000.
      // The push order makes the list index k = a * 9 + b, which the naming loop below depends on.
      for (tl_uint32 b = 0; b < 9; ++b) ids.push_back(((10 + a) << 24) | (b << 16));
    }
    world.BuildFromMapIdSet(ids.data(), static_cast<tl_int32>(ids.size()));
    reswrite::MsbDesc desc;
    desc.models = {reswrite::MsbObjectModel(1), reswrite::MsbObjectModel(2)};
    for (int i = 0; i < kObjects; ++i) {
      reswrite::MsbObjectData data;
      data.initialAnimId = i < kAnimated ? 0 : -1;
      const float at[3] = {static_cast<float>(i), 0.0f, 0.0f};
      const float rot[3] = {0.0f, 0.0f, 0.0f};
      desc.parts.push_back(reswrite::MsbObjectPart("o" + std::to_string(i), i < kAnimated ? 1 : 0, -1, at, rot, 1, data));
    }
    const std::string bytes = reswrite::WriteMsb(desc);
    man = std::make_unique<WorldObjManImp>(&world);
    WorldObjManImp::SetInstance(man.get());
    for (size_t k = 0; k < ids.size(); ++k) {
      // Rebuilds the map name from the list index: k = 11 gives 11 / 9 = 1 and 11 % 9 = 2, so
      // "m11_02_00_00", matching the id built for a = 1, b = 2. Each part is one appended digit,
      // so neither may exceed 9.
      std::u16string name = u"m1";
      name += static_cast<char16_t>(u'0' + k / 9);
      name += u"_0";
      name += static_cast<char16_t>(u'0' + k % 9);
      name += u"_00_00";
      MsbResCap* c = MsbMan::GetInstance()->LoadMsb(reinterpret_cast<const tl_wchar*>(name.c_str()), bytes.data(),
                                                   static_cast<tl_uint32>(bytes.size()));
      WorldBlockInfo* b = world.GetBlockInfo(static_cast<tl_int32>(k));
      // CreateBlockObjects gets just the block index and a null, so the map data has to be
      // attached to the block before that call.
      b->SetActiveFiles(c, nullptr, nullptr, nullptr, nullptr);
      b->SetLocked(true);
      man->CreateBlockObjects(static_cast<tl_int32>(k), nullptr);
      man->GetBlock(static_cast<tl_int32>(k))->BackReadMask().words[0] = 1;
    }
    // Warm-up frames, run so that the objects are instantiated before anything is timed;
    // BM_ObjManUpdate checks the outcome.
    for (int f = 0; f < 10; ++f) {
      man->ApplyDrawGroups();
      man->Update(1.0f / 30.0f, false);
      man->PostUpdate(1.0f / 30.0f);
    }
    // Flattened block by block, so with 200 objects each, object 5 of block 2 sits at index 405.
    // Both benchmarks therefore work on the very same objects.
    for (tl_int32 k = 0; k < man->GetBlockCount(); ++k) {
      for (tl_int32 i = 0; i < man->GetBlock(k)->GetObjCount(); ++i) objects.push_back(man->GetObjIns(k, i));
    }
  }
  InstantLinks links;
  WorldInfoOwner world;
  std::unique_ptr<WorldObjManImp> man;
  std::vector<ObjIns*> objects;
};

World& Shared() {
  static World w;
  return w;
}

void BM_ObjManUpdate(benchmark::State& state) {
  World& w = Shared();
  // Expects 27 * 200 = 5400 objects and samples the state of the first one, so that a failed setup
  // reports an error instead of a very fast time.
  if (w.objects.size() != 27u * kObjects || w.objects[0]->GetInstanceState() != 2) {
    state.SkipWithError("the objects did not become ready");
    return;
  }
  for (auto _ : state) {
    w.man->ApplyDrawGroups();
    w.man->Update(1.0f / 30.0f, false);
    w.man->PostUpdate(1.0f / 30.0f);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(w.objects.size()));
}
BENCHMARK(BM_ObjManUpdate);

void BM_ObjUpdatesFromArray(benchmark::State& state) {
  World& w = Shared();
  for (auto _ : state) {
    for (ObjIns* o : w.objects) {
      // PostUpdate depends on Update returning true, while DrawUpdate runs regardless. All three
      // steps finish for one object before the next begins, whereas the manager is driven through
      // separate Update and PostUpdate calls.
      if (o->Update(1.0f / 30.0f, false)) o->PostUpdate(1.0f / 30.0f);
      o->DrawUpdate(1.0f / 30.0f);
    }
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(w.objects.size()));
}
BENCHMARK(BM_ObjUpdatesFromArray);

}  // namespace
