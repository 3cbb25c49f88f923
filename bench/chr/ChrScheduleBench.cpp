// One frame's ScheduleUpdates over 300 characters of one block (none visible, none in
// the view: all ranked), beside a std::sort of the same 300 positions by distance to the
// origin. Target: within 2x of the sort.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Source/Chr/EnemyIns.h"
#include "Source/Chr/WorldChrManImp.h"
#include "Source/Field/WorldRes.h"

using namespace NS_ZARN;

namespace {

constexpr tl_int32 kCount = 300;

// Scatters the characters without a random generator, so both benchmarks see the same positions on
// each run. Values run from -50.0 to 49.9: i = 1 on axis 0 gives 7919 % 1000 = 919, less 500 is
// 419, times 0.1 is 41.9.
tl_float32 Coord(tl_int32 i, tl_int32 axis) {
  return static_cast<tl_float32>(((i * 7919 + axis * 104729) % 1000) - 500) * 0.1f;
}

struct World {
  World() {
    const tl_uint32 ids[] = {0x0A000000u};
    if (!info.BuildFromMapIdSet(ids, 1)) std::abort();
    man = new WorldChrManImp(&info);
    WorldBlockChr& block = man->blocks[0];
    if (!block.chrs.Allocate(kCount)) std::abort();
    for (tl_int32 i = 0; i < kCount; ++i) {
      WorldChrEntry& e = block.chrs.entries[i];
      EnemyIns* c = new (16, TLGetDefaultHeap()) EnemyIns(&e, nullptr, MakeChrHandle(0, i), u"c2300", 0, nullptr, -1, -1);
      e.state = WorldChrEntry::kStateActive;
      for (int a = 0; a < 3; ++a) c->initialPosition[a] = Coord(i, a);
    }
    // Registered under index 0, the same block index that the handles carry, and only after all
    // 300 entries are filled and active.
    man->RegisterChrTable(0, &block.chrs);
  }
  // The manager was given a pointer to info, so it is deleted here, before the info member goes.
  ~World() { delete man; }
  WorldInfoOwner info;
  WorldChrManImp* man = nullptr;
};

void BM_ScheduleUpdates(benchmark::State& state) {
  World world;
  for (auto _ : state) {
    world.man->ScheduleUpdates(nullptr);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_ScheduleUpdates);

void BM_SortByDistance(benchmark::State& state) {
  struct P {
    tl_float32 v[4];
  };
  std::vector<P> base(kCount);
  for (tl_int32 i = 0; i < kCount; ++i) base[i] = {{Coord(i, 0), Coord(i, 1), Coord(i, 2), 1.0f}};
  std::vector<P> work;
  for (auto _ : state) {
    // Restores the unsorted order, or later rounds would sort sorted data. The copy is part of the
    // measured time.
    work = base;
    std::sort(work.begin(), work.end(), [](const P& a, const P& b) {
      // Compares squared distances, which order the same way as distances and need no square root.
      return a.v[0] * a.v[0] + a.v[1] * a.v[1] + a.v[2] * a.v[2] < b.v[0] * b.v[0] + b.v[1] * b.v[1] + b.v[2] * b.v[2];
    });
    benchmark::DoNotOptimize(work.data());
  }
}
BENCHMARK(BM_SortByDistance);

}  // namespace
