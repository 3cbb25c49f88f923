// EntityIdTable::FindHandle over 27 blocks of 500 entity ids each (ids spread over the
// whole range, so the chunks overlap as blocks of one map do), beside the same lookups
// in a std::unordered_map of the 13500 ids. Target: within 2x the hash lookup.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <unordered_map>
#include <vector>

#include "Source/Field/WorldPointMan.h"

using namespace NS_ZARN;

namespace {

constexpr int kIdsPerBlock = 500;

struct Ids {
  Ids() {
    std::mt19937 rng(7);
    for (tl_int32 b = 0; b < kWorldMaxBlocks; ++b) {
      EntityIdMultimap pairs;
      for (tl_int32 i = 0; i < kIdsPerBlock; ++i) {
        const tl_int32 id = static_cast<tl_int32>(rng() % 1000000);
        pairs.emplace(id, MakeFeatureHandle(b, i));
        map.emplace(id, MakeFeatureHandle(b, i));
        queries.push_back(id);
      }
      table.AddBlock(b, pairs);
    }
    std::shuffle(queries.begin(), queries.end(), rng);
  }
  EntityIdTable table;
  std::unordered_map<tl_int32, tl_int32> map;
  std::vector<tl_int32> queries;
};

Ids& Shared() {
  static Ids ids;
  return ids;
}

void BM_EntityIdTableFindHandle(benchmark::State& state) {
  Ids& ids = Shared();
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(ids.table.FindHandle(ids.queries[i]));
    if (++i == ids.queries.size()) i = 0;
  }
}
BENCHMARK(BM_EntityIdTableFindHandle);

void BM_UnorderedMapFind(benchmark::State& state) {
  Ids& ids = Shared();
  size_t i = 0;
  for (auto _ : state) {
    auto it = ids.map.find(ids.queries[i]);
    benchmark::DoNotOptimize(it == ids.map.end() ? -1 : it->second);
    if (++i == ids.queries.size()) i = 0;
  }
}
BENCHMARK(BM_UnorderedMapFind);

}  // namespace


namespace {

// The search within one sorted array of all 13500 pairs: what the table's lookup costs
// without its chunk selection.
void BM_SortedPairsSearch(benchmark::State& state) {
  Ids& ids = Shared();
  static std::vector<EntityIdPair> all = [&] {
    std::vector<EntityIdPair> v;
    for (const auto& p : ids.map) v.push_back({p.first, p.second});
    std::sort(v.begin(), v.end(), [](const EntityIdPair& a, const EntityIdPair& b) { return a.entityId < b.entityId; });
    return v;
  }();
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(SearchEntityIdPairs(all.data(), static_cast<tl_int32>(all.size()), ids.queries[i]));
    if (++i == ids.queries.size()) i = 0;
  }
}
BENCHMARK(BM_SortedPairsSearch);

}  // namespace
