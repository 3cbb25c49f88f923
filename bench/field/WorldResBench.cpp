// A world of three areas of nine blocks, every block wanted by its masks and active, every file
// absent (a source that makes no request): WorldRes::Update steps all of them once a
// frame, beside OR-ing the five group masks of each of the 27 blocks. Target: at most 3x
// the mask reading.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "Source/Field/WorldRes.h"

using namespace NS_ZARN;

namespace {

class NoFiles : public WorldFileSource {
 public:
  FileCap* Request(Kind, const tl_wchar*, tl_int32, bool) override { return nullptr; }
  void Release(FileCap*) override {}
};

struct ActiveWorld {
  ActiveWorld() {
    tl_uint32 ids[kWorldMaxBlocks];
    for (tl_uint32 i = 0; i < kWorldMaxBlocks; ++i) ids[i] = (10 + i / 9) << 24 | (i % 9) << 16;
    if (!world.BuildFromMapIds(ids, kWorldMaxBlocks)) std::abort();
    world.SetFileSource(&files);
    world.CreateEventScriptRunner();
    // Each block is wanted through one of its masks.
    for (tl_int32 i = 0; i < kWorldMaxBlocks; ++i) {
      world.GetBlockRes(i)->Mask(i % WorldBlockRes::kMaskCount).words[i % 4] = 1u << i;
    }
    for (int f = 0; f < 100; ++f) world.Update(1.0f / 30.0f);
    for (tl_int32 i = 0; i < kWorldMaxBlocks; ++i) {
      if (world.GetBlockRes(i)->GetState() != 7) std::abort();
    }
  }
  NoFiles files;
  WorldInfoOwner world;
};

void BM_WorldResUpdate(benchmark::State& state) {
  ActiveWorld w;
  for (auto _ : state) {
    w.world.Update(1.0f / 30.0f);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_WorldResUpdate);

void BM_ReadBlockMasks(benchmark::State& state) {
  ActiveWorld w;
  for (auto _ : state) {
    tl_uint32 any = 0;
    for (tl_int32 i = 0; i < kWorldMaxBlocks; ++i) {
      WorldBlockRes* b = w.world.GetBlockRes(i);
      DrawGroupMask m = kGroupMaskEmpty;
      for (tl_int32 k = 0; k < WorldBlockRes::kMaskCount; ++k) GroupMaskOr(m, b->Mask(k));
      any += DrawGroupMask::IsNonZero(m) ? 1u : 0u;
    }
    benchmark::DoNotOptimize(any);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_ReadBlockMasks);

}  // namespace
