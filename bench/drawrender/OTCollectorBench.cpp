// One pass of 10,000 game draw entities through the ordering-table collector: each is
// added with its depth key into one of 256 buckets, then the stage is drawn (every
// entity's Draw once, bucket by bucket). Beside it the same keys sorted with std::sort
// and the same Draw calls in sorted order. The collector should cost at most 1.5 times
// the sort.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <vector>

#include "ApplicationLibrary/ViviDizorera/HGDrawContext.h"
#include "ApplicationLibrary/ViviDizorera/HGDrawEntityCollector.h"
#include "ApplicationLibrary/ViviDizorera/HGEntityManager.h"
#include "ApplicationLibrary/ViviDizorera/HGSystem.h"
#include "ClassLibrary/Core/Graphics/TLDrawDevice.h"
#include "ClassLibrary/Core/Kernel/Heap/TLRuntimeHeap.h"
#include "ClassLibrary/Core/Kernel/Memory/TLGlobalAllocatorSlots.h"
#include "Platform/Window/Win32Window.h"
#include "Source/DrawRender/ZarnOTCollector.h"
#include "Source/Draw/ZarnDrawEntity.h"

namespace {

using namespace TLHG;

// Times depth ordering of the same entities in two ways, with the game's bucket collector and with
// std::sort. One World, made on first use, creates the entities and the collector factory through
// the command stream and keeps direct pointers to the entities, so handle lookups stay out of the
// loops. Both benchmarks end a pass by calling Draw on the entities, which adds to one shared
// counter that is handed to DoNotOptimize to keep the work alive.
constexpr int kEntities = 10000;
constexpr tl_uint32 kStage = 0x100;

// Stands in for a drawn entity at almost no cost: its depth is a fixed key whatever the view
// matrix, and its Draw is one addition, so the ordering dominates the time.
class KeyedEntity : public NS_ZARN::ZarnDrawEntity {
 public:
  KeyedEntity(HGSystem* s, tl_uint32 h, float key, tl_uint64* draws)
      : ZarnDrawEntity(s, h, kStage, 1u, 0u, NS_ZARN::ZarnDrawFlags{}), key_(key), draws_(draws) {}
  tl_float32 GetSortDepth(const Mtx44&) override { return key_; }
  // The added 1 makes a draw with value 0 count. The sort benchmark passes 0, so one of its passes
  // adds 10,000.
  void Draw(HGDrawContext*, tl_uint32 value) override { *draws_ += value + 1; }
  float Key() const { return key_; }

 private:
  float key_;
  tl_uint64* draws_;
};

// Carries the key and the counter's address until the command stream is replayed, which is when
// CreateEntity runs.
class KeyedEntitySeed : public HGEntitySeed {
 public:
  KeyedEntitySeed(float key, tl_uint64* draws) : key_(key), draws_(draws) {}
  HGEntity* CreateEntity(HGSystem* s, tl_uint32 h) override { return MakeEntity<KeyedEntity>(s, h, key_, draws_); }

