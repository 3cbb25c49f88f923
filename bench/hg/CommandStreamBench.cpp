// A frame of 100,000 small commands (a 32-bit store into an entity's parameter block,
// eight in a row to each of two entities): recorded into the HG command stream and
// executed by the graphics side's reader, beside the same commands pushed into a
// std::vector of records and applied from there.
#include <benchmark/benchmark.h>

#include <vector>

#include "ApplicationLibrary/ViviDizorera/HGEntityManager.h"
#include "ApplicationLibrary/ViviDizorera/HGSystem.h"
#include "ClassLibrary/Core/Kernel/Heap/TLRuntimeHeap.h"

namespace {

using namespace TLHG;

// Both benchmarks build a Frame, which owns the system, two entities and the parameter words the
// commands store into. The stream case records packets through the system's writer and lets Replay
// execute and rewind them once per iteration. The vector case uses the same entities and
// destinations but keeps its commands in records and looks entities up itself.
constexpr int kPackets = 100000;

struct Frame {
  Frame() {
    HGSystemConfig config;
    config.heap = TLGetRuntimeHeap();
    // The stream is rewound only by Replay, so a whole frame must fit: 4 MiB over 100,000 packets
    // leaves about 41 bytes each.
    config.commandBufferSize = 0x400000;
    system.CreateCore(config);
    for (tl_uint32& h : handles) {
      h = system.GetEntityManager()->AllocHandle();
      system.GetWriter()->CreateSeed<HGEntitySeed>(h);
    }
    // The seeds are only recorded so far; executing them here gives both handles their entities
    // before any timing starts.
    Replay();
  }
  ~Frame() {
    for (tl_uint32 h : handles) system.GetEntityManager()->GetEntity(h)->Release();
    system.DestroyCore();
  }
  HGStreamCounts Replay() {
    HGCommandWriter* w = system.GetWriter();
    w->WriteEndPacket();
    HGCommandReader reader;
    reader.Reset(w->GetBase(), w->GetSize());
    const HGStreamCounts counts = HGExecuteCommandStream(&system, system.GetEntityManager(), &reader);
    // Rewinds the writer over the same memory, which must wait until the reader has finished with
    // it.
    w->Reset(w->GetBase(), w->GetSize());
    return counts;
  }
  HGSystem system;
  tl_uint32 handles[2];
  tl_uint32 parameters[2][8] = {};
};

void RecordAndReplayStream(benchmark::State& state) {
  Frame frame;
  HGCommandWriter* w = frame.system.GetWriter();
  for (auto _ : state) {
    for (int i = 0; i < kPackets; ++i) {
      // Bit 3 picks the entity and the low three bits the word: i = 13 goes to entity 1, word 5.
      const int e = (i >> 3) & 1;
      w->BeginPacket(10, frame.handles[e]);
      w->PutAddress(&frame.parameters[e][i & 7]);
      w->PutU32(static_cast<tl_uint32>(i));
      w->EndPacket();
    }
    benchmark::DoNotOptimize(frame.Replay());
  }
  state.SetItemsProcessed(state.iterations() * kPackets);
}

struct Record {
  tl_uint32 code;
  tl_uint32 handle;
  tl_uint32* destination;
  tl_uint32 value;
};

void RecordAndReplayVector(benchmark::State& state) {
  Frame frame;
  std::vector<Record> records;
  for (auto _ : state) {
    records.clear();
    for (int i = 0; i < kPackets; ++i) {
      const int e = (i >> 3) & 1;
      records.push_back(Record{10, frame.handles[e], &frame.parameters[e][i & 7], static_cast<tl_uint32>(i)});
    }
    HGEntity* entity = nullptr;
    tl_uint32 current = 0;
    for (const Record& r : records) {
      // Looks the entity up only when the handle changes, so runs of eight cost 100,000 / 8 =
      // 12,500 lookups a frame.
      if (r.handle != current) {
        current = r.handle;
        entity = frame.system.GetEntityManager()->FindLiveEntity(r.handle);
      }
      if (entity && r.code == 10) *r.destination = r.value;
    }
    benchmark::DoNotOptimize(frame.parameters);
  }
  state.SetItemsProcessed(state.iterations() * kPackets);
}

BENCHMARK(RecordAndReplayStream);
BENCHMARK(RecordAndReplayVector);

}  // namespace
