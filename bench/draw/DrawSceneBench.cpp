// One pass over a scene of 10,000 draw entities: each entity the scene offers registers
// itself with the pass's one collector. The block scene first tests each entity's
// 128-bit draw-group mask against its own (every entity passes here, so both scenes
// collect the same items); the plain add-order scene offers every entity as it is. The
// block scene's filter should cost at most 1.3 times the plain scene.
#include <benchmark/benchmark.h>

#include <vector>

#include "ApplicationLibrary/ViviDizorera/HGDrawEntityCollector.h"
#include "ApplicationLibrary/ViviDizorera/HGDrawEntitySelector.h"
#include "ApplicationLibrary/ViviDizorera/HGEntityManager.h"
#include "ApplicationLibrary/ViviDizorera/HGSystem.h"
#include "ClassLibrary/Core/Kernel/Heap/TLRuntimeHeap.h"
#include "Source/Draw/ZarnCommandWriter.h"
#include "Source/Draw/ZarnDrawEntity.h"
#include "Source/Draw/ZarnSceneEntity.h"

namespace {

using namespace TLHG;

constexpr int kEntities = 10000;

// A draw entity that hands itself to the matching collectors, as drawn entities do.
class CollectedEntity : public NS_ZARN::ZarnDrawEntity {
 public:
  using ZarnDrawEntity::ZarnDrawEntity;
  void OfferTo(HGDrawEntitySelector* selector) override { selector->MatchCollectors(this, 0); }
};

class CollectedEntitySeed : public HGEntitySeed {
 public:
  HGEntity* CreateEntity(HGSystem* system, tl_uint32 handle) override {
    return MakeEntity<CollectedEntity>(system, handle, 1u, 1u, 0u, NS_ZARN::ZarnDrawFlags{});
  }
};

struct Scenes {
  Scenes() {
    HGSystemConfig config;
    config.heap = TLGetRuntimeHeap();
    config.entityCapacity = kEntities + 16;
    config.commandBufferSize = 0x800000;
    system.CreateCore(config);
    HGEntityManager* m = system.GetEntityManager();
    HGCommandWriter* w = system.GetWriter();
    plain = m->AllocHandle();
    w->CreateSeed<HGAddOrderSceneEntitySeed>(plain, 0u, 0xFFFFFFFFu);
    block = m->AllocHandle();
    w->CreateSeed<NS_ZARN::ZarnBlockSceneEntitySeed>(block, 1, 1);
    for (int i = 0; i < kEntities; ++i) {
      const tl_uint32 h = m->AllocHandle();
      w->CreateSeed<CollectedEntitySeed>(h);
      entities.push_back(h);
    }
    Replay();
    for (tl_uint32 h : entities) {
      HGCommandWriter::PushCmd56(w, plain, h);
      HGCommandWriter::PushCmd56(w, block, h);
    }
    // Every entity shares a group with the block: both scenes collect the same items.
    const NS_ZARN::DrawGroupMask mask = {{0x1u, 0, 0, 0x80000000u}};
    NS_ZARN::HGCommandWriter::BlockSceneSetDrawGroupMask(w, mask, block);
    Replay();
  }
  ~Scenes() {
    HGCommandWriter* w = system.GetWriter();
    HGCommandWriter::ReleaseEntity(w, plain);
    HGCommandWriter::ReleaseEntity(w, block);
    for (tl_uint32 h : entities) HGCommandWriter::ReleaseEntity(w, h);
    Replay();
    system.DestroyCore();
  }
  void Replay() {
    HGCommandWriter* w = system.GetWriter();
    w->WriteEndPacket();
    HGCommandReader reader;
    reader.Reset(w->GetBase(), w->GetSize());
    HGExecuteCommandStream(&system, system.GetEntityManager(), &reader);
    w->Reset(w->GetBase(), w->GetSize());
  }
  HGSystem system;
  tl_uint32 plain = 0;
  tl_uint32 block = 0;
  std::vector<tl_uint32> entities;
};

void OfferScene(benchmark::State& state, bool blockScene) {
  Scenes scenes;
  HGDrawEntity* scene =
      static_cast<HGDrawEntity*>(scenes.system.GetEntityManager()->GetEntity(blockScene ? scenes.block : scenes.plain));
  std::vector<unsigned char> items(kEntities * 64);
  for (auto _ : state) {
    HGDrawEntityItemBuffer buffer(items.data(), static_cast<tl_uint32>(items.size()));
    HGDrawEntitySelector selector(&scenes.system);
    selector.AddCollector(&buffer, 0, 0, 1u, 1u);
    scene->OfferTo(&selector);
    benchmark::DoNotOptimize(buffer.GetCursor());
  }
  state.SetItemsProcessed(state.iterations() * kEntities);
}

void PlainAddOrderScene(benchmark::State& state) { OfferScene(state, false); }
void BlockSceneMaskFilter(benchmark::State& state) { OfferScene(state, true); }

BENCHMARK(PlainAddOrderScene)->Unit(benchmark::kMicrosecond);
BENCHMARK(BlockSceneMaskFilter)->Unit(benchmark::kMicrosecond);

}  // namespace
