// A frame in which 1,000 entities are created, each given one 32-bit parameter store and
// then released: recorded into the HG command stream and executed by the graphics side's
// reader, beside the same work done by direct calls on plain objects (new, a virtual
// store, delete) and beside the engine's own calls without the stream (handle, seed,
// store, release), so that the stream's share and the handles' and memory's share show
// apart.
#include <benchmark/benchmark.h>

#include <memory>

#include "ApplicationLibrary/ViviDizorera/HGEntity.h"
#include "ApplicationLibrary/ViviDizorera/HGEntityManager.h"
#include "ApplicationLibrary/ViviDizorera/HGSystem.h"
#include "ClassLibrary/Core/Kernel/Heap/TLRuntimeHeap.h"

namespace {

using namespace TLHG;

constexpr int kEntities = 1000;

struct System {
  System() {
    HGSystemConfig config;
    config.heap = TLGetRuntimeHeap();
    config.commandBufferSize = 0x400000;
    system.CreateCore(config);
  }
  ~System() { system.DestroyCore(); }
  HGStreamCounts Replay() {
    HGCommandWriter* w = system.GetWriter();
    w->WriteEndPacket();
    HGCommandReader reader;
    reader.Reset(w->GetBase(), w->GetSize());
    const HGStreamCounts counts = HGExecuteCommandStream(&system, system.GetEntityManager(), &reader);
    w->Reset(w->GetBase(), w->GetSize());
    return counts;
  }
  HGSystem system;
  tl_uint32 parameters[kEntities] = {};
};

void EntityLifeStream(benchmark::State& state) {
  System s;
  HGCommandWriter* w = s.system.GetWriter();
  HGEntityManager* manager = s.system.GetEntityManager();
  tl_uint32 handles[kEntities];
  for (auto _ : state) {
    for (int i = 0; i < kEntities; ++i) {
      handles[i] = manager->AllocHandle();
      w->CreateSeed<HGEntitySeed>(handles[i]);
    }
    for (int i = 0; i < kEntities; ++i) {
      w->BeginPacket(10, handles[i]);
      w->PutAddress(&s.parameters[i]);
      w->PutU32(static_cast<tl_uint32>(i));
      w->EndPacket();
    }
    for (int i = 0; i < kEntities; ++i) HGCommandWriter::ReleaseEntity(w, handles[i]);
    benchmark::DoNotOptimize(s.Replay());
  }
  state.SetItemsProcessed(state.iterations() * kEntities);
}

void EntityLifeEngineCalls(benchmark::State& state) {
  System s;
  HGEntityManager* manager = s.system.GetEntityManager();
  HGEntitySeed seed;
  HGEntity* entities[kEntities];
  for (auto _ : state) {
    for (int i = 0; i < kEntities; ++i) {
      const tl_uint32 h = manager->AllocHandle();
      entities[i] = seed.CreateEntity(&s.system, h);
      manager->SetEntity(h, entities[i]);
    }
    for (int i = 0; i < kEntities; ++i) {
      if (manager->FindLiveEntity(entities[i]->GetHandle())) s.parameters[i] = static_cast<tl_uint32>(i);
    }
    for (HGEntity* e : entities) e->Release();
    benchmark::DoNotOptimize(s.parameters);
  }
  state.SetItemsProcessed(state.iterations() * kEntities);
}

struct Plain {
  virtual ~Plain() {}
  virtual void Store(tl_uint32* destination, tl_uint32 value) { *destination = value; }
  void* owner = nullptr;
  tl_uint32 handle = 0;
  tl_int32 references = 1;
};

void EntityLifeDirect(benchmark::State& state) {
  tl_uint32 parameters[kEntities] = {};
  Plain* objects[kEntities];
  for (auto _ : state) {
    for (Plain*& o : objects) {
      o = new Plain;
      benchmark::DoNotOptimize(o);
    }
    for (int i = 0; i < kEntities; ++i) objects[i]->Store(&parameters[i], static_cast<tl_uint32>(i));
    for (Plain* o : objects) delete o;
    benchmark::DoNotOptimize(parameters);
  }
  state.SetItemsProcessed(state.iterations() * kEntities);
}

BENCHMARK(EntityLifeStream);
BENCHMARK(EntityLifeEngineCalls);
BENCHMARK(EntityLifeDirect);

}  // namespace
