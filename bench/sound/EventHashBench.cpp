// The event-name hash beside a standard hash map: 2000 event names ("group_<n>/event_<n>")
// looked up once each per round through VCHash::Find, against std::unordered_map of the
// same names keyed by std::string_view. The "ratio" counter is hash time over map time;
// the target is at most 2. A name the hash does not find reports the case as an error.
#include <benchmark/benchmark.h>
#include <time.h>

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "ApplicationLibrary/Vellacord_fmod/VCHash.h"
#include "ApplicationLibrary/Vellacord_fmod/VCRuntime.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"

namespace {

using namespace TLVC;

constexpr int kNames = 2000;

double Now() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1e9 + ts.tv_nsec;
}

void BM_FindEventNames(benchmark::State& state) {
  VCRuntime::GetInstance()->SetObjectHeap(TLGetDefaultHeap());
  std::vector<std::string> names;
  names.reserve(kNames);
  for (int i = 0; i < kNames; ++i) names.push_back("group_" + std::to_string(i % 37) + "/event_" + std::to_string(i));
  VCHash hash;
  std::unordered_map<std::string_view, int> map;
  if (!hash.Create(kNames)) {
    state.SkipWithError("no hash nodes");
    return;
  }
  for (int i = 0; i < kNames; ++i) {
    hash.Insert(names[i].c_str(), i);
    map.emplace(names[i], i);
  }
  double hashNs = 0, mapNs = 0;
  tl_uint64 sum = 0;
  bool missing = false;
  for (auto _ : state) {
    double start = Now();
    for (const std::string& name : names) {
      const tl_uint32 found = hash.Find(name.c_str());
      if (found == VCHash::kNotFound) missing = true;
      sum += found;
    }
    hashNs += Now() - start;
    start = Now();
    for (const std::string& name : names) sum += static_cast<tl_uint64>(map.find(name.c_str())->second);
    mapNs += Now() - start;
  }
  if (missing) state.SkipWithError("a name was not found");
  benchmark::DoNotOptimize(sum);
  state.counters["hash_ns_per_find"] = hashNs / static_cast<double>(state.iterations()) / kNames;
  state.counters["map_ns_per_find"] = mapNs / static_cast<double>(state.iterations()) / kNames;
  state.counters["ratio"] = mapNs > 0 ? hashNs / mapNs : 0;
  VCRuntime::GetInstance()->SetObjectHeap(nullptr);
}
BENCHMARK(BM_FindEventNames)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