 private:
  float key_;
  tl_uint64* draws_;
};

struct World {
  World() {
    WindowLocalSetHeadless(true);
    TLGlobalAllocatorSlots::SetAllocator(TLGetRuntimeHeap());
    factory = TLGR::TLSDObjectFactory::Make(nullptr);
    device = TLGR::TLGfxMake<TLGR::TLDrawDevice>(nullptr, factory);
    HGSystemConfig config;
    TLGR::TLDrawDeviceParam p = config.drawDeviceParam;
    p.width = 64;
    p.height = 32;
    device->Create(p);
    config.heap = TLGetRuntimeHeap();
    config.entityCapacity = kEntities + 16;
    config.commandBufferSize = 0x800000;
    system.CreateCore(config);
    system.SetDevice(factory, device);
    HGEntityManager* m = system.GetEntityManager();
    HGCommandWriter* w = system.GetWriter();
    collectorFactory = m->AllocHandle();
    // The depths drawn below run from -20 to 520, beyond both the -12 and the 500 given here, so
    // the collector also meets keys outside that span.
    w->CreateSeed<NS_ZARN::ZarnOTCollectorFactoryEntitySeed>(collectorFactory, 256u, -12.0f, 500.0f, 0u, tl_uint8{0},
                                                             tl_uint8{0}, tl_uint8{0}, 0u);
    // A fixed seed repeats the same sequence, so runs of one build order the same keys.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> depth(-20.0f, 520.0f);
    for (int i = 0; i < kEntities; ++i) {
      const tl_uint32 h = m->AllocHandle();
      w->CreateSeed<KeyedEntitySeed>(h, depth(random), &draws);
      handles.push_back(h);
    }
    Replay();
    // GetEntity has to wait for the Replay above: until then the handles are allocated but the
    // seeds have not made their entities.
    for (tl_uint32 h : handles) entities.push_back(static_cast<KeyedEntity*>(m->GetEntity(h)));
    context = new HGDrawContext(device, &system);
    context->stageMask = kStage;
    // The index is the bit number of the stage mask: 1 << 8 is 0x100, the value of kStage. Change
    // the two together.
    context->stageIndex = 8;
  }
  ~World() {
    delete context;
    HGCommandWriter* w = system.GetWriter();
    // A release is only recorded here and takes effect in Replay, which therefore has to run
    // before DestroyCore. The device and factory references go last, after the system that was
    // given them.
    for (tl_uint32 h : handles) HGCommandWriter::ReleaseEntity(w, h);
    HGCommandWriter::ReleaseEntity(w, collectorFactory);
    Replay();
    system.DestroyCore();
    device->ReleaseReference();
    factory->ReleaseReference();
  }
  // Runs what has been recorded so far. The end packet must be written before the reader starts,
  // as it closes the stream, and the final Reset keeps the next Replay from running the same
  // commands again.
  void Replay() {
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
  HGDrawContext* context = nullptr;
  tl_uint32 collectorFactory = 0;
  std::vector<tl_uint32> handles;
  std::vector<KeyedEntity*> entities;
  // The entities hold this member's address, so a World must not be copied or moved once it is
  // built.
  tl_uint64 draws = 0;
};

World& TheWorld() {
  static World* world = new World();
  return *world;
}

void OrderingTableCollector(benchmark::State& state) {
  World& world = TheWorld();
  auto* factory =
      static_cast<HGDrawEntityCollectorFactoryEntity*>(world.system.GetEntityManager()->GetEntity(world.collectorFactory));
  // 40 bytes an entity and 8192 more make 408,192 bytes, allocated once; each pass lays a new item
  // buffer over the same storage. Raise it along with the entity count.
  std::vector<unsigned char> items(kEntities * 40 + 8192);
  for (auto _ : state) {
    HGDrawEntityItemBuffer buffer(items.data(), static_cast<tl_uint32>(items.size()));
    auto* collector = static_cast<NS_ZARN::ZarnOTCollector*>(factory->CreateCollector(&buffer));
    collector->BeginCollect(nullptr);
    for (KeyedEntity* e : world.entities) collector->AddEntity(e, 0);
    collector->DrawStage(world.context);
    // The collector is made anew in every pass, so its creation and deletion are timed too. It is
    // deleted before the item buffer it was given goes out of scope.
    TLDelete(static_cast<HGDrawEntityCollector*>(collector));
  }
  benchmark::DoNotOptimize(world.draws);
  state.SetItemsProcessed(state.iterations() * kEntities);
}

void StdSortOfTheSameKeys(benchmark::State& state) {
  World& world = TheWorld();
  struct Item {
    float key;
    KeyedEntity* entity;
    tl_uint32 value;
  };
  std::vector<Item> sorted;
  // clear keeps the capacity, so with this reserve no pass allocates while it fills the list.
  sorted.reserve(kEntities);
  // Only fills the parameter: KeyedEntity ignores the view, so a zero matrix does.
  Mtx44 view = {};
  for (auto _ : state) {
    sorted.clear();
    for (KeyedEntity* e : world.entities) sorted.push_back({e->GetSortDepth(view), e, 0});
    // std::sort may swap entities with equal keys, which does not change the counter's sum.
    std::sort(sorted.begin(), sorted.end(), [](const Item& a, const Item& b) { return a.key < b.key; });
    for (const Item& i : sorted) i.entity->Draw(world.context, i.value);
  }
  benchmark::DoNotOptimize(world.draws);
  state.SetItemsProcessed(state.iterations() * kEntities);
}

BENCHMARK(OrderingTableCollector)->Unit(benchmark::kMicrosecond);
BENCHMARK(StdSortOfTheSameKeys)->Unit(benchmark::kMicrosecond);

}  // namespace
