// Collecting the animation ids of a character's animation binder with 16,000 animations
// (two time-act files of 8000, their ids written from the top down), beside a plain sort
// of the same 16,000 ids (the target: within 4x of the sort; a collection that looked
// each id up in the list it was building took 1.2 s).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Source/Anim/TaeDat.h"
#include "Source/Anim/tests/AnimTestSupport.h"

namespace {

using namespace NS_ZARN;

constexpr int kPerFile = 8000;

const std::string& ManyAnimations() {
  static const std::string binder = [] {
    std::vector<gwtools::Bnd3Entry> entries;
    for (std::uint32_t slot : {3u, 4u}) {
      gwtools::TaeFileDesc file;
      for (int id = kPerFile - 1; id >= 0; --id) file.anims.push_back(animtest::Anim(id));
      entries.push_back(animtest::BinderEntry(3000000 + slot, gwtools::WriteTae(file)));
    }
    return animtest::Binder(entries);
  }();
  return binder;
}

void BM_CollectAnimationIds(benchmark::State& state) {
  const std::string& bytes = ManyAnimations();
  TaeDat dat(bytes.data(), static_cast<tl_uint32>(bytes.size()));
  for (auto _ : state) {
    std::vector<tl_int32> ids;
    dat.CollectAnimationIds(ids);
    if (ids.size() != 2u * kPerFile) state.SkipWithError("not every animation was collected");
    benchmark::DoNotOptimize(ids.data());
  }
}
BENCHMARK(BM_CollectAnimationIds)->Unit(benchmark::kMicrosecond);

// The reference: the same ids in the files' order, sorted.
void BM_SortTheSameIds(benchmark::State& state) {
  std::vector<tl_int32> order;
  for (tl_int32 slot : {3, 4})
    for (tl_int32 id = kPerFile - 1; id >= 0; --id) order.push_back(slot * 10000 + id);
  for (auto _ : state) {
    std::vector<tl_int32> ids = order;
    std::sort(ids.begin(), ids.end());
    benchmark::DoNotOptimize(ids.data());
  }
}
BENCHMARK(BM_SortTheSameIds)->Unit(benchmark::kMicrosecond);

}  // namespace
